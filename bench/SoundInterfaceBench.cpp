// Game sound's tables and play path over a generated SoundEntries of 20,000 rows (a tenth of
// them interface sounds, one to ten files each, a directory on most).
//   LoadTables: SoundInterfaceLoadTables (the entry table and the interface-sound names, from the
//               loaded table) vs a plain pass that copies the same fields, paths joined, into a
//               std::vector of the same records
//   PlayPath:   an interface sound by name, its file choice and its volume and pitch on a sound
//               record that never reaches the platform vs a std::unordered_map find of the name
//               lower-cased on the way plus one draw of the generator
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "SoundInterface/SoundInterface.h"
#include "SoundInterface/SoundInterfaceInt.h"

#include "BenchTemp.h"
#include "Quillan/CRandom.h"
#include "YFile2.h"
#include "YStr.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t ROWS     = 20000;
constexpr uint32_t UI_EVERY = 10;

std::vector<std::string>& UINames() {
  static std::vector<std::string> s_names;
  return s_names;
}

void Setup() {
  static bool s_done = false;
  if (s_done)
    return;
  s_done = true;
  std::string dir = BenchTempDir("soundbench");
  std::filesystem::create_directories(dir + "/DBFilesClient");
  DbcWriter    w(*DbcFindLayout("SoundEntries.dbc"));
  std::mt19937 rng(7);
  for (uint32_t r = 0; r < ROWS; ++r) {
    DbcRow& row = w.AddRow();
    bool    ui  = r % UI_EVERY == 0;
    char    name[64];
    snprintf(name, sizeof name, "%sSound%u", ui ? "Ui" : "Creature", r);
    row.Int("ID", r + 1).Int("SoundType", ui ? 2 : 1).String("Name", name).Float("Volume", 0.8f);
    row.Int("Flags", rng() % 2 ? 0xC00 : 0).Float("MinDistance", 8.0f).Float("DistanceCutoff", 40.0f);
    row.String("DirectoryBase", rng() % 5 ? "Sound\\Creature\\Generated" : "");
    uint32_t files = 1 + rng() % 10;
    for (uint32_t k = 0; k < files; ++k) {
      char file[64];
      snprintf(file, sizeof file, "Generated%u_%u.wav", r, k);
      row.String("File", k, file).Int("Freq", k, rng() % 3 ? 1 : 1 + rng() % 4);
    }
    if (ui)
      UINames().push_back(name);
  }
  std::vector<uint8_t> bytes = w.Build();
  std::ofstream(dir + "/DBFilesClient/SoundEntries.dbc", std::ios::binary)
      .write((const char*)bytes.data(), (std::streamsize)bytes.size());
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
  g_soundEntriesDB.Load();
}

// The baseline's record: the fields the table holds, paths joined.
struct PLAINENTRY {
  uint32_t      id;
  uint32_t      flags;
  float         volume;
  float         minDistance;
  float         cutoffSquared;
  int32_t       samplePreference;
  uint32_t      fileCount;
  FILENAMEENTRY files[SOUNDDEF_MAXFILES];
};

void Ours_LoadTables(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    SoundInterfaceLoadTables();
    benchmark::DoNotOptimize(SoundInterfaceGetSoundDefinition(1));
  }
  SoundInterfaceFreeTables();
}

void Base_LoadTables(benchmark::State& state) {
  Setup();
  for (auto _ : state) {
    std::vector<PLAINENTRY> entries;
    entries.reserve((size_t)g_soundEntriesDB.GetNumRecords());
    std::unordered_map<std::string, uint32_t> names;
    for (int32_t i = 0; i < g_soundEntriesDB.GetNumRecords(); ++i) {
      const SoundEntriesRec* row = g_soundEntriesDB.GetRecordByIndex(i);
      PLAINENTRY& e      = entries.emplace_back();
      e.id               = (uint32_t)row->m_ID;
      e.flags            = (uint32_t)row->m_Flags;
      e.volume           = row->m_Volume;
      e.minDistance      = row->m_MinDistance;
      e.cutoffSquared    = row->m_DistanceCutoff * row->m_DistanceCutoff;
      e.samplePreference = row->m_SoundSamplePrefsID;
      e.fileCount        = 0;
      uint32_t total     = 0;
      for (uint32_t k = 0; k < SOUNDDEF_MAXFILES; ++k) {
        if (!*row->m_File[k] || !row->m_Freq[k])
          continue;
        FILENAMEENTRY& f = e.files[e.fileCount++];
        YStrPrintf(f.path, sizeof f.path, *row->m_DirectoryBase ? "%s\\%s" : "%s%s", row->m_DirectoryBase,
                   row->m_File[k]);
        total += (uint32_t)row->m_Freq[k];
        f.cumulativeWeight = total;
      }
      if (row->m_SoundType == 2)
        names.emplace(row->m_Name, e.id);
    }
    benchmark::DoNotOptimize(entries.data());
  }
}

std::string Folded(const std::string& name) {
  std::string s = name;
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  return s;
}

void Ours_PlayPath(benchmark::State& state) {
  Setup();
  SoundInterfaceLoadTables();
  const std::vector<std::string>& names = UINames();
  Sound   stub;
  size_t  i = 0;
  for (auto _ : state) {
    SOUNDDEFINITION* def = SoundInterfaceLookupUISoundDefinition(names[i++ % names.size()].c_str());
    benchmark::DoNotOptimize(def->ChooseFile(-1));
    def->ApplyVolumeAndPitch(&stub, 1.0f, 0);
    benchmark::DoNotOptimize(stub.m_volume);
  }
  SoundInterfaceFreeTables();
}

void Base_PlayPath(benchmark::State& state) {
  Setup();
  std::unordered_map<std::string, uint32_t> map;
  for (uint32_t n = 0; n < UINames().size(); ++n)
    map.emplace(Folded(UINames()[n]), n + 1);
  const std::vector<std::string>& names = UINames();
  std::string key;
  size_t      i = 0;
  for (auto _ : state) {
    const std::string& name = names[i++ % names.size()];
    key.assign(name);
    for (char& c : key)
      c = (char)std::tolower((unsigned char)c);
    auto it = map.find(key);
    benchmark::DoNotOptimize(it->second);
    benchmark::DoNotOptimize(NQuillan::g_random.Next());
  }
}

}  // namespace

BENCHMARK(Ours_LoadTables)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_LoadTables)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_PlayPath);
BENCHMARK(Base_PlayPath);
