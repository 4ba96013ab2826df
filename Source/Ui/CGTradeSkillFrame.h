// The trade-skill window: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGTradeSkillFrame {
void UpdateTradeSkillList();
}  // namespace CGTradeSkillFrame
