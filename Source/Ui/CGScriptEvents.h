// CGScriptEvents: the game interface's script events and unit tokens. The table of the 375 event
// numbers (0..177 unit-field events, numbered by the word inside a unit's replicated unit block;
// 178..374 general events), the tokens that name units ("player", "pet", "target", "party1".."4",
// "npc", "mouseover"), the raising of a unit event once per token, and the field hooks that turn a
// watched unit's field changes into unit events. Events are raised only while the game interface
// has handed the table to the scripts (CGGameUI::LoadInterface). Main thread only.
#pragma once

#include <cstdint>

class CGObject_C;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NUM_GAME_SCRIPT_EVENTS  = 375;
constexpr uint32_t NUM_UNIT_FIELD_EVENTS   = 178;
constexpr uint32_t GAMEUI_MAX_UNIT_TOKENS  = 4;
constexpr uint32_t GAMEUI_UNIT_TOKEN_CHARS = 32;

enum : uint32_t {
  GAMEUIEVENT_UNIT_INVENTORY_CHANGED = 183,
  GAMEUIEVENT_ITEM_LOCK_CHANGED      = 184,
  GAMEUIEVENT_PLAYER_XP_UPDATE       = 185,
  GAMEUIEVENT_PLAYER_ENTER_COMBAT    = 189,
  GAMEUIEVENT_PLAYER_LEAVE_COMBAT    = 190,
  GAMEUIEVENT_PLAYER_TARGET_CHANGED  = 191,
  GAMEUIEVENT_PLAYER_CONTROL_LOST    = 193,
  GAMEUIEVENT_PLAYER_CONTROL_GAINED  = 194,
  GAMEUIEVENT_UI_ERROR_MESSAGE       = 215,
  GAMEUIEVENT_UI_INFO_MESSAGE        = 216,
  GAMEUIEVENT_PLAYER_ENTERING_WORLD  = 253,
  GAMEUIEVENT_PLAYER_LEAVING_WORLD   = 254,
  GAMEUIEVENT_PLAYER_ALIVE           = 255,
  GAMEUIEVENT_PLAYER_DEAD            = 256,
  GAMEUIEVENT_DELETE_ITEM_CONFIRM    = 271,
  GAMEUIEVENT_CURSOR_UPDATE          = 272,
  GAMEUIEVENT_UPDATE_MOUSEOVER_UNIT  = 314,
  GAMEUIEVENT_CLEAR_TOOLTIP          = 322,
  GAMEUIEVENT_TOOLTIP_ADD_MONEY      = 323,
  GAMEUIEVENT_UPDATE_BINDINGS        = 369,
  GAMEUIEVENT_UNIT_MONEY             = 49,
};

// ---- interface -------------------------------------------------------------------------------
namespace CGScriptEvents {
void        InitEventNames();
// The table (NUM_GAME_SCRIPT_EVENTS entries, null where a number has no name).
const char* const* GetEventNames();
// Set while the scripts hold the table: events are raised only then.
void        SetActive(bool active);
bool        IsActive();

// 0 or null for an empty token or without an active player; another word than the eight tokens
// raises the script error "Unknown unit name: %s" (only from a script function).
uint64_t    GetUnitGUID(const char* token);
CGObject_C* GetUnitObject(const char* token);
// The tokens that name the GUID, at most four, in the order player, pet, target, partyN, npc,
// mouseover. The buffers are rewritten by the next call.
uint32_t    GetUnitTokens(uint64_t guid, const char* tokens[GAMEUI_MAX_UNIT_TOKENS]);
// The event once per token, "%s" with the token as arg1.
void        SignalUnitEvent(uint64_t guid, uint32_t event);
// A game event with one unit token argument or none.
void        SignalEvent(uint32_t event, const char* unitToken = nullptr);

// The field hooks of one unit; installing raises each hooked event once.
void        InstallUnitHooks(CGObject_C* unit);
void        RemoveUnitHooks(CGObject_C* unit);
// Bytes the hook of unit-field event n watches.
uint32_t    UnitHookWidth(uint32_t n);

// The hooks' callbacks (the object manager's field-hook signature).
int         OnUnitFieldChanged(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param);
int         OnInventorySlotChanged(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param);
int         OnExperienceChanged(uint32_t offset, uint32_t count, uint64_t guid, const void* old, uintptr_t param);
}  // namespace CGScriptEvents
