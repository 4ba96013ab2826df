/*
 * Holds a copy of the open vendor's goods and serves the merchant script functions from it. Open
 * replaces the list and signals the show event; scripts then query each entry, and
 * GetMerchantItemInfo requests item records that are missing. When the last of these arrives, the
 * update event tells scripts to ask again. Buying and selling go out through the trade window
 * hooks, and the list itself changes only through Open, UpdateAvailable and the reset on entering
 * the world. A nonzero vendor is what makes the window open.
 */
#include "Ui/CGMerchantFrame.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Ui/CGCursor.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"
#include "Ui/TradeWindowHooks.h"
#include "Ui/WorldFrameHooks.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <cstring>

namespace {

enum : uint32_t { EVENT_MERCHANT_SHOW = 293, EVENT_MERCHANT_UPDATE = 294, EVENT_MERCHANT_CLOSED = 295 };
// The upper bound on the quantity passed to BuyItem.
constexpr int32_t  MERCHANT_MAX_BUY = 255;

struct MERCHANTSTATE {
  uint64_t      vendor;
  MERCHANTGOODS goods[MERCHANT_MAX_GOODS];
  uint32_t      count;
  uint32_t      pending;     // goods whose item record is being fetched
};
MERCHANTSTATE s_merchant;
// Rewritten by each IconPath call; the caller pushes it to Lua, which copies it.
char          s_texture[260];
char          s_link[300];

const TRADEWINDOWHOOKS& T() { return TradeWindowHooks(); }

// Signals one update for a whole batch: with three records missing, the event comes with the third
// answer. The test before the decrement keeps the unsigned count from wrapping below 0.
void OnItemRecord(uint32_t, const uint64_t*, void*, bool) {
  if (s_merchant.pending)
    --s_merchant.pending;
  if (!s_merchant.pending)
    CGScriptEvents::SignalEvent(EVENT_MERCHANT_UPDATE);
}

// Finds the requests by the stored item ids, so it has to run before the goods are replaced or
// wiped.
void CancelRecords() {
  for (uint32_t i = 0; i < s_merchant.count; ++i)
    g_itemStatsCache.CancelCallback((int32_t)s_merchant.goods[i].itemId, OnItemRecord, nullptr);
  s_merchant.pending = 0;
}

// The record, or null; with fetch a missing record is asked for and counted as pending.
const ItemStats_C* Record(const MERCHANTGOODS& goods, bool fetch) {
  const ItemStats_C* record = g_itemStatsCache.GetRecord((int32_t)goods.itemId, &s_merchant.vendor,
                                                         fetch ? OnItemRecord : nullptr, nullptr);
  if (!record && fetch && goods.itemId)
    ++s_merchant.pending;
  return record;
}

// StringLookups 3, a backslash when that is not empty, the display's icon.
const char* IconPath(uint32_t displayId) {
  const StringLookupsRec* prefix = g_stringLookupsDB.GetRecord(3);
  const char*             folder = prefix && prefix->m_String ? prefix->m_String : "";
  const char*             icon   = GameUIHooks().ItemInventoryIcon(displayId);
  YStrPrintf(s_texture, sizeof s_texture, "%s%s%s", folder, *folder ? "\\" : "", icon ? icon : "");
  return s_texture;
}

// The goods at the script index in argument 1; usage raised when it is not a number.
const MERCHANTGOODS* IndexArg(lua_State* L, const char* usage) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("%s", usage);
  uint32_t index = 0;
  // The pointer leads into s_merchant.goods, so it is good only until the list is next replaced.
  return ScriptArgIndex(L, 1, s_merchant.count, &index) ? &s_merchant.goods[index] : nullptr;
}

// ---- script functions ------------------------------------------------------------------------------
int Script_CloseMerchant(lua_State*) {
  CGMerchantFrame::Close();
  return 0;
}

int Script_GetMerchantNumItems(lua_State* L) {
  lua_pushnumber(L, s_merchant.count);
  return 1;
}

// Returns name, texture, price, stack size, available count and usability. An index outside the
// list gets the fixed answers nil, nil, 0, 1, 0, 1.
int Script_GetMerchantItemInfo(lua_State* L) {
  const MERCHANTGOODS* goods = IndexArg(L, "Usage: GetMerchantItemInfo(index)");
  if (!goods) {
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    lua_pushnumber(L, 1);
    lua_pushnumber(L, 0);
    lua_pushnumber(L, 1);
    return 6;
  }
  // The one place that fetches. Until the record arrives the name is nil, while texture, price and
  // counts already come from the goods entry.
  const ItemStats_C* record = Record(*goods, true);
  const char*        name   = record ? record->GetName() : nullptr;
  if (name)
    lua_pushstring(L, name);
  else
    lua_pushnil(L);
  lua_pushstring(L, IconPath(goods->displayId));
  lua_pushnumber(L, goods->price);
  lua_pushnumber(L, goods->stackCount);
  lua_pushnumber(L, goods->available);
  // An item whose record is unknown counts as usable until the record can be checked.
  ScriptPushBool(L, !record || T().CanUseItem(record));
  return 6;
}

// Returns no value at all, rather than nil, when the index or the item's name is not available. It
// does not request the record.
int Script_GetMerchantItemLink(lua_State* L) {
  const MERCHANTGOODS* goods  = IndexArg(L, "Usage: GetMerchantItemLink(index)");
  const ItemStats_C*   record = goods ? Record(*goods, false) : nullptr;
  const char*          name   = record ? record->GetName() : nullptr;
  if (!name)
    return 0;
  YStrPrintf(s_link, sizeof s_link, "|Hitem:%d|h[%s]|h", (int)goods->itemId, name);
  lua_pushstring(L, s_link);
  return 1;
}

int Script_GetMerchantItemMaxStack(lua_State* L) {
  const MERCHANTGOODS* goods  = IndexArg(L, "Usage: GetMerchantItemMaxStack(index)");
  // Only goods sold singly look at the record. An entry sold five at a time answers 1, as does a
  // missing record.
  const ItemStats_C*   record = goods && goods->stackCount == 1 ? Record(*goods, false) : nullptr;
  lua_pushnumber(L, record ? record->m_value19 : 1);
  return 1;
}

int Script_PickupMerchantItem(lua_State* L) {
  // With an item on the cursor the click is a sale, and the index argument is not even read. The
  // cursor is cleared last because the item and its count are taken from it.
  if (CGGameUI::GetCursorState() == CURSOR_ITEM) {
    uint64_t item = 0, container = 0;
    uint32_t slot = 0;
    CGGameUI::GetCursorItemInfo(&item, &container, &slot);
    T().SellItem(s_merchant.vendor, item, CGGameUI::GetCursorItemCount());
    CGGameUI::ClearCursor(false);
    return 0;
  }
  uint32_t index = 0;
  // A bad index is ignored here without a usage error.
  if (!lua_isnumber(L, 1) || !ScriptArgIndex(L, 1, s_merchant.count, &index))
    return 0;
  const MERCHANTGOODS& goods = s_merchant.goods[index];
  // Picking up the goods already held puts them back. The match is by item id, not by list
  // position.
  if (CGGameUI::GetCursorState() == CURSOR_MERCHANT_ITEM && CGGameUI::GetCursorObject() == goods.itemId)
    CGGameUI::ClearCursor();
  else
    CGGameUI::PickupCursorObject(goods.itemId, goods.displayId, index, CURSOR_MERCHANT_ITEM);
  return 0;
}

int Script_BuyMerchantItem(lua_State* L) {
  const MERCHANTGOODS* goods = IndexArg(L, "Usage: BuyMerchantItem(index)");
  int32_t quantity = lua_isnumber(L, 2) ? ScriptArgInt(L, 2) : 1;
  // Quantities of 0 or less become 1, and 1000 becomes 255.
  quantity         = std::min(std::max(quantity, 1), MERCHANT_MAX_BUY);
  // The cursor is emptied even when the index names no goods.
  CGGameUI::ClearCursor();
  if (goods)
    T().BuyItem(s_merchant.vendor, goods->itemId, (uint32_t)quantity);
  return 0;
}

int Script_ShowMerchantSellCursor(lua_State* L) {
  const MERCHANTGOODS* goods = IndexArg(L, "Usage: ShowMerchantSellCursor(index)");
  if (GameUIHooks().SpellIsTargeting() || !goods)
    return 0;
  // Both amounts are widened to 64 bits, so the comparison does not depend on their signedness. At
  // price 500, a player with 500 gets the buy cursor and one with 499 the unable cursor.
  bool covered = (int64_t)T().PlayerCoinage() >= (int64_t)goods->price;
  WorldFrameHooks().CursorSetCursorType(covered ? CURSOR_BUY : CURSOR_UNABLEBUY);
  return 0;
}

const SCRIPTFUNCTIONROW s_functions[] = {
    {"CloseMerchant", Script_CloseMerchant},
    {"GetMerchantNumItems", Script_GetMerchantNumItems},
    {"GetMerchantItemInfo", Script_GetMerchantItemInfo},
    {"GetMerchantItemLink", Script_GetMerchantItemLink},
    {"GetMerchantItemMaxStack", Script_GetMerchantItemMaxStack},
    {"PickupMerchantItem", Script_PickupMerchantItem},
    {"BuyMerchantItem", Script_BuyMerchantItem},
    {"ShowMerchantSellCursor", Script_ShowMerchantSellCursor},
};

}  // namespace

namespace CGMerchantFrame {

// The requests are cancelled first, since the reset erases the item ids needed to find them.
void OnEnterWorld() {
  CancelRecords();
  s_merchant = MERCHANTSTATE{};
}

void OnLeaveWorld() { Close(); }

void RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

int CloseInteraction(uint64_t npc) {
  // The test for 0 matters because a closed window has vendor 0 and would otherwise match it.
  if (!npc || npc != s_merchant.vendor)
    return 0;
  Close();
  return 1;
}

void Open(const MERCHANTGOODS* goods, uint32_t count, uint64_t vendor) {
  CancelRecords();
  // Called while the previous vendor is still stored, so a CloseInteraction for that vendor during
  // the call closes the old window before the new one is recorded.
  CGGameUI::SetInteractNPC(vendor, GAMEUI_INTERACT_RANGE);
  s_merchant.vendor = vendor;
  // A null list counts as empty, and a list of 200 is cut to its first 128 entries.
  s_merchant.count  = goods ? std::min(count, MERCHANT_MAX_GOODS) : 0;
  if (s_merchant.count)
    memcpy(s_merchant.goods, goods, s_merchant.count * sizeof goods[0]);
  s_merchant.pending = 0;
  CGScriptEvents::SignalEvent(EVENT_MERCHANT_SHOW);
}

void Close() {
  uint64_t vendor = s_merchant.vendor;
  if (!vendor)
    return;
  // Forgotten first: the interaction's close asks this window again.
  s_merchant.vendor = 0;
  CGScriptEvents::SignalEvent(EVENT_MERCHANT_CLOSED);
  CGGameUI::ClearInteractNPC(vendor);
  // Goods on the cursor were picked from this vendor's list, so they are dropped along with the
  // window.
  if (CGGameUI::GetCursorState() == CURSOR_MERCHANT_ITEM)
    CGGameUI::ClearCursor();
}

void UpdateAvailable(uint32_t merchantSlot, int32_t count, uint64_t vendor) {
  if (!vendor || vendor != s_merchant.vendor)
    return;
  // Matches the vendor's own slot number, which need not equal the position in the array.
  for (uint32_t i = 0; i < s_merchant.count; ++i)
    if (s_merchant.goods[i].merchantSlot == merchantSlot) {
      s_merchant.goods[i].available = count;
      CGScriptEvents::SignalEvent(EVENT_MERCHANT_UPDATE);
      return;
    }
}

bool     IsOpen() { return s_merchant.vendor != 0; }
uint64_t GetVendorGUID() { return s_merchant.vendor; }
// Close leaves the goods and count stored, so the vendor test is what makes a closed window report
// 0.
uint32_t GetNumItems() { return s_merchant.vendor ? s_merchant.count : 0; }

// The pointer refers to the live list and should not be kept across an Open or a world entry.
const MERCHANTGOODS* GetGoods(uint32_t index) {
  return s_merchant.vendor && index < s_merchant.count ? &s_merchant.goods[index] : nullptr;
}

}  // namespace CGMerchantFrame
