// The item cache stand-in's answers, for tests (DB/DBClient/DBCache.h declares the owner's
// interface).
#pragma once

#include "DB/DBClient/DBCache.h"

#include <cstddef>
#include <cstdint>

// The record the server knows for entry (null: the server has none). Cached at once unless
// deferred; deferred records arrive with ItemCacheStandinDeliver.
void   ItemCacheStandinSet        (uint32_t entry, const ItemStats_C* record);
void   ItemCacheStandinSetDeferred(bool deferred);
void   ItemCacheStandinDeliver    ();
size_t ItemCacheStandinWaiting    ();
void   ItemCacheStandinReset      ();
