// Builds the runtime objects of a binary model image (the bytes after the magic) as a load does,
// then releases them.
#include "FuzzLibrary.h"
#include "Model/ModelSections.h"

#include "Base/Status.h"
#include "Gxu/GxuLight.h"
#include "MDLFile/MDLFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu)
    return 0;
  static bool s_started = (FuzzStartLibrary(), MDLFileInitialize(), GxuLightInitialize(), true);
  (void)s_started;
  CModelComplex* instance = new CModelComplex;
  CStatus        status;
  ModelLoadCameras(data, (uint32_t)size, &instance->m_cameras, &status);
  ModelLoadLights(data, (uint32_t)size, instance, &status);
  delete instance;   // closes the cameras and destroys the lights
  return 0;
}
