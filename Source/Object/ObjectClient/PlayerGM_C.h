// The game master's watch of another player (PlayerGM_C.cpp): the requests the game-master
// console commands send, the per-frame update of the client's idle handler, and the stored
// request. The server's answers (messages 470, 473, 474) are handled while the player module runs.
#pragma once

#include <cstdint>

struct EvtIdleData;

// Every frame: carries the hidden real player along with the watched one.
void        PlayerGMUpdate        (const EvtIdleData* data);
// Each sends its own message 470.
void        PlayerGMWatchByName   (const char* name);
void        PlayerGMWatchByGUID   (uint64_t guid);
void        PlayerGMWatchStop     ();
// The last request again, unless one is unanswered or one was repeated in the last 500 ms.
void        PlayerGMRepeatWatch   ();
// The stored watch request: pending until the server answers it.
int         PlayerGMWatchIsPending();
uint64_t    PlayerGMWatchGetGUID  ();
const char* PlayerGMWatchGetName  ();
// The player being watched, 0 when none.
uint64_t    PlayerGMWatchedGUID   ();
