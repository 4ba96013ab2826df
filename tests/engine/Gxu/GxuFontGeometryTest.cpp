// String geometry and drawing through the recording device: quads and indices, the device
// offset, page records, uniform colours, drop shadows, gradients on pooled records, batches,
// the temporary strings of GxuFontDrawText and the quad limit of a page record.
#include "GxuFontFixture.h"

#include <cmath>
#include <string>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

class GxuFontGeometryTest : public GxuFontFixture {
protected:
  const TEXTLINETEXTURE* Record(const CGxString* s, uint32_t line, uint32_t page) {
    return s->m_textLines.Data()[line]->m_pages.Data()[page];
  }
};

}  // namespace

// Corners left-bottom, right-bottom, right-top, left-top; two triangles 0 1 3 and 1 2 3. Without
// centred texels every corner moves by -0.5.
TEST_F(GxuFontGeometryTest, OneGlyphQuad) {
  std::vector<VERT> verts[2];
  for (uint32_t centred = 0; centred < 2; ++centred) {
    m_device->m_caps.m_texelCenter = centred;
    CGxFont*               font = Font();
    CGxString*             s    = String(font, "H");
    const TEXTLINETEXTURE* r    = Record(s, 0, 0);
    ASSERT_EQ(r->m_vert.Count(), 4u);
    EXPECT_EQ(std::vector<uint16_t>(r->m_indices.Data(), r->m_indices.Data() + r->m_indices.Count()),
              (std::vector<uint16_t>{0, 1, 3, 1, 2, 3}));
    verts[centred].assign(r->m_vert.Data(), r->m_vert.Data() + 4);
    const GLYPHBITMAPDATA* g = font->FindGlyph('H');
    const VERT*            v = r->m_vert.Data();
    EXPECT_EQ(v[0].pos.y, v[1].pos.y);
    EXPECT_EQ(v[2].pos.y, v[3].pos.y);
    EXPECT_EQ(v[0].pos.x, v[3].pos.x);
    EXPECT_EQ(v[1].pos.x - v[0].pos.x, (float)g->m_cellWidth);
    EXPECT_EQ(v[3].pos.y - v[0].pos.y, 10.0f);   // the cell: the line height in pixels
    EXPECT_EQ(v[0].tc.x, g->m_texCoords[1]);
    EXPECT_EQ(v[0].tc.y, g->m_texCoords[2]);
    EXPECT_EQ(v[2].tc.x, g->m_texCoords[3]);
    EXPECT_EQ(v[2].tc.y, g->m_texCoords[0]);
    GxuFontDestroyString(&s);
    GxuFontDestroy(&font);
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(verts[0][i].pos.x, verts[1][i].pos.x - 0.5f);   // verts[0]: Direct3D-like caps
    EXPECT_FLOAT_EQ(verts[0][i].pos.y, verts[1][i].pos.y - 0.5f);
  }
}

// Glyphs on pages 0 and 2 make three page records; the empty one draws nothing.
TEST_F(GxuFontGeometryTest, PageRecords) {
  CGxFont* font  = Font(0.99f);
  uint32_t first = 'A', last = 0;
  FT_Face  face  = GxuFontFaceGetFace(font->m_faceHandle);
  FT_UInt  index = 0;
  for (FT_ULong c = FT_Get_First_Char(face, &index); index; c = FT_Get_Next_Char(face, c, &index)) {
    const CHARCODEDESC* d = c > ' ' ? font->GetCharDesc((uint32_t)c) : nullptr;
    if (d && d->textureNumber == 2) {
      last = (uint32_t)c;
      break;
    }
  }
  ASSERT_TRUE(last);
  ASSERT_EQ(font->m_charDescs.Find(first, HASHKEY_DWORD(first))->textureNumber, 0);
  std::string text = "A";
  char        utf8[8];
  UTF8EncodeChar(last, utf8);
  text += utf8;
  CGxString* s = String(font, text.c_str());
  ASSERT_EQ(s->m_textLines.Data()[0]->m_pages.Count(), 3u);
  EXPECT_EQ(Record(s, 0, 0)->m_vert.Count(), 4u);
  EXPECT_EQ(Record(s, 0, 1)->m_vert.Count(), 0u);
  EXPECT_EQ(Record(s, 0, 2)->m_vert.Count(), 4u);
  EXPECT_EQ(s->m_texturePagesUsed, 0x5u);
  GxuFontRenderString(s);
  ASSERT_EQ(m_device->m_draws.size(), 2u);
  EXPECT_EQ(m_device->m_draws[0].texture, font->m_textureCache[0].GetTexturePtr());
  EXPECT_EQ(m_device->m_draws[1].texture, font->m_textureCache[2].GetTexturePtr());
}

TEST_F(GxuFontGeometryTest, UniformColorLeavesColourArraysEmpty) {
  CGxString* s = String(Font(), "ab", EGxStringFlags_UniformColor, 1.0f, 1.0f, CImVector(0xFF336699u));
  EXPECT_EQ(Record(s, 0, 0)->m_colors.Count(), 0u);
  GxuFontRenderString(s);
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  ASSERT_EQ(m_device->m_draws[0].colors.size(), 8u);
  for (const CImVector& c : m_device->m_draws[0].colors)
    EXPECT_EQ(c.Packed(), 0xFF336699u);
}

// The shadow first, moved by whole pixels in the string's frame, then the text.
TEST_F(GxuFontGeometryTest, DropShadowDrawsFirst) {
  CGxString* s = String(Font(), "ab", EGxStringFlags_DropShadow, 1.0f, 1.0f, CImVector(0xFFFFFFFFu));
  GxuFontRenderString(s);
  ASSERT_EQ(m_device->m_draws.size(), 2u);
  const RecordedDraw& shadow = m_device->m_draws[0];
  const RecordedDraw& text   = m_device->m_draws[1];
  EXPECT_EQ(shadow.colors[0].Packed(), 0xFF000000u);
  EXPECT_EQ(text.colors[0].Packed(), 0xFFFFFFFFu);
  // The default offset (0.00125, -0.00125) is 0.8 and -0.6 pixels: 1 and -1.
  EXPECT_EQ(shadow.world.d0, 1.0f);
  EXPECT_EQ(shadow.world.d1, -1.0f);
  EXPECT_EQ(text.world, C44Matrix());
  // Drawn with a world matrix, the shadow moves within that matrix's frame.
  m_device->m_draws.clear();
  C44Matrix world;
  world.Translate(C3Vector(100.0f, 50.0f, 0.0f));
  GxuFontRenderStringWithMatrix(s, &world);
  ASSERT_EQ(m_device->m_draws.size(), 2u);
  EXPECT_EQ(m_device->m_draws[0].world.d0, 101.0f);
  EXPECT_EQ(m_device->m_draws[0].world.d1, 49.0f);
  EXPECT_EQ(m_device->m_draws[1].world, world);
  C44Matrix afterward;
  GxXformGet(GxXform_World, afterward);
  EXPECT_EQ(afterward, C44Matrix());
}

// Pooled page records come back empty: shadow colours and colours stay in step.
TEST_F(GxuFontGeometryTest, GradientShadowOnReusedRecords) {
  CGxFont*   font   = Font();
  CGxString* before = String(font, "some text first", 0);
  GxuFontDestroyString(&before);
  CGxString* s = String(font, "fade", EGxStringFlags_DropShadow);
  CImVector  red(0xFFFF0000u);
  C2Vector   offset(0.002f, -0.002f);
  GxuFontSetStringShadow(s, &red, &offset);
  EXPECT_EQ(GxuFontSetStringGradient(s, 1, 2), 1);   // the fade reaches the last glyph
  const TEXTLINETEXTURE* r = Record(s, 0, 0);
  EXPECT_EQ(r->m_shadowColors.Count(), r->m_colors.Count());
  EXPECT_EQ(r->m_colors.Count(), 16u);
  EXPECT_EQ(s->m_shadowGradients.Count(), s->m_colorGradients.Count());
  EXPECT_EQ(r->m_shadowColors.Data()[0].Packed(), 0xFFFF0000u);
  EXPECT_EQ(r->m_shadowColors.Data()[8].a, 255 - 127);   // fading like the text
  GxuFontRenderString(s);
  ASSERT_EQ(m_device->m_draws.size(), 2u);
  EXPECT_EQ(m_device->m_draws[0].colors[12].a, 1);      // the shadow's last glyph: left side 1,
  EXPECT_EQ(m_device->m_draws[0].colors[13].a, 0);      // right side clear
}

// A batch draws font by font and page by page; within a page the strings in the order added,
// each with its own cached matrices.
TEST_F(GxuFontGeometryTest, BatchDrawsPageByPageInOrder) {
  CGxFont*   font = Font();
  CGxString* a    = String(font, "A");
  CGxString* b    = String(font, "B");
  C3Vector   right(0.5f, 0.0f, 0.0f);
  GxuFontSetStringPosition(b, &right);
  CGxStringBatch* batch = GxuFontCreateBatch();
  EXPECT_EQ(GxuFontAddToBatch(batch, a), 1);
  EXPECT_EQ(GxuFontAddToBatch(batch, b), 1);
  EXPECT_EQ(GxuFontAddToBatch(nullptr, b), 0);
  EXPECT_EQ(GxuFontRenderBatch(batch), 1);
  ASSERT_EQ(m_device->m_draws.size(), 2u);
  EXPECT_EQ(m_device->m_draws[0].view.d0, 0.0f);
  EXPECT_EQ(m_device->m_draws[1].view.d0, 320.0f);
  EXPECT_TRUE(GxuFontFindViewMatrices(a));
  GxuFontSetStringPosition(a, &right);   // moving drops the cached matrices
  EXPECT_FALSE(GxuFontFindViewMatrices(a));
  EXPECT_EQ(GxuFontRemoveFromBatch(b), 1);
  m_device->m_draws.clear();
  GxuFontRenderBatch(batch);
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  EXPECT_EQ(m_device->m_draws[0].view.d0, 320.0f);
  EXPECT_EQ(GxuFontDestroyBatch(batch), 1);
  EXPECT_FALSE(GxuFontFindViewMatrices(a));
  EXPECT_EQ(GxuFontCreateBatch(), batch);   // from the pool
  GxuFontDestroyBatch(batch);
  // The immediate batch empties itself.
  GxuFontAddToImmediateBatch(a);
  m_device->m_draws.clear();
  GxuFontRenderImmediateBatch();
  GxuFontRenderImmediateBatch();
  EXPECT_EQ(m_device->m_draws.size(), 1u);
}

// A single string is drawn under a pixel projection and its placement, then both are restored.
TEST_F(GxuFontGeometryTest, DrawTextUsesATemporaryString) {
  CGxFont*  font = Font();
  C44Matrix projection;
  projection.Translate(C3Vector(1.0f, 2.0f, 3.0f));
  GxXformSetProjection(projection);
  uint32_t live = 0;
  for (CGxString* s = GxuFontLiveStrings().Head(); s; s = GxuFontLiveStrings().Next(s))
    ++live;
  C3Vector pos(0.25f, 0.5f, 0.0f);
  EXPECT_EQ(GxuFontDrawText(font, "Hi", 0.02f, &pos, CImVector(0xFFFFFFFFu), 1.0f, 0.1f, GxVJ_Top, GxHJ_Left, 0, 0.0f),
            1);
  ASSERT_EQ(m_device->m_draws.size(), 1u);
  const RecordedDraw& d = m_device->m_draws[0];
  EXPECT_FLOAT_EQ(d.projection.a0, 2.0f / 640.0f);
  EXPECT_FLOAT_EQ(d.projection.b1, 2.0f / 480.0f);
  EXPECT_EQ(d.view.d0, 160.0f);
  EXPECT_EQ(d.view.d1, std::floor(480.0f * 0.5f + 480.0f * 0.1f));
  C44Matrix after;
  GxXformProjection(after);
  EXPECT_EQ(after, projection);
  uint32_t liveAfter = 0;
  for (CGxString* s = GxuFontLiveStrings().Head(); s; s = GxuFontLiveStrings().Next(s))
    ++liveAfter;
  EXPECT_EQ(liveAfter, live);
}

// One page record takes at most the quads a draw may have; the rest of the line is laid out
// but not drawn, so the 16-bit indices never wrap.
TEST_F(GxuFontGeometryTest, PageRecordQuadLimit) {
  CGxFont*   font = Font(0.002f);
  std::string text(GXU_MAX_PAGE_QUADS + 100, 'i');
  CGxString* s = String(font, text.c_str(), 0, 1000.0f, 1.0f, CImVector(0xFFFFFFFFu), 0.002f);
  ASSERT_EQ(s->m_textLines.Count(), 1u);
  const TEXTLINETEXTURE* r = Record(s, 0, 0);
  EXPECT_EQ(r->m_vert.Count(), 4 * GXU_MAX_PAGE_QUADS);
  EXPECT_EQ(r->m_indices.Data()[r->m_indices.Count() - 1], 4 * GXU_MAX_PAGE_QUADS - 1);
  GxuFontRenderString(s);
  EXPECT_EQ(m_device->m_draws.size(), 1u);
}
