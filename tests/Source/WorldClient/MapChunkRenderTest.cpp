// Drawing a chunk, journalled on the recording device: the cached and the generated mesh as
// neighbours and holes change, the layer fade, the shading paths and the states left behind,
// and the fill callbacks' vertices and indices.
#include "WorldClient/MapLod.h"

#include "MapFileFixture.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapTexture.h"
#include "WorldClient/WorldHooks.h"
#include "gx/GxRenderState.h"

#include <algorithm>
#include <cstring>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// What each draw saw: the buffer, its batches and the constant colour.
struct Draw {
  // BufRender is not told which buffer it draws, so this is the one locked last. A draw is
  // attributed correctly only if its own lock came just before it.
  CGxBuf*               buf;
  std::vector<CGxBatch> batches;
  uint32_t              color;
  void*                 texture0;
  void*                 texture1;
  void*                 pixelShader;
};

class RenderDevice : public WorldTestDevice {
public:
  std::vector<Draw> draws;
  CGxBuf*           locked = nullptr;

  void BufLock(CGxBuf* buf) override {
    locked = buf;
    WorldTestDevice::BufLock(buf);
  }
  void BufRender(const CGxBatch* batches, uint32_t count) override {
    // The batches are copied because the caller's array need not outlive the call. The states are
    // read here, at the draw, since Render resets some of them before it returns.
    Draw d{locked, std::vector<CGxBatch>(batches, batches + count), 0, nullptr, nullptr, nullptr};
    CImVector c;
    GxRsGet(GxRs_MatDiffuse, &c);
    d.color = c.Packed();
    GxRsGet(GxRs_Texture0, &d.texture0);
    GxRsGet(GxRs_Texture1, &d.texture1);
    GxRsGet(GxRs_PixelShader, &d.pixelShader);
    draws.push_back(d);
    WorldTestDevice::BufRender(batches, count);
  }
};

class MapChunkRenderTest : public MapFileTest {
protected:
  void SetUp() override {
    // The recorder goes in before the base set-up runs, and the device it replaces is kept for
    // TearDown to put back.
    m_previous = GxDevTestInstall(&m_render);
    m_render.DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    m_render.m_caps.m_pixelShaderTarget = CGxPixelShader::Target_nvrc;
    m_render.m_caps.m_maxTextureSize    = 256;
    MapFileTest::SetUp();
    // Installed again so that draws reach the recorder whichever device the base set-up left in
    // place.
    GxDevTestInstall(&m_render);
    WriteTexture("Tileset\\A.pxp");
    m_texture = CMap::LoadTexture("Tileset\\A.pxp");
    TextureGetGxTex(m_texture, 1, nullptr);   // on the device before the first draw
    // Both distances lie far beyond the chunk's 10 units, so a test starts textured and unfaded
    // unless it changes them.
    CWorld::fogEnd             = 1e6f;
    CWorld::textureLodDistance = 200.0f;
    m_chunk = NewChunk(3);
  }
  void TearDown() override {
    // Chunks are freed while the device still exists, because releasing their buffers needs it.
    // The shared texture handle is closed once, after the last chunk that used it.
    FreeChunk(m_chunk);
    for (CMapChunk* n : m_neighbours)
      FreeChunk(n);
    HandleClose(m_texture);
    MapFileTest::TearDown();
    m_render.DeviceDestroy();
    GxDevTestInstall(m_previous);
  }
  CMapChunk* NewChunk(int32_t lod) {
    CMapChunk* c = MapMemAllocChunk();
    for (uint32_t v = 0; v < 145; ++v) {
      // The 145 vertices come in rows of 17: nine on the grid lines, then eight at the cell
      // centres. Vertex 20 is row 1, column 3; vertex 10 is a centre at row 0.5, column 1.5, so at
      // about (-2.08, -6.25).
      uint32_t i = v / 17, k = v % 17;
      float    r = k < 9 ? (float)i : (float)i + 0.5f, col = k < 9 ? (float)k : (float)(k - 9) + 0.5f;
      c->vertices[v] = C3Vector(-r * 4.1666665f, -col * 4.1666665f, 0.0f);
      c->normals[v]  = C3Vector(0.0f, 0.0f, 1.0f);
    }
    c->lod       = lod;
    // No level is cached yet, so the first Render has to fill the chunk's buffer.
    c->cachedLod = -1;
    c->distance  = 10.0f;
    c->holeMask  = 0;
    return c;
  }
  // The link goes one way, from the chunk under test to its neighbour, which is enough because
  // only that chunk is drawn.
  CMapChunk* Neighbour(uint32_t side, int32_t lod) {
    CMapChunk* n = NewChunk(lod);
    m_chunk->neighbours[side] = n;
    m_neighbours.push_back(n);
    return n;
  }
  void AddLayers(uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      CChunkLayer* layer = MapMemAllocChunkLayer();
      // All layers borrow the fixture's one handle without taking a reference of their own, which
      // is why FreeChunk clears it before freeing a layer.
      layer->texture     = m_texture;
      layer->flags       = 0;
      layer->gxTexture   = nullptr;
      m_chunk->layers[i] = layer;
    }
    m_chunk->nLayers = count;
  }
  static void FreeChunk(CMapChunk* c) {
    for (uint32_t i = 0; i < c->nLayers; ++i) {
      c->layers[i]->texture = nullptr;
      MapMemFreeChunkLayer(c->layers[i]);
      c->layers[i] = nullptr;
    }
    c->nLayers = 0;
    if (c->gxBuf)
      MapChunkReleaseBuffer(c->gxBuf);
    c->gxBuf = nullptr;
    for (CMapChunk*& n : c->neighbours)
      n = nullptr;
    MapMemFreeChunk(c);
  }
  std::vector<Draw> Render() {
    m_render.draws.clear();
    m_chunk->Render();
    return m_render.draws;
  }
  // The cached mesh is recognised by the chunk's own buffer and its two batches, the strip and the
  // list. The generated mesh comes from gxBufDyn as a single batch of triangles.
  bool Cached(const std::vector<Draw>& draws) const {
    return !draws.empty() && draws[0].buf == m_chunk->gxBuf && draws[0].batches.size() == 2;
  }

  RenderDevice            m_render;
  CGxDevice*              m_previous = nullptr;
  HTEXTURE                m_texture  = nullptr;
  CMapChunk*              m_chunk    = nullptr;
  std::vector<CMapChunk*> m_neighbours;
};

TEST_F(MapChunkRenderTest, FinerNeighboursAndHolesTakeTheGeneratedMesh) {
  CWorld::renderFlags |= 0x4;
  m_chunk->lod      = 2;
  CMapChunk* side1  = Neighbour(1, 2);
  std::vector<Draw> d = Render();
  ASSERT_TRUE(Cached(d));
  EXPECT_EQ(m_chunk->cachedLod, 2);
  EXPECT_EQ(d[0].batches[0].m_count, MapLodCachedMesh(2).nStrip);
  CGxBuf* own = m_chunk->gxBuf;
  EXPECT_EQ(own->m_fillArg, m_chunk);

  side1->lod = 3;   // finer: the side is split, through the shared buffer
  d          = Render();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].buf, gxBufDyn);
  ASSERT_EQ(d[0].batches.size(), 1u);
  EXPECT_EQ(d[0].batches[0].m_primType, (uint32_t)GxPrim_Triangles);
  // 3u << 8 is 0x300: bits 8 and 9 mark the finer neighbour on side 1, and the last argument says
  // there are no holes.
  EXPECT_EQ(d[0].batches[0].m_count, MapLodGenerateChunk(2, 3u << 8, 0));
  // Changing to the generated mesh gives up the chunk's own buffer, and the marker in cachedLod
  // makes a later return to the same level count as a change.
  EXPECT_EQ(m_chunk->gxBuf, nullptr);
  EXPECT_EQ((uint32_t)m_chunk->cachedLod, MAP_LOD_GENERATED);

  side1->lod = 2;   // back: the cached mesh is filled again
  d          = Render();
  ASSERT_TRUE(Cached(d));
  EXPECT_EQ(m_chunk->cachedLod, 2);
  // The buffer is a new one whose vertices are still to be written, so it must not claim to be
  // valid.
  EXPECT_NE(m_chunk->gxBuf->m_vertexStatus, (uint32_t)GxBufStatus_Valid);

  // The neighbour is back at the same level, so the hole alone must be enough to force the
  // generated mesh.
  m_chunk->holeMask = 0x0010;
  d                 = Render();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].buf, gxBufDyn);
  EXPECT_EQ(d[0].batches[0].m_count, MapLodGenerateChunk(2, 0, 0x0010));
  CWorld::renderFlags &= ~0x4u;
}

TEST_F(MapChunkRenderTest, LayersFadeBeyondTheTextureDistance) {
  AddLayers(3);
  // The fade runs over 64 units: an excess of 32 leaves half of 255, cut to 127, and 63 leaves 255
  // / 64, cut to 3. From 64 on, a single layer is drawn at full alpha.
  struct Row {
    float    excess;
    uint32_t draws;
    uint32_t alpha;
  } rows[] = {{0.0f, 3, 255}, {32.0f, 3, 127}, {63.0f, 3, 3}, {64.0f, 1, 255}, {400.0f, 1, 255}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.excess);
    m_chunk->distance   = CWorld::textureLodDistance + r.excess;
    std::vector<Draw> d = Render();
    ASSERT_EQ(d.size(), r.draws);
    for (const Draw& one : d) {
      EXPECT_EQ(one.color >> 24, r.alpha);
      EXPECT_EQ(one.color & 0xFFFFFF, 0xFFFFFFu);
      EXPECT_NE(one.texture0, nullptr);
    }
  }
}

TEST_F(MapChunkRenderTest, UntexturedWithoutLayersOrBeyondTheFog) {
  std::vector<Draw> d = Render();   // no layers
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].texture0, nullptr);
  EXPECT_EQ(d[0].color, 0xFFFFFFFFu);
  AddLayers(2);
  // The distance equals the fog end exactly, so the boundary already counts as beyond it, and two
  // layers shrink to one untextured draw.
  CWorld::fogEnd = 50.0f;
  m_chunk->distance = 50.0f;
  d = Render();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].texture0, nullptr);
}

// Under the zone debug flag a chunk outside the player's zone draws untextured; the zone test
// comes from the zone debug map above the world, and without it every chunk is in the zone.
TEST_F(MapChunkRenderTest, TheZoneDebugFlagLeavesOtherZonesUntextured) {
  // Static because the zone callbacks are plain function pointers, and a lambda that captures
  // cannot become one.
  static std::vector<C3Vector> s_asked;
  AddLayers(2);
  m_chunk->sphereCenter = C3Vector(100.0f, -200.0f, 5.0f);
  struct Row {
    uint32_t          flags;
    WORLDSAMEZONEPROC sameZone;
    bool              textured;
    size_t            asked;
  } rows[] = {
    {0x40000, nullptr, true, 0},
    {0x40000, [](float x, float y) { s_asked.emplace_back(x, y, 0.0f); return false; }, false, 1},
    {0x40000, [](float x, float y) { s_asked.emplace_back(x, y, 0.0f); return true; }, true, 1},
    {0, [](float x, float y) { s_asked.emplace_back(x, y, 0.0f); return false; }, true, 0},
  };
  uint32_t saved = CWorld::renderFlags;
  for (const Row& r : rows) {
    s_asked.clear();
    CWorld::renderFlags = (saved & ~0x40000u) | r.flags;
    WorldSetZoneDebugSameZone(r.sameZone);
    std::vector<Draw> d = Render();
    // The callback is taken out before the checks, since a failing ASSERT returns at once and
    // would leave it set for later tests.
    WorldSetZoneDebugSameZone(nullptr);
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d[0].texture0 != nullptr, r.textured) << &r - rows;
    ASSERT_EQ(s_asked.size(), r.asked) << &r - rows;
    if (r.asked) {
      EXPECT_EQ(s_asked[0].x, 100.0f);
      EXPECT_EQ(s_asked[0].y, -200.0f);
    }
  }
  CWorld::renderFlags = saved;
}

TEST_F(MapChunkRenderTest, ShadowPassOnlyOnTheFixedPathAndStatesRestored) {
  AddLayers(2);
  CGxTex* shadow           = TextureGetGxTex(m_texture, 1, nullptr);
  m_chunk->shadowGxTexture = shadow;
  CWorld::renderFlags |= 0x40;
  std::vector<Draw> d = Render();
  ASSERT_EQ(d.size(), 3u);   // two layers and the shadow
  EXPECT_EQ(d[2].texture1, shadow);
  EXPECT_EQ(d[2].color, CImVector(CWorld::shadowColor).Packed());
  // The texture stages and the transforms are off again afterwards.
  int32_t gen0 = -1, gen1 = -1, xf0 = -1, xf1 = -1;
  // Starts as a non-null pointer, as the integers start at -1, so the values checked below must
  // really have been read from the device.
  void*   tex1 = &gen0;
  GxRsGet(GxRs_TexGen0, &gen0);
  GxRsGet(GxRs_TexGen1, &gen1);
  GxRsGet(GxRs_TexTransform0, &xf0);
  GxRsGet(GxRs_TexTransform1, &xf1);
  GxRsGet(GxRs_Texture1, &tex1);
  // The OR is zero only if all four states are zero, so one that is still on, or was never read,
  // fails the check.
  EXPECT_EQ(gen0 | gen1 | xf0 | xf1, 0);
  EXPECT_EQ(tex1, nullptr);
  // FreeChunk does not touch the shadow texture, so the borrowed pointer is removed here before
  // the chunk is freed.
  m_chunk->shadowGxTexture = nullptr;
  CWorld::renderFlags &= ~0x40u;
}

// The fill callbacks: the cached level's subset in slot order, then the shared grid and the
// generated indices.
TEST_F(MapChunkRenderTest, FillCallbacksWriteTheChunksVertices) {
  m_chunk->lod = 1;
  const MapLodMesh&     mesh = MapLodCachedMesh(1);
  // Sized for the larger of the two fills: 145 vertices of 24 bytes, and 768 indices for 64 cells
  // of four triangles each. The cached level needs less.
  std::vector<uint8_t>  vtx(145 * 24);
  std::vector<uint16_t> idx(768);
  CGxBufLockRecord      lock{};
  lock.m_vertexAction = GxBufAction_Write;
  lock.m_vertexPtrs[GxVM_Position] = vtx.data();
  lock.m_indexAction  = GxBufAction_Write;
  lock.m_indexPtr     = idx.data();
  CGxBuf buf(GxBWF_Dynamic1, 0, mesh.nVertices, mesh.nStrip + mesh.nList, MapLodFillCached, m_chunk);
  MapLodFillCached(&lock, &buf);
  for (uint32_t s = 0; s < mesh.nVertices; ++s) {
    C3Vector p;
    std::memcpy(&p, &vtx[24 * s], 12);
    // Slot s of the buffer holds chunk vertex source[s], because a coarser level uses only part of
    // the 145 and packs them together.
    EXPECT_EQ(p.x, m_chunk->vertices[mesh.source[s]].x) << s;
    EXPECT_EQ(p.y, m_chunk->vertices[mesh.source[s]].y) << s;
  }
  EXPECT_TRUE(std::equal(mesh.indices, mesh.indices + mesh.nStrip + mesh.nList, idx.begin()));
  // Generated before the buffer is made, because the count sizes it and the fill copies the
  // indices this call leaves in MapLodIndices.
  uint32_t n = MapLodGenerateChunk(1, 0, 0x0001);
  CGxBuf   shared(GxBWF_PerLock, 0, 145, n, MapLodFillShared, m_chunk);
  MapLodFillShared(&lock, &shared);
  C3Vector last;
  // The shared buffer keeps the whole grid in its own order, so vertex 144, the last, starts at
  // byte 3456.
  std::memcpy(&last, &vtx[24 * 144], 12);
  EXPECT_EQ(last.x, m_chunk->vertices[144].x);
  EXPECT_TRUE(std::equal(MapLodIndices(), MapLodIndices() + n, idx.begin()));
}

}  // namespace
