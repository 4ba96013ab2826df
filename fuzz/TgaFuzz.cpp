// TGA files: any bytes either fail with an error code or give an image of exactly its header's
// size; row order, alpha and compression then work on it without reading outside.
#include "FuzzLibrary.h"
#include "Images/Tga.h"
#include "YFile2.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string s_dir;
  if (s_dir.empty()) {
    FuzzStartLibrary();
    char tmpl[] = "/tmp/qortgafuzz.XXXXXX";
    s_dir = mkdtemp(tmpl);
    YFileSetBasePath(s_dir.c_str());
  }
  FILE* file = fopen((s_dir + "/f.tga").c_str(), "wb");
  if (!file)
    return 0;
  fwrite(data, 1, size, file);
  fclose(file);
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
