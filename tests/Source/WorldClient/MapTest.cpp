// The terrain module's start-up and shut-down on the recording device: the shader switches from
// the files present and the render flags, the map texture loader's flags, and the texture memory.
#include "WorldClient/Map.h"

#include "MapServices.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "TestSupport.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/World.h"
#include "WorldFixture.h"
#include "YFile2.h"
#include "gx/CGxBuf.h"
#include "gx/CGxShader.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out += (char)(v >> (8 * i));
}

// A pixel shader file with the same block (no first-list parameters, "layerMask" in the second,
// some code) for every target.
std::string ShaderFile() {
  std::string block;
  Put32(block, 0);
  Put32(block, 1);
  std::string name = "layerMask";
  name.resize(32, '\0');
  block += name;
  Put32(block, CGxShaderParam::Type_Vector4);
  Put32(block, 2);
  Put32(block, 0);
  block.append(60, '\0');
  std::string code = "terrain code";
  Put32(block, (uint32_t)code.size());
  block += code;
  std::string file;
  Put32(file, GX_PXS_PIXEL_MAGIC);
  Put32(file, GX_PXS_VERSION);
  uint32_t offset = 8 + 8 * GX_PXS_PIXEL_TARGETS;
  for (uint32_t t = 0; t < GX_PXS_PIXEL_TARGETS; ++t) {
    Put32(file, offset + t * (uint32_t)block.size());
    Put32(file, (uint32_t)block.size());
  }
  for (uint32_t t = 0; t < GX_PXS_PIXEL_TARGETS; ++t)
    file += block;
  return file;
}

class MapTest : public testing::Test {
protected:
  void SetUp() override {
    m_device->m_caps.m_pixelShaderTarget    = CGxPixelShader::Target_nvrc;
    m_device->m_caps.m_texFilterAnisotropic = 1;
    m_device->m_caps.m_maxTexAnisotropy     = 16;
    MapTestStartServices(m_dir.Path().c_str());
    CWorld::renderFlags = 0;
  }
  void TearDown() override {
    MapTestStopServices();
    YFileDestroy();
    CWorld::renderFlags = 0;
  }
  void Write(std::string rel, const std::string& bytes) {
    for (char& c : rel)
      c = c == '\\' ? '/' : c;
    std::filesystem::path path = m_dir.File(rel);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    YFileRescanBaseDir();
  }
  void WriteTexture(const char* name) {
    tex_test::Bytes bytes = tex_test::Pxp(tex_test::PxpArgb8888(8, 8, false, [](uint32_t, uint32_t, uint32_t) {
      return 0xFF808080u;
    }));
    Write(name, std::string(bytes.begin(), bytes.end()));
  }

  WorldDeviceScope m_device;
  TempDir          m_dir;
};

TEST_F(MapTest, ShaderSwitchesFollowFlagsAndFiles) {
  struct Row {
    const char* missing;   // a shader file left out, or null
    uint32_t    flags;
    bool        terrain, specular, ocean;
  } rows[] = {
      {nullptr, 0x18000000, true, true, true},
      {nullptr, 0x08000000, false, false, false},   // bit 28 clear although all five loaded
      {nullptr, 0x10000000, true, false, false},
      {"UTerrain", 0x18000000, false, true, true},
      {"Terrain", 0x10000000, false, false, false},
      {"SpecUTerrain", 0x18000000, true, false, true},
      {"SpecTerrain", 0x18000000, true, false, true},
      {"Ocean0", 0x18000000, true, true, false},
  };
  const char* const terrain[CMap::Shaders] = {"SpecTerrain", "Terrain", "SpecUTerrain", "UTerrain"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.missing ? row.missing : "all");
    std::filesystem::remove_all(m_dir.File("Shaders"));
    for (const char* name : {"SpecTerrain", "Terrain", "SpecUTerrain", "UTerrain", "Ocean0"})
      if (!row.missing || std::string(row.missing) != name)
        Write(std::string("Shaders\\Pixel\\") + name + ".pxs", ShaderFile());
    CMap::Initialize();
    for (uint32_t i = 0; i < CMap::Shaders; ++i) {
      bool present = !row.missing || std::string(row.missing) != terrain[i];
      ASSERT_NE(CMap::shaders[i], nullptr);
      EXPECT_EQ(CMap::layerMask[i] != nullptr, present) << i;
    }
    CMap::ChooseTerrainShaders(row.flags);
    EXPECT_EQ(CMap::EnableTerrainShader(), row.terrain);
    EXPECT_EQ(CMap::EnableSpecularTerrain(), row.specular);
    EXPECT_EQ(CMap::EnableOceanShader(), row.ocean);
    // The water passes' shader: the ocean's, under the same two flags.
    EXPECT_EQ(MapWaterSpecularShader() != nullptr, row.ocean);
    if (row.ocean) {
      EXPECT_EQ(MapWaterSpecularShader(), MapWaterOceanShader());
    }
    CMap::Shutdown();
    EXPECT_EQ(MapWaterSpecularShader(), nullptr);
    for (CGxPixelShader* shader : CMap::shaders)
      EXPECT_EQ(shader, nullptr);
  }
}

TEST_F(MapTest, StartUpSetsTheModuleState) {
  CMap::nextUniqueId = 7;
  CMap::queryStamp   = 9;
  CMap::Initialize();
  EXPECT_EQ(CMap::nextUniqueId, -2);
  EXPECT_EQ(CMap::queryStamp, 0u);
  EXPECT_EQ(CMap::squareList.Count(), 2048u);
  EXPECT_EQ(CMap::squareCount, 0u);
  EXPECT_FALSE(CMap::bActive);
  ASSERT_NE(CMap::gxBufDynLowDetail, nullptr);
  EXPECT_EQ(CMap::gxBufDynLowDetail->m_writeFreq, 3u);
  EXPECT_EQ(CMap::gxBufDynLowDetail->m_vbFormat, 7u);
  EXPECT_EQ(CMap::gxBufDynLowDetail->m_numVertices, 545u);
  EXPECT_EQ(CMap::gxBufDynLowDetail->m_numIndices, 3072u);
  // Shut-down refuses records still in use.
  CMapArea* area = MapMemAllocArea();
  EXPECT_DEATH(CMap::Shutdown(), "areaList.Head\\(\\) == 0");
  MapMemFreeArea(area);
  CMap::Shutdown();
  EXPECT_EQ(CMap::gxBufDynLowDetail, nullptr);
}

TEST_F(MapTest, LoadTextureFiltersFromTheRenderFlags) {
  WriteTexture("Tileset\\Grass.pxp");
  struct Row {
    uint32_t flags, filter;
  } rows[] = {{0x80800000u, 4}, {0x00800000u, 3}, {0, 2}};
  CWorld::anisotropy = 8;
  for (const Row& row : rows) {
    CWorld::renderFlags = row.flags;
    HTEXTURE texture    = CMap::LoadTexture("Tileset\\Grass.pxp");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->gxFlags.m_filter, row.filter) << row.flags;
    EXPECT_EQ(texture->gxFlags.m_wrapU, 1u);
    EXPECT_EQ(texture->gxFlags.m_wrapV, 1u);
    EXPECT_EQ(texture->gxFlags.m_maxAnisotropy, 8u);
    HandleClose(texture);
  }
  EXPECT_DEATH(CMap::LoadTexture("Tileset\\Missing.pxp"), "Failed to load texture: Tileset.Missing\\.pxp");
}

TEST_F(MapTest, TextureMemoryFollowsTheSettings) {
  CMap::Initialize();
  CMapArea*  area   = MapMemAllocArea();
  CMapChunk* chunks[2];
  for (CMapChunk*& chunk : chunks)
    chunk = MapMemAllocChunk();
  CMap::areaTable[33 * 64 + 31] = area;
  area->chunkTable[0]           = chunks[0];
  area->chunkTable[255]         = chunks[1];
  int shadow                    = 0;
  chunks[0]->shadowGxTexture    = reinterpret_cast<CGxTex*>(&shadow);
  // Two layers with alpha maps and one without.
  for (uint32_t i = 0; i < 3; ++i) {
    CChunkLayer* layer = MapMemAllocChunkLayer();
    layer->flags       = i < 2 ? 0x100 : 0x0FF;
    chunks[1]->layers[chunks[1]->nLayers++] = layer;
  }
  struct Row {
    uint32_t shadowLevel, alphaLevel, bytes;
  } rows[] = {{1, 1, 2048 * 3}, {0, 1, 8192 + 2 * 2048}, {1, 0, 2048 + 2 * 8192}, {0, 0, 8192 * 3}};
  for (const Row& row : rows) {
    CWorld::shadowLevel = row.shadowLevel;
    CWorld::alphaLevel  = row.alphaLevel;
    EXPECT_EQ(CMap::ComputeTextureMemory(), row.bytes) << row.shadowLevel << row.alphaLevel;
  }
  chunks[0]->shadowGxTexture = nullptr;
  for (uint32_t i = 0; i < chunks[1]->nLayers; ++i)
    MapMemFreeChunkLayer(chunks[1]->layers[i]);
  chunks[1]->nLayers = 0;
  for (CMapChunk* chunk : chunks)
    MapMemFreeChunk(chunk);
  CMap::areaTable[33 * 64 + 31] = nullptr;
  MapMemFreeArea(area);
  CMap::Shutdown();
  CWorld::shadowLevel = 1;
  CWorld::alphaLevel  = 1;
}

}  // namespace
