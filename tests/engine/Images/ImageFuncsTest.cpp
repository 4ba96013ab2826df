// Bit depths, mip counts and sizes, chain layout and the box filter.
#include "Images/ImageFuncs.h"

#include "YMem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

TEST(ImageFuncs, MipCountsAndSizes) {
  const struct {
    uint32_t w, h, count;
  } counts[] = {{1, 1, 1}, {512, 512, 10}, {256, 64, 9}, {1, 32, 6}, {32768, 1, 16}};
  for (const auto& c : counts)
    EXPECT_EQ(CalcMipCount(c.w, c.h), c.count) << c.w << "x" << c.h;

  const struct {
    uint32_t level, w, h, format;
    size_t   bytes;
  } sizes[] = {
      {8, 256, 256, 0, 8},     {0, 256, 256, 0, 32768},   // DXT1 levels padded to 4 x 4
      {7, 256, 256, 1, 16},    {9, 512, 512, 7, 16},
      {1, 64, 64, 2, 32 * 32 * 4}, {6, 64, 64, 5, 2},      // 1 x 1 at 16 bits
      {0, 32768, 32768, 2, 4294967296ull},                 // beyond 32 bits
  };
  for (const auto& s : sizes)
    EXPECT_EQ(MipLevelSize(s.level, s.w, s.h, s.format), s.bytes) << s.level << " " << s.w << " fmt " << s.format;

  const uint32_t depths[8] = {4, 8, 32, 16, 16, 16, 8, 8};
  for (uint32_t f = 0; f < 8; ++f)
    EXPECT_EQ(GetBitDepth(f), depths[f]);
}

// The pointer table has one pointer-sized entry per level, then the levels without gaps; an
// allocated chain starts its pixels on the next cache line after the table.
TEST(ImageFuncs, ChainLayout) {
  size_t levelPixels = 0;
  for (uint32_t i = 0; i < 10; ++i)
    levelPixels += (size_t)(512 >> i) * (512 >> i);
  EXPECT_EQ(MipChainSize(2, 512, 512), 10 * sizeof(void*) + 4 * levelPixels);

  void* chain = AllocMipChain(0, 8, 2, __FILE__, __LINE__);
  uint8_t* table = static_cast<uint8_t*>(chain) + CalcMipCount(8, 2) * sizeof(void*);
  uint8_t* base  = MipLevelPtr(chain, 0);
  EXPECT_EQ((uintptr_t)base % MIP_CHAIN_ALIGN, 0u);
  EXPECT_GE(base, table);
  EXPECT_LT(base, table + MIP_CHAIN_ALIGN);
  EXPECT_EQ(MipLevelPtr(chain, 1), base + 16);   // 8 x 4 (padded) at 4 bits
  EXPECT_EQ(MipLevelPtr(chain, 2), base + 24);
  EXPECT_EQ(MipLevelPtr(chain, 3), base + 32);
  YMemFree(chain, __FILE__, __LINE__, 0);

  // Every table length against the allocator's alignment: the last pixel stays inside the block,
  // which the full write below shows under the address sanitizer.
  for (uint32_t side : {1u, 2u, 4u, 64u, 256u}) {
    void*  c     = AllocMipChain(2, side, 1, __FILE__, __LINE__);
    size_t count = CalcMipCount(side, 1);
    EXPECT_EQ((uintptr_t)MipLevelPtr(c, 0) % MIP_CHAIN_ALIGN, 0u) << side;
    memset(MipLevelPtr(c, 0), 0x5A, MipChainDataSize((uint32_t)count, side, 1, 2));
    YMemFree(c, __FILE__, __LINE__, 0);
  }

  std::vector<uint8_t> block(MipChainSize(2, 4, 4));
  InitMipChain(2, 4, 4, block.data());
  EXPECT_EQ(MipLevelPtr(block.data(), 2), block.data() + 3 * sizeof(void*) + 64 + 16);
}

namespace {

uint32_t Filter(const std::vector<uint32_t>& src, uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh) {
  std::vector<uint32_t> dst(dw * dh, 0xDEADBEEF);
  BoxDownsample(dst.data(), dw, dh, src.data(), sw, sh);
  return dst[0];
}

}  // namespace

TEST(ImageFuncs, BoxDownsampleWeightsColourByAlpha) {
  // Two opaque red and two transparent blue pixels: red, alpha 510 / 4.
  EXPECT_EQ(Filter({0xFFFF0000, 0x000000FF, 0x000000FF, 0xFFFF0000}, 2, 2, 1, 1), 0x7FFF0000u);
  // All transparent: the plain average, alpha 0.
  EXPECT_EQ(Filter({0x00FF0000, 0x000000FF, 0x00000000, 0x00FFFFFF}, 2, 2, 1, 1), 0x007F3F7Fu);
  // 512 x 512 opaque white down to one pixel: the sums need more than 32 bits.
  EXPECT_EQ(Filter(std::vector<uint32_t>(512 * 512, 0xFFFFFFFF), 512, 512, 1, 1), 0xFFFFFFFFu);
  // Non-square factors.
  std::vector<uint32_t> src = {0xFF000010, 0xFF000030, 0xFF000050, 0xFF000070};
  std::vector<uint32_t> dst(2);
  BoxDownsample(dst.data(), 2, 1, src.data(), 4, 1);
  EXPECT_EQ(dst[0], 0xFF000020u);
  EXPECT_EQ(dst[1], 0xFF000060u);
}

TEST(ImageFuncsDeathTest, InexactFactor) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::vector<uint32_t> src(3 * 2), dst(2);
  EXPECT_DEATH(BoxDownsample(dst.data(), 2, 1, src.data(), 3, 2), "destWidth \\* xScale == sourceWidth");
  EXPECT_DEATH(GetBitDepth(8), "GetBitDepth\\(\\): unhandled format");
}
