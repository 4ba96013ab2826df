// The item builder's cache replies (CGTooltip::SetItem, TooltipItem.cpp). A build that waits for
// the item's record, a charter's petition or a creator's name rebuilds the remembered item
// (entry, item GUID, nameOnly, flag; no query identity, no extra record) when that reply arrives
// and the tooltip exists; failures and replies for other keys are ignored. Main thread only.
#pragma once

// Withdraws the pending item, petition and name replies of the last build (the tooltip's
// SetOwner, the interface's unload).
void TooltipItemCancelQueries();
