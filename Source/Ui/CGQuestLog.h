// The quest log: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGQuestLog {
void UpdateQuestLog();
// The selected quest's item of the kind ("reward" below 4, "choice" below 6); 0 otherwise.
uint32_t GetRewardItem(const char* kind, int32_t index);
}  // namespace CGQuestLog
