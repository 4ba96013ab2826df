// Owner: Source/Ui/CGListWindows.cpp
// The trade-skill, craft, quest-log and trainer lists.
#include "Ui/CGGameUI.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Standins/Standins.h"

// Records each call on the trade-skill, craft and quest-log windows by name and arguments through
// StandinsRecord and changes no window state. Since an Open leaves nothing behind, the open-window
// queries answer 0 at any time.
void CGTradeSkillFrame::UpdateTradeSkillList() { StandinsRecord("CGTradeSkillFrame::UpdateTradeSkillList"); }
void CGCraftInfo::UpdateCraftList() { StandinsRecord("CGCraftInfo::UpdateCraftList"); }
void CGQuestLog::UpdateQuestLog() { StandinsRecord("CGQuestLog::UpdateQuestLog"); }
// Answers 0 whatever the kind or index. A null kind is recorded as an empty string, because %s
// needs a valid string.
uint32_t CGQuestLog::GetRewardItem(const char* kind, int32_t index) {
  StandinsRecord("CGQuestLog::GetRewardItem(\"%s\", %d)", kind ? kind : "", index);
  return 0;
}
void CGGameUI::ForgetQuest(uint32_t q)    { StandinsRecord("CGGameUI::ForgetQuest(%u)", q); }
void CGTradeSkillFrame::Open(int32_t skillLine) { StandinsRecord("CGTradeSkillFrame::Open(%d)", skillLine); }
void CGTradeSkillFrame::Close() { StandinsRecord("CGTradeSkillFrame::Close"); }
void CGCraftInfo::Open(int32_t value) { StandinsRecord("CGCraftInfo::Open(%d)", value); }
void CGCraftInfo::Close() { StandinsRecord("CGCraftInfo::Close"); }
// No trade-skill or craft window opens before the list windows exist.
int32_t CGTradeSkillFrame::GetOpenSkillLine() { StandinsRecord("CGTradeSkillFrame::GetOpenSkillLine"); return 0; }
// Stays 0 even after Open(5), which does no more than record the 5.
int32_t CGCraftInfo::GetOpenCraft() { StandinsRecord("CGCraftInfo::GetOpenCraft"); return 0; }
