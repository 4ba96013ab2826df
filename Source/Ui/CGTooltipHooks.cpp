// The lower modules' way to the game tooltip; the world frame's module installs the members.
#include "Ui/CGTooltip.h"
#include "Ui/HookTable.h"

#include <cstddef>

namespace {
const TOOLTIPHOOKS s_defaults = {};
}  // namespace

TOOLTIPHOOKS g_tooltipHooks = s_defaults;

void TooltipSetHooks(const TOOLTIPHOOKS* hooks) {
  if (!hooks) {
    g_tooltipHooks = s_defaults;
    return;
  }
  // Member by member: a null member keeps what is installed.
  HookTableMerge(&g_tooltipHooks, *hooks);
}
