// The facade's calls into the DPK archive reader, in one place.
#include "YFile2Int.h"

#include "YFile.h"

#include <atomic>

namespace {

// The casts check nothing, so each function below must get the kind of handle its matching open
// call returned. Null passes through as null.
ARCHIVEREC* Archive(void* handle) { return static_cast<ARCHIVEREC*>(handle); }
FILEREC*    File(void* handle)    { return static_cast<FILEREC*>(handle); }

// The reader writes to a local of its own record type that starts as null, so *archive is
// overwritten even when the open fails.
int OpenArchive(const char* path, int32_t priority, uint32_t flags, void** archive) {
  ARCHIVEREC* opened = nullptr;
  int result = YFileOpenArchive(path, priority, flags, &opened);
  *archive   = opened;
  return result;
}
int CloseArchive(void* archive) { return YFileCloseArchive(Archive(archive)); }
int HasArchiveFile(void* archive, const char* name, uint32_t searchFlags) {
  return YFileHasArchiveFile(Archive(archive), name, searchFlags);
}
int OpenArchiveFile(void* archive, const char* name, uint32_t searchFlags, void** file) {
  FILEREC* opened = nullptr;
  int result = YFileOpenArchiveFile(Archive(archive), name, searchFlags, &opened);
  *file      = opened;
  return result;
}
int ReadArchiveFile(void* file, void* buffer, uint32_t count, uint32_t* bytesRead) {
  return YFileReadArchiveFile(File(file), buffer, count, bytesRead, nullptr, nullptr);
}
uint32_t SetArchiveFilePointer(void* file, int32_t distance, int32_t* high, uint32_t method) {
  return YFileSetArchiveFilePointer(File(file), distance, high, method);
}
uint32_t GetArchiveFileSize(void* file, uint32_t* high) { return YFileGetArchiveFileSize(File(file), high); }
int CloseArchiveFile(void* file) { return YFileCloseArchiveFile(File(file)); }
int SetArchiveBasePath(const char* path) { return YFileSetArchiveBasePath(path); }

// Entries match the fields by position alone. CloseArchive and CloseArchiveFile share a signature,
// so swapping them would still compile.
const YFILE2ARCHIVEAPI s_reader = {
  OpenArchive, CloseArchive, HasArchiveFile, OpenArchiveFile, ReadArchiveFile,
  SetArchiveFilePointer, GetArchiveFileSize, CloseArchiveFile, SetArchiveBasePath,
};

std::atomic<const YFILE2ARCHIVEAPI*> s_api{&s_reader};

}  // namespace

const YFILE2ARCHIVEAPI& YFile2Archive() {
  return *s_api.load(std::memory_order_acquire);
}

// Only the pointer is stored, so a replacement table must outlive its use. The release store pairs
// with the acquire load in YFile2Archive: a thread that sees the new pointer also sees the entries
// written before it.
void YFile2SetArchiveApi(const YFILE2ARCHIVEAPI* api) {
  s_api.store(api ? api : &s_reader, std::memory_order_release);
}
