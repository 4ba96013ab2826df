/*
 * Reads whole loose files, checks that a file exists and replaces one through a temporary
 * neighbour. Only the existence check also looks in the packed files, so a name it finds may still
 * fail to read.
 */
#include "Ui/GameUIInt.h"

#include "Os/OsFile.h"
#include "YFile2.h"
#include "YStr.h"

#include <cstdio>

bool GameUIReplaceFile(const char* path, const std::string& bytes) {
  std::string temporary = std::string(path) + ".tmp";
  OSHANDLE    file      = OsCreateFile(temporary.c_str(), OS_GENERIC_WRITE, 0, OS_CREATE_ALWAYS, OS_FILE_ATTRIBUTE_NORMAL);
  if (file == OS_INVALID_HANDLE)
    return false;
  uint32_t written = 0;
  bool     ok = bytes.empty() || (OsWriteFile(file, bytes.data(), (uint32_t)bytes.size(), &written) && written == bytes.size());
  // With &= the close runs even after a failed write, and a failed close stops the rename.
  ok &= OsCloseFile(file) != 0;
  char from[OS_MAX_PATH], to[OS_MAX_PATH];
  ok = ok && OsPathToNative(temporary.c_str(), from, sizeof from) && OsPathToNative(path, to, sizeof to) &&
       rename(from, to) == 0;
  if (!ok)
    OsDeleteFile(temporary.c_str());
  return ok;
}

bool GameUIFileExists(const char* path) { return OsCheckFile(path) || YFileExists(path); }

bool GameUIReadFile(const char* path, std::string* bytes) {
  char native[OS_MAX_PATH];
  if (!OsPathToNative(path, native, sizeof native))
    return false;
  FILE* file = fopen(native, "rb");
  if (!file)
    return false;
  char   chunk[4096];
  size_t got;
  bytes->clear();
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes->append(chunk, got);
  // fread gives 0 at the end and on an error alike; on false, bytes may hold a partial file.
  bool ok = !ferror(file);
  fclose(file);
  return ok;
}
