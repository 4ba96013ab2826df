// YUni: conversions between the program's UTF-8 and the 16-bit text of the system interface,
// single-character UTF-8 operations and three 8-bit code pages (Windows-1252, the older Mac OS
// Roman, IBM 437).
//
// UTF-8 is the 31-bit form of RFC 2279 (1 to 6 bytes, overlong forms accepted). These routines
// do not validate: callers that check names or paths must not rely on them to reject malformed
// or overlong text. A source length of YUNI_UNBOUNDED means the source runs to its terminator;
// otherwise the terminator must lie within the length. A terminator inside a multi-byte
// sequence counts as the sequence running past the end, so no routine reads beyond it.
//
// Converted output is always terminated within the destination when it has any room; on a
// result other than 0 the written count tells the text kept, without the terminator.
#pragma once

#include <cstdint>

constexpr uint32_t YUNI_UNBOUNDED = 0x7FFFFFFF;
constexpr uint32_t YUNI_MALFORMED = 0x80000000;   // YUniDecodeUTF8: a malformed sequence
constexpr uint32_t YUNI_NOCHAR    = 0xFFFFFFFF;   // YUniDecodeUTF8: no character (-1)
constexpr uint32_t YUNI_ENCODEMAX = 7;            // YUniEncodeUTF8 buffer: 6 bytes and a terminator

// ---- UTF-8 and UTF-16 ---------------------------------------------------------------------------
// Bytes needed, terminator included; -1 for a null or empty source or when the source ends
// (also inside a surrogate pair) before its terminator.
int32_t  YUniUTF16to8Length (const uint16_t* source, uint32_t sourceUnits, uint32_t* unitsRead);
// 0: all converted with the terminator; 1: the terminator did not fit; 1 to 4: the size of a
// character that did not fit; -1: the source ended before its terminator. Short of 0, the counts
// cover every character converted, which stays in the destination; a terminator follows it only
// when a byte is left (not counted in the bytes written).
int32_t  YUniConvertUTF16to8(char* dest, uint32_t destBytes, const uint16_t* source, uint32_t sourceUnits,
                             uint32_t* bytesWritten, uint32_t* unitsRead);
// Units needed, terminator included; -1 as above; ~(continuation count) when a sequence runs
// past the end.
int32_t  YUniUTF8to16Length (const char* source, uint32_t sourceBytes, uint32_t* bytesRead);
// 0: the terminator was stored; 1: the destination is full (also with one unit left for a pair);
// -1 and ~(continuation count) as for the length. Short of 0, as for YUniConvertUTF16to8.
int32_t  YUniConvertUTF8to16(uint16_t* dest, uint32_t destUnits, const char* source, uint32_t sourceBytes,
                             uint32_t* unitsWritten, uint32_t* bytesRead);

// ---- single characters --------------------------------------------------------------------------
// The first character's value; YUNI_MALFORMED for a lone continuation byte, a lead byte 0xFE or
// 0xFF or a bad continuation byte; YUNI_NOCHAR for a null or empty text or a terminator inside
// the sequence.
uint32_t YUniDecodeUTF8     (const char* text, uint32_t* bytesUsed);
// The shortest sequence and a terminator; returns its length (0: value above 0x7FFFFFFF).
uint32_t YUniEncodeUTF8     (uint32_t value, char* buffer);
uint32_t YUniPrevCharIndex  (const char* text, uint32_t index);   // lead byte at or before
uint32_t YUniNextCharIndex  (const char* text, uint32_t index);   // next lead byte or terminator

// ---- 8-bit code pages ---------------------------------------------------------------------------
// From: each byte becomes its table entry (0xFFFF for an undefined byte); the terminator is
// copied when room is left. Returns the units written, terminator included.
uint32_t YUniFromWindows1252(uint16_t* dest, const char* source, uint32_t destUnits);
uint32_t YUniFromMacRoman   (uint16_t* dest, const char* source, uint32_t destUnits);
uint32_t YUniFromCP437      (uint16_t* dest, const char* source, uint32_t destUnits);
// To: each unit becomes the byte that maps to it, or "?". Returns the bytes written,
// terminator included.
uint32_t YUniToWindows1252  (char* dest, const uint16_t* source, uint32_t destBytes);
uint32_t YUniToMacRoman     (char* dest, const uint16_t* source, uint32_t destBytes);
uint32_t YUniToCP437        (char* dest, const uint16_t* source, uint32_t destBytes);
