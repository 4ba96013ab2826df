// Camera: the camera object, its device projections, picking rays and orbit positions.
#include "Services/Camera.h"

#include "Gxu/Gxu.h"
#include "YErr.h"
#include "YMem.h"
#include "gx/GxApi.h"

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CRect;

namespace {

constexpr float CAMERA_DEFAULT_FOV = 1.5707964f;   // pi / 2

// The orbit direction, from the cached cosines and sines, scaled by the distance.
C3Vector OrbitOffset(const CCamera* camera) {
  // No trigonometry runs here, since the angles keep their cosine and sine. At distance 100, pitch
  // 0 with facing pi / 2 gives about (0, 100, 0), and pitch pi / 2 gives about (0, 0, 100)
  // whatever the facing.
  float distance = camera->m_distance.m_value;
  float cosP = camera->m_pitch.m_cos, sinP = camera->m_pitch.m_sin;
  float cosF = camera->m_facing.m_cos, sinF = camera->m_facing.m_sin;
  return C3Vector((cosF * cosP) * distance, (cosP * sinF) * distance, distance * sinP);
}

// A duplicate's field takes the source's value and nothing else.
void CopyValue(CBaseManaged* to, const CBaseManaged* from) {
  to->m_callback = nullptr;
  to->m_userData = 0;
  to->m_priority = 0.0f;
  // Set is virtual, so an angle copied this way also refreshes its cosine and sine, which a plain
  // assignment of the value would leave stale.
  to->Set(from->Value());
}

}  // namespace

// ---- CCamera -----------------------------------------------------------------------------------
CCamera::CCamera()
    : CDataMgr(CAMERA_FIELDS),
      m_position(C3Vector(100.0f, 0.0f, 0.0f)),
      m_target(C3Vector(0.0f, 0.0f, 0.0f)),
      m_distance(100.0f),
      m_farClip(5000.0f),
      m_nearClip(8.0f),
      m_pitch(0.0f),
      m_fov(CAMERA_DEFAULT_FOV),
      m_roll(0.0f),
      m_facing(0.0f) {
  // Flags of 0 leave each field writable and off the update list until a callback is installed.
  // The manager holds plain pointers to these members, so they must stay inside the camera.
  ManageVector(&m_position, CAMERA_POSITION, 0);
  ManageVector(&m_target, CAMERA_TARGET, 0);
  ManageFloat(&m_distance, CAMERA_DISTANCE, 0);
  ManageFloat(&m_farClip, CAMERA_FARCLIP, 0);
  ManageFloat(&m_nearClip, CAMERA_NEARCLIP, 0);
  // Angles register as floats, so DataMgrSetFloat reaches them and their own Set does the
  // wrapping.
  ManageFloat(&m_pitch, CAMERA_PITCH, 0);
  ManageFloat(&m_fov, CAMERA_FOV, 0);
  ManageFloat(&m_roll, CAMERA_ROLL, 0);
  ManageFloat(&m_facing, CAMERA_FACING, 0);
}

void* CCamera::operator new(size_t bytes) { return YMemAlloc(bytes, "HCAMERA", YERR_KIND_TYPE, 0); }
void  CCamera::operator delete(void* memory) { YMemFree(memory, "HCAMERA", YERR_KIND_TYPE, 0); }

// ---- interface -------------------------------------------------------------------------------
HCAMERA CameraCreate() { return static_cast<HCAMERA>(HandleCreate(new CCamera)); }

HCAMERA CameraDuplicate(HCAMERA source) {
  const CCamera* srcPtr = source;
  YPARAMCHECK(srcPtr, "srcPtr");
  HCAMERA copy = CameraCreate();
  // A field added to the camera needs its own line here, or the duplicate keeps the constructor's
  // default for it.
  CopyValue(&copy->m_position, &srcPtr->m_position);
  CopyValue(&copy->m_target, &srcPtr->m_target);
  CopyValue(&copy->m_distance, &srcPtr->m_distance);
  CopyValue(&copy->m_nearClip, &srcPtr->m_nearClip);
  CopyValue(&copy->m_farClip, &srcPtr->m_farClip);
  CopyValue(&copy->m_pitch, &srcPtr->m_pitch);
  CopyValue(&copy->m_fov, &srcPtr->m_fov);
  CopyValue(&copy->m_roll, &srcPtr->m_roll);
  CopyValue(&copy->m_facing, &srcPtr->m_facing);
  return copy;
}

void CameraSetupWorldProjection(HCAMERA camera, const CRect& viewport) {
  const CCamera* cameraPtr = camera;
  YPARAMCHECK(cameraPtr, "cameraPtr");
  C44Matrix projection;
  float     aspect = (viewport.r - viewport.l) / (viewport.b - viewport.t);
  GxuXformCreateProjection(&projection, cameraPtr->m_fov.m_angle, aspect, cameraPtr->m_nearClip.m_value,
                           cameraPtr->m_farClip.m_value);
  GxXformSetProjection(projection);

  const CManagedAngle& roll   = cameraPtr->m_roll;
  const CManagedAngle& facing = cameraPtr->m_facing;
  C3Vector  eye(0.0f, 0.0f, 0.0f);
  C3Vector  target = cameraPtr->m_target.m_value - cameraPtr->m_position.m_value;
  // Roll 0 gives (0, 0, 1). Roll tilts the vector at right angles to the facing: facing 0 with
  // roll pi / 2 gives about (0, -1, 0). Pitch plays no part.
  C3Vector  up(facing.m_sin * roll.m_sin, -facing.m_cos * roll.m_sin, roll.m_cos);
  C44Matrix view;
  GxuXformCreateLookAt(&eye, &target, &up, &view);
  GxXformSetView(view);
}

void CameraSetupScreenProjection(const CRect& screen, const C2Vector& point) {
  // A rectangle from (0, 0) to (800, 600) has its centre at (400, 300), so the point (600, 150)
  // becomes a shift of (200, -150).
  float     cx = (screen.r + screen.l) * 0.5f;
  float     cy = (screen.b + screen.t) * 0.5f;
  C44Matrix projection;
  GxuXformCreateOrtho(&projection, screen.l - cx, screen.r - cx, screen.t - cy, screen.b - cy, CAMERA_SCREEN_MINZ,
                      CAMERA_SCREEN_MAXZ);
  projection.Scale(C3Vector(1.0f, 1.0f, -1.0f));
  GxXformSetProjection(projection);
  C44Matrix view;
  view.Translate(C3Vector(point.x - cx, point.y - cy, 0.0f));
  GxXformSetView(view);
}

void CameraScreenToWorld(C3Vector* a, C3Vector* b, float x, float y) {
  YPARAMCHECK(a, "a");
  YPARAMCHECK(b, "b");
  YPARAMCHECK(x >= 0 && x <= 1.0f, "x >= 0 && x <= 1.0f");
  YPARAMCHECK(y >= 0 && y <= 1.0f, "y >= 0 && y <= 1.0f");
  // The matrices come from the device, so a setup call must have run first. After
  // CameraSetupWorldProjection the ray is relative to the camera's position, which has to be added
  // to get world coordinates.
  C44Matrix projection, view;
  GxXformProjection(projection);
  GxXformView(view);
  C3Vector c[8];
  GxuXformCalcFrustumCorners(&view, &projection, c);
  // y slides along the left and right edges of the near plane, then x goes between those two
  // points. Corners 4 to 7 repeat this on the far plane.
  C3Vector e0 = c[0] + (c[1] - c[0]) * y;
  C3Vector e1 = c[3] + (c[2] - c[3]) * y;
  *a = e0 + (e1 - e0) * x;
  C3Vector f0 = c[4] + (c[5] - c[4]) * y;
  C3Vector f1 = c[7] + (c[6] - c[7]) * y;
  *b = f0 + (f1 - f0) * x;
}

// Works from the target, distance and angles; m_position is neither read nor changed.
void CameraGetPosition(HCAMERA camera, C3Vector* position) {
  const CCamera* cameraPtr = camera;
  YPARAMCHECK(cameraPtr, "cameraPtr");
  YPARAMCHECK(position, "position");
  *position = cameraPtr->m_target.m_value - OrbitOffset(cameraPtr);
}

void CameraGetTarget(HCAMERA camera, C3Vector* target) {
  const CCamera* cameraPtr = camera;
  YPARAMCHECK(cameraPtr, "cameraPtr");
  YPARAMCHECK(target, "target");
  *target = cameraPtr->m_position.m_value + OrbitOffset(cameraPtr);
}

void CameraUpdate(HCAMERA camera, uint32_t argument) {
  CCamera* cameraPtr = camera;
  YPARAMCHECK(cameraPtr, "cameraPtr");
  // Camera fields register without UPDATELIST, so one that never had a callback is not visited.
  cameraPtr->UpdateAll(argument);
}
