// CDataAllocator: a pool of fixed-size blocks carved from chunks. Blocks go back to the pool,
// never to the heap, until the allocator dies. Not thread-safe: users guard it themselves.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t DATAALLOCATOR_LEAK = 0x8510007E;   // code of the leak report

// ---- CDataAllocator --------------------------------------------------------------------------
class CDataAllocator {
public:
  // Blocks hold at least a pointer; above that they are rounded to 16 bytes so every block is
  // 16-byte aligned. blocksPerChunk below 1 becomes 1.
                        CDataAllocator(uint32_t blockSize, uint32_t blocksPerChunk);
                        ~CDataAllocator();
                        CDataAllocator(const CDataAllocator&) = delete;
  CDataAllocator&       operator=(const CDataAllocator&) = delete;

  // tag null: chunks carry this module's tag.
  void*                 GetData(int zeroFill, const char* tag = nullptr, int line = 0);
  void                  PutData(void* block);
  // Reports blocks still handed out under the tag (this module's when null) and frees every
  // chunk. The destructor runs it when nobody did.
  void                  Destroy(const char* tag = nullptr, int line = 0);

  uint32_t              BlockSize() const       { return m_blockSize; }
  uint32_t              BlocksPerChunk() const  { return m_blocksPerChunk; }
  uint32_t              DataUsed() const        { return m_dataUsed; }

private:
  void                  AddChunk(const char* tag, int line);

  uint32_t              m_blockSize;
  uint32_t              m_blocksPerChunk;
  uint32_t              m_dataUsed;
  void*                 m_chunks;               // first word of a chunk links the next
  void*                 m_freeList;             // first word of a free block links the next
};
