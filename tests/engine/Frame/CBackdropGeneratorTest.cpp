// Backdrops: edge counts and tiling for a frame's size, insets, what moves and resizes do, and
// recolouring the border.
#include "WidgetTestSupport.h"

#include "Frame/CBackdropGenerator.h"

using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

// The tests load a frame named F from XML, let a layout pass give it a rectangle, and then read
// the texture pieces of its backdrop directly.
class CBackdropGeneratorTest : public WidgetFixture {
protected:
  // Width and height are whole pixels in the XML, while rectangles read back from the frame are
  // compared in multiples of PIXEL.
  CBackdropGenerator* Load(int width, int height, const std::string& backdrop) {
    EXPECT_EQ(LoadXML("<Frame name=\"F\"><Size><AbsDimension x=\"" + std::to_string(width) + "\" y=\"" +
                      std::to_string(height) + "\"/></Size><Anchors><Anchor point=\"BOTTOMLEFT\"/></Anchors>" +
                      backdrop + "</Frame>"),
              1);
    // The texture coordinates depend on the frame's size, so the layout has to run before a test
    // reads them.
    Layout();
    return Frame("F")->GetBackdrop();
  }
};

const char* const EDGE16 = "<Backdrop bgFile=\"Interface\\Test\\Icon.tga\" edgeFile=\"Interface\\Test\\Icon.tga\" "
                           "tile=\"true\"><EdgeSize><AbsValue val=\"16\"/></EdgeSize>"
                           "<TileSize><AbsValue val=\"%TILE%\"/></TileSize>"
                           "<BackgroundInsets><AbsInset left=\"4\" right=\"4\" top=\"4\" bottom=\"4\"/></BackgroundInsets>"
                           "</Backdrop>";

// The 6 is the length of the %TILE% placeholder, so the number alone is left in the val attribute.
std::string Edge16(int tile) {
  std::string text = EDGE16;
  text.replace(text.find("%TILE%"), 6, std::to_string(tile));
  return text;
}

TEST_F(CBackdropGeneratorTest, EdgeCountsTilingAndInsets) {
  struct Case {
    int   width, height, tile;
    // v and h count how often an edge repeats between its two corners: the side divided by the
    // edge size of 16, less 2 for the corners, and not below 0. Height 50 gives 50/16 - 2 = 1.125,
    // width 100 gives 6.25 - 2 = 4.25, and height 10 would give -1.375, so 0 is expected.
    float v, h, tileU, tileV;
  } cases[] = {
    {100, 50, 32, 1.125f, 4.25f, 100 / 32.0f, 50 / 32.0f},
    {20, 10, 0, 0.0f, 0.0f, 20 / 16.0f, 10 / 16.0f},   // smaller than two edges; tile size 0 is the edge size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    CBackdropGenerator* backdrop = Load(c.width, c.height, Edge16(c.tile));
    ASSERT_NE(backdrop, nullptr);
    ASSERT_TRUE(backdrop->m_backgroundTexture);
    for (CSimpleTexture* piece : backdrop->m_borderTextures)
      ASSERT_NE(piece, nullptr);
    EXPECT_NEAR(backdrop->m_borderTextures[0]->m_texCoord[1].y, c.v, 1e-4);   // left edge, bottom-left v
    EXPECT_NEAR(backdrop->m_borderTextures[2]->m_texCoord[0].y, c.h, 1e-4);   // top edge, top-left v
    // Corner 3 carries the far end of both axes, so it shows the tile counts: 100/32 = 3.125
    // across and 50/32 = 1.5625 down.
    EXPECT_NEAR(backdrop->m_backgroundTexture->m_texCoord[3].x, c.tileU, 1e-4);
    EXPECT_NEAR(backdrop->m_backgroundTexture->m_texCoord[3].y, c.tileV, 1e-4);
    // 0.625 is 5/8, the piece's index times an eighth of the texture's width.
    EXPECT_FLOAT_EQ(backdrop->m_borderTextures[5]->m_texCoord[0].x, 0.625f);   // top-right corner
    EXPECT_EQ(backdrop->m_backgroundTexture->m_drawlayer, (uint32_t)DRAWLAYER_BACKGROUND);
    EXPECT_EQ(backdrop->m_borderTextures[0]->m_drawlayer, (uint32_t)DRAWLAYER_BORDER);
    // Insets move the background only.
    CRect frame, bg, corner;
    ASSERT_TRUE(Frame("F")->GetRect(&frame));
    ASSERT_TRUE(backdrop->m_backgroundTexture->GetRect(&bg));
    ASSERT_TRUE(backdrop->m_borderTextures[4]->GetRect(&corner));
    EXPECT_NEAR(bg.l - frame.l, 4 * PIXEL, 1e-6);
    // y runs upwards and b holds the upper edge, so this is the inset from the top.
    EXPECT_NEAR(frame.b - bg.b, 4 * PIXEL, 1e-6);
    EXPECT_NEAR(corner.l, frame.l, 1e-6);
    EXPECT_NEAR(corner.r - corner.l, 16 * PIXEL, 1e-6);
    // The next case loads another frame under the same name, so this one has to go first.
    delete Frame("F");
  }
}

TEST_F(CBackdropGeneratorTest, OnlyAResizeRecomputesTheCoordinates) {
  CBackdropGenerator* backdrop = Load(100, 50, Edge16(32));
  CSimpleFrame*       frame    = Frame("F");
  CSimpleTexture*     left     = backdrop->m_borderTextures[0];
  left->m_texCoord[1].y        = -7.0f;   // a marker that only SetOutput overwrites
  frame->SetPoint(FRAMEPOINT_BOTTOMLEFT, m_top, FRAMEPOINT_BOTTOMLEFT, 0.1f, 0.1f, true);
  Layout();
  EXPECT_EQ(left->m_texCoord[1].y, -7.0f);
  // 66 pixels give 66/16 - 2 = 2.125, which differs from both the marker and the 1.125 of the
  // first layout.
  frame->SetHeight(66 * PIXEL);
  Layout();
  EXPECT_NEAR(left->m_texCoord[1].y, 66 / 16.0f - 2.0f, 1e-4);
}

TEST_F(CBackdropGeneratorTest, ScriptColoursReachTheRightPieces) {
  CBackdropGenerator* backdrop = Load(100, 50, Edge16(32));
  EXPECT_EQ(Run("F:SetBackdropBorderColor(1, 0, 0, 0.5)"), "");
  for (CSimpleTexture* piece : backdrop->m_borderTextures) {
    CImVector color;
    piece->GetVertexColor(&color);
    // CImVector takes alpha first, the script passes it last; 0.5 of 255 comes out as 128.
    EXPECT_EQ(color.Packed(), CImVector(128, 255, 0, 0).Packed());
  }
  CImVector bg;
  backdrop->m_backgroundTexture->GetVertexColor(&bg);
  EXPECT_EQ(bg.Packed(), 0xFFFFFFFFu);
  // Out-of-range and NaN components clamp instead of ending the program.
  EXPECT_EQ(Run("F:SetBackdropColor(-1, 2, 0/0)"), "");
  // -1 becomes 0, 2 becomes 255 and the NaN from 0/0 becomes 0; the omitted alpha counts as 255.
  EXPECT_EQ(backdrop->GetVertexColor().Packed(), CImVector(255, 0, 255, 0).Packed());
  // A frame without a backdrop ignores the colours.
  ASSERT_EQ(LoadXML("<Frame name=\"Plain\"/>"), 1);
  EXPECT_EQ(Run("Plain:SetBackdropColor(1, 1, 1)"), "");
}

TEST_F(CBackdropGeneratorTest, LoadWarningsAndABorderWithoutAnEdgeFile) {
  CBackdropGenerator* backdrop = Load(100, 50, "<Backdrop bgFile=\"Interface\\Test\\Icon.tga\"><Bogus/></Backdrop>");
  ASSERT_NE(backdrop, nullptr);
  EXPECT_TRUE(HasMessage("Unknown child node in Backdrop element: Bogus"));
  EXPECT_TRUE(HasMessage("Backdrop without edgeFile: border ignored"));
  EXPECT_NE(backdrop->m_backgroundTexture, nullptr);
  for (CSimpleTexture* piece : backdrop->m_borderTextures)
    EXPECT_EQ(piece, nullptr);
  // The border pieces are null here, so the resize has to step over them.
  Frame("F")->SetWidth(0.3f);   // a resize with no border pieces
  Layout();
}

}  // namespace
