// The list windows' stand-in state, for tests.
#pragma once

#include <cstdint>

// What CGClassTrainerFrame::GetTooltipServiceSpell answers: the listed services' spells.
extern const int32_t* g_listWindowsStandinServices;
extern uint32_t       g_listWindowsStandinServiceCount;
