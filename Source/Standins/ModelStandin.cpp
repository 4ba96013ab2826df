// Owner: engine/Source/Model
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include "MDLFile/MDLFile.h"

// The model runtime starts and stops the model-file library, as the owner will.
void ModelInitialize()                   { StandinsRecord("ModelInitialize"); MDLFileInitialize(); }
void ModelDestroy()                      { StandinsRecord("ModelDestroy"); MDLFileDestroy(); }
int  ModelCacheFlush(uint32_t, CStatus*) { StandinsRecord("ModelCacheFlush"); return 0; }
