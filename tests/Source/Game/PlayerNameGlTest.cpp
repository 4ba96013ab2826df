// Test needs a display
// A unit's name over its head on the OpenGL device under a private X server (tools/with-display):
// the name display's draw lays the name out and draws it in 3-D, facing the camera and centred
// over the head bone, and the frame read back shows it there and nowhere else.
#include "../Object/UnitFixture.h"

#include "engine/gx/GxGlTestSupport.h"

#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WorldText.h"
#include "Gxu/Gxu.h"
#include "Gxu/GxuFont.h"

#include <filesystem>

using namespace unittest;
using NQuillan::C34Matrix;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t W = 640, H = 480;

class PlayerNameGlTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    GxDevTestInstall(nullptr);   // the fixture's recording device steps aside for the window's
    GxTestCreateGlDevice(&m_gl, W, H);
    if (!m_gl) {
      GxDevTestInstall(m_device.Get());
      return;
    }
    std::filesystem::create_directories(m_dir.File("Fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.File("Fonts/DejaVuSans.ttf"));
    YFileRescanBaseDir();
    GxuFontInitialize();
    FrameScript_Initialize();
    FrameScript_SetGlobalString("UNIT_NAME_FONT", "Fonts\\DejaVuSans.ttf");
    PlayerNameInitialize();
    CVarLookup("UnitNameRenderMode")->Set("3", true, false, false);
    PlayerNameSetEnabled(1);
  }
  void TearDown() override {
    if (m_gl) {
      Destroy(UNIT_A);
      PlayerNameShutdown();
      FrameScript_Destroy();
      GxuFontShutdown();
      GxDevDestroy(m_gl);
      GxDevTestInstall(m_device.Get());
    }
    UnitTest::TearDown();
  }
  CGxDevice* m_gl = nullptr;
};

}  // namespace

TEST_F(PlayerNameGlTest, TheNameIsDrawnCentredOverTheHead) {
  if (!m_gl)
    return;
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  ASSERT_NE(unit, nullptr);
  Load(unit);
  HPLAYERNAME display = static_cast<HPLAYERNAME>(unit->m_nameHandle);
  ASSERT_NE(display, nullptr);

  // World units straight to the screen: x and y over -2..2, the camera looking along z.
  C44Matrix ortho;
  GxuXformCreateOrtho(&ortho, -2.0f, 2.0f, -2.0f, 2.0f, -10.0f, 10.0f);
  GxXformSetProjection(ortho);
  GxXformSetView(C44Matrix());
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxSceneSetClearColor(CImVector(0xFF000000u));
  GxSceneClear(3);
  C34Matrix bone;   // the head at the origin
  PlayerNameGeosetCallback(unit->m_model, bone, display);
  ASSERT_NE(display->m_nameString, nullptr);

  TYGrowableArray<CImVector> pixels;
  ASSERT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
  ASSERT_EQ(pixels.Count(), W * H);
  uint32_t lit = 0, minX = W, maxX = 0, minY = H, maxY = 0;
  for (uint32_t row = 0; row < H; ++row)
    for (uint32_t x = 0; x < W; ++x) {
      CImVector c = pixels[row * W + x];
      if (c.r < 48 && c.g < 48 && c.b < 48)
        continue;
      ++lit;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, row), maxY = std::max(maxY, row);
    }
  EXPECT_GT(lit, 200u) << "the name is drawn";
  // Centred across the head; 0.2 world units high is 24 pixels here, so one line stays within
  // a band of about that height near the middle.
  EXPECT_NEAR((minX + maxX) * 0.5f, W * 0.5f, 4.0f);
  EXPECT_GT(maxX - minX, 60u);
  EXPECT_LT(maxY - minY, 40u);
  EXPECT_NEAR((minY + maxY) * 0.5f, H * 0.5f, 40.0f);
}
