// The reputation stand-in's state, for tests, with the interface it stands in for
// (Ui/CGReputationInfo.h).
#pragma once

#include "Ui/CGReputationInfo.h"

#include <cstdint>

// The local player's standing with a faction id (0 by default) and the factions at war.
void TradeCombatStandinSetStanding(int32_t faction, int32_t standing);
void TradeCombatStandinSetAtWar(int32_t faction, int atWar);
void TradeCombatStandinReset();
// What CGGameUI::GetLootGUID answers: the object being looted.
extern uint64_t g_tradeCombatStandinLootGUID;
// What CGMerchantFrame::GetVendorGUID answers: the vendor whose window is open.
extern uint64_t g_tradeCombatStandinVendorGUID;
// What CGPetInfo::GetPetGUID answers, and the slots the trade partner offers (bit n: slot n).
extern uint64_t g_tradeCombatStandinPetGUID;
extern uint32_t g_tradeCombatStandinOfferedSlots;
// What CGMerchantFrame::IsOpen answers.
extern bool     g_tradeCombatStandinMerchantOpen;
