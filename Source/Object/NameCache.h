// NameCache: one player's name, keyed by the player's GUID. The server's answer carries the
// first five fields; the cache file adds the one byte of value 6.
#pragma once

#include <cstdint>

class CDataStore;

constexpr uint32_t NAMECACHE_NAME_CHARS = 48;   // at most 47 characters and the NUL

struct NameCache {
  static constexpr uint32_t FILE_RECORD_SIZE = 72;
  static constexpr uint32_t FILE_VERSION     = 4;

  bool                  Read (CDataStore* store);      // the file form; false (unchanged) on failure
  void                  Write(CDataStore* store) const;

  uint64_t              m_guid                          = 0;
  char                  m_name[NAMECACHE_NAME_CHARS]    = {};
  uint32_t              m_race                          = 0;
  uint32_t              m_gender                        = 0;   // 1: female
  uint32_t              m_value5                        = 0;
  uint8_t               m_value6                        = 0;
};
