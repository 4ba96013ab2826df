/*
 * Reads file ranges on one worker thread and hands the results back through callbacks made from
 * the poll. AsyncFileReadObject queues a request, the worker makes it the current request while
 * reading it and then puts it in the done list, and AsyncFileReadPoll takes it out just before its
 * callback. Destroying a request puts it in the free list for reuse. Move makes these transfers
 * under s_lock, which is released during reads and callbacks. The request event wakes the worker,
 * the completion event the waiting thread. AsyncFileReadInitialize must run before a request is
 * queued, because it creates the events.
 */
#include "Services/AsyncFileRead.h"
#include "Services/AsyncFileReadInt.h"

#include "Base/Prop.h"
#include "Event/EvtApi.h"
#include "Os/OSSystem.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YFile2.h"
#include "YLock.h"
#include "YMem.h"
#include "YThread.h"

namespace {

constexpr uint32_t REQUEST_WAIT_MS  = 500;
constexpr uint32_t LONG_WAIT_MS     = 10000;

typedef TYList<CAsyncObject, &CAsyncObject::link> ASYNCLISTT;

// Reader state; the lists and the current and waited-for requests are guarded by s_lock.
YLazyCritSect                     s_lock;
ASYNCLISTT                        s_freeList;
ASYNCLISTT                        s_asyncFileReadList;
ASYNCLISTT                        s_doneList;
CAsyncObject*                     s_asyncCurrentObject = nullptr;
CAsyncObject*                     s_asyncWaitObject    = nullptr;
// Set for the length of AsyncFileReadWait, so that a callback run by the wait cannot start a
// second one.
int                               s_waiting            = 0;
TYGrowableArray<ASYNCPOLLCALLBACK> s_pollCallbacks;
HPROPCONTEXT                      s_propContext        = nullptr;
YHANDLE                           s_thread             = nullptr;
YEvent*                           s_requestEvent       = nullptr;   // auto-reset
YEvent*                           s_stopEvent          = nullptr;   // manual-reset
YEvent*                           s_completionEvent    = nullptr;   // auto-reset: see NeedsSignal
int                               s_destroyWaiting     = 0;         // DestroyObject waits on a read
ASYNCFILEREADPROCS                s_procs              = {YFileSetFilePointer, YFileReadFile};

// Checked both when a request is queued and just before it is read. Offset, userArg and lock are
// left out because zero or null is valid for them.
void CheckFields(const CAsyncObject* object) {
  YASSERTTEXT(object->file, "object->file");
  YASSERTTEXT(object->buffer, "object->buffer");
  YASSERTTEXT(object->size, "object->size");
  YASSERTTEXT(object->userPostloadCallback, "object->userPostloadCallback");
}

// The request must already be out of its list: setting list to ASYNCLIST_NONE here does not unlink
// it.
void ResetFields(CAsyncObject* object) {
  object->file                 = nullptr;
  object->offset               = 0;
  object->buffer               = nullptr;
  object->size                 = 0;
  object->userArg              = nullptr;
  object->userPostloadCallback = nullptr;
  object->lock                 = nullptr;
  object->isLoaded             = 0;
  object->priority             = 1;
  object->list                 = ASYNCLIST_NONE;
  object->status               = ASYNCREAD_PENDING;
  object->bytesRead            = 0;
}

// Null for ASYNCLIST_NONE, which covers new requests, the current one and those handed to their
// callback.
ASYNCLISTT* ListOf(uint8_t list) {
  switch (list) {
    case ASYNCLIST_FREE:  return &s_freeList;
    case ASYNCLIST_QUEUE: return &s_asyncFileReadList;
    case ASYNCLIST_DONE:  return &s_doneList;
    default:              return nullptr;
  }
}

// Under the lock.
void Move(CAsyncObject* object, uint8_t list, int linktype) {
  // The list field tells where to unlink from, so it must match the real list at every step. With
  // a null reference node, STPL_LINK_AFTER links at the head and STPL_LINK_BEFORE at the tail.
  if (ASYNCLISTT* from = ListOf(object->list))
    from->Unlink(object);
  object->list = list;
  if (ASYNCLISTT* to = ListOf(list))
    to->Link(object, linktype, nullptr);
}

// The object was built by placement new in YMemAlloc memory, so the destructor is called by hand
// before the memory is freed.
void FreeObject(CAsyncObject* object) {
  object->~CAsyncObject();
  YMemFree(object, "CAsyncObject", YERR_KIND_TYPE, 0);
}

void FreeList(ASYNCLISTT& list) {
  while (CAsyncObject* object = list.Head()) {
    list.Unlink(object);
    FreeObject(object);
  }
}

// Seek and read, keeping what the facade answered.
void ReadRequest(CAsyncObject* object) {
  if (object->lock)
    object->lock->Enter();
  // The seek is repeated for each request, since requests may share a file and leave its position
  // anywhere. The client's lock, if given, keeps seek and read together.
  uint32_t position = s_procs.setFilePointer(object->file, object->offset, nullptr, YFILE_BEGIN);
  uint32_t got      = 0;
  if (position != (uint32_t)object->offset)
    object->status = ASYNCREAD_SEEKFAILED;
  else if (!s_procs.readFile(object->file, object->buffer, object->size, &got, nullptr))
    object->status = ASYNCREAD_READFAILED;
  else
    object->status = got < object->size ? ASYNCREAD_SHORT : ASYNCREAD_OK;
  object->bytesRead = got;
  if (object->lock)
    object->lock->Leave();
  if (object->status != ASYNCREAD_OK)
    OsOutputDebugString("AsyncFileRead: read of %u bytes at %d failed (%d, %u read)\n",
                        object->size, object->offset, object->status, got);
}

// Under the lock, after a read ended. The main thread waits only for the waited-for request, for
// a read that a destroy waits out, or for an empty queue; waking it for anything else would
// cost two thread switches per request.
bool NeedsSignal(const CAsyncObject* finished) {
  return finished == s_asyncWaitObject || s_destroyWaiting || s_asyncFileReadList.IsEmpty();
}

// The queue's head becomes the current request; under the lock.
CAsyncObject* TakeNext() {
  CAsyncObject* object = s_asyncFileReadList.Head();
  if (!object)
    return nullptr;
  Move(object, ASYNCLIST_NONE, STPL_LINK_BEFORE);
  // Only one request is read at a time, so the previous one must have been cleared before the next
  // is taken.
  YASSERTTEXT(!s_asyncCurrentObject, "!s_asyncCurrentObject");
  s_asyncCurrentObject = object;
  return object;
}

// Requests are read back to back: finishing one and taking the next is one step under the
// lock, and the worker does not pause in between; on several processors the main thread runs
// beside it anyway.
void ServeQueue() {
  s_lock.Enter();
  CAsyncObject* object = TakeNext();
  s_lock.Leave();
  while (object) {
    CheckFields(object);
    ReadRequest(object);

    s_lock.Enter();
    // Moving to the done list and clearing the current request happen under one lock, so
    // AsyncFileReadIsBusy cannot see a moment in which the request is in neither place.
    Move(object, ASYNCLIST_DONE, STPL_LINK_BEFORE);
    s_asyncCurrentObject = nullptr;
    // Asked before TakeNext empties the queue further. With A finished and B still queued there is
    // no signal for an empty queue; it comes when B finishes.
    bool signal = NeedsSignal(object);
    object      = TakeNext();
    s_lock.Leave();
    if (signal)
      s_completionEvent->Set();
  }
}

uint32_t AsyncFileReadThreadProc(void*) {
  PropSelectContext(s_propContext);
  while (s_stopEvent->Wait(0) == YWAIT_TIMEOUT) {
    uint32_t waitResult = s_requestEvent->Wait(REQUEST_WAIT_MS);
    // A timeout only leads back to the stop check. The queue is served after a request event,
    // which AsyncFileReadObject and every poll set.
    if (waitResult == YWAIT_TIMEOUT)
      continue;
    YASSERTTEXT(waitResult == YWAIT_OBJECT_0, "waitResult == OSWAIT_OBJECT_0");
    // Drains the queue before the stop event is looked at again.
    ServeQueue();
  }
  s_requestEvent->Set();
  return 0;
}

// The current request is in no list, so it has to be tested separately.
bool IsBusyLocked() {
  return s_asyncCurrentObject || !s_asyncFileReadList.IsEmpty() || !s_doneList.IsEmpty();
}

}  // namespace

// ---- reader life -----------------------------------------------------------------------------

void AsyncFileReadInitialize() {
  EventRegisterEx(EVENT_ID_POLL, AsyncFileReadPoll, nullptr, 0.0f);
  {
    TYLockGuard<YLazyCritSect> guard(s_lock);
    s_asyncCurrentObject = nullptr;
    s_asyncWaitObject    = nullptr;
  }
  s_propContext = PropGetSelectedContext();
  // The events outlive AsyncFileReadDestroy and are used again by a later initialize.
  if (!s_requestEvent) {
    s_requestEvent    = new YEvent(0, 0);
    s_stopEvent       = new YEvent(1, 0);
    s_completionEvent = new YEvent(0, 0);
  }
  // The stop event is manual-reset and stays set after a destroy; without the reset a new worker
  // would exit at once.
  s_stopEvent->Reset();
  uint32_t threadId = 0;
  s_thread = YThreadCreateSimple(AsyncFileReadThreadProc, nullptr, &threadId, "AsyncFileLoader");
  if (!s_thread)
    YErrFatal("%s", "AsyncFileLoader thread could not be started");
  AsyncFileReadSetOsHooks(1);
}

void AsyncFileReadDestroy() {
  AsyncFileReadSetOsHooks(0);
  if (s_thread) {
    // Stop is set before the request event. In the other order the worker could use up the wake,
    // find no stop and sleep for up to REQUEST_WAIT_MS more.
    s_stopEvent->Set();
    s_requestEvent->Set();
    YWaitMultipleHandles(1, &s_thread, 0, YWAIT_INFINITE);
    YHandleClose(s_thread);
    s_thread = nullptr;
  }
  {
    TYLockGuard<YLazyCritSect> guard(s_lock);
    FreeList(s_freeList);
    // The queue must be empty by now. The worker has been joined, so nothing would read what is
    // left in it.
    YASSERTTEXT(s_asyncFileReadList.Head() == 0, "s_asyncFileReadList.Head() == 0");
    FreeList(s_doneList);
    YASSERTTEXT(s_asyncCurrentObject == 0, "s_asyncCurrentObject == 0");
    s_asyncWaitObject = nullptr;
  }
  s_pollCallbacks.Clear();
  EventUnregisterEx(EVENT_ID_POLL, AsyncFileReadPoll, nullptr,
                    EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER | EVENT_UNREGISTER_PARAM);
}

uint32_t AsyncFileReadRegisterPollCallback(ASYNCPOLLCALLBACK callback) {
  // A callback already present is not added again: registering A, B, A returns 1, 2, 2.
  for (uint32_t i = 0; i < s_pollCallbacks.Count(); ++i)
    if (s_pollCallbacks[i] == callback)
      return s_pollCallbacks.Count();
  *s_pollCallbacks.New() = callback;
  return s_pollCallbacks.Count();
}

// ---- requests --------------------------------------------------------------------------------

CAsyncObject* AsyncFileReadCreateObject() {
  CAsyncObject* object = nullptr;
  {
    TYLockGuard<YLazyCritSect> guard(s_lock);
    // Reuses a destroyed request if there is one, otherwise allocates. Either way the caller gets
    // reset fields, with priority 1.
    object = s_freeList.Head();
    if (object)
      Move(object, ASYNCLIST_NONE, STPL_LINK_BEFORE);
  }
  if (!object) {
    void* mem = YMemAlloc(sizeof(CAsyncObject), "CAsyncObject", YERR_KIND_TYPE, YMEM_ZEROFILL);
    object    = new (mem) CAsyncObject{};
  }
  ResetFields(object);
  return object;
}

void AsyncFileReadObject(CAsyncObject* object) {
  YPARAMCHECK(object, "object");
  CheckFields(object);
  // Here only ResetFields clears isLoaded, so a request that has had its callback is not queued
  // again as it stands.
  YASSERTTEXT(!object->isLoaded, "!object->isLoaded");
  {
    TYLockGuard<YLazyCritSect> guard(s_lock);
    object->status    = ASYNCREAD_PENDING;
    object->bytesRead = 0;
    // A wait can begin before its request is queued, with a callback run by that wait queueing it
    // later. It then goes straight to the head.
    bool head = object == s_asyncWaitObject && object->priority;
    Move(object, ASYNCLIST_QUEUE, head ? STPL_LINK_AFTER : STPL_LINK_BEFORE);
  }
  s_requestEvent->Set();
}

void AsyncFileReadDestroyObject(CAsyncObject* object) {
  YPARAMCHECK(object, "object");
  s_lock.Enter();
  // The worker is using the buffer of the current request, so the destroy waits the read out. The
  // lock is dropped meanwhile, because the worker needs it to finish, and the test is repeated
  // once it is held again.
  while (object == s_asyncCurrentObject) {
    s_destroyWaiting = 1;
    s_lock.Leave();
    s_completionEvent->Wait(1);
    s_lock.Enter();
  }
  s_destroyWaiting = 0;
  // Ends a wait on this request, which would otherwise go on for a callback that cannot come.
  if (object == s_asyncWaitObject)
    s_asyncWaitObject = nullptr;
  // Linked at the head, so the request destroyed last is the first to be reused. The client's
  // pointer must not be used after this.
  Move(object, ASYNCLIST_FREE, STPL_LINK_AFTER);
  s_lock.Leave();
}

void AsyncFileReadWait(CAsyncObject* object) {
  YPARAMCHECK(object, "object");
  YASSERTTEXT(!s_waiting, "!s_waiting");
  s_waiting = 1;
  {
    TYLockGuard<YLazyCritSect> guard(s_lock);
    if (object->isLoaded) {
      s_waiting = 0;
      return;
    }
    YASSERTTEXT(s_asyncWaitObject == 0, "s_asyncWaitObject == 0");
    YASSERTTEXT(object->list != ASYNCLIST_FREE, "object->list != ASYNCLIST_FREE");
    s_asyncWaitObject = object;
    // Only a queued request moves: one in the done list is read already.
    if (object->list == ASYNCLIST_QUEUE && object->priority)
      Move(object, ASYNCLIST_QUEUE, STPL_LINK_AFTER);
  }
  OsOutputDebugString("AsyncFileReadWait() Loop\n");
  uint32_t start  = OsGetAsyncTimeMs();
  bool     warned = false;
  for (;;) {
    // The wait runs the poll itself, so callbacks of other finished requests may run here too.
    AsyncFileReadPoll(nullptr, nullptr);
    if (!s_asyncWaitObject)
      break;
    // The wait is limited to 1 ms because a poll can stop on its budget with finished requests
    // left, for which no new signal need come.
    s_completionEvent->Wait(1);
    if (!warned && OsGetAsyncTimeMs() - start > LONG_WAIT_MS) {
      TYLockGuard<YLazyCritSect> guard(s_lock);
      // The current request is also in no list, hence the second test. The message is printed once
      // and the wait goes on.
      if (object->list == ASYNCLIST_NONE && object != s_asyncCurrentObject) {
        OsOutputDebugString("AsyncFileReadWait(): request %p was never queued\n", (void*)object);
        warned = true;
      }
    }
  }
  s_waiting = 0;
}

void AsyncFileReadWaitAll() {
  while (AsyncFileReadIsBusy()) {
    AsyncFileReadPoll(nullptr, nullptr);
    // Tested again so that the last callback is not followed by a needless pause. Callbacks may
    // queue more requests, which keeps the loop going.
    if (AsyncFileReadIsBusy())
      s_completionEvent->Wait(1);
  }
}

bool AsyncFileReadIsBusy() {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  return IsBusyLocked();
}

int AsyncFileReadPoll(const void*, void*) {
  for (uint32_t i = 0; i < s_pollCallbacks.Count(); ++i)
    s_pollCallbacks[i]();
  if (s_requestEvent)
    s_requestEvent->Set();
  uint32_t start = OsGetAsyncTimeMs();
  for (;;) {
    s_lock.Enter();
    CAsyncObject* object = s_doneList.Head();
    if (!object) {
      s_lock.Leave();
      break;
    }
    Move(object, ASYNCLIST_NONE, STPL_LINK_BEFORE);
    if (object == s_asyncWaitObject)
      s_asyncWaitObject = nullptr;
    object->isLoaded = 1;
    // The lock is released first, so the callback can queue or destroy requests. It may destroy
    // this one, so object is not touched afterwards.
    s_lock.Leave();
    object->userPostloadCallback(object->userArg);
    // Tested after the callback, so at least one finished request is served per poll. With
    // callbacks of 15 ms, the second ends at 30 ms and the loop stops; the rest wait for the next
    // poll.
    if (OsGetAsyncTimeMs() - start > ASYNCREAD_POLLBUDGETMS)
      break;
  }
  return 1;
}

void AsyncFileReadSetFileProcs(const ASYNCFILEREADPROCS* procs) {
  TYLockGuard<YLazyCritSect> guard(s_lock);
  s_procs = procs ? *procs : ASYNCFILEREADPROCS{YFileSetFilePointer, YFileReadFile};
}
