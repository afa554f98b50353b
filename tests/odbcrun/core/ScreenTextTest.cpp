/*
 * Checks that TidyServerMessage collapses each run of spaces, tabs, CRs and LFs into one blank and
 * trims both ends, leaving every other character alone.
 */
#include "odbcrun/core/server/ScreenText.h"

#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace odbcrun;

namespace {

TEST(ScreenTextTest, RunsOfBlanksAndLineEndsBecomeOneBlank) {
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    // A text made only of blanks comes out empty, and a no-break space (U+00A0) counts as an
    // ordinary character, not a blank.
    const Case cases[] = {
        {u"", u""},
        {u"plain text,42000,102", u"plain text,42000,102"},
        {u"[unixODBC]Could not connect;\r\n  timeout   expired,08001,101",
         u"[unixODBC]Could not connect; timeout expired,08001,101"},
        {u"\n\t leading and trailing \r\n ", u"leading and trailing"},
        {u"a\r\rb\n\nc\t\td", u"a b c d"},
        // Other characters, quotes and non-ASCII alike, stay as they are.
        {u"Ung\u00fcltiger Name \"x\u00a0y\"", u"Ung\u00fcltiger Name \"x\u00a0y\""},
        {u"   \r\n\t", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TidyServerMessage(c.in), c.out) << ToUtf8(c.in);
}

} // namespace
