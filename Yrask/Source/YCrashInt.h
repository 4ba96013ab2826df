// Internals shared by the crash writer (YCrash.cpp), the exception filter and the thread logs.
#pragma once

#include "YCrash.h"
#include "YErrInt.h"

#include <cstdint>
#include <ucontext.h>

// Return addresses captured on a thread before its dump is written (a thread log captures them
// in the thread's own signal handler). The dump starts at the frame of the context's RIP.
struct YCRASHFRAMES {
  void* const* frames;
  int          count;
};

// The dump of a context with frames captured elsewhere; a null context dumps the caller.
void YCrashWriteDumpFrames(uint32_t flags, YCRASHLINEPROC writer, void* destination,
                           const ucontext_t* context, const YCRASHFRAMES* frames);
// The active unwinder (null when removed); YCrashUnwind calls it.
int  YCrashUnwind         (void** frames, int max);
// Loads what the crash path must not load itself (the unwinder's library, the time zone).
void YCrashWarmUp         ();

// The error log's crash writer; YErrLog installs it by default.
int  YCrashLogAcquire     ();
void YCrashLogRelease     ();
void YCrashLogHeader      (int fd, const char* title, const void* exception);
void YCrashLogDump        (int fd, const void* exception);
int  YCrashLogMinidump    (const char* path, const char* title, const void* exception);
