// YZip: reading files out of zip archives (stored and deflated entries). The entries of every
// open zip share one name table; names are kept with "\" and looked up ignoring case.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr size_t   ZIPFILE_MAX_PATH     = 256;     // names of this length or more refuse the zip
constexpr uint16_t ZIPFILE_STORED       = 0;
constexpr uint16_t ZIPFILE_DEFLATED     = 8;

// Flags of an open entry.
constexpr uint32_t ZIPFILE_FLAG_ERROR     = 0x1;   // every later read and seek fails
constexpr uint32_t ZIPFILE_FLAG_WANTINPUT = 0x2;
constexpr uint32_t ZIPFILE_FLAG_LIVE      = 0x4;   // the inflate stream is initialised

// ---- types -----------------------------------------------------------------------------------
struct ZipFileArchive;
struct ZIPFILE;

// Return 0 to stop the enumeration.
typedef int (*ZIPENUMPROC)(const char* name, void* param);

// ---- archives --------------------------------------------------------------------------------
// Null when the file cannot be opened or is not a zip this reader accepts.
ZipFileArchive* YZipOpenArchive (const char* path);
// Its entries leave the table; closing with entries open is an assertion.
int             YZipCloseArchive(ZipFileArchive* archive);
int             YZipFileExists  (const char* name);
int             YZipEnumFiles   (ZipFileArchive* archive, ZIPENUMPROC proc, void* param);

// ---- entries ---------------------------------------------------------------------------------
// archive null: the entry of that name in any open zip.
ZIPFILE*        YZipOpenFile      (const char* name, ZipFileArchive* archive);
int             YZipCloseFile     (ZIPFILE* fcb);
// origin 0 start, 1 current, 2 end. A target past the size puts the entry into its error state.
int             YZipSetFilePointer(ZIPFILE* fcb, int32_t offset, int origin);
uint32_t        YZipGetFilePointer(ZIPFILE* fcb);
uint32_t        YZipGetFileSize   (ZIPFILE* fcb);
// 1 when anything was read (fewer than asked at the end of the entry), else 0.
int             YZipReadFile      (ZIPFILE* fcb, void* buffer, uint32_t length, uint32_t* bytesRead);
// A new YMem block holding the whole entry; free it with YMemFree.
int             YZipLoadFile      (const char* name, void** buffer, uint32_t* size);
