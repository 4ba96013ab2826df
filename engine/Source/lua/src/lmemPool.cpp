#include "lua/src/lmemPool.h"

#include "YErr.h"
#include "YMem.h"

#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define LUAPOOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUAPOOL_ASAN 1
#endif
#endif
#ifdef LUAPOOL_ASAN
#include <sanitizer/asan_interface.h>
#endif

const size_t LUAPOOL_SIZES[LUAPOOL_CLASSES] = {48, 80, 160};

// The hook's own paths are inlined into it; the pools' public members keep their bodies.
#define LUAPOOL_INLINE inline __attribute__((always_inline))

namespace {

const char* const TAG = "lua\\src\\lmemPool";

// ---- sanitizer poisoning ---------------------------------------------------------------------
// Free blocks and the unused tail of a used block are poisoned, so a stray access inside a pool
// is reported like one in the heap. Pools whose blocks do not start on 8-byte granules (test
// sizes) are left alone: a granule shared by two blocks cannot be poisoned for one of them.
inline bool Poisonable(size_t blockSize) { return blockSize % 8 == 0; }

inline void Poison(const void* p, size_t n, size_t blockSize) {
#ifdef LUAPOOL_ASAN
  if (Poisonable(blockSize))
    ASAN_POISON_MEMORY_REGION(p, n);
#else
  (void)p, (void)n, (void)blockSize;
#endif
}

inline void Unpoison(const void* p, size_t n, size_t blockSize) {
#ifdef LUAPOOL_ASAN
  if (Poisonable(blockSize))
    ASAN_UNPOISON_MEMORY_REGION(p, n);
#else
  (void)p, (void)n, (void)blockSize;
#endif
}

// A used block: its first size bytes live, the rest poisoned.
inline void MarkUsed(void* block, size_t size, size_t blockSize) {
  Poison(block, blockSize, blockSize);
  Unpoison(block, size < blockSize ? size : blockSize, blockSize);
}

// ---- the free stack ------------------------------------------------------------------------------
inline uint32_t BlockNumber(const LUAPOOLCHUNK* chunk, const void* block) {
  uint64_t offset = (uint64_t)(static_cast<const uint8_t*>(block) - chunk->base);
  return (uint32_t)((offset * chunk->reciprocal) >> 32);
}

void* Pop(LUAPOOLCHUNK* chunk) {
  uint32_t number = chunk->stack[--chunk->freeCount];
  return chunk->base + (size_t)number * chunk->blockSize;
}

void Push(LUAPOOLCHUNK* chunk, void* block) {
  Poison(block, chunk->blockSize, chunk->blockSize);
  chunk->stack[chunk->freeCount++] = (uint16_t)BlockNumber(chunk, block);
}

void HookSafePoint(lua_State* L, lua_Debug*) { LuaMemSafePoint(L); }

// The collector is stopped between collections, so each one starts at Lua's pause, where every
// object is already white: one uninterrupted cycle then frees all that is unreachable, as a full
// collection does, without the full collection's first pass over every object to whiten it again.
// That pass also halves Lua's concatenation buffer and a sparse string table; here they shrink
// once per collection, as in each of Lua's own cycles. A step multiplier of 0 lets one step run
// the whole cycle.
void Collect(lua_State* L, LUAMEMSTATE* m) {
  m->collecting = 1;
  int stepmul = lua_gc(L, LUA_GCSETSTEPMUL, 0);
  lua_gc(L, LUA_GCSTEP, 0);
  lua_gc(L, LUA_GCSETSTEPMUL, stepmul);
  lua_gc(L, LUA_GCSTOP, 0);   // the cycle's end restarts Lua's own collector
  ++m->collections;
  LuaMemPoolSetGCThreshold(L);
  m->collecting = 0;
}

}  // namespace

// ---- CLuaMemPool -----------------------------------------------------------------------------
CLuaMemPool::CLuaMemPool(size_t blockSize)
    : m_chunks(nullptr), m_count(0), m_alloc(0), m_firstFree(0), m_first(nullptr), m_hasFree(nullptr), m_blockSize(blockSize),
      m_blocksPerChunk(LUAPOOL_CHUNKSPAN / blockSize) {
  // Block numbers fit 16 bits, and the reciprocal divides every offset of a chunk exactly.
  YASSERT(blockSize >= LUAPOOL_CHUNKSPAN / 65536 && blockSize < 16384);
}

CLuaMemPool::~CLuaMemPool() {
  for (uint32_t i = 0; i < m_count; ++i) {
    LUAPOOLCHUNK* chunk = m_chunks[i];
    Unpoison(chunk->base, chunk->bytes, m_blockSize);
    YMemFree(chunk->base, TAG, __LINE__, 0);
    YMemFree(chunk, TAG, __LINE__, 0);
  }
  if (m_chunks)
    YMemFree(m_chunks, TAG, __LINE__, 0);
  if (m_hasFree)
    YMemFree(m_hasFree, TAG, __LINE__, 0);
}

LUAPOOLCHUNK* CLuaMemPool::NewChunk() {
  if (m_count == m_alloc) {
    m_alloc  = m_alloc ? 2 * m_alloc : 16;
    m_chunks = static_cast<LUAPOOLCHUNK**>(YMemReAlloc(m_chunks, m_alloc * sizeof(LUAPOOLCHUNK*), TAG, __LINE__, 0));
    // m_alloc is a multiple of 16; the new words start clear.
    size_t oldWords = m_count ? (m_count + 63) / 64 : 0;
    size_t words    = (m_alloc + 63) / 64;
    m_hasFree       = static_cast<uint64_t*>(YMemReAlloc(m_hasFree, words * sizeof(uint64_t), TAG, __LINE__, 0));
    memset(m_hasFree + oldWords, 0, (words - oldWords) * sizeof(uint64_t));
  }
  // The record and its stack are one utility block.
  size_t        stackBytes = m_blocksPerChunk * sizeof(uint16_t);
  LUAPOOLCHUNK* chunk = static_cast<LUAPOOLCHUNK*>(YMemAlloc(sizeof(LUAPOOLCHUNK) + stackBytes, TAG, __LINE__, 0));
  chunk->bytes      = m_blockSize * m_blocksPerChunk;
  chunk->base       = static_cast<uint8_t*>(YMemAlloc(chunk->bytes, TAG, __LINE__, 0));
  chunk->stack      = reinterpret_cast<uint16_t*>(chunk + 1);
  chunk->blockSize  = (uint32_t)m_blockSize;
  chunk->freeCount  = (uint32_t)m_blocksPerChunk;
  chunk->reciprocal = (((uint64_t)1 << 32) + m_blockSize - 1) / m_blockSize;
  // Block 0 on top, so a new chunk hands its blocks out in address order.
  for (size_t i = 0; i < m_blocksPerChunk; ++i)
    chunk->stack[i] = (uint16_t)(m_blocksPerChunk - 1 - i);
  Poison(chunk->base, chunk->bytes, m_blockSize);
  m_hasFree[m_count / 64] |= (uint64_t)1 << (m_count % 64);
  m_chunks[m_count++] = chunk;
  return chunk;
}

inline void* CLuaMemPool::Take(LUAPOOLCHUNK* chunk, uint32_t index) {
  void* block = Pop(chunk);
  if (!chunk->freeCount)
    m_hasFree[index / 64] &= ~((uint64_t)1 << (index % 64));
  return block;
}

// No chunk before m_firstFree has a free block, so when that one has one it is the first.
LUAPOOL_INLINE void* CLuaMemPool::AllocFirst() {
  if (m_first && m_first->freeCount)
    return Take(m_first, m_firstFree);
  return nullptr;
}

void* CLuaMemPool::Alloc(LUAPOOLCHUNK** made) {
  *made = nullptr;
  if (void* block = AllocFirst())
    return block;
  return AllocSearch(made);
}

// The first chunk in creation order with a free block, found a word of chunk bits at a time.
void* CLuaMemPool::AllocSearch(LUAPOOLCHUNK** made) {
  uint32_t words = (m_count + 63) / 64;
  for (uint32_t w = m_firstFree / 64; w < words; ++w) {
    uint64_t bits = m_hasFree[w];
    if (w == m_firstFree / 64)
      bits &= ~(uint64_t)0 << (m_firstFree % 64);
    if (!bits)
      continue;
    m_firstFree = w * 64 + (uint32_t)__builtin_ctzll(bits);
    m_first     = m_chunks[m_firstFree];
    return Take(m_first, m_firstFree);
  }
  m_firstFree = m_count;
  m_first     = NewChunk();
  *made       = m_first;
  return Take(m_first, m_firstFree);
}

size_t CLuaMemPool::FreeBlocks() const {
  size_t n = 0;
  for (uint32_t i = 0; i < m_count; ++i)
    n += m_chunks[i]->freeCount;
  return n;
}

LUAPOOL_INLINE void CLuaMemPool::FreeInChunk(LUAPOOLCHUNK* chunk, uint32_t index, void* block) {
  Push(chunk, block);
  if (chunk->freeCount > 1)
    return;   // it had a free block: its bit is set, and m_firstFree is at or before it
  m_hasFree[index / 64] |= (uint64_t)1 << (index % 64);
  if (index < m_firstFree) {
    m_firstFree = index;
    m_first     = chunk;
  }
}

// ---- CLuaMemPoolSet --------------------------------------------------------------------------
CLuaMemPoolSet::CLuaMemPoolSet(const size_t sizes[LUAPOOL_CLASSES])
    : m_index(nullptr), m_indexCount(0), m_indexAlloc(0), m_windows(nullptr), m_windowBits(0) {
  for (uint32_t i = 0; i < LUAPOOL_CLASSES; ++i) {
    m_pools[i]      = new CLuaMemPool(sizes[i]);
    m_blockSizes[i] = sizes[i];
  }
}

CLuaMemPoolSet::~CLuaMemPoolSet() {
  for (CLuaMemPool* pool : m_pools)
    delete pool;
  if (m_index)
    YMemFree(m_index, TAG, __LINE__, 0);
  if (m_windows)
    YMemFree(m_windows, TAG, __LINE__, 0);
}

inline uint32_t WindowHash(uintptr_t window, uint32_t bits) {
  return (uint32_t)(((uint64_t)window * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

LUAPOOL_INLINE const CLuaMemPoolSet::INDEXENTRY* CLuaMemPoolSet::Find(const void* block) const {
  if (!m_windows)
    return nullptr;
  uintptr_t p      = reinterpret_cast<uintptr_t>(block);
  uintptr_t window = p / LUAPOOL_CHUNKSPAN + 1;
  uint32_t  mask   = (1u << m_windowBits) - 1;
  uint32_t  slot   = WindowHash(window, m_windowBits);
  while (m_windows[slot].window != window) {
    if (!m_windows[slot].window)
      return nullptr;   // no chunk meets the window
    slot = (slot + 1) & mask;
  }
  // Of the chunks meeting the window, in address order, the one that reaches past p; the end
  // entry stops the steps. An address in a gap or past them all belongs to no chunk.
  uint32_t i = m_windows[slot].first;
  i += (uint32_t)(p >= m_index[i].end);   // counted, not branched on: either side is as likely
  i += (uint32_t)(p >= m_index[i].end);
  const INDEXENTRY* at = &m_index[i];
  return p >= at->base && p < at->end ? at : nullptr;
}

void CLuaMemPoolSet::RebuildWindows() {
  uint32_t windows = 0;
  for (uint32_t i = 0; i < m_indexCount; ++i)
    windows += (uint32_t)((m_index[i].end - 1) / LUAPOOL_CHUNKSPAN - m_index[i].base / LUAPOOL_CHUNKSPAN + 1);
  uint32_t bits = 4;
  while ((1u << bits) < 4 * windows)   // a quarter full: probes stay short
    ++bits;
  if (bits != m_windowBits) {
    if (m_windows)
      YMemFree(m_windows, TAG, __LINE__, 0);
    m_windows    = static_cast<WINDOWSLOT*>(YMemAlloc(sizeof(WINDOWSLOT) << bits, TAG, __LINE__, 0));
    m_windowBits = bits;
  }
  memset(m_windows, 0, sizeof(WINDOWSLOT) << bits);
  uint32_t mask = (1u << bits) - 1;
  // Entries in address order: the first to claim a window is the first that reaches into it.
  for (uint32_t i = 0; i < m_indexCount; ++i) {
    uintptr_t last = (m_index[i].end - 1) / LUAPOOL_CHUNKSPAN + 1;
    for (uintptr_t window = m_index[i].base / LUAPOOL_CHUNKSPAN + 1; window <= last; ++window) {
      uint32_t slot = WindowHash(window, bits);
      while (m_windows[slot].window && m_windows[slot].window != window)
        slot = (slot + 1) & mask;
      if (!m_windows[slot].window)
        m_windows[slot] = {window, i};
    }
  }
}

int CLuaMemPoolSet::PoolOf(const void* block) const {
  const INDEXENTRY* entry = Find(block);
  return entry ? (int)entry->pool : -1;
}

void CLuaMemPoolSet::AddToIndex(LUAPOOLCHUNK* chunk, uint32_t pool) {
  if (m_indexCount + 1 >= m_indexAlloc) {   // room for the end entry
    m_indexAlloc = m_indexAlloc ? 2 * m_indexAlloc : 16;
    m_index      = static_cast<INDEXENTRY*>(YMemReAlloc(m_index, m_indexAlloc * sizeof(INDEXENTRY), TAG, __LINE__, 0));
  }
  uintptr_t base = reinterpret_cast<uintptr_t>(chunk->base);
  uint32_t  at   = m_indexCount;
  while (at && m_index[at - 1].base > base)
    --at;
  memmove(&m_index[at + 1], &m_index[at], (m_indexCount - at) * sizeof(INDEXENTRY));
  m_index[at] = {base, base + chunk->bytes, chunk, m_pools[pool], pool, m_pools[pool]->ChunkCount() - 1};
  ++m_indexCount;
  m_index[m_indexCount] = {UINTPTR_MAX, UINTPTR_MAX, nullptr, nullptr, 0, 0};
  RebuildWindows();
}

void* CLuaMemPoolSet::AllocSearch(uint32_t pool) {
  LUAPOOLCHUNK* made  = nullptr;
  void*         block = m_pools[pool]->AllocSearch(&made);
  if (made)
    AddToIndex(made, pool);
  return block;
}

LUAPOOL_INLINE void* CLuaMemPoolSet::AllocIn(uint32_t pool, size_t size) {
  void* block = m_pools[pool]->AllocFirst();
  if (!block) [[unlikely]]
    block = AllocSearch(pool);
  MarkUsed(block, size, m_blockSizes[pool]);
  return block;
}

LUAPOOL_INLINE void CLuaMemPoolSet::FreeIn(const INDEXENTRY* entry, void* block) {
  entry->owner->FreeInChunk(entry->chunk, entry->position, block);
}

LUAPOOL_INLINE void CLuaMemPoolSet::Free(void* block) {
  if (!block)
    return;
  if (const INDEXENTRY* entry = Find(block))
    FreeIn(entry, block);
  else
    YMemFree(block, TAG, __LINE__, 0);
}

LUAPOOL_INLINE void* CLuaMemPoolSet::New(size_t size) {
  // The first class whose blocks hold the size, counted without branches on it.
  uint32_t pool = 0;
  for (uint32_t i = 0; i < LUAPOOL_CLASSES; ++i)
    pool += size > m_blockSizes[i];
  if (pool == LUAPOOL_CLASSES) [[unlikely]]
    return YMemAlloc(size, TAG, __LINE__, 0);
  return AllocIn(pool, size);
}

void* CLuaMemPoolSet::Resize(void* block, size_t oldSize, size_t size) {
  const INDEXENTRY* found = Find(block);
  if (!found)
    return YMemReAlloc(block, size, TAG, __LINE__, 0);   // utility blocks never enter a pool
  INDEXENTRY entry     = *found;   // a new chunk below may move the index
  size_t     blockSize = entry.chunk->blockSize;
  if (size <= blockSize) {
    if (size > oldSize)
      Unpoison(block, size, blockSize);
    else
      MarkUsed(block, size, blockSize);
    return block;   // a class never shrinks
  }
  uint32_t next = entry.pool + 1;
  while (next < LUAPOOL_CLASSES && size > m_blockSizes[next])
    ++next;
  void* moved = next < LUAPOOL_CLASSES ? AllocIn(next, size) : YMemAlloc(size, TAG, __LINE__, 0);
  Unpoison(block, blockSize, blockSize);
  memcpy(moved, block, blockSize);
  FreeIn(&entry, block);
  return moved;
}

LUAPOOL_INLINE void* CLuaMemPoolSet::Dispatch(void* block, size_t oldSize, size_t size) {
  if (!size) {
    Free(block);
    return nullptr;
  }
  if (!block)
    return New(size);
  return Resize(block, oldSize, size);
}

void* CLuaMemPoolSet::Realloc(void* block, size_t oldSize, size_t size) { return Dispatch(block, oldSize, size); }

void* CLuaMemPoolSet::FreeOut(void* block) {
  Free(block);
  return nullptr;
}

void* CLuaMemPoolSet::NewOut(size_t size) { return New(size); }

// ---- the hook and the state --------------------------------------------------------------------
void* luaM_realloc(void* ud, void* block, size_t oldSize, size_t size) {
  LUAMEMSTATE* m = static_cast<LUAMEMSTATE*>(ud);
  if (size > oldSize && (size > m->maxBlock || m->bytes - oldSize + size > m->maxState))
    return nullptr;   // Lua raises "not enough memory"; shrinking and freeing never fail
  m->bytes = m->bytes - oldSize + size;   // nothing below fails
  // Each path is its own function, entered by a jump, so that freeing and allocating save no
  // more registers than they use.
  if (!size)
    return m->pools->FreeOut(block);
  if (!block)
    return m->pools->NewOut(size);
  return m->pools->Resize(block, oldSize, size);
}

void* LuaMemPoolRealloc(lua_State* L, void* block, size_t size) {
  LUAMEMSTATE* m = L ? LuaMemGetState(L) : nullptr;
  if (!m) {
    if (!size) {
      if (block)
        YMemFree(block, TAG, __LINE__, 0);
      return nullptr;
    }
    return YMemReAlloc(block, size, TAG, __LINE__, 0);
  }
  return m->pools->Realloc(block, 0, size);
}

lua_State* LuaMemNewState(const size_t sizes[LUAPOOL_CLASSES]) {
  LUAMEMSTATE* m    = static_cast<LUAMEMSTATE*>(YMemAlloc(sizeof(LUAMEMSTATE), TAG, __LINE__, YMEM_ZEROFILL));
  m->pools          = new CLuaMemPoolSet(sizes ? sizes : LUAPOOL_SIZES);
  m->collectAllowed = 1;
  m->maxBlock       = LUAMEM_MAXBLOCK;
  m->maxState       = LUAMEM_MAXSTATE;
  lua_State* L      = lua_newstate(luaM_realloc, m);
  if (!L) {
    delete m->pools;
    YMemFree(m, TAG, __LINE__, 0);
    return nullptr;
  }
  lua_gc(L, LUA_GCSTOP, 0);
  m->threshold = 4 * m->bytes;
  lua_sethook(L, HookSafePoint, LUA_MASKCOUNT, LUAMEM_HOOKCOUNT);
  return L;
}

void LuaMemCloseState(lua_State* L) {
  LUAMEMSTATE* m = LuaMemGetState(L);
  lua_close(L);
  if (!m)
    return;
  delete m->pools;
  YMemFree(m, TAG, __LINE__, 0);
}

LUAMEMSTATE* LuaMemGetState(lua_State* L) {
  void* ud = nullptr;
  return lua_getallocf(L, &ud) == luaM_realloc ? static_cast<LUAMEMSTATE*>(ud) : nullptr;
}

size_t LuaMemPoolNextThreshold(size_t bytes, size_t previous, const size_t freeBytes[LUAPOOL_CLASSES]) {
  size_t headroom = previous - bytes;   // wraps to a huge value when the collection ran late
  for (uint32_t i = 0; i < LUAPOOL_CLASSES; ++i)
    if (freeBytes[i] < headroom)
      headroom = freeBytes[i];
  size_t quarter = bytes / 4;
  return headroom < quarter ? bytes + quarter : bytes + headroom;
}

void LuaMemPoolSetGCThreshold(lua_State* L) {
  LUAMEMSTATE* m = LuaMemGetState(L);
  if (!m)
    return;
  size_t freeBytes[LUAPOOL_CLASSES];
  for (uint32_t i = 0; i < LUAPOOL_CLASSES; ++i) {
    const CLuaMemPool& pool = m->pools->Pool(i);
    freeBytes[i]            = pool.FreeBlocks() * pool.BlockSize();
  }
  m->threshold = LuaMemPoolNextThreshold(m->bytes, m->threshold, freeBytes);
}

void lua_setcollectallowed(lua_State* L, int allowed) {
  if (LUAMEMSTATE* m = LuaMemGetState(L))
    m->collectAllowed = allowed ? 1 : 0;
}

int lua_getcollectallowed(lua_State* L) {
  LUAMEMSTATE* m = LuaMemGetState(L);
  return m ? m->collectAllowed : 0;
}

void lua_setgcthreshold(lua_State* L, size_t bytes) {
  LUAMEMSTATE* m = LuaMemGetState(L);
  if (!m)
    return;
  m->threshold = bytes;
  LuaMemSafePoint(L);
}

void LuaMemSafePoint(lua_State* L) { LuaMemSafePointAt(L, LuaMemGetState(L)); }

void LuaMemSafePointAt(lua_State* L, LUAMEMSTATE* m) {
  if (!m || !m->collectAllowed || m->collecting || m->bytes < m->threshold)
    return;
  Collect(L, m);
}
