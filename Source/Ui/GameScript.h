// GameScript: the game interface's general script functions (settings, cursor and money, target
// and movement, party, guild, channel and trade requests, reports), one counted table registered
// at interface load as the game functions' module row. They live with the world frame
// (Ui/WorldFrame/GameScript.cpp), which links the objects and services they call.
// Main thread only.
#pragma once

#include <cstdint>

constexpr uint32_t GAMESCRIPT_FUNCTIONS = 126;

// A name that a later table took over (chat's JoinChannelByName) is left to that table.
void        GameScriptRegisterFunctions  ();
void        GameScriptUnregisterFunctions();

// The table's names in registration order (tests).
const char* GameScriptFunctionName       (uint32_t index);

// The money text "gold silver copper" as copper: one number is copper, two silver and copper.
// False when it holds no number, a number of more than ten digits or a total past 32 bits.
bool        GameScriptParseMoney         (const char* text, uint32_t* copper);
