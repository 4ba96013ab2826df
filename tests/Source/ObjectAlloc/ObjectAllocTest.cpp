#include "ObjectAlloc/ObjectAlloc.h"
#include "Source/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

class ObjectAllocTest : public testing::Test {
protected:
  void SetUp() override { ObjectAllocInitialize(); }
  void TearDown() override { ObjectAllocDestroy(); }

  static uint32_t New(uint32_t heap) {
    uint32_t handle = 0xDEAD;
    EXPECT_EQ(ObjectAllocNew(heap, &handle), 1);
    return handle;
  }
};

TEST_F(ObjectAllocTest, RecordsPackIntoTheFullestBlockAndComeBackLastFreedFirst) {
  uint32_t heap = ObjectAllocCreateHeap(16, 4, "pack");
  uint32_t h0   = New(heap);
  EXPECT_EQ(h0, heap << 27);
  std::vector<uint32_t> handles{h0};
  for (int i = 1; i < 5; ++i)
    handles.push_back(New(heap));
  EXPECT_EQ(handles[4] & OBJECTALLOC_RECORDMASK, 4u) << "record 5 opens block 1";
  EXPECT_EQ(ObjectAllocUsedCount(heap), 5u);

  // Block 0 is full again after one free, and gets that very record back first.
  ObjectAllocFree(handles[1]);
  EXPECT_EQ(New(heap), handles[1]);
  // LIFO inside a block.
  ObjectAllocFree(handles[2]);
  ObjectAllocFree(handles[3]);
  EXPECT_EQ(New(heap), handles[3]);
  EXPECT_EQ(New(heap), handles[2]);

  // Blocks 0 and 1 hold one record each: the lower block wins.
  for (uint32_t h : {handles[0], handles[1], handles[2]})
    ObjectAllocFree(h);
  EXPECT_EQ(New(heap) & OBJECTALLOC_RECORDMASK, handles[2] & OBJECTALLOC_RECORDMASK);

  // Pointers are distinct records of the block's memory.
  char* p0 = (char*)ObjectAllocPtr(handles[3]);
  char* p1 = (char*)ObjectAllocPtr(handles[2]);
  EXPECT_EQ(p0 - p1, 16);
}

// Block sizes that are powers of two split record numbers by shifts, the others by division:
// both give the same records, pointers and frees.
TEST_F(ObjectAllocTest, RecordNumbersSplitAlikeForAnyBlockSize) {
  for (uint32_t per : {1u, 3u, 4u, 5u, 64u, 100u}) {
    uint32_t              heap = ObjectAllocCreateHeap(8, per, "split");
    std::vector<uint32_t> handles;
    for (uint32_t i = 0; i < 3 * per; ++i) {
      handles.push_back(New(heap));
      EXPECT_EQ(handles.back() & OBJECTALLOC_RECORDMASK, i) << per;
    }
    for (uint32_t i = 0; i < 3 * per; ++i) {
      char* base = (char*)ObjectAllocPtr(handles[i / per * per]);
      EXPECT_EQ((char*)ObjectAllocPtr(handles[i]) - base, (ptrdiff_t)(i % per * 8)) << per << " " << i;
    }
    // A record freed in the last block comes back; the others stay full.
    uint32_t last = handles[2 * per + per / 2];
    ObjectAllocFree(last);
    EXPECT_EQ(ObjectAllocUsedCount(heap), 3 * per - 1);
    EXPECT_EQ(New(heap), last) << per;
  }
}

// Records of a multiple of 64 bytes start on a 64-byte boundary in every block; other sizes
// pack from the block's start as before. Every byte of every record is the record's own.
TEST_F(ObjectAllocTest, LineSizedRecordsStartOnALine) {
  for (uint32_t size : {64u, 192u, 48u, 176u, 16u}) {
    uint32_t              heap = ObjectAllocCreateHeap(size, 3, "lines");
    std::vector<uint32_t> handles;
    for (int i = 0; i < 7; ++i)   // three blocks, the last partly used
      handles.push_back(New(heap));
    for (size_t i = 0; i < handles.size(); ++i) {
      uint8_t* p = (uint8_t*)ObjectAllocPtr(handles[i]);
      if (size % 64 == 0)
        EXPECT_EQ((uintptr_t)p % 64, 0u) << "size " << size << " record " << i;
      if (i % 3)
        EXPECT_EQ(p - (uint8_t*)ObjectAllocPtr(handles[i - 1]), (ptrdiff_t)size) << "size " << size;
      memset(p, (int)i + 1, size);
    }
    for (size_t i = 0; i < handles.size(); ++i) {
      const uint8_t* p = (const uint8_t*)ObjectAllocPtr(handles[i]);
      EXPECT_EQ(p[0], i + 1);
      EXPECT_EQ(p[size - 1], i + 1) << "size " << size << " record " << i;
    }
    // The free stack after the records survives their writes.
    for (uint32_t h : handles)
      ObjectAllocFree(h);
    EXPECT_EQ(ObjectAllocUsedCount(heap), 0u);
  }
}

TEST_F(ObjectAllocTest, HeapUsagePrintsCountsAndBytes) {
  uint32_t heap = ObjectAllocCreateHeap(64, 32, "Usage");
  for (int i = 0; i < 10; ++i)
    New(heap);
  ConsoleCapture console;
  ConsoleCommandExecute("HeapUsage", 0);
  auto lines = console.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front().text, std::to_string(heap + 1) + " Heaps in use:");
  EXPECT_EQ(lines[heap + 1].text, "    \"Usage\" (64 byte blocks): 10 blocks allocated");
  EXPECT_EQ(lines.back().text, "640 total object bytes used, 2048 bytes allocated for heaps");
  for (const auto& l : lines)
    EXPECT_EQ(l.color, 7u);
}

TEST_F(ObjectAllocTest, DestroyFreesHeapsAndUnregistersTheCommand) {
  uint32_t first = ObjectAllocCreateHeap(8, 8, "a");
  New(first);
  ObjectAllocDestroy();
  EXPECT_EQ(ObjectAllocCreateHeap(8, 8, "b"), first) << "the list starts over";
  EXPECT_EQ(ConsoleCommandFind("HeapUsage"), nullptr);
  ObjectAllocInitialize();
  EXPECT_NE(ConsoleCommandFind("HeapUsage"), nullptr);
}

TEST_F(ObjectAllocTest, PoolHeapsOutliveDestroyAndKeepTheirIds) {
  uint32_t plain = ObjectAllocCreateHeap(8, 8, "plain");
  uint32_t pool  = ObjectAllocCreateHeap(8, 8, "pool");
  ObjectAllocMarkPool(pool);
  uint32_t h = New(pool);
  *(int*)ObjectAllocPtr(h) = 42;
  ObjectAllocDestroy();
  EXPECT_EQ(*(int*)ObjectAllocPtr(h), 42);
  EXPECT_EQ(ObjectAllocUsedCount(pool), 1u);
  EXPECT_EQ(ObjectAllocCreateHeap(8, 8, "after"), pool + 1) << "the pool's id stays taken";
  ObjectAllocDestroy();
  ObjectAllocDestroyPool(pool);
  EXPECT_EQ(ObjectAllocCreateHeap(8, 8, "again"), plain);
}

TEST_F(ObjectAllocTest, RecordNumbersPastTwentySevenBitsAreRefused) {
  uint32_t heap   = ObjectAllocCreateHeap(1, (1u << 27) + 1, "huge");
  uint32_t handle = 7;
  EXPECT_EQ(ObjectAllocNew(heap, &handle), 0);
  EXPECT_EQ(handle, 0u);
}

TEST_F(ObjectAllocTest, ThirtyTwoHeapsAndNoMore) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (uint32_t i = 0; i < MAX_HEAPS; ++i)
    ObjectAllocCreateHeap(4, 4, "h");
  EXPECT_DEATH(ObjectAllocCreateHeap(4, 4, "h"), "globals->objects.Count\\(\\) < MAX_HEAPS");
}

TEST_F(ObjectAllocTest, ParameterErrorsAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  uint32_t heap = ObjectAllocCreateHeap(4, 4, "p");
  EXPECT_DEATH(ObjectAllocCreateHeap(0, 4, "zero"), "objectSize > 0");
  EXPECT_DEATH(ObjectAllocNew(heap, nullptr), "memHandle");
  EXPECT_DEATH(ObjectAllocNew(heap + 1, &heap), "heapId < globals->objects.Count\\(\\)");
}

TEST_F(ObjectAllocTest, ThreadsAllocatingAndFreeingKeepCountsExact) {
  uint32_t heap = ObjectAllocCreateHeap(32, 64, "threads");
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([heap, t] {
      std::vector<uint32_t> mine;
      for (int i = 0; i < 2000; ++i) {
        uint32_t h;
        ObjectAllocNew(heap, &h);
        *(int*)ObjectAllocPtr(h) = t;
        mine.push_back(h);
        if (i % 3 == 2) {
          EXPECT_EQ(*(int*)ObjectAllocPtr(mine.front()), t);
          ObjectAllocFree(mine.front());
          mine.erase(mine.begin());
        }
      }
      for (uint32_t h : mine)
        ObjectAllocFree(h);
    });
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(ObjectAllocUsedCount(heap), 0u);
}

// Records made on one thread are freed on another: each thread stamps its records and passes
// them on to its neighbour, which checks the stamp before freeing. Two live records sharing a
// slot (a lock that let two threads in) show as a stamp overwritten by the other owner.
TEST_F(ObjectAllocTest, RecordsFreedOnAnotherThreadKeepTheirContentsAndCounts) {
  constexpr int THREADS = 4, ROUNDS = 20000;
  uint32_t      heap = ObjectAllocCreateHeap(sizeof(uint32_t), 16, "handoff");
  struct Mailbox {
    std::mutex                                 lock;
    std::vector<std::pair<uint32_t, uint32_t>> handles;   // handle, stamp
  };
  std::vector<Mailbox>     boxes(THREADS);
  std::atomic<int>         bad{0};
  std::atomic<int>         ready{0};
  std::vector<std::thread> threads;
  auto drain = [&](Mailbox& box) {
    std::vector<std::pair<uint32_t, uint32_t>> taken;
    {
      std::lock_guard<std::mutex> guard(box.lock);
      taken.swap(box.handles);
    }
    for (auto [h, stamp] : taken) {
      if (*(uint32_t*)ObjectAllocPtr(h) != stamp)
        ++bad;
      ObjectAllocFree(h);
    }
  };
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&, t] {
      // All threads start together, so that their calls overlap.
      for (ready.fetch_add(1); ready.load() < THREADS;)
        std::this_thread::yield();
      for (uint32_t i = 0; i < ROUNDS; ++i) {
        uint32_t h = 0;
        if (ObjectAllocNew(heap, &h) != 1) {
          ++bad;
          continue;
        }
        uint32_t stamp = (uint32_t)t << 24 | i;
        *(uint32_t*)ObjectAllocPtr(h) = stamp;
        {
          std::lock_guard<std::mutex> guard(boxes[(t + 1) % THREADS].lock);
          boxes[(t + 1) % THREADS].handles.emplace_back(h, stamp);
        }
        if (i % 7 == 6)
          drain(boxes[t]);
      }
    });
  for (auto& t : threads)
    t.join();
  for (auto& box : boxes)
    drain(box);
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(ObjectAllocUsedCount(heap), 0u);
}

}  // namespace
