// CDataRecycler: a bounded cache of variable-size memory blocks that any thread may put blocks
// into and take them from without a lock. Blocks beyond the bound are freed at once.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- types -----------------------------------------------------------------------------------
struct RECYCLERNODE {
  RECYCLERNODE*         m_next;
  void*                 m_block;
  size_t                m_size;
};

// Head of an intrusive stack: the top node and a tag that counts pops. A pop swaps both with one
// 16-byte compare-exchange, so that a node popped and pushed back meanwhile (ABA) is noticed. The
// held-block stack's tag also counts the blocks it holds (see CDataRecycler.cpp), so that taking
// and putting change the bound and the stack in one swap.
struct alignas(16) RECYCLERSTACK {
  RECYCLERNODE*         m_top;
  uintptr_t             m_tag;
};

// ---- CDataRecycler ---------------------------------------------------------------------------
class CDataRecycler {
public:
                        CDataRecycler(int32_t nodesPerChunk, int32_t maxBlocks);
  virtual               ~CDataRecycler();
                        CDataRecycler(const CDataRecycler&) = delete;
  CDataRecycler&        operator=(const CDataRecycler&) = delete;

  // Frees every held block and every node chunk. Not to be run while others put or take.
  virtual void          Purge();
  // The allocator behind the cache; the size written is the requested size.
  virtual void*         Alloc(size_t bytes, size_t* sizeOut, const char* tag, int line);
  virtual void*         ReAlloc(void* block, size_t bytes, size_t* sizeOut, const char* tag, int line);
  virtual void          Free(void* block, const char* tag, int line);

  // 1 and a held block with its size, or 0 with null and 0 when none is held.
  int                   Take(void** block, size_t* size);
  // Keeps the block, or frees it when the cache is full.
  void                  Put(void* block, size_t size, const char* tag, int line);
  // As count Puts of the blocks in that order (the first ones are kept, the newest is taken
  // first), in one swap of each stack instead of two per block.
  void                  Put(void* const* blocks, const size_t* sizes, int32_t count, const char* tag, int line);

  int32_t               FreeCapacity() const;   // how many more blocks it may hold: never below 0
  int32_t               MaxBlocks() const       { return m_maxBlocks; }

private:
  void                  AddChunk();

  int32_t               m_nodesPerChunk;
  int32_t               m_maxBlocks;
  RECYCLERSTACK         m_chunks;
  RECYCLERSTACK         m_held;
  RECYCLERSTACK         m_freeNodes;
};
