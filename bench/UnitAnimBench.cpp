// Unit animation against the model runtime, same run:
// - UnitAnim1000: 1,000 loaded units whose mover flags change every frame (forward, strafing
//   left, standing), each through ChooseBaseAnimState and SetBaseAnim, against 1,000
//   ModelSetAnimation calls with the animation ids precomputed, on the same models.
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

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using testpeer::Fields;
using testpeer::ObjUpdateBuilder;

constexpr uint32_t UNITS     = 1000;
constexpr uint64_t UNIT_BASE = 0xF130000300100000ull;
constexpr uint32_t FRAMES    = 3;   // the mover's cycle: forward, strafing left, standing

struct FIXTURE {
  CGxTestDeviceScope     device;
  std::vector<CGUnit_C*> units;

  FIXTURE() {
    BenchStartUnitWorld("unitanimbench");
    units = BenchCreateReadyUnits(UNITS, UNIT_BASE);
    for (CGUnit_C* unit : units)
      unit->SetDrawn(1);   // in view, as the world frame leaves the units it draws
    // The units go before the pools they hold records of (static objects end after this).
    std::atexit([] { ClntObjMgrShutdown(); });
  }
};

FIXTURE& Fixture() {
  static FIXTURE* s_fixture = new FIXTURE;
  return *s_fixture;
}

const uint32_t s_frameFlags[FRAMES] = {MOVEFLAG_FORWARD, MOVEFLAG_STRAFE_LEFT, 0};

void Ours_UnitAnim1000(benchmark::State& state) {
  FIXTURE& f     = Fixture();
  uint32_t frame = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i < UNITS; ++i) {
      CGUnit_C* unit                  = f.units[i];
      unit->m_movement.m_moveFlags    = s_frameFlags[(frame + i) % FRAMES];
      unit->m_movement.m_currentSpeed = 7.0f;
      unit->SetBaseAnim(unit->ChooseBaseAnimState(), 0);
    }
    ++frame;
  }
}
BENCHMARK(Ours_UnitAnim1000)->Unit(benchmark::kMicrosecond);

// The animations those states play (Run, Run, Stand), chosen in advance.
void Base_UnitAnim1000(benchmark::State& state) {
  FIXTURE&       f = Fixture();
  const uint32_t ids[FRAMES] = {5, 5, 0};
  std::vector<HMODEL> models;
  for (CGUnit_C* unit : f.units)
    models.push_back(unit->CharModel());
  uint32_t frame = 0;
  for (auto _ : state) {
    for (uint32_t i = 0; i < UNITS; ++i)
      benchmark::DoNotOptimize(ModelSetAnimation(models[i], ids[(frame + i) % FRAMES], 1));
    ++frame;
  }
}
BENCHMARK(Base_UnitAnim1000)->Unit(benchmark::kMicrosecond);

}  // namespace
