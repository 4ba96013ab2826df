/*
 * Buffers the bytes of a cache file in both directions and swaps a finished file into place only
 * once it is complete. The reader checks the header, then serves bytes from one buffer that it
 * refills when drained. The writer collects bytes in its own buffer; each flush sends them to a
 * temporary file and compares them with the file already in place. Commit then drops the temporary
 * file when old and new agree to the end, or moves it over the old one. Open must succeed first,
 * as it supplies handle and buffer.
 */
#include "DB/DBClient/DBCacheFile.h"

#include "DB/DBClient/DBCache.h"
#include "YMem.h"
#include "YStr.h"

#include <cstring>

namespace {

uint32_t s_failWrite = 0;   // counts down to the Write that fails

// With s_failWrite at 3, three calls give false, false, true while the count drops to 0. The zero
// test comes first so the unsigned count cannot wrap, and a reached failure fires once.
bool InjectedFailure() {
  if (!s_failWrite)
    return false;
  return --s_failWrite == 0;
}

uint8_t* NewBuffer() {
  return static_cast<uint8_t*>(YMemAlloc(DBCACHE_FILE_BUFFER, __FILE__, __LINE__, 0));
}

// Takes the pointer by reference and nulls it, so a second call on the same member does nothing.
void FreeBuffer(uint8_t*& buffer) {
  if (buffer)
    YMemFree(buffer, __FILE__, __LINE__, 0);
  buffer = nullptr;
}

}  // namespace

bool DBCacheFilePath(const char* fileName, char* path, size_t size) {
  OsCreateDirectory(DBCACHE_FILE_DIR, 0);
  size_t need = strlen(DBCACHE_FILE_DIR) + 1 + strlen(fileName);
  // need leaves out the terminator, so an equal size is already too small: "QDB/itemcache.qdb" has
  // 17 characters and wants 18 bytes.
  if (need >= size)
    return false;
  YStrPrintf(path, size, "%s/%s", DBCACHE_FILE_DIR, fileName);
  return true;
}

void DBCacheFileFailWrite(uint32_t nth) {
  s_failWrite = nth;
}

// ---- DBCacheFileReader -----------------------------------------------------------------------
DBCacheFileReader::DBCacheFileReader()
    : m_file(OS_INVALID_HANDLE), m_name(""), m_buffer(nullptr), m_at(0), m_end(0) {}

DBCacheFileReader::~DBCacheFileReader() {
  if (m_file != OS_INVALID_HANDLE)
    OsCloseFile(m_file);
  FreeBuffer(m_buffer);
}

bool DBCacheFileReader::Open(const char* fileName) {
  char path[DBCACHE_FILE_PATH];
  // Only the pointer is kept, so the name has to outlive this object's log calls.
  m_name = fileName;
  if (!DBCacheFilePath(fileName, path, sizeof path))
    return false;
  m_file = OsCreateFile(path, OS_GENERIC_READ, OS_FILE_SHARE_READ, OS_OPEN_EXISTING, OS_FILE_ATTRIBUTE_NORMAL);
  if (m_file == OS_INVALID_HANDLE)
    return false;
  m_buffer = NewBuffer();
  return true;
}

void DBCacheFileReader::Log(const char* check) const {
  DBCacheLog(m_name, check);
}

// Alternates copying and refilling: 100 bytes asked with 30 left in the buffer copy 30, refill,
// then copy 70. A result below bytes means the file ended or a read failed.
uint32_t DBCacheFileReader::Read(void* buffer, uint32_t bytes) {
  uint8_t* out  = static_cast<uint8_t*>(buffer);
  uint32_t done = 0;
  while (done < bytes) {
    if (m_at == m_end) {
      uint32_t got = 0;
      if (!OsReadFile(m_file, m_buffer, DBCACHE_FILE_BUFFER, &got) || !got)
        break;
      m_at = 0, m_end = got;
    }
    uint32_t take = m_end - m_at < bytes - done ? m_end - m_at : bytes - done;
    memcpy(out + done, m_buffer + m_at, take);
    m_at += take, done += take;
  }
  return done;
}

bool DBCacheFileReader::ReadAll(void* buffer, uint32_t bytes, const char* check) {
  if (Read(buffer, bytes) == bytes)
    return true;
  Log(check);
  return false;
}

const uint8_t* DBCacheFileReader::ReadView(uint32_t bytes, uint8_t* spare, const char* check) {
  // Bytes that straddle a refill do not lie together in the buffer, so those go through spare
  // instead.
  if (m_end - m_at >= bytes) {
    const uint8_t* view = m_buffer + m_at;
    m_at += bytes;
    return view;
  }
  return ReadAll(spare, bytes, check) ? spare : nullptr;
}

bool DBCacheFileReader::ReadHeader(const DBCACHEFILEHEADER& expected) {
  uint8_t  bytes[DBCACHE_FILE_HEADER];
  uint32_t fields[4];
  if (!ReadAll(bytes, sizeof bytes, "bytesRead == HeaderSize"))
    return false;
  memcpy(fields, bytes, sizeof fields);
  // s_checks, want and the words on disk share one order; the first mismatch is the one logged.
  static const char* const s_checks[4] = {"tag == m_fileTag", "build == 3368", "recordSize == s_recordSize",
                                          "version == s_version"};
  const uint32_t want[4] = {expected.m_tag, expected.m_build, expected.m_recordSize, expected.m_version};
  for (int i = 0; i < 4; ++i)
    if (fields[i] != want[i]) {
      Log(s_checks[i]);
      return false;
    }
  return true;
}

// ---- DBCacheFileWriter -----------------------------------------------------------------------
DBCacheFileWriter::DBCacheFileWriter()
    : m_file(OS_INVALID_HANDLE), m_old(OS_INVALID_HANDLE), m_compare(nullptr), m_name(""), m_path(), m_temp(),
      m_buffer(nullptr), m_used(0), m_failed(false) {}

DBCacheFileWriter::~DBCacheFileWriter() {
  Abort();
  FreeBuffer(m_buffer);
  FreeBuffer(m_compare);
}

bool DBCacheFileWriter::Open(const char* fileName) {
  m_name = fileName;
  if (!DBCacheFilePath(fileName, m_path, sizeof m_path)) {
    DBCacheLog(m_name, "path too long");
    return false;
  }
  // m_temp is four characters longer than m_path, which is just the room ".tmp" takes.
  YStrPrintf(m_temp, sizeof m_temp, "%s.tmp", m_path);
  m_file = OsCreateFile(m_temp, OS_GENERIC_WRITE, OS_FILE_SHARE_READ, OS_CREATE_ALWAYS, OS_FILE_ATTRIBUTE_NORMAL);
  if (m_file == OS_INVALID_HANDLE) {
    DBCacheLog(m_name, "file cannot be created");
    return false;
  }
  m_buffer = NewBuffer();
  // On a first save there is no old file; the invalid handle then switches comparing off and
  // Commit always moves the new file in.
  m_old    = OsCreateFile(m_path, OS_GENERIC_READ, OS_FILE_SHARE_READ, OS_OPEN_EXISTING, OS_FILE_ATTRIBUTE_NORMAL);
  return true;
}

// Reads as many bytes of the old file as the buffer holds and lets it go at the first difference.
void DBCacheFileWriter::Compare() {
  // Each call reads on from where the previous flush left m_old, so both files stand at the same
  // offset.
  if (m_old == OS_INVALID_HANDLE)
    return;
  if (!m_compare)
    m_compare = NewBuffer();
  uint32_t have = 0;
  while (have < m_used) {
    uint32_t got = 0;
    if (!OsReadFile(m_old, m_compare + have, m_used - have, &got) || !got)
      break;
    have += got;
  }
  if (have != m_used || memcmp(m_compare, m_buffer, m_used) != 0) {
    OsCloseFile(m_old);
    m_old = OS_INVALID_HANDLE;
  }
}

// Compare only proves that the old file begins with the new bytes. This one-byte read proves that
// nothing follows: an old file of 120 bytes against 100 new ones yields a byte and counts as
// different.
bool DBCacheFileWriter::OldAtEnd() {
  uint8_t  byte;
  uint32_t got = 0;
  return m_old != OS_INVALID_HANDLE && OsReadFile(m_old, &byte, 1, &got) && got == 0;
}

bool DBCacheFileWriter::WriteHeader(const DBCACHEFILEHEADER& header) {
  uint32_t fields[4] = {header.m_tag, header.m_build, header.m_recordSize, header.m_version};
  return Write(fields, sizeof fields, "bytesWritten == store.Size()");
}

bool DBCacheFileWriter::Flush() {
  if (!m_used)
    return true;
  uint32_t written = 0;
  // A short write is a failure too. The buffer is emptied either way, as the callers give up the
  // file when this returns false.
  bool     all     = OsWriteFile(m_file, m_buffer, m_used, &written) && written == m_used;
  if (all)
    Compare();
  m_used = 0;
  return all;
}

bool DBCacheFileWriter::Write(const void* data, uint32_t bytes, const char* check) {
  if (m_failed || InjectedFailure()) {
    if (!m_failed)
      DBCacheLog(m_name, check);
    m_failed = true;
    return false;
  }
  const uint8_t* in = static_cast<const uint8_t*>(data);
  while (bytes) {
    // A full buffer is flushed only when more bytes arrive, so the last stretch is left for
    // Commit.
    if (m_used == DBCACHE_FILE_BUFFER && !Flush()) {
      DBCacheLog(m_name, check);
      m_failed = true;
      return false;
    }
    uint32_t take = DBCACHE_FILE_BUFFER - m_used < bytes ? DBCACHE_FILE_BUFFER - m_used : bytes;
    memcpy(m_buffer + m_used, in, take);
    m_used += take, in += take, bytes -= take;
  }
  return true;
}

bool DBCacheFileWriter::Commit() {
  // After a failed Write the file stays open here; Abort, called by the destructor, closes and
  // deletes it.
  if (m_failed || m_file == OS_INVALID_HANDLE)
    return false;
  bool flushed = Flush();
  OsCloseFile(m_file);
  m_file = OS_INVALID_HANDLE;
  if (!flushed) {
    DBCacheLog(m_name, "bytesWritten == r.Size()");
    OsDeleteFile(m_temp);
    return false;
  }
  // Must come before m_old is closed, since it reads from that handle. The handle is then closed
  // before the move, because an open file can block its own replacement on some platforms.
  bool same = OldAtEnd();
  if (m_old != OS_INVALID_HANDLE) {
    OsCloseFile(m_old);
    m_old = OS_INVALID_HANDLE;
  }
  if (same) {
    OsDeleteFile(m_temp);
    return true;
  }
  if (!OsMoveFileEx(m_temp, m_path, OS_MOVEFILE_REPLACE_EXISTING)) {
    DBCacheLog(m_name, "the file cannot be replaced");
    OsDeleteFile(m_temp);
    return false;
  }
  return true;
}

// After Commit has closed m_file both handles are invalid, so this does nothing and cannot touch
// the committed file.
void DBCacheFileWriter::Abort() {
  if (m_old != OS_INVALID_HANDLE) {
    OsCloseFile(m_old);
    m_old = OS_INVALID_HANDLE;
  }
  if (m_file == OS_INVALID_HANDLE)
    return;
  OsCloseFile(m_file);
  m_file = OS_INVALID_HANDLE;
  OsDeleteFile(m_temp);
}
