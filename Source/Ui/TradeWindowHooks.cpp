/*
 * Keeps the table of function pointers that vendor and trade window code calls, filled with
 * neutral answers until others are installed. Installing resets the table to those answers before
 * merging the given hooks, so hooks from an earlier call do not outlast a later one.
 */
#include "Ui/TradeWindowHooks.h"

#include "Ui/HookTable.h"

#include <cstddef>

namespace {

// No player, no items, no trade: nothing is sent and nothing is refused silently as done.
const TRADEWINDOWHOOKS s_defaults = {
    [] { return 0u; },
    [](const ItemStats_C*) { return 1; },
    [](uint64_t, uint64_t, uint32_t) {},
    [](uint64_t, uint32_t, uint32_t) {},
    [](uint64_t) { return 255u; },
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*) { return 0; },
    [](CGObject_C*) { return 0; },
    [](CGObject_C*) { return (const char*)nullptr; },
    [] { return (uint64_t)0; },
    [] { return 0; },
    [] { return 0; },
    [](uint32_t) { return 0u; },
    [](uint32_t) { return (int32_t)-1; },
    [](uint32_t, TRADEPARTNERSLOT* out) {
      *out = TRADEPARTNERSLOT{};
      // The slot was zeroed first, so a caller that ignores this 0 still reads entry 0, an empty
      // slot.
      return 0;
    },
    [] {},
    [] {},
    [] {},
    [] {},
    [] {},
    [](uint32_t, uint32_t, uint64_t, uint64_t) { return 0; },
    [](uint32_t) {},
    [](uint32_t) {},
    [](uint32_t) {},
    [](uint64_t) { return 0; },
    [](uint32_t) { return 0u; },
    [](int32_t) { return 0; },
};


TRADEWINDOWHOOKS s_hooks = s_defaults;

}  // namespace

void TradeWindowSetHooks(const TRADEWINDOWHOOKS* hooks) {
  s_hooks = s_defaults;
  if (!hooks)
    return;
  HookTableMerge(&s_hooks, *hooks);
}

const TRADEWINDOWHOOKS& TradeWindowHooks() { return s_hooks; }
