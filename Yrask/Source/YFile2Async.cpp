// YFile2Async: the facade's read thread. Queued reads are performed one at a time in arrival
// order; each holds its file's lock while it runs.
#include "YFile2Int.h"

#include "YErr.h"
#include "YMem.h"
#include "YThread.h"
#include "stpl.h"

namespace {

char* const FREED_NAME = reinterpret_cast<char*>((uintptr_t)0xDDDDDDDDDDDDDDDDull);

// The queue owns a request until it is unlinked; whoever unlinks it destroys and frees it. The
// buffer and overlapped belong to the caller and must stay valid until the read is signalled.
struct ASYNCREAD {
  TYLink<ASYNCREAD> m_link;
  uint32_t          count;
  FILE2REC*         fileptr;
  void*             buffer;
  FILEOVERLAPPED*   overlapped;
};

typedef TYList<ASYNCREAD, &ASYNCREAD::m_link> ASYNCLIST;

struct ASYNCSTATE {
  YLazyCritSect lock;              // the queue and the flags below
  ASYNCLIST     queue;
  YEvent*       workEvent = nullptr;
  YHANDLE       thread    = nullptr;
  int           stop      = 0;
  int           started   = 0;
};

ASYNCSTATE& State() {
  static ASYNCSTATE s_state;
  return s_state;
}

// Offset 0 means the start for a disk file and the current position for the other kinds; the
// position is put back afterwards.
uint32_t ReadAt(FILE2REC* file, uint32_t offset, void* buffer, uint32_t count, int* ok) {
  uint32_t got = 0;
  if (file->m_kind == FILE2_DISK) {
    off_t position = ftello(file->m_stream);
    fseeko(file->m_stream, (off_t)offset, SEEK_SET);
    *ok = YFile2ReadLocked(file, buffer, count, &got);
    fseeko(file->m_stream, position, SEEK_SET);
    return got;
  }
  uint32_t position = YFile2SeekLocked(file, 0, nullptr, YFILE_CURRENT);
  // A nonzero offset must be reached exactly, or nothing is read and got stays 0.
  if (offset && YFile2SeekLocked(file, (int32_t)offset, nullptr, YFILE_BEGIN) != offset) {
    *ok = 0;
  } else {
    *ok = YFile2ReadLocked(file, buffer, count, &got);
  }
  YFile2SeekLocked(file, (int32_t)position, nullptr, YFILE_BEGIN);
  return got;
}

void Perform(ASYNCREAD* ptr) {
  YASSERT(ptr->fileptr->m_filename != FREED_NAME);
  FILE2REC* file = ptr->fileptr;
  int       ok   = 0;
  uint32_t  got;
  {
    TYLockGuard<YCritSect> guard(file->m_lock);
    YASSERT(ptr->fileptr->m_asyncCount == 1);
    got = ReadAt(file, ptr->overlapped->offset, ptr->buffer, ptr->count, &ok);
    YASSERT(ptr->fileptr->m_asyncCount == 1);
    // Lowered before the signal, because a woken caller may queue its next read at once and
    // YFile2QueueAsyncRead asserts a count of zero.
    --file->m_asyncCount;
  }
  // A load owns its file: it is closed before the caller learns that the data is there.
  if (file->m_closeAfterRead) {
    // A load must be complete: with count 4096 and got 4000 it reports failure, though bytesRead
    // still says 4000. The guard's scope has ended by here, since m_lock is part of the record
    // being closed.
    ok = ok && got == ptr->count;
    YFileCloseFile(file);
  }
  YFile2SignalOverlapped(ptr->overlapped, got, ok);
}

// Requests dropped at shutdown complete as failures, so that no caller waits for them forever.
void Drop(ASYNCREAD* ptr) {
  FILE2REC* file = ptr->fileptr;
  --file->m_asyncCount;
  if (file->m_closeAfterRead)
    YFileCloseFile(file);
  YFile2SignalOverlapped(ptr->overlapped, 0, 0);
}

uint32_t ReadThread(void*) {
  ASYNCSTATE& s = State();
  for (;;) {
    s.workEvent->Wait(YWAIT_INFINITE);
    s.lock.Enter();
    // Tested only after a wake, so a stop that arrives during the loop below takes effect once the
    // queue is empty.
    if (s.stop) {
      s.stop = 0;
      s.lock.Leave();
      return 0;
    }
    // One wake may stand for several requests, so the queue is drained. The lock is dropped around
    // each read to let other threads queue meanwhile.
    while (ASYNCREAD* ptr = s.queue.Head()) {
      s.queue.Unlink(ptr);
      s.lock.Leave();
      Perform(ptr);
      ptr->~ASYNCREAD();
      YMemFree(ptr, "ASYNCREAD", YERR_KIND_TYPE, 0);
      s.lock.Enter();
    }
    s.lock.Leave();
  }
}

}  // namespace

void YFile2SignalOverlapped(FILEOVERLAPPED* overlapped, uint32_t bytesRead, int ok) {
  overlapped->bytesRead = bytesRead;
  overlapped->ok        = ok;
  if (overlapped->event)
    overlapped->event->Set();
}

void YFile2QueueAsyncRead(FILE2REC* file, void* buffer, uint32_t count, FILEOVERLAPPED* overlapped) {
  FILE2REC* fileptr = file;
  YASSERT(overlapped);
  YASSERT(!fileptr->m_asyncCount);
  ++fileptr->m_asyncCount;
  // The result and event are reset before the request is linked; done later, this could wipe out a
  // completion that had already happened.
  overlapped->bytesRead = 0;
  overlapped->ok        = 0;
  if (overlapped->event)
    overlapped->event->Reset();
  void*      mem = YMemAlloc(sizeof(ASYNCREAD), "ASYNCREAD", YERR_KIND_TYPE, YMEM_ZEROFILL);
  ASYNCREAD* ptr = new (mem) ASYNCREAD;
  ptr->count      = count;
  ptr->fileptr    = fileptr;
  ptr->buffer     = buffer;
  ptr->overlapped = overlapped;

  ASYNCSTATE& s = State();
  TYLockGuard<YLazyCritSect> guard(s.lock);
  // The event must exist before the thread starts, as ReadThread waits on it without checking.
  if (!s.workEvent)
    s.workEvent = new YEvent(0, 0);
  if (!s.started) {
    uint32_t id = 0;
    s.thread  = YThreadCreate(0, ReadThread, nullptr, 0, &id, "YFileReadThread");
    s.started = s.thread != nullptr;
    YASSERT(s.started);
  }
  s.queue.Link(ptr);
  s.workEvent->Set();
}

void YFile2StopReadThread() {
  ASYNCSTATE& s = State();
  s.lock.Enter();
  int     started = s.started;
  YHANDLE thread  = s.thread;
  // Set only when a thread is there to clear it; a leftover 1 would make the next thread exit at
  // its first wake.
  s.stop = started;
  if (s.workEvent)
    s.workEvent->Set();
  // ReadThread needs this lock to see the stop flag, so it is released before the wait.
  s.lock.Leave();
  if (started) {
    if (YWaitMultipleHandles(1, &thread, 0, 5000) != YWAIT_OBJECT_0) {
      YDebugOutput("YFile read thread did not exit");
      // The thread may still be using the queue, so the requests, the handle and the started flag
      // are left as they are.
      return;
    }
    YHandleClose(thread);
  }
  s.lock.Enter();
  // With the flag cleared, a later YFile2QueueAsyncRead starts a new thread.
  s.started = 0;
  s.thread  = nullptr;
  while (ASYNCREAD* ptr = s.queue.Head()) {
    s.queue.Unlink(ptr);
    s.lock.Leave();
    Drop(ptr);
    ptr->~ASYNCREAD();
    YMemFree(ptr, "ASYNCREAD", YERR_KIND_TYPE, 0);
    s.lock.Enter();
  }
  s.lock.Leave();
}
