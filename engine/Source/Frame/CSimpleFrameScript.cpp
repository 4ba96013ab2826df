/*
 * Gives Lua scripts their access to the base frame. Each method resolves argument 1 to a
 * CSimpleFrame through This, checks its further arguments, calls or reads the frame, and returns
 * the number of results it pushed. The checks come before any change to the frame and count on
 * FrameScript_Error not returning. RegisterScriptMethods hands FRAME_METHODS to the script system,
 * and other widget files reuse CSimpleFrameScript_This for their own lookups.
 */
#include "Frame/CSimpleFrameScript.h"

#include "Frame/CBackdropGenerator.h"
#include "Frame/CSimpleFrame.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"

#include "YStr.h"

#include <cmath>

using NQuillan::CRect;

namespace {

CSimpleFrame* This(lua_State* L) { return CSimpleFrameScript_This(L, FRAMESCRIPT_FRAME); }

void PushName(lua_State* L, const char* name) {
  if (name && *name)
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
}

int Script_GetParent(lua_State* L) {
  CSimpleFrame* frame = This(L);
  // The parent is returned as whatever the Lua global of its name holds, so a frame without a
  // parent and a parent without a name both give nil.
  const char*   name  = frame->m_parent ? frame->m_parent->GetName() : nullptr;
  if (name && *name)
    lua_getglobal(L, name);
  else
    lua_pushnil(L);
  return 1;
}

int Script_GetName(lua_State* L) {
  PushName(L, This(L)->GetName());
  return 1;
}

int Script_GetFrameLevel(lua_State* L) {
  lua_pushnumber(L, This(L)->m_frameLevel);
  return 1;
}

// Negative and NaN levels are refused; levels above the cap are clamped.
int Script_SetFrameLevel(lua_State* L) {
  CSimpleFrame* frame = This(L);
  // A missing or non-numeric argument becomes -1, so the single test below refuses it along with
  // negative numbers. Writing that test as a negated >= also catches NaN, for which >= is false.
  double        level = lua_isnumber(L, 2) ? lua_tonumber(L, 2) : -1.0;
  if (!(level >= 0.0))
    FrameScript_Error("Usage: SetFrameLevel(level)");
  // The comparison is made on the double before the cast, because converting a value outside
  // int32_t is undefined. A fraction below the cap is cut, so 3.7 becomes level 3.
  frame->SetFrameLevel(level < FRAME_LEVEL_MAX ? (int32_t)level : FRAME_LEVEL_MAX, false);
  return 0;
}

int Script_RegisterEvent(lua_State* L) {
  CSimpleFrame* frame = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: RegisterEvent(\"event\")");
  frame->RegisterScriptEvent(lua_tostring(L, 2));
  return 0;
}

int Script_UnregisterEvent(lua_State* L) {
  CSimpleFrame* frame = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: UnregisterEvent(\"event\")");
  frame->UnregisterScriptEvent(lua_tostring(L, 2));
  return 0;
}

int Script_SetAlpha(lua_State* L) {
  CSimpleFrame* frame = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetAlpha(alpha)");
  double alpha = lua_tonumber(L, 2);
  if (!(alpha >= 0.0 && alpha <= 1.0))
    FrameScript_Error("Alpha must be in the range of 0.0 to 1.0");
  // The product is cut, not rounded: 0.5 gives 127.5 and is stored as 127, which GetAlpha then
  // reports as about 0.498.
  frame->SetFrameAlpha((uint8_t)(alpha * 255.0));
  return 0;
}

int Script_GetAlpha(lua_State* L) {
  lua_pushnumber(L, This(L)->m_alpha / 255.0);
  return 1;
}

int Script_SetID(lua_State* L) {
  CSimpleFrame* frame = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetID(ID)");
  double id   = lua_tonumber(L, 2);
  // Numbers outside the 32-bit range and NaN fail the comparison and store 0 instead of reaching
  // an undefined cast; fractions are cut toward zero.
  frame->m_id = id > -2147483648.0 && id < 2147483648.0 ? (int32_t)id : 0;
  return 0;
}

int Script_GetID(lua_State* L) {
  lua_pushnumber(L, This(L)->m_id);
  return 1;
}

uint32_t DrawLayerArgument(lua_State* L) {
  int layer = DRAWLAYER_ARTWORK;
  // The default is stored again after a failed lookup, so the result does not depend on what
  // StringToDrawLayer left in layer.
  if (lua_isstring(L, 2) && !StringToDrawLayer(lua_tostring(L, 2), &layer))
    layer = DRAWLAYER_ARTWORK;
  return (uint32_t)layer;
}

int Script_EnableDrawLayer(lua_State* L) {
  CSimpleFrame* frame = This(L);
  frame->EnableDrawLayer(DrawLayerArgument(L));
  return 0;
}

int Script_DisableDrawLayer(lua_State* L) {
  CSimpleFrame* frame = This(L);
  frame->DisableDrawLayer(DrawLayerArgument(L));
  return 0;
}

int Script_Show(lua_State* L) {
  CSimpleFrame* frame = This(L);
  // m_shown is what IsShown reports, while IsVisible reads the separate m_visible. It is written
  // before Show(), so code that runs inside that call already finds the new value; Script_Hide
  // keeps the same order.
  frame->m_shown      = 1;
  frame->Show();
  return 0;
}

int Script_Hide(lua_State* L) {
  CSimpleFrame* frame = This(L);
  frame->m_shown      = 0;
  frame->Hide();
  return 0;
}

int Script_IsVisible(lua_State* L) {
  FrameScriptPushBool(L, This(L)->m_visible);
  return 1;
}

int Script_IsShown(lua_State* L) {
  FrameScriptPushBool(L, This(L)->m_shown);
  return 1;
}

int Script_Raise(lua_State* L) {
  This(L)->Raise();
  return 0;
}

int Script_Lower(lua_State* L) {
  This(L)->Lower();
  return 0;
}

int Script_GetCenter(lua_State* L) {
  CSimpleFrame* frame = This(L);
  lua_pushnumber(L, FrameScriptFromUnits(frame->GetCenterX()));
  lua_pushnumber(L, FrameScriptFromUnits(frame->GetCenterY()));
  return 2;
}

int Script_GetWidth(lua_State* L) {
  CSimpleFrame* frame = This(L);
  float         width = frame->GetWidth();
  CRect         rect;
  // A frame with no explicit width is measured from its resolved rectangle instead; when there is
  // no rectangle the result stays 0.
  if (width == 0.0f && frame->GetRect(&rect))
    width = rect.r - rect.l;
  lua_pushnumber(L, FrameScriptFromUnits(width));
  return 1;
}

int Script_SetWidth(lua_State* L) {
  CSimpleFrame* frame = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetWidth(width)");
  frame->SetWidth(FrameScriptToUnits(lua_tonumber(L, 2)));
  return 0;
}

int Script_GetHeight(lua_State* L) {
  CSimpleFrame* frame  = This(L);
  float         height = frame->GetHeight();
  CRect         rect;
  // Works as for the width, but as b minus t: the upper edge is held in b, so the difference is
  // positive.
  if (height == 0.0f && frame->GetRect(&rect))
    height = rect.b - rect.t;
  lua_pushnumber(L, FrameScriptFromUnits(height));
  return 1;
}

int Script_SetHeight(lua_State* L) {
  CSimpleFrame* frame = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetHeight(height)");
  frame->SetHeight(FrameScriptToUnits(lua_tonumber(L, 2)));
  return 0;
}

int Script_SetPoint(lua_State* L) {
  FrameScriptSetPoint(L, This(L), true);
  return 0;
}

int Script_SetAllPoints(lua_State* L) {
  CSimpleFrame* frame = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: SetAllPoints(\"frame\")");
  const char*   name     = lua_tostring(L, 2);
  CLayoutFrame* relative = frame->GetLayoutFrameByName(name);
  char          message[128];
  if (!relative) {
    YStrPrintf(message, sizeof message, "Couldn't find frame named '%s'", name);
    FrameScript_Error("%s", message);
  }
  // A frame whose edges follow its own edges could never be resolved, so the request is refused
  // before any anchor is changed.
  if (relative == frame) {
    YStrPrintf(message, sizeof message, "Error: %s is anchored to itself", name);
    FrameScript_Error("%s", message);
  }
  frame->SetAllPoints(relative, true);
  return 0;
}

int Script_ClearAllPoints(lua_State* L) {
  This(L)->ClearAllPoints(true);
  return 0;
}

int Script_RegisterForDrag(lua_State* L) {
  CSimpleFrame* frame   = This(L);
  // The mask starts empty on each call and gathers one bit per recognised name: "LeftButton",
  // "RightButton" gives 1 | 4 = 5. Names are compared without regard to case, unknown ones are
  // skipped, and a call without names registers 0.
  uint32_t      buttons = 0;
  for (int i = 2, top = lua_gettop(L); i <= top; ++i) {
    if (!lua_isstring(L, i))
      continue;
    const char* name = lua_tostring(L, i);
    if (!YStrCmpI(name, "LeftButton", YSTR_NOBOUND))
      buttons |= 1;
    else if (!YStrCmpI(name, "MiddleButton", YSTR_NOBOUND))
      buttons |= 2;
    else if (!YStrCmpI(name, "RightButton", YSTR_NOBOUND))
      buttons |= 4;
  }
  frame->RegisterForDrag(buttons);
  return 0;
}

// 1 enable, 0 disable; raises usage for anything but a number or a string.
bool EnableArgument(lua_State* L, const char* usage) {
  // The exact type is tested here rather than lua_isnumber, which would also accept a string such
  // as "0" and so bypass StringToBOOL. Booleans, nil and a missing argument fall through to the
  // usage error.
  if (lua_type(L, 2) == LUA_TNUMBER)
    return lua_tonumber(L, 2) != 0.0;
  if (lua_type(L, 2) == LUA_TSTRING)
    return StringToBOOL(lua_tostring(L, 2));
  FrameScript_Error("%s", usage);
}

int Script_EnableMouse(lua_State* L) {
  CSimpleFrame* frame = This(L);
  if (EnableArgument(L, "Usage: EnableMouse(0|1)"))
    frame->EnableEvent(SIMPLE_EVENT_MOUSE, frame->m_frameLevel);
  else
    frame->DisableEvent(SIMPLE_EVENT_MOUSE);
  return 0;
}

int Script_EnableKeyboard(lua_State* L) {
  CSimpleFrame* frame = This(L);
  if (EnableArgument(L, "Usage: EnableKeyboard(0|1)")) {
    frame->EnableEvent(SIMPLE_EVENT_KEY, frame->m_frameLevel);
    frame->EnableEvent(SIMPLE_EVENT_CHAR, frame->m_frameLevel);
  } else {
    frame->DisableEvent(SIMPLE_EVENT_KEY);
    frame->DisableEvent(SIMPLE_EVENT_CHAR);
  }
  return 0;
}

int Script_SetBackdropColor(lua_State* L) {
  CSimpleFrame*       frame = This(L);
  // Read before the backdrop is looked at, so the arguments are handled alike with or without one;
  // a frame lacking a backdrop ignores the colour.
  NQuillan::CImVector color = FrameScriptReadColor(L, 2);
  if (frame->m_backdrop)
    frame->m_backdrop->SetVertexColor(color);
  return 0;
}

int Script_SetBackdropBorderColor(lua_State* L) {
  CSimpleFrame*       frame = This(L);
  NQuillan::CImVector color = FrameScriptReadColor(L, 2);
  if (frame->m_backdrop)
    frame->m_backdrop->SetBorderVertexColor(color);
  return 0;
}

const FrameScript_Method FRAME_METHODS[] = {
  {"GetParent", Script_GetParent},
  {"GetName", Script_GetName},
  {"GetFrameLevel", Script_GetFrameLevel},
  {"SetFrameLevel", Script_SetFrameLevel},
  {"RegisterEvent", Script_RegisterEvent},
  {"UnregisterEvent", Script_UnregisterEvent},
  {"SetAlpha", Script_SetAlpha},
  {"GetAlpha", Script_GetAlpha},
  {"SetID", Script_SetID},
  {"GetID", Script_GetID},
  {"EnableDrawLayer", Script_EnableDrawLayer},
  {"DisableDrawLayer", Script_DisableDrawLayer},
  {"Show", Script_Show},
  {"Hide", Script_Hide},
  {"IsVisible", Script_IsVisible},
  {"IsShown", Script_IsShown},
  {"Raise", Script_Raise},
  {"Lower", Script_Lower},
  {"GetCenter", Script_GetCenter},
  {"GetWidth", Script_GetWidth},
  {"SetWidth", Script_SetWidth},
  {"GetHeight", Script_GetHeight},
  {"SetHeight", Script_SetHeight},
  {"SetPoint", Script_SetPoint},
  {"SetAllPoints", Script_SetAllPoints},
  {"ClearAllPoints", Script_ClearAllPoints},
  {"RegisterForDrag", Script_RegisterForDrag},
  {"EnableMouse", Script_EnableMouse},
  {"EnableKeyboard", Script_EnableKeyboard},
  {"SetBackdropColor", Script_SetBackdropColor},
  {"SetBackdropBorderColor", Script_SetBackdropBorderColor},
};
// Adding or removing a row of the table needs this count changed too.
static_assert(sizeof FRAME_METHODS / sizeof FRAME_METHODS[0] == 31);

}  // namespace

// The cast is unchecked, so cls must name a class whose objects derive from CSimpleFrame. Derived
// widgets pass their own class and cast the result further down.
CSimpleFrame* CSimpleFrameScript_This(lua_State* L, FRAMESCRIPT_SIMPLECLASS cls) {
  return static_cast<CSimpleFrame*>(FrameScript_GetObjectThis(L, FrameScript_GetSimpleClass(cls)));
}

const FrameScript_Method* CSimpleFrameScript_Methods(uint32_t* count) {
  *count = sizeof FRAME_METHODS / sizeof FRAME_METHODS[0];
  return FRAME_METHODS;
}

void CSimpleFrame::RegisterScriptMethods() {
  uint32_t                  count   = 0;
  const FrameScript_Method* methods = CSimpleFrameScript_Methods(&count);
  FrameScript_SetSimpleMethods(FRAMESCRIPT_FRAME, methods, count);
}
