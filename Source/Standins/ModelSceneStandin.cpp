// Owner: engine/Source/Model/ModelScene.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

// Records what is added to the model scene and when the scene begins and renders. No scene list is
// kept, so rendering draws nothing and does not depend on earlier calls.
void ModelAddToScene(HMODEL model, uint32_t flags) { StandinsRecord("ModelAddToScene(%p, %u)", (void*)model, flags); }
// The draw callback and its argument are dropped; only the object's address reaches the record.
void ModelSceneAddObject(const NQuillan::C3Vector&, float, MODELSCENEOBJECTPROC, void*, void* object) {
  StandinsRecord("ModelSceneAddObject(%p)", object);
}
void ModelSetTexLodBias(float bias) { StandinsRecord("ModelSetTexLodBias(%g)", bias); }

// The cursor's model scene.
void ModelSceneBegin(const NQuillan::C3Vector&, const NQuillan::C3Vector&) { StandinsRecord("ModelSceneBegin"); }
void ModelSceneRender(uint32_t flags) { StandinsRecord("ModelSceneRender(%u)", flags); }
