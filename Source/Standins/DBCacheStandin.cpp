// Owner: Source/DB/DBClient/DBCache.cpp
#include "Standins/DBCacheStandin.h"
#include "Standins/Standins.h"

void DBCacheLoadAll()            { StandinsRecord("DBCacheLoadAll"); }
void DBCacheRegisterHandlers()   { StandinsRecord("DBCacheRegisterHandlers"); }
void DBCacheUnregisterHandlers() { StandinsRecord("DBCacheUnregisterHandlers"); }
void DBCacheSaveAll()            { StandinsRecord("DBCacheSaveAll"); }
