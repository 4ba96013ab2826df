// The query caches: record lookups that hit against std::unordered_map::find on the same keys
// (10,000 entries, and 200,000, past the point where the slots stop doubling), and loading and
// saving a 20,000-entry item cache file against a plain read() and write() of its bytes.
#include "BenchTemp.h"
#include "DB/DBClient/DBCaches.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

constexpr uint32_t FILE_ENTRIES = 20000;

// The keys are 1, 8, 15 and so on, all different, and even with 200,000 of them the largest is
// 1,399,994. The fixed seed gives both lookup benchmarks the same shuffled order.
std::vector<int32_t> Keys(size_t n) {
  std::vector<int32_t> keys(n);
  for (size_t i = 0; i < n; ++i)
    keys[i] = (int32_t)(i * 7 + 1);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(1));
  return keys;
}

NPCText Text(int32_t value) {
  NPCText text;
  text.m_value = value;
  return text;
}

void Ours_GetRecordHit(benchmark::State& state) {
  std::vector<int32_t> keys = Keys((size_t)state.range(0));
  NPCTEXTCACHE         cache(DBCacheTag("QNPC"), "bench.qdb", 376, true, false);
  // The limit is raised to the number of keys before anything is stored, so that all of them fit.
  // The timed loop dereferences each result without a check and relies on every key being present.
  cache.SetEntryLimit((uint32_t)keys.size());
  for (int32_t k : keys)
    cache.StoreRecord(Text(k), k);
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t k : keys)
      sum += cache.GetRecord(k, nullptr, nullptr, nullptr)->m_value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)keys.size());
  cache.Clear();
}

void Base_GetRecordHit(benchmark::State& state) {
  std::vector<int32_t>                 keys = Keys((size_t)state.range(0));
  std::unordered_map<int32_t, NPCText> map;
  for (int32_t k : keys)
    map.emplace(k, Text(k));
  // Every key was inserted above, so find cannot return end() and its result is used directly.
  for (auto _ : state) {
    int64_t sum = 0;
    for (int32_t k : keys)
      sum += map.find(k)->second.m_value;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * (int64_t)keys.size());
}

// A working directory with QDB/itemcache.qdb of FILE_ENTRIES items, written by the cache.
const std::string& ItemFileDir() {
  // The static string doubles as a flag: once it is set, later calls return without writing the
  // file again. The chdir made on the first call stays in force, and the relative QDB paths in the
  // other functions depend on it.
  static std::string s_dir;
  if (!s_dir.empty())
    return s_dir;
  s_dir = BenchTempDir("dbcache");
  if (chdir(s_dir.c_str()))
    abort();
  ITEMCACHE cache(DBCacheTag("QIDB"), "itemcache.qdb", 86, true, true);
  // Ids run from 1 to FILE_ENTRIES, with a distinct name and display id for each, so no record
  // replaces another.
  for (uint32_t i = 1; i <= FILE_ENTRIES; ++i) {
    ItemStats_C item;
    char        name[32];
    snprintf(name, sizeof name, "Item %u", i);
    item.m_names.Set(0, name), item.m_names.Set(1, name), item.m_names.Set(2, name), item.m_names.Set(3, name);
    item.m_description.Set("A plain thing");
    item.m_displayId = (int32_t)i;
    cache.StoreRecord(item, (int32_t)i);
  }
  if (!cache.Save())
    abort();
  cache.Clear();
  return s_dir;
}

// The path is relative, so ItemFileDir must have run first, as it does in both callers.
std::vector<char> FileBytes() {
  std::vector<char> bytes;
  FILE*             f = fopen("QDB/itemcache.qdb", "rb");
  if (!f)
    abort();
  char   buffer[65536];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, f)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  fclose(f);
  return bytes;
}

void Ours_Load(benchmark::State& state) {
  ItemFileDir();
  for (auto _ : state) {
    ITEMCACHE cache(DBCacheTag("QIDB"), "itemcache.qdb", 86, true, true);
    cache.Load();
    // The entry count shows that the whole file was read; a partial load ends the benchmark with
    // an error.
    if (cache.EntryCount() != FILE_ENTRIES)
      state.SkipWithError("the file did not load");
    // Clear runs with the clock stopped, while constructing the cache stays within the measured
    // time.
    state.PauseTiming();
    cache.Clear();
    state.ResumeTiming();
  }
}

void Base_Load(benchmark::State& state) {
  ItemFileDir();
  size_t            size = FileBytes().size();
  // The buffer is allocated once, so the loop times only open, read and close.
  std::vector<char> buffer(size);
  for (auto _ : state) {
    int fd = open("QDB/itemcache.qdb", O_RDONLY);
    // A single read must deliver the whole file, and a short count is treated as a failure. The
    // size is cast to a signed type so that a result of -1 compares correctly.
    if (fd < 0 || read(fd, buffer.data(), size) != (ssize_t)size)
      state.SkipWithError("read failed");
    close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
}

void Ours_Save(benchmark::State& state) {
  ItemFileDir();
  ITEMCACHE cache(DBCacheTag("QIDB"), "itemcache.qdb", 86, true, true);
  // The records are loaded once before the loop, so only Save is timed.
  cache.Load();
  for (auto _ : state)
    if (!cache.Save())
      state.SkipWithError("save failed");
  cache.Clear();
}

void Base_Save(benchmark::State& state) {
  ItemFileDir();
  std::vector<char> bytes = FileBytes();
  for (auto _ : state) {
    // The bytes go to a second file, which leaves itemcache.qdb intact for the load benchmarks.
    // O_TRUNC makes every iteration write from an empty file.
    int fd = open("QDB/plain.qdb", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != (ssize_t)bytes.size())
      state.SkipWithError("write failed");
    close(fd);
  }
}

}  // namespace

// The arguments reach the functions as state.range(0), the number of keys, and both sides must use
// the same ones to be comparable.
BENCHMARK(Ours_GetRecordHit)->Arg(10000)->Arg(200000);
BENCHMARK(Base_GetRecordHit)->Arg(10000)->Arg(200000);
BENCHMARK(Ours_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_Save)->Unit(benchmark::kMillisecond);
