// DBCacheFile: the file of a persistent query cache, "QDB/<name>" under the working directory.
// A 16-byte header (tag, build, record size, version), then entries of (key, size, record
// bytes), then an end marker of a zero key and a zero size; integers little-endian. The reader
// is buffered and never reads past what it was asked for; the writer writes "<file>.tmp", checks
// every write and replaces the file only when all of them succeeded. Problems are logged with
// the check that failed.
#pragma once

#include "Os/OsFile.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr const char* DBCACHE_FILE_DIR        = "QDB";
constexpr uint32_t    DBCACHE_FILE_BUILD      = 3368;
constexpr uint32_t    DBCACHE_FILE_HEADER     = 16;
constexpr uint32_t    DBCACHE_FILE_MAX_RECORD = 2048;   // record bytes one entry may hold
constexpr size_t      DBCACHE_FILE_PATH       = 260;
constexpr uint32_t    DBCACHE_FILE_BUFFER     = 64 * 1024;

// The four characters as one number, the first in the top byte: on disk they stand reversed.
constexpr uint32_t DBCacheTag(const char (&tag)[5]) {
  return (uint32_t)(uint8_t)tag[0] << 24 | (uint32_t)(uint8_t)tag[1] << 16 | (uint32_t)(uint8_t)tag[2] << 8 |
         (uint32_t)(uint8_t)tag[3];
}

struct DBCACHEFILEHEADER {
  uint32_t              m_tag;
  uint32_t              m_build;
  uint32_t              m_recordSize;   // the cache's declared value, not a size in memory
  uint32_t              m_version;
};

// "QDB/<name>", creating QDB (without parents); false when the path does not fit.
bool                    DBCacheFilePath(const char* fileName, char* path, size_t size);
// Tests: the nth DBCacheFileWriter::Write from now fails (0: none).
void                    DBCacheFileFailWrite(uint32_t nth);

// ---- DBCacheFileReader -----------------------------------------------------------------------
class DBCacheFileReader {
public:
                        DBCacheFileReader();
                        ~DBCacheFileReader();
                        DBCacheFileReader(const DBCacheFileReader&) = delete;
  DBCacheFileReader&    operator=(const DBCacheFileReader&) = delete;

  // False when the file does not exist or cannot be opened (nothing is logged).
  bool                  Open      (const char* fileName);
  // False (logged) when the header is short or differs from expected.
  bool                  ReadHeader(const DBCACHEFILEHEADER& expected);
  // Exactly bytes, or false with check logged.
  bool                  ReadAll   (void* buffer, uint32_t bytes, const char* check);
  // The next bytes where they lie whole in the reader's buffer (valid until the next read),
  // else copied into spare, which holds bytes. Null, with check logged, when the file ends first.
  const uint8_t*        ReadView  (uint32_t bytes, uint8_t* spare, const char* check);
  void                  Log       (const char* check) const;

private:
  uint32_t              Read      (void* buffer, uint32_t bytes);

  OSHANDLE              m_file;
  const char*           m_name;
  uint8_t*              m_buffer;
  uint32_t              m_at;
  uint32_t              m_end;
};

// ---- DBCacheFileWriter -----------------------------------------------------------------------
class DBCacheFileWriter {
public:
                        DBCacheFileWriter();
                        ~DBCacheFileWriter();   // without Commit: the temporary file goes
                        DBCacheFileWriter(const DBCacheFileWriter&) = delete;
  DBCacheFileWriter&    operator=(const DBCacheFileWriter&) = delete;

  bool                  Open       (const char* fileName);
  bool                  WriteHeader(const DBCACHEFILEHEADER& header);
  // False (logged with check) when the bytes cannot all be written; later writes then fail too.
  bool                  Write      (const void* data, uint32_t bytes, const char* check);
  // Flushes, closes and puts the file in place of the old one; an old file that already holds
  // these bytes stays as it is (replacing a file makes the file system write it out at once).
  bool                  Commit     ();

private:
  bool                  Flush      ();
  void                  Compare    ();
  bool                  OldAtEnd   ();
  void                  Abort      ();

  OSHANDLE              m_file;
  OSHANDLE              m_old;       // the file in place, while every byte written matches it
  uint8_t*              m_compare;
  const char*           m_name;
  char                  m_path[DBCACHE_FILE_PATH];
  char                  m_temp[DBCACHE_FILE_PATH + 4];
  uint8_t*              m_buffer;
  uint32_t              m_used;
  bool                  m_failed;
};
