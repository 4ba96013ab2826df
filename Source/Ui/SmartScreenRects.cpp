#include "Ui/SmartScreenRects.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Frame/CLayoutFrame.h"
#include "YErr.h"
#include "stpl.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::CRect;

namespace {

constexpr float SCREEN_WIDTH  = 0.8f;
constexpr float SCREEN_HEIGHT = 0.6f;

constexpr uint32_t NUM_TESTDIRECTIONS = 4;
enum TESTDIRECTION : int { TEST_UP = 0, TEST_LEFT = 1, TEST_RIGHT = 2, TEST_DOWN = 3 };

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

// Each grid's rectangles are also filed by the cells of a coarse screen raster they cover, each
// cell listing them in the order they were placed, so that the overlap test reads only those near.
constexpr uint32_t BIN_COLS = 32;
constexpr uint32_t BIN_ROWS = 24;

struct BINNEDGRID {
  TYGrowableArray<CRect> rects;
  std::vector<uint32_t>  bins[BIN_COLS * BIN_ROWS];
};

// The search's queue is an array: nodes are taken from its front and join its back, and it keeps
// its storage (the node pool) from one search to the next.
struct SMARTRECTS {
  BINNEDGRID         grids[NUM_SRECTGRIDS];
  std::vector<CRect> queue;
  uint32_t           lastNodes = 0;
  uint32_t           lastLimit = 0;
};

SMARTRECTS s_rects;

SMARTRECTS& State() { return s_rects; }

// A coordinate's cell, monotonic in the coordinate: two rectangles that overlap share a cell.
uint32_t BinCol(float x) {
  float c = x * ((float)BIN_COLS / 0.8f);
  return c < 1.0f ? 0u : c >= (float)(BIN_COLS - 1) ? BIN_COLS - 1 : (uint32_t)c;
}
uint32_t BinRow(float y) {
  float c = y * ((float)BIN_ROWS / 0.6f);
  return c < 1.0f ? 0u : c >= (float)(BIN_ROWS - 1) ? BIN_ROWS - 1 : (uint32_t)c;
}

void FileRect(BINNEDGRID& g, const CRect& r) {
  uint32_t index = g.rects.Count();
  *g.rects.New() = r;
  for (uint32_t y = BinRow(r.b), y1 = BinRow(r.t); y <= y1; ++y)
    for (uint32_t x = BinCol(r.l), x1 = BinCol(r.r); x <= x1; ++x)
      g.bins[y * BIN_COLS + x].push_back(index);
}

void ClearBins(BINNEDGRID& g) {
  for (std::vector<uint32_t>& bin : g.bins)
    bin.clear();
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
// touching do not); null when none does. Any that overlaps shares a cell with R, and each cell
// lists its rectangles in placing order: the least first overlap of R's cells is the answer.
const CRect* FirstOverlap(const BINNEDGRID& grid, const CRect& r) {
  const CRect* rects = grid.rects.Data();
  uint32_t     best  = UINT32_MAX;
  for (uint32_t y = BinRow(r.b), y1 = BinRow(r.t); y <= y1; ++y)
    for (uint32_t x = BinCol(r.l), x1 = BinCol(r.r); x <= x1; ++x)
      for (uint32_t index : grid.bins[y * BIN_COLS + x]) {
        if (index >= best)
          break;
        const CRect* s = rects + index;
        if (r.r > s->l && r.l < s->r && r.t > s->b && r.b < s->t) {
          best = index;
          break;
        }
      }
  return best == UINT32_MAX ? nullptr : rects + best;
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

// The hit flags' test alone.
bool InsideBorder(const CRect& r) {
  return !(r.l < 0.0f) && !(r.r > VIEWABLE_WIDTH) && !(r.t > VIEWABLE_TOP) && !(r.b < VIEWABLE_BOTTOM);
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
CRect FindPlace(const BINNEDGRID& grid, const CRect& rect) {
  SMARTRECTS&         s = State();
  std::vector<CRect>& q = s.queue;
  CRect               start;
  const int*          pattern = s_testDirections[PatternOf(RectOutsideBorder(&start, false, rect))];
  q.clear();
  q.push_back(start);
  uint32_t limit  = NodeLimit(rect.t - rect.b, rect.r - rect.l);
  uint32_t taken  = 0;
  size_t   head   = 0;
  CRect    result = rect;
  bool     found  = false;
  while (!found && taken < limit && head < q.size()) {
    const CRect node = q[head++];
    ++taken;
    if (!InsideBorder(node))
      continue;
    // Every direction's test meets the same first overlapping rectangle: found once.
    const CRect* over = FirstOverlap(grid, node);
    for (uint32_t i = 0; i < NUM_TESTDIRECTIONS; ++i) {
      CRect moved = over ? Displace(*over, pattern[i], node) : node;
      if (moved == node) {
        result = moved;
        found  = true;
        break;
      }
      // Nodes past the limit would never be taken.
      if (q.size() < limit)
        q.push_back(moved);
    }
  }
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
  BINNEDGRID& g      = State().grids[grid];
  float       width  = wanted.r - wanted.l;
  float       height = wanted.t - wanted.b;
  CRect       r      = wanted;
  ClampToScreen(&r);
  if (width < VIEWABLE_WIDTH && height < VIEWABLE_HEIGHT) {
    CRect found = FindPlace(g, r);
    float x     = ClampAxis((found.l + found.r) * 0.5f, width * 0.5f, SCREEN_WIDTH - width * 0.5f);
    float top   = ClampAxis(found.t, height * 0.5f, SCREEN_HEIGHT - height * 0.5f);
    r           = CRect(top, x - width * 0.5f, top - height, x + width * 0.5f);
    ClampToScreen(&r);
  }
  if (CheckRect(r, true))
    FileRect(g, r);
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
  std::vector<CRect>().swap(s.queue);
  for (BINNEDGRID& grid : s.grids) {
    grid.rects.Clear();
    for (std::vector<uint32_t>& bin : grid.bins)
      std::vector<uint32_t>().swap(bin);
  }
}

void SmartScreenRectsRegisterCVar() {
  CVarRegister("showsmartrects", "Toggle display of SmartScreenRects", 0, "0", nullptr, CATEGORY_DEFAULT, false,
               nullptr);
}

void SmartScreenRectsReset() {
  for (BINNEDGRID& grid : State().grids) {
    grid.rects.SetCount(0);
    ClearBins(grid);
  }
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

uint32_t SmartScreenRectsCount(uint32_t grid) { return grid < NUM_SRECTGRIDS ? State().grids[grid].rects.Count() : 0; }

const CRect* SmartScreenRectsGet(uint32_t grid, uint32_t index) {
  if (grid >= NUM_SRECTGRIDS || index >= State().grids[grid].rects.Count())
    return nullptr;
  return State().grids[grid].rects.Data() + index;
}

uint32_t SmartScreenRectsLastNodes() { return State().lastNodes; }
uint32_t SmartScreenRectsLastNodeLimit() { return State().lastLimit; }
uint32_t SmartScreenRectsPooledNodes() { return (uint32_t)State().queue.capacity(); }
