// CSimpleCamera: a plain camera: an eye position, an orientation of three rows (forward, left,
// up), the clip distances, the vertical field of view and the aspect of the last viewport. The
// game camera (CGCamera) derives from it and turns the rows while it rides a transport.
#pragma once

#include "Quillan/C33Matrix.h"
#include "Quillan/C3Vector.h"

// ---- constants -----------------------------------------------------------------------------------
constexpr float SIMPLECAMERA_NEARCLIP = 0.1111111f;    // 1/9
constexpr float SIMPLECAMERA_FARCLIP  = 277.77777f;
constexpr float SIMPLECAMERA_FOV      = 1.5707964f;    // radians

// ---- CSimpleCamera -------------------------------------------------------------------------------
class CSimpleCamera {
public:
                          CSimpleCamera();
                          CSimpleCamera(float nearClip, float farClip, float fov);
  virtual                 ~CSimpleCamera() = default;

  virtual NQuillan::C3Vector GetForward() const;
  virtual NQuillan::C3Vector GetLeft() const;
  virtual NQuillan::C3Vector GetUp() const;

  // A zero forward leaves the orientation as it was.
  void                    SetDirection  (const NQuillan::C3Vector& forward);
  void                    SetDirectionUp(const NQuillan::C3Vector& forward, const NQuillan::C3Vector& up);
  // Radians: yaw about z, then pitch (positive looks down), then roll about the forward axis.
  void                    SetFacing     (float yaw, float pitch, float roll);

  NQuillan::C3Vector      m_position;
  NQuillan::C33Matrix     m_orientation;   // rows a forward, b left, c up
  float                   m_nearClip;
  float                   m_farClip;
  float                   m_fov;           // vertical, radians
  float                   m_aspect;        // width / height
};
