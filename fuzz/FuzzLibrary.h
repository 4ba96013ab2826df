// Library start-up for the fuzz targets: malformed input makes the readers report recoverable
// errors, and a report's error log, minidump and dialog text would cost more than the input's
// parse. The reports stop at a handler instead; a fatal one aborts (the fuzz build's fatal path),
// which the fuzzer takes as a crash and saves the input of.
#pragma once

#include "YErr.h"
#include "YFile2.h"
#include "YLib.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

inline int FuzzQuietReport(uint32_t, const char*, const char*, int, const char*) { return 0; }

inline void FuzzStartLibrary() {
  YLibInitialize();
  YErrSetNoLogs(1);
  YErrSetNoMinidumps(1);
  YErrRegisterHandler(FuzzQuietReport);
}

// For readers whose malformed input is a fatal report (the map readers): the report returns, as a
// break without a debugger does, so the reader's own way out after it runs on every input.
inline YERRANSWER FuzzContinue(const YERRDIALOG*) { return YERR_ANSWER_NONE; }
inline void       FuzzQuietDebug(const char*) {}

inline void FuzzStartLibraryFatalReturns() {
  YLibInitialize();
  YErrSetNoLogs(1);
  YErrSetNoMinidumps(1);
  YErrSetDialogHook(FuzzContinue);
  YDebugSetOutputHook(FuzzQuietDebug);
}

// Around one input written as a loose file: the file table sees the new file while the scope
// lasts and is dropped at its end, so no table outlives the input (the library is never shut
// down in a fuzzer, and a table left at exit reads as a leak).
struct FuzzInputFiles {
  FuzzInputFiles() { YFileRescanBaseDir(); }
  ~FuzzInputFiles() { YFileRescanBaseDir(); }
  FuzzInputFiles(const FuzzInputFiles&) = delete;
  FuzzInputFiles& operator=(const FuzzInputFiles&) = delete;
};

// The target's own data folder: made under /tmp on the first call, set as the file layer's base
// path, and removed with what it holds when the process ends.
inline const char* FuzzDataDir() {
  static char s_dir[] = "/tmp/qorfuzz.XXXXXX";   // no destructor: the exit handler reads it
  static bool s_made  = [] {
    if (!mkdtemp(s_dir))
      abort();
    YFileSetBasePath(s_dir);
    atexit([] {
      std::error_code error;
      std::filesystem::remove_all(s_dir, error);
    });
    return true;
  }();
  (void)s_made;
  return s_dir;
}

// One input written as the loose file `name` of the data folder; false where it could not be.
inline bool FuzzWriteInput(const char* name, const uint8_t* data, size_t size) {
  std::string path = std::string(FuzzDataDir()) + "/" + name;
  FILE*       out  = fopen(path.c_str(), "wb");
  if (!out)
    return false;
  bool written = fwrite(data, 1, size, out) == size;
  return fclose(out) == 0 && written;
}

// One input as a file of its own under /tmp, for readers that take a path; removed at the end of
// the scope.
class FuzzTempFile {
public:
  FuzzTempFile(const uint8_t* data, size_t size) {
    int fd = mkstemp(m_path);
    if (fd < 0)
      return;
    m_made    = true;
    m_written = write(fd, data, size) == (ssize_t)size;
    close(fd);
  }
  ~FuzzTempFile() {
    if (m_made)
      unlink(m_path);
  }
  FuzzTempFile(const FuzzTempFile&)            = delete;
  FuzzTempFile& operator=(const FuzzTempFile&) = delete;

  bool        Written() const { return m_written; }
  const char* Path() const    { return m_path; }

private:
  char m_path[32] = "/tmp/qorfuzzin.XXXXXX";
  bool m_made     = false;
  bool m_written  = false;
};
