// The world frame's picking: HitTestPoint over the 256 pick records of one frame's units (box
// models; a quarter of them on the pick ray, the rest beside it), against a plain loop of 256
// ray-sphere tests on the same spheres. The allocator calls per frame are printed (expected 0:
// the records are recycled). Only the pick is timed: the paint that makes the records again (the
// pick consumes them) runs outside it.
#include "Base/CDataStore.h"
#include "Frame/CSimpleTop.h"
#include "FrameScript/FrameScript.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Ui/CGWorldFrame.h"
#include "YMem.h"
#include "gx/GxApi.h"
#include "gx/Test/CGxDeviceTest.h"
#include "world/ObjUpdateBuilder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using NQuillan::C3Vector;
using testpeer::ObjUpdateBuilder;

namespace {

constexpr uint64_t UNIT_BASE = 0xF130000000001000ull;
constexpr uint32_t UNITS     = 256;
constexpr uint64_t PLAYER    = 0x42;

struct Scene {
  CGxTestDeviceScope       device;
  NetClient                net;
  CSimpleTop*              top   = nullptr;
  CGWorldFrame*            frame = nullptr;
  std::vector<CGObject_C*> units;
  std::vector<C3Vector>    centres;   // of the models' spheres, camera-relative
  float                    radius = 0.0f;

  Scene() {
    ClientObjectsStartShared();
    net.Initialize();
    ClientObjectsBind(&net);
    ObjUpdateBuilder b;
    for (uint32_t i = 0; i < UNITS; ++i)
      b.Create(UNIT_BASE + i, 3, ObjUpdateBuilder::CreateFields(UNIT_BASE + i, 3, {{22, 100}}));
    // The active player, behind the camera: without one nothing is picked.
    b.Create(PLAYER, 4, ObjUpdateBuilder::CreateFields(PLAYER, 4, {{22, 100}}), 1);
    testpeer::Bytes body = b.Body();
    CDataStore      msg;
    msg.SetBorrowed(body.data(), (uint32_t)body.size());
    ClntObjMgrHandleUpdateObject(1, &msg);
    FrameScript_Initialize();
    top   = new CSimpleTop;
    frame = new CGWorldFrame(nullptr);
    frame->m_camera->m_position = C3Vector(0.0f);
    frame->m_camera->SetOrientation(0.0f, 0.0f, 0.0f);
    for (uint32_t i = 0; i < UNITS; ++i) {
      CGObject_C* o = ClntObjMgrGetObjectPtr(UNIT_BASE + i);
      if (!o)
        continue;
      // Every fourth on the ray along +x, the others 5 beside it.
      C3Vector at(10.0f + 0.25f * (float)i, i % 4 ? 5.0f : 0.0f, -0.5f);
      static_cast<CGUnit_C*>(o)->GetMovement()->m_position = at;
      o->m_model = ModelCreateBoxModel(NQuillan::CAaBox(C3Vector(-0.5f), C3Vector(0.5f)), nullptr, 0);
      units.push_back(o);
      centres.push_back(at);
    }
    radius = std::sqrt(0.75f);
  }
  // The paint: a scene begun, the units drawn (their records made again, the pick consumes
  // them).
  void Draw() {
    ModelSceneBegin(frame->m_camera->m_position, frame->m_camera->GetForward());
    frame->ReleaseRecords();
    for (CGObject_C* o : units) {
      NQuillan::C34Matrix world;
      o->GetWorldMatrix(&world);
      ModelSetWorldTransform(o->m_model, world, 1.0f, C3Vector(0.0f), C3Vector(0.0f));   // the camera at 0
      frame->AddModelRecord(o, o->m_model, world);
    }
    ModelSceneRender(nullptr);
    GxScenePresent(0);   // the frame's matrices go with it
  }
  // The pick at the middle of the screen.
  uint32_t Pick() {
    CGWorldFramePick pick{0, C3Vector(0.0f), INFINITY};
    return frame->HitTestPoint(0.4f, 0.3f, &pick);
  }
};

Scene& S() {
  static Scene s_scene;
  return s_scene;
}

void Ours_Pick256(benchmark::State& state) {
  Scene& s = S();
  s.Draw();
  s.Pick();
  // A frame (the paint that lays the records, then the pick) allocates nothing once warm.
  uint64_t allocs0 = 0, frees0 = 0, allocs1 = 0, frees1 = 0;
  YMemGetCallCounts(&allocs0, &frees0);
  const int frames = 8;
  for (int i = 0; i < frames; ++i) {
    s.Draw();
    s.Pick();
  }
  YMemGetCallCounts(&allocs1, &frees1);
  // The pick alone, over the records of the last paint, as the baseline tests its spheres.
  uint32_t picked = 0;
  for (auto _ : state) {
    picked = s.Pick();
    benchmark::DoNotOptimize(picked);
  }
  if (picked != 2)
    state.SkipWithError("the pick found no unit");
  state.counters["allocs_per_frame"] = (double)(allocs1 - allocs0) / (double)frames;
  state.counters["records"]          = (double)s.units.size();
}

void Base_Pick256(benchmark::State& state) {
  Scene&   s = S();
  C3Vector start(0.0f), u(1.0f, 0.0f, 0.0f);
  for (auto _ : state) {
    float best = INFINITY;
    for (const C3Vector& c : s.centres) {
      C3Vector m = start - c;
      float    b = m.x * u.x + m.y * u.y + m.z * u.z, q = m.x * m.x + m.y * m.y + m.z * m.z - s.radius * s.radius;
      float    disc = b * b - q;
      if ((q > 0.0f && b > 0.0f) || disc < 0.0f)
        continue;
      float t = -b - std::sqrt(disc);
      best    = t < best ? t : best;
    }
    benchmark::DoNotOptimize(best);
  }
}

}  // namespace

BENCHMARK(Ours_Pick256);
BENCHMARK(Base_Pick256);
