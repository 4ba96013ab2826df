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
  if (id >= EVENT_ID_MOUSEDOWN && id <= EVENT_ID_MOUSEWHEEL)
    return ACTIVITY_MOUSE;
  if (id >= EVENT_ID_NET_FIRST && id <= EVENT_ID_NET_LAST)
    return ACTIVITY_NETWORK;
  return ACTIVITY_EVENT;
}

void ForgetKey(EvtContext* context, uint32_t key, bool* found) {
  for (EvtKeyDown* k = context->m_keys.Head(); k; k = context->m_keys.Next(k)) {
    if (k->m_key != key)
      continue;
    context->m_keys.Unlink(k);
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
      ForgetAllKeys(context);
      context->m_buttons = 0;
      return id;
    }
    case EVENT_ID_KEYDOWN:
    case EVENT_ID_KEYUP: {
      uint32_t key   = static_cast<const EvtKeyData*>(data)->key;
      bool     found = false;
      TYLockGuard<YCritSect> lock(context->m_lock);
      ForgetKey(context, key, &found);
      if (id == EVENT_ID_KEYUP)
        return id;
      EvtKeyDown* k = new (YMemAlloc(sizeof(EvtKeyDown), __FILE__, __LINE__, 0)) EvtKeyDown;
      k->m_key = key;
      context->m_keys.Link(k, STPL_LINK_AFTER, nullptr);
      return found ? (uint32_t)EVENT_ID_KEYREPEAT : id;
    }
    case EVENT_ID_MOUSEDOWN:
      context->m_buttons |= static_cast<const EvtMouseData*>(data)->button;
      return id;
    case EVENT_ID_MOUSEUP:
      context->m_buttons &= ~static_cast<const EvtMouseData*>(data)->button;
      return id;
    default:
      return id;
  }
}

// Moves the cursor behind the record that follows it, by swapping the two in place.
void StepCursor(TYLink<EvtHandler>* cursor, EvtHandler* next, intptr_t linkoffset) {
  TYLink<EvtHandler>* nextLink  = reinterpret_cast<TYLink<EvtHandler>*>(reinterpret_cast<intptr_t>(next) + linkoffset);
  TYLink<EvtHandler>* prev      = cursor->m_prev;
  TYLink<EvtHandler>* afterLink = nextLink->NextLink(linkoffset);
  intptr_t            cursorElement = prev->m_next;
  prev->m_next        = cursor->m_next;
  nextLink->m_prev    = prev;
  cursor->m_next      = nextLink->m_next;
  nextLink->m_next    = cursorElement;
  cursor->m_prev      = nextLink;
  afterLink->m_prev   = cursor;
}

// Links the frame's cursor where a walk by cursor would have it: behind the running record, or at
// the head before the first.
void LinkCursor(EVTHANDLERLIST& list, EvtDispatchFrame* frame) {
  new (&frame->m_cursor) EvtHandler;
  frame->m_cursor.m_func     = nullptr;
  frame->m_cursor.m_param    = nullptr;
  frame->m_cursor.m_priority = 0.0f;
  frame->m_cursor.m_cursor   = 1;
  if (frame->m_at)
    list.Link(&frame->m_cursor, STPL_LINK_AFTER, frame->m_at);
  else
    list.Link(&frame->m_cursor, STPL_LINK_AFTER, nullptr);
  frame->m_linked = 1;
}

// Before a list changes: every dispatch walking it gets its cursor (all lists: id EVENTIDS).
void PinDispatches(EvtContext* context, uint32_t id) {
  for (EvtDispatchFrame* f = context->m_dispatches; f; f = f->m_outer)
    if (!f->m_linked && (id == EVENTIDS || f->m_id == id))
      LinkCursor(context->m_handlers[f->m_id], f);
}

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

// The rest of a walk once its cursor is linked: take the record after the cursor, move the
// cursor behind it, skip other dispatches' cursors.
[[gnu::noinline]] void WalkByCursor(EVTHANDLERLIST& list, EvtDispatchFrame* frame, const void* data) {
  TYLink<EvtHandler>* cursorLink = list.GetLink(&frame->m_cursor);
  while (EvtHandler* next = cursorLink->Next()) {
    StepCursor(cursorLink, next, list.LinkOffset());
    if (next->m_cursor)
      continue;
    if (!next->m_func(data, next->m_param))
      return;
  }
}

[[gnu::noinline]] void LinkBehindOuterCursor(EVTHANDLERLIST& list, EvtDispatchFrame* frame) {
  for (EvtDispatchFrame* f = frame->m_outer; f && !frame->m_linked; f = f->m_outer)
    if (f->m_id == frame->m_id && f->m_linked)
      LinkCursor(list, frame);
}

// The walk behaves as if a cursor walked the list: records removed behind or before it are simply
// not found, records inserted before it are not reached, and nested dispatches skip it. While
// nothing changes the list, following the links is the same walk; the cursor is linked only when
// the list changes under the walk (PinDispatches).
[[gnu::always_inline]] inline void Walk(EvtContext* context, uint32_t id, const void* data) {
  YASSERT(id < EVENTIDS);
  if (id >= EVENTIDS)
    return;
  EVTHANDLERLIST&  list = context->m_handlers[id];
  EvtDispatchFrame frame;
  frame.m_outer  = context->m_dispatches;
  frame.m_id     = id;
  frame.m_at     = nullptr;
  frame.m_linked = 0;
  context->m_dispatches = &frame;
  // An outer dispatch of this id whose cursor is in the list: walk as a cursor from the start.
  // Otherwise no cursor can appear in the list before this walk has its own linked too.
  if (frame.m_outer)
    LinkBehindOuterCursor(list, &frame);
  bool        stopped = false;
  EvtHandler* h       = frame.m_linked ? nullptr : list.Head();
  while (h) {
    frame.m_at = h;
    if (!h->m_func(data, h->m_param)) {
      stopped = true;
      break;
    }
    if (frame.m_linked)   // the list changed: the cursor holds the place
      break;
    h = h->m_link.Next();
  }
  if (frame.m_linked) {
    if (!stopped)
      WalkByCursor(list, &frame, data);
    list.Unlink(&frame.m_cursor);
    frame.m_cursor.~EvtHandler();
  }
  context->m_dispatches = frame.m_outer;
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
  if (id < 32 && (INPUT_STATE_IDS >> id & 1))
    id = KeepInputState(context, id, data);
  if (YErrIsReporting())
    return;
  if (context->m_flags & EVT_FLAG_INTERACTIVE)
    WalkCharged(context, id, data);
  else
    Walk(context, id, data);
}

// Descending priority; a new record goes before the first non-cursor record of lower or equal
// priority, so the newest of equals runs first.
void EvtRegisterHandler(EvtContext* context, uint32_t id, EvtHandlerFunc handler, void* param, float priority) {
  YPARAMCHECK(context, "context");
  YPARAMCHECK(id < EVENTIDS, "id < EVENTIDS");
  YPARAMCHECK(handler, "handler");
  EvtHandler* record = new (YMemAlloc(sizeof(EvtHandler), __FILE__, __LINE__, YMEM_ZEROFILL)) EvtHandler;
  record->m_func     = handler;
  record->m_param    = param;
  record->m_priority = priority;
  record->m_cursor   = 0;
  PinDispatches(context, id);
  EVTHANDLERLIST& list = context->m_handlers[id];
  EvtHandler* before = list.Head();
  while (before && (before->m_cursor || before->m_priority > priority))
    before = list.Next(before);
  list.Link(record, STPL_LINK_BEFORE, before);
}

void EvtUnregisterHandlers(EvtContext* context, uint32_t id, EvtHandlerFunc handler, void* param, uint32_t flags) {
  YPARAMCHECK(context, "context");
  uint32_t first = 0, last = EVENTIDS - 1;
  if (flags & EVENT_UNREGISTER_ID) {
    if (id >= EVENTIDS)
      return;
    first = last = id;
  }
  PinDispatches(context, first == last ? first : EVENTIDS);
  for (uint32_t i = first; i <= last; ++i) {
    EVTHANDLERLIST& list = context->m_handlers[i];
    EvtHandler* h = list.Head();
    while (h) {
      EvtHandler* next = list.Next(h);
      if (!h->m_cursor && Matches(h, handler, param, flags)) {
        list.Unlink(h);
        h->~EvtHandler();
        YMemFree(h, __FILE__, __LINE__, 0);
      }
      h = next;
    }
  }
}

void EvtContextFreeContents(EvtContext* context) {
  EvtUnregisterHandlers(context, 0, nullptr, nullptr, 0);
  EvtFreeMessages(context);
  ForgetAllKeys(context);
  EvtTimerDestroyAll(context);
}

int EvtCloseQuery(uint32_t kind) {
  return s_closeQuery ? s_closeQuery(s_closeQueryParam, kind) : 1;
}

// ---- start and stop --------------------------------------------------------------------------
void EventInitialize(uint32_t threadCount, int netPump) {
  ActivitySetTickSource(OsGetProcessorTicks, ProcessorSecondsPerTick);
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
  EventUnregisterEx(id, handler, nullptr, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER | EVENT_UNREGISTER_PARAM);
}

// ---- key and button state ------------------------------------------------------------------
int EventIsKeyDown(uint32_t key) {
  CEvtContextRef ref(0);
  EvtContext* c = ref.Get();
  if (!c)
    return 0;
  TYLockGuard<YCritSect> lock(c->m_lock);
  for (EvtKeyDown* k = c->m_keys.Head(); k; k = c->m_keys.Next(k))
    if (k->m_key == key)
      return 1;
  return 0;
}

int EventIsMouseButtonDown(uint32_t mask) {
  CEvtContextRef ref(0);
  return ref.Get() && (ref.Get()->m_buttons & mask) ? 1 : 0;
}
