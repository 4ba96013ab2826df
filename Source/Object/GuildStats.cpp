/*
 * Reads and writes a guild record as id, name and five tabard values, after a null check on the
 * store that raises a fatal error.
 */
#include "Object/GuildStats.h"

#include "Base/CDataStore.h"
#include "YErr.h"

#include <initializer_list>

namespace {

bool CheckStore(const CDataStore* msg) {
  if (msg)
    return true;
  YErrSetFatalLocation(__FILE__, __LINE__);
  YErrFatal("%s", "msg");
  // Should YErrFatal return, the callers leave without using the store.
  return false;
}

}  // namespace

bool GuildStats_C::Read(CDataStore* msg) {
  if (!CheckStore(msg))
    return false;
  GuildStats_C r;
  msg->Get(r.m_guildId).GetString(r.m_name, sizeof r.m_name);
  msg->Get(r.m_emblemStyle).Get(r.m_emblemColor).Get(r.m_borderStyle).Get(r.m_borderColor).Get(r.m_background);
  if (!msg->IsValid())
    return false;
  *this = r;
  return true;
}

void GuildStats_C::Write(CDataStore* msg) const {
  if (!CheckStore(msg))
    return;
  msg->Put(m_guildId).Put(m_name);
  msg->Put(m_emblemStyle).Put(m_emblemColor).Put(m_borderStyle).Put(m_borderColor).Put(m_background);
}

bool GuildStats_C::HasTabard() const {
  // A single -1 means no tabard; 0 counts as chosen, so a default record has one.
  for (int32_t v : {m_emblemStyle, m_emblemColor, m_borderStyle, m_borderColor, m_background})
    if (v == GUILDSTATS_NO_TABARD)
      return false;
  return true;
}
