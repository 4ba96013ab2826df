// Owner: engine/Source/Model
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

#include "Anim/AnimCreate.h"
#include "MDLFile/MDLFile.h"

MODELPROJECT2DCALLBACK s_Project2dCallback;
int                    g_modelStandinAnimate = 1;

// The model runtime starts and stops the model-file library and the animation (its clock and
// its animation-file cache), as the owner will.
void ModelInitialize()                   { StandinsRecord("ModelInitialize"); MDLFileInitialize(); AnimInitialize(); }
void ModelDestroy()                      { StandinsRecord("ModelDestroy"); AnimDestroy(); MDLFileDestroy(); }
int  ModelCacheFlush(uint32_t, CStatus*) { StandinsRecord("ModelCacheFlush"); return 0; }

void ModelAddToScene(HMODEL model, uint32_t flags) { StandinsRecord("ModelAddToScene(%p, %u)", (void*)model, flags); }
int  ModelAnimate(HMODEL model) {
  StandinsRecord("ModelAnimate(%p)", (void*)model);
  return g_modelStandinAnimate;
}
void ModelShowCollision(HMODEL model, int show) { StandinsRecord("ModelShowCollision(%p, %d)", (void*)model, show); }
void ModelShowCollisionGeoset(HMODEL model, int show) {
  StandinsRecord("ModelShowCollisionGeoset(%p, %d)", (void*)model, show);
}
void ModelSetGeosetsVisible(HMODEL model, int visible) {
  StandinsRecord("ModelSetGeosetsVisible(%p, %d)", (void*)model, visible);
}
void ModelSetWorldTransform(HMODEL model, const NQuillan::C34Matrix&, float scale, const NQuillan::C3Vector&,
                            const NQuillan::C3Vector&) {
  StandinsRecord("ModelSetWorldTransform(%p, %g)", (void*)model, scale);
}
void ModelUpdateEvents(HMODEL model, const NQuillan::C44Matrix&) { StandinsRecord("ModelUpdateEvents(%p)", (void*)model); }
void ModelGetBoundingBox(HMODEL model, NQuillan::CAaBox* box) {
  StandinsRecord("ModelGetBoundingBox(%p)", (void*)model);
  *box = NQuillan::CAaBox(NQuillan::C3Vector(-1.0f), NQuillan::C3Vector(1.0f));
}
void ModelSceneAddObject(const NQuillan::C3Vector&, float, MODELSCENEOBJECTPROC, void*, void* object) {
  StandinsRecord("ModelSceneAddObject(%p)", object);
}
void ModelDefaultLightsCallback(HMODEL model, void*) { StandinsRecord("ModelDefaultLightsCallback(%p)", (void*)model); }
void ModelSetTexLodBias(float bias) { StandinsRecord("ModelSetTexLodBias(%g)", bias); }
void AnimSetGroundCallback(MODELGROUNDCALLBACK, float halfLength) {
  StandinsRecord("AnimSetGroundCallback(%g)", halfLength);
}
