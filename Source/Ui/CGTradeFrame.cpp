/*
 * Mirrors one trade between two players in the shared s_trade and carries changes between the
 * trade hooks, the cursor and the scripts. OnStatus turns numbered statuses into opening, closing,
 * acceptance and errors, while Update compares the hooks' partner slots, marks and money with the
 * stored copy and signals the differences. Script functions offer the cursor's item or money and
 * read the slots back, with names and qualities taken from the item cache. Open with a partner
 * comes before any slot is filled, because it empties both sides. Slots are 0-based here and
 * 1-based in script arguments and slot events.
 */
#include "Ui/CGTradeFrame.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/CGTooltip.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"
#include "Ui/TradeWindowHooks.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

namespace {

enum : uint32_t {
  EVENT_UNIT_MONEY                = 49,
  EVENT_TRADE_REQUEST_CANCEL      = 267,
  EVENT_TRADE_SHOW                = 296,
  EVENT_TRADE_CLOSED              = 297,
  EVENT_TRADE_UPDATE              = 298,
  EVENT_TRADE_ACCEPT_UPDATE       = 299,
  EVENT_TRADE_TARGET_ITEM_CHANGED = 300,
  EVENT_TRADE_PLAYER_ITEM_CHANGED = 301,
  EVENT_TRADE_MONEY_CHANGED       = 302,
  EVENT_PLAYER_TRADE_MONEY        = 303,
};
// Numbers for CGGameUI::DisplayError; the two ending in _S are shown with the partner's name as an
// argument.
enum : uint32_t {
  GERR_TRADE_BOUND_ITEM                = 35,
  GERR_TRADE_QUEST_ITEM                = 36,
  GERR_TRADE_BAG                       = 38,
  GERR_PLAYER_BUSY_S                   = 54,
  GERR_GENERIC_NO_TARGET               = 168,
  GERR_TRADE_TOO_FAR                   = 171,
  GERR_TRADE_CANCELLED                 = 172,
  GERR_TRADE_COMPLETE                  = 173,
  GERR_TRADE_BAG_FULL                  = 174,
  GERR_TRADE_TARGET_BAG_FULL           = 175,
  GERR_TRADE_MAX_COUNT_EXCEEDED        = 176,
  GERR_TRADE_TARGET_MAX_COUNT_EXCEEDED = 177,
  GERR_PLAYER_WRONG_FACTION            = 229,
  GERR_IGNORING_YOU_S                  = 288,
};
// These two are compared with the result that comes with status 12; other results are translated
// by InventoryResultError.
constexpr uint32_t EQUIP_ERR_BAG_FULL       = 4;
constexpr uint32_t EQUIP_ERR_MAX_COUNT      = 16;
constexpr int32_t  BONDING_QUEST            = 4;
constexpr int32_t  BONDING_QUEST_2          = 5;
// Indexes TRADEWINDOW::marked and is passed to the money and mark hooks; Update loops from the
// first to the second, so they must stay 0 and 1.
constexpr uint32_t SIDE_PLAYER = 0, SIDE_PARTNER = 1;

// One of the player's own offered items; item 0 means the slot is empty. Bag, container and slot
// remember where the item lies, so that it can be picked up again or offered a second time.
struct PLAYERSLOT {
  uint64_t item;
  uint32_t bagIndex;
  uint64_t container;
  uint32_t slot;
};

struct TRADEWINDOW {
  // 0 while no trade window is open; the late record callback and CloseInteraction test it.
  uint64_t         partner;
  PLAYERSLOT       player[TRADE_WINDOW_SLOTS];
  TRADEPARTNERSLOT target[TRADE_WINDOW_SLOTS];
  uint32_t         playerMoney, targetMoney;   // as last signalled
  // Kept at exactly 0 or 1, because the setters detect a change by comparing with them.
  int              accepted, targetAccepted;
  // The 0-based marked slot of each side, -1 for none; a plain zero would mark the first slot.
  int32_t          marked[2];
};
TRADEWINDOW s_trade;
// Shared by all icon lookups: a path is good only until the next IconPath call, so it is pushed to
// Lua at once.
char        s_texture[260];
char        s_link[300];

const TRADEWINDOWHOOKS& T() { return TradeWindowHooks(); }
const GAMEUIHOOKS&      H() { return GameUIHooks(); }

// Empties everything but the partner and signals nothing. With the money copies at 0, the first
// Update signals money only for a side that offers some.
void ClearSides() {
  for (PLAYERSLOT& p : s_trade.player)
    p = PLAYERSLOT{};
  for (TRADEPARTNERSLOT& t : s_trade.target)
    t = TRADEPARTNERSLOT{};
  s_trade.marked[0] = s_trade.marked[1] = -1;
  s_trade.playerMoney = s_trade.targetMoney = 0;
  s_trade.accepted = s_trade.targetAccepted = 0;
}

// The position is 1-based; 0 is sent when a side's mark is taken away.
void SignalSlot(uint32_t event, int32_t position) {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(event, "%d", (int)position);
}

void SignalAccept() {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(EVENT_TRADE_ACCEPT_UPDATE, "%d%d", s_trade.accepted, s_trade.targetAccepted);
}

// The partner's name for the busy and ignoring errors; "" when the partner is not in view.
const char* PartnerName() {
  CGObject_C* partner = H().ObjectPtr(T().TradeTarget());
  const char* name    = partner ? H().ObjectName(partner) : nullptr;
  return name ? name : "";
}

// Runs when an awaited item record is answered, found or not, so that scripts read the slots
// again; an answer arriving after the window closed is dropped.
void OnRecord(uint32_t, const uint64_t*, void*, bool) {
  if (s_trade.partner)
    CGScriptEvents::SignalEvent(EVENT_TRADE_UPDATE);
}

// The record, or null; with fetch a missing record is asked for, with one TRADE_UPDATE however
// often it was asked.
const ItemStats_C* Record(uint32_t entry, bool fetch) {
  if (fetch)
    g_itemStatsCache.CancelCallback((int32_t)entry, OnRecord, nullptr);
  return g_itemStatsCache.GetRecord((int32_t)entry, &s_trade.partner, fetch ? OnRecord : nullptr, nullptr);
}

// Puts the folder from string lookup 3 before the icon name. Without that row or its text the icon
// name stands alone, with no leading backslash.
const char* IconPath(const char* icon) {
  const StringLookupsRec* prefix = g_stringLookupsDB.GetRecord(3);
  const char*             folder = prefix && prefix->m_String ? prefix->m_String : "";
  YStrPrintf(s_texture, sizeof s_texture, "%s%s%s", folder, *folder ? "\\" : "", icon ? icon : "");
  return s_texture;
}

// The 0-based slot of the index in argument 1, or -1 outside 1..8; usage raised for a non-number.
int32_t SlotArg(lua_State* L, const char* usage) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("%s", usage);
  uint32_t slot = 0;
  return ScriptArgIndex(L, 1, TRADE_WINDOW_SLOTS, &slot) ? (int32_t)slot : -1;
}

// The same six results as PushInfo, in the same order, so a script can unpack either: name,
// texture, count, marked, quality, usable.
int PushEmptyInfo(lua_State* L) {
  lua_pushnil(L);
  lua_pushnil(L);
  lua_pushnumber(L, 0);
  lua_pushnil(L);
  lua_pushnumber(L, 0);
  lua_pushnil(L);
  return 6;
}

// A missing record still gives texture and count, with a nil name, quality -1 and usable true.
// Quality is also -1 for a record whose inventory type is 0.
int PushInfo(lua_State* L, const ItemStats_C* record, const char* texture, uint32_t count, bool marked) {
  const char* name = record ? record->GetName() : nullptr;
  if (name)
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
  lua_pushstring(L, texture);
  lua_pushnumber(L, count);
  ScriptPushBool(L, marked);
  lua_pushnumber(L, record && record->m_inventoryType != 0 ? record->m_quality : -1);
  ScriptPushBool(L, !record || T().CanUseItem(record));
  return 6;
}

// Does not ask for a missing record: without one, or without a name, the script gets no result at
// all. The info functions are the ones that fetch.
int PushLink(lua_State* L, uint32_t entry) {
  const ItemStats_C* record = entry ? Record(entry, false) : nullptr;
  const char*        name   = record ? record->GetName() : nullptr;
  if (!name)
    return 0;
  YStrPrintf(s_link, sizeof s_link, "|Hitem:%d|h[%s]|h", (int)entry, name);
  lua_pushstring(L, s_link);
  return 1;
}

// Null for a slot of -1, an empty slot or an item whose object cannot be found, so callers can
// pass SlotArg's result unchecked.
CGObject_C* PlayerItem(int32_t slot) {
  return slot >= 0 && s_trade.player[slot].item ? H().ObjectPtr(s_trade.player[slot].item) : nullptr;
}

// The amount is read before the cursor is cleared, as it is taken from the cursor.
void AddCursorMoney() {
  T().TradeSendAddMoney(CGGameUI::GetCursorMoney());
  CGGameUI::ClearCursor();
}

// ---- script functions ------------------------------------------------------------------------------
int Script_CloseTrade(lua_State*) {
  CGTradeFrame::Open(0);
  CGScriptEvents::SignalEvent(EVENT_PLAYER_TRADE_MONEY);
  return 0;
}

// Money on the cursor is added to the offer whichever valid slot was clicked. Otherwise the
// cursor's item is exchanged with the slot's; with no item on the cursor, item stays 0 and the
// click takes the offered item back.
int Script_ClickTradeButton(lua_State* L) {
  int32_t slot = SlotArg(L, "Usage: ClickTradeButton(index)");
  if (slot < 0)
    return 0;
  if (CGGameUI::GetCursorState() == CURSOR_MONEY) {
    AddCursorMoney();
    return 0;
  }
  uint64_t item = 0, container = 0;
  uint32_t bagSlot = 0;
  if (CGGameUI::GetCursorState() == CURSOR_ITEM)
    CGGameUI::GetCursorItemInfo(&item, &container, &bagSlot);
  // Bound items and filled bags are turned down here, before anything is sent. Without a cached
  // record a bound item gets the general bound error, since its quest bonding is unknown.
  if (CGObject_C* object = item ? H().ObjectPtr(item) : nullptr) {
    if (T().ItemIsBound(object)) {
      const ItemStats_C* record = Record(T().ItemEntry(object), false);
      bool quest = record && (record->m_bonding == BONDING_QUEST || record->m_bonding == BONDING_QUEST_2);
      CGGameUI::DisplayError(quest ? GERR_TRADE_QUEST_ITEM : GERR_TRADE_BOUND_ITEM);
      return 0;
    }
    if (T().ItemIsFilledBag(object)) {
      CGGameUI::DisplayError(GERR_TRADE_BAG);
      return 0;
    }
  }
  // Copied, because SetItemChecked overwrites the slot and the old item's place is needed
  // afterwards to pick it up.
  PLAYERSLOT previous = s_trade.player[slot];
  // Covers both the item dropped on its own slot and an empty cursor on an empty slot (0 == 0);
  // nothing is sent.
  if (previous.item == item) {
    CGGameUI::ClearCursor(false);
    return 0;
  }
  // A refused offer leaves the cursor and the slot as they are.
  if (!CGTradeFrame::SetItemChecked((uint32_t)slot, item ? T().BagIndex(container) : 0, item, container, bagSlot))
    return 0;
  if (previous.item) {
    CGObject_C* old = H().ObjectPtr(previous.item);
    // The replaced item goes to the cursor in place of the new one; its stack counts as 1 when its
    // object is gone.
    CGGameUI::PickupItem(previous.slot, false, previous.item, previous.container, old ? T().ItemStackCount(old) : 1);
  } else {
    CGGameUI::ClearCursor(false);
  }
  return 0;
}

// Cursor money is added even when the index is out of range; the slot matters only to a spell
// waiting for a target.
int Script_ClickTargetTradeButton(lua_State* L) {
  int32_t slot = SlotArg(L, "Usage: ClickTargetTradeButton(index)");
  if (CGGameUI::GetCursorState() == CURSOR_MONEY)
    AddCursorMoney();
  else if (slot >= 0 && H().SpellIsTargeting())
    T().SpellTargetTradeSlot(slot);
  return 0;
}

// Until the record arrives the slot reads as empty; the fetch then raises TRADE_UPDATE, on which a
// script can ask again.
int Script_GetTradeTargetItemInfo(lua_State* L) {
  int32_t slot = SlotArg(L, "Usage: GetTradeTargetItemInfo(index)");
  if (slot < 0 || !s_trade.target[slot].entry)
    return PushEmptyInfo(L);
  const TRADEPARTNERSLOT& t      = s_trade.target[slot];
  const ItemStats_C*      record = Record(t.entry, true);
  if (!record)
    return PushEmptyInfo(L);
  return PushInfo(L, record, IconPath(H().ItemInventoryIcon(t.displayId)), t.count, s_trade.marked[SIDE_PARTNER] == slot);
}

int Script_GetTradeTargetItemLink(lua_State* L) {
  int32_t slot = SlotArg(L, "Usage: GetTradeTargetItemLink(index)");
  return slot < 0 ? 0 : PushLink(L, s_trade.target[slot].entry);
}

// Unlike the partner's side, a missing record does not empty the answer: the icon and count come
// from the item object itself.
int Script_GetTradePlayerItemInfo(lua_State* L) {
  int32_t     slot   = SlotArg(L, "Usage: GetTradePlayerItemInfo(index)");
  CGObject_C* object = PlayerItem(slot);
  if (!object)
    return PushEmptyInfo(L);
  const ItemStats_C* record = Record(T().ItemEntry(object), true);
  return PushInfo(L, record, IconPath(T().ItemInventoryIcon(object)), T().ItemStackCount(object),
                  s_trade.marked[SIDE_PLAYER] == slot);
}

int Script_GetTradePlayerItemLink(lua_State* L) {
  int32_t     slot   = SlotArg(L, "Usage: GetTradePlayerItemLink(index)");
  CGObject_C* object = PlayerItem(slot);
  return object ? PushLink(L, T().ItemEntry(object)) : 0;
}

int Script_AcceptTrade(lua_State*) {
  CGTradeFrame::SetAccepted(1);
  return 0;
}

int Script_CancelTradeAccept(lua_State*) {
  CGTradeFrame::SetAccepted(0);
  return 0;
}

int Script_GetPlayerTradeMoney(lua_State* L) {
  lua_pushnumber(L, s_trade.partner ? T().TradeMoney(SIDE_PLAYER) : 0);
  return 1;
}

int Script_GetTargetTradeMoney(lua_State* L) {
  lua_pushnumber(L, T().TradeMoney(SIDE_PARTNER));
  return 1;
}

int Script_PickupTradeMoney(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: PickupTradeMoney(amount)");
  double   amount  = lua_tonumber(L, 1);
  uint32_t offered = T().TradeMoney(SIDE_PLAYER);
  // Written as !(amount > 0) so that NaN is refused too. The upper bound keeps the conversion
  // within 32 bits; fractions are cut off, so 120.7 of 500 offered takes back 120.
  if (!(amount > 0) || amount > offered)
    return 0;
  T().TradeSendRemoveMoney((uint32_t)amount);
  CGGameUI::PickupMoney((uint32_t)amount);
  return 0;
}

int Script_AddTradeMoney(lua_State*) {
  if (CGGameUI::GetCursorState() == CURSOR_MONEY)
    AddCursorMoney();
  return 0;
}

// Used for both registering and unregistering, so a row added here is also removed again.
const SCRIPTFUNCTIONROW s_functions[] = {
    {"CloseTrade", Script_CloseTrade},
    {"ClickTradeButton", Script_ClickTradeButton},
    {"ClickTargetTradeButton", Script_ClickTargetTradeButton},
    {"GetTradeTargetItemInfo", Script_GetTradeTargetItemInfo},
    {"GetTradeTargetItemLink", Script_GetTradeTargetItemLink},
    {"GetTradePlayerItemInfo", Script_GetTradePlayerItemInfo},
    {"GetTradePlayerItemLink", Script_GetTradePlayerItemLink},
    {"AcceptTrade", Script_AcceptTrade},
    {"CancelTradeAccept", Script_CancelTradeAccept},
    {"GetPlayerTradeMoney", Script_GetPlayerTradeMoney},
    {"GetTargetTradeMoney", Script_GetTargetTradeMoney},
    {"PickupTradeMoney", Script_PickupTradeMoney},
    {"AddTradeMoney", Script_AddTradeMoney},
};

}  // namespace

namespace CGTradeFrame {

// ClearSides must follow the zeroing, which leaves both marks at 0, the first slot, instead of -1.
void OnEnterWorld() {
  s_trade = TRADEWINDOW{};
  ClearSides();
}

void OnLeaveWorld() { H().TradeSendCancel(); }

void RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

// Returns 1 only when the given GUID was the open partner; 0 never matches, even with no window
// open.
int CloseInteraction(uint64_t npc) {
  if (!npc || npc != s_trade.partner)
    return 0;
  Open(0);
  return 1;
}

// With 0 closes the window, otherwise opens it for that partner. Closing leaves the slots filled
// until the next opening, and calls the cancel hook even when no window was open.
void Open(uint64_t partner) {
  if (!partner) {
    if (uint64_t old = s_trade.partner) {
      // Forgotten first: the interaction's close asks this window again.
      s_trade.partner = 0;
      CGScriptEvents::SignalEvent(EVENT_TRADE_CLOSED);
      CGGameUI::ClearInteractNPC(old);
    }
    H().TradeSendCancel();
    return;
  }
  CGGameUI::SetInteractNPC(partner, GAMEUI_INTERACT_RANGE);
  s_trade.partner = partner;
  ClearSides();
  // When the player's own request is pending with an item on the cursor, that item goes into the
  // first slot. This must come after ClearSides, which would wipe it, and before TRADE_SHOW, so
  // that scripts find it there.
  if (T().TradeIsPendingSelf() && CGGameUI::GetCursorState() == CURSOR_ITEM) {
    uint64_t item = 0, container = 0;
    uint32_t slot = 0;
    CGGameUI::GetCursorItemInfo(&item, &container, &slot);
    if (item && container && SetItemChecked(0, T().BagIndex(container), item, container, slot))
      CGGameUI::ClearCursor(false);
  }
  CGScriptEvents::SignalEvent(EVENT_TRADE_SHOW);
}

// UnlockItems runs before Open(0) in each closing case, so the items are released before scripts
// hear of the close. Unlisted statuses are ignored.
void OnStatus(uint32_t status, uint32_t result, uint32_t flag) {
  switch (status) {
  case 0:
  case 5:
    if (T().TradeIsActive())
      CGGameUI::DisplayError(GERR_PLAYER_BUSY_S, PartnerName());
    break;
  // A request from another player. It is dropped during an active trade; an ignored requester gets
  // the ignore answer, a living one starts the trade and a dead one is told busy. A requester not
  // in view gets no answer.
  case 1: {
    if (T().TradeIsActive())
      break;
    uint64_t requester = T().TradeTarget();
    if (T().IsIgnored(requester)) {
      T().TradeSendIgnore();
    } else if (CGObject_C* unit = H().ObjectPtr(requester)) {
      int32_t health = 0, maxHealth = 0;
      H().UnitHealth(unit, &health, &maxHealth);
      if (health > 0)
        T().TradeSendBegin();
      else
        T().TradeSendBusy();
    }
    break;
  }
  case 2:
    Open(T().TradeTarget());
    break;
  case 3:
    CGScriptEvents::SignalEvent(EVENT_TRADE_REQUEST_CANCEL);
    UnlockItems();
    Open(0);
    CGGameUI::DisplayError(GERR_TRADE_CANCELLED);
    break;
  case 4:
    SetTargetAccepted(1);
    break;
  case 6:
    CGGameUI::DisplayError(GERR_GENERIC_NO_TARGET);
    break;
  // Withdraws both acceptances; the unaccept message goes out only if the player had accepted.
  case 7:
    SetAccepted(0);
    SetTargetAccepted(0);
    break;
  case 8:
    UnlockItems();
    Open(0);
    CGGameUI::DisplayError(GERR_TRADE_COMPLETE);
    break;
  case 9:
    SetTargetAccepted(0);
    break;
  case 10:
    CGGameUI::DisplayError(GERR_TRADE_TOO_FAR);
    break;
  case 11:
    CGGameUI::DisplayError(GERR_PLAYER_WRONG_FACTION);
    break;
  // flag picks whose bags are meant: result 4 gives error 174 when it is set and 175 when it is 0.
  // A translated error of 0 shows nothing, but the window closes all the same.
  case 12: {
    UnlockItems();
    uint32_t error;
    if (result == EQUIP_ERR_BAG_FULL)
      error = flag ? GERR_TRADE_BAG_FULL : GERR_TRADE_TARGET_BAG_FULL;
    else if (result == EQUIP_ERR_MAX_COUNT)
      error = flag ? GERR_TRADE_MAX_COUNT_EXCEEDED : GERR_TRADE_TARGET_MAX_COUNT_EXCEEDED;
    else
      error = T().InventoryResultError(result);
    if (error)
      CGGameUI::DisplayError(error);
    Open(0);
    break;
  }
  case 15:
    if (T().TradeIsActive())
      CGGameUI::DisplayError(GERR_IGNORING_YOU_S, PartnerName());
    break;
  default:
    break;
  }
}

// Resets both acceptances without an event or a message, so a later SetAccepted(1) counts as a
// change and is sent again.
void Update() {
  s_trade.accepted = s_trade.targetAccepted = 0;
  for (uint32_t i = 0; i < TRADE_WINDOW_SLOTS; ++i) {
    TRADEPARTNERSLOT now = {};
    T().TradePartnerSlot(i, &now);
    TRADEPARTNERSLOT& was = s_trade.target[i];
    if (now.entry != was.entry || now.count != was.count || now.displayId != was.displayId) {
      // Stored before the signal, so a handler that reads the slot back gets the new item.
      was = now;
      SignalSlot(EVENT_TRADE_TARGET_ITEM_CHANGED, (int32_t)i + 1);
    } else {
      // A change of value alone is kept but raises no event.
      was.value = now.value;
    }
  }
  for (uint32_t side = SIDE_PLAYER; side <= SIDE_PARTNER; ++side) {
    int32_t mark = T().TradeMarkedSlot(side);
    // Anything outside the slots becomes -1, since the mark is compared with slot numbers. The
    // event carries mark + 1: slot 2 sends 3, no mark sends 0.
    if (mark < -1 || mark >= (int32_t)TRADE_WINDOW_SLOTS)
      mark = -1;
    if (mark != s_trade.marked[side]) {
      s_trade.marked[side] = mark;
      SignalSlot(side == SIDE_PLAYER ? EVENT_TRADE_PLAYER_ITEM_CHANGED : EVENT_TRADE_TARGET_ITEM_CHANGED, mark + 1);
    }
  }
  uint32_t money = T().TradeMoney(SIDE_PLAYER);
  if (money != s_trade.playerMoney) {
    s_trade.playerMoney = money;
    CGScriptEvents::SignalEvent(EVENT_PLAYER_TRADE_MONEY);
    CGScriptEvents::SignalEvent(EVENT_UNIT_MONEY, "player");
  }
  money = T().TradeMoney(SIDE_PARTNER);
  if (money != s_trade.targetMoney) {
    s_trade.targetMoney = money;
    CGScriptEvents::SignalEvent(EVENT_TRADE_MONEY_CHANGED);
  }
}

// An unchanged state returns early, so repeated clicks neither signal nor send. Scripts are told
// before the message goes out.
void SetAccepted(int accepted) {
  accepted = accepted ? 1 : 0;
  if (accepted == s_trade.accepted)
    return;
  s_trade.accepted = accepted;
  SignalAccept();
  if (accepted)
    T().TradeSendAccept();
  else
    T().TradeSendUnaccept();
}

// Only signals; the partner's acceptance is reported to this side, so nothing is sent back.
void SetTargetAccepted(int accepted) {
  accepted = accepted ? 1 : 0;
  if (accepted == s_trade.targetAccepted)
    return;
  s_trade.targetAccepted = accepted;
  SignalAccept();
}

// Item 0 clears the slot. An offer is stored only when the send hook takes it; on false the slot
// keeps its contents and no event is raised. Success signals even if the same item was set again.
bool SetItemChecked(uint32_t tradeSlot, uint32_t bagIndex, uint64_t item, uint64_t container, uint32_t slot) {
  if (tradeSlot >= TRADE_WINDOW_SLOTS)
    return false;
  if (!item) {
    T().TradeSendClearItem(tradeSlot);
    s_trade.player[tradeSlot] = PLAYERSLOT{};
  } else {
    if (!T().TradeSendSetItem(slot, tradeSlot, item, container))
      return false;
    s_trade.player[tradeSlot] = PLAYERSLOT{item, bagIndex, container, slot};
  }
  SignalSlot(EVENT_TRADE_PLAYER_ITEM_CHANGED, (int32_t)tradeSlot + 1);
  return true;
}

void SetItem(uint32_t tradeSlot, uint32_t bagIndex, uint64_t item, uint64_t container, uint32_t slot) {
  SetItemChecked(tradeSlot, bagIndex, item, container, slot);
}

// The test for 0 keeps an empty GUID from matching the empty slots. The first match ends the
// search.
void OnItemRemoved(uint64_t item) {
  for (uint32_t i = 0; item && i < TRADE_WINDOW_SLOTS; ++i)
    if (s_trade.player[i].item == item) {
      SetItem(i, 0, 0, 0, 0);
      return;
    }
}

// Offers the item again from its remembered place, which sends it anew and signals the slot though
// the GUID is the same.
void OnItemChanged(uint64_t item) {
  for (uint32_t i = 0; item && i < TRADE_WINDOW_SLOTS; ++i)
    if (s_trade.player[i].item == item) {
      PLAYERSLOT p = s_trade.player[i];
      SetItem(i, p.bagIndex, p.item, p.container, p.slot);
      return;
    }
}

// Releases the items but leaves the slots filled, so it can run before the window closes.
void UnlockItems() {
  for (const PLAYERSLOT& p : s_trade.player)
    if (p.item)
      CGGameUI::UnlockItem(p.item);
}

bool IsPartnerSlotOffered(uint32_t slot) { return slot < TRADE_WINDOW_SLOTS && s_trade.target[slot].entry != 0; }

uint64_t GetPartnerGUID() { return s_trade.partner; }

}  // namespace CGTradeFrame

// Gives the item's GUID, or 0 for an empty or out-of-range slot. The output is written before the
// range check, so it is set in either case; the pointer must not be null.
uint64_t CGTradeFrame::GetTooltipPlayerItem(uint32_t slot, uint32_t* proposedEnchantSpell) {
  *proposedEnchantSpell = 0;
  return slot < TRADE_WINDOW_SLOTS ? s_trade.player[slot].item : 0;
}

// Answers with the item's entry, not a GUID: the stored partner slots are identified by entry.
// extra must not be null and comes back zeroed, meaning no enchantments, cooldown or creator.
uint32_t CGTradeFrame::GetTooltipTargetItem(uint32_t slot, TOOLTIPITEMEXTRA* extra) {
  *extra = TOOLTIPITEMEXTRA{};
  return slot < TRADE_WINDOW_SLOTS ? s_trade.target[slot].entry : 0;
}
