// Builds the runtime objects of a binary model image (the bytes after the magic) as a load does,
// then releases them: the whole assembly under two sets of create flags, and the cameras and
// lights on their own (they need no model header).
#include "FuzzModels.h"
#include "Model/ModelSections.h"

#include "Base/Status.h"
#include "Gxu/GxuLight.h"
#include "MDLFile/MDLFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Start() {
  FuzzStartLibrary();
  // The files that models name (attachments, particle and recursion models, textures) are
  // looked up under an empty data directory.
  FuzzDataDir();

  MDLFileInitialize();
  GxuLightInitialize();
  // Textures of the materials and emitters load on the recording device.
  FuzzStartModels();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu)
    return 0;
  static bool s_started = (Start(), true);
  (void)s_started;
  CModelComplex* instance = new CModelComplex;
  CStatus        status;
  ModelLoadCameras(data, (uint32_t)size, &instance->m_cameras, &status);
  ModelLoadLights(data, (uint32_t)size, instance, &status);
  delete instance;   // closes the cameras and destroys the lights
  for (uint32_t flags : {0u, 0x1A0u}) {
    HMODELSHARED shared = ModelSharedCreate("Fuzz.mdx");
    CModelData*  built  = nullptr;
    if (ModelLoadImage(data, (uint32_t)size, flags, &built, shared, &status))
      ModelDestroyData(built);
    HandleClose(shared);
  }
  FuzzFreeModels();
  return 0;
}
