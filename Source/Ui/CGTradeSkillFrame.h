// The trade-skill window: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGTradeSkillFrame {
void UpdateTradeSkillList();
// The window of a skill line (TRADE_SKILL_SHOW), and its close (TRADE_SKILL_CLOSE).
void Open(int32_t skillLine);
void Close();
}  // namespace CGTradeSkillFrame
