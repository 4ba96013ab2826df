// YComp: decoder of the PKWARE implode format. A stream is a literal mode byte (0 raw 8-bit
// literals, 1 coded literals), a dictionary byte (4, 5, 6: 1, 2 or 4 KB), then LSB-first bits:
// per item a flag (0 literal, 1 match); a match is a length code with extra bits, then a
// distance code with 2 (length 2) or dictionary-byte many low bits. The length 519 ends the
// stream. The three prefix codes are fixed; their codes are the canonical ones (shorter first,
// ascending symbols within a length) with every bit inverted, most significant bit first.
#include "YComp.h"
#include "YCompInt.h"

#include "YErr.h"

#include <cstring>

const uint16_t g_implodeLengthBase[YCOMP_IMPLODE_LENGTHS] = {3,  2,  4,  5,  6,  7,   8,   9,
                                                             10, 12, 16, 24, 40, 72, 136, 264};
const uint8_t g_implodeLengthExtra[YCOMP_IMPLODE_LENGTHS] = {0, 0, 0, 0, 0, 0, 0, 0,
                                                             1, 2, 3, 4, 5, 6, 7, 8};

namespace {

// Code lengths in runs: each byte is (run length - 1) << 4 | bit count.
constexpr uint8_t s_literalRuns[] = {
  11,  124, 8,   7,   28,  7,   188, 13,  76,  4,   10,  8,   12,  10,  12,  10,  8,   23,  8,
  9,   7,   6,   7,   8,   7,   6,   55,  8,   23,  24,  12,  11,  7,   9,   11,  12,  6,   7,
  22,  5,   7,   24,  6,   11,  9,   6,   7,   22,  7,   11,  38,  7,   9,   8,   25,  11,  8,
  11,  9,   12,  8,   12,  5,   38,  5,   38,  5,   11,  7,   5,   6,   21,  6,   10,  53,  8,
  7,   24,  10,  27,  44,  253, 253, 253, 252, 252, 252, 13,  12,  45,  12,  45,  12,  61,  12,
  45,  44,  173};
constexpr uint8_t s_lengthRuns[]   = {2, 35, 36, 53, 38, 23};
constexpr uint8_t s_distanceRuns[] = {2, 20, 53, 230, 247, 151, 248};

CImplodeCode MakeCode(const uint8_t* runs, size_t count, uint32_t symbols) {
  CImplodeCode c{};
  uint32_t     s = 0;
  for (size_t i = 0; i < count; ++i)
    for (uint32_t k = 0; k <= uint32_t(runs[i] >> 4) && s < symbols; ++k)
      c.m_bits[s++] = runs[i] & 15;
  c.m_symbols = s;
  // Canonical numbering, then inverted and reversed into stream order.
  uint32_t next = 0;
  for (uint32_t len = 1; len <= 15; ++len) {
    for (uint32_t sym = 0; sym < s; ++sym) {
      if (c.m_bits[sym] != len)
        continue;
      uint32_t code = next++, stream = 0;
      for (uint32_t b = 0; b < len; ++b)
        stream |= (((code >> (len - 1 - b)) & 1) ^ 1) << b;
      c.m_code[sym] = uint16_t(stream);
    }
    next <<= 1;
  }
  return c;
}

// Lookup by the next `Bits` stream bits: symbol | bit count << 8; 0 where no code matches.
template <uint32_t Bits>
struct CDecodeTable {
  uint16_t m_entry[1u << Bits];

  explicit CDecodeTable(const CImplodeCode& c) : m_entry{} {
    for (uint32_t sym = 0; sym < c.m_symbols; ++sym) {
      uint32_t len = c.m_bits[sym];
      if (!len || len > Bits)
        continue;
      for (uint32_t hi = 0; hi < (1u << (Bits - len)); ++hi)
        m_entry[c.m_code[sym] | (hi << len)] = uint16_t(sym | (len << 8));
    }
  }
};

struct CExplodeTables {
  CDecodeTable<YCOMP_IMPLODE_MAXBITS> m_literal{YCompImplodeLiteralCode()};
  CDecodeTable<7>                     m_length{YCompImplodeLengthCode()};
  CDecodeTable<8>                     m_distance{YCompImplodeDistanceCode()};
};

const CExplodeTables& Tables() {
  static const CExplodeTables s_tables;
  return s_tables;
}

class CBitReader : public CLsbBitReader {
public:
  using CLsbBitReader::CLsbBitReader;
  uint32_t Peek(uint32_t n) const { return uint32_t(m_buf) & ((1u << n) - 1); }
  uint32_t Take(uint32_t n) {
    uint32_t v = Peek(n);
    Skip(n);
    return v;
  }
};

int Fail(size_t* destSize, size_t n) {
  *destSize = n;
  YErrSetLastError(YERR_FILE);
  return 0;
}

}  // namespace

const CImplodeCode& YCompImplodeLiteralCode() {
  static const CImplodeCode s_code =
    MakeCode(s_literalRuns, sizeof(s_literalRuns), YCOMP_IMPLODE_LITERALS);
  return s_code;
}

const CImplodeCode& YCompImplodeLengthCode() {
  static const CImplodeCode s_code =
    MakeCode(s_lengthRuns, sizeof(s_lengthRuns), YCOMP_IMPLODE_LENGTHS);
  return s_code;
}

const CImplodeCode& YCompImplodeDistanceCode() {
  static const CImplodeCode s_code =
    MakeCode(s_distanceRuns, sizeof(s_distanceRuns), YCOMP_IMPLODE_DISTANCES);
  return s_code;
}

int YCompExplode(void* dest, size_t* destSize, const void* source, size_t sourceSize,
                 const char*) {
  const uint8_t* src      = static_cast<const uint8_t*>(source);
  uint8_t*       out      = static_cast<uint8_t*>(dest);
  size_t         capacity = *destSize;
  if (sourceSize < 2 || src[0] > YCOMP_IMPLODE_ASCII || src[1] < 4 || src[1] > 6)
    return Fail(destSize, 0);
  const CExplodeTables& t     = Tables();
  bool                  coded = src[0] == YCOMP_IMPLODE_ASCII;
  uint32_t              dict  = src[1];
  CBitReader            in(src + 2, sourceSize - 2);
  size_t                n = 0;
  while (n < capacity) {
    // One item takes at most 1 + 7 + 8 + 8 + 6 bits, a coded literal 1 + 13.
    if (in.Count() < 30)
      in.Refill();
    if (!in.Take(1)) {
      uint32_t lit = in.Peek(8);
      if (coded) {
        uint32_t e = t.m_literal.m_entry[in.Peek(YCOMP_IMPLODE_MAXBITS)];
        if (!e)
          return Fail(destSize, n);
        lit = e & 0xFF;
        in.Skip(e >> 8);
      } else {
        in.Skip(8);
      }
      if (in.Overrun())
        return Fail(destSize, n);
      out[n++] = uint8_t(lit);
      continue;
    }
    uint32_t e = t.m_length.m_entry[in.Peek(7)];
    in.Skip(e >> 8);
    uint32_t sym = e & 0xFF;
    uint32_t len = g_implodeLengthBase[sym] + in.Take(g_implodeLengthExtra[sym]);
    if (len == YCOMP_IMPLODE_END) {
      if (in.Overrun())
        return Fail(destSize, n);
      break;
    }
    e                = t.m_distance.m_entry[in.Peek(8)];
    in.Skip(e >> 8);
    uint32_t low     = len == 2 ? 2 : dict;
    size_t   dist    = (size_t(e & 0xFF) << low) + in.Take(low) + 1;
    if (in.Overrun() || dist > n)
      return Fail(destSize, n);
    size_t   count   = len < capacity - n ? len : capacity - n;
    uint8_t*       to   = out + n;
    const uint8_t* from = to - dist;
    if (dist >= count) {
      memcpy(to, from, count);
    } else {
      for (size_t i = 0; i < count; ++i)   // overlapping: repeats the last dist bytes
        to[i] = from[i];
    }
    n += count;
  }
  *destSize = n;
  return 1;
}
