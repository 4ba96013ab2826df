// CGClassTrainerFrame: the state behind the trainer window. The player object delivers the list
// of the trainer it asked for (SetTrainer, SetServiceList) and calls UpdateServiceList when the
// player's money, skills or spells change; the services are grouped under headers, filtered by
// state and header, sorted, and read by the interface scripts through 33 functions. One trainer
// at a time; main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t TRAINER_GREETING_CHARS = 512;
constexpr uint32_t TRAINER_SERVICE_BYTES  = 36;   // one service on the wire
constexpr uint32_t TRAINER_STATES         = 6;    // the counts a header keeps
constexpr float    TRAINER_INTERACT_RANGE_SQ = 5.5555553f * 5.5555553f;

// Trainer types; any other value behaves as a class trainer.
enum : uint32_t { TRAINER_TYPE_CLASS = 0, TRAINER_TYPE_TALENT = 1, TRAINER_TYPE_TRADESKILL = 2 };
// Service states; 3 is a talent superseded by a known rank, never shown.
enum : uint8_t {
  TRAINER_SERVICE_AVAILABLE = 0, TRAINER_SERVICE_UNAVAILABLE = 1, TRAINER_SERVICE_USED = 2,
  TRAINER_SERVICE_SUPERSEDED = 3
};

// One service of a trainer list, in message order.
struct TRAINERSERVICE {
  uint32_t          spellId;
  uint8_t           state;          // 0 available, 1 unavailable, 2 used
  uint32_t          moneyCost;      // copper
  uint8_t           pointCost[2];
  uint8_t           levelReq;
  uint32_t          skillReq;
  uint32_t          skillRankReq;
  uint32_t          stepReq;
  uint32_t          abilityReq[3];
};

// One row of the list: a service, or a header (spell id -1).
struct TrainerServiceInfo {
  int32_t  spellId      = 0;
  int32_t  headerId     = 0;      // the group; -1 the talent trainer's known talents
  uint32_t moneyCost    = 0;
  uint8_t  pointCost[2] = {};
  uint8_t  levelReq     = 0;
  uint32_t skillReq     = 0;
  uint32_t skillRankReq = 0;
  uint32_t stepReq      = 0;
  uint32_t abilityReq[3] = {};
  uint8_t  state        = 0;
  uint32_t visible      = 0;
  // filled for the sort: the header's position, the spell's record, the position before it
  uint32_t sortHeader   = 0;
  const void* sortSpell = nullptr;
  uint32_t sortPosition = 0;
};

// One header.
struct TrainerSkillLineInfo {
  int32_t  skillLineId   = 0;     // -1 known talents; 1 steps and 2 recipes on a trade-skill trainer
  uint32_t stateCount[TRAINER_STATES] = {};
  uint32_t shown         = 0;
  uint32_t collapsed     = 0;
  uint32_t allCostPoints = 0;
};

namespace CGClassTrainerFrame {
// A non-zero GUID opens the trainer of that type; 0 closes the window (TRAINER_CLOSED).
void SetTrainer(uint32_t type, uint64_t guid);
// The services and the greeting of the open trainer (TRAINER_SHOW). A state above 3 is stored as
// unavailable.
void SetServiceList(const TRAINERSERVICE* services, uint32_t count, const char* greeting);
// The states from the player's knowledge, the header counts, filters and sort (TRAINER_UPDATE).
void UpdateServiceList();
// Visibility and sort; signals nothing.
void ApplyFilters();
void SelectService(int32_t position);
int32_t GetSelectionIndex();
int32_t GetServiceSkillLine(int32_t spell);

// The interface root's module row.
void Initialize();
void EnterWorld();
void LeaveWorld();
void Shutdown();
void RegisterScriptFunctions();
void UnregisterScriptFunctions();
int  CloseInteraction(uint64_t guid);   // 1 when it was the trainer's

// What the window holds, for the player object and the tests.
uint64_t    GetTrainerGUID();
uint32_t    GetTrainerType();
uint32_t    GetNumRows();
uint32_t    GetNumVisible();
uint32_t    GetNumSkillLines();
const TrainerServiceInfo*   GetRow(uint32_t position);      // null at or past the rows
const TrainerSkillLineInfo* GetSkillLine(uint32_t position);
const char* GetGreeting();
}  // namespace CGClassTrainerFrame
