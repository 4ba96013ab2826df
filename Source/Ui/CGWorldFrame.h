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
class CSimpleFrame;

class CGWorldFrame {
public:
  // Null while there is no world frame.
  static CGWorldFrame*  GetWorldFrame();
  // The "WorldFrame" frame type's create function.
  static CSimpleFrame*  Create(CSimpleFrame* parent);
  static void           SetCameraTarget(CGObject_C* object);
  // The active player's worn models changed.
  static void           OnPlayerEquipmentChanged();
  // Keeps a leaving object's model (and a second one, such as a unit's mount, or null) so that
  // they fade out from alpha after the object is gone.
  static void           AddFadeOutObject(CGObject_C* object, HMODEL secondModel, uint8_t alpha);
  // The interface point (x 0 to 0.8, y 0 to 0.6) of a world position; false behind the camera
  // (w at most 1e-6).
  bool                  GetScreenCoordinates(const NQuillan::C3Vector& world, NQuillan::C3Vector* out);
  static bool           GetActiveCameraPosition(NQuillan::C3Vector* out);
  CGWorldCamera*        m_camera = nullptr;
  // Null while there is no world frame.
  static CGWorldCamera* GetActiveCamera();
};
