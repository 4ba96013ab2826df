// The loot window: not built yet. The declarations are the owner's;
// Standins/TradeCombatWindowsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGLootFrame {
// Opens the window on the object with its money and loot type (LOOT_OPENED).
void Open(uint64_t guid, uint32_t money, uint32_t lootType);
// Closes the window and forgets the looted object (LOOT_CLOSED).
void Close();
// The slot's entry was taken (LOOT_SLOT_CLEARED with the slot).
void ClearSlot(uint32_t slot);
// The money was taken: when the window holds money it is marked taken (LOOT_SLOT_CLEARED, slot 1).
void OnMoneyTaken();
// The item entry of a script slot; 0 for the coin slot, an empty entry or no loot.
uint32_t GetSlotItem(uint32_t slot);
}  // namespace CGLootFrame
