// Trade: the client's copy of the one trade between the player and another player. The server
// negotiates it; this module sends the requests, keeps the state from the server's status (275)
// and offer (276) messages, tells the trade window about every change, and offers the console
// commands for the same actions. Main thread only.
#pragma once

#include <cstdint>

class CDataStore;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t NUM_TRADE_SLOTS          = 8;
constexpr uint32_t TRADE_SIDES              = 2;    // 0 the player, 1 the partner
constexpr uint32_t TRADE_NO_BAG             = 255;

constexpr uint32_t CMSG_INITIATE_TRADE      = 265;
constexpr uint32_t CMSG_BEGIN_TRADE         = 266;
constexpr uint32_t CMSG_BUSY_TRADE          = 267;
constexpr uint32_t CMSG_IGNORE_TRADE        = 268;
constexpr uint32_t CMSG_ACCEPT_TRADE        = 269;
constexpr uint32_t CMSG_UNACCEPT_TRADE      = 270;
constexpr uint32_t CMSG_CANCEL_TRADE        = 271;
constexpr uint32_t CMSG_SET_TRADE_ITEM      = 272;
constexpr uint32_t CMSG_CLEAR_TRADE_ITEM    = 273;
constexpr uint32_t CMSG_SET_TRADE_GOLD      = 274;
constexpr uint32_t SMSG_TRADE_STATUS        = 275;
constexpr uint32_t SMSG_TRADE_STATUS_EXTENDED = 276;

constexpr uint32_t GERR_INITIATE_TRADE_S    = 169;

struct TRADESLOT {
  uint32_t          entry;      // 0: empty
  uint32_t          displayId;
  uint32_t          stackCount;
  uint32_t          value;
  uint64_t          guid;
};

// ---- life in the world ---------------------------------------------------------------------------
// Clears the state, installs the handlers of 275 and 276 and registers the console commands.
void             Trade_C_Initialize();
void             Trade_C_Shutdown();

// ---- queries -------------------------------------------------------------------------------------
uint64_t         TradeGetTarget();
bool             TradeIsActive();
bool             TradeIsPendingSelf();
uint32_t         TradeGetMoney();
uint32_t         TradeGetPartnerMoney();
uint32_t         TradeGetStateNumber(uint32_t side);
// False when the side's pending value is 0 or less; else the value and the other side's slot.
bool             TradeGetItemSlot(uint32_t side, int32_t* value, int32_t* slot);
// Null for a side or slot out of range.
const TRADESLOT* TradeGetSlot(uint32_t side, uint32_t slot);

// ---- requests ------------------------------------------------------------------------------------
void             TradeInitiate(uint32_t pendingSelf, uint64_t target);
void             TradeSendBegin();
void             TradeSendBusy();
void             TradeSendIgnore();
void             TradeSendAccept();
void             TradeSendUnaccept();
void             TradeSendCancel();
// Whether the request was sent: the player and the item must exist and the item be tradable.
bool             TradeSendSetItem(uint32_t bagSlot, uint32_t tradeSlot, uint64_t itemGUID, uint64_t containerGUID);
void             TradeSendClearItem(uint32_t tradeSlot);
void             TradeSendAddMoney(uint32_t amount);
void             TradeSendRemoveMoney(uint32_t amount);

// ---- server messages (installed by Trade_C_Initialize) -------------------------------------------
int              TradeHandleStatus  (void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
int              TradeHandleExtended(void* param, uint32_t msgId, uint32_t time, CDataStore* msg);
