/*
 * Holds the action buttons in one array of signed numbers and carries each change to the server
 * and the scripts. Script functions turn a slot counted from 1 into an index from 0 before the
 * array is read. Apart from ResetActions, whatever writes a slot then calls SendSlot, which sends
 * the stored value and announces it. When the cursor holds an action, PickupAction, and UseAction
 * if told to check, hand over to PlaceAction, which exchanges the cursor's content with the
 * slot's. The state is file-wide, so there is a single bar.
 */
#include "Ui/CGActionBarFrame.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "FrameXML/FrameXML_Util.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"
#include "Ui/SpellButtonHooks.h"
#include "YErr.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <cstddef>

namespace {

// ---- constants -------------------------------------------------------------------------------
enum : uint32_t {
  EVENT_ACTIONBAR_SHOWGRID        = 201,
  EVENT_ACTIONBAR_HIDEGRID        = 202,
  EVENT_ACTIONBAR_PAGE_CHANGED    = 203,
  EVENT_ACTIONBAR_SLOT_CHANGED    = 204,
  EVENT_ACTIONBAR_UPDATE_STATE    = 205,
  EVENT_ACTIONBAR_UPDATE_USABLE   = 206,
  EVENT_ACTIONBAR_UPDATE_COOLDOWN = 207,
  EVENT_UPDATE_BONUS_ACTIONBAR    = 208,
};
constexpr uint32_t GERR_PASSIVE_ABILITY = 139;

// Word indexes into the player's unit fields. UW_AURASTATE is also read from the target, through
// the UnitWord hook.
constexpr uint32_t UW_HEALTH    = 16;
constexpr uint32_t UW_POWER1    = 17;
constexpr uint32_t UW_FLAGS     = 48;
constexpr uint32_t UW_AURASTATE = 113;
constexpr uint32_t UW_BYTES_2   = 176;

// The UNIT_FLAG_ values are bits of the UW_FLAGS word.
constexpr uint32_t UNIT_FLAG_SWIMMING_OK   = 0x00008000;
constexpr uint32_t UNIT_FLAG_NO_ATTACK     = 0x00020000;
constexpr uint32_t UNIT_FLAG_IN_COMBAT     = 0x00080000;
constexpr uint32_t UNIT_FLAG_ATTACK_ICON   = 0x00200000;
// Tested against the PlayerStateFlags hook, not against UW_FLAGS.
constexpr uint32_t PLAYERFLAG_AUTO_ATTACK  = 0x400;

constexpr uint32_t ATTR_NEEDS_FORM_SPELLS  = 0x00010000;
constexpr uint32_t ATTR_NEEDS_FLAG_8000    = 0x00020000;
constexpr uint32_t ATTR_COOLDOWN_BLOCKS    = 0x02000000;
constexpr uint32_t ATTR_NOT_IN_COMBAT      = 0x10000000;
// Two bits in one mask; IsUsable applies its test when either is set.
constexpr uint32_t ATTR_EX_COMBO_POINTS    = 0x00500000;
constexpr int32_t  TARGET_SELECTOR_6       = 6;
// A value of m_PowerType that makes IsUsable compare the cost with UW_HEALTH in place of a power
// word.
constexpr int32_t  POWER_HEALTH            = -2;

const char s_attackFallback[] = "Interface\\Buttons\\Spell-Reset";

// ---- state -----------------------------------------------------------------------------------
int32_t  s_actions[NUM_ACTION_BUTTONS];
// Taken from the form at the last UpdateBonusBar, so it stays as it was until that runs again.
uint32_t s_bonusBarOffset;
// ItemIconPath returns this buffer, so an item's path must be copied before the next one is built;
// lua_pushstring does that for scripts. Spell icon paths point into the icon record and do not use
// it.
char     s_iconPath[ACTIONBAR_ICON_CHARS];

const SPELLBUTTONHOOKS& H() { return SpellButtonHooks(); }

bool            HasPlayer() { return H().Player() != nullptr; }

// Drops the event while script events are inactive; nothing is queued for later.
void Signal(uint32_t event) {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEvent(event);
}

// The bounds check that lets the query functions take any slot: one out of range reads as 0, like
// an empty button.
int32_t Value(uint32_t slot) { return slot < NUM_ACTION_BUTTONS ? s_actions[slot] : 0; }
// Widens before negating, because the negation of INT32_MIN does not fit in int32_t. A value of
// -25 gives entry 25; a spell or an empty slot gives 0.
uint32_t ItemOf(int32_t value) { return value < 0 ? (uint32_t)-(int64_t)value : 0; }
// Null for an item, for an empty slot and for a spell without a record, so a null result alone
// does not mean the slot is empty.
const SpellRec* SpellOf(int32_t value) { return value > 0 ? g_spellDB.GetRecord(value) : nullptr; }

// A bit 0..31 of the word; any other position counts as clear.
bool Bit(uint32_t word, int64_t position) { return position >= 0 && position < 32 && (word >> position & 1); }

// A word of the player's unit section, 0 without a player.
uint32_t Word(const uint32_t* fields, uint32_t word) { return fields ? fields[word] : 0; }

// The item's icon path: StringLookups 3, a backslash when that is not empty, the icon name.
const char* ItemIconPath(CGObject_C* item) {
  const StringLookupsRec* prefix = g_stringLookupsDB.GetRecord(3);
  const char*             folder = prefix && prefix->m_String ? prefix->m_String : "";
  const char*             icon   = H().ItemInventoryIcon(item);
  YStrPrintf(s_iconPath, sizeof s_iconPath, "%s%s%s", folder, *folder ? "\\" : "", icon ? icon : "");
  return s_iconPath;
}

// A spell or an item on the cursor is enough, but an item lifted from the bar counts only if the
// cursor reports a nonzero value for it.
bool CursorHoldsAction() {
  int32_t state = CGGameUI::GetCursorState();
  if (state == CURSOR_SPELL || state == CURSOR_ITEM)
    return true;
  if (state != CURSOR_ACTIONBAR_ITEM)
    return false;
  uint32_t value = 0, extra = 0;
  CGGameUI::GetCursorObjectInfo(&value, &extra);
  return value != 0;
}

// The slot's old content onto the cursor (as PickupAction does, without clearing the slot).
void LiftSlot(uint32_t slot) {
  // Must run before the slot is overwritten or cleared, since it reads the old value from the
  // array. An empty slot, or an item that can't be found, clears the cursor, so what was being
  // placed does not stay on it.
  int32_t value = Value(slot);
  if (value < 0) {
    CGObject_C* item = H().FindItem(ItemOf(value));
    if (item)
      CGGameUI::PickupCursorObject(ItemOf(value), H().ItemDisplayId(item), slot, CURSOR_ACTIONBAR_ITEM);
    else
      CGGameUI::ClearCursor();
  } else if (value > 0) {
    CGGameUI::PickupSpell((uint32_t)value, false);
  } else {
    CGGameUI::ClearCursor();
  }
}

// Declared early because InitSlot calls it before its definition; both stand in the file's one
// unnamed namespace.
void Place(uint32_t slot, uint32_t value);

uint32_t Slot(lua_State* L, const char* usage) {
  if (lua_type(L, 1) != LUA_TNUMBER)
    FrameScript_Error("%s", usage);
  int32_t slot = ScriptArgInt(L, 1);
  // Slots 1 to 120 become 0 to 119. Anything else, such as 0 or 121, becomes 120, which Value
  // reads as empty and the changing functions ignore.
  return slot >= 1 && slot <= (int32_t)NUM_ACTION_BUTTONS ? (uint32_t)slot - 1 : NUM_ACTION_BUTTONS;
}

// ---- script functions ------------------------------------------------------------------------
int Script_GetActionTexture(lua_State* L) {
  const char* texture = CGActionBarFrame::GetTexture(Slot(L, "Usage: GetActionTexture(slot)"));
  if (texture)
    lua_pushstring(L, texture);
  else
    lua_pushnil(L);
  return 1;
}

int Script_GetActionCount(lua_State* L) {
  lua_pushnumber(L, CGActionBarFrame::GetCount(Slot(L, "Usage: GetActionCount(slot)")));
  return 1;
}

int Script_GetActionCooldown(lua_State* L) {
  uint32_t start    = 0;
  int32_t  duration = 0, enable = 0;
  CGActionBarFrame::GetCooldown(Slot(L, "Usage: GetActionCooldown(slot)"), &start, &duration, &enable);
  // Milliseconds to seconds for the scripts: a duration of 1500 is pushed as 1.5.
  lua_pushnumber(L, start * 0.001);
  lua_pushnumber(L, duration * 0.001);
  lua_pushnumber(L, enable);
  return 3;
}

int Script_HasAction(lua_State* L) {
  ScriptPushBool(L, Value(Slot(L, "Usage: HasAction(slot)")) != 0);
  return 1;
}

int Script_UseAction(lua_State* L) {
  uint32_t slot        = Slot(L, "Usage: UseAction(slot, [checkCursor])");
  bool     checkCursor = true;
  // Only a string or a number replaces the default; a missing argument or a boolean leaves the
  // cursor check on.
  if (lua_type(L, 2) == LUA_TSTRING || lua_type(L, 2) == LUA_TNUMBER)
    checkCursor = StringToBOOL(lua_tostring(L, 2));
  CGActionBarFrame::UseAction(slot, checkCursor);
  return 0;
}

int Script_PickupAction(lua_State* L) {
  CGActionBarFrame::PickupAction(Slot(L, "Usage: PickupAction(slot)"));
  return 0;
}

int Script_PlaceAction(lua_State* L) {
  CGActionBarFrame::PlaceAction(Slot(L, "Usage: PlaceAction(slot)"));
  return 0;
}

int Script_IsAttackAction(lua_State* L) {
  ScriptPushBool(L, CGActionBarFrame::IsAttack(Slot(L, "Usage: IsAttackAction(slot)")));
  return 1;
}

int Script_IsCurrentAction(lua_State* L) {
  ScriptPushBool(L, CGActionBarFrame::IsCurrent(Slot(L, "Usage: IsCurrentAction(slot)")));
  return 1;
}

int Script_IsUsableAction(lua_State* L) {
  bool notEnoughPower = false;
  bool usable         = CGActionBarFrame::IsUsable(Slot(L, "Usage: IsUsableAction(slot)"), &notEnoughPower);
  ScriptPushBool(L, usable);
  ScriptPushBool(L, notEnoughPower);
  return 2;
}

int Script_GetBonusBarOffset(lua_State* L) {
  lua_pushnumber(L, s_bonusBarOffset);
  return 1;
}

// Only announces the change. No page number is stored here, so the event's handlers must know the
// page themselves.
int Script_ChangeActionBarPage(lua_State*) {
  Signal(EVENT_ACTIONBAR_PAGE_CHANGED);
  return 0;
}

int Script_PrecacheSpellArt(lua_State* L) {
  if (lua_type(L, 1) != LUA_TNUMBER)
    return 0;
  // Does its own range check in place of Slot, so a bad argument is ignored without a usage error.
  int32_t slot  = ScriptArgInt(L, 1);
  int32_t value = slot >= 1 && slot <= (int32_t)NUM_ACTION_BUTTONS ? s_actions[slot - 1] : 0;
  if (value > 0) {
    H().PrecacheSpellVisual(value);
  } else if (value < 0) {
    CGObject_C* item  = H().FindItem(ItemOf(value));
    // An item has no spell in the slot value, so its use spell is looked up through the held
    // object; without the object nothing is loaded.
    int32_t     spell = item ? H().ItemUseSpell(item) : 0;
    if (spell > 0)
      H().PrecacheSpellVisual(spell);
  }
  return 0;
}

// Builds the script name and the function from one word: ROW(HasAction) gives {"HasAction",
// Script_HasAction}.
#define ROW(name) {#name, Script_##name}
const SCRIPTFUNCTIONROW s_functions[] = {
    ROW(GetActionTexture), ROW(GetActionCount),    ROW(GetActionCooldown), ROW(HasAction),
    ROW(UseAction),        ROW(PickupAction),      ROW(PlaceAction),       ROW(IsAttackAction),
    ROW(IsCurrentAction),  ROW(IsUsableAction),    ROW(GetBonusBarOffset), ROW(ChangeActionBarPage),
    ROW(PrecacheSpellArt),
};
#undef ROW
// A function added to the table needs ACTIONBAR_FUNCTIONS in the header raised too, or the build
// stops here.
static_assert(sizeof s_functions / sizeof s_functions[0] == ACTIONBAR_FUNCTIONS, "one row per function");

}  // namespace

void CGActionBarFrame::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGActionBarFrame::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

// ---- slots -----------------------------------------------------------------------------------
void CGActionBarFrame::ResetActions() {
  for (int32_t& value : s_actions)
    value = 0;
}

void CGActionBarFrame::UpdateBonusBar() {
  // Starts from 0, which stands when there are no player fields, no form or no record for the
  // form. The offset is final before the event goes out, so a handler that asks for it gets the
  // new one.
  s_bonusBarOffset = 0;
  if (const uint32_t* fields = SpellButtonPlayerFields()) {
    uint32_t form = SpellButtonPlayerForm(fields);
    const SpellShapeshiftFormRec* rec = form ? g_spellShapeshiftFormDB.GetRecord((int32_t)form) : nullptr;
    s_bonusBarOffset = rec ? (uint32_t)rec->m_BonusBarOffset : 0;
  }
  Signal(EVENT_UPDATE_BONUS_ACTIONBAR);
}

void CGActionBarFrame::InitSlot(uint32_t slot, uint32_t value) {
  GameUITapCall("CGActionBarFrame::InitSlot(%u, %u)", slot, value);
  Place(slot, value);
}

namespace {
void Place(uint32_t slot, uint32_t value) {
  if (slot >= NUM_ACTION_BUTTONS || !HasPlayer())
    return;
  int32_t v = (int32_t)value;
  // An item with a count of 0 empties the slot instead of leaving its old value, and the 0 is sent
  // like any other value.
  if (v < 0 && !H().CountItems(ItemOf(v)))
    v = 0;
  s_actions[slot] = v;
  CGActionBarFrame::SendSlot(slot);
}
}  // namespace

// Reports whatever the array holds, so the slot must be written first. A slot out of range is a
// fatal error here, while ClearSlot and Place return quietly before they get this far.
void CGActionBarFrame::SendSlot(uint32_t slot) {
  if (slot >= NUM_ACTION_BUTTONS)
    YErrFatal("id >= 0 && id < NUM_ACTION_BUTTONS");
  CDataStore msg;
  msg.Put(CMSG_SET_ACTION_BUTTON).Put((uint8_t)slot).Put(s_actions[slot]);
  msg.Finalize();
  GameUIHooks().Send(&msg);
  // The server message carries the index from 0, the event the script's number from 1: index 11 is
  // announced as 12.
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(EVENT_ACTIONBAR_SLOT_CHANGED, "%d", (int)slot + 1);
}

void CGActionBarFrame::ClearSlot(uint32_t slot) {
  if (slot >= NUM_ACTION_BUTTONS)
    return;
  s_actions[slot] = 0;
  SendSlot(slot);
}

void CGActionBarFrame::RemoveSpell(int32_t spell) {
  GameUITapCall("CGActionBarFrame::RemoveSpell(%d)", spell);
  if (spell <= 0 || !HasPlayer())
    return;
  for (uint32_t slot = 0; slot < NUM_ACTION_BUTTONS; ++slot)
    if (s_actions[slot] == spell)
      ClearSlot(slot);
}

void CGActionBarFrame::ReplaceSpell(int32_t oldSpell, int32_t newSpell) {
  GameUITapCall("CGActionBarFrame::ReplaceSpell(%d, %d)", oldSpell, newSpell);
  if (oldSpell <= 0 || !HasPlayer())
    return;
  for (uint32_t slot = 0; slot < NUM_ACTION_BUTTONS; ++slot)
    if (s_actions[slot] == oldSpell) {
      // Each matching button is sent twice, first as 0 and then with the new spell, and the
      // scripts get an event for both.
      ClearSlot(slot);
      Place(slot, (uint32_t)newSpell);
    }
}

void CGActionBarFrame::UpdateSpellButtons(uint32_t itemEntry) {
  GameUITapCall("CGActionBarFrame::UpdateSpellButtons(%u)", itemEntry);
  // An entry above INT32_MAX has no negated form in the array, so no button can match it.
  if (!itemEntry || itemEntry > (uint32_t)INT32_MAX || !HasPlayer())
    return;
  const int32_t value = -(int32_t)itemEntry;
  uint32_t      count = H().CountItems(itemEntry);
  for (uint32_t slot = 0; slot < NUM_ACTION_BUTTONS; ++slot) {
    if (s_actions[slot] != value)
      continue;
    // The stored value has not changed, but sending it again raises the slot event, which lets
    // scripts refresh the item's count.
    if (count)
      SendSlot(slot);
    else
      ClearSlot(slot);
  }
}

// ---- signals ---------------------------------------------------------------------------------
void CGActionBarFrame::ShowGrid() { Signal(EVENT_ACTIONBAR_SHOWGRID); }
void CGActionBarFrame::HideGrid() { Signal(EVENT_ACTIONBAR_HIDEGRID); }
void CGActionBarFrame::SignalUpdateState() {
  GameUITapCall("CGActionBarFrame::SignalUpdateState");
  Signal(EVENT_ACTIONBAR_UPDATE_STATE);
}
void CGActionBarFrame::SignalUpdateUsable() { Signal(EVENT_ACTIONBAR_UPDATE_USABLE); }
void CGActionBarFrame::SignalCooldownUpdate() {
  GameUITapCall("CGActionBarFrame::SignalCooldownUpdate");
  Signal(EVENT_ACTIONBAR_UPDATE_COOLDOWN);
}

// ---- answers ---------------------------------------------------------------------------------
const char* CGActionBarFrame::GetAttackTexture() {
  const uint32_t* fields = SpellButtonPlayerFields();
  // With the flag set, the fallback icon is used even if a weapon is held.
  if (fields && !(fields[UW_FLAGS] & UNIT_FLAG_ATTACK_ICON))
    if (CGObject_C* weapon = H().MainHandItem())
      return ItemIconPath(weapon);
  return s_attackFallback;
}

int32_t CGActionBarFrame::GetSlot(uint32_t slot) { return Value(slot); }

// Looks at the first effect only. Items and empty slots have no spell record and so answer false.
bool CGActionBarFrame::IsAttack(uint32_t slot) {
  const SpellRec* rec = SpellOf(Value(slot));
  return rec && rec->m_Effect[0] == SPELLEFFECT_MELEE_ATTACK;
}

bool CGActionBarFrame::IsToggleAuraActive(uint32_t slot) {
  int32_t value = Value(slot);
  return value > 0 && CGSpellBookFrame::IsSpellToggleActive(value);
}

// Goes through the conditions in order and stops at the first that fails. notEnoughPower becomes
// true only at the last one, so a spell barred by its form or by combat is not reported as short
// of power.
bool CGActionBarFrame::IsUsable(uint32_t slot, bool* notEnoughPower) {
  *notEnoughPower = false;
  const SPELLBUTTONHOOKS& h = H();
  CGObject_C* player = h.Player();
  if (!player)
    return false;
  const uint32_t* fields = h.PlayerUnitFields(player);
  const int32_t   value  = Value(slot);
  const SpellRec* rec   = SpellOf(value);
  // The scripts ask slot after slot: the lines of the next slot's spell row that this test and its
  // hooks read are loaded while this one is answered. (Written out here: a function holding only
  // prefetches counts as one without effects, and its calls are dropped.)
  if (slot + 1 < NUM_ACTION_BUTTONS)
    if (const SpellRec* next = SpellOf(s_actions[slot + 1])) {
      const char* row = reinterpret_cast<const char*>(next);
      __builtin_prefetch(row);
      __builtin_prefetch(row + offsetof(SpellRec, m_PowerType));
      __builtin_prefetch(row + offsetof(SpellRec, m_Totem));
      __builtin_prefetch(row + offsetof(SpellRec, m_ReagentCount));
      __builtin_prefetch(row + offsetof(SpellRec, m_Effect));
      __builtin_prefetch(row + offsetof(SpellRec, m_ActiveIconID));
      __builtin_prefetch(row + offsetof(SpellRec, m_ManaCostPercentage));
    }
  const uint32_t  flags = fields[UW_FLAGS];
  if (rec && rec->m_Effect[0] == SPELLEFFECT_MELEE_ATTACK)
    return !(flags & UNIT_FLAG_NO_ATTACK);
  // With a player present, an empty slot counts as usable.
  if (!value)
    return true;
  if (value < 0) {
    int32_t  duration = 0, enable = 0;
    uint32_t start    = 0;
    // For an item only the cooldown counts; whether the player still holds it is not asked here.
    return !h.ItemCooldown(ItemOf(value), &duration, &start, &enable);
  }
  // Comes before the cost and form tests because using an active toggle cancels its aura, as
  // UseAction does, and does not cast it.
  if (CGSpellBookFrame::IsSpellToggleActive(value))
    return true;
  if (!rec)
    return false;
  if (!h.HasSpellRequirements(player, value))
    return false;
  if ((rec->m_AttributesEx & ATTR_EX_COMBO_POINTS) && !(fields[UW_BYTES_2] & 0xFF))
    return false;
  const uint32_t form = SpellButtonPlayerForm(fields);
  // Forms count from 1 and mask bits from 0: form 3 needs bit 2, mask 0x4. With no form the
  // position is -1, which Bit reads as clear, so a spell with a mask is refused.
  if (rec->m_ShapeshiftMask && !Bit(rec->m_ShapeshiftMask, (int64_t)form - 1))
    return false;
  // Being in no form passes, and so does a form without a record; otherwise bit 0 of the form's
  // flags must be set.
  if ((rec->m_Attributes & ATTR_NEEDS_FORM_SPELLS) && form) {
    const SpellShapeshiftFormRec* formRec = g_spellShapeshiftFormDB.GetRecord((int32_t)form);
    if (formRec && !(formRec->m_Flags & 1))
      return false;
  }
  if ((rec->m_Attributes & ATTR_NEEDS_FLAG_8000) && !(flags & UNIT_FLAG_SWIMMING_OK))
    return false;
  if ((rec->m_Attributes & ATTR_NOT_IN_COMBAT) && (flags & UNIT_FLAG_IN_COMBAT))
    return false;
  if (rec->m_CasterAuraState && !Bit(fields[UW_AURASTATE], (int64_t)rec->m_CasterAuraState - 1))
    return false;
  // The target's state matters only for this target selector. A missing target or an unreadable
  // word then makes the spell unusable.
  if (rec->m_TargetAuraState && rec->m_ImplicitTargetA[0] == TARGET_SELECTOR_6) {
    uint32_t state = 0;
    uint64_t target = CGGameUI::GetTargetGUID();
    if (!target || !h.UnitWord(target, UW_AURASTATE, &state) || !Bit(state, (int64_t)rec->m_TargetAuraState - 1))
      return false;
  }
  // Without this attribute a running cooldown does not make the spell unusable; scripts learn of
  // it through GetCooldown.
  if (rec->m_Attributes & ATTR_COOLDOWN_BLOCKS) {
    int32_t  duration = 0, enable = 0;
    uint32_t start    = 0;
    if (h.SpellCooldown(value, 0, &duration, &start, &enable))
      return false;
  }
  // Power types 0 to 4 read words 17 to 21. Any other type but POWER_HEALTH leaves 0, so every
  // positive cost then counts as too high.
  uint32_t power = rec->m_PowerType == POWER_HEALTH ? fields[UW_HEALTH]
                   : rec->m_PowerType >= 0 && rec->m_PowerType < 5
                       ? fields[UW_POWER1 + (uint32_t)rec->m_PowerType]
                       : 0;
  // Compared in 64 bits so that a large unsigned power does not turn negative.
  if ((int64_t)h.PowerCost(value) > (int64_t)power) {
    *notEnoughPower = true;
    return false;
  }
  return true;
}

bool CGActionBarFrame::IsCurrent(uint32_t slot) {
  const int32_t value = Value(slot);
  if (!value || !HasPlayer())
    return false;
  // Asked before the casting tests because an attack is current while auto-attack is on, not while
  // a spell is being cast.
  if (IsAttack(slot))
    return (H().PlayerStateFlags() & PLAYERFLAG_AUTO_ATTACK) != 0;
  if (value < 0) {
    // Compares entries, not objects, so every button with the same item entry lights up while one
    // such item is being cast.
    uint64_t    guid = H().CastingItem();
    CGObject_C* item = guid ? GameUIHooks().ObjectPtr(guid) : nullptr;
    return item && H().ItemEntry(item) == ItemOf(value);
  }
  if (value == H().CastingSpell() || value == H().TargetingSpell())
    return true;
  return CGSpellBookFrame::IsSpellCurrent(value);
}

const char* CGActionBarFrame::GetTexture(uint32_t slot) {
  const int32_t value = Value(slot);
  if (!value || !HasPlayer())
    return nullptr;
  if (IsAttack(slot))
    return GetAttackTexture();
  if (value < 0) {
    CGObject_C* item = H().FindItem(ItemOf(value));
    return item ? ItemIconPath(item) : nullptr;
  }
  const SpellRec* rec = SpellOf(value);
  if (!rec)
    return nullptr;
  // A toggle spell shows its other icon while its aura is active, so the texture can change
  // without the slot changing.
  int32_t             iconId = IsToggleAuraActive(slot) ? rec->m_ActiveIconID : rec->m_SpellIconID;
  const SpellIconRec* icon   = g_spellIconDB.GetRecord(iconId);
  return icon ? icon->m_TextureFilename : nullptr;
}

uint32_t CGActionBarFrame::GetCount(uint32_t slot) {
  int32_t value = Value(slot);
  return value < 0 ? H().CountItems(ItemOf(value)) : 0;
}

bool CGActionBarFrame::GetCooldown(uint32_t slot, uint32_t* start, int32_t* duration, int32_t* enable) {
  *start    = 0;
  *duration = 0;
  *enable   = 0;
  int32_t value = Value(slot);
  if (!value)
    return false;
  bool held = value > 0 ? H().SpellCooldown(value, 0, duration, start, enable)
                        : H().ItemCooldown(ItemOf(value), duration, start, enable);
  // No cooldown running is reported as 0, 0 and enable 1, whatever the hook left in the outputs.
  // An empty slot differs: enable stays 0 and the result is false.
  if (!held) {
    *start    = 0;
    *duration = 0;
    *enable   = 1;
  }
  return true;
}

uint32_t CGActionBarFrame::GetBonusBarOffset() { return s_bonusBarOffset; }

// ---- use, pick up, place ---------------------------------------------------------------------
void CGActionBarFrame::UseAction(uint32_t slot, bool checkCursor) {
  if (checkCursor && CursorHoldsAction()) {
    PlaceAction(slot);
    return;
  }
  const int32_t value = Value(slot);
  if (!value || !HasPlayer())
    return;
  if (value < 0) {
    if (CGObject_C* item = H().FindItem(ItemOf(value)))
      H().ItemUse(item);
    return;
  }
  // A second use undoes the first: an active toggle loses its aura and a spell waiting for a
  // target stops waiting. Only otherwise is the spell cast and the sound played.
  if (CGSpellBookFrame::IsSpellToggleActive(value)) {
    H().CancelAura(value);
  } else if (value == H().TargetingSpell()) {
    H().CancelTargeting();
  } else {
    H().CastSpell(value);
    SoundInterfacePlayUISound("GAMESPELLACTIVATE");
  }
}

void CGActionBarFrame::PickupAction(uint32_t slot) {
  if (CursorHoldsAction()) {
    PlaceAction(slot);
    return;
  }
  const int32_t value = Value(slot);
  if (!value || !HasPlayer())
    return;
  // Lifting comes first: after ClearSlot the array would hold 0, and the cursor would be cleared
  // instead of receiving the action.
  LiftSlot(slot);
  ClearSlot(slot);
}

void CGActionBarFrame::PlaceAction(uint32_t slot) {
  if (slot >= NUM_ACTION_BUTTONS || !HasPlayer())
    return;
  const int32_t state = CGGameUI::GetCursorState();
  uint32_t      entry = 0;
  // An item lifted from the bar is known to the cursor by its entry, one from elsewhere by its
  // GUID, which has to be resolved to an object first.
  if (state == CURSOR_ACTIONBAR_ITEM) {
    uint32_t extra = 0;
    CGGameUI::GetCursorObjectInfo(&entry, &extra);
  } else if (uint64_t guid = CGGameUI::GetCursorItem()) {
    CGObject_C* item = GameUIHooks().ObjectPtr(guid);
    entry            = item ? H().ItemEntry(item) : 0;
  }
  if (state != CURSOR_SPELL) {
    if (!entry || entry > (uint32_t)INT32_MAX)
      return;
    // Only an item that can be found and has a use spell may go on the bar; otherwise the cursor
    // and the slot stay as they are.
    CGObject_C* held = H().FindItem(entry);
    if (!held || !H().ItemUseSpell(held))
      return;
    const int32_t value = -(int32_t)entry;
    // Dropping an item on a button that already holds it just empties the cursor, with no message
    // to the server.
    if (s_actions[slot] == value) {
      CGGameUI::ClearCursor();
      return;
    }
    // The entry was read from the cursor above, because this call replaces the cursor's content
    // with the slot's old action.
    LiftSlot(slot);
    s_actions[slot] = value;
    SendSlot(slot);
    return;
  }
  const int32_t   spell = CGGameUI::GetCursorSpell();
  const SpellRec* rec   = SpellOf(spell);
  if (!rec)
    return;
  // A passive spell is refused with an error and stays on the cursor.
  if (rec->m_Attributes & SPELLBOOK_ATTR_PASSIVE) {
    CGGameUI::DisplayError(GERR_PASSIVE_ABILITY);
    return;
  }
  if (s_actions[slot] == spell) {
    CGGameUI::ClearCursor();
    return;
  }
  LiftSlot(slot);
  s_actions[slot] = spell;
  SendSlot(slot);
}
