// Filing 10 000 objects into the scene's distance buckets and culling them front to back
// against the frustum and the occlusion horizon, against std::sort of the same objects by the
// same distance key (the sort alone, and the sort followed by the same culling).
#include "Gxu/Gxu.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace NQuillan;

namespace {

constexpr uint32_t OBJECTS = 10000;

// A camera at (0, 0, 10) looking along +x, far clip 777, the objects spread over its view.
struct Scene {
  CGxTestDeviceScope       device;
  std::vector<CMapEntity*> entities;

  Scene() {
    C3Vector eye(0, 0, 0), at(1, 0, 0), up(0, 0, 1);
    C44Matrix view, projection;
    GxuXformCreateLookAt(&eye, &at, &up, &view);
    GxuXformCreateProjection(&projection, 1.5707964f, 1.0f, 1.0f, 777.0f);
    GxXformSetView(view);
    GxXformSetProjection(projection);
    GxXformSetViewport(0, 1, 0, 1, 0, 1);
    CWorld::renderFlags |= WRF_CULLING;
    CWorld::farClip           = 777.0f;
    g_worldScene.unitDrawDist = 888.0f;   // every object goes through the frustum and the horizon
    WorldSceneInitialize();
    WorldScenePrepare(C3Vector(0, 0, 10), C3Vector(1, 0, 10));
    MapMemInitialize();
    uint32_t seed = 12345;
    auto next = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (uint32_t i = 0; i < OBJECTS; ++i) {
      CMapEntity* e   = MapMemAllocEntity();
      float       x   = (float)(next() % 8600) * 0.1f - 5.0f;
      float       y   = (float)((int32_t)(next() % 1600) - 800);
      e->sphereCenter = C3Vector(x, y, (float)(next() % 40));
      e->sphereRadius = 0.5f + (float)(next() % 40) * 0.1f;
      entities.push_back(e);
    }
  }
  ~Scene() {
    Reset();
    for (CMapEntity* e : entities)
      MapMemFreeEntity(e);
    MapMemShutdown();
  }
  static void Reset() {
    WorldSceneClearBuckets();
    WorldSceneVisibleEntities().UnlinkAll();
    WorldSceneCulledEntities().UnlinkAll();
  }
};

Scene& TheScene() {
  static Scene s_scene;
  return s_scene;
}

// The culling of one object, as the scene does it for a bucket entity.
bool Visible(const CMapEntity* e) {
  return WorldSceneFrustumTestSphere(e->sphereCenter, e->sphereRadius) &&
         !WorldSceneHorizonTestSphere(e->sphereCenter, 0, e->sphereRadius);
}

void SortByDistance(std::vector<CMapEntity*>& sorted) {
  const C4Plane& plane = g_worldScene.sortPlane;
  for (CMapEntity* e : sorted)
    e->distance = plane.Distance(e->sphereCenter) - e->sphereRadius;
  std::sort(sorted.begin(), sorted.end(), [](const CMapEntity* a, const CMapEntity* b) { return a->distance < b->distance; });
}

void FileAndCull(Scene& scene) {
  for (CMapEntity* e : scene.entities)
    WorldSceneSortEntity(e);
  WorldSceneCull({0, 0, 1, 1});
}

void Ours_FileAndCull(benchmark::State& state) {
  Scene& scene = TheScene();
  for (auto _ : state) {
    FileAndCull(scene);
    benchmark::DoNotOptimize(WorldSceneVisibleEntities().Head());
    state.PauseTiming();
    Scene::Reset();
    state.ResumeTiming();
  }
}

// The baseline: std::sort of the same objects by the same key.
void Base_FileAndCull(benchmark::State& state) {
  Scene&                   scene  = TheScene();
  std::vector<CMapEntity*> sorted = scene.entities;
  for (auto _ : state) {
    state.PauseTiming();
    sorted = scene.entities;
    state.ResumeTiming();
    SortByDistance(sorted);
    benchmark::DoNotOptimize(sorted.data());
  }
}

void Ours_FileAndCullVsSortAndCull(benchmark::State& state) { Ours_FileAndCull(state); }

// The sort followed by the same frustum and horizon tests in distance order.
void Base_FileAndCullVsSortAndCull(benchmark::State& state) {
  Scene&                   scene  = TheScene();
  std::vector<CMapEntity*> sorted = scene.entities;
  WorldSceneResetHorizon();
  for (auto _ : state) {
    state.PauseTiming();
    sorted = scene.entities;
    state.ResumeTiming();
    SortByDistance(sorted);
    uint32_t visible = 0;
    for (CMapEntity* e : sorted)
      visible += Visible(e);
    benchmark::DoNotOptimize(visible);
  }
}

BENCHMARK(Ours_FileAndCull)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_FileAndCull)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_FileAndCullVsSortAndCull)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_FileAndCullVsSortAndCull)->Unit(benchmark::kMicrosecond);

}  // namespace
