#include "ObjectAlloc/ObjectAlloc.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "YErr.h"
#include "YLock.h"
#include "YMem.h"
#include "YStr.h"

#include <atomic>
#include <climits>
#include <cstring>
#include <sched.h>

namespace {

// The heap-list lock: not recursive (no operation calls another under it). It is held for a few
// dozen instructions (a block's allocation at most), so taking it is one locked instruction and
// releasing it a plain store; a thread that finds it held spins on the word and yields the
// processor now and then, so that a holder that was preempted gets to run. Constant-initialised,
// so heaps may be used before static constructors run.
class CHeapLock {
public:
  void Enter() {
    if (m_held.exchange(1, std::memory_order_acquire))
      EnterContended();
  }
  void Leave() { m_held.store(0, std::memory_order_release); }

private:
  void EnterContended() {
    do {
      for (uint32_t spins = 1; m_held.load(std::memory_order_relaxed); ++spins) {
        if (spins % 64 == 0)
          sched_yield();
        else
          __builtin_ia32_pause();
      }
    } while (m_held.exchange(1, std::memory_order_acquire));
  }
  std::atomic<uint32_t> m_held{0};
};

// One block: objects-per-block records, then the free-index stack.
constexpr uint32_t OBJECTALLOC_LINEBYTES = 64;

struct CObjectHeap {
  uint8_t*  m_obj;          // records; the stack follows them
  void*     m_mem;          // the allocation m_obj lies in
  uint32_t* m_free;         // slot numbers; entries from m_allocated upward are free
  uint32_t  m_allocated;
  uint32_t  m_bytes;        // objects per block × object size
};

// One heap. A heap freed by ObjectAllocDestroy while a pool stays behind it keeps its slot
// (m_dead) so that the ids of the heaps behind it do not move.
struct CObjectHeapList {
  CObjectHeap* m_blocks;
  uint32_t     m_blockCount;
  uint32_t     m_blockAlloc;
  uint32_t     m_objectSize;
  uint32_t     m_objectsPerBlock;
  uint32_t     m_fullBlocks;
  uint32_t     m_used;       // records in use over all blocks
  uint32_t     m_blockShift; // log2 of m_objectsPerBlock when that is a power of two, else 32
  bool         m_pool;
  bool         m_dead;
  char         m_name[OBJECTALLOC_NAMECHARS];
};

struct Globals {
  CHeapLock       lock;
  CObjectHeapList objects[MAX_HEAPS];
  uint32_t        count;
};

Globals s_globals;

constexpr const char HEAPUSAGE[] = "HeapUsage";

CObjectHeapList* HeapOf(uint32_t heapId) {
  if (heapId >= s_globals.count) {
    YREPORTINDEX("CObjectHeapList", heapId, s_globals.count);
    return nullptr;
  }
  return &s_globals.objects[heapId];
}

void FreeBlocks(CObjectHeapList& heap) {
  for (uint32_t i = 0; i < heap.m_blockCount; ++i)
    YMemFree(heap.m_blocks[i].m_mem, __FILE__, __LINE__, 0);
  if (heap.m_blocks)
    YMemFree(heap.m_blocks, __FILE__, __LINE__, 0);
  heap.m_blocks     = nullptr;
  heap.m_blockCount = 0;
  heap.m_blockAlloc = 0;
  heap.m_fullBlocks = 0;
  heap.m_used       = 0;
}

// Drops trailing freed heaps, so that new heaps take their ids again.
void TrimDeadHeaps() {
  while (s_globals.count && s_globals.objects[s_globals.count - 1].m_dead)
    s_globals.objects[--s_globals.count] = CObjectHeapList{};
}

[[gnu::noinline]] uint32_t AddBlock(CObjectHeapList& heap) {
  if (heap.m_blockCount == heap.m_blockAlloc) {
    uint32_t grow = heap.m_blockAlloc ? heap.m_blockAlloc * 2 : 4;
    heap.m_blocks = (CObjectHeap*)YMemReAlloc(heap.m_blocks, grow * sizeof(CObjectHeap), __FILE__, __LINE__, 0);
    heap.m_blockAlloc = grow;
  }
  uint32_t     per   = heap.m_objectsPerBlock;
  CObjectHeap& block = heap.m_blocks[heap.m_blockCount];
  block.m_bytes      = per * heap.m_objectSize;
  // Records of a multiple of a cache line start on a line, so that each record's lines are its own.
  size_t   lead      = heap.m_objectSize % OBJECTALLOC_LINEBYTES ? 0 : OBJECTALLOC_LINEBYTES - 1;
  block.m_mem        = YMemAlloc((size_t)per * (heap.m_objectSize + 4) + lead, __FILE__, __LINE__, 0);
  uintptr_t at       = (uintptr_t)block.m_mem;
  block.m_obj        = (uint8_t*)(lead ? (at + lead) & ~(uintptr_t)lead : at);
  block.m_free       = (uint32_t*)(block.m_obj + block.m_bytes);
  block.m_allocated  = 0;
  for (uint32_t i = 0; i < per; ++i)
    block.m_free[i] = i;
  return heap.m_blockCount++;
}

// The fullest block that is not full; among equals the lowest-numbered one.
uint32_t ChooseBlock(const CObjectHeapList& heap) {
  uint32_t best      = heap.m_blockCount;
  uint32_t bestCount = 0;
  for (uint32_t i = heap.m_blockCount; i-- > 0;) {
    uint32_t n = heap.m_blocks[i].m_allocated;
    if (n < heap.m_objectsPerBlock && (best == heap.m_blockCount || n >= bestCount)) {
      best      = i;
      bestCount = n;
    }
  }
  return best;
}

// The block and slot of a handle, checked; null when the handle names no block.
[[gnu::always_inline]] inline CObjectHeap* Locate(uint32_t memHandle, CObjectHeapList** heapOut, uint32_t* slot) {
  CObjectHeapList* heap = HeapOf(memHandle >> OBJECTALLOC_HEAPSHIFT);
  if (!heap)
    return nullptr;
  uint32_t record = memHandle & OBJECTALLOC_RECORDMASK;
  // A power-of-two block size (the usual one) splits the record number without a division.
  uint32_t shift  = heap->m_blockShift;
  bool     pow2   = __builtin_expect(shift < 32, 1);
  uint32_t block  = pow2 ? record >> shift : record / heap->m_objectsPerBlock;
  if (block >= heap->m_blockCount) {
    YREPORTINDEX("CObjectHeap", block, heap->m_blockCount);
    return nullptr;
  }
  *heapOut = heap;
  *slot    = pow2 ? record & (heap->m_objectsPerBlock - 1) : record % heap->m_objectsPerBlock;
  return &heap->m_blocks[block];
}

int HeapUsage(const char*, const char*) {
  ObjectAllocPrintUsage();
  return 1;
}

}  // namespace

// ---- life --------------------------------------------------------------------------------------
void ObjectAllocInitialize() { ConsoleCommandRegister(HEAPUSAGE, HeapUsage, CATEGORY_GAME, nullptr); }

void ObjectAllocDestroy() {
  ConsoleCommandUnregister(HEAPUSAGE);
  TYLockGuard<CHeapLock> guard(s_globals.lock);
  for (uint32_t i = 0; i < s_globals.count; ++i) {
    CObjectHeapList& heap = s_globals.objects[i];
    if (heap.m_pool || heap.m_dead)
      continue;
    FreeBlocks(heap);
    heap.m_dead = true;
  }
  TrimDeadHeaps();
}

void ObjectAllocMarkPool(uint32_t heapId) {
  TYLockGuard<CHeapLock> guard(s_globals.lock);
  if (CObjectHeapList* heap = HeapOf(heapId))
    heap->m_pool = true;
}

void ObjectAllocDestroyPool(uint32_t heapId) {
  TYLockGuard<CHeapLock> guard(s_globals.lock);
  CObjectHeapList* heap = HeapOf(heapId);
  if (!heap || heap->m_dead)
    return;
  FreeBlocks(*heap);
  heap->m_dead = true;
  TrimDeadHeaps();
}

// ---- heaps and records ---------------------------------------------------------------------------
uint32_t ObjectAllocCreateHeap(uint32_t objectSize, uint32_t objectsPerBlock, const char* name) {
  YPARAMCHECK(objectSize, "objectSize > 0");
  YPARAMCHECK(objectsPerBlock, "objectsPerBlock > 0");
  TYLockGuard<CHeapLock> guard(s_globals.lock);
  if (s_globals.count >= MAX_HEAPS) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "globals->objects.Count() < MAX_HEAPS", 0, 1);
    return 0;
  }
  uint32_t         id   = s_globals.count++;
  CObjectHeapList& heap = s_globals.objects[id];
  heap                  = CObjectHeapList{};
  heap.m_objectSize      = objectSize;
  heap.m_objectsPerBlock = objectsPerBlock;
  heap.m_blockShift      = (objectsPerBlock & (objectsPerBlock - 1)) ? 32 : (uint32_t)__builtin_ctz(objectsPerBlock);
  YStrCopy(heap.m_name, name ? name : "", sizeof heap.m_name);
  return id;
}

int ObjectAllocNew(uint32_t heapId, uint32_t* memHandle) {
  YPARAMCHECK(memHandle, "memHandle");
  *memHandle = 0;
  TYLockGuard<CHeapLock> guard(s_globals.lock);
  YPARAMCHECK(heapId < s_globals.count && !s_globals.objects[heapId].m_dead,
              "heapId < globals->objects.Count()");
  CObjectHeapList& heap = s_globals.objects[heapId];
  uint32_t         blockNum;
  if (heap.m_fullBlocks == heap.m_blockCount) {
    // A new block's last record number must still fit in 27 bits.
    uint64_t last = (uint64_t)(heap.m_blockCount + 1) * heap.m_objectsPerBlock - 1;
    if (last > OBJECTALLOC_RECORDMASK)
      return 0;
    blockNum = AddBlock(heap);
  } else {
    // One block that is not full is the only choice.
    blockNum = heap.m_blockCount == 1 ? 0 : ChooseBlock(heap);
  }
  CObjectHeap& block = heap.m_blocks[blockNum];
  uint32_t     slot  = block.m_free[block.m_allocated++];
  if (block.m_allocated == heap.m_objectsPerBlock)
    ++heap.m_fullBlocks;
  ++heap.m_used;
  *memHandle = heapId << OBJECTALLOC_HEAPSHIFT | (blockNum * heap.m_objectsPerBlock + slot);
  return 1;
}

void ObjectAllocFree(uint32_t memHandle) {
  TYLockGuard<CHeapLock> guard(s_globals.lock);
  CObjectHeapList* heap;
  uint32_t         slot;
  CObjectHeap*     block = Locate(memHandle, &heap, &slot);
  if (!block)
    return;
  if (!block->m_allocated) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_allocated", 0, 1);
    return;
  }
  if (block->m_allocated == heap->m_objectsPerBlock)
    --heap->m_fullBlocks;
  block->m_free[--block->m_allocated] = slot;
  --heap->m_used;
}

void* ObjectAllocPtr(uint32_t memHandle) {
  TYLockGuard<CHeapLock> guard(s_globals.lock);
  CObjectHeapList* heap;
  uint32_t         slot;
  CObjectHeap*     block = Locate(memHandle, &heap, &slot);
  if (!block)
    return nullptr;
  if (!block->m_obj) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "m_obj != 0", 0, 1);
    return nullptr;
  }
  uint64_t at = (uint64_t)slot * heap->m_objectSize;
  if (at >= block->m_bytes) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("CObjectHeap::Ptr(): index(%u), objSize(%u), m_bytes(%u)", slot, heap->m_objectSize,
              block->m_bytes);
  }
  return block->m_obj + at;
}

uint32_t ObjectAllocUsedCount(uint32_t heapId) {
  TYLockGuard<CHeapLock> guard(s_globals.lock);
  YPARAMCHECK(heapId < s_globals.count, "heapId < globals->objects.Count()");
  return s_globals.objects[heapId].m_used;
}

// ---- HeapUsage -----------------------------------------------------------------------------------
void ObjectAllocPrintUsage() {
  TYLockGuard<CHeapLock> guard(s_globals.lock);
  ConsolePrintf("%u Heaps in use:", CONSOLE_COLOR_HIGHLIGHT, s_globals.count);
  uint64_t used = 0, allocated = 0;
  for (uint32_t i = 0; i < s_globals.count; ++i) {
    const CObjectHeapList& heap = s_globals.objects[i];
    ConsolePrintf("    \"%s\" (%u byte blocks): %u blocks allocated", CONSOLE_COLOR_HIGHLIGHT, heap.m_name,
                  heap.m_objectSize, heap.m_used);
    used      += (uint64_t)heap.m_objectSize * heap.m_used;
    allocated += (uint64_t)heap.m_objectsPerBlock * heap.m_objectSize * heap.m_blockCount;
  }
  ConsolePrintf("%u total object bytes used, %u bytes allocated for heaps", CONSOLE_COLOR_HIGHLIGHT,
                (uint32_t)used, (uint32_t)allocated);
}
