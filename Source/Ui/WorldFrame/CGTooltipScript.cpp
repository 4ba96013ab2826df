// The game tooltip's script methods, in the class's order; each takes the tooltip as self.
#include "Ui/CGTooltip.h"

#include "Frame/CSimpleFrameScript.h"
#include "FrameScript/FrameScript.h"
#include "Ui/CGScriptEvents.h"

#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <cmath>
#include <cstring>

using NQuillan::CImVector;

namespace {

FrameScript_MethodHash  s_methodHash;
const FrameScript_Class s_tooltipClass = {"GameTooltip", &s_methodHash,
                                          &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]};

const char* const s_anchorNames[TOOLTIP_ANCHOR_COUNT] = {
    "ANCHOR_LEFT", "ANCHOR_RIGHT", "ANCHOR_BOTTOMLEFT", "ANCHOR_BOTTOMRIGHT", "ANCHOR_FIXED", "ANCHOR_CURSOR",
    "ANCHOR_NONE",
};

CGTooltip* This(lua_State* L) {
  return dynamic_cast<CGTooltip*>(FrameScript_GetObjectThis(L, &s_tooltipClass));
}

// A script component 0..1 (clamped) as a byte.
uint8_t Component(lua_State* L, int index) {
  double v = lua_tonumber(L, index);
  if (!(v >= 0.0))
    v = 0.0;
  if (v > 1.0)
    v = 1.0;
  return (uint8_t)lround(v * 255.0);
}

// A colour group r, g, b [, a] at index when a number is there; the index after it.
int ReadColor(lua_State* L, int index, CImVector* color) {
  if (lua_type(L, index) != LUA_TNUMBER)
    return index;
  uint8_t r = Component(L, index), g = Component(L, index + 1), b = Component(L, index + 2);
  uint8_t a = lua_type(L, index + 3) == LUA_TNUMBER ? Component(L, index + 3) : 255;
  *color    = CImVector(a, r, g, b);
  return index + (lua_type(L, index + 3) == LUA_TNUMBER ? 4 : 3);
}

const char* OptionalString(lua_State* L, int index) {
  return lua_isstring(L, index) ? lua_tostring(L, index) : nullptr;
}

// The decimal of an "item:" link, with no digits past 2^32 - 1; 0 for none.
uint32_t ItemLinkNumber(const char* link) {
  if (YStrCmpI(link, "item:", 5))
    return 0;
  const char* p = link + 5;
  uint64_t    n = 0;
  if (*p < '0' || *p > '9')
    return 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (uint64_t)(*p - '0');
    if (n > 0xFFFFFFFFull)
      return 0;
  }
  return (uint32_t)n;
}

// ---- methods -----------------------------------------------------------------------------------
int SetPadding(lua_State* L) {
  CGTooltip* tip = This(L);
  tip->SetPadding((float)(lua_tonumber(L, 2) / 1024.0 * 0.8));
  return 0;
}

CSimpleFrame* FrameArgument(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE)
    return nullptr;
  lua_rawgeti(L, index, 0);
  CSimpleFrame* frame = nullptr;
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
    frame = dynamic_cast<CSimpleFrame*>(
        FrameScript_ResolveHandle((uint64_t)reinterpret_cast<uintptr_t>(lua_touserdata(L, -1))));
  lua_pop(L, 1);
  return frame;
}

int IsOwned(lua_State* L) {
  CGTooltip*    tip   = This(L);
  CSimpleFrame* frame = FrameArgument(L, 2);
  if (frame && tip->IsOwned(frame))
    lua_pushnumber(L, 1);
  else
    lua_pushnil(L);
  return 1;
}

int SetOwner(lua_State* L) {
  CGTooltip*    tip   = This(L);
  CSimpleFrame* owner = FrameArgument(L, 2);
  if (!owner)
    FrameScript_Error("Usage: SetOwner(owner [, anchor, offset])");
  int32_t anchor = TOOLTIP_ANCHOR_LEFT;
  int     next   = 3;
  if (lua_type(L, 3) == LUA_TSTRING) {
    const char* name = lua_tostring(L, 3);
    for (int32_t i = 0; i < TOOLTIP_ANCHOR_COUNT; ++i)
      if (!YStrCmpI(name, s_anchorNames[i], YSTR_NOBOUND))
        anchor = i;
    next = 4;
  }
  float offset = lua_type(L, next) == LUA_TNUMBER ? (float)(lua_tonumber(L, next) / 1024.0 * 0.8) : 0.0f;
  tip->m_shown = 0;
  tip->Hide();
  tip->SetOwner(owner, anchor, offset);
  return 0;
}

int ClearLines(lua_State* L) {
  This(L)->ClearLines();
  return 0;
}

int AddLine(lua_State* L) {
  CGTooltip*  tip   = This(L);
  const char* left  = OptionalString(L, 2);
  int         index = 3;
  const char* right = nullptr;
  if (lua_type(L, 3) == LUA_TSTRING) {
    right = lua_tostring(L, 3);
    index = 4;
  }
  CImVector leftColor = CGTooltip::s_defaultColor, rightColor = CGTooltip::s_defaultColor;
  index = ReadColor(L, index, &leftColor);
  ReadColor(L, index, &rightColor);
  tip->AddDoubleLine(left, right, leftColor, rightColor, 0);
  return 0;
}

int SetText(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: SetText(\"text\" [, color])");
  CImVector color = CGTooltip::s_defaultColor;
  ReadColor(L, 3, &color);
  tip->ClearLines();
  tip->AddLine(lua_tostring(L, 2), color, 0);
  tip->ShowBuilt();
  return 0;
}

int AppendText(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: AppendText(\"text\")");
  tip->AppendText(lua_tostring(L, 2));
  return 0;
}

int FadeOut(lua_State* L) {
  This(L)->FadeOut();
  return 0;
}

int SetHyperlink(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: SetHyperlink(link)");
  uint32_t item = ItemLinkNumber(lua_tostring(L, 2));
  if (!item)
    FrameScript_Error("Unknown link type");
  tip->SetItem(item, 0, 0, 0, 0, nullptr);
  return 0;
}

int SetUnit(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: SetUnit(\"unit\")");
  tip->SetUnit(CGScriptEvents::GetUnitGUID(lua_tostring(L, 2)));
  return 0;
}

int NumLines(lua_State* L) {
  lua_pushnumber(L, This(L)->NumLines());
  return 1;
}

const FrameScript_Method s_methods[] = {
    {"SetPadding", SetPadding}, {"IsOwned", IsOwned},       {"SetOwner", SetOwner},
    {"ClearLines", ClearLines}, {"AddLine", AddLine},       {"SetText", SetText},
    {"AppendText", AppendText}, {"FadeOut", FadeOut},       {"SetHyperlink", SetHyperlink},
    {"SetUnit", SetUnit},       {"NumLines", NumLines},
};

}  // namespace

const FrameScript_Class* CGTooltip::GetTooltipClass() { return &s_tooltipClass; }

void CGTooltip::RegisterScriptMethods() {
  FrameScript_RegisterMethods(s_methods, sizeof s_methods / sizeof s_methods[0], &s_methodHash);
}

void CGTooltip::UnregisterScriptMethods() { FrameScript_UnregisterMethods(&s_methodHash); }
