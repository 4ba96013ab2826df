// Test needs a display
// The root's drawing on the OpenGL device under a private X server (tools/with-display): a
// rectangle a region's callback draws in interface units lands, read back from the frame, where
// the root's screen projection puts it.
#include "FrameTestSupport.h"

#include "engine/gx/GxGlTestSupport.h"

#include "Frame/CRenderBatch.h"
#include "Frame/CSimpleRegion.h"
#include "gx/GxApi.h"

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t W = 640, H = 480;   // 0.8 x 0.6 interface units: 800 pixels a unit

// Draws an opaque green rectangle from (0.2, 0.15) to (0.6, 0.45) in interface units.
void DrawRectangle(void*) {
  static const C3Vector  position[4] = {{0.2f, 0.15f, 0.0f}, {0.6f, 0.15f, 0.0f}, {0.2f, 0.45f, 0.0f},
                                        {0.6f, 0.45f, 0.0f}};
  static const CImVector color[4]    = {CImVector(0xFF00FF00u), CImVector(0xFF00FF00u), CImVector(0xFF00FF00u),
                                        CImVector(0xFF00FF00u)};
  static const C2Vector  texCoord[4] = {};
  static const C3Vector  normal(0.0f, 0.0f, 1.0f);
  static const uint16_t  indices[4]  = {0, 1, 2, 3};
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  GxRsSet(GxRs_Texture0, static_cast<void*>(nullptr));
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  GxPrimLockVertexPtrs(4, position, sizeof(C3Vector), &normal, 0, color, sizeof(CImVector), nullptr, 0, texCoord,
                       sizeof(C2Vector), nullptr, 0);
  GxPrimIndexDraw(GxPrim_TriangleStrip, 4, indices);
  GxPrimUnlockVertexPtrs();
  GxRsPop();
}

struct RectangleRegion : CSimpleRegion {
  explicit RectangleRegion(CSimpleFrame* frame) : CSimpleRegion(frame, DRAWLAYER_ARTWORK, true) {}
  void Draw(CRenderBatch* batch) override { batch->AddCallback(DrawRectangle, nullptr); }
};

class CRenderBatchGlTest : public FrameFixture {
protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_testDevice = GxDevTestInstall(nullptr);
    GxTestCreateGlDevice(&m_gl, W, H);
    if (!m_gl)
      return;
  }
  void TearDown() override {
    if (m_gl)
      GxDevDestroy(m_gl);
    GxDevTestInstall(m_testDevice);
    FrameFixture::TearDown();
  }
  CGxDevice* m_testDevice = nullptr;
  CGxDevice* m_gl         = nullptr;
};

}  // namespace

TEST_F(CRenderBatchGlTest, ACallbackDrawnRectangleLandsWhereTheRootProjectsIt) {
  new RectangleRegion(new CSimpleFrame(nullptr));
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxSceneSetClearColor(CImVector(0xFF000000u));
  GxSceneClear(3);
  m_top->OnLayerRender();
  TYGrowableArray<CImVector> pixels;
  ASSERT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
  ASSERT_EQ(pixels.Count(), W * H);
  // Pixels, y up: the rectangle covers x 160..480 and y 120..360; a pixel of margin for the edges.
  uint32_t inside = 0, lit = 0, strays = 0;
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x) {
      const CImVector& c = pixels[y * W + x];
      bool green = c.g > 200 && c.r < 40 && c.b < 40;
      if (x > 161 && x < 478 && y > 121 && y < 358) {
        ++inside;
        lit += green;
      } else if ((x < 159 || x > 481 || y < 119 || y > 361) && (c.r > 16 || c.g > 16 || c.b > 16)) {
        ++strays;
      }
    }
  EXPECT_EQ(lit, inside);
  EXPECT_EQ(strays, 0u);
}
