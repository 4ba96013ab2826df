/*
 * Supplies message buffers from two pools of fixed sizes, and from YMem for anything larger than
 * LARGE_BUFFER_SIZE. The pools are created on first use under s_poolLock, and the heap ids are
 * published through s_poolsExist. A QDataStore starts without a buffer and moves to a bigger one
 * as writes need it, from small to large to YMem. m_pooledBlock records which allocator owns the
 * current buffer, so growing and destroying must keep it in step with the data pointer and the
 * size.
 */
#include "Net/NetClient/QDataStore.h"

#include "ObjectAlloc/ObjectAlloc.h"
#include "YErr.h"
#include "YLock.h"
#include "YMem.h"

#include <atomic>
#include <cstring>

namespace {

constexpr uint32_t SMALL_OBJECT = QDATASTORE_PREFIX + SMALL_BUFFER_SIZE;   // 784
constexpr uint32_t LARGE_OBJECT = QDATASTORE_PREFIX + LARGE_BUFFER_SIZE;   // 16400
static_assert(SMALL_OBJECT % 16 == 0 && LARGE_OBJECT % 16 == 0, "pooled buffers stay 16-aligned");

YLazyCritSect         s_poolLock;
std::atomic<bool>     s_poolsExist;
std::atomic<uint32_t> s_smallHeap{MAX_HEAPS};
std::atomic<uint32_t> s_largeHeap{MAX_HEAPS};

// The block's handle is stored at its very start and the caller gets the address QDATASTORE_PREFIX
// bytes further on. PoolFree steps back by the same amount to find the handle, so it must be given
// exactly this pointer.
void* PoolAlloc(uint32_t heap) {
  uint32_t handle;
  if (!ObjectAllocNew(heap, &handle)) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("QDataStore pool %u exhausted", heap);
  }
  uint8_t* block = (uint8_t*)ObjectAllocPtr(handle);
  std::memcpy(block, &handle, sizeof handle);
  return block + QDATASTORE_PREFIX;
}

void PoolFree(void* buffer) {
  uint32_t handle;
  std::memcpy(&handle, (uint8_t*)buffer - QDATASTORE_PREFIX, sizeof handle);
  ObjectAllocFree(handle);
}

// The acquire load pairs with the release store at the end of QDataStoreInitPools: whoever sees
// true also sees both heap ids, which is why they may be read relaxed afterwards. Threads that see
// false together are sorted out by the second check under the lock.
inline void EnsurePools() {
  if (!s_poolsExist.load(std::memory_order_acquire))
    QDataStoreInitPools();
}

}  // namespace

// ---- pools ---------------------------------------------------------------------------------------
void QDataStoreInitPools() {
  TYLockGuard<YLazyCritSect> guard(s_poolLock);
  if (s_poolsExist.load(std::memory_order_relaxed))
    return;
  uint32_t small = ObjectAllocCreateHeap(SMALL_OBJECT, SMALL_BUFFERS_PER_BLOCK, "QDataStoreSmallBuffer");
  uint32_t large = ObjectAllocCreateHeap(LARGE_OBJECT, LARGE_BUFFERS_PER_BLOCK, "QDataStoreLargeBuffer");
  ObjectAllocMarkPool(small);
  ObjectAllocMarkPool(large);
  s_smallHeap.store(small);
  s_largeHeap.store(large);
  s_poolsExist.store(true, std::memory_order_release);
}

void QDataStoreDestroyPools() {
  TYLockGuard<YLazyCritSect> guard(s_poolLock);
  if (!s_poolsExist.load(std::memory_order_relaxed))
    return;
  // Clearing the flag makes the next EnsurePools create new pools; MAX_HEAPS stands for no heap in
  // the meantime.
  s_poolsExist.store(false, std::memory_order_release);
  // The later heap first, so that both ids are free again afterwards.
  ObjectAllocDestroyPool(s_largeHeap.exchange(MAX_HEAPS));
  ObjectAllocDestroyPool(s_smallHeap.exchange(MAX_HEAPS));
}

int      QDataStorePoolsExist() { return s_poolsExist.load(std::memory_order_acquire); }
uint32_t QDataStoreSmallHeap()  { return s_smallHeap.load(); }
uint32_t QDataStoreLargeHeap()  { return s_largeHeap.load(); }

void* QDataStoreAllocBuffer(uint32_t size) {
  if (size > LARGE_BUFFER_SIZE)
    return YMemAlloc(size, __FILE__, __LINE__, 0);
  EnsurePools();
  return PoolAlloc(size <= SMALL_BUFFER_SIZE ? s_smallHeap.load(std::memory_order_relaxed)
                                             : s_largeHeap.load(std::memory_order_relaxed));
}

// The size alone picks the allocator, so it must fall on the same side of LARGE_BUFFER_SIZE as the
// size asked for. A YMem block has no handle in front of it for PoolFree to read.
void QDataStoreFreeBuffer(void* buffer, uint32_t size) {
  if (!buffer)
    return;
  if (size > LARGE_BUFFER_SIZE)
    YMemFree(buffer, __FILE__, __LINE__, 0);
  else
    PoolFree(buffer);
}

// ---- QDataStore ----------------------------------------------------------------------------------
QDataStore::QDataStore() : m_pooledBlock(nullptr) { InternalInitialize(m_data, m_base, m_alloc); }

QDataStore::~QDataStore() {
  if (m_alloc != CDATASTORE_BORROWED)
    InternalDestroy(m_data, m_base, m_alloc);
}

void QDataStore::ResetBuffer() { Reset(); }

void QDataStore::FreeBuffer() {
  if (m_alloc != CDATASTORE_BORROWED)
    InternalDestroy(m_data, m_base, m_alloc);
  Reset();
}

void QDataStore::InternalInitialize(uint8_t*& data, uint32_t& base, uint32_t& alloc) {
  m_pooledBlock = nullptr;
  data          = nullptr;
  base          = 0;
  alloc         = 0;
}

// A buffer with an alloc of 0 is not freed, as the store does not own it. Clearing the fields
// afterwards makes a second call harmless. Callers keep borrowed buffers away from here.
void QDataStore::InternalDestroy(uint8_t*& data, uint32_t& base, uint32_t& alloc) {
  if (m_pooledBlock) {
    if (alloc != SMALL_BUFFER_SIZE && alloc != LARGE_BUFFER_SIZE)
      YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "alloc == SMALL_BUFFER_SIZE || alloc == LARGE_BUFFER_SIZE", 0, 1);
    PoolFree(data);
  } else if (data && alloc) {
    YMemFree(data, __FILE__, __LINE__, 0);
  }
  m_pooledBlock = nullptr;
  data          = nullptr;
  base          = 0;
  alloc         = 0;
}

// Nothing here moves base from 0, so pos counts from the start of the buffer.
bool QDataStore::InternalFetchWrite(uint32_t pos, uint32_t bytes, uint8_t*& data, uint32_t& base,
                                    uint32_t& alloc, const char* file, int line) {
  (void)base;
  return GrowBuffer(pos, bytes, data, alloc, file, line);
}

bool QDataStore::GrowBuffer(uint32_t pos, uint32_t bytes, uint8_t*& data, uint32_t& alloc,
                            const char* file, int line) {
  EnsurePools();
  if (!(alloc == 0 || alloc == SMALL_BUFFER_SIZE || alloc >= LARGE_BUFFER_SIZE))
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__,
                    "alloc == 0 || alloc == SMALL_BUFFER_SIZE || alloc >= LARGE_BUFFER_SIZE", 0, 1);
  // Rounds the end of the write up to a multiple of QDATASTORE_GROWTH, which the mask requires to
  // be a power of two. If it were 256, pos 250 with 10 bytes would give 512. The 64-bit sum cannot
  // wrap, so an oversized request fails the limit check with the old buffer untouched.
  uint64_t need64 = ((uint64_t)pos + bytes + QDATASTORE_GROWTH - 1) & ~(uint64_t)(QDATASTORE_GROWTH - 1);
  if (need64 > CDATASTORE_MAX_SIZE)
    return false;
  uint32_t need = (uint32_t)need64;
  if (need <= alloc)
    return true;
  if (!file) {
    file = __FILE__;
    line = __LINE__;
  }
  void*    oldBlock = m_pooledBlock;
  uint8_t* oldData  = data;
  uint32_t oldAlloc = alloc;
  uint8_t* fresh;
  // An alloc of LARGE_BUFFER_SIZE or more has already returned above, so the old buffer here is a
  // small pooled one or none, and no YMem block is left behind.
  if (need <= LARGE_BUFFER_SIZE) {
    uint32_t size = need <= SMALL_BUFFER_SIZE ? SMALL_BUFFER_SIZE : LARGE_BUFFER_SIZE;
    fresh         = (uint8_t*)PoolAlloc(size == SMALL_BUFFER_SIZE ? s_smallHeap.load() : s_largeHeap.load());
    if (oldData && oldAlloc)
      std::memcpy(fresh, oldData, m_size < oldAlloc ? m_size : oldAlloc);
    m_pooledBlock = fresh - QDATASTORE_PREFIX;
    alloc         = size;
  } else if (oldBlock) {
    // Pool memory cannot be passed to YMemReAlloc, so leaving the pool takes a new block and a
    // copy of the bytes written so far.
    fresh = (uint8_t*)YMemAlloc(need, file, line, 0);
    std::memcpy(fresh, oldData, m_size < oldAlloc ? m_size : oldAlloc);
    m_pooledBlock = nullptr;
    alloc         = need;
  } else {
    fresh = (uint8_t*)YMemReAlloc(oldData, need, file, line, 0);
    alloc = need;
  }
  data = fresh;
  // Freed last, since the copies above read from it; m_pooledBlock already describes the new
  // buffer, so the saved oldBlock decides.
  if (oldBlock)
    PoolFree(oldData);
  return true;
}
