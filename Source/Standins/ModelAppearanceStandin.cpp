// Owner: engine/Source/Model/ModelAppearance.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

void ModelSetGeosetVisible(HMODEL model, uint32_t geosetId, int visible) {
  if (CModelStandin* m = ModelStandinObject(model))
    m->m_geosets[geosetId] = visible != 0;
}

// Both ends count: 401 to 403 sets three ids, known before or not. A lowest id above the highest
// sets none.
void ModelSetGeosetRangeVisible(HMODEL model, uint32_t lowestId, uint32_t highestId, int visible) {
  CModelStandin* m = ModelStandinObject(model);
  for (uint32_t id = lowestId; m && id <= highestId; ++id)
    m->m_geosets[id] = visible != 0;
}

void ModelSetAlpha(HMODEL model, uint8_t alpha, int withAttachments) {
  StandinsRecord("ModelSetAlpha(%p, %u, %d)", (void*)model, alpha, withAttachments);
}
