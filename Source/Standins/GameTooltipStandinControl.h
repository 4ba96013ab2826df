// The tooltip stand-in's state, for tests (Ui/CGTooltip.h declares the owner's functions).
#pragma once

#include "Ui/CGTooltip.h"

#include <cstdint>

// What CGTooltip::GetDebugUnit answers; ClearDebugUnit sets it to 0.
extern uint64_t g_tooltipStandinUnit;
