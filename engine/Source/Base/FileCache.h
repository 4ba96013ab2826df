// FileCache: up to 128 whole files kept in memory, read in the background by the file facade
// and handed out as copies. Names are facade names, equal when they differ only in letter case
// or separator. Names in the uncachable table are always read directly. Every operation holds
// the module's lock, so the cache may be used from any thread.
#pragma once

#include <cstdint>

struct FILEOVERLAPPED;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t FILECACHE_MAXFILES = 128;
constexpr char     FILECACHE_DUMPNAME[] = "BaseFileCacheDump.txt";

// ---- types -----------------------------------------------------------------------------------
// The facade's whole-file load (YFileLoadFile's form). Tests wrap it to count or fail reads.
typedef int (*FILECACHELOADPROC)(const char* name, void** buffer, uint32_t* size,
                                 uint32_t extraBytes, FILEOVERLAPPED* overlapped);

// ---- interface -------------------------------------------------------------------------------
// A new block (free with YMemFree) of size bytes and a zero byte; false when the file cannot be
// read. size may be null.
bool     FileCacheLoadFile        (const char* fileName, void** fileBuffer, uint32_t* size);
// Starts a background read (or finds the file cached) without waiting; false for uncachable
// names and reads that cannot start.
bool     FileCachePrefetch        (const char* fileName);
// Cached and read completely; never starts a read.
bool     FileCacheIsLoaded        (const char* fileName);
void     FileCacheAddUncachable   (const char* fileName);
void     FileCacheRemoveUncachable(const char* fileName);
void     FileCacheFlush           ();   // every cached file; uncachable names stay
void     FileCacheDestroy         ();   // every cached file and every uncachable name
// Writes the cached files in least-recently-used order to the log "BaseFileCacheDump.txt".
void     FileCacheDump            ();
uint32_t FileCacheGetFileCount    ();

// Null restores the facade's YFileLoadFile.
void     FileCacheSetLoadProc     (FILECACHELOADPROC proc);
