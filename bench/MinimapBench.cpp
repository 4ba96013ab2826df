// The minimap's blip rebuild against the object manager's walk, same run:
// - Blips1000: the blip rule over 1,000 visible units around the view (a quarter of them the
//   player's pets, a quarter beyond the view radius), against ClntObjMgrEnumVisibleObjects with an
//   empty callback over the same objects.
#include "BenchUnits.h"
#include "Ui/CGMinimapFrame.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr uint32_t UNITS  = 1000;
constexpr uint64_t BASE   = 0xF130000100000000ull;
constexpr uint64_t OWNER  = 0x0000000100000042ull;
constexpr float    RADIUS = 133.33333f;

struct FIXTURE {
  CGxTestDeviceScope device;
  FIXTURE() {
    BenchStartUnitWorld("minimapbench");
    BenchCreateReadyUnits(UNITS, BASE, [](uint32_t i) {
      testpeer::MoveRecord move;
      const float distance = i % 4 == 3 ? RADIUS * 1.5f : RADIUS * 0.9f * (float)(i % 100) / 100.0f;
      move.pos[0]          = distance * ((i & 1) ? 1.0f : -1.0f);
      move.pos[1]          = (float)(i % 7);
      return move;
    });
    // A quarter are the player's pets: they take the list's append.
    testpeer::ObjUpdateBuilder b;
    for (uint32_t i = 0; i < UNITS; i += 4)
      b.Values(BASE + i, {{UNIT_FIELD_SUMMONEDBY, (uint32_t)OWNER}, {UNIT_FIELD_SUMMONEDBY + 1, (uint32_t)(OWNER >> 32)}});
    testpeer::Bytes body = b.Body();
    CDataStore      msg;
    msg.SetBorrowed(body.data(), (uint32_t)body.size());
    ClntObjMgrHandleUpdateObject(1, &msg);
  }
  std::vector<OBJINFO> lists[MINIMAP_BLIP_LISTS];
};

FIXTURE& Fixture() {
  static FIXTURE f;
  return f;
}

void Ours_Blips1000(benchmark::State& state) {
  FIXTURE& f = Fixture();
  MINIMAPBLIPCONTEXT context = {OWNER, nullptr, NQuillan::C3Vector(0.0f, 0.0f, 0.0f), RADIUS, 1.0f, f.lists};
  for (auto _ : state) {
    for (std::vector<OBJINFO>& list : f.lists)
      list.clear();
    ClntObjMgrEnumVisibleObjects(CGMinimapFrame::AddBlip, &context);
    benchmark::DoNotOptimize(f.lists[MINIMAPBLIP_PETS].data());
  }
  if (f.lists[MINIMAPBLIP_PETS].size() != UNITS / 4)
    state.SkipWithError("the pets did not all get their blips");
}
BENCHMARK(Ours_Blips1000)->Unit(benchmark::kMicrosecond);

void Base_Blips1000(benchmark::State& state) {
  Fixture();
  for (auto _ : state)
    benchmark::DoNotOptimize(ClntObjMgrEnumVisibleObjects([](void*, uint64_t) { return 1; }, nullptr));
}
BENCHMARK(Base_Blips1000)->Unit(benchmark::kMicrosecond);

}  // namespace
