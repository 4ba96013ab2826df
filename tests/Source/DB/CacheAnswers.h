// The server's side of the item and game-object caches for the object tests: a record given at
// once is stored and there when asked; while answers are held, given records wait for Deliver,
// which answers them as the server would (through StoreRecord).
#pragma once

#include "DB/DBClient/DBCaches.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace cachetest {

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
