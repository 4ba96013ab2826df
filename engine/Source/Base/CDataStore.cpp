#include "Base/CDataStore.h"

#include "Base/Utf8.h"
#include "YErr.h"
#include "YMem.h"

namespace {


inline uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Bytes of a stream range [pos, pos + bytes) that fit below CDATASTORE_MAX_SIZE.
inline bool EndFits(uint64_t pos, uint64_t bytes) { return pos + bytes <= CDATASTORE_MAX_SIZE; }

}  // namespace

void CDataStoreAssert(const char* text, const char* file, int line) {
  YErrReportError(YERR_ASSERTION, file, line, text, 0, 1);
}

// ---- construction and the window operations ------------------------------------------------

CDataStore::CDataStore()
    : m_data(nullptr), m_base(0), m_alloc(0), m_size(0), m_read(CDATASTORE_WRITING),
      m_readLimit(0) {}

CDataStore::~CDataStore() {
  // The subclass is gone by now: release through this class's own operation.
  if (m_alloc != CDATASTORE_BORROWED)
    CDataStore::InternalDestroy(m_data, m_base, m_alloc);
}

void CDataStore::InternalInitialize(uint8_t*&, uint32_t&, uint32_t&) {}

void CDataStore::InternalDestroy(uint8_t*& data, uint32_t& base, uint32_t& alloc) {
  if (alloc && data)
    YMemFree(data, __FILE__, __LINE__, 0);
  data  = nullptr;
  base  = 0;
  alloc = 0;
}

bool CDataStore::InternalFetchRead(uint32_t, uint32_t, uint8_t*&, uint32_t&, uint32_t&) {
  return false;
}

bool CDataStore::InternalFetchWrite(uint32_t pos, uint32_t bytes, uint8_t*& data, uint32_t& base,
                                    uint32_t& alloc, const char* file, int line) {
  uint64_t need = ((uint64_t)pos + bytes + CDATASTORE_GROWTH - 1) & ~(uint64_t)(CDATASTORE_GROWTH - 1);
  if (need > CDATASTORE_MAX_SIZE)
    return false;
  if (!file) {
    file = __FILE__;
    line = __LINE__;
  }
  data  = (uint8_t*)YMemReAlloc(data, (size_t)need, file, line, 0);
  alloc = (uint32_t)need;
  (void)base;
  return true;
}

uint32_t CDataStore::WindowEnd() const {
  uint64_t end = (uint64_t)m_base + m_alloc;
  return end > m_size ? m_size : (uint32_t)end;
}

void CDataStore::AssertFetchWrite(uint32_t pos, uint32_t bytes) {
  if (InWindow(pos, bytes))
    return;
  if (!EndFits(pos, bytes) ||
      !InternalFetchWrite(pos, bytes, m_data, m_base, m_alloc, nullptr, 0)) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("CDataStore::AssertFetchWrite(%u, %u) failed", pos, bytes);
  }
  if (pos < m_base)
    CDataStoreAssert("pos >= m_base", __FILE__, __LINE__);
  if (!InWindow(pos, bytes))
    CDataStoreAssert("pos + bytes <= m_base + m_alloc", __FILE__, __LINE__);
}

void CDataStore::RefreshReadLimit() {
  m_readLimit = IsFinal() && m_base <= m_size ? Min(m_size - m_base, m_alloc) : 0;
}

// Every read that leaves the inline paths passes here, so the read limit follows the window
// a subclass fetched, or the members it set itself.
bool CDataStore::FetchRead(uint32_t pos, uint32_t bytes) {
  if (InWindow(pos, bytes)) {
    RefreshReadLimit();
    return true;
  }
  bool fetched = InternalFetchRead(pos, bytes, m_data, m_base, m_alloc);
  RefreshReadLimit();
  if (!fetched) {
    ReadError();
    return false;
  }
  if (pos < m_base) {
    CDataStoreAssert("pos >= m_base", __FILE__, __LINE__);
    return false;
  }
  if (!InWindow(pos, bytes)) {
    CDataStoreAssert("pos + bytes <= m_base + m_alloc", __FILE__, __LINE__);
    return false;
  }
  return true;
}

void CDataStore::ReadError() {
  if (!IsFinal())
    CDataStoreAssert("IsFinal()", __FILE__, __LINE__);
  m_read = m_size + 1;
}

// Bulk writes ask once for their whole range; a refusal is left to the chunked writes.
void CDataStore::RequestWrite(uint64_t bytes) {
  if (!EndFits(m_size, bytes)) {
    YErrSetFatalLocation(__FILE__, __LINE__);
    YErrFatal("CDataStore::AssertFetchWrite(%u, %u) failed", m_size,
              bytes > 0xFFFFFFFF ? 0xFFFFFFFFu : (uint32_t)bytes);
  }
  if (!InWindow(m_size, (uint32_t)bytes))
    InternalFetchWrite(m_size, (uint32_t)bytes, m_data, m_base, m_alloc, nullptr, 0);
}

// Scalars outside the window, or in the wrong mode: the checks of the inline paths in full.
CDataStore& CDataStore::PutSlow(const void* val, uint32_t bytes) {
  if (IsFinal()) {
    CDataStoreAssert("!IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  uint32_t pos = m_size;
  AssertFetchWrite(pos, bytes);
  std::memcpy(m_data + (pos - m_base), val, bytes);
  m_size = pos + bytes;
  return *this;
}

CDataStore::ScalarRead CDataStore::GetSlow(uint32_t bytes) {
  ScalarRead r = {0, 0, 0};
  if (!IsFinal()) {
    CDataStoreAssert("IsFinal()", __FILE__, __LINE__);
    r.next = m_read;
    return r;
  }
  uint32_t pos = m_read;
  if (pos > m_size || bytes > m_size - pos) {
    ReadError();
    r.next = m_read;
    return r;
  }
  if (!FetchRead(pos, bytes)) {
    r.next = m_read;
    return r;
  }
  std::memcpy(&r.value, m_data + (pos - m_base), bytes);
  m_read = pos + bytes;
  r.next = m_read;
  r.ok   = 1;
  return r;
}

// ---- lifecycle -------------------------------------------------------------------------------

bool CDataStore::IsRead() const { return m_read == m_size; }

void CDataStore::Reset() {
  if (m_alloc == CDATASTORE_BORROWED) {
    m_data  = nullptr;
    m_alloc = 0;
  }
  if (m_base)
    InternalFetchWrite(0, 0, m_data, m_base, m_alloc, nullptr, 0);
  m_size      = 0;
  m_read      = CDATASTORE_WRITING;
  m_readLimit = 0;
}

CDataStore& CDataStore::Finalize() {
  if (IsFinal()) {
    CDataStoreAssert("!IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  m_read = 0;
  RefreshReadLimit();
  return *this;
}

void CDataStore::GetBufferParams(const void** data, uint32_t* size, uint32_t* alloc) const {
  if (data)
    *data = m_data;
  if (size)
    *size = m_size;
  if (alloc)
    *alloc = m_alloc;
}

void CDataStore::DetachBuffer(void** data, uint32_t* size, uint32_t* alloc) {
  if (data)
    *data = m_data;
  if (size)
    *size = m_size;
  if (alloc)
    *alloc = m_alloc;
  m_data  = nullptr;
  m_alloc = 0;
  Reset();
}

void CDataStore::SetBorrowed(const void* data, uint32_t size) {
  YPARAMCHECK(data || !size, "data || !size");
  YPARAMCHECK(size <= CDATASTORE_MAX_SIZE, "size <= CDATASTORE_MAX_SIZE");
  if (m_alloc != CDATASTORE_BORROWED)
    InternalDestroy(m_data, m_base, m_alloc);
  m_data  = const_cast<uint8_t*>(static_cast<const uint8_t*>(data));
  m_base  = 0;
  m_alloc = CDATASTORE_BORROWED;
  m_size  = size;
  m_read  = 0;
  RefreshReadLimit();
}

uint32_t CDataStore::Tell() const {
  if (!IsFinal())
    CDataStoreAssert("IsFinal()", __FILE__, __LINE__);
  return m_read;
}

// ---- writing ---------------------------------------------------------------------------------

CDataStore& CDataStore::Put(const char* pval) {
  YPARAMCHECK(pval, "pval");
  return PutData(pval, (uint32_t)(strnlen(pval, CDATASTORE_MAX_SIZE) + 1));
}

CDataStore& CDataStore::PutData(const void* pval, uint32_t count) {
  YPARAMCHECK(pval || !count, "pval || !count");
  if (IsFinal()) {
    CDataStoreAssert("!IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  if (!count)
    return *this;
  RequestWrite(count);
  const uint8_t* src = static_cast<const uint8_t*>(pval);
  while (count) {
    uint32_t chunk = Min(count, m_alloc);
    if (!chunk)
      chunk = 1;
    AssertFetchWrite(m_size, chunk);
    std::memcpy(m_data + (m_size - m_base), src, chunk);
    m_size += chunk;
    src    += chunk;
    count  -= chunk;
  }
  return *this;
}

// Arrays are written in whole elements per window, so no element is split between windows.
CDataStore& CDataStore::PutElements(const void* pval, uint32_t count, uint32_t width) {
  YPARAMCHECK(pval || !count, "pval || !count");
  if (IsFinal()) {
    CDataStoreAssert("!IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  if (!count)
    return *this;
  uint64_t total = (uint64_t)count * width;
  RequestWrite(total);
  uint32_t       bytes = (uint32_t)total;
  const uint8_t* src   = static_cast<const uint8_t*>(pval);
  while (bytes) {
    uint32_t chunk = Min(bytes, m_alloc) / width * width;
    if (!chunk)
      chunk = width;
    AssertFetchWrite(m_size, chunk);
    std::memcpy(m_data + (m_size - m_base), src, chunk);
    m_size += chunk;
    src    += chunk;
    bytes  -= chunk;
  }
  return *this;
}

CDataStore& CDataStore::PutArray(const int16_t* p, uint32_t n)  { return PutElements(p, n, 2); }
CDataStore& CDataStore::PutArray(const uint16_t* p, uint32_t n) { return PutElements(p, n, 2); }
CDataStore& CDataStore::PutArray(const int32_t* p, uint32_t n)  { return PutElements(p, n, 4); }
CDataStore& CDataStore::PutArray(const uint32_t* p, uint32_t n) { return PutElements(p, n, 4); }
CDataStore& CDataStore::PutArray(const int64_t* p, uint32_t n)  { return PutElements(p, n, 8); }
CDataStore& CDataStore::PutArray(const uint64_t* p, uint32_t n) { return PutElements(p, n, 8); }
CDataStore& CDataStore::PutArray(const float* p, uint32_t n)    { return PutElements(p, n, 4); }

CDataStore& CDataStore::Put(const char16_t* pval) {
  YPARAMCHECK(pval, "pval");
  if (IsFinal()) {
    CDataStoreAssert("!IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  int32_t size = UTF16ToUTF8Size(pval, UTF_NOBOUND, nullptr);
  if (size <= 0) {
    CDataStoreAssert("(int)bytes > 0", __FILE__, __LINE__);
    return *this;
  }
  uint32_t bytes = (uint32_t)size;
  RequestWrite(bytes);
  // The converter stops before a character that does not fit whole; the next chunk is then
  // at least that character's length.
  uint32_t needed = 1;
  while (bytes) {
    uint32_t chunk = Min(bytes, m_alloc);
    if (chunk < needed)
      chunk = needed;
    AssertFetchWrite(m_size, chunk);
    uint32_t written = 0, read = 0;
    int32_t  result  = UTF16ToUTF8(reinterpret_cast<char*>(m_data + (m_size - m_base)), chunk,
                                   pval, UTF_NOBOUND, &written, &read);
    m_size += written;
    pval   += read;
    bytes  -= Min(written, bytes);
    if (result == 0)
      break;
    if (result < 0) {
      CDataStoreAssert("result >= 0", __FILE__, __LINE__);
      break;
    }
    needed = (uint32_t)result;
  }
  return *this;
}

// ---- reading ---------------------------------------------------------------------------------

CDataStore& CDataStore::GetData(void* pval, uint32_t count) {
  YPARAMCHECK(pval || !count, "pval || !count");
  if (!IsFinal()) {
    CDataStoreAssert("IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  uint8_t* dst = static_cast<uint8_t*>(pval);
  while (count && IsValid()) {
    uint32_t chunk = Min(Min(m_size - m_read, count), m_alloc);
    if (!chunk)
      chunk = 1;
    if (chunk > m_size - m_read) {
      ReadError();
      break;
    }
    if (!FetchRead(m_read, chunk))
      break;
    std::memcpy(dst, m_data + (m_read - m_base), chunk);
    m_read += chunk;
    dst    += chunk;
    count  -= chunk;
  }
  return *this;
}

// An array that does not fit in what is left fails whole: nothing is copied.
CDataStore& CDataStore::GetElements(void* pval, uint32_t count, uint32_t width) {
  YPARAMCHECK(pval || !count, "pval || !count");
  if (!IsFinal()) {
    CDataStoreAssert("IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  if (!count || !IsValid())
    return *this;
  uint64_t total = (uint64_t)count * width;
  if (total > m_size - m_read) {
    ReadError();
    return *this;
  }
  uint32_t bytes = (uint32_t)total;
  uint8_t* dst   = static_cast<uint8_t*>(pval);
  while (bytes) {
    uint32_t chunk = Min(bytes, m_alloc) / width * width;
    if (!chunk)
      chunk = width;
    if (!FetchRead(m_read, chunk))
      break;
    std::memcpy(dst, m_data + (m_read - m_base), chunk);
    m_read += chunk;
    dst    += chunk;
    bytes  -= chunk;
  }
  return *this;
}

CDataStore& CDataStore::GetArray(int16_t* p, uint32_t n)  { return GetElements(p, n, 2); }
CDataStore& CDataStore::GetArray(uint16_t* p, uint32_t n) { return GetElements(p, n, 2); }
CDataStore& CDataStore::GetArray(int32_t* p, uint32_t n)  { return GetElements(p, n, 4); }
CDataStore& CDataStore::GetArray(uint32_t* p, uint32_t n) { return GetElements(p, n, 4); }
CDataStore& CDataStore::GetArray(int64_t* p, uint32_t n)  { return GetElements(p, n, 8); }
CDataStore& CDataStore::GetArray(uint64_t* p, uint32_t n) { return GetElements(p, n, 8); }
CDataStore& CDataStore::GetArray(float* p, uint32_t n)    { return GetElements(p, n, 4); }

// Outside the window, in the wrong mode or short: the checks of the inline path in full.
void* CDataStore::GetDataInSituSlow(uint32_t count) {
  if (!IsFinal()) {
    CDataStoreAssert("IsFinal()", __FILE__, __LINE__);
    return nullptr;
  }
  if (m_read > m_size || count > m_size - m_read) {
    ReadError();
    return nullptr;
  }
  if (!FetchRead(m_read, count))
    return nullptr;
  void* pval = m_data + (m_read - m_base);
  m_read    += count;
  return pval;
}

CDataStore& CDataStore::GetString(char* pval, uint32_t maxChars) {
  YPARAMCHECK(pval || !maxChars, "pval || !maxChars");
  if (!IsFinal()) {
    CDataStoreAssert("IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  if (!maxChars)
    return *this;
  uint32_t copied = 0;
  while (IsValid()) {
    if (m_read >= m_size || !FetchRead(m_read, 1)) {
      ReadError();
      break;
    }
    uint32_t       n   = Min(WindowEnd() - m_read, maxChars - copied);
    const uint8_t* src = m_data + (m_read - m_base);
    const void*    nul = std::memchr(src, 0, n);
    uint32_t       take = nul ? (uint32_t)(static_cast<const uint8_t*>(nul) - src) + 1 : n;
    std::memcpy(pval + copied, src, take);
    m_read += take;
    copied += take;
    if (nul)
      return *this;
    if (copied >= maxChars) {
      ReadError();
      break;
    }
  }
  pval[0] = 0;
  return *this;
}

CDataStore& CDataStore::GetString(char16_t* pval, uint32_t maxChars) {
  YPARAMCHECK(pval || !maxChars, "pval || !maxChars");
  if (!IsFinal()) {
    CDataStoreAssert("IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  if (!maxChars)
    return *this;
  uint32_t needed = 1;
  uint32_t stored = 0;
  while (IsValid() && needed <= m_size - m_read) {
    if (!FetchRead(m_read, needed))
      break;
    uint32_t written = 0, read = 0;
    int32_t  result  = UTF8ToUTF16(pval + stored, maxChars - stored,
                                   reinterpret_cast<const char*>(m_data + (m_read - m_base)),
                                   WindowEnd() - m_read, &written, &read);
    if (result == 1) {
      ReadError();
      break;
    }
    m_read += read;
    stored += written;
    if (result == 0)
      return *this;
    needed = result == -1 ? 1 : (uint32_t)~result + 1;
  }
  if (IsValid())
    ReadError();
  pval[0] = 0;
  return *this;
}
