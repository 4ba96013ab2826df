// The player actions stand-in's answers, for tests, with the owner's interface it stands in for
// (Object/ObjectClient/CGPlayer_C.h).
#pragma once

#include "Object/ObjectClient/CGPlayer_C.h"

#include <cstdint>

// CanUseItem's answer and error (1, 297 by default).
extern int      g_playerStandinCanUseItem;
extern uint32_t g_playerStandinUseError;
