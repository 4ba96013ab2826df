// Reads the collision section of a binary model image (the bytes after the magic) into the
// runtime's collision data, then releases it.
#include "FuzzLibrary.h"
#include "Model/ModelPrivate.h"

#include "Base/Status.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu)
    return 0;
  static bool s_started = (FuzzStartLibrary(), true);
  (void)s_started;
  CStatus        status;
  HCOLLISIONDATA collide = CollisionDataCreateFromImage(data, (uint32_t)size, &status);
  if (collide)
    HandleClose(collide);
  return 0;
}
