// Day and night: the light file and its refusals, curve evaluation, the weather and placed-light
// blends, the liquid presets and the derived colours and fog.
#include "MapObjFixture.h"

#include "WorldClient/DayNight.h"
#include "WorldClient/WorldScene.h"
#include "tools/lit-writer/LitWrite.h"

#include <cmath>

using NQuillan::C3Vector;
using NQuillan::CImVector;

class DayNightTest : public MapObjTest {
protected:
  void SetUp() override {
    MapObjTest::SetUp();
    *DayNightGetInfo()        = DayNightInfo{};
    g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
    DayNightSetFreeze(false);
  }
  void TearDown() override {
    DayNightShutdown();
    g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
    MapObjTest::TearDown();
  }

  void Init(const LitFile& f) { InitBytes(LitWrite(f)); }
  void InitBytes(const std::vector<uint8_t>& bytes) {
    Put("World\\lights.lit", bytes);
    DayNightInitialize("World\\lights.lit");
  }
  // The light at the camera, time of day t.
  DayNightInfo* At(const C3Vector& camera, float t, float weather = 0.0f) {
    DayNightInfo* info = DayNightGetInfo();
    info->cameraPos    = camera;
    info->cameraForward = C3Vector(1, 0, 0);
    info->timeOfDay    = t;
    info->weather      = weather;
    DayNightUpdate();
    return info;
  }
  static DayNightLightValues Block(const LightBlock& b, const LightBlock* foul, uint32_t p, float t) {
    DayNightLightValues v;
    DayNightEvalBlock(b, foul, p, (int32_t)std::floor(t * 2880.0), &v);
    return v;
  }
};

TEST_F(DayNightTest, CurvesWrapPastMidnightAndTheLastHoldingSegmentWins) {
  const LightMarker wrap[2] = {{2600, 0xFF000000u}, {200, 0xFF00F0F0u}};
  uint32_t out = 0x12345678u;
  DayNightEvalColor(wrap, 2, 2800, &out);
  const uint8_t expect = (uint8_t)(0xF0 * 200 / 480);
  EXPECT_EQ(CImVector(out).g, expect);
  EXPECT_EQ(CImVector(out).b, expect);
  EXPECT_EQ(CImVector(out).a, 0xFF);
  // A single key gives its own value; no keys leave the output.
  DayNightEvalColor(wrap + 1, 1, 5, &out);
  EXPECT_EQ(out, 0xFF00F0F0u);
  DayNightEvalColor(wrap, 0, 5, &out);
  EXPECT_EQ(out, 0xFF00F0F0u);
  const int32_t times[2] = {2600, 200};
  const float   values[2] = {0.0f, 480.0f};
  float f = -1.0f;
  DayNightEvalFloat(times, values, 2, 2800, &f);
  EXPECT_FLOAT_EQ(f, 200.0f);
  // Two keys at one time: every segment holding t writes in turn, so the later key's wins.
  const int32_t step[4] = {0, 100, 100, 200};
  const float   steps[4] = {0.0f, 10.0f, 20.0f, 50.0f};
  DayNightEvalFloat(step, steps, 4, 100, &f);
  EXPECT_FLOAT_EQ(f, 20.0f);
  // Key lists of time-of-day pairs.
  const float keys[][2] = {{0.25f, 1.0f}, {0.75f, 3.0f}};
  EXPECT_FLOAT_EQ(DayNightCurve(keys, 2, 0.5f), 2.0f);
  EXPECT_FLOAT_EQ(DayNightCurve(keys, 2, 0.0f), 2.0f);   // from the last key across midnight
}

TEST_F(DayNightTest, TheFileIsConvertedFromInchesAndSwappedAxes) {
  Init(LitFixture());
  const TYGrowableArray<LightData>& l = DayNightLights();
  ASSERT_EQ(l.Count(), 2u);
  EXPECT_NEAR(l[1].position.x, 1000.0f, 0.01f);
  EXPECT_NEAR(l[1].position.y, 2000.0f, 0.01f);
  EXPECT_NEAR(l[1].position.z, 30.0f, 0.01f);
  EXPECT_FLOAT_EQ(l[1].innerRadius, 10.0f);
  EXPECT_FLOAT_EQ(l[1].outerRadius, 20.0f);
  EXPECT_FLOAT_EQ(l[0].blocks[3].fogEnd[0], 500.0f);
  EXPECT_FLOAT_EQ(l[1].blocks[0].fogEnd[1], 300.0f);
  EXPECT_EQ(l[0].blocks[0].counts[0], 3u);
  EXPECT_EQ(l[0].blocks[0].counts[1], 2u);
}

TEST_F(DayNightTest, ABadFileLightsTheWorldWhite) {
  std::vector<uint8_t> good = LitWrite(LitFixture());
  LitFile wrongVersion = LitFixture();
  wrongVersion.version = 0x80000003u;
  LitFile huge = LitFixture();
  huge.countOverride = 0xFFFFFFFFu;
  LitFile forty = LitFixture();
  forty.lights[0].blocks[0].countOverride[4] = 40;
  struct Row {
    const char*          what;
    std::vector<uint8_t> bytes;
    bool                 loads;
  } rows[] = {
      {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 7), false},
      {"short blocks", std::vector<uint8_t>(good.begin(), good.end() - 1), false},
      {"version", LitWrite(wrongVersion), false},
      {"huge count", LitWrite(huge), false},
      {"40 keys", LitWrite(forty), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    InitBytes(row.bytes);
    ASSERT_EQ(DayNightLights().Count(), row.loads ? 2u : 0u);
    const DayNightInfo* info = At(C3Vector(0, 0, 0), 0.5f);
    if (row.loads) {
      EXPECT_EQ(DayNightLights()[0].blocks[0].counts[4], 32u);
      continue;
    }
    for (uint32_t w = 0; w < 17; ++w)
      EXPECT_EQ(info->light.words[w], 0xFFFFFFFFu) << w;
    EXPECT_EQ(info->light.words[DNW_FOGEND], 0x501502F9u);
    EXPECT_FLOAT_EQ(info->fog.end, 1e10f);
    EXPECT_FLOAT_EQ(info->light.Float(DNW_FOGSCALAR), 0.5f);
    EXPECT_FLOAT_EQ(info->light.Float(DNW_GLOW), 1.0f);
  }
  DayNightInitialize("World\\missing.lit");
  EXPECT_EQ(DayNightLights().Count(), 0u);
  EXPECT_EQ(At(C3Vector(0, 0, 0), 0.5f)->diffuse.Packed(), 0xFFFFFFFFu);
}

TEST_F(DayNightTest, WeatherMixesTheFoulBlockAndPlacedLightsBlendByDistance) {
  Init(LitFixture());
  const TYGrowableArray<LightData>& l = DayNightLights();
  const float t = 0.3f;
  const C3Vector far(0, 0, 0);
  // Weather 0.5: half of block 1 in the global light.
  DayNightLightValues global = Block(l[0].blocks[0], nullptr, 0, t), foul = Block(l[0].blocks[1], nullptr, 0, t);
  CImVector g = global.Color(0), f = foul.Color(0);
  CImVector mixed = At(far, t, 0.5f)->light.Color(0);
  EXPECT_EQ(mixed.b, (uint8_t)(g.b * 50 / 100 + f.b * 50 / 100));
  EXPECT_NE(mixed.b, g.b);
  EXPECT_FLOAT_EQ(At(far, t, 0.5f)->light.Float(DNW_FOGEND),
                  (float)(global.Float(DNW_FOGEND) * 50 * 0.01 + foul.Float(DNW_FOGEND) * 50 * 0.01));
  // Placed lights take their clear block only, whatever the weather.
  DayNightLightValues own = Block(l[1].blocks[0], nullptr, 0, t);
  struct Row {
    float distance;
    float weight;
  } rows[] = {{0.0f, 1.0f}, {10.0f, 1.0f}, {15.0f, 0.5f}, {20.0f, 0.0f}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.distance);
    DayNightLightValues base = At(far, t, 0.5f)->light;
    C3Vector            camera = l[1].position + C3Vector(row.distance, 0, 0);
    const DayNightInfo* info   = At(camera, t, 0.5f);
    float               d      = (l[1].position - camera).Mag();
    float               weight = d <= 10.0f ? 1.0f : d >= 20.0f ? 0.0f : 1.0f - (d - 10.0f) / 10.0f;
    EXPECT_NEAR(weight, row.weight, 1e-4f);
    for (uint32_t w : {0u, 7u}) {
      CImVector a = base.Color(w), b = own.Color(w), got = info->light.Color(w);
      EXPECT_EQ(got.r, (uint8_t)std::floor(a.r + ((float)b.r - a.r) * weight)) << w;
      EXPECT_EQ(got.g, (uint8_t)std::floor(a.g + ((float)b.g - a.g) * weight)) << w;
    }
  }
}

TEST_F(DayNightTest, LiquidsChooseTheirBlocksPresetsAndTheOceanScaling) {
  LitFile f = LitFixture();
  // Under water the fog colour is a bright grey at every time.
  f.lights[0].blocks[2].curves[7] = {{0, 0xFFC8C8C8u}};
  Init(f);
  g_worldScene.cameraLiquid = 2;
  const DayNightInfo* info = At(C3Vector(0, 0, 0), 0.5f);
  EXPECT_EQ(info->diffuse.Packed(), 0xFFFF5500u);
  EXPECT_EQ(info->fog.color.Packed(), 0xFFC83400u);
  EXPECT_FLOAT_EQ(info->fog.end, 27.0f);
  EXPECT_FLOAT_EQ(info->fog.start, -54.0f);
  g_worldScene.cameraLiquid = 3;
  EXPECT_EQ(At(C3Vector(0, 0, 0), 0.5f)->diffuse.Packed(), 0xFF4E9314u);
  // Ocean: the fog's value halves from 30 below the surface and doubles (saturating) at 60 above.
  g_worldScene.cameraLiquid = 1;
  struct Row {
    float    z;
    uint32_t fog;
  } rows[] = {{-30.0f, 0xFF646464u}, {-90.0f, 0xFF646464u}, {0.0f, 0xFFC8C8C8u}, {60.0f, 0xFFFFFFFFu}};
  for (const Row& row : rows)
    EXPECT_EQ(At(C3Vector(0, 0, row.z), 0.5f)->fog.color.Packed(), row.fog) << row.z;
  // Plain water keeps the colour.
  g_worldScene.cameraLiquid = 0;
  EXPECT_EQ(At(C3Vector(0, 0, -90), 0.5f)->fog.color.Packed(), 0xFFC8C8C8u);
}

TEST_F(DayNightTest, DerivedColoursRoundAndSaturate) {
  LitFile f = LitFixture();
  f.lights[0].blocks[0].curves[0] = {{0, 0xFFFFFFFFu}};   // diffuse
  f.lights[0].blocks[0].curves[1] = {{0, 0xFF01F0FFu}};   // ambient
  f.lights[0].blocks[0].curves[8] = {{0, 0xFF7F0000u}};   // the shadow's alpha in red
  Init(f);
  const DayNightInfo* info = At(C3Vector(0, 0, 0), 0.5f);
  // (x x 85 + 255) / 256: 1 -> 1, 240 -> 80, 255 -> 85.
  EXPECT_EQ(info->shadowColor.Packed(), 0x7F015055u);
  // mix(ambient, diffuse) + 16: 1 + 127 + 16, 240 + 7 + 16, 255 + 16 saturating; the other way
  // the steps truncate toward zero: 255 - 127, 255 - 7.
  EXPECT_EQ(info->ambientDiffuseMix.Packed(), 0xFF90FFFFu);
  EXPECT_EQ(info->diffuseAmbientMix.Packed(), 0xFF80F8FFu);
  EXPECT_FLOAT_EQ(info->ambientFloat[3], 1.0f);
  // Value x 1.25 saturates blue; saturation x 0.33 lifts red.
  EXPECT_GT(info->ambientFloat[0], 0.5f);
  // Readers of the named colours get the diffuse and ambient.
  EXPECT_EQ(info->windowDiffuse, info->diffuse);
  EXPECT_EQ(info->windowAmbient, info->ambient);
  // Entities settle outdoors on the ambient that they start from and aim at after a move.
  EXPECT_EQ(info->entityColor, info->ambient);
}

TEST_F(DayNightTest, FogCapsAtTheFarClipAndBlendsTheMapObjectFog) {
  Init(LitFixture());
  DayNightGetInfo()->farClip = 200.0f;
  const DayNightInfo* info  = At(C3Vector(0, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(info->fog.end, 200.0f);   // 500 capped
  EXPECT_FLOAT_EQ(info->fog.start, 0.25f * 200.0f);
  EXPECT_EQ(info->inMapObjFog, 0u);
  // The camera in a room whose base fog ends at 100 with a separate fog half way out: strength 0.5.
  QmoFile f         = QmoBuilding();
  f.fogs[0].fog[0]  = SMOFogSetting{100.0f, 0.75f, 0xFF0000FFu};
  f.fogs[1].flags   = 1;
  f.fogs[1].innerRadius = 0.0f;
  f.fogs[1].outerRadius = 8.0f;
  CMapObj* m = Load(QmoWrite(f).bytes);
  ASSERT_NE(m, nullptr);
  CMapObjDef*      def   = MapMemAllocMapObjDef();
  CMapObjDefGroup* group = MapMemAllocMapObjDefGroup();
  def->mapObj       = m;
  group->groupIndex = 1;
  g_worldScene.camMapObjDef   = def;
  g_worldScene.camMapObj      = m;
  g_worldScene.camMapObjGroup = group;
  info = At(C3Vector(0, 0, 0), 0.0f);
  g_worldScene.camMapObjDef   = nullptr;
  g_worldScene.camMapObj      = nullptr;
  g_worldScene.camMapObjGroup = nullptr;
  MapMemFreeMapObjDefGroup(group);
  MapMemFreeMapObjDef(def);
  EXPECT_EQ(info->inMapObjFog, 1u);
  EXPECT_FLOAT_EQ(info->finalFog.end, 150.0f);
  EXPECT_FLOAT_EQ(info->finalFog.start, 0.5f * 150.0f);
  EXPECT_EQ(info->fog.end, 200.0f);
}

TEST_F(DayNightTest, OverlayDirectionFactorsAndAzimuth) {
  Init(LitFixture());
  EXPECT_DEATH(DayNightSetOverlay(CImVector(0xFF00FF00u), 1.5f), "amount >= 0.0f && amount <= 1.0f");
  DayNightSetOverlay(CImVector(0xFF00FF00u), 1.0f);
  DayNightInfo* info = At(C3Vector(0, 0, 0), 0.25f);
  EXPECT_EQ(info->overlayAmount, 255);
  EXPECT_EQ(info->fog.color.Packed() & 0x00FFFFFFu, 0x0000FF00u);
  DayNightSetOverlay(CImVector(0), 0.0f);
  info = At(C3Vector(0, 0, 0), 0.25f);
  EXPECT_NEAR(std::acos(info->lightDirection.z), 1.919862f, 1e-5f);
  EXPECT_FLOAT_EQ(info->nightFactor, 1.0f);
  EXPECT_FLOAT_EQ(DayNightGetNightFactor(0.25f), 0.0f);
  EXPECT_FLOAT_EQ(info->dayFactor, 0.25f + (0.25f - 0.0833333f) / (0.5f - 0.0833333f) * 0.75f);
  info->cameraForward = C3Vector(0, -1, 0);
  DayNightUpdate();
  EXPECT_NEAR(info->cameraAzimuth, 4.712389f, 1e-5f);
  info->cameraForward = C3Vector(0, 0, -1);   // straight down: from z and x
  DayNightUpdate();
  EXPECT_NEAR(info->cameraAzimuth, 4.712389f, 1e-5f);
}
