// The game camera: not built yet. The declarations are the owner's; the stand-ins
// (Standins/CameraStandin.cpp, Standins/InputControlStandin.cpp) record each call.
#pragma once

#include <cstdint>

struct CGWorldCamera;

namespace CGCamera {
void RegisterCVars();
void SetOrientation(CGWorldCamera* camera, float yaw, float pitch, float roll);
// Makes the camera relative to the transport game object guid (0: to the world).
void SetTransport(CGWorldCamera* camera, uint64_t transportGUID);
}  // namespace CGCamera
