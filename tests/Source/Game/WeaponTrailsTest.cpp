// Weapon trails on a quad model without key bones, driven through the custom geoset's callback on
// a device that records each strip, with the swing timer on a fake clock.
#include "Game/GameClient/WeaponTrails.h"

#include "Console/ConsoleVar.h"
#include "Event/EvtApi.h"
#include "Quillan/C34Matrix.h"
#include "YMem.h"
#include "engine/Event/EvtTestSupport.h"
#include "engine/gx/GxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// One draw call as the device saw it: the sizes handed over by the lock calls and the render
// states in force at the draw.
struct Strip {
  uint32_t primType, vertices, indices;
  int32_t  culling, fog, lighting, blend, depthWrite, depthTest;
};

// Vertices, indices and the draw arrive in three separate calls, so the first two are kept in
// members until PrimDrawElements joins them into one Strip. Each override still forwards to the
// base device, which does its normal work.
class StripDevice : public CGxDeviceTest {
public:
  void PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                    uint32_t normalStride, const CImVector* color, uint32_t colorStride,
                                    const void* bone, uint32_t boneStride, const C2Vector* tex0, uint32_t tex0Stride,
                                    const C2Vector* tex1, uint32_t tex1Stride) override {
    m_vertices = count;
    // Position and colour are interleaved: 12 bytes of position, then 4 of packed colour, so both
    // streams step by 16 and the colour pointer starts 12 bytes after the position.
    EXPECT_EQ(posStride, 16u);
    EXPECT_EQ(colorStride, 16u);
    EXPECT_EQ((const uint8_t*)color - (const uint8_t*)pos, 12);
    EXPECT_EQ(normal, nullptr);
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                                boneStride, tex0, tex0Stride, tex1, tex1Stride);
  }
  void PrimLockIndexPtr(uint32_t primType, uint32_t indexCount, const uint16_t* indices) override {
    m_primType = primType;
    m_indices  = indexCount;
    CGxDeviceTest::PrimLockIndexPtr(primType, indexCount, indices);
  }
  void PrimDrawElements() override {
    Strip s{m_primType, m_vertices, m_indices, 0, 0, 0, 0, 0, 0};
    // The states are read at the draw itself, because they may be set before or after the vertices
    // are locked.
    GxRsGet(GxRs_Culling, &s.culling);
    GxRsGet(GxRs_Fog, &s.fog);
    GxRsGet(GxRs_Lighting, &s.lighting);
    GxRsGet(GxRs_BlendingMode, &s.blend);
    GxRsGet(GxRs_DepthWrite, &s.depthWrite);
    GxRsGet(GxRs_DepthTest, &s.depthTest);
    m_strips.push_back(s);
    CGxDeviceTest::PrimDrawElements();
  }

  std::vector<Strip> m_strips;

private:
  uint32_t m_vertices = 0, m_indices = 0, m_primType = 0;
};

// The blade turned by angle radians about z, relative to the camera.
C34Matrix Blade(float angle) {
  C34Matrix m;
  m.a0 = std::cos(angle), m.a1 = std::sin(angle);
  m.b0 = -std::sin(angle), m.b1 = std::cos(angle);
  return m;
}

// Runs the trail code against a real model handle, a recording device and a fake clock, so that a
// test decides both when a frame is drawn and when a swing's timer fires.
class WeaponTrailsTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_events.Start();
    m_device  = new StripDevice;
    // The device that was installed before is kept, so that TearDown can put it back for the tests
    // that follow.
    m_previous = GxDevTestInstall(m_device);
    m_device->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    WeaponTrailsInitialize();
    // A unit square in the xy plane: four vertices and two triangles given by six indices. The
    // expected base and tip points follow from its box.
    m_model = ModelCreateCustom(nullptr, 4, m_positions, m_normals, m_uvs, 3, m_quadIndices, 6, nullptr, 0, 0,
                                CImVector(0xFFFFFFFFu), 0);
    ASSERT_NE(m_model, nullptr);
  }
  void TearDown() override {
    // The model goes first, while the device it was created under still exists; the previous
    // device is installed last.
    HandleClose(m_model);
    m_device->DeviceDestroy();
    delete m_device;
    GxDevTestInstall(m_previous);
    m_events.Stop();
  }

  // Calls the callback directly, as one drawn frame. The trail compares the pose with that of the
  // draw before, so the number of Draw calls matters as much as the angles.
  void Draw(WTOBJECT* trail, float angle = 0.0f) { WeaponTrailsGeosetCallback(m_model, Blade(angle), trail); }
  // Moving the clock alone fires nothing; the timers run only when EvtTimerProcess looks at the
  // new time.
  void Advance(uint32_t ms) {
    evttest::g_fake.now += ms;
    EvtTimerProcess(m_events.Get());
  }
  // The tip alpha of the newest pair (the last vertex), -1 without vertices.
  static int TipAlpha(const WTOBJECT* trail) {
    uint8_t  alphas[WEAPONTRAILS_MAX_VERTICES];
    // Alphas come as base and tip pairs with the newest pair last, so index n - 1 is a tip. An
    // answer of -1 stays distinct from a tip that has faded to 0.
    uint32_t n = WeaponTrailsNewestAlphas(trail, alphas, WEAPONTRAILS_MAX_VERTICES);
    return n ? alphas[n - 1] : -1;
  }

  C3Vector        m_positions[4]   = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  C3Vector        m_normals[4]     = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  C2Vector        m_uvs[4]         = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  uint16_t        m_quadIndices[6] = {0, 1, 2, 0, 2, 3};
  HMODEL          m_model          = nullptr;
  evttest::FakeClockContext m_events;
  StripDevice*    m_device         = nullptr;
  CGxDevice*      m_previous       = nullptr;
};

TEST_F(WeaponTrailsTest, AModelWithoutKeyBonesTrailsAlongItsBoxThroughItsMiddle) {
  WTOBJECT* trail = WeaponTrailsCreate(m_model);
  ASSERT_NE(trail, nullptr);
  WEAPONTRAILVIEW v = WeaponTrailsView(trail);
  EXPECT_EQ(v.geosetId, 0);
  // The box runs from 0 to 1 in x and y and is flat in z, so the trail spans x at the middle
  // height y = 0.5.
  EXPECT_EQ(v.basePoint, C3Vector(0.0f, 0.5f, 0.0f));
  EXPECT_EQ(v.tipPoint, C3Vector(1.0f, 0.5f, 0.0f));
  EXPECT_EQ(v.fadeOutRate, -1);
  WeaponTrailsDestroy(trail);
  // Its geoset went with it: a second trail takes id 0 again.
  trail = WeaponTrailsCreate(m_model);
  EXPECT_EQ(WeaponTrailsView(trail).geosetId, 0);
  WeaponTrailsDestroy(trail);
  AssertionsReturn reports;
  EXPECT_EQ(WeaponTrailsCreate(nullptr), nullptr);
  EXPECT_EQ(YErrGetLastError(), YERR_INVALID_PARAMETER);
}

TEST_F(WeaponTrailsTest, FadeRatesAreAlwaysNegative) {
  WTOBJECT* trail = WeaponTrailsCreate(m_model);
  // The setter keeps negative rates and turns zero or a positive rate into -1: 5 is stored as -1,
  // not as -5. Starting a swing follows another rule, tested below.
  struct { int32_t rate, stored; } const rates[] = {{0, -1}, {5, -1}, {-1, -1}, {-7, -7}};
  for (const auto& r : rates) {
    WeaponTrailsSetFadeRate(trail, r.rate);
    EXPECT_EQ(WeaponTrailsView(trail).fadeOutRate, r.stored) << r.rate;
  }
  CImVector color(0xC8FFFFFFu);
  // Here a positive rate is negated, so 5 becomes -5, and 0 becomes -1. A rate of 0 would never
  // let the trail fade.
  struct { int32_t rate, stored; } const starts[] = {{5, -5}, {-3, -3}, {0, -1}};
  for (const auto& r : starts) {
    WeaponTrailsStartSwing(trail, &color, r.rate, 100);
    EXPECT_EQ(WeaponTrailsView(trail).fadeOutRate, r.stored) << r.rate;
  }
  WeaponTrailsStartSwing(trail, &color, -2, 0);   // no duration: nothing changes
  EXPECT_EQ(WeaponTrailsView(trail).fadeOutRate, -1);
  WeaponTrailsDestroy(trail);
}

TEST_F(WeaponTrailsTest, ASwingAddsAtItsAlphaUntilTheTimerThenStepsDownBy24) {
  WTOBJECT* trail = WeaponTrailsCreate(m_model);
  CImVector color(0xC8FFFFFFu);   // alpha 200
  WeaponTrailsStartSwing(trail, &color, -1, 500);
  Draw(trail);
  EXPECT_EQ(TipAlpha(trail), -1) << "the first draw records the pose only";
  EXPECT_TRUE(m_device->m_strips.empty());
  Draw(trail);
  uint8_t alphas[2];
  ASSERT_EQ(WeaponTrailsNewestAlphas(trail, alphas, 2), 2u) << "a still blade: one slice";
  // The pair is added at 100 and 200, and the same draw then takes the fade rate of 1 off both.
  EXPECT_EQ(alphas[0], 99) << "base at half alpha, faded once";
  EXPECT_EQ(alphas[1], 199);
  EXPECT_TRUE(m_device->m_strips.empty()) << "two vertices are not drawn";
  // The second slice brings the strip to four vertices, the first count that is drawn.
  Draw(trail);
  ASSERT_EQ(m_device->m_strips.size(), 1u);
  const Strip& s = m_device->m_strips[0];
  EXPECT_EQ(s.primType, (uint32_t)GxPrim_TriangleStrip);
  EXPECT_EQ(s.vertices, 4u);
  EXPECT_EQ(s.indices, 4u);
  EXPECT_EQ(s.culling, 0);
  EXPECT_EQ(s.fog, 0);
  EXPECT_EQ(s.lighting, 0);
  EXPECT_EQ(s.blend, 2);
  EXPECT_EQ(s.depthWrite, 1);
  EXPECT_EQ(s.depthTest, 1);
  // Exactly the swing's duration, so the timer fires now. The trail does not stop at once but
  // enters its ending phase.
  Advance(500);
  EXPECT_EQ(WeaponTrailsView(trail).flags, 3u) << "ending";
  std::vector<int> tips;
  for (int i = 0; i < 10; ++i) {
    Draw(trail);
    // The draw has already faded the new pair by 1, so adding 1 gives back the starting alpha.
    // From 200 in steps of 24, the eighth draw adds at 8; the next step would fall below 0, so
    // nothing more is added.
    tips.push_back(TipAlpha(trail) + 1);   // the alpha it was added at
  }
  // 176, 152, ... 8; then no more segments, so the last tip only fades.
  EXPECT_EQ(tips, (std::vector<int>{176, 152, 128, 104, 80, 56, 32, 8, 7, 6}));
  EXPECT_EQ(WeaponTrailsView(trail).flags, 0u);
  WeaponTrailsDestroy(trail);
}

TEST_F(WeaponTrailsTest, TurnedOffTrailsStartAndFadeButAddNothing) {
  CVar* cvar = CVarLookup("weapontrails");
  ASSERT_NE(cvar, nullptr);
  // The console variable outlives this test, so it is set back to 1 at the end; otherwise later
  // tests would find the trails turned off.
  cvar->Set("0", true, false, false);
  WTOBJECT* trail = WeaponTrailsCreate(m_model);
  CImVector color(0xFFFFFFFFu);
  WeaponTrailsStartSwing(trail, &color, -1, 1000);
  for (int i = 0; i < 5; ++i)
    Draw(trail, 0.3f * (float)i);
  EXPECT_EQ(WeaponTrailsView(trail).vertices, 0u);
  EXPECT_TRUE(m_device->m_strips.empty());
  cvar->Set("1", true, false, false);
  WeaponTrailsDestroy(trail);
}

TEST_F(WeaponTrailsTest, TurnsSliceByTheirAngleAndTheSwingFadesAway) {
  WTOBJECT* trail = WeaponTrailsCreate(m_model);
  CImVector color(0xFFFFFFFFu);
  // At 100 a draw, a tip goes 255, 155, 55, 0 and a base 127, 27, 0, so the whole swing is gone
  // within three fades.
  WeaponTrailsStartSwing(trail, &color, -100, 1000);
  Draw(trail, 0.0f);
  Draw(trail, 1.0f);   // q·q0 = cos(0.5): trunc(0.1224 x 32) = 3 slices
  // Three slices of two vertices each.
  EXPECT_EQ(WeaponTrailsView(trail).vertices, 6u);
  // Stopping by call adds no further pairs, unlike the timer's end with its steps of 24. Otherwise
  // fresh alphas would keep the swing alive past the last draw below.
  WeaponTrailsStopSwing(trail);
  Draw(trail, 1.0f);   // tips 155 -> 55, bases 27 -> 0
  EXPECT_EQ(WeaponTrailsView(trail).swings, 1u);
  Draw(trail, 1.0f);   // every alpha reached 0: the swing is freed
  EXPECT_EQ(WeaponTrailsView(trail).swings, 0u);
  WeaponTrailsDestroy(trail);
}

TEST_F(WeaponTrailsTest, AFastLongSwingStaysWithinTheDeviceLimitAndKeepsDrawing) {
  WTOBJECT* trail = WeaponTrailsCreate(m_model);
  CImVector color(0xFFFFFFFFu);
  // The clock is never advanced here, so the swing does not end by time, however many frames are
  // drawn.
  WeaponTrailsStartSwing(trail, &color, -1, 60000);
  // Turning 200 degrees a draw, between +100 and -100: 37 slices each.
  const float turn = 100.0f * (float)M_PI / 180.0f;
  // Each frame can add 37 slices, or 74 vertices, while a fade of 1 keeps a tip alive for about
  // 255 draws. One strip would grow to many thousands of vertices, so the swing has to be split.
  for (int frame = 0; frame < 300; ++frame)
    Draw(trail, frame % 2 ? -turn : turn);
  EXPECT_GE(m_device->m_strips.size(), 298u) << "a strip each frame after the first two";
  uint32_t most = 0;
  for (const Strip& s : m_device->m_strips)
    most = std::max(most, s.vertices);
  EXPECT_LE(most, WEAPONTRAILS_MAX_VERTICES);
  EXPECT_GT(WeaponTrailsView(trail).swings, 1u) << "the full swing was closed and continued";
  WeaponTrailsDestroy(trail);
}

TEST_F(WeaponTrailsTest, DrawsAllocateNothingWhileTheArraysHoldTheSwing) {
  WTOBJECT* trail = WeaponTrailsCreate(m_model);
  CImVector color(0xFFFFFFFFu);
  WeaponTrailsStartSwing(trail, &color, -1, 10000);
  Draw(trail, 0.0f);
  Draw(trail, 0.0f);   // the arrays' first chunk of 128
  Draw(trail, 0.0f);   // the device's first strip
  m_device->m_strips.clear();
  // Room for the 40 strips to come, so that recording them does not grow the vector while calls
  // are being counted.
  m_device->m_strips.reserve(64);
  uint64_t allocs = 0, frees = 0, allocs2 = 0, frees2 = 0;
  YMemGetCallCounts(&allocs, &frees);
  for (int i = 0; i < 40; ++i)
    Draw(trail, 0.0f);
  YMemGetCallCounts(&allocs2, &frees2);
  // Two of the warm-up draws and the 40 counted ones add a pair each: 42 x 2 = 84, still inside
  // the first chunk of 128.
  EXPECT_EQ(WeaponTrailsView(trail).vertices, 84u);   // the first draw only recorded
  EXPECT_EQ(m_device->m_strips.size(), 40u);
  EXPECT_EQ(allocs2 - allocs, 0u);
  WeaponTrailsDestroy(trail);
}

}  // namespace
