// IGxuFontGlyph: glyph loading, rendering and placement.
#include "Gxu/IGxuFontGlyph.h"

#include "Gxu/GxuFontInt.h"
#include "YMem.h"

#include <cstdlib>
#include <cstring>

namespace {

// Counts successful renders, blank glyphs included; a glyph refused while loading does not add to
// it.
uint32_t s_renderCount = 0;

// The outline's box in whole pixels, from the slot's 26.6 metrics.
bool OutlineFitsPage(const FT_GlyphSlot slot) {
  const FT_Glyph_Metrics& m = slot->metrics;
  // 26.6 metrics hold 64 units per pixel, so 256 pixels is 16384 units; an outline of exactly that
  // size still passes.
  constexpr FT_Pos limit    = (FT_Pos)GXU_GLYPH_MAX_SIDE * 64;
  return m.width >= 0 && m.height >= 0 && m.width <= limit && m.height <= limit;
}

// The monochrome renderer gives an empty outline a clear pixel rather than no bitmap.
bool IsClear(const uint8_t* bytes, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i)
    if (bytes[i])
      return false;
  return true;
}

// A blank glyph (a space): pixel-height rows of a quarter of the height, all clear.
void SetPlaceholder(GLYPHBITMAP* r, uint32_t pixelHeight, int monochrome) {
  // At pixel height 20 the width is (20 + 3) / 4 = 5; the pitch is then 5 bytes in grey, or 8 in
  // monochrome, giving 100 or 160 bytes.
  r->m_height = pixelHeight;
  r->m_width  = (pixelHeight + 3) / 4;
  if (!r->m_width)
    r->m_width = pixelHeight;
  r->m_pitch    = monochrome ? (r->m_width + 7) / 8 * 8 : r->m_width;
  r->m_dataSize = r->m_pitch * pixelHeight;
}

}  // namespace

int GxuFontGlyphLoadGlyph(FT_Face face, uint32_t code, int noHinting, int monochrome) {
  if (!YASSERTTEXT(face, "face"))
    return 0;
  FT_UInt index = FT_Get_Char_Index(face, code);
  // Index 0 is the face's missing-glyph shape, so it counts as a failure instead of being drawn.
  if (!index)
    return 0;
  if (FT_Load_Glyph(face, index, noHinting ? GXU_GLYPH_LOAD_FLAGS_NOHINT : GXU_GLYPH_LOAD_FLAGS))
    return 0;
  // The size test must come before FT_Render_Glyph, which is what allocates the bitmap.
  if (!OutlineFitsPage(face->glyph))
    return 0;
  return FT_Render_Glyph(face->glyph, monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) == 0;
}

int GxuFontGlyphRenderGlyph(FT_Face face, uint32_t pixelHeight, uint32_t code, int32_t baseline,
                            GLYPHBITMAP* result, int noHinting, int monochrome) {
  YPARAMCHECK(face, "face");
  YPARAMCHECK(pixelHeight, "pixelHeight");
  YPARAMCHECK(result, "dataPtr");
  // The record must arrive with m_data null or a YMem block, since whatever it holds is freed
  // here.
  if (result->m_data)
    YMemFree(result->m_data, GXUFONT_TAG, __LINE__, 0);
  result->m_data = nullptr;
  if (!GxuFontGlyphLoadGlyph(face, code, noHinting, monochrome))
    return 0;
  ++s_renderCount;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap&   bm   = slot->bitmap;
  // An upward bitmap (negative pitch) is never rendered from an outline; it is not a glyph here.
  if (bm.pitch < 0)
    return 0;
  result->m_width    = bm.width;
  result->m_height   = bm.rows < pixelHeight ? bm.rows : pixelHeight;
  result->m_pitch    = (uint32_t)bm.pitch;
  result->m_dataSize = bm.rows * (uint32_t)bm.pitch;
  // IsClear comes last because it reads the buffer, which the earlier tests have shown to be
  // present and of non-zero size.
  bool blank = !result->m_width || !result->m_height || !result->m_pitch || !result->m_dataSize || !bm.buffer ||
               IsClear(bm.buffer, result->m_dataSize);
  if (blank)
    SetPlaceholder(result, pixelHeight, monochrome);
  // The slot's buffer is reused by the face's next load, so the record gets its own copy.
  result->m_data = YMemAlloc(result->m_dataSize, GXUFONT_TAG, __LINE__, blank ? YMEM_ZEROFILL : 0);
  if (!blank)
    memcpy(result->m_data, bm.buffer, result->m_dataSize);
  // A blank glyph takes its advance from the slot too, so a space keeps its real spacing whatever
  // the placeholder's width.
  result->m_advance  = (int32_t)slot->linearHoriAdvance;
  result->m_bearingX = (float)slot->metrics.horiBearingX / 64.0f;
  result->m_yOffset  = 0;
  result->m_yStart   = 0;
  if (!blank)
    GxuFontGlyphGetYOffset(face, &result->m_yOffset, &result->m_yStart, pixelHeight, baseline, result->m_height);
  return 1;
}

uint32_t GxuFontGlyphRenderCount() { return s_renderCount; }

void GxuFontGlyphGetYOffset(FT_Face face, int32_t* yOffset, uint32_t* yStart, uint32_t pixelHeight,
                            int32_t baseline, uint32_t glyphHeight) {
  YASSERTTEXT(face, "face");
  YASSERTTEXT(yOffset, "yOffsetPtr");
  YASSERTTEXT(yStart, "glyphYStart");
  YASSERTTEXT(pixelHeight, "pixelHeight");
  YASSERTTEXT(glyphHeight, "glyphHeight");
  // Reads bitmap_top from the slot, so the glyph must be rendered and no other loaded into the
  // face since.
  GxuFontGlyphCalcYOffset(face->glyph->bitmap_top, yOffset, yStart, pixelHeight, baseline, glyphHeight);
}

void GxuFontGlyphCalcYOffset(int32_t top, int32_t* yOffset, uint32_t* yStart, uint32_t pixelHeight,
                             int32_t baseline, uint32_t glyphHeight) {
  if (glyphHeight > pixelHeight) {
    *yStart  = 0;
    *yOffset = 0;
    return;
  }
  // With pixel height 20, baseline 15 and glyph height 10, room is 10. Top 12 gives start 3 and
  // offset 0; top 17 gives start 0 and offset 2; top 3 wants start 12, so it gets start 10 and
  // offset -2. The start plus the glyph height thus never exceeds the pixel height.
  int32_t room  = (int32_t)(pixelHeight - glyphHeight);
  int32_t start = 0, over = 0;
  if (top > baseline)
    over = top - baseline;    // above the cell's top: pushed down
  else
    start = baseline - top;
  if (start > room) {         // would reach below the cell: pushed up
    *yStart  = (uint32_t)room;
    *yOffset = room - start;
  } else {
    *yStart  = (uint32_t)start;
    *yOffset = over;
  }
}
