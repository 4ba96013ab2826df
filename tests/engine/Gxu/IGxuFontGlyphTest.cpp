// Glyph rasterising: the placement of a bitmap in its cell, blank glyphs, tall glyphs and code
// points without a glyph.
#include "GxuFontFixture.h"

#include "YMem.h"

namespace {

class IGxuFontGlyphTest : public GxuFontFixture {
protected:
  // The face of a font, set to the pixel size.
  FT_Face Face(uint32_t pixels) {
    m_font       = Font();
    FT_Face face = GxuFontFaceGetFace(m_font->m_faceHandle);
    FT_Set_Pixel_Sizes(face, pixels, 0);
    return face;
  }
  CGxFont* m_font = nullptr;
};

void FreeBitmap(GLYPHBITMAP* g) {
  if (g->m_data)
    YMemFree(g->m_data, __FILE__, __LINE__, 0);
  g->m_data = nullptr;
}

}  // namespace

// Cells of 16 rows with the baseline 12 rows down.
TEST(IGxuFontGlyphPlacement, YOffsetTable) {
  struct Case {
    int32_t  top;
    uint32_t height;
    uint32_t yStart;
    int32_t  yOffset;
  };
  const Case cases[] = {
      {12, 12, 0, 0},    // from the top row down to the baseline: exactly in place
      {14, 10, 0, 2},    // 2 rows above the cell: pushed down by 2
      {5, 5, 7, 0},      // below the cap: starts 7 rows down
      {2, 8, 8, -2},     // would end 2 rows below the cell: pushed up
      {0, 7, 9, -3},     // 3 rows too low (start 12, room 9): pushed up by 3
      {12, 16, 0, 0},    // as tall as the cell
      {10, 17, 0, 0},    // taller than the cell
  };
  for (const Case& c : cases) {
    int32_t  yOffset = 99;
    uint32_t yStart  = 99;
    GxuFontGlyphCalcYOffset(c.top, &yOffset, &yStart, 16, 12, c.height);
    EXPECT_EQ(yStart, c.yStart) << c.top << " " << c.height;
    EXPECT_EQ(yOffset, c.yOffset) << c.top << " " << c.height;
  }
}

// A space at 16 pixels: a clear 4 x 16 placeholder, pitch 8 in monochrome.
TEST_F(IGxuFontGlyphTest, BlankGlyphPlaceholder) {
  FT_Face face = Face(16);
  for (int mono = 0; mono < 2; ++mono) {
    GLYPHBITMAP g = {};
    ASSERT_EQ(GxuFontGlyphRenderGlyph(face, 16, ' ', 12, &g, 1, mono), 1);
    EXPECT_EQ(g.m_width, 4u);
    EXPECT_EQ(g.m_height, 16u);
    EXPECT_EQ(g.m_pitch, mono ? 8u : 4u);
    EXPECT_EQ(g.m_dataSize, g.m_pitch * 16);
    EXPECT_EQ(g.m_yStart, 0u);
    EXPECT_EQ(g.m_yOffset, 0);
    EXPECT_GT(g.m_advance, 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(g.m_data);
    for (uint32_t i = 0; i < g.m_dataSize; ++i)
      ASSERT_EQ(bytes[i], 0);
    FreeBitmap(&g);
  }
}

// A glyph taller than the cell keeps every row it has but counts as the cell's height.
TEST_F(IGxuFontGlyphTest, TallGlyphIsCappedAtThePixelHeight) {
  const uint32_t pixels = 12;
  FT_Face        face   = Face(pixels);
  const uint32_t candidates[] = {0x01FA, 0x222B, 0x1EA8, 0x0110, 0x00C5, 'j'};
  for (uint32_t code : candidates) {
    ASSERT_TRUE(GxuFontGlyphLoadGlyph(face, code, 1, 0));
    uint32_t rows = face->glyph->bitmap.rows;
    if (rows <= pixels)
      continue;
    GLYPHBITMAP g = {};
    ASSERT_EQ(GxuFontGlyphRenderGlyph(face, pixels, code, 9, &g, 1, 0), 1);
    EXPECT_EQ(g.m_height, pixels);
    EXPECT_EQ(g.m_dataSize, rows * g.m_pitch);
    EXPECT_EQ(g.m_yStart, 0u);
    FreeBitmap(&g);
    return;
  }
  FAIL() << "no glyph taller than the cell";
}

TEST_F(IGxuFontGlyphTest, CodePointWithoutGlyph) {
  FT_Face     face = Face(16);
  GLYPHBITMAP g    = {};
  g.m_data         = YMemAlloc(8, __FILE__, __LINE__, 0);   // a stale bitmap is freed
  EXPECT_EQ(GxuFontGlyphRenderGlyph(face, 16, 0x10FFFD, 12, &g, 1, 0), 0);
  EXPECT_EQ(g.m_data, nullptr);
  EXPECT_EQ(GxuFontGlyphLoadGlyph(face, 0x10FFFD, 1, 0), 0);
  ASSERT_EQ(GxuFontGlyphRenderGlyph(face, 16, 'A', 12, &g, 1, 0), 1);
  EXPECT_GT(g.m_width, 0u);
  EXPECT_LE(g.m_height, 16u);
  FreeBitmap(&g);
}
