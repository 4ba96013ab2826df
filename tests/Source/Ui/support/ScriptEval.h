// ScriptEval: runs "return <expression>" in the interface's script context and writes what it
// returns, ","-separated: "nil", "true"/"false", numbers as %.14g, strings as they stand. A failure
// gives "error: " and the message; with stripLocation the message loses the chunk's "...]:1: ".
#pragma once

#include "FrameScript/FrameScript.h"

#include <lua5.1/lua.hpp>

#include <cstdio>
#include <string>

inline std::string ScriptEval(const std::string& expression, bool stripLocation = false) {
  lua_State*  L    = FrameScript_GetContext();
  int         top  = lua_gettop(L);
  std::string code = "return " + expression;
  if (luaL_loadbuffer(L, code.c_str(), code.size(), "test") || lua_pcall(L, 0, LUA_MULTRET, 0)) {
    std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_settop(L, top);
    size_t where = stripLocation ? error.find("]:1: ") : std::string::npos;
    return "error: " + (where == std::string::npos ? error : error.substr(where + 5));
  }
  std::string out;
  for (int i = top + 1; i <= lua_gettop(L); ++i) {
    out += i > top + 1 ? "," : "";
    if (lua_isnil(L, i)) {
      out += "nil";
    } else if (lua_isboolean(L, i)) {
      out += lua_toboolean(L, i) ? "true" : "false";
    } else if (lua_type(L, i) == LUA_TNUMBER) {
      char number[32];
      snprintf(number, sizeof number, "%.14g", lua_tonumber(L, i));
      out += number;
    } else {
      out += lua_tostring(L, i) ? lua_tostring(L, i) : "?";
    }
  }
  lua_settop(L, top);
  return out;
}
