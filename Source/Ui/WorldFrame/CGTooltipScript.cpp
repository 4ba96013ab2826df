// The game tooltip's script methods, in the class's order; each takes the tooltip as self.
#include "Ui/CGTooltip.h"

#include "Frame/CSimpleFrameScript.h"
#include "FrameScript/FrameScript.h"
#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGBuffFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGLootFrame.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGQuestFrame.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/CGTradeSkillFrame.h"

#include "DB/DBClient/ClientDB.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Os/Time.h"

#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <climits>
#include <cmath>
#include <cstring>

using NQuillan::CImVector;

namespace {

FrameScript_MethodHash  s_methodHash;
// Names the plain frame class as its parent class, so a tooltip counts as a frame too.
const FrameScript_Class s_tooltipClass = {"GameTooltip", &s_methodHash,
                                          &g_frameScriptSimpleClasses[FRAMESCRIPT_FRAME]};

// The position in this list is the anchor type, so the order must follow the TOOLTIP_ANCHOR values
// and the rows of s_anchors.
const char* const s_anchorNames[TOOLTIP_ANCHOR_COUNT] = {
    "ANCHOR_LEFT", "ANCHOR_RIGHT", "ANCHOR_BOTTOMLEFT", "ANCHOR_BOTTOMRIGHT", "ANCHOR_FIXED", "ANCHOR_CURSOR",
    "ANCHOR_NONE",
};

CGTooltip* This(lua_State* L) {
  return dynamic_cast<CGTooltip*>(FrameScript_GetObjectThis(L, &s_tooltipClass));
}

// A script component 0..1 (clamped) as a byte.
uint8_t Component(lua_State* L, int index) {
  // The negated test sends NaN to 0 along with negative numbers. Values are rounded, not cut: 0.5
  // is 127.5 and becomes 128.
  double v = lua_tonumber(L, index);
  if (!(v >= 0.0))
    v = 0.0;
  if (v > 1.0)
    v = 1.0;
  return (uint8_t)lround(v * 255.0);
}

// A colour group r, g, b [, a] at index when a number is there; the index after it.
int ReadColor(lua_State* L, int index, CImVector* color) {
  // Without a number here the colour keeps the caller's default and the index does not move.
  if (lua_type(L, index) != LUA_TNUMBER)
    return index;
  uint8_t r = Component(L, index), g = Component(L, index + 1), b = Component(L, index + 2);
  // A fourth number is taken as alpha. When two groups follow one another, the first must
  // therefore give its alpha, or the second's red is read as it.
  uint8_t a = lua_type(L, index + 3) == LUA_TNUMBER ? Component(L, index + 3) : 255;
  *color    = CImVector(a, r, g, b);
  return index + (lua_type(L, index + 3) == LUA_TNUMBER ? 4 : 3);
}

// lua_isstring accepts numbers as well, so a number comes back as its decimal text.
const char* OptionalString(lua_State* L, int index) {
  return lua_isstring(L, index) ? lua_tostring(L, index) : nullptr;
}

// The decimal of an "item:" link, with no digits past 2^32 - 1; 0 for none.
uint32_t ItemLinkNumber(const char* link) {
  // Compares the first five characters without regard to case; nonzero means they differ.
  // "item:1234:0" gives 1234, as reading stops at the first character that is not a digit.
  if (YStrCmpI(link, "item:", 5))
    return 0;
  const char* p = link + 5;
  uint64_t    n = 0;
  if (*p < '0' || *p > '9')
    return 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (uint64_t)(*p - '0');
    // Tested after each digit, so n stays far below the 64-bit limit however long the digits run.
    if (n > 0xFFFFFFFFull)
      return 0;
  }
  return (uint32_t)n;
}

// The milliseconds left of a cooldown that started at start (the async clock) and lasts
// duration; 0 when none runs or it is over.
uint32_t CooldownLeft(uint32_t start, int32_t duration) {
  if (!start || duration <= 0)
    return 0;
  // Unsigned sums wrap and the signed cast then gives the true distance. A start of 0xFFFFFF00 and
  // a duration of 0x200 end at 0x100; at time 0x10 that leaves 0xF0, or 240 ms. A time past the
  // end turns out negative and gives 0.
  int32_t left = (int32_t)(start + (uint32_t)duration - OsGetAsyncTimeMs());   // the clock wraps
  return left > 0 ? (uint32_t)left : 0;
}

// A whole number argument within lo..hi, or false.
bool IndexArg(lua_State* L, int index, double lo, double hi, int32_t* out) {
  // The range is tested before the cast, so lo and hi must fit an int32_t. Fractions are then
  // dropped: with 1..6, 2.7 gives 2 but 6.5 is refused. On false, out is not written.
  if (!lua_isnumber(L, index))
    return false;
  double v = lua_tonumber(L, index);
  if (!(v >= lo && v <= hi))
    return false;
  *out = (int32_t)v;
  return true;
}

// ---- methods -----------------------------------------------------------------------------------
int SetPadding(lua_State* L) {
  CGTooltip* tip = This(L);
  // Scripts count 1024 units where the frame's coordinates use 0.8, so 16 becomes 0.0125.
  tip->SetPadding((float)(lua_tonumber(L, 2) / 1024.0 * 0.8));
  return 0;
}

CSimpleFrame* FrameArgument(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TTABLE)
    return nullptr;
  // A script frame is a table whose entry 0 holds its handle as light userdata. The raw read skips
  // metamethods, and the pop below puts the stack back as it was. A handle to something other than
  // a frame gives null.
  lua_rawgeti(L, index, 0);
  CSimpleFrame* frame = nullptr;
  if (lua_type(L, -1) == LUA_TLIGHTUSERDATA)
    frame = dynamic_cast<CSimpleFrame*>(
        FrameScript_ResolveHandle((uint64_t)reinterpret_cast<uintptr_t>(lua_touserdata(L, -1))));
  lua_pop(L, 1);
  return frame;
}

// Answers 1 or nil, since 0 counts as true in Lua.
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
  // The anchor may be left out, in which case argument 3 is read as the offset. A name not in the
  // list leaves the anchor at the left.
  if (lua_type(L, 3) == LUA_TSTRING) {
    const char* name = lua_tostring(L, 3);
    for (int32_t i = 0; i < TOOLTIP_ANCHOR_COUNT; ++i)
      if (!YStrCmpI(name, s_anchorNames[i], YSTR_NOBOUND))
        anchor = i;
    next = 4;
  }
  float offset = lua_type(L, next) == LUA_TNUMBER ? (float)(lua_tonumber(L, next) / 1024.0 * 0.8) : 0.0f;
  // Hiding must come before the new owner is set, because Hide drops the owner and would undo it.
  tip->m_shown = 0;
  tip->Hide();
  tip->SetOwner(owner, anchor, offset);
  return 0;
}

int ClearLines(lua_State* L) {
  This(L)->ClearLines();
  return 0;
}

// The right text is recognised by its type, so a number in that place starts the left colour
// instead. The line is added without a new layout; that waits for the next Show.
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

// Replaces the whole content by one line and shows it. As Show needs an owner, a script must have
// called SetOwner before.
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

// Takes item links with a number above 0; anything else ends in the error. No item object is
// involved, so SetItem gets the bare entry and zero GUIDs.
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
  // The slot list belongs to players, so the type is checked before the cast. Units of other
  // kinds, empty slots and objects not found all end as null.
  if (!unit || !unit->IsA(TYPE_PLAYER))
    return nullptr;
  CGObject_C* item = ClntObjMgrGetObjectPtr(static_cast<CGPlayer_C*>(unit)->SlotGUID(index));
  return item && item->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(item) : nullptr;
}

// What an item object adds to its build: its enchantments, its creator and the cooldown left of
// its first on-use spell.
TOOLTIPITEMEXTRA ItemExtra(const CGItem_C* item) {
  TOOLTIPITEMEXTRA extra{};
  const uint32_t*  words = item->GetFieldBlock();
  // An enchantment takes up ITEM_ENCHANTMENT_VALUES words, of which the first is read. With three
  // words to each, slot 2 would be read at offset 6.
  for (uint32_t slot = 0; slot < NUM_ITEM_ENCHANTMENTS; ++slot)
    extra.enchantment[slot] = words[ITEM_FIELD_ENCHANTMENT + slot * ITEM_ENCHANTMENT_VALUES];
  extra.creatorLow  = words[ITEM_FIELD_CREATOR];
  extra.creatorHigh = words[ITEM_FIELD_CREATOR + 1];
  int32_t  duration = 0, enable = 0;
  uint32_t start    = 0;
  // Without a cooldown the field keeps the zero it was initialised with.
  if (Spell_C_GetItemCooldown((int32_t)item->m_obj->entry, &duration, &start, &enable))
    extra.cooldownLeftMs = CooldownLeft(start, duration);
  return extra;
}

// Shared by the equipment and bag methods. The result of SetItem is passed on, and the callers
// hand it to the script as their timed flag.
int ShowSlotItem(CGTooltip* tip, CGItem_C* item, int nameOnly) {
  uint64_t         guid  = item->GetGUID();
  TOOLTIPITEMEXTRA extra = ItemExtra(item);
  return tip->SetItem(item->m_obj->entry, guid, guid, nameOnly, 0, &extra);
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
  // Makes the slot 0-based. The type test follows on the next line: a missing argument reads as 0,
  // giving -1, and is refused either way.
  double slot = lua_tonumber(L, 3) - 1;
  // Scripts may name 1..23 and 40..69. The positions between start with the backpack's, which
  // SetBagItem reaches by its own numbering.
  if (!lua_isnumber(L, 3) || !((slot >= 0 && slot <= 22) || (slot >= 39 && slot <= 68)))
    FrameScript_Error("Invalid inventory slot in SetInventoryItem");
  uint64_t  guid = CGScriptEvents::GetUnitGUID(lua_tostring(L, 2));
  CGItem_C* item = PlayerSlotItem(guid ? ClntObjMgrGetObjectPtr(guid) : nullptr, (uint32_t)slot);
  int       timed = item ? ShowSlotItem(tip, item, lua_toboolean(L, 4)) : 0;
  // Two results: whether the slot holds an item, then SetItem's flag. An empty slot gives nil
  // twice and leaves the tooltip as it was.
  PushFlag(L, item != nullptr);
  PushFlag(L, timed != 0);
  return 2;
}

int SetLootItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Invalid loot slot in SetInventoryItem");
  double   slot = lua_tonumber(L, 2);
  // NaN and numbers out of range fail the comparisons and become item 0, which shows nothing. The
  // slot goes on 1-based, unlike in the merchant and quest methods.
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
  // This index starts at 0, unlike those of the other methods. One out of range, or an entry with
  // a negative aura slot, leaves the tooltip unchanged.
  if (!(index >= 0 && index < BUFF_ENTRIES))
    return 0;
  const BUFFENTRY& buff = CGBuffFrame::GetEntry((int32_t)index);
  if (buff.auraSlot < 0)
    return 0;
  tip->SetBuff(buff.spellId, buff.auraFlags);
  if (!buff.untilCancelled) {
    uint32_t    ms    = CGBuffFrame::GetTimeLeft((int32_t)index);
    bool        mins  = ms >= 60000;
    // Adding 0.99 rounds minutes up, except just past a whole one: 61000 ms gives 2.007 and so 2,
    // while 60000 ms gives 1. Below a minute the seconds are cut, so 59999 ms gives 59.
    int         count = mins ? (int)(ms / 60000.0 + 0.99) : (int)(ms / 1000);
    const char* text  = FrameScript_GetText(mins ? "SPELL_TIME_REMAINING_MIN" : "SPELL_TIME_REMAINING_SEC", -1, 0);
    char        format[128], line[256];
    YStrCopy(format, text ? text : "", sizeof format);
    // The format comes from the localised texts, so it is checked against one whole number
    // argument; if it does not fit, the time line is left out.
    if (YStrPrintfChecked(line, sizeof line, format, "d", count))
      tip->AddLine(line, CGTooltip::s_defaultColor, 0);
  }
  // Comes after the time line so that the layout includes it.
  tip->ShowBuilt();
  return 0;
}

int SetQuestLogItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isstring(L, 2) || !lua_isnumber(L, 3))
    FrameScript_Error("Invalid quest item in SetQuestLogItem(\"type\", index)");
  double   index = lua_tonumber(L, 3) - 1;
  // Scripts give 1..6, used as 0..5; other numbers show nothing instead of raising an error.
  uint32_t item  = index >= 0 && index < 6 ? CGQuestLog::GetRewardItem(lua_tostring(L, 2), (int32_t)index) : 0;
  if (item)
    tip->SetItem(item, 0, 0, 0, 0, nullptr);
  return 0;
}

// A 1-based row position as the windows' 0-based one; -1 for none.
int32_t RowPosition(lua_State* L, int index) {
  // The upper limit keeps the cast within int32_t, and NaN fails both tests, giving -1.
  double position = lua_tonumber(L, index);
  return position >= 1 && position <= (double)INT32_MAX ? (int32_t)position - 1 : -1;
}

int32_t ReagentIndex(lua_State* L, int index) {
  double reagent = lua_tonumber(L, index);
  // Stays 1-based, because SetTradeSkillItem uses 0 to say that no reagent was named.
  return reagent >= 1 && reagent <= 8 ? (int32_t)reagent : -1;
}

// Items made from spell data go out with the spell's pseudo GUID as their query identity.
int SetTradeSkillItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2) || !(lua_isnoneornil(L, 3) || lua_isnumber(L, 3)))
    FrameScript_Error("Invalid trade skill item in SetTradeSkillItem(index [,reagent])");
  // Three cases: no argument asks for the recipe with reagent 0, 1..8 for that reagent, and a bad
  // number becomes -1, which shows nothing.
  int32_t reagent = lua_isnoneornil(L, 3) ? 0 : ReagentIndex(L, 3);
  int32_t spell   = 0;
  // GetRecipeItem also fills in the spell, which the line below needs for the pseudo GUID.
  int32_t item    = reagent < 0 ? 0 : CGTradeSkillFrame::GetRecipeItem(RowPosition(L, 2), reagent, &spell);
  if (item > 0)
    tip->SetItem((uint32_t)item, CGTooltip::SpellPseudoGUID(spell), 0, 0, 0, nullptr);
  return 0;
}

// Unlike for trade skills, the reagent must be given; the spell comes from the same row as the
// item.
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

// A position out of range becomes -1 in RowPosition, and a row without a positive spell shows
// nothing.
int SetCraftSpell(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Invalid craft in SetCraftSpell(index)");
  int32_t spell = CGCraftInfo::GetRowSpell(RowPosition(L, 2));
  if (spell > 0)
    tip->SetSpell((uint32_t)spell, 0, 0, 0);
  return 0;
}

// Bag 0 is the backpack: its slots follow the 23 equipment slots in the player's list. Bags 1..10
// are the container windows' bag positions, each with its own slot list.
int SetBagItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3))
    FrameScript_Error("Invalid bag slot in SetBagItem");
  double bag = lua_tonumber(L, 2), slot = lua_tonumber(L, 3);
  int    timed = 0;
  CGItem_C* item = nullptr;
  if (bag == 0 && slot >= 1 && slot <= CONTAINER_BACKPACK_SLOTS) {
    uint64_t player = ClntObjMgrGetActivePlayer();
    // Slot 1 becomes list position 23, the first after equipment positions 0..22.
    item = PlayerSlotItem(player ? ClntObjMgrGetObjectPtr(player) : nullptr, (uint32_t)slot + 22);
  } else if (bag >= 1 && bag <= CONTAINER_BAG_POSITIONS && slot >= 1) {
    uint64_t    guid      = CGContainerFrame::GetBagGUID((int32_t)bag);
    CGObject_C* container = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
    // The bag's GUID must lead to a container object before its slot list is asked for; otherwise
    // the list is null and the slot counts as empty.
    CGBag*      list      = container && container->IsA(TYPE_CONTAINER) ? container->GetBag() : nullptr;
    // Compared as numbers before the cast, so a slot beyond the bag's size is not looked up.
    if (list && slot - 1 < list->SlotCount()) {
      CGObject_C* object = ClntObjMgrGetObjectPtr(list->SlotGUID((uint32_t)slot - 1));
      item               = object && object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object) : nullptr;
    }
  }
  if (item)
    timed = ShowSlotItem(tip, item, 0);
  PushFlag(L, timed != 0);
  return 1;
}

int SetAction(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetAction(slot)");
  double slot = lua_tonumber(L, 2);   // outside 1..120 an empty button
  // Slot 1 becomes 0. Anything outside the range is sent as NUM_ACTION_BUTTONS, one past the last
  // index, so the member still runs and clears the old lines.
  PushFlag(L, tip->SetAction(slot >= 1 && slot <= NUM_ACTION_BUTTONS ? (uint32_t)slot - 1 : NUM_ACTION_BUTTONS) != 0);
  return 1;
}

// id 1..1024 of the spell book, the ability list or the pet's list ("spell" for any other type).
int SetSpell(lua_State* L) {
  CGTooltip* tip = This(L);
  int32_t    id;
  if (!IndexArg(L, 2, 1, MAXIMUM_LEARNED_SPELLS, &id) || !lua_isstring(L, 3))
    FrameScript_Error("Invalid spell slot in SetSpell");
  const char* type = lua_tostring(L, 3);
  // Compared without regard to case. Pet spells are told apart again below, for the cooldown and
  // for SetSpell.
  uint32_t    list = !YStrCmpI(type, "pet", YSTR_NOBOUND)       ? SPELLBOOK_PET
                     : !YStrCmpI(type, "ability", YSTR_NOBOUND) ? SPELLBOOK_ABILITY
                                                                : SPELLBOOK_SPELL;
  int32_t spell = CGSpellBookFrame::GetSlot(id - 1, list);
  // An empty place answers nil and leaves the tooltip's content alone.
  if (spell <= 0) {
    lua_pushnil(L);
    return 1;
  }
  int32_t  duration = 0, enable = 0;
  uint32_t start    = 0;
  uint32_t left     = 0;
  // The cooldown counts only when the call succeeds and enable is set; otherwise left stays 0.
  if (Spell_C_GetSpellCooldown(spell, list == SPELLBOOK_PET ? 1 : 0, &duration, &start, &enable) && enable)
    left = CooldownLeft(start, duration);
  PushFlag(L, tip->SetSpell((uint32_t)spell, 0, left, list == SPELLBOOK_PET) != 0);
  return 1;
}

int SetQuestItem(lua_State* L) {
  CGTooltip* tip = This(L);
  int32_t    index;
  if (!lua_isstring(L, 2) || !IndexArg(L, 3, 1, 6, &index))
    FrameScript_Error("Invalid quest item in SetQuestItem(\"type\", index)");
  // Item 0 means none. The giver's GUID goes along as the query identity, as the vendor's does for
  // merchant goods.
  if (uint32_t item = CGQuestFrame::GetTooltipQuestItem(lua_tostring(L, 2), (uint32_t)index - 1))
    tip->SetItem(item, CGQuestFrame::GetNPCGUID(), 0, 0, 0, nullptr);
  return 0;
}

// The trainer's listed service at index (its rows from 1); header rows show nothing.
int SetTrainerService(lua_State* L) {
  CGTooltip* tip = This(L);
  int32_t    index;
  if (!IndexArg(L, 2, 1, 0x7FFFFFFF, &index))
    FrameScript_Error("Invalid trainer service in SetTrainerService(index)");
  // A null row is passed over quietly, whereas a bad index is an error.
  if (const TrainerServiceInfo* row = CGClassTrainerFrame::GetRow((uint32_t)index - 1))
    tip->SetTrainerService(row->spellId);
  return 0;
}

int SetMerchantItem(lua_State* L) {
  CGTooltip* tip = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Invalid merchant slot in SetMerchantItem");
  double slot = lua_tonumber(L, 2);
  // An argument that is not a number is an error, but a closed window or a slot past the goods on
  // offer just shows nothing.
  if (!CGMerchantFrame::IsOpen() || !(slot >= 1 && slot <= CGMerchantFrame::GetNumItems()))
    return 0;
  if (const MERCHANTGOODS* goods = CGMerchantFrame::GetGoods((uint32_t)slot - 1))
    tip->SetItem(goods->itemId, CGMerchantFrame::GetVendorGUID(), 0, 0, 0, nullptr);
  return 0;
}

int SetTradePlayerItem(lua_State* L) {
  CGTooltip* tip = This(L);
  int32_t    slot;
  if (!IndexArg(L, 2, 1, 8, &slot))
    FrameScript_Error("Invalid trade slot in SetTradePlayerItem");
  uint32_t  proposed = 0;
  uint64_t  guid     = CGTradeFrame::GetTooltipPlayerItem((uint32_t)slot - 1, &proposed);
  // The player's own traded item exists as an object, so its real enchantments and cooldown can be
  // read from it.
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  if (!object || !object->IsA(TYPE_ITEM))
    return 0;
  CGItem_C*        item  = static_cast<CGItem_C*>(object);
  TOOLTIPITEMEXTRA extra = ItemExtra(item);
  // Set after ItemExtra, which leaves this field at 0.
  extra.proposedEnchantSpell = proposed;
  tip->SetItem(item->m_obj->entry, guid, guid, 0, 0, &extra);
  return 0;
}

int SetTradeTargetItem(lua_State* L) {
  CGTooltip* tip = This(L);
  int32_t    slot;
  if (!IndexArg(L, 2, 1, 8, &slot))
    FrameScript_Error("Invalid trade slot in SetTradeTargetItem");
  TOOLTIPITEMEXTRA extra{};
  // The partner's item is known by its entry, not by an object, so the trade frame fills in the
  // extra data and the partner's GUID is the query identity.
  if (uint32_t item = CGTradeFrame::GetTooltipTargetItem((uint32_t)slot - 1, &extra))
    tip->SetItem(item, CGTradeFrame::GetPartnerGUID(), 0, 0, 0, &extra);
  return 0;
}

int NumLines(lua_State* L) {
  lua_pushnumber(L, This(L)->NumLines());
  return 1;
}

// Maps the names that scripts call to the wrappers above. The count is taken from the array's
// size, so a new row needs no other change.
const FrameScript_Method s_methods[] = {
    {"SetPadding", SetPadding},
    {"IsOwned", IsOwned},
    {"SetOwner", SetOwner},
    {"ClearLines", ClearLines},
    {"AddLine", AddLine},
    {"SetText", SetText},
    {"AppendText", AppendText},
    {"FadeOut", FadeOut},
    {"SetHyperlink", SetHyperlink},
    {"SetAction", SetAction},
    {"SetPlayerBuff", SetPlayerBuff},
    {"SetSpell", SetSpell},
    {"SetInventoryItem", SetInventoryItem},
    {"SetLootItem", SetLootItem},
    {"SetQuestItem", SetQuestItem},
    {"SetQuestLogItem", SetQuestLogItem},
    {"SetTrainerService", SetTrainerService},
    {"SetTradeSkillItem", SetTradeSkillItem},
    {"SetCraftItem", SetCraftItem},
    {"SetCraftSpell", SetCraftSpell},
    {"SetMerchantItem", SetMerchantItem},
    {"SetTradePlayerItem", SetTradePlayerItem},
    {"SetTradeTargetItem", SetTradeTargetItem},
    {"SetBagItem", SetBagItem},
    {"SetUnit", SetUnit},
    {"NumLines", NumLines},
};

}  // namespace

const FrameScript_Class* CGTooltip::GetTooltipClass() { return &s_tooltipClass; }

void CGTooltip::RegisterScriptMethods() {
  FrameScript_RegisterMethods(s_methods, sizeof s_methods / sizeof s_methods[0], &s_methodHash);
}

void CGTooltip::UnregisterScriptMethods() { FrameScript_UnregisterMethods(&s_methodHash); }

// The action button's content: the attack text, a spell with its cooldown left, the player's first
// carried item of a negated entry (with its cooldown left and creator), or "USE_ITEM" when none
// is carried.
int CGTooltip::SetAction(uint32_t slot) {
  uint32_t start    = 0;
  int32_t  duration = 0, enable = 0;
  CGActionBarFrame::GetCooldown(slot, &start, &duration, &enable);
  uint32_t    left   = CooldownLeft(start, duration);
  int32_t     value  = CGActionBarFrame::GetSlot(slot);
  bool        attack = CGActionBarFrame::IsAttack(slot);
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  CGBag*      bag    = player ? player->GetInventory() : nullptr;
  // A negative value is an item entry with its sign turned, so -117 means item 117. Negating in 64
  // bits keeps the lowest int32_t value from overflowing.
  CGItem_C*   item   = value < 0 && bag ? bag->FindItemByEntry((uint32_t)-(int64_t)value) : nullptr;
  // Cleared before the cases are told apart, so an empty button leaves no old lines behind.
  ClearLines();
  if (attack || (value < 0 && !item)) {
    const char* key  = attack ? "ATTACK" : "USE_ITEM";
    const char* text = FrameScript_GetText(key, -1, 0);
    char        line[32];
    // Falls back to the key itself when there is no text for it, so the line is not empty.
    YStrCopy(line, text ? text : key, sizeof line);
    AddLine(line, s_whiteColor, 0);
    ShowBuilt();
    return 0;
  }
  if (value > 0)
    return SetSpell((uint32_t)value, 1, left, 0);
  // Reached with a value of 0, an empty button: the lines are gone and nothing is shown in their
  // place.
  if (!item)
    return 0;
  uint64_t         guid = item->GetGUID();
  TOOLTIPITEMEXTRA extra{};
  // The extra data is built and passed only while a cooldown is running; otherwise SetItem gets
  // null and no creator from here.
  if (left) {
    const uint32_t* words = item->GetFieldBlock();
    extra.cooldownLeftMs  = left;
    extra.creatorLow      = words[ITEM_FIELD_CREATOR];
    extra.creatorHigh     = words[ITEM_FIELD_CREATOR + 1];
  }
  return SetItem(item->m_obj->entry, guid, guid, 0, 0, left ? &extra : nullptr);
}

// The service's teaching effect (36 or 57) whose taught spell exists decides what is shown: a
// recipe's created item (by the teaching effect's index), the taught spell, or without one the
// service spell itself.
int CGTooltip::SetTrainerService(int32_t spellId) {
  const SpellRec* service = spellId > 0 ? g_spellDB.GetRecord(spellId) : nullptr;
  if (!service)
    return 0;
  // The first teaching effect with an existing taught spell decides, as both branches return.
  // Other effects, and those whose spell is not in the table, are skipped.
  for (uint32_t e = 0; e < 3; ++e) {
    if (service->m_Effect[e] != 36 && service->m_Effect[e] != 57)
      continue;
    const SpellRec* taught = g_spellDB.GetRecord(service->m_EffectTriggerSpell[e]);
    if (!taught)
      continue;
    // The item is read at e, the teaching effect's position, although the effect tested is the
    // taught spell's first: if the service teaches through effect 1, m_EffectItemType[1] is used.
    if ((taught->m_Attributes & SPELLBOOK_ATTR_RECIPE) && taught->m_Effect[0] == 24 && taught->m_EffectItemType[e] > 0)
      return SetItem((uint32_t)taught->m_EffectItemType[e], SpellPseudoGUID(taught->m_ID), 0, 0, 0, nullptr);
    return SetSpell((uint32_t)taught->m_ID, 0, 0, 0);
  }
  return SetSpell((uint32_t)service->m_ID, 0, 0, 0);
}
