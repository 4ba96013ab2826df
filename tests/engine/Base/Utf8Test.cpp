/*
 * Checks conversion between UTF-8 and UTF-16 in both directions, the functions that only measure
 * the result, and the coding of single characters. A converter returns 0 once the NUL is
 * converted, a positive value when the output is too small, and a negative one when the source is
 * null or its bound ends too early. The units written and read come back separately, which lets a
 * caller resume after a cut. Malformed input is mostly decoded leniently or replaced, not
 * rejected.
 */
#include "Base/Utf8.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Bytes placed flush against an inaccessible page: any read past them faults.
class GuardedBytes {
public:
  // Maps two pages, closes the second to all access and ends the bytes right at the border. The
  // bytes must fit one page.
  explicit GuardedBytes(const std::vector<uint8_t>& bytes) {
    m_page = (size_t)sysconf(_SC_PAGESIZE);
    m_map  = (uint8_t*)mmap(nullptr, 2 * m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mprotect(m_map + m_page, m_page, PROT_NONE);
    m_data = m_map + m_page - bytes.size();
    memcpy(m_data, bytes.data(), bytes.size());
  }
  ~GuardedBytes() { munmap(m_map, 2 * m_page); }
  const char* Text() const { return (const char*)m_data; }

private:
  size_t   m_page;
  uint8_t* m_map;
  uint8_t* m_data;
};

std::vector<uint8_t> ToUtf8(const std::u16string& s, int32_t* result = nullptr) {
  // Three bytes per unit is the worst case, since a surrogate pair needs only 4 bytes for its two
  // units; one more is for the NUL. written counts that NUL, so the returned bytes end in 0.
  std::vector<uint8_t> out(s.size() * 3 + 1);
  uint32_t written = 0;
  int32_t  r = UTF16ToUTF8((char*)out.data(), (uint32_t)out.size(), s.c_str(), UTF_NOBOUND, &written, nullptr);
  if (result)
    *result = r;
  out.resize(written);
  return out;
}

}  // namespace

TEST(Utf8, SizesCountEveryCharacterAndTheNul) {
  const char16_t text[] = {u'A', 0x00E9, 0x20AC, 0};
  uint32_t consumed = 99;
  // 1 + 2 + 3 bytes for the characters and 1 for the NUL make 7, from 4 units.
  EXPECT_EQ(UTF16ToUTF8Size(text, UTF_NOBOUND, &consumed), 7);
  EXPECT_EQ(consumed, 4u);
  EXPECT_EQ(UTF16ToUTF8Size(nullptr, UTF_NOBOUND, &consumed), -1);
  EXPECT_EQ(consumed, 0u);
  EXPECT_EQ(UTF16ToUTF8Size(text, 0, nullptr), -1);
  EXPECT_EQ(UTF16ToUTF8Size(text, 3, nullptr), -1);                 // bound before the NUL
  const char16_t high[] = {u'a', 0xD83D, 0xDE00, 0};
  EXPECT_EQ(UTF16ToUTF8Size(high, 2, nullptr), -1);                 // high surrogate last
  EXPECT_EQ(UTF16ToUTF8Size(high, UTF_NOBOUND, nullptr), 6);

  // One unit each for 'a' and the 2-byte character, two for the 4-byte one and one for the NUL
  // make 5.
  EXPECT_EQ(UTF8ToUTF16Size("a\xC3\xA9\xF0\x9F\x98\x80", UTF_NOBOUND, nullptr), 5);
  EXPECT_EQ(UTF8ToUTF16Size("\xE2\x82", 2, nullptr), ~2);
  // The bound covers all three letters but not the NUL, which counts as an early end.
  EXPECT_EQ(UTF8ToUTF16Size("abc", 3, nullptr), -1);
  EXPECT_EQ(UTF8ToUTF16Size(nullptr, 3, nullptr), -1);
}

TEST(Utf8, SurrogatePairRoundTrip) {
  const std::u16string pair = {0xD83D, 0xDE00};
  EXPECT_EQ(ToUtf8(pair), (std::vector<uint8_t>{0xF0, 0x9F, 0x98, 0x80, 0}));

  char16_t back[4] = {};
  uint32_t units = 0, bytes = 0;
  EXPECT_EQ(UTF8ToUTF16(back, 4, "\xF0\x9F\x98\x80", UTF_NOBOUND, &units, &bytes), 0);
  // Two surrogates and the NUL, read from 4 + 1 bytes.
  EXPECT_EQ(units, 3u);
  EXPECT_EQ(bytes, 5u);
  EXPECT_EQ(back[0], 0xD83D);
  EXPECT_EQ(back[1], 0xDE00);
  EXPECT_EQ(back[2], 0);
  // A pair needs both units of room.
  EXPECT_EQ(UTF8ToUTF16(back, 1, "\xF0\x9F\x98\x80", UTF_NOBOUND, &units, &bytes), 1);
  EXPECT_EQ(units, 0u);
  EXPECT_EQ(bytes, 0u);
}

TEST(Utf8, LoneSurrogatesKeepTheirOwnValue) {
  // 0xD800 is followed by no low surrogate, so it is encoded by itself in 3 bytes. Decoding below
  // gives the same unit back, so unpaired units survive a round trip.
  EXPECT_EQ(ToUtf8({0xD800, u'A'}), (std::vector<uint8_t>{0xED, 0xA0, 0x80, 0x41, 0}));
  EXPECT_EQ(ToUtf8({0xDC00}), (std::vector<uint8_t>{0xED, 0xB0, 0x80, 0}));
  char16_t back[4] = {};
  EXPECT_EQ(UTF8ToUTF16(back, 4, "\xED\xA0\x80", UTF_NOBOUND, nullptr, nullptr), 0);
  EXPECT_EQ(back[0], 0xD800);
}

TEST(Utf8, ConverterStopsBeforeWhatDoesNotFit) {
  char     out[8];
  uint32_t written = 0, read = 0;
  // The letters fit but the NUL does not, so the output is unterminated and has to be compared by
  // length.
  EXPECT_EQ(UTF16ToUTF8(out, 3, u"abc", UTF_NOBOUND, &written, &read), 1);
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(read, 3u);
  EXPECT_EQ(memcmp(out, "abc", 3), 0);
  EXPECT_EQ(UTF16ToUTF8(out, 4, u"abc", UTF_NOBOUND, &written, &read), 0);
  EXPECT_STREQ(out, "abc");
  // A 3-byte character with 2 bytes of room: nothing of it is written.
  EXPECT_EQ(UTF16ToUTF8(out, 3, u"a\x20AC", UTF_NOBOUND, &written, &read), 3);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(read, 1u);
  // Resuming after a cut yields the same bytes as one call.
  const char16_t text[] = u"x\x00E9\x20AC\xD83D\xDE00y";
  std::string joined;
  const char16_t* src = text;
  for (;;) {
    // Four bytes hold the longest character, so each round gets ahead. The rounds deliver 3 bytes
    // (x and the 2-byte character), then 3, then 4, then y with the NUL. The chunks before the
    // last have no NUL, which is why append takes a length.
    char     chunk[4];
    int32_t  r = UTF16ToUTF8(chunk, 4, src, UTF_NOBOUND, &written, &read);
    joined.append(chunk, written);
    src += read;
    if (r == 0)
      break;
    ASSERT_GT(r, 0);
  }
  std::vector<uint8_t> whole = ToUtf8(text);
  EXPECT_EQ(std::vector<uint8_t>(joined.begin(), joined.end()), whole);
}

TEST(Utf8, Utf8ToUtf16BoundsAndReplacement) {
  char16_t out[8] = {0x1234};
  uint32_t units = 9, bytes = 9;
  EXPECT_EQ(UTF8ToUTF16(out, 8, "\xE2\x82", 2, &units, &bytes), ~2);
  EXPECT_EQ(units, 0u);
  EXPECT_EQ(bytes, 0u);
  // Both letters are converted and counted although the result is negative for want of a NUL.
  EXPECT_EQ(UTF8ToUTF16(out, 8, "ab", 2, &units, &bytes), -1);
  EXPECT_EQ(units, 2u);
  EXPECT_EQ(bytes, 2u);
  // These bytes stand for 0x110000, one past the last code point 0x10FFFF, so the replacement
  // character is stored.
  EXPECT_EQ(UTF8ToUTF16(out, 8, "\xF4\x90\x80\x80", UTF_NOBOUND, &units, nullptr), 0);
  EXPECT_EQ(out[0], 0xFFFD);
  EXPECT_EQ(units, 2u);
  // Lenient: a stray continuation byte stands for itself, an overlong form is accepted.
  EXPECT_EQ(UTF8ToUTF16(out, 8, "\x80\xC1\x81", UTF_NOBOUND, &units, nullptr), 0);
  EXPECT_EQ(out[0], 0x80);
  // 0xC1 0x81 carries the bits 1 and 1: (1 << 6) + 1 = 0x41.
  EXPECT_EQ(out[1], 0x41);
  EXPECT_EQ(UTF8ToUTF16(out, 2, "abc", UTF_NOBOUND, &units, &bytes), 1);
  EXPECT_EQ(units, 2u);
  EXPECT_EQ(bytes, 2u);
}

TEST(Utf8, UnboundedSourceNeverReadsPastItsNul) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::vector<char16_t> units;   // expected output, NUL included
    uint32_t             read;
  };
  // The first three start with a byte that promises more bytes than there are before the NUL. All
  // that was read of the broken character becomes a single 0xFFFD, even the 'A' after 0xFC, and
  // the NUL still ends the output.
  const Case cases[] = {
    {{0xC3, 0x00},       {0xFFFD, 0}, 2},
    {{0xFC, 0x41, 0x00}, {0xFFFD, 0}, 3},
    {{0xE2, 0x82, 0x00}, {0xFFFD, 0}, 3},
    {{0x41, 0x00},       {0x41, 0},   2},
  };
  for (const Case& c : cases) {
    GuardedBytes g(c.bytes);
    char16_t out[8] = {};
    uint32_t units = 0, bytes = 0;
    EXPECT_EQ(UTF8ToUTF16(out, 8, g.Text(), UTF_NOBOUND, &units, &bytes), 0);
    EXPECT_EQ(std::vector<char16_t>(out, out + units), c.units);
    EXPECT_EQ(bytes, c.read);
    // The measuring function must agree with the converter on units and bytes for broken input as
    // well.
    EXPECT_EQ(UTF8ToUTF16Size(g.Text(), UTF_NOBOUND, &bytes), (int32_t)c.units.size());
    EXPECT_EQ(bytes, c.read);
    uint32_t n = 0;
    UTF8DecodeChar(g.Text(), &n);
    EXPECT_LE(n, c.bytes.size());
  }
  // A bound still decodes leniently: the NUL inside the bound is taken as a trailing byte.
  char16_t out[4] = {};
  EXPECT_EQ(UTF8ToUTF16(out, 4, "\xC3\x00\x00", 3, nullptr, nullptr), 0);
  // 0x3080 takes away the marker bits 0xC0 << 6 = 0x3000 and 0x80. The NUL lacks the latter, so
  // 0x30C0 + 0 - 0x3080 leaves 0x40.
  EXPECT_EQ(out[0], 0x40);   // (0xC3 << 6) - 0x3080
}

TEST(Utf8, DecodeChar) {
  struct Case {
    const char* text;
    uint32_t    value;
    uint32_t    count;
  };
  // A wrong trailing byte is consumed together with its lead byte, so "\xC3\x41" counts 2. A text
  // that ends inside a character counts only the bytes before the NUL. Forms of up to six bytes
  // are accepted, reaching 0x7FFFFFFF.
  const Case cases[] = {
    {"A",                    0x41,          1},
    {"\xC3\xA9",             0xE9,          2},
    {"\x80",                 UTF8_BADCHAR,  1},
    {"\xC3\x41",             UTF8_BADCHAR,  2},
    {"\xC3",                 UTF8_ENDOFTEXT, 1},
    {"",                     UTF8_ENDOFTEXT, 0},
    {"\xF4\x8F\xBF\xBF",     0x10FFFF,      4},
    {"\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF, 6},
    {"\xFE",                 UTF8_BADCHAR,  1},
  };
  for (const Case& c : cases) {
    // 99 shows that the count is set even when nothing was consumed.
    uint32_t count = 99;
    EXPECT_EQ(UTF8DecodeChar(c.text, &count), c.value) << c.text;
    EXPECT_EQ(count, c.count) << c.text;
  }
  EXPECT_EQ(UTF8DecodeChar(nullptr, nullptr), UTF8_ENDOFTEXT);
}

TEST(Utf8, EncodeChar) {
  struct Case {
    uint32_t    c;
    const char* bytes;
  };
  // 0x3FFFFFF is the largest value for five bytes and 0x7FFFFFFF the largest for six. 0x80000000
  // has no encoding and gives an empty text.
  const Case cases[] = {
    {0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x20AC, "\xE2\x82\xAC"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    {0x3FFFFFF, "\xFB\xBF\xBF\xBF\xBF"}, {0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF"}, {0x80000000, ""},
  };
  for (const Case& c : cases) {
    char  out[8];
    // The nonzero filling proves that the encoder writes the NUL itself. The result points at that
    // NUL, ready for the next character.
    memset(out, 0x55, sizeof out);
    char* end = UTF8EncodeChar(c.c, out);
    EXPECT_STREQ(out, c.bytes);
    EXPECT_EQ(end, out + strlen(c.bytes));
    EXPECT_EQ(*end, 0);
    uint32_t n;
    if (c.c && c.c < 0x80000000) {
      EXPECT_EQ(UTF8DecodeChar(out, &n), c.c);
    }
  }
  EXPECT_EQ(UTF8EncodeChar(0x41, nullptr), nullptr);
}
