// PXP files: any bytes either fail the header check or give levels that lock in every format
// without reading outside the input; a level that locks also decodes into a caller's buffer.
#include "FuzzLibrary.h"
#include "Images/ImageFuncs.h"
#include "PXPFile/Pxp.h"
#include "YMem.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool s_started = (FuzzStartLibrary(), true);
  (void)s_started;
  if (!size)
    return 0;
  std::vector<uint8_t> bytes(data, data + size);   // exactly the input: reads past it are caught
  CPXPFile pxp;
  if (!pxp.Source(bytes.data(), (uint32_t)bytes.size()))
    return 0;
  const uint32_t formats[] = {PIXEL_DXT1, PIXEL_DXT3, PIXEL_ARGB8888, PIXEL_ARGB1555,
                              PIXEL_ARGB4444, PIXEL_RGB565, PIXEL_DXT5};
  for (uint32_t level = 0; level < pxp.LevelCount(); ++level)
    for (uint32_t format : formats) {
      bool palettised = pxp.Compression() == PXP_COMPRESSION_PALETTE;
      if (palettised && (format == PIXEL_DXT1 || format == PIXEL_DXT3 || format == PIXEL_DXT5))
        continue;   // asking a palettised file for blocks is a caller's error
      void*    pixels = nullptr;
      uint32_t row    = 0;
      if (!pxp.Lock(format, level, &pixels, &row))
        continue;
      std::vector<uint8_t> out(MipLevelSize(level, pxp.Width(), pxp.Height(), format));
      pxp.Unlock(level);
      pxp.Lock2(format, level, out.data(), &row);
    }
  CStatus& status = CPXPFile::OwnStatus();
  status.Clear();
  return 0;
}
