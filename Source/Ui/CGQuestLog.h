// The quest log: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGQuestLog {
void UpdateQuestLog();
}  // namespace CGQuestLog
