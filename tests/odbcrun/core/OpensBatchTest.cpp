/*
 * Checks MustOpenBatch against a table of batches, each paired with whether its first statement
 * must open the batch; a failing case prints its batch.
 */
#include "odbcrun/core/sql/OpensBatch.h"

#include <gtest/gtest.h>

using namespace odbcrun;

// Batches whose first statement must open the batch are told by their first words, in any
// letter case, after blanks and comments; anything else may carry a record after it.
TEST(OpensBatchTest, BatchesThatMustOpenTheirBatchAreKnown) {
    // The cases show that whole words count: "createview" and a bare "create" don't open a batch,
    // and "create or replace view" doesn't, while "create or alter procedure" does. Nested block
    // comments are skipped, but an unclosed one leaves nothing to open the batch.
    const struct {
        const char16_t* batch;
        bool mustOpen;
    } cases[] = {
        {u"create procedure p as select 1", true},
        {u"CREATE PROC p AS SELECT 1", true},
        {u"  \r\n\tCreate Function f() returns int as begin return 1 end", true},
        {u"create trigger t on x after insert as select 1", true},
        {u"create view v as select 1", true},
        {u"create schema s", true},
        {u"create default d as 0", true},
        {u"create rule r as @v > 0", true},
        {u"create or alter procedure p as select 1", true},
        {u"alter procedure p as select 1", true},
        {u"alter view v as select 2", true},
        {u"-- the view\ncreate view v as select 1", true},
        {u"/* a /* nested */ comment */ create view v as select 1", true},
        {u"create table t (k int)", false},
        {u"create index i on t (k)", false},
        {u"create or replace view v as select 1", false},
        {u"alter table t add c int", false},
        {u"alter schema s transfer dbo.t", false},
        {u"insert into t values (1)", false},
        {u"select 1 -- create view", false},
        {u"createview v", false},
        {u"create", false},
        {u"", false},
        {u"/* never closed create view", false},
    };
    for (const auto& c : cases) {
        // char_traits length stops at the terminator, and each UTF-16 unit becomes a char, which
        // keeps these ASCII batches readable.
        EXPECT_EQ(MustOpenBatch(c.batch), c.mustOpen)
            << std::string(c.batch, c.batch + std::char_traits<char16_t>::length(c.batch));
    }
}
