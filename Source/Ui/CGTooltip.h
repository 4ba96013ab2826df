// The game tooltip: not built yet. The declarations are the owner's;
// Standins/GameTooltipStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGTooltip {
// The unit whose debug lines the tooltip waits for (0 none).
uint64_t GetDebugUnit();
void     AddLine(const char* text);
void     Layout();
void     ClearDebugUnit();
}  // namespace CGTooltip
