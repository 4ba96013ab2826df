// lmemPool: the memory of a Lua state. Blocks of up to 160 bytes come from three pools of
// fixed-size blocks over the utility allocator, larger ones from the utility allocator itself.
// The hook keeps the state's byte count; the state's collector is kept stopped and the state is
// collected at safe points instead, when its byte count reaches a threshold that follows the
// pools' free space. Collection can be switched off per state. Each collection runs one whole
// cycle of Lua's collector from its pause, so the state's owner drives the collector only through
// the functions here.
#pragma once

#include <lua5.1/lua.hpp>

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t LUAPOOL_CLASSES      = 3;
constexpr size_t   LUAPOOL_CHUNKSPAN    = 262144;            // blocks per chunk = this / block size
constexpr size_t   LUAMEM_MAXBLOCK      = (size_t)256 << 20; // a larger single block answers null
constexpr size_t   LUAMEM_MAXSTATE      = (size_t)1 << 30;   // a state may not grow past this
constexpr int      LUAMEM_HOOKCOUNT     = 1000;              // instructions between safe points

// Block sizes of the state's pools: multiples of 16, so every block keeps the allocator's
// alignment for the doubles and pointers inside Lua's objects.
extern const size_t LUAPOOL_SIZES[LUAPOOL_CLASSES];

// ---- types -----------------------------------------------------------------------------------
// One chunk: a run of equal blocks from one utility-allocator block. Its free blocks are kept
// as a stack of block numbers beside the chunk record, the next one handed out on top, so that
// neither freeing nor allocating touches the blocks themselves. A new chunk hands its blocks out
// in address order; freed blocks come back last in, first out.
struct LUAPOOLCHUNK {
  uint8_t*  base;
  uint16_t* stack;          // freeCount block numbers (blocks per chunk never exceed 65536)
  size_t    bytes;          // block size x blocks
  uint32_t  blockSize;
  uint32_t  freeCount;
  uint64_t  reciprocal;     // 2^32 / blockSize rounded up: offset * this >> 32 is the number
};

// One size class. Chunks are made in creation order and kept while the pool lives.
class CLuaMemPool {
public:
                    CLuaMemPool(size_t blockSize);
                    ~CLuaMemPool();
                    CLuaMemPool(const CLuaMemPool&) = delete;
  CLuaMemPool&      operator=(const CLuaMemPool&) = delete;

  // A block from the first chunk with a free one; a new chunk when all are full.
  void*             Alloc(LUAPOOLCHUNK** made);
  // The free blocks of every chunk, in blocks.
  size_t            FreeBlocks() const;
  size_t            BlockSize() const                { return m_blockSize; }
  size_t            BlocksPerChunk() const           { return m_blocksPerChunk; }
  uint32_t          ChunkCount() const               { return m_count; }
  LUAPOOLCHUNK*     Chunk(uint32_t index) const      { return m_chunks[index]; }
  // Pushes a block back on its chunk; index is the chunk's position in creation order.
  void              FreeInChunk(LUAPOOLCHUNK* chunk, uint32_t index, void* block);

private:
  LUAPOOLCHUNK*     NewChunk();
  friend class CLuaMemPoolSet;
  void*             AllocFirst();   // from the first chunk with a free block; null when it is full
  void*             AllocSearch(LUAPOOLCHUNK** made);
  void*             Take(LUAPOOLCHUNK* chunk, uint32_t index);   // pops a block, keeping the chunk's bit

  LUAPOOLCHUNK**    m_chunks;
  uint32_t          m_count;
  uint32_t          m_alloc;
  uint32_t          m_firstFree;      // no chunk before this one has a free block
  LUAPOOLCHUNK*     m_first;          // that chunk, null before the first chunk
  uint64_t*         m_hasFree;        // one bit per chunk, set while it has a free block
  size_t            m_blockSize;
  size_t            m_blocksPerChunk;
};

// The three pools of a state and an address index over all their chunks.
class CLuaMemPoolSet {
public:
  explicit          CLuaMemPoolSet(const size_t sizes[LUAPOOL_CLASSES]);
                    ~CLuaMemPoolSet();
                    CLuaMemPoolSet(const CLuaMemPoolSet&) = delete;
  CLuaMemPoolSet&   operator=(const CLuaMemPoolSet&) = delete;

  // The pool reallocation: new (null block), free (size 0) and resize. oldSize is the caller's
  // size of the block (0 when unknown); it only tells the sanitizer build which bytes are live.
  void*             Realloc(void* block, size_t oldSize, size_t size);
  // The pool holding the block, or -1 when the block came from the utility allocator.
  int               PoolOf(const void* block) const;
  CLuaMemPool&      Pool(uint32_t index)             { return *m_pools[index]; }
  const CLuaMemPool& Pool(uint32_t index) const      { return *m_pools[index]; }

private:
  friend void*      luaM_realloc(void* ud, void* block, size_t oldSize, size_t size);
  struct INDEXENTRY {
    uintptr_t       base;
    uintptr_t       end;
    LUAPOOLCHUNK*   chunk;
    CLuaMemPool*    owner;
    uint32_t        pool;
    uint32_t        position;       // the chunk's place in its pool's creation order
  };

  void*             Dispatch(void* block, size_t oldSize, size_t size);   // Realloc, inlined here
  void              Free(void* block);
  void*             New(size_t size);
  void*             FreeOut(void* block);   // the two above as functions of their own; null
  void*             NewOut(size_t size);
  void*             Resize(void* block, size_t oldSize, size_t size);
  const INDEXENTRY* Find(const void* block) const;
  void*             AllocIn(uint32_t pool, size_t size);
  void*             AllocSearch(uint32_t pool);
  void              FreeIn(const INDEXENTRY* entry, void* block);
  void              AddToIndex(LUAPOOLCHUNK* chunk, uint32_t pool);

  CLuaMemPool*      m_pools[LUAPOOL_CLASSES];
  size_t            m_blockSizes[LUAPOOL_CLASSES];   // the pools' own, kept here for the size search
  // The address space in windows of LUAPOOL_CHUNKSPAN bytes: a chunk is no longer than one,
  // so at most three chunks meet in a window. A hashed slot per window that a chunk meets holds
  // the position of the first entry that reaches into the window.
  struct WINDOWSLOT {
    uintptr_t       window;           // address / LUAPOOL_CHUNKSPAN + 1; 0 for an empty slot
    uint32_t        first;
  };
  void              RebuildWindows();

  INDEXENTRY*       m_index;          // sorted by base address, with an end entry past the last
  uint32_t          m_indexCount;
  uint32_t          m_indexAlloc;
  WINDOWSLOT*       m_windows;
  uint32_t          m_windowBits;     // the slot count is 1 << this
};

// The per-state record: the allocator's user data of a state made by LuaMemNewState.
struct LUAMEMSTATE {
  CLuaMemPoolSet*   pools;
  size_t            bytes;            // the state's byte count
  size_t            threshold;        // a safe point collects once bytes reach it
  size_t            maxBlock;         // LUAMEM_MAXBLOCK unless set otherwise
  size_t            maxState;         // LUAMEM_MAXSTATE unless set otherwise
  uint32_t          collections;      // collections made so far
  uint8_t           collectAllowed;   // automatic collection switch, 1 at creation
  uint8_t           collecting;       // guards a safe point against itself
};

// ---- interface -------------------------------------------------------------------------------
// The memory hook of every state made here (a lua_Alloc over the state's LUAMEMSTATE).
void*     luaM_realloc               (void* ud, void* block, size_t oldSize, size_t size);
// The pool reallocation of a block of the state's pool set (null state: the utility allocator).
void*     LuaMemPoolRealloc          (lua_State* L, void* block, size_t size);

// A state over the hook and the given pool sizes (null: LUAPOOL_SIZES), its collector stopped,
// its threshold four times its bytes and the count hook installed. Null when Lua fails.
lua_State* LuaMemNewState            (const size_t sizes[LUAPOOL_CLASSES]);
// lua_close, then the pool set and the record.
void      LuaMemCloseState           (lua_State* L);
LUAMEMSTATE* LuaMemGetState          (lua_State* L);   // null for a state made elsewhere

// The threshold after a collection, with bytes the count after it and freeBytes each pool's
// free blocks times its block size.
size_t    LuaMemPoolNextThreshold    (size_t bytes, size_t previous, const size_t freeBytes[LUAPOOL_CLASSES]);
// Applies the rule to the state (run at the end of each collection).
void      LuaMemPoolSetGCThreshold   (lua_State* L);

// Collection switch and threshold.
void      lua_setcollectallowed      (lua_State* L, int allowed);
int       lua_getcollectallowed      (lua_State* L);
// Sets the threshold in bytes; collects at once when collection is allowed and reached.
void      lua_setgcthreshold         (lua_State* L, size_t bytes);
// A safe point: collects when allowed and the byte count has reached the threshold. The second
// form takes the state's record (null: a state made elsewhere), for callers that hold it.
void      LuaMemSafePoint            (lua_State* L);
void      LuaMemSafePointAt          (lua_State* L, LUAMEMSTATE* m);
