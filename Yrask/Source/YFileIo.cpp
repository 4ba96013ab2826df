// YFileIo: the archive reader's I/O thread. Queued reads are served in the order of their
// position in the archive (one forward sweep after another); requests of waiting callers count
// as urgent and go first, in arrival order. Reads are cut into chunks of YFILE_IO_REQUESTSIZE.
#include "YFileInt.h"

#include "YErr.h"
#include "YMem.h"
#include "YThread.h"

#include <atomic>
#include <ctime>
#include <new>
#include <sys/stat.h>

// Bytes and failures of one waiting read, summed over its chunks.
struct YFILEIOSUM {
  uint32_t bytes;
  int      failed;
};

namespace {

struct REQUEST {
  TYLink<REQUEST>  m_link;
  YEvent*          m_event;          // the last chunk of a read only
  FILEREC*         m_file;           // referenced while queued
  uint32_t         m_offset;
  uint64_t         m_position;       // archived: data offset + offset / 2; disk: offset
  uint32_t         m_deadline;       // tick
  int              m_callerWaits;
  uint8_t*         m_dest;
  void*            m_destBase;       // start of the caller's whole buffer
  uint32_t         m_count;
  int              m_freeWhenDone;
  uint32_t         m_bytesDone;
  YFILECALLBACK*   m_callback;
  YFILECOMPLETION* m_completion;     // asynchronous reads: bytes and result, summed
  YFILEIOSUM*      m_sum;            // waiting reads
};

typedef TYList<REQUEST, &REQUEST::m_link> REQUESTLIST;

constexpr uint32_t IO_IDLE_WAKE_MS   = 250;
constexpr uint32_t IO_MAX_SLEEP_MS   = 5000;
constexpr int32_t  IO_WAITER_LEFT_MS = 1000;   // a waiting caller's request never counts later
constexpr uint32_t IO_NO_DEADLINE    = 0x7FFFFFFF;
constexpr uint64_t IO_NEXT_SWEEP     = 0x8000000;
constexpr uint64_t IO_OTHER_ARCHIVE  = 0xFFFFFFFE;

YLazyCritSect             s_queueLock;    // queue, current request, thread start
REQUESTLIST               s_queue;
REQUEST*                  s_current;
YHANDLE                   s_thread;
uint32_t                  s_threadId;
int                       s_starting;     // under the queue lock
YEvent*                   s_wake;         // auto-reset
std::atomic<int>          s_stop;
std::atomic<int>          s_draining;
std::atomic<YFILEIOHOOK>  s_ioHook;
// Last served request: its archive (null for disk files; compared, never followed: it may be
// gone), position key, the archive's sector size and the time.
ARCHIVEREC*               s_lastArchive;
uint64_t                  s_lastKey;
uint32_t                  s_lastSectorSize;
uint32_t                  s_lastTime;

uint32_t Tick() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec) / 1000000);
}

// Best request by position and most urgent one; under the queue lock.
void SelectRequest(REQUEST** best, REQUEST** urgent, int32_t* urgentLeft) {
  *best = *urgent = nullptr;
  uint64_t bestDistance = ~uint64_t(0);
  uint64_t start        = s_lastKey >= s_lastSectorSize ? s_lastKey - s_lastSectorSize : 0;
  uint32_t now          = Tick();
  REQUEST* prev         = nullptr;
  for (REQUEST* r = s_queue.Head(); r; prev = r, r = s_queue.Next(r)) {
    if (prev && prev->m_destBase == r->m_destBase)
      continue;   // the chunks of one read go in order
    uint64_t distance = IO_OTHER_ARCHIVE;
    if (r->m_file->m_archive == s_lastArchive)
      distance = r->m_position >= start ? r->m_position - start : r->m_position + IO_NEXT_SWEEP;
    if (distance <= bestDistance) {
      bestDistance = distance;
      *best        = r;
    }
    int32_t left = int32_t(r->m_deadline - now);
    if (r->m_callerWaits && left >= IO_WAITER_LEFT_MS)
      left = IO_WAITER_LEFT_MS;
    if (!*urgent || left < *urgentLeft) {
      *urgent     = r;
      *urgentLeft = left;
    }
  }
}

void ServeRequest(REQUEST* r) {
  FILEREC*    file    = r->m_file;
  ARCHIVEREC* archive = file->m_archive;
  int         failed  = 0;
  uint32_t    done    = 0;
  file->m_lock.Enter();
  if (archive)
    archive->m_lock.Enter();
  {
    TYLockGuard<YLazyCritSect> guard(s_queueLock);
    s_lastArchive    = archive;
    s_lastKey        = r->m_position;
    s_lastSectorSize = archive ? archive->m_sectorSize : 0;
    s_lastTime       = Tick();
  }
  if (r->m_dest && archive) {
    done = YFileReadRange(file, r->m_offset, r->m_dest, r->m_count, &failed);
    YFileFinishCrc(file);
  } else if (r->m_dest) {
    int64_t got = YFileDiskRead(file->m_fd, file->m_diskPath, r->m_offset, r->m_dest, r->m_count);
    failed      = got < 0;
    done        = got < 0 ? 0 : uint32_t(got);
  }
  r->m_bytesDone = done;
  if (archive)
    archive->m_lock.Leave();
  file->m_lock.Leave();
  if (r->m_completion) {
    r->m_completion->bytesRead += done;
    if (failed || done < r->m_count)
      r->m_completion->ok = 0;
  }
  if (r->m_sum) {
    r->m_sum->bytes += done;
    r->m_sum->failed |= failed;
  }
  if (r->m_callback)
    r->m_callback->proc(r->m_destBase, uint32_t(r->m_dest - static_cast<uint8_t*>(r->m_destBase)) + done,
                        r->m_callback);
  YFileReleaseFile(file);
  if (YFILEIOHOOK hook = s_ioHook.load())
    hook(r->m_offset, r->m_count, done);
  YEvent* event = r->m_event;
  {
    TYLockGuard<YLazyCritSect> guard(s_queueLock);
    s_current = nullptr;
    if (r->m_freeWhenDone)
      s_queue.DeleteNode(r);
  }
  if (event)
    event->Set();
}

uint32_t YFileIoThread(void*) {
  YThreadSetPriority(YTHREAD_PRIORITY_ABOVE_NORMAL);
  uint32_t id = YThreadGetCurrentId();
  YErrRegisterThread(uintptr_t(id), id);
  while (!s_stop.load()) {
    REQUEST* best;
    REQUEST* urgent;
    int32_t  left = 0;
    {
      TYLockGuard<YLazyCritSect> guard(s_queueLock);
      SelectRequest(&best, &urgent, &left);
    }
    // Without a transfer rate limit the interval between requests is 0.
    int takeUrgent = urgent && left <= IO_WAITER_LEFT_MS;
    if (!takeUrgent && !best) {
      s_wake->Wait(IO_IDLE_WAKE_MS < IO_MAX_SLEEP_MS ? IO_IDLE_WAKE_MS : IO_MAX_SLEEP_MS);
      continue;
    }
    REQUEST* r = takeUrgent ? urgent : best;
    {
      TYLockGuard<YLazyCritSect> guard(s_queueLock);
      s_current = r;
      s_queue.Unlink(r);
    }
    ServeRequest(r);
  }
  YErrUnregisterThread(uintptr_t(id), id);
  s_stop = 0;
  return 0;
}

REQUEST* QueueRequest(FILEREC* file, uint32_t offset, uint8_t* dest, void* base, uint32_t count,
                      uint32_t delay, int callerWaits, YEvent* event, int freeWhenDone, int wake,
                      YFILECALLBACK* callback, YFILECOMPLETION* completion, YFILEIOSUM* sum) {
  REQUEST* r        = s_queue.NewNode(STPL_LINK_NONE);
  r->m_event        = event;
  r->m_file         = YFileAcquireFile(file);
  r->m_offset       = offset;
  r->m_position     = file->m_archive ? file->m_block.offset + offset / 2 : offset;
  r->m_deadline     = Tick() + delay;
  r->m_callerWaits  = callerWaits;
  r->m_dest         = dest;
  r->m_destBase     = base;
  r->m_count        = count;
  r->m_freeWhenDone = freeWhenDone;
  r->m_callback     = callback;
  r->m_completion   = completion;
  r->m_sum          = sum;
  {
    TYLockGuard<YLazyCritSect> guard(s_queueLock);
    s_queue.Link(r, STPL_LINK_BEFORE, nullptr);
  }
  if (wake)
    s_wake->Set();
  return r;
}

// The bytes a read from start can deliver: the rest of the file.
uint32_t BytesLeft(const FILEREC* file, uint32_t start, uint32_t count) {
  uint64_t size = file->m_block.fileSize;
  struct stat st;
  if (file->m_fd >= 0)
    size = fstat(file->m_fd, &st) == 0 ? uint64_t(st.st_size) : 0;
  uint64_t left = start < size ? size - start : 0;
  return left < count ? uint32_t(left) : count;
}

}  // namespace

void YFileStartIoThread() {
  TYLockGuard<YLazyCritSect> guard(s_queueLock);
  // The thread table asks for this thread (library option 8) while the first thread starts,
  // which may be this one: the nested call finds it starting and returns.
  if (s_thread || s_starting)
    return;
  s_starting = 1;
  if (!s_wake)
    s_wake = new (YMEMALLOC(sizeof(YEvent))) YEvent(0, 0);
  s_stop     = 0;
  s_thread   = YThreadCreate(0, YFileIoThread, nullptr, 0, &s_threadId, "CdThreadProc");
  s_starting = 0;
  if (!s_thread)
    s_threadId = 0;
}

void YFileStopIoThread() {
  YHANDLE thread;
  {
    TYLockGuard<YLazyCritSect> guard(s_queueLock);
    thread = s_thread;
  }
  if (!thread)
    return;
  s_stop = 1;
  s_wake->Set();
  int ended = YWaitMultipleHandles(1, &thread, 0, 1000) == YWAIT_OBJECT_0;
  TYLockGuard<YLazyCritSect> guard(s_queueLock);
  YHandleClose(thread);
  s_thread   = nullptr;
  s_threadId = 0;
  // A thread still serving a request keeps its wake event; it is reused by the next start.
  if (ended && s_wake) {
    s_wake->~YEvent();
    YMEMFREE(s_wake);
    s_wake = nullptr;
  }
  s_stop = 0;
}

void YFileDrainRequests() {
  s_draining = 1;
  for (;;) {
    YHANDLE thread;
    {
      TYLockGuard<YLazyCritSect> guard(s_queueLock);
      thread = s_thread;
      if (!s_current && s_queue.IsEmpty())
        break;
    }
    if (!thread || YWaitMultipleHandles(1, &thread, 0, 10) == YWAIT_OBJECT_0)
      break;
  }
  s_draining = 0;
}

void YFileDeleteRequests() {
  for (;;) {
    REQUEST* r;
    {
      TYLockGuard<YLazyCritSect> guard(s_queueLock);
      r = s_queue.Head();
      if (!r)
        return;
      s_queue.Unlink(r);
    }
    // Nobody serves it any more: its reader learns that it failed.
    if (r->m_completion)
      r->m_completion->ok = 0;
    if (r->m_sum)
      r->m_sum->failed = 1;
    YEvent* event = r->m_event;
    YFileReleaseFile(r->m_file);
    if (r->m_freeWhenDone)
      s_queue.DeleteNode(r);
    if (event)
      event->Set();
  }
}

uint32_t YFileIoRead(FILEREC* file, uint32_t start, void* dest, uint32_t count,
                     YFILECOMPLETION* completion, YFILECALLBACK* callback, int* failed) {
  YFileStartIoThread();
  if (completion) {
    completion->bytesRead = 0;
    completion->ok        = 1;
  }
  // Chunks past the end would deliver nothing; the read is cut to what the file holds.
  count = BytesLeft(file, start, count);
  if (!count) {
    if (completion && completion->event)
      completion->event->Set();
    return 0;
  }
  YEvent      own(1, 0);
  YEvent*     event  = completion ? completion->event : &own;
  YFILEIOSUM  sum    = {};
  uint8_t*    target = static_cast<uint8_t*>(dest);
  uint32_t    chunks = (count + YFILE_IO_REQUESTSIZE - 1) / YFILE_IO_REQUESTSIZE;
  REQUEST*    last   = nullptr;
  for (uint32_t k = 0; k < chunks; ++k) {
    int      isLast = k + 1 == chunks;
    uint32_t at     = k * YFILE_IO_REQUESTSIZE;
    uint32_t n      = isLast ? count - at : YFILE_IO_REQUESTSIZE;
    last = QueueRequest(file, start + at, target + at, dest, n, IO_NO_DEADLINE, !completion,
                        isLast ? event : nullptr, completion ? 1 : !isLast, isLast,
                        isLast ? callback : nullptr, completion, completion ? nullptr : &sum);
  }
  if (completion)
    return 0;
  file->m_lock.Leave();
  event->Wait(YWAIT_INFINITE);
  file->m_lock.Enter();
  {
    TYLockGuard<YLazyCritSect> guard(s_queueLock);
    s_queue.DeleteNode(last);
  }
  *failed = sum.failed;
  return sum.bytes;
}

int YFileGetIoThread(uint32_t* threadId, YHANDLE* thread) {
  YFileStartIoThread();
  TYLockGuard<YLazyCritSect> guard(s_queueLock);
  if (threadId)
    *threadId = s_threadId;
  if (thread)
    *thread = s_thread;
  return s_thread != nullptr;
}

void YFileSetIoHook(YFILEIOHOOK hook) { s_ioHook = hook; }
