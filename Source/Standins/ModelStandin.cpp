// Owner: engine/Source/Model
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include "MDLFile/MDLFile.h"

// The model runtime starts and stops the model-file library, as the owner will.
void ModelInitialize()                   { StandinsRecord("ModelInitialize"); MDLFileInitialize(); }
void ModelDestroy()                      { StandinsRecord("ModelDestroy"); MDLFileDestroy(); }
int  ModelCacheFlush(uint32_t, CStatus*) { StandinsRecord("ModelCacheFlush"); return 0; }

void ModelSceneBegin(const NQuillan::C3Vector&, const NQuillan::C3Vector&) { StandinsRecord("ModelSceneBegin"); }
void ModelAddToScene(HMODEL, uint32_t flags) { StandinsRecord("ModelAddToScene(%u)", flags); }
void ModelSceneRender(uint32_t flags) { StandinsRecord("ModelSceneRender(%u)", flags); }
void ModelSetWorldPosition(HMODEL, const NQuillan::C3Vector& position, float, const NQuillan::C3Vector&, float scale,
                           const NQuillan::C3Vector&, const NQuillan::C3Vector&) {
  StandinsRecord("ModelSetWorldPosition(%g, %g, %g, %g)", position.x, position.y, position.z, scale);
}
