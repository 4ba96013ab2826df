// Owner: Source/DB/DBClient/DBCache.cpp
#include "DB/DBClient/DBCache.h"
#include "Standins/DBCacheStandinControl.h"
#include "Standins/Standins.h"

#include <cinttypes>
#include <cstring>
#include <map>
#include <string>
#include <vector>

void DBCacheLoadAll()            { StandinsRecord("DBCacheLoadAll"); }
void DBCacheRegisterHandlers()   { StandinsRecord("DBCacheRegisterHandlers"); }
void DBCacheUnregisterHandlers() { StandinsRecord("DBCacheUnregisterHandlers"); }
void DBCacheSaveAll()            { StandinsRecord("DBCacheSaveAll"); }

// ---- the player-name cache --------------------------------------------------------------------
DBCache<NameCache, uint64_t, CHashKeyGUID> g_nameCache;

namespace {

struct WAITER {
  uint64_t            key;
  uint64_t            guid;
  DBCACHECALLBACKPROC callback;
  void*               param;
};

struct NAMESTATE {
  std::map<uint64_t, std::string> server;    // what the server would answer; absent: not found
  std::map<uint64_t, NameCache>   cached;    // nodes never move, so record pointers stay valid
  std::vector<WAITER>             waiting;
  bool                            deferred      = false;
  bool                            serving      = false;   // a test plays the server
  bool                            keepCancelled = false;
};

NAMESTATE& State() {
  static NAMESTATE s_state;
  return s_state;
}

NameCache* Cache(uint64_t guid, const std::string& name) {
  NameCache& record = State().cached[guid];
  memset(&record, 0, sizeof record);
  record.m_guid = guid;
  strncpy(record.m_name, name.c_str(), sizeof record.m_name - 1);
  return &record;
}

}  // namespace

template <>
NameCache* DBCache<NameCache, uint64_t, CHashKeyGUID>::GetRecord(uint64_t key, const uint64_t* guid,
                                                                DBCACHECALLBACKPROC callback, void* param) {
  NAMESTATE& s = State();
  StandinsRecord("DBCache<NameCache>::GetRecord(0x%016" PRIX64 ")", key);
  if (!key)
    return nullptr;
  auto cached = s.cached.find(key);
  if (cached != s.cached.end())
    return &cached->second;
  auto known = s.server.find(key);
  if (!s.deferred && known != s.server.end())
    return Cache(key, known->second);
  if (callback && s.serving)   // without a test playing the server nothing would ever answer
    s.waiting.push_back({key, guid ? *guid : 0, callback, param});
  return nullptr;
}

template <>
void DBCache<NameCache, uint64_t, CHashKeyGUID>::CancelCallback(uint64_t key, DBCACHECALLBACKPROC callback,
                                                               void* param) {
  NAMESTATE& s = State();
  StandinsRecord("DBCache<NameCache>::CancelCallback");
  if (s.keepCancelled)
    return;
  std::erase_if(s.waiting, [&](const WAITER& w) { return w.key == key && w.callback == callback && w.param == param; });
}

void DBCacheStandinSetName(uint64_t guid, const char* name) {
  State().serving = true;
  if (name)
    State().server[guid] = name;
  else
    State().server.erase(guid);
}

void   DBCacheStandinSetDeferred(bool deferred)  { State().deferred = deferred, State().serving = true; }
void   DBCacheStandinKeepCancelled(bool keep)    { State().keepCancelled = keep, State().serving = true; }
size_t DBCacheStandinWaiting()                   { return State().waiting.size(); }

void DBCacheStandinDeliver() {
  NAMESTATE&          s = State();
  std::vector<WAITER> batch;
  batch.swap(s.waiting);
  for (WAITER& w : batch) {
    auto known = s.server.find(w.key);
    if (known != s.server.end())
      Cache(w.key, known->second);
    w.callback((uint32_t)w.key, &w.guid, w.param, known != s.server.end());
  }
}

void DBCacheStandinReset() {
  State().serving = true;
  NAMESTATE& s = State();
  s.server.clear();
  s.cached.clear();
  s.waiting.clear();
  s.deferred      = false;
  s.keepCancelled = false;
}
