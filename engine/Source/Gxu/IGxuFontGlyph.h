// IGxuFontGlyph: one code point of a face turned into a glyph bitmap, with the numbers that the
// glyph cache needs to place it in a cell of pixel-height rows whose baseline lies `baseline`
// rows below the top.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
// FreeType load flags: no embedded bitmaps, pedantic loading, advances in design units; and the
// same without hinting.
constexpr int32_t  GXU_GLYPH_LOAD_FLAGS          = 0x2088;
constexpr int32_t  GXU_GLYPH_LOAD_FLAGS_NOHINT   = 0x208A;
// A glyph outline larger than a glyph page on either side can never be placed, so it is not
// rendered (a face could otherwise make FreeType allocate a huge bitmap).
constexpr uint32_t GXU_GLYPH_MAX_SIDE            = 256;

// ---- types -----------------------------------------------------------------------------------
struct GLYPHBITMAP {
  void*             m_data;        // rows of m_pitch bytes: 8-bit coverage, or 1 bit per pixel
  uint32_t          m_dataSize;    // every row FreeType rendered
  uint32_t          m_width;
  uint32_t          m_height;      // the rows in use, at most the pixel height
  uint32_t          m_pitch;
  int32_t           m_advance;     // unhinted horizontal advance, design units
  float             m_bearingX;    // pixels
  int32_t           m_yOffset;     // how far the bitmap was moved in its cell (+ down, - up)
  uint32_t          m_yStart;      // the cell row of the bitmap's first row
};

// ---- interface -------------------------------------------------------------------------------
// 1 with the record filled (its old bitmap freed first), or 0 with no bitmap: the face has no
// glyph for the code point, or FreeType failed.
int      GxuFontGlyphRenderGlyph (FT_Face face, uint32_t pixelHeight, uint32_t code, int32_t baseline,
                                  GLYPHBITMAP* result, int noHinting, int monochrome);
// 1 when the face's glyph slot holds the rendered glyph.
int      GxuFontGlyphLoadGlyph   (FT_Face face, uint32_t code, int noHinting, int monochrome);
// The placement of the glyph in the face's slot.
void     GxuFontGlyphGetYOffset  (FT_Face face, int32_t* yOffset, uint32_t* yStart, uint32_t pixelHeight,
                                  int32_t baseline, uint32_t glyphHeight);
// Glyphs rendered since the program started.
uint32_t GxuFontGlyphRenderCount ();
// The same from the glyph's top (rows above the baseline).
void     GxuFontGlyphCalcYOffset (int32_t top, int32_t* yOffset, uint32_t* yStart, uint32_t pixelHeight,
                                  int32_t baseline, uint32_t glyphHeight);
