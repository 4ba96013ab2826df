// The quest dialog: not built yet. The declarations are the owner's;
// Standins/NpcDialogsStandin.cpp records each call.
#pragma once

#include <cstdint>

constexpr uint32_t QUEST_FRAME_TITLE_CHARS = 64;
constexpr uint32_t QUEST_FRAME_MAX_ITEMS   = 6;

namespace CGQuestFrame {
// state 0 greeting, 1 detail, 2 progress, 3 complete: the text of that page for the NPC.
void SetDialogText(uint32_t state, const char* text, uint64_t npc, uint32_t questId);
void SetObjectiveText(const char* text);
void AddAvailableQuest(uint32_t questId, const char* title, uint32_t level, uint32_t flag);
void AddActiveQuest(uint32_t questId, const char* title, uint32_t level);
// QUEST_GREETING
void ShowGreeting();
// QUEST_DETAIL in the detail state, QUEST_COMPLETE otherwise; at most 6 of each list.
void SetRewards(const char* title, const uint32_t* choiceItems, const uint32_t* choiceDisplays,
                const uint32_t* choiceCounts, uint32_t numChoice, const uint32_t* rewardItems,
                const uint32_t* rewardDisplays, const uint32_t* rewardCounts, uint32_t numReward, uint32_t money,
                uint32_t closeFlag);
// QUEST_PROGRESS; at most 6 items.
void SetProgress(const char* title, const uint32_t* items, const uint32_t* counts, const uint32_t* displays,
                 uint32_t count, uint32_t completable, uint32_t closeFlag);
// The quest another player shares (QUEST_ACCEPT_CONFIRM).
void OfferSharedQuest(uint32_t questId, const char* title, uint64_t sharer);
// The item the player chose as reward, 0 when none; the completion forgets it.
uint32_t GetRewardChoice();
void     ClearRewardChoice();
// Closes the open quest dialog.
void Close();
// The game tooltip's quest items: type "reward", "choice" or "required" (any case), 0-based index;
// the item entry, 0 for none; the quest giver.
uint32_t GetTooltipQuestItem(const char* type, uint32_t index);
uint64_t GetNPCGUID();
}  // namespace CGQuestFrame
