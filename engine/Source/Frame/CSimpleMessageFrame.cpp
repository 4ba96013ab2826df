/*
 * Shows timed messages in as many rows as fit the frame. AddMessage only queues; OnFrameUpdate
 * moves the queue into rows through AddLine and then runs the hold and fade times. LayoutRows
 * keeps one node per row in m_lines, where new messages enter at slot 0 and the insert mode
 * decides which end of the frame that slot is drawn at. Visibility changes go through ShowNode and
 * HideNode, because m_numVisible has to match the visible nodes.
 */
#include "Frame/CSimpleMessageFrame.h"

#include "Frame/CSimpleFrameScript.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <cmath>

using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

CSimpleMessageFrame* This(lua_State* L) {
  return static_cast<CSimpleMessageFrame*>(CSimpleFrameScript_This(L, FRAMESCRIPT_MESSAGEFRAME));
}

// AddMessage(text [, r, g, b [, a [, holdTime [, keep]]]]): a missing or empty text does nothing.
int Script_AddMessage(lua_State* L) {
  CSimpleMessageFrame* frame = This(L);
  CImVector            color(255, 255, 255, 255);
  bool                 hasColor = false;
  const char*          text     = FrameScriptReadMessage(L, &color, &hasColor);
  if (!text)
    return 0;
  float holdTime = lua_isnumber(L, 7) ? (float)lua_tonumber(L, 7) : 0.0f;
  // keep counts only together with a numeric hold time, and it is cut to an integer first, so 0.5
  // does not count. A hold time left at 0 already makes the message stay.
  int   keep     = lua_isnumber(L, 7) && lua_isnumber(L, 8) && (int64_t)lua_tonumber(L, 8) > 0;
  frame->AddMessage(text, &color, holdTime, keep);
  return 0;
}

const FrameScript_Method MESSAGEFRAME_METHODS[] = {
  {"AddMessage", Script_AddMessage},
};

}  // namespace

// ---- nodes ---------------------------------------------------------------------------------------
CSimpleMessageFrameNode::CSimpleMessageFrameNode()
    : m_color(), m_string(new CSimpleFontString(nullptr, DRAWLAYER_ARTWORK, false)), m_holdTime(0.0f),
      m_fadeTime(0.0f), m_flags(0) {
  m_string->m_stringFlags |= FONTSTRING_NEWLINE_AS_TEXT;
}

CSimpleMessageFrameNode::~CSimpleMessageFrameNode() { delete m_string; }

// ---- life ----------------------------------------------------------------------------------------
CSimpleMessageFrame::CSimpleMessageFrame(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_rows(0), m_numVisible(0), m_textRect(), m_insetBottom(0.0f), m_insetLeft(0.0f),
      m_insetTop(0.0f), m_insetRight(0.0f), m_maxLineBytes(0), m_fadeDuration(3.0f),
      m_insertMode(MESSAGEFRAME_INSERT_BOTTOM) {}

CSimpleMessageFrame::~CSimpleMessageFrame() {
  // The rows' strings leave their layers before the frame's layers go.
  m_lines.clear();
  m_pending.clear();
}

const FrameScript_Class* CSimpleMessageFrame::GetScriptClass() {
  return FrameScript_GetSimpleClass(FRAMESCRIPT_MESSAGEFRAME);
}

void CSimpleMessageFrame::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_MESSAGEFRAME, MESSAGEFRAME_METHODS,
                               sizeof MESSAGEFRAME_METHODS / sizeof MESSAGEFRAME_METHODS[0]);
}

// ---- settings ------------------------------------------------------------------------------------
void CSimpleMessageFrame::AddMessage(const char* text, const CImVector* color, float holdTime, int keep) {
  YASSERT(text);
  YASSERT(color);
  m_pending.push_back({text, *color, holdTime, keep});
}

void CSimpleMessageFrame::Relayout() {
  // Without a valid rectangle nothing is laid out now; OnFrameSizeChanged does it when the frame's
  // size is set.
  if (m_flags & LAYOUTFLAG_RECT_VALID)
    LayoutRows(m_rect);
}

void CSimpleMessageFrame::SetTextInsets(float left, float right, float top, float bottom) {
  m_insetLeft   = left;
  m_insetRight  = right;
  m_insetTop    = top;
  m_insetBottom = bottom;
  Relayout();
}

void CSimpleMessageFrame::SetInsertMode(int32_t bottom) {
  m_insertMode = bottom;
  Relayout();
}

void CSimpleMessageFrame::SetMaxLineBytes(int32_t bytes) {
  m_maxLineBytes = bytes;
  // Existing rows take the limit at once; rows made later get it from m_maxLineBytes in
  // LayoutRows.
  for (CSimpleMessageFrameLine& line : m_lines)
    line.node->m_string->SetByteLimit(bytes);
}

void CSimpleMessageFrame::Clear() {
  for (CSimpleMessageFrameLine& line : m_lines)
    HideNode(line.node.get());
  m_pending.clear();
}

// ---- rows ----------------------------------------------------------------------------------------
void CSimpleMessageFrame::OnFrameSizeChanged(const CRect& newRect) {
  CSimpleFrame::OnFrameSizeChanged(newRect);
  LayoutRows(newRect);
}

void CSimpleMessageFrame::LayoutRows(const CRect& rect) {
  const float s = m_scale;
  // t is the lower edge and b the upper one, hence the bottom inset is added to t and the top
  // inset taken from b.
  m_textRect.t  = rect.t + m_insetBottom * s;
  m_textRect.l  = rect.l + m_insetLeft * s;
  m_textRect.b  = rect.b - m_insetTop * s;
  m_textRect.r  = rect.r - m_insetRight * s;
  const float lineHeight = m_attributes.m_fontHeight + m_attributes.m_spacing;
  const double h         = (double)lineHeight * s;
  const double height    = (double)m_textRect.b - m_textRect.t;
  uint32_t rows = 0;
  // Without a line height there is no row to show messages in.
  if (h > 0.0 && height > 0.0) {
    rows = (uint32_t)(height / h);
    // Allows for rounding: with h 0.02 and a height a hair under 0.1 the division is cut to 4, but
    // if five rows miss the height by less than LAYOUT_EPSILON the count becomes 5.
    if (std::fabs(h * (rows + 1) - height) < LAYOUT_EPSILON)
      ++rows;
  }
  while (m_lines.size() > rows) {
    // Slots at the back hold the oldest messages and go first. Hiding a node before its removal
    // keeps m_numVisible right.
    HideNode(m_lines.back().node.get());
    m_lines.pop_back();
  }
  while (m_lines.size() < rows)
    m_lines.push_back({0.0f, 0.0f, std::make_unique<CSimpleMessageFrameNode>()});
  m_rows = rows;

  const float width = (m_textRect.r - m_textRect.l) / s;
  for (uint32_t k = 0; k < m_rows; ++k) {
    // k counts rows from the top. With three rows and bottom insertion, k 0 takes slot 2 and k 2
    // takes slot 0, so the newest message sits lowest.
    uint32_t slot = m_insertMode == MESSAGEFRAME_INSERT_TOP ? k : m_rows - 1 - k;
    CSimpleMessageFrameLine& line = m_lines[slot];
    line.x = m_insetLeft / s;
    line.y = (m_insetTop + k * lineHeight) / s;
    CSimpleFontString* string = line.node->m_string;
    string->SetFrame(this, DRAWLAYER_ARTWORK, line.node->IsVisible());
    string->SetWidth(width);
    PlaceNode(slot);
    m_attributes.Update(string, true);
    string->SetByteLimit(m_maxLineBytes);
  }
}

void CSimpleMessageFrame::PlaceNode(uint32_t slot) {
  const CSimpleMessageFrameLine& line = m_lines[slot];
  // line.y is measured downward while anchor offsets grow upward.
  line.node->m_string->SetPoint(FRAMEPOINT_TOPLEFT, this, FRAMEPOINT_TOPLEFT, line.x, -line.y, true);
}

void CSimpleMessageFrame::ShiftLines(uint32_t first) {
  // Nodes move while the slots' positions stay. With nodes A B C D and first 0 the result is D A B
  // C, with first 1 it is A D B C; D comes back hidden, ready for the next message. Needs first <
  // m_rows.
  std::unique_ptr<CSimpleMessageFrameNode> last = std::move(m_lines[m_rows - 1].node);
  for (uint32_t i = m_rows - 1; i > first; --i) {
    m_lines[i].node = std::move(m_lines[i - 1].node);
    PlaceNode(i);
  }
  m_lines[first].node = std::move(last);
  PlaceNode(first);
  HideNode(m_lines[first].node.get());
}

void CSimpleMessageFrame::AddLine(const char* text, const CImVector& color, float holdTime, int keep) {
  YASSERT(text);
  YASSERT(m_rows > 0);
  ShiftLines(0);
  CSimpleMessageFrameNode* node = m_lines[0].node.get();
  node->m_color                 = color;
  node->m_string->SetText(text);
  node->m_string->SetVertexColor(color);
  ShowNode(node, holdTime, m_fadeDuration, keep);

  const float fontHeight = node->m_string->m_fontHeight;
  if (fontHeight <= 0.0f)
    return;
  // Height over font height, rounded to the nearest whole number, is the count of text lines:
  // 0.045 / 0.015 gives 3.
  const uint32_t n = (uint32_t)std::floor(node->m_string->GetHeight() / fontHeight + 0.5f);
  if (n <= 1 || n >= m_rows)
    return;
  // The n - 1 extra shifts free rows for the wrapped lines. Text hangs down from its slot, so for
  // n = 3 top insertion leaves it in slot 0 and empties slots 1 and 2, while bottom insertion
  // lifts it to slot 2 above the emptied 0 and 1.
  for (uint32_t i = 1; i < n; ++i)
    ShiftLines(m_insertMode == MESSAGEFRAME_INSERT_TOP ? 1 : 0);
}

void CSimpleMessageFrame::ShowNode(CSimpleMessageFrameNode* node, float holdTime, float fadeTime, int keep) {
  YASSERT(!node->IsVisible());
  node->m_string->Show();
  node->m_holdTime = holdTime;
  node->m_fadeTime = fadeTime;
  // A hold time of 0 means stay, not vanish at once; FadeNode skips nodes with this flag.
  node->m_flags    = MESSAGENODE_VISIBLE | (keep != 0 || holdTime == 0.0f ? MESSAGENODE_NEVER_FADES : 0);
  ++m_numVisible;
  YASSERT(m_numVisible <= m_rows);
}

void CSimpleMessageFrame::HideNode(CSimpleMessageFrameNode* node) {
  // This test keeps m_numVisible from being lowered twice for one message.
  if (!node->IsVisible())
    return;
  node->m_string->Hide();
  node->m_holdTime = node->m_fadeTime = 0.0f;
  node->m_flags &= ~MESSAGENODE_VISIBLE;
  --m_numVisible;
}

// ---- update --------------------------------------------------------------------------------------
void CSimpleMessageFrame::OnFrameUpdate(float elapsedSec) {
  CSimpleFrame::OnFrameUpdate(elapsedSec);
  CRect rect;
  // Messages wait while the frame has no rectangle or no row to show them in.
  if (!m_pending.empty() && m_rows > 0 && GetRect(&rect)) {
    // Messages go in oldest first, so the latest ends up nearest slot 0. When more wait than there
    // are rows, the earlier ones are pushed out again within this loop.
    for (const MessageData& message : m_pending)
      AddLine(message.text.c_str(), message.color, message.holdTime, message.keep);
    m_pending.clear();
  }
  if (m_numVisible == 0)
    return;
  for (uint32_t i = 0; i < m_rows; ++i)
    FadeNode(m_lines[i].node.get(), elapsedSec);
}

void CSimpleMessageFrame::FadeNode(CSimpleMessageFrameNode* node, float elapsedSec) {
  if (!node->IsVisible() || (node->m_flags & MESSAGENODE_NEVER_FADES))
    return;
  if (node->m_holdTime != 0.0f) {
    // The hold time runs down first. A remainder below 0 is set to exactly 0, which sends the node
    // to the fade part on the next update; the overshoot is not carried over.
    node->m_holdTime -= elapsedSec;
    if (node->m_holdTime < 0.0f) {
      if (node->m_fadeTime == 0.0f)
        HideNode(node);
      else
        node->m_holdTime = 0.0f;
    }
    return;
  }
  if (node->m_fadeTime == 0.0f)
    return;
  const float t = node->m_fadeTime - elapsedSec;
  // A fade that ends exactly at 0 hides too: hold and fade both 0 would keep it forever.
  if (t <= 0.0f) {
    HideNode(node);
    return;
  }
  node->m_fadeTime = t;
  // With a duration of 3 and 1.5 seconds left the alpha is 127. The fade time starts at
  // m_fadeDuration, so the ratio stays within 1 as long as the duration is not lowered while a
  // message is shown.
  node->m_color.a  = (uint8_t)(t / m_fadeDuration * 255.0f);
  node->m_string->SetVertexColor(node->m_color);
}

// ---- XML -----------------------------------------------------------------------------------------
bool CSimpleMessageFrame::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadXML(node, status);
  auto setInsets = [this](float left, float right, float top, float bottom) {
    SetTextInsets(left, right, top, bottom);
  };
  LoadXML_MessageText(node, this, &m_attributes, setInsets, status);
  if (const char* fade = node->GetAttributeByName("fadeDuration")) {
    float duration = YStrToFloat(fade);
    // Zero and negative durations are ignored, since FadeNode divides by this value.
    if (duration > 0.0f)
      m_fadeDuration = duration;
  }
  // Any non-empty value other than BOTTOM selects top insertion.
  if (const char* mode = node->GetAttributeByName("insertMode"); mode && *mode)
    SetInsertMode(!YStrCmpI(mode, "BOTTOM", YSTR_NOBOUND) ? MESSAGEFRAME_INSERT_BOTTOM : MESSAGEFRAME_INSERT_TOP);
  return true;
}
