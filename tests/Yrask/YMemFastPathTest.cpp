// The allocator with fill patterns off, where small allocations and frees take their short
// path: the same blocks, reports, statistics and call-site keys as the general path.
#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

#if YRASK_MEM_SYSTEM
// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body,
// before any header or heap is read.
#define SKIP_IN_MALLOC_BUILD() GTEST_SKIP() << "allocator routed to malloc"
#else
#define SKIP_IN_MALLOC_BUILD() (void)0
#endif

constexpr uint32_t ALL_DEBUG = YMEM_DEBUG_MEMORY | YMEM_DEBUG_REPORT | YMEM_DEBUG_PROTECT | YMEM_DEBUG_FILL;

class YMemFastPathTest : public testing::Test {
protected:
  // The second argument selects which switches change. With ALL_DEBUG all four are set, so fill
  // and protect go off here. Tests that pass a narrower mask leave the other switches as they
  // were.
  void SetUp() override    { YMemSetDebugFlags(YMEM_DEBUG_MEMORY | YMEM_DEBUG_REPORT, ALL_DEBUG); }
  void TearDown() override { YMemSetDebugFlags(YMEM_DEBUG_MEMORY | YMEM_DEBUG_REPORT | YMEM_DEBUG_FILL, ALL_DEBUG); }
};

// The block size is a 16-bit value in the 8-byte header, low byte first: 0x20, 0x00 reads as 32.
// The shift binds tighter than the or.
uint16_t HeaderSize(const void* p)    { return (uint16_t)(PeekByte(p, -8) | PeekByte(p, -7) << 8); }
uint8_t  HeaderPadding(const void* p) { return PeekByte(p, -6); }
// Bits the tests rely on: 0x01 a guard word follows the data, 0x10 the block in front is free,
// 0x0C a block with its own mapping.
uint8_t  HeaderFlags(const void* p)   { return PeekByte(p, -5); }

// The walk starts from key 0, and each step replaces heap with the next key while filling d. The
// size must be set before the first step.
bool FindHeap(uint32_t key, YMEMHEAPDETAILS2* d) {
  d->size       = sizeof *d;
  uint32_t heap = 0;
  while (YMemFindNextHeap2(heap, &heap, d))
    if (heap == key)
      return true;
  return false;
}

// Gives 0 both for a heap that is gone and for one that is still there but empty. Tests that need
// to tell these apart call FindHeap.
uint32_t HeapBlocks(const char* file, int line) {
  YMEMHEAPDETAILS2 d;
  return FindHeap(YMemGetHeapByCaller(file, line), &d) ? d.blocks : 0;
}

// Rebuilds a call-site key independently of the allocator: the line seeds the hash, the top bit is
// cleared because private heaps carry it, and 0 becomes 1 because the heap walk uses 0 as its
// start and end.
uint32_t KeyOfText(const char* text, int line) {
  uint32_t key = YStrHash(text, YSTRHASH_CASESENSITIVE, (uint32_t)line) & 0x7FFFFFFF;
  return key ? key : 1;
}

TEST_F(YMemFastPathTest, BlocksHeadersAndTotals) {
  SKIP_IN_MALLOC_BUILD();
  ReportCapture capture;
  const char*   site = "FastBlocks.cpp";
  for (bool guard : {true, false}) {
    // Only the guard switch is in the mask, so reports stay on and the final check for no reports
    // keeps its meaning.
    YMemSetDebugFlags(guard ? YMEM_DEBUG_MEMORY : 0, YMEM_DEBUG_MEMORY);
    for (size_t n : {0, 1, 6, 7, 8, 22, 23, 24, 100, 255, 256, 1000, 65119}) {
      SCOPED_TRACE(testing::Message() << "guard " << guard << " size " << n);
      uint64_t allocs0, frees0, allocs1, frees1;
      // Read after the trace message is built, since that may allocate through operator new and
      // would spoil the exact differences of one below.
      YMemGetCallCounts(&allocs0, &frees0);
      size_t   bytes0 = YMemGetBytesInUse(nullptr, nullptr, nullptr);
      uint8_t* p      = (uint8_t*)YMemAlloc(n, site, 1, 0);
      ASSERT_EQ((uintptr_t)p & 15, 0u);
      // Data, 8 header bytes and the optional 2-byte guard, rounded up to 16. For n = 7 with the
      // guard, 17 becomes 32 and leaves 15 bytes of padding; without it, 15 becomes 16 and leaves
      // 1. For n = 6 with the guard the sum is exactly 16, with no padding.
      uint32_t need = (uint32_t)((n + 8 + (guard ? 2 : 0) + 15) & ~(size_t)15);
      EXPECT_EQ(HeaderSize(p), need);
      EXPECT_EQ(HeaderPadding(p), need - n - 8 - (guard ? 2 : 0));
      // Masks out 0x10, which depends on the block in front and not on this request.
      EXPECT_EQ(HeaderFlags(p) & 0xEF, guard ? 0x01 : 0x00);
      if (guard) {
        // The guard follows the last data byte directly, even at an odd offset: 0xB1 at n, then
        // 0x12 at n + 1.
        EXPECT_EQ(PeekByte(p, (ptrdiff_t)n) | PeekByte(p, (ptrdiff_t)n + 1) << 8, 0x12B1);
      }
      EXPECT_EQ(YMemGetSize(p, site, 2), (intptr_t)n);
      // The total counts requested bytes, without header, guard or padding.
      EXPECT_EQ(YMemGetBytesInUse(nullptr, nullptr, nullptr), bytes0 + n);
      EXPECT_EQ(HeapBlocks(site, 1), 1u);
      // Writes every byte the caller owns. A guard placed too early would be overwritten here and
      // reported by the free.
      memset(p, 0x5A, n);
      EXPECT_EQ(YMemFree(p, site, 3, 0), 1);
      YMemGetCallCounts(&allocs1, &frees1);
      EXPECT_EQ(allocs1 - allocs0, 1u);
      EXPECT_EQ(frees1 - frees0, 1u);
      EXPECT_EQ(YMemGetBytesInUse(nullptr, nullptr, nullptr), bytes0);
      EXPECT_EQ(HeapBlocks(site, 1), 0u);
    }
  }
  EXPECT_TRUE(capture.Reports().empty());
}

TEST_F(YMemFastPathTest, FreedBlocksAreReusedAndJoined) {
  SKIP_IN_MALLOC_BUILD();
  ReportCapture capture;
  const char*   site = "FastReuse.cpp";
  void*         a    = YMemAlloc(40, site, 1, 0);
  void*         b    = YMemAlloc(40, site, 1, 0);
  void*         keep = YMemAlloc(40, site, 1, 0);
  YMemFree(a, site, 2, 0);
  EXPECT_EQ(HeapBlocks(site, 1), 2u);           // the heap sees the free once the cache is emptied
  EXPECT_EQ(HeaderFlags(b) & 0x10, 0x10);      // its neighbour in front is free
  EXPECT_EQ(YMemAlloc(40, site, 1, 0), a);     // the exact fit from the free list
  EXPECT_EQ(HeaderFlags(b) & 0x10, 0);
  YMemFree(a, site, 2, 0);
  YMemFree(b, site, 2, 0);
  // 100 bytes need a 112-byte block. The freed a and b take 64 each, so joined they hold 128 and
  // can serve it at a; otherwise it has to come from behind keep.
  void* c = YMemAlloc(100, site, 1, 0);         // no exact fit: the general search
  EXPECT_TRUE(c == a || c > keep);
  EXPECT_EQ(YMemGetSize(c, site, 3), 100);
  YMemFree(c, site, 4, 0);
  YMemFree(keep, site, 4, 0);
  EXPECT_EQ(HeapBlocks(site, 1), 0u);
  EXPECT_TRUE(capture.Reports().empty());
}

struct BadFree {
  const char* name;
  uint32_t    code;
  // What YMemFree returns for the bad free, and also how many blocks the heap loses by it: a
  // damaged guard still frees the block, so 1.
  int         result;
  void*     (*make)(const char* site);     // the pointer to free twice over: once made bad
};

const BadFree kBadFrees[] = {
  {"already free in a free list", YMEM_ERR_ALREADYFREE, 0, [](const char* site) {
     void*        p     = YMemAlloc(40, site, 1, 0);
     // Static, so it is never freed. It is initialised after p is allocated.
     static void* after = YMemAlloc(40, site, 1, 0);     // keeps p off the top
     EXPECT_NE(after, nullptr);
     EXPECT_EQ(YMemFree(p, site, 2, 0), 1);
     return p;
   }},
  {"already free at the top", YMEM_ERR_ALREADYFREE, 0, [](const char* site) {
     void* p = YMemAlloc(40, site, 1, 0);
     EXPECT_EQ(YMemFree(p, site, 2, 0), 1);
     return p;
   }},
  {"guard word overwritten", YMEM_ERR_GUARD, 1, [](const char* site) {
     uint8_t* p = (uint8_t*)YMemAlloc(10, site, 1, 0);
     // The guard of a 10-byte block starts at offset 10, so this is the smallest possible overrun.
     PokeByte(p, 10, 0);
     return (void*)p;
   }},
  {"null", YMEM_ERR_NULL, 0, [](const char*) { return (void*)nullptr; }},
  {"foreign", YMEM_ERR_NOTBLOCK, 0, [](const char*) {
     // The pointer handed out is 16 bytes in, so it is aligned like a real block and the 8 bytes
     // where a header would be still lie inside the array.
     alignas(16) static uint8_t foreign[64];
     return (void*)(foreign + 16);
   }},
  {"misaligned", YMEM_ERR_NOTBLOCK, 0, [](const char* site) {
     static void* p = YMemAlloc(40, site, 1, 0);
     return (void*)((uint8_t*)p + 8);
   }},
};

TEST_F(YMemFastPathTest, BadFreesAreReported) {
  SKIP_IN_MALLOC_BUILD();
  const char* site = "FastBad.cpp";
  void*       keep = YMemAlloc(40, site, 9, 0);
  for (const BadFree& c : kBadFrees) {
    SCOPED_TRACE(c.name);
    void*         p = c.make(site);
    // Counting also empties the thread's cache, so the free below meets a block the heap already
    // knows as free. SecondFreeOfACachedBlockIsReported covers the case without this step.
    uint32_t      blocks = HeapBlocks(site, 1);
    // Starts after make, so only the bad free itself can be captured.
    ReportCapture capture;
    EXPECT_EQ(YMemFree(p, site, 3, 0), c.result);
    ASSERT_EQ(capture.Reports().size(), 1u);
    EXPECT_EQ(capture.Reports()[0].code, c.code);
    EXPECT_EQ(capture.Reports()[0].name, site);
    EXPECT_EQ(YErrGetLastError(), c.code);
    EXPECT_EQ(HeapBlocks(site, 1), blocks - (uint32_t)c.result);
  }
  YMemFree(keep, site, 9, 0);
}

// A second free of a block that the thread's cache holds, with nothing between that would
// empty the caches: reported whatever size and guard setting, and the block is handed out once.
TEST_F(YMemFastPathTest, SecondFreeOfACachedBlockIsReported) {
  SKIP_IN_MALLOC_BUILD();
  const char* site = "FastTwice.cpp";
  for (uint32_t debug : {YMEM_DEBUG_REPORT, YMEM_DEBUG_MEMORY | YMEM_DEBUG_REPORT})
    for (size_t n : {1, 24, 250, 255, 256, 500, 1000, 1014}) {
      SCOPED_TRACE(testing::Message() << "debug " << debug << ", " << n << " bytes");
      YMemSetDebugFlags(debug, ALL_DEBUG);
      void* keep = YMemAlloc(n, site, 1, 0);
      for (int round = 0; round < 3; ++round) {     // the first frees claim the bin
        void*         p = YMemAlloc(n, site, 1, 0);
        ReportCapture capture;
        EXPECT_EQ(YMemFree(p, site, 2, 0), 1);
        EXPECT_EQ(YMemFree(p, site, 3, 0), 0);
        ASSERT_EQ(capture.Reports().size(), 1u);
        EXPECT_EQ(capture.Reports()[0].code, YMEM_ERR_ALREADYFREE);
        // Had the second free put the block into the cache again, these two allocations would both
        // return p.
        void* a = YMemAlloc(n, site, 1, 0);
        void* b = YMemAlloc(n, site, 1, 0);
        EXPECT_NE(a, b);
        YMemFree(a, site, 4, 0);
        YMemFree(b, site, 4, 0);
      }
      YMemFree(keep, site, 5, 0);
    }
}

// Requests whose block size does not fit 32 bits are large blocks, even while a bin holds
// small blocks of the size the low bits would give.
TEST_F(YMemFastPathTest, HugeRequestsAreNotTakenForSmallOnes) {
  SKIP_IN_MALLOC_BUILD();
  const char* site = "FastHuge.cpp";
  // With header and guard, the first size rounds to 2^32 + 32, whose low 32 bits equal the 32-byte
  // block of a 16-byte request. The second fits 32 bits by itself, but its block size is 2^32 +
  // 16.
  for (size_t n : {((size_t)1 << 32) + 16, ((size_t)1 << 32) - 8}) {
    SCOPED_TRACE(n);
    void* keep = YMemAlloc(16, site, 1, 0);
    for (int i = 0; i < 3; ++i)     // the bin of 16-byte requests holds a block
      YMemFree(YMemAlloc(16, site, 1, 0), site, 2, 0);
    void* p = YMemAlloc(n, site, 1, 0);
    // The test never writes to these 4 GB, and the fill patterns are off, so the pages need not be
    // backed by memory.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(YMemGetSize(p, site, 3), (intptr_t)n);
    EXPECT_EQ(YMemFree(p, site, 4, 0), 1);
    YMemFree(keep, site, 5, 0);
  }
}

// The one-entry key cache compares the first four bytes of the text behind a known pointer:
// a change there switches the cache off for good, a change further on keeps the cached key.
TEST_F(YMemFastPathTest, KeyCacheFollowsTheTextHead) {
  SKIP_IN_MALLOC_BUILD();
  // Both texts are static and edited in place, because the cache recognises a name by its pointer.
  static char text[]      = "abcd.cpp";
  static char shortText[] = "ab\0d";
  // Returns the key the allocator really used, read back from a live block, to compare with
  // KeyOfText.
  auto keyAt = [](char* name, int line) {
    void*    p   = YMemAlloc(16, name, line, 0);
    uint32_t key = YMemGetHeapByPtr(p);
    YMemFree(p, name, line + 1, 0);
    return key;
  };
  EXPECT_EQ(keyAt(shortText, 7), KeyOfText("ab", 7));
  shortText[3] = 'x';                                   // behind the end: no change
  EXPECT_EQ(keyAt(shortText, 7), KeyOfText("ab", 7));
  EXPECT_EQ(keyAt(text, 5), KeyOfText("abcd.cpp", 5));
  memcpy(text, "abcd.hpp", 9);                          // same head: the cached key stays
  EXPECT_EQ(keyAt(text, 5), KeyOfText("abcd.cpp", 5));
  EXPECT_EQ(keyAt(shortText, 7), KeyOfText("ab", 7));
  // Replaces the terminator, so the text now runs on to the array's last byte, its closing zero.
  shortText[2] = 'c';                                   // "abcx": the head changed
  EXPECT_EQ(keyAt(shortText, 7), KeyOfText("abcx", 7));
  EXPECT_EQ(keyAt(text, 5), KeyOfText("abcd.hpp", 5));  // the cache is off for good
  memcpy(text, "abcd.cpp", 9);
  EXPECT_EQ(keyAt(text, 5), KeyOfText("abcd.cpp", 5));
}

// A name that ends right before an inaccessible page is read byte by byte.
TEST_F(YMemFastPathTest, NameAtAPageEnd) {
  SKIP_IN_MALLOC_BUILD();
  size_t   page = (size_t)sysconf(_SC_PAGESIZE);
  uint8_t* map  = (uint8_t*)mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(map, MAP_FAILED);
  ASSERT_EQ(mprotect(map + page, page, PROT_NONE), 0);
  // The name takes the last two bytes of the readable page. Reading four bytes at once would cross
  // into the protected page and crash.
  char* name = (char*)map + page - 2;
  name[0]    = 'q';
  name[1]    = 0;
  // Repeated so that the name is read both when its pointer is new and when it is already known.
  for (int i = 0; i < 3; ++i) {
    void* p = YMemAlloc(24, name, 3, 0);
    EXPECT_EQ(YMemGetHeapByPtr(p), KeyOfText("q", 3));
    EXPECT_EQ(YMemFree(p, name, 4, 0), 1);
  }
  munmap(map, 2 * page);
}

TEST_F(YMemFastPathTest, SwitchesTakeEffectAtOnce) {
  SKIP_IN_MALLOC_BUILD();
  const char* site = "FastSwitches.cpp";
  // Zero-fill is a request flag and holds even with the fill patterns off.
  uint8_t*    p    = (uint8_t*)YMemAlloc(64, site, 1, YMEM_ZEROFILL);
  EXPECT_EQ(p[0] | p[63], 0);
  YMemFree(p, site, 2, 0);
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  void* keep = YMemAlloc(16, site, 1, 0);
  p          = (uint8_t*)YMemAlloc(64, site, 1, 0);
  EXPECT_EQ(p[0], 0xEE);
  YMemFree(p, site, 2, 0);
  // Looks at the last byte because the first word of a free block holds its list link, not the
  // pattern.
  EXPECT_EQ(PeekByte(p, 63), 0xDD);
  YMemSetDebugFlags(YMEM_DEBUG_PROTECT, YMEM_DEBUG_FILL | YMEM_DEBUG_PROTECT);
  p = (uint8_t*)YMemAlloc(64, site, 1, 0);
  // With protect on, even 64 bytes become a block with its own mapping, without the guard bit.
  EXPECT_EQ(HeaderFlags(p), 0x0C);
  YMemFree(p, site, 2, 0);
  YMemSetDebugFlags(0, YMEM_DEBUG_PROTECT);
  YMemFree(keep, site, 2, 0);
}

TEST_F(YMemFastPathTest, EmptyRegionsAreReleasedAtTheNextAllocationElsewhere) {
  SKIP_IN_MALLOC_BUILD();
  const char*      site = "FastRelease.cpp";
  uint32_t         key  = YMemGetHeapByCaller(site, 1);
  YMEMHEAPDETAILS2 d;
  void*            p = YMemAlloc(100, site, 1, 0);
  ASSERT_TRUE(FindHeap(key, &d));
  YMemFree(p, site, 2, 0);
  // Emptying a heap does not release it: it stays in the walk until a different call site
  // allocates.
  ASSERT_TRUE(FindHeap(key, &d));
  YMemFree(YMemAlloc(100, site, 1, 0), site, 2, 0);     // the same region: kept
  ASSERT_TRUE(FindHeap(key, &d));
  YMemFree(YMemAlloc(8, "FastElsewhere.cpp", 1, 0), "FastElsewhere.cpp", 2, 0);
  EXPECT_FALSE(FindHeap(key, &d));
}

TEST_F(YMemFastPathTest, ThreadsShareTheHeapsSafely) {
  static const char* const kSites[] = {"fast-a.cpp", "fast-b.cpp", "fast-c.cpp", "fast-shared.cpp"};
  constexpr int kThreads = 8;
  constexpr int kSteps   = 20000;
  ReportCapture    capture;
  size_t           baseline = YMemGetBytesInUse(nullptr, nullptr, nullptr);
  std::atomic<int> bad{0};
  auto worker = [&](int id) {
    struct Live { uint8_t* p; size_t n; uint8_t tag; };
    // Fixed seeds, different per thread, make each thread's sequence of requests repeatable.
    std::mt19937 rng(id * 104729u + 3);
    Live         live[32] = {};
    for (int step = 0; step < kSteps; ++step) {
      Live& slot = live[rng() % 32];
      // Half of the picks use the shared site and the rest spread over the other three, so all
      // threads contend for the same few heaps. A block may be freed under another site than it
      // was allocated from.
      int   site = rng() % 2 ? 3 : (int)(rng() % 3);
      if (slot.p) {
        if (YMemGetSize(slot.p, kSites[site], 2) != (intptr_t)slot.n ||
            (slot.n && (slot.p[0] != slot.tag || slot.p[slot.n - 1] != slot.tag)))
          ++bad;
        YMemFree(slot.p, kSites[site], 3, 0);
        slot.p = nullptr;
        continue;
      }
      slot.n   = rng() % 300;
      slot.p   = (uint8_t*)YMemAlloc(slot.n, kSites[site], 1, 0);
      // The tag is odd and so never zero, which makes a block that was wrongly zeroed show up.
      slot.tag = (uint8_t)(step | 1);
      memset(slot.p, slot.tag, slot.n);
    }
    for (Live& l : live)
      if (l.p)
        YMemFree(l.p, "fast-end.cpp", 1, 0);
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(worker, i);
  for (std::thread& t : threads)
    t.join();
  // The vector's storage came from operator new after the baseline was read, so it must go before
  // the byte totals are compared.
  threads.clear();
  threads.shrink_to_fit();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(YMemGetBytesInUse(nullptr, nullptr, nullptr), baseline);
  EXPECT_TRUE(capture.Reports().empty());
}

}  // namespace
