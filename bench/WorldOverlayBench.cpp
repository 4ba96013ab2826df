// Per-frame effects in the world against plain baselines in the same run:
// - a weapon swing's band of 64 slices (SwingAddSegment) against a plain loop computing the same
//   slerp and the two transformed blade points per slice into a preallocated array;
// - projecting a texture onto one 4096-vertex ground batch (ShadowProjectTexture on the test
//   device, whose buffer lock runs the fill callback: positions and colours, format 7) against a
//   memcpy of the batch's 4096 positions;
// - one frame of 200 name displays with four world texts each (names_bench, below).
#include "BenchTemp.h"
#include "BenchUnits.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WeaponTrails.h"
#include "Game/GameClient/WorldText.h"
#include "Gxu/GxuFont.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Quillan/C33Matrix.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/C4Quaternion.h"
#include "Ui/SmartScreenRects.h"
#include "WorldClient/Shadow.h"
#include "WorldClient/World.h"
#include "gx/Test/CGxDeviceTest.h"
#include "tests/Source/Game/NameFonts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

using NQuillan::C33Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Quaternion;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// ---- swings ----------------------------------------------------------------------------------------
constexpr uint32_t SLICES = 64;

C44Matrix Turned(float angle) {
  C44Matrix m;
  m.a0 = std::cos(angle), m.a1 = std::sin(angle);
  m.b0 = -std::sin(angle), m.b1 = std::cos(angle);
  m.d0 = angle;
  return m;
}

const C3Vector s_base(0.0f, 0.5f, 0.0f);
const C3Vector s_tip(1.0f, 0.5f, 0.0f);

void Ours_SwingSegment64(benchmark::State& state) {
  SWING*    swing = SwingCreate();
  C44Matrix poses[2] = {Turned(1.0f), Turned(-1.0f)};
  uint32_t  n       = 0;
  SwingAddSegment(swing, poses[0], s_base, s_tip, CImVector(0xFFFFFFFFu), 255, C3Vector(0.0f), SLICES);
  for (auto _ : state) {
    if (SwingVertexCount(swing) > 16000)
      SwingClear(swing);
    SwingAddSegment(swing, poses[++n & 1], s_base, s_tip, CImVector(0xFFFFFFFFu), 255, C3Vector(0.0f), SLICES);
  }
  benchmark::DoNotOptimize(SwingVertexCount(swing));
  SwingRelease(swing);
}
BENCHMARK(Ours_SwingSegment64);

struct Vertex {
  C3Vector  p;
  CImVector c;
};

void Base_SwingSegment64(benchmark::State& state) {
  C44Matrix           poses[2] = {Turned(1.0f), Turned(-1.0f)};
  C4Quaternion        q[2]     = {C4Quaternion::FromC33Matrix(poses[0].Linear()),
                                  C4Quaternion::FromC33Matrix(poses[1].Linear())};
  std::vector<Vertex> out(16000 + 2 * SLICES);
  size_t              n = 0, turn = 0;
  for (auto _ : state) {
    if (n > 16000)
      n = 0;
    const C4Quaternion& q0 = q[turn & 1];
    const C4Quaternion& q1 = q[++turn & 1];
    C3Vector            P0(poses[(turn - 1) & 1].d0, 0.0f, 0.0f), P1(poses[turn & 1].d0, 0.0f, 0.0f);
    C3Vector            step = (P1 - P0) * (1.0f / SLICES);
    for (uint32_t k = 0; k < SLICES; ++k) {
      C4Quaternion s = C4Quaternion::Slerp(q0, (float)k / SLICES, q1);
      C44Matrix    w;
      w.Rotation(s);
      w.d0 = P0.x + (float)k * step.x;
      w.d1 = P0.y + (float)k * step.y;
      w.d2 = P0.z + (float)k * step.z;
      out[n++] = Vertex{s_base * w, CImVector(0x7FFFFFFFu)};
      out[n++] = Vertex{s_tip * w, CImVector(0xFFFFFFFFu)};
    }
  }
  benchmark::DoNotOptimize(out.data());
}
BENCHMARK(Base_SwingSegment64);

// ---- projection --------------------------------------------------------------------------------------
constexpr uint32_t GRID     = 64;             // 64 x 64 = 4096 vertices
constexpr uint32_t VERTICES = GRID * GRID;
constexpr uint32_t INDICES  = 4095;

struct Ground {
  C44Matrix             matrix;
  std::vector<C3Vector> vertices;
  std::vector<uint16_t> indices;
} s_ground;

bool Query(const CAaBox&, uint32_t) {
  CWorldBatch* b    = CWorld::AddBatch();
  b->matrix         = &s_ground.matrix;
  b->vertices       = s_ground.vertices.data();
  b->vertexIndices  = s_ground.indices.data();
  b->nVertexIndices = (uint16_t)s_ground.indices.size();
  b->minVertex      = 0;
  b->maxVertex      = VERTICES - 1;
  return true;
}

const SHADOWWORLD s_world = {Query, [](C3Vector* p) { *p = C3Vector(0.0f); }};

void LayGround() {
  s_ground = Ground{};
  for (uint32_t j = 0; j < GRID; ++j)
    for (uint32_t i = 0; i < GRID; ++i)
      s_ground.vertices.push_back(C3Vector((float)i * 0.5f, (float)j * 0.5f, 0.1f * (float)((i + j) % 3)));
  for (uint32_t k = 0; k < INDICES; ++k)
    s_ground.indices.push_back((uint16_t)((k * 7) % VERTICES));
}

void Ours_ProjectBatch4096(benchmark::State& state) {
  CGxDeviceFillTest device;
  CGxDevice*        previous = GxDevTestInstall(&device);
  device.DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
  LayGround();
  ShadowSetWorld(&s_world);
  GxRsPush();
  GxRsSet(GxRs_Lighting, 0);
  CAaBox box(C3Vector(0.0f), C3Vector(32.0f, 32.0f, 2.0f));
  for (auto _ : state)
    ShadowProjectTexture(box, nullptr, CImVector(0x80000000u), 0.5f);
  GxRsPop();
  ShadowSetWorld(nullptr);
  device.DeviceDestroy();
  GxDevTestInstall(previous);
}
BENCHMARK(Ours_ProjectBatch4096);

void Base_ProjectBatch4096(benchmark::State& state) {
  LayGround();
  std::vector<C3Vector> out(VERTICES);
  for (auto _ : state) {
    std::memcpy(out.data(), s_ground.vertices.data(), VERTICES * sizeof(C3Vector));
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Base_ProjectBatch4096);

}  // namespace

// ---- names over heads --------------------------------------------------------------------------------
// One frame of 200 name displays with four world texts each on the recording device: the frame
// counter, each display's draw at its head bone (the name string drawn in 3-D, the four texts
// advanced, projected, clamped and placed clear of one another), the undrawn check, the 2-D pass
// that draws the texts and the grids' emptying; against a plain loop that projects and clamps the same 1000 points with the same matrix.
namespace names_bench {

constexpr uint32_t    DISPLAYS   = 200;
constexpr uint32_t    TEXTS      = PLAYERNAME_WORLDTEXTS;
constexpr uint32_t    POINTS     = DISPLAYS * (1 + TEXTS);
constexpr uint64_t    UNIT_BASE  = 0xF130000300200000ull;

// Without a world frame the displays project through the identity; the baseline uses it too.
NQuillan::C44Matrix ViewProj() { return NQuillan::C44Matrix(); }

NQuillan::C3Vector Head(uint32_t i) {
  return NQuillan::C3Vector((float)(i % 20) - 10.0f, 5.0f + (float)(i / 20), (float)(i % 7) * 0.3f - 1.0f);
}

struct FIXTURE {
  CGxTestDeviceScope       device;
  std::vector<CGUnit_C*>   units;
  std::vector<HPLAYERNAME> displays;

  FIXTURE() {
    BenchStartUnitWorld("worldoverlaynames");
    std::string dir = BenchTempDir("worldoverlaynames");
    YFileSetBasePath(dir.c_str());
    StartNameFonts(dir);
    CVarLookup("UnitNameRenderMode")->Set("3", true, false, false);
    units = BenchCreateReadyUnits(DISPLAYS, UNIT_BASE);
    // Type 6 lives for days, so the texts stay through every repetition.
    for (CGUnit_C* unit : units) {
      HPLAYERNAME d = PlayerNameCreate(unit);
      if (!d || d->m_geosetId == -1)
        abort();
      for (uint32_t t = 0; t < TEXTS; ++t)
        if (!PlayerNameAddWorldText(d, 6, "1234", nullptr))
          abort();
      displays.push_back(d);
    }
    Frame();   // lays the names and texts out
    std::atexit([] { ClntObjMgrShutdown(); });
  }

  void Frame() {
    PlayerNameNextFrame();
    for (uint32_t i = 0; i < DISPLAYS; ++i) {
      NQuillan::C34Matrix bone;
      NQuillan::C3Vector  at = Head(i);
      bone.d0 = at.x, bone.d1 = at.y, bone.d2 = at.z;
      PlayerNameGeosetCallback(units[i]->CharModel(), bone, displays[i]);
    }
    PlayerNameHideUndrawn();
    PlayerNameRenderAll();
    SmartScreenRectsReset();   // the world frame empties the screen-rectangle grids every frame
  }
};

FIXTURE& Fixture() {
  static FIXTURE* s_fixture = new FIXTURE;
  return *s_fixture;
}

void Ours_NameDisplays200(benchmark::State& state) {
  FIXTURE& f = Fixture();
  for (auto _ : state)
    f.Frame();
  benchmark::DoNotOptimize(f.displays[0]->m_position);
}
BENCHMARK(Ours_NameDisplays200);

// The same points (each head and, for its four texts, the head lifted), projected through the same
// matrix, divided by w, mapped to the interface area and clamped into it.
void Base_NameDisplays200(benchmark::State& state) {
  NQuillan::C44Matrix m = ViewProj();
  std::vector<NQuillan::C3Vector> points(POINTS);
  for (uint32_t i = 0; i < POINTS; ++i) {
    NQuillan::C3Vector p = Head(i / (1 + TEXTS));
    p.z += i % (1 + TEXTS) ? 0.2777778f : 0.0f;
    points[i] = p;
  }
  std::vector<float> out(2 * POINTS);
  for (auto _ : state) {
    for (uint32_t i = 0; i < POINTS; ++i) {
      const NQuillan::C3Vector& p = points[i];
      double x = p.x * m.a0 + p.y * m.b0 + p.z * m.c0 + m.d0;
      double y = p.x * m.a1 + p.y * m.b1 + p.z * m.c1 + m.d1;
      double w = p.x * m.a3 + p.y * m.b3 + p.z * m.c3 + m.d3;
      double sx = (x / w + 1.0) * 0.4, sy = (y / w + 1.0) * 0.3;
      out[2 * i]     = (float)std::clamp(sx, 0.0, 0.8);
      out[2 * i + 1] = (float)std::clamp(sy, 0.0, 0.6);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Base_NameDisplays200);

}  // namespace names_bench
