// The loading screen: its progress fraction, its images and layer, and the frame each report
// draws.
#include "Client/LoadingScreen.h"

#include "Scrn/Scrn.h"
#include "engine/Gxu/GxuFontFixture.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// An uncompressed 32-bit TGA of one colour (BGRA bytes), origin at the bottom left.
void WriteTga(const std::string& path, uint16_t width, uint16_t height, uint32_t bgra) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // The 18 header bytes stay zero except those set here: type 2 is uncompressed true colour, the
  // sizes are little-endian, and 8 in byte 17 declares eight alpha bits while leaving the origin
  // at the bottom left.
  std::vector<uint8_t> bytes(18, 0);
  bytes[2]  = 2;
  bytes[12] = (uint8_t)width;
  bytes[13] = (uint8_t)(width >> 8);
  bytes[14] = (uint8_t)height;
  bytes[15] = (uint8_t)(height >> 8);
  bytes[16] = 32;
  bytes[17] = 8;
  // The colour goes out low byte first, so 0xFF000080 becomes 80 00 00 FF, an opaque half blue.
  // The cast keeps the product unsigned; two uint16_t would multiply as int.
  for (uint32_t i = 0; i < (uint32_t)width * height; ++i)
    for (int b = 0; b < 4; ++b)
      bytes.push_back((uint8_t)(bgra >> (8 * b)));
  FILE* out = fopen(path.c_str(), "wb");
  ASSERT_TRUE(out);
  fwrite(bytes.data(), 1, bytes.size(), out);
  fclose(out);
}

class LoadingScreenTest : public GxuFontFixture {
protected:
  void WriteImages(bool withBorder = true) {
    WriteTga(m_dir.File("Interface/Glues/loading.tga"), 64, 64, 0xFF000080);
    WriteTga(m_dir.File("Interface/Glues/LoadingBar/Loading-BarFill.tga"), 32, 8, 0xFF00FF00);
    if (withBorder)
      WriteTga(m_dir.File("Interface/Glues/LoadingBar/Loading-BarBorder.tga"), 32, 8, 0x80FFFFFF);
    YFileRescanBaseDir();
  }
  void TearDown() override {
    // Comes before the base teardown because a test may end with the screen still enabled; after a
    // test that disabled it, this call just returns false.
    LoadingScreenDisable();
    GxuFontFixture::TearDown();
  }
  uint32_t DeviceTextures() const { return m_device->m_textures.Count(); }
};

}  // namespace

// The share of the total fills three quarters of the bar and the loaded world adds the other
// quarter: 10 of 40 gives 0.25 * 0.75 = 0.1875, or 0.4375 with the world. A zero total counts as
// no progress, and 80 of 40 stops at 1.
TEST(LoadingScreenFractionTest, Table) {
  struct Case {
    uint32_t current, total;
    bool     world;
    float    fraction;
  } cases[] = {
      {10, 40, false, 0.1875f}, {10, 40, true, 0.4375f}, {0, 0, false, 0.0f},  {0, 0, true, 0.25f},
      {40, 40, false, 0.75f},   {40, 40, true, 1.0f},    {80, 40, true, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(LoadingScreenFraction(c.current, c.total, c.world), c.fraction)
        << c.current << "/" << c.total << " " << c.world;
}

TEST_F(LoadingScreenTest, EnableTwiceKeepsOneSetOfTexturesAndLayer) {
  WriteImages();
  uint32_t textures = DeviceTextures(), layers = ScrnLayerCount();
  LoadingScreenEnable();
  EXPECT_TRUE(LoadingScreenIsActive());
  EXPECT_EQ(LoadingScreenTextureCount(), 3u);
  EXPECT_EQ(DeviceTextures(), textures + 3);
  EXPECT_EQ(ScrnLayerCount(), layers + 1);
  // Enabling does not nest: the single successful disable below undoes both calls.
  LoadingScreenEnable();
  EXPECT_EQ(DeviceTextures(), textures + 3);
  EXPECT_EQ(ScrnLayerCount(), layers + 1);
  EXPECT_TRUE(LoadingScreenDisable());
  EXPECT_FALSE(LoadingScreenDisable());
  EXPECT_EQ(DeviceTextures(), textures);
  EXPECT_EQ(ScrnLayerCount(), layers);
}

TEST_F(LoadingScreenTest, ProgressDrawsTheBarToItsFraction) {
  WriteImages(false);   // a missing image is skipped
  LoadingScreenEnable();
  EXPECT_EQ(LoadingScreenTextureCount(), 2u);
  m_device->m_draws.clear();
  LoadingScreenProgress(10, 40);
  EXPECT_FLOAT_EQ(LoadingScreenGetFraction(), 0.1875f);
  ASSERT_EQ(m_device->m_draws.size(), 2u);
  const RecordedDraw& bar = m_device->m_draws[1];
  ASSERT_EQ(bar.pos.size(), 4u);
  // The full bar is 0.525 wide and centred, so it starts at 0.2375; at 0.1875 its right edge lies
  // at about 0.336. Draw 0 comes from the other image, draw 1 is the bar.
  float left = 0.5f - 0.525f / 2;
  EXPECT_FLOAT_EQ(bar.pos[0].x, left);
  EXPECT_FLOAT_EQ(bar.pos[1].x, left + 0.1875f * 0.525f);
  EXPECT_FLOAT_EQ(bar.pos[0].y, 0.0625f);
  EXPECT_FLOAT_EQ(bar.pos[2].y, 0.0875f);
  m_device->m_draws.clear();
  // Keeps the 10 of 40 reported before and adds the world's quarter.
  LoadingScreenWorldLoaded();
  EXPECT_FLOAT_EQ(LoadingScreenGetFraction(), 0.4375f);
  ASSERT_EQ(m_device->m_draws.size(), 2u);
  EXPECT_FLOAT_EQ(m_device->m_draws[1].pos[1].x, left + 0.4375f * 0.525f);
}
