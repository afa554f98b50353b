#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace odbcrun {

// The most rows one merged INSERT carries. SQL Server takes at most 1000 in one VALUES list;
// on batches of 1000 single-row INSERTs the load benchmark found 250 and 500 rows equally
// fast, 100 about a fifth slower and 1000 more than a third slower.
inline constexpr size_t kMergedRowsMax = 250;

// Merges runs of single-row INSERTs in a batch into multi-row INSERTs, so that the server
// parses and plans one statement for many rows.
//
// A run is consecutive statements `INSERT [INTO] table [(columns)] VALUES (...)` into the
// same table (the same text) with the same column list, whose values are plain literals only:
// integers, decimals, floats, '...' and N'...' strings, 0x binaries and NULL. Each column keeps
// one kind of literal over the run (NULL fits any), as a server types a multi-row VALUES list
// by its widest literal. Anything else ends a run and is kept as written: an expression or a
// function among the values, a mixed kind, another table or column list, a comment or another
// statement between the rows.
//
// A run starts only where a statement starts for certain (the batch's start, after ';' or
// after such an INSERT), so an INSERT governed by an IF or ELSE is never merged with the
// statements after it. An INSERT counts only when a ';', the batch's end or a statement's
// first word follows it.
//
// Writes the batch with its runs merged, up to maxRows rows each, into merged and answers
// true; answers false, leaving merged as it was, when there is nothing to merge. The merged
// text keeps the first row's statement as written, then ',' and each further row's
// parenthesised values; everything outside the runs is kept byte for byte. batch must not
// view merged's text.
bool MergeInserts(std::u16string_view batch, std::u16string& merged,
                  size_t maxRows = kMergedRowsMax);

} // namespace odbcrun
