// CMsgBuffer: a growable little-endian byte buffer with a write and a read cursor, used to
// write binary model files in one piece and to read them from a loaded image.
//
// A read that asks for more than is left (a truncated file) is reported once as a recoverable
// assertion and sets a sticky error flag for the reader to test with IsValid(): from then on
// scalars read as 0, strings as empty, blocks and arrays are left untouched (their count may be
// the damaged part), and no read ever passes m_write.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t CMB_TCHARSTR_MAX_LONG_LEN = 0x3FFF;   // longest text of the string form
constexpr uint32_t CMB_GROWTH                = 256;      // capacity grows in these steps
constexpr uint32_t CMB_MAX_CAPACITY          = 0xFFFFFF00;

static_assert(std::endian::native == std::endian::little, "values are stored in host order");

// ---- CMsgBuffer ------------------------------------------------------------------------------
class CMsgBuffer {
public:
                        CMsgBuffer();
  // Reads `count` bytes that stay the caller's (until a write copies them into an own block).
                        CMsgBuffer(const void* data, uint32_t count);
                        ~CMsgBuffer();

  uint32_t              Bytes() const      { return m_write - m_read; }
  bool                  IsValid() const    { return !m_error; }
  const uint8_t*        Data() const       { return m_data; }
  uint32_t              Capacity() const   { return m_capacity; }
  uint32_t              ReadPos() const    { return m_read; }
  uint32_t              WritePos() const   { return m_write; }

  // Writing
  // Room for `bytes` more bytes. A buffer that must grow for it at least doubles, so a writer
  // that reserves before each large piece copies what it wrote a bounded number of times.
  void                  Reserve(uint32_t bytes);
  void                  Put(char val)              { PutScalar(val); }
  void                  Put(int8_t val)            { PutScalar(val); }
  void                  Put(uint8_t val)           { PutScalar(val); }
  void                  Put(bool val)              { PutScalar((uint8_t)(val ? 1 : 0)); }
  void                  Put(int16_t val)           { PutScalar(val); }
  void                  Put(uint16_t val)          { PutScalar(val); }
  void                  Put(char16_t val)          { PutScalar(val); }
  void                  Put(int32_t val)           { PutScalar(val); }
  void                  Put(uint32_t val)          { PutScalar(val); }
  void                  Put(char32_t val)          { PutScalar(val); }
  void                  Put(float val)             { PutScalar(val); }
  void                  Put(int64_t val)           { PutScalar(val); }
  void                  Put(uint64_t val)          { PutScalar(val); }
  uint32_t              PutData(const void* data, uint32_t count);          // new m_write
  // With zeroAfterNul, the bytes after the source's first NUL are written as zeros.
  void                  PutData(const void* data, uint32_t count, bool zeroAfterNul);
  void                  PutArray(const uint16_t* data, uint32_t count);
  uint32_t              PutArray(const uint32_t* data, uint32_t count);     // bytes written
  uint32_t              PutArray(const int32_t* data, uint32_t count);      // bytes written
  void                  PutArray(const float* data, uint32_t count);
  // Header byte (low six length bits, 0x40 long form, 0x80 raw), a second byte with length
  // bits 6..13 in the long form, then the characters without a terminator.
  void                  PutString(const char* text, int narrow);

  // Reading: each returns what it read (zeros after a shortage)
  char                  Get(char& val)             { return GetScalar(val); }
  int8_t                Get(int8_t& val)           { return GetScalar(val); }
  uint8_t               Get(uint8_t& val)          { return GetScalar(val); }
  bool                  Get(bool& val);
  int16_t               Get(int16_t& val)          { return GetScalar(val); }
  uint16_t              Get(uint16_t& val)         { return GetScalar(val); }
  char16_t              Get(char16_t& val)         { return GetScalar(val); }
  int32_t               Get(int32_t& val)          { return GetScalar(val); }
  uint32_t              Get(uint32_t& val)         { return GetScalar(val); }
  char32_t              Get(char32_t& val)         { return GetScalar(val); }
  float                 Get(float& val)            { return GetScalar(val); }
  int64_t               Get(int64_t& val)          { return GetScalar(val); }
  uint64_t              Get(uint64_t& val)         { return GetScalar(val); }
  void                  GetData(void* data, uint32_t count);
  void                  GetData(void* data, uint32_t count, bool byteByByte);
  // Pointer to the next count bytes inside the buffer (null after a shortage); skips them.
  const void*           GetDataInSitu(uint32_t count);
  void                  GetArray(uint16_t* data, uint32_t count);
  void                  GetArray(uint32_t* data, uint32_t count);
  void                  GetArray(int32_t* data, uint32_t count);
  void                  GetArray(float* data, uint32_t count);
  // The string's length plus 1; *raw gets the header's raw bit.
  uint32_t              GetStringHeader(int* raw);
  // Reads size - 1 characters and stores a NUL after them.
  void                  GetString(char* dest, uint32_t size, int raw);

                        CMsgBuffer(const CMsgBuffer&) = delete;
  CMsgBuffer&           operator=(const CMsgBuffer&) = delete;

private:
  void                  Grow(uint32_t bytes);
  uint32_t              ArrayBytes(uint32_t count, uint32_t width) const;
  bool                  Take(uint32_t bytes, const char* text);
  void                  Shortage(const char* text);
  void                  GetElements(void* data, uint32_t count, uint32_t width);
  template <typename T> void PutScalar(T val);
  template <typename T> T    GetScalar(T& val);

  uint32_t              m_capacity;
  int32_t               m_owned;
  uint32_t              m_read;
  uint32_t              m_write;
  uint8_t*              m_data;
  bool                  m_error;
};

// ---- inline fast paths -----------------------------------------------------------------------
template <typename T> inline void CMsgBuffer::PutScalar(T val) {
  if (sizeof(T) > m_capacity - m_write)
    Grow(sizeof(T));
  std::memcpy(m_data + m_write, &val, sizeof(T));
  m_write += (uint32_t)sizeof(T);
}

template <typename T> inline T CMsgBuffer::GetScalar(T& val) {
  if (!m_error && sizeof(T) <= m_write - m_read) {
    std::memcpy(&val, m_data + m_read, sizeof(T));
    m_read += (uint32_t)sizeof(T);
    return val;
  }
  Shortage("Bytes() >= sizeof(val)");
  val = T();
  return val;
}
