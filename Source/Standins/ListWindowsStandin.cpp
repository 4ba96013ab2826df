// Owner: Source/Ui/CGListWindows.cpp
// The trainer lists.
#include "Ui/CGGameUI.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Standins/ListWindowsStandinControl.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGGameUI::UpdateTrainerServices()    { StandinsRecord("CGGameUI::UpdateTrainerServices"); }
void CGClassTrainerFrame::SetTrainer(uint32_t type, uint64_t guid) {
  StandinsRecord("CGClassTrainerFrame::SetTrainer(%u, 0x%016" PRIX64 ")", type, guid);
}
void CGClassTrainerFrame::SetServiceList(const TRAINERSERVICE* services, uint32_t count, const char* greeting) {
  StandinsRecord("CGClassTrainerFrame::SetServiceList(%u, %u, \"%s\")", count, count ? services[count - 1].spellId : 0,
                 greeting);
}
// No trainer lists a service before the trainer window exists.
const int32_t* g_listWindowsStandinServices;
uint32_t       g_listWindowsStandinServiceCount;
int32_t CGClassTrainerFrame::GetTooltipServiceSpell(uint32_t index) {
  StandinsRecord("CGClassTrainerFrame::GetTooltipServiceSpell(%u)", index);
  return index < g_listWindowsStandinServiceCount ? g_listWindowsStandinServices[index] : 0;
}
