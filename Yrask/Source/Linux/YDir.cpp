// YDir over opendir/readdir.
#include "YDir.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <dirent.h>
#include <sys/stat.h>

struct YDIRREC {
  char  m_pattern[260];     // the directory, in disk form
  DIR*  m_search;           // opened by the first YDirNext
  int   m_started;
  char  m_name[260];        // copy of the last entry's name
};

namespace {

void ToDiskPath(const char* name, char* out, size_t size) {
  YStrCopy(out, name, size);
  for (char* p = out; *p; ++p)
    if (*p == '\\')
      *p = '/';
}

}  // namespace

YDIRREC* YDirOpen(const char* path) {
  YPARAMCHECK(path, "path");
  char disk[260];
  ToDiskPath(path, disk, sizeof(disk));
  size_t len = YStrLen(disk);
  while (len > 1 && disk[len - 1] == '/')
    disk[--len] = 0;
  struct stat st;
  if (!len || stat(disk, &st) != 0 || !S_ISDIR(st.st_mode))
    return nullptr;
  YDIRREC* dir = static_cast<YDIRREC*>(YMEMALLOCZ(sizeof(YDIRREC)));
  YStrCopy(dir->m_pattern, disk, sizeof(dir->m_pattern));
  return dir;
}

const char* YDirNext(YDIRREC* dir) {
  YPARAMCHECK(dir, "dir");
  if (!dir->m_started) {
    dir->m_started = 1;
    dir->m_search  = opendir(dir->m_pattern);
  }
  if (!dir->m_search)
    return nullptr;
  const dirent* entry = readdir(dir->m_search);
  if (!entry)
    return nullptr;
  YStrCopy(dir->m_name, entry->d_name, sizeof(dir->m_name));
  return dir->m_name;
}

void YDirClose(YDIRREC* dir) {
  if (!dir)
    return;
  if (dir->m_search)
    closedir(dir->m_search);
  YMEMFREE(dir);
}
