// MapDefs: the terrain grid shared by client and server. A map is 64 x 64 areas of 16 x 16
// chunks of 8 x 8 squares. Rows run along x and columns along y, both towards smaller
// coordinates, from the map centre 17066.666 (map coordinate 0).
#pragma once

#include <cmath>
#include <cstdint>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

constexpr float    MAP_CENTER      = 17066.666f;   // world position of map coordinate 0
constexpr float    MAP_AREA_SIZE   = 533.3333f;
constexpr float    MAP_CHUNK_SIZE  = 33.333332f;
constexpr float    MAP_SQUARE_SIZE = 4.1666665f;
constexpr float    MAP_TO_SQUARE   = 0.24f;        // 1 / square
constexpr float    MAP_TO_CHUNK    = 0.03f;        // 1 / chunk
constexpr float    MAP_TO_SHADOW   = 0.96f;        // 1 / shadow cell (a 32nd of a chunk)
#define MAP_SIZE_EXPR ((64*16)*((150.0f/36.0f)*8))
#define MAP_SIZE_TEXT "((64*16)*((150.0f/36.0f)*8))"
constexpr float    MAP_SIZE        = MAP_SIZE_EXPR;   // 34133.332

constexpr uint32_t MAP_AREAS       = 64;
constexpr uint32_t MAP_CHUNKS      = 1024;
constexpr uint32_t MAP_SQUARES     = 8192;

// ---- coordinates -----------------------------------------------------------------------------------
// World x to the map's row coordinate, world y to its column coordinate.
inline float       MapCoord        (float world) { return MAP_CENTER - world; }
// Whether a map coordinate lies on the map, [0, 34133.332).
inline bool        MapCoordOnMap   (float coord) { return coord >= 0.0f && coord < MAP_SIZE; }
// The terrain's floor: rounding v - 0.5 under the default mode (ties to even), so an exact odd
// integer n gives n - 1. Every grid index is computed this way, never with floor.
// The x86-64 conversion is what lrintf does there, without the library call.
#if defined(__x86_64__)
inline int32_t     MapFloor        (float v) { return (int32_t)_mm_cvtss_si64(_mm_set_ss(v - 0.5f)); }
#else
inline int32_t     MapFloor        (float v) { return (int32_t)lrintf(v - 0.5f); }
#endif
inline int32_t     MapSquareIndex  (float coord) { return MapFloor(coord * MAP_TO_SQUARE); }
inline int32_t     MapChunkIndex   (float coord) { return MapFloor(coord * MAP_TO_CHUNK); }
inline int32_t     MapAreaIndex    (float coord) { return MapChunkIndex(coord) >> 4; }

// ---- a chunk's vertex grid --------------------------------------------------------------------------
// 9 rows of 17: outer vertex (r, c) at r * 17 + c, inner vertex at r * 17 + 9 + c. The four
// triangles of a square as offsets from its first corner, T0 .. T3.
inline constexpr uint32_t s_vertexIndex[4][3] = {{17, 9, 0}, {9, 1, 0}, {9, 17, 18}, {9, 18, 1}};
static_assert(s_vertexIndex[2][2] == 18, "s_vertexIndex[2][2] == 18");
