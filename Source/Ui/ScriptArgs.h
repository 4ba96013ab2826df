// ScriptArgs: the conventions of the game interface's script functions. Numbers become integers
// through one checked conversion (NaN and infinities give 0, values past the int range are
// clamped); booleans go back as 1 or nil; positions are 1-based for the scripts and 0-based
// inside. A usage error is raised (FrameScript_Error, which does not return) before any object
// with a destructor exists in the function. Text that FrameScript_GetText returns is copied
// before the next script call.
#pragma once

#include "FrameScript/FrameScript.h"

#include <lua5.1/lua.hpp>

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>

// The number at index as an int; 0 for NaN and the infinities.
inline int32_t ScriptArgInt(lua_State* L, int index) {
  double value = lua_tonumber(L, index);
  if (!std::isfinite(value))
    return 0;
  if (value >= (double)INT32_MAX)
    return INT32_MAX;
  if (value <= (double)INT32_MIN)
    return INT32_MIN;
  return (int32_t)value;
}

// A 1-based position at index as 0-based when it lies in 1..count; false otherwise.
inline bool ScriptArgIndex(lua_State* L, int index, uint32_t count, uint32_t* out) {
  int32_t position = ScriptArgInt(L, index);
  if (position < 1 || (uint32_t)position > count)
    return false;
  *out = (uint32_t)position - 1;
  return true;
}

inline void ScriptPushBool(lua_State* L, bool value) {
  if (value)
    lua_pushnumber(L, 1);
  else
    lua_pushnil(L);
}

// One row of a window's table of script functions.
struct SCRIPTFUNCTIONROW {
  const char*   name;
  lua_CFunction function;
};

// Registers a table of rows with name and function members (SCRIPTFUNCTIONROW or the like).
template <class ROW, size_t N>
void ScriptRegisterFunctions(const ROW (&functions)[N]) {
  for (const ROW& f : functions)
    FrameScript_RegisterFunction(f.name, f.function);
}

template <class ROW, size_t N>
void ScriptUnregisterFunctions(const ROW (&functions)[N]) {
  for (const ROW& f : functions)
    FrameScript_UnregisterFunction(f.name);
}
