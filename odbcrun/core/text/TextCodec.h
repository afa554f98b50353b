#pragma once

#include <string>
#include <string_view>

namespace odbcrun {

// UTF-16 is the program's text; UTF-8 is what this platform's file system and terminals
// take. Invalid input is never dropped: an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Decodes UTF-8; a byte that is not part of a valid sequence is taken as ISO 8859-1, so
// any byte string round-trips to a name the file system can still find.
std::u16string FromUtf8(std::string_view bytes);

// File names are bytes. A byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC00 + byte, which ToNativeBytes turns back into the byte: such a name reaches the file
// system unchanged.
std::u16string FromNativeBytes(std::string_view bytes);
std::string ToNativeBytes(std::u16string_view text);

// A name as it is shown, logged and sent to the server: a byte kept by FromNativeBytes
// becomes the ISO 8859-1 character of its value.
std::u16string DisplayName(std::u16string_view name);

// True when the bytes are valid UTF-8 throughout.
bool IsValidUtf8(std::string_view bytes);

// The code point of the valid UTF-8 sequence at the start of bytes and its length, or 0
// when there is none there (overlong forms, surrogates and values above U+10FFFF are
// invalid, and so is a sequence cut short by the end of bytes).
size_t DecodeUtf8Sequence(std::string_view bytes, char32_t& c);

// How many bytes a sequence starting with this lead byte claims (1 to 4), or 0 when the
// byte can't start one.
size_t Utf8LeadLength(unsigned char lead);

} // namespace odbcrun
