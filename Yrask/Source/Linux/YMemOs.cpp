// Page layer of the allocator: reservations without access, committed by changing protection.
#include "../YMemInt.h"

#include <sys/mman.h>
#include <unistd.h>

#if YMEM_POISON
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

namespace YMemInt {

#if YMEM_POISON
void Poison(const void* p, size_t bytes)     { __asan_poison_memory_region(p, bytes); }
void Unpoison(const void* p, size_t bytes)   { __asan_unpoison_memory_region(p, bytes); }
void RootAdd(const void* p, size_t bytes)    { __lsan_register_root_region(p, bytes); }
void RootRemove(const void* p, size_t bytes) { __lsan_unregister_root_region(p, bytes); }
#endif

size_t OsPageSize() {
  static const size_t s_page = [] {
    long p = sysconf(_SC_PAGESIZE);
    size_t page = 4096;
    while (p > 0 && page < (size_t)p)
      page <<= 1;
    return page;
  }();
  return s_page;
}

void* OsReserve(size_t bytes, size_t alignment) {
  size_t span = bytes + alignment;
  void*  raw  = mmap(nullptr, span, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED)
    return nullptr;
  uintptr_t start = ((uintptr_t)raw + alignment - 1) & ~(uintptr_t)(alignment - 1);
  size_t    head  = start - (uintptr_t)raw;
  size_t    tail  = span - head - bytes;
  if (head)
    munmap(raw, head);
  if (tail)
    munmap((void*)(start + bytes), tail);
  RootAdd((void*)start, bytes);
  return (void*)start;
}

bool OsCommit(void* base, size_t bytes) {
  return mprotect(base, bytes, PROT_READ | PROT_WRITE) == 0;
}

bool OsDecommit(void* base, size_t bytes) {
  return mprotect(base, bytes, PROT_NONE) == 0;
}

void OsRelease(void* base, size_t bytes) {
  Unpoison(base, bytes);
  RootRemove(base, bytes);
  munmap(base, bytes);
}

// The whole mapping reads as poisoned afterwards.
void* OsRemap(void* base, size_t bytes, size_t newBytes, bool mayMove) {
  void* p = mremap(base, bytes, newBytes, mayMove ? MREMAP_MAYMOVE : 0);
  if (p == MAP_FAILED)
    return nullptr;
  Unpoison(base, bytes);
  RootRemove(base, bytes);
  RootAdd(p, newBytes);
  Poison(p, newBytes);
  return p;
}

void* OsMapGuarded(size_t bytes, size_t guardBytes) {
  void* p = mmap(nullptr, bytes + guardBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED)
    return nullptr;
  if (guardBytes && mprotect((char*)p + bytes, guardBytes, PROT_NONE) != 0) {
    munmap(p, bytes + guardBytes);
    return nullptr;
  }
  RootAdd(p, bytes + guardBytes);
  return p;
}

namespace {

// Mappings bounded in bytes, never a hoard: enough for the loads that repeat. A model's tracks
// or a map's chunks come as dozens of blocks of a few hundred kilobytes, so the count allows as
// many; each mapping taken back saves its pages' first-touch faults.
constexpr int    CACHE_ENTRIES   = 64;
constexpr size_t CACHE_MAXBYTES  = 32u << 20;
constexpr size_t CACHE_MAXENTRY  = 16u << 20;

struct CachedMapping {
  void*  base;
  size_t bytes;
};

std::atomic_flag s_cacheLock = ATOMIC_FLAG_INIT;
CachedMapping    s_cache[CACHE_ENTRIES];   // the first s_cacheCount are in use
int              s_cacheCount;
size_t           s_cacheBytes;

struct CacheGuard {
  CacheGuard()  { while (s_cacheLock.test_and_set(std::memory_order_acquire)) sched_yield(); }
  ~CacheGuard() { s_cacheLock.clear(std::memory_order_release); }
};

}  // namespace

void* LargeCacheTake(size_t bytes, bool roomiest, size_t* gotBytes) {
  CachedMapping m = {nullptr, 0};
  {
    // The smallest mapping that holds the request without wasting more than 8 times its size;
    // else the largest smaller one, grown below (its resident pages move along, which is the
    // point). Mappings are never shrunk, so they settle at the sizes in use. A block that is
    // growing takes the largest mapping, to grow on in it.
    CacheGuard     guard;
    CachedMapping* pick = nullptr;
    CachedMapping* end  = s_cache + s_cacheCount;
    for (CachedMapping* c = s_cache; c < end; ++c)
      if (c->bytes >= bytes && (roomiest || c->bytes <= 8 * bytes) &&
          (!pick || (roomiest ? c->bytes > pick->bytes : c->bytes < pick->bytes)))
        pick = c;
    if (!pick)
      for (CachedMapping* c = s_cache; c < end; ++c)
        if (c->bytes < bytes && (!pick || c->bytes > pick->bytes))
          pick = c;
    if (!pick)
      return nullptr;
    m            = *pick;
    *pick        = s_cache[--s_cacheCount];   // the last one fills the gap
    s_cache[s_cacheCount] = {nullptr, 0};
    s_cacheBytes -= m.bytes;
  }
  if (m.bytes < bytes) {
    void* moved = OsRemap(m.base, m.bytes, bytes, true);
    if (!moved) {
      OsRelease(m.base, m.bytes);
      return nullptr;
    }
    m = {moved, bytes};
  }
  *gotBytes = m.bytes;
  return m.base;
}

void LargeCachePut(void* base, size_t bytes) {
  Poison(base, bytes);
  if (bytes <= CACHE_MAXENTRY) {
    CacheGuard guard;
    if (s_cacheBytes + bytes <= CACHE_MAXBYTES && s_cacheCount < CACHE_ENTRIES) {
      s_cache[s_cacheCount++] = {base, bytes};
      s_cacheBytes += bytes;
      return;
    }
  }
  OsRelease(base, bytes);
}

void LargeCacheFlush() {
  CachedMapping taken[CACHE_ENTRIES];
  {
    CacheGuard guard;
    for (int i = 0; i < CACHE_ENTRIES; ++i) {
      taken[i]    = s_cache[i];
      s_cache[i]  = {nullptr, 0};
    }
    s_cacheCount = 0;
    s_cacheBytes = 0;
  }
  for (const CachedMapping& m : taken)
    if (m.base)
      OsRelease(m.base, m.bytes);
}

// ---- released region reservations ---------------------------------------------------------

namespace {

// The regions of call sites that come and go with their blocks, up to a few megabytes each:
// a call site whose blocks all go and come back (a model or animation freed and loaded again)
// finds its chain of regions with their pages still there. What is kept stays committed, so
// the committed bytes kept are bounded as the large mappings are; the region released last
// is kept before older ones.
constexpr int    REGION_ENTRIES      = 64;
constexpr size_t REGION_MAXBYTES     = 16u << 20;
constexpr size_t REGION_MAXCOMMITTED = 32u << 20;

struct CachedRegion {
  void*    base;
  size_t   reserved;
  size_t   committed;
  uint64_t put;        // order of release
};

std::atomic_flag s_regionLock = ATOMIC_FLAG_INIT;
CachedRegion     s_regions[REGION_ENTRIES];
size_t           s_regionCommitted;
uint64_t         s_regionPuts;

struct RegionGuard {
  RegionGuard()  { while (s_regionLock.test_and_set(std::memory_order_acquire)) sched_yield(); }
  ~RegionGuard() { s_regionLock.clear(std::memory_order_release); }
};

// The oldest entry in use, and a free one; null where there is none (lock held).
CachedRegion* Oldest() {
  CachedRegion* oldest = nullptr;
  for (CachedRegion& c : s_regions)
    if (c.base && (!oldest || c.put < oldest->put))
      oldest = &c;
  return oldest;
}

CachedRegion* FreeEntry() {
  for (CachedRegion& c : s_regions)
    if (!c.base)
      return &c;
  return nullptr;
}

}  // namespace

void* RegionCacheTake(size_t reserved, size_t* committed) {
  RegionGuard guard;
  for (CachedRegion& c : s_regions) {
    if (c.base && c.reserved == reserved) {
      void* base = c.base;
      *committed = c.committed;
      s_regionCommitted -= c.committed;
      c          = {nullptr, 0, 0, 0};
      return base;
    }
  }
  return nullptr;
}

void RegionCachePut(void* base, size_t reserved, size_t committed) {
  if (reserved > REGION_MAXBYTES || committed > REGION_MAXCOMMITTED) {
    OsRelease(base, reserved);
    return;
  }
  CachedRegion evicted[REGION_ENTRIES];
  int          count = 0;
  {
    RegionGuard guard;
    // Older entries make room in the budget, then an entry (all of them in use: the oldest).
    CachedRegion* entry = nullptr;
    while (s_regionCommitted + committed > REGION_MAXCOMMITTED || !(entry = FreeEntry())) {
      CachedRegion* oldest = Oldest();
      evicted[count++]     = *oldest;
      s_regionCommitted   -= oldest->committed;
      *oldest              = {nullptr, 0, 0, 0};
    }
    *entry = {base, reserved, committed, ++s_regionPuts};
    s_regionCommitted += committed;
  }
  for (int i = 0; i < count; ++i)
    OsRelease(evicted[i].base, evicted[i].reserved);
}

void RegionCacheFlush() {
  CachedRegion taken[REGION_ENTRIES];
  {
    RegionGuard guard;
    for (int i = 0; i < REGION_ENTRIES; ++i) {
      taken[i]     = s_regions[i];
      s_regions[i] = {nullptr, 0, 0, 0};
    }
    s_regionCommitted = 0;
  }
  for (const CachedRegion& c : taken)
    if (c.base)
      OsRelease(c.base, c.reserved);
}

}  // namespace YMemInt
