// The skill-line ability table against a standard hash map, same run:
// - FindAbility: 10 million SpellTableFindAbility lookups of random (race, class, spell) keys
//   over a table of 8 races, 9 classes, 40 playable pairs, 20,000 spells and 12,000 ability
//   rows, against std::unordered_map<uint64_t, const SkillLineAbilityRec*>::find of the same
//   keys in a map that holds the same answers.
#include "BenchTemp.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Magic/MagicClient/SpellTable.h"
#include "Services/SysMessage.h"
#include "YFile2.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Times the ability lookup by race, class and spell in the library's table and in a hash map that
// is filled from that table's own answers. The shared setup generates six small database files
// from a fixed seed, loads them, initializes the lookup table and draws about a million random
// keys. Both cases then walk the same key list ten times and add up the returned pointers, so no
// lookup can be dropped as unused. A miss adds zero on either side.
constexpr uint32_t RACES     = 8;
constexpr uint32_t CLASSES   = 9;
constexpr uint32_t PAIRS     = 40;
constexpr int32_t  SPELLS    = 20000;
constexpr int32_t  ABILITIES = 12000;
constexpr int32_t  LINES     = 200;
constexpr uint32_t KEYS      = 1u << 20;   // looped ten times: 10 million lookups a round
constexpr uint32_t ROUNDS    = 10;

struct KEY {
  uint32_t race, cls;
  int32_t  spell;
};

std::vector<KEY> s_keys;

// Race goes to bits 40 and up, class to bits 32 to 39 and spell to the low 32, so {2, 3, 5}
// becomes 0x20300000005. Keys stay distinct while the class is below 256; the unsigned cast keeps
// a negative spell from spreading ones over the upper bits.
uint64_t Packed(const KEY& k) { return (uint64_t)k.race << 40 | (uint64_t)k.cls << 32 | (uint32_t)k.spell; }

// The callback adds the rows and this helper writes them out, stopping the program on failure so
// that no case is timed on incomplete tables.
void Write(const std::string& dir, const char* file, const std::function<void(DbcWriter&)>& fill) {
  DbcWriter w(*DbcFindLayout(file));
  fill(w);
  std::string error;
  if (!w.Write(dir + "/DBFilesClient/" + file, &error)) {
    fprintf(stderr, "SpellTableBench: %s\n", error.c_str());
    abort();
  }
}

// The keys are filled last and serve as the mark that the setup is done, for both cases and for
// repeated calls of one case.
void Start() {
  if (!s_keys.empty())
    return;
  SysMessageInitialize();
  std::string dir = BenchTempDir("SpellTableBench");
  std::filesystem::create_directories(dir + "/DBFilesClient");
  // One generator with a fixed seed feeds the ability rows and then the keys, so adding or moving
  // a draw changes everything drawn after it.
  std::mt19937 rng(77);
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  // Race 1 gets all nine classes and later races skip those where r + c is a multiple of 4. The
  // cap of 40 is reached at race 6, class 5, so races 7 and 8 have no pair.
  for (uint32_t r = 1; r <= RACES; ++r)
    for (uint32_t c = 1; c <= CLASSES && pairs.size() < PAIRS; ++c)
      if ((r + c) % 4 != 0 || r == 1)
        pairs.push_back({r, c});
  Write(dir, "ChrRaces.dbc", [](DbcWriter& w) {
    for (uint32_t r = 1; r <= RACES; ++r)
      w.AddRow().Int("ID", r);
  });
  Write(dir, "ChrClasses.dbc", [](DbcWriter& w) {
    for (uint32_t c = 1; c <= CLASSES; ++c)
      w.AddRow().Int("ID", c);
  });
  Write(dir, "CharBaseInfo.dbc", [&](DbcWriter& w) {
    for (auto [r, c] : pairs)
      w.AddRow().Byte("RaceID", 0, (uint8_t)r).Byte("ClassID", 0, (uint8_t)c);
  });
  Write(dir, "SkillLine.dbc", [&](DbcWriter& w) {
    for (int32_t l = 1; l <= LINES; ++l)
      w.AddRow().Int("ID", l).Int("ClassMask", l % 5 ? 0 : 1 << (l % CLASSES));
  });
  // With 12,000 rows drawn over 20,000 spells, at least 8,000 spells have no ability and some have
  // several. About a third of the rows carry a race bit; the others have mask 0.
  Write(dir, "SkillLineAbility.dbc", [&](DbcWriter& w) {
    for (int32_t a = 1; a <= ABILITIES; ++a)
      w.AddRow().Int("ID", a).Int("SkillLine", 1 + (int32_t)(rng() % LINES)).Int("Spell", 1 + (int32_t)(rng() % SPELLS))
          .Int("RaceMask", rng() % 3 ? 0 : 1 << (rng() % RACES));
  });
  Write(dir, "Spell.dbc", [](DbcWriter& w) {
    for (int32_t s = 1; s <= SPELLS; ++s)
      w.AddRow().Int("ID", s);
  });
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  g_chrRacesDB.Load();
  g_chrClassesDB.Load();
  g_charBaseInfoDB.Load();
  g_skillLineDB.Load();
  g_skillLineAbilityDB.Load();
  g_spellDB.Load();
  // Runs after all six tables are loaded and before the first lookup.
  SpellTableInitialize();
  // Mostly playable pairs, now and then a pair without a cell.
  s_keys.resize(KEYS);
  for (KEY& k : s_keys) {
    // Seven keys in eight use a listed pair. The rest draw race and class freely from all 72
    // combinations, which can still hit a listed one.
    if (rng() % 8) {
      auto [r, c] = pairs[rng() % pairs.size()];
      k           = {r, c, 1 + (int32_t)(rng() % SPELLS)};
    } else {
      k = {1 + (uint32_t)(rng() % RACES), 1 + (uint32_t)(rng() % CLASSES), 1 + (int32_t)(rng() % SPELLS)};
    }
  }
}

void Ours_FindAbility(benchmark::State& state) {
  Start();
  for (auto _ : state) {
    uintptr_t sum = 0;
    for (uint32_t round = 0; round < ROUNDS; ++round)
      for (const KEY& k : s_keys)
        sum += (uintptr_t)SpellTableFindAbility(k.race, k.cls, k.spell);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(Ours_FindAbility)->Unit(benchmark::kMillisecond);

// The same answers in a standard hash map keyed by race, class and spell.
void Base_FindAbility(benchmark::State& state) {
  Start();
  std::unordered_map<uint64_t, const SkillLineAbilityRec*> map;
  // Asks for all 8 * 9 * 20,000 = 1,440,000 combinations before the timed loop and stores only the
  // hits, so a key missing from the map means a null answer from the table.
  for (uint32_t r = 1; r <= RACES; ++r)
    for (uint32_t c = 1; c <= CLASSES; ++c)
      for (int32_t s = 1; s <= SPELLS; ++s)
        if (const SkillLineAbilityRec* rec = SpellTableFindAbility(r, c, s))
          map[Packed({r, c, s})] = rec;
  for (auto _ : state) {
    uintptr_t sum = 0;
    for (uint32_t round = 0; round < ROUNDS; ++round)
      for (const KEY& k : s_keys) {
        auto it = map.find(Packed(k));
        sum += (uintptr_t)(it == map.end() ? nullptr : it->second);
      }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(Base_FindAbility)->Unit(benchmark::kMillisecond);

}  // namespace
