/*
 * Forwards the retry straight to PlayerGMRepeatWatch and adds nothing itself.
 */
#include "Game/GameClient/ZoneDebug.h"

#include "Object/ObjectClient/PlayerGM_C.h"

void PlayerGMWatchRetry() { PlayerGMRepeatWatch(); }
