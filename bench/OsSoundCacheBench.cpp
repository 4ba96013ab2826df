// Sound file cache hits against memcpy of the same bytes: a full pool of 1, 4 (the default
// setting) or 16 MB holding four small files per megabyte, read sequentially in 4 KiB reads,
// file after file; the baseline copies 4 KiB at a time through a buffer of the pool's size.
#include "Os/Linux/OsISoundCacheInt.h"
#include "Os/OsISoundCache.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t FILE_SIZE = OSSOUNDCACHE_LARGE_FILE;   // the largest file still cached by block
constexpr uint32_t READ_SIZE = 4096;

// An in-memory facade: only the first pass reads from it.
struct MemHandle {
  uint32_t position;
};
int MemOpen(const char*, FILE2REC** file) {
  *file = reinterpret_cast<FILE2REC*>(new MemHandle{0});
  return 1;
}
uint32_t MemSize(FILE2REC*) { return FILE_SIZE; }
int MemSeek(FILE2REC* file, uint32_t offset) {
  reinterpret_cast<MemHandle*>(file)->position = offset;
  return 1;
}
int MemRead(FILE2REC* file, void* buffer, uint32_t count, uint32_t* bytesRead) {
  MemHandle* h = reinterpret_cast<MemHandle*>(file);
  uint32_t   n = FILE_SIZE - h->position < count ? FILE_SIZE - h->position : count;
  memset(buffer, (int)(h->position >> 12), n);
  h->position += n;
  *bytesRead = n;
  return 1;
}
int MemClose(FILE2REC* file) {
  delete reinterpret_cast<MemHandle*>(file);
  return 1;
}
const OsISoundCacheFileIo s_memIo = {MemOpen, MemSize, MemSeek, MemRead, MemClose};

void Ours_HitRead4K(benchmark::State& state) {
  const uint32_t FILES = (uint32_t)state.range(0) * 4;
  OsISoundCacheSetFileIo(&s_memIo);
  OsISoundCacheInitialize((int32_t)state.range(0));
  std::vector<uint32_t> handles;
  std::vector<char>     out(READ_SIZE);
  for (uint32_t i = 0; i < FILES; ++i) {
    handles.push_back(OsISoundCacheOpen(("sound\\effects\\cache" + std::to_string(i) + ".wav").c_str()));
    while (OsISoundCacheRead(out.data(), READ_SIZE, handles.back()) > 0) {
    }
    OsISoundCacheSeek(handles.back(), 0, OSSOUNDCACHE_SEEK_SET);
  }
  uint32_t file = 0;
  for (auto _ : state) {
    if (OsISoundCacheRead(out.data(), READ_SIZE, handles[file]) != (int32_t)READ_SIZE) {
      OsISoundCacheSeek(handles[file], 0, OSSOUNDCACHE_SEEK_SET);
      file = (file + 1) % FILES;
      OsISoundCacheRead(out.data(), READ_SIZE, handles[file]);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * READ_SIZE);
  for (uint32_t h : handles)
    OsISoundCacheClose(h);
  OsISoundCacheShutdown();
  OsISoundCacheSetFileIo(nullptr);
}
BENCHMARK(Ours_HitRead4K)->Arg(1)->Arg(4)->Arg(16);

void Base_HitRead4K(benchmark::State& state) {
  const uint32_t FILES = (uint32_t)state.range(0) * 4;
  std::vector<char> source((size_t)FILES * FILE_SIZE, 1);
  std::vector<char> out(READ_SIZE);
  size_t            at = 0;
  for (auto _ : state) {
    memcpy(out.data(), source.data() + at, READ_SIZE);
    at = (at + READ_SIZE) % source.size();
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * READ_SIZE);
}
BENCHMARK(Base_HitRead4K)->Arg(1)->Arg(4)->Arg(16);

}  // namespace
