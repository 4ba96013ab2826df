// Test needs a display
// The fishing line on the OpenGL device under a private X server (tools/with-display): a line
// drawn across the frame in clip space is lit near its ends at their height and hangs lowest in
// the middle, by 0.05 of its length.
#include "engine/gx/GxGlTestSupport.h"

#include "Magic/MagicClient/SpellVisualObjects.h"
#include "gx/GxApi.h"

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

class FishingLineGlTest : public GxGlDeviceTest {};

// The lowest lit row of a column on screen, -1 when the column is dark.
int32_t LitRow(const TYGrowableArray<CImVector>& pixels, uint32_t x, uint32_t w, uint32_t h) {
  for (int32_t y = (int32_t)h - 1; y >= 0; --y) {
    const CImVector& c = pixels[(uint32_t)y * w + x];
    if (c.r > 128 && c.g < 64 && c.b < 64)
      return y;
  }
  return -1;
}

TEST_F(FishingLineGlTest, TheLineIsDrawnBetweenItsEndsAndSagsInTheMiddle) {
  if (!HasDevice())
    return;
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxXformSetProjection(C44Matrix());
  // The world's up (z) is the screen's y; every point at depth 0.5.
  GxXformSetView(C44Matrix(1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0.5f, 1));
  GxSceneSetClearColor(CImVector(0xFF000000u));
  GxSceneClear(3);
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Texture0, static_cast<void*>(nullptr));
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Opaque);
  // From (-0.8, 0.5) to (0.8, 0.5) up: 1.6 long, so the middle hangs 0.08 lower, at 0.42.
  FishingLineDraw(C3Vector(-0.8f, 0.0f, 0.5f), C3Vector(0.8f, 0.0f, 0.5f), CImVector(0xFFFF0000u));
  GxRsPop();
  TYGrowableArray<CImVector> pixels;
  ASSERT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
  ASSERT_EQ(pixels.Count(), W * H);
  // Rows are read from the top.
  auto row = [](float ndc) { return (int32_t)((1.0f - ndc) * 0.5f * (float)H); };
  const int32_t end = LitRow(pixels, (uint32_t)(0.11f * W), W, H);
  const int32_t mid = LitRow(pixels, W / 2, W, H);
  EXPECT_NEAR(end, row(0.5f), 3) << "near the tip the line is at its height";
  EXPECT_NEAR(mid, row(0.42f), 3) << "the middle sags";
  EXPECT_EQ(LitRow(pixels, (uint32_t)(0.05f * W), W, H), -1) << "nothing beyond the tip";
}

}  // namespace
