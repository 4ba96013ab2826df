/*
 * Checks text conversion between UTF-8, UTF-16 and single-byte code pages, and the interlocked
 * operations on words, pointers and split counters. The conversion tests run rows through one loop
 * that compares the result, the output kept, the terminator and the amount read, then asks the
 * length function about the same source. Output buffers are filled with a marker first, so a unit
 * that was never written can be told from a terminator. The interlocked tests are chains in which
 * each line starts from the value the line before left behind.
 */
#include "YInterlocked.h"
#include "YUni.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

std::vector<uint16_t> U16(std::initializer_list<uint16_t> units) { return units; }

TEST(YUni, UTF8to16Cases) {
  struct Row {
    const char*           name;
    std::vector<uint8_t>  source;      // as given, with the length below
    uint32_t              length;      // YUNI_UNBOUNDED or a byte count
    uint32_t              room;
    // 0 means converted with terminator, 1 out of room, -1 a counted source that ended without a
    // terminator. A sequence cut short gives ~n, where n is the number of bytes that should follow
    // the lead byte: ~2 for 0xE2, ~3 for 0xF0.
    int32_t               result;
    std::vector<uint16_t> out;         // units kept, terminator excluded
    // Includes the terminator once it is reached: "ab" reads 3. A sequence that is cut short or
    // doesn't fit is not counted.
    uint32_t              read;        // bytes read
    // Includes the terminator and ignores the room: 'x' and a pair need 1 + 2 + 1 = 4 units even
    // where only 2 are offered. For faulty sources it is the same negative code as the
    // conversion's.
    int32_t               needed;      // YUniUTF8to16Length
  };
  // The pair rows decode to 0x1F600. Less 0x10000 that is 0xF600, whose upper ten bits 0x3D give
  // 0xD83D and lower ten bits 0x200 give 0xDE00. The five-byte sequence holds 0x200000 and becomes
  // a single 0xFFFD. 0xC0 0x80 decodes to zero and ends the text, so the 'a' after it is not read.
  const Row rows[] = {
      {"ascii", {'a', 'b', 0}, YUNI_UNBOUNDED, 8, 0, U16({'a', 'b'}), 3, 3},
      {"pair", {0xF0, 0x9F, 0x98, 0x80, 0}, YUNI_UNBOUNDED, 8, 0, U16({0xD83D, 0xDE00}), 5, 3},
      {"pair, one unit left", {'x', 0xF0, 0x9F, 0x98, 0x80, 0}, YUNI_UNBOUNDED, 2, 1, U16({'x'}), 1, 4},
      // A full destination keeps what was converted, and the counts say so.
      {"pair, no room for the terminator", {0xF0, 0x9F, 0x98, 0x80, 0}, YUNI_UNBOUNDED, 2, 1, U16({0xD83D, 0xDE00}), 4, 3},
      {"full before the terminator", {'a', 'b', 'c', 0}, YUNI_UNBOUNDED, 3, 1, U16({'a', 'b', 'c'}), 3, 4},
      {"three bytes", {0xE2, 0x82, 0xAC, 0}, YUNI_UNBOUNDED, 8, 0, U16({0x20AC}), 4, 2},
      {"beyond 0x10FFFF", {0xF8, 0x88, 0x80, 0x80, 0x80, 0}, YUNI_UNBOUNDED, 8, 0, U16({0xFFFD}), 6, 2},
      {"overlong zero ends", {0xC0, 0x80, 'a', 0}, YUNI_UNBOUNDED, 8, 0, U16({}), 2, 1},
      {"counted, no terminator", {'a', 'b', 'c'}, 3, 8, -1, U16({'a', 'b', 'c'}), 3, -1},
      {"counted, sequence past the end", {'a', 0xE2, 0x82}, 3, 8, ~2, U16({'a'}), 1, ~2},
      {"lead byte then terminator", {'a', 0xE2, 0}, YUNI_UNBOUNDED, 8, ~2, U16({'a'}), 1, ~2},
      {"terminator inside a counted sequence", {0xF0, 0x9F, 0, 0x80, 0}, 5, 8, ~3, U16({}), 0, ~3},
  };
  for (const Row& row : rows) {
    // The source sits at the end of a heap block so that any read past it is caught.
    std::vector<uint8_t> heap(row.source);
    // Larger than the biggest room in the rows, so looking at out[kept] stays inside the array
    // even when the destination is full.
    uint16_t out[16];
    memset(out, 0xEE, sizeof(out));
    // Neither 99 is an expected count, so a count left unset is noticed.
    uint32_t written = 99, read = 99;
    int32_t  r = YUniConvertUTF8to16(out, row.room, reinterpret_cast<const char*>(heap.data()), row.length, &written, &read);
    EXPECT_EQ(r, row.result) << row.name;
    // On success written includes the terminator: "ab" gives 3, of which 2 are compared. On any
    // other result it counts converted units only.
    uint32_t kept = r == 0 ? written - 1 : written;
    EXPECT_EQ(std::vector<uint16_t>(out, out + kept), row.out) << row.name;
    // Terminated where room is left; never written past the destination.
    EXPECT_EQ(out[kept], kept < row.room ? 0 : 0xEEEE) << row.name;
    EXPECT_EQ(read, row.read) << row.name;
    EXPECT_EQ(YUniUTF8to16Length(reinterpret_cast<const char*>(heap.data()), row.length, nullptr), row.needed) << row.name;
  }
  // A null source and a length of zero give the same -1 as a source without terminator.
  EXPECT_EQ(YUniUTF8to16Length(nullptr, YUNI_UNBOUNDED, nullptr), -1);
  EXPECT_EQ(YUniUTF8to16Length("abc", 0, nullptr), -1);
}

TEST(YUni, UTF16to8Cases) {
  struct Row {
    const char*           name;
    std::vector<uint16_t> source;
    uint32_t              length;
    uint32_t              room;
    // A positive result is the number of bytes that didn't fit: 3 for the euro sign, 1 for the
    // terminator.
    int32_t               result;
    const char*           out;         // bytes kept, terminator excluded
    uint32_t              read;        // units read
    int32_t               needed;
  };
  // A high surrogate followed by an ordinary unit is encoded by itself in three bytes, but as the
  // last counted unit it is left unread with -1. In the row that doesn't fit, 'a' leaves 2 of 3
  // bytes, too few for the euro sign, so the terminator goes there instead. The split literal
  // keeps "a" from being read as another hex digit.
  const Row rows[] = {
      {"pair", {0xD83D, 0xDE00, 0}, YUNI_UNBOUNDED, 8, 0, "\xF0\x9F\x98\x80", 3, 5},
      {"mixed", {'a', 0xE9, 0x20AC, 0}, YUNI_UNBOUNDED, 16, 0, "a\xC3\xA9\xE2\x82\xAC", 4, 7},
      {"lone high surrogate alone", {0xD800, 'a', 0}, YUNI_UNBOUNDED, 8, 0, "\xED\xA0\x80" "a", 3, 5},
      {"high surrogate ends the source", {'a', 0xD800}, 2, 8, -1, "a", 1, -1},
      {"counted, no terminator", {'a', 'b'}, 2, 8, -1, "ab", 2, -1},
      {"character does not fit", {'a', 0x20AC, 0}, YUNI_UNBOUNDED, 3, 3, "a", 1, 5},
      // "abc" into 3 bytes: all three written and read, only the terminator missing.
      {"terminator does not fit", {'a', 'b', 'c', 0}, YUNI_UNBOUNDED, 3, 1, "abc", 3, 4},
      {"terminator fits", {'a', 'b', 'c', 0}, YUNI_UNBOUNDED, 4, 0, "abc", 4, 4},
  };
  for (const Row& row : rows) {
    std::vector<uint16_t> heap(row.source);
    char out[16];
    // Any marker but zero would do; zero would look like a written terminator.
    memset(out, 0x7E, sizeof(out));
    uint32_t written = 99, read = 99;
    int32_t  r = YUniConvertUTF16to8(out, row.room, heap.data(), row.length, &written, &read);
    EXPECT_EQ(r, row.result) << row.name;
    uint32_t kept = r == 0 ? written - 1 : written;
    EXPECT_EQ(std::string(out, kept), row.out) << row.name;
    EXPECT_EQ(out[kept], kept < row.room ? 0 : 0x7E) << row.name;
    EXPECT_EQ(kept, strlen(row.out)) << row.name;
    EXPECT_EQ(read, row.read) << row.name;
    EXPECT_EQ(YUniUTF16to8Length(heap.data(), row.length, nullptr), row.needed) << row.name;
  }
  uint16_t empty[] = {0};
  EXPECT_EQ(YUniUTF16to8Length(empty, 0, nullptr), -1);
  EXPECT_EQ(YUniUTF16to8Length(empty, YUNI_UNBOUNDED, nullptr), 1);
}

TEST(YUni, DecodeEncode) {
  struct Row {
    const char* text;
    uint32_t    value;
    uint32_t    used;
  };
  // After a bad continuation byte only the lead byte counts as used, so decoding can go on at the
  // "A". A terminator inside a sequence gives YUNI_NOCHAR with the bytes before it counted. Six
  // bytes carry 1 + 5 * 6 = 31 bits, hence 0x7FFFFFFF.
  const Row rows[] = {
      {"A", 'A', 1},
      {"\x80", YUNI_MALFORMED, 1},
      {"\xFE\x80", YUNI_MALFORMED, 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xC3" "A", YUNI_MALFORMED, 1},
      {"\xE2\x82", YUNI_NOCHAR, 2},   // the terminator inside the sequence
      {"", YUNI_NOCHAR, 0},
      {"\xFD\xBF\xBF\xBF\xBF\xBF", 0x7FFFFFFF, 6},
  };
  for (const Row& row : rows) {
    uint32_t used = 99;
    EXPECT_EQ(YUniDecodeUTF8(row.text, &used), row.value) << row.text;
    EXPECT_EQ(used, row.used) << row.text;
  }
  EXPECT_EQ(YUniDecodeUTF8(nullptr, nullptr), YUNI_NOCHAR);

  // The first and last value of each length, from one byte to six.
  const struct {
    uint32_t value, bytes;
  } enc[] = {{0, 1}, {0x7F, 1}, {0x80, 2}, {0x7FF, 2}, {0x800, 3}, {0xFFFF, 3}, {0x10FFFF, 4},
             {0x1FFFFF, 4}, {0x200000, 5}, {0x3FFFFFF, 5}, {0x4000000, 6}, {0x7FFFFFFF, 6}};
  for (auto e : enc) {
    char buf[YUNI_ENCODEMAX];
    EXPECT_EQ(YUniEncodeUTF8(e.value, buf), e.bytes) << e.value;
    uint32_t used;
    // Zero encodes to a zero byte, which the decoder takes for the end of the text, so it can't
    // make the round trip.
    if (e.value) {
      EXPECT_EQ(YUniDecodeUTF8(buf, &used), e.value);
    }
  }
  // Filled beforehand so that the zero found in buf[0] must have been written by the refused call.
  // The value needs 32 bits, one more than six bytes hold.
  char buf[YUNI_ENCODEMAX] = "xyz";
  EXPECT_EQ(YUniEncodeUTF8(0x80000000, buf), 0u);
  EXPECT_EQ(buf[0], 0);
}

TEST(YUni, CharIndex) {
  // The characters start at bytes 0, 1, 3 and 6, and the terminator is at 7.
  const char* text = "a\xC3\xA9\xE2\x82\xAC" "b";   // a é € b
  EXPECT_EQ(YUniNextCharIndex(text, 0), 1u);
  EXPECT_EQ(YUniNextCharIndex(text, 1), 3u);
  EXPECT_EQ(YUniNextCharIndex(text, 3), 6u);
  EXPECT_EQ(YUniNextCharIndex(text, 6), 7u);
  EXPECT_EQ(YUniNextCharIndex(text, 7), 7u);   // at the terminator
  // Byte 5 is inside the euro sign, so going back finds that character's own start. With nothing
  // but continuation bytes the search stops at 0.
  EXPECT_EQ(YUniPrevCharIndex(text, 5), 3u);
  EXPECT_EQ(YUniPrevCharIndex(text, 2), 1u);
  EXPECT_EQ(YUniPrevCharIndex("\x80\x80", 1), 0u);
}

TEST(YUni, CodePages) {
  uint16_t wide[8];
  // Three characters and the terminator make 4. A byte without a character becomes 0xFFFF.
  EXPECT_EQ(YUniFromWindows1252(wide, "\x81\x80" "a", 8), 4u);
  EXPECT_EQ(wide[0], 0xFFFF);
  EXPECT_EQ(wide[1], 0x20AC);
  EXPECT_EQ(wide[3], 0);
  for (uint8_t b : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    char one[2] = {(char)b, 0};
    YUniFromWindows1252(wide, one, 8);
    EXPECT_EQ(wide[0], 0xFFFF) << int(b);
  }
  EXPECT_EQ(YUniFromWindows1252(wide, "abc", 2), 2u);   // no room for the terminator
  EXPECT_EQ(YUniFromWindows1252(wide, "abc", 0), 0u);

  EXPECT_EQ(YUniFromMacRoman(wide, "\xBD\xDB\xF0\x80", 8), 5u);
  EXPECT_EQ(wide[0], 0x2126);
  EXPECT_EQ(wide[1], 0x00A4);
  EXPECT_EQ(wide[2], 0xFFFF);
  EXPECT_EQ(wide[3], 0x00C4);
  YUniFromCP437(wide, "\xB0\xE1\x80", 8);
  EXPECT_EQ(wide[0], 0x2591);
  EXPECT_EQ(wide[1], 0x00DF);
  EXPECT_EQ(wide[2], 0x00C7);

  const uint16_t euro[] = {0x20AC, 0x4E00, 'z', 0xE9, 0};
  char narrow[8];
  // A character the code page lacks becomes '?', and the count again includes the terminator.
  EXPECT_EQ(YUniToWindows1252(narrow, euro, 8), 5u);
  EXPECT_STREQ(narrow, "\x80?z\xE9");
  // 0xDB stands for 0x00A4 in this table, so the euro sign has no byte and turns into '?'.
  const uint16_t mac[] = {0x2126, 0x00A4, 0x20AC, 0xE9, 0};
  YUniToMacRoman(narrow, mac, 8);
  EXPECT_STREQ(narrow, "\xBD\xDB?\x8E");
  const uint16_t dos[] = {0x2591, 0xE9, 0x00A0, 0};
  YUniToCP437(narrow, dos, 8);
  EXPECT_STREQ(narrow, "\xB0\x82\xFF");
}

TEST(YInterlocked, Words) {
  volatile int32_t  w32 = 5;
  volatile uint32_t u32 = 0xFFFFFFFF;
  // Increment and decrement return the new value; the exchange family returns the one before.
  EXPECT_EQ(YInterlockedIncrement(&w32), 6);
  EXPECT_EQ(YInterlockedDecrement(&w32), 5);
  EXPECT_EQ(YInterlockedExchange(&w32, 9), 5);
  EXPECT_EQ(YInterlockedCompareExchange(&w32, 1, 3), 9);   // comparand differs: unchanged
  EXPECT_EQ(YInterlockedCompareExchange(&w32, 1, 9), 9);
  EXPECT_EQ(w32, 1);
  EXPECT_EQ(YInterlockedExchangeAdd(&w32, 10), 1);
  EXPECT_EQ(YInterlockedExchangeSub(&w32, 4), 11);
  // Unsigned words wrap round to 0.
  EXPECT_EQ(YInterlockedIncrement(&u32), 0u);

  // Starts at the top of the low 32 bits so that the first increment must carry into the high
  // half.
  volatile int64_t w64 = 0xFFFFFFFFll;
  EXPECT_EQ(YInterlockedIncrement64(&w64), 0x100000000ll);
  EXPECT_EQ(YInterlockedDecrement64(&w64), 0xFFFFFFFFll);
  // Adding -1 leaves 0xFFFFFFFE, and subtracting -2 then brings 0x100000000, the value the next
  // line expects.
  EXPECT_EQ(YInterlockedExchangeAdd64(&w64, -1), 0xFFFFFFFFll);
  EXPECT_EQ(YInterlockedExchangeSub64(&w64, -2), 0xFFFFFFFEll);
  EXPECT_EQ(YInterlockedExchangeAdd64Wide(&w64, 1ll << 40), 0x100000000ll);
  EXPECT_EQ(YInterlockedExchangeSub64Wide(&w64, 1ll << 40), 0x10100000000ll);
  EXPECT_EQ(YInterlockedRead64(&w64), 0x100000000ll);
  EXPECT_EQ(YInterlockedExchange64(&w64, 7), 0x100000000ll);
  EXPECT_EQ(YInterlockedCompareExchange64(&w64, 8, 7), 7);
  EXPECT_EQ(w64, 8);

  int  a = 1, b = 2;
  int* volatile p = &a;
  // The comparand is &b while p holds &a, so nothing is stored and the second call still finds &a.
  EXPECT_EQ(YInterlockedCompareExchangePointer(&p, &b, &b), &a);
  EXPECT_EQ(YInterlockedCompareExchangePointer(&p, &b, &a), &a);
  EXPECT_EQ(p, &b);
}

TEST(YInterlocked, ConcurrentCountsAndSplitCounter) {
  volatile int32_t w32 = 0;
  volatile int64_t w64 = 0;
  // The low half starts 4096 below its overflow, so the carry into the high half happens while
  // four threads are counting.
  YSPLITCOUNTER split = {0xFFFFF000u, 0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20000; ++i) {
        YInterlockedIncrement(&w32);
        YInterlockedExchangeAdd64Wide(&w64, 3);
        YSplitCounterIncrement(&split);
      }
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(w32, 80000);
  EXPECT_EQ(w64, 240000);
  EXPECT_EQ(YSplitCounterRead(&split), 0xFFFFF000ull + 80000);

  // Goes down from zero, which borrows through both halves, then adds 2 to carry back to 1. Later,
  // 0x300000006 less 0x100000007 borrows from the high half again and leaves 0x1FFFFFFFF.
  YSPLITCOUNTER c = {0, 0};
  YSplitCounterDecrement(&c);
  EXPECT_EQ(YSplitCounterRead(&c), 0xFFFFFFFFFFFFFFFFull);
  YSplitCounterAdd(&c, 2);
  EXPECT_EQ(YSplitCounterRead(&c), 1ull);
  YSplitCounterAdd64(&c, 0x300000005ull);
  EXPECT_EQ(YSplitCounterRead(&c), 0x300000006ull);
  YSplitCounterSub64(&c, 0x100000007ull);
  EXPECT_EQ(YSplitCounterRead(&c), 0x1FFFFFFFFull);
  YSplitCounterSub(&c, 0xFFFFFFFFu);
  EXPECT_EQ(YSplitCounterRead(&c), 0x100000000ull);
}

}  // namespace
