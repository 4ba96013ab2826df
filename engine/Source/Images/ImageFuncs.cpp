// ImageFuncs: sizes, chains and the box filter.
#include "Images/ImageFuncs.h"

#include "YErr.h"
#include "YMem.h"

#include <cstring>

namespace {

// Computes how many bytes texture images and their mip chains take, lays chains out in memory and
// shrinks 32-bit images. Sizes build on one another, from bits per pixel through one level to a
// whole chain. LayOut fills the pointer table from these same sizes, so a block of MipChainSize
// bytes exactly holds a chain without a gap. No state is kept between calls, and BoxDownsample
// works apart from the rest on plain pixel buffers.
bool IsDxt(uint32_t format) { return format == 0 || format == 1 || format == 7; }

// Shifting a 32-bit value by 32 or more is undefined, hence the test. A side of 5 gives 5, 2, 1
// and then stays at 1.
uint32_t LevelSide(uint32_t side, uint32_t level) {
  uint32_t s = level < 32 ? side >> level : 0;
  return s ? s : 1;
}

// Lays out the table, the levels from the next multiple of align (a power of two) on, and returns
// the bytes the levels take.
size_t LayOut(uint32_t format, uint32_t width, uint32_t height, void* bits, size_t align) {
  uint32_t count = CalcMipCount(width, height);
  uint8_t* data  = static_cast<uint8_t*>(bits) + count * sizeof(uint8_t*);
  // Adds the distance to the next boundary: an address 40 bytes past a multiple of 64 moves on by
  // 24, while align 1 gives a mask of 0 and no move.
  data += -(uintptr_t)data & (align - 1);
  size_t   offset = 0;
  for (uint32_t i = 0; i < count; ++i) {
    MipLevelPtr(bits, i) = data + offset;
    offset += MipLevelSize(i, width, height, format);
  }
  size_t levelDataSize = MipChainDataSize(count, width, height, format);
  YASSERTTEXT(offset == levelDataSize, "offset == levelDataSize");
  return offset;
}

}  // namespace

uint32_t GetBitDepth(uint32_t format) {
  switch (format) {
    case 0:  return 4;
    case 2:  return 32;
    case 3:
    case 4:
    case 5:  return 16;
    case 1:
    case 6:
    case 7:  return 8;
    default: YASSERTTEXT(0, "!\"GetBitDepth(): unhandled format\""); return 0;
  }
}

uint32_t CalcMipCount(uint32_t width, uint32_t height) {
  uint32_t count = 1;
  while (width > 1 || height > 1) {
    width  = width > 1 ? width >> 1 : 1;
    height = height > 1 ? height >> 1 : 1;
    ++count;
  }
  return count;
}

size_t MipLevelSize(uint32_t level, uint32_t width, uint32_t height, uint32_t format) {
  size_t w = LevelSide(width, level), h = LevelSide(height, level);
  if (IsDxt(format)) {
    // A 2 x 1 level still takes a 4 x 4 block: 8 bytes at 4 bits per pixel, 16 at 8.
    w = w < 4 ? 4 : w;
    h = h < 4 ? 4 : h;
  }
  return w * GetBitDepth(format) * h / 8;
}

size_t MipChainDataSize(uint32_t levelCount, uint32_t width, uint32_t height, uint32_t format) {
  size_t bytes = 0;
  for (uint32_t i = 0; i < levelCount; ++i)
    bytes += MipLevelSize(i, width, height, format);
  return bytes;
}

size_t MipChainSize(uint32_t format, uint32_t width, uint32_t height) {
  uint32_t count = CalcMipCount(width, height);
  return MipChainDataSize(count, width, height, format) + count * sizeof(uint8_t*);
}

void* AllocMipChain(uint32_t format, uint32_t width, uint32_t height, const char* file, int line) {
  // The gap depends on the address returned, so its worst case is added.
  void* bits = YMemAlloc(MipChainSize(format, width, height) + MIP_CHAIN_ALIGN - 1, file, line, 0);
  LayOut(format, width, height, bits, MIP_CHAIN_ALIGN);
  return bits;
}

void InitMipChain(uint32_t format, uint32_t width, uint32_t height, void* bits) {
  if (!YASSERTTEXT(bits, "bits"))
    return;
  LayOut(format, width, height, bits, 1);
}

// 64-bit sums: a 512 x 512 block of opaque white sums 512 * 512 * 255 * 255 per channel.
void BoxDownsample(void* dest, uint32_t destWidth, uint32_t destHeight, const void* source, uint32_t sourceWidth,
                   uint32_t sourceHeight) {
  if (!destWidth || !destHeight)
    return;
  uint32_t xScale = sourceWidth / destWidth;
  uint32_t yScale = sourceHeight / destHeight;
  // Multiplying back exposes a remainder: 10 / 4 gives 2, and 2 * 4 is not 10. A source side of 0
  // passes that test, so the product is checked before it serves as a divisor.
  if (!YASSERTTEXT(destWidth * xScale == sourceWidth, "destWidth * xScale == sourceWidth") ||
      !YASSERTTEXT(destHeight * yScale == sourceHeight, "destHeight * yScale == sourceHeight") ||
      !YASSERTTEXT(yScale * xScale != 0, "yScale * xScale"))
    return;
  const uint8_t* src   = static_cast<const uint8_t*>(source);
  uint8_t*       dst   = static_cast<uint8_t*>(dest);
  uint64_t       count = (uint64_t)xScale * yScale;
  for (uint32_t dy = 0; dy < destHeight; ++dy)
    for (uint32_t dx = 0; dx < destWidth; ++dx) {
      uint64_t alphaSum = 0, weighted[3] = {0, 0, 0}, plain[3] = {0, 0, 0};
      for (uint32_t sy = dy * yScale; sy < (dy + 1) * yScale; ++sy) {
        const uint8_t* p = src + ((size_t)sy * sourceWidth + (size_t)dx * xScale) * 4;
        for (uint32_t sx = 0; sx < xScale; ++sx, p += 4) {
          uint32_t a = p[3];
          alphaSum += a;
          for (int c = 0; c < 3; ++c) {
            // Weighting keeps transparent pixels' colour out: 200 at alpha 255 beside 0 at alpha 0
            // gives 200, not 100.
            weighted[c] += (uint64_t)p[c] * a;
            plain[c] += p[c];
          }
        }
      }
      uint8_t* out = dst + ((size_t)dy * destWidth + dx) * 4;
      for (int c = 0; c < 3; ++c)
        out[c] = (uint8_t)(alphaSum ? weighted[c] / alphaSum : plain[c] / count);
      out[3] = (uint8_t)(alphaSum / count);
    }
}
