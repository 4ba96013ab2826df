// The facade's calls into the DPK archive reader, in one place.
#include "YFile2Int.h"

#include "YErr.h"

#include <atomic>

namespace {

// No archive reader is linked in: nothing opens and no name is held.
int NoOpenArchive(const char*, int32_t, uint32_t, void** archive) {
  *archive = nullptr;
  YErrSetLastError(YERR_FILE_NOT_FOUND);
  return 0;
}
int NoCloseArchive(void*) { return 1; }
int NoHasArchiveFile(void*, const char*, uint32_t) {
  YErrSetLastError(YERR_FILE_NOT_FOUND);
  return 0;
}
int NoOpenArchiveFile(void*, const char*, uint32_t, void** file) {
  *file = nullptr;
  YErrSetLastError(YERR_FILE_NOT_FOUND);
  return 0;
}
int NoReadArchiveFile(void*, void*, uint32_t, uint32_t* bytesRead) {
  if (bytesRead)
    *bytesRead = 0;
  YErrSetLastError(YERR_INVALID_HANDLE);
  return 0;
}
uint32_t NoSetArchiveFilePointer(void*, int32_t, int32_t*, uint32_t) { return 0xFFFFFFFF; }
uint32_t NoGetArchiveFileSize(void*, uint32_t* high) {
  if (high)
    *high = 0;
  return 0xFFFFFFFF;
}
int NoCloseArchiveFile(void*) { return 1; }
int NoSetArchiveBasePath(const char*) { return 1; }

const YFILE2ARCHIVEAPI s_reader = {
  NoOpenArchive, NoCloseArchive, NoHasArchiveFile, NoOpenArchiveFile, NoReadArchiveFile,
  NoSetArchiveFilePointer, NoGetArchiveFileSize, NoCloseArchiveFile, NoSetArchiveBasePath,
};

std::atomic<const YFILE2ARCHIVEAPI*> s_api{&s_reader};

}  // namespace

const YFILE2ARCHIVEAPI& YFile2Archive() {
  return *s_api.load(std::memory_order_acquire);
}

void YFile2SetArchiveApi(const YFILE2ARCHIVEAPI* api) {
  s_api.store(api ? api : &s_reader, std::memory_order_release);
}
