// TextBlock: fonts and laid-out strings in interface units (the screen 0.8 wide and 0.6 high)
// over the font layer, which works in normalized units (0 to 1 across the screen). Lengths are
// converted on the way in (x times 1.25, y divided by 0.6) and back on the way out (x times 0.8,
// y times 0.6); heights are y values and widths x values. A font is cached by (face file, flags,
// height) and shared by every caller asking for the same combination; the cache never evicts:
// an entry leaves when its last reference is closed (HandleClose). Text blocks are handles too.
// Null handles, texts and outputs are fatal parameter errors. Main thread only.
#pragma once

#include "Base/Handle.h"
#include "Gxu/GxuFont.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C3Vector.h"
#include "Quillan/CImVector.h"
#include "stpl.h"

#include <cstddef>
#include <cstdint>

// ---- text block font flags ---------------------------------------------------------------------
constexpr uint32_t TEXTBLOCK_FONT_OUTLINE       = 0x01;
constexpr uint32_t TEXTBLOCK_FONT_HINTED        = 0x02;
constexpr uint32_t TEXTBLOCK_FONT_THICKOUTLINE  = 0x04;
constexpr uint32_t TEXTBLOCK_FONT_MONOCHROME    = 0x08;

// ---- text block string flags -------------------------------------------------------------------
constexpr uint32_t TEXTBLOCK_JUSTIFY_LEFT       = 0x01;
constexpr uint32_t TEXTBLOCK_JUSTIFY_CENTER     = 0x02;
constexpr uint32_t TEXTBLOCK_JUSTIFY_RIGHT      = 0x04;
constexpr uint32_t TEXTBLOCK_JUSTIFY_TOP        = 0x08;
constexpr uint32_t TEXTBLOCK_JUSTIFY_MIDDLE     = 0x10;
constexpr uint32_t TEXTBLOCK_JUSTIFY_BOTTOM     = 0x20;
constexpr uint32_t TEXTBLOCK_SINGLELINE         = 0x40;
constexpr uint32_t TEXTBLOCK_UNSCALEDOFFSET     = 0x80;
constexpr uint32_t TEXTBLOCK_DROPSHADOW         = 0x100;
constexpr uint32_t TEXTBLOCK_FIXEDSIZE          = 0x200;
constexpr uint32_t TEXTBLOCK_UNIFORMCOLOR       = 0x400;
constexpr uint32_t TEXTBLOCK_FIXEDPITCH         = 0x800;
constexpr uint32_t TEXTBLOCK_BREAKANYWHERE      = 0x1000;
constexpr uint32_t TEXTBLOCK_NOCOLORCODES       = 0x2000;
constexpr uint32_t TEXTBLOCK_NONEWLINECODES     = 0x4000;
constexpr uint32_t TEXTBLOCK_NOHYPERLINKS       = 0x8000;
constexpr uint32_t TEXTBLOCK_NOESCAPECODES      = 0x10000;

// ---- types ---------------------------------------------------------------------------------------
// The key of a cached font: its own copy of "%s-%d-%f" (face file, flags, normalized height),
// matched case-sensitively; the hash ignores case.
class CTextBlockFontKey {
public:
                    CTextBlockFontKey()                          = default;
                    CTextBlockFontKey(const CTextBlockFontKey&)  = delete;
                    ~CTextBlockFontKey();
  CTextBlockFontKey& operator=(const char* key);
  bool              operator==(const char* key) const;
  const char*       GetString() const { return m_str; }

private:
  char*             m_str = nullptr;
};

class FONTHASHOBJ : public CHandleObject, public TYHashObject<FONTHASHOBJ, CTextBlockFontKey> {
public:
                    ~FONTHASHOBJ         () override;
  static void*      operator new         (size_t bytes);
  static void*      operator new         (size_t, void* place) { return place; }
  static void       operator delete      (void* ptr);

  CGxFont*          font = nullptr;
};

class CTextBlock : public CHandleObject {
public:
                    ~CTextBlock          () override;
  static void*      operator new         (size_t bytes);
  static void       operator delete      (void* ptr);

  CGxString*        string = nullptr;
};

typedef FONTHASHOBJ* HTEXTFONT;
typedef CTextBlock*  HTEXTBLOCK;

// ---- fonts ---------------------------------------------------------------------------------------
// A new reference to the cached font, or null when the font layer cannot create it.
HTEXTFONT   TextBlockGenerateFont          (const char* fontName, uint32_t fontFlags, float height);
const char* TextBlockGetFontName           (HTEXTFONT fontHandle);
uint32_t    TextBlockGetFontFlags          (HTEXTFONT fontHandle);
CGxFont*    TextBlockGetFontPtr            (HTEXTFONT fontHandle);
float       TextBlockGetFontHeight         (HTEXTFONT fontHandle);
// Entries in the font cache.
uint32_t    TextBlockFontCount             ();

// ---- translation to the font layer ---------------------------------------------------------------
uint32_t    TextBlockFontFlagsToGxu        (uint32_t fontFlags);
uint32_t    TextBlockStringFlagsToGxu      (uint32_t flags);
uint32_t    TextBlockHorzJustification     (uint32_t flags);
uint32_t    TextBlockVertJustification     (uint32_t flags);

// ---- blocks --------------------------------------------------------------------------------------
HTEXTBLOCK  TextBlockCreate                (HTEXTFONT font, const char* text, const NQuillan::CImVector* color,
                                            const NQuillan::C3Vector& position, float fontHeight, float blockWidth,
                                            float blockHeight, uint32_t flags, float scale, float spacing);
CGxString*  TextBlockGetStringPtr          (HTEXTBLOCK text);
void        TextBlockSetStringPos          (HTEXTBLOCK htb, const NQuillan::C3Vector& position);
void        TextBlockSetStringColor        (HTEXTBLOCK htb, NQuillan::CImVector color);
void        TextBlockSetStringShadow       (HTEXTBLOCK text, const NQuillan::C2Vector& offset, NQuillan::CImVector color);
void        TextBlockRenderString          (HTEXTBLOCK htb);
float       TextBlockGetStringHeight       (HTEXTBLOCK htb);
int         TextBlockSetStringGradient     (HTEXTBLOCK text, int32_t start, int32_t length);

// ---- measuring -----------------------------------------------------------------------------------
void        TextBlockGetTextExtent         (HTEXTFONT font, const char* text, uint32_t numBytes, float fontHeight,
                                            float* extent, float ignored, uint32_t flags);
void        TextBlockBreakLine             (HTEXTFONT font, const char* text, float fontHeight, float blockWidth,
                                            int32_t* lineBytes, float* extent, const char** nextLine, float ignored,
                                            uint32_t flags);
float       TextBlockGetWrappedTextHeight  (HTEXTFONT font, const char* text, float fontHeight, float blockWidth,
                                            float spacing, uint32_t flags);
uint32_t    TextBlockGetMaxCharsWithinWidth(HTEXTFONT font, const char* text, float fontHeight, float width,
                                            uint32_t numBytes, float* extent, float ignored, uint32_t flags);
uint32_t    TextBlockGetMaxTrailingCharsWithinWidth(HTEXTFONT font, const char* text, float fontHeight, float width,
                                            uint32_t numBytes, float* extent, float ignored, uint32_t flags);
uint32_t    TextBlockGetLineOffsets        (HTEXTFONT font, const char* text, float fontHeight, float blockWidth,
                                            uint32_t* offsets, uint32_t maxOffsets, float ignored, uint32_t flags);
