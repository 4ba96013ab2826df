// The liquids module: frame choice and the frames' readiness, the depth ramps, the gradients'
// rows, the sky reflection's fill, the ripple pool, and the checks of the liquid type.
#include "WorldFixture.h"

#include "MapServices.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "TestSupport.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/Sky.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "gx/CGxCaps.h"
#include "gx/CGxTex.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using NQuillan::C3Vector;
using NQuillan::CImVector;

// The services read from m_dir and draw on m_device, so both must exist before SetUp and outlast
// TearDown. Each test starts at world time 0 with ripples on and no liquid files written yet.
class MapWaterTest : public testing::Test {
protected:
  void SetUp() override {
    CGxCaps caps;
    caps.m_maxTextureSize = 512;
    // The caps go in before anything is started, so that whatever the services and the water
    // module create already sees the 512 limit.
    m_device->SetCaps(caps);
    MapTestStartServices(m_dir.Path().c_str());
    CWorld::renderFlags  = 0;
    CWorld::worldTime    = 0.0f;
    CWorld::waterRipples = 1;
    MapWaterInitialize();
  }
  void TearDown() override {
    // The stop order reverses the start order: the water module gives up what it holds while the
    // services are still running.
    MapWaterDestroy();
    MapTestStopServices();
    YFileDestroy();
  }
  // File numbers start at 1 while frame indices start at 0, so frame 29 is file 30. A second call
  // for the same base overwrites the earlier files and adds the rest. The rescan has to follow the
  // writes, because the services were started on an empty directory.
  void Frames(const char* folder, const char* base, uint32_t count) {
    std::filesystem::create_directories(m_dir.File(folder));
    for (uint32_t k = 1; k <= count; ++k)
      tex_test::WriteFile(m_dir.File(std::string(folder) + "/" + base + "." + std::to_string(k) + ".tga"),
                          tex_test::Tga(tex_test::TgaTrueColor(8, 8, 32, [](uint32_t) { return 0xFF2040FFu; })));
    YFileRescanBaseDir();
  }
  TempDir          m_dir;
  WorldDeviceScope m_device;
};

TEST_F(MapWaterTest, FramesFollowTheWorldTimeAndAreReadyOnceAllThirtyExist) {
  // The rows fit 24 frames a second over a cycle of 30 / 24 = 1.25 s. 1.2499 x 24 = 29.99
  // truncates to 29, 1.25 wraps to 0, and 2.6 leaves 0.1 after two cycles, which is 2.4 and so
  // frame 2.
  const struct {
    float    t;
    uint32_t frame;
  } rows[] = {{0.0f, 0}, {0.0417f, 1}, {1.2499f, 29}, {1.25f, 0}, {2.6f, 2}};
  for (const auto& r : rows)
    EXPECT_EQ(MapWaterFrameAt(r.t), r.frame) << r.t;

  Frames("XTextures/river", "lake_a", 29);   // one short
  // A missing frame does not stop the texture of the current frame from being handed out; it only
  // keeps the type from being ready.
  EXPECT_TRUE(MapWaterGetLiquidTexture(0));
  EXPECT_FALSE(MapWaterLiquidReady(0));
  MapWaterReleaseLiquidTextures(0);
  Frames("XTextures/river", "lake_a", 30);
  CWorld::worldTime = 1.2499f;
  HTEXTURE last = MapWaterGetLiquidTexture(4);   // type 4 shares type 0's files
  // Each pass finishes the pending reads and then asks again. The bound of 30 passes turns a type
  // that never gets ready into a failed expectation instead of a hang.
  for (uint32_t k = 0; k < 30 && !MapWaterLiquidReady(4); ++k) {
    AsyncFileReadWaitAll();
    MapWaterGetLiquidTexture(4);
  }
  EXPECT_TRUE(MapWaterLiquidReady(4));
  ASSERT_TRUE(last);
  EXPECT_NE(std::string(TextureGetName(last)).find("lake_a.30"), std::string::npos);
}

TEST_F(MapWaterTest, TypesWithoutFramesAreReported) {
  // Type 5 is inside the range but has no base name, while 9 and 15 fail the range check before
  // any lookup. A death test runs its statement in a child process, so this fixture's state
  // survives the aborts.
  EXPECT_DEATH(MapWaterGetLiquidTexture(5), "liquidTexBaseName\\[liquid\\]");
  EXPECT_DEATH(MapWaterGetLiquidTexture(9), "liquid < LIQUID_COUNT");
  EXPECT_DEATH(MapWaterGetLiquidTexture(15), "liquid < LIQUID_COUNT");
}

TEST_F(MapWaterTest, DepthRampsReachOneAtTheirEnds) {
  // 0.984375 is 45 steps of 0.021875; a 46th step would give 1.00625, so the exact 1 at 46 pins
  // the cap. The water ramp meets 1 exactly at its divisor, 42.
  EXPECT_FLOAT_EQ(MapWaterOceanRamp(45), 0.984375f);
  EXPECT_FLOAT_EQ(MapWaterOceanRamp(46), 1.0f);
  EXPECT_FLOAT_EQ(MapWaterWaterRamp(41), 41.0f / 42.0f);
  EXPECT_FLOAT_EQ(MapWaterWaterRamp(42), 1.0f);
  EXPECT_FLOAT_EQ(MapWaterWaterRamp(0), 0.0f);
}

TEST_F(MapWaterTest, GradientRowsStepInFixedPointAndTheOceanDarkensItsLastRow) {
  uint32_t rows[64], ocean[64];
  CImVector a(0xFF, 0, 100, 255), b(0xFF, 255, 36, 0);
  MapWaterGradientRows(a, b, false, rows);
  MapWaterGradientRows(a, b, true, ocean);
  EXPECT_EQ(rows[0], a.Packed());
  // Row i is i / 64 of the way, so the second colour is never quite reached: red in row 63 is 255
  // x 63 / 64 = 251.
  CImVector r32(rows[32]), r63(rows[63]);
  EXPECT_EQ(r32.r, 127);   // 255 * 32 / 64, truncated
  EXPECT_EQ(r32.g, 68);    // 100 - 64 * 32 / 64
  EXPECT_EQ(r32.b, 127);
  EXPECT_EQ(r63.r, 251);
  EXPECT_EQ(r63.a, 255);
  for (uint32_t i = 0; i < 63; ++i)
    ASSERT_EQ(ocean[i], rows[i]);
  // Scaling the value alone scales each channel alike: green in row 63 is 100 - 63 = 37, and 37 x
  // 0.75 = 27.75. The tolerance of 1 covers the rounding.
  CImVector dark(ocean[63]);
  EXPECT_NEAR(dark.r, 188, 1);   // value 251 x 0.75, hue and saturation kept
  EXPECT_NEAR(dark.g, 28, 1);
}

TEST_F(MapWaterTest, GradientsRefreshOnceAFrameAndFillFromTheLiquidColours) {
  DayNightInfo* info       = DayNightGetInfo();
  // Both ends get the same colour, so the texel checked below has one right value whatever its
  // row.
  info->liquidColors[1][0] = CImVector(0xFF, 10, 20, 30);
  info->liquidColors[1][1] = CImVector(0xFF, 10, 20, 30);
  CGxTex* water = MapWaterGradient(1);
  ASSERT_TRUE(water);
  uint32_t    stride = 0;
  const void* texels = nullptr;
  // The fill callback is called directly, as the device would at an upload. The stride is in
  // bytes, 8 texels of 4, and the texel read is column 3 of row 40.
  water->m_userFunc(GxTex_Latch, 8, 64, 0, 0, water->m_userArg, &stride, &texels);
  EXPECT_EQ(stride, 32u);
  EXPECT_EQ(((const uint32_t*)texels)[8 * 40 + 3], CImVector(0xFF, 10, 20, 30).Packed());
  // The sky reflection is made with the gradients and refilled with them, from the sky image at
  // its own size.
  CGxTex* sky = MapWaterSkyReflection();
  ASSERT_TRUE(sky);
  uint32_t w = 0, h = 0;
  GxTexSize(sky, &w, &h);
  EXPECT_EQ(w, 8u);
  EXPECT_EQ(h, 64u);
  // The second refresh in the same frame must add no upload; MapWaterNewFrame is what lets the
  // next one through.
  size_t uploads = m_device->m_texelUploads.size();
  MapWaterRefreshGradient(1);
  MapWaterRefreshGradient(1);
  EXPECT_EQ(m_device->m_texelUploads.size(), uploads + 1);   // the reflection, uploaded at once
  const CGxDeviceTest::TexelUpload* up = m_device->LastTexelUpload(sky);
  ASSERT_TRUE(up);
  uint32_t expect[8 * 64];
  DayNightFillSkyGradient(expect, 8, 64, 8);
  ASSERT_FALSE(up->levels.empty());
  ASSERT_EQ(up->levels[0].bytes.size(), sizeof expect);
  EXPECT_EQ(std::memcmp(up->levels[0].bytes.data(), expect, sizeof expect), 0);
  MapWaterNewFrame();
  MapWaterRefreshGradient(1);
  EXPECT_EQ(m_device->m_texelUploads.size(), uploads + 2);
  EXPECT_DEATH(water->m_userFunc(GxTex_Lock, 8, 32, 0, 0, water->m_userArg, &stride, &texels), "h == 64");
}

TEST_F(MapWaterTest, RipplePoolHoldsFortyEightAndFreesAfterTheLifetime) {
  // One ripple more than the pool holds: the count stays at 48. An update by 0 counts the live
  // ripples without ageing them.
  for (uint32_t i = 0; i < 49; ++i)
    MapWaterAddRipple(C3Vector((float)i, 0, 0), 0.73333335f, 1.0f, 0.16666667f, 6.6666665f, 0.055555556f);
  EXPECT_EQ(MapWaterUpdateRipples(0.0f), 48u);
  EXPECT_EQ(MapWaterUpdateRipples(1.0f), 48u);   // age exactly 1.0 lives on
  EXPECT_EQ(MapWaterUpdateRipples(0.001f), 0u);
  CWorld::waterRipples = 0;
  MapWaterAddRipple(C3Vector(0.0f), 1.0f, 1.0f, 0, 1.0f, 0);
  EXPECT_EQ(MapWaterUpdateRipples(0.0f), 0u);

  WaterRadWave w;
  // At age 1 the outer radius is speed x age = 3 and the inner one lies a width behind it. Half
  // the lifetime is gone, so the amplitude is 0.5.
  w.lifetime = 2.0f, w.invLifetime = 0.5f, w.speed = 3.0f, w.width = 0.5f;
  EXPECT_TRUE(w.Update(1.0f));
  EXPECT_FLOAT_EQ(w.outerRadius, 3.0f);
  EXPECT_FLOAT_EQ(w.innerRadius, 2.5f);
  EXPECT_FLOAT_EQ(w.amplitude, 0.5f);
}

TEST_F(MapWaterTest, StripRunsJoinThroughRepeatedIndices) {
  struct Row {
    const char* what;
    uint8_t     pattern;   // bit j: tile j of every row has the drawn type
    uint32_t    rows;      // rows that carry the pattern
    // A run of n tiles takes 2 x (n + 1) indices plus one repeat at each end: 6 for one tile, 20
    // for a full row. Alternating tiles are the worst case, 8 x 4 x 6 = 192, which is the size the
    // output array needs.
    uint32_t    count;
  } rows[] = {
    {"another type everywhere", 0x00, 8, 0},
    {"alternating, one row", 0x55, 1, 24},
    {"alternating, every row", 0x55, 8, 192},
    {"a full chunk", 0xFF, 8, 160},
    {"one tile", 0x08, 1, 6},
  };
  for (const Row& r : rows) {
    uint8_t tiles[64];
    // The drawn tiles carry 0x44 and still match type 4, so the upper four bits must not take part
    // in the comparison. The others differ in the lower four.
    for (uint32_t i = 0; i < 64; ++i)
      tiles[i] = (i / 8 < r.rows && (r.pattern >> (i % 8) & 1)) ? 0x44 : (i % 3 ? 0x0F : 0x09);
    uint16_t out[192];
    EXPECT_EQ(MapWaterStripIndices(tiles, 4, out), r.count) << r.what;
  }
  uint8_t tiles[64] = {};
  tiles[1] = tiles[2] = 1;   // a two-tile run in row 0 at columns 1, 2
  uint16_t out[192];
  ASSERT_EQ(MapWaterStripIndices(tiles, 1, out), 8u);
  // A row has 9 vertices, so the one below vertex 1 is 10. The strip zigzags between both rows,
  // with its first and last index doubled to join other runs.
  const uint16_t expect[8] = {1, 1, 10, 2, 11, 3, 12, 12};
  for (uint32_t i = 0; i < 8; ++i)
    EXPECT_EQ(out[i], expect[i]) << i;
}

TEST_F(MapWaterTest, AnOceanChunkDrawsItsStripWithTheDepthRamp) {
  m_device->m_runFills = true;
  CMapChunk     chunk;
  CChunkLiquid  liquid{};
  chunk.origin  = C3Vector(100, 200, 5);
  liquid.chunk  = &chunk;
  // The depth byte equals the vertex number, so the texture coordinate of vertex k must be the
  // ocean ramp at k.
  for (uint32_t k = 0; k < 81; ++k)
    liquid.verts[k].bytes[0] = (uint8_t)k;
  for (uint8_t& t : liquid.tiles)
    t = 1;
  // No frames yet: nothing drawn.
  liquid.Render(1);
  EXPECT_TRUE(m_device->drawn.empty());
  Frames("XTextures/ocean", "ocean_h", 30);
  // The draw above asked for frames that did not exist; releasing them lets the requests below
  // start anew.
  MapWaterReleaseLiquidTextures(1);
  for (uint32_t k = 0; k < 30 && !MapWaterLiquidReady(1); ++k) {
    AsyncFileReadWaitAll();
    MapWaterGetLiquidTexture(1);
  }
  ASSERT_TRUE(MapWaterLiquidReady(1));
  liquid.Render(1);
  liquid.Render(3);   // slime: never drawn
  ASSERT_EQ(m_device->drawn.size(), 1u);
  const DrawRecord& d = m_device->drawn[0];
  EXPECT_EQ(d.prim, (uint32_t)GxPrim_TriangleStrip);
  EXPECT_EQ(d.count, 160u);
  ASSERT_EQ(d.positions.size(), 81u);
  // Vertex 10 is row 1, column 1, one tile of 33.33 / 8 units from the corner. Both axes run
  // downwards from the chunk's origin.
  EXPECT_FLOAT_EQ(d.positions[10].x, -4.1666665f);
  EXPECT_FLOAT_EQ(d.positions[10].y, -4.1666665f);
  EXPECT_EQ(d.positions[10].z, -5.0f) << "the ocean at height 0, below the corner at 5";
  EXPECT_FLOAT_EQ(d.texCoords[45].y, 0.984375f);
  EXPECT_FLOAT_EQ(d.texCoords[46].y, 1.0f);
  EXPECT_NE(d.texture1, nullptr);
  chunk.detailDoodadInst = nullptr;
}
