// Error log files: "Errors/<date> <time> <kind>.txt" next to the program, holding the crash
// writer's header, the report's message and the log-text callback's text with CRLF line ends.
#include "YErr.h"

#include "YCrashInt.h"
#include "YErrInt.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards s_pendingException alone; the settings below use the general lock, so handing over an
// exception record does not depend on who holds that one.
pthread_mutex_t s_exceptionLock = PTHREAD_MUTEX_INITIALIZER;
const void*     s_pendingException;

// Under the general lock.
char                s_title[YERR_TITLE_CHARS];
YERRLOGTEXTCALLBACK s_logTextCallback;
char                s_programDirOverride[YERR_PATH_CHARS];
char                s_logPath[YERR_PATH_CHARS];
YERRCRASHWRITER     s_crashWriter = {YCrashLogAcquire, YCrashLogRelease, YCrashLogHeader,
                                     YCrashLogDump, YCrashLogMinidump};

// Atomic flags, so they are read without the general lock. YErrOpenLog tests this one itself;
// YErrWriteLog does not look at it.
std::atomic<int> s_noLogs;
std::atomic<int> s_noMinidumps;
// Cleared by YErrBeginReportLog and set by YErrWriteLog once the text is in the file. While it is
// 0, YErrGetReportLogPath returns no path, even if s_logPath still names an earlier log.
std::atomic<int> s_reportLogWritten;

// Used only by the report in progress.
char s_callbackText[YERR_CALLBACK_BYTES];
char s_path        [YERR_PATH_CHARS];
char s_dir         [YERR_PATH_CHARS];

// Returns 1 when the whole string fitted and 0 when it was cut. The scan stops at size - 1, so
// source[n] is the terminator only for a complete copy: with size 4, "abc" gives 1, while "abcd"
// gives 0 and leaves "abc".
int CopyBounded(char* dest, const char* source, size_t size) {
  if (!size)
    return 0;
  size_t n = strnlen(source, size - 1);
  memcpy(dest, source, n);
  dest[n] = 0;
  return source[n] == 0;
}

bool WriteAll(int fd, const char* data, size_t bytes) {
  while (bytes) {
    ssize_t n = write(fd, data, bytes);
    if (n < 0 && errno == EINTR)
      continue;
    // A result of 0 counts as failure too; retrying it could loop for ever. Partial writes simply
    // move data forward and go round again.
    if (n <= 0)
      return false;
    data  += n;
    bytes -= static_cast<size_t>(n);
  }
  return true;
}

// Writes text with every line feed not preceded by a carriage return turned into CR LF, and a
// final line end when the text does not end with one.
void WriteCrlf(int fd, const char* text) {
  char   out[512];
  size_t used = 0;
  char   prev = 0;
  for (const char* p = text; *p; prev = *p++) {
    // One turn can add two bytes, so room for both is made first. prev lives outside the buffer,
    // so a carriage return flushed just before its line feed is still recognised and not doubled.
    if (used + 2 > sizeof out) {
      WriteAll(fd, out, used);
      used = 0;
    }
    if (*p == '\n' && prev != '\r')
      out[used++] = '\r';
    out[used++] = *p;
  }
  // "a\nb" leaves as a CR LF b CR LF. For an empty text prev is still 0, so a single line end is
  // written.
  if (prev != '\n') {
    if (used + 2 > sizeof out) {
      WriteAll(fd, out, used);
      used = 0;
    }
    out[used++] = '\r';
    out[used++] = '\n';
  }
  WriteAll(fd, out, used);
}

bool IsDirectory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The "Errors" folder next to the program, created when missing; the program's own folder when
// it cannot be had.
bool ChooseLogDir(char* dir, size_t size) {
  char programDir[YERR_PATH_CHARS];
  if (!YErrGetProgramDir(programDir, sizeof programDir))
    return false;
  int n = snprintf(dir, size, "%s/Errors", programDir);
  // mkdir also fails when the folder already exists, hence the second test. A plain file of that
  // name, a refused creation or a cut path all lead to the fallback below.
  if (n > 0 && static_cast<size_t>(n) < size && (mkdir(dir, 0777) == 0 || IsDirectory(dir)))
    return true;
  return CopyBounded(dir, programDir, size);
}

bool MakeLogPath(const char* dir, const char* kind, char* path, size_t size) {
  time_t now = time(nullptr);
  struct tm local;
  if (!localtime_r(&now, &local))
    return false;
  // tm_year counts from 1900 and tm_mon from 0: values of 100 and 0 print as 2000-01.
  int n = snprintf(path, size, "%s/%04d-%02d-%02d %02d.%02d.%02d %s.txt", dir, local.tm_year + 1900,
                   local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, kind);
  return n > 0 && static_cast<size_t>(n) < size;   // a cut path would name another file
}

void WriteCallbackText(int fd, char* buffer) {
  YERRLOGTEXTCALLBACK callback;
  {
    // Only the pointer is fetched under the lock. The callback runs after its release, so a slow
    // callback holds up no other user of the settings.
    YErrGeneralLock lock;
    callback = s_logTextCallback;
  }
  if (!callback)
    return;
  // Zero-filled so that a callback that writes nothing leaves an empty string, which is then
  // skipped. The last byte is forced to zero afterwards in case the callback filled the whole
  // buffer.
  memset(buffer, 0, YERR_CALLBACK_BYTES);
  callback(buffer, YERR_CALLBACK_BYTES);
  buffer[YERR_CALLBACK_BYTES - 1] = 0;
  if (buffer[0])
    WriteCrlf(fd, buffer);
}

}  // namespace

// ---- settings --------------------------------------------------------------------------------
void YErrSetLogTitle(const char* text) {
  YErrGeneralLock lock;
  CopyBounded(s_title, text ? text : "", sizeof s_title);
}

void YErrSetLogTextCallback(YERRLOGTEXTCALLBACK callback) {
  YErrGeneralLock lock;
  s_logTextCallback = callback;
}

void YErrSetNoLogs(int on)      { s_noLogs = on != 0; }
int  YErrGetNoLogs()            { return s_noLogs.load(); }
void YErrSetNoMinidumps(int on) { s_noMinidumps = on != 0; }
int  YErrGetNoMinidumps()       { return s_noMinidumps.load(); }

void YErrSetProgramDirOverride(const char* dir) {
  YErrGeneralLock lock;
  // Null or "" removes the override, because YErrGetProgramDir tests only its first byte.
  CopyBounded(s_programDirOverride, dir ? dir : "", sizeof s_programDirOverride);
}

// Tries the override, then the folder of the program's path, then ".". The result is 0 when the
// buffer was too small for the whole folder name.
int YErrGetProgramDir(char* buffer, size_t size) {
  if (!buffer || !size)
    return 0;
  {
    YErrGeneralLock lock;
    if (s_programDirOverride[0])
      return CopyBounded(buffer, s_programDirOverride, size);
  }
  char path[YERR_PATH_CHARS];
  if (!YErrSysProgramPath(path, sizeof path))
    return CopyBounded(buffer, ".", size);
  char* slash = strrchr(path, '/');
  // "/prog" must become "/", so there the slash stays; cutting at it would leave an empty path.
  // "/opt/app/prog" becomes "/opt/app".
  if (slash == path)
    slash[1] = 0;
  else if (slash)
    *slash = 0;
  return CopyBounded(buffer, path, size);
}

int YErrGetLogPath(char* buffer, size_t size) {
  if (!buffer || !size)
    return 0;
  YErrGeneralLock lock;
  // Before the first log the buffer is left untouched. Afterwards the path is that of the latest
  // log, written by either YErrWriteLog or YErrOpenLog.
  if (!s_logPath[0])
    return 0;
  return CopyBounded(buffer, s_logPath, size);
}

int YErrGetReportLogPath(char* buffer, size_t size) {
  if (!YErrIsReporting() || !s_reportLogWritten.load())
    return 0;
  return YErrGetLogPath(buffer, size);
}

// ---- crash writer and exception record -------------------------------------------------------
void YErrSetCrashWriter(const YERRCRASHWRITER* writer) {
  YErrGeneralLock lock;
  // The struct is copied, so the caller's need not outlive the call. Null stores all-null
  // pointers, which the log functions test one by one; logs then lack a header and dump but are
  // still written.
  s_crashWriter = writer ? *writer : YERRCRASHWRITER{};
}

void YErrSetPendingException(const void* record) {
  pthread_mutex_lock(&s_exceptionLock);
  // Only the pointer is kept: the record must stay valid until the log that takes it has been
  // written. A second call replaces a record not yet taken.
  s_pendingException = record;
  pthread_mutex_unlock(&s_exceptionLock);
}

// Reads and clears in one locked step, so a record goes to a single taker and the next caller gets
// null.
const void* YErrTakePendingException() {
  pthread_mutex_lock(&s_exceptionLock);
  const void* record = s_pendingException;
  s_pendingException = nullptr;
  pthread_mutex_unlock(&s_exceptionLock);
  return record;
}

// ---- the log of one report -------------------------------------------------------------------
void YErrBeginReportLog() { s_reportLogWritten = 0; }

// Returns whether the file could be opened; failed writes do not change the result. message must
// not be null here, unlike in YErrOpenLog.
int YErrWriteLog(const char* message) {
  YERRCRASHWRITER writer;
  char            title[YERR_TITLE_CHARS];
  {
    YErrGeneralLock lock;
    // Works on a copy, so acquire and release come from the same writer even if YErrSetCrashWriter
    // is called meanwhile.
    writer = s_crashWriter;
    memcpy(title, s_title, sizeof title);
  }
  // Without a successful acquire the header, dump, minidump and release are all skipped, but the
  // message is still logged.
  bool haveWriter = writer.acquire ? writer.acquire() != 0 : false;
  // Taken before the file is opened, so that a failed open cannot leave the record behind to label
  // a later error "Crash".
  const void* exception = YErrTakePendingException();
  const char* kind      = exception ? "Crash" : "Error";

  int fd = -1;
  if (ChooseLogDir(s_dir, sizeof s_dir) && MakeLogPath(s_dir, kind, s_path, sizeof s_path))
    fd = open(s_path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd >= 0) {
    if (haveWriter && writer.writeHeader)
      writer.writeHeader(fd, title, exception);
    WriteAll(fd, "\r\n", 2);
    WriteCrlf(fd, message);
    WriteCallbackText(fd, s_callbackText);
    {
      YErrGeneralLock lock;
      CopyBounded(s_logPath, s_path, sizeof s_logPath);
    }
    // Path and flag are published before the dump starts, so YErrGetReportLogPath can already name
    // the file while the dump is being written.
    s_reportLogWritten = 1;
    if (haveWriter && writer.writeDump)
      writer.writeDump(fd, exception);
    close(fd);
    if (haveWriter && writer.writeMinidump && !YErrGetNoMinidumps()) {
      char   dumpPath[YERR_PATH_CHARS];
      // MakeLogPath refuses cut names, so s_path surely ends in "txt" and the three bytes replaced
      // are that extension.
      size_t length = strlen(s_path);   // same name, "dmp" in place of "txt"
      memcpy(dumpPath, s_path, length + 1);
      memcpy(dumpPath + length - 3, "dmp", 3);
      writer.writeMinidump(dumpPath, title, exception);
    }
  }
  if (haveWriter && writer.release)
    writer.release();
  return fd >= 0;
}

// ---- thread logs -----------------------------------------------------------------------------
namespace {
char s_threadLogCallbackText[YERR_CALLBACK_BYTES];   // thread logs are serialised by their caller
}

// Returns an open descriptor that the caller must close, or -1. The crash writer is not acquired
// and a pending exception is left for YErrWriteLog.
int YErrOpenLog(const char* kind, const char* message) {
  YERRCRASHWRITER writer;
  char            title[YERR_TITLE_CHARS];
  {
    YErrGeneralLock lock;
    writer = s_crashWriter;
    memcpy(title, s_title, sizeof title);
  }
  char dir[YERR_PATH_CHARS], path[YERR_PATH_CHARS];
  if (YErrGetNoLogs() || !ChooseLogDir(dir, sizeof dir) || !MakeLogPath(dir, kind, path, sizeof path))
    return -1;
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0)
    return -1;
  if (writer.writeHeader)
    writer.writeHeader(fd, title, nullptr);
  WriteAll(fd, "\r\n", 2);
  WriteCrlf(fd, message ? message : "");
  WriteCallbackText(fd, s_threadLogCallbackText);
  YErrGeneralLock lock;
  CopyBounded(s_logPath, path, sizeof s_logPath);
  return fd;
}
