// The map displays' lookups and name checks against the standard library on the same work: 100,000
// minimap name translations in a 20,000-entry index (against an unordered_map with lower-cased
// keys), loading a 20,000-line index file (against reading the same bytes and splitting their
// lines), and character-name checks with 200 forbidden patterns (against regexec with the same
// compiled patterns on the same names).
#include "BenchTemp.h"
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "Game/GameClient/Minimap.h"
#include "Game/ValidateName.h"
#include "YFile2.h"

#include <benchmark/benchmark.h>
#include <pcre2posix.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Names, translations and patterns are all computed from an integer, so the readers under test and
// the library baselines get identical input without sharing a data file. MapWorld writes the index
// file and the forbidden-name table to a temporary directory and loads both once, on first use.
// The lookup and name-check baselines build their own map and compiled patterns, while the loading
// baseline reads the file MapWorld wrote. The loading benchmark empties the index before each load
// and ends with it loaded, so the lookups can run before or after it.
constexpr int ENTRIES  = 20000;
constexpr int LOOKUPS  = 100000;
constexpr int PATTERNS = 200;
constexpr int NAMES    = 100;

// The map numbers repeat after 64 * 64 = 4096 entries, and from there on the index is appended
// behind the extension. Entry 5000 becomes World\Maps\Continent2\map14_8.pxp_5000.
std::string Logical(int i) {
  char name[64];
  snprintf(name, sizeof name, "World\\Maps\\Continent%d\\map%d_%d.pxp", i % 7, i / 64 % 64, i % 64);
  return std::string(name) + (i >= 4096 ? "_" + std::to_string(i) : "");
}

// The unsigned products wrap modulo 2^32, which scatters the leading digits, and the last eight
// digits are i itself, so no two entries share a name. Entry 1 gives 9e3779b100009e3700000001.blp.
std::string Translated(int i) {
  char name[48];
  snprintf(name, sizeof name, "%08x%08x%08x.blp", i * 2654435761u, i * 40503u, i);
  return name;
}

// A letters-only name, so that every check reaches the patterns.
std::string NameOf(int i) {
  // Five base-26 digits follow, lowest first: 31 gives f, b, a, a, a, so the name is Qorfbaaa.
  std::string name = "Qor";
  for (int k = 0; k < 5; ++k, i /= 26)
    name += (char)('a' + i % 26);
  return name;
}

// A whole-word pattern of five letters and an x; for i = 0 it looks for the word daaaax. The
// tested names are single words of eight letters, so none of the patterns matches and a check
// cannot end early on a hit.
std::string PatternOf(int i) { return "[[:<:]]" + NameOf(i * 7919 + 3).substr(3) + "x[[:>:]]"; }

class MapWorld {
public:
  MapWorld() {
    m_dir = BenchTempDir("mapdisplaybench");
    std::filesystem::create_directories(m_dir + "/Textures/Minimap");
    std::filesystem::create_directories(m_dir + "/DBFilesClient");
    for (int i = 0; i < ENTRIES; ++i)
      m_index += Logical(i) + "\t" + Translated(i) + "\r\n";
    // The temporary stream closes at the end of this statement, so the file is complete before
    // anything reads it.
    std::ofstream(IndexPath(), std::ios::binary) << m_index;
    DbcWriter w(*DbcFindLayout("NamesProfanity.dbc"));
    for (int i = 0; i < PATTERNS; ++i)
      w.AddRow().Int("ID", i + 1).String("Name", PatternOf(i));
    if (!w.Write(m_dir + "/DBFilesClient/NamesProfanity.dbc"))
      abort();
    // The base path is set and rescanned only after both files are written, so that the scan finds
    // them.
    YFileSetBasePath(m_dir.c_str());
    YFileRescanBaseDir();
    // The rows are loaded before the name checks are initialized, so the 200 patterns are there by
    // then.
    g_namesProfanityDB.Load();
    ValidateNameInitialize();
    MinimapLoadTextureIndex();
    // With fewer entries the timings would describe a smaller index, so the run stops here.
    if (MinimapTextureIndexCount() != ENTRIES)
      abort();
  }
  ~MapWorld() {
    MinimapShutdown();
    ValidateNameShutdown();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  std::string IndexPath() const { return m_dir + "/Textures/Minimap/md5translate.txt"; }
  const std::string& Index() const { return m_index; }

private:
  std::string m_dir;
  std::string m_index;
};

MapWorld& World() {
  static MapWorld s_world;
  return s_world;
}

std::vector<std::string> Queries() {
  std::vector<std::string> q;
  for (int i = 0; i < LOOKUPS; ++i)
    q.push_back(Logical((int)((i * 7919u) % ENTRIES)));
  return q;
}

std::string Lower(std::string s) {
  // The cast matters because tolower is undefined for negative char values other than EOF.
  for (char& c : s)
    c = (char)tolower((unsigned char)c);
  return s;
}

void Ours_Translate100000(benchmark::State& state) {
  World();
  std::vector<std::string> queries = Queries();
  char                     buffer[260];
  for (auto _ : state)
    for (const std::string& q : queries) {
      MinimapTranslateTextureName(q.c_str(), buffer, sizeof buffer);
      benchmark::DoNotOptimize(buffer[0]);
    }
}
BENCHMARK(Ours_Translate100000)->Unit(benchmark::kMillisecond);

void Base_Translate100000(benchmark::State& state) {
  std::unordered_map<std::string, std::string> map;
  for (int i = 0; i < ENTRIES; ++i)
    map[Lower(Logical(i))] = Translated(i);
  std::vector<std::string> queries = Queries();
  char                     buffer[260];
  for (auto _ : state)
    for (const std::string& q : queries) {
      // Lowering the query is part of the timed work, as the map only holds lower-cased keys.
      auto found = map.find(Lower(q));
      snprintf(buffer, sizeof buffer, "%s\\%s", "Textures\\Minimap", found != map.end() ? found->second.c_str() : "");
      benchmark::DoNotOptimize(buffer[0]);
    }
}
BENCHMARK(Base_Translate100000)->Unit(benchmark::kMillisecond);

void Ours_LoadIndex20000(benchmark::State& state) {
  World();
  for (auto _ : state) {
    // Dropping the previous index is left out of the time, so only the load is measured.
    state.PauseTiming();
    MinimapShutdown();
    state.ResumeTiming();
    MinimapLoadTextureIndex();
  }
  if (MinimapTextureIndexCount() != ENTRIES)
    state.SkipWithError("the index did not load");
}
BENCHMARK(Ours_LoadIndex20000)->Unit(benchmark::kMillisecond);

void Base_LoadIndex20000(benchmark::State& state) {
  std::string path = World().IndexPath();
  for (auto _ : state) {
    std::ifstream     in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string                   text = bytes.str();
    // The views point into text, which has to outlive them.
    std::vector<std::string_view> lines;
    size_t                        start = 0;
    while (start < text.size()) {
      size_t end = text.find_first_of("\r\n", start);
      if (end == std::string::npos)
        end = text.size();
      // CR and LF each end a line, so the empty piece between them in a CRLF pair is skipped here.
      if (end > start)
        lines.emplace_back(text.data() + start, end - start);
      start = end + 1;
    }
    benchmark::DoNotOptimize(lines.data());
  }
}
BENCHMARK(Base_LoadIndex20000)->Unit(benchmark::kMillisecond);

void Ours_ValidateName200(benchmark::State& state) {
  World();
  std::vector<std::string> names;
  for (int i = 0; i < NAMES; ++i)
    names.push_back(NameOf(i * 31));
  for (auto _ : state)
    for (const std::string& n : names)
      benchmark::DoNotOptimize(ValidateCharacterName(0, n.c_str()));
}
BENCHMARK(Ours_ValidateName200)->Unit(benchmark::kMillisecond);

void Base_ValidateName200(benchmark::State& state) {
  std::vector<regex_t> patterns(PATTERNS);
  for (int i = 0; i < PATTERNS; ++i)
    if (regcomp(&patterns[(size_t)i], PatternOf(i).c_str(), REG_EXTENDED | REG_ICASE) != 0)
      abort();
  std::vector<std::string> names;
  for (int i = 0; i < NAMES; ++i)
    names.push_back(NameOf(i * 31));
  for (auto _ : state)
    for (const std::string& n : names) {
      int matched = 0;
      // As no pattern matches, all 200 are tried for each of the 100 names, 20000 regexec calls a
      // round.
      for (regex_t& p : patterns)
        if (regexec(&p, n.c_str(), 0, nullptr, 0) == 0) {
          matched = 1;
          break;
        }
      benchmark::DoNotOptimize(matched);
    }
  for (regex_t& p : patterns)
    regfree(&p);
}
BENCHMARK(Base_ValidateName200)->Unit(benchmark::kMillisecond);

}  // namespace
