// The world frame: not built yet. The declarations are the owner's; Standins/WorldFrameStandin.cpp
// answers a test-set camera.
#pragma once

#include "Base/Handle.h"
#include "Quillan/C3Vector.h"
#include "Model/Model.h"

typedef HOBJECT HMODEL;

// What the world reads of the active camera.
struct CGWorldCamera {
  float             farClip;
  float             fov;       // radians
  float             aspect;
  NQuillan::C3Vector position = NQuillan::C3Vector(0.0f);
};

class CGObject_C;

class CGWorldFrame {
public:
  // Null while there is no world frame.
  static CGWorldFrame*  GetWorldFrame();
  static void           SetCameraTarget(CGObject_C* object);
  // The active player's worn models changed.
  static void           OnPlayerEquipmentChanged();
  // Keeps a leaving object's model (and a second one, such as a unit's mount, or null) so that
  // they fade out from alpha after the object is gone.
  static void           AddFadeOutObject(CGObject_C* object, HMODEL secondModel, uint8_t alpha);
  CGWorldCamera*        m_camera = nullptr;
  // Null while there is no world frame.
  static CGWorldCamera* GetActiveCamera();
};
