// The name cache as the targets that wait for names drive it: its queries are recorded instead of
// sent, GUIDs 1..7 are answered with a name and the others are never found.
#pragma once

#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"

#include <cstdint>
#include <cstring>
#include <vector>

inline std::vector<uint64_t>& FuzzNamesAsked() {   // queries not answered yet
  static std::vector<uint64_t> s_asked;
  return s_asked;
}

// Installs the recorder as the caches' services.
inline void FuzzNamesStart() {
  static constexpr DBCACHESERVICES s_services = {
      [](CDataStore* msg) {
        uint32_t id   = 0;
        uint64_t guid = 0;
        msg->Get(id).Get(guid);
        FuzzNamesAsked().push_back(guid);
      },
      [](uint32_t, DBCACHEMSGHANDLER, void*) {}, [](uint32_t) {}};
  DBCacheSetServices(&s_services);
}

inline void FuzzNameAnswer(uint64_t guid, const char* name) {
  if (guid >= 8) {
    g_nameCache.RecordNotFound(guid);
    return;
  }
  NameCache record;
  record.m_guid = guid;
  strcpy(record.m_name, name);
  g_nameCache.StoreRecord(record, guid);
}

// The known names at once.
inline void FuzzNamesAnswerKnown(const char* name) {
  for (uint64_t guid = 1; guid < 8; ++guid)
    FuzzNameAnswer(guid, name);
}

// Every query asked so far; those the answers raise wait for the next call.
inline void FuzzNamesAnswerAsked(const char* name) {
  std::vector<uint64_t> asked;
  asked.swap(FuzzNamesAsked());
  for (uint64_t guid : asked)
    FuzzNameAnswer(guid, name);
}
