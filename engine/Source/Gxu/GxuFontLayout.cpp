// GxuFontLayout: advances and kerning, line breaking with the CJK rules, measuring, and the
// layout of a string into lines and its placement on the screen.
#include "Gxu/IGxuFont.h"

#include "gx/GxApi.h"
#include "YMem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// ---- character classes -----------------------------------------------------------------------
// White space without the locale: the ASCII controls and the Unicode spaces. The non-breaking
// spaces (U+00A0, U+2007, U+202F) are not white space.
bool IsWhite(uint32_t c) {
  if (c < 0x80)
    return c == ' ' || (c >= 9 && c <= 13);
  // Nothing from U+0080 up to U+167F counts, so the non-breaking space U+00A0 is turned away here,
  // and so is the control U+0085.
  if (c < 0x1680)
    return false;
  return c == 0x1680 || (c >= 0x2000 && c <= 0x2006) || (c >= 0x2008 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x205F || c == 0x3000;
}

// Characters after which no line may end, and before which none may break (sorted).
constexpr uint32_t s_noBreakAfter[] = {
    0x24,   0x28,   0x5B,   0x5C,   0x7B,   0x2018, 0x201C, 0x2035, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
    0x3014, 0x301D, 0xFE59, 0xFE5B, 0xFE5D, 0xFF04, 0xFF08, 0xFF3B, 0xFF5B, 0xFFE1, 0xFFE5, 0xFFE6};
constexpr uint32_t s_noBreakBefore[] = {
    0x21,   0x25,   0x29,   0x2C,   0x2E,   0x3A,   0x3B,   0x3F,   0x5D,   0x7D,   0xB0,   0xB7,   0x2013,
    0x2014, 0x2019, 0x201D, 0x2022, 0x2026, 0x2027, 0x2032, 0x2033, 0x2103, 0x3001, 0x3002, 0x3009, 0x300B,
    0x300D, 0x300F, 0x3011, 0x3015, 0x301E, 0x30FC, 0xFE30, 0xFE50, 0xFE51, 0xFE52, 0xFE54, 0xFE55, 0xFE56,
    0xFE57, 0xFE5A, 0xFE5C, 0xFE5E, 0xFF01, 0xFF05, 0xFF09, 0xFF0C, 0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D,
    0xFF5D, 0xFF70, 0xFF9E, 0xFF9F, 0xFFE0};

template <size_t N>
bool InTable(const uint32_t (&table)[N], uint32_t c) {
  // A binary search needs the table in ascending order and gives no error when it is not: an entry
  // added out of place could make lookups of its neighbours miss.
  return std::binary_search(table, table + N, c);
}

// The classes of the ASCII characters, from the tables above, for the common case.
constexpr uint8_t ASCII_WHITE = 0x1, ASCII_NOAFTER = 0x2, ASCII_NOBEFORE = 0x4;

// Filled at compile time, so that for two ASCII characters GxuFontIsBreakAllowed reads two bytes
// instead of searching both tables. The bits are independent: '$' (0x24) gets ASCII_NOAFTER, '!'
// (0x21) gets ASCII_NOBEFORE.
struct CAsciiClasses {
  uint8_t bits[128] = {};
  constexpr CAsciiClasses() {
    for (uint32_t c = 0; c < 128; ++c) {
      // The same test as in IsWhite, which is not constexpr and so cannot be called here. The two
      // must agree, or a character would break differently beside an ASCII neighbour than beside
      // any other.
      if (c == ' ' || (c >= 9 && c <= 13))
        bits[c] |= ASCII_WHITE;
      for (uint32_t t : s_noBreakAfter)
        if (t == c)
          bits[c] |= ASCII_NOAFTER;
      for (uint32_t t : s_noBreakBefore)
        if (t == c)
          bits[c] |= ASCII_NOBEFORE;
    }
  }
};
constexpr CAsciiClasses s_ascii;

// Hangul, CJK, and the full- and half-width forms.
bool IsCjkBreakable(uint32_t c) {
  // The range U+3000 to U+D7AF runs from the CJK punctuation through kana and ideographs to the
  // Hangul syllables. It also holds characters of the no-break tables, so the caller must ask
  // those tables first.
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3000 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFF9F) || (c >= 0xFFA0 && c <= 0xFFDC);
}

// Lies above U+10FFFF, the last Unicode code point, so it cannot be confused with a real character
// when passed as the one that follows.
constexpr uint32_t END_OF_TEXT = 0xFFFFFFFFu;

bool IsNewline(EGxuFontCode code) { return code == GxuCode_Newline; }

// The scale from the font's own pixels to the caller's: screen-width fractions, or the caller's
// units for world space.
float ExtentScale(CGxFont* font, float height, uint32_t flags) {
  // The requested height in pixels over the font's pixel size: a 24 pixel request on a 12 pixel
  // font gives 2. For screen text that is then divided by the screen width, so on 1024 pixels the
  // scale is 2 / 1024.
  uint32_t ws    = flags & EGxStringFlags_WorldSpace;
  float    scale = GxuFontHeightToPixels(ws, height) / (float)font->m_pixelSize;
  if (!ws)
    scale *= GxuFontScreenPixelWidthRecip();
  return scale;
}

// The distance from the origin of the previous character to the origin of this one, in the font's
// own pixels. The measuring loops add it when there is a previous character, so a line's first
// glyph starts at 0.
float PairAdvance(CGxFont* font, uint32_t previous, uint32_t code, uint32_t flags) {
  return (flags & EGxStringFlags_FixedPitch) ? font->GetFixedPitchAdvance(previous, code)
                                             : font->GetPairAdvance(previous, code);
}

// Both code points mixed into the low bits, which pick the slot.
uint32_t KernHash(uint32_t first, uint32_t second) {
  // The two multipliers differ so that a pair and its reverse, such as AV and VA, generally get
  // different hashes. The products wrap, which is well defined for unsigned values.
  uint32_t h = first * 0x9E3779B1u ^ second * 0x85EBCA77u;
  return h ^ (h >> 16);
}

}  // namespace

// ---- advances ----------------------------------------------------------------------------------
float CGxFont::GetGlyphAdvance(uint32_t code) const {
  // Looks the glyph up without rasterising it, so its bitmap must already be in the cache; without
  // one the result is 0. m_advance is in font units and m_pixelsPerUnit turns it into unrounded
  // pixels.
  const GLYPHBITMAPDATA* glyph = FindGlyph(code);
  if (!YASSERTTEXT(glyph, "glyph"))
    return 0.0f;
  return (float)glyph->m_advance * m_pixelsPerUnit;
}

// One node per pair holds both the proportional and the fixed-pitch advance, each with its own bit
// in m_validFlags. Looking before creating keeps a pair from getting a second node.
KERNNODE* CGxFont::FindKern(uint32_t first, uint32_t second, uint32_t hash) {
  if (KERNNODE* node = m_kernInfo.Find(hash, CKernKey(first, second)))
    return node;
  return m_kernInfo.New(hash, CKernKey(first, second));
}

// Computes the proportional advance of a pair and stores it: pairs of ASCII characters in a flat
// table, all others in the kerning hash.
float CGxFont::CalcPairAdvance(uint32_t first, uint32_t second) {
  // The OR of two values is at least as large as either, so a result below GXU_ASCII proves that
  // both are, as the table index below needs.
  bool      ascii = (first | second) < GXU_ASCII;
  uint32_t  hash  = KernHash(first, second);
  KERNNODE* node  = ascii ? nullptr : m_kernInfo.Find(hash, CKernKey(first, second));
  // The node may have been made by GetFixedPitchAdvance, and then m_advance is not set yet; its
  // mere existence proves nothing, so the flag is tested.
  if (node && (node->m_validFlags & KERNNODE_PROPORTIONAL))
    return node->m_advance;
  if (!YASSERTTEXT(m_faceHandle, "m_faceHandle"))
    return 0.0f;
  FT_Face face = GxuFontFaceGetFace(m_faceHandle);
  if (!YASSERTTEXT(face, "theFace"))
    return 0.0f;
  // Only negative kerning is applied.
  FT_Pos kern = 0;
  // Unscaled kerning comes in font units, the unit of m_advance, so the two can be added before
  // scaling. FT_Get_Kerning returns 0 on success; on an error the kerning stays 0.
  if (FT_HAS_KERNING(face)) {
    FT_Vector v = {0, 0};
    if (!FT_Get_Kerning(face, FT_Get_Char_Index(face, first), FT_Get_Char_Index(face, second), FT_KERNING_UNSCALED,
                        &v))
      kern = std::min<FT_Pos>(v.x, 0);
  }
  const GLYPHBITMAPDATA* glyph = FindGlyph(first);
  if (!YASSERTTEXT(glyph, "glyph"))
    return 0.0f;
  // Rounded up after adding the kerning, so pairs advance by whole pixels: an advance of 1100 with
  // a kerning of -50 at 0.01 pixels per unit gives 10.5, stored as 11.
  float value = std::ceil(((float)glyph->m_advance + (float)kern) * m_pixelsPerUnit);
  if (ascii) {
    if (!m_asciiPairs) {
      size_t cells = (size_t)GXU_ASCII * GXU_ASCII;
      m_asciiPairs = static_cast<float*>(YMemAlloc(cells * sizeof(float), GXUFONT_TAG, __LINE__, 0));
      // NaN marks the pairs not computed yet. Zero could not do that, since it would read as a
      // real advance.
      std::fill(m_asciiPairs, m_asciiPairs + cells, std::numeric_limits<float>::quiet_NaN());
    }
    m_asciiPairs[first * GXU_ASCII + second] = value;
    return value;
  }
  // A node that so far holds just the fixed-pitch advance is reused; creating another would leave
  // two nodes with the same key.
  if (!node)
    node = m_kernInfo.New(hash, CKernKey(first, second));
  node->m_advance = value;
  node->m_validFlags |= KERNNODE_PROPORTIONAL;
  return value;
}

// Each glyph sits centred (rounded down) in a square cell as wide as the padded cell height.
float CGxFont::GetFixedPitchAdvance(uint32_t first, uint32_t second) {
  // With a cell of 20 and glyphs 9 and 7 wide, the first starts 5 into its cell and the second 6
  // into the next. The origins are 20 - 5 + 6 = 21 apart, which is r = 15 plus 6 below.
  uint32_t  hash = KernHash(first, second);
  KERNNODE* node = m_kernInfo.Find(hash, CKernKey(first, second));
  if (node && (node->m_validFlags & KERNNODE_FIXED))
    return node->m_fixedAdvance;
  const GLYPHBITMAPDATA* a = FindGlyph(first);
  const GLYPHBITMAPDATA* b = FindGlyph(second);
  if (!a || !b) {
    // A node found above is kept, so that a proportional advance already stored in it survives.
    node                 = node ? node : FindKern(first, second, hash);
    node->m_fixedAdvance = 0.0f;
    node->m_validFlags |= KERNNODE_FIXED;
    return 0.0f;
  }
  int32_t c  = (int32_t)m_cellHeight;
  int32_t wa = (int32_t)((float)a->m_advance * m_pixelsPerUnit);
  if (wa >= c)
    return (float)c;
  int32_t r  = c - (c - wa) / 2;
  int32_t wb = (int32_t)((float)b->m_advance * m_pixelsPerUnit);
  // A second glyph that fills its cell or overflows it starts at the cell's left edge; the formula
  // below would move a wider one to the left of it.
  if (wb >= c)
    return (float)r;
  return (float)(r + (c - wb) / 2);
}

// ---- breaking ----------------------------------------------------------------------------------
int GxuFontIsWhiteSpace(uint32_t code) { return IsWhite(code); }

// Tells whether a line may end between two neighbouring characters. The order of the tests
// decides: start of text, hyphen, end of text, white space, the no-break tables, and last the CJK
// ranges and the break-anywhere flag.
int GxuFontIsBreakAllowed(uint32_t previous, uint32_t next, uint32_t flags) {
  // Zero means that no character came before. Refusing here keeps a break from landing at the very
  // start and giving an empty line.
  if (previous == 0)
    return 0;
  // Tested ahead of the tables, so a hyphen permits a break whatever follows it, even a character
  // that may not otherwise begin a line.
  if (previous == '-')
    return 1;
  if (next == END_OF_TEXT)
    return 1;
  if ((previous | next) < 128) {
    uint8_t p = s_ascii.bits[previous], n = s_ascii.bits[next];
    // A break belongs before a run of white space, not inside or after it: in "ab  cd" the one
    // allowed place is offset 2, and GxuFontFindBreakPoint then skips both spaces.
    if (p & ASCII_WHITE)
      return 0;
    if (n & ASCII_WHITE)
      return 1;
    if ((p & ASCII_NOAFTER) || (n & ASCII_NOBEFORE))
      return 0;
    return (flags & EGxStringFlags_BreakAnywhere) != 0;
  }
  if (IsWhite(previous))
    return 0;
  if (IsWhite(next))
    return 1;
  if (InTable(s_noBreakAfter, previous))
    return 0;
  if (InTable(s_noBreakBefore, next))
    return 0;
  // Just the following character is tested: a Latin letter followed by an ideograph may be split,
  // while an ideograph followed by a Latin letter needs the break-anywhere flag.
  if (IsCjkBreakable(next))
    return 1;
  return (flags & EGxStringFlags_BreakAnywhere) != 0;
}

// Returns the length in bytes of the line that ends within limit bytes, and sets nextText to where
// the next line starts. The walk remembers the last place that allowed a break, and a newline
// token ends it at once.
uint32_t GxuFontFindBreakPoint(const char* text, uint32_t limit, uint32_t flags, const char** nextText) {
  if (!YASSERTTEXT(nextText, "nextText"))
    return 0;
  if (!text || !*text || !limit) {
    *nextText = text;
    return 0;
  }
  uint32_t    len = 0, previous = 0;
  const char* p   = text;
  const char* end = text + limit;
  while (p < end && *p) {
    uint32_t     bytes, code;
    EGxuFontCode token = GxuFontNextToken(p, (uint32_t)(end - p), flags, &bytes, &code, nullptr);
    if (IsNewline(token)) {
      *nextText = p + bytes;
      // The line runs on to the last character before the newline that is not white space.
      for (const char* q = text + len; q < *nextText;) {
        uint32_t n = 0;
        uint32_t c = UTF8DecodeChar(q, &n);
        // A decode that reports no bytes still moves one byte on, so the loop reaches its end.
        q += n ? n : 1;
        if (!IsWhite(c))
          len = (uint32_t)(q - text);
      }
      return len;
    }
    if (token == GxuCode_Char) {
      // Here p still points at the start of this character, so the break lies before it. Tokens
      // that are not characters leave previous alone, so the characters on either side of them are
      // tested as neighbours.
      if (GxuFontIsBreakAllowed(previous, code, flags))
        len = (uint32_t)(p - text);
      previous = code;
    }
    p += bytes;
  }
  // At the limit: the line may end exactly there when a break is allowed before what follows.
  if (!*p) {
    if (GxuFontIsBreakAllowed(previous, END_OF_TEXT, flags))
      len = (uint32_t)(p - text);
  } else {
    // The character after the limit decides whether the line may end right at it, so it is read
    // with the whole rest of the text. For "hello world" and a limit of 5 the space allows a break
    // at 5, and nextText becomes "world".
    uint32_t bytes, code;
    EGxuFontCode token = GxuFontNextToken(p, (uint32_t)strlen(p), flags, &bytes, &code, nullptr);
    if (token == GxuCode_Char && GxuFontIsBreakAllowed(previous, code, flags))
      len = (uint32_t)(p - text);
  }
  if (!len)
    len = (uint32_t)(p - text);   // no break opportunity: cut inside the word
  // White space at the break belongs to neither line. If nothing else follows, nextText ends up at
  // the terminator, which Layout tests for.
  const char* next = text + len;
  while (*next) {
    uint32_t n = 0;
    uint32_t c = UTF8DecodeChar(next, &n);
    if (!IsWhite(c))
      break;
    next += n;
  }
  *nextText = next;
  return len;
}

namespace {

// The last break per thread that took a whole text on one line. A string sized by its text is
// measured and then laid out with the same text, font and width, which asks the same break twice.
// The answer is reused only while the font's glyph cache is as the first call left it: a second
// call would then find the same glyphs and move them to the front of the LRU in the same order,
// which changes nothing.
struct WholeLineBreak {
  static constexpr uint32_t TEXT_BYTES = 256;

  uint64_t font = 0;   // the font's serial, 0 while empty
  uint64_t stamp = 0;
  uint32_t screenWidth = 0, screenHeight = 0, flags = 0, length = 0;
  uint32_t height = 0, blockWidth = 0;   // the bits of the floats
  float    extent = 0.0f;
  // Not terminated: length tells how many bytes count, and texts of TEXT_BYTES or more are not
  // stored.
  char     text[TEXT_BYTES];

  // The lengths are compared before the bytes, so memcmp stays within the stored text. Comparing
  // floats by their bits lets a NaN match itself and tells 0.0 from -0.0, which at worst costs a
  // new measurement. The screen size counts because the extents depend on it.
  bool Matches(const CGxFont* f, const char* t, uint32_t len, float h, float w, uint32_t fl) const {
    return font == f->m_serial && stamp == f->m_cacheStamp && length == len && flags == fl &&
           height == std::bit_cast<uint32_t>(h) && blockWidth == std::bit_cast<uint32_t>(w) &&
           screenWidth == GxuFontScreenPixelWidth() && screenHeight == GxuFontScreenPixelHeight() &&
           !std::memcmp(text, t, len);
  }
};

thread_local WholeLineBreak t_wholeLine;

}  // namespace

// First measures how much fits in blockWidth. If that is the whole text, it is one line and
// nextLine is null; otherwise GxuFontFindBreakPoint moves the end back to a permitted place. The
// extent and nextLine pointers are required, bytes may be null.
void GxuFontCalcLineBreak(CGxFont* font, const char* text, float height, float blockWidth, uint32_t* bytes,
                          float* extent, const char** nextLine, uint32_t flags) {
  uint32_t total = text ? (uint32_t)strlen(text) : 0;
  WholeLineBreak& memo = t_wholeLine;
  if (font && text && total < WholeLineBreak::TEXT_BYTES && memo.Matches(font, text, total, height, blockWidth, flags)) {
    if (bytes)
      *bytes = total;
    *extent   = memo.extent;
    *nextLine = nullptr;
    return;
  }
  uint32_t fit   = 0;
  float    width = 0.0f;
  // Taken before measuring, to tell afterwards whether a glyph failed to load on the way. Such a
  // glyph has no desc and would be tried again by the next call, so that answer is not kept.
  const uint64_t failed = font ? font->m_failedLoads : 0;
  GxuFontCalcMaxCharsWithinWidth(font, text, height, blockWidth, total, &width, flags, &fit, nullptr, 0);
  const char* next = nullptr;
  uint32_t    line = total;
  if (fit == total && font && text && total < WholeLineBreak::TEXT_BYTES && font->m_failedLoads == failed) {
    memo.font         = font->m_serial;
    // Read after measuring, because the measuring itself may have loaded glyphs and raised the
    // stamp. An earlier value would not match on the next call.
    memo.stamp        = font->m_cacheStamp;
    memo.screenWidth  = GxuFontScreenPixelWidth();
    memo.screenHeight = GxuFontScreenPixelHeight();
    memo.flags        = flags;
    memo.length       = total;
    memo.height       = std::bit_cast<uint32_t>(height);
    memo.blockWidth   = std::bit_cast<uint32_t>(blockWidth);
    memo.extent       = width;
    std::memcpy(memo.text, text, total);
  }
  if (fit != total) {
    // A newline token inside the text also leads here: the measuring stops just after it, and the
    // search meets it again within fit bytes and ends the line there.
    line = GxuFontFindBreakPoint(text, fit, flags, &next);
    // The width measured so far covers fit bytes, which may reach past the break, so the line is
    // measured again at its final length.
    GxuFontCalcTextExtent(font, text, line, height, &width, flags);
  }
  if (bytes)
    *bytes = line;
  *extent   = width;
  *nextLine = next;
}

// ---- measuring ---------------------------------------------------------------------------------
uint32_t GxuFontCalcMaxCharsWithinWidth(CGxFont* font, const char* text, float height, float width,
                                        uint32_t numBytes, float* extent, uint32_t flags, uint32_t* bytes,
                                        float* positions, uint32_t positionsGuard) {
  YPARAMCHECK(font, "face");
  YPARAMCHECK(text, "text");
  YPARAMCHECK(extent, "extent");
  uint32_t ws = flags & EGxStringFlags_WorldSpace;
  if (!ws && (height == 0.0f || (flags & EGxStringFlags_FixedSize)))
    height = GxuFontGetFontHeight(font);
  // At least one pixel, so the division for the limit cannot be by zero.
  float h = std::max(GxuFontHeightToPixels(ws, height), 1.0f);
  // The width in the font's own pixels, compared as a whole number.
  double limitF = (double)font->m_pixelSize * GxuFontScreenPixelWidth() * width / h + 1.0;
  // Converting a float that is out of range to an integer is undefined, so the value is clamped
  // first. NaN passes through a clamp and is turned into 0 separately.
  float  limit  = std::isnan(limitF) ? 0.0f : (float)(uint32_t)std::clamp(limitF, 0.0, 2147483647.0);
  float  scale  = ExtentScale(font, height, flags);
  uint32_t    count = 0, previous = 0;
  float       sum = 0.0f, last = 0.0f;
  const char* p   = text;
  const char* end = text + numBytes;
  while (p < end && *p) {
    uint32_t     len, code;
    EGxuFontCode token = GxuFontNextToken(p, (uint32_t)(end - p), flags, &len, &code, nullptr);
    if (IsNewline(token)) {
      // The newline's bytes are counted although it adds no width, so the byte count returned ends
      // just after it.
      p += len;
      break;
    }
    if (!GxuFontIsGlyphToken(token)) {
      p += len;
      continue;
    }
    const CHARCODEDESC* desc = font->GetCharDesc(code);
    if (desc) {
      YASSERTTEXT(desc->dataValid, "codeDesc->dataValid");
      // sum is the origin of the latest glyph and last that glyph's own advance. The line is sum +
      // last wide, and each new glyph replaces last with a kerned pair advance.
      float a = previous ? PairAdvance(font, previous, code, flags) : 0.0f;
      float w = std::ceil(font->GetGlyphAdvance(desc));
      // Leaves before p and the sums move, so the glyph that does not fit is in neither the count,
      // the bytes nor the extent.
      if (limit < sum + a + w)
        break;
      sum += a;
      previous = code;
      last     = w;
    }
    // Every character counted has its origin stored, glyph or not.
    if (positions && YASSERTTEXT(count < positionsGuard, "widthIndex < widthArrayGuard"))
      positions[count] = sum * scale;
    ++count;
    p += len;
  }
  *extent = (last + sum) * scale;
  if (bytes)
    *bytes = (uint32_t)(p - text);
  return count;
}

// Measures numBytes of text without a width limit. Newline tokens split it into lines and the
// widest one counts: lines of 30 and 50 pixels give 50 before scaling.
void GxuFontCalcTextExtent(CGxFont* font, const char* text, uint32_t numBytes, float height, float* extent,
                           uint32_t flags) {
  YPARAMCHECK(font, "face");
  YPARAMCHECK(text, "text");
  YPARAMCHECK(extent, "extent");
  if (height == 0.0f || (flags & EGxStringFlags_FixedSize))
    height = GxuFontGetFontHeight(font);
  float       widest = 0.0f, sum = 0.0f, last = 0.0f;
  uint32_t    previous = 0;
  const char* p   = text;
  const char* end = text + numBytes;
  while (p < end && *p) {
    uint32_t     len, code;
    EGxuFontCode token = GxuFontNextToken(p, (uint32_t)(end - p), flags, &len, &code, nullptr);
    // Moved on before the tests below, so that each continue has already passed its token.
    p += len;
    if (IsNewline(token)) {
      widest = std::max(widest, last + sum);
      sum = last = 0.0f;
      // Without this the first glyph of the new line would be given a pair advance from the last
      // glyph of the old one.
      previous   = 0;
      continue;
    }
    if (!GxuFontIsGlyphToken(token))
      continue;
    const CHARCODEDESC* desc = font->GetCharDesc(code);
    if (!desc)
      continue;
    YASSERTTEXT(desc->dataValid, "codeDesc->dataValid");
    float a  = previous ? PairAdvance(font, previous, code, flags) : 0.0f;
    last     = std::ceil(font->GetGlyphAdvance(desc));
    previous = code;
    sum += a;
  }
  // The last line has no newline to close it, so it is compared here.
  widest  = std::max(widest, last + sum);
  *extent = widest * ExtentScale(font, height, flags);
}

// ---- layout ------------------------------------------------------------------------------------
void CGxString::ClearLayout() {
  m_hyperlinks.SetCount(0);
  ReleaseLines();
  m_colorGradients.SetCount(0);
  m_shadowGradients.SetCount(0);
  // A start and length that are both -1 stand for no gradient, which Layout tests for before it
  // sets one again.
  m_gradientStart  = -1;
  m_gradientLength = -1;
}

// Rebuilds all lines from the text. Each round takes one line off the front, sets the pen for its
// justification and lets BuildLine fill it; placement, indices and gradient follow once all lines
// exist.
void CGxString::Layout() {
  // Saved before ClearLayout resets both, so the gradient can be applied to the new lines at the
  // end.
  int32_t keepStart = m_gradientStart, keepLength = m_gradientLength;
  ClearLayout();
  if (!YASSERTTEXT(m_currentFace, "m_currentFace"))
    return;
  uint32_t ws = m_flags & EGxStringFlags_WorldSpace;
  float    h  = GxuFontHeightToPixels(ws, m_fontHeight);
  float    s  = GxuFontHeightToPixels(ws, m_spacing + m_fontHeight);
  NQuillan::C3Vector  pen(0.0f, -h, m_position.z);
  NQuillan::CImVector color = m_color;
  HYPERLINKSTATE      link;
  // With a height of 16 and a step of 20, the first line's link box runs from -16 up to 4, and the
  // next one from -36 to -16, so the boxes of neighbouring lines meet without a gap.
  link.bottom = -h;
  link.top    = -h + s;
  float  widest = 0.0f;
  // Rounded to the nearest count: a block of 0.13 with a spacing of 0.01 and a height of 0.04
  // gives 2.6, so 3 lines. A quotient of NaN gives 0 and an infinite one is clamped before the
  // cast.
  double lines  = std::round((double)m_blockHeight / ((double)m_spacing + (double)m_fontHeight));
  int32_t budget = (int32_t)std::clamp(std::isnan(lines) ? 0.0 : lines, 0.0, (double)GXU_MAX_LAYOUT_LINES);
  const char* text = m_text;
  for (; text && *text && budget > 0; --budget) {
    uint32_t len, code;
    // Two bytes are enough to tell a newline.
    if (IsNewline(GxuFontNextToken(text, (uint32_t)strnlen(text, 2), m_flags, &len, &code, nullptr))) {
      // An empty line is added so that UpdatePlacement counts it in the height, just as the pen
      // moves down for it.
      AddLine();
      text += len;
      pen.y -= s;
      link.top -= s;
      link.bottom -= s;
      continue;
    }
    uint32_t    bytes  = 0;
    float       extent = 0.0f;
    const char* next   = nullptr;
    GxuFontCalcLineBreak(m_currentFace, text, m_fontHeight, m_blockWidth, &bytes, &extent, &next, m_flags);
    widest = std::max(widest, extent);
    // No bytes for this line and no text after it: the layout ends without adding an empty line.
    if (!bytes && next && !*next)
      break;
    // UpdatePlacement moves the string's origin to the right edge or the middle of the block, so
    // the line starts its whole or half extent to the left of that.
    if (m_horzJust == GxHJ_Right)
      pen.x = GxuFontWidthToPixels(ws, -extent);
    else if (m_horzJust == GxHJ_Center)
      pen.x = GxuFontWidthToPixels(ws, -extent * 0.5f);
    // A link still open from the line above goes on at this line's left edge. The box is closed
    // again after the line, so a link across two lines gets two boxes.
    if (link.hyperlinkParseMode == HYPERLINKTEXT)
      link.left = pen.x;
    uint32_t lineMask = 0;
    BuildLine(text, bytes, &color, pen, &lineMask, &link);
    YASSERTTEXT(link.hyperlinkParseMode != HYPERLINKHREF, "info.hyperlinkParseMode != HYPERLINKHREF");
    if (link.hyperlinkParseMode == HYPERLINKTEXT)
      AddHyperlink(link.top, link.left, link.bottom, link.right, link.link, link.linkLength);
    pen.y -= s;
    // Collects the page bits that InvalidatePage tests to find the strings a page's eviction
    // affects.
    m_texturePagesUsed |= lineMask;
    // Null once the rest of the text fitted on this line, which ends the loop.
    text = next;
    if (m_flags & EGxStringFlags_SingleLine)
      break;
    link.top -= s;
    link.bottom -= s;
  }
  m_width = widest;
  UpdatePlacement();
  BuildIndices();
  // Last, because ClearLayout emptied the gradient arrays and the new lines had to exist first.
  if ((m_flags & EGxStringFlags_Gradient) && !(keepStart == -1 && keepLength == -1))
    SetGradient(keepStart, keepLength);
}

// The position is the bottom-left corner of the block, which extends up and right; the top line
// starts at the placement's y.
void CGxString::UpdatePlacement() {
  float W = (float)GxuFontScreenPixelWidth(), H = (float)GxuFontScreenPixelHeight();
  float n = (float)m_textLines.Count();
  // There is one spacing fewer than lines: 3 lines of 0.04 with a spacing of 0.01 on a screen 1000
  // high give 1000 * (0.02 + 0.12) = 140 pixels. With no lines this would be one spacing below
  // zero, hence the reset.
  m_height = (float)((double)H * ((double)(n - 1.0f) * m_spacing + (double)n * m_fontHeight));
  if (!m_textLines.Count())
    m_height = 0.0f;
  float minX, maxX, minY, maxY, minZ, maxZ;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
  float x = W * m_position.x;
  if (m_horzJust == GxHJ_Right)
    x += W * m_blockWidth;
  else if (m_horzJust == GxHJ_Center)
    x += W * m_blockWidth * 0.5f;
  // For a block 200 pixels high and a text of 140, the text's top lies above the position by 200
  // when top-justified, by 30 + 140 = 170 in the middle, and by 140 at the bottom.
  float y = H * m_position.y;
  if (m_vertJust == GxVJ_Top)
    y += H * m_blockHeight;
  else if (m_vertJust == GxVJ_Middle)
    y += (H * m_blockHeight - m_height) / 2.0f + m_height;
  else
    y += m_height;
  // The offsets are fractions of the viewport; one without extent leaves them in pixels rather
  // than dividing by zero.
  m_offsetX = maxX != minX ? x / (maxX - minX) : x;
  m_offsetY = maxY != minY ? y / (maxY - minY) : y;
}

// The pen positions start from the string's own origin in x and y, so a move there needs new
// offsets but no new lines.
void CGxString::SetPosition(const NQuillan::C3Vector& position) {
  m_position = position;
  UpdatePlacement();
  GxuFontDropViewMatrices(this);
}

void CGxString::RefreshHeight() {
  GxuFontDropViewMatrices(this);
  if ((m_flags & EGxStringFlags_FixedSize) && m_currentFace)
    m_requestedFontHeight = GxuFontGetFontHeight(m_currentFace);
  float least  = 2.0f / (float)GxuFontScreenPixelHeight();
  // At least two pixels high: 0.002 on a screen 1000 high. The requested height is kept apart from
  // the raised one, so a later refresh starts from the request again. A NaN request fails the
  // comparison and gets the minimum too.
  m_fontHeight = m_requestedFontHeight > least ? m_requestedFontHeight : least;
  Layout();
}
