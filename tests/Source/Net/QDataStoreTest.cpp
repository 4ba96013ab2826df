/*
 * Exercises the pooled buffers behind QDataStore: requests up to 768 bytes come from a small pool,
 * up to 16384 from a large one, and larger ones from neither. The fixture creates the pools before
 * each test and destroys them after it. Its helpers read the pools' used counts, so a block that
 * is not given back shows as a count above zero.
 */
#include "Net/NetClient/QDataStore.h"
#include "ObjectAlloc/ObjectAlloc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class QDataStoreTest : public testing::Test {
protected:
  void SetUp() override { QDataStoreInitPools(); }
  void TearDown() override { QDataStoreDestroyPools(); }
  static uint32_t Small() { return ObjectAllocUsedCount(QDataStoreSmallHeap()); }
  static uint32_t Large() { return ObjectAllocUsedCount(QDataStoreLargeHeap()); }
  static uint32_t Alloc(const QDataStore& s) {
    uint32_t alloc;
    s.GetBufferParams(nullptr, nullptr, &alloc);
    return alloc;
  }
  static void Fill(QDataStore& s, uint32_t to) {
    // Filling goes on from the current size, so repeated calls extend one sequence in which byte i
    // is i * 7 cut to 8 bits.
    while (s.Size() < to)
      s.Put((uint8_t)(s.Size() * 7));
  }
};

TEST_F(QDataStoreTest, GrowthMovesThroughTheSizeClassesKeepingTheContents) {
  struct Row { uint32_t size, alloc, small, large; };
  // The last two rows round up to whole multiples of 256: 16385 gives 65 * 256 = 16640, and 40000
  // gives 157 * 256 = 40192.
  const Row rows[] = {
      {200, 768, 1, 0},            // small pool
      {800, 16384, 0, 1},          // large pool; the small block went back
      {16385, 16640, 0, 0},        // heap, rounded to 256
      {40000, 40192, 0, 0},        // heap, resized
  };
  QDataStore s;
  EXPECT_EQ(Alloc(s), 0u);
  for (const Row& r : rows) {
    Fill(s, r.size);
    EXPECT_EQ(Alloc(s), r.alloc) << r.size;
    EXPECT_EQ(Small(), r.small) << r.size;
    EXPECT_EQ(Large(), r.large) << r.size;
  }
  s.Finalize();
  for (uint32_t i = 0; i < s.Size(); ++i) {
    uint8_t b;
    s.Get(b);
    ASSERT_EQ(b, (uint8_t)(i * 7)) << i;
  }
}

TEST_F(QDataStoreTest, DestructionAndFreeBufferReturnPooledBlocks) {
  {
    QDataStore s;
    s.Put(1u);
    EXPECT_EQ(Small(), 1u);
    s.ResetBuffer();
    EXPECT_EQ(Small(), 1u) << "reset keeps the buffer";
    s.Put(2u);
    s.FreeBuffer();
    EXPECT_EQ(Small(), 0u);
    Fill(s, 1000);
  }
  EXPECT_EQ(Large(), 0u);
}

TEST_F(QDataStoreTest, RawBuffersGoBackByTheirSize) {
  struct Row { uint32_t size; uint32_t small, large; };
  // The sizes sit on both sides of each limit; 16385 raises neither count.
  const Row rows[] = {{1, 1, 0}, {768, 1, 0}, {769, 0, 1}, {16384, 0, 1}, {16385, 0, 0}};
  for (const Row& r : rows) {
    void* b = QDataStoreAllocBuffer(r.size);
    ASSERT_EQ((uintptr_t)b % 16, 0u);
    EXPECT_EQ(Small(), r.small) << r.size;
    EXPECT_EQ(Large(), r.large) << r.size;
    static_cast<uint8_t*>(b)[r.size - 1] = 1;
    QDataStoreFreeBuffer(b, r.size);
    EXPECT_EQ(Small() + Large(), 0u) << r.size;
  }
}

TEST_F(QDataStoreTest, PoolsAreCreatedOnceAndSurviveObjectAllocDestroy) {
  uint32_t small = QDataStoreSmallHeap();
  QDataStoreInitPools();
  EXPECT_EQ(QDataStoreSmallHeap(), small);
  QDataStore s;
  s.Put(5u);
  // The store's block is still counted after this call and its value can still be read.
  ObjectAllocDestroy();
  EXPECT_EQ(Small(), 1u);
  s.Finalize();
  uint32_t v = 0;
  s.Get(v);
  EXPECT_EQ(v, 5u);
}

}  // namespace
