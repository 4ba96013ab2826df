// The 5.0 layer: each row a 5.0 script and what it leaves in "result" (or the error it raises),
// and the pre-pass's rewriting on its own.
#include "LuaScriptState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Scripts written for Lua 5.0 are run and judged by the global they leave or the error they raise,
// and the source rewriting behind them is also checked as plain text. The table rows run through
// LuaScriptState, while the gsub test compares two ways of reaching the same function within one
// state. The pre-pass tests call luaQ_Prepass directly; it inserts calls to helper globals such as
// __framescript_vararg, which must be registered before the rewritten code runs.
struct Row {
  const char* script;
  const char* expected;   // "result" as text, or a text the error message holds
  bool        fails;
};

const Row s_rows[] = {
  // generic "for" over a table
  {"t = {1, 2, 3} s = 0 for k, v in t do s = s + v end result = s", "6", false},
  {"count = 0 next = function(t, k) count = count + 1 if k == nil then return 1, t[1] end end\n"
   "for k, v in {5} do got = v end result = count .. ':' .. got", "2:5", false},
  {"s = 0 for k, v in {1, 2} do for k2, v2 in {10, 20} do s = s + v * v2 end end result = s", "90", false},
  {"function it(t, k) if not k then return 1, t[1] end end for k, v in it, {7} do result = v end", "7", false},
  {"function id(f) return f end result = 0\n"
   "for k, v in id(function(s, c) do end if c == nil then return 1, 10 end end) do result = result + v end",
   "10", false},
  {"s = 0 for i = 1, 3 do s = s + i end result = s", "6", false},
  {"result = 'for x in y do' -- for k in t do\n--[[ for a in b do ]]", "for x in y do", false},
  {"t = {1}\nfor k, v in t do\nend\nx = nil + 1", "[string \"chunk\"]:4:", true},
  // long brackets nest as in 5.0
  {"result = [[a[[b]]c]]", "a[[b]]c", false},
  {"result = [[x]=][[y]]z]]", "x]=][[y]]z", false},
  {"--[[ a [[ b ]] c ]] result = 1", "1", false},
  {"result = [==[a]]b]==]", "a]]b", false},
  // vararg functions see "arg"
  {"function f(...) return arg.n end result = f(1, nil, 3)", "3", false},
  // the 5.0 table library
  {"result = table.getn({n = 5})", "5", false},
  {"result = table.getn({1, 2, nil, 4})", "2", false},
  {"t = {} table.setn(t, 7) result = table.getn(t)", "7", false},
  {"t = {n = 0} table.insert(t, 'a') table.insert(t, 'b') result = t.n .. t[1] .. t[2]", "2ab", false},
  {"t = {1, 2, 3} table.insert(t, 1, 0) result = table.concat(t, ',')", "0,1,2,3", false},
  {"function count(...) return arg.n end result = count(table.remove({}))", "0", false},
  {"t = {1, 2, 3} x = table.remove(t, 1) result = x .. ':' .. table.concat(t, ',') .. ':' .. table.getn(t)",
   "1:2,3:2", false},
  {"t = {n = 2, 'a', 'b', 'c'} result = table.concat(t)", "ab", false},
  {"t = {3, 1, 2, 5, 4} table.sort(t) result = table.concat(t)", "12345", false},
  {"t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) result = table.concat(t)", "321", false},
  {"t = {3, 1, 2} table.sort(t, function(a, b) return true end) result = table.getn(t)", "3", false},
  {"s = '' table.foreachi({'a', 'b'}, function(i, v) s = s .. i .. v end) result = s", "1a2b", false},
  {"result = table.concat({1, {}, 3})", "table contains non-strings", true},
  // string and math
  {"result = string.gsub('hello world', 'o', function() end)", "hell wrld", false},
  {"result = string.gsub('abc', '(b)', function(c) return c .. c end)", "abbc", false},
  {"result = string.gsub('abc', 'b', '[%0]')", "a[b]c", false},
  {"result = string.gsub('abc', 'b', {b = 'x'})", "string or function expected", true},
  {"s = '' for w in string.gfind('a b', '%a') do s = s .. w end result = s", "ab", false},
  {"result = math.mod(-7, 3)", "-1", false},
  {"result = __pow(2, 10)", "1024", false},
};

TEST(LuaCompat50, ScriptsRunAsIn50) {
  for (const Row& row : s_rows) {
    // A new state per row is needed because scripts replace globals such as "next", which would
    // change the rows after them.
    LuaScriptState state;
    std::string    error = state.Run(row.script);
    if (row.fails) {
      // An error has to contain only the expected text, whereas a result must match it in full.
      EXPECT_NE(error.find(row.expected), std::string::npos) << row.script << "\n-> " << error;
      continue;
    }
    EXPECT_EQ(error, "") << row.script;
    EXPECT_EQ(state.Global("result"), row.expected) << row.script;
  }
}

// string.gsub answers plain text by plain text without a call of its own; every argument list,
// plain or not, gives the results and errors of the call it makes otherwise.
TEST(LuaCompat50, GsubGivesWhatItsCallGives) {
  // The limits include 4294967297, which is 2^32 + 1 and would turn into 1 if cut to 32 bits. The
  // doubled backslash leaves the \0 escape for Lua to read, so the C string handed to the loader
  // has no zero byte that would end it early.
  const char* const args[] = {
    "'hello world', 'o', '0'", "'item12', 'item', 'it'", "'', 'a', 'b'", "'aaaa', 'aa', 'b'",
    "'abc', 'c', ''", "'abc', '', 'x'", "'a.b', '.', 'x'", "'abc', 'b', '%%'", "'abc', 'b', '[%0]'",
    "'abab', 'b', 'x', 1", "'abab', 'b', 'x', 0", "'abab', 'b', 'x', -1", "'abab', 'b', 'x', 1.9",
    "'abab', 'b', 'x', nil", "'abab', 'b', 'x', '1'", "'abab', 'b', 'x', 4294967297", "'abab', 'b', 'x', 1, 9",
    "12345, '3', 'x'", "'a3c', 3, 'x'", "'abc', 'b', 7", "'a\\0b', '\\0', 'x'", "'a\\0b\\0', 'b', '\\0'",
    "'ab]c', ']', 'x'", "'abc', 'b)', 'x'", "'x', '(', 'y'", "nil, 'a', 'b'", "'a', nil, 'b'",
    "'abc', 'b', 'x', {}",
  };
  LuaScriptState state;
  lua_State*     L = state.L;
  lua_register(L, "called", [](lua_State* L) {   // the call itself
    // The function is pushed on top and moved below the arguments, as lua_call expects. With three
    // arguments the stack then holds four values, hence the minus one, and all results are passed
    // on.
    lua_pushcfunction(L, luaQ_str_gsub);
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
  });
  // Joins everything a chunk returns into one text, so the number of results is compared as well:
  // replacing 'o' by '0' in 'hello world' gives "hell0 w0rld|2|". The "error " prefix keeps a
  // raised message apart from a returned string.
  auto run = [&](const std::string& code) {
    std::string out;
    int         top = lua_gettop(L);
    if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, LUA_MULTRET, 0))
      out = "error ";
    for (int i = top + 1; i <= lua_gettop(L); ++i) {
      size_t      len;
      const char* text = lua_tolstring(L, i, &len);
      // The explicit length keeps zero bytes inside results, which a plain C string would cut off.
      out += text ? std::string(text, len) : "nil";
      out += '|';
    }
    // Dropping the results returns the stack to its earlier height, since all the runs share this
    // state.
    lua_settop(L, top);
    return out;
  };
  for (const char* a : args) {
    std::string got = run(std::string("return string.gsub(") + a + ")");
    EXPECT_EQ(got, run(std::string("return called(") + a + ")")) << a;
  }
}

TEST(LuaCompat50, BinaryChunksAreRefused) {
  LuaScriptState state;
  // The length is given because the bytes contain a zero, where the string would otherwise end.
  // The text starts with the signature Lua puts on precompiled chunks.
  std::string    binary("\033Lua\x51\0\1\4\10\10", 11);
  EXPECT_NE(state.Run(binary).find("binary chunks are not accepted"), std::string::npos);
}

// A null "out" means the source must come back unchanged and not be marked as rewritten. Nested
// long brackets are kept by raising the outer pair one level, from [[ to [=[, so that the inner ]]
// no longer closes the string. Brackets inside quotes or comments stay as they are, and the "arg"
// local is added only when the option asks for it.
TEST(LuaCompat50, PrepassKeepsLinesAndTouchesOnlyWhatItMust) {
  struct Case {
    const char* in;
    uint32_t    options;
    const char* out;
  } cases[] = {
    {"for k,v in t do end", 0, "for k,v in __framescript_for( t ) do end"},
    {"for i=1,2 do end", 0, nullptr},
    {"x = [[a]] y = \"[[\" -- [[", 0, nullptr},
    {"s = [[a\n[[b]]\nc]]", 0, "s = [=[a\n[[b]]\nc]=]"},
    {"function f(a, ...)\nreturn arg end", LUAQ_PREPASS_VARARG,
     "function f(a, ...) local arg=__framescript_vararg(...);\nreturn arg end"},
    {"function f(a, ...) end", 0, nullptr},
  };
  for (const Case& c : cases) {
    CLuaSource source;
    luaQ_Prepass(c.in, strlen(c.in), c.options, &source);
    std::string got(source.Text(), source.Size());
    EXPECT_EQ(source.Rewritten(), c.out != nullptr) << c.in;
    EXPECT_EQ(got, c.out ? c.out : c.in);
    // Equal line counts keep the line numbers in error messages true to the script as written.
    EXPECT_EQ(std::count(got.begin(), got.end(), '\n'), std::count(c.in, c.in + strlen(c.in), '\n'));
  }
}

TEST(LuaCompat50, VarargRewriteRuns) {
  LuaScriptState state;
  lua_register(state.L, "__framescript_vararg", [](lua_State* L) {
    int n = lua_gettop(L);
    lua_createtable(L, n, 1);
    // The new table goes below the arguments, leaving the last one on top. Each lua_rawseti pops
    // the top value, so counting down stores them in place: for (1, 'x', 3) it sets index 3, then
    // 2, then 1.
    lua_insert(L, 1);
    for (int i = n; i >= 1; --i)
      lua_rawseti(L, 1, i);
    // The count is stored on its own because trailing nil arguments leave no trace in the table.
    lua_pushnumber(L, n);
    lua_setfield(L, 1, "n");
    return 1;
  });
  const char* code = "function f(...) return arg.n .. arg[2] end result = f(1, 'x', 3)";
  CLuaSource  source;
  // The rewritten text is loaded straight from the pre-pass, so this checks that its output is
  // valid Lua and that "arg" holds the values: arg.n is 3 and arg[2] is 'x', giving "3x".
  luaQ_Prepass(code, strlen(code), LUAQ_PREPASS_VARARG, &source);
  ASSERT_EQ(luaL_loadbuffer(state.L, source.Text(), source.Size(), "chunk"), 0);
  ASSERT_EQ(lua_pcall(state.L, 0, 0, 0), 0);
  EXPECT_EQ(state.Global("result"), "3x");
}

}  // namespace
