/*
 * Tests the event API on a context that the fixture creates and makes current: registration,
 * priority order, posted messages, held keys and buttons, and argument checks. Handlers are plain
 * functions given a data pointer and a parameter, so they log to globals or statics that the tests
 * then compare. The hardest part is changing a handler list while it is being walked. A table
 * covers named cases, and random scripts then compare the real dispatcher with a simple list
 * model.
 */
#include "EvtTestSupport.h"

#include "YErr.h"

#include <cstring>
#include <functional>
#include <list>

using namespace evttest;

namespace {

constexpr uint32_t ID = EVENT_ID_NET_FIRST;   // an id nothing else raises

enum ACTION { GO, STOP, DROP_SELF_AND_NEXT, DROP_NEXT, ADD_HIGHER_AND_LOWER, NEST, ADD_LOWER_AND_NEST };

// One registration of Record. Its address is the handler's parameter, which tells Record which
// entry is running and tells the registrations apart on removal, as they share one function.
struct HANDLER {
  char     name;
  float    priority;
  ACTION   action;
  HANDLER* next = nullptr;   // for DROP_SELF_AND_NEXT and DROP_NEXT
};

std::string   g_log;
HANDLER       g_higher = {'H', 100.0f, GO};
HANDLER       g_lower  = {'L', -1.0f, GO};
EvtContext*   g_context;
int           g_nested;

int Record(const void*, void* param) {
  HANDLER* h = static_cast<HANDLER*>(param);
  g_log += h->name;
  switch (h->action) {
    case STOP:
      return 0;
    case DROP_SELF_AND_NEXT:
      EventUnregisterEx(ID, Record, h, 7);
      EventUnregisterEx(ID, Record, h->next, 7);
      return 1;
    case DROP_NEXT:
      EventUnregisterEx(ID, Record, h->next, 7);
      return 1;
    case ADD_HIGHER_AND_LOWER:
      EventRegisterEx(ID, Record, &g_higher, g_higher.priority);
      // The priority passed is 1.5, not the one in g_lower, to land between the entries at 2 and
      // 1. That is still ahead of the walk, so L gets called, while g_higher at 100 lies behind it
      // and does not: "aLb".
      EventRegisterEx(ID, Record, &g_lower, 1.5f);
      return 1;
    case NEST:
      // The counter lets the first call alone nest; without it the inner walk would call this
      // entry again and recurse without end.
      if (!g_nested++)
        EvtDispatch(g_context, ID, nullptr);
      return 1;
    case ADD_LOWER_AND_NEST:   // the outer walk holds its place before the inner one starts
      if (!g_nested++) {
        EventRegisterEx(ID, Record, &g_lower, 1.5f);
        EvtDispatch(g_context, ID, nullptr);
      }
      return 1;
    default:
      return 1;
  }
}

class EvtApi : public EvtFixture {
protected:
  void SetUp() override {
    EvtFixture::SetUp();
    m_handle = EventCreateContextEx(0, nullptr, nullptr, 10, 0);
    ASSERT_NE(m_handle, 0u);
    m_current = new CurrentContext(m_handle);
    g_context = m_current->Get();
    g_log.clear();
    g_nested = 0;
  }
  void TearDown() override {
    delete m_current;
    EvtFixture::TearDown();
  }
  HEVENTCONTEXT   m_handle = 0;
  CurrentContext* m_current = nullptr;
};

}  // namespace

TEST_F(EvtApi, DispatchOrderTable) {
  struct ROW {
    const char*          what;
    std::vector<HANDLER> handlers;   // registered in this order
    const char*          expected;
  };
  // In the nested rows the inner walk runs to its end before the outer one goes on. For "aabdbd",
  // a logs and nests, the inner walk logs a and b, b drops c, and d follows; the outer walk then
  // resumes with b and d. For "aabLcbLc", L is in place before the inner walk, giving a, then a b
  // L c, then b L c for the outer one.
  std::vector<ROW> rows = {
      {"descending priority", {{'d', 0, GO}, {'b', 7, GO}, {'a', 8, GO}, {'c', 1, GO}}, "abcd"},
      {"newest first among equals", {{'a', 0, GO}, {'b', 0, GO}, {'c', 0, GO}}, "cba"},
      {"0 stops", {{'a', 2, GO}, {'b', 1, STOP}, {'c', 0, GO}}, "ab"},
      {"unregister self and next", {{'a', 3, GO}, {'b', 2, DROP_SELF_AND_NEXT}, {'c', 1, GO}, {'d', 0, GO}}, "abd"},
      {"registered mid-dispatch", {{'a', 2, ADD_HIGHER_AND_LOWER}, {'b', 1, GO}}, "aLb"},
      {"nested dispatch", {{'a', 2, NEST}, {'b', 1, GO}}, "aabb"},
      {"removal inside a nested dispatch", {{'a', 3, NEST}, {'b', 2, DROP_NEXT}, {'c', 1, GO}, {'d', 0, GO}},
       "aabdbd"},
      {"nested dispatch passes the outer place", {{'a', 3, ADD_LOWER_AND_NEST}, {'b', 2, GO}, {'c', 1, GO}},
       "aabLcbLc"},
  };
  for (ROW& row : rows) {
    SCOPED_TRACE(row.what);
    for (size_t i = 0; i + 1 < row.handlers.size(); ++i)
      row.handlers[i].next = &row.handlers[i + 1];
    for (HANDLER& h : row.handlers)
      EventRegisterEx(ID, Record, &h, h.priority);
    g_log.clear();
    g_nested = 0;
    EvtDispatch(g_context, ID, nullptr);
    EXPECT_EQ(g_log, row.expected);
    // These flags leave the null parameter out of the comparison: the row's registrations all go,
    // g_higher and g_lower included, and the next row starts from an empty list.
    EventUnregisterEx(ID, Record, nullptr, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER);
    EXPECT_TRUE(g_context->m_handlers[ID].IsEmpty());
  }
}

TEST_F(EvtApi, UnregisterTakesOnlyNullParameterRegistrations) {
  HANDLER withParam = {'p', 0, GO};
  EventRegister(ID, [](const void*, void*) { g_log += 'n'; return 1; });
  EventRegisterEx(ID, Record, &withParam, 0.0f);
  EventRegister(ID, Record);   // null parameter: removed below
  // Must take the registration just made and spare withParam, which has the same function. Were
  // the null one left, Record would read through a null HANDLER.
  EventUnregister(ID, Record);
  EvtDispatch(g_context, ID, nullptr);
  EXPECT_EQ(g_log, "pn");
}

TEST_F(EvtApi, HeldKeysRepeatAndFocusForgetsThem) {
  static std::vector<uint32_t> ids;
  ids.clear();
  for (uint32_t id : {EVENT_ID_KEYDOWN, EVENT_ID_KEYREPEAT, EVENT_ID_KEYUP, EVENT_ID_MOUSEDOWN})
    EventRegisterEx(id, [](const void*, void* p) { ids.push_back((uint32_t)(uintptr_t)p); return 1; },
                    (void*)(uintptr_t)id, 0.0f);
  EvtKeyData key = {'A', 0, 1, 0};
  EvtDispatch(g_context, EVENT_ID_KEYDOWN, &key);
  // The key is already held, so this second key-down reaches the handlers as EVENT_ID_KEYREPEAT.
  EvtDispatch(g_context, EVENT_ID_KEYDOWN, &key);
  EXPECT_TRUE(EventIsKeyDown('A'));
  EvtDispatch(g_context, EVENT_ID_KEYUP, &key);
  EXPECT_FALSE(EventIsKeyDown('A'));
  EXPECT_EQ(ids, (std::vector<uint32_t>{EVENT_ID_KEYDOWN, EVENT_ID_KEYREPEAT, EVENT_ID_KEYUP}));

  EvtDispatch(g_context, EVENT_ID_KEYDOWN, &key);
  EvtMouseData mouse = {};
  mouse.button = EVENT_MOUSE_RIGHT;
  EvtDispatch(g_context, EVENT_ID_MOUSEDOWN, &mouse);
  // A mask of several buttons asks whether at least one is down: the pair is true although left
  // alone is false.
  EXPECT_TRUE(EventIsMouseButtonDown(EVENT_MOUSE_RIGHT | EVENT_MOUSE_LEFT));
  EXPECT_FALSE(EventIsMouseButtonDown(EVENT_MOUSE_LEFT));
  EvtFocusData focus = {0};
  EvtDispatch(g_context, EVENT_ID_FOCUS, &focus);
  EXPECT_FALSE(EventIsKeyDown('A'));
  EXPECT_FALSE(EventIsMouseButtonDown(EVENT_MOUSE_RIGHT));
}

namespace {
int g_ranDuringReport;
int DispatchingErrorHandler(uint32_t, const char*, const char*, int, const char*) {
  EvtDispatch(g_context, ID, nullptr);
  return 0;
}
}  // namespace

TEST_F(EvtApi, NothingDispatchesDuringAnErrorReport) {
  g_ranDuringReport = 0;
  EventRegister(ID, [](const void*, void*) { ++g_ranDuringReport; return 1; });
  YErrRegisterHandler(DispatchingErrorHandler);
  YREPORTINDEX("test", 5, 1);
  YErrRemoveHandler(DispatchingErrorHandler);
  EXPECT_EQ(g_ranDuringReport, 0);
  // The same dispatch now works, so the 0 above came from the report in progress and not from a
  // handler that was never registered.
  EvtDispatch(g_context, ID, nullptr);
  EXPECT_EQ(g_ranDuringReport, 1);
}

TEST_F(EvtApi, MessagesQueueScanAndProcessOneByOne) {
  static std::vector<std::string> seen;
  seen.clear();
  EventRegister(ID, [](const void* data, void*) { seen.push_back(static_cast<const char*>(data)); return 1; });
  // Handle 0 means the current context, so these posts all go to one queue. The sizes count the
  // terminating zero, as the handler reads the payload as a string.
  EXPECT_EQ(EventPostMessage(0, ID, "one", 4), 1);
  EXPECT_EQ(EventPostMessage(m_handle, ID, "two", 4), 1);
  EXPECT_EQ(EventPostMessage(0, ID, nullptr, 0), 1);
  EXPECT_TRUE(EvtIsMessagePending(0));

  // Scanning keeps the queue, and posts made while it scans go behind the scanned ones.
  EXPECT_EQ(EventScanMessages(
                [](uint32_t id, const void* data, void*) {
                  EXPECT_EQ(id, ID);
                  EXPECT_NE(data, nullptr);
                  static int once;
                  if (!once++)
                    EventPostMessage(0, ID, "late", 5);
                },
                nullptr),
            1);
  EvtMessage* empty = g_context->m_queue.Next(g_context->m_queue.Next(g_context->m_queue.Head()));
  ASSERT_NE(empty, nullptr);
  EXPECT_GE(empty->m_size, EVT_MESSAGE_HEADER + 4);
  memcpy(empty->m_data, "nul", 4);   // the 0-byte message's payload holds at least 4 bytes

  // The result says whether more messages remain, not whether one was handled. Of four queued, the
  // first three calls return 1, the fourth handles "late" and returns 0, and the fifth finds
  // nothing.
  EXPECT_EQ(EvtProcessOneMessage(0), 1);
  EXPECT_EQ(EvtProcessOneMessage(0), 1);
  EXPECT_EQ(EvtProcessOneMessage(0), 1);
  EXPECT_EQ(EvtProcessOneMessage(0), 0);
  EXPECT_EQ(EvtProcessOneMessage(0), 0);
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "nul", "late"}));
  EXPECT_FALSE(EvtIsMessagePending(0));
}

TEST_F(EvtApi, UnknownHandlesAndThreadsWithoutContextDoNothing) {
  EXPECT_EQ(EventPostMessage(m_handle + 1000, ID, "x", 1), 0);
  EXPECT_EQ(EventGetIdleTime(m_handle + 1000), 0u);
  EXPECT_EQ(EventGetIdleTime(0), 10u);
  EXPECT_EQ(EventGetCurrentContext(), m_handle);
  // From here the thread has no current context, so the calls below must return 0 or change
  // nothing. g_context still points at the context, which lets the test look inside it.
  PropSelectContext(nullptr);
  EXPECT_EQ(EventGetCurrentContext(), 0u);
  EventRegister(ID, Record);
  EXPECT_TRUE(g_context->m_handlers[ID].IsEmpty());
  EXPECT_EQ(EventPostMessage(0, ID, "x", 1), 0);
  EXPECT_EQ(EventScanMessages([](uint32_t, const void*, void*) {}, nullptr), 0);
  EXPECT_EQ(EventSetTimer(10, [](const EvtIdleData*, void*) {}, nullptr), 0u);
  EXPECT_EQ(EventIsKeyDown('A'), 0);
  EXPECT_EQ(EventIsContextInteractive(), 0);
  EventCloseCurrentContext();
  EXPECT_EQ(g_context->m_state, EVT_STATE_RUNNING);
}

TEST_F(EvtApi, BadArgumentsAreFatalAndNameTheArgument) {
  EXPECT_DEATH(EventRegister(EVENTIDS, Record), "id < EVENTIDS");
  // As a signed 32-bit number this is -1, so the lower bound is the one that fails.
  EXPECT_DEATH(EventRegisterEx(0xFFFFFFFF, Record, nullptr, 0.0f), "id >= 0");
  EXPECT_DEATH(EventRegister(ID, nullptr), "handler");
  EXPECT_DEATH(EventScanMessages(nullptr, nullptr), "scanner");
  EXPECT_DEATH(EvtDispatch(nullptr, ID, nullptr), "context");
  EXPECT_DEATH(EventPostMessage(0, EVENTIDS, nullptr, 0), "id < EVENTIDS");
  // The largest size_t: a header size added to it would wrap round to a small number.
  EXPECT_DEATH(EventPostMessage(0, ID, nullptr, (size_t)-1), "bytes");
}

// ---- the walk against a cursor walk ----------------------------------------------------------
// A reference dispatcher that links a cursor record at the head and moves it behind each record
// it takes, skipping other cursors. Random scripts of registrations, removals (a handler's own
// among them), nested dispatches and stops, run on both, must call the same handlers in the same
// order. Each call runs up to two actions, so a handler can remove itself and then register or
// dispatch again.
namespace {

enum SCRIPTACTION { A_NONE, A_REGISTER, A_UNREGISTER, A_UNREGISTER_SELF, A_NEST };
struct SCRIPTSTEP {
  SCRIPTACTION action[2];
  float        priority;
  uint32_t     pick;
  bool         stop;
};

// State of one run over a script. Names are handed out in order from 0, so as long as both
// dispatchers behave alike, a name means the same registration in both logs. Each call uses up one
// step, whatever its depth.
struct SCRIPTRUN {
  const std::vector<SCRIPTSTEP>* script;
  size_t                         calls = 0;
  int                            depth = 0;
  uintptr_t                      nextName = 0;
  std::vector<uintptr_t>         log;
  // The step for the next call; past the script every handler just goes on.
  SCRIPTSTEP Next() {
    return calls < script->size() ? (*script)[calls++] : SCRIPTSTEP{{A_NONE, A_NONE}, 0, 0, false};
  }
};

// The two dispatchers behind one interface, so one interpreter runs the scripts on both.
class SCRIPTTARGET {
public:
  virtual void Register(float priority) = 0;
  virtual void Unregister(uintptr_t name) = 0;
  virtual void Dispatch() = 0;
};

bool RunStep(SCRIPTRUN* run, SCRIPTTARGET* target, uintptr_t self) {
  run->log.push_back(self);
  // Taken before the actions run, so that calls made by a nested dispatch use the steps after this
  // one.
  SCRIPTSTEP step = run->Next();
  for (SCRIPTACTION action : step.action) {
    switch (action) {
      case A_REGISTER:
        target->Register(step.priority);
        break;
      case A_UNREGISTER:
        // nextName is at least 5 here, since five registrations precede the first dispatch. The
        // name picked may already be gone, and then nothing is removed.
        target->Unregister(step.pick % run->nextName);
        break;
      case A_UNREGISTER_SELF:
        target->Unregister(self);
        break;
      case A_NEST:
        // At most three dispatches nest inside the outer one, which bounds the recursion.
        if (run->depth < 3) {
          ++run->depth;
          target->Dispatch();
          --run->depth;
        }
        break;
      default:
        break;
    }
  }
  return !step.stop;
}

// Scripted's parameter holds just the name, so the run and target come from these two, which must
// be set before the real dispatch.
SCRIPTRUN*    g_run;
SCRIPTTARGET* g_target;

int Scripted(const void*, void* param) {
  return RunStep(g_run, g_target, (uintptr_t)param) ? 1 : 0;
}

class RealTarget : public SCRIPTTARGET {
public:
  explicit RealTarget(SCRIPTRUN* run) : m_run(run) {}
  void Register(float priority) override { EventRegisterEx(ID, Scripted, (void*)m_run->nextName++, priority); }
  void Unregister(uintptr_t name) override { EventUnregisterEx(ID, Scripted, (void*)name, 7); }
  void Dispatch() override { EvtDispatch(g_context, ID, nullptr); }
private:
  SCRIPTRUN* m_run;
};

struct MODELREC {
  uintptr_t name;
  float     priority;
  bool      cursor;
};

class CursorModel : public SCRIPTTARGET {
public:
  explicit CursorModel(SCRIPTRUN* run) : m_run(run) {}
  // Stops at the first record whose priority is not higher, which puts the newest first among
  // equals. Cursors are stepped over, so the new record lands ahead of a walk waiting at that
  // spot: with 5, cursor, 3 in the list, a 4 goes between the cursor and 3 and gets called.
  void Register(float priority) override {
    auto at = m_list.begin();
    while (at != m_list.end() && (at->cursor || at->priority > priority))
      ++at;
    m_list.insert(at, {m_run->nextName++, priority, false});
  }
  void Unregister(uintptr_t name) override {
    // Cursors carry name 0, as does the first real record, so without the cursor test a removal of
    // 0 would erase the cursors of running walks.
    m_list.remove_if([name](const MODELREC& r) { return !r.cursor && r.name == name; });
  }
  void Dispatch() override {
    m_list.push_front({0, 0, true});
    auto cursor = m_list.begin();
    for (;;) {
      auto next = std::next(cursor);
      if (next == m_list.end())
        break;
      // Done before the call, because the handler may erase its own record. next is not used after
      // RunStep, while the cursor's iterator survives changes elsewhere in the list.
      m_list.splice(std::next(next), m_list, cursor);   // the cursor moves behind the record
      if (next->cursor)
        continue;
      if (!RunStep(m_run, this, next->name))
        break;
    }
    m_list.erase(cursor);
  }
private:
  SCRIPTRUN*          m_run;
  std::list<MODELREC> m_list;
};

}  // namespace

TEST_F(EvtApi, WalkCallsWhatACursorWalkCalls) {
  uint32_t seed = 12345;
  // A linear congruential generator with a fixed seed, so a failing scenario can be repeated. The
  // low 8 bits are dropped, as they repeat with short periods.
  auto rnd = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  auto action = [&rnd] {
    uint32_t r = rnd() % 12;   // mostly nothing, so the walks get somewhere
    // Of twelve values, 0-4 do nothing, 5-6 register, 7-8 unregister, 9 removes the handler itself
    // and 10-11 nest.
    return r < 5 ? A_NONE : r < 7 ? A_REGISTER : r < 9 ? A_UNREGISTER : r < 10 ? A_UNREGISTER_SELF : A_NEST;
  };
  for (int scenario = 0; scenario < 500; ++scenario) {
    std::vector<SCRIPTSTEP> script;
    for (int i = 0; i < 80; ++i)
      script.push_back({{action(), action()}, (float)(rnd() % 5), rnd(), rnd() % 16 == 0});
    // Five starting priorities from 0 to 4, so ties are common. Both runs register them in the
    // same order and so give them the names 0 to 4.
    std::vector<float> priorities;
    for (int i = 0; i < 5; ++i)
      priorities.push_back((float)(rnd() % 5));

    SCRIPTRUN  real;
    RealTarget realTarget(&real);
    real.script = &script;
    g_run       = &real;
    g_target    = &realTarget;
    for (float p : priorities)
      realTarget.Register(p);
    realTarget.Dispatch();
    // A script may leave handlers behind, and the next scenario needs an empty list.
    EventUnregisterEx(ID, Scripted, nullptr, EVENT_UNREGISTER_ID | EVENT_UNREGISTER_HANDLER);
    ASSERT_TRUE(g_context->m_handlers[ID].IsEmpty());

    SCRIPTRUN   model;
    CursorModel cursorModel(&model);
    model.script = &script;
    for (float p : priorities)
      cursorModel.Register(p);
    cursorModel.Dispatch();

    ASSERT_EQ(real.log, model.log) << "scenario " << scenario;
  }
}
