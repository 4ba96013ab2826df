// The runtime's pattern functions against the packaged library's on a table of patterns and
// subjects (every result and every error message equal), and the bounds that the packaged
// matcher lacks: a pattern too deep for the C stack and one that backtracks without end both
// raise "pattern too complex", and the state runs on.
#include "LuaScriptState.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// One value as text, with its type.
std::string Show(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:     return "nil";
    case LUA_TBOOLEAN: return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER: {
      char text[40];
      snprintf(text, sizeof text, "n:%.17g", lua_tonumber(L, index));
      return text;
    }
    case LUA_TSTRING: {
      size_t      len;
      const char* s = lua_tolstring(L, index, &len);
      return "s:'" + std::string(s, len) + "'";
    }
    default: return lua_typename(L, lua_type(L, index));
  }
}

// all(f, ...): calls the iterator f until its first result is nil; every result, as one string.
int CollectAll(lua_State* L) {
  std::string out;
  for (int round = 0; round < 1000; ++round) {
    int base = lua_gettop(L);
    lua_pushvalue(L, 1);
    lua_call(L, 0, LUA_MULTRET);
    if (lua_isnoneornil(L, base + 1)) {
      lua_settop(L, base);
      break;
    }
    for (int i = base + 1; i <= lua_gettop(L); ++i)
      out += Show(L, i) + ",";
    out += "|";
    lua_settop(L, base);
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

class PatternState {
public:
  explicit PatternState(bool ours) : L(luaL_newstate()) {
    for (lua_CFunction open : {luaopen_base, luaopen_string}) {
      lua_pushcfunction(L, open);
      lua_call(L, 0, 0);
    }
    if (ours)
      luaQ_OpenStrMatch(L);
    lua_register(L, "all", CollectAll);
  }
  ~PatternState() { lua_close(L); }
  PatternState(const PatternState&)            = delete;
  PatternState& operator=(const PatternState&) = delete;

  // Every result of the expression, or the error it raised.
  std::string Eval(const std::string& expression) {
    std::string code = "return " + expression;
    int         top  = lua_gettop(L);
    if (luaL_loadbuffer(L, code.data(), code.size(), "case") || lua_pcall(L, 0, LUA_MULTRET, 0)) {
      std::string error = "error " + Show(L, -1);
      lua_settop(L, top);
      return error;
    }
    std::string out;
    for (int i = top + 1; i <= lua_gettop(L); ++i)
      out += Show(L, i) + " ";
    lua_settop(L, top);
    return out;
  }

  lua_State* L;
};

// A Lua string literal for any bytes.
std::string Quote(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    char escaped[8];
    snprintf(escaped, sizeof escaped, "\\%03u", c);
    out += c >= 0x20 && c < 0x7F && c != '"' && c != '\\' ? std::string(1, (char)c) : std::string(escaped);
  }
  return out + "\"";
}

const std::string SUBJECTS[] = {
  "", "a", "aaa", "hello world", "  x = 'y' (z) [w] \"q\"", "THE (quick) fox", "f(a(b)c)d((e)",
  "123abc 4.5e6", "a.b-c+d*e?f^g$h%i", "tab\there\nline", "caf\xc3\xa9 \x80\xff", "ab\0cd\0"s,
};

const std::string PATTERNS[] = {
  // plain text, classes and their complements
  "", "a", "aa", "hello", "o w", "%a", "%a+", "%A+", "%c", "%d+", "%D", "%l+", "%L", "%p", "%P+", "%s", "%S+",
  "%u+", "%U", "%w+", "%W", "%x+", "%X", "%z", "%Z+", "%.", "%%", "%(", "%]", "%q", ".", "..", "\xff",
  // sets
  "[abc]", "[^abc]+", "[a-c]+", "[%d_]+", "[]]", "[^]]+", "[a-]", "[-a]", "[%a-z]", "[a-%%]", "[%]]",
  "[%a%d]+", "[^%s]+", "[z-a]", "[\x80-\xff]+", "[%z]", "[^%z]+", "[.]", "[%^]", "[^^]",
  // quantifiers
  "a*", "a+", "a-", "a?", "a?a?a", ".-b", ".-", ".*", "x*$", "%a+%s*=%s*", "[%a]-o", "l+o?",
  "%s*(%S+)%s*",
  // anchors
  "^a", "^", "^$", "$", "a$", "$a", "a$b", "^%a+", "^^", "d$", "%s$",
  // captures, position captures and back references
  "(a)", "(a)(b)", "((a)(b))", "()", "()a()", "(h)(.)", "(%a+)%s(%a+)", "(a*(.)%w(%s*))", "()(%a+)()",
  "(['\"])(.-)%1", "(a)%1", "(l)%1", "()%1", "(.)%1", "%b()", "%b''", "%b(", "%bxy", "%b((", "(%b())",
  "%f[%w]%w+", "%f[%W]", "%f[%a]", "%f[%z]", "%f[^%z]", "%f[%s](.)",
  // malformed, reported when the match reaches them
  "%", "a%", "[a", "[a%", "[^", "(a", "a)", ")", "%1", "(a)%2", "%0", "(a%1)", "%b", "%bx", "%f", "%fa",
  "%f[a", "(()", "(a(b)", "x(", "h[",
  // a zero byte ends the pattern
  "a\0b"s, "\0"s, "b\0."s, ".\0x"s, "%z+\0"s, "(c)\0"s,
};

// %1$s stands for the subject, %2$s for the pattern.
const char* const CALLS[] = {
  "string.find(%1$s, %2$s)", "string.find(%1$s, %2$s, 2)", "string.find(%1$s, %2$s, 0)",
  "string.find(%1$s, %2$s, -3)", "string.find(%1$s, %2$s, 40)", "string.find(%1$s, %2$s, -40)",
  "string.find(%1$s, %2$s, 1, true)", "string.find(%1$s, %2$s, 3, 1)",
  "string.match(%1$s, %2$s)", "string.match(%1$s, %2$s, -4)", "string.match(%1$s, %2$s, 100)",
  "all(string.gmatch(%1$s, %2$s))", "all(string.gfind(%1$s, %2$s))",
  "string.gsub(%1$s, %2$s, '<%%0>')", "string.gsub(%1$s, %2$s, '[%%1]')", "string.gsub(%1$s, %2$s, 'x', 2)",
  "string.gsub(%1$s, %2$s, '%%2%%%%%%q')", "string.gsub(%1$s, %2$s, 'a%%')", "string.gsub(%1$s, %2$s, 7)",
  "string.gsub(%1$s, %2$s, '-', 0)", "string.gsub(%1$s, %2$s, '-', -1)",
  "string.gsub(%1$s, %2$s, {a = 'A', h = 1, [1] = 'one', o = false, l = {}})",
  "string.gsub(%1$s, %2$s, function(a, b) if a == 'l' then return {} elseif a == 'a' then return false end "
  "return tostring(a) .. '/' .. tostring(b) end)",
};

std::string Format(const char* format, const std::string& subject, const std::string& pattern) {
  std::string out;
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[2] == '$' && p[3] == 's') {
      out += p[1] == '1' ? subject : pattern;
      p += 3;
    } else if (p[0] == '%' && p[1] == '%') {
      out += '%';
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

TEST(LuaStrMatch, SameResultsAsTheLibrary) {
  PatternState base(false), ours(true);
  int          compared = 0;
  for (const std::string& subject : SUBJECTS) {
    for (const std::string& pattern : PATTERNS) {
      for (const char* call : CALLS) {
        std::string expression = Format(call, Quote(subject), Quote(pattern));
        EXPECT_EQ(ours.Eval(expression), base.Eval(expression)) << expression;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 30000);
}

// Patterns with zero bytes, gsub's argument checks and a long subject, row by row.
TEST(LuaStrMatch, SameResultsOnSpecialRows) {
  const char* const rows[] = {
    "string.find('xa\\0b', 'a\\0b')",          // no special before the zero: plain search of all of it
    "string.find('xa\\0c', 'a\\0b')",
    "string.find('xa\\0c', 'a\\0.')",
    "string.match('xa\\0c', 'a\\0b')",
    "string.find('a.b', '.', 1, true)",
    "string.find(12345, 34)", "string.gsub(12345, 3, 9)", "string.match(2^53, '%d+')",
    "string.gsub('abc', 'b', true)", "string.gsub('abc', 'b')", "string.gsub('abc', {}, 'x')",
    "string.find('abc', 'b', 'x')", "string.find()", "string.gmatch('a')",
    "string.gsub('abc', '%w', '%1%1')", "string.gsub('abc', '(%w)', '%2')", "string.gsub('abc', '()', '%1')",
    "string.gsub('hello world', '(o)', {o = 2.5})", "string.gsub('x', 'x', {x = true})",
    "string.gsub(string.rep('a b ', 250000), '%s+', '_')",
    "string.find(string.rep('a', 100000) .. 'b', '.-b')",
    "string.gsub(string.rep('()', 32), '%(%)', '')", "string.find('', string.rep('()', 32))",
    "string.find('', string.rep('()', 33))", "string.find('aaa', string.rep('a?', 300))",
    "string.match('key = value', '^(%w+)%s*=%s*(%w+)$')",
    "string.gsub('The quick brown fox', '%f[%a]%a', string.lower)",
    "string.gsub('$1,$2', '%$(%d)', {'one', 'two'})",
    "all(string.gmatch('k1=v1, k2=v2', '(%w+)=(%w+)'))",
    "all(string.gmatch('^a^a', '^a'))",
  };
  PatternState base(false), ours(true);
  for (const char* row : rows)
    EXPECT_EQ(ours.Eval(row), base.Eval(row)) << row;
}

// Cases the packaged matcher cannot survive or finish: each must fail at once with the bound's
// error, and the state must run scripts afterwards.
TEST(LuaStrMatch, BoundsStopHostilePatterns) {
  const char* const rows[] = {
    "string.find(string.rep('a', 200000), string.rep('a?', 200000))",
    "string.match(string.rep('a', 200000), '(a)' .. string.rep('a-', 200000))",
    "all(string.gmatch(string.rep('a', 5000), string.rep('a-', 5000) .. '$'))",
    "string.gsub(string.rep('x', 100000), '(' .. string.rep('x?', 100000) .. ')', '%1')",
    "string.find(string.rep('a', 40), string.rep('a*', 40) .. 'b')",
    "string.gsub(string.rep('a', 60), string.rep('.-', 30) .. 'b', '')",
    "string.find(string.rep('(', 100000), '%b()')",
  };
  LuaScriptState state;   // the runtime as the script host opens it, the 5.0 gsub included
  lua_register(state.L, "all", CollectAll);
  for (const char* row : rows) {
    std::string error = state.Run(std::string("result = ") + row);
    EXPECT_NE(error.find("pattern too complex"), std::string::npos) << row << ": " << error;
    EXPECT_EQ(state.Run("result = string.gsub('abc', '%w', '%0.')"), "") << row;
    EXPECT_EQ(state.Global("result"), "a.b.c.") << row;
  }
}

// The host's layer keeps its 5.0 gsub over the new one, and gfind is the new gmatch.
TEST(LuaStrMatch, HostLayerUsesThem) {
  LuaScriptState state;
  EXPECT_EQ(state.Run("result = string.gsub('abc', '%w', function() end)"), "");
  EXPECT_EQ(state.Global("result"), "");
  EXPECT_EQ(state.Run("result = '' for w in string.gfind('a,b', '[^,]+') do result = result .. w end"), "");
  EXPECT_EQ(state.Global("result"), "ab");
  lua_getfield(state.L, LUA_GLOBALSINDEX, "string");
  lua_getfield(state.L, -1, "find");
  EXPECT_EQ(lua_tocfunction(state.L, -1), luaQ_str_find);
  lua_getfield(state.L, -2, "gfind");
  EXPECT_EQ(lua_tocfunction(state.L, -1), luaQ_str_gmatch);
  lua_pop(state.L, 3);
}

}  // namespace
