// The world frame: not built yet. The declarations are the owner's; WorldFrameStandin.cpp answers a test-set camera.
#pragma once

#include "Quillan/C3Vector.h"

// What the world reads of the active camera.
struct CGWorldCamera {
  float             farClip;
  float             fov;       // radians
  float             aspect;
  NQuillan::C3Vector position = NQuillan::C3Vector(0.0f);
};

class CGWorldFrame {
public:
  // Null while there is no world frame.
  static CGWorldCamera* GetActiveCamera();
};

extern CGWorldCamera* g_worldFrameStandinCamera;
