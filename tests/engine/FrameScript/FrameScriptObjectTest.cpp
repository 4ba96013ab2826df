// Script objects, method tables, handler runs with "this" and "arg1".., and script events.
#include "FrameScript/FrameScript_Object.h"

#include "TestSupport.h"
#include "YFile2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Runs short scripts against TestObject instances whose methods come from tables registered per
// class, and reads the outcome back from script globals, from fields of the objects and from
// g_errors. The fixture starts the host, registers native helpers, hands over the method tables
// and the event list, and takes it all down again after each test. Events are registered by name
// but signalled by their index in s_events. DropListener, AddLate and FireA are called from inside
// handlers, so that a delivery is changed or re-entered while it runs. Objects live inside a test
// body and are therefore gone before TearDown destroys the script context.
std::vector<std::string> g_errors;

// lua_tostring gives null for a value that is neither string nor number, and a std::string must
// not be built from null, hence the substitute text.
int RecordError(lua_State* L) {
  g_errors.push_back(lua_tostring(L, 1) ? lua_tostring(L, 1) : "<no text>");
  return 0;
}

// An object of one of the built-in classes, named or not.
class TestObject : public FrameScript_Object {
public:
  // A named object registers itself, so its lua_registered starts at 1. With a null name nothing
  // is registered and GetName later answers null. Registration stands in the body, when m_name and
  // m_class are already set.
  TestObject(const char* name, FRAMESCRIPT_SIMPLECLASS cls) : m_name(name ? name : ""), m_class(cls) {
    if (name)
      RegisterScriptObject(name);
  }
  // Undoes just the registration made by the constructor. The base class insists that
  // lua_registered is zero by the time it is destroyed, so a test that adds another name, such as
  // "Alias", has to remove it itself.
  ~TestObject() override {
    if (!m_name.empty() && lua_registered)
      UnregisterScriptObject(m_name.c_str());
  }
  const char* GetName() override { return m_name.empty() ? nullptr : m_name.c_str(); }
  const FrameScript_Class* GetScriptClass() override { return FrameScript_GetSimpleClass(m_class); }

  std::string             m_name;
  FRAMESCRIPT_SIMPLECLASS m_class;
  // Raised by Frame_Show, which lets a test tell which object a script's call really reached.
  int                     m_shows = 0;
};

// Turns the first argument of a method call into its object. Callers use the result unchecked,
// which works because a wrong argument raises a script error instead of returning. Button and
// check button objects pass too, as their class chain includes the frame class; a texture does
// not. The cast holds because the objects registered here are TestObjects.
TestObject* FrameThis(lua_State* L) {
  return static_cast<TestObject*>(FrameScript_GetObjectThis(L, FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME)));
}

int Frame_Show(lua_State* L) {
  ++FrameThis(L)->m_shows;
  return 0;
}

int Frame_GetName(lua_State* L) {
  lua_pushstring(L, FrameThis(L)->m_name.c_str());
  return 1;
}

// Lets a script see how many registrations its object holds at that moment, including the one a
// running handler adds.
int Frame_Count(lua_State* L) {
  lua_pushnumber(L, FrameThis(L)->lua_registered);
  return 1;
}

// GetObjectThis is called for its type check alone: it raises the error when the argument is not a
// button or something derived from one.
int Button_Click(lua_State* L) {
  FrameScript_GetObjectThis(L, FrameScript_GetSimpleClass(FRAMESCRIPT_BUTTON));
  lua_pushstring(L, "clicked");
  return 1;
}

int Texture_SetTexture(lua_State* L) {
  FrameScript_GetObjectThis(L, FrameScript_GetSimpleClass(FRAMESCRIPT_TEXTURE));
  return 0;
}

// The lengths of these tables are written out by hand in SetUp (3, 1 and 1), so an added entry
// goes unnoticed until the count there is raised too.
const FrameScript_Method s_frameMethods[]   = {{"Show", Frame_Show}, {"GetName", Frame_GetName}, {"Count", Frame_Count}};
const FrameScript_Method s_buttonMethods[]  = {{"Click", Button_Click}};
const FrameScript_Method s_textureMethods[] = {{"SetTexture", Texture_SetTexture}};

// The position is the event number: 0 is EVENT_A, 1 is EVENT_B and 3 is EVENT_C. The null at 2 is
// a gap without a name, which FatalChecks signals on purpose.
const char* const s_events[] = {"EVENT_A", "EVENT_B", nullptr, "EVENT_C"};

std::vector<TestObject*> g_toDrop;   // objects a handler unregisters from EVENT_A

// Meant to be called by a handler of EVENT_A, so the listener list shrinks while it is being
// walked.
int DropListener(lua_State*) {
  for (TestObject* object : g_toDrop)
    object->UnregisterScriptEvent("EVENT_A");
  return 0;
}

TestObject* g_late;   // registered for EVENT_A by a handler

int AddLate(lua_State*) {
  g_late->RegisterScriptEvent("EVENT_A");
  return 0;
}

// Starts a second delivery inside the one that is running, which is how the tests get nested
// values of "this" and "event".
int FireA(lua_State*) {
  FrameScript_SignalEvent(0);
  return 0;
}

class FrameScriptObjects : public testing::Test {
protected:
  void SetUp() override {
    // The base path has to point at the temporary directory before the host starts, because the
    // host looks for its compat script under it.
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    g_errors.clear();
    FrameScript_Initialize();
    L = FrameScript_GetContext();
    FrameScript_RegisterFunction("_ERRORMESSAGE", RecordError);
    FrameScript_RegisterFunction("DropListener", DropListener);
    FrameScript_RegisterFunction("AddLate", AddLate);
    FrameScript_RegisterFunction("FireA", FireA);
    // The tables are handed over first and registered afterwards. The same order is needed when a
    // test swaps a table, with an unregister in front, since registering a name that is already in
    // a hash is fatal.
    FrameScript_SetSimpleMethods(FRAMESCRIPT_FRAME, s_frameMethods, 3);
    FrameScript_SetSimpleMethods(FRAMESCRIPT_BUTTON, s_buttonMethods, 1);
    FrameScript_SetSimpleMethods(FRAMESCRIPT_TEXTURE, s_textureMethods, 1);
    RegisterSimpleFrameScriptMethods();
    FrameScript_SetScriptEvents(s_events, 4);
  }
  // Runs SetUp backwards: the event list and the method tables go while the script context still
  // exists.
  void TearDown() override {
    FrameScript_ClearScriptEvents();
    UnregisterSimpleFrameScriptMethods();
    FrameScript_Destroy();
    YFileRescanBaseDir();   // the loose-file table of the data directory is not kept past the test
  }
  // Gives 1 when the text compiled and ran to its end, 0 when either step failed.
  int Run(const char* script) { return FrameScript_ExecuteString(script, "test"); }
  // Copies the text at once, so the result does not depend on how long the script string lives. A
  // global that yields no text reads as "nil", which a global holding the word "nil" would do as
  // well.
  std::string Global(const char* name) {
    const char* text = nullptr;
    return FrameScript_GetGlobalString(name, &text) ? text : "nil";
  }
  // Searches for a part of the message, because most script errors carry the chunk's name and line
  // in front, and looks through everything recorded since g_errors was last cleared.
  bool ErrorHas(const char* text) const {
    for (const std::string& e : g_errors)
      if (e.find(text) != std::string::npos)
        return true;
    return false;
  }

  TempDir    m_dir;
  lua_State* L = nullptr;
};

TEST_F(FrameScriptObjects, TablesAndTheirRegistrations) {
  TestObject unnamed(nullptr, FRAMESCRIPT_FRAME);
  // With a null name the call adds no registration and leaves the object's table on the stack, so
  // two calls leave two tables to compare and pop.
  unnamed.RegisterScriptObject(nullptr);
  unnamed.RegisterScriptObject(nullptr);
  EXPECT_FALSE(lua_rawequal(L, -1, -2)) << "an unregistered object gets a new table on each push";
  EXPECT_EQ(unnamed.lua_registered, 0);
  EXPECT_EQ(unnamed.m_tableRef, FRAMESCRIPT_NOREF);
  lua_pop(L, 2);

  // The constructor's registration makes the object keep one table, so a push with a null name now
  // yields the very table that the global Frame1 holds.
  TestObject named("Frame1", FRAMESCRIPT_FRAME);
  named.RegisterScriptObject(nullptr);
  lua_getfield(L, LUA_GLOBALSINDEX, "Frame1");
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pop(L, 2);
  named.RegisterScriptObject("Alias");
  EXPECT_EQ(named.lua_registered, 2);
  EXPECT_EQ(Run("same = Alias == Frame1 and 'yes' or 'no'"), 1);
  EXPECT_EQ(Global("same"), "yes");
  // Needed before the object dies: the destructor removes only "Frame1", and a count still at 1
  // would end the program.
  named.UnregisterScriptObject("Alias");
  EXPECT_EQ(Run("Frame1:Show() Frame1:Show()"), 1);
  EXPECT_EQ(named.m_shows, 2);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(FrameScriptObjects, MethodLookup) {
  TestObject frame("Frame1", FRAMESCRIPT_FRAME);
  TestObject button("Button1", FRAMESCRIPT_BUTTON);
  TestObject check("Check1", FRAMESCRIPT_CHECKBUTTON);
  TestObject texture("Tex1", FRAMESCRIPT_TEXTURE);
  // The rows separate three failures: no object passed at all, a method name that the class chain
  // lacks, and a table that is not an object of the wanted class. An unknown key on a live object
  // reads as nil without an error.
  struct Row {
    const char* script;
    const char* error;   // null: runs
  } rows[] = {
    {"Frame1.Show()", "Attempt to find 'this' in non-table object (used '.' instead of ':' ?)"},
    {"Frame1:show()", "attempt to call method 'show' (a nil value)"},
    {"Button1:Show() r = Button1:Click()", nullptr},
    {"Check1:Show() r = Check1:Click()", nullptr},
    {"Tex1:SetTexture()", nullptr},
    {"Tex1:Show()", "attempt to call method 'Show' (a nil value)"},
    {"Frame1.Show(Tex1)", "Attempt to use an object that no longer exists or has the wrong type"},
    {"Frame1.Show({})", "Attempt to use an object that no longer exists or has the wrong type"},
    {"r = Frame1[{}] == nil and Frame1.nothing == nil", nullptr},
    // fail is not defined: calling it fails the run
    {"if not (Frame1[5] == nil and Frame1[true] == nil and Frame1.Show == Frame1['Show']) then fail() end", nullptr},
    {"if not (Check1.Click and Check1.Show == Frame1.Show and Tex1.Show == nil) then fail() end", nullptr},
  };
  for (const Row& row : rows) {
    g_errors.clear();
    EXPECT_EQ(Run(row.script), row.error ? 0 : 1) << row.script;
    if (row.error) {
      EXPECT_TRUE(ErrorHas(row.error)) << row.script << ": " << (g_errors.empty() ? "" : g_errors[0]);
    }
  }
  // One Show each through Button1 and Check1, both served by the frame's method. The calls that
  // failed must not have been counted anywhere.
  EXPECT_EQ(button.m_shows + check.m_shows, 2);
}

TEST_F(FrameScriptObjects, MethodTablesRegisterAgainAfterUnregistering) {
  TestObject frame("Frame1", FRAMESCRIPT_FRAME);
  // A second round shows that unregistering leaves nothing behind that would upset the next
  // registration. Only one call per round succeeds, hence the 2 expected below.
  for (int round = 0; round < 2; ++round) {
    UnregisterSimpleFrameScriptMethods();
    EXPECT_EQ(Run("Frame1:Show()"), 0);
    RegisterSimpleFrameScriptMethods();
    EXPECT_EQ(Run("Frame1:Show()"), 1);
  }
  EXPECT_EQ(frame.m_shows, 2);
  FrameScript_MethodHash hash;
  // Names that differ only in case are separate entries, so both go into one hash. "SHOW" matches
  // neither and pushes nothing, which is why a single pop follows.
  const FrameScript_Method cased[] = {{"Show", Frame_Show}, {"show", Frame_GetName}};
  FrameScript_RegisterMethods(cased, 2, &hash);
  EXPECT_EQ(FrameScript_PushMethod(L, "show", &hash), 1);
  EXPECT_EQ(FrameScript_PushMethod(L, "SHOW", &hash), 0);
  lua_pop(L, 1);
  // "Show" is already in the hash, and a duplicate is fatal. The death test runs in a child
  // process, so the hash here stays as it was.
  EXPECT_DEATH(FrameScript_RegisterMethods(cased, 1, &hash), "!entry");
  FrameScript_UnregisterMethods(&hash);
}

// The plain lookup: each class of the chain asked in turn.
bool PushThroughChain(lua_State* L, FrameScript_Object& object, const char* name) {
  // Starts at the object's own class and moves to the base, so the most derived method wins. A hit
  // leaves one function on the stack, a miss leaves the stack alone. Classes without a hash are
  // passed over.
  for (const FrameScript_Class* cls = object.GetScriptClass(); cls; cls = cls->base)
    if (cls->hash && FrameScript_PushMethod(L, name, cls->hash))
      return true;
  return false;
}

// A lookup repeated with the same name text answers from the remembered line: it must push what
// the chain walk pushes, also once the text at that address reads another name and once the
// method tables were registered again with other functions.
TEST_F(FrameScriptObjects, RepeatedMethodLookupsMatchTheChainWalk) {
  TestObject frame(nullptr, FRAMESCRIPT_FRAME);
  TestObject check(nullptr, FRAMESCRIPT_CHECKBUTTON);
  TestObject texture(nullptr, FRAMESCRIPT_TEXTURE);
  // One buffer serves all lookups, so the address stays the same while the text changes. The names
  // are copied in unchecked: the longest, "SetTexture", takes 11 of the 16 bytes with its
  // terminator.
  char name[16];
  auto same = [&](FrameScript_Object& object, const char* text) {
    strcpy(name, text);
    bool plain = PushThroughChain(L, object, name);
    // The first pass may have to walk the chain and the second can answer from what was
    // remembered. Each result is compared with the function the plain walk left just below it,
    // then popped.
    for (int pass = 0; pass < 2; ++pass) {
      EXPECT_EQ(object.GetScriptMethod(L, name), plain ? 1 : 0) << text << " pass " << pass;
      if (plain) {
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << text << " pass " << pass;
        lua_pop(L, 1);
      }
    }
    if (plain)
      lua_pop(L, 1);
  };
  const char* rows[] = {"Show", "Count", "show", "Click", "SetTexture", "Nothing", "GetName", ""};
  // Round 0 asks with the usual tables and then installs the swapped ones; round 1 asks again, so
  // "Count" must now give Frame_Show, and afterwards puts the usual frame table back.
  for (int round = 0; round < 2; ++round) {
    for (const char* row : rows) {
      same(frame, row);
      same(check, row);
      same(texture, row);
    }
    // The same names, now served by other functions.
    UnregisterSimpleFrameScriptMethods();
    // Only the frame's table is replaced. The button and texture tables stay set and come back
    // with the next registration.
    static const FrameScript_Method swapped[] = {{"Show", Frame_Count}, {"Count", Frame_Show}, {"GetName", Frame_Show}};
    FrameScript_SetSimpleMethods(FRAMESCRIPT_FRAME, round ? s_frameMethods : swapped, 3);
    RegisterSimpleFrameScriptMethods();
  }
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(FrameScriptObjects, ThisFollowsTheInnermostHandler) {
  TestObject x("X", FRAMESCRIPT_FRAME);
  TestObject y("Y", FRAMESCRIPT_FRAME);
  int        ref = 0;
  // this:Count() gives 2 during the run: one registration for the name "X" and one held by the run
  // itself. Once the run is over, lua_registered is back at 1.
  FrameScript_SetHandler(&ref, "count = this:Count() name = this:GetName()", "h");
  FrameScript_Execute(ref, &x);
  EXPECT_EQ(Global("count"), "2");
  EXPECT_EQ(Global("name"), "X");
  EXPECT_EQ(x.lua_registered, 1);
  EXPECT_EQ(Global("this"), "nil");
  // Global answers "nil" whenever it gets no text, so the stack is asked whether "this" really is
  // nil.
  lua_getfield(L, LUA_GLOBALSINDEX, "this");
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  // A null script drops the handler and sets the reference back to 0, the value for no handler.
  FrameScript_SetHandler(&ref, nullptr, "h");
  EXPECT_EQ(ref, 0);

  y.SetOnEventHandler("inner = this:GetName() .. event");
  y.RegisterScriptEvent("EVENT_A");
  // After the nested EVENT_A, "this" is X again, but "event" is not brought back: the inner
  // delivery cleared it, so outerEvent becomes "nil".
  x.SetOnEventHandler("FireA() after = this:GetName() outerEvent = event or 'nil'");
  x.RegisterScriptEvent("EVENT_B");
  FrameScript_SignalEvent(1);
  EXPECT_EQ(Global("inner"), "YEVENT_A");
  EXPECT_EQ(Global("after"), "X");
  EXPECT_EQ(Global("outerEvent"), "nil");
  EXPECT_EQ(Global("event"), "nil");
  x.UnregisterScriptEvent("EVENT_B");
  y.UnregisterScriptEvent("EVENT_A");
}

// Each listener sees the event and its arguments as sent, whatever the one before it did to the
// globals; a nested event leaves the arguments alone and gives "this" back.
TEST_F(FrameScriptObjects, EventArgumentsAreSetAfreshForEachListener) {
  TestObject x("X", FRAMESCRIPT_FRAME), y("Y", FRAMESCRIPT_FRAME), z("Z", FRAMESCRIPT_FRAME);
  y.SetOnEventHandler("inner = this:GetName() .. event");
  y.RegisterScriptEvent("EVENT_A");
  x.SetOnEventHandler("seen = (seen or '') .. this:GetName() .. arg1 .. arg2 .. event"
                      " arg1 = 'changed' arg2 = nil event = nil this = nil");
  z.SetOnEventHandler("FireA() seen = seen .. this:GetName() .. arg1 .. arg2 .. (event or 'nil')");
  x.RegisterScriptEvent("EVENT_B");
  z.RegisterScriptEvent("EVENT_B");
  // X appends "X7sEVENT_B" and then wipes the globals. Z still finds all of them set, but its own
  // FireA clears "event" before it appends, which gives "Z7snil".
  FrameScript_SignalEventArgs(1, "%d%s", 7, "s");
  EXPECT_EQ(Global("seen"), "X7sEVENT_BZ7snil");
  EXPECT_EQ(Global("inner"), "YEVENT_A");
  for (const char* name : {"this", "event", "arg1", "arg2"})
    EXPECT_EQ(Global(name), "nil") << name;
  EXPECT_EQ(x.lua_registered, 1);   // its name only
  EXPECT_EQ(lua_gettop(L), 0);
  x.UnregisterScriptEvent("EVENT_B");
  z.UnregisterScriptEvent("EVENT_B");
  y.UnregisterScriptEvent("EVENT_A");
}

// A metatable that native code gives the globals while one listener runs is honoured when the
// next listener's globals are set: event, arg1 and this, cleared by the first handler, pass
// through its __newindex.
std::string g_newindexLog;

// Called with the table, the key and the value at 1, 2 and 3. The raw store takes the key and the
// value and bypasses the metatable; an ordinary store would call this function again without end.
int LoggedNewIndex(lua_State* L) {
  g_newindexLog += std::string(lua_tostring(L, 2)) + ";";
  lua_rawset(L, 1);
  return 0;
}

int WatchGlobals(lua_State* L) {
  lua_newtable(L);
  lua_pushcfunction(L, LoggedNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, LUA_GLOBALSINDEX);
  return 0;
}

TEST_F(FrameScriptObjects, AMetatableOnTheGlobalsIsSeenByTheNextListener) {
  FrameScript_RegisterFunction("WatchGlobals", WatchGlobals);
  g_newindexLog.clear();
  TestObject x("X", FRAMESCRIPT_FRAME), y("Y", FRAMESCRIPT_FRAME);
  // __newindex runs only for keys that are absent, so the handler first clears the three globals
  // that the host is about to set for Y.
  x.SetOnEventHandler("event = nil arg1 = nil this = nil WatchGlobals()");
  y.SetOnEventHandler("seen = this:GetName() .. arg1 .. event");
  x.RegisterScriptEvent("EVENT_A");
  y.RegisterScriptEvent("EVENT_A");
  FrameScript_SignalEventArgs(0, "%s", "a");
  EXPECT_EQ(Global("seen"), "YaEVENT_A");
  // The first three entries are the host's stores in their order; "seen" is the assignment in Y's
  // own handler.
  EXPECT_EQ(g_newindexLog, "event;arg1;this;seen;");
  lua_pushnil(L);
  lua_setmetatable(L, LUA_GLOBALSINDEX);
  for (const char* name : {"this", "event", "arg1"})
    EXPECT_EQ(Global(name), "nil") << name;
  x.UnregisterScriptEvent("EVENT_A");
  y.UnregisterScriptEvent("EVENT_A");
}

TEST_F(FrameScriptObjects, ExecuteArgsSetsAndClearsTheSlots) {
  TestObject frame("Frame1", FRAMESCRIPT_FRAME);
  int        ref = FrameScript_CompileFunction(
    "a1 = arg1 a2 = arg2 == nil and 'nil' or arg2 a3 = arg3 a9 = arg9 or 'nil' a10 = arg10 or 'nil'"
    " who = this and this:GetName() or 'none'",
    "args");
  // A null string becomes nil yet still takes its slot, so 2.5 arrives as arg3. The cast gives the
  // variadic call an argument of the type that %s reads.
  FrameScript_ExecuteArgs(ref, &frame, "%d%s%f", 5, (const char*)nullptr, 2.5);
  EXPECT_EQ(Global("a1"), "5");
  EXPECT_EQ(Global("a2"), "nil");
  EXPECT_EQ(Global("a3"), "2.5");
  EXPECT_EQ(Global("who"), "Frame1");
  for (const char* name : {"arg1", "arg2", "arg3"})
    EXPECT_EQ(Global(name), "nil") << name;

  // Twelve values are passed but there are only nine slots: arg9 is 9 and arg10 stays unset.
  // Without an object the run has no "this".
  FrameScript_ExecuteArgs(ref, nullptr, "%d %d %d %d %d %d %d %d %d %d %d %d", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(Global("a9"), "9");
  EXPECT_EQ(Global("a10"), "nil");
  EXPECT_EQ(Global("who"), "none");
  EXPECT_EQ(Global("arg9"), "nil");

  // %x takes neither a slot nor an argument, so %u reads 4000000000 into arg2. That number is
  // beyond a signed 32-bit integer, which shows that %u is read as unsigned.
  FrameScript_ExecuteArgs(ref, nullptr, "%%d %x %u %s", 7, 4000000000u, "s");
  EXPECT_EQ(Global("a1"), "7") << "two percent signs and d start a slot";
  EXPECT_EQ(Global("a2"), "4000000000");
  EXPECT_EQ(Global("a3"), "s");
  FrameScript_ReleaseFunction(ref);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(FrameScriptObjects, EventsGoToListenersInOrder) {
  TestObject p("P", FRAMESCRIPT_FRAME), q("Q", FRAMESCRIPT_FRAME), r("R", FRAMESCRIPT_FRAME);
  // Registering twice succeeds both times but keeps one entry, otherwise each name would show up
  // twice in the order below.
  for (TestObject* o : {&p, &q, &r}) {
    o->SetOnEventHandler("order = (order or '') .. this:GetName() .. (arg1 or '')");
    EXPECT_EQ(o->RegisterScriptEvent("event_a"), 1) << "names ignore case";
    EXPECT_EQ(o->RegisterScriptEvent("EVENT_A"), 1) << "already listening";
  }
  EXPECT_EQ(p.RegisterScriptEvent("NO_SUCH_EVENT"), 0);
  FrameScript_SignalEvent(0);
  EXPECT_EQ(Global("order"), "PQR");
  FrameScript_ExecuteString("order = ''", "c");
  FrameScript_SignalEventArgs(0, "%d", 4);
  EXPECT_EQ(Global("order"), "P4Q4R4") << "one listener each, the same arguments";
  EXPECT_EQ(Global("arg1"), "nil");

  // P drops Q during the delivery and adds a late listener: Q is skipped, the late one waits.
  TestObject late("Late", FRAMESCRIPT_FRAME);
  late.SetOnEventHandler("order = order .. 'L'");
  g_toDrop = {&q};
  g_late   = &late;
  p.SetOnEventHandler("order = order .. 'P' DropListener() AddLate()");
  FrameScript_ExecuteString("order = ''", "c");
  FrameScript_SignalEvent(0);
  EXPECT_EQ(Global("order"), "PR");
  FrameScript_ExecuteString("order = ''", "c");
  // P now only logs, so the second delivery shows the list as the first one left it: Q gone and
  // Late at the end.
  p.SetOnEventHandler("order = order .. 'P'");
  FrameScript_SignalEvent(0);
  EXPECT_EQ(Global("order"), "PRL");

  // A failing handler does not stop the delivery.
  p.SetOnEventHandler("x = nil + 1");
  FrameScript_ExecuteString("order = ''", "c");
  FrameScript_SignalEvent(0);
  EXPECT_EQ(Global("order"), "RL");
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].rfind("[string \"P:OnEvent\"]:1:", 0), 0u) << g_errors[0];
  // The list holds the address of a local object, which must not stay behind for a later test.
  g_toDrop.clear();
}

TEST_F(FrameScriptObjects, AScriptOutlivingItsObjectGetsAnError) {
  auto* frame = new TestObject("Frame1", FRAMESCRIPT_FRAME);
  // Keeps the object's table and one of its methods in globals, so scripts can still reach both
  // after the object is deleted.
  int   ref   = FrameScript_CompileFunction("saved = this show = Frame1.Show", "keep");
  FrameScript_Execute(ref, frame);
  FrameScript_ReleaseFunction(ref);
  frame->RegisterScriptEvent("EVENT_C");
  delete frame;
  FrameScript_SignalEvent(3);   // its listener went with it
  // A method call, a kept function given the dead object, and a plain field read. The last gives
  // nil on a live object but is an error here.
  struct Row {
    const char* script;
  } rows[] = {{"saved:Show()"}, {"show(saved)"}, {"x = saved.anything"}};
  for (const Row& row : rows) {
    g_errors.clear();
    EXPECT_EQ(Run(row.script), 0) << row.script;
    EXPECT_TRUE(ErrorHas("Attempt to use an object that no longer exists or has the wrong type")) << row.script;
  }
  TestObject next("Next", FRAMESCRIPT_FRAME);   // may take the freed slot
  g_errors.clear();
  // The old table must not lead to the new object, even if that one sits where the deleted one
  // was.
  EXPECT_EQ(Run("saved:Show()"), 0);
  EXPECT_EQ(next.m_shows, 0);
}

TEST_F(FrameScriptObjects, FailedHandlersRunAsACallOfNil) {
  TestObject frame("Frame1", FRAMESCRIPT_FRAME);
  int        ref = 0;
  // The syntax error is not reported when the handler is set. The reference is still not 0, which
  // Execute would refuse as fatal, so the failure surfaces as a script error on the first run.
  EXPECT_EQ(FrameScript_SetHandler(&ref, "x = = 1", "bad"), -1);
  EXPECT_TRUE(g_errors.empty());
  FrameScript_Execute(ref, &frame);
  EXPECT_TRUE(ErrorHas("attempt to call a nil value"));
  EXPECT_EQ(frame.lua_registered, 1);
}

TEST_F(FrameScriptObjects, FatalChecks) {
  TestObject frame("Frame1", FRAMESCRIPT_FRAME);
  // Gives the event list a listener; replacing the list is fatal only while somebody is
  // registered.
  frame.RegisterScriptEvent("EVENT_A");
  EXPECT_DEATH(FrameScript_SignalEvent(4), "index < s_scriptEvents.Count\\(\\)");
  EXPECT_DEATH(FrameScript_SignalEvent(2), "s_scriptEvents\\[index\\].name");
  EXPECT_DEATH(FrameScript_SetScriptEvents(s_events, 4), "list.IsEmpty\\(\\)");
  EXPECT_DEATH(frame.RegisterScriptEvent(""), "name && \\*name");
  EXPECT_DEATH(FrameScript_Execute(0, &frame), "function");
  // Execute demands an object, unlike ExecuteArgs, which accepts null.
  EXPECT_DEATH(FrameScript_Execute(1, nullptr), "objectTHIS");
  // The object was built without a name, so its destructor does not remove "Doomed" and the base
  // class finds a registration left.
  EXPECT_DEATH(
    {
      TestObject* doomed = new TestObject(nullptr, FRAMESCRIPT_FRAME);
      doomed->RegisterScriptObject("Doomed");
      delete doomed;
    },
    "!lua_registered");
  frame.UnregisterScriptEvent("EVENT_A");
}

}  // namespace
