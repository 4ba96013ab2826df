// CGTradeFrame: the player-to-player trade window. Eight slots on each side, the money offered on
// each side and the two accept marks; it follows the trade status and contents the trade object
// reports, mirrors the partner's side for the scripts and sends the player's changes through the
// trade object (TradeWindowHooks). Static state, main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t TRADE_WINDOW_SLOTS = 8;

struct TOOLTIPITEMEXTRA;

namespace CGTradeFrame {
void OnEnterWorld();
void OnLeaveWorld();
void RegisterScriptFunctions();
void UnregisterScriptFunctions();
// Closes the window when npc is the partner; nonzero when it did.
int  CloseInteraction(uint64_t npc);

// Partner 0 closes (TRADE_CLOSED when a partner was stored) and sends the cancel; otherwise the
// window opens on the partner (TRADE_SHOW).
void Open(uint64_t partner);
// The trade status the server reported, with the inventory result and flag of status 12.
void OnStatus(uint32_t status, uint32_t result, uint32_t flag);
// The trade contents changed: the accept marks are cleared and the changed slots, marks and
// money are signalled.
void Update();
void SetAccepted(int accepted);
void SetTargetAccepted(int accepted);
// Item 0 clears the slot; otherwise the item is offered in it.
void SetItem(uint32_t tradeSlot, uint32_t bagIndex, uint64_t item, uint64_t container, uint32_t slot);
// The same; false when the trade object refused the offer (nothing stored, nothing signalled).
bool SetItemChecked(uint32_t tradeSlot, uint32_t bagIndex, uint64_t item, uint64_t container, uint32_t slot);
// The player's trade slot holding the item is cleared, or offered again.
void OnItemRemoved(uint64_t item);
void OnItemChanged(uint64_t item);
void UnlockItems();
// Whether the trade partner offers an item in slot 0..7.
bool IsPartnerSlotOffered(uint32_t slot);
uint64_t GetPartnerGUID();
// The game tooltip's items. The player's slot 0..7: its item's GUID (0 for none) and the
// enchantment proposed for it (0: the trade object reports none). The partner's slot 0..7: its
// item entry (0 for none); extra is emptied, as the trade object reports no enchantments,
// creator or proposed enchantment of the partner's items.
uint64_t GetTooltipPlayerItem(uint32_t slot, uint32_t* proposedEnchantSpell);
uint32_t GetTooltipTargetItem(uint32_t slot, TOOLTIPITEMEXTRA* extra);
}  // namespace CGTradeFrame
