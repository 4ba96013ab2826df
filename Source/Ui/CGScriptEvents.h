// The game interface's script events: not built yet. The declaration is the owner's;
// Standins/GameUIStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGScriptEvents {
void InitEventNames();
// A unit event for the tokens that name the unit ("player", "target", "party1" ...).
void SignalUnitEvent(uint64_t guid, uint32_t event);
// A game event by its index in the game's event table, with one unit token argument or none
// (the game interface owns the table; no event is raised before it loads it).
void SignalEvent(uint32_t event, const char* unitToken = nullptr);
}  // namespace CGScriptEvents
