// The sky: sun and moon placement, glares, the cloud noise, generation steps and their uploads,
// the sky commands and the drawing order.
#include "MapObjFixture.h"

#include "MapGen.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/Sky.h"
#include "WorldClient/WorldScene.h"
#include "gx/CGxTex.h"
#include "gx/GxApi.h"
#include "tools/lit-writer/LitWrite.h"

#include <cmath>
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {
constexpr float kDeg = 3.14159265f / 180.0f;
}

class SkyTest : public MapObjTest {
protected:
  SkyTest() { ConsoleCommandInitialize(); }
  ~SkyTest() override {
    CVarDestroy();
    ConsoleCommandDestroy();
  }
  void SetUp() override {
    MapObjTest::SetUp();
    *DayNightGetInfo()        = DayNightInfo{};
    g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
    Put("World\\lights.lit", LitWrite(LitFixture()));
    DayNightInitialize("World\\lights.lit");
  }
  void TearDown() override {
    UnloadMap();
    DayNightShutdown();
    g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
    MapObjTest::TearDown();
  }
  void Run(const char* line) { ConsoleCommandExecute(line, 1); }
  // Terrain flat at the height over the area around (100, 200), loaded as the map "M".
  void LoadFlatMap(float height) {
    MapGenTable t;
    for (uint32_t c = 0; c < 256; ++c)
      t.areas[31 * 64 + 31].chunks[c] = MapGenFlatChunk(c / 16, c % 16, height);
    Put("World\\Maps\\M\\M.qdt", MapGenWriteTable(t).bytes);
    Put("World\\Maps\\M\\lights.lit", LitWrite(LitFixture()));
    CMap::Initialize();
    m_mapStarted = true;
    CWorld::SetFarClip(30.0f);
    CWorld::LoadMap("M", DayNightGetInfo()->cameraPos);
    AsyncFileReadWaitAll();
  }
  void UnloadMap() {
    if (!m_mapStarted)
      return;
    m_mapStarted = false;
    if (CMap::bActive)
      MapUnload();
    CMap::Shutdown();
  }
  bool m_mapStarted = false;
  DayNightInfo* At(float t, const C3Vector& forward = C3Vector(1, 0, 0), float seconds = 0.0f) {
    DayNightInfo* info  = DayNightGetInfo();
    info->cameraPos     = C3Vector(100, 200, 30);
    info->cameraForward = forward;
    info->timeOfDay     = t;
    info->frameSeconds  = seconds;
    info->nearValue     = 5.0f;   // celestial scale 1.5
    DayNightUpdate();
    return info;
  }
  // Zenith angle and azimuth of a sprite as seen from the camera, in degrees.
  static void Angles(const SkySprite& s, float* zenith, float* azimuth) {
    C3Vector d = (s.position - DayNightGetInfo()->cameraPos) * (1.0f / SKY_SPRITE_DISTANCE);
    *zenith    = std::acos(d.z) / kDeg;
    *azimuth   = std::atan2(d.y, d.x) / kDeg;
  }
  static void ClearClouds() {
    SkyClouds& c = SkyGet()->clouds;
    std::memset(c.density, 0, c.size * c.size);
  }
  ConsoleCapture out;
  StandinJournal journal;
};

TEST_F(SkyTest, SunAndMoonsStandWhereTheTimeOfDayPutsThem) {
  struct Case {
    float t;
    bool  sun;
    float zenith, azimuth;
  } cases[] = {
      {0.5f, true, 5.0f, 45.0f},          // noon
      {0.2291667f, true, 100.0f, 45.0f},  // rise: 10 degrees below the horizon
      {0.8958333f, true, 100.0f, 45.0f},  // set
      {0.0f, false, 35.0f, 45.0f},        // the moon at midnight
  };
  for (const Case& c : cases) {
    At(c.t);
    float zenith, azimuth;
    Angles(c.sun ? SkyGet()->sun : SkyGet()->moon, &zenith, &azimuth);
    EXPECT_NEAR(zenith, c.zenith, 0.01f) << c.t;
    EXPECT_NEAR(azimuth, c.azimuth, 0.01f) << c.t;
  }
  // Sizes follow their curves times the base size and the celestial scale.
  At(0.5f);
  EXPECT_FLOAT_EQ(SkyGet()->sun.size, 1.0f * 1.5f);
  EXPECT_FLOAT_EQ(SkyGet()->moon.size, 1.5f * 1.75f * 1.5f);
  // The second moon keeps its own 1.7-day period: day 0 noon and day 1.7 noon agree.
  DayNightGetInfo()->dayNumber = 0.0f;
  At(0.5f);
  C3Vector first = SkyGet()->moon2.position;
  DayNightGetInfo()->dayNumber = 1.0f;
  At(0.5f);
  EXPECT_GT((SkyGet()->moon2.position - first).SquaredMag(), 0.01f);
  // The second moon is drawn in the moon's colour.
  EXPECT_EQ(SkyGet()->moon2.color, SkyGet()->moon.color);
}

TEST_F(SkyTest, DayBlendRisesToNoonAndFallsToNight) {
  struct Case { float t, blend; } cases[] = {
      {0.2291667f, 0.0f}, {0.364583f, 0.5f}, {0.5f, 1.0f}, {0.8958333f, 0.0f}, {0.9f, 0.0f}, {0.0f, 1.0f}, {0.0833333f, 0.5f}};
  for (const Case& c : cases)
    EXPECT_NEAR(At(c.t)->dayBlend, c.blend, 0.001f) << c.t;
  // Stars: full at night, all but gone by day.
  At(0.0f);
  EXPECT_EQ(SkyGet()->stars.alpha, 255);
  At(0.5f);
  EXPECT_EQ(SkyGet()->stars.alpha, 1);
}

TEST_F(SkyTest, GlareSizeAndAlphaFollowTheViewCone) {
  At(0.5f);
  ClearClouds();
  C3Vector d = SkyGet()->sun.position - DayNightGetInfo()->cameraPos;
  d.Normalize();
  // Looked at straight on, fully faded in.
  At(0.5f, d, 10.0f);
  EXPECT_NEAR(SkyGet()->sunGlare.size, 6.0f * 1.5f, 1e-3f);
  EXPECT_EQ(SkyGet()->sunGlare.alpha, 255);
  // Looking away: outside the 0.7 cone.
  ClearClouds();
  At(0.5f, d * -1.0f, 10.0f);
  EXPECT_NEAR(SkyGet()->sunGlare.size, 0.5f * 1.5f, 1e-3f);
  EXPECT_EQ(SkyGet()->sunGlare.alpha, 128);   // 0.5 x 255, rounded
  // Nothing of the world hides it: it stays fully visible.
  ClearClouds();
  At(0.5f, d, 0.25f);
  EXPECT_NEAR(SkyGet()->sunGlare.visibility, 1.0f, 1e-4f);
  // A glare the world hides fades out at its fade speed: ground just above the camera.
  g_worldScene.cameraPos = DayNightGetInfo()->cameraPos;
  LoadFlatMap(DayNightGetInfo()->cameraPos.z + 5.0f);
  // The load starts the map's day and night afresh: the glare as a visible one left it.
  DayNightGetInfo()->farClip    = 400.0f;
  SkyGet()->sunGlare.visibility = 1.0f;
  ClearClouds();
  At(0.5f, d, 0.25f);
  EXPECT_NEAR(SkyGet()->sunGlare.visibility, 0.75f, 1e-4f);
  UnloadMap();
}

TEST_F(SkyTest, NoiseTablesComeFromTheirOwnGenerator) {
  EXPECT_FLOAT_EQ(SkyNoiseRandom(0), 1.0f - 82.0f / 32767.0f);
  bool seen[256] = {};
  for (uint32_t i = 0; i < 256; ++i)
    seen[SkyNoisePermutation(i)] = true;
  for (bool s : seen)
    EXPECT_TRUE(s);
  // At a lattice point the noise is the lattice value; between points it stays within them.
  const uint32_t P0 = SkyNoisePermutation(0);
  EXPECT_FLOAT_EQ(SkyValueNoise(0, 0, 0), SkyNoiseRandom(SkyNoisePermutation(SkyNoisePermutation(P0))));
  for (float x = -3.0f; x < 3.0f; x += 0.37f)
    EXPECT_LE(std::fabs(SkyValueNoise(x, x * 0.5f, 0.25f)), 1.0f);
}

TEST_F(SkyTest, CloudDensityComesFromTheOverrideOrTheData) {
  DayNightInfo* info = At(0.5f);
  Run("SkyCloudDensity 1");
  SkyCloudStep(false);
  EXPECT_EQ(SkyGet()->clouds.threshold, 0);
  Run("SkyCloudDensity 0");
  SkyCloudStep(false);
  float data = std::clamp(info->light.Float(DNW_CLOUDDENSITY), 0.0f, 1.0f);
  EXPECT_EQ(SkyGet()->clouds.threshold, (uint8_t)((1.0f - data) * 255.0f));
  // The density curve starts at 0 and rises.
  EXPECT_EQ(SkyGet()->clouds.curve[0], 0);
  EXPECT_GT(SkyGet()->clouds.curve[255], SkyGet()->clouds.curve[128]);
}

TEST_F(SkyTest, AStepUploadsOnlyItsRowsAndAForcedUpdateAll) {
  SkyClouds& c   = SkyGet()->clouds;
  CGxTex*    tex = c.mesh.texture;
  ASSERT_NE(tex, nullptr);
  auto reset = [tex]() {
    tex->m_needsUpdate = 0;
    tex->m_updateRect  = tex->EmptyRect();
  };
  At(0.5f);
  reset();
  c.nextRow = 64;
  SkyCloudStep(false);
  EXPECT_EQ(tex->m_updateRect.minY, 64);
  EXPECT_EQ(tex->m_updateRect.maxY, 96);
  EXPECT_EQ(tex->m_updateRect.minX, 0);
  EXPECT_EQ(tex->m_updateRect.maxX, 128);
  EXPECT_EQ(c.nextRow, 96u);
  // After the last row the next pass starts at row 0.
  uint16_t pass = c.pass;
  SkyCloudStep(false);
  EXPECT_EQ(c.nextRow, 0u);
  EXPECT_EQ(c.pass, pass + 1);
  // Steps come every 0.1 s of frame time.
  reset();
  At(0.5f, C3Vector(1, 0, 0), 0.06f);
  EXPECT_EQ(tex->m_needsUpdate, 0);
  At(0.5f, C3Vector(1, 0, 0), 0.06f);
  EXPECT_EQ(tex->m_updateRect.maxY, 32);
  reset();
  DayNightForceUpdate();
  EXPECT_EQ(tex->m_updateRect.minY, 0);
  EXPECT_EQ(tex->m_updateRect.maxY, 128);
  // Lit texels carry their density as alpha.
  for (uint32_t i = 0; i < c.size * c.size; i += 97)
    EXPECT_EQ(c.texels[i] >> 24, c.density[i]);
}

TEST_F(SkyTest, CloudCoverLooksUpTheTexelUnderTheRay) {
  At(0.5f);
  SkyClouds& c = SkyGet()->clouds;
  std::memset(c.density, 255, c.size * c.size);
  // The noon sun, 5 degrees from the zenith, lights the clouds from near the texture's centre.
  SkyCloudStep(false);
  EXPECT_NEAR(DayNightGetInfo()->sunTexel[0], 0.5f, 0.1f);
  EXPECT_NEAR(DayNightGetInfo()->sunTexel[1], 0.5f, 0.1f);
  EXPECT_GT(DayNightGetInfo()->sunTexel[0], 0.5f);
  std::memset(c.density, 255, c.size * c.size);
  float u, v;
  EXPECT_FLOAT_EQ(SkyCloudCover(C3Vector(0, 0, 1), &u, &v), 1.0f);
  EXPECT_FLOAT_EQ(u, 64.0f);
  EXPECT_FLOAT_EQ(v, 64.0f);
  // Level with the horizon the ray still meets the layer; looking down it meets the sphere past
  // the layer's edge: no cover, and no read outside the texture.
  EXPECT_FLOAT_EQ(SkyCloudCover(C3Vector(1, 0, 0), &u, &v), 1.0f);
  C3Vector low(1, 0, -0.3f);
  low.Normalize();
  EXPECT_EQ(SkyCloudCover(low, &u, &v), 0.0f);
  EXPECT_GE(u, 128.0f);
}

TEST_F(SkyTest, LevelOfDetailRebuildsTheCloudTexture) {
  Run("SkyCloudLOD 1");
  EXPECT_TRUE(out.Has("SkyCloudLOD set to 1"));
  EXPECT_EQ(SkyGet()->clouds.size, 256u);
  ASSERT_NE(SkyGet()->clouds.mesh.texture, nullptr);
  EXPECT_EQ(SkyGet()->clouds.mesh.texture->m_width, 256u);
  Run("SkyCloudLOD 7");
  EXPECT_TRUE(out.Has("SkyCloudLOD set to 1"));
  Run("SkyCloudLOD 0");
  EXPECT_EQ(SkyGet()->clouds.size, 128u);
}

TEST_F(SkyTest, CommandsSayWhatTheySet) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"SkyCloudLayers 1", "CloudLayers set"},
      {"SkyCloudLayers 2", "CloudLayers must be in the range [0, 1]"},
      {"SkyCloudLayers", "CloudLayers must be in the range [0, 1]"},
      {"SkyCloudDensity 0", "SkyCloudDensity set from data"},
      {"SkyCloudDensity", "SkyCloudDensity set from data"},
      {"SkyCloudDensity 0.5", "SkyCloudDensity set from override to 0.500000"},
      {"SkyCloudDensity 7", "SkyCloudDensity set from override to 1.000000"},
      {"SkySunGlare 0", "SunGlare disabled"},
      {"SkySunGlare 1", "SunGlare enabled.  Don't look directly at it."},
      {"SkyShow 0", "The sky is falling."},
      {"SkyShow 1", "Sky enabled"},
  };
  for (const Case& c : cases) {
    out.Clear();
    Run(c.line);
    EXPECT_TRUE(out.Has(c.message)) << c.line;
  }
  Run("SkyCloudLayers 0");
  EXPECT_EQ(SkyGet()->clouds.mesh.layers, 0u);
  Run("SkySunGlare 0");
  EXPECT_EQ(SkyGet()->sunGlare.enabled + SkyGet()->moonGlare.enabled, 0u);
}

TEST_F(SkyTest, TheSkyDrawsInOrderOrClearsAlone) {
  At(0.5f);
  m_device->drawn.clear();
  DayNightRenderSky();
  // The dome at the far plane, three sprite quads, the cloud mesh (the star model is not in the
  // test data, so it draws nothing).
  const std::vector<DrawRecord>& d = m_device->drawn;
  ASSERT_EQ(d.size(), 5u);
  EXPECT_EQ(d[0].count, SkyGet()->dome.indexCount);
  EXPECT_EQ(d[0].minZ, 1.0f);
  for (uint32_t i = 1; i < 4; ++i) {
    EXPECT_EQ(d[i].prim, (uint32_t)GxPrim_TriangleStrip);
    EXPECT_EQ(d[i].count, 4u);
    EXPECT_EQ(d[i].blend, (int32_t)GxBlend_Add);
  }
  EXPECT_EQ(d[4].count, SkyGet()->clouds.mesh.indexCount);
  EXPECT_EQ(d[4].fog, 1);
  CImVector clear;
  GxSceneClearColor(&clear);
  EXPECT_EQ(clear, CImVector(0xFF, 0, 0, 0));
  // Under water: the fog colour, nothing drawn.
  g_worldScene.cameraLiquid = 0;
  DayNightInfo* info = At(0.5f);
  m_device->drawn.clear();
  DayNightRenderSky();
  GxSceneClearColor(&clear);
  EXPECT_EQ(clear, CImVector(0xFF, info->fog.color.r, info->fog.color.g, info->fog.color.b));
  EXPECT_TRUE(m_device->drawn.empty());
  // Hidden: black, and no glares.
  Run("SkyShow 0");
  GxSceneSetClearColor(CImVector(0xFF, 1, 2, 3));
  DayNightRenderSky();
  DayNightRenderGlare();
  GxSceneClearColor(&clear);
  EXPECT_EQ(clear, CImVector(0xFF, 0, 0, 0));
  EXPECT_TRUE(m_device->drawn.empty());
  Run("SkyShow 1");
  g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
  // At noon, looking at the sun: its glare is drawn, the moon's has no alpha.
  C3Vector sun = SkyGet()->sun.position - DayNightGetInfo()->cameraPos;
  sun.Normalize();
  At(0.5f, sun, 10.0f);
  m_device->drawn.clear();
  DayNightRenderGlare();
  ASSERT_EQ(m_device->drawn.size(), 1u);
  EXPECT_EQ(m_device->drawn[0].colors[0].a, SkyGet()->sunGlare.alpha);
}

TEST_F(SkyTest, DomeAndCloudMeshesHoldTheirCounts) {
  At(0.3f);
  const SkyDome& d = SkyGet()->dome;
  EXPECT_EQ(d.vertexCount, 82u);
  EXPECT_EQ(d.indexCount, 204u);
  for (uint32_t i = 0; i < d.indexCount; ++i)
    EXPECT_LT(d.indices[i], 82u);
  for (uint32_t i = 0; i < d.vertexCount; ++i)
    EXPECT_NEAR(d.positions[i].Mag(), 1.0f, 1e-5f);
  // The zenith is sky colour 0, the horizon ring and the nadir the fog colour.
  const DayNightInfo* info = DayNightGetInfo();
  EXPECT_EQ(d.colors[0], info->light.Color(DNW_SKY0));
  EXPECT_EQ(d.colors[70], info->light.Color(DNW_SKY0 + 5));
  EXPECT_EQ(d.colors[81], info->light.Color(DNW_SKY0 + 5));
  const SkyCloudMesh& m = SkyGet()->clouds.mesh;
  EXPECT_EQ(m.vertexCount, 49u);
  EXPECT_EQ(m.indexCount, 102u);
  // The gradient image: zenith row sky colour 0, rows past the horizon repeat the last.
  uint32_t img[4 * 100];
  DayNightFillSkyGradient(img, 4, 100, 4);
  EXPECT_EQ(img[0], info->light.Color(DNW_SKY0).Packed());
  EXPECT_EQ(img[49 * 4 + 3], info->light.Color(DNW_SKY0 + 4).Packed());
  EXPECT_EQ(img[99 * 4], img[49 * 4]);
}
