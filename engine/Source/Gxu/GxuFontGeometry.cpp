// GxuFontGeometry: strings and their pools, the quads of each line, drawing through the Gx
// interface (alone, with a world matrix, or in batches with cached matrices).
#include "Gxu/IGxuFont.h"

#include "Gxu/Gxu.h"
#include "gx/GxApi.h"
#include "YMem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

// The live list and the string pool share m_strLink, so a string is on one of them at most.
// Release moves it from the first to the second.
TYList<CGxString, &CGxString::m_strLink>             s_liveStrings;
TYList<CGxString, &CGxString::m_strLink>             s_stringPool;
TYList<IGXUTEXTLINE, &IGXUTEXTLINE::m_freeLink>       s_linePool;
TYList<TEXTLINETEXTURE, &TEXTLINETEXTURE::m_freeLink> s_pagePool;
// Cached projection and view matrices of batched strings, filed under the string's address.
TYHashObjectChunk<STRINGVIEWMATRICES, HASHKEY_LONGLONG> s_viewMatrices;

// One normal serves each vertex: the draw calls pass it with a stride of 0.
const C3Vector s_normal(0.0f, 0.0f, -1.0f);

// The vertex colours a gradient rewrites, kept as record and index while a line is built (the
// record's arrays settle only at its end).
struct GRADIENTREF {
  TEXTLINETEXTURE* record;
  uint32_t         index;
  // 1 when index points into m_shadowColors, 0 when it points into m_colors.
  uint32_t         shadow;
};
TYGrowableArray<GRADIENTREF> s_gradientRefs;

// Pixels of border on each side of a glyph cell: 0 without outline, 1 with either flag, 2 with
// both.
uint32_t OutlinePad(uint32_t fontFlags) {
  return ((fontFlags & EGxFontFlags_Outline) ? 1 : 0) + ((fontFlags & EGxFontFlags_ThickOutline) ? 1 : 0);
}

template <class T>
T* NewPooled(TYExplicitList<T>& pool) {
  // A pooled record comes back without its constructor running again, so its fields keep their
  // last values and whoever takes it must set them. Only a new record starts from zeroed memory.
  if (T* record = pool.Head()) {
    pool.Unlink(record);
    return record;
  }
  return new (YMemAlloc(sizeof(T), GXUFONT_TAG, __LINE__, YMEM_ZEROFILL)) T;
}

template <class T>
void FreeRecord(T* record) {
  // The records are built by placement new in YMemAlloc memory, so the destructor is called by
  // hand and the memory goes back through YMemFree, not delete.
  record->~T();
  YMemFree(record, GXUFONT_TAG, __LINE__, 0);
}

template <class T>
void FreeAll(TYExplicitList<T>& list) {
  // The head is read afresh each time round, since the record just freed can no longer lead to the
  // next one.
  while (T* record = list.Head()) {
    list.Unlink(record);
    FreeRecord(record);
  }
}

void SetDepthStates(int32_t on) {
  GxRsSet(GxRs_DepthWrite, on);
  GxRsSet(GxRs_DepthTest, on);
  GxRsSet(GxRs_Fog, on);
}

uint64_t PointerKey(const void* ptr) { return (uint64_t)(uintptr_t)ptr; }

}  // namespace

// ---- pools and lists ---------------------------------------------------------------------------
TYList<CGxString, &CGxString::m_strLink>& GxuFontLiveStrings() { return s_liveStrings; }

CGxString* GxuFontNewString(int putOnLiveList) {
  CGxString* string = NewPooled<CGxString>(s_stringPool);
  // With putOnLiveList zero the string is not linked here, so GxuFontFreeLiveStrings does not
  // reach it and the caller has to keep track of it.
  if (putOnLiveList)
    s_liveStrings.Link(string, STPL_LINK_BEFORE, nullptr);
  return string;
}

IGXUTEXTLINE*    GxuFontNewTextLine()        { return NewPooled<IGXUTEXTLINE>(s_linePool); }
TEXTLINETEXTURE* GxuFontNewTextLineTexture() { return NewPooled<TEXTLINETEXTURE>(s_pagePool); }

// Has to run before GxuFontFreePools: the destructor of a string hands its lines and their pages
// back to the pools, where they would otherwise be left behind.
void GxuFontFreeLiveStrings() { FreeAll(s_liveStrings); }

void GxuFontFreePools() {
  // The order matters. Freeing strings may put lines into the line pool and pages into the page
  // pool, so strings go first.
  FreeAll(s_stringPool);
  FreeAll(s_linePool);
  FreeAll(s_pagePool);
  s_gradientRefs.Clear();
}

// ---- view matrices -----------------------------------------------------------------------------
STRINGVIEWMATRICES* GxuFontFindViewMatrices(CGxString* string) {
  return s_viewMatrices.Find(GxuFontPointerHash(string), HASHKEY_LONGLONG(PointerKey(string)));
}

// A record from the free list or a new one, filed under the string; the batch draw fills it.
STRINGVIEWMATRICES* GxuFontGetViewMatrices(CGxString* string) {
  if (STRINGVIEWMATRICES* found = GxuFontFindViewMatrices(string))
    return found;
  return s_viewMatrices.New(GxuFontPointerHash(string), HASHKEY_LONGLONG(PointerKey(string)));
}

void GxuFontDropViewMatrices(CGxString* string) {
  if (STRINGVIEWMATRICES* found = GxuFontFindViewMatrices(string))
    s_viewMatrices.Delete(found);
}

void GxuFontFreeViewMatrices() { s_viewMatrices.Destroy(); }

// ---- lines -------------------------------------------------------------------------------------
void TEXTLINETEXTURE::Reset() {
  m_vert.SetCount(0);
  m_shadowColors.SetCount(0);
  m_colors.SetCount(0);
  m_indices.SetCount(0);
  // From here on the pool may hand this record to another line, so the caller must drop its
  // pointer, as SetPageCount does by emptying m_pages.
  s_pagePool.Link(this, STPL_LINK_BEFORE, nullptr);
}

void IGXUTEXTLINE::SetPageCount(uint32_t count) {
  // All current pages go back to the pool even when the count stays the same, so the line always
  // ends up with empty page records.
  for (uint32_t p = 0; p < m_pages.Count(); ++p)
    m_pages.Data()[p]->Reset();
  m_pages.SetCount(0);
  GrowPageCount(count);
}

void IGXUTEXTLINE::GrowPageCount(uint32_t count) {
  // Only adds records. Those already there keep their vertices, which lets BuildLine call this in
  // the middle of a line.
  while (m_pages.Count() < count)
    *m_pages.New() = GxuFontNewTextLineTexture();
}

void IGXUTEXTLINE::Release() {
  SetPageCount(0);
  s_linePool.Link(this, STPL_LINK_BEFORE, nullptr);
}

IGXUTEXTLINE* CGxString::AddLine() {
  IGXUTEXTLINE* line = GxuFontNewTextLine();
  *m_textLines.New() = line;
  return line;
}

void CGxString::ReleaseLines() {
  for (uint32_t i = 0; i < m_textLines.Count(); ++i)
    m_textLines.Data()[i]->Release();
  m_textLines.SetCount(0);
}

// ---- strings -----------------------------------------------------------------------------------
CGxString::CGxString() {}

CGxString::~CGxString() {
  // The matrices are found by this address, so they must go before the memory can be given to
  // another string.
  GxuFontDropViewMatrices(this);
  ReleaseLines();
  if (m_text)
    YMemFree(m_text, GXUFONT_TAG, __LINE__, 0);
}

int CGxString::Initialize(const char* text, CGxFont* font, const C3Vector& position, float blockWidth,
                          float blockHeight, float spacing, uint32_t vertJust, uint32_t horzJust, uint32_t flags,
                          CImVector color, float height) {
  if (!YASSERTTEXT(text, "text") || !YASSERTTEXT(font, "face"))
    return 0;
  size_t length = strlen(text);
  // The capacity counts the terminator, so a text of 5 bytes needs 6. The buffer only grows; a
  // pooled string keeps it and reuses it for shorter texts.
  if (m_textCapacity < length + 1) {
    if (m_text)
      YMemFree(m_text, GXUFONT_TAG, __LINE__, 0);
    m_text         = static_cast<char*>(YMemAlloc(length + 1, GXUFONT_TAG, __LINE__, 0));
    m_textCapacity = (uint32_t)(length + 1);
  }
  memcpy(m_text, text, length + 1);
  m_blockWidth  = blockWidth;
  m_blockHeight = blockHeight;
  m_spacing     = spacing;
  m_position    = position;
  m_vertJust    = vertJust;
  m_horzJust    = horzJust;
  m_flags       = flags;
  m_color       = color;
  uint32_t ws   = flags & EGxStringFlags_WorldSpace;
  // Only world-space strings have a depth; screen strings are laid flat at zero.
  if (!ws)
    m_position.z = 0.0f;
  // A pooled string starts over: none of its last use's shadow or page marks carry over.
  m_shadowColor      = CImVector(0xFF000000u);
  // The shadow is never more opaque than the text: a colour with alpha 0x80 brings the opaque
  // black shadow down to 0x80.
  m_shadowColor.a    = std::min<uint8_t>(m_shadowColor.a, color.a);
  m_shadowOffset     = C2Vector(0.00125f, -0.00125f);
  m_texturePagesUsed = 0;
  m_needsCheck       = 0;
  m_currentFace      = font;
  font->m_strings.Link(this, STPL_LINK_BEFORE, nullptr);
  // A fixed-size screen string takes the font's own height and ignores the one passed in. In world
  // space the passed height counts even with that flag.
  m_requestedFontHeight = ((flags & EGxStringFlags_FixedSize) && !ws) ? GxuFontGetFontHeight(font) : height;
  // Heights are fractions of the screen height, and nothing is set smaller than two pixels: on a
  // screen 800 pixels high the least is 0.0025.
  float least           = 2.0f / (float)GxuFontScreenPixelHeight();
  m_fontHeight          = m_requestedFontHeight > least ? m_requestedFontHeight : least;
  // Layout comes last, when the text, font, flags, colours and height all hold their new values.
  Layout();
  return 1;
}

// The pool hands out its head, so the string released first is reused first.
void CGxString::Release() {
  m_batchLink.Unlink();
  m_strLink.Unlink();
  s_stringPool.Link(this, STPL_LINK_BEFORE, nullptr);
  ClearLayout();
  // The pool will hand out this same address again. Matrices left behind would be found for the
  // next text and draw it at the old offset.
  GxuFontDropViewMatrices(this);
  m_fontLink.Unlink();
  m_currentFace = nullptr;
}

// ---- geometry ----------------------------------------------------------------------------------
void CGxString::BuildLine(const char* text, uint32_t bytes, CImVector* color, const C3Vector& pen,
                          uint32_t* pageMask, HYPERLINKSTATE* link) {
  if (!YASSERTTEXT(m_currentFace, "m_currentFace") || !YASSERTTEXT(text, "currentText") ||
      !YASSERTTEXT(pageMask, "texturePagesUsedFlag"))
    return;
  // Builds one line of quads in two passes over the same tokens. The first counts glyphs per
  // texture page to size the arrays; the second places the glyphs, applies colour codes and
  // records hyperlinks. The colour and link state belong to the caller, so both can carry over
  // from one line to the next.
  CGxFont*      font     = m_currentFace;
  IGXUTEXTLINE* line     = AddLine();
  uint32_t      ws       = m_flags & EGxStringFlags_WorldSpace;
  bool          uniform  = (m_flags & EGxStringFlags_UniformColor) != 0;
  bool          gradient = (m_flags & EGxStringFlags_Gradient) != 0;
  // Shadow colours per vertex are needed only under a gradient. A plain drop shadow is drawn with
  // the single m_shadowColor.
  bool          shadow   = gradient && (m_flags & EGxStringFlags_DropShadow);
  bool          fixed    = (m_flags & EGxStringFlags_FixedPitch) != 0;
  float         h        = GxuFontHeightToPixels(ws, m_fontHeight);
  // Brings measures of the font's pixel size to the string's height: 24 pixels from a font of 16
  // gives 1.5.
  float         scale    = h / (float)font->m_pixelSize;
  uint32_t      pad      = OutlinePad(font->m_flags);
  // The cell includes the outline on both sides: a height of 16 with a pad of 2 gives 20.
  float         cell     = h + 2.0f * (float)pad;
  const char*   end      = text + bytes;

  // Counting pass: the quads of each page, so that the arrays are reserved once. The glyphs are
  // used in the same order again below, so only the missing ones are used here.
  uint32_t counts[GXU_MAX_PAGES] = {};
  for (const char* p = text; p < end && *p;) {
    uint32_t     len, code;
    EGxuFontCode token = GxuFontNextToken(p, (uint32_t)(end - p), m_flags, &len, &code, nullptr);
    p += len;
    if (!GxuFontIsGlyphToken(token))
      continue;
    const CHARCODEDESC* desc = font->FindCharDesc(code);
    if (!desc)
      desc = font->GetCharDesc(code);
    if (desc && desc->bitmapData && (uint32_t)desc->textureNumber < GXU_MAX_PAGES)
      ++counts[desc->textureNumber];
  }
  // Every page of the font gets a record, even one with no glyph in this line, so that the page
  // number can serve as the index.
  line->SetPageCount(font->CountTexturePages());
  for (uint32_t p = 0; p < line->m_pages.Count(); ++p) {
    uint32_t         verts  = 4 * std::min(counts[p], GXU_MAX_PAGE_QUADS);
    TEXTLINETEXTURE* record = line->m_pages.Data()[p];
    record->m_vert.Reserve(verts, 0);
    // For a uniform string the colour arrays stay empty, which is how TEXTLINETEXTURE::Render
    // knows to use the one colour it is given.
    if (!uniform)
      record->m_colors.Reserve(verts, 0);
    if (!uniform && shadow)
      record->m_shadowColors.Reserve(verts, 0);
  }

  // Texel centres need no correction on OpenGL; Direct3D's sit half a pixel off.
  float offset = GxCaps().m_texelCenter ? 0.0f : -0.5f;
  if (link->hyperlinkParseMode == HYPERLINKTEXT)
    link->right = pen.x;
  s_gradientRefs.SetCount(0);
  // penX is where the last glyph was placed, and advance is the step from it to the next. The step
  // depends on the pair of characters, so it waits until the next code is known; the first glyph
  // sits at pen.x itself.
  float    penX = pen.x, advance = 0.0f;
  uint32_t previous = 0;
  for (const char* p = text; p < end && *p;) {
    uint32_t     len, code;
    CImVector    codeColor;
    EGxuFontCode token = GxuFontNextToken(p, (uint32_t)(end - p), m_flags, &len, &code, &codeColor);
    const char*  at    = p;
    p += len;
    if (previous)
      advance = (fixed ? font->GetFixedPitchAdvance(previous, code) : font->GetPairAdvance(previous, code)) * scale;
    switch (token) {
      case GxuCode_Color:
        if (!uniform) {
          *color   = codeColor;
          // A colour code changes only red, green and blue. The alpha stays that of the string, so
          // fading the string also fades its coloured parts.
          color->a = m_color.a;
        }
        // Each continue here goes on with the token loop; only bars and characters break out of
        // the switch and reach the glyph code below.
        continue;
      case GxuCode_ColorRestore:
        *color = m_color;
        continue;
      case GxuCode_Newline:
        continue;
      case GxuCode_HyperlinkStart:
        // A start code inside an open link is ignored, so the first link stays in force until its
        // end code.
        if (link->hyperlinkParseMode == HYPERLINKNONE) {
          link->left               = penX + advance;
          link->hyperlinkParseMode = HYPERLINKTEXT;
          link->link               = at + 2;
          // The token is the two-byte start, the link data and the two-byte end, so four bytes
          // come off: "|Habc|h" is 7 long and leaves 3. The link points into the text itself,
          // which must therefore outlive the record.
          link->linkLength         = len - 4;
        }
        continue;
      case GxuCode_HyperlinkEnd:
        // An end code without an open link adds nothing.
        if (link->hyperlinkParseMode != HYPERLINKNONE) {
          link->right = penX + advance;
          AddHyperlink(link->top, link->left, link->bottom, link->right, link->link, link->linkLength);
          link->hyperlinkParseMode = HYPERLINKNONE;
        }
        continue;
      case GxuCode_Bar:
      case GxuCode_Char:
        break;
    }
    const CHARCODEDESC* desc = font->GetCharDesc(code);
    if (!desc || !desc->bitmapData)
      continue;
    YASSERTTEXT(desc->dataValid, "code->dataValid");
    uint32_t page = (uint32_t)desc->textureNumber;
    if (!YASSERTTEXT(page < GXU_MAX_PAGES,
                     "textureNumber < (sizeof(m_currentFace->m_textureCache) / sizeof(m_currentFace->m_textureCache[0]))") ||
        !YASSERTTEXT(font->m_textureCache[page].GetTexturePtr(),
                     "m_currentFace->m_textureCache[textureNumber].GetTexturePtr()"))
      continue;
    *pageMask |= 1u << page;
    // A page made after the counting pass (the cache turned over meanwhile) gets its record now.
    line->GrowPageCount(page + 1);
    TEXTLINETEXTURE*       record = line->m_pages.Data()[page];
    const GLYPHBITMAPDATA* glyph  = desc->bitmapData;
    // Screen text moves by whole pixels to keep glyphs on the pixel grid, so a step of 7.4 becomes
    // 7 and one of 7.5 becomes 8. World-space text keeps the fraction.
    if (!ws)
      advance = std::floor(advance + 0.5f * (advance < 0.0f ? -1.0f : 1.0f));
    // The step is added only when a glyph is placed and is worked out anew for each token, so
    // codes between two letters add no width of their own.
    penX += advance;
    previous = code;
    // The device draws at most Gx_MaxVertices vertices at once: further glyphs of this line on
    // this page are laid out but not drawn.
    if (record->m_vert.Count() >= 4 * GXU_MAX_PAGE_QUADS)
      continue;
    if (!uniform) {
      // The colours of a quad start at the same index as its shadow colours, since both arrays
      // grow by four together.
      uint32_t first = record->m_colors.Count();
      for (int k = 0; k < 4; ++k)
        *record->m_colors.New() = *color;
      if (gradient)
        *s_gradientRefs.New() = {record, first, 0};
      if (shadow) {
        YASSERTTEXT(record->m_shadowColors.Count() == first, "oldShadowIndex == oldIndex");
        for (int k = 0; k < 4; ++k)
          *record->m_shadowColors.New() = m_shadowColor;
        *s_gradientRefs.New() = {record, first, 1};
      }
    }
    float bearing = ws ? scale * glyph->m_bearingX : std::ceil(glyph->m_bearingX);
    float w       = ws ? (float)glyph->m_cellWidth * scale : std::floor((float)glyph->m_cellWidth * scale);
    // The cell carries the outline border, so the quad starts pad pixels before the pen to put the
    // glyph body itself on it.
    float x       = penX + bearing - (float)pad;
    float y       = pen.y - (float)pad;
    float top     = ws ? h : cell;
    float o       = ws ? 0.0f : offset;
    float dy      = glyph->m_yOffset ? (float)glyph->m_yOffset * scale : 0.0f;
    const float* tc = glyph->m_texCoords;   // v top, u left, v bottom, u right
    // The corners go round the quad: left-bottom, right-bottom, right-top, left-top. BuildIndices
    // and the gradient order below both rely on this sequence.
    VERT* v = record->m_vert.New();
    v->pos  = C3Vector(x + o, y + o + dy, pen.z);
    v->tc   = C2Vector(tc[1], tc[2]);
    v       = record->m_vert.New();
    v->pos  = C3Vector(x + w + o, y + o + dy, pen.z);
    v->tc   = C2Vector(tc[3], tc[2]);
    v       = record->m_vert.New();
    v->pos  = C3Vector(x + w + o, y + top + o + dy, pen.z);
    v->tc   = C2Vector(tc[3], tc[0]);
    v       = record->m_vert.New();
    v->pos  = C3Vector(x + o, y + top + o + dy, pen.z);
    v->tc   = C2Vector(tc[1], tc[0]);
  }
  link->right = penX + advance;
  // Left-bottom, left-top, right-bottom, right-top: the left side first.
  for (uint32_t i = 0; i < s_gradientRefs.Count(); ++i) {
    const GRADIENTREF& ref = s_gradientRefs.Data()[i];
    // The pointers are taken only now that the line's arrays have stopped growing. ApplyGradient
    // writes through them later, so these arrays must not be resized while the pointers are in
    // use.
    CImVector* colors = ref.shadow ? ref.record->m_shadowColors.Data() : ref.record->m_colors.Data();
    TYGrowableArray<CImVector*>& ptrs = ref.shadow ? m_shadowGradients : m_colorGradients;
    // Turns the corner sequence of the quad into the one ApplyGradient expects, where the first
    // two of each four get the left alpha and the last two the right.
    const uint32_t order[4] = {0, 3, 1, 2};
    for (uint32_t k : order)
      *ptrs.New() = colors + ref.index + k;
  }
}

void CGxString::BuildIndices() {
  for (uint32_t l = 0; l < m_textLines.Count(); ++l) {
    IGXUTEXTLINE* line = m_textLines.Data()[l];
    for (uint32_t p = 0; p < line->m_pages.Count(); ++p) {
      TEXTLINETEXTURE* record = line->m_pages.Data()[p];
      uint32_t         verts  = record->m_vert.Count();
      YASSERTTEXT(!(verts % 4), "! ( numVerts % 4 )");
      uint32_t quads = verts / 4;
      // Two triangles per quad, using corners 0, 1, 3 and 1, 2, 3. The second quad starts at 4 and
      // gives 4, 5, 7 and 5, 6, 7. Each record is drawn by itself, so numbering starts at 0 again
      // for each, and the quad limit in BuildLine bounds the 16-bit values.
      record->m_indices.SetCount(quads * 6);
      uint16_t* index = record->m_indices.Data();
      for (uint32_t q = 0; q < quads; ++q, index += 6) {
        uint16_t b = (uint16_t)(4 * q);
        index[0] = b;
        index[1] = (uint16_t)(b + 1);
        index[2] = (uint16_t)(b + 3);
        index[3] = (uint16_t)(b + 1);
        index[4] = (uint16_t)(b + 2);
        index[5] = (uint16_t)(b + 3);
      }
    }
  }
}

// ---- drawing -----------------------------------------------------------------------------------
void TEXTLINETEXTURE::Render(uint32_t page, CGxFont* font, int shadow, CImVector shadowColor,
                             const C2Vector& shadowOffset, CImVector color) {
  if (!YASSERTTEXT(font, "face"))
    return;
  CGxTex* texture = font->m_textureCache[page].GetTexturePtr();
  if (!YASSERTTEXT(texture, "texture"))
    return;
  GxRsSet(GxRs_Texture0, texture);
  font->UpdateTextures();
  // Tested after UpdateTextures, so a page without vertices still binds its texture and brings the
  // font's textures up to date.
  uint32_t count = m_vert.Count();
  if (!count)
    return;
  const C3Vector* pos = &m_vert.Data()[0].pos;
  const C2Vector* tc  = &m_vert.Data()[0].tc;
  // The shadow is drawn before the text, so the text covers it where they overlap.
  if (shadow) {
    bool             own     = m_shadowColors.Count() != 0;
    // Without colours of its own the record passes the address of a single colour with a stride of
    // 0, and each vertex reads that one.
    const CImVector* colors  = own ? m_shadowColors.Data() : &shadowColor;
    // The shadow moves by whole pixels within the string's own frame.
    C44Matrix shift;
    // Both parts round down: an offset worth 1.28 pixels across moves the shadow by 1, and one
    // worth -0.96 moves it by -1.
    shift.Translate(C3Vector(std::floor(GxuFontWidthToPixels(0, shadowOffset.x)),
                             std::floor(GxuFontHeightToPixels(0, shadowOffset.y)), 0.0f));
    C44Matrix world;
    GxXformGet(GxXform_World, world);
    // Pushed for the shadow alone and popped after it, so the text below is drawn with the
    // unshifted matrix.
    GxXformPush(GxXform_World, shift * world);
    GxPrimLockVertexPtrs(count, pos, sizeof(VERT), &s_normal, 0, colors, own ? 4 : 0, nullptr, 0, tc, sizeof(VERT),
                         nullptr, 0);
    GxPrimIndexDraw(GxPrim_Triangles, m_indices.Count(), m_indices.Data());
    GxPrimUnlockVertexPtrs();
    GxXformPop(GxXform_World);
  }
  bool             own    = m_colors.Count() != 0;
  const CImVector* colors = own ? m_colors.Data() : &color;
  GxPrimLockVertexPtrs(count, pos, sizeof(VERT), &s_normal, 0, colors, own ? 4 : 0, nullptr, 0, tc, sizeof(VERT),
                       nullptr, 0);
  GxPrimIndexDraw(GxPrim_Triangles, m_indices.Count(), m_indices.Data());
  GxPrimUnlockVertexPtrs();
}

void CGxString::CheckGlyphs() {
  if (!m_needsCheck)
    return;
  if (!YASSERTTEXT(m_currentFace, "m_currentFace"))
    return;
  Layout();
  // Cleared only once the layout is done; a string without a font returns earlier and stays
  // marked.
  m_needsCheck = 0;
}

void CGxString::RenderLinePage(IGXUTEXTLINE* line, uint32_t page) {
  // Lines can have different page counts, and the batch asks each line for every page up to
  // GXU_MAX_PAGES, so a page the line lacks is an ordinary case and is passed over.
  if (!line || page >= line->m_pages.Count() || !line->m_pages.Data()[page])
    return;
  line->m_pages.Data()[page]->Render(page, m_currentFace, (m_flags & EGxStringFlags_DropShadow) != 0, m_shadowColor,
                                     m_shadowOffset, m_color);
}

void CGxString::Render() {
  GxVertexShaderSelect(0);
  GxRsPush();
  GxRsSet(GxRs_Lighting, 0);
  GxRsSet(GxRs_Culling, 0);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  // World-space strings keep the caller's depth and fog states; screen strings switch them off,
  // and the pop at the end brings them back.
  if (!(m_flags & EGxStringFlags_WorldSpace))
    SetDepthStates(0);
  if (YASSERTTEXT(m_currentFace, "m_currentFace"))
    for (uint32_t l = 0; l < m_textLines.Count(); ++l) {
      IGXUTEXTLINE* line = m_textLines.Data()[l];
      for (uint32_t p = 0; p < line->m_pages.Count(); ++p)
        RenderLinePage(line, p);
    }
  GxRsPop();
}

// One page of every line, the last line first.
void CGxString::RenderPage(int setStates, uint32_t page) {
  // A batch passes zero because it has already set these states once for all its strings.
  if (setStates) {
    GxRsPush();
    GxRsSet(GxRs_Lighting, 0);
    GxRsSet(GxRs_Culling, 0);
    GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  }
  // The test comes before the decrement, so three lines run as 2, 1, 0 and an unsigned count of
  // zero never wraps into the loop.
  for (uint32_t l = m_textLines.Count(); l-- > 0;)
    RenderLinePage(m_textLines.Data()[l], page);
  if (setStates)
    GxRsPop();
}

void CGxString::RenderWithMatrix(const C44Matrix& world) {
  if (!m_textLines.Count())
    return;
  // Must come before drawing: a marked string is laid out again here, which replaces the lines
  // that Render goes through.
  CheckGlyphs();
  GxXformPush(GxXform_World, world);
  Render();
  GxXformPop(GxXform_World);
}

void CGxString::CalcProjection(C44Matrix* projPtr, float minX, float maxX, float minY, float maxY, uint32_t screenWidth,
                               uint32_t screenHeight) {
  if (!YASSERTTEXT(projPtr, "projPtr"))
    return;
  float w = (float)screenWidth, h = (float)screenHeight;
  // The viewport edges are fractions of the screen. Multiplied out they make one unit one pixel:
  // an edge at 0.5 of 1024 pixels lies at 512.
  GxuXformCreateOrtho(projPtr, std::floor(minX * w), std::floor(maxX * w), std::floor(minY * h), std::floor(maxY * h),
                      -1.0f, 1.0f);
}

void CGxString::CalcViewMatrix(C44Matrix* viewPtr, float viewportWidth, float viewportHeight) const {
  if (!YASSERTTEXT(viewPtr, "viewPtr"))
    return;
  float x = m_offsetX, y = m_offsetY;
  // The sizes passed in are the viewport's share of the screen, so in a viewport half as wide as
  // the screen an offset of 100 becomes 50. With the flag set it stays 100.
  if (!(m_flags & EGxStringFlags_UnscaledOffset)) {
    x *= viewportWidth;
    y *= viewportHeight;
  }
  *viewPtr = C44Matrix();
  // Rounded down to whole pixels, so that the offset does not move glyphs off the pixel grid.
  viewPtr->Translate(C3Vector(std::floor(x), std::floor(y), 0.0f));
}

void CGxString::RenderImmediate() {
  if (!m_textLines.Count())
    return;
  CheckGlyphs();
  float minX, maxX, minY, maxY, minZ, maxZ;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
  C44Matrix projection, view;
  // The current projection and view are kept here and put back after drawing, since Render works
  // with whatever matrices are set.
  GxXformProjection(projection);
  GxXformView(view);
  C44Matrix ortho, placed;
  CalcProjection(&ortho, minX, maxX, minY, maxY, GxuFontScreenPixelWidth(), GxuFontScreenPixelHeight());
  GxXformSetProjection(ortho);
  CalcViewMatrix(&placed, maxX - minX, maxY - minY);
  GxXformSetView(placed);
  Render();
  GxXformSetProjection(projection);
  GxXformSetView(view);
}

// ---- batches -----------------------------------------------------------------------------------
void CGxStringBatch::AddString(CGxString* string) {
  if (!YASSERTTEXT(string, "string") || !YASSERTTEXT(string->m_currentFace, "currentFace"))
    return;
  CGxFont*               font = string->m_currentFace;
  uint32_t               hash = GxuFontPointerHash(font);
  // One record per font, found by the font's address, so that strings sharing textures are drawn
  // together.
  BATCHEDRENDERFONTDESC* desc = m_fontHash.Find(hash, HASHKEY_LONGLONG(PointerKey(font)));
  if (!desc) {
    desc       = m_fontHash.New(hash, HASHKEY_LONGLONG(PointerKey(font)));
    desc->face = font;
  }
  YASSERTTEXT(desc->face == font, "batchDesc->face == currentFace");
  // The string has a single batch link, so adding it to a batch takes it out of the one it was in;
  // adding it twice just moves it to the end.
  string->m_batchLink.Unlink();
  desc->m_strings.Link(string, STPL_LINK_BEFORE, nullptr);
}

void CGxStringBatch::Render() {
  GxVertexShaderSelect(0);
  C44Matrix projection, view;
  GxXformProjection(projection);
  GxXformView(view);
  // All strings are brought up to date before the first is drawn. Building lines can turn the
  // glyph cache over, which must not happen between the draws of strings that share its pages.
  for (BATCHEDRENDERFONTDESC* desc = m_fontHash.Head(); desc; desc = m_fontHash.Next(desc))
    for (CGxString* s = desc->m_strings.Head(); s; s = desc->m_strings.Next(s))
      s->CheckGlyphs();
  for (BATCHEDRENDERFONTDESC* desc = m_fontHash.Head(); desc; desc = m_fontHash.Next(desc))
    desc->Render();
  GxXformSetProjection(projection);
  GxXformSetView(view);
}

void CGxStringBatch::Clear() {
  while (BATCHEDRENDERFONTDESC* desc = m_fontHash.Head()) {
    // Unlinks the strings before their record is deleted. The strings themselves stay alive.
    desc->Clear();
    m_fontHash.Delete(desc);
  }
}

// Page by page across the font's strings, so the bound texture changes at most once a page.
void BATCHEDRENDERFONTDESC::Render() {
  if (!YASSERTTEXT(face, "face"))
    return;
  GxRsPush();
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  GxRsSet(GxRs_Lighting, 0);
  float minX, maxX, minY, maxY, minZ, maxZ;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
  uint32_t w = GxuFontScreenPixelWidth(), h = GxuFontScreenPixelHeight();
  for (uint32_t page = 0; page < GXU_MAX_PAGES; ++page)
    for (CGxString* s = m_strings.Head(); s; s = m_strings.Next(s)) {
      // Set for each string, because world-space and screen strings of one font can share a batch.
      SetDepthStates((s->m_flags & EGxStringFlags_WorldSpace) ? 1 : 0);
      STRINGVIEWMATRICES* m = GxuFontFindViewMatrices(s);
      // Filled at the first page and reused for the others and for later draws. A changed offset
      // or viewport therefore takes effect only after GxuFontDropViewMatrices has removed the
      // record.
      if (!m) {
        m = GxuFontGetViewMatrices(s);
        CGxString::CalcProjection(&m->m_projection, minX, maxX, minY, maxY, w, h);
        s->CalcViewMatrix(&m->m_view, maxX - minX, maxY - minY);
      }
      GxXformSetProjection(m->m_projection);
      GxXformSetView(m->m_view);
      s->RenderPage(0, page);
    }
  GxRsPop();
}

void BATCHEDRENDERFONTDESC::Clear() {
  while (CGxString* s = m_strings.Head()) {
    // Strings leave without their cached matrices, so one that joins a batch again has them worked
    // out afresh for the viewport of that time.
    GxuFontDropViewMatrices(s);
    m_strings.Unlink(s);
  }
}
