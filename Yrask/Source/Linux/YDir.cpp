// YDir over opendir/readdir.
#include "YDir.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <dirent.h>
#include <ftw.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

// Lists a directory through an open, next, close sequence, and creates and removes temporary
// directories under /tmp. The record carries the listing's state between calls: YDirOpen only
// checks the path, the first YDirNext opens the search, and YDirClose ends both. Making a process
// directory first sweeps away those left by ended processes.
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
  // Stops at one character, so the root "/" survives.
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
    // Set before opening, so a failed opendir is not tried again.
    dir->m_started = 1;
    dir->m_search  = opendir(dir->m_pattern);
  }
  if (!dir->m_search)
    return nullptr;
  const dirent* entry = readdir(dir->m_search);
  if (!entry)
    return nullptr;
  YStrCopy(dir->m_name, entry->d_name, sizeof(dir->m_name));
  // Points into the record: the next call overwrites it and YDirClose frees it. "." and ".." are
  // returned too.
  return dir->m_name;
}

void YDirClose(YDIRREC* dir) {
  if (!dir)
    return;
  if (dir->m_search)
    closedir(dir->m_search);
  YMEMFREE(dir);
}

// ---- directories of one process --------------------------------------------------------------

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  // A nonzero result stops the nftw walk at the first failure.
  return remove(path) == 0 ? 0 : 1;
}

// "<prefix>.<pid>.XXXXXX" of a process that has ended, untouched for a minute (a pid in another
// namespace looks ended, so a live store is only taken when it has been idle that long).
bool IsLeftBehind(const char* name, const char* prefix, size_t prefixLen) {
  if (strncmp(name, prefix, prefixLen) != 0 || name[prefixLen] != '.')
    return false;
  char* end = nullptr;
  long  pid = strtol(name + prefixLen + 1, &end, 10);
  // Accepts "app.1234.AbCdEf" for prefix "app": a positive pid, a dot, then exactly six
  // characters.
  if (end == name + prefixLen + 1 || *end != '.' || strlen(end + 1) != 6 || pid <= 0)
    return false;
  // Signal 0 only probes. Just ESRCH proves the process gone; a permission error means it exists.
  if (pid == getpid() || kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
    return false;
  char path[512];
  snprintf(path, sizeof path, "/tmp/%s", name);
  struct stat st;
  return lstat(path, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         time(nullptr) - st.st_mtime > 60;
}

}  // namespace

int YDirRemoveTree(const char* path) {
  // Depth-first order empties each directory before its removal, and links are removed without
  // being followed.
  return nftw(path, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

int YDirMakeProcessTemp(const char* prefix, char* out, size_t size) {
  size_t prefixLen = strlen(prefix);
  if (DIR* tmp = opendir("/tmp")) {
    while (const dirent* entry = readdir(tmp)) {
      if (!IsLeftBehind(entry->d_name, prefix, prefixLen))
        continue;
      char path[512];
      snprintf(path, sizeof path, "/tmp/%s", entry->d_name);
      YDirRemoveTree(path);
    }
    closedir(tmp);
  }
  int n = snprintf(out, size, "/tmp/%s.%d.XXXXXX", prefix, static_cast<int>(getpid()));
  // mkdtemp replaces the X's in place, so a truncated name must be refused first.
  if (n < 0 || static_cast<size_t>(n) >= size || !mkdtemp(out)) {
    if (size)
      out[0] = 0;
    return 0;
  }
  return 1;
}
