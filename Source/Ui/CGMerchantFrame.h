// CGMerchantFrame: the vendor window. Holds the vendor's goods while the window is open, answers
// the scripts' questions about them, and buys and sells through the player. The containers, the
// paper doll and the bank ask it whether a vendor is open to sell or buy into a slot instead.
// Static state, main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t MERCHANT_MAX_GOODS = 128;

// One entry of a vendor's list, as the vendor list message carries it.
struct MERCHANTGOODS {
  uint32_t          merchantSlot;   // the vendor's item index
  uint32_t          itemId;
  uint32_t          displayId;
  int32_t           available;      // -1: unlimited
  int32_t           price;          // copper
  int32_t           unused;
  int32_t           stackCount;     // sold per purchase
};

namespace CGMerchantFrame {
void OnEnterWorld();
void OnLeaveWorld();
void RegisterScriptFunctions();
void UnregisterScriptFunctions();
// Closes the window when npc is its vendor; nonzero when it did.
int  CloseInteraction(uint64_t npc);

// Opens the window on the vendor with a copy of at most 128 goods (MERCHANT_SHOW).
void Open(const MERCHANTGOODS* goods, uint32_t count, uint64_t vendor);
// MERCHANT_CLOSED; a merchant item on the cursor is dropped from it.
void Close();
// The open vendor's entry with that merchant slot takes the count (MERCHANT_UPDATE); another
// vendor's update, or a slot not in the list, is ignored.
void UpdateAvailable(uint32_t merchantSlot, int32_t count, uint64_t vendor);
// Whether a vendor's window is open (a vendor is stored).
bool IsOpen();
// The vendor whose window is open, 0 while none is.
uint64_t GetVendorGUID();
uint32_t GetNumItems();
// The goods at a 0-based position, null outside the list.
const MERCHANTGOODS* GetGoods(uint32_t index);
}  // namespace CGMerchantFrame
