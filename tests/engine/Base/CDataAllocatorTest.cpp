/*
 * Checks the block allocator's size rounding, alignment, reuse order and leak report. Blocks come
 * from chunks of a fixed count, and DataUsed tracks how many are out, which both the leak report
 * and the check in PutData rely on.
 */
#include "Base/CDataAllocator.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

TEST(CDataAllocator, BlocksAreAtLeastPointerSizedAndAligned) {
  struct ROW {
    uint32_t asked, blockSize;
  };
  // Sizes up to 8 take 8 bytes and larger ones round up to a multiple of 16, so 52 becomes 64.
  for (ROW row : {ROW{2, 8}, ROW{8, 8}, ROW{9, 16}, ROW{52, 64}}) {
    CDataAllocator a(row.asked, 4);
    EXPECT_EQ(a.BlockSize(), row.blockSize);
    std::set<uintptr_t> seen;
    for (int i = 0; i < 9; ++i) {
      void* p = a.GetData(1);
      EXPECT_EQ((uintptr_t)p % (row.blockSize >= 16 ? 16 : 8), 0u);
      EXPECT_TRUE(seen.insert((uintptr_t)p).second);
      // GetData(1) must hand out zeroed memory; the last requested byte is read before the fill
      // below.
      EXPECT_EQ(static_cast<unsigned char*>(p)[row.asked - 1], 0);
      memset(p, 0xAB, row.asked);
    }
    EXPECT_EQ(a.DataUsed(), 9u);
    for (uintptr_t p : seen)
      a.PutData((void*)p);
    EXPECT_EQ(a.DataUsed(), 0u);
  }
  CDataAllocator one(4, 0);
  EXPECT_EQ(one.BlocksPerChunk(), 1u);
}

TEST(CDataAllocator, FreedBlockIsHandedOutNext) {
  CDataAllocator a(24, 8);
  void* first  = a.GetData(0);
  void* second = a.GetData(0);
  EXPECT_EQ((char*)second - (char*)first, 32);   // address order within a chunk
  a.PutData(first);
  EXPECT_EQ(a.GetData(0), first);
  a.PutData(first);
  a.PutData(second);
}

TEST(CDataAllocator, DestroyedWithBlocksOutReportsOnce) {
  ReportCapture capture;
  {
    CDataAllocator a(16, 2);
    a.GetData(0);
    a.GetData(0);
    a.GetData(0);
    a.Destroy("Observer", 12);
  }
  ASSERT_EQ(capture.Count(DATAALLOCATOR_LEAK), 1u);
  const std::string& text = capture.Reports()[0].text;
  EXPECT_NE(text.find("CDataAllocator@0x"), std::string::npos);
  // Three blocks at two per chunk need a second chunk, yet there is one report for them all.
  EXPECT_NE(text.find(": leaked 3: Observer(12) [2][16]"), std::string::npos) << text;
}

TEST(CDataAllocator, PuttingMoreThanWasTakenIsAsserted) {
  CDataAllocator a(16, 2);
  int block[4];
  EXPECT_DEATH(a.PutData(block), "m_dataUsed > 0");
}
