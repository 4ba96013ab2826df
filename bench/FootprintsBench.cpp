// Unit footprints on the test device, whose buffer locks run the fill callback:
// - a frame of 512 footprints and 320 blood splats of 16 vertices each over 32 chunks (faded,
//   summed per batch, filled and drawn) against a plain loop that writes the same 44-byte
//   vertices and 16-bit indices into a std::vector;
// - cutting one footprint out of a 145-vertex chunk batch with 768 indices against a plain loop
//   that transforms the vertices by a 4x4 matrix and renumbers the indices through a
//   std::vector<int>.
// The clock stands still, so the splats keep their age.
#include "BenchTemp.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Object/ObjectClient/UnitFootprints.h"
#include "Object/ObjectClient/UnitFootprintsInt.h"
#include "Os/Time.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tools/texwrite/TexWrite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// Laying and drawing ground decals is timed against hand-written loops that do the same amount of
// vertex and index work. FootprintScope sets up the test device, small data tables and a
// replacement world whose queries answer from s_batches. A case first fills s_batches and sets
// s_oneBatch, then lays decals, checks that they arrived and only then starts timing. The
// baselines use the same Grid and ChunkBatch geometry without the scope.
constexpr int32_t  FOOTPRINT  = 1;
constexpr int32_t  BLOOD      = 1;
constexpr uint32_t CHUNKS     = 32;     // 8 x 4
// A chunk is 3 units wide, so the 8 x 4 chunks cover 24 by 12 units from the origin.
constexpr float    SIDE       = 3.0f;
// 16 footprints and 10 splats on each of the 32 chunks, 832 decals in all.
constexpr uint32_t FOOTPRINTS = 512;
constexpr uint32_t SPLATS     = 320;

// One piece of ground: vertices in local coordinates, the matrix that places them, and the lowest
// and highest vertex its indices use.
struct Batch {
  C44Matrix             matrix;
  std::vector<C3Vector> vertices;
  std::vector<uint16_t> indices;
  uint16_t              minVertex = 0;
  uint16_t              maxVertex = 0;

  // Needs at least one index, since it dereferences what min_element and max_element return.
  void Bounds() {
    minVertex = *std::min_element(indices.begin(), indices.end());
    maxVertex = *std::max_element(indices.begin(), indices.end());
  }
};

// A grid of n x n vertices over the side, two triangles a square.
Batch Grid(uint32_t n, float side, float x, float y) {
  Batch b;
  b.matrix.d0 = x, b.matrix.d1 = y;
  for (uint32_t j = 0; j < n; ++j)
    for (uint32_t i = 0; i < n; ++i)
      b.vertices.push_back(C3Vector(i * side / (n - 1), j * side / (n - 1), 0.1f * (float)((i + j) % 3)));
  for (uint32_t j = 0; j + 1 < n; ++j)
    for (uint32_t i = 0; i + 1 < n; ++i) {
      // a is the square's first corner, a + 1 the next along x and a + n the one above in y; the
      // two triangles share the edge from a + 1 to a + n.
      uint32_t a = j * n + i;
      for (uint32_t v : {a, a + 1, a + n, a + 1, a + n + 1, a + n})
        b.indices.push_back((uint16_t)v);
    }
  b.Bounds();
  return b;
}

// 145 vertices (a chunk's 9 x 9 outer and 8 x 8 inner) and 768 indices (four triangles a square
// around its inner vertex).
Batch ChunkBatch() {
  Batch b;
  // Even rows hold 9 outer vertices, odd rows 8 inner ones shifted by half a square. Rows lie half
  // a square apart, so an outer row and the inner row after it make up 17 vertices.
  for (uint32_t r = 0; r < 17; ++r)
    for (uint32_t c = 0; c < (r % 2 ? 8u : 9u); ++c)
      b.vertices.push_back(C3Vector((c + (r % 2) * 0.5f) * 4.1666665f, r * 2.0833333f, 0.0f));
  for (uint32_t j = 0; j < 8; ++j)
    for (uint32_t i = 0; i < 8; ++i) {
      // For j = 1, i = 2 this gives tl = 19, tr = 20, in = 28, bl = 36 and br = 37. The inner
      // vertex is tl + 9 because 9 outer vertices come before the inner row.
      uint16_t tl = (uint16_t)(j * 17 + i), tr = (uint16_t)(tl + 1), in = (uint16_t)(tl + 9);
      uint16_t bl = (uint16_t)(tl + 17), br = (uint16_t)(bl + 1);
      for (uint16_t v : {tl, tr, in, tr, br, in, br, bl, in, bl, tl, in})
        b.indices.push_back(v);
    }
  b.Bounds();
  return b;
}

std::vector<Batch> s_batches;   // the ground the query gives
bool               s_oneBatch;  // the cut: always the first

// Hands out pointers into the batch instead of copies, so s_batches must not grow or be cleared
// while a query's result is in use.
void Add(const Batch& b) {
  CWorldBatch* w    = CWorld::AddBatch();
  w->matrix         = &b.matrix;
  w->vertices       = b.vertices.data();
  w->vertexIndices  = b.indices.data();
  w->nVertexIndices = (uint16_t)b.indices.size();
  w->minVertex      = b.minVertex;   // as the world's queries track them while they collect
  w->maxVertex      = b.maxVertex;
  w->placement      = &b;
}

// Replaces the world's ground query. The centre of the box picks the chunk, so a box that reaches
// over an edge still gets a single batch and the vertex count per decal stays fixed. Lower edges
// belong to a chunk and upper ones do not, so no point matches two. Off the grid it adds nothing
// and returns false.
bool Query(const CAaBox& box, uint32_t) {
  if (s_oneBatch) {
    Add(s_batches[0]);
    return true;
  }
  C3Vector c = (box.min + box.max) * 0.5f;
  for (const Batch& b : s_batches)
    if (c.x >= b.matrix.d0 && c.x < b.matrix.d0 + SIDE && c.y >= b.matrix.d1 && c.y < b.matrix.d1 + SIDE) {
      Add(b);
      return true;
    }
  return false;
}

// The second callback writes a fixed point and reports success; the third always reports false and
// leaves its outputs alone.
const FOOTPRINTWORLD s_world = {
    Query,
    [](C3Vector* p) { return *p = C3Vector(0.0f), true; },
    [](CMapEntity*, float*, uint32_t*) { return false; },
};

uint64_t StillClock() { return 5000000000ull; }

struct FootprintScope {
  CGxDeviceFillTest device;
  // Declared after device, because its initializer installs the address of that device and keeps
  // the one it replaces.
  CGxDevice*        previous;

  // The order matters: the device and the clock come first, then the files, the rescan, the
  // services and the tables that read those files. The replacement world is set before the
  // footprint system starts.
  FootprintScope() : previous(GxDevTestInstall(&device)) {
    device.DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    OsTimeSetMonotonicSource(StillClock);
    std::string dir = BenchTempDir("footprints");
    std::filesystem::create_directories(dir + "/DBFilesClient");
    tex_test::WriteFile(dir + "/Foot.tga",
                        tex_test::Tga(tex_test::TgaTrueColor(8, 8, 32, [](uint32_t) { return 0xFFFFFFFFu; })));
    DbcWriter prints(*DbcFindLayout("FootprintTextures.dbc"));
    prints.AddRow().Int("ID", FOOTPRINT).String("Texture", "Foot.tga");
    prints.Write(dir + "/DBFilesClient/FootprintTextures.dbc");
    DbcWriter blood(*DbcFindLayout("UnitBlood.dbc"));
    DbcRow&   row = blood.AddRow().Int("ID", BLOOD);
    // All five splat textures name the same file, so one texture on disk serves every row.
    for (uint32_t c = 0; c < 5; ++c)
      row.String("SplatTexture", c, "Foot.tga");
    blood.Write(dir + "/DBFilesClient/UnitBlood.dbc");
    DbcWriter terrain(*DbcFindLayout("TerrainType.dbc"));
    terrain.AddRow().Int("FootstepSprayRun", -1).Int("FootstepSprayWalk", -1).Int("Flags", 1);
    terrain.Write(dir + "/DBFilesClient/TerrainType.dbc");
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    SysMessageInitialize();
    AsyncFileReadInitialize();
    TextureInitialize();
    g_footprintTexturesDB.Load();
    g_unitBloodDB.Load();
    g_terrainTypeDB.Load();
    UnitFootprintsSetWorld(&s_world);
    UnitFootprintsInitialize();
    // Waits for outstanding reads, so no file loading runs into the timed part.
    AsyncFileReadWaitAll();
  }
  // The footprint system stops while its textures, tables and device still exist. The earlier
  // device is put back only after the test device is destroyed, and the batches go last.
  ~FootprintScope() {
    UnitFootprintsShutdown();
    UnitFootprintsSetWorld(nullptr);
    g_terrainTypeDB.Unload();
    g_unitBloodDB.Unload();
    g_footprintTexturesDB.Unload();
    TextureShutdown();
    AsyncFileReadDestroy();
    SysMessageDestroy();
    OsTimeSetMonotonicSource(nullptr);
    device.DeviceDestroy();
    GxDevTestInstall(previous);
    s_batches.clear();
  }
  // Turns chunk number k and spot number i into a point on a 4 x 4 lattice inside that chunk. For
  // k = 9 and i = 5 both x and y are 3 + 0.5 + 0.6 = 4.1. Offsets run from 0.5 to 2.3, which stays
  // inside the side of 3; spots repeat after 16.
  static C3Vector OnChunk(uint32_t k, uint32_t i) {
    return C3Vector((float)(k % 8) * SIDE + 0.5f + (float)(i % 4) * 0.6f,
                    (float)(k / 8) * SIDE + 0.5f + (float)(i / 4 % 4) * 0.6f, 0.0f);
  }
};

// 16-vertex decals: the ground is 4 x 4 vertices a chunk, and every decal takes all of them.
uint32_t LayFrame() {
  s_batches.clear();
  for (uint32_t k = 0; k < CHUNKS; ++k)
    s_batches.push_back(Grid(4, SIDE, (float)(k % 8) * SIDE, (float)(k / 8) * SIDE));
  s_oneBatch = false;
  // i % CHUNKS walks over the chunks and i / CHUNKS moves to the next spot after each round,
  // giving spots 0 to 15. The splats below use spots 3 to 12.
  for (uint32_t i = 0; i < FOOTPRINTS; ++i)
    UnitFootprintLay(FOOTPRINT, 0.5f, 0.5f, FootprintScope::OnChunk(i % CHUNKS, i / CHUNKS), 0.3f, (int)(i & 1), 0);
  for (uint32_t i = 0; i < SPLATS; ++i)
    UnitBloodSplatLay(BLOOD, 2, FootprintScope::OnChunk(i % CHUNKS, i / CHUNKS + 3));
  // Counts what was really kept: -1 selects the footprints, 0 to 4 the splat textures. The caller
  // compares the sum with 832.
  uint32_t decals = (uint32_t)UnitFootprintsDecals(-1, FOOTPRINT).size();
  for (int32_t c = 0; c < 5; ++c)
    decals += (uint32_t)UnitFootprintsDecals(c, BLOOD).size();
  return decals;
}

void Ours_RenderFrame(benchmark::State& state) {
  FootprintScope scope;
  uint32_t       decals = LayFrame();
  // A frame with fewer decals would look faster than it is, so the case is skipped instead of
  // timed.
  if (decals != FOOTPRINTS + SPLATS) {
    state.SkipWithError("the decals were not laid");
    return;
  }
  for (auto _ : state)
    UnitFootprintsRender(C3Vector(0.0f));
  state.counters["decals"] = decals;
}
BENCHMARK(Ours_RenderFrame);

// The layout the baseline writes: 24 bytes of position and normal, 4 of colour and 16 of two
// texture coordinates, 44 in all.
struct Vertex {
  C3Vector  p, n;
  CImVector c;
  C2Vector  t0, t1;
};
static_assert(sizeof(Vertex) == 44);

void Base_RenderFrame(benchmark::State& state) {
  Batch                 grid = Grid(4, SIDE, 0.0f, 0.0f);
  std::vector<Vertex>   vertices;
  std::vector<uint16_t> indices;
  vertices.reserve(16 * (FOOTPRINTS + SPLATS));
  indices.reserve(grid.indices.size() * (FOOTPRINTS + SPLATS));
  for (auto _ : state) {
    vertices.clear();
    indices.clear();
    for (uint32_t d = 0; d < FOOTPRINTS + SPLATS; ++d) {
      // 832 decals of 16 vertices make 13312, below 16384, so the base does not wrap here and each
      // index fits 16 bits.
      uint16_t base = (uint16_t)(vertices.size() % 16384);
      for (uint16_t i : grid.indices)
        indices.push_back((uint16_t)(i + base));
      for (const C3Vector& p : grid.vertices)
        vertices.push_back(Vertex{p, C3Vector(0, 0, 1), CImVector(0x80FFFFFFu), C2Vector(p.x, p.y), C2Vector(p.z, 0.5f)});
    }
    benchmark::DoNotOptimize(vertices.data());
    benchmark::DoNotOptimize(indices.data());
  }
}
BENCHMARK(Base_RenderFrame);

// The steady state of a walk: the texture holds its 512 footprints, so each cut also pushes the
// oldest out and recycles its record.
void Ours_CutChunkDecal(benchmark::State& state) {
  FootprintScope scope;
  s_batches  = {ChunkBatch()};
  // Each Query now returns the chunk batch wherever the box lies; LayFrame sets the flag back to
  // false for its own case.
  s_oneBatch = true;
  for (uint32_t i = 0; i < FOOTPRINTS; ++i)
    UnitFootprintLay(FOOTPRINT, 0.5f, 0.5f, C3Vector(10.0f, 10.0f, 0.0f), 0.0f, 0, 0);
  UnitFootprintsRender(C3Vector(0.0f));
  std::vector<FOOTPRINTDECALVIEW> kept = UnitFootprintsDecals(-1, FOOTPRINT);
  // Checks that the table is full and that a decal holds the whole chunk, so the timed cuts have
  // the size the baseline uses.
  if (kept.size() != FOOTPRINTS || kept[0].vertices != 145 || kept[0].indices != 768) {
    state.SkipWithError("the chunk decal was not cut");
    return;
  }
  for (auto _ : state)
    UnitFootprintLay(FOOTPRINT, 0.5f, 0.5f, C3Vector(10.0f, 10.0f, 0.0f), 0.0f, 0, 0);
}
BENCHMARK(Ours_CutChunkDecal);

void Base_CutChunkDecal(benchmark::State& state) {
  Batch     chunk = ChunkBatch();
  C44Matrix m;
  m.Rotate(0.7f, C3Vector(0, 0, 1), true);
  m.d0 = 3.0f;
  std::vector<C3Vector> out;
  std::vector<uint16_t> indices;
  std::vector<int>      renumber;
  out.reserve(chunk.vertices.size());
  indices.reserve(chunk.indices.size());
  for (auto _ : state) {
    out.clear();
    indices.clear();
    // -1 marks a vertex as unused. The next loop sets the used ones to 0, and the pass over the
    // vertices replaces that with their new numbers.
    renumber.assign(chunk.vertices.size(), -1);
    for (uint16_t i : chunk.indices)
      renumber[i] = 0;
    int next = 0;
    // New numbers follow vertex order, so used vertices 2 and 5 would become 0 and 1, and indices
    // 2, 5, 2 would become 0, 1, 0. In this chunk all 145 vertices are used, so the numbers come
    // out unchanged.
    for (size_t v = 0; v < chunk.vertices.size(); ++v)
      if (renumber[v] >= 0) {
        renumber[v] = next++;
        out.push_back(chunk.vertices[v] * m);
      }
    for (uint16_t i : chunk.indices)
      indices.push_back((uint16_t)renumber[i]);
    benchmark::DoNotOptimize(out.data());
    benchmark::DoNotOptimize(indices.data());
  }
}
BENCHMARK(Base_CutChunkDecal);

}  // namespace
