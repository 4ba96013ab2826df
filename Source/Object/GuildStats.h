// GuildStats_C: a guild's name and tabard, keyed by the guild id.
#pragma once

#include <cstdint>

class CDataStore;

constexpr uint32_t GUILDSTATS_NAME_CHARS = 24;   // at most 23 characters and the NUL
constexpr int32_t  GUILDSTATS_NO_TABARD  = -1;   // a tabard value not chosen

struct GuildStats_C {
  static constexpr uint32_t FILE_RECORD_SIZE = 48;
  static constexpr uint32_t FILE_VERSION     = 0;

  // Both assert "msg" for a null store. Read is false (unchanged) when the store fails.
  bool                  Read (CDataStore* msg);
  void                  Write(CDataStore* msg) const;
  // Whether every tabard value is chosen.
  bool                  HasTabard() const;

  uint32_t              m_guildId                       = 0;
  char                  m_name[GUILDSTATS_NAME_CHARS]   = {};
  int32_t               m_emblemStyle                   = 0;
  int32_t               m_emblemColor                   = 0;
  int32_t               m_borderStyle                   = 0;
  int32_t               m_borderColor                   = 0;
  int32_t               m_background                    = 0;
};
static_assert(sizeof(GuildStats_C) == 48);
