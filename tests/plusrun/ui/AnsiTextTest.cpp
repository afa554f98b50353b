#include "plusrun/ui/AnsiText.h"

#include <gtest/gtest.h>

using namespace plusrun;

namespace {

TEST(AnsiText, Utf8WhenValid) {
    EXPECT_EQ(FromAnsi("Tabelle \xC3\xBC"
                       "berpr\xC3\xBC"
                       "ft"),
              QString::fromUtf8("Tabelle überprüft"));
    EXPECT_EQ(FromAnsi(""), "");
}

TEST(AnsiText, Windows1252Otherwise) {
    // An "ü" and a euro sign of a Western code page, and a lone UTF-8 lead byte at the end.
    EXPECT_EQ(FromAnsi("gepr\xFC"
                       "ft \x80"),
              QString::fromUtf8("geprüft €"));
    EXPECT_EQ(FromAnsi("abc\xC3"), QString::fromUtf8("abcÃ"));
    // Bytes Windows-1252 leaves unassigned keep their own number.
    EXPECT_EQ(FromAnsi("\x81\x8D"), QString(QChar(0x81)) + QChar(0x8D));
}

TEST(AnsiText, TypedTextIsUtf8) {
    EXPECT_EQ(ToAnsi(QString::fromUtf8("Müller")), "M\xC3\xBCller");
}

} // namespace
