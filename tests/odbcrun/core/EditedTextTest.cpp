/*
 * Tests EditedText, which keeps a statement as it was while a text field edits a copy. In that
 * copy every line end (CRLF, bare CR, LF, U+2029) is one LF, and U+00A0 and U+2028 stay as they
 * are. Replace takes field positions. Text() rebuilds the statement so that only the span an edit
 * really changed differs, and untouched line ends keep their form.
 */
#include "odbcrun/core/errorlog/EditedText.h"
#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace odbcrun;

namespace {

// The characters a statement may hold that a text field would show alike or change.
const std::u16string kUnusual = u"insert into t values ('12\u00A0000',\t'a\u2028b')\r\n"
                                u"select 1\rselect 2\nselect 3\u2029end\r\n";

TEST(EditedText, AnUntouchedStatementComesBackAsItWas) {
    const EditedText text(kUnusual);
    // The three CRLFs, the bare CR and the U+2029 each collapse to one LF, so each line end counts
    // one field unit.
    EXPECT_EQ(text.FieldText(), u"insert into t values ('12\u00A0000',\t'a\u2028b')\n"
                                u"select 1\nselect 2\nselect 3\nend\n");
    EXPECT_EQ(text.Length(), text.FieldText().size());
    EXPECT_FALSE(text.Edited());
    EXPECT_EQ(text.Text(), kUnusual);
}

TEST(EditedText, AnEditKeepsEverythingItDidNotTouch) {
    struct Case {
        const char* name;
        size_t position, removed;
        std::u16string added;
        std::u16string text;
    } cases[] = {
        {"a word replaced", 0, 6, u"INSERT",
         u"INSERT into t values ('12\u00A0000',\t'a\u2028b')\r\nselect 1\rselect 2\nselect "
         u"3\u2029end\r\n"},
        {"a line end typed", 39, 0, u"\u2029",
         u"insert into t values ('12\u00A0000',\t'a\u2028b')\r\n\r\nselect 1\rselect "
         u"2\nselect 3\u2029end\r\n"},
        {"a bare CR removed", 47, 1, u" ",
         u"insert into t values ('12\u00A0000',\t'a\u2028b')\r\nselect 1 select 2\nselect "
         u"3\u2029end\r\n"},
        {"a field's report of more than it changed", 33, 20, u"a\u2028b')\nselect 1\nsel3c",
         u"insert into t values ('12\u00A0000',\t'a\u2028b')\r\nselect 1\rsel3ct 2\nselect "
         u"3\u2029end\r\n"},
        {"everything replaced", 0, 70, u"select 9\nselect 10", u"select 9\r\nselect 10"},
    };
    // In "a line end typed", field position 39 is just after the first LF: 38 units of the first
    // line plus its line end. The U+2029 typed there comes back as CRLF. "A field's report of more
    // than it changed" replaces 20 units of which only one 'e' differs, so the bare CR inside that
    // span survives.
    for (const Case& c : cases) {
        EditedText text(kUnusual);
        text.Replace(c.position, c.removed, c.added);
        EXPECT_TRUE(text.Edited()) << c.name;
        EXPECT_EQ(text.Text(), c.text) << c.name << ": " << ToUtf8(text.Text());
    }
}

TEST(EditedText, TypingAndTakingItBackLeavesTheStatementAsItWas) {
    EditedText text(kUnusual);
    text.Replace(3, 0, u"xyz");
    // Removing the three units just typed restores the exact original, CRLFs and U+2029 included.
    text.Replace(3, 3, u"");
    EXPECT_EQ(text.Text(), kUnusual);
    // Written over by the same characters: nothing changed at all.
    EditedText same(kUnusual);
    // Replacing the whole field with its own text is no edit, so Edited() stays false.
    same.Replace(0, 70, same.FieldText());
    EXPECT_FALSE(same.Edited());
}

TEST(EditedText, ReportsPastTheEndAreCut) {
    EditedText text(u"ab");
    // A removal running past the end is cut there: from position 1 of "ab", 5 becomes 1.
    text.Replace(1, 5, u"c");
    EXPECT_EQ(text.Text(), u"ac");
    // A position past the end appends.
    text.Replace(9, 0, u"d");
    EXPECT_EQ(text.Text(), u"acd");
}

} // namespace
