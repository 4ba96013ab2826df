// Owner: engine/Source/Model/ModelBounds.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

void ModelGetBoundingBox(HMODEL model, NQuillan::CAaBox* box) {
  StandinsRecord("ModelGetBoundingBox(%p)", (void*)model);
  *box = NQuillan::CAaBox(NQuillan::C3Vector(-1.0f), NQuillan::C3Vector(1.0f));
}

namespace {
std::map<HMODEL, int> s_sphereShown;
}  // namespace

int  ModelIsBoundingSphereShown(HMODEL model) { return s_sphereShown[model]; }
void ModelShowBoundingSphere(HMODEL model) {
  StandinsRecord("ModelShowBoundingSphere");
  s_sphereShown[model] = 1;
}
void ModelHideBoundingSphere(HMODEL model) {
  StandinsRecord("ModelHideBoundingSphere");
  s_sphereShown.erase(model);
}
