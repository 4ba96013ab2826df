// The vendor window: not built yet. The declarations are the owner's;
// Standins/TradeCombatWindowsStandin.cpp records each call.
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
// Opens the window on the vendor with a copy of the goods (MERCHANT_SHOW).
void Open(const MERCHANTGOODS* goods, uint32_t count, uint64_t vendor);
// The vendor's entry with that merchant slot takes the count (MERCHANT_UPDATE).
void UpdateAvailable(uint32_t merchantSlot, int32_t count, uint64_t vendor);
// Whether a vendor's window is open (a vendor is stored).
bool IsOpen();
// The vendor whose window is open, 0 while none is.
uint64_t GetVendorGUID();
}  // namespace CGMerchantFrame
