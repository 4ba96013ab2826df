// Engine services against the plain facade calls they wrap, warm page cache: 1000 background
// reads of 4 KiB against the same reads in a loop, and whole-file cache hits and misses of a
// 1 MiB file against a copy and against the facade's whole-file load.
#include "BenchTemp.h"
#include "Base/FileCache.h"
#include "Services/AsyncFileRead.h"
#include "YFile2.h"
#include "YMem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The first CACHE_SIZE bytes of one pattern buffer become cache.bin, so CACHE_SIZE must not exceed
// READ_SIZE * READ_COUNT: here 1,048,576 of 4,096,000 bytes.
constexpr uint32_t READ_SIZE  = 4096;
constexpr int      READ_COUNT = 1000;
constexpr uint32_t CACHE_SIZE = 1 << 20;

// The order in the constructor matters: both files are on disk before the base path is set, and
// the base path is set before reads.bin is opened by its bare name. The handle then stays open for
// both read benchmarks.
struct FIXTURE {
  std::string root;
  FILE2REC*   file = nullptr;
  std::vector<uint8_t> buffers;

  FIXTURE() {
    root = BenchTempDir("qorbench");
    std::vector<char> bytes((size_t)READ_SIZE * READ_COUNT);
    for (size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = (char)(i * 7);
    for (const char* name : {"reads.bin", "cache.bin"}) {
      FILE* f = fopen((root + "/" + name).c_str(), "wb");
      // strcmp is nonzero for cache.bin, which gets CACHE_SIZE bytes; reads.bin gets the whole
      // buffer.
      fwrite(bytes.data(), 1, strcmp(name, "reads.bin") ? CACHE_SIZE : bytes.size(), f);
      fclose(f);
    }
    YFileSetBasePath(root.c_str());
    YFileOpenFile("reads.bin", &file);
    // One 4 KiB slot per read, so requests in flight together never share memory.
    buffers.resize(bytes.size());
  }
  ~FIXTURE() {
    YFileCloseFile(file);
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

// Built on the first call and shared by the benchmarks that ask for it. Callers fetch it before
// their timed loop, so writing the files is not measured.
FIXTURE& Fixture() {
  static FIXTURE s_fixture;
  return s_fixture;
}

int s_done = 0;
void Done(void*) { ++s_done; }

void Ours_AsyncRead4K_x1000(benchmark::State& state) {
  FIXTURE& fx = Fixture();
  // The library may call this function several times while it settles on an iteration count, so
  // start and shutdown are paired within each call.
  AsyncFileReadInitialize();
  std::vector<CAsyncObject*> objects(READ_COUNT);
  for (auto _ : state) {
    s_done = 0;
    for (int i = 0; i < READ_COUNT; ++i) {
      CAsyncObject* o = objects[i] = AsyncFileReadCreateObject();
      o->file   = fx.file;
      // The last offset is 999 * 4096 = 4,091,904, well within int32_t.
      o->offset = i * (int32_t)READ_SIZE;
      o->buffer = &fx.buffers[(size_t)i * READ_SIZE];
      o->size   = READ_SIZE;
      o->userPostloadCallback = Done;
      AsyncFileReadObject(o);
    }
    // The objects and their buffers must outlive the reads, so nothing is destroyed until the wait
    // returns.
    AsyncFileReadWaitAll();
    for (CAsyncObject* o : objects)
      AsyncFileReadDestroyObject(o);
    benchmark::DoNotOptimize(s_done);
  }
  AsyncFileReadDestroy();
}

void Base_AsyncRead4K_x1000(benchmark::State& state) {
  FIXTURE& fx = Fixture();
  for (auto _ : state) {
    for (int i = 0; i < READ_COUNT; ++i) {
      uint32_t got = 0;
      YFileSetFilePointer(fx.file, i * (int32_t)READ_SIZE, nullptr, YFILE_BEGIN);
      YFileReadFile(fx.file, &fx.buffers[(size_t)i * READ_SIZE], READ_SIZE, &got, nullptr);
      // Called directly so the baseline also pays for the completion count.
      Done(nullptr);
    }
    benchmark::DoNotOptimize(fx.buffers.data());
  }
}

void Ours_CacheHit1M(benchmark::State& state) {
  Fixture();
  void* warm = nullptr;
  // An untimed load fills the cache, so the first timed load is already a hit.
  FileCacheLoadFile("cache.bin", &warm, nullptr);
  YMEMFREE(warm);
  for (auto _ : state) {
    void* buffer = nullptr;
    FileCacheLoadFile("cache.bin", &buffer, nullptr);
    benchmark::DoNotOptimize(buffer);
    YMEMFREE(buffer);
  }
  // Leaves the cache empty for whichever benchmark follows.
  FileCacheFlush();
}

void Base_CacheHit1M(benchmark::State& state) {
  std::vector<uint8_t> source(CACHE_SIZE + 1, 1);
  for (auto _ : state) {
    void* buffer = malloc(CACHE_SIZE + 1);
    memcpy(buffer, source.data(), CACHE_SIZE + 1);
    benchmark::DoNotOptimize(buffer);
    free(buffer);
  }
}

// The same with the allocator's fill pattern off: what a hit costs without the debug fill of
// the caller's new block.
void Ours_CacheHit1MNoFill(benchmark::State& state) {
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  Ours_CacheHit1M(state);
  // Turns the fill on again whatever its state was before, so later benchmarks run with it.
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
}

void Base_CacheHit1MNoFill(benchmark::State& state) { Base_CacheHit1M(state); }

void Ours_CacheMiss1M(benchmark::State& state) {
  Fixture();
  for (auto _ : state) {
    void* buffer = nullptr;
    FileCacheLoadFile("cache.bin", &buffer, nullptr);
    benchmark::DoNotOptimize(buffer);
    YMEMFREE(buffer);
    // Flushing inside the loop makes the next load a miss; its cost is part of the measured time.
    FileCacheFlush();
  }
}

void Base_CacheMiss1M(benchmark::State& state) {
  Fixture();
  for (auto _ : state) {
    void*    buffer = nullptr;
    uint32_t size   = 0;
    YFileLoadFile("cache.bin", &buffer, &size, 1, nullptr);
    benchmark::DoNotOptimize(buffer);
    YFileUnloadFile(buffer);
  }
}

}  // namespace

BENCHMARK(Ours_AsyncRead4K_x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_AsyncRead4K_x1000)->Unit(benchmark::kMillisecond);
BENCHMARK(Ours_CacheHit1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_CacheHit1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_CacheHit1MNoFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_CacheHit1MNoFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_CacheMiss1M)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_CacheMiss1M)->Unit(benchmark::kMicrosecond);
