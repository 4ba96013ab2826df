// The world frame: not built yet. The declarations are the owner's; WorldFrameStandin.cpp answers a test-set camera.
#pragma once

// What the world reads of the active camera.
struct CGWorldCamera {
  float             farClip;
  float             fov;       // radians
  float             aspect;
};

class CGWorldFrame {
public:
  // Null while there is no world frame.
  static CGWorldCamera* GetActiveCamera();
};

extern CGWorldCamera* g_worldFrameStandinCamera;
