// GxuFont: the font system's flat interface. Fonts are TrueType faces at one pixel size with
// one set of flags; strings are texts laid out into drawable lines; batches draw many strings
// at once, font by font and page by page. Heights are fractions of the screen height and
// extents fractions of the screen width, except for world-space strings, which keep the
// caller's units. Texts are UTF-8 and may carry escape codes introduced by a bar: colours
// ("|cAARRGGBB", "|r"), a newline ("|n"), hyperlinks ("|Hdata|htext|h") and an escaped bar
// ("||").
//
// Argument checks are fatal parameter errors naming the failed expression. Main thread only.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"

#include <cstdint>

// ---- font flags ------------------------------------------------------------------------------
enum EGxFontFlags : uint32_t {
  EGxFontFlags_Outline      = 0x01,   // dark ring around the glyphs; the cell grows by 2 pixels
  EGxFontFlags_Hinted       = 0x02,   // glyphs are loaded with hinting
  EGxFontFlags_Filtered     = 0x04,   // linear filter on the glyph pages
  EGxFontFlags_ThickOutline = 0x08,   // second ring; implies the outline
  EGxFontFlags_Monochrome   = 0x10,   // 1 bit per pixel; implies hinting
};

// ---- string flags ----------------------------------------------------------------------------
enum EGxStringFlags : uint32_t {
  EGxStringFlags_DropShadow     = 0x0001,   // a shadow copy in the shadow colour, drawn first
  EGxStringFlags_SingleLine     = 0x0002,   // only the first line
  EGxStringFlags_FixedSize      = 0x0004,   // the font's own height instead of the string's
  EGxStringFlags_UniformColor   = 0x0008,   // vertices carry no colour
  EGxStringFlags_FixedPitch     = 0x0010,   // glyphs measured as square cells
  EGxStringFlags_UnscaledOffset = 0x0020,   // the placement offset is not scaled by the viewport
  EGxStringFlags_BreakAnywhere  = 0x0040,   // a line may break after any character
  EGxStringFlags_WorldSpace     = 0x0080,   // 3-D text in the caller's units, no pixel snapping
  EGxStringFlags_NoColorCodes   = 0x0100,   // colour codes are text
  EGxStringFlags_NoNewlineCodes = 0x0200,   // "|n" is text (the newline character still breaks)
  EGxStringFlags_NoHyperlinks   = 0x0400,   // hyperlink codes are text
  EGxStringFlags_NoEscapeCodes  = 0x0800,   // every bar is text
  EGxStringFlags_Gradient       = 0x1000,   // an alpha gradient is active
};

// ---- justification ---------------------------------------------------------------------------
enum EGxFontVJusts { GxVJ_Top = 0, GxVJ_Middle = 1, GxVJ_Bottom = 2, GxVJ_Last = 3 };
enum EGxFontHJusts { GxHJ_Left = 0, GxHJ_Center = 1, GxHJ_Right = 2, GxHJ_Last = 3 };

// ---- tokens of a text ------------------------------------------------------------------------
enum EGxuFontCode {
  GxuCode_Color          = 0,   // "|c" or "|C" and eight hexadecimal digits AARRGGBB
  GxuCode_ColorRestore   = 1,   // "|r"
  GxuCode_Newline        = 2,   // the newline character, or "|n"
  GxuCode_Bar            = 3,   // "||"
  GxuCode_HyperlinkStart = 4,   // "|H", the link data, "|h"
  GxuCode_HyperlinkEnd   = 5,   // "|h"
  GxuCode_Char           = 6,   // any other character, or a bar that starts no code
};

// ---- types -----------------------------------------------------------------------------------
// One rectangle of a hyperlink on one line, in the string's layout frame (y up, the first line's
// top at 0) as fractions of the screen; the caller adds the string's placement.
struct GXUFONTHYPERLINKINFO {
  float             top;
  float             left;
  float             bottom;
  float             right;
  const char*       link;          // into the string's own text, at the link data
  uint32_t          linkLength;    // bytes of the link data
};

class CGxFont;
class CGxString;
class CGxStringBatch;

// ---- the layer -------------------------------------------------------------------------------
void        GxuFontInitialize                    ();
void        GxuFontShutdown                      ();
// Reads the device's window rectangle (640 x 480 when it is empty); on a change every font and
// every string is set up again for the new size.
void        GxuFontUpdateScreenSize              ();
uint32_t    GxuFontScreenPixelWidth              ();
uint32_t    GxuFontScreenPixelHeight             ();
// keepUnits (a string's world-space bit): the value as it is; otherwise the value times the
// screen's pixel width or height, rounded half away from zero.
float       GxuFontWidthToPixels                 (uint32_t keepUnits, float value);
float       GxuFontHeightToPixels                (uint32_t keepUnits, float value);

// ---- fonts -----------------------------------------------------------------------------------
// 1 and the font in *font, or 0 and null (the file cannot be read, is no face, or has no Unicode
// character map). 0 < fontHeight < 1.
int         GxuFontCreate                        (const char* name, CGxFont** font, float fontHeight, uint32_t flags);
void        GxuFontDestroy                       (CGxFont** font);
float       GxuFontGetFontHeight                 (const CGxFont* font);
const char* GxuFontGetFontName                   (const CGxFont* font);
uint32_t    GxuFontGetFontFlags                  (const CGxFont* font);

// ---- strings ---------------------------------------------------------------------------------
// The scale is accepted and ignored.
int         GxuFontCreateString                  (CGxFont* font, const char* text, float fontHeight,
                                                  const NQuillan::C3Vector* position, float blockWidth,
                                                  float blockHeight, float spacing, CGxString** string,
                                                  uint32_t vertJustification, uint32_t horzJustification,
                                                  uint32_t flags, const NQuillan::CImVector* color, float scale);
void        GxuFontDestroyString                 (CGxString** string);
CGxString*  GxuFontDuplicateString               (CGxString* string);
int         GxuFontSetStringColor                (CGxString* string, NQuillan::CImVector color);
void        GxuFontSetStringPosition             (CGxString* string, const NQuillan::C3Vector* position);
void        GxuFontSetStringShadow               (CGxString* string, const NQuillan::CImVector* color,
                                                  const NQuillan::C2Vector* offset);
void        GxuFontClearStringShadow             (CGxString* string);
// -1 for a null string; 2 when either value is negative or nothing was faded; 0 when unchanged.
int         GxuFontSetStringGradient             (CGxString* string, int32_t start, int32_t length);
float       GxuFontGetStringHeight               (const CGxString* string);   // pixels
int         GxuFontGetStringWidth                (const CGxString* string, float* width);
int         GxuFontQueryStringHeight             (const CGxString* string, float* height);
uint32_t    GxuFontGetStringHyperlinks           (const CGxString* string, const GXUFONTHYPERLINKINFO** records);
void        GxuFontRenderString                  (CGxString* string);
void        GxuFontRenderStringWithMatrix        (CGxString* string, const NQuillan::C44Matrix* world);
// Lays the text out into a temporary string and draws it as GxuFontRenderString does.
int         GxuFontDrawText                      (CGxFont* font, const char* text, float textHeight,
                                                  const NQuillan::C3Vector* position, NQuillan::CImVector color,
                                                  float blockWidth, float blockHeight, uint32_t vertJustification,
                                                  uint32_t horzJustification, uint32_t flags, float spacing);

// ---- batches ---------------------------------------------------------------------------------
CGxStringBatch* GxuFontCreateBatch               ();
int         GxuFontAddToBatch                    (CGxStringBatch* batch, CGxString* string);
int         GxuFontRemoveFromBatch               (CGxString* string);
int         GxuFontRenderBatch                   (CGxStringBatch* batch);
int         GxuFontClearBatch                    (CGxStringBatch* batch);
int         GxuFontDestroyBatch                  (CGxStringBatch* batch);
int         GxuFontAddToImmediateBatch           (CGxString* string);
void        GxuFontRenderImmediateBatch          ();

// ---- measuring (the ignored argument keeps its place) ----------------------------------------
void        GxuFontGetTextExtent                 (CGxFont* font, const char* text, uint32_t numBytes, float fontHeight,
                                                  float* extent, float ignored, uint32_t flags);
uint32_t    GxuFontGetMaxCharsWithinWidth        (CGxFont* font, const char* text, float fontHeight, float width,
                                                  uint32_t numBytes, float* extent, float ignored, uint32_t flags);
uint32_t    GxuFontGetMaxTrailingCharsWithinWidth(CGxFont* font, const char* text, float fontHeight, float width,
                                                  uint32_t numBytes, float* extent, float ignored, uint32_t flags);
// The first line within the block width: its bytes (when asked), its extent and the start of the
// next line (null when the whole rest fits).
void        GxuFontBreakLine                     (CGxFont* font, const char* text, float fontHeight, float blockWidth,
                                                  int32_t* lineBytes, float* extent, const char** nextLine,
                                                  float ignored, uint32_t flags);
float       GxuFontGetWrappedTextHeight          (CGxFont* font, const char* text, float fontHeight, float blockWidth,
                                                  float spacing, uint32_t flags);
// The byte offset of every line start, at most maxOffsets of them; returns the number of lines.
uint32_t    GxuFontGetLineOffsets                (CGxFont* font, const char* text, uint32_t numBytes, float fontHeight,
                                                  float blockWidth, uint32_t* offsets, uint32_t maxOffsets,
                                                  float ignored, uint32_t flags);

// ---- escape-code utilities -------------------------------------------------------------------
// The code at the start of text (which is not empty) and its length in bytes, never beyond the
// terminator or `allowed` bytes. Flags 0x100, 0x200, 0x400 and 0x800 switch the colour, line-break,
// hyperlink and bar codes off; a malformed code is a bar character of length 1.
EGxuFontCode GxuFontNextCode                     (const char* text, uint32_t allowed, uint32_t* length, uint32_t flags);
// Copies the text without the codes whose flags are in the mask; always terminated.
const char* GxuFontStripCodes                    (const char* text, uint32_t numBytes, uint32_t mask, char* buffer,
                                                  uint32_t bufferSize);
// Whether a colour code is still in effect at the end of the text; then stores its colour.
int         GxuFontGetEndColor                   (const char* text, uint32_t numBytes, NQuillan::CImVector* color);
// "|Caarrggbb" into a buffer of at least 11 bytes; 0 when it is smaller.
int         GxuFontFormatColorCode               (char* buffer, uint32_t bufferSize, const NQuillan::CImVector* color);
