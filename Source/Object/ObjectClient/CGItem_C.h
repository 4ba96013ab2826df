// CGItem_C: one item the server mirrors (type 1), wherever it lies: on the ground, worn, in a
// bag or in the trade window. It caches five values of its query record, keeps local clocks for
// its timed life and its five enchantments, tells the game windows what changed, and carries
// out "use". Beside it the inventory icon cache: display id -> icon texture name.
#pragma once

#include "Object/ObjectClient/CGObject_C.h"

#include <cstdint>

struct ItemStats_C;
struct ItemGroupSoundsRec;
class CGBag;

// ---- constants -----------------------------------------------------------------------------------
// Fields of an item's block (indices in the whole block).
constexpr uint32_t ITEM_FIELD_OWNER         = CGObjectData_Fields + 0;
constexpr uint32_t ITEM_FIELD_CONTAINED     = CGObjectData_Fields + 2;
constexpr uint32_t ITEM_FIELD_CREATOR       = CGObjectData_Fields + 4;
constexpr uint32_t ITEM_FIELD_STACK_COUNT   = CGObjectData_Fields + 6;
constexpr uint32_t ITEM_FIELD_DURATION      = CGObjectData_Fields + 7;
constexpr uint32_t ITEM_FIELD_FLAGS         = CGObjectData_Fields + 13;
constexpr uint32_t ITEM_FIELD_ENCHANTMENT   = CGObjectData_Fields + 14;
constexpr uint32_t NUM_ITEM_ENCHANTMENTS    = 5;
constexpr uint32_t ITEM_ENCHANTMENT_VALUES  = 3;

// ITEM_FIELD_FLAGS
constexpr uint32_t ITEM_FIELD_FLAG_NOTRADE  = 0x10000;
constexpr uint32_t ITEM_FIELD_FLAG_LOCAL    = 0x20000;
constexpr uint32_t ITEM_FIELD_FLAG_WRAPPED  = 0x80000;

// Item flags of the client
constexpr uint32_t ITEM_LOCKED              = 0x01;
constexpr uint32_t ITEM_READ                = 0x02;   // its text was read (message 174)

// Record flags (value 8)
constexpr uint32_t ITEMSTAT_FLAG_OPENABLE   = 0x4;
constexpr uint32_t ITEMSTAT_FLAG_APPLY      = 0x200;
constexpr uint32_t ITEMSTAT_FLAG_CHARTER    = 0x2000;

constexpr uint32_t NUM_INVENTORY_TYPES      = 27;
constexpr uint32_t ITEM_LAST_EQUIP_SLOT     = 22;   // 0-18 equipment, 19-22 bags
// Clocks may run at most this far ahead, so that end - now stays a positive signed difference.
constexpr uint32_t ITEM_CLOCK_MAX_SECONDS   = 0x7FFFFFFFu / 1000 - 1;

constexpr uint32_t MSG_ITEM_RIGHT_CLICK     = 250;
constexpr uint32_t GERR_CANT_EQUIP_LEVEL_I  = 1;
constexpr uint32_t GERR_MUST_EQUIP_ITEM     = 138;

struct CGItemData {
  uint32_t          words[30];
};
static_assert(sizeof(CGItemData) == CGItemData_Fields * 4);

// ---- CGItem_C --------------------------------------------------------------------------------------
class CGItem_C : public CGObject_C {
public:
                        CGItem_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create);
                        ~CGItem_C() override;
  void                  SetFieldPointers(uint32_t* fieldBlock);
  void                  PostInit(const CClientObjCreate& create);

  // Slots
  void                  Disable(int shutdown) override;
  void                  Reenable() override;
  const char*           GetModelFileName() override;
  int                   GetReactionColor(NQuillan::CImVector* out) override;
  void                  OnRightClick() override;
  const char*           GetName() override;
  uint32_t              GetPageTextId(void* callback) override;

  // The record arrived: handlers, sound group, the active player's refreshes, cached values.
  void                  Setup();

  // Queries (none requests a missing record)
  ItemStats_C*          GetItemStats() const;
  uint32_t              GetClassID() const       { return m_class; }
  uint32_t              GetSubClassID() const    { return m_subClass; }
  uint32_t              GetDisplayID() const;
  uint32_t              GetInventoryType() const { return m_inventoryType; }
  uint32_t              GetMaterial() const      { return m_material; }
  uint32_t              GetSheathType() const    { return m_sheathType; }
  bool                  HasFlags(uint32_t bits) const;
  bool                  HasUseSpell() const;
  uint32_t              GetUseSpell() const;
  bool                  CanGoInSlot(uint32_t slot) const;
  const char*           GetInventoryIcon() const;
  uint64_t              GetOwner() const;
  uint64_t              GetContainedIn() const;

  // Clocks (tick-count milliseconds; seconds of 0 or less clear a clock)
  void                  SetDurationTimeLeft(int32_t seconds);
  uint32_t              GetDurationTimeLeft() const;
  void                  SetEnchantmentTimeLeft(uint32_t slot, int32_t seconds);
  uint32_t              GetEnchantmentTimeLeft(uint32_t slot) const;

  void                  SetLocalFlag();
  // Nonzero when a spell cast was started.
  int                   Use();

  CGItemData*           m_item;
  uint32_t              m_itemFlags;      // ITEM_LOCKED
  uint8_t               m_class;
  uint8_t               m_subClass;
  uint8_t               m_material;
  uint8_t               m_inventoryType;
  uint8_t               m_sheathType;
  uint32_t              m_durationEnd;    // 0: no clock
  uint32_t              m_enchantEnd[NUM_ITEM_ENCHANTMENTS];
  const ItemGroupSoundsRec* m_soundGroup;

private:
  void                  ReadCachedValues();
  void                  AddFieldHandlers();
};

bool        ItemMaterialHasFlag(uint32_t material);

// The items' world entry and exit. Items keep no world state of their own: each item registers
// and drops its field handlers itself, and the world's exit clears the icon cache.
void        Item_C_Initialize  ();
void        Item_C_Shutdown    ();

// ---- the icon cache --------------------------------------------------------------------------------
// The last icon found for each display id by its low 8 bits (name null: none), kept by the
// lookups: a frame asks for the icons it asked for last, and that answer costs no call.
struct ITEMRECENTICON {
  uint32_t              displayId;
  const char*           name;
};
constexpr uint32_t ITEM_RECENT_ICONS = 256;
extern ITEMRECENTICON g_itemRecentIcons[ITEM_RECENT_ICONS];

// The icon texture of a display id; "INV_Misc_QuestionMark" (reported each time) without one.
const char* ItemLookUpInventoryIcon(uint32_t displayId);
inline const char* ItemGetInventoryIcon(uint32_t displayId) {
  const ITEMRECENTICON& recent = g_itemRecentIcons[displayId & (ITEM_RECENT_ICONS - 1)];
  return recent.name && recent.displayId == displayId ? recent.name : ItemLookUpInventoryIcon(displayId);
}
void        ItemIconCacheClear  ();
