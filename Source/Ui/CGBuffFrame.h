// The buff frame: not built yet. The declarations are the owner's;
// Standins/TradeCombatWindowsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGBuffFrame {
// The aura slot's (below 56) time left, from now.
void SetExpiry(uint32_t auraSlot, uint32_t milliseconds);
}  // namespace CGBuffFrame
