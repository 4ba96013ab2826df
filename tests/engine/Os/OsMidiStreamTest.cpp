// The memory stream: all-or-nothing reads, seeks that always move, the rest read in one go.
#include "Os/OsMidiStream.h"

#include <cstring>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Runs a stream over ten bytes whose values equal their offsets, so a byte read also shows where
// it came from. Position carries over from call to call, and the expected values depend on that
// order. A failed read leaves the position alone, while a failed seek still moves it.
const uint8_t kData[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(OsMidiStreamTest, AReadIsAllOrNothing) {
  COsMidiStream stream(kData, sizeof kData);
  uint8_t  out[16];
  // The count starts at a value no read here returns, so the check proves that it was written.
  uint32_t read = 99;
  ASSERT_TRUE(stream.Read(out, 4, &read));
  EXPECT_EQ(read, 4u);
  EXPECT_EQ(out[3], 3);
  memset(out, 0xAA, sizeof out);
  // Six bytes are left at position 4; asking for seven must fail rather than return six.
  EXPECT_FALSE(stream.Read(out, 7, &read));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(out[0], 0xAA);                // nothing copied
  EXPECT_EQ(stream.Position(), 4u);
  ASSERT_TRUE(stream.Read(out, 6, &read));
  EXPECT_EQ(out[5], 9);
  // At the end a read of zero bytes still succeeds, and one byte more fails.
  EXPECT_TRUE(stream.Read(out, 0, &read));
  EXPECT_FALSE(stream.Read(out, 1, &read));
}

TEST(OsMidiStreamTest, ASeekAlwaysMovesAndFailsPastTheEnd) {
  // The rows share one stream and build on each other: 3, then 3 + 2 = 5. The last goes from 20
  // back by 30 and wraps to the unsigned form of -10.
  struct Row { int64_t move; int origin; uint64_t expected; bool ok; } rows[] = {
      {3, OS_MIDI_SEEK_SET, 3, true},   {2, OS_MIDI_SEEK_CUR, 5, true},
      {0, OS_MIDI_SEEK_END, 10, true},  {1, OS_MIDI_SEEK_END, 11, false},
      {-4, OS_MIDI_SEEK_END, 6, true},  {20, OS_MIDI_SEEK_SET, 20, false},
      {-30, OS_MIDI_SEEK_CUR, uint64_t(-10), false},
  };
  COsMidiStream stream(kData, sizeof kData);
  for (const Row& row : rows) {
    uint64_t position = 12345;
    EXPECT_EQ(stream.Seek(row.move, row.origin, &position), row.ok) << row.move;
    EXPECT_EQ(position, row.expected) << row.move;
    EXPECT_EQ(stream.Position(), row.expected) << row.move;
  }
  uint8_t  out[2];
  uint32_t read;
  stream.Seek(20, OS_MIDI_SEEK_SET, nullptr);
  EXPECT_FALSE(stream.Read(out, 1, &read));
}

// The readers take a file as the rest of a stream: from its position, and nothing once that
// lies past the end.
TEST(OsMidiStreamTest, TheRestIsReadInOneGo) {
  COsMidiStream        stream(kData, sizeof kData);
  // The old content must be replaced, not appended to.
  std::vector<uint8_t> bytes{1};
  stream.Seek(6, OS_MIDI_SEEK_SET, nullptr);
  ASSERT_TRUE(OsMidiStreamReadRest(&stream, &bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{6, 7, 8, 9}));
  EXPECT_EQ(stream.Position(), 10u);
  // Exactly at the end the rest is empty and the call succeeds; two bytes further it fails,
  // empties the vector and leaves the position at 12.
  ASSERT_TRUE(OsMidiStreamReadRest(&stream, &bytes));
  EXPECT_TRUE(bytes.empty());
  stream.Seek(2, OS_MIDI_SEEK_CUR, nullptr);
  bytes = {1};
  EXPECT_FALSE(OsMidiStreamReadRest(&stream, &bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(stream.Position(), 12u);
}

}  // namespace
