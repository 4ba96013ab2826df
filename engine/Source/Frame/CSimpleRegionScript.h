// The script methods that font strings and textures share, for a region type R whose objects
// are of the simple script class ID: its name, colour, alpha, visibility and anchors.
#pragma once

#include "Frame/FrameInt.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"

#include "Quillan/CImVector.h"

template <class R, FRAMESCRIPT_SIMPLECLASS ID>
struct CSimpleRegionScript {
  static R* This(lua_State* L) { return static_cast<R*>(FrameScript_GetObjectThis(L, FrameScript_GetSimpleClass(ID))); }

  static int GetName(lua_State* L) {
    const char* name = This(L)->GetName();
    if (name && *name)
      lua_pushstring(L, name);
    else
      lua_pushnil(L);
    return 1;
  }
  static int SetVertexColor(lua_State* L) {
    R* region = This(L);
    region->SetVertexColor(FrameScriptReadColor(L, 2));
    return 0;
  }
  // The colour's alpha, clamped to 0 .. 1 (NaN gives 0).
  static int SetAlpha(lua_State* L) {
    R* region = This(L);
    if (!lua_isnumber(L, 2))
      FrameScript_Error("Usage: SetAlpha(alpha)");
    double alpha = lua_tonumber(L, 2);
    alpha        = alpha > 0.0 ? (alpha < 1.0 ? alpha : 1.0) : 0.0;
    NQuillan::CImVector color;
    region->GetVertexColor(&color);
    color.a = (uint8_t)(alpha * 255.0);
    region->SetVertexColor(color);
    return 0;
  }
  // Only a region inside a frame can be shown.
  static int Show(lua_State* L) {
    R* region = This(L);
    if (region->m_frame)
      region->Show();
    return 0;
  }
  static int Hide(lua_State* L) {
    This(L)->Hide();
    return 0;
  }
  static int IsVisible(lua_State* L) {
    FrameScriptPushBool(L, This(L)->IsShown());
    return 1;
  }
  static int SetPoint(lua_State* L) {
    FrameScriptSetPoint(L, This(L), false);
    return 0;
  }
  static int ClearAllPoints(lua_State* L) {
    This(L)->ClearAllPoints(true);
    return 0;
  }
};
