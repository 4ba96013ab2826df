// The game tooltip's frame: its lines, layout, showing, anchoring and fading, the colours, and the
// hooks through which the modules below reach it.
#include "Ui/CGTooltip.h"

#include "Frame/CSimpleFontString.h"
#include "Frame/CSimpleStatusBar.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/WorldFrame/TooltipSpellInt.h"

#include "YStr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using NQuillan::CImVector;

// The colours are written as 0xAARRGGBB, so this one is opaque with red FF, green D2 and blue 00.
const CImVector CGTooltip::s_defaultColor(0xFFFFD200u);
const CImVector CGTooltip::s_whiteColor(0xFFFFFFFFu);
const CImVector CGTooltip::s_redColor(0xFFFF2020u);
const CImVector CGTooltip::s_greyColor(0xFF808080u);
const CImVector CGTooltip::s_greenColor(0xFF00FF00u);
const CImVector CGTooltip::s_yellowColor(0xFFFFFF00u);
const CImVector CGTooltip::s_brightRedColor(0xFFFF0000u);
const CImVector CGTooltip::s_gameObjectBackdrop(0xFF002E5Au);
// Indexed by item quality. The entries match s_qualityCodes one for one, so a colour changed here
// must be changed there too, or a line's colour and its inline code will differ.
const CImVector CGTooltip::s_qualityColors[TOOLTIP_QUALITY_COUNT] = {
    CImVector(0xFF9D9D9Du), CImVector(0xFFFFC600u), CImVector(0xFF1EFF00u), CImVector(0xFF0070DDu),
    CImVector(0xFFA335EEu), CImVector(0xFFFF0000u), CImVector(0xFFF1E38Au),
};
// Null until another module sets it; SetOwner tests it before the call.
void (*CGTooltip::s_cancelItemQuery)(CGTooltip* tooltip) = nullptr;

namespace {

// The same colours as text escapes: "|c", then alpha, red, green and blue in hex.
const char* const s_qualityCodes[TOOLTIP_QUALITY_COUNT] = {
    "|cff9d9d9d", "|cffffc600", "|cff1eff00", "|cff0070dd", "|cffa335ee", "|cffff0000", "|cfff1e38a",
};

// One way of placing the tooltip: its own point is tied to relativePoint of either the owner or
// "UIParent".
struct ANCHORPLACE {
  int   point;
  int   relativePoint;
  bool  toOwner;      // else to "UIParent"
  float x, y;         // y is the offset for owner anchors
};
// Indexed by the anchor type, in the order of the script's anchor names. TOOLTIP_ANCHOR_NONE is
// the array's size and so has no row, which is why SetOwner must rule it out before indexing. The
// first row puts the tooltip's bottom right corner on the owner's top left one.
const ANCHORPLACE s_anchors[TOOLTIP_ANCHOR_NONE] = {
    {FRAMEPOINT_BOTTOMRIGHT, FRAMEPOINT_TOPLEFT, true, 0.0f, 0.0f},
    {FRAMEPOINT_BOTTOMLEFT, FRAMEPOINT_TOPRIGHT, true, 0.0f, 0.0f},
    {FRAMEPOINT_TOPRIGHT, FRAMEPOINT_BOTTOMLEFT, true, 0.0f, 0.0f},
    {FRAMEPOINT_TOPLEFT, FRAMEPOINT_BOTTOMRIGHT, true, 0.0f, 0.0f},
    {FRAMEPOINT_BOTTOMRIGHT, FRAMEPOINT_BOTTOMRIGHT, false, -0.01f, 0.05f},
    {FRAMEPOINT_BOTTOM, FRAMEPOINT_BOTTOMLEFT, false, 0.0f, 0.0f},
};

// Looked up by name at each use and may be null; the users here test for that.
CLayoutFrame* UIParent() { return SimpleFrameRegistry_GetFrame("UIParent", 0); }

// The owner frame behind its layout part (the tooltip keeps the layout part).
CSimpleFrame* FrameOf(CLayoutFrame* layout) { return layout ? static_cast<CSimpleFrame*>(layout) : nullptr; }

// The shown test matters: ClearLines hides strings but leaves their text in place, so without it
// the text of an earlier build would still count in the layout.
bool HasText(const CSimpleFontString* string) {
  return string && string->IsShown() && string->GetText() && *string->GetText();
}

float TextWidth(CSimpleFontString* string) { return HasText(string) ? string->GetStringWidth() : 0.0f; }

// ---- the lower modules' hooks -----------------------------------------------------------------
void HookSetOwner(CSimpleFrame* owner, int32_t anchorType) {
  if (CGTooltip* tip = CGTooltip::GetTooltip())
    tip->SetOwner(owner, anchorType, 0.0f);
}
void HookFadeOut() {
  if (CGTooltip* tip = CGTooltip::GetTooltip())
    tip->FadeOut();
}
// Turns an item object's GUID into its entry, which SetItem needs. A missing tooltip, a missing
// object or one that is not an item gives 0.
int HookSetItemObject(uint64_t guid) {
  CGTooltip*  tip  = CGTooltip::GetTooltip();
  CGObject_C* item = ClntObjMgrGetObjectPtr(guid);
  if (!tip || !item || !item->IsA(TYPE_ITEM))
    return 0;
  return tip->SetItem(item->m_obj->entry, guid, guid, 0, 0, nullptr);
}
int HookSetGameObject(uint64_t guid) {
  CGTooltip* tip = CGTooltip::GetTooltip();
  return tip ? tip->SetGameObject(guid) : 0;
}
int HookSetCorpse(uint64_t guid) {
  CGTooltip* tip = CGTooltip::GetTooltip();
  return tip ? tip->SetCorpse(guid) : 0;
}

// Rebuilds the tooltip for a unit that it is already showing. Another unit's GUID is ignored, so
// news about that unit does not replace the present content, and 0 is refused because it stands
// for no unit.
void HookRefreshUnit(uint64_t guid) {
  CGTooltip* tip = CGTooltip::GetTooltip();
  if (!tip || !guid || tip->GetUnitGUID() != guid)
    return;
  tip->SetUnit(0);
  tip->SetUnit(guid);
}

// Filled by position, so the order must follow the fields of TOOLTIPHOOKS.
const TOOLTIPHOOKS s_hooks = {
    CGTooltip::Create, HookSetOwner, HookFadeOut, HookSetItemObject, HookSetGameObject, HookSetCorpse,
    CGTooltip::GetUnitOwnerText, HookRefreshUnit,
};

}  // namespace

// ---- statics -----------------------------------------------------------------------------------
void CGTooltip::InstallHooks() {
  TooltipSetHooks(&s_hooks);
  GAMEUIMODULEHOOKS row         = {};
  // The lambdas capture nothing, so they convert to plain function pointers. Closing down undoes
  // the set-up in reverse, handlers before methods, and then cancels the spell queries.
  row.RegisterScriptFunctions   = [] {
    RegisterScriptMethods();
    InstallMessageHandlers();
  };
  row.UnregisterScriptFunctions = [] {
    RemoveMessageHandlers();
    UnregisterScriptMethods();
    SpellTooltipCancelQueries();
  };
  GameUISetModuleHooks(GAMEUIMODULE_TOOLTIP, &row);
}

CSimpleFrame* CGTooltip::Create(CSimpleFrame* parent) { return new CGTooltip(parent); }

// The frame is found by name, so its script class is checked before the cast; a "GameTooltip" of
// another class gives null.
CGTooltip* CGTooltip::GetTooltip() {
  CSimpleFrame* frame = SimpleFrameRegistry_GetFrame("GameTooltip", 0);
  if (!frame || !frame->IsScriptClass(GetTooltipClass()))
    return nullptr;
  return static_cast<CGTooltip*>(frame);
}

// An unknown quality gives an empty string, not null, so the result can be put straight into a
// text.
const char* CGTooltip::ItemQualityColorCode(uint32_t quality) {
  return quality < TOOLTIP_QUALITY_COUNT ? s_qualityCodes[quality] : "";
}

// Widened to 64 bits so that adding 100 to a large requirement cannot overflow. The tests run from
// the highest margin down: with 100 required, a skill of 200 is grey, 150 green, 125 yellow, 100
// orange and 99 red.
CImVector CGTooltip::LockDifficultyColor(int32_t skill, int32_t required) {
  int64_t s = skill, r = required;
  if (s >= r + 100)
    return CImVector(0xFF808080u);
  if (s >= r + 50)
    return CImVector(0xFF40BF40u);
  if (s >= r + 25)
    return CImVector(0xFFFFFF00u);
  if (s >= r)
    return CImVector(0xFFFF8040u);
  return s_redColor;
}

// The spell id's bits fill the low half and the sign picks the high half. The cast to uint32_t
// stops a negative id from spreading ones into the high half: -5 gives a low half of 0xFFFFFFFB.
uint64_t CGTooltip::SpellPseudoGUID(int32_t spellId) {
  uint32_t high = spellId < 0 ? TOOLTIP_SPELL_GUID_NEGATIVE : TOOLTIP_SPELL_GUID_HIGH;
  return (uint64_t)high << 32 | (uint32_t)spellId;
}

// ---- life --------------------------------------------------------------------------------------
CGTooltip::CGTooltip(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_owner(nullptr), m_anchorType(TOOLTIP_ANCHOR_LEFT), m_linesUsed(0), m_lineCapacity(0),
      m_statusBar(nullptr), m_unitGUID(0), m_gameObjectGUID(0), m_debugTargetGUID(0), m_itemGUIDLow(0),
      m_itemGUIDHigh(0), m_corpseGUID(0), m_itemEntry(0), m_fading(0), m_fadeTimeLeft(0.0f), m_padding(0.0f), m_pendingLockItem(0),
      m_pendingCorpseOwner(0) {}

// Owner and queries are let go while the line arrays still exist.
CGTooltip::~CGTooltip() {
  SetOwner(nullptr, m_anchorType, 0.0f);
  CancelPendingQueries();
  m_leftStrings.Clear();
  m_rightStrings.Clear();
  m_wrapFlags.Clear();
}

// The base class loads first, then the line strings are found by name: a frame "GameTooltip" looks
// for GameTooltipTextLeft1, GameTooltipTextRight1 and so on. A frame without a name gets no lines.
void CGTooltip::PostLoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::PostLoadXML(node, status);
  const char* name = GetName();
  if (!name)
    return;
  // The first pass counts up to the first number that lacks either side, so the arrays can be
  // sized once. With eight left strings and seven right ones the count is 7.
  uint32_t count = 0;
  for (;; ++count) {
    char left[64], right[64];
    snprintf(left, sizeof left, "%sTextLeft%u", name, count + 1);
    snprintf(right, sizeof right, "%sTextRight%u", name, count + 1);
    if (!SimpleFrameRegistry_GetFontString(left, m_nameContext) ||
        !SimpleFrameRegistry_GetFontString(right, m_nameContext))
      break;
  }
  m_leftStrings.SetCount(count);
  m_rightStrings.SetCount(count);
  m_wrapFlags.SetCount(count);
  for (uint32_t i = 0; i < count; ++i) {
    char left[64], right[64];
    snprintf(left, sizeof left, "%sTextLeft%u", name, i + 1);
    snprintf(right, sizeof right, "%sTextRight%u", name, i + 1);
    m_leftStrings[i]  = dynamic_cast<CSimpleFontString*>(SimpleFrameRegistry_GetFontString(left, m_nameContext));
    m_rightStrings[i] = dynamic_cast<CSimpleFontString*>(SimpleFrameRegistry_GetFontString(right, m_nameContext));
    m_wrapFlags[i]    = 0;
  }
  // A region of another kind under a line's name ends the lines there.
  uint32_t usable = 0;
  while (usable < count && m_leftStrings[usable] && m_rightStrings[usable])
    ++usable;
  // Other methods test against this capacity and not the array sizes, since entries past it may
  // hold null.
  m_lineCapacity = usable;
  char bar[32];
  snprintf(bar, sizeof bar, "%sStatusBar", name);
  // Stays null when there is no such frame or it is not a status bar.
  m_statusBar = dynamic_cast<CSimpleStatusBar*>(SimpleFrameRegistry_GetFrame(bar, m_nameContext));
}

// ---- lines -------------------------------------------------------------------------------------
CSimpleFontString* CGTooltip::GetLeftString(uint32_t line) const {
  // Any line below the capacity is given, in use or not; beyond it the result is null.
  return line < m_lineCapacity ? m_leftStrings[line] : nullptr;
}
CSimpleFontString* CGTooltip::GetRightString(uint32_t line) const {
  return line < m_lineCapacity ? m_rightStrings[line] : nullptr;
}

void CGTooltip::AddDoubleLine(const char* left, const char* right, const CImVector& leftColor,
                              const CImVector& rightColor, int wrap) {
  // A full tooltip drops further lines silently, and a line with no text on either side uses up no
  // place.
  if (m_linesUsed >= m_lineCapacity)
    return;
  bool hasLeft = left && *left, hasRight = right && *right;
  if (!hasLeft && !hasRight)
    return;
  // Wrapping is sized from the left string alone, so a line with right text cannot wrap.
  if (hasRight)
    wrap = 0;
  uint32_t line = m_linesUsed;
  // A side without text is not touched; it remains hidden from the last ClearLines.
  if (hasLeft) {
    m_leftStrings[line]->SetVertexColor(leftColor);
    m_leftStrings[line]->SetText(left);
    m_leftStrings[line]->Show();
  }
  if (hasRight) {
    m_rightStrings[line]->SetVertexColor(rightColor);
    m_rightStrings[line]->SetText(right);
    m_rightStrings[line]->Show();
  }
  m_wrapFlags[line] = wrap ? 1 : 0;
  ++m_linesUsed;
}

void CGTooltip::AddLine(const char* text, const CImVector& color, int wrap) {
  AddDoubleLine(text, nullptr, color, color, wrap);
}

void CGTooltip::AddDefaultLine(const char* left, const char* right, int wrap) {
  AddDoubleLine(left, right, s_defaultColor, s_defaultColor, wrap);
}

void CGTooltip::ClearLines() {
  for (uint32_t i = 0; i < m_linesUsed && i < m_lineCapacity; ++i) {
    // Undoes the fixed width that UpdateLayout gives to wrapped lines, so that the next build
    // starts from the text's own width.
    m_leftStrings[i]->SetWidth(0.0f);
    m_leftStrings[i]->Hide();
    m_rightStrings[i]->Hide();
    m_wrapFlags[i] = 0;
  }
  m_linesUsed = 0;
  // Signalled even when there were no lines to clear.
  CGScriptEvents::SignalEvent(GAMEUIEVENT_CLEAR_TOOLTIP);
}

// Extends the first line, whatever the number of lines, and lays the tooltip out again because its
// width may have changed. The joined text is limited by the 1024-byte buffer.
void CGTooltip::AppendText(const char* text) {
  if (!m_linesUsed || !text)
    return;
  CSimpleFontString* first = m_leftStrings[0];
  char               joined[1024];
  YStrPrintf(joined, sizeof joined, "%s%s", first->GetText() ? first->GetText() : "", text);
  first->SetText(joined);
  UpdateLayout();
}

// ---- layout --------------------------------------------------------------------------------------
void CGTooltip::UpdateLayout() {
  // The first pass takes the widest line that does not wrap, with a gap added where both sides
  // have text. Wrapped lines come second because they may use that width freely and widen the
  // tooltip only when they need more.
  float width = 0.0f;
  for (uint32_t i = 0; i < m_linesUsed; ++i) {
    if (m_wrapFlags[i])
      continue;
    float left = TextWidth(m_leftStrings[i]), right = TextWidth(m_rightStrings[i]);
    float w    = left + right;
    if (HasText(m_leftStrings[i]) && HasText(m_rightStrings[i]))
      w += TOOLTIP_DOUBLE_LINE_GAP;
    width = std::max(width, w);
  }
  for (uint32_t i = 0; i < m_linesUsed; ++i) {
    if (!m_wrapFlags[i])
      continue;
    CSimpleFontString* string = m_leftStrings[i];
    float              w      = std::min(TextWidth(string), TOOLTIP_WRAP_WIDTH);
    // The text would widen the tooltip, so it is broken at w and its real rows are measured. If
    // the limit were 0.3 and the widest row came to 0.27, the width would grow to 0.27 and leave
    // no empty strip.
    if (w > width && HasText(string)) {
      const char* text = string->GetText();
      uint32_t    starts[TOOLTIP_WRAP_LINES];
      uint32_t    lines = string->GetWrappedLineStarts(text, w, starts, TOOLTIP_WRAP_LINES);
      uint32_t    size  = (uint32_t)strlen(text);
      float       widest = 0.0f;
      for (uint32_t l = 0; l < lines && l < TOOLTIP_WRAP_LINES; ++l) {
        // A row ends where the next begins, and the last one at the end of the text.
        uint32_t end = l + 1 < lines ? starts[l + 1] : size;
        if (starts[l] < end && end <= size)
          widest = std::max(widest, string->GetTextWidth(text + starts[l], end - starts[l]));
      }
      if (widest > 0.0f)
        w = std::min(widest, w);
    }
    width = std::max(width, w);
    // The width found so far only grows, and the string is fixed to it so that its text breaks
    // there.
    string->SetWidth(width);
  }
  // Right strings are tied by their right edge to the left string's left edge plus the full width,
  // which lines them up in one column.
  for (uint32_t i = 0; i < m_linesUsed; ++i)
    m_rightStrings[i]->SetPoint(FRAMEPOINT_RIGHT, m_leftStrings[i], FRAMEPOINT_LEFT, width, 0.0f, true);
  float height = 0.0f;
  uint32_t shown = 0;
  for (uint32_t i = 0; i < m_linesUsed; ++i) {
    if (!HasText(m_leftStrings[i]))
      continue;
    // Spacing goes between lines, not before the first: three lines add two spacings. Lines are
    // counted by their left string.
    height += (shown ? TOOLTIP_LINE_SPACING : 0.0f) + m_leftStrings[i]->GetHeight();
    ++shown;
  }
  SetWidth(width + m_padding + TOOLTIP_BORDER);
  SetHeight(height + TOOLTIP_BORDER);
  // The new size must be applied before the edges are read below.
  Resize(true);
  CLayoutFrame* parent = UIParent();
  if (parent && parent != this && GetTop() > TOOLTIP_TOP_LIMIT) {
    // The left edge is read before the points are cleared, as the frame's place depends on them.
    // The tooltip keeps its horizontal position and moves to the parent's top edge.
    float left = GetLeft() - parent->GetLeft();
    ClearAllPoints(false);
    SetPoint(FRAMEPOINT_TOPLEFT, parent, FRAMEPOINT_TOPLEFT, left, 0.0f, true);
  }
}

// ---- showing, fading, anchoring ----------------------------------------------------------------
bool CGTooltip::Show() {
  // A tooltip without an owner or without lines is hidden instead, so SetOwner and at least one
  // line must come before this.
  if (!m_owner || !m_linesUsed)
    return Hide();
  SetFrameAlpha(255);
  m_fading = 0;
  UpdateLayout();
  return CSimpleFrame::Show();
}

// The last step of methods that build content: it sets m_shown ahead of Show, as the fading code
// clears it ahead of Hide.
void CGTooltip::ShowBuilt() {
  m_shown = 1;
  Show();
}

// Hiding also drops the owner, so a later Show needs a new SetOwner first. The lines and the
// anchor type are kept.
bool CGTooltip::Hide() {
  SetOwner(nullptr, m_anchorType, 0.0f);
  return CSimpleFrame::Hide();
}

// A tooltip at the cursor goes at once; others start a countdown that OnFrameUpdate carries out.
void CGTooltip::FadeOut() {
  if (m_anchorType == TOOLTIP_ANCHOR_CURSOR) {
    m_shown = 0;
    Hide();
    return;
  }
  m_fading       = 1;
  m_fadeTimeLeft = TOOLTIP_FADE_SECONDS;
}

CSimpleFrame* CGTooltip::GetOwner() const { return FrameOf(m_owner); }

// Null is refused first, or a tooltip without an owner would count as owned by null.
bool CGTooltip::IsOwned(const CSimpleFrame* frame) const { return frame && GetOwner() == frame; }

void CGTooltip::SetOwner(CSimpleFrame* owner, int32_t anchorType, float offset) {
  if (s_cancelItemQuery)
    s_cancelItemQuery(this);
  // The query hook and this call run for a null owner too, so Hide and the destructor drop the
  // unit through here.
  SetUnit(0);
  if (owner) {
    if (anchorType < 0 || anchorType >= TOOLTIP_ANCHOR_COUNT)
      anchorType = TOOLTIP_ANCHOR_LEFT;
    m_anchorType = anchorType;
    // Without an anchor the present points stay, and the caller places the frame itself.
    if (anchorType != TOOLTIP_ANCHOR_NONE) {
      const ANCHORPLACE& a        = s_anchors[anchorType];
      CLayoutFrame*      relative = a.toOwner ? static_cast<CLayoutFrame*>(owner) : UIParent();
      // Owner anchors take the caller's offset as y, while those on UIParent use the table's own x
      // and y. A tooltip is not tied to itself.
      ClearAllPoints(false);
      if (relative && relative != this)
        SetPoint(a.point, relative, a.relativePoint, a.x, a.toOwner ? offset : a.y, true);
    }
    ClearLines();
  }
  SetFrameAlpha(255);
  m_fading = 0;
  m_owner  = owner;
}

void CGTooltip::PlaceAtCursor() {
  CSimpleTop*   top    = CGGameUI::GetRoot();
  CLayoutFrame* parent = UIParent();
  if (!top || !parent || parent == this)
    return;
  // Offsets are scaled along with the frame, so the mouse position is divided by the scale: at
  // scale 0.5, a mouse x of 0.4 needs an offset of 0.8.
  float scale = GetScale() > 0.0f ? GetScale() : 1.0f;
  ClearAllPoints(false);
  SetPoint(FRAMEPOINT_BOTTOM, parent, FRAMEPOINT_BOTTOMLEFT, top->m_lastMouseMove.x / scale,
           top->m_lastMouseMove.y / scale, true);
}

void CGTooltip::OnFrameUpdate(float elapsedSec) {
  CSimpleFrame::OnFrameUpdate(elapsedSec);
  // Repeated at each update while owned, which makes the tooltip follow the mouse.
  if (m_anchorType == TOOLTIP_ANCHOR_CURSOR && m_owner)
    PlaceAtCursor();
  if (!m_fading)
    return;
  m_fadeTimeLeft -= elapsedSec;
  if (m_fadeTimeLeft <= 0.0f) {
    // Opacity is restored before hiding so that the frame does not come back transparent.
    SetFrameAlpha(255);
    m_fading = 0;
    m_shown  = 0;
    Hide();
    return;
  }
  // The tooltip stays opaque until its last second, then fades: 2.0 seconds left gives 255, and
  // 0.5 gives 127.
  SetFrameAlpha((uint8_t)(std::min(m_fadeTimeLeft, 1.0f) * 255.0f));
}

// ---- script class --------------------------------------------------------------------------------
const FrameScript_Class* CGTooltip::GetScriptClass() { return GetTooltipClass(); }

int CGTooltip::GetScriptMethod(lua_State* L, const char* name) { return CSimpleFrame::GetScriptMethod(L, name); }
