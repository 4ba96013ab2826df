// The player's bags for the scripts: the ten watched bag positions, the slot watches turning into
// BAG_UPDATE and BAG_CLOSED, and the ten container script functions.
#include "Ui/CGContainerFrame.h"

#include "Frame/CSimpleTexture.h"
#include "FrameScript/FrameScript.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Object/ObjectClient/CGBag.h"
#include "Ui/CGCursor.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/ScriptArgs.h"
#include "Ui/WorldFrame/CharacterWindowsInt.h"

using namespace charwin;

namespace {

enum : uint32_t {
  CONTAINEREVENT_ACTIONBAR_UPDATE_USABLE = 206,
  CONTAINEREVENT_BAG_OPEN                = 304,
  CONTAINEREVENT_BAG_UPDATE              = 305,
  CONTAINEREVENT_BAG_CLOSED              = 306,
  CONTAINEREVENT_BAG_UPDATE_COOLDOWN     = 307,
};

constexpr uint32_t BACKPACK_FIRST_SLOT = 23;
constexpr uint32_t BAG_SLOT_FIRST      = 19;
constexpr uint32_t BANK_BAG_SLOT_FIRST = 63;
// Positions 1 to 4 are worn and sit at inventory slots 19 to 22; positions 5 to 10 are at the
// bank, slots 63 to 68. Position 6, for example, gives 63 + 6 - 5 = 64.
constexpr uint32_t WORN_BAGS           = 4;
constexpr uint32_t CONTAINER_SLOT_BYTES = 8;   // CONTAINER_FIELD_SLOT_1 inside the container block

// Entry i belongs to bag position i + 1 and is 0 when no bag is there. A non-zero entry means that
// WatchBag is on for that GUID, so an entry may change only together with its watch.
uint64_t s_bags[CONTAINER_BAG_POSITIONS];
// Kept apart from the player object, so that OnLeaveWorld can remove the watches without asking
// for the player again.
uint64_t s_watchedPlayer;

// Inventory slot of bag position 1..10.
uint32_t BagInventorySlot(uint32_t id) { return id <= WORN_BAGS ? BAG_SLOT_FIRST + id - 1 : BANK_BAG_SLOT_FIRST + id - 5; }

uint32_t PlayerBase() { return (uint32_t)CGPlayer_C::GetFieldBase(ID_PLAYER); }
uint32_t ContainerBase() { return (uint32_t)CGPlayer_C::GetFieldBase(ID_CONTAINER); }

// Copies the bytes instead of casting the pointer, so the source needs no alignment. Null reads as
// GUID 0.
uint64_t GuidAt(const void* bytes) {
  uint64_t guid = 0;
  if (bytes)
    memcpy(&guid, bytes, sizeof guid);
  return guid;
}

// The GUID now in a slot watched on object guid (its field section offset), and what was there.
void UnlockMoved(uint64_t now, const void* old) {
  // An emptied slot (now is 0) or an unchanged one unlocks nothing. A GUID that has just arrived
  // shows that the move is done, which ends the lock set by LockItem when the move was started.
  if (now && now != GuidAt(old))
    CGGameUI::UnlockItem(now);
}

// The offset counts from the start of the player's section with eight bytes per slot, so 200 means
// slot 200 / 8 = 25, the third backpack slot.
int OnBackpackSlotChanged(uint32_t offset, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGContainerFrame::SignalBagUpdate(guid);
  CGPlayer_C* player = Player();
  if (player && player->GetGUID() == guid)
    UnlockMoved(player->SlotGUID(offset / 8), old);
  return 1;
}

// Slot GUIDs begin eight bytes into the container section, so offset 32 means slot (32 - 8) / 8 =
// 3, counted from 0. A smaller offset would wrap below zero, hence the test before the
// subtraction.
int OnBagSlotChanged(uint32_t offset, uint32_t, uint64_t guid, const void* old, uintptr_t) {
  CGContainerFrame::SignalBagUpdate(guid);
  CGObject_C* bag  = ClntObjMgrGetObjectPtr(guid);
  CGBag*      view = bag ? bag->GetBag() : nullptr;
  if (view && offset >= CONTAINER_SLOT_BYTES)
    UnlockMoved(view->SlotGUID((offset - CONTAINER_SLOT_BYTES) / 8), old);
  return 1;
}

// Does not look at which position changed: UpdateBags compares all ten with the table and acts on
// those that differ.
int OnBagPositionChanged(uint32_t, uint32_t, uint64_t, const void*, uintptr_t) {
  CGContainerFrame::UpdateBags();
  return 1;
}

// Watches CONTAINER_SLOTS slots whatever the bag's real size, so the bag object need not be there
// when the watch goes on or off. Removal must name the same offset, handler and GUID as the adding
// call.
void WatchBag(uint64_t bag, bool watch) {
  for (uint32_t s = 0; s < CONTAINER_SLOTS; ++s) {
    uint32_t offset = ContainerBase() + CONTAINER_SLOT_BYTES + 8 * s;
    if (watch)
      ClntObjMgrAddMirrorHandler(offset, 8, bag, OnBagSlotChanged, 0, 0);
    else
      ClntObjMgrRemoveMirrorHandler(offset, OnBagSlotChanged, bag, 0);
  }
}

// Puts two kinds of watch on the player: the bag positions, where a change means another bag, and
// the backpack slots, where a change means another item. Both run through one lambda, so adding
// and removing cover the same slots.
void WatchPlayer(uint64_t player, bool watch) {
  auto one = [&](uint32_t slot, MIRRORHANDLER handler) {
    if (watch)
      ClntObjMgrAddMirrorHandler(PlayerBase() + 8 * slot, 8, player, handler, 0, 0);
    else
      ClntObjMgrRemoveMirrorHandler(PlayerBase() + 8 * slot, handler, player, 0);
  };
  for (uint32_t id = 1; id <= CONTAINER_BAG_POSITIONS; ++id)
    one(BagInventorySlot(id), OnBagPositionChanged);
  for (uint32_t s = 0; s < CONTAINER_BACKPACK_SLOTS; ++s)
    one(BACKPACK_FIRST_SLOT + s, OnBackpackSlotChanged);
}

// ---- containers and slots of the script functions ------------------------------------------------
// The container object of id 0..10: the player for 0, null without a bag there.
CGObject_C* Container(int32_t id) {
  CGPlayer_C* player = Player();
  if (!player || id < 0 || id > (int32_t)CONTAINER_BAG_POSITIONS)
    return nullptr;
  if (id == 0)
    return player;
  // The table comes first; the player's own slot is the fallback for a position that UpdateBags
  // has not recorded yet.
  uint64_t guid = s_bags[id - 1] ? s_bags[id - 1] : player->SlotGUID(BagInventorySlot((uint32_t)id));
  return guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
}

// Gives 0 for a negative id, an id above 10, an empty position or an object that is not a
// container. SlotOf relies on that to refuse bad ids.
uint32_t NumSlots(int32_t id) {
  if (id == 0)
    return CONTAINER_BACKPACK_SLOTS;
  CGObject_C* bag  = id > 0 ? Container(id) : nullptr;
  CGBag*      view = bag && bag->IsA(TYPE_CONTAINER) ? bag->GetBag() : nullptr;
  return view ? view->SlotCount() : 0;
}

// The slot (1-based) of container id: its GUID and the slot as the item moves address it.
bool SlotOf(int32_t id, int32_t slot, uint64_t* containerGUID, uint32_t* moveSlot, uint64_t* itemGUID) {
  // For a bag, passing this test also means that GetBag() gave a view a moment ago, which the
  // unguarded read further down depends on.
  if (slot < 1 || (uint32_t)slot > NumSlots(id))
    return false;
  CGObject_C* container = Container(id);
  if (!container)
    return false;
  *containerGUID = container->GetGUID();
  // Script slots count from 1, but moves address the backpack by inventory slot and a bag from 0.
  // Slot 1 becomes 23 in the backpack and 0 in a bag.
  if (id == 0) {
    *moveSlot = BACKPACK_FIRST_SLOT + (uint32_t)slot - 1;
    *itemGUID = static_cast<CGPlayer_C*>(container)->SlotGUID(*moveSlot);
  } else {
    *moveSlot = (uint32_t)slot - 1;
    *itemGUID = container->GetBag()->SlotGUID(*moveSlot);
  }
  // True means the slot exists, not that it is filled: an empty slot gives item GUID 0, and
  // callers that need an item must test for it.
  return true;
}

CGItem_C* SlotItem(int32_t id, int32_t slot) {
  uint64_t container = 0, item = 0;
  uint32_t moveSlot  = 0;
  return SlotOf(id, slot, &container, &moveSlot, &item) ? ItemByGUID(item) : nullptr;
}

// lua_isnumber also accepts a string that converts to a number, so "3" passes as well as 3.
int32_t NumberArg(lua_State* L, int index, const char* usage) {
  if (!lua_isnumber(L, index))
    FrameScript_Error("%s", usage);
  return ScriptArgInt(L, index);
}

// ---- the script functions ----------------------------------------------------------------------------
int Script_GetContainerNumSlots(lua_State* L) {
  int32_t id = NumberArg(L, 1, "Usage: GetContainerNumSlots(index)");
  lua_pushnumber(L, id >= 0 && id <= (int32_t)CONTAINER_BAG_POSITIONS ? NumSlots(id) : 0);
  return 1;
}

int Script_GetContainerItemInfo(lua_State* L) {
  const char* usage = "Usage: GetContainerItemInfo(index, slot)";
  int32_t     id    = NumberArg(L, 1, usage);
  int32_t     slot  = NumberArg(L, 2, usage);
  CGItem_C*   item  = SlotItem(id, slot);
  // An empty or invalid slot returns no values at all, which a script sees as nil.
  if (!item)
    return 0;
  char icon[ICON_PATH_CHARS];
  IconPath(icon, sizeof icon, item->GetInventoryIcon());
  lua_pushstring(L, icon);
  lua_pushnumber(L, StackCount(item));
  ScriptPushBool(L, IsLocked(item));
  lua_pushnumber(L, Quality(item));
  return 4;
}

int Script_GetContainerItemLink(lua_State* L) {
  const char* usage = "Usage: GetContainerItemLink(index, slot)";
  int32_t     id    = NumberArg(L, 1, usage);
  int32_t     slot  = NumberArg(L, 2, usage);
  return PushItemLink(L, SlotItem(id, slot));
}

int Script_GetContainerItemCooldown(lua_State* L) {
  const char* usage    = "Usage: GetContainerItemCooldown(index, slot)";
  int32_t     id       = NumberArg(L, 1, usage);
  int32_t     slot     = NumberArg(L, 2, usage);
  CGItem_C*   item     = SlotItem(id, slot);
  // Start values for the case without an item: the script then still gets three numbers, all 0.
  int32_t     duration = 0, enable = 0;
  uint32_t    start    = 0;
  if (item)
    Spell_C_GetItemCooldown((int32_t)item->m_obj->entry, &duration, &start, &enable);
  // Times are kept in milliseconds and handed over in seconds: 1500 becomes 1.5.
  lua_pushnumber(L, start / 1000.0);
  lua_pushnumber(L, duration / 1000.0);
  lua_pushnumber(L, enable);
  return 3;
}

// What a click on a slot does depends on the cursor. A held item is put down, split or swapped, a
// merchant's item is bought into the slot, and other contents are dropped. Only an empty cursor
// goes on to act on the slot's own item.
void PickupContainerItem(int32_t id, int32_t slot) {
  CGPlayer_C* player = Player();
  uint64_t    container = 0, itemGUID = 0;
  uint32_t    moveSlot  = 0;
  if (!MayMoveItems(player) || !SlotOf(id, slot, &container, &moveSlot, &itemGUID))
    return;
  CGItem_C* item = ItemByGUID(itemGUID);
  switch (CGGameUI::GetCursorState()) {
  case CURSOR_ITEM: {
    uint64_t cursorItem = 0, cursorContainer = 0;
    uint32_t cursorSlot = 0;
    CGGameUI::GetCursorItemInfo(&cursorItem, &cursorContainer, &cursorSlot);
    // A click on the slot the held item came from puts it back without sending a move.
    if (cursorItem == itemGUID) {
      CGGameUI::ClearCursor();
      return;
    }
    // A count other than 0 means that part of a stack is held, so that many are split off into the
    // slot; 0 means the whole item moves.
    if (uint32_t split = CGGameUI::GetCursorItemCount()) {
      player->SplitItem(cursorContainer, cursorSlot, container, moveSlot, split);
    } else if (!(item && IsLocked(item)) && !(!cursorContainer && itemGUID)) {
      // Reached when the slot's item, if any, is unlocked; a held item without a source container
      // must also find the slot empty. The item being displaced is locked until the move shows up
      // in a watched slot.
      CGGameUI::LockItem(itemGUID);
      player->SwapItem(cursorItem, cursorContainer, cursorSlot, container, moveSlot, 0);
    }
    // The cursor is cleared even when the tests above refused the move.
    CGGameUI::ClearCursor(false);
    return;
  }
  case CURSOR_MERCHANT_ITEM: {
    // Without an open vendor nothing is bought, but the cursor is still cleared.
    uint64_t vendor = CGMerchantFrame::GetVendorGUID();
    if (vendor) {
      uint32_t value = 0, extra = 0;
      CGGameUI::GetCursorObjectInfo(&value, &extra);
      player->BuyItemInSlot(value, 1, vendor, container, moveSlot);
    }
    CGGameUI::ClearCursor();
    return;
  }
  case CURSOR_EMPTY:
    break;
  default:
    CGGameUI::ClearCursor();
    return;
  }
  // From here on the cursor is empty, so an empty slot has nothing to offer.
  if (!item || IsLocked(item))
    return;
  // The order matters: a spell waiting for a target takes the click first, then an item waiting to
  // be applied, and only then is the slot's item picked up.
  if (GameUIHooks().SpellIsTargeting()) {
    GameUIHooks().SpellTargetObject(item);
    return;
  }
  if (CGPlayer_C::HasPendingItem()) {
    player->ApplyPendingItemToItem(item);
    return;
  }
  // The count of 0 takes the whole stack. The lock then keeps the item from being picked up, split
  // or used again through these functions while it is held.
  CGGameUI::PickupItem(moveSlot, true, itemGUID, container, 0);
  CGGameUI::LockItem(itemGUID);
}

int Script_PickupContainerItem(lua_State* L) {
  const char* usage = "Usage: PickupContainerItem(index, slot)";
  int32_t     id    = NumberArg(L, 1, usage);
  int32_t     slot  = NumberArg(L, 2, usage);
  PickupContainerItem(id, slot);
  return 0;
}

int Script_SplitContainerItem(lua_State* L) {
  const char* usage  = "Usage: SplitContainerItem(index, slot, amount)";
  int32_t     id     = NumberArg(L, 1, usage);
  int32_t     slot   = NumberArg(L, 2, usage);
  int32_t     amount = NumberArg(L, 3, usage);
  CGPlayer_C* player = Player();
  uint64_t    container = 0, itemGUID = 0;
  uint32_t    moveSlot  = 0;
  if (!MayMoveItems(player) || !SlotOf(id, slot, &container, &moveSlot, &itemGUID))
    return 0;
  CGItem_C* item = ItemByGUID(itemGUID);
  // The test for amounts below 1 must come before the cast, as -1 would turn into a huge unsigned
  // number.
  if (!item || IsLocked(item) || amount < 1 || (uint32_t)amount > StackCount(item))
    return 0;
  CGGameUI::ClearCursor();
  GameUIHooks().SpellCancelTargeting();
  // Asking for the full stack is passed as 0, a plain pickup. From a stack of 20, an amount of 5
  // passes 5 and an amount of 20 passes 0.
  CGGameUI::PickupItem(moveSlot, true, itemGUID, container, (uint32_t)amount == StackCount(item) ? 0 : (uint32_t)amount);
  CGGameUI::LockItem(itemGUID);
  return 0;
}

int Script_UseContainerItem(lua_State* L) {
  const char* usage = "Usage: UseContainerItem(index, slot)";
  int32_t     id    = NumberArg(L, 1, usage);
  int32_t     slot  = NumberArg(L, 2, usage);
  CGPlayer_C* player = Player();
  // Use works for the backpack and the four worn bags only; bank positions 5 to 10 are refused.
  if (!player || !CGGameUI::GetPlayerControl() || id < 0 || id > (int32_t)WORN_BAGS)
    return 0;
  // Done before the slot is looked up, so a call on an empty slot also drops what the cursor held.
  CGGameUI::ClearCursor();
  uint64_t container = 0, itemGUID = 0;
  uint32_t moveSlot  = 0;
  if (!SlotOf(id, slot, &container, &moveSlot, &itemGUID))
    return 0;
  CGItem_C* item = ItemByGUID(itemGUID);
  if (!item || IsLocked(item))
    return 0;
  // An open vendor turns use into sale, whatever the kind of item. After that come bags, which are
  // equipped, and then ordinary use.
  if (uint64_t vendor = CGMerchantFrame::GetVendorGUID()) {
    player->SellItem(0, vendor, itemGUID);
    CGGameUI::LockItem(itemGUID);
  } else if (item->IsA(TYPE_CONTAINER)) {
    CGGameUI::PickupItem(moveSlot, true, itemGUID, container, 0);
    player->AutoEquipItem(0);
  } else {
    item->Use();
  }
  return 0;
}

int Script_ShowContainerSellCursor(lua_State* L) {
  const char* usage = "Usage: ShowContainerSellCursor(index, slot)";
  int32_t     id    = NumberArg(L, 1, usage);
  int32_t     slot  = NumberArg(L, 2, usage);
  if (GameUIHooks().SpellIsTargeting() || id < 0 || id > (int32_t)WORN_BAGS)
    return 0;
  CGItem_C* item = SlotItem(id, slot);
  if (item && !IsLocked(item))
    CGCursor::SetCursorType(CURSOR_BUY);
  return 0;
}

int Script_SetBagPortaitTexture(lua_State* L) {
  // Fetched without a class to check against, so the cast below decides whether the object is a
  // texture.
  FrameScript_Object* object  = FrameScript_GetObjectThis(L, nullptr);
  CSimpleTexture*     texture = dynamic_cast<CSimpleTexture*>(object);
  if (!texture || !lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetBagPortaitTexture(tetxure, slot)");
  int32_t slot = ScriptArgInt(L, 2);
  // The backpack has no bag item to take an icon from, so position 0 returns with the texture
  // untouched.
  if (slot == 0)
    return 0;
  if (slot < 0 || slot > (int32_t)CONTAINER_BAG_POSITIONS)
    FrameScript_Error("Invalid slot in SetBagPortaitTexture");
  // Cleared first, so a position without a bag does not keep the icon of an earlier one.
  texture->SetTexture((HTEXTURE) nullptr);
  CGObject_C* bag = Container(slot);
  if (!bag || !bag->IsA(TYPE_ITEM))
    return 0;
  char path[ICON_PATH_CHARS];
  IconPath(path, sizeof path, static_cast<CGItem_C*>(bag)->GetInventoryIcon(), ".pxp");
  texture->SetTexture(path, false);
  return 0;
}

int Script_GetBagName(lua_State* L) {
  int32_t id = NumberArg(L, 1, "Usage: GetBagName(index)");
  // The backpack is the player object itself and has no item record, so its name comes from the
  // interface texts.
  if (id == 0) {
    const char* text = FrameScript_GetText("BACKPACK_TOOLTIP", -1, 0);
    lua_pushstring(L, text ? text : "");
    return 1;
  }
  CGObject_C*        bag    = id > 0 ? Container(id) : nullptr;
  const ItemStats_C* record = bag && bag->IsA(TYPE_ITEM) ? static_cast<CGItem_C*>(bag)->GetItemStats() : nullptr;
  // A bag whose record or name is not there gives nil, just like an empty position.
  if (!record || !record->GetName()) {
    lua_pushnil(L);
    return 1;
  }
  lua_pushstring(L, record->GetName());
  return 1;
}

const SCRIPTFUNCTIONROW s_functions[] = {
    {"GetContainerNumSlots", Script_GetContainerNumSlots},
    {"GetContainerItemInfo", Script_GetContainerItemInfo},
    {"GetContainerItemLink", Script_GetContainerItemLink},
    {"GetContainerItemCooldown", Script_GetContainerItemCooldown},
    {"PickupContainerItem", Script_PickupContainerItem},
    {"SplitContainerItem", Script_SplitContainerItem},
    {"UseContainerItem", Script_UseContainerItem},
    {"ShowContainerSellCursor", Script_ShowContainerSellCursor},
    {"SetBagPortaitTexture", Script_SetBagPortaitTexture},
    {"GetBagName", Script_GetBagName},
};

}  // namespace

namespace CGContainerFrame {

void OnEnterWorld() {
  CGPlayer_C* player = Player();
  if (!player)
    return;
  s_watchedPlayer = player->GetGUID();
  WatchPlayer(s_watchedPlayer, true);
  // With the table zeroed, UpdateBags takes each bag it finds as new and puts a watch on it.
  memset(s_bags, 0, sizeof s_bags);
  UpdateBags();
}

// Undoes OnEnterWorld from the stored GUIDs alone. Each position that held a bag reports
// BAG_CLOSED, with index 0 reported as position 1.
void OnLeaveWorld() {
  for (uint32_t i = 0; i < CONTAINER_BAG_POSITIONS; ++i) {
    if (!s_bags[i])
      continue;
    WatchBag(s_bags[i], false);
    s_bags[i] = 0;
    Signal(CONTAINEREVENT_BAG_CLOSED, (int32_t)i + 1);
  }
  if (s_watchedPlayer)
    WatchPlayer(s_watchedPlayer, false);
  s_watchedPlayer = 0;
}

// Brings the table in line with the player's slots. When bag A gives way to bag B, A loses its
// watch and BAG_CLOSED goes out, then B is watched and stored. Without a player every position
// reads as 0, so all recorded bags are closed.
void UpdateBags() {
  CGPlayer_C* player = Player();
  for (uint32_t i = 0; i < CONTAINER_BAG_POSITIONS; ++i) {
    uint64_t now = player ? player->SlotGUID(BagInventorySlot(i + 1)) : 0;
    if (now == s_bags[i])
      continue;
    if (s_bags[i]) {
      WatchBag(s_bags[i], false);
      // Sent before the entry changes, so until the assignment below GetBagGUID and GetContainerId
      // still answer with the old bag.
      Signal(CONTAINEREVENT_BAG_CLOSED, (int32_t)i + 1);
    }
    if (now)
      WatchBag(now, true);
    s_bags[i] = now;
  }
}

void SignalBagUpdate(uint64_t containerGUID) {
  Signal(CONTAINEREVENT_ACTIONBAR_UPDATE_USABLE);
  int32_t id = GetContainerId(containerGUID);
  // The backpack is id 0 and must pass; only -1, a container outside the table, gets no
  // BAG_UPDATE. The action bar event above goes out in either case.
  if (id >= 0)
    Signal(CONTAINEREVENT_BAG_UPDATE, id);
}

uint64_t GetBagGUID(int32_t id) {
  return id >= 1 && id <= (int32_t)CONTAINER_BAG_POSITIONS ? s_bags[id - 1] : 0;
}

int32_t GetContainerId(uint64_t containerGUID) {
  // Empty positions hold 0 in the table, so without this test GUID 0 would match the first of
  // them.
  if (!containerGUID)
    return -1;
  if (containerGUID == CGPlayer_C::GetActive())
    return 0;
  for (uint32_t i = 0; i < CONTAINER_BAG_POSITIONS; ++i)
    if (s_bags[i] == containerGUID)
      return (int32_t)i + 1;
  return -1;
}

void RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}
void UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

}  // namespace CGContainerFrame

// The entry points the objects reach through the world frame's hooks.
void ContainerFrameOnItemChanged(uint64_t itemGUID) {
  CGItem_C* item = ItemByGUID(itemGUID);
  // The owner is tested against 0 first, since an item without an owner would otherwise match when
  // no player is active.
  if (item && item->GetOwner() && item->GetOwner() == CGPlayer_C::GetActive())
    CGContainerFrame::SignalBagUpdate(item->GetContainedIn());
}

void ContainerFrameOnCooldownUpdate(uint64_t) { Signal(CONTAINEREVENT_BAG_UPDATE_COOLDOWN); }

void ContainerFrameOpenBag(uint64_t containerGUID) {
  if (containerGUID == CGPlayer_C::GetActive()) {
    Signal(CONTAINEREVENT_BAG_OPEN, 0);
    return;
  }
  // The GUID test in the loop keeps a 0 from matching every empty position.
  for (uint32_t i = 0; i < CONTAINER_BAG_POSITIONS; ++i)
    if (containerGUID && s_bags[i] == containerGUID)
      Signal(CONTAINEREVENT_BAG_OPEN, (int32_t)i + 1);
}
