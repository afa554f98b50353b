#pragma once

#include <cstddef>
#include <string_view>

namespace odbcrun {

// The lexical bits of T-SQL text that the batch's readers share.

bool IsSqlBlank(char16_t c);

// The end of the comment at `at`, or `at` when none starts there. Block comments nest on
// SQL Server; an open one runs to the end of the text.
size_t SqlCommentEnd(std::u16string_view text, size_t at);

// Passes over blanks, line comments and block comments.
size_t SkipBlanksAndComments(std::u16string_view text, size_t at);

} // namespace odbcrun
