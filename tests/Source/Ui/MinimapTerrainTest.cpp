// The minimap's map image: the tint, the outdoor clipping and geometry, the indoor sort and fill.
#include "Ui/CGMinimapFrame.h"

#include "engine/gx/GxTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using NQuillan::C2Vector;
using NQuillan::CImVector;

// One bit for each quad. Quads from 31 on share the top bit, which keeps the shift within 32 bits
// and still lets a stray visible flag among them show up.
uint32_t VisibleMask() {
  uint32_t mask = 0;
  for (uint32_t i = 0; i < MAX_QUADDATA; ++i)
    if (CGMinimapFrame::GetQuads()[i].flags & MINIMAPQUAD_VISIBLE)
      mask |= 1u << (i < 31 ? i : 31);
  return mask;
}

// The quads are shared by the whole process, so a test that skips this sees what the one before it
// left.
void ClearQuads() {
  for (uint32_t i = 0; i < MAX_QUADDATA; ++i)
    CGMinimapFrame::GetQuads()[i] = MinimapQuadData{};
}

// The third row in numbers: the light's red goes to 200 + (55 * 156 >> 8) = 233 and its green and
// blue to 255 * 156 >> 8 = 155. The black shadow then goes 192/256 of the way there: 233 * 192 >>
// 8 = 174 (0xAE) and 155 * 192 >> 8 = 116 (0x74).
TEST(MinimapTerrain, TintMovesTheLightTowardsWhiteThenTheShadowTowardsIt) {
  struct Row {
    uint32_t a, b, tint;
  } rows[] = {
      {0xFF000000u, 0xFF000000u, 0xFF474747u},   // L 0: B to 95, A to 95 * 192 >> 8 = 71
      {0x80643200u, 0xFFFFFFFFu, 0x80D8CBBFu},   // L 255: B stays white; A's alpha is kept
      {0xFF000000u, 0xFFC80000u, 0xFFAE7474u},   // L 60 (red only): t 156
      {0xFFFFFFFFu, 0xFF000000u, 0xFF878787u},   // moving down floors: 255 + (-30720 >> 8)
  };
  for (const Row& r : rows)
    EXPECT_EQ(CGMinimapFrame::TintColor(CImVector(r.a), CImVector(r.b)).Packed(), r.tint) << std::hex << r.a << " " << r.b;
}

// The block runs from 0 to 1 and is split at 0.5. Bits 0 to 3 go round it: low x and y, high x,
// high both, high y. In the last row x covers 0.3 to 0.7 but y only 0.05 to 0.45, hence quadrants
// 0 and 1.
TEST(MinimapTerrain, ClippingPicksTheQuadrantsTheViewOverlaps) {
  struct Row {
    C2Vector center;
    float    radius;
    uint32_t visible;
  } rows[] = {
      {C2Vector(0.25f, 0.25f), 0.1f, 0x1},    // inside quadrant 0
      {C2Vector(0.75f, 0.25f), 0.1f, 0x2},
      {C2Vector(0.75f, 0.75f), 0.1f, 0x4},
      {C2Vector(0.25f, 0.75f), 0.1f, 0x8},
      {C2Vector(0.5f, 0.5f), 0.2f, 0xF},      // on the block's centre
      {C2Vector(0.35f, 0.25f), 0.15f, 0x1},   // touching quadrant 1 counts as outside
      {C2Vector(0.5f, 0.25f), 0.2f, 0x3},
  };
  for (const Row& r : rows) {
    ClearQuads();
    // A visible flag set beforehand outside the four outdoor quads; if clipping left it alone, the
    // mask would gain bit 10.
    CGMinimapFrame::GetQuads()[10].flags = MINIMAPQUAD_VISIBLE | MINIMAPQUAD_LOADED;
    CGMinimapFrame::ClipQuads(r.center, r.radius, 1.0f);
    EXPECT_EQ(VisibleMask(), r.visible) << r.center.x << "," << r.center.y << " r " << r.radius;
    EXPECT_EQ(CGMinimapFrame::GetQuads()[10].flags, MINIMAPQUAD_LOADED) << "quads past 3 only lose the bit";
  }
}

TEST(MinimapTerrain, GeometryOfAQuadrantUnderACentredView) {
  ClearQuads();
  CGMinimapFrame::ClipQuads(C2Vector(0.5f, 0.5f), 0.2f, 2.0f);
  const MinimapQuadData& q = CGMinimapFrame::GetQuads()[0];   // 0.3..0.5 of the box 0.3..0.7
  // The frame's square is 0.108 across at scale 1; the third argument above is 2, which doubles
  // it.
  const float Q = 0.216f;
  EXPECT_FLOAT_EQ(q.positions[0].x, 0.0f);
  // Corner 0 is the low one and corner 3 the high one. Positions grow upwards while block and mask
  // coordinates grow downwards, so the quadrant with the low block y fills the upper half of the
  // square.
  EXPECT_FLOAT_EQ(q.positions[0].y, Q * 0.5f);
  EXPECT_FLOAT_EQ(q.positions[3].x, Q * 0.5f);
  EXPECT_FLOAT_EQ(q.positions[3].y, Q);
  EXPECT_FLOAT_EQ(q.maskCoords[0].x, 0.0f);
  EXPECT_FLOAT_EQ(q.maskCoords[0].y, 0.5f);
  EXPECT_FLOAT_EQ(q.maskCoords[3].x, 0.5f);
  EXPECT_FLOAT_EQ(q.maskCoords[3].y, 0.0f);
  // Tile coordinates are measured within the quadrant, which is 0.5 wide: 0.3 / 0.5 = 0.6 and 0.5
  // / 0.5 = 1.
  EXPECT_FLOAT_EQ(q.tileCoords[0].x, 0.6f);
  EXPECT_FLOAT_EQ(q.tileCoords[0].y, 1.0f);
  EXPECT_FLOAT_EQ(q.tileCoords[3].x, 1.0f);
  EXPECT_FLOAT_EQ(q.tileCoords[3].y, 0.6f);
  const MinimapQuadData& q2 = CGMinimapFrame::GetQuads()[2];  // 0.5..0.7: the tile's first 0.4
  EXPECT_FLOAT_EQ(q2.tileCoords[2].x, 0.0f);
  EXPECT_FLOAT_EQ(q2.tileCoords[1].x, 0.4f);
  EXPECT_FLOAT_EQ(q2.positions[1].x, Q);
}

TEST(MinimapTerrain, ACentreJustPastItsBoundIsClampedFurtherOffReports) {
  AssertionsReturn asserts;
  ClearQuads();
  // Short of the bound by no more than rounding could cause, so the centre is moved to 0.1 without
  // an assertion.
  CGMinimapFrame::ClipQuads(C2Vector(0.1f - 1e-6f, 0.25f), 0.1f, 1.0f);
  EXPECT_EQ(asserts.Count(), 0u);
  EXPECT_EQ(VisibleMask(), 0x1u);
  EXPECT_GE(CGMinimapFrame::GetQuads()[0].maskCoords[0].x, 0.0f) << "the clamped centre keeps the mask inside 0..1";

  // The quads are not cleared between the two calls, so the refused one also has to drop the
  // visible bit that quad 0 got from the first.
  CGMinimapFrame::ClipQuads(C2Vector(0.05f, 0.25f), 0.1f, 1.0f);
  ASSERT_EQ(asserts.Count(), 1u);
  EXPECT_EQ(asserts.Texts()[0], "centerPoint.x >= radius");
  EXPECT_EQ(VisibleMask(), 0u) << "no geometry is built from a centre off the block";
}

TEST(MinimapTerrain, IndoorPiecesSortByHeightTheLaterOfEqualsFirst) {
  ClearQuads();
  MinimapQuadData* q = CGMinimapFrame::GetQuads();
  const float heights[] = {1.0f, 0.5f, 1.0f, 2.0f, 0.25f};
  for (uint32_t i = 0; i < 5; ++i)
    q[i].height = heights[i], q[i].flags = MINIMAPQUAD_LOADED;
  // This is the lowest piece at 0.25, so it would lead the list if the sort ignored the flags.
  q[4].flags = 0;   // not valid indoors
  std::vector<MinimapQuadData*> order;
  for (MinimapQuadData* at = CGMinimapFrame::SortIndoorQuads(); at; at = at->next)
    order.push_back(at);
  EXPECT_EQ(order, (std::vector<MinimapQuadData*>{&q[1], &q[2], &q[0], &q[3]}));
}

TEST(MinimapTerrain, AnUnloadedPieceMarksTheIndoorPictureIncomplete) {
  CGxTestDeviceScope device;
  ClearQuads();
  // The indoor state is shared as well and is reset, so that incomplete and the render target do
  // not carry over from another test.
  MinimapIndoorState* state = CGMinimapFrame::GetIndoorState();
  *state                    = MinimapIndoorState{};
  state->cellSize           = 10.0f;
  CGMinimapFrame::CreateRenderTarget();
  ASSERT_NE(state->renderTarget, nullptr);
  CGMinimapFrame::GetQuads()[0].flags = MINIMAPQUAD_LOADED;   // its picture has no texture yet
  CGMinimapFrame::RenderIndoorTarget();
  EXPECT_EQ(state->incomplete, 1);
  // A quad without the flag is no piece at all, so nothing is missing from the second fill.
  CGMinimapFrame::GetQuads()[0].flags = 0;
  CGMinimapFrame::RenderIndoorTarget();
  EXPECT_EQ(state->incomplete, 0) << "each fill starts complete";
  CGMinimapFrame::DestroyRenderTarget();
}

}  // namespace
