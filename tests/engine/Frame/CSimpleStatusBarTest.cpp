// Status bars: the fill from the left through the texture coordinates, the handler on every
// change (and on every new range), clamping, an empty range and the load order of the colour.
#include "WidgetTestSupport.h"

#include "Frame/CSimpleStatusBar.h"

namespace {

class CSimpleStatusBarTest : public WidgetFixture {
protected:
  CSimpleStatusBar* Load(const std::string& attributes, const std::string& inner, const std::string& name = "S") {
    EXPECT_EQ(LoadXML("<StatusBar name=\"" + name + "\" " + attributes +
                      "><Size><AbsDimension x=\"100\" y=\"10\"/></Size><Anchors><Anchor point=\"CENTER\"/></Anchors>" +
                      inner + "<Scripts><OnValueChanged>log = (log or '') .. arg1 .. ';'</OnValueChanged></Scripts>"
                              "</StatusBar>"),
              1);
    return static_cast<CSimpleStatusBar*>(Frame(name.c_str()));
  }
  static float Right(CSimpleStatusBar* bar) { return bar->m_barTexture->m_texCoord[2].x; }
};

constexpr const char* BAR = "<BarTexture file=\"Interface\\Test\\Icon.tga\"/>";

TEST_F(CSimpleStatusBarTest, FillsFromTheLeftAndRepeatsTheHandlerOnANewRange) {
  CSimpleStatusBar* bar = Load("minValue=\"0\" maxValue=\"100\" defaultValue=\"25\"", BAR);
  ASSERT_TRUE(bar && bar->m_barTexture);
  EXPECT_TRUE(bar->m_barTexture->m_cropToTexCoords);
  EXPECT_EQ(bar->m_barTexture->m_drawlayer, (uint32_t)DRAWLAYER_ARTWORK);
  EXPECT_EQ(Global("log"), "25;");
  Update();
  EXPECT_FLOAT_EQ(bar->m_barTexture->m_texCoord[0].x, 0.0f);
  EXPECT_FLOAT_EQ(Right(bar), 0.25f);
  EXPECT_EQ(Run("log = nil S:SetMinMaxValues(0, 50)"), "");
  EXPECT_EQ(Global("log"), "25;");
  Update();
  EXPECT_FLOAT_EQ(Right(bar), 0.5f);
  EXPECT_EQ(Run("log = nil S:SetValue(25) S:SetValue(500) v = S:GetValue() lo, hi = S:GetMinMaxValues()"), "");
  EXPECT_EQ(Global("log"), "50;");   // the same value runs nothing; a large one is clamped first
  EXPECT_EQ(Number("v"), 50.0);
  EXPECT_EQ(Number("lo"), 0.0);
  EXPECT_EQ(Number("hi"), 50.0);
  EXPECT_EQ(Run("S:SetMinMaxValues(7, 7)"), "");
  Update();
  EXPECT_FLOAT_EQ(Right(bar), 0.0f);   // an empty range shows an empty bar
  EXPECT_FLOAT_EQ(bar->GetFillFraction(), 0.0f);
}

TEST_F(CSimpleStatusBarTest, RefusesValuesWithoutARangeAndBackwardRanges) {
  CSimpleStatusBar* bar = Load("", BAR);
  EXPECT_EQ(Run("S:SetValue(3)"), "");
  EXPECT_EQ(Global("log"), "nil");
  EXPECT_EQ(bar->m_flags & STATUSBAR_FLAG_VALUE_SET, 0u);
  Update();
  EXPECT_FLOAT_EQ(Right(bar), 1.0f);   // its own coordinates until range and value exist
  EXPECT_TRUE(Says(Run("S:SetMinMaxValues(5, 1)"), "Usage: SetMinMaxValues(min, max)"));
  EXPECT_TRUE(Says(Run("S:SetMinMaxValues(5)"), "Usage: SetMinMaxValues(min, max)"));
  EXPECT_TRUE(Says(Run("S:SetValue('x')"), "Usage: SetValue(value)"));
  EXPECT_FALSE(bar->SetMinMaxValues(5.0f, 1.0f));
  EXPECT_EQ(bar->m_flags & STATUSBAR_FLAG_RANGE_SET, 0u);
  EXPECT_TRUE(bar->SetMinMaxValues(-1.0f, 1.0f));
  EXPECT_EQ(Run("S:SetValue(0/0)"), "");   // not a number: the minimum
  EXPECT_EQ(Global("log"), "-1;");
}

TEST_F(CSimpleStatusBarTest, BarColorReachesOnlyABarTextureLoadedBeforeIt) {
  CSimpleStatusBar* before = Load("", "<BarColor r=\"1\" g=\"0\" b=\"0\"/>" + std::string(BAR));
  NQuillan::CImVector color;
  before->m_barTexture->GetVertexColor(&color);
  EXPECT_EQ(color.g, 255);   // still white
  EXPECT_EQ(Run("S:SetStatusBarColor(1, 0, 0)"), "");
  before->m_barTexture->GetVertexColor(&color);
  EXPECT_EQ(color.r, 255);
  EXPECT_EQ(color.g, 0);
  CSimpleStatusBar* after = Load("", std::string(BAR) + "<BarColor r=\"1\" g=\"0\" b=\"0\"/>", "T");
  after->m_barTexture->GetVertexColor(&color);
  EXPECT_EQ(color.r, 255);
  EXPECT_EQ(color.g, 0);
}

}  // namespace
