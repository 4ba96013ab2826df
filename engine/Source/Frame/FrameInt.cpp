/*
 * Reads the arguments of frame script methods off the Lua stack and pushes their boolean results.
 * Index 1 is left to the object itself, so the readers start at 2. Bad anchor arguments end in
 * FrameScript_Error, which raises a Lua error and does not return, so the checks need no return
 * after it.
 */
#include "Frame/FrameInt.h"

#include "Frame/CLayoutFrame.h"
#include "FrameXML/FrameXML_Util.h"

#include "Quillan/CMath.h"
#include "YStr.h"

#include <cmath>

namespace {

constexpr size_t MESSAGE_BYTES = 128;

const char* const SETPOINT_USAGE = "Usage: SetPoint(\"point\" \"frame\" [, relativePoint] [, offsetX, offsetY])";

bool IsString(lua_State* L, int index) { return lua_isstring(L, index) != 0; }

}  // namespace

uint8_t FrameScriptColorByte(double component) {
  // Written as a negated test so that NaN, which fails every comparison, also lands here.
  if (!(component > 0.0))
    return 0;
  if (component >= 1.0)
    return 255;
  return (uint8_t)NQuillan::CMath::RoundToUInt((float)(component * 255.0));
}

NQuillan::CImVector FrameScriptReadColor(lua_State* L, int first) {
  uint8_t r = FrameScriptColorByte(lua_tonumber(L, first));
  uint8_t g = FrameScriptColorByte(lua_tonumber(L, first + 1));
  uint8_t b = FrameScriptColorByte(lua_tonumber(L, first + 2));
  // A missing component would read as 0 and make the colour fully transparent, hence the separate
  // test.
  uint8_t a = lua_isnumber(L, first + 3) ? FrameScriptColorByte(lua_tonumber(L, first + 3)) : 255;
  return NQuillan::CImVector(a, r, g, b);
}

const char* FrameScriptReadMessage(lua_State* L, NQuillan::CImVector* color, bool* hasColor) {
  if (!lua_isstring(L, 2))
    return nullptr;
  const char* text = lua_tostring(L, 2);
  if (!text || !*text)
    return nullptr;
  *hasColor = lua_isnumber(L, 3) && lua_isnumber(L, 4) && lua_isnumber(L, 5);
  // Without all three numbers color stays unwritten; with null returned above, hasColor is
  // unwritten too.
  if (*hasColor)
    *color = FrameScriptReadColor(L, 3);
  return text;
}

void FrameScriptPushBool(lua_State* L, bool value) {
  // Lua treats the number 0 as true, so false has to be nil.
  if (value)
    lua_pushnumber(L, 1);
  else
    lua_pushnil(L);
}

void FrameScriptSetPoint(lua_State* L, CLayoutFrame* self, bool refuseSelf) {
  if (!IsString(L, 2) || !IsString(L, 3))
    FrameScript_Error("%s", SETPOINT_USAGE);
  int point = 0;
  if (!StringToFramePoint(lua_tostring(L, 2), &point))
    FrameScript_Error("Unknown frame point");
  const char*   name     = lua_tostring(L, 3);
  CLayoutFrame* relative = self->GetLayoutFrameByName(name);
  char          message[MESSAGE_BYTES];
  if (!relative) {
    YStrPrintf(message, sizeof message, "Couldn't find frame named '%s'", name);
    FrameScript_Error("%s", message);
  }
  if (relative == self && refuseSelf) {
    YStrPrintf(message, sizeof message, "Error: %s is anchored to itself", name);
    FrameScript_Error("%s", message);
  }
  int   relativePoint = point;
  float x = 0.0f, y = 0.0f;
  // Offsets are read only after a relativePoint and only as a pair: with x alone both stay 0. As a
  // pair, 128 becomes 128 / 1024 * 0.8 = 0.1 units.
  if (IsString(L, 4)) {
    if (!StringToFramePoint(lua_tostring(L, 4), &relativePoint))
      FrameScript_Error("Unknown frame point");
    if (lua_isnumber(L, 5) && lua_isnumber(L, 6)) {
      x = FrameScriptToUnits(lua_tonumber(L, 5));
      y = FrameScriptToUnits(lua_tonumber(L, 6));
    }
  }
  self->SetPoint(point, relative, relativePoint, x, y, true);
}
