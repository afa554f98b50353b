#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace odbcrun;

TEST(TextCodec, RoundTripsEveryPlaneThroughUtf8) {
    const std::u16string text = u"plain \u00e9t\u00e9 \u20ac \U0001F600 end";
    EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
    EXPECT_EQ(ToUtf8(u"\u00e9"), "\xC3\xA9");
    EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
}

TEST(TextCodec, InvalidBytesAreKeptAsLatin1) {
    struct Case {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"caf\xE9", u"caf\u00e9"},               // Latin-1 e-acute alone
        {"\xC3", u"\u00c3"},                     // truncated sequence
        {"\xC0\x80", u"\u00c0\u0080"},           // overlong NUL
        {"\xED\xA0\x80", u"\u00ed\u00a0\u0080"}, // encoded surrogate
        {"a\xC3\xA9\xFF", u"a\u00e9\u00ff"},     // valid then invalid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromUtf8(c.bytes), c.text) << c.bytes;
        EXPECT_FALSE(IsValidUtf8(c.bytes)) << c.bytes;
    }
    EXPECT_TRUE(IsValidUtf8("ascii \xC3\xA9 \xF0\x9F\x98\x80"));
}

// File names: what is not UTF-8 comes back byte for byte, and shows as ISO 8859-1.
TEST(TextCodec, NativeBytesRoundTripAndShowAsLatin1) {
    struct Case {
        std::string bytes;
        std::u16string text;
        std::u16string shown;
    } cases[] = {
        {"caf\xE9.sql", u"caf\xDCE9.sql", u"caf\u00e9.sql"},
        {"caf\xC3\xA9.sql", u"caf\u00e9.sql", u"caf\u00e9.sql"},
        {"\xC3", u"\xDCC3", u"\u00c3"},
        {"\xC0\x80", u"\xDCC0\xDC80", u"\u00c0\u0080"},
        {"\xED\xA0\x80x", u"\xDCED\xDCA0\xDC80x", u"\u00ed\u00a0\u0080x"},
        {"\xF0\x9F\x98\x80\xFF", u"\U0001F600\xDCFF", u"\U0001F600\u00ff"},
        {"plain", u"plain", u"plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromNativeBytes(c.bytes), c.text) << c.bytes;
        EXPECT_EQ(ToNativeBytes(c.text), c.bytes) << c.bytes;
        EXPECT_EQ(DisplayName(c.text), c.shown) << c.bytes;
    }
    // A low surrogate that belongs to a pair is a character, not a kept byte.
    const std::u16string pair = u"\xD83D\xDCE9";
    EXPECT_EQ(ToNativeBytes(pair), ToUtf8(pair));
    EXPECT_EQ(DisplayName(pair), pair);
}

TEST(TextCodec, UnpairedSurrogateBecomesReplacementCharacter) {
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}
