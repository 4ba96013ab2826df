// The game-object cache stand-in's answers, for tests (DB/DBClient/DBCache.h declares the
// owner's interface).
#pragma once

#include "DB/DBClient/DBCache.h"

#include <cstdint>

// The record the server would send for entry (copied); null: the server knows no such entry.
void   GameObjectCacheStandinSet      (int32_t entry, const GameObjectStats_C* record);
// On: every entry not asked for yet waits for GameObjectCacheStandinDeliver.
void   GameObjectCacheStandinSetDeferred(bool deferred);
void   GameObjectCacheStandinDeliver  ();
void   GameObjectCacheStandinReset    ();
