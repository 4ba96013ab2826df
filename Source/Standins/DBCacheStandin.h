// The query caches: not built yet. The declarations are the owner's; DBCacheStandin.cpp records each call.
#pragma once

#include <cstdint>

void DBCacheLoadAll();
void DBCacheRegisterHandlers();
void DBCacheUnregisterHandlers();
// Writes the persistent caches: called at shutdown before the archives close.
void DBCacheSaveAll();
