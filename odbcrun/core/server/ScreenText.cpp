/*
 * Collapses each whitespace run in a server message in one pass, for display.
 */
#include "odbcrun/core/server/ScreenText.h"

namespace odbcrun {

namespace {

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f';
}

} // namespace

std::u16string TidyServerMessage(std::u16string_view message) {
    std::u16string text;
    text.reserve(message.size());
    bool pendingBlank = false;
    for (const char16_t c : message) {
        if (IsSpace(c)) {
            // A blank is remembered only once some text exists, and it is written only before the
            // next visible unit, so "  a \r\n b  " becomes "a b".
            pendingBlank = !text.empty();
            continue;
        }
        if (pendingBlank)
            text += u' ';
        pendingBlank = false;
        text += c;
    }
    return text;
}

} // namespace odbcrun
