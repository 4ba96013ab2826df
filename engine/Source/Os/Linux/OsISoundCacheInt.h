// Internals of the sound file cache for tests and benchmarks: the file calls it reads through
// (the facade unless replaced) and a look at the pool.
#pragma once

#include "YFile2.h"

#include <cstdint>

// ---- file input --------------------------------------------------------------------------------
// The five facade calls the cache makes. Results: nonzero on success; seek positions from the
// beginning; read asks for one block and reports the bytes it got.
struct OsISoundCacheFileIo {
  int       (*open) (const char* name, FILE2REC** file);
  uint32_t  (*size) (FILE2REC* file);
  int       (*seek) (FILE2REC* file, uint32_t offset);
  int       (*read) (FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead);
  int       (*close)(FILE2REC* file);
};

// Null restores the file facade. Only while no file is open.
void      OsISoundCacheSetFileIo   (const OsISoundCacheFileIo* io);

// ---- inspection --------------------------------------------------------------------------------
uint32_t  OsISoundCacheBlockCount  ();   // blocks in the pool (the reuse list)
