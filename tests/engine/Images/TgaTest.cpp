// TGA files: round trips through Create and Write, reading true-colour, RLE and colour-mapped
// images, row order and alpha conversions, and hostile files.
#include "Images/Tga.h"

#include "TestSupport.h"
#include "YErr.h"
#include "YFile2.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <csignal>
#include <cstring>
#include <unistd.h>
#include <vector>

using tex_test::Bytes;
using tex_test::RlePacket;
using tex_test::Tga;
using tex_test::TgaLayout;
using tex_test::TgaTrueColor;

namespace {

// Gives each test its own temporary directory as the base path. Put drops a file there and returns
// the bare name that Open takes; Read does Put, Open and ReadImage in one call.
class TgaFile : public testing::Test {
protected:
  // The base path has to be set before the rescan, which looks there. The last error is cleared so
  // that a code checked in one test cannot come from the one before.
  void SetUp() override {
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    YErrSetLastError(0);
  }
  void TearDown() override { YFileDestroy(); }

  std::string Put(const char* name, const Bytes& bytes) {
    EXPECT_TRUE(tex_test::WriteFile(m_dir.File(name), bytes));
    // The file is newer than the scan in SetUp, so the directory is scanned again before a test
    // opens it by name.
    YFileRescanBaseDir();
    return name;
  }

  // Opens and reads with flags; the result of the read.
  bool Read(CTgaFile& tga, const Bytes& bytes, uint32_t flags) {
    // Each call writes the same t.tga, so a later call replaces the earlier file. A failure in
    // Open and one in ReadImage both come back as false; the last error tells them apart.
    if (!tga.Open(Put("t.tga", bytes).c_str()))
      return false;
    // As the tests below use them, flag 1 adds an opaque alpha channel to 24-bit pixels and flag 2
    // expands a colour map, so 3 asks for both. RLE data is decoded even with 0.
    return tga.ReadImage(flags);
  }

  TempDir m_dir;
};

// Writes a 64 x 64 image while files may not grow past `limit` bytes; true when Write reported
// success or left a file.
bool WriteWithFileSizeLimit(const std::string& path, rlim_t limit) {
  // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored the
  // write fails with an error instead, and CTgaFile::Write gets to handle it.
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit rl = {limit, limit};
  // The limit holds for the whole process, and a lowered hard limit cannot normally be raised
  // again, so this function belongs in a child process, as in FailedWriteDeletesTheFile.
  setrlimit(RLIMIT_FSIZE, &rl);
  // 64 * 64 * 4 = 16384 bytes of pixels: within the 100 bytes the caller allows, the header fits
  // and the pixels do not.
  std::vector<uint32_t> pixels(64 * 64, 0xFF00FF00);
  CTgaFile tga;
  tga.Create(reinterpret_cast<const uint8_t*>(pixels.data()), 64, 64, 32, 8, false, false);
  bool written = tga.Write(path.c_str());
  return written || access(path.c_str(), F_OK) == 0;
}

// Copies the bytes of pixel i because the image pointer need not be aligned for uint32_t. On a
// little-endian machine the stored order blue, green, red, alpha reads as 0xAARRGGBB.
uint32_t At(const uint8_t* image, size_t i) {
  uint32_t v;
  memcpy(&v, image + 4 * i, 4);
  return v;
}

}  // namespace

TEST_F(TgaFile, CreateWriteReadRoundTrip) {
  std::vector<uint32_t> pixels(5 * 3);
  // The multiplier steps each channel at its own rate, so swapped channels or pixels would show:
  // pixel 14 is 0x800E1C2A.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = 0x80000000u | (uint32_t)i * 0x010203;
  CTgaFile out;
  ASSERT_TRUE(out.Create(reinterpret_cast<const uint8_t*>(pixels.data()), 5, 3, 32, 8, true, false));
  std::string path = m_dir.File("shot.tga");
  ASSERT_TRUE(out.Write(path.c_str()));

  std::string file = ReadFile(path);
  // Header 18, pixels 60 and footer 26 make 104 bytes.
  ASSERT_EQ(file.size(), 18 + 5 * 3 * 4 + 26u);
  EXPECT_EQ(file[2], 2);                     // uncompressed true colour
  EXPECT_EQ((uint8_t)file[17], 8 + 32);      // alpha depth 8, top down
  // The 18 bytes compared include the zero that ends the signature.
  EXPECT_EQ(0, memcmp(file.data() + file.size() - 18, "TRUEVISION-XFILE.", 18));

  CTgaFile in;
  YFileRescanBaseDir();
  ASSERT_TRUE(in.Open("shot.tga"));
  ASSERT_TRUE(in.ReadImage(0));
  EXPECT_EQ(in.Width(), 5u);
  EXPECT_EQ(in.Height(), 3u);
  EXPECT_TRUE(in.IsTopDown());
  // The file is top down and flags 0 ask for no conversion, so rows and alpha must come back just
  // as Create took them.
  EXPECT_EQ(0, memcmp(in.GetImage32(), pixels.data(), pixels.size() * 4));
}

TEST_F(TgaFile, CompressedRoundTrip) {
  std::vector<uint32_t> pixels(40 * 4, 0xFF102030);   // long runs, rows of 40
  for (size_t i = 0; i < 40; ++i)
    pixels[i] = 0xFF000000u | (uint32_t)i;             // a raw first row
  CTgaFile out;
  ASSERT_TRUE(out.Create(reinterpret_cast<const uint8_t*>(pixels.data()), 40, 4, 32, 8, false, false));
  ASSERT_TRUE(out.Compress());
  EXPECT_TRUE(out.IsRle());
  // Raw, the image takes 640 bytes. The 40 pixels of the first row all differ and gain nothing,
  // while the 120 equal ones after them shrink to runs.
  EXPECT_LT(out.ImageBytes(), pixels.size() * 4);
  // Packed rows have no fixed length by which they could be swapped, so a compressed image refuses
  // the flip.
  EXPECT_FALSE(out.SetTopDown(true));
  EXPECT_EQ(YErrGetLastError(), TGA_ERR_RLE);
  ASSERT_TRUE(out.Write(m_dir.File("rle.tga").c_str()));

  CTgaFile in;
  YFileRescanBaseDir();
  ASSERT_TRUE(in.Open("rle.tga"));
  // Open leaves the type as stored, 10 for RLE true colour; ReadImage unpacks the data and sets
  // the type to 2.
  EXPECT_EQ(in.Header().imageType, 10);
  ASSERT_TRUE(in.ReadImage(0));
  EXPECT_EQ(in.Header().imageType, 2);
  EXPECT_EQ(0, memcmp(in.GetImage(), pixels.data(), pixels.size() * 4));

  // Noise does not compress: the image stays as it was.
  std::vector<uint32_t> noise(16);
  // An odd multiplier modulo 2^32 gives 16 different values, so there is no run to pack and packet
  // headers would only add bytes.
  for (size_t i = 0; i < noise.size(); ++i)
    noise[i] = 0x9E3779B9u * (uint32_t)(i + 1);
  CTgaFile plain;
  plain.Create(reinterpret_cast<const uint8_t*>(noise.data()), 4, 4, 32, 8, false, false);
  // Finding nothing to gain is not a failure: Compress returns true, and IsRle tells whether the
  // image was packed.
  EXPECT_TRUE(plain.Compress());
  EXPECT_FALSE(plain.IsRle());
  EXPECT_EQ(plain.ImageBytes(), 64u);
}

TEST_F(TgaFile, TwentyFourBitsGainAlphaAndExpandedMapsBecomeTrueColour) {
  CTgaFile tga;
  ASSERT_TRUE(Read(tga, Tga(TgaTrueColor(3, 2, 24, [](uint32_t i) { return 0x102030u + i; })), 3));
  EXPECT_EQ(tga.PixelDepth(), 32u);
  EXPECT_EQ(tga.AlphaBits(), 8u);
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(At(tga.GetImage32(), i), 0xFF102030u + i);

  // 24-bit map entries, 8-bit indices starting at entry number 2.
  TgaLayout mapped;
  // mapFirst 2 with two entries makes 2 and 3 the valid indices. Index 2 picks the bytes 0x11,
  // 0x22, 0x33, stored blue first, hence 0xFF332211 once alpha is added.
  mapped.imageType = 1, mapped.width = 2, mapped.height = 2, mapped.pixelDepth = 8, mapped.descriptor = 0;
  mapped.colorMapType = 1, mapped.mapFirst = 2, mapped.mapLength = 2, mapped.mapBits = 24;
  mapped.colorMap = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66};
  mapped.data     = {2, 3, 3, 2};
  CTgaFile map;
  ASSERT_TRUE(Read(map, Tga(mapped), 3));
  EXPECT_EQ(map.Header().imageType, 2);
  EXPECT_EQ(map.PixelDepth(), 32u);
  EXPECT_EQ(At(map.GetImage(), 0), 0xFF332211u);
  EXPECT_EQ(At(map.GetImage(), 1), 0xFF665544u);

  // 16-bit entries (5-5-5) and 32-bit entries with their alpha.
  TgaLayout m16 = mapped;
  // 0x001F sets the low five bits, which is full blue, and 0x7C00 is full red. 31 widens to 255,
  // giving FF 00 00 and 00 00 FF.
  m16.mapBits = 16, m16.colorMap = {0x1F, 0x00, 0x00, 0x7C};
  CTgaFile t16;
  // Flag 2 without 1 expands the map but adds no alpha, so the pixels end at 24 bits.
  ASSERT_TRUE(Read(t16, Tga(m16), 2));
  EXPECT_EQ(t16.PixelDepth(), 24u);
  EXPECT_EQ(0, memcmp(t16.GetImage(), "\xFF\x00\x00\x00\x00\xFF", 6));
  TgaLayout m32 = mapped;
  // The descriptor declares eight alpha bits. Pixel 1 has index 3, the second entry 5, 6, 7, 8,
  // which reads as 0x08070605.
  m32.mapBits = 32, m32.descriptor = 8, m32.colorMap = {1, 2, 3, 4, 5, 6, 7, 8};
  CTgaFile t32;
  ASSERT_TRUE(Read(t32, Tga(m32), 2));
  EXPECT_EQ(t32.AlphaBits(), 8u);
  EXPECT_EQ(At(t32.GetImage(), 1), 0x08070605u);
}

TEST_F(TgaFile, RowOrderAndAlphaConversions) {
  CTgaFile tga;
  TgaLayout  layout = TgaTrueColor(2, 3, 32, [](uint32_t i) { return 0xFF000000u + i; });   // bottom-up
  ASSERT_TRUE(Read(tga, Tga(layout), 0));
  ASSERT_TRUE(tga.SetTopDown(true));
  EXPECT_TRUE(tga.IsTopDown());
  const uint32_t rows[6] = {4, 5, 2, 3, 0, 1};   // the last row first
  for (size_t i = 0; i < 6; ++i)
    EXPECT_EQ(At(tga.GetImage(), i), 0xFF000000u + rows[i]);

  uint8_t alpha[6] = {1, 2, 3, 4, 5, 6};
  // The alpha values follow the current row order: after the flip the first pixel is 4, and it
  // takes alpha 1.
  ASSERT_TRUE(tga.AddAlpha(alpha));   // replaces the existing channel
  EXPECT_EQ(At(tga.GetImage(), 0), 0x01000004u);
  ASSERT_TRUE(tga.RemoveAlpha());
  EXPECT_EQ(tga.PixelDepth(), 24u);
  // GetImage32 hands out 32-bit pixels only; at 24 bits it returns null and sets the error code.
  EXPECT_EQ(tga.GetImage32(), nullptr);
  EXPECT_EQ(YErrGetLastError(), TGA_ERR_BADDEPTH);
  EXPECT_EQ(0, memcmp(tga.GetImage(), "\x04\x00\x00\x05\x00\x00", 6));

  CTgaFile four;
  // Only the declared alpha count changes. The depth is still 32, so the pixel data of the layout
  // fits as it is.
  layout.descriptor = 4;
  layout.pixelDepth = 28 + 4;
  ASSERT_TRUE(four.Open(Put("four.tga", Tga(layout)).c_str()));
  EXPECT_FALSE(four.ReadImage(0));   // 32 - 4 is not 24
  EXPECT_EQ(YErrGetLastError(), TGA_ERR_BADDEPTH);
}

// The last packet wants two pixels where one is missing: an error, and nothing written past the
// image (the address sanitizer watches the buffer).
TEST_F(TgaFile, RlePacketPastTheImageFails) {
  TgaLayout layout;
  // The image has four pixels, while the packets of three and two ask for five.
  layout.imageType = 10, layout.width = 2, layout.height = 2, layout.pixelDepth = 24, layout.descriptor = 0;
  RlePacket(layout.data, true, 3, {1, 2, 3});
  RlePacket(layout.data, true, 2, {4, 5, 6});
  CTgaFile tga;
  EXPECT_FALSE(Read(tga, Tga(layout), 0));
  EXPECT_EQ(YErrGetLastError(), TGA_ERR_RLEOVERRUN);
  EXPECT_EQ(tga.GetImage(), nullptr);

  TgaLayout raw = layout;   // a raw packet too long for the rest
  raw.data.clear();
  RlePacket(raw.data, true, 2, {1, 2, 3});
  RlePacket(raw.data, false, 3, {1, 1, 1, 2, 2, 2, 3, 3, 3});
  CTgaFile tga2;
  EXPECT_FALSE(Read(tga2, Tga(raw), 1));
  EXPECT_EQ(YErrGetLastError(), TGA_ERR_RLEOVERRUN);

  // Packets of one and three pixels fill the image exactly, which shows that ending on the last
  // pixel is not taken for an overrun.
  TgaLayout good = layout;
  good.data.clear();
  RlePacket(good.data, false, 1, {9, 9, 9});
  RlePacket(good.data, true, 3, {1, 2, 3});
  CTgaFile tga3;
  ASSERT_TRUE(Read(tga3, Tga(good), 1));
  EXPECT_EQ(At(tga3.GetImage(), 0), 0xFF090909u);
  EXPECT_EQ(At(tga3.GetImage(), 3), 0xFF030201u);
}

TEST_F(TgaFile, MalformedFilesFailWithACode) {
  TgaLayout ok = TgaTrueColor(4, 4, 32, [](uint32_t) { return 0xFFFFFFFFu; });
  // Each call changes a fresh copy of the valid layout, so the resulting code can be put down to
  // that one change.
  auto with = [&](auto change) {
    TgaLayout s = ok;
    change(s);
    return Tga(s);
  };
  Bytes truncatedHeader = Tga(ok);
  truncatedHeader.resize(10);
  Bytes shortPixels = Tga(ok);
  // Leaves room for five of the sixteen pixels.
  shortPixels.resize(18 + 20);
  Bytes pastTheEnd = Tga(ok);
  pastTheEnd.resize(18);   // the pixel data would start at the end

  TgaLayout mapped;
  mapped.imageType = 1, mapped.width = 2, mapped.height = 1, mapped.pixelDepth = 8, mapped.descriptor = 0;
  mapped.colorMapType = 1, mapped.mapLength = 2, mapped.mapBits = 24;
  mapped.colorMap = {1, 2, 3, 4, 5, 6};
  mapped.data     = {1, 2};   // 2 lies outside the map
  TgaLayout noMap = mapped;
  noMap.colorMapType = 0, noMap.mapLength = 0, noMap.mapBits = 0, noMap.colorMap.clear();
  TgaLayout oddEntries = mapped;
  // Indices 0 and 1 lie inside the map, which leaves the entry size as the reason for the failure.
  oddEntries.mapBits = 12, oddEntries.colorMap = {1, 2, 3, 4}, oddEntries.data = {0, 1};
  TgaLayout rleShort;
  rleShort.imageType = 10, rleShort.width = 4, rleShort.height = 4, rleShort.pixelDepth = 24, rleShort.descriptor = 0;
  RlePacket(rleShort.data, true, 3, {1, 2, 3});   // 13 pixels never come

  // opens separates the two steps: only the truncated header fails in Open, the other cases get as
  // far as ReadImage. The largest image would need 65535 * 65535 * 4 = 17179344900 bytes, more
  // than 32 bits can count.
  const struct {
    const char* what;
    Bytes       file;
    bool        opens;
    uint32_t    code;
  } cases[] = {
      {"truncated header", truncatedHeader, false, TGA_ERR_TRUNCATED},
      {"ID field past the end", with([](TgaLayout& s) { s.id.assign(10, 'x'); s.data.clear(); }), true, TGA_ERR_TRUNCATED},
      {"pixel data past the end", shortPixels, true, TGA_ERR_TRUNCATED},
      {"no pixel data", pastTheEnd, true, TGA_ERR_TRUNCATED},
      {"colour-map index out of range", Tga(mapped), true, TGA_ERR_COLORMAPINDEX},
      {"colour-mapped without a map", Tga(noMap), true, TGA_ERR_NOCOLORMAP},
      {"12-bit map entries", Tga(oddEntries), true, TGA_ERR_COLORMAPENTRY},
      {"16-bit true colour", with([](TgaLayout& s) { s.pixelDepth = 16; s.descriptor = 0; }), true, TGA_ERR_16BIT},
      {"grey", with([](TgaLayout& s) { s.imageType = 3; }), true, TGA_ERR_GREY},
      {"RLE grey", with([](TgaLayout& s) { s.imageType = 11; }), true, TGA_ERR_GREY},
      {"no image data", with([](TgaLayout& s) { s.imageType = 0; }), true, TGA_ERR_NOIMAGEDATA},
      {"unknown type", with([](TgaLayout& s) { s.imageType = 5; }), true, TGA_ERR_BADTYPE},
      {"65535 x 65535", with([](TgaLayout& s) { s.width = s.height = 65535; }), true, TGA_ERR_TOOLARGE},
      {"zero width", with([](TgaLayout& s) { s.width = 0; }), true, TGA_ERR_NOIMAGEDATA},
      {"RLE data ends early", Tga(rleShort), true, TGA_ERR_TRUNCATED},
  };
  for (const auto& c : cases) {
    CTgaFile tga;
    // Cleared so that the code checked below cannot be left over from the case before.
    YErrSetLastError(0);
    bool opened = tga.Open(Put("bad.tga", c.file).c_str());
    EXPECT_EQ(opened, c.opens) << c.what;
    if (opened) {
      EXPECT_FALSE(tga.ReadImage(3)) << c.what;
    }
    EXPECT_EQ(YErrGetLastError(), c.code) << c.what;
    EXPECT_EQ(tga.GetImage(), nullptr) << c.what;
  }
}

TEST_F(TgaFile, OperationsWithoutAnImage) {
  CTgaFile tga;
  EXPECT_FALSE(tga.ReadImage(0));
  EXPECT_EQ(YErrGetLastError(), TGA_ERR_NOFILE);
  EXPECT_FALSE(tga.Write(m_dir.File("none.tga").c_str()));
  EXPECT_EQ(YErrGetLastError(), TGA_ERR_NOTHINGTOWRITE);
  EXPECT_FALSE(tga.Compress());
  EXPECT_FALSE(tga.RemoveAlpha());
  // The code is the one left by RemoveAlpha, the last call before the check.
  EXPECT_EQ(YErrGetLastError(), TGA_ERR_NOIMAGE);
  EXPECT_FALSE(tga.Open("missing.tga"));
}

// A write that runs out of room leaves no partial file behind.
TEST_F(TgaFile, FailedWriteDeletesTheFile) {
  // In this style the child runs the test binary anew instead of going on from a fork of the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string path = m_dir.File("big.tga");
  // The size limit and the ignored signal stay in the child. Exit code 0 means that Write reported
  // failure and no file was left at the path; _exit ends the child without running destructors.
  EXPECT_EXIT(
      _exit(WriteWithFileSizeLimit(path, 100) ? 1 : 0),
      testing::ExitedWithCode(0), "");
}
