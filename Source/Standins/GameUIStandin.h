// The game interface and its script events: not built yet. The declarations are the owner's; GameUIStandin.cpp records each call.
#pragma once

#include <cstdint>

class CDataStore;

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
// Signals the player's alive or dead state from the active player's health.
void UpdatePlayerDeathState();
}  // namespace CGGameUI

// The stand-in's current target.
extern uint64_t g_gameUIStandinTarget;
extern uint64_t g_gameUIStandinObjectTrack;

namespace CGScriptEvents {
void InitEventNames();
}  // namespace CGScriptEvents

// ---- game errors, chat lines and the script functions of the game windows ------------------------
namespace CGGameUI {
// Shows game error errorType, its text formatted with the printf arguments. Recorded as
// "CGGameUI::DisplayError(KEY)", or "CGGameUI::DisplayError(KEY, \"text\")" for the errors whose
// key ends in "_S" (one string argument); unknown types by number.
void DisplayError(uint32_t errorType, ...);
void RegisterScriptFunctions();
void UnregisterScriptFunctions();
}  // namespace CGGameUI

namespace CGChatFrame {
// The chat messages of the world (150, 248, 153, 155), positioned after the id.
int OnChatMessage(uint32_t msgId, CDataStore* msg);
// Recorded as "CGChatFrame::AddChatMessage(type, \"text\")".
void AddChatMessage(const char* text, uint32_t chatType, const char* senderName, uint32_t languageId,
                    const char* channelName, const char* secondName, const char* tag);
}  // namespace CGChatFrame

// ---- zone texts ------------------------------------------------------------------------------------
namespace CGGameUI {
// Recorded as "CGGameUI::SetMinimapZoneText(\"text\")" and "CGGameUI::SetZoneText(id, \"zone\", \"sub\")",
// a missing text as (null).
void SetMinimapZoneText(const char* text);
void SetZoneText(uint32_t zoneId, const char* zoneText, const char* subzoneText);
}  // namespace CGGameUI
