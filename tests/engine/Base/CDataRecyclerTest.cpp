#include "Base/CDataRecycler.h"

#include "YMem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts what goes back to the heap.
class CountingRecycler : public CDataRecycler {
public:
  using CDataRecycler::CDataRecycler;
  ~CountingRecycler() override { Purge(); }
  void Free(void* block, const char* tag, int line) override {
    ++m_freed;
    CDataRecycler::Free(block, tag, line);
  }
  std::atomic<int> m_freed{0};
};

// Never touches its blocks: they are numbers, and freeing one only records it.
class RecordingRecycler : public CDataRecycler {
public:
  using CDataRecycler::CDataRecycler;
  ~RecordingRecycler() override { Purge(); }
  void Free(void* block, const char*, int) override { m_freed.push_back((uintptr_t)block); }
  std::vector<uintptr_t> m_freed;
};

void* Block(size_t bytes) {
  return YMemAlloc(bytes, __FILE__, __LINE__, 0);
}

// Takes every held block back out (freeing it) and returns how many there were.
int Drain(CDataRecycler& r) {
  int    held = 0;
  void*  block;
  size_t size;
  while (r.Take(&block, &size)) {
    ++held;
    r.Free(block, __FILE__, __LINE__);
  }
  return held;
}

}  // namespace

TEST(CDataRecycler, HoldsAtMostItsMaximum) {
  CountingRecycler r(8, 2);   // nodes per chunk limited to 2
  void* a = Block(16);
  void* b = Block(32);
  void* c = Block(48);
  r.Put(a, 16, __FILE__, __LINE__);
  r.Put(b, 32, __FILE__, __LINE__);
  EXPECT_EQ(r.FreeCapacity(), 0);
  r.Put(c, 48, __FILE__, __LINE__);
  EXPECT_EQ(r.m_freed.load(), 1);   // the third went back at once
  void*  got  = nullptr;
  size_t size = 0;
  EXPECT_EQ(r.Take(&got, &size), 1);
  EXPECT_EQ(got, b);   // newest first
  EXPECT_EQ(size, 32u);
  r.Put(Block(8), 8, __FILE__, __LINE__);   // room again
  EXPECT_EQ(r.m_freed.load(), 1);
  YMemFree(got, __FILE__, __LINE__, 0);
  r.Purge();
  EXPECT_EQ(r.m_freed.load(), 3);
  EXPECT_EQ(r.Take(&got, &size), 0);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(r.FreeCapacity(), 2);
}

TEST(CDataRecycler, ArgumentsBelowOneBecomeOne) {
  CountingRecycler r(0, -5);
  EXPECT_EQ(r.MaxBlocks(), 1);
  r.Put(Block(4), 4, __FILE__, __LINE__);
  r.Put(Block(4), 4, __FILE__, __LINE__);
  EXPECT_EQ(r.m_freed.load(), 1);
}

TEST(CDataRecycler, EightThreadsTakeAndPut) {
  constexpr int THREADS = 8, ROUNDS = 20000;
  CountingRecycler r(16, 64);
  std::atomic<int> over{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&r, &over, t] {
      for (int i = 0; i < ROUNDS; ++i) {
        void*  block = nullptr;
        size_t size  = 0;
        if (!r.Take(&block, &size)) {
          size  = 16 + (size_t)((t + i) % 5) * 8;
          block = YMemAlloc(size, __FILE__, __LINE__, 0);
        }
        // A block belongs to one taker at a time: write it whole, check it, give it back.
        memset(block, t + 1, size);
        for (size_t k = 0; k < size; ++k)
          if (static_cast<unsigned char*>(block)[k] != t + 1)
            ++over;
        if (r.FreeCapacity() < 0)
          ++over;
        r.Put(block, size, __FILE__, __LINE__);
      }
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(over.load(), 0);
  EXPECT_GE(r.FreeCapacity(), 0);
  r.Purge();
  EXPECT_EQ(r.FreeCapacity(), 64);
}

// Runs body on threads threads, then requires the recycler full: exactly max held, every other
// one of the total blocks put freed.
template <class BODY>
void ExpectFullAfterThreads(CountingRecycler& r, int threads, int max, int total, BODY body) {
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back(body);
  for (std::thread& t : workers)
    t.join();
  int freedBefore = r.m_freed.load();
  int held        = Drain(r);
  EXPECT_EQ(held, max);
  EXPECT_EQ(freedBefore, total - max);
  EXPECT_EQ(r.FreeCapacity(), max);
}

// The bound is counted in blocks held, not read from the recycler's own counter: putting from many
// threads at once never leaves more than the maximum held, and every block put is either held or
// freed.
TEST(CDataRecycler, ConcurrentPutsNeverHoldMoreThanTheMaximum) {
  constexpr int THREADS = 8, PUTS = 5000, MAX = 64;
  CountingRecycler r(16, MAX);
  ExpectFullAfterThreads(r, THREADS, MAX, THREADS * PUTS, [&r] {
    for (int i = 0; i < PUTS; ++i) {
      r.Put(Block(32), 32, __FILE__, __LINE__);
      if (i % 7 == 0) {   // some takes in between, so the bound is crossed both ways
        void*  block;
        size_t size;
        if (r.Take(&block, &size))
          r.Put(block, size, __FILE__, __LINE__);
      }
    }
  });
}


// A batch put leaves the recycler as the same puts one by one would: the same blocks kept, the
// same ones freed, the same order of takes afterwards; over several chunks and at the bound.
TEST(CDataRecycler, BatchPutActsAsSinglePuts) {
  struct CASE {
    int32_t nodesPerChunk, max, before, batch;
  } cases[] = {
      {64, 64, 0, 16}, {4, 64, 0, 16}, {4, 10, 3, 16}, {8, 8, 8, 3}, {1, 1, 0, 2}, {3, 7, 2, 5}, {16, 64, 60, 1},
      {2, 5, 0, 0},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(testing::Message() << c.nodesPerChunk << "/" << c.max << " before " << c.before << " batch "
                                    << c.batch);
    RecordingRecycler one(c.nodesPerChunk, c.max), many(c.nodesPerChunk, c.max);
    std::vector<void*>  blocks;
    std::vector<size_t> sizes;
    for (int32_t i = 0; i < c.before + c.batch; ++i) {
      blocks.push_back((void*)(uintptr_t)(0x1000 + 16 * i));
      sizes.push_back(20 + (size_t)i);
    }
    for (int32_t i = 0; i < c.before; ++i) {
      one.Put(blocks[i], sizes[i], __FILE__, __LINE__);
      many.Put(blocks[i], sizes[i], __FILE__, __LINE__);
    }
    for (int32_t i = c.before; i < c.before + c.batch; ++i)
      one.Put(blocks[i], sizes[i], __FILE__, __LINE__);
    many.Put(blocks.data() + c.before, sizes.data() + c.before, c.batch, __FILE__, __LINE__);
    EXPECT_EQ(one.m_freed, many.m_freed);
    EXPECT_EQ(one.FreeCapacity(), many.FreeCapacity());
    for (;;) {
      void*  a = nullptr;
      void*  b = nullptr;
      size_t sa = 0, sb = 0;
      int    ta = one.Take(&a, &sa), tb = many.Take(&b, &sb);
      ASSERT_EQ(ta, tb);
      if (!ta)
        break;
      EXPECT_EQ(a, b);
      EXPECT_EQ(sa, sb);
    }
    EXPECT_EQ(many.FreeCapacity(), c.max);
  }
}

// Batch puts racing with single takes and puts keep the bound exact: every block is either held
// at the end or was freed, and the recycler ends full.
TEST(CDataRecycler, ConcurrentBatchPutsKeepTheBound) {
  constexpr int THREADS = 8, ROUNDS = 2000, MAX = 64, BATCH = 5;
  CountingRecycler r(16, MAX);
  ExpectFullAfterThreads(r, THREADS, MAX, THREADS * ROUNDS * BATCH, [&r] {
    for (int i = 0; i < ROUNDS; ++i) {
      void*  blocks[BATCH];
      size_t sizes[BATCH];
      for (int k = 0; k < BATCH; ++k) {
        blocks[k] = Block(24);
        sizes[k]  = 24;
      }
      r.Put(blocks, sizes, BATCH, __FILE__, __LINE__);
      void*  block;
      size_t size;
      if (r.Take(&block, &size))
        r.Put(block, size, __FILE__, __LINE__);
    }
  });
}
