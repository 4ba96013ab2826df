// Builds the animation of a binary model image: the first byte gives the creation flags, the
// rest is the image after the file's magic. Also the object-id map the model runtime builds.
#include "FuzzLibrary.h"
#include "Anim/AnimCreate.h"
#include "Services/SysMessage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 0xFFFFFFFFu)
    return 0;
  static bool s_started = (FuzzStartLibrary(), AnimInitialize(), true);
  (void)s_started;
  uint32_t flags = data[0] & 0xF;
  const uint8_t* image = data + 1;
  uint32_t bytes = (uint32_t)(size - 1);
  if (HANIM anim = AnimCreateFromImage(image, bytes, flags)) {
    std::vector<uint32_t> map(anim->shared->obj.Count() + 16);
    AnimBuildObjectIdMapFromImage(image, bytes, flags, map.data(), (uint32_t)map.size());
    HandleClose(anim);
  }
  return 0;
}
