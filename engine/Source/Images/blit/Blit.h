// Blit: copies or converts a rectangle of pixels between the pixel formats of the engine, with an
// optional source alpha, through a table of converters indexed by source format, destination
// format and alpha mode. It is where 32-bit ARGB is reduced to the 16-bit formats and where DXT1
// and DXT3 blocks are decoded in software. The table is built on first use; main thread only.
#pragma once

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
// The same numbers as the device's texture formats.
enum EBlitFormat {
  BlitFormat_Unknown  = 0,
  BlitFormat_Argb8888 = 1,   // bytes B, G, R, A
  BlitFormat_Argb4444 = 2,   // A 12-15, R 8-11, G 4-7, B 0-3
  BlitFormat_Argb1555 = 3,   // A 15, R 10-14, G 5-9, B 0-4
  BlitFormat_Rgb565   = 4,   // R 11-15, G 5-10, B 0-4
  BlitFormat_Dxt1     = 5,   // 4x4 blocks of 8 bytes
  BlitFormat_Dxt3     = 6,   // 4x4 blocks of 16 bytes: explicit 4-bit alpha, then a colour block
  BlitFormat_Dxt5     = 7,   // 4x4 blocks of 16 bytes
  BlitFormats_Last    = 8
};

enum EBlitAlpha {
  BlitAlpha_Opaque = 0,      // plain copy or conversion
  BlitAlpha_Test   = 1,      // source alpha 0 leaves the destination
  BlitAlpha_Blend  = 2,      // destination colour moves toward the source by its alpha
  BlitAlphas_Last  = 4       // mode 3 has no converters
};

// ---- types -----------------------------------------------------------------------------------
struct BlitSize {
  int32_t           width;
  int32_t           height;
};

// ---- interface -------------------------------------------------------------------------------
// Converts size.width x size.height pixels. For uncompressed formats a stride is the distance in
// bytes between pixel rows, for DXT formats between rows of blocks. A mode, format or pointer
// out of range and a combination without a converter are assertions ("blit").
void     Blit           (const BlitSize& size, uint32_t alpha, const void* src, int32_t srcStride, uint32_t srcFmt,
                         void* dst, int32_t dstStride, uint32_t dstFmt);
// Whether Blit has a converter for the combination; out-of-range values have none.
bool     BlitIsSupported(uint32_t srcFmt, uint32_t dstFmt, uint32_t alpha);
// Row stride of a tightly packed image: width x 4, x 2, or per 4-pixel block 8 (DXT1) or 16
// bytes, a DXT width of 4 or less counting as 4. The format must be 1 to 7 (assertion).
uint32_t BlitRowSize    (uint32_t format, uint32_t width);
