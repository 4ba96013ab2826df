// The bag windows: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGContainerFrame {
void OnItemChanged(uint64_t itemGUID);
void SignalCooldownUpdate(uint64_t containerGUID);
// BAG_OPEN for the container (0 for the player's backpack).
void OpenBag(uint64_t containerGUID);
}  // namespace CGContainerFrame
