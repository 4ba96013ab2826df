// The game camera: not built yet. The declarations are the owner's; CameraStandin.cpp records each call.
#pragma once

#include <cstdint>

struct CGWorldCamera;

namespace CGCamera {
// Makes the camera relative to the transport game object guid (0: to the world).
void SetTransport(CGWorldCamera* camera, uint64_t transportGUID);
}  // namespace CGCamera
