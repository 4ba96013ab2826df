// The character window: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGPaperDollInfoFrame {
void OnInventoryItemChanged(uint64_t itemGUID);
}  // namespace CGPaperDollInfoFrame
