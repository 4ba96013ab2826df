// The lower modules' way to the game tooltip; the world frame's module installs the members.
#include "Ui/CGTooltip.h"

#include <cstddef>

namespace {
const TOOLTIPHOOKS s_defaults = {};
constexpr size_t   HOOK_COUNT = sizeof(TOOLTIPHOOKS) / sizeof(void (*)());
}  // namespace

TOOLTIPHOOKS g_tooltipHooks = s_defaults;

void TooltipSetHooks(const TOOLTIPHOOKS* hooks) {
  if (!hooks) {
    g_tooltipHooks = s_defaults;
    return;
  }
  // Member by member: a null member keeps what is installed.
  using PROC         = void (*)();
  const PROC* given  = reinterpret_cast<const PROC*>(hooks);
  PROC*       merged = reinterpret_cast<PROC*>(&g_tooltipHooks);
  for (size_t i = 0; i < HOOK_COUNT; ++i)
    if (given[i])
      merged[i] = given[i];
}
