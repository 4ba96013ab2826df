// CGCraftInfo: the craft window's state. The spells of one craft type the player knows (the
// pet-training list among them), one header per skill line when there are two or more,
// collapsible, rated against the player's skill, sorted with the visible rows first and read by
// the interface scripts (16 functions). The player's lists and skills come through
// LISTWINDOWHOOKS. Main thread only.
#pragma once

#include <cstdint>

struct CraftInfo {
  int32_t  spellId;      // -1: a header row
  int32_t  skillLine;    // of the player's ability for the spell, 0 without one
  uint32_t difficulty;   // 0 none, 1 optimal, 2 medium, 3 easy, 4 trivial
  // for the list's own bookkeeping
  uint32_t order;
  uint32_t sortVisible;
  uint32_t headerPosition;
};

struct CraftSkillLineInfo {
  int32_t  skillLine;
  uint32_t count;
  uint32_t collapsed;
};

namespace CGCraftInfo {
// The window of a craft type (CRAFT_SHOW); the open type again closes it.
void     Open(int32_t craftType);
void     Close();
void     UpdateCraftList();
void     ApplyFilters();
void     SelectRecipe(int32_t position);
int32_t  GetSelectionIndex();
// The type of the open craft window, 0 when it is closed.
int32_t  GetOpenCraft();

void     EnterWorld();
void     Shutdown();
void     RegisterScriptFunctions();
void     UnregisterScriptFunctions();

// The spell of a row (0-based), 0 for a header row or none; and its reagent-th non-empty reagent.
int32_t  GetRowSpell(int32_t position);
int32_t  GetReagentItem(int32_t position, int32_t reagent);

// Read-outs for the tests.
uint32_t GetNumRows();
uint32_t GetNumVisible();
uint32_t GetNumSkillLines();
const CraftInfo* GetRow(uint32_t position);
}  // namespace CGCraftInfo
