// Camera: the fields' defaults, the projection and view a camera sets on the test device, the
// orbit positions, duplication, picking rays, the screen projection and the parameter checks.
#include "Services/Camera.h"

#include "Gxu/Gxu.h"
#include "engine/gx/GxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CRect;

namespace {

constexpr float PI = 3.14159265358979f;

void ExpectNear(const C3Vector& a, const C3Vector& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
  EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
  EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// Walks both matrices as 16 floats starting at a0, which needs the elements to lie in memory
// without gaps.
void ExpectNear(const C44Matrix& a, const C44Matrix& b) {
  const float* x = &a.a0;
  const float* y = &b.a0;
  for (int i = 0; i < 16; ++i)
    EXPECT_NEAR(x[i], y[i], 1e-5f) << "element " << i;
}

class CameraTest : public GxDeviceTest {
protected:
  void SetUp() override { m_camera = CameraCreate(); }
  void TearDown() override { HandleClose(m_camera); }

  // Reads back the projection currently set on the device, so a test sees the effect of the last
  // camera setup call, not a value stored in the camera.
  C44Matrix Projection() { C44Matrix m; GxXformProjection(m); return m; }
  C44Matrix View()       { C44Matrix m; GxXformView(m); return m; }

  HCAMERA m_camera = nullptr;
};

uint32_t s_updates;
// Sums the arguments instead of counting calls, so the total also shows which argument the update
// pass handed over.
void CountUpdate(uintptr_t, void*, uint32_t argument) { s_updates += argument; }

}  // namespace

TEST_F(CameraTest, NewCameraLooksFromItsPositionAtTheOriginWithZUp) {
  const struct {
    uint32_t field;
    float    value;
  } floats[] = {{CAMERA_PITCH, 0}, {CAMERA_DISTANCE, 100}, {CAMERA_FARCLIP, 5000}, {CAMERA_NEARCLIP, 8},
                {CAMERA_FOV, PI / 2}, {CAMERA_ROLL, 0}, {CAMERA_FACING, 0}};
  for (const auto& f : floats)
    EXPECT_FLOAT_EQ(DataMgrGetFloat(m_camera, f.field), f.value) << f.field;
  C3Vector v;
  DataMgrGetVector(m_camera, CAMERA_POSITION, &v);
  EXPECT_EQ(v, C3Vector(100, 0, 0));
  DataMgrGetVector(m_camera, CAMERA_TARGET, &v);
  EXPECT_EQ(v, C3Vector(0, 0, 0));

  // CRect takes its vertical bounds before its horizontal ones: this rectangle is 0.8 wide and 0.6
  // high, hence the aspect ratio 0.8 / 0.6 below.
  CameraSetupWorldProjection(m_camera, CRect(0.0f, 0.0f, 0.6f, 0.8f));
  C44Matrix projection, view;
  GxuXformCreateProjection(&projection, PI / 2, 0.8f / 0.6f, 8, 5000);
  // The view keeps the eye at the origin and looks along target minus position, (0, 0, 0) - (100,
  // 0, 0) = (-100, 0, 0). The camera's own position is therefore not part of the view matrix.
  C3Vector eye(0, 0, 0), target(-100, 0, 0), up(0, 0, 1);
  GxuXformCreateLookAt(&eye, &target, &up, &view);
  EXPECT_EQ(Projection(), projection);
  EXPECT_EQ(View(), view);
}

TEST_F(CameraTest, RollTurnsTheUpVectorByTheFacing) {
  const struct {
    float    roll, facing;
    // With roll r and facing f the rows follow (sin r * sin f, -sin r * cos f, cos r). A quarter
    // roll at facing 0 gives (0, -1, 0), and a quarter turn of facing swings that to (1, 0, 0).
    C3Vector up;
  } cases[] = {
      {PI / 2, 0, C3Vector(0, -1, 0)},
      {PI / 2, PI / 2, C3Vector(1, 0, 0)},
      {PI, 0, C3Vector(0, 0, -1)},
  };
  for (const auto& c : cases) {
    DataMgrSetFloat(m_camera, CAMERA_ROLL, c.roll);
    DataMgrSetFloat(m_camera, CAMERA_FACING, c.facing);
    // The position is still the default (100, 0, 0), so the look direction is (-100, 50, 0) in
    // every row. Facing changes the up vector but not this direction.
    C3Vector target(0, 50, 0);
    DataMgrSetVector(m_camera, CAMERA_TARGET, &target, 0);
    CameraSetupWorldProjection(m_camera, CRect(0, 0, 1, 1));
    C44Matrix expected;
    C3Vector  eye(0, 0, 0), dir(-100, 50, 0);
    GxuXformCreateLookAt(&eye, &dir, &c.up, &expected);
    // Compared with a tolerance because the sine and cosine of a rounded PI are not exactly 0.
    ExpectNear(View(), expected);
  }
}

TEST_F(CameraTest, OrbitPositionsFollowDistancePitchAndFacing) {
  C3Vector p;
  CameraGetTarget(m_camera, &p);
  // The target is worked out from the position field, 100 + distance 100 along +x, and not read
  // from CAMERA_TARGET, which is still the origin.
  EXPECT_EQ(p, C3Vector(200, 0, 0));
  CameraGetPosition(m_camera, &p);
  // The reverse of the above: the target field (0, 0, 0) minus 100 along the facing.
  EXPECT_EQ(p, C3Vector(-100, 0, 0));
  DataMgrSetFloat(m_camera, CAMERA_PITCH, PI / 2);
  DataMgrSetFloat(m_camera, CAMERA_DISTANCE, 10);
  CameraGetTarget(m_camera, &p);
  // A quarter pitch points straight up, so the distance of 10 is added to z of the position (100,
  // 0, 0).
  ExpectNear(p, C3Vector(100, 0, 10), "pitched target");
  DataMgrSetFloat(m_camera, CAMERA_PITCH, 0);
  DataMgrSetFloat(m_camera, CAMERA_FACING, PI / 2);
  CameraGetPosition(m_camera, &p);
  // Facing +y with the distance still 10 puts the position 10 behind the origin target, at y =
  // -10.
  ExpectNear(p, C3Vector(0, -10, 0), "facing +y");
}

TEST_F(CameraTest, DuplicateCopiesValuesOnly) {
  DataMgrSetFloat(m_camera, CAMERA_FACING, -PI / 2);
  DataMgrSetFloat(m_camera, CAMERA_NEARCLIP, 2);
  DataMgrSetFloat(m_camera, CAMERA_FARCLIP, 900);
  C3Vector position(1, 2, 3);
  DataMgrSetVector(m_camera, CAMERA_POSITION, &position, 0);
  s_updates = 0;
  // Leaves a callback pending on the source, to show that duplicating neither copies nor runs it.
  DataMgrSetFloatCallback(m_camera, CAMERA_DISTANCE, CountUpdate, 0, 1.0f);
  HCAMERA copy = CameraDuplicate(m_camera);
  // Facing is stored wrapped into one turn, so -PI / 2 comes back as 3 * PI / 2.
  EXPECT_FLOAT_EQ(DataMgrGetFloat(copy, CAMERA_FACING), 3 * PI / 2);
  EXPECT_EQ(DataMgrGetFloat(copy, CAMERA_NEARCLIP), 2.0f);
  EXPECT_EQ(DataMgrGetFloat(copy, CAMERA_FARCLIP), 900.0f);
  C3Vector v;
  DataMgrGetVector(copy, CAMERA_POSITION, &v);
  EXPECT_EQ(v, position);
  DATAMGRCALLBACKINFO info;
  DataMgrGetCallbackInfo(copy, CAMERA_DISTANCE, &info);
  EXPECT_EQ(info.callback, nullptr);
  EXPECT_EQ(copy->m_updateList.Head(), nullptr);
  // The source's pending callback did not run; its update pass runs it.
  EXPECT_TRUE(m_camera->m_distance.m_flags & CBaseManaged::DIRTY);
  CameraUpdate(m_camera, 4);
  EXPECT_EQ(s_updates, 4u);
  HandleClose(copy);
}

TEST_F(CameraTest, ScreenToWorldInterpolatesTheFrustumCorners) {
  // CameraScreenToWorld takes no camera; it depends on the projection and view this call leaves on
  // the device.
  CameraSetupWorldProjection(m_camera, CRect(0, 0, 0.6f, 0.8f));
  C44Matrix projection = Projection(), view = View();
  C3Vector  c[8];
  GxuXformCalcFrustumCorners(&view, &projection, c);
  const struct {
    float    x, y;
    // Corners 0 to 3 are the near plane and 4 to 7 the far plane, paired by index: (0, 1) maps to
    // c[1] and c[5]. The middle of the screen is the average of two opposite corners.
    C3Vector a, b;
  } cases[] = {
      {0, 0, c[0], c[4]},
      {1, 1, c[2], c[6]},
      {0, 1, c[1], c[5]},
      {1.0f, 0, c[3], c[7]},
      {0.5f, 0.5f, (c[0] + c[2]) * 0.5f, (c[4] + c[6]) * 0.5f},
  };
  for (const auto& k : cases) {
    C3Vector a, b;
    CameraScreenToWorld(&a, &b, k.x, k.y);
    ExpectNear(a, k.a, "near");
    ExpectNear(b, k.b, "far");
  }
}

TEST_F(CameraTest, ScreenProjectionCentresOnTheRectangle) {
  CRect rect(0.1f, 0.2f, 0.5f, 0.6f);   // centre (0.4, 0.3)
  CameraSetupScreenProjection(rect, C2Vector(0.4f, 0.3f));
  // The given point equals the rectangle's centre, so the view needs no shift and stays the
  // default matrix.
  EXPECT_EQ(View(), C44Matrix());
  C44Matrix ortho;
  GxuXformCreateOrtho(&ortho, 0.2f - 0.4f, 0.6f - 0.4f, 0.1f - 0.3f, 0.5f - 0.3f, -500, 500);
  // The expected projection has its third row negated, which reverses the direction of depth.
  ortho.c0 = -ortho.c0, ortho.c1 = -ortho.c1, ortho.c2 = -ortho.c2, ortho.c3 = -ortho.c3;
  EXPECT_EQ(Projection(), ortho);
  CameraSetupScreenProjection(rect, C2Vector(0.0f, 0.0f));
  C44Matrix shifted = View();
  // The shift is the given point minus the centre: (0, 0) - (0.4, 0.3) = (-0.4, -0.3).
  EXPECT_FLOAT_EQ(shifted.d0, -0.4f);
  EXPECT_FLOAT_EQ(shifted.d1, -0.3f);
  EXPECT_EQ(shifted.d2, 0.0f);
}

TEST(CameraDeathTest, ParameterChecksNameTheirExpression) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char*                   text;
    std::function<void(HCAMERA)>  call;
  };
  // Static so that the lambdas below can use it without capturing it.
  static C3Vector v;
  // Each text is the expression the failing check must print. The coordinates 1.0001 and -0.1 fall
  // outside a range whose ends, 0 and 1, are valid.
  const Case cases[] = {
      {"srcPtr", [](HCAMERA) { CameraDuplicate(nullptr); }},
      {"cameraPtr", [](HCAMERA) { CameraSetupWorldProjection(nullptr, CRect(0, 0, 1, 1)); }},
      {"cameraPtr", [](HCAMERA) { CameraGetPosition(nullptr, &v); }},
      {"position", [](HCAMERA c) { CameraGetPosition(c, nullptr); }},
      {"target", [](HCAMERA c) { CameraGetTarget(c, nullptr); }},
      {"cameraPtr", [](HCAMERA) { CameraUpdate(nullptr, 0); }},
      {"a", [](HCAMERA) { CameraScreenToWorld(nullptr, &v, 0, 0); }},
      {"b", [](HCAMERA) { CameraScreenToWorld(&v, nullptr, 0, 0); }},
      {"x >= 0 && x <= 1.0f", [](HCAMERA) { CameraScreenToWorld(&v, &v, 1.0001f, 0); }},
      {"y >= 0 && y <= 1.0f", [](HCAMERA) { CameraScreenToWorld(&v, &v, 0, -0.1f); }},
      {"typeId == mgrPtr->m_managedArray[fieldId]->m_dataTypeId",
       [](HCAMERA c) { DataMgrGetFloat(c, CAMERA_POSITION); }},
  };
  // The device and the camera are created inside the tested statement, so the child process builds
  // its own. Literally is needed because texts with ||, [ or ] would otherwise be read as
  // patterns.
  for (const Case& c : cases)
    EXPECT_DEATH(
        {
          CGxTestDeviceScope scope;
          c.call(CameraCreate());
        },
        Literally(c.text))
        << c.text;
}
