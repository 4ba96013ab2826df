// IGxuFont: the font system's records and the functions its source files share. A font keeps
// the glyphs it has drawn in two levels: rasterised bitmaps (GLYPHBITMAPDATA) by code point, and
// placements (CHARCODEDESC) in cells of its glyph pages, 256 by 256 textures cut into rows of the
// padded cell height; when every page is full the least recently used placement gives up its
// cell. A string keeps its layout as lines, each with one geometry record per glyph page.
#pragma once

#include "Base/Utf8.h"
#include "Gxu/GxuFont.h"
#include "Gxu/GxuFontFace.h"
#include "Gxu/GxuFontInt.h"
#include "Gxu/IGxuFontGlyph.h"
#include "gx/CGxTex.h"
#include "stpl.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t GXU_PAGE_SIZE         = 256;   // pixels per side of a glyph page
constexpr uint32_t GXU_PAGE_PITCH        = GXU_PAGE_SIZE * 4;
constexpr uint32_t GXU_MAX_PAGES         = 8;
constexpr uint32_t GXU_MAX_CELL_HEIGHT   = 32;
constexpr uint32_t GXU_MAX_PIXEL_SIZE    = 28;    // once the dimensions are set
constexpr uint32_t GXU_CREATE_PIXEL_SIZE = 32;    // the cap at creation
constexpr uint32_t GXU_FONT_NAME_SIZE    = 260;
// Quads per page record of a line: the device takes at most Gx_MaxVertices vertices per draw,
// which also keeps the 16-bit indices from wrapping.
constexpr uint32_t GXU_MAX_PAGE_QUADS    = 16384 / 4;
// Lines of one layout: a block taller than any text needs cannot make the layout run on.
constexpr int32_t  GXU_MAX_LAYOUT_LINES  = 65536;
constexpr uint32_t GXU_ASCII             = 128;   // code points with direct lookups

// Kerning node flags.
constexpr uint32_t KERNNODE_FIXED        = 0x1;
constexpr uint32_t KERNNODE_PROPORTIONAL = 0x2;

// Hyperlink parse modes.
enum EGxuHyperlinkMode { HYPERLINKNONE = 0, HYPERLINKHREF = 1, HYPERLINKTEXT = 2 };

class CGxFont;
class CGxString;
struct GLYPHBITMAPDATA;
struct IGXUTEXTLINE;

// ---- glyph cache records ---------------------------------------------------------------------
// One rasterised glyph, keyed by code point.
struct GLYPHBITMAPDATA : public TYHashObject<GLYPHBITMAPDATA, HASHKEY_DWORD> {
                    ~GLYPHBITMAPDATA();

  uint32_t          m_code           = 0;
  void*             m_data           = nullptr;   // owned
  uint32_t          m_dataSize       = 0;
  uint32_t          m_copyPending    = 0;         // the bitmap must still be copied into its cell
  uint32_t          m_width          = 0;
  uint32_t          m_rows           = 0;
  uint32_t          m_cellWidth      = 0;         // width + 2 (outline) + 2 (thick outline)
  int32_t           m_advance        = 0;         // design units
  float             m_bearingX       = 0.0f;      // pixels
  uint32_t          m_pitch          = 0;
  int32_t           m_yOffset        = 0;
  uint32_t          m_yStart         = 0;
  float             m_texCoords[4]   = {};        // v top, u left, v bottom, u right
  uint32_t          m_texCoordsValid = 0;
};

// One placed glyph: a run of pixels in one row of one page.
struct CHARCODEDESC : public TYHashObject<CHARCODEDESC, HASHKEY_DWORD> {
  bool              ValidTextureCoords() const { return bitmapData && bitmapData->m_texCoordsValid; }
  bool              ValidBlockEndPoints() const { return glyphEndPixel >= glyphStartPixel && glyphStartPixel != ~0u; }
  uint32_t          Width() const { return glyphEndPixel - glyphStartPixel + 1; }
  void              SetTextureCoords(uint32_t rowNumber, uint32_t cellHeight);

  TYLink<CHARCODEDESC> m_rowLink;
  TYLink<CHARCODEDESC> m_lruLink;
  uint32_t          dataValid       = 0;
  int32_t           textureNumber   = -1;
  int32_t           rowNumber       = -1;
  uint32_t          glyphStartPixel = ~0u;
  uint32_t          glyphEndPixel   = 0;     // inclusive
  GLYPHBITMAPDATA*  bitmapData      = nullptr;
};

// The key of a cached pair: both code points.
class CKernKey {
public:
                    CKernKey(uint32_t first = 0, uint32_t second = 0) : m_first(first), m_second(second) {}
  bool              operator==(const CKernKey& o) const { return m_first == o.m_first && m_second == o.m_second; }
  uint32_t          m_first;
  uint32_t          m_second;
};

struct KERNNODE : public TYHashObject<KERNNODE, CKernKey> {
  uint32_t          m_validFlags   = 0;
  float             m_advance      = 0.0f;   // proportional, pixels
  float             m_fixedAdvance = 0.0f;   // fixed pitch, pixels
};

// One row of a page: its cells from left to right, and a hint of the widest free run.
struct TEXTURECACHEROW {
  uint32_t          FreeSpaceAfter  (const CHARCODEDESC* cell) const;
  uint32_t          FreeSpaceBefore (const CHARCODEDESC* cell) const;
  void              RecomputeWidestGap();
  CHARCODEDESC*     CreateNewDesc   (CGxFont* font, GLYPHBITMAPDATA* bitmap, uint32_t rowNumber, uint32_t cellHeight);
  // Takes a cell out of the row and destroys its placement.
  void              FreeCell        (CGxFont* font, CHARCODEDESC* desc);
  // Frees cells from *desc on until `need` pixels are free.
  void              EvictGlyph      (CGxFont* font, CHARCODEDESC** desc, uint32_t need);

  uint32_t          m_widestGap = GXU_PAGE_SIZE;
  uint32_t          m_usedPixels = 0;   // the cells' widths together
  TYList<CHARCODEDESC, &CHARCODEDESC::m_rowLink> m_cells;
};

// One glyph page: the texture, its 32-bit pixels in memory and its rows.
struct TEXTURECACHE {
  void              CreateTexture   (int filtered);
  void              Initialize      (CGxFont* font, uint32_t pageNumber, uint32_t cellHeight);
  CHARCODEDESC*     AllocateCell    (GLYPHBITMAPDATA* bitmap);
  void              Flush           ();
  void              Release         ();
  CGxTex*           GetTexturePtr   () const { return m_texture; }
  void              CopyGlyph       (const GLYPHBITMAPDATA* glyph, uint32_t* dest, int thick) const;
  void              CopyGlyphGray        (const GLYPHBITMAPDATA* glyph, uint32_t* dest) const;
  void              CopyGlyphMono        (const GLYPHBITMAPDATA* glyph, uint32_t* dest) const;
  void              CopyGlyphMonoOutline (const GLYPHBITMAPDATA* glyph, uint32_t* dest, int thick) const;
  void              CopyGlyphGrayOutline (const GLYPHBITMAPDATA* glyph, uint32_t* dest, int thick) const;
  static void       UpdateCallback  (EGxTexCommand command, uint32_t width, uint32_t height, uint32_t face,
                                     uint32_t level, void* userArg, uint32_t* texelStrideInBytes, const void** texels);

  uint32_t          m_uploadPending = 1;
  uint32_t*         m_pixels        = nullptr;   // 256 x 256, allocated at the first upload
  CGxTex*           m_texture       = nullptr;
  CGxFont*          m_theFace       = nullptr;
  uint32_t          m_pageNumber    = 0;
  TYGrowableArray<TEXTURECACHEROW> m_textureRows;
};

// ---- layout records --------------------------------------------------------------------------
struct VERT {
  NQuillan::C3Vector pos;
  NQuillan::C2Vector tc;
};
static_assert(sizeof(VERT) == 20);

// A growable array with a fixed growth step.
template <class T, uint32_t STEP>
class TSGrowableArray : public TYGrowableArray<T> {
public:
                    TSGrowableArray() { this->m_step = STEP; }
};

// The geometry of one line on one page.
struct TEXTLINETEXTURE {
  void              Reset();
  void              Render(uint32_t page, CGxFont* font, int shadow, NQuillan::CImVector shadowColor,
                           const NQuillan::C2Vector& shadowOffset, NQuillan::CImVector color);

  TYLink<TEXTLINETEXTURE>                m_freeLink;
  TSGrowableArray<VERT, 64>              m_vert;
  TSGrowableArray<NQuillan::CImVector, 64> m_shadowColors;   // gradient mode with a drop shadow
  TSGrowableArray<NQuillan::CImVector, 64> m_colors;         // unless the colour is uniform
  TSGrowableArray<uint16_t, 64>          m_indices;
};

// One laid-out line: a geometry record per page of the font when it was built.
struct IGXUTEXTLINE {
  void              SetPageCount(uint32_t count);
  void              GrowPageCount(uint32_t count);
  void              Release();

  TYLink<IGXUTEXTLINE>                   m_freeLink;
  TYGrowableArray<TEXTLINETEXTURE*>      m_pages;
};

// The hyperlink state of a layout pass.
struct HYPERLINKSTATE {
  uint32_t          hyperlinkParseMode = HYPERLINKNONE;
  float             top = 0, left = 0, bottom = 0, right = 0;
  const char*       link = nullptr;
  uint32_t          linkLength = 0;
};

// ---- CGxString ---------------------------------------------------------------------------------
class CGxString {
public:
                    CGxString();
                    ~CGxString();

  int               Initialize      (const char* text, CGxFont* font, const NQuillan::C3Vector& position,
                                     float blockWidth, float blockHeight, float spacing, uint32_t vertJust,
                                     uint32_t horzJust, uint32_t flags, NQuillan::CImVector color, float height);
  void              Release         ();
  // Layout
  void              Layout          ();
  void              ClearLayout     ();
  void              UpdatePlacement ();
  void              SetPosition     (const NQuillan::C3Vector& position);
  void              RefreshHeight   ();
  // Geometry
  void              BuildLine       (const char* text, uint32_t bytes, NQuillan::CImVector* color,
                                     const NQuillan::C3Vector& pen, uint32_t* pageMask, HYPERLINKSTATE* link);
  void              BuildIndices    ();
  IGXUTEXTLINE*     AddLine         ();
  void              ReleaseLines    ();
  // Colours
  void              AddHyperlink    (float top, float left, float bottom, float right, const char* link, uint32_t length);
  void              SetColor        (NQuillan::CImVector color);
  void              SetShadow       (NQuillan::CImVector color, const NQuillan::C2Vector& offset);
  int               SetGradient     (int32_t start, int32_t length);
  static int        ApplyGradient   (int32_t start, int32_t length, TYGrowableArray<NQuillan::CImVector*>& ptrs,
                                     uint8_t alpha);
  // Drawing
  void              CheckGlyphs     ();
  void              Render          ();
  void              RenderPage      (int setStates, uint32_t page);
  void              RenderLinePage  (IGXUTEXTLINE* line, uint32_t page);
  void              RenderWithMatrix(const NQuillan::C44Matrix& world);
  void              RenderImmediate ();
  void              CalcViewMatrix  (NQuillan::C44Matrix* viewPtr, float viewportWidth, float viewportHeight) const;
  static void       CalcProjection  (NQuillan::C44Matrix* projPtr, float minX, float maxX, float minY, float maxY,
                                     uint32_t screenWidth, uint32_t screenHeight);

  TYLink<CGxString> m_strLink;                 // live list or pool
  TYLink<CGxString> m_fontLink;
  TYLink<CGxString> m_batchLink;
  float             m_requestedFontHeight = 0.02f;
  float             m_fontHeight          = 0.02f;
  NQuillan::C3Vector m_position;
  NQuillan::CImVector m_color             = NQuillan::CImVector(0xFFFFFFFFu);
  NQuillan::CImVector m_shadowColor       = NQuillan::CImVector(0xFF000000u);
  NQuillan::C2Vector m_shadowOffset       = NQuillan::C2Vector(0.00125f, -0.00125f);
  float             m_blockWidth          = 1.0f;
  float             m_blockHeight         = 1.0f;
  CGxFont*          m_currentFace         = nullptr;
  TYGrowableArray<IGXUTEXTLINE*> m_textLines;
  char*             m_text                = nullptr;
  uint32_t          m_textCapacity        = 0;
  uint32_t          m_vertJust            = GxVJ_Top;
  uint32_t          m_horzJust            = GxHJ_Left;
  float             m_spacing             = 0.0f;
  uint32_t          m_flags               = 0;
  float             m_offsetX             = 0.0f;
  float             m_offsetY             = 0.0f;
  uint32_t          m_texturePagesUsed    = 0;
  uint32_t          m_needsCheck          = 0;   // a used page changed: lay out before the next draw
  float             m_height              = 0.0f;   // pixels
  float             m_width               = 0.0f;
  TYGrowableArray<GXUFONTHYPERLINKINFO> m_hyperlinks;
  TSGrowableArray<NQuillan::CImVector*, 128> m_colorGradients;
  TSGrowableArray<NQuillan::CImVector*, 128> m_shadowGradients;
  int32_t           m_gradientStart       = -1;
  int32_t           m_gradientLength      = -1;
};

// ---- CGxFont -----------------------------------------------------------------------------------
class CGxFont {
public:
                    CGxFont();
                    ~CGxFont();

  int               Initialize      (const char* name, uint32_t flags, float height);
  int               SetDimensions   ();
  void              Refresh         ();
  // Glyph cache
  CHARCODEDESC*     GetCharDesc     (uint32_t code);
  // The placement if there is one, without a use.
  CHARCODEDESC*     FindCharDesc    (uint32_t code) const {
    return code < GXU_ASCII ? m_asciiDescs[code] : m_charDescs.Find(code, HASHKEY_DWORD(code));
  }
  int               RenderGlyph     (GLYPHBITMAPDATA* glyphData, FT_Face face, uint32_t code);
  void              UpdateTextures  ();
  uint32_t          CountTexturePages() const;
  void              InvalidatePage  (uint32_t pageNumber);
  void              ClearGlyphCache ();
  CHARCODEDESC*     NewDesc         (uint32_t code);
  void              DeleteDesc      (CHARCODEDESC* desc);
  GLYPHBITMAPDATA*  FindGlyph       (uint32_t code) const { return m_glyphBitmaps.Find(code, HASHKEY_DWORD(code)); }
  // Advances, pixels of the font's own size
  float             GetGlyphAdvance (uint32_t code) const;
  float             GetGlyphAdvance (const CHARCODEDESC* desc) const { return (float)desc->bitmapData->m_advance * m_pixelsPerUnit; }
  float             GetPairAdvance  (uint32_t first, uint32_t second);
  float             GetFixedPitchAdvance(uint32_t first, uint32_t second);

  TYLink<CGxFont>   m_fontLink;
  TYList<CGxString, &CGxString::m_fontLink> m_strings;
  TYHashTable<GLYPHBITMAPDATA, HASHKEY_DWORD> m_glyphBitmaps;
  TYHashTable<CHARCODEDESC, HASHKEY_DWORD>    m_charDescs;
  TYHashTable<KERNNODE, CKernKey>             m_kernInfo;
  TYList<CHARCODEDESC, &CHARCODEDESC::m_lruLink> m_lru;   // most recently used first
  HFACE             m_faceHandle          = nullptr;
  uint32_t          m_pixelSize           = 0;
  char              m_fontName[GXU_FONT_NAME_SIZE] = {};
  uint32_t          m_cellHeight          = 0;
  int32_t           m_baseline            = 0;
  uint32_t          m_flags               = 0;
  float             m_requestedFontHeight = 0.0f;
  float             m_fontHeight          = 0.0f;
  float             m_pixelsPerUnit       = 0.0f;
  TEXTURECACHE      m_textureCache[GXU_MAX_PAGES];
  // Direct lookups for ASCII: the placements (also in the placement hash) and the proportional
  // pair advances (only here; NaN until asked, allocated at first use).
  CHARCODEDESC*     m_asciiDescs[GXU_ASCII] = {};
  float*            m_asciiPairs          = nullptr;
  // What a measurement may be reused against: the font (never 0, unique for the process) and a
  // count of the changes to its glyph cache (placements, LRU moves, clears, size changes) and of
  // the glyphs that could not be loaded.
  const uint64_t    m_serial;
  uint64_t          m_cacheStamp          = 0;
  uint64_t          m_failedLoads         = 0;

private:
  CHARCODEDESC*     LoadCharDesc    (uint32_t code);
  CHARCODEDESC*     LoadCharDescOnce(uint32_t code);
  float             CalcPairAdvance (uint32_t first, uint32_t second);
  KERNNODE*         FindKern        (uint32_t first, uint32_t second, uint32_t hash);
  CHARCODEDESC*     PlaceGlyph      (GLYPHBITMAPDATA* bitmap);
  CHARCODEDESC*     EvictAndPlace   (GLYPHBITMAPDATA* bitmap);
};

// A placed glyph becomes the most recently used.
inline CHARCODEDESC* CGxFont::GetCharDesc(uint32_t code) {
  CHARCODEDESC* desc = FindCharDesc(code);
  if (!desc)
    return LoadCharDesc(code);
  if (m_lru.Head() != desc) {
    m_lru.Link(desc, STPL_LINK_AFTER, nullptr);
    ++m_cacheStamp;
  }
  return desc;
}

inline float CGxFont::GetPairAdvance(uint32_t first, uint32_t second) {
  if ((first | second) < GXU_ASCII && m_asciiPairs) {
    float value = m_asciiPairs[first * GXU_ASCII + second];
    if (value == value)
      return value;
  }
  return CalcPairAdvance(first, second);
}

// ---- batches -----------------------------------------------------------------------------------
// The pointer keys of the batch and view-matrix hashes.
inline uint32_t GxuFontPointerHash(const void* ptr) {
  uint64_t v = (uint64_t)(uintptr_t)ptr;
  return (uint32_t)(v >> 4) ^ (uint32_t)(v >> 36);
}

struct BATCHEDRENDERFONTDESC : public TYHashObject<BATCHEDRENDERFONTDESC, HASHKEY_LONGLONG> {
  void              Render();
  void              Clear();

  CGxFont*          face = nullptr;
  TYList<CGxString, &CGxString::m_batchLink> m_strings;
};

class CGxStringBatch {
public:
  void              AddString(CGxString* string);
  void              Render();
  void              Clear();

  TYLink<CGxStringBatch> m_batchPoolLink;
  TYHashTable<BATCHEDRENDERFONTDESC, HASHKEY_LONGLONG> m_fontHash;
};

// The cached matrices of one string for batch drawing.
struct STRINGVIEWMATRICES : public TYHashObject<STRINGVIEWMATRICES, HASHKEY_LONGLONG> {
  NQuillan::C44Matrix m_projection;
  NQuillan::C44Matrix m_view;
};

// ---- shared functions ----------------------------------------------------------------------------
FT_Library  GxuFontLibrary                 ();
float       GxuFontScreenPixelWidthRecip   ();

// Tokens. The allowed bytes are what the caller may consume from text on; never 0.
EGxuFontCode GxuFontParseCode              (const char* text, uint32_t* length, NQuillan::CImVector* color,
                                            uint32_t flags, uint32_t* codePoint, uint32_t allowed);
// The inline path for the common plain character.
inline EGxuFontCode GxuFontNextToken(const char* text, uint32_t allowed, uint32_t flags, uint32_t* length,
                                     uint32_t* codePoint, NQuillan::CImVector* color) {
  uint8_t c = (uint8_t)*text;
  if (c < 0x80 && c != '|' && c != '\n') {
    *length    = 1;
    *codePoint = c;
    return GxuCode_Char;
  }
  return GxuFontParseCode(text, length, color, flags, codePoint, allowed);
}
inline bool GxuFontIsGlyphToken(EGxuFontCode code) { return code == GxuCode_Char || code == GxuCode_Bar; }

// Breaking and measuring.
int         GxuFontIsWhiteSpace            (uint32_t code);
int         GxuFontIsBreakAllowed          (uint32_t previous, uint32_t next, uint32_t flags);
uint32_t    GxuFontFindBreakPoint          (const char* text, uint32_t limit, uint32_t flags, const char** nextText);
void        GxuFontCalcLineBreak           (CGxFont* font, const char* text, float height, float blockWidth,
                                            uint32_t* bytes, float* extent, const char** nextLine, uint32_t flags);
void        GxuFontCalcTextExtent          (CGxFont* font, const char* text, uint32_t numBytes, float height,
                                            float* extent, uint32_t flags);
uint32_t    GxuFontCalcMaxCharsWithinWidth (CGxFont* font, const char* text, float height, float width,
                                            uint32_t numBytes, float* extent, uint32_t flags, uint32_t* bytes,
                                            float* positions, uint32_t positionsGuard);

// Pools and lists.
CGxString*  GxuFontNewString               (int putOnLiveList);
IGXUTEXTLINE* GxuFontNewTextLine           ();
TEXTLINETEXTURE* GxuFontNewTextLineTexture ();
void        GxuFontFreeLiveStrings         ();
void        GxuFontFreePools               ();   // strings, lines and page records
STRINGVIEWMATRICES* GxuFontGetViewMatrices (CGxString* string);
STRINGVIEWMATRICES* GxuFontFindViewMatrices(CGxString* string);
void        GxuFontDropViewMatrices        (CGxString* string);
void        GxuFontFreeViewMatrices        ();
TYList<CGxString, &CGxString::m_strLink>& GxuFontLiveStrings();
TYList<CGxFont, &CGxFont::m_fontLink>&    GxuFontFonts();
