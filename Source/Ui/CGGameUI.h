// CGGameUI: the root of the in-game interface, static state only. It registers the game frame
// types at start-up; entering the world it runs "worldexec.qtf", starts the modules and loads the
// interface (script state, global strings, script functions, event names, key bindings, the
// frame files and PlacedFrames.txt); it reloads on request at the next idle event, scales the
// interface to the screen and keeps the shared state of the game windows: the target, the
// mouseover, the talk-to NPC, the cursor contents and the item locks. Game errors are shown with
// DisplayError. What it needs of the objects and services above it comes through GameUIHooks.h.
// Main thread only.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>
#include <type_traits>

class CDataStore;
class CGObject_C;
class CSimpleFrame;
class CSimpleTop;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t GERR_NUM_TYPES          = 297;
constexpr uint32_t GAMEUI_ERROR_CHARS      = 256;
constexpr float    GAMEUI_INTERACT_RANGE   = 30.864195f;   // squared 5.5555553
constexpr uint32_t GAMEUI_NEAREST_CYCLE_MS = 3000;
constexpr float    GAMEUI_NEAREST_RANGE    = 400.0f;       // squared 20 units
constexpr char     GAMEUI_LAYOUT_FILE[]    = "PlacedFrames.txt";
constexpr char     GAMEUI_LOG_FILE[]       = "FrameXML.log";
constexpr char     GAMEUI_TOC_FILE[]       = "Interface\\FrameXML\\FrameXML.toc";
constexpr char     GAMEUI_STRINGS_FILE[]   = "Interface\\FrameXML\\GlobalStrings.lua";
constexpr char     GAMEUI_BINDINGS_FILE[]  = "Interface\\Bindings.xml";

enum GAMEUI_CURSOR : int32_t {
  CURSOR_EMPTY           = 0,
  CURSOR_ITEM            = 1,
  CURSOR_MONEY           = 2,
  CURSOR_SPELL           = 3,
  CURSOR_PET_SPELL       = 4,
  CURSOR_PET_ACTION      = 5,
  CURSOR_MERCHANT_ITEM   = 6,
  CURSOR_ACTIONBAR_ITEM  = 8,
};

// One row of the game message table.
struct GAMEERRORROW {
  const char* key;
  int32_t     kind;        // 0 chat line, 1 information, 2 error, 3 console
  const char* sound;       // "NONE" for none
  uint32_t    speech;      // 66 none
  uint32_t    chatType;
};

namespace CGGameUI {
// ---- start-up, world entry and exit ---------------------------------------------------------
void RegisterFrameTypes();
void Initialize();
void Shutdown();
void LoadInterface();
void UnloadInterface();
// The tracked unit of the active player changed: for following (type 2) AUTOFOLLOW_BEGIN with the
// new unit's name, or AUTOFOLLOW_END with the previous one's; 1 when raised.
int  OnAutoFollow(uint32_t type, uint64_t newGUID, uint64_t previousGUID);
// A spell missed the target: UNIT_SPELLMISS for each unit token naming it, with the reason's
// name (0..9; others raise nothing and are logged).
void OnSpellMiss(uint64_t target, uint32_t reason);
// UNIT_COMBAT for the victim of a melee round: token, state name (0..8; others raise nothing and
// are logged), "ABSORB"/"CRITICAL"/"", damage, school.
void OnUnitCombat(uint64_t victim, uint32_t victimState, uint32_t hitFlags, uint32_t damage, uint32_t school = 0);
// The unit's name changed: its overhead name is rebuilt and UNIT_NAME_UPDATE raised per token.
void UpdateUnitName(uint64_t guid);
void EnterWorld();
void LeaveWorld();
void RegisterScriptFunctions();
void UnregisterScriptFunctions();
void RequestReload();
bool IsLoaded();
// The idle event's handler: a requested reload.
int  OnIdle(const void* data, void* param);
CSimpleTop*   GetRoot();
CSimpleFrame* GetUIParent();

// ---- screen, scale, cursor and combat --------------------------------------------------------
int  OnScreenSize(int32_t width, int32_t height);
void SetUIScale(float scale, bool immediate);
void ShowCursor();
void HideCursor();
void SignalCombatState(int inCombat);
int  OnRootMouseDown(int32_t button);
void SetCameraTargetToPlayer();

// ---- frame layout ----------------------------------------------------------------------------
void LoadFrameLayout();
// With a root; replaces the file through a temporary one, so a failed write keeps the old.
void SaveFrameLayout(CSimpleTop* root);
// Layout text parsed and applied (tests and the fuzz target).
void ApplyFrameLayout(const char* text, uint32_t size);

// ---- game errors -----------------------------------------------------------------------------
// The message table's row, null past GERR_NUM_TYPES.
const GAMEERRORROW* GetErrorRow(uint32_t errorType);
// kinds names the arguments given ('d', 'u', 'f', 's'); the localised text is formatted against
// them and shown as it stands, with one warning per key, when its conversions do not match.
void DisplayErrorKinds(uint32_t errorType, const char* kinds, ...);
void SignalUIMessage(const char* text, int isError);
const char* GetLastErrorText();

namespace detail {
template <typename T>
constexpr char ErrorArgKind() {
  using U = std::decay_t<T>;
  if constexpr (std::is_floating_point_v<U>)
    return 'f';
  else if constexpr (std::is_pointer_v<U>)
    return 's';
  else if constexpr (std::is_enum_v<U>)
    return std::is_signed_v<std::underlying_type_t<U>> ? 'd' : 'u';
  else
    return std::is_signed_v<U> ? 'd' : 'u';
}
template <typename T>
auto ErrorArg(T value) {
  using U = std::decay_t<T>;
  if constexpr (std::is_floating_point_v<U>)
    return (double)value;
  else if constexpr (std::is_pointer_v<U>)
    return (const char*)value;
  else if constexpr (ErrorArgKind<U>() == 'd')
    return (int)value;
  else
    return (unsigned)value;
}
}  // namespace detail

// Shows game message errorType with the arguments given (see DisplayErrorKinds).
template <typename... A>
void DisplayError(uint32_t errorType, A... args) {
  static constexpr char kinds[] = {detail::ErrorArgKind<A>()..., 0};
  DisplayErrorKinds(errorType, kinds, detail::ErrorArg(args)...);
}

// ---- target, mouseover and talk-to NPC -------------------------------------------------------
void     Target(uint64_t guid, bool keepCycle = false);
void     ClearTarget(bool send = true, uint64_t guid = 0);
uint64_t GetTargetGUID();
uint64_t GetLastEnemy();
uint64_t GetMouseoverGUID();
uint64_t GetInteractNPC();
void     TargetNearestEnemy(bool reverse);
// The visible object of the type mask whose name shares the longest leading part with name
// (case ignored), the nearer between equal lengths; 0 when none shares a first letter.
uint64_t FindObjectByName(const char* name, uint32_t typeMask);
void     SetMouseover(uint64_t guid, uint64_t previous, float x, float y);
void     SetInteractNPC(uint64_t guid, float squaredRange);
void     ClearInteractNPC(uint64_t guid);
void     CheckInteractRange();
void     CloseInteraction();
int      OnWorldClickTerrain(const float xyz[3], uint32_t button);
int      OnWorldClickObject(uint64_t guid, uint32_t button);
int      OnWorldClickNothing(uint32_t button);
void     OnClickObject(int kind, uint64_t guid);
int      OnLeftClickObject(uint64_t guid);
int      OnRightClickObject(uint64_t guid);

// ---- cursor contents -------------------------------------------------------------------------
void     PickupItem(uint32_t slot, bool unlockPrevious, uint64_t itemGUID, uint64_t containerGUID, uint32_t count);
void     PickupMoney(uint32_t copper);
// The spell's icon must exist; a pet spell needs the player's control.
void     PickupSpell(uint32_t spellId, bool pet);
// Action kinds 1..7 (bits 24..29); a mode (6) or order (7) index past the pet bar's token tables
// leaves the cursor as it is.
void     PickupPetAction(uint32_t action);
void     PickupCursorObject(uint32_t value, uint32_t displayId, uint32_t extraId, int32_t state);
void     ClearCursor(bool unlock = true);
void     ClearSpellCursor();
int32_t  GetCursorState();
uint32_t GetCursorMoney();
uint64_t GetCursorItem();
void     GetCursorItemInfo(uint64_t* itemGUID, uint64_t* containerGUID, uint32_t* slot);
int32_t  GetCursorSpell();
uint32_t GetCursorObject();
void     GetCursorObjectInfo(uint32_t* value, uint32_t* extraId);
uint32_t GetCursorItemCount();   // the stack count of the item on the cursor, 0 without one
void     ConfirmDeleteCursorItem();
void     LockItem(uint64_t itemGUID);
void     UnlockItem(uint64_t itemGUID);
void     UnlockAllItems();

// ---- the player ------------------------------------------------------------------------------
void     UpdatePlayerDeathState();
void     SetPlayerControl(int controls);
int      GetPlayerControl();

// ---- the other game windows (built by their own modules) -------------------------------------
// The GUID of party member slot 0..3, 0 when the slot is empty.
uint64_t GetPartyMemberGUID(int32_t slot);
// The unit's portrait is drawn again: queued once on the portrait module's dirty list
// (CGPortraitButton::TakeDirty drains it).
void     MarkPortraitDirty(uint64_t guid);
// Whether the GUID is the local player or one of its party members.
int  IsPlayerOrPartyMember(uint64_t guid);
void OnResurrectRequest(const char* offererName);
void SetPartyMemberEnabled(int enabled, uint64_t guid);
// The party frame's members: the slots emptied (each member's event watch released), member slot
// 0..3 watched while in view (the party module adds it), the leader (0: none) and the loot method.
void ClearParty();
void AddPartyMember(int32_t slot, uint64_t guid);
void SetPartyLeader(uint64_t guid);
void SetLootMethod(uint32_t method, uint64_t lootMaster);
// Invitations: PARTY_INVITE_REQUEST, PARTY_INVITE_CANCEL and GUILD_INVITE_REQUEST.
void OnPartyInviteRequest(const char* inviter);
void OnPartyInviteCancel();
void OnGuildInviteRequest(const char* inviter, const char* guild);
// The cinematic sequence of that id (the world frame plays it); a start while one plays is
// ignored. StopCinematic ends it at once; RequestStopCinematic releases the camera's sound and
// fades out first.
void StartCinematic(uint32_t cinematic);
void StopCinematic();
void RequestStopCinematic();
// UNIT_COMBAT "HEAL" for the unit; an item received (ITEM_PUSH and the loot chat lines).
void OnHeal(uint64_t guid, uint32_t amount);
// c80: UNIT_COMBAT "WOUND" of a spell or environmental wound (kind the school), of the damage
// log of the active player, and the spell-damage feedback of the active player and its pet.
void OnUnitWound(uint64_t victim, uint32_t amount, uint32_t school, uint32_t flags);
void OnDamageLog(uint64_t victim, uint32_t amount);
void OnSpellDamageLog(uint64_t victim, uint32_t amount, uint32_t school, uint32_t flags, uint32_t absorbed);
// ITEM_PUSH and the loot chat line, once the item's record is cached; pushes still waiting when the
// world is left are dropped (ForgetPendingItemPushes).
void OnItemPushResult(uint32_t bag, uint32_t itemId, uint64_t receiver, uint32_t pushed, uint32_t show);
void ForgetPendingItemPushes();
void ForgetQuest(uint32_t questId);
void UpdateTrainerServices();
// The zone texts of the player's area: a text differing only in case is no change; ZONE_CHANGED
// once when the zone or sub-zone changed, MINIMAP_ZONE_CHANGED when the minimap's did.
void SetMinimapZoneText(const char* text);
void SetZoneText(uint32_t zoneId, const char* zoneText, const char* subzoneText);
// The stored zone texts, "" when none; freed at shutdown.
const char* GetZoneText();
const char* GetSubZoneText();
const char* GetMinimapZoneText();
uint32_t    GetAreaId();
void        FreeZoneTexts();
// Ends looting: the player's pending loot is forgotten; with an object looted (an opened item kept
// open with leaveItemLoot), 338 is sent with sendRelease, the loot window closes and a target that
// was the looted object is cleared.
void     CloseLoot(int sendRelease, int leaveItemLoot);
// Opens the loot window on the object with the money and loot type (a unit becomes the target).
void     BeginLoot(uint64_t guid, uint32_t money, uint32_t lootType);
void     ClearLootSlot(uint32_t slot);
// The GUID of the object being looted, 0 when none.
uint64_t GetLootGUID();
// The camera's target, 0 when none.
uint64_t GetCurrentObjectTrack();

// ---- the world frame's hooks ----------------------------------------------------------------------
// The object under the mouse changed (0: none); x and y in interface units (SetMouseover).
void UpdateMouseover(uint64_t newGUID, uint64_t oldGUID, float x, float y);
// The world frame's mouse-down, before its bindings: OnWorldRightButtonUp, which never takes the
// press (returns 0).
void OnWorldMouseDown(uint32_t button);
int  OnWorldRightButtonUp(uint32_t button);
// World clicks pick objects and terrain only while the player controls the character.
int  IsPickEnabled();
}  // namespace CGGameUI

// The nearest visible object of the type mask named name (case ignored), a tie keeping the
// earlier; 0 when none.
uint64_t GameUIFindUnitByName(const char* name, uint32_t typeMask);
