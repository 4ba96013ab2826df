// Reads a ground-clutter model image (the bytes after the magic) as the clutter loader does:
// the texture record and the one geoset's arrays, every count checked against the section.
#include "FuzzLibrary.h"
#include "WorldClient/DetailDoodad.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0xFFFFFFFFu)
    return 0;
  static bool s_started = (FuzzStartLibrary(), true);
  (void)s_started;
  CDetailDoodadGeom geom;
  char              texture[261];
  if (!DetailDoodadReadImage(data, (uint32_t)size, &geom, texture)) {
    // A model that reads has indices inside its vertices and one coordinate per vertex.
    uint32_t n = geom.positions.Count();
    if (geom.normals.Count() != n || geom.texCoords.Count() != n)
      abort();
    for (uint32_t i = 0; i < geom.indices.Count(); ++i)
      if (geom.indices[i] >= n)
        abort();
  }
  return 0;
}
