// TGA files: any bytes either fail with an error code or give an image of exactly its header's
// size; row order, alpha and compression then work on it without reading outside.
#include "FuzzLibrary.h"
#include "Images/Tga.h"
#include "YFile2.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (FuzzStartLibrary(), FuzzDataDir(), true);
  (void)s_started;
  if (!FuzzWriteInput("f.tga", data, size))
    return 0;
  FuzzInputFiles files;
  for (uint32_t flags = 0; flags < 4; ++flags) {
    CTgaFile tga;
    if (!tga.Open("f.tga") || !tga.ReadImage(flags))
      continue;
    if (tga.ImageBytes() != (size_t)tga.Width() * tga.Height() * tga.BytesPerPixel())
      abort();
    tga.SetTopDown(!tga.IsTopDown());
    if (flags & 1)
      tga.RemoveAlpha();
    tga.Compress();
  }
  return 0;
}
