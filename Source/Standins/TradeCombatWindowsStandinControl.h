// The reputation stand-in's state, for tests, with the interface it stands in for
// (Ui/CGReputationInfo.h).
#pragma once

#include "Ui/CGReputationInfo.h"

#include <cstdint>

// The local player's standing with a faction id (0 by default) and the factions at war.
void TradeCombatStandinSetStanding(int32_t faction, int32_t standing);
void TradeCombatStandinSetAtWar(int32_t faction, int atWar);
void TradeCombatStandinReset();
// What CGPetInfo::GetPetGUID answers.
extern uint64_t g_tradeCombatStandinPetGUID;
