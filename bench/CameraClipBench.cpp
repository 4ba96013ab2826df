// The game camera's wall clipping on the loaded sample map: the distance clip of a camera looking
// steeply down at the ground beside the building (the segment test and the view-volume slice,
// whose facets it clips) against transforming the same facets' vertices by the slice's matrix in
// a plain loop. The sample's building holds a cloud of 256 small triangles at the eye point, all
// inside the slice; the facets the slice collects are printed as a counter.
#include "BenchMap.h"
#include "BenchTemp.h"
#include "QmoWrite.h"
#include "Console/ConsoleCommand.h"
#include "Frame/CSimpleTop.h"
#include "FrameScript/FrameScript.h"
#include "Services/AsyncFileRead.h"
#include "Ui/CGCamera.h"
#include "Ui/CGWorldFrame.h"
#include "WorldClient/CWFrustum.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

struct Scene {
  CGxTestDeviceScope device;
  std::string        dir = BenchTempDir("cameraclip");
  CSimpleTop*        top = nullptr;
  CGWorldFrame*      frame = nullptr;
  C3Vector           eye;
  std::vector<C3Vector> vertices;   // of the facets the slice collects
  C44Matrix          slice;
  uint32_t           facets = 0;

  Scene() {
    device->m_caps.m_maxTextureSize = 256;
    YDebugSetOutputHook([](const char*) {});
    BenchMapOpenSample(dir);
    // The building with the cloud of triangles in the middle of its room, at floor height.
    QmoFile building = QmoTexturedBuilding("World\\MapObjects\\Testmap\\Wall.pxp", "World\\MapObjects\\Testmap\\Floor.pxp");
    QmoGroup cloud   = QmoRandomGroup(256, 7, 0.05f, 0.05f);
    building.groups.push_back(cloud);
    QmoWriteFile(dir + "/World/MapObjects/Testmap/Building.qmo", QmoWrite(building).bytes);
    YFileRescanBaseDir();
    ConsoleCommandInitialize();
    CWorld::SetFarClip(1000.0f);
    CWorld::LoadMap("Testmap", C3Vector(0.0f, 0.0f, 10.0f));
    CMapObjDef* house = MapMapObjDefList().Head();
    C3Vector    origin = house ? C3Vector(house->mat.d0, house->mat.d1, house->mat.d2) : C3Vector(0.0f);
    for (int i = 0; i < 2; ++i) {
      CWorld::Prepare(origin + C3Vector(0, 0, 20), origin);
      AsyncFileReadWaitAll();
    }
    FrameScript_Initialize();
    top   = new CSimpleTop;
    frame = new CGWorldFrame(nullptr);
    CGCamera* camera = frame->m_camera;
    camera->SetOrientation(0.3f, 1.0f, 0.0f);   // about 57 degrees down
    camera->m_distance = camera->m_zoom.goal = 6.0f;
    eye = origin;
    Collect(camera);
  }
  // The facets of the slice as the clip asks for them, and the matrix into its unit cube.
  void Collect(CGCamera* camera) {
    C3Vector f = camera->GetForward(), up = camera->GetUp(), right = camera->GetLeft() * -1.0f;
    float    d = camera->m_distance, depth = d - camera->m_nearClip;
    float    hh = camera->m_nearClip * std::tan(camera->m_fov * 0.5f), hw = hh * camera->m_aspect;
    C3Vector o = eye - f * d + f * camera->m_nearClip;
    C3Vector corners[8];
    const float sx[4] = {-1, -1, 1, 1}, sy[4] = {-1, 1, 1, -1};
    for (int i = 0; i < 4; ++i) {
      corners[i]     = o + right * (sx[i] * hw) + up * (sy[i] * hh);
      corners[i + 4] = corners[i] + f * depth;
    }
    CWFrustum frustum;
    frustum.FromCorners(corners);
    CWorldFacetList list;
    CWorld::GetFacetsInFrustum(frustum, &list, 0x121);
    facets = list.facets.Count();
    for (uint32_t i = 0; i < facets; ++i)
      for (const C3Vector& v : list.facets[i].vertex)
        vertices.push_back(v);
    slice.a0 = right.x / (2 * hw), slice.b0 = right.y / (2 * hw), slice.c0 = right.z / (2 * hw);
    slice.a1 = up.x / (2 * hh), slice.b1 = up.y / (2 * hh), slice.c1 = up.z / (2 * hh);
    slice.a2 = f.x / depth, slice.b2 = f.y / depth, slice.c2 = f.z / depth;
    slice.d0 = -(o.x * slice.a0 + o.y * slice.b0 + o.z * slice.c0) + 0.5f;
    slice.d1 = -(o.x * slice.a1 + o.y * slice.b1 + o.z * slice.c1) + 0.5f;
    slice.d2 = -(o.x * slice.a2 + o.y * slice.b2 + o.z * slice.c2);
  }
};

Scene& S() {
  static Scene s_scene;
  return s_scene;
}

void Ours_ClipDistance(benchmark::State& state) {
  Scene&    s      = S();
  CGCamera* camera = s.frame->m_camera;
  for (auto _ : state)
    benchmark::DoNotOptimize(camera->ClipDistance(s.eye));
  state.counters["facets"] = s.facets;
}

void Base_ClipDistance(benchmark::State& state) {
  Scene& s = S();
  const C44Matrix& m = s.slice;
  for (auto _ : state) {
    float lo = 1.0f, hi = 0.0f;
    for (const C3Vector& v : s.vertices) {
      float z = v.x * m.a2 + v.y * m.b2 + v.z * m.c2 + m.d2;
      float x = v.x * m.a0 + v.y * m.b0 + v.z * m.c0 + m.d0;
      float y = v.x * m.a1 + v.y * m.b1 + v.z * m.c1 + m.d1;
      benchmark::DoNotOptimize(x + y);
      lo = z < lo ? z : lo;
      hi = z > hi ? z : hi;
    }
    benchmark::DoNotOptimize(lo + hi);
  }
  state.counters["facets"] = s.facets;
}

}  // namespace

BENCHMARK(Ours_ClipDistance);
BENCHMARK(Base_ClipDistance);
