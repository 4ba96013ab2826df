// Camera: cameras (HCAMERA), data managers with nine managed fields (eye position, target, clip
// distances, field of view and four orientation angles) that other code reads and writes by field
// id through the DataMgr functions. A camera sets the device's projection and view; the world is
// drawn relative to the camera, so the view looks from the origin along target - position.
// Companions set up an orthographic projection for drawing a model into a screen rectangle, turn
// a point of the current view into a picking ray, and compute orbit positions.
//
// The functions here read the field values directly: a pending field callback does not run.
// Failed parameter checks end the process with the check's text. Main thread only.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CRect.h"
#include "Services/DataMgrInt.h"

#include <cstddef>
#include <cstdint>

// ---- field ids -------------------------------------------------------------------------------
enum ECameraField : uint32_t {
  CAMERA_PITCH    = 0,   // angle
  CAMERA_DISTANCE = 1,   // float, 100: the orbit distance
  CAMERA_FARCLIP  = 2,   // float, 5000
  CAMERA_NEARCLIP = 3,   // float, 8
  CAMERA_FOV      = 4,   // angle, pi / 2: the vertical field of view
  CAMERA_ROLL     = 5,   // angle
  CAMERA_FACING   = 6,   // angle: yaw in the x-y plane
  CAMERA_POSITION = 7,   // vector, (100, 0, 0)
  CAMERA_TARGET   = 8,   // vector, (0, 0, 0)
  CAMERA_FIELDS   = 9
};

constexpr float CAMERA_SCREEN_MINZ = -500.0f;
constexpr float CAMERA_SCREEN_MAXZ = 500.0f;

// ---- CCamera -----------------------------------------------------------------------------------
class CCamera : public CDataMgr {
public:
                    CCamera              ();

  static void*      operator new         (size_t bytes);   // tagged "HCAMERA"
  static void       operator delete      (void* memory);

  CManagedVector    m_position;
  CManagedVector    m_target;
  CManagedFloat     m_distance;
  CManagedFloat     m_farClip;
  CManagedFloat     m_nearClip;
  CManagedAngle     m_pitch;
  CManagedAngle     m_fov;
  CManagedAngle     m_roll;
  CManagedAngle     m_facing;
};

typedef CCamera* HCAMERA;

// ---- interface -------------------------------------------------------------------------------
// One reference; released with HandleClose.
HCAMERA  CameraCreate               ();
// Values only: no callback, user data, priority or flag comes across.
HCAMERA  CameraDuplicate            (HCAMERA source);
// The rectangle (fields t, l, b, r) gives the aspect ratio (r - l) / (b - t) only.
void     CameraSetupWorldProjection (HCAMERA camera, const NQuillan::CRect& viewport);
// An orthographic projection centred on the rectangle, z -500 to 500 flipped, and a view that
// puts the origin at the point.
void     CameraSetupScreenProjection(const NQuillan::CRect& screen, const NQuillan::C2Vector& point);
// (x, y) from 0 to 1 across the current view, left to right and bottom to top, as a ray from a
// on the near plane to b on the far plane.
void     CameraScreenToWorld        (NQuillan::C3Vector* a, NQuillan::C3Vector* b, float x, float y);
// The point at the camera's distance behind its target along the orbit direction.
void     CameraGetPosition          (HCAMERA camera, NQuillan::C3Vector* position);
// The point at the camera's distance ahead of its position along the orbit direction.
void     CameraGetTarget            (HCAMERA camera, NQuillan::C3Vector* target);
// The fields' update pass.
void     CameraUpdate               (HCAMERA camera, uint32_t argument);
