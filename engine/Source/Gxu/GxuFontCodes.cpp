// GxuFontCodes: the tokenizer of texts with escape codes, and the colour operations of a
// string: hyperlink records, text colour, shadow and the alpha gradient.
#include "Gxu/IGxuFont.h"

#include "Base/Utf8.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr uint32_t BAR = 0x7C;

// A plain bar of one byte: what every malformed or switched-off code reads as.
EGxuFontCode Fallback(uint32_t* length, uint32_t* codePoint) {
  *length    = 1;
  *codePoint = BAR;
  return GxuCode_Char;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// One pair of hexadecimal digits, copied out so that the conversion cannot run on into the
// following characters; a blank or a sign in the pair is refused.
bool ReadHexPair(const char* text, uint32_t* value) {
  if (!IsHexDigit(text[0]) || !IsHexDigit(text[1]))
    return false;
  char  pair[3] = {text[0], text[1], 0};
  char* end     = nullptr;
  long  v       = strtol(pair, &end, 16);
  if (end != pair + 2)
    return false;
  *value = (uint32_t)v;
  return true;
}

EGxuFontCode ParseColor(const char* text, uint32_t* length, NQuillan::CImVector* color, uint32_t* codePoint,
                        uint32_t allowed) {
  uint32_t argb[4];
  if (allowed < 10)
    return Fallback(length, codePoint);
  for (uint32_t i = 0; i < 4; ++i)
    if (!ReadHexPair(text + 2 + 2 * i, &argb[i]))
      return Fallback(length, codePoint);
  // The alpha pair is read but not used: a drawn code takes the string colour's alpha.
  if (color)
    color->Set(0xFF000000u | argb[1] << 16 | argb[2] << 8 | argb[3]);
  *length = 10;
  return GxuCode_Color;
}

// "|H", link data up to a bar, "h"; then displayed text must follow before another "|h".
EGxuFontCode ParseHyperlink(const char* text, uint32_t* length, uint32_t* codePoint, uint32_t allowed) {
  uint32_t i = 2;
  if (i >= allowed || !text[i])
    return Fallback(length, codePoint);
  while (i < allowed && text[i] && text[i] != '|')
    ++i;
  if (i >= allowed || text[i] != '|')
    return Fallback(length, codePoint);
  if (i + 1 >= allowed || text[i + 1] != 'h' || i == 2)
    return Fallback(length, codePoint);
  uint32_t after = i + 2;
  if (after + 1 < allowed && text[after] == '|' && text[after + 1] == 'h')
    return Fallback(length, codePoint);
  *length = after;
  return GxuCode_HyperlinkStart;
}

}  // namespace

// ---- tokenizer ---------------------------------------------------------------------------------
EGxuFontCode GxuFontNextCode(const char* text, uint32_t allowed, uint32_t* length, uint32_t flags) {
  uint32_t codePoint = 0;
  return GxuFontParseCode(text, length, nullptr, flags, &codePoint, allowed);
}

EGxuFontCode GxuFontParseCode(const char* text, uint32_t* length, NQuillan::CImVector* color, uint32_t flags,
                              uint32_t* codePoint, uint32_t allowed) {
  YASSERTTEXT(text, "text");
  YASSERTTEXT(text && *text, "*text");
  if (!text || !*text || !allowed) {
    *length    = allowed ? 1 : 0;
    *codePoint = UTF8_ENDOFTEXT;
    return GxuCode_Char;
  }
  uint32_t bytes = 0;
  uint32_t c     = UTF8DecodeChar(text, &bytes);
  // A sequence cut by the terminator is a bad character of the bytes before it.
  if (c == UTF8_ENDOFTEXT)
    c = UTF8_BADCHAR;
  bytes      = std::clamp<uint32_t>(bytes, 1, allowed);
  *codePoint = c;
  if (c == '\n') {
    *length = 1;
    return GxuCode_Newline;
  }
  if (c != BAR || (flags & EGxStringFlags_NoEscapeCodes)) {
    *length = bytes;
    return GxuCode_Char;
  }
  if (allowed < 2 || !text[1])
    return Fallback(length, codePoint);
  char k = text[1];
  switch (k) {
    case 'c':
    case 'C':
      if (flags & EGxStringFlags_NoColorCodes)
        return Fallback(length, codePoint);
      *codePoint = (uint8_t)k;
      if (ParseColor(text, length, color, codePoint, allowed) == GxuCode_Color)
        return GxuCode_Color;
      return Fallback(length, codePoint);
    case 'H':
      if (flags & EGxStringFlags_NoHyperlinks)
        return Fallback(length, codePoint);
      *codePoint = 'H';
      if (ParseHyperlink(text, length, codePoint, allowed) == GxuCode_HyperlinkStart)
        return GxuCode_HyperlinkStart;
      return Fallback(length, codePoint);
    case 'n':
    case 'N':
      if (flags & EGxStringFlags_NoNewlineCodes)
        return Fallback(length, codePoint);
      *length    = 2;
      *codePoint = (uint8_t)k;
      return GxuCode_Newline;
    case 'r':
    case 'R':
      if (flags & EGxStringFlags_NoColorCodes)
        return Fallback(length, codePoint);
      *length    = 2;
      *codePoint = (uint8_t)k;
      return GxuCode_ColorRestore;
    case 'h':
      if (flags & EGxStringFlags_NoHyperlinks)
        return Fallback(length, codePoint);
      *length    = 2;
      *codePoint = 'h';
      return GxuCode_HyperlinkEnd;
    case '|':
      *length    = 2;
      *codePoint = BAR;
      return GxuCode_Bar;
    default:
      return Fallback(length, codePoint);
  }
}

// ---- hyperlinks and colours --------------------------------------------------------------------
void CGxString::AddHyperlink(float top, float left, float bottom, float right, const char* link, uint32_t length) {
  uint32_t count = m_hyperlinks.Count() + 1;
  if (count > m_hyperlinks.Allocated()) {
    // Chunks of the largest power of two not above the count, at most 10 records.
    uint32_t chunk = 1;
    while (chunk * 2 <= count)
      chunk *= 2;
    chunk = std::min<uint32_t>(chunk, 10);
    m_hyperlinks.Reserve(TYGrowableArray<GXUFONTHYPERLINKINFO>::RoundUpToChunk(count, chunk) - m_hyperlinks.Count(), 0);
  }
  GXUFONTHYPERLINKINFO* info = m_hyperlinks.New();
  float w = (float)GxuFontScreenPixelWidth(), h = (float)GxuFontScreenPixelHeight();
  info->top        = h ? top / h : 0.0f;
  info->left       = w ? left / w : 0.0f;
  info->bottom     = h ? bottom / h : 0.0f;
  info->right      = w ? right / w : 0.0f;
  info->link       = link;
  info->linkLength = length;
}

// Vertices carry colours unless the colour is uniform; then a new colour needs no layout.
void CGxString::SetColor(NQuillan::CImVector color) {
  if (color == m_color)
    return;
  m_color         = color;
  m_shadowColor.a = std::min(m_shadowColor.a, color.a);
  bool coloured   = !(m_flags & EGxStringFlags_UniformColor) || (m_flags & EGxStringFlags_Gradient) ||
                  m_colorGradients.Count() || m_shadowGradients.Count();
  if (coloured)
    Layout();
}

void CGxString::SetShadow(NQuillan::CImVector color, const NQuillan::C2Vector& offset) {
  m_shadowColor   = color;
  m_shadowColor.a = std::min(color.a, m_color.a);
  m_shadowOffset  = offset;
  m_flags |= EGxStringFlags_DropShadow;
  if (m_flags & EGxStringFlags_Gradient)
    Layout();
  else
    m_shadowGradients.SetCount(0);
}

int CGxString::SetGradient(int32_t start, int32_t length) {
  if (start < 0 || length < 0)
    return 2;
  if (start == m_gradientStart && length == m_gradientLength)
    return 0;
  m_gradientStart  = start;
  m_gradientLength = length;
  if (!(m_flags & EGxStringFlags_Gradient)) {
    m_flags = (m_flags & ~EGxStringFlags_UniformColor) | EGxStringFlags_Gradient;
    Layout();
  }
  if (m_shadowGradients.Count())
    ApplyGradient(start, length, m_shadowGradients, m_shadowColor.a);
  return ApplyGradient(start, length, m_colorGradients, m_color.a);
}

// Four vertex colours per glyph: the left side fades from f, the right side one step further.
int CGxString::ApplyGradient(int32_t start, int32_t length, TYGrowableArray<NQuillan::CImVector*>& ptrs,
                             uint8_t alpha) {
  uint64_t c = ptrs.Count();
  if (!c)
    return 2;
  NQuillan::CImVector** p = ptrs.Data();
  uint64_t i = 4 * (uint64_t)(uint32_t)start;
  for (uint64_t j = 0; j < i && j < c; ++j)
    p[j]->a = alpha;
  if (i >= c)
    return 2;
  if (length > 0) {
    int32_t e = alpha / length, f = alpha;
    for (;;) {
      uint8_t right = (uint8_t)std::max(f - e, 0);
      p[i]->a = p[i + 1]->a = (uint8_t)f;
      p[i + 2]->a = p[i + 3]->a = right;
      i += 4;
      if (f - e < 1)
        break;
      if (i >= c)
        return 1;
      f = std::max(f - e, 0);
    }
  }
  if (i >= c)
    return 1;
  for (; i < c; ++i)
    p[i]->a = 0;
  return 0;
}
