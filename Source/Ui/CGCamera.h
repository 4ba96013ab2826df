// The game camera: not built yet. The declarations are the owner's; the stand-ins
// (Standins/CameraStandin.cpp, Standins/InputControlStandin.cpp) record each call.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

struct CGWorldCamera;

namespace CGCamera {
void RegisterCVars();
void SetOrientation(CGWorldCamera* camera, float yaw, float pitch, float roll);
// Makes the camera relative to the transport game object guid (0: to the world).
void SetTransport(CGWorldCamera* camera, uint64_t transportGUID);
// Starts the SpellEffectCameraShakes row's shake at a world position.
void AddCameraShakeAt(uint32_t shakeId, const NQuillan::C3Vector& position);
}  // namespace CGCamera
