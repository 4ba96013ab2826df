/*
 * Answers tabard queries from the guild record cache. The outputs are first set to -1, then the
 * record is looked up, and the five values are copied out only if it is present and has a tabard.
 */
#include "Game/GuildTabard.h"

#include "DB/DBClient/DBCaches.h"

namespace {

// The caller's callback travels as the cache's parameter.
void TabardRecordArrived(uint32_t key, const uint64_t*, void* param, bool found) {
  GUILDTABARDCALLBACK callback = reinterpret_cast<GUILDTABARDCALLBACK>(param);
  if (callback)
    callback(key, found ? 1 : 0);
}

}  // namespace

int GuildGetTabardInfo(uint32_t guildId, GUILDTABARDCALLBACK callback, int32_t* emblemStyle, int32_t* emblemColor,
                       int32_t* borderStyle, int32_t* borderColor, int32_t* background) {
  int32_t* out[5] = {emblemStyle, emblemColor, borderStyle, borderColor, background};
  for (int32_t* o : out)
    if (o)
      *o = -1;
  // Without a callback the cache gets a null function too, so TabardRecordArrived is passed only
  // when there is someone to tell.
  const GuildStats_C* record =
      g_guildInfoCache.GetRecord((int32_t)guildId, nullptr, callback ? TabardRecordArrived : nullptr,
                                 reinterpret_cast<void*>(callback));
  if (!record)
    return 0;
  const int32_t values[5] = {record->m_emblemStyle, record->m_emblemColor, record->m_borderStyle,
                             record->m_borderColor, record->m_background};
  // The caller sees the same as for a missing record: 0, and outputs still at -1.
  if (!record->HasTabard())
    return 0;
  for (uint32_t i = 0; i < 5; ++i)
    if (out[i])
      *out[i] = values[i];
  return 1;
}

uint32_t GuildGetTabardCreationCost() { return GUILD_TABARD_CREATION_COST; }
