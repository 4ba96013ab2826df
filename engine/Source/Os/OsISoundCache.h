// OsISoundCache: the sound library's five file callbacks (open, close, read, seek, tell). Files
// are opened through the file facade; their data is kept in a fixed pool of 4096-byte blocks, so
// small files stay in memory between plays and large (streamed) files are read through one
// 4096-byte window each. One lock serialises every call, file input included.
#pragma once

#include <cstdint>

// ---- limits ----------------------------------------------------------------------------------
constexpr uint32_t OSSOUNDCACHE_BLOCK_BYTES  = 4096;
constexpr uint32_t OSSOUNDCACHE_MAX_OBJECTS  = 256;         // files open or recently open
constexpr uint32_t MAX_FILE_INSTANCES        = 16;          // simultaneous opens of one file
constexpr uint32_t MAX_FILES                 = 0x10000;     // every handle is below this
constexpr uint32_t OSSOUNDCACHE_LARGE_FILE   = 0x40000;     // above this: read through a window
constexpr int32_t  OSSOUNDCACHE_MIN_MB       = 1;
constexpr int32_t  OSSOUNDCACHE_MAX_MB       = 16;
constexpr uint32_t OSSOUNDCACHE_BLOCKS_PER_MB = 256;

// ---- seek modes ------------------------------------------------------------------------------
constexpr int32_t  OSSOUNDCACHE_SEEK_SET     = 0;
constexpr int32_t  OSSOUNDCACHE_SEEK_CUR     = 1;
constexpr int32_t  OSSOUNDCACHE_SEEK_END     = 2;

// ---- module ----------------------------------------------------------------------------------
// Builds the block pool ("SoundMemoryCache" megabytes, clamped to 1..16) and the 256 file objects.
void     OsISoundCacheInitialize (int32_t megabytes);
// Forgets every object and block; the storage is kept for the next initialisation.
void     OsISoundCacheShutdown   ();

// ---- the library's file callbacks ------------------------------------------------------------
// A handle is (object index x 256) + instance number 1..16; 0 means failure.
uint32_t OsISoundCacheOpen       (const char* name);
void     OsISoundCacheClose      (uint32_t handle);
// The bytes copied: fewer than asked at the end of the file or when the file cannot be read.
int32_t  OsISoundCacheRead       (void* buffer, int32_t count, uint32_t handle);
// The new position, or -1 for an unknown mode (the position is left).
int32_t  OsISoundCacheSeek       (uint32_t handle, int32_t offset, int32_t mode);
int32_t  OsISoundCacheTell       (uint32_t handle);
