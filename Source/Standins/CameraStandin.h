// The scene services' cameras: not built yet. The declarations are the owner's; CameraStandin.cpp records each call.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/CRect.h"

// An orthographic projection centred on the rectangle, z -500 to 500 flipped, and a view that
// puts the origin at the point.
void CameraSetupScreenProjection(const NQuillan::CRect& screen, const NQuillan::C2Vector& point);
