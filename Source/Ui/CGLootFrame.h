// CGLootFrame: the loot window's state: the looted object, its coins and up to 16 item entries
// copied from the player's loot list, the item records still being fetched, and the nine loot
// script functions. The interface root opens and closes it (CGGameUI::BeginLoot, CloseLoot); the
// player reports taken slots and money. What it needs of the player and the portraits comes
// through LOOTFRAMEHOOKS, installed by the world frame module. Main thread only.
#pragma once

#include <cstdint>

class CGObject_C;
class CSimpleTexture;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t LOOT_ENTRIES      = 16;
constexpr uint32_t LOOT_TYPE_FISHING = 3;
constexpr int32_t  LOOT_MONEY_TAKEN  = -1;
constexpr uint32_t LOOT_FUNCTIONS    = 9;

// ---- types -----------------------------------------------------------------------------------
struct LOOTENTRY_C {
  bool     pending;      // the item record is still being fetched
  uint32_t item;         // item entry, 0: empty
  uint32_t displayId;
  uint32_t count;
  uint8_t  serverSlot;
};

// What the window asks of the player and the portraits; a hook that is not installed answers
// "none": an empty loot list, nothing sent, no portrait.
struct LOOTFRAMEHOOKS {
  // Slot 0..15 of the active player's loot list; false when the slot is empty or there is no player.
  bool        (*PlayerLootSlot)   (uint32_t slot, uint32_t* item, uint32_t* displayId, uint32_t* count);
  void        (*LootMoney)        ();                     // 337
  void        (*AutostoreLootItem)(uint32_t serverSlot);  // 251
  // Sets texture to the unit's portrait.
  void        (*RenderPortrait)   (CSimpleTexture* texture, CGObject_C* unit);
};

// ---- interface -------------------------------------------------------------------------------
namespace CGLootFrame {
// The non-null members replace the installed ones; null restores every default.
void               SetHooks(const LOOTFRAMEHOOKS* hooks);

void               Initialize();
void               OnLeaveWorld();
void               RegisterScriptFunctions();
void               UnregisterScriptFunctions();

// Opens the window on the object with its money and loot type (LOOT_OPENED once every item record
// is there); a window already open is closed first.
void               Open(uint64_t guid, uint32_t money, uint32_t lootType);
// Closes the window and forgets the looted object (LOOT_CLOSED when it was open).
void               Close();
// The entry with that server slot was taken (LOOT_SLOT_CLEARED with its script slot).
void               ClearSlot(uint32_t serverSlot);
// The money was taken: when the window holds money it is marked taken (LOOT_SLOT_CLEARED, slot 1).
void               OnMoneyTaken();
// The item entry of a script slot; 0 for the coin slot, an empty entry or no loot.
uint32_t           GetSlotItem(uint32_t slot);

uint64_t           GetGUID();
int32_t            GetMoney();
// An entry 0..15; another index is a fatal assertion.
const LOOTENTRY_C& GetEntry(uint32_t index);
}  // namespace CGLootFrame
