// The player stand-ins' answers, for tests, with the owner's interface they stand in for
// (Object/ObjectClient: CGPlayer_C.h, PlayerGM_C.h).
#pragma once

#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/PlayerGM_C.h"

#include <cstdint>

// CanUseItem's answer and error (1, 297 by default).
extern int      g_playerStandinCanUseItem;
extern uint32_t g_playerStandinUseError;
// The watch request's state as PlayerGMWatchBy* leave it.
extern int      g_playerStandinWatchPending;
