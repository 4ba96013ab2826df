// Test needs a display
// Text on the OpenGL device under a private X server (tools/with-display): a string drawn with
// GxuFontDrawText lands, read back from the frame, only inside the block its layout gives.
#include "GxuFontFixture.h"
#include "engine/gx/GxGlTestSupport.h"

#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"


using NQuillan::C3Vector;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

class GxuFontGlTest : public GxGlDeviceTest {
protected:
  void SetUp() override {
    GxGlDeviceTest::SetUp();
    if (!HasDevice())
      return;
    std::filesystem::create_directories(m_dir.File("Fonts"));
    std::filesystem::copy_file(std::string(DEJAVU_DIR) + "DejaVuSans.ttf", m_dir.File("Fonts/DejaVuSans.ttf"));
    UseDataDir();
    GxuFontInitialize();
  }
  void TearDown() override {
    if (HasDevice())
      GxuFontShutdown();
    GxGlDeviceTest::TearDown();
  }
};

}  // namespace

TEST_F(GxuFontGlTest, DrawTextLandsInsideItsBlock) {
  ASSERT_EQ(GxuFontScreenPixelWidth(), W);
  ASSERT_EQ(GxuFontScreenPixelHeight(), H);
  CGxFont* font = nullptr;
  ASSERT_EQ(GxuFontCreate(SANS_FACE, &font, 0.05f, 0), 1);
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxSceneSetClearColor(CImVector(0xFF000000u));
  GxSceneClear(3);
  // The block's bottom-left at (64, 240) pixels, 0.1 high: the top line hangs from y = 288.
  C3Vector pos(0.1f, 0.5f, 0.0f);
  ASSERT_EQ(GxuFontDrawText(font, "Hello", 0.05f, &pos, CImVector(0xFFFFFFFFu), 0.5f, 0.1f, GxVJ_Top, GxHJ_Left, 0,
                            0.0f),
            1);
  float extent = 0.0f;
  GxuFontGetTextExtent(font, "Hello", 5, 0.05f, &extent, 0.0f, 0);
  // Pixels, y up: the line's cell from 288 - 24 to 288, the glyphs from 64 to the extent.
  const float left = 64.0f, right = 64.0f + extent * W, top = 288.0f, bottom = 288.0f - 24.0f;
  TYGrowableArray<CImVector> pixels;
  ASSERT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
  ASSERT_EQ(pixels.Count(), W * H);
  uint32_t lit = 0, outside = 0;
  for (uint32_t row = 0; row < H; ++row)
    for (uint32_t x = 0; x < W; ++x) {
      CImVector c = pixels[row * W + x];
      if (c.r < 16 && c.g < 16 && c.b < 16)
        continue;
      ++lit;
      float y = (float)(H - 1 - row);
      outside += x < left - 1 || x > right + 2 || y < bottom - 1 || y > top + 1;
    }
  EXPECT_GT(lit, 100u);
  EXPECT_EQ(outside, 0u);
}
