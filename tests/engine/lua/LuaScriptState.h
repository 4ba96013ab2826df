// A Lua state as the script host opens it (pooled memory, string, table and math, the 5.0
// layer), for tests of the runtime's adjustments.
#pragma once

#include "lua/src/lcompat50.h"
#include "lua/src/lmemPool.h"

#include <string>

class LuaScriptState {
public:
  LuaScriptState() : L(LuaMemNewState(nullptr)) {
    for (lua_CFunction open : {luaopen_string, luaopen_table, luaopen_math}) {
      lua_pushcfunction(L, open);
      lua_call(L, 0, 0);
    }
    luaQ_OpenCompat50(L);
    lua_register(L, "next", [](lua_State* L) {   // the script host's "next"
      luaL_checktype(L, 1, LUA_TTABLE);
      lua_settop(L, 2);
      if (lua_next(L, 1))
        return 2;
      lua_pushnil(L);
      return 1;
    });
  }
  ~LuaScriptState() { LuaMemCloseState(L); }
  LuaScriptState(const LuaScriptState&)            = delete;
  LuaScriptState& operator=(const LuaScriptState&) = delete;

  // Runs the chunk through the pre-pass; "" on success, else the error message.
  std::string Run(const std::string& code, const char* name = "chunk") {
    int status = luaQ_LoadBuffer(L, code.data(), code.size(), name);
    if (!status)
      status = lua_pcall(L, 0, 0, 0);
    if (!status)
      return "";
    std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_pop(L, 1);
    return message.empty() ? "?" : message;
  }

  // The global as text ("nil" when it is not a string or number).
  std::string Global(const char* name) {
    lua_getfield(L, LUA_GLOBALSINDEX, name);
    size_t      len;
    const char* text = lua_tolstring(L, -1, &len);
    std::string value = text ? std::string(text, len) : "nil";
    lua_pop(L, 1);
    return value;
  }

  lua_State* L;
};
