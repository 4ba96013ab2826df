// YThread: starting threads, the table of named threads, priorities and launching other
// programs. Thread handles are wait objects (YLock.h): signalled once the thread has ended.
#pragma once

#include "YLock.h"

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t YTHREAD_CREATE_SUSPENDED = 0x04;    // runs only after YThreadResume
constexpr uint32_t YTHREAD_MAXTHREADS       = 128;     // entries of the thread table, "main" included
constexpr uint32_t YTHREAD_NAMECHARS        = 16;      // name with its terminator

// Priorities of the calling thread, kept as these values and applied as nice values where the
// process is permitted to.
constexpr int      YTHREAD_PRIORITY_IDLE          = -15;
constexpr int      YTHREAD_PRIORITY_LOWEST        = -2;
constexpr int      YTHREAD_PRIORITY_BELOW_NORMAL  = -1;
constexpr int      YTHREAD_PRIORITY_NORMAL        = 0;
constexpr int      YTHREAD_PRIORITY_ABOVE_NORMAL  = 1;
constexpr int      YTHREAD_PRIORITY_HIGHEST       = 2;
constexpr int      YTHREAD_PRIORITY_TIME_CRITICAL = 15;

// ---- types -----------------------------------------------------------------------------------
typedef uint32_t (*YTHREADPROC)(void* param);
typedef void     (*YTHREADEXITCALLBACK)(void* value);

// One entry of the thread table, as diagnostics see it.
struct YTHREADINFO {
  uint32_t suspended;                  // created with YTHREAD_CREATE_SUSPENDED
  uint32_t threadId;
  YHANDLE  handle;                     // null for "main" and "CdThreadProc"
  char     name[YTHREAD_NAMECHARS];
};

// ---- threads ---------------------------------------------------------------------------------
// Null when the system could not start the thread. stackSize 0 takes the default.
YHANDLE  YThreadCreate         (size_t stackSize, YTHREADPROC proc, void* param, uint32_t flags,
                                uint32_t* threadId, const char* name);
YHANDLE  YThreadCreateSimple   (YTHREADPROC proc, void* param, uint32_t* threadId, const char* name);
// Lets a thread created suspended run; 0 when it was not waiting to start.
int      YThreadResume         (YHANDLE thread);
// The procedure's result once the thread has ended; 0 while it runs or for another handle.
int      YThreadGetExitCode    (YHANDLE thread, uint32_t* exitCode);
uint32_t YThreadGetCurrentId   ();

int      YThreadGetPriority    ();
int      YThreadSetPriority    (int priority);    // 0 with last error 87 for an unknown value

// ---- thread table (diagnostics) --------------------------------------------------------------
uint32_t YThreadTableCount     ();
int      YThreadTableEntry     (uint32_t index, YTHREADINFO* info);

// ---- other programs --------------------------------------------------------------------------
// Starts path (null: the first word of the command line, searched in PATH) with the command
// line split into arguments as the Windows runtime splits it (its first word is the program's
// name). With a callback, a thread waits for the program's end and calls it once with value.
// 1 when the program started.
int      YThreadLaunchProcess  (const char* path, const char* commandLine,
                                YTHREADEXITCALLBACK callback, void* value);
// The same with the arguments already split (argv[0] the program's name, null-terminated), for
// callers whose arguments may hold blanks or quotes.
int      YThreadLaunchProcessArgs(const char* path, char* const* argv,
                                  YTHREADEXITCALLBACK callback, void* value);

// ---- YThread ---------------------------------------------------------------------------------
class YThread : public YSyncObject {
public:
  // Nonzero when the thread started; its handle goes to thread. The name is not used.
  static int            Create(YTHREADPROC proc, void* param, YThread* thread, const char* name);
};
