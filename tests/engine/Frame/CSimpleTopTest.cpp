// The root: raising on a click, key routing while frames hide, print screen, title-region and
// layout-mode moves, level compaction, focus refresh and wheel routing.
#include "FrameTestSupport.h"

using NQuillan::CRect;

namespace {

// Feeds mouse, key and wheel records to the root and checks which frame receives them and how
// frames move, resize or change level as a result. Positions are interface units from the bottom
// left, the same for frames and mouse records. Tests that use the mouse run Update after creating
// their frames and before the first record. For keys, small frame types count or store what
// reaches them and decide by their return value whether the walk goes on.
class CSimpleTopTest : public FrameFixture {
protected:
  // A frame of the root at (x, y) from the bottom left, in interface units.
  CSimpleFrame* Place(CSimpleFrame* frame, float x, float y, float w, float h) {
    frame->SetPoint(FRAMEPOINT_BOTTOMLEFT, m_top, FRAMEPOINT_BOTTOMLEFT, x, y, false);
    frame->SetWidth(w);
    frame->SetHeight(h);
    return frame;
  }
  CSimpleFrame* NewFrame(float x, float y, float w, float h) { return Place(new CSimpleFrame(nullptr), x, y, w, h); }
};

TEST_F(CSimpleTopTest, ClickingTheLowerOfTwoOverlappingTopLevelFramesRaisesIt) {
  // a covers 0.1 to 0.3 and b 0.2 to 0.4 on both axes, so they overlap, yet the click at 0.15 lies
  // in a alone. The third frame touches neither and has nothing to be raised above.
  CSimpleFrame* a = NewFrame(0.1f, 0.1f, 0.2f, 0.2f);
  CSimpleFrame* b = NewFrame(0.2f, 0.2f, 0.2f, 0.2f);
  CSimpleFrame* alone = NewFrame(0.6f, 0.5f, 0.05f, 0.05f);
  for (CSimpleFrame* f : {a, b, alone}) {
    f->SetFrameFlag(FRAME_FLAG_TOPLEVEL, true);
    f->EnableEvent(SIMPLE_EVENT_MOUSE, -1);
  }
  Update();
  m_top->OnMouseMove(MouseAt(0.15f, 0.15f));
  ASSERT_EQ(m_top->m_mouseFocus, a);
  m_top->OnMouseDown(MouseAt(0.15f, 0.15f, EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT));
  m_top->OnMouseUp(MouseAt(0.15f, 0.15f, EVENT_MOUSE_LEFT, 0));
  EXPECT_GT(a->m_frameLevel, b->m_frameLevel);

  m_top->OnMouseMove(MouseAt(0.62f, 0.52f));
  ASSERT_EQ(m_top->m_mouseFocus, alone);
  int32_t level = alone->m_frameLevel;
  m_top->OnMouseDown(MouseAt(0.62f, 0.52f, EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT));
  EXPECT_EQ(alone->m_frameLevel, level);
}

// Hides itself when it takes a key.
struct Hider : CSimpleFrame {
  Hider() : CSimpleFrame(nullptr) {}
  // Returning true takes the key and ends the walk, and makes this frame the one that gets the
  // matching release.
  bool OnKeyDown(const EvtKeyData&) override {
    ++downs;
    // The flag is cleared by hand before Hide, just as the focus test below sets it before Show.
    m_shown = 0;
    Hide();
    return true;
  }
  bool OnKeyUp(const EvtKeyData&) override { return ++ups, true; }
  int  downs = 0, ups = 0;
};

// Hides itself and lets the key go on: the walk must not skip the next frame.
struct Passer : CSimpleFrame {
  Passer() : CSimpleFrame(nullptr) {}
  bool OnKeyDown(const EvtKeyData&) override {
    ++downs;
    m_shown = 0;
    Hide();
    // False hands the key on although the frame has just hidden itself in the middle of the walk.
    return false;
  }
  int downs = 0;
};

// Takes every key.
struct Taker : CSimpleFrame {
  Taker() : CSimpleFrame(nullptr) {}
  bool OnKeyDown(const EvtKeyData& e) override { return keys.push_back(e.key), true; }
  std::vector<uint32_t> keys;
};

TEST_F(CSimpleTopTest, AFrameThatHidesInOnKeyDownKeepsItsKeyUpAndSkipsNoOne) {
  Passer* passer = new Passer;
  Hider*  hider  = new Hider;
  Taker*  taker  = new Taker;
  // Higher priorities are asked first. 'A' goes to passer, which hides and passes it on, then to
  // hider, which hides and takes it, so taker never sees it. 'B' finds both hidden and reaches
  // taker.
  passer->EnableEvent(SIMPLE_EVENT_KEY, 20);
  hider->EnableEvent(SIMPLE_EVENT_KEY, 10);
  taker->EnableEvent(SIMPLE_EVENT_KEY, 5);
  EXPECT_TRUE(m_top->OnKeyDown({'A', 0, 0, 0}));
  EXPECT_TRUE(m_top->OnKeyDown({'B', 0, 0, 0}));
  EXPECT_TRUE(m_top->OnKeyUp({'A', 0, 0, 0}));
  EXPECT_EQ(hider->downs, 1);
  EXPECT_EQ(taker->keys, std::vector<uint32_t>{'B'});
  EXPECT_EQ(hider->ups, 1);   // it took the press, so the release still reaches it
  EXPECT_EQ(passer->downs, 1);
  // Taker accepts every key it is offered, so false means the root refused this code before asking
  // a frame.
  EXPECT_FALSE(m_top->OnKeyDown({FRAME_KEY_CODES, 0, 0, 0}));

  // Print screen arrives only as a release and reaches frames as a press.
  EXPECT_TRUE(m_top->OnKeyUp({SIMPLETOP_KEY_PRINTSCREEN, 0, 0, 0}));
  EXPECT_EQ(taker->keys.back(), (uint32_t)SIMPLETOP_KEY_PRINTSCREEN);
  // No release follows this press, so no frame may stay recorded as waiting for one.
  EXPECT_EQ(m_top->m_keyDownFrame[SIMPLETOP_KEY_PRINTSCREEN], nullptr);
}

TEST_F(CSimpleTopTest, ATitleRegionDragMovesTheFrameAndSwallowsTheMouseUp) {
  ASSERT_EQ(LoadXML("<Frame name=\"W\"><Size><AbsDimension x=\"256\" y=\"256\"/></Size><Anchors>"
                    "<Anchor point=\"BOTTOMLEFT\"><Offset><AbsDimension x=\"128\" y=\"128\"/></Offset></Anchor>"
                    "</Anchors><TitleRegion setAllPoints=\"true\"/><Scripts>"
                    "<OnMouseUp>ups = (ups or 0) + 1</OnMouseUp></Scripts></Frame>"),
            1);
  CSimpleFrame* w = Frame("W");
  Update();
  m_top->OnMouseMove(MouseAt(0.15f, 0.15f));
  ASSERT_EQ(m_top->m_mouseFocus, w);
  EXPECT_TRUE(m_top->OnMouseDown(MouseAt(0.15f, 0.15f, EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT)));
  EXPECT_EQ(m_top->m_moveFrame, w);
  // The mouse moves by 0.1 and 0.05 from the press. The frame starts at 128 pixels, which is 0.1
  // units, and so ends at 0.2 and 0.15.
  m_top->OnMouseMove(MouseAt(0.25f, 0.2f, 0, EVENT_MOUSE_LEFT));
  EXPECT_TRUE(m_top->OnMouseUp(MouseAt(0.25f, 0.2f, EVENT_MOUSE_LEFT, 0)));
  EXPECT_EQ(m_top->m_moveFrame, nullptr);
  // The release ended the drag, so the frame's own OnMouseUp script must not have run.
  EXPECT_EQ(Global("ups"), "nil");
  CRect rect;
  ASSERT_TRUE(w->GetRect(&rect));
  EXPECT_NEAR(rect.l, 0.2f, 1e-5);
  EXPECT_NEAR(rect.t, 0.15f, 1e-5);
  EXPECT_TRUE(w->m_frameFlags & FRAME_FLAG_USER_PLACED);
}

TEST_F(CSimpleTopTest, LayoutModeMovesWithAltAndSizesWithCtrlFromACorner) {
  CSimpleFrame* f = NewFrame(0.2f, 0.2f, 0.2f, 0.2f);
  CSimpleFrame* fixed = NewFrame(0.5f, 0.1f, 0.1f, 0.1f);
  f->SetFrameFlag(FRAME_FLAG_TOPLEVEL | FRAME_FLAG_MOVABLE | FRAME_FLAG_RESIZABLE, true);
  fixed->SetFrameFlag(FRAME_FLAG_TOPLEVEL, true);
  Update();
  // Neither frame has enabled the mouse event and no mouse move comes first, so in layout mode the
  // press finds its frame without the usual mouse focus.
  m_top->m_layoutMode = 1;
  EXPECT_TRUE(m_top->OnMouseDown(MouseAt(0.3f, 0.3f, EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT, EVENT_MODIFIER_ALT)));
  // This record has no modifier: Alt matters at the press, and the move then goes on without it.
  m_top->OnMouseMove(MouseAt(0.35f, 0.3f, 0, EVENT_MOUSE_LEFT));
  m_top->OnMouseUp(MouseAt(0.35f, 0.3f, EVENT_MOUSE_LEFT, 0));
  CRect rect;
  ASSERT_TRUE(f->GetRect(&rect));
  EXPECT_NEAR(rect.l, 0.25f, 1e-5);
  EXPECT_NEAR(rect.r - rect.l, 0.2f, 1e-5);

  // Near the bottom-right corner: that corner follows the mouse, the top-left stays.
  EXPECT_TRUE(m_top->OnMouseDown(MouseAt(0.44f, 0.21f, EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT, EVENT_MODIFIER_CTRL)));
  EXPECT_EQ(m_top->m_movePoint, FRAMEPOINT_BOTTOMRIGHT);
  // The frame now spans 0.25 to 0.45 across and 0.2 to 0.4 up, and the press was 0.01 inside the
  // corner on both axes. That distance is kept, so a mouse at (0.48, 0.15) puts the corner at
  // (0.49, 0.14). The lower edge is in t and the upper in b.
  m_top->OnMouseMove(MouseAt(0.48f, 0.15f, 0, EVENT_MOUSE_LEFT));
  m_top->OnMouseUp(MouseAt(0.48f, 0.15f, EVENT_MOUSE_LEFT, 0));
  ASSERT_TRUE(f->GetRect(&rect));
  EXPECT_NEAR(rect.l, 0.25f, 1e-5);
  EXPECT_NEAR(rect.b, 0.4f, 1e-5);
  EXPECT_NEAR(rect.r, 0.49f, 1e-5);
  EXPECT_NEAR(rect.t, 0.14f, 1e-5);

  // Neither movable nor resizable: left alone, the press still taken.
  EXPECT_TRUE(m_top->OnMouseDown(MouseAt(0.55f, 0.15f, EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT, EVENT_MODIFIER_ALT)));
  EXPECT_EQ(m_top->m_moveFrame, nullptr);
}

TEST_F(CSimpleTopTest, LevelsInUseAreCompactedAtTheNextDraw) {
  CSimpleFrame* frames[3];
  int32_t       levels[3] = {0, 3, 7};
  for (int i = 0; i < 3; ++i) {
    frames[i] = new CSimpleFrame(nullptr);
    frames[i]->SetFrameLevel(levels[i], false);
  }
  // Drawing closes the gaps but keeps the order: 0, 3, 7 become 0, 1, 2.
  m_top->OnLayerRender();
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(frames[i]->m_frameLevel, i);
  EXPECT_EQ(m_top->GetStrata(FRAME_STRATA_MEDIUM)->levelCount, 3u);
}

TEST_F(CSimpleTopTest, FocusFollowsAFrameThatAppearsUnderARestingMouse) {
  ASSERT_EQ(LoadXML("<Frame name=\"E\" hidden=\"true\" setAllPoints=\"true\"><Scripts>"
                    "<OnEnter>entered = (entered or 0) + 1</OnEnter>"
                    "<OnMouseWheel>wheel = arg1</OnMouseWheel></Scripts></Frame>"),
            1);
  Update();
  // The frame covers the whole root but is hidden, so the mouse finds nothing here. The root keeps
  // this position for the checks that follow.
  m_top->OnMouseMove(MouseAt(0.4f, 0.3f));
  EXPECT_EQ(m_top->m_mouseFocus, nullptr);
  CSimpleFrame* e = Frame("E");
  e->m_shown = 1;
  e->Show();
  // No mouse record arrives in between: Update itself looks again under the remembered position
  // and runs OnEnter.
  Update();
  EXPECT_EQ(m_top->m_mouseFocus, e);
  EXPECT_EQ(Global("entered"), "1");

  // The wheel goes where the mouse last moved, not where the wheel record says.
  CSimpleMouseEvent up = MouseAt(5.0f, 5.0f);
  // The script gets 1 for a delta of 120 and -1 for -120, not the raw number.
  up.wheelDelta = 120;
  EXPECT_TRUE(m_top->OnMouseWheel(up));
  EXPECT_EQ(Global("wheel"), "1");
  CSimpleMouseEvent down = MouseAt(5.0f, 5.0f);
  down.wheelDelta = -120;
  EXPECT_TRUE(m_top->OnMouseWheel(down));
  EXPECT_EQ(Global("wheel"), "-1");
}

TEST_F(CSimpleTopTest, TooltipFramesGetQueuesOfTheirOwnWalkedFirst) {
  Taker* low = new Taker;
  Taker* tip = new Taker;
  // The strata is set before the key event is enabled, so the frame registers in the tooltip
  // queue. Its priority of 0 still beats 100, because priorities are compared only within one
  // queue.
  tip->SetFrameStrata(FRAME_STRATA_TOOLTIP);
  low->EnableEvent(SIMPLE_EVENT_KEY, 100);
  tip->EnableEvent(SIMPLE_EVENT_KEY, 0);
  EXPECT_EQ(m_top->GetQueue(SIMPLE_EVENT_KEY, FRAME_STRATA_TOOLTIP).Count(), 1u);
  EXPECT_TRUE(m_top->OnKeyDown({'Q', 0, 0, 0}));
  EXPECT_EQ(tip->keys.size(), 1u);
  EXPECT_TRUE(low->keys.empty());
}

// The fixture already holds a root, so constructing another fails the assertion. The death test
// runs the statement in a child process and matches the text against its error output, leaving the
// fixture's root as it was.
TEST_F(CSimpleTopTest, ASecondRootIsFatal) { EXPECT_DEATH(CSimpleTop second, "!s_instance"); }

}  // namespace
