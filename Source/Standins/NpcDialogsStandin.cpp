// Owner: Source/Ui/CGQuestFrame.cpp
// NPC dialogs, maps and small windows.
#include "Ui/CGQuestFrame.h"
#include "Standins/Standins.h"

#include <cinttypes>

// Records what the quest dialog is told, with enough of the arguments for a test to check them,
// and keeps no dialog state. Because nothing is kept, the queries for the reward choice, the
// tooltip item and the NPC answer 0 whatever was set before.
void CGQuestFrame::Close() { StandinsRecord("CGQuestFrame::Close"); }
void CGQuestFrame::SetDialogText(uint32_t state, const char* text, uint64_t npc, uint32_t questId) {
  StandinsRecord("CGQuestFrame::SetDialogText(%u, \"%s\", 0x%016" PRIX64 ", %u)", state, text, npc, questId);
}
void CGQuestFrame::SetObjectiveText(const char* text) { StandinsRecord("CGQuestFrame::SetObjectiveText(\"%s\")", text); }
void CGQuestFrame::AddAvailableQuest(uint32_t questId, const char* title, uint32_t level, uint32_t flag) {
  StandinsRecord("CGQuestFrame::AddAvailableQuest(%u, \"%s\", %u, %u)", questId, title, level, flag);
}
void CGQuestFrame::AddActiveQuest(uint32_t questId, const char* title, uint32_t level) {
  StandinsRecord("CGQuestFrame::AddActiveQuest(%u, \"%s\", %u)", questId, title, level);
}
void CGQuestFrame::ShowGreeting() { StandinsRecord("CGQuestFrame::ShowGreeting"); }
// Of each item list only the count and the last id are recorded, which shows that the caller
// filled the list to its end. With numChoice 3 the id is choiceItems[2]; with a count of 0 the
// list is not read and 0 is recorded. The unnamed arrays are ignored.
void CGQuestFrame::SetRewards(const char* title, const uint32_t* choiceItems, const uint32_t*, const uint32_t*,
                              uint32_t numChoice, const uint32_t* rewardItems, const uint32_t*, const uint32_t*,
                              uint32_t numReward, uint32_t money, uint32_t closeFlag) {
  StandinsRecord("CGQuestFrame::SetRewards(\"%s\", %u, %u, %u, %u, %u, %u)", title, numChoice,
                 numChoice ? choiceItems[numChoice - 1] : 0, numReward, numReward ? rewardItems[numReward - 1] : 0,
                 money, closeFlag);
}
void CGQuestFrame::SetProgress(const char* title, const uint32_t* items, const uint32_t*, const uint32_t*,
                               uint32_t count, uint32_t completable, uint32_t closeFlag) {
  // As in SetRewards, the last id stands for the list: count 2 records items[1], and count 0
  // records 0 without touching items.
  StandinsRecord("CGQuestFrame::SetProgress(\"%s\", %u, %u, %u, %u)", title, count, count ? items[count - 1] : 0,
                 completable, closeFlag);
}
void CGQuestFrame::OfferSharedQuest(uint32_t questId, const char* title, uint64_t sharer) {
  StandinsRecord("CGQuestFrame::OfferSharedQuest(%u, \"%s\", 0x%016" PRIX64 ")", questId, title, sharer);
}
// No reward is chosen before the quest dialog exists.
uint32_t CGQuestFrame::GetRewardChoice() {
  StandinsRecord("CGQuestFrame::GetRewardChoice");
  return 0;
}
void CGQuestFrame::ClearRewardChoice() { StandinsRecord("CGQuestFrame::ClearRewardChoice"); }

// No quest dialog lists items before the dialog exists.
uint32_t CGQuestFrame::GetTooltipQuestItem(const char* type, uint32_t index) {
  // A null type is recorded as an empty string, since %s needs a real one.
  StandinsRecord("CGQuestFrame::GetTooltipQuestItem(\"%s\", %u)", type ? type : "", index);
  return 0;
}
uint64_t CGQuestFrame::GetNPCGUID() {
  StandinsRecord("CGQuestFrame::GetNPCGUID");
  return 0;
}
