// Loading models by file name, warm page cache, textures answered by the texture cache (their
// paths are empty). A 2 MB static geometry model (create flags 0x8000 | 0x100) created at once
// from a loose file, against reading the same file with YFileReadFile and one memcpy of its
// vertex, normal, texture-coordinate and index arrays into fresh arrays. And 20 models of
// 150 KB read through the shared background buffer and built on the completion poll, against
// creating the same files at once. Each create is dropped from the model cache after it.
// The allocator runs as in the client, without its debug fill pattern.
#include "BenchTemp.h"
#include "Model/ModelSections.h"

#include "MDLGen.h"
#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLGeoset.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "YFile2.h"
#include "YMem.h"
#include "gx/Test/CGxDeviceTest.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr size_t   MODEL_BYTES = 2 << 20;
constexpr size_t   SMALL_BYTES = 150 << 10;
constexpr uint32_t SMALL_COUNT = 20;

// One geoset's arrays as byte ranges of the file.
struct RANGE {
  size_t offset;
  size_t bytes;
};

struct FIXTURE {
  std::string        dir;
  std::string        path;
  std::vector<RANGE> arrays;   // vertices, normals, texture coordinates, indices of each geoset
  size_t             fileBytes = 0;
  std::vector<std::string> smallNames;
  CGxTestDeviceScope device;
  // One model stays loaded, as models do in the client: the allocator then keeps the regions
  // of the model's arrays instead of returning them to the system after every load.
  CModelData*        keeper       = nullptr;
  HMODELSHARED       keeperShared = nullptr;

  FIXTURE() {
    dir  = BenchTempDir("modelloadbench");
    path = dir + "/static.mdx";
    MDLFileInitialize();
    MDLFileSetOpenFlags(YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME);
    TextureInitialize();
    AsyncFileReadInitialize();
    ModelLoadInitialize();
    MDLDATA data;
    MDLGenGeometry(&data, MODEL_BYTES);
    for (uint32_t i = 0; i < data.textures.Count(); ++i)
      data.textures[i].image[0] = 0;
    CStatus status;
    if (!MDLFileWrite(path.c_str(), &data, &status))
      abort();
    MDLDATA small;
    MDLGenGeometry(&small, SMALL_BYTES);
    for (uint32_t i = 0; i < small.textures.Count(); ++i)
      small.textures[i].image[0] = 0;
    for (uint32_t i = 0; i < SMALL_COUNT; ++i) {
      smallNames.push_back("small" + std::to_string(i) + ".mdx");
      if (!MDLFileWrite((dir + "/" + smallNames.back()).c_str(), &small, &status))
        abort();
    }
    YFileSetBasePath(dir.c_str());
    YFileRescanBaseDir();
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    fileBytes = (size_t)in.tellg();
    // Each array's place: the chunk tags in the written file, found in order.
    std::vector<char> bytes(fileBytes);
    in.seekg(0);
    in.read(bytes.data(), (std::streamsize)fileBytes);
    for (const char* tag : {"VRTX", "NRMS", "UVAS", "PVTX"}) {
      size_t element = !strcmp(tag, "PVTX") ? 2 : !strcmp(tag, "UVAS") ? 8 : 12;
      for (size_t at = 0; at + 8 <= fileBytes; ++at) {
        if (memcmp(bytes.data() + at, tag, 4))
          continue;
        uint32_t count = 0;
        memcpy(&count, bytes.data() + at + 4, 4);
        size_t n = !strcmp(tag, "UVAS") ? 2000 : count;   // a set holds one entry per vertex
        if (at + 8 + n * element <= fileBytes)
          arrays.push_back({at + 8, n * element});
      }
    }
    uint32_t size  = 0;
    void*    image = MDLFileLoadBinary(path.c_str(), &size, &status);
    keeperShared   = ModelSharedCreate(path.c_str());
    if (!image || !ModelLoadImage(image, size, 0x8000 | 0x100, &keeper, keeperShared, &status))
      abort();
    MDLFileFreeBinary(image);
  }
};

FIXTURE& Fixture() {
  static FIXTURE f;
  return f;
}

void Ours_ModelCreateSync2MBStatic(benchmark::State& state) {
  FIXTURE& f = Fixture();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  MODELCREATEPARAMS params;
  params.flags = 0x8000 | 0x100;
  for (auto _ : state) {
    CStatus status;
    HMODEL  model = ModelCreate("static.mdx", &params, &status);
    if (!model || !ModelIsLoaded(model, 0)) {
      state.SkipWithError("the model did not load");
      break;
    }
    benchmark::DoNotOptimize(model);
    ModelCacheRemove("static.mdx");
    HandleClose(model);
  }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.fileBytes);
}

void Base_ModelCreateSync2MBStatic(benchmark::State& state) {
  FIXTURE& f = Fixture();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state) {
    FILE2REC* file = nullptr;
    if (!YFileOpenFileEx(nullptr, f.path.c_str(), YFILE_OPEN_ANYPATH | YFILE_SEARCH_NAME, &file)) {
      state.SkipWithError("no file");
      break;
    }
    uint32_t size  = YFileGetFileSize(file, nullptr), read = 0;
    uint8_t* bytes = static_cast<uint8_t*>(YMemAlloc(size, __FILE__, __LINE__, 0));
    YFileReadFile(file, bytes, size, &read, nullptr);
    YFileCloseFile(file);
    std::vector<void*> copies;
    copies.reserve(f.arrays.size());
    for (const RANGE& r : f.arrays) {
      void* copy = YMemAlloc((uint32_t)r.bytes, __FILE__, __LINE__, 0);
      memcpy(copy, bytes + r.offset, r.bytes);
      copies.push_back(copy);
    }
    benchmark::DoNotOptimize(copies.data());
    for (void* copy : copies)
      YMemFree(copy, __FILE__, __LINE__, 0);
    YMemFree(bytes, __FILE__, __LINE__, 0);
  }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)f.fileBytes);
}

// The small models created with the flags; background ones are pumped until all are loaded.
bool CreateSmall(const FIXTURE& f, uint32_t flags) {
  MODELCREATEPARAMS params;
  params.flags = flags;
  std::vector<HMODEL> models;
  bool                ok = true;
  for (const std::string& name : f.smallNames) {
    CStatus status;
    HMODEL  model = ModelCreate(name.c_str(), &params, &status);
    ok            = ok && model;
    if (model)
      models.push_back(model);
  }
  auto loaded = [&] {
    for (HMODEL m : models)
      if (!ModelIsLoaded(m, 0))
        return false;
    return true;
  };
  for (int polls = 0; ok && !loaded() && polls < 100000; ++polls) {
    AsyncFileReadWaitAll();
    AsyncFileReadPoll(nullptr, nullptr);
  }
  ok = ok && loaded();
  ModelCacheClear();
  for (HMODEL m : models)
    HandleClose(m);
  return ok;
}

void Ours_ModelCreateBackground20x150KB(benchmark::State& state) {
  FIXTURE& f = Fixture();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state)
    if (!CreateSmall(f, 0x100)) {
      state.SkipWithError("a model did not load");
      break;
    }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetItemsProcessed((int64_t)state.iterations() * SMALL_COUNT);
}

void Base_ModelCreateBackground20x150KB(benchmark::State& state) {
  FIXTURE& f = Fixture();
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  for (auto _ : state)
    if (!CreateSmall(f, 0x8000 | 0x100)) {
      state.SkipWithError("a model did not load");
      break;
    }
  YMemSetDebugFlags(YMEM_DEBUG_FILL, YMEM_DEBUG_FILL);
  state.SetItemsProcessed((int64_t)state.iterations() * SMALL_COUNT);
}

}  // namespace

BENCHMARK(Ours_ModelCreateBackground20x150KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_ModelCreateBackground20x150KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(Ours_ModelCreateSync2MBStatic)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_ModelCreateSync2MBStatic)->Unit(benchmark::kMicrosecond);
