// The craft window: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGCraftInfo {
void UpdateCraftList();
}  // namespace CGCraftInfo
