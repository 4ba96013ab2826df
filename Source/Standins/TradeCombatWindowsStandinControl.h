// The reputation stand-in's state, for tests, with the interface it stands in for
// (Ui/CGReputationInfo.h).
#pragma once

#include "Ui/CGMerchantFrame.h"
#include "Ui/CGReputationInfo.h"
#include "Ui/CGTooltip.h"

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
// What CGMerchantFrame::GetNumItems and GetGoods answer: the open vendor's goods.
extern const MERCHANTGOODS* g_tradeCombatStandinGoods;
extern uint32_t             g_tradeCombatStandinGoodsCount;
// What the trade window's tooltip items answer: the player's item GUIDs, the slot being enchanted
// (-1 none) with its proposed spell, and the partner's entries, each with the one extra record.
extern uint64_t         g_tradeCombatStandinPlayerItems[8];
extern int32_t          g_tradeCombatStandinEnchantSlot;
extern uint32_t         g_tradeCombatStandinProposedEnchant;
extern uint32_t         g_tradeCombatStandinTargetEntries[8];
extern TOOLTIPITEMEXTRA g_tradeCombatStandinTargetExtra;
