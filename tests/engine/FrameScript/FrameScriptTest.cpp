// The script host: set-up with compat.lua, running text under _ERRORMESSAGE, the handler
// lookup rule, globals, text lookup, the host's script functions and its fatal checks.
#include "FrameScript/FrameScript.h"

#include "lua/src/lmemPool.h"

#include "TestSupport.h"
#include "YErr.h"
#include "YFile2.h"
#include "YReg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Runs script text through the host and compares return codes, globals and the errors that reach a
// registered _ERRORMESSAGE. FrameScriptHost writes compat.lua into a temporary data directory in
// its constructor and starts the state in SetUp; because the two are apart, FrameScriptBadCompat
// can supply a failing script and start the host inside a death test. Native functions registered
// by name note what they receive in the lists below, and the constructor empties the error and
// debug records for each test. After FrameScript_Reset a test has to fetch L again and register
// its functions anew.
std::vector<std::string> g_errors;    // what RecordError received
std::vector<std::string> g_other;     // what OtherError received
std::vector<std::string> g_getText;   // GetText's arguments, "nil" for nil
std::string              g_debug;     // debugger output

int RecordError(lua_State* L) {
  g_errors.push_back(lua_tostring(L, 1) ? lua_tostring(L, 1) : "<no text>");
  return 0;
}

// Keeps its own list, so a test can tell which of two handlers an error went to.
int OtherError(lua_State* L) {
  g_other.push_back(lua_tostring(L, 1) ? lua_tostring(L, 1) : "<no text>");
  return 0;
}

// Relies on being passed three arguments, with nil in place of what is left out. lua_isnil is
// false for an argument that is absent altogether, and lua_tostring would then give null.
int RecordGetText(lua_State* L) {
  g_getText.clear();
  for (int i = 1; i <= 3; ++i)
    g_getText.push_back(lua_isnil(L, i) ? "nil" : lua_tostring(L, i));
  lua_pushstring(L, "looked up");
  return 1;
}

// FrameScript_Error does not return, so there is no return statement. The percent signs arrive
// inside an argument and would be misread if the finished message were formatted a second time.
int RaisePercent(lua_State*) { FrameScript_Error("value %s", "a%sb%d"); }

// Appends, so that a dump written in several pieces is collected whole.
void CaptureDebug(const char* text) { g_debug += text; }

// Binary mode keeps line ends as given. The temporary stream is closed at the end of its
// statement, so the file is complete when the function returns.
void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A data directory with a compat.lua, and a state over it.
class FrameScriptHost : public testing::Test {
protected:
  // The file must be there before the rescan, which builds the table of loose files the host looks
  // things up in. A test that adds a file later has to rescan again.
  explicit FrameScriptHost(const char* compat = "compat_ran = 1\n") {
    WriteFile(m_dir.File("Interface/FrameXML/compat.lua"), compat);
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    g_errors.clear();
    g_other.clear();
    g_debug.clear();
  }
  void SetUp() override {
    FrameScript_Initialize();
    L = FrameScript_GetContext();
  }
  // The output hook is process-wide, so it is removed here even if a test stopped half way.
  void TearDown() override {
    YDebugSetOutputHook(nullptr);
    FrameScript_Destroy();
    YFileRescanBaseDir();   // the loose-file table of the data directory is not kept past the test
  }
  // Not part of SetUp, because some tests need a host without a handler or install one by another
  // route.
  void UseRecorder() { FrameScript_RegisterFunction("_ERRORMESSAGE", RecordError); }
  std::string Global(const char* name) {
    const char* text = nullptr;
    return FrameScript_GetGlobalString(name, &text) ? text : "nil";
  }

  TempDir    m_dir;
  lua_State* L = nullptr;
};

TEST_F(FrameScriptHost, SetUpOpensOnlyTheThreeLibrariesAndRunsCompat) {
  EXPECT_EQ(Global("compat_ran"), "1");
  // Apart from the three libraries, scripts get functions of the host such as getglobal and next.
  // Names that scripts might expect from stock Lua, like print and pcall, must be nil.
  struct Row {
    const char* name;
    int         type;
  } rows[] = {
    {"string", LUA_TTABLE}, {"table", LUA_TTABLE}, {"math", LUA_TTABLE}, {"__framescript_meta", LUA_TTABLE},
    {"getglobal", LUA_TFUNCTION}, {"next", LUA_TFUNCTION}, {"debuginfo", LUA_TFUNCTION},
    {"print", LUA_TNIL}, {"io", LUA_TNIL}, {"os", LUA_TNIL}, {"debug", LUA_TNIL}, {"loadstring", LUA_TNIL},
    {"pcall", LUA_TNIL}, {"dofile", LUA_TNIL},
  };
  for (const Row& row : rows) {
    lua_getfield(L, LUA_GLOBALSINDEX, row.name);
    EXPECT_EQ(lua_type(L, -1), row.type) << row.name;
    lua_pop(L, 1);
  }
  // Garbage collection is switched off once set-up is done, and set-up leaves nothing on the
  // stack.
  EXPECT_EQ(lua_getcollectallowed(L), 0);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(FrameScriptHost, ErrorsReachTheHandlerOnceAndLeaveTheStackAlone) {
  UseRecorder();
  EXPECT_EQ(FrameScript_ExecuteString("x = = 1", "chunk"), 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].rfind("[string \"chunk\"]:1:", 0), 0u) << g_errors[0];

  // One text that does not compile, two that fail while running and one that succeeds, so the
  // stack is checked on each way out.
  struct Row {
    const char* text;
    int         result;
  } rows[] = {{"x = = 1", 0}, {"x = nil + 1", 0}, {"local t = {} t.a.b = 1", 0}, {"y = 2", 1}};
  // Puts a value below the runs, so the height is compared with a stack that is already in use.
  lua_pushstring(L, "caller's value");
  int top = lua_gettop(L);
  g_errors.clear();
  // A thousand rounds make even one leaked stack slot per run visible. Three of the four rows
  // fail, which gives the 3000 errors expected below.
  for (int i = 0; i < 1000; ++i)
    for (const Row& row : rows)
      ASSERT_EQ(FrameScript_ExecuteString(row.text, "chunk"), row.result) << row.text;
  EXPECT_EQ(lua_gettop(L), top);
  EXPECT_EQ(g_errors.size(), 3000u);
  lua_pop(L, 1);
}

TEST_F(FrameScriptHost, TheHandlerIsLookedUpUntilFoundThenKeptUntilAReset) {
  // The error is dropped, and the failed search for a handler is not remembered: one defined
  // afterwards is still found.
  EXPECT_EQ(FrameScript_ExecuteString("x = nil + 1", "c"), 0) << "no handler: dropped";
  FrameScript_RegisterFunction("RecordError", RecordError);
  FrameScript_RegisterFunction("OtherError", OtherError);
  FrameScript_ExecuteString("_ERRORMESSAGE = RecordError", "c");
  FrameScript_ExecuteString("x = nil + 1", "c");
  EXPECT_EQ(g_errors.size(), 1u) << "a handler defined later is used";
  // The handler found earlier is held by the host itself, so assigning the global again has no
  // effect until a reset.
  FrameScript_ExecuteString("_ERRORMESSAGE = OtherError", "c");
  FrameScript_ExecuteString("x = nil + 1", "c");
  EXPECT_EQ(g_errors.size(), 2u);
  EXPECT_TRUE(g_other.empty()) << "the first handler stays until a reset";

  // A reset forgets the kept handler along with the functions registered before it, and the old L
  // must not be used any further.
  FrameScript_Reset();
  L = FrameScript_GetContext();
  FrameScript_RegisterFunction("_ERRORMESSAGE", OtherError);
  FrameScript_ExecuteString("x = nil + 1", "c");
  EXPECT_EQ(g_other.size(), 1u);
}

TEST_F(FrameScriptHost, MemoryErrorsAreReportedToo) {
  UseRecorder();
  // Limits a single block to 65536 bytes, so the string of 100000 characters cannot be allocated.
  // The limit is lifted right after the run, before other code needs a large block.
  LuaMemGetState(L)->maxBlock = 64 * 1024;
  EXPECT_EQ(FrameScript_ExecuteString("s = string.rep('x', 100000)", "c"), 0);
  LuaMemGetState(L)->maxBlock = LUAMEM_MAXBLOCK;
  ASSERT_EQ(g_errors.size(), 1u);
  // This message comes without the chunk name and line that other errors carry.
  EXPECT_EQ(g_errors[0], "not enough memory");
}

// Text from anywhere (a layout's script, the "script" command) reaches the same library.
TEST_F(FrameScriptHost, APatternTooDeepIsAScriptError) {
  UseRecorder();
  // Each "a?" that matches takes the matcher one level deeper, so 200000 of them would exhaust the
  // native stack if the depth had no limit. The next run shows that matching still works
  // afterwards.
  EXPECT_EQ(FrameScript_ExecuteString("string.find(string.rep('a', 200000), string.rep('a?', 200000))", "c"), 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], "[string \"c\"]:1: pattern too complex");
  EXPECT_EQ(FrameScript_ExecuteString("x = string.gsub('ab', 'b', 'c')", "c"), 1);
  EXPECT_EQ(Global("x"), "ac");
}

int g_nestedRuns;

// A native function that runs a chunk of its own, as a method that fires a handler does.
int RunNested(lua_State*) {
  // Counted before the inner run, so an attempt that gets stopped is counted as well.
  ++g_nestedRuns;
  FrameScript_ExecuteString("while true do end", "Inner:OnShow");
  return 0;
}

TEST_F(FrameScriptHost, RunsThatNeverReturnAreStoppedByTheBudget) {
  EXPECT_EQ(FrameScript_GetInstructionBudget(), FRAMESCRIPT_DEFAULT_BUDGET);
  // The saved setting does not touch the running state; it takes effect with the reset that
  // follows.
  ASSERT_TRUE(YRegSaveValue(FRAMESCRIPT_SETTING_KEY, FRAMESCRIPT_SETTING_BUDGET, 0, 100000));
  FrameScript_Reset();
  L = FrameScript_GetContext();
  EXPECT_EQ(FrameScript_GetInstructionBudget(), 100000u);
  UseRecorder();
  FrameScript_RegisterFunction("RunNested", RunNested);
  lua_pushstring(L, "caller's value");
  int top = lua_gettop(L);

  EXPECT_EQ(FrameScript_ExecuteString("while true do end", "Spin:OnUpdate"), 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0], "[string \"Spin:OnUpdate\"]:1: Spin:OnUpdate ran too long (over 100000 instructions)");
  // A loop in a function defined elsewhere still names the run it belongs to.
  FrameScript_ExecuteString("function Forever() local n = 0 while true do n = n + 1 end end", "Interface\\Lib.lua");
  g_errors.clear();
  // The position names the file where the loop stands, while the text names the run that was
  // started, so the handler to blame can be found.
  EXPECT_EQ(FrameScript_ExecuteString("Forever()", "Caller:OnEvent"), 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].rfind("[string \"Interface\\Lib.lua\"]:1: Caller:OnEvent ran too long", 0), 0u) << g_errors[0];

  // Each run has a budget of its own.
  g_errors.clear();
  // These follow two runs that used up their budgets, so a count carried over would stop the very
  // first of them.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(FrameScript_ExecuteString("for i = 1, 30000 do end", "c"), 1);
  EXPECT_TRUE(g_errors.empty());

  // Nested runs share the outer run's budget; once it is spent nothing starts again, so an outer
  // loop that keeps calling into the stopped handler ends too.
  EXPECT_EQ(FrameScript_ExecuteString("while true do RunNested() end", "Outer:OnUpdate"), 0);
  // The inner loop spent the whole budget on the first call, and the outer loop was stopped before
  // it could call again. Each of the two runs reports once, with a different text.
  EXPECT_EQ(g_nestedRuns, 1);
  ASSERT_EQ(g_errors.size(), 2u);
  EXPECT_EQ(g_errors[0], "[string \"Inner:OnShow\"]:1: Inner:OnShow ran too long (over 100000 instructions)");
  EXPECT_EQ(g_errors[1], "[string \"Outer:OnUpdate\"]:1: Outer:OnUpdate stopped: its run ran too long");

  // Stopped runs must restore the stack just like ordinary errors do, and the next run from
  // outside starts normally.
  EXPECT_EQ(lua_gettop(L), top);
  lua_pop(L, 1);
  EXPECT_EQ(FrameScript_ExecuteString("after = 1", "c"), 1);
  EXPECT_EQ(Global("after"), "1");
  // The setting would outlast this test, which itself begins by expecting the default budget.
  YRegDeleteValue(FRAMESCRIPT_SETTING_KEY, FRAMESCRIPT_SETTING_BUDGET, 0);
}

TEST_F(FrameScriptHost, FilesFunctionsAndBinaryChunks) {
  UseRecorder();
  WriteFile(m_dir.File("Interface/Test.lua"), "from_file = 1\nx = nil + 1\n");
  YFileRescanBaseDir();
  EXPECT_EQ(FrameScript_ExecuteFile("Interface\\Missing.lua"), 0);
  EXPECT_TRUE(g_errors.empty()) << "a missing file is not reported";
  // The first line of the file took effect before the second failed: a failing script is not
  // rolled back.
  EXPECT_EQ(FrameScript_ExecuteFile("Interface\\Test.lua"), 0);
  EXPECT_EQ(Global("from_file"), "1");
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_EQ(g_errors[0].rfind("[string \"Interface\\Test.lua\"]:2:", 0), 0u) << g_errors[0];

  g_errors.clear();
  EXPECT_EQ(FrameScript_CompileFunction("x = = 1", "f"), -1);
  EXPECT_TRUE(g_errors.empty()) << "compile errors of functions are silent";
  int ref = FrameScript_CompileFunction("calls = (calls or 0) + 1", "f");
  ASSERT_GT(ref, 0);
  FrameScript_ExecuteFunction(ref);
  FrameScript_ExecuteFunction(ref);
  EXPECT_EQ(Global("calls"), "2");
  FrameScript_ReleaseFunction(ref);
  // Both values that stand for no function, -1 from a failed compile and 0 for none, may be
  // released without effect.
  FrameScript_ReleaseFunction(-1);
  FrameScript_ReleaseFunction(0);
  FrameScript_ExecuteFunction(-1);
  ASSERT_EQ(g_errors.size(), 1u) << "a failed compile runs as a call of nil";

  g_errors.clear();
  // string.dump needs a function made from script text, and scripts have no loadstring, so a
  // native function loads one. luaL_loadstring gives 0 on success, and the 1 then returned hands
  // over the function it left on the stack.
  lua_pushcfunction(L, [](lua_State* L) { return luaL_loadstring(L, "return 1") ? 0 : 1; });
  lua_call(L, 0, 1);
  lua_setfield(L, LUA_GLOBALSINDEX, "chunkfn");
  ASSERT_EQ(FrameScript_ExecuteString("bytes = string.dump(chunkfn)", "c"), 1);
  const char* bytes = nullptr;
  ASSERT_TRUE(FrameScript_GetGlobalString("bytes", &bytes));
  // A compiled chunk contains zero bytes, so it is fetched with its length. The value stays on the
  // stack until the end because that keeps the pointer valid.
  lua_getfield(L, LUA_GLOBALSINDEX, "bytes");
  size_t      size;
  const char* chunk = lua_tolstring(L, -1, &size);
  EXPECT_EQ(FrameScript_ExecuteBuffer(chunk, size, "dumped"), 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_NE(g_errors[0].find("binary chunks are not accepted"), std::string::npos);
  // No length is passed here, so the refusal has to come from the bytes in front of the first
  // zero.
  EXPECT_EQ(FrameScript_CompileFunction(chunk, "dumped"), -1);
  lua_pop(L, 1);
}

TEST_F(FrameScriptHost, Globals) {
  FrameScript_SetGlobalString("s", "text");
  EXPECT_EQ(Global("s"), "text");
  FrameScript_SetGlobalString("s", "");
  EXPECT_EQ(Global("s"), "nil");
  FrameScript_SetGlobalString("s", nullptr);
  EXPECT_EQ(Global("s"), "nil");

  FrameScript_ExecuteString("n = 7.9 m = -7.9 ns = '12' bad = 'abc' huge = 2^70 nan = 0/0", "c");
  // Fractions are cut towards zero (7.9 gives 7, -7.9 gives -7) and numeric text is converted.
  // 2^70 and NaN count as found but give 0, since no int can hold them.
  struct Row {
    const char* name;
    bool        found;
    int         value;
  } rows[] = {{"n", true, 7}, {"m", true, -7}, {"ns", true, 12}, {"bad", false, 99}, {"none", false, 99},
              {"huge", true, 0}, {"nan", true, 0}};
  for (const Row& row : rows) {
    // The start value shows that a failed lookup leaves the caller's variable untouched.
    int value = 99;
    EXPECT_EQ(FrameScript_GetGlobalInt(row.name, &value), row.found) << row.name;
    EXPECT_EQ(value, row.value) << row.name;
  }
  float f = 0;
  EXPECT_TRUE(FrameScript_GetGlobalFloat("n", &f));
  EXPECT_FLOAT_EQ(f, 7.9f);
  FrameScript_SetGlobalNumber("i", 5);
  FrameScript_SetGlobalFloat("g", 0.5f);
  EXPECT_EQ(Global("i"), "5");
  EXPECT_EQ(Global("g"), "0.5");
  FrameScript_ClearGlobal("i");
  EXPECT_EQ(Global("i"), "nil");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(FrameScriptHost, GetTextPassesTokenGenderCount) {
  FrameScript_RegisterFunction("GetText", RecordGetText);
  // A gender of 0 and a count of -1 mean "not given" and are passed as nil, while a count of 0 is
  // a real count and is passed on.
  struct Row {
    int         count, gender;
    const char* second;
    const char* third;
  } rows[] = {{3, 0, "nil", "3"}, {-1, 2, "2", "nil"}, {0, 1, "1", "0"}};
  for (const Row& row : rows) {
    EXPECT_STREQ(FrameScript_GetText("X", row.count, row.gender), "looked up");
    EXPECT_EQ(g_getText, (std::vector<std::string>{"X", row.second, row.third})) << row.count << "/" << row.gender;
  }
  g_getText.clear();
  EXPECT_STREQ(FrameScript_GetText("X", -1, 0), "");
  EXPECT_TRUE(g_getText.empty()) << "a plain lookup calls nothing";
  // With neither count nor gender the text comes straight from the global of that name.
  FrameScript_SetGlobalString("X", "plain");
  EXPECT_STREQ(FrameScript_GetText("X", -1, 0), "plain");

  // The script's answer counts from 1 and the result from 0: for 3 the third function returns 3.5,
  // which ends as 2. A missing function or an answer that is not a number gives 0.
  struct Plural {
    const char* script;
    int         index;
  } plurals[] = {{"function GetPluralIndex(n) return 1 end", 0}, {"function GetPluralIndex(n) return 'a' end", 0},
                 {"function GetPluralIndex(n) return n + 0.5 end", 2}, {"GetPluralIndex = nil", 0}};
  for (const Plural& p : plurals) {
    FrameScript_ExecuteString(p.script, "c");
    EXPECT_EQ(FrameScript_GetPluralIndex(3), p.index) << p.script;
  }
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(FrameScriptHost, ScriptErrorsKeepPercentSigns) {
  UseRecorder();
  FrameScript_RegisterFunction("RaisePercent", RaisePercent);
  FrameScript_ExecuteString("RaisePercent()", "c");
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_NE(g_errors[0].find("value a%sb%d"), std::string::npos) << g_errors[0];
}

TEST_F(FrameScriptHost, GetglobalAndNext) {
  UseRecorder();
  // getglobal(nil) gives nil without an error, and arguments after the second of next are ignored.
  struct Row {
    const char* script;
    const char* result;
  } rows[] = {
    {"x = 3 result = getglobal('x')", "3"},
    {"result = getglobal(nil) == nil and 'nil' or 'set'", "nil"},
    {"_G5 = 'five' result = getglobal('_G' .. 5)", "five"},
    {"k, v = next({a = 1}) result = k .. v", "a1"},
    {"result = next({}) == nil and 'end' or 'more'", "end"},
    {"result = next({7}, nil, 'extra')", "1"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FrameScript_ExecuteString(row.script, "c"), 1) << row.script;
    EXPECT_EQ(Global("result"), row.result) << row.script;
  }
  EXPECT_EQ(FrameScript_ExecuteString("next(5)", "c"), 0);
  ASSERT_EQ(g_errors.size(), 1u);
  EXPECT_NE(g_errors[0].find("bad argument #1 to 'next' (table expected, got number)"), std::string::npos);
}

TEST_F(FrameScriptHost, DebuginfoDumpsTheCallingContext) {
  YDebugSetOutputHook(CaptureDebug);
  FrameScript_ExecuteString("event = 'E' arg1 = 1 arg2 = 'two'\n"
                            "function Helper() end\n"
                            "function f(a)\n"
                            "  local b = {x = 1, [2] = Helper, ['3'] = true}\n"
                            "  debuginfo(b, nil)\n"
                            "end\n"
                            "f('p')",
                            "chunk");
  const char* expected =
    "// ==========================================================\n"
    "// DEBUGINFO - [string \"chunk\"]:3\n"
    "event = E\n"
    "arg1 = 1\n"
    "arg2 = two\n"
    "a = p\n"
    "b = <table> {\n";
  EXPECT_EQ(g_debug.substr(0, strlen(expected)), expected) << g_debug;
  // The order in which a table's entries are visited is not fixed, so each line is searched for by
  // itself. Keys print without quotes, so the text key '3' looks like a number.
  for (const char* line : {" x = 1\n", " 2 = Helper() defined [string \"chunk\"]:2\n", " 3 = <boolean>\n", "}\n",
                           "debuginfo[1] = <table> {\n", "debuginfo[2] = <nil>\n"})
    EXPECT_NE(g_debug.find(line), std::string::npos) << line << "\n" << g_debug;

  g_debug.clear();
  // The table contains itself directly and once more one level down; both places must be marked
  // instead of followed, or the dump would not end.
  FrameScript_ExecuteString("t = {} t.self = t t.sub = {up = t} debuginfo(t)", "chunk");
  EXPECT_NE(g_debug.find("debuginfo[1] = <table> {\n self = <cycle>\n"), std::string::npos) << g_debug;
  EXPECT_NE(g_debug.find("  up = <cycle>\n"), std::string::npos) << g_debug;

  g_debug.clear();
  FrameScript_ExecuteString("deep = {} local t = deep for i = 1, 1000 do t.n = {} t = t.n end debuginfo(deep)", "c");
  EXPECT_NE(g_debug.find("{ ... }"), std::string::npos) << "deep tables stop";
}

TEST_F(FrameScriptHost, CollectGarbageCollectsOnceAndKeepsTheSwitch) {
  lua_newtable(L);                 // weak-keyed, one key that nothing else holds
  lua_newtable(L);
  lua_pushstring(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  // This key is held by nothing but the weak table, so its entry disappears as soon as a real
  // collection runs. That makes an effective collection visible to a script.
  lua_newtable(L);
  lua_pushboolean(L, 1);
  lua_settable(L, -3);
  lua_setfield(L, LUA_GLOBALSINDEX, "weak");
  uint32_t before = LuaMemGetState(L)->collections;
  FrameScript_ExecuteString("for i = 1, 100000 do local t = {} end", "c");
  EXPECT_EQ(LuaMemGetState(L)->collections, before) << "set-up runs without collection";

  // The argument is the state the switch is left in. With 0 it collects once and automatic
  // collection stays off.
  FrameScript_CollectGarbage(0);
  EXPECT_EQ(LuaMemGetState(L)->collections, before + 1);
  EXPECT_EQ(lua_getcollectallowed(L), 0);
  FrameScript_ExecuteString("empty = next(weak) == nil and 'yes' or 'no'", "c");
  EXPECT_EQ(Global("empty"), "yes");

  FrameScript_CollectGarbage(1);
  EXPECT_EQ(lua_getcollectallowed(L), 1);
  FrameScript_ExecuteString("for i = 1, 200000 do local t = {} end", "c");
  // The call itself accounts for the second collection; anything beyond that was started by the
  // loop's own allocations.
  EXPECT_GT(LuaMemGetState(L)->collections, before + 2) << "collected on the way";
}

TEST(FrameScriptHostDeath, FatalChecks) {
  EXPECT_DEATH(FrameScript_Destroy(), "s_context");
  EXPECT_DEATH(FrameScript_GetContext(), "s_context");
  // Both calls run in the child process of the death test, so no state is left here for the reset
  // below.
  EXPECT_DEATH(
    {
      FrameScript_Initialize();
      FrameScript_Initialize();
    },
    "!s_context");
  FrameScript_Reset();   // without a state: nothing
}

class FrameScriptBadCompat : public FrameScriptHost {
protected:
  FrameScriptBadCompat() : FrameScriptHost("x = nil + 1\n") {}
  // Starting the host would end the test program with this compat script, so it is left to the
  // test's child process. TearDown is empty to match, as destroying a state that was never made is
  // fatal.
  void SetUp() override {}
  void TearDown() override {}
};

TEST_F(FrameScriptBadCompat, EndsTheProgram) {
  // The host exits with code 1 rather than aborting, and the pattern is matched against what it
  // wrote to the error stream, which is why the brackets are escaped.
  EXPECT_EXIT(FrameScript_Initialize(), testing::ExitedWithCode(1),
              "Error executing compat script: \\[string \"compat.lua\"\\]:1: attempt to perform arithmetic");
}

}  // namespace
