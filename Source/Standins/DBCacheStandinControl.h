// The name cache stand-in's answers, for tests (DB/DBClient/DBCache.h declares the owner's
// interface).
#pragma once

#include "DB/DBClient/DBCache.h"

#include <cstddef>
#include <cstdint>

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
