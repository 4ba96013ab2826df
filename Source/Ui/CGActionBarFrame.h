// The action bars: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGActionBarFrame {
void UpdateSpellButtons(uint32_t itemEntry);
}  // namespace CGActionBarFrame
