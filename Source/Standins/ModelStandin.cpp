// Owner: engine/Source/Model
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

void ModelInitialize()                   { StandinsRecord("ModelInitialize"); }
void ModelDestroy()                      { StandinsRecord("ModelDestroy"); }
int  ModelCacheFlush(uint32_t, CStatus*) { StandinsRecord("ModelCacheFlush"); return 0; }
