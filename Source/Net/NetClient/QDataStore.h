// QDataStore: the network's message store, a CDataStore whose buffer comes from two pools of
// fixed-size blocks (768 and 16384 bytes) and from the heap above that. The pools also hand out
// raw buffers for the connections' send nodes. A pooled block begins with a 16-byte prefix that
// holds its object-heap handle, so every buffer is 16-aligned.
#pragma once

#include "Base/CDataStore.h"

#include <cstddef>
#include <cstdint>

// ---- size classes --------------------------------------------------------------------------------
constexpr uint32_t SMALL_BUFFER_SIZE       = 768;
constexpr uint32_t LARGE_BUFFER_SIZE       = 16384;
constexpr uint32_t QDATASTORE_PREFIX       = 16;      // heap handle, padded to the alignment
constexpr uint32_t SMALL_BUFFERS_PER_BLOCK = 1024;
constexpr uint32_t LARGE_BUFFERS_PER_BLOCK = 32;
constexpr uint32_t QDATASTORE_GROWTH       = 256;

// ---- pools ---------------------------------------------------------------------------------------
// Creates both pools once (later calls do nothing); any thread.
void  QDataStoreInitPools   ();
// Frees both pools; the connection system calls it when it is destroyed.
void  QDataStoreDestroyPools();
int   QDataStorePoolsExist  ();
// Up to 768 bytes from the small pool, up to 16384 from the large one, larger from the heap.
void* QDataStoreAllocBuffer (uint32_t size);
// size decides where the buffer goes back; it must be the size it was allocated with.
void  QDataStoreFreeBuffer  (void* buffer, uint32_t size);
// Object-heap ids of the pools (for diagnostics and tests); MAX_HEAPS when absent.
uint32_t QDataStoreSmallHeap();
uint32_t QDataStoreLargeHeap();

// ---- QDataStore ----------------------------------------------------------------------------------
class QDataStore : public CDataStore {
public:
                        QDataStore();
                        ~QDataStore() override;

  // Empties the store for writing; the buffer stays.
  void                  ResetBuffer();
  // Returns the buffer to its pool or the heap and empties the store.
  void                  FreeBuffer();

protected:
  void                  InternalInitialize(uint8_t*& data, uint32_t& base, uint32_t& alloc) override;
  void                  InternalDestroy(uint8_t*& data, uint32_t& base, uint32_t& alloc) override;
  bool                  InternalFetchWrite(uint32_t pos, uint32_t bytes, uint8_t*& data, uint32_t& base,
                                           uint32_t& alloc, const char* file, int line) override;

private:
  bool                  GrowBuffer(uint32_t pos, uint32_t bytes, uint8_t*& data, uint32_t& alloc,
                                   const char* file, int line);

  void*                 m_pooledBlock;   // block of the current buffer; null for heap or none
};
