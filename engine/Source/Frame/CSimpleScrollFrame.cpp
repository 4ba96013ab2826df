/*
 * Shows one child frame through a window the size of the scroll frame. The offset setters
 * re-anchor the child before their handlers run. Measuring is deferred: a new child or size sets
 * m_rangeDirty, and the next OnFrameUpdate walks the child's content and stores the ranges.
 * Drawing takes another path, where RenderDrawLayer queues RenderChild as a batch callback, which
 * narrows the viewport, draws the child and puts the graphics state back.
 */
#include "Frame/CSimpleScrollFrame.h"

#include "Frame/CSimpleFrameScript.h"
#include "Frame/CSimpleRegion.h"
#include "Frame/FrameInt.h"
#include "FrameXML/FrameXML_Factory.h"
#include "FrameXML/XMLTree.h"
#include "Services/Camera.h"
#include "gx/GxApi.h"

#include "Base/Status.h"
#include "Quillan/C44Matrix.h"
#include "YStr.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using NQuillan::CRect;

namespace {

constexpr uint32_t CHUNK_BYTES     = 1024;
constexpr float    RANGE_EPSILON   = 1.0f / 4194304.0f;   // 2^-22
constexpr float    SCREEN_WIDTH    = 0.8f;                // interface units across the screen
constexpr float    SCREEN_HEIGHT   = 0.6f;

CSimpleScrollFrame* This(lua_State* L) {
  return static_cast<CSimpleScrollFrame*>(CSimpleFrameScript_This(L, FRAMESCRIPT_SCROLLFRAME));
}

// The offset is Lua argument 2, after the frame itself. lua_isnumber also accepts strings that
// convert, so "12" passes.
int Script_SetHorizontalScroll(lua_State* L) {
  CSimpleScrollFrame* frame = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetHorizontalScroll(offset)");
  frame->SetHorizontalScroll(FrameScriptToUnits(lua_tonumber(L, 2)));
  return 0;
}

int Script_SetVerticalScroll(lua_State* L) {
  CSimpleScrollFrame* frame = This(L);
  if (!lua_isnumber(L, 2))
    FrameScript_Error("Usage: SetVerticalScroll(offset)");
  frame->SetVerticalScroll(FrameScriptToUnits(lua_tonumber(L, 2)));
  return 0;
}

int Script_GetHorizontalScroll(lua_State* L) {
  lua_pushnumber(L, FrameScriptFromUnits(This(L)->m_horizontalOffset));
  return 1;
}

int Script_GetVerticalScroll(lua_State* L) {
  lua_pushnumber(L, FrameScriptFromUnits(This(L)->m_verticalOffset));
  return 1;
}

// Gives the last measurement, so a script that has just called UpdateScrollChildRect still reads
// the old number until the next OnFrameUpdate.
int Script_GetHorizontalScrollRange(lua_State* L) {
  lua_pushnumber(L, FrameScriptFromUnits(This(L)->m_horizontalRange));
  return 1;
}

int Script_GetVerticalScrollRange(lua_State* L) {
  lua_pushnumber(L, FrameScriptFromUnits(This(L)->m_verticalRange));
  return 1;
}

int Script_UpdateScrollChildRect(lua_State* L) {
  This(L)->MarkRangeDirty();
  return 0;
}

const FrameScript_Method SCROLLFRAME_METHODS[] = {
  {"SetHorizontalScroll", Script_SetHorizontalScroll},
  {"SetVerticalScroll", Script_SetVerticalScroll},
  {"GetHorizontalScroll", Script_GetHorizontalScroll},
  {"GetVerticalScroll", Script_GetVerticalScroll},
  {"GetHorizontalScrollRange", Script_GetHorizontalScrollRange},
  {"GetVerticalScrollRange", Script_GetVerticalScrollRange},
  {"UpdateScrollChildRect", Script_UpdateScrollChildRect},
};

// In these rectangles t is the smaller y and b the larger, so t takes the minimum like l.
void Union(CRect* bounds, const CRect& rect) {
  bounds->l = std::min(bounds->l, rect.l);
  bounds->t = std::min(bounds->t, rect.t);
  bounds->r = std::max(bounds->r, rect.r);
  bounds->b = std::max(bounds->b, rect.b);
}

// The frame's rectangle, its shown regions and, recursively, its shown child frames.
void AddContent(CSimpleFrame* frame, CRect* bounds) {
  CRect rect;
  // A frame without a rectangle adds nothing itself, but its regions and children are still
  // visited. Its own visibility isn't tested, so the scroll child counts even when hidden.
  if (frame->GetRect(&rect))
    Union(bounds, rect);
  for (CSimpleRegion* region : frame->m_regions)
    if (region->IsShown() && region->GetRect(&rect))
      Union(bounds, rect);
  for (CSimpleFrame* child : frame->m_children)
    if (child->IsShown())
      AddContent(child, bounds);
}

// The chunk name joins frame and handler, as in "MyFrame:OnVerticalScroll", or ":OnVerticalScroll"
// for an unnamed frame. A negative result empties the slot, and the tests for a slot above 0 then
// skip the handler.
void SetHandlerNamed(CSimpleFrame* frame, int* slot, const char* handler, const char* source) {
  char chunk[CHUNK_BYTES];
  YStrPrintf(chunk, sizeof chunk, "%s:%s", frame->m_name ? frame->m_name : "", handler);
  if (FrameScript_SetHandler(slot, source, chunk) < 0)
    *slot = 0;
}

}  // namespace

// ---- life ----------------------------------------------------------------------------------------
CSimpleScrollFrame::CSimpleScrollFrame(CSimpleFrame* parent)
    : CSimpleFrame(parent), m_rangeDirty(0), m_scrollChild(nullptr), m_horizontalRange(0.0f), m_verticalRange(0.0f),
      m_horizontalOffset(0.0f), m_verticalOffset(0.0f), m_onHorizontalScroll(0), m_onVerticalScroll(0),
      m_onScrollRangeChanged(0) {}

CSimpleScrollFrame::~CSimpleScrollFrame() {
  for (int* slot : {&m_onHorizontalScroll, &m_onVerticalScroll, &m_onScrollRangeChanged}) {
    FrameScript_ReleaseFunction(*slot);
    *slot = 0;
  }
}

const FrameScript_Class* CSimpleScrollFrame::GetScriptClass() { return FrameScript_GetSimpleClass(FRAMESCRIPT_SCROLLFRAME); }

void CSimpleScrollFrame::RegisterScriptMethods() {
  FrameScript_SetSimpleMethods(FRAMESCRIPT_SCROLLFRAME, SCROLLFRAME_METHODS,
                               sizeof SCROLLFRAME_METHODS / sizeof SCROLLFRAME_METHODS[0]);
}

// ---- child and offsets ---------------------------------------------------------------------------
void CSimpleScrollFrame::SetScrollChild(CSimpleFrame* child) {
  // The old child loses its flag while m_scrollChild still points to it. Its anchors are left
  // alone.
  if (m_scrollChild)
    m_scrollChild->SetScrollChildFlag(false);
  m_scrollChild = child;
  if (child) {
    child->SetScrollChildFlag(true);
    AnchorChild();
  }
  m_rangeDirty = 1;
}

void CSimpleScrollFrame::AnchorChild() {
  if (!m_scrollChild)
    return;
  // Clearing first leaves the top-left point as the only anchor, so points from XML or scripts
  // cannot hold or stretch the child. A positive vertical offset raises the child and brings lower
  // content into view.
  m_scrollChild->ClearAllPoints(false);
  m_scrollChild->SetPoint(FRAMEPOINT_TOPLEFT, this, FRAMEPOINT_TOPLEFT, m_horizontalOffset, m_verticalOffset, true);
}

void CSimpleScrollFrame::SetHorizontalScroll(float offset) {
  // Stored before the handler runs, so a script reading the offset there gets the new one. The
  // ranges need no update, since content anchored to the child moves with it.
  m_horizontalOffset = offset;
  AnchorChild();
  if (m_onHorizontalScroll > 0)
    FrameScript_ExecuteArgs(m_onHorizontalScroll, this, "%f", FrameScriptFromUnits(offset));
}

void CSimpleScrollFrame::SetVerticalScroll(float offset) {
  m_verticalOffset = offset;
  AnchorChild();
  if (m_onVerticalScroll > 0)
    FrameScript_ExecuteArgs(m_onVerticalScroll, this, "%f", FrameScriptFromUnits(offset));
}

// ---- ranges --------------------------------------------------------------------------------------
void CSimpleScrollFrame::UpdateScrollRange(float width, float height) {
  if (!m_scrollChild)
    return;
  // An inverted start, so the first rectangle sets l and t. If nothing has a rectangle, r - l
  // stays hugely negative and the clamp below turns it into a range of 0.
  CRect bounds(FLT_MAX, FLT_MAX, 0.0f, 0.0f);
  AddContent(m_scrollChild, &bounds);
  float scale      = GetScale() > 0.0f ? GetScale() : 1.0f;
  // The part of the content that exceeds the frame, divided by the scale. Content 0.5 wide in a
  // frame 0.3 wide leaves 0.2, which at scale 0.5 gives a range of 0.4.
  float horizontal = std::max(0.0f, (bounds.r - bounds.l) - width) / scale;
  float vertical   = std::max(0.0f, (bounds.b - bounds.t) - height) / scale;
  // Differences below RANGE_EPSILON are stored but not reported to scripts.
  bool  changed    = std::fabs(horizontal - m_horizontalRange) >= RANGE_EPSILON ||
                 std::fabs(vertical - m_verticalRange) >= RANGE_EPSILON;
  m_horizontalRange = horizontal;
  m_verticalRange   = vertical;
  if (changed && m_onScrollRangeChanged > 0)
    FrameScript_ExecuteArgs(m_onScrollRangeChanged, this, "%f%f", FrameScriptFromUnits(horizontal),
                            FrameScriptFromUnits(vertical));
}

void CSimpleScrollFrame::OnFrameUpdate(float elapsedSec) {
  CSimpleFrame::OnFrameUpdate(elapsedSec);
  if (!m_rangeDirty)
    return;
  // Cleared before measuring, so a request made by the OnScrollRangeChanged handler is kept for
  // the next update instead of being lost.
  m_rangeDirty = 0;
  CRect rect;
  if (GetRect(&rect))
    UpdateScrollRange(rect.r - rect.l, rect.b - rect.t);
}

void CSimpleScrollFrame::OnFrameSizeChanged(float width, float height) {
  CSimpleFrame::OnFrameSizeChanged(width, height);
  m_rangeDirty = 1;
}

// ---- drawing -------------------------------------------------------------------------------------
void CSimpleScrollFrame::RenderDrawLayer(CRenderBatch* batch, uint32_t layer) {
  CSimpleFrame::RenderDrawLayer(batch, layer);
  // Tied to one layer, so the child is queued once in a pass over the layers instead of once for
  // each.
  if (layer == DRAWLAYER_HIGHLIGHT)
    batch->AddCallback(RenderChild, this);
}

void CSimpleScrollFrame::RenderChild(void* param) {
  auto* self = static_cast<CSimpleScrollFrame*>(param);
  CRect rect;
  if (!self->GetRect(&rect) || !self->m_scrollChild || !self->m_scrollChild->IsVisible())
    return;
  // The clip rectangle in normalized screen coordinates, kept on the screen and inside the
  // viewport already set (a scroll frame inside another one); nothing when it is empty.
  float minX, maxX, minY, maxY, minZ, maxZ;
  GxXformViewport(&minX, &maxX, &minY, &maxY, &minZ, &maxZ);
  // Dividing by the screen size gives 0 to 1: l 0.2 and r 0.6 become 0.25 and 0.75. The lower edge
  // comes from t and the upper from b.
  float left   = std::max({rect.l / SCREEN_WIDTH, 0.0f, minX});
  float right  = std::min({rect.r / SCREEN_WIDTH, 1.0f, maxX});
  float bottom = std::max({rect.t / SCREEN_HEIGHT, 0.0f, minY});
  float top    = std::min({rect.b / SCREEN_HEIGHT, 1.0f, maxY});
  // The negated tests also refuse NaN.
  if (!(left < right) || !(bottom < top))
    return;
  NQuillan::C44Matrix projection, view;
  GxXformProjection(projection);
  GxXformView(view);
  CameraSetupScreenProjection(rect, NQuillan::C2Vector(0.0f, 0.0f));
  GxXformSetViewport(left, right, bottom, top, 0.0f, 1.0f);
  self->m_scrollChild->RenderClipped();
  // Later drawing, such as the rest of an enclosing scroll frame, needs the state it had before,
  // depth range included.
  GxXformSetProjection(projection);
  GxXformSetView(view);
  GxXformSetViewport(minX, maxX, minY, maxY, minZ, maxZ);
}

// ---- XML -----------------------------------------------------------------------------------------
void CSimpleScrollFrame::LoadScripts(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadScripts(node, status);
  // Element names match without regard to case, and other elements are passed over here.
  for (const XMLNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    const char* name = child->GetName();
    if (!YStrCmpI(name, "OnHorizontalScroll", YSTR_NOBOUND))
      SetHandlerNamed(this, &m_onHorizontalScroll, "OnHorizontalScroll", child->GetText());
    else if (!YStrCmpI(name, "OnVerticalScroll", YSTR_NOBOUND))
      SetHandlerNamed(this, &m_onVerticalScroll, "OnVerticalScroll", child->GetText());
    else if (!YStrCmpI(name, "OnScrollRangeChanged", YSTR_NOBOUND))
      SetHandlerNamed(this, &m_onScrollRangeChanged, "OnScrollRangeChanged", child->GetText());
  }
}

bool CSimpleScrollFrame::LoadXML(const XMLNode* node, CStatus* status) {
  CSimpleFrame::LoadXML(node, status);
  const XMLNode* scrollChild = node->GetChildByName("ScrollChild");
  // A missing ScrollChild is allowed and silent, while one that is empty or whose frame can't be
  // created adds a status message. Both still return true.
  if (!scrollChild)
    return true;
  const XMLNode* element = scrollChild->GetFirstChild();
  CSimpleFrame*  child   = element ? FrameXML_CreateFrame(element, this, status) : nullptr;
  if (!child) {
    status->Append(1, "Scroll frame created without scroll child");
    return true;
  }
  SetScrollChild(child);
  return true;
}
