// Sliders: snapping to the step (halves away from the minimum, no clamp after it), values
// without a range, thumb placement and dragging in both orientations, and the load messages.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleSlider.h"

namespace {

// Checks how a slider turns numbers and mouse positions into a value, and the value into a thumb
// position. The loader builds slider S from XML with a script that appends its argument to the
// global log at every change, so a test can see how often the handler ran and with what. Drags are
// made by passing mouse records straight to the slider. Thumb edges are read only after Update and
// then Layout have run.
class CSimpleSliderTest : public WidgetFixture {
protected:
  // A slider of w x h pixels in the middle of the screen with a thumb of t x t pixels.
  CSimpleSlider* Load(const std::string& attributes, int w = 20, int h = 100, int t = 20) {
    std::string size = "<Size><AbsDimension x=\"" + std::to_string(w) + "\" y=\"" + std::to_string(h) + "\"/></Size>";
    EXPECT_EQ(LoadXML("<Slider name=\"S\" " + attributes + ">" + size +
                      "<Anchors><Anchor point=\"CENTER\"/></Anchors><ThumbTexture file=\"Interface\\Test\\Icon.tga\">"
                      "<Size><AbsDimension x=\"" + std::to_string(t) + "\" y=\"" + std::to_string(t) +
                      "\"/></Size></ThumbTexture>"
                      "<Scripts><OnValueChanged>log = (log or '') .. arg1 .. ';'</OnValueChanged></Scripts></Slider>"),
              1);
    auto* slider = static_cast<CSimpleSlider*>(Frame("S"));
    // Thumb edges are checked straight after loading, so the slider is laid out first, then
    // updated, then laid out again to let the thumb's place reach its rectangle.
    Layout();
    Update();
    Layout();
    return slider;
  }
};

TEST_F(CSimpleSliderTest, SnapsToTheNearestStepWithoutClampingAgain) {
  // Steps are counted from the minimum: 0.375 / 0.25 = 1.5 rounds up to 2 steps, giving 0.5, and
  // 10 / 4 = 2.5 rounds to 3 steps, giving 12, above the maximum of 10. The clamp comes before the
  // snap, so 7 becomes 1.
  struct Case {
    float min, max, step, value, expected;
  } cases[] = {
    {0, 1, 0.25f, 0.3f, 0.25f},   {0, 1, 0.25f, 0.375f, 0.5f},  {0, 1, 0.25f, 0.125f, 0.25f},
    {0, 10, 4, 10, 12},           {-1, 1, 0.5f, -0.8f, -1.0f},  {0, 1, 0, 0.3f, 0.3f},
    {0, 1, 0.25f, 7, 1},          {0, 1, 0.25f, -3, 0},
  };
  CSimpleSlider* slider = Load("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // Step 0 turns snapping off, so the step of the previous case has no say while the range
    // changes.
    slider->SetValueStep(0.0f);
    slider->SetMinMaxValues(c.min, c.max);
    slider->SetValueStep(c.step);
    slider->SetValue(c.value);
    EXPECT_FLOAT_EQ(slider->m_value, c.expected);
  }
  // A new step snaps the current value again.
  slider->SetValueStep(0.0f);
  slider->SetMinMaxValues(0, 1);
  slider->SetValue(0.3f);
  slider->SetValueStep(0.5f);
  EXPECT_FLOAT_EQ(slider->m_value, 0.5f);
}

TEST_F(CSimpleSliderTest, IgnoresValuesBeforeARangeAndRefusesBadArguments) {
  CSimpleSlider* slider = Load("orientation=\"diagonal\"");
  EXPECT_TRUE(HasMessage("Unknown orientation: diagonal"));
  EXPECT_EQ(slider->m_orientation, SLIDER_VERTICAL);
  EXPECT_EQ(Run("S:SetValue(4) v = S:GetValue()"), "");
  EXPECT_EQ(Global("log"), "nil");
  EXPECT_EQ(Number("v"), 0.0);
  EXPECT_TRUE(Says(Run("S:SetValueStep(-1)"), "Usage: SetValueStep(value)"));
  EXPECT_TRUE(Says(Run("S:SetMinMaxValues(2, 1)"), "Usage: SetMinMaxValues(min, max)"));
  // From C++ the same bad arguments return false where the script gets a usage error.
  EXPECT_FALSE(slider->SetValueStep(-1.0f));
  EXPECT_FALSE(slider->SetMinMaxValues(2.0f, 1.0f));
  EXPECT_EQ(Run("S:SetMinMaxValues(0, 10) S:SetValueStep(2) S:SetValue(3) S:SetValue(4) "
                "lo, hi = S:GetMinMaxValues() step = S:GetValueStep()"),
            "");
  EXPECT_EQ(Global("log"), "4;");   // 3 snaps to 4; 4 again runs nothing
  EXPECT_EQ(Number("hi"), 10.0);
  EXPECT_EQ(Number("step"), 2.0);
}

TEST_F(CSimpleSliderTest, VerticalThumbStartsAtTheTopAndDraggingDownIncreases) {
  CSimpleSlider* slider = Load("minValue=\"0\" maxValue=\"1\" defaultValue=\"0\"");
  ASSERT_TRUE(slider->m_thumbTexture);
  CSimpleTexture* thumb = slider->m_thumbTexture;
  EXPECT_NEAR(thumb->GetTop(), slider->GetTop(), 1e-6);
  // A press in the middle jumps the thumb there; moving down raises the value.
  float x = slider->GetCenterX(), y = slider->GetCenterY();
  slider->OnMouseDown(MouseAt(x, y, EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT));
  EXPECT_NEAR(slider->m_value, 0.5f, 1e-5);
  // A 20 pixel thumb in a 100 pixel slider leaves 80 pixels of travel, so 20 pixels down add 0.25.
  // The record names no held button: the drag is state kept from press to release.
  slider->OnFrameMouseMove(MouseAt(x, y - 20 * PIXEL));
  EXPECT_NEAR(slider->m_value, 0.75f, 1e-4);
  slider->OnMouseUp(MouseAt(x, y - 20 * PIXEL, EVENT_MOUSE_LEFT));
  // If the drag were still on, this point 40 pixels above the centre would bring the value back to
  // 0.
  slider->OnFrameMouseMove(MouseAt(x, y + 40 * PIXEL));
  EXPECT_NEAR(slider->m_value, 0.75f, 1e-4);   // released: no longer dragging
  Update();
  Layout();
  EXPECT_NEAR(thumb->GetTop(), slider->GetTop() - 60 * PIXEL, 1e-5);
  EXPECT_EQ(Run("S:SetMinMaxValues(3, 3)"), "");
  Update();
  Layout();
  EXPECT_NEAR(thumb->GetTop(), slider->GetTop(), 1e-6);   // an empty range keeps the thumb at the start
}

TEST_F(CSimpleSliderTest, HorizontalThumbAndAThumbAsLargeAsTheSlider) {
  CSimpleSlider* slider = Load("orientation=\"horizontal\" minValue=\"0\" maxValue=\"10\" defaultValue=\"10\"", 120, 20);
  CSimpleTexture* thumb = slider->m_thumbTexture;
  EXPECT_NEAR(thumb->GetRight(), slider->GetRight(), 1e-6);
  // Centring the thumb on the left edge would push half of it outside, so the value stops at the
  // minimum.
  slider->OnMouseDown(MouseAt(slider->GetLeft(), slider->GetCenterY(), EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT));
  EXPECT_FLOAT_EQ(slider->m_value, 0.0f);
  slider->OnMouseUp(MouseAt(0, 0, EVENT_MOUSE_LEFT));
}

TEST_F(CSimpleSliderTest, DraggingAThumbThatFillsTheSliderGivesTheMinimum) {
  CSimpleSlider* slider = Load("minValue=\"2\" maxValue=\"8\" defaultValue=\"5\"", 20, 20, 20);
  EXPECT_EQ(Global("log"), "5;");
  EXPECT_EQ(Run("log = nil"), "");
  // Thumb and slider are both 20 pixels long, so there is no travel to divide by; a press off the
  // centre gives the minimum, 2.
  slider->OnMouseDown(MouseAt(slider->GetCenterX(), slider->GetCenterY() - 5 * PIXEL, EVENT_MOUSE_LEFT,
                              EVENT_MOUSE_LEFT));
  EXPECT_FLOAT_EQ(slider->m_value, 2.0f);
  EXPECT_EQ(Global("log"), "2;");
}

}  // namespace
