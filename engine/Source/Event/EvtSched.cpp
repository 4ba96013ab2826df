// The scheduler: each thread slot keeps its contexts in a min-heap by due tick, waits until the
// earliest is due, runs its turn and puts it back with a new due tick. Contexts are found by
// handle through a table of 8 buckets, each under its own reader/writer lock.
#include "Event/EvtInt.h"

#include "Os/OSSystem.h"
#include "Os/OsCall.h"
#include "Os/OsNet.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YInterlocked.h"
#include "YMem.h"
#include "YRWLock.h"
#include "YStr.h"
#include "YThread.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <new>

namespace {

constexpr uint32_t EVT_PUMP_MS = 100;   // a pump step when nothing is due, and at shutdown

// ---- time --------------------------------------------------------------------------------------
const EVTTIMESOURCE s_systemTime = {OsGetTickCount, nullptr};
EVTTIMESOURCE       s_time       = s_systemTime;

// ---- start gate (manual reset) -----------------------------------------------------------------
class CStartGate {
public:
  void Open()  { std::lock_guard<std::mutex> lock(m_mutex); m_open = true; m_cond.notify_all(); }
  void Close() { std::lock_guard<std::mutex> lock(m_mutex); m_open = false; }
  // The predicate lets a thread that arrives after Open go straight through and sends a spurious
  // wakeup back to waiting.
  void Pass()  { std::unique_lock<std::mutex> lock(m_mutex); m_cond.wait(lock, [this] { return m_open; }); }
private:
  std::mutex              m_mutex;
  std::condition_variable m_cond;
  bool                    m_open = false;
};

// ---- crash-report registry and freeze watchdog ------------------------------------------------
void RegisterThread() {
  char name[32];
  YStrPrintf(name, sizeof name, "Engine %x", YThreadGetCurrentId());
  OsCallRegisterThread(name);
}

// ---- scheduler state ---------------------------------------------------------------------------
typedef TYList<EvtThread, &EvtThread::m_link> EVTTHREADLIST;

// A power of two, possibly larger than the number of threads. Zero means the scheduler is not
// initialized.
uint32_t                s_threadSlotCount;
// One lock per slot, guarding the slot's entry in s_slots and the heap of the thread record there.
YCritSect*              s_slotLocks;
EvtThread**             s_slots;
EVTTHREADLIST           s_threadList;
// Guards the thread list, user counts, loads and migration credits. Where a slot lock is needed as
// well, this one is taken first; keep that order or two threads can deadlock.
YCritSect               s_schedLock;
// The number of threads holding or waiting for s_schedLock, minus one. Starting at -1 lets an
// increment that yields 0 tell Reschedule that nobody else is there.
volatile int32_t        s_contention = -1;
volatile int32_t        s_interactiveCount;
CStartGate              s_start;
std::atomic<int>        s_shutdown;
int                     s_netPump;
int                     s_priority;            // recorded; Linux threads keep their own
uint32_t                s_mainSlot;
// Set while the main slot still has its attachment from EvtSchedInitialize. Whoever detaches it
// clears this first, so the slot is not detached twice.
int                     s_mainAttached;
TYGrowableArray<YHANDLE> s_threads;

// ---- handle table ----------------------------------------------------------------------------
YRWLock                 s_bucketLocks[EVT_HANDLE_BUCKETS];
EVTCONTEXTLIST          s_buckets[EVT_HANDLE_BUCKETS];
YCritSect               s_handleLock;
uint32_t                s_lastHandle;
int                     s_handleWrapped;

thread_local EvtContext* t_running;
thread_local int         t_watchdogArmed;

uint32_t BucketOf(HEVENTCONTEXT handle) {
  // The mask needs a power-of-two bucket count: with 8 buckets, handle 13 goes to bucket 5.
  return handle & (EVT_HANDLE_BUCKETS - 1);
}

// The caller holds the bucket's lock, at least as a reader.
EvtContext* FindInBucket(uint32_t bucket, HEVENTCONTEXT handle) {
  for (EvtContext* c = s_buckets[bucket].Head(); c; c = s_buckets[bucket].Next(c))
    if (c->m_handle == handle)
      return c;
  return nullptr;
}

// Issues a handle and links the context under it. Once the counter has wrapped, handles still
// in use are skipped.
void IssueHandle(EvtContext* c) {
  // Held until the context is linked, so two callers cannot both find the same handle unused and
  // take it.
  TYLockGuard<YCritSect> lock(s_handleLock);
  HEVENTCONTEXT handle;
  for (;;) {
    handle = ++s_lastHandle;
    // Zero is never issued because lookups read it as "the current context". After 0xFFFFFFFF the
    // counter gives 0, the wrap is recorded and the next candidate is 1.
    if (!handle) {
      s_handleWrapped = 1;
      handle          = ++s_lastHandle;
    }
    if (!s_handleWrapped)
      break;
    uint32_t bucket = BucketOf(handle);
    s_bucketLocks[bucket].Enter(0);
    bool used = FindInBucket(bucket, handle) != nullptr;
    s_bucketLocks[bucket].Leave(0);
    if (!used)
      break;
  }
  c->m_handle     = handle;
  uint32_t bucket = BucketOf(handle);
  s_bucketLocks[bucket].Enter(1);
  s_buckets[bucket].Link(c);
  s_bucketLocks[bucket].Leave(1);
}

// ---- contexts --------------------------------------------------------------------------------
int32_t StateOf(EvtContext* c) {
  TYLockGuard<YCritSect> lock(c->m_lock);
  return c->m_state;
}

bool IsClosing(EvtContext* c) {
  return StateOf(c) != EVT_STATE_RUNNING;
}

// Also used for a context that was never linked or run. The memory came from YMemAlloc with
// placement new, hence the explicit destructor call before YMemFree.
void DeleteContext(EvtContext* c) {
  EvtContextFreeContents(c);
  PropDelete(c->m_props);
  if (c->m_callRecord)
    OsCallDestroyContextData(c->m_callRecord);
  c->~EvtContext();
  YMemFree(c, __FILE__, __LINE__, 0);
}

void MakeCurrent(EvtContext* c) {
  // The context's property set is selected before PROP_CONTEXT is written; a CEvtContextRef built
  // from handle 0 then finds this context.
  PropSelectContext(c->m_props);
  PropSet(PROP_CONTEXT, c->m_handle);
  OsCallEnterContext(c->m_callRecord);
  t_running = c;
}

void ClearCurrent(EvtContext* c) {
  OsCallLeaveContext(c->m_callRecord);
  PropSelectContext(nullptr);
  t_running = nullptr;
}

void Initialize(EvtContext* c, uint32_t now) {
  c->m_flags       |= EVT_FLAG_INITIALIZED;
  // Restarted here so that the first idle event measures from the first turn, not from creation.
  c->m_lastIdleTick = now;
  EvtDispatch(c, EVENT_ID_INITIALIZE, nullptr);
}

// Runs timers, input, poll, messages, idle and paint in that order. Any handler may close the
// context, so the state is read again before poll, idle and paint; messages are processed even
// when it is closing.
void Turn(EvtContext* c, uint32_t now) {
  YPARAMCHECK(c, "context");
  if (!(c->m_flags & EVT_FLAG_INITIALIZED)) {
    Initialize(c, now);
    // Armed once per thread, by the first context that asks for it; LoopLeave disarms it.
    if (c->m_watchdog && !t_watchdogArmed) {
      YErrStartFreezeWatchdog(EVT_WATCHDOG_SECONDS, 0);
      t_watchdogArmed = 1;
    }
  }
  EvtTimerProcess(c);
  if (c->m_flags & EVT_FLAG_INTERACTIVE) {
    int quit = 0;
    EvtProcessInput(c, &quit);
    if (quit) {
      {
        TYLockGuard<YCritSect> lock(c->m_lock);
        // Only a running context moves to CLOSING, so a later state is never set back.
        if (c->m_state == EVT_STATE_RUNNING)
          c->m_state = EVT_STATE_CLOSING;
      }
      EvtSchedRequestShutdown();
    }
  }
  if (!IsClosing(c))
    EvtDispatch(c, EVENT_ID_POLL, nullptr);
  EvtProcessMessages(c);
  if (!IsClosing(c)) {
    uint32_t    t    = EvtGetTickCount();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms, passed on as 0.032 seconds.
    EvtIdleData idle = {(float)((double)(uint32_t)(t - c->m_lastIdleTick) * 0.001), t};
    c->m_lastIdleTick = t;
    if (c->m_flags & EVT_FLAG_INTERACTIVE)
      c->m_flags |= EVT_FLAG_PAINTPENDING;
    EvtDispatch(c, EVENT_ID_IDLE, &idle);
  }
  if (!IsClosing(c) && (c->m_flags & EVT_FLAG_PAINTPENDING)) {
    // Cleared before the dispatch, so a repaint requested by the paint handler survives and makes
    // NextDelay return 0.
    c->m_flags &= ~EVT_FLAG_PAINTPENDING;
    EvtDispatch(c, EVENT_ID_PAINT, nullptr);
  }
}

// On the thread that ran the context's last turn, with the context current.
void DestroyContext(EvtContext* c) {
  // A context closed before its first turn still gets INITIALIZE, so its handlers see it ahead of
  // CLOSE and DESTROY.
  if (!(c->m_flags & EVT_FLAG_INITIALIZED))
    Initialize(c, EvtGetTickCount());
  YASSERT(StateOf(c) == EVT_STATE_CLOSING);
  // The last interactive context to go ends the whole scheduler.
  if ((c->m_flags & EVT_FLAG_INTERACTIVE) && YInterlockedDecrement(&s_interactiveCount) == 0)
    EvtSchedRequestShutdown();
  EvtDispatch(c, EVENT_ID_CLOSE, nullptr);
  {
    // From here EventPostMessage refuses new messages; those already linked are dispatched by the
    // call below.
    TYLockGuard<YCritSect> lock(c->m_lock);
    c->m_state = EVT_STATE_CLOSED;
  }
  EvtProcessMessages(c);
  EvtDispatch(c, EVENT_ID_DESTROY, nullptr);
  ClearCurrent(c);
  uint32_t bucket = BucketOf(c->m_handle);
  // The writer lock waits for every CEvtContextRef that holds this bucket as a reader, so the
  // context is not freed while another thread still uses it.
  s_bucketLocks[bucket].Enter(1);
  s_buckets[bucket].Unlink(c);
  DeleteContext(c);
  s_bucketLocks[bucket].Leave(1);
}

// ---- threads and loads -----------------------------------------------------------------------
void Average(EvtThread* t) {
  // An empty thread gets 0, and RemoveContext tests for that before dividing by the average.
  t->m_averageWeight = t->m_contextCount ? t->m_load / t->m_contextCount : 0;
}

// Callers hold the scheduler lock, which keeps the thread record from being detached. The wake
// makes a waiting thread look at its heap again, since the new context may be due sooner.
void PushOn(EvtThread* t, EvtContext* c) {
  {
    TYLockGuard<YCritSect> lock(s_slotLocks[t->m_slot]);
    t->m_heap.Push(c);
  }
  t->m_wake.Set();
}

void EnterSchedLock() {
  // Counted before Enter, so waiting threads show up as contention too.
  YInterlockedIncrement(&s_contention);
  s_schedLock.Enter();
}

void LeaveSchedLock() {
  YInterlockedDecrement(&s_contention);
  s_schedLock.Leave();
}

HEVENTCONTEXT AddContext(EvtContext* c) {
  EnterSchedLock();
  EvtThread* best = nullptr;
  for (EvtThread* t = s_threadList.Head(); t; t = s_threadList.Next(t))
    if (!best || t->m_load < best->m_load)
      best = t;
  // With no thread attached the context is deleted without running its handlers, and the
  // interactive count is put back.
  if (!best) {
    LeaveSchedLock();
    if (c->m_flags & EVT_FLAG_INTERACTIVE)
      YInterlockedDecrement(&s_interactiveCount);
    DeleteContext(c);
    return 0;
  }
  // The handle and due tick are set before the push, because the thread may pop the context right
  // after it.
  if (!c->m_handle)
    IssueHandle(c);
  c->m_due = EvtGetTickCount();
  PushOn(best, c);
  best->m_load += c->m_weight;
  ++best->m_contextCount;
  Average(best);
  // The context still exists here: a thread closing it must first get the scheduler lock in
  // RemoveContext.
  HEVENTCONTEXT handle = c->m_handle;
  LeaveSchedLock();
  return handle;
}

// Under the scheduler lock: threads loaded well above this one gain credits to move contexts.
void RemoveContext(EvtThread* t, EvtContext* c) {
  EnterSchedLock();
  t->m_load -= c->m_weight;
  --t->m_contextCount;
  Average(t);
  for (EvtThread* s = s_threadList.Head(); s; s = s_threadList.Next(s)) {
    // Skips a thread that would end up lighter than this one after giving away an average context;
    // this also keeps the subtraction below from going negative. With loads 900 and 100 and 3
    // contexts averaging 300, the credits rise by 800 / 300 = 2, capped at 3.
    if (s == t || !s->m_averageWeight || s->m_load < s->m_averageWeight + t->m_load)
      continue;
    uint32_t credits = s->m_migrationCredits + (s->m_load - t->m_load) / s->m_averageWeight;
    s->m_migrationCredits = credits < s->m_contextCount ? credits : s->m_contextCount;
  }
  LeaveSchedLock();
}

// Under the scheduler lock; true when the context went to another thread.
bool Balance(EvtThread* t, EvtContext* c) {
  if (!t->m_migrationCredits && !c->m_weightChanged)
    return false;
  if (c->m_weightChanged) {
    // The load is corrected even if the context stays, and the old weight must be subtracted
    // before it is overwritten.
    t->m_load  = t->m_load - c->m_weight + c->m_requestedWeight;
    c->m_weight = c->m_requestedWeight;
  }
  uint32_t   w    = c->m_weight;
  EvtThread* best = nullptr;
  for (EvtThread* s = s_threadList.Head(); s; s = s_threadList.Next(s))
    if (s != t && s->m_load + w < t->m_load && (!best || s->m_load < best->m_load))
      best = s;
  if (!best) {
    if (c->m_weightChanged) {
      c->m_weightChanged = 0;
      Average(t);
    }
    // If a context no heavier than average fits nowhere, the credits are dropped. After a heavier
    // one they are kept, as a lighter context may still fit.
    if (t->m_averageWeight >= w)
      t->m_migrationCredits = 0;
    return false;
  }
  t->m_load -= w;
  --t->m_contextCount;
  // Holds because a target was found only if this thread's load exceeds the weight of the context
  // leaving.
  YASSERT(t->m_contextCount);
  Average(t);
  best->m_load += w;
  ++best->m_contextCount;
  Average(best);
  c->m_weightChanged = 0;
  if (t->m_migrationCredits)
    --t->m_migrationCredits;
  // Last step on the context: once pushed, the other thread may pop it, so its fields are settled
  // above and the caller leaves it alone after true.
  PushOn(best, c);
  return true;
}

void Reschedule(uint32_t slot, EvtContext* c, uint32_t due, uint32_t requestedWeight) {
  EvtThread* t = s_slots[slot];
  YASSERT(t);
  c->m_due = due;
  if (requestedWeight != c->m_requestedWeight) {
    c->m_requestedWeight = requestedWeight;
    uint32_t diff = requestedWeight > c->m_weight ? requestedWeight - c->m_weight : c->m_weight - requestedWeight;
    c->m_weightChanged = diff >= (c->m_weight >> 3);
  }
  bool moved = false;
  // Works as a try-lock. Balancing is optional, so when another thread holds or awaits the
  // scheduler lock, the context simply goes back on its own heap. The count is lowered again on
  // both paths.
  if (YInterlockedIncrement(&s_contention) == 0) {
    s_schedLock.Enter();
    moved = Balance(t, c);
    s_schedLock.Leave();
  }
  YInterlockedDecrement(&s_contention);
  if (!moved) {
    TYLockGuard<YCritSect> lock(s_slotLocks[slot]);
    t->m_heap.Push(c);
  }
}

// A popped context is on no heap until Reschedule, so threads sharing the slot cannot run it at
// the same time. Gives null when the heap is empty.
EvtContext* PopContext(uint32_t slot) {
  TYLockGuard<YCritSect> lock(s_slotLocks[slot]);
  EvtThread* t = s_slots[slot];
  YASSERT(t);
  return t ? t->m_heap.Pop() : nullptr;
}

// 1 when the thread was woken, 0 when the time ran out.
int WaitWake(EvtThread* t, uint32_t ms) {
  if (!s_time.sleep)
    return t->m_wake.Wait(ms);
  // With a replaced sleep function the event itself is not waited on: a pending wake is used up at
  // once, and one set during the sleep is seen by the next call.
  if (t->m_wake.TryConsume())
    return 1;
  s_time.sleep(ms);
  return 0;
}

uint32_t NextDelay(EvtContext* c, uint32_t now) {
  if (c->m_flags & EVT_FLAG_PAINTPENDING)
    return 0;
  // A changed idle time takes over from the timers: they may then fire up to one idle time late.
  uint32_t d = EvtTimerNextDelay(c, now);
  if (c->m_idleTime != c->m_createIdleTime)
    d = c->m_idleTime;
  // The signed difference turns an overdue tick into 0. With the last idle at 1000 and an idle
  // time of 50, 20 ms are left at 1030 and none at 1060.
  int32_t  left = EvtTickDiff(c->m_lastIdleTick + c->m_idleTime, now);
  uint32_t i    = left > 0 ? (uint32_t)left : 0;
  return d < i ? d : i;
}

// One pass of the loop; false once shutdown is set.
bool Pass(uint32_t slot) {
  if (t_watchdogArmed)
    EvtWatchdogHeartbeat();
  if (s_shutdown.load())
    return false;
  EvtThread*  t = s_slots[slot];
  EvtContext* c = PopContext(slot);
  // An empty heap waits for a wake, which PushOn and the shutdown request give.
  uint32_t wait = YWAIT_INFINITE;
  if (c) {
    int32_t left = EvtTickDiff(c->m_due, EvtGetTickCount());
    wait = left > 0 ? (uint32_t)left : 0;
  }
  // In network-pump mode the socket layer is served while waiting, and the wait counts as run out.
  int woken = 0;
  // The wake event is not watched in this mode, so an empty slot pumps in short steps and returns
  // to let the next pass read s_shutdown and the heap.
  if (s_netPump)
    OsNetPump(wait == YWAIT_INFINITE ? EVT_PUMP_MS : wait);
  else
    woken = WaitWake(t, wait);
  if (!c)
    return true;
  MakeCurrent(c);
  uint32_t now = EvtGetTickCount();
  c->m_lastRunTick = now;
  // A wake for another reason runs the context only when it is due anyway.
  if (!woken || EvtTickDiff(c->m_due, now) <= 0)
    Turn(c, now);
  // Tested even when no turn ran, so a close made elsewhere takes effect on any wake.
  if (IsClosing(c)) {
    // Must come first: it reads the weight, and DestroyContext frees the context.
    RemoveContext(t, c);
    DestroyContext(c);
    return true;
  }
  // Both terms use the tick from before the turn, so the time the turn took is not added. With now
  // 1000, an idle event at 1004 and an idle time of 50, the delay is at most 54 and the due tick
  // at most 1054.
  uint32_t due = now + NextDelay(c, now);
  // Done before Reschedule, after which another thread may own the context.
  ClearCurrent(c);
  Reschedule(slot, c, due, c->m_requestedWeight);
  return true;
}

// The first empty slot gets a new thread record; with none, the slot with the fewest users is
// shared.
uint32_t AttachThread() {
  EnterSchedLock();
  uint32_t slot = s_threadSlotCount;
  for (uint32_t i = 0; i < s_threadSlotCount && slot == s_threadSlotCount; ++i)
    if (!s_slots[i])
      slot = i;
  if (slot < s_threadSlotCount) {
    EvtThread* t = new (YMemAlloc(sizeof(EvtThread), __FILE__, __LINE__, 0)) EvtThread();
    t->m_slot    = slot;
    s_threadList.Link(t);
    TYLockGuard<YCritSect> lock(s_slotLocks[slot]);
    s_slots[slot] = t;
  } else {
    slot = 0;
    // Reached only when no slot is empty, so the entries can be read without a null test.
    for (uint32_t i = 1; i < s_threadSlotCount; ++i)
      if (s_slots[i]->m_users < s_slots[slot]->m_users)
        slot = i;
  }
  ++s_slots[slot]->m_users;
  LeaveSchedLock();
  return slot;
}

// The last user empties the slot; its remaining contexts are destroyed, latest due first.
void DetachThread(uint32_t slot) {
  TYGrowableArray<EvtContext*> left;
  EnterSchedLock();
  EvtThread* t = s_slots[slot];
  YASSERT(t);
  // While other users share the slot, the record and its heap stay for them.
  if (!t || --t->m_users) {
    LeaveSchedLock();
    return;
  }
  {
    TYLockGuard<YCritSect> lock(s_slotLocks[slot]);
    s_slots[slot] = nullptr;
    // Only collected here. Destroying a context runs handlers and may request shutdown, which
    // takes the scheduler lock, so that waits until both locks are released.
    while (EvtContext* c = t->m_heap.Pop())
      *left.New() = c;
  }
  s_threadList.Unlink(t);
  LeaveSchedLock();
  // The record has left both the list and the slot table, so no other thread can reach it any
  // more.
  t->~EvtThread();
  YMemFree(t, __FILE__, __LINE__, 0);
  for (uint32_t i = left.Count(); i-- > 0;) {
    EvtContext* c = left[i];
    {
      TYLockGuard<YCritSect> lock(c->m_lock);
      // DestroyContext asserts this state, and contexts still on the heap may be running ones.
      c->m_state = EVT_STATE_CLOSING;
    }
    MakeCurrent(c);
    DestroyContext(c);
  }
}

void LoopEnter() {
  PropSelectContext(nullptr);
  RegisterThread();
}

void LoopLeave(uint32_t slot) {
  // Stopped before the detach, which can run many close handlers without a heartbeat.
  if (t_watchdogArmed) {
    YErrStopFreezeWatchdog();
    t_watchdogArmed = 0;
  }
  DetachThread(slot);
  OsCallUnregisterThread();
}

uint32_t SchedThreadProc(void*) {
  // Attached before the gate, so contexts can already be placed on this slot; none runs until the
  // gate opens.
  uint32_t slot = AttachThread();
  PropSelectContext(nullptr);
  s_start.Pass();
  RegisterThread();
  while (Pass(slot)) {
  }
  LoopLeave(slot);
  return 0;
}

// ---- shutdown pumps (network-pump mode) -------------------------------------------------------
std::atomic<int> s_pumpStop;

uint32_t ShutdownPumpProc(void*) {
  while (!s_pumpStop.load())
    OsNetPump(EVT_PUMP_MS);
  return 0;
}

void StartShutdownPumps(TYGrowableArray<YHANDLE>* pumps) {
  s_pumpStop = 0;
  uint32_t count = OsGetProcessorCount();
  // At least one pump is started even if the processor count is reported as 0.
  for (uint32_t i = 0; i < (count ? count : 1); ++i)
    if (YHANDLE thread = YThreadCreate(0, ShutdownPumpProc, nullptr, 0, nullptr, "EvtShutdown"))
      *pumps->New() = thread;
}

void StopShutdownPumps(TYGrowableArray<YHANDLE>* pumps) {
  s_pumpStop = 1;
  for (uint32_t i = 0; i < pumps->Count(); ++i) {
    YHANDLE thread = (*pumps)[i];
    YWaitMultipleHandles(1, &thread, 1, YWAIT_INFINITE);
    YHandleClose(thread);
  }
  pumps->Clear();
}

// Rounds up to a power of two: 5 gives 8, while 0 and 1 give 1.
uint32_t SlotCountFor(uint32_t n) {
  uint32_t count = 1;
  while (count < n)
    count <<= 1;
  return count;
}

}  // namespace

// ---- wake event ------------------------------------------------------------------------------
void CEvtWakeEvent::Set() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // The flag stays set until consumed, so a wake sent before the wait is not lost; several wakes
  // in between count as one.
  m_set = true;
  m_cond.notify_one();
}

int CEvtWakeEvent::TryConsume() {
  std::lock_guard<std::mutex> lock(m_mutex);
  bool was = m_set;
  m_set    = false;
  return was ? 1 : 0;
}

int CEvtWakeEvent::Wait(uint32_t ms) {
  std::unique_lock<std::mutex> lock(m_mutex);
  if (ms == YWAIT_INFINITE)
    m_cond.wait(lock, [this] { return m_set; });
  else if (!m_cond.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_set; }))
    return 0;
  m_set = false;
  return 1;
}

// ---- context lookup --------------------------------------------------------------------------
CEvtContextRef::CEvtContextRef(HEVENTCONTEXT handle) : m_context(nullptr), m_bucket(EVT_HANDLE_BUCKETS) {
  if (!handle && !(handle = PropGet(PROP_CONTEXT)))
    return;
  EvtContext* running = t_running;
  if (running && running->m_handle == handle) {
    m_context = running;   // its own turn: nobody else deletes it meanwhile
    return;
  }
  uint32_t bucket = BucketOf(handle);
  s_bucketLocks[bucket].Enter(0);
  m_context = FindInBucket(bucket, handle);
  if (m_context)
    m_bucket = bucket;
  else
    s_bucketLocks[bucket].Leave(0);
}

CEvtContextRef::~CEvtContextRef() {
  if (m_bucket < EVT_HANDLE_BUCKETS)
    s_bucketLocks[m_bucket].Leave(0);
}

EvtContext* EvtSchedRunningContext() {
  return t_running;
}

// ---- time ------------------------------------------------------------------------------------
void EvtSetTimeSource(const EVTTIMESOURCE* source) {
  // A source without a tick function is ignored in favour of the system clock.
  s_time = source && source->getTickCount ? *source : s_systemTime;
}

uint32_t EvtGetTickCount() {
  return s_time.getTickCount();
}

void EvtWatchdogHeartbeat() {
  YErrHeartbeat();
}

// ---- scheduler life --------------------------------------------------------------------------
void EvtSchedInitialize(uint32_t threadCount, int netPump) {
  YPARAMCHECK(!s_threadSlotCount, "IEvtScheduler already initialized");
  s_netPump         = netPump ? 1 : 0;
  s_threadSlotCount = SlotCountFor(threadCount);
  s_slotLocks = static_cast<YCritSect*>(YMemAlloc(sizeof(YCritSect) * s_threadSlotCount, __FILE__, __LINE__, 0));
  s_slots     = static_cast<EvtThread**>(YMemAlloc(sizeof(EvtThread*) * s_threadSlotCount, __FILE__, __LINE__,
                                                   YMEM_ZEROFILL));
  for (uint32_t i = 0; i < s_threadSlotCount; ++i)
    new (&s_slotLocks[i]) YCritSect;
  // Closed before any thread is created, so the new loops hold at the gate until the main loop or
  // EvtSchedDestroy opens it.
  s_start.Close();
  s_shutdown     = 0;
  s_priority     = YThreadGetPriority();
  s_mainSlot     = AttachThread();
  s_mainAttached = 1;
  // The calling thread counts as one of the threads: a count of 4 starts three more, named #3 to
  // #1.
  for (uint32_t n = threadCount - 1; n >= 1; --n) {
    char name[YTHREAD_NAMECHARS];
    YStrPrintf(name, sizeof name, "EvtSched#%u", n);
    YHANDLE thread = YThreadCreate(0, SchedThreadProc, nullptr, 0, nullptr, name);
    if (thread)
      *s_threads.New() = thread;
  }
}

void EvtSchedDestroy() {
  if (!s_threadSlotCount)
    return;
  EvtSchedRequestShutdown();
  // Threads still held at the gate must pass it to see the shutdown flag; otherwise the joins
  // below would never end.
  s_start.Open();
  // The other loops may still be inside socket-layer calls that only a pump completes.
  TYGrowableArray<YHANDLE> pumps;
  if (s_netPump)
    StartShutdownPumps(&pumps);
  for (uint32_t i = 0; i < s_threads.Count(); ++i) {
    YHANDLE thread = s_threads[i];
    YWaitMultipleHandles(1, &thread, 1, YWAIT_INFINITE);
    YHandleClose(thread);
  }
  s_threads.Clear();
  StopShutdownPumps(&pumps);
  // A loop that never ran leaves the main slot attached: its contexts end here.
  if (s_mainAttached) {
    // Still set only when neither EvtSchedRunMessageLoop nor EvtSchedLoopEnd has detached the
    // slot.
    s_mainAttached = 0;
    DetachThread(s_mainSlot);
  }
  YASSERT(!s_threadList.Head());
  YASSERT(s_interactiveCount == 0);
  for (uint32_t i = 0; i < s_threadSlotCount; ++i)
    s_slotLocks[i].~YCritSect();
  YMemFree(s_slotLocks, __FILE__, __LINE__, 0);
  YMemFree(s_slots, __FILE__, __LINE__, 0);
  s_slotLocks       = nullptr;
  s_slots           = nullptr;
  s_threadSlotCount = 0;
}

HEVENTCONTEXT EvtSchedCreateContext(int interactive, EvtHandlerFunc initializeHandler, EvtHandlerFunc destroyHandler,
                                    uint32_t idleTime, uint32_t debugFlags) {
  EvtContext* c = new (YMemAlloc(sizeof(EvtContext), __FILE__, __LINE__, YMEM_ZEROFILL)) EvtContext();
  // With an idle time of 0 the context would be due again at once after each turn, and its thread
  // would never wait.
  idleTime            = idleTime ? idleTime : 1;
  c->m_idleTime       = idleTime;
  c->m_createIdleTime = idleTime;
  c->m_flags          = interactive ? EVT_FLAG_INTERACTIVE : 0;
  c->m_weight         = interactive ? EVT_WEIGHT_INTERACTIVE : EVT_WEIGHT_OTHER;
  c->m_requestedWeight = c->m_weight;
  c->m_lastIdleTick   = EvtGetTickCount();
  c->m_props          = PropCreate();
  c->m_watchdog       = (debugFlags & EVENT_CONTEXT_DEBUG_WATCHDOG) ? 1 : 0;
  if (debugFlags & EVENT_CONTEXT_DEBUG_CALLRECORD) {
    char name[OSCALL_NAMECHARS];
    YStrPrintf(name, sizeof name, "Context: interactive = %u, idleTime = %u", interactive ? 1u : 0u, idleTime);
    c->m_callRecord = OsCallCreateContextData(name);
  }
  // Counting and handler registration come before AddContext, since another thread may run and
  // even close the context as soon as it is pushed.
  if (interactive)
    YInterlockedIncrement(&s_interactiveCount);
  if (initializeHandler)
    EvtRegisterHandler(c, EVENT_ID_INITIALIZE, initializeHandler, nullptr, EVT_CONTEXT_HANDLER_PRIORITY);
  if (destroyHandler)
    EvtRegisterHandler(c, EVENT_ID_DESTROY, destroyHandler, nullptr, EVT_CONTEXT_HANDLER_PRIORITY);
  return AddContext(c);
}

void EvtSchedRequestShutdown() {
  // Set before the wakes, so a woken thread finds it in its next pass. In network-pump mode no
  // loop waits on the event, so no wakes are sent. The scheduler lock is taken here, so do not
  // call this while holding it.
  s_shutdown = 1;
  if (s_netPump)
    return;
  EnterSchedLock();
  for (uint32_t i = 0; i < s_threadSlotCount; ++i)
    if (s_slots[i])
      s_slots[i]->m_wake.Set();
  LeaveSchedLock();
}

int EvtSchedRunMessageLoop() {
  if (!s_threadSlotCount || !s_mainAttached)
    return 0;
  s_start.Open();
  LoopEnter();
  while (Pass(s_mainSlot)) {
  }
  s_mainAttached = 0;
  LoopLeave(s_mainSlot);
  return 0;
}

void EvtSchedLoopBegin() {
  LoopEnter();
}

void EvtSchedLoopStep() {
  // Can block until the earliest context is due. The result of Pass is dropped, so the caller
  // decides when to stop stepping.
  if (s_threadSlotCount && s_mainAttached)
    Pass(s_mainSlot);
}

void EvtSchedLoopEnd() {
  if (!s_threadSlotCount || !s_mainAttached)
    return;
  s_mainAttached = 0;
  LoopLeave(s_mainSlot);
}

uint32_t EvtSchedAttachedThreads() {
  EnterSchedLock();
  uint32_t n = 0;
  // Counts occupied slots: threads sharing a slot have one record and count once.
  for (EvtThread* t = s_threadList.Head(); t; t = s_threadList.Next(t))
    ++n;
  LeaveSchedLock();
  return n;
}

// With the wrapped flag set, IssueHandle looks up each candidate before use; a last value of
// 0xFFFFFFFF makes the next candidate 1.
void EvtSchedSetHandleCounter(uint32_t last, int wrapped) {
  TYLockGuard<YCritSect> lock(s_handleLock);
  s_lastHandle    = last;
  s_handleWrapped = wrapped;
}
