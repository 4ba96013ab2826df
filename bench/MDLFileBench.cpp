// Model files against their baselines on the same bytes, warm page cache: a 4 MB binary file
// loaded whole against a plain YFileReadFile of it, and the text scanner over 4 MB of numbers
// against strtof over the same numbers split beforehand. The allocator runs as in the client,
// without its debug fill pattern.
#include "BenchTemp.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLScanner.h"

#include "MDLGen.h"
#include "YFile2.h"
#include "YMem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t FILE_SIZE = 4 << 20;

struct FIXTURE {
  std::string              dir;
  std::string              binary;
  std::string              text;
  std::vector<std::string> numbers;

  FIXTURE() {
    dir         = BenchTempDir("mdlbench");
    binary      = dir + "/large.mdx";
    MDLBytes file = MDLGenLargeBinary(FILE_SIZE);
    std::ofstream(binary, std::ios::binary).write((const char*)file.Data(), (std::streamsize)file.Size());
    text = MDLGenNumberText(FILE_SIZE, &numbers);
    MDLFileInitialize();
    MDLFileSetOpenFlags(YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME);
  }
  ~FIXTURE() {
    std::error_code ec;
    if (dir != "/tmp")
      std::filesystem::remove_all(dir, ec);
  }
};

FIXTURE& Fixture() {
  static FIXTURE s_fixture;
  return s_fixture;
}

void Ours_MDLFileLoadBinary_4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    uint32_t size  = 0;
    void*    image = MDLFileLoadBinary(f.binary.c_str(), &size, nullptr);
    if (!image) {
      state.SkipWithError("load failed");
      break;
    }
    benchmark::DoNotOptimize(image);
    MDLFileFreeBinary(image);
  }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)FILE_SIZE);
}

void Base_MDLFileLoadBinary_4MB(benchmark::State& state) {
  const FIXTURE&       f = Fixture();
  std::vector<uint8_t> buffer(FILE_SIZE + 1);
  for (auto _ : state) {
    FILE2REC* file = nullptr;
    uint32_t  got  = 0;
    if (!YFileOpenFileEx(nullptr, f.binary.c_str(), YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME, &file) ||
        !YFileReadFile(file, buffer.data(), YFileGetFileSize(file, nullptr), &got, nullptr)) {
      state.SkipWithError("read failed");
      break;
    }
    YFileCloseFile(file);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)FILE_SIZE);
}

void Ours_MDLScan_4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  for (auto _ : state) {
    CMDLScanner scanner(f.text.c_str(), MDLSCAN_TOKEN_LIMIT);
    float       sum = 0;
    for (int32_t token = scanner.Scan(); token; token = scanner.Scan())
      if (token == MDLTOK_FLOAT)
        sum += scanner.GetValue().f;
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.text.size());
}

void Base_MDLScan_4MB(benchmark::State& state) {
  const FIXTURE& f = Fixture();
  for (auto _ : state) {
    float sum = 0;
    for (const std::string& number : f.numbers)
      sum += strtof(number.c_str(), nullptr);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.text.size());
}

}  // namespace

BENCHMARK(Ours_MDLFileLoadBinary_4MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_MDLFileLoadBinary_4MB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_MDLScan_4MB)->Unit(benchmark::kMillisecond);
BENCHMARK(Base_MDLScan_4MB)->Unit(benchmark::kMillisecond);
