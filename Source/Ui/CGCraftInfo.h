// The craft window: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGCraftInfo {
void UpdateCraftList();
// The craft window of a value (CRAFT_SHOW), and its close (CRAFT_CLOSE).
void Open(int32_t value);
void Close();
// The value of the open craft window, 0 when it is closed.
int32_t GetOpenCraft();
}  // namespace CGCraftInfo
