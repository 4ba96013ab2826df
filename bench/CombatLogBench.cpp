// The combat log's melee hit line against a plain format, same run:
// - CombatLogHitLine: CombatLogAttackResult for a hit between two enemies in range of the active
//   player (affiliations, the range test, the key table, the key's text from the script state,
//   the checked format and the chat frame's stand-in), against snprintf of the same finished text
//   and a push into a vector of strings.
#include "BenchUnits.h"

#include "FrameScript/FrameScript.h"
#include "gx/Test/CGxDeviceTest.h"
#include "Object/ObjectClient/UnitCombatLog.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using testpeer::Fields;
using testpeer::ObjUpdateBuilder;

constexpr uint64_t PLAYER    = 0x0000000100000001ull;
constexpr uint64_t UNIT_BASE = 0xF130000300200000ull;
constexpr const char* HIT_TEXT = "%s hits %s for %d.";

struct FIXTURE {
  CGxTestDeviceScope device;
  UNITCOMBATRECORD   round = {};
  std::string      attacker, victim;

  FIXTURE() {
    BenchStartUnitWorld("combatlogbench");
    if (FrameScript_Initialize() != 1)
      abort();
    FrameScript_SetGlobalString("COMBATHITOTHEROTHER", HIT_TEXT);
    ObjUpdateBuilder b;
    b.Create(PLAYER, ID_PLAYER,
             ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER,
                                            {{UNIT_FIELD_DISPLAYID, 1}, {UNIT_FIELD_HEALTH, 100},
                                             {UNIT_FIELD_MAXHEALTH, 100}}),
             1);
    testpeer::Bytes body = b.Body();
    CDataStore      msg;
    msg.SetBorrowed(body.data(), (uint32_t)body.size());
    ClntObjMgrHandleUpdateObject(1, &msg);
    std::vector<CGUnit_C*> units = BenchCreateReadyUnits(2, UNIT_BASE, [](uint32_t i) {
      testpeer::MoveRecord move;
      move.local[1] = move.pos[1] = 3.0f + (float)i;
      return move;
    });
    if (CombatLogOwner() != PLAYER)
      abort();
    attacker = units[0]->GetName();
    victim   = units[1]->GetName();
    round.round.attacker    = UNIT_BASE;
    round.round.victim      = UNIT_BASE + 1;
    round.round.hitFlags    = 0x2;
    round.round.victimState = VICTIMSTATE_WOUND;
    round.round.totalDamage = 12;
    round.entryCount = round.sentEntries = 1;
    round.entries[0] = {0, 12.0f, 12, 0};
    std::atexit([] { ClntObjMgrShutdown(); });
  }
};

FIXTURE& Fixture() {
  static FIXTURE* s_fixture = new FIXTURE;
  return *s_fixture;
}

void Ours_CombatLogHitLine(benchmark::State& state) {
  FIXTURE& f = Fixture();
  for (auto _ : state)
    CombatLogAttackResult(&f.round);
}
BENCHMARK(Ours_CombatLogHitLine);

// The finished line formatted once and kept, as a chat frame keeps its lines.
void Base_CombatLogHitLine(benchmark::State& state) {
  FIXTURE&                 f = Fixture();
  std::vector<std::string> lines;
  lines.reserve(1024);
  char text[COMBATLOG_LINE_CHARS];
  for (auto _ : state) {
    snprintf(text, sizeof text, HIT_TEXT, f.attacker.c_str(), f.victim.c_str(), 12);
    if (lines.size() == 1024)
      lines.clear();
    lines.push_back(text);
    benchmark::DoNotOptimize(lines.back().data());
  }
}
BENCHMARK(Base_CombatLogHitLine);

}  // namespace
