/*
 * Turns a text, a font and a style into one laid-out text block that follows its region's
 * rectangle. Setters keep their values in fields, so m_string is only a product of those fields
 * and can be dropped and remade; UpdateString is the one place that creates it. Cached sizes use 0
 * for "not measured" and must be reset by whatever changes the text, font, height or flags.
 * Lengths in the fields are unscaled: they are multiplied by m_scale for layout and measuring, and
 * measured results are divided by it. Scripts, XML and the attributes class at the end go through
 * the same setters for nearly everything.
 */
#include "Frame/CSimpleFontString.h"

#include "Frame/CRenderBatch.h"
#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleRegionScript.h"
#include "Frame/FrameInt.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;
using NQuillan::CRect;

namespace {


// ---- grammar codes -------------------------------------------------------------------------------
bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }

// ASCII letters plus the Latin-1 range 0xC0 to 0xFF, without 0xD7 and 0xF7, which are the
// multiplication and division signs.
bool IsLetter(uint32_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

// The code point that ends at text[end - 1], and its first byte; bytes of a broken sequence
// read as U+FFFD one by one.
uint32_t DecodeBackwards(const std::string& text, size_t end, size_t* start) {
  // The caller must pass end > 0, since the byte before end is read at once.
  size_t   i = end - 1;
  unsigned c = (unsigned char)text[i];
  *start     = i;
  if (c < 0x80)
    return c;
  // Steps back over continuation bytes (10xxxxxx) until another kind of byte, the start of the
  // text or four bytes in total.
  size_t first = i;
  while (first > 0 && end - first < 4 && ((unsigned char)text[first] & 0xC0) == 0x80)
    --first;
  unsigned lead = (unsigned char)text[first];
  // The length announced by the lead byte must equal the bytes walked over; otherwise only the
  // last byte is consumed, because *start still points at it. That keeps the caller's backward
  // scan moving through broken text.
  size_t   need = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (need != end - first)
    return 0xFFFD;
  // The mask leaves the payload bits of the lead: need 3 gives 0x0F. EA B0 80 starts as 0xA,
  // becomes 0x2B0 and then 0xAC00.
  uint32_t cp = lead & (0x7F >> need);
  for (size_t k = first + 1; k < end; ++k)
    cp = cp << 6 | ((unsigned char)text[k] & 0x3F);
  *start = first;
  return cp;
}

// true: the first alternative.
bool ChooseFirst(const std::string& before) {
  // Decides from the last character that has a known sound. Spaces, punctuation and other
  // characters are stepped over, so a closing bracket or quote after a word does not affect the
  // choice. With nothing to go by the second alternative is taken.
  size_t end = before.size();
  while (end > 0) {
    size_t   start = 0;
    uint32_t c     = DecodeBackwards(before, end, &start);
    end            = start;
    // Precomposed Hangul syllables come in groups of 28 that share their first sounds, and the
    // first of each group has no final consonant. U+AC00 gives 0 and picks the second alternative;
    // U+AC01 gives 1 and picks the first.
    if (c >= 0xAC00 && c <= 0xD7A3)
      return (c - 0xAC00) % 28 != 0;
    // The digits whose Korean reading ends in a consonant.
    if (IsDigit(c))
      return std::strchr("013678", (int)c) != nullptr;
    // Only ASCII letters can pick the first alternative. Bit 0x20 folds their case; an accented
    // letter ends the scan too, but always with false.
    if (IsLetter(c)) {
      uint32_t lower = c < 0x80 ? (uint32_t)(c | 0x20) : c;
      return lower < 0x80 && std::strchr("bcklmnpqx", (int)lower) != nullptr;
    }
  }
  return false;
}

// A cheap test that spares ordinary text the rewriting. A code is "|1" followed by something other
// than a digit or the end; "||" is skipped as a pair so that its second bar cannot start a code,
// as in "||1a".
bool HasGrammarCode(const char* text) {
  for (const char* p = text; (p = std::strchr(p, '|')); ++p) {
    if (p[1] == '|') {
      ++p;
      continue;
    }
    if (p[1] == '1' && p[2] && !IsDigit((unsigned char)p[2]))
      return true;
  }
  return false;
}

// ---- script methods -------------------------------------------------------------------------------
using Shared = CSimpleRegionScript<CSimpleFontString, FRAMESCRIPT_FONTSTRING>;
CSimpleFontString* This(lua_State* L) { return Shared::This(L); }

int Script_SetAlphaGradient(lua_State* L) {
  CSimpleFontString* string = This(L);
  if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3))
    FrameScript_Error("Usage: SetAlphaGradient(start, length)");
  double start = lua_tonumber(L, 2), length = lua_tonumber(L, 3);
  // A double outside the int32_t range cannot be cast with a defined result, so such values, and
  // NaN, become 0.
  auto   toInt = [](double v) { return v > -2147483648.0 && v < 2147483648.0 ? (int32_t)v : 0; };
  FrameScriptPushBool(L, string->SetAlphaGradient(toInt(start), toInt(length)));
  return 1;
}

int Script_SetText(lua_State* L) {
  CSimpleFontString* string = This(L);
  string->SetText(lua_isstring(L, 2) ? lua_tostring(L, 2) : nullptr);
  return 0;
}

int Script_GetText(lua_State* L) {
  const char* text = This(L)->GetText();
  // An empty text is reported to scripts as nil, the same as no text at all.
  if (text && *text)
    lua_pushstring(L, text);
  else
    lua_pushnil(L);
  return 1;
}

int Script_SetTextHeight(lua_State* L) {
  CSimpleFontString* string = This(L);
  double             pixels = lua_isnumber(L, 2) ? lua_tonumber(L, 2) : 0.0;
  // Written as a negated comparison so that NaN is refused along with zero and negative heights.
  if (!(pixels > 0.0))
    FrameScript_Error("Usage: SetTextHeight(pixelHeight)");
  string->SetTextHeight(FrameScriptToUnits(pixels));
  return 0;
}

int Script_SetWidth(lua_State* L) {
  CSimpleFontString* string = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetWidth(pixelWidth)");
  string->SetWidth(FrameScriptToUnits(lua_tonumber(L, 2)));
  string->m_cachedHeight = 0.0f;   // the wrapped height belongs to the old width
  return 0;
}

int Script_GetWidth(lua_State* L) {
  lua_pushnumber(L, FrameScriptFromUnits(This(L)->GetWidth()));
  return 1;
}

int Script_SetHeight(lua_State* L) {
  CSimpleFontString* string = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetHeight(pixelHeight)");
  string->SetHeight(FrameScriptToUnits(lua_tonumber(L, 2)));
  return 0;
}

int Script_GetHeight(lua_State* L) {
  lua_pushnumber(L, FrameScriptFromUnits(This(L)->GetHeight()));
  return 1;
}

int Script_SetJustifyH(lua_State* L) {
  CSimpleFontString* string  = This(L);
  int                justify = 0;
  if (!lua_isstring(L, 2) || !StringToJustify(lua_tostring(L, 2), &justify))
    FrameScript_Error("Usage(SetJustifyH(\"justify\")");
  string->SetJustifyH((uint32_t)justify);
  return 0;
}

int Script_SetJustifyV(lua_State* L) {
  CSimpleFontString* string  = This(L);
  int                justify = 0;
  if (!lua_isstring(L, 2) || !StringToJustify(lua_tostring(L, 2), &justify))
    FrameScript_Error("Usage(SetJustifyV(\"justify\")");
  string->SetJustifyV((uint32_t)justify);
  return 0;
}

// SetTextColor and SetVertexColor are two script names for one function, so the text colour is the
// region's vertex colour.
const FrameScript_Method FONTSTRING_METHODS[] = {
  {"GetName", Shared::GetName},           {"SetVertexColor", Shared::SetVertexColor},
  {"SetAlpha", Shared::SetAlpha},         {"SetAlphaGradient", Script_SetAlphaGradient},
  {"Show", Shared::Show},                 {"Hide", Shared::Hide},
  {"IsVisible", Shared::IsVisible},       {"SetText", Script_SetText},
  {"GetText", Script_GetText},           {"SetTextColor", Shared::SetVertexColor},
  {"SetTextHeight", Script_SetTextHeight}, {"SetWidth", Script_SetWidth},
  {"GetWidth", Script_GetWidth},         {"SetHeight", Script_SetHeight},
  {"GetHeight", Script_GetHeight},       {"SetPoint", Shared::SetPoint},
  {"ClearAllPoints", Shared::ClearAllPoints}, {"SetJustifyH", Script_SetJustifyH},
  {"SetJustifyV", Script_SetJustifyV},
};
// Adding or removing a method must change this count as well, or the build stops here.
static_assert(sizeof FONTSTRING_METHODS / sizeof FONTSTRING_METHODS[0] == 19);

}  // namespace

// ---- grammar codes ---------------------------------------------------------------------------------
// The input is kept reversed, so that a chosen alternative goes back in front of the rest in
// time proportional to its own length; the text before the code is the output so far.
bool FontStringApplyGrammar(const char* text, std::string* out) {
  // On false *out is left untouched and the caller goes on with its own text. Otherwise "3|1a;b;c"
  // becomes "3ac" and "5|1a;b;c" becomes "5bc", as 3 selects the first alternative and 5 the
  // second.
  if (!text || !HasGrammarCode(text))
    return false;
  std::string rest(text);
  std::reverse(rest.begin(), rest.end());
  std::string done;
  done.reserve(rest.size());
  // Reads the k-th character still to come, which sits k places from the end of the reversed
  // string; past the end it gives a terminator.
  auto peek = [&rest](size_t k) -> char { return k < rest.size() ? rest[rest.size() - 1 - k] : '\0'; };
  while (!rest.empty()) {
    char c = peek(0);
    if (c != '|' || rest.size() < 2) {
      done.push_back(c);
      rest.pop_back();
      continue;
    }
    char next = peek(1);
    // Other codes are copied as a pair. Copying just the bar of "||1a" would leave "|1a" behind,
    // which would then be read as a grammar code.
    if (next != '1' || rest.size() < 3 || IsDigit((unsigned char)peek(2))) {
      done.push_back(c);
      done.push_back(next);
      rest.resize(rest.size() - 2);
      continue;
    }
    rest.resize(rest.size() - 2);
    std::string first, second;
    // Each alternative runs to its semicolon. If one is missing, the alternative takes all that is
    // left and the second may come out empty; neither case reads past the end.
    while (!rest.empty() && peek(0) != ';')
      first.push_back(peek(0)), rest.pop_back();
    if (!rest.empty())
      rest.pop_back();
    while (!rest.empty() && peek(0) != ';')
      second.push_back(peek(0)), rest.pop_back();
    if (!rest.empty())
      rest.pop_back();
    const std::string& chosen = ChooseFirst(done) ? first : second;
    // The chosen text becomes input again, so it is scanned like the rest. The loop still ends:
    // each code removes its own two characters and puts back no more than it took from the
    // alternatives.
    rest.append(chosen.rbegin(), chosen.rend());
  }
  *out = std::move(done);
  return true;
}

// ---- life --------------------------------------------------------------------------------------------
CSimpleFontString::CSimpleFontString(CSimpleFrame* frame, uint32_t drawlayer, bool show)
    : CSimpleNamedRegion(frame, drawlayer, show), m_font(nullptr), m_fontHeight(0.0f),
      m_byteLimit(0), m_bufferSize(0), m_text(nullptr), m_spacing(0.0f), m_string(nullptr), m_cachedWidth(0.0f),
      m_cachedHeight(0.0f), m_shadowColor(255, 0, 0, 0), m_shadowOffset(0.0f, 0.0f), m_textOffset(0.0f, 0.0f),
      m_gradientStart(-1), m_gradientLength(0), m_stringFlags(FONTSTRING_DEFAULT_FLAGS) {}

CSimpleFontString::~CSimpleFontString() {
  delete[] m_text;
  m_text = nullptr;
  ReleaseString();
  ReleaseFont();
  UnregisterName();
}

const FrameScript_Class* CSimpleFontString::GetScriptClass() {
  return FrameScript_GetSimpleClass(FRAMESCRIPT_FONTSTRING);
}

void CSimpleFontString::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_FONTSTRING, FONTSTRING_METHODS,
                               sizeof FONTSTRING_METHODS / sizeof FONTSTRING_METHODS[0]);
}

void CSimpleFontString::ReleaseString() {
  if (m_string)
    HandleClose(m_string);
  m_string = nullptr;
}

void CSimpleFontString::ReleaseFont() {
  if (m_font)
    HandleClose(m_font);
  m_font = nullptr;
}

// OnFrameSizeChanged merely moves a string that exists and builds one when there is none. The old
// string therefore has to go before Resize, or the region would keep showing the previous layout.
void CSimpleFontString::Relayout() {
  ReleaseString();
  Resize(false);
}

// ---- font ----------------------------------------------------------------------------------------------
bool CSimpleFontString::SetFont(const char* fontName, float height, uint32_t fontFlags) {
  // The string is released before the font it was laid out with. A null or empty name, or a height
  // of 0, leaves the object without a font and still returns true; false means that the font could
  // not be generated.
  m_fontHeight = height;
  ReleaseString();
  ReleaseFont();
  ClearCache();
  NotifyFrame();
  if (fontName && *fontName && height != 0.0f) {
    // The font is generated at its scaled height, which is why a change of scale has to come back
    // through here.
    m_font = TextBlockGenerateFont(fontName, fontFlags, height * m_scale);
    if (!m_font)
      return false;
    // With this flag the height reported by the font replaces the requested one, converted back to
    // unscaled units.
    if (m_stringFlags & FONTSTRING_FONT_HEIGHT)
      m_fontHeight = TextBlockGetFontHeight(m_font) / m_scale;
  }
  if (!m_font || !m_text || !*m_text)
    return true;
  // A string sized by its text needs a new rectangle for the new font first.
  if (m_width != 0.0f && m_height != 0.0f)
    UpdateString(nullptr);
  else
    Relayout();
  return true;
}

void CSimpleFontString::SetTextHeight(float height) {
  if (!(height > 0.0f))
    return;
  if (std::fabs(height - m_fontHeight) < LAYOUT_EPSILON)
    return;
  // An explicit height has to outlast later SetFont calls, such as the one made on a scale change,
  // so the flag that lets the font dictate the height is cleared. The font itself is kept; the new
  // height is used from the next layout on.
  m_stringFlags &= ~FONTSTRING_FONT_HEIGHT;
  m_fontHeight = height;
  ClearCache();
  Relayout();
}

void CSimpleFontString::SetLayoutScale(float scale, bool force) {
  if (!force && std::fabs(scale - m_scale) < LAYOUT_EPSILON)
    return;
  CSimpleRegion::SetLayoutScale(scale, force);
  if (!m_font)
    return;
  // SetFont releases the font before it uses the name, so a pointer obtained from that font could
  // not be passed on; the name is copied out first.
  char name[FONTSTRING_FONT_NAME_BYTES];
  YStrCopy(name, TextBlockGetFontName(m_font), sizeof name);
  SetFont(name, m_fontHeight, TextBlockGetFontFlags(m_font));
}

// ---- text --------------------------------------------------------------------------------------------
void CSimpleFontString::SetByteLimit(int32_t bytes) {
  if (bytes == m_byteLimit || bytes < 0)
    return;
  // A limit of 0 removes the bound but keeps the present buffer, which StoreText then replaces
  // when a text does not fit. Negative limits are ignored above.
  m_byteLimit = bytes;
  if (!bytes)
    return;
  // A fixed buffer for the whole time the limit holds. The copy takes place before the old buffer
  // is freed, since that is its source.
  char* buffer = new char[(size_t)bytes + 1];
  buffer[0]    = '\0';
  if (m_text && *m_text) {
    // Inherited templates may give the text before the limit: it is cut to fit.
    YStrCopy(buffer, m_text, (size_t)bytes);
  }
  delete[] m_text;
  m_text       = buffer;
  m_bufferSize = bytes;
  ClearCache();
  if (*m_text)
    Relayout();
}

void CSimpleFontString::StoreText(const char* text, size_t length) {
  if (m_byteLimit) {
    YStrCopy(m_text, text, (size_t)m_byteLimit);   // limit - 1 bytes and the terminator
    return;
  }
  // m_bufferSize counts the bytes without the terminator, so a text of exactly that length still
  // fits. The buffer grows when needed and is never shrunk here. text must not point into m_text,
  // which may be freed before the copy.
  if (!m_text || length > (size_t)m_bufferSize) {
    delete[] m_text;
    m_text       = new char[length + 1];
    m_bufferSize = (int32_t)length;
  }
  std::memcpy(m_text, text, length + 1);
}

void CSimpleFontString::SetText(const char* text) {
  // Compared with the stored text, which is the one after grammar codes were applied and any limit
  // has cut it. Setting plain text again is free, but a text holding a grammar code is rewritten
  // and laid out each time.
  if (m_text) {
    if (text && !std::strcmp(text, m_text))
      return;
    m_text[0] = '\0';
  }
  ClearCache();
  if (text && *text) {
    std::string rewritten;
    if (FontStringApplyGrammar(text, &rewritten))
      StoreText(rewritten.c_str(), rewritten.size());
    else
      StoreText(text, std::strlen(text));
  }
  // Needed for an empty text too: it releases the old string, and UpdateString makes no new one.
  Relayout();
}

void CSimpleFontString::SetSpacing(float spacing) {
  if (spacing == m_spacing)
    return;
  m_spacing      = spacing;
  // Spacing lies between lines, so the cached width stays valid and only the wrapped height is
  // measured again.
  m_cachedHeight = 0.0f;
  if (m_string)
    UpdateString(nullptr);
}

void CSimpleFontString::SetShadow(CImVector color, float x, float y) {
  m_stringFlags |= FONTSTRING_SHADOW;
  m_shadowColor  = color;
  m_shadowOffset = C2Vector(x, y);
  if (m_string)
    UpdateString(nullptr);
}

void CSimpleFontString::ClearShadow() {
  m_stringFlags &= ~FONTSTRING_SHADOW;
  if (m_string)
    UpdateString(nullptr);
}

void CSimpleFontString::SetTextOffset(float x, float y) {
  if (x == m_textOffset.x && y == m_textOffset.y)
    return;
  // The offset is not part of the layout, so an existing string is moved instead of rebuilt.
  // Without one the value waits for StringPosition at the next creation.
  m_textOffset = C2Vector(x, y);
  CRect rect;
  if (m_string && GetRect(&rect))
    TextBlockSetStringPos(m_string, StringPosition(rect));
}

bool CSimpleFontString::SetAlphaGradient(int32_t start, int32_t length) {
  // Stored even when a string exists, because every rebuild makes a fresh block and UpdateString
  // has to apply the gradient again. A negative start, the initial value, means that new strings
  // get none.
  m_gradientStart  = start;
  m_gradientLength = length;
  if (!m_string)
    return true;
  return TextBlockSetStringGradient(m_string, start, length) < 2;
}

void CSimpleFontString::SetFlag(uint32_t flag, bool on) {
  uint32_t flags = on ? m_stringFlags | flag : m_stringFlags & ~flag;
  if (flags == m_stringFlags)
    return;
  m_stringFlags = flags;
  // The flags are passed to the measuring calls, so both cached sizes may be out of date.
  ClearCache();
  if (m_string)
    UpdateString(nullptr);
}

void CSimpleFontString::SetJustifyH(uint32_t justify) {
  // Only the horizontal bits are replaced; vertical bits in the argument are dropped and the
  // current vertical setting stays. The cached sizes are kept, unlike in SetFlag.
  uint32_t flags = (m_stringFlags & ~FONTSTRING_JUSTIFY_H) | (justify & FONTSTRING_JUSTIFY_H);
  if (flags == m_stringFlags)
    return;
  m_stringFlags = flags;
  if (m_string)
    UpdateString(nullptr);
}

void CSimpleFontString::SetJustifyV(uint32_t justify) {
  uint32_t flags = (m_stringFlags & ~FONTSTRING_JUSTIFY_V) | (justify & FONTSTRING_JUSTIFY_V);
  if (flags == m_stringFlags)
    return;
  m_stringFlags = flags;
  if (m_string)
    UpdateString(nullptr);
}

// ---- layout ------------------------------------------------------------------------------------------
uint32_t CSimpleFontString::LayoutFlags() const {
  // Adds FONTSTRING_NO_COLOR_CODES when m_text has no "|c" code. Escaped bars are skipped as
  // pairs, so "a||cb" counts as having none while "a|cb" does not. Layout and the natural size
  // both use this result and so agree with each other.
  for (const char* p = m_text; p && (p = std::strchr(p, '|')); ++p) {
    if (p[1] == '|') {
      ++p;
      continue;
    }
    if (p[1] == 'c' || p[1] == 'C')
      return m_stringFlags;
  }
  return m_stringFlags | FONTSTRING_NO_COLOR_CODES;
}

C3Vector CSimpleFontString::StringPosition(const CRect& rect) const {
  // The rectangle is already in scaled units, the offset is not; only the offset is multiplied.
  return C3Vector(m_textOffset.x * m_scale + rect.l, m_textOffset.y * m_scale + rect.t, 0.0f);
}

// Rebuilds the string from the fields. With no rectangle given and none available yet it returns
// early, keeping the old string; without a font or text it ends with no string at all.
void CSimpleFontString::UpdateString(const CRect* rect) {
  CRect own;
  if (!rect) {
    if (!GetRect(&own))
      return;
    rect = &own;
  }
  ReleaseString();
  if (m_font && m_text && *m_text) {
    m_string = TextBlockCreate(m_font, m_text, &m_color, StringPosition(*rect), m_fontHeight * m_scale,
                               rect->r - rect->l, rect->b - rect->t, LayoutFlags(), 0.0f, m_spacing);
    YASSERT(m_string && "m_string");
    if (m_string && (m_stringFlags & FONTSTRING_SHADOW)) {
      CImVector shadow = m_shadowColor;
      // The frame's alpha fades the shadow: a shadow of 200 in a frame at 128 gets 200 * 128 / 255
      // = 100. Without a frame the factor is 255 and the alpha is unchanged.
      shadow.a         = (uint8_t)((uint32_t)shadow.a * (m_frame ? m_frame->m_alpha : 255) / 255u);
      TextBlockSetStringShadow(m_string, C2Vector(m_shadowOffset.x * m_scale, m_shadowOffset.y * m_scale), shadow);
    }
    if (m_string && m_gradientStart >= 0)
      TextBlockSetStringGradient(m_string, m_gradientStart, m_gradientLength);
  }
  NotifyFrame();
}

void CSimpleFontString::OnFrameSizeChanged(const CRect& newRect) {
  CSimpleRegion::OnFrameSizeChanged(newRect);
  if (m_string)
    TextBlockSetStringPos(m_string, StringPosition(newRect));
  else
    UpdateString(&newRect);
}

void CSimpleFontString::OnColorChanged() {
  CSimpleRegion::OnColorChanged();
  if (!m_string)
    return;
  TextBlockSetStringColor(m_string, m_color);
  if (m_stringFlags & FONTSTRING_SHADOW)
    TextBlockSetStringShadow(m_string, m_shadowOffset, m_shadowColor);
}

// ---- natural size ------------------------------------------------------------------------------------
float CSimpleFontString::GetStringWidth() {
  // Measured at the first request after a reset and divided by the scale, so the result can stand
  // in for m_width. Without a font or text the cached value is returned as it is.
  if (m_cachedWidth == 0.0f && m_font && m_text && *m_text) {
    float extent = 0.0f;
    TextBlockGetTextExtent(m_font, m_text, (uint32_t)std::strlen(m_text), m_fontHeight * m_scale, &extent, 0.0f,
                           LayoutFlags());
    m_cachedWidth = extent / m_scale;
  }
  return m_cachedWidth;
}

float CSimpleFontString::GetStringHeight() {
  if (m_cachedHeight == 0.0f && m_font && m_text && *m_text) {
    // Wraps at GetWidth, which is the set width or, when that is 0, the text's own width. The
    // cached height therefore depends on the width and has to be reset along with it.
    float height = TextBlockGetWrappedTextHeight(m_font, m_text, m_fontHeight * m_scale, GetWidth() * m_scale,
                                                 m_spacing, LayoutFlags());
    m_cachedHeight = height / m_scale;
  }
  return m_cachedHeight;
}

// A width or height of 0 means "sized by the text", so 0 can't be used to ask for an empty box.
float CSimpleFontString::GetWidth() { return m_width != 0.0f ? m_width : GetStringWidth(); }
float CSimpleFontString::GetHeight() { return m_height != 0.0f ? m_height : GetStringHeight(); }

// ---- measuring ---------------------------------------------------------------------------------------
float CSimpleFontString::GetTextWidth(const char* text, uint32_t bytes) {
  // Measures any text in this font, not the one shown, so it uses the plain flags: LayoutFlags
  // speaks only for m_text. A byte count of 0 means up to the terminator; a caller with an empty
  // range must handle that itself, or the whole text is measured.
  YASSERT(m_font && "m_font");
  if (!m_font || !text)
    return 0.0f;
  float extent = 0.0f;
  TextBlockGetTextExtent(m_font, text, bytes ? bytes : (uint32_t)std::strlen(text), m_fontHeight * m_scale, &extent,
                         0.0f, m_stringFlags);
  return extent / m_scale;
}

uint32_t CSimpleFontString::GetCharsWithinWidth(const char* text, uint32_t bytes, float width) {
  YASSERT(m_font && "m_font");
  if (!m_font || !text)
    return 0;
  // width comes in unscaled units like the other lengths. The extent is required by the call but
  // not used. As in GetTextWidth, 0 bytes stands for the whole text.
  float extent = 0.0f;
  return TextBlockGetMaxCharsWithinWidth(m_font, text, m_fontHeight * m_scale, width * m_scale,
                                         bytes ? bytes : (uint32_t)std::strlen(text), &extent, 0.0f, m_stringFlags);
}

uint32_t CSimpleFontString::GetCharsWithinWidthFromEnd(const char* text, uint32_t bytes, float width) {
  YASSERT(m_font && "m_font");
  if (!m_font || !text)
    return 0;
  float extent = 0.0f;
  return TextBlockGetMaxTrailingCharsWithinWidth(m_font, text, m_fontHeight * m_scale, width * m_scale,
                                                 bytes ? bytes : (uint32_t)std::strlen(text), &extent, 0.0f,
                                                 m_stringFlags);
}

uint32_t CSimpleFontString::GetWrappedLineStarts(const char* text, float width, uint32_t* offsets, uint32_t room) {
  YASSERT(m_font && "m_font");
  if (!m_font || !text || !offsets)
    return 0;
  return TextBlockGetLineOffsets(m_font, text, m_fontHeight * m_scale, width * m_scale, offsets, room, 0.0f,
                                 m_stringFlags);
}

// ---- names -------------------------------------------------------------------------------------------
bool CSimpleFontString::AddToRegistry(const char* name, uint32_t context) {
  return SimpleFrameRegistry_AddFontString(name, this, context);
}

void CSimpleFontString::RemoveFromRegistry(const char* name, uint32_t context) { SimpleFrameRegistry_RemoveFontString(name, context); }

void CSimpleFontString::AnchorToFrameIfUnplaced() {
  if (!m_frame)
    return;
  // A single anchor of any kind is enough to leave the placement alone.
  for (int point = 0; point < FRAMEPOINT_NUMPOINTS; ++point)
    if (GetPoint(point))
      return;
  // The same point is used on both sides: a left-justified string has its left point on the
  // frame's left point, and one that is neither left nor right is centred. Text thus grows away
  // from the edge it is justified to.
  int point = (m_stringFlags & JUSTIFY_LEFT) ? FRAMEPOINT_LEFT
            : (m_stringFlags & JUSTIFY_RIGHT) ? FRAMEPOINT_RIGHT
                                              : FRAMEPOINT_CENTER;
  SetPoint(point, m_frame, point, 0.0f, 0.0f, true);
}

// ---- XML ---------------------------------------------------------------------------------------------
bool CSimpleFontString::LoadXML(const XMLNode* node, CStatus* status) {
  // Runs once for each template and then for the element itself, so an absent attribute has to
  // leave the current value alone. An empty attribute counts as absent.
  CSimpleRegion::LoadXML(node, status);
  auto attr = [node](const char* name) -> const char* {
    const char* value = node->GetAttributeByName(name);
    return value && *value ? value : nullptr;
  };
  if (const char* hidden = attr("hidden")) {
    if (StringToBOOL(hidden))
      Hide();
    else if (m_frame)
      Show();
  }
  if (const char* font = attr("font")) {
    float height = 0.0f;
    if (const XMLNode* fontHeight = node->GetChildByName("FontHeight"))
      LoadXML_Value(fontHeight, &height, status);
    // A font without a usable height ends the loading here: the text, limits, justification and
    // child elements after it are not applied.
    if (!(height > 0.0f)) {
      status->Append(2, "Missing font height in %s element", node->GetName());
      return false;
    }
    uint32_t fontFlags = 0;
    if (const char* outline = attr("outline"))
      fontFlags = !YStrCmpI(outline, "NORMAL", YSTR_NOBOUND) ? 1u : !YStrCmpI(outline, "THICK", YSTR_NOBOUND) ? 5u : 0u;
    if (attr("monochrome"))
      fontFlags |= TEXTBLOCK_FONT_MONOCHROME;
    SetFont(font, height, fontFlags);
  }
  if (const char* spacing = attr("spacing"))
    SetSpacing(FrameXML_PixelsToUnits(YStrToFloat(spacing)));
  // The limit comes before the text of the same element, so that the text goes straight into the
  // bounded buffer. Zero and negative values are left to SetByteLimit.
  if (const char* bytes = attr("bytes")) {
    int32_t limit = YStrToInt(bytes);
    if (limit > FONTSTRING_MAX_BYTES) {
      status->Append(1, "FontString bytes %d capped at %d", limit, FONTSTRING_MAX_BYTES);
      limit = FONTSTRING_MAX_BYTES;
    }
    SetByteLimit(limit);
  }
  if (const char* text = attr("text")) {
    // The attribute is looked up first as the name of a localized string; if that gives nothing,
    // it is shown literally.
    const char* localized = FrameScript_GetText(text, -1, 0);
    SetText(localized && *localized ? localized : text);
  }
  int justify = 0;
  if (const char* v = attr("justifyV"); v && StringToJustify(v, &justify))
    SetJustifyV((uint32_t)justify);
  if (const char* h = attr("justifyH"); h && StringToJustify(h, &justify))
    SetJustifyH((uint32_t)justify);
  if (const char* wrap = attr("wraponspaces"))
    SetFlag(FONTSTRING_WRAP_ON_SPACES, StringToBOOL(wrap));
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    if (!YStrCmpI(name, "Color", YSTR_NOBOUND)) {
      CImVector color;
      LoadXML_Color(child, &color, status);
      SetVertexColor(color);
    } else if (!YStrCmpI(name, "Shadow", YSTR_NOBOUND)) {
      // Defaults for a Shadow element that lacks a Color or Offset child.
      CImVector color(255, 0, 0, 0);
      float     x = 0.001f, y = -0.001f;
      if (const XMLNode* c = child->GetChildByName("Color"))
        LoadXML_Color(c, &color, status);
      if (const XMLNode* offset = child->GetChildByName("Offset"))
        LoadXML_Dimensions(offset, &x, &y, status);
      SetShadow(color, x, y);
    }
  }
  return true;
}

// ---- drawing -----------------------------------------------------------------------------------------
void CSimpleFontString::Draw(CRenderBatch* batch) {
  // The same test as in UpdateString, so a string without a font or text adds nothing to the
  // batch.
  if (m_font && m_text && *m_text)
    batch->AddString(this);
}

// ---- attributes ----------------------------------------------------------------------------------
CSimpleFontStringAttributes::CSimpleFontStringAttributes()
    : m_dirty(FONTATTR_ALL), m_fontHeight(0.0f), m_fontFlags(0), m_spacing(0.0f), m_flags(FONTSTRING_DEFAULT_FLAGS),
      m_color(255, 255, 255, 255), m_shadowColor(), m_shadowOffset(0.0f, 0.0f) {}

// Takes a complete snapshot of a string's style and marks all of it dirty, so the next Update
// writes every group to its target.
void CSimpleFontStringAttributes::Fill(CSimpleFontString* string) {
  YASSERT(string);
  m_fontName   = string->m_font ? TextBlockGetFontName(string->m_font) : "";
  m_fontFlags  = string->m_font ? TextBlockGetFontFlags(string->m_font) : 0;
  m_fontHeight = string->m_fontHeight;
  m_spacing    = string->m_spacing;
  m_flags      = string->m_stringFlags;
  string->GetVertexColor(&m_color);
  if (string->m_stringFlags & FONTSTRING_SHADOW) {
    m_shadowColor  = string->m_shadowColor;
    m_shadowOffset = string->m_shadowOffset;
  } else {
    // No shadow is recorded as a zero offset, which is what Update tests for; the colour is then
    // just a filler.
    m_shadowColor  = m_color;
    m_shadowOffset = C2Vector(0.0f, 0.0f);
  }
  m_dirty = FONTATTR_ALL;
}

// Takes over the groups that differ and adds their dirty bits to those already set, so several
// merges can precede one Update. Name, height and flags of the font travel together because
// SetFont needs all three.
void CSimpleFontStringAttributes::Merge(const CSimpleFontStringAttributes& other) {
  if (m_fontName != other.m_fontName || m_fontHeight != other.m_fontHeight || m_fontFlags != other.m_fontFlags) {
    m_fontName   = other.m_fontName;
    m_fontHeight = other.m_fontHeight;
    m_fontFlags  = other.m_fontFlags;
    m_dirty |= FONTATTR_FONT;
  }
  if (m_flags != other.m_flags) {
    m_flags = other.m_flags;
    m_dirty |= FONTATTR_FLAGS;
  }
  if (m_color.Packed() != other.m_color.Packed()) {
    m_color = other.m_color;
    m_dirty |= FONTATTR_COLOR;
  }
  if (m_shadowColor.Packed() != other.m_shadowColor.Packed() || m_shadowOffset.x != other.m_shadowOffset.x ||
      m_shadowOffset.y != other.m_shadowOffset.y) {
    m_shadowColor  = other.m_shadowColor;
    m_shadowOffset = other.m_shadowOffset;
    m_dirty |= FONTATTR_SHADOW;
  }
  if (m_spacing != other.m_spacing) {
    m_spacing = other.m_spacing;
    m_dirty |= FONTATTR_SPACING;
  }
}

void CSimpleFontStringAttributes::Update(CSimpleFontString* string, bool force) {
  YASSERT(string);
  if (force)
    m_dirty = FONTATTR_ALL;
  // An empty name becomes null, which makes SetFont drop the target's font.
  if (m_dirty & FONTATTR_FONT)
    string->SetFont(m_fontName.empty() ? nullptr : m_fontName.c_str(), m_fontHeight, m_fontFlags);
  // The flags are written directly, so the cache reset and rebuild that SetFlag would do are
  // repeated here. This must come before the shadow step: it overwrites the shadow bit, which
  // SetShadow or ClearShadow then settles.
  if ((m_dirty & FONTATTR_FLAGS) && string->m_stringFlags != m_flags) {
    string->m_stringFlags = m_flags;
    string->m_cachedWidth = string->m_cachedHeight = 0.0f;
    if (string->m_string)
      string->UpdateString(nullptr);
  }
  if (m_dirty & FONTATTR_COLOR)
    string->SetVertexColor(m_color);
  if (m_dirty & FONTATTR_SHADOW) {
    if (m_shadowOffset.x != 0.0f || m_shadowOffset.y != 0.0f)
      string->SetShadow(m_shadowColor, m_shadowOffset.x, m_shadowOffset.y);
    else
      string->ClearShadow();
  }
  if (m_dirty & FONTATTR_SPACING)
    string->SetSpacing(m_spacing);
  m_dirty = 0;
}
