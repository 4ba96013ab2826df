// The item query cache: not built yet. The declarations are the owner's; ItemCacheStandin.cpp
// keeps the records tests give it and answers requests from them.
#pragma once

#include "Standins/DBCacheStandin.h"
#include "stpl.h"

#include <cstdint>

// ---- the item record ---------------------------------------------------------------------------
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

// ---- the stand-in's answers, for tests ---------------------------------------------------------
// The record the server knows for entry (null: the server has none). Cached at once unless
// deferred; deferred records arrive with ItemCacheStandinDeliver.
void   ItemCacheStandinSet        (uint32_t entry, const ItemStats_C* record);
void   ItemCacheStandinSetDeferred(bool deferred);
void   ItemCacheStandinDeliver    ();
size_t ItemCacheStandinWaiting    ();
void   ItemCacheStandinReset      ();
