// YFileInt: the archive reader's records and the calls its I/O thread shares with it.
#pragma once

#include "Dpk.h"
#include "YFile.h"
#include "YLock.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t YFILE_PATH_CHARS  = 260;
constexpr uint32_t YFILE_READBUFFER  = 16384;     // read buffer when library option 2 is left 0
constexpr uint64_t YFILE_MAX_DECODED = 1u << 30;  // size a compressed file may state
constexpr uint64_t YFILE_MAX_RATIO   = 1032;       // deflate's best ratio: stated size per stored byte

// CRC-32 test states.
constexpr int      YFILE_CRC_IDLE     = 1;
constexpr int      YFILE_CRC_RUNNING  = 2;
constexpr int      YFILE_CRC_FINISHED = 4;

// ---- records ---------------------------------------------------------------------------------
// Block entry in memory: the stored one widened by the attributes file's arrays.
struct YFILEBLOCK {
  uint64_t offset;              // absolute in the disk file
  uint32_t storedSize;
  uint32_t fileSize;
  uint32_t flags;
  uint32_t relOffset;           // as stored, from the archive start (file keys)
  uint32_t missing;             // its data lies outside the archive file: never found
  uint64_t fileTime;
  uint32_t crc32;               // 0: none
  uint8_t  digest[16];
};

struct ARCHIVEREC {
  TYLink<ARCHIVEREC> m_link;
  YCritSect          m_lock;           // sector reads and the sector cache
  int32_t            m_refCount;       // under the archive set's lock
  char               m_name[YFILE_PATH_CHARS];
  int                m_fd;
  int                m_noDiskOverride;
  int32_t            m_priority;
  DPKHEADER          m_header;
  FILEREC*           m_cacheFile;      // whose sector m_cacheBuffer holds, or null
  uint32_t           m_cacheOffset;    // that sector's offset within the file
  uint32_t           m_sectorSize;
  uint8_t*           m_cacheBuffer;    // one sector
  uint32_t           m_cacheBytes;
  uint8_t*           m_scratch;        // stored bytes of compressed sectors, kept between reads
  uint32_t           m_scratchSize;
  uint64_t           m_headerOffset;
  uint64_t           m_fileSize;
  YFILEBLOCK*        m_blocks;
  uint32_t           m_blockCount;
  DPKHASHENTRY*      m_hashTable;
  uint32_t           m_hashCount;
  int                m_readAhead;
};

struct FILEREC {
  TYLink<FILEREC>    m_link;
  YCritSect          m_lock;           // each read, seek and close
  int32_t            m_refCount;       // under the file list's lock
  char               m_name[YFILE_PATH_CHARS];
  char*              m_diskPath;       // disk files only
  int                m_fd;             // disk files; -1 archived
  ARCHIVEREC*        m_archive;
  YFILEBLOCK         m_block;
  uint32_t           m_key;
  uint32_t           m_position;
  uint32_t           m_sectorCount;
  uint32_t*          m_sectorTable;    // sector count + 1 words, compressed files
  int                m_tableLoaded;
  uint8_t*           m_readCache;      // YFILE_READCACHE_SIZE bytes
  uint32_t           m_readCachePos;
  uint32_t           m_readCacheBytes;
  uint32_t           m_crc;
  int                m_crcEnabled;
  int                m_crcState;
  uint32_t           m_crcCovered;
  uint32_t           m_readBuffer;     // library option 2: stored bytes per read of compressed
                                       // sectors, and the boundary of aligned reads
  int                m_alignReads;     // library option 4: disk reads end on that boundary
};

// ---- shared with the I/O thread --------------------------------------------------------------
// Validates the handle and takes a reference; null (last error 6) when unknown.
FILEREC* YFileAcquireFile      (FILEREC* file);
void     YFileReleaseFile      (FILEREC* file);
// Range read of an archived file with its CRC-32 bookkeeping; the file's and the archive's
// locks are held. *failed is set when a read error or corrupt data stopped it.
uint32_t YFileReadRange        (FILEREC* file, uint32_t offset, void* dest, uint32_t count, int* failed);
// Finishes the CRC-32 test once it covered the whole file.
void     YFileFinishCrc        (FILEREC* file);
// Disk read at an absolute offset through the read hook; bytes read, -1 on a system error.
int64_t  YFileDiskRead         (int fd, const char* path, uint64_t offset, void* dest, uint32_t bytes);

// ---- I/O thread (YFileIo.cpp) ----------------------------------------------------------------
struct YFILEIOSUM;              // bytes and failures of one waiting read, summed over its chunks

void     YFileStartIoThread    ();
void     YFileStopIoThread     ();
void     YFileDrainRequests    ();
void     YFileDeleteRequests   ();
// The read-ahead branch: called with the file's lock held (once); returns the bytes read and
// sets *failed; with a completion record it returns at once.
uint32_t YFileIoRead           (FILEREC* file, uint32_t start, void* dest, uint32_t count,
                                YFILECOMPLETION* completion, YFILECALLBACK* callback, int* failed);
