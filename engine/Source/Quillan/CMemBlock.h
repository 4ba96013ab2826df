// CMemBlock: an owned, tagged heap block with an optional header area in front of its data,
// and the byte and word fills. A zero-byte block holds a marker instead of an allocation.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NQuillan {

// ---- fills ---------------------------------------------------------------------------------------
void FillBytes(void* dest, size_t size, uint8_t value);
// size must be a multiple of four.
void FillWords(void* dest, size_t size, uint32_t value);

class CMemBlockBase {
public:
  virtual ~CMemBlockBase() {}
};

class CMemBlock : public CMemBlockBase {
public:
  // ---- life ----------------------------------------------------------------------------------------
  CMemBlock();
  CMemBlock(size_t bytes, size_t header, const char* name, int line);
  CMemBlock(const CMemBlock& m);
  CMemBlock& operator=(const CMemBlock& m);
  ~CMemBlock() override;

  // Frees what is held, then allocates bytes + header zero-filled bytes (none: the marker).
  void   Allocate(size_t bytes, size_t header, const char* name, int line);
  void   Free    ();
  // New data size keeping the header; keep false zeroes the data, also at an unchanged size.
  bool   SetSize (size_t bytes, bool keep);

  // ---- state ---------------------------------------------------------------------------------------
  bool        IsValid   () const { return mem_ != nullptr; }
  bool        IsMarker  () const { return mem_ == Marker(); }
  void*       Data      () const { return IsMarker() ? nullptr : mem; }
  size_t      DataSize  () const { return size; }
  void*       Block     () const { return IsMarker() ? nullptr : mem_; }
  size_t      BlockSize () const { return size_; }
  size_t      HeaderSize() const { return size_ - size; }
  const char* Name      () const { return m_name; }
  int         Line      () const { return m_line; }
  void        SetName   (const char* name, int line) { m_name = name; m_line = line; }

  // ---- copies and comparisons (min of the two sizes; overlap allowed) ----------------------------
  size_t CopyData   (const CMemBlock& from);
  size_t Copy_      (const CMemBlock& from);
  // 0 when equal over the shorter length, -1 when this block's first differing byte is smaller.
  int    CompareData(const CMemBlock& to) const;
  int    Compare    (const CMemBlock& to) const;

  // ---- ownership -----------------------------------------------------------------------------------
  void   Swap            (CMemBlock& with);   // blocks and sizes, not the tags
  // A marker block hands out null and 0.
  void   Detach          (void** mem, size_t* size);
  void   Attach          (void* mem, size_t size);
  void   DetachWithHeader(void** mem, size_t* size, void** mem_, size_t* size_);
  void   AttachWithHeader(void* mem, size_t size, void* mem_, size_t size_);

  static uint8_t* Marker() { return reinterpret_cast<uint8_t*>(~uintptr_t(0)); }

protected:
  uint8_t*    mem_;     // allocation start; null, or Marker() for zero bytes
  size_t      size_;    // allocated bytes, header included
  uint8_t*    mem;      // data start: mem_ + header bytes
  size_t      size;     // data bytes
  const char* m_name;   // allocation tag
  int         m_line;   // -2 when m_name is a type name

private:
  void Clear();
};

}  // namespace NQuillan
