// The game interface and its script events: not built yet. The declarations are the owner's; GameUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGGameUI {
void RegisterFrameTypes();
void RequestReload();
// The GUID of the player's current target, 0 when none.
uint64_t GetLockedTarget();
}  // namespace CGGameUI

// The stand-in's current target.
extern uint64_t g_gameUIStandinTarget;

namespace CGScriptEvents {
void InitEventNames();
}  // namespace CGScriptEvents
