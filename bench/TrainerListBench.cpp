// The trainer window's list build as a trainer list arrives, same run:
// - ServiceList: SetServiceList plus its filter-and-sort step for 400 services in 12 headers on a
//   class trainer (each service's header found through the spell's ability, the header sort by
//   skill-line name, the row sort with its spell records and name comparisons), against
//   std::sort of the same 400 rows on keys computed beforehand.
#include "BenchTables.h"
#include "BenchTemp.h"

#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Ui/ServiceList.h"
#include "YFile2.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr uint32_t SERVICES   = 400;
constexpr int32_t  HEADERS    = 12;
constexpr int32_t  FIRST_SPELL = 1000;
constexpr uint64_t NPC        = 0xF130000300000002ull;

std::vector<TRAINERSERVICE> s_services;

int32_t SkillLineOf(int32_t spell) { return 100 + (spell * 7) % HEADERS; }
std::string SpellName(int32_t i) { return "Spell " + std::to_string((i * 7919) % 997); }

void Start() {
  static bool s_started = false;
  if (s_started)
    return;
  s_started       = true;
  std::string dir = BenchTempDir("TrainerListBench");
  if (system(("mkdir -p " + dir + "/DBFilesClient").c_str()) != 0)
    abort();
  DbcWriter spells(*DbcFindLayout("Spell.dbc"));
  for (uint32_t i = 0; i < SERVICES; ++i)
    spells.AddRow().Int("ID", FIRST_SPELL + (int32_t)i).String("Name", 0, SpellName((int32_t)i));
  BenchWriteTable("Spell.dbc", dir + "/DBFilesClient/", spells);
  DbcWriter lines(*DbcFindLayout("SkillLine.dbc"));
  for (int32_t h = 0; h < HEADERS; ++h)
    lines.AddRow().Int("ID", 100 + h).String("Name", 0, "Line " + std::to_string((h * 5) % HEADERS));
  BenchWriteTable("SkillLine.dbc", dir + "/DBFilesClient/", lines);
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  g_spellDB.Load();
  g_skillLineDB.Load();

  LISTWINDOWHOOKS hooks      = {};
  hooks.Player               = [] { return (uint64_t)7; };
  hooks.UnitAbilitySkillLine = [](uint64_t, int32_t spell) { return SkillLineOf(spell); };
  ListWindowSetHooks(&hooks);
  for (uint32_t i = 0; i < SERVICES; ++i) {
    TRAINERSERVICE s = {};
    s.spellId        = FIRST_SPELL + i;
    s.state          = (uint8_t)(i % 3);
    s.levelReq       = (uint8_t)((i * 13) % 60);
    s.skillRankReq   = (i * 31) % 300;
    s.pointCost[0]   = (uint8_t)(i % 5 == 0);
    s_services.push_back(s);
  }
  CGClassTrainerFrame::SetTrainer(0, NPC);
}

void Ours_ServiceList(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    CGClassTrainerFrame::SetServiceList(s_services.data(), SERVICES, "Greetings");
    benchmark::DoNotOptimize(CGClassTrainerFrame::GetNumVisible());
  }
  state.SetItemsProcessed(state.iterations() * SERVICES);
}
BENCHMARK(Ours_ServiceList);

// The same rows as keys: visible, header position, level, rank, name order.
void Base_ServiceList(benchmark::State& state) {
  Start();
  typedef std::tuple<int, int32_t, uint8_t, uint32_t, int32_t> KEY;
  std::vector<KEY> keys;
  for (uint32_t i = 0; i < SERVICES; ++i) {
    const TRAINERSERVICE& s = s_services[i];
    keys.emplace_back(s.state == 2, SkillLineOf((int32_t)s.spellId), s.levelReq, s.skillRankReq, (int32_t)((i * 7919) % 997));
  }
  std::vector<KEY> rows;
  for (auto _ : state) {
    rows = keys;
    std::sort(rows.begin(), rows.end());
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * SERVICES);
}
BENCHMARK(Base_ServiceList);

}  // namespace
