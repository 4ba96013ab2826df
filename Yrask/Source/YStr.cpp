// Bounded string routines, number parsers, the tokenizer and the string hashes.
#include "YStr.h"

#include "YErr.h"
#include "YMem.h"

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstring>
#include <mutex>

#if !defined(QOR_SANITIZE) && !defined(QOR_TSAN)
#include <immintrin.h>
#endif

namespace {

// ---- length scans ----------------------------------------------------------------------------
#if !defined(QOR_SANITIZE) && !defined(QOR_TSAN)
// Aligned loads never cross a page, so reading past the terminator inside the block that holds
// it is safe. The sanitizer builds (address and thread) take the exact libc scans instead.
// Until this is set at static initialisation, scans take the SSE2 path.
const bool s_avx2 = [] {
  // This lambda runs during static initialisation, possibly ahead of the runtime's own CPU
  // detection, so the feature data has to be initialised before the query that reads it.
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();

// Bit i of the result is set when block[i] is zero. The load is an aligned one and faults on any
// address that is not a multiple of 16, so callers round the address down first.
inline unsigned ZeroMask16(const char* block) {
  __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}

__attribute__((target("avx2"))) inline unsigned ZeroMask32(const char* block) {
  __m256i v = _mm256_load_si256(reinterpret_cast<const __m256i*>(block));
  return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(v, _mm256_setzero_si256())));
}

// Length of s, at most limit; reads no block that lies wholly at or past s + limit.
__attribute__((target("avx2"))) size_t ScanLenAvx2(const char* s, size_t limit) {
  // The address is rounded down to a 32-byte boundary, and the shift then drops the bits of bytes
  // in front of s. With s 5 bytes into its block, the mask moves right by 5 so that bit 0 stands
  // for s[0], and n starts at 27.
  uintptr_t   addr  = reinterpret_cast<uintptr_t>(s);
  const char* block = reinterpret_cast<const char*>(addr & ~uintptr_t(31));
  unsigned    mask  = ZeroMask32(block) >> (addr & 31);
  size_t      n     = 32 - (addr & 31);   // bytes of s seen so far
  // The first block can hold a terminator that lies beyond the limit, so a hit is still clamped.
  if (mask) {
    size_t len = __builtin_ctz(mask);
    return len < limit ? len : limit;
  }
  // At the top of each round, block + 32 equals s + n. Testing n against the limit before loading
  // therefore keeps the scan from touching a block that starts at or past s + limit.
  while (n < limit) {
    block += 32;
    mask = ZeroMask32(block);
    if (mask) {
      size_t len = n + __builtin_ctz(mask);
      return len < limit ? len : limit;
    }
    n += 32;
  }
  return limit;
}

// Same method as ScanLenAvx2 with 16-byte blocks. ScanLen also uses it with a limit of SIZE_MAX,
// where the terminator is what ends the loop.
size_t ScanLenSse2(const char* s, size_t limit) {
  uintptr_t   addr  = reinterpret_cast<uintptr_t>(s);
  const char* block = reinterpret_cast<const char*>(addr & ~uintptr_t(15));
  unsigned    mask  = ZeroMask16(block) >> (addr & 15);
  size_t      n     = 16 - (addr & 15);
  if (mask) {
    size_t len = __builtin_ctz(mask);
    return len < limit ? len : limit;
  }
  while (n < limit) {
    block += 16;
    mask = ZeroMask16(block);
    if (mask) {
      size_t len = n + __builtin_ctz(mask);
      return len < limit ? len : limit;
    }
    n += 16;
  }
  return limit;
}

inline size_t ScanLenBounded(const char* s, size_t limit) {
  if (!limit)
    return 0;
  return s_avx2 ? ScanLenAvx2(s, limit) : ScanLenSse2(s, limit);
}

// Zero bytes of the 64-byte aligned block, one bit each.
__attribute__((target("avx2"))) inline uint64_t ZeroMask64(const char* block) {
  // The upper half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
  // undefined. Bits 0 to 31 come from the first half, so the lowest set bit is still the earliest
  // terminator.
  return uint64_t(ZeroMask32(block)) | uint64_t(ZeroMask32(block + 32)) << 32;
}

// Length of s without a bound: whole cache lines, so both halves of a step lie in one page and
// the only branch per 64 bytes is the test for a terminator.
__attribute__((target("avx2"))) size_t ScanLenUnboundedAvx2(const char* s) {
  uintptr_t   addr  = reinterpret_cast<uintptr_t>(s);
  const char* block = reinterpret_cast<const char*>(addr & ~uintptr_t(63));
  uint64_t    mask  = ZeroMask64(block) >> (addr & 63);
  if (mask)
    return size_t(__builtin_ctzll(mask));
  for (;;) {
    block += 64;
    mask = ZeroMask64(block);
    // block - s is the number of string bytes in front of this block. If s starts 60 bytes into
    // its cache line, the first mask covers 4 bytes and the next block begins at offset 4.
    if (mask)
      return size_t(block - s) + size_t(__builtin_ctzll(mask));
  }
}

inline size_t ScanLen(const char* s) { return s_avx2 ? ScanLenUnboundedAvx2(s) : ScanLenSse2(s, SIZE_MAX); }

// Copies of len bytes of which no load or store leaves [0, len): overlapping head and tail moves.
inline void CopySmall(char* dst, const char* src, size_t len) {
  // Valid for len up to 16, as the two 8-byte moves cover no more than that. For len 11 the head
  // takes bytes 0 to 7 and the tail bytes 3 to 10; the overlap is written twice with the same
  // values.
  if (len >= 8) {
    uint64_t head, tail;
    memcpy(&head, src, 8);
    memcpy(&tail, src + len - 8, 8);
    memcpy(dst, &head, 8);
    memcpy(dst + len - 8, &tail, 8);
  } else if (len >= 4) {
    uint32_t head, tail;
    memcpy(&head, src, 4);
    memcpy(&tail, src + len - 4, 4);
    memcpy(dst, &head, 4);
    memcpy(dst + len - 4, &tail, 4);
  } else {
    for (size_t i = 0; i < len; ++i)
      dst[i] = src[i];
  }
}

__attribute__((target("avx2"))) size_t CopyBoundedAvx2(char* dst, const char* src, size_t limit) {
  // The length is settled before any byte is moved, so the copy neither reads source bytes past
  // len nor disturbs dst beyond the terminator.
  size_t len = ScanLenAvx2(src, limit);
  if (len >= 32) {
    // The loop stops short of the final 1 to 32 bytes, which the move below covers by ending
    // exactly at len. For len 70 the loop copies bytes 0 to 63 and the tail move bytes 38 to 69;
    // for len 64 the tail takes bytes 32 to 63.
    for (size_t i = 0; i + 32 < len; i += 32)
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + len - 32),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + len - 32)));
  } else if (len >= 16) {
    __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + len - 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), head);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + len - 16), tail);
  } else {
    CopySmall(dst, src, len);
  }
  dst[len] = 0;
  return len;
}

// dst needs limit + 1 bytes, because the terminator is written at dst[len] and len can equal
// limit. A longer source is cut at limit, and the result is the length copied, not the length of
// the source.
inline size_t CopyBounded(char* dst, const char* src, size_t limit) {
  if (s_avx2)
    return CopyBoundedAvx2(dst, src, limit);
  size_t len = ScanLenSse2(src, limit);
  memcpy(dst, src, len);
  dst[len] = 0;
  return len;
}
#else
inline size_t ScanLen(const char* s) { return strlen(s); }
inline size_t CopyBounded(char* dst, const char* src, size_t limit) {
  size_t len = strnlen(src, limit);
  memcpy(dst, src, len);
  dst[len] = 0;
  return len;
}
#endif

// ---- letter case -----------------------------------------------------------------------------
inline int LowerByte(char c) { return tolower(static_cast<unsigned char>(c)); }

// ---- fraction table --------------------------------------------------------------------------
constexpr int     FRACTION_DIGITS = 20;
double            s_fraction[FRACTION_DIGITS + 1][10];   // [k][d] = d * 10^-k, row 0 unused
std::once_flag    s_fractionOnce;
// Set once the whole table is written. The acquire load in EnsureFractionTable pairs with the
// release store, so a thread that sees true also sees every entry.
std::atomic<bool> s_fractionReady;

// 10^n for the integer folds; exact up to 10^22.
constexpr double s_pow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Negative n and n above 22 go to std::pow, whose results may be inexact. YStrToDouble therefore
// divides by the table for small negative exponents instead of calling this with them.
inline double Pow10(int n) {
  if (n >= 0 && n <= 22)
    return s_pow10[n];
  return std::pow(10.0, n);
}

inline void EnsureFractionTable() {
  if (!s_fractionReady.load(std::memory_order_acquire))
    YStrInitFractionTable();
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The 32-bit accumulator stays below this before a digit is added, so acc * 10 + 9 fits.
constexpr uint32_t FOLD_LIMIT = 429496728;

// Integer digits at *s, folded through a 32-bit accumulator into a double.
double ParseIntegerDigits(const char*& s) {
  // Digits gather in acc and move to value in groups, which takes fewer floating-point steps and
  // so fewer roundings. For "12345678901" the first ten digits give 1234567890, which passes
  // FOLD_LIMIT and is moved to value; the last digit then gives 1234567890 * 10 + 1.
  double   value  = 0;
  uint32_t acc    = 0;
  int      digits = 0;
  for (; IsDigit(*s); ++s) {
    acc = acc * 10 + uint32_t(*s - '0');
    ++digits;
    if (acc > FOLD_LIMIT) {
      value  = value * Pow10(digits) + acc;
      acc    = 0;
      digits = 0;
    }
  }
  // Folds in the digits gathered since the last move. Without digits at s, value stays 0 and s
  // does not advance.
  if (digits)
    value = value * Pow10(digits) + acc;
  return value;
}

// ---- hashes ----------------------------------------------------------------------------------
constexpr uint32_t s_hashTable[16] = {
    0x486E26EE, 0xDCAA16B3, 0xE1918EEF, 0x202DAFDB, 0x341C7DC7, 0x1C365303, 0x40EF2D37, 0x65FD5E49,
    0xD6057177, 0x904ECE93, 0x1C38024F, 0x98FD323B, 0xE3061AE7, 0xA39B0FA1, 0x9797F25F, 0xE4444563};

constexpr uint64_t Pair(int k) { return (uint64_t(s_hashTable[2 * k]) << 32) | s_hashTable[2 * k + 1]; }

// The first eight entries join neighbouring 32-bit entries, the even one in the high half: Pair(0)
// is 0x486E26EEDCAA16B3. A change to s_hashTable thus alters the results of YStrHash64 as well.
constexpr uint64_t s_hashTable64[16] = {
    Pair(0),            Pair(1),            Pair(2),            Pair(3),
    Pair(4),            Pair(5),            Pair(6),            Pair(7),
    0xCD2EC20C8DC1B898, 0x31759633799A306D, 0x8C2063852E6E9627, 0x79237D9973922C66,
    0x8728628D28628824, 0x8F1F7E9625887795, 0x296E3281389C0D60, 0x6F4893CA61636542};

// Makes hashes ignore ASCII letter case and the direction of slashes, so "a/b" and "A\B" hash
// alike. It does not consult the locale, and bytes from 0x80 up pass unchanged.
inline uint32_t NormalizeHashByte(uint32_t c) {
  if (c >= 'a' && c <= 'z')
    return c - 32;
  return c == '/' ? '\\' : c;
}

// Assembling the word byte by byte gives the same value on any byte order and works for unaligned
// p.
inline uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Each statement uses values the previous ones have just changed, so neither the order nor the
// shift counts can be altered without changing the hashes built on it.
inline void Mix(uint32_t& a, uint32_t& b, uint32_t& c) {
  a -= b; a -= c; a ^= c >> 13;
  b -= c; b -= a; b ^= a << 8;
  c -= a; c -= b; c ^= b >> 13;
  a -= b; a -= c; a ^= c >> 12;
  b -= c; b -= a; b ^= a << 16;
  c -= a; c -= b; c ^= b >> 5;
  a -= b; a -= c; a ^= c >> 3;
  b -= c; b -= a; b ^= a << 10;
  c -= a; c -= b; c ^= b >> 15;
}

constexpr size_t HASHI_MAX = 1023;

// ---- tokenizer -------------------------------------------------------------------------------
inline bool IsSeparator(const char* set, char c) { return c && strchr(set, c); }

// ---- thousands -------------------------------------------------------------------------------
constexpr size_t THOUSANDS_MAX_SIZE = 32;

}  // namespace

// ---- length, copy, compare -------------------------------------------------------------------
size_t YStrLen(const char* string) {
  YPARAMCHECK(string, "string");
  return ScanLen(string);
}

// Counts 16-bit units, not characters: a surrogate pair adds 2.
size_t YStrLenW(const uint16_t* string) {
  YPARAMCHECK(string, "string");
  const uint16_t* p = string;
  while (*p)
    ++p;
  return size_t(p - string);
}

// Keeps one byte of destSize for the terminator and returns the number of characters stored. With
// destSize 0 nothing is written, not even a terminator.
size_t YStrCopy(char* dest, const char* source, size_t destSize) {
  YPARAMCHECK(dest, "dest");
  YPARAMCHECK(source, "source");
  if (!destSize)
    return 0;
  return CopyBounded(dest, source, destSize - 1);
}

size_t YStrAppend(char* dest, const char* source, size_t destSize) {
  YPARAMCHECK(dest, "dest");
  YPARAMCHECK(source, "source");
  if (!destSize)
    return 0;
  size_t destLen;
  if (destSize == YSTR_NOBOUND) {
    destLen = ScanLen(dest);
  } else {
    // Forces a terminator into the last byte so that the scan stays inside dest even if the
    // caller's buffer had none. The unbounded case must skip this, since dest[destSize - 1] would
    // not be a byte of the caller's buffer.
    dest[destSize - 1] = 0;
    destLen            = ScanLen(dest);
  }
  // With destSize 8, dest "abc" and source "defghij", room is 4 and the result is "abcdefg",
  // length 7. When dest is already full, room is 0 and CopyBounded just writes the terminator
  // again.
  size_t room = destSize - 1 > destLen ? destSize - 1 - destLen : 0;
  return destLen + CopyBounded(dest + destLen, source, room);
}

// The caller owns the copy, which comes from YMemAlloc and is to be released through YMemFree.
// file and line are passed on to the allocator.
char* YStrDup(const char* string, const char* file, int line) {
  YPARAMCHECK(string, "string");
  size_t bytes = ScanLen(string) + 1;
  char*  copy  = static_cast<char*>(YMemAlloc(bytes, file, line, 0));
  memcpy(copy, string, bytes);
  return copy;
}

int YStrCmp(const char* string1, const char* string2, size_t maxCount) {
  YPARAMCHECK(string1, "string1");
  YPARAMCHECK(string2, "string2");
  return strncmp(string1, string2, maxCount);
}

int YStrCmpI(const char* string1, const char* string2, size_t maxCount) {
  YPARAMCHECK(string1, "string1");
  YPARAMCHECK(string2, "string2");
  return strncasecmp(string1, string2, maxCount);
}

// Looking for the zero character gives null here, whereas plain strchr would return a pointer to
// the terminator. YStrRChr follows the same rule.
const char* YStrChr(const char* string, char ch) {
  YPARAMCHECK(string, "string");
  return ch ? strchr(string, ch) : nullptr;
}

const char* YStrRChr(const char* string, char ch) {
  YPARAMCHECK(string, "string");
  return ch ? strrchr(string, ch) : nullptr;
}

// An empty string gives null even when search is empty too; an empty search in a non-empty string
// matches at its start. YStrStrI keeps to the same two results.
const char* YStrStr(const char* string, const char* search) {
  YPARAMCHECK(string, "string");
  YPARAMCHECK(search, "search");
  if (!*string)
    return nullptr;
  return strstr(string, search);
}

const char* YStrStrI(const char* string, const char* search) {
  YPARAMCHECK(string, "string");
  YPARAMCHECK(search, "search");
  if (!*string)
    return nullptr;
  if (!*search)
    return string;
  int first = LowerByte(*search);
  for (const char* s = string; *s; ++s) {
    if (LowerByte(*s) != first)
      continue;
    const char* a = s + 1;
    const char* b = search + 1;
    // No test for the end of the text is needed: its zero byte differs from the non-zero *b, which
    // ends the loop with a on the terminator.
    while (*b && LowerByte(*a) == LowerByte(*b)) {
      ++a;
      ++b;
    }
    if (!*b)
      return s;
    if (!*a)
      return nullptr;   // the text ran out: no later start can match either
  }
  return nullptr;
}

void YStrUpper(char* string) {
  YPARAMCHECK(string, "string");
  for (; *string; ++string)
    *string = static_cast<char>(toupper(static_cast<unsigned char>(*string)));
}

void YStrLower(char* string) {
  YPARAMCHECK(string, "string");
  for (; *string; ++string)
    *string = static_cast<char>(tolower(static_cast<unsigned char>(*string)));
}

// ---- numbers ---------------------------------------------------------------------------------
void YStrInitFractionTable() {
  // call_once lets threads race to the first parse while just one fills the table. Each entry is a
  // single division by an exact power of ten, so it is rounded once. Calling this early moves the
  // cost out of the first parse.
  std::call_once(s_fractionOnce, [] {
    for (int k = 1; k <= FRACTION_DIGITS; ++k)
      for (int d = 0; d < 10; ++d)
        s_fraction[k][d] = d / s_pow10[k];
    s_fractionReady.store(true, std::memory_order_release);
  });
}

// Takes an optional '-' and then decimal digits, stopping at the first other character. Leading
// spaces or a '+' therefore give 0, as does text without digits.
int32_t YStrToInt(const char* string) {
  YPARAMCHECK(string, "string");
  bool negative = *string == '-';
  if (negative)
    ++string;
  // Unsigned arithmetic keeps the wrap well defined: "4294967297" gives 1. Negating as 0u - value
  // also handles the lowest 32-bit number, whose magnitude does not fit in int32_t.
  uint32_t value = 0;   // wraps on overflow like the 32-bit arithmetic it stands for
  for (; IsDigit(*string); ++string)
    value = value * 10 + uint32_t(*string - '0');
  return static_cast<int32_t>(negative ? 0u - value : value);
}

// A sign is not accepted, so "-5" stops at once and gives 0.
uint32_t YStrToUInt(const char* string) {
  YPARAMCHECK(string, "string");
  uint32_t value = 0;
  for (; IsDigit(*string); ++string)
    value = value * 10 + uint32_t(*string - '0');
  return value;
}

int64_t YStrToInt64(const char* string) {
  YPARAMCHECK(string, "string");
  bool negative = *string == '-';
  if (negative)
    ++string;
  uint64_t value  = 0;
  uint32_t acc    = 0;
  uint64_t scale  = 1;   // 10 to the number of digits in acc
  for (; IsDigit(*string); ++string) {
    // Most steps are 32-bit, and a 64-bit multiplication by scale happens when acc passes
    // FOLD_LIMIT. As value and scale both wrap modulo 2^64, the result equals a digit-by-digit
    // 64-bit fold.
    acc = acc * 10 + uint32_t(*string - '0');
    scale *= 10;
    if (acc > FOLD_LIMIT) {
      value = value * scale + acc;
      acc   = 0;
      scale = 1;
    }
  }
  value = value * scale + acc;
  return static_cast<int64_t>(negative ? 0 - value : value);
}

double YStrToDouble(const char* string) {
  YPARAMCHECK(string, "string");
  EnsureFractionTable();
  bool negative = *string == '-';
  if (negative)
    ++string;
  // For "-12.5e-3" this gives 12 and leaves string on the '.'. The fraction adds s_fraction[1][5],
  // which is 0.5, the exponent divides 12.5 by 1000, and the sign goes on last for -0.0125.
  double value = ParseIntegerDigits(string);
  if (*string == '.') {
    ++string;
    for (int k = 1; IsDigit(*string); ++k, ++string) {
      int d = *string - '0';
      // Places beyond the table are computed one at a time, zeros skipped. From place 400 on, a
      // digit lies far below the smallest double and is passed over, though the loop still
      // consumes it to reach an exponent.
      if (k <= FRACTION_DIGITS)
        value += s_fraction[k][d];
      else if (d && k < 400)
        value += d * Pow10(-k);
    }
  }
  if (*string == 'e' || *string == 'E') {
    ++string;
    if (*string == '+')
      ++string;
    // An 'e' with no digits after it yields exponent 0, which leaves value unchanged.
    int exponent = YStrToInt(string);
    // Dividing by an exact power of ten rounds better than multiplying by an inexact one.
    if (exponent < 0 && exponent >= -22)
      value /= s_pow10[-exponent];
    else
      value *= Pow10(exponent);
  }
  return negative ? -value : value;
}

float YStrToFloat(const char* string) {
  return static_cast<float>(YStrToDouble(string));
}

// ---- tokens ----------------------------------------------------------------------------------
size_t YStrTokenize(const char** string, char* buffer, size_t bufferChars, const char* whitespace,
                    int* quoted) {
  YPARAMCHECK(string, "string");
  YPARAMCHECK(*string, "*string");
  YPARAMCHECK(buffer || !bufferChars, "buffer || !bufferchars");
  YPARAMCHECK(whitespace, "whitespace");

  // Quote handling is switched on by the caller listing '"' in whitespace; otherwise a quote is an
  // ordinary token character.
  const bool  quotes   = strchr(whitespace, '"') != nullptr;
  const char* p        = *string;
  bool        inQuotes = false;
  bool        met      = false;

  // Runs of separators are skipped whole, so "a,,b" split at commas yields "a" and "b" with no
  // empty token between. A quote ends the skipping, because separators after it belong to the
  // token.
  for (; IsSeparator(whitespace, *p); ++p) {
    if (quotes && *p == '"') {
      inQuotes = met = true;
      ++p;
      break;
    }
  }

  size_t copied = 0;   // characters of the token, kept or not
  size_t kept   = 0;
  // A closing quote or a separator is consumed with the token. A quote that follows unquoted text
  // is left in place, so abc"d e" gives abc on this call and d e on the next, and both calls
  // report quoted.
  for (; *p; ++p) {
    char c = *p;
    if (inQuotes) {
      if (c == '"') {
        ++p;
        break;
      }
    } else if (quotes && c == '"' && copied) {
      met = true;
      break;
    } else if (IsSeparator(whitespace, c)) {
      ++p;
      break;
    }
    // A token too long for the buffer is cut but still read to its end, so the next call does not
    // start in the middle of it. The test is written as kept + 1 so that a bufferChars of 0 stores
    // nothing.
    if (kept + 1 < bufferChars)
      buffer[kept++] = c;
    ++copied;
  }

  if (bufferChars)
    buffer[kept] = 0;
  *string = p;
  // An empty quoted token and the end of the text both return 0; this flag is 1 for the former and
  // 0 for the latter.
  if (quoted)
    *quoted = met;
  return kept;
}

// ---- hashes ----------------------------------------------------------------------------------
uint32_t YStrHash(const char* string, uint32_t flags, uint32_t seed) {
  YPARAMCHECK(string, "string");
  // A seed of 0 selects the default start. s restarts on each call, so feeding one result in as
  // the next seed chains strings but need not equal the hash of the joined text.
  uint32_t h = seed ? seed : 0x7FED7FED;
  uint32_t s = 0xEEEEEEEE;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(string); *p; ++p) {
    uint32_t c = *p;
    if (!(flags & YSTRHASH_CASESENSITIVE))
      c = NormalizeHashByte(c);
    // c is a single byte, so both of its halves index within the 16 entries. For 'A', 0x41, the
    // entries are 4 and 1.
    h = (h + s) ^ (s_hashTable[c >> 4] - s_hashTable[c & 15]);
    s = c + 33 * s + h + 3;
  }
  // Zero is never returned; a result of 0 becomes 1.
  return h ? h : 1;
}

uint64_t YStrHash64(const char* string, uint32_t flags, uint32_t seedLow, uint32_t seedHigh) {
  YPARAMCHECK(string, "string");
  uint64_t h = (uint64_t(seedHigh) << 32) | seedLow;
  // The default replaces the seed when both halves are 0; one non-zero half is enough to keep the
  // caller's seed.
  if (!h)
    h = 0x7FED7FED7FED7FEDull;
  uint64_t s = 0xEEEEEEEEEEEEEEEEull;
  for (const uint8_t* p = reinterpret_cast<const uint8_t*>(string); *p; ++p) {
    uint64_t c = *p;
    if (!(flags & YSTRHASH_CASESENSITIVE))
      c = NormalizeHashByte(uint32_t(c));
    h = (h + s) ^ (s_hashTable64[c >> 4] + s_hashTable64[c & 15]);
    s = c + 33 * s + h + 3;
  }
  return h ? h : 1;
}

// Consumes 12 bytes per round, four each into a, b and c, and the remaining 0 to 11 bytes
// afterwards. initial allows a previous result to be carried into the next call.
uint32_t YStrHashBytes(const void* data, size_t length, uint32_t initial) {
  YPARAMCHECK(data || !length, "data");
  const uint8_t* k   = static_cast<const uint8_t*>(data);
  uint32_t       a   = 0x9E3779B9;
  uint32_t       b   = 0x9E3779B9;
  uint32_t       c   = initial;
  size_t         len = length;
  for (; len >= 12; k += 12, len -= 12) {
    a += ReadLE32(k);
    b += ReadLE32(k + 4);
    c += ReadLE32(k + 8);
    Mix(a, b, c);
  }
  // The full length is added, not the remainder, so inputs that differ just in trailing zero bytes
  // enter the last Mix with different values. With 17 bytes, 17 is added, and the 5 left over go
  // to a (four) and b (one).
  c += static_cast<uint32_t>(length);
  switch (len) {   // the low byte of c holds the length
    case 11: c += uint32_t(k[10]) << 24; [[fallthrough]];
    case 10: c += uint32_t(k[9]) << 16;  [[fallthrough]];
    case 9:  c += uint32_t(k[8]) << 8;   [[fallthrough]];
    case 8:  b += uint32_t(k[7]) << 24;  [[fallthrough]];
    case 7:  b += uint32_t(k[6]) << 16;  [[fallthrough]];
    case 6:  b += uint32_t(k[5]) << 8;   [[fallthrough]];
    case 5:  b += k[4];                  [[fallthrough]];
    case 4:  a += uint32_t(k[3]) << 24;  [[fallthrough]];
    case 3:  a += uint32_t(k[2]) << 16;  [[fallthrough]];
    case 2:  a += uint32_t(k[1]) << 8;   [[fallthrough]];
    case 1:  a += k[0];                  break;
    default: break;
  }
  Mix(a, b, c);
  return c;
}

// Hashes at most HASHI_MAX bytes, so longer strings that agree in their first 1023 normalised
// bytes get the same value. The local copy needs no terminator because its length is passed along.
uint32_t YStrHashI(const char* string) {
  YPARAMCHECK(string, "string");
  uint8_t upper[HASHI_MAX];
  size_t  len = 0;
  for (; len < HASHI_MAX && string[len]; ++len)
    upper[len] = static_cast<uint8_t>(NormalizeHashByte(static_cast<uint8_t>(string[len])));
  return YStrHashBytes(upper, len, 0);
}

// ---- thousands -------------------------------------------------------------------------------
size_t YStrPrintThousands(char* buffer, size_t size, uint64_t value) {
  YPARAMCHECK(buffer || !size, "buffer || !bufferchars");
  if (!size)
    return 0;
  // The longest result is 26 characters, so this clamp does not shorten any number.
  if (size > THOUSANDS_MAX_SIZE)
    size = THOUSANDS_MAX_SIZE;

  char  text[THOUSANDS_MAX_SIZE];   // 20 digits and 6 commas at most
  char* end    = text + sizeof text;
  char* p      = end;
  int   digits = 0;
  // Digits are written from the right, and a comma goes in before every further group of three:
  // 1234567 becomes "1,234,567". The body runs once even for 0, which prints "0".
  do {
    if (digits && digits % 3 == 0)
      *--p = ',';
    *--p = char('0' + value % 10);
    value /= 10;
    ++digits;
  } while (value);

  size_t len = size_t(end - p);
  // A number that does not fit is replaced by asterisks rather than cut, as missing digits would
  // read as a different number. "1,234,567" needs a size of 10; with size 9 the buffer gets 8
  // asterisks and 8 is returned.
  if (len > size - 1) {
    memset(buffer, '*', size - 1);
    buffer[size - 1] = 0;
    return size - 1;
  }
  memcpy(buffer, p, len);
  buffer[len] = 0;
  return len;
}
