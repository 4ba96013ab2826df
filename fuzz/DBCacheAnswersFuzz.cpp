// The caches' answers from the input. The first byte picks one of the eleven answer ids; the
// rest is its body. Before it a few keys of every cache are pending, so both the found and the
// not-found paths run; afterwards every cache must hold only valid or pending entries of keys
// other than 0, and a pending key's callbacks ran at most once.
#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"
#include "FuzzLibrary.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t s_ids[] = {97, 95, 88, 89, 377, 81, 85, 93, 91, 83, 440};

uint32_t s_called = 0;
void     Count(uint32_t, const uint64_t*, void*, bool) { ++s_called; }

void NoSend(CDataStore*) {}
void NoSet(uint32_t, DBCACHEMSGHANDLER, void*) {}
void NoClear(uint32_t) {}
constexpr DBCACHESERVICES s_services = {NoSend, NoSet, NoClear};

template <class CACHE>
void Ask(CACHE& cache) {
  uint64_t guid = 1;
  for (int32_t key = 1; key <= 4; ++key)
    cache.GetRecord(key, &guid, Count, nullptr);
}

template <class CACHE>
void Check(CACHE& cache) {
  uint32_t n = 0;
  for (auto* entry = cache.Head(); entry; entry = cache.Next(entry), ++n)
    if (!entry->m_key || (entry->m_valid && !entry->m_callbacks.IsEmpty()))
      abort();
  if (n != cache.EntryCount())
    abort();
  cache.Clear();
}

void Start() {
  FuzzStartLibrary();
  DBCacheSetServices(&s_services);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (Start(), true);
  (void)started;
  if (size < 1)
    return 0;
  s_called = 0;
  Ask(g_creatureCache), Ask(g_gameObjectCache), Ask(g_itemStatsCache), Ask(g_npcTextCache);
  Ask(g_nameCache), Ask(g_guildInfoCache), Ask(g_questCache), Ask(g_pageTextCache);
  Ask(g_petNameCache), Ask(g_petitionCache);
  std::vector<uint8_t> body(data + 1, data + size);
  CDataStore           msg;
  msg.SetBorrowed(body.data(), (uint32_t)body.size());
  DBCacheHandleMessage(nullptr, s_ids[data[0] % (sizeof s_ids / sizeof s_ids[0])], 0, &msg);
  if (s_called > 40)
    abort();
  Check(g_creatureCache), Check(g_gameObjectCache), Check(g_itemStatsCache), Check(g_npcTextCache);
  Check(g_nameCache), Check(g_guildInfoCache), Check(g_questCache), Check(g_pageTextCache);
  Check(g_petNameCache), Check(g_petitionCache);
  return 0;
}
