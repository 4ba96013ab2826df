/*
 * Stores messages in a ring of slots and maps a window of them onto reusable font strings.
 * AddMessage writes a slot, then ScrollTo rebuilds the view upwards from one ring index: TakeNode
 * picks a display node per row, AnchorNode stacks it, SetNodeLine fills it and UpdateHyperlinks
 * rebuilds the link buttons. Generations tell a node whether its slot has been rewritten, and
 * attribute stamps whether its colours and font settings are out of date. OnFrameUpdate ages shown
 * lines only while the view is at the bottom. Script functions and LoadXML drive the same public
 * methods.
 */
#include "Frame/CSimpleMessageScrollFrame.h"

#include "Frame/CSimpleFrameScript.h"
#include "Frame/CSimpleHyperlinkButton.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <algorithm>

using NQuillan::CImVector;
using NQuillan::CRect;

namespace {

// static_cast checks nothing itself, so these functions rely on the lookup by class id giving an
// object of this class.
CSimpleMessageScrollFrame* This(lua_State* L) {
  return static_cast<CSimpleMessageScrollFrame*>(CSimpleFrameScript_This(L, FRAMESCRIPT_SCROLLINGMESSAGEFRAME));
}

// AddMessage(text [, r, g, b [, a]]): a missing or empty text does nothing.
int Script_AddMessage(lua_State* L) {
  CSimpleMessageScrollFrame* frame = This(L);
  CImVector                  color;
  bool                       hasColor = false;
  const char*                text     = FrameScriptReadMessage(L, &color, &hasColor);
  if (!text)
    return 0;
  if (!hasColor) {
    frame->AddMessage(text, nullptr);
    return 0;
  }
  // The message gets its own set of attributes, the frame's with the colour replaced, so that
  // m_attributes stays as it is for later messages.
  CSimpleFontStringAttributes attributes;
  attributes.Merge(frame->m_attributes);
  attributes.m_dirty = FONTATTR_ALL;
  attributes.m_color = color;
  frame->AddMessage(text, &attributes);
  return 0;
}

// The comma drops the method's result: a Lua C function returns the number of values it pushed,
// here 0. Scripts can't see whether the view moved.
int Script_ScrollUp(lua_State* L) { return This(L)->ScrollUp(), 0; }
int Script_ScrollDown(lua_State* L) { return This(L)->ScrollDown(), 0; }
int Script_PageUp(lua_State* L) { return This(L)->PageUp(), 0; }
int Script_PageDown(lua_State* L) { return This(L)->PageDown(), 0; }
int Script_ScrollToTop(lua_State* L) { return This(L)->ScrollToTop(), 0; }
int Script_ScrollToBottom(lua_State* L) { return This(L)->ScrollToBottom(), 0; }

int Script_AtBottom(lua_State* L) {
  FrameScriptPushBool(L, This(L)->AtBottom());
  return 1;
}

// RegisterScriptMethods takes the count from the array's size, so a new row here is registered
// without further changes.
const FrameScript_Method SCROLLINGMESSAGE_METHODS[] = {
  {"AddMessage", Script_AddMessage},     {"ScrollUp", Script_ScrollUp},       {"ScrollDown", Script_ScrollDown},
  {"PageUp", Script_PageUp},             {"PageDown", Script_PageDown},       {"ScrollToTop", Script_ScrollToTop},
  {"ScrollToBottom", Script_ScrollToBottom}, {"AtBottom", Script_AtBottom},
};

}  // namespace

// ---- life ----------------------------------------------------------------------------------------
CSimpleMessageScrollFrame::CSimpleMessageScrollFrame(CSimpleFrame* parent, int32_t maxLines)
    : CSimpleHyperlinkedFrame(parent), m_numLines(0), m_maxLines(0), m_newestLine(-1), m_scrollLine(0),
      m_displayedCount(0), m_atTop(0), m_atBottom(1), m_maxLineBytes(0), m_fade(1), m_fadeDuration(3.0f),
      m_displayDuration(10.0f), m_textRect(), m_insetBottom(0.0f), m_insetLeft(0.0f), m_insetTop(0.0f),
      m_insetRight(0.0f), m_generation(0) {
  // Until this call m_maxLines is 0, and Wrap on a ring of size 0 would divide by zero.
  SetMaxLines(maxLines);
}

// Link buttons go first because UpdateHyperlinks set them up with the nodes' strings, which
// DestroyNodes deletes.
CSimpleMessageScrollFrame::~CSimpleMessageScrollFrame() {
  for (CSimpleHyperlinkButton* button : m_links)
    ReleaseLinkButton(button);
  m_links.clear();
  DestroyNodes();
}

const FrameScript_Class* CSimpleMessageScrollFrame::GetScriptClass() {
  return FrameScript_GetSimpleClass(FRAMESCRIPT_SCROLLINGMESSAGEFRAME);
}

void CSimpleMessageScrollFrame::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_SCROLLINGMESSAGEFRAME, SCROLLINGMESSAGE_METHODS,
                               sizeof SCROLLINGMESSAGE_METHODS / sizeof SCROLLINGMESSAGE_METHODS[0]);
}

// Each node owns its string, so both are deleted here. The anchor pointer refers to another node's
// string and isn't owned.
void CSimpleMessageScrollFrame::DestroyNodes() {
  for (CSimpleMessageScrollFrameDisplayNode* node : m_nodes) {
    delete node->string;
    delete node;
  }
  m_nodes.clear();
}

// ---- settings ------------------------------------------------------------------------------------
void CSimpleMessageScrollFrame::SetMaxLines(int32_t maxLines) {
  YASSERT(maxLines > 0 && "maxLines > 0");
  // Keeps at least one slot if execution goes on past the assertion, since Wrap divides by the
  // size.
  maxLines = std::max(maxLines, 1);
  for (CSimpleHyperlinkButton* button : m_links)
    ReleaseLinkButton(button);
  m_links.clear();
  // Nodes hold indices into the old ring, which could lie outside a smaller one, so they are
  // dropped along with the lines and made again on demand.
  DestroyNodes();
  m_lines.assign((size_t)maxLines, CSimpleMessageScrollFrameLine());
  m_maxLines       = maxLines;
  m_numLines       = 0;
  m_displayedCount = 0;
  m_atBottom       = 1;
  m_atTop          = 0;
  m_newestLine     = -1;
  m_scrollLine     = 0;
}

void CSimpleMessageScrollFrame::SetTextInsets(float left, float right, float top, float bottom) {
  m_insetLeft   = left;
  m_insetRight  = right;
  m_insetTop    = top;
  m_insetBottom = bottom;
  // Without a valid rectangle there is nothing to lay out yet. The stored insets are then used
  // when OnFrameSizeChanged calls LayoutText.
  if (m_flags & LAYOUTFLAG_RECT_VALID)
    LayoutText(m_rect);
}

// Existing strings are updated here; strings made later get the limit in CreateNode.
void CSimpleMessageScrollFrame::SetMaxLineBytes(int32_t bytes) {
  m_maxLineBytes = bytes;
  for (CSimpleMessageScrollFrameDisplayNode* node : m_nodes)
    node->string->SetByteLimit(bytes);
}

// ---- messages ------------------------------------------------------------------------------------
void CSimpleMessageScrollFrame::AddMessage(const char* text, const CSimpleFontStringAttributes* attributes) {
  YASSERT(text);
  if (!text)
    return;
  if (m_numLines < m_maxLines)
    ++m_numLines;
  // Steps to the next slot and wraps after the last: with 8 slots, -1 goes to 0 and 7 goes to 0.
  // In a full ring this is the slot of the oldest message.
  m_newestLine = m_newestLine + 1 == m_maxLines ? 0 : m_newestLine + 1;
  const int32_t top        = Wrap(m_scrollLine - m_displayedCount + 1);
  const bool    overwrites = m_newestLine == top;
  CSimpleMessageScrollFrameLine& line = m_lines[(size_t)m_newestLine];
  line.text       = text;
  line.used       = true;
  // A new number for each message lets a node that still remembers this slot notice that its text
  // has been replaced.
  line.generation = ++m_generation;
  line.visible    = 1;
  line.holdTime   = m_displayDuration;
  line.fadeTime   = m_fadeDuration;
  line.attributes.Merge(attributes ? *attributes : m_attributes);
  TouchAttributes(line);
  // A view at the bottom follows the new message. A view scrolled back stays where it is, unless
  // its top row's slot was just overwritten; then it moves down one line so that the new text
  // doesn't appear above older lines.
  if (m_atBottom)
    ScrollTo(m_newestLine);
  else if (overwrites)
    ScrollDown();
}

// Splits the text at its wrap points and adds each piece as a message of its own, so one call can
// take several ring slots. Returns the number of pieces, or 0 when there is no text, width or font
// to measure with.
int32_t CSimpleMessageScrollFrame::AddMessageWrapped(const char* text, const CSimpleFontStringAttributes* attributes) {
  YASSERT(text);
  const float width = (m_textRect.r - m_textRect.l) / m_scale;
  if (!text || !(width > 0.0f))
    return 0;
  // A temporary string takes the same attributes as the message, so the breaks are measured with
  // the font it will be shown in.
  CSimpleFontString           measure(nullptr, DRAWLAYER_ARTWORK, false);
  CSimpleFontStringAttributes given = attributes ? *attributes : m_attributes;
  given.Update(&measure, true);
  if (!measure.m_font)
    return 0;
  std::vector<uint32_t> starts((size_t)m_maxLines);
  // The count is limited to the size of starts, so the loop can't read past it if more lines are
  // reported.
  const uint32_t lines = std::min<uint32_t>(measure.GetWrappedLineStarts(text, width, starts.data(), (uint32_t)starts.size()),
                                            (uint32_t)starts.size());
  const size_t length = strlen(text);
  for (uint32_t i = 0; i < lines; ++i) {
    size_t from = std::min<size_t>(starts[i], length);
    // Each piece ends where the next begins, the last at the end of the text. Starts 0, 12 and 25
    // in 30 bytes give 0-12, 12-25 and 25-30. When the count was limited, the last piece carries
    // all the remaining text.
    size_t to   = i + 1 < lines ? std::min<size_t>(starts[i + 1], length) : length;
    AddMessage(std::string(text + from, to - from).c_str(), attributes);
  }
  return (int32_t)lines;
}

void CSimpleMessageScrollFrame::Clear() {
  m_numLines = 0;
  // With m_numLines at 0 this shows no rows, hides the nodes and releases the links. It must run
  // before m_newestLine becomes -1, as ScrollTo returns at once for an empty frame. It also
  // changes the scroll flags, which are therefore set afterwards.
  ScrollTo(0);
  m_atTop      = 0;
  m_newestLine = -1;
  // Messages after a clear show again at once.
  m_atBottom = 1;
  m_scrollLine = 0;
}

// ---- the view ------------------------------------------------------------------------------------
bool CSimpleMessageScrollFrame::InWindow(const CSimpleMessageScrollFrameDisplayNode* node, int32_t index,
                                         int32_t showable) const {
  // A node without a line, or whose slot has since taken another message, is free for reuse.
  if (node->line < 0 || m_lines[(size_t)node->line].generation != node->generation)
    return false;
  // No more lines than there are nodes can be shown.
  return Wrap(index - node->line) < std::min<int32_t>(showable, (int32_t)m_nodes.size());
}

// The node for the position: one already showing the line, else one whose line leaves the view.
CSimpleMessageScrollFrameDisplayNode* CSimpleMessageScrollFrame::TakeNode(size_t position, int32_t line, int32_t index,
                                                                          int32_t showable) {
  // At most one node shows a message (its line and generation). Searched from the end: a new
  // message rotates the nodes by one, so the one sought was just swapped to the back.
  size_t         found      = m_nodes.size();
  // Nodes before position already hold rows of this pass, so the searches below stay at or after
  // it. Preference goes to a node showing this message, then one whose line leaves the view, then
  // the one at position, and last a new node.
  const uint64_t generation = m_lines[(size_t)line].generation;
  for (size_t i = m_nodes.size(); i-- > position;)
    if (m_nodes[i]->line == line && m_nodes[i]->generation == generation) {
      found = i;
      break;
    }
  for (size_t i = position; i < m_nodes.size() && found == m_nodes.size(); ++i)
    if (!InWindow(m_nodes[i], index, showable))
      found = i;
  if (found == m_nodes.size() && position < m_nodes.size())
    found = position;
  if (found == m_nodes.size()) {
    m_nodes.push_back(CreateNode());
    found = m_nodes.size() - 1;
  }
  // Swapping keeps m_nodes in view order and loses no node: the one displaced moves to the found
  // place and can serve a later row.
  std::swap(m_nodes[position], m_nodes[found]);
  return m_nodes[position];
}

CSimpleMessageScrollFrameDisplayNode* CSimpleMessageScrollFrame::CreateNode() {
  auto* node   = new CSimpleMessageScrollFrameDisplayNode;
  node->string = new CSimpleFontString(nullptr, DRAWLAYER_ARTWORK, false);
  node->string->m_stringFlags |= FONTSTRING_NEWLINE_AS_TEXT;
  node->string->SetFrame(this, DRAWLAYER_ARTWORK, true);
  // m_textRect is in scaled units while string widths are not, hence the division. With a scale of
  // 2, a rectangle 400 wide gives a width of 200.
  node->string->SetWidth((m_textRect.r - m_textRect.l) / m_scale);
  node->string->SetByteLimit(m_maxLineBytes);
  return node;
}

// Ties the row's bottom-left corner to the top-left of the row below, so a taller wrapped line
// pushes up those above it. The bottom row is tied to the frame at the insets.
void CSimpleMessageScrollFrame::AnchorNode(size_t position) {
  CSimpleMessageScrollFrameDisplayNode* node  = m_nodes[position];
  CSimpleFontString*                    below = position ? m_nodes[position - 1]->string : nullptr;
  // A null anchor is a real value, meaning the bottom row, so anchored is needed to tell it from a
  // node not yet placed.
  if (node->anchored && node->anchor == below)
    return;
  node->anchor   = below;
  node->anchored = true;
  if (below)
    node->string->SetPoint(FRAMEPOINT_BOTTOMLEFT, below, FRAMEPOINT_TOPLEFT, 0.0f, node->string->m_spacing, true);
  else
    node->string->SetPoint(FRAMEPOINT_BOTTOMLEFT, this, FRAMEPOINT_BOTTOMLEFT, m_insetLeft, m_insetBottom, true);
}

// Makes a line fully opaque again and restarts its hold and fade times. The new stamp makes
// SetNodeLine merge the colour into the node.
void CSimpleMessageScrollFrame::FreshenLine(CSimpleMessageScrollFrameLine& line) {
  line.attributes.m_color.a = 255;
  line.attributes.m_dirty |= FONTATTR_COLOR;
  TouchAttributes(line);
  line.visible  = 1;
  line.holdTime = m_displayDuration;
  line.fadeTime = m_fadeDuration;
}

void CSimpleMessageScrollFrame::SetNodeLine(CSimpleMessageScrollFrameDisplayNode* node, int32_t index, bool reset) {
  CSimpleMessageScrollFrameLine& line = m_lines[(size_t)index];
  // Lines laid out while the view is scrolled back, or as it returns to the bottom, start afresh,
  // so faded messages can be read again. A new message arriving at the bottom leaves the ages of
  // the others alone.
  if (reset || !m_atBottom)
    FreshenLine(line);
  if (!line.used) {
    node->line = -1;
    node->string->SetText("");
    return;
  }
  // Must be worked out before the next two lines overwrite what the node remembers. The generation
  // catches a slot that was reused under the same index.
  const bool changed = node->line != index || node->generation != line.generation;
  node->line       = index;
  node->generation = line.generation;
  // A node that merged this state of its line's attributes, and kept it, has nothing to take.
  if (changed || !node->mergedStamp || node->mergedStamp != line.attributesStamp || node->attributes.m_dirty) {
    node->attributes.Merge(line.attributes);
    node->attributes.Update(node->string, false);
    node->mergedStamp = line.attributesStamp;
  }
  // The text is set and measured only for a different message; this spares rows that merely
  // changed position. Attributes come first so that Resize uses the right font.
  if (!changed)
    return;
  node->string->SetText(line.text.c_str());
  node->string->Resize(true);
}

// Rebuilds the view with the given ring index in the bottom row, and works out m_displayedCount,
// m_atTop and m_atBottom anew. Does nothing while the frame is empty.
void CSimpleMessageScrollFrame::ScrollTo(int32_t index) {
  if (m_newestLine == -1)
    return;
  m_displayedCount = 0;
  m_scrollLine     = index;
  bool reset       = false;
  if (index == m_newestLine) {
    // True only when the view comes back to the newest line from further up; read before
    // m_atBottom is set.
    reset      = !m_atBottom;
    m_atBottom = 1;
  } else {
    m_atBottom = 0;
  }
  float height = (m_textRect.b - m_textRect.t) / m_scale;
  // Counts the messages from index back to the oldest. With 8 full slots, newest 1 and index 6,
  // Wrap(-5) = 3 messages are newer, so 5 can be shown: 6, 5, 4, 3 and 2.
  const int32_t showable =
      std::max(index == m_newestLine ? m_numLines : m_numLines - Wrap(m_newestLine - index), 0);
  int32_t line = index;
  for (int32_t i = 0; i < showable; ++i, line = Wrap(line - 1)) {
    CSimpleMessageScrollFrameDisplayNode* node = TakeNode((size_t)i, line, index, showable);
    AnchorNode((size_t)i);
    SetNodeLine(node, line, reset);
    const float nodeHeight = node->string->m_spacing + node->string->GetStringHeight();
    // A row's height is known only once it has its text, so the first row that doesn't fit has
    // already taken a node. It isn't counted, and the loop after this one hides it. A height of
    // 100 with rows of 30 shows three.
    if (height < nodeHeight)
      break;
    if (m_lines[(size_t)line].visible)
      node->string->Show();
    else
      node->string->Hide();
    // A faded line is hidden but still uses its height and counts as displayed, so the rows above
    // it don't drop down.
    height -= nodeHeight;
    ++m_displayedCount;
  }
  m_atTop = m_displayedCount == showable;
  for (size_t i = (size_t)m_displayedCount; i < m_nodes.size(); ++i)
    m_nodes[i]->string->Hide();
  UpdateHyperlinks();
}

// Releases every link button and makes new ones for the visible rows. It has to run whenever rows
// change or a line is hidden or shown again, or the buttons would no longer match the text.
void CSimpleMessageScrollFrame::UpdateHyperlinks() {
  for (CSimpleHyperlinkButton* button : m_links)
    ReleaseLinkButton(button);
  m_links.clear();
  for (int32_t i = m_displayedCount - 1; i >= 0; --i) {
    CSimpleMessageScrollFrameDisplayNode* node = m_nodes[(size_t)i];
    if (node->line < 0 || !m_lines[(size_t)node->line].visible || !node->string->m_string)
      continue;
    const GXUFONTHYPERLINKINFO* links = nullptr;
    const uint32_t count = GxuFontGetStringHyperlinks(TextBlockGetStringPtr(node->string->m_string), &links);
    for (uint32_t k = 0; k < count; ++k) {
      CSimpleHyperlinkButton* button = AcquireLinkButton();
      // Rows run from top to bottom and each button goes to the front, so the bottom row's links
      // come first. Links A and B above a row with C end up as C, B, A.
      m_links.insert(m_links.begin(), button);
      button->SetHyperlink(node->string, &links[k]);
    }
  }
}

// Brings faded rows back without a new layout, for a scroll request that can't move the view any
// further.
void CSimpleMessageScrollFrame::RefreshShown() {
  for (int32_t i = m_displayedCount - 1; i >= 0; --i) {
    CSimpleMessageScrollFrameDisplayNode* node = m_nodes[(size_t)i];
    if (node->line < 0)
      continue;
    CSimpleMessageScrollFrameLine& line = m_lines[(size_t)node->line];
    FreshenLine(line);
    node->attributes.m_color = line.attributes.m_color;
    // Only the colour was copied to the node, so 0 makes the next SetNodeLine merge the line's
    // whole attributes.
    node->mergedStamp        = 0;
    node->string->SetVertexColor(line.attributes.m_color);
    node->string->Show();
  }
  UpdateHyperlinks();
}

// ---- scrolling -----------------------------------------------------------------------------------
bool CSimpleMessageScrollFrame::ScrollUp() {
  if (m_newestLine == -1)
    return false;
  if (m_atTop) {
    RefreshShown();
    return false;
  }
  ScrollTo(Wrap(m_scrollLine - 1));
  return true;
}

bool CSimpleMessageScrollFrame::ScrollDown() {
  if (m_newestLine == -1)
    return false;
  if (m_atBottom) {
    RefreshShown();
    return false;
  }
  ScrollTo(Wrap(m_scrollLine + 1));
  return true;
}

void CSimpleMessageScrollFrame::PageUp() {
  // Taken once, since each scroll step may change m_displayedCount when lines differ in height.
  const int32_t n = m_displayedCount;
  for (int32_t i = 0; i < n; ++i)
    if (!ScrollUp())
      return;
  // One step back keeps a line in common. With rows 16 to 20 shown, five steps up put 15 at the
  // bottom and this puts 16 there, the former top row.
  ScrollDown();
}

void CSimpleMessageScrollFrame::PageDown() {
  const int32_t n = m_displayedCount;
  for (int32_t i = 0; i < n; ++i)
    if (!ScrollDown())
      return;
  ScrollUp();
}

void CSimpleMessageScrollFrame::ScrollToTop() {
  if (m_newestLine == -1)
    return;
  // In a full ring the oldest message follows the newest: with 8 slots and newest 2, it is 3.
  // Before that the oldest is in slot 0, where filling starts after SetMaxLines or Clear.
  ScrollTo(m_numLines == m_maxLines ? Wrap(m_newestLine + 1) : 0);
}

void CSimpleMessageScrollFrame::ScrollToBottom() {
  if (m_newestLine == -1)
    return;
  if (m_atBottom)
    RefreshShown();
  else
    ScrollTo(m_newestLine);
}

// ---- layout and ageing ---------------------------------------------------------------------------
void CSimpleMessageScrollFrame::LayoutText(const CRect& rect) {
  const float s = m_scale;
  // The rectangle's t is its lower edge and b its upper one, so the bottom inset is added to t and
  // the top inset taken from b. Insets are unscaled: 5 at a scale of 2 moves an edge by 10.
  m_textRect.t  = rect.t + m_insetBottom * s;
  m_textRect.l  = rect.l + m_insetLeft * s;
  m_textRect.b  = rect.b - m_insetTop * s;
  m_textRect.r  = rect.r - m_insetRight * s;
  for (CSimpleMessageScrollFrameDisplayNode* node : m_nodes) {
    node->string->SetWidth((m_textRect.r - m_textRect.l) / s);
    node->anchored = false;   // the bottom node's offset follows the insets
  }
  // Keeps the same bottom line, but works out again how many rows fit.
  ScrollTo(m_scrollLine);
}

void CSimpleMessageScrollFrame::OnFrameSizeChanged(const CRect& newRect) {
  CSimpleFrame::OnFrameSizeChanged(newRect);
  LayoutText(newRect);
}

void CSimpleMessageScrollFrame::OnFrameUpdate(float elapsedSec) {
  CSimpleFrame::OnFrameUpdate(elapsedSec);
  // Ageing stops while the view is scrolled back, so messages don't fade as the user reads them.
  if (!m_atBottom || !m_fade || m_displayedCount <= 0)
    return;
  bool hidden = false;
  for (int32_t i = 0; i < m_displayedCount; ++i) {
    CSimpleMessageScrollFrameDisplayNode* node = m_nodes[(size_t)i];
    if (node->line < 0)
      continue;
    CSimpleMessageScrollFrameLine& line = m_lines[(size_t)node->line];
    if (!line.visible)
      continue;
    // A line first uses up its hold time, then its fade time. An overrun hold is set to 0, which
    // is the mark that fading starts at the next update; with no fade time the line is hidden at
    // once.
    if (line.holdTime != 0.0f) {
      line.holdTime -= elapsedSec;
      if (line.holdTime < 0.0f) {
        if (line.fadeTime == 0.0f) {
          line.visible = 0;
          node->string->Hide();
          hidden = true;
        } else {
          line.holdTime = 0.0f;
        }
      }
      continue;
    }
    if (line.fadeTime == 0.0f)
      continue;
    const float t = line.fadeTime - elapsedSec;
    // A fade that ends exactly at 0 hides too, or the line would stay, unseen but clickable.
    if (t <= 0.0f) {
      line.visible = 0;
      node->string->Hide();
      hidden = true;
      continue;
    }
    line.fadeTime = t;
    // Alpha falls in step with the time left: 1.5 of 3 seconds gives 127. The check above keeps t
    // positive, so the cast never gets a negative value.
    const uint8_t alpha         = (uint8_t)(t / m_fadeDuration * 255.0f);
    line.attributes.m_color.a   = alpha;
    node->attributes.m_color.a  = alpha;
    line.attributes.m_dirty |= FONTATTR_COLOR;
    node->attributes.m_dirty |= FONTATTR_COLOR;
    // The line keeps the alpha so that another node can take over the fade at the same point. The
    // node's zero stamp makes SetNodeLine merge again.
    TouchAttributes(line);
    node->mergedStamp = 0;
    node->string->SetVertexColor(node->attributes.m_color);
  }
  // Buttons are rebuilt once after the loop, however many lines were hidden, and not for a mere
  // change of alpha.
  if (hidden)
    UpdateHyperlinks();
}

// ---- XML -----------------------------------------------------------------------------------------
bool CSimpleMessageScrollFrame::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadXML(node, status);
  auto setInsets = [this](float left, float right, float top, float bottom) {
    SetTextInsets(left, right, top, bottom);
  };
  LoadXML_MessageText(node, this, &m_attributes, setInsets, status);
  // Durations that aren't above 0 are ignored, leaving the constructor's 3 seconds of fade and 10
  // of display. This also keeps the division by m_fadeDuration in OnFrameUpdate valid.
  if (const char* fade = node->GetAttributeByName("fadeDuration"); fade && YStrToFloat(fade) > 0.0f)
    m_fadeDuration = YStrToFloat(fade);
  if (const char* display = node->GetAttributeByName("displayDuration"); display && YStrToFloat(display) > 0.0f)
    m_displayDuration = YStrToFloat(display);
  if (const char* fade = node->GetAttributeByName("fade"); fade && *fade)
    m_fade = StringToBOOL(fade);
  // A count over the limit is lowered and reported, so 10000 becomes 4096. Zero or less keeps the
  // ring given to the constructor, as SetMaxLines needs at least 1.
  if (const char* lines = node->GetAttributeByName("maxLines")) {
    int32_t count = YStrToInt(lines);
    if (count > SCROLLINGMESSAGE_MAX_LINES) {
      status->Append(1, "ScrollingMessageFrame maxLines %d capped at %d", count, SCROLLINGMESSAGE_MAX_LINES);
      count = SCROLLINGMESSAGE_MAX_LINES;
    }
    if (count > 0)
      SetMaxLines(count);
  }
  return true;
}
