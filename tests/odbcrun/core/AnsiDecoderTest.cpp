#include "odbcrun/core/text/AnsiDecoder.h"
#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/core/text/Utf8Validator.h"

#include <gtest/gtest.h>

#include <string>

using namespace odbcrun;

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

// Long Western text is checked a block at a time: a sequence at any place in a block, or
// across two, gets the same answer as a character-by-character check.
TEST(Utf8Validator, SameAnswerAsACharacterCheckAtEveryPlaceInLongText) {
    const std::string inserts[] = {
        "\xC3\xA9",         // two-byte character
        "\xE2\x82\xAC",     // three-byte character
        "\xC3\xA9\xC3\xA9", // two of them
        "\x80",             // continuation without a lead
        "\xC3",             // lead without its continuation
        "\xC3\xA9\xA9",     // one continuation too many
        "\xC1\x81",         // overlong
        "\xC0",             // a byte that can only start an overlong form
        "\xE9",             // Windows-1252
    };
    for (const std::string& insert : inserts) {
        for (size_t at = 0; at <= 200; ++at) {
            const std::string text = std::string(at, 'a') + insert + std::string(200 - at, 'b');
            const bool valid = IsValidUtf8(text);
            for (const size_t cut : {size_t{0}, size_t{1}, size_t{64}, at, at + 1}) {
                Utf8Validator validator;
                validator.Feed(Bytes(text), cut);
                validator.Feed(Bytes(text) + cut, text.size() - cut);
                EXPECT_EQ(validator.Finish(), valid) << "at " << at << " cut at " << cut;
            }
        }
    }
    // Two-byte characters at every distance from each other.
    std::string spaced;
    for (size_t gap = 0; gap < 70; ++gap) {
        spaced += "\xC3\xBC" + std::string(gap, 'x');
    }
    Utf8Validator validator;
    EXPECT_TRUE(validator.Feed(Bytes(spaced), spaced.size()));
    EXPECT_TRUE(validator.Finish());
    spaced.back() = '\xC3';
    Utf8Validator cutShort;
    cutShort.Feed(Bytes(spaced), spaced.size());
    EXPECT_FALSE(cutShort.Finish());
}

// The block check after the first non-ASCII character looks at the byte before each
// block. A script of that shape is the commonest there is; a sanitizer build aborts here
// when that byte is reached by wrapping an unsigned index around.
TEST(Utf8Validator, BlocksRightAfterTheFirstNonAsciiCharacter) {
    struct Case {
        std::string bytes;
        bool valid;
    } cases[] = {
        {"\xC3\xA9" + std::string(128, 'x'), true},
        {"a\xE2\x82\xAC" + std::string(200, 'x') + "\xC3\xBC" + std::string(64, 'y'), true},
        {"\xC3\xA9" + std::string(100, 'x') + "\x80" + std::string(27, 'x'), false},
        {"\xC3\xA9" + std::string(63, 'x') + "\xC3" + std::string(64, 'x'), false},
    };
    for (const Case& c : cases) {
        Utf8Validator validator;
        EXPECT_EQ(validator.Feed(Bytes(c.bytes), c.bytes.size()), c.valid) << c.bytes;
        EXPECT_EQ(validator.Finish(), c.valid) << c.bytes;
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
