#include "odbcrun/core/AnsiDecoder.h"
#include "odbcrun/core/Utf8Validator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const unsigned char* Bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

TEST(Utf8Validator, SameAnswerWhereverTheStreamIsCut) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"abc \xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 end", true},
        {"0123456789abcdef0123456789abcdef\xC3\xA9", true},
        {"caf\xE9", false},
        {"\xC3\xA9\xC3", false}, // cut short at the end
        {"\xE2\x82"
         "a",
         false},                     // continuation missing
        {"\xC0\x80", false},         // overlong
        {"\xED\xA0\x80", false},     // surrogate
        {"\xF4\x90\x80\x80", false}, // above U+10FFFF
        {"\xFF", false},
        {"", true},
    };
    for (const Case& c : cases) {
        for (size_t cut = 0; cut <= c.bytes.size(); ++cut) {
            Utf8Validator validator;
            validator.Feed(Bytes(c.bytes), cut);
            validator.Feed(Bytes(c.bytes) + cut, c.bytes.size() - cut);
            EXPECT_EQ(validator.Finish(), c.valid) << c.bytes << " cut at " << cut;
        }
        Utf8Validator byteByByte;
        for (size_t i = 0; i < c.bytes.size(); ++i) {
            byteByByte.Feed(Bytes(c.bytes) + i, 1);
        }
        EXPECT_EQ(byteByByte.Finish(), c.valid) << c.bytes << " byte by byte";
    }
}

TEST(AnsiDecoder, Utf8StopsAtRoomAndLeavesACutSequence) {
    const std::string bytes = "a\xF0\x9F\x98\x80"
                              "b\xE2\x82";
    char16_t out[8] = {};
    size_t consumed = 0;
    // Room for two units: the pair after "a" overruns by one.
    EXPECT_EQ(DecodeUtf8(Bytes(bytes), bytes.size(), false, out, 2, consumed), 3u);
    EXPECT_EQ(consumed, 5u);
    EXPECT_EQ(std::u16string(out, 3), u"a\U0001F600");
    // The cut sequence at the end waits for more bytes ...
    EXPECT_EQ(DecodeUtf8(Bytes(bytes) + 5, 3, false, out, 8, consumed), 1u);
    EXPECT_EQ(consumed, 1u);
    // ... and at the end of the stream its bytes are kept as ISO 8859-1.
    EXPECT_EQ(DecodeUtf8(Bytes(bytes) + 6, 2, true, out, 8, consumed), 2u);
    EXPECT_EQ(consumed, 2u);
    EXPECT_EQ(std::u16string(out, 2), u"\u00e2\u0082");
}

TEST(AnsiDecoder, AsciiRunsAndWindows1252) {
    const std::string bytes = std::string(40, 'x') + "\x80\x8D\xA0\xFF";
    char16_t out[44];
    EXPECT_EQ(WidenAscii(Bytes(bytes), bytes.size(), out), 40u);
    EXPECT_EQ(AsciiPrefixLength(Bytes(bytes), bytes.size()), 40u);
    DecodeWindows1252(Bytes(bytes), bytes.size(), out);
    EXPECT_EQ(std::u16string(out + 38, 6), u"xx\u20ac\u008d\u00a0\u00ff");
}

} // namespace
