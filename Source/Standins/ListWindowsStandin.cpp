// Owner: Source/Ui/CGListWindows.cpp
// The quest-log and trainer lists.
#include "Ui/CGGameUI.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Ui/CGQuestLog.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGQuestLog::UpdateQuestLog() { StandinsRecord("CGQuestLog::UpdateQuestLog"); }
uint32_t CGQuestLog::GetRewardItem(const char* kind, int32_t index) {
  StandinsRecord("CGQuestLog::GetRewardItem(\"%s\", %d)", kind ? kind : "", index);
  return 0;
}
void CGGameUI::ForgetQuest(uint32_t q)    { StandinsRecord("CGGameUI::ForgetQuest(%u)", q); }
void CGGameUI::UpdateTrainerServices()    { StandinsRecord("CGGameUI::UpdateTrainerServices"); }
void CGClassTrainerFrame::SetTrainer(uint32_t type, uint64_t guid) {
  StandinsRecord("CGClassTrainerFrame::SetTrainer(%u, 0x%016" PRIX64 ")", type, guid);
}
void CGClassTrainerFrame::SetServiceList(const TRAINERSERVICE* services, uint32_t count, const char* greeting) {
  StandinsRecord("CGClassTrainerFrame::SetServiceList(%u, %u, \"%s\")", count, count ? services[count - 1].spellId : 0,
                 greeting);
}
