// Thread logs and the freeze watchdog. A thread log stops every registered thread but the caller
// with a real-time signal; the thread's handler stores its context and stack trace, then waits on
// a semaphore until the log is written. The watchdog is a thread of its own that writes a thread
// log when the heartbeat stops for the configured seconds or on the hot key. Both use pthreads
// and semaphores directly: they run beside crashes and must not depend on the lock module.
#include "YErr.h"

#include "../YCrashInt.h"
#include "../YErrInt.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Eleven signals below the top is no concern here: the offset is added in StopSignal() at run
// time, as SIGRTMIN is a function call on glibc and no constant.
constexpr int      STOP_SIGNAL_OFFSET = 6;      // SIGRTMIN + this stops a thread for its log
constexpr int      STOP_TIMEOUT_MS    = 2000;   // a thread that does not stop in time is left out
constexpr uint32_t DEFAULT_TICK_MS    = 1000;
constexpr int      STOP_WAIT_MS       = 1000;

const char s_rule[] = "==============================================================================";

// ---- thread logs -----------------------------------------------------------------------------
struct THREADSLOT {
  // StopHandler finds its slot by comparing this with its own thread id, so it is set before the
  // signal goes out. It is atomic because the log thread writes it while handlers on other threads
  // read it.
  std::atomic<uint32_t> threadId;   // the thread asked to stop; 0: free
  ucontext_t            context;
  // Holds the addresses YCrashUnwind collects inside the handler, so the unwinding is done by the
  // stopped thread itself and the log merely reads the result.
  void*                 frames[YCRASH_MAX_FRAMES + 16];
  int                   frameCount;
  sem_t                 stopped;    // posted by the thread once its context is stored
  sem_t                 resume;     // posted by the log when it is done
};

// Held for a whole thread log. There is one slot array, so two logs at once would overwrite each
// other's slots.
pthread_mutex_t  s_logLock = PTHREAD_MUTEX_INITIALIZER;
pthread_once_t   s_logOnce = PTHREAD_ONCE_INIT;
// Indexed like the thread list in YErrDumpThreads: the thread at index i there uses slot i for
// that log.
THREADSLOT       s_slots[YERR_MAX_THREADS];

int StopSignal() { return SIGRTMIN + STOP_SIGNAL_OFFSET; }

// Runs on the thread being stopped. It stores the context and frames in the slot that carries its
// id, reports, and stays inside the handler until resumed. With no matching slot, as after a
// timeout that cleared the id, it returns at once.
void StopHandler(int, siginfo_t*, void* contextArg) {
  int      savedErrno = errno;
  uint32_t self       = YErrSysThreadId();
  for (THREADSLOT& slot : s_slots) {
    if (slot.threadId.load() != self)
      continue;
    // Context and frames must be complete before the post below, since the log reads them as soon
    // as its wait on stopped succeeds.
    memcpy(&slot.context, contextArg, sizeof slot.context);
    slot.frameCount = YCrashUnwind(slot.frames, YCRASH_MAX_FRAMES + 16);
    sem_post(&slot.stopped);
    // Another signal can interrupt the wait with EINTR; leaving then would let the thread run on
    // while its stack is being written out.
    while (sem_wait(&slot.resume) != 0 && errno == EINTR) {
    }
    break;
  }
  // The interrupted code may be about to read errno, and the semaphore calls above can change it.
  errno = savedErrno;
}

// Runs once, through pthread_once. The semaphores start at 0, so both waits block until the other
// side posts.
void InitThreadLogs() {
  for (THREADSLOT& slot : s_slots) {
    sem_init(&slot.stopped, 0, 0);
    sem_init(&slot.resume, 0, 0);
  }
  struct sigaction action = {};
  action.sa_sigaction = StopHandler;
  action.sa_flags     = SA_SIGINFO | SA_RESTART;   // interrupted system calls resume
  sigemptyset(&action.sa_mask);
  sigaction(StopSignal(), &action, nullptr);
}

// Takes back leftover posts. StopThread posts resume after a timeout even if no handler is
// waiting; left in place, that post would let the thread's next stop end while its context is
// still being read.
void Drain(sem_t* sem) {
  while (sem_trywait(sem) == 0) {
  }
}

// sem_timedwait takes an absolute CLOCK_REALTIME time, so a retry after EINTR keeps the same
// deadline and does not lengthen the wait. False means the thread did not report in time.
bool WaitStopped(THREADSLOT& slot) {
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec  += STOP_TIMEOUT_MS / 1000;
  deadline.tv_nsec += (STOP_TIMEOUT_MS % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    deadline.tv_sec  += 1;
    deadline.tv_nsec -= 1000000000L;
  }
  for (;;) {
    if (sem_timedwait(&slot.stopped, &deadline) == 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

// The order matters: empty both semaphores, publish the id, then send the signal. True leaves the
// thread waiting in its handler, and the caller must post resume later. False covers both a failed
// signal, such as for a thread that has ended, and a timeout.
bool StopThread(THREADSLOT& slot, uint32_t threadId) {
  Drain(&slot.stopped);
  Drain(&slot.resume);
  slot.threadId = threadId;
  if (syscall(SYS_tgkill, getpid(), static_cast<pid_t>(threadId), StopSignal()) != 0 || !WaitStopped(slot)) {
    slot.threadId = 0;
    sem_post(&slot.resume);   // a late handler that already matched the slot goes on
    return false;
  }
  return true;
}

// Writes the calling thread first if it is registered, then the stopped ones. With 5 registered
// threads, the caller among them and one that timed out, the heading says 4 threads and the
// entries run from 1 of 5 to 4 of 5.
void WriteThreadLog(int fd, const YERRTHREAD* threads, int count, const bool* stopped, uint32_t self,
                    bool selfRegistered) {
  int suspended = 0;
  for (int i = 0; i < count; ++i)
    suspended += stopped[i];
  YCrashWriteLineFd(&fd, "%s", s_rule);
  YCrashWriteLineFd(&fd, "%s", "");
  YCrashWriteLineFd(&fd, "Logging %d threads", suspended + (selfRegistered ? 1 : 0));
  YCrashWriteLineFd(&fd, "%s", "");
  int logged = 0;
  for (int i = 0; i < count; ++i) {
    if (threads[i].threadId != self)
      continue;
    YCrashWriteLineFd(&fd, "%s", s_rule);
    YCrashWriteLineFd(&fd, "%s", s_rule);
    YCrashWriteLineFd(&fd, "%s", "");
    YCrashWriteLineFd(&fd, "Logging thread %d of %d (the current thread), thread id = 0x%08X, thread handle = 0x%08X",
                      ++logged, count, threads[i].threadId, static_cast<unsigned>(threads[i].thread));
    YCrashWriteLineFd(&fd, "%s", "");
    YCrashWriteDump(0, YCrashWriteLineFd, &fd, 0, nullptr);
  }
  for (int i = 0; i < count; ++i) {
    if (!stopped[i])
      continue;
    YCrashWriteLineFd(&fd, "%s", s_rule);
    YCrashWriteLineFd(&fd, "%s", s_rule);
    YCrashWriteLineFd(&fd, "%s", "");
    YCrashWriteLineFd(&fd, "Logging thread %d of %d, thread id = 0x%08X, thread handle = 0x%08X", ++logged,
                      count, threads[i].threadId, static_cast<unsigned>(threads[i].thread));
    YCrashWriteLineFd(&fd, "%s", "");
    // Borrows the slot's arrays without copying. They stay unchanged because the thread is resumed
    // after this function has returned.
    YCRASHFRAMES frames = {s_slots[i].frames, s_slots[i].frameCount};
    YCrashWriteDumpFrames(0, YCrashWriteLineFd, &fd, &s_slots[i].context, &frames);
  }
}

// ---- freeze watchdog -------------------------------------------------------------------------
struct WATCHDOG {
  pthread_mutex_t       lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t        wake = PTHREAD_COND_INITIALIZER;
  // Guarded by lock, as is created. It remembers a wake-up that comes while the watchdog is not
  // waiting.
  bool                  signalled;        // the auto-reset wake-up event
  bool                  created;
  pthread_t             thread;
  std::atomic<bool>     running;
  std::atomic<uint32_t> seconds;
  std::atomic<int>      hotKey;
  // Ticks in a row without a heartbeat, not milliseconds.
  std::atomic<uint32_t> frozen;
  // Whether the hot key was down at the last check, so that holding it gives one log and not one
  // per tick.
  std::atomic<bool>     held;
  // Compared for equality alone, so wrapping past the 32-bit range does no harm.
  std::atomic<uint32_t> heartbeat;
  // A depth, not a flag: nested pauses need as many resumes before the watchdog counts again.
  std::atomic<int>      paused;
  std::atomic<uint32_t> tickMs{DEFAULT_TICK_MS};
  std::atomic<YERRHOTKEYHOOK> hotKeyHook;
};

WATCHDOG s_watchdog;

// The flag is set under the lock; a signal alone would be lost if the watchdog were not yet
// waiting.
void Wake() {
  pthread_mutex_lock(&s_watchdog.lock);
  s_watchdog.signalled = true;
  pthread_cond_signal(&s_watchdog.wake);
  pthread_mutex_unlock(&s_watchdog.lock);
}

// An absolute time on the clock that wake is set up with. At 10.7 s, 1500 ms gives 11 s and
// 1200000000 ns, which the carry turns into 12.2 s.
timespec MonotonicAfter(uint32_t ms) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec  += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_sec  += 1;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

// True when the event was set (and resets it), false when the wait ran out.
bool WaitForWake(uint32_t ms) {
  // Computed once before the loop, so spurious wake-ups do not stretch the wait.
  timespec deadline = MonotonicAfter(ms);
  pthread_mutex_lock(&s_watchdog.lock);
  while (!s_watchdog.signalled)
    if (pthread_cond_timedwait(&s_watchdog.wake, &s_watchdog.lock, &deadline) == ETIMEDOUT)
      break;
  bool woke = s_watchdog.signalled;
  s_watchdog.signalled = false;
  pthread_mutex_unlock(&s_watchdog.lock);
  return woke;
}

// nanosleep writes the remaining time back into t, so an interrupted sleep goes on with what is
// left.
void SleepMs(uint32_t ms) {
  timespec t = {static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

void CheckHotKey() {
  YERRHOTKEYHOOK hook = s_watchdog.hotKeyHook.load();
  if (!s_watchdog.hotKey.load() || !hook)
    return;
  bool down = hook() != 0;
  if (down && !s_watchdog.held.load())
    YErrDumpThreads("User initiated log -- The user held down Ctrl-Alt-Shift-PageDown", "Log");
  s_watchdog.held = down;
}

// Counts quiet ticks. With seconds at 3, the counter reaches 1, 2 and 3, and the third tick writes
// the log; this matches real seconds at the default tick of 1000 ms. The heartbeat value is then
// kept in lastFreeze, so one long freeze gives one log until the heartbeat moves again.
void CheckFreeze(uint32_t before, uint32_t after, uint32_t* lastFreeze) {
  uint32_t seconds = s_watchdog.seconds.load();
  if (before != after || after == *lastFreeze) {
    s_watchdog.frozen = 0;
    return;
  }
  if (s_watchdog.frozen.fetch_add(1) + 1 < seconds)
    return;
  s_watchdog.frozen = 0;
  *lastFreeze = after;
  char message[128];
  snprintf(message, sizeof message, "Freeze Log: The game was frozen for at least %d seconds",
           static_cast<int>(seconds));
  YErrDumpThreads(message, "Freeze");
}

void* WatchdogThread(void*) {
  // One less than the current value, so it differs from it and a freeze that begins before the
  // first heartbeat still counts.
  uint32_t lastFreeze = s_watchdog.heartbeat.load() - 1;
  while (s_watchdog.running.load()) {
    uint32_t tick   = s_watchdog.tickMs.load();
    uint32_t before = s_watchdog.heartbeat.load();
    bool     woke   = WaitForWake(tick);
    uint32_t after  = s_watchdog.heartbeat.load();
    if (s_watchdog.paused.load() > 0) {
      s_watchdog.frozen = 0;
      SleepMs(tick / 2);
      continue;
    }
    if (!s_watchdog.running.load())
      break;
    CheckHotKey();
    // A tick cut short by Wake is not a full tick and must not count towards a freeze.
    if (!s_watchdog.seconds.load() || woke || YErrIsReporting())
      continue;
    CheckFreeze(before, after, &lastFreeze);
  }
  return nullptr;
}

}  // namespace

// ---- thread logs -------------------------------------------------------------------------------
void YErrDumpThreads(const char* message, const char* kind) {
  // Lists the registered threads, stops all but the caller, writes the log and resumes them. The
  // log is opened before the first thread is stopped, so a failure to open leaves nothing to
  // resume.
  pthread_once(&s_logOnce, InitThreadLogs);
  pthread_mutex_lock(&s_logLock);
  int fd = YErrOpenLog(kind && kind[0] ? kind : "Log", message ? message : "");
  if (fd < 0) {
    pthread_mutex_unlock(&s_logLock);
    return;
  }
  YCrashLogAcquire();
  YERRTHREAD threads[YERR_MAX_THREADS];
  bool       stopped[YERR_MAX_THREADS] = {};
  int        count = YErrGetThreads(threads, YERR_MAX_THREADS);
  uint32_t   self  = YErrSysThreadId();
  bool       selfRegistered = false;
  for (int i = 0; i < count; ++i) {
    if (threads[i].threadId == self)
      selfRegistered = true;
    else
      stopped[i] = StopThread(s_slots[i], threads[i].threadId);
  }
  WriteThreadLog(fd, threads, count, stopped, self, selfRegistered);
  for (int i = 0; i < count; ++i) {
    if (!stopped[i])
      continue;
    // The slot is freed before its thread is let go.
    s_slots[i].threadId = 0;
    sem_post(&s_slots[i].resume);
  }
  YCrashLogRelease();
  close(fd);
  pthread_mutex_unlock(&s_logLock);
}

// ---- freeze watchdog -----------------------------------------------------------------------------
void YErrStartFreezeWatchdog(uint32_t seconds, int hotKey) {
  if (!seconds && !hotKey) {
    YErrStopFreezeWatchdog();
    return;
  }
  // The settings are stored before the thread is created, so its first pass sees them. If it
  // already runs, they simply take effect there.
  s_watchdog.seconds = seconds;
  s_watchdog.hotKey  = hotKey != 0;
  s_watchdog.frozen  = 0;
  s_watchdog.held    = false;
  pthread_mutex_lock(&s_watchdog.lock);
  if (!s_watchdog.created) {
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    // The static initializer uses the realtime clock, but WaitForWake passes monotonic deadlines.
    // The condition is therefore made anew before the thread that waits on it starts.
    pthread_cond_destroy(&s_watchdog.wake);
    pthread_cond_init(&s_watchdog.wake, &attr);
    pthread_condattr_destroy(&attr);
    // Set before pthread_create, because the new thread leaves its loop as soon as it reads false.
    s_watchdog.running = true;
    s_watchdog.created = pthread_create(&s_watchdog.thread, nullptr, WatchdogThread, nullptr) == 0;
    if (!s_watchdog.created)
      s_watchdog.running = false;
  }
  pthread_mutex_unlock(&s_watchdog.lock);
  // Ends the current wait, so the shortened tick is skipped and counting starts with a full one.
  Wake();
}

// Clearing created under the lock lets a single caller go on to join the thread, even when several
// stop at once.
void YErrStopFreezeWatchdog() {
  pthread_mutex_lock(&s_watchdog.lock);
  bool created = s_watchdog.created;
  s_watchdog.created = false;
  pthread_mutex_unlock(&s_watchdog.lock);
  if (!created)
    return;
  // Cleared before Wake, so the woken thread finds it false and ends.
  s_watchdog.running = false;
  Wake();
  timespec deadline;
  clock_gettime(CLOCK_REALTIME, &deadline);
  deadline.tv_sec += STOP_WAIT_MS / 1000;
  if (pthread_timedjoin_np(s_watchdog.thread, nullptr, &deadline) != 0)
    pthread_detach(s_watchdog.thread);   // still busy with a log: it ends on its own
}

void YErrHeartbeat()            { s_watchdog.heartbeat.fetch_add(1); }
// The extra heartbeat on pause and resume makes a tick that spans either one count as alive.
void YErrPauseFreezeWatchdog()  { s_watchdog.paused.fetch_add(1); YErrHeartbeat(); }
void YErrResumeFreezeWatchdog() { s_watchdog.paused.fetch_sub(1); YErrHeartbeat(); }

void YErrSetHotKeyHook(YERRHOTKEYHOOK hook) { s_watchdog.hotKeyHook = hook; }
YERRHOTKEYHOOK YErrGetHotKeyHook()          { return s_watchdog.hotKeyHook.load(); }

void YErrSetFreezeWatchdogTick(uint32_t milliseconds) {
  // The loop loads this on each pass, so a change applies from the next tick; 0 restores the
  // default.
  s_watchdog.tickMs = milliseconds ? milliseconds : DEFAULT_TICK_MS;
}
