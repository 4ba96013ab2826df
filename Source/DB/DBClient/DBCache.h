// The query caches: not built yet. The declarations are the owner's; the stand-ins
// (Standins/DBCacheStandin.cpp, ItemCacheStandin.cpp, GameObjectCacheStandin.cpp) record each
// call and answer the records tests give them.
#pragma once

#include "stpl.h"

#include <cstddef>
#include <cstdint>

void DBCacheLoadAll();
void DBCacheRegisterHandlers();
void DBCacheUnregisterHandlers();
// Writes the persistent caches: called at shutdown before the archives close.
void DBCacheSaveAll();

// ---- the cache template -------------------------------------------------------------------------
class CHashKeyGUID;
class CHashKeyInt;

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

template <> NameCache* DBCache<NameCache, uint64_t, CHashKeyGUID>::GetRecord(uint64_t key, const uint64_t* guid,
                                                                           DBCACHECALLBACKPROC callback, void* param);
template <> void DBCache<NameCache, uint64_t, CHashKeyGUID>::CancelCallback(uint64_t key, DBCACHECALLBACKPROC callback,
                                                                          void* param);

extern DBCache<NameCache, uint64_t, CHashKeyGUID> g_nameCache;

// ---- the guild cache ---------------------------------------------------------------------------
constexpr uint32_t GUILDSTATS_NAME_CHARS = 24;

// The server's description of one guild; a tabard value of -1 is not chosen.
struct GuildStats_C {
  uint32_t          m_guildId;
  char              m_name[GUILDSTATS_NAME_CHARS];
  int32_t           m_emblemStyle;
  int32_t           m_emblemColor;
  int32_t           m_borderStyle;
  int32_t           m_borderColor;
  int32_t           m_background;
};
static_assert(sizeof(GuildStats_C) == 48);

template <> GuildStats_C* DBCache<GuildStats_C, uint32_t, HASHKEY_DWORD>::GetRecord(uint32_t key, const uint64_t* guid,
                                                                                DBCACHECALLBACKPROC callback, void* param);
template <> void DBCache<GuildStats_C, uint32_t, HASHKEY_DWORD>::CancelCallback(uint32_t key, DBCACHECALLBACKPROC callback,
                                                                             void* param);

extern DBCache<GuildStats_C, uint32_t, HASHKEY_DWORD> g_guildStatsCache;

// ---- the item cache -----------------------------------------------------------------------------
constexpr uint32_t ITEMSTATS_VALUES     = 104;   // 32-bit values by position
constexpr uint32_t ITEMSTATS_NAME_CHARS = 128;

struct ItemStats_C {
  uint32_t          m_values[ITEMSTATS_VALUES];  // position 2 (the first name) is held in m_name
  char              m_name[ITEMSTATS_NAME_CHARS];
};

template <> ItemStats_C* DBCache<ItemStats_C, uint32_t, HASHKEY_DWORD>::GetRecord(uint32_t key, const uint64_t* guid,
                                                                              DBCACHECALLBACKPROC callback, void* param);
template <> void DBCache<ItemStats_C, uint32_t, HASHKEY_DWORD>::CancelCallback(uint32_t key, DBCACHECALLBACKPROC callback,
                                                                           void* param);

extern DBCache<ItemStats_C, uint32_t, HASHKEY_DWORD> g_itemStatsCache;

// ---- the game-object cache ----------------------------------------------------------------------
// The server's description of one game-object entry.
struct GameObjectStats_C {
  int32_t               m_type;        // GAMEOBJECT_TYPE, 0..18 when valid
  uint32_t              m_displayId;
  char                  m_name[64];
  int32_t               m_data[10];    // by the type's property list
};

template <> GameObjectStats_C* DBCache<GameObjectStats_C, int32_t, CHashKeyInt>::GetRecord(
    int32_t key, const uint64_t* guid, DBCACHECALLBACKPROC callback, void* param);
template <> void DBCache<GameObjectStats_C, int32_t, CHashKeyInt>::CancelCallback(int32_t key,
                                                                                DBCACHECALLBACKPROC callback,
                                                                                void* param);

extern DBCache<GameObjectStats_C, int32_t, CHashKeyInt> g_gameObjectCache;
