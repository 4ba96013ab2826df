// GxuFontUtil: the glyph cache of a font (bitmaps, placements, pages, rows and eviction) and the
// conversion of glyph bitmaps into page pixels, with the outlines.
#include "Gxu/IGxuFont.h"

#include "gx/GxApi.h"
#include "YMem.h"

#include <algorithm>
#include <cstring>

namespace {

// Alpha of an outline pixel by the number of marked cells in its 3 x 3 block.
constexpr uint8_t s_outlineAlpha[10] = {0, 31, 31, 63, 95, 127, 159, 191, 223, 255};

// Grid sizes of the outline conversions: the padded cell is at most 32 rows high and a placed
// glyph at most a page wide.
constexpr uint32_t GRID_ROWS = GXU_MAX_CELL_HEIGHT;
constexpr uint32_t GRID_COLS = GXU_PAGE_SIZE;

// The margin on each side of the glyph: 1 for an outline, 2 when the thick flag is set as well. It
// must match x0 in the outline conversions. RenderGlyph adds it twice, so a glyph 10 wide with a
// thick outline gets a cell of 14.
uint32_t OutlinePad(uint32_t fontFlags) {
  return ((fontFlags & EGxFontFlags_Outline) ? 1 : 0) + ((fontFlags & EGxFontFlags_ThickOutline) ? 1 : 0);
}

// Pixel i of a row of a monochrome bitmap: the leftmost pixel is the most significant bit.
bool MonoBit(const uint8_t* row, uint32_t i) { return (row[i >> 3] >> (7 - (i & 7))) & 1; }

}  // namespace

// ---- records -----------------------------------------------------------------------------------
GLYPHBITMAPDATA::~GLYPHBITMAPDATA() {
  // The record owns its bitmap, which RenderGlyph hands over to it, so deleting a record from the
  // hash also frees the pixels.
  if (m_data)
    YMemFree(m_data, GXUFONT_TAG, __LINE__, 0);
}

// Needs bitmapData and glyphStartPixel set beforehand. Elements 0 and 2 are the vertical edges, 1
// and 3 the horizontal ones: row 2 with cells 16 high spans texels 32 to 48, and a cell 10 wide at
// pixel 20 spans 20 to 30.
void CHARCODEDESC::SetTextureCoords(uint32_t rowNumber, uint32_t cellHeight) {
  if (!YASSERTTEXT(bitmapData, "bitmapData") || !YASSERTTEXT(cellHeight, "glyphSide") ||
      !YASSERTTEXT(bitmapData->m_cellWidth, "width"))
    return;
  constexpr float page = (float)GXU_PAGE_SIZE;
  float* tc = bitmapData->m_texCoords;
  tc[0] = (float)(rowNumber * cellHeight) / page;
  tc[1] = (float)glyphStartPixel / page;
  tc[2] = (float)(rowNumber * cellHeight + cellHeight) / page;
  tc[3] = (float)(glyphStartPixel + bitmapData->m_cellWidth) / page;
  // Without centred texels (Direct3D) each u is moved half a texel inwards.
  if (!GxCaps().m_texelCenter) {
    tc[1] += 0.5f / page;
    tc[3] -= 0.5f / page;
  }
  bitmapData->m_texCoordsValid = 1;
}

// ---- rows --------------------------------------------------------------------------------------
uint32_t TEXTURECACHEROW::FreeSpaceAfter(const CHARCODEDESC* cell) const {
  // Both end points belong to their cell, hence the -1: a cell that ends at 9 and a next one that
  // starts at 15 leave pixels 10 to 14, which is 5. For the last cell the gap runs to the page's
  // edge.
  const CHARCODEDESC* next = m_cells.Next(cell);
  YASSERTTEXT(cell->ValidBlockEndPoints() && (!next || next->ValidBlockEndPoints()), "ValidBlockEndPoints()");
  if (!next)
    return GXU_PAGE_SIZE - 1 - cell->glyphEndPixel;
  return next->glyphStartPixel - cell->glyphEndPixel - 1;
}

uint32_t TEXTURECACHEROW::FreeSpaceBefore(const CHARCODEDESC* cell) const {
  const CHARCODEDESC* prev = m_cells.Prev(cell);
  if (!prev)
    return cell->glyphStartPixel;
  return cell->glyphStartPixel - prev->glyphEndPixel - 1;
}

// The gap before the first cell and the gap after each cell together cover every gap once. An
// empty row is a single gap as wide as the page.
void TEXTURECACHEROW::RecomputeWidestGap() {
  CHARCODEDESC* head = m_cells.Head();
  if (!head) {
    m_widestGap = GXU_PAGE_SIZE;
    return;
  }
  uint32_t widest = FreeSpaceBefore(head);
  for (CHARCODEDESC* cell = head; cell; cell = m_cells.Next(cell)) {
    uint32_t after = FreeSpaceAfter(cell);
    if (after > widest)
      widest = after;
  }
  m_widestGap = widest;
}

// Places a glyph in this row or returns null. It tries an empty row, the gap before the first
// cell, the end of a tightly packed row, and last the gaps between cells. rowNumber and
// textureNumber are left for the callers to set.
CHARCODEDESC* TEXTURECACHEROW::CreateNewDesc(CGxFont* font, GLYPHBITMAPDATA* bitmap, uint32_t rowNumber,
                                             uint32_t cellHeight) {
  uint32_t need = bitmap->m_cellWidth;
  // m_widestGap works as a quick refusal: a row that cannot hold the glyph is passed over without
  // walking its cells.
  if (!YASSERTTEXT(need, "glyphWidth") || m_widestGap < need)
    return nullptr;
  // A new cell of pixels start .. start + need - 1, complete before it joins the row.
  auto newCell = [&](uint32_t start) {
    // The start pixel and the bitmap must be set before SetTextureCoords, which reads both. The
    // end pixel is inclusive: a glyph 10 wide at 20 ends at 29.
    CHARCODEDESC* desc    = font->NewDesc(bitmap->m_code);
    desc->glyphStartPixel = start;
    desc->glyphEndPixel   = start + need - 1;
    desc->bitmapData      = bitmap;
    desc->SetTextureCoords(rowNumber, cellHeight);
    desc->dataValid = 1;
    m_usedPixels += need;
    return desc;
  };
  CHARCODEDESC* head = m_cells.Head();
  if (!head) {
    CHARCODEDESC* desc = newCell(0);
    m_cells.Link(desc, STPL_LINK_BEFORE, nullptr);
    m_widestGap -= need;
    return desc;
  }
  m_widestGap = FreeSpaceBefore(head);
  if (m_widestGap >= need) {
    YASSERTTEXT(head->glyphStartPixel >= 1, "current->glyphStartPixel >= 1");
    // Put right against the first cell, so what is left of the gap stays in one piece at the row's
    // start: with that cell at 30 and a need of 10, the new one takes 20 to 29 and 0 to 19 stay
    // free.
    CHARCODEDESC* desc = newCell(head->glyphStartPixel - need);
    m_cells.Link(desc, STPL_LINK_BEFORE, head);
    RecomputeWidestGap();
    return desc;
  }
  // Cells packed from the row's start leave one gap, after the last cell: the walk below would
  // find nothing before it.
  CHARCODEDESC* tail = m_cells.Tail();
  // m_usedPixels is the sum of the cell widths, so it equals the position after the last cell just
  // when there are no holes: cells 0 to 9 and 10 to 24 use 25 pixels, and the last one ends at 24.
  if (tail->glyphEndPixel + 1 == m_usedPixels) {
    if (FreeSpaceAfter(tail) < need)
      return nullptr;
    CHARCODEDESC* desc = newCell(tail->glyphEndPixel + 1);
    m_cells.Link(desc, STPL_LINK_AFTER, tail);
    m_widestGap = std::max(m_widestGap, FreeSpaceAfter(desc));
    return desc;
  }
  // The first gap after a cell that is wide enough takes the glyph; the hint then grows over the
  // gaps from the new cell to the row's end.
  CHARCODEDESC* desc = nullptr;
  for (CHARCODEDESC* cur = head; cur; cur = m_cells.Next(cur)) {
    CHARCODEDESC* next = m_cells.Next(cur);
    YASSERTTEXT(cur->ValidTextureCoords(), "current->ValidTextureCoords()");
    YASSERTTEXT(!next || next->ValidTextureCoords(), "!next || next->ValidTextureCoords()");
    uint32_t after = FreeSpaceAfter(cur);
    if (!desc && after >= need) {
      desc = newCell(cur->glyphEndPixel + 1);
      m_cells.Link(desc, STPL_LINK_AFTER, cur);
      continue;   // the walk goes on at the new cell
    }
    if (desc && after > m_widestGap)
      m_widestGap = after;
  }
  return desc;
}

// The width is read before the desc is deleted, and the min keeps the unsigned count from wrapping
// below zero. The glyph's bitmap record stays, so the character can be placed again without
// rasterising.
void TEXTURECACHEROW::FreeCell(CGxFont* font, CHARCODEDESC* desc) {
  m_usedPixels -= std::min(m_usedPixels, desc->Width());
  font->DeleteDesc(desc);
}

// Frees neighbouring cells, starting with the given one and going right, until they and the gaps
// behind them add up to need. The freed stretch is contiguous, so the glyph fits into it. With a
// need of 20, a cell of 8 with 3 free behind it gives 11, and a next cell of 12 makes 23.
void TEXTURECACHEROW::EvictGlyph(CGxFont* font, CHARCODEDESC** descPtr, uint32_t need) {
  CHARCODEDESC* desc = *descPtr;
  if (!YASSERTTEXT(desc, "desc") || !YASSERTTEXT(desc->bitmapData, "desc->bitmapData") ||
      !YASSERTTEXT(need, "pixelsNeeded"))
    return;
  // Makes sure that the cell is in this row: freeing one of another row would take its width off
  // the wrong m_usedPixels.
  CHARCODEDESC* found = m_cells.Head();
  while (found && found != desc)
    found = m_cells.Next(found);
  YPARAMCHECK(found, "Error, can't locate cell in the row to evict!");
  uint32_t freed = 0;
  while (desc && freed < need) {
    YASSERTTEXT(desc->Width(), "currentCellUsage");
    freed += desc->Width() + FreeSpaceAfter(desc);
    // Fetched first, since FreeCell deletes the desc and its links.
    CHARCODEDESC* next = m_cells.Next(desc);
    FreeCell(font, desc);
    desc = next;
  }
  // Ran off the row's right end: free leftwards from the last cell left.
  for (desc = m_cells.Tail(); desc && freed < need;) {
    // Counts the gap to the left this time, because the space to the right of this cell has
    // already been freed.
    freed += desc->Width() + FreeSpaceBefore(desc);
    CHARCODEDESC* prev = m_cells.Prev(desc);
    FreeCell(font, desc);
    desc = prev;
  }
  *descPtr = desc;
  // Without this the old, smaller hint would make CreateNewDesc refuse the space that was just
  // freed.
  RecomputeWidestGap();
}

// ---- pages -------------------------------------------------------------------------------------
void TEXTURECACHE::CreateTexture(int filtered) {
  // The texture is given this page as its callback argument, so the page has to stay at the same
  // address while the texture exists.
  YASSERTTEXT(!m_texture, "!m_texture");
  CGxTexFlags flags(filtered ? GxTex_Linear : GxTex_Nearest, 0, 0, 0, 0, 0, 1);
  int success = GxTexCreateEx(GxTex_2d, GXU_PAGE_SIZE, GXU_PAGE_SIZE, 0, GxTex_Argb4444, GxTex_Argb8888, flags,
                              this, UpdateCallback, &m_texture);
  YASSERTTEXT(success, "success");
}

void TEXTURECACHE::Initialize(CGxFont* font, uint32_t pageNumber, uint32_t cellHeight) {
  // A height of zero would divide by zero in the row count below. That division rounds down, and
  // texels left over below the last whole row stay unused.
  if (!YASSERTTEXT(cellHeight, "pixelSize"))
    return;
  m_theFace    = font;
  m_pageNumber = pageNumber;
  // Rows move only while empty: a row's cell list cannot be copied.
  m_textureRows.Clear();
  m_textureRows.SetCount(GXU_PAGE_SIZE / cellHeight);
  for (uint32_t r = 0; r < m_textureRows.Count(); ++r)
    m_textureRows.Data()[r].m_widestGap = GXU_PAGE_SIZE;
}

// The first row that accepts the glyph takes it. Nothing is drawn yet: the page is marked, and the
// pixels are copied when the texture asks for them through UpdateCallback.
CHARCODEDESC* TEXTURECACHE::AllocateCell(GLYPHBITMAPDATA* bitmap) {
  if (!YASSERTTEXT(bitmap, "data") || !YASSERTTEXT(m_theFace, "m_theFace"))
    return nullptr;
  uint32_t cellHeight = m_theFace->m_cellHeight;
  for (uint32_t r = 0; r < m_textureRows.Count(); ++r) {
    CHARCODEDESC* desc = m_textureRows.Data()[r].CreateNewDesc(m_theFace, bitmap, r, cellHeight);
    if (!desc)
      continue;
    m_uploadPending = 1;
    desc->rowNumber = (int32_t)r;
    return desc;
  }
  return nullptr;
}

// Asks for the whole page to be updated, however few glyphs are new. m_uploadPending is cleared by
// UpdateCallback once the glyphs are copied, not here.
void TEXTURECACHE::Flush() {
  if (m_texture && m_uploadPending)
    GxTexUpdate(m_texture, 0, 0, GXU_PAGE_SIZE, GXU_PAGE_SIZE, 1);
}

void TEXTURECACHE::Release() {
  // The texture goes first, because UpdateCallback has handed it the address of m_pixels.
  if (m_texture)
    GxTexDestroy(m_texture);
  m_texture = nullptr;
  if (m_pixels)
    YMemFree(m_pixels, GXUFONT_TAG, __LINE__, 0);
  m_pixels        = nullptr;
  // Set again so that a texture made later for this page gets its glyphs copied.
  m_uploadPending = 1;
  m_textureRows.Clear();
}

// The texel source of a page: the glyphs placed since the last upload are copied into the
// pixels first. The pixels live until the page is released.
void TEXTURECACHE::UpdateCallback(EGxTexCommand command, uint32_t width, uint32_t height, uint32_t, uint32_t,
                                  void* userArg, uint32_t* texelStrideInBytes, const void** texels) {
  YASSERTTEXT(width, "w");
  YASSERTTEXT(height, "h");
  if (!YASSERTTEXT(userArg, "userArg") || command == GxTex_Unlock)
    return;
  TEXTURECACHE* page = static_cast<TEXTURECACHE*>(userArg);
  if (!page->m_pixels)
    page->m_pixels = static_cast<uint32_t*>(
        YMemAlloc((size_t)GXU_PAGE_SIZE * GXU_PAGE_SIZE * 4, GXUFONT_TAG, __LINE__, YMEM_ZEROFILL));
  *texelStrideInBytes = GXU_PAGE_PITCH;
  *texels             = page->m_pixels;
  CGxFont* font       = page->m_theFace;
  // With nothing new, the pixels kept from earlier have already been handed out above, so a
  // repeated request for the texels still gets the full page.
  if (!font || !page->m_uploadPending)
    return;
  uint32_t glyphHeight = font->m_cellHeight;
  if (!YASSERTTEXT(glyphHeight, "glyphHeight"))
    return;
  int thick = (font->m_flags & EGxFontFlags_ThickOutline) != 0;
  for (uint32_t r = 0; r < page->m_textureRows.Count(); ++r) {
    TEXTURECACHEROW& row = page->m_textureRows.Data()[r];
    for (CHARCODEDESC* curr = row.m_cells.Head(); curr; curr = row.m_cells.Next(curr)) {
      GLYPHBITMAPDATA* glyphData = curr->bitmapData;
      if (!glyphData || !glyphData->m_copyPending)
        continue;
      // Cleared before the checks, so a glyph that fails one of them is passed over instead of
      // being tried again at every upload.
      glyphData->m_copyPending = 0;
      if (!YASSERTTEXT(glyphData->m_data, "curr->bitmapData->m_data") ||
          !YASSERTTEXT(curr->ValidTextureCoords(), "curr->ValidTextureCoords()") ||
          !YASSERTTEXT(curr->ValidBlockEndPoints(), "curr->ValidBlockEndPoints()") ||
          !YASSERTTEXT(glyphData->m_yStart <= glyphHeight, "glyphData->m_yStart <= (int)glyphHeight"))
        continue;
      // The same row and start pixel from which SetTextureCoords made the coordinates; the two
      // must stay in step, or strings would show the wrong part of the page.
      uint32_t* dest = page->m_pixels + (size_t)r * glyphHeight * GXU_PAGE_SIZE + curr->glyphStartPixel;
      page->CopyGlyph(glyphData, dest, thick);
    }
  }
  page->m_uploadPending = 0;
}

// ---- pixel conversion --------------------------------------------------------------------------
void TEXTURECACHE::CopyGlyph(const GLYPHBITMAPDATA* glyph, uint32_t* dest, int thick) const {
  if (!YASSERTTEXT(m_theFace, "m_theFace"))
    return;
  uint32_t flags = m_theFace->m_flags;
  bool outline = (flags & EGxFontFlags_Outline) != 0, mono = (flags & EGxFontFlags_Monochrome) != 0;
  if (outline && mono)
    CopyGlyphMonoOutline(glyph, dest, thick);
  else if (outline)
    CopyGlyphGrayOutline(glyph, dest, thick);
  else if (mono)
    CopyGlyphMono(glyph, dest);
  else
    CopyGlyphGray(glyph, dest);
}

void TEXTURECACHE::CopyGlyphGray(const GLYPHBITMAPDATA* glyph, uint32_t* dest) const {
  if (!YASSERTTEXT(glyph, "glyphData") || !YASSERTTEXT(dest, "dest"))
    return;
  uint32_t       cellHeight = m_theFace->m_cellHeight;
  const uint8_t* src        = static_cast<const uint8_t*>(glyph->m_data);
  for (uint32_t y = 0; y < cellHeight; ++y, dest += GXU_PAGE_SIZE) {
    // Rows of the cell above and below the glyph are cleared, because an evicted glyph may have
    // left pixels there. With m_yStart 3 and 8 rows, rows 3 to 10 come from the bitmap. src moves
    // on in those rows alone.
    if (y < glyph->m_yStart || y >= glyph->m_yStart + glyph->m_rows) {
      memset(dest, 0, glyph->m_cellWidth * 4);
      continue;
    }
    // The colour is plain white and the coverage goes into alpha: a coverage of 0x80 becomes
    // 0x80FFFFFF.
    for (uint32_t i = 0; i < glyph->m_width; ++i)
      dest[i] = (uint32_t)src[i] << 24 | 0xFFFFFF;
    src += glyph->m_pitch;
  }
}

void TEXTURECACHE::CopyGlyphMono(const GLYPHBITMAPDATA* glyph, uint32_t* dest) const {
  if (!YASSERTTEXT(glyph, "glyphData") || !YASSERTTEXT(dest, "dest"))
    return;
  uint32_t       cellHeight = m_theFace->m_cellHeight;
  const uint8_t* src        = static_cast<const uint8_t*>(glyph->m_data);
  for (uint32_t y = 0; y < cellHeight; ++y, dest += GXU_PAGE_SIZE) {
    if (y < glyph->m_yStart || y >= glyph->m_yStart + glyph->m_rows) {
      memset(dest, 0, glyph->m_cellWidth * 4);
      continue;
    }
    // One bit per pixel leaves no partial coverage, so a pixel is either opaque white or fully
    // transparent.
    for (uint32_t i = 0; i < glyph->m_width; ++i)
      dest[i] = MonoBit(src, i) ? 0xFFFFFFFFu : 0u;
    src += glyph->m_pitch;
  }
}

void TEXTURECACHE::CopyGlyphMonoOutline(const GLYPHBITMAPDATA* glyph, uint32_t* dest, int thick) const {
  if (!YASSERTTEXT(glyph, "glyphData") || !YASSERTTEXT(dest, "dest"))
    return;
  uint32_t rows = m_theFace->m_cellHeight, cols = glyph->m_cellWidth;
  // The grid below has a fixed size on the stack, so a larger cell is left undrawn rather than
  // written past its end.
  if (rows > GRID_ROWS || cols > GRID_COLS)
    return;
  uint8_t grid[GRID_ROWS][GRID_COLS];
  memset(grid, 0, sizeof grid);
  uint32_t       x0  = thick ? 2 : 1;
  const uint8_t* src = static_cast<const uint8_t*>(glyph->m_data);
  // The glyph goes one row below m_yStart and x0 columns in, which leaves room above and to the
  // left for the outline. Parts that would pass the cell's edge are cut off.
  for (uint32_t r = 0; r < glyph->m_rows && glyph->m_yStart + 1 + r < rows; ++r, src += glyph->m_pitch)
    for (uint32_t i = 0; i < glyph->m_width && x0 + i < cols; ++i)
      grid[glyph->m_yStart + 1 + r][x0 + i] = MonoBit(src, i) ? 1 : 0;
  // Pass 0 rings the glyph with 4, pass 1 (thick) rings that with 2. A value written in a pass is
  // not tested again in that pass: the tested and written values differ.
  const uint8_t tested[2] = {1, 4}, written[2] = {4, 2};
  for (uint32_t pass = 0; pass < (thick ? 2u : 1u); ++pass) {
    // With m_yStart 3 the glyph begins at row 4, so the first ring can begin at row 3 and the
    // second at row 2. At m_yStart 0 there is no row above, and the unsigned value must not go
    // below zero.
    uint32_t firstRow = pass == 0 ? glyph->m_yStart : (glyph->m_yStart ? glyph->m_yStart - 1 : 0);
    for (uint32_t y = firstRow; y < rows; ++y)
      for (uint32_t x = 0; x < cols; ++x) {
        // The second pass fills empty cells alone, so it cannot overwrite the first ring or the
        // glyph.
        if (grid[y][x] == 1 || (pass == 1 && grid[y][x] != 0))
          continue;
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; ++dy)
          for (int dx = -1; dx <= 1 && !hit; ++dx) {
            // Diagonal neighbours count too, so the ring closes around corners. Neighbours outside
            // the cell are skipped.
            int ny = (int)y + dy, nx = (int)x + dx;
            if ((dy || dx) && ny >= 0 && nx >= 0 && ny < (int)rows && nx < (int)cols)
              hit = grid[ny][nx] == tested[pass];
          }
        if (hit)
          grid[y][x] = written[pass];
      }
  }
  for (uint32_t y = 0; y < rows; ++y, dest += GXU_PAGE_SIZE)
    for (uint32_t x = 0; x < cols; ++x) {
      uint8_t v = grid[y][x];
      // The glyph becomes opaque white, the first ring opaque black, the second ring black at
      // about half alpha, and the rest transparent. Each pixel of the cell is written, so nothing
      // of an earlier glyph remains.
      dest[x]   = v == 1 ? 0xFFFFFFFFu : v == 4 ? 0xFF000000u : v == 2 ? 0x7F000000u : 0u;
    }
}

void TEXTURECACHE::CopyGlyphGrayOutline(const GLYPHBITMAPDATA* glyph, uint32_t* dest, int thick) const {
  if (!YASSERTTEXT(glyph, "glyphData") || !YASSERTTEXT(dest, "dest") || !YASSERTTEXT(glyph->m_data, "glyphData->m_data"))
    return;
  uint32_t rows = m_theFace->m_cellHeight, cols = glyph->m_cellWidth;
  if (rows > GRID_ROWS || cols > GRID_COLS)
    return;
  uint8_t flags[GRID_ROWS][GRID_COLS], coverage[GRID_ROWS][GRID_COLS];
  memset(flags, 0, sizeof flags);
  memset(coverage, 0, sizeof coverage);
  uint32_t       x0  = thick ? 2 : 1;
  const uint8_t* src = static_cast<const uint8_t*>(glyph->m_data);
  for (uint32_t r = 0; r < glyph->m_rows && glyph->m_yStart + 1 + r < rows; ++r, src += glyph->m_pitch)
    for (uint32_t i = 0; i < glyph->m_width && x0 + i < cols; ++i)
      if (src[i]) {
        // Any coverage above zero marks the cell as glyph, however faint; the exact value is kept
        // apart for the colour.
        flags[glyph->m_yStart + 1 + r][x0 + i]    = 1;
        coverage[glyph->m_yStart + 1 + r][x0 + i] = src[i];
      }
  // The first pass looks for glyph cells (1) and writes 2; the second looks for 1 or 2, since 3
  // masks both, and writes 4. Neither written value matches its own pass's mask, so a ring cannot
  // spread within a pass.
  const uint8_t mask[2] = {1, 3}, written[2] = {2, 4};
  uint32_t firstRow = glyph->m_yStart ? glyph->m_yStart - 1 : 0;
  for (uint32_t pass = 0; pass < (thick ? 2u : 1u); ++pass)
    for (uint32_t y = firstRow; y < rows; ++y)
      for (uint32_t x = 0; x < cols; ++x) {
        if (flags[y][x] & mask[pass])
          continue;
        bool hit = false;
        for (int dy = -1; dy <= 1 && !hit; ++dy)
          for (int dx = -1; dx <= 1 && !hit; ++dx) {
            int ny = (int)y + dy, nx = (int)x + dx;
            if ((dy || dx) && ny >= 0 && nx >= 0 && ny < (int)rows && nx < (int)cols)
              hit = (flags[ny][nx] & mask[pass]) != 0;
          }
        if (hit)
          flags[y][x] = written[pass];
      }
  for (uint32_t y = 0; y < rows; ++y, dest += GXU_PAGE_SIZE)
    for (uint32_t x = 0; x < cols; ++x) {
      if (!flags[y][x]) {
        dest[x] = 0;
        continue;
      }
      // The cell itself counts, so the number is 1 to 9. A pixel on a straight outer edge has
      // itself, two neighbours beside it and three inside, so 6 and an alpha of 159; one
      // surrounded on all sides gets 255. Cells beyond the grid count as empty.
      uint32_t count = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int ny = (int)y + dy, nx = (int)x + dx;
          count += ny >= 0 && nx >= 0 && ny < (int)rows && nx < (int)cols && flags[ny][nx];
        }
      uint32_t alpha = s_outlineAlpha[count];
      uint32_t c     = coverage[y][x];
      // The coverage becomes a grey level, which blends the glyph's edge into the black outline:
      // 128 gives (128 * 255) >> 8 = 127, so 0x7F7F7F. Ring cells have no coverage and are black
      // with just the alpha.
      dest[x]        = c ? alpha << 24 | ((c * 255) >> 8) * 0x010101u : alpha << 24;
    }
}

// ---- CGxFont: the cache ----------------------------------------------------------------------------
CHARCODEDESC* CGxFont::NewDesc(uint32_t code) {
  CHARCODEDESC* desc = m_charDescs.New(code, HASHKEY_DWORD(code));
  // A direct index for the common characters beside the hash. It does not own the desc, so
  // DeleteDesc and ClearGlyphCache have to reset it.
  if (code < GXU_ASCII)
    m_asciiDescs[code] = desc;
  return desc;
}

// The desc leaves the placement hash; its row and LRU links go with it.
void CGxFont::DeleteDesc(CHARCODEDESC* desc) {
  uint32_t code = desc->m_key.m_key;
  // The code is read before the desc goes away, and the entry is cleared just when it still points
  // to this desc, so that another desc of the same code keeps its entry.
  if (code < GXU_ASCII && m_asciiDescs[code] == desc)
    m_asciiDescs[code] = nullptr;
  m_charDescs.Delete(desc);
}

// A code point without a placement: rasterised (or found rasterised) and placed in a cell.
CHARCODEDESC* CGxFont::LoadCharDesc(uint32_t code) {
  // Raised even if the load then fails, because the attempt may already have evicted other glyphs.
  // It makes the whole-line answer remembered by GxuFontCalcLineBreak stale.
  ++m_cacheStamp;
  CHARCODEDESC* desc = LoadCharDescOnce(code);
  if (!desc)
    ++m_failedLoads;
  return desc;
}

CHARCODEDESC* CGxFont::LoadCharDescOnce(uint32_t code) {
  if (!YASSERTTEXT(m_faceHandle, "m_faceHandle"))
    return nullptr;
  FT_Face face = GxuFontFaceGetFace(m_faceHandle);
  if (!YASSERTTEXT(face, "theFace"))
    return nullptr;
  // The bitmap can outlive its placement: eviction deletes the desc alone, so a character that
  // comes back skips the rasterising.
  GLYPHBITMAPDATA* bitmap = FindGlyph(code);
  if (!bitmap) {
    bitmap                = m_glyphBitmaps.New(code, HASHKEY_DWORD(code));
    bitmap->m_copyPending = 1;
    if (!RenderGlyph(bitmap, face, code)) {
      // A record without pixels must not stay, or the next call would find it and place it as if
      // it were rasterised.
      m_glyphBitmaps.Delete(bitmap);
      return nullptr;
    }
  }
  CHARCODEDESC* desc = PlaceGlyph(bitmap);
  if (!desc)
    desc = EvictAndPlace(bitmap);
  if (!desc) {
    m_glyphBitmaps.Delete(bitmap);
    return nullptr;
  }
  // A bitmap found in the cache was possibly copied into its former cell and has the mark cleared;
  // its new cell needs the pixels again.
  bitmap->m_copyPending = 1;
  YASSERTTEXT(desc->ValidTextureCoords(), "theDesc->ValidTextureCoords()");
  // The newest desc goes to the front, while EvictAndPlace takes its victim from the tail.
  m_lru.Link(desc, STPL_LINK_AFTER, nullptr);
  return desc;
}

// Pages strictly in order: the first page without a texture is the last one tried.
CHARCODEDESC* CGxFont::PlaceGlyph(GLYPHBITMAPDATA* bitmap) {
  for (uint32_t p = 0; p < GXU_MAX_PAGES; ++p) {
    TEXTURECACHE& page = m_textureCache[p];
    bool          last = !page.m_texture;
    // A page gets its texture when the pages before it have no room. Initialize has to follow at
    // once, since without rows AllocateCell would find no place.
    if (last) {
      page.CreateTexture((m_flags & EGxFontFlags_Filtered) != 0);
      page.Initialize(this, p, m_cellHeight);
    }
    if (CHARCODEDESC* desc = page.AllocateCell(bitmap)) {
      desc->textureNumber = (int32_t)p;
      return desc;
    }
    // If even an empty page cannot take the glyph, further pages would not either, and trying them
    // would just create textures.
    if (last)
      return nullptr;
  }
  return nullptr;
}

// Makes room in the row of the least recently used glyph. That one row is tried; if the glyph
// still finds no place, the load fails.
CHARCODEDESC* CGxFont::EvictAndPlace(GLYPHBITMAPDATA* bitmap) {
  CHARCODEDESC* lru = m_lru.Tail();
  if (!lru)
    return nullptr;
  if (!YASSERTTEXT((uint32_t)lru->textureNumber < GXU_MAX_PAGES,
                   "textureNumber < (sizeof(m_textureCache) / sizeof(m_textureCache[0]))"))
    return nullptr;
  // Page and row number are copied out first, because EvictGlyph deletes the desc they are read
  // from and changes lru.
  uint32_t      pageNumber = (uint32_t)lru->textureNumber;
  TEXTURECACHE& page       = m_textureCache[pageNumber];
  if (!YASSERTTEXT((uint32_t)lru->rowNumber < page.m_textureRows.Count(),
                   "rowNumber < texture->m_textureRows.Count()"))
    return nullptr;
  uint32_t         rowNumber = (uint32_t)lru->rowNumber;
  TEXTURECACHEROW& row       = page.m_textureRows.Data()[rowNumber];
  row.EvictGlyph(this, &lru, bitmap->m_cellWidth);
  // Strings drawn from this page may hold the coordinates of glyphs just evicted, so they are
  // marked for a check.
  InvalidatePage(pageNumber);
  CHARCODEDESC* desc = row.CreateNewDesc(this, bitmap, rowNumber, m_cellHeight);
  if (!desc)
    return nullptr;
  // CreateNewDesc leaves these to its caller. On the usual path AllocateCell and PlaceGlyph do the
  // same three steps.
  desc->rowNumber      = (int32_t)rowNumber;
  desc->textureNumber  = (int32_t)pageNumber;
  page.m_uploadPending = 1;
  return desc;
}

int CGxFont::RenderGlyph(GLYPHBITMAPDATA* glyphData, FT_Face face, uint32_t code) {
  if (!YASSERTTEXT(face, "face") || !YASSERTTEXT(glyphData, "glyphData"))
    return 0;
  // Fonts of other sizes share the face: set this font's size unless the face has it.
  if (!face->size || face->size->metrics.x_ppem != m_pixelSize || face->size->metrics.y_ppem != m_pixelSize) {
    // A height of 0 tells FreeType to use the same value as for the width.
    FT_Error error = FT_Set_Pixel_Sizes(face, m_pixelSize, 0);
    YASSERTTEXT(!error, "!error");
  }
  GLYPHBITMAP glyph = {};
  if (!GxuFontGlyphRenderGlyph(face, m_pixelSize, code, m_baseline, &glyph, !(m_flags & EGxFontFlags_Hinted),
                               (m_flags & EGxFontFlags_Monochrome) != 0)) {
    // The renderer may have allocated a bitmap before it failed. The record has not taken it over
    // yet, so it is freed here.
    if (glyph.m_data)
      YMemFree(glyph.m_data, GXUFONT_TAG, __LINE__, 0);
    return 0;
  }
  // The record takes over the new bitmap below, so one it already holds is freed first.
  if (glyphData->m_data)
    YMemFree(glyphData->m_data, GXUFONT_TAG, __LINE__, 0);
  glyphData->m_code        = code;
  glyphData->m_data        = glyph.m_data;
  glyphData->m_dataSize    = glyph.m_dataSize;
  glyphData->m_copyPending = 1;
  glyphData->m_width       = glyph.m_width;
  glyphData->m_rows        = glyph.m_height;
  glyphData->m_pitch       = glyph.m_pitch;
  glyphData->m_advance     = glyph.m_advance;
  glyphData->m_bearingX    = glyph.m_bearingX;
  glyphData->m_yOffset     = glyph.m_yOffset;
  glyphData->m_yStart      = glyph.m_yStart;
  glyphData->m_cellWidth   = glyph.m_width + 2 * OutlinePad(m_flags);
  return 1;
}

void CGxFont::UpdateTextures() {
  for (TEXTURECACHE& page : m_textureCache)
    page.Flush();
}

uint32_t CGxFont::CountTexturePages() const {
  uint32_t count = 0;
  bool     emptyFound = false;
  for (const TEXTURECACHE& page : m_textureCache) {
    if (!page.m_texture) {
      emptyFound = true;
      continue;
    }
    // PlaceGlyph fills the pages from the front, so a page with a texture after one without would
    // break that order.
    YASSERTTEXT(!emptyFound, "!emptyFound");
    ++count;
  }
  return count;
}

void CGxFont::InvalidatePage(uint32_t pageNumber) {
  if (!YASSERTTEXT(pageNumber < GXU_MAX_PAGES, "pageNumber < 8"))
    return;
  for (CGxString* s = m_strings.Head(); s; s = m_strings.Next(s))
    if (s->m_texturePagesUsed & (1u << pageNumber))
      s->m_needsCheck = 1;
}

void CGxFont::ClearGlyphCache() {
  // Makes the remembered line break stale, since the glyphs it was measured with are about to go.
  ++m_cacheStamp;
  for (TEXTURECACHE& page : m_textureCache)
    page.Release();
  m_charDescs.Clear();
  // These are plain pointers to descs that the line above deleted, so they must not remain.
  memset(m_asciiDescs, 0, sizeof m_asciiDescs);
  m_glyphBitmaps.Clear();
  while (CHARCODEDESC* desc = m_lru.Head())
    m_lru.Unlink(desc);
  // The stored advances come from the glyphs and the font's size, so they go with the cache.
  m_kernInfo.Clear();
  if (m_asciiPairs)
    YMemFree(m_asciiPairs, GXUFONT_TAG, __LINE__, 0);
  // Null makes CalcPairAdvance allocate a fresh table and fill it with NaN again.
  m_asciiPairs = nullptr;
}
