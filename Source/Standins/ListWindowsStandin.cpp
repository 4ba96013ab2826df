// Owner: Source/Ui/CGListWindows.cpp
// The trade-skill, craft, quest-log and trainer lists.
#include "Ui/CGGameUI.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Standins/Standins.h"

void CGTradeSkillFrame::UpdateTradeSkillList() { StandinsRecord("CGTradeSkillFrame::UpdateTradeSkillList"); }
void CGCraftInfo::UpdateCraftList() { StandinsRecord("CGCraftInfo::UpdateCraftList"); }
void CGQuestLog::UpdateQuestLog() { StandinsRecord("CGQuestLog::UpdateQuestLog"); }
void CGGameUI::ForgetQuest(uint32_t q)    { StandinsRecord("CGGameUI::ForgetQuest(%u)", q); }
void CGGameUI::UpdateTrainerServices()    { StandinsRecord("CGGameUI::UpdateTrainerServices"); }
void CGTradeSkillFrame::Open(int32_t skillLine) { StandinsRecord("CGTradeSkillFrame::Open(%d)", skillLine); }
void CGTradeSkillFrame::Close() { StandinsRecord("CGTradeSkillFrame::Close"); }
void CGCraftInfo::Open(int32_t value) { StandinsRecord("CGCraftInfo::Open(%d)", value); }
void CGCraftInfo::Close() { StandinsRecord("CGCraftInfo::Close"); }
