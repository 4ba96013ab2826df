// GxuLight: the grid cells of lights, the selection of device lights against the test device's
// light block, enabling through the table, the replaceable table and the guards of the default
// manager.
#include "Gxu/GxuLight.h"

#include "engine/gx/GxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// Drives the light functions on a test device and checks what reaches the grid cells and the
// device's light slots. The light manager is shared state that outlives a test, so SetUp puts back
// the table, the bucket size and the light limit. Tests in the fixture add lights through Add,
// then read a light's links with Cells or the loaded slots with DeviceTags. TearDown destroys the
// lights still in m_lights before the shutdown, which asserts while any light is alive. The grid
// test needs no device, and the death test builds one inside each dying call.
class GxuLightTest : public GxDeviceTest {
protected:
  void SetUp() override {
    // The table comes back first, since an initialize entry replaced by an earlier test would
    // otherwise take the next call.
    GxuLightRestoreDefaults();
    GxuLightInitialize();
    GxuLightSetBucketSize(GXULIGHT_DEFAULT_BUCKET);
    GxuLightSetMaxLights(GXULIGHT_MAX_DEVICE);
  }
  void TearDown() override {
    for (HGXULIGHT light : m_lights)
      GxuLightDestroy(light);
    GxuLightShutdown();
  }

  // An enabled light; `tag` goes into its diffuse colour so that a device slot shows which it is.
  HGXULIGHT Add(bool positional, C3Vector position, uint32_t tag) {
    HGXULIGHT light = GxuLightCreate();
    // The fields are written between lock and unlock. The tests look the light up in its cells
    // straight afterwards, with no further call to link it.
    CGxLight* l     = GxuLightLock(light);
    l->m_flags        = CGxLight::F_Enabled | (positional ? CGxLight::F_Positional : 0);
    l->m_position     = position;
    l->m_dirColor     = CImVector(tag);
    GxuLightUnlock(light);
    m_lights.push_back(light);
    return light;
  }

  std::vector<uint32_t> Cells(HGXULIGHT light) {
    // Without buffers the call only returns the number of links, which sizes the vector for the
    // second call.
    std::vector<uint32_t> keys(GxuLightDefaultLinks(light, nullptr, nullptr, 0));
    GxuLightDefaultLinks(light, keys.data(), nullptr, (uint32_t)keys.size());
    return keys;
  }

  // The tags of the enabled device lights, slot by slot.
  std::vector<uint32_t> DeviceTags() {
    std::vector<uint32_t> tags;
    for (uint32_t i = 0; i < Gx_MaxLights; ++i) {
      CGxLight l;
      GxLightGet(i, &l);
      // Disabled slots are skipped, so the result shows the order of the loaded lights but not a
      // gap between slots.
      if (l.IsEnabled())
        tags.push_back(l.m_dirColor.Packed());
    }
    return tags;
  }

  // The lights that TearDown destroys. A test that destroys one itself must also take its handle
  // out, or it would be destroyed twice.
  std::vector<HGXULIGHT> m_lights;
};

uint32_t Key(int32_t cx, int32_t cy) { return GxuLightCellKey(cx, cy); }

}  // namespace

// With size 1024, 1024 becomes 0.5 and rounds to 0, 2048 becomes 1.5 and gives 2, and 3072 becomes
// 2.5 and also gives 2. Between multiples, -50 / 16.665 is just below -3, so its floor is -4. NaN
// lands in cell 0, and values too large for an int32_t stop at its limits.
TEST(GxuLightGrid, CellsRoundHalfToEvenAndKeysPackBothAxes) {
  // Between multiples a coordinate's cell is the floor of coordinate / size; an exact multiple k
  // sits at k - 0.5 and rounds to the even neighbour.
  const struct {
    float   coordinate, size;
    int32_t cell;
  } cells[] = {
      {0.0f, 1024, 0},      {-0.0f, 1024, 0},     {1023.9f, 1024, 0},  {1024.0f, 1024, 0},  {1024.1f, 1024, 1},
      {2048.0f, 1024, 2},   {3072.0f, 1024, 2},   {4096.0f, 1024, 4},  {-1.0f, 1024, -1},   {-1024.0f, 1024, -2},
      {-1023.9f, 1024, -1}, {-2048.0f, 1024, -2}, {-3072.0f, 1024, -4}, {50.0f, 16.665f, 3}, {-50.0f, 16.665f, -4},
      {std::numeric_limits<float>::quiet_NaN(), 1024, 0}, {1e30f, 1024, INT32_MAX}, {-1e30f, 1024, INT32_MIN},
  };
  for (const auto& c : cells)
    EXPECT_EQ(GxuLightCellOf(c.coordinate, c.size), c.cell) << c.coordinate << " / " << c.size;
  const struct {
    int32_t  cx, cy;
    // cx fills the low 16 bits and cy the high 16, so (1, -2) packs 0x0001 under 0xFFFE. Higher
    // bits of an axis are lost: 0x12345 gives the same key as 0x2345.
    uint32_t key;
  } keys[] = {
      {0, 0, 0}, {-1, -1, 0xFFFFFFFF}, {0, -1, 0xFFFF0000}, {-1, 0, 0x0000FFFF}, {1, -2, 0xFFFE0001},
      {-3, 2, 0x0002FFFD}, {0x12345, 1, 0x00012345},
  };
  for (const auto& k : keys)
    EXPECT_EQ(GxuLightCellKey(k.cx, k.cy), k.key) << k.cx << ", " << k.cy;
}

TEST_F(GxuLightTest, DefaultLightAtOriginCoversFourCellsWithItsIntensity) {
  HGXULIGHT light = Add(true, C3Vector(0, 0, 0), 1);
  // r = (1 + 1) * 20 / 0.7: rows of y outside, x inside.
  EXPECT_EQ(Cells(light), (std::vector<uint32_t>{Key(-1, -1), Key(0, -1), Key(-1, 0), Key(0, 0)}));
  float intensity[4];
  ASSERT_EQ(GxuLightDefaultLinks(light, nullptr, intensity, 4), 4u);
  // r is about 57.1. A cell's centre is 512 away on both axes, and r enters the distance as a
  // third leg, which makes d about 726.3 and the intensity about 1.00006. The four centres lie
  // equally far from the origin, so one value serves them all. The constants are widened from
  // float to keep their float rounding.
  double r = 2.0 * 20.0 / (double)0.7f, d = std::sqrt(512.0 * 512.0 * 2 + r * r);
  float  expected = (float)(1.0 / ((double)0.03f * d * d + (double)0.7f * d + 1.0) + 1.0);
  for (float i : intensity)
    EXPECT_FLOAT_EQ(i, expected);
  EXPECT_EQ(GxuLightDefaultStats().buckets, 4u);
}

TEST_F(GxuLightTest, EnablingThroughTheTableRelinks) {
  HGXULIGHT light = Add(true, C3Vector(100, 100, 0), 1);
  // An enabled light reads as -1 and not 1, so a caller has to test for nonzero.
  EXPECT_EQ(GxuLightIsEnabled(light), -1);
  GxuLightEnable(light, 2);   // bit 0 clear
  EXPECT_EQ(GxuLightIsEnabled(light), 0);
  EXPECT_TRUE(Cells(light).empty());
  EXPECT_EQ(GxuLightDefaultStats().buckets, 0u);   // emptied buckets are deleted
  GxuLightEnable(light, 1);
  EXPECT_EQ(Cells(light), (std::vector<uint32_t>{Key(0, 0)}));
  // A directional light goes on the global list, in no bucket.
  HGXULIGHT sun = Add(false, C3Vector(0, 0, -1), 2);
  // UINT32_MAX is also the key of cell (-1, -1), so the count of global links below is what tells
  // the two apart.
  EXPECT_EQ(Cells(sun), (std::vector<uint32_t>{UINT32_MAX}));
  EXPECT_EQ(GxuLightDefaultStats().globalLinks, 1u);
}

TEST_F(GxuLightTest, SelectionLoadsGlobalLightsThenTheStrongestOfTheCell) {
  for (uint32_t i = 0; i < 3; ++i)
    Add(false, C3Vector(0, 0, -1), 0x100 + i);
  // Strength falls with the distance from the cell's centre (512, 512); rank 0 is the nearest.
  const uint32_t rank[7] = {3, 6, 0, 5, 1, 4, 2};
  for (uint32_t r : rank)
    Add(true, C3Vector(512.0f - 30.0f * (float)r, 512, 0), r);
  uint32_t selections = GxuLightDefaultStats().selections;
  GxuLightSetDeviceLights(nullptr, 8, C3Vector(500, 500, 0));
  // The three global lights take the first slots and leave five of the eight, so ranks 5 and 6 are
  // dropped.
  EXPECT_EQ(DeviceTags(), (std::vector<uint32_t>{0x100, 0x101, 0x102, 0, 1, 2, 3, 4}));
  // A place whose cell holds no light gets the global lights only.
  GxuLightSetDeviceLights(nullptr, 8, C3Vector(5000, 5000, 0));
  EXPECT_EQ(DeviceTags(), (std::vector<uint32_t>{0x100, 0x101, 0x102}));
  EXPECT_EQ(GxuLightDefaultStats().selections, selections + 2);
}

TEST_F(GxuLightTest, PositionsArePassedRelativeToTheOrigin) {
  Add(true, C3Vector(300, 400, 50), 1);
  C3Vector origin(100, 100, 10);
  // The place that picks the cell is given in world coordinates, while the loaded position has the
  // origin taken off: 300 - 100, 400 - 100 and 50 - 10.
  GxuLightSetDeviceLights(&origin, 8, C3Vector(300, 400, 0));
  CGxLight l;
  GxLightGet(0, &l);
  EXPECT_EQ(l.m_position, C3Vector(200, 300, 40));
}

TEST_F(GxuLightTest, NoLiveLightsLeavesTheDeviceUntouched) {
  CGxLight mark;
  mark.m_flags    = CGxLight::F_Enabled;
  mark.m_dirColor = CImVector(0x1234u);
  GxLightSet(5, &mark, C3Vector(0, 0, 0));
  // The flag is cleared by hand so that the zero found below proves that the call did not write
  // the slot.
  Dev().m_hwLights.m_lightDirty[5] = 0;
  uint32_t selections = GxuLightDefaultStats().selections;
  GxuLightSetDeviceLights(nullptr, 8, C3Vector(0, 0, 0));
  CGxLight l;
  GxLightGet(5, &l);
  EXPECT_TRUE(l.IsEnabled());
  EXPECT_EQ(l.m_dirColor.Packed(), 0x1234u);
  EXPECT_EQ(Dev().m_hwLights.m_lightDirty[5], 0u);
  // With no live light the call returns without counting a selection, unlike a call that finds
  // only global lights.
  EXPECT_EQ(GxuLightDefaultStats().selections, selections);
}

TEST_F(GxuLightTest, MaxLightsKeepsAtMostEight) {
  // Values up to 8 are kept, zero included, and larger ones are cut to 8.
  const uint32_t cases[][2] = {{0, 0}, {7, 7}, {8, 8}, {20, 8}, {UINT32_MAX, 8}};
  for (const auto& c : cases) {
    GxuLightSetMaxLights(c[0]);
    EXPECT_EQ(GxuLightDefaultStats().maxLights, c[1]) << c[0];
  }
}

TEST_F(GxuLightTest, NineDirectionalLightsLoadTheFirstEight) {
  for (uint32_t i = 0; i < 9; ++i)
    Add(false, C3Vector(0, 0, -1), 0x200 + i);
  GxuLightSetDeviceLights(nullptr, 8, C3Vector(0, 0, 0));
  // Global lights load in the order of their creation, so the ninth, 0x208, finds no slot.
  EXPECT_EQ(DeviceTags(), (std::vector<uint32_t>{0x200, 0x201, 0x202, 0x203, 0x204, 0x205, 0x206, 0x207}));
}

TEST_F(GxuLightTest, RadiusReachesAtMostSixtyFourCellsEachWay) {
  const struct {
    float ambient, linear;
  } cases[] = {
      {1.0f, 1e-9f},                                     // a near-zero attenuation
      {std::numeric_limits<float>::quiet_NaN(), 0.7f},   // a radius that is not a number
      {std::numeric_limits<float>::infinity(), 0.7f},
  };
  for (const auto& c : cases) {
    HGXULIGHT light = Add(true, C3Vector(0, 0, 0), 1);
    CGxLight* l     = GxuLightLock(light);
    l->m_ambIntensity      = c.ambient;
    l->m_linearAttenuation = c.linear;
    GxuLightUnlock(light);
    std::vector<uint32_t> cells = Cells(light);
    // This must stop the test on a mismatch, because front and back may not be called on an empty
    // vector.
    ASSERT_EQ(cells.size(), 64u * 64u) << c.ambient << ", " << c.linear;
    EXPECT_EQ(cells.front(), Key(-32, -32));
    EXPECT_EQ(cells.back(), Key(31, 31));
    GxuLightEnable(light, 0);
  }
  // Bucket size 16.665 (the client's): the default light spans 8 x 8 cells around its own.
  GxuLightSetBucketSize(16.665f);
  HGXULIGHT light = Add(true, C3Vector(0, 0, 0), 1);
  // The radius of 57.1 is 3.43 cells, so the light spans cells -4 to 3 on each axis.
  EXPECT_EQ(Cells(light).size(), 8u * 8u);
  EXPECT_FLOAT_EQ(GxuLightGetBucketSize(), 16.665f);
}

TEST_F(GxuLightTest, DestroyedLightsAreReusedWithDefaults) {
  HGXULIGHT first = Add(true, C3Vector(0, 0, 0), 1);
  GxuLightDestroy(first);
  // The destroyed handle leaves the list here, because the next create returns the same one and
  // TearDown would otherwise see it twice.
  m_lights.clear();
  EXPECT_EQ(GxuLightDefaultStats().liveLights, 0u);
  EXPECT_EQ(GxuLightDefaultStats().buckets, 0u);
  HGXULIGHT again = GxuLightCreate();
  m_lights.push_back(again);
  EXPECT_EQ(again, first);
  CGxLight* l = GxuLightLock(again);
  EXPECT_EQ(l->m_flags, 0u);
  EXPECT_EQ(l->m_dirColor.Packed(), CGxLight().m_dirColor.Packed());
  GxuLightUnlock(again);
  // A new light has no flags set and so is not enabled, which keeps it out of every cell.
  EXPECT_TRUE(Cells(again).empty());
}

namespace {

int       s_calls;
void      CountingInitialize() { ++s_calls; }
float     FixedBucket()        { return 7.0f; }

}  // namespace

TEST_F(GxuLightTest, SetCallbacksReplacesOnlyTheGivenEntries) {
  s_calls = 0;
  GxuLightSetCallbacks(CountingInitialize, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, FixedBucket, nullptr, nullptr);
  GxuLightInitialize();
  EXPECT_EQ(s_calls, 1);
  EXPECT_EQ(GxuLightGetBucketSize(), 7.0f);
  HGXULIGHT light = Add(true, C3Vector(0, 0, 0), 1);   // the default create is still in place
  // Four cells show that the default manager still links with its own size of 1024. With the 7.0f
  // that the replaced entry reports, the same light would cover 18 x 18.
  EXPECT_EQ(Cells(light).size(), 4u);
  GxuLightRestoreDefaults();
  EXPECT_EQ(GxuLightGetBucketSize(), GXULIGHT_DEFAULT_BUCKET);
}

TEST(GxuLightDeathTest, GuardsNameTheirExpression) {
  // This style runs the test program again for each death, so the child does not depend on the
  // state or threads of the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char*           text;
    std::function<void()> call;
  };
  // NaN fails the same guard as zero because the comparison is written as greater than zero, which
  // is false for NaN.
  const Case cases[] = {
      {"bucketSize > 0.0f", [] { GxuLightSetBucketSize(0.0f); }},
      {"bucketSize > 0.0f", [] { GxuLightSetBucketSize(std::numeric_limits<float>::quiet_NaN()); }},
      {"light", [] { GxuLightLock(nullptr); }},
      {"light", [] { GxuLightDestroy(nullptr); }},
      {"light->m_lockCount != 0", [] { GxuLightUnlock(GxuLightCreate()); }},
      {"!CGxuLight::s_lights.Head()", [] { GxuLightCreate(); GxuLightShutdown(); }},
  };
  for (const Case& c : cases)
    EXPECT_DEATH(
        {
          CGxTestDeviceScope scope;
          GxuLightRestoreDefaults();
          c.call();
        },
        Literally(c.text))
        << c.text;
}
