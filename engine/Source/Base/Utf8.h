// UTF-8 / UTF-16 conversion. Lengths are bytes for UTF-8 and 16-bit units for UTF-16; a source
// bound of UTF_NOBOUND means the text runs to its NUL. Decoding is lenient: continuation bytes
// are not validated, overlong forms are accepted, unpaired surrogates pass through, and values
// of 0x110000 or more become U+FFFD.
#pragma once

#include <cstdint>

constexpr uint32_t UTF_NOBOUND      = 0x7FFFFFFF;
constexpr uint32_t UTF8_BADCHAR     = 0x80000000;   // UTF8DecodeChar: malformed sequence
constexpr uint32_t UTF8_ENDOFTEXT   = 0xFFFFFFFF;   // UTF8DecodeChar: NUL or null text

// Bytes the UTF-8 form of the text needs, NUL included; -1 for a null text, a 0 bound, a bound
// reached before the NUL, or a high surrogate as the last unit inside the bound.
int32_t  UTF16ToUTF8Size (const char16_t* src, uint32_t srcMax, uint32_t* unitsConsumed);
// 0 done (NUL written); k > 0 the next character needs k bytes and does not fit; -1 as above.
int32_t  UTF16ToUTF8     (char* dst, uint32_t dstSize, const char16_t* src, uint32_t srcMax,
                          uint32_t* bytesWritten, uint32_t* unitsRead);

// Units the UTF-16 form needs, NUL included; -1 for a null text, a 0 bound or a bound reached
// before the NUL; ~t when a sequence with t trailing bytes is cut by the bound.
int32_t  UTF8ToUTF16Size (const char* src, uint32_t srcMax, uint32_t* bytesConsumed);
// 0 the NUL was stored; 1 the destination is full; -1 bound reached before the NUL; ~t a
// sequence with t trailing bytes is cut by the bound (t + 1 bytes are needed to go on).
int32_t  UTF8ToUTF16     (char16_t* dst, uint32_t dstSize, const char* src, uint32_t srcMax,
                          uint32_t* unitsWritten, uint32_t* bytesRead);

// One character: UTF8_ENDOFTEXT at a NUL or for a null text, UTF8_BADCHAR for a malformed
// sequence; *bytes gets the bytes examined.
uint32_t UTF8DecodeChar  (const char* text, uint32_t* bytes);
// Writes the 31-bit (RFC 2279) form and a NUL; returns the NUL's address (null for a null dst).
char*    UTF8EncodeChar  (uint32_t c, char* dst);
