#pragma once

#include <string>
#include <string_view>

// UTF-16 is the program's text; UTF-8 is what this platform's file system and terminals
// take. Invalid input is never dropped: an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Decodes UTF-8; a byte that is not part of a valid sequence is taken as ISO 8859-1, so
// any byte string round-trips to a name the file system can still find.
std::u16string FromUtf8(std::string_view bytes);

// True when the bytes are valid UTF-8 throughout.
bool IsValidUtf8(std::string_view bytes);
