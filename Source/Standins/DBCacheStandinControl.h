// The query cache stand-ins' answers, for tests (DB/DBClient/DBCache.h declares the owner's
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

// ---- the guild cache ------------------------------------------------------------------------------
// The tabard the server knows for the guild (emblem style, emblem colour, border style, border
// colour, background); a known record is cached only by DBCacheStandinDeliverGuilds.
void   DBCacheStandinSetGuild      (uint32_t guildId, const int32_t values[5]);
// Caches every known guild and answers every waiting request once, oldest first.
void   DBCacheStandinDeliverGuilds ();
void   DBCacheStandinResetGuilds   ();
