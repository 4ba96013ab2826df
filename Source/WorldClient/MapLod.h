// MapLod: the meshes of a terrain chunk at its four levels of detail. Level n covers the chunk
// with 2^n x 2^n cells, each drawn as four triangles joining the cell's centre to its sides. A
// chunk with no holes and no finer neighbour keeps the cached mesh of its level in its own buffer;
// otherwise the generator writes a triangle list, holes cut and sides split toward finer
// neighbours, into the one shared index array. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"
#include "WorldClient/MapTexture.h"

#include <cstdint>

class  CGxBuf;
struct CGxBufLockRecord;
struct CGxBatch;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t MAP_LOD_MAX_INDICES   = 768;   // 256 triangles, the most any input gives
constexpr uint32_t MAP_CHUNK_VERTICES    = MAP_GRID_VERTS;
constexpr uint32_t MAP_LOD_GENERATED     = 0x80000000u;   // a chunk's cached level after a generated mesh

// Table counts of each level: vertices of its subset, strip and list indices at most.
constexpr uint32_t s_lodVertexCount[MAP_LOD_LEVELS] = {5, 13, 41, 145};
constexpr uint32_t s_lodStripCount[MAP_LOD_LEVELS]  = {5, 25, 69, 392};
constexpr uint32_t s_lodListCount[MAP_LOD_LEVELS]   = {3, 6, 48, 90};

// ---- types -----------------------------------------------------------------------------------------
// One level's cached mesh: (source vertex, buffer slot) pairs, a strip of slot indices with
// degenerate joins, then a list; the strip and the list cover the level's triangles once.
struct MapLodMesh {
  uint32_t                nVertices;
  const uint16_t*         source;             // nVertices source vertices; slot = position
  uint32_t                nStrip;
  uint32_t                nList;
  const uint16_t*         indices;            // nStrip, then nList
};

// ---- cached meshes ---------------------------------------------------------------------------------
const MapLodMesh& MapLodCachedMesh      (uint32_t lod);
// The two batches of a level: its strip (type 4) from 0, then its list (type 3).
const CGxBatch*   MapLodBatches         (uint32_t lod);

// ---- the generator ---------------------------------------------------------------------------------
// Empties the shared index array; MapLodGenerate appends to it.
void              MapLodReset           ();
// Appends the triangles of one cell (centre column and row for depth 0 .. 2, the square's
// top-left outer vertex for depth 3). A chunk's mesh is (0, lod, edge, holes, 4, 4) after a reset.
void              MapLodGenerate        (uint32_t depth, uint32_t lod, uint32_t edgeWord, uint16_t holeMask,
                                         int32_t column, int32_t row);
// Resets and generates a whole chunk; the number of indices written.
uint32_t          MapLodGenerateChunk   (uint32_t lod, uint32_t edgeWord, uint16_t holeMask);
const uint16_t*   MapLodIndices         ();
uint32_t          MapLodIndexCount      ();

// ---- fill callbacks --------------------------------------------------------------------------------
// The owner chunk's level: its vertex subset (24-byte position and normal records, positions
// chunk-relative), then its strip and list.
void              MapLodFillCached      (CGxBufLockRecord* lock, CGxBuf* buf);
// All 145 vertices of the owner chunk in grid order, and the generated indices.
void              MapLodFillShared      (CGxBufLockRecord* lock, CGxBuf* buf);

// ---- occluder edges ---------------------------------------------------------------------------------
// The far row edge (row 8 when the eye's x exceeds the target's, else row 0) and the far column
// edge (column 8 when the eye's y exceeds the target's) at the level's spacing: 2, 3, 5 or 9
// vertex indices each. Returns the count per edge.
uint32_t          MapLodOccluderEdges   (uint32_t lod, bool eyeXAbove, bool eyeYAbove, uint16_t rowEdge[9],
                                         uint16_t columnEdge[9]);
