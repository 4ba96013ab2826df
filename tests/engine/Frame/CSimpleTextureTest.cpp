// Texture regions: placement from layout files, texture coordinates and wrapping, the green
// placeholder, $parent names, alpha from the script methods, sizes from the image and cropping.
#include "WidgetTestSupport.h"

#include "Frame/CRenderBatch.h"

using NQuillan::C2Vector;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

// Loads small layouts and checks what becomes of their textures: the rectangle and image settings
// they get, the names they register, the colours and sizes scripts set or read, and the corners
// and batch entries that drawing uses. Most tests load XML, look the texture up by its registered
// name, then read its members or run a script against it. Sizes that depend on a frame are read
// only after Layout. Two tests also use a texture with no frame at all.
class CSimpleTextureTest : public WidgetFixture {};

TEST_F(CSimpleTextureTest, LayoutFilesPlaceSizeAndWrapTextures) {
  ASSERT_EQ(LoadXML("<Frame name=\"F\"><Size><AbsDimension x=\"200\" y=\"100\"/></Size>"
                    "<Anchors><Anchor point=\"BOTTOMLEFT\"/></Anchors><Layers><Layer level=\"BORDER\">"
                    "<Texture name=\"$parentFill\" file=\"Interface\\Test\\Icon.tga\"/>"
                    "<Texture name=\"$parentIcon\" file=\"Interface\\Test\\Icon.tga\" alphaMode=\"ADD\">"
                    "<Anchors><Anchor point=\"TOPLEFT\"/></Anchors></Texture>"
                    "<Texture name=\"$parentTiled\" file=\"Interface\\Test\\Icon.tga\" hidden=\"true\">"
                    "<TexCoords left=\"0\" right=\"2\"/></Texture>"
                    "<Texture name=\"$parentSolid\"><Color r=\"1\" g=\"0\" b=\"0\"/></Texture>"
                    "</Layer></Layers></Frame>"),
            1);
  Layout();
  // $parent has been replaced by the frame's name, so $parentFill is registered as FFill.
  CSimpleTexture* fill = Texture("FFill");
  CSimpleTexture* icon = Texture("FIcon");
  CSimpleTexture* tiled = Texture("FTiled");
  ASSERT_TRUE(fill && icon && tiled && Texture("FSolid"));
  CRect rect;
  ASSERT_TRUE(fill->GetRect(&rect));
  EXPECT_NEAR(rect.r - rect.l, 200 * PIXEL, 1e-6);   // no anchors: the whole frame
  // In these rectangles b is the larger y and t the smaller, so b - t is the height.
  EXPECT_NEAR(rect.b - rect.t, 100 * PIXEL, 1e-6);
  EXPECT_EQ(fill->m_drawlayer, (uint32_t)DRAWLAYER_BORDER);
  ASSERT_TRUE(icon->GetRect(&rect));
  EXPECT_NEAR(rect.r - rect.l, 64 * PIXEL, 1e-6);    // one anchor: the image's size
  EXPECT_NEAR(rect.b - rect.t, 32 * PIXEL, 1e-6);
  EXPECT_EQ(icon->m_blendMode, 3u);
  EXPECT_EQ(fill->m_blendMode, TEXTURE_BLEND_DEFAULT);
  // A right coordinate of 2 repeats the image, which needs wrapping. Fill uses the same file
  // without it and must not wrap, so the setting belongs to the texture and not to the file.
  EXPECT_TRUE(tiled->m_texture->gxFlags.m_wrapU);
  EXPECT_FALSE(fill->m_texture->gxFlags.m_wrapU);
  EXPECT_EQ(fill->m_texture->gxFlags.m_filter, (uint32_t)GxTex_Linear);
  EXPECT_FLOAT_EQ(tiled->m_texCoord[2].x, 2.0f);
  EXPECT_FALSE(tiled->IsShown());
  EXPECT_TRUE(fill->IsShown());
}

TEST_F(CSimpleTextureTest, NamesPlaceholderAndDuplicates) {
  // The frame has no name, so $parent falls back to Top and the first texture becomes TopIcon, the
  // very name the second one spells out. That collision is what the message below reports.
  ASSERT_EQ(LoadXML("<Frame><Layers><Layer><Texture name=\"$parentIcon\"/><Texture name=\"TopIcon\"/>"
                    "</Layer></Layers></Frame>"),
            1);
  CSimpleTexture* icon = Texture("TopIcon");
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(HasMessage("Texture named 'TopIcon' already registered"));
  EXPECT_FALSE(icon->SetTexture((HTEXTURE) nullptr));
  ASSERT_NE(icon->m_texture, nullptr);
  EXPECT_STREQ(icon->m_texture->name, TextureCreateSolid(CImVector(255, 0, 255, 0), nullptr)->name);
  HandleClose(icon->m_texture);   // the reference the comparison took
  // Three numbers are taken as a colour and not as a file name, so this succeeds with no image on
  // disk.
  EXPECT_EQ(Run("TopIcon:SetTexture(1, 0, 0)"), "");
  EXPECT_EQ(Run("n = TopIcon:GetName()"), "");
  EXPECT_EQ(Global("n"), "TopIcon");
}

TEST_F(CSimpleTextureTest, ScriptAlphaTruncatesAndVertexColorRoundsAndClamps) {
  ASSERT_EQ(LoadXML("<Frame><Layers><Layer><Texture name=\"T\"/></Layer></Layers></Frame>"), 1);
  CSimpleTexture* t = Texture("T");
  // One texture goes through the cases in order, so an expected colour includes what earlier cases
  // left: the blue of the third is still there in the last two. SetAlpha(0.5) gives 127.5 and
  // drops the fraction, while SetVertexColor rounds the same number to 128. The string '0.25'
  // counts as a number, and 63.75 becomes 63.
  struct Case {
    const char* script;
    uint8_t     r, g, b, a;
  } cases[] = {
    {"T:SetAlpha(0.5)", 255, 255, 255, 127},
    {"T:SetVertexColor(1, 1, 1, 0.5)", 255, 255, 255, 128},
    {"T:SetVertexColor(-1, 0/0, 2)", 0, 0, 255, 255},   // clamped, NaN is 0
    {"T:SetAlpha(1.5)", 0, 0, 255, 255},
    {"T:SetAlpha('0.25')", 0, 0, 255, 63},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.script), "") << c.script;
    CImVector color;
    t->GetVertexColor(&color);
    EXPECT_EQ(color.r, c.r) << c.script;
    EXPECT_EQ(color.g, c.g) << c.script;
    EXPECT_EQ(color.b, c.b) << c.script;
    EXPECT_EQ(color.a, c.a) << c.script;
  }
  EXPECT_TRUE(Says(Run("T:SetAlpha()"), "Usage: SetAlpha(alpha)"));
  EXPECT_TRUE(Says(Run("T:SetWidth('x')"), "Usage: SetWidth(width)"));
  EXPECT_TRUE(Says(Run("T:SetPoint('TOP')"),
                   "Usage: SetPoint(\"point\" \"frame\" [, relativePoint] [, offsetX, offsetY])"));
  EXPECT_TRUE(Says(Run("T:SetPoint('MIDDLE', 'UIParent')"), "Unknown frame point"));
  // TOP is a valid point, so this call gets as far as looking up the frame.
  EXPECT_TRUE(Says(Run("T:SetPoint('TOP', 'Nowhere')"), "Couldn't find frame named 'Nowhere'"));
}

TEST_F(CSimpleTextureTest, WidthComesFromTheImageOrTheLaidOutRectangle) {
  ASSERT_EQ(LoadXML("<Frame name=\"F\"><Size><AbsDimension x=\"100\" y=\"40\"/></Size><Anchors><Anchor "
                    "point=\"CENTER\"/></Anchors><Layers><Layer><Texture name=\"Plain\"/>"
                    "<Texture name=\"Img\" file=\"Interface\\Test\\Icon.tga\"/></Layer></Layers></Frame>"),
            1);
  Layout();
  // No image: the laid-out rectangle, which is the frame's.
  EXPECT_EQ(Run("w = Plain:GetWidth() h = Img:GetHeight()"), "");
  EXPECT_NEAR(Number("w"), 100.0, 1e-3);
  // Img has no anchors and its frame is 40 high, so 32 shows that the image's size wins over the
  // laid-out rectangle.
  EXPECT_NEAR(Number("h"), 32.0, 1e-3);
  CSimpleTexture loose(nullptr, DRAWLAYER_ARTWORK, false);
  EXPECT_EQ(loose.GetWidth(), 0.0f);
  // A width set explicitly replaces the 100 that came from the layout.
  EXPECT_EQ(Run("Plain:SetWidth(1024) w = Plain:GetWidth()"), "");
  EXPECT_NEAR(Number("w"), 1024.0, 1e-3);
}

TEST_F(CSimpleTextureTest, CropCutsTheRectangleByTheTextureCoordinates) {
  ASSERT_EQ(LoadXML("<Frame name=\"F\"><Size><RelDimension x=\"100\" y=\"10\"/></Size><Anchors><Anchor "
                    "point=\"BOTTOMLEFT\"/></Anchors><Layers><Layer><Texture name=\"Bar\"/></Layer></Layers></Frame>"),
            1);
  Layout();
  CSimpleTexture* bar = Texture("Bar");
  // The flag has to be on before SetTexCoord, which works out the corners at once: they are read
  // below with no Layout in between.
  bar->m_cropToTexCoords = 1;
  // The arguments run top, left, bottom, right, so only the right side is 0.25 and the 100 wide
  // rectangle is cut to 25.
  bar->SetTexCoord(CRect(0.0f, 0.0f, 1.0f, 0.25f));
  EXPECT_NEAR(bar->m_position[0].x, 0.0f, 1e-4);    // top-left
  EXPECT_NEAR(bar->m_position[2].x, 25.0f, 1e-4);   // top-right
  EXPECT_NEAR(bar->m_position[0].y, 10.0f, 1e-4);
  EXPECT_NEAR(bar->m_position[1].y, 0.0f, 1e-4);
  // Mirrored coordinates draw the whole rectangle.
  bar->SetTexCoord(CRect(0.0f, 1.0f, 1.0f, 0.0f));
  EXPECT_NEAR(bar->m_position[2].x, 100.0f, 1e-4);
  // The corners run top-left, bottom-left, top-right, bottom-right. The two left ones differ in x,
  // 0 and 0.5, so these coordinates form no upright rectangle and nothing is cropped.
  const C2Vector skew[4] = {C2Vector(0, 0), C2Vector(0.5f, 1), C2Vector(1, 0), C2Vector(1, 1)};
  bar->SetTexCoord(skew);
  EXPECT_NEAR(bar->m_position[2].x, 100.0f, 1e-4);
}

TEST_F(CSimpleTextureTest, ShowWithoutAFrameDoesNothingAndTheBatchTakesShownTextures) {
  CSimpleTexture loose(nullptr, DRAWLAYER_ARTWORK, false);
  // Registering a name lets the script reach a texture that belongs to no frame.
  loose.SetName("Loose", 0);
  EXPECT_EQ(Run("Loose:Show()"), "");
  EXPECT_FALSE(loose.IsShown());
  ASSERT_EQ(LoadXML("<Frame name=\"F\"><Size><AbsDimension x=\"10\" y=\"10\"/></Size><Layers><Layer>"
                    "<Texture file=\"Interface\\Test\\Icon.tga\"/><Texture/></Layer></Layers></Frame>"),
            1);
  CRenderBatch batch;
  Frame("F")->RenderDrawLayer(&batch, DRAWLAYER_ARTWORK);
  ASSERT_EQ(batch.Count(), 1u);   // the texture without an image adds nothing
  EXPECT_EQ(batch.Textures()[0].blendMode, TEXTURE_BLEND_DEFAULT);
  // No vertex colour was set on the texture, so its batch entry carries no colour pointer.
  EXPECT_EQ(batch.Textures()[0].color, nullptr);
}

}  // namespace
