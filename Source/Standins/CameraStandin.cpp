// Owner: engine/Source/Services/Camera.cpp
#include "Standins/CameraStandin.h"
#include "Standins/Standins.h"

void CameraSetupScreenProjection(const NQuillan::CRect& screen, const NQuillan::C2Vector& point) {
  StandinsRecord("CameraSetupScreenProjection(%g, %g, %g, %g, %g, %g)", screen.t, screen.l, screen.b, screen.r,
                 point.x, point.y);
}
