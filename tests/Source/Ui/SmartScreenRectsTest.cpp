/*
 * Checks how rectangles are placed on a screen 0.8 wide and 0.6 high so that a new one avoids
 * those already in its grid. SmartScreenRectsPlaceRect changes the rectangle it is given and
 * records it, so within a test each call depends on the earlier ones until SmartScreenRectsReset
 * empties the grids. The first tests fix worked positions, limits, bad input, memory use and frame
 * anchors. The last part holds a slow search with a grid of its own; both get the same requests in
 * the same order and must agree in every byte and in the number of nodes taken.
 */
#include "Ui/SmartScreenRects.h"

#include "Console/ConsoleVar.h"
#include "Frame/CLayoutFrame.h"
#include "YMem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::CRect;

namespace {

class SmartScreenRectsTest : public ::testing::Test {
protected:
  void SetUp() override { SmartScreenRectsInitialize(); }
  void TearDown() override { SmartScreenRectsShutdown(); }

  // CRect lists top, left, bottom, right, and y grows upwards. The copy is moved in place and
  // returned, so the caller's rectangle keeps the place asked for.
  static CRect Place(CRect r, uint32_t grid = SRECTGRID_TEXTS) {
    SmartScreenRectsPlaceRect(grid, &r);
    return r;
  }
};

void ExpectRect(const CRect& got, const CRect& want, const char* what) {
  EXPECT_NEAR(got.t, want.t, 1e-6) << what;
  EXPECT_NEAR(got.l, want.l, 1e-6) << what;
  EXPECT_NEAR(got.b, want.b, 1e-6) << what;
  EXPECT_NEAR(got.r, want.r, 1e-6) << what;
}

TEST_F(SmartScreenRectsTest, FirstRectangleStaysWhereAskedAfterClampAndClip) {
  // The band runs from 0.01875 to 0.5625, and a rectangle is shifted into it without changing
  // size: 0.59 to 0.57 becomes 0.5625 to 0.5425. Sideways the limits are the screen's own 0 and
  // 0.8, so -0.05 to 0.05 becomes 0 to 0.10.
  struct Row {
    const char* what;
    CRect       asked, placed;
  } rows[] = {
      {"inside the band", {0.30f, 0.40f, 0.28f, 0.50f}, {0.30f, 0.40f, 0.28f, 0.50f}},
      {"above the band: clipped to its top", {0.59f, 0.40f, 0.57f, 0.50f}, {0.5625f, 0.40f, 0.5425f, 0.50f}},
      {"above the screen: clamped then clipped", {0.70f, 0.40f, 0.68f, 0.50f}, {0.5625f, 0.40f, 0.5425f, 0.50f}},
      {"below the band", {0.02f, 0.40f, 0.0f, 0.50f}, {0.03875f, 0.40f, 0.01875f, 0.50f}},
      {"left of the screen", {0.30f, -0.05f, 0.28f, 0.05f}, {0.30f, 0.0f, 0.28f, 0.10f}},
      {"right of the screen", {0.30f, 0.75f, 0.28f, 0.85f}, {0.30f, 0.70f, 0.28f, 0.80f}},
  };
  for (const Row& row : rows) {
    // Each row has to be the first in its grid, or the rows that share a place would push each
    // other away.
    SmartScreenRectsReset();
    ExpectRect(Place(row.asked), row.placed, row.what);
    ASSERT_EQ(SmartScreenRectsCount(SRECTGRID_TEXTS), 1u) << row.what;
    ExpectRect(*SmartScreenRectsGet(SRECTGRID_TEXTS, 0), row.placed, row.what);
  }
}

// The second request rises by 0.3125 - 0.28125 = 0.03125. The third would rise by 0.3125 -
// 0.265625 = 0.046875 and land level with the second, still overlapping it. Going right by 0.5 -
// 0.4375 = 0.0625 puts its left edge on the right edge of both.
TEST_F(SmartScreenRectsTest, OverlapsMoveByTheOverlapAndTouchingEdgesDoNot) {
  // Binary fractions, so that edges meet exactly.
  CRect a(0.3125f, 0.375f, 0.28125f, 0.5f);
  Place(a);
  // The same place again: up first, by exactly the height.
  ExpectRect(Place(a), {0.34375f, 0.375f, 0.3125f, 0.5f}, "second moves up");
  // Up from the first still overlaps the second; moving right clears both in one step, and the
  // search takes the fewest steps.
  ExpectRect(Place({0.296875f, 0.4375f, 0.265625f, 0.5625f}), {0.296875f, 0.5f, 0.265625f, 0.625f},
             "third goes right");
  ExpectRect(Place({0.3125f, 0.25f, 0.28125f, 0.375f}), {0.3125f, 0.25f, 0.28125f, 0.375f}, "touching on the left");
  ExpectRect(Place({0.28125f, 0.375f, 0.25f, 0.5f}), {0.28125f, 0.375f, 0.25f, 0.5f}, "touching below");
  EXPECT_EQ(SmartScreenRectsCount(SRECTGRID_TEXTS), 5u);
  EXPECT_EQ(SmartScreenRectsCount(SRECTGRID_PLATES), 0u) << "grids are apart";
}

TEST_F(SmartScreenRectsTest, BelowTheBandTriesLeftBeforeUp) {
  CRect low(0.03f, 0.40f, 0.01f, 0.50f);   // clipped to 0.01875..0.03875
  CRect first = Place(low);
  // The overlap to the left is 0.50 - 0.40 = 0.10, so the second one ends up at 0.30 to 0.40.
  // Below the band the order of tries is left, up, right, up.
  CRect moved = Place(low);
  ExpectRect(moved, {first.t, 0.30f, first.b, 0.40f}, "moved left, not up");
  // Against the left edge and below: pattern up, right.
  SmartScreenRectsReset();
  CRect corner(0.03f, 0.0f, 0.01f, 0.1f);
  Place(corner);
  // The first lies at 0.01875 to 0.03875 after the clip; the second rises by that height of 0.02,
  // until its bottom meets the first one's top.
  CRect up = Place(corner);
  EXPECT_NEAR(up.l, 0.0f, 1e-6);
  EXPECT_NEAR(up.b, 0.03875f, 1e-6) << "up first in the corner";
}

TEST_F(SmartScreenRectsTest, EverythingOverlappingKeepsTheAskedPlace) {
  // Cover the whole screen with one grid's rectangles of the asked size, then ask again.
  const float w = 0.2f, h = 0.15f;
  // The small allowance keeps the last row and column in, although the repeated additions may
  // overshoot 0.6 or 0.8 by a rounding error.
  for (float y = 0.0f; y + h <= 0.6f + 1e-6f; y += h)
    for (float x = 0.0f; x + w <= 0.8f + 1e-6f; x += w) {
      CRect r(y + h, x, y, x + w);
      SmartScreenRectsPlaceRect(SRECTGRID_TEXTS, &r);
    }
  // Read back and not taken as 16, so the check below depends only on the one request that
  // follows.
  uint32_t before = SmartScreenRectsCount(SRECTGRID_TEXTS);
  CRect    asked(0.375f, 0.25f, 0.25f, 0.5f);   // 0.125 x 0.25: (4 + 1) x (3 + 1) nodes
  ExpectRect(Place(asked), asked, "kept");
  EXPECT_EQ(SmartScreenRectsLastNodes(), SmartScreenRectsLastNodeLimit()) << "the search ran to its limit";
  EXPECT_EQ(SmartScreenRectsLastNodeLimit(), 20u);
  EXPECT_EQ(SmartScreenRectsCount(SRECTGRID_TEXTS), before + 1) << "recorded even when it overlaps";
}

TEST_F(SmartScreenRectsTest, SizeIsKeptThroughCrowding) {
  const CRect asked(0.31f, 0.37f, 0.30f, 0.43f);
  bool        found[100];
  for (int i = 0; i < 100; ++i) {
    CRect r  = Place(asked);
    // A search that stops before its limit has found a clear place. One that reaches the limit may
    // have kept the asked place on top of others, so it is not held to the overlap check.
    found[i] = SmartScreenRectsLastNodes() < SmartScreenRectsLastNodeLimit();
    EXPECT_NEAR(r.t - r.b, asked.t - asked.b, 1e-4) << i;
    EXPECT_NEAR(r.r - r.l, asked.r - asked.l, 1e-4) << i;
    EXPECT_TRUE(CheckRect(r, true)) << i;
  }
  // A place found is clear of the earlier ones (edges may meet to within rounding); the
  // search finds the first few dozen before its limit.
  const float e = 1e-5f;
  EXPECT_TRUE(std::all_of(found, found + 40, [](bool f) { return f; }));
  // A rectangle without a clear place is skipped as i but still counts as j, since those placed
  // after it have to avoid it too.
  for (uint32_t i = 0; i < 100; ++i)
    for (uint32_t j = 0; j < i && found[i]; ++j) {
      const CRect& a = *SmartScreenRectsGet(SRECTGRID_TEXTS, i);
      const CRect& b = *SmartScreenRectsGet(SRECTGRID_TEXTS, j);
      // The edges are drawn in by e, so that only an overlap deeper than rounding on both axes
      // counts.
      EXPECT_FALSE(a.r > b.l + e && a.l < b.r - e && a.t > b.b + e && a.b < b.t - e) << i << " over " << j;
    }
}

TEST_F(SmartScreenRectsTest, BadAndExtremeRectangles) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Row {
    const char* what;
    CRect       asked;
  } unplaced[] = {
      {"NaN top", {nan, 0.1f, 0.1f, 0.2f}},
      {"NaN left", {0.2f, nan, 0.1f, 0.2f}},
      {"infinite right", {0.2f, 0.1f, 0.1f, inf}},
      {"inverted", {0.1f, 0.1f, 0.2f, 0.2f}},
  };
  for (const Row& row : unplaced) {
    CRect r = row.asked;
    SmartScreenRectsPlaceRect(SRECTGRID_TEXTS, &r);
    // Compared as bytes, because a NaN does not equal itself.
    EXPECT_EQ(std::memcmp(&r, &row.asked, sizeof r), 0) << row.what << ": unchanged";
    EXPECT_EQ(SmartScreenRectsCount(SRECTGRID_TEXTS), 0u) << row.what << ": not recorded";
  }
  CRect r(0.2f, 0.1f, 0.1f, 0.2f);
  // One past the last grid: neither grid may gain an entry.
  SmartScreenRectsPlaceRect(NUM_SRECTGRIDS, &r);
  EXPECT_EQ(SmartScreenRectsCount(SRECTGRID_TEXTS) + SmartScreenRectsCount(SRECTGRID_PLATES), 0u) << "grid 2";
  // A null rectangle has to be ignored; the test only needs the call to return.
  SmartScreenRectsPlaceRect(SRECTGRID_TEXTS, nullptr);

  // As wide as the screen, or as high as the band: only clamped.
  ExpectRect(Place({0.7f, -0.1f, 0.1f, 0.7f}), {0.6f, 0.0f, 0.0f, 0.8f}, "full screen");
  // This one lies on top of the full-screen rectangle and stays there, because a size that fills
  // the screen in either direction skips the search.
  ExpectRect(Place({0.6f, 0.1f, 0.0f, 0.2f}), {0.6f, 0.1f, 0.0f, 0.2f}, "as high as the screen");

  // A tiny rectangle: the limit is capped and reached without exhausting memory.
  SmartScreenRectsReset();
  // At 0.0001 each way the screen would hold about 6,000 by 8,000 places, some 48 million nodes,
  // if the limit followed the size alone.
  for (int i = 0; i < 50; ++i)
    Place({0.3001f, 0.4f, 0.3f, 0.4001f});
  EXPECT_EQ(SmartScreenRectsLastNodeLimit(), SRECT_MAXNODES);
  EXPECT_LE(SmartScreenRectsLastNodes(), SRECT_MAXNODES);
  // Zero-sized: placed, limit capped.
  CRect dot = Place({0.3f, 0.4f, 0.3f, 0.4f});
  EXPECT_TRUE(CheckRect(dot, true));
  EXPECT_EQ(SmartScreenRectsLastNodeLimit(), SRECT_MAXNODES);
}

TEST_F(SmartScreenRectsTest, ClipFlagsAndPatternsOfTheCorners) {
  // In the second row the top goes from 0.58 to 0.5625 and the bottom follows to 0.5325, while the
  // left edge goes from -0.1 to 0 and the right to 0.2. The flags name the two edges that were
  // crossed.
  struct Row {
    CRect    rect;
    uint32_t flags;
    CRect    clipped;
  } rows[] = {
      {{0.3f, 0.1f, 0.2f, 0.2f}, 0, {0.3f, 0.1f, 0.2f, 0.2f}},
      {{0.58f, -0.1f, 0.55f, 0.1f}, SRECTHIT_TOP | SRECTHIT_LEFT, {0.5625f, 0.0f, 0.5325f, 0.2f}},
      {{0.02f, 0.75f, 0.0f, 0.85f}, SRECTHIT_BOTTOM | SRECTHIT_RIGHT, {0.03875f, 0.7f, 0.01875f, 0.8f}},
  };
  for (const Row& row : rows) {
    CRect clipped;
    EXPECT_EQ(RectOutsideBorder(&clipped, false, row.rect), row.flags);
    ExpectRect(clipped, row.clipped, "clip");
    // With a null target the function only reports the flags.
    EXPECT_EQ(RectOutsideBorder(nullptr, true, clipped), 0u) << "clean after the clip";
  }
  // An empty rectangle passes. The second argument decides whether lying off the screen matters,
  // while an inverted rectangle fails without it too.
  EXPECT_TRUE(CheckRect({0.1f, 0.1f, 0.1f, 0.1f}, true));
  EXPECT_FALSE(CheckRect({0.7f, 0.1f, 0.1f, 0.2f}, true));
  EXPECT_TRUE(CheckRect({0.7f, 0.1f, 0.1f, 0.2f}, false));
  EXPECT_FALSE(CheckRect({0.1f, 0.2f, 0.1f, 0.1f}, false));
}

TEST_F(SmartScreenRectsTest, NoAllocationOnceWarm) {
  // Every frame asks for the same forty rectangles at seven starting points 0.004 apart. They
  // crowd each other, so the search needs many nodes, and each round needs the same ones.
  auto frame = [] {
    SmartScreenRectsReset();
    for (int i = 0; i < 40; ++i) {
      CRect r(0.31f + 0.004f * (i % 7), 0.35f, 0.30f + 0.004f * (i % 7), 0.45f);
      SmartScreenRectsPlaceRect(SRECTGRID_TEXTS, &r);
    }
  };
  // These rounds let the pool and the grid's storage grow to what a frame needs; the third is the
  // one measured.
  frame();
  frame();
  uint32_t pooled = SmartScreenRectsPooledNodes();
  uint64_t allocs0, frees0, allocs1, frees1;
  YMemGetCallCounts(&allocs0, &frees0);
  frame();
  YMemGetCallCounts(&allocs1, &frees1);
  EXPECT_EQ(allocs1, allocs0);
  EXPECT_EQ(frees1, frees0);
  EXPECT_EQ(SmartScreenRectsPooledNodes(), pooled);
  // Guards the test itself: without pooled nodes the equal counts above would say nothing about
  // the search.
  EXPECT_GT(pooled, 1u);
}

TEST_F(SmartScreenRectsTest, PlaceFrameAnchorsTopOrCentreAtThePlacedPoint) {
  // The base is declared first and so destroyed last, after the two frames anchored to it.
  CLayoutFrame base, a, b;
  SmartScreenRectsPlaceFrame(SRECTGRID_PLATES, &a, 0.1f, 0.02f, &base, C2Vector(0.4f, 0.3f), false);
  // Both calls ask for the same rectangle, whichever point they anchor. The second therefore rises
  // by the full height, 0.30 + 0.02 = 0.32.
  SmartScreenRectsPlaceFrame(SRECTGRID_PLATES, &b, 0.1f, 0.02f, &base, C2Vector(0.4f, 0.3f), true);
  auto top = dynamic_cast<const CFramePointRelative*>(a.GetPoint(FRAMEPOINT_TOP));
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(a.GetPoint(FRAMEPOINT_CENTER), nullptr);
  EXPECT_EQ(top->m_relative, &base);
  EXPECT_EQ(top->m_relativePoint, FRAMEPOINT_BOTTOMLEFT);
  EXPECT_NEAR(top->m_offsetX, 0.4f, 1e-6);
  EXPECT_NEAR(top->m_offsetY, 0.3f, 1e-6);
  auto centre = dynamic_cast<const CFramePointRelative*>(b.GetPoint(FRAMEPOINT_CENTER));
  ASSERT_NE(centre, nullptr);
  EXPECT_NEAR(centre->m_offsetX, 0.4f, 1e-6);
  EXPECT_NEAR(centre->m_offsetY, 0.32f, 1e-6) << "moved above the first";
  EXPECT_NEAR(a.GetWidth(), 0.1f, 1e-6);
  EXPECT_NEAR(b.GetHeight(), 0.02f, 1e-6);
  EXPECT_EQ(SmartScreenRectsCount(SRECTGRID_PLATES), 2u);
  EXPECT_EQ(SmartScreenRectsCount(SRECTGRID_TEXTS), 0u);
}

}  // namespace

namespace {

TEST(SmartScreenRectsCVarTest, ShowSmartRectsIsOffByDefault) {
  SmartScreenRectsRegisterCVar();
  CVar* cvar = CVarLookup("showsmartrects");
  ASSERT_NE(cvar, nullptr);
  EXPECT_STREQ(cvar->m_stringValue, "0");
  // Without a callback, setting the variable does nothing by itself; its value has to be read
  // where it is used.
  EXPECT_EQ(cvar->m_callback, nullptr);
}

}  // namespace

// ---- the placement against a plain search ---------------------------------------------------------
// The plain search: every node queued, every overlap test over the whole grid in placing order.
// The placement keeps its results bit for bit and takes as many nodes.
namespace {
namespace plain {

// Four directions for each start: 0 up, 1 left, 2 right, 3 down. The repeats matter, because a
// repeated direction queues its node again and that node counts towards the limit; dropping it
// would change the node counts and at times the place found.
const int kPatterns[9][4] = {{0, 2, 3, 1}, {1, 0, 2, 0}, {1, 3, 2, 3}, {0, 1, 3, 1}, {0, 2, 3, 2},
                             {0, 1, 0, 1}, {0, 2, 0, 2}, {3, 1, 3, 1}, {3, 2, 3, 2}};

// Gives the row for the edges the asked rectangle crossed. The order of rows here has to match
// kPatterns. A combination that is not listed gets row 0, the one for the inside of the band.
uint32_t Pattern(uint32_t f) {
  const uint32_t rows[9] = {0, SRECTHIT_BOTTOM, SRECTHIT_TOP, SRECTHIT_RIGHT, SRECTHIT_LEFT,
                            SRECTHIT_RIGHT | SRECTHIT_BOTTOM, SRECTHIT_LEFT | SRECTHIT_BOTTOM,
                            SRECTHIT_RIGHT | SRECTHIT_TOP, SRECTHIT_LEFT | SRECTHIT_TOP};
  for (uint32_t i = 1; i < 9; ++i)
    if (rows[i] == f)
      return i;
  return 0;
}

// Size is taken first, because the edges are overwritten. The later test wins for a rectangle too
// large to fit: the bottom over the top, the right over the left. A top of exactly 0.6 is also
// recomputed, which can change the last bit of the bottom edge, so the comparison must stay >=.
void Clamp(CRect* r) {
  float h = r->t - r->b, w = r->r - r->l;
  if (r->t >= 0.6f) r->t = 0.6f, r->b = 0.6f - h;
  if (r->b < 0.0f) r->b = 0.0f, r->t = h;
  if (r->l < 0.0f) r->l = 0.0f, r->r = w;
  if (r->r > 0.8f) r->r = 0.8f, r->l = 0.8f - w;
}

// Where lo is above hi the result is hi; std::clamp has no defined result for that case.
float Axis(float v, float lo, float hi) {
  v = std::max(v, lo);
  return v > hi ? hi : v;
}

// The reference the real placement is held against. Its grid keeps the rectangles in placing
// order, which decides the result whenever a node overlaps several of them.
struct Search {
  std::vector<CRect> grid;
  uint32_t           lastNodes = 0;

  CRect Find(const CRect& rect) {
    CRect      start;
    // The search starts from the clipped rectangle, while the edges crossed by the unclipped one
    // choose the directions.
    const int* pattern = kPatterns[Pattern(RectOutsideBorder(&start, false, rect))];
    std::vector<CRect> queue{start};
    float    h = rect.t - rect.b, w = rect.r - rect.l;
    double   n = (std::floor((double)0.6f / h) + 1.0) * (std::floor((double)0.8f / w) + 1.0);
    // The tests stand before the cast, so that it never sees an infinite or too large value.
    // Written as !(h > 0), the first two also catch a NaN.
    uint32_t limit = !(h > 0.0f) || !(w > 0.0f) || n >= SRECT_MAXNODES ? SRECT_MAXNODES : (uint32_t)n;
    uint32_t taken = 0;
    // The queue is only appended to and read from the front, so places reached in fewer moves come
    // first. Nodes off the screen or queued twice count as taken too.
    for (size_t head = 0; taken < limit && head < queue.size(); ++head) {
      ++taken;
      // A copy, because push_back below may move the queue's storage.
      const CRect node = queue[head];
      if (RectOutsideBorder(nullptr, true, node))
        continue;
      const CRect* over = nullptr;
      for (const CRect& s : grid)
        if (node.r > s.l && node.l < s.r && node.t > s.b && node.b < s.t) {
          over = &s;
          break;
        }
      for (int i = 0; i < 4; ++i) {
        CRect m = node;
        if (over) {
          float d;
          switch (pattern[i]) {
            // Each move goes just far enough for the edges to meet: a node with its bottom at 0.25
            // under a top of 0.3125 rises by 0.0625.
            case 0: d = over->t - node.b; m.t += d; m.b += d; break;
            case 1: d = node.r - over->l; m.l -= d; m.r -= d; break;
            case 2: d = over->r - node.l; m.l += d; m.r += d; break;
            default: d = node.t - over->b; m.t -= d; m.b -= d; break;
          }
        }
        // Without an overlap nothing was moved, so the first direction already returns the node as
        // the place found.
        if (m == node) {
          lastNodes = taken;
          return m;
        }
        queue.push_back(m);
      }
    }
    lastNodes = taken;
    // No clear place: the answer is the rectangle as passed in, not the start clipped to the band.
    return rect;
  }

  CRect Place(const CRect& wanted) {
    float w = wanted.r - wanted.l, h = wanted.t - wanted.b;
    CRect r = wanted;
    Clamp(&r);
    if (w < VIEWABLE_WIDTH && h < VIEWABLE_HEIGHT) {
      CRect f   = Find(r);
      // The result is rebuilt from the centre and the top with the size first asked for, so that
      // rounding in the moves does not build up in the size. The order of these operations is part
      // of the result, since it is compared bit for bit.
      float x   = Axis((f.l + f.r) * 0.5f, w * 0.5f, 0.8f - w * 0.5f);
      float top = Axis(f.t, h * 0.5f, 0.6f - h * 0.5f);
      r         = CRect(top, x - w * 0.5f, top - h, x + w * 0.5f);
      Clamp(&r);
    }
    // Recorded even if the search failed; only a rectangle that fails the check is left out.
    if (CheckRect(r, true))
      grid.push_back(r);
    return r;
  }
};

}  // namespace plain

TEST_F(SmartScreenRectsTest, PlacementMatchesThePlainSearchBitForBit) {
  struct Scene {
    const char* what;
    uint32_t    count;
    CRect (*make)(uint32_t i, uint32_t& seed);
  };
  auto next = [](uint32_t& seed) {
    // Unsigned arithmetic wraps, so the sequence is the same everywhere. The upper 24 bits fit a
    // float exactly, and the largest, 16777215 / 16777216, stays below 1.
    seed = seed * 1664525u + 1013904223u;
    return (float)(seed >> 8) / (float)(1u << 24);
  };
  // The scenes are plain function pointers, so their lambdas cannot capture next; they reach it
  // through this static pointer.
  static float (*rnd)(uint32_t&) = nullptr;
  rnd = next;
  const Scene scenes[] = {
      {"spread texts", 300,
       [](uint32_t, uint32_t& s) {
         // Gives centres from -0.05 to 0.85, so some lie off the screen. The two draws belong to
         // separate declarators and always come in this order.
         float x = rnd(s) * 0.9f - 0.05f, y = rnd(s) * 0.7f - 0.05f;
         return CRect(y + 0.03f, x - 0.04f, y, x + 0.04f);
       }},
      {"piled in two corners, off the screen", 400,
       [](uint32_t i, uint32_t&) {
         // Half the width is 0.034, so the pairs end at 0.804 and start at -0.004. Both also cross
         // the top at 0.62, which brings in the patterns of the two upper corners.
         float x = i % 2 ? 0.77f : 0.03f;
         return CRect(0.62f, x - 0.034f, 0.585f, x + 0.034f);
       }},
      {"one place, mixed sizes", 200,
       [](uint32_t, uint32_t& s) {
         float w = 0.005f + rnd(s) * 0.3f, h = 0.004f + rnd(s) * 0.2f;
         return CRect(0.3f + h * 0.5f, 0.4f - w * 0.5f, 0.3f - h * 0.5f, 0.4f + w * 0.5f);
       }},
      {"cell edges, tiny and flat ones", 300,
       [](uint32_t i, uint32_t& s) {
         // The corners sit on multiples of 0.025 up to 0.8 and 0.6. Every third has no width and
         // every fifth no height; number 0 has neither.
         float x = (float)(i % 33) * 0.025f, y = (float)(i % 25) * 0.025f;
         float w = i % 3 ? 0.025f : 0.0f, h = i % 5 ? 0.025f * rnd(s) : 0.0f;
         return CRect(y + h, x, y, x + w);
       }},
  };
  for (const Scene& scene : scenes) {
    SmartScreenRectsReset();
    plain::Search reference;
    uint32_t      seed = 12345;
    for (uint32_t i = 0; i < scene.count; ++i) {
      // Made once and given to both, because making it advances the seed.
      CRect asked = scene.make(i, seed);
      CRect want  = reference.Place(asked);
      CRect got   = Place(asked);
      // Stops at the first difference, since every later place depends on those already recorded.
      ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0)
          << scene.what << " " << i << ": " << got.t << " " << got.l << " " << got.b << " " << got.r << " against "
          << want.t << " " << want.l << " " << want.b << " " << want.r;
      // Equal places could still come from a search that took another path or stopped elsewhere;
      // the count of nodes shows that.
      ASSERT_EQ(SmartScreenRectsLastNodes(), reference.lastNodes) << scene.what << " " << i;
    }
    EXPECT_EQ(SmartScreenRectsCount(SRECTGRID_TEXTS), reference.grid.size()) << scene.what;
  }
}

}  // namespace
