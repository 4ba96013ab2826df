// Handler registration and dispatch, the public context and key-state operations, and the start
// and stop of the event system.
#include "Event/CInputObserver.h"
#include "Event/CObserver.h"
#include "Event/EvtInt.h"

#include "Base/Activity.h"
#include "Os/OsHooks.h"
#include "Os/Time.h"
#include "YErr.h"
#include "YMem.h"

#include <new>

namespace {

EvtCloseQueryCallback s_closeQuery;
void*                 s_closeQueryParam;

// The platform layer registers its handlers (the sound layer's idle update) through these.
static_assert(OS_EVENT_ID_IDLE == EVENT_ID_IDLE, "the platform layer's idle id");
void OsRegister(uint32_t id, OSEVENTHANDLER handler)   { EventRegister(id, handler); }
void OsUnregister(uint32_t id, OSEVENTHANDLER handler) { EventUnregister(id, handler); }
// Registrations made through these hooks land in the context current at the time of the call, with
// a null parameter and priority 0.
const OSEVENTHOOKS s_osHooks = {OsRegister, OsUnregister};

double ProcessorSecondsPerTick() {
  return OsGetSecondsPerProcessorTick();
}

uint32_t ActivityOf(uint32_t id) {
  switch (id) {
    case EVENT_ID_CHAR:
    case EVENT_ID_KEYDOWN:
    case EVENT_ID_KEYUP:
    case EVENT_ID_KEYREPEAT:
    case EVENT_ID_IME:
      return ACTIVITY_KEYBOARD;
    case EVENT_ID_IDLE:
      return ACTIVITY_IDLE;
    case EVENT_ID_POLL:
      return ACTIVITY_POLL;
    case EVENT_ID_PAINT:
      return ACTIVITY_PAINT;
    default:
      break;
  }
  // Ids are classed by range here, so a new id placed between these two is charged to the mouse.
  if (id >= EVENT_ID_MOUSEDOWN && id <= EVENT_ID_MOUSEWHEEL)
    return ACTIVITY_MOUSE;
  if (id >= EVENT_ID_NET_FIRST && id <= EVENT_ID_NET_LAST)
    return ACTIVITY_NETWORK;
  return ACTIVITY_EVENT;
}

// Removes at most one record, which is enough because KeepInputState forgets a key before linking
// it again. The flag is only ever set to true, so the caller starts it at false, and the caller
// holds the context's lock.
void ForgetKey(EvtContext* context, uint32_t key, bool* found) {
  for (EvtKeyDown* k = context->m_keys.Head(); k; k = context->m_keys.Next(k)) {
    if (k->m_key != key)
      continue;
    context->m_keys.Unlink(k);
    // The record was built by placement new in YMemAlloc memory, so its destructor is called by
    // hand before the block is freed.
    k->~EvtKeyDown();
    YMemFree(k, __FILE__, __LINE__, 0);
    *found = true;
    return;
  }
}

void ForgetAllKeys(EvtContext* context) {
  while (EvtKeyDown* k = context->m_keys.Head()) {
    context->m_keys.Unlink(k);
    k->~EvtKeyDown();
    YMemFree(k, __FILE__, __LINE__, 0);
  }
}

// Held keys and buttons are kept before any handler sees the event; a key-down of a held key
// becomes a repeat.
[[gnu::noinline]] uint32_t KeepInputState(EvtContext* context, uint32_t id, const void* data) {
  switch (id) {
    case EVENT_ID_FOCUS: {
      TYLockGuard<YCritSect> lock(context->m_lock);
      // The event's data is not read: any focus event clears the held input. A key still held then
      // produces a key-down, not a repeat, at its next key-down event.
      ForgetAllKeys(context);
      context->m_buttons = 0;
      return id;
    }
    case EVENT_ID_KEYDOWN:
    case EVENT_ID_KEYUP: {
      uint32_t key   = static_cast<const EvtKeyData*>(data)->key;
      bool     found = false;
      TYLockGuard<YCritSect> lock(context->m_lock);
      // The first key-down of key 65 finds nothing, links a record and stays a key-down. A second
      // one without a key-up between them finds that record, replaces it and returns
      // EVENT_ID_KEYREPEAT. A key-up removes the record and keeps its id, even if the key was not
      // held.
      ForgetKey(context, key, &found);
      if (id == EVENT_ID_KEYUP)
        return id;
      EvtKeyDown* k = new (YMemAlloc(sizeof(EvtKeyDown), __FILE__, __LINE__, 0)) EvtKeyDown;
      k->m_key = key;
      context->m_keys.Link(k, STPL_LINK_AFTER, nullptr);
      return found ? (uint32_t)EVENT_ID_KEYREPEAT : id;
    }
    case EVENT_ID_MOUSEDOWN:
      // Buttons form a bit mask: with 1 held, pressing 4 gives 5, and releasing 1 then leaves 4.
      context->m_buttons |= static_cast<const EvtMouseData*>(data)->button;
      return id;
    case EVENT_ID_MOUSEUP:
      context->m_buttons &= ~static_cast<const EvtMouseData*>(data)->button;
      return id;
    default:
      return id;
  }
}

void FreeHandler(EvtHandler* h) {
  h->m_link.Unlink();
  h->~EvtHandler();
  YMemFree(h, __FILE__, __LINE__, 0);
}

// Called when the outermost dispatch of the context has ended.
[[gnu::noinline]] void FreeRemovedHandlers(EvtContext* context) {
  while (EvtHandler* h = context->m_removed) {
    // The chain runs through the records themselves, so the head moves on before its record is
    // freed.
    context->m_removed = h->m_nextRemoved;
    FreeHandler(h);
  }
}

// With neither flag set every record matches, which is how EvtContextFreeContents empties the
// lists.
bool Matches(const EvtHandler* h, EvtHandlerFunc handler, void* param, uint32_t flags) {
  if ((flags & EVENT_UNREGISTER_HANDLER) && h->m_func != handler)
    return false;
  if ((flags & EVENT_UNREGISTER_PARAM) && h->m_param != param)
    return false;
  return true;
}

}  // namespace

// ---- internal operations ---------------------------------------------------------------------
namespace {

// The walk follows the links. Records removed while it runs stay linked (without a function)
// until the outermost dispatch ends, so it always goes on behind the record it called: records
// removed behind or before it are not called, records registered before it are not reached, and
// a nested dispatch of the same id walks the same list on its own.
[[gnu::always_inline]] inline void Walk(EvtContext* context, uint32_t id, const void* data) {
  YASSERT(id < EVENTIDS);
  if (id >= EVENTIDS)
    return;
  // The depth counts dispatches of any id in this context, so handlers of another id removed
  // meanwhile are also kept until the outermost walk ends.
  ++context->m_dispatchDepth;
  EvtHandler* h = context->m_handlers[id].Head();
  while (h) {
    if (EvtHandlerFunc func = h->m_func)
      if (!func(data, h->m_param))
        break;
    // Read after the call, so a record the handler registered behind its own is reached in this
    // same walk.
    intptr_t next = h->m_link.m_next;   // positive: the next record
    if (next <= 0)
      break;
    h = reinterpret_cast<EvtHandler*>(next);
  }
  if (!--context->m_dispatchDepth && context->m_removed)
    FreeRemovedHandlers(context);
}

// An interactive context's dispatch is charged to the activity of its id.
[[gnu::noinline]] void WalkCharged(EvtContext* context, uint32_t id, const void* data) {
  uint32_t activity = ActivityOf(id);
  ActivityPush(activity);
  Walk(context, id, data);
  ActivityPop(activity);
}

}  // namespace

void EvtDispatch(EvtContext* context, uint32_t id, const void* data) {
  YPARAMCHECK(context, "context");
  constexpr uint32_t INPUT_STATE_IDS = 1u << EVENT_ID_FOCUS | 1u << EVENT_ID_KEYDOWN | 1u << EVENT_ID_KEYUP |
                                       1u << EVENT_ID_MOUSEDOWN | 1u << EVENT_ID_MOUSEUP;
  // Testing id < 32 first keeps the shift defined for larger ids. The returned id picks the list
  // to walk, so a repeated key-down runs the EVENT_ID_KEYREPEAT handlers instead of the key-down
  // ones.
  if (id < 32 && (INPUT_STATE_IDS >> id & 1))
    id = KeepInputState(context, id, data);
  // Comes after the state update, so held keys and buttons stay current although no handler runs
  // while an error is being reported.
  if (YErrIsReporting())
    return;
  if (context->m_flags & EVT_FLAG_INTERACTIVE)
    WalkCharged(context, id, data);
  else
    Walk(context, id, data);
}

// Descending priority; a new record goes before the first registered record of lower or equal
// priority, so the newest of equals runs first. Removed records still in the list do not count.
void EvtRegisterHandler(EvtContext* context, uint32_t id, EvtHandlerFunc handler, void* param, float priority) {
  YPARAMCHECK(context, "context");
  YPARAMCHECK(id < EVENTIDS, "id < EVENTIDS");
  YPARAMCHECK(handler, "handler");
  // No search is made for an existing record: a handler registered twice runs twice per event, and
  // one matching unregister removes both.
  EvtHandler* record = new (YMemAlloc(sizeof(EvtHandler), __FILE__, __LINE__, YMEM_ZEROFILL)) EvtHandler;
  record->m_func        = handler;
  record->m_param       = param;
  record->m_priority    = priority;
  record->m_nextRemoved = nullptr;
  EVTHANDLERLIST& list = context->m_handlers[id];
  EvtHandler* before = list.Head();
  // With priorities 1, 0 and -1 in the list, a new 0 goes between the 1 and the old 0; a new -2
  // runs off the end, and the null position appends it.
  while (before && (!before->m_func || before->m_priority > priority))
    before = list.Next(before);
  list.Link(record, STPL_LINK_BEFORE, before);
}

void EvtUnregisterHandlers(EvtContext* context, uint32_t id, EvtHandlerFunc handler, void* param, uint32_t flags) {
  YPARAMCHECK(context, "context");
  // Without EVENT_UNREGISTER_ID the id argument is ignored and every list is searched.
  uint32_t first = 0, last = EVENTIDS - 1;
  if (flags & EVENT_UNREGISTER_ID) {
    if (id >= EVENTIDS)
      return;
    first = last = id;
  }
  for (uint32_t i = first; i <= last; ++i) {
    EVTHANDLERLIST& list = context->m_handlers[i];
    EvtHandler* h = list.Head();
    while (h) {
      EvtHandler* next = list.Next(h);
      // The function test also keeps a record that is already removed from being chained onto
      // m_removed twice.
      if (h->m_func && Matches(h, handler, param, flags)) {
        if (context->m_dispatchDepth) {
          h->m_func             = nullptr;
          h->m_nextRemoved      = context->m_removed;
          context->m_removed    = h;
        } else {
          FreeHandler(h);
        }
      }
      h = next;
    }
  }
}

void EvtContextFreeContents(EvtContext* context) {
  // Has to come first, because EvtUnregisterHandlers passes over records without a function. No
  // dispatch may be running in the context, or the next call would only mark the remaining
  // handlers instead of freeing them.
  FreeRemovedHandlers(context);
  EvtUnregisterHandlers(context, 0, nullptr, nullptr, 0);
  EvtFreeMessages(context);
  ForgetAllKeys(context);
  EvtTimerDestroyAll(context);
}

int EvtCloseQuery(uint32_t kind) {
  // With no callback set, the answer is 1.
  return s_closeQuery ? s_closeQuery(s_closeQueryParam, kind) : 1;
}

// ---- start and stop --------------------------------------------------------------------------
void EventInstallActivityClock() {
  ActivitySetTickSource(OsGetProcessorTicks, ProcessorSecondsPerTick);
}

void EventInitialize(uint32_t threadCount, int netPump) {
  EventInstallActivityClock();
  EvtInputInitialize();
  EvtQueueInitialize();
  EvtSchedInitialize(threadCount ? threadCount : 1, netPump);
  OsSetEventHooks(&s_osHooks);
}

void EventDestroy() {
  EvtSchedDestroy();
  OsSetEventHooks(nullptr);
  EvtInputDestroy();
  EvtQueueDestroy();
  // Comes before the pools are destroyed, because the instance's registrations are pool records.
  // Its destructor may unregister handlers when no context is current, which EventUnregisterEx
  // treats as nothing to do.
  CInputObserver::ReleaseInstance();
  ObserverDestroyPools();
}

int EventDoMessageLoop() {
  return EvtSchedRunMessageLoop();
}

void EventRequestShutdown() {
  EvtSchedRequestShutdown();
}

// ---- contexts --------------------------------------------------------------------------------
HEVENTCONTEXT EventCreateContextEx(int interactive, EvtHandlerFunc initializeHandler, EvtHandlerFunc destroyHandler,
                                   uint32_t idleTime, uint32_t debugFlags) {
  return EvtSchedCreateContext(interactive, initializeHandler, destroyHandler, idleTime, debugFlags);
}

HEVENTCONTEXT EventCreateContext(int interactive, EvtHandlerFunc initializeHandler, EvtHandlerFunc destroyHandler) {
  return EvtSchedCreateContext(interactive, initializeHandler, destroyHandler, interactive ? 1 : 500, 0);
}

int EventIsContextInteractive() {
  // A reference made from 0 stands for the current context; without one the answer is 0.
  CEvtContextRef ref(0);
  return ref.Get() && (ref.Get()->m_flags & EVT_FLAG_INTERACTIVE) ? 1 : 0;
}

HEVENTCONTEXT EventGetCurrentContext() {
  return PropGet(PROP_CONTEXT);
}

void EventSetIdleTime(uint32_t idleTime, HEVENTCONTEXT context) {
  CEvtContextRef ref(context);
  if (ref.Get())
    ref.Get()->m_idleTime = idleTime;
}

uint32_t EventGetIdleTime(HEVENTCONTEXT context) {
  CEvtContextRef ref(context);
  return ref.Get() ? ref.Get()->m_idleTime : 0;
}

void EventCloseContext(HEVENTCONTEXT context) {
  CEvtContextRef ref(context);
  EvtContext* c = ref.Get();
  if (!c)
    return;
  TYLockGuard<YCritSect> lock(c->m_lock);
  // Only a running context moves to closing, so a repeated close changes nothing.
  if (c->m_state == EVT_STATE_RUNNING)
    c->m_state = EVT_STATE_CLOSING;
}

void EventCloseCurrentContext() {
  EventCloseContext(0);
}

void EventSetCloseQueryCallback(EvtCloseQueryCallback callback, void* param) {
  s_closeQuery      = callback;
  s_closeQueryParam = param;
}

// ---- handlers --------------------------------------------------------------------------------
void EventRegisterEx(uint32_t id, EvtHandlerFunc handler, void* param, float priority) {
  YPARAMCHECK((int32_t)id >= 0, "id >= 0");
  YPARAMCHECK(id < EVENTIDS, "id < EVENTIDS");
  YPARAMCHECK(handler, "handler");
  CEvtContextRef ref(0);
  // Without a current context the registration is dropped and the caller is not told.
  if (ref.Get())
    EvtRegisterHandler(ref.Get(), id, handler, param, priority);
}

void EventRegister(uint32_t id, EvtHandlerFunc handler) {
  EventRegisterEx(id, handler, nullptr, 0.0f);
}

void EventUnregisterEx(uint32_t id, EvtHandlerFunc handler, void* param, uint32_t flags) {
  CEvtContextRef ref(0);
  if (ref.Get())
    EvtUnregisterHandlers(ref.Get(), id, handler, param, flags);
}

void EventUnregister(uint32_t id, EvtHandlerFunc handler) {
  // The parameter is compared with null, so this undoes EventRegister but not an EventRegisterEx
  // with a non-null parameter.
  EventUnregisterEx(id, handler, nullptr, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER | EVENT_UNREGISTER_PARAM);
}

// ---- key and button state ------------------------------------------------------------------
int EventIsKeyDown(uint32_t key) {
  CEvtContextRef ref(0);
  EvtContext* c = ref.Get();
  if (!c)
    return 0;
  // A repeated key-down frees the key's record and links a new one under this lock; a query
  // between the two steps would miss a held key.
  TYLockGuard<YCritSect> lock(c->m_lock);
  for (EvtKeyDown* k = c->m_keys.Head(); k; k = c->m_keys.Next(k))
    if (k->m_key == key)
      return 1;
  return 0;
}

int EventIsMouseButtonDown(uint32_t mask) {
  CEvtContextRef ref(0);
  // One held button of the mask is enough: mask 5 with only 4 held gives 1.
  return ref.Get() && (ref.Get()->m_buttons & mask) ? 1 : 0;
}
