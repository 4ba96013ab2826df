// The NPC quest dialog: the greeting, detail, progress and completion pages of one quest giver
// (a creature, a game object or an item), their texts expanded for the player, the offered and
// running quests, the item table and the 28 script functions that read it and answer the server.
// Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t QUEST_FRAME_TITLE_CHARS = 64;
constexpr uint32_t QUEST_FRAME_MAX_ITEMS   = 6;
constexpr uint32_t QUEST_FRAME_MAX_QUESTS  = 8;
constexpr uint32_t QUEST_FRAME_FUNCTIONS   = 28;

namespace CGQuestFrame {
// state 0 greeting, 1 detail, 2 progress, 3 complete: the text of that page for the NPC.
void SetDialogText(uint32_t state, const char* text, uint64_t npc, uint32_t questId);
void SetObjectiveText(const char* text);
// Greeting state only; together at most 8 (more are left out with a log line).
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
// The quest another player shares (QUEST_ACCEPT_CONFIRM once the sharer's name is known).
void OfferSharedQuest(uint32_t questId, const char* title, uint64_t sharer);
// The item the player chose as reward, 0 when none; the completion forgets it.
uint32_t GetRewardChoice();
void     ClearRewardChoice();
// Closes the open quest dialog (QUEST_FINISHED).
void Close();

// The item of a row: kind "reward", "choice" or "required" (case ignored), index 0..5; 0 for none.
uint32_t GetQuestItem(const char* kind, int32_t index);

// For tests and the interface root.
uint64_t    GetNPC();
uint32_t    GetState();
uint32_t    GetNumAvailable();
uint32_t    GetNumActive();
const char* FunctionName(uint32_t index);

void Initialize();
void Shutdown();
void RegisterScriptFunctions();
void UnregisterScriptFunctions();
int  CloseInteraction(uint64_t npc);
}  // namespace CGQuestFrame
