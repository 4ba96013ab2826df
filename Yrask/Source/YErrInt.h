// Internals shared by the error module's sources (YErr, YErrLog, Linux/YErrSys) and the crash
// writer, which plugs its log sections in through YErrSetCrashWriter.
#pragma once

#include "YErr.h"

#include <cstddef>
#include <cstdint>

// ---- fixed report buffers (a report never allocates through YMem) ----------------------------
constexpr size_t YERR_MESSAGE_CHARS  = 2048;
constexpr size_t YERR_ERRTEXT_CHARS  = 256;
constexpr size_t YERR_PATH_CHARS     = 260;
constexpr size_t YERR_CALLBACK_BYTES = 5200;
constexpr size_t YERR_TITLE_CHARS    = 128;   // 127 characters and the terminator
constexpr int    YERR_MAX_THREADS    = 64;

// ---- message texts ---------------------------------------------------------------------------
constexpr unsigned YERR_TEXT_COUNT = 20;
const char* YErrMessageText(unsigned index);  // "" past the table

// ---- the general lock: handlers, fatal location, sources, title, callback, dialog -------------
// Static and recursive: usable before start-up and after shut-down, and a handler or the dialog
// may call back into the module on the reporting thread.
void YErrLockGeneral  ();
void YErrUnlockGeneral();

class YErrGeneralLock {
public:
  YErrGeneralLock()  { YErrLockGeneral(); }
  ~YErrGeneralLock() { YErrUnlockGeneral(); }
  YErrGeneralLock(const YErrGeneralLock&)            = delete;
  YErrGeneralLock& operator=(const YErrGeneralLock&) = delete;
};

// ---- crash-writer hook point -----------------------------------------------------------------
// Header and dump sections of an error log and the minidump beside it. The crash writer
// (YCrash) is installed from the start; without a writer the log holds the message and the
// callback text only. Every member may be null.
struct YERRCRASHWRITER {
  int  (*acquire)      ();                      // take a reference; 0: writer unavailable
  void (*release)      ();
  void (*writeHeader)  (int fd, const char* title, const void* exception);
  void (*writeDump)    (int fd, const void* exception);   // null exception: the calling thread
  int  (*writeMinidump)(const char* path, const char* title, const void* exception);
};
void YErrSetCrashWriter(const YERRCRASHWRITER* writer);   // null removes it

// ---- pending exception record: stored by the exception filter for the next report ------------
void        YErrSetPendingException (const void* record);
const void* YErrTakePendingException();     // returns and clears it

// ---- error log (YErrLog.cpp) -----------------------------------------------------------------
// Writes the error log of the report in progress; returns 1 when a file was written.
int  YErrWriteLog          (const char* message);
void YErrBeginReportLog    ();              // the report in progress has written no log yet
// Opens a new error log of that kind outside a report (thread logs): header, message and the
// log-text callback's text are written; the caller appends and closes. -1 when none was opened.
int  YErrOpenLog           (const char* kind, const char* message);

// ---- threads known to the crash writer -------------------------------------------------------
struct YERRTHREAD {
  uintptr_t thread;     // pthread_t
  uint32_t  threadId;   // kernel thread id
};
int  YErrGetThreads(YERRTHREAD* threads, int maxThreads);   // count copied

// ---- Linux system layer (Linux/YErrSys.cpp) --------------------------------------------------
int        YErrSysTracerPresent ();                            // TracerPid in /proc/self/status
YERRANSWER YErrSysDefaultDialog (const YERRDIALOG* dialog);    // headless: stderr, default answer
size_t     YErrSysProgramPath   (char* buffer, size_t size);   // 0 when unknown
uint32_t   YErrSysThreadId      ();
void       YErrSysBreak         ();                            // SIGTRAP when a tracer is present
[[noreturn]] void YErrSysTerminate(int exitCode);
