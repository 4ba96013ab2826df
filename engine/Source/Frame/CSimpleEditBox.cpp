/*
 * Turns key, character, mouse, clipboard and input-method events into edits of a UTF-8 buffer that
 * is drawn through one font string. Beside m_text runs m_charInfo, rebuilt after an edit, which
 * marks where characters and formatting codes begin; cursor moves, deletions and limits step
 * through it to keep codes and hyperlinks whole. Edits set bits in m_updateFlags, and
 * OnFrameUpdate later lays out the text, places highlights and cursor, and runs OnTextChanged.
 * Positions are byte offsets into m_text. Key, character and input-method events first ask
 * TakesInput whether this box has the focus.
 */
#include "Frame/CSimpleEditBox.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleFrameScript.h"
#include "Frame/CSimpleMessageFrame.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"
#include "Gxu/GxuFont.h"
#include "Os/Input.h"
#include "Os/OsClipboard.h"
#include "Os/OsGui.h"
#include "Os/OsIME.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"
#include "YUni.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using NQuillan::C2Vector;
using NQuillan::CImVector;
using NQuillan::CRect;

// At most one box holds the focus. The destructor and OnFrameHide give it up, so the pointer does
// not outlive its box.
CSimpleEditBox* CSimpleEditBox::s_focusedEditBox = nullptr;

namespace {

constexpr uint32_t CHUNK_BYTES      = 1024;
constexpr uint32_t COPY_FILTER      = 0x500;   // colour and hyperlink codes removed
constexpr uint32_t SELECTION_COLOR  = 0xFF606060;
constexpr uint32_t COMPOSE_COLOR    = 0xFF202010;
constexpr uint32_t CANDIDATE_COLOR  = 0xFF808080;
constexpr uint32_t BLEND_ADD        = 3;

enum : uint32_t {
  KEY_ESCAPE = 512, KEY_ENTER = 513, KEY_BACKSPACE = 514, KEY_TAB = 515, KEY_LEFT = 516, KEY_UP = 517,
  KEY_RIGHT = 518, KEY_DOWN = 519, KEY_INSERT = 520, KEY_DELETE = 521, KEY_HOME = 522, KEY_END = 523
};

// Indexed by EDITBOX_HANDLER, so the order must follow that enum. The same strings are the XML
// element names in LoadScripts and part of the chunk names.
const char* const HANDLER_NAMES[EDITBOX_HANDLERS] = {"OnEnterPressed", "OnEscapePressed", "OnSpacePressed",
                                                     "OnTabPressed",   "OnTextChanged",   "OnTextSet"};

// White space of Unicode, independent of the locale.
bool IsUnicodeSpace(uint32_t c) {
  return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The end of the run of printable ASCII other than '|' at p, at most end.
const char* PlainRunEnd(const char* p, const char* end) {
#if defined(__SSE2__)
  // SSE2 compares bytes as signed. Adding 96 with wrap-around moves the plain range to the very
  // bottom, so one comparison tests both ends: 32 becomes -128 and 126 becomes -34, while 127
  // becomes -33, 31 becomes 127 and 0xC3 becomes 35, none of them below the limit.
  const __m128i shift = _mm_set1_epi8((char)(0x80 - 32));   // 32..126 become -128..-34
  const __m128i limit = _mm_set1_epi8(-33);
  const __m128i bar   = _mm_set1_epi8('|');
  for (; end - p >= 16; p += 16) {
    const __m128i v     = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i plain = _mm_andnot_si128(_mm_cmpeq_epi8(v, bar), _mm_cmplt_epi8(_mm_add_epi8(v, shift), limit));
    const uint32_t mask = (uint32_t)_mm_movemask_epi8(plain);
    // A clear bit marks a byte that is not plain, and the lowest one is the first. Mask 0xFFF7
    // inverted has bit 3 lowest, so the run ends at p + 3.
    if (mask != 0xFFFFu)
      return p + __builtin_ctz(~mask);
  }
#endif
  while (p < end && (uint8_t)*p >= 32 && (uint8_t)*p < 127 && *p != '|')
    ++p;
  return p;
}

bool IsLetterKind(uint32_t kind) { return kind == GxuCode_Newline || kind == GxuCode_Bar || kind == GxuCode_Char; }

// Bytes of the first `units` UTF-16 units of a UTF-8 text.
int32_t Utf16UnitsToBytes(const char* text, int32_t bytes, int32_t units) {
  int32_t pos = 0;
  while (units > 0 && pos < bytes) {
    uint32_t used = 0;
    uint32_t c    = YUniDecodeUTF8(text + pos, &used);
    // At least one byte per turn keeps the loop moving when the decoder reports none used.
    pos += std::max<uint32_t>(used, 1);
    // A character from 0x10000 up takes two UTF-16 units; others, and bad bytes, take one.
    // Characters are passed whole: for a 4-byte emoji followed by "a", 1 or 2 units give 4 bytes
    // and 3 units give 5.
    units -= c >= 0x10000 && c != YUNI_NOCHAR && !(c & YUNI_MALFORMED) ? 2 : 1;
  }
  return std::min(pos, bytes);
}

CSimpleEditBox* This(lua_State* L) {
  return static_cast<CSimpleEditBox*>(CSimpleFrameScript_This(L, FRAMESCRIPT_EDITBOX));
}

int Script_Insert(lua_State* L) {
  CSimpleEditBox* box = This(L);
  if (lua_type(L, 2) == LUA_TSTRING)
    box->Insert(lua_tostring(L, 2), false);
  return 0;
}

int Script_SetText(lua_State* L) {
  CSimpleEditBox* box = This(L);
  if (lua_gettop(L) != 2)
    FrameScript_Error("Usage: SetText(\"text\")");
  // A nil or other non-string value is the empty text.
  box->SetText(lua_isstring(L, 2) ? lua_tostring(L, 2) : "");
  return 0;
}

int Script_GetText(lua_State* L) {
  lua_pushstring(L, This(L)->GetText());
  return 1;
}

int Script_SetTextColor(lua_State* L) {
  This(L)->SetTextColor(FrameScriptReadColor(L, 2));
  return 0;
}

int Script_AddHistoryLine(lua_State* L) {
  CSimpleEditBox* box = This(L);
  if (lua_gettop(L) != 2)
    FrameScript_Error("Usage: AddHistoryLine(\"text\")");
  box->AddHistoryLine(lua_isstring(L, 2) ? lua_tostring(L, 2) : "");
  return 0;
}

int Script_SetTextInsets(lua_State* L) {
  CSimpleEditBox* box = This(L);
  if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3) || !lua_isnumber(L, 4) || !lua_isnumber(L, 5))
    FrameScript_Error("Usage: SetTextInsets(l, r, t, b)");
  box->SetTextInsets(FrameScriptToUnits(lua_tonumber(L, 2)), FrameScriptToUnits(lua_tonumber(L, 3)),
                     FrameScriptToUnits(lua_tonumber(L, 4)), FrameScriptToUnits(lua_tonumber(L, 5)));
  return 0;
}

int Script_SetFocus(lua_State* L) {
  This(L)->SetFocus();
  return 0;
}

int Script_ClearFocus(lua_State* L) {
  CSimpleEditBox::ClearFocus(This(L));
  return 0;
}

const FrameScript_Method EDITBOX_METHODS[] = {
  {"Insert", Script_Insert},
  {"SetText", Script_SetText},
  {"GetText", Script_GetText},
  {"SetTextColor", Script_SetTextColor},
  {"AddHistoryLine", Script_AddHistoryLine},
  {"SetTextInsets", Script_SetTextInsets},
  {"SetFocus", Script_SetFocus},
  {"ClearFocus", Script_ClearFocus},
};

CSimpleTexture* SolidTexture(CSimpleFrame* frame, uint32_t layer, uint32_t color) {
  CSimpleTexture* texture = new CSimpleTexture(frame, layer, false);
  texture->SetColorTexture(CImVector(color));
  return texture;
}

}  // namespace

// ---- life ----------------------------------------------------------------------------------------
CSimpleEditBox::CSimpleEditBox(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_updateFlags(0), m_string(nullptr), m_textLength(0), m_byteLimit(0), m_letterLimit(0),
      m_capacity(EDITBOX_CAPACITY_STEP), m_visiblePos(0), m_visibleLen(0), m_selectionTextures(), m_selectionStart(0),
      m_selectionEnd(0), m_mouseSelecting(0), m_cursor(nullptr), m_cursorPos(0), m_blinkSpeed(0.5f),
      m_blinkTimer(0.0f), m_password(0), m_multiline(0), m_lineStarts(2, 0), m_autoFocus(1), m_historySize(0),
      m_historyPos(0), m_imeInputMode(0), m_compositionHighlight(nullptr), m_compositionStart(0),
      m_compositionEnd(0), m_candidateFrame(nullptr), m_candidateHighlight(nullptr), m_insetBottom(0.0f),
      m_insetLeft(0.0f), m_insetTop(0.0f), m_insetRight(0.0f), m_editHandlers(), m_highSurrogate(0),
      m_textWidth(0.0f), m_imeEnabled(0) {
  // Both buffers have the same size and are indexed by the same byte offset. The zero fill also
  // terminates the empty text, so m_text is a valid C string from the start.
  m_text.assign((size_t)m_capacity, 0);
  m_charInfo.assign((size_t)m_capacity, 0);
  m_string = new CSimpleFontString(this, DRAWLAYER_ARTWORK, true);
  m_string->SetJustifyH(FONTSTRING_JUSTIFY_H & 0x1);
  SetMultiLine(false);
  for (CSimpleTexture*& texture : m_selectionTextures)
    texture = SolidTexture(this, DRAWLAYER_ARTWORK, SELECTION_COLOR);
  m_cursor = SolidTexture(this, DRAWLAYER_OVERLAY, 0xFFFFFFFF);
  EnableEvent(SIMPLE_EVENT_CHAR, -1);
  EnableEvent(SIMPLE_EVENT_KEY, -1);
  EnableEvent(SIMPLE_EVENT_MOUSE, -1);
  // Frames start shown, before this class's show handler could run.
  if (m_visible) {
    if (!s_focusedEditBox)
      SetFocus();
    EnableIME(true);
  }
}

CSimpleEditBox::~CSimpleEditBox() {
  // Comes before the cursor is deleted, because ClearFocus hides it, and keeps s_focusedEditBox
  // from pointing at a dead box.
  ClearFocus(this);
  EnableIME(false);
  SetHistoryLines(0);
  delete m_string;
  delete m_cursor;
  for (CSimpleTexture* texture : m_selectionTextures)
    delete texture;
  delete m_compositionHighlight;
  for (int& handler : m_editHandlers) {
    FrameScript_ReleaseFunction(handler);
    handler = 0;
  }
}

const FrameScript_Class* CSimpleEditBox::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_EDITBOX); }

void CSimpleEditBox::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_EDITBOX, EDITBOX_METHODS, sizeof EDITBOX_METHODS / sizeof EDITBOX_METHODS[0]);
}

// ---- characters ----------------------------------------------------------------------------------
void CSimpleEditBox::RebuildCharInfo() {
  // Every entry up to the length is written below.
  bool link = false;
  // The first byte of a code holds its length, kind and link bit; its other bytes hold length 0
  // and the link bit. A two-byte "é" gives 2 with GxuCode_Char, then 0. Length 0 is how the other
  // methods recognise the inside of a code. The whole text is scanned because an edit can join or
  // split codes around it.
  for (int32_t i = 0; i < m_textLength;) {
    const uint8_t c = (uint8_t)m_text[i];
    if (c < 0x80 && c != '|' && c != '\n') {   // a plain character starts no code
      m_charInfo[i++] = 1 | (uint32_t)GxuCode_Char << EDITBOX_CHAR_KIND_SHIFT | (link ? EDITBOX_CHAR_IN_LINK : 0);
      continue;
    }
    uint32_t     length = 1;
    EGxuFontCode kind   = GxuFontNextCode(&m_text[i], (uint32_t)(m_textLength - i), &length, 0);
    // A code too long for its entry is taken as single bad bytes.
    if (length == 0 || length > EDITBOX_CHAR_LENGTH) {
      kind   = GxuCode_Char;
      length = 1;
    }
    // The flag is set before the start code is stored and cleared after the end code is, so both
    // carry the link bit. A link without an end code marks the text to its end.
    if (kind == GxuCode_HyperlinkStart)
      link = true;
    const uint32_t linkBit = link ? EDITBOX_CHAR_IN_LINK : 0;
    m_charInfo[i]          = length | (uint32_t)kind << EDITBOX_CHAR_KIND_SHIFT | linkBit;
    for (uint32_t k = 1; k < length; ++k)
      m_charInfo[i + k] = linkBit;
    if (kind == GxuCode_HyperlinkEnd)
      link = false;
    i += (int32_t)length;
  }
}

// Walks back over the bytes with length 0 to the first byte of the preceding code; position 0
// stays 0.
int32_t CSimpleEditBox::PrevCode(int32_t pos) const {
  while (pos > 0) {
    --pos;
    if (CodeLength(pos))
      break;
  }
  return pos;
}

// A position inside a code (from a script's range or a composition) moves back to the code's start.
int32_t CSimpleEditBox::CodeStart(int32_t pos) const {
  pos = std::clamp(pos, 0, m_textLength);
  while (pos > 0 && pos < m_textLength && !CodeLength(pos))
    --pos;
  return pos;
}

// One cursor step passes opening codes, takes one character, then passes closing codes. For colour
// start, "a", colour restore, "b", a step from 0 ends just before "b", so the cursor does not stop
// between "a" and its closing code. With linkAsOne a hyperlink counts as that one character;
// without it, its letters count singly.
int32_t CSimpleEditBox::StepForward(int32_t pos, bool linkAsOne) const {
  const int32_t end = m_textLength;
  bool          whole = false;
  while (pos < end && (Kind(pos) == GxuCode_Color || Kind(pos) == GxuCode_HyperlinkStart)) {
    if (Kind(pos) == GxuCode_HyperlinkStart && linkAsOne) {
      pos += Span(pos);
      while (pos < end && Kind(pos) != GxuCode_HyperlinkEnd)
        pos += Span(pos);
      if (pos < end)
        pos += Span(pos);
      whole = true;
      break;
    }
    pos += Span(pos);
  }
  if (!whole && pos < end)
    pos += Span(pos);
  while (pos < end && (Kind(pos) == GxuCode_ColorRestore || Kind(pos) == GxuCode_HyperlinkEnd))
    pos += Span(pos);
  return pos;
}

// Mirror of StepForward: closing codes, one character, then the opening codes before it. In the
// example given there, a step from just before "b" returns to 0, so forward and back cancel out.
int32_t CSimpleEditBox::StepBack(int32_t pos, bool linkAsOne) const {
  bool whole = false;
  while (pos > 0) {
    int32_t prev = PrevCode(pos);
    uint32_t kind = Kind(prev);
    if (kind != GxuCode_ColorRestore && kind != GxuCode_HyperlinkEnd)
      break;
    pos = prev;
    // An end code without a start does not carry the link bit, so such a stray code is passed like
    // a colour restore.
    if (kind == GxuCode_HyperlinkEnd && linkAsOne && InLink(prev)) {
      while (pos > 0 && Kind(pos) != GxuCode_HyperlinkStart)
        pos = PrevCode(pos);
      whole = true;
      break;
    }
  }
  if (!whole && pos > 0)
    pos = PrevCode(pos);
  while (pos > 0) {
    int32_t prev = PrevCode(pos);
    if (Kind(prev) != GxuCode_Color && Kind(prev) != GxuCode_HyperlinkStart)
      break;
    pos = prev;
  }
  return pos;
}

int32_t CSimpleEditBox::Advance(int32_t pos, int32_t count, bool linkAsOne) const {
  for (; count > 0 && pos < m_textLength; --count)
    pos = StepForward(pos, linkAsOne);
  for (; count < 0 && pos > 0; ++count)
    pos = StepBack(pos, linkAsOne);
  return pos;
}

// Counts in [from, to). Letters inside a hyperlink count singly, while Advance with linkAsOne
// passes the link in one step, so the two numbers differ for text with links.
int32_t CSimpleEditBox::CountLetters(int32_t from, int32_t to) const {
  int32_t letters = 0;
  for (int32_t i = std::max(from, 0); i < std::min(to, m_textLength); ++i)
    letters += CodeLength(i) && IsLetterKind(Kind(i));
  return letters;
}

bool CSimpleEditBox::IsSpaceAt(int32_t pos) const {
  if (pos < 0 || pos >= m_textLength)
    return false;
  uint32_t used = 0;
  return IsUnicodeSpace(YUniDecodeUTF8(&m_text[pos], &used));
}

// ---- editing -------------------------------------------------------------------------------------
void CSimpleEditBox::Reserve(int32_t bytes) {
  if (m_capacity >= m_textLength + bytes + 1)
    return;
  // Rounds length + bytes + 1 up to a whole number of steps, the 1 being the terminator: text that
  // would fill one step exactly gets two. Resizing can move the buffers, which ends earlier
  // pointers into them.
  m_capacity = (m_textLength + bytes + EDITBOX_CAPACITY_STEP) / EDITBOX_CAPACITY_STEP * EDITBOX_CAPACITY_STEP;
  m_text.resize((size_t)m_capacity, 0);
  m_charInfo.resize((size_t)m_capacity, 0);
}

void CSimpleEditBox::Insert(const char* text, bool select) { Insert(text, text ? (int32_t)strlen(text) : 0, select); }

// The text must not point into this box's own buffer, since the deletion and Reserve can move
// those bytes before they are copied. An empty or null text still deletes the selection, so
// callers that mean to change nothing test first.
void CSimpleEditBox::Insert(const char* text, int32_t n, bool select) {
  m_cursorPos = CodeStart(m_cursorPos);
  // No text goes inside a hyperlink.
  if (m_cursorPos < m_textLength && InLink(m_cursorPos) && m_cursorPos > 0 && InLink(PrevCode(m_cursorPos)))
    return;
  if (HasSelection())
    DeleteSelection();
  if (!text || n <= 0)
    n = 0;
  Reserve(n);
  // Taken after Reserve, which may have moved the buffer.
  char* at = &m_text[m_cursorPos];
  memmove(at + n, at, (size_t)(m_textLength - m_cursorPos));
  if (n)
    memcpy(at, text, (size_t)n);
  // Leaves the new text selected, so the next Insert replaces it. The input method uses this to
  // swap one composition string for the next.
  if (select) {
    m_selectionStart = m_cursorPos;
    m_selectionEnd   = m_cursorPos + n;
  }
  m_textLength += n;
  m_text[m_textLength] = 0;
  m_cursorPos += n;
  // Must come before EnforceLimits, which steps through the text by its character info.
  RebuildCharInfo();
  m_updateFlags |= EDITBOX_UPDATE_TEXT | EDITBOX_UPDATE_CURSOR;
  EnforceLimits();
}

// Characters go from the end of the text, whole, until both limits hold.
void CSimpleEditBox::EnforceLimits() {
  // With a limit of 5 letters, typing X after "ab" in "abcde" gives "abXcde"; one step back drops
  // the "e" and the cursor stays after the X. A hyperlink is dropped whole. A limit of 0 means
  // none.
  int32_t keep = m_textLength;
  if (m_byteLimit > 0)
    while (keep > m_byteLimit)
      keep = StepBack(keep, true);
  if (m_letterLimit > 0) {
    int32_t letters = CountLetters(0, keep);
    while (letters > m_letterLimit && keep > 0) {
      int32_t prev = StepBack(keep, true);
      letters -= CountLetters(prev, keep);
      keep = prev;
    }
  }
  if (keep == m_textLength)
    return;
  // DeleteRange moves the cursor to the cut, so the old position is put back afterwards.
  int32_t cursor = m_cursorPos;
  DeleteRange(keep, m_textLength);
  m_cursorPos = std::min(cursor, m_textLength);
}

void CSimpleEditBox::SetText(const char* text) {
  // Emptying the text first means Insert finds no selection or link in its way. A null text leaves
  // the box empty.
  ClearSelection();
  m_cursorPos  = 0;
  m_textLength = 0;
  m_text[0]    = 0;
  RebuildCharInfo();
  Insert(text, false);
  // Runs at once, within this call, whereas OnTextChanged waits for the next OnFrameUpdate.
  RunEditHandler(EDITBOX_ONTEXTSET);
}

void CSimpleEditBox::DeleteRange(int32_t from, int32_t to) {
  // The range is widened to whole codes: from moves back and to moves on past bytes of length 0,
  // so no half of a character or code remains.
  from = CodeStart(from);
  to   = std::clamp(to, from, m_textLength);
  while (to < m_textLength && !CodeLength(to))
    ++to;
  ClearSelection();
  // A hyperlink goes whole.
  if (from < m_textLength && InLink(from))
    while (from > 0 && !(CodeLength(from) && Kind(from) == GxuCode_HyperlinkStart))
      from = PrevCode(from);
  // An end that falls inside a link moves past the link's end code. A range that stops exactly at
  // a start code leaves that link alone.
  if (to > from && to < m_textLength && InLink(to) && !(CodeLength(to) && Kind(to) == GxuCode_HyperlinkStart)) {
    while (to < m_textLength && !(CodeLength(to) && Kind(to) == GxuCode_HyperlinkEnd))
      ++to;
    if (to < m_textLength)
      to += CodeLength(to);
  }
  memmove(&m_text[from], &m_text[to], (size_t)(m_textLength - to));
  m_textLength -= to - from;
  m_text[m_textLength] = 0;
  m_cursorPos          = from;
  RebuildCharInfo();
  m_updateFlags |= EDITBOX_UPDATE_TEXT | EDITBOX_UPDATE_CURSOR;
}

// A count of 0 must not reach DeleteRange: inside a hyperlink even an empty range moves back to
// the link's start and then takes the whole link.
void CSimpleEditBox::DeleteChars(int32_t count) {
  if (count > 0)
    DeleteRange(m_cursorPos, Advance(m_cursorPos, count, true));
  else if (count < 0)
    DeleteRange(Advance(m_cursorPos, count, true), m_cursorPos);
}

void CSimpleEditBox::ClearSelection() {
  if (HasSelection())
    m_updateFlags |= EDITBOX_UPDATE_SELECTION;
  m_selectionStart = m_selectionEnd = 0;
}

void CSimpleEditBox::SelectAll() {
  m_selectionStart = 0;
  m_selectionEnd   = m_textLength;
  m_updateFlags |= EDITBOX_UPDATE_SELECTION;
}

// Moves the edge the cursor stands on, so m_cursorPos must still hold the old position. With 2 to
// 5 selected and the cursor at 5, going to 6 makes 2 to 6 and going to 4 makes 2 to 4; with the
// cursor at 2, going to 3 makes 3 to 5.
void CSimpleEditBox::ExtendSelection(int32_t newPos) {
  if (newPos > m_cursorPos) {
    if (m_selectionEnd >= newPos)
      m_selectionStart = newPos;
    else
      m_selectionEnd = newPos;
  } else if (newPos < m_selectionStart) {
    m_selectionStart = newPos;
  } else {
    m_selectionEnd = newPos;
  }
  m_updateFlags |= EDITBOX_UPDATE_SELECTION;
}

void CSimpleEditBox::SetCursor(int32_t pos, bool extend) {
  pos = CodeStart(pos);
  if (extend) {
    // A new selection starts empty at the old cursor, which is why m_cursorPos is written last.
    if (!HasSelection())
      m_selectionStart = m_selectionEnd = m_cursorPos;
    ExtendSelection(pos);
  } else {
    ClearSelection();
  }
  m_cursorPos = pos;
  m_updateFlags |= EDITBOX_UPDATE_CURSOR;
}

void CSimpleEditBox::MoveCursor(int32_t count, bool extend) { SetCursor(Advance(m_cursorPos, count, true), extend); }

int32_t CSimpleEditBox::LineOf(int32_t pos) const {
  const int32_t lines = (int32_t)m_lineStarts.size() - 1;
  for (int32_t i = 0; i < lines; ++i)
    if (m_lineStarts[i + 1] > pos)
      return i;
  return std::max(lines - 1, 0);
}

void CSimpleEditBox::MoveLines(int32_t count, bool extend) {
  const int32_t lines   = (int32_t)m_lineStarts.size() - 1;
  const int32_t current = LineOf(m_cursorPos);
  const int32_t target  = std::clamp(current + count, 0, std::max(lines - 1, 0));
  if (target == current)
    return;
  // The column is a number of letters, not a width. Advance runs without linkAsOne so that it
  // counts link letters as CountLetters does.
  const int32_t column = CountLetters(m_lineStarts[current], m_cursorPos);
  int32_t       pos    = Advance(m_lineStarts[target], column, false);
  const int32_t next   = m_lineStarts[target + 1];
  if (next > m_lineStarts[target] && pos >= next)
    pos = StepBack(next, false);
  SetCursor(pos, extend);
}

void CSimpleEditBox::WordRight() {
  // Spaces first, then the word: in "ab  cd" the cursor goes from 0 to 2 and from there to 6, so
  // it rests at the ends of words.
  int32_t pos = m_cursorPos;
  while (pos < m_textLength && IsSpaceAt(pos))
    pos = StepForward(pos, true);
  while (pos < m_textLength && !IsSpaceAt(pos))
    pos = StepForward(pos, true);
  SetCursor(pos, false);
}

void CSimpleEditBox::WordLeft() {
  int32_t pos = m_cursorPos;
  while (pos > 0 && IsSpaceAt(pos))
    pos = StepBack(pos, true);
  while (pos > 0 && !IsSpaceAt(pos))
    pos = StepBack(pos, true);
  SetCursor(pos, false);
}

void CSimpleEditBox::DeleteWordForward() {
  if (HasSelection())
    return DeleteSelection();
  // Takes the same span as WordRight: from 2 in "ab  cd" both spaces and "cd" go.
  int32_t end = m_cursorPos;
  while (end < m_textLength && IsSpaceAt(end))
    end = StepForward(end, true);
  while (end < m_textLength && !IsSpaceAt(end))
    end = StepForward(end, true);
  if (end > m_cursorPos)
    DeleteRange(m_cursorPos, end);
}

void CSimpleEditBox::DeleteWordBackward() {
  if (HasSelection())
    return DeleteSelection();
  // Looks at the character before start, not at it, so the cut begins where a word begins: in "ab
  // cd" with the cursor at the end it removes "cd", and the next call removes "ab" with its
  // spaces.
  int32_t start = m_cursorPos;
  while (start > 0 && IsSpaceAt(PrevCode(start)))
    start = StepBack(start, true);
  while (start > 0 && !IsSpaceAt(PrevCode(start)))
    start = StepBack(start, true);
  if (start < m_cursorPos)
    DeleteRange(start, m_cursorPos);
}

// ---- typing and the clipboard --------------------------------------------------------------------
void CSimpleEditBox::AppendTyped(uint32_t c, std::string* out) const {
  // Tabs become four spaces, a newline is dropped in a single-line box, and other control
  // characters add nothing.
  if (c == '\t') {
    out->append("    ");
  } else if (c == '\n') {
    if (m_multiline)
      out->push_back('\n');
  } else if (c < 32 || c == 127) {
    return;
  } else if (c == '|') {
    // A typed bar is doubled, since a single one could begin a formatting code.
    out->append("||");
  } else {
    char buffer[YUNI_ENCODEMAX];
    uint32_t n = YUniEncodeUTF8(c, buffer);
    out->append(buffer, n);
  }
}

void CSimpleEditBox::TypeChar(uint32_t c) {
  std::string typed;
  AppendTyped(c, &typed);
  // A character that was filtered out must not reach Insert, which would still delete the
  // selection.
  if (!typed.empty())
    Insert(typed.c_str(), (int32_t)typed.size(), false);
}

void CSimpleEditBox::Copy() {
  if (!HasSelection())
    return;
  // A password is not copied; the clipboard is emptied instead. A cut still deletes the selected
  // text.
  if (m_password) {
    OsClipboardSetString("");
    return;
  }
  const int32_t     from = std::min(m_selectionStart, m_selectionEnd);
  const int32_t     to   = std::max(m_selectionStart, m_selectionEnd);
  std::vector<char> buffer((size_t)(to - from) + 1);
  OsClipboardSetString(GxuFontStripCodes(&m_text[from], (uint32_t)(to - from), COPY_FILTER, buffer.data(),
                                         (uint32_t)buffer.size()));
}

// The clipboard's characters are typed, filtered into one buffer and inserted at once. A
// clipboard of printable ASCII alone goes in as it is.
void CSimpleEditBox::Paste() {
  char* clip = OsClipboardGetString();
  if (!clip)
    return;
  const size_t cap    = m_byteLimit > 0 ? (size_t)m_byteLimit : (size_t)EDITBOX_PASTE_MAX;
  const size_t length = strlen(clip);
  const char*  end    = clip + length;
  const char*  p      = PlainRunEnd(clip, end);
  if (p == end) {
    // An empty clipboard inserts nothing, so the selection stays. The text is read from clip
    // itself, which is therefore freed afterwards.
    if (length)
      Insert(clip, (int32_t)std::min(length, cap), false);
    OsClipboardFreeString(clip);
    return;
  }
  std::string typed;
  // The loop tests the size before it appends, so the last character can pass cap by a few bytes.
  // The extra 8 cover that, and EnforceLimits trims what goes over a byte limit.
  typed.reserve(std::min(length, cap) + 8);
  typed.append(clip, std::min((size_t)(p - clip), cap));
  while (*p && typed.size() < cap) {
    const char* run = p;
    p               = PlainRunEnd(p, end);
    if (p != run) {
      typed.append(run, std::min((size_t)(p - run), cap - typed.size()));
      continue;
    }
    uint32_t used = 0;
    uint32_t c    = YUniDecodeUTF8(p, &used);
    p += std::max<uint32_t>(used, 1);
    if (c == YUNI_NOCHAR)
      break;
    if (c & YUNI_MALFORMED)
      continue;
    AppendTyped(c, &typed);
  }
  OsClipboardFreeString(clip);
  if (!typed.empty())
    Insert(typed.c_str(), (int32_t)typed.size(), false);
}

// ---- history -------------------------------------------------------------------------------------
void CSimpleEditBox::SetHistoryLines(int32_t count) {
  count = std::clamp(count, 0, EDITBOX_HISTORY_MAX);
  m_historyLines.resize((size_t)count);
  m_historySize = count;
  // Keeps the position inside the ring after shrinking. With no lines it is 0, and AddHistoryLine
  // and RecallHistory do nothing, so no remainder by zero is taken.
  if (m_historyPos >= count)
    m_historyPos = count ? count - 1 : 0;
}

void CSimpleEditBox::AddHistoryLine(const char* text) {
  if (!m_historySize)
    return;
  m_historyLines[(size_t)m_historyPos] = text ? text : "";
  m_historyPos                         = (m_historyPos + 1) % m_historySize;
}

void CSimpleEditBox::RecallHistory(int32_t direction) {
  for (int32_t i = 1; i <= m_historySize; ++i) {
    // In C++ % keeps the sign of its left side, hence the second round: with 4 lines, position 0
    // and direction -1, the sum is -1, and (-1 % 4 + 4) % 4 = 3. Empty slots are passed over.
    int32_t index = ((m_historyPos + direction * i) % m_historySize + m_historySize) % m_historySize;
    if (m_historyLines[(size_t)index].empty())
      continue;
    m_historyPos = index;
    std::string line = m_historyLines[(size_t)index];   // SetText's handler may change the ring
    SetText(line.c_str());
    return;
  }
}

// ---- settings ------------------------------------------------------------------------------------
void CSimpleEditBox::SetMultiLine(bool multiLine) {
  m_multiline = multiLine;
  // Stands for one empty line until the next LayoutText fills in the real ones.
  m_lineStarts.assign(2, 0);
  m_string->SetJustifyV(multiLine ? 0x08 : 0x10);
  m_string->SetFlag(FONTSTRING_NEWLINE_AS_TEXT, !multiLine);
  LayoutTextArea();
}

void CSimpleEditBox::SetTextInsets(float left, float right, float top, float bottom) {
  m_insetLeft   = left;
  m_insetRight  = right;
  m_insetTop    = top;
  m_insetBottom = bottom;
  LayoutTextArea();
}

void CSimpleEditBox::SetTextColor(const CImVector& color) {
  m_cursor->SetVertexColor(color);
  m_string->SetVertexColor(color);
}

void CSimpleEditBox::SetHandler(EDITBOX_HANDLER handler, const char* source) {
  char chunk[CHUNK_BYTES];
  YStrPrintf(chunk, sizeof chunk, "%s:%s", m_name ? m_name : "", HANDLER_NAMES[handler]);
  if (FrameScript_SetHandler(&m_editHandlers[handler], source, chunk) < 0)
    m_editHandlers[handler] = 0;
}

void CSimpleEditBox::RunEditHandler(EDITBOX_HANDLER handler) {
  if (m_editHandlers[handler] > 0)
    FrameScript_Execute(m_editHandlers[handler], this);
}

// ---- focus ---------------------------------------------------------------------------------------
void CSimpleEditBox::SetFocus() {
  if (s_focusedEditBox == this)
    return;
  // The former box just has its cursor hidden; no handler runs. The new cursor appears with the
  // next OnFrameUpdate, through the flag set below.
  if (s_focusedEditBox)
    s_focusedEditBox->m_cursor->Hide();
  s_focusedEditBox = this;
  m_updateFlags |= EDITBOX_UPDATE_CURSOR;
}

void CSimpleEditBox::ClearFocus(CSimpleEditBox* box) {
  // A box without the focus changes nothing, so the destructor and OnFrameHide can call this
  // without asking first.
  if (!box || s_focusedEditBox != box)
    return;
  box->m_cursor->Hide();
  s_focusedEditBox = nullptr;
}

bool CSimpleEditBox::TakesInput() {
  if (!m_visible)
    return false;
  // Asking has a side effect: a visible box with auto focus takes the focus if no box has it, so
  // the very key that found it free goes into the text.
  if (!s_focusedEditBox && m_autoFocus)
    SetFocus();
  return HasFocus();
}

void CSimpleEditBox::OnFrameShow() {
  CSimpleFrame::OnFrameShow();
  if (!s_focusedEditBox && m_autoFocus)
    SetFocus();
  EnableIME(true);
}

void CSimpleEditBox::OnFrameHide() {
  CSimpleFrame::OnFrameHide();
  ClearFocus(this);
  EnableIME(false);
}

// Each box counts once while shown; without a main window (tools, tests) there is no input
// method to associate.
void CSimpleEditBox::EnableIME(bool on) {
  // Repeated calls with the same value count once, so a hide followed by destruction switches the
  // input method off a single time.
  if (on == (m_imeEnabled != 0))
    return;
  m_imeEnabled = on;
  if (OsGuiPeekMainWindow())
    OsIMEEnable(on);
}

// ---- input ---------------------------------------------------------------------------------------
bool CSimpleEditBox::OnKeyDown(const EvtKeyData& event) { return HandleKey(event); }
bool CSimpleEditBox::OnKeyRepeat(const EvtKeyData& event) { return HandleKey(event); }
bool CSimpleEditBox::OnKeyUp(const EvtKeyData&) { return TakesInput(); }

bool CSimpleEditBox::HandleKey(const EvtKeyData& event) {
  if (!TakesInput())
    return false;
  const bool ctrl  = (event.modifiers & EVENT_MODIFIER_CTRL) || EventIsKeyDown(OS_KEY_CTRL);
  const bool shift = (event.modifiers & EVENT_MODIFIER_SHIFT) || EventIsKeyDown(OS_KEY_SHIFT);
  uint32_t   key   = event.key >= 'a' && event.key <= 'z' ? event.key - 32 : event.key;
  if (ctrl && key >= 'A' && key <= 'Z') {
    switch (key) {
      case 'A': SelectAll(); break;
      case 'B': MoveCursor(-1, shift); break;
      case 'C': Copy(); break;
      case 'X':
        if (HasSelection()) {
          Copy();
          DeleteSelection();
        }
        break;
      case 'D':
        if (HasSelection())
          DeleteSelection();
        else if (m_cursorPos < m_textLength)
          DeleteChars(1);
        break;
      case 'F': MoveCursor(1, shift); break;
      // Nothing to kill is no deletion at all.
      case 'K': DeleteChars(CountLetters(m_cursorPos, m_textLength)); break;
      // Deletes back to the start of the text, not of the line. With hyperlinks the letter count
      // can exceed the steps needed, and Advance then stops at 0.
      case 'U': DeleteChars(-CountLetters(0, m_cursorPos)); break;
      case 'N': NextHistoryLine(); break;
      case 'P': PreviousHistoryLine(); break;
      case 'V': Paste(); break;
      case 'W': DeleteWordBackward(); break;
      default: break;
    }
    return true;
  }
  switch (key) {
    case KEY_ESCAPE: RunEditHandler(EDITBOX_ONESCAPEPRESSED); break;
    case KEY_ENTER:
      if (m_multiline)
        Insert("\n", false);
      else
        RunEditHandler(EDITBOX_ONENTERPRESSED);
      break;
    case KEY_BACKSPACE:
      if (ctrl)
        DeleteWordBackward();
      else if (HasSelection())
        DeleteSelection();
      else if (m_cursorPos > 0)
        DeleteChars(-1);
      break;
    case KEY_TAB: RunEditHandler(EDITBOX_ONTABPRESSED); break;
    case KEY_LEFT:
      if (ctrl)
        WordLeft();
      else
        MoveCursor(-1, shift);
      break;
    case KEY_UP:
      // In a single-line box the vertical keys browse the history instead.
      if (m_multiline)
        MoveLines(-1, shift);
      else
        PreviousHistoryLine();
      break;
    case KEY_RIGHT:
      if (ctrl)
        WordRight();
      else
        MoveCursor(1, shift);
      break;
    case KEY_DOWN:
      if (m_multiline)
        MoveLines(1, shift);
      else
        NextHistoryLine();
      break;
    case KEY_INSERT:
      if (ctrl && HasSelection())
        Copy();
      else if (shift)
        Paste();
      break;
    case KEY_DELETE:
      // Shift cuts, and does nothing without a selection; Ctrl deletes a word; the plain key
      // deletes the selection or the next character.
      if (shift) {
        if (HasSelection()) {
          Copy();
          DeleteSelection();
        }
      } else if (ctrl) {
        DeleteWordForward();
      } else if (HasSelection()) {
        DeleteSelection();
      } else if (m_cursorPos < m_textLength) {
        DeleteChars(1);
      }
      break;
    case KEY_HOME: SetCursor(0, shift); break;
    case KEY_END: SetCursor(m_textLength, shift); break;
    default: break;
  }
  // Keys without a case above are reported as handled too while the box has the focus.
  return true;
}

bool CSimpleEditBox::OnChar(const EvtCharData& event) {
  if (!TakesInput())
    return false;
  // The input method delivers its text through its own events.
  if (m_imeInputMode)
    return true;
  uint32_t c = event.ch & 0xFFFF;
  // Characters past 0xFFFF arrive as two events. The first half is kept and the second joined to
  // it; a second half without a first is dropped.
  if (c >= 0xD800 && c <= 0xDBFF) {
    m_highSurrogate = c;
    return true;
  }
  if (c >= 0xDC00 && c <= 0xDFFF) {
    if (!m_highSurrogate)
      return true;
    // For 0xD83D and 0xDE00 this is 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    c               = 0x10000 + ((m_highSurrogate - 0xD800) << 10) + (c - 0xDC00);
    m_highSurrogate = 0;
  }
  TypeChar(c);
  // Runs after the insert, so the handler finds the space in the text.
  if (c == ' ')
    RunEditHandler(EDITBOX_ONSPACEPRESSED);
  return true;
}

bool CSimpleEditBox::OnMouseDown(const CSimpleMouseEvent& event) {
  if (CSimpleFrame::OnMouseDown(event))
    return true;
  bool handled = false;
  // During a composition the click leaves cursor and selection alone, because the composition's
  // offsets rest on that selection.
  if (!m_imeInputMode) {
    int32_t index = HitTestText(C2Vector(event.x, event.y));
    if (index >= 0) {
      ClearSelection();
      m_cursorPos      = CodeStart(index);
      // An empty selection at the click is the anchor that OnFrameMouseMove extends.
      m_selectionStart = m_selectionEnd = m_cursorPos;
      m_mouseSelecting = 1;
      m_updateFlags |= EDITBOX_UPDATE_CURSOR | EDITBOX_UPDATE_SELECTION;
      handled = true;
    }
  }
  SetFocus();
  return handled;
}

bool CSimpleEditBox::OnFrameMouseMove(const CSimpleMouseEvent& event) {
  if (!CSimpleFrame::OnFrameMouseMove(event))
    return false;
  if (m_mouseSelecting) {
    int32_t index = HitTestText(C2Vector(event.x, event.y));
    if (index >= 0) {
      index = CodeStart(index);
      // ExtendSelection compares with the old cursor, so it runs before the cursor is moved.
      if (index != m_cursorPos)
        ExtendSelection(index);
      m_cursorPos = index;
      m_updateFlags |= EDITBOX_UPDATE_CURSOR;
    }
  }
  return true;
}

bool CSimpleEditBox::OnMouseUp(const CSimpleMouseEvent& event) {
  if (CSimpleFrame::OnMouseUp(event))
    return true;
  if (!m_mouseSelecting)
    return false;
  m_mouseSelecting = 0;
  return true;
}

// ---- input method --------------------------------------------------------------------------------
bool CSimpleEditBox::OnIMEEvent(const EvtImeData& event) {
  if (!TakesInput())
    return false;
  // A password box takes input-method events without acting on them, so no composition or
  // candidate window shows what is typed.
  if (m_password)
    return true;
  char buffer[OSIME_TEXT_BYTES];
  switch (event.kind) {
    case OS_IME_START:
      m_imeInputMode   = 1;
      m_mouseSelecting = 0;
      break;
    case OS_IME_COMPOSITION:
      // Bit 4 brings finished text, which replaces the selected composition; bit 2 brings a new
      // composition string, inserted as a selection so that the next one replaces it. In this
      // order one event can finish a word and begin another.
      if ((event.value1 & 4) && OsIMEGetResultString(buffer, sizeof buffer))
        Insert(buffer, false);
      if ((event.value1 & 2) && OsIMEGetCompositionString(buffer, sizeof buffer))
        Insert(buffer, true);
      if (event.value1 & 1) {
        int32_t start = 0, end = 0, cursor = 0;
        if (OsIMEGetCompositionClause(&start, &end, &cursor)) {
          // The clause offsets count UTF-16 units from the start of the composition, which is the
          // lower end of the selection that Insert left. They become byte offsets into m_text
          // here.
          const int32_t base  = std::min(m_selectionStart, m_selectionEnd);
          const int32_t bytes = m_textLength - base;
          m_compositionStart  = base + Utf16UnitsToBytes(&m_text[base], bytes, start);
          m_compositionEnd    = base + Utf16UnitsToBytes(&m_text[base], bytes, end);
          m_cursorPos         = CodeStart(base + Utf16UnitsToBytes(&m_text[base], bytes, cursor));
          // Created on first use, so the layout methods test for null before they touch it.
          if (!m_compositionHighlight) {
            m_compositionHighlight = SolidTexture(this, DRAWLAYER_OVERLAY, COMPOSE_COLOR);
            m_compositionHighlight->SetBlendMode(BLEND_ADD);
            m_compositionHighlight->SetHeight(m_string->m_fontHeight);
          }
          m_updateFlags |= EDITBOX_UPDATE_SELECTION | EDITBOX_UPDATE_CURSOR;
        }
      }
      break;
    case OS_IME_CANDIDATE_OPEN:
    case OS_IME_CANDIDATE_CHANGE:
      if (!BuildCandidateList(event.value1) && m_candidateFrame)
        m_candidateFrame->Hide();
      break;
    case OS_IME_CANDIDATE_CLOSE:
      if (m_candidateFrame)
        m_candidateFrame->Hide();
      break;
    case OS_IME_END:
      if (m_candidateFrame)
        m_candidateFrame->Hide();
      m_imeInputMode = 0;
      m_updateFlags |= EDITBOX_UPDATE_SELECTION;
      break;
    default: break;
  }
  return true;
}

bool CSimpleEditBox::BuildCandidateList(uint32_t listIndex) {
  int32_t                         n = 0, total = 0, selected = 0;
  TYGrowableArray<OsIMECandidate> candidates;
  if (!OsIMEGetCandidateList(listIndex, &n, &total, &selected, &candidates))
    return false;
  // Keeps the loop within the entries actually delivered. The pointers in texts lead into
  // candidates, which lives until SetCandidates has returned.
  n = std::min<int32_t>(n, (int32_t)candidates.Count());
  std::vector<const char*> texts;
  for (int32_t i = 0; i < n; ++i)
    texts.push_back(candidates[(uint32_t)i].text);
  return SetCandidates(n, total, selected, texts.data());
}

void CSimpleEditBox::EnsureCandidateFrame() {
  // Built once: the font, the width and the anchor are those of the first use and are not
  // revisited.
  if (m_candidateFrame)
    return;
  const float height       = m_string->m_fontHeight;
  m_candidateFrame         = new CSimpleMessageFrame(this);
  CSimpleFontStringAttributes& attributes = m_candidateFrame->m_attributes;
  attributes.m_fontName   = m_string->m_font ? TextBlockGetFontName(m_string->m_font) : "";
  attributes.m_fontFlags  = m_string->m_font ? TextBlockGetFontFlags(m_string->m_font) : 0;
  attributes.m_fontHeight = height;
  attributes.m_flags      = m_string->m_stringFlags;
  m_candidateFrame->SetWidth(10.0f * height);
  if (m_compositionHighlight)
    m_candidateFrame->SetPoint(FRAMEPOINT_BOTTOMLEFT, m_compositionHighlight, FRAMEPOINT_TOPLEFT, 0.0f, 0.0f, false);
  else
    m_candidateFrame->SetPoint(FRAMEPOINT_BOTTOMLEFT, m_string, FRAMEPOINT_TOPLEFT, 0.0f, 0.0f, false);
  m_candidateFrame->SetInsertMode(MESSAGEFRAME_INSERT_TOP);
  CSimpleTexture* background = SolidTexture(m_candidateFrame, DRAWLAYER_BACKGROUND, SELECTION_COLOR);
  background->SetAllPoints(m_candidateFrame, true);
  background->Show();
  m_candidateHighlight = SolidTexture(m_candidateFrame, DRAWLAYER_ARTWORK, CANDIDATE_COLOR);
  m_candidateHighlight->Show();
}

bool CSimpleEditBox::SetCandidates(int32_t n, int32_t total, int32_t selected, const char* const* candidates) {
  if (n <= 0)
    return false;
  EnsureCandidateFrame();
  const float height = m_string->m_fontHeight;
  m_candidateFrame->Clear();
  // Room for n candidates and the counter line, plus a tenth of a line: 3 candidates at height 2
  // give 4 * 2 + 0.2 = 8.2.
  m_candidateFrame->SetHeight((float)(n + 1) * height + 0.1f * height);
  // The selection may lie beyond these n rows or be negative; the double remainder brings it into
  // 0 to n - 1, so 12 with n = 5 marks row 2.
  const int32_t row = ((selected % n) + n) % n;
  m_candidateHighlight->ClearAllPoints(false);
  m_candidateHighlight->SetPoint(FRAMEPOINT_TOPLEFT, m_candidateFrame, FRAMEPOINT_TOPLEFT, 0.0f,
                                 -(float)row * height, false);
  m_candidateHighlight->SetPoint(FRAMEPOINT_BOTTOMRIGHT, m_candidateFrame, FRAMEPOINT_TOPRIGHT, 0.0f,
                                 -(float)(row + 1) * height, true);
  const CImVector white(255, 255, 255, 255);
  char            line[OSIME_CANDIDATE_BYTES + 16];
  YStrPrintf(line, sizeof line, "> %d/%d", selected + 1, total);
  m_candidateFrame->AddMessage(line, &white, 0.0f, 0);
  // Messages go in at the top, so the last one added stands highest. The counter line, added
  // first, sinks to the bottom, and counting down puts candidate 1 on row 0, where the highlight
  // expects it.
  for (int32_t i = n - 1; i >= 0; --i) {
    if (candidates[i] && *candidates[i])
      YStrPrintf(line, sizeof line, "%d: %s", i + 1, candidates[i]);
    else
      YStrPrintf(line, sizeof line, " ");
    m_candidateFrame->AddMessage(line, &white, 0.0f, 0);
  }
  CLayoutFrame::ResizePending();
  m_candidateFrame->Show();
  return true;
}

// ---- layout --------------------------------------------------------------------------------------
const char* CSimpleEditBox::ShownText() const {
  // LayoutText makes one star for each byte of m_text, not for each character, so the same byte
  // offsets fit both strings.
  return m_password && !m_multiline ? m_passwordText.c_str() : m_text.data();
}

float CSimpleEditBox::LineHeight() const { return m_string->m_fontHeight + m_string->m_spacing; }

float CSimpleEditBox::WidthBetween(int32_t from, int32_t to) const {
  if (to <= from || !m_string->m_font)
    return 0.0f;
  return m_string->GetTextWidth(ShownText() + from, (uint32_t)(to - from));
}

// Bytes from pos that fit the text area.
int32_t CSimpleEditBox::FitFrom(int32_t pos) const {
  if (pos >= m_textLength)
    return 0;
  // The font string counts characters. With stars that equals bytes; otherwise Advance turns the
  // count into bytes.
  uint32_t chars = m_string->GetCharsWithinWidth(ShownText() + pos, (uint32_t)(m_textLength - pos), m_textWidth);
  if (m_password)
    return std::min<int32_t>((int32_t)chars, m_textLength - pos);
  return Advance(pos, (int32_t)chars, false) - pos;
}

void CSimpleEditBox::ScrollTo(int32_t pos, float leftWidth) {
  // Counts the characters that fit into leftWidth when measured back from pos and starts the view
  // that many before it, so pos ends up about leftWidth from the left edge.
  uint32_t chars = pos > 0 ? m_string->GetCharsWithinWidthFromEnd(ShownText(), (uint32_t)pos, leftWidth) : 0;
  m_visiblePos   = std::max(Advance(pos, -(int32_t)chars, false), 0);
  m_visibleLen   = FitFrom(m_visiblePos);
}

void CSimpleEditBox::LayoutText() {
  const bool masked = m_password && !m_multiline;
  if (masked)
    m_passwordText.assign((size_t)m_textLength, '*');
  const char* shown = ShownText();
  m_cursorPos       = std::clamp(m_cursorPos, 0, m_textLength);
  m_visiblePos      = std::clamp(m_visiblePos, 0, m_textLength);
  if (!m_string->m_font || m_textWidth <= 0.0f) {
    // Nothing to measure with: all of it, unscrolled.
    m_visiblePos = 0;
    m_visibleLen = m_textLength;
    m_lineStarts.assign({0, m_textLength});
  } else if (m_multiline) {
    m_visiblePos = 0;
    // Sized from the previous layout. A larger count from the first call means the array was too
    // small, and the second call gets the full size.
    std::vector<uint32_t> offsets(std::max<size_t>(m_lineStarts.size(), 2));
    uint32_t lines = m_string->GetWrappedLineStarts(shown, m_textWidth, offsets.data(), (uint32_t)offsets.size());
    if (lines > offsets.size()) {
      offsets.resize(lines);
      lines = m_string->GetWrappedLineStarts(shown, m_textWidth, offsets.data(), (uint32_t)offsets.size());
    }
    lines = std::min<uint32_t>(lines, (uint32_t)offsets.size());
    m_lineStarts.clear();
    for (uint32_t i = 0; i < lines; ++i)
      m_lineStarts.push_back(std::min<int32_t>((int32_t)offsets[i], m_textLength));
    if (m_lineStarts.empty())
      m_lineStarts.push_back(0);
    // The closing entry lets line i be read as the bytes from entry i up to entry i + 1.
    m_lineStarts.push_back(m_textLength);
    m_visibleLen = m_textLength;
  } else {
    m_visibleLen = FitFrom(m_visiblePos);
    if (!m_password) {
      // The composition's end is brought into view first, then the cursor. A cursor left of the
      // view is put a quarter into the area, one right of it three quarters, so text stays visible
      // on both sides.
      if (m_imeInputMode && m_compositionEnd > m_visiblePos + m_visibleLen)
        ScrollTo(m_compositionEnd, m_textWidth);
      if (m_cursorPos < m_visiblePos)
        ScrollTo(m_cursorPos, m_textWidth * 0.25f);
      else if (m_cursorPos > m_visiblePos + m_visibleLen)
        ScrollTo(m_cursorPos, m_textWidth * 0.75f);
    }
    m_lineStarts.assign({m_visiblePos, m_visiblePos + m_visibleLen});
  }
  // The string receives the visible slice alone, so its own offsets are relative to m_visiblePos.
  m_string->SetText(std::string(shown + m_visiblePos, (size_t)m_visibleLen).c_str());
  if (m_multiline)
    SetHeight(m_string->GetStringHeight() + m_insetTop + m_insetBottom);
}

void CSimpleEditBox::LayoutTextArea() {
  // Without a valid rectangle there is nothing to measure; OnFrameSizeChanged comes back here when
  // one arrives.
  if (!(m_flags & LAYOUTFLAG_RECT_VALID) || !m_string)
    return;
  // The rectangle is scaled while insets and region sizes are not, so it is divided first: 100
  // wide at scale 2 with side insets of 5 leaves 50 - 10 = 40.
  const float s = m_scale;
  m_textWidth   = (m_rect.r - m_rect.l) / s - m_insetLeft - m_insetRight;
  m_string->ClearAllPoints(false);
  m_string->SetWidth(m_textWidth);
  m_string->SetHeight(m_multiline ? 0.0f : (m_rect.b - m_rect.t) / s - m_insetTop - m_insetBottom);
  m_string->SetPoint(FRAMEPOINT_TOPLEFT, this, FRAMEPOINT_TOPLEFT, m_insetLeft, -m_insetTop, true);
  const float height = m_string->m_fontHeight;
  m_selectionTextures[0]->SetHeight(height);
  m_selectionTextures[2]->SetHeight(height);
  if (m_compositionHighlight)
    m_compositionHighlight->SetHeight(height);
  // The middle selection region hangs between the bottom right of the first and the top left of
  // the last, so it covers the full lines between them and PlaceHighlights merely shows or hides
  // it.
  m_selectionTextures[1]->ClearAllPoints(false);
  m_selectionTextures[1]->SetPoint(FRAMEPOINT_TOPRIGHT, m_selectionTextures[0], FRAMEPOINT_BOTTOMRIGHT, 0.0f, 0.0f,
                                   false);
  m_selectionTextures[1]->SetPoint(FRAMEPOINT_BOTTOMLEFT, m_selectionTextures[2], FRAMEPOINT_TOPLEFT, 0.0f, 0.0f,
                                   true);
  m_cursor->SetWidth(EDITBOX_CURSOR_WIDTH);
  m_cursor->SetHeight(height);
  m_updateFlags |= EDITBOX_UPDATE_TEXT | EDITBOX_UPDATE_SELECTION | EDITBOX_UPDATE_CURSOR;
}

void CSimpleEditBox::OnFrameSizeChanged(const CRect& newRect) {
  CSimpleFrame::OnFrameSizeChanged(newRect);
  // The text area follows the rectangle being stored.
  CRect old = m_rect;
  uint32_t flags = m_flags;
  // LayoutTextArea reads m_rect, which still holds the old rectangle during this call. Both fields
  // are put back afterwards, as storing the new one is not this method's job.
  m_rect  = newRect;
  m_flags |= LAYOUTFLAG_RECT_VALID;
  LayoutTextArea();
  m_rect  = old;
  m_flags = flags;
}

void CSimpleEditBox::PlaceRect(CSimpleTexture* texture, int32_t a, int32_t b) {
  const int32_t line  = LineOf(a);
  const int32_t start = m_lineStarts[(size_t)line];
  const int32_t next  = m_lineStarts[(size_t)line + 1];
  a = std::max(a, start);
  b = std::min(b, next);
  const float x     = WidthBetween(start, a);
  // Where the range reaches the end of a single line, the width comes from the string as a whole,
  // so the rectangle ends with the drawn text.
  float       width = !m_multiline && b == next ? m_string->GetStringWidth() - x : WidthBetween(a, b);
  const float y     = -(float)line * LineHeight();
  texture->ClearAllPoints(false);
  const int point = m_multiline ? FRAMEPOINT_TOPLEFT : FRAMEPOINT_LEFT;
  texture->SetWidth(std::max(width, 0.0f));
  texture->SetPoint(point, m_string, point, x, y, true);
  // A range scrolled out of view is empty after the cut to the line and is hidden.
  if (a >= b || width < LAYOUT_EPSILON)
    texture->Hide();
  else
    texture->Show();
}

void CSimpleEditBox::PlaceHighlights() {
  CSimpleTexture** t = m_selectionTextures;
  if (!HasSelection()) {
    t[0]->Hide(), t[1]->Hide(), t[2]->Hide();
  } else {
    const int32_t from = std::min(m_selectionStart, m_selectionEnd);
    const int32_t to   = std::max(m_selectionStart, m_selectionEnd);
    // With line starts {0, 10, 20, 30} and 5 to 25 selected, region 0 covers 5 to 10, region 2
    // covers 20 to 25 and region 1 the line between. On two neighbouring lines region 1 has
    // nothing to cover.
    const int32_t l0 = LineOf(from), l1 = LineOf(to);
    if (l0 == l1) {
      PlaceRect(t[0], from, to);
      t[1]->Hide(), t[2]->Hide();
    } else {
      PlaceRect(t[0], from, m_lineStarts[(size_t)l0 + 1]);
      PlaceRect(t[2], m_lineStarts[(size_t)l1], to);
      if (l1 - l0 > 1)
        t[1]->Show();
      else
        t[1]->Hide();
    }
  }
  if (m_compositionHighlight) {
    if (m_imeInputMode)
      PlaceRect(m_compositionHighlight, m_compositionStart, m_compositionEnd);
    else
      m_compositionHighlight->Hide();
  }
}

void CSimpleEditBox::PlaceCursor() {
  if (m_cursorPos < m_visiblePos || m_cursorPos > m_visiblePos + m_visibleLen) {
    m_cursor->Hide();
    return;
  }
  const int32_t line  = LineOf(m_cursorPos);
  const int     point = m_multiline ? FRAMEPOINT_TOPLEFT : FRAMEPOINT_LEFT;
  m_cursor->ClearAllPoints(false);
  m_cursor->SetPoint(point, m_string, point, WidthBetween(m_lineStarts[(size_t)line], m_cursorPos),
                     -(float)line * LineHeight(), true);
  // A moved cursor starts its blink anew, so it stays visible while the user types.
  m_blinkTimer = 0.0f;
  if (HasFocus())
    m_cursor->Show();
  else
    m_cursor->Hide();
}

int32_t CSimpleEditBox::HitTestText(const C2Vector& point) {
  CRect rect;
  if (!m_string->GetRect(&rect))
    return -1;
  if (point.x < rect.l)
    return 0;
  const int32_t lines = (int32_t)m_lineStarts.size() - 1;
  int32_t       line  = 0;
  if (m_multiline) {
    const float h = LineHeight() * m_scale;
    if (h > 0.0f)
      line = std::clamp((int32_t)((rect.b - point.y) / h), 0, std::max(lines - 1, 0));
  }
  const int32_t start = m_lineStarts[(size_t)line];
  const int32_t next  = m_lineStarts[(size_t)line + 1];
  if (next <= start || !m_string->m_font)
    return start;
  uint32_t chars = m_string->GetCharsWithinWidth(ShownText() + start, (uint32_t)(next - start),
                                                 (point.x - rect.l) / m_scale);
  if (m_password && !m_multiline)
    return std::min(start + (int32_t)chars, next);
  return Advance(start, (int32_t)chars, false);
}

// ---- update --------------------------------------------------------------------------------------
void CSimpleEditBox::OnFrameUpdate(float elapsedSec) {
  CSimpleFrame::OnFrameUpdate(elapsedSec);
  // Read before the cursor can add the text bit below, so scrolling alone does not run
  // OnTextChanged.
  const bool changed = m_updateFlags & EDITBOX_UPDATE_TEXT;
  const int32_t shownEnd = m_visiblePos + m_visibleLen;
  if ((m_updateFlags & EDITBOX_UPDATE_CURSOR) &&
      (m_cursorPos < m_visiblePos || m_cursorPos > shownEnd || (m_imeInputMode && m_compositionEnd > shownEnd)))
    m_updateFlags |= EDITBOX_UPDATE_TEXT;
  // The order matters: highlights and cursor read the line starts and the visible range that
  // LayoutText has just set.
  if (m_updateFlags & EDITBOX_UPDATE_TEXT)
    LayoutText();
  if (m_updateFlags & (EDITBOX_UPDATE_TEXT | EDITBOX_UPDATE_SELECTION))
    PlaceHighlights();
  if (m_updateFlags & (EDITBOX_UPDATE_TEXT | EDITBOX_UPDATE_CURSOR))
    PlaceCursor();
  // Cleared before OnTextChanged runs, so an edit made by the handler keeps its bits for the next
  // update.
  m_updateFlags = 0;
  // A blink speed of 0 keeps the cursor steady; otherwise it is the time in seconds between
  // toggles.
  if (m_blinkSpeed != 0.0f && m_cursorPos >= m_visiblePos && m_cursorPos <= m_visiblePos + m_visibleLen) {
    m_blinkTimer += elapsedSec;
    if (HasFocus() && m_blinkTimer > m_blinkSpeed) {
      if (m_cursor->IsShown())
        m_cursor->Hide();
      else
        m_cursor->Show();
      m_blinkTimer = 0.0f;
    }
  }
  // However many edits came since the last update, the handler runs once.
  if (changed)
    RunEditHandler(EDITBOX_ONTEXTCHANGED);
}

// ---- XML -----------------------------------------------------------------------------------------
void CSimpleEditBox::LoadScripts(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadScripts(node, status);
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    for (uint32_t h = 0; h < EDITBOX_HANDLERS; ++h)
      if (!YStrCmpI(child->GetName(), HANDLER_NAMES[h], YSTR_NOBOUND))
        SetHandler((EDITBOX_HANDLER)h, child->GetText());
}

bool CSimpleEditBox::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadXML(node, status);
  auto attr = [node](const char* name) -> const char* {
    const char* value = node->GetAttributeByName(name);
    return value && *value ? value : nullptr;
  };
  if (const char* letters = attr("letters")) {
    int32_t value = YStrToInt(letters);
    if (value > EDITBOX_LIMIT_MAX) {
      status->Append(1, "EditBox letters %d capped at %d", value, EDITBOX_LIMIT_MAX);
      value = EDITBOX_LIMIT_MAX;
    }
    // A negative value becomes 0, which EnforceLimits takes as no limit.
    m_letterLimit = std::max(value, 0);
  }
  if (const char* blink = attr("blinkSpeed"))
    m_blinkSpeed = std::max(YStrToFloat(blink), 0.0f);
  if (const char* password = attr("password"))
    m_password = StringToBOOL(password);
  if (const char* multi = attr("multiLine"))
    SetMultiLine(StringToBOOL(multi));
  if (const char* history = attr("historyLines")) {
    int32_t value = YStrToInt(history);
    if (value > EDITBOX_HISTORY_MAX)
      status->Append(1, "EditBox historyLines %d capped at %d", value, EDITBOX_HISTORY_MAX);
    // SetHistoryLines caps the value itself; the test above just reports it.
    SetHistoryLines(std::max(value, 0));
  }
  if (const char* focus = attr("autoFocus")) {
    m_autoFocus = StringToBOOL(focus);
    // The focus taken when the box was created belongs to auto focus.
    if (!m_autoFocus)
      ClearFocus(this);
  }
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    if (!YStrCmpI(name, "FontString", YSTR_NOBOUND)) {
      m_string->LoadXML(child, status);
      // The string's limit holds its terminator; the layout has capped it.
      if (m_string->m_byteLimit > 0)
        m_byteLimit = m_string->m_byteLimit - 1;
      CImVector color;
      m_string->GetVertexColor(&color);
      m_cursor->SetVertexColor(color);
    } else if (!YStrCmpI(name, "HighlightColor", YSTR_NOBOUND)) {
      CImVector color;
      LoadXML_Color(child, &color, status);
      for (CSimpleTexture* texture : m_selectionTextures)
        texture->SetColorTexture(color);
    } else if (!YStrCmpI(name, "TextInsets", YSTR_NOBOUND)) {
      float left, right, top, bottom;
      // The four values have no defaults, so they are used only when the read succeeds.
      if (LoadXML_Insets(child, &left, &right, &top, &bottom, status))
        SetTextInsets(left, right, top, bottom);
    }
  }
  return true;
}
