// The sample map's files read back through the readers that draw them: the light file through the
// day and night, the tree through the model loader and the doodad placement, the building's
// textures and batch boxes through the map-object reader, the dominant-layer map through the
// chunk reader, the liquids' frames through the liquid textures, and the mip levels of every
// texture through the texture file reader.
#include "Source/WorldClient/MapFileFixture.h"

#include "Model/Model.h"
#include "PXPFile/Pxp.h"
#include "WorldClient/DayNight.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapObj.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/WorldScene.h"
#include "YStr.h"

#include <cstdlib>
#include <cstring>
#include <string>

using NQuillan::C3Vector;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

const char* const kTree = "World\\Doodads\\Testmap\\Tree.mdl";

uint32_t Brightness(CImVector c) { return (uint32_t)c.r + c.g + c.b; }

class MapGenSampleTest : public MapFileTest {
protected:
  void SetUp() override {
    MapFileTest::SetUp();
    ModelInitialize();
    g_worldScene.cameraLiquid = WORLD_LIQUID_NONE;
    ASSERT_NO_FATAL_FAILURE(LoadSampleMap());
  }
  void TearDown() override {
    AsyncFileReadWaitAll();
    if (CMap::bActive)
      MapUnload();
    ModelCacheClear();
    ModelDestroy();
    MapFileTest::TearDown();
  }
  // The day and night at the map's middle at time of day t.
  static DayNightInfo LightAt(float t) {
    DayNightInfo* info  = DayNightGetInfo();
    info->cameraPos     = C3Vector(0.0f, 0.0f, 10.0f);
    info->cameraForward = C3Vector(1.0f, 0.0f, 0.0f);
    info->farClip       = 1000.0f;
    info->timeOfDay     = t;
    DayNightUpdate();
    return *info;
  }
};

}  // namespace

TEST_F(MapGenSampleTest, TheLightFileGivesADayAndANight) {
  ASSERT_EQ(DayNightLights().Count(), 1u) << "the global light, read by the map load";
  DayNightInfo noon = LightAt(0.5f), night = LightAt(0.0f);
  EXPECT_GT(Brightness(noon.diffuse), 2 * Brightness(night.diffuse));
  EXPECT_GT(Brightness(noon.ambient), Brightness(night.ambient));
  CImVector sky = noon.light.Color(DNW_SKY0), dark = night.light.Color(DNW_SKY0);
  EXPECT_GT(sky.b, sky.r) << "a blue sky by day";
  EXPECT_GT(Brightness(sky), 4 * Brightness(dark));
  // Fog in the file's inches comes out in world units, nearer at night.
  EXPECT_NEAR(noon.fog.end, 800.0f, 0.5f);
  EXPECT_NEAR(noon.fog.start, 320.0f, 0.5f);
  EXPECT_NEAR(night.fog.end, 400.0f, 0.5f);
}

TEST_F(MapGenSampleTest, TheTreeLoadsAsAModelAndStandsItsHeightOnTheHill) {
  CMapDoodadDef* tree = MapDoodadDefList().Head();
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->model, nullptr);
  EXPECT_TRUE(ModelIsLoaded(tree->model, 0));
  // The placement's box comes from the model (the placeholder cube would stand 1 high).
  float ground = CWorld::GetHeight(tree->position.x, tree->position.y);
  EXPECT_NEAR(tree->bbox.min.z, ground, 0.01f);
  EXPECT_NEAR(tree->bbox.max.z, ground + 11.0f, 0.01f);
  // Read afresh: no message, so its texture was found too.
  ModelCacheRemove(kTree);
  CStatus status;
  HMODEL  model = ModelCreate(kTree, nullptr, &status);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(status.Head(), nullptr) << status.Head()->text;
  CAaBox box;
  ASSERT_TRUE(ModelGetBoundingBox(model, &box));
  EXPECT_EQ(box.min, C3Vector(-3.0f, -3.0f, 0.0f));
  EXPECT_EQ(box.max, C3Vector(3.0f, 3.0f, 11.0f));
  HandleClose(model);
}

TEST_F(MapGenSampleTest, TheBuildingsBatchesCarryTheirBoxesAndTextures) {
  CMapObjDef* def = MapMapObjDefList().Head();
  ASSERT_NE(def, nullptr);
  CMapObj* building = def->mapObj;
  ASSERT_TRUE(building && building->IsLoaded());
  uint32_t batches = 0;
  for (uint32_t g = 0; g < 2; ++g) {
    ASSERT_NE(building->GetGroup(g, 1), nullptr);
    if (!building->IsGroupLoaded(g))
      building->LoadGroup(g);
    building->WaitLoadGroup(g);
    CMapObjGroup* group = building->GetGroup(g, 0);
    ASSERT_NE(group, nullptr);
    for (const SMOBatchRange* ranges : {group->lmRanges, group->vlRanges})
      for (int r = 0; r < 4; ++r)
        for (uint32_t b = ranges[r].firstBatch; b < (uint32_t)(ranges[r].firstBatch + ranges[r].batchCount);
             ++b) {
          const SMOBatch& batch = group->batchList[b];
          ++batches;
          // Every vertex drawn lies in the batch's box, so culling a box culls nothing in view.
          for (uint32_t i = batch.startIndex; i < (uint32_t)batch.startIndex + batch.count; ++i) {
            const C3Vector& v = group->vertexList[ranges[r].firstVertex + group->indexList[i]];
            for (int k = 0; k < 3; ++k) {
              EXPECT_LE(batch.bboxMin[k], v[k]) << "group " << g << " batch " << b << " axis " << k;
              EXPECT_GE(batch.bboxMax[k], v[k]) << "group " << g << " batch " << b << " axis " << k;
            }
          }
          // Its material's texture is the sample's, read from its file.
          const SMOMaterial* m = building->GetMaterial(batch.material);
          ASSERT_NE(m, nullptr);
          HTEXTURE tex = building->GetTexture(m->tex1Slot);
          ASSERT_NE(tex, nullptr) << "group " << g << " batch " << b;
          const char* want = batch.material == 0 ? "World\\MapObjects\\Testmap\\Floor.pxp"
                                                  : "World\\MapObjects\\Testmap\\Wall.pxp";
          EXPECT_EQ(YStrCmpI(TextureGetName(tex), want, 260), 0) << TextureGetName(tex);
          AsyncTextureWait(tex);
          uint32_t w = 0, h = 0;
          TextureGetSize(tex, &w, &h);
          EXPECT_EQ(w, 64u);
          EXPECT_EQ(h, 64u);
        }
  }
  EXPECT_EQ(batches, 3u);   // the slab, the floor and the walls
  EXPECT_TRUE(MapTestWarnings().empty()) << MapTestWarnings().front();
}

TEST_F(MapGenSampleTest, TheDirtRulesTheHilltopAndTheGrassItsFoot) {
  // The hill's top lies at the corner of chunk (8, 8) of area (31, 31); three chunks down its
  // slope the dirt layer is still there but thin.
  CMapArea* area = CMap::areaTable[31 * 64 + 31];
  ASSERT_NE(area, nullptr);
  CMapChunk* top = area->chunkTable[8 * 16 + 8];
  CMapChunk* foot = area->chunkTable[11 * 16 + 8];
  ASSERT_TRUE(top && foot);
  ASSERT_EQ(top->nLayers, 2u);
  ASSERT_EQ(foot->nLayers, 2u);
  auto dominant = [](const CMapChunk* c, uint32_t row, uint32_t column) {
    uint32_t word = c->dominantLayers[2 * row] | (uint32_t)c->dominantLayers[2 * row + 1] << 8;
    return word >> (2 * column) & 3;
  };
  EXPECT_EQ(dominant(top, 0, 0), 1u);
  EXPECT_EQ(top->layers[1]->effectId, 1u) << "the layer that grows the clutter";
  for (uint32_t cell = 0; cell < 64; ++cell)
    EXPECT_EQ(dominant(foot, cell / 8, cell % 8), 0u) << "cell " << cell;
}

TEST_F(MapGenSampleTest, TheLakeOceanAndMagmaHaveEveryFrame) {
  for (uint32_t type : {4u, 1u, 6u}) {
    for (uint32_t k = 0; k < 30 && !MapWaterLiquidReady(type); ++k) {
      AsyncFileReadWaitAll();
      MapWaterGetLiquidTexture(type);
    }
    EXPECT_TRUE(MapWaterLiquidReady(type)) << "type " << type;
  }
  EXPECT_TRUE(MapTestWarnings().empty()) << MapTestWarnings().front();
}

TEST_F(MapGenSampleTest, EveryMipLevelIsTheBoxAverageOfTheOneAbove) {
  const char* const names[] = {
      "Tileset\\Testmap\\Grass.pxp",          "Tileset\\Testmap\\Dirt.pxp",
      "World\\Doodads\\Testmap\\Tree.pxp",    "World\\MapObjects\\Testmap\\Wall.pxp",
      "World\\MapObjects\\Testmap\\Floor.pxp", "XTextures\\river\\lake_a.1.pxp",
      "XTextures\\ocean\\ocean_h.1.pxp",      "XTextures\\lava\\lava.1.pxp",
  };
  for (const char* name : names) {
    CPXPFile file;
    ASSERT_TRUE(file.Open(name)) << name;
    ASSERT_TRUE(file.HasMips()) << name;
    uint32_t side = file.Width();
    std::vector<uint32_t> above(side * side);
    void*    pixels = nullptr;
    uint32_t row    = 0;
    ASSERT_TRUE(file.Lock(PIXEL_ARGB8888, 0, &pixels, &row));
    std::memcpy(above.data(), pixels, above.size() * 4);
    file.Unlock(0);
    bool plain = true;
    for (uint32_t p : above)
      plain = plain && p == above[0];
    EXPECT_FALSE(plain) << name << ": level 0 has a pattern";
    for (uint32_t level = 1; side > 1; ++level) {
      side /= 2;
      ASSERT_TRUE(file.Lock(PIXEL_ARGB8888, level, &pixels, &row)) << name << " level " << level;
      const uint32_t*       level0 = static_cast<const uint32_t*>(pixels);
      std::vector<uint32_t> here(level0, level0 + side * side);
      file.Unlock(level);
      for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
          for (uint32_t shift : {0u, 8u, 16u, 24u}) {
            uint32_t sum = 0;
            for (uint32_t k = 0; k < 4; ++k)
              sum += above[(2 * y + k / 2) * side * 2 + 2 * x + k % 2] >> shift & 0xFF;
            int got = (int)(here[y * side + x] >> shift & 0xFF);
            ASSERT_LE(std::abs(got - (int)sum / 4), 1)
                << name << " level " << level << " texel " << x << ", " << y;
          }
      above = here;
    }
  }
  // The liquids move: one frame is not the next.
  CPXPFile first, second;
  ASSERT_TRUE(first.Open("XTextures\\river\\lake_a.1.pxp"));
  void*    a   = nullptr;
  uint32_t row = 0;
  ASSERT_TRUE(first.Lock(PIXEL_ARGB8888, 0, &a, &row));
  std::vector<uint8_t> frame1(static_cast<uint8_t*>(a), static_cast<uint8_t*>(a) + 32 * 32 * 4);
  first.Unlock(0);
  ASSERT_TRUE(second.Open("XTextures\\river\\lake_a.2.pxp"));
  ASSERT_TRUE(second.Lock(PIXEL_ARGB8888, 0, &a, &row));
  EXPECT_NE(std::memcmp(frame1.data(), a, frame1.size()), 0);
  second.Unlock(0);
}

// Two chunks give a vertex on their shared border the same height, bit for bit, so the drawn
// ground has no cracks there.
TEST(MapGenSample, NeighbouringChunksShareTheirBorderHeights) {
  MapGenTable table = MapGenSampleTable();
  auto chunkAt = [&table](uint32_t gr, uint32_t gc) -> const MapGenChunk* {
    auto area = table.areas.find((gr / 16) * 64 + gc / 16);
    if (area == table.areas.end())
      return nullptr;
    auto chunk = area->second.chunks.find((gr % 16) * 16 + gc % 16);
    return chunk == area->second.chunks.end() ? nullptr : &chunk->second;
  };
  uint32_t pairs = 0, differ = 0;
  for (const auto& [areaKey, area] : table.areas)
    for (const auto& [chunkKey, c] : area.chunks) {
      uint32_t gr = areaKey / 64 * 16 + chunkKey / 16, gc = areaKey % 64 * 16 + chunkKey % 16;
      const MapGenChunk* below = chunkAt(gr + 1, gc);   // its first row of vertices is c's last
      const MapGenChunk* right = chunkAt(gr, gc + 1);   // its first column is c's last
      for (uint32_t k = 0; k < 9; ++k) {
        if (below) {
          ++pairs;
          differ += std::memcmp(&c.heights[8 * 9 + k], &below->heights[k], sizeof(float)) != 0;
        }
        if (right) {
          ++pairs;
          differ += std::memcmp(&c.heights[k * 9 + 8], &right->heights[k * 9], sizeof(float)) != 0;
        }
      }
    }
  EXPECT_GT(pairs, 1000u);
  EXPECT_EQ(differ, 0u) << "of " << pairs << " shared border vertices";
}
