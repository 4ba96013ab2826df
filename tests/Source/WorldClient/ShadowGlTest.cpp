// Test needs a display
// A projected blob on the OpenGL device under a private X server (tools/with-display): one flat
// ground batch seen straight down, a blob with transparent edges projected into a box over its
// middle, read back from the frame.
#include "engine/gx/GxGlTestSupport.h"

#include "WorldClient/Shadow.h"
#include "WorldClient/World.h"
#include "gx/GxApi.h"

#include <gtest/gtest.h>

#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t W = 320, H = 240;   // 40 x 30 units of ground

// Ground from (-20, -15) to (20, 15) at z 0: two triangles.
C44Matrix      s_identity;
const C3Vector s_vertices[4] = {{-20, -15, 0}, {20, -15, 0}, {20, 15, 0}, {-20, 15, 0}};
const uint16_t s_indices[6]  = {0, 1, 2, 0, 2, 3};
const C3Vector s_eye(0.0f, 0.0f, 40.0f);

bool Query(const CAaBox&, uint32_t) {
  CWorldBatch* b    = CWorld::AddBatch();
  b->matrix         = &s_identity;
  b->vertices       = s_vertices;
  b->vertexIndices  = s_indices;
  b->nVertexIndices = 6;
  b->minVertex      = 0;
  b->maxVertex      = 3;
  return true;
}
const SHADOWWORLD s_world = {Query, [](C3Vector* p) { *p = s_eye; }};

// 8 x 8 white, opaque inside a transparent one-texel ring: as a blob's edge is.
uint32_t s_blob[64];
void BlobTexels(EGxTexCommand command, uint32_t, uint32_t, uint32_t, uint32_t, void*, uint32_t* stride,
                const void** texels) {
  if (command != GxTex_Latch)
    return;
  for (uint32_t i = 0; i < 64; ++i) {
    uint32_t x = i % 8, y = i / 8;
    s_blob[i]  = (x == 0 || y == 0 || x == 7 || y == 7) ? 0x00FFFFFFu : 0xFFFFFFFFu;
  }
  *stride = 32;
  *texels = s_blob;
}

class ShadowGlTest : public testing::Test {
protected:
  void SetUp() override {
    GxTestCreateGlDevice(&m_device, W, H);
    if (!m_device)
      return;
    ShadowSetWorld(&s_world);
    ShadowInitialize();
    GxTexCreate(8, 8, GxTex_Argb8888, CGxTexFlags(GxTex_Nearest, 0, 0, 0, 0, 0, 1), nullptr, BlobTexels, &m_blob);
  }
  void TearDown() override {
    if (!m_device)
      return;
    GxTexDestroy(m_blob);
    ShadowShutdown();
    ShadowSetWorld(nullptr);
    GxDevDestroy(m_device);
  }

  CGxDevice* m_device = nullptr;
  CGxTex*    m_blob   = nullptr;
};

TEST_F(ShadowGlTest, ABlobDarkensTheGroundInsideItsBoxOnly) {
  GxTestBeginTopDownFrame(CImVector(0xFF, 0xFF, 0xFF, 0xFF));
  GxRsSet(GxRs_BlendingMode, (int32_t)2);
  GxRsSet(GxRs_Texture0, (void*)m_blob);
  ShadowProjectTexture(CAaBox(C3Vector(-8.0f, -6.0f, -1.0f), C3Vector(8.0f, 6.0f, 1.0f)), nullptr,
                       CImVector(0xFF000000u), 0.5f);
  GxRsPop();
  TYGrowableArray<CImVector> pixels;
  ASSERT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
  ASSERT_EQ(pixels.Count(), W * H);
  CImVector middle = pixels[(H / 2) * W + W / 2];
  CImVector corner = pixels[10 * W + 10];
  EXPECT_LT(middle.r, 0x20) << "the blob's middle is black";
  EXPECT_LT(middle.g, 0x20);
  EXPECT_EQ(corner.r, 0xFF) << "outside the box the ground stays as it was";
  EXPECT_EQ(corner.g, 0xFF);
}

}  // namespace
