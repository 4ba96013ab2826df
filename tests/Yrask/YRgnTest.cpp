/*
 * Drives the region API through its handles and checks rectangle lists, parameter lists, hit
 * tests, bounds, handle numbering and argument checks. A region is built by a sequence of
 * combines, each with a rectangle, a parameter and a mode from 1 to 6, and is then read back
 * through small helpers that turn the count-then-fill calls into vectors. Fixture tests own one
 * fresh region apiece, while the handle, random and thread tests create and delete their own. The
 * random test replays its combines on a grid of cells and compares area and parameters cell by
 * cell.
 */
#include "YRgn.h"
#include "Yrask/Source/YRgnInt.h"

#include "TestSupport.h"
#include "YErr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <set>
#include <thread>
#include <vector>

namespace {

// One combine call as data. Modes as the cases below use them: 1 intersects, 2 adds, 3 is
// exclusive or, 4 subtracts, 5 cuts without changing the area, 6 records the parameter without
// adding area.
struct COMBINE {
  RECTF    rect;
  uint32_t param;
  int32_t  mode;
};

// Asks for the number first with a null buffer, then passes that number as the capacity. The
// second call writes back how many it stored, hence the final resize. An unknown handle reports 0,
// so it gives an empty vector just as an empty region does. The region must not change between the
// two calls if the list is to be complete.
std::vector<RECTF> Rects(uint32_t handle) {
  uint32_t count = 0;
  YRgnGetRects(handle, &count, nullptr);
  std::vector<RECTF> rects(count);
  YRgnGetRects(handle, &count, rects.data());
  rects.resize(count);
  return rects;
}

// Same two-step protocol as Rects, for the parameters of the pieces that overlap rect with a
// non-zero area. The order is kept as returned, because the tests compare it.
std::vector<uint32_t> Params(uint32_t handle, const RECTF& rect) {
  uint32_t count = 0;
  YRgnGetRectParams(handle, &rect, &count, nullptr);
  std::vector<uint32_t> params(count);
  YRgnGetRectParams(handle, &rect, &count, params.data());
  params.resize(count);
  return params;
}

// Exact float comparison is intended: the expected edges are input edges or sums that float
// represents exactly.
bool SameRect(const RECTF& a, const RECTF& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Failure text only. Four %g values with their punctuation fit well within the 96 bytes, and an
// empty list gives an empty string.
std::string Describe(const std::vector<RECTF>& rects) {
  std::string out;
  char        buffer[96];
  for (const RECTF& r : rects) {
    snprintf(buffer, sizeof buffer, "{%g,%g,%g,%g} ", r.left, r.top, r.right, r.bottom);
    out += buffer;
  }
  return out;
}

// Gives every fixture test a new empty region and deletes it afterwards, so no state passes from
// one test to the next.
class Region : public testing::Test {
protected:
  void SetUp() override {
    YRgnCreate(&m_handle, 0);
    // Zero is never a valid handle, so it can stand for failure here.
    ASSERT_NE(m_handle, 0u);
  }
  void TearDown() override { YRgnDelete(m_handle); }

  // Takes a reference so that tests can pass a braced rectangle, whose address the API call then
  // uses while the temporary is still alive.
  void Combine(const RECTF& rect, uint32_t param, int32_t mode) { YRgnCombineRect(m_handle, &rect, param, mode); }

  uint32_t m_handle = 0;
};

// ---- combine modes and the optimised list ------------------------------------------------------

TEST_F(Region, CombineSequencesGiveTheirRectangleLists) {
  // The second rectangle has left equal to right: it has height but no width, and must count as
  // empty in every mode.
  const RECTF unit = {0, 0, 1, 1}, empty = {0.5f, 0.5f, 0.5f, 1};
  struct CASE {
    const char*           name;
    std::vector<COMBINE>  combines;
    // Order matters as well as content, since the lists are compared position by position. They
    // run by bottom edge, then by left edge: the hole case lists the top band, the left and right
    // pieces that end at 2, then the bottom band.
    std::vector<RECTF>    expected;
  } cases[] = {
    {"difference of the right half", {{unit, 1, 2}, {{0.5f, 0, 1, 1}, 2, 4}}, {{0, 0, 0.5f, 1}}},
    {"side by side merge", {{{0, 0, 1, 1}, 1, 2}, {{1, 0, 2, 1}, 2, 2}}, {{0, 0, 2, 1}}},
    {"stacked merge", {{{0, 0, 1, 1}, 1, 2}, {{0, 1, 1, 2}, 2, 2}}, {{0, 0, 1, 2}}},
    {"intersection", {{{0, 0, 2, 2}, 1, 2}, {{1, 1, 3, 3}, 2, 1}}, {{1, 1, 2, 2}}},
    {"exclusive or", {{{0, 0, 2, 2}, 1, 2}, {{1, 0, 3, 2}, 2, 3}}, {{0, 0, 1, 2}, {2, 0, 3, 2}}},
    {"hole", {{{0, 0, 3, 3}, 1, 2}, {{1, 1, 2, 2}, 2, 4}},
     {{0, 0, 3, 1}, {0, 1, 1, 2}, {2, 1, 3, 2}, {0, 2, 3, 3}}},
    // The area stays; the pieces left of and above the cut merge only as far as one pass goes.
    {"cut keeps the area", {{{0, 0, 2, 2}, 1, 2}, {{1, 1, 3, 3}, 2, 5}}, {{0, 0, 2, 1}, {0, 1, 2, 2}}},
    // Overlapping adds are recut so that the band both cover becomes one rectangle.
    {"overlapping adds", {{{0, 0, 2, 2}, 1, 2}, {{1, 1, 3, 3}, 2, 2}}, {{0, 0, 2, 1}, {0, 1, 3, 2}, {1, 2, 3, 3}}},
    {"difference of everything", {{unit, 1, 2}, {{-1, -1, 2, 2}, 2, 4}}, {}},
    {"intersection with an empty rectangle", {{unit, 1, 2}, {empty, 2, 1}}, {}},
    {"xor with an empty rectangle", {{unit, 1, 2}, {empty, 2, 3}}, {unit}},
    {"difference with an empty rectangle", {{unit, 1, 2}, {empty, 2, 4}}, {unit}},
    {"cut with an empty rectangle", {{unit, 1, 2}, {empty, 2, 5}}, {unit}},
    {"parameter only", {{unit, 1, 2}, {{0, 0, 5, 5}, 2, 6}}, {unit}},
    {"add of an empty rectangle", {{empty, 1, 2}}, {}},
  };
  for (const CASE& c : cases) {
    // One handle serves all cases, so each must start from an empty region.
    YRgnClear(m_handle);
    for (const COMBINE& step : c.combines)
      Combine(step.rect, step.param, step.mode);
    std::vector<RECTF> rects = Rects(m_handle);
    // The size check has to come first, because this form of std::equal takes no end for the
    // second range and would read past a shorter expected list.
    bool same = rects.size() == c.expected.size() &&
                std::equal(rects.begin(), rects.end(), c.expected.begin(), SameRect);
    EXPECT_TRUE(same) << c.name << ": got " << Describe(rects) << "expected " << Describe(c.expected);
  }
}

// The rectangle is first cut against {2,1,5,5}; two of its pieces then overlap {0,0,2,6}, which the
// first of them has already split. The second must still reach the split parts.
TEST_F(Region, EveryPieceOfTheCombinedRectangleReachesSplitRectangles) {
  const RECTF n = {1, 0, 6, 2};
  for (int32_t mode : {3, 4}) {
    YRgnClear(m_handle);
    Combine({2, 1, 5, 5}, 1, 2);
    Combine({0, 0, 2, 6}, 2, 2);
    Combine(n, 3, mode);
    // This point lies in {0,0,2,6} and in n, so both modes must remove it. It fails if a later
    // piece of n misses the parts that an earlier piece made.
    EXPECT_EQ(YRgnIsPointInRegion(m_handle, 1.5f, 1.5f), 0) << "mode " << mode;
    EXPECT_EQ(YRgnIsPointInRegion(m_handle, 1.5f, 0.5f), 0) << "mode " << mode;
    EXPECT_EQ(YRgnIsPointInRegion(m_handle, 0.5f, 1.5f), 1) << "mode " << mode;
    EXPECT_EQ(YRgnIsPointInRegion(m_handle, 3, 1.5f), 0) << "mode " << mode;
    // Only n covers this point: exclusive or adds it, difference leaves it outside.
    EXPECT_EQ(YRgnIsPointInRegion(m_handle, 5.5f, 1.5f), mode == 3) << "mode " << mode;
  }
  // The loop ends with mode 4, so this measures the difference. The two rectangles start with 12 +
  // 12 = 24; n takes 3 from the first and 2 from the second, which leaves 19.
  float area = 0;
  for (const RECTF& r : Rects(m_handle))
    area += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(area, 19.0f) << "{0,0,1,2}, {0,2,2,6} and {2,2,5,5}";
}

TEST_F(Region, CountConventionOfGetRects) {
  // The gaps between the three rectangles keep them from merging, so the list has exactly three
  // entries.
  Combine({0, 0, 1, 1}, 1, 2);
  Combine({0, 2, 1, 3}, 2, 2);
  Combine({0, 4, 1, 5}, 3, 2);
  uint32_t count = 0;
  YRgnGetRects(m_handle, &count, nullptr);
  EXPECT_EQ(count, 3u);
  // One element more than the capacity passed below, and zeroed, so that a write past the capacity
  // would show.
  RECTF two[3] = {};
  count        = 2;
  YRgnGetRects(m_handle, &count, two);
  EXPECT_EQ(count, 2u);
  EXPECT_TRUE(SameRect(two[1], {0, 2, 1, 3}));
  EXPECT_TRUE(SameRect(two[2], {0, 0, 0, 0})) << "nothing beyond the count is written";
  // On input the count is the capacity, on output the number stored, so a larger buffer must bring
  // it down to 3.
  count = 10;
  RECTF all[10];
  YRgnGetRects(m_handle, &count, all);
  EXPECT_EQ(count, 3u);
}

// ---- parameters --------------------------------------------------------------------------------

TEST_F(Region, ParametersComeOncePerCombineInCombineOrder) {
  // The parameters are deliberately not in numeric order: 30, 20, 40 can only come from the order
  // of the combines. 10 never appears, because mode 5 cuts without recording its parameter.
  Combine({0, 0, 4, 4}, 30, 2);
  Combine({1, 1, 3, 3}, 10, 5);    // cuts the first into pieces that all keep 30
  Combine({2, 0, 6, 4}, 20, 2);
  Combine({0, 0, 8, 8}, 40, 6);
  EXPECT_EQ(Params(m_handle, {0, 0, 8, 8}), (std::vector<uint32_t>{30, 20, 40}));
  EXPECT_EQ(Params(m_handle, {5, 1, 5.5f, 2}), (std::vector<uint32_t>{20, 40}));
  EXPECT_EQ(Params(m_handle, {7, 7, 8, 8}), (std::vector<uint32_t>{40}));
  EXPECT_TRUE(Params(m_handle, {8, 8, 9, 9}).empty()) << "touching is not overlapping";
  EXPECT_TRUE(Params(m_handle, {1, 1, 1, 3}).empty()) << "an empty query";

  // With room for one value, the caller gets the earliest combine's parameter, 30.
  uint32_t count = 1, param = 0;
  RECTF    all   = {0, 0, 8, 8};
  YRgnGetRectParams(m_handle, &all, &count, &param);
  EXPECT_EQ(count, 1u);
  EXPECT_EQ(param, 30u);
}

TEST_F(Region, IntersectionKeepsBothParametersOverTheSharedArea) {
  Combine({0, 0, 2, 2}, 1, 2);
  Combine({1, 1, 3, 3}, 2, 1);
  EXPECT_EQ(Params(m_handle, {1, 1, 2, 2}), (std::vector<uint32_t>{1, 2}));
  // Difference removes the parameters together with the area. The remaining half {1.5,1,2,2} still
  // carries both, so the query for the whole square finds them while the query for the removed
  // half, which only touches it, finds none.
  Combine({1, 1, 1.5f, 2}, 3, 4);
  EXPECT_EQ(Params(m_handle, {1, 1, 1.5f, 2}), (std::vector<uint32_t>{}));
  EXPECT_EQ(Params(m_handle, {1, 1, 2, 2}), (std::vector<uint32_t>{1, 2}));
}

TEST_F(Region, EveryChangeRenewsTheStoredParameterAnswer) {
  // The same rectangle is queried after each kind of change, so an answer kept from an earlier
  // query would be caught. The offset of 5 moves the region to {5,5,7,7}, clear of the query, and
  // the opposite offset brings it back exactly.
  const RECTF q = {0, 0, 1, 1};
  Combine({0, 0, 2, 2}, 1, 2);
  EXPECT_EQ(Params(m_handle, q), (std::vector<uint32_t>{1}));
  Combine({0, 0, 1, 1}, 2, 6);
  EXPECT_EQ(Params(m_handle, q), (std::vector<uint32_t>{1, 2}));
  YRgnOffset(m_handle, 5, 5);
  EXPECT_TRUE(Params(m_handle, q).empty());
  YRgnOffset(m_handle, -5, -5);
  EXPECT_EQ(Params(m_handle, q), (std::vector<uint32_t>{1, 2}));
  YRgnClear(m_handle);
  EXPECT_TRUE(Params(m_handle, q).empty());
}

TEST_F(Region, ParameterOnlyRectanglesNeverBecomeArea) {
  const RECTF unit = {0, 0, 1, 1}, far = {2, 2, 3, 3};
  Combine(unit, 1, 2);
  Combine(far, 2, 6);
  RECTF bound;
  YRgnGetBoundingRect(m_handle, &bound);
  EXPECT_TRUE(SameRect(bound, unit));
  EXPECT_EQ(YRgnIsPointInRegion(m_handle, 2.5f, 2.5f), 0);
  EXPECT_EQ(YRgnIsRectInRegion(m_handle, &far), 0);
  EXPECT_EQ(Rects(m_handle).size(), 1u);
  EXPECT_EQ(Params(m_handle, {0, 0, 3, 3}), (std::vector<uint32_t>{1, 2}));

  // A combine that splits or judges the parameter-only rectangle leaves it parameter-only.
  Combine({0, 0, 0.5f, 1}, 3, 4);
  // The cut at 2.5 splits the rectangle, and neither half may turn into area or pick up parameter
  // 4.
  Combine({2.5f, 2, 4, 3}, 4, 5);
  EXPECT_EQ(YRgnIsPointInRegion(m_handle, 2.25f, 2.5f), 0);
  EXPECT_EQ(YRgnIsPointInRegion(m_handle, 2.75f, 2.5f), 0);
  EXPECT_EQ(Params(m_handle, far), (std::vector<uint32_t>{2}));

  // Intersecting with it gives no area; exclusive or over it adds the whole rectangle.
  YRgnClear(m_handle);
  Combine(far, 1, 6);
  // Parameter 2 is not recorded, since an intersection adds its parameter only where there was
  // area before.
  Combine(far, 2, 1);
  EXPECT_TRUE(Rects(m_handle).empty());
  EXPECT_EQ(Params(m_handle, far), (std::vector<uint32_t>{1}));
  YRgnClear(m_handle);
  Combine(far, 1, 6);
  // Exclusive or looks at area alone. Nothing here was area, so the part from 2.5 on becomes area,
  // while the part to its left stays parameter-only.
  Combine({2.5f, 2, 4, 3}, 2, 3);
  EXPECT_EQ(YRgnIsPointInRegion(m_handle, 2.75f, 2.5f), 1);
  EXPECT_EQ(YRgnIsPointInRegion(m_handle, 2.25f, 2.5f), 0);
}

// ---- bounds, points, rectangles, offsets -------------------------------------------------------

TEST_F(Region, BoundingRect) {
  // Starts with non-zero values to prove that the call writes zeros for an empty region. An
  // unknown handle gives different bounds, see UnknownHandlesAreSilent.
  RECTF bound = {1, 2, 3, 4};
  YRgnGetBoundingRect(m_handle, &bound);
  EXPECT_TRUE(SameRect(bound, {0, 0, 0, 0}));
  Combine({1, 1, 2, 2}, 1, 2);
  Combine({-1, 3, 0, 5}, 2, 2);
  YRgnGetBoundingRect(m_handle, &bound);
  EXPECT_TRUE(SameRect(bound, {-1, 1, 2, 5}));
  YRgnOffset(m_handle, 0.5f, -1);
  YRgnGetBoundingRect(m_handle, &bound);
  EXPECT_TRUE(SameRect(bound, {-0.5f, 0, 2.5f, 4}));
}

TEST_F(Region, PointsOnTheLeftAndTopEdgesAreInside) {
  // Left and top edges belong to a rectangle, right and bottom edges do not. Two rectangles that
  // share an edge therefore never both contain a point on it.
  Combine({0, 0, 1, 1}, 1, 2);
  struct {
    float x, y;
    int   inside;
  } points[] = {
    {0, 0, 1}, {0, 0.5f, 1}, {0.5f, 0, 1}, {0.999f, 0.999f, 1},
    {1, 0.5f, 0}, {0.5f, 1, 0}, {1, 1, 0}, {-0.001f, 0.5f, 0},
  };
  for (const auto& p : points)
    EXPECT_EQ(YRgnIsPointInRegion(m_handle, p.x, p.y), p.inside) << p.x << "," << p.y;
  EXPECT_EQ(YRgnIsPointInRegionInt(m_handle, 0, 0), 1);
  EXPECT_EQ(YRgnIsPointInRegionInt(m_handle, 1, 0), 0);
}

TEST_F(Region, RectTestNeedsStrictOverlap) {
  Combine({0, 0, 1, 1}, 1, 2);
  // The first shares only the edge x = 1 with the region, the second lies wholly inside, and the
  // third overlaps just the last tenth at the corner.
  const RECTF touching = {1, 0, 2, 1}, inside = {0.25f, 0.25f, 0.5f, 0.5f}, across = {0.9f, 0.9f, 3, 3};
  EXPECT_EQ(YRgnIsRectInRegion(m_handle, &touching), 0);
  EXPECT_EQ(YRgnIsRectInRegion(m_handle, &inside), 1);
  EXPECT_EQ(YRgnIsRectInRegion(m_handle, &across), 1);
  const RECTI touchingInt = {1, 0, 2, 1}, coverInt = {0, 0, 1, 1};
  EXPECT_EQ(YRgnIsRectInRegionInt(m_handle, &touchingInt), 0);
  EXPECT_EQ(YRgnIsRectInRegionInt(m_handle, &coverInt), 1);
}

TEST_F(Region, OffsetMovesAreaAndParameters) {
  Combine({0, 0, 1, 1}, 1, 2);
  // A parameter-only entry on the same square, so the offset must move both kinds of entry.
  Combine({0, 0, 1, 1}, 2, 6);
  YRgnOffsetInt(m_handle, 2, 3);
  std::vector<RECTF> rects = Rects(m_handle);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(SameRect(rects[0], {2, 3, 3, 4}));
  EXPECT_EQ(Params(m_handle, {2, 3, 3, 4}), (std::vector<uint32_t>{1, 2}));
  EXPECT_EQ(YRgnIsPointInRegion(m_handle, 0.5f, 0.5f), 0);
}

TEST_F(Region, IntegerVariantsTruncateTowardsZero) {
  // Truncation turns -0.99, 0.2 and 0.99 into 0, and 2.7 into 2. The integer bounds have no width,
  // yet the rectangle is still reported, because the region itself keeps its float edges.
  Combine({-0.99f, 0.2f, 0.99f, 2.7f}, 1, 2);
  RECTI bound;
  YRgnGetBoundingRectInt(m_handle, &bound);
  EXPECT_EQ(bound.left, 0);
  EXPECT_EQ(bound.top, 0);
  EXPECT_EQ(bound.right, 0);
  EXPECT_EQ(bound.bottom, 2);
  RECTI    rects[2] = {};
  uint32_t count    = 2;
  YRgnGetRectsInt(m_handle, &count, rects);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(rects[0].left, 0);
  EXPECT_EQ(rects[0].bottom, 2);

  YRgnClear(m_handle);
  const RECTI a = {0, 0, 10, 10}, b = {5, 0, 10, 10};
  // Subtracting the right half leaves {0,0,5,10}. Only 7 is left as a parameter, as a difference
  // records none of its own.
  YRgnCombineRectInt(m_handle, &a, 7, 2);
  YRgnCombineRectInt(m_handle, &b, 8, 4);
  count = 2;
  YRgnGetRectsInt(m_handle, &count, rects);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(rects[0].right, 5);
  uint32_t params[2], numparams = 2;
  YRgnGetRectParamsInt(m_handle, &a, &numparams, params);
  ASSERT_EQ(numparams, 1u);
  EXPECT_EQ(params[0], 7u);
}

TEST(RegionInt, HugeCoordinatesSaturate) {
  uint32_t h;
  YRgnCreate(&h, 0);
  // All four edges lie outside the int32_t range, where a plain cast from float is undefined in
  // C++, so the integer call has to clamp them.
  const RECTF huge = {-3e9f, -FLT_MAX, 3e9f, FLT_MAX};
  YRgnCombineRect(h, &huge, 1, 2);
  RECTI bound;
  YRgnGetBoundingRectInt(h, &bound);
  EXPECT_EQ(bound.left, INT32_MIN);
  EXPECT_EQ(bound.top, INT32_MIN);
  EXPECT_EQ(bound.right, INT32_MAX);
  EXPECT_EQ(bound.bottom, INT32_MAX);
  YRgnDelete(h);
}

// ---- handles -----------------------------------------------------------------------------------

TEST(RegionHandles, UnknownHandlesAreSilent) {
  ReportCapture capture;
  uint32_t      h;
  YRgnCreate(&h, 0);
  YRgnDelete(h);
  // The second delete and all calls after it use a handle that no longer exists. They must do
  // nothing or return neutral results, without any report. A zero handle is treated differently:
  // it is a parameter error, as BadArgumentsAreParameterErrors shows.
  YRgnDelete(h);
  const RECTF unit = {0, 0, 1, 1};
  YRgnCombineRect(h, &unit, 1, 2);
  YRgnOffset(h, 1, 1);
  YRgnClear(h);
  // Counts, bounds and the copy handle start with values other than the expected ones, so a call
  // that writes nothing would fail the test.
  uint32_t count = 5;
  YRgnGetRects(h, &count, nullptr);
  EXPECT_EQ(count, 0u);
  count = 5;
  YRgnGetRectParams(h, &unit, &count, nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(YRgnIsPointInRegion(h, 0.5f, 0.5f), 0);
  EXPECT_EQ(YRgnIsRectInRegion(h, &unit), 0);
  RECTF bound = {};
  YRgnGetBoundingRect(h, &bound);
  // These are inverted limits, the neutral start for a minimum and maximum search, and not the
  // zeros of an existing empty region.
  EXPECT_TRUE(SameRect(bound, {FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX}));
  uint32_t copy = 99;
  YRgnDuplicate(h, &copy, 0);
  EXPECT_EQ(copy, 0u);
  EXPECT_TRUE(capture.Reports().empty());
}

TEST(RegionHandles, DeleteOfAnUnknownHandleLeavesOthersAlone) {
  uint32_t a, b;
  YRgnCreate(&a, 0);
  YRgnCreate(&b, 0);
  EXPECT_NE(a, b);
  const RECTF unit = {0, 0, 1, 1};
  YRgnCombineRect(a, &unit, 1, 2);
  YRgnDelete(b);
  YRgnDelete(b);
  YRgnDelete(b + 1000);
  EXPECT_EQ(Rects(a).size(), 1u);
  YRgnDelete(a);
}

TEST(RegionHandles, ReusedRegionsStartEmpty) {
  uint32_t a, b;
  YRgnCreate(&a, 0);
  const RECTF unit = {0, 0, 1, 1};
  // Leaves both an area and a parameter-only entry behind, so that leftovers of either kind would
  // show in the next region created.
  YRgnCombineRect(a, &unit, 1, 2);
  YRgnCombineRect(a, &unit, 2, 6);
  YRgnDelete(a);
  YRgnCreate(&b, 0);
  EXPECT_TRUE(Rects(b).empty());
  EXPECT_TRUE(Params(b, unit).empty());
  YRgnDelete(b);
}

TEST(RegionHandles, CounterSkipsZeroAndHandlesInUseOnceWrapped) {
  uint32_t a, b, c, d;
  // The counter holds the last number given: the next handle is 0xFFFFFFFF, then the count wraps,
  // passes over 0 and gives 1 and 2.
  YRgnSetHandleCounter(0xFFFFFFFE, 0);
  YRgnCreate(&a, 0);
  YRgnCreate(&b, 0);
  EXPECT_EQ(a, 0xFFFFFFFFu);
  EXPECT_EQ(b, 1u);
  YRgnCreate(&c, 0);
  EXPECT_EQ(c, 2u);
  YRgnSetHandleCounter(0xFFFFFFFE, 1);   // 0xFFFFFFFF, 1 and 2 are in use, 0 is never given
  YRgnCreate(&d, 0);
  EXPECT_EQ(d, 3u);
  YRgnDelete(b);
  YRgnSetHandleCounter(0xFFFFFFFE, 1);
  uint32_t e;
  YRgnCreate(&e, 0);
  EXPECT_EQ(e, 1u) << "a freed handle is given again";
  // b is left out because it is already deleted, and e now holds its number 1.
  for (uint32_t h : {a, c, d, e})
    YRgnDelete(h);
}

TEST(RegionHandles, DuplicateCopiesEverythingAndStaysApart) {
  uint32_t a, b;
  YRgnCreate(&a, 0);
  const RECTF unit = {0, 0, 1, 1};
  YRgnCombineRect(a, &unit, 1, 2);
  YRgnCombineRect(a, &unit, 2, 6);
  // Querying before the duplicate also means the source has already answered this query once when
  // it is copied.
  EXPECT_EQ(Params(a, unit), (std::vector<uint32_t>{1, 2}));
  YRgnDuplicate(a, &b, 0);
  ASSERT_NE(b, 0u);
  ASSERT_NE(b, a);
  const RECTF right = {0.5f, 0, 1, 1};
  YRgnCombineRect(a, &right, 3, 4);
  EXPECT_EQ(Params(b, unit), (std::vector<uint32_t>{1, 2}));
  std::vector<RECTF> rects = Rects(b);
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_TRUE(SameRect(rects[0], unit));
  // The sequence is copied: a new combine in the copy still sorts after the old ones.
  const RECTF half = {0, 0, 0.5f, 1};
  // Parameter 0 is the smallest value but the latest combine, so it must come last. Sorting by
  // value, or restarting the sequence in the copy, would put it elsewhere.
  YRgnCombineRect(b, &half, 0, 6);
  EXPECT_EQ(Params(b, half), (std::vector<uint32_t>{1, 2, 0}));
  YRgnDelete(a);
  YRgnDelete(b);
}

TEST(RegionHandles, DestroyDeletesEveryRegion) {
  uint32_t a, b;
  YRgnCreate(&a, 0);
  const RECTF unit = {0, 0, 1, 1};
  YRgnCombineRect(a, &unit, 1, 2);
  // The old handle becomes unknown and reads as empty. Creating regions afterwards works without
  // any further setup, and destroying twice in a row is allowed.
  YRgnDestroy();
  EXPECT_TRUE(Rects(a).empty());
  YRgnCreate(&b, 0);
  YRgnCombineRect(b, &unit, 1, 2);
  EXPECT_EQ(Rects(b).size(), 1u);
  YRgnDelete(b);
  YRgnDestroy();
  YRgnDestroy();
}

TEST(RegionChecks, BadArgumentsAreParameterErrors) {
  uint32_t h;
  YRgnCreate(&h, 0);
  const RECTF unit = {0, 0, 1, 1};
  uint32_t    count;
  // A death test runs its statement in a child process and matches the text against its error
  // output. The parent's h therefore stays valid for the final delete.
  EXPECT_DEATH(YRgnCreate(nullptr, 0), "handle");
  EXPECT_DEATH(YRgnCreate(&h, 1), "!reserved");
  EXPECT_DEATH(YRgnDuplicate(0, &h, 0), "orighandle");
  EXPECT_DEATH(YRgnDuplicate(h, nullptr, 0), "handle");
  EXPECT_DEATH(YRgnCombineRect(h, nullptr, 0, 2), "rect");
  EXPECT_DEATH(YRgnCombineRect(h, &unit, 0, 0), "combinemode >= 1");
  EXPECT_DEATH(YRgnCombineRect(h, &unit, 0, 7), "combinemode <= 6");
  EXPECT_DEATH(YRgnCombineRect(0, &unit, 0, 2), "handle");
  EXPECT_DEATH(YRgnGetRects(h, nullptr, nullptr), "numrects");
  EXPECT_DEATH(YRgnGetRectParams(h, &unit, nullptr, nullptr), "numparams");
  EXPECT_DEATH(YRgnGetRectParams(h, nullptr, &count, nullptr), "rect");
  EXPECT_DEATH(YRgnGetBoundingRect(h, nullptr), "rect");
  EXPECT_DEATH(YRgnIsRectInRegion(h, nullptr), "rect");
  YRgnDelete(h);
}

// ---- randomized: combine sequences against a cell model ----------------------------------------
// Coordinates are multiples of 1/8 in [0, 2], so every piece is a union of model cells.
constexpr int CELLS = 16;
// A power of two, so multiples of it are exact in float and edges can be compared without a
// tolerance.
constexpr float CELL = 0.125f;

// Reference result kept per cell, indexed [y][x]. Parameter-only cover is a cell with entries in
// cover but with area false.
struct MODEL {
  bool               area[CELLS][CELLS] = {};
  // A set iterates in ascending order. The test numbers its combines 1, 2, 3 and so on, so this is
  // also combine order and can be compared directly with Params.
  std::set<uint32_t> cover[CELLS][CELLS];   // combines whose pieces cover the cell

  // Bounds are cell indices, with x1 and y1 exclusive. An empty or inverted rectangle contains no
  // cell, so mode 1 clears everything and the other modes change nothing. Mode 5 has no case
  // because a cut alters neither area nor cover.
  void Apply(int x0, int y0, int x1, int y1, uint32_t combine, int32_t mode) {
    bool empty = x0 >= x1 || y0 >= y1;
    for (int y = 0; y < CELLS; ++y)
      for (int x = 0; x < CELLS; ++x) {
        bool in      = !empty && x >= x0 && x < x1 && y >= y0 && y < y1;
        bool wasArea = area[y][x];
        std::set<uint32_t>& c = cover[y][x];
        switch (mode) {
          case 1:
            // Outside the rectangle everything goes, parameter-only cover included. Inside, old
            // entries stay, but the new combine is added only where there was area.
            if (!in)
              c.clear();
            else if (wasArea)
              c.insert(combine);
            area[y][x] = wasArea && in;
            break;
          case 2:
            if (in)
              area[y][x] = true, c.insert(combine);
            break;
          case 3:
            // Old entries go in either case. A cell covered only by parameter-only combine 1 ends
            // up, after exclusive or with combine 2, as area with cover {2}.
            if (in) {
              c.clear();
              if (!wasArea)
                c.insert(combine);
              area[y][x] = !wasArea;
            }
            break;
          case 4:
            if (in)
              area[y][x] = false, c.clear();
            break;
          case 6:
            if (in)
              c.insert(combine);
            break;
        }
      }
  }
};

TEST(RegionRandom, RectsPartitionTheAreaAndParametersFollowTheCombines) {
  // The fixed seed and the plain remainders below give the same sequences on every run.
  std::mt19937 rng(1234);
  for (int round = 0; round < 150; ++round) {
    uint32_t h;
    YRgnCreate(&h, 0);
    MODEL model;
    int   steps = 1 + (int)(rng() % 14);
    for (int s = 0; s < steps; ++s) {
      int x0 = (int)(rng() % 17), x1 = (int)(rng() % 17), y0 = (int)(rng() % 17), y1 = (int)(rng() % 17);
      // About one draw in eight skips the sorting, so inverted rectangles also reach the region
      // and must act as empty ones.
      if (rng() % 8) {
        if (x0 > x1)
          std::swap(x0, x1);
        if (y0 > y1)
          std::swap(y0, y1);
      }
      int32_t mode = 1 + (int32_t)(rng() % 6);
      // Other modes would mostly leave a new region empty, so the first step adds area or a
      // parameter-only rectangle.
      if (s == 0 && mode != 6)
        mode = 2;
      uint32_t combine = (uint32_t)s + 1;
      RECTF    r       = {x0 * CELL, y0 * CELL, x1 * CELL, y1 * CELL};
      YRgnCombineRect(h, &r, combine, mode);
      model.Apply(x0, y0, x1, y1, combine, mode);
    }
    std::vector<RECTF> rects = Rects(h);
    for (size_t i = 0; i < rects.size(); ++i) {
      const RECTF& a = rects[i];
      ASSERT_TRUE(a.left < a.right && a.top < a.bottom) << "round " << round;
      if (i) {
        // The order is strict, so two entries can never share both bottom and left edge.
        const RECTF& p = rects[i - 1];
        ASSERT_TRUE(p.bottom < a.bottom || (p.bottom == a.bottom && p.left < a.left))
            << "sorted by bottom, then left; round " << round;
      }
      for (size_t j = 0; j < i; ++j) {
        const RECTF& b = rects[j];
        ASSERT_FALSE(a.left < b.right && a.top < b.bottom && a.right > b.left && a.bottom > b.top)
            << "round " << round << ": " << Describe({a, b});
      }
    }
    // A grid of half cells: cell corners (on edges) and cell centres.
    for (int gy = -1; gy <= 2 * CELLS + 1; ++gy)
      for (int gx = -1; gx <= 2 * CELLS + 1; ++gx) {
        // Steps of 1/16 from -0.0625 to 2.0625, which reaches one step outside the model on every
        // side.
        float x = gx * CELL / 2, y = gy * CELL / 2;
        int   inRects = 0;
        // The rectangles do not overlap, so this count is 0 or 1 and can be compared with the hit
        // test directly.
        for (const RECTF& r : rects)
          inRects += r.left <= x && x < r.right && r.top <= y && y < r.bottom;
        int inRegion = YRgnIsPointInRegion(h, x, y);
        ASSERT_EQ(inRects, inRegion) << "round " << round << " at " << x << "," << y;
        // floor, not a cast: -0.0625 / 0.125 is -0.5, which must become cell -1 and not cell 0. A
        // point on a shared edge goes to the cell on its right or below, matching the edge rule of
        // the region.
        int cx = (int)std::floor(x / CELL), cy = (int)std::floor(y / CELL);
        bool modelArea = cx >= 0 && cy >= 0 && cx < CELLS && cy < CELLS && model.area[cy][cx];
        ASSERT_EQ(inRegion, (int)modelArea) << "round " << round << " at " << x << "," << y;
      }
    for (int cy = 0; cy < CELLS; ++cy)
      for (int cx = 0; cx < CELLS; ++cx) {
        std::vector<uint32_t> expected(model.cover[cy][cx].begin(), model.cover[cy][cx].end());
        ASSERT_EQ(Params(h, {cx * CELL, cy * CELL, (cx + 1) * CELL, (cy + 1) * CELL}), expected)
            << "round " << round << " cell " << cx << "," << cy;
      }
    YRgnDelete(h);
  }
}

// ---- threads -----------------------------------------------------------------------------------

TEST(RegionThreads, ConcurrentUseKeepsEveryRegionRight) {
  uint32_t shared;
  YRgnCreate(&shared, 0);
  std::vector<std::thread> threads;
  // Each thread writes only its own element, and the main thread reads them after the joins, so no
  // lock is needed.
  std::vector<int>         failures(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t, shared, &failures] {
      for (int i = 0; i < 300; ++i) {
        uint32_t h;
        YRgnCreate(&h, 0);
        // Thread t owns column t of the shared region and adds row i to it, so no two cells
        // overlap and the final area does not depend on how the threads interleave.
        const RECTF a = {0, 0, 2, 1}, b = {1, 0, 2, 1}, cell = {(float)t, (float)i, t + 1.0f, i + 1.0f};
        YRgnCombineRect(h, &a, 1, 2);
        YRgnCombineRect(h, &b, 2, 4);
        std::vector<RECTF> rects = Rects(h);
        // The private region must always come out as {0,0,2,1} minus {1,0,2,1}, whatever the other
        // threads create, combine or delete meanwhile.
        if (rects.size() != 1 || !SameRect(rects[0], {0, 0, 1, 1}))
          ++failures[t];
        YRgnCombineRect(shared, &cell, (uint32_t)t, 2);
        YRgnDelete(h);
      }
    });
  // All threads must finish before the shared region is read, since Rects needs two calls with no
  // change in between.
  for (std::thread& t : threads)
    t.join();
  for (int t = 0; t < 4; ++t)
    EXPECT_EQ(failures[t], 0) << "thread " << t;
  RECTF bound;
  YRgnGetBoundingRect(shared, &bound);
  EXPECT_TRUE(SameRect(bound, {0, 0, 4, 300}));
  // 4 columns of 300 unit cells give 1200. The sum uses small whole numbers, so it is exact in
  // float.
  float area = 0;
  for (const RECTF& r : Rects(shared))
    area += (r.right - r.left) * (r.bottom - r.top);
  EXPECT_EQ(area, 1200.0f) << "every cell once, none twice";
  YRgnDelete(shared);
}

}  // namespace
