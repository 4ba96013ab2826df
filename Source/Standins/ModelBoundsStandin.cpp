// Owner: engine/Source/Model/ModelBounds.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

void ModelGetBoundingBox(HMODEL model, NQuillan::CAaBox* box) {
  StandinsRecord("ModelGetBoundingBox(%p)", (void*)model);
  CModelStandin* m = ModelStandinObject(model);
  *box = m ? m->m_bounds : NQuillan::CAaBox(NQuillan::C3Vector(-1.0f), NQuillan::C3Vector(1.0f));
}
