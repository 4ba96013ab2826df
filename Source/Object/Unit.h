// Unit: which stand-state changes a unit may ask the server for.
#pragma once

#include <cstdint>

constexpr uint32_t UNIT_NUMSTANDSTATES = 9;
constexpr uint32_t UNIT_FIRSTCHAIRSIT  = 4;   // 4..6: sitting on a chair, never asked for
constexpr uint32_t UNIT_LASTCHAIRSIT   = 6;

// Whether a unit standing in oldState may ask for newState. oldState comes from the unit's
// fields (the server's): 9 or more answers 0 with a log line. newState comes from the program:
// 9 or more is the assertion "newState < UNIT_NUMSTANDSTATES".
uint32_t                CanChangeStandState(uint32_t oldState, uint32_t newState);
