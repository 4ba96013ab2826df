// The pet bar: not built yet. The declarations are the owner's;
// Standins/TradeCombatWindowsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGPetInfo {
// The pet bar's empty slots while the cursor holds a pet spell or action.
void        SignalShowGrid();
void        SignalHideGrid();
// The token of a pet mode or order index ("AGGRESSIVE", "ATTACK" ...); null past the table.
const char* GetModeToken(uint32_t index);
const char* GetOrdersToken(uint32_t index);
// The pet's GUID, 0 when none; the pet bar's cooldowns (PET_BAR_UPDATE_COOLDOWN).
uint64_t    GetPetGUID();
void        SignalCooldownUpdate();
// The pet's attack action (0x7000002) on the target.
void        Attack(uint64_t target);
// The pet message: the ten actions emptied and refilled, the mode and orders word, the pet with
// its time left (ms, 0 none).
void        ClearActions();
void        SetActionSlot(uint32_t slot, uint32_t value, int send);
void        SetModeAndOrders(uint32_t word);
void        SetPet(uint32_t duration, uint64_t guid);
}  // namespace CGPetInfo
