// Scroll frames: the ranges measured over the child's shown content when asked, offsets that
// are not clamped, and drawing and hit tests clipped to the scroll frame.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleRegion.h"
#include "Frame/CSimpleScrollFrame.h"
#include "gx/GxApi.h"

#include <array>

namespace {

// A region whose drawing records the viewport in force when its batch is drawn.
std::vector<std::array<float, 4>> g_viewports;

void RecordViewport(void*) {
  float minX, maxX, minY, maxY, minZ, maxZ;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
  g_viewports.push_back({minX, maxX, minY, maxY});
}

struct ViewportRegion : CSimpleRegion {
  explicit ViewportRegion(CSimpleFrame* frame) : CSimpleRegion(frame, DRAWLAYER_ARTWORK, true) {}
  void Draw(CRenderBatch* batch) override { batch->AddCallback(RecordViewport, nullptr); }
};

class CSimpleScrollFrameTest : public WidgetFixture {
protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    g_viewports.clear();
  }
  // A 100 x 100 pixel scroll frame at the centre with a 100 x 200 pixel child.
  CSimpleScrollFrame* Load(const std::string& content = "") {
    EXPECT_EQ(LoadXML("<ScrollFrame name=\"S\"><Size><AbsDimension x=\"100\" y=\"100\"/></Size>"
                      "<Anchors><Anchor point=\"CENTER\"/></Anchors>"
                      "<Scripts><OnScrollRangeChanged>ranges = (ranges or '') .. math.floor(arg1 + 0.5) .. ',' .. math.floor(arg2 + 0.5) .. ';'"
                      "</OnScrollRangeChanged><OnVerticalScroll>v = math.floor(arg1 + 0.5)</OnVerticalScroll></Scripts>"
                      "<ScrollChild><Frame name=\"C\"><Size><AbsDimension x=\"100\" y=\"200\"/></Size>" +
                      content + "</Frame></ScrollChild></ScrollFrame>"),
              1);
    auto* frame = static_cast<CSimpleScrollFrame*>(Frame("S"));
    Settle();
    return frame;
  }
  void Settle() {
    Layout();
    Update();
    Layout();
  }
};

TEST_F(CSimpleScrollFrameTest, ATallerChildGivesTheRangeAndScrollsToItsBottom) {
  CSimpleScrollFrame* frame = Load();
  CSimpleFrame*       child = Frame("C");
  ASSERT_EQ(frame->m_scrollChild, child);
  EXPECT_TRUE(child->IsClipped());
  EXPECT_EQ(Global("ranges"), "0,100;");
  EXPECT_NEAR(child->GetTop(), frame->GetTop(), 1e-6);
  EXPECT_EQ(Run("S:SetVerticalScroll(100) r = S:GetVerticalScrollRange() o = S:GetVerticalScroll()"), "");
  Layout();
  EXPECT_NEAR(child->GetBottom(), frame->GetBottom(), 1e-6);
  EXPECT_NEAR(Number("r"), 100.0, 1e-3);
  EXPECT_NEAR(Number("o"), 100.0, 1e-3);
  EXPECT_EQ(Global("v"), "100");
  // Not clamped, and the handler runs for the same offset again.
  EXPECT_EQ(Run("v = nil S:SetVerticalScroll(100) S:SetVerticalScroll(500) o = S:GetVerticalScroll()"), "");
  EXPECT_EQ(Global("v"), "500");
  EXPECT_NEAR(Number("o"), 500.0, 1e-3);
  EXPECT_TRUE(Says(Run("S:SetVerticalScroll('x')"), "Usage: SetVerticalScroll(offset)"));
  EXPECT_TRUE(Says(Run("S:SetHorizontalScroll()"), "Usage: SetHorizontalScroll(offset)"));
  // A new child clears the flag of the old one.
  frame->SetScrollChild(nullptr);
  EXPECT_FALSE(child->IsClipped());
}

TEST_F(CSimpleScrollFrameTest, ShownContentWidensTheRangeOnlyWhenAsked) {
  CSimpleScrollFrame* frame = Load(
      "<Layers><Layer><Texture name=\"Wide\" file=\"Interface\\Test\\Icon.tga\"><Size><AbsDimension x=\"150\" "
      "y=\"10\"/></Size><Anchors><Anchor point=\"TOPLEFT\"/></Anchors></Texture>"
      "<Texture name=\"Hidden\" hidden=\"true\" file=\"Interface\\Test\\Icon.tga\"><Size><AbsDimension x=\"400\" "
      "y=\"10\"/></Size><Anchors><Anchor point=\"TOPLEFT\"/></Anchors></Texture></Layer></Layers>");
  EXPECT_EQ(Global("ranges"), "50,100;");
  EXPECT_EQ(Run("ranges = nil Wide:Hide()"), "");
  Settle();
  EXPECT_EQ(Global("ranges"), "nil");   // waits for UpdateScrollChildRect
  EXPECT_EQ(Run("S:UpdateScrollChildRect() h = S:GetHorizontalScrollRange()"), "");
  EXPECT_NEAR(Number("h"), 50.0, 1e-3);
  Settle();
  EXPECT_EQ(Global("ranges"), "0,100;");
  // A resize measures again; the same ranges run no handler.
  frame->SetHeight(50 * PIXEL);
  Settle();
  EXPECT_EQ(Global("ranges"), "0,100;0,150;");
  frame->UpdateScrollRange(frame->GetRight() - frame->GetLeft(), frame->GetTop() - frame->GetBottom());
  EXPECT_EQ(Global("ranges"), "0,100;0,150;");
}

TEST_F(CSimpleScrollFrameTest, TheChildIsDrawnAndHitOnlyInsideTheFrame) {
  CSimpleScrollFrame* frame = Load();
  CSimpleFrame*       child = Frame("C");
  new ViewportRegion(child);
  float before[6];
  GxXformViewport(&before[0], &before[1], &before[2], &before[3], &before[4], &before[5]);
  m_top->OnLayerRender();
  ASSERT_EQ(g_viewports.size(), 1u);
  EXPECT_NEAR(g_viewports[0][0], frame->GetLeft() / 0.8f, 1e-5);
  EXPECT_NEAR(g_viewports[0][1], frame->GetRight() / 0.8f, 1e-5);
  EXPECT_NEAR(g_viewports[0][2], frame->GetBottom() / 0.6f, 1e-5);
  EXPECT_NEAR(g_viewports[0][3], frame->GetTop() / 0.6f, 1e-5);
  float after[6];
  GxXformViewport(&after[0], &after[1], &after[2], &after[3], &after[4], &after[5]);
  for (int i = 0; i < 6; ++i)
    EXPECT_FLOAT_EQ(after[i], before[i]);
  // The lower half of the child hangs below the frame: not hit there.
  NQuillan::C2Vector inside(frame->GetCenterX(), frame->GetCenterY());
  NQuillan::C2Vector below(frame->GetCenterX(), frame->GetBottom() - 20 * PIXEL);
  EXPECT_TRUE(child->HitTest(inside));
  EXPECT_FALSE(child->HitTest(below));
  // Partly off the left edge: clipped to the screen; wholly off it: nothing drawn.
  g_viewports.clear();
  frame->ClearAllPoints(false);
  frame->SetPoint(FRAMEPOINT_CENTER, m_top, FRAMEPOINT_LEFT, 0.0f, 0.0f, true);
  Settle();
  m_top->OnLayerRender();
  ASSERT_EQ(g_viewports.size(), 1u);
  EXPECT_FLOAT_EQ(g_viewports[0][0], 0.0f);
  EXPECT_NEAR(g_viewports[0][1], frame->GetRight() / 0.8f, 1e-5);
  g_viewports.clear();
  frame->SetPoint(FRAMEPOINT_CENTER, m_top, FRAMEPOINT_LEFT, -0.5f, 0.0f, true);
  Settle();
  m_top->OnLayerRender();
  EXPECT_TRUE(g_viewports.empty());
}

TEST_F(CSimpleScrollFrameTest, AScrollChildElementWithoutAFrameIsReported) {
  EXPECT_EQ(LoadXML("<ScrollFrame name=\"S\"><ScrollChild/></ScrollFrame>"), 1);
  EXPECT_TRUE(HasMessage("Scroll frame created without scroll child"));
  auto* frame = static_cast<CSimpleScrollFrame*>(Frame("S"));
  EXPECT_EQ(frame->m_scrollChild, nullptr);
  EXPECT_EQ(Run("S:SetHorizontalScroll(5) h = S:GetHorizontalScroll()"), "");
  EXPECT_NEAR(Number("h"), 5.0, 1e-3);
}

}  // namespace
