// Buttons: the click and state machine through the root's mouse input, locked states, state
// textures, texts and the button script methods.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleButton.h"

namespace {

// IN is the middle of the screen, where the CENTER anchor puts the button; OUT is near a corner
// and misses it.
constexpr float IN_X = 0.4f, IN_Y = 0.3f, OUT_X = 0.01f, OUT_Y = 0.01f;

class CSimpleButtonTest : public WidgetFixture {
protected:
  // The OnClick handler appends arg1 and ';' to the Lua global clicks, which stays unset until the
  // first click and then lists the clicks in order. The checks are EXPECT because ASSERT cannot
  // stand in a function that returns a value.
  CSimpleButton* Load(const std::string& inner = "") {
    EXPECT_EQ(LoadXML("<Button name=\"B\"><Size><AbsDimension x=\"100\" y=\"50\"/></Size><Anchors><Anchor "
                      "point=\"CENTER\"/></Anchors>" + inner +
                      "<Scripts><OnClick>clicks = (clicks or '') .. arg1 .. ';'</OnClick></Scripts></Button>"),
                  1);
    Layout();
    return static_cast<CSimpleButton*>(Frame("B"));
  }
  void Move(float x, float y) { m_top->OnMouseMove(MouseAt(x, y)); }
  // The pointer moves first, so the root has it in place when the press arrives. MouseAt takes the
  // button that changed, then the buttons held: a release passes 0 for the second.
  void Down(uint32_t button, float x = IN_X, float y = IN_Y) {
    Move(x, y);
    m_top->OnMouseDown(MouseAt(x, y, button, button));
  }
  void Up(uint32_t button, float x = IN_X, float y = IN_Y) {
    Move(x, y);
    m_top->OnMouseUp(MouseAt(x, y, button, 0));
  }
};

TEST_F(CSimpleButtonTest, ClicksFollowTheRegisteredPressesAndReleases) {
  struct Step {
    char        action;   // d down, u up, m press inside and release outside
    uint32_t    button;
    const char* clicks;   // after the step
    int32_t     state;
  };
  // An action of 0 ends a case early. clicks adds up over the steps: in the first row the left
  // release appends "LeftButton;", and the press of button 4, not registered by default, leaves
  // both the text and the state alone.
  struct Case {
    const char* setup;
    Step        steps[3];
  } cases[] = {
    {"", {{'d', 1, "nil", BUTTONSTATE_PUSHED}, {'u', 1, "LeftButton;", BUTTONSTATE_NORMAL}, {'d', 4, "LeftButton;", BUTTONSTATE_NORMAL}}},
    {"B:RegisterForClicks('LeftButtonDown')", {{'d', 1, "LeftButton;", BUTTONSTATE_PUSHED}, {'u', 1, "LeftButton;", BUTTONSTATE_NORMAL}, {0, 0, nullptr, 0}}},
    {"", {{'m', 1, "nil", BUTTONSTATE_NORMAL}, {0, 0, nullptr, 0}, {0, 0, nullptr, 0}}},
    {"B:RegisterForClicks('RightButtonUp', 'leftbuttonup')", {{'d', 4, "nil", BUTTONSTATE_PUSHED}, {'u', 4, "RightButton;", BUTTONSTATE_NORMAL}, {0, 0, nullptr, 0}}},
    {"B:SetButtonState('PUSHED', 1)", {{'d', 1, "nil", BUTTONSTATE_PUSHED}, {'u', 1, "LeftButton;", BUTTONSTATE_PUSHED}, {'d', 1, "LeftButton;", BUTTONSTATE_PUSHED}}},
    {"B:Disable()", {{'d', 1, "nil", BUTTONSTATE_DISABLED}, {'u', 1, "nil", BUTTONSTATE_DISABLED}, {0, 0, nullptr, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    CSimpleButton* b = Load();
    EXPECT_EQ(Run(c.setup), "");
    for (const Step& s : c.steps) {
      if (!s.action)
        break;
      if (s.action == 'd')
        Down(s.button);
      else if (s.action == 'u')
        Up(s.button);
      else {
        Down(s.button);
        Up(s.button, OUT_X, OUT_Y);
      }
      EXPECT_EQ(Global("clicks"), s.clicks) << s.action;
      EXPECT_EQ(b->GetButtonState(), s.state) << s.action;
    }
    // Of these cases, just the one that locks PUSHED through the second argument of SetButtonState
    // gets here; its releases clicked but did not lift the state.
    if (b->GetButtonState() == BUTTONSTATE_PUSHED) {
      b->m_shown = 0;
      b->Hide();   // a locked state survives hiding
      EXPECT_EQ(b->GetButtonState(), BUTTONSTATE_PUSHED);
    }
    // The next case loads another B and expects clicks to start out unset.
    delete b;
    Run("clicks = nil");
  }
}

TEST_F(CSimpleButtonTest, StateTexturesAndTexts) {
  CSimpleButton* b = Load("<NormalTexture file=\"Interface\\Test\\Icon.tga\"/>"
                          "<DisabledTexture file=\"Interface\\Test\\Icon.tga\"/>"
                          "<HighlightTexture file=\"Interface\\Test\\Icon.tga\" alphaMode=\"ADD\"/>"
                          "<NormalText name=\"$parentText\" font=\"Fonts\\DejaVuSans.ttf\"><FontHeight>"
                          "<AbsValue val=\"12\"/></FontHeight></NormalText>");
  CSimpleTexture* normal = b->m_stateTextures[BUTTONSTATE_NORMAL];
  ASSERT_NE(normal, nullptr);
  EXPECT_EQ(b->m_activeTexture, normal);
  EXPECT_TRUE(normal->IsShown());
  EXPECT_FALSE(b->m_stateTextures[BUTTONSTATE_DISABLED]->IsShown());
  // The highlight texture is a region of its own draw layer, not a slot in m_stateTextures.
  ASSERT_EQ(b->m_drawlayers[DRAWLAYER_HIGHLIGHT].regions.size(), 1u);
  Down(1);   // no pushed texture: the normal one stays
  EXPECT_EQ(b->GetButtonState(), BUTTONSTATE_PUSHED);
  EXPECT_TRUE(normal->IsShown());
  // The text shifts while the button is held and must return to exactly 0 on release.
  EXPECT_NEAR(b->m_normalText->m_textOffset.x, 0.001f, 1e-7);
  Up(1);
  EXPECT_EQ(b->m_normalText->m_textOffset.x, 0.0f);
  EXPECT_EQ(Run("t = B:GetText() B:SetText('Go') t2 = B:GetText() w = B:GetTextWidth()"), "");
  EXPECT_EQ(Global("t"), "nil");
  EXPECT_EQ(Global("t2"), "Go");
  EXPECT_GT(Number("w"), 0.0);
  EXPECT_EQ(Run("B:Disable() s = B:GetButtonState() e = B:IsEnabled()"), "");
  EXPECT_EQ(Global("s"), "DISABLED");
  EXPECT_EQ(Number("e"), 0.0);
  EXPECT_TRUE(b->m_stateTextures[BUTTONSTATE_DISABLED]->IsShown());
  EXPECT_FALSE(normal->IsShown());
  // C++ and then Lua each halve the backslashes, so four here make one in the path. The nil
  // empties the normal slot, so the pointer in normal is not used after this.
  EXPECT_EQ(Run("B:Enable() B:SetPushedTexture('Interface\\\\Test\\\\Icon.tga') B:SetNormalTexture(nil)"), "");
  EXPECT_EQ(b->m_stateTextures[BUTTONSTATE_NORMAL], nullptr);
  EXPECT_NE(b->m_stateTextures[BUTTONSTATE_PUSHED], nullptr);
  EXPECT_TRUE(Says(Run("B:SetButtonState('DOWN')"), "Usage: SetButtonState(\"state\", lock)"));
  EXPECT_TRUE(Says(Run("B:SetText({})"), "Usage: SetText(\"text\")"));
}

TEST_F(CSimpleButtonTest, ScriptClicksNameTheirButton) {
  Load();
  // No name means the left button, an empty one gives UNKNOWN, and case does not matter. A script
  // click also skips the registration: the right button clicks here though it was never
  // registered.
  EXPECT_EQ(Run("B:Click() B:Click('') B:Click('rightbutton')"), "");
  EXPECT_EQ(Global("clicks"), "LeftButton;UNKNOWN;RightButton;");
  EXPECT_EQ(Run("clicks = nil B:Disable() B:Click()"), "");
  EXPECT_EQ(Global("clicks"), "nil");
  // Negative, NaN and too large colour parts must not raise an error either.
  EXPECT_EQ(Run("B:SetTextColor(-1, 0/0, 5) B:LockHighlight()"), "");   // no text: ignored
  EXPECT_TRUE(Frame("B")->IsDrawLayerEnabled(DRAWLAYER_HIGHLIGHT));
}

}  // namespace
