// OsFile: handle-based file input and output, attributes, directories, enumeration, file
// associations and disk space. Names are UTF-8 program-form paths; OsPathToNative turns each
// into the name given to the system.
#pragma once

#include "Os/Time.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr size_t   OS_MAX_PATH                 = 4096;        // native names with terminator
constexpr size_t   OS_FIND_NAMECHARS           = 260;

typedef intptr_t   OSHANDLE;
constexpr OSHANDLE OS_INVALID_HANDLE           = -1;

// Create dispositions.
constexpr uint32_t OS_CREATE_NEW               = 1;
constexpr uint32_t OS_CREATE_ALWAYS            = 2;
constexpr uint32_t OS_OPEN_EXISTING            = 3;
constexpr uint32_t OS_OPEN_ALWAYS              = 4;
constexpr uint32_t OS_TRUNCATE_EXISTING        = 5;

// Access bits.
constexpr uint32_t OS_GENERIC_READ             = 0x80000000;
constexpr uint32_t OS_GENERIC_WRITE            = 0x40000000;
constexpr uint32_t OS_FILE_READ_DATA           = 0x00000001;
constexpr uint32_t OS_FILE_WRITE_DATA          = 0x00000002;
constexpr uint32_t OS_FILE_APPEND_DATA         = 0x00000004;

// Share modes (accepted, not enforced).
constexpr uint32_t OS_FILE_SHARE_READ          = 0x00000001;
constexpr uint32_t OS_FILE_SHARE_WRITE         = 0x00000002;
constexpr uint32_t OS_FILE_SHARE_DELETE        = 0x00000004;

// Attributes and flags.
constexpr uint32_t OS_FILE_ATTRIBUTE_READONLY  = 0x00000001;
constexpr uint32_t OS_FILE_ATTRIBUTE_HIDDEN    = 0x00000002;
constexpr uint32_t OS_FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr uint32_t OS_FILE_ATTRIBUTE_NORMAL    = 0x00000080;
constexpr uint32_t OS_INVALID_FILE_ATTRIBUTES  = 0xFFFFFFFF;
constexpr uint32_t OS_FILE_FLAG_WRITE_THROUGH  = 0x80000000;
constexpr uint32_t OS_FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;

// Move methods.
constexpr uint32_t OS_FILE_BEGIN               = 0;
constexpr uint32_t OS_FILE_CURRENT             = 1;
constexpr uint32_t OS_FILE_END                 = 2;

// OsMoveFileEx flags.
constexpr uint32_t OS_MOVEFILE_REPLACE_EXISTING = 0x00000001;

// OsRemoveDirectoryTree flags.
constexpr uint32_t OS_REMOVETREE_CLEARREADONLY = 0x01;

// File-association kinds.
constexpr uint32_t OS_FILEASSOC_TYPE           = 0;           // the type's own key
constexpr uint32_t OS_FILEASSOC_OPENCOMMAND    = 1;           // "\shell\open\command"

// ---- types -----------------------------------------------------------------------------------
struct OsFindData {
  uint32_t  size;                          // low half of the file size
  uint32_t  flags;                         // directory, read-only, hidden
  char      name[OS_FIND_NAMECHARS];
};

// Nonzero stops the enumeration.
typedef int (*OSFINDFILESCALLBACK)(const OsFindData* data, void* userData);

// ---- names -----------------------------------------------------------------------------------
// "\" becomes "/"; when the exact name is missing, each existing component is matched without
// case. 0 (last error set) when the result does not fit.
int       OsPathToNative        (const char* name, char* buffer, size_t size);

// ---- handles ---------------------------------------------------------------------------------
OSHANDLE  OsCreateFile          (const char* fileName, uint32_t desiredAccess, uint32_t shareMode,
                                 uint32_t createDisposition, uint32_t flagsAndAttributes);
int       OsCloseFile           (OSHANDLE handle);
int       OsReadFile            (OSHANDLE handle, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead);
int       OsWriteFile           (OSHANDLE handle, const void* buffer, uint32_t bytesToWrite, uint32_t* bytesWritten);
int       OsFlushFile           (OSHANDLE handle);
int64_t   OsSetFilePointer      (OSHANDLE handle, uint32_t moveMethod, int32_t distanceLow, int32_t distanceHigh);
int64_t   OsGetFileSize         (OSHANDLE handle);   // -1 on failure
int       OsSetEndOfFile        (OSHANDLE handle);
int       OsGetFileTimes        (OSHANDLE handle, OsFileTime* creation, OsFileTime* lastAccess, OsFileTime* lastWrite);
int       OsSetFileTimes        (OSHANDLE handle, const OsFileTime* creation, const OsFileTime* lastAccess,
                                 const OsFileTime* lastWrite);   // creation cannot be set
int       OsGetFileTimesByName  (const char* fileName, OsFileTime* creation, OsFileTime* lastAccess,
                                 OsFileTime* lastWrite);

// ---- names and attributes --------------------------------------------------------------------
uint32_t  OsGetFileAttributes   (const char* fileName);
int       OsSetFileAttributes   (const char* fileName, uint32_t attributes);
int       OsCheckFile           (const char* fileName);
int       OsCheckDirectory      (const char* fileName);
int       OsMoveFile            (const char* existingFileName, const char* newFileName);   // never replaces
// With OS_MOVEFILE_REPLACE_EXISTING an existing file of the new name is replaced in one step (no
// moment without either file); across file systems the move is refused. Flags 0: OsMoveFile.
int       OsMoveFileEx          (const char* existingFileName, const char* newFileName, uint32_t flags);
int       OsCopyFile            (const char* existingFileName, const char* newFileName, int failIfExists);
int       OsDeleteFile          (const char* fileName);

// ---- directories -----------------------------------------------------------------------------
int       OsCreateDirectory     (const char* pathName, int createParents);
int       OsRemoveDirectory     (const char* pathName);
int       OsRemoveDirectoryTree (const char* pathName, uint32_t flags);
int       OsSetCurrentDirectory (const char* pathName);
int       OsGetCurrentDirectory (size_t size, char* buffer);
int       OsFindFiles           (const char* directory, const char* pattern, OSFINDFILESCALLBACK callback,
                                 void* userData, int includeHidden);

// ---- associations, disk space, error texts ---------------------------------------------------
int       OsGetFileAssociation  (const char* typeKey, uint32_t kind, char* buffer, size_t size);
int       OsSetFileAssociation  (const char* typeKey, uint32_t kind, const char* text);
uint64_t  OsGetDiskFreeSpace    (const char* pathName);
char*     OsGetLastErrorText    ();   // free with OsFreeLastErrorText; null when there is none
void      OsFreeLastErrorText   (char* text);
