// The trade, vendor and loot stand-ins' state, for tests.
#pragma once

#include <cstdint>

// Everything back to its start.
void TradeCombatStandinReset();
// What CGGameUI::GetLootGUID answers: the object being looted.
extern uint64_t g_tradeCombatStandinLootGUID;
// What CGMerchantFrame::GetVendorGUID answers: the vendor whose window is open.
extern uint64_t g_tradeCombatStandinVendorGUID;
// The slots the trade partner offers (bit n: slot n).
extern uint32_t g_tradeCombatStandinOfferedSlots;
// What CGMerchantFrame::IsOpen answers.
extern bool     g_tradeCombatStandinMerchantOpen;
