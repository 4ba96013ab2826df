// The server's side of the query caches for tests: Handle passes an answer's bytes through the
// caches' own handler. For the item and game-object caches, a record given at once is stored and
// there when asked; while answers are held, given records wait for Deliver, which answers them as
// the server would (through StoreRecord).
#pragma once

#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace cachetest {

// 1 when the handler took the answer, 0 when it was malformed.
inline int Handle(uint32_t msgId, const std::vector<uint8_t>& body) {
  CDataStore msg;
  msg.PutData(body.data(), (uint32_t)body.size());
  msg.Finalize();
  return DBCacheHandleMessage(nullptr, msgId, 0, &msg);
}

template <class CACHE, class T>
class Answers {
public:
  explicit Answers(CACHE& cache) : m_cache(cache) {}
  void Set(int32_t entry, const T& record) {
    if (m_hold)
      m_held.emplace_back(entry, record);
    else
      m_cache.StoreRecord(record, entry);
  }
  void Hold(bool hold) { m_hold = hold; }
  void Deliver() {
    std::vector<std::pair<int32_t, T>> held;
    held.swap(m_held);
    for (const auto& [entry, record] : held)
      m_cache.StoreRecord(record, entry);
  }
  void Reset() {
    m_cache.Clear();
    m_held.clear();
    m_hold = false;
  }

private:
  CACHE&                             m_cache;
  std::vector<std::pair<int32_t, T>> m_held;
  bool                               m_hold = false;
};

inline Answers<GAMEOBJECTCACHE, GameObjectStats_C>& GameObjects() {
  static Answers<GAMEOBJECTCACHE, GameObjectStats_C> s_answers(g_gameObjectCache);
  return s_answers;
}

inline Answers<ITEMCACHE, ItemStats_C>& Items() {
  static Answers<ITEMCACHE, ItemStats_C> s_answers(g_itemStatsCache);
  return s_answers;
}

}  // namespace cachetest
