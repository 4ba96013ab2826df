// Owner: engine/Source/Model/ModelCache.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

// Records the flush and clear calls without touching a cache; the flush ignores its arguments and
// answers 0.
int ModelCacheFlush(uint32_t, CStatus*) { StandinsRecord("ModelCacheFlush"); return 0; }
void ModelCacheClear() { StandinsRecord("ModelCacheClear"); }
