// lcompat50: what lets the interface's Lua 5.0 scripts run on the 5.1 library. A source pre-pass
// turns 5.0-only syntax into 5.1 (generic "for" over a table, nested long brackets, and the
// implicit "arg" of vararg functions when the library lacks it) without moving any line; the
// 5.0 table library, string.gsub's 5.0 replacement rules and the 5.0 aliases replace or complete
// the opened libraries; and binary chunks are refused. The string library's pattern functions
// are the runtime's own, bounded so that no pattern can overflow the C stack or run without end.
#pragma once

#include <lua5.1/lua.hpp>

#include <cstddef>
#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr char     LUAQ_BINARY_SIGNATURE = '\033';
constexpr uint32_t LUAQ_PREPASS_VARARG   = 0x1;   // give vararg functions a local "arg" table
// Past these a pattern function raises "pattern too complex": nesting of the matcher (about one
// level per quantified item or capture of the pattern), and steps of one call (characters
// tested and matcher entries: a few tenths of a second, while a gsub of a simple pattern takes
// a few steps per character of its text).
constexpr int      LUAQ_MATCH_MAXDEPTH   = 1000;
constexpr uint32_t LUAQ_MATCH_MAXSTEPS   = 1u << 26;

// Options the pre-pass uses for this library (LUAQ_PREPASS_VARARG without LUA_COMPAT_VARARG).
extern const uint32_t LUAQ_PREPASS_DEFAULT;

// ---- types -----------------------------------------------------------------------------------
// A source after the pre-pass: either the caller's text or an owned rewrite of it.
class CLuaSource {
public:
                    CLuaSource()                     = default;
                    ~CLuaSource();
                    CLuaSource(const CLuaSource&)    = delete;
  CLuaSource&       operator=(const CLuaSource&)     = delete;

  const char*       Text() const                     { return m_text; }
  size_t            Size() const                     { return m_size; }
  bool              Rewritten() const                { return m_owned != nullptr; }

  // internal
  void              SetOriginal(const char* text, size_t size) { m_text = text; m_size = size; }
  void              SetOwned(char* text, size_t size);

private:
  const char*       m_text  = nullptr;
  size_t            m_size  = 0;
  char*             m_owned = nullptr;
};

// ---- interface -------------------------------------------------------------------------------
// Rewrites 5.0 source text into 5.1 source with every construct on its original line.
void      luaQ_Prepass               (const char* text, size_t size, uint32_t options, CLuaSource* out);
// luaL_loadbuffer after the pre-pass; binary chunks are refused with a compile error.
int       luaQ_LoadBuffer            (lua_State* L, const char* text, size_t size, const char* name);
// After the string, table and math libraries are open: the pattern functions below, the 5.0
// table library, string.gsub's 5.0 rules, math.mod and __pow when missing, and the loop helper
// __framescript_for.
void      luaQ_OpenCompat50          (lua_State* L);
// Lua 5.1's string.find, match, gmatch (also as gfind) and gsub with the bounds above, set over
// the opened string library's.
void      luaQ_OpenStrMatch          (lua_State* L);
int       luaQ_str_find              (lua_State* L);
int       luaQ_str_match             (lua_State* L);
int       luaQ_str_gmatch            (lua_State* L);
int       luaQ_str_gsub              (lua_State* L);
// luaQ_str_gsub's results when its arguments take the plain path (string subject, pattern and
// template; a count that is absent, nil or a number) and no error can arise; -1, with nothing
// pushed, when they do not.
int       luaQ_str_gsub_plain        (lua_State* L);
// string.format with positional arguments (installed by luaQ_OpenCompat50).
int       luaQ_str_format            (lua_State* L);
// The 5.0 size of a table: its "n" field, else the size table's entry, else the count of
// elements up to the first nil.
int       luaQ_getn                  (lua_State* L, int index);
void      luaQ_setn                  (lua_State* L, int index, int n);
