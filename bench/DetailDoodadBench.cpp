// Ground clutter: placing and merging one chunk's clutter at detailDensity 64 (the drawn squares,
// eight grass tufts of 24 vertices a square, copied into the instance) against a plain loop that
// appends as many vertices of the same layout to a pre-sized array.
#include "BenchMap.h"
#include "BenchTemp.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "Base/Status.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/DetailDoodad.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "gx/CGxCaps.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tools/mdlgen/MDLGen.h"
#include "tools/texwrite/TexWrite.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C4Plane;
using NQuillan::CImVector;

namespace {

// Two benchmarks time filling one chunk with clutter and a plain loop that appends a matching
// number of vertices. ClutterScope builds a small world in a temporary directory and exposes Place
// and Free, which the first benchmark times as a pair. Place leaves the merged vertex count in
// s_vertices, and the baseline takes its size from it, so the two are registered in that order.
uint32_t s_vertices;   // what one placement merges, for the baseline

void WriteData(const std::string& dir) { BenchWriteGrassClutter(dir, 0xFF00FF00u); }

// Owns everything one placement needs. The device is the first member, so it is built before the
// constructor body runs and outlives the teardown in the destructor.
struct ClutterScope {
  CGxTestDeviceScope device;
  CMapChunk*         chunk = nullptr;
  CChunkLayer        layer;
  ClutterScope() {
    CGxCaps caps;
    caps.m_maxTextureSize = 512;
    device->SetCaps(caps);
    std::string dir = BenchTempDir("clutter");
    WriteData(dir);
    // The files must exist and the directory must be rescanned before the two tables load from it.
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    SysMessageInitialize();
    AsyncFileReadInitialize();
    TextureInitialize();
    MDLFileInitialize();
    MapMemInitialize();
    g_groundEffectDoodadDB.Load();
    g_groundEffectTextureDB.Load();
    DetailDoodadInitialize();
    chunk = MapMemAllocChunk();
    layer.effectId  = 1;
    layer.tex       = nullptr;
    layer.gxTexture = nullptr;
    // The chunk points at a member of this scope, so the destructor clears the pointer before it
    // hands the chunk back.
    chunk->layers[0] = &layer;
    chunk->nLayers   = 1;
    chunk->holeMask  = 0;
    // With zeroed tables all squares have the same layer entry and no clutter or shadow bit is
    // set.
    std::memset(chunk->dominantLayers, 0, sizeof chunk->dominantLayers);
    std::memset(chunk->noClutter, 0, sizeof chunk->noClutter);
    std::memset(chunk->shadowBits, 0, sizeof chunk->shadowBits);
    for (C4Plane& p : chunk->planes)
      p = C4Plane(C3Vector(0, 0, 1), -2.0f);
    CWorld::detailDoodadDensity = 64;
    Place();   // loads the kind
    Free();
  }
  // Takes things down in roughly the reverse order of the constructor. The instance goes first,
  // while the chunk and the clutter system it came from still exist.
  ~ClutterScope() {
    Free();
    chunk->nLayers   = 0;
    chunk->layers[0] = nullptr;
    MapMemFreeChunk(chunk);
    DetailDoodadDestroy();
    g_groundEffectTextureDB.Unload();
    g_groundEffectDoodadDB.Unload();
    MDLFileDestroy();
    TextureShutdown();
    AsyncFileReadDestroy();
    SysMessageDestroy();
  }
  void Place() {
    chunk->CreateDetailDoodads();
    auto* inst = static_cast<CDetailDoodadInst*>(chunk->detailDoodadInst);
    // Counts only the first geometry of the instance; a missing instance or geometry gives 0.
    s_vertices = inst && inst->geom[0] ? inst->geom[0]->positions.Count() : 0;
  }
  void Free() {
    DetailDoodadFreeInst(static_cast<CDetailDoodadInst*>(chunk->detailDoodadInst));
    // Cleared so that the Free in the destructor does not release the same instance again.
    chunk->detailDoodadInst = nullptr;
  }
};

void Ours_ClutterPlaceDensity64(benchmark::State& state) {
  // Built outside the loop, so file writing, table loading and the first placement are not timed.
  ClutterScope scope;
  for (auto _ : state) {
    scope.Place();
    scope.Free();
  }
  state.counters["vertices"] = s_vertices;
}
BENCHMARK(Ours_ClutterPlaceDensity64);

struct Vertex {
  C3Vector  p, n;
  CImVector c;
  C2Vector  tc;
};

void Base_ClutterPlaceDensity64(benchmark::State& state) {
  // When the baseline runs alone, s_vertices is still 0 and the full count stands in: 64 squares *
  // 8 tufts * 24 vertices = 12288.
  uint32_t n = s_vertices ? s_vertices : 64 * 8 * 24;
  std::vector<Vertex> out;
  out.reserve(n);
  C3Vector source(0.5f, 0.25f, 1.0f);
  for (auto _ : state) {
    // Keeps the capacity, so no pass after the reserve allocates.
    out.clear();
    for (uint32_t i = 0; i < n; ++i)
      out.push_back(Vertex{source + C3Vector((float)i, 0, 0), C3Vector(0, 0, 1), CImVector(0xFFFFFFFFu),
                           C2Vector(0.5f, 0.5f)});
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(Base_ClutterPlaceDensity64);

}  // namespace
