// The trade window: not built yet. The declarations are the owner's;
// Standins/ItemUIStandin.cpp records each call.
#pragma once

#include <cstdint>

struct TOOLTIPITEMEXTRA;

namespace CGTradeFrame {
void OnItemChanged(uint64_t itemGUID);
// Clears the trade slot that holds the item (which sends the clear request).
void RemoveItem(uint64_t itemGUID);
// Copies the trade slots, pending slots and money and fires the script events for what changed.
void Refresh();
// Reacts to a trade status with the three values of status 12 (zeros otherwise).
void OnTradeStatus(uint32_t status, uint32_t value1, uint8_t flag, uint32_t value2);
// Whether the trade partner offers an item in slot 0..7.
bool IsPartnerSlotOffered(uint32_t slot);
uint64_t GetPartnerGUID();
// The game tooltip's items. The player's slot 0..7: its item's GUID (0 for none) and, for the item
// being enchanted, the proposed enchantment spell (else 0). The partner's slot 0..7: its item entry
// (0 for none) with its enchantments, creator and proposed enchantment in extra.
uint64_t GetTooltipPlayerItem(uint32_t slot, uint32_t* proposedEnchantSpell);
uint32_t GetTooltipTargetItem(uint32_t slot, TOOLTIPITEMEXTRA* extra);
}  // namespace CGTradeFrame
