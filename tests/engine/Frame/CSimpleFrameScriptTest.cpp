// The "Frame" script methods: script units, anchoring rules, alpha range, drag buttons, mouse
// switches, parents and the refused levels.
#include "WidgetTestSupport.h"

namespace {

// Runs the script methods of frames against one fixed tree and checks both what scripts read back
// and what the C++ objects hold. A has a size and a centre anchor, Two takes its size from two
// corners of A, Kid has the named parent P, and Orphan has a parent without a name. Changes to A
// reach Two only through Layout(), so tests that read sizes of anchored frames must run it in
// between.
class CSimpleFrameScriptTest : public WidgetFixture {
protected:
  // This override hides the base SetUp, so it has to call it itself before using the loader. A
  // failed assertion in here makes the test framework skip the test body.
  void SetUp() override {
    WidgetFixture::SetUp();
    ASSERT_EQ(LoadXML("<Frame name=\"A\"><Size><AbsDimension x=\"100\" y=\"50\"/></Size><Anchors><Anchor "
                      "point=\"CENTER\"/></Anchors></Frame>"
                      "<Frame name=\"Two\"><Anchors><Anchor point=\"TOPLEFT\" relativeTo=\"A\"/>"
                      "<Anchor point=\"BOTTOMRIGHT\" relativeTo=\"A\"/></Anchors></Frame>"
                      "<Frame name=\"P\"><Frames><Frame name=\"Kid\"/></Frames></Frame>"
                      "<Frame><Frames><Frame name=\"Orphan\"/></Frames></Frame>"),
              1);
    Layout();
  }
};

TEST_F(CSimpleFrameScriptTest, SizesAndPointsInScriptUnits) {
  // The rows share the same frames and run in order: Two is 1024 wide in the second row only
  // because the first row widened A. Alpha 0.5 is stored as a byte, 0.5 * 255 = 127.5 cut to 127,
  // so scripts read back 127/255 and not 0.5. The ID 7.9 is cut to 7 and a level that is too high
  // is lowered to the maximum.
  struct Case {
    const char* script;
    const char* global;
    double      value;
  } cases[] = {
    {"A:SetWidth(1024) v = A:GetWidth()", "v", 1024.0},
    {"v = Two:GetWidth()", "v", 1024.0},   // anchored to A's width
    {"Two:SetWidth(200) v = Two:GetWidth()", "v", 200.0},   // the explicit width, anchors or not
    {"v = A:GetHeight()", "v", 50.0},
    {"A:SetID(7.9) v = A:GetID()", "v", 7.0},
    {"A:SetAlpha(0.5) v = A:GetAlpha()", "v", 127 / 255.0},
    {"A:SetFrameLevel(99999) v = A:GetFrameLevel()", "v", FRAME_LEVEL_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), "") << c.script;
    Layout();
    EXPECT_NEAR(Number(c.global), c.value, 1e-3) << c.script;
  }
  // A width of 1024 script units is 0.8 in layout units. By the same scale the offsets 512 and 384
  // below become 0.4 and 0.3.
  EXPECT_NEAR(Frame("A")->GetWidth(), 0.8f, 1e-6);
  // Offsets count only after a relative point.
  EXPECT_EQ(Run("A:ClearAllPoints() A:SetPoint('BOTTOMLEFT', 'P', 'TOPLEFT', 512, 384)"), "");
  const auto* point = dynamic_cast<const CFramePointRelative*>(Frame("A")->GetPoint(FRAMEPOINT_BOTTOMLEFT));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->m_relative, Frame("P"));
  EXPECT_EQ(point->m_relativePoint, (int)FRAMEPOINT_TOPLEFT);
  EXPECT_NEAR(point->m_offsetX, 0.4f, 1e-6);
  EXPECT_NEAR(point->m_offsetY, 0.3f, 1e-6);
  // An offset that is not a number raises no error and counts as 0.
  EXPECT_EQ(Run("A:SetPoint('TOP', 'P', 'BOTTOM', 'x', 5)"), "");
  point = dynamic_cast<const CFramePointRelative*>(Frame("A")->GetPoint(FRAMEPOINT_TOP));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->m_offsetX, 0.0f);
}

TEST_F(CSimpleFrameScriptTest, UsageErrorsLeaveTheFrameAsItWas) {
  CSimpleFrame* a = Frame("A");
  // These values are taken before any bad call, so that the end of the test can show that none of
  // them wrote to the frame.
  float         width = a->GetWidth();
  uint8_t       alpha = a->m_alpha;
  int32_t       level = a->m_frameLevel;
  // In the first row 10 stands where the relative point belongs and is refused as a point name,
  // not taken as an offset. 0/0 is not a number, so range checks must refuse it explicitly. The
  // last row uses a dot and so passes no frame to the method.
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
    {"A:SetPoint('TOPLEFT', 'Two', 10, 20)", "Unknown frame point"},
    {"A:SetPoint('TOPLEFT')", "Usage: SetPoint(\"point\" \"frame\" [, relativePoint] [, offsetX, offsetY])"},
    {"A:SetPoint('TOPLEFT', 'Nobody')", "Couldn't find frame named 'Nobody'"},
    {"A:SetPoint('TOPLEFT', 'A')", "Error: A is anchored to itself"},
    {"A:SetAllPoints('A')", "Error: A is anchored to itself"},
    {"A:SetAllPoints()", "Usage: SetAllPoints(\"frame\")"},
    {"A:SetAlpha(1.5)", "Alpha must be in the range of 0.0 to 1.0"},
    {"A:SetAlpha(0/0)", "Alpha must be in the range of 0.0 to 1.0"},
    {"A:SetAlpha()", "Usage: SetAlpha(alpha)"},
    {"A:SetWidth('wide')", "Usage: SetWidth(width)"},
    {"A:SetHeight()", "Usage: SetHeight(height)"},
    {"A:SetFrameLevel(-1)", "Usage: SetFrameLevel(level)"},
    {"A:SetFrameLevel(0/0)", "Usage: SetFrameLevel(level)"},
    {"A:SetID()", "Usage: SetID(ID)"},
    {"A:RegisterEvent()", "Usage: RegisterEvent(\"event\")"},
    {"A:EnableMouse(nil)", "Usage: EnableMouse(0|1)"},
    {"A:EnableKeyboard({})", "Usage: EnableKeyboard(0|1)"},
    {"A.GetWidth()", "Attempt to find 'this' in non-table object (used '.' instead of ':' ?)"},
  };
  // The text after << is evaluated only when the check fails, so the script runs a second time
  // just to print its error.
  for (const Case& c : cases)
    EXPECT_TRUE(Says(Run(c.script), c.error)) << c.script << " -> " << Run(c.script);
  EXPECT_EQ(a->GetWidth(), width);
  EXPECT_EQ(a->m_alpha, alpha);
  EXPECT_EQ(a->m_frameLevel, level);
}

TEST_F(CSimpleFrameScriptTest, DragButtonsMouseSwitchesAndParents) {
  CSimpleFrame* a = Frame("A");
  EXPECT_EQ(Run("A:RegisterForDrag('LeftButton', 'rightbutton', 'Other', 3)"), "");
  // Left is 1 and right is 4, which gives 5. Names are matched without regard to case, and 'Other'
  // and the number 3 are passed over without an error.
  EXPECT_EQ(a->m_dragButtons, 5u);
  // Each call replaces the whole set of buttons, so a call without arguments clears it.
  EXPECT_EQ(Run("A:RegisterForDrag()"), "");
  EXPECT_EQ(a->m_dragButtons, 0u);
  EXPECT_EQ(Run("A:EnableMouse('true')"), "");
  EXPECT_TRUE(a->m_eventmask & (1u << SIMPLE_EVENT_MOUSE));
  EXPECT_EQ(Run("A:EnableMouse(0)"), "");
  EXPECT_FALSE(a->m_eventmask & (1u << SIMPLE_EVENT_MOUSE));
  EXPECT_EQ(Run("A:EnableKeyboard(1)"), "");
  EXPECT_EQ(a->m_eventmask & 3u, 3u);
  EXPECT_EQ(Run("n = Kid:GetName()"), "");
  // Kid's parent is compared with the global P itself, so GetParent must hand out the same script
  // object and not a new one. Orphan's parent has no name, and scripts get nil for it.
  EXPECT_EQ(Run("if Kid:GetParent() == P then p = 'yes' end if Orphan:GetParent() == nil then o = 'nil' end"), "");
  EXPECT_EQ(Global("p"), "yes");
  EXPECT_EQ(Global("o"), "nil");
  EXPECT_EQ(Global("n"), "Kid");
  EXPECT_EQ(Run("A:Hide() s = A:IsShown() v = A:IsVisible() A:Show() s2 = A:IsShown()"), "");
  // Scripts see a state that is off as nil and one that is on as 1, not as false and true.
  EXPECT_EQ(Global("s"), "nil");
  EXPECT_EQ(Number("s2"), 1.0);
  // DisableDrawLayer is called without a layer here. It raises no error, and the artwork layer is
  // off afterwards.
  EXPECT_EQ(Run("A:DisableDrawLayer() A:EnableDrawLayer('HIGHLIGHT')"), "");
  EXPECT_FALSE(a->IsDrawLayerEnabled(DRAWLAYER_ARTWORK));
  EXPECT_TRUE(a->IsDrawLayerEnabled(DRAWLAYER_HIGHLIGHT));
}

}  // namespace
