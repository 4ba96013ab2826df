// Loads a model file by name as the client does, synchronously: the input's first byte picks the
// form (bit 0: text ".mdl", else binary ".mdx") and whether a refused file becomes the cube
// (bit 1); the rest is the file. The model, its copy from the cache and the cache go after.
#include "FuzzLibrary.h"
#include "Model/Model.h"
#include "Model/ModelPrivate.h"

#include "Base/Status.h"
#include "Gxu/GxuLight.h"
#include "Services/AsyncFileRead.h"
#include "Services/GfxSingletonManager.h"
#include "Services/Texture.h"
#include "gx/Test/CGxDeviceTest.h"

#include "YFile2.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

char s_dir[] = "/tmp/qor-model-create-fuzz-XXXXXX";

void Start() {
  FuzzStartLibrary();
  if (!mkdtemp(s_dir))
    abort();
  YFileSetBasePath(s_dir);
  AsyncFileReadInitialize();   // a nested load of the file by another name reads in the background
  GxuLightInitialize();
  static CGxTestDeviceScope device;   // textures load on the recording device
  TextureInitialize();
  ModelInitialize();
  atexit([] {
    for (const char* name : {"Fuzz.mdx", "Fuzz.mdl"})
      unlink((std::string(s_dir) + "/" + name).c_str());
    rmdir(s_dir);
  });
}

bool WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::string path = std::string(s_dir) + "/" + name;
  FILE*       file = fopen(path.c_str(), "wb");
  if (!file)
    return false;
  bool written = fwrite(data, 1, size, file) == size;
  written      = fclose(file) == 0 && written;
  YFileRescanBaseDir();
  return written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu)
    return 0;
  static bool s_started = (Start(), true);
  (void)s_started;
  const char* name = (data[0] & 1) ? "Fuzz.mdl" : "Fuzz.mdx";
  if (!WriteInput(name, data + 1, size - 1))
    return 0;
  MODELCREATEPARAMS params;
  params.flags = 0x8000 | ((data[0] & 2) ? 0x2000u : 0u);
  CStatus status;
  HMODEL  model = ModelCreate(name, &params, &status);
  if (model) {
    HMODEL copy = ModelCreate(name, &params, &status);   // from the cache
    if (copy)
      HandleClose(copy);
    HandleClose(model);
  }
  AsyncFileReadWaitAll();
  ModelCacheClear();
  unlink((std::string(s_dir) + "/" + name).c_str());
  CEmitterManager::Destroy();
  CRibbonManager::Destroy();
  YFileRescanBaseDir();   // no loose-file table outlives the input
  TextureShutdown();      // nor the solid textures it made
  TextureInitialize();
  return 0;
}
