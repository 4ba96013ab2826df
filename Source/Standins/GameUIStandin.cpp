// Owner: Source/Ui/CGGameUI.cpp
#include "Ui/CGGameUI.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGChatFrame.h"
#include "Standins/GameUIStandinControl.h"
#include "Standins/PartyFrameStandinControl.h"
#include "Standins/Standins.h"

#include <cstdarg>
#include <cstring>

// Stands for the game interface, the chat frame and the script events by recording calls with
// their main arguments. Party members, the locked target and the tracked object are answered from
// globals that a test can set. Initialize also registers real console variables, and DisplayError
// turns error numbers into readable keys. No window, target or quest state is kept, so a call such
// as Target does not change what GetLockedTarget returns.
void CGGameUI::RegisterFrameTypes()   { StandinsRecord("CGGameUI::RegisterFrameTypes"); }
void CGGameUI::RequestReload()        { StandinsRecord("CGGameUI::RequestReload"); }
// Slots run from 0 to 3; any other slot gives 0 instead of reading outside the array.
uint64_t CGGameUI::GetPartyMemberGUID(int32_t slot) {
  StandinsRecord("CGGameUI::GetPartyMemberGUID(%d)", slot);
  return slot >= 0 && slot < 4 ? g_partyFrameStandinGUID[slot] : 0;
}
// Zero until set; reading it through GetLockedTarget leaves no record.
uint64_t g_gameUIStandinTarget;
uint64_t CGGameUI::GetLockedTarget()      { return g_gameUIStandinTarget; }
uint64_t g_gameUIStandinObjectTrack;
uint64_t CGGameUI::GetCurrentObjectTrack() { return g_gameUIStandinObjectTrack; }
// The minimap's zoom variables are the game interface's; the minimap reads them.
void CGGameUI::Initialize() {
  StandinsRecord("CGGameUI::Initialize");
  // Both zoom variables start as the string "3" and must exist before the minimap reads them, so
  // Initialize has to run first.
  CVarRegister("minimapZoom", "The outdoor minimap zoom level", 0, "3", nullptr, CATEGORY_GAME, false, nullptr);
  CVarRegister("minimapInsideZoom", "The indoor minimap zoom level", 0, "3", nullptr, CATEGORY_GAME, false, nullptr);
}
void CGGameUI::Shutdown()    { StandinsRecord("CGGameUI::Shutdown"); }
void CGGameUI::ClearCursor() { StandinsRecord("CGGameUI::ClearCursor"); }
void CGGameUI::Target(uint64_t guid) { StandinsRecord("CGGameUI::Target(%llu)", (unsigned long long)guid); }
// The chat frame is not built: the line is not shown, so the message is not taken.
int CGChatFrame::OnChatMessage(uint32_t msgId, CDataStore*) {
  StandinsRecord("CGChatFrame::OnChatMessage(%u)", msgId);
  return 0;
}
void CGScriptEvents::InitEventNames() { StandinsRecord("CGScriptEvents::InitEventNames"); }

// ---- game errors, chat lines and the script functions of the game windows ------------------------
namespace {

// Pairs an error number with its key. The key's ending matters: "_S" tells DisplayError that a
// string argument follows.
struct GAMEERRORKEY {
  uint32_t    type;
  const char* key;
};

// The rows of the game error table that the built features show.
const GAMEERRORKEY s_errorKeys[] = {
  {233, "ERR_FRIEND_DB_ERROR"},   {234, "ERR_FRIEND_LIST_FULL"},  {235, "ERR_FRIEND_ADDED_S"},
  {236, "ERR_FRIEND_ONLINE_S"},   {237, "ERR_FRIEND_OFFLINE_S"},  {238, "ERR_FRIEND_NOT_FOUND"},
  {239, "ERR_FRIEND_WRONG_FACTION"}, {240, "ERR_FRIEND_REMOVED_S"}, {241, "ERR_FRIEND_ERROR"},
  {242, "ERR_FRIEND_ALREADY_S"},  {243, "ERR_FRIEND_SELF"},       {244, "ERR_IGNORE_FULL"},
  {245, "ERR_IGNORE_SELF"},       {246, "ERR_IGNORE_NOT_FOUND"},  {247, "ERR_IGNORE_ALREADY_S"},
  {248, "ERR_IGNORE_ADDED_S"},    {249, "ERR_IGNORE_REMOVED_S"},
  // items and trade
  {1, "ERR_CANT_EQUIP_LEVEL_I"},  {138, "ERR_MUST_EQUIP_ITEM"},   {169, "ERR_INITIATE_TRADE_S"},
  // game objects
  {200, "ERR_USE_LOCKED_WITH_ITEM_S"},
};

// Returns null for a number without a row, which DisplayError then records as a plain number.
const char* ErrorKey(uint32_t type) {
  for (const GAMEERRORKEY& k : s_errorKeys)
    if (k.type == type)
      return k.key;
  return nullptr;
}

}  // namespace

// Records one of three forms. 235 with "Bob" gives the key ERR_FRIEND_ADDED_S and "Bob", 238 gives
// ERR_FRIEND_NOT_FOUND alone, and a number without a row, such as 999, is recorded as 999.
void CGGameUI::DisplayError(uint32_t errorType, ...) {
  const char* key = ErrorKey(errorType);
  if (!key) {
    StandinsRecord("CGGameUI::DisplayError(%u)", errorType);
    return;
  }
  size_t length = strlen(key);
  // The length test keeps the suffix pointer from landing before the start of a very short key.
  // Keys with another ending, such as ERR_CANT_EQUIP_LEVEL_I, are recorded without reading their
  // argument.
  if (length < 2 || strcmp(key + length - 2, "_S") != 0) {
    StandinsRecord("CGGameUI::DisplayError(%s)", key);
    return;
  }
  va_list args;
  va_start(args, errorType);
  // Reads the first extra argument as a string, so callers must pass a const char* for every "_S"
  // error; any other type here is undefined behaviour.
  const char* text = va_arg(args, const char*);
  va_end(args);
  StandinsRecord("CGGameUI::DisplayError(%s, \"%s\")", key, text ? text : "(null)");
}

void CGGameUI::RegisterScriptFunctions()   { StandinsRecord("CGGameUI::RegisterScriptFunctions"); }
void CGGameUI::UnregisterScriptFunctions() { StandinsRecord("CGGameUI::UnregisterScriptFunctions"); }

// Only the chat type and the text are recorded; the remaining arguments are ignored.
void CGChatFrame::AddChatMessage(const char* text, uint32_t chatType, const char*, uint32_t, const char*, const char*,
                                 const char*) {
  StandinsRecord("CGChatFrame::AddChatMessage(%u, \"%s\")", chatType, text ? text : "");
}

// Null is written as (null), which keeps it distinct from an empty zone text in the record.
void CGGameUI::SetMinimapZoneText(const char* text) {
  StandinsRecord("CGGameUI::SetMinimapZoneText(\"%s\")", text ? text : "(null)");
}
// Each text is checked for null on its own, so a zone without a subzone still records its name.
void CGGameUI::SetZoneText(uint32_t zoneId, const char* zoneText, const char* subzoneText) {
  StandinsRecord("CGGameUI::SetZoneText(%u, \"%s\", \"%s\")", zoneId, zoneText ? zoneText : "(null)",
                 subzoneText ? subzoneText : "(null)");
}
void CGGameUI::UpdatePlayerDeathState() { StandinsRecord("CGGameUI::UpdatePlayerDeathState"); }

// ---- the player's world and windows ---------------------------------------------------------------
void CGGameUI::EnterWorld()              { StandinsRecord("CGGameUI::EnterWorld"); }
// Only recorded: the target and tracked-object globals keep their values after the world is left.
void CGGameUI::LeaveWorld()              { StandinsRecord("CGGameUI::LeaveWorld"); }
void CGGameUI::SetPlayerControl(int c)   { StandinsRecord("CGGameUI::SetPlayerControl(%d)", c); }
void CGGameUI::SetCameraTargetToPlayer() { StandinsRecord("CGGameUI::SetCameraTargetToPlayer"); }
// Does not zero g_gameUIStandinTarget; a test that needs no target must do that itself.
void CGGameUI::ClearTarget()             { StandinsRecord("CGGameUI::ClearTarget"); }
// Null and an empty name look the same in this record, unlike in the zone texts.
void CGGameUI::OnResurrectRequest(const char* name) {
  StandinsRecord("CGGameUI::OnResurrectRequest(\"%s\")", name ? name : "");
}
void CGGameUI::ForgetQuest(uint32_t q)   { StandinsRecord("CGGameUI::ForgetQuest(%u)", q); }
void CGGameUI::QueryAllQuestGiverStatus() { StandinsRecord("CGGameUI::QueryAllQuestGiverStatus"); }
void CGGameUI::UpdateTrainerServices()   { StandinsRecord("CGGameUI::UpdateTrainerServices"); }
void CGGameUI::UpdateCurrentSpell()      { StandinsRecord("CGGameUI::UpdateCurrentSpell"); }
void CGGameUI::SetShapeshiftForm(uint32_t f) { StandinsRecord("CGGameUI::SetShapeshiftForm(%u)", f); }
void CGGameUI::RefreshPaperDoll()        { StandinsRecord("CGGameUI::RefreshPaperDoll"); }
void CGGameUI::OnPaperDollHandChanged(uint32_t h) { StandinsRecord("CGGameUI::OnPaperDollHandChanged(%u)", h); }
// The cast matches %llu on platforms where uint64_t is unsigned long.
void CGGameUI::RefreshItemButtons(uint64_t g) { StandinsRecord("CGGameUI::RefreshItemButtons(%llu)", (unsigned long long)g); }
void CGGameUI::RefreshItemWindows(uint64_t g) { StandinsRecord("CGGameUI::RefreshItemWindows(%llu)", (unsigned long long)g); }
// Records the unit's GUID in decimal, followed by the event number.
void CGScriptEvents::SignalUnitEvent(uint64_t guid, uint32_t event) {
  StandinsRecord("CGScriptEvents::SignalUnitEvent(%llu, %u)", (unsigned long long)guid, event);
}
// The separator appears only with a token: event 12 with "player" ends in (12, player), and with
// null in (12). An empty token still leaves the comma.
void CGScriptEvents::SignalEvent(uint32_t event, const char* unitToken) {
  StandinsRecord("CGScriptEvents::SignalEvent(%u%s%s)", event, unitToken ? ", " : "", unitToken ? unitToken : "");
}
