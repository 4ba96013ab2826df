// YFile2: the file facade. One handle reads, seeks, sizes and closes a file by name, whether it
// lies loose on disk, compressed on disk (".oq"), in a DPK archive or in a zip archive. Names use
// "\" as the separator and are relative to the base directory; on disk "\" becomes "/".
#pragma once

#include "YFile.h"

#include <cstddef>
#include <cstdint>

// ---- file kinds ------------------------------------------------------------------------------
constexpr int32_t  FILE2_DISK             = 0;   // loose file, buffered stdio
constexpr int32_t  FILE2_COMPRESSED       = 1;   // ".oq" loose file, inflated on the fly
constexpr int32_t  FILE2_ARCHIVE          = 2;   // in a loose ".DPK" opened for this file only
constexpr int32_t  FILE2_ARCHIVESET       = 3;   // in the set of open DPK archives
constexpr int32_t  FILE2_ZIP              = 4;   // in an open zip archive

// ---- results of YFileOpenFile(Ex) ------------------------------------------------------------
constexpr int      YFILE_OPENED_ARCHIVED  = 1;
constexpr int      YFILE_OPENED_DISK      = 2;
constexpr int      YFILE_OPENED_OQ        = 3;
constexpr int      YFILE_OPENED_ZIP       = 4;

// ---- open flags ------------------------------------------------------------------------------
constexpr uint32_t YFILE_SEARCH_NAME      = 0x001;   // archive layer: the name itself on disk
constexpr uint32_t YFILE_SEARCH_LEAF      = 0x002;   // archive layer: its last component in the base
constexpr uint32_t YFILE_OPEN_ANYPATH     = 0x100;   // absolute and ".." names allowed

// ---- seek methods ----------------------------------------------------------------------------
constexpr uint32_t YFILE_BEGIN            = 0;
constexpr uint32_t YFILE_CURRENT          = 1;
constexpr uint32_t YFILE_END              = 2;

// ---- last errors besides the library's -------------------------------------------------------
constexpr uint32_t YFILE_ERR_BAD_FORMAT   = 11;      // not an ".oq" file, or a size out of bounds
constexpr uint32_t YFILE_ERR_INVALID_DATA = 13;      // the compressed stream is corrupt
// YFILE_ERR_BAD_PATHNAME (YFile.h): a name or path too long or leaving the tree.

// ---- ANYARCHIVE kinds ------------------------------------------------------------------------
constexpr int32_t  ANYARCHIVE_DPK         = 0;
constexpr int32_t  ANYARCHIVE_ZIP         = 1;

// ---- types -----------------------------------------------------------------------------------
struct FILE2REC;

struct ANYARCHIVE {
  int32_t   kind;           // ANYARCHIVE_DPK or ANYARCHIVE_ZIP
  void*     handle;         // the DPK archive or the ZipFileArchive
};

// The caller's record of an asynchronous read. The read thread fills the result fields and then
// signals the event, whether the read worked or not.
struct FILEOVERLAPPED {
  uint32_t  offset;         // disk files: the start; other kinds: the start, 0 the current position
  YEvent*   event;          // manual reset, made by YFileCreateOverlapped
  uint32_t  bytesRead;
  int32_t   ok;             // nonzero when the read (a load: the whole file) worked
};

// ---- opening and reading ---------------------------------------------------------------------
int      YFileOpenFile        (const char* name, FILE2REC** file);
// A result of YFILE_OPENED_*, or 0 with *file null.
int      YFileOpenFileEx      (ANYARCHIVE* archive, const char* name, uint32_t flags, FILE2REC** file);
// With an overlapped record the read is queued and the call returns 1 at once.
int      YFileReadFile        (FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead,
                               FILEOVERLAPPED* overlapped);
// Reads count bytes from offset bytes after the start, with the same result and errors as a
// seek there and YFileReadFile. A disk file is read with one call and its position stays where
// it was; other kinds are left where the read ends.
int      YFileReadFileAt      (FILE2REC* file, uint32_t offset, void* buffer, uint32_t count,
                               uint32_t* bytesRead);
// A new buffer of size + extra bytes, the extra zeroed. Fails unless the whole file was read.
int      YFileLoadFile        (const char* name, void** buffer, uint32_t* size, uint32_t extraBytes,
                               FILEOVERLAPPED* overlapped);
int      YFileLoadFileEx      (ANYARCHIVE* archive, const char* name, void** buffer, uint32_t* size,
                               uint32_t extraBytes, uint32_t flags, FILEOVERLAPPED* overlapped);
int      YFileUnloadFile      (void* buffer);
int      YFileCloseFile       (FILE2REC* file);
int      YFileGetFileName     (FILE2REC* file, char* buffer, size_t size);
uint32_t YFileGetFileSize     (FILE2REC* file, uint32_t* high);
// The new position, 0 on a failed skip.
uint32_t YFileSetFilePointer  (FILE2REC* file, int32_t distance, int32_t* high, uint32_t method);
int      YFileExists          (const char* name);

// ---- settings --------------------------------------------------------------------------------
int      YFileGetBasePath     (char* buffer, size_t size);
int      YFileSetBasePath     (const char* path);
int      YFileSetDataPath     (const char* path);
// The default open flags are the low two bits of these, or 1 when they are 0.
int      YFileSetOpenFlags    (uint32_t flags);
void     YFileDisableArchiveDiskCheck();
// The loose-file table is built again at the next resolution.
void     YFileRescanBaseDir   ();

// ---- asynchronous reads ----------------------------------------------------------------------
int      YFileCreateOverlapped (FILEOVERLAPPED* overlapped);
int      YFileDestroyOverlapped(FILEOVERLAPPED* overlapped);
int      YFileWaitOverlapped   (FILEOVERLAPPED* overlapped);
int      YFileIsOverlappedDone (FILEOVERLAPPED* overlapped);

// ---- archives --------------------------------------------------------------------------------
// ".dpk" in any case opens a DPK archive, any other path a zip archive.
int      YFileOpenAnyArchive  (const char* path, int32_t priority, uint32_t flags, ANYARCHIVE** archive);
int      YFileCloseAnyArchive (ANYARCHIVE* archive);

// ---- shutdown --------------------------------------------------------------------------------
// Stops the read thread and empties the loose-file table.
void     YFileDestroy         ();
