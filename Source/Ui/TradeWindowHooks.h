// TradeWindowHooks: what the vendor and trade windows ask of the active player, its items, the
// trade object and the spell caster above the interface. The client installs the answers at
// start-up (ClientInstallTradeWindowHooks); a hook that is not installed answers "none": no
// player, no trade, nothing sent. Main thread only.
#pragma once

#include <cstdint>

class CGObject_C;
struct ItemStats_C;

// One slot of the trade partner's side as the trade object reports it.
struct TRADEPARTNERSLOT {
  uint32_t entry;       // 0: empty
  uint32_t displayId;
  uint32_t count;
  uint32_t value;
};

struct TRADEWINDOWHOOKS {
  // the active player: coinage, whether it may use the item (1 without a player), its requests
  uint32_t    (*PlayerCoinage)    ();
  int         (*CanUseItem)       (const ItemStats_C* record);
  void        (*SellItem)         (uint64_t vendor, uint64_t item, uint32_t count);        // 368
  void        (*BuyItem)          (uint64_t vendor, uint32_t entry, uint32_t count);       // 370
  // the player's bag index of a container (255: its own list)
  uint32_t    (*BagIndex)         (uint64_t containerGUID);
  // an item in view
  uint32_t    (*ItemEntry)        (CGObject_C* item);
  uint32_t    (*ItemStackCount)   (CGObject_C* item);
  int         (*ItemIsBound)      (CGObject_C* item);
  int         (*ItemIsFilledBag)  (CGObject_C* item);      // a container holding anything
  const char* (*ItemInventoryIcon)(CGObject_C* item);
  // the trade object; side 0 the player, 1 the partner
  uint64_t    (*TradeTarget)      ();
  int         (*TradeIsActive)    ();
  int         (*TradeIsPendingSelf)();
  uint32_t    (*TradeMoney)       (uint32_t side);
  int32_t     (*TradeMarkedSlot)  (uint32_t side);          // -1: none
  int         (*TradePartnerSlot) (uint32_t slot, TRADEPARTNERSLOT* out);   // 0 for a slot past 7
  void        (*TradeSendBegin)   ();                       // 266
  void        (*TradeSendBusy)    ();                       // 267
  void        (*TradeSendIgnore)  ();                       // 268
  void        (*TradeSendAccept)  ();                       // 269 with the state counter
  void        (*TradeSendUnaccept)();                       // 270
  // 272; 0 when the trade object refuses (no player, no item, an item that cannot be traded)
  int         (*TradeSendSetItem) (uint32_t bagSlot, uint32_t tradeSlot, uint64_t item, uint64_t container);
  void        (*TradeSendClearItem)(uint32_t tradeSlot);    // 273
  void        (*TradeSendAddMoney)(uint32_t amount);        // 274 with the new total
  void        (*TradeSendRemoveMoney)(uint32_t amount);
  int         (*IsIgnored)        (uint64_t guid);
  uint32_t    (*InventoryResultError)(uint32_t result);     // the game error of an inventory result
  // the spell waiting for an item target takes the partner's item in that slot; 0 when none waits
  int         (*SpellTargetTradeSlot)(int32_t slot);
};

// The non-null members replace the installed ones; null restores every default.
void                    TradeWindowSetHooks(const TRADEWINDOWHOOKS* hooks);
const TRADEWINDOWHOOKS& TradeWindowHooks();
