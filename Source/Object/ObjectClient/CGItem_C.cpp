/*
 * Keeps one mirrored item in step with its query record, its update fields and the game windows.
 * Construction hides an owned item or gives an unowned one a world entity; PostInit then looks for
 * the record in g_itemStatsCache and runs Setup at once or leaves that to OnRecordArrived. Setup
 * installs the field handlers, which look the item up again by GUID on each change and refresh
 * windows mainly for the active player's items. Class, type and material come from bytes copied
 * out of the record, so they read 0 until it is known. Disable detaches the item from handlers and
 * windows, and Use picks a single action from the record.
 */
#include "Object/ObjectClient/CGItem_C.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "Ui/CGGameUI.h"
#include "DB/DBClient/DBCaches.h"
#include "Ui/CGItemTextFrame.h"
#include "Ui/CGTradeSkillFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGQuestLog.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/CGTradeFrame.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "YErr.h"

#include <cinttypes>
#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t SPELL_CANCEL_ITEM_GONE = 14;

// The field handlers, by byte offset in the whole block and bytes watched.
constexpr uint32_t OWNER_OFFSET   = ITEM_FIELD_OWNER * 4;
constexpr uint32_t STACK_OFFSET   = ITEM_FIELD_STACK_COUNT * 4;
constexpr uint32_t ENCHANT_OFFSET = ITEM_FIELD_ENCHANTMENT * 4;
constexpr uint32_t ENTRY_OFFSET   = OBJECT_FIELD_ENTRY * 4;

// Equipment and bag slots each inventory type may take: one bit per slot 0-22.
constexpr uint32_t Slots(std::initializer_list<uint32_t> slots) {
  // Slots({10, 11}) gives 0x400 | 0x800 = 0xC00, which CanGoInSlot tests with 1u << slot.
  uint32_t bits = 0;
  for (uint32_t s : slots)
    bits |= 1u << s;
  return bits;
}
// The row number is the inventory type, so the order of the rows matters: row 11 takes slots 10
// and 11, row 18 the four bag slots 19-22. Rows 0 and 24 are 0 and fit no slot in the table's
// range.
constexpr uint32_t s_slotTable[NUM_INVENTORY_TYPES] = {
  0,              Slots({0}),      Slots({1}),  Slots({2}),          Slots({3}),  Slots({4}),  Slots({5}),
  Slots({6}),     Slots({7}),      Slots({8}),  Slots({9}),          Slots({10, 11}), Slots({12, 13}),
  Slots({15, 16}), Slots({16}),    Slots({17}), Slots({14}),         Slots({15}), Slots({19, 20, 21, 22}),
  Slots({18}),    Slots({4}),      Slots({15}), Slots({16}),         Slots({16}), 0,           Slots({17}),
  Slots({17}),
};

// The low word comes first in the block: words {0x5, 0x1} give 0x100000005.
uint64_t ReadGUID(const uint32_t* words) { return (uint64_t)words[1] << 32 | words[0]; }

// Null both for a GUID that is no longer mirrored and for an object that is not an item, so the
// cast is made only after the type test.
CGItem_C* FindItem(uint64_t guid) {
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  return object && object->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(object) : nullptr;
}

CGPlayer_C* FindPlayer(uint64_t guid) {
  if (!guid)
    return nullptr;
  CGObject_C* object = ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}

CGPlayer_C* ActivePlayer() { return FindPlayer(ClntObjMgrGetActivePlayer()); }

// The zero test keeps an item without an owner from matching when there is no active player
// either.
bool IsActivePlayer(uint64_t guid) { return guid && guid == ClntObjMgrGetActivePlayer(); }

void RefreshItemLists() {
  CGTradeSkillFrame::UpdateTradeSkillList();
  CGCraftInfo::UpdateCraftList();
}

// A clock's end; seconds are clamped so that the end stays a positive signed difference ahead.
uint32_t ClockEnd(int32_t seconds) {
  // An end of 0 means that no clock runs, so zero or negative seconds clear it.
  if (seconds <= 0)
    return 0;
  // The largest value is 2147482 s; times 1000 that is 2147482000 ms, still below 2^31, so
  // ClockLeft sees a positive difference.
  uint32_t s   = (uint32_t)seconds < ITEM_CLOCK_MAX_SECONDS ? (uint32_t)seconds : ITEM_CLOCK_MAX_SECONDS;
  uint32_t end = OsGetTickCount() + s * 1000;
  // The sum may wrap to exactly 0, which would read as no clock; 1 costs a single millisecond
  // instead.
  return end ? end : 1;
}

uint32_t ClockLeft(uint32_t end) {
  if (!end)
    return 0;
  // Subtracting before the signed cast survives the tick count's wrap: an end of 704 set at tick
  // 4294967000 still gives 1000 ms left. A clock that has run out gives a negative difference and
  // reads as 0.
  int32_t left = (int32_t)(end - OsGetTickCount());
  return left > 0 ? (uint32_t)left : 0;
}

// ---- the record's arrival ----------------------------------------------------------------------------
void OnRecordArrived(uint32_t, const uint64_t* guid, void*, bool found) {
  // The item may have gone while the query was under way, so it is looked up again by GUID and
  // nothing happens without it.
  CGItem_C* item = FindItem(*guid);
  if (!item)
    return;
  CGPlayer_C* owner = FindPlayer(item->GetOwner());
  // The owner is told of a failed query too, with 0, because PostInit registered the item with it
  // as pending. Setup must not run here, since it needs the record.
  if (!found) {
    if (owner)
      owner->OnItemRecordArrived(item, 0);
    return;
  }
  CGContainerFrame::SignalCooldownUpdate(item->GetContainedIn());
  // Setup has to come before the class tests below: it ends by filling the cached class that
  // GetClassID returns.
  item->Setup();
  if (!owner)
    return;
  owner->OnItemRecordArrived(item, 1);
  owner->CheckSoulstone(item->GetItemStats());
  if (item->GetClassID() == 2)
    owner->RereadWeapons();
  owner->RefreshWeaponReadyAnim(item->GetClassID());
}

void OnNewEntryArrived(uint32_t, const uint64_t* guid, void*, bool found) {
  CGItem_C* item = FindItem(*guid);
  if (found && item && IsActivePlayer(item->GetOwner()))
    CGContainerFrame::SignalCooldownUpdate(item->GetContainedIn());
}

// ---- field handlers ------------------------------------------------------------------------------------
CGItem_C* RequireItem(uint64_t guid) {
  CGItem_C* item = FindItem(guid);
  YPARAMCHECK(item, "item");
  return item;
}

int OnOwnerChanged(uint32_t, uint32_t, uint64_t guid, const void* oldBytes, uintptr_t) {
  CGItem_C* item = RequireItem(guid);
  // The block already holds the new owner, so the former one can come only from the old bytes;
  // without them it counts as none.
  uint64_t  prev = 0;
  if (oldBytes)
    memcpy(&prev, oldBytes, sizeof prev);
  uint64_t owner = item->GetOwner();
  // An item without an owner lies in the world and must be visible there; an owned one loses both
  // its visibility and its world entity.
  if (!owner) {
    ClntObjMgrShowObject(guid);
    item->CreateWorldEntity();
  } else {
    ClntObjMgrHideObject(guid);
    item->RemoveWorldEntity();
  }
  bool wasActive = IsActivePlayer(prev);
  bool isActive  = IsActivePlayer(owner);
  // Only an item that leaves the active player can leave behind a stale action button or trade
  // slot. The lists and the quest log below depend on what the player holds, so they are refreshed
  // on gain as well as loss; a move between two others touches neither.
  if (wasActive && !isActive) {
    CGActionBarFrame::UpdateSpellButtons(item->m_obj->entry);
    CGTradeFrame::OnItemRemoved(guid);
  }
  if (wasActive || isActive) {
    RefreshItemLists();
    CGQuestLog::UpdateQuestLog();
  }
  return 1;
}

int OnStackCountChanged(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  CGItem_C* item = RequireItem(guid);
  // Other players' stacks appear in none of these windows, so only the active player's item is
  // unlocked and refreshed.
  if (!IsActivePlayer(item->GetOwner()))
    return 1;
  CGGameUI::UnlockItem(guid);
  RefreshItemLists();
  CGActionBarFrame::UpdateSpellButtons(item->m_obj->entry);
  CGQuestLog::UpdateQuestLog();
  CGTradeFrame::OnItemChanged(guid);
  CGContainerFrame::OnItemChanged(guid);
  CGPaperDollInfoFrame::OnInventoryItemChanged(guid);
  return 1;
}

int OnEnchantmentsChanged(uint32_t, uint32_t, uint64_t guid, const void*, uintptr_t) {
  CGItem_C* item = FindItem(guid);
  if (!item)
    return 1;
  CGObject_C* owner = item->GetOwner() ? ClntObjMgrObjectPtr(__FILE__, __LINE__, item->GetOwner()) : nullptr;
  // A player is a unit as well, so the player test must come first or the unit branch would take
  // players too.
  if (owner && owner->IsA(TYPE_PLAYER))
    static_cast<CGPlayer_C*>(owner)->UpdateEnchantVisual(item, &item->m_data[ITEM_FIELD_ENCHANTMENT],
                                                         NUM_ITEM_ENCHANTMENTS);
  else if (owner && owner->IsA(TYPE_UNIT))
    static_cast<CGUnit_C*>(owner)->OnItemEnchantmentsChanged(item, &item->m_data[ITEM_FIELD_ENCHANTMENT],
                                                             NUM_ITEM_ENCHANTMENTS);
  return 1;
}

int OnEntryChanged(uint32_t, uint32_t, uint64_t guid, const void* oldBytes, uintptr_t) {
  CGItem_C* item = RequireItem(guid);
  YPARAMCHECK(oldBytes, "prevValue");
  if (!IsActivePlayer(item->GetOwner()))
    return 1;
  // With the new entry's record already cached the container is signalled at once; otherwise
  // OnNewEntryArrived does so when the query is answered.
  if (g_itemStatsCache.GetRecord(item->m_obj->entry, &guid, OnNewEntryArrived, nullptr))
    CGContainerFrame::SignalCooldownUpdate(item->GetContainedIn());
  return 1;
}

}  // namespace

// ---- life -------------------------------------------------------------------------------------------------
CGItem_C::CGItem_C(uint32_t* fieldBlock, uint32_t time, const CClientObjCreate& create)
    : CGObject_C(fieldBlock, time, create), m_item(nullptr), m_itemFlags(0), m_class(0), m_subClass(0),
      m_material(0), m_inventoryType(0), m_sheathType(0), m_durationEnd(0), m_enchantEnd(), m_soundGroup(nullptr) {
  // GetOwner and GetItemStats below read the field block, so the pointers must be set before the
  // first use. m_item is still null until this call.
  CGItem_C::SetFieldPointers(fieldBlock);
  if (GetOwner())
    ClntObjMgrHideObject(GetGUID());
  else
    CreateWorldEntity();
  // Without a cached record this leaves zeros, and Setup reads the values again once the record is
  // there.
  ReadCachedValues();
}

CGItem_C::~CGItem_C() = default;

void CGItem_C::SetFieldPointers(uint32_t* fieldBlock) {
  CGObject_C::SetFieldPointers(fieldBlock);
  // The item's own fields start 24 bytes, or six words, into the block. m_item counts from there,
  // while the ITEM_FIELD_ indices used with m_data count from the start of the whole block.
  m_item = reinterpret_cast<CGItemData*>(reinterpret_cast<uint8_t*>(fieldBlock) + 24);
}

void CGItem_C::PostInit(const CClientObjCreate& create) {
  CGObject_C::PostInit(create);
  uint64_t guid = GetGUID();
  // A null result means the record is still to come: OnRecordArrived then runs Setup, and until
  // that time the owner counts this item as pending.
  if (g_itemStatsCache.GetRecord(m_obj->entry, &guid, OnRecordArrived, nullptr)) {
    Setup();
    return;
  }
  if (CGPlayer_C* owner = FindPlayer(GetOwner()))
    owner->AddPendingItemRecord();
}

void CGItem_C::AddFieldHandlers() {
  uint64_t guid = GetGUID();
  ClntObjMgrAddMirrorHandler(OWNER_OFFSET, 8, guid, OnOwnerChanged, 0, 0);
  ClntObjMgrAddMirrorHandler(STACK_OFFSET, 4, guid, OnStackCountChanged, 0, 0);
  // One handler watches all enchantments: 5 slots of 3 values of 4 bytes, 60 bytes in all, so a
  // change to any of them passes the whole array on.
  ClntObjMgrAddMirrorHandler(ENCHANT_OFFSET, NUM_ITEM_ENCHANTMENTS * ITEM_ENCHANTMENT_VALUES * 4, guid,
                             OnEnchantmentsChanged, 0, 0);
  ClntObjMgrAddMirrorHandler(ENTRY_OFFSET, 4, guid, OnEntryChanged, 0, 0);
}

// The record must already be in the cache. Both callers see to that: PostInit calls it on a cache
// hit, OnRecordArrived only when the record was found.
void CGItem_C::Setup() {
  ItemStats_C* stats = GetItemStats();
  YPARAMCHECK(stats, "stat");
  AddFieldHandlers();
  m_soundGroup = nullptr;
  // The signed cast turns ids from 0x80000000 up into negative numbers, which skip the lookup and
  // leave the item without a sound group.
  int32_t display = (int32_t)stats->m_displayId;
  if (const ItemDisplayInfoRec* rec = display >= 0 ? g_itemDisplayInfoDB.GetRecord(display) : nullptr)
    if (rec->m_GroupSoundIndex >= 0)
      m_soundGroup = g_itemGroupSoundsDB.GetRecord(rec->m_GroupSoundIndex);
  if (IsActivePlayer(GetOwner()))
    if (CGPlayer_C* owner = FindPlayer(GetOwner())) {
      owner->ApplyItemTimers(this);
      RefreshItemLists();
      CGActionBarFrame::UpdateSpellButtons(m_obj->entry);
      CGQuestLog::UpdateQuestLog();
      CGContainerFrame::OnItemChanged(GetGUID());
      owner->CheckSoulstone(stats);
    }
  ReadCachedValues();
}

void CGItem_C::ReadCachedValues() {
  const ItemStats_C* stats = GetItemStats();
  // Each value is cut to its low byte, and a missing record resets all five to 0 rather than
  // keeping old ones.
  m_class         = stats ? (uint8_t)stats->m_class : 0;
  m_subClass      = stats ? (uint8_t)stats->m_subClass : 0;
  m_material      = stats ? (uint8_t)stats->m_value102 : 0;
  m_inventoryType = stats ? (uint8_t)stats->m_inventoryType : 0;
  m_sheathType    = stats ? (uint8_t)stats->m_sheath : 0;
}

void CGItem_C::Disable(int shutdown) {
  // Whatever still refers to this GUID (loot window, current spell, cursor, text window) is closed
  // or cancelled before the base class disables the object.
  uint64_t guid = GetGUID();
  if (CGGameUI::GetLootGUID() == guid)
    CGGameUI::CloseLoot(1, 0);
  if (SpellHooks().GetCurrentSpellItem() == guid)
    SpellHooks().CancelSpell(1, 0, SPELL_CANCEL_ITEM_GONE);
  ClntObjMgrRemoveMirrorHandler(ENTRY_OFFSET, OnEntryChanged, guid, 0);
  RemoveWorldEntity();
  ClntObjMgrRemoveMirrorHandler(OWNER_OFFSET, OnOwnerChanged, guid, 0);
  ClntObjMgrRemoveMirrorHandler(STACK_OFFSET, OnStackCountChanged, guid, 0);
  if (CGGameUI::GetCursorItem() == guid)
    CGGameUI::ClearCursor();
  if (CGItemTextFrame::GetItemTextGUID() == guid)
    CGItemTextFrame::OpenItemText(0, 0);
  CGObject_C::Disable(shutdown);
  // The refreshes come after the base Disable, and are skipped at shutdown or when the item was
  // not the active player's.
  if (shutdown || !IsActivePlayer(GetOwner()))
    return;
  RefreshItemLists();
  CGActionBarFrame::UpdateSpellButtons(m_obj->entry);
  CGTradeFrame::OnItemRemoved(guid);
  CGQuestLog::UpdateQuestLog();
}

void CGItem_C::Reenable() {
  CGObject_C::Reenable();
  if (GetOwner())
    return;
  // Gives an item lying in the world back the entity and the field handlers that Disable took
  // away.
  CreateWorldEntity();
  AddFieldHandlers();
}

// ---- slots ----------------------------------------------------------------------------------------------------
const char* CGItem_C::GetModelFileName() { return ""; }

int CGItem_C::GetReactionColor(NQuillan::CImVector* out) {
  *out = NQuillan::CImVector(255, 255, 255, 255);
  return 1;
}

void CGItem_C::OnRightClick() {
  CGObject_C* player = ClntObjMgrGetActivePlayer()
                           ? ClntObjMgrObjectPtr(__FILE__, __LINE__, ClntObjMgrGetActivePlayer()) : nullptr;
  // Health is compared as a signed number, and a dead player's click sends nothing.
  if (!player || !player->IsA(TYPE_UNIT) || (int32_t)player->m_data[UNIT_FIELD_HEALTH] <= 0)
    return;
  CDataStore msg;
  msg.Put(MSG_ITEM_RIGHT_CLICK).Put(GetGUID());
  // The message must be finalized after its last Put and before it is sent.
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
}

const char* CGItem_C::GetName() {
  const ItemStats_C* stats = GetItemStats();
  return stats ? stats->GetName() : nullptr;
}

uint32_t CGItem_C::GetPageTextId(void* callback) {
  uint64_t     guid  = GetGUID();
  // Unlike GetItemStats, this hands the caller's callback to the cache, so the pointer must really
  // be a DBCACHECALLBACKPROC. A result of 0 means either no text or no record yet.
  ItemStats_C* stats = g_itemStatsCache.GetRecord(m_obj->entry, &guid, reinterpret_cast<DBCACHECALLBACKPROC>(callback),
                                                  nullptr);
  return stats ? stats->m_pageText : 0;
}

// ---- queries ----------------------------------------------------------------------------------------------------
ItemStats_C* CGItem_C::GetItemStats() const {
  // The lookup uses the entry now in the block, so it follows an entry change. It passes no
  // callback, and callers must be ready for null.
  uint64_t guid = GetGUID();
  return g_itemStatsCache.GetRecord(m_obj->entry, &guid, nullptr, nullptr);
}

uint32_t CGItem_C::GetDisplayID() const {
  const ItemStats_C* stats = GetItemStats();
  return stats ? stats->m_displayId : 0;
}

bool CGItem_C::HasFlags(uint32_t bits) const {
  const ItemStats_C* stats = GetItemStats();
  // All the given bits must be set: with record flags 0x200, asking for 0x204 gives false.
  return stats && (stats->m_flags & bits) == bits;
}

bool CGItem_C::HasUseSpell() const { return GetUseSpell() != 0; }

uint32_t CGItem_C::GetUseSpell() const {
  uint64_t           player = ClntObjMgrGetActivePlayer();
  const ItemStats_C* stats  = g_itemStatsCache.GetRecord(m_obj->entry, &player, nullptr, nullptr);
  if (!stats)
    return 0;
  // The first of the five spells that has an id and trigger 0 wins; spells with another trigger
  // are passed over, whatever their position.
  for (uint32_t i = 0; i < 5; ++i)
    if (stats->m_spellId[i] && stats->m_spellTrigger[i] == 0)
      return stats->m_spellId[i];
  return 0;
}

// Types past the table fit no equipment slot.
bool CGItem_C::CanGoInSlot(uint32_t slot) const {
  // Slots above 22 are not equipment or bag slots and take any item. Returning here also keeps the
  // shift below 32.
  if (slot > ITEM_LAST_EQUIP_SLOT)
    return true;
  uint32_t type = GetInventoryType();
  return type < NUM_INVENTORY_TYPES && (s_slotTable[type] & (1u << slot));
}

const char* CGItem_C::GetInventoryIcon() const { return ItemGetInventoryIcon(GetDisplayID()); }
uint64_t    CGItem_C::GetOwner() const         { return ReadGUID(&m_data[ITEM_FIELD_OWNER]); }
uint64_t    CGItem_C::GetContainedIn() const   { return ReadGUID(&m_data[ITEM_FIELD_CONTAINED]); }

bool ItemMaterialHasFlag(uint32_t material) {
  // The id is checked against the table's range first, so a negative or too large material simply
  // has no flag.
  if ((int32_t)material < 0 || (int32_t)material > g_materialDB.GetMaxID())
    return false;
  const MaterialRec* rec = g_materialDB.GetRecord((int32_t)material);
  return rec && (rec->m_Flags & 0x1);
}

// ---- clocks ------------------------------------------------------------------------------------------------------
void     CGItem_C::SetDurationTimeLeft(int32_t seconds) { m_durationEnd = ClockEnd(seconds); }
// Set in seconds but read in milliseconds: right after setting 30 this gives about 30000.
uint32_t CGItem_C::GetDurationTimeLeft() const          { return ClockLeft(m_durationEnd); }

void CGItem_C::SetEnchantmentTimeLeft(uint32_t slot, int32_t seconds) {
  // A bad slot is reported when set, while GetEnchantmentTimeLeft quietly answers 0 for it.
  if (slot >= NUM_ITEM_ENCHANTMENTS) {
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_OBJECTS, "ITEMENCHANTMENTSLOT|%u|0x%016" PRIX64, slot, GetGUID());
    return;
  }
  m_enchantEnd[slot] = ClockEnd(seconds);
}

uint32_t CGItem_C::GetEnchantmentTimeLeft(uint32_t slot) const {
  return slot < NUM_ITEM_ENCHANTMENTS ? ClockLeft(m_enchantEnd[slot]) : 0;
}

void CGItem_C::SetLocalFlag() { m_data[ITEM_FIELD_FLAGS] |= ITEM_FIELD_FLAG_LOCAL; }

// ---- use ---------------------------------------------------------------------------------------------------------
int CGItem_C::Use() {
  // Every path but the two CastSpell calls returns 0, even when it opened a window or passed the
  // item to the player, so 0 does not mean that nothing happened.
  if (IsA(TYPE_CONTAINER) || (m_itemFlags & ITEM_LOCKED))
    return 0;
  const ItemStats_C* stats = GetItemStats();
  if (!stats)
    return 0;
  CGPlayer_C* player = ActivePlayer();
  uint32_t    error  = GERR_NUM_TYPES;
  // The check is skipped without an active player, which is why the branches below test the
  // pointer again.
  if (player && !player->CanUseItem(stats, &error)) {
    // The level error alone carries a number for its text, the level the record requires.
    if (error == GERR_CANT_EQUIP_LEVEL_I)
      CGGameUI::DisplayError(error, stats->m_requiredLevel);
    else
      CGGameUI::DisplayError(error);
    return 0;
  }
  uint64_t guid = GetGUID();
  // The order of the cases decides: an item with a page text only opens it, even if it also starts
  // a quest or has a use spell. Next come quest, opening, applying and charter, with the spell
  // last.
  if (stats->m_pageText) {
    CGItemTextFrame::OpenItemText(guid, 0);
    return 0;
  }
  if (stats->m_startQuest) {
    if (player)
      player->QuestGiverQueryQuest(guid, stats->m_startQuest);
    return 0;
  }
  uint32_t flags = stats->m_flags;
  if (flags & ITEMSTAT_FLAG_OPENABLE) {
    if (player)
      player->OpenItem(this);
    return 0;
  }
  if (flags & ITEMSTAT_FLAG_APPLY) {
    // The record flag only says that the item is applied; the wrapped bit in the item's own fields
    // decides whether it is unwrapped or becomes the pending item.
    if (player && (m_data[ITEM_FIELD_FLAGS] & ITEM_FIELD_FLAG_WRAPPED))
      player->UnwrapGift(this);
    else if (player)
      player->SetPendingItem(this);
    return 0;
  }
  if (flags & ITEMSTAT_FLAG_CHARTER) {
    if (player)
      player->UseCharterItem(guid);
    return 0;
  }
  if (!HasUseSpell())
    return 0;
  // Inventory type 0 cannot be worn, so its spell is cast from wherever the item lies; other types
  // must pass the two checks below.
  if (GetInventoryType() == 0)
    return SpellHooks().CastSpell((int32_t)GetUseSpell(), this);
  // An item in a bag is contained in the bag, not in the player, and is refused here.
  if (!IsActivePlayer(GetContainedIn())) {
    CGGameUI::DisplayError(GERR_MUST_EQUIP_ITEM);
    return 0;
  }
  uint32_t position = player ? player->FindInventorySlot(guid) : 255;
  // Being held directly by the player is not enough: position 23 is refused, while 15 goes on to
  // the cast.
  if (position != 255 && position > ITEM_LAST_EQUIP_SLOT) {
    CGGameUI::DisplayError(GERR_MUST_EQUIP_ITEM);
    return 0;
  }
  return SpellHooks().CastSpell((int32_t)GetUseSpell(), this);
}

// ---- world entry and exit ----------------------------------------------------------------------------
void Item_C_Initialize() {}
void Item_C_Shutdown() {}
