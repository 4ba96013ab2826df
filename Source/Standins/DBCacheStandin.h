// The query caches: not built yet. The declarations are the owner's; DBCacheStandin.cpp records each call.
#pragma once

#include <cstddef>
#include <cstdint>

void DBCacheLoadAll();
void DBCacheRegisterHandlers();
void DBCacheUnregisterHandlers();
// Writes the persistent caches: called at shutdown before the archives close.
void DBCacheSaveAll();

// ---- the player-name cache --------------------------------------------------------------------
// The record of one player's name, keyed by the player's GUID.
struct NameCache {
  uint64_t              m_guid;
  char                  m_name[48];
  uint32_t              m_race;
  uint32_t              m_gender;
  uint32_t              m_value5;
  uint8_t               m_value6;
};

class CHashKeyGUID;

// (key's low 32 bits, the caller's GUID copy, the caller's parameter, found)
typedef void (*DBCACHECALLBACKPROC)(uint32_t key, const uint64_t* guid, void* param, bool found);

template <class T, class KEY, class HASHKEY>
class DBCache {
public:
  // The valid record of key, or null; with a callback a missing record is asked for and the
  // callback runs once when the answer arrives.
  T*                    GetRecord     (KEY key, const uint64_t* guid, DBCACHECALLBACKPROC callback, void* param);
  // Withdraws a waiting caller without calling it.
  void                  CancelCallback(KEY key, DBCACHECALLBACKPROC callback, void* param);
};

template <> NameCache* DBCache<NameCache, uint64_t, CHashKeyGUID>::GetRecord(uint64_t key, const uint64_t* guid,
                                                                           DBCACHECALLBACKPROC callback, void* param);
template <> void DBCache<NameCache, uint64_t, CHashKeyGUID>::CancelCallback(uint64_t key, DBCACHECALLBACKPROC callback,
                                                                          void* param);

extern DBCache<NameCache, uint64_t, CHashKeyGUID> g_nameCache;

// ---- the stand-in's answers, for tests --------------------------------------------------------
// The name the server knows for guid; null: the server has no such player.
void   DBCacheStandinSetName       (uint64_t guid, const char* name);
// Off (the default): a known name is in the cache at once. On: every name not asked for yet
// waits for DBCacheStandinDeliver.
void   DBCacheStandinSetDeferred   (bool deferred);
// On: CancelCallback is recorded but keeps the callback, as a cache that cannot withdraw would.
void   DBCacheStandinKeepCancelled (bool keep);
// Answers every waiting request, oldest first; the names become cached.
void   DBCacheStandinDeliver       ();
size_t DBCacheStandinWaiting       ();   // callbacks still waiting
// Forgets names, cached records and waiting callbacks; the switches go back to off.
void   DBCacheStandinReset         ();
