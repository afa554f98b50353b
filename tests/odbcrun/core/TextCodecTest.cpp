#include "odbcrun/core/TextCodec.h"

#include <gtest/gtest.h>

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
        {"\xC3", u"\u00c3"},                      // truncated sequence
        {"\xC0\x80", u"\u00c0\u0080"},            // overlong NUL
        {"\xED\xA0\x80", u"\u00ed\u00a0\u0080"},  // encoded surrogate
        {"a\xC3\xA9\xFF", u"a\u00e9\u00ff"},     // valid then invalid
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FromUtf8(c.bytes), c.text) << c.bytes;
        EXPECT_FALSE(IsValidUtf8(c.bytes)) << c.bytes;
    }
    EXPECT_TRUE(IsValidUtf8("ascii \xC3\xA9 \xF0\x9F\x98\x80"));
}

TEST(TextCodec, UnpairedSurrogateBecomesReplacementCharacter) {
    EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}
