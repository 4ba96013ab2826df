// Loads a model file by name as the client does, synchronously: the input's first byte picks the
// form (bit 0: text ".mdl", else binary ".mdx") and whether a refused file becomes the cube
// (bit 1); the rest is the file. The model, its copy from the cache and the cache go after.
#include "FuzzModels.h"
#include "Model/ModelPrivate.h"

#include "Base/Status.h"
#include "Gxu/GxuLight.h"
#include "Services/AsyncFileRead.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

namespace {

void Start() {
  FuzzStartLibrary();
  FuzzDataDir();
  AsyncFileReadInitialize();   // a nested load of the file by another name reads in the background
  GxuLightInitialize();
  FuzzStartModels();
  ModelInitialize();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu)
    return 0;
  static bool s_started = (Start(), true);
  (void)s_started;
  const char* name = (data[0] & 1) ? "Fuzz.mdl" : "Fuzz.mdx";
  if (!FuzzWriteInput(name, data + 1, size - 1))
    return 0;
  YFileRescanBaseDir();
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
  unlink((std::string(FuzzDataDir()) + "/" + name).c_str());
  FuzzFreeModels();
  return 0;
}
