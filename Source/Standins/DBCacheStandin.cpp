// Owner: Source/DB/DBClient/DBCache.cpp
#include "DB/DBClient/DBCache.h"
#include "Standins/DBCacheStandinControl.h"
#include "Standins/Standins.h"

#include <cinttypes>
#include <cstring>
#include <map>
#include <string>
#include <vector>

// Plays the name and guild query caches from memory, with a test acting as the server. A lookup
// returns a cached record or null, and a miss with a callback joins a waiting list once a test has
// called one of that cache's setup functions. The deliver functions then cache what the server map
// knows and run the callbacks. Known names can also be answered at once, while known guilds always
// wait for a delivery. The load, save and handler calls are only recorded.
void DBCacheLoadAll()            { StandinsRecord("DBCacheLoadAll"); }
void DBCacheRegisterHandlers()   { StandinsRecord("DBCacheRegisterHandlers"); }
void DBCacheUnregisterHandlers() { StandinsRecord("DBCacheUnregisterHandlers"); }
void DBCacheSaveAll()            { StandinsRecord("DBCacheSaveAll"); }

// ---- the player-name cache --------------------------------------------------------------------
DBCache<NameCache, uint64_t, CHashKeyGUID> g_nameCache;

namespace {

// One caller waiting for an answer, used by both caches; guild ids are widened to 64 bits. The
// caller's GUID is copied, so its pointer need not outlive the request.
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

// Built on first use, so it is ready even when called while other globals are being constructed.
NAMESTATE& State() {
  static NAMESTATE s_state;
  return s_state;
}

// Fills the cached record in place, so a pointer returned earlier sees the new name. Clearing
// first zeroes the other fields and guarantees the terminator, as the copy stops one byte short of
// the array.
NameCache* Cache(uint64_t guid, const std::string& name) {
  NameCache& record = State().cached[guid];
  memset(&record, 0, sizeof record);
  record.m_guid = guid;
  strncpy(record.m_name, name.c_str(), sizeof record.m_name - 1);
  return &record;
}

}  // namespace

// Tries the cache, then the server map, then the waiting list. With deferral off and 5 known as
// "Ann", asking for 5 returns the record at once and never runs the callback. Asking for an
// unknown 6 returns null and waits. Key 0 is recorded but never waits.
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
  // Deferral holds back only names not yet cached; cached ones were returned above.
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
  // Key, callback and parameter must all match, so other callers waiting for the same player stay.
  // Identical requests are all removed together.
  std::erase_if(s.waiting, [&](const WAITER& w) { return w.key == key && w.callback == callback && w.param == param; });
}

// Changes only the server's answer: a record already cached keeps its old name until a delivery
// for that player or a reset.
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
  // Empties the list before any callback runs, so a callback may ask again without disturbing this
  // loop. Its new request waits for the next delivery.
  batch.swap(s.waiting);
  for (WAITER& w : batch) {
    auto known = s.server.find(w.key);
    // Cached before the callback, so a GetRecord for this key from inside it finds the record.
    if (known != s.server.end())
      Cache(w.key, known->second);
    // The key loses its high half: 0x0000000100000005 arrives as 5, so a full GUID must come
    // through the second argument. That pointer is valid only during the callback.
    w.callback((uint32_t)w.key, &w.guid, w.param, known != s.server.end());
  }
}

// Ends the life of every record pointer GetRecord has returned. Serving stays on, so later misses
// with a callback still wait.
void DBCacheStandinReset() {
  State().serving = true;
  NAMESTATE& s = State();
  s.server.clear();
  s.cached.clear();
  s.waiting.clear();
  s.deferred      = false;
  s.keepCancelled = false;
}

// ---- the guild cache --------------------------------------------------------------------------------
DBCache<GuildStats_C, uint32_t, HASHKEY_DWORD> g_guildStatsCache;

namespace {

// Kept apart from the names, so resetting or delivering one cache leaves the other untouched.
struct GUILDSTATE {
  std::map<uint32_t, GuildStats_C> server;   // what the server would answer
  std::map<uint32_t, GuildStats_C> cached;
  std::vector<WAITER>              waiting;
  bool                             serving = false;
};

GUILDSTATE& Guilds() {
  static GUILDSTATE s_guilds;
  return s_guilds;
}

}  // namespace

// Never looks at the server map: a guild set by a test still returns null until
// DBCacheStandinDeliverGuilds copies it into the cache.
template <>
GuildStats_C* DBCache<GuildStats_C, uint32_t, HASHKEY_DWORD>::GetRecord(uint32_t key, const uint64_t* guid,
                                                                     DBCACHECALLBACKPROC callback, void* param) {
  GUILDSTATE& s = Guilds();
  StandinsRecord("DBCache<GuildStats_C>::GetRecord(%u)", key);
  auto cached = s.cached.find(key);
  if (cached != s.cached.end())
    return &cached->second;
  if (callback && s.serving)
    s.waiting.push_back({key, guid ? *guid : 0, callback, param});
  return nullptr;
}

template <>
void DBCache<GuildStats_C, uint32_t, HASHKEY_DWORD>::CancelCallback(uint32_t key, DBCACHECALLBACKPROC callback,
                                                                  void* param) {
  StandinsRecord("DBCache<GuildStats_C>::CancelCallback");
  std::erase_if(Guilds().waiting,
                [&](const WAITER& w) { return w.key == key && w.callback == callback && w.param == param; });
}

// Reads exactly five values; {1, 2, 3, 4, 5} gives emblem style 1 and background 5. Setting a
// guild again replaces the server's record but not the cached copy.
void DBCacheStandinSetGuild(uint32_t guildId, const int32_t values[5]) {
  GUILDSTATE&   s = Guilds();
  GuildStats_C& r = s.server[guildId];
  s.serving       = true;
  memset(&r, 0, sizeof r);
  r.m_guildId     = guildId;
  r.m_emblemStyle = values[0], r.m_emblemColor = values[1], r.m_borderStyle = values[2];
  r.m_borderColor = values[3], r.m_background = values[4];
}

void DBCacheStandinDeliverGuilds() {
  GUILDSTATE&         s = Guilds();
  std::vector<WAITER> batch;
  batch.swap(s.waiting);
  // All known guilds are cached before the first callback, so a callback can look up any of them,
  // not just its own. Guilds nobody asked for are cached too.
  for (const auto& known : s.server)
    s.cached[known.first] = known.second;
  for (WAITER& w : batch)
    w.callback((uint32_t)w.key, &w.guid, w.param, s.cached.count((uint32_t)w.key) != 0);
}

void DBCacheStandinResetGuilds() {
  GUILDSTATE& s = Guilds();
  s.server.clear();
  s.cached.clear();
  s.waiting.clear();
  s.serving = true;
}
