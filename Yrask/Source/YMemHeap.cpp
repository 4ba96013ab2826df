// Heap statistics, dumps, marks and walks over heaps and blocks of the region allocator.
#if !YRASK_MEM_SYSTEM

#include "YMemInt.h"

#include "YErr.h"

#include <cstdio>
#include <cstring>

using namespace YMemInt;

namespace {

// Sums over every region of one key.
struct HeapSum {
  // Zero stands for "no heap" in the walks below, where it asks for the first one.
  uint32_t key;
  char     name[NAME_CHARS];
  int      line;
  uint32_t regions;
  // Large blocks live in mappings outside the region, so their bytes are added to both totals.
  // With 0x10000 committed, 0x100000 reserved and 0x20000 large, a region gives 0x30000 and
  // 0x120000.
  size_t   committed;       // committed plus large bytes
  size_t   reserved;        // reserved plus large bytes
  uint32_t allocs;
  uint32_t frees;
  uint32_t reallocs;
  uint32_t blocks;
  size_t   bytes;
  uint32_t markedBlocks;
  size_t   markedBytes;
  size_t   markedCommitted; // marked committed plus marked large bytes
  uint32_t markedAllocs;
  uint32_t markedFrees;
  uint32_t markedReallocs;
};

// The caller holds the slot's lock, since the chain and its counters are read directly. Name and
// line come from the newest region, the counts from every region of the key.
void SumHeap(Slot& slot, Region* current, HeapSum* sum) {
  memset(sum, 0, sizeof *sum);
  sum->key  = current->key;
  sum->line = current->line;
  snprintf(sum->name, sizeof sum->name, "%s", current->name);
  for (Region* r = slot.chain; r; r = r->next) {
    // A slot is picked by the low bits of the key, so its chain can also hold regions of other
    // heaps.
    if (r->key != current->key)
      continue;
    ++sum->regions;
    sum->committed       += r->committed + r->largeBytes;
    sum->reserved        += r->reserved + r->largeBytes;
    sum->allocs          += r->allocs;
    sum->frees           += r->frees;
    sum->reallocs        += r->reallocs;
    sum->blocks          += r->blocks;
    sum->bytes           += r->bytes;
    sum->markedBlocks    += r->markedBlocks;
    sum->markedBytes     += r->markedBytes;
    sum->markedCommitted += r->markedCommitted + r->markedLarge;
    sum->markedAllocs    += r->markedAllocs;
    sum->markedFrees     += r->markedFrees;
    sum->markedReallocs  += r->markedReallocs;
  }
}

// The heap after `previous` in slot order (the first one for 0); false at the end.
bool NextHeap(uint32_t previous, HeapSum* sum) {
  // Cached blocks still count as in use in their region; emptying the caches first brings the
  // counters up to date.
  CacheFlushAll();
  // The low eight bits of a key are its slot: 0x1203 resumes in slot 3, and the slots before it
  // are done.
  int first = previous ? (int)(previous & (SLOTS - 1)) : 0;
  for (int i = first; i < SLOTS; ++i) {
    Slot&     slot = s_slots[i];
    LockGuard guard(slot.lock);
    Region*   r = slot.chain;
    if (previous && i == first) {
      // Stops at the newest region of the previous heap. If that heap is gone, the chain runs out
      // and the search goes on with the next slot.
      while (r && !(r->current && r->key == previous))
        r = r->next;
      if (r)
        r = r->next;
    }
    // One region per key is marked current, so a heap of three regions is returned once and its
    // older regions are passed over.
    for (; r; r = r->next)
      if (r->current) {
        SumHeap(slot, r, sum);
        return true;
      }
  }
  return false;
}

// The region of `key` just newer than `r` (towards the chain's head), or null.
Region* NewerRegion(Slot& slot, uint32_t key, Region* r) {
  // The chain runs from newest to oldest, so the last match before `r` is its direct successor in
  // age. With C, B, A in the chain, A gives B, B gives C, and C gives null, which ends the walk.
  Region* newer = nullptr;
  for (Region* p = slot.chain; p && p != r; p = p->next)
    if (p->key == key)
      newer = p;
  return newer;
}

Region* OldestRegion(Slot& slot, uint32_t key) {
  // Each match overwrites the one before, which leaves the oldest region, or null when the key has
  // none.
  Region* oldest = nullptr;
  for (Region* p = slot.chain; p; p = p->next)
    if (p->key == key)
      oldest = p;
  return oldest;
}

// Position of the block after `previous` (a caller pointer) in the walk order; false when
// `previous` is no block of the heap any more.
bool BlockAfter(Slot& slot, uint32_t key, const void* previous, Region** region, uint8_t** at) {
  // For a small block this is its header inside a region. A large block's data is in its own
  // mapping, so the range test fails and the stub search below takes over.
  const uint8_t* h = (const uint8_t*)previous - sizeof(BlockHeader);
  for (Region* r = slot.chain; r; r = r->next) {
    if (r->key != key || h < r->first || h >= r->top)
      continue;
    *region = r;
    *at     = const_cast<uint8_t*>(h) + reinterpret_cast<const BlockHeader*>(h)->size;
    // The position may equal the region's `top`; the caller then moves on to a newer region.
    return true;
  }
  // A large block: find its stub.
  for (Region* r = slot.chain; r; r = r->next) {
    if (r->key != key)
      continue;
    // Headers lie back to back, so each size leads to the next header. A wrong size would derail
    // the walk.
    for (uint8_t* p = r->first; p < r->top; p += reinterpret_cast<BlockHeader*>(p)->size) {
      BlockHeader* b = reinterpret_cast<BlockHeader*>(p);
      // The mask wants the large bit set and the free bit clear: flags 0x14 pass, 0x06 do not.
      // Only then is the data behind the header read as a stub.
      if ((b->flags & (BLOCK_LARGE | BLOCK_FREE)) == BLOCK_LARGE &&
          reinterpret_cast<LargeStub*>(p + sizeof(BlockHeader))->data == previous) {
        *region = r;
        *at     = p + b->size;
        return true;
      }
    }
  }
  return false;
}

// Needs the slot's lock, and `b` must be a header below the region's `top`.
void FillBlockDetails(Region* r, BlockHeader* b, YMEMBLOCKDETAILS* details) {
  // A cached block keeps its in-use flags, so it has to be tested for separately. Another thread
  // can cache one between the flush and the taking of the lock.
  if ((b->flags & BLOCK_FREE) || IsCached(b)) {
    details->block    = reinterpret_cast<uint8_t*>(b) + sizeof(BlockHeader);
    details->inUse    = 0;
    details->valid    = 0;
    // The whole block behind the header is reported: a 48-byte block gives 40 bytes of data and 8
    // of overhead.
    details->dataSize = b->size - sizeof(BlockHeader);
    details->overhead = sizeof(BlockHeader);
    return;
  }
  BlockRef ref = RefOfHeader(r, b);
  BlockRef check;
  details->block    = ref.data;
  details->inUse    = 1;
  // `check` is looked at only after the check has succeeded. A damaged guard word makes the block
  // invalid too.
  details->valid    = CheckLocked(r, ref.data, &check) == 0 && !check.guardBad;
  details->dataSize = ref.size;
  // A large block costs its stub and the unused part of its mapping: 100000 bytes in a mapping of
  // 102400 give 32 + 2400 = 2432. A 64-byte small block with 50 bytes of data gives 14.
  details->overhead = ref.large ? STUB_SIZE + MappingLength(reinterpret_cast<LargeStub*>(reinterpret_cast<uint8_t*>(b) + sizeof(BlockHeader))) - ref.size
                                : b->size - ref.size;
}

}  // namespace

uint32_t YMemGetHeapByCaller(const char* file, int line) {
  EnsureStarted();
  return CallerKey(file, line);
}

uint32_t YMemGetHeapByPtr(const void* ptr) {
  EnsureStarted();
  Region*  r;
  // Finds the region without a lock; the block itself can only be checked once the region tells
  // which slot to lock.
  uint32_t err = LocatePointer(ptr, &r);
  if (err) {
    ReportMemError(err, "YMemGetHeapByPtr()", nullptr, 0);
    return 0;
  }
  Slot&    slot = s_slots[r->slot];
  BlockRef ref;
  slot.lock.Acquire();
  err          = CheckLocked(r, ptr, &ref);
  // Read under the lock, which is given back before any error is reported, so that reporting never
  // runs with the slot held.
  uint32_t key = r->key;
  slot.lock.Release();
  if (err) {
    ReportMemError(err, "YMemGetHeapByPtr()", nullptr, 0);
    return 0;
  }
  // A damaged guard word is reported, but the pointer still identifies its heap and the key is
  // returned.
  if (ref.guardBad)
    ReportMemError(YMEM_ERR_GUARD, "YMemGetHeapByPtr()", nullptr, 0);
  return key;
}

// Start with 0 and pass each returned key back in. `previous` is taken by value, so `next` may
// point to the variable it came from.
int YMemFindNextHeap(uint32_t previous, uint32_t* next, YMEMHEAPDETAILS* details) {
  YPARAMCHECK(details, "details");
  YPARAMCHECK(details->size == sizeof(YMEMHEAPDETAILS), "details->size == sizeof(YMEMHEAPDETAILS)");
  YPARAMCHECK(next, "nextheap");
  EnsureStarted();
  // Clears all but the caller's `size`, which the check above relies on and which must be the
  // first member. At the end of the walk the details stay zero.
  memset(reinterpret_cast<uint8_t*>(details) + sizeof details->size, 0, sizeof *details - sizeof details->size);
  HeapSum sum;
  if (!NextHeap(previous, &sum)) {
    *next = 0;
    return 0;
  }
  details->heap          = sum.key;
  snprintf(details->name, sizeof details->name, "%s", sum.name);
  details->line          = sum.line;
  details->committed     = sum.committed;
  details->reservedBytes = sum.reserved;
  details->maxBytes      = 0x7FFFFFFF;
  details->blocks        = sum.blocks;
  details->bytes         = sum.bytes;
  *next                  = sum.key;
  return 1;
}

// The same walk as YMemFindNextHeap, with region, call and marked counts added.
int YMemFindNextHeap2(uint32_t previous, uint32_t* next, YMEMHEAPDETAILS2* details) {
  YPARAMCHECK(details, "details");
  YPARAMCHECK(details->size == sizeof(YMEMHEAPDETAILS2), "details->size == sizeof(YMEMHEAPDETAILS2)");
  YPARAMCHECK(next, "nextheap");
  EnsureStarted();
  memset(reinterpret_cast<uint8_t*>(details) + sizeof details->size, 0, sizeof *details - sizeof details->size);
  HeapSum sum;
  if (!NextHeap(previous, &sum)) {
    *next = 0;
    return 0;
  }
  details->heap            = sum.key;
  snprintf(details->name, sizeof details->name, "%s", sum.name);
  details->line            = sum.line;
  details->regions         = sum.regions;
  details->committed       = sum.committed;
  details->reservedBytes   = sum.reserved;
  details->maxBytes        = 0x7FFFFFFF;
  details->allocs          = sum.allocs;
  details->frees           = sum.frees;
  details->reallocs        = sum.reallocs;
  details->blocks          = sum.blocks;
  details->bytes           = sum.bytes;
  details->markedBlocks    = sum.markedBlocks;
  details->markedBytes     = sum.markedBytes;
  details->markedCommitted = sum.markedCommitted;
  details->markedAllocs    = sum.markedAllocs;
  details->markedFrees     = sum.markedFrees;
  details->markedReallocs  = sum.markedReallocs;
  *next                    = sum.key;
  return 1;
}

// Visits a heap from its oldest region to its newest, by rising address within each. Free blocks
// are returned as well, with `inUse` 0.
int YMemFindNextBlock(uint32_t heap, void* previous, void** next, YMEMBLOCKDETAILS* details) {
  YPARAMCHECK(heap, "heap");
  YPARAMCHECK(next, "nextblock");
  YPARAMCHECK(details, "details");
  YPARAMCHECK(details->size == sizeof(YMEMBLOCKDETAILS), "details->size == sizeof(YMEMBLOCKDETAILS)");
  EnsureStarted();
  memset(reinterpret_cast<uint8_t*>(details) + sizeof details->size, 0, sizeof *details - sizeof details->size);
  CacheFlushAll();
  Slot&     slot = s_slots[heap & (SLOTS - 1)];
  LockGuard guard(slot.lock);
  Region*   r  = nullptr;
  uint8_t*  at = nullptr;
  if (!previous) {
    r  = OldestRegion(slot, heap);
    at = r ? r->first : nullptr;
  } else if (!BlockAfter(slot, heap, previous, &r, &at)) {
    r = nullptr;
  }
  // A loop, because the next newer region may have no blocks either (`first` equal to `top`).
  while (r && at >= r->top) {
    r  = NewerRegion(slot, heap, r);
    at = r ? r->first : nullptr;
  }
  if (!r) {
    *next = nullptr;
    return 0;
  }
  FillBlockDetails(r, reinterpret_cast<BlockHeader*>(at), details);
  *next = details->block;
  return 1;
}

void YMemDumpState(YMEMDUMPPROC output, void* userData) {
  YPARAMCHECK(output, "outputproc");
  YMEMHEAPDETAILS details;
  details.size   = sizeof details;
  uint32_t heap  = 0;
  char     line[NAME_CHARS + 96];
  // Each step takes and releases the slot locks itself, so the callback runs with none held. Heaps
  // may change between two lines.
  while (YMemFindNextHeap(heap, &heap, &details)) {
    // The last three numbers are bytes in use, committed and reserved, as in "a.cpp:12  blocks=3
    // 400/65536/1048576".
    snprintf(line, sizeof line, "%s:%d  blocks=%u  %u/%u/%u", details.name, details.line, details.blocks,
             (unsigned)details.bytes, (unsigned)details.committed, (unsigned)details.reservedBytes);
    output(userData, line);
  }
}

int YMemDumpStateEx(const YMEMDUMPREQUEST* request) {
  YPARAMCHECK(request, "request");
  // Only mode 0 dumps. Mode 1 returns 0 and any other mode returns 1, both without touching the
  // callback.
  if (request->mode != 0)
    return request->mode != 1;
  YPARAMCHECK(request->output, "outputproc");
  YMEMHEAPDETAILS2 d;
  d.size        = sizeof d;
  uint32_t heap = 0;
  while (YMemFindNextHeap2(heap, &heap, &d)) {
    YMEMDUMPHEAP h{};
    h.regions         = d.regions;
    h.allocs          = d.allocs;
    h.frees           = d.frees;
    h.reallocs        = d.reallocs;
    h.blocks          = d.blocks;
    h.bytes           = d.bytes;
    h.committed       = d.committed;
    h.reservedBytes   = d.reservedBytes;
    h.markedBlocks    = d.markedBlocks;
    h.markedBytes     = d.markedBytes;
    h.markedCommitted = d.markedCommitted;
    h.markedAllocs    = d.markedAllocs;
    h.markedFrees     = d.markedFrees;
    h.markedReallocs  = d.markedReallocs;
    h.line            = d.line;
    // The precision cuts a name that is too long for the field, leaving room for the terminator.
    snprintf(h.name, sizeof h.name, "%.*s", (int)sizeof h.name - 1, d.name);
    // `h` is local to this pass, so the callback must copy what it wants to keep.
    request->output(request->userData, &h);
  }
  return 1;
}

// Copies the live counters beside themselves without resetting them; with 100 allocations marked
// and 120 now, 20 came since.
void YMemMarkAllHeapsEx(uintptr_t) {
  EnsureStarted();
  CacheFlushAll();
  for (Slot& slot : s_slots) {
    // Slots are locked one at a time, so the marks of different slots are not taken at the same
    // instant.
    LockGuard guard(slot.lock);
    for (Region* r = slot.chain; r; r = r->next) {
      // Kept apart from the committed bytes here; SumHeap adds the two.
      r->markedLarge     = r->largeBytes;
      r->markedBlocks    = r->blocks;
      r->markedBytes     = r->bytes;
      r->markedCommitted = r->committed;
      r->markedAllocs    = r->allocs;
      r->markedFrees     = r->frees;
      r->markedReallocs  = r->reallocs;
    }
  }
}

#endif  // !YRASK_MEM_SYSTEM
