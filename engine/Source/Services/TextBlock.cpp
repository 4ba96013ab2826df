// TextBlock: the font cache, text block handles and the measuring calls in interface units.
#include "Services/TextBlock.h"

#include "YErr.h"
#include "YMem.h"
#include "YStr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// Interface units against normalized units. The products are formed in double.
float ToNormalizedX(float x) { return (float)((double)x * 1.25); }
// The two axes scale differently because the interface is 0.8 by 0.6: a length of 0.3 becomes
// 0.375 as an x value but 0.5 as a y value, so widths and heights must not trade converters.
float ToNormalizedY(float y) { return (float)((double)y / 0.6); }
float ToInterfaceX(float x)  { return (float)((double)x * 0.8); }
float ToInterfaceY(float y)  { return (float)((double)y * 0.6); }

// The cache creates its entries as handle objects; the last HandleClose deletes one and its
// destructor takes it out of the table.
class CFontCache : public TYHashTable<FONTHASHOBJ, CTextBlockFontKey> {
public:
  uint32_t Count() const {
    uint32_t n = 0;
    for (FONTHASHOBJ* e = Head(); e; e = Next(e))
      ++n;
    return n;
  }

protected:
  FONTHASHOBJ* AllocNode(TYExplicitList<FONTHASHOBJ>* slotlist, uint32_t, uint32_t) override {
    FONTHASHOBJ* entry = new FONTHASHOBJ;
    slotlist->Link(entry, STPL_LINK_AFTER, nullptr);
    return entry;
  }
  void FreeNode(FONTHASHOBJ* entry) override { delete entry; }
};

CFontCache s_fontCache;

struct FLAGMAP {
  uint32_t textBlock;
  uint32_t gxu;
};

// Read in both directions: to font-layer bits when a font is created and back to text block bits
// in TextBlockGetFontFlags.
constexpr FLAGMAP s_fontFlags[] = {
    {TEXTBLOCK_FONT_OUTLINE, EGxFontFlags_Outline},
    {TEXTBLOCK_FONT_HINTED, EGxFontFlags_Hinted},
    {TEXTBLOCK_FONT_THICKOUTLINE, EGxFontFlags_ThickOutline},
    {TEXTBLOCK_FONT_MONOCHROME, EGxFontFlags_Monochrome},
};

// The justification bits have no row here; TextBlockHorzJustification and
// TextBlockVertJustification decode them into separate arguments.
constexpr FLAGMAP s_stringFlags[] = {
    {TEXTBLOCK_SINGLELINE, EGxStringFlags_SingleLine},
    {TEXTBLOCK_UNSCALEDOFFSET, EGxStringFlags_UnscaledOffset},
    {TEXTBLOCK_DROPSHADOW, EGxStringFlags_DropShadow},
    {TEXTBLOCK_FIXEDSIZE, EGxStringFlags_FixedSize},
    {TEXTBLOCK_UNIFORMCOLOR, EGxStringFlags_UniformColor},
    {TEXTBLOCK_FIXEDPITCH, EGxStringFlags_FixedPitch},
    {TEXTBLOCK_BREAKANYWHERE, EGxStringFlags_BreakAnywhere},
    {TEXTBLOCK_NOCOLORCODES, EGxStringFlags_NoColorCodes},
    {TEXTBLOCK_NONEWLINECODES, EGxStringFlags_NoNewlineCodes},
    {TEXTBLOCK_NOHYPERLINKS, EGxStringFlags_NoHyperlinks},
    {TEXTBLOCK_NOESCAPECODES, EGxStringFlags_NoEscapeCodes},
};

template <size_t N>
uint32_t MapFlags(const FLAGMAP (&table)[N], uint32_t flags, bool toGxu) {
  // Each row is tested on the source side and contributes its other side, so a bit without a row
  // is dropped silently. Font flags 0x05 match the outline and thick outline rows and give
  // EGxFontFlags_Outline | EGxFontFlags_ThickOutline.
  uint32_t out = 0;
  for (const FLAGMAP& m : table)
    if (flags & (toGxu ? m.textBlock : m.gxu))
      out |= toGxu ? m.gxu : m.textBlock;
  return out;
}

// The cache key, "%s-%d-%f", at whatever length the name needs.
char* FormatKey(const char* name, uint32_t flags, float height, char* local, size_t localSize) {
  // snprintf returns the length without the terminator, so a key of exactly localSize characters
  // does not fit: with 276 bytes, 275 characters stay in local and 276 go to the heap.
  int needed = snprintf(local, localSize, "%s-%d-%f", name, (int)flags, (double)height);
  if (needed >= 0 && (size_t)needed < localSize)
    return local;
  char* key = static_cast<char*>(YMemAlloc((size_t)needed + 1, __FILE__, __LINE__, 0));
  snprintf(key, (size_t)needed + 1, "%s-%d-%f", name, (int)flags, (double)height);
  // The result is either local or a block from YMemAlloc; the caller compares it with local to
  // know whether it must free it.
  return key;
}

// The entry's font for the measuring calls: checked after the caller's other arguments.
CGxFont* MeasuringFont(HTEXTFONT font) {
  YPARAMCHECK(font->font, "fontPtr->font");
  return font->font;
}

}  // namespace

// ---- key and records -------------------------------------------------------------------------------
CTextBlockFontKey::~CTextBlockFontKey() {
  if (m_str)
    YMemFree(m_str, __FILE__, __LINE__, 0);
}

CTextBlockFontKey& CTextBlockFontKey::operator=(const char* key) {
  // The new text is duplicated before the old one is freed, so assigning a key from its own string
  // works.
  char* copy = key ? YStrDup(key, __FILE__, __LINE__) : nullptr;
  if (m_str)
    YMemFree(m_str, __FILE__, __LINE__, 0);
  m_str = copy;
  return *this;
}

bool CTextBlockFontKey::operator==(const char* key) const {
  // An unset key matches nothing, not even a null argument. Names that differ only in case share a
  // hash but fail this comparison, so they get separate entries.
  return m_str && key && !YStrCmp(m_str, key, YSTR_NOBOUND);
}

void* FONTHASHOBJ::operator new(size_t bytes) { return YMemAlloc(bytes, "FONTHASHOBJ", YERR_KIND_TYPE, YMEM_ZEROFILL); }
void  FONTHASHOBJ::operator delete(void* ptr) { YMemFree(ptr, "FONTHASHOBJ", YERR_KIND_TYPE, 0); }

// Runs on the last HandleClose or through FreeNode. The entry must leave the table here, or a
// later lookup would reach freed memory.
FONTHASHOBJ::~FONTHASHOBJ() {
  GxuFontDestroy(&font);
  s_fontCache.Unlink(this);
}

void* CTextBlock::operator new(size_t bytes) { return YMemAlloc(bytes, "HTEXTBLOCK", YERR_KIND_TYPE, YMEM_ZEROFILL); }
void  CTextBlock::operator delete(void* ptr) { YMemFree(ptr, "HTEXTBLOCK", YERR_KIND_TYPE, 0); }

// The string goes with the block when its last handle is closed, so a pointer from
// TextBlockGetStringPtr must not be kept beyond that.
CTextBlock::~CTextBlock() { GxuFontDestroyString(&string); }

// ---- translation ---------------------------------------------------------------------------------
uint32_t TextBlockFontFlagsToGxu(uint32_t fontFlags) { return MapFlags(s_fontFlags, fontFlags, true); }
uint32_t TextBlockStringFlagsToGxu(uint32_t flags)   { return MapFlags(s_stringFlags, flags, true); }

// Right wins over centre and centre over left when several bits are set: 0x05 (left and right)
// gives GxHJ_Right. No bit at all gives centre, not left.
uint32_t TextBlockHorzJustification(uint32_t flags) {
  if (flags & TEXTBLOCK_JUSTIFY_RIGHT)
    return GxHJ_Right;
  if (flags & TEXTBLOCK_JUSTIFY_CENTER)
    return GxHJ_Center;
  if (flags & TEXTBLOCK_JUSTIFY_LEFT)
    return GxHJ_Left;
  return GxHJ_Center;
}

// Top wins over bottom, so 0x28 gives GxVJ_Top. TEXTBLOCK_JUSTIFY_MIDDLE is not tested because the
// middle is the result whenever neither of the others is set.
uint32_t TextBlockVertJustification(uint32_t flags) {
  if (flags & TEXTBLOCK_JUSTIFY_TOP)
    return GxVJ_Top;
  if (flags & TEXTBLOCK_JUSTIFY_BOTTOM)
    return GxVJ_Bottom;
  return GxVJ_Middle;
}

// ---- fonts -----------------------------------------------------------------------------------------
HTEXTFONT TextBlockGenerateFont(const char* fontName, uint32_t fontFlags, float height) {
  YPARAMCHECK(fontName, "fontName");
  YPARAMCHECK(*fontName, "*fontName");
  // The whole screen's height is the most: just below 1, which the font layer still accepts
  // (and which the key prints as 1).
  float normalized = std::min(ToNormalizedY(height), std::nextafter(1.0f, 0.0f));
  char     local[276];
  // The key carries the clamped, normalized height printed to six decimals. A height of 0.012 ends
  // the key in "-0.020000", while 0.6 and 0.9 both clamp to the same value and share one font.
  char*    key  = FormatKey(fontName, fontFlags, normalized, local, sizeof local);
  uint32_t hash = YStrHashI(key);
  FONTHASHOBJ* entry = s_fontCache.Find(hash, key);
  if (entry) {
    YASSERTTEXT(entry->font, "fontObj->font");
    HandleDuplicate(entry);
  } else {
    // The entry is in the table before its font exists, and GxuFontCreate writes straight into it.
    // The first reference belongs to the caller; the cache takes none of its own, which is why the
    // last HandleClose can remove the entry.
    entry = s_fontCache.New(hash, key);
    if (GxuFontCreate(fontName, &entry->font, normalized, TextBlockFontFlagsToGxu(fontFlags))) {
      HandleCreate(entry);
    } else {
      // Left in place, the entry would be found by the next request for this key with a null font;
      // removing it lets that request try the creation again.
      s_fontCache.Delete(entry);
      entry = nullptr;
    }
  }
  if (key != local)
    YMemFree(key, __FILE__, __LINE__, 0);
  return entry;
}

const char* TextBlockGetFontName(HTEXTFONT fontHandle) {
  YPARAMCHECK(fontHandle, "fontHandle");
  return fontHandle->font ? GxuFontGetFontName(fontHandle->font) : nullptr;
}

uint32_t TextBlockGetFontFlags(HTEXTFONT fontHandle) {
  YPARAMCHECK(fontHandle, "fontHandle");
  return MapFlags(s_fontFlags, GxuFontGetFontFlags(fontHandle->font), false);
}

CGxFont* TextBlockGetFontPtr(HTEXTFONT fontHandle) {
  YPARAMCHECK(fontHandle, "fontHandle");
  return fontHandle->font;
}

float TextBlockGetFontHeight(HTEXTFONT fontHandle) {
  // Unlike the neighbouring getters, a null handle or font ends here in an assertion and a height
  // of 0.
  if (!YASSERTTEXT(fontHandle, "fontHandle") || !YASSERTTEXT(fontHandle->font, "fontPtr->font"))
    return 0.0f;
  return ToInterfaceY(GxuFontGetFontHeight(fontHandle->font));
}

uint32_t TextBlockFontCount() { return s_fontCache.Count(); }

// ---- blocks ----------------------------------------------------------------------------------------
HTEXTBLOCK TextBlockCreate(HTEXTFONT font, const char* text, const CImVector* color, const C3Vector& position,
                           float fontHeight, float blockWidth, float blockHeight, uint32_t flags, float scale,
                           float spacing) {
  YPARAMCHECK(font, "font");
  YPARAMCHECK(text, "text");
  CTextBlock* block = new CTextBlock;
  // Only x and y are scaled; z passes unchanged. A position of (0.4, 0.3) becomes (0.5, 0.5), the
  // middle of the normalized screen.
  C3Vector    pos(ToNormalizedX(position.x), ToNormalizedY(position.y), position.z);
  // The one flags word feeds three arguments: both justifications and the translated string flags.
  // Spacing and scale go through without conversion, unlike the sizes.
  GxuFontCreateString(font->font, text, ToNormalizedY(fontHeight), &pos, ToNormalizedX(blockWidth),
                      ToNormalizedY(blockHeight), spacing, &block->string, TextBlockVertJustification(flags),
                      TextBlockHorzJustification(flags), TextBlockStringFlagsToGxu(flags), color, scale);
  return static_cast<HTEXTBLOCK>(HandleCreate(block));
}

CGxString* TextBlockGetStringPtr(HTEXTBLOCK text) {
  YPARAMCHECK(text, "text");
  return text->string;
}

void TextBlockSetStringPos(HTEXTBLOCK htb, const C3Vector& position) {
  YPARAMCHECK(htb, "htb");
  C3Vector pos(ToNormalizedX(position.x), ToNormalizedY(position.y), position.z);
  // A block without a string ignores the move; the colour and render calls do the same.
  if (htb->string)
    GxuFontSetStringPosition(htb->string, &pos);
}

void TextBlockSetStringColor(HTEXTBLOCK htb, CImVector color) {
  YPARAMCHECK(htb, "htb");
  if (htb->string)
    GxuFontSetStringColor(htb->string, color);
}

void TextBlockSetStringShadow(HTEXTBLOCK text, const C2Vector& offset, CImVector color) {
  YPARAMCHECK(text, "text");
  C2Vector normalized(ToNormalizedX(offset.x), ToNormalizedY(offset.y));
  GxuFontSetStringShadow(text->string, &color, &normalized);
}

void TextBlockRenderString(HTEXTBLOCK htb) {
  YPARAMCHECK(htb, "htb");
  if (htb->string)
    GxuFontRenderString(htb->string);
}

float TextBlockGetStringHeight(HTEXTBLOCK htb) {
  YPARAMCHECK(htb, "htb");
  return ToInterfaceY(GxuFontGetStringHeight(htb->string));
}

int TextBlockSetStringGradient(HTEXTBLOCK text, int32_t start, int32_t length) {
  if (!YASSERTTEXT(text, "text") || !YASSERTTEXT(text, "textPtr"))
    return -1;
  return GxuFontSetStringGradient(text->string, start, length);
}

// ---- measuring -------------------------------------------------------------------------------------
void TextBlockGetTextExtent(HTEXTFONT font, const char* text, uint32_t numBytes, float fontHeight, float* extent,
                            float ignored, uint32_t flags) {
  YPARAMCHECK(font, "font");
  YPARAMCHECK(text, "text");
  YPARAMCHECK(extent, "extent");
  *extent = 0.0f;
  CGxFont* f = MeasuringFont(font);
  // The font layer measures in normalized units into *extent, which is then converted in place;
  // the 0 stored beforehand stays 0 if nothing is written.
  GxuFontGetTextExtent(f, text, numBytes, ToNormalizedY(fontHeight), extent, ignored, TextBlockStringFlagsToGxu(flags));
  *extent = ToInterfaceX(*extent);
}

void TextBlockBreakLine(HTEXTFONT font, const char* text, float fontHeight, float blockWidth, int32_t* lineBytes,
                        float* extent, const char** nextLine, float ignored, uint32_t flags) {
  YPARAMCHECK(font, "font");
  YPARAMCHECK(text, "text");
  CGxFont* f = MeasuringFont(font);
  GxuFontBreakLine(f, text, ToNormalizedY(fontHeight), ToNormalizedX(blockWidth), lineBytes, extent, nextLine, ignored,
                   TextBlockStringFlagsToGxu(flags));
  // extent may be null here, and only a given one is converted. lineBytes and nextLine are not
  // screen lengths and pass through as they are.
  if (extent)
    *extent = ToInterfaceX(*extent);
}

float TextBlockGetWrappedTextHeight(HTEXTFONT font, const char* text, float fontHeight, float blockWidth,
                                    float spacing, uint32_t flags) {
  YPARAMCHECK(font, "font");
  YPARAMCHECK(text, "text");
  CGxFont* f = MeasuringFont(font);
  // The width goes in as an x value and the result comes out as a y value: a wrapped height of 0.5
  // is returned as 0.3.
  return ToInterfaceY(GxuFontGetWrappedTextHeight(f, text, ToNormalizedY(fontHeight), ToNormalizedX(blockWidth),
                                                  spacing, TextBlockStringFlagsToGxu(flags)));
}

uint32_t TextBlockGetMaxCharsWithinWidth(HTEXTFONT font, const char* text, float fontHeight, float width,
                                         uint32_t numBytes, float* extent, float ignored, uint32_t flags) {
  YPARAMCHECK(font, "font");
  YPARAMCHECK(text, "text");
  YPARAMCHECK(extent, "extent");
  CGxFont* f     = MeasuringFont(font);
  // The count has no screen unit and is returned unchanged, while the extent needs the way back to
  // interface units before the caller reads it.
  uint32_t count = GxuFontGetMaxCharsWithinWidth(f, text, ToNormalizedY(fontHeight), ToNormalizedX(width), numBytes,
                                                 extent, ignored, TextBlockStringFlagsToGxu(flags));
  *extent = ToInterfaceX(*extent);
  return count;
}

uint32_t TextBlockGetMaxTrailingCharsWithinWidth(HTEXTFONT font, const char* text, float fontHeight, float width,
                                                 uint32_t numBytes, float* extent, float ignored, uint32_t flags) {
  YPARAMCHECK(font, "font");
  YPARAMCHECK(text, "text");
  YPARAMCHECK(extent, "extent");
  *extent        = 0.0f;
  CGxFont* f     = MeasuringFont(font);
  uint32_t count = GxuFontGetMaxTrailingCharsWithinWidth(f, text, ToNormalizedY(fontHeight), ToNormalizedX(width),
                                                         numBytes, extent, ignored, TextBlockStringFlagsToGxu(flags));
  *extent = ToInterfaceX(*extent);
  return count;
}

uint32_t TextBlockGetLineOffsets(HTEXTFONT font, const char* text, float fontHeight, float blockWidth,
                                 uint32_t* offsets, uint32_t maxOffsets, float ignored, uint32_t flags) {
  YPARAMCHECK(font, "font");
  YPARAMCHECK(text, "text");
  YPARAMCHECK(offsets, "offsets");
  CGxFont* f = MeasuringFont(font);
  // There is no byte count parameter, so strlen sets the length and text must end in a null
  // character. The offsets are returned unconverted.
  return GxuFontGetLineOffsets(f, text, (uint32_t)strlen(text), ToNormalizedY(fontHeight), ToNormalizedX(blockWidth),
                               offsets, maxOffsets, ignored, TextBlockStringFlagsToGxu(flags));
}
