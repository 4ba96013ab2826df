// YFile: the archive reader. It keeps every open archive in one set ordered by priority, finds
// a name there (or first on disk when asked), and reads archived files through their sector
// offset tables: stored sectors are read, deciphered and expanded, one decoded sector is kept
// per archive and 4096 bytes per file, and a file read straight through is tested against its
// CRC-32. Names keep "\" as separator; on disk "\" becomes "/". Handles are record pointers and
// are validated on every call (last error 6 when unknown).
#pragma once

#include "YLock.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
// YFileOpenArchive flags.
constexpr uint32_t YFILE_ARCHIVE_READAHEAD   = 0x02;   // reads go through the I/O thread
constexpr uint32_t YFILE_ARCHIVE_NODISK      = 0x04;   // the disk is not searched before it

// Search flags of YFileHasArchiveFile / YFileOpenArchiveFile.
constexpr uint32_t YFILE_SEARCH_DISKNAME     = 0x01;   // the name itself on disk
constexpr uint32_t YFILE_SEARCH_DISKBASENAME = 0x02;   // its last component in the base directory

// YFileOpenArchiveFile / YFileHasArchiveFile results.
constexpr int      YFILE_FOUND_ARCHIVE       = 1;
constexpr int      YFILE_FOUND_DISK          = 2;

// Last errors besides the library's own.
constexpr uint32_t YFILE_ERR_BADARCHIVE      = 0x8510006C;   // no header, or a field out of range
constexpr uint32_t YFILE_ERR_FILE_INVALID    = 1006;         // the entry holds no file
constexpr uint32_t YFILE_ERR_BAD_PATHNAME    = 161;

// Read-error policy for decompression failures, CRC-32 mismatches and disk errors.
constexpr int      YFILE_READERROR_FAIL      = 0;   // recoverable report, the read fails (0x85100083)
constexpr int      YFILE_READERROR_FATAL     = 1;   // fatal report

constexpr uint32_t YFILE_IO_REQUESTSIZE      = 0x20000;   // bytes per I/O thread request
constexpr uint32_t YFILE_READCACHE_SIZE      = 4096;      // per-file read cache

// ---- types -----------------------------------------------------------------------------------
struct ARCHIVEREC;
struct FILEREC;

// Completion record of an asynchronous read: the read starts at offset (not at the file
// position) and event is signalled when it is done. bytesRead and ok are set before that.
struct YFILECOMPLETION {
  uint32_t  offset;
  YEvent*   event;
  uint32_t  bytesRead;
  int       ok;
};

// Completion callback: called on the I/O thread after the read, with the start of the
// caller's buffer, the bytes done counted from there, and the record itself.
struct YFILECALLBACK;
typedef void (*YFILECALLBACKPROC)(void* base, uint32_t bytesDone, YFILECALLBACK* record);
struct YFILECALLBACK {
  YFILECALLBACKPROC proc;
};

// Test and diagnostics hook: every disk read of an archive or a disk file found by the layer.
typedef void (*YFILEREADHOOK)(const char* path, uint64_t offset, uint32_t bytes);
// Test hook of the I/O thread: called after each request was served.
typedef void (*YFILEIOHOOK)(uint32_t offset, uint32_t bytes, uint32_t bytesDone);

// ---- archives --------------------------------------------------------------------------------
int      YFileOpenArchive          (const char* path, int32_t priority, uint32_t flags, ARCHIVEREC** archive);
int      YFileCloseArchive         (ARCHIVEREC* archive);

// ---- files -----------------------------------------------------------------------------------
// archive null: every open archive. Result YFILE_FOUND_ARCHIVE / YFILE_FOUND_DISK, 0 when not.
int      YFileHasArchiveFile       (ARCHIVEREC* archive, const char* name, uint32_t searchFlags);
int      YFileOpenArchiveFile      (ARCHIVEREC* archive, const char* name, uint32_t searchFlags, FILEREC** file);
// Nonzero when all bytes were read. With a completion record it returns at once.
int      YFileReadArchiveFile      (FILEREC* file, void* buffer, uint32_t count, uint32_t* bytesRead,
                                    YFILECOMPLETION* completion, YFILECALLBACK* callback);
// Method 0 begin, 1 current, 2 end. A nonzero high word fails (87). -1 on failure.
uint32_t YFileSetArchiveFilePointer(FILEREC* file, int32_t distance, int32_t* high, uint32_t method);
uint32_t YFileGetArchiveFileSize   (FILEREC* file, uint32_t* high);
int      YFileCloseArchiveFile     (FILEREC* file);

// ---- settings --------------------------------------------------------------------------------
int      YFileSetArchiveBasePath   (const char* path);
void     YFileSetArchiveLocale     (uint16_t locale, uint8_t platform);
void     YFileSetReadErrorPolicy   (int policy);
int      YFileGetReadErrorPolicy   ();
void     YFileSetArchiveReadHook   (YFILEREADHOOK hook);

// ---- I/O thread ------------------------------------------------------------------------------
// Starts the thread when needed; either out may be null. Library option 8 asks through here.
int      YFileGetIoThread          (uint32_t* threadId, YHANDLE* thread);
void     YFileSetIoHook            (YFILEIOHOOK hook);

// ---- shut-down -------------------------------------------------------------------------------
// Drains and stops the I/O thread, reports and closes every file and archive still open.
void     YFileDestroyArchives      ();
