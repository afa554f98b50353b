#pragma once

#include <cstddef>

// Decoders of script text without a UTF-16 mark into UTF-16 code units. Each writes into
// out and never allocates, so a reader can run them over a stream a buffer at a time.

// How many leading bytes of in (at most n) are ASCII.
size_t AsciiPrefixLength(const unsigned char* in, size_t n);

// Widens the leading ASCII bytes of in (at most n) and returns how many there were; it
// stops at the first byte above 0x7F.
size_t WidenAscii(const unsigned char* in, size_t n, char16_t* out);

// Windows-1252: one code unit per byte. The five bytes the code page leaves undefined
// become the control characters of the same value.
void DecodeWindows1252(const unsigned char* in, size_t n, char16_t* out);

// UTF-8 until room code units are written or in is used up; consumed tells how many bytes
// were taken. A character outside the basic plane takes two units and may overrun room by
// one, so out must hold room + 1. A sequence cut off by the end of in is left for the next
// call unless atEnd; a byte that starts no valid sequence is taken as ISO 8859-1, so no
// byte is ever lost.
size_t DecodeUtf8(const unsigned char* in, size_t n, bool atEnd, char16_t* out, size_t room,
                  size_t& consumed);
