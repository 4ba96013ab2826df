// SmartScreenRects: keeps rectangles drawn over the world (name plates, floating texts) from
// covering one another. Each frame the claims of a grid are made one after another; a claim that
// overlaps an earlier one moves to the nearest free place a breadth-first search over
// displacements finds. Rectangles are in interface units: x 0..0.8, y 0 (bottom)..0.6 (top).
// Search nodes are pooled and the grids keep their storage, so a warmed-up frame allocates
// nothing. Main thread only.
#pragma once

#include "Quillan/C2Vector.h"
#include "Quillan/CRect.h"

#include <cstdint>

class CLayoutFrame;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t NUM_SRECTGRIDS     = 2;
constexpr uint32_t SRECTGRID_PLATES   = 0;       // name plates (unused: the unit code anchors them)
constexpr uint32_t SRECTGRID_TEXTS    = 1;       // floating combat texts
constexpr float    VIEWABLE_WIDTH     = 0.8f;
constexpr float    VIEWABLE_HEIGHT    = 0.54375f;
constexpr float    VIEWABLE_BOTTOM    = 0.01875f;
constexpr float    VIEWABLE_TOP       = 0.5625f;
constexpr uint32_t SRECT_MAXNODES     = 4096;    // tiny rectangles would give hundreds of thousands

// Hit flags of a rectangle against the viewable band.
constexpr uint32_t SRECTHIT_LEFT      = 1;
constexpr uint32_t SRECTHIT_RIGHT     = 2;
constexpr uint32_t SRECTHIT_TOP       = 4;
constexpr uint32_t SRECTHIT_BOTTOM    = 8;
constexpr uint32_t HORZ_FLAGS         = SRECTHIT_LEFT | SRECTHIT_RIGHT;
constexpr uint32_t VERT_FLAGS         = SRECTHIT_TOP | SRECTHIT_BOTTOM;

// ---- interface -------------------------------------------------------------------------------
// Readies the two grids and the node pool (world entry); the grids are emptied.
void     SmartScreenRectsInitialize();
// Frees the grids' storage and every pooled node (the world frame's end).
void     SmartScreenRectsShutdown();
// Registers "showsmartrects" (the world frame's construction). Placement does not read it.
void     SmartScreenRectsRegisterCVar();
// The rectangles placed so far are forgotten; the storage stays.
void     SmartScreenRectsReset();
// Moves the rectangle clear of those placed in the grid and records it; the rectangle is
// updated to the chosen place. A rectangle with a non-finite or inverted edge, or a grid out of
// range, is left unchanged and not recorded. One as wide as the screen or as high as the
// viewable band is only clamped to the screen.
void     SmartScreenRectsPlaceRect(uint32_t grid, NQuillan::CRect* rect);
// Places a width x height frame whose anchor point wants to be at position (relative to base's
// bottom-left), records its rectangle and anchors its CENTER (centred) or TOP point to base's
// BOTTOMLEFT at the chosen place, then sizes it.
void     SmartScreenRectsPlaceFrame(uint32_t grid, CLayoutFrame* frameToPlace, float width, float height,
                                    CLayoutFrame* base, const NQuillan::C2Vector& position, bool centred);

// top >= bottom and right >= left; with inScreen also every edge inside 0..0.8 x 0..0.6.
bool     CheckRect(const NQuillan::CRect& rect, bool inScreen);
// The hit flags of rect against the viewable band; unless testOnly, *clipped is the rectangle
// moved (size kept) into the band. rect must be valid and smaller than the band.
uint32_t RectOutsideBorder(NQuillan::CRect* clipped, bool testOnly, const NQuillan::CRect& rect);

// ---- inspection (tests, benchmarks) ----------------------------------------------------------
uint32_t              SmartScreenRectsCount(uint32_t grid);
const NQuillan::CRect* SmartScreenRectsGet(uint32_t grid, uint32_t index);   // null past the count
// Nodes the last search took from its queue, and the limit it had.
uint32_t              SmartScreenRectsLastNodes();
uint32_t              SmartScreenRectsLastNodeLimit();
// Nodes in the pool (free or queued).
uint32_t              SmartScreenRectsPooledNodes();
