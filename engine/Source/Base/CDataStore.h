// CDataStore: the engine's little-endian byte stream. A store is written (values appended at
// its end, the buffer growing in 256-byte steps), then finalised and read from a read position.
// A read past the end puts the store into a lasting error state (m_read == m_size + 1) in which
// every further read does nothing, so a reader may read a whole message and test IsValid once.
//
// The window: stream positions m_base .. m_base + m_alloc - 1 are in memory at m_data. This
// class keeps m_base at 0; a subclass may page a fixed-size window through the stream by
// overriding the Internal* operations. m_alloc == CDATASTORE_BORROWED marks borrowed bytes.
//
// A scalar read tests one bound, m_readLimit: the window bytes from its start that a read may
// take, min(m_size - m_base, m_alloc) while the store is read, 0 while it is written. Every
// operation of this class that moves the window or the size brings it up to date; a limit
// found too small only sends a read to the slow path, which refreshes it. A subclass that sets
// m_data, m_base, m_alloc or m_size itself while the store is read must then Reset, Finalize
// or let a fetch run before the next read.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t CDATASTORE_BORROWED = 0xFFFFFFFF;   // m_alloc of a store over borrowed bytes
constexpr uint32_t CDATASTORE_WRITING  = 0xFFFFFFFF;   // m_read while the store is written
constexpr uint32_t CDATASTORE_GROWTH   = 256;          // owned buffers grow in these steps
// Largest stream length: keeps m_size + 1 (the error state) apart from CDATASTORE_WRITING.
constexpr uint32_t CDATASTORE_MAX_SIZE = 0xFFFFFF00;

static_assert(std::endian::native == std::endian::little, "values are stored in host order");

// ---- CDataStore ------------------------------------------------------------------------------
class CDataStore {
public:
                        CDataStore();
  virtual               ~CDataStore();

  // Lifecycle
  virtual bool          IsRead() const;
  virtual void          Reset();
  virtual CDataStore&   Finalize();
  virtual void          GetBufferParams(const void** data, uint32_t* size, uint32_t* alloc) const;
  virtual void          DetachBuffer(void** data, uint32_t* size, uint32_t* alloc);
  // Reads `size` bytes that stay the caller's; the store is final at once and never frees them.
  void                  SetBorrowed(const void* data, uint32_t size);

  bool                  IsFinal() const   { return m_read != CDATASTORE_WRITING; }
  bool                  IsValid() const   { return m_read <= m_size; }
  uint32_t              Size() const      { return m_size; }
  uint32_t              Tell() const;
  // A position past the end puts the store into the error state.
  inline CDataStore&    Seek(uint32_t pos);

  // Writing (asserts "!IsFinal()")
  CDataStore&           Put(char val)               { return PutScalar(val); }
  CDataStore&           Put(int8_t val)             { return PutScalar(val); }
  CDataStore&           Put(uint8_t val)            { return PutScalar(val); }
  CDataStore&           Put(int16_t val)            { return PutScalar(val); }
  CDataStore&           Put(uint16_t val)           { return PutScalar(val); }
  CDataStore&           Put(int32_t val)            { return PutScalar(val); }
  CDataStore&           Put(uint32_t val)           { return PutScalar(val); }
  CDataStore&           Put(int64_t val)            { return PutScalar(val); }
  CDataStore&           Put(uint64_t val)           { return PutScalar(val); }
  CDataStore&           Put(float val)              { return PutScalar(val); }
  CDataStore&           Put(const char* pval);      // bytes and NUL
  CDataStore&           Put(const char16_t* pval);  // UTF-8 form and NUL
  CDataStore&           PutData(const void* pval, uint32_t count);
  CDataStore&           PutArray(const int16_t* pval, uint32_t count);
  CDataStore&           PutArray(const uint16_t* pval, uint32_t count);
  CDataStore&           PutArray(const int32_t* pval, uint32_t count);
  CDataStore&           PutArray(const uint32_t* pval, uint32_t count);
  CDataStore&           PutArray(const int64_t* pval, uint32_t count);
  CDataStore&           PutArray(const uint64_t* pval, uint32_t count);
  CDataStore&           PutArray(const float* pval, uint32_t count);

  // Patching written bytes (asserts "!IsFinal()" and that the value lies inside m_size)
  CDataStore&           Set(uint32_t pos, char val)       { return SetScalar(pos, val); }
  CDataStore&           Set(uint32_t pos, int8_t val)     { return SetScalar(pos, val); }
  CDataStore&           Set(uint32_t pos, uint8_t val)    { return SetScalar(pos, val); }
  CDataStore&           Set(uint32_t pos, int16_t val)    { return SetScalar(pos, val); }
  CDataStore&           Set(uint32_t pos, uint16_t val)   { return SetScalar(pos, val); }
  CDataStore&           Set(uint32_t pos, int32_t val)    { return SetScalar(pos, val); }
  CDataStore&           Set(uint32_t pos, uint32_t val)   { return SetScalar(pos, val); }
  CDataStore&           Set(uint32_t pos, int64_t val)    { return SetScalar(pos, val); }
  CDataStore&           Set(uint32_t pos, uint64_t val)   { return SetScalar(pos, val); }
  CDataStore&           Set(uint32_t pos, float val)      { return SetScalar(pos, val); }

  // Reading (asserts "IsFinal()"); a failed read leaves the destination untouched
  CDataStore&           Get(char& val)              { return GetScalar(val); }
  CDataStore&           Get(int8_t& val)            { return GetScalar(val); }
  CDataStore&           Get(uint8_t& val)           { return GetScalar(val); }
  CDataStore&           Get(int16_t& val)           { return GetScalar(val); }
  CDataStore&           Get(uint16_t& val)          { return GetScalar(val); }
  CDataStore&           Get(int32_t& val)           { return GetScalar(val); }
  CDataStore&           Get(uint32_t& val)          { return GetScalar(val); }
  CDataStore&           Get(int64_t& val)           { return GetScalar(val); }
  CDataStore&           Get(uint64_t& val)          { return GetScalar(val); }
  CDataStore&           Get(float& val)             { return GetScalar(val); }
  // A string fits when its bytes (units) and its NUL take at most maxChars; on failure the
  // buffer holds an empty string.
  CDataStore&           GetString(char* pval, uint32_t maxChars);
  CDataStore&           GetString(char16_t* pval, uint32_t maxChars);
  CDataStore&           GetData(void* pval, uint32_t count);
  CDataStore&           GetArray(int16_t* pval, uint32_t count);
  CDataStore&           GetArray(uint16_t* pval, uint32_t count);
  CDataStore&           GetArray(int32_t* pval, uint32_t count);
  CDataStore&           GetArray(uint32_t* pval, uint32_t count);
  CDataStore&           GetArray(int64_t* pval, uint32_t count);
  CDataStore&           GetArray(uint64_t* pval, uint32_t count);
  CDataStore&           GetArray(float* pval, uint32_t count);
  // Points pval at the next count bytes inside the store (null on failure) and skips them.
  inline CDataStore&    GetDataInSitu(void*& pval, uint32_t count);
  // The same for bytes already in memory, without a call: otherwise null, and the store is as
  // it was (GetDataInSitu then fetches the bytes or fails). Null also for 0 bytes of an empty
  // buffer, which GetDataInSitu gives as well.
  inline void*          GetDataInWindow(uint32_t count);

                        CDataStore(const CDataStore&) = delete;
  CDataStore&           operator=(const CDataStore&) = delete;

protected:
  // What a subclass overrides to supply its own buffer or page a window through the stream.
  virtual void          InternalInitialize(uint8_t*& data, uint32_t& base, uint32_t& alloc);
  virtual void          InternalDestroy(uint8_t*& data, uint32_t& base, uint32_t& alloc);
  virtual bool          InternalFetchRead(uint32_t pos, uint32_t bytes, uint8_t*& data,
                                          uint32_t& base, uint32_t& alloc);
  virtual bool          InternalFetchWrite(uint32_t pos, uint32_t bytes, uint8_t*& data,
                                           uint32_t& base, uint32_t& alloc,
                                           const char* file, int line);

  uint8_t*              m_data;
  uint32_t              m_base;
  uint32_t              m_alloc;
  uint32_t              m_size;
  uint32_t              m_read;

private:
  // What a slow scalar read gives back in registers: the bytes read (ok), and the read position
  // after it, which the slow path has stored already.
  struct ScalarRead {
    uint64_t value;
    uint32_t next;
    uint32_t ok;
  };

  uint32_t              m_readLimit;

  void                  RefreshReadLimit();
  bool                  InWindow(uint32_t pos, uint32_t bytes) const;
  uint32_t              WindowEnd() const;
  void                  AssertFetchWrite(uint32_t pos, uint32_t bytes);
  bool                  FetchRead(uint32_t pos, uint32_t bytes);
  void                  ReadError();
  void                  RequestWrite(uint64_t bytes);
  CDataStore&           PutSlow(const void* val, uint32_t bytes);
  ScalarRead            GetSlow(uint32_t bytes);
  void*                 GetDataInSituSlow(uint32_t count);
  CDataStore&           PutElements(const void* pval, uint32_t count, uint32_t width);
  CDataStore&           GetElements(void* pval, uint32_t count, uint32_t width);
  template <typename T> CDataStore& PutScalar(T val);
  template <typename T> CDataStore& SetScalar(uint32_t pos, T val);
  template <typename T> CDataStore& GetScalar(T& val);
};

// ---- inline fast paths -----------------------------------------------------------------------
// Assertion texts of the store; each ends the program through the error reporter.
[[gnu::cold]] void CDataStoreAssert(const char* text, const char* file, int line);

inline bool CDataStore::InWindow(uint32_t pos, uint32_t bytes) const {
  uint32_t off = pos - m_base;
  return pos >= m_base && off <= m_alloc && bytes <= m_alloc - off;
}

// The common paths in two tests. 64-bit ends cannot wrap; the read end also fails for
// m_read == CDATASTORE_WRITING and for the error state, since m_size < CDATASTORE_WRITING. A
// position below m_base makes pos - m_base wrap past any window (m_base + m_alloc <= 2^32).
template <typename T> inline CDataStore& CDataStore::PutScalar(T val) {
  uint32_t pos = m_size;
  if (!IsFinal() && (uint64_t)(uint32_t)(pos - m_base) + sizeof(T) <= m_alloc) {
    std::memcpy(m_data + (pos - m_base), &val, sizeof(T));
    m_size = pos + (uint32_t)sizeof(T);
    return *this;
  }
  return PutSlow(&val, sizeof(T));
}

template <typename T> inline CDataStore& CDataStore::SetScalar(uint32_t pos, T val) {
  if (IsFinal()) {
    CDataStoreAssert("!IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  if (sizeof(T) > m_size || pos > m_size - sizeof(T)) {
    CDataStoreAssert("pos + sizeof(val) <= m_size", __FILE__, __LINE__);
    return *this;
  }
  if (!InWindow(pos, sizeof(T)))
    AssertFetchWrite(pos, sizeof(T));
  std::memcpy(m_data + (pos - m_base), &val, sizeof(T));
  return *this;
}

inline CDataStore& CDataStore::Seek(uint32_t pos) {
  if (!IsFinal()) {
    CDataStoreAssert("IsFinal()", __FILE__, __LINE__);
    return *this;
  }
  // Anything past the end reads nothing; the error value also keeps pos from ever reaching
  // CDATASTORE_WRITING and turning the store back into a writer.
  m_read = pos > m_size ? m_size + 1 : pos;
  return *this;
}

// The same two tests as GetScalar; a count of 0 passes them at any valid position.
inline void* CDataStore::GetDataInWindow(uint32_t count) {
  uint32_t pos = m_read;
  uint64_t end = (uint64_t)pos + count;
  if (end > m_size || (uint64_t)(uint32_t)(pos - m_base) + count > m_alloc)
    return nullptr;
  m_read = (uint32_t)end;
  return m_data + (pos - m_base);
}

// The slow path's result is returned rather than stored through pval, so that the caller's
// pointer can stay in a register.
inline CDataStore& CDataStore::GetDataInSitu(void*& pval, uint32_t count) {
  void* in = GetDataInWindow(count);
  pval     = in ? in : GetDataInSituSlow(count);
  return *this;
}

// One test: the read position as an offset into the window, against m_readLimit. A position
// below m_base wraps past any window (m_base + m_alloc <= 2^32); CDATASTORE_WRITING and the
// error state (m_size + 1) lie past m_size, so they fail as well. Both paths end in one store
// of the read position, and the slow path hands the value back in registers: a caller's loop
// of reads keeps the position and its destination in registers.
template <typename T> inline CDataStore& CDataStore::GetScalar(T& val) {
  uint32_t pos = m_read;
  uint32_t off = pos - m_base;
  uint32_t next;
  if ((uint64_t)off + sizeof(T) <= m_readLimit) {
    std::memcpy(&val, m_data + off, sizeof(T));
    next = pos + (uint32_t)sizeof(T);
  } else {
    ScalarRead r = GetSlow(sizeof(T));
    if (r.ok)
      std::memcpy(&val, &r.value, sizeof(T));
    next = r.next;
  }
  m_read = next;
  return *this;
}
