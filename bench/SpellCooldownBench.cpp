// Cooldown queries against a plain loop, same run:
// - GetSpellCooldown64: Spell_C_GetSpellCooldown over a 64-entry player list (own, category and
//   start-recovery tests for each entry) against a loop over a std::vector of the same entries
//   that computes the same answer (same spell row lookup, same clock read).
#include "BenchTemp.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Magic/MagicClient/SpellHistory.h"
#include "Os/Time.h"
#include "Services/SysMessage.h"
#include "YFile2.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Times one cooldown query at a time, first through the library's player history and then through
// a flat vector, with both stores given the same 64 entries by a shared setup. Both cases cycle
// through the same eight spells, and the setup runs before the timed loop. It writes a small spell
// table to a temporary directory, loads it and dates the entries back from one clock reading, so
// the cooldowns are running when the queries start.
constexpr int32_t ENTRIES = 64;
constexpr int32_t QUERIES = 8;   // spells asked in turn: 1..8

struct ENTRY {
  int32_t  spell, item;
  uint32_t start;
  int32_t  duration, category;
  uint32_t categoryStart;
  int32_t  categoryDuration;
  // The plain loop measures a held entry from the current clock instead of its stored start, so
  // its end keeps moving ahead, and reports it with enable 0.
  bool     held;
  int32_t  srCategory, srTime;
};

std::vector<ENTRY> s_entries;

// Google Benchmark may call a case several times, so a filled s_entries marks the setup as done; a
// second pass would add each entry to the history again.
void Start() {
  if (!s_entries.empty())
    return;
  SysMessageInitialize();
  std::string dir = BenchTempDir("SpellCooldownBench");
  std::filesystem::create_directories(dir + "/DBFilesClient");
  DbcWriter w(*DbcFindLayout("Spell.dbc"));
  for (int32_t s = 1; s <= ENTRIES; ++s)
    w.AddRow().Int("ID", s).Int("Column2", s % 6).Int("Column133", s % 3);
  std::string error;
  if (!w.Write(dir + "/DBFilesClient/Spell.dbc", &error)) {
    fprintf(stderr, "SpellCooldownBench: %s\n", error.c_str());
    abort();
  }
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  g_spellDB.Load();
  uint32_t now = OsGetAsyncTimeMs();
  for (int32_t i = 0; i < ENTRIES; ++i) {
    // Index 1, for example, gives spell 2 a one-hour cooldown begun a second ago, a one-minute
    // category cooldown and no start-recovery time.
    ENTRY e{1 + i, 0, now - 1000 * (uint32_t)(i % 7), 3600000 * (i % 2), i % 6, now - 500 * (uint32_t)i,
            (i % 4) * 60000, i % 16 == 15, i % 3, i % 5 ? 0 : 1500000};
    s_entries.push_back(e);
    s_spellHistory[SPELLHISTORY_PLAYER].Add(e.spell, e.item, e.start, e.duration, e.category, e.categoryStart,
                                            e.categoryDuration, e.held, e.srCategory, e.srTime);
  }
}

void Ours_GetSpellCooldown64(benchmark::State& state) {
  Start();
  int32_t spell = 0;
  for (auto _ : state) {
    int32_t  duration = 0, enable = 0;
    uint32_t start = 0;
    spell          = spell % QUERIES + 1;
    benchmark::DoNotOptimize(Spell_C_GetSpellCooldown(spell, SPELLHISTORY_PLAYER, &duration, &start, &enable));
    benchmark::DoNotOptimize(duration + start + enable);
  }
}
BENCHMARK(Ours_GetSpellCooldown64);

// The same three tests over the same entries in a vector, latest end winning.
void Base_GetSpellCooldown64(benchmark::State& state) {
  Start();
  int32_t spell = 0;
  for (auto _ : state) {
    int32_t  duration = 0, enable = 1;
    uint32_t start = 0;
    spell          = spell % QUERIES + 1;
    // The row is used without a null check, which holds while the queries stay within the IDs
    // written by Start (1 to 64).
    const SpellRec* row = g_spellDB.GetRecord(spell);
    uint32_t now = OsGetAsyncTimeMs(), latest = now;
    auto test = [&](int32_t length, uint32_t from, bool held) {
      uint32_t end = (uint32_t)length + (held ? now : from);
      // The signed difference keeps the order right when the 32-bit clock wraps. Since latest
      // begins at now, ended cooldowns drop out, and on a tie the later entry wins. For spell 1,
      // which has no cooldown of its own, index 10 wins with its 1,500,000 ms of start recovery.
      if ((int32_t)(end - latest) >= 0) {
        duration = length, start = held ? now : from, enable = !held, latest = end;
      }
    };
    for (const ENTRY& e : s_entries) {
      if (e.duration && e.spell == spell && e.item == 0)
        test(e.duration, e.start, e.held);
      if (e.categoryDuration && e.category == row->m_Column2)
        test(e.categoryDuration, e.categoryStart, e.held);
      if (e.srTime && e.srCategory == row->m_Column133)
        test(e.srTime, e.start, e.held);
    }
    benchmark::DoNotOptimize(latest != now);
    benchmark::DoNotOptimize(duration + start + enable);
  }
}
BENCHMARK(Base_GetSpellCooldown64);

}  // namespace
