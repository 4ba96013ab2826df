/*
 * Implements a byte buffer with two cursors: writes append at m_write, reads advance m_read, and
 * m_read <= m_write <= m_capacity holds throughout, so the unsigned differences between them
 * cannot wrap. The memory is either owned or borrowed from the caller, and the first growth turns
 * a borrowed buffer into an owned one. A read past the end sets m_error, which is reported once
 * and makes the later bulk reads fail without moving the cursor.
 */
#include "Base/MsgBuffer.h"

#include "YErr.h"
#include "YMem.h"

#include <cstdio>

CMsgBuffer::CMsgBuffer()
    : m_capacity(0), m_owned(1), m_read(0), m_write(0), m_data(nullptr), m_error(false) {}

// Starts full and ready for reading. Capacity equals m_write, so PutData with any bytes to add
// goes through Grow, which copies the data before anything is written; that is what makes the
// const_cast acceptable. The caller's memory must stay valid until then.
CMsgBuffer::CMsgBuffer(const void* data, uint32_t count)
    : m_capacity(count), m_owned(0), m_read(0), m_write(count),
      m_data(const_cast<uint8_t*>(static_cast<const uint8_t*>(data))), m_error(false) {
  YPARAMCHECK(data || !count, "data || !count");
}

CMsgBuffer::~CMsgBuffer() {
#ifndef NDEBUG
  // Unread bytes are a hint that the reader and the file disagree; after a shortage the
  // reader already knows.
  if (!m_error && m_read != m_write)
    YDebugPrintf("CMsgBuffer: m_read == m_write failed (%u of %u bytes read)\n", m_read, m_write);
#endif
  if (m_owned && m_data)
    YMemFree(m_data, __FILE__, __LINE__, 0);
}

// Makes room for bytes more after m_write, rounding the total up to a multiple of CMB_GROWTH; the
// mask works only if that constant is a power of two. The sum is taken in 64 bits so that it
// cannot wrap before the limit check.
void CMsgBuffer::Grow(uint32_t bytes) {
  uint64_t need = ((uint64_t)m_write + bytes + CMB_GROWTH - 1) & ~(uint64_t)(CMB_GROWTH - 1);
  if (need > CMB_MAX_CAPACITY) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("CMsgBuffer::Grow(%u, %u) failed", m_write, bytes);
  }
  if (m_owned) {
    m_data = (uint8_t*)YMemReAlloc(m_data, (size_t)need, __FILE__, __LINE__, 0);
  } else {
    // Borrowed bytes are copied and left alone; from now on the buffer owns its data.
    uint8_t* data = (uint8_t*)YMemAlloc((size_t)need, __FILE__, __LINE__, 0);
    if (m_write)
      std::memcpy(data, m_data, m_write);
    m_data  = data;
    m_owned = 1;
  }
  m_capacity = (uint32_t)need;
}

// Doubling keeps a series of small reservations from reallocating each time. With capacity 1000,
// m_write 900 and 200 bytes wanted, 1100 is needed but 2000 is requested, so Grow receives 1100. A
// borrowed buffer is copied even when nothing more is needed.
void CMsgBuffer::Reserve(uint32_t bytes) {
  if (m_owned && bytes <= m_capacity - m_write)
    return;
  uint64_t want    = (uint64_t)m_write + bytes;
  uint64_t doubled = 2 * (uint64_t)m_capacity;
  if (doubled > want && doubled <= CMB_MAX_CAPACITY)
    want = doubled;
  Grow((uint32_t)(want - m_write));
}

// Only the first shortage is reported; the flag then silences those that follow from it.
void CMsgBuffer::Shortage(const char* text) {
  if (m_error)
    return;
  m_error = true;
  YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, text, 1, 1);
}

// Checks that bytes can be read but does not advance m_read; the caller does that after using
// them.
bool CMsgBuffer::Take(uint32_t bytes, const char* text) {
  if (!m_error && bytes <= m_write - m_read)
    return true;
  Shortage(text);
  return false;
}

// ---- writing ---------------------------------------------------------------------------------

uint32_t CMsgBuffer::PutData(const void* data, uint32_t count) {
  YPARAMCHECK(data || !count, "data || !count");
  if (!count)
    return m_write;
  if (count > m_capacity - m_write)
    Grow(count);
  std::memcpy(m_data + m_write, data, count);
  m_write += count;
  return m_write;
}

// With zeroAfterNul, count bytes are still written, but those behind the first zero byte become
// zeros, so leftovers in a fixed-size text field do not reach the stream. For count 8 and "abc",
// keep is 4 and four zeros follow.
void CMsgBuffer::PutData(const void* data, uint32_t count, bool zeroAfterNul) {
  if (!zeroAfterNul) {
    PutData(data, count);
    return;
  }
  YPARAMCHECK(data || !count, "data || !count");
  if (!count)
    return;
  if (count > m_capacity - m_write)
    Grow(count);
  const uint8_t* src = static_cast<const uint8_t*>(data);
  const void*    nul = std::memchr(src, 0, count);
  uint32_t       keep = nul ? (uint32_t)(static_cast<const uint8_t*>(nul) - src) + 1 : count;
  std::memcpy(m_data + m_write, src, keep);
  std::memset(m_data + m_write + keep, 0, count - keep);
  m_write += count;
}

// The byte count of an array, which must fit the buffer's 32-bit cursors: a count whose bytes
// pass the largest capacity is the same fatal failure as a buffer that cannot grow.
uint32_t CMsgBuffer::ArrayBytes(uint32_t count, uint32_t width) const {
  uint64_t bytes = (uint64_t)count * width;
  if (bytes > CMB_MAX_CAPACITY - m_write) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("CMsgBuffer::PutArray(%u, %u) failed", count, width);
  }
  return (uint32_t)bytes;
}

void CMsgBuffer::PutArray(const uint16_t* data, uint32_t count) {
  PutData(data, ArrayBytes(count, 2));
}

uint32_t CMsgBuffer::PutArray(const uint32_t* data, uint32_t count) {
  uint32_t bytes = ArrayBytes(count, 4);
  PutData(data, bytes);
  return bytes;
}

uint32_t CMsgBuffer::PutArray(const int32_t* data, uint32_t count) {
  uint32_t bytes = ArrayBytes(count, 4);
  PutData(data, bytes);
  return bytes;
}

void CMsgBuffer::PutArray(const float* data, uint32_t count) {
  PutData(data, ArrayBytes(count, 4));
}

// Writes a header byte, an optional second length byte, then the text without its terminator. The
// header holds the low six bits of the length, 0x40 for a second byte with the higher bits, and
// 0x80 when narrow is 0. A length of 200 gives 8 with 0x40 set, then 3, since 8 + 3 * 64 = 200.
void CMsgBuffer::PutString(const char* text, int narrow) {
  YPARAMCHECK(text, "text");
  // The scan stops one past the limit, enough to detect an overlong text, which is reported and
  // cut.
  size_t len = strnlen(text, CMB_TCHARSTR_MAX_LONG_LEN + 1);
  if (len > CMB_TCHARSTR_MAX_LONG_LEN) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "len <= CMB_TCHARSTR_MAX_LONG_LEN", 1, 1);
    len = CMB_TCHARSTR_MAX_LONG_LEN;
  }
  uint8_t header = (uint8_t)(len & 0x3F);
  if (len >= 64)
    header |= 0x40;
  if (!narrow)
    header |= 0x80;
  Put(header);
  if (header & 0x40)
    Put((uint8_t)(len >> 6));
  PutData(text, (uint32_t)len);
}

// ---- reading ---------------------------------------------------------------------------------

bool CMsgBuffer::Get(bool& val) {
  uint8_t byte = 0;
  GetScalar(byte);
  val = byte != 0;
  return val;
}

void CMsgBuffer::GetData(void* data, uint32_t count) {
  YPARAMCHECK(data || !count, "data || !count");
  if (!Take(count, "Bytes() >= count"))
    return;
  if (count)
    std::memcpy(data, m_data + m_read, count);
  m_read += count;
}

// Reading byte by byte consumes what is there before a shortage, whereas the block form takes all
// or nothing.
void CMsgBuffer::GetData(void* data, uint32_t count, bool byteByByte) {
  if (!byteByByte) {
    GetData(data, count);
    return;
  }
  uint8_t* dst = static_cast<uint8_t*>(data);
  for (uint32_t i = 0; i < count && !m_error; ++i)
    GetScalar(dst[i]);
}

// The pointer leads into the buffer itself and is valid only until the data is reallocated or
// freed.
const void* CMsgBuffer::GetDataInSitu(uint32_t count) {
  if (!Take(count, "Bytes() >= count"))
    return nullptr;
  const void* p = m_data + m_read;
  m_read += count;
  return p;
}

// The product is formed in 64 bits, so a huge count fails the check instead of wrapping to a small
// size.
void CMsgBuffer::GetElements(void* data, uint32_t count, uint32_t width) {
  YPARAMCHECK(data || !count, "data || !count");
  uint64_t bytes = (uint64_t)count * width;
  if (m_error || bytes > m_write - m_read) {
    Shortage("bytes <= (uint)Bytes()");
    return;
  }
  if (bytes)
    std::memcpy(data, m_data + m_read, (size_t)bytes);
  m_read += (uint32_t)bytes;
}

void CMsgBuffer::GetArray(uint16_t* data, uint32_t count) { GetElements(data, count, 2); }
void CMsgBuffer::GetArray(uint32_t* data, uint32_t count) { GetElements(data, count, 4); }
void CMsgBuffer::GetArray(int32_t* data, uint32_t count)  { GetElements(data, count, 4); }
void CMsgBuffer::GetArray(float* data, uint32_t count)    { GetElements(data, count, 4); }

// The result includes room for the terminator, so it can be passed to GetString as size; an empty
// string gives 1.
uint32_t CMsgBuffer::GetStringHeader(int* raw) {
  uint8_t header = 0;
  GetScalar(header);
  uint32_t len = header & 0x3F;
  if (header & 0x40) {
    uint8_t high = 0;
    GetScalar(high);
    len += (uint32_t)high << 6;
  }
  if (raw)
    *raw = (header & 0x80) ? 1 : 0;
  return len + 1;
}

// Reads size - 1 characters and adds the terminator, which is not in the stream. After a shortage
// dest becomes the empty string, so no partial text is left visible.
void CMsgBuffer::GetString(char* dest, uint32_t size, int raw) {
  YPARAMCHECK(dest || !size, "dest || !size");
  if (!size)
    return;
  GetData(dest, size - 1, raw == 0);
  dest[size - 1] = 0;
  if (m_error)
    dest[0] = 0;
}
