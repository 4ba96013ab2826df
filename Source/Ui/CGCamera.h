// CGCamera: the game camera. The world frame owns one; it follows a target object from behind at
// a zoom distance in one of five views, turns with the target, moves by keyboard motions and mouse
// look, keeps clear of walls between itself and the target, shakes on request and can ride a
// transport (its rows are then turned by the transport's facing). During a cinematic, camera 0 of
// an animated model drives the view instead. Main thread only.
#pragma once

#include "Base/Handle.h"
#include "Ui/CSimpleCamera.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CRect.h"

#include <cstdint>

class CCamera;
class CGObject_C;

// ---- constants -----------------------------------------------------------------------------------
constexpr uint32_t MAX_CAMERA_VIEWS       = 5;
constexpr uint32_t NUM_CAMERA_MOTIONS     = 6;
constexpr uint32_t CAMERA_FLAG_VIEWMASK   = 0x07;
constexpr uint32_t CAMERA_FLAG_FREELOOK   = 0x08;
constexpr uint32_t CAMERA_FLAG_PITCHDONE  = 0x10;
constexpr uint32_t CAMERA_FLAG_SOUNDENV   = 0x20;
constexpr uint32_t CAMERA_FLAG_EYEHEIGHT  = 0x40;
constexpr float    CAMERA_PITCH_LIMIT     = 1.553343f;      // about 89 degrees
constexpr float    CAMERA_FIRSTPERSON     = 0.027777778f;   // view 0 at or below this distance
constexpr float    CAMERA_MAX_ZOOM        = 15.0f;
constexpr float    CAMERA_WALL_GAP        = 0.11111111f;

enum CAMERA_MOTION : uint32_t {
  CAMERA_MOTION_IN, CAMERA_MOTION_OUT, CAMERA_MOTION_RIGHT, CAMERA_MOTION_LEFT, CAMERA_MOTION_UP, CAMERA_MOTION_DOWN
};

struct CameraShake;

// ---- CGCamera ------------------------------------------------------------------------------------
class CGCamera : public CSimpleCamera {
public:
  struct VIEW {
    float                 distance;
    float                 pitch;
    float                 yawOffset;
  };
  struct TRANSITION {
    uint32_t              start;       // ms; 0 none
    float                 duration;    // s
    float                 goal;
    float                 from;
  };

                          CGCamera();
                          ~CGCamera() override;

  NQuillan::C3Vector      GetForward() const override;
  NQuillan::C3Vector      GetLeft() const override;
  NQuillan::C3Vector      GetUp() const override;

  // ---- per frame -------------------------------------------------------------------------------
  void                    Update();
  // rect: interface units (t bottom, l left, b top, r right).
  void                    SetupProjection(const NQuillan::CRect& rect);

  // ---- target, transport, shakes, orientation --------------------------------------------------
  void                    SetTarget(CGObject_C* object);
  uint64_t                GetTarget() const            { return m_target; }
  // 0 leaves the transport. A GUID that names no transport game object changes nothing.
  void                    SetTransport(uint64_t transportGUID);
  uint64_t                GetTransport() const         { return m_transport; }
  // A CameraShakes row started at a world position.
  void                    AddCameraShakeAt(uint32_t shakeId, const NQuillan::C3Vector& position);
  void                    AddShake(uint32_t type, uint32_t direction, float amplitude, float frequency, float endTime,
                                   float phase, float decay, uint32_t start);
  uint32_t                ShakeCount() const;
  // The amplitude of the shake added index shakes ago (0 the newest); 0 beyond the list.
  float                   ShakeAmplitude(uint32_t index) const;
  void                    SetOrientation(float yaw, float pitch, float roll);

  // ---- motions and views -----------------------------------------------------------------------
  void                    ZoomIn(float amount, uint32_t time);
  void                    ZoomOut(float amount, uint32_t time);
  void                    StartMotion(uint32_t motion, uint32_t time, uint32_t duration);
  void                    StopMotion(uint32_t motion, uint32_t time);
  void                    SetView(uint32_t view);
  void                    NextView();
  void                    PrevView();
  // view < 0 resets all five.
  void                    ResetView(int32_t view);
  void                    SaveView(uint32_t view);
  uint32_t                GetView() const              { return m_flags & CAMERA_FLAG_VIEWMASK; }
  const VIEW&             GetViewData(uint32_t view) const { return m_views[view]; }

  // ---- free look -------------------------------------------------------------------------------
  void                    StartFreeLook();
  void                    EndFreeLook(bool keep);
  void                    ToggleFreeLook();
  bool                    IsFreeLook() const           { return m_flags & CAMERA_FLAG_FREELOOK; }
  // Relative mouse motion in interface units.
  void                    OnMouseLook(float dx, float dy);
  void                    ReleaseMouseSteer();

  // ---- cinematics -------------------------------------------------------------------------------
  // Loads the model (waiting for the reader) placed at position turned by facing about z, and
  // plays its animation 0 through camera 0; callback(arg) runs when the animation ends. False,
  // with nothing kept, when the model cannot be made, does not load or has no camera 0.
  bool                    SetCinematicModel(const char* file, const NQuillan::C3Vector& position, float facing,
                                            int (*callback)(void*), void* arg);
  void                    ClearCinematicModel();
  bool                    HasCinematicModel() const    { return m_cinematicModel != nullptr; }

  // ---- start-up --------------------------------------------------------------------------------
  static void             RegisterCVars();
  static void             RegisterScriptFunctions();
  static void             UnregisterScriptFunctions();
  // The "cameraClip" switch (1 at start).
  static int              s_cameraClip;

  // ---- data ------------------------------------------------------------------------------------
  uint64_t                m_target;
  float                   m_eyeHeight;
  uint32_t                m_flags;
  uint64_t                m_transport;
  VIEW                    m_views[MAX_CAMERA_VIEWS];
  float                   m_distance;
  float                   m_yaw;
  float                   m_pitch;
  float                   m_roll;
  float                   m_yawOffset;
  float                   m_freeLookYaw;
  uint32_t                m_motionBits;
  uint32_t                m_motionStart[NUM_CAMERA_MOTIONS];
  uint32_t                m_motionStop[NUM_CAMERA_MOTIONS];
  uint32_t                m_motionEnd[NUM_CAMERA_MOTIONS];
  NQuillan::C3Vector      m_lastTargetPos;
  float                   m_followedFacing;
  TRANSITION              m_zoom;
  TRANSITION              m_pitchTransition;
  TRANSITION              m_yawTransition;
  int32_t                 m_soundEnvironment;
  CameraShake*            m_shakes;
  HOBJECT                 m_cinematicModel;
  CCamera*                m_cinematicCamera;
  NQuillan::C34Matrix     m_cinematicTransform;

  // For the frame's tests and benchmarks: the wall clipping of the distance d from the eye point p.
  float                   ClipDistance(const NQuillan::C3Vector& p);
  float                   ClipToViewVolume(float d, const NQuillan::C3Vector& p);

private:
  void                    UpdateThirdPerson(CGObject_C* target, uint32_t now);
  void                    UpdateFirstPerson(CGObject_C* target);
  void                    ApplyMotions(uint32_t now);
  void                    ApplyShakes(uint32_t now);
  void                    UpdateSoundEnvironment();
  bool                    ComputeEyeHeight(CGObject_C* target);
  float                   SmoothFacing(float facing, bool moved);
  float                   TargetFacing(CGObject_C* target);
  void                    NormalizeAngles();
  void                    StartZoomTo(float goal, uint32_t now);
  void                    StartPitchTo(float goal, float delay, uint32_t now);
  void                    StartYawTo(float goal, float delay, uint32_t now);
  void                    CancelTransitions();
  NQuillan::C3Vector      Relative(const NQuillan::C3Vector& row) const;
  void                    FreeShakes();
  void                    UpdateCinematic();
  void                    SetFromPositionTarget(const NQuillan::C3Vector& position, const NQuillan::C3Vector& target,
                                                float roll);
};
