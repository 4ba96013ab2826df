// The bank window: the banker as the interaction NPC, the purchased bank bag slots, the bank's item
// and bag buttons and the ten bank script functions.
#include "Ui/CGBankFrame.h"

#include "Base/CDataStore.h"
#include "FrameScript/FrameScript.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/ScriptArgs.h"
#include "Ui/WorldFrame/CharacterWindowsInt.h"

using namespace charwin;

namespace {

enum : uint32_t {
  BANKEVENT_BANKFRAME_OPENED           = 327,
  BANKEVENT_BANKFRAME_CLOSED           = 328,
  BANKEVENT_PLAYERBANKBAGSLOTS_CHANGED = 329,
};

// Slots here count from zero: the 24 item slots are 39..62 and the bag slots follow at 63.
constexpr uint32_t BANK_FIRST_SLOT     = 39;
constexpr uint32_t BANK_SLOTS          = 24;
constexpr uint32_t BANK_BAG_FIRST_SLOT = 63;
constexpr uint32_t UF_COINAGE          = 49;
constexpr uint32_t GERR_BANKSLOT_INSUFFICIENT_FUNDS = 231;

// GUID of the banker whose window is open, 0 when none is; Close and CloseInteraction do nothing
// without it.
uint64_t s_banker;
// GUID the mirror handler was added for, kept so that OnLeaveWorld can remove it without asking
// for the player again; 0 when none was added.
uint64_t s_watchedPlayer;

// Offset of the third byte of the PF_BYTES_2 word, the same bits 16..23 that GetPurchasedSlots
// extracts. The two must change together.
uint32_t SlotsByteOffset() { return (uint32_t)CGPlayer_C::GetFieldBase(ID_PLAYER) + PF_BYTES_2 * 4 + 2; }

int OnPurchasedSlotsChanged(uint32_t, uint32_t, uint64_t, const void*, uintptr_t) {
  Signal(BANKEVENT_PLAYERBANKBAGSLOTS_CHANGED);
  return 1;
}

// Inventory slot of a bank button: items 1..24, bags 5..10 (as the container ids).
bool ButtonSlot(int32_t button, bool isBag, uint32_t* slot) {
  // Bag button 5 gives slot 63 and button 10 gives slot 68. When the button is out of range, slot
  // is left untouched.
  if (isBag) {
    if (button < 5 || button > 10)
      return false;
    *slot = BANK_BAG_FIRST_SLOT + (uint32_t)button - 5;
    return true;
  }
  // Item button 1 gives slot 39 and button 24 gives slot 62.
  if (button < 1 || button > (int32_t)BANK_SLOTS)
    return false;
  *slot = BANK_FIRST_SLOT + (uint32_t)button - 1;
  return true;
}

// The drop and pick-up of one bank slot.
void PickupGenericItem(uint32_t slot) {
  CGPlayer_C* player = Player();
  if (!player || !CGGameUI::GetPlayerControl())
    return;
  uint64_t  slotGUID = player->SlotGUID(slot);
  CGItem_C* slotItem = ItemByGUID(slotGUID);
  uint64_t  self     = player->GetGUID();
  // With an item on the cursor this is a drop, and every path in the branch returns before the
  // pick-up code below.
  if (CGGameUI::GetCursorState() == CURSOR_ITEM) {
    uint64_t cursorItem = 0, cursorContainer = 0;
    uint32_t cursorSlot = 0;
    CGGameUI::GetCursorItemInfo(&cursorItem, &cursorContainer, &cursorSlot);
    // Dropping an item on the slot it came from only empties the cursor.
    if (cursorItem == slotGUID) {
      CGGameUI::ClearCursor();
      return;
    }
    // A nonzero count means only part of a stack is held, so that many are split off into this
    // slot. Whole stacks are picked up with count 0 and go on to the swap; if the item in the slot
    // is locked, nothing happens and the cursor keeps its item.
    if (uint32_t split = CGGameUI::GetCursorItemCount()) {
      player->SplitItem(cursorContainer, cursorSlot, self, slot, split);
    } else if (!(slotItem && IsLocked(slotItem))) {
      // An item that does not fit here is auto-equipped, unless it came from one of the player's
      // own slots below NUM_EQUIP_SLOTS - 4; then the cursor is just cleared.
      if (player->CanItemGoInSlot(slot, cursorItem))
        player->SwapItem(cursorItem, cursorContainer, cursorSlot, self, slot, 0);
      else if (cursorContainer != self || cursorSlot >= NUM_EQUIP_SLOTS - 4)
        player->AutoEquipItem(0);
      else
        CGGameUI::ClearCursor();
    }
    return;
  }
  if (CGGameUI::GetCursorState() != CURSOR_EMPTY || !slotItem || IsLocked(slotItem))
    return;
  // A spell waiting for a target takes the item as its target, so this must come before the
  // pick-up.
  if (GameUIHooks().SpellIsTargeting()) {
    GameUIHooks().SpellTargetObject(slotItem);
    return;
  }
  CGGameUI::PickupItem(slot, true, slotGUID, self, 0);
  CGGameUI::LockItem(slotGUID);
}

// ---- the script functions ----------------------------------------------------------------------------
int Script_GetBankSlotCost(lua_State* L) {
  // Price records are looked up by the number of the next slot: with 2 slots purchased, record 3
  // is read. Without a player or a record the cost is 0.
  const BankBagSlotPricesRec* price =
      Player() ? g_bankBagSlotPricesDB.GetRecord((int32_t)CGBankFrame::GetPurchasedSlots() + 1) : nullptr;
  lua_pushnumber(L, price ? price->m_Price : 0);
  return 1;
}

int Script_GetNumBankSlots(lua_State* L) {
  uint32_t slots = CGBankFrame::GetPurchasedSlots();
  lua_pushnumber(L, slots);
  ScriptPushBool(L, slots == BANK_MAX_BAG_SLOTS);
  return 2;
}

int Script_CloseBankFrame(lua_State*) {
  CGBankFrame::Close();
  return 0;
}

int Script_PickupBankGenericItem(lua_State* L) {
  uint32_t slot = 0;
  // Only whether the second argument is a number matters, not its value, so even 0 selects the bag
  // buttons.
  if (lua_isnumber(L, 1) && ButtonSlot(ScriptArgInt(L, 1), lua_isnumber(L, 2) != 0, &slot))
    PickupGenericItem(slot);
  return 0;
}

int Script_SplitBankGenericItem(lua_State* L) {
  if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
    FrameScript_Error("Usage: SplitBankGenericItem(slot, amount)");
  int32_t     button = ScriptArgInt(L, 1);
  int32_t     amount = ScriptArgInt(L, 2);
  CGPlayer_C* player = Player();
  uint32_t    slot   = 0;
  if (!player || !CGGameUI::GetPlayerControl() || !ButtonSlot(button, false, &slot))
    return 0;
  CGItem_C* item = player->SlotItem(slot);
  // Testing amount < 1 before the cast keeps a negative amount from turning into a huge unsigned
  // count.
  if (!item || IsLocked(item) || amount < 1 || (uint32_t)amount > StackCount(item))
    return 0;
  CGGameUI::ClearCursor();
  GameUIHooks().SpellCancelTargeting();
  // A whole stack is passed as 0, which PickupGenericItem later treats as a swap and not a split:
  // 5 out of 20 passes 5, 20 out of 20 passes 0.
  CGGameUI::PickupItem(slot, true, item->GetGUID(), player->GetGUID(),
                       (uint32_t)amount == StackCount(item) ? 0 : (uint32_t)amount);
  CGGameUI::LockItem(item->GetGUID());
  return 0;
}

int Script_BankButtonIDToInvSlotID(lua_State* L) {
  if (!lua_isnumber(L, 1))
    return 0;
  // Script slot numbers are one higher than those of ButtonSlot: item button 1 gives 40 and bag
  // button 5 gives 64. The range is not checked here.
  lua_pushnumber(L, ScriptArgInt(L, 1) + (lua_isnumber(L, 2) ? 59 : 39));
  return 1;
}

int Script_PutItemInBankBag(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: Script_PutItemInBankBag(unit, slot)");
  int32_t slot = ScriptArgInt(L, 1);
  // The script passes the one-based number, 64 for the first bag, and one is subtracted to get
  // slot 63.
  if (slot < (int32_t)BANK_BAG_FIRST_SLOT + 1 || slot > (int32_t)(BANK_BAG_FIRST_SLOT + BANK_MAX_BAG_SLOTS))
    return 0;
  ScriptPushBool(L, CGPaperDollInfoFrame::PutItemInBag((uint32_t)slot - 1) != 0);
  return 1;
}

int Script_ContainerIDToInventoryID(lua_State* L) {
  if (!lua_isnumber(L, 1))
    return 0;
  int32_t id = ScriptArgInt(L, 1);
  // Containers 1..4 map to 20..23, while bank container 5 maps to 64, the same number
  // BankButtonIDToInvSlotID gives for that bag.
  lua_pushnumber(L, id <= 4 ? id + 19 : id + 59);
  return 1;
}

int Script_PurchaseSlot(lua_State*) {
  CGPlayer_C* player = Player();
  if (!player)
    return 0;
  uint32_t slots = CGBankFrame::GetPurchasedSlots();
  if (slots >= BANK_MAX_BAG_SLOTS) {
    // With every slot purchased nothing is sent; the event only prompts the interface to read the
    // count again.
    Signal(BANKEVENT_PLAYERBANKBAGSLOTS_CHANGED);
    return 0;
  }
  const BankBagSlotPricesRec* price = g_bankBagSlotPricesDB.GetRecord((int32_t)slots + 1);
  if (!price)
    return 0;
  // Nothing is deducted or counted here. The purchased count comes from the player's own word, and
  // OnPurchasedSlotsChanged signals when that changes.
  if (player->UnitWord(UF_COINAGE) < (uint32_t)price->m_Price) {
    CGGameUI::DisplayError(GERR_BANKSLOT_INSUFFICIENT_FUNDS);
    return 0;
  }
  CDataStore msg;
  msg.Put(BANK_MSG_BUY_BANK_SLOT).Put(CGGameUI::GetInteractNPC());
  msg.Finalize();
  GameUIHooks().Send(&msg);
  return 0;
}

int Script_PickupBagFromBankSlot(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: PickupBagFromBankSlot(invSlot)");
  int32_t     invSlot = ScriptArgInt(L, 1);
  CGPlayer_C* player  = Player();
  if (!player || !CGGameUI::GetPlayerControl() || invSlot < (int32_t)BANK_BAG_FIRST_SLOT + 1 ||
      invSlot > (int32_t)(BANK_BAG_FIRST_SLOT + BANK_MAX_BAG_SLOTS))
    return 0;
  uint32_t slot = (uint32_t)invSlot - 1;
  if (CGGameUI::GetCursorState() == CURSOR_ITEM)
    CGGameUI::ClearCursor();
  CGItem_C* bag = player->SlotItem(slot);
  if (!bag) {
    PickupGenericItem(slot);
    return 0;
  }
  if (IsLocked(bag))
    return 0;
  CGGameUI::PickupItem(slot, true, bag->GetGUID(), player->GetGUID(), 0);
  CGGameUI::LockItem(bag->GetGUID());
  return 0;
}

const SCRIPTFUNCTIONROW s_functions[] = {
    {"GetBankSlotCost", Script_GetBankSlotCost},
    {"GetNumBankSlots", Script_GetNumBankSlots},
    {"CloseBankFrame", Script_CloseBankFrame},
    {"PickupBankGenericItem", Script_PickupBankGenericItem},
    {"SplitBankGenericItem", Script_SplitBankGenericItem},
    {"BankButtonIDToInvSlotID", Script_BankButtonIDToInvSlotID},
    {"PutItemInBankBag", Script_PutItemInBankBag},
    {"ContainerIDToInventoryID", Script_ContainerIDToInventoryID},
    {"PurchaseSlot", Script_PurchaseSlot},
    {"PickupBagFromBankSlot", Script_PickupBagFromBankSlot},
};

}  // namespace

namespace CGBankFrame {

void Close() {
  if (!s_banker)
    return;
  uint64_t banker = s_banker;
  // s_banker is still set during this call, so a CloseInteraction reached from it would match and
  // signal the close; zeroing it earlier would make that return 0.
  CGGameUI::ClearInteractNPC(banker);
  s_banker = 0;
}

void SignalClosed() { Signal(BANKEVENT_BANKFRAME_CLOSED); }

int CloseInteraction(uint64_t npc) {
  // The zero test matters because s_banker is 0 while the window is closed, and an npc of 0 would
  // otherwise match.
  if (!npc || npc != s_banker)
    return 0;
  // Cleared before the signal, so a script that answers the event with CloseBankFrame finds no
  // banker and Close returns at once.
  s_banker = 0;
  SignalClosed();
  return 1;
}

uint64_t GetBankerGUID() { return s_banker; }

// The server's byte is clamped to the six bag slots a bank has.
uint32_t GetPurchasedSlots() {
  CGPlayer_C* player = Player();
  uint32_t    slots  = player ? (player->PlayerWord(PF_BYTES_2) >> 16) & 0xFF : 0;
  return slots > BANK_MAX_BAG_SLOTS ? BANK_MAX_BAG_SLOTS : slots;
}

void OnEnterWorld() {
  CGPlayer_C* player = Player();
  if (!player)
    return;
  s_watchedPlayer = player->GetGUID();
  ClntObjMgrAddMirrorHandler(SlotsByteOffset(), 1, s_watchedPlayer, OnPurchasedSlotsChanged, 0, 0);
  // Signals once at entry so the interface can read the starting count without waiting for a
  // change.
  Signal(BANKEVENT_PLAYERBANKBAGSLOTS_CHANGED);
}

void OnLeaveWorld() {
  // Offset, callback and GUID repeat those used in OnEnterWorld, so the same registration is
  // named.
  if (s_watchedPlayer)
    ClntObjMgrRemoveMirrorHandler(SlotsByteOffset(), OnPurchasedSlotsChanged, s_watchedPlayer, 0);
  s_watchedPlayer = 0;
}

void RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}
void UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

}  // namespace CGBankFrame

void BankFrameOpen(uint64_t bankerGUID) {
  // The earlier interaction must end before s_banker is overwritten, since Close needs the old
  // GUID to clear it.
  CGBankFrame::Close();
  s_banker = bankerGUID;
  CGGameUI::SetInteractNPC(bankerGUID, GAMEUI_INTERACT_RANGE);
  Signal(BANKEVENT_BANKFRAME_OPENED);
}
