// string.format with a format from the input and a fixed set of arguments: every format either
// prints or raises a script error.
#include "lua/src/lcompat50.h"
#include "lua/src/lmemPool.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static lua_State* L = [] {
    lua_State* state = LuaMemNewState(nullptr);
    lua_pushcfunction(state, luaopen_string);
    lua_call(state, 0, 0);
    return state;
  }();
  lua_pushcfunction(L, luaQ_str_format);
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  lua_pushnumber(L, -12.75);
  lua_pushstring(L, "text");
  lua_pushnumber(L, 0.0 / 0.0);
  lua_pushlstring(L, "a\0b\"\\\n", 6);
  lua_pcall(L, 5, 1, 0);
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCSTOP, 0);
  return 0;
}
