// Outputs of lights, emitters, events and cameras through real lights, emitters and cameras.
#include "Anim/AnimEval.h"

#include "AnimModelSupport.h"
#include "Quillan/CMath.h"
#include "Services/Camera.h"
#include "Services/DataMgr.h"
#include "engine/Services/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace particle_test;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C4Quaternion;
using NQuillan::CMath;

namespace {

// Nothing here moves this value, so the installed clock stands still at 0 and animation time
// advances only by the milliseconds handed to AnimAdvance.
uint32_t s_now = 0;
uint32_t Clock() { return s_now; }

// Collects fired events as copies, so the records stay readable after the callback returns. Both
// vectors grow together: entry i of each belongs to the same event.
struct EventRecord {
  std::vector<std::string> names;
  std::vector<C3Vector>    positions;
  static void Callback(const char* name, const C3Vector* position, void* arg) {
    auto* r = static_cast<EventRecord*>(arg);
    r->names.push_back(name);
    r->positions.push_back(*position);
  }
};

}  // namespace

class AnimObjectsTest : public ParticleFixture {};

TEST_F(AnimObjectsTest, SquirtingEmitterBurstsOnceAndIsNeverVisible) {
  AnimModel m({{0, 1000}}, {0, 0, 0, 0, 2});
  CAnimEmitter2* squirt = m.Add(AnimDataNewEmitter(m.shared), ANIM_NONE, 0, C3Vector(), "Squirt");
  squirt->emitterParam = 1;
  // The rate jumps from 0 to 20 within one millisecond. The eight steps of 100 ms below add up to
  // 800, short of the 1000 ms loop, so the jump is met once.
  m.Keys(squirt->emissionRate, {std::pair<int32_t, float>{0, 0.0f}, std::pair<int32_t, float>{500, 0.0f},
                                std::pair<int32_t, float>{501, 20.0f}});
  m.Keys(squirt->lifeSpan, {std::pair<int32_t, float>{0, 10.0f}});
  CAnimEmitter2* plain = m.Add(AnimDataNewEmitter(m.shared), ANIM_NONE, 0, C3Vector(), "Plain");
  m.Finish();
  Held<CPlaneEmitter2> a(new CPlaneEmitter2), b(new CPlaneEmitter2);
  TYGrowableArray<CParticleEmitter2*> emitters;
  *emitters.New() = a.get();
  *emitters.New() = b.get();
  // Emitters are matched to the model's by position, so a stands for Squirt and b for Plain. The
  // array holds plain pointers; the Held objects keep the emitters alive.
  m.data.emitters2 = &emitters;
  uint32_t bursts = 0;
  for (int frame = 0; frame < 8; ++frame) {
    AnimAdvance(m.unique, 100);
    // Read after the advance and right before Calc, so the difference below is what Calc itself
    // emitted.
    uint32_t before = a->LiveCount();
    // Hidden again before every Calc, so the visible state checked below can only come from that
    // call.
    b->SetVisible(0);
    m.Calc();
    // Adds 1 for a frame that gains more than five particles; smaller gains do not count as a
    // burst.
    bursts += a->LiveCount() > before + 5;
    EXPECT_EQ(a->IsVisible(), 0);
    EXPECT_EQ(b->IsVisible(), 1) << "an emitter without a visibility track shows every call";
  }
  EXPECT_EQ(bursts, 1u);
  (void)plain;
}

TEST_F(AnimObjectsTest, LightDirectionPositionAndVisibility) {
  // The inner block ends the model's life before GxuLightShutdown runs.
  GxuLightInitialize();
  {
    AnimModel m({{0, 1000}, {1000, 2000}}, {0, 2});
    CAnimLight* dir   = m.Add(AnimDataNewLight(m.shared), ANIM_NONE, 0, C3Vector(), "Sun");
    m.Add(AnimDataNewLight(m.shared), ANIM_NONE, 0, C3Vector(1, 2, 3), "Lamp");
    // Keys only in the second sequence: playing the first leaves the enable bit alone.
    m.Keys(dir->visibility, {std::pair<int32_t, float>{1500, 0.0f}});
    m.Keys(dir->intensity, {std::pair<int32_t, float>{0, -2.0f}});
    m.Finish();
    TYGrowableArray<HGXULIGHT> lights;
    *lights.New() = GxuLightCreate();
    *lights.New() = GxuLightCreate();
    // Starts enabled, so the first check proves the bit was left alone. The assignment replaces
    // the whole flag word.
    GxuLightLock(lights[0])->m_flags = CGxLight::F_Enabled;
    GxuLightUnlock(lights[0]);
    // Starts without the enabled bit; finding it set later shows that a light with no visibility
    // track is switched on.
    GxuLightLock(lights[1])->m_flags = CGxLight::F_Positional;
    GxuLightUnlock(lights[1]);
    m.data.lights = &lights;
    m.worldOffset = C3Vector(100, 0, 0);
    C34Matrix world;
    world.Rotate(C4Quaternion::FromAxisAngle(CMath::s_halfPi, C3Vector(1, 0, 0)));
    world.Translate(C3Vector(0, 0, 50));
    {
      MatrixScope scope(world);
      m.Calc();
    }
    CGxLight* d = GxuLightLock(lights[0]);
    EXPECT_TRUE(d->m_flags & CGxLight::F_Enabled);
    // Subtracting the translation leaves (0, 0, -1) under the rotation alone. The world offset of
    // 100 is absent too, while the lamp's position below includes both.
    EXPECT_TRUE(Near(d->m_position, C3Vector(0, 0, -1) * world - world.Translation()));
    EXPECT_EQ(d->m_dirIntensity, 0.0f);   // raised to 0
    GxuLightUnlock(lights[0]);
    CGxLight* p = GxuLightLock(lights[1]);
    EXPECT_TRUE(p->m_flags & CGxLight::F_Enabled);
    EXPECT_TRUE(Near(p->m_position, C3Vector(1, 2, 3) * world + C3Vector(100, 0, 0)));
    GxuLightUnlock(lights[1]);
    // In the second sequence the visibility key turns it off.
    AnimSetSequenceVariation(m.unique, 1, 0, ANIM_START_ALL);
    // Runs outside any MatrixScope, which is fine here because only the enabled bit is checked
    // afterwards.
    m.Calc();
    EXPECT_FALSE(GxuLightLock(lights[0])->m_flags & CGxLight::F_Enabled);
    GxuLightUnlock(lights[0]);
    GxuLightDestroy(lights[0]);
    GxuLightDestroy(lights[1]);
  }
  GxuLightShutdown();
}

TEST_F(AnimObjectsTest, EventsFireOncePerPass) {
  AnimSetClockSource(Clock);
  AnimModel m({{0, 1000}}, {0, 0, 0, 0, 0, 0, 1});
  CAnimEvent* ev = m.Add(AnimDataNewEvent(m.shared), ANIM_NONE, 0, C3Vector(1, 0, 0), "$Step");
  m.EventKeys(ev->eventTrack, {0});
  m.Finish();
  EventRecord rec;
  AnimSetEventCallback(m.unique, EventRecord::Callback, &rec);
  C34Matrix world;
  world.Translate(C3Vector(0, 10, 0));
  // One simulated frame. Time moves first, then Calc runs under the world matrix, and the events
  // are updated last while that matrix is still in scope.
  auto frame = [&](int32_t ms) {
    AnimAdvance(m.unique, ms);
    MatrixScope scope(world);
    m.Calc();
    AnimUpdateEvents(m.unique, &m.pivots);
  };
  frame(0);
  ASSERT_EQ(rec.names.size(), 1u) << "a key at the start fires on the first update";
  EXPECT_EQ(rec.names[0], "$Step");
  EXPECT_TRUE(Near(rec.positions[0], C3Vector(1, 10, 0)));
  // The two steps reach 400 and 800, so neither passes the key at 0.
  frame(400);
  frame(400);
  EXPECT_EQ(rec.names.size(), 1u);
  frame(400);   // passes the loop seam
  EXPECT_EQ(rec.names.size(), 2u);
  // 200 + 2500 = 2700 crosses the seam at 1000 and at 2000 and ends at 700, yet adds a single
  // record.
  frame(2500);  // two passes in one update: once
  EXPECT_EQ(rec.names.size(), 3u);
  AnimSetSpeed(m.unique, -1.0f);
  frame(300);   // 700 -> 400
  frame(300);   // -> 100
  EXPECT_EQ(rec.names.size(), 3u);
  frame(300);   // -> 800, back over the key at 0
  EXPECT_EQ(rec.names.size(), 4u) << "backwards over the key";
  AnimFreeze(m.unique, 1);
  // A frozen instance must not move, although 900 ms would otherwise carry it from 800 backwards
  // to 900 across the key.
  frame(900);
  EXPECT_EQ(rec.names.size(), 4u);
  C3Vector stored;
  AnimGetEventPosition(m.unique, 0, &stored);
  // The stored position lacks the world translation of 10 in y that the callback's position had.
  EXPECT_TRUE(Near(stored, C3Vector(1, 0, 0)));
  // The clock source is not tied to an instance, so it is reset for the tests that follow.
  AnimSetClockSource(nullptr);
}

TEST_F(AnimObjectsTest, CamerasKeepTheirValuesWhileInvisible) {
  AnimModel m({{0, 1000}, {1000, 2000}}, {}, 0, 1);
  CAnimCamera& cam = m.shared->cameras[0];
  cam.position = C3Vector(1, 2, 3);
  cam.target   = C3Vector(0, 0, 1);
  m.Keys(cam.roll, {std::pair<int32_t, float>{0, 0.5f}});
  // Visible in the first sequence; the only key inside the second one, at 1500, hides the camera.
  m.Keys(cam.visibility, {std::pair<int32_t, float>{0, 1.0f}, std::pair<int32_t, float>{1500, 0.0f}});
  m.Finish();
  TYGrowableArray<CCamera*> cameras;
  *cameras.New() = CameraCreate();
  C34Matrix world;
  world.Translate(C3Vector(10, 0, 0));
  {
    MatrixScope scope(world);
    m.Calc();
    AnimUpdateCameras(m.unique, &cameras);
  }
  C3Vector v;
  DataMgrGetVector(cameras[0], CAMERA_POSITION, &v);
  EXPECT_TRUE(Near(v, C3Vector(11, 2, 3)));
  DataMgrGetVector(cameras[0], CAMERA_TARGET, &v);
  EXPECT_TRUE(Near(v, C3Vector(10, 0, 1)));
  EXPECT_FLOAT_EQ(DataMgrGetFloat(cameras[0], CAMERA_ROLL), 0.5f);
  EXPECT_TRUE(AnimIsCameraVisible(m.unique, 0));
  AnimSetSequenceVariation(m.unique, 1, 0, ANIM_START_ALL);
  // A further move that would show in the position if the hidden camera were still written; it has
  // to stay at (11, 2, 3).
  world.Translate(C3Vector(50, 0, 0));
  {
    MatrixScope scope(world);
    AnimUpdateCameras(m.unique, &cameras);
  }
  EXPECT_FALSE(AnimIsCameraVisible(m.unique, 0));
  DataMgrGetVector(cameras[0], CAMERA_POSITION, &v);
  EXPECT_TRUE(Near(v, C3Vector(11, 2, 3)));
  HandleClose(cameras[0]);
}
