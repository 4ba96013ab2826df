// Owner: Source/Object/ObjectClient/UnitFootprints.cpp
// Footprints and footstep effects.
#include "Object/ObjectClient/UnitFootprints.h"
#include "Standins/Standins.h"

// Records footprint, footstep and blood splat calls without drawing or storing any of them.
// Positions are dropped from the text, as is the footprint's unnamed float after the position.
void UnitFootprintLay(int32_t kind, float width, float length, const NQuillan::C3Vector&, float, int mirror,
                      uint32_t material) {
  // %g drops trailing zeros: kind 1, width 0.5, length 2, mirror 0 and material 3 give
  // "UnitFootprintLay(1, 0.5, 2, 0, 3)".
  StandinsRecord("UnitFootprintLay(%d, %g, %g, %d, %u)", kind, width, length, mirror, material);
}
void UnitFootstepEffects(const NQuillan::C3Vector&, uint32_t material, float scale) {
  StandinsRecord("UnitFootstepEffects(%u, %g)", material, scale);
}
void UnitFootprintsInitialize() { StandinsRecord("UnitFootprintsInitialize"); }
void UnitFootprintsShutdown() { StandinsRecord("UnitFootprintsShutdown"); }
void UnitFootprintsRender(const NQuillan::C3Vector&) { StandinsRecord("UnitFootprintsRender"); }
void UnitBloodSplatLay(int32_t bloodId, uint32_t sizeClass, const NQuillan::C3Vector&) {
  StandinsRecord("UnitBloodSplatLay(%d, %u)", bloodId, sizeClass);
}
