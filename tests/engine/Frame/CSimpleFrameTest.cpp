// The base frame: naming with $parent, the XML attributes, scripts and the order of OnLoad and
// OnShow, visibility through the tree, alpha, drags, key names and deferred deletion.
#include "FrameTestSupport.h"

namespace {

// Covers the base frame class from loading to deletion: most tests load a layout, then call the
// frame or the top frame directly and read back fields or script globals. Handlers in the layouts
// append to a global string, which makes the order of calls visible. Update() drives the work of
// one frame tick, which includes the OnUpdate handlers and pending deletions.
class CSimpleFrameTest : public FrameFixture {};

TEST_F(CSimpleFrameTest, ParentNamesExpandToTheNearestNamedAncestor) {
  // $parent is replaced by the name of the nearest ancestor that has one, whatever its case.
  // $PARENTDeep sits in an unnamed frame, so the search goes on to Bag and gives BagDeep. Without
  // a named ancestor the word becomes Top, and so "$parent" alone is named Top.
  ASSERT_EQ(LoadXML("<Frame name=\"Bag\"><Frames><Frame name=\"$parentButton\"/><Frame><Frames>"
                    "<Frame name=\"$PARENTDeep\"/></Frames></Frame></Frames></Frame>"
                    "<Frame name=\"$parentButton\"/><Frame name=\"$parent\"/>"),
            1);
  ASSERT_NE(Frame("BagButton"), nullptr);
  EXPECT_EQ(Frame("BagButton")->m_parent, Frame("Bag"));
  EXPECT_NE(Frame("BagDeep"), nullptr);
  EXPECT_NE(Frame("TopButton"), nullptr);
  EXPECT_NE(Frame("Top"), nullptr);
  EXPECT_EQ(Frame("bagbutton"), nullptr);   // names compare with case

  // A name in use does not fail the load: the result is still 1 and only a message tells of the
  // clash.
  ASSERT_EQ(LoadXML("<Frame name=\"Bag\"/>"), 1);
  EXPECT_TRUE(HasMessage("Frame named 'Bag' already registered"));
}

TEST_F(CSimpleFrameTest, AttributesSetLevelAlphaStrataAndFlags) {
  ASSERT_EQ(LoadXML("<Frame name=\"P\" frameLevel=\"0\" alpha=\"1.5\" frameStrata=\"dialog\" toplevel=\"true\" "
                    "movable=\"1\" id=\"-4\"><Frames><Frame name=\"C\" frameLevel=\"3\" alpha=\"0.5\" id=\"7\"/>"
                    "</Frames></Frame><Frame name=\"Huge\" frameLevel=\"99999999\" frameStrata=\"bogus\"/>"),
            1);
  CSimpleFrame* p = Frame("P");
  CSimpleFrame* c = Frame("C");
  ASSERT_TRUE(p && c);
  EXPECT_TRUE(HasMessage("Unknown frame level: 0"));
  EXPECT_EQ(p->m_frameLevel, 0);
  EXPECT_EQ(c->m_frameLevel, 3);   // not relative to the parent
  // Alpha 1.5 is clamped to 1.0 and gives 255, while the child's 0.5 * 255 = 127.5 is cut to 127.
  EXPECT_EQ(p->m_alpha, 255);
  EXPECT_EQ(c->m_alpha, 127);
  EXPECT_EQ(p->m_frameStrata, FRAME_STRATA_DIALOG);
  // C names no strata of its own and takes its parent's.
  EXPECT_EQ(c->m_frameStrata, FRAME_STRATA_DIALOG);
  EXPECT_EQ(p->m_frameFlags, FRAME_FLAG_TOPLEVEL | FRAME_FLAG_MOVABLE);
  // The negative id is not taken over, and the frame keeps 0.
  EXPECT_EQ(p->m_id, 0);
  EXPECT_EQ(c->m_id, 7);
  EXPECT_EQ(Frame("Huge")->m_frameLevel, FRAME_LEVEL_MAX);
  // An unknown strata name leaves the frame at medium.
  EXPECT_EQ(Frame("Huge")->m_frameStrata, FRAME_STRATA_MEDIUM);
}

TEST_F(CSimpleFrameTest, ScriptsRunOnLoadThenOnShowOnceAndEnableTheMouse) {
  // The handlers write (order or '') because the global starts as nil, which Lua cannot
  // concatenate.
  ASSERT_EQ(LoadXML("<Frame name=\"F\"><Scripts><OnLoad>order = (order or '') .. 'load;'</OnLoad>"
                    "<OnShow>order = (order or '') .. 'show;'</OnShow><OnEnter>x = 1</OnEnter></Scripts>"
                    "<Frames><Frame name=\"$parentKid\"><Scripts><OnLoad>order = (order or '') .. 'kid;'</OnLoad>"
                    "</Scripts></Frame></Frames></Frame>"
                    "<Frame><Scripts><OnLoad>bad = 1</OnLoad></Scripts></Frame>"),
            1);
  // Children finish loading before their parent, and the parent's OnShow comes after its own
  // OnLoad.
  EXPECT_EQ(Global("order"), "kid;load;show;");
  // The OnEnter handler alone turns mouse events on. FKid has only an OnLoad handler, and its mask
  // stays empty.
  EXPECT_TRUE(Frame("F")->m_eventmask & (1u << SIMPLE_EVENT_MOUSE));
  EXPECT_FALSE(Frame("FKid")->m_eventmask);
  EXPECT_EQ(Global("bad"), "nil");
  EXPECT_TRUE(HasMessage("An unnamed frame cannot have a 'Scripts' element"));
}

TEST_F(CSimpleFrameTest, AHiddenParentHoldsOnShowBackUntilItIsShown) {
  ASSERT_EQ(LoadXML("<Frame name=\"P\" hidden=\"true\"><Frames><Frame name=\"C\"><Scripts>"
                    "<OnShow>shows = (shows or '') .. 'c;'</OnShow></Scripts></Frame></Frames></Frame>"),
            1);
  CSimpleFrame* p = Frame("P");
  CSimpleFrame* c = Frame("C");
  // IsShown tells of the frame's own flag, while IsVisible also needs every parent to be shown.
  EXPECT_TRUE(c->IsShown());
  EXPECT_FALSE(c->IsVisible());
  // The frame is already marked as shown, but Show() must still refuse while the parent is hidden,
  // and must not run OnShow.
  c->m_shown = 1;
  EXPECT_FALSE(c->Show());
  EXPECT_EQ(Global("shows"), "nil");
  p->m_shown = 1;
  p->Show();
  EXPECT_TRUE(c->IsVisible());
  EXPECT_EQ(Global("shows"), "c;");
  // Alpha set on a parent is passed down to its child.
  p->SetFrameAlpha(128);
  EXPECT_EQ(c->m_alpha, 128);
}

TEST_F(CSimpleFrameTest, DragsStartAtTheThresholdAndReplaceTheMouseUp) {
  // 512 by 384 script units are 0.4 by 0.3 of the screen, and the frame sits in the lower left
  // corner. The points used below, from 0.1 to 0.11 across and 0.1 up, are therefore inside it.
  ASSERT_EQ(LoadXML("<Frame name=\"D\"><Size><AbsDimension x=\"512\" y=\"384\"/></Size><Anchors>"
                    "<Anchor point=\"BOTTOMLEFT\"/></Anchors><Scripts>"
                    "<OnMouseDown>log = (log or '') .. 'down ' .. arg1 .. ';'</OnMouseDown>"
                    "<OnMouseUp>log = (log or '') .. 'up;'</OnMouseUp>"
                    "<OnDragStart>log = (log or '') .. 'start ' .. arg1 .. ';'</OnDragStart>"
                    "<OnDragStop>log = (log or '') .. 'stop;'</OnDragStop>"
                    "<OnReceiveDrag>log = (log or '') .. 'receive;'</OnReceiveDrag></Scripts></Frame>"),
            1);
  Update();
  CSimpleFrame* d = Frame("D");
  d->RegisterForDrag(EVENT_MOUSE_LEFT);
  // A move of 0.005 stays a click and ends with OnMouseUp. A move of 0.01 starts a drag, and the
  // release then runs OnDragStop and OnReceiveDrag in place of OnMouseUp.
  struct Row {
    float       distance;
    const char* log;
  } rows[] = {{0.005f, "down LeftButton;up;"},
              {0.01f, "down LeftButton;start LeftButton;stop;receive;"}};
  for (const Row& row : rows) {
    // The log is emptied for each row, as the handlers only ever append to it.
    FrameScript_SetGlobalString("log", nullptr);
    m_top->OnMouseMove(MouseAt(0.1f, 0.1f));
    m_top->OnMouseDown(MouseAt(0.1f, 0.1f, EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT));
    // The third argument is the button this event is about and the fourth the buttons held down. A
    // move has no button of its own, but left is still held, and after the release none is.
    m_top->OnMouseMove(MouseAt(0.1f + row.distance, 0.1f, 0, EVENT_MOUSE_LEFT));
    m_top->OnMouseUp(MouseAt(0.1f + row.distance, 0.1f, EVENT_MOUSE_LEFT, 0));
    EXPECT_EQ(Global("log"), row.log) << row.distance;
  }
}

TEST_F(CSimpleFrameTest, KeyAndButtonNames) {
  // The rows sit on both sides of the edges of the known ranges: 779 is F12 and 780 unknown, 530
  // is PRINTSCREEN and 531 unknown. Small letters get the names of capitals, so 97 gives A.
  struct Row {
    uint32_t    key;
    const char* name;
  } rows[] = {{0, "SHIFT"}, {2, "ALT"}, {3, "UNKNOWN"}, {31, "UNKNOWN"}, {32, "SPACE"}, {48, "0"}, {90, "Z"},
              {97, "A"}, {122, "Z"}, {256, "TILDE"}, {257, "NUMPAD0"}, {266, "NUMPAD9"}, {270, "NUMPADDIVIDE"},
              {271, "UNKNOWN"}, {272, "PLUS"}, {281, "PERIOD"}, {512, "ESCAPE"}, {530, "PRINTSCREEN"},
              {531, "UNKNOWN"}, {768, "F1"}, {779, "F12"}, {780, "UNKNOWN"}, {100000, "UNKNOWN"}};
  char buffer[16];
  for (const Row& row : rows)
    EXPECT_STREQ(FrameKeyName(row.key, buffer, sizeof buffer), row.name) << row.key;
  EXPECT_STREQ(FrameButtonName(EVENT_MOUSE_X2), "Button5");
  // 3 has two bits set and so stands for no single button.
  EXPECT_STREQ(FrameButtonName(3), "UNKNOWN");
}

// Asks for its own deletion from its update.
struct SelfDeleting : CSimpleFrame {
  explicit SelfDeleting(int* deleted) : CSimpleFrame(nullptr), m_deleted(deleted) {}
  // The count lives outside the object, so the test can see the deletion without touching freed
  // memory.
  ~SelfDeleting() override { ++*m_deleted; }
  // The base update runs first, and the frame is still used after it. PreDelete must therefore not
  // free the object while this method is on the stack.
  void OnFrameUpdate(float elapsed) override {
    CSimpleFrame::OnFrameUpdate(elapsed);
    PreDelete();
    PreDelete();   // a second request does nothing
  }
  int* m_deleted;
};

TEST_F(CSimpleFrameTest, PreDeleteInsideTheFramesOwnUpdateDeletesItAtTheNextUpdate) {
  int  deleted = 0;
  // The frame is made with new because the pending deletion deletes it. The test itself must not.
  auto frame   = new SelfDeleting(&deleted);
  frame->SetName("Doomed", 0);
  Update();
  EXPECT_EQ(deleted, 0);
  EXPECT_EQ(Frame("Doomed"), nullptr);   // the name goes at once
  Update();
  EXPECT_EQ(deleted, 1);
}

std::vector<std::string> g_frameErrors;

// Collects the text of each error. lua_tostring gives null for a value that is neither a string
// nor a number, and a std::string must not be made from null, so an empty text stands in for it.
int RecordFrameError(lua_State* L) {
  g_frameErrors.push_back(lua_tostring(L, 1) ? lua_tostring(L, 1) : "");
  return 0;
}

// The default budget stops the handler, the error names it, and the update goes on to the other
// frames and returns; on the next update the handler is stopped again.
TEST_F(CSimpleFrameTest, AnOnUpdateThatNeverReturnsIsStopped) {
  ASSERT_EQ(LoadXML("<Frame name=\"Spinner\"><Scripts><OnUpdate>while true do end</OnUpdate></Scripts></Frame>"
                    "<Frame name=\"Ticker\"><Scripts><OnUpdate>ticks = (ticks or 0) + 1</OnUpdate></Scripts></Frame>"),
            1);
  // Registered under the name to which script errors are reported, so that they end up in
  // g_frameErrors.
  FrameScript_RegisterFunction("_ERRORMESSAGE", RecordFrameError);
  // The vector is global and outlives a test, so it may still hold errors from an earlier one.
  g_frameErrors.clear();
  for (int i = 1; i <= 2; ++i) {
    Update();
    EXPECT_EQ(Global("ticks"), std::to_string(i));
    // This one must be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_EQ(g_frameErrors.size(), (size_t)i);
    EXPECT_EQ(g_frameErrors.back(), "[string \"Spinner:OnUpdate\"]:1: Spinner:OnUpdate ran too long (over " +
                                        std::to_string(FRAMESCRIPT_DEFAULT_BUDGET) + " instructions)");
  }
}

TEST_F(CSimpleFrameTest, MisuseIsFatal) {
  CSimpleFrame frame(nullptr);
  // EXPECT_DEATH runs its statement in a child process, so the frame here survives all four calls.
  // The second argument is a pattern looked for in the error output, and a part of the message is
  // enough.
  EXPECT_DEATH(frame.SetFrameStrata(6), "strata >= 0 && strata < NUM_FRAME_STRATA");
  EXPECT_DEATH(frame.SetFrameLevel(-1, false), "level >= 0");
  EXPECT_DEATH(frame.EnableDrawLayer(5), "drawlayer < NUM_SIMPLEFRAME_DRAWLAYERS");
  EXPECT_DEATH(frame.EnableEvent(32, -1), "event < sizeof");
}

}  // namespace
