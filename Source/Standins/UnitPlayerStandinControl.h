// The unit and player stand-ins' answers, for tests, with the owner's interface they stand in for
// (Object/ObjectClient: CGUnit_C.h, CGPlayer_C.h, PlayerGM_C.h, UnitEffects.h).
#pragma once

#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/PlayerGM_C.h"
#include "Object/ObjectClient/UnitEffects.h"

#include <cstdint>

// The stand-in's faction reactions (every other faction template is neutral, 3).
void UnitStandinSetReaction(uint32_t factionTemplate, int reaction);

// The model file the stand-in's units and players load ("": none).
extern const char* g_unitStandinModelName;

// CanUseItem's answer and error (1, 297 by default).
extern int      g_playerStandinCanUseItem;
extern uint32_t g_playerStandinUseError;
// The watch request's state as PlayerGMWatchBy* leave it.
extern int      g_playerStandinWatchPending;
