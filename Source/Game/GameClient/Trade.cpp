/*
 * Runs the client's side of a trade between two players: it sends the requests, keeps a copy of
 * both offers and prints status texts to the console. Requests come from the console commands or
 * from callers of the TradeSend functions, and they leave the stored offers as they are. The
 * offers change when the server answers, with a status or with a snapshot of one side, and the
 * trade frame is told after each. Side 0 is the player's own and side 1 the partner's.
 */
#include "Game/GameClient/Trade.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "FrameScript/FrameScript.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "QorServices/ClientServices.h"
#include "DB/DBClient/DBCaches.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGTradeFrame.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "YStr.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t TRADE_TEXT_CHARS     = 100;
constexpr uint32_t TRADE_MODIFIED_CHARS = 128;
constexpr uint32_t TRADE_CLEAR_ALL      = 255;

// The pending pair counts only while pendingValue is above 0.
struct TRADESIDE {
  uint32_t  stateNumber;
  uint32_t  money;
  TRADESLOT slots[NUM_TRADE_SLOTS];
  int32_t   pendingValue;
  int32_t   pendingSlot;
};

// active is set when this client starts a trade, partner when status 1 arrives. A status that ends
// the trade resets both but leaves pendingSelf.
struct TRADESTATE {
  bool      active;
  uint32_t  pendingSelf;
  uint64_t  partner;
  TRADESIDE sides[TRADE_SIDES];
};

TRADESTATE s_trade;

// ---- helpers -------------------------------------------------------------------------------------
void SendEmpty(uint32_t id) {
  CDataStore msg;
  msg.Put(id);
  msg.Finalize();
  ClientServices::Send(&msg);
}

bool HavePlayer() {
  uint64_t guid = ClntObjMgrGetActivePlayer();
  return guid && ClntObjMgrObjectPtr(__FILE__, __LINE__, guid);
}

// The type is checked before the cast, so a result that is not null really is a player.
CGPlayer_C* ActivePlayer() {
  uint64_t    guid   = ClntObjMgrGetActivePlayer();
  CGObject_C* object = guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr;
  return object && object->IsA(TYPE_PLAYER) ? static_cast<CGPlayer_C*>(object) : nullptr;
}

// The message carries the new total, not a difference, so callers add or subtract first.
void SendMoneyTotal(uint32_t total) {
  CDataStore msg;
  msg.Put(CMSG_SET_TRADE_GOLD).Put(total);
  msg.Finalize();
  ClientServices::Send(&msg);
}

void SendClear(uint8_t slot) {
  CDataStore msg;
  msg.Put(CMSG_CLEAR_TRADE_ITEM).Put(slot);
  msg.Finalize();
  ClientServices::Send(&msg);
}

// Empties slots and money only; the state numbers and the pending pair stay, unlike the full reset
// on status 2.
void ClearOffers() {
  for (TRADESIDE& side : s_trade.sides) {
    memset(side.slots, 0, sizeof side.slots);
    side.money = 0;
  }
}

// No argument or no leading digits gives 0, and parsing stops at the first other character: "12x"
// gives 12.
uint32_t NumberArgument(const char* arguments) { return arguments ? (uint32_t)strtoul(arguments, nullptr, 10) : 0; }

// A token without a text is copied under its own name, so the reader still sees something.
void CopyText(const char* token, char* buffer, size_t size) {
  const char* text = FrameScript_GetText(token, -1, 0);
  YStrCopy(buffer, text ? text : token, size);
}

// The partner's display name, or null when the partner object is gone.
const char* PartnerName() {
  CGObject_C* partner = s_trade.partner ? ClntObjMgrObjectPtr(__FILE__, __LINE__, s_trade.partner) : nullptr;
  const char* name    = partner ? partner->GetName() : nullptr;
  // A partner without a name gives an empty string, so that null means only a missing object.
  return partner ? (name ? name : "") : nullptr;
}

// The localised format with one string; a format that does not take exactly one string is shown
// as it stands.
void FormatWithName(const char* token, const char* name, char* buffer, size_t size) {
  char format[256];
  CopyText(token, format, sizeof format);
  YStrPrintfChecked(buffer, size, format, "s", name);
}

// ---- the name for "initiated" ------------------------------------------------------------------------
void ShowInitiateError(const char* name) { CGGameUI::DisplayError(GERR_INITIATE_TRADE_S, name); }

// The late half of TradeInitiate: shows the message once the name that was not at hand has been
// found.
void OnInitiateName(uint32_t, const uint64_t* guid, void*, bool found) {
  if (!found)
    return;
  if (NameCache* record = g_nameCache.GetRecord(*guid, nullptr, nullptr, nullptr))
    ShowInitiateError(record->m_name);
}

// ---- console commands ----------------------------------------------------------------------------
int CmdTrade(const char*, const char*) {
  // Passes 0 for pendingSelf, so TradeIsPendingSelf stays false for a trade started here.
  if (HavePlayer())
    TradeInitiate(0, CGGameUI::GetTargetGUID());
  return 1;
}

int CmdAddTradeItem(const char*, const char* arguments) {
  uint64_t item = 0, container = 0;
  uint32_t slot = 0;
  CGGameUI::GetCursorItemInfo(&item, &container, &slot);
  // The argument is the trade slot, 0 when it is missing. No player test is needed here, as
  // TradeSendSetItem makes its own and refuses an item guid of 0.
  TradeSendSetItem(slot, NumberArgument(arguments), item, container);
  return 1;
}

int CmdClearTradeItem(const char*, const char* arguments) {
  if (HavePlayer())
    TradeSendClearItem(NumberArgument(arguments));
  return 1;
}

int CmdClearTrade(const char*, const char*) {
  // 255 takes the place of a slot number and asks for the whole offer to be cleared.
  if (HavePlayer())
    SendClear((uint8_t)TRADE_CLEAR_ALL);
  return 1;
}

int CmdAcceptTrade(const char*, const char*) {
  if (HavePlayer())
    TradeSendAccept();
  return 1;
}

int CmdCancelTrade(const char*, const char*) {
  if (HavePlayer())
    TradeSendCancel();
  return 1;
}

void PrintSide(const TRADESIDE& side) {
  for (uint32_t i = 0; i < NUM_TRADE_SLOTS; ++i)
    ConsolePrintf("%d: item=%d, display=%d", CONSOLE_COLOR_DEFAULT, (int)i, (int)side.slots[i].entry,
                  (int)side.slots[i].displayId);
}

int CmdShowTrade(const char*, const char*) {
  ConsoleWrite("You are offering:", CONSOLE_COLOR_DEFAULT);
  PrintSide(s_trade.sides[0]);
  ConsoleWrite("He is offering:", CONSOLE_COLOR_DEFAULT);
  PrintSide(s_trade.sides[1]);
  return 1;
}

int CmdTradeGold(const char*, const char* arguments) {
  // Sets the whole sum: an argument of 50 asks for a total of 50, whatever was offered before.
  SendMoneyTotal(NumberArgument(arguments));
  return 1;
}

int CmdUnacceptTrade(const char*, const char*) {
  TradeSendUnaccept();
  return 1;
}

struct TRADECOMMAND {
  const char*        name;
  COMMANDHANDLERPROC handler;
};

// Registration and removal both walk this table, so a new command needs only its handler and a row
// here.
const TRADECOMMAND s_commands[] = {
  {"trade", CmdTrade},           {"addtradeitem", CmdAddTradeItem}, {"cleartradeitem", CmdClearTradeItem},
  {"cleartrade", CmdClearTrade}, {"accepttrade", CmdAcceptTrade},   {"canceltrade", CmdCancelTrade},
  {"showtrade", CmdShowTrade},   {"tradegold", CmdTradeGold},       {"unaccepttrade", CmdUnacceptTrade},
};

// ---- message 275 -------------------------------------------------------------------------------------
struct STATUSROW {
  const char* text;    // null: none
  bool        ends;
  bool        clears;  // slots and money
};

// Indexed by the status number, so the order is fixed and a new row goes at the end. Ending and
// clearing are separate: status 10 ends the trade but leaves the stored offers.
const STATUSROW s_statusRows[] = {
  {"PLAYER_BUSY", true, false},          // 0
  {nullptr, false, false},               // 1
  {"TRADE_INITIATED", false, false},     // 2
  {"TRADE_CANCELLED", true, true},       // 3
  {"TRADE_ACCEPTED", false, false},      // 4
  {"ALREADY_TRADING", true, false},      // 5
  {"PLAYER_NOT_FOUND", true, false},     // 6
  {"TRADE_STATE_CHANGED", false, false}, // 7
  {"TRADE_COMPLETE", true, true},        // 8
  {"TRADE_UNACCEPTED", false, false},    // 9
  {"TOO_FAR_TO_TRADE", true, false},     // 10
  {"TRADE_STATUS_UNKNOWN", false, false},// 11
  {"TRADE_FAILED", true, true},          // 12
  {"TRADE_TARGET_DEAD", true, false},    // 13
  {"TRADE_CANCELLED", true, true},       // 14
  {"ERR_IGNORING_YOU_S", true, false},   // 15
};
// Stands in for numbers past the table: 16 or above prints the unknown text and ends nothing.
const STATUSROW s_unknownStatus = {"TRADE_STATUS_UNKNOWN", false, false};

}  // namespace

// ---- life --------------------------------------------------------------------------------------------
void Trade_C_Initialize() {
  // Reset before the handlers are set, so that no message can be applied and then wiped.
  s_trade = TRADESTATE{};
  ClientServices::SetMessageHandler(SMSG_TRADE_STATUS, TradeHandleStatus, nullptr);
  ClientServices::SetMessageHandler(SMSG_TRADE_STATUS_EXTENDED, TradeHandleExtended, nullptr);
  for (const TRADECOMMAND& c : s_commands)
    ConsoleCommandRegister(c.name, c.handler, CATEGORY_GAME, nullptr);
}

void Trade_C_Shutdown() {
  // The handlers go first, so that no message can fill the state after its reset.
  ClientServices::ClearMessageHandler(SMSG_TRADE_STATUS);
  ClientServices::ClearMessageHandler(SMSG_TRADE_STATUS_EXTENDED);
  for (const TRADECOMMAND& c : s_commands)
    ConsoleCommandUnregister(c.name);
  s_trade = TRADESTATE{};
}

// ---- queries -----------------------------------------------------------------------------------------
uint64_t TradeGetTarget()       { return s_trade.partner; }
bool     TradeIsActive()        { return s_trade.active; }
// pendingSelf keeps its value when a trade ends, so it counts only together with active.
bool     TradeIsPendingSelf()   { return s_trade.active && s_trade.pendingSelf; }
uint32_t TradeGetMoney()        { return s_trade.sides[0].money; }
uint32_t TradeGetPartnerMoney() { return s_trade.sides[1].money; }
uint32_t TradeGetStateNumber(uint32_t side) { return side < TRADE_SIDES ? s_trade.sides[side].stateNumber : 0; }

// On false, value and slot are left untouched.
bool TradeGetItemSlot(uint32_t side, int32_t* value, int32_t* slot) {
  if (side >= TRADE_SIDES || s_trade.sides[side].pendingValue <= 0)
    return false;
  *value = s_trade.sides[side].pendingValue;
  *slot  = s_trade.sides[side].pendingSlot;
  return true;
}

// Points into the live state: the next extended message for that side overwrites the slot in
// place.
const TRADESLOT* TradeGetSlot(uint32_t side, uint32_t slot) {
  return side < TRADE_SIDES && slot < NUM_TRADE_SLOTS ? &s_trade.sides[side].slots[slot] : nullptr;
}

// ---- requests ----------------------------------------------------------------------------------------
void TradeInitiate(uint32_t pendingSelf, uint64_t target) {
  CDataStore msg;
  msg.Put(CMSG_INITIATE_TRADE).Put(target);
  msg.Finalize();
  ClientServices::Send(&msg);
  // The trade counts as active from the request on, before any answer; a status row with ends set
  // undoes this.
  s_trade.active      = true;
  s_trade.pendingSelf = pendingSelf;
  // With a record at hand the name is shown at once; otherwise OnInitiateName, passed here as the
  // callback, is left to show it.
  if (NameCache* record = g_nameCache.GetRecord(target, &target, OnInitiateName, nullptr))
    ShowInitiateError(record->m_name);
}

void TradeSendBegin()    { SendEmpty(CMSG_BEGIN_TRADE); }
void TradeSendBusy()     { SendEmpty(CMSG_BUSY_TRADE); }
void TradeSendIgnore()   { SendEmpty(CMSG_IGNORE_TRADE); }
void TradeSendUnaccept() { SendEmpty(CMSG_UNACCEPT_TRADE); }
void TradeSendCancel()   { SendEmpty(CMSG_CANCEL_TRADE); }

void TradeSendAccept() {
  CDataStore msg;
  // Names the partner's offer by its state number: 1 after status 2, then the number from the last
  // extended message for side 1.
  msg.Put(CMSG_ACCEPT_TRADE).Put(s_trade.sides[1].stateNumber);
  msg.Finalize();
  ClientServices::Send(&msg);
}

// True means that the request was sent, not that the item is in the trade; the stored slots do not
// change here.
bool TradeSendSetItem(uint32_t bagSlot, uint32_t tradeSlot, uint64_t itemGUID, uint64_t containerGUID) {
  CGPlayer_C* player = ActivePlayer();
  CGObject_C* object = player && itemGUID ? ClntObjMgrObjectPtr(__FILE__, __LINE__, itemGUID) : nullptr;
  if (!object || !object->IsA(TYPE_ITEM))
    return false;
  if (object->m_data[ITEM_FIELD_FLAGS] & ITEM_FIELD_FLAG_NOTRADE)
    return false;
  uint32_t bag = player->FindInventorySlot(containerGUID);
  CDataStore msg;
  // The slots and the bag travel as single bytes: trade slot, bag, then the slot within the bag.
  msg.Put(CMSG_SET_TRADE_ITEM).Put((uint8_t)tradeSlot).Put((uint8_t)bag).Put((uint8_t)bagSlot);
  msg.Finalize();
  ClientServices::Send(&msg);
  return true;
}

void TradeSendClearItem(uint32_t tradeSlot) { SendClear((uint8_t)tradeSlot); }

void TradeSendAddMoney(uint32_t amount) {
  // With 100 offered, an amount of 50 asks for a total of 150.
  if (amount)
    SendMoneyTotal(s_trade.sides[0].money + amount);
}

void TradeSendRemoveMoney(uint32_t amount) {
  // More than the offered money sends nothing, as the unsigned difference would wrap: 20 - 30
  // would ask for 4294967286.
  if (amount && amount <= s_trade.sides[0].money)
    SendMoneyTotal(s_trade.sides[0].money - amount);
}

// ---- server messages ---------------------------------------------------------------------------------
int TradeHandleStatus(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint32_t status = 0;
  msg->Get(status);
  uint64_t requester = 0;
  uint32_t value1 = 0, value2 = 0;
  uint8_t  flag = 0;
  // Two statuses carry more data: 1 a guid, 12 two numbers around a byte. value2 is read only to
  // use up the message and goes no further.
  if (status == 1)
    msg->Get(requester);
  else if (status == 12)
    msg->Get(value1).Get(flag).Get(value2);
  if (!msg->IsValid())
    return 1;   // the dispatcher reports the short message; nothing is applied

  const STATUSROW& row = status < sizeof s_statusRows / sizeof s_statusRows[0] ? s_statusRows[status] : s_unknownStatus;
  char text[TRADE_MODIFIED_CHARS + 1] = "";
  bool wasActive = s_trade.active;
  switch (status) {
    case 1:
      s_trade.partner = requester;
      break;
    case 2: {
      const char* name = PartnerName();
      FormatWithName(row.text, name ? name : "???", text, TRADE_TEXT_CHARS + 1);
      // Both sides start empty at state number 1, so nothing of an earlier trade, the pending pair
      // included, is carried over.
      for (TRADESIDE& side : s_trade.sides) {
        side = TRADESIDE{};
        side.stateNumber = 1;
      }
      break;
    }
    case 15:
      if (const char* name = PartnerName())
        FormatWithName(row.text, name, text, TRADE_TEXT_CHARS + 1);
      break;
    default:
      break;
  }
  if (row.clears)
    ClearOffers();
  // Statuses 2 and 15 already hold a text with the name in it, which this copy would overwrite.
  // Status 0 is silent unless a trade was active here.
  if (row.text && status != 2 && status != 15 && (status != 0 || wasActive))
    CopyText(row.text, text, TRADE_TEXT_CHARS + 1);

  // Called before the reset below, so the frame can still ask for the partner of a trade that is
  // ending. For status 3 the offers are already empty by now, but the partner is still set.
  CGTradeFrame::OnStatus(status, value1, flag);
  if (row.ends) {
    s_trade.active  = false;
    s_trade.partner = 0;
  }
  if (text[0])
    ConsoleWrite(text, CONSOLE_COLOR_DEFAULT);
  return 1;
}

// Read into a scratch side and applied only when the message is whole and names side 0 or 1;
// otherwise it is left unread so that the dispatcher reports it, and the state stays.
int TradeHandleExtended(void*, uint32_t, uint32_t, CDataStore* msg) {
  uint8_t   which = 0;
  // Starts zeroed, so a slot the message does not name ends up empty: each message is the whole
  // offer of one side, not a change to it.
  TRADESIDE side  = {};
  msg->Get(which);
  if (which >= TRADE_SIDES)
    return 1;
  msg->Get(side.stateNumber).Get(side.money).Get(side.pendingValue).Get(side.pendingSlot);
  // The records come without a count and run to the end of the message. A record cut short makes
  // the message invalid, which ends the loop and drops the whole side below.
  while (msg->IsValid() && !msg->IsRead()) {
    uint8_t   slot = 0;
    TRADESLOT record = {};
    msg->Get(slot).Get(record.entry).Get(record.displayId).Get(record.stackCount).Get(record.value).Get(record.guid);
    // A record with a slot out of range is read but not kept, so the next one still starts at the
    // right place. When a slot comes twice, the later record stays.
    if (msg->IsValid() && slot < NUM_TRADE_SLOTS)
      side.slots[slot] = record;
  }
  if (!msg->IsValid())
    return 1;
  // Must come before the frame's update, so that the frame finds the new offer. For side 1 it also
  // brings the state number that the next accept will send.
  s_trade.sides[which] = side;
  CGTradeFrame::Update();
  char text[TRADE_MODIFIED_CHARS + 1];
  CopyText("TRADE_ITEMS_MODIFIED", text, sizeof text);
  ConsoleWrite(text, CONSOLE_COLOR_DEFAULT);
  return 1;
}
