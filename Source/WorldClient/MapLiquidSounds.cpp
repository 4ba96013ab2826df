/*
 * Finds the nearest liquid point of each type around a position, in the terrain chunks or in the
 * map-object groups an entity is linked to. Both paths turn tile bytes into types with TileType
 * and pass candidate points to LiquidSoundResult::Offer, which writes straight into the caller's
 * arrays. Nothing here resets those arrays, so several queries can add to one answer once the
 * caller has set the starting values. Terrain points are compared in world space, map-object
 * points in the object's own space.
 */
#include "WorldClient/MapLiquidSounds.h"

#include "Common/MapDefs.h"
#include "Services/SysMessage.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapArea.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapObj.h"
#include "YErr.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;

namespace {

constexpr uint32_t kLiquidNone   = 15;
constexpr int32_t  kAreaTiles    = 128;   // squares along an area

bool s_oceanTileWarned;

// The tile byte's type, or none for the values past the table.
uint32_t TileType(uint8_t tile) {
  // The high four bits are dropped: 0x13 reads as type 3, while 0x0A gives 10, past the nine
  // types, and becomes kLiquidNone.
  uint32_t t = tile & 0x0F;
  return t < LIQUID_SOUND_TYPES ? t : kLiquidNone;
}

// Whether the circle around (x, y) meets the square of the area at (row, column).
bool AreaMeetsCircle(int32_t row, int32_t column, float x, float y, float radius) {
  // Row 0 has the highest x and column 0 the highest y. A point inside the square clamps to
  // itself, so dx and dy are 0 and even a zero radius meets it.
  float maxX = MAP_CENTER - (float)row * MAP_AREA_SIZE, minX = maxX - MAP_AREA_SIZE;
  float maxY = MAP_CENTER - (float)column * MAP_AREA_SIZE, minY = maxY - MAP_AREA_SIZE;
  float dx = x - std::clamp(x, minX, maxX), dy = y - std::clamp(y, minY, maxY);
  return dx * dx + dy * dy <= radius * radius;
}

void QueryChunk(const CMapChunk* chunk, LiquidSoundResult& result) {
  for (const CChunkLiquid* liquid : chunk->liquids) {
    if (!liquid)
      continue;
    for (uint32_t i = 0; i < 8; ++i)
      for (uint32_t j = 0; j < 8; ++j) {
        uint32_t t = TileType(liquid->tiles[i * 8 + j]);
        if (t == kLiquidNone)
          continue;
        result.Offer(t, C3Vector(chunk->origin.x - (float)i * MAP_SQUARE_SIZE,
                                 chunk->origin.y - (float)j * MAP_SQUARE_SIZE, chunk->origin.z));
      }
  }
}

// The chunks of the area within n chunks of the point's global chunk (row, column).
void QueryArea(const CMapArea* area, int32_t row, int32_t column, int32_t n, LiquidSoundResult& result) {
  // Turns the global window into the area's own 0 .. 15 indices; indexY counts rows. With indexY
  // 1, row 20 and n 3 the rows are 1 .. 7. An area outside the window gets r0 > r1 and the loop
  // does not run.
  int32_t firstRow = (int32_t)area->indexY * 16, firstColumn = (int32_t)area->indexX * 16;
  int32_t r0 = std::max(row - n - firstRow, 0), r1 = std::min(row + n - firstRow, 15);
  int32_t c0 = std::max(column - n - firstColumn, 0), c1 = std::min(column + n - firstColumn, 15);
  for (int32_t r = r0; r <= r1; ++r)
    for (int32_t c = c0; c <= c1; ++c) {
      const CMapChunk* chunk = area->chunkTable[r * 16 + c];
      if (chunk && chunk->bLoaded)
        QueryChunk(chunk, result);
    }
}

float VertexHeight(const CMapObjGroup* g, uint32_t row, uint32_t column) {
  float h;
  // The row stride is the vertex count, not the tile count. The height lies 4 bytes into the
  // vertex and is copied out, so the list needs no float alignment.
  memcpy(&h, g->liquidVertexList + (row * g->liquidVerts[0] + column) * SMOLIQUID_VERTEX + 4, sizeof h);
  return h;
}

}  // namespace

void LiquidSoundResult::Offer(uint32_t type, const C3Vector& point) {
  if (type >= LIQUID_SOUND_TYPES)
    return;
  // Set before the distance test, so a type counts as present even when an earlier point stays the
  // nearest.
  present[type] = 1;
  C3Vector d  = point - query;
  float    d2 = d.SquaredMag();
  if (!(d2 < distances[type]))
    return;
  distances[type] = d2;
  // Only the rotation part is applied, because a difference of two points has no position to
  // translate. The stored distance is the one measured before this turn.
  C3Vector w = C3Vector(d.x * toWorld.a0 + d.y * toWorld.b0 + d.z * toWorld.c0,
                        d.x * toWorld.a1 + d.y * toWorld.b1 + d.z * toWorld.c1,
                        d.x * toWorld.a2 + d.y * toWorld.b2 + d.z * toWorld.c2);
  offsets[type * 3]     = w.x;
  offsets[type * 3 + 1] = w.y;
  offsets[type * 3 + 2] = w.z;
}

// ---- terrain ---------------------------------------------------------------------------------------
void MapQueryLiquidSounds(const C3Vector& position, uint32_t slots[9], float radius, float* delta,
                          float distances[9]) {
  // Rows run along x and columns along y.
  float rowCoord = MapCoord(position.x), columnCoord = MapCoord(position.y);
  if (!MapCoordOnMap(rowCoord) || !MapCoordOnMap(columnCoord))
    return;   // an unplaced or off-map entity stands above nothing
  YASSERTTEXT(radius / (150.0f / 36.0f) < 256.0f, "radius / (150.0f/36.0f) < 256.0f");
  // Written as a negation so that a NaN radius is turned away along with negative and oversized
  // ones, before the conversion to an integer below.
  if (!(radius >= 0.0f && radius / MAP_SQUARE_SIZE < 256.0f))
    return;
  LiquidSoundResult result{slots, delta, distances, position, C44Matrix()};
  int32_t n           = (int32_t)std::ceil(radius * MAP_TO_SQUARE);
  int32_t areaRow     = MapSquareIndex(rowCoord) / kAreaTiles;
  int32_t areaColumn  = MapSquareIndex(columnCoord) / kAreaTiles;
  int32_t chunkRow    = MapChunkIndex(rowCoord);
  int32_t chunkColumn = MapChunkIndex(columnCoord);
  // Looks at the point's area and its direct neighbours, cut off at the edges of the 64 by 64
  // table. The radius only selects areas and chunks; Offer does not test it, so an answer may lie
  // farther away.
  for (int32_t r = std::max(areaRow - 1, 0); r <= std::min(areaRow + 1, 63); ++r)
    for (int32_t c = std::max(areaColumn - 1, 0); c <= std::min(areaColumn + 1, 63); ++c) {
      const CMapArea* area = CMap::areaTable[r * 64 + c];
      if (area && AreaMeetsCircle(r, c, position.x, position.y, radius))
        QueryArea(area, chunkRow, chunkColumn, n, result);
    }
}

// ---- map objects -----------------------------------------------------------------------------------
void CMapObjGroup::QueryLiquidSounds(LiquidSoundResult& result) {
  if (!liquidTileList || !liquidVertexList)
    return;
  for (uint32_t i = 0; i < liquidTiles[1]; ++i)
    for (uint32_t j = 0; j < liquidTiles[0]; ++j) {
      uint32_t t = TileType(liquidTileList[i * liquidTiles[0] + j]);
      if (t == kLiquidNone)
        continue;
      float height = 0.0f;
      // Among the types that get here, this matches 1 and 5.
      if ((t & 3) == 1) {
        // Ocean belongs outdoors; a building that has some is reported once and heard at 0.
        if (!s_oceanTileWarned)
          SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "!\"CMapObjGroup::QueryLiquidSounds()\\n\"");
        s_oceanTileWarned = true;
      } else {
        height = VertexHeight(this, i, j);
      }
      // The grid runs from the corner towards -x by rows and +y by columns.
      result.Offer(t, C3Vector(liquidCorner.x - (float)i * SMOLIQUID_TILESIZE,
                               liquidCorner.y + (float)j * SMOLIQUID_TILESIZE, height));
    }
}

void CMapObj::QueryLiquidSounds(uint32_t groupIndex, uint32_t fromGroup, uint32_t depth, uint32_t* minDepth,
                                LiquidSoundResult& result) {
  // Depths 0, 1 and 2 are searched. This limit also ends walks around a ring of portals, since
  // fromGroup only prevents stepping straight back; a group reached twice does no harm, as Offer
  // keeps the nearest point.
  if (depth > LIQUID_SOUND_MAX_DEPTH || groupIndex >= GetGroupCount())
    return;
  CMapObjGroup* group = GetGroup(groupIndex, 0);
  const C3Vector& p   = result.query;
  // The point must be strictly inside the box of each group on the way, so a portal leads on only
  // where the boxes overlap at the point.
  if (!group || !(p.x > group->bbox.min.x && p.y > group->bbox.min.y && p.z > group->bbox.min.z &&
                  p.x < group->bbox.max.x && p.y < group->bbox.max.y && p.z < group->bbox.max.z))
    return;
  // Keeps the fewest portal steps to an exterior group. The value is only ever lowered, so the
  // caller must start it high.
  if ((group->flags & SMOGROUP_EXTERIOR) && depth < *minDepth)
    *minDepth = depth;
  group->QueryLiquidSounds(result);
  for (uint32_t k = 0; k < group->portalCount; ++k) {
    uint32_t ref = group->portalStart + k;
    if (!portalRefList || ref >= portalRefCount)
      return;
    uint32_t other = portalRefList[ref].groupIndex;
    if (other != 0xFFFF && other != fromGroup)
      QueryLiquidSounds(other, groupIndex, depth + 1, minDepth, result);
  }
}

void CMapEntity::QueryMapObjLiquidSounds(uint32_t slots[9], float* delta, float distances[9], uint32_t* minDepth) {
  for (CMapBaseObjLink* link = parentLinkList.Head(); link; link = parentLinkList.Next(link)) {
    if (!link->parent || !(link->parent->GetType() & Type_MapObjDefGroup))
      continue;
    auto*                 defGroup = static_cast<CMapObjDefGroup*>(link->parent);
    CMapBaseObjLink*      up       = defGroup->parentLinkList.Head();
    CMapObjDef*           def      = up ? static_cast<CMapObjDef*>(up->parent) : nullptr;
    if (!def || !(def->GetType() & Type_MapObjDef) || !def->mapObj)
      continue;
    // The inverse placement brings the position into the object's space, where the groups' boxes
    // and liquid grids lie; mat then turns the offsets back to world space.
    LiquidSoundResult result{slots, delta, distances, position * def->invMat, def->mat};
    // Passing the group as its own fromGroup makes the first step skip a portal that leads back to
    // it.
    def->mapObj->QueryLiquidSounds(defGroup->groupIndex, defGroup->groupIndex, 0, minDepth, result);
  }
}
