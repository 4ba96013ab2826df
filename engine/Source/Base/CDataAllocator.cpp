#include "Base/CDataAllocator.h"

#include "YErr.h"
#include "YMem.h"

#include <cstring>

namespace {

constexpr int    ALLOCATOR_CHUNK_LINE   = 150;
constexpr int    ALLOCATOR_DESTROY_LINE = 115;
constexpr size_t CHUNK_LINK_BYTES       = 16;   // the link padded so blocks stay 16-byte aligned

uint32_t EffectiveBlockSize(uint32_t blockSize) {
  if (blockSize <= sizeof(void*))
    return sizeof(void*);
  YPARAMCHECK(blockSize <= 0x7FFFFFF0u, "blockSize");
  return (blockSize + 15u) & ~15u;
}

void*& Link(void* word) {
  return *static_cast<void**>(word);
}

}  // namespace

CDataAllocator::CDataAllocator(uint32_t blockSize, uint32_t blocksPerChunk)
    : m_blockSize(EffectiveBlockSize(blockSize)),
      m_blocksPerChunk(blocksPerChunk ? blocksPerChunk : 1),
      m_dataUsed(0),
      m_chunks(nullptr),
      m_freeList(nullptr) {
  YPARAMCHECK((uint64_t)m_blockSize * m_blocksPerChunk <= 0x7FFFFFFFu, "blocksPerChunk");
}

CDataAllocator::~CDataAllocator() {
  Destroy();
}

void* CDataAllocator::GetData(int zeroFill, const char* tag, int line) {
  if (!m_freeList)
    AddChunk(tag, line);
  void* block = m_freeList;
  m_freeList  = Link(block);
  if (zeroFill)
    memset(block, 0, m_blockSize);
  ++m_dataUsed;
  return block;
}

void CDataAllocator::PutData(void* block) {
  YASSERT(m_dataUsed > 0);
  if (!block || !m_dataUsed)
    return;
  Link(block) = m_freeList;
  m_freeList  = block;
  --m_dataUsed;
}

void CDataAllocator::Destroy(const char* tag, int line) {
  if (m_dataUsed) {
    if (!tag) {
      tag  = __FILE__;
      line = ALLOCATOR_DESTROY_LINE;
    }
    YErrReportErrorFmt(DATAALLOCATOR_LEAK, tag, line, 1, 1, "CDataAllocator@0x%08lx: leaked %u: %s(%d) [%u][%u]",
                       (unsigned long)(uintptr_t)this, m_dataUsed, tag, line, m_blocksPerChunk, m_blockSize);
  }
  while (m_chunks) {
    void* next = Link(m_chunks);
    YMemFree(m_chunks, __FILE__, __LINE__, 0);
    m_chunks = next;
  }
  m_freeList = nullptr;
  m_dataUsed = 0;
}

// Blocks are threaded into the free list in address order.
void CDataAllocator::AddChunk(const char* tag, int line) {
  if (!tag || m_blocksPerChunk == 1) {
    tag  = __FILE__;
    line = ALLOCATOR_CHUNK_LINE;
  }
  size_t bytes = CHUNK_LINK_BYTES + (size_t)m_blockSize * m_blocksPerChunk;
  char*  chunk = static_cast<char*>(YMemAlloc(bytes, tag, line, 0));
  Link(chunk) = m_chunks;
  m_chunks    = chunk;
  char* first = chunk + CHUNK_LINK_BYTES;
  for (uint32_t i = 0; i + 1 < m_blocksPerChunk; ++i)
    Link(first + (size_t)i * m_blockSize) = first + (size_t)(i + 1) * m_blockSize;
  Link(first + (size_t)(m_blocksPerChunk - 1) * m_blockSize) = m_freeList;
  m_freeList = first;
}
