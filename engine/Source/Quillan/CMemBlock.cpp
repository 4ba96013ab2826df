// Tagged memory blocks and fills.
#include "Quillan/CMemBlock.h"

#include "Quillan/CMath.h"

#include "YErr.h"
#include "YMem.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace NQuillan {

// ---- fills ---------------------------------------------------------------------------------------
// Bytes up to a four-byte boundary, then 16 bytes per step, then the tail; short runs byte by byte.
void FillBytes(void* dest, size_t size, uint8_t value) {
  // Runs under 16 bytes take the plain loop, so the alignment step further down can drop up to
  // three bytes from size without passing zero.
  uint8_t* p = static_cast<uint8_t*>(dest);
  if (size < 16) {
    for (size_t i = 0; i < size; ++i)
      p[i] = value;
    return;
  }
  while (reinterpret_cast<uintptr_t>(p) & 0x3) {
    *p++ = value;
    --size;
  }
  // Multiplying repeats the byte in all four positions: 0xAB gives 0xABABABAB. With 20 bytes
  // starting one past a boundary, three go singly, 16 in one step and the last one in the tail
  // loop.
  uint32_t word = value * 0x01010101u;
  uint32_t run[4] = {word, word, word, word};
  for (; size >= 16; size -= 16, p += 16)
    std::memcpy(p, run, 16);
  for (size_t i = 0; i < size; ++i)
    p[i] = value;
}

void FillWords(void* dest, size_t size, uint32_t value) {
  YASSERT((size & 0x3) == 0);
  uint8_t* p = static_cast<uint8_t*>(dest);
  // Writing through memcpy puts no alignment demand on dest.
  for (size_t i = 0; i + 4 <= size; i += 4)
    std::memcpy(p + i, &value, 4);
}

// ---- life ----------------------------------------------------------------------------------------
CMemBlock::CMemBlock() : mem_(nullptr), size_(0), mem(nullptr), size(0), m_name(nullptr), m_line(0) {}

// Delegating to the default constructor comes first because Allocate calls Free, which reads mem_.
CMemBlock::CMemBlock(size_t bytes, size_t header, const char* name, int line) : CMemBlock() {
  Allocate(bytes, header, name, line);
}

CMemBlock::CMemBlock(const CMemBlock& m) : CMemBlock() {
  YASSERT(IsValid() == false);
  YASSERT(m.IsValid());
  YASSERT(m.mem_ <= m.mem && m.size_ >= m.size);
  if (!m.IsValid())
    return;
  // The header length is recovered as the difference of the sizes: 116 allocated bytes with 100 of
  // data give a header of 16.
  Allocate(m.size, m.size_ - m.size, m.m_name, m.m_line);
  YASSERT(Copy_(m) == size_);
}

CMemBlock& CMemBlock::operator=(const CMemBlock& m) {
  // Allocate frees the held block before the copy, so self-assignment would destroy its own
  // source.
  if (&m == this)
    return *this;
  YASSERT(m.IsValid());
  YASSERT(m.mem_ <= m.mem && m.size_ >= m.size);
  YASSERT(mem_ <= mem && size_ >= size);
  if (!m.IsValid())
    return *this;
  Allocate(m.size, m.size_ - m.size, m.m_name, m.m_line);
  YASSERT(Copy_(m) == size_);
  return *this;
}

CMemBlock::~CMemBlock() { Free(); }

// Forgets the block without freeing it. The tag stays, so a later SetSize can allocate under the
// same name and line.
void CMemBlock::Clear() {
  mem_  = nullptr;
  size_ = 0;
  mem   = nullptr;
  size  = 0;
}

void CMemBlock::Allocate(size_t bytes, size_t header, const char* name, int line) {
  m_name = name;
  m_line = line;
  Free();
  if (bytes + header == 0) {
    // The marker is not null, so a zero-byte block still counts as valid; both sizes are already 0
    // here.
    mem_ = mem = Marker();
    return;
  }
  mem_ = static_cast<uint8_t*>(YMemAlloc(bytes + header, m_name, m_line, YMEM_ZEROFILL));
  YASSERT(mem_ != 0);
  size_ = bytes + header;
  size  = bytes;
  // For 64 data bytes and a header of 16, size_ is 80 and mem lies 16 bytes past mem_.
  mem   = mem_ + header;
}

void CMemBlock::Free() {
  if (mem_ == nullptr)
    return;
  YASSERT(mem_ <= mem && size_ >= size);
  // The marker is no heap address and must not reach YMemFree.
  if (!IsMarker())
    YMemFree(mem_, m_name, m_line, 0);
  Clear();
}

bool CMemBlock::SetSize(size_t bytes, bool keep) {
  if (bytes != size) {
    YASSERT(IsValid());
    // Taken before either size changes, since the header is stored only as their difference.
    size_t header = size_ - size;
    if (bytes + header == 0) {
      Free();
      mem_ = mem = Marker();
      return true;
    }
    // With nothing on the heap to resize, a fresh allocation is made.
    if (mem_ == nullptr || IsMarker())
      mem_ = static_cast<uint8_t*>(YMemAlloc(bytes + header, m_name, m_line, YMEM_ZEROFILL));
    else
      mem_ = static_cast<uint8_t*>(YMemReAlloc(mem_, bytes + header, m_name, m_line, YMEM_ZEROFILL));
    YASSERT(mem_ != 0);
    size_ = bytes + header;
    size  = bytes;
    // Reallocation may move the block, so the data pointer is rebuilt from the new start.
    mem   = mem_ + header;
  }
  // Only the data area is zeroed; header bytes keep their contents.
  if (!keep && size != 0)
    FillBytes(mem, size, 0);
  return true;
}

// ---- copies and comparisons ----------------------------------------------------------------------
namespace {

// The marker is never handed to the byte routines: a zero count skips them.
size_t CopyBytes(uint8_t* to, size_t toSize, const uint8_t* from, size_t fromSize) {
  size_t n = std::min(toSize, fromSize);
  if (n != 0)
    std::memmove(to, from, n);
  return n;
}

int CompareBytes(const uint8_t* a, size_t aSize, const uint8_t* b, size_t bSize) {
  size_t n = std::min(aSize, bSize);
  // An empty block compares equal to whatever it is held against.
  if (n == 0)
    return 0;
  int r = std::memcmp(a, b, n);
  // memcmp promises only the sign of its result, so it is reduced to -1, 0 or 1.
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

}  // namespace

size_t CMemBlock::CopyData(const CMemBlock& from) {
  YASSERT(IsValid());
  YASSERT(from.IsValid());
  if (!IsValid() || !from.IsValid())
    return 0;
  return CopyBytes(mem, size, from.mem, from.size);
}

// Works from the allocation start, header included. Between blocks with different header lengths,
// header bytes of one can therefore land in the data of the other.
size_t CMemBlock::Copy_(const CMemBlock& from) {
  YASSERT(IsValid());
  YASSERT(from.IsValid());
  if (!IsValid() || !from.IsValid())
    return 0;
  return CopyBytes(mem_, size_, from.mem_, from.size_);
}

int CMemBlock::CompareData(const CMemBlock& to) const {
  YASSERT(IsValid());
  YASSERT(to.IsValid());
  if (!IsValid() || !to.IsValid())
    return 0;
  return CompareBytes(mem, size, to.mem, to.size);
}

int CMemBlock::Compare(const CMemBlock& to) const {
  YASSERT(IsValid());
  YASSERT(to.IsValid());
  if (!IsValid() || !to.IsValid())
    return 0;
  return CompareBytes(mem_, size_, to.mem_, to.size_);
}

// ---- ownership -----------------------------------------------------------------------------------
void CMemBlock::Swap(CMemBlock& with) {
  YASSERT(IsValid());
  YASSERT(with.IsValid());
  YASSERT(size_ >= size && with.size_ >= with.size);
  YASSERT(mem_ <= mem && with.mem_ <= with.mem);
  // All four fields move together, which keeps mem at mem_ plus the header length in both blocks.
  std::swap(mem_, with.mem_);
  std::swap(mem, with.mem);
  std::swap(size_, with.size_);
  std::swap(size, with.size);
}

void CMemBlock::Detach(void** mem, size_t* size) {
  // Only one pointer and one size are handed out, so a header would be lost to the receiver.
  YASSERT(this->size_ == this->size);
  *mem  = Block();
  *size = Block() ? size_ : 0;
  // Clear instead of Free: the caller now owns the allocation.
  Clear();
}

// The block is taken over without a copy and later goes to YMemFree, so it must be one that
// function accepts. On refusal the caller keeps it.
void CMemBlock::Attach(void* mem, size_t size) {
  YASSERT(IsValid() == false);
  YASSERT(mem != 0);
  if (IsValid() || mem == nullptr)
    return;
  this->mem_  = static_cast<uint8_t*>(mem);
  this->mem   = this->mem_;
  this->size_ = size;
  this->size  = size;
}

void CMemBlock::DetachWithHeader(void** mem, size_t* size, void** mem_, size_t* size_) {
  // False for an empty block and for the marker alike; both hand out nulls and zeros.
  bool held = Block() != nullptr;
  *mem      = held ? this->mem : nullptr;
  *size     = held ? this->size : 0;
  *mem_     = held ? this->mem_ : nullptr;
  *size_    = held ? this->size_ : 0;
  Clear();
}

void CMemBlock::AttachWithHeader(void* mem, size_t size, void* mem_, size_t size_) {
  YASSERT(IsValid() == false);
  YASSERT(size_ >= size);
  // With size_ 80 and size 64, mem must lie exactly 16 bytes after mem_, because HeaderSize and
  // SetSize derive the header from the sizes alone.
  YASSERTTEXT(mem == static_cast<uint8_t*>(mem_) + (size_ - size), "mem == mem_ + (size_ - size)");
  if (IsValid() || mem_ == nullptr || size_ < size)
    return;
  this->mem_  = static_cast<uint8_t*>(mem_);
  this->size_ = size_;
  this->mem   = static_cast<uint8_t*>(mem);
  this->size  = size;
}

}  // namespace NQuillan
