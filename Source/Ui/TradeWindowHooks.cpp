#include "Ui/TradeWindowHooks.h"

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

constexpr size_t HOOK_COUNT = sizeof(TRADEWINDOWHOOKS) / sizeof(void (*)());
static_assert(sizeof(TRADEWINDOWHOOKS) == HOOK_COUNT * sizeof(void (*)()), "TRADEWINDOWHOOKS holds function pointers only");

TRADEWINDOWHOOKS s_hooks = s_defaults;

}  // namespace

void TradeWindowSetHooks(const TRADEWINDOWHOOKS* hooks) {
  s_hooks = s_defaults;
  if (!hooks)
    return;
  using PROC         = void (*)();
  const PROC* given  = reinterpret_cast<const PROC*>(hooks);
  PROC*       merged = reinterpret_cast<PROC*>(&s_hooks);
  for (size_t i = 0; i < HOOK_COUNT; ++i)
    if (given[i])
      merged[i] = given[i];
}

const TRADEWINDOWHOOKS& TradeWindowHooks() { return s_hooks; }
