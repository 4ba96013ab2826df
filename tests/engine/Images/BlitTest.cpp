// The converter table, the packed row sizes, DXT decoding and the 32-bit conversions.
#include "Images/blit/Blit.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using tex_test::Bytes;
using tex_test::Dxt1Block;
using tex_test::Dxt3Block;

namespace {

uint32_t Pixel32(const std::vector<uint8_t>& buf, size_t i) {
  uint32_t v;
  memcpy(&v, buf.data() + 4 * i, 4);
  return v;
}

uint16_t Pixel16(const std::vector<uint8_t>& buf, size_t i) {
  uint16_t v;
  memcpy(&v, buf.data() + 2 * i, 2);
  return v;
}

// Decodes one 4 x 4 block into a packed destination.
std::vector<uint8_t> DecodeBlock(const Bytes& block, uint32_t srcFmt, uint32_t dstFmt, uint32_t bytesPerPixel) {
  std::vector<uint8_t> out(16 * bytesPerPixel, 0xCD);
  Blit({4, 4}, BlitAlpha_Opaque, block.data(), (int32_t)block.size(), srcFmt, out.data(), 4 * (int32_t)bytesPerPixel,
       dstFmt);
  return out;
}

}  // namespace

TEST(Blit, RowSizes) {
  const struct {
    uint32_t format, width, bytes;
  } cases[] = {
      {BlitFormat_Dxt1, 2, 8},   {BlitFormat_Dxt1, 64, 128},    {BlitFormat_Dxt3, 1, 16},
      {BlitFormat_Dxt5, 8, 32},  {BlitFormat_Argb8888, 3, 12},  {BlitFormat_Rgb565, 5, 10},
      {BlitFormat_Dxt1, 6, 16},  // a partial block still takes a whole one
  };
  for (const auto& c : cases)
    EXPECT_EQ(BlitRowSize(c.format, c.width), c.bytes) << c.format << " " << c.width;
}

// Exactly the listed combinations have converters.
TEST(Blit, TableHoldsExactlyTheListedConverters) {
  const struct {
    uint32_t src, dst, alpha;
  } listed[] = {
      {1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 2, 0}, {1, 3, 0}, {1, 4, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0},
      {5, 5, 0}, {6, 6, 0}, {7, 7, 0}, {5, 1, 0}, {5, 3, 0}, {5, 4, 0}, {6, 1, 0}, {6, 2, 0},
  };
  for (uint32_t s = 0; s < 9; ++s)
    for (uint32_t d = 0; d < 9; ++d)
      for (uint32_t a = 0; a < 5; ++a) {
        bool expected = false;
        for (const auto& l : listed)
          expected |= l.src == s && l.dst == d && l.alpha == a;
        EXPECT_EQ(BlitIsSupported(s, d, a), expected) << s << " -> " << d << " alpha " << a;
      }
}

TEST(Blit, Dxt1Blocks) {
  // Four colours (c0 > c1): red and blue with the thirds between them.
  std::vector<uint8_t> four = DecodeBlock(Dxt1Block(0xF800, 0x001F, 0xE4), BlitFormat_Dxt1, BlitFormat_Argb8888, 4);
  EXPECT_EQ(Pixel32(four, 0), 0xFFF80000u);   // index 0: red widened, low bits 0
  EXPECT_EQ(Pixel32(four, 1), 0xFF0000F8u);   // index 1: blue
  EXPECT_EQ(Pixel32(four, 2), 0xFFA00050u);   // index 2: red 20, blue 10 (of 31)
  EXPECT_EQ(Pixel32(four, 3), 0xFF5000A0u);   // index 3: red 10, blue 20
  // c0 == c1: three colours, the fourth transparent black.
  const uint32_t indices = 0xE4;   // pixels 0..3 use indices 0, 1, 2, 3
  std::vector<uint8_t> three = DecodeBlock(Dxt1Block(0x07E0, 0x07E0, indices), BlitFormat_Dxt1, BlitFormat_Argb8888, 4);
  EXPECT_EQ(Pixel32(three, 2), 0xFF00FC00u);
  EXPECT_EQ(Pixel32(three, 3), 0x00000000u);
  EXPECT_EQ(Pixel32(three, 4), 0xFF00FC00u);   // pixel 4: index 0
  std::vector<uint8_t> avg = DecodeBlock(Dxt1Block(0x0010, 0x0800, indices), BlitFormat_Dxt1, BlitFormat_Rgb565, 2);
  EXPECT_EQ(Pixel16(avg, 2), 0x0008);          // the average: blue 16 and 0 -> 8
  EXPECT_EQ(Pixel16(avg, 3), 0x0000);
  std::vector<uint8_t> a1555 = DecodeBlock(Dxt1Block(0xFFFF, 0xFFFF, indices), BlitFormat_Dxt1, BlitFormat_Argb1555, 2);
  EXPECT_EQ(Pixel16(a1555, 0), 0xFFFF);        // green loses its low bit, the alpha bit is set
  EXPECT_EQ(Pixel16(a1555, 3), 0x0000);
}

TEST(Blit, Dxt3AlphaIsShiftedNotScaled) {
  Bytes block = Dxt3Block(0x000000000000008Full, 0xFFFF, 0x0000, 0);
  std::vector<uint8_t> argb = DecodeBlock(block, BlitFormat_Dxt3, BlitFormat_Argb8888, 4);
  EXPECT_EQ(Pixel32(argb, 0), 0xF0F8FCF8u);
  EXPECT_EQ(Pixel32(argb, 1), 0x80F8FCF8u);
  EXPECT_EQ(Pixel32(argb, 2), 0x00F8FCF8u);
  std::vector<uint8_t> a4444 = DecodeBlock(block, BlitFormat_Dxt3, BlitFormat_Argb4444, 2);
  EXPECT_EQ(Pixel16(a4444, 0), 0xFFFF);
  EXPECT_EQ(Pixel16(a4444, 1), 0x8FFF);
}

// Images smaller than a block, or not a multiple of it, write only their own pixels.
TEST(Blit, DxtDecodeStaysInsideTheImage) {
  const struct {
    int32_t w, h;
  } sizes[] = {{2, 2}, {1, 4}, {6, 6}, {8, 2}};
  for (const auto& s : sizes) {
    int32_t blocksW = (s.w + 3) / 4, blocksH = (s.h + 3) / 4;
    Bytes   src;
    for (int32_t i = 0; i < blocksW * blocksH; ++i) {
      Bytes b = Dxt1Block(0xF800, 0xF800, 0);
      src.insert(src.end(), b.begin(), b.end());
    }
    const size_t canary = 16;
    std::vector<uint8_t> dst(canary + (size_t)s.w * s.h * 4 + canary, 0xCD);
    Blit({s.w, s.h}, BlitAlpha_Opaque, src.data(), blocksW * 8, BlitFormat_Dxt1, dst.data() + canary, s.w * 4,
         BlitFormat_Argb8888);
    for (size_t i = 0; i < dst.size(); ++i) {
      bool inside = i >= canary && i < dst.size() - canary;
      if (!inside) {
        ASSERT_EQ(dst[i], 0xCD) << s.w << "x" << s.h << " byte " << i;
      }
    }
    for (int32_t i = 0; i < s.w * s.h; ++i) {
      uint32_t p;
      memcpy(&p, dst.data() + canary + 4 * i, 4);
      ASSERT_EQ(p, 0xFFF80000u) << s.w << "x" << s.h << " pixel " << i;
    }
  }
}

// Rows of 20 pixels: sixteen go through the wide path where the processor has one, the rest one
// by one.
TEST(Blit, ReductionsKeepTheTopBits) {
  const uint32_t pixels[4] = {0xFF123456, 0x80FF40C0, 0x7FFFFFFF, 0x00000000};
  const struct {
    uint32_t format;
    uint16_t expected[4];
  } cases[] = {
      {BlitFormat_Rgb565, {0x11AA, 0xFA18, 0xFFFF, 0x0000}},
      {BlitFormat_Argb4444, {0xF135, 0x8F4C, 0x7FFF, 0x0000}},
      {BlitFormat_Argb1555, {0x88CA, 0xFD18, 0x7FFF, 0x0000}},
  };
  for (const auto& c : cases) {
    uint32_t src[20];
    uint16_t dst[20] = {};
    for (int i = 0; i < 20; ++i)
      src[i] = pixels[(i + i / 4) % 4];
    Blit({20, 1}, BlitAlpha_Opaque, src, 80, BlitFormat_Argb8888, dst, 40, c.format);
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(dst[i], c.expected[(i + i / 4) % 4]) << c.format << " pixel " << i;
  }
}

TEST(Blit, AlphaTestAndBlendKeepTheDestinationAlpha) {
  const struct {
    uint32_t mode, src, dst, expected;
  } cases[] = {
      {BlitAlpha_Blend, 0x80FF0000, 0x40000000, 0x407F0000},   // red 255 over 0 at 128: 127
      {BlitAlpha_Blend, 0x80000000, 0x40FF0000, 0x407F0000},   // the other way: 255 + floor(-127.5)
      {BlitAlpha_Blend, 0x00FFFFFF, 0x11223344, 0x11223344},   // alpha 0 leaves it
      {BlitAlpha_Blend, 0xFF123456, 0x11223344, 0x11123456},   // alpha 255 copies the colour
      {BlitAlpha_Test, 0x01123456, 0x11223344, 0x11123456},
      {BlitAlpha_Test, 0x00123456, 0x11223344, 0x11223344},
  };
  for (const auto& c : cases) {
    uint32_t dst = c.dst;
    Blit({1, 1}, c.mode, &c.src, 4, BlitFormat_Argb8888, &dst, 4, BlitFormat_Argb8888);
    EXPECT_EQ(dst, c.expected) << std::hex << c.src << " over " << c.dst;
  }
}

TEST(Blit, CopiesFollowTheStrides) {
  uint16_t src[6] = {1, 2, 0xEE, 3, 4, 0xEE};   // rows of 2 with one pixel of padding
  uint16_t dst[6] = {9, 9, 9, 9, 9, 9};
  Blit({2, 2}, BlitAlpha_Opaque, src, 6, BlitFormat_Rgb565, dst, 6, BlitFormat_Rgb565);
  const uint16_t expected[6] = {1, 2, 9, 3, 4, 9};
  EXPECT_EQ(0, memcmp(dst, expected, sizeof dst));
  // DXT copies move whole blocks and ignore the strides.
  Bytes block = Dxt1Block(1, 2, 3);
  uint8_t out[8] = {};
  Blit({2, 2}, BlitAlpha_Opaque, block.data(), 1000, BlitFormat_Dxt1, out, 1000, BlitFormat_Dxt1);
  EXPECT_EQ(0, memcmp(out, block.data(), 8));
}

TEST(BlitDeathTest, CombinationsWithoutAConverter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  uint8_t src[16] = {}, dst[64] = {};
  EXPECT_DEATH(Blit({4, 4}, BlitAlpha_Opaque, src, 16, BlitFormat_Dxt5, dst, 16, BlitFormat_Argb8888), "blit");
  EXPECT_DEATH(Blit({4, 4}, BlitAlpha_Blend, src, 16, BlitFormat_Argb8888, dst, 8, BlitFormat_Rgb565), "blit");
  EXPECT_DEATH(Blit({4, 4}, 4, src, 16, BlitFormat_Argb8888, dst, 16, BlitFormat_Argb8888), "alpha < BlitAlphas_Last");
}
