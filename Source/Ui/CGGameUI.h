// The game interface: not built yet. The declarations are the owner's; the stand-ins
// (Standins/GameUIStandin.cpp, Standins/ItemUIStandin.cpp) record each call.
#pragma once

#include <cstdint>

namespace CGGameUI {
void RegisterFrameTypes();
// The world's interface: runs "worldexec.qtf".
void Initialize();
void Shutdown();
void ClearCursor();
void Target(uint64_t guid);
// The GUID of the object the camera follows (0 when none).
uint64_t GetCurrentObjectTrack();
void RequestReload();
// The GUID of the player's current target, 0 when none.
uint64_t GetLockedTarget();
// The GUID of party member slot 0..3, 0 when the slot is empty.
uint64_t GetPartyMemberGUID(int32_t slot);
// Signals the player's alive or dead state from the active player's health.
void UpdatePlayerDeathState();
// The unit's portrait is drawn again (Standins/CharacterWindowsStandin.cpp).
void MarkPortraitDirty(uint64_t guid);
// Whether the GUID is the local player or one of its party members (Standins/PartyFrameStandin.cpp).
int  IsPlayerOrPartyMember(uint64_t guid);

// ---- game errors and the script functions of the game windows ------------------------------------
// Shows game error errorType, its text formatted with the printf arguments. Recorded as
// "CGGameUI::DisplayError(KEY)", or "CGGameUI::DisplayError(KEY, \"text\")" for the errors whose
// key ends in "_S" (one string argument); unknown types by number.
void DisplayError(uint32_t errorType, ...);
void RegisterScriptFunctions();
void UnregisterScriptFunctions();

// ---- zone texts ------------------------------------------------------------------------------------
// Recorded as "CGGameUI::SetMinimapZoneText(\"text\")" and "CGGameUI::SetZoneText(id, \"zone\", \"sub\")",
// a missing text as (null).
void SetMinimapZoneText(const char* text);
void SetZoneText(uint32_t zoneId, const char* zoneText, const char* subzoneText);

// ---- loot and the cursor ---------------------------------------------------------------------------
// (send release, 0) ends looting.
void     CloseLoot(int sendRelease, int unused);
// The GUID of the object being looted, 0 when none.
uint64_t GetLootGUID();
// Set or clear the item's locked flag (item flag 0x01).
void     LockItem(uint64_t itemGUID);
void     UnlockItem(uint64_t itemGUID);
// The item on the cursor, 0 when none.
uint64_t GetCursorItem();
// The cursor item's GUID, the container it came from and its slot.
void     GetCursorItemInfo(uint64_t* itemGUID, uint64_t* containerGUID, uint32_t* slot);
// ---- the player's world and windows ---------------------------------------------------------------
// The active player enters or leaves the interface's world (PLAYER_ENTERING_WORLD and the frames).
void EnterWorld();
void LeaveWorld();
// Whether the player controls its character; the camera back on the player.
void SetPlayerControl(int controls);
void SetCameraTargetToPlayer();
void ClearTarget();
void OnResurrectRequest(const char* offererName);
// The party frame's member is shown enabled or disabled (Standins/PartyFrameStandin.cpp).
void SetPartyMemberEnabled(int enabled, uint64_t guid);
// Starts an in-game cinematic (Standins/CinematicStandin.cpp).
void StartCinematic(uint32_t cinematic);
// Window refreshes the player's fields lead to.
void ForgetQuest(uint32_t questId);
void QueryAllQuestGiverStatus();
void UpdateTrainerServices();
void UpdateCurrentSpell();
void SetShapeshiftForm(uint32_t form);
void RefreshPaperDoll();
// hand 0 main, 1 off.
void OnPaperDollHandChanged(uint32_t hand);
void RefreshItemButtons(uint64_t itemGUID);
void RefreshItemWindows(uint64_t itemGUID);
}  // namespace CGGameUI
