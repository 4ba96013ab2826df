// Owner: engine/Source/Model
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include "Anim/AnimCreate.h"
#include "MDLFile/MDLFile.h"

// The model runtime starts and stops the model-file library and the animation (its clock and
// its animation-file cache), as the owner will.
void ModelInitialize()                   { StandinsRecord("ModelInitialize"); MDLFileInitialize(); AnimInitialize(); }
void ModelDestroy()                      { StandinsRecord("ModelDestroy"); AnimDestroy(); MDLFileDestroy(); }
int  ModelCacheFlush(uint32_t, CStatus*) { StandinsRecord("ModelCacheFlush"); return 0; }
