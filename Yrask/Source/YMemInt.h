// Internals shared by the allocator's files: the process-wide switches, the lazy start, error
// reporting helpers and the page layer.
#pragma once

#include "YMem.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// Nothing outside the allocator's own files uses these: hidden, they are reached without the
// global offset table.
#pragma GCC visibility push(hidden)

namespace YMemInt {

// ---- process-wide switches (relaxed: a switch read late only delays its effect) -------------
extern std::atomic<int> s_started;
extern std::atomic<int> s_debugMemory;
extern std::atomic<int> s_report;
extern std::atomic<int> s_protect;
extern std::atomic<int> s_fill;
extern std::atomic<int> s_shuffle;
extern std::atomic<int> s_debugErrorOutput;

// The state the allocation and free paths test, in one word read once per call. The switch
// bits and the started bit are kept in step with the variables above by their writers.
constexpr uint32_t MODE_GUARD    = 0x01;    // debug memory: guard words on small blocks
constexpr uint32_t MODE_PROTECT  = 0x02;
constexpr uint32_t MODE_FILL     = 0x04;
constexpr uint32_t MODE_STARTED  = 0x08;    // set only while s_started is
constexpr uint32_t MODE_CACHEOFF = 0x10;    // the call-site key cache is off for the run
constexpr uint32_t MODE_NOBLOCKS = 0x20;    // the threads' block caches are not used (exit walk)
extern std::atomic<uint32_t> s_mode;
// Brings the switch and started bits of s_mode up to date (after s_started was cleared).
void     PublishMode     ();

constexpr uint8_t FILL_NEW  = 0xEE;
constexpr uint8_t FILL_FREE = 0xDD;

// The global operator new: YMemAlloc(bytes, "new", -1, flags) with the key of that name kept.
void*    AllocNew        (size_t bytes, uint32_t flags);

// Runs the log module's and the allocator's start when the allocator is not running.
void     LazyStart       ();
inline void EnsureStarted() { if (!s_started.load(std::memory_order_relaxed)) LazyStart(); }

// A memory error: sets the last error and, while reporting is on, reports it as recoverable
// under the entry point's name with the caller's file and line (file null: the entry alone).
void     ReportMemError  (uint32_t code, const char* entry, const char* file, int line);
// Exhaustion: sets the out-of-memory flag, reports fatally with code 8 and ends the process.
[[noreturn]] void FatalOutOfMemory(const char* entry, const char* name, int line);
// Leak line "Yrask Error : memory never released -- name, line" through the reporter or, with
// "Debug Error Output" on, to the debugger output.
void     ReportLeak      (const char* name, int line);
// Text straight to the debugger output (stderr here); never allocates.
void     DebugOut        (const char* text);

// ---- the address sanitizer's view (YMEM_POISON: the sanitizer build) -----------------------
//
// The allocator's own files are not instrumented, so they read and write headers freely; what
// callers must not touch (headers, guard words and padding, free and cached blocks, the unused
// parts of regions and mappings) is poisoned, and only the data of blocks in use is not. Regions
// and mappings are roots of the leak checker, which does not see into them otherwise. A range
// is unpoisoned before its pages are unmapped or moved, so that no stale shadow stays behind.
#if YMEM_POISON
void     Poison          (const void* p, size_t bytes);
void     Unpoison        (const void* p, size_t bytes);
void     RootAdd         (const void* p, size_t bytes);
void     RootRemove      (const void* p, size_t bytes);
#else
inline void Poison(const void*, size_t) {}
inline void Unpoison(const void*, size_t) {}
inline void RootAdd(const void*, size_t) {}
inline void RootRemove(const void*, size_t) {}
#endif

// ---- pages (Linux/YMemOs.cpp) ---------------------------------------------------------------
size_t   OsPageSize      ();                                  // a power of two
void*    OsReserve       (size_t bytes, size_t alignment);    // no access; null on failure
bool     OsCommit        (void* base, size_t bytes);          // read-write
bool     OsDecommit      (void* base, size_t bytes);          // no access again
void     OsRelease       (void* base, size_t bytes);
// A read-write mapping resized to `newBytes`, its pages kept: where it lies, or (mayMove)
// wherever there is room. The new base, or null when it cannot be resized.
void*    OsRemap         (void* base, size_t bytes, size_t newBytes, bool mayMove);
// Read-write mapping of `bytes`, followed by `guardBytes` without access; null on failure.
void*    OsMapGuarded    (size_t bytes, size_t guardBytes);
// Released large-block mappings without a guard page, kept for reuse so that loads of files
// are not page-faulted in afresh each time. Take gives a mapping of at least `bytes` (its length
// in *gotBytes, its old contents intact) or null: the closest fit, or with `roomiest` the largest
// one; Put keeps or releases one.
void*    LargeCacheTake  (size_t bytes, bool roomiest, size_t* gotBytes);
void     LargeCachePut   (void* base, size_t bytes);
void     LargeCacheFlush ();
// Released region reservations of small regions, kept for the next region of the same size, so
// that a call site whose blocks all come and go does not map a region each time. Take gives a
// reservation of exactly `reserved` bytes (its committed start in *committed) or null.
void*    RegionCacheTake (size_t reserved, size_t* committed);
void     RegionCachePut  (void* base, size_t reserved, size_t committed);
void     RegionCacheFlush();

// ---- region allocator (not built with YRASK_MEM_SYSTEM) ------------------------------------

constexpr uint8_t  BLOCK_GUARD     = 0x01;    // guard word behind the data
constexpr uint8_t  BLOCK_FREE      = 0x02;
constexpr uint8_t  BLOCK_LARGE     = 0x04;    // data in a mapping of its own
constexpr uint8_t  BLOCK_LARGEHDR  = 0x08;    // header inside a large block's own mapping
constexpr uint8_t  BLOCK_PREVFREE  = 0x10;    // the block in front of this one is free
constexpr uint8_t  BLOCK_NOTLEAK   = 0x40;
constexpr uint8_t  BLOCK_KEEP      = 0x80;

constexpr uint16_t GUARD_WORD      = 0x12B1;
constexpr uint32_t SIGNATURE       = 0x6F6D;   // high half of every signature word
constexpr uint32_t PRIVATE_KEY     = 0x80000000;
constexpr size_t   REGION_ALIGN    = 0x10000;
constexpr size_t   MAX_SMALL       = 65119;    // larger requests are large blocks
constexpr uint32_t MAX_BLOCK       = 0xFFF0;   // largest 16-byte multiple in 16 bits
constexpr uint32_t STUB_SIZE       = 32;       // header + LargeStub
constexpr int      CLASSES         = 9;
constexpr int      SLOTS           = 256;
constexpr size_t   NAME_CHARS      = 260;

// 8 bytes in front of every caller pointer; blocks start 8 bytes before a 16-byte boundary.
struct BlockHeader {
  uint16_t size;          // whole block, header and padding included; multiple of 16
  uint8_t  padding;       // unused bytes at the end
  uint8_t  flags;
  uint32_t signature;     // region index in the low half, SIGNATURE in the high half
};

// In front of a large block's data, inside its own mapping.
struct LargeHeader {
  uint64_t     size;      // request size
  BlockHeader* stub;      // stub block in the heap region
  BlockHeader  header;    // 64 KB units, 0, BLOCK_LARGE | BLOCK_LARGEHDR, region signature
};

// Data of a large block's stub.
struct LargeStub {
  void*  data;            // caller pointer
  void*  base;            // the mapping
  size_t length;          // mapping length, guard page included; bit 0 set: it has a guard page
};
constexpr size_t LARGE_GUARDED = 1;
inline size_t MappingLength(const LargeStub* st) { return st->length & ~LARGE_GUARDED; }

struct Region {
  Region*      next;               // slot chain; regions of one key together, newest first
  uint32_t     key;
  uint32_t     slot;
  uint32_t     signature;
  uint32_t     current;            // newest region of its key
  uint32_t     blocks;
  size_t       bytes;              // callers' sizes
  uint8_t*     first;
  uint8_t*     top;                // first byte never handed out
  uint32_t     fragmentation;
  size_t       commitStep;
  size_t       committed;
  size_t       reserved;
  size_t       largeBytes;
  uint32_t     allocs;
  uint32_t     frees;
  uint32_t     reallocs;
  size_t       markedLarge;
  uint32_t     markedBlocks;
  size_t       markedBytes;
  size_t       markedCommitted;
  uint32_t     markedAllocs;
  uint32_t     markedFrees;
  uint32_t     markedReallocs;
  BlockHeader* freeList[CLASSES];
  uint32_t     freeMask;           // bit c: freeList[c] is not empty
  int          line;
  uint16_t     index;
  uint8_t      topPrevFree;        // BLOCK_PREVFREE for a block carved at the top
  uint8_t      exitPending;        // to be visited by the running exit walk
  const void*  refiller;           // the thread cache that last took blocks for its bins
  uint32_t     pins;               // bins that hold the region (each counted in `blocks` too)
  uint8_t*     cacheEnd;           // blocks below it may be cached: the reservation's end, or
                                   // `first` for a private heap, whose blocks never are
  char*        name;               // behind the header
};

// A slot lock: one exchange to take it, a plain release store to give it back. Holders keep
// it for a few hundred cycles (system calls only when regions are made or released), so a
// waiter spins and then yields the processor.
class Lock {
public:
  void              Acquire() {
                      if (m_state.exchange(1, std::memory_order_acquire))
                        AcquireSlow();
                    }
  bool              TryAcquire() { return !m_state.exchange(1, std::memory_order_acquire); }
  void              Release() { m_state.store(0, std::memory_order_release); }
private:
  void              AcquireSlow();
  std::atomic<int>  m_state{0};
};

class LockGuard {
public:
  explicit          LockGuard(Lock& lock) : m_lock(lock) { m_lock.Acquire(); }
                    ~LockGuard()                         { m_lock.Release(); }
                    LockGuard(const LockGuard&) = delete;
  LockGuard&        operator=(const LockGuard&) = delete;
private:
  Lock&             m_lock;
};

// The process totals are kept per slot by the slot's lock holder (relaxed load and store, no
// read-modify-write) and summed by the readers.
// Constant-initialized (every member has an initializer): allocations made by the static
// constructors that run before this file's own must not be counted and then zeroed.
struct alignas(64) Slot {
  Lock                  lock;
  Region*               chain = nullptr;
  std::atomic<size_t>   bytes{0};
  std::atomic<uint64_t> allocs{0};
  std::atomic<uint64_t> frees{0};
  std::atomic<int>      marked{0};     // holds an empty caller region awaiting release
};

// A validated caller pointer.
struct BlockRef {
  Region*      region;
  BlockHeader* header;     // small block, or the large block's header in its mapping
  BlockHeader* stub;       // large block only
  void*        data;
  size_t       size;
  bool         large;
  bool         guardBad;
};

extern constinit Slot s_slots[SLOTS];

// ---- per-thread caches of small blocks ---------------------------------------------------
//
// Each thread keeps the small blocks it frees in bins (one region, block size and flag set per
// bin) and serves its allocations from them, without the slot lock. To the heap a cached block
// is still in use: its header keeps its flags, only its padding byte marks it cached, and the
// bin holds the counts (allocations, frees, bytes) the region has not seen yet, and one extra
// block count on the region (a pin, also counted in the region's `pins`) so that the region
// outlives the bin. Emptying a bin hands its blocks back as freed and its counts to the region.
// A region whose count is down to its pins has no block in use or cached, and resets as an
// empty one does; a bin that empties while its region empties drains, so the last frees reach
// the heap. Every reader of the heaps' bookkeeping (statistics, walks, the leak report) empties
// all caches first, so what it reads is exact.
constexpr uint32_t CACHE_MAX_BLOCK = 1024;    // largest block size cached, header included
constexpr int      CACHE_BINS      = 128;     // direct-mapped by key and block size
constexpr uint32_t CACHE_DEPTH     = 16;      // a bin holding more is emptied into its region
constexpr uint8_t  PADDING_CACHED  = 0xFF;    // padding byte of a cached block (real ones < 32)
constexpr uint8_t  BIN_DRAINING    = 0xFF;    // a bin's flags while its region empties (no block has them)

// A bin's kind and count in one word, so that one subtraction compares both: the count in the
// low byte (never above CACHE_DEPTH + 1), the block size in bits 8 to 23, the block flags
// (BLOCK_PREVFREE left out) in bits 24 to 31.
inline uint32_t BinKind(uint32_t size, uint8_t flags) { return size << 8 | (uint32_t)flags << 24; }

// 64 bytes, so that a bin's address is one shift of its index.
struct alignas(64) CacheBin {
  Region*      region;     // null while the bin is unused
  BlockHeader* head;       // cached blocks, linked through their data word
  uint32_t     key;        // the region's key
  uint32_t     kind;       // BinKind plus the count of cached blocks
  // Counts not yet in the region's and the slot's totals. The allocations follow from them:
  // the count is what was taken from the region and freed, less what was allocated.
  uint64_t     frees;
  uint64_t     taken;      // blocks taken from the region for the bin
  int64_t      bytes;
  uint32_t     misses;     // meetings with blocks of another kind since the bin was claimed

  uint32_t     Count() const  { return kind & 0xFF; }
  uint32_t     Size() const   { return (kind >> 8) & 0xFFFF; }
  uint64_t     Allocs() const { return taken + frees - Count(); }
};

enum : uint32_t { CACHE_UNREGISTERED = 0, CACHE_LIVE = 1, CACHE_GONE = 2 };

// A block some thread's cache holds: in use to the heap, free to its callers.
inline bool IsCached(const BlockHeader* b) { return b->padding == PADDING_CACHED && !(b->flags & BLOCK_LARGE); }

// The owner marks each use of its cache with `busy`, a plain store, and uses it only while
// `open` is set (from registration to the thread's end). A thread that empties the cache clears
// `open` and then makes every thread of the process pass a full memory barrier (membarrier), so
// that from then on either the owner sees the cache closed and keeps off, or its `busy` is
// visible and the emptying thread waits for the use to end. The owner's path thus takes no
// atomic read-modify-write.
struct ThreadCache {
  std::atomic<uint32_t> busy;
  std::atomic<uint32_t> open;
  uint32_t     state;
  ThreadCache* prev;       // every registered cache, in one list
  ThreadCache* next;
  uint64_t     used[CACHE_BINS / 64];    // bit per bin with a region
  CacheBin     bins[CACHE_BINS];

  bool         AnyUsed() const { return used[0] | used[1]; }
};
static_assert(CACHE_BINS == 128, "AnyUsed covers two words of bits");

extern constinit thread_local ThreadCache t_blocks;

// The owner's entry to its cache: false before registration and after the thread's end, while
// another thread empties it, or when the owner is inside a use already (a signal handler that
// allocates).
[[gnu::always_inline]] inline bool CacheEnter(ThreadCache& tc) {
  if (__builtin_expect(tc.busy.load(std::memory_order_relaxed), 0))
    return false;
  tc.busy.store(1, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (__builtin_expect(tc.open.load(std::memory_order_acquire), 1))
    return true;
  tc.busy.store(0, std::memory_order_release);
  return false;
}

[[gnu::always_inline]] inline void CacheLeave(ThreadCache& tc) { tc.busy.store(0, std::memory_order_release); }

// YMemCache.cpp: the list of caches and its lock.
// Registers the calling thread's cache on first use; false once the thread is ending.
bool     CacheRegister   ();
// Empties every thread's cache into the heaps (before the bookkeeping is read).
void     CacheFlushAll   ();

// YMem.cpp: by the owner inside its use, or by the thread emptying all caches.
void     CacheEmptyAll   (ThreadCache& tc);

uint32_t CallerKey     (const char* file, int line);
Region*  FindCurrent   (Slot& slot, uint32_t key);
// First step of validation, without the lock: 0 and the region, or the error code.
uint32_t LocatePointer (const void* ptr, Region** region);
// Second step, the region's slot locked: 0 and the block, or the error code.
uint32_t CheckLocked   (Region* region, const void* ptr, BlockRef* ref);
// The block at a header inside a region (in use).
BlockRef RefOfHeader   (Region* region, BlockHeader* header);

}  // namespace YMemInt

#pragma GCC visibility pop
