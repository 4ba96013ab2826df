// The game tooltip's script methods, in the class's order; each takes the tooltip as self.
#include "Ui/CGTooltip.h"

#include "Frame/CSimpleFrameScript.h"
#include "FrameScript/FrameScript.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGBuffFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGLootFrame.h"
#include "Ui/CGQuestFrame.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTradeSkillFrame.h"

#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <climits>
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

// The item object in the player's slot list at index, or null.
CGItem_C* PlayerSlotItem(CGObject_C* unit, uint32_t index) {
  if (!unit || !unit->IsA(TYPE_PLAYER))
    return nullptr;
  CGObject_C* item = ClntObjMgrGetObjectPtr(static_cast<CGPlayer_C*>(unit)->SlotGUID(index));
  return item && item->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(item) : nullptr;
}

int ShowSlotItem(CGTooltip* tip, CGItem_C* item, int nameOnly) {
  uint64_t guid = item->GetGUID();
  return tip->SetItem(item->m_obj->entry, guid, guid, nameOnly, 0, nullptr);
}

void PushFlag(lua_State* L, bool on) {
  if (on)
    lua_pushnumber(L, 1);
  else
    lua_pushnil(L);
}

int SetInventoryItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isstring(L, 2))
    FrameScript_Error("Usage: SetInventoryItem(unit, slot [, nameOnly])");
  double slot = lua_tonumber(L, 3) - 1;
  if (!lua_isnumber(L, 3) || !((slot >= 0 && slot <= 22) || (slot >= 39 && slot <= 68)))
    FrameScript_Error("Invalid inventory slot in SetInventoryItem");
  uint64_t  guid = CGScriptEvents::GetUnitGUID(lua_tostring(L, 2));
  CGItem_C* item = PlayerSlotItem(guid ? ClntObjMgrGetObjectPtr(guid) : nullptr, (uint32_t)slot);
  int       timed = item ? ShowSlotItem(tip, item, lua_toboolean(L, 4)) : 0;
  PushFlag(L, item != nullptr);
  PushFlag(L, timed != 0);
  return 2;
}

int SetLootItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Invalid loot slot in SetInventoryItem");
  double   slot = lua_tonumber(L, 2);
  uint32_t item = slot >= 1 && slot <= 0xFFFFFFFFu ? CGLootFrame::GetSlotItem((uint32_t)slot) : 0;
  if (item)
    tip->SetItem(item, CGGameUI::GetLootGUID(), 0, 0, 0, nullptr);
  return 0;
}

// The player's buff and, unless it lasts until cancelled, its time left (minutes rounded up from
// a minute on, else whole seconds).
int SetPlayerBuff(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetPlayerBuff(buffIndex)");
  double index = lua_tonumber(L, 2);
  if (!(index >= 0 && index < BUFF_ENTRIES))
    return 0;
  const BUFFENTRY& buff = CGBuffFrame::GetEntry((int32_t)index);
  if (buff.auraSlot < 0)
    return 0;
  tip->SetBuff(buff.spellId, buff.auraFlags);
  if (!buff.untilCancelled) {
    uint32_t    ms    = CGBuffFrame::GetTimeLeft((int32_t)index);
    bool        mins  = ms >= 60000;
    int         count = mins ? (int)(ms / 60000.0 + 0.99) : (int)(ms / 1000);
    const char* text  = FrameScript_GetText(mins ? "SPELL_TIME_REMAINING_MIN" : "SPELL_TIME_REMAINING_SEC", -1, 0);
    char        format[128], line[256];
    YStrCopy(format, text ? text : "", sizeof format);
    if (YStrPrintfChecked(line, sizeof line, format, "d", count))
      tip->AddLine(line, CGTooltip::s_defaultColor, 0);
  }
  tip->ShowBuilt();
  return 0;
}

int SetQuestLogItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isstring(L, 2) || !lua_isnumber(L, 3))
    FrameScript_Error("Invalid quest item in SetQuestLogItem(\"type\", index)");
  double   index = lua_tonumber(L, 3) - 1;
  uint32_t item  = index >= 0 && index < 6 ? CGQuestLog::GetRewardItem(lua_tostring(L, 2), (int32_t)index) : 0;
  if (item)
    tip->SetItem(item, 0, 0, 0, 0, nullptr);
  return 0;
}

int SetQuestItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isstring(L, 2) || !lua_isnumber(L, 3))
    FrameScript_Error("Invalid quest item in SetQuestItem(\"type\", index)");
  double   index = lua_tonumber(L, 3) - 1;
  uint32_t item  = index >= 0 && index < 6 ? CGQuestFrame::GetQuestItem(lua_tostring(L, 2), (int32_t)index) : 0;
  if (item)
    tip->SetItem(item, CGQuestFrame::GetNPC(), 0, 0, 0, nullptr);
  return 0;
}

// A 1-based row position as the windows' 0-based one; -1 for none.
int32_t RowPosition(lua_State* L, int index) {
  double position = lua_tonumber(L, index);
  return position >= 1 && position <= (double)INT32_MAX ? (int32_t)position - 1 : -1;
}

int32_t ReagentIndex(lua_State* L, int index) {
  double reagent = lua_tonumber(L, index);
  return reagent >= 1 && reagent <= 8 ? (int32_t)reagent : -1;
}

// Items made from spell data go out with the spell's pseudo GUID as their query identity.
int SetTradeSkillItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2) || !(lua_isnoneornil(L, 3) || lua_isnumber(L, 3)))
    FrameScript_Error("Invalid trade skill item in SetTradeSkillItem(index [,reagent])");
  int32_t reagent = lua_isnoneornil(L, 3) ? 0 : ReagentIndex(L, 3);
  int32_t spell   = 0;
  int32_t item    = reagent < 0 ? 0 : CGTradeSkillFrame::GetRecipeItem(RowPosition(L, 2), reagent, &spell);
  if (item > 0)
    tip->SetItem((uint32_t)item, CGTooltip::SpellPseudoGUID(spell), 0, 0, 0, nullptr);
  return 0;
}

int SetCraftItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3))
    FrameScript_Error("Invalid craft item in SetCraftItem(index, reagent)");
  int32_t position = RowPosition(L, 2), reagent = ReagentIndex(L, 3);
  int32_t item     = reagent < 0 ? 0 : CGCraftInfo::GetReagentItem(position, reagent);
  if (item > 0)
    tip->SetItem((uint32_t)item, CGTooltip::SpellPseudoGUID(CGCraftInfo::GetRowSpell(position)), 0, 0, 0, nullptr);
  return 0;
}

int SetCraftSpell(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Invalid craft in SetCraftSpell(index)");
  int32_t spell = CGCraftInfo::GetRowSpell(RowPosition(L, 2));
  if (spell > 0)
    tip->SetSpell((uint32_t)spell, 0, 0, 0);
  return 0;
}

// Bag 0 is the backpack: its slots follow the 23 equipment slots in the player's list.
int SetBagItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3))
    FrameScript_Error("Invalid bag slot in SetBagItem");
  double bag = lua_tonumber(L, 2), slot = lua_tonumber(L, 3);
  int    timed = 0;
  if (bag == 0 && slot >= 1 && slot <= 16) {
    uint64_t player = ClntObjMgrGetActivePlayer();
    if (CGItem_C* item = PlayerSlotItem(player ? ClntObjMgrGetObjectPtr(player) : nullptr, (uint32_t)slot + 22))
      timed = ShowSlotItem(tip, item, 0);
  }
  PushFlag(L, timed != 0);
  return 1;
}

int NumLines(lua_State* L) {
  lua_pushnumber(L, This(L)->NumLines());
  return 1;
}

const FrameScript_Method s_methods[] = {
    {"SetPadding", SetPadding}, {"IsOwned", IsOwned},       {"SetOwner", SetOwner},
    {"ClearLines", ClearLines}, {"AddLine", AddLine},       {"SetText", SetText},
    {"AppendText", AppendText}, {"FadeOut", FadeOut},       {"SetHyperlink", SetHyperlink},
    {"SetPlayerBuff", SetPlayerBuff},
    {"SetInventoryItem", SetInventoryItem}, {"SetLootItem", SetLootItem}, {"SetQuestLogItem", SetQuestLogItem},
    {"SetQuestItem", SetQuestItem},
    {"SetTradeSkillItem", SetTradeSkillItem}, {"SetCraftItem", SetCraftItem}, {"SetCraftSpell", SetCraftSpell},
    {"SetBagItem", SetBagItem}, {"SetUnit", SetUnit},       {"NumLines", NumLines},
};

}  // namespace

const FrameScript_Class* CGTooltip::GetTooltipClass() { return &s_tooltipClass; }

void CGTooltip::RegisterScriptMethods() {
  FrameScript_RegisterMethods(s_methods, sizeof s_methods / sizeof s_methods[0], &s_methodHash);
}

void CGTooltip::UnregisterScriptMethods() { FrameScript_UnregisterMethods(&s_methodHash); }
