// GxuFont: the FreeType library, the screen size, font set-up and the flat interface.
#include "Gxu/IGxuFont.h"

#include "gx/GxApi.h"
#include "YMem.h"
#include "YStr.h"

#include <ft2build.h>
#include FT_MODULE_H

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

// Holds the FreeType library, the cached screen size and the lists of fonts and spare batches, and
// offers them through flat functions that check their arguments and forward to the font, string
// and batch classes. GxuFontInitialize has to run before a font is created, and GxuFontShutdown
// takes everything down again in dependency order. Heights are fractions of the screen height, so
// a new screen size makes each listed font set up its pixel sizes and strings again. The measuring
// functions walk text with the shared line breaker, and the last group reads or writes escape
// codes in plain text.
FT_Library     s_FTLibrary = nullptr;
CRect          s_screenRect;
// Derived from s_screenRect in GxuFontUpdateScreenSize and changed along with it; all are 0 before
// initialisation and after shutdown.
uint32_t       s_screenWidth = 0, s_screenHeight = 0;
float          s_screenWidthRecip = 0.0f, s_screenHeightRecip = 0.0f;
TYList<CGxFont, &CGxFont::m_fontLink>               s_fonts;
TYList<CGxStringBatch, &CGxStringBatch::m_batchPoolLink> s_batchPool;
// A static object, unlike the pooled batches, so shutdown empties it but must not free it.
CGxStringBatch s_immediateBatch;

// ---- FreeType's memory, through the engine's allocator ----------------------------------------
void* FtAlloc(FT_Memory, long size) {
  YASSERTTEXT(size > 0, "size > 0");
  return YMemAlloc((size_t)size, GXUFONT_TAG, __LINE__, 0);
}

void FtFree(FT_Memory, void* block) {
  if (block)
    YMemFree(block, GXUFONT_TAG, __LINE__, 0);
}

// FreeType passes the old size as well, but the engine's allocator needs just the block and the
// new size.
void* FtRealloc(FT_Memory, long, long newSize, void* block) {
  YASSERTTEXT(newSize > 0, "newSize > 0");
  return YMemReAlloc(block, (size_t)newSize, GXUFONT_TAG, __LINE__, 0);
}

// FreeType keeps the pointer to this record for the life of the library, so it needs static
// storage.
FT_MemoryRec_ s_ftMemory = {nullptr, FtAlloc, FtFree, FtRealloc};

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where a plain floor(v +
// 0.5) would give -2.
float RoundHalfAway(double v) { return (float)(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

// The height of two pixels as a fraction of the screen, the floor for font heights: on a
// 600-pixel-high screen 2/600, about 0.0033.
float LeastHeight() { return s_screenHeight ? 2.0f / (float)s_screenHeight : 0.0f; }

void ReportZeroPixels(const CGxFont* font, float height, uint32_t pixels) {
  YDebugPrintf("Error, font %s being created with height %g at screen res of %dx%d which is %d pixels!\n",
               font->m_fontName, (double)height, (int)s_screenWidth, (int)s_screenHeight, (int)pixels);
}

// Prefers a batch handed back through GxuFontDestroyBatch, which has already emptied it.
CGxStringBatch* NewBatch() {
  if (CGxStringBatch* batch = s_batchPool.Head()) {
    s_batchPool.Unlink(batch);
    return batch;
  }
  return new (YMemAlloc(sizeof(CGxStringBatch), GXUFONT_TAG, __LINE__, YMEM_ZEROFILL)) CGxStringBatch;
}

// The object was built by placement new in YMemAlloc memory, so the destructor is called by hand
// and the block goes back to the same allocator.
void FreeFont(CGxFont* font) {
  font->~CGxFont();
  YMemFree(font, GXUFONT_TAG, __LINE__, 0);
}

}  // namespace

// ---- the layer -----------------------------------------------------------------------------------
FT_Library GxuFontLibrary() { return s_FTLibrary; }
float      GxuFontScreenPixelWidthRecip() { return s_screenWidthRecip; }
TYList<CGxFont, &CGxFont::m_fontLink>& GxuFontFonts() { return s_fonts; }

void GxuFontInitialize() {
  // FT_New_Library is used because it accepts a custom allocator. Unlike FT_Init_FreeType it
  // registers no font drivers, hence the separate call for the default modules.
  FT_Error error = FT_New_Library(&s_ftMemory, &s_FTLibrary);
  YASSERTTEXT(!error, "!error");
  YASSERTTEXT(s_FTLibrary, "s_FTLibrary");
  if (s_FTLibrary)
    FT_Add_Default_Modules(s_FTLibrary);
  GxuFontUpdateScreenSize();
}

// Users go before what they use: strings before fonts, fonts before the face layer, and faces
// before the library. FT_Done_Library discards its remaining faces, so closing one after it would
// touch freed memory.
void GxuFontShutdown() {
  GxuFontFreeViewMatrices();
  GxuFontFreeLiveStrings();
  // The loop relies on a destroyed font leaving s_fonts; otherwise Head would return the same font
  // again.
  while (CGxFont* font = s_fonts.Head())
    GxuFontDestroy(&font);
  s_immediateBatch.Clear();
  s_immediateBatch.m_fontHash.Destroy();
  while (CGxStringBatch* batch = s_batchPool.Head()) {
    s_batchPool.Unlink(batch);
    batch->~CGxStringBatch();
    YMemFree(batch, GXUFONT_TAG, __LINE__, 0);
  }
  GxuFontFreePools();
  GxuFontFaceShutdown();
  if (s_FTLibrary)
    FT_Done_Library(s_FTLibrary);
  s_FTLibrary = nullptr;
  // Without this reset, a later initialisation with the same window would find an equal rectangle,
  // return early and leave the sizes at 0.
  s_screenRect   = CRect();
  s_screenWidth  = s_screenHeight = 0;
  s_screenWidthRecip = s_screenHeightRecip = 0.0f;
}

void GxuFontUpdateScreenSize() {
  CRect rect;
  if (!g_theGxDevicePtr || !GxDevWindowRect(&rect))
    rect = CRect();
  // An empty window, or no device at all, is replaced by a fixed rectangle, so that fonts can be
  // set up before there is a real window.
  if (rect.r == rect.l || rect.b == rect.t)
    rect = CRect(0.0f, 0.0f, 480.0f, 640.0f);
  if (rect == s_screenRect)
    return;
  s_screenRect        = rect;
  s_screenWidth       = (uint32_t)(rect.r - rect.l);
  s_screenHeight      = (uint32_t)(rect.b - rect.t);
  s_screenWidthRecip  = s_screenWidth ? 1.0f / (float)s_screenWidth : 0.0f;
  s_screenHeightRecip = s_screenHeight ? 1.0f / (float)s_screenHeight : 0.0f;
  // Comes after all the size values are stored, since Refresh reads them through the pixel
  // conversions.
  for (CGxFont* font = s_fonts.Head(); font; font = s_fonts.Next(font))
    font->Refresh();
}

uint32_t GxuFontScreenPixelWidth() { return s_screenWidth; }
uint32_t GxuFontScreenPixelHeight() { return s_screenHeight; }

// With keepUnits the value passes through unrounded. Otherwise it is a fraction of the screen
// width: 0.5 on 800 pixels gives 400.
float GxuFontWidthToPixels(uint32_t keepUnits, float value) {
  return keepUnits ? value : RoundHalfAway((double)value * s_screenWidth);
}

float GxuFontHeightToPixels(uint32_t keepUnits, float value) {
  return keepUnits ? value : RoundHalfAway((double)value * s_screenHeight);
}

// ---- CGxFont set-up --------------------------------------------------------------------------------
namespace {
std::atomic<uint64_t> s_fontSerials{0};
}

// Serials start at 1, so 0 can stand for no font, and a font built at the address of a freed one
// still gets a new number. Relaxed order suffices because just uniqueness matters.
CGxFont::CGxFont() : m_serial(s_fontSerials.fetch_add(1, std::memory_order_relaxed) + 1) {}

CGxFont::~CGxFont() {
  ClearGlyphCache();
  for (TEXTURECACHE& page : m_textureCache)
    page.Release();
  // Strings can outlive their font. They are detached here and left with a null face, which
  // GxuFontDuplicateString checks for.
  while (CGxString* s = m_strings.Head()) {
    m_strings.Unlink(s);
    s->m_currentFace = nullptr;
  }
  m_glyphBitmaps.Destroy();
  m_charDescs.Destroy();
  m_kernInfo.Destroy();
  if (m_faceHandle)
    GxuFontFaceClose(m_faceHandle);
  m_faceHandle = nullptr;
}

// Returns 0 when the face cannot be opened or sized, and GxuFontCreate then frees the font. An
// earlier face is closed first, so the method can run again on the same object.
int CGxFont::Initialize(const char* name, uint32_t flags, float height) {
  YStrCopy(m_fontName, name, sizeof m_fontName);
  m_requestedFontHeight = height;
  m_fontHeight          = std::max(height, LeastHeight());
  uint32_t pixels       = (uint32_t)GxuFontHeightToPixels(0, m_fontHeight);
  // A preliminary size with its own cap, enough to report a font of zero pixels. Once the face is
  // open, SetDimensions computes the size anew with a different cap.
  m_pixelSize           = std::min(pixels, GXU_CREATE_PIXEL_SIZE);
  if (!m_pixelSize)
    ReportZeroPixels(this, height, m_pixelSize);
  if (m_faceHandle)
    GxuFontFaceClose(m_faceHandle);
  m_faceHandle = nullptr;
  ClearGlyphCache();
  m_flags      = flags;
  m_faceHandle = GxuFontFaceCreate(name, s_FTLibrary);
  if (!m_faceHandle)
    return 0;
  return SetDimensions();
}

int CGxFont::SetDimensions() {
  ++m_cacheStamp;
  // Starts from the requested height and not from the last result, so a height raised on a small
  // screen drops back when the screen grows.
  m_fontHeight    = std::max(m_requestedFontHeight, LeastHeight());
  uint32_t pixels = (uint32_t)GxuFontHeightToPixels(0, m_fontHeight);
  m_pixelSize     = std::min(pixels, GXU_MAX_PIXEL_SIZE);
  if (!m_pixelSize)
    ReportZeroPixels(this, m_requestedFontHeight, m_pixelSize);
  if (!YASSERTTEXT(m_faceHandle, "m_faceHandle"))
    return 0;
  FT_Face face = GxuFontFaceGetFace(m_faceHandle);
  if (!YASSERTTEXT(face, "theFace"))
    return 0;
  double ascender  = face->ascender;
  double descender = std::fabs((double)face->descender);
  // Splits the pixel size in the ratio of ascender to descender: 800 and -200 at 20 pixels put the
  // baseline at 16. The sum is tested first to avoid dividing by zero.
  m_baseline       = ascender + descender > 0 ? (int32_t)RoundHalfAway(ascender / (ascender + descender) * m_pixelSize) : 0;
  // Room for the outline above and below. A thick outline carries both flags, so 20 pixels become
  // a cell of 24.
  m_cellHeight     = m_pixelSize + ((m_flags & EGxFontFlags_Outline) ? 2 : 0) + ((m_flags & EGxFontFlags_ThickOutline) ? 2 : 0);
  // A face without outlines has no design units to scale.
  if (!m_pixelSize || !face->units_per_EM || !FT_IS_SCALABLE(face))
    return 0;
  FT_Error error  = FT_Set_Pixel_Sizes(face, m_pixelSize, 0);
  // Read after FT_Set_Pixel_Sizes, which fills in x_ppem. At 20 pixels and 2000 units per em, one
  // design unit is 0.01 pixel.
  m_pixelsPerUnit = (float)face->size->metrics.x_ppem / (float)face->units_per_EM;
  YASSERTTEXT(m_pixelsPerUnit != 0.0f, "m_pixelsPerUnit != 0.0f");
  return error == 0;
}

// After a screen size change: the cache goes, the sizes and the strings are set up again.
void CGxFont::Refresh() {
  YASSERTTEXT(m_faceHandle, "m_faceHandle");
  ClearGlyphCache();
  int success = SetDimensions();
  YASSERTTEXT(success, "success");
  // A failed set-up is just reported; the strings are refreshed either way, and after it, so that
  // they see the new font size.
  for (CGxString* s = m_strings.Head(); s; s = m_strings.Next(s))
    s->RefreshHeight();
}

// ---- fonts ---------------------------------------------------------------------------------------
int GxuFontCreate(const char* name, CGxFont** font, float fontHeight, uint32_t flags) {
  YPARAMCHECK(name, "name");
  YPARAMCHECK(*name, "*name");
  YPARAMCHECK((fontHeight < 1.0f) && (fontHeight > 0), "( fontHeight < 1.0f ) && ( fontHeight > 0 )");
  YASSERTTEXT(s_FTLibrary, "s_FTLibrary");
  CGxFont* newFace = new (YMemAlloc(sizeof(CGxFont), GXUFONT_TAG, __LINE__, YMEM_ZEROFILL)) CGxFont;
  YASSERTTEXT(newFace, "newFace");
  s_fonts.Link(newFace, STPL_LINK_AFTER, nullptr);
  // These implications make later tests simpler: the cell height in SetDimensions, for one, adds
  // the thick outline's margin on top of the plain one.
  if (flags & EGxFontFlags_ThickOutline)
    flags |= EGxFontFlags_Outline;
  if (flags & EGxFontFlags_Monochrome)
    flags |= EGxFontFlags_Hinted;
  // The font is already in s_fonts at this point, so failure has to go through FreeFont, whose
  // destructor also cleans up a half-built font.
  if (!newFace->Initialize(name, flags, fontHeight)) {
    FreeFont(newFace);
    *font = nullptr;
    return 0;
  }
  *font = newFace;
  return 1;
}

void GxuFontDestroy(CGxFont** font) {
  if (!font)
    return;
  if (*font)
    FreeFont(*font);
  *font = nullptr;
}

float GxuFontGetFontHeight(const CGxFont* font) {
  YPARAMCHECK(font, "font");
  YASSERTTEXT(font->m_cellHeight, "font->m_cellHeight");
  YASSERTTEXT(font->m_cellHeight <= GXU_MAX_CELL_HEIGHT, "font->m_cellHeight <= 32");
  // Gives the height really used, after rounding and capping: a request of 0.0255 on 600 pixels
  // becomes 15 pixels, if the cap allows, and reads back as 0.025.
  return (float)font->m_pixelSize * s_screenHeightRecip;
}

const char* GxuFontGetFontName(const CGxFont* font) {
  if (!font)
    return nullptr;
  if (!YASSERTTEXT(font->m_faceHandle, "m_faceHandle"))
    return nullptr;
  return GxuFontFaceGetName(font->m_faceHandle);
}

uint32_t GxuFontGetFontFlags(const CGxFont* font) { return font ? font->m_flags : 0; }

// ---- strings -------------------------------------------------------------------------------------
int GxuFontCreateString(CGxFont* font, const char* text, float fontHeight, const C3Vector* position,
                        float blockWidth, float blockHeight, float spacing, CGxString** string,
                        uint32_t vertJustification, uint32_t horzJustification, uint32_t flags,
                        const CImVector* color, float) {
  YPARAMCHECK(font, "face");
  YPARAMCHECK(text, "text");
  YPARAMCHECK(fontHeight || (flags & EGxStringFlags_FixedSize),
              "fontHeight || ( flags & EGxStringFlags_FixedSize )");
  YPARAMCHECK(blockWidth, "blockWidth");
  YPARAMCHECK(blockHeight, "blockHeight");
  YPARAMCHECK(vertJustification < GxVJ_Last, "vertJustification < GxVJ_Last");
  YPARAMCHECK(horzJustification < GxHJ_Last, "horzJustification < GxHJ_Last");
  YPARAMCHECK(string, "string");
  // Drop shadows are silently switched off for strings in world space and for outlined fonts; the
  // caller gets no error.
  if (flags & EGxStringFlags_WorldSpace)
    flags &= ~EGxStringFlags_DropShadow;
  if (font->m_flags & (EGxFontFlags_Outline | EGxFontFlags_ThickOutline))
    flags &= ~EGxStringFlags_DropShadow;
  CGxString* s = GxuFontNewString(1);
  // A missing position becomes a default vector and a missing colour opaque white. The last float
  // parameter is unnamed and has no effect.
  s->Initialize(text, font, position ? *position : C3Vector(), blockWidth, blockHeight, spacing, vertJustification,
                horzJustification, flags, color ? *color : CImVector(0xFFFFFFFFu), fontHeight);
  *string = s;
  return 1;
}

void GxuFontDestroyString(CGxString** string) {
  if (!string || !*string)
    return;
  (*string)->Release();
  *string = nullptr;
}

// Rebuilds the string from its stored creation values. Shadow colour, shadow offset and gradient
// are not passed on. A string whose font is gone yields null.
CGxString* GxuFontDuplicateString(CGxString* string) {
  if (!string || !string->m_currentFace || !string->m_text)
    return nullptr;
  CGxString* copy = nullptr;
  GxuFontCreateString(string->m_currentFace, string->m_text, string->m_requestedFontHeight, &string->m_position,
                      string->m_blockWidth, string->m_blockHeight, string->m_spacing, &copy, string->m_vertJust,
                      string->m_horzJust, string->m_flags, &string->m_color, 1.0f);
  return copy;
}

int GxuFontSetStringColor(CGxString* string, CImVector color) {
  YPARAMCHECK(string, "string");
  string->SetColor(color);
  return 1;
}

void GxuFontSetStringPosition(CGxString* string, const C3Vector* position) {
  YPARAMCHECK(string, "string");
  if (position)
    string->SetPosition(*position);
}

// Either pointer may be null to keep the present colour or offset. Strings in world space are left
// alone, matching the flag removed at creation.
void GxuFontSetStringShadow(CGxString* string, const CImVector* color, const C2Vector* offset) {
  if (!string || (string->m_flags & EGxStringFlags_WorldSpace))
    return;
  string->SetShadow(color ? *color : string->m_shadowColor, offset ? *offset : string->m_shadowOffset);
}

void GxuFontClearStringShadow(CGxString* string) {
  if (string)
    string->m_flags &= ~EGxStringFlags_DropShadow;
}

int GxuFontSetStringGradient(CGxString* string, int32_t start, int32_t length) {
  return string ? string->SetGradient(start, length) : -1;
}

float GxuFontGetStringHeight(const CGxString* string) { return string ? string->m_height : 0.0f; }

int GxuFontGetStringWidth(const CGxString* string, float* width) {
  if (!string)
    return 0;
  if (!YASSERTTEXT(width, "width"))
    return 0;
  *width = string->m_width;
  return 1;
}

int GxuFontQueryStringHeight(const CGxString* string, float* height) {
  if (!string)
    return 0;
  if (!YASSERTTEXT(height, "height"))
    return 0;
  *height = string->m_height;
  return 1;
}

// The records stay owned by the string, so the pointer must not be used after the string is
// released or its links are rebuilt. When the result is 0, *records is not written.
uint32_t GxuFontGetStringHyperlinks(const CGxString* string, const GXUFONTHYPERLINKINFO** records) {
  if (!string || !string->m_hyperlinks.Count() || !s_screenWidth || !s_screenHeight || !records)
    return 0;
  *records = string->m_hyperlinks.Data();
  return string->m_hyperlinks.Count();
}

void GxuFontRenderString(CGxString* string) {
  if (string)
    string->RenderImmediate();
}

void GxuFontRenderStringWithMatrix(CGxString* string, const C44Matrix* world) {
  if (string && world)
    string->RenderWithMatrix(*world);
}

int GxuFontDrawText(CGxFont* font, const char* text, float textHeight, const C3Vector* position, CImVector color,
                    float blockWidth, float blockHeight, uint32_t vertJustification, uint32_t horzJustification,
                    uint32_t flags, float spacing) {
  YPARAMCHECK(textHeight || (flags & EGxStringFlags_FixedSize),
              "textHeight || ( flags & EGxStringFlags_FixedSize )");
  YPARAMCHECK(font, "font");
  YPARAMCHECK(text, "text");
  // The string lives for this one call: it is laid out, drawn at once and released. Unlike
  // GxuFontCreateString, the flags go through as given, drop shadow included.
  CGxString* s = GxuFontNewString(0);
  s->Initialize(text, font, position ? *position : C3Vector(), blockWidth, blockHeight, spacing, vertJustification,
                horzJustification, flags, color, textHeight);
  s->RenderImmediate();
  s->Release();
  return 1;
}

// ---- batches -------------------------------------------------------------------------------------
CGxStringBatch* GxuFontCreateBatch() { return NewBatch(); }

int GxuFontAddToBatch(CGxStringBatch* batch, CGxString* string) {
  if (!batch || !string)
    return 0;
  batch->AddString(string);
  return 1;
}

int GxuFontRemoveFromBatch(CGxString* string) {
  if (!string)
    return 0;
  // The list link sits in the string itself, so the batch need not be named.
  string->m_batchLink.Unlink();
  return 1;
}

int GxuFontRenderBatch(CGxStringBatch* batch) {
  if (!batch)
    return 0;
  batch->Render();
  return 1;
}

int GxuFontClearBatch(CGxStringBatch* batch) {
  if (!batch)
    return 0;
  batch->Clear();
  return 1;
}

int GxuFontDestroyBatch(CGxStringBatch* batch) {
  if (!batch)
    return 0;
  batch->Clear();
  // The batch is kept for reuse and its memory is freed at shutdown. The caller must drop its
  // pointer, since the next GxuFontCreateBatch may hand out the same object.
  s_batchPool.Link(batch, STPL_LINK_AFTER, nullptr);
  return 1;
}

int GxuFontAddToImmediateBatch(CGxString* string) {
  if (!string)
    return 0;
  s_immediateBatch.AddString(string);
  return 1;
}

void GxuFontRenderImmediateBatch() {
  s_immediateBatch.Render();
  // Emptied after drawing, so strings have to be added again for each render.
  s_immediateBatch.Clear();
}

// ---- measuring -----------------------------------------------------------------------------------
void GxuFontGetTextExtent(CGxFont* font, const char* text, uint32_t numBytes, float fontHeight, float* extent, float,
                          uint32_t flags) {
  GxuFontCalcTextExtent(font, text, numBytes, fontHeight, extent, flags);
}

uint32_t GxuFontGetMaxCharsWithinWidth(CGxFont* font, const char* text, float fontHeight, float width,
                                       uint32_t numBytes, float* extent, float, uint32_t flags) {
  return GxuFontCalcMaxCharsWithinWidth(font, text, fontHeight, width, numBytes, extent, flags, nullptr, nullptr, 0);
}

uint32_t GxuFontGetMaxTrailingCharsWithinWidth(CGxFont* font, const char* text, float fontHeight, float width,
                                               uint32_t numBytes, float* extent, float, uint32_t flags) {
  YASSERTTEXT(font, "font");
  if (!font || !text || !*text || !numBytes || width == 0.0f)
    return 0;
  numBytes = (uint32_t)strnlen(text, numBytes);
  // Every character takes a byte at least: one position per byte is always enough.
  TYGrowableArray<float> positions;
  positions.SetCount(numBytes);
  float    total = 0.0f;
  // The large width stands in for no limit, so that one pass measures the whole text and records a
  // position for each character.
  uint32_t n = GxuFontCalcMaxCharsWithinWidth(font, text, fontHeight, 10000.0f, numBytes, &total, flags, nullptr,
                                              positions.Data(), numBytes);
  if (extent)
    *extent = total;
  if (total <= width)
    return n;
  for (uint32_t i = 0; i < n; ++i)
    if (positions.Data()[i] > total - width) {
      if (extent)
        *extent = total - positions.Data()[i];
      return n - i;
    }
  // Not even the last character fits, so both the extent and the count are 0.
  if (extent)
    *extent = 0.0f;
  return 0;
}

void GxuFontBreakLine(CGxFont* font, const char* text, float fontHeight, float blockWidth, int32_t* lineBytes,
                      float* extent, const char** nextLine, float, uint32_t flags) {
  YPARAMCHECK(font, "face");
  YPARAMCHECK(text, "text");
  // The results go through locals because the caller may leave out any of the three outputs.
  uint32_t    bytes = 0;
  float       width = 0.0f;
  const char* next  = nullptr;
  GxuFontCalcLineBreak(font, text, fontHeight, blockWidth, &bytes, &width, &next, flags);
  if (lineBytes)
    *lineBytes = (int32_t)bytes;
  if (extent)
    *extent = width;
  if (nextLine)
    *nextLine = next;
}

namespace {

// A newline at the text (a character or a code), or 0.
uint32_t NewlineLength(const char* text, uint32_t flags) {
  // Two bytes of lookahead are enough for a newline character or a two-character code, and strnlen
  // keeps the parser from reading past the terminator.
  uint32_t len, code;
  return GxuFontNextToken(text, (uint32_t)strnlen(text, 2), flags, &len, &code, nullptr) == GxuCode_Newline ? len : 0;
}

// The start of the line after the one at text. A block narrower than one glyph makes no
// progress: the character then stands on a line of its own.
const char* NextLine(CGxFont* font, const char* text, float height, float blockWidth, uint32_t flags) {
  float       extent = 0.0f;
  const char* next   = nullptr;
  GxuFontBreakLine(font, text, height, blockWidth, nullptr, &extent, &next, 0.0f, flags);
  if (next == text) {
    uint32_t bytes = 0;
    UTF8DecodeChar(text, &bytes);
    // Steps over the whole UTF-8 character, and by one byte at least, so that the loops calling
    // this cannot stand still.
    next = text + std::max<uint32_t>(bytes, 1);
  }
  return next;
}

}  // namespace

float GxuFontGetWrappedTextHeight(CGxFont* font, const char* text, float fontHeight, float blockWidth, float spacing,
                                  uint32_t flags) {
  YPARAMCHECK(font, "face");
  YPARAMCHECK(text, "text");
  if (flags & EGxStringFlags_FixedSize)
    fontHeight = GxuFontGetFontHeight(font);
  uint32_t lines = 0;
  for (const char* p = text; p && *p;) {
    ++lines;
    if (uint32_t newline = NewlineLength(p, flags))
      p += newline;
    else
      p = NextLine(font, p, fontHeight, blockWidth, flags);
    if (flags & EGxStringFlags_SingleLine)
      break;
  }
  if (!lines)
    return 0.0f;
  // Spacing lies between lines, not after the last: three lines of 0.02 with spacing 0.005 make
  // 0.01 + 0.06 = 0.07.
  return (float)(lines - 1) * spacing + (float)lines * fontHeight;
}

uint32_t GxuFontGetLineOffsets(CGxFont* font, const char* text, uint32_t numBytes, float fontHeight, float blockWidth,
                               uint32_t* offsets, uint32_t maxOffsets, float, uint32_t flags) {
  YASSERTTEXT(font, "font");
  YASSERTTEXT(maxOffsets, "outputListElements");
  if (!font || !text || !*text || !numBytes || fontHeight == 0.0f || blockWidth == 0.0f)
    return 0;
  numBytes = (uint32_t)strnlen(text, numBytes);
  if (flags & EGxStringFlags_FixedSize)
    fontHeight = GxuFontGetFontHeight(font);
  uint32_t    index = 0;
  const char* end   = text + numBytes;
  for (const char* p = text; p && p < end && *p; ++index) {
    // Lines beyond maxOffsets are still counted, so the result can exceed the number of offsets
    // written. Passing null offsets just counts.
    if (offsets && index < maxOffsets)
      offsets[index] = (uint32_t)(p - text);
    if (uint32_t newline = NewlineLength(p, flags))
      p += newline;
    else
      p = NextLine(font, p, fontHeight, blockWidth, flags);
  }
  // A final newline character opens one more, empty line that starts at the end of the text.
  // numBytes is at least 1 here, because empty text returned earlier.
  if (text[numBytes - 1] == '\n') {
    if (offsets && index < maxOffsets)
      offsets[index] = numBytes;
    return index + 1;
  }
  return index;
}

// ---- escape-code utilities -----------------------------------------------------------------------
const char* GxuFontStripCodes(const char* text, uint32_t numBytes, uint32_t mask, char* buffer, uint32_t bufferSize) {
  YASSERTTEXT(buffer, "buffer");
  YASSERTTEXT(bufferSize, "bufferSize");
  if (!buffer || !bufferSize)
    return text;
  buffer[0] = 0;
  if (!text || !*text || !numBytes) {
    YStrPrintf(buffer, bufferSize, "%s", text ? text : "");
    return text;
  }
  uint32_t    written = 0;
  const char* end     = text + strnlen(text, numBytes);
  for (const char* p = text; p < end;) {
    uint32_t     len, code;
    EGxuFontCode token = GxuFontParseCode(p, &len, nullptr, 0, &code, (uint32_t)(end - p));
    const char*  out   = p;
    uint32_t     outLen = len;
    // The mask bits select what is removed. Codes that stay are copied as written, except three
    // kinds that are rewritten: a newline code becomes a real line end, an escaped bar a single
    // one, and a link end the short form.
    bool         drop   = false;
    switch (token) {
      case GxuCode_Color:
      case GxuCode_ColorRestore:
        drop = mask & EGxStringFlags_NoColorCodes;
        break;
      case GxuCode_HyperlinkStart:
        drop = mask & EGxStringFlags_NoHyperlinks;
        break;
      case GxuCode_Newline:
        drop = mask & EGxStringFlags_NoNewlineCodes;
        out = "\n", outLen = 1;
        break;
      case GxuCode_Bar:
        drop = mask & EGxStringFlags_NoEscapeCodes;
        out = "|", outLen = 1;
        break;
      case GxuCode_HyperlinkEnd:
        drop = mask & EGxStringFlags_NoHyperlinks;
        out = "|h", outLen = 2;
        break;
      case GxuCode_Char:
        break;
    }
    p += len;
    if (drop)
      continue;
    // Stops before a token that does not fit whole, so no code or multi-byte character is cut, and
    // keeps one byte for the terminator: a buffer of 4 holds at most 3 bytes.
    if (written + outLen >= bufferSize)
      break;
    memcpy(buffer + written, out, outLen);
    written += outLen;
  }
  buffer[written] = 0;
  return buffer;
}

// Finds the colour still in force at the end of the text. Colours do not nest: after two colour
// codes a single restore ends both and the result is 0, with *color untouched.
int GxuFontGetEndColor(const char* text, uint32_t numBytes, CImVector* color) {
  if (!text || !*text || !numBytes)
    return 0;
  bool        active = false;
  CImVector   last;
  const char* end = text + strnlen(text, numBytes);
  for (const char* p = text; p < end;) {
    uint32_t     len, code;
    CImVector    codeColor;
    EGxuFontCode token = GxuFontParseCode(p, &len, &codeColor, 0, &code, (uint32_t)(end - p));
    p += len;
    if (token == GxuCode_Color) {
      active = true;
      last   = codeColor;
    } else if (token == GxuCode_ColorRestore) {
      active = false;
    }
  }
  if (active && color)
    *color = last;
  return active;
}

int GxuFontFormatColorCode(char* buffer, uint32_t bufferSize, const CImVector* color) {
  // The code takes 10 characters plus the terminator, so 11 bytes are the least. Opaque red gives
  // |Cffff0000, alpha first.
  if (!buffer || bufferSize <= 10 || !color)
    return 0;
  snprintf(buffer, bufferSize, "|C%2.2x%2.2x%2.2x%2.2x", color->a, color->r, color->g, color->b);
  return 1;
}
