// The action bars: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGActionBarFrame {
void UpdateSpellButtons(uint32_t itemEntry);
// The empty slots shown while the cursor holds something that can go on the bar.
void ShowGrid();
void HideGrid();
}  // namespace CGActionBarFrame
