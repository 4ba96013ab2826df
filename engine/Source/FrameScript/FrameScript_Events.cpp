// Script events: numbered game events delivered by name to the objects that listen for them.
#include "FrameScript/FrameScript_Object.h"

#include "FrameScript/FrameScriptInt.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <cstdarg>
#include <cstddef>
#include <new>

namespace {

// An event's position in s_scriptEvents is its number; signals and listener nodes carry that
// number, while the name serves registration and is what handlers receive.
struct FrameScript_EventObject {
  char*                             name;        // owned; null for an id without a name
  TYExplicitList<EVENTLISTENERNODE> listeners;
};

TYGrowableArray<FrameScript_EventObject*> s_scriptEvents;
uint32_t                                  s_eventsSerial;   // changes whenever the table is replaced

// Up to 64 handles (64 * 8 = 512 bytes) stay inside the snapshot itself; from 65 listeners on they
// go to the heap.
constexpr uint32_t SNAPSHOT_STACK = 64;

FrameScript_EventObject* NewEvent(const char* name) {
  void*                    mem   = YMEMALLOC(sizeof(FrameScript_EventObject));
  FrameScript_EventObject* event = new (mem) FrameScript_EventObject;
  event->name                    = name && *name ? YStrDup(name, __FILE__, __LINE__) : nullptr;
  // A node sits in two lists at once, so this list must know which of the node's links is its own
  // before the first Link.
  event->listeners.SetLinkOffset(offsetof(EVENTLISTENERNODE, m_eventLink));
  return event;
}

// The nodes are not freed here: they must have been deleted before, because each also hangs in its
// object's own list.
void DeleteEvent(FrameScript_EventObject* event) {
  TYExplicitList<EVENTLISTENERNODE>& list = event->listeners;
  YASSERT(list.IsEmpty());
  if (event->name)
    YMEMFREE(event->name);
  event->~FrameScript_EventObject();
  YMEMFREE(event);
}

void DeleteNode(EVENTLISTENERNODE* node) {
  node->~EVENTLISTENERNODE();   // its links unlink themselves
  YMEMFREE(node);
}

// The first event of that name, ignoring case; -1 for none.
int FindEvent(const char* name) {
  // With two events of the same name the lower index gets the registrations. Events without a name
  // are passed over, so no object can register for them.
  for (uint32_t i = 0; i < s_scriptEvents.Count(); ++i) {
    const char* own = s_scriptEvents.Data()[i]->name;
    if (own && !YStrCmpI(own, name, YSTR_NOBOUND))
      return (int)i;
  }
  return -1;
}

// Register keeps at most one node per object and event, so the first match in an object's list is
// the only one.
EVENTLISTENERNODE* NodeOf(TYExplicitList<EVENTLISTENERNODE>& nodes, uint32_t event) {
  for (EVENTLISTENERNODE* node = nodes.Head(); node; node = nodes.Next(node))
    if (node->m_event == event)
      return node;
  return nullptr;
}

// The listeners of an event as handles taken before the first handler runs: a listener removed
// by a handler is skipped, one added by a handler waits for the next delivery.
class CListenerSnapshot {
public:
  explicit CListenerSnapshot(FrameScript_EventObject* event) {
    uint32_t count = 0;
    for (EVENTLISTENERNODE* node = event->listeners.Head(); node; node = event->listeners.Next(node))
      ++count;
    // The list is walked twice, first to learn the size and then to fill, so nothing may link or
    // unlink a node in between.
    m_handles = count <= SNAPSHOT_STACK ? m_stack : static_cast<uint64_t*>(YMEMALLOC(count * sizeof(uint64_t)));
    for (EVENTLISTENERNODE* node = event->listeners.Head(); node; node = event->listeners.Next(node))
      m_handles[m_count++] = node->m_object->GetScriptHandle();
  }
  ~CListenerSnapshot() {
    if (m_handles != m_stack)
      YMEMFREE(m_handles);
  }
  // A copy would free the same heap block twice, or point into the stack array of the snapshot it
  // came from.
  CListenerSnapshot(const CListenerSnapshot&)            = delete;
  CListenerSnapshot& operator=(const CListenerSnapshot&) = delete;

  uint32_t Count() const           { return m_count; }
  uint64_t Handle(uint32_t i) const { return m_handles[i]; }

private:
  uint64_t  m_stack[SNAPSHOT_STACK];
  uint64_t* m_handles;
  uint32_t  m_count = 0;
};

// Null for an index outside the table and for an event without a name; both are reported, and the
// signal is then dropped.
FrameScript_EventObject* CheckedEvent(uint32_t index) {
  YASSERT(index < s_scriptEvents.Count());
  if (index >= s_scriptEvents.Count())
    return nullptr;
  FrameScript_EventObject* event = s_scriptEvents.Data()[index];
  if (!event->name) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, "s_scriptEvents[index].name", 0, 1);
    return nullptr;
  }
  return event;
}

// The next listener of the snapshot that still exists and still listens; null at the end or
// when a handler replaced the event table.
FrameScript_Object* NextListener(const CListenerSnapshot& snapshot, uint32_t* at, uint32_t index, uint32_t serial) {
  // The serial is compared before each step: once the table was replaced, the same index may stand
  // for another event, so the delivery ends.
  while (*at < snapshot.Count() && serial == s_eventsSerial) {
    // The position moves on before the checks, so a listener that is gone or has unregistered is
    // passed over and not tried again.
    FrameScript_Object* object = FrameScript_ResolveHandle(snapshot.Handle((*at)++));
    if (object && FrameScriptEvents::Listens(object, index))
      return object;
  }
  return nullptr;
}

// The event's name for the run: the table may change under the handlers, so it is copied.
void CopyName(const FrameScript_EventObject* event, char* buffer, size_t size) {
  YStrCopy(buffer, event->name, size);
}

}  // namespace

// ---- listener bookkeeping ----------------------------------------------------------------------
int FrameScriptEvents::Register(FrameScript_Object* object, const char* name) {
  YASSERT(name && *name);
  if (!name || !*name)
    return 0;
  int index = FindEvent(name);
  if (index < 0)
    return 0;
  // Registering twice succeeds without a second node; otherwise the object's handler would run
  // twice for one signal.
  if (NodeOf(object->m_events, (uint32_t)index))
    return 1;
  EVENTLISTENERNODE* node = new (YMEMALLOC(sizeof(EVENTLISTENERNODE))) EVENTLISTENERNODE;
  node->m_object          = object;
  node->m_event           = (uint32_t)index;
  // Linking before null appends, which keeps listeners in registration order. The node joins the
  // object's list too, so either side can reach it.
  s_scriptEvents.Data()[index]->listeners.Link(node, STPL_LINK_BEFORE, nullptr);
  object->m_events.Link(node, STPL_LINK_BEFORE, nullptr);
  return 1;
}

void FrameScriptEvents::Unregister(FrameScript_Object* object, const char* name) {
  YASSERT(name && *name);
  if (!name || !*name)
    return;
  int index = FindEvent(name);
  if (index < 0)
    return;
  if (EVENTLISTENERNODE* node = NodeOf(object->m_events, (uint32_t)index))
    DeleteNode(node);
}

void FrameScriptEvents::RemoveAll(FrameScript_Object* object) {
  // Deleting a node unlinks it from both lists, so the head moves on until the list is empty.
  while (EVENTLISTENERNODE* node = object->m_events.Head())
    DeleteNode(node);
}

bool FrameScriptEvents::Listens(FrameScript_Object* object, uint32_t index) {
  return NodeOf(object->m_events, index) != nullptr;
}

void FrameScriptInt_ReleaseEvents() {
  // One remaining listener keeps the whole table, since its node still refers to an event by index
  // and is linked into that event's list.
  for (uint32_t i = 0; i < s_scriptEvents.Count(); ++i)
    if (!s_scriptEvents.Data()[i]->listeners.IsEmpty())
      return;
  FrameScript_ClearScriptEvents();
}

// ---- the event table ---------------------------------------------------------------------------
void FrameScript_SetScriptEvents(const char* const* names, uint32_t count) {
  // Clearing comes first: it frees the old events and changes the serial, which ends deliveries
  // still running on the old table.
  FrameScript_ClearScriptEvents();
  s_scriptEvents.SetCount(count);
  for (uint32_t i = 0; i < count; ++i)
    s_scriptEvents.Data()[i] = NewEvent(names ? names[i] : nullptr);
}

uint32_t FrameScript_GetNumScriptEvents() { return s_scriptEvents.Count(); }

void FrameScript_ClearScriptEvents() {
  for (uint32_t i = 0; i < s_scriptEvents.Count(); ++i)
    DeleteEvent(s_scriptEvents.Data()[i]);
  s_scriptEvents.Clear();
  ++s_eventsSerial;
}

void FrameScript_SignalEvent(uint32_t index) {
  FrameScript_EventObject* event = CheckedEvent(index);
  if (!event)
    return;
  char name[256];
  CopyName(event, name, sizeof name);
  // Serial and snapshot are taken before the first handler runs. After that the event pointer is
  // not used again, as a handler may replace the table.
  uint32_t          serial = s_eventsSerial;
  CListenerSnapshot snapshot(event);
  uint32_t          at = 0;
  while (FrameScript_Object* object = NextListener(snapshot, &at, index, serial))
    object->RunOnEvent(name);
}

void FrameScript_SignalEventArgs(uint32_t index, const char* format, ...) {
  FrameScript_EventObject* event = CheckedEvent(index);
  if (!event)
    return;
  YPARAMCHECK(format, "args_fmt");
  lua_State* L = FrameScriptInt_Context();
  if (!L || event->listeners.IsEmpty())
    return;
  // The name and the arguments are pushed once and given to every listener.
  int top = lua_gettop(L);
  // Lua makes its own copy of the name, so no local buffer is needed here.
  lua_pushstring(L, event->name);
  va_list args;
  va_start(args, format);
  uint32_t count = FrameScriptInt_PushArgs(L, format, args);
  va_end(args);
  uint32_t          serial = s_eventsSerial;
  CListenerSnapshot snapshot(event);
  uint32_t          at = 0;
  {
    // The name is at top + 1 and the arguments start at top + 2. The inner block makes the run's
    // destructor clear the globals while its keys are still on the stack, before lua_settop cuts
    // it back.
    CFrameScriptEventRun run(L, top + 1, count);
    while (FrameScript_Object* object = NextListener(snapshot, &at, index, serial))
      if (object->m_onEvent)
        run.Run(object->m_onEvent, object);
  }
  lua_settop(L, top);
}
