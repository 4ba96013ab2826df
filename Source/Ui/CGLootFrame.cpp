/*
 * Keeps a copy of the looted object's money and items and answers the loot script functions from
 * it. Open fills the entries and asks for missing item records; the opened event goes out once
 * none is awaited, either at once or from the record callback. Scripts count slots from 1 with the
 * coins first, so Resolve and ScriptSlotOf translate between their numbers and the entry array.
 * Taking an item only calls a hook, and the entry stays until ClearSlot reports it gone, while
 * coins are marked taken at once. A nonzero s_guid is what makes the window open.
 */
#include "Ui/CGLootFrame.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Frame/CSimpleTexture.h"
#include "FrameXML/FrameXML_Util.h"
#include "Game/Loot.h"
#include "SoundInterface/SoundCombat.h"
#include "SoundInterface/SoundInterface.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/ScriptArgs.h"
#include "YErr.h"
#include "YStr.h"

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <cinttypes>

namespace {

// ---- constants -------------------------------------------------------------------------------
enum : uint32_t {
  EVENT_LOOT_OPENED       = 250,
  EVENT_LOOT_SLOT_CLEARED = 251,
  EVENT_LOOT_CLOSED       = 252,
  EVENT_LOOT_BIND_CONFIRM = 268,
};
constexpr uint32_t GERR_LOOT_NO_UI     = 122;
constexpr uint32_t TYPEMASK_UNIT       = 0x08;
constexpr int32_t  BIND_ON_PICKUP      = 1;
constexpr uint32_t ICON_PATH_CHARS     = 260;
constexpr uint32_t COIN_NAME_CHARS     = 32;
constexpr uint32_t COIN_TEXT_CHARS     = 128;
constexpr uint32_t LINK_CHARS          = 1024;

// ---- state -----------------------------------------------------------------------------------
uint64_t       s_guid;
uint32_t       s_lootType;
// In copper. 0 means there is no coin slot, a positive amount waits to be taken, and
// LOOT_MONEY_TAKEN marks coins that are gone but whose slot still counts.
int32_t        s_money;
// Packed from index 0 when the loot is copied. ClearSlot later empties entries in place, so holes
// can appear and the remaining entries keep their script slots.
LOOTENTRY_C    s_loot[LOOT_ENTRIES];
uint32_t       s_pendingCount;   // distinct item entries whose record is awaited
LOOTFRAMEHOOKS s_hooks;
// Overwritten by each IconPath call. The callers hand the path to lua_pushstring at once, which
// makes its own copy.
char           s_iconPath[ICON_PATH_CHARS];

const LOOTFRAMEHOOKS s_defaults = {
    [](uint32_t, uint32_t*, uint32_t*, uint32_t*) { return false; },
    [] {},
    [](uint32_t) {},
    [](CSimpleTexture*, CGObject_C*) {},
};

// Fills the hooks during static initialization, so each pointer can be called before SetHooks has
// run and the callers need no null test.
struct DEFAULTS {
  DEFAULTS() { s_hooks = s_defaults; }
} s_installDefaults;

void Signal(uint32_t event) { CGScriptEvents::SignalEvent(event); }

// Sends an event with one integer argument, which format has to describe; nothing is sent while
// script events are inactive.
void SignalSlot(uint32_t event, const char* format, uint32_t slot) {
  if (CGScriptEvents::IsActive())
    FrameScript_SignalEventArgs(event, format, slot);
}

// ---- slots -----------------------------------------------------------------------------------
// What a script slot names.
struct SCRIPTSLOT {
  bool         coin;
  LOOTENTRY_C* entry;   // null: nothing (an empty entry still answers)
};

// With money 50, slot 1 is the coins and slot 2 is s_loot[0]; with money 0, slot 1 is s_loot[0].
// The test is against 0, not for a positive amount, so taken coins (-1) keep slot 1 and the items
// do not move up. Closed loot, slots below 1 and slots past the array name nothing.
SCRIPTSLOT Resolve(int32_t slot) {
  if (!s_guid || slot < 1)
    return {false, nullptr};
  uint32_t index = (uint32_t)slot - 1;
  if (s_money != 0) {
    if (index == 0)
      return {true, nullptr};
    --index;
  }
  return {false, index < LOOT_ENTRIES ? &s_loot[index] : nullptr};
}

// The inverse of Resolve for items: index 0 is script slot 2 beside a coin slot, otherwise 1.
uint32_t ScriptSlotOf(uint32_t index) { return index + (s_money != 0 ? 2 : 1); }

// Passes no callback, so a miss here adds nothing to s_pendingCount. Null for an empty entry, one
// still pending, or a record the cache does not hold.
const ItemStats_C* Record(const LOOTENTRY_C& e) {
  return e.item && !e.pending ? g_itemStatsCache.GetRecord((int32_t)e.item, nullptr, nullptr, nullptr) : nullptr;
}

bool AnythingLeft() {
  if (s_money > 0)
    return true;
  return std::any_of(std::begin(s_loot), std::end(s_loot), [](const LOOTENTRY_C& e) { return e.item != 0; });
}

// ---- item records ----------------------------------------------------------------------------
void OnItemRecord(uint32_t key, const uint64_t*, void*, bool) {
  // One answer serves each entry waiting for this item, so duplicates are all released here while
  // the count drops by one.
  bool any = false;
  for (LOOTENTRY_C& e : s_loot)
    if (e.pending && e.item == key) {
      e.pending = false;
      any       = true;
    }
  // An answer that matches no waiting entry must not lower the count, or the window would open
  // before the other records are there.
  if (!any || !s_pendingCount)
    return;
  if (--s_pendingCount == 0)
    Signal(EVENT_LOOT_OPENED);
}

// Tells whether another entry already waits for the same item. This keeps requests and
// s_pendingCount at one per distinct item.
bool OtherPending(const LOOTENTRY_C* self, uint32_t item) {
  return std::any_of(std::begin(s_loot), std::end(s_loot),
                     [&](const LOOTENTRY_C& e) { return &e != self && e.pending && e.item == item; });
}

// Withdraws the outstanding requests, so that an answer for the old loot does not reach the
// entries of the next one.
void CancelPending() {
  for (LOOTENTRY_C& e : s_loot)
    if (e.pending) {
      g_itemStatsCache.CancelCallback((int32_t)e.item, OnItemRecord, nullptr);
      e.pending = false;
    }
  s_pendingCount = 0;
}

// Works in two passes: first the occupied list slots are packed together, then missing records are
// requested. Player slots 0 and 3 become s_loot[0] and s_loot[1].
void CopyLootList() {
  uint32_t next = 0;
  for (uint32_t slot = 0; slot < LOOT_ENTRIES; ++slot) {
    LOOTENTRY_C e = {};
    if (!s_hooks.PlayerLootSlot(slot, &e.item, &e.displayId, &e.count) || !e.item)
      continue;
    // Packing loses the original position, which AutostoreLootItem and ClearSlot still need.
    e.serverSlot   = (uint8_t)slot;
    s_loot[next++] = e;
  }
  for (uint32_t i = 0; i < next; ++i) {
    LOOTENTRY_C& e = s_loot[i];
    if (g_itemStatsCache.GetRecord((int32_t)e.item, nullptr, nullptr, nullptr))
      continue;
    // For items 10, 20, 10 with no record cached, the third entry becomes pending without a second
    // request, and s_pendingCount ends at 2.
    bool asked = OtherPending(&e, e.item);
    e.pending  = true;
    if (asked)
      continue;
    // Counted and marked before the request, so OnItemRecord finds both in place whenever it runs.
    ++s_pendingCount;
    g_itemStatsCache.GetRecord((int32_t)e.item, &s_guid, OnItemRecord, nullptr);
  }
}

// ---- slot info -------------------------------------------------------------------------------
const char* IconPath(const char* icon) {
  const StringLookupsRec* prefix = g_stringLookupsDB.GetRecord(3);
  const char*             folder = prefix && prefix->m_String ? prefix->m_String : "";
  YStrPrintf(s_iconPath, sizeof s_iconPath, "%s%s%s", folder, *folder ? "\\" : "", icon);
  return s_iconPath;
}

// Picks the icon by the size of the amount: 9 copper gives Coin_05, 10 gives Coin_06, 250 gives
// Coin_03, and 100000 or more gives Coin_02.
const char* CoinIcon(int32_t money) {
  if (money < 10)
    return "INV_Misc_Coin_05";
  if (money < 100)
    return "INV_Misc_Coin_06";
  if (money < 1000)
    return "INV_Misc_Coin_03";
  if (money < 10000)
    return "INV_Misc_Coin_04";
  if (money < 100000)
    return "INV_Misc_Coin_01";
  return "INV_Misc_Coin_02";
}

const char* ItemIcon(const LOOTENTRY_C& e) {
  const ItemDisplayInfoRec* display = g_itemDisplayInfoDB.GetRecord((int32_t)e.displayId);
  if (!display || !display->m_InventoryIcon || !*display->m_InventoryIcon)
    return "INV_Misc_QuestionMark";
  return display->m_InventoryIcon;
}

// Gold, then silver, then copper, each amount that is not 0 on its own line.
void CoinText(uint32_t money, char* out, size_t size) {
  static const char* const s_keys[MAX_CURRENCY_TYPES] = {"COPPER", "SILVER", "GOLD"};
  uint32_t                 coins[MAX_CURRENCY_TYPES];
  // The split is indexed like s_keys, copper at 0, which is why the loop runs downwards to print
  // gold first.
  LootSplitMoney(money, coins);
  out[0] = '\0';
  for (int32_t d = MAX_CURRENCY_TYPES - 1; d >= 0; --d) {
    if (!coins[d])
      continue;
    char name[COIN_NAME_CHARS], piece[COIN_TEXT_CHARS];
    YStrCopy(name, FrameScript_GetText(s_keys[d], -1, 0), sizeof name);
    // Gold and silver end with a newline whether or not a smaller coin follows; copper, printed
    // last, never does.
    YStrPrintf(piece, sizeof piece, "%d %s%s", (int)coins[d], name, d > 0 ? "\n" : "");
    YStrAppend(out, piece, size);
  }
}

// ---- script functions ------------------------------------------------------------------------
int32_t SlotArg(lua_State* L, const char* usage) {
  // lua_isnumber also accepts a string that converts to a number, so "2" is a valid slot.
  if (!lua_isnumber(L, 1))
    FrameScript_Error("%s", usage);
  return ScriptArgInt(L, 1);
}

// Returns 1 when a portrait was drawn. Without loot, or when the looted object is not a unit, the
// texture is cleared and nil returned, so no earlier portrait stays visible.
int Script_SetLootPortrait(lua_State* L) {
  CSimpleTexture* texture = dynamic_cast<CSimpleTexture*>(FrameScript_GetObjectThis(L, nullptr));
  CGObject_C*     object  = s_guid ? GameUIHooks().ObjectPtr(s_guid) : nullptr;
  if (texture && object && (GameUIHooks().ObjectTypeMask(object) & TYPEMASK_UNIT)) {
    s_hooks.RenderPortrait(texture, object);
    lua_pushnumber(L, 1);
    return 1;
  }
  if (texture)
    texture->SetTexture((HTEXTURE) nullptr);
  lua_pushnil(L);
  return 1;
}

int Script_GetNumLootItems(lua_State* L) {
  if (!s_guid) {
    lua_pushnumber(L, 0);
    return 1;
  }
  // Finds the last occupied position, not the number of items, so a script looping from 1 to the
  // result reaches each one. Three entries with the middle one taken still give 3, or 4 with a
  // coin slot, even when its coins are gone.
  uint32_t count = 0;
  for (uint32_t i = 0; i < LOOT_ENTRIES; ++i)
    if (s_loot[i].item)
      count = i + 1;
  lua_pushnumber(L, count + (s_money != 0 ? 1 : 0));
  return 1;
}

// Returns texture, name, count and quality. Coins put their amount text in place of the name with
// count and quality 0; once taken, texture and name are nil.
int Script_GetLootSlotInfo(lua_State* L) {
  SCRIPTSLOT s = Resolve(SlotArg(L, "Usage: GetLootSlotInfo(slot)"));
  if (s.coin) {
    if (s_money == LOOT_MONEY_TAKEN) {
      lua_pushnil(L);
      lua_pushnil(L);
    } else {
      char text[COIN_TEXT_CHARS];
      CoinText((uint32_t)s_money, text, sizeof text);
      lua_pushstring(L, IconPath(CoinIcon(s_money)));
      lua_pushstring(L, text);
    }
    lua_pushnumber(L, 0);
    lua_pushnumber(L, 0);
    return 4;
  }
  const ItemStats_C* rec = s.entry ? Record(*s.entry) : nullptr;
  if (s.entry && s.entry->item)
    lua_pushstring(L, IconPath(ItemIcon(*s.entry)));
  else
    lua_pushnil(L);
  if (rec && rec->GetName())
    lua_pushstring(L, rec->GetName());
  else
    lua_pushnil(L);
  lua_pushnumber(L, s.entry ? s.entry->count : 0);
  // The quality is given only for a record with a nonzero m_inventoryType; otherwise, or without a
  // record, it is -1.
  lua_pushnumber(L, rec && rec->m_inventoryType != 0 ? rec->m_quality : -1);
  return 4;
}

int Script_GetLootSlotLink(lua_State* L) {
  SCRIPTSLOT         s   = Resolve(SlotArg(L, "Usage: GetLootSlotLink(slot)"));
  const ItemStats_C* rec = s.entry ? Record(*s.entry) : nullptr;
  // Covers coins, empty slots and records not yet there: all answer nil.
  if (!rec) {
    lua_pushnil(L);
    return 1;
  }
  char link[LINK_CHARS];
  YStrPrintf(link, sizeof link, "|Hitem:%d|h[%s]|h", (int)s.entry->item, rec->GetName() ? rec->GetName() : "");
  lua_pushstring(L, link);
  return 1;
}

int Script_LootSlotIsItem(lua_State* L) {
  SCRIPTSLOT s = Resolve(SlotArg(L, "Usage: LootSlotIsItem(slot)"));
  // Needs only the item entry, so it is already true while the record is being fetched.
  ScriptPushBool(L, s.entry && s.entry->item);
  return 1;
}

int Script_LootSlotIsCoin(lua_State* L) {
  SCRIPTSLOT s = Resolve(SlotArg(L, "Usage: LootSlotIsCoin(slot)"));
  // Taken coins still resolve to the coin slot, so the amount has to be tested as well.
  ScriptPushBool(L, s.coin && s_money > 0);
  return 1;
}

void TakeCoins() {
  if (s_money <= 0)
    return;
  SoundInterfacePlayUISound("LOOTWINDOWCOINSOUND");
  s_hooks.LootMoney();
  // Not set to 0, which would shift the item slots down by one. It also makes a later OnMoneyTaken
  // return early, so the slot is reported cleared once.
  s_money = LOOT_MONEY_TAKEN;
  SignalSlot(EVENT_LOOT_SLOT_CLEARED, "%d", 1);
  if (!AnythingLeft())
    CGGameUI::CloseLoot(1, 0);
}

// A record still on its way (or never found) leaves the slot as it is.
void TakeItem(const LOOTENTRY_C& e, uint32_t scriptSlot, bool force) {
  const ItemStats_C* rec = Record(e);
  if (!rec)
    return;
  // Without force the script only gets an event with the slot; it can then call LootSlot again
  // with a nonzero second argument to go ahead.
  if (rec->m_bonding == BIND_ON_PICKUP && !force) {
    SignalSlot(EVENT_LOOT_BIND_CONFIRM, "%u", scriptSlot);
    return;
  }
  SoundInterfacePlayItemSoundById(0, e.displayId);
  // The entry is left in place here; ClearSlot empties it when the item is reported taken.
  s_hooks.AutostoreLootItem(e.serverSlot);
}

int Script_LootSlot(lua_State* L) {
  int32_t slot  = SlotArg(L, "Usage: LootSlot(slot [, force])");
  bool    force = lua_isnumber(L, 2) && ScriptArgInt(L, 2) != 0;
  lua_pushnumber(L, 1);
  if (!GameUIHooks().ActivePlayer())
    return 1;
  SCRIPTSLOT s = Resolve(slot);
  if (s.coin)
    TakeCoins();
  else if (s.entry && s.entry->item)
    TakeItem(*s.entry, (uint32_t)slot, force);
  return 1;
}

int Script_CloseLoot(lua_State* L) {
  bool error = false;
  // Tests the exact type because lua_isnumber would also accept numeric strings, which go through
  // StringToBOOL here.
  if (lua_type(L, 1) == LUA_TNUMBER)
    error = lua_tonumber(L, 1) != 0;
  else if (lua_type(L, 1) == LUA_TSTRING)
    error = StringToBOOL(lua_tostring(L, 1));
  CGGameUI::CloseLoot(1, 0);
  if (error)
    CGGameUI::DisplayError(GERR_LOOT_NO_UI);
  return 0;
}

int Script_IsFishingLoot(lua_State* L) {
  ScriptPushBool(L, s_guid && s_lootType == LOOT_TYPE_FISHING);
  return 1;
}

const SCRIPTFUNCTIONROW s_functions[LOOT_FUNCTIONS] = {
    {"SetLootPortrait", Script_SetLootPortrait}, {"GetNumLootItems", Script_GetNumLootItems},
    {"GetLootSlotInfo", Script_GetLootSlotInfo}, {"GetLootSlotLink", Script_GetLootSlotLink},
    {"LootSlotIsItem", Script_LootSlotIsItem},   {"LootSlotIsCoin", Script_LootSlotIsCoin},
    {"LootSlot", Script_LootSlot},               {"CloseLoot", Script_CloseLoot},
    {"IsFishingLoot", Script_IsFishingLoot},
};

}  // namespace

// ---- interface -------------------------------------------------------------------------------
void CGLootFrame::SetHooks(const LOOTFRAMEHOOKS* hooks) {
  if (!hooks) {
    s_hooks = s_defaults;
    return;
  }
  // A null member leaves the installed hook alone, so modules can each install their part and no
  // pointer becomes null.
  if (hooks->PlayerLootSlot)
    s_hooks.PlayerLootSlot = hooks->PlayerLootSlot;
  if (hooks->LootMoney)
    s_hooks.LootMoney = hooks->LootMoney;
  if (hooks->AutostoreLootItem)
    s_hooks.AutostoreLootItem = hooks->AutostoreLootItem;
  if (hooks->RenderPortrait)
    s_hooks.RenderPortrait = hooks->RenderPortrait;
}

void CGLootFrame::Initialize() {
  s_guid         = 0;
  s_money        = 0;
  s_lootType     = 0;
  s_pendingCount = 0;
  std::fill(std::begin(s_loot), std::end(s_loot), LOOTENTRY_C{});
}

void CGLootFrame::OnLeaveWorld() { CGGameUI::CloseLoot(1, 0); }

void CGLootFrame::RegisterScriptFunctions() {
  ScriptRegisterFunctions(s_functions);
}

void CGLootFrame::UnregisterScriptFunctions() {
  ScriptUnregisterFunctions(s_functions);
}

void CGLootFrame::Open(uint64_t guid, uint32_t money, uint32_t lootType) {
  GameUITapCall("CGLootFrame::Open(0x%016" PRIX64 ", %u, %u)", guid, money, lootType);
  // Ends the previous loot first, which cancels its requests and signals its closing. With guid 0
  // that is all Open does.
  Close();
  if (!guid)
    return;
  s_guid     = guid;
  s_lootType = lootType;
  // The wire's unsigned amount: past the signed range it would read as "taken".
  s_money    = (int32_t)std::min<uint32_t>(money, INT32_MAX);
  std::fill(std::begin(s_loot), std::end(s_loot), LOOTENTRY_C{});
  CopyLootList();
  // With records outstanding, the event is left to OnItemRecord or ClearSlot, whichever brings the
  // count to 0.
  if (!s_pendingCount)
    Signal(EVENT_LOOT_OPENED);
}

void CGLootFrame::Close() {
  if (!s_guid)
    return;
  GameUITapCall("CGLootFrame::Close");
  CancelPending();
  // Cleared before the event, so scripts reacting to it already see no loot and a nested Close
  // returns at once. The entries stay stored, but Resolve hides them while the guid is 0.
  s_guid = 0;
  Signal(EVENT_LOOT_CLOSED);
}

void CGLootFrame::ClearSlot(uint32_t serverSlot) {
  GameUITapCall("CGLootFrame::ClearSlot(%u)", serverSlot);
  if (!s_guid)
    return;
  for (uint32_t i = 0; i < LOOT_ENTRIES; ++i) {
    LOOTENTRY_C& e = s_loot[i];
    // An emptied entry has serverSlot 0, so without the item test it would match server slot 0.
    if (!e.item || e.serverSlot != serverSlot)
      continue;
    // Withdrawn only when no other entry waits for the same record; the last one awaited opens.
    if (e.pending && !OtherPending(&e, e.item)) {
      g_itemStatsCache.CancelCallback((int32_t)e.item, OnItemRecord, nullptr);
      if (s_pendingCount && --s_pendingCount == 0)
        Signal(EVENT_LOOT_OPENED);
    }
    e = LOOTENTRY_C{};
    SignalSlot(EVENT_LOOT_SLOT_CLEARED, "%d", ScriptSlotOf(i));
    break;
  }
  // Runs even when no entry matched: the loot also closes when its object no longer exists.
  if (!GameUIHooks().ObjectPtr(s_guid) || !AnythingLeft())
    CGGameUI::CloseLoot(1, 0);
}

// Unlike TakeCoins, this does not close the window when nothing is left.
void CGLootFrame::OnMoneyTaken() {
  GameUITapCall("CGLootFrame::OnMoneyTaken");
  if (!s_guid || s_money <= 0)
    return;
  s_money = LOOT_MONEY_TAKEN;
  SignalSlot(EVENT_LOOT_SLOT_CLEARED, "%d", 1);
}

uint32_t CGLootFrame::GetSlotItem(uint32_t slot) {
  // Values beyond the signed range become 0, which Resolve rejects.
  SCRIPTSLOT s = Resolve(slot > (uint32_t)INT32_MAX ? 0 : (int32_t)slot);
  return s.entry ? s.entry->item : 0;
}

uint64_t CGLootFrame::GetGUID() { return s_guid; }
int32_t  CGLootFrame::GetMoney() { return s_money; }

const LOOTENTRY_C& CGLootFrame::GetEntry(uint32_t index) {
  // Gives the reference something to refer to should the assertion return.
  static const LOOTENTRY_C s_empty = {};
  if (!YASSERTTEXT(index < LOOT_ENTRIES, "slot < (sizeof(m_loot) / sizeof(m_loot[0]))"))
    return s_empty;
  return s_loot[index];
}

// Defined here because s_guid is visible only in this source file.
uint64_t CGGameUI::GetLootGUID() { return s_guid; }
