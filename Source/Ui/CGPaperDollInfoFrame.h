// CGPaperDollInfoFrame: the character window, static state only: the player's equipment, bag and
// bank slots (inventory slots 0..22 and 39..68, 1-based in scripts), dragging items between them,
// the 93-entry skill sheet with its five header positions, and the 18 script functions. The entry
// points the objects call sit in the interface (WorldFrameHooks.cpp) and reach the module
// (Source/Ui/WorldFrame) through its hooks. Main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t PAPERDOLL_SKILL_ENTRIES  = 93;
constexpr uint32_t PAPERDOLL_MAX_PROFS      = 24;
constexpr uint32_t PAPERDOLL_BACKPACK_BAG   = 255;   // the player's own list as a bag index

// One entry of the skill sheet.
struct PAPERDOLLSKILL {
  uint32_t kind;          // 0 skill line or header, 1 proficiency
  uint32_t skillLine;     // 0 for a header
  uint32_t value;         // proficiency entries
  char     name[64];      // proficiency entries
};

// ---- interface -------------------------------------------------------------------------------
namespace CGPaperDollInfoFrame {
// An item changed: UNIT_INVENTORY_CHANGED for slots 0..22 (or an item in a bag there),
// PLAYERBANKSLOTS_CHANGED for 39..68; nothing for the backpack.
void     OnInventoryItemChanged(uint64_t itemGUID);
// Rebuilds the skill sheet and signals SKILL_LINES_CHANGED.
void     UpdateSkills();

// Module rows.
void     Initialize();
void     OnEnterWorld();
void     OnLeaveWorld();
void     RegisterScriptFunctions();
void     UnregisterScriptFunctions();

// Pick up from or drop on inventory slot 0..68; drop the cursor item into the bag in slot 19..22
// or 63..68 (255: the backpack), 1 when it acted.
void     PickupInventoryItem(uint32_t slot);
int      PutItemInBag(uint32_t slot);

// The sheet and its positions H0..H4 (tests and the scripts).
const PAPERDOLLSKILL* GetSkillEntry(uint32_t index);
uint32_t GetSkillHeader(uint32_t which);
}  // namespace CGPaperDollInfoFrame
