// Threads over pthreads. A new thread first stores its id and waits at its start gate, so the
// creator can enter it in the table before it runs and a suspended start needs no system help.
#include "YThread.h"

#include "YLockInt.h"

#include "YErr.h"
#include "YMem.h"
#include "YOption.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <pthread.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// The new thread's start record (zero-filled from YMem, freed by the thread).
struct STARTRECORD {
  YTHREADPROC  proc;
  void*        param;
  uint32_t     threadId;
  YWAITOBJECT* handle;
};

struct THREADENTRY {
  uint32_t     suspended;
  uint32_t     inUse;
  uint32_t     threadId;
  YHANDLE      handle;
  char         name[YTHREAD_NAMECHARS];
};

// A launched program and what to call when it ends.
struct CHILDRECORD {
  pid_t               pid;
  YTHREADEXITCALLBACK callback;
  void*               value;
};

struct PRIORITYMAP {
  int priority;
  int nice;
};

const PRIORITYMAP s_priorities[] = {
  {YTHREAD_PRIORITY_IDLE, 19},         {YTHREAD_PRIORITY_LOWEST, 10},
  {YTHREAD_PRIORITY_BELOW_NORMAL, 5},  {YTHREAD_PRIORITY_NORMAL, 0},
  {YTHREAD_PRIORITY_ABOVE_NORMAL, -5}, {YTHREAD_PRIORITY_HIGHEST, -10},
  {YTHREAD_PRIORITY_TIME_CRITICAL, -20},
};

const uint32_t       s_maxthreads = YTHREAD_MAXTHREADS;
uint32_t             s_numthreads;
THREADENTRY          s_threads[YTHREAD_MAXTHREADS];
int                  s_tableReady;
YLazyCritSect        s_tableLock;
thread_local int     t_priority;

// Runs under the table lock.
int FindEntry(uint32_t threadId) {
  for (uint32_t i = 0; i < s_numthreads; ++i)
    if (s_threads[i].threadId == threadId)
      return static_cast<int>(i);
  return -1;
}

void AddEntry(uint32_t suspended, uint32_t threadId, YHANDLE handle, const char* name) {
  THREADENTRY& entry = s_threads[s_numthreads++];
  entry.suspended = suspended;
  entry.inUse     = 1;
  entry.threadId  = threadId;
  entry.handle    = handle;
  entry.name[0]   = 0;
  if (name) {
    strncpy(entry.name, name, YTHREAD_NAMECHARS - 1);
    entry.name[YTHREAD_NAMECHARS - 1] = 0;
  }
}

void FillTable() {
  if (s_tableReady)
    return;
  s_tableReady = 1;
  AddEntry(0, YThreadCurrentIdFast(), nullptr, "main");
  uint32_t ioThread[2] = {};   // thread id, handle word
  size_t   bytes       = sizeof ioThread;
  if (YOptionGet(YOPTION_IOTHREAD, ioThread, &bytes) && ioThread[0] && FindEntry(ioThread[0]) < 0 &&
      s_numthreads < s_maxthreads)
    AddEntry(0, ioThread[0], nullptr, "CdThreadProc");
}

void RemoveEntry(uint32_t threadId) {
  TYLockGuard<YLazyCritSect> guard(s_tableLock);
  int index = FindEntry(threadId);
  if (index < 0)
    return;
  memmove(&s_threads[index], &s_threads[index + 1], (s_numthreads - index - 1) * sizeof(THREADENTRY));
  memset(&s_threads[--s_numthreads], 0, sizeof(THREADENTRY));
}

void* ThreadMain(void* arg) {
  STARTRECORD* record = static_cast<STARTRECORD*>(arg);
  YWAITOBJECT* handle = record->handle;
  uint32_t     tid    = YThreadCurrentIdFast();
  {
    std::unique_lock<std::mutex> lock(YWaitLock());
    record->threadId = tid;
    handle->threadId = tid;
    handle->idKnown  = 1;
    YWaitGateCondition().notify_all();
    YWaitGateCondition().wait(lock, [handle] { return handle->gateOpen != 0; });
  }
  YTHREADPROC proc  = record->proc;
  void*       param = record->param;
  YMEMFREE(record);

  uintptr_t self = static_cast<uintptr_t>(pthread_self());
  YErrRegisterThread(self, tid);
  YErrInstallThreadSignalStack();   // so that a stack overflow here is reported too
  uint32_t result = proc(param);
  RemoveEntry(tid);
  YErrUnregisterThread(self, tid);
  YErrRemoveThreadSignalStack();
  {
    std::lock_guard<std::mutex> lock(YWaitLock());
    handle->exitCode  = result;
    handle->signalled = 1;
    YWaitObjectWake(handle);
  }
  YHandleClose(handle);
  return nullptr;
}

// The thread library counts the thread's static TLS in its stack and refuses a stack too small to
// hold it (EINVAL), which depends on what the process loaded: a small stack asked for is doubled
// until the thread starts, up to 8 MB. Even a stack that starts leaves only what the TLS does not
// take, so none is smaller than kLeastStack: a thread's own start (its signal stack, its name, the
// error reports) would overflow a bare minimum.
int StartSystemThread(size_t stackSize, STARTRECORD* record) {
  constexpr size_t kMostStack  = 8u << 20;
  constexpr size_t kLeastStack = 256u << 10;
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t least = static_cast<size_t>(PTHREAD_STACK_MIN) > kLeastStack ? static_cast<size_t>(PTHREAD_STACK_MIN) : kLeastStack;
  size_t size  = stackSize < least ? least : stackSize;
  size = (size + page - 1) / page * page;
  for (;;) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    if (stackSize)
      pthread_attr_setstacksize(&attr, size);
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, ThreadMain, record);
    pthread_attr_destroy(&attr);
    if (rc != EINVAL || !stackSize || size >= kMostStack)
      return rc;
    size *= 2;
  }
}

uint32_t WaitForChild(void* param) {
  CHILDRECORD* child = static_cast<CHILDRECORD*>(param);
  int status;
  while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (child->callback)
    child->callback(child->value);
  YMEMFREE(child);
  return 0;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Splits a command line as the Windows runtime does: blanks separate, double quotes group,
// 2n backslashes before a quote give n and the quote groups, 2n+1 give n and a literal quote,
// and "" inside a group is a literal quote. out receives the arguments, each terminated; it
// needs strlen(line) + 1 bytes. Returns the number of arguments put into argv.
size_t SplitCommandLine(const char* line, char* out, char** argv) {
  size_t argc = 0;
  const char* p = line;
  for (;;) {
    while (IsBlank(*p))
      ++p;
    if (!*p)
      return argc;
    argv[argc++] = out;
    bool quoted = false;
    while (*p && (quoted || !IsBlank(*p))) {
      if (*p == '\\') {
        size_t slashes = 0;
        while (*p == '\\') {
          ++slashes;
          ++p;
        }
        if (*p != '"') {
          while (slashes--)
            *out++ = '\\';
          continue;
        }
        for (size_t i = 0; i < slashes / 2; ++i)
          *out++ = '\\';
        if (slashes % 2) {
          *out++ = '"';
          ++p;
        }
        continue;
      }
      if (*p == '"') {
        if (quoted && p[1] == '"') {
          *out++ = '"';
          p += 2;
          continue;
        }
        quoted = !quoted;
        ++p;
        continue;
      }
      *out++ = *p++;
    }
    *out++ = 0;
  }
}

}  // namespace

// ---- threads ---------------------------------------------------------------------------------

YHANDLE YThreadCreate(size_t stackSize, YTHREADPROC proc, void* param, uint32_t flags,
                      uint32_t* threadId, const char* name) {
  YPARAMCHECK(proc, "proc");
  {
    TYLockGuard<YLazyCritSect> guard(s_tableLock);
    FillTable();
  }
  STARTRECORD* record = static_cast<STARTRECORD*>(YMEMALLOCZ(sizeof(STARTRECORD)));
  YWAITOBJECT* handle = YWaitObjectNew(YWAITKIND_THREAD);
  handle->refs.store(2, std::memory_order_relaxed);   // the caller's and the thread's own
  record->proc   = proc;
  record->param  = param;
  record->handle = handle;
  int rc = StartSystemThread(stackSize, record);
  if (rc) {
    YMEMFREE(record);
    YHandleClose(handle);
    YHandleClose(handle);
    YErrSetLastError(YErrFromErrno(rc));
    return nullptr;
  }
  uint32_t tid;
  {
    std::unique_lock<std::mutex> lock(YWaitLock());
    YWaitGateCondition().wait(lock, [handle] { return handle->idKnown != 0; });
    tid = handle->threadId;
  }
  {
    TYLockGuard<YLazyCritSect> guard(s_tableLock);
    YASSERT(s_numthreads < s_maxthreads);
    if (s_numthreads < s_maxthreads)
      AddEntry((flags & YTHREAD_CREATE_SUSPENDED) ? 1 : 0, tid, handle, name);
  }
  if (threadId)
    *threadId = tid;
  if (!(flags & YTHREAD_CREATE_SUSPENDED))
    YThreadResume(handle);
  return handle;
}

YHANDLE YThreadCreateSimple(YTHREADPROC proc, void* param, uint32_t* threadId, const char* name) {
  return YThreadCreate(0, proc, param, 0, threadId, name);
}

int YThreadResume(YHANDLE thread) {
  if (!thread || thread->kind != YWAITKIND_THREAD)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  std::lock_guard<std::mutex> lock(YWaitLock());
  if (thread->gateOpen)
    return 0;
  thread->gateOpen = 1;
  YWaitGateCondition().notify_all();
  return 1;
}

int YThreadGetExitCode(YHANDLE thread, uint32_t* exitCode) {
  if (!thread || thread->kind != YWAITKIND_THREAD)
    return YErrSetLastError(YERR_INVALID_HANDLE);
  std::lock_guard<std::mutex> lock(YWaitLock());
  if (!thread->signalled)
    return 0;
  if (exitCode)
    *exitCode = thread->exitCode;
  return 1;
}

uint32_t YThreadGetCurrentId() { return YThreadCurrentIdFast(); }

int YThreadGetPriority() { return t_priority; }

int YThreadSetPriority(int priority) {
  for (const PRIORITYMAP& map : s_priorities) {
    if (map.priority != priority)
      continue;
    t_priority = priority;
    // Raising needs a privilege most processes lack; the value is kept either way.
    setpriority(PRIO_PROCESS, static_cast<id_t>(YThreadCurrentIdFast()), map.nice);
    return 1;
  }
  return YErrSetLastError(YERR_INVALID_PARAMETER);
}

// ---- thread table ----------------------------------------------------------------------------

uint32_t YThreadTableCount() {
  TYLockGuard<YLazyCritSect> guard(s_tableLock);
  FillTable();
  return s_numthreads;
}

int YThreadTableEntry(uint32_t index, YTHREADINFO* info) {
  YPARAMCHECK(info, "info");
  TYLockGuard<YLazyCritSect> guard(s_tableLock);
  FillTable();
  if (index >= s_numthreads)
    return 0;
  const THREADENTRY& entry = s_threads[index];
  info->suspended = entry.suspended;
  info->threadId  = entry.threadId;
  info->handle    = entry.handle;
  memcpy(info->name, entry.name, sizeof info->name);
  return 1;
}

// ---- other programs --------------------------------------------------------------------------

int YThreadLaunchProcess(const char* path, const char* commandLine, YTHREADEXITCALLBACK callback,
                         void* value) {
  if ((!path || !*path) && (!commandLine || !*commandLine))
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  size_t chars = commandLine ? strlen(commandLine) : 0;
  char*  text  = static_cast<char*>(YMEMALLOC(chars + 1));
  char** argv  = static_cast<char**>(YMEMALLOC((chars / 2 + 2) * sizeof(char*)));
  size_t argc  = commandLine ? SplitCommandLine(commandLine, text, argv) : 0;
  if (argc == 0)
    argv[argc++] = const_cast<char*>(path);
  argv[argc] = nullptr;
  int started = YThreadLaunchProcessArgs(path, argv, callback, value);
  YMEMFREE(argv);
  YMEMFREE(text);
  return started;
}

int YThreadLaunchProcessArgs(const char* path, char* const* argv, YTHREADEXITCALLBACK callback,
                             void* value) {
  if (!argv || !argv[0] || ((!path || !*path) && !*argv[0]))
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  pid_t pid;
  int rc = (path && *path) ? posix_spawn(&pid, path, nullptr, nullptr, argv, environ)
                           : posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ);
  if (rc)
    return YErrSetLastError(YErrFromErrno(rc));

  // The waiting thread also reaps a program started without a callback.
  CHILDRECORD* child = static_cast<CHILDRECORD*>(YMEMALLOCZ(sizeof(CHILDRECORD)));
  child->pid      = pid;
  child->callback = callback;
  child->value    = value;
  YHANDLE waiter = YThreadCreate(0, WaitForChild, child, 0, nullptr, nullptr);
  if (!waiter) {
    YMEMFREE(child);
    return 1;
  }
  YHandleClose(waiter);
  return 1;
}

// ---- YThread ---------------------------------------------------------------------------------

int YThread::Create(YTHREADPROC proc, void* param, YThread* thread, const char*) {
  YHANDLE handle = YThreadCreate(0, proc, param, 0, nullptr, nullptr);
  if (!handle)
    return 0;
  if (thread)
    thread->Attach(handle);
  else
    YHandleClose(handle);
  return 1;
}
