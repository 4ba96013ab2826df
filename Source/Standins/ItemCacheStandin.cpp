// Owner: Source/DB/DBClient/DBCache.cpp
#include "DB/DBClient/DBCache.h"
#include "Standins/ItemCacheStandinControl.h"
#include "Standins/Standins.h"

#include <cinttypes>
#include <map>
#include <vector>

DBCache<ItemStats_C, uint32_t, HASHKEY_DWORD> g_itemStatsCache;

namespace {

struct Waiting {
  uint32_t            key;
  uint64_t            guid;
  DBCACHECALLBACKPROC callback;
  void*               param;
};

struct ItemCacheState {
  std::map<uint32_t, ItemStats_C> known;     // what the server would answer
  std::map<uint32_t, ItemStats_C> cached;
  std::vector<Waiting>            waiting;
  bool                            deferred = false;
  bool                            serving = false;   // a test plays the server
};

ItemCacheState& State() {
  static ItemCacheState state;
  return state;
}

}  // namespace

template <>
ItemStats_C* DBCache<ItemStats_C, uint32_t, HASHKEY_DWORD>::GetRecord(uint32_t key, const uint64_t* guid,
                                                                  DBCACHECALLBACKPROC callback, void* param) {
  ItemCacheState& s = State();
  StandinsRecord("DBCache<ItemStats_C>::GetRecord(%u)", key);
  auto hit = s.cached.find(key);
  if (hit != s.cached.end())
    return &hit->second;
  if (!s.deferred && s.known.count(key)) {
    s.cached[key] = s.known[key];
    return &s.cached[key];
  }
  if (callback && s.serving)   // without a test playing the server nothing would ever answer
    s.waiting.push_back({key, guid ? *guid : 0, callback, param});
  return nullptr;
}

template <>
void DBCache<ItemStats_C, uint32_t, HASHKEY_DWORD>::CancelCallback(uint32_t key, DBCACHECALLBACKPROC callback,
                                                               void* param) {
  std::vector<Waiting>& w = State().waiting;
  for (size_t i = 0; i < w.size();)
    if (w[i].key == key && w[i].callback == callback && w[i].param == param)
      w.erase(w.begin() + (ptrdiff_t)i);
    else
      ++i;
}

void ItemCacheStandinSet(uint32_t entry, const ItemStats_C* record) {
  State().serving = true;
  if (record)
    State().known[entry] = *record;
  else
    State().known.erase(entry);
}

void ItemCacheStandinSetDeferred(bool deferred) { State().deferred = deferred, State().serving = true; }

void ItemCacheStandinDeliver() {
  ItemCacheState& s = State();
  std::vector<Waiting> waiting;
  waiting.swap(s.waiting);
  for (const Waiting& w : waiting) {
    bool found = s.known.count(w.key) != 0;
    if (found)
      s.cached[w.key] = s.known[w.key];
    w.callback(w.key, &w.guid, w.param, found);
  }
}

size_t ItemCacheStandinWaiting() { return State().waiting.size(); }

void ItemCacheStandinReset() {
  State().serving = true;
  ItemCacheState& s = State();
  s.known.clear();
  s.cached.clear();
  s.waiting.clear();
  s.deferred = false;
}
