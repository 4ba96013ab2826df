// Owner: engine/Source/Model/ModelCollision.cpp
#include "Standins/ModelStandin.h"
#include "Standins/Standins.h"

// Records the switches that show collision and geosets without storing them, and creates no
// collision data.
void ModelShowCollision(HMODEL model, int show) { StandinsRecord("ModelShowCollision(%p, %d)", (void*)model, show); }
void ModelShowCollisionGeoset(HMODEL model, int show) {
  StandinsRecord("ModelShowCollisionGeoset(%p, %d)", (void*)model, show);
}
// The flags in m_geosets stay as they are, so VisibleGeosets answers the same before and after.
void ModelSetGeosetsVisible(HMODEL model, int visible) {
  StandinsRecord("ModelSetGeosetsVisible(%p, %d)", (void*)model, visible);
}

// No collision data yet: every model loads without it.
HCOLLISIONDATA CollisionDataCreateFromImage(const void*, uint32_t) { return nullptr; }
HCOLLISIONDATA CollisionDataCreateFromMdl(const MDLDATA*) { return nullptr; }
// Null even for a valid box, so callers have to cope with having no collision data.
HCOLLISIONDATA CollisionDataCreateBox(const NQuillan::CAaBox&) { return nullptr; }
