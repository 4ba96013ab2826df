// The loot window: not built yet. The declarations are the owner's;
// Standins/TradeCombatWindowsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGLootFrame {
// The slot's entry was taken (LOOT_SLOT_CLEARED with the slot).
void ClearSlot(uint32_t slot);
// The money was taken: when the window holds money it is marked taken (LOOT_SLOT_CLEARED, slot 1).
void OnMoneyTaken();
// The item entry of a script slot; 0 for the coin slot, an empty entry or no loot.
uint32_t GetSlotItem(uint32_t slot);
}  // namespace CGLootFrame
