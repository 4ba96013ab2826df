// Units' movement handlers, frame walk and name plates against plain code, same run:
// - UnitMessages10000: 10,000 movement messages (181, 183, 233 in turn) for 200 units through the
//   units' handlers, against copying the same bodies into records found in an unordered_map.
// - FrameWalk500: the per-frame work of 500 loaded units without world entities (FrameUpdate,
//   UpdateFacing, GetWorldMatrix, the world update without name plates), against building the
//   same matrices with ModelBuildTransform.
// - NamePlates256: sorting and laying out 256 name plates, against std::sort of their keys.
#include "BenchTemp.h"
#include "BenchUnitFiles.h"
#include "BenchUnits.h"
#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "Model/Model.h"
#include "Model/ModelSections.h"
#include "Services/AsyncFileRead.h"
#include "YFile2.h"
#include "gx/Test/CGxDeviceTest.h"
#include "Net/NetClient/NetClient.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "ObjectMgrClient/Test/ClientObjects.h"
#include "Frame/CSimpleTop.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/WorldFrame/WorldFrameInstall.h"
#include "world/MovementCodec.h"
#include "world/ObjUpdateBuilder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using testpeer::ObjUpdateBuilder;

constexpr uint32_t UNITS     = 500;   // loaded, the frame walk's; the first PLATES carry plates
constexpr uint32_t PLATES    = 256;
constexpr uint32_t MOVERS    = 200;   // loaded too, after those: the messages' movers
constexpr uint32_t MESSAGES  = 10000;
constexpr uint64_t UNIT_BASE = 0xF130000300200000ull;
constexpr uint32_t s_ids[3]  = {181, 183, 233};

MESSAGE_HANDLER s_handlers[512];
void Send(CDataStore*) {}
void SetHandler(uint32_t id, MESSAGE_HANDLER handler, void*) {
  if (id < 512)
    s_handlers[id] = handler;
}
void ClearHandler(uint32_t) {}
constexpr OBJMGRSERVICES s_services = {Send, SetHandler, ClearHandler};


struct MESSAGE {
  uint32_t        id;
  testpeer::Bytes body;
};

struct FIXTURE {
  CGxTestDeviceScope     device;
  std::vector<CGUnit_C*> units;
  std::vector<MESSAGE>   messages;
  CSimpleTop*            top   = new CSimpleTop;
  CGWorldFrame&          frame = *new CGWorldFrame(nullptr);

  FIXTURE() {
    WorldFrameInstallHooks();   // the name plates ask the world frame, as in the client
    BenchStartUnitWorld("unitframebench");
    MovementInitialize("", 1);
    ClntObjMgrSetServices(&s_services);
    CGUnit_C::Initialize();
    std::vector<CGUnit_C*> all = BenchCreateReadyUnits(UNITS + MOVERS, UNIT_BASE, [](uint32_t i) {
      testpeer::MoveRecord at;
      at.pos[0] = (float)(i % 25) * 4.0f - 48.0f, at.pos[1] = (float)(i / 25 % 20) * 4.0f - 40.0f;
      return at;
    });
    for (uint32_t i = 0; i < UNITS + MOVERS; ++i) {
      CGUnit_C* unit = all[i];
      // No map is loaded: an entity would search the terrain for its place every frame, which is
      // the world's cost (its own benchmarks), not the units'.
      unit->RemoveWorldEntity();
      unit->m_fadeStart = 0;   // faded in, as every unit is two seconds after it appears
      if (i < UNITS)
        units.push_back(unit);
    }
    for (uint32_t m = 0; m < MESSAGES; ++m) {
      testpeer::MoveStatus s;
      uint32_t             id = s_ids[m % 3];
      s.pos[0] = s.local[0] = (float)(m % 97);
      s.flags               = id == 181 ? MOVEFLAG_FORWARD : 0;
      messages.push_back({id, testpeer::MoveMessageBody(UNIT_BASE + UNITS + m % MOVERS, s)});
    }
    // Plates spread over the screen by the units' places.
    frame.m_camera->m_position = NQuillan::C3Vector(0.0f);
    frame.m_viewProj           = NQuillan::C44Matrix();
    frame.m_viewProj.a0        = 0.01f;
    frame.m_viewProj.b1        = 0.01f;
    MakePlates();
    // The units go before the pools they hold records of (static objects end after this).
    std::atexit([] { ClntObjMgrShutdown(); });
  }

  void MakePlates() {
    CGUnit_C::EnableNameplates(1);
    for (uint32_t i = 0; i < PLATES; ++i)
      units[i]->UpdateNamePlate(&frame);
  }
};

FIXTURE& Fixture() {
  static FIXTURE* s_fixture = new FIXTURE;
  return *s_fixture;
}

void Ours_UnitMessages10000(benchmark::State& state) {
  FIXTURE& f = Fixture();
  for (auto _ : state)
    for (const MESSAGE& m : f.messages) {
      CDataStore msg;
      msg.SetBorrowed(m.body.data(), (uint32_t)m.body.size());
      benchmark::DoNotOptimize(s_handlers[m.id](nullptr, m.id, 1000, &msg));
    }
}
BENCHMARK(Ours_UnitMessages10000)->Unit(benchmark::kMicrosecond);

// The bodies copied into records found by GUID.
void Base_UnitMessages10000(benchmark::State& state) {
  FIXTURE&                                       f = Fixture();
  std::unordered_map<uint64_t, CMovementStatusFixed> records;
  for (uint32_t i = 0; i < MOVERS; ++i)
    records[UNIT_BASE + UNITS + i] = CMovementStatusFixed();
  for (auto _ : state)
    for (const MESSAGE& m : f.messages) {
      CDataStore msg;
      msg.SetBorrowed(m.body.data(), (uint32_t)m.body.size());
      uint64_t guid = 0;
      msg.Get(guid);
      auto found = records.find(guid);
      if (found == records.end())
        continue;
      void* bytes = nullptr;
      msg.GetDataInSitu(bytes, MOVESTATUS_SHORT_BYTES);
      if (bytes)
        memcpy(static_cast<void*>(&found->second), bytes, MOVESTATUS_SHORT_BYTES);   // the record's leading bytes
      benchmark::DoNotOptimize(found->second);
    }
}
BENCHMARK(Base_UnitMessages10000)->Unit(benchmark::kMicrosecond);

// One frame of the world frame's unit work, name plates off.
void Ours_FrameWalk500(benchmark::State& state) {
  FIXTURE& f = Fixture();
  CGUnit_C::EnableNameplates(0);
  uint32_t            t = 100000;
  NQuillan::C34Matrix m;
  for (auto _ : state) {
    t += 16;
    f.frame.m_frameTick = t;
    for (CGUnit_C* unit : f.units) {
      unit->FrameUpdate(t);
      unit->UpdateFacing();
      benchmark::DoNotOptimize(unit->GetWorldMatrix(&m));
      unit->UpdateFade(&f.frame);
    }
  }
}
BENCHMARK(Ours_FrameWalk500)->Unit(benchmark::kMicrosecond);

// The same units' matrices from their places, up vectors, facings and scales.
void Base_FrameWalk500(benchmark::State& state) {
  FIXTURE&            f = Fixture();
  NQuillan::C34Matrix m;
  for (auto _ : state)
    for (CGUnit_C* unit : f.units) {
      NQuillan::C3Vector at, up;
      unit->CopyPosition(&at);
      unit->GetUpVector(&up);
      ModelBuildTransform(unit->m_model, at, up, unit->GetFacing(), unit->GetScale() * unit->m_scale, &m);
      benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(Base_FrameWalk500)->Unit(benchmark::kMicrosecond);

void Ours_NamePlates256(benchmark::State& state) {
  FIXTURE& f = Fixture();
  if (!CGUnit_C::GetNamePlates(nullptr, 0))
    f.MakePlates();
  for (auto _ : state) {
    CGUnit_C::SortNamePlates(&f.frame);
    CGUnit_C::LayoutNamePlates(&f.frame);
  }
}
BENCHMARK(Ours_NamePlates256)->Unit(benchmark::kMicrosecond);

// The same keys sorted by the standard library.
void Base_NamePlates256(benchmark::State& state) {
  FIXTURE&           f = Fixture();
  std::vector<float> keys;
  for (uint32_t i = 0; i < PLATES; ++i) {
    CGUnit_C*          unit = f.units[i];
    NQuillan::C3Vector at;
    NQuillan::C2Vector screen;
    unit->GetPosition(&at);
    CGWorldFrame::GetScreenCoordinates(at, &screen);
    keys.push_back((screen.x - 0.4f) * (screen.x - 0.4f) + (screen.y - 0.3f) * (screen.y - 0.3f));
  }
  std::vector<float> work;
  for (auto _ : state) {
    work = keys;
    std::sort(work.begin(), work.end());
    benchmark::DoNotOptimize(work.data());
  }
}
BENCHMARK(Base_NamePlates256)->Unit(benchmark::kMicrosecond);

}  // namespace
