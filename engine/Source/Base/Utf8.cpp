/*
 * Converts text between UTF-16 and UTF-8, whole or one character at a time. The size functions
 * walk the source with the same readers as the converters, so the size they return matches what a
 * full conversion writes, terminator included. A converter returns 0 once the terminator is
 * written, a negative value when the source ends first and a positive one when the destination is
 * full. Its read position moves only past converted input, so the reported counts tell where to
 * resume.
 */
#include "Base/Utf8.h"

namespace {

// Trailing bytes for each lead byte (0xC0-0xDF 1, 0xE0-0xEF 2, 0xF0-0xF7 3, 0xF8-0xFB 4, 0xFC-0xFF 5).
constexpr uint8_t kTrailing[256] = {
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0, 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,
  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1, 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,
  2,2,2,2,2,2,2,2,2,2,2,2,2,2,2,2, 3,3,3,3,3,3,3,3,4,4,4,4,5,5,5,5,
};

// Length marks accumulated by value = (value << 6) + byte over a whole sequence.
constexpr uint32_t kOffsets[6] = {0x00000000, 0x00003080, 0x000E2080,
                                  0x03C82080, 0xFA082080, 0x82082080};

// Lead-byte marks by sequence length 1..4.
constexpr uint8_t kFirstMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

constexpr uint32_t kReplacement = 0xFFFD;

inline void SetOut(uint32_t* out, uint32_t value) {
  if (out)
    *out = value;
}

inline uint32_t Utf8Length(uint32_t c) {
  // A lone surrogate lies below 0x10000 and so takes three bytes.
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Reads the UTF-16 character at s[r] (r < srcMax). Returns false when a high surrogate is the
// last unit inside the bound; a high surrogate with no low one after it stands for itself.
inline bool ReadUtf16(const char16_t* s, uint32_t r, uint32_t srcMax, uint32_t* c, uint32_t* used) {
  uint32_t u = s[r];
  *c    = u;
  *used = 1;
  // The unsigned subtraction wraps for units below 0xD800, so one comparison tests both ends of
  // the high surrogate range. A low surrogate met here passes as itself.
  if (u - 0xD800u >= 0x400u)
    return true;
  if (srcMax - r <= 1)
    return false;
  uint32_t low = s[r + 1];
  // 0xD83D 0xDE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. If the next unit is not a low
  // surrogate, used stays 1 and that unit is read again as its own character.
  if (low - 0xDC00u < 0x400u) {
    *c    = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
    *used = 2;
  }
  return true;
}

// Decodes the multi-byte sequence at s (lead byte s[0], t trailing bytes, all inside the bound).
// Without a bound, a NUL inside the sequence cuts it: the part before the NUL becomes U+FFFD
// and the NUL is left for the caller as the end of the text.
inline uint32_t ReadUtf8(const uint8_t* s, uint32_t t, bool unbounded, uint32_t* len) {
  uint32_t value = s[0];
  for (uint32_t k = 1; k <= t; ++k) {
    if (unbounded && !s[k]) {
      *len = k;
      return kReplacement;
    }
    value = (value << 6) + s[k];
  }
  *len = t + 1;
  // Removes the length marks in one step: C3 A9 sums to 0x3169, less 0x3080 is 0xE9. A sum below
  // its offset wraps to a huge value, as with C0 41, and so also ends as U+FFFD.
  value -= kOffsets[t];
  return value >= 0x110000 ? kReplacement : value;
}

}  // namespace

int32_t UTF16ToUTF8Size(const char16_t* src, uint32_t srcMax, uint32_t* unitsConsumed) {
  SetOut(unitsConsumed, 0);
  if (!src || !srcMax)
    return -1;
  uint32_t r     = 0;
  uint32_t bytes = 0;
  for (;;) {
    if (r >= srcMax) {
      SetOut(unitsConsumed, r);
      return -1;
    }
    uint32_t c, used;
    if (!ReadUtf16(src, r, srcMax, &c, &used)) {
      SetOut(unitsConsumed, r);
      return -1;
    }
    r     += used;
    bytes += Utf8Length(c);
    // Tested after the addition so that the terminator is counted: U+00E9 and a NUL give 3.
    if (!c)
      break;
  }
  SetOut(unitsConsumed, r);
  return (int32_t)bytes;
}

int32_t UTF16ToUTF8(char* dst, uint32_t dstSize, const char16_t* src, uint32_t srcMax,
                    uint32_t* bytesWritten, uint32_t* unitsRead) {
  uint32_t r      = 0;
  uint32_t w      = 0;
  int32_t  result = -1;
  // Without a destination nothing is written, and the first complete character reports the room it
  // needs.
  if (!dst)
    dstSize = 0;
  if (src && srcMax) {
    uint8_t* d = reinterpret_cast<uint8_t*>(dst);
    for (;;) {
      if (r >= srcMax)
        break;
      uint32_t c = src[r];
      // With the destination full, an ASCII unit, NUL included, falls through to the general path,
      // which returns 1 for it. That path therefore needs no end-of-text test.
      if (c < 0x80 && w < dstSize) {
        // ASCII: the common case, one byte per unit.
        d[w++] = (uint8_t)c;
        ++r;
        if (!c) {
          result = 0;
          break;
        }
        continue;
      }
      uint32_t used;
      if (!ReadUtf16(src, r, srcMax, &c, &used))
        break;
      uint32_t n = Utf8Length(c);
      // The character is written whole or not at all; the result is its length in bytes, and r
      // still points at it.
      if (n > dstSize - w) {
        result = (int32_t)n;
        break;
      }
      // Trailing bytes from the last one backwards, then the lead byte with its length mark.
      for (uint32_t k = n - 1; k > 0; --k) {
        d[w + k] = (uint8_t)(0x80 | (c & 0x3F));
        c >>= 6;
      }
      // For U+20AC the loop stores AC and then 82, which leaves 2 in c, and the lead byte becomes
      // E2.
      d[w] = (uint8_t)(c | kFirstMark[n]);
      w += n;
      r += used;
    }
  }
  SetOut(bytesWritten, w);
  SetOut(unitsRead, r);
  return result;
}

int32_t UTF8ToUTF16Size(const char* src, uint32_t srcMax, uint32_t* bytesConsumed) {
  SetOut(bytesConsumed, 0);
  if (!src || !srcMax)
    return -1;
  const uint8_t* s         = reinterpret_cast<const uint8_t*>(src);
  const bool     unbounded = srcMax == UTF_NOBOUND;
  uint32_t       r         = 0;
  uint32_t       units     = 0;
  int32_t        result;
  for (;;) {
    if (r >= srcMax) {
      result = -1;
      break;
    }
    uint32_t lead = s[r];
    if (lead < 0x80) {
      ++r;
      ++units;
      if (!lead) {
        result = (int32_t)units;
        break;
      }
      continue;
    }
    uint32_t t = kTrailing[lead];
    // The sequence needs t + 1 bytes. Lead byte E2 with two bytes left gives ~2 = -3, so the
    // caller can tell a cut sequence from the plain -1. As r is below srcMax, t is at least 1
    // here.
    if (t >= srcMax - r) {
      result = ~(int32_t)t;
      break;
    }
    uint32_t len;
    uint32_t value = ReadUtf8(s + r, t, unbounded, &len);
    r     += len;
    units += (value > 0xFFFF) ? 2 : 1;
    // A multi-byte sequence can also decode to zero: C0 80 does, and it ends the text like a plain
    // NUL.
    if (!value) {
      result = (int32_t)units;
      break;
    }
  }
  SetOut(bytesConsumed, r);
  return result;
}

int32_t UTF8ToUTF16(char16_t* dst, uint32_t dstSize, const char* src, uint32_t srcMax,
                    uint32_t* unitsWritten, uint32_t* bytesRead) {
  uint32_t r      = 0;
  uint32_t w      = 0;
  int32_t  result = -1;
  if (!dst)
    dstSize = 0;
  if (src && srcMax) {
    const uint8_t* s         = reinterpret_cast<const uint8_t*>(src);
    const bool     unbounded = srcMax == UTF_NOBOUND;
    for (;;) {
      if (r >= srcMax) {
        result = -1;
        break;
      }
      uint32_t lead = s[r];
      if (lead < 0x80) {
        if (w >= dstSize) {
          result = 1;
          break;
        }
        dst[w++] = (char16_t)lead;
        ++r;
        if (!lead) {
          result = 0;
          break;
        }
        continue;
      }
      uint32_t t = kTrailing[lead];
      if (t >= srcMax - r) {
        result = ~(int32_t)t;
        break;
      }
      uint32_t len;
      uint32_t value = ReadUtf8(s + r, t, unbounded, &len);
      if (value > 0xFFFF) {
        // Both halves of the pair must fit, so a single free unit stays unused. The result is 1
        // here too: it marks a full destination and does not count the missing units.
        if (dstSize - w < 2) {
          result = 1;
          break;
        }
        // 0x1F600 leaves 0xF600, which splits into 0xD83D and 0xDE00.
        value -= 0x10000;
        dst[w++] = (char16_t)(0xD800 + (value >> 10));
        dst[w++] = (char16_t)(0xDC00 | (value & 0x3FF));
        r += len;
        continue;
      }
      if (w >= dstSize) {
        result = 1;
        break;
      }
      dst[w++] = (char16_t)value;
      r += len;
      if (!value) {
        result = 0;
        break;
      }
    }
  }
  SetOut(unitsWritten, w);
  SetOut(bytesRead, r);
  return result;
}

// Unlike ReadUtf8, this checks the form of each trailing byte and accepts sequences of up to six
// bytes with no upper limit on the value. The text must end with a NUL, since no length is passed.
uint32_t UTF8DecodeChar(const char* text, uint32_t* bytes) {
  SetOut(bytes, 0);
  if (!text || !text[0])
    return UTF8_ENDOFTEXT;
  const uint8_t* s = reinterpret_cast<const uint8_t*>(text);
  uint32_t c       = s[0];
  SetOut(bytes, 1);
  if (c < 0x80)
    return c;
  uint32_t len;
  if      (c < 0xC0) return UTF8_BADCHAR;
  else if (c < 0xE0) { len = 2; c &= 0x1F; }
  else if (c < 0xF0) { len = 3; c &= 0x0F; }
  else if (c < 0xF8) { len = 4; c &= 0x07; }
  else if (c < 0xFC) { len = 5; c &= 0x03; }
  else if (c < 0xFE) { len = 6; c &= 0x01; }
  else               return UTF8_BADCHAR;
  for (uint32_t i = 1; i < len; ++i) {
    uint32_t b = s[i];
    // Stopping here keeps the loop from reading past the terminator. The count excludes the NUL:
    // E2 82 00 reports 2. A byte that fails the next check is counted.
    if (!b)
      return UTF8_ENDOFTEXT;
    SetOut(bytes, i + 1);
    if ((b & 0xC0) != 0x80)
      return UTF8_BADCHAR;
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

// Writes up to six bytes and a NUL, so dst needs room for seven. The result points at that NUL,
// where a following call can continue. A value of 0x80000000 or more writes just the NUL and
// returns dst.
char* UTF8EncodeChar(uint32_t c, char* dst) {
  if (!dst)
    return nullptr;
  uint8_t* d = reinterpret_cast<uint8_t*>(dst);
  uint32_t n;
  uint8_t  mark;
  if      (c < 0x80)       { n = 1; mark = 0x00; }
  else if (c < 0x800)      { n = 2; mark = 0xC0; }
  else if (c < 0x10000)    { n = 3; mark = 0xE0; }
  else if (c < 0x200000)   { n = 4; mark = 0xF0; }
  else if (c < 0x4000000)  { n = 5; mark = 0xF8; }
  else if (c < 0x80000000) { n = 6; mark = 0xFC; }
  else                     { n = 0; mark = 0x00; }
  for (uint32_t k = n; k > 1; --k) {
    d[k - 1] = (uint8_t)(0x80 | (c & 0x3F));
    c >>= 6;
  }
  if (n)
    d[0] = (uint8_t)(mark | c);
  d[n] = 0;
  return dst + n;
}
