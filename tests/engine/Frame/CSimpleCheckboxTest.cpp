// Check buttons: the toggle before OnClick, SetChecked without OnClick and the disabled checked
// texture.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleCheckbox.h"

namespace {

class CSimpleCheckboxTest : public WidgetFixture {};

// The handler reads GetChecked itself, so its log shows which value was in place when OnClick ran:
// the first click logs 1 and the second nil, which is the state after each toggle.
TEST_F(CSimpleCheckboxTest, TogglesBeforeOnClickAndSwapsTexturesWhenDisabled) {
  ASSERT_EQ(LoadXML("<CheckButton name=\"C\"><Size><AbsDimension x=\"20\" y=\"20\"/></Size>"
                    "<CheckedTexture file=\"Interface\\Test\\Icon.tga\"/>"
                    "<DisabledCheckedTexture file=\"Interface\\Test\\Icon.tga\"/>"
                    "<Scripts><OnClick>seen = (seen or '') .. (this:GetChecked() or 'nil') .. ';'</OnClick></Scripts>"
                    "</CheckButton>"),
            1);
  auto* box = static_cast<CSimpleCheckbox*>(Frame("C"));
  ASSERT_TRUE(box->m_checkedTexture && box->m_disabledCheckedTexture);
  EXPECT_EQ(box->m_checkedTexture->m_drawlayer, (uint32_t)DRAWLAYER_OVERLAY);
  EXPECT_EQ(Run("C:Click() C:Click()"), "");
  EXPECT_EQ(Global("seen"), "1;nil;");
  // Setting the state from a script shows the texture but leaves seen unset, as no handler runs.
  EXPECT_EQ(Run("seen = nil C:SetChecked(1)"), "");
  EXPECT_EQ(Global("seen"), "nil");
  EXPECT_TRUE(box->m_checkedTexture->IsShown());
  EXPECT_EQ(Run("C:Disable()"), "");
  EXPECT_FALSE(box->m_checkedTexture->IsShown());
  EXPECT_TRUE(box->m_disabledCheckedTexture->IsShown());
  // The box was checked by SetChecked(1) above, so this click unchecks it and the disabled checked
  // texture goes too.
  EXPECT_EQ(Run("C:Click() c = C:GetChecked()"), "");   // disabled: toggles, no OnClick
  EXPECT_EQ(Global("c"), "nil");
  EXPECT_EQ(Global("seen"), "nil");
  EXPECT_FALSE(box->m_disabledCheckedTexture->IsShown());
  EXPECT_TRUE(Says(Run("C:SetCheckedTexture()"), "Usage: SetCheckedTexture(\"texture\")"));
  // The string 'true' counts as checked, just as the number 1 does.
  EXPECT_EQ(Run("C:Enable() C:SetChecked('true') s = C:GetButtonState()"), "");   // Button methods answer too
  EXPECT_EQ(Global("s"), "NORMAL");
  EXPECT_TRUE(box->m_checkedTexture->IsShown());
}

}  // namespace
