// The game windows that show items, loot, the cursor and trade: not built yet. The declarations
// are the owner's; ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGGameUI {
// (send release, 0) ends looting.
void     CloseLoot(int sendRelease, int unused);
// The GUID of the object being looted, 0 when none.
uint64_t GetLootGUID();
// Set or clear the item's locked flag (item flag 0x01).
void     LockItem(uint64_t itemGUID);
void     UnlockItem(uint64_t itemGUID);
// The item on the cursor, 0 when none.
uint64_t GetCursorItem();
// The cursor item's GUID, the container it came from and its slot.
void     GetCursorItemInfo(uint64_t* itemGUID, uint64_t* containerGUID, uint32_t* slot);
}  // namespace CGGameUI

namespace CGTradeSkillFrame { void UpdateTradeSkillList(); }
namespace CGCraftInfo       { void UpdateCraftList(); }
namespace CGQuestLog        { void UpdateQuestLog(); }
namespace CGActionBarFrame  { void UpdateSpellButtons(uint32_t itemEntry); }
namespace CGContainerFrame {
void OnItemChanged(uint64_t itemGUID);
void SignalCooldownUpdate(uint64_t containerGUID);
}  // namespace CGContainerFrame
namespace CGPaperDollInfoFrame { void OnInventoryItemChanged(uint64_t itemGUID); }

namespace CGTradeFrame {
void OnItemChanged(uint64_t itemGUID);
// Clears the trade slot that holds the item (which sends the clear request).
void RemoveItem(uint64_t itemGUID);
// Copies the trade slots, pending slots and money and fires the script events for what changed.
void Refresh();
// Reacts to a trade status with the three values of status 12 (zeros otherwise).
void OnTradeStatus(uint32_t status, uint32_t value1, uint8_t flag, uint32_t value2);
}  // namespace CGTradeFrame

// ---- the stand-in's state, for tests -----------------------------------------------------------
extern uint64_t g_itemUIStandinLootGUID;
extern uint64_t g_itemUIStandinCursorItem;
extern uint64_t g_itemUIStandinCursorContainer;
extern uint32_t g_itemUIStandinCursorSlot;
