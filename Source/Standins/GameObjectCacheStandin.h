// The game-object query cache: not built yet. The declarations are the owner's;
// GameObjectCacheStandin.cpp answers records that tests set.
#pragma once

#include "Standins/DBCacheStandin.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"

#include <cstdint>

// The server's description of one game-object entry.
struct GameObjectStats_C {
  int32_t               m_type;        // GAMEOBJECT_TYPE, 0..18 when valid
  uint32_t              m_displayId;
  char                  m_name[64];
  int32_t               m_data[10];    // by the type's property list
};

class CHashKeyInt;

template <> GameObjectStats_C* DBCache<GameObjectStats_C, int32_t, CHashKeyInt>::GetRecord(
    int32_t key, const uint64_t* guid, DBCACHECALLBACKPROC callback, void* param);
template <> void DBCache<GameObjectStats_C, int32_t, CHashKeyInt>::CancelCallback(int32_t key,
                                                                                DBCACHECALLBACKPROC callback,
                                                                                void* param);

extern DBCache<GameObjectStats_C, int32_t, CHashKeyInt> g_gameObjectCache;


// ---- the stand-in's answers, for tests --------------------------------------------------------
// The record the server would send for entry (copied); null: the server knows no such entry.
void   GameObjectCacheStandinSet      (int32_t entry, const GameObjectStats_C* record);
// On: every entry not asked for yet waits for GameObjectCacheStandinDeliver.
void   GameObjectCacheStandinSetDeferred(bool deferred);
void   GameObjectCacheStandinDeliver  ();
void   GameObjectCacheStandinReset    ();
