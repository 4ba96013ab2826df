/*
 * Holds the pet's GUID, time limit, mode and orders, and action slots in one static record, and
 * serves the pet bar's script functions from it. A dropped action runs from the cursor through
 * PlaceAction, which builds the packed value, to SetActionSlot, which swaps or refuses, stores,
 * sends and signals. Commands go through SendAction, which updates the local mode or order, checks
 * attack targets and sends the message. Messages are built from the record, so a slot must be
 * stored before it is sent.
 */
#include "Ui/CGPetInfo.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Os/Time.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"
#include "Ui/SpellButtonHooks.h"
#include "YErr.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <cstring>

namespace {

// ---- constants -------------------------------------------------------------------------------
enum : uint32_t {
  EVENT_PLAYER_PET_CHANGED      = 192,
  EVENT_PET_BAR_UPDATE          = 333,
  EVENT_PET_BAR_UPDATE_COOLDOWN = 334,
  EVENT_PET_BAR_SHOWGRID        = 335,
  EVENT_PET_BAR_HIDEGRID        = 336,
  EVENT_PET_DISMISS_START       = 368,
};
enum : uint32_t {
  GERR_NO_ATTACK_TARGET      = 141,
  GERR_INVALID_ATTACK_TARGET = 142,
  GERR_NO_PET                = 217,
  GERR_NOTYOURPET            = 218,
  GERR_PET_NOT_RENAMEABLE    = 219,
  GERR_NULL_PETNAME          = 220,
};
constexpr uint32_t MSG_PET_SET_ACTION = 359;
constexpr uint32_t MSG_PET_ACTION     = 360;
constexpr uint32_t MSG_PET_ABANDON    = 361;
constexpr uint32_t MSG_PET_RENAME     = 362;

// Index of a 32-bit word. The summoner's GUID takes two of them, 6 for the low half and 7 for the
// high half.
constexpr uint32_t UW_SUMMONEDBY      = 6;
constexpr uint32_t UW_FLAGS           = 48;
constexpr uint32_t PETFLAG_RENAMEABLE = 0x10;
constexpr uint32_t PETFLAG_ABANDONABLE = 0x20;
constexpr uint32_t SPELL_ATTR_PASSIVE = 0x40;
constexpr uint32_t PET_SPELL_LIST     = 1;   // the pet's cooldown history
// Ready-made action values with the kind in the top byte and the identifier in the low bits.
// 0x07000003 is order 3, which is DISMISS in the token table below.
constexpr uint32_t PET_MODE_PASSIVE   = 0x06000000;
constexpr uint32_t PET_ORDER_WAIT     = 0x07000000;
constexpr uint32_t PET_ORDER_DISMISS  = 0x07000003;
constexpr uint32_t ORDER_WAIT = 0, ORDER_FOLLOW = 1, ORDER_ATTACK = 2;
constexpr int      DISMISS_DELAY_MS   = 10000;

// Indexed by the identifier of a mode or order action, so the row order must match those numbers.
const char s_petModeTokens[3][32]   = {"PASSIVE", "DEFENSIVE", "AGGRESSIVE"};
const char s_petOrdersTokens[4][32] = {"WAIT", "FOLLOW", "ATTACK", "DISMISS"};

// ---- state -----------------------------------------------------------------------------------
struct PETSTATE {
  uint64_t guid;
  uint32_t expiry;                          // tick ms, 0 = no limit
  // The mode is in the low byte and the orders in the next: 0x0102 means mode 2, AGGRESSIVE, with
  // order 1, FOLLOW.
  uint32_t modeAndOrders;
  uint32_t actions[NUM_PET_ACTION_SLOTS];
};
PETSTATE s_pet;

uint32_t Mode()  { return s_pet.modeAndOrders & 0xFF; }
uint32_t Order() { return (s_pet.modeAndOrders >> 8) & 0xFF; }

// Five kinds are shown, cooled down and picked up as spells, while SetActionSlot applies its spell
// checks to PET_KIND_SPELL alone.
bool IsSpellKind(uint32_t kind) { return kind >= 1 && kind <= 5; }

void Signal(uint32_t event) { CGScriptEvents::SignalEvent(event); }

void Send(CDataStore& msg) {
  msg.Finalize();
  GameUIHooks().Send(&msg);
}

// Reads the values from the record, so callers store first. A swap sends both slots in one
// message, the displaced one ahead; -1 means there is no second slot.
void SendSlots(uint32_t slot, int32_t other) {
  CDataStore msg;
  msg.Put(MSG_PET_SET_ACTION).Put(s_pet.guid);
  if (other >= 0)
    msg.Put((uint32_t)other).Put(s_pet.actions[other]);
  msg.Put(slot).Put(s_pet.actions[slot]);
  Send(msg);
}

void CheckSlot(uint32_t slot) {
  // A bad slot here is a caller's error and is fatal; script indexes are checked earlier, in
  // IndexArg.
  if (slot >= NUM_PET_ACTION_SLOTS)
    YErrFatal("index < (sizeof(m_actions) / sizeof(m_actions[0]))");
}

// The pet object's summoner and unit flags; false when the pet is not in view.
bool PetWords(uint64_t* summoner, uint32_t* flags) {
  uint32_t low = 0, high = 0;
  const SPELLBUTTONHOOKS& h = SpellButtonHooks();
  // Reading the low summoner word doubles as the test for the pet being in view. On failure
  // neither output is written, so callers start them at 0.
  if (!s_pet.guid || !h.UnitWord(s_pet.guid, UW_SUMMONEDBY, &low))
    return false;
  h.UnitWord(s_pet.guid, UW_SUMMONEDBY + 1, &high);
  h.UnitWord(s_pet.guid, UW_FLAGS, flags);
  *summoner = (uint64_t)high << 32 | low;
  return true;
}

// The pet is the player's own and carries the flag.
bool PetHasFlag(uint32_t flag) {
  uint64_t summoner = 0;
  uint32_t flags    = 0;
  return PetWords(&summoner, &flags) && summoner == GameUIHooks().ActivePlayer() && (flags & flag);
}

// ---- script arguments ------------------------------------------------------------------------
// A 1-based index as a slot; usage raised without a number, false outside 1..10.
bool IndexArg(lua_State* L, const char* usage, uint32_t* slot) {
  if (lua_type(L, 1) != LUA_TNUMBER)
    FrameScript_Error("%s", usage);
  return ScriptArgIndex(L, 1, NUM_PET_ACTION_SLOTS, slot);
}

uint32_t SlotArg(lua_State* L, const char* function) {
  char usage[64];
  YStrPrintf(usage, sizeof usage, "Usage: %s(index)", function);
  uint32_t slot;
  // Two different errors: a missing number raises the usage text inside IndexArg, a number outside
  // the bar raises this one. Neither returns, so the slot is set when the function ends normally.
  if (!IndexArg(L, usage, &slot))
    FrameScript_Error("Invalid slot in %s", function);
  return slot;
}

// What the cursor holds for the pet bar; the cursor is cleared.
struct HELD {
  // Starts at -1 because Any accepts each spell number from 0 up; an action value of 0 means none.
  int32_t  spell  = -1;
  uint32_t action = 0;
  bool     Any() const { return spell >= 0 || action; }
};

HELD TakeCursor() {
  HELD held;
  int32_t state = CGGameUI::GetCursorState();
  if (state == CURSOR_PET_SPELL)
    held.spell = CGGameUI::GetCursorSpell();
  else if (state == CURSOR_PET_ACTION)
    held.action = CGGameUI::GetCursorObject();
  // Runs whatever the cursor held, so something that does not belong on the pet bar is dropped as
  // well. The contents must be read before this.
  CGGameUI::ClearCursor();
  return held;
}

// ---- script functions ------------------------------------------------------------------------
int Script_PetHasActionBar(lua_State* L) {
  ScriptPushBool(L, s_pet.guid != 0);
  return 1;
}

int PushNils(lua_State* L, int count) {
  for (int i = 0; i < count; ++i)
    lua_pushnil(L);
  return count;
}

void PushText(lua_State* L, const char* text) {
  if (text)
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
}

int Script_GetPetActionInfo(lua_State* L) {
  uint32_t slot;
  // The index is examined first, so a call without a number raises the usage error even when there
  // is no pet. The other failures give seven nils, keeping the result count constant.
  if (!IndexArg(L, "Usage: GetPetActionInfo(index)", &slot) || !s_pet.guid)
    return PushNils(L, 7);
  uint32_t value = s_pet.actions[slot];
  uint32_t kind  = PetActionKind(value), id = PetActionId(value);
  if (!value || kind < 1 || kind > 7)
    return PushNils(L, 7);
  if (kind == PET_KIND_MODE || kind == PET_KIND_ORDER) {
    bool        mode  = kind == PET_KIND_MODE;
    const char* token = mode ? CGPetInfo::GetModeToken(id) : CGPetInfo::GetOrdersToken(id);
    char        name[64], texture[64];
    if (token) {
      // These are keys for the scripts to look up, not display text: FOLLOW gives
      // PET_ACTION_FOLLOW and PET_FOLLOW_TEXTURE.
      YStrPrintf(name, sizeof name, mode ? "PET_MODE_%s" : "PET_ACTION_%s", token);
      YStrPrintf(texture, sizeof texture, "PET_%s_TEXTURE", token);
    }
    PushText(L, token ? name : nullptr);
    lua_pushnil(L);
    PushText(L, token ? texture : nullptr);
    ScriptPushBool(L, token != nullptr);
    // Tells whether this button is the one in force. With the word at 0x0102, a mode button with
    // identifier 2 gives true and one with 0 gives false.
    ScriptPushBool(L, id == (mode ? Mode() : Order()));
  } else {
    const SpellRec*     spell = g_spellDB.GetRecord((int32_t)id);
    const SpellIconRec* icon  = spell ? g_spellIconDB.GetRecord(spell->m_SpellIconID) : nullptr;
    // An unknown spell gives nil, whereas a known spell without a name gives an empty string.
    PushText(L, spell ? (spell->m_Name.Get() ? spell->m_Name.Get() : "") : nullptr);
    PushText(L, spell ? (spell->m_NameSubtext.Get() ? spell->m_NameSubtext.Get() : "") : nullptr);
    PushText(L, icon && icon->m_TextureFilename && *icon->m_TextureFilename ? icon->m_TextureFilename : nullptr);
    lua_pushnil(L);
    lua_pushnil(L);
  }
  ScriptPushBool(L, value & PET_AUTOCAST_ALLOWED);
  ScriptPushBool(L, value & PET_AUTOCAST_ON);
  return 7;
}

int Script_GetPetActionCooldown(lua_State* L) {
  uint32_t slot;
  // When the index is refused the slot is not used, since the value below then becomes 0.
  bool     valid = IndexArg(L, "Usage: GetPetActionCooldown(index)", &slot) && s_pet.guid;
  uint32_t value = valid ? s_pet.actions[slot] : 0;
  if (value && IsSpellKind(PetActionKind(value)))
    return SpellButtonPushCooldown(L, (int32_t)PetActionId(value), PET_SPELL_LIST);
  // No spell in the slot: nothing cools down and nothing is enabled.
  lua_pushnumber(L, 0);
  lua_pushnumber(L, 0);
  lua_pushnumber(L, 0);
  return 3;
}

int Script_PickupPetAction(lua_State* L) {
  uint32_t slot = SlotArg(L, "PickupPetAction");
  // The first slot takes no part in dragging. Leaving before TakeCursor means the cursor keeps
  // what it holds, unlike in the toggle and cast functions, which clear it even for this slot.
  if (slot == 0)
    return 0;
  HELD held = TakeCursor();
  if (held.Any()) {
    // A full cursor turns the pickup into a drop, and the slot's old content is not picked up in
    // exchange.
    CGPetInfo::PlaceAction(slot, held.spell, held.action);
    return 0;
  }
  uint32_t value = s_pet.actions[slot];
  if (!s_pet.guid || !value)
    return 0;
  uint32_t kind = PetActionKind(value);
  // The slot is not emptied by a pickup; its content changes when the action is dropped somewhere.
  if (IsSpellKind(kind))
    CGGameUI::PickupSpell(PetActionId(value), true);
  else if (kind == PET_KIND_MODE || kind == PET_KIND_ORDER)
    CGGameUI::PickupPetAction(value);
  return 0;
}

int Script_TogglePetAutocast(lua_State* L) {
  uint32_t slot = SlotArg(L, "TogglePetAutocast");
  HELD     held = TakeCursor();
  if (slot != 0 && held.Any()) {
    CGPetInfo::PlaceAction(slot, held.spell, held.action);
    return 0;
  }
  if (!(s_pet.actions[slot] & PET_AUTOCAST_ALLOWED))
    return 0;
  // Flipped before SendSlots, which sends the stored value.
  s_pet.actions[slot] ^= PET_AUTOCAST_ON;
  SendSlots(slot, -1);
  Signal(EVENT_PET_BAR_UPDATE);
  return 0;
}

// An empty slot has nothing to cast.
int Script_CastPetAction(lua_State* L) {
  uint32_t slot = SlotArg(L, "CastPetAction");
  HELD     held = TakeCursor();
  if (slot != 0 && held.Any()) {
    CGPetInfo::PlaceAction(slot, held.spell, held.action);
    return 0;
  }
  if (!s_pet.guid || !s_pet.actions[slot])
    return 0;
  // Target 0 makes SendAction use the player's current target.
  CGPetInfo::SendAction(s_pet.actions[slot], 0);
  SoundInterfacePlayUISound("GAMEABILITYACTIVATE");
  return 0;
}

// The value is a template argument, so each command gets its own function with the plain signature
// the script table needs and no per-command data.
template <uint32_t VALUE>
int Script_Command(lua_State*) {
  CGPetInfo::SendAction(VALUE, 0);
  return 0;
}

int Script_PetAbandon(lua_State*) {
  CDataStore msg;
  msg.Put(MSG_PET_ABANDON).Put(s_pet.guid);
  Send(msg);
  return 0;
}

int Script_PetDismiss(lua_State*) {
  // Dismissal is order 3, which SendAction sends without changing the local order. The scripts
  // then get the delay of 10000 milliseconds as the event's argument.
  CGPetInfo::SendAction(PET_ORDER_DISMISS, 0);
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(EVENT_PET_DISMISS_START, "%d", DISMISS_DELAY_MS);
  return 0;
}

int Script_PetRename(lua_State* L) {
  uint64_t summoner = 0;
  uint32_t flags    = 0;
  // PetHasFlag would fold no pet, another's pet and a missing flag into one false; the separate
  // tests let each show its own message.
  if (!PetWords(&summoner, &flags)) {
    CGGameUI::DisplayError(GERR_NO_PET);
    return 0;
  }
  if (summoner != GameUIHooks().ActivePlayer()) {
    CGGameUI::DisplayError(GERR_NOTYOURPET);
    return 0;
  }
  if (!(flags & PETFLAG_RENAMEABLE)) {
    CGGameUI::DisplayError(GERR_PET_NOT_RENAMEABLE);
    return 0;
  }
  // The type is tested first because lua_tostring would also turn a number into text, and a number
  // is to count as no name.
  const char* given = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
  if (!given || !*given) {
    CGGameUI::DisplayError(GERR_NULL_PETNAME);
    return 0;
  }
  // One byte more than the name limit, for the terminator.
  char name[PET_NAME_CHARS + 1];
  YStrCopy(name, given, sizeof name);
  CDataStore msg;
  msg.Put(MSG_PET_RENAME).Put(s_pet.guid).Put(name);
  Send(msg);
  return 0;
}

int Script_PetCanBeAbandoned(lua_State* L) {
  ScriptPushBool(L, PetHasFlag(PETFLAG_ABANDONABLE));
  return 1;
}

int Script_PetCanBeRenamed(lua_State* L) {
  ScriptPushBool(L, PetHasFlag(PETFLAG_RENAMEABLE));
  return 1;
}

// Once due the time left stays 0 until the pet goes.
int Script_GetPetTimeRemaining(lua_State* L) {
  if (!s_pet.expiry) {
    lua_pushnil(L);
    return 1;
  }
  // The signed difference survives the tick counter wrapping: with expiry at 500 and the clock at
  // 0xFFFFFF00, the subtraction gives 756 milliseconds left. A passed expiry comes out negative
  // and is shown as 0.
  int32_t left = (int32_t)(s_pet.expiry - OsGetAsyncTimeMs());
  lua_pushnumber(L, left > 0 ? left : 0);
  return 1;
}

#define ROW(name) {#name, Script_##name}
// Registration and removal both walk this table, so a function added here is covered by both;
// PETBAR_FUNCTIONS must grow with it.
const SCRIPTFUNCTIONROW s_functions[] = {
    ROW(PetHasActionBar),   ROW(GetPetActionInfo),  ROW(GetPetActionCooldown),
    ROW(PickupPetAction),   ROW(TogglePetAutocast), ROW(CastPetAction),
    {"PetPassiveMode", Script_Command<PET_MODE_PASSIVE>},
    {"PetDefensiveMode", Script_Command<PET_MODE_PASSIVE + 1>},
    {"PetAggressiveMode", Script_Command<PET_MODE_PASSIVE + 2>},
    {"PetWait", Script_Command<PET_ORDER_WAIT>},
    {"PetFollow", Script_Command<PET_ORDER_WAIT + 1>},
    {"PetAttack", Script_Command<PET_ORDER_ATTACK_VALUE>},
    ROW(PetAbandon),        ROW(PetDismiss),        ROW(PetRename),
    ROW(PetCanBeAbandoned), ROW(PetCanBeRenamed),   ROW(GetPetTimeRemaining),
};
#undef ROW
static_assert(sizeof s_functions / sizeof s_functions[0] == PETBAR_FUNCTIONS, "one row per function");

}  // namespace

// ---- life ------------------------------------------------------------------------------------
void CGPetInfo::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGPetInfo::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

void CGPetInfo::OnEnterWorld() {
  // Signalled before the record is reset, so handlers of this event still read the old GUID.
  // SetPet then clears it with the time limit and signals the bar; the action slots are not
  // touched.
  Signal(EVENT_PLAYER_PET_CHANGED);
  SetPet(0, 0);
}

// ---- state -----------------------------------------------------------------------------------
void CGPetInfo::SignalShowGrid()       { Signal(EVENT_PET_BAR_SHOWGRID); }
void CGPetInfo::SignalHideGrid()       { Signal(EVENT_PET_BAR_HIDEGRID); }
void CGPetInfo::SignalCooldownUpdate() {
  GameUITapCall("CGPetInfo::SignalCooldownUpdate");
  Signal(EVENT_PET_BAR_UPDATE_COOLDOWN);
}

const char* CGPetInfo::GetModeToken(uint32_t index) { return index < 3 ? s_petModeTokens[index] : nullptr; }
const char* CGPetInfo::GetOrdersToken(uint32_t index) { return index < 4 ? s_petOrdersTokens[index] : nullptr; }

uint64_t CGPetInfo::GetPetGUID()       { return s_pet.guid; }
uint32_t CGPetInfo::GetModeAndOrders() { return s_pet.modeAndOrders; }
uint32_t CGPetInfo::GetAction(uint32_t slot) { return slot < NUM_PET_ACTION_SLOTS ? s_pet.actions[slot] : 0; }

// This and the next setter signal nothing, so the bar is not redrawn until some other call signals
// an update.
void CGPetInfo::ClearActions() { memset(s_pet.actions, 0, sizeof s_pet.actions); }
void CGPetInfo::SetModeAndOrders(uint32_t word) { s_pet.modeAndOrders = word; }

void CGPetInfo::SetPet(uint32_t duration, uint64_t guid) {
  s_pet.guid   = guid;
  // Stored as an end time, not a length: 5000 set at tick 1000 gives 6000. A duration of 0 means
  // no limit.
  s_pet.expiry = duration ? OsGetAsyncTimeMs() + duration : 0;
  Signal(EVENT_PET_BAR_UPDATE);
}

void CGPetInfo::SetMode(uint32_t mode) {
  // A larger number would spill into the orders byte.
  if (mode >= 256)
    YErrFatal("mode < 256");
  // Replaces the low byte alone: mode 0 turns 0x0102 into 0x0100, and the order stays.
  s_pet.modeAndOrders = (s_pet.modeAndOrders & ~0xFFu) | mode;
  Signal(EVENT_PET_BAR_UPDATE);
}

void CGPetInfo::SetOrders(uint32_t orders) {
  if (orders >= 256)
    YErrFatal("orders < 256");
  // Replaces the second byte alone: order 0 turns 0x0102 into 0x0002, and the mode stays.
  s_pet.modeAndOrders = (s_pet.modeAndOrders & ~0xFF00u) | (orders << 8);
  Signal(EVENT_PET_BAR_UPDATE);
}

// ---- placing actions -------------------------------------------------------------------------
void CGPetInfo::SetActionSlot(uint32_t slot, uint32_t value, int send) {
  CheckSlot(slot);
  uint32_t old = s_pet.actions[slot];
  // Dropping an action back where it came from ends here, with no message and no event.
  if (value == old)
    return;
  uint32_t kind = PetActionKind(value);
  if (kind == PET_KIND_SPELL) {
    const SpellRec* spell = g_spellDB.GetRecord((int32_t)PetActionId(value));
    // Unknown and passive spells are refused before anything is changed.
    if (!spell || (spell->m_Attributes & SPELL_ATTR_PASSIVE))
      return;
  }
  int32_t other = -1;
  // Looks for the same action in another slot. Only the compare bits count, so a copy with
  // different autocast flags is still found; a value without those bits has no partner.
  if (value & PET_ACTION_COMPARE)
    for (uint32_t s = 0; s < NUM_PET_ACTION_SLOTS; ++s)
      if (s != slot && (s_pet.actions[s] & PET_ACTION_COMPARE) == (value & PET_ACTION_COMPARE)) {
        other = (int32_t)s;
        break;
      }
  uint32_t oldKind = PetActionKind(old);
  // A mode or order button may trade places but not be overwritten, since that would take it off
  // the bar. Placing a spell from outside the bar on FOLLOW is therefore refused.
  if (other < 0 && (oldKind == PET_KIND_MODE || oldKind == PET_KIND_ORDER))
    return;
  // A spell newly put on the bar by the player starts with autocast on; one that is merely moved
  // keeps its own setting.
  if (send && other < 0 && kind == PET_KIND_SPELL)
    value |= PET_AUTOCAST_ON;
  // Completes the swap: with A in slot 2 and B in slot 5, placing B in slot 2 leaves A in slot 5.
  // If slot 2 was empty, slot 5 becomes empty and the action has moved.
  if (other >= 0)
    s_pet.actions[other] = old;
  s_pet.actions[slot] = value;
  // Without the send flag the slots change silently, with neither a message nor a bar update.
  if (!send)
    return;
  SendSlots(slot, other);
  Signal(EVENT_PET_BAR_UPDATE);
}

// A pet spell past the 16 bits of an identifier cannot be stored and is refused.
void CGPetInfo::PlaceAction(uint32_t slot, int32_t petSpell, uint32_t petAction) {
  CheckSlot(slot);
  uint32_t value = petAction;
  if (petSpell >= 0) {
    // A larger number would run into the bits above the identifier and change the action's
    // meaning.
    if (petSpell > (int32_t)PET_ACTION_ID_MASK)
      return;
    // Puts kind 1 above the spell number: spell 17 becomes 0x01000011.
    value = (uint32_t)petSpell + 0x01000000u;
  }
  if (!value)
    return;
  for (uint32_t s = 0; s < NUM_PET_ACTION_SLOTS; ++s)
    if ((s_pet.actions[s] & PET_ACTION_COMPARE) == (value & PET_ACTION_COMPARE)) {
      // An action already on the bar keeps the autocast bits of its slot, because a spell from the
      // cursor carries only its number. Without this, dragging a spell would lose its autocast
      // setting.
      value = (value & PET_ACTION_COMPARE) | (s_pet.actions[s] & (PET_AUTOCAST_ON | PET_AUTOCAST_ALLOWED));
      break;
    }
  SetActionSlot(slot, value, 1);
}

// ---- commands --------------------------------------------------------------------------------
// Modes above 2 and orders above 3 (server values) are still sent but leave the local word.
void CGPetInfo::SendAction(uint32_t value, uint64_t target) {
  // Resolved before the attack check, so both the check and the message use the same target.
  if (!target)
    target = CGGameUI::GetTargetGUID();
  uint32_t kind = PetActionKind(value), id = PetActionId(value);
  if (kind == PET_KIND_MODE && id <= 2)
    SetMode(id);
  // Waiting and following are recorded at once, without an answer being awaited. Attack is sent
  // but does not replace the stored order.
  if (kind == PET_KIND_ORDER && (id == ORDER_WAIT || id == ORDER_FOLLOW))
    SetOrders(id);
  if (kind == PET_KIND_ORDER && id == ORDER_ATTACK) {
    const GAMEUIHOOKS& h      = GameUIHooks();
    uint64_t           me     = h.ActivePlayer();
    CGObject_C*        player = me ? h.ObjectPtr(me) : nullptr;
    // The target checks need the player's object; when it is absent they are skipped and the order
    // is sent. Either error below returns before a message is built.
    if (player) {
      CGObject_C* other = target ? h.ObjectPtr(target) : nullptr;
      if (!other) {
        CGGameUI::DisplayError(GERR_NO_ATTACK_TARGET);
        return;
      }
      if (!h.UnitCanAttack(player, other)) {
        CGGameUI::DisplayError(GERR_INVALID_ATTACK_TARGET);
        return;
      }
    }
  }
  CDataStore msg;
  msg.Put(MSG_PET_ACTION).Put(s_pet.guid).Put(value).Put(target);
  Send(msg);
}

// A target of 0 falls back to the player's current target, as for the script command.
void CGPetInfo::Attack(uint64_t target) { SendAction(PET_ORDER_ATTACK_VALUE, target); }
