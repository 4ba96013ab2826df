// Owner: engine/Source/Model/ModelMerge.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

// Counts the merge requests in m_merges and leaves the geoset flags unchanged.
void ModelMergeGeosets(HMODEL model) {
  if (CModelStandin* m = ModelStandinObject(model))
    ++m->m_merges;
}
