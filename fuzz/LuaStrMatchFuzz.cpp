// The pattern functions with a pattern and a subject from the input (split at the first zero
// byte; the first byte picks the call): every input matches, fails to match or raises a script
// error, within the matcher's bounds.
#include "lua/src/lcompat50.h"
#include "lua/src/lmemPool.h"

#include <cstdint>
#include <cstring>

namespace {

int Replacement(lua_State* L) {
  lua_pushvalue(L, 1);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = [] {
    lua_State* state = LuaMemNewState(nullptr);
    lua_pushcfunction(state, luaopen_string);
    lua_call(state, 0, 0);
    return state;
  }();
  if (size < 1)
    return 0;
  const char* text    = reinterpret_cast<const char*>(data + 1);
  size_t      length  = size - 1;
  const void* zero    = memchr(text, 0, length);
  size_t      split   = zero ? (size_t)(static_cast<const char*>(zero) - text) : length;
  size_t      subject = zero ? split + 1 : length;
  switch (data[0] % 5) {
    case 0: lua_pushcfunction(L, luaQ_str_find); break;
    case 1: lua_pushcfunction(L, luaQ_str_match); break;
    case 2: lua_pushcfunction(L, luaQ_str_gmatch); break;
    default: lua_pushcfunction(L, luaQ_str_gsub); break;
  }
  lua_pushlstring(L, text + subject, length - subject);
  lua_pushlstring(L, text, split);
  int args = 2;
  if (data[0] % 5 == 0 || data[0] % 5 == 1) {
    lua_pushinteger(L, (int8_t)(data[0] & 0xF8) / 8);   // start positions -16..15
    args = 3;
  } else if (data[0] % 5 == 3) {
    lua_pushstring(L, "<%0%1%%>");
    args = 3;
  } else if (data[0] % 5 == 4) {
    lua_pushcfunction(L, Replacement);
    args = 3;
  }
  if (!lua_pcall(L, args, 1, 0) && data[0] % 5 == 2) {
    for (int i = 0; i < 8 && lua_isfunction(L, -1); ++i) {   // a few steps of the iterator
      lua_pushvalue(L, -1);
      if (lua_pcall(L, 0, 1, 0) || lua_isnil(L, -1))
        break;
      lua_pop(L, 1);
    }
  }
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCSTOP, 0);
  return 0;
}
