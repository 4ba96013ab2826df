// Test needs a display
// Chunk drawing on the OpenGL device under a private X server (tools/with-display): a flat
// generated map whose chunks carry one solid-colour layer, loaded through the world and drawn from
// above as the world's chunk pass draws it, read back from the frame.
#include "engine/gx/GxGlTestSupport.h"

#include "Common/MapDefs.h"
#include "MapGen.h"
#include "MapServices.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "TestSupport.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "YFile2.h"
#include "gx/GxApi.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t W = 320, H = 240;
constexpr float    kChunk = 33.333332f;

class MapChunkRenderGlTest : public testing::Test {
protected:
  void SetUp() override {
    GxTestCreateGlDevice(&m_device, W, H);
    if (!m_device)
      return;
    WriteMap();
    MapTestStartServices(m_dir.Path().c_str());
    CWorld::renderFlags = 0;
    CMap::Initialize();
  }
  void TearDown() override {
    if (!m_device)
      return;
    if (CMap::bActive)
      MapUnload();
    CMap::Shutdown();
    g_mapLoadSynchronous = 0;
    MapTestStopServices();
    GxDevDestroy(m_device);
    YFileSetBasePath("");
    YFileRescanBaseDir();
  }
  void Put(const std::string& rel, const MapGenBytes& bytes) {
    std::filesystem::path path = m_dir.File(rel);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }
  // Area (31, 31) of flat chunks at z = 0, each with the one layer "Tileset\Solid.pxp".
  void WriteMap() {
    MapGenTable t;
    MapGenArea& a = t.areas[31 * 64 + 31];
    a.textures    = {"Tileset\\Solid.pxp"};
    for (uint32_t r = 0; r < 16; ++r)
      for (uint32_t c = 0; c < 16; ++c) {
        MapGenChunk chunk = MapGenFlatChunk(r, c, 0.0f);
        chunk.layers.push_back(MapGenLayer{});
        a.chunks[r * 16 + c] = chunk;
      }
    Put("World/Maps/M/M.qdt", MapGenWriteTable(t).bytes);
    Put("Tileset/Solid.pxp", tex_test::Pxp(tex_test::PxpArgb8888(16, 16, true, [](uint32_t, uint32_t, uint32_t) {
          return kColor;
        })));
  }
  // The chunk in the middle of the area, seen straight down over a 40 x 30 unit view.
  CImVector DrawFromAbove() {
    CMapArea* area = CMap::areaTable[31 * 64 + 31];
    EXPECT_NE(area, nullptr);
    CMapChunk* chunk = area ? area->chunkTable[8 * 16 + 8] : nullptr;
    EXPECT_NE(chunk, nullptr);
    if (!chunk)
      return CImVector(0u);
    EXPECT_EQ(chunk->nLayers, 1u);
    if (chunk->nLayers && chunk->layers[0])
      TextureGetGxTex(chunk->layers[0]->texture, 1, nullptr);   // on the device before the draw
    chunk->distance = 20.0f;
    C3Vector centre = chunk->origin - C3Vector(kChunk / 2, kChunk / 2, 0.0f);
    C3Vector eye    = centre + C3Vector(0.0f, 0.0f, 40.0f);
    g_worldScene.cameraPos    = eye;
    g_worldScene.cameraTarget = centre;
    C44Matrix world;
    world.d0 = chunk->origin.x - eye.x, world.d1 = chunk->origin.y - eye.y, world.d2 = chunk->origin.z - eye.z;
    GxTestBeginTopDownFrame(CImVector(0xFF, 0, 0, 0));
    GxXformPush(GxXform_World, world);
    chunk->Render();
    GxXformPop(GxXform_World);
    GxRsPop();
    TYGrowableArray<CImVector> pixels;
    EXPECT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
    if (pixels.Count() != W * H)
      return CImVector(0u);
    return pixels[(H / 2) * W + W / 2];
  }

  static constexpr uint32_t kColor = 0xFF2080C0u;   // a, r, g, b
  CGxDevice*                m_device = nullptr;
  TempDir                   m_dir;
};

TEST_F(MapChunkRenderGlTest, AFlatChunkShowsItsLayersColourAtTheCentre) {
  CWorld::SetFarClip(30.0f);
  CWorld::fogEnd             = 1e6f;
  CWorld::textureLodDistance = 200.0f;
  const float at = MAP_CENTER - (31 * 16 + 8.5f) * kChunk;
  CWorld::LoadMap("M", C3Vector(at, at, 10.0f));
  ASSERT_TRUE(CMap::bActive);
  CImVector c = DrawFromAbove();
  EXPECT_NEAR(c.r, 0x20, 2);
  EXPECT_NEAR(c.g, 0x80, 2);
  EXPECT_NEAR(c.b, 0xC0, 2);
  // Beyond the fog end the chunk is drawn untextured: white.
  CWorld::fogEnd = 1.0f;
  c              = DrawFromAbove();
  EXPECT_EQ(c.r, 0xFF);
  EXPECT_EQ(c.g, 0xFF);
  EXPECT_EQ(c.b, 0xFF);
}

}  // namespace
