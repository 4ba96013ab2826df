/*
 * Owns the single Lua state of the interface, runs script text and compiled functions in it, and
 * gives the host access to its globals. FrameScript_Initialize must come first, since the other
 * entry points work on s_context. A run pushes the error handler, then the function and its
 * arguments, goes through FrameScriptInt_Call and finally cuts the stack back to its old top. The
 * outermost call opens an instruction budget that nested calls share, and ScriptHook counts it
 * down and stops the run once it is spent. The debuginfo script function prints the event globals,
 * the caller's locals and its own arguments.
 */
#include "FrameScript/FrameScript.h"

#include "FrameScript/FrameScriptInt.h"
#include "lua/src/lcompat50.h"
#include "lua/src/lmemPool.h"
#include "lua/src/lnumber.h"

#include "YErr.h"
#include "YFile2.h"
#include "YReg.h"
#include "YStr.h"

#include <cstdarg>
#include <cstring>

namespace {

lua_State* s_context;
// Not reset by FrameScript_Destroy, so the state made by a FrameScript_Reset gets a different
// number and references into the old one can be told apart.
uint32_t   s_stateSerial;    // counts the states made
int        s_errorHandler;   // registry reference of _ERRORMESSAGE; 0 or below: not found yet
uint32_t   s_budget = FRAMESCRIPT_DEFAULT_BUDGET;   // instructions of one outermost run
uint32_t   s_budgetLeft;     // of the open outermost run
int        s_runDepth;       // protected runs open; the outermost one sets the budget
bool       s_budgetSpent;    // the open outermost run has used its budget up
char       s_compileError[FRAMESCRIPT_ERROR_BYTES];   // the last failed compile's message

constexpr int    DUMP_MAXDEPTH = 100;   // deeper tables are shown without their fields
constexpr size_t DUMP_INDENT   = 127;

// ---- set-up ----------------------------------------------------------------------------------
// Lua errors outside any protected call end the program through the error reporter.
int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, message ? message : "Lua error", 0, 1);
  return 0;
}

// Uses lua_call, so an error while a library opens is unprotected and goes to Panic.
void OpenLibrary(lua_State* L, lua_CFunction open, const char* name) {
  lua_pushcfunction(L, open);
  lua_pushstring(L, name);
  lua_call(L, 1, 0);
}

void RunCompatScript(lua_State* L) {
  void*    buffer = nullptr;
  uint32_t size   = 0;
  // The compat file is optional: when it can't be loaded, set-up goes on without it.
  if (!YFileLoadFile(FRAMESCRIPT_COMPAT_FILE, &buffer, &size, 0, nullptr))
    return;
  int status = luaQ_LoadBuffer(L, static_cast<const char*>(buffer), size, FRAMESCRIPT_COMPAT_CHUNK);
  YFileUnloadFile(buffer);
  // A failed load and a failed run both leave their message on top, so one check below handles
  // either.
  if (!status)
    status = lua_pcall(L, 0, 0, 0);
  if (!status)
    return;
  const char* message = lua_tostring(L, -1);
  lua_pushfstring(L, "Error executing compat script: %s", message ? message : "");
  lua_error(L);   // unprotected: the panic handler reports and the program ends
}

// ---- script functions of the host --------------------------------------------------------------
int Script_getglobal(lua_State* L) {
  if (!lua_isstring(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  lua_tostring(L, 1);   // a number becomes its text
  // Drops extra arguments, so that the name is on top as the key for lua_gettable.
  lua_settop(L, 1);
  lua_gettable(L, LUA_GLOBALSINDEX);
  return 1;
}

int Script_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Pads a missing key with nil, which starts the traversal, and drops extra arguments.
  lua_settop(L, 2);
  if (lua_next(L, 1))
    return 2;
  // At the end lua_next has popped the key and pushed nothing, so the nil result is pushed here.
  lua_pushnil(L);
  return 1;
}

// ---- debuginfo ---------------------------------------------------------------------------------
struct DUMPPATH {
  // Holds the tables open between the root and the current value, not every table seen: a table
  // reached twice side by side is printed twice, and only one that contains itself counts as a
  // cycle.
  const void* tables[DUMP_MAXDEPTH + 1];
  int         count;
};

const char* Indent(int depth) {
  static char s_spaces[DUMP_INDENT + 1];
  if (!s_spaces[0])
    memset(s_spaces, ' ', DUMP_INDENT);
  size_t n = depth < 0 ? 0 : (size_t)depth > DUMP_INDENT ? DUMP_INDENT : (size_t)depth;
  // Returns the tail of one shared run of spaces: depth 3 gives s_spaces + 124, three spaces
  // before the terminator. Callers must not write to it.
  return s_spaces + DUMP_INDENT - n;
}

// The text of the key at index; numbers (and numeric strings) as integers, read on a copy so
// that lua_next still sees the key it gave.
const char* KeyText(lua_State* L, int index, char* buffer, size_t size) {
  int type = lua_type(L, index);
  if (type == LUA_TNUMBER || (type == LUA_TSTRING && lua_isnumber(L, index))) {
    YStrPrintf(buffer, size, "%d", luaQ_NumberToInt(lua_tonumber(L, index)));
    return buffer;
  }
  if (type == LUA_TSTRING)
    return lua_tostring(L, index);
  YStrPrintf(buffer, size, "<%s>", lua_typename(L, type));
  return buffer;
}

// The name of a global that holds the function on top, copied into buffer; false for none.
bool GlobalNameOf(lua_State* L, char* buffer, size_t size) {
  int function = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    // Raw equality, so no metamethod runs during the search.
    if (lua_type(L, -2) == LUA_TSTRING && lua_rawequal(L, -1, function)) {
      YStrCopy(buffer, lua_tostring(L, -2), size);
      // Removes key and value, leaving the function on top as it was found. When the loop runs
      // out, lua_next has already popped the last key, so the stack is balanced there too.
      lua_pop(L, 2);
      return true;
    }
    lua_pop(L, 1);
  }
  return false;
}

void DumpValue(lua_State* L, const char* name, int depth, DUMPPATH* path);

void DumpTable(lua_State* L, const char* name, int depth, DUMPPATH* path) {
  const char* indent = Indent(depth);
  const void* table  = lua_topointer(L, -1);
  for (int i = 0; i < path->count; ++i) {
    if (path->tables[i] == table) {
      YDebugPrintf("%s%s = <cycle>\n", indent, name);
      return;
    }
  }
  const char* objectName = nullptr;
  const char* shown      = "<table>";
  if (FrameScriptInt_ObjectName(L, -1, &objectName))
    shown = objectName ? objectName : "<unnamed>";
  // Each nested level keeps its key and value on the Lua stack while it descends, so stack room is
  // requested per level. The count test also keeps the store into path->tables in bounds.
  if (path->count >= DUMP_MAXDEPTH || !lua_checkstack(L, 8)) {
    YDebugPrintf("%s%s = %s { ... }\n", indent, name, shown);
    return;
  }
  YDebugPrintf("%s%s = %s {\n", indent, name, shown);
  path->tables[path->count++] = table;
  // An absolute index, because -1 no longer means the table once a key is pushed.
  int t = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, t)) {
    char key[64];
    DumpValue(L, KeyText(L, -2, key, sizeof key), depth + 1, path);
    // Pops the value only; the key must stay for the next lua_next.
    lua_pop(L, 1);
  }
  // Takes the table off the path again, so that a sibling field holding the same table is not
  // reported as a cycle.
  --path->count;
  YDebugPrintf("%s}\n", indent);
}

void DumpFunction(lua_State* L, const char* name, int depth) {
  lua_Debug ar;
  // The ">" option of lua_getinfo pops the function it describes. The copy is used up, and the
  // original stays on top for GlobalNameOf.
  lua_pushvalue(L, -1);
  lua_getinfo(L, ">S", &ar);
  char global[128];
  if (GlobalNameOf(L, global, sizeof global))
    YDebugPrintf("%s%s = %s() defined %s:%d\n", Indent(depth), name, global, ar.short_src, ar.linedefined);
  else
    YDebugPrintf("%s%s = <function> defined %s:%d\n", Indent(depth), name, ar.short_src, ar.linedefined);
}

// Dumps the value on top under name; leaves the stack as it was.
void DumpValue(lua_State* L, const char* name, int depth, DUMPPATH* path) {
  switch (lua_type(L, -1)) {
    case LUA_TNIL:
      YDebugPrintf("%s%s = <nil>\n", Indent(depth), name);
      return;
    case LUA_TLIGHTUSERDATA:
    case LUA_TUSERDATA:
      YDebugPrintf("%s%s = <userdata>\n", Indent(depth), name);
      return;
    case LUA_TNUMBER:
    case LUA_TSTRING:
      // lua_tostring turns a number into a string in place, so it works on a copy and the dumped
      // value keeps its type.
      lua_pushvalue(L, -1);
      YDebugPrintf("%s%s = %s\n", Indent(depth), name, lua_tostring(L, -1));
      lua_pop(L, 1);
      return;
    case LUA_TTABLE:
      DumpTable(L, name, depth, path);
      return;
    case LUA_TFUNCTION:
      DumpFunction(L, name, depth);
      return;
    default:
      YDebugPrintf("%s%s = <%s>\n", Indent(depth), name, lua_typename(L, lua_type(L, -1)));
  }
}

void DumpGlobal(lua_State* L, const char* name, DUMPPATH* path) {
  lua_getfield(L, LUA_GLOBALSINDEX, name);
  bool present = !lua_isnil(L, -1);
  if (present)
    DumpValue(L, name, 0, path);
  lua_pop(L, 1);
}

int Script_debuginfo(lua_State* L) {
  DUMPPATH path;
  path.count = 0;
  int args   = lua_gettop(L);
  YDebugPrintf("// ==========================================================\n");
  lua_Debug ar;
  // Level 0 is debuginfo itself and level 1 the function that called it.
  bool      caller = lua_getstack(L, 1, &ar) != 0;
  if (caller) {
    lua_getinfo(L, "S", &ar);
    YDebugPrintf("// DEBUGINFO - %s:%d\n", ar.short_src, ar.linedefined);
  }
  DumpGlobal(L, "this", &path);
  DumpGlobal(L, "event", &path);
  // Walks arg1, arg2 and so on up to the first nil: with arg3 nil, a set arg4 is not shown.
  for (int i = 1;; ++i) {
    char name[16];
    YStrPrintf(name, sizeof name, "arg%d", i);
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    bool present = !lua_isnil(L, -1);
    if (present)
      DumpValue(L, name, 0, &path);
    lua_pop(L, 1);
    if (!present)
      break;
  }
  if (caller) {
    for (int i = 1;; ++i) {
      // lua_getlocal pushes the value along with returning the name, and pushes nothing when it
      // returns null, so the pop belongs only to the found case.
      const char* local = lua_getlocal(L, &ar, i);
      if (!local)
        break;
      DumpValue(L, local, 0, &path);
      lua_pop(L, 1);
    }
  }
  for (int i = 1; i <= args; ++i) {
    char name[32];
    YStrPrintf(name, sizeof name, "debuginfo[%d]", i);
    // Every dump above leaves the stack balanced, so the arguments are still at indices 1 to args.
    lua_pushvalue(L, i);
    DumpValue(L, name, 0, &path);
    lua_pop(L, 1);
  }
  return 0;
}

// ---- calls ---------------------------------------------------------------------------------------
// A compile error: the handler below the message is called with it, protected.
void ReportCompileError(lua_State* L) { lua_pcall(L, 1, 0, 0); }

// ---- instruction budget ------------------------------------------------------------------------
uint32_t LoadBudget() {
  uint32_t value = 0;
  // A stored 0 counts as not set, since a budget of 0 would stop a run at its first hook.
  if (YRegLoadValue(FRAMESCRIPT_SETTING_KEY, FRAMESCRIPT_SETTING_BUDGET, 0, &value) && value)
    return value;
  return FRAMESCRIPT_DEFAULT_BUDGET;
}

// The name of the innermost chunk on the stack (a handler's is "Frame:OnUpdate", a file's its
// path), else "script".
const char* RunName(lua_State* L, lua_Debug* ar) {
  // Goes outwards from the running function to the first main chunk. A leading '=' or '@' only
  // marks the kind of source and is skipped.
  for (int level = 0; lua_getstack(L, level, ar); ++level) {
    lua_getinfo(L, "S", ar);
    if (!strcmp(ar->what, "main"))
      return ar->source[0] == '=' || ar->source[0] == '@' ? ar->source + 1 : ar->source;
  }
  return "script";
}

[[noreturn]] void StopRun(lua_State* L, bool first) {
  lua_Debug ar;
  char      budget[16];
  // Formatted here because lua_pushfstring has no unsigned conversion.
  YStrPrintf(budget, sizeof budget, "%u", s_budget);
  // Pushes the position of the interrupted function, or an empty string when it has none;
  // lua_concat below joins it to the message.
  luaL_where(L, 0);
  if (first)
    lua_pushfstring(L, "%s ran too long (over %s instructions)", RunName(L, &ar), budget);
  else
    lua_pushfstring(L, "%s stopped: its run ran too long", RunName(L, &ar));
  lua_concat(L, 2);
  lua_error(L);
  __builtin_unreachable();
}

// The state's count hook, in place of the one the state was made with: the memory safe point,
// and while a run is open the budget, counted in steps of the hook's count. Once it is spent the
// hook fires on every instruction and fails, until the outermost run has ended, so that an outer
// loop that calls into stopped handlers again ends as well.
void ScriptHook(lua_State* L, lua_Debug*) {
  LuaMemSafePoint(L);
  if (!s_runDepth)
    return;
  if (s_budgetSpent)
    StopRun(L, false);
  // Testing before subtracting keeps the unsigned counter from wrapping. With a hook count of 1000
  // and a budget of 2500, two hooks leave 1500 and 500, and the third stops the run, so the budget
  // is exact only to one hook step.
  if (s_budgetLeft > (uint32_t)LUAMEM_HOOKCOUNT) {
    s_budgetLeft -= LUAMEM_HOOKCOUNT;
    return;
  }
  s_budgetSpent = true;
  // From here on a script that catches the error with its own pcall is stopped again at its next
  // instruction.
  lua_sethook(L, ScriptHook, LUA_MASKCOUNT, 1);
  StopRun(L, true);
}

}  // namespace

// ---- internals ---------------------------------------------------------------------------------
uint32_t FrameScriptInt_StateSerial() { return s_context ? s_stateSerial : 0; }

// Can still return null where the assertion lets execution continue, which is why callers test the
// result.
lua_State* FrameScriptInt_Context() {
  YASSERT(s_context);
  return s_context;
}

// Pushes exactly one value in every case, the handler or nil, so callers can count on the slot
// below their function. Once a reference is cached, later assignments to _ERRORMESSAGE are not
// looked at until a new state is made.
void FrameScriptInt_PushErrorHandler(lua_State* L, bool raw) {
  if (s_errorHandler > 0) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, s_errorHandler);
    return;
  }
  FrameScriptInt_PushKey(L, FRAMESCRIPT_KEY_ERRORMESSAGE);
  if (raw)
    lua_rawget(L, LUA_GLOBALSINDEX);
  else
    lua_gettable(L, LUA_GLOBALSINDEX);
  if (lua_isnil(L, -1))
    return;
  // luaL_ref pops what it stores, so a copy is stored and the handler stays on the stack.
  lua_pushvalue(L, -1);
  s_errorHandler = luaL_ref(L, LUA_REGISTRYINDEX);
}

// Expects the handler directly below the function: with handler, function and two arguments on an
// otherwise empty stack, 4 - 2 - 1 = 1 is the handler's index.
int FrameScriptInt_Call(lua_State* L, int nargs, int nresults) {
  return FrameScriptInt_CallWith(L, nargs, nresults, lua_gettop(L) - nargs - 1);
}

// Takes an absolute stack index as handler. On success the results replace function and arguments
// and 0 is returned; on failure function, arguments and message are all gone and the status is
// returned.
int FrameScriptInt_CallWith(lua_State* L, int nargs, int nresults, int handler) {
  if (s_budgetSpent) {   // inside a run that is being stopped: nothing more starts
    // Removes function and arguments, so the stack looks the same as after a failed call.
    lua_pop(L, nargs + 1);
    return LUA_ERRRUN;
  }
  // Only the outermost call fills the budget. Nested calls draw on what is left, so a script can't
  // gain instructions by calling back through the host.
  if (!s_runDepth++)
    s_budgetLeft = s_budget;
  int status = lua_pcall(L, nargs, nresults, handler);
  // lua_pcall comes back on errors too, so the depth stays balanced. The normal hook interval
  // returns only when the outermost run ends; restoring it earlier would let the enclosing scripts
  // carry on.
  if (!--s_runDepth && s_budgetSpent) {
    s_budgetSpent = false;
    lua_sethook(L, ScriptHook, LUA_MASKCOUNT, LUAMEM_HOOKCOUNT);
  }
  if (!status)
    return 0;
  // Lua does not call the error handler for memory errors, so it is called by hand. After the
  // handler is pushed, the message is at -2. An error in the handler itself is dropped.
  if (status == LUA_ERRMEM) {
    lua_pushvalue(L, handler);
    lua_pushvalue(L, -2);
    if (lua_pcall(L, 1, 0, 0))
      lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return status;
}

// ---- lifecycle -------------------------------------------------------------------------------
int FrameScript_Initialize() {
  YASSERT(!s_context);
  // A second call keeps the existing state and reports success.
  if (s_context)
    return 1;
  lua_State* L = LuaMemNewState(nullptr);
  YASSERT(L);
  if (!L)
    return 0;
  s_context      = L;
  s_errorHandler = 0;
  s_budget       = LoadBudget();
  s_runDepth     = 0;
  s_budgetSpent  = false;
  ++s_stateSerial;
  lua_setcollectallowed(L, 0);
  lua_atpanic(L, Panic);
  // The hook is in place before any script code runs, but it charges the budget only while
  // s_runDepth is above 0.
  lua_sethook(L, ScriptHook, LUA_MASKCOUNT, LUAMEM_HOOKCOUNT);

  lua_newtable(L);
  lua_pushcfunction(L, FrameScriptInt_ObjectIndex);
  // The function is on top here, so the new table is at -2. The table is then stored as a global
  // and thereby leaves the stack.
  lua_setfield(L, -2, "__index");
  lua_setfield(L, LUA_GLOBALSINDEX, "__framescript_meta");
  lua_register(L, "getglobal", Script_getglobal);
  lua_register(L, "next", Script_next);
  lua_register(L, "debuginfo", Script_debuginfo);

  OpenLibrary(L, luaopen_string, LUA_STRLIBNAME);
  OpenLibrary(L, luaopen_table, LUA_TABLIBNAME);
  OpenLibrary(L, luaopen_math, LUA_MATHLIBNAME);
  luaQ_OpenCompat50(L);
  FrameScriptInt_MakeKeys(L);

  // Runs after the libraries are open, so the script can use them. It is called with lua_pcall
  // directly, not FrameScriptInt_Call, and so has no instruction budget.
  RunCompatScript(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "_ERRORMESSAGE");
  // If the global is nil, luaL_ref returns the negative LUA_REFNIL, and
  // FrameScriptInt_PushErrorHandler looks the name up again on later calls.
  s_errorHandler = luaL_ref(L, LUA_REGISTRYINDEX);
  return 1;
}

void FrameScript_Destroy() {
  YASSERT(s_context);
  if (!s_context)
    return;
  // Has to precede the close, while the state still exists. The events are released last, when
  // FrameScript_HasContext already answers false.
  FrameScriptInt_ClearThisStack();
  LuaMemCloseState(s_context);
  s_context      = nullptr;
  s_errorHandler = 0;
  FrameScriptInt_ReleaseEvents();
}

void FrameScript_Reset() {
  // Without a state this does nothing; it does not create one. With one, all globals and function
  // references of the old state are lost.
  if (!s_context)
    return;
  FrameScript_Destroy();
  FrameScript_Initialize();
}

lua_State* FrameScript_GetContext() { return FrameScriptInt_Context(); }

bool FrameScript_HasContext() { return s_context != nullptr; }

void FrameScript_CollectGarbage(int keepCollecting) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  lua_setcollectallowed(L, 1);
  lua_setgcthreshold(L, 0);
  // Collection was disallowed in FrameScript_Initialize and is opened just for this call, unless
  // keepCollecting leaves it allowed.
  if (!keepCollecting)
    lua_setcollectallowed(L, 0);
}

// ---- script globals --------------------------------------------------------------------------
void FrameScript_RegisterFunction(const char* name, lua_CFunction function) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  lua_pushcclosure(L, function, 0);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void FrameScript_UnregisterFunction(const char* name) { FrameScript_ClearGlobal(name); }

void FrameScript_ClearGlobal(const char* name) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  // Assigning nil removes the entry from the globals.
  lua_pushnil(L);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void FrameScript_SetGlobalNumber(const char* name, int value) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  lua_pushnumber(L, value);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void FrameScript_SetGlobalFloat(const char* name, float value) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  lua_pushnumber(L, value);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

void FrameScript_SetGlobalString(const char* name, const char* text) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  // Null and empty text both clear the global, so FrameScript_GetGlobalString then reports it as
  // not found.
  if (text && *text)
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
  lua_setfield(L, LUA_GLOBALSINDEX, name);
}

bool FrameScript_GetGlobalInt(const char* name, int* out) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return false;
  lua_getfield(L, LUA_GLOBALSINDEX, name);
  // Numeric strings pass too: a global "12" is read as 12. When nothing numeric is found, out
  // keeps its old value.
  bool found = lua_isnumber(L, -1) != 0;
  if (found)
    *out = luaQ_NumberToInt(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return found;
}

bool FrameScript_GetGlobalFloat(const char* name, float* out) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return false;
  lua_getfield(L, LUA_GLOBALSINDEX, name);
  bool found = lua_isnumber(L, -1) != 0;
  if (found)
    *out = (float)lua_tonumber(L, -1);
  lua_pop(L, 1);
  return found;
}

bool FrameScript_GetGlobalString(const char* name, const char** out) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return false;
  lua_getfield(L, LUA_GLOBALSINDEX, name);
  bool found = lua_isstring(L, -1) != 0;
  if (found)
    *out = lua_tostring(L, -1);   // the state keeps it until its next collection
  lua_pop(L, 1);
  return found;
}

// ---- running scripts -------------------------------------------------------------------------
int FrameScript_ExecuteFile(const char* path) {
  if (!FrameScriptInt_Context())
    return 0;
  void*    buffer = nullptr;
  uint32_t size   = 0;
  if (!YFileLoadFile(path, &buffer, &size, 0, nullptr))
    return 0;
  // The path doubles as the chunk name that error messages show. The buffer must outlive this
  // call, since compiling reads from it.
  int result = FrameScript_ExecuteBuffer(static_cast<const char*>(buffer), size, path);
  YFileUnloadFile(buffer);
  return result;
}

int FrameScript_ExecuteBuffer(const char* text, size_t size, const char* name) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return 0;
  LuaMemSafePoint(L);
  int top = lua_gettop(L);
  FrameScriptInt_PushErrorHandler(L);
  if (luaQ_LoadBuffer(L, text, size, name)) {
    // The failed load left the message above the handler, which is just the function and one
    // argument that lua_pcall needs. The lua_settop below drops whatever remains.
    ReportCompileError(L);
    lua_settop(L, top);
    return 0;
  }
  int status = FrameScriptInt_Call(L, 0, 0);
  lua_settop(L, top);
  return status == 0;
}

int FrameScript_ExecuteString(const char* text, const char* name) {
  YPARAMCHECK(text, "text");
  return FrameScript_ExecuteBuffer(text, strlen(text), name);
}

int FrameScript_CompileFunction(const char* text, const char* name) {
  YPARAMCHECK(text, "text");
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return -1;
  LuaMemSafePoint(L);
  // Cleared first, so that after a successful compile FrameScript_GetCompileError returns an empty
  // string.
  s_compileError[0] = 0;
  if (luaQ_LoadBuffer(L, text, strlen(text), name)) {
    const char* message = lua_tostring(L, -1);
    // Copied before the pop, because afterwards nothing on the stack keeps the message alive.
    YStrCopy(s_compileError, message ? message : "", sizeof s_compileError);
    lua_pop(L, 1);
    return -1;
  }
  // The reference keeps the function alive until FrameScript_ReleaseFunction and belongs to this
  // state only. Unlike FrameScript_ExecuteBuffer, a failure here does not call the error handler
  // but leaves reporting to the caller.
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

const char* FrameScript_GetCompileError() { return s_compileError; }

void FrameScript_ReleaseFunction(int function) {
  if (function <= 0)
    return;   // 0 is no handler; luaL_unref of 0 would drop the registry's free list
  lua_State* L = FrameScriptInt_Context();
  if (L)
    luaL_unref(L, LUA_REGISTRYINDEX, function);
}

void FrameScript_ExecuteFunction(int function) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return;
  LuaMemSafePoint(L);
  int top = lua_gettop(L);
  FrameScriptInt_PushErrorHandler(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, function);
  // The status is dropped: a failing function reaches the error handler, but the caller is not
  // told.
  FrameScriptInt_Call(L, 0, 0);
  lua_settop(L, top);
}

void FrameScript_Error(const char* format, ...) {
  char    text[FRAMESCRIPT_ERROR_BYTES];
  va_list args;
  va_start(args, format);
  YStrVPrintf(text, sizeof text, format, args);
  va_end(args);
  // The text goes in as an argument, so a percent sign in it is not read as a format. luaL_error
  // jumps out of this function, so va_end has to come before it.
  luaL_error(FrameScriptInt_Context(), "%s", text);
  __builtin_unreachable();
}

uint32_t FrameScript_GetInstructionBudget() { return s_budget; }

// ---- text lookup -----------------------------------------------------------------------------
const char* FrameScript_GetText(const char* token, int count, int gender) {
  // With neither count nor gender the token is read as a plain global, without running any script.
  if (count < 0 && !gender) {
    const char* text = nullptr;
    return FrameScript_GetGlobalString(token, &text) ? text : "";
  }
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return "";
  LuaMemSafePoint(L);
  int top = lua_gettop(L);
  FrameScriptInt_PushErrorHandler(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "GetText");
  lua_pushstring(L, token);
  // The script function takes token, gender, count, in a different order from this one. A count of
  // 3 with gender 0 becomes GetText(token, nil, 3).
  if (gender)
    lua_pushnumber(L, gender);
  else
    lua_pushnil(L);
  if (count >= 0)
    lua_pushnumber(L, count);
  else
    lua_pushnil(L);
  const char* text = "";
  // A failed call or a result that is not a string leaves the empty default. The returned pointer
  // is Lua's own string and is no longer held by the stack after lua_settop, so it must be used or
  // copied before the next collection.
  if (!FrameScriptInt_Call(L, 3, 1) && lua_isstring(L, -1))
    text = lua_tostring(L, -1);
  lua_settop(L, top);
  return text;
}

int FrameScript_GetPluralIndex(int count) {
  lua_State* L = FrameScriptInt_Context();
  if (!L)
    return 0;
  LuaMemSafePoint(L);
  int top = lua_gettop(L);
  FrameScriptInt_PushErrorHandler(L);
  lua_getfield(L, LUA_GLOBALSINDEX, "GetPluralIndex");
  lua_pushnumber(L, count);
  int index = 0;
  // Scripts count from 1 and the host from 0, so a result of 1 returns 0. A failed call or a
  // result that is not numeric returns 0 as well.
  if (!FrameScriptInt_Call(L, 1, 1) && lua_isnumber(L, -1))
    index = luaQ_NumberToInt(lua_tonumber(L, -1)) - 1;
  lua_settop(L, top);
  return index;
}
