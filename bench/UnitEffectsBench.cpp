// Missiles over the sample map: 200 flying missiles moved per frame (homing off, one ground probe
// each) against the same number of bare world segment probes at their positions.
#include "BenchMap.h"
#include "BenchTemp.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Model/Model.h"
#include "Object/ObjectClient/UnitEffects.h"
#include "WorldClient/World.h"
#include "YErr.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <vector>

using NQuillan::C3Vector;

namespace {

// Sets both the missiles launched and the baseline's probes per iteration, so the two stay
// comparable; the benchmark names carry the 200 separately.
constexpr int kMissiles = 200;

struct Sample {
  CGxTestDeviceScope    device;
  std::string           dir = BenchTempDir("uniteffects");
  std::vector<C3Vector> starts, ends;

  // Order matters: the map is loaded before GetHeight is asked for ground heights, and the effect
  // table is written and the base directory rescanned before the table is loaded.
  Sample() {
    device->m_caps.m_maxTextureSize = 256;
    YDebugSetOutputHook([](const char*) {});
    BenchMapOpenSample(dir);
    CWorld::SetFarClip(1000.0f);
    CWorld::LoadMap("Testmap", C3Vector(0.0f, 0.0f, 10.0f));
    std::filesystem::create_directories(dir + "/DBFilesClient");
    DbcWriter names(*DbcFindLayout("SpellVisualEffectName.dbc"));
    names.AddRow().Int("ID", 1).String("FileName", "Spells\\Bolt.mdx");
    names.Write(dir + "/DBFilesClient/SpellVisualEffectName.dbc");
    YFileRescanBaseDir();
    g_spellVisualEffectNameDB.Load();
    ModelInitialize();
    // The fixed seed gives the same launch points and destinations on every run.
    std::mt19937                          rng(5);
    std::uniform_real_distribution<float> pos(-400.0f, 400.0f);
    for (int i = 0; i < kMissiles; ++i) {
      C3Vector a(pos(rng), pos(rng), 0.0f), b(pos(rng), pos(rng), 0.0f);
      a.z = CWorld::GetHeight(a.x, a.y) + 2.0f;
      b.z = CWorld::GetHeight(b.x, b.y) + 2.0f;
      starts.push_back(a);
      ends.push_back(b);
      UNITMISSILELAUNCH launch;
      launch.launch      = a;
      launch.destination = b;
      // So slow that the missiles stay practically at their starts, which lets the baseline probe
      // the fixed start points.
      launch.speed       = 1e-6f;   // flies for the whole run
      // The ID of the one row written to the table above.
      launch.effect      = 1;
      UnitEffectAddMissile(launch, 0);
    }
  }
  // Runs before the members are destroyed, so the missiles go while the device still exists.
  ~Sample() { UnitEffectsDestroyMissiles(); }
};

Sample& S() {
  // Built on first use and shared by both benchmarks; each calls S() before its loop, which keeps
  // the loading untimed.
  static Sample s_sample;
  return s_sample;
}

void Ours_Missiles200(benchmark::State& state) {
  Sample& s = S();
  for (auto _ : state)
    for (uint32_t i = 0; i < UnitEffectMissileCount(); ++i)
      benchmark::DoNotOptimize(MoveMissile(UnitEffectMissileAt(i)));
}

void Base_Missiles200(benchmark::State& state) {
  Sample& s = S();
  for (auto _ : state)
    for (int i = 0; i < kMissiles; ++i) {
      // Starts lie 2 above the ground, so the segment crosses it: ground at 10 gives a start at 12
      // and a probe from 17 down to 7.
      C3Vector segment[2] = {s.starts[i] + C3Vector(0.0f, 0.0f, 5.0f), s.starts[i] - C3Vector(0.0f, 0.0f, 5.0f)};
      float    dist       = 1.0f;
      NQuillan::C4Plane facet;
      benchmark::DoNotOptimize(CWorld::IntersectEntitySegment(segment, &dist, &facet, 273));
    }
}

BENCHMARK(Ours_Missiles200)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_Missiles200)->Unit(benchmark::kMicrosecond);

}  // namespace
