/*
 * Checks a byte buffer that is written at its end and read from its front, with Bytes() giving
 * what is still unread. It grows in steps of 256 bytes, or wraps memory of the caller until the
 * first write. A read that asks for more than is left raises one assertion report, caught by
 * ReportCapture, and makes the buffer invalid from then on. Several tests read the remaining bytes
 * before the buffer goes out of scope.
 */
#include "Base/MsgBuffer.h"

#include "TestSupport.h"
#include "YErr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies everything from the start up to the write position, whether already read or not. Being a
// copy, it stays usable when the buffer grows and moves.
std::vector<uint8_t> Written(const CMsgBuffer& b) {
  return std::vector<uint8_t>(b.Data(), b.Data() + b.WritePos());
}

}  // namespace

TEST(CMsgBuffer, GrowsInMultiplesOf256) {
  CMsgBuffer b;
  EXPECT_EQ(b.Capacity(), 0u);
  b.Put(uint8_t{1});
  EXPECT_EQ(b.Capacity(), 256u);
  // One byte is already in, so 255 more fill the 256 exactly; only the next byte forces growth.
  for (int i = 0; i < 255; ++i)
    b.Put(uint8_t(i));
  EXPECT_EQ(b.Capacity(), 256u);
  b.Put(uint8_t{0xFF});
  EXPECT_EQ(b.Capacity(), 512u);
  std::vector<uint8_t> big(1000);
  // 257 + 1000 = 1257 bytes, rounded up to 5 * 256 = 1280.
  b.PutData(big.data(), 1000);
  EXPECT_EQ(b.Capacity(), 1280u);
  b.GetDataInSitu(b.Bytes());
}

TEST(CMsgBuffer, ReserveGrowsGeometrically) {
  CMsgBuffer b;
  b.Reserve(100);
  EXPECT_EQ(b.Capacity(), 256u);
  b.Reserve(156);
  EXPECT_EQ(b.Capacity(), 256u) << "room enough";
  std::vector<uint8_t> bytes(300, 7);
  b.PutData(bytes.data(), 200);
  // 200 bytes written plus 100 asked for is 300, more than 256, so the capacity doubles.
  b.Reserve(100);
  EXPECT_EQ(b.Capacity(), 512u) << "doubled";
  // 200 + 1000 = 1200 is more than the doubled 1024, so the need itself is rounded up to 1280.
  b.Reserve(1000);
  EXPECT_EQ(b.Capacity(), 1280u) << "what is asked when that is more";
  b.PutData(bytes.data(), 300);
  EXPECT_EQ(Written(b).size(), 500u);
  EXPECT_EQ(Written(b)[499], 7);
  CMsgBuffer borrowed(bytes.data(), 10);
  // Even a request for no bytes ends the borrowing, and the borrowed content moves along.
  borrowed.Reserve(0);
  EXPECT_NE(borrowed.Data(), bytes.data()) << "a borrowed buffer takes its own copy to write";
  EXPECT_EQ(borrowed.Data()[9], 7);
  borrowed.GetDataInSitu(10);
  b.GetDataInSitu(b.Bytes());
}

TEST(CMsgBuffer, ValuesRoundTripLittleEndian) {
  CMsgBuffer b;
  b.Put(uint16_t{0x0102});
  b.Put(int32_t{-2});
  b.Put(uint64_t{0x0102030405060708});
  b.Put(2.5f);
  b.Put(true);
  const uint32_t arr[] = {7, 8};
  // Returns the bytes written, 2 * 4 = 8. No element count goes into the stream, so the reader has
  // to know it.
  EXPECT_EQ(b.PutArray(arr, 2), 8u);
  EXPECT_EQ(Written(b).size(), 2u + 4 + 8 + 4 + 1 + 8);
  EXPECT_EQ(Written(b)[0], 0x02);
  // Offset 6 follows the 2-byte and 4-byte values and holds the lowest byte of the 64-bit one.
  EXPECT_EQ(Written(b)[6], 0x08);

  uint16_t s; int32_t i; uint64_t l; float f; bool t; uint32_t back[2];
  EXPECT_EQ(b.Get(s), 0x0102);
  EXPECT_EQ(b.Get(i), -2);
  EXPECT_EQ(b.Get(l), 0x0102030405060708u);
  EXPECT_EQ(b.Get(f), 2.5f);
  EXPECT_TRUE(b.Get(t));
  b.GetArray(back, 2);
  EXPECT_EQ(back[1], 8u);
  EXPECT_EQ(b.Bytes(), 0u);
  EXPECT_TRUE(b.IsValid());
}

TEST(CMsgBuffer, StringForm) {
  struct Case {
    size_t               length;
    int                  narrow;
    std::vector<uint8_t> header;
  };
  // The first header byte holds the low six bits of the length, 0x40 if a second byte follows, and
  // 0x80 if narrow is 0. The second byte holds the length divided by 64. For 100, 100 & 63 = 0x24,
  // with 0x40 gives 0x64, and 100 / 64 = 1. Two bytes reach 16383 at most.
  const Case cases[] = {
    {5,     1, {0x05}},
    {5,     0, {0x85}},
    {63,    1, {0x3F}},
    {64,    1, {0x40, 0x01}},
    {100,   1, {0x64, 0x01}},
    {16383, 0, {0xFF, 0xFF}},
  };
  for (const Case& c : cases) {
    std::string text(c.length, 'q');
    text[0] = 'A';
    CMsgBuffer b;
    b.PutString(text.c_str(), c.narrow);
    std::vector<uint8_t> w = Written(b);
    ASSERT_EQ(w.size(), c.header.size() + c.length);
    EXPECT_EQ(std::vector<uint8_t>(w.begin(), w.begin() + c.header.size()), c.header);
    int raw = -1;
    // The header call returns the room needed with the NUL, so 5 becomes 6, although the stream
    // itself holds no NUL. raw comes back as the opposite of narrow.
    EXPECT_EQ(b.GetStringHeader(&raw), c.length + 1);
    EXPECT_EQ(raw, c.narrow ? 0 : 1);
    std::string back(c.length + 1, 'x');
    b.GetString(back.data(), (uint32_t)c.length + 1, raw);
    EXPECT_EQ(back.c_str(), text);
    EXPECT_EQ(b.Bytes(), 0u);
  }
}

TEST(CMsgBuffer, OverlongStringIsReportedAndCut) {
  ReportCapture capture;
  std::string text(16384, 'z');
  CMsgBuffer b;
  b.PutString(text.c_str(), 1);
  ASSERT_EQ(capture.Count(YERR_ASSERTION), 1u);
  EXPECT_EQ(capture.Reports()[0].text, "len <= CMB_TCHARSTR_MAX_LONG_LEN");
  // A 2-byte header and the 16383 characters it can describe; the last character is dropped.
  EXPECT_EQ(b.WritePos(), 2u + 16383);
  EXPECT_EQ(b.GetStringHeader(nullptr), 16384u);
  b.GetDataInSitu(b.Bytes());
}

TEST(CMsgBuffer, ZeroAfterNul) {
  const char field[16] = {'a', 'b', 0, 'j', 'u', 'n', 'k', 'j', 'u', 'n', 'k', 'j', 'u', 'n', 'k', '!'};
  CMsgBuffer b;
  // With true, whatever follows the first NUL is written as zeros, while the field keeps its full
  // 16 bytes.
  b.PutData(field, 16, true);
  std::vector<uint8_t> expect(16, 0);
  expect[0] = 'a';
  expect[1] = 'b';
  EXPECT_EQ(Written(b), expect);
  b.PutData(field, 16, false);
  EXPECT_EQ(Written(b)[16 + 3], 'j');
  b.GetDataInSitu(b.Bytes());
}

TEST(CMsgBuffer, WrapsLoadedBytesWithoutOwningThem) {
  const uint8_t file[8] = {1, 0, 0, 0, 2, 0, 0, 0};
  CMsgBuffer b(file, sizeof file);
  uint32_t v;
  EXPECT_EQ(b.Get(v), 1u);
  EXPECT_EQ(b.Data(), file);
  // A write copies the loaded bytes into an own block and leaves them alone.
  b.Put(uint32_t{3});
  EXPECT_NE(b.Data(), file);
  EXPECT_EQ(b.Capacity(), 256u);
  // The read position of 4 survives the move to the own block, so the unread 2 comes before the
  // appended 3.
  EXPECT_EQ(b.Get(v), 2u);
  EXPECT_EQ(b.Get(v), 3u);
  EXPECT_EQ(file[4], 2);
}

TEST(CMsgBuffer, ShortageReportsOnceAndReadsZeros) {
  const uint8_t file[7] = {1, 2, 3, 4, 5, 6, 7};
  ReportCapture capture;
  CMsgBuffer b(file, sizeof file);
  uint32_t v = 0;
  b.Get(v);
  EXPECT_EQ(b.Bytes(), 3u);
  // Preset to all ones, so the zero below must have been written by the failing read.
  v = 0xFFFFFFFF;
  EXPECT_EQ(b.Get(v), 0u);
  EXPECT_EQ(v, 0u);
  EXPECT_FALSE(b.IsValid());
  // The failing read consumes nothing: the three bytes left are not handed out in part.
  EXPECT_EQ(b.ReadPos(), 4u);                   // never past m_write
  ASSERT_EQ(capture.Count(YERR_ASSERTION), 1u);
  EXPECT_EQ(capture.Reports()[0].text, "Bytes() >= sizeof(val)");
  // Later reads are zeros too, without further reports.
  uint8_t byte = 9;
  EXPECT_EQ(b.Get(byte), 0);
  uint8_t block[4] = {9, 9, 9, 9};
  b.GetData(block, 4);
  // A block read that fails leaves its target alone, unlike Get, which zeroes the value, and
  // GetString, which stores an empty text.
  EXPECT_EQ(block[0], 9);
  EXPECT_EQ(b.GetDataInSitu(1), nullptr);
  char text[8] = "xxxxxxx";
  b.GetString(text, 5, 1);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(capture.Count(YERR_ASSERTION), 1u);
}

TEST(CMsgBuffer, ArrayAndBlockShortages) {
  struct Case {
    const char* text;
    int         op;
  };
  const Case cases[] = {{"Bytes() >= count", 0}, {"Bytes() >= count", 1}, {"bytes <= (uint)Bytes()", 2}};
  const uint8_t file[6] = {1, 2, 3, 4, 5, 6};
  for (const Case& c : cases) {
    ReportCapture capture;
    CMsgBuffer b(file, sizeof file);
    uint32_t words[2] = {5, 5};
    if (c.op == 0) {
      b.GetData(words, 8);
    } else if (c.op == 1) {
      // The count must be compared as unsigned; taken as -1 it would pass for less than the 6
      // bytes at hand.
      EXPECT_EQ(b.GetDataInSitu(0xFFFFFFFF), nullptr);
    } else {
      // Cut to 32 bits the byte count would be 4, which the 6 bytes could satisfy.
      b.GetArray(words, 0x40000001);            // 2^32 + 4 bytes
    }
    EXPECT_FALSE(b.IsValid());
    EXPECT_EQ(b.ReadPos(), 0u);
    EXPECT_EQ(words[0], 5u);                    // blocks are left untouched
    ASSERT_EQ(capture.Count(YERR_ASSERTION), 1u);
    EXPECT_EQ(capture.Reports()[0].text, c.text);
  }
}

TEST(CMsgBufferDeathTest, ArrayByteCountsNeverWrap) {
  // The threadsafe style runs the test binary anew for each death check, so everything above such
  // a check is executed again in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  CMsgBuffer b;
  const uint32_t words[3] = {1, 2, 3};
  EXPECT_EQ(b.PutArray(words, 3), 12u);
  EXPECT_EQ(b.WritePos(), 12u);
  // 0x40000001 elements of 4 bytes are 2^32 + 4 bytes, not 4.
  EXPECT_DEATH(b.PutArray(words, 0x40000001u), "PutArray");
  EXPECT_DEATH(b.PutArray(reinterpret_cast<const float*>(words), 0x40000001u), "PutArray");
  // 0x80000001 elements of 2 bytes are 2^32 + 2 bytes, which would wrap to 2.
  EXPECT_DEATH(b.PutArray(reinterpret_cast<const uint16_t*>(words), 0x80000001u), "PutArray");
  uint32_t read[3];
  b.GetArray(read, 3);
  EXPECT_EQ(read[2], 3u);
}
