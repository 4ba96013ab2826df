// The game master's watch of another player: not built yet. The declarations are the owner's;
// Standins/PlayerStandin.cpp records each call.
#pragma once

#include <cstdint>

struct EvtIdleData;

void PlayerGM_C_Idle(const EvtIdleData* data);
// Each sends its own message.
void PlayerGMWatchByName(const char* name);
void PlayerGMWatchByGUID(uint64_t guid);
void PlayerGMWatchStop();
// The stored watch request: pending until the server answers it.
int         PlayerGMWatchIsPending();
uint64_t    PlayerGMWatchGetGUID();
const char* PlayerGMWatchGetName();
