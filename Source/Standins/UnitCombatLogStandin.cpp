// Owner: Source/Object/ObjectClient/UnitCombatLog_C.cpp
// The combat log's lines of units.
#include "Object/ObjectClient/Unit_C.h"
#include "Standins/Standins.h"

void CGUnit_C::OnCombatLog(uint32_t entry) { StandinsRecord("CGUnit_C::OnCombatLog(%u)", entry); }
void CGUnit_C::ShowPendingExperience() { StandinsRecord("CGUnit_C::ShowPendingExperience(%u)", m_pendingExperience); }
