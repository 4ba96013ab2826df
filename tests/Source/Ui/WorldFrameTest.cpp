/*
 * Checks the camera's axes, the world-to-screen projection, the cursor's type and grab rules, and
 * the screen fade, each through its public calls. The camera and projection tests run tables of
 * inputs against expected numbers. The cursor and the fade keep state that outlives a single call,
 * so their tests are sequences in which each step relies on the state left by the one before. The
 * cursor fixture brackets its tests with Initialize and Destroy, while the fade tests advance by
 * painting and end with no overlay active.
 */
#include "Ui/CGCursor.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/CSimpleCamera.h"
#include "Ui/ScreenFade.h"
#include "gx/Test/CGxDeviceTest.h"

#include <gtest/gtest.h>

#include <cmath>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

// ---- the camera's rows --------------------------------------------------------------------------------
TEST(SimpleCameraTest, FacingGivesForwardLeftUp) {
  // The expected axes are unit vectors with z up. A yaw of a quarter turn (1.5707964) takes
  // forward from +x to +y and left from +y to -x; a pitch of 30 degrees (0.5235988) gives forward
  // cos 30 = 0.8660254 along x and -sin 30 = -0.5 along z, with left unchanged.
  struct ROW {
    float    yaw, pitch;
    C3Vector forward, left, up;
  } rows[] = {
      {0.0f, 0.0f, C3Vector(1, 0, 0), C3Vector(0, 1, 0), C3Vector(0, 0, 1)},
      {1.5707964f, 0.0f, C3Vector(0, 1, 0), C3Vector(-1, 0, 0), C3Vector(0, 0, 1)},
      // A positive pitch looks down at the target from above.
      {0.0f, 0.5235988f, C3Vector(0.8660254f, 0, -0.5f), C3Vector(0, 1, 0), C3Vector(0.5f, 0, 0.8660254f)},
  };
  for (const ROW& r : rows) {
    CSimpleCamera camera;
    camera.SetFacing(r.yaw, r.pitch, 0.0f);
    for (auto [got, want] : {std::pair{camera.GetForward(), r.forward}, std::pair{camera.GetLeft(), r.left},
                             std::pair{camera.GetUp(), r.up}}) {
      EXPECT_NEAR(got.x, want.x, 1e-6f) << r.yaw << " " << r.pitch;
      EXPECT_NEAR(got.y, want.y, 1e-6f) << r.yaw << " " << r.pitch;
      EXPECT_NEAR(got.z, want.z, 1e-6f) << r.yaw << " " << r.pitch;
    }
  }
}

TEST(SimpleCameraTest, DirectionRebuildsTheRowsAndZeroChangesNothing) {
  CSimpleCamera camera;
  camera.SetDirection(C3Vector(0, 0, -1));   // straight down: left falls back to +x
  // Forward is parallel to the z axis here, so a cross product of the two has zero length and
  // cannot supply a left vector.
  EXPECT_EQ(camera.GetLeft().x, 1.0f);
  C3Vector before = camera.GetForward();
  // A zero vector has no direction to normalise, so the rows from the previous call must survive.
  camera.SetDirection(C3Vector(0, 0, 0));
  EXPECT_EQ(camera.GetForward().z, before.z);
  EXPECT_EQ(camera.m_nearClip, SIMPLECAMERA_NEARCLIP);
  EXPECT_EQ(camera.m_farClip, SIMPLECAMERA_FARCLIP);
  EXPECT_EQ(camera.m_fov, SIMPLECAMERA_FOV);
}

// ---- projection ----------------------------------------------------------------------------------------
TEST(WorldToScreenTest, ResultFlagAndFiniteOutputEveryTime) {
  C44Matrix m;   // identity: w is the point's w = 1 unless the fourth column says otherwise
  // The identity's d3 of 1 has to be cleared as well, or w would be y + 1 and the point at y = 0
  // would count as in front.
  m.a3 = 0.0f, m.b3 = 1.0f, m.c3 = 0.0f, m.d3 = 0.0f;   // w = y: "in front" is +y
  struct ROW {
    C3Vector p;
    bool     noClamp;
    bool     inFront;
    float    x, y;
  } rows[] = {
      {C3Vector(0.0f, 1.0f, 0.0f), false, true, 0.4f, 0.6f},        // x 0 -> middle; y/w = 1 -> top
      {C3Vector(5.0f, 1.0f, 0.0f), false, true, 0.8f, 0.6f},        // beside the screen: clamped
      {C3Vector(5.0f, 1.0f, 0.0f), true, true, 2.4f, 0.6f},         // no clamp
      {C3Vector(1.0f, -1.0f, 0.0f), false, false, 0.0f, 0.0f},      // behind
      {C3Vector(1.0f, -1.0f, 0.0f), true, false, 0.0f, 0.0f},       // behind, clamped all the same
      {C3Vector(1.0f, 0.0f, 0.0f), true, false, 0.0f, 0.0f},        // exactly w = 0
      {C3Vector(NAN, 1.0f, 0.0f), true, false, 0.0f, 0.0f},         // NaN: never in front, sent to 0
  };
  // Screen x runs from 0 to 0.8 and y from 0 to 0.6. For x = 5 and w = 1 the unclamped result is
  // (5 + 1) / 2 * 0.8 = 2.4, which clamping cuts to 0.8.
  for (const ROW& r : rows) {
    // Starts at -1, a value no row expects, so a call that returns without writing the output
    // fails the comparisons below.
    C2Vector out(-1.0f, -1.0f);
    EXPECT_EQ(CGWorldFrame::WorldToScreen(r.p, &out, m, false, r.noClamp), r.inFront) << r.p.x << " " << r.p.y;
    EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y));
    EXPECT_NEAR(out.x, r.x, 1e-6f) << r.p.x << " " << r.p.y;
    EXPECT_NEAR(out.y, r.y, 1e-6f) << r.p.x << " " << r.p.y;
  }
}

// ---- the cursor -----------------------------------------------------------------------------------------
class CursorTest : public testing::Test {
protected:
  void SetUp() override { CGCursor::Initialize(); }
  void TearDown() override { CGCursor::Destroy(); }
  // As a member it is constructed before SetUp and destroyed after TearDown, so the device exists
  // for both Initialize and Destroy.
  CGxTestDeviceScope m_device;   // the grab icons load their textures through it
};

TEST_F(CursorTest, RestingCastAdmitsOnlyTheCastTypes) {
  CGCursor::SetDefaultCursorType(CURSOR_CAST);
  for (int32_t type : {CURSOR_ATTACK, CURSOR_INTERACT, CURSOR_POINT}) {
    CGCursor::SetCursorType(type);
    EXPECT_EQ(CGCursor::GetCursorType(), CURSOR_CAST) << type;
  }
  CGCursor::SetCursorType(CURSOR_UNABLECAST);
  EXPECT_EQ(CGCursor::GetCursorType(), CURSOR_UNABLECAST);
  CGCursor::Reset(false);
  EXPECT_EQ(CGCursor::GetCursorType(), CURSOR_UNABLECAST) << "an unforced reset keeps a waiting spell's cursor";
  // Back to Point while UnableCast shows: 10 is the old resting type's unable variant.
  CGCursor::SetDefaultCursorType(CURSOR_POINT);
  EXPECT_EQ(CGCursor::GetCursorType(), CURSOR_POINT);
  EXPECT_EQ(CGCursor::GetDefaultCursorType(), CURSOR_POINT);
  // The count is one past the last valid type, which makes it the smallest value that must be
  // rejected.
  CGCursor::SetCursorType(NUM_CURSORTYPES);
  EXPECT_EQ(CGCursor::GetCursorType(), CURSOR_POINT) << "type 18 refused";
}

TEST_F(CursorTest, MoneyIconsAndGrabs) {
  struct ROW {
    uint32_t    copper;
    const char* icon;
  } rows[] = {{9, "INV_Misc_Coin_05"},     {10, "INV_Misc_Coin_06"},    {999, "INV_Misc_Coin_03"},
              {9999, "INV_Misc_Coin_04"},  {10000, "INV_Misc_Coin_01"}, {100000, "INV_Misc_Coin_02"}};
  // The amounts sit at the edges of the icon steps: 9 and 10 fall on either side of one, 9999 and
  // 10000 on either side of another.
  for (const ROW& r : rows)
    EXPECT_STREQ(CGCursor::MoneyIconName(r.copper), r.icon) << r.copper;
  CGCursor::SetGrabState(CURSORGRAB_ITEM);
  EXPECT_EQ(CGCursor::SetMoneyIcon(5), 0) << "refused while an item is held";
  CGCursor::SetGrabState(CURSORGRAB_NONE);
  EXPECT_EQ(CGCursor::SetMoneyIcon(5), 1);
  EXPECT_EQ(CGCursor::GetGrabState(), CURSORGRAB_MONEY);
  CGCursor::ClearIcon();
  EXPECT_EQ(CGCursor::GetGrabState(), CURSORGRAB_MONEY) << "only the icon's own state clears it";
  CGCursor::ClearMoney();
  EXPECT_EQ(CGCursor::GetGrabState(), CURSORGRAB_NONE);
}

TEST(CursorUninitialisedTest, DoesNothing) {
  // No fixture runs here, and the cursor's state is static, so Destroy makes sure it is
  // uninitialised whatever ran earlier.
  CGCursor::Destroy();
  EXPECT_EQ(CGCursor::SetMoneyIcon(5), 0);
  EXPECT_EQ(CGCursor::GetGrabState(), CURSORGRAB_NONE);
}

// ---- the screen fade -------------------------------------------------------------------------------------
int s_called;
void Called(void*) { ++s_called; }

TEST(ScreenFadeTest, InstantFadeIsBlackAtOnceAndCallsBackOnTheNextFrame) {
  s_called = 0;
  ScreenFadeStart(Called, nullptr, 0.0f);
  ASSERT_TRUE(ScreenFadeIsActive());
  // The first paint reaches the end of the zero-length fade but only draws it; the callback waits
  // for the second, so black has been on screen before it runs.
  ScreenFadePaintNow();
  EXPECT_EQ(ScreenFadeAlpha(), 255u);
  EXPECT_EQ(s_called, 0);
  ScreenFadePaintNow();
  EXPECT_EQ(s_called, 1) << "the frame after the end was drawn";
  EXPECT_TRUE(ScreenFadeIsActive()) << "held black after a fade-out";
  ScreenFadePaintNow();
  EXPECT_EQ(ScreenFadeAlpha(), 255u);
  ScreenFadeIn(Called, nullptr, NAN);   // a non-finite duration counts as 0
  ScreenFadePaintNow();
  EXPECT_EQ(ScreenFadeAlpha(), 0u);
  ScreenFadePaintNow();
  // One call for each fade: a callback repeated by the extra paint of the held black overlay would
  // make this 3.
  EXPECT_EQ(s_called, 2);
  EXPECT_FALSE(ScreenFadeIsActive()) << "a finished fade-in removes the overlay";
}

TEST(ScreenFadeTest, FadeInDuringFadeOutStartsOpaqueAndEndStops) {
  // The duration is long so that the time passing between the calls does not move the alpha off
  // its starting value.
  ScreenFadeStart(nullptr, nullptr, 100.0f);
  ScreenFadePaintNow();
  EXPECT_EQ(ScreenFadeAlpha(), 0u) << "a long fade-out starts clear";
  ScreenFadeIn(nullptr, nullptr, 100.0f);
  ScreenFadePaintNow();
  EXPECT_EQ(ScreenFadeAlpha(), 255u) << "the fade-in reverses from opaque";
  // Stops the fade midway and removes the overlay, which sets up the last check, where a fade-in
  // finds nothing to fade.
  ScreenFadeEnd();
  EXPECT_FALSE(ScreenFadeIsActive());
  ScreenFadeIn(nullptr, nullptr, 0.0f);
  EXPECT_FALSE(ScreenFadeIsActive()) << "no fade-in without an overlay";
}

}  // namespace
