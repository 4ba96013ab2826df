// PXP files: header checks, palettised and direct decoding, level bounds, mip chains and
// building images level by level.
#include "PXPFile/Pxp.h"

#include "Images/ImageFuncs.h"
#include "TestSupport.h"
#include "YFile2.h"
#include "YMem.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using tex_test::Bytes;
using tex_test::Pxp;
using tex_test::PxpLayout;

namespace {

// The index counts pixels, not bytes. Copying with memcpy avoids a misaligned read, since decoded
// or file bytes need not sit on a 4-byte boundary.
uint32_t At32(const void* image, size_t i) {
  uint32_t v;
  memcpy(&v, static_cast<const uint8_t*>(image) + 4 * i, 4);
  return v;
}

uint16_t At16(const void* image, size_t i) {
  uint16_t v;
  memcpy(&v, static_cast<const uint8_t*>(image) + 2 * i, 2);
  return v;
}

std::string StatusText(const CStatus& status) {
  std::string text;
  // Joins the entries in list order with no separator, so the expected texts must contain whatever
  // newlines the messages carry.
  for (const STATUSENTRY* e = status.Head(); e; e = status.Next(e))
    text += e->text;
  return text;
}

// A palettised 8 x 8 file whose palette entry i is (B i, G 2i, R 3i).
PxpLayout Palettised(uint8_t alphaBits, uint32_t (*alpha)(uint32_t)) {
  // Pixel i uses palette index i, so in this 8 x 8 image a pixel's number is also its palette
  // entry. Callers supply only the alpha plane, one value per pixel.
  PxpLayout s = tex_test::PxpPalette(8, 8, false, alphaBits, [](uint32_t, uint32_t i) { return uint8_t(i); },
                                   [alpha](uint32_t, uint32_t i) { return uint8_t(alpha(i)); });
  // Channels are cut to a byte: entry 100 would have red 300, which is stored as 44. Tests that
  // spell out 3 * i stay at low indices where nothing wraps.
  for (int i = 0; i < 256; ++i) {
    s.palette[i][0] = uint8_t(i);
    s.palette[i][1] = uint8_t(2 * i);
    s.palette[i][2] = uint8_t(3 * i);
  }
  return s;
}

}  // namespace

TEST(PxpFile, PaletteDecodesEveryAlphaDepth) {
  const struct {
    uint8_t depth;
    // A plain function pointer can hold these lambdas because they capture nothing.
    uint32_t (*alpha)(uint32_t);
    // Alpha is widened to a full byte: one bit gives 0x00 or 0xFF, and the four-bit value 0x8
    // repeats into 0x88. With depth 0 there is no alpha plane, so pixels come out opaque even
    // though the callback returns 0.
    uint32_t expected[3];   // alpha bytes of pixels 0, 1, 2
  } cases[] = {
      {1, [](uint32_t i) { return i % 3 == 0 ? 1u : 0u; }, {0xFF, 0x00, 0x00}},
      {4, [](uint32_t i) { return i == 1 ? 0x8u : 0xFu; }, {0xFF, 0x88, 0xFF}},
      {8, [](uint32_t i) { return i * 7; }, {0, 7, 14}},
      {0, [](uint32_t) { return 0u; }, {0xFF, 0xFF, 0xFF}},
  };
  for (const auto& c : cases) {
    Bytes    file = Pxp(Palettised(c.depth, c.alpha));
    CPXPFile pxp;
    ASSERT_TRUE(pxp.Source(file.data(), (uint32_t)file.size()));
    void*    pixels = nullptr;
    uint32_t row    = 0;
    ASSERT_TRUE(pxp.Lock(PIXEL_ARGB8888, 0, &pixels, &row)) << int(c.depth);
    // Eight pixels of four bytes make a 32-byte row.
    EXPECT_EQ(row, 32u);
    for (uint32_t i = 0; i < 3; ++i)
      EXPECT_EQ(At32(pixels, i), c.expected[i] << 24 | (3 * i) << 16 | (2 * i) << 8 | i) << int(c.depth);
    // Only the one-bit case runs this loop, since depth is part of the condition. It covers all 64
    // pixels, so bits from every byte of the alpha plane are read.
    for (uint32_t i = 0; i < 64 && c.depth == 1; ++i)
      EXPECT_TRUE((At32(pixels, i) >> 24) == 0 || (At32(pixels, i) >> 24) == 0xFF);
    pxp.Unlock(0);
  }
  // A level whose pixel count is not a multiple of 8 (the wide path's step) decodes to its end.
  PxpLayout small = tex_test::PxpPalette(4, 3, false, 8, [](uint32_t, uint32_t i) { return uint8_t(i + 1); },
                                         [](uint32_t, uint32_t i) { return uint8_t(0x10 * i); });
  // Only blue is set here; the expected values count on red and green being zero in the helper's
  // palette.
  for (int i = 0; i < 256; ++i)
    small.palette[i][0] = uint8_t(i);
  Bytes    smallFile = Pxp(small);
  CPXPFile tail;
  ASSERT_TRUE(tail.Source(smallFile.data(), (uint32_t)smallFile.size()));
  // The last four bytes are a guard behind the 12 pixels. They must still read 0xCD, or the tail
  // loop wrote one pixel too many.
  std::vector<uint8_t> decoded(12 * 4 + 4, 0xCD);
  ASSERT_TRUE(tail.Lock2(PIXEL_ARGB8888, 0, decoded.data(), nullptr));
  for (uint32_t i = 0; i < 12; ++i)
    EXPECT_EQ(At32(decoded.data(), i), (0x10 * i) << 24 | (i + 1)) << i;
  EXPECT_EQ(At32(decoded.data(), 12), 0xCDCDCDCDu);

  // The 16-bit forms of pixel 40 (B 40, G 80, R 120) at alpha depth 8 (alpha 40 * 7 = 280 & 0xFF).
  Bytes    file = Pxp(Palettised(8, [](uint32_t i) { return i * 7; }));
  CPXPFile pxp;
  ASSERT_TRUE(pxp.Source(file.data(), (uint32_t)file.size()));
  // Alpha 280 & 0xFF is 24. The expected words are 0x1752 for 4444, 0x3D45 for 1555, where alpha
  // 24 leaves the top bit clear, and 0x7A85 for 565.
  const struct {
    uint32_t format;
    uint16_t expected;
  } forms[] = {
      {PIXEL_ARGB4444, (24 >> 4) << 12 | (120 >> 4) << 8 | (80 & 0xF0) | 40 >> 4},
      {PIXEL_ARGB1555, (120 >> 3) << 10 | (80 >> 3) << 5 | 40 >> 3},
      {PIXEL_RGB565, (120 >> 3) << 11 | (80 >> 2) << 5 | 40 >> 3},
  };
  for (const auto& f : forms) {
    std::vector<uint8_t> out(8 * 8 * 2);
    ASSERT_TRUE(pxp.Lock2(f.format, 0, out.data(), nullptr));
    EXPECT_EQ(At16(out.data(), 40), f.expected) << f.format;
  }
}

// Every palette index at every position of the wide path's eight-pixel step, with and without an
// alpha plane, decodes to the entry and alpha byte pixel by pixel.
TEST(PxpFile, PaletteDecodesEveryIndexAtEveryPlace) {
  constexpr uint32_t SIDE = 48;   // 2304 pixels: each index at each of the eight places and more
  // 37 is odd, so each run of 256 pixels uses every index once. Adding i / 256 moves an index
  // three places along, modulo eight, from one run to the next; eight of the nine runs therefore
  // put it at all eight places.
  auto index = [](uint32_t i) { return uint8_t(i * 37 + i / 256); };
  for (uint8_t depth : {uint8_t(8), uint8_t(0)}) {
    PxpLayout layout = tex_test::PxpPalette(SIDE, SIDE, false, depth, [&](uint32_t, uint32_t i) { return index(i); },
                                            [](uint32_t, uint32_t i) { return uint8_t(i * 11 + 3); });
    // Each channel has its own slope, so swapped channels show up: entry 10 holds 30, 41, 52, 63.
    // The fourth byte is filled as well but must not reach the output, where alpha comes from the
    // plane or is 0xFF.
    for (int i = 0; i < 256; ++i)
      for (int c = 0; c < 4; ++c)
        layout.palette[i][c] = uint8_t(i * (c + 3) + c);
    Bytes    file = Pxp(layout);
    CPXPFile pxp;
    ASSERT_TRUE(pxp.Source(file.data(), (uint32_t)file.size()));
    std::vector<uint8_t> out(SIDE * SIDE * 4);
    ASSERT_TRUE(pxp.Lock2(PIXEL_ARGB8888, 0, out.data(), nullptr));
    uint32_t wrong = 0;
    for (uint32_t i = 0; i < SIDE * SIDE; ++i) {
      const uint8_t* entry    = layout.palette[index(i)];
      uint32_t       alpha    = depth == 8 ? uint8_t(i * 11 + 3) : 0xFFu;
      uint32_t       expected = alpha << 24 | (uint32_t)entry[2] << 16 | (uint32_t)entry[1] << 8 | entry[0];
      // The counter only moves on a mismatch, because && stops early. The first five are printed
      // in detail and the rest only counted, so a broken decoder does not flood the log.
      if (At32(out.data(), i) != expected && wrong++ < 5)
        ADD_FAILURE() << "depth " << int(depth) << ", pixel " << i << ": " << std::hex << At32(out.data(), i);
    }
    EXPECT_EQ(wrong, 0u) << int(depth);
  }
}

TEST(PxpFile, DirectLevels) {
  // A DXT1 lock points into the file's bytes.
  Bytes    dxt = Pxp(tex_test::PxpDxt1(16, 16, true, 0, tex_test::Dxt1Block(0xF800, 0x001F, 0)));
  CPXPFile pxp;
  ASSERT_TRUE(pxp.Source(dxt.data(), (uint32_t)dxt.size()));
  void* pixels = nullptr;
  ASSERT_TRUE(pxp.Lock(PIXEL_DXT1, 1, &pixels, nullptr));
  // The returned pointer lies inside the caller's buffer, so the file bytes must outlive both the
  // object's use and the locked pointer.
  EXPECT_EQ(pixels, dxt.data() + pxp.Header().mipOffsets[1]);
  // Decoded to 16 bits through the blitter; DXT5 has no such converter and fails.
  ASSERT_TRUE(pxp.Lock(PIXEL_RGB565, 0, &pixels, nullptr));
  // The block's two end colours are 0xF800 and 0x001F, and all its selectors are 0, so each pixel
  // takes the first colour, pure red.
  EXPECT_EQ(At16(pixels, 0), 0xF800);
  pxp.Unlock(0);

  // Level 7 of 256 x 64 is 2 x 1.
  Bytes argb = Pxp(tex_test::PxpArgb8888(256, 64, true, [](uint32_t l, uint32_t x, uint32_t) {
    return l == 7 ? (x ? 0xFF0000FFu : 0xFFFF0000u) : 0u;
  }));
  ASSERT_TRUE(pxp.Source(argb.data(), (uint32_t)argb.size()));
  uint32_t row = 0;
  ASSERT_TRUE(pxp.Lock(PIXEL_RGB565, 7, &pixels, &row));
  // The row length follows the requested format, two pixels of two bytes. GetMipBytes below
  // reports the stored size instead, two pixels of four bytes.
  EXPECT_EQ(row, 4u);
  EXPECT_EQ(At16(pixels, 0), 0xF800);
  EXPECT_EQ(At16(pixels, 1), 0x001F);
  EXPECT_EQ(pxp.GetMipBytes(7), 8u);
  pxp.Unlock(7);

  // The helper lays out 8 x 8 as four blocks, here given 16 bytes each as DXT5 needs; only the
  // format field is changed afterwards. The size is right, so the failures come from the missing
  // conversion.
  PxpLayout dxt5 = tex_test::PxpDxt1(8, 8, false, 8, Bytes(16, 0));
  dxt5.pixelFormat = PIXEL_DXT5;
  Bytes five = Pxp(dxt5);
  ASSERT_TRUE(pxp.Source(five.data(), (uint32_t)five.size()));
  EXPECT_FALSE(pxp.Lock(PIXEL_ARGB4444, 0, &pixels, nullptr));
  std::vector<uint8_t> out(8 * 8 * 4);
  EXPECT_FALSE(pxp.Lock2(PIXEL_ARGB8888, 0, out.data(), nullptr));
}

TEST(PxpFile, LevelsWithoutMips) {
  Bytes    file = Pxp(tex_test::PxpArgb8888(64, 64, false, [](uint32_t, uint32_t, uint32_t) { return 1u; }));
  CPXPFile pxp;
  ASSERT_TRUE(pxp.Source(file.data(), (uint32_t)file.size()));
  EXPECT_EQ(pxp.LevelCount(), 1u);
  EXPECT_TRUE(pxp.IsValidMip(0));
  // Level 1 would exist by size in a 64 x 64 image; the missing mip flag alone rules it out, both
  // here and in Lock.
  EXPECT_FALSE(pxp.IsValidMip(1));
  void* pixels = nullptr;
  EXPECT_FALSE(pxp.Lock(PIXEL_ARGB8888, 1, &pixels, nullptr));
}

// Offsets, sizes and headers that do not fit the file are refused; nothing outside is read.
TEST(PxpFile, HostileFilesAreRejected) {
  PxpLayout good = tex_test::PxpArgb8888(8, 8, true, [](uint32_t, uint32_t, uint32_t) { return 0xFFFFFFFFu; });
  // Encodes the good file afresh for each case and damages only that copy, so every row differs
  // from a valid file in just one way.
  auto    with = [&](auto change) {
    Bytes b = Pxp(good);
    change(b);
    return b;
  };
  // Writes in host byte order. As the rows use it, the width is at byte 12, the height at 16, the
  // level offsets begin at 20 and the level sizes at 84.
  auto put32 = [](Bytes& b, size_t at, uint32_t v) { memcpy(b.data() + at, &v, 4); };
  const struct {
    const char* what;
    Bytes       file;
    // Tells where the damage is noticed. Header faults make Source fail, while a bad level or
    // pixel format is accepted there and must be refused by every decoding call. Level 0 needs 8 *
    // 8 * 4 = 256 bytes, so 255 is one short. Offset 0xFFFFFFF0 plus 256 is 0xF0 in 32 bits, which
    // would look in range if the sum were allowed to wrap.
    bool        sources;
  } cases[] = {
      {"shorter than the header", with([](Bytes& b) { b.resize(1000); }), false},
      {"wrong magic", with([](Bytes& b) { b[3] = '1'; }), false},
      {"wrong version", with([&](Bytes& b) { put32(b, 4, 2); }), false},
      {"width 0", with([&](Bytes& b) { put32(b, 12, 0); }), false},
      {"height above 32768", with([&](Bytes& b) { put32(b, 16, 40000); }), false},
      {"level 0 offset past the end", with([&](Bytes& b) { put32(b, 20, 0x7FFFFFF0); }), true},
      {"level 0 size past the end", with([&](Bytes& b) { put32(b, 84, 0x10000); }), true},
      {"level 0 offset wraps", with([&](Bytes& b) { put32(b, 20, 0xFFFFFFF0); }), true},
      {"level 0 shorter than its pixels", with([&](Bytes& b) { put32(b, 84, 255); }), true},
      {"level 0 stored size 0", with([&](Bytes& b) { put32(b, 84, 0); }), true},
      {"pixel format 9", with([](Bytes& b) { b[10] = 9; }), true},
      {"pixel format 6", with([](Bytes& b) { b[10] = 6; }), true},
  };
  for (const auto& c : cases) {
    CPXPFile pxp;
    EXPECT_EQ(pxp.Source(c.file.data(), (uint32_t)c.file.size()), c.sources) << c.what;
    if (!c.sources)
      continue;
    void*                pixels = nullptr;
    std::vector<uint8_t> out(8 * 8 * 4);
    EXPECT_FALSE(pxp.Lock(PIXEL_ARGB8888, 0, &pixels, nullptr)) << c.what;
    EXPECT_FALSE(pxp.Lock2(PIXEL_ARGB8888, 0, out.data(), nullptr)) << c.what;
    void* chain = nullptr;
    EXPECT_FALSE(pxp.LockMips(PIXEL_ARGB8888, &chain, 0)) << c.what;
    // A block left behind by a failed call belongs to the test, which frees it.
    if (chain)
      YMemFree(chain, __FILE__, __LINE__, 0);
  }

  // A palettised level must hold its indices and its alpha plane.
  PxpLayout pal = Palettised(4, [](uint32_t) { return 0u; });
  // 64 index bytes plus 32 bytes of four-bit alpha make 96; one byte is cut off.
  pal.levels[0].resize(64 + 31);
  Bytes    file = Pxp(pal);
  CPXPFile pxp;
  ASSERT_TRUE(pxp.Source(file.data(), (uint32_t)file.size()));
  void* pixels = nullptr;
  EXPECT_FALSE(pxp.Lock(PIXEL_ARGB8888, 0, &pixels, nullptr));

  // A DXT side that is not a multiple of 4 still needs its last block: 6 x 6 takes 4 blocks.
  PxpLayout odd = tex_test::PxpDxt1(6, 6, false, 8, Bytes(16 * 4, 0));
  odd.pixelFormat = PIXEL_DXT3;
  // 36 is the size at one byte per pixel without rounding up. Two by two blocks of 16 bytes need
  // 64, and only that size may lock.
  for (size_t bytes : {36u, 64u}) {
    odd.levels[0].resize(bytes);
    Bytes    b = Pxp(odd);
    CPXPFile dxt3;
    ASSERT_TRUE(dxt3.Source(b.data(), (uint32_t)b.size()));
    EXPECT_EQ(dxt3.Lock(PIXEL_ARGB8888, 0, &pixels, nullptr), bytes == 64u) << bytes;
    dxt3.Unlock(0);
  }

  // JPEG is not supported.
  Bytes jpeg = with([](Bytes& b) { b[8] = 0; });
  ASSERT_TRUE(pxp.Source(jpeg.data(), (uint32_t)jpeg.size()));
  // The status is reached through the class, not the object, and the refused files above may have
  // left messages in it. Without clearing, the exact text comparison could fail.
  CPXPFile::OwnStatus().Clear();
  EXPECT_FALSE(pxp.Lock(PIXEL_ARGB8888, 0, &pixels, nullptr));
  EXPECT_EQ(StatusText(CPXPFile::OwnStatus()), "JPEG decompresion not enabled");
}

// A DXT level copied with Lock2 takes its expected size, whatever its stored size says.
TEST(PxpFile, Lock2CopiesTheExpectedSize) {
  PxpLayout layout = tex_test::PxpDxt1(8, 8, false, 0, tex_test::Dxt1Block(1, 2, 3));
  layout.levels[0].resize(4096, 0xAB);
  Bytes    file = Pxp(layout);
  CPXPFile pxp;
  ASSERT_TRUE(pxp.Source(file.data(), (uint32_t)file.size()));
  // Four DXT1 blocks of 8 bytes make 32; the 16 bytes behind them are a guard against copying the
  // stored 4096.
  std::vector<uint8_t> out(32 + 16, 0xCD);
  uint32_t             row = 0;
  ASSERT_TRUE(pxp.Lock2(PIXEL_DXT1, 0, out.data(), &row));
  // A compressed row is a row of blocks: two blocks of 8 bytes.
  EXPECT_EQ(row, 16u);
  EXPECT_EQ(0, memcmp(out.data(), file.data() + 1172, 32));
  for (size_t i = 32; i < out.size(); ++i)
    EXPECT_EQ(out[i], 0xCD);
}

TEST(PxpFile, MipChains) {
  // Each pixel records where it came from, with the level in red, y in green and x in blue, so a
  // wrong level or row is visible in the value.
  Bytes file = Pxp(tex_test::PxpArgb8888(16, 8, true, [](uint32_t l, uint32_t x, uint32_t y) {
    return 0xFF000000u | l << 16 | y << 8 | x;
  }));
  CPXPFile pxp;
  ASSERT_TRUE(pxp.Source(file.data(), (uint32_t)file.size()));
  void* chain = nullptr;
  ASSERT_TRUE(pxp.LockMips(PIXEL_ARGB1555, &chain, 1));   // 8 x 4 and down, 16 bits
  // Level 0 of the chain is level 1 of the file, 8 pixels wide, so pixel 9 is x 1, y 1. Those
  // small values vanish in the shift to five bits and only the alpha bit remains.
  EXPECT_EQ(At16(MipLevelPtr(chain, 0), 9), 0x8000 | 0 << 10 | 0 << 5 | 0);
  EXPECT_EQ(At16(MipLevelPtr(chain, 1), 0), 0x8000 | 0 << 10);   // level 2: red 2 >> 3 = 0
  YMemFree(chain, __FILE__, __LINE__, 0);

  std::vector<uint8_t> block(MipChainSize(PIXEL_ARGB8888, 16, 8));
  void*                given = block.data();
  ASSERT_TRUE(pxp.Lock2Mips(PIXEL_ARGB8888, &given, 0));
  // A non-null pointer passed in is used as the destination and comes back unchanged; LockMips
  // above was given null and returned a block that the test frees.
  EXPECT_EQ(given, block.data());
  // In a row of 16, pixel 17 is again x 1, y 1. Level 4 is the single last pixel, with red 4.
  EXPECT_EQ(At32(MipLevelPtr(given, 0), 17), 0xFF000101u);
  EXPECT_EQ(At32(MipLevelPtr(given, 4), 0), 0xFF040000u);
  // Lock2Mips gives up the file image when it finishes, whereas the earlier LockMips left it
  // usable for this second decode.
  EXPECT_FALSE(pxp.InMemory());
}

TEST(PxpFile, OpenReadsTheWholeFile) {
  TempDir dir;
  YFileSetBasePath(dir.Path().c_str());
  ASSERT_TRUE(tex_test::WriteFile(dir.File("a.pxp"), Pxp(Palettised(0, [](uint32_t) { return 0u; }))));
  ASSERT_TRUE(tex_test::WriteFile(dir.File("empty.pxp"), Bytes()));
  // The files were written after the base path was set, so the directory is scanned again before
  // they are opened by name.
  YFileRescanBaseDir();
  CPXPFile pxp;
  ASSERT_TRUE(pxp.Open("a.pxp"));
  void* pixels = nullptr;
  ASSERT_TRUE(pxp.Lock(PIXEL_ARGB8888, 0, &pixels, nullptr));
  // Entry 5 has blue 5, green 10 and red 15, and a file without alpha decodes as opaque.
  EXPECT_EQ(At32(pixels, 5), 0xFF0F0A05u);
  pxp.Unlock(0);
  EXPECT_FALSE(pxp.Open("empty.pxp"));
  EXPECT_FALSE(pxp.Open("missing.pxp"));
  YFileDestroy();
}

TEST(PxpFile, BuildingLevelByLevel) {
  CStatus  status;
  CPXPFile pxp;
  std::vector<uint32_t> pixels(300 * 300, 0xFF00FF00);
  EXPECT_FALSE(pxp.CopyMip(pixels.data(), 300, 300, 8, 0, &status));
  // Set before any level is copied, since this image is built as a chain. Level 0 then fixes the
  // size of the later ones: 4 x 2 makes level 1 a 2 x 1 image.
  pxp.SetHasMips(1);
  EXPECT_TRUE(pxp.CopyMip(pixels.data(), 4, 2, 8, 0, &status));
  EXPECT_FALSE(pxp.CopyMip(pixels.data(), 4, 2, 8, 1, &status));
  EXPECT_TRUE(pxp.CopyMip(pixels.data(), 2, 1, 8, 1, &status));
  // A 4 x 2 image has levels 4 x 2, 2 x 1 and 1 x 1, so level 3 does not exist.
  EXPECT_FALSE(pxp.CopyMip(pixels.data(), 1, 1, 8, 3, &status));
  // The status gathers the three failures in call order, and the successful calls between them add
  // nothing.
  EXPECT_EQ(StatusText(status),
            "Illegal source dimensions (300,300)\n"
            "Expected (2,1) size for MIP 1, but got (4,2)\n"
            "Illegal MIP level 3 specified\n");
  EXPECT_EQ(At32(MipLevelPtr(pxp.Images(), 1), 1), 0xFF00FF00u);

  CPXPFile copy;
  copy.SetHasMips(1);
  EXPECT_TRUE(copy.CopyMipFrom(pxp, 0, &status));
  EXPECT_TRUE(copy.CopyMipFrom(pxp, 1, &status));
  EXPECT_EQ(copy.AlphaBits(), 8u);
  CPXPFile empty;
  status.Clear();
  EXPECT_FALSE(copy.CopyMipFrom(empty, 0, &status));
  EXPECT_EQ(StatusText(status), "Tried to copy MIP 0 from source image, but no such MIP exists.\n");
  // A new top level of another size replaces the chain instead of overrunning it.
  std::vector<uint32_t> big(16 * 16, 0xFFFFFFFF);
  // The chain held a 4 x 2 image until now. Pixel 255 is the last of the new 16 x 16 level, so
  // reading it back shows that the whole level was stored.
  EXPECT_TRUE(copy.CopyMip(big.data(), 16, 16, 0, 0, &status));
  EXPECT_EQ(At32(MipLevelPtr(copy.Images(), 0), 255), 0xFFFFFFFFu);
}

TEST(PxpFileDeathTest, DecodingAgainNeedsNewBytes) {
  // This style runs the test program again for the child instead of only forking, which matters if
  // other threads exist by then.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Bytes    file = Pxp(tex_test::PxpArgb8888(4, 4, false, [](uint32_t, uint32_t, uint32_t) { return 0u; }));
  CPXPFile pxp;
  ASSERT_TRUE(pxp.Source(file.data(), (uint32_t)file.size()));
  std::vector<uint8_t> block(MipChainSize(PIXEL_ARGB8888, 4, 4));
  void*                chain = block.data();
  ASSERT_TRUE(pxp.Lock2Mips(PIXEL_ARGB8888, &chain, 0));
  // The first Lock2Mips used up the file image, so a second one needs another Source first and
  // otherwise stops on the assertion about m_inMemoryImage.
  EXPECT_DEATH(pxp.Lock2Mips(PIXEL_ARGB8888, &chain, 0), "m_inMemoryImage");
}
