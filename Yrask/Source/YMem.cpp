// Region allocator: caller-keyed heaps of 64 KB-aligned regions, private heaps, the leak report.
#if !YRASK_MEM_SYSTEM

#include "YMemInt.h"

#include "YErr.h"
#include "YStr.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <sched.h>
#include <unistd.h>

namespace YMemInt {

constinit Slot s_slots[SLOTS];
constinit thread_local ThreadCache t_blocks{};

namespace {

constexpr size_t FIRST_RESERVE   = 0x10000;
constexpr size_t FIRST_COMMIT    = 0x1000;
constexpr size_t MAX_DOUBLING    = 256u << 20;   // regions stop doubling at 256 MB
constexpr uint32_t TABLE_SIZE    = 0x10000;      // index 0 unused

// All state here is constant-initialized: the allocator serves static constructors that run
// before this file's dynamic initialization would.
constinit std::atomic<Region*>  s_table[TABLE_SIZE];
constinit Lock                  s_tableLock;
constinit uint32_t              s_tableHint = 1;
constinit Lock                  s_privateLock;
constinit uint32_t              s_privateNext = PRIVATE_KEY;
constinit std::atomic<Region*>  s_pending;                 // an empty caller region awaiting release
constinit std::atomic<int64_t>  s_baseBytes;               // offsets set by YMemSetCallCounts
constinit std::atomic<int64_t>  s_baseAllocs;
constinit std::atomic<int64_t>  s_baseFrees;

// The last call sites of this thread, one per line of a small table chosen by the site: callers
// that take turns (a file open and the load behind it) keep their keys.
struct KeyCache {
  const char* file;
  int         line;
  uint32_t    head;     // first four bytes of the text, zero from its end on
  uint32_t    key;
  uint32_t    mask;     // the bytes of head up to and including the text's end
};
// A line not yet used names no call site: not even a null one, so that a line that matches the
// caller's text pointer says that pointer is real. Only texts whose first four bytes can be read
// as one word (they do not cross a page end there) are kept.
constexpr uint32_t KEYCACHE_LINES = 8;
constinit const char kNoSite[1] = {0};
constinit thread_local KeyCache t_cache[KEYCACHE_LINES] = {{kNoSite}, {kNoSite}, {kNoSite}, {kNoSite},
                                                            {kNoSite}, {kNoSite}, {kNoSite}, {kNoSite}};
static_assert(KEYCACHE_LINES == 8, "every line starts with kNoSite");

inline KeyCache& KeyCacheLine(const char* file, int line) {
  return t_cache[((uint32_t)((uintptr_t)file >> 3) ^ (uint32_t)line) & (KEYCACHE_LINES - 1)];
}

// ---- small helpers --------------------------------------------------------------------------

inline uint8_t*     Base(Region* r)                { return reinterpret_cast<uint8_t*>(r); }
inline uint8_t*     At(BlockHeader* b)             { return reinterpret_cast<uint8_t*>(b); }
inline uint8_t*     DataOf(BlockHeader* b)         { return At(b) + sizeof(BlockHeader); }
inline BlockHeader* HeaderOf(const void* p)        { return (BlockHeader*)((const uint8_t*)p - sizeof(BlockHeader)); }
inline LargeHeader* LargeOf(const void* p)         { return (LargeHeader*)((const uint8_t*)p - sizeof(LargeHeader)); }
inline LargeStub*   StubOf(BlockHeader* stub)      { return reinterpret_cast<LargeStub*>(DataOf(stub)); }
inline BlockHeader* BlockAt(uint8_t* p)            { return reinterpret_cast<BlockHeader*>(p); }
inline bool         IsPrivate(uint32_t key)        { return (key & PRIVATE_KEY) != 0; }
inline int          ClassOf(uint32_t size)         { return size < 256 ? (int)(size / 32) : CLASSES - 1; }
inline size_t       RoundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

inline uint32_t BlockSizeFor(size_t n, bool guard) {
  return (uint32_t)((n + sizeof(BlockHeader) + (guard ? 2 : 0) + 15) & ~(size_t)15);
}

inline size_t SmallDataSize(const BlockHeader* b) {
  return b->size - sizeof(BlockHeader) - b->padding - ((b->flags & BLOCK_GUARD) ? 2 : 0);
}

// The data size a small block's header gives; negative where its padding and guard word do
// not fit in its size.
inline int DataSizeOf(int size, uint8_t padding, uint8_t flags) {
  return size - (int)sizeof(BlockHeader) - padding - ((flags & BLOCK_GUARD) ? 2 : 0);
}

// A small block's header loaded field by field, with the data size it gives: the short free
// paths read it so, since the padding byte was just written alone by the allocation and a
// wider load over it would wait for that store.
struct HeaderFields {
  uint32_t size;
  uint8_t  padding;
  uint8_t  flags;
  int      data;
};

[[gnu::always_inline]] inline HeaderFields LoadFields(const BlockHeader* h) {
  HeaderFields f = {h->size, h->padding, h->flags, 0};
  f.data         = DataSizeOf((int)f.size, f.padding, f.flags);
  return f;
}

inline BlockHeader*& FreeNext(BlockHeader* b) { return *reinterpret_cast<BlockHeader**>(DataOf(b)); }

inline void WriteGuard(uint8_t* at) {
  uint16_t g = GUARD_WORD;
  memcpy(at, &g, 2);
}

inline bool GuardIntact(const uint8_t* at) {
  uint16_t g;
  memcpy(&g, at, 2);
  return g == GUARD_WORD;
}

// A block handed to its caller: only its n data bytes read as usable.
inline void Expose(BlockHeader* b, uint32_t size, size_t n) {
  Poison(b, size);
  Unpoison(DataOf(b), n);
}

// A slot total is written only by the slot's lock holder: no read-modify-write needed.
template <typename T>
inline void SlotAdd(std::atomic<T>& v, T d) { v.store(v.load(std::memory_order_relaxed) + d, std::memory_order_relaxed); }

inline uint8_t CallerBits(uint32_t flags) {
  return (uint8_t)(((flags & YMEM_NOTLEAK) ? BLOCK_NOTLEAK : 0) | ((flags & YMEM_KEEPATEXIT) ? BLOCK_KEEP : 0));
}

size_t FirstBlockOffset(size_t nameLength) {
  size_t end = sizeof(Region) + nameLength + 1;
  return RoundUp(end + sizeof(BlockHeader), 16) - sizeof(BlockHeader);
}

// ---- call-site keys and pointer validation (hot paths) ----------------------------------------

// First four bytes of a name, stopping at its end.
[[gnu::noinline]] uint32_t Head4Bytewise(const char* s) {
  uint32_t h = 0;
  for (int i = 0; i < 4 && s[i]; ++i)
    h |= (uint32_t)(uint8_t)s[i] << (8 * i);
  return h;
}

// Four bytes at s that do not cross a page end (s & 4095 at most 4092); the bytes behind a
// shorter text are read but never used.
[[gnu::no_sanitize_address]] inline uint32_t LoadWord4(const char* s) {
  uint32_t w;
  memcpy(&w, s, 4);
  return w;
}

inline bool Word4Readable(const char* s) { return ((uintptr_t)s & 4095) <= 4092; }

// The same in one word read when the four bytes cannot cross a page end: the bytes from the
// first zero on are cleared (the lowest flagged byte of the zero-byte test is exact).
[[gnu::always_inline]] inline uint32_t Head4(const char* s) {
  if (__builtin_expect(!Word4Readable(s), 0))
    return Head4Bytewise(s);
  uint32_t w    = LoadWord4(s);
  uint32_t zero = (w - 0x01010101u) & ~w & 0x80808080u;
  return zero ? w & (((zero & (0u - zero)) >> 7) - 1) : w;
}

// A word read of four text bytes compares equal to head under this mask exactly when the
// text's first four bytes (up to its end) are unchanged.
inline uint32_t HeadMask(uint32_t head) {
  for (int i = 0; i < 3; ++i)
    if (!((head >> (8 * i)) & 0xFF))
      return (1u << (8 * (i + 1))) - 1;
  return 0xFFFFFFFF;
}

[[gnu::noinline]] uint32_t HashKey(const char* file, int line, uint32_t head) {
  uint32_t key = YStrHash(file, YSTRHASH_CASESENSITIVE, (uint32_t)line) & 0x7FFFFFFF;
  if (!key)
    key = 1;
  if (Word4Readable(file))
    KeyCacheLine(file, line) = {file, line, head, key, HeadMask(head)};
  return key;
}

[[gnu::always_inline]] inline uint32_t KeyOf(const char* file, int line) {
  if (__builtin_expect(!file, 0)) {
    uint32_t key = (uint32_t)line & 0x7FFFFFFF;
    return key ? key : 1;
  }
  uint32_t  head  = Head4(file);
  KeyCache& cache = KeyCacheLine(file, line);
  if (cache.file == file && cache.line == line && !(s_mode.load(std::memory_order_relaxed) & MODE_CACHEOFF)) {
    if (__builtin_expect(cache.head == head, 1))
      return cache.key;
    s_mode.fetch_or(MODE_CACHEOFF, std::memory_order_relaxed);     // the text behind a pointer changed
  }
  return HashKey(file, line, head);
}

[[gnu::always_inline]] inline Region* FindKey(Slot& slot, uint32_t key) {
  for (Region* r = slot.chain; r; r = r->next)
    if (r->key == key)
      return r;
  return nullptr;
}

// First step of validation, without the lock.
[[gnu::always_inline]] inline uint32_t Locate(const void* ptr, Region** region) {
  if (__builtin_expect(!ptr, 0))
    return YMEM_ERR_NULL;
  if ((uintptr_t)ptr & 15)
    return YMEM_ERR_NOTBLOCK;
  uint32_t sig;
  memcpy(&sig, (const uint8_t*)ptr - 4, 4);
  if ((sig >> 16) != SIGNATURE)
    return YMEM_ERR_NOTBLOCK;
  Region* r = s_table[sig & 0xFFFF].load(std::memory_order_acquire);     // entry 0 stays null
  if (!r || r->signature != sig)
    return YMEM_ERR_NOTBLOCK;
  *region = r;
  return 0;
}

[[gnu::noinline]] uint32_t CheckLarge(Region* r, const void* ptr, BlockRef* ref) {
  BlockHeader* stub = LargeOf(ptr)->stub;
  uint8_t*     s    = At(stub);
  if (s < r->first || s + STUB_SIZE > r->top || ((uintptr_t)s & 15) != 8)
    return YMEM_ERR_NOTBLOCK;
  if (stub->flags & BLOCK_FREE)
    return YMEM_ERR_ALREADYFREE;
  if (!(stub->flags & BLOCK_LARGE) || stub->size != STUB_SIZE || StubOf(stub)->data != ptr)
    return YMEM_ERR_NOTBLOCK;
  ref->region   = r;
  ref->data     = const_cast<void*>(ptr);
  ref->guardBad = false;
  ref->header   = HeaderOf(ptr);
  ref->large    = true;
  ref->stub     = stub;
  ref->size     = (size_t)LargeOf(ptr)->size;
  return 0;
}

// A small block, the region's slot locked: it must lie inside the committed part (else it is
// foreign), must not be free, and must end at or below the top with a size that holds its
// header, padding and guard word. Gives the data size and whether the guard word is damaged.
[[gnu::always_inline]] inline uint32_t CheckSmall(Region* r, BlockHeader* h, const BlockHeader& hd, size_t* size,
                                                  bool* guardBad) {
  uint8_t* at    = At(h);
  uint8_t* first = r->first;
  if ((size_t)(at - first) >= (size_t)(Base(r) + r->committed - first))
    return YMEM_ERR_NOTBLOCK;
  if ((hd.flags & BLOCK_FREE) || (hd.padding == PADDING_CACHED && !(hd.flags & BLOCK_LARGE)))
    return YMEM_ERR_ALREADYFREE;
  uint32_t guard = (hd.flags & BLOCK_GUARD) ? 2 : 0;
  // A size of at least 16 makes "ends at or below the top" imply "starts below the top".
  if ((hd.flags & BLOCK_LARGE) || hd.size < 16 || at + hd.size > r->top ||
      hd.size < sizeof(BlockHeader) + hd.padding + guard)
    return YMEM_ERR_NOTBLOCK;
  *size     = hd.size - sizeof(BlockHeader) - hd.padding - guard;
  *guardBad = guard && !GuardIntact(DataOf(h) + *size);
  return 0;
}

// Second step of validation, the region's slot locked.
[[gnu::always_inline]] inline uint32_t Check(Region* r, const void* ptr, BlockRef* ref) {
  BlockHeader* h = HeaderOf(ptr);
  BlockHeader  hd;
  memcpy(&hd, h, sizeof hd);
  if (__builtin_expect(hd.signature != r->signature, 0))
    return YMEM_ERR_NOTBLOCK;
  if (__builtin_expect(hd.flags & BLOCK_LARGEHDR, 0))
    return CheckLarge(r, ptr, ref);
  size_t   size;
  bool     guardBad;
  uint32_t err = CheckSmall(r, h, hd, &size, &guardBad);
  if (err)
    return err;
  ref->region   = r;
  ref->data     = const_cast<void*>(ptr);
  ref->header   = h;
  ref->large    = false;
  ref->stub     = nullptr;
  ref->size     = size;
  ref->guardBad = guardBad;
  return 0;
}

// ---- region table ---------------------------------------------------------------------------

[[gnu::noinline, gnu::cold]] uint16_t TableInsert(Region* r) {
  LockGuard guard(s_tableLock);
  for (uint32_t i = 0; i < TABLE_SIZE - 1; ++i) {
    uint32_t index = 1 + (s_tableHint - 1 + i) % (TABLE_SIZE - 1);
    if (s_table[index].load(std::memory_order_relaxed))
      continue;
    s_table[index].store(r, std::memory_order_release);
    s_tableHint = index + 1;
    return (uint16_t)index;
  }
  return 0;
}

[[gnu::noinline, gnu::cold]] void TableRemove(uint16_t index) {
  LockGuard guard(s_tableLock);
  s_table[index].store(nullptr, std::memory_order_release);
}

// ---- regions (slot locked) ------------------------------------------------------------------

// A reservation with exactly `initial` bytes committed: a released one of the same size when
// there is one, else a fresh one. Null on failure.
void* TakeReservation(size_t reserve, size_t initial) {
  size_t had = 0;
  if (uint8_t* mem = (uint8_t*)RegionCacheTake(reserve, &had)) {
    bool ok = had == initial || (had > initial ? OsDecommit(mem + initial, had - initial)
                                               : OsCommit(mem + had, initial - had));
    if (ok)
      return mem;
    OsRelease(mem, reserve);
    return nullptr;
  }
  void* mem = OsReserve(reserve, REGION_ALIGN);
  if (mem && !OsCommit(mem, initial)) {
    OsRelease(mem, reserve);
    return nullptr;
  }
  return mem;
}

[[gnu::noinline, gnu::cold]] Region* CreateRegion(Slot& slot, uint32_t key, const char* name, int line, size_t reserve,
                     size_t step, size_t initial) {
  size_t nameLength = name ? strnlen(name, NAME_CHARS - 1) : 0;
  size_t firstOffset = FirstBlockOffset(nameLength);
  initial = RoundUp(initial > firstOffset ? initial : firstOffset + 16, OsPageSize());
  if (initial > reserve)
    initial = reserve;
  void* mem = TakeReservation(reserve, initial);
  if (!mem)
    return nullptr;
  Unpoison(mem, firstOffset);     // a released region's blocks may have lain there
  Region* r = new (mem) Region{};
  uint16_t index = TableInsert(r);
  if (!index) {
    OsRelease(mem, reserve);
    return nullptr;
  }
  r->key        = key;
  r->slot       = key & (SLOTS - 1);
  r->index      = index;
  r->signature  = (SIGNATURE << 16) | index;
  r->current    = 1;
  r->commitStep = RoundUp(step, OsPageSize());
  r->committed  = initial;
  r->reserved   = reserve;
  r->line       = line;
  r->name       = reinterpret_cast<char*>(r + 1);
  memcpy(r->name, name ? name : "", nameLength);
  r->name[nameLength] = 0;
  r->first = r->top = Base(r) + firstOffset;
  r->cacheEnd        = IsPrivate(key) ? r->first : Base(r) + reserve;
  Poison(r->first, (size_t)(Base(r) + r->committed - r->first));

  Region** link = &slot.chain;
  for (Region** l = &slot.chain; *l; l = &(*l)->next)
    if ((*l)->key == key) {
      link = l;
      break;
    }
  if (*link && (*link)->key == key)
    (*link)->current = 0;
  r->next = *link;
  *link   = r;
  return r;
}

[[gnu::noinline, gnu::cold]] void ReleaseRegion(Slot& slot, Region* r) {
  Region** link = &slot.chain;
  while (*link && *link != r)
    link = &(*link)->next;
  if (!*link)
    return;
  *link = r->next;
  if (r->current)
    for (Region* n = r->next; n; n = n->next)
      if (n->key == r->key) {
        n->current = 1;
        break;
      }
  Region* expected = r;
  s_pending.compare_exchange_strong(expected, nullptr);
  TableRemove(r->index);
  RegionCachePut(r, r->reserved, r->committed);
}

[[gnu::noinline]] bool CommitMore(Region* r, size_t want) {
  if (want > r->reserved)
    return false;
  size_t c = RoundUp(want, r->commitStep);
  if (c > r->reserved)
    c = r->reserved;
  if (!OsCommit(Base(r) + r->committed, c - r->committed))
    return false;
  Poison(Base(r) + r->committed, c - r->committed);
  r->committed = c;
  return true;
}

[[gnu::always_inline]] inline bool EnsureCommitted(Region* r, uint8_t* end) {
  size_t want = (size_t)(end - Base(r));
  return want <= r->committed || CommitMore(r, want);
}

[[gnu::always_inline]] inline void PushFree(Region* r, BlockHeader* b) {
  int c = ClassOf(b->size);
  FreeNext(b)    = r->freeList[c];
  r->freeList[c] = b;
  r->freeMask   |= 1u << c;
}

// Joins runs of adjacent free blocks and rebuilds the free lists in address order.
[[gnu::noinline, gnu::cold]] void Compact(Region* r) {
  BlockHeader* tails[CLASSES] = {};
  for (int c = 0; c < CLASSES; ++c)
    r->freeList[c] = nullptr;
  r->freeMask = 0;
  uint8_t* p = r->first;
  while (p < r->top) {
    BlockHeader* b = BlockAt(p);
    p += b->size;
    if (!(b->flags & BLOCK_FREE))
      continue;
    uint32_t joined = b->size;
    while (p < r->top && (BlockAt(p)->flags & BLOCK_FREE) && joined + BlockAt(p)->size <= MAX_BLOCK) {
      joined += BlockAt(p)->size;
      p += BlockAt(p)->size;
    }
    b->size     = (uint16_t)joined;
    FreeNext(b) = nullptr;
    int c = ClassOf(joined);
    if (tails[c])
      FreeNext(tails[c]) = b;
    else
      r->freeList[c] = b;
    tails[c]     = b;
    r->freeMask |= 1u << c;
  }
  r->fragmentation = 0;
}

// Early-accepting best fit from the block's class upwards; unlinks the block found.
[[gnu::always_inline]] inline BlockHeader* TakeFree(Region* r, uint32_t need) {
  int first = ClassOf(need);
  // A fragmented region is compacted before its free blocks are searched, so that runs of small
  // free blocks can serve a larger request. Without free blocks, compaction only resets the count.
  if (__builtin_expect(r->fragmentation > 3, 0) && !r->freeList[first]) {
    if (r->freeMask)
      Compact(r);
    r->fragmentation = 0;
  }
  if (!(r->freeMask >> first))
    return nullptr;
  for (uint32_t mask = r->freeMask >> first << first; mask; mask &= mask - 1) {
    int c = __builtin_ctz(mask);
    BlockHeader** bestLink   = nullptr;
    uint32_t      bestExcess = 0x7FFFFFFF;
    uint32_t      bound      = 16;
    for (BlockHeader** link = &r->freeList[c]; *link; link = &FreeNext(*link)) {
      uint32_t excess = (uint32_t)(*link)->size - need;
      if (excess >= bestExcess)
        continue;
      bestExcess = excess;
      bestLink   = link;
      if (excess < bound)
        break;
      bound += 4;
    }
    if (!bestLink)
      continue;
    BlockHeader* b = *bestLink;
    *bestLink      = FreeNext(b);
    if (!r->freeList[c])
      r->freeMask &= ~(1u << c);
    if (r->fragmentation > 0) {
      uint8_t* end = At(b) + b->size;
      if ((b->flags & BLOCK_PREVFREE) || (end != r->top && (BlockAt(end)->flags & BLOCK_FREE)))
        --r->fragmentation;
    }
    return b;
  }
  return nullptr;
}

// Cuts a taken free block of size S down to `need`; the rest becomes a free block of its own.
[[gnu::always_inline]] inline void Split(Region* r, BlockHeader* b, uint32_t need) {
  uint32_t size = b->size;
  uint8_t* end  = At(b) + size;
  b->size       = (uint16_t)need;
  if (end == r->top) {
    r->top         = At(b) + need;
    r->topPrevFree = 0;
    return;
  }
  if (size - need > 15) {
    BlockHeader* rest = BlockAt(At(b) + need);
    rest->size        = (uint16_t)(size - need);
    rest->padding     = 0;
    rest->flags       = BLOCK_FREE;
    rest->signature   = r->signature;
    PushFree(r, rest);
    return;
  }
  b->size = (uint16_t)size;
  BlockAt(end)->flags &= (uint8_t)~BLOCK_PREVFREE;
}

// A region with no block in use or cached (only bins may still hold it): the top goes back to
// the first block and the free lists are emptied; an unheld caller region awaits release.
[[gnu::always_inline]] inline void ResetRegion(Slot& slot, Region* r) {
  r->top           = r->first;
  r->topPrevFree   = 0;
  r->fragmentation = 0;
  if (r->freeMask) {
    r->freeMask = 0;
    for (int c = 0; c < CLASSES; ++c)
      r->freeList[c] = nullptr;
  }
  if (IsPrivate(r->key) || r->blocks)     // held by a bin: not released
    return;
  if (!slot.marked.load(std::memory_order_relaxed))
    slot.marked.store(1, std::memory_order_relaxed);
  if (s_pending.load(std::memory_order_relaxed) != r)
    s_pending.store(r, std::memory_order_relaxed);
}

// Puts a block back: marks it free and either returns it to the top or to its class list.
[[gnu::always_inline]] inline void ReturnBlock(Region* r, BlockHeader* b) {
  b->flags     = (uint8_t)(BLOCK_FREE | (b->flags & BLOCK_PREVFREE));
  uint8_t* end = At(b) + b->size;
  if (end == r->top) {
    r->top         = At(b);
    r->topPrevFree = b->flags & BLOCK_PREVFREE;
    return;
  }
  BlockHeader* next      = BlockAt(end);
  bool         neighbour = (b->flags & BLOCK_PREVFREE) || (next->flags & BLOCK_FREE);
  next->flags |= BLOCK_PREVFREE;
  PushFree(r, b);
  if (neighbour)
    ++r->fragmentation;
}

// The data mapping of a large block; its end meets a page end while debug or protect memory
// is on, with an inaccessible page behind it under protect memory. A kept mapping may be larger
// than the block: the block then sits at its start, laid out as in a mapping of its own size,
// and the rest is room to grow into. A growing block takes the roomiest kept mapping.
// A guarded mapping (protect memory) is never reused: its layout must keep the inaccessible page.
// `reused` tells the caller that the data holds an earlier block's bytes, not zeros.
[[gnu::noinline, gnu::cold]] uint8_t* MapLarge(Region* r, BlockHeader* stub, size_t n, uint32_t mode, bool growing,
                                               bool* reused) {
  size_t page      = OsPageSize();
  bool   protect   = mode & MODE_PROTECT;
  bool   atPageEnd = protect || (mode & MODE_GUARD);
  size_t guard     = protect ? page : 0;
  size_t layout    = atPageEnd ? RoundUp(n + sizeof(LargeHeader) + 15, page) : RoundUp(n + 32, page);
  size_t length    = layout;
  uint8_t* base    = guard ? nullptr : (uint8_t*)LargeCacheTake(layout, growing, &length);
  *reused          = base != nullptr;
  if (!base)
    base = (uint8_t*)OsMapGuarded(length, guard);
  if (!base)
    return nullptr;
  uint8_t* data = atPageEnd ? (uint8_t*)((uintptr_t)(base + layout - n) & ~(uintptr_t)15) : base + 32;
  LargeHeader* lh = LargeOf(data);
  size_t units    = (n + 0xFFFF) >> 16;
  lh->size        = n;
  lh->stub        = stub;
  lh->header      = {(uint16_t)(units > 0xFFFF ? 0xFFFF : units), 0, BLOCK_LARGE | BLOCK_LARGEHDR,
                     r->signature};
  LargeStub* st = StubOf(stub);
  st->data      = data;
  st->base      = base;
  st->length    = (length + guard) | (guard ? LARGE_GUARDED : 0);
  r->largeBytes += n;
  Poison(base, length);
  Unpoison(data, n);
  return data;
}

// Grows a large block to n bytes of data without copying it: within its mapping while that has
// room, else by extending the mapping where it lies, else (mayMove) by moving the mapping, which
// carries its pages along. A mapping grows to half again what is needed, so that a block grown
// in small steps is remapped a few times only. The block's data pointer, or null when it cannot
// grow so (a mapping with a guard page keeps its layout and always takes the copying path).
// A block grown in place keeps its start, so its end no longer meets a page end.
[[gnu::noinline]] void* GrowLarge(Region* r, const BlockRef& ref, size_t n, bool mayMove) {
  LargeStub* st = StubOf(ref.stub);
  if (st->length & LARGE_GUARDED)
    return nullptr;
  uint8_t* base   = (uint8_t*)st->base;
  size_t   length = MappingLength(st);
  size_t   offset = (size_t)((uint8_t*)ref.data - base);
  size_t   want   = offset + n;
  if (want > length) {
    size_t   page  = OsPageSize();
    size_t   exact = RoundUp(want, page);
    size_t   roomy = RoundUp(want + want / 2, page);
    uint8_t* moved = (uint8_t*)OsRemap(base, length, roomy, false);
    size_t   got   = roomy;
    if (!moved) {
      moved = (uint8_t*)OsRemap(base, length, exact, false);
      got   = exact;
    }
    if (!moved && mayMove) {
      moved = (uint8_t*)OsRemap(base, length, roomy, true);
      got   = roomy;
    }
    if (!moved)
      return nullptr;
    base       = moved;
    st->base   = base;
    st->length = got;
    st->data   = base + offset;
  }
  LargeHeader* lh = LargeOf(st->data);
  size_t units    = (n + 0xFFFF) >> 16;
  lh->size        = n;
  lh->header.size = (uint16_t)(units > 0xFFFF ? 0xFFFF : units);
  r->largeBytes  += n - ref.size;
  Unpoison(st->data, n);
  return st->data;
}

// The region that follows a full one of the same key: twice the reservation up to 256 MB.
[[gnu::noinline, gnu::cold]] Region* GrowKey(Slot& slot, Region* r) {
  size_t reserve = r->reserved < MAX_DOUBLING ? r->reserved * 2 : r->reserved;
  return CreateRegion(slot, r->key, r->name, r->line, reserve, reserve / 8, reserve / 8);
}

// Takes a block of `need` bytes: the best free one, else one carved from the top (from a new
// region of the key when the reservation is full; r follows it). Null when memory is exhausted.
[[gnu::always_inline]] inline BlockHeader* TakeBlock(Slot& slot, Region*& r, uint32_t need, uint8_t* prevFree) {
  if (BlockHeader* b = TakeFree(r, need)) {
    *prevFree = b->flags & BLOCK_PREVFREE;
    Split(r, b, need);
    return b;
  }
  uint8_t* top = r->top;
  if (__builtin_expect((size_t)(Base(r) + r->reserved - top) < need, 0)) {
    Region* fresh = GrowKey(slot, r);
    if (!fresh)
      return nullptr;
    r   = fresh;
    top = r->top;
  }
  if (!EnsureCommitted(r, top + need))
    return nullptr;
  r->top         = top + need;
  *prevFree      = r->topPrevFree;
  r->topPrevFree = 0;
  return BlockAt(top);
}

[[gnu::always_inline]] inline void CountAlloc(Slot& slot, Region* r, size_t n) {
  ++r->blocks;
  r->bytes += n;
  ++r->allocs;
  SlotAdd<size_t>(slot.bytes, n);
  SlotAdd<uint64_t>(slot.allocs, 1);
}

// A small block of n bytes; `mode` is the switch word read once by the caller.
[[gnu::always_inline]] inline void* AllocSmallLocked(Slot& slot, Region*& r, size_t n, uint8_t callerBits, bool zero,
                                                     bool fill, uint32_t mode) {
  bool     guard = mode & MODE_GUARD;
  uint32_t need  = BlockSizeFor(n, guard);
  uint8_t  prevFree;
  BlockHeader* b = TakeBlock(slot, r, need, &prevFree);
  if (!b)
    return nullptr;
  // The header in one store: a following read of any of its fields is forwarded whole.
  BlockHeader header = {(uint16_t)need, (uint8_t)(need - n - sizeof(BlockHeader) - (guard ? 2 : 0)),
                        (uint8_t)(prevFree | (guard ? BLOCK_GUARD : 0) | callerBits), r->signature};
  memcpy(b, &header, sizeof header);
  uint8_t* data = DataOf(b);
  if (guard)
    WriteGuard(data + n);
  CountAlloc(slot, r, n);
  Expose(b, need, n);
  if (zero)
    memset(data, 0, n);
  else if (fill && (mode & MODE_FILL))
    memset(data, FILL_NEW, n);
  return data;
}

// A large block: a stub in the region and the data in a mapping of its own.
[[gnu::noinline]] void* AllocLargeLocked(Slot& slot, Region*& r, size_t n, uint8_t callerBits, bool zero, bool fill,
                                         uint32_t mode, bool growing) {
  uint8_t      prevFree;
  BlockHeader* b = TakeBlock(slot, r, STUB_SIZE, &prevFree);
  if (!b)
    return nullptr;
  BlockHeader header = {(uint16_t)STUB_SIZE, 0, (uint8_t)(prevFree | BLOCK_LARGE | callerBits), r->signature};
  memcpy(b, &header, sizeof header);
  bool     reused;
  uint8_t* data = MapLarge(r, b, n, mode, growing, &reused);
  if (!data) {
    ReturnBlock(r, b);
    return nullptr;
  }
  CountAlloc(slot, r, n);
  if (fill && !zero && (mode & MODE_FILL))
    memset(data, FILL_NEW, n);
  else if (zero && reused)                    // a fresh mapping reads as zeros already
    memset(data, 0, n);
  return data;
}

// Allocates n bytes in region r (updated when a new region of the key is created). Null when
// memory is exhausted; the caller reports that after unlocking. `growing`: the new block of a
// resize to a larger size, which is likely to grow on.
[[gnu::always_inline]] inline void* AllocLocked(Slot& slot, Region*& r, size_t n, uint8_t callerBits, bool zero, bool fill,
                                                bool growing = false) {
  uint32_t mode = s_mode.load(std::memory_order_relaxed);
  if (__builtin_expect(n > MAX_SMALL || (mode & MODE_PROTECT), 0))
    return AllocLargeLocked(slot, r, n, callerBits, zero, fill, mode, growing);
  return AllocSmallLocked(slot, r, n, callerBits, zero, fill, mode);
}

[[gnu::always_inline]] inline void CountFree(Slot& slot, Region* r, BlockHeader* b, size_t n) {
  r->bytes -= n;
  --r->blocks;
  ++r->frees;
  SlotAdd<size_t>(slot.bytes, (size_t)0 - n);
  SlotAdd<uint64_t>(slot.frees, 1);
  ReturnBlock(r, b);
  if (r->blocks == r->pins)
    ResetRegion(slot, r);
}

[[gnu::noinline]] void FreeLargeLocked(Slot& slot, const BlockRef& ref) {
  Region*    r  = ref.region;
  LargeStub* st = StubOf(ref.stub);
  if (st->length & LARGE_GUARDED)
    OsRelease(st->base, MappingLength(st));   // a guard page's layout is never reused
  else
    LargeCachePut(st->base, MappingLength(st));
  r->largeBytes -= ref.size;
  CountFree(slot, r, ref.stub, ref.size);
}

[[gnu::always_inline]] inline void FreeLocked(Slot& slot, const BlockRef& ref, bool fill) {
  if (__builtin_expect(ref.large, 0)) {
    FreeLargeLocked(slot, ref);
    return;
  }
  if (fill && (s_mode.load(std::memory_order_relaxed) & MODE_FILL))
    memset(ref.data, FILL_FREE, ref.size);
  Poison(ref.header, ref.header->size);
  CountFree(slot, ref.region, ref.header, ref.size);
}

// Shrinks a small block in place; the cut-off part becomes free or returns to the top.
void Shrink(Region* r, BlockHeader* h, size_t n) {
  bool     guard = h->flags & BLOCK_GUARD;
  uint32_t need  = BlockSizeFor(n, guard);
  uint32_t size  = h->size;
  Expose(h, size, n);
  if (size - need > 15) {
    uint8_t* end = At(h) + size;
    if (end == r->top) {
      r->top         = At(h) + need;
      r->topPrevFree = 0;
    } else {
      BlockHeader* rest = BlockAt(At(h) + need);
      rest->size        = (uint16_t)(size - need);
      rest->padding     = 0;
      rest->flags       = BLOCK_FREE;
      rest->signature   = r->signature;
      BlockAt(end)->flags |= BLOCK_PREVFREE;
      PushFree(r, rest);
    }
    h->size = (uint16_t)need;
  }
  h->padding = (uint8_t)(h->size - n - sizeof(BlockHeader) - (guard ? 2 : 0));
  if (guard)
    WriteGuard(DataOf(h) + n);
}

// Grows a small block over the free blocks behind it or into the top area.
bool GrowInPlace(Region* r, BlockHeader* h, size_t n) {
  if (n > MAX_SMALL)
    return false;
  bool     guard = h->flags & BLOCK_GUARD;
  uint32_t need  = BlockSizeFor(n, guard);
  if (need > MAX_BLOCK)
    return false;
  if (h->size >= need) {
    h->padding = (uint8_t)(h->size - n - sizeof(BlockHeader) - (guard ? 2 : 0));
    if (guard)
      WriteGuard(DataOf(h) + n);
    Unpoison(DataOf(h), n);
    return true;
  }
  uint32_t acc      = h->size;
  uint8_t* q        = At(h) + acc;
  bool     absorbed = false;
  bool     tookTop  = false;
  while (acc < need) {
    if (q == r->top) {
      if (!EnsureCommitted(r, q + (need - acc)))
        return false;
      tookTop = true;
      break;
    }
    if (!(BlockAt(q)->flags & BLOCK_FREE))
      return false;
    acc     += BlockAt(q)->size;
    q       += BlockAt(q)->size;
    absorbed = true;
  }
  if (tookTop) {
    r->top         = At(h) + need;
    r->topPrevFree = 0;
    h->size        = (uint16_t)need;
  } else if (acc - need > 15) {
    h->size           = (uint16_t)need;
    BlockHeader* rest = BlockAt(At(h) + need);
    rest->size        = (uint16_t)(acc - need);
    rest->padding     = 0;
    rest->flags       = BLOCK_FREE;
    rest->signature   = r->signature;
  } else {
    h->size = (uint16_t)acc;
    if (q != r->top) {
      if (BlockAt(q)->flags & BLOCK_FREE && r->fragmentation > 0)
        --r->fragmentation;
      BlockAt(q)->flags &= (uint8_t)~BLOCK_PREVFREE;
    }
  }
  if (absorbed)
    Compact(r);     // drops the absorbed blocks from the free lists, lists the rest
  h->padding = (uint8_t)(h->size - n - sizeof(BlockHeader) - (guard ? 2 : 0));
  if (guard)
    WriteGuard(DataOf(h) + n);
  Unpoison(DataOf(h), n);
  return true;
}

// Takes the block for `need` bytes when the class list answers at its head with an exact fit
// (a best-fit walk would accept it at once) or when the class and every class above are empty
// and the committed top area holds it. False otherwise, with nothing changed.
[[gnu::always_inline]] inline bool TakeFast(Region* r, uint32_t need, BlockHeader** taken, uint8_t* prevFree) {
  int c = ClassOf(need);
  if (!(r->freeMask >> c)) {
    if (__builtin_expect(r->fragmentation > 3, 0)) {
      if (r->freeMask)         // compaction first: the general path
        return false;
      r->fragmentation = 0;    // what compacting a region without free blocks does
    }
    uint8_t* top = r->top;
    if ((size_t)(top + need - Base(r)) > r->committed)
      return false;
    r->top         = top + need;
    *prevFree      = r->topPrevFree;
    r->topPrevFree = 0;
    *taken         = BlockAt(top);
    return true;
  }
  BlockHeader* b = r->freeList[c];
  if (!b || b->size != need)
    return false;
  // TakeFree's unlinking and Split for an exact fit: the size stays, and the block behind it
  // (unless the top) loses its previous-free flag.
  BlockHeader* after = FreeNext(b);
  r->freeList[c]     = after;
  if (!after)
    r->freeMask &= ~(1u << c);
  uint8_t  flags = b->flags;
  uint8_t* end   = At(b) + need;
  if (end == r->top) {
    if (r->fragmentation > 0 && (flags & BLOCK_PREVFREE))
      --r->fragmentation;
    r->topPrevFree = 0;
  } else {
    BlockHeader* next = BlockAt(end);
    if (r->fragmentation > 0 && ((flags & BLOCK_PREVFREE) || (next->flags & BLOCK_FREE)))
      --r->fragmentation;
    next->flags &= (uint8_t)~BLOCK_PREVFREE;
  }
  *prevFree = flags & BLOCK_PREVFREE;
  *taken = b;
  return true;
}

// ---- per-thread caches (inside the owner's use, or emptied by another thread) ---------------

inline void ReleasePendingAfter(Region* used);
[[noreturn]] void FatalUnlock(Slot& slot, Region* r, const char* entry, const char* file, int line);

// Keys are hashes already: their low bits spread the call sites. The caller's flag bits (0x40,
// 0x80) move a kind to another quarter, so that the runtime's early blocks of "new" keep out of
// the way of the later ones.
inline uint32_t BinIndex(uint32_t key, uint32_t size, uint8_t flags) {
  return (key + (size >> 4) + (flags >> 1)) & (CACHE_BINS - 1);
}

// A bin that keeps meeting blocks of another kind gives way to them after this many meetings.
constexpr uint32_t CACHE_YIELD = 8;

inline void MarkUsed(ThreadCache& tc, CacheBin& bin, bool used) {
  size_t   i   = (size_t)(&bin - tc.bins);
  uint64_t bit = (uint64_t)1 << (i & 63);
  tc.used[i / 64] = used ? tc.used[i / 64] | bit : tc.used[i / 64] & ~bit;
}

// Hands a bin's counts and blocks to its region, whose slot is locked; `unpin` also drops the
// bin's hold on the region and leaves the bin unused.
void ApplyBinLocked(Slot& slot, ThreadCache& tc, CacheBin& bin, bool unpin) {
  Region*  r      = bin.region;
  uint64_t allocs = bin.Allocs();
  r->allocs += (uint32_t)allocs;
  r->frees  += (uint32_t)bin.frees;
  r->bytes  += (size_t)bin.bytes;
  SlotAdd<uint64_t>(slot.allocs, allocs);
  SlotAdd<uint64_t>(slot.frees, bin.frees);
  SlotAdd<size_t>(slot.bytes, (size_t)bin.bytes);
  for (BlockHeader* b = bin.head; b;) {
    BlockHeader* next = FreeNext(b);
    b->padding        = 0;
    ReturnBlock(r, b);
    --r->blocks;
    b = next;
  }
  bin.head  = nullptr;
  bin.kind &= ~0xFFu;
  bin.frees = bin.taken = 0;
  bin.bytes = 0;
  if (unpin) {
    --r->blocks;
    --r->pins;
    bin.region = nullptr;
    MarkUsed(tc, bin, false);
  }
  if (r->blocks == r->pins)
    ResetRegion(slot, r);
}

// Empties a bin that grew too full. When its region then holds hardly more than the bin could,
// the region is being emptied: the bin drains (its next frees go to the heap), so that the
// region's last free finds it empty and resets it, as it would without the cache.
[[gnu::noinline]] void SpillBin(ThreadCache& tc, CacheBin& bin) {
  Region*   r = bin.region;
  Slot&     slot = s_slots[r->slot];
  LockGuard guard(slot.lock);
  ApplyBinLocked(slot, tc, bin, false);
  if (r->blocks - r->pins <= CACHE_DEPTH)
    bin.kind = BinKind(bin.Size(), BIN_DRAINING);
}

inline bool Draining(const CacheBin& bin, const Region* r) {
  return bin.region == r && (bin.kind >> 24) == BIN_DRAINING;
}

[[gnu::noinline]] void EmptyBin(ThreadCache& tc, CacheBin& bin, bool unpin) {
  if (!bin.region)
    return;
  Slot&     slot = s_slots[bin.region->slot];
  LockGuard guard(slot.lock);
  ApplyBinLocked(slot, tc, bin, unpin);
}

// Gives the bin to region r for blocks of one size and flag set, emptying what it held.
void PinLocked(ThreadCache& tc, CacheBin& bin, Region* r, uint32_t size, uint8_t flags) {
  ++r->blocks;
  ++r->pins;
  bin.region = r;
  bin.key    = r->key;
  bin.kind   = BinKind(size, flags);
  bin.misses = 0;
  MarkUsed(tc, bin, true);
}

[[gnu::noinline]] void ClaimBin(ThreadCache& tc, CacheBin& bin, Region* r, uint32_t size, uint8_t flags) {
  EmptyBin(tc, bin, true);
  Slot&     slot = s_slots[r->slot];
  LockGuard guard(slot.lock);
  PinLocked(tc, bin, r, size, flags);
}

// A block of `need` bytes from region r itself, never from a new region of the key.
inline BlockHeader* TakeBlockHere(Region* r, uint32_t need, uint8_t* prevFree) {
  if (BlockHeader* b = TakeFree(r, need)) {
    *prevFree = b->flags & BLOCK_PREVFREE;
    Split(r, b, need);
    return b;
  }
  uint8_t* top = r->top;
  if ((size_t)(Base(r) + r->reserved - top) < need || !EnsureCommitted(r, top + need))
    return nullptr;
  r->top         = top + need;
  *prevFree      = r->topPrevFree;
  r->topPrevFree = 0;
  return BlockAt(top);
}

// Hands the calling thread's cached blocks of region r back to it, so that a block being grown
// can take its free neighbours.
[[gnu::noinline]] void ReturnCachedOf(Region* r) {
  ThreadCache& tc = t_blocks;
  if (tc.state != CACHE_LIVE || !CacheEnter(tc))
    return;
  for (int w = 0; w < CACHE_BINS / 64; ++w)
    for (uint64_t bits = tc.used[w]; bits; bits &= bits - 1) {
      CacheBin& bin = tc.bins[w * 64 + __builtin_ctzll(bits)];
      if (bin.region == r && bin.Count())
        EmptyBin(tc, bin, false);
    }
  CacheLeave(tc);
}

// Pops the head of a bin for a caller; the cache is left.
[[gnu::always_inline]] inline void* PopBlock(ThreadCache& tc, CacheBin& bin, size_t n, uint32_t need, uint32_t flags,
                                             uint32_t mode) {
  bool         guard = mode & MODE_GUARD;
  BlockHeader* b     = bin.head;
  bin.head           = FreeNext(b);
  --bin.kind;
  bin.bytes += (int64_t)n;
  CacheLeave(tc);
  uint8_t* data = DataOf(b);
  b->padding    = (uint8_t)(need - n - sizeof(BlockHeader) - (guard ? 2 : 0));
  if (guard)
    WriteGuard(data + n);
  Expose(b, need, n);
  if (flags & YMEM_ZEROFILL)
    memset(data, 0, n);
  else if ((mode & MODE_FILL) && !(flags & YMEM_OVERWRITTEN))
    memset(data, FILL_NEW, n);
  return data;
}

// A miss of the calling thread's cache (entered) for a small block of `key`: the block comes from
// the key's current region under its slot's lock. While one thread alone takes from the region,
// that is the heap's own allocation, placed where the heap places it. Once threads take turns,
// a few adjacent blocks are taken into the bin and the last of them handed out: the blocks a
// thread keeps using then share cache lines with its own blocks, not with another thread's.
// Null when the heap's general path must serve it (the key has no region yet).
[[gnu::noinline]] void* AllocMiss(ThreadCache& tc, CacheBin& bin, uint32_t key, size_t n, uint32_t flags,
                                  uint32_t mode) {
  bool     guard = mode & MODE_GUARD;
  uint32_t need  = BlockSizeFor(n, guard);
  uint8_t  bits  = (uint8_t)((guard ? BLOCK_GUARD : 0) | CallerBits(flags));
  bool other = bin.region && (bin.key != key || (bin.kind & ~0xFFu) != BinKind(need, bits));
  if (other && (!bin.Count() || ++bin.misses >= CACHE_YIELD))
    EmptyBin(tc, bin, true);     // another kind's bin, empty or in the way: its counts go home
  Slot& slot = s_slots[key & (SLOTS - 1)];
  slot.lock.Acquire();
  Region* r = FindKey(slot, key);
  if (!r) {
    slot.lock.Release();
    CacheLeave(tc);
    return nullptr;
  }
  bool turns  = r->refiller && r->refiller != &tc;
  r->refiller = &tc;
  bool empty  = !bin.region || !bin.Count();
  if (turns && empty) {
    if (bin.region != r) {
      if (bin.region)
        ApplyBinLocked(slot, tc, bin, true);     // an older region of the same key, same slot
      PinLocked(tc, bin, r, need, bits);
    }
    bin.kind = (bin.kind & 0xFFu) | BinKind(need, bits);
    uint32_t want = 512 / need < 2 ? 2 : 512 / need > 8 ? 8 : 512 / need;
    for (uint32_t i = 0; i < want; ++i) {
      uint8_t      prevFree;
      BlockHeader* b = TakeBlockHere(r, need, &prevFree);
      if (!b)
        break;
      BlockHeader header = {(uint16_t)need, PADDING_CACHED, (uint8_t)(prevFree | bits), r->signature};
      memcpy(b, &header, sizeof header);
      ++r->blocks;
      FreeNext(b) = bin.head;
      bin.head    = b;
      ++bin.kind;
      ++bin.taken;
    }
    if (bin.Count()) {
      slot.lock.Release();
      return PopBlock(tc, bin, n, need, flags, mode);
    }
  }
  uint8_t      prevFree;
  BlockHeader* b;
  if (TakeFast(r, need, &b, &prevFree)) {     // the heap's own answer, as its short path finds it
    BlockHeader header = {(uint16_t)need, (uint8_t)(need - n - sizeof(BlockHeader) - (guard ? 2 : 0)),
                          (uint8_t)(prevFree | bits), r->signature};
    memcpy(b, &header, sizeof header);
    if (guard)
      WriteGuard(DataOf(b) + n);
    CountAlloc(slot, r, n);
    slot.lock.Release();
    CacheLeave(tc);
    Expose(b, need, n);
    uint8_t* data = DataOf(b);
    if (flags & YMEM_ZEROFILL)
      memset(data, 0, n);
    else if ((mode & MODE_FILL) && !(flags & YMEM_OVERWRITTEN))
      memset(data, FILL_NEW, n);
    ReleasePendingAfter(r);
    return data;
  }
  void* p = AllocSmallLocked(slot, r, n, CallerBits(flags), (flags & YMEM_ZEROFILL) != 0, !(flags & YMEM_OVERWRITTEN),
                             mode);
  if (!p)
    FatalUnlock(slot, r, "YMemAlloc()", nullptr, -1);
  slot.lock.Release();
  CacheLeave(tc);
  ReleasePendingAfter(r);
  return p;
}

// A small block of n bytes for `key` from the calling thread's cache, or null when the heap's
// general path must serve it.
[[gnu::always_inline]] inline void* CacheAlloc(uint32_t key, size_t n, uint32_t flags, uint32_t mode) {
  bool     guard = mode & MODE_GUARD;
  uint32_t need  = BlockSizeFor(n, guard);
  if (need > CACHE_MAX_BLOCK)
    return nullptr;
  ThreadCache& tc = t_blocks;
  if (__builtin_expect(tc.state != CACHE_LIVE, 0) && !CacheRegister())
    return nullptr;
  uint8_t   bits = (uint8_t)((guard ? BLOCK_GUARD : 0) | CallerBits(flags));
  CacheBin& bin  = tc.bins[BinIndex(key, need, bits)];
  if (__builtin_expect(!CacheEnter(tc), 0))
    return nullptr;
  if (__builtin_expect(bin.key != key || bin.kind - BinKind(need, bits) - 1 >= 0xFF, 0))
    return AllocMiss(tc, bin, key, n, flags, mode);
  return PopBlock(tc, bin, n, need, flags, mode);
}

// Takes a freed small block of a caller region into the calling thread's cache; false when the
// heap must take it. The block passed the checks of the free path.
[[gnu::always_inline]] inline bool CacheFree(Region* r, BlockHeader* h, uint32_t size, uint8_t flags, size_t n,
                                             uint32_t mode) {
  ThreadCache& tc = t_blocks;
  if (__builtin_expect(tc.state != CACHE_LIVE, 0) && !CacheRegister())
    return false;
  if (mode & MODE_FILL)
    memset(DataOf(h), FILL_FREE, n);
  if (__builtin_expect(!CacheEnter(tc), 0))
    return false;
  uint8_t   bits = flags & (uint8_t)~BLOCK_PREVFREE;
  CacheBin& bin  = tc.bins[BinIndex(r->key, size, bits)];
  // A bin holding blocks of another kind or region keeps them: this block goes to the heap.
  if (__builtin_expect(bin.region != r || (bin.kind & ~0xFFu) != BinKind(size, bits), 0)) {
    if (Draining(bin, r) || (bin.Count() && ++bin.misses < CACHE_YIELD)) {
      CacheLeave(tc);
      return false;
    }
    ClaimBin(tc, bin, r, size, bits);
  }
  Poison(h, size);
  h->padding = PADDING_CACHED;
  FreeNext(h) = bin.head;
  bin.head    = h;
  ++bin.frees;
  bin.bytes -= (int64_t)n;
  if (__builtin_expect((++bin.kind & 0xFF) > CACHE_DEPTH, 0))
    SpillBin(tc, bin);
  CacheLeave(tc);
  return true;
}

// After an allocation: releases the empty caller regions of every marked slot, unless the one
// pending is the region just used.
[[gnu::noinline]] void ReleasePending(Region* pending) {
  if (!s_pending.compare_exchange_strong(pending, nullptr))
    return;
  for (Slot& slot : s_slots) {
    if (!slot.marked.load(std::memory_order_relaxed) || !slot.marked.exchange(0))
      continue;
    LockGuard guard(slot.lock);
    for (Region* r = slot.chain; r;) {
      Region* next = r->next;
      if (r->blocks == 0 && !IsPrivate(r->key))
        ReleaseRegion(slot, r);
      r = next;
    }
  }
}

[[gnu::always_inline]] inline void ReleasePendingAfter(Region* used) {
  Region* pending = s_pending.load(std::memory_order_relaxed);
  if (pending && pending != used)
    ReleasePending(pending);
}

[[noreturn, gnu::noinline, gnu::cold]] void FatalUnlock(Slot& slot, Region* r, const char* entry, const char* file, int line) {
  char name[NAME_CHARS];
  snprintf(name, sizeof name, "%s", r ? r->name : (file ? file : ""));
  if (r)
    line = r->line;
  slot.lock.Release();
  FatalOutOfMemory(entry, name, line);
}

size_t FirstReserve(size_t n, const char* name) {
  size_t head = FirstBlockOffset(name ? strnlen(name, NAME_CHARS - 1) : 0);
  return (n <= MAX_SMALL && head + BlockSizeFor(n, true) > FIRST_RESERVE) ? 2 * FIRST_RESERVE : FIRST_RESERVE;
}

// A key without a region: a call site gets its first region; a heap handle without a region
// is a fatal invalid-handle report. Called and left with the slot locked.
[[gnu::noinline, gnu::cold]] Region* FirstRegion(Slot& slot, uint32_t key, size_t n, const char* file, int line,
                                                 const char* entry, bool callSite) {
  if (!callSite) {
    slot.lock.Release();
    YErrSetLastError(YERR_INVALID_HANDLE);
    YErrReportError(YERR_INVALID_HANDLE, entry, YERR_KIND_FUNCTION, nullptr, 0, 1);
    _exit(1);
  }
  Region* r = CreateRegion(slot, key, file, line, FirstReserve(n, file), FIRST_COMMIT, FIRST_COMMIT);
  if (!r)
    FatalUnlock(slot, nullptr, entry, file, line);
  return r;
}

// Allocation from the current region of a key.
[[gnu::always_inline]] inline void* AllocKey(uint32_t key, size_t n, uint32_t flags, const char* file, int line,
                                             const char* entry, bool callSite) {
  Slot& slot = s_slots[key & (SLOTS - 1)];
  if (__builtin_expect(n > (size_t)PTRDIFF_MAX, 0))
    FatalOutOfMemory(entry, file, line);
  slot.lock.Acquire();
  Region* r = FindKey(slot, key);
  if (__builtin_expect(!r, 0))
    r = FirstRegion(slot, key, n, file, line, entry, callSite);
  void* p = AllocLocked(slot, r, n, CallerBits(flags), (flags & YMEM_ZEROFILL) != 0, !(flags & YMEM_OVERWRITTEN));
  if (__builtin_expect(!p, 0))
    FatalUnlock(slot, r, entry, file, line);
  slot.lock.Release();
  ReleasePendingAfter(r);
  return p;
}

void* AllocAnew(const uint32_t* heap, size_t n, uint32_t flags, const char* file, int line, const char* entry) {
  if (heap)
    return AllocKey(*heap, n, flags, nullptr, -1, entry, false);
  return AllocKey(CallerKey(file, line), n, flags, file, line, entry, true);
}

// The failures of a free, reported once no lock is held.
[[gnu::noinline, gnu::cold]] int FreeFailed(uint32_t err, const char* entry, const char* file, int line) {
  ReportMemError(err, entry, file, line);
  return 0;
}

[[gnu::always_inline]] inline int FreeImpl(void* ptr, const char* file, int line, const char* entry,
                                           const uint32_t* heap) {
  Region*  r;
  uint32_t err = Locate(ptr, &r);
  if (__builtin_expect(err != 0, 0))
    return FreeFailed(err, entry, file, line);
  Slot&    slot = s_slots[r->slot];
  BlockRef ref;
  slot.lock.Acquire();
  err = Check(r, ptr, &ref);
  if (__builtin_expect(err != 0, 0)) {
    slot.lock.Release();
    return FreeFailed(err, entry, file, line);
  }
  if (heap && r->key != *heap) {
    slot.lock.Release();
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return 0;
  }
  FreeLocked(slot, ref, true);
  slot.lock.Release();
  if (__builtin_expect(ref.guardBad, 0))
    FreeFailed(YMEM_ERR_GUARD, entry, file, line);
  return 1;
}

void* ReAllocImpl(void* ptr, size_t n, const char* file, int line, uint32_t flags, const char* entry,
                  const uint32_t* heap) {
  uint32_t allocFlags = flags & ~YMEM_INPLACE;
  if (!ptr)
    return AllocAnew(heap, n, allocFlags, file, line, entry);
  if (n > (size_t)PTRDIFF_MAX)
    FatalOutOfMemory(entry, file, line);
  Region*  r;
  BlockRef ref;
  uint32_t err = LocatePointer(ptr, &r);
  Slot*    slot = err ? nullptr : &s_slots[r->slot];
  if (slot) {
    slot->lock.Acquire();
    err = CheckLocked(r, ptr, &ref);
    if (err)
      slot->lock.Release();
  }
  if (err) {
    ReportMemError(err, entry, file, line);
    return AllocAnew(heap, n, allocFlags, file, line, entry);
  }
  if (heap && r->key != *heap) {
    slot->lock.Release();
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return nullptr;
  }
  size_t cur     = ref.size;
  bool   inPlace = false;
  void*  result  = ptr;
  if (!s_shuffle.load(std::memory_order_relaxed)) {
    if (ref.large) {
      if (n > cur && (result = GrowLarge(r, ref, n, !(flags & YMEM_INPLACE))))
        inPlace = true;
      else
        result = ptr;
    } else if (n < cur) {
      Shrink(r, ref.header, n);
      inPlace = true;
    } else if (n > cur) {
      inPlace = GrowInPlace(r, ref.header, n);
      if (!inPlace && t_blocks.AnyUsed()) {
        // The neighbours may be blocks this thread freed into its cache: hand them back, retry.
        slot->lock.Release();
        ReturnCachedOf(r);
        slot->lock.Acquire();
        inPlace = GrowInPlace(r, ref.header, n);
      }
    }
  }
  Region* used = r;
  if (inPlace) {
    // A moved mapping counts as the moving path does: an allocation and a free.
    ++r->reallocs;
    ++r->allocs;
    if (result != ptr) {
      ++r->frees;
      SlotAdd<uint64_t>(slot->allocs, 1);
      SlotAdd<uint64_t>(slot->frees, 1);
    }
    r->bytes += n - cur;
    SlotAdd<size_t>(slot->bytes, n - cur);
  } else {
    if (flags & YMEM_INPLACE) {
      slot->lock.Release();
      if (ref.guardBad)
        ReportMemError(YMEM_ERR_GUARD, entry, file, line);
      return nullptr;
    }
    used         = FindCurrent(*slot, r->key);
    uint8_t bits = (ref.large ? ref.stub->flags : ref.header->flags) & (BLOCK_NOTLEAK | BLOCK_KEEP);
    result       = AllocLocked(*slot, used, n, bits, false, false, n > cur);
    if (!result)
      FatalUnlock(*slot, used, entry, file, line);
    memcpy(result, ptr, n < cur ? n : cur);
    FreeLocked(*slot, ref, true);
    ++used->reallocs;
  }
  if (n > cur) {
    if (flags & YMEM_ZEROFILL)
      memset((uint8_t*)result + cur, 0, n - cur);
    else if (s_fill.load(std::memory_order_relaxed))
      memset((uint8_t*)result + cur, FILL_NEW, n - cur);
  }
  slot->lock.Release();
  if (ref.guardBad)
    ReportMemError(YMEM_ERR_GUARD, entry, file, line);
  if (result != ptr)
    ReleasePendingAfter(used);
  return result;
}

intptr_t SizeImpl(const void* ptr, const char* file, int line, const char* entry, const uint32_t* heap) {
  Region*  r;
  uint32_t err = LocatePointer(ptr, &r);
  if (err) {
    ReportMemError(err, entry, file, line);
    return -1;
  }
  Slot&    slot = s_slots[r->slot];
  BlockRef ref;
  slot.lock.Acquire();
  err = CheckLocked(r, ptr, &ref);
  uint32_t key = r->key;
  slot.lock.Release();
  if (err) {
    ReportMemError(err, entry, file, line);
    return -1;
  }
  if (ref.guardBad)
    ReportMemError(YMEM_ERR_GUARD, entry, file, line);
  if (heap && key != *heap) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return -1;
  }
  return (intptr_t)ref.size;
}

// ---- exit walk ------------------------------------------------------------------------------

// Frees every block of a region except kept ones, counting those that are leaks. Tells
// whether a kept block remains.
[[gnu::noinline, gnu::cold]] bool ExitWalkRegion(Slot& slot, Region* r, uint32_t* leaks) {
  bool     kept = false;
  uint8_t* p    = r->first;
  while (p < r->top) {
    BlockHeader* b    = BlockAt(p);
    uint8_t*     next = p + b->size;
    if (b->flags & BLOCK_KEEP)
      kept = true;
    else if (!(b->flags & BLOCK_FREE) && !IsCached(b)) {     // a cache left full by a thread inside it
      if (!(b->flags & BLOCK_NOTLEAK))
        ++*leaks;
      FreeLocked(slot, RefOfHeader(r, b), false);
    }
    p = next;
  }
  return kept;
}

struct ExitVisit {
  char     name[NAME_CHARS];
  int      line;
  uint32_t leaks;
  bool     released;
  bool     leakedHandle;
};

[[gnu::noinline, gnu::cold]] void MarkForExit(Slot& slot, const uint32_t* key) {
  LockGuard guard(slot.lock);
  for (Region* r = slot.chain; r; r = r->next)
    r->exitPending = !key || r->key == *key;
}

// Visits the next region marked for the running exit walk; false when none is left. Regions
// made while the reports run are not visited, so a handler that allocates cannot loop.
[[gnu::noinline, gnu::cold]] bool ExitNext(Slot& slot, bool atExit, ExitVisit* v) {
  LockGuard guard(slot.lock);
  Region*   r = slot.chain;
  while (r && !r->exitPending)
    r = r->next;
  if (!r)
    return false;
  r->exitPending = 0;
  snprintf(v->name, sizeof v->name, "%s", r->name);
  v->line         = r->line;
  v->leaks        = 0;
  bool kept       = ExitWalkRegion(slot, r, &v->leaks);
  v->leakedHandle = atExit && IsPrivate(r->key) && r->current && !kept;
  v->released     = !kept;
  if (!kept)
    ReleaseRegion(slot, r);
  return true;
}

// Exit walk of one slot (or of one key's regions in it); reports once no lock is held.
[[gnu::noinline, gnu::cold]] bool ExitWalkSlot(Slot& slot, const uint32_t* key, bool atExit) {
  bool      released = false;
  ExitVisit v;
  MarkForExit(slot, key);
  while (ExitNext(slot, atExit, &v)) {
    released |= v.released;
    for (uint32_t i = 0; i < v.leaks; ++i)
      ReportLeak(v.name, v.line);
    if (v.leakedHandle) {
      char detail[NAME_CHARS + 16];
      snprintf(detail, sizeof detail, "%s, %i", v.name, v.line);
      YErrReportLeakedHandle("HYHEAP", detail);
    }
  }
  return released;
}

}  // namespace

// ---- shared internals -----------------------------------------------------------------------

void Lock::AcquireSlow() {
  for (int round = 0;; ++round) {
    if (!m_state.load(std::memory_order_relaxed) && !m_state.exchange(1, std::memory_order_acquire))
      return;
    if (round < 2000) {
      for (int i = 0, n = 1 << (round < 6 ? round : 6); i < n; ++i)
        __builtin_ia32_pause();
    } else {
      sched_yield();
    }
  }
}

uint32_t CallerKey(const char* file, int line)                   { return KeyOf(file, line); }
Region*  FindCurrent(Slot& slot, uint32_t key)                   { return FindKey(slot, key); }
uint32_t LocatePointer(const void* ptr, Region** region)         { return Locate(ptr, region); }
uint32_t CheckLocked(Region* r, const void* ptr, BlockRef* ref)  { return Check(r, ptr, ref); }

void CacheEmptyAll(ThreadCache& tc) {
  for (int w = 0; w < CACHE_BINS / 64; ++w)
    while (uint64_t bits = tc.used[w])
      EmptyBin(tc, tc.bins[w * 64 + __builtin_ctzll(bits)], true);
}

BlockRef RefOfHeader(Region* r, BlockHeader* b) {
  BlockRef ref{};
  ref.region = r;
  if (b->flags & BLOCK_LARGE) {
    ref.large  = true;
    ref.stub   = b;
    ref.data   = StubOf(b)->data;
    ref.header = HeaderOf(ref.data);
    ref.size   = (size_t)LargeOf(ref.data)->size;
  } else {
    ref.header = b;
    ref.data   = DataOf(b);
    ref.size   = SmallDataSize(b);
  }
  return ref;
}

// ---- fast paths of YMemAlloc and YMemFree --------------------------------------------------
//
// The common cases taken without a frame: no calls except tail calls. Any other case (not
// started, a cold or changed call site, a large block, zero or pattern fills, a busy lock, a
// region to create or grow, a free-list search, an invalid pointer) leaves before anything
// has changed and runs the general path from the start.

namespace {

// `cached`: the calling thread's cache was tried already.
[[gnu::noinline]] void* AllocGeneral(size_t n, const char* file, int line, uint32_t flags, bool cached = false) {
  EnsureStarted();
  uint32_t key  = KeyOf(file, line);
  uint32_t mode = s_mode.load(std::memory_order_relaxed);
  if (!cached && n <= CACHE_MAX_BLOCK && (mode & (MODE_STARTED | MODE_PROTECT | MODE_NOBLOCKS)) == MODE_STARTED)
    if (void* p = CacheAlloc(key, n, flags, mode))
      return p;
  return AllocKey(key, n, flags, file, line, "YMemAlloc()", true);
}

[[gnu::noinline]] void* AllocThenRelease(void* data, Region* pending) {
  ReleasePending(pending);
  return data;
}

[[gnu::noinline]] int FreeGeneral(void* ptr, const char* file, int line) {
  EnsureStarted();
  return FreeImpl(ptr, file, line, "YMemFree()", nullptr);
}

[[gnu::noinline, gnu::cold]] int FreedWithBadGuard(const char* file, int line) {
  ReportMemError(YMEM_ERR_GUARD, "YMemFree()", file, line);
  return 1;
}

[[gnu::noinline]] void* FillNew(uint8_t* data, size_t n, uint32_t flags) {
  if ((flags & (YMEM_ZEROFILL | YMEM_OVERWRITTEN)) == YMEM_OVERWRITTEN)
    return data;
  return memset(data, (flags & YMEM_ZEROFILL) ? 0 : FILL_NEW, n);
}

// A small block of a caller heap, which a thread's cache may take. Without the slot lock the
// top is not read: the block must lie inside the reservation.
[[gnu::always_inline]] inline bool Cacheable(Region* r, uint8_t* at, uint32_t size, uint32_t mode) {
  return size <= CACHE_MAX_BLOCK && at + size <= r->cacheEnd && !(mode & MODE_NOBLOCKS);
}

// The free of a block that a thread's cache may take, with every case of its own: registration,
// fill patterns, a damaged guard word, claiming or emptying a bin. Falls back to the heap.
[[gnu::noinline]] int FreeCached(void* ptr, const char* file, int line) {
  Region*  r;
  uint32_t mode = s_mode.load(std::memory_order_relaxed);
  if (Locate(ptr, &r))
    return FreeGeneral(ptr, file, line);
  BlockHeader* h    = HeaderOf(ptr);
  BlockHeader  hd   = *h;
  int          size = DataSizeOf(hd.size, hd.padding, hd.flags);
  if (hd.signature != r->signature || (hd.flags & (BLOCK_FREE | BLOCK_LARGE | BLOCK_LARGEHDR)) || At(h) < r->first ||
      hd.size < 16 || size < 0 || hd.padding == PADDING_CACHED || !Cacheable(r, At(h), hd.size, mode))
    return FreeGeneral(ptr, file, line);
  bool guardBad = (hd.flags & BLOCK_GUARD) && !GuardIntact((const uint8_t*)ptr + size);
  if (!CacheFree(r, h, hd.size, hd.flags, (size_t)size, mode))
    return FreeGeneral(ptr, file, line);
  if (guardBad)
    return FreedWithBadGuard(file, line);
  return 1;
}


// The heap's own short path for a small block that no cache holds: the slot lock taken at once
// and the block found by TakeFast; anything else runs the general path from the start.
[[gnu::noinline]] void* AllocHeapFast(size_t bytes, const char* file, int line, uint32_t flags, uint32_t key,
                                      uint32_t mode) {
  bool     guard = mode & MODE_GUARD;
  uint32_t need  = BlockSizeFor(bytes, guard);
  if ((mode & MODE_FILL) || (flags & YMEM_ZEROFILL))
    return AllocGeneral(bytes, file, line, flags, true);
  Slot& slot = s_slots[key & (SLOTS - 1)];
  if (__builtin_expect(!slot.lock.TryAcquire(), 0))
    return AllocGeneral(bytes, file, line, flags, true);
  Region*      r = FindKey(slot, key);
  uint8_t      prevFree;
  BlockHeader* b;
  if (__builtin_expect(!r || !TakeFast(r, need, &b, &prevFree), 0)) {
    slot.lock.Release();
    return AllocGeneral(bytes, file, line, flags, true);
  }
  // The header in one store: a following read of any of its fields is forwarded whole.
  BlockHeader header = {(uint16_t)need, (uint8_t)(need - bytes - sizeof(BlockHeader) - (guard ? 2 : 0)),
                        (uint8_t)(prevFree | (guard ? BLOCK_GUARD : 0) | CallerBits(flags)), r->signature};
  memcpy(b, &header, sizeof header);
  uint8_t* data = DataOf(b);
  if (guard)
    WriteGuard(data + bytes);
  Expose(b, need, bytes);
  CountAlloc(slot, r, bytes);
  slot.lock.Release();
  Region* pending = s_pending.load(std::memory_order_relaxed);
  if (__builtin_expect(pending && pending != r, 0))
    return AllocThenRelease(data, pending);
  return data;
}

// The heap's own short path of a free that no cache takes, for a block of region r whose
// header passed the unlocked checks; anything unusual runs the general path from the start.
[[gnu::noinline]] int FreeHeapFast(void* ptr, const char* file, int line, Region* r) {
  BlockHeader* h    = HeaderOf(ptr);
  uint8_t*     at   = At(h);
  Slot&        slot = s_slots[r->slot];
  if (__builtin_expect(!slot.lock.TryAcquire(), 0))
    return FreeGeneral(ptr, file, line);
  // The checks of CheckSmall, accepting the same blocks: a block that ends at or below the
  // top lies inside the committed part.
  BlockHeader hd;
  memcpy(&hd, h, sizeof hd);
  int size = DataSizeOf(hd.size, hd.padding, hd.flags);
  if (__builtin_expect(hd.signature != r->signature || (hd.flags & (BLOCK_FREE | BLOCK_LARGE | BLOCK_LARGEHDR)) ||
                       hd.size < 16 || at + hd.size > r->top || size < 0 || hd.padding == PADDING_CACHED, 0)) {
    slot.lock.Release();
    return FreeGeneral(ptr, file, line);
  }
  bool guardBad = (hd.flags & BLOCK_GUARD) && !GuardIntact((const uint8_t*)ptr + size);
  Poison(h, hd.size);
  // ReturnBlock and the counts of CountFree, from the header already read.
  uint8_t  prevFree = hd.flags & BLOCK_PREVFREE;
  uint8_t* end      = at + hd.size;
  h->flags          = (uint8_t)(BLOCK_FREE | prevFree);
  if (end == r->top) {
    r->top         = at;
    r->topPrevFree = prevFree;
  } else {
    BlockHeader* next      = BlockAt(end);
    bool         neighbour = prevFree || (next->flags & BLOCK_FREE);
    next->flags |= BLOCK_PREVFREE;
    PushFree(r, h);
    if (neighbour)
      ++r->fragmentation;
  }
  r->bytes -= (size_t)size;
  ++r->frees;
  SlotAdd<size_t>(slot.bytes, (size_t)0 - (size_t)size);
  SlotAdd<uint64_t>(slot.frees, 1);
  if (--r->blocks == r->pins)
    ResetRegion(slot, r);
  slot.lock.Release();
  if (__builtin_expect(guardBad, 0))
    return FreedWithBadGuard(file, line);
  return 1;
}

// A miss of the short path below, the cache entered: the bin is found again here, so that the
// short path keeps fewer values alive.
[[gnu::noinline]] void* AllocMissed(size_t bytes, const char* file, int line, uint32_t flags, uint32_t key,
                                    uint32_t mode) {
  bool         guard = mode & MODE_GUARD;
  uint8_t      bits  = (uint8_t)((guard ? BLOCK_GUARD : 0) | CallerBits(flags));
  ThreadCache& tc    = t_blocks;
  CacheBin&    bin   = tc.bins[BinIndex(key, BlockSizeFor(bytes, guard), bits)];
  if (void* p = AllocMiss(tc, bin, key, bytes, flags, mode))
    return p;
  return AllocGeneral(bytes, file, line, flags, true);
}

// The short paths for a small block of a call site whose key is known: the block the thread
// freed last of this kind, else the heap's own short path; anything else takes the general path.
[[gnu::always_inline]] inline void* AllocKnown(size_t bytes, const char* file, int line, uint32_t flags, uint32_t key,
                                               uint32_t mode) {
  bool     guard = mode & MODE_GUARD;
  uint32_t need  = BlockSizeFor(bytes, guard);
  if (__builtin_expect(need > CACHE_MAX_BLOCK, 0))
    return AllocHeapFast(bytes, file, line, flags, key, mode);
  ThreadCache& tc   = t_blocks;
  uint8_t      bits = (uint8_t)((guard ? BLOCK_GUARD : 0) | CallerBits(flags));
  CacheBin&    bin  = tc.bins[BinIndex(key, need, bits)];
  if (__builtin_expect(!CacheEnter(tc), 0))
    return AllocGeneral(bytes, file, line, flags);
  // The kind matches and the bin holds a block: the count is 1 or more.
  if (__builtin_expect(bin.key != key || bin.kind - BinKind(need, bits) - 1 >= 0xFF, 0))
    return AllocMissed(bytes, file, line, flags, key, mode);
  BlockHeader* b = bin.head;
  bin.head       = FreeNext(b);
  --bin.kind;
  bin.bytes += (int64_t)bytes;
  CacheLeave(tc);
  uint8_t* data = DataOf(b);
  b->padding    = (uint8_t)(need - bytes - sizeof(BlockHeader) - (guard ? 2 : 0));
  if (guard)
    WriteGuard(data + bytes);
  Expose(b, need, bytes);
  if (__builtin_expect((flags & YMEM_ZEROFILL) | (mode & MODE_FILL), 0))
    return FillNew(data, bytes, flags);
  return data;
}

constexpr const char* NEW_NAME = "new";
constinit std::atomic<uint32_t> s_newKey;

[[gnu::noinline]] void* AllocNewFirst(size_t bytes, uint32_t flags) {
  EnsureStarted();
  uint32_t key = YStrHash(NEW_NAME, YSTRHASH_CASESENSITIVE, (uint32_t)-1) & 0x7FFFFFFF;
  s_newKey.store(key ? key : 1, std::memory_order_relaxed);
  return AllocGeneral(bytes, NEW_NAME, -1, flags);
}

// The entries of the shortest paths below, for everything those do not serve.
// The global operator new's: the key of ("new", -1) kept, so that the key cache of YMemAlloc's
// call sites is left to them.
[[gnu::noinline]] void* AllocNewEntry(size_t bytes, uint32_t flags) {
  uint32_t mode = s_mode.load(std::memory_order_relaxed);
  uint32_t key  = s_newKey.load(std::memory_order_relaxed);
  if (__builtin_expect((mode & (MODE_STARTED | MODE_PROTECT | MODE_NOBLOCKS)) != MODE_STARTED || bytes > MAX_SMALL ||
                       !key, 0))
    return key ? AllocGeneral(bytes, NEW_NAME, -1, flags) : AllocNewFirst(bytes, flags);
  return AllocKnown(bytes, NEW_NAME, -1, flags, key, mode);
}

// YMemAlloc's: a call site whose key is cached takes the short paths.
[[gnu::noinline]] void* AllocEntry(size_t bytes, const char* file, int line, uint32_t flags) {
  uint32_t mode = s_mode.load(std::memory_order_relaxed);
  if (__builtin_expect((mode & (MODE_STARTED | MODE_PROTECT | MODE_CACHEOFF | MODE_NOBLOCKS)) != MODE_STARTED ||
                       bytes > MAX_SMALL || !file || !Word4Readable(file), 0))
    return AllocGeneral(bytes, file, line, flags);
  KeyCache& cache = KeyCacheLine(file, line);
  uint32_t  word  = LoadWord4(file);
  if (__builtin_expect(cache.file != file || cache.line != line || (word & cache.mask) != cache.head, 0))
    return AllocGeneral(bytes, file, line, flags);
  return AllocKnown(bytes, file, line, flags, cache.key, mode);
}

// YMemFree's: the short paths of a cached or heap block, else the general path.
[[gnu::noinline]] int FreeEntry(void* ptr, const char* file, int line) {
  uint32_t mode = s_mode.load(std::memory_order_relaxed);
  if (__builtin_expect(!(mode & MODE_STARTED) || !ptr || ((uintptr_t)ptr & 15), 0))
    return FreeGeneral(ptr, file, line);
  // Locate's checks, and the header field by field.
  BlockHeader* h   = HeaderOf(ptr);
  uint32_t     sig = h->signature;
  if (__builtin_expect((sig >> 16) != SIGNATURE, 0))
    return FreeGeneral(ptr, file, line);
  Region* r = s_table[sig & 0xFFFF].load(std::memory_order_acquire);     // entry 0 stays null
  if (__builtin_expect(!r || r->signature != sig, 0))
    return FreeGeneral(ptr, file, line);
  auto [bsize, padding, flags, size] = LoadFields(h);
  uint8_t* at      = At(h);
  // A block some cache holds already is a second free: its padding byte says so, whatever the
  // size computed from it.
  if (__builtin_expect(!(flags & (BLOCK_FREE | BLOCK_LARGE | BLOCK_LARGEHDR)) && at >= r->first &&
                       bsize - 16 <= CACHE_MAX_BLOCK - 16 && size >= 0 && padding != PADDING_CACHED &&
                       at + bsize <= r->cacheEnd, 1)) {
    // Onto the bin of its kind; anything else (a guard word to report, fill patterns, a bin of
    // another kind or a full one) takes the general cached path.
    ThreadCache& tc = t_blocks;
    if (__builtin_expect(mode & (MODE_FILL | MODE_NOBLOCKS), 0) ||
        ((flags & BLOCK_GUARD) && !GuardIntact((const uint8_t*)ptr + size)))
      return FreeCached(ptr, file, line);
    uint8_t   bits = flags & (uint8_t)~BLOCK_PREVFREE;
    uint32_t  kind = BinKind(bsize, bits);
    CacheBin& bin  = tc.bins[BinIndex(r->key, bsize, bits)];
    if (__builtin_expect(!CacheEnter(tc), 0))
      return FreeCached(ptr, file, line);
    if (__builtin_expect(bin.region != r || bin.kind - kind >= CACHE_DEPTH, 0)) {
      // A bin of another kind that holds blocks keeps them, until it has been met often.
      bool keep = Draining(bin, r) ||
                  (bin.Count() && (bin.region != r || (bin.kind & ~0xFFu) != kind) && ++bin.misses < CACHE_YIELD);
      CacheLeave(tc);
      return keep ? FreeHeapFast(ptr, file, line, r) : FreeCached(ptr, file, line);
    }
    Poison(h, bsize);
    h->padding  = PADDING_CACHED;
    FreeNext(h) = bin.head;
    bin.head    = h;
    ++bin.kind;
    ++bin.frees;
    bin.bytes -= (int64_t)size;
    CacheLeave(tc);
    return 1;
  }
  bool bad = (flags & (BLOCK_FREE | BLOCK_LARGE | BLOCK_LARGEHDR)) || at < r->first || bsize < 16 || size < 0 ||
             padding == PADDING_CACHED;
  if (__builtin_expect(bad || (mode & MODE_FILL), 0))
    return FreeGeneral(ptr, file, line);
  return FreeHeapFast(ptr, file, line, r);
}


// ---- the shortest paths: a block the thread's cache holds or takes --------------------------
//
// Only the commonest case is served here, with as few values alive as can be; everything else,
// a miss of the bin included, goes to the entries above, which start over from the arguments.
// Nothing is changed before a path gives up.

// Switches under which the cache serves an allocation without any extra work.
constexpr uint32_t MODE_LEAN_MASK = MODE_STARTED | MODE_PROTECT | MODE_CACHEOFF | MODE_NOBLOCKS;

// The calling thread's cache by its address, worked out once: the compiler would otherwise
// rebuild it from the thread pointer at every use.
[[gnu::always_inline]] inline ThreadCache& OwnCache() {
  ThreadCache* tc = &t_blocks;
  asm("" : "+r"(tc));
  return *tc;
}

// Allocation flags the paths below leave to the others: zero-fill, and the caller's block bits.
constexpr uint32_t LEAN_FLAGS_OUT = YMEM_ZEROFILL | YMEM_NOTLEAK | YMEM_KEEPATEXIT;

// A block of `bytes` for `key` from the head of its bin, or null; the caller's flags have none
// of LEAN_FLAGS_OUT.
[[gnu::always_inline]] inline void* PopLean(size_t bytes, uint32_t key, uint32_t mode) {
  bool guard = mode & MODE_GUARD;
  // Compared before the size is narrowed to the 32 bits of a block size; the bound holds with
  // the guard word (the two requests it leaves out without one take the other paths).
  if (__builtin_expect(bytes > CACHE_MAX_BLOCK - sizeof(BlockHeader) - 2, 0))
    return nullptr;
  uint32_t need = BlockSizeFor(bytes, guard);
  uint8_t  bits = guard ? BLOCK_GUARD : 0;
  ThreadCache& tc  = OwnCache();
  CacheBin&    bin = tc.bins[BinIndex(key, need, bits)];
  if (__builtin_expect(!CacheEnter(tc), 0))
    return nullptr;
  // The kind matches and the bin holds a block: the count is 1 or more.
  if (__builtin_expect(bin.key != key || bin.kind - BinKind(need, bits) - 1 >= 0xFF, 0)) {
    CacheLeave(tc);
    return nullptr;
  }
  BlockHeader* b = bin.head;
  bin.head       = FreeNext(b);
  --bin.kind;
  bin.bytes += (int64_t)bytes;
  CacheLeave(tc);
  uint8_t* data = DataOf(b);
  b->padding    = (uint8_t)(need - bytes - sizeof(BlockHeader) - (guard ? 2 : 0));
  if (guard)
    WriteGuard(data + bytes);
  Expose(b, need, bytes);
  return data;
}

// The new-block fill of a block from PopLean, when fill patterns are on.
[[gnu::always_inline]] inline void* LeanFill(void* p, size_t bytes, uint32_t flags, uint32_t mode) {
  if (__builtin_expect(mode & MODE_FILL, 0))
    return FillNew((uint8_t*)p, bytes, flags);
  return p;
}

}  // namespace

// The global operator new's entry: the key of ("new", -1) kept, so that the key cache of
// YMemAlloc's call sites is left to them.
void* AllocNew(size_t bytes, uint32_t flags) {
  uint32_t mode = s_mode.load(std::memory_order_relaxed);
  uint32_t key  = s_newKey.load(std::memory_order_relaxed);
  if (__builtin_expect((mode & MODE_LEAN_MASK) == MODE_STARTED && !(flags & LEAN_FLAGS_OUT) && key, 1))
    if (void* p = PopLean(bytes, key, mode))
      return LeanFill(p, bytes, flags, mode);
  return AllocNewEntry(bytes, flags);
}

}  // namespace YMemInt

using namespace YMemInt;

// ---- public interface -----------------------------------------------------------------------

void* YMemAlloc(size_t bytes, const char* file, int line, uint32_t flags) {
  uint32_t mode = s_mode.load(std::memory_order_relaxed);
  // A matching key cache line means a text pointer that is not null and a word that can be read.
  if (__builtin_expect((mode & MODE_LEAN_MASK) == MODE_STARTED && !(flags & LEAN_FLAGS_OUT), 1)) {
    KeyCache& cache = KeyCacheLine(file, line);
    if (__builtin_expect(cache.file == file && cache.line == line &&
                         (LoadWord4(file) & cache.mask) == cache.head, 1))
      if (void* p = PopLean(bytes, cache.key, mode))
        return LeanFill(p, bytes, flags, mode);
  }
  return AllocEntry(bytes, file, line, flags);
}

int YMemFree(void* ptr, const char* file, int line, uint32_t) {
  uint32_t mode = s_mode.load(std::memory_order_relaxed);
  if (__builtin_expect((mode & (MODE_STARTED | MODE_FILL | MODE_NOBLOCKS)) != MODE_STARTED || !ptr ||
                       ((uintptr_t)ptr & 15), 0)) {
    // With fill patterns the cached free fills the block and sorts out every other case itself.
    if ((mode & (MODE_STARTED | MODE_FILL | MODE_NOBLOCKS)) == (MODE_STARTED | MODE_FILL) && ptr &&
        !((uintptr_t)ptr & 15))
      return FreeCached(ptr, file, line);
    return FreeEntry(ptr, file, line);
  }
  // Any low half indexes the table; a region's signature has the SIGNATURE high half, so that
  // matching it checks the header's high half too.
  BlockHeader* h   = HeaderOf(ptr);
  uint32_t     sig = h->signature;
  Region*      r   = s_table[sig & 0xFFFF].load(std::memory_order_acquire);     // entry 0 stays null
  if (__builtin_expect(!r || r->signature != sig, 0))
    return FreeEntry(ptr, file, line);
  // The header field by field. A bin of the block's kind holds only blocks that are neither
  // free nor large and of a size it caches, so a matching bin checks those (and makes the guard
  // word's place one inside the block).
  auto [bsize, padding, flags, size] = LoadFields(h);
  uint8_t* at      = At(h);
  uint8_t  bits    = flags & (uint8_t)~BLOCK_PREVFREE;
  if (__builtin_expect(at < r->first || at + bsize > r->cacheEnd || size < 0 || padding == PADDING_CACHED, 0))
    return FreeEntry(ptr, file, line);
  ThreadCache& tc  = OwnCache();
  CacheBin&    bin = tc.bins[BinIndex(r->key, bsize, bits)];
  if (__builtin_expect(!CacheEnter(tc), 0))
    return FreeEntry(ptr, file, line);
  if (__builtin_expect(bin.region != r || bin.kind - BinKind(bsize, bits) >= CACHE_DEPTH ||
                       ((flags & BLOCK_GUARD) && !GuardIntact((const uint8_t*)ptr + size)), 0)) {
    CacheLeave(tc);
    return FreeEntry(ptr, file, line);
  }
  Poison(h, bsize);
  h->padding  = PADDING_CACHED;
  FreeNext(h) = bin.head;
  bin.head    = h;
  ++bin.kind;
  ++bin.frees;
  bin.bytes -= (int64_t)size;
  CacheLeave(tc);
  return 1;
}

void* YMemReAlloc(void* ptr, size_t bytes, const char* file, int line, uint32_t flags) {
  EnsureStarted();
  return ReAllocImpl(ptr, bytes, file, line, flags, "YMemReAlloc()", nullptr);
}

intptr_t YMemGetSize(const void* ptr, const char* file, int line) {
  EnsureStarted();
  return SizeImpl(ptr, file, line, "YMemGetSize()", nullptr);
}

size_t YMemGetBytesInUse(size_t* a, size_t* b, size_t* c) {
  EnsureStarted();
  CacheFlushAll();
  int64_t total = s_baseBytes.load(std::memory_order_relaxed);
  for (Slot& slot : s_slots)
    total += (int64_t)slot.bytes.load(std::memory_order_relaxed);
  size_t bytes = total > 0 ? (size_t)total : 0;
  if (a) *a = bytes;
  if (b) *b = bytes;
  if (c) *c = bytes;
  return bytes;
}

void YMemGetCallCounts(uint64_t* allocs, uint64_t* frees) {
  CacheFlushAll();
  int64_t a = s_baseAllocs.load(std::memory_order_relaxed);
  int64_t f = s_baseFrees.load(std::memory_order_relaxed);
  for (Slot& slot : s_slots) {
    a += (int64_t)slot.allocs.load(std::memory_order_relaxed);
    f += (int64_t)slot.frees.load(std::memory_order_relaxed);
  }
  if (allocs) *allocs = (uint64_t)a;
  if (frees)  *frees  = (uint64_t)f;
}

void YMemSetCallCounts(uint64_t allocs, uint64_t frees) {
  uint64_t a, f;
  s_baseAllocs = 0;
  s_baseFrees  = 0;
  YMemGetCallCounts(&a, &f);
  s_baseAllocs = (int64_t)(allocs - a);
  s_baseFrees  = (int64_t)(frees - f);
}

void YMemDestroy() {
  // The reports below may allocate (and so start the allocator again): what they free must
  // reach the heaps while they are walked.
  s_mode.fetch_or(MODE_NOBLOCKS, std::memory_order_relaxed);
  s_started = 0;
  PublishMode();
  CacheFlushAll();
  for (Slot& slot : s_slots)
    ExitWalkSlot(slot, nullptr, true);
  s_pending = nullptr;
  LargeCacheFlush();
  RegionCacheFlush();
  s_mode.fetch_and(~MODE_NOBLOCKS, std::memory_order_relaxed);
}

// ---- private heaps --------------------------------------------------------------------------

uint32_t YMemHeapCreate(uint32_t options, size_t initialSize, uint32_t, const char* name, int line) {
  EnsureStarted();
  if (options) {
    YErrSetLastError(YERR_INVALID_PARAMETER);
    return 0;
  }
  if (initialSize > ((size_t)1 << 46))
    FatalOutOfMemory("YMemHeapCreate()", name, line);
  size_t commit  = initialSize < 4096 ? 4096 : RoundUp(initialSize, 4096);
  size_t reserve = RoundUp(commit, REGION_ALIGN);
  for (;;) {
    uint32_t key;
    {
      LockGuard guard(s_privateLock);
      key           = s_privateNext;
      s_privateNext = key == 0xFFFFFFFF ? PRIVATE_KEY : key + 1;
    }
    Slot& slot = s_slots[key & (SLOTS - 1)];
    slot.lock.Acquire();
    if (FindCurrent(slot, key)) {
      slot.lock.Release();
      continue;
    }
    Region* r = CreateRegion(slot, key, name, line, reserve, 4096, commit);
    if (!r)
      FatalUnlock(slot, nullptr, "YMemHeapCreate()", name, line);
    slot.lock.Release();
    return key;
  }
}

int YMemHeapDestroy(uint32_t heap) {
  EnsureStarted();
  return ExitWalkSlot(s_slots[heap & (SLOTS - 1)], &heap, false);
}

void* YMemHeapAlloc(uint32_t heap, uint32_t flags, size_t bytes) {
  EnsureStarted();
  return AllocKey(heap, bytes, flags, nullptr, -1, "YMemHeapAlloc()", false);
}

int YMemHeapFree(uint32_t heap, uint32_t, void* ptr) {
  EnsureStarted();
  return FreeImpl(ptr, nullptr, -1, "YMemHeapFree()", &heap);
}

void* YMemHeapReAlloc(uint32_t heap, uint32_t flags, void* ptr, size_t bytes) {
  EnsureStarted();
  return ReAllocImpl(ptr, bytes, nullptr, -1, flags, "YMemHeapReAlloc()", &heap);
}

intptr_t YMemHeapSize(uint32_t heap, uint32_t, const void* ptr) {
  EnsureStarted();
  return SizeImpl(ptr, nullptr, -1, "YMemHeapSize()", &heap);
}

#endif  // !YRASK_MEM_SYSTEM
