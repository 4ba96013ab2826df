// Anchored layout: edge evaluation with its fallbacks, the pending list, scale, dependents,
// cycles and the layout-mode placement operations.
#include "Frame/CLayoutFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using NQuillan::CRect;

namespace {

// A relative object with a fixed rectangle: bottom 0.1, left 0.1, top 0.5, right 0.7.
struct Base : CLayoutFrame {
  // CRect is filled in the order t, l, b, r. With y running upwards, b therefore holds the upper
  // edge (0.5) and t the lower one (0.1) in all the checks below. The rectangle is 0.6 wide and
  // 0.4 high, with its centre at x 0.4, y 0.3.
  Base() { SetLayoutRect(CRect(0.1f, 0.1f, 0.5f, 0.7f)); }
};

// The offsets x and y are in the anchored frame's own units, so its layout scale multiplies them.
struct Anchor {
  int   point;
  int   relativePoint;
  float x, y;
};

// Only the first count anchors are applied, a width or height of 0 means no size, and rect is not
// looked at when valid is false.
struct LayoutCase {
  const char* name;
  Anchor      anchors[3];
  int         count;
  float       width, height, scale;
  bool        valid;
  CRect       rect;   // bottom, left, top, right
};

TEST(CLayoutFrame, EdgesFromAnchorsSizesAndFallbacks) {
  // An edge comes from an anchor if one fixes it, else from mirroring the opposite edge about an
  // anchored centre, else from the size. In the TOPLEFT and LEFT case the top is 0.5 and the
  // centre y is 0.3, so the bottom is 2 x 0.3 - 0.5 = 0.1 and the height of 0.1 is ignored. With
  // scale 0.5, an offset of 0.1 moves the corner by 0.05, from 0.1 to 0.15, and a size of 0.1
  // spans 0.05.
  const LayoutCase cases[] = {
    {"span ignores the width", {{FRAMEPOINT_TOPLEFT, FRAMEPOINT_TOPLEFT, 0, 0},
                                {FRAMEPOINT_BOTTOMRIGHT, FRAMEPOINT_BOTTOMRIGHT, 0, 0}}, 2, 0.05f, 0, 1,
     true, CRect(0.1f, 0.1f, 0.5f, 0.7f)},
    {"one anchor plus size", {{FRAMEPOINT_TOPLEFT, FRAMEPOINT_TOPLEFT, 0.1f, -0.1f}}, 1, 0.2f, 0.1f, 1,
     true, CRect(0.3f, 0.2f, 0.4f, 0.4f)},
    {"size is scaled", {{FRAMEPOINT_TOPLEFT, FRAMEPOINT_TOPLEFT, 0, 0}}, 1, 0.2f, 0.1f, 0.5f,
     true, CRect(0.45f, 0.1f, 0.5f, 0.2f)},
    {"centre plus size", {{FRAMEPOINT_CENTER, FRAMEPOINT_CENTER, 0, 0}}, 1, 0.2f, 0.1f, 1,
     true, CRect(0.25f, 0.3f, 0.35f, 0.5f)},
    {"TOPLEFT wins over LEFT", {{FRAMEPOINT_LEFT, FRAMEPOINT_RIGHT, 0, 0}, {FRAMEPOINT_TOPLEFT, FRAMEPOINT_TOPLEFT, 0, 0}},
     2, 0.1f, 0.1f, 1, true, CRect(0.1f, 0.1f, 0.5f, 0.2f)},   // LEFT still gives the centre y
    {"centre and left mirror the right", {{FRAMEPOINT_CENTER, FRAMEPOINT_CENTER, 0, 0},
                                          {FRAMEPOINT_LEFT, FRAMEPOINT_LEFT, 0, 0}}, 2, 0.01f, 0.1f, 1,
     true, CRect(0.25f, 0.1f, 0.35f, 0.7f)},
    {"left and right without height", {{FRAMEPOINT_LEFT, FRAMEPOINT_LEFT, 0, 0},
                                       {FRAMEPOINT_RIGHT, FRAMEPOINT_RIGHT, 0, 0}}, 2, 0, 0, 1, false, CRect()},
    {"one anchor and no size", {{FRAMEPOINT_TOPLEFT, FRAMEPOINT_TOPLEFT, 0, 0}}, 1, 0, 0, 1, false, CRect()},
    {"offsets scale with the anchored object", {{FRAMEPOINT_BOTTOMLEFT, FRAMEPOINT_BOTTOMLEFT, 0.1f, 0.1f}}, 1, 0.1f,
     0.1f, 0.5f, true, CRect(0.15f, 0.15f, 0.2f, 0.2f)},
  };
  for (const LayoutCase& c : cases) {
    Base base;
    CLayoutFrame frame;
    frame.SetLayoutScale(c.scale, false);
    for (int i = 0; i < c.count; ++i)
      ASSERT_TRUE(frame.SetPoint(c.anchors[i].point, &base, c.anchors[i].relativePoint, c.anchors[i].x,
                                 c.anchors[i].y, false));
    frame.SetWidth(c.width);
    frame.SetHeight(c.height);
    CRect rect;
    // CalculateRect hands its result back directly, so the cases need no pass over the pending
    // list.
    ASSERT_EQ(frame.CalculateRect(&rect), c.valid) << c.name;
    if (!c.valid)
      continue;
    EXPECT_NEAR(rect.t, c.rect.t, 1e-6) << c.name;
    EXPECT_NEAR(rect.l, c.rect.l, 1e-6) << c.name;
    EXPECT_NEAR(rect.b, c.rect.b, 1e-6) << c.name;
    EXPECT_NEAR(rect.r, c.rect.r, 1e-6) << c.name;
  }
}

TEST(CLayoutFrame, PendingResizesResolveInDependencyOrderOrGiveUpAfterSixPasses) {
  Base base;
  CLayoutFrame a, b, lonely;
  // b hangs below a and is queued first; a is put before it.
  b.SetPoint(FRAMEPOINT_TOPLEFT, &a, FRAMEPOINT_BOTTOMLEFT, 0, 0, false);
  b.SetWidth(0.1f);
  b.SetHeight(0.1f);
  a.SetPoint(FRAMEPOINT_TOPLEFT, &base, FRAMEPOINT_TOPLEFT, 0, 0, false);
  a.SetWidth(0.1f);
  a.SetHeight(0.1f);
  // The return value is the number of objects resolved. a spans 0.4 to 0.5 in height, so the top
  // of b lands on 0.4, which can only be known once a has its rectangle.
  EXPECT_EQ(CLayoutFrame::ResizePending(), 2);   // one pass resolves the chain
  CRect rect;
  ASSERT_TRUE(b.GetRect(&rect));
  EXPECT_NEAR(rect.b, 0.4f, 1e-6);

  // One anchor without a size leaves the right and bottom edges unknown, so this object cannot
  // resolve. Passing true as the last argument queues the resize at once.
  lonely.SetPoint(FRAMEPOINT_TOPLEFT, &base, FRAMEPOINT_TOPLEFT, 0, 0, true);
  for (int pass = 0; pass < 5; ++pass) {
    EXPECT_EQ(CLayoutFrame::ResizePending(), 0);
    EXPECT_TRUE(lonely.IsResizePending()) << pass;
  }
  // The sixth failed pass drops the object from the list. Without that limit an object that cannot
  // resolve would stay pending for good.
  CLayoutFrame::ResizePending();
  EXPECT_FALSE(lonely.IsResizePending());
  EXPECT_FALSE(CLayoutFrame::IsResizePendingAny());
}

// Counts the resizes it is asked for.
struct Counting : CLayoutFrame {
  bool UpdateRect() override {
    // Counted before the base call, so attempts that fail count too.
    ++updates;
    return CLayoutFrame::UpdateRect();
  }
  int updates = 0;
};

TEST(CLayoutFrame, DependentsMoveOnlyWhenAnEdgeMovesByTheEpsilonOrMore) {
  Base     base;
  Counting dependent;
  dependent.SetPoint(FRAMEPOINT_TOPLEFT, &base, FRAMEPOINT_TOPLEFT, 0, 0, false);
  dependent.SetWidth(0.1f);
  dependent.SetHeight(0.1f);
  // The first placement is settled here, so that IsResizePending below reports only what the moves
  // of base cause.
  CLayoutFrame::ResizePendingAll();
  int before = dependent.updates;
  // Both vertical edges move by about 1e-7, too little to queue the dependent.
  base.SetLayoutRect(CRect(0.1f, 0.1f + 1e-7f, 0.5f, 0.7f + 1e-7f));
  EXPECT_FALSE(dependent.IsResizePending());
  // A shift of 0.1 is far above the epsilon; the dependent's left edge must follow from 0.1 to
  // 0.2.
  base.SetLayoutRect(CRect(0.1f, 0.2f, 0.5f, 0.8f));
  EXPECT_TRUE(dependent.IsResizePending());
  CLayoutFrame::ResizePendingAll();
  EXPECT_GT(dependent.updates, before);
  CRect rect;
  ASSERT_TRUE(dependent.GetRect(&rect));
  EXPECT_NEAR(rect.l, 0.2f, 1e-6);
}

TEST(CLayoutFrame, AnchorsThatWouldCloseACycleAreRefusedAndTheOldAnchorStays) {
  Base base;
  CLayoutFrame a, b, c;
  ASSERT_TRUE(a.SetPoint(FRAMEPOINT_TOPLEFT, &base, FRAMEPOINT_TOPLEFT, 0, 0, false));
  ASSERT_TRUE(b.SetPoint(FRAMEPOINT_TOPLEFT, &a, FRAMEPOINT_TOPLEFT, 0, 0, false));
  ASSERT_TRUE(c.SetPoint(FRAMEPOINT_TOPLEFT, &b, FRAMEPOINT_TOPLEFT, 0, 0, false));
  // c hangs on b and b on a, so this anchor would make a wait for itself. The call returns false
  // and leaves the anchor to base in place, as the checks below confirm.
  EXPECT_FALSE(a.SetPoint(FRAMEPOINT_TOPLEFT, &c, FRAMEPOINT_TOPLEFT, 0, 0, true));
  EXPECT_FALSE(a.SetAllPoints(&b, true));
  ASSERT_NE(a.GetPoint(FRAMEPOINT_TOPLEFT), nullptr);
  EXPECT_EQ(a.GetPoint(FRAMEPOINT_TOPLEFT)->GetRelative(), &base);
  // The question is asked of the object that depends: c reaches a through its anchors, but a does
  // not reach c.
  EXPECT_TRUE(c.IsResizeDependency(&a));
  EXPECT_FALSE(a.IsResizeDependency(&c));
  CLayoutFrame::ResizePendingAll();   // terminates
  // These are assertions, not refusals by return value: an anchor to itself, a point index past
  // the last one, and a scale of zero. EXPECT_DEATH runs the statement in a child process, so a is
  // unchanged here.
  EXPECT_DEATH(a.SetPoint(FRAMEPOINT_TOPLEFT, &a, FRAMEPOINT_TOPLEFT, 0, 0, false), "relative != this");
  EXPECT_DEATH(a.SetPoint(9, &base, FRAMEPOINT_TOPLEFT, 0, 0, false), "whichPoint < FRAMEPOINT_NUMPOINTS");
  EXPECT_DEATH(a.SetLayoutScale(0.0f, false), "scale");
}

// SetAllPoints reaches each object of a chain through two anchors; the cycle question visits
// each once. Sixty levels would take 2^60 steps if every path were walked.
TEST(CLayoutFrame, ACycleQuestionVisitsEachObjectOnce) {
  constexpr int depth = 60;
  Base          base;
  std::vector<std::unique_ptr<CLayoutFrame>> chain;
  // The step counter is static and keeps running, so each check takes the difference from a value
  // saved beforehand.
  uint64_t before = CLayoutFrame::LayoutWalkSteps();
  for (int i = 0; i < depth; ++i) {
    chain.push_back(std::make_unique<CLayoutFrame>());
    // The first object fills base and each later one fills its predecessor, which gives two paths
    // from every level to the next.
    ASSERT_TRUE(chain[i]->SetAllPoints(i ? chain[i - 1].get() : &base, true));
  }
  // Each new link may walk the chain built so far, at most 60 objects, so 60 x 60 = 3600 steps is
  // a generous limit.
  EXPECT_LE(CLayoutFrame::LayoutWalkSteps() - before, (uint64_t)depth * depth);
  CLayoutFrame other;
  before = CLayoutFrame::LayoutWalkSteps();
  EXPECT_FALSE(chain.back()->IsResizeDependency(&other));
  // Nothing matches other, so the walk has to cover everything: the 60 objects and base, 61 steps.
  EXPECT_EQ(CLayoutFrame::LayoutWalkSteps() - before, (uint64_t)depth + 1);
  // A real cycle is still refused, from either end and through either call.
  EXPECT_FALSE(chain[0]->SetAllPoints(chain.back().get(), true));
  EXPECT_FALSE(chain[0]->SetPoint(FRAMEPOINT_CENTER, chain[depth / 2].get(), FRAMEPOINT_CENTER, 0, 0, true));
  EXPECT_TRUE(chain.back()->IsResizeDependency(&base));
  EXPECT_EQ(chain[0]->GetPoint(FRAMEPOINT_TOPLEFT)->GetRelative(), &base);
  CLayoutFrame::ResizePendingAll();
  CRect rect;
  ASSERT_TRUE(chain.back()->GetRect(&rect));
  // Every level takes over its relative's edges with zero offsets, so no rounding builds up over
  // the 60 levels and an exact comparison holds.
  EXPECT_EQ(rect.l, 0.1f);
  EXPECT_EQ(rect.r, 0.7f);
}

// A chain of 8000 anchored one below the other: one question walks it once.
TEST(CLayoutFrame, ACycleQuestionOnALongChainIsLinear) {
  constexpr int count = 8000;
  Base          base;
  std::vector<std::unique_ptr<CLayoutFrame>> chain;
  for (int i = 0; i < count; ++i) {
    chain.push_back(std::make_unique<CLayoutFrame>());
    chain[i]->SetHeight(0.001f);
    ASSERT_TRUE(chain[i]->SetPoint(FRAMEPOINT_TOPLEFT, i ? chain[i - 1].get() : &base, FRAMEPOINT_BOTTOMLEFT, 0, 0,
                                   false));
  }
  // Saved only after building, because each SetPoint in the loop asks the cycle question as well.
  uint64_t before = CLayoutFrame::LayoutWalkSteps();
  // The walk starts at the newest object and must run the whole chain before it meets chain[0].
  EXPECT_FALSE(chain[0]->SetPoint(FRAMEPOINT_TOPRIGHT, chain.back().get(), FRAMEPOINT_BOTTOMRIGHT, 0, 0, false));
  EXPECT_LE(CLayoutFrame::LayoutWalkSteps() - before, (uint64_t)count + 1);
  // Destroyed from the newest, each leaves its relative's dependents at once.
  while (!chain.empty())
    chain.pop_back();
  // A destructor that left its entry behind would leave base with a pointer to a freed object.
  EXPECT_TRUE(base.GetDependents().empty());
  CLayoutFrame::ResizePendingAll();
}

// Records the order in which the pending pass resolves objects.
std::vector<const CLayoutFrame*> g_resolved;

struct Recording : CLayoutFrame {
  bool UpdateRect() override {
    // Only a successful update is recorded, so the list shows the order of resolving and not of
    // attempts.
    bool ok = CLayoutFrame::UpdateRect();
    if (ok)
      g_resolved.push_back(this);
    return ok;
  }
};

// Objects come before the queued objects anchored to them: a chain queued from its far end puts
// each new object at the head, many more times than a key gap can be halved.
TEST(CLayoutFrame, ThePendingListKeepsRelativesFirst) {
  constexpr int count = 200;
  Base          base;
  std::vector<std::unique_ptr<Recording>> chain(count);
  for (auto& object : chain)
    object = std::make_unique<Recording>();
  for (int i = 0; i < count; ++i) {   // chain[i] hangs below chain[i + 1]; the last below base
    chain[i]->SetWidth(0.1f);
    chain[i]->SetHeight(0.001f);
    CLayoutFrame* relative = i + 1 < count ? chain[i + 1].get() : static_cast<CLayoutFrame*>(&base);
    chain[i]->SetPoint(FRAMEPOINT_TOPLEFT, relative, FRAMEPOINT_BOTTOMLEFT, 0, 0, false);
  }
  // Queued from chain[0] on, so each object is the relative of the one queued just before it and
  // has to be placed ahead of it.
  for (auto& object : chain)
    object->Resize(false);
  // Objects without queued dependents go to the end; their relative goes before the first of them.
  Recording loose[3];
  for (Recording& object : loose) {
    object.SetWidth(0.1f);
    object.SetHeight(0.1f);
  }
  Recording shared;
  loose[1].SetPoint(FRAMEPOINT_TOPLEFT, &shared, FRAMEPOINT_TOPLEFT, 0, 0, true);
  loose[2].SetPoint(FRAMEPOINT_TOPLEFT, &shared, FRAMEPOINT_TOPLEFT, 0, 0, true);
  loose[0].SetPoint(FRAMEPOINT_TOPLEFT, &base, FRAMEPOINT_TOPLEFT, 0, 0, true);
  // shared is queued after loose[1] and loose[2], which hang on it, so it has to be inserted ahead
  // of both.
  shared.SetAllPoints(&base, true);
  g_resolved.clear();
  // The four besides the chain are the three loose objects and shared. If a relative came after
  // its dependent, the dependent would fail in this pass and the count would be lower.
  EXPECT_EQ(CLayoutFrame::ResizePending(), count + 4);   // one pass resolves everything
  std::vector<const CLayoutFrame*> expected;
  // The object next to base has to come first and chain[0], the far end, last.
  for (int i = count - 1; i >= 0; --i)
    expected.push_back(chain[i].get());
  expected.insert(expected.end(), {&loose[0], &shared, &loose[1], &loose[2]});
  EXPECT_EQ(g_resolved, expected);
}

// Queueing 200 000 objects examines their dependents only, not the whole list each time.
TEST(CLayoutFrame, QueueingManyObjectsIsLinear) {
  constexpr int count = 200000;
  Base          base;
  std::vector<std::unique_ptr<CLayoutFrame>> objects(count);
  uint64_t before = CLayoutFrame::LayoutWalkSteps();
  for (auto& object : objects) {
    object = std::make_unique<CLayoutFrame>();
    object->SetPoint(FRAMEPOINT_TOPLEFT, &base, FRAMEPOINT_TOPLEFT, 0, 0, false);
    object->SetWidth(0.1f);
  }
  // Four steps an object allow 800 000 in all. Scanning the list on each insertion would take
  // about 200 000 x 200 000 / 2, or 20 billion.
  EXPECT_LE(CLayoutFrame::LayoutWalkSteps() - before, (uint64_t)count * 4);
  EXPECT_EQ(CLayoutFrame::ResizePending(), 0);   // no height: none resolves
  // The objects failed only one pass, and the height supplies the missing edge, so the next pass
  // resolves all of them.
  for (auto& object : objects)
    object->SetHeight(0.1f);
  EXPECT_EQ(CLayoutFrame::ResizePending(), count);
  while (!objects.empty())
    objects.pop_back();
}

TEST(CLayoutFrame, DestroyingARelativeReleasesItsDependents) {
  Base base;
  CLayoutFrame dependent;
  {
    // middle lives only in this block, so it is destroyed while it still has both a relative and a
    // dependent.
    auto middle = std::make_unique<CLayoutFrame>();
    middle->SetAllPoints(&base, true);
    dependent.SetPoint(FRAMEPOINT_TOPLEFT, middle.get(), FRAMEPOINT_TOPLEFT, 0, 0, false);
    EXPECT_EQ(middle->GetDependents().size(), 1u);
  }
  // The anchor itself is removed, since its relative no longer exists; the dependent stays usable
  // but has no point there.
  EXPECT_EQ(dependent.GetPoint(FRAMEPOINT_TOPLEFT), nullptr);
  EXPECT_TRUE(base.GetDependents().empty());
  // The pass must not reach middle, which was queued and then destroyed.
  CLayoutFrame::ResizePendingAll();
}

TEST(CLayoutFrame, DragPointKeepsTheOppositeSide) {
  Base root;
  CLayoutFrame frame;
  frame.SetPoint(FRAMEPOINT_TOPLEFT, &root, FRAMEPOINT_TOPLEFT, 0.1f, -0.1f, false);
  frame.SetWidth(0.2f);
  frame.SetHeight(0.1f);
  // Resize(true) computes the rectangle at once, without a pending pass. It is 0.2 to 0.4 across
  // and 0.3 to 0.4 up, and the drags start from there.
  frame.Resize(true);
  CRect out;
  // Dragging the bottom-left corner by 0.01 moves the left edge to 0.21. The right edge stays at
  // 0.4, so the width shrinks to 0.19.
  ASSERT_TRUE(frame.DragPoint(&root, 0.01f, 0.0f, FRAMEPOINT_BOTTOMLEFT, &out));
  CRect rect;
  ASSERT_TRUE(frame.GetRect(&rect));
  EXPECT_NEAR(rect.l, 0.21f, 1e-6);
  EXPECT_NEAR(rect.r, 0.4f, 1e-6);
  EXPECT_NEAR(rect.r - rect.l, 0.19f, 1e-6);
  EXPECT_NEAR(rect.b, 0.4f, 1e-6);
  // The centre moves the whole frame and keeps its size: left 0.21 + 0.05 = 0.26, top 0.4 + 0.02 =
  // 0.42. The output rectangle may be null.
  ASSERT_TRUE(frame.DragPoint(&root, 0.05f, 0.02f, FRAMEPOINT_CENTER, nullptr));
  ASSERT_TRUE(frame.GetRect(&rect));
  EXPECT_NEAR(rect.l, 0.26f, 1e-6);
  EXPECT_NEAR(rect.b, 0.42f, 1e-6);
  EXPECT_DEATH(frame.DragPoint(&root, 0, 0, 9, nullptr), "Unhandled frame point");
}


TEST(CLayoutFrame, AResizeAskedForWhileDeferredIsNotLost) {
  // A dependent that is not deferred ends the deferral at once; without one the frame waits for
  // the deferral's end.
  for (bool withDependent : {true, false}) {
    SCOPED_TRACE(withDependent ? "with a dependent" : "alone");
    Base         base;
    CLayoutFrame frame, dependent;
    frame.SetPoint(FRAMEPOINT_TOPLEFT, &base, FRAMEPOINT_TOPLEFT, 0, 0, false);
    frame.SetWidth(0.2f);
    frame.SetHeight(0.1f);
    if (withDependent) {
      dependent.SetPoint(FRAMEPOINT_TOPLEFT, &frame, FRAMEPOINT_TOPRIGHT, 0, 0, false);
      dependent.SetWidth(0.1f);
      dependent.SetHeight(0.1f);
    }
    CLayoutFrame::ResizePendingAll();
    // The frame is settled with its right edge at 0.1 + 0.2 = 0.3 before the deferral starts; the
    // new width asks for 0.4.
    frame.SetDeferredResize(true);
    frame.SetWidth(0.3f);
    CLayoutFrame::ResizePendingAll();
    CRect rect;
    ASSERT_TRUE(frame.GetRect(&rect));
    if (withDependent) {
      // The dependent needs the frame's new edge, so the frame resizes in the same pass and the
      // dependent's left edge follows to 0.4.
      EXPECT_FALSE(frame.IsResizeDeferred());
      EXPECT_NEAR(rect.r, 0.4f, 1e-6);
      ASSERT_TRUE(dependent.GetRect(&rect));
      EXPECT_NEAR(rect.l, 0.4f, 1e-6);
      continue;
    }
    EXPECT_NEAR(rect.r, 0.3f, 1e-6) << "still deferred";
    // Ending the deferral has to bring back the resize that was held over; nothing else asks for
    // it again.
    frame.SetDeferredResize(false);
    CLayoutFrame::ResizePendingAll();
    ASSERT_TRUE(frame.GetRect(&rect));
    EXPECT_NEAR(rect.r, 0.4f, 1e-6);
  }
}

TEST(CLayoutFrame, MovingOrSizingAFramePlacedByItsAnchorsStartsFromItsSizeOnScreen) {
  struct Case {
    const char* name;
    int         point;   // -1: MoveAndSize without sizes
    float       dx, dy;
    CRect       rect;    // bottom, left, top, right
  };
  // All cases start from left 0.2, right 0.5, bottom 0.2 and top 0.4. A move adds 0.05 and 0.02 to
  // both edges of each axis; sizing changes only the right edge, to 0.55, and the bottom, to 0.18.
  const Case cases[] = {
    {"move", -1, 0.05f, 0.02f, CRect(0.22f, 0.25f, 0.42f, 0.55f)},
    {"drag by the centre", FRAMEPOINT_CENTER, 0.05f, 0.02f, CRect(0.22f, 0.25f, 0.42f, 0.55f)},
    {"size from the bottom-right corner", FRAMEPOINT_BOTTOMRIGHT, 0.05f, -0.02f, CRect(0.18f, 0.2f, 0.4f, 0.55f)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Base         root;
    CLayoutFrame frame;   // 0.3 x 0.2 from two anchors, no size of its own
    frame.SetPoint(FRAMEPOINT_TOPLEFT, &root, FRAMEPOINT_TOPLEFT, 0.1f, -0.1f, false);
    frame.SetPoint(FRAMEPOINT_BOTTOMRIGHT, &root, FRAMEPOINT_BOTTOMRIGHT, -0.2f, 0.1f, false);
    // The frame has no width or height set, so the rectangle computed here is the only source for
    // its size when the move replaces the anchors' placement.
    frame.Resize(true);
    bool done = c.point < 0 ? frame.MoveAndSize(&root, 0.0f, 0.0f, c.dx, c.dy, nullptr)
                            : frame.DragPoint(&root, c.dx, c.dy, c.point, nullptr);
    ASSERT_TRUE(done);
    // Another pass runs before the check, so a placement that held only until the next layout
    // would fail.
    CLayoutFrame::ResizePendingAll();
    CRect rect;
    ASSERT_TRUE(frame.GetRect(&rect));
    EXPECT_NEAR(rect.t, c.rect.t, 1e-6);
    EXPECT_NEAR(rect.l, c.rect.l, 1e-6);
    EXPECT_NEAR(rect.b, c.rect.b, 1e-6);
    EXPECT_NEAR(rect.r, c.rect.r, 1e-6);
  }
}
}  // namespace
