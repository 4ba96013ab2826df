// Units' movement handlers and name plates against plain containers, same run:
// - UnitMessages10000: 10,000 movement messages (181, 183, 233 in turn) for 200 units through the
//   units' handlers, against copying the same bodies into records found in an unordered_map.
// - NamePlates256: sorting and laying out 256 name plates, against std::sort of their keys.
#include "Base/CDataStore.h"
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
#include <unordered_map>
#include <vector>

namespace {

using testpeer::ObjUpdateBuilder;

constexpr uint32_t UNITS     = 256;
constexpr uint32_t MOVERS    = 200;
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
  std::vector<CGUnit_C*> units;
  std::vector<MESSAGE>   messages;
  CSimpleTop*            top   = new CSimpleTop;
  CGWorldFrame&          frame = *new CGWorldFrame(nullptr);

  FIXTURE() {
    WorldFrameInstallHooks();   // the name plates ask the world frame, as in the client
    ClientObjectsStartShared();
    NetClient* net = new NetClient;
    net->Initialize();
    ClientObjectsBind(net);
    MovementInitialize("", 1);
    ClntObjMgrSetServices(&s_services);
    CGUnit_C::Initialize();
    ObjUpdateBuilder b;
    for (uint32_t i = 0; i < UNITS; ++i) {
      uint64_t             guid = UNIT_BASE + i;
      testpeer::MoveRecord at;
      at.pos[0] = (float)(i % 16) * 6.0f - 48.0f, at.pos[1] = (float)(i / 16) * 6.0f - 48.0f;
      b.Create(guid, ID_UNIT, ObjUpdateBuilder::CreateFields(guid, ID_UNIT, {{UNIT_FIELD_HEALTH, 100},
                                                                              {UNIT_FIELD_MAXHEALTH, 100}}),
               0, at);
    }
    testpeer::Bytes body = b.Body();
    CDataStore      msg;
    msg.SetBorrowed(body.data(), (uint32_t)body.size());
    ClntObjMgrHandleUpdateObject(1, &msg);
    for (uint32_t i = 0; i < UNITS; ++i) {
      CGObject_C* object = ClntObjMgrGetObjectPtr(UNIT_BASE + i);
      if (!object)
        abort();
      units.push_back(static_cast<CGUnit_C*>(object));
    }
    for (uint32_t m = 0; m < MESSAGES; ++m) {
      testpeer::MoveStatus s;
      uint32_t             id = s_ids[m % 3];
      s.pos[0] = s.local[0] = (float)(m % 97);
      s.flags               = id == 181 ? MOVEFLAG_FORWARD : 0;
      messages.push_back({id, testpeer::MoveMessageBody(UNIT_BASE + m % MOVERS, s)});
    }
    // Plates spread over the screen by the units' places.
    frame.m_camera->m_position = NQuillan::C3Vector(0.0f);
    frame.m_viewProj           = NQuillan::C44Matrix();
    frame.m_viewProj.a0        = 0.01f;
    frame.m_viewProj.b1        = 0.01f;
    CGUnit_C::EnableNameplates(1);
    for (CGUnit_C* unit : units)
      unit->UpdateNamePlate(&frame);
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
    records[UNIT_BASE + i] = CMovementStatusFixed();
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
        memcpy(&found->second, bytes, MOVESTATUS_SHORT_BYTES);
      benchmark::DoNotOptimize(found->second);
    }
}
BENCHMARK(Base_UnitMessages10000)->Unit(benchmark::kMicrosecond);

void Ours_NamePlates256(benchmark::State& state) {
  FIXTURE& f = Fixture();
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
  for (CGUnit_C* unit : f.units) {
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
