// Player input control and camera variables: not built yet. The declarations are the owner's; InputControlStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGInputControl {
void Create();
void Destroy();
}  // namespace CGInputControl

namespace CGCamera {
void RegisterCVars();
}  // namespace CGCamera
