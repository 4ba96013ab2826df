// The loot and cursor stand-ins' state, for tests, with the game windows' interface they stand
// in for (Ui/CGGameUI.h and the windows' headers).
#pragma once

#include "Ui/CGGameUI.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/CGTradeSkillFrame.h"

#include <cstdint>

extern uint64_t g_itemUIStandinLootGUID;
extern uint64_t g_itemUIStandinCursorItem;
extern uint64_t g_itemUIStandinCursorContainer;
extern uint32_t g_itemUIStandinCursorSlot;
