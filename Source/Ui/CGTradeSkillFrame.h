// The trade-skill window: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGTradeSkillFrame {
void UpdateTradeSkillList();
// The window of a skill line (TRADE_SKILL_SHOW), and its close (TRADE_SKILL_CLOSE).
void Open(int32_t skillLine);
void Close();
// The skill line of the open window, 0 when it is closed.
int32_t GetOpenSkillLine();
}  // namespace CGTradeSkillFrame
