// The timed spell effects of units against a plain loop, same run:
// - UnitAuraEffects500: 500 loaded units, each with a pulsing tint, a size and an emissive effect
//   of its auras, advanced a frame through UpdateSpellEffects, against a loop over flat arrays
//   that computes the same fade factors, tint colours and size products and sets the same
//   colours on the same models.
#include "BenchTemp.h"
#include "BenchUnitFiles.h"
#include "BenchUnits.h"
#include "Base/CDataStore.h"
#include "Base/Status.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Model/Model.h"
#include "Model/ModelSections.h"
#include "Net/NetClient/NetClient.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Services/AsyncFileRead.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"
#include "world/ObjUpdateBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testpeer::Fields;
using testpeer::ObjUpdateBuilder;

constexpr uint32_t UNITS     = 500;
constexpr int32_t  KIT_TINT  = 1, KIT_SIZE = 2, KIT_GLOW = 3;
constexpr uint32_t TINT_COLOR = 0x40C020, GLOW_COLOR = 0x202060;
constexpr float    SIZE_FACTOR = 1.25f;
constexpr float    FRAME_S     = 0.016f;
constexpr uint64_t UNIT_BASE = 0xF130000300100000ull;

struct FIXTURE {
  CGxTestDeviceScope     device;
  std::vector<CGUnit_C*> units;

  FIXTURE() {
    BenchStartUnitWorld("unitaurabench", WriteTables);
    g_spellVisualKitDB.Load();
    units = BenchCreateReadyUnits(UNITS, UNIT_BASE);
    for (CGUnit_C* unit : units) {
      unit->AddKitSpellEffect(0, g_spellVisualKitDB.GetRecord(KIT_TINT));
      unit->AddKitSpellEffect(1, g_spellVisualKitDB.GetRecord(KIT_SIZE));
      unit->AddKitSpellEffect(2, g_spellVisualKitDB.GetRecord(KIT_GLOW));
    }
    // The units go before the pools they hold records of (static objects end after this).
    std::atexit([] { ClntObjMgrShutdown(); });
  }

  static void WriteTables(const std::string& dir) {
    DbcWriter kits(*DbcFindLayout("SpellVisualKit.dbc"));
    auto kit = [&](int32_t id, int32_t kind, float a, float b) {
      kits.AddRow().Int("ID", id).Int("AnimID", -1).Int("Column12", kind).Float("characterParam", 0, a)
          .Float("characterParam", 1, b).Float("characterParam", 2, 1.0f);
    };
    kit(KIT_TINT, 1, (float)TINT_COLOR, 0.5f);   // a tint pulsing every two seconds
    kit(KIT_SIZE, 2, SIZE_FACTOR, 0.0f);
    kit(KIT_GLOW, 5, (float)GLOW_COLOR, 0.0f);
    BenchWriteTable("SpellVisualKit.dbc", dir, kits);
  }
};

FIXTURE& Fixture() {
  static FIXTURE* s_fixture = new FIXTURE;
  return *s_fixture;
}

void Ours_UnitAuraEffects500(benchmark::State& state) {
  FIXTURE& f = Fixture();
  for (auto _ : state)
    for (CGUnit_C* unit : f.units)
      unit->UpdateSpellEffects(3, FRAME_S);
}
BENCHMARK(Ours_UnitAuraEffects500)->Unit(benchmark::kMicrosecond);

// The same effects as flat arrays: a time per unit, the tint's pulse, its channels, the product of
// one size factor and its bounds.
void Base_UnitAuraEffects500(benchmark::State& state) {
  FIXTURE&              f = Fixture();
  std::vector<HMODEL>   models;
  std::vector<uint32_t> current(UNITS, 0), start(UNITS, 0);
  std::vector<float>    scale(UNITS, SIZE_FACTOR);
  for (CGUnit_C* unit : f.units)
    models.push_back(unit->CharModel());
  const uint32_t period = 2000, ms = (uint32_t)(FRAME_S * 1000.0f);
  const int      r = (TINT_COLOR >> 16) & 0xFF, g = (TINT_COLOR >> 8) & 0xFF, b = TINT_COLOR & 0xFF;
  for (auto _ : state) {
    for (uint32_t i = 0; i < UNITS; ++i) {
      current[i] += ms;
      const float t      = (float)(int32_t)(current[i] - start[i]);
      const float factor = std::clamp(0.5f + 0.5f * std::cos(t / (float)period * (float)M_PI), 0.0f, 1.0f);
      const int   h      = (int)(255.0f * factor);
      ModelSetColor(models[i], (uint8_t)(255 + h * (r - 255) / 256), (uint8_t)(255 + h * (g - 255) / 256),
                    (uint8_t)(255 + h * (b - 255) / 256), 1);
      const float before = std::clamp(scale[i], 0.75f, 2.0f);
      const float after  = std::clamp(SIZE_FACTOR, 0.75f, 2.0f);
      if (after != before)
        scale[i] = after;
      benchmark::DoNotOptimize(scale[i]);
    }
  }
}
BENCHMARK(Base_UnitAuraEffects500)->Unit(benchmark::kMicrosecond);

}  // namespace
