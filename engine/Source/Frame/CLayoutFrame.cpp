/*
 * Works out the rectangles of layout objects from their anchors to other objects, their sizes and
 * their scale. A resize request that reaches ResizeQueue is evaluated at once, remembered while
 * deferred, or put on a pending list that ResizePending goes through. UpdateRect evaluates the
 * edges, and SetLayoutRect tells the dependents before it stores the result. An object's anchors
 * and its entry among the relative's dependents have to change together, and anchors that would
 * close a cycle are refused. The pending list, the walk state and the inherits chain are shared by
 * all objects without a lock, so two threads must not use them at once.
 */
#include "Frame/CLayoutFrame.h"

#include "Frame/CSimpleFrame.h"
#include "Frame/CSimpleRegion.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameXML/FrameXML_Factory.h"
#include "FrameXML/FrameXML_Util.h"
#include "FrameXML/XMLTree.h"

#include "Base/Status.h"
#include "YErr.h"
#include "YStr.h"

#include <cmath>
#include <cstdint>

using NQuillan::CRect;

namespace {

// ---- edges -------------------------------------------------------------------------------------
enum EDGE { EDGE_LEFT, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM, EDGE_CENTERX, EDGE_CENTERY, EDGES };

// How one edge is found: from the first anchor that gives a position, otherwise from the other two
// edges of its axis and the size.
struct EDGEINFO {
  // The bit held in m_guard while the edge is being evaluated.
  uint32_t          guard;
  int               points[3];      // anchors tried in order
  bool              horizontal;     // x of the anchors, the width as size
  // Direction from the opposite side to this one: left is right minus the width, so -1.
  float             sizeSign;
  int               centre;         // sides: the centre on the axis; centres: the low side
  int               opposite;       // sides: the opposite side; centres: the high side
};

// Indexed by EDGE, so the rows have to keep the order of the enum.
const EDGEINFO EDGES_TABLE[EDGES] = {
  {0x01, {FRAMEPOINT_TOPLEFT, FRAMEPOINT_LEFT, FRAMEPOINT_BOTTOMLEFT}, true, -1.0f, EDGE_CENTERX, EDGE_RIGHT},
  {0x02, {FRAMEPOINT_TOPLEFT, FRAMEPOINT_TOP, FRAMEPOINT_TOPRIGHT}, false, 1.0f, EDGE_CENTERY, EDGE_BOTTOM},
  {0x04, {FRAMEPOINT_TOPRIGHT, FRAMEPOINT_RIGHT, FRAMEPOINT_BOTTOMRIGHT}, true, 1.0f, EDGE_CENTERX, EDGE_LEFT},
  {0x08, {FRAMEPOINT_BOTTOMLEFT, FRAMEPOINT_BOTTOM, FRAMEPOINT_BOTTOMRIGHT}, false, -1.0f, EDGE_CENTERY, EDGE_TOP},
  {0x10, {FRAMEPOINT_TOP, FRAMEPOINT_CENTER, FRAMEPOINT_BOTTOM}, true, 1.0f, EDGE_LEFT, EDGE_RIGHT},
  {0x20, {FRAMEPOINT_LEFT, FRAMEPOINT_CENTER, FRAMEPOINT_RIGHT}, false, 1.0f, EDGE_BOTTOM, EDGE_TOP},
};

// An exact comparison will do, because the marker is passed on as it is and not calculated with.
bool Defined(float v) { return v != LAYOUT_UNDEFINED; }
bool Moved(float a, float b) { return std::fabs(a - b) >= LAYOUT_EPSILON; }

// ---- pending list --------------------------------------------------------------------------------
CLayoutFrame* s_pendingHead   = nullptr;
CLayoutFrame* s_pendingTail   = nullptr;
CLayoutFrame* s_pendingCursor = nullptr;   // the next object of the running pass
// Keys grow along the list, so that list order is a comparison; new keys go halfway between
// their neighbours, and the list is numbered afresh when a gap is used up.
constexpr uint64_t PENDING_KEY_GAP = (uint64_t)1 << 32;

// ---- dependency walks ----------------------------------------------------------------------------
uint64_t                         s_walkStamp;    // the number of the running walk
// A running total of objects walked and of dependents looked through by PendingInsert.
uint64_t                         s_walkSteps;
// Kept between walks so that its memory is reused.
std::vector<const CLayoutFrame*> s_walkStack;

// ---- inherits chain ----------------------------------------------------------------------------
std::vector<const XMLNode*> s_inheriting;

}  // namespace

// Opens a base node. Each call that returns true needs one LayoutInheritEnd, and one that returns
// false needs none. If A inherits B and B inherits A, the second A is still open and is refused,
// which ends the recursion.
bool LayoutInheritBegin(const XMLNode* node) {
  if (s_inheriting.size() >= LAYOUT_MAX_INHERIT)
    return false;
  for (const XMLNode* open : s_inheriting)
    if (open == node)
      return false;
  s_inheriting.push_back(node);
  return true;
}

void LayoutInheritEnd() {
  if (!s_inheriting.empty())
    s_inheriting.pop_back();
}

// ---- CFramePointRelative -------------------------------------------------------------------------
CFramePointRelative::CFramePointRelative(CLayoutFrame* relative, int relativePoint, float offsetX, float offsetY)
    : m_relative(relative), m_relativePoint(relativePoint), m_offsetX(offsetX), m_offsetY(offsetY) {}

// Points are numbered in rows of three from the top left, so the remainder picks the column and
// the quotient the row: 5 is column 2, row 1, the middle of the right side. The scale is that of
// the anchored object, not of the relative.
float CFramePointRelative::GetX(float scale) const {
  CRect rect;
  // A relative without a valid rectangle gives no position, which makes the caller try another way
  // or wait.
  if (!m_relative->GetRect(&rect) || m_relativePoint < 0 || m_relativePoint >= FRAMEPOINT_NUMPOINTS)
    return LAYOUT_UNDEFINED;
  // Positions against such a relative count from its own corner. The right side is shifted first,
  // while rect.l still holds the old value.
  if (m_relative->IsLocalOrigin()) {
    rect.r -= rect.l;
    rect.l = 0.0f;
  }
  float x;
  switch (m_relativePoint % 3) {
    case 0:  x = rect.l; break;
    case 1:  x = (rect.l + rect.r) * 0.5f; break;
    default: x = rect.r; break;
  }
  // With the relative from 0.2 to 0.6, its centre point, an offset of 0.05 and scale 2, this is
  // 0.4 + 0.1 = 0.5.
  return x + scale * m_offsetX;
}

float CFramePointRelative::GetY(float scale) const {
  CRect rect;
  if (!m_relative->GetRect(&rect) || m_relativePoint < 0 || m_relativePoint >= FRAMEPOINT_NUMPOINTS)
    return LAYOUT_UNDEFINED;
  if (m_relative->IsLocalOrigin()) {
    rect.b -= rect.t;
    rect.t = 0.0f;
  }
  float y;
  switch (m_relativePoint / 3) {
    case 0:  y = rect.b; break;                        // top
    case 1:  y = (rect.t + rect.b) * 0.5f; break;
    default: y = rect.t; break;                        // bottom
  }
  return y + scale * m_offsetY;
}

// ---- life ----------------------------------------------------------------------------------------
CLayoutFrame::CLayoutFrame()
    : m_points{}, m_guard(0), m_resizeCounter(0), m_flags(0), m_rect(), m_width(0.0f), m_height(0.0f),
      m_scale(1.0f), m_pendingLinked(false), m_pendingPrev(nullptr), m_pendingNext(nullptr), m_pendingKey(0),
      m_walkStamp(0) {}

CLayoutFrame::~CLayoutFrame() {
  for (int i = 0; i < FRAMEPOINT_NUMPOINTS; ++i)
    ClearPoint(i);
  std::vector<FRAMENODE> dependents;
  // Taken out first, because each dependent's ClearPoint unregisters itself from m_dependents,
  // which would otherwise change under the loop.
  dependents.swap(m_dependents);
  for (const FRAMENODE& node : dependents)
    node.frame->ClearPointsRelativeTo(this, true);
  m_dependents.clear();
  // Also moves a running pass on if this object was the next it would visit.
  PendingUnlink();
}

// ---- virtual operations ----------------------------------------------------------------------------
void CLayoutFrame::OnFrameSizeChanged(const CRect& newRect) {
  const CRect& old = m_rect;   // t bottom, l left, b top, r right
  // Compares with the rectangle still in m_rect, so it has to run before the new one is stored.
  // Each moved side marks the two corners on it: the right side alone marks both right corners and
  // the width. Only dependents whose mask shares a bit are resized.
  uint32_t mask = 0;
  if (Moved(newRect.b, old.b))
    mask |= LAYOUTDEP_TOPLEFT | LAYOUTDEP_TOPRIGHT;
  if (Moved(newRect.l, old.l))
    mask |= LAYOUTDEP_TOPLEFT | LAYOUTDEP_BOTTOMLEFT;
  if (Moved(newRect.r, old.r))
    mask |= LAYOUTDEP_TOPRIGHT | LAYOUTDEP_BOTTOMRIGHT;
  if (Moved(newRect.t, old.t))
    mask |= LAYOUTDEP_BOTTOMLEFT | LAYOUTDEP_BOTTOMRIGHT;
  // Sizes are compared on their own: a plain shift marks corners but no size, and two sides that
  // each move less than the epsilon can still change the size by more.
  if (Moved(newRect.b - newRect.t, old.b - old.t))
    mask |= LAYOUTDEP_HEIGHT;
  if (Moved(newRect.r - newRect.l, old.r - old.l))
    mask |= LAYOUTDEP_WIDTH;
  // An old rectangle without area marks all corners, so dependents waiting for a first position
  // are woken even if the sides hardly moved.
  if (old.r - old.l == 0.0f || old.b - old.t == 0.0f)
    mask |= LAYOUTDEP_CORNERS;
  // By index: a dependent's resize may register or drop dependents of this object.
  for (size_t i = 0; i < m_dependents.size(); ++i)
    if (m_dependents[i].mask & mask)
      m_dependents[i].frame->Resize(false);
}

bool CLayoutFrame::UpdateRect() {
  CRect rect;
  if (!CalculateRect(&rect)) {
    // Only the flag is dropped; m_rect keeps the last values, with which the next result is
    // compared.
    m_flags &= ~LAYOUTFLAG_RECT_VALID;
    return false;
  }
  SetLayoutRect(rect);
  return true;
}

CLayoutFrame* CLayoutFrame::GetLayoutParent() { return nullptr; }

void CLayoutFrame::SetDeferredResize(bool defer) {
  if (defer) {
    m_flags |= LAYOUTFLAG_DEFERRED;
    return;
  }
  m_flags &= ~LAYOUTFLAG_DEFERRED;
  // No request came in during the deferral, so there is nothing to carry out.
  if (!(m_flags & LAYOUTFLAG_RESIZE_ASKED))
    return;
  // Relatives are released before this object, because its anchors need their rectangles. The
  // calls go on along the anchors and end because anchors form no cycle.
  for (CFramePoint* point : m_points) {
    CLayoutFrame* relative = point ? point->GetRelative() : nullptr;
    if (relative && relative->IsResizeDeferred())
      relative->SetDeferredResize(false);
  }
  Resize(false);
}

bool CLayoutFrame::SetLayoutRect(const CRect& rect) {
  m_flags |= LAYOUTFLAG_RECT_VALID;
  // The flag is already set but m_rect is still the old one, so a GetRect made during this call
  // returns the old rectangle.
  OnFrameSizeChanged(rect);
  m_rect = rect;
  // Read again, as the calls to dependents may have cleared it.
  return m_flags & LAYOUTFLAG_RECT_VALID;
}

bool CLayoutFrame::GetRect(CRect* rect) {
  if (!(m_flags & LAYOUTFLAG_RECT_VALID))
    return false;
  *rect = m_rect;
  return true;
}

void CLayoutFrame::SetLayoutScale(float scale, bool force) {
  YASSERT(scale);
  // Zero is refused because placement divides by the scale.
  if (scale == 0.0f)
    return;
  if (!force && std::fabs(scale - m_scale) < LAYOUT_EPSILON)
    return;
  m_scale = scale;
  // The old rectangle no longer holds. Until the next evaluation GetRect fails, and anchors to
  // this object give no position.
  m_rect  = CRect();
  m_flags &= ~LAYOUTFLAG_RECT_VALID;
  Resize(false);
}

// Sizes are unscaled, and 0 means not set: EvalEdge then has to find the edges from anchors alone.
float CLayoutFrame::GetWidth() { return m_width; }
float CLayoutFrame::GetHeight() { return m_height; }
bool  CLayoutFrame::IsLocalOrigin() { return false; }

// A name used by several kinds goes to the frame first, then the font string, then the texture;
// null if none has it.
CLayoutFrame* CLayoutFrame::GetLayoutFrameByName(const char* name) {
  if (CSimpleFrame* frame = SimpleFrameRegistry_GetFrame(name, 0))
    return frame;
  if (CSimpleRegion* string = SimpleFrameRegistry_GetFontString(name, 0))
    return string;
  if (CSimpleRegion* texture = SimpleFrameRegistry_GetTexture(name, 0))
    return texture;
  return nullptr;
}

// ---- XML -------------------------------------------------------------------------------------------
bool CLayoutFrame::LoadInherited(const XMLNode* node, CStatus* status) {
  const char* inherits = node->GetAttributeByName("inherits");
  if (!inherits || !*inherits)
    return true;
  const XMLNode* base = FrameXML_GetVirtual(inherits);
  // An unknown base, a base already open and a chain that is too long all end in the same message.
  if (!base || !LayoutInheritBegin(base)) {
    status->Append(1, "Couldn't find inherited node: %s", inherits);
    return false;
  }
  // Loads the base into this object, including whatever the base itself inherits.
  LoadXML(base, status);
  LayoutInheritEnd();
  return true;
}

bool CLayoutFrame::LoadXML(const XMLNode* node, CStatus* status) {
  // Comes first so that the node's own size and anchors replace the inherited ones. A failure here
  // does not stop the load.
  LoadInherited(node, status);
  if (const XMLNode* size = node->GetChildByName("Size")) {
    float x = 0.0f, y = 0.0f;
    if (LoadXML_Dimensions(size, &x, &y, status)) {
      SetWidth(x);
      SetHeight(y);
    }
  }
  CLayoutFrame* parent = GetLayoutParent();
  YASSERT(parent);
  if (!parent)
    return false;
  const char* allText    = node->GetAttributeByName("setAllPoints");
  bool        allPoints  = allText && !YStrCmpI(allText, "true", YSTR_NOBOUND);
  // An Anchors child wins over setAllPoints.
  const XMLNode* anchors = node->GetChildByName("Anchors");
  if (anchors) {
    if (allPoints)
      status->Append(1, "SETALLPOINTS set to true in frame with anchors (ignored)");
    LoadAnchors(anchors, parent, status);
  } else if (allPoints && (parent == this || !SetAllPoints(parent, true))) {
    const char* name = node->GetAttributeByName("name");
    status->Append(1, "Anchor of %s to %s would create a cycle (ignored)", name ? name : "(unnamed)", "$parent");
  }
  return true;
}

// A faulty anchor is reported and skipped while the others still apply. Points are set without a
// resize, and one request at the end covers them all.
void CLayoutFrame::LoadAnchors(const XMLNode* anchors, CLayoutFrame* parent, CStatus* status) {
  const char* ownName = anchors->GetParent() ? anchors->GetParent()->GetAttributeByName("name") : nullptr;
  for (const XMLNode* anchor = anchors->GetFirstChild(); anchor; anchor = anchor->GetNextSibling()) {
    const char* pointText = anchor->GetAttributeByName("point");
    int point = 0;
    if (!StringToFramePoint(pointText, &point)) {
      status->Append(1, "Invalid anchor point in frame: %s", pointText ? pointText : "");
      continue;
    }
    // Without relativePoint the object is tied to the same point of its relative.
    int relativePoint = point;
    if (const char* text = anchor->GetAttributeByName("relativePoint"); text && !StringToFramePoint(text, &relativePoint)) {
      status->Append(1, "Invalid anchor point in frame: %s", text);
      continue;
    }
    CLayoutFrame* relative = parent;
    const char*   relativeName = anchor->GetAttributeByName("relativeTo");
    if (relativeName && *relativeName) {
      relative = GetLayoutFrameByName(relativeName);
      if (!relative) {
        status->Append(1, "Couldn't find relative frame: %s", relativeName);
        continue;
      }
    }
    float x = 0.0f, y = 0.0f;
    if (const XMLNode* offset = anchor->GetChildByName("Offset"))
      LoadXML_Dimensions(offset, &x, &y, status);
    // Anchoring to itself is tested here because SetPoint asserts against it.
    if (relative == this || !SetPoint(point, relative, relativePoint, x, y, false))
      status->Append(1, "Anchor of %s to %s would create a cycle (ignored)", ownName ? ownName : "(unnamed)",
                     relativeName && *relativeName ? relativeName : "$parent");
  }
  Resize(false);
}

// ---- anchoring ---------------------------------------------------------------------------------------
const CFramePoint* CLayoutFrame::GetPoint(int point) const {
  return point >= 0 && point < FRAMEPOINT_NUMPOINTS ? m_points[point] : nullptr;
}

// A path of anchors from relative to this object ends with an object anchored to this one, which
// is one of its dependents: an object that nothing is anchored to closes no cycle.
bool CLayoutFrame::WouldCreateCycle(const CLayoutFrame* relative) const {
  return relative == this || (!m_dependents.empty() && relative->IsResizeDependency(this));
}

// Takes away one anchor without asking for a resize. The index is not checked, so callers have to
// pass a valid one.
void CLayoutFrame::ClearPoint(int point) {
  CFramePoint* old = m_points[point];
  if (!old)
    return;
  // Emptied before the scan below, so that the anchor being removed does not count as still there.
  m_points[point] = nullptr;
  if (CLayoutFrame* relative = old->GetRelative()) {
    // After SetAllPoints two anchors share one relative: clearing the first keeps the dependency,
    // clearing the second ends it.
    bool stillAnchored = false;
    for (CFramePoint* other : m_points)
      stillAnchored |= other && other->GetRelative() == relative;
    if (!stillAnchored)
      relative->UnregisterResizeDependency(this);
  }
  delete old;
}

bool CLayoutFrame::SetPoint(int point, CLayoutFrame* relative, int relativePoint, float offsetX, float offsetY,
                            bool doResize) {
  YASSERT(relative);
  YASSERT(relative != this);
  YASSERT(point >= 0 && point < FRAMEPOINT_NUMPOINTS && "whichPoint < FRAMEPOINT_NUMPOINTS");
  if (!relative || relative == this || point < 0 || point >= FRAMEPOINT_NUMPOINTS)
    return false;
  // Tested before anything changes, so a refused call leaves the old anchor at this point.
  if (WouldCreateCycle(relative))
    return false;
  ClearPoint(point);
  // Asked after ClearPoint, which may have dropped the dependency, and before the new anchor is
  // stored, which would make the answer true every time.
  bool registered = AnchoredTo(relative);
  m_points[point] = new CFramePointRelative(relative, relativePoint, offsetX, offsetY);
  AddDependent(relative, LAYOUTDEP_CORNERS, registered);
  if (doResize)
    Resize(false);
  return true;
}

bool CLayoutFrame::SetAllPoints(CLayoutFrame* relative, bool doResize) {
  YASSERT(relative);
  YASSERT(relative != this);
  if (!relative || WouldCreateCycle(relative))
    return false;
  ClearAllPoints(false);
  // Two opposite corners fix all four sides, so the object's own size plays no part.
  m_points[FRAMEPOINT_TOPLEFT]     = new CFramePointRelative(relative, FRAMEPOINT_TOPLEFT, 0.0f, 0.0f);
  m_points[FRAMEPOINT_BOTTOMRIGHT] = new CFramePointRelative(relative, FRAMEPOINT_BOTTOMRIGHT, 0.0f, 0.0f);
  // ClearAllPoints has just removed every anchor, so no entry can be left, and the two new anchors
  // share this one.
  AddDependent(relative, LAYOUTDEP_CORNERS, false);
  if (doResize)
    Resize(false);
  return true;
}

void CLayoutFrame::ClearAllPoints(bool doResize) {
  for (int i = 0; i < FRAMEPOINT_NUMPOINTS; ++i)
    ClearPoint(i);
  if (doResize)
    Resize(false);
}

void CLayoutFrame::ClearPointsRelativeTo(CLayoutFrame* relative, bool doResize) {
  for (int i = 0; i < FRAMEPOINT_NUMPOINTS; ++i)
    if (m_points[i] && m_points[i]->GetRelative() == relative)
      ClearPoint(i);
  if (doResize)
    Resize(false);
}

bool CLayoutFrame::AnchoredTo(const CLayoutFrame* relative) const {
  for (CFramePoint* point : m_points)
    if (point && point->GetRelative() == relative)
      return true;
  return false;
}

// An object is a dependent of relative exactly while one of its anchors is relative to it, so
// a first anchor to relative is appended without looking for a node (SetPoint has refused the
// cycle already).
void CLayoutFrame::AddDependent(CLayoutFrame* relative, uint32_t mask, bool registered) {
  if (registered)
    relative->RegisterResizeDependency(this, mask);
  else
    relative->m_dependents.push_back({this, mask});
}

void CLayoutFrame::RegisterResizeDependency(CLayoutFrame* dependent, uint32_t mask) {
  for (FRAMENODE& node : m_dependents)
    if (node.frame == dependent) {
      // One entry for each dependent, with the masks merged; a second entry would outlive the
      // single erase in UnregisterResizeDependency.
      node.mask |= mask;
      return;
    }
  // Refuses a dependent that this object is itself anchored to, directly or through others, since
  // resizes would then go round.
  if (IsResizeDependency(dependent))
    return;
  m_dependents.push_back({dependent, mask});
}

// A dependent has one node, so the search may start at the newest, which objects destroyed in
// the reverse order of their anchoring find at once.
void CLayoutFrame::UnregisterResizeDependency(CLayoutFrame* dependent) {
  for (size_t i = m_dependents.size(); i-- > 0;)
    if (m_dependents[i].frame == dependent) {
      m_dependents.erase(m_dependents.begin() + (ptrdiff_t)i);
      return;
    }
}

// Depth first over the anchors, without recursion; an object reached twice (a SetAllPoints
// chain reaches each object through two anchors) is walked once.
bool CLayoutFrame::IsResizeDependency(const CLayoutFrame* frame) const {
  // A fresh number makes the marks of earlier walks stale, so no object has to be reset. The stack
  // and stamp are shared, so one walk must end before another begins.
  const uint64_t stamp = ++s_walkStamp;
  s_walkStack.clear();
  s_walkStack.push_back(this);
  m_walkStamp = stamp;
  while (!s_walkStack.empty()) {
    const CLayoutFrame* object = s_walkStack.back();
    s_walkStack.pop_back();
    ++s_walkSteps;
    for (CFramePoint* point : object->m_points) {
      const CLayoutFrame* relative = point ? point->GetRelative() : nullptr;
      if (!relative || relative->m_walkStamp == stamp)
        continue;
      // Only objects reached through an anchor are compared, not the starting one;
      // WouldCreateCycle tests that case itself.
      if (relative == frame)
        return true;
      relative->m_walkStamp = stamp;
      s_walkStack.push_back(relative);
    }
  }
  return false;
}

uint64_t CLayoutFrame::LayoutWalkSteps() { return s_walkSteps; }

// ---- size and evaluation ------------------------------------------------------------------------------
void CLayoutFrame::SetWidth(float width) {
  m_width = width;
  Resize(false);
}

void CLayoutFrame::SetHeight(float height) {
  m_height = height;
  Resize(false);
}

// Finds one edge, or LAYOUT_UNDEFINED if anchors and size are not enough. Nothing is cached: every
// call evaluates the chain again.
float CLayoutFrame::EvalEdge(int edge) {
  const EDGEINFO& info = EDGES_TABLE[edge];
  // Edges ask each other: a left side without an anchor asks the centre, which asks the left side
  // again. The guard answers that second question with undefined and so ends the recursion.
  if (m_guard & info.guard)
    return LAYOUT_UNDEFINED;
  m_guard |= info.guard;
  float result = LAYOUT_UNDEFINED;
  for (int p : info.points) {
    const CFramePoint* point = m_points[p];
    if (!point)
      continue;
    result = info.horizontal ? point->GetX(m_scale) : point->GetY(m_scale);
    // An anchor whose relative has no rectangle yet does not settle it; the next one in the row is
    // tried.
    if (Defined(result))
      break;
  }
  if (!Defined(result)) {
    float size = (info.horizontal ? GetWidth() : GetHeight()) * m_scale * info.sizeSign;
    float a    = EvalEdge(info.centre);
    float b    = EvalEdge(info.opposite);
    if (edge < EDGE_CENTERX) {   // a centre, b opposite side
      // Two known edges win over the size: centre 0.5 and right 0.75 give left = 1.0 - 0.75 =
      // 0.25, whatever the width. With only the right side at 0.75 and a width of 0.25 at scale 1,
      // left is 0.75 - 0.25 = 0.5. With only the centre at 0.5 it is 0.5 - 0.125 = 0.375.
      if (Defined(a) && Defined(b))
        result = 2.0f * a - b;
      else if (Defined(b) && size != 0.0f)
        result = b + size;
      else if (Defined(a) && size != 0.0f)
        result = a + size * 0.5f;
    } else {                     // a low side, b high side
      // Here a size is used only if one side is missing: low side 0.25 and width 0.5 at scale 1
      // give 0.5.
      if (Defined(a) && Defined(b))
        result = (a + b) * 0.5f;
      else if (Defined(a) && size != 0.0f)
        result = a + size * 0.5f;
      else if (Defined(b) && size != 0.0f)
        result = b - size * 0.5f;
    }
  }
  m_guard &= ~info.guard;
  return result;
}

float CLayoutFrame::GetLeft()    { return EvalEdge(EDGE_LEFT); }
float CLayoutFrame::GetTop()     { return EvalEdge(EDGE_TOP); }
float CLayoutFrame::GetRight()   { return EvalEdge(EDGE_RIGHT); }
float CLayoutFrame::GetBottom()  { return EvalEdge(EDGE_BOTTOM); }
float CLayoutFrame::GetCenterX() { return EvalEdge(EDGE_CENTERX); }
float CLayoutFrame::GetCenterY() { return EvalEdge(EDGE_CENTERY); }

// Stops at the first undefined edge and leaves the rest of the output unwritten, so the result
// counts only when true is returned.
bool CLayoutFrame::CalculateRect(CRect* rect) {
  if (!Defined(rect->l = GetLeft()))
    return false;
  if (!Defined(rect->t = GetBottom()))
    return false;
  if (!Defined(rect->r = GetRight()))
    return false;
  return Defined(rect->b = GetTop());
}

// ---- resizing ---------------------------------------------------------------------------------------------
void CLayoutFrame::PendingRenumber() {
  // Hands out multiples of 2^32 in list order. Each gap then has room for 32 insertions in front
  // of the same object, as every one halves what is left.
  uint64_t key = 0;
  for (CLayoutFrame* frame = s_pendingHead; frame; frame = frame->m_pendingNext)
    frame->m_pendingKey = key += PENDING_KEY_GAP;
}

// Before the first queued object anchored to this one: the queued dependent with the smallest
// key. Without one, at the end.
void CLayoutFrame::PendingInsert() {
  // Placing an object ahead of its queued dependents lets one pass evaluate it first, so that they
  // find its rectangle ready.
  CLayoutFrame* before = nullptr;
  s_walkSteps += m_dependents.size();
  for (const FRAMENODE& node : m_dependents)
    if (node.frame->m_pendingLinked && (!before || node.frame->m_pendingKey < before->m_pendingKey))
      before = node.frame;
  if (before) {
    // The head counts as having a neighbour with key 0. Between keys 2^32 and 2 * 2^32 the new key
    // is 1.5 * 2^32.
    uint64_t low = before->m_pendingPrev ? before->m_pendingPrev->m_pendingKey : 0;
    // A gap of 1 has no key inside it: halving would give the neighbour's own key. Renumbering
    // changes that neighbour too, so its key is read again.
    if (before->m_pendingKey - low < 2) {
      PendingRenumber();
      low = before->m_pendingPrev ? before->m_pendingPrev->m_pendingKey : 0;
    }
    m_pendingKey = low + (before->m_pendingKey - low) / 2;
  } else {
    // Renumbered before adding the gap could overflow the key.
    if (s_pendingTail && s_pendingTail->m_pendingKey > UINT64_MAX - PENDING_KEY_GAP)
      PendingRenumber();
    m_pendingKey = (s_pendingTail ? s_pendingTail->m_pendingKey : 0) + PENDING_KEY_GAP;
  }
  m_pendingNext = before;
  m_pendingPrev = before ? before->m_pendingPrev : s_pendingTail;
  (m_pendingPrev ? m_pendingPrev->m_pendingNext : s_pendingHead) = this;
  (before ? before->m_pendingPrev : s_pendingTail)               = this;
  m_pendingLinked = true;
}

void CLayoutFrame::PendingUnlink() {
  if (!m_pendingLinked)
    return;
  // A running pass may be about to visit this object, so it is moved on to the next one.
  if (s_pendingCursor == this)
    s_pendingCursor = m_pendingNext;
  (m_pendingPrev ? m_pendingPrev->m_pendingNext : s_pendingHead) = m_pendingNext;
  (m_pendingNext ? m_pendingNext->m_pendingPrev : s_pendingTail) = m_pendingPrev;
  m_pendingPrev = m_pendingNext = nullptr;
  m_pendingLinked = false;
}

void CLayoutFrame::ResizeQueue(bool force) {
  // A forced request is evaluated now and leaves the list if it succeeds. If it fails, it goes on
  // like any other request.
  if (force && UpdateRect()) {
    PendingUnlink();
    return;
  }
  if (m_flags & LAYOUTFLAG_DEFERRED) {
    // The request is remembered first, so that ending the deferral below carries it out.
    m_flags |= LAYOUTFLAG_RESIZE_ASKED;
    // A dependent that is not deferred needs this rectangle now, so one is enough to end the
    // deferral. If all are deferred, the request just stays remembered.
    for (const FRAMENODE& node : m_dependents)
      if (!node.frame->IsResizeDeferred()) {
        SetDeferredResize(false);
        return;
      }
    return;
  }
  if (!m_pendingLinked)
    PendingInsert();
  // A repeated request keeps the object's place in the list and gives it its full number of tries
  // again.
  m_resizeCounter = LAYOUT_RESIZE_PASSES;
}

bool CLayoutFrame::IsResizePendingAny() { return s_pendingHead != nullptr; }

// Makes one pass over the list and returns how many objects got a rectangle. One that runs out of
// tries leaves the list without a rectangle and waits for a new request, such as the one its
// relative sends on changing.
int CLayoutFrame::ResizePending() {
  int resolved = 0;
  for (CLayoutFrame* frame = s_pendingHead; frame; frame = s_pendingCursor) {
    // Set before the update, which may unlink this object or the next. An object queued meanwhile
    // just ahead of the cursor is left for the next pass.
    s_pendingCursor = frame->m_pendingNext;
    if (frame->UpdateRect()) {
      frame->PendingUnlink();
      ++resolved;
    } else if (--frame->m_resizeCounter == 0) {
      frame->PendingUnlink();
    }
  }
  s_pendingCursor = nullptr;
  return resolved;
}

void CLayoutFrame::ResizePendingAll() {
  // Each resolved object can supply what others lack, so passes repeat until one resolves nothing.
  // Objects with tries left may then still be queued.
  while (ResizePending() > 0) {
  }
}

// ---- hit and placement ---------------------------------------------------------------------------------
bool CLayoutFrame::ContainsPoint(const NQuillan::C2Vector& point) {
  // All four sides count as inside; without a valid rectangle no point does.
  return (m_flags & LAYOUTFLAG_RECT_VALID) && m_rect.l <= point.x && point.x <= m_rect.r && m_rect.t <= point.y &&
         point.y <= m_rect.b;
}

// A frame placed by its anchors alone has the size it has on screen.
void CLayoutFrame::GetPlacedSize(const CRect& own, float* width, float* height) const {
  *width  = m_width != 0.0f ? m_width : (own.r - own.l) / m_scale;
  *height = m_height != 0.0f ? m_height : (own.b - own.t) / m_scale;
}

// Replaces all anchors by one at the top left and gives the object a size of its own. A width or
// height of 0 keeps the present one. Sizes are unscaled, while dx and dy are in the units of the
// rectangles.
bool CLayoutFrame::MoveAndSize(CLayoutFrame* relative, float width, float height, float dx, float dy, CRect* out) {
  CRect own, rel;
  if (!GetRect(&own) || !relative->GetRect(&rel))
    return false;
  float w, h;
  GetPlacedSize(own, &w, &h);
  if (width != 0.0f)
    w = width;
  if (height != 0.0f)
    h = height;
  ClearAllPoints(false);
  // Divided by the scale because GetX and GetY multiply by it: own.l 0.3, dx 0.1, rel.l 0.2 and
  // scale 2 give an offset of 0.1, and 0.2 + 2 * 0.1 = 0.4 is the place wanted.
  SetPoint(FRAMEPOINT_TOPLEFT, relative, FRAMEPOINT_TOPLEFT, (own.l + dx - rel.l) / m_scale,
           (own.b + dy - rel.b) / m_scale, false);
  // Set directly, since SetWidth and SetHeight would each ask for a resize of their own.
  m_width  = w;
  m_height = h;
  Resize(true);
  // Calculated instead of read back, so it is filled in even if the evaluation had to be queued.
  if (out) {
    out->l = own.l + dx;
    out->b = own.b + dy;
    out->r = out->l + w * m_scale;
    out->t = out->b - h * m_scale;
  }
  return true;
}

// Drags one point while the opposite side or corner stays put; the centre moves the whole object.
// Returns false without a valid rectangle or for an unknown point.
bool CLayoutFrame::DragPoint(CLayoutFrame* relative, float dx, float dy, int point, CRect* out) {
  CRect own;
  if (!GetRect(&own))
    return false;
  float w, h;
  GetPlacedSize(own, &w, &h);
  // The shift sx, sy is that of the top left corner, where MoveAndSize anchors. At scale 1,
  // dragging the top left of a 0.4 by 0.3 object by 0.1, 0.05 gives 0.3 by 0.35 and moves that
  // corner by both, so the right and bottom sides stay.
  float width, height, sx, sy;
  switch (point) {
    case FRAMEPOINT_TOPLEFT:     width = w - dx; height = h + dy; sx = dx;   sy = dy;   break;
    case FRAMEPOINT_TOP:         width = w;      height = h + dy; sx = 0.0f; sy = dy;   break;
    case FRAMEPOINT_TOPRIGHT:    width = w + dx; height = h + dy; sx = 0.0f; sy = dy;   break;
    case FRAMEPOINT_LEFT:        width = w - dx; height = h;      sx = dx;   sy = 0.0f; break;
    case FRAMEPOINT_CENTER:      width = w;      height = h;      sx = dx;   sy = dy;   break;
    case FRAMEPOINT_RIGHT:       width = w + dx; height = h;      sx = 0.0f; sy = 0.0f; break;
    // Only the left and bottom sides move here: the corner shifts by dx, and dy changes the height
    // alone because the top stays.
    case FRAMEPOINT_BOTTOMLEFT:  width = w - dx; height = h - dy; sx = dx;   sy = 0.0f; break;
    case FRAMEPOINT_BOTTOM:      width = w;      height = h - dy; sx = 0.0f; sy = 0.0f; break;
    case FRAMEPOINT_BOTTOMRIGHT: width = w + dx; height = h - dy; sx = 0.0f; sy = 0.0f; break;
    default:
      YASSERT(!"Unhandled frame point");
      return false;
  }
  return MoveAndSize(relative, width, height, sx, sy, out);
}
