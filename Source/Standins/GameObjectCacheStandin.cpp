// Owner: Source/DB/DBClient/DBCache.cpp
#include "DB/DBClient/DBCache.h"
#include "Standins/GameObjectCacheStandinControl.h"
#include "Standins/Standins.h"

#include <map>
#include <vector>

// Answers game-object queries from records a test sets. GetRecord looks in the cache, then in the
// server map, and otherwise queues the callback for GameObjectCacheStandinDeliver. All functions
// share one state, and callbacks start to queue once a test has called one of the control
// functions.
DBCache<GameObjectStats_C, int32_t, CHashKeyInt> g_gameObjectCache;

namespace {

struct WAITER {
  int32_t             key;
  uint64_t            guid;
  DBCACHECALLBACKPROC callback;
  void*               param;
};

// The server map is what a test has set; an entry reaches the cached map only when it is asked for
// or delivered.
struct CACHESTATE {
  std::map<int32_t, GameObjectStats_C> server;
  std::map<int32_t, GameObjectStats_C> cached;   // nodes never move: record pointers stay valid
  std::vector<WAITER>                  waiting;
  bool                                 deferred = false;
  bool                                 serving = false;   // a test plays the server
};

CACHESTATE& State() {
  static CACHESTATE s_state;
  return s_state;
}

}  // namespace

// A known entry is copied into the cache and returned at once without running the callback, unless
// deferral is on. An unknown entry returns null even with deferral off, and its callback waits to
// be told so by a delivery.
template <>
GameObjectStats_C* DBCache<GameObjectStats_C, int32_t, CHashKeyInt>::GetRecord(int32_t key, const uint64_t* guid,
                                                                             DBCACHECALLBACKPROC callback,
                                                                             void* param) {
  CACHESTATE& s = State();
  StandinsRecord("DBCache<GameObjectStats_C>::GetRecord(%d)", key);
  auto cached = s.cached.find(key);
  if (cached != s.cached.end())
    return &cached->second;
  auto known = s.server.find(key);
  if (!s.deferred && known != s.server.end())
    return &(s.cached[key] = known->second);
  if (callback && s.serving)   // without a test playing the server nothing would ever answer
    s.waiting.push_back({key, guid ? *guid : 0, callback, param});
  return nullptr;
}

template <>
void DBCache<GameObjectStats_C, int32_t, CHashKeyInt>::CancelCallback(int32_t key, DBCACHECALLBACKPROC callback,
                                                                    void* param) {
  // Removes every request equal in key, callback and parameter; unlike GetRecord, this call is not
  // recorded.
  std::erase_if(State().waiting,
                [&](const WAITER& w) { return w.key == key && w.callback == callback && w.param == param; });
}

// Changes the server's side only; an entry already cached keeps its old contents.
void GameObjectCacheStandinSet(int32_t entry, const GameObjectStats_C* record) {
  State().serving = true;
  if (record)
    State().server[entry] = *record;
  else
    State().server.erase(entry);
}

void GameObjectCacheStandinSetDeferred(bool deferred) { State().deferred = deferred, State().serving = true; }

void GameObjectCacheStandinDeliver() {
  CACHESTATE&         s = State();
  std::vector<WAITER> batch;
  // Taking the list first lets callbacks queue new requests, which then wait for the next
  // delivery.
  batch.swap(s.waiting);
  for (WAITER& w : batch) {
    auto known = s.server.find(w.key);
    if (known != s.server.end())
      s.cached[w.key] = known->second;
    // Runs for unknown entries too, with found false. The GUID pointer refers to the local batch
    // and ends with it.
    w.callback((uint32_t)w.key, &w.guid, w.param, known != s.server.end());
  }
}

// Record pointers returned earlier become invalid here.
void GameObjectCacheStandinReset() {
  State().serving = true;
  CACHESTATE& s = State();
  s.server.clear();
  s.cached.clear();
  s.waiting.clear();
  s.deferred = false;
}
