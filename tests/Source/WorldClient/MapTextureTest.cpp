// Chunk textures and buffers: texels from alpha nibbles and shadow bits in both sizes, the shader
// texture's channels, the re-read after the device released the texels, the pools' order and
// counts, and the fixed tables.
#include "WorldClient/MapTexture.h"

#include "MapChunkFixture.h"
#include "gx/Test/CGxDeviceTest.h"

#include <algorithm>
#include <cstring>

namespace {

using MapTextureTest = MapChunkFileTest;

// A 64 x 64 alpha map whose nibble at texel k is k % 16, and a shadow map of every third texel.
MapGenBytes AlphaRamp() {
  MapGenBytes b(2048);
  for (uint32_t k = 0; k < 4096; k += 2)
    b[k / 2] = (uint8_t)((k % 16) | ((k + 1) % 16) << 4);
  return b;
}
MapGenBytes ShadowEveryThird() {
  MapGenBytes b(512, 0);
  for (uint32_t k = 0; k < 4096; ++k)
    if (k % 3 == 0)
      b[k / 8] |= (uint8_t)(1u << (k % 8));
  return b;
}

std::vector<uint32_t> Texels(const CGxDeviceTest::TexelUpload* up) {
  std::vector<uint32_t> out;
  if (!up || up->levels.empty())
    return out;
  out.resize(up->levels[0].bytes.size() / 4);
  std::memcpy(out.data(), up->levels[0].bytes.data(), out.size() * 4);
  return out;
}

}  // namespace

TEST(MapTexels, NibblesAndBitsInBothSizes) {
  MapGenBytes alpha = AlphaRamp(), shadow = ShadowEveryThird();
  std::vector<uint32_t> px(4096);
  uint32_t bits64[32], bits32[32];
  struct Row {
    uint32_t side, r, c;
    uint32_t alpha;    // expected texel
    uint32_t shadow;
  } rows[] = {
      {64, 0, 0, 0x00FFFFFF, 0xFFFFFFFF},  {64, 0, 1, 0x10FFFFFF, 0},
      {64, 0, 15, 0xF0FFFFFF, 0xFFFFFFFF}, {64, 1, 2, (((64 + 2) % 16) * 16u) << 24 | 0xFFFFFF, 0xFFFFFFFF},
      {32, 0, 1, 0x20FFFFFF, 0},           // source texel (0, 2)
      {32, 1, 3, (((128 + 6) % 16) * 16u) << 24 | 0xFFFFFF, 0},   // source (2, 6): 134, not a third
      {32, 3, 3, (((384 + 6) % 16) * 16u) << 24 | 0xFFFFFF, 0xFFFFFFFF},   // source (6, 6): 390
  };
  for (const Row& row : rows) {
    MapBuildAlphaTexels(px.data(), alpha.data(), row.side);
    EXPECT_EQ(px[row.r * row.side + row.c], row.alpha) << row.side << " " << row.r << " " << row.c;
    MapBuildShadowTexels(px.data(), row.side == 64 ? bits64 : bits32, shadow.data(), row.side);
    EXPECT_EQ(px[row.r * row.side + row.c], row.shadow) << row.side << " " << row.r << " " << row.c;
  }
  EXPECT_EQ(0, std::memcmp(bits64, bits32, sizeof(bits64)));
  // Bit c of word r: source texel (2r, 2c).
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t c = 0; c < 32; ++c)
      ASSERT_EQ((bits64[r] >> c) & 1, (128 * r + 2 * c) % 3 == 0 ? 1u : 0u) << r << " " << c;
}

TEST_F(MapTextureTest, AlphaAndShadowTexturesOfAChunk) {
  CWorld::renderFlags = 0x40;
  MapGenChunk c = MapGenFlatChunk(0, 0, 0.0f);
  c.layers      = {MapGenLayer{0, 0, 0, {}}, MapGenLayer{0, 0x100, 0, AlphaRamp()}};
  c.shadow      = ShadowEveryThird();
  for (uint32_t level : {1u, 0u}) {
    SCOPED_TRACE(level);
    // Pooled textures keep the size they were made with: start the module afresh.
    FreeAll();
    CMap::Shutdown();
    CMap::Initialize();
    CWorld::shadowLevel = level;
    CWorld::alphaLevel  = level;
    OpenAreas(MapGenWriteTable(OneArea(c, 0)), {kArea});
    CMapChunk* chunk = LoadNow(kArea, 0, 0);
    ASSERT_EQ(chunk->nLayers, 2u);
    EXPECT_EQ(chunk->layers[0]->gxTexture, nullptr);
    CGxTex* alpha  = chunk->layers[1]->gxTexture;
    CGxTex* shadow = chunk->shadowGxTexture;
    ASSERT_NE(alpha, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(chunk->shaderGxTexture, nullptr);
    uint32_t side = level == 1 ? 32 : 64;
    EXPECT_EQ(alpha->m_width, side);
    EXPECT_EQ(shadow->m_height, side);
    EXPECT_EQ(alpha->m_format, GxTex_Argb4444);
    EXPECT_EQ(alpha->m_dataFormat, GxTex_Argb8888);
    EXPECT_EQ(alpha->m_flags, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1));
    // Uploaded at once; the device's release returned the texels.
    std::vector<uint32_t> a = Texels(m_device->LastTexelUpload(alpha));
    ASSERT_EQ(a.size(), side * side);
    EXPECT_EQ(a[1], 0x10FFFFFFu * (side == 64) + 0x20FFFFFFu * (side == 32));
    EXPECT_EQ(Texels(m_device->LastTexelUpload(shadow))[0], 0xFFFFFFFFu);
    EXPECT_EQ(chunk->layers[1]->tex, nullptr);
    EXPECT_EQ(chunk->shadowTexture, nullptr);
    EXPECT_EQ(chunk->shadowBits[0] & 0x3, 0x1u);   // source (0, 0) and (0, 2)
  }
}

TEST_F(MapTextureTest, ALockAfterTheReleaseReReadsTheRecord) {
  CWorld::renderFlags = 0x40;
  MapGenChunk c = MapGenFlatChunk(0, 0, 0.0f);
  c.layers      = {MapGenLayer{0, 0x100, 0, AlphaRamp()}};
  c.shadow      = ShadowEveryThird();
  OpenAreas(MapGenWriteTable(OneArea(c, 0)), {kArea});
  CMapChunk* chunk = LoadNow(kArea, 0, 0);
  ASSERT_NE(chunk->layers[0]->gxTexture, nullptr);
  for (CGxTex* tex : {chunk->layers[0]->gxTexture, chunk->shadowGxTexture}) {
    std::vector<uint32_t> first = Texels(m_device->LastTexelUpload(tex));
    size_t uploads = m_device->m_texelUploads.size();
    GxTexUpdate(tex, 0, 0, (int32_t)tex->m_width, (int32_t)tex->m_height, 1);
    ASSERT_EQ(m_device->m_texelUploads.size(), uploads + 1);
    EXPECT_EQ(Texels(m_device->LastTexelUpload(tex)), first);
  }
  EXPECT_EQ(chunk->layers[0]->tex, nullptr);
  EXPECT_EQ(chunk->layers[0]->alphaMap, nullptr);
}

TEST_F(MapTextureTest, TheShaderTextureCarriesThreeAlphasAndTheShadow) {
  for (const char* name : {"SpecTerrain", "Terrain", "SpecUTerrain", "UTerrain"})
    Write(std::string("Shaders\\Pixel\\") + name + ".pxs", MapTestShaderFile());
  CMap::Shutdown();
  CMap::Initialize();
  CMap::ChooseTerrainShaders(0x10000000);
  ASSERT_TRUE(CMap::EnableTerrainShader());
  CWorld::renderFlags = 0x40;
  MapGenChunk c = MapGenFlatChunk(0, 0, 0.0f);
  c.layers      = {MapGenLayer{0, 0x100, 0, AlphaRamp()}, MapGenLayer{0, 0x100, 0, AlphaRamp()}};
  c.shadow      = ShadowEveryThird();
  OpenAreas(MapGenWriteTable(OneArea(c, 0)), {kArea});
  CMapChunk* chunk = LoadNow(kArea, 0, 0);
  ASSERT_EQ(chunk->nLayers, 2u);
  EXPECT_EQ(chunk->layers[0]->gxTexture, nullptr);
  EXPECT_EQ(chunk->layers[1]->gxTexture, nullptr);
  EXPECT_EQ(chunk->shadowGxTexture, nullptr);
  ASSERT_NE(chunk->shaderGxTexture, nullptr);
  std::vector<uint32_t> t = Texels(m_device->LastTexelUpload(chunk->shaderGxTexture));
  ASSERT_EQ(t.size(), 32u * 32u);
  // Texel (0, 0): shadowed, layer 1 alpha 0; texel (0, 1) is source (0, 2): lit, alpha 2 * 16.
  EXPECT_EQ(t[0], 0x0000FFFFu);
  EXPECT_EQ(t[1], 0xFF20FFFFu);
  EXPECT_EQ(chunk->shadowBits[0] & 0x3, 0x1u);
}

TEST_F(MapTextureTest, PoolsReturnTexturesInReverseOrderAndCountBuffers) {
  GXTEXCALLBACK none = [](EGxTexCommand, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t*, const void**) {};
  CGxTex* a = MapGetAlphaTexture(nullptr, none);
  CGxTex* b = MapGetAlphaTexture(nullptr, none);
  ASSERT_NE(a, b);
  MapReleaseAlphaTexture(a);
  MapReleaseAlphaTexture(b);
  EXPECT_EQ(MapPooledAlphaTextures(), 2u);
  EXPECT_EQ(MapGetAlphaTexture(nullptr, none), b);
  EXPECT_EQ(MapGetAlphaTexture(nullptr, none), a);
  EXPECT_EQ(MapPooledShadowTextures(), 0u);
  // A parked texture's callback is never to be asked for texels.
  MapReleaseAlphaTexture(a);
  {
    ContinuingReports reports;
    a->m_userFunc(GxTex_Lock, 32, 32, 0, 0, a->m_userArg, nullptr, nullptr);
    ASSERT_EQ(reports.Count(YERR_ASSERTION), 1u);
    EXPECT_EQ(reports.Reports()[0].text, "1");
  }
  MapReleaseAlphaTexture(b);
  uint32_t created = g_gxBufCreateCount;
  CGxBuf*  buf1    = MapChunkGetBuffer(392 + 90);
  CGxBuf*  buf2    = MapChunkGetBuffer(8);
  EXPECT_EQ(g_gxBufCreateCount, created + 2);
  EXPECT_EQ(buf1->m_numVertices, 145u);
  MapChunkReleaseBuffer(buf1);
  CGxBuf* again = MapChunkGetBuffer(100);
  EXPECT_EQ(again, buf1);
  EXPECT_EQ(again->m_numIndices, 100u);
  EXPECT_EQ(g_gxBufCreateCount, created + 2);
  MapChunkReleaseBuffer(buf1);
  MapChunkReleaseBuffer(buf2);
  // The shut-down destroys what the pools hold and finds the counts equal.
  ReportCapture reports;
  CMap::Shutdown();
  EXPECT_EQ(reports.Count(YERR_ASSERTION), 0u);
  EXPECT_EQ(g_gxBufCreateCount, g_gxBufDestroyCount);
  EXPECT_EQ(MapPooledAlphaTextures(), 0u);
  CMap::Initialize();
}

TEST(MapChunkTables, CoordinatesLevelsAndBatches) {
  CGxTestDeviceScope device;
  MapTextureInitialize();
  const MapChunkTables& t = MapChunkGetTables();
  EXPECT_FLOAT_EQ(t.detailTexCoords[17 * 2 + 3].x, 3.0f);
  EXPECT_FLOAT_EQ(t.detailTexCoords[17 * 2 + 3].y, 2.0f);
  EXPECT_FLOAT_EQ(t.detailTexCoords[17 * 2 + 9 + 3].x, 3.5f);
  EXPECT_FLOAT_EQ(t.alphaTexCoords[144].x, 8 * 0.1220703125f);
  EXPECT_FLOAT_EQ(t.alphaTexCoords[9].y, 0.0625f);
  EXPECT_FLOAT_EQ(t.alphaTexCoords[17 + 9].y, 0.0625f + 0.1220703125f);
  const uint32_t counts[4] = {5, 13, 41, 145};
  for (uint32_t l = 0; l < 4; ++l) {
    ASSERT_EQ(t.lodVertexCount[l], counts[l]);
    for (uint32_t k = 0; k < counts[l]; ++k) {
      EXPECT_EQ(t.lodVertices[l][k].slot, k);
      uint16_t v = t.lodVertices[l][k].gridVertex;
      EXPECT_EQ(t.lodAlphaTexCoords[l][k].x, t.alphaTexCoords[v].x);
      EXPECT_EQ(t.lodDetailTexCoords[l][k].y, t.detailTexCoords[v].y);
    }
  }
  EXPECT_EQ(t.lodVertices[0][0].gridVertex, 144);
  EXPECT_EQ(t.lodVertices[0][2].gridVertex, 72);
  const uint32_t batch[4][2] = {{5, 3}, {25, 6}, {69, 48}, {392, 90}};
  for (uint32_t l = 0; l < 4; ++l) {
    const CGxBatch& strip = t.batches[2 * l];
    const CGxBatch& list  = t.batches[2 * l + 1];
    EXPECT_EQ(strip.m_primType, 4u);
    EXPECT_EQ(strip.m_count, batch[l][0]);
    EXPECT_EQ(strip.m_start, 0u);
    EXPECT_EQ(list.m_primType, 3u);
    EXPECT_EQ(list.m_count, batch[l][1]);
    EXPECT_EQ(list.m_start, batch[l][0]);
    EXPECT_EQ(list.m_minIndex, 0xFFFFFFFFu);
  }
  ASSERT_NE(gxBufDyn, nullptr);
  EXPECT_EQ(gxBufDyn->m_writeFreq, 3u);
  EXPECT_EQ(gxBufDyn->m_numIndices, 768u);
  MapTextureShutdown();
}
