// The glyph cache (pages, rows, the least recently used order, eviction and re-layout, texture
// coordinates, clearing) and the conversion of glyph bitmaps into page pixels.
#include "GxuFontFixture.h"

#include "YMem.h"

#include <algorithm>
#include <cstring>
#include <vector>

using NQuillan::C3Vector;

namespace {

class GxuFontUtilTest : public GxuFontFixture {
protected:
  // Code points of the face that have a glyph, from the first one on.
  std::vector<uint32_t> FaceCodePoints(CGxFont* font, size_t count) {
    FT_Face               face = GxuFontFaceGetFace(font->m_faceHandle);
    std::vector<uint32_t> codes;
    FT_UInt               index = 0;
    for (FT_ULong c = FT_Get_First_Char(face, &index); index && codes.size() < count;
         c = FT_Get_Next_Char(face, c, &index))
      if (c > ' ')
        codes.push_back((uint32_t)c);
    return codes;
  }
};

}  // namespace

// ---- pages and rows ------------------------------------------------------------------------------
TEST_F(GxuFontUtilTest, FirstGlyphOpensPageZero) {
  struct Case {
    float    height;
    uint32_t flags;
    uint32_t cellHeight;
    uint32_t rows;
  };
  const Case cases[] = {
      {0.02f, EGxFontFlags_Outline, 12, 21},   // the bottom 4 pixel rows stay unused
      {16.0f / 480.0f, 0, 16, 16},
      {0.99f, EGxFontFlags_ThickOutline, 32, 8},
  };
  for (const Case& c : cases) {
    CGxFont* font = Font(c.height, c.flags);
    ASSERT_EQ(font->m_cellHeight, c.cellHeight);
    EXPECT_EQ(font->CountTexturePages(), 0u);
    const CHARCODEDESC* desc = font->GetCharDesc('W');
    ASSERT_TRUE(desc);
    EXPECT_EQ(font->CountTexturePages(), 1u);
    EXPECT_EQ(font->m_textureCache[0].m_textureRows.Count(), c.rows);
    EXPECT_EQ(desc->textureNumber, 0);
    EXPECT_EQ(desc->rowNumber, 0);
    EXPECT_EQ(desc->glyphStartPixel, 0u);
    EXPECT_EQ(desc->glyphEndPixel, desc->bitmapData->m_cellWidth - 1);
    CGxTexParms parms;
    GxTexParms(font->m_textureCache[0].GetTexturePtr(), &parms);
    EXPECT_EQ(parms.width, 256u);
    EXPECT_EQ(parms.format, GxTex_Argb4444);
    EXPECT_EQ(parms.flags.m_filter, (uint32_t)GxTex_Nearest);
    GxuFontDestroy(&font);
  }
  CGxFont* filtered = Font(0.02f, EGxFontFlags_Filtered);
  filtered->GetCharDesc('W');
  CGxTexParms parms;
  GxTexParms(filtered->m_textureCache[0].GetTexturePtr(), &parms);
  EXPECT_EQ(parms.flags.m_filter, (uint32_t)GxTex_Linear);
}

TEST_F(GxuFontUtilTest, RequestMakesGlyphMostRecentlyUsed) {
  CGxFont*      font = Font();
  CHARCODEDESC* a    = font->GetCharDesc('a');
  CHARCODEDESC* b    = font->GetCharDesc('b');
  EXPECT_EQ(font->m_lru.Head(), b);
  EXPECT_EQ(font->m_lru.Tail(), a);
  EXPECT_EQ(font->GetCharDesc('a'), a);
  EXPECT_EQ(font->m_lru.Head(), a);
  EXPECT_EQ(font->m_lru.Tail(), b);
  // Cells follow one another, one pixel apart.
  EXPECT_EQ(b->glyphStartPixel, a->glyphEndPixel + 1);
  EXPECT_EQ(font->GetCharDesc(0x10FFFD), nullptr);   // no glyph: nothing cached
  EXPECT_EQ(font->FindGlyph(0x10FFFD), nullptr);
}

// Cells go left of the first cell when it has room, else into the first gap after a cell; an
// eviction frees rightwards, then leftwards from the row's end.
TEST_F(GxuFontUtilTest, RowPlacementAndEviction) {
  CGxFont*                   font = Font();
  std::vector<CHARCODEDESC*> cells;
  for (uint32_t c : {'W', 'M', 'O', 'Q', 'i'})
    cells.push_back(font->GetCharDesc(c));
  for (CHARCODEDESC* d : cells)
    ASSERT_EQ(d->rowNumber, 0);
  TEXTURECACHEROW& row = font->m_textureCache[0].m_textureRows.Data()[0];
  CHARCODEDESC *w = cells[0], *m = cells[1], *o = cells[2], *q = cells[3];
  EXPECT_EQ(m->glyphStartPixel, w->glyphEndPixel + 1);
  GLYPHBITMAPDATA* narrow = cells[4]->bitmapData;
  row.FreeCell(font, cells[4]);   // a rasterised glyph without a cell
  row.FreeCell(font, w);
  row.RecomputeWidestGap();
  EXPECT_EQ(row.m_widestGap, std::max(m->glyphStartPixel, GXU_PAGE_SIZE - 1 - q->glyphEndPixel));
  ASSERT_LE(narrow->m_cellWidth, m->glyphStartPixel);
  CHARCODEDESC* left = row.CreateNewDesc(font, narrow, 0, font->m_cellHeight);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->glyphEndPixel + 1, m->glyphStartPixel);
  EXPECT_EQ(row.m_cells.Head(), left);
  // Forward: the victim and its right neighbour make exactly the room asked for.
  uint32_t      start  = o->glyphStartPixel;
  CHARCODEDESC* victim = o;
  row.EvictGlyph(font, &victim, GXU_PAGE_SIZE - start);
  EXPECT_EQ(font->m_charDescs.Find('O', HASHKEY_DWORD('O')), nullptr);
  EXPECT_EQ(font->m_charDescs.Find('Q', HASHKEY_DWORD('Q')), nullptr);
  EXPECT_EQ(row.m_cells.Tail(), m);
  EXPECT_EQ(row.m_widestGap, std::max(left->glyphStartPixel, GXU_PAGE_SIZE - start));
  EXPECT_TRUE(font->FindGlyph('O'));   // the bitmaps stay
  // Backward: off the right end, the cells left of the victim go too.
  victim = m;
  row.EvictGlyph(font, &victim, GXU_PAGE_SIZE - 1);
  EXPECT_TRUE(row.m_cells.IsEmpty());
  EXPECT_EQ(row.m_widestGap, GXU_PAGE_SIZE);
  EXPECT_TRUE(font->m_lru.IsEmpty());
}

// Every page full: the least recently used glyph gives up its cell, strings that drew it are laid
// out again before their next draw, and its bitmap is reused when it returns.
TEST_F(GxuFontUtilTest, FullPagesEvictTheLeastRecentlyUsed) {
  CGxFont*   font  = Font(0.99f, EGxFontFlags_ThickOutline);
  CGxString* early = String(font, "A");
  ASSERT_EQ(font->m_lru.Tail()->m_key.m_key, (uint32_t)'A');
  std::vector<uint32_t> codes = FaceCodePoints(font, 4000);
  size_t                used  = 0;
  while (font->m_charDescs.Find('A', HASHKEY_DWORD('A')) && used < codes.size()) {
    if (codes[used] != 'A')
      font->GetCharDesc(codes[used]);
    ++used;
  }
  ASSERT_LT(used, codes.size()) << "the pages never filled";
  EXPECT_EQ(font->CountTexturePages(), GXU_MAX_PAGES);
  EXPECT_TRUE(font->FindGlyph('A'));
  EXPECT_TRUE(early->m_needsCheck);
  uint32_t renders = GxuFontGlyphRenderCount();
  GxuFontRenderString(early);
  EXPECT_FALSE(early->m_needsCheck);
  EXPECT_EQ(GxuFontGlyphRenderCount(), renders);   // placed again, not rasterised again
  EXPECT_TRUE(font->m_charDescs.Find('A', HASHKEY_DWORD('A')));
  EXPECT_EQ(QuadCount(early), 1u);
  EXPECT_EQ(m_device->m_draws.size(), 1u);
}

TEST_F(GxuFontUtilTest, HalfTexelInsetOnlyWithoutCentredTexels) {
  for (uint32_t centred = 0; centred < 2; ++centred) {
    m_device->m_caps.m_texelCenter = centred;
    CGxFont*            font = Font();
    const CHARCODEDESC* d    = font->GetCharDesc('H');
    const float*        tc   = d->bitmapData->m_texCoords;
    float inset = centred ? 0.0f : 0.5f / 256.0f;
    EXPECT_FLOAT_EQ(tc[1], inset) << centred;
    EXPECT_FLOAT_EQ(tc[3], (float)d->bitmapData->m_cellWidth / 256.0f - inset) << centred;
    EXPECT_FLOAT_EQ(tc[0], 0.0f);
    EXPECT_FLOAT_EQ(tc[2], (float)font->m_cellHeight / 256.0f);
    GxuFontDestroy(&font);
  }
}

TEST_F(GxuFontUtilTest, ClearingDestroysEveryPageTexture) {
  CGxFont* font = Font(0.99f);
  for (uint32_t c : FaceCodePoints(font, 200))
    font->GetCharDesc(c);
  ASSERT_GE(font->CountTexturePages(), 2u);
  EXPECT_EQ(m_device->m_textures.Count(), font->CountTexturePages());
  font->ClearGlyphCache();
  EXPECT_EQ(font->CountTexturePages(), 0u);
  EXPECT_EQ(m_device->m_textures.Count(), 0u);
  EXPECT_TRUE(font->m_lru.IsEmpty());
  EXPECT_EQ(font->m_glyphBitmaps.Head(), nullptr);
  font->GetCharDesc('x');
  EXPECT_EQ(font->CountTexturePages(), 1u);
}

// The page's texel source copies the glyphs placed since the last upload.
TEST_F(GxuFontUtilTest, UploadCopiesPendingGlyphs) {
  CGxFont*            font = Font();
  const CHARCODEDESC* desc = font->GetCharDesc('X');
  TEXTURECACHE&       page = font->m_textureCache[0];
  ASSERT_TRUE(page.m_uploadPending);
  uint32_t    pitch  = 0;
  const void* texels = nullptr;
  TEXTURECACHE::UpdateCallback(GxTex_Lock, 256, 256, 0, 0, &page, &pitch, &texels);
  EXPECT_EQ(pitch, 1024u);
  ASSERT_EQ(texels, page.m_pixels);
  EXPECT_FALSE(page.m_uploadPending);
  EXPECT_FALSE(desc->bitmapData->m_copyPending);
  uint32_t covered = 0;
  for (uint32_t y = 0; y < font->m_cellHeight; ++y)
    for (uint32_t x = 0; x < desc->bitmapData->m_width; ++x)
      covered += (page.m_pixels[y * 256 + x] >> 24) != 0;
  EXPECT_GT(covered, 10u);
  TEXTURECACHE::UpdateCallback(GxTex_Unlock, 256, 256, 0, 0, &page, &pitch, &texels);
}

// ---- pixel conversion ----------------------------------------------------------------------------
class GxuFontCopyTest : public testing::Test {
protected:
  // A synthetic glyph of a font with the flags, in a cell of `cellHeight` rows.
  void Setup(uint32_t fontFlags, uint32_t cellHeight, uint32_t width, uint32_t rows, uint32_t pitch,
             std::vector<uint8_t> bits, uint32_t yStart) {
    m_font.m_flags       = fontFlags;
    m_font.m_cellHeight  = cellHeight;
    m_page.m_theFace     = &m_font;
    uint32_t pad         = ((fontFlags & EGxFontFlags_Outline) ? 2 : 0) + ((fontFlags & EGxFontFlags_ThickOutline) ? 2 : 0);
    m_glyph.m_width      = width;
    m_glyph.m_rows       = rows;
    m_glyph.m_pitch      = pitch;
    m_glyph.m_cellWidth  = width + pad;
    m_glyph.m_yStart     = yStart;
    if (m_glyph.m_data)
      YMemFree(m_glyph.m_data, __FILE__, __LINE__, 0);
    m_glyph.m_data       = YMemAlloc(bits.size(), __FILE__, __LINE__, 0);
    memcpy(m_glyph.m_data, bits.data(), bits.size());
    m_pixels.assign(256 * 32, 0xDEADBEEF);
    m_page.CopyGlyph(&m_glyph, m_pixels.data(), (fontFlags & EGxFontFlags_ThickOutline) != 0);
  }
  uint32_t At(uint32_t x, uint32_t y) const { return m_pixels[y * 256 + x]; }
  uint32_t Count(uint32_t value) const {
    uint32_t n = 0;
    for (uint32_t y = 0; y < m_font.m_cellHeight; ++y)
      for (uint32_t x = 0; x < m_glyph.m_cellWidth; ++x)
        n += At(x, y) == value;
    return n;
  }

  CGxFont              m_font;
  TEXTURECACHE         m_page;
  GLYPHBITMAPDATA      m_glyph;
  std::vector<uint32_t> m_pixels;
};

TEST_F(GxuFontCopyTest, MonochromeWithoutOutlineIsWhiteOrClear) {
  // 10 x 2 pixels: the rows 0b1010000011 and 0b0101111100.
  Setup(EGxFontFlags_Monochrome, 6, 10, 2, 2, {0xA0, 0xC0, 0x5F, 0x00}, 2);
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 10; ++x) {
      uint32_t v = At(x, y);
      EXPECT_TRUE(v == 0xFFFFFFFFu || v == 0u) << x << "," << y;
      if (y < 2 || y >= 4) {
        EXPECT_EQ(v, 0u) << x << "," << y;   // above m_yStart and below the bitmap
      }
    }
  EXPECT_EQ(At(0, 2), 0xFFFFFFFFu);
  EXPECT_EQ(At(1, 2), 0u);
  EXPECT_EQ(At(9, 2), 0xFFFFFFFFu);
  EXPECT_EQ(At(1, 3), 0xFFFFFFFFu);
  EXPECT_EQ(At(10, 2), 0xDEADBEEFu);   // nothing right of the cell
}

TEST_F(GxuFontCopyTest, GrayWithoutOutlineTakesCoverageAsAlpha) {
  Setup(0, 4, 3, 2, 4, {0x00, 0x80, 0xFF, 0x00, 0x10, 0x20, 0x30, 0x00}, 1);
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(0, 1), 0x00FFFFFFu);
  EXPECT_EQ(At(1, 1), 0x80FFFFFFu);
  EXPECT_EQ(At(2, 1), 0xFFFFFFFFu);
  EXPECT_EQ(At(2, 2), 0x30FFFFFFu);
  EXPECT_EQ(At(1, 3), 0u);
}

// One set pixel: white inside 8 opaque black; the thick outline adds a half-transparent ring.
TEST_F(GxuFontCopyTest, MonochromeOutlineRings) {
  Setup(EGxFontFlags_Monochrome | EGxFontFlags_Outline, 5, 1, 1, 1, {0x80}, 0);
  EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Count(0xFFFFFFFFu), 1u);
  EXPECT_EQ(Count(0xFF000000u), 8u);
  EXPECT_EQ(Count(0x7F000000u), 0u);
  Setup(EGxFontFlags_Monochrome | EGxFontFlags_Outline | EGxFontFlags_ThickOutline, 7, 1, 1, 1, {0x80}, 1);
  EXPECT_EQ(At(2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(Count(0xFFFFFFFFu), 1u);
  EXPECT_EQ(Count(0xFF000000u), 8u);
  EXPECT_EQ(Count(0x7F000000u), 16u);
  EXPECT_EQ(At(0, 0), 0x7F000000u);
  EXPECT_EQ(At(4, 4), 0x7F000000u);
}

// Alpha by the marked cells of the 3 x 3 block: 9 inside, 6 on a ring edge, 4 at a ring corner.
TEST_F(GxuFontCopyTest, GrayOutlineAlpha) {
  Setup(EGxFontFlags_Outline, 5, 1, 1, 1, {0xFF}, 0);
  EXPECT_EQ(At(1, 1), 0xFFFEFEFEu);   // grey (255 * 255) >> 8
  EXPECT_EQ(At(1, 0), 159u << 24);
  EXPECT_EQ(At(0, 0), 95u << 24);
  EXPECT_EQ(At(2, 2), 95u << 24);
  EXPECT_EQ(At(1, 3), 0u);
  Setup(EGxFontFlags_Outline, 6, 3, 3, 3, std::vector<uint8_t>(9, 0x80), 0);
  EXPECT_EQ(At(2, 2), 0xFF7F7F7Fu);   // fully surrounded: 255
  EXPECT_EQ(At(0, 0), 95u << 24);
  EXPECT_EQ(At(1, 0), 159u << 24);
}
