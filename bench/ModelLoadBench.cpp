// Building a model from a loose binary file at once, warm page cache: a 2 MB static geometry
// model (create flags 0x8000 | 0x100) read with MDLFileLoadBinary and built with ModelLoadImage,
// as a synchronous load does, against reading the same file with YFileReadFile and one memcpy of
// its vertex, normal, texture-coordinate and index arrays into fresh arrays. The model's
// textures are the shared solid texture of an empty path, so the texture cache answers them.
// The allocator runs as in the client, without its debug fill pattern.
#include "BenchTemp.h"
#include "Model/ModelSections.h"

#include "MDLGen.h"
#include "Base/Status.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLGeoset.h"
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

constexpr size_t MODEL_BYTES = 2 << 20;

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
    MDLDATA data;
    MDLGenGeometry(&data, MODEL_BYTES);
    for (uint32_t i = 0; i < data.textures.Count(); ++i)
      data.textures[i].image[0] = 0;
    CStatus status;
    if (!MDLFileWrite(path.c_str(), &data, &status))
      abort();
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
  for (auto _ : state) {
    CStatus  status;
    uint32_t size  = 0;
    void*    image = MDLFileLoadBinary(f.path.c_str(), &size, &status);
    HMODELSHARED shared = ModelSharedCreate(f.path.c_str());
    CModelData*  data   = nullptr;
    if (!image || !ModelLoadImage(image, size, 0x8000 | 0x100, &data, shared, &status)) {
      state.SkipWithError("the model did not load");
      break;
    }
    ModelApplyNameTables(data, nullptr);
    MDLFileFreeBinary(image);
    benchmark::DoNotOptimize(data);
    ModelDestroyData(data);
    HandleClose(shared);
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

}  // namespace

BENCHMARK(Ours_ModelCreateSync2MBStatic)->Unit(benchmark::kMicrosecond);
BENCHMARK(Base_ModelCreateSync2MBStatic)->Unit(benchmark::kMicrosecond);
