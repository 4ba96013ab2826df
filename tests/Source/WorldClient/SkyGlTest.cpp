// Test needs a display
// The sky's clears on the OpenGL device under a private X server (tools/with-display), read back
// from the frame: a hidden sky clears to exact black, and under water the screen clears to the
// light's fog colour at that time.
#include "engine/gx/GxGlTestSupport.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "TestSupport.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Sky.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "YFile2.h"
#include "gx/GxApi.h"
#include "tools/lit-writer/LitWrite.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

class SkyGlTest : public GxGlDeviceTest {
protected:
  void SetUp() override {
    GxGlDeviceTest::SetUp();
    if (!HasDevice())
      return;
    std::filesystem::create_directories(m_dir.File("World"));
    ASSERT_TRUE(LitWriteFile(m_dir.File("World/lights.lit"), LitWrite(LitFixture())));
    UseDataDir();
    ConsoleCommandInitialize();
    g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
    *DayNightGetInfo()        = DayNightInfo{};
    DayNightInitialize("World\\lights.lit");
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  }
  void TearDown() override {
    if (HasDevice()) {
      DayNightShutdown();
      CVarDestroy();
      ConsoleCommandDestroy();
      g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
    }
    GxGlDeviceTest::TearDown();
  }
  // The sky drawn at time t; the pixels at a few points at least 4 px from every edge.
  std::vector<CImVector> Draw(float t) {
    DayNightInfo* info = DayNightGetInfo();
    info->timeOfDay    = t;
    info->cameraForward = NQuillan::C3Vector(1, 0, 0);
    DayNightUpdate();
    GxSceneSetClearColor(CImVector(0xFF, 10, 20, 30));
    GxSceneClear(3);
    DayNightRenderSky();
    TYGrowableArray<CImVector> pixels;
    EXPECT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
    std::vector<CImVector> samples;
    if (pixels.Count() != W * H)
      return samples;
    for (uint32_t y : {4u, H / 2, H - 5})
      for (uint32_t x : {4u, W / 2, W - 5})
        samples.push_back(pixels[y * W + x]);
    return samples;
  }
  static void ExpectAll(const std::vector<CImVector>& samples, CImVector c, const char* what) {
    ASSERT_EQ(samples.size(), 9u) << what;
    for (const CImVector& s : samples) {
      EXPECT_EQ(s.r, c.r) << what;
      EXPECT_EQ(s.g, c.g) << what;
      EXPECT_EQ(s.b, c.b) << what;
    }
  }
};

}  // namespace

TEST_F(SkyGlTest, HiddenSkyClearsBlackAndWaterClearsToTheFogColour) {
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ASSERT_NE(renderer, nullptr);
  EXPECT_NE(strstr(renderer, "llvmpipe"), nullptr) << renderer;
  ConsoleCommandExecute("SkyShow 0", 1);
  ExpectAll(Draw(0.5f), CImVector(0xFF, 0, 0, 0), "hidden");
  ConsoleCommandExecute("SkyShow 1", 1);
  ExpectAll(Draw(0.5f), CImVector(0xFF, 0, 0, 0), "shown: the terrain's routines draw nothing yet");
  g_worldScene.cameraLiquid = 0;
  std::vector<CImVector> water = Draw(0.5f);
  CImVector word7 = DayNightGetInfo()->light.Color(DNW_FOGCOLOR);
  ExpectAll(water, word7, "under water");
  EXPECT_NE(word7.Packed() & 0x00FFFFFFu, 0u);   // the fixture's fog is not black
}
