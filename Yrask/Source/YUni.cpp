// Text encodings: UTF-8 <-> UTF-16 and three 8-bit code pages.
#include "YUni.h"

namespace {

// Continuation bytes that follow a lead byte (RFC 2279 lengths).
inline uint32_t TrailingBytes(uint8_t lead) {
  // Lead bytes map by range: 0xE2 gives 2. A stray continuation byte (0x80 to 0xBF) gives 0 and so
  // passes as a character of its own, while 0xFE and 0xFF count as 5.
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

// What the concatenated bits of a sequence exceed its value by, per continuation count.
const uint32_t s_utf8Offsets[6] = {0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080};
// Indexed by the total byte count, not by the continuation count as s_utf8Offsets is.
const uint8_t  s_firstByteMark[7] = {0x00, 0x00, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};

constexpr uint32_t REPLACEMENT = 0xFFFD;

inline bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate (uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Values from 0x110000 up count as one unit because YUniConvertUTF8to16 writes a single
// REPLACEMENT for them; the length function and the converter must agree here.
inline uint32_t UTF16Units (uint32_t v) { return v > 0xFFFF && v < 0x110000 ? 2 : 1; }

// Four bytes are enough because ReadUTF16 yields at most 0x10FFFF. An unpaired surrogate takes
// three.
inline uint32_t UTF8Bytes(uint32_t v) {
  if (v < 0x80) return 1;
  if (v < 0x800) return 2;
  if (v < 0x10000) return 3;
  return 4;
}

// One UTF-8 character at s[i] (not the terminator), continuation bytes unchecked. Returns 0 with
// the value and length, or ~(continuation count) when the sequence passes the bound or meets a
// terminator.
int32_t ReadUTF8(const uint8_t* s, uint32_t i, uint32_t bound, uint32_t* value, uint32_t* length) {
  uint32_t extra = TrailingBytes(s[i]);
  uint32_t v     = s[i];
  for (uint32_t k = 1; k <= extra; ++k) {
    // The bound is tested before the byte is read. The result is -2 or lower here (~1 is -2),
    // which keeps it apart from the -1 that callers return when the source ends without a
    // terminator.
    if (i + k >= bound || !s[i + k])
      return ~(int32_t)extra;
    // Marker bits are summed in with the payload and taken off once at the end: C3 A9 gives 0x30C0
    // + 0xA9 = 0x3169, less 0x3080 is 0xE9. Unsigned wraparound keeps this right for six-byte
    // forms.
    v = (v << 6) + s[i + k];
  }
  *value  = v - s_utf8Offsets[extra];
  *length = extra + 1;
  return 0;
}

// One UTF-16 character at s[i] (not the terminator). Returns 0 with value and length, or -1 when
// a high surrogate is the last unit of the source.
int32_t ReadUTF16(const uint16_t* s, uint32_t i, uint32_t bound, uint32_t* value, uint32_t* length) {
  uint32_t u = s[i];
  *value  = u;
  *length = 1;
  // A low surrogate without a high one before it also leaves here, as a one-unit value.
  if (!IsHighSurrogate(u))
    return 0;
  if (i + 1 >= bound)
    return -1;
  uint32_t low = s[i + 1];
  // D83D DE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600. When no low surrogate follows, the high
  // one stands alone with length 1 and the next unit is read afresh.
  if (IsLowSurrogate(low)) {
    *value  = ((u - 0xD800) << 10) + (low - 0xDC00) + 0x10000;
    *length = 2;
  }
  return 0;
}

// Fills n bytes from the last to the first, six bits each, and adds no terminator. For 0x20AC with
// n = 3 it writes AC, then 82, then 2 | 0xE0 = E2. The caller picks n large enough for v.
void EncodeUTF8(uint32_t v, uint32_t n, uint8_t* out) {
  for (uint32_t k = n - 1; k > 0; --k) {
    out[k] = (uint8_t)(0x80 | (v & 0x3F));
    v >>= 6;
  }
  out[0] = (uint8_t)(v | s_firstByteMark[n]);
}

void Store(uint32_t* out, uint32_t value) {
  if (out)
    *out = value;
}

#include "YUniTables.inc"

// Returns the units written, counting the terminator. When destUnits runs out first, dest has no
// terminator and the result is destUnits.
uint32_t FromCodePage(const uint16_t* table, uint16_t* dest, const char* source, uint32_t destUnits) {
  if (!dest || !source)
    return 0;
  for (uint32_t i = 0; i < destUnits; ++i) {
    uint8_t b = (uint8_t)source[i];
    if (!b) {
      dest[i] = 0;
      return i + 1;
    }
    dest[i] = table[b];
  }
  return destUnits;
}

// The identity test spares most plain text the search. The search runs downwards, so the highest
// byte wins if a table holds a unit twice, and byte 0 is never given for a non-zero unit.
char ToCodePageByte(const uint16_t* table, uint16_t unit) {
  if (unit < 256 && table[unit] == unit)
    return (char)unit;
  for (int b = 255; b >= 1; --b)
    if (table[b] == unit)
      return (char)b;
  return '?';
}

uint32_t ToCodePage(const uint16_t* table, char* dest, const uint16_t* source, uint32_t destBytes) {
  if (!dest || !source)
    return 0;
  for (uint32_t i = 0; i < destBytes; ++i) {
    if (!source[i]) {
      dest[i] = 0;
      return i + 1;
    }
    dest[i] = ToCodePageByte(table, source[i]);
  }
  return destBytes;
}

}  // namespace

// ---- UTF-16 -> UTF-8 ----------------------------------------------------------------------------

int32_t YUniUTF16to8Length(const uint16_t* source, uint32_t sourceUnits, uint32_t* unitsRead) {
  Store(unitsRead, 0);
  if (!source || !sourceUnits)
    return -1;
  uint32_t bytes = 0;
  for (uint32_t i = 0;;) {
    // A terminator is required inside the bound: well-formed text that merely fills sourceUnits
    // still ends in -1.
    if (i >= sourceUnits) {
      Store(unitsRead, i);
      return -1;
    }
    if (!source[i]) {
      Store(unitsRead, i + 1);
      return (int32_t)(bytes + 1);
    }
    uint32_t value, length;
    if (ReadUTF16(source, i, sourceUnits, &value, &length) < 0) {
      Store(unitsRead, i);
      return -1;
    }
    bytes += UTF8Bytes(value);
    i += length;
  }
}

// Returns 0 once the terminator is written, -1 when the source ends without one or on a high
// surrogate, or else the bytes that the next character (1 for the terminator) needed and did not
// find.
int32_t YUniConvertUTF16to8(char* dest, uint32_t destBytes, const uint16_t* source, uint32_t sourceUnits,
                            uint32_t* bytesWritten, uint32_t* unitsRead) {
  uint8_t* out = reinterpret_cast<uint8_t*>(dest);
  uint32_t w = 0, i = 0;
  int32_t  result;
  // With no capacity nothing is ever written through a null dest.
  if (!dest)
    destBytes = 0;
  if (!source || !sourceUnits) {
    result = -1;
  } else {
    for (;;) {
      if (i >= sourceUnits) {
        result = -1;
        break;
      }
      if (!source[i]) {
        if (w >= destBytes) {
          result = 1;
          break;
        }
        out[w++] = 0;
        ++i;
        Store(bytesWritten, w);
        Store(unitsRead, i);
        return 0;
      }
      uint32_t value, length;
      if (ReadUTF16(source, i, sourceUnits, &value, &length) < 0) {
        result = -1;
        break;
      }
      uint32_t size = UTF8Bytes(value);
      // A sequence is written whole or not at all. With destBytes 4, "a" and two euro signs fill 1
      // + 3 bytes, then the second euro sign returns 3.
      if (w + size > destBytes) {
        result = (int32_t)size;
        break;
      }
      EncodeUTF8(value, size, out + w);
      w += size;
      i += length;
    }
  }
  // What was converted stays; a terminator follows it when a byte is left (not counted).
  if (w < destBytes)
    out[w] = 0;
  Store(bytesWritten, w);
  // On failure this is the index of the first unit not converted, so a caller can resume there.
  Store(unitsRead, i);
  return result;
}

// ---- UTF-8 -> UTF-16 ----------------------------------------------------------------------------

int32_t YUniUTF8to16Length(const char* source, uint32_t sourceBytes, uint32_t* bytesRead) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
  Store(bytesRead, 0);
  if (!source || !sourceBytes)
    return -1;
  uint32_t units = 0;
  for (uint32_t i = 0;;) {
    if (i >= sourceBytes) {
      Store(bytesRead, i);
      return -1;
    }
    uint32_t value = 0, length = 1;
    if (s[i]) {
      int32_t r = ReadUTF8(s, i, sourceBytes, &value, &length);
      if (r) {
        Store(bytesRead, i);
        return r;
      }
    }
    // C0 80 decodes to 0x3080 - 0x3080 = 0 and ends the text with length 2.
    if (!value) {   // the terminator (or an overlong form of it)
      Store(bytesRead, i + length);
      return (int32_t)(units + 1);
    }
    units += UTF16Units(value);
    i += length;
  }
}

// Returns 0 when the terminator is written, 1 when dest is full, -1 when the source ends without a
// terminator, and the ReadUTF8 code when a sequence is cut off; bytesRead then points at its lead
// byte.
int32_t YUniConvertUTF8to16(uint16_t* dest, uint32_t destUnits, const char* source, uint32_t sourceBytes,
                            uint32_t* unitsWritten, uint32_t* bytesRead) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(source);
  uint32_t w = 0, i = 0;
  int32_t  result;
  if (!dest)
    destUnits = 0;
  if (!source || !sourceBytes) {
    result = -1;
  } else {
    for (;;) {
      if (i >= sourceBytes) {
        result = -1;
        break;
      }
      uint32_t value = 0, length = 1;
      if (s[i]) {
        result = ReadUTF8(s, i, sourceBytes, &value, &length);
        if (result)
          break;
      }
      if (!value) {
        if (w >= destUnits) {
          result = 1;
          break;
        }
        dest[w++] = 0;
        Store(unitsWritten, w);
        Store(bytesRead, i + length);
        return 0;
      }
      uint32_t units = UTF16Units(value);
      // A surrogate pair is never split: with one unit left it returns 1 and leaves the character
      // unread.
      if (w + units > destUnits) {
        result = 1;
        break;
      }
      if (units == 2) {
        // 0x1F600 becomes 0xF600, whose upper ten bits 0x3D give D83D and lower ten bits 0x200
        // give DE00.
        value -= 0x10000;
        dest[w]     = (uint16_t)(0xD800 + (value >> 10));
        dest[w + 1] = (uint16_t)(0xDC00 + (value & 0x3FF));
      } else {
        dest[w] = (uint16_t)(value < 0x110000 ? value : REPLACEMENT);
      }
      w += units;
      i += length;
    }
  }
  if (w < destUnits)
    dest[w] = 0;
  Store(unitsWritten, w);
  Store(bytesRead, i);
  return result;
}

// ---- single characters --------------------------------------------------------------------------

uint32_t YUniDecodeUTF8(const char* text, uint32_t* bytesUsed) {
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
  Store(bytesUsed, 0);
  if (!s || !*s)
    return YUNI_NOCHAR;
  uint8_t lead = s[0];
  if (lead < 0x80) {
    Store(bytesUsed, 1);
    return lead;
  }
  // Stricter than ReadUTF8: a byte that cannot lead a sequence is malformed, and one byte is
  // consumed so that a decoding loop moves on.
  if (lead < 0xC0 || lead >= 0xFE) {
    Store(bytesUsed, 1);
    return YUNI_MALFORMED;
  }
  uint32_t extra = TrailingBytes(lead);
  uint32_t value = lead;
  for (uint32_t k = 1; k <= extra; ++k) {
    // Text that stops inside a sequence gives YUNI_NOCHAR with a non-zero count, where empty text
    // gives it with 0.
    if (!s[k]) {
      Store(bytesUsed, k);
      return YUNI_NOCHAR;
    }
    if ((s[k] & 0xC0) != 0x80) {
      Store(bytesUsed, k);   // the bad byte starts the next attempt
      return YUNI_MALFORMED;
    }
    value = (value << 6) + s[k];
  }
  Store(bytesUsed, extra + 1);
  return value - s_utf8Offsets[extra];
}

// Takes values up to 0x7FFFFFFF, so buffer needs room for six bytes and the terminator. Value 0
// returns 1, not 0.
uint32_t YUniEncodeUTF8(uint32_t value, char* buffer) {
  if (!buffer)
    return 0;
  uint32_t n;
  if (value < 0x80)            n = 1;
  else if (value < 0x800)      n = 2;
  else if (value < 0x10000)    n = 3;
  else if (value < 0x200000)   n = 4;
  else if (value < 0x4000000)  n = 5;
  else if (value < 0x80000000) n = 6;
  else {
    buffer[0] = 0;
    return 0;
  }
  EncodeUTF8(value, n, reinterpret_cast<uint8_t*>(buffer));
  buffer[n] = 0;
  return n;
}

// Moves back to the first byte of the character that holds index; an index already on a first byte
// is returned unchanged. In 61 E2 82 AC, index 3 gives 1.
uint32_t YUniPrevCharIndex(const char* text, uint32_t index) {
  if (!text)
    return 0;
  while (index > 0 && ((uint8_t)text[index] & 0xC0) == 0x80)
    --index;
  return index;
}

// Stays put on the terminator. In 61 E2 82 AC, both 1 and 2 give 4.
uint32_t YUniNextCharIndex(const char* text, uint32_t index) {
  if (!text || !text[index])
    return index;
  ++index;
  while (text[index] && ((uint8_t)text[index] & 0xC0) == 0x80)
    ++index;
  return index;
}

// ---- code pages ---------------------------------------------------------------------------------

uint32_t YUniFromWindows1252(uint16_t* d, const char* s, uint32_t n) { return FromCodePage(s_windows1252, d, s, n); }
uint32_t YUniFromMacRoman   (uint16_t* d, const char* s, uint32_t n) { return FromCodePage(s_macRoman, d, s, n); }
uint32_t YUniFromCP437      (uint16_t* d, const char* s, uint32_t n) { return FromCodePage(s_cp437, d, s, n); }
uint32_t YUniToWindows1252  (char* d, const uint16_t* s, uint32_t n) { return ToCodePage(s_windows1252, d, s, n); }
uint32_t YUniToMacRoman     (char* d, const uint16_t* s, uint32_t n) { return ToCodePage(s_macRoman, d, s, n); }
uint32_t YUniToCP437        (char* d, const uint16_t* s, uint32_t n) { return ToCodePage(s_cp437, d, s, n); }
