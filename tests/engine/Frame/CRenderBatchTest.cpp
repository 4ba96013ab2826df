// Batched drawing: the order of levels, layers and entries, the states a batch sets, and the
// colour a region hands over for its frame's alpha.
#include "FrameTestSupport.h"

#include "Frame/CRenderBatch.h"
#include "Frame/CSimpleRegion.h"
#include "gx/Test/CGxDeviceTest.h"

#include <string>

using NQuillan::C2Vector;
using NQuillan::C3Vector;

namespace {

// The test device with a journal of draws: the states in force at each draw and whether the
// vertices came with a colour array.
struct JournalDevice : CGxDeviceTest {
  struct Draw {
    int32_t blend;
    void*   texture;
    bool    colour;
  };
  void PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                    uint32_t normalStride, const NQuillan::CImVector* color, uint32_t colorStride,
                                    const void* bone, uint32_t boneStride, const C2Vector* tex0, uint32_t tex0Stride,
                                    const C2Vector* tex1, uint32_t tex1Stride) override {
    m_colour = color != nullptr;
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(posStride, 12u);
    EXPECT_EQ(normalStride, 0u);
    EXPECT_EQ(colorStride, 0u);
    EXPECT_EQ(tex0Stride, 8u);
    CGxDeviceTest::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                                boneStride, tex0, tex0Stride, tex1, tex1Stride);
  }
  void PrimDrawElements() override {
    int32_t blend = 0;
    void*   texture = nullptr;
    GxRsGet(GxRs_BlendingMode, &blend);
    GxRsGet(GxRs_Texture0, &texture);
    m_draws.push_back({blend, texture, m_colour});
    CGxDeviceTest::PrimDrawElements();
  }
  bool              m_colour = false;
  std::vector<Draw> m_draws;
};

// Installs the journal device as the current one while it lives.
struct JournalScope {
  JournalScope() : m_previous(GxDevTestInstall(&m_device)) { m_device.DeviceCreate((OSWINDOWPROC) nullptr, nullptr); }
  ~JournalScope() {
    m_device.DeviceDestroy();
    GxDevTestInstall(m_previous);
  }
  JournalDevice* operator->() { return &m_device; }
  JournalDevice m_device;
  CGxDevice*    m_previous;
};

std::vector<std::string> g_drawn;
JournalDevice*           g_device = nullptr;

// "+" marks a callback that ran after a quad was drawn.
void Record(void* param) {
  g_drawn.push_back(static_cast<const char*>(param) + std::string(g_device && !g_device->m_draws.empty() ? "+" : ""));
}

void NoTexels(EGxTexCommand, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t*, const void**) {}

// A quad with an optional texture that also adds a named callback.
struct TestRegion : CSimpleRegion {
  TestRegion(CSimpleFrame* frame, uint32_t layer, const char* name, CGxTex* texture = nullptr)
      : CSimpleRegion(frame, layer, true), m_name(name), m_texture(texture) {}
  void Draw(CRenderBatch* batch) override {
    if (m_texture)
      batch->AddBatchedTexture({m_texture, m_position, m_texCoord, m_blend, m_drawColor});
    if (m_name)
      batch->AddCallback(Record, const_cast<char*>(m_name));
  }
  const char* m_name;
  CGxTex*     m_texture;
  uint32_t    m_blend = GxBlend_Opaque;
  C3Vector    m_position[4];
  C2Vector    m_texCoord[4];
};

class CRenderBatchTest : public FrameFixture {
protected:
  void SetUp() override {
    FrameFixture::SetUp();
    g_device = &m_device.m_device;
    g_drawn.clear();
  }
  void TearDown() override {
    FrameFixture::TearDown();
    for (CGxTex* tex : m_textures)
      GxTexDestroy(tex);
    g_device = nullptr;
  }
  CGxTex* Texture() {
    CGxTex* tex = nullptr;
    EXPECT_TRUE(GxTexCreate(8, 8, GxTex_Argb8888, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1), nullptr, NoTexels, &tex));
    m_textures.push_back(tex);
    return tex;
  }
  JournalScope         m_device;
  std::vector<CGxTex*> m_textures;
};

TEST_F(CRenderBatchTest, LevelsThenLayersThenTexturesStringsAndCallbacks) {
  CSimpleFrame* upper = new CSimpleFrame(nullptr);
  CSimpleFrame* lower = new CSimpleFrame(nullptr);
  upper->SetFrameLevel(1, false);
  new TestRegion(upper, DRAWLAYER_BACKGROUND, "1:bg");
  new TestRegion(lower, DRAWLAYER_OVERLAY, "0:overlay");
  new TestRegion(lower, DRAWLAYER_BACKGROUND, "0:bg");
  new TestRegion(lower, DRAWLAYER_BACKGROUND, "0:bg2");
  new TestRegion(lower, DRAWLAYER_HIGHLIGHT, "0:highlight");   // the layer is off until the mouse enters
  new TestRegion(lower, DRAWLAYER_ARTWORK, "0:art", Texture());
  m_top->OnLayerRender();
  // "+": something was sent to the device before the callback ran (the artwork quad).
  EXPECT_EQ(g_drawn, (std::vector<std::string>{"0:bg", "0:bg2", "0:art+", "0:overlay+", "1:bg+"}));

  g_drawn.clear();
  m_top->OnLayerRender();   // nothing changed: the batches are drawn again, not rebuilt
  EXPECT_EQ(g_drawn.size(), 5u);
  lower->EnableDrawLayer(DRAWLAYER_HIGHLIGHT);
  g_drawn.clear();
  m_top->OnLayerRender();
  EXPECT_EQ(g_drawn.back(), "1:bg+");
  EXPECT_EQ(g_drawn[g_drawn.size() - 2], "0:highlight+");
}

TEST_F(CRenderBatchTest, AnEmptyBatchSetsNoStateAndTexturesAreSetOnlyOnChange) {
  CRenderBatch batch;
  m_device->ClearRecords();
  batch.Draw();
  EXPECT_EQ(m_device->m_sent.Count(), 0u);
  EXPECT_EQ(GxRsStackOffset(), 0u);
  EXPECT_TRUE(m_device->m_draws.empty());

  CGxTex* a = Texture();
  CGxTex* b = Texture();
  C3Vector position[4];
  C2Vector coords[4];
  CGxTex* order[] = {b, a, b, a};
  for (CGxTex* tex : order)
    batch.AddBatchedTexture({tex, position, coords, GxBlend_Add, nullptr});
  batch.AddCallback(Record, const_cast<char*>("cb"));
  EXPECT_EQ(batch.Count(), 5u);
  batch.Sort();
  EXPECT_LT((uintptr_t)batch.Textures()[0].texture, (uintptr_t)batch.Textures()[3].texture);
  EXPECT_EQ(batch.Textures()[0].texture, batch.Textures()[1].texture);
  CGxTex* high = (uintptr_t)a > (uintptr_t)b ? a : b;
  batch.AddBatchedTexture({high, position, coords, RENDERBATCH_KEEP_BLEND, nullptr});
  batch.Sort();   // stable: the last record stays behind the other two of its texture
  batch.Draw();
  ASSERT_EQ(m_device->m_draws.size(), 5u);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(m_device->m_draws[i].blend, GxBlend_Add);
  EXPECT_EQ(m_device->m_draws[4].blend, GxBlend_Add);   // mode 8 leaves the state as it was
  EXPECT_EQ(batch.Textures()[4].blendMode, RENDERBATCH_KEEP_BLEND);
  EXPECT_EQ(g_drawn, std::vector<std::string>{"cb+"});
  EXPECT_EQ(GxRsStackOffset(), 0u);   // pushed and popped
  batch.Clear();
  EXPECT_EQ(batch.Count(), 0u);
  EXPECT_TRUE(batch.Textures().empty());
}

TEST_F(CRenderBatchTest, OpaqueWhiteNeedsNoColourUntilTheFrameFadesBelow254) {
  CSimpleFrame* frame  = new CSimpleFrame(nullptr);
  TestRegion*   region = new TestRegion(frame, DRAWLAYER_ARTWORK, nullptr, Texture());
  struct Row {
    uint8_t frameAlpha;
    bool    colour;
  } rows[] = {{255, false}, {254, false}, {253, true}, {128, true}, {255, false}};
  for (const Row& row : rows) {
    frame->SetFrameAlpha(row.frameAlpha);
    EXPECT_EQ(region->m_drawColor != nullptr, row.colour) << (int)row.frameAlpha;
    m_top->OnLayerRender();
    const CRenderBatch& batch = m_top->GetStrata(FRAME_STRATA_MEDIUM)->levels[0]->batches[DRAWLAYER_ARTWORK];
    ASSERT_EQ(batch.Textures().size(), 1u);
    EXPECT_EQ(batch.Textures()[0].color != nullptr, row.colour) << (int)row.frameAlpha;
  }
  frame->SetFrameAlpha(128);
  region->SetVertexColor(NQuillan::CImVector(128, 255, 0, 0));
  EXPECT_EQ(region->m_color.a, 64);   // floor(128 x 128 / 255)
  NQuillan::CImVector set;
  region->GetVertexColor(&set);
  EXPECT_EQ(set.Packed(), 0x80FF0000u);   // what was set, not the faded alpha

  // The last draw of each alpha: 254 opaque without colour, 253 alpha-blended with one colour.
  region->SetVertexColor(NQuillan::CImVector(255, 255, 255, 255));
  for (uint8_t alpha : {254, 253}) {
    frame->SetFrameAlpha(alpha);
    m_device->m_draws.clear();
    m_top->OnLayerRender();
    ASSERT_EQ(m_device->m_draws.size(), 1u);
    EXPECT_EQ(m_device->m_draws[0].colour, alpha == 253);
    EXPECT_EQ(m_device->m_draws[0].blend, alpha == 253 ? GxBlend_Alpha : GxBlend_Opaque);
    EXPECT_EQ(m_device->m_draws[0].texture, (void*)m_textures[0]);
  }
}

}  // namespace
