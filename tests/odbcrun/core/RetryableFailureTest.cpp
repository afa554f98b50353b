/*
 * Runs RetryableAlone over a table of failures that differ only in their diagnostic records,
 * checks each verdict, and names the case on a mismatch.
 */
#include "odbcrun/core/fast/RetryableFailure.h"

#include <gtest/gtest.h>

using namespace odbcrun;

// The decision reads the first diagnostic record's SQLSTATE and native code, never the
// message's words, and never a later record.
TEST(RetryableFailureTest, TheFirstRecordDecides) {
    // Under SQLSTATE 23000 the native code settles the verdict: 547 gives true and 2627 gives
    // false. 23503, 40001 and 40P01 give true with the codes shown.
    const struct {
        const char* name;
        std::vector<Diagnostic> diagnostics;
        bool retryable;
    } cases[] = {
        {"foreign key, PostgreSQL", {{u"23503", 7, u"violates foreign key"}}, true},
        {"foreign key, SQL Server", {{u"23000", 547, u"conflicted with the FOREIGN KEY"}}, true},
        {"another 23000", {{u"23000", 2627, u"Violation of PRIMARY KEY"}}, false},
        {"deadlock victim", {{u"40001", 1205, u"chosen as the deadlock victim"}}, true},
        {"deadlock, PostgreSQL", {{u"40P01", 0, u"deadlock detected"}}, true},
        {"syntax", {{u"42601", 0, u"syntax error"}}, false},
        {"state only in the message", {{u"42000", 0, u"x,23503,1"}}, false},
        {"retryable record not first", {{u"42000", 0, u"a"}, {u"40001", 1205, u"b"}}, false},
        {"no record", {}, false},
    };
    for (const auto& c : cases) {
        // The other fields of the outcome stay fixed, so only the records can change the verdict.
        const Outcome failure{1, c.diagnostics, {}, {}};
        EXPECT_EQ(RetryableAlone(failure), c.retryable) << c.name;
    }
}
