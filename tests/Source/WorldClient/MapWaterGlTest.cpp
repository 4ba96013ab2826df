// Test needs a display
// Chunk liquids on the OpenGL device under a private X server (tools/with-display), read back
// from the frame: magma covers exactly its tiles with its frame, and water shows its frame added
// to the depth tint of the water gradient, as the world's water pass binds them.
#include "engine/gx/GxGlTestSupport.h"

#include "MapServices.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "TestSupport.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "gx/GxApi.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

int ChannelDiff(CImVector a, CImVector b) {
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

class MapWaterGlTest : public GxGlDeviceTest {
protected:
  void SetUp() override {
    GxGlDeviceTest::SetUp();
    if (!HasDevice())
      return;
    UseDataDir();
    MapTestStartServices(nullptr);
    CWorld::renderFlags = 0;
    CWorld::worldTime   = 0.5f;
    MapWaterInitialize();
    // The chunk's 33.3 units square over the whole screen: world y across, world x up.
    C44Matrix p;
    p.a0 = 0.0f, p.a1 = 0.06f, p.b0 = 0.06f, p.b1 = 0.0f, p.d0 = 1.0f, p.d1 = 1.0f;
    GxXformSetProjection(p);
    GxXformSetView(C44Matrix());
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    GxRsSet(GxRs_Lighting, 0);
    GxRsSet(GxRs_Fog, 0);
    GxRsSet(GxRs_DepthTest, 0);
    GxRsSet(GxRs_Culling, 0);
    GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  }
  void TearDown() override {
    if (HasDevice()) {
      MapWaterDestroy();
      MapTestStopServices();
    }
    GxGlDeviceTest::TearDown();
  }
  // 30 solid frames of the type, loaded until the type is ready.
  void Frames(const char* folder, const char* base, uint32_t type, uint32_t argb) {
    std::filesystem::create_directories(m_dir.File(folder));
    for (uint32_t k = 1; k <= 30; ++k)
      tex_test::WriteFile(m_dir.File(std::string(folder) + "/" + base + "." + std::to_string(k) + ".tga"),
                          tex_test::Tga(tex_test::TgaTrueColor(8, 8, 32, [=](uint32_t) { return argb; })));
    YFileRescanBaseDir();
    for (uint32_t k = 0; k < 50 && !MapWaterLiquidReady(type); ++k) {
      AsyncFileReadWaitAll();
      MapWaterGetLiquidTexture(type);
    }
    ASSERT_TRUE(MapWaterLiquidReady(type));
  }
  // The pixels in the middle of the left and the right half.
  std::pair<CImVector, CImVector> Halves() {
    TYGrowableArray<CImVector> pixels;
    EXPECT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
    if (pixels.Count() != W * H)
      return {};
    return {pixels[(H / 2) * W + W / 4], pixels[(H / 2) * W + 3 * W / 4]};
  }
  void Clear() {
    GxSceneSetClearColor(CImVector(0xFF, 10, 20, 30));
    GxSceneClear(3);
  }

  CMapChunk m_chunk;
};

}  // namespace

TEST_F(MapWaterGlTest, MagmaCoversItsTilesWithItsFrame) {
  Frames("XTextures/lava", "lava", 6, 0xFFC83214u);
  CChunkLiquid liquid{};
  liquid.chunk = &m_chunk;
  for (uint32_t i = 0; i < 8; ++i)
    for (uint32_t j = 0; j < 8; ++j)
      liquid.tiles[i * 8 + j] = j < 4 ? 6 : 15;   // the columns nearest the corner: the right half
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Modulate);
  Clear();
  liquid.Render(2);
  auto [left, right] = Halves();
  EXPECT_LE(ChannelDiff(left, CImVector(0xFF, 10, 20, 30)), 1);
  EXPECT_LE(ChannelDiff(right, CImVector(0xFF, 0xC8, 0x32, 0x14)), 2) << std::hex << right.Packed();
  m_chunk.liquids[0] = nullptr;
}

TEST_F(MapWaterGlTest, WaterAddsItsFrameToTheGradientTint) {
  Frames("XTextures/river", "lake_a", 4, 0xFF005000u);
  DayNightInfo* info       = DayNightGetInfo();
  info->liquidColors[1][0] = CImVector(0xFF, 0, 0, 120);
  info->liquidColors[1][1] = CImVector(0xFF, 0, 0, 120);
  CChunkLiquid liquid{};
  liquid.chunk = &m_chunk;
  for (uint8_t& t : liquid.tiles)
    t = 4;
  MapWaterNewFrame();
  GxRsSet(GxRs_Texture0, (void*)MapWaterGradient(1));
  GxRsSet(GxRs_ColorOp0, (int32_t)GxTexBlend_Opaque);
  GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Add);
  Clear();
  liquid.Render(0);
  auto [left, right] = Halves();
  for (CImVector c : {left, right})
    EXPECT_LE(ChannelDiff(c, CImVector(0xFF, 0, 0x50, 120)), 3) << std::hex << c.Packed();
  GxRsSet(GxRs_ColorOp1, (int32_t)GxTexBlend_Opaque);
  GxRsSet(GxRs_Texture0, (void*)nullptr);
  GxRsSet(GxRs_Texture1, (void*)nullptr);
}
