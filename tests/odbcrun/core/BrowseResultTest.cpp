/*
 * Checks ParseBrowseResult against a table of texts, each paired with the server names it must
 * yield: the comma-separated choices in braces after the first SERVER:Server key of a
 * KEY:Label=value list separated by semicolons.
 */
#include "odbcrun/core/server/BrowseResult.h"

#include <gtest/gtest.h>

using namespace odbcrun;

namespace {

using Names = std::vector<std::u16string>;

struct BrowseCase {
    const char* name;
    std::u16string text;
    Names names;
};

class ParseBrowseResultTest : public ::testing::TestWithParam<BrowseCase> {};

TEST_P(ParseBrowseResultTest, YieldsTheServerNames) {
    EXPECT_EQ(ParseBrowseResult(GetParam().text), GetParam().names);
}

// The cases fix the edges: blanks and an empty name between two commas are kept, a trailing comma
// or a missing closing brace adds nothing, and the key matches only in exact case. The lambda
// makes each case's label its test name.
INSTANTIATE_TEST_SUITE_P(
    Results, ParseBrowseResultTest,
    ::testing::Values(
        BrowseCase{"AmongOtherAttributes",
                   u"SERVER:Server={(local),DBHOST,DBHOST\\SQL2005};UID:Login ID=?;PWD:Password=?;"
                   u"*APP:AppName=?;*WSID:WorkStation ID=?",
                   {u"(local)", u"DBHOST", u"DBHOST\\SQL2005"}},
        BrowseCase{"EmptyNameKept", u"SERVER:Server={A,,B}", {u"A", u"", u"B"}},
        BrowseCase{"NoClosingBrace", u"SERVER:Server={A,B", {u"A", u"B"}},
        BrowseCase{"TrailingCommaAddsNoEmptyName", u"SERVER:Server={A,}", {u"A"}},
        BrowseCase{"BlanksStay", u"SERVER:Server={ A , B}", {u" A ", u" B"}},
        BrowseCase{"EmptyChoice", u"SERVER:Server={}", {}},
        BrowseCase{"FirstKeyCounts", u"SERVER:Server={A};SERVER:Server={B}", {u"A"}},
        BrowseCase{"KeyIsCaseSensitive", u"server:server={A,B}", {}},
        BrowseCase{"NoKey", u"UID:Login ID=?;PWD:Password=?", {}}, BrowseCase{"Empty", u"", {}},
        BrowseCase{"KeyAtTheVeryEnd", u"SERVER:Server={", {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
