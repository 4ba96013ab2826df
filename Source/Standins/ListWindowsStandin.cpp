// Owner: Source/Ui/CGListWindows.cpp
// The trade-skill, craft and trainer lists.
#include "Ui/CGGameUI.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Standins/Standins.h"

#include <cinttypes>

void CGTradeSkillFrame::UpdateTradeSkillList() { StandinsRecord("CGTradeSkillFrame::UpdateTradeSkillList"); }
void CGCraftInfo::UpdateCraftList() { StandinsRecord("CGCraftInfo::UpdateCraftList"); }
void CGGameUI::UpdateTrainerServices()    { StandinsRecord("CGGameUI::UpdateTrainerServices"); }
void CGTradeSkillFrame::Open(int32_t skillLine) { StandinsRecord("CGTradeSkillFrame::Open(%d)", skillLine); }
void CGTradeSkillFrame::Close() { StandinsRecord("CGTradeSkillFrame::Close"); }
void CGCraftInfo::Open(int32_t value) { StandinsRecord("CGCraftInfo::Open(%d)", value); }
void CGCraftInfo::Close() { StandinsRecord("CGCraftInfo::Close"); }
// No trade-skill or craft window opens before the list windows exist.
int32_t CGTradeSkillFrame::GetOpenSkillLine() { StandinsRecord("CGTradeSkillFrame::GetOpenSkillLine"); return 0; }
int32_t CGCraftInfo::GetOpenCraft() { StandinsRecord("CGCraftInfo::GetOpenCraft"); return 0; }
void CGClassTrainerFrame::SetTrainer(uint32_t type, uint64_t guid) {
  StandinsRecord("CGClassTrainerFrame::SetTrainer(%u, 0x%016" PRIX64 ")", type, guid);
}
void CGClassTrainerFrame::SetServiceList(const TRAINERSERVICE* services, uint32_t count, const char* greeting) {
  StandinsRecord("CGClassTrainerFrame::SetServiceList(%u, %u, \"%s\")", count, count ? services[count - 1].spellId : 0,
                 greeting);
}
