#include "Game/GameClient/ZoneDebug.h"

#include "Base/CDataStore.h"
#include "Object/ObjectClient/PlayerGM_C.h"
#include "YErr.h"

#include <cstring>

bool GuildStatsRead(GuildStats_C* record, CDataStore* msg) {
  YPARAMCHECK(msg, "msg");
  GuildStats_C r = {};
  msg->Get(r.m_guildId);
  msg->GetString(r.m_name, GUILDSTATS_NAME_CHARS);
  msg->Get(r.m_emblemStyle).Get(r.m_emblemColor).Get(r.m_borderStyle).Get(r.m_borderColor).Get(r.m_background);
  if (!msg->IsValid()) {
    memset(record, 0, sizeof *record);
    return false;
  }
  *record = r;
  return true;
}

void PlayerGMWatchRetry() {
  if (PlayerGMWatchIsPending())
    return;
  if (uint64_t guid = PlayerGMWatchGetGUID())
    PlayerGMWatchByGUID(guid);
  else
    PlayerGMWatchByName(PlayerGMWatchGetName());
}
