#include "Game/GameClient/ZoneDebug.h"

#include "Object/ObjectClient/PlayerGM_C.h"

void PlayerGMWatchRetry() {
  if (PlayerGMWatchIsPending())
    return;
  if (uint64_t guid = PlayerGMWatchGetGUID())
    PlayerGMWatchByGUID(guid);
  else
    PlayerGMWatchByName(PlayerGMWatchGetName());
}
