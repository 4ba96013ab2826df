// Player input control and camera variables: not built yet. The declarations are the owner's; InputControlStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGInputControl {
void Create();
void Destroy();
}  // namespace CGInputControl

struct CGWorldCamera;

namespace CGCamera {
void RegisterCVars();
void SetOrientation(CGWorldCamera* camera, float yaw, float pitch, float roll);
}  // namespace CGCamera
