/*
 * Makes each folder with mkdtemp and records its path in a function-local static, whose destructor
 * deletes the recorded folders at normal exit.
 */
#include "BenchTemp.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

struct TempDirs {
  std::mutex               lock;
  std::vector<std::string> dirs;
  pid_t                    owner = getpid();

  ~TempDirs() {
    // A forked child that returns through exit() must not remove its parent's folders.
    if (getpid() != owner)
      return;
    std::error_code ignored;
    for (const std::string& dir : dirs)
      std::filesystem::remove_all(dir, ignored);
  }
};

TempDirs& Dirs() {
  static TempDirs s_dirs;
  return s_dirs;
}

}  // namespace

std::string BenchTempDir(const char* prefix) {
  TempDirs&   dirs = Dirs();
  std::string path = std::string("/tmp/") + prefix + ".XXXXXX";
  if (!mkdtemp(path.data())) {
    perror(path.c_str());
    abort();
  }
  // Only the shared list needs the lock; mkdtemp has already filled in a unique name in path
  // itself.
  std::lock_guard<std::mutex> guard(dirs.lock);
  dirs.dirs.push_back(path);
  return path;
}
