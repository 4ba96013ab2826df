// The trainer window: not built yet. The declarations are the owner's;
// Standins/ListWindowsStandin.cpp records each call.
#pragma once

#include <cstdint>

constexpr uint32_t TRAINER_GREETING_CHARS = 512;
constexpr uint32_t TRAINER_SERVICE_BYTES  = 36;   // one service on the wire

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

namespace CGClassTrainerFrame {
// A non-zero GUID opens the trainer of that type; 0 closes the window (TRAINER_CLOSED).
void SetTrainer(uint32_t type, uint64_t guid);
// The services and the greeting of the open trainer (TRAINER_SHOW).
void SetServiceList(const TRAINERSERVICE* services, uint32_t count, const char* greeting);
// The spell of the trainer's listed service at 0-based index; 0 outside the list.
int32_t GetTooltipServiceSpell(uint32_t index);
}  // namespace CGClassTrainerFrame
