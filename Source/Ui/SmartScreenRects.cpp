#include "Ui/SmartScreenRects.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Frame/CLayoutFrame.h"
#include "YErr.h"
#include "stpl.h"

#include <algorithm>
#include <cmath>

using NQuillan::C2Vector;
using NQuillan::CRect;

namespace {

constexpr float SCREEN_WIDTH  = 0.8f;
constexpr float SCREEN_HEIGHT = 0.6f;

constexpr uint32_t NUM_TESTDIRECTIONS = 4;
enum TESTDIRECTION : int { TEST_UP = 0, TEST_LEFT = 1, TEST_RIGHT = 2, TEST_DOWN = 3 };

// A search node; made is the direction it was made by (always -1 here).
struct BFSNODE {
  TYLink<BFSNODE> link;
  CRect           rect;
  int32_t         made;
};
typedef TYList<BFSNODE, &BFSNODE::link> BFSNODELIST;

// Rows chosen by the clipped start rectangle's hit flags.
const int s_testDirections[9][NUM_TESTDIRECTIONS] = {
    {TEST_UP, TEST_RIGHT, TEST_DOWN, TEST_LEFT},     // none
    {TEST_LEFT, TEST_UP, TEST_RIGHT, TEST_UP},       // bottom
    {TEST_LEFT, TEST_DOWN, TEST_RIGHT, TEST_DOWN},   // top
    {TEST_UP, TEST_LEFT, TEST_DOWN, TEST_LEFT},      // right
    {TEST_UP, TEST_RIGHT, TEST_DOWN, TEST_RIGHT},    // left
    {TEST_UP, TEST_LEFT, TEST_UP, TEST_LEFT},        // right and bottom
    {TEST_UP, TEST_RIGHT, TEST_UP, TEST_RIGHT},      // left and bottom
    {TEST_DOWN, TEST_LEFT, TEST_DOWN, TEST_LEFT},    // right and top
    {TEST_DOWN, TEST_RIGHT, TEST_DOWN, TEST_RIGHT},  // left and top
};

struct SMARTRECTS {
  TYGrowableArray<CRect> grids[NUM_SRECTGRIDS];
  BFSNODELIST            queue;
  BFSNODELIST            freeList;
  uint32_t               pooled = 0;
  uint32_t               lastNodes = 0;
  uint32_t               lastLimit = 0;
};

SMARTRECTS& State() {
  static SMARTRECTS s;
  return s;
}

uint32_t PatternOf(uint32_t flags) {
  switch (flags) {
    case SRECTHIT_BOTTOM:                  return 1;
    case SRECTHIT_TOP:                     return 2;
    case SRECTHIT_RIGHT:                   return 3;
    case SRECTHIT_LEFT:                    return 4;
    case SRECTHIT_RIGHT | SRECTHIT_BOTTOM: return 5;
    case SRECTHIT_LEFT | SRECTHIT_BOTTOM:  return 6;
    case SRECTHIT_RIGHT | SRECTHIT_TOP:    return 7;
    case SRECTHIT_LEFT | SRECTHIT_TOP:     return 8;
    default:                               return 0;
  }
}

bool IsFinite(const CRect& r) {
  return std::isfinite(r.t) && std::isfinite(r.l) && std::isfinite(r.b) && std::isfinite(r.r);
}

// The first rectangle of the grid, in the order they were placed, that R overlaps (edges
// touching do not); null when none does.
const CRect* FirstOverlap(const TYGrowableArray<CRect>& grid, const CRect& r) {
  const CRect* s   = grid.Data();
  const CRect* end = s + grid.Count();
  for (; s < end; ++s)
    if (r.r > s->l && r.l < s->r && r.t > s->b && r.b < s->t)
      return s;
  return nullptr;
}

// R moved off S in one direction.
CRect Displace(const CRect& s, int direction, const CRect& r) {
  CRect moved = r;
  float d;
  switch (direction) {
    case TEST_UP:    d = s.t - r.b; moved.t += d; moved.b += d; break;
    case TEST_LEFT:  d = r.r - s.l; moved.l -= d; moved.r -= d; break;
    case TEST_RIGHT: d = s.r - r.l; moved.l += d; moved.r += d; break;
    case TEST_DOWN:  d = r.t - s.b; moved.t -= d; moved.b -= d; break;
    default:
      YErrSetFatalLocation(__FILE__, __LINE__);
      YErrFatal("Error, unknown smartscreenrect test direction %d!", direction);
  }
  return moved;
}

BFSNODE* TakeNode(const CRect& rect) {
  SMARTRECTS& s    = State();
  BFSNODE*    node = s.freeList.Head();
  if (node) {
    s.freeList.Unlink(node);
  } else {
    node = s.freeList.NewNode(STPL_LINK_NONE);
    ++s.pooled;
  }
  node->rect = rect;
  node->made = -1;
  s.queue.Link(node, STPL_LINK_BEFORE);
  return node;
}

void ReturnNode(BFSNODE* node) {
  SMARTRECTS& s = State();
  s.queue.Unlink(node);
  s.freeList.Link(node, STPL_LINK_AFTER);   // the most recent first: warm in the cache
}

uint32_t NodeLimit(float height, float width) {
  if (!(height > 0.0f) || !(width > 0.0f))
    return SRECT_MAXNODES;
  double rows = std::floor((double)SCREEN_HEIGHT / height) + 1.0;
  double cols = std::floor((double)SCREEN_WIDTH / width) + 1.0;
  double n    = rows * cols;
  return n >= (double)SRECT_MAXNODES ? SRECT_MAXNODES : (uint32_t)n;
}

// The nearest free place of rect in the grid, or rect itself when none is found within the
// node limit. rect is valid, finite and smaller than the viewable band.
CRect FindPlace(const TYGrowableArray<CRect>& grid, const CRect& rect) {
  SMARTRECTS& s = State();
  CRect       start;
  const int*  pattern = s_testDirections[PatternOf(RectOutsideBorder(&start, false, rect))];
  TakeNode(start);
  uint32_t limit = NodeLimit(rect.t - rect.b, rect.r - rect.l);
  uint32_t taken = 0;
  CRect    result = rect;
  bool     found  = false;
  while (!found && taken < limit) {
    BFSNODE* node = s.queue.Head();
    if (!node)
      break;
    ++taken;
    if (RectOutsideBorder(nullptr, true, node->rect) == 0) {
      // Every direction's test meets the same first overlapping rectangle: found once.
      const CRect* over = FirstOverlap(grid, node->rect);
      for (uint32_t i = 0; i < NUM_TESTDIRECTIONS; ++i) {
        CRect moved = over ? Displace(*over, pattern[i], node->rect) : node->rect;
        if (moved == node->rect) {
          result = moved;
          found  = true;
          break;
        }
        TakeNode(moved);
      }
    }
    ReturnNode(node);
  }
  while (BFSNODE* node = s.queue.Head())
    ReturnNode(node);
  s.lastNodes = taken;
  s.lastLimit = limit;
  return result;
}

// Inside the screen, size kept.
void ClampToScreen(CRect* r) {
  float height = r->t - r->b;
  float width  = r->r - r->l;
  if (r->t >= SCREEN_HEIGHT) {
    r->t = SCREEN_HEIGHT;
    r->b = SCREEN_HEIGHT - height;
  }
  if (r->b < 0.0f) {
    r->b = 0.0f;
    r->t = height;
  }
  if (r->l < 0.0f) {
    r->l = 0.0f;
    r->r = width;
  }
  if (r->r > SCREEN_WIDTH) {
    r->r = SCREEN_WIDTH;
    r->l = SCREEN_WIDTH - width;
  }
}

// At least lo, then at most hi: hi wins when the two cross.
float ClampAxis(float v, float lo, float hi) {
  v = std::max(v, lo);
  return v > hi ? hi : v;
}

// Clamps, searches (unless the rectangle is too large for the band) and clamps again; the
// placed rectangle is recorded. rect is valid and finite.
CRect Place(uint32_t grid, const CRect& wanted) {
  TYGrowableArray<CRect>& g      = State().grids[grid];
  float                   width  = wanted.r - wanted.l;
  float                   height = wanted.t - wanted.b;
  CRect                   r      = wanted;
  ClampToScreen(&r);
  if (width < VIEWABLE_WIDTH && height < VIEWABLE_HEIGHT) {
    CRect found = FindPlace(g, r);
    float x     = ClampAxis((found.l + found.r) * 0.5f, width * 0.5f, SCREEN_WIDTH - width * 0.5f);
    float top   = ClampAxis(found.t, height * 0.5f, SCREEN_HEIGHT - height * 0.5f);
    r           = CRect(top, x - width * 0.5f, top - height, x + width * 0.5f);
    ClampToScreen(&r);
  }
  if (CheckRect(r, true))
    *g.New() = r;
  return r;
}

bool Placeable(uint32_t grid, const CRect& r) {
  return grid < NUM_SRECTGRIDS && IsFinite(r) && r.t >= r.b && r.r >= r.l;
}

}  // namespace

bool CheckRect(const CRect& rect, bool inScreen) {
  if (!(rect.t >= rect.b) || !(rect.l <= rect.r))
    return false;
  if (!inScreen)
    return true;
  return rect.t >= 0.0f && rect.t <= SCREEN_HEIGHT && rect.b >= 0.0f && rect.b <= SCREEN_HEIGHT && rect.l >= 0.0f &&
         rect.l <= SCREEN_WIDTH && rect.r >= 0.0f && rect.r <= SCREEN_WIDTH;
}

uint32_t RectOutsideBorder(CRect* clipped, bool testOnly, const CRect& rect) {
  uint32_t flags = 0;
  if (rect.l < 0.0f)
    flags |= SRECTHIT_LEFT;
  if (rect.r > VIEWABLE_WIDTH)
    flags |= SRECTHIT_RIGHT;
  if (rect.t > VIEWABLE_TOP)
    flags |= SRECTHIT_TOP;
  if (rect.b < VIEWABLE_BOTTOM)
    flags |= SRECTHIT_BOTTOM;
  if (testOnly || !clipped)
    return flags;
  float height = rect.t - rect.b;
  float width  = rect.r - rect.l;
  *clipped     = rect;
  if (flags & SRECTHIT_TOP) {
    clipped->t = VIEWABLE_TOP;
    clipped->b = VIEWABLE_TOP - height;
  } else if (flags & SRECTHIT_BOTTOM) {
    clipped->b = VIEWABLE_BOTTOM;
    clipped->t = VIEWABLE_BOTTOM + height;
  }
  if (flags & SRECTHIT_LEFT) {
    clipped->l = 0.0f;
    clipped->r = width;
  } else if (flags & SRECTHIT_RIGHT) {
    clipped->r = VIEWABLE_WIDTH;
    clipped->l = VIEWABLE_WIDTH - width;
  }
  return flags;
}

void SmartScreenRectsInitialize() {
  (void)State();
  SmartScreenRectsReset();
}

void SmartScreenRectsShutdown() {
  SMARTRECTS& s = State();
  s.queue.Clear();
  s.freeList.Clear();
  s.pooled = 0;
  for (TYGrowableArray<CRect>& grid : s.grids)
    grid.Clear();
}

void SmartScreenRectsRegisterCVar() {
  CVarRegister("showsmartrects", "Toggle display of SmartScreenRects", 0, "0", nullptr, CATEGORY_DEFAULT, false,
               nullptr);
}

void SmartScreenRectsReset() {
  for (TYGrowableArray<CRect>& grid : State().grids)
    grid.SetCount(0);
}

void SmartScreenRectsPlaceRect(uint32_t grid, CRect* rect) {
  if (!rect || !Placeable(grid, *rect))
    return;
  *rect = Place(grid, *rect);
}

void SmartScreenRectsPlaceFrame(uint32_t grid, CLayoutFrame* frameToPlace, float width, float height,
                                CLayoutFrame* base, const C2Vector& position, bool centred) {
  if (!YASSERTTEXT(base, "base") || !YASSERTTEXT(frameToPlace, "frameToPlace"))
    return;
  CRect wanted(position.y, position.x - width * 0.5f, position.y - height, position.x + width * 0.5f);
  if (!Placeable(grid, wanted))
    return;
  CRect r = Place(grid, wanted);
  // The anchor goes at the placed rectangle's horizontal centre and top, whichever point it is.
  frameToPlace->ClearAllPoints(false);
  frameToPlace->SetPoint(centred ? FRAMEPOINT_CENTER : FRAMEPOINT_TOP, base, FRAMEPOINT_BOTTOMLEFT,
                         (r.l + r.r) * 0.5f, r.t, false);
  frameToPlace->SetWidth(width);
  frameToPlace->SetHeight(height);
}

uint32_t SmartScreenRectsCount(uint32_t grid) { return grid < NUM_SRECTGRIDS ? State().grids[grid].Count() : 0; }

const CRect* SmartScreenRectsGet(uint32_t grid, uint32_t index) {
  if (grid >= NUM_SRECTGRIDS || index >= State().grids[grid].Count())
    return nullptr;
  return State().grids[grid].Data() + index;
}

uint32_t SmartScreenRectsLastNodes() { return State().lastNodes; }
uint32_t SmartScreenRectsLastNodeLimit() { return State().lastLimit; }
uint32_t SmartScreenRectsPooledNodes() { return State().pooled; }
