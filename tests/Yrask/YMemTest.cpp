#include "YErr.h"
#include "YLib.h"
#include "YMem.h"
#include "YStr.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

#if YRASK_MEM_SYSTEM
#define SKIP_IN_MALLOC_BUILD() GTEST_SKIP() << "allocator routed to malloc"
#else
#define SKIP_IN_MALLOC_BUILD() (void)0
#endif

// The program's operator new is the allocator's, except in the address-sanitizer build.
#if YRASK_MEM_SYSTEM || QOR_SANITIZE
constexpr bool kNewIsOurs = false;
#else
constexpr bool kNewIsOurs = true;
#endif

constexpr uint32_t ALL_DEBUG = YMEM_DEBUG_MEMORY | YMEM_DEBUG_REPORT | YMEM_DEBUG_PROTECT | YMEM_DEBUG_FILL;

// Every test starts from the switches of a started allocator: debug memory, reports and fill
// patterns on, protect memory off.
class YMemTest : public testing::Test {
protected:
  void SetUp() override    { YMemSetDebugFlags(YMEM_DEBUG_MEMORY | YMEM_DEBUG_REPORT | YMEM_DEBUG_FILL, ALL_DEBUG); }
  void TearDown() override { SetUp(); }
};

bool Aligned16(const void* p) { return ((uintptr_t)p & 15) == 0; }

// Statistics of one heap, found through the heap walk.
bool FindHeap(uint32_t key, YMEMHEAPDETAILS2* d) {
  d->size       = sizeof *d;
  uint32_t heap = 0;
  while (YMemFindNextHeap2(heap, &heap, d))
    if (heap == key)
      return true;
  return false;
}

uint32_t HeapBlocks(const char* file, int line) {
  YMEMHEAPDETAILS2 d;
  return FindHeap(YMemGetHeapByCaller(file, line), &d) ? d.blocks : 0;
}

uint8_t HeaderFlags(const void* p) { return PeekByte(p, -5); }

// ---- the allocator's cases, one table ----------------------------------------------------

struct AllocCase {
  const char* name;
  uint32_t    report;     // the one report expected, 0 for none
  void      (*run)(const char* site);
};

const AllocCase kAllocCases[] = {
  {"zero bytes give a zero-size block", 0, [](const char* site) {
     void* p = YMemAlloc(0, site, 1, 0);
     EXPECT_TRUE(Aligned16(p));
     EXPECT_EQ(YMemGetSize(p, site, 2), 0);
     EXPECT_EQ(YMemFree(p, site, 3, 0), 1);
   }},
  {"65119 bytes is small", 0, [](const char* site) {
     void* p = YMemAlloc(65119, site, 1, 0);
     EXPECT_TRUE(Aligned16(p));
     EXPECT_EQ(HeaderFlags(p) & 0x0C, 0);
     EXPECT_EQ(YMemGetSize(p, site, 2), 65119);
     EXPECT_EQ(YMemFree(p, site, 3, 0), 1);
   }},
  {"65120 bytes is large and ends at a page end", 0, [](const char* site) {
     uint8_t* p = (uint8_t*)YMemAlloc(65120, site, 1, 0);
     EXPECT_TRUE(Aligned16(p));
     EXPECT_EQ(HeaderFlags(p), 0x0C);
     size_t page = (size_t)sysconf(_SC_PAGESIZE);
     size_t gap  = (page - ((uintptr_t)(p + 65120) & (page - 1))) & (page - 1);
     EXPECT_LE(gap, 15u);
     EXPECT_EQ(YMemGetSize(p, site, 2), 65120);
     p[0] = p[65119] = 1;
     EXPECT_EQ(YMemFree(p, site, 3, 0), 1);
   }},
  {"a double free reports already free and returns 0", YMEM_ERR_ALREADYFREE, [](const char* site) {
     void* keep = YMemAlloc(40, site, 1, 0);
     void* p    = YMemAlloc(40, site, 1, 0);
     EXPECT_EQ(YMemFree(p, site, 2, 0), 1);
     EXPECT_EQ(YMemFree(p, site, 3, 0), 0);
     EXPECT_EQ(YErrGetLastError(), YMEM_ERR_ALREADYFREE);
     YMemFree(keep, site, 4, 0);
   }},
  {"a one-byte overrun reports the guard and still frees", YMEM_ERR_GUARD, [](const char* site) {
     void*    keep = YMemAlloc(40, site, 1, 0);
     uint8_t* p    = (uint8_t*)YMemAlloc(10, site, 1, 0);
     PokeByte(p, 10, 0);
     EXPECT_EQ(HeapBlocks(site, 1), 2u);
     EXPECT_EQ(YMemFree(p, site, 2, 0), 1);
     EXPECT_EQ(HeapBlocks(site, 1), 1u);
     YMemFree(keep, site, 3, 0);
   }},
  {"a null free reports the null pointer", YMEM_ERR_NULL, [](const char* site) {
     EXPECT_EQ(YMemFree(nullptr, site, 1, 0), 0);
     EXPECT_EQ(YErrGetLastError(), YMEM_ERR_NULL);
   }},
  {"a foreign pointer is not a block", YMEM_ERR_NOTBLOCK, [](const char* site) {
     alignas(16) static uint8_t foreign[64];
     EXPECT_EQ(YMemFree(foreign + 16, site, 1, 0), 0);
   }},
  {"a resize to the same size moves with the same contents", 0, [](const char* site) {
     uint8_t* p = (uint8_t*)YMemAlloc(100, site, 1, 0);
     for (int i = 0; i < 100; ++i)
       p[i] = (uint8_t)i;
     uint8_t* q = (uint8_t*)YMemReAlloc(p, 100, site, 2, 0);
     EXPECT_NE(q, p);
     EXPECT_TRUE(Aligned16(q));
     for (int i = 0; i < 100; ++i)
       ASSERT_EQ(q[i], (uint8_t)i);
     YMemFree(q, site, 3, 0);
   }},
  {"in place only gives null and leaves the block", 0, [](const char* site) {
     uint8_t* p = (uint8_t*)YMemAlloc(100, site, 1, 0);
     memset(p, 0x5A, 100);
     EXPECT_EQ(YMemReAlloc(p, 100, site, 2, YMEM_INPLACE), nullptr);
     EXPECT_EQ(YMemGetSize(p, site, 3), 100);
     EXPECT_EQ(p[99], 0x5A);
     EXPECT_EQ(YMemFree(p, site, 4, 0), 1);
   }},
  {"shrinking keeps the pointer", 0, [](const char* site) {
     void* p    = YMemAlloc(200, site, 1, 0);
     void* next = YMemAlloc(200, site, 1, 0);
     EXPECT_EQ(YMemReAlloc(p, 50, site, 2, 0), p);
     EXPECT_EQ(YMemGetSize(p, site, 3), 50);
     YMemFree(p, site, 4, 0);
     YMemFree(next, site, 4, 0);
   }},
  {"growing into a free neighbour keeps the pointer", 0, [](const char* site) {
     uint8_t* p    = (uint8_t*)YMemAlloc(100, site, 1, 0);
     void*    mid  = YMemAlloc(100, site, 1, 0);
     void*    tail = YMemAlloc(100, site, 1, 0);
     memset(p, 7, 100);
     YMemFree(mid, site, 2, 0);
     EXPECT_EQ(YMemReAlloc(p, 200, site, 3, YMEM_ZEROFILL), p);
     EXPECT_EQ(YMemGetSize(p, site, 4), 200);
     EXPECT_EQ(p[99], 7);
     EXPECT_EQ(p[100], 0);
     EXPECT_EQ(p[199], 0);
     YMemFree(p, site, 5, 0);
     YMemFree(tail, site, 5, 0);
   }},
  {"growing against a used neighbour moves", 0, [](const char* site) {
     uint8_t* p    = (uint8_t*)YMemAlloc(100, site, 1, 0);
     void*    next = YMemAlloc(100, site, 1, 0);
     memset(p, 7, 100);
     uint8_t* q = (uint8_t*)YMemReAlloc(p, 200, site, 2, 0);
     EXPECT_NE(q, p);
     EXPECT_EQ(q[99], 7);
     EXPECT_EQ(q[100], 0xEE);
     EXPECT_EQ(YMemReAlloc(next, 300, site, 3, YMEM_INPLACE), nullptr);
     YMemFree(q, site, 4, 0);
     YMemFree(next, site, 4, 0);
   }},
  {"a large block grown in small steps stays where it is", 0, [](const char* site) {
     size_t   n     = 70000;
     uint8_t* p     = (uint8_t*)YMemAlloc(n, site, 1, 0);
     int      moves = 0;
     for (size_t i = 0; i < n; ++i)
       p[i] = (uint8_t)(i * 7);
     for (int step = 0; step < 400; ++step) {
       uint8_t* q = (uint8_t*)YMemReAlloc(p, n + 256, site, 2, 0);
       moves += q != p;
       ASSERT_EQ(q[n], 0xEE);
       for (size_t i = n; i < n + 256; ++i)
         q[i] = (uint8_t)(i * 7);
       p = q;
       n += 256;
     }
     EXPECT_LE(moves, 3);
     EXPECT_EQ(YMemGetSize(p, site, 3), (intptr_t)n);
     for (size_t i = 0; i < n; ++i)
       ASSERT_EQ(p[i], (uint8_t)(i * 7)) << i;
     YMEMHEAPDETAILS2 d;
     ASSERT_TRUE(FindHeap(YMemGetHeapByCaller(site, 1), &d));
     EXPECT_EQ(d.bytes, n);
     EXPECT_EQ(d.blocks, 1u);
     YMemFree(p, site, 4, 0);
   }},
  {"a large block grown in place only stays or is left alone", 0, [](const char* site) {
     uint8_t* p = (uint8_t*)YMemAlloc(100000, site, 1, 0);
     memset(p, 0x42, 100000);
     for (size_t grow : {1000u, 100000u, 10000000u}) {
       uint8_t* q = (uint8_t*)YMemReAlloc(p, 100000 + grow, site, 2, YMEM_INPLACE);
       if (q) {
         EXPECT_EQ(q, p);
         EXPECT_EQ(YMemGetSize(p, site, 3), (intptr_t)(100000 + grow));
         p = (uint8_t*)YMemReAlloc(p, 100000, site, 3, 0);     // the moving path back
       }
       EXPECT_EQ(p[99999], 0x42);
     }
     YMemFree(p, site, 4, 0);
   }},
  {"growth of a reused large mapping reads as the flags say", 0, [](const char* site) {
     uint8_t* old = (uint8_t*)YMemAlloc(2000000, site, 1, 0);
     memset(old, 0x5A, 2000000);
     YMemFree(old, site, 2, 0);     // its mapping may serve the block below, stale bytes and all
     uint8_t* p = (uint8_t*)YMemAlloc(70000, site, 1, 0);
     p          = (uint8_t*)YMemReAlloc(p, 1000000, site, 3, YMEM_ZEROFILL);
     EXPECT_EQ(std::count(p + 70000, p + 1000000, 0), 930000);
     p = (uint8_t*)YMemReAlloc(p, 1900000, site, 4, 0);
     EXPECT_EQ(std::count(p + 1000000, p + 1900000, 0xEE), 900000);
     YMemFree(p, site, 5, 0);
   }},
  {"a bad pointer resizes into a new block", YMEM_ERR_NOTBLOCK, [](const char* site) {
     alignas(16) static uint8_t foreign[64];
     void* p = YMemReAlloc(foreign + 16, 30, site, 1, 0);
     ASSERT_NE(p, nullptr);
     EXPECT_EQ(YMemGetSize(p, site, 2), 30);
     YMemFree(p, site, 3, 0);
   }},
  {"fill patterns mark new and freed bytes", 0, [](const char* site) {
     uint8_t* keep = (uint8_t*)YMemAlloc(32, site, 1, 0);
     uint8_t* p    = (uint8_t*)YMemAlloc(64, site, 1, 0);
     uint8_t* z    = (uint8_t*)YMemAlloc(64, site, 1, YMEM_ZEROFILL);
     EXPECT_EQ(p[0], 0xEE);
     EXPECT_EQ(p[63], 0xEE);
     EXPECT_EQ(z[0] | z[63], 0);
     YMemFree(p, site, 2, 0);
     EXPECT_EQ(PeekByte(p, 8), 0xDD);     // the first word links the free block
     EXPECT_EQ(PeekByte(p, 63), 0xDD);
     YMemFree(z, site, 2, 0);
     YMemFree(keep, site, 2, 0);
   }},
};

TEST_F(YMemTest, AllocatorCases) {
  SKIP_IN_MALLOC_BUILD();
  // A call site of its own per row.
  static const char* const kSites[] = {
    "case00.cpp", "case01.cpp", "case02.cpp", "case03.cpp", "case04.cpp", "case05.cpp", "case06.cpp",
    "case07.cpp", "case08.cpp", "case09.cpp", "case10.cpp", "case11.cpp", "case12.cpp", "case13.cpp",
    "case14.cpp", "case15.cpp", "case16.cpp", "case17.cpp", "case18.cpp"};
  static_assert(std::size(kSites) >= std::size(kAllocCases));
  int row = 0;
  for (const AllocCase& c : kAllocCases) {
    SCOPED_TRACE(c.name);
    const char*   site = kSites[row++];
    ReportCapture capture;
    c.run(site);
    if (c.report) {
      ASSERT_EQ(capture.Reports().size(), 1u);
      EXPECT_EQ(capture.Reports()[0].code, c.report);
      EXPECT_EQ(capture.Reports()[0].name, site);
    } else {
      EXPECT_TRUE(capture.Reports().empty());
    }
  }
}

// The interface behaves alike over malloc.
TEST_F(YMemTest, SizesContentsAndNullInBothBuilds) {
  ReportCapture capture;
  const size_t sizes[] = {0, 1, 15, 16, 17, 255, 4000, 65119, 65120, 300000};
  for (size_t n : sizes) {
    SCOPED_TRACE(n);
    uint8_t* p = (uint8_t*)YMEMALLOCZ(n);
    ASSERT_TRUE(Aligned16(p));
    EXPECT_EQ(YMemGetSize(p, __FILE__, __LINE__), (intptr_t)n);
    for (size_t i = 0; i < n; ++i)
      ASSERT_EQ(p[i], 0);
    memset(p, 0x33, n);
    p = (uint8_t*)YMEMREALLOC(p, n + 100);
    EXPECT_EQ(YMemGetSize(p, __FILE__, __LINE__), (intptr_t)(n + 100));
    EXPECT_TRUE(n == 0 || (p[0] == 0x33 && p[n - 1] == 0x33));
    EXPECT_EQ(YMEMFREE(p), 1);
  }
  void* p = YMEMREALLOC(nullptr, 8);
  EXPECT_EQ(YMemGetSize(p, __FILE__, __LINE__), 8);
  YMEMFREE(p);
  EXPECT_TRUE(capture.Reports().empty());
  EXPECT_EQ(YMEMFREE(nullptr), 0);
  EXPECT_EQ(capture.Count(YMEM_ERR_NULL), 1u);
}

TEST_F(YMemTest, NewAndDeleteAreAligned) {
  for (size_t n : {1, 7, 24, 32, 100, 1000, 70000}) {
    char* a = new char[n];
    EXPECT_TRUE(Aligned16(a)) << n;
    delete[] a;
  }
  struct alignas(64) Wide { char c[64]; };
  struct alignas(4096) Page { char c[100]; };
  Wide* w = new Wide;
  Page* g = new Page[3];
  EXPECT_EQ((uintptr_t)w & 63, 0u);
  EXPECT_EQ((uintptr_t)g & 4095, 0u);
  g[2].c[99] = 1;
  delete w;
  delete[] g;
  int* n = new (std::nothrow) int(5);
  EXPECT_EQ(*n, 5);
  delete n;
  delete (int*)nullptr;     // never a report
}

// An over-aligned request near the top of the address range is out of memory, not a small
// block whose padding wrapped.
TEST_F(YMemTest, OverAlignedNewOfAHugeSizeIsOutOfMemory) {
  if (!kNewIsOurs)
    GTEST_SKIP() << "operator new is the sanitizer's or malloc's";
  EXPECT_EXIT(::operator delete(::operator new(SIZE_MAX - 8, std::align_val_t(64)), std::align_val_t(64)),
              testing::ExitedWithCode(1), "");
}

TEST_F(YMemTest, NewBlocksLiveInTheNewHeap) {
  if (!kNewIsOurs)
    GTEST_SKIP() << "operator new is the sanitizer's or malloc's";
  int* p = new int(3);
  EXPECT_EQ(YMemGetHeapByPtr(p), YMemGetHeapByCaller("new", -1));
  delete p;
}

TEST_F(YMemTest, HeapKeysFollowTheCallSite) {
  uint32_t k = YMemGetHeapByCaller("a/b.cpp", 12);
  EXPECT_EQ(k, (YStrHash("a/b.cpp", 1, 12) & 0x7FFFFFFFu) ? (YStrHash("a/b.cpp", 1, 12) & 0x7FFFFFFFu) : 1u);
  EXPECT_EQ(YMemGetHeapByCaller(nullptr, 77), 77u);
  EXPECT_EQ(YMemGetHeapByCaller(nullptr, 0), 1u);
  SKIP_IN_MALLOC_BUILD();
  void* p = YMemAlloc(10, "a/b.cpp", 12, 0);
  EXPECT_EQ(YMemGetHeapByPtr(p), k);
  YMemFree(p, "a/b.cpp", 12, 0);
}

TEST_F(YMemTest, ValidPointerRanges) {
  char        stack[64] = {};
  static const char text[] = "read only";
  EXPECT_TRUE(YMemIsValidPointer(stack, sizeof stack, 1));
  EXPECT_TRUE(YMemIsValidPointer(text, sizeof text, 0));
  EXPECT_FALSE(YMemIsValidPointer(text, sizeof text, 1));
  EXPECT_FALSE(YMemIsValidPointer(nullptr, 4, 0));
  size_t page = (size_t)sysconf(_SC_PAGESIZE);
  void*  gone = mmap(nullptr, page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(gone, MAP_FAILED);
  EXPECT_TRUE(YMemIsValidPointer(gone, page, 0));
  munmap(gone, page);
  EXPECT_FALSE(YMemIsValidPointer(gone, 1, 0));
}

TEST_F(YMemTest, ExhaustionIsFatal) {
  EXPECT_EXIT(YMemAlloc((size_t)-1 / 2 + 1, "Huge.cpp", 1, 0), testing::ExitedWithCode(1), "");
}

TEST_F(YMemTest, ProtectMemoryTrapsAnOverrun) {
  SKIP_IN_MALLOC_BUILD();
  YMemSetDebugFlags(YMEM_DEBUG_PROTECT, YMEM_DEBUG_PROTECT);
  uint8_t* p = (uint8_t*)YMEMALLOC(100);
  EXPECT_EQ(HeaderFlags(p), 0x0C);
  p[99] = 1;
  EXPECT_DEATH({ volatile uint8_t* v = p; v[115] = 1; }, "");
  // Growth keeps the inaccessible page right behind the data.
  p = (uint8_t*)YMEMREALLOC(p, 70000);
  p[69999] = 1;
  EXPECT_DEATH({ volatile uint8_t* v = p; v[70015] = 1; }, "");
  YMEMFREE(p);
}

// A released large block's mapping may serve the next large block of the same size: what the
// new block reads must still follow the flags, and protect memory must keep its guard page.
// A block its caller overwrites at once gets no new-block pattern, on every path a call site
// takes (its first call, then its thread's cached blocks; small and large), but zero-fill wins.
TEST_F(YMemTest, OverwrittenBlocksSkipTheNewPatternButNotZeroFill) {
  SKIP_IN_MALLOC_BUILD();
  ReportCapture capture;
  for (size_t n : {64u, 4000u, 200000u}) {
    SCOPED_TRACE(n);
    for (int round = 0; round < 4; ++round) {
      uint8_t* a = (uint8_t*)YMemAlloc(n, "Overwritten.cpp", 1, 0);
      EXPECT_EQ(std::count(a, a + n, 0xEE), (long)n);
      memset(a, 0x5A, n);
      YMemFree(a, "Overwritten.cpp", 2, 0);
      uint8_t* b = (uint8_t*)YMemAlloc(n, "Overwritten.cpp", 3, YMEM_OVERWRITTEN);
      EXPECT_EQ(std::count(b, b + n, 0xEE), 0) << "round " << round;
      memset(b, 0x33, n);
      uint8_t* z = (uint8_t*)YMemAlloc(n, "Overwritten.cpp", 4, YMEM_OVERWRITTEN | YMEM_ZEROFILL);
      EXPECT_EQ(std::count(z, z + n, 0), (long)n) << "round " << round;
      YMemFree(z, "Overwritten.cpp", 5, 0);
      YMemFree(b, "Overwritten.cpp", 6, 0);
    }
  }
  EXPECT_TRUE(capture.Reports().empty());
}

// A load that frees its large blocks and comes back for as many again (a model unloaded and
// loaded again) finds their mappings kept, pages and all: the second round's blocks still hold
// the first round's bytes instead of fresh zero pages.
TEST_F(YMemTest, ALoadThatRepeatsGetsItsLargeMappingsBack) {
  SKIP_IN_MALLOC_BUILD();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  constexpr int    BLOCKS = 24;
  constexpr size_t SIZE   = 300000;
  uint8_t*         blocks[BLOCKS];
  for (uint8_t*& b : blocks) {
    b = (uint8_t*)YMemAlloc(SIZE, "Repeat.cpp", 1, 0);
    memset(b, 0x5A, SIZE);
  }
  for (uint8_t* b : blocks)
    YMemFree(b, "Repeat.cpp", 2, 0);
  int kept = 0;
  for (uint8_t*& b : blocks) {
    b = (uint8_t*)YMemAlloc(SIZE, "Repeat.cpp", 3, 0);
    kept += b[0] == 0x5A && b[SIZE - 1] == 0x5A;
  }
  EXPECT_EQ(kept, BLOCKS);
  for (uint8_t* b : blocks)
    YMemFree(b, "Repeat.cpp", 4, 0);
}

TEST_F(YMemTest, ReusedLargeMappingsReadAsFlagsSay) {
  SKIP_IN_MALLOC_BUILD();
  ReportCapture capture;
  const size_t n = 200000;
  for (uint32_t fill : {YMEM_DEBUG_FILL, 0u}) {
    YMemSetDebugFlags(fill, YMEM_DEBUG_FILL);
    uint8_t* a = (uint8_t*)YMemAlloc(n, "Reuse.cpp", 1, 0);
    memset(a, 0x5A, n);
    ASSERT_TRUE(YMemFree(a, "Reuse.cpp", 2, 0));
    // Still mapped: a second free is reported (its stub is gone), not a crash.
    EXPECT_EQ(YMemFree(a, "Reuse.cpp", 3, 0), 0);
    EXPECT_EQ(capture.Count(YMEM_ERR_ALREADYFREE) + capture.Count(YMEM_ERR_NOTBLOCK), 1u);
    capture.Clear();
    uint8_t* z = (uint8_t*)YMemAlloc(n, "Reuse.cpp", 4, YMEM_ZEROFILL);
    EXPECT_EQ(z[0], 0);
    EXPECT_EQ(z[n - 1], 0);
    EXPECT_EQ(std::count(z, z + n, 0), (long)n) << "fill " << fill;
    YMemFree(z, "Reuse.cpp", 5, 0);
    if (fill) {
      uint8_t* f = (uint8_t*)YMemAlloc(n, "Reuse.cpp", 6, 0);
      EXPECT_EQ(std::count(f, f + n, 0xEE), (long)n);
      YMemFree(f, "Reuse.cpp", 7, 0);
    }
  }
  YMemSetDebugFlags(YMEM_DEBUG_PROTECT | YMEM_DEBUG_FILL, YMEM_DEBUG_PROTECT | YMEM_DEBUG_FILL);
  uint8_t* g = (uint8_t*)YMemAlloc(n, "Reuse.cpp", 8, 0);
  EXPECT_DEATH({ volatile uint8_t* v = g; v[n + 15] = 1; }, "");
  YMemFree(g, "Reuse.cpp", 9, 0);
  EXPECT_TRUE(capture.Reports().empty());
}

// In the address-sanitizer build every byte a caller must not touch is poisoned: the sanitizer
// stops an instrumented read of it.
struct PoisonCase {
  const char* name;
  void      (*touch)();
};

[[gnu::noinline]] uint8_t Read(const void* p, ptrdiff_t at) { return ((const volatile uint8_t*)p)[at]; }

const PoisonCase kPoisonCases[] = {
  {"the byte behind a small block", [] { Read(YMemAlloc(16, "Poison.cpp", 1, 0), 16); }},
  {"a block's header", [] { Read(YMemAlloc(16, "Poison.cpp", 1, 0), -1); }},
  {"a freed block", [] {
     void* p = YMemAlloc(40, "Poison.cpp", 1, 0);
     YMemFree(p, "Poison.cpp", 2, 0);
     Read(p, 20);
   }},
  {"a block freed by another thread", [] {
     void* p = YMemAlloc(40, "Poison.cpp", 1, 0);
     std::thread([p] { YMemFree(p, "Poison.cpp", 2, 0); }).join();
     Read(p, 0);
   }},
  // (a large block that ends right at a page end has the next mapping behind it)
  {"the byte behind a large block", [] { Read(YMemAlloc(70001, "Poison.cpp", 1, 0), 70001); }},
  {"a freed large block", [] {
     void* p = YMemAlloc(70000, "Poison.cpp", 1, 0);
     YMemFree(p, "Poison.cpp", 2, 0);
     Read(p, 0);
   }},
  {"the part cut off by a shrink", [] {
     void* p = YMemAlloc(200, "Poison.cpp", 1, 0);
     YMemReAlloc(p, 20, "Poison.cpp", 2, 0);
     Read(p, 100);
   }},
};

TEST_F(YMemTest, WhatCallersMustNotTouchIsPoisoned) {
#if QOR_SANITIZE && !YRASK_MEM_SYSTEM
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const PoisonCase& c : kPoisonCases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(c.touch(), "use-after-poison");
  }
#else
  GTEST_SKIP() << "only the address-sanitizer build poisons";
#endif
}

// ---- regions ------------------------------------------------------------------------------

TEST_F(YMemTest, RegionsGrowAndAreReleasedWhenEmpty) {
  SKIP_IN_MALLOC_BUILD();
  const char*        site = "RegionLife.cpp";
  uint32_t           key  = YMemGetHeapByCaller(site, 1);
  std::vector<void*> blocks;
  blocks.reserve(200);
  YMEMHEAPDETAILS2 d;
  for (;;) {
    blocks.push_back(YMemAlloc(1000, site, 1, 0));
    ASSERT_TRUE(FindHeap(key, &d));
    if (d.regions == 2)
      break;
    ASSERT_LT(blocks.size(), 100u);
  }
  EXPECT_GT(blocks.size(), 55u);     // the first region held about 64 KB
  EXPECT_EQ(d.reservedBytes, 0x10000u + 0x20000u);
  EXPECT_EQ(d.blocks, blocks.size());
  EXPECT_EQ(d.bytes, blocks.size() * 1000);
  for (void* p : blocks)
    YMemFree(p, site, 2, 0);
  ASSERT_TRUE(FindHeap(key, &d));     // still there until an allocation elsewhere
  EXPECT_EQ(d.blocks, 0u);
  YMEMFREE(YMEMALLOC(8));
  EXPECT_FALSE(FindHeap(key, &d));
}

// Once every block of a region is freed (here in a scattered order, through the thread's
// cache), the region starts over: the next block is its first one again.
TEST_F(YMemTest, AnEmptiedRegionStartsOverAtItsFirstBlock) {
  SKIP_IN_MALLOC_BUILD();
  const char*        site = "StartOver.cpp";
  std::vector<void*> blocks;
  for (int i = 0; i < 200; ++i)
    blocks.push_back(YMemAlloc(40, site, 1, 0));
  void* first = *std::min_element(blocks.begin(), blocks.end());
  std::shuffle(blocks.begin(), blocks.end(), std::mt19937(7));
  blocks.push_back(YMemAlloc(40, site, 1, 0));     // the first new one, freed last
  for (void* p : blocks)
    YMemFree(p, site, 2, 0);
  void* again = YMemAlloc(40, site, 1, 0);
  EXPECT_EQ(again, first);
  YMemFree(again, site, 3, 0);
}

// A released region's memory may serve the next call site's first region: that region must
// look and work like a fresh one, whatever the released one had committed.
TEST_F(YMemTest, ARegionAfterAReleasedOneStartsFresh) {
  SKIP_IN_MALLOC_BUILD();
  constexpr int      kSites = 70;     // more than the allocator keeps of released regions
  static char        drainNames[kSites][32], bigNames[kSites][32];
  std::vector<void*> drain, big[kSites];
  for (int i = 0; i < kSites; ++i) {     // takes whatever released regions are kept
    snprintf(drainNames[i], sizeof drainNames[i], "RegionDrain%d.cpp", i);
    drain.push_back(YMemAlloc(16, drainNames[i], 1, 0));
  }
  YMEMHEAPDETAILS2 d;
  for (int i = 0; i < kSites; ++i) {
    snprintf(bigNames[i], sizeof bigNames[i], "RegionBig%d.cpp", i);
    for (int j = 0; j < 50; ++j)
      big[i].push_back(YMemAlloc(1000, bigNames[i], 1, 0));
    ASSERT_TRUE(FindHeap(YMemGetHeapByCaller(bigNames[i], 1), &d));
    EXPECT_GT(d.committed, 0x8000u);
  }
  for (int i = 0; i < kSites; ++i)
    for (void* p : big[i])
      YMemFree(p, bigNames[i], 2, 0);
  ASSERT_TRUE(FindHeap(YMemGetHeapByCaller(bigNames[0], 1), &d));     // empties them
  YMEMFREE(YMEMALLOC(8));                                               // releases them
  EXPECT_FALSE(FindHeap(YMemGetHeapByCaller(bigNames[0], 1), &d));

  std::vector<void*> blocks;
  for (int i = 0; i < 3; ++i)
    blocks.push_back(YMemAlloc(100, "RegionNext.cpp", 1, 0));
  ASSERT_TRUE(FindHeap(YMemGetHeapByCaller("RegionNext.cpp", 1), &d));
  EXPECT_EQ(d.regions, 1u);
  EXPECT_EQ(d.committed, 0x1000u);
  EXPECT_EQ(d.reservedBytes, 0x10000u);
  EXPECT_EQ(d.blocks, 3u);
  EXPECT_EQ(d.bytes, 300u);
  // Regions sit on 64 KB boundaries; what lies beyond the committed part is out of reach.
  uintptr_t region = (uintptr_t)blocks[0] & ~(uintptr_t)0xFFFF;
  EXPECT_TRUE(YMemIsValidPointer((void*)region, d.committed, 1));
  EXPECT_FALSE(YMemIsValidPointer((void*)(region + d.committed), 1, 0));
  for (int i = 0; i < 40; ++i)     // commits on as a fresh region does
    blocks.push_back(YMemAlloc(1000, "RegionNext.cpp", 1, 0));
  for (void* p : blocks) {
    memset(p, 1, (size_t)YMemGetSize(p, "RegionNext.cpp", 2));
    YMemFree(p, "RegionNext.cpp", 3, 0);
  }
  for (void* p : drain)
    YMemFree(p, "RegionDrain.cpp", 2, 0);
}

// A call site whose blocks all go (a model freed) and come back (loaded again) finds its chain
// of regions, the megabyte ones included, with their pages still mapped and resident.
TEST_F(YMemTest, AnEmptiedChainOfRegionsKeepsItsPagesForItsReturn) {
  SKIP_IN_MALLOC_BUILD();
  const char*        site = "RegionChain.cpp";
  std::vector<void*> first;
  for (int i = 0; i < 400; ++i) {
    first.push_back(YMemAlloc(4000, site, 1, 0));
    memset(first.back(), 7, 4000);
  }
  YMEMHEAPDETAILS2 d;
  ASSERT_TRUE(FindHeap(YMemGetHeapByCaller(site, 1), &d));
  ASSERT_GE(d.regions, 5u) << "a chain up to a region of a megabyte";
  for (void* p : first)
    YMemFree(p, site, 2, 0);
  ASSERT_TRUE(FindHeap(YMemGetHeapByCaller(site, 1), &d));   // empties them
  YMEMFREE(YMEMALLOC(8));                                     // releases them
  EXPECT_FALSE(FindHeap(YMemGetHeapByCaller(site, 1), &d));
  const size_t   page = (size_t)sysconf(_SC_PAGESIZE);
  uintptr_t      last = (uintptr_t)first.back() & ~(uintptr_t)(page - 1);
  unsigned char  resident = 0;
  ASSERT_EQ(mincore((void*)last, page, &resident), 0) << "the last block's page is still mapped";
  EXPECT_TRUE(resident & 1);

  std::vector<void*> again;
  for (int i = 0; i < 400; ++i) {
    again.push_back(YMemAlloc(4000, site, 1, 0));
    memset(again.back(), 9, 4000);
  }
  ASSERT_TRUE(FindHeap(YMemGetHeapByCaller(site, 1), &d));
  EXPECT_EQ(d.blocks, 400u);
  for (void* p : again)
    YMemFree(p, site, 3, 0);
}

// Threads whose call sites empty and refill chains of regions at once trade the kept regions
// among them: every block keeps what its thread wrote.
TEST_F(YMemTest, ThreadsEmptyingChainsTradeKeptRegionsSafely) {
  SKIP_IN_MALLOC_BUILD();
  constexpr int    kThreads = 4;
  std::atomic<int> bad{0};
  auto worker = [&](int id) {
    char site[32], other[32];
    snprintf(site, sizeof site, "RegionTrade%d.cpp", id);
    snprintf(other, sizeof other, "RegionTradeOther%d.cpp", id);
    for (int round = 0; round < 12; ++round) {
      std::vector<uint8_t*> blocks;
      for (int i = 0; i < 300; ++i) {
        blocks.push_back(static_cast<uint8_t*>(YMemAlloc(4000, site, 1, 0)));
        memset(blocks.back(), id * 16 + round, 4000);
      }
      for (uint8_t* p : blocks) {
        if (p[0] != id * 16 + round || p[3999] != id * 16 + round)
          ++bad;
        YMemFree(p, site, 2, 0);
      }
      YMemFree(YMemAlloc(8, other, 1, 0), other, 2, 0);   // releases the emptied chain
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(worker, i);
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(bad.load(), 0);
}

// Five adjacent 64-byte blocks freed one after the other leave the region fragmented (each free
// meets a free neighbour after the first); a 200-byte request finds no free list of its class,
// so the region is compacted and the joined run serves it, the rest staying free behind it.
struct CompactionSite {
  const char* name;
  void*     (*alloc)(uint32_t heap, size_t n);
  void      (*release)(uint32_t heap, void* p);
  uint32_t  (*heap)();
};

const CompactionSite kCompactionSites[] = {
  {"private heap",
   [](uint32_t heap, size_t n) { return YMemHeapAlloc(heap, 0, n); },
   [](uint32_t heap, void* p) { YMemHeapFree(heap, 0, p); },
   [] { return YMemHeapCreate(0, 0, 0, "CompactHeap", 1); }},
  {"call site, fill patterns off",
   [](uint32_t, size_t n) { return YMemAlloc(n, "Compact.cpp", 1, 0); },
   [](uint32_t, void* p) { YMemFree(p, "Compact.cpp", 2, 0); },
   [] { YMemSetDebugFlags(0, YMEM_DEBUG_FILL); return YMemGetHeapByCaller("Compact.cpp", 1); }},
};

TEST_F(YMemTest, AFragmentedRegionIsCompactedForALargerRequest) {
  SKIP_IN_MALLOC_BUILD();
  for (const CompactionSite& site : kCompactionSites) {
    SCOPED_TRACE(site.name);
    ReportCapture capture;
    uint32_t heap = site.heap();
    void*    run[5];
    for (void*& p : run)
      p = site.alloc(heap, 40);     // 64-byte blocks with the guard word
    void* keep = site.alloc(heap, 40);
    for (void* p : run)
      site.release(heap, p);
    YMEMHEAPDETAILS2 d;
    ASSERT_TRUE(FindHeap(heap, &d));
    EXPECT_EQ(d.blocks, 1u);

    void* big = site.alloc(heap, 200);     // a 224-byte block
    EXPECT_EQ(big, run[0]);
    struct Seen { void* block; uint32_t inUse; size_t size; };
    std::vector<Seen> seen;
    YMEMBLOCKDETAILS  details;
    details.size = sizeof details;
    for (void* at = nullptr; YMemFindNextBlock(heap, at, &at, &details);)
      seen.push_back({details.block, details.inUse, details.dataSize});
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen[0].block, big);
    EXPECT_EQ(seen[0].size, 200u);
    EXPECT_EQ(seen[1].inUse, 0u);
    EXPECT_EQ(seen[1].size, 320u - 224u - 8u);     // the rest of the joined run, one block
    EXPECT_EQ(seen[2].block, keep);
    site.release(heap, big);
    site.release(heap, keep);
    if (heap & 0x80000000u)
      YMemHeapDestroy(heap);
    EXPECT_TRUE(capture.Reports().empty());
  }
}

TEST_F(YMemTest, LeaksAreReportedOnceAtExit) {
  SKIP_IN_MALLOC_BUILD();
  // The helper leaks on purpose: the sanitizer's own leak check stays off there.
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + TestHelperPath("YMemLeakHelper");
  FILE*       f   = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> lines;
  char                     buf[512];
  while (fgets(buf, sizeof buf, f))
    lines.emplace_back(buf, strcspn(buf, "\n"));
  EXPECT_EQ(pclose(f), 0);
  auto count = [&](const std::string& s) { return std::count(lines.begin(), lines.end(), s); };
  EXPECT_EQ(count("leak LeakSite.cpp 42"), 1);
  EXPECT_EQ(count("leak LeakLarge.cpp 7"), 1);
  EXPECT_EQ(count("leak LeakHeap 9"), 1);
  EXPECT_EQ(count("leak new -1"), kNewIsOurs ? 1 : 0);      // the early `new` is the runtime's
  // Nothing else: not the string table that the helper's symbol lookup filled.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("leak ", 0) == 0; }),
            kNewIsOurs ? 4 : 3);
  for (int line : {43, 44, 45})
    EXPECT_EQ(count("leak LeakSite.cpp " + std::to_string(line)), 0) << line;
  // The private heap emptied by the exit walk is a handle never destroyed ("Debug Memory" is on).
  EXPECT_EQ(count("handle HYHEAP (LeakHeap, 9)"), 1);
  EXPECT_EQ(count("other 0"), 1);
  EXPECT_EQ(count("done"), 1);
}

// The leak report after threads that freed across each other and stopped with full caches:
// the two blocks each thread kept, and not one of the blocks their caches hold.
TEST_F(YMemTest, LeakReportAfterThreadsIsExact) {
  SKIP_IN_MALLOC_BUILD();
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 " + TestHelperPath("YMemLeakHelper") + " threads";
  FILE*       f   = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  std::vector<std::string> lines;
  char                     buf[512];
  while (fgets(buf, sizeof buf, f))
    lines.emplace_back(buf, strcspn(buf, "\n"));
  EXPECT_EQ(pclose(f), 0);
  auto count = [&](const std::string& s) { return std::count(lines.begin(), lines.end(), s); };
  size_t leaks = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("leak ", 0) == 0; });
  EXPECT_EQ(leaks, 16u);
  for (int line = 100; line < 108; ++line)
    EXPECT_EQ(count("leak ThreadLeak.cpp " + std::to_string(line)), 2) << line;
  EXPECT_EQ(count("other 0"), 1);
  EXPECT_EQ(count("done"), 1);
}

// ---- private heaps and walks --------------------------------------------------------------

TEST_F(YMemTest, PrivateHeapBlocksAndWalk) {
  SKIP_IN_MALLOC_BUILD();
  ReportCapture capture;
  uint32_t      heap = YMemHeapCreate(0, 10000, 0, "TestHeap", 5);
  ASSERT_NE(heap, 0u);
  EXPECT_NE(heap & 0x80000000u, 0u);
  EXPECT_EQ(YMemHeapCreate(1, 0, 0, "Bad", 1), 0u);
  EXPECT_EQ(YErrGetLastError(), (uint32_t)YERR_INVALID_PARAMETER);

  void* a = YMemHeapAlloc(heap, 0, 10);
  void* b = YMemHeapAlloc(heap, 0, 20);
  void* c = YMemHeapAlloc(heap, 0, 70000);
  EXPECT_EQ(YMemGetHeapByPtr(b), heap);
  EXPECT_EQ(YMemHeapSize(heap, 0, b), 20);
  EXPECT_EQ(YMemHeapFree(heap, 0, b), 1);

  void* other = YMEMALLOC(8);
  EXPECT_EQ(YMemHeapFree(heap, 0, other), 0);
  EXPECT_EQ(YMemHeapSize(heap, 0, other), -1);
  EXPECT_EQ(YMemHeapReAlloc(heap, 0, other, 16), nullptr);
  EXPECT_EQ(YMemGetSize(other, __FILE__, __LINE__), 8);     // untouched
  YMEMFREE(other);

  struct Seen { void* block; uint32_t inUse; uint32_t valid; size_t size; };
  std::vector<Seen> seen;
  YMEMBLOCKDETAILS  details;
  details.size = sizeof details;
  void* at     = nullptr;
  while (YMemFindNextBlock(heap, at, &at, &details))
    seen.push_back({details.block, details.inUse, details.valid, details.dataSize});
  EXPECT_EQ(at, nullptr);
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].block, a);
  EXPECT_EQ(seen[0].inUse, 1u);
  EXPECT_EQ(seen[0].valid, 1u);
  EXPECT_EQ(seen[0].size, 10u);
  EXPECT_EQ(seen[1].inUse, 0u);
  EXPECT_EQ(seen[2].block, c);
  EXPECT_EQ(seen[2].size, 70000u);

  YMEMHEAPDETAILS2 d;
  ASSERT_TRUE(FindHeap(heap, &d));
  EXPECT_STREQ(d.name, "TestHeap");
  EXPECT_EQ(d.line, 5);
  EXPECT_EQ(d.blocks, 2u);
  EXPECT_EQ(d.bytes, 70010u);
  EXPECT_EQ(d.maxBytes, 0x7FFFFFFFu);
  EXPECT_EQ(d.allocs, 3u);
  EXPECT_EQ(d.frees, 1u);
  EXPECT_GE(d.committed, 12288u + 70000u);
  YMemMarkAllHeapsEx(0);
  YMemHeapFree(heap, 0, a);
  ASSERT_TRUE(FindHeap(heap, &d));
  EXPECT_EQ(d.markedBlocks, 2u);
  EXPECT_EQ(d.markedBytes, 70010u);
  EXPECT_EQ(d.markedFrees, 1u);
  EXPECT_EQ(d.frees, 2u);
  EXPECT_TRUE(capture.Reports().empty());

  // One live block left: destroying the heap reports it once.
  EXPECT_NE(YMemHeapDestroy(heap), 0);
  ASSERT_EQ(capture.Count(YMEM_ERR_LEAK), 1u);
  EXPECT_EQ(capture.Reports()[0].name, "TestHeap");
  EXPECT_EQ(capture.Reports()[0].lineOrKind, 5);
  EXPECT_FALSE(FindHeap(heap, &d));
  EXPECT_EQ(YMemHeapDestroy(heap), 0);
}

void CollectLine(void* user, const char* line) { ((std::vector<std::string>*)user)->push_back(line); }
void CollectHeap(void* user, const YMEMDUMPHEAP* h) { ((std::vector<YMEMDUMPHEAP>*)user)->push_back(*h); }

TEST_F(YMemTest, DumpsAndHeapEnumeration) {
  SKIP_IN_MALLOC_BUILD();
  uint32_t heap = YMemHeapCreate(0, 0, 0, "DumpHeap", 77);
  void*    p    = YMemHeapAlloc(heap, 0, 300);

  std::vector<std::string> lines;
  YMemDumpState(CollectLine, &lines);
  int found = 0;
  for (const std::string& l : lines)
    found += l.rfind("DumpHeap:77  blocks=1  300/", 0) == 0;
  EXPECT_EQ(found, 1);

  std::vector<YMEMDUMPHEAP> heaps;
  YMEMDUMPREQUEST           request{0, CollectHeap, &heaps};
  EXPECT_EQ(YMemDumpStateEx(&request), 1);
  EXPECT_EQ(heaps.size(), lines.size());
  request.mode = 1;
  EXPECT_EQ(YMemDumpStateEx(&request), 0);
  request.mode = 2;
  EXPECT_EQ(YMemDumpStateEx(&request), 1);
  EXPECT_EQ(heaps.size(), lines.size());     // no output for other modes

  // Heaps come in slot order, and the walk ends with key 0.
  YMEMHEAPDETAILS d;
  d.size         = sizeof d;
  uint32_t key   = 0;
  uint32_t slot  = 0;
  size_t   count = 0;
  while (YMemFindNextHeap(key, &key, &d)) {
    EXPECT_GE(key & 0xFF, slot);
    slot = key & 0xFF;
    ++count;
  }
  EXPECT_EQ(key, 0u);
  EXPECT_EQ(count, lines.size());

  YMemHeapFree(heap, 0, p);
  YMemHeapDestroy(heap);
}

TEST_F(YMemTest, DetailsRecordsCheckTheirSize) {
  YMEMHEAPDETAILS  h{};
  YMEMBLOCKDETAILS b{};
  uint32_t         next;
  void*            at;
  h.size = sizeof h - 1;
  b.size = 4;
  EXPECT_DEATH(YMemFindNextHeap(0, &next, &h), "details->size == sizeof\\(YMEMHEAPDETAILS\\)");
  EXPECT_DEATH(YMemFindNextBlock(YMemGetHeapByCaller("new", -1), nullptr, &at, &b),
               "details->size == sizeof\\(YMEMBLOCKDETAILS\\)");
  EXPECT_DEATH(YMemDumpState(nullptr, nullptr), "outputproc");
}

// ---- threads ------------------------------------------------------------------------------

TEST_F(YMemTest, ThreadsShareTheHeapsSafely) {
  static const char* const kSites[] = {
    "stress00.cpp", "stress01.cpp", "stress02.cpp", "stress03.cpp", "stress04.cpp", "stress05.cpp",
    "stress06.cpp", "stress07.cpp", "stress08.cpp", "stress09.cpp", "stress10.cpp", "stress11.cpp",
    "stress12.cpp", "stress13.cpp", "stress14.cpp", "stress15.cpp", "stress-shared.cpp"};
  constexpr int kThreads = 8;
  constexpr int kSteps   = 20000;
  ReportCapture capture;
  size_t        baseline = YMemGetBytesInUse(nullptr, nullptr, nullptr);
  std::atomic<int> bad{0};

  auto worker = [&](int id) {
    struct Live { uint8_t* p; size_t n; uint8_t tag; };
    std::mt19937 rng(id * 7919u + 1);
    Live         live[64] = {};
    for (int step = 0; step < kSteps; ++step) {
      Live&  slot = live[rng() % 64];
      int    site = rng() % 3 == 0 ? 16 : (int)(rng() % 16);
      size_t n    = rng() % 50 == 0 ? 70000 + rng() % 1000 : rng() % 600;
      if (slot.p) {
        if (YMemGetSize(slot.p, kSites[site], 2) != (intptr_t)slot.n ||
            (slot.n && (slot.p[0] != slot.tag || slot.p[slot.n - 1] != slot.tag)))
          ++bad;
        if (rng() % 2) {
          YMemFree(slot.p, kSites[site], 3, 0);
          slot.p = nullptr;
          continue;
        }
        slot.p = (uint8_t*)YMemReAlloc(slot.p, n, kSites[site], 4, 0);
      } else {
        slot.p = (uint8_t*)YMemAlloc(n, kSites[site], 1, 0);
      }
      slot.n   = n;
      slot.tag = (uint8_t)(step | 1);
      memset(slot.p, slot.tag, n);
    }
    for (Live& l : live)
      if (l.p)
        YMemFree(l.p, "stress-end.cpp", 1, 0);
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(worker, i);
  for (std::thread& t : threads)
    t.join();
  threads.clear();
  threads.shrink_to_fit();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(YMemGetBytesInUse(nullptr, nullptr, nullptr), baseline);
  EXPECT_TRUE(capture.Reports().empty());
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(HeapBlocks(kSites[i], 1), 0u) << kSites[i];
}

// Eight threads allocate from shared call sites and hand blocks to each other through
// mailboxes, so that many blocks are freed by another thread than the one that took them.
// Then they stop with their caches full and nothing freed: what the heaps report must match
// exactly the blocks still held. It must again once the threads have ended.
TEST_F(YMemTest, BookkeepingIsExactWhileThreadsHoldCachedBlocks) {
  constexpr int kThreads = 8;
  constexpr int kSites   = 4;
  constexpr int kSteps   = 20000;
  constexpr int kBoxes   = 64;
  static const char* const kSiteNames[kSites] = {"xthread-a.cpp", "xthread-b.cpp", "xthread-c.cpp",
                                                 "xthread-d.cpp"};
  struct Held { uint32_t site; uint32_t size; };     // at the start of every block
  ReportCapture capture;
  std::atomic<void*> boxes[kBoxes] = {};
  std::atomic<int>   started{0}, go{0}, parked{0}, finish{0};
  std::atomic<uint64_t> allocs{0}, frees{0};
  std::vector<std::vector<void*>> kept(kThreads);
  auto take = [](int site, uint32_t n) {
    Held* h = (Held*)YMemAlloc(n, kSiteNames[site], 1, 0);
    *h      = {(uint32_t)site, n};
    return (void*)h;
  };
  auto release = [](void* p) { YMemFree(p, "xthread-free.cpp", 1, 0); };
  auto worker  = [&](int id) {
    std::mt19937 rng(id * 2654435761u + 17);
    std::vector<void*>& mine = kept[id];
    mine.reserve(48);     // the test's own allocations stay out of the counts
    ++started;
    while (!go.load())
      std::this_thread::yield();
    for (int step = 0; step < kSteps; ++step) {
      uint32_t n = rng() % 100 == 0 ? 70000 : 16 + rng() % 1000;
      void*    p = take((int)(rng() % kSites), n);
      ++allocs;
      if (rng() % 2) {     // through a mailbox: some other thread frees it
        if (void* old = boxes[rng() % kBoxes].exchange(p)) {
          release(old);
          ++frees;
        }
      } else if (mine.size() < 48) {
        mine.push_back(p);
      } else {
        size_t i = rng() % mine.size();
        release(mine[i]);
        ++frees;
        mine[i] = p;
      }
    }
    ++parked;
    while (!finish.load())
      std::this_thread::yield();
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back(worker, i);
  while (started.load() < kThreads)
    std::this_thread::yield();
  uint64_t allocs0, frees0;
  YMemGetCallCounts(&allocs0, &frees0);
  size_t bytes0 = YMemGetBytesInUse(nullptr, nullptr, nullptr);
  go = 1;
  while (parked.load() < kThreads)
    std::this_thread::yield();

  // The process totals only the first time: the check's own allocations count there too.
  auto check = [&](const char* when, bool totals) {
    size_t total = 0;
    for (auto& v : kept)
      for (void* p : v)
        total += ((const Held*)p)->size;
    for (auto& b : boxes)
      if (void* p = b.load())
        total += ((const Held*)p)->size;
    if (totals) {
      uint64_t a, f;
      YMemGetCallCounts(&a, &f);
      EXPECT_EQ(a - allocs0, allocs.load());
      EXPECT_EQ(f - frees0, frees.load());
      EXPECT_EQ(YMemGetBytesInUse(nullptr, nullptr, nullptr), bytes0 + total);
    }
    SCOPED_TRACE(when);
#if YRASK_MEM_SYSTEM
    return;     // no heaps to read over malloc
#endif
    std::vector<void*> live[kSites];
    size_t             bytes[kSites] = {};
    auto note = [&](void* p) {
      const Held* h = (const Held*)p;
      live[h->site].push_back(p);
      bytes[h->site] += h->size;
    };
    for (auto& v : kept)
      for (void* p : v)
        note(p);
    for (auto& b : boxes)
      if (void* p = b.load())
        note(p);
    for (int s = 0; s < kSites; ++s) {
      uint32_t         key = YMemGetHeapByCaller(kSiteNames[s], 1);
      YMEMHEAPDETAILS2 d;
      ASSERT_TRUE(FindHeap(key, &d)) << kSiteNames[s];
      EXPECT_EQ(d.blocks, live[s].size()) << kSiteNames[s];
      EXPECT_EQ(d.bytes, bytes[s]) << kSiteNames[s];
      EXPECT_EQ(d.allocs - d.frees, d.blocks) << kSiteNames[s];
      std::vector<void*> walked;
      YMEMBLOCKDETAILS   details;
      details.size = sizeof details;
      for (void* at = nullptr; YMemFindNextBlock(key, at, &at, &details);)
        if (details.inUse)
          walked.push_back(details.block);
      std::sort(walked.begin(), walked.end());
      std::sort(live[s].begin(), live[s].end());
      EXPECT_EQ(walked, live[s]) << kSiteNames[s];
    }
  };
  check("threads parked with their caches", true);
  finish = 1;
  for (std::thread& t : threads)
    t.join();
  check("threads ended", false);
  for (auto& v : kept)
    for (void* p : v)
      release(p);
  for (auto& b : boxes)
    if (void* p = b.exchange(nullptr))
      release(p);
  for (const char* site : kSiteNames)
    EXPECT_EQ(HeapBlocks(site, 1), 0u) << site;
  EXPECT_TRUE(capture.Reports().empty());
}

}  // namespace
