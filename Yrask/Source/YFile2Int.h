// YFile2Int: what the facade's source files share, and the seam to the DPK archive reader.
#pragma once

#include "YFile2.h"
#include "YLock.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

struct ZIPFILE;
typedef struct z_stream_s z_stream;

// ---- constants -------------------------------------------------------------------------------
constexpr size_t   YFILE2_MAXPATH    = 260;
constexpr uint32_t YFILE2_OQ_HEADER  = 24;         // size, "OQ00", digest
constexpr uint32_t YFILE2_OQ_STEP    = 4096;       // compressed input read per step
constexpr uint64_t YFILE2_MAX_SIZE   = 1u << 30;   // size an ".oq" header may declare
constexpr uint64_t YFILE2_MAX_RATIO  = 1032;       // deflate's best ratio

// ---- FILE2REC --------------------------------------------------------------------------------
struct FILE2REC {
  int32_t              m_kind;
  FILE*                m_stream;          // kinds 0 and 1
  ANYARCHIVE*          m_ownArchive;      // kind 2: the archive opened for this file
  char*                m_filename;        // disk path (kind 1 without ".oq"), else the name
  char*                m_requestedName;   // kind 1
  uint32_t             m_size;            // kind 1, from the header
  uint8_t*             m_input;           // kind 1: YFILE2_OQ_STEP bytes
  z_stream*            m_zstream;         // kind 1
  uint32_t             m_position;        // kind 1: uncompressed bytes delivered
  YCritSect            m_lock;            // every read and seek
  void*                m_archiveFile;     // kinds 2 and 3
  ZIPFILE*             m_zipFile;         // kind 4
  int32_t              m_closeAfterRead;  // an asynchronous load: the read thread closes it
  std::atomic<int32_t> m_asyncCount;      // asynchronous reads in flight, 0 or 1
};

// ---- the archive reader as the facade calls it -----------------------------------------------
// Handles are the reader's own records, opaque here.
struct YFILE2ARCHIVEAPI {
  int      (*openArchive)          (const char* path, int32_t priority, uint32_t flags, void** archive);
  int      (*closeArchive)         (void* archive);
  int      (*hasArchiveFile)       (void* archive, const char* name, uint32_t searchFlags);
  int      (*openArchiveFile)      (void* archive, const char* name, uint32_t searchFlags, void** file);
  int      (*readArchiveFile)      (void* file, void* buffer, uint32_t count, uint32_t* bytesRead);
  uint32_t (*setArchiveFilePointer)(void* file, int32_t distance, int32_t* high, uint32_t method);
  uint32_t (*getArchiveFileSize)   (void* file, uint32_t* high);
  int      (*closeArchiveFile)     (void* file);
  int      (*setArchiveBasePath)   (const char* path);
};

const YFILE2ARCHIVEAPI& YFile2Archive();
// Tests put a reader of their own in place; null restores the real one.
void     YFile2SetArchiveApi     (const YFILE2ARCHIVEAPI* api);

// ---- shared between the facade's files -------------------------------------------------------
// Resolution of a prepared name of len characters: a disk path (internal form; path may be
// null) and a kind, 0 when the name does not resolve.
int      YFile2ResolveName       (const char* name, size_t len, uint32_t flags, char* path, int32_t* kind);
// Checks a caller's name and copies it with "\" separators: its length, or 0 when it may not
// be opened.
size_t   YFile2PrepareName       (const char* name, uint32_t flags, char* out);
void     YFile2ClearLooseTable   ();
uint32_t YFile2DefaultFlags      ();
void     YFile2ToDiskPath        (const char* name, char* out, size_t size);

// Synchronous read and seek of one file, with its lock held by the caller.
int      YFile2ReadLocked        (FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead);
uint32_t YFile2SeekLocked        (FILE2REC* file, int32_t distance, int32_t* high, uint32_t method);

void     YFile2QueueAsyncRead    (FILE2REC* file, void* buffer, uint32_t count, FILEOVERLAPPED* overlapped);
void     YFile2StopReadThread    ();
// Fills the result and signals the event.
void     YFile2SignalOverlapped  (FILEOVERLAPPED* overlapped, uint32_t bytesRead, int ok);

// Facade objects alive now (tests).
int32_t  YFile2OpenFileCount     ();
