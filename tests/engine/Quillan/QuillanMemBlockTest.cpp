#include "Quillan/CDynTable.h"
#include "Quillan/CMemBlock.h"
#include "Quillan/CPriorityQ.h"

#include "TestSupport.h"
#include "YErr.h"
#include "YMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

using namespace NQuillan;

namespace {

const char* const kTag = "QuillanMemBlockTest";

bool AllZero(const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0)
      return false;
  return true;
}

struct Keyed {
  int key;
  int id;
};

struct KeyAtLeast {
  bool operator()(const Keyed& a, const Keyed& b) const { return a.key >= b.key; }
};

struct IntAtLeast {
  bool operator()(int a, int b) const { return a >= b; }
};

}  // namespace

TEST(QuillanMemBlock, ZeroBytesHoldTheMarker) {
  CMemBlock m(0, 0, kTag, __LINE__);
  EXPECT_TRUE(m.IsValid());
  EXPECT_TRUE(m.IsMarker());
  EXPECT_EQ(m.Data(), nullptr);
  EXPECT_EQ(m.DataSize(), 0u);
  ASSERT_TRUE(m.SetSize(16, true));
  EXPECT_FALSE(m.IsMarker());
  ASSERT_NE(m.Data(), nullptr);
  EXPECT_EQ(m.DataSize(), 16u);
  EXPECT_TRUE(AllZero(m.Data(), 16));

  // A copy of a marker block copies nothing and is a marker too.
  CMemBlock empty(0, 0, kTag, __LINE__);
  CMemBlock copy(empty);
  EXPECT_TRUE(copy.IsMarker());
  EXPECT_EQ(m.CopyData(empty), 0u);
  EXPECT_EQ(m.CompareData(empty), 0);
  // Detaching a marker hands out nothing.
  void*  p = reinterpret_cast<void*>(1);
  size_t n = 99;
  empty.Detach(&p, &n);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_FALSE(empty.IsValid());
}

TEST(QuillanMemBlock, AllocationIsZeroFilledWithHeader) {
  CMemBlock m(24, 8, kTag, __LINE__);
  EXPECT_EQ(m.BlockSize(), 32u);
  EXPECT_EQ(m.DataSize(), 24u);
  EXPECT_EQ(m.HeaderSize(), 8u);
  EXPECT_EQ(static_cast<uint8_t*>(m.Data()), static_cast<uint8_t*>(m.Block()) + 8);
  EXPECT_TRUE(AllZero(m.Block(), 32));
  EXPECT_STREQ(m.Name(), kTag);
}

TEST(QuillanMemBlock, SetSizeKeepOrClear) {
  CMemBlock m(8, 4, kTag, __LINE__);
  std::memset(m.Data(), 0xAB, 8);
  ASSERT_TRUE(m.SetSize(8, true));
  EXPECT_EQ(static_cast<uint8_t*>(m.Data())[7], 0xAB);
  ASSERT_TRUE(m.SetSize(8, false));
  EXPECT_TRUE(AllZero(m.Data(), 8));

  std::memset(m.Data(), 0x5A, 8);
  ASSERT_TRUE(m.SetSize(64, true));
  EXPECT_EQ(m.HeaderSize(), 4u);
  EXPECT_EQ(m.BlockSize(), 68u);
  EXPECT_EQ(static_cast<uint8_t*>(m.Data())[7], 0x5A);
  EXPECT_TRUE(AllZero(static_cast<uint8_t*>(m.Data()) + 8, 56));   // the grown tail
  ASSERT_TRUE(m.SetSize(2, true));
  EXPECT_EQ(static_cast<uint8_t*>(m.Data())[1], 0x5A);
}

TEST(QuillanMemBlock, CopyCompareSwap) {
  CMemBlock a(4, 0, kTag, __LINE__), b(8, 0, kTag, __LINE__);
  std::memcpy(a.Data(), "abcd", 4);
  std::memcpy(b.Data(), "abcdefgh", 8);
  EXPECT_EQ(a.CompareData(b), 0);
  EXPECT_EQ(b.Compare(a), 0);
  static_cast<uint8_t*>(b.Data())[2] = 0xF0;   // unsigned: 0xF0 > 'c'
  EXPECT_EQ(a.CompareData(b), -1);
  EXPECT_EQ(b.CompareData(a), 1);

  EXPECT_EQ(b.CopyData(a), 4u);
  EXPECT_EQ(std::memcmp(b.Data(), "abcdefgh", 8), 0);

  CMemBlock c(a);
  EXPECT_EQ(c.DataSize(), 4u);
  EXPECT_NE(c.Data(), a.Data());
  EXPECT_EQ(c.CompareData(a), 0);
  CMemBlock d(2, 2, kTag, __LINE__);
  d = b;
  EXPECT_EQ(d.DataSize(), 8u);
  EXPECT_EQ(d.HeaderSize(), 0u);
  EXPECT_EQ(std::memcmp(d.Data(), "abcdefgh", 8), 0);

  void* ap = a.Data();
  a.Swap(b);
  EXPECT_EQ(b.Data(), ap);
  EXPECT_EQ(a.DataSize(), 8u);
  EXPECT_EQ(b.DataSize(), 4u);
}

TEST(QuillanMemBlock, DetachAndAttach) {
  CMemBlock a(16, 0, kTag, __LINE__);
  void*  p;
  size_t n;
  a.Detach(&p, &n);
  EXPECT_FALSE(a.IsValid());
  EXPECT_EQ(n, 16u);
  CMemBlock b;
  b.SetName(kTag, __LINE__);
  b.Attach(p, n);
  EXPECT_EQ(b.Data(), p);
  EXPECT_EQ(b.DataSize(), 16u);

  CMemBlock h(8, 8, kTag, __LINE__);
  void * data, *block;
  size_t dataBytes, blockBytes;
  h.DetachWithHeader(&data, &dataBytes, &block, &blockBytes);
  EXPECT_EQ(static_cast<uint8_t*>(data), static_cast<uint8_t*>(block) + 8);
  EXPECT_EQ(blockBytes, 16u);
  CMemBlock k;
  k.SetName(kTag, __LINE__);
  k.AttachWithHeader(data, dataBytes, block, blockBytes);
  EXPECT_EQ(k.HeaderSize(), 8u);
}

TEST(QuillanMemBlock, Fills) {
  uint8_t buf[64 + 3];
  for (size_t offset = 0; offset < 3; ++offset) {
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 33u, 64u}) {
      std::memset(buf, 0x11, sizeof buf);
      FillBytes(buf + offset, n, 0xC3);
      for (size_t i = 0; i < sizeof buf; ++i)
        ASSERT_EQ(buf[i], (i >= offset && i < offset + n) ? 0xC3 : 0x11) << offset << " " << n << " " << i;
    }
  }
  uint32_t words[5] = {};
  FillWords(words, 16, 0xDEADBEEF);
  EXPECT_EQ(words[3], 0xDEADBEEFu);
  EXPECT_EQ(words[4], 0u);
}

TEST(QuillanMemBlockDeathTest, Checks) {
  uint32_t words[4];
  EXPECT_DEATH(FillWords(words, 6, 0), "\\(size & 0x3\\) == 0");
  CMemBlock h(8, 8, kTag, __LINE__);
  void*  p;
  size_t n;
  EXPECT_DEATH(h.Detach(&p, &n), "this->size_ == this->size");
  CMemBlock invalid;
  EXPECT_DEATH(CMemBlock copy(invalid), "m.IsValid\\(\\)");
}

TEST(QuillanDynTable, GrowthAndFixedCapacity) {
  CDynTable<int> t(2, 3);
  EXPECT_EQ(t.Count(), 0u);
  EXPECT_TRUE(t.Add(0));
  EXPECT_TRUE(t.Add(2, 7));
  EXPECT_EQ(t.Capacity(), 2u);
  EXPECT_TRUE(t.Add(1, 8));
  EXPECT_EQ(t.Capacity(), 5u);   // grown by the growth, 3
  EXPECT_TRUE(t.Add(10));
  EXPECT_EQ(t.Capacity(), 13u);  // grown by what was missing, 8
  EXPECT_EQ(t.Count(), 13u);
  EXPECT_TRUE(t.Add(1));
  EXPECT_EQ(t.Capacity(), 19u);  // grown by half the capacity, 6
  EXPECT_EQ(t[0], 7);
  EXPECT_EQ(t[2], 8);

  CDynTable<int> fixed(2, 0);
  EXPECT_TRUE(fixed.Add(2, 1));
  EXPECT_FALSE(fixed.Add(1, 1));
  EXPECT_EQ(fixed.Count(), 2u);
  EXPECT_EQ(fixed.Capacity(), 2u);
  EXPECT_FALSE(t.Add(0xFFFFFFFFu));   // count overflow refused
  EXPECT_EQ(t.Count(), 14u);
}

TEST(QuillanDynTable, RemoveAndRangeChecks) {
  CDynTable<int> t(8, 8);
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(t.Add(1, i));
  EXPECT_TRUE(t.Remove(1, 2));
  ASSERT_EQ(t.Count(), 4u);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 3);
  EXPECT_EQ(t[3], 5);
  EXPECT_TRUE(t.Remove(3));
  EXPECT_EQ(t.Count(), 3u);

  ReportCapture capture;
  EXPECT_FALSE(t.Remove(2, 2));
  EXPECT_FALSE(t.Remove(0xFFFFFFFFu, 2));
  EXPECT_EQ(capture.Count(YERR_INDEX), 2u);
  EXPECT_EQ(t.Count(), 3u);
  CDynTable<int> empty(4, 4);
  EXPECT_FALSE(empty.Remove(0, 1));
  EXPECT_FALSE(empty.Remove(0, 0));
}

TEST(QuillanDynTableDeathTest, ElementIndexChecked) {
  CDynTable<int> t(4, 4);
  ASSERT_TRUE(t.Add(2, 1));
  EXPECT_DEATH((void)t[2], "IsValid\\(\\) && i < iused");
}

// With a debugger that goes on after the assertion, a bad index yields a zeroed spare of the
// calling thread: what one thread writes there never reaches another.
TEST(QuillanDynTable, BadIndexSpareBelongsToTheThread) {
  YErrSetNoLogs(1);
  YErrSetDebuggerProbe([] { return 1; });
  YErrSetDialogHook([](const YERRDIALOG*) { return YERR_ANSWER_YES; });   // break, then go on
  CDynTable<int> t(4, 4);
  ASSERT_TRUE(t.Add(1, 5));
  int& mine = t[7];
  mine = 42;
  const int* theirs = nullptr;
  int        seen   = -1;
  std::thread other([&] {
    int& spare = t[9];
    seen       = spare;
    spare      = 13;
    theirs     = &spare;
  });
  other.join();
  EXPECT_EQ(seen, 0);
  EXPECT_NE(theirs, &mine);
  EXPECT_EQ(mine, 42);
  EXPECT_EQ(t[8], 0);   // zeroed again for the next bad index
  EXPECT_EQ(t[0], 5);
  YErrSetDialogHook(nullptr);
  YErrSetDebuggerProbe(nullptr);
  YErrSetNoLogs(0);
}

TEST(QuillanPriorityQ, ReleasesLargestFirst) {
  CPriorityQ<int, IntAtLeast> q;
  EXPECT_EQ(q.Count(), 0u);
  int out = -1;
  EXPECT_FALSE(q.Pop(out));
  EXPECT_EQ(out, -1);
  EXPECT_EQ(q.Top(), nullptr);
  for (int v : {3, 1, 2})
    ASSERT_TRUE(q.Push(v));
  EXPECT_EQ(q.Count(), 3u);
  EXPECT_EQ(*q.Top(), 3);
  std::vector<int> got;
  while (q.Pop(out))
    got.push_back(out);
  EXPECT_EQ(got, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(q.Count(), 0u);
}

TEST(QuillanPriorityQ, EqualKeysReleaseTheLastPushedFirst) {
  CPriorityQ<Keyed, KeyAtLeast> q;
  for (int id = 0; id < 3; ++id)
    ASSERT_TRUE(q.Push({5, id}));
  ASSERT_TRUE(q.Push({1, 9}));
  Keyed k;
  std::vector<int> ids;
  while (q.Pop(k))
    ids.push_back(k.id);
  EXPECT_EQ(ids, (std::vector<int>{2, 1, 0, 9}));
}

TEST(QuillanPriorityQ, RandomKeysComeOutSorted) {
  CPriorityQ<int, IntAtLeast> q(4, 4);
  std::mt19937 rng(5);
  std::vector<int> keys(1000);
  for (int& k : keys) {
    k = static_cast<int>(rng() % 200);
    ASSERT_TRUE(q.Push(k));
  }
  std::sort(keys.rbegin(), keys.rend());
  int out;
  for (int k : keys) {
    ASSERT_TRUE(q.Pop(out));
    ASSERT_EQ(out, k);
  }
  EXPECT_FALSE(q.Pop(out));

  // A fixed table full of queued elements refuses more.
  CPriorityQ<int, IntAtLeast> fixed(3, 0);
  EXPECT_TRUE(fixed.Push(1));
  EXPECT_TRUE(fixed.Push(2));
  EXPECT_FALSE(fixed.Push(3));
  EXPECT_EQ(fixed.Count(), 2u);
}
