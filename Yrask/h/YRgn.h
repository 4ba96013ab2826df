// YRgn: two-dimensional regions of axis-aligned float rectangles behind numeric handles. A region
// is built by combining rectangles into it; every combined rectangle carries the caller's 32-bit
// parameter, so a region tells both the area it covers and which parameters cover a given area.
//
// - Rectangles are {left, top, right, bottom}; a rectangle is empty unless left < right and
//   top < bottom. Points on the left and top edges are inside, on the right and bottom edges not.
// - Handles are nonzero. A handle that names no region is silent: the call changes nothing and
//   answers 0 or an empty result. Null pointers, handle 0 and bad modes are fatal parameter errors.
// - The integer variants convert to floats on the way in and truncate towards zero on the way
//   out (saturated to the 32-bit range).
// - One lock guards every region: regions may be used from any thread.
#pragma once

#include <cstdint>

// ---- combine modes -------------------------------------------------------------------------------
constexpr int32_t  YRGN_AND        = 1;   // intersection: keeps only what the rectangle covers
constexpr int32_t  YRGN_OR         = 2;   // plain add, nothing is split
constexpr int32_t  YRGN_XOR        = 3;   // exclusive or
constexpr int32_t  YRGN_DIFF       = 4;   // difference: removes the rectangle's area
constexpr int32_t  YRGN_CUT        = 5;   // keeps the area, cut along the rectangle's edges
constexpr int32_t  YRGN_PARAMONLY  = 6;   // adds a parameter only, never area

// ---- types ---------------------------------------------------------------------------------------
struct RECTF {
  float    left;     // minimum x
  float    top;      // minimum y
  float    right;    // maximum x
  float    bottom;   // maximum y
};

// The integer rectangle of the *Int variants.
struct RECTI {
  int32_t  left;
  int32_t  top;
  int32_t  right;
  int32_t  bottom;
};

// ---- life ----------------------------------------------------------------------------------------
// `handle` is set to 0 first; `reserved` must be 0.
void     YRgnCreate             (uint32_t* handle, uint32_t reserved);
void     YRgnDelete             (uint32_t handle);
// A copy of every list, the cached parameter answer, the sequence and the dirty state.
void     YRgnDuplicate          (uint32_t orighandle, uint32_t* handle, uint32_t reserved);
void     YRgnClear              (uint32_t handle);
// Deletes every region and frees the table; run by the library's shut-down.
void     YRgnDestroy            ();

// ---- building ------------------------------------------------------------------------------------
void     YRgnCombineRect        (uint32_t handle, const RECTF* rect, uint32_t param, int32_t combinemode);
void     YRgnCombineRectInt     (uint32_t handle, const RECTI* rect, uint32_t param, int32_t combinemode);
void     YRgnOffset             (uint32_t handle, float dx, float dy);
void     YRgnOffsetInt          (uint32_t handle, int32_t dx, int32_t dy);

// ---- queries -------------------------------------------------------------------------------------
// {0, 0, 0, 0} for an empty region.
void     YRgnGetBoundingRect    (uint32_t handle, RECTF* rect);
void     YRgnGetBoundingRectInt (uint32_t handle, RECTI* rect);
// The area as non-overlapping rectangles, adjacent ones merged, sorted by bottom then left.
// With `rects`, min(*numrects, size) are copied and *numrects becomes that number; without,
// *numrects becomes the size.
void     YRgnGetRects           (uint32_t handle, uint32_t* numrects, RECTF* rects);
void     YRgnGetRectsInt        (uint32_t handle, uint32_t* numrects, RECTI* rects);
// The parameters of the combines whose rectangles overlap `rect`, each once, in combine order;
// the same count convention. An empty `rect` gives a count of 0.
void     YRgnGetRectParams      (uint32_t handle, const RECTF* rect, uint32_t* numparams, uint32_t* params);
void     YRgnGetRectParamsInt   (uint32_t handle, const RECTI* rect, uint32_t* numparams, uint32_t* params);
// 1 when the area holds the point, else 0.
int      YRgnIsPointInRegion    (uint32_t handle, float x, float y);
int      YRgnIsPointInRegionInt (uint32_t handle, int32_t x, int32_t y);
// 1 when the area overlaps the rectangle (touching edges do not count), else 0.
int      YRgnIsRectInRegion     (uint32_t handle, const RECTF* rect);
int      YRgnIsRectInRegionInt  (uint32_t handle, const RECTI* rect);
