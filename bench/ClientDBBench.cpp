// Game data tables over a generated full-size set: all 107 tables, Spell.dbc with 20,000 rows,
// about 15 MB in all, warm page cache.
//   InitLoose:     ClientDBInitialize (and ClientDBDestroy) from loose files vs open and read()
//                  of each of the same files into fresh memory (a new anonymous mapping)
//   InitArchive:   the same from a dbc.DPK of stored entries vs YFileReadFile of each entry
//                  from the archive into fresh memory
//   InitLooseMalloc, InitArchiveMalloc: the same loads against buffers from malloc.
// A start-up loads the tables once, into pages the process has not touched yet, and so does the
// read that it is measured against. In a loop that is no longer so: malloc hands the pages of a
// freed buffer to the next one, and the program's allocator keeps a few freed large blocks too,
// while the tables' hundred blocks are mostly fresh pages again each round. The first pair of
// each keeps both sides on fresh pages; the Malloc pairs show what the recycling is worth.
#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "DpkWrite.h"

#include "YFile2.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t SPELL_ROWS  = 20000;
constexpr size_t   OTHER_BYTES = 30000;   // row bytes of each other table

struct Fixture {
  std::string                  root;
  std::string                  loose;     // base directory with DBFilesClient/
  std::string                  empty;     // base directory without tables
  std::string                  archive;
  std::map<std::string, Bytes> files;     // "DBFilesClient\X.dbc" -> bytes
  size_t                       bytes = 0;
};

const char* s_words[] = {"Fire", "Frost", "Bolt", "Shadow", "Nova", "Arcane", "Missile", "Holy", "Light",
                         "Strike", "of the", "Bear", "Wolf", "Interface\\Icons\\Spell", "Creature\\Model"};

std::string Text(std::mt19937& rng) {
  std::string text = s_words[rng() % 15];
  for (int n = rng() % 3; n > 0; --n)
    text += std::string(" ") + s_words[rng() % 15];
  return text + std::to_string(rng() % 500);
}

// Rows with distinct keys (row + 1) and varied values. As in shipped tables, a localised text
// fills its first locale slot only, and a fifth of the other strings are empty.
Bytes Generated(const DbcLayout& layout, uint32_t rows, std::mt19937& rng) {
  DbcWriter w(layout);
  for (uint32_t r = 0; r < rows; ++r) {
    DbcRow& row = w.AddRow();
    for (uint32_t c = 0; c < layout.columns; ++c) {
      const DbcField& field = layout.fields[layout.columnField[c]];
      bool localised = field.kind == DBCK_LOC && (c - field.firstColumn) % 9 != 0;
      switch (layout.columnKinds[c]) {
        case DBCK_STRING: row.String(c, !localised && rng() % 5 ? Text(rng) : ""); break;
        case DBCK_FLOAT:  row.Float(c, float(rng() % 10000) / 7.0f); break;
        case DBCK_BYTE:   row.Byte(c, uint8_t(rng())); break;
        default:          row.Int(c, c == 0 ? r + 1 : rng() % 4 ? int(rng() % 100) : -1); break;
      }
    }
  }
  return w.Build();
}

Bytes FromRows(const char* table, const std::string& text) {
  DbcWriter   w(*DbcFindLayout(table));
  std::string error;
  if (!DbcParseRows(text, &w, &error)) {
    fprintf(stderr, "%s: %s\n", table, error.c_str());
    exit(1);
  }
  return w.Build();
}

// Tables whose contents the start-up checks: sample rows, or rows that pass them.
void ChecklessTables(std::map<std::string, Bytes>& files) {
  std::map<std::string, Bytes> sample;
  std::string                  error;
  DbcSampleSet(&sample, &error);
  for (const char* name : {"Resistances.dbc", "ItemClass.dbc", "SpellAuraNames.dbc", "StringLookups.dbc"})
    files[std::string("DBFilesClient\\") + name] = sample[std::string("DBFilesClient\\") + name];
  std::string subclasses;
  for (int c = 0; c < 16; ++c)
    for (int s = 0; s < 20; ++s)
      subclasses += "classID=" + std::to_string(c) + " subClassID=" + std::to_string(s) + " flags=" +
                    (c == 2 && s == 15 ? "4" : "0") + " weaponParrySeq=2 displayName=\"Subclass " + std::to_string(s) + "\"\n";
  files["DBFilesClient\\ItemSubClass.dbc"]             = FromRows("ItemSubClass.dbc", subclasses);
  files["DBFilesClient\\SoundProviderPreferences.dbc"] = FromRows("SoundProviderPreferences.dbc", "ID=1 Flags=1 Label=\"Out\"\nID=2 Flags=2 Label=\"In\"\nID=3");
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* out = fopen(path.c_str(), "wb");
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
}

Fixture& Get() {
  static Fixture* fixture = [] {
    Fixture* f      = new Fixture;
    char     tmpl[] = "/tmp/clientdbbench.XXXXXX";
    f->root         = mkdtemp(tmpl);
    f->loose        = f->root + "/loose";
    f->empty        = f->root + "/empty";
    f->archive      = f->root + "/dbc.DPK";
    std::filesystem::create_directories(f->loose + "/DBFilesClient");
    std::filesystem::create_directories(f->empty);
    std::mt19937 rng(7);
    for (const DbcLayout& layout : DbcBuiltinLayouts()) {
      uint32_t rows = layout.file == "Spell.dbc" ? SPELL_ROWS : uint32_t(OTHER_BYTES / layout.rowBytes);
      f->files["DBFilesClient\\" + layout.file] = Generated(layout, rows, rng);
    }
    ChecklessTables(f->files);
    CDpkWriter writer;
    for (const auto& [name, bytes] : f->files) {
      WriteFile(f->loose + "/DBFilesClient/" + name.substr(name.find('\\') + 1), bytes);
      writer.Add(name, bytes);
      f->bytes += bytes.size();
    }
    fprintf(stderr, "ClientDBBench: %zu tables, %.1f MB\n", f->files.size(), f->bytes / 1e6);
    std::string error;
    if (!writer.Write(f->archive, &error)) {
      fprintf(stderr, "%s\n", error.c_str());
      exit(1);
    }
    atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Get().root, ec);
    });
    return f;
  }();
  return *fixture;
}

// The loaded tables' files, in load order.
std::vector<std::string> TableNames() {
  std::vector<std::string> names;
  for (uint32_t i = 0; const DBRECORDINFO* info = ClientDBGetTableInfo(i); ++i)
    names.push_back(info->fileName);
  return names;
}

void UseBase(const std::string& dir) {
  YFileSetBasePath(dir.c_str());
  YFileRescanBaseDir();
}

void Ours_InitLoose(benchmark::State& state) {
  Fixture& f = Get();
  UseBase(f.loose);
  for (auto _ : state) {
    ClientDBInitialize();
    benchmark::DoNotOptimize(g_spellDB.GetRecord(1));
    ClientDBDestroy();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * f.bytes));
}

// A new buffer from malloc, or fresh pages of a mapping of its own.
void* NewBuffer(bool recycled, size_t size) {
  if (recycled)
    return malloc(size);
  void* pages = mmap(nullptr, size + sizeof(size_t), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<size_t*>(pages) = size + sizeof(size_t);
  return static_cast<size_t*>(pages) + 1;
}
void FreeBuffer(bool recycled, void* buffer) {
  if (recycled) {
    free(buffer);
    return;
  }
  size_t* pages = static_cast<size_t*>(buffer) - 1;
  munmap(pages, *pages);
}

void ReadLoose(benchmark::State& state, bool system) {
  Fixture&                 f     = Get();
  std::vector<std::string> paths;
  for (const std::string& name : TableNames())
    paths.push_back(f.loose + "/DBFilesClient/" + name.substr(name.find('\\') + 1));
  for (auto _ : state) {
    for (const std::string& path : paths) {
      int         fd = open(path.c_str(), O_RDONLY);
      struct stat st;
      fstat(fd, &st);
      void* buffer = NewBuffer(system, st.st_size);
      if (read(fd, buffer, st.st_size) != st.st_size)
        state.SkipWithError("short read");
      benchmark::DoNotOptimize(buffer);
      close(fd);
      FreeBuffer(system, buffer);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * f.bytes));
}

void Base_InitLoose(benchmark::State& state)       { ReadLoose(state, false); }
void Base_InitLooseMalloc(benchmark::State& state) { ReadLoose(state, true); }

struct ArchiveOpen {
  ANYARCHIVE* archive = nullptr;
  ArchiveOpen() {
    UseBase(Get().empty);
    YFileDisableArchiveDiskCheck();
    YFileOpenAnyArchive(Get().archive.c_str(), 0, 0, &archive);
  }
  ~ArchiveOpen() { YFileCloseAnyArchive(archive); }
};

void Ours_InitLooseMalloc(benchmark::State& state) { Ours_InitLoose(state); }

void Ours_InitArchive(benchmark::State& state) {
  ArchiveOpen open;
  for (auto _ : state) {
    ClientDBInitialize();
    benchmark::DoNotOptimize(g_spellDB.GetRecord(1));
    ClientDBDestroy();
  }
  state.SetBytesProcessed(int64_t(state.iterations() * Get().bytes));
}

void ReadArchived(benchmark::State& state, bool system) {
  ArchiveOpen              open;
  std::vector<std::string> names = TableNames();
  for (auto _ : state) {
    for (const std::string& name : names) {
      FILE2REC* file = nullptr;
      YFileOpenFile(name.c_str(), &file);
      uint32_t size   = YFileGetFileSize(file, nullptr);
      void*    buffer = NewBuffer(system, size);
      uint32_t got    = 0;
      YFileReadFile(file, buffer, size, &got, nullptr);
      benchmark::DoNotOptimize(buffer);
      YFileCloseFile(file);
      FreeBuffer(system, buffer);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations() * Get().bytes));
}

void Base_InitArchive(benchmark::State& state)       { ReadArchived(state, false); }
void Base_InitArchiveMalloc(benchmark::State& state) { ReadArchived(state, true); }

void Ours_InitArchiveMalloc(benchmark::State& state) { Ours_InitArchive(state); }

constexpr size_t LOOKUPS = 10000000;

const std::vector<int32_t>& RandomIds() {
  static const std::vector<int32_t> s_ids = [] {
    std::vector<int32_t> ids(LOOKUPS);
    std::mt19937         rng(11);
    for (int32_t& id : ids)
      id = int32_t(rng() % (SPELL_ROWS + 1));
    return ids;
  }();
  return s_ids;
}

void Ours_GetRecord10M(benchmark::State& state) {
  UseBase(Get().loose);
  g_spellDB.Load();
  const std::vector<int32_t>& ids = RandomIds();
  for (auto _ : state) {
    uintptr_t sum = 0;
    for (int32_t id : ids)
      sum += reinterpret_cast<uintptr_t>(g_spellDB.GetRecord(id));
    benchmark::DoNotOptimize(sum);
  }
  g_spellDB.Unload();
}

void Base_GetRecord10M(benchmark::State& state) {
  UseBase(Get().loose);
  g_spellDB.Load();
  std::vector<const SpellRec*> index(g_spellDB.GetMaxID() + 1);
  for (int32_t k = 0; k <= g_spellDB.GetMaxID(); ++k)
    index[k] = g_spellDB.GetRecord(k);
  const std::vector<int32_t>& ids = RandomIds();
  for (auto _ : state) {
    uintptr_t sum = 0;
    for (int32_t id : ids)
      sum += reinterpret_cast<uintptr_t>(index[id]);
    benchmark::DoNotOptimize(sum);
  }
  g_spellDB.Unload();
}

}  // namespace

BENCHMARK(Ours_InitLoose)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_InitLoose)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_InitArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_InitArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_InitLooseMalloc)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_InitLooseMalloc)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_InitArchiveMalloc)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_InitArchiveMalloc)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_GetRecord10M)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_GetRecord10M)->Unit(benchmark::kMillisecond);
