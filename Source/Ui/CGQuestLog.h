// CGQuestLog: the state behind the quest log window. The local player's sixteen quest-log slots
// become up to 32 rows: a header per zone or quest category and its quests, sorted, collapsible,
// with one selected quest whose objectives, rewards, timer and texts the scripts read.
//
// The log reads the player object, so it lives with the world frame (Ui/WorldFrame/CGQuestLog.cpp);
// the modules below it reach UpdateQuestLog and ClearQuestPoint through the world frame's hooks.
// Main thread only.
#pragma once

#include <cstdint>

class CDataStore;

constexpr uint32_t QUESTLOG_SLOTS         = 16;
constexpr uint32_t QUESTLOG_SLOT_WORDS    = 6;
constexpr uint32_t QUESTLOG_MAX_ENTRIES   = 32;
constexpr uint32_t QUESTLOG_MAX_SORTTYPES = 16;
constexpr uint32_t QUESTLOG_FUNCTIONS     = 22;
constexpr uint32_t MSG_QUERY_TIME         = 447;
constexpr uint32_t MSG_QUERY_TIME_REPLY   = 448;
constexpr uint32_t QUESTLOG_TIME_REASK    = 3600;   // seconds between two asks for the server clock

struct QuestLogEntry {
  uint32_t id;         // the quest id, or a header's sort id
  uint32_t slot;       // the quest-log slot; 0 for headers
  uint32_t isHeader;
};

namespace CGQuestLog {
// With 0 only QUEST_LOG_UPDATE is signalled; with 1 the list is rebuilt from the quest-log slots.
void     UpdateQuestLog(int rebuild = 1);
// Clears the minimap quest point when questId is the selected quest (and not 0).
void     ClearQuestPoint(uint32_t questId);
// The selected quest's item of the kind ("reward" below 4, "choice" below 6); 0 otherwise.
uint32_t GetRewardItem(const char* kind, int32_t index);

// The interface's steps (the quest log's module row).
void     Initialize();
void     Shutdown();
void     EnterWorld();
void     LeaveWorld();
void     RegisterScriptFunctions();
void     UnregisterScriptFunctions();
void     InstallHooks();   // the module row and the world frame's quest-log hooks

void     SortQuestLog();
// position is a 0-based row; past the rows (or a quest row) every header changes.
void     SetHeaderExpanded(uint32_t position, bool expand);

// Message 448, the server clock: the offset of the local clock from it; 0 for a short body.
int      OnQueryTimeReply(CDataStore* msg);

// Local time in Unix seconds; null restores the platform clock (tests).
void     SetClock(uint32_t (*clock)());

// What the rows hold (tests and the scripts).
uint32_t             GetNumEntries();
uint32_t             GetNumVisible();
const QuestLogEntry* GetEntry(uint32_t position);
uint32_t             GetSelectedQuest();
int64_t              GetTimeOffset();
const char*          FunctionName(uint32_t index);
}  // namespace CGQuestLog
