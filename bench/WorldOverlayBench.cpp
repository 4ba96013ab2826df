// Per-frame effects in the world against plain baselines in the same run.

// ---- names over heads --------------------------------------------------------------------------------
// One frame of 200 name displays with four world texts each on the recording device: the frame
// counter, each display's draw at its head bone (the name string drawn in 3-D, the four texts
// advanced, projected, clamped and placed), the undrawn check and the 2-D pass that draws the
// texts; against a plain loop that projects and clamps the same 1000 points with the same matrix.
#include "BenchTemp.h"
#include "BenchUnits.h"
#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WorldText.h"
#include "Gxu/GxuFont.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C44Matrix.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace names_bench {

constexpr uint32_t    DISPLAYS   = 200;
constexpr uint32_t    TEXTS      = PLAYERNAME_WORLDTEXTS;
constexpr uint32_t    POINTS     = DISPLAYS * (1 + TEXTS);
constexpr uint64_t    UNIT_BASE  = 0xF130000300200000ull;
constexpr const char* FACE       = "Fonts\\DejaVuSans.ttf";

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
    std::filesystem::create_directories(dir + "/Fonts");
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", dir + "/Fonts/DejaVuSans.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    GxuFontInitialize();
    FrameScript_Initialize();
    FrameScript_SetGlobalString("UNIT_NAME_FONT", FACE);
    FrameScript_SetGlobalString("DAMAGE_TEXT_FONT", FACE);
    PlayerNameInitialize();
    WorldTextCreateFonts();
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
