// Map objects: a group's segment query through its BSP against the ray-triangle test over every
// triangle of the group (random 10-unit segments in a 5000-triangle group); and loading and
// checking a 4 MB map object read whole against a plain read() of the same file.
#include "BenchTemp.h"
#include "Quillan/QuillanIntersect.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/MapPrepare.h"
#include "WorldClient/MapObjFile.h"
#include "Services/Texture.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tools/qmo-writer/QmoWrite.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

using NQuillan::C3Vector;

namespace {

// Starting point for both fixtures: a default material and one texture entry, to which each caller
// adds its own random groups before writing.
QmoFile OneMaterial() {
  QmoFile f;
  f.textures = {""};
  f.materials.push_back(SMOMaterial{});
  return f;
}

// The members are built in declaration order, so the device and the folder exist before the
// constructor body writes the file and creates the map object.
struct Group5000 {
  CGxTestDeviceScope    device;
  std::string           dir = BenchTempDir("mapobjbench");
  CMapObj*              mapObj;
  CMapObjGroup*         group;
  // A segment starts at an even index and ends at the next one.
  std::vector<C3Vector> segments;   // pairs

  Group5000() {
    QmoFile f = OneMaterial();
    f.groups.push_back(QmoRandomGroup(5000, 7, 200.0f, 6.0f));
    QmoWriteFile(dir + "/G.qmo", QmoWrite(f).bytes);
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    // There is no wait between Create, GetGroup and the first query, so synchronous loading is
    // switched on first.
    g_mapLoadSynchronous = 1;
    mapObj = CMapObj::Create("G.qmo");
    group  = mapObj->GetGroup(0, 0);
    std::mt19937                          rng(11);
    // This dir hides the path member, which the constructor no longer needs from here on.
    std::uniform_real_distribution<float> pos(-200.0f, 200.0f), dir(-1.0f, 1.0f);
    for (int i = 0; i < 1024; ++i) {
      C3Vector p(pos(rng), pos(rng), pos(rng) * 0.25f), d(dir(rng), dir(rng), dir(rng));
      // A squared length under 1e-4 is a vector shorter than 0.01, too short to normalise
      // reliably; a fixed axis replaces it.
      if (d.SquaredMag() < 1e-4f)
        d = C3Vector(1, 0, 0);
      d.Normalize();
      segments.push_back(p);
      segments.push_back(p + d * 10.0f);
    }
  }
};

// Built on the first call and shared by both segment benchmarks. They call it before their timed
// loops, so the set-up is not measured.
Group5000& G() {
  static Group5000 s_group;
  return s_group;
}

void Ours_GroupSegment5000(benchmark::State& state) {
  Group5000& g = G();
  size_t     i = 0, hits = 0;
  for (auto _ : state) {
    CWorld::ClearBatches();
    // Passed by address, so it is set again for each query and nothing written by one carries into
    // the next.
    float dist = 1.0f;
    hits += g.group->QuerySegment(nullptr, g.segments[i], g.segments[i + 1], &dist, 0);
    // Steps by a whole pair. With 2048 entries the index goes from 2046 back to 0 and stays even.
    i = (i + 2) % g.segments.size();
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(Ours_GroupSegment5000);

void Base_GroupSegment5000(benchmark::State& state) {
  Group5000& g = G();
  size_t     i = 0, hits = 0;
  for (auto _ : state) {
    const C3Vector& p = g.segments[i];
    C3Vector        d = g.segments[i + 1] - p;
    // The direction below has unit length, so u is in world units and starts capped at the segment
    // length, about 10.
    float           len = d.Mag(), best = len;
    NQuillan::CRay  ray{p, d * (1.0f / len)};
    for (uint32_t t = 0; t < g.group->polyCount; ++t) {
      float u;
      // vertexList is read as three consecutive vertices per triangle, without indices. Each hit
      // at or below the best distance counts, so one segment can add several hits.
      if (NQuillan::IntersectRayTriangle(ray, g.group->vertexList + 3 * t, &u) && u >= 0.0f && u <= best) {
        best = u;
        ++hits;
      }
    }
    i = (i + 2) % g.segments.size();
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(Base_GroupSegment5000);

struct File4MB {
  std::string dir = BenchTempDir("mapobjload");
  std::string path;
  size_t      size = 0;
  File4MB() {
    QmoFile f = OneMaterial();
    for (uint32_t i = 0; i < 7; ++i)
      f.groups.push_back(QmoRandomGroup(4400, 20 + i, 200.0f, 6.0f));
    std::vector<uint8_t> bytes = QmoWrite(f).bytes;
    // Both the plain read and the reported byte counter use the size of the written image.
    size = bytes.size();
    path = dir + "/Big.qmo";
    QmoWriteFile(path, bytes);
  }
};

File4MB& F() {
  static File4MB s_file;
  return s_file;
}

void Ours_LoadWhole4MB(benchmark::State& state) {
  CGxTestDeviceScope device;
  File4MB&           f = F();
  // Group5000 points the file system at its own folder, so the base path has to be set here again.
  YFileSetBasePath(f.dir.c_str());
  YFileRescanBaseDir();
  g_mapLoadSynchronous = 1;
  for (auto _ : state) {
    // Allocation and release are inside the timed loop, as they are in the plain read.
    CMapObj* m = MapMemAllocMapObj();
    if (!m->Read("Big.qmo"))
      state.SkipWithError("read failed");
    MapMemFreeMapObj(m);
  }
  state.counters["bytes"] = (double)f.size;
}
BENCHMARK(Ours_LoadWhole4MB);

void Base_LoadWhole4MB(benchmark::State& state) {
  File4MB& f = F();
  for (auto _ : state) {
    int   fd  = open(f.path.c_str(), O_RDONLY);
    void* buf = YMemAlloc(f.size, "bench", 0, 0);
    // One read() must deliver the whole file; a short read is reported as a failure like an error.
    if (fd < 0 || read(fd, buf, f.size) != (ssize_t)f.size)
      state.SkipWithError("read failed");
    benchmark::DoNotOptimize(buf);
    YMemFree(buf, "bench", 0, 0);
    close(fd);
  }
}
BENCHMARK(Base_LoadWhole4MB);

}  // namespace
