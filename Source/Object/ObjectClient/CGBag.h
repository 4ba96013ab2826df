// CGBag: a view of the item slots of a container or of the player's inventory, searched for
// items; and the table that turns the server's inventory change results into game errors.
#pragma once

#include "Ui/CGGameUI.h"   // GERR_NUM_TYPES
#include "ObjectMgrClient/UpdateFields.h"

#include <cstdint>
#include <memory>

class CGItem_C;
struct ClntObjMgr;

// ---- constants -----------------------------------------------------------------------------------
// Range flags of a search. In the player's inventory the first four select slot ranges (none of
// the first three: those three); BAG_SKIP_NESTED keeps the search out of the bags found.
constexpr uint32_t BAG_RANGE_EQUIPMENT = 0x01;   // slots 0-18
constexpr uint32_t BAG_RANGE_BAGS      = 0x02;   // slots 19-22
constexpr uint32_t BAG_RANGE_PACK      = 0x04;   // slots 23-38
constexpr uint32_t BAG_RANGE_BANK      = 0x08;   // slots 39-62
constexpr uint32_t BAG_SKIP_NESTED     = 0x10;

// Where the slots lie in the field blocks, and how many GUIDs each block holds.
constexpr uint32_t CONTAINER_FIELD_NUM_SLOTS   = CGObjectData_Fields + CGItemData_Fields + 0;
constexpr uint32_t CONTAINER_FIELD_SLOT_1      = CGObjectData_Fields + CGItemData_Fields + 2;
constexpr uint32_t CONTAINER_SLOTS             = 20;
constexpr uint32_t PLAYER_FIELD_INV_SLOT_1     = CGObjectData_Fields + CGUnitData_Fields + 0;
constexpr uint32_t PLAYER_FIELD_NUM_INV_SLOTS  = CGObjectData_Fields + CGUnitData_Fields + 144;
constexpr uint32_t PLAYER_INVENTORY_SLOTS      = 69;

// (item, argument) -> nonzero accepts the item.
typedef int (*BAGITEMPROC)(CGItem_C* item, uintptr_t arg);

// ---- CGBag -----------------------------------------------------------------------------------------
class CGBag {
public:
  // The slot count word and the first slot GUID inside a field block; the count is clamped to
  // maxSlots, the GUIDs the block holds.
  void                  Init(const uint32_t* slotCount, const uint32_t* slots, uint64_t owner, uint32_t inventory,
                             uint32_t maxSlots);

  // The first item the predicate accepts, with the GUID of the bag that holds it and its slot;
  // null, 0 and 0 when none does.
  CGItem_C*             FindItem(BAGITEMPROC func, uintptr_t arg, uint64_t* bagGUID, uint32_t* slot, uint32_t rangeFlags);
  CGItem_C*             FindItemIf(BAGITEMPROC func, uintptr_t arg, uint32_t rangeFlags);
  CGItem_C*             FindItemByEntry(uint32_t entry, uint64_t* bagGUID = nullptr, uint32_t* slot = nullptr,
                                        uint32_t rangeFlags = 0);
  CGItem_C*             FindItemByClass(uint32_t itemClass, uint32_t subClassMask, uint64_t* bagGUID = nullptr,
                                        uint32_t* slot = nullptr, uint32_t rangeFlags = 0);
  // The stack counts of every item found with the entry (-1: of every item).
  uint32_t              CountItems(int32_t entry, uint32_t rangeFlags);

  uint32_t              SlotCount() const;
  uint64_t              SlotGUID(uint32_t slot) const;
  uint64_t              GetOwner() const    { return m_owner; }
  bool                  IsInventory() const { return m_inventory != 0; }

  const uint32_t*       m_slotCount = nullptr;
  const uint32_t*       m_slots     = nullptr;   // GUIDs, two words each, low first
  uint64_t              m_owner     = 0;
  uint32_t              m_inventory = 0;
  uint32_t              m_maxSlots  = 0;

  // What each slot's GUID looked up to in the object table, kept by the walks while the table
  // stays the same (its generation and manager), so that a walk reads one record per slot.
  struct SlotRecord {
    uint64_t            guid;             // 0: not looked up
    CGItem_C*           item;             // null: no item there
    const uint32_t*     fields;
    uint32_t            typeMask;
  };
  mutable std::unique_ptr<SlotRecord[]> m_cache;
  mutable const ClntObjMgr* m_cacheMgr        = nullptr;
  mutable uint64_t      m_cacheGeneration = 0;

private:
  CGItem_C*             Search(BAGITEMPROC func, uintptr_t arg, uint64_t* bagGUID, uint32_t* slot, uint32_t rangeFlags,
                               uint32_t depth);
};

// Game error index of an inventory change result (GERR_NUM_TYPES: no error).
uint32_t    InventoryResultToGameError(uint32_t result);
