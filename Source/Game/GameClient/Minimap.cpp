/*
 * Works out what the minimap shows around the player: the textures, the player's place in them,
 * the points of interest and the party blips. An update asks the world whether the position lies
 * inside a map object, then refreshes either a block of four outdoor areas or a list of indoor
 * cells. Picture names are translated through an index read from a text file, so that index has to
 * be loaded before textures are. The parts share one state with the last position, map, zoom
 * levels and a dirty bit, and an update with nothing changed returns early.
 */
#include "Game/GameClient/Minimap.h"

#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript_Object.h"
#include "Services/SysMessage.h"
#include "YErr.h"
#include "YFile2.h"
#include "YStr.h"
#include "stpl.h"
#include "Quillan/CMath.h"
#include "WorldClient/World.h"
#include "DB/DBClient/DBCaches.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Ui/CGGameUI.h"
#include "Ui/PartyFrame.h"

#include "Base/Handle.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;

namespace {

constexpr const char* kMinimapDir  = "Textures\\Minimap";
// Set by a zoom change and by going indoors or outdoors. It makes the next update do its full work
// even if the player stands still.
constexpr uint32_t    DIRTY_BIT    = 0x1;
constexpr uint32_t    DEFAULT_ZOOM = 3;

// Outdoor chunks across the view and indoor cell sizes (yards), by zoom level.
constexpr int32_t s_chunksPerSizeAtZoom[NUM_ZOOMS] = {14, 12, 10, 8, 6, 4};
constexpr float   s_indoorCellSize[NUM_ZOOMS]      = {150.0f, 120.0f, 90.0f, 60.0f, 40.0f, 25.0f};
// Sixteen chunks make one area of 533.33 yards, so the default outdoor zoom of 8 chunks shows half
// an area, 266.67 yards, across.
constexpr float   CHUNK_SIZE                       = 33.333332f;

// ---- the texture index ---------------------------------------------------------------------------
struct MINIMAPMD5NAME : public TYHashObject<MINIMAPMD5NAME, HASHKEY_STRI> {
  char value[MINIMAP_VALUE_CHARS];
};

// The table is built on first use, so it does not depend on the order in which static data is
// constructed.
TYHashTable<MINIMAPMD5NAME, HASHKEY_STRI>& Index() {
  static TYHashTable<MINIMAPMD5NAME, HASHKEY_STRI> s_index;
  return s_index;
}

// ---- the view's state ----------------------------------------------------------------------------
struct MINIMAPSTATE {
  uint32_t    outdoorZoom  = DEFAULT_ZOOM;
  uint32_t    indoorZoom   = DEFAULT_ZOOM;
  bool        indoor       = false;
  uint32_t    flags        = 0;
  float       lastPos[3]   = {0.0f, 0.0f, 0.0f};
  int32_t     lastMapId    = -1;
  MinimapArea lastUpperLeft  = {0, 0};
  MinimapArea lastLowerRight = {0, 0};
  // The ids arrive as uint32_t. The wider type leaves room for -1, which no id can equal, so
  // entering the same map object again counts as a change.
  int64_t     lastMapObj   = 0;   // -1 after an outdoor update
  int64_t     lastMapObjDef = 0;
  int32_t     lastGroup    = -1;
  char        mapObjName[MINIMAP_LINE_CHARS] = {};
  C44Matrix   worldToMapObj;
  // In world space, from the last indoor rebuild. Reaching its edge in x or y marks the view
  // dirty.
  CAaBox      cellBounds;
  C3Vector    cellCenter;
  uint32_t    textureLoads = 0;
};

MINIMAPSTATE s_state;

// A translated name names a file inside the minimap folder: no "..", no absolute or drive name.
bool IsRelativeName(const char* name) {
  if (!name[0] || name[0] == '\\' || name[0] == '/' || strchr(name, ':'))
    return false;
  // Two dots count only as a whole path component: "a..b" passes, while "a\..\b" is refused.
  for (const char* p = name; (p = strstr(p, "..")) != nullptr; ++p)
    if ((p == name || p[-1] == '\\' || p[-1] == '/') && (!p[2] || p[2] == '\\' || p[2] == '/'))
      return false;
  return true;
}

void AddIndexLine(char* line) {
  if (!strncmp(line, "dir:", 4))
    return;
  // The line is split in place: the tab becomes the terminator of the name, and the value starts
  // right after it. A line without a tab is ignored.
  char* tab = strchr(line, '\t');
  if (!tab)
    return;
  *tab = 0;
  TYHashTable<MINIMAPMD5NAME, HASHKEY_STRI>& index = Index();
  uint32_t        hash  = YStrHashI(line);
  // A name that is already present is reused, so of two lines with the same name the later one
  // wins.
  MINIMAPMD5NAME* entry = index.Find(hash, line);
  if (!entry)
    entry = index.New(hash, line);
  // A value that would leave the minimap folder is kept empty: the name then has no picture.
  const char* value = IsRelativeName(tab + 1) ? tab + 1 : "";
  YStrCopy(entry->value, value, sizeof entry->value);
}

// The next line of the text at *cursor into line (cut to MINIMAP_LINE_CHARS - 1); a run of CR and
// LF characters separates two lines. False at the end of the text.
bool NextLine(const char** cursor, const char* end, char* line) {
  const char* p = *cursor;
  // Reading stops at the end pointer or at a zero byte, so the file's text needs no terminator.
  while (p < end && (*p == '\r' || *p == '\n'))
    ++p;
  if (p >= end || !*p)
    return false;
  const char* start = p;
  while (p < end && *p && *p != '\r' && *p != '\n')
    ++p;
  // Only the copy is cut. The cursor still moves past the whole line, so the tail of an overlong
  // line is not taken for the next one.
  size_t length = (size_t)(p - start) < MINIMAP_LINE_CHARS - 1 ? (size_t)(p - start) : MINIMAP_LINE_CHARS - 1;
  memcpy(line, start, length);
  line[length] = 0;
  *cursor      = p;
  return true;
}

// The zoom a console variable holds, through the same bound as MinimapSetZoom.
uint32_t ZoomFromVariable(const char* name) {
  const CVar* var = CVarLookup(name);
  if (!var)
    return DEFAULT_ZOOM;
  int32_t v = var->m_intValue;
  // A value of -2 gives level 0, and a value past the last level gives the last one, so the result
  // can index the zoom tables. A missing variable gives the default of 3.
  return v < 0 ? 0u : (uint32_t)v >= NUM_ZOOMS ? NUM_ZOOMS - 1 : (uint32_t)v;
}

}  // namespace

// ---- texture index ---------------------------------------------------------------------------------
void MinimapLoadTextureIndex() {
  char path[MINIMAP_LINE_CHARS];
  YStrPrintf(path, sizeof path, "%s\\md5translate.txt", kMinimapDir);
  void*    data = nullptr;
  uint32_t size = 0;
  // Without the file the index stays as it was, and names not in it translate to an empty path.
  if (!YFileLoadFile(path, &data, &size, 1, nullptr) || !data)
    return;
  const char* cursor = static_cast<const char*>(data);
  const char* end    = cursor + size;
  char        line[MINIMAP_LINE_CHARS];
  while (NextLine(&cursor, end, line))
    AddIndexLine(line);
  YFileUnloadFile(data);
}

void MinimapTranslateTextureName(const char* name, char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  // Emptied first, so that each early return below leaves an empty string, which the loaders take
  // as "no picture".
  buffer[0] = 0;
  const MINIMAPMD5NAME* entry = name ? Index().Find(YStrHashI(name), name) : nullptr;
  if (!entry || !entry->value[0]) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_WORLD, "No minimap texture: \"%s\"", name ? name : "");
    return;
  }
  // "Textures\Minimap\<value>", without the formatter: this runs for every quad loaded.
  static const size_t s_dirLength = strlen(kMinimapDir);
  // The folder name has 16 characters, so 18 bytes are the least that hold it with the backslash
  // and a terminator. A smaller buffer stays empty.
  if (size <= s_dirLength + 1)
    return;
  memcpy(buffer, kMinimapDir, s_dirLength);
  buffer[s_dirLength] = '\\';
  YStrCopy(buffer + s_dirLength + 1, entry->value, size - s_dirLength - 1);
}

void MinimapGetAreaTextureName(MinimapArea area, char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  buffer[0] = 0;
  // The map is the one stored by the last update, not a parameter, so lastMapId must be set before
  // area names are asked for. Area {32, 48} then gives "<directory>\map32_48.pxp", which still has
  // to go through the index.
  int32_t       mapId = s_state.lastMapId;
  const MapRec* map   = mapId >= 0 && mapId <= g_mapDB.GetMaxID() ? g_mapDB.GetRecord(mapId) : nullptr;
  if (!map || !map->m_Directory || !map->m_Directory[0]) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_WORLD, "NOCONTINENTNAME|%d", mapId);
    return;
  }
  char name[MINIMAP_LINE_CHARS];
  YStrPrintf(name, sizeof name, "%s\\map%d_%d.pxp", map->m_Directory, area.x, area.y);
  MinimapTranslateTextureName(name, buffer, size);
}

// Builds the name before translation: group 7, cell 2, 3 of "A" gives "A_007_02_03.pxp".
void MinimapIndoorTextureName(const char* mapObjName, int32_t group, int32_t x, int32_t y, char* buffer,
                              size_t size) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(size, "size");
  YStrPrintf(buffer, size, "%s_%03d_%02d_%02d.pxp", mapObjName ? mapObjName : "", group, x, y);
}

// An empty path gives null and is not counted. Other calls count as a load even if the creation
// then fails.
HTEXTURE MinimapLoadTexture(const char* path) {
  if (!path || !path[0])
    return nullptr;
  ++s_state.textureLoads;
  CStatus status;   // its entries are not reported
  return TextureCreate(path, &status, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 1), 0);
}

uint32_t MinimapTextureIndexCount() {
  uint32_t count = 0;
  for (const MINIMAPMD5NAME* e = Index().Head(); e; e = Index().Next(e))
    ++count;
  return count;
}

// ---- the view ------------------------------------------------------------------------------------------
namespace {

// The grid's constants are single-precision values, widened in the double arithmetic.
constexpr double AREA_SIZE      = 533.3333f;      // nearest float to 1600 / 3
// Half of the 64-area grid, 32 x 533.3333, so the world's origin lies in the middle of the grid.
constexpr double GRID_CORNER    = 17066.666f;
constexpr double AREA_SCALE     = 0.001875f;      // nearest float to 3 / 1600
constexpr double HALF_AREA      = 266.66666f;
constexpr double BLOCK_SIZE     = 1066.6666f;     // the 2 x 2 block
constexpr double CLOSEENOUGH    = 0.013888889f;
constexpr int32_t GRID_AREAS    = 64;
constexpr float  QUARTER_TURN   = 90.0f * 0.017453292f;

const MINIMAPWORLDQUERIES kWorldQueries = {CWorld::GetEntityMapObjIds, CWorld::GetEntityMapObjTransforms,
                                           CWorld::GetEntityMapObjFileName, CWorld::GetEntityMapObjGroupInfo};
// The minimap's map object queries go through this table, so MinimapSetWorldQueries can put
// another source in place.
const MINIMAPWORLDQUERIES* s_world = &kWorldQueries;

// Quad k of the outdoor block shows the upper-left area plus these offsets.
constexpr MinimapArea kQuadOffsets[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

bool SameArea(MinimapArea a, MinimapArea b) { return a.x == b.x && a.y == b.y; }
bool InGrid(MinimapArea a) { return a.x >= 0 && a.x < GRID_AREAS && a.y >= 0 && a.y < GRID_AREAS; }

// The handle is set to null after closing, so a second release of the same quad does nothing.
void ReleaseQuadTexture(MinimapQuadData& quad) {
  if (quad.texture)
    HandleClose(quad.texture);
  quad.texture = nullptr;
}

void SignalZoomChanged() { FrameScript_SignalEvent(EVENT_MINIMAP_UPDATE_ZOOM); }

// Works in two passes: textures already held are moved to the quads that now need them, then the
// remaining quads load theirs. When the block goes from {10, 10} to {11, 10}, quad 0 takes over
// quad 1's texture and quad 3 takes quad 2's, so only quads 1 and 2 load from disk.
void LoadAreaTextures(MinimapArea upperLeft, bool mapChanged, MinimapQuadData* quads) {
  for (uint32_t k = 0; k < 4; ++k)
    quads[k].flags &= ~MINIMAPQUAD_LOADED;
  // After a map change nothing is moved, since the same grid index then names a different picture.
  for (uint32_t k = 0; k < 4 && !mapChanged; ++k) {
    MinimapArea area = {upperLeft.x + kQuadOffsets[k].x, upperLeft.y + kQuadOffsets[k].y};
    for (uint32_t m = 0; m < 4; ++m) {
      // A quad whose picture went elsewhere keeps its area but has no texture to give.
      if (!quads[m].texture || !SameArea({quads[m].gridX, quads[m].gridY}, area))
        continue;
      // A texture that is already in the right quad only gets its flag. Otherwise the target's own
      // texture is closed first, and the source pointer is cleared so that one handle never has
      // two owners.
      if (m != k) {
        ReleaseQuadTexture(quads[k]);
        quads[k].texture = quads[m].texture;
        quads[k].gridX   = area.x;
        quads[k].gridY   = area.y;
        quads[m].texture = nullptr;
      }
      quads[k].flags |= MINIMAPQUAD_LOADED;
      break;
    }
  }
  for (uint32_t k = 0; k < 4; ++k) {
    if (quads[k].flags & MINIMAPQUAD_LOADED)
      continue;
    MinimapArea area = {upperLeft.x + kQuadOffsets[k].x, upperLeft.y + kQuadOffsets[k].y};
    char        path[MINIMAP_LINE_CHARS];
    MinimapGetAreaTextureName(area, path, sizeof path);
    if (!path[0]) {
      SysMessagePrintf(SYSMSG_ERROR, SYSMSG_UI, "MINIMAPCHUNKNOTFOUND|%d|%d", area.x, area.y);
      continue;
    }
    ReleaseQuadTexture(quads[k]);
    quads[k].texture = MinimapLoadTexture(path);
    quads[k].gridX   = area.x;
    quads[k].gridY   = area.y;
    quads[k].flags  |= MINIMAPQUAD_LOADED;
  }
}

void EmptyOutdoorQuads(MinimapQuadData* quads) {
  for (uint32_t k = 0; k < 4; ++k) {
    ReleaseQuadTexture(quads[k]);
    quads[k].flags &= ~MINIMAPQUAD_LOADED;
    quads[k].gridX = quads[k].gridY = -1;
  }
  // No block inside the grid can equal {-1, -1}, so the next usable position loads its textures
  // again.
  s_state.lastUpperLeft = s_state.lastLowerRight = {-1, -1};
}

// The block's two index ranges must each span two areas: extend toward higher indices, or toward
// lower ones at the grid's last area.
void SpreadBlock(int32_t* upperLeft, int32_t* lowerRight, const char* check) {
  // The two corners lie about one area apart, so rounding can put both in the same one. Indices 10
  // and 10 become 10 and 11; at the edge 63 and 63 become 62 and 63.
  if (*upperLeft != *lowerRight)
    return;
  if (*lowerRight + 1 < GRID_AREAS)
    ++*lowerRight;
  else if (YASSERTTEXT(*upperLeft != 0, check))
    --*upperLeft;
}

// Gives true only when center and radius have been written, so the caller must not read them after
// false.
bool UpdateOutdoor(const C3Vector& pos, int32_t mapId, C2Vector* center, float* radius, MinimapQuadData* quads) {
  YPARAMCHECK(radius, "radius");
  YPARAMCHECK(center, "centerPoint");
  // Read before the bit is cleared further down, as the later tests still need it.
  bool dirty = (s_state.flags & DIRTY_BIT) != 0;
  if (mapId == s_state.lastMapId && pos.x == s_state.lastPos[0] && pos.y == s_state.lastPos[1] &&
      pos.z == s_state.lastPos[2] && !dirty)
    return false;
  bool mapChanged   = mapId != s_state.lastMapId;
  // Stored before the calls below: the point distances are measured from lastPos, and the area
  // names are built from lastMapId.
  s_state.lastPos[0] = pos.x, s_state.lastPos[1] = pos.y, s_state.lastPos[2] = pos.z;
  s_state.lastMapId  = mapId;
  MinimapUpdatePOIs();
  // A position from the server that is not finite, or outside the grid, shows no pictures.
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y)) {
    EmptyOutdoorQuads(quads);
    return false;
  }
  // World x and y grow toward lower grid indices, so adding half an area gives the upper-left
  // corner. At the world's origin the corners come to 31.5 and 32.5, which makes a block of areas
  // 31 and 32 on both axes.
  MinimapArea upperLeft  = MinimapWorldToArea(pos.x + HALF_AREA, pos.y + HALF_AREA);
  MinimapArea lowerRight = MinimapWorldToArea(pos.x - HALF_AREA, pos.y - HALF_AREA);
  if (!InGrid(upperLeft) || !InGrid(lowerRight)) {
    EmptyOutdoorQuads(quads);
    return false;
  }
  SpreadBlock(&upperLeft.x, &lowerRight.x, "upperLeftArea.x");
  SpreadBlock(&upperLeft.y, &lowerRight.y, "upperLeftArea.y");
  if (dirty || mapChanged || !SameArea(upperLeft, s_state.lastUpperLeft) ||
      !SameArea(lowerRight, s_state.lastLowerRight)) {
    LoadAreaTextures(upperLeft, mapChanged, quads);
    s_state.lastUpperLeft  = upperLeft;
    s_state.lastLowerRight = lowerRight;
  }
  // Cleared only once the block is in place. The early returns above for an unusable position
  // leave the bit set.
  s_state.flags &= ~DIRTY_BIT;
  double t = GRID_CORNER - upperLeft.y * AREA_SIZE, l = GRID_CORNER - upperLeft.x * AREA_SIZE;
  double b = t - BLOCK_SIZE, r = l - BLOCK_SIZE;
  YASSERTTEXT((pos.x - CLOSEENOUGH) < t, "( pos.x - CLOSEENOUGH ) < boxBoundary.t");
  YASSERTTEXT((pos.x + CLOSEENOUGH) > b, "( pos.x + CLOSEENOUGH ) > boxBoundary.b");
  YASSERTTEXT((pos.y - CLOSEENOUGH) < l, "( pos.y - CLOSEENOUGH ) < boxBoundary.l");
  YASSERTTEXT((pos.y + CLOSEENOUGH) > r, "( pos.y + CLOSEENOUGH ) > boxBoundary.r");
  // The centre is a fraction of the block, measured from its left and top edges, with world y
  // running across and world x running down. At the world's origin l and t are both 533.33, so
  // both fractions are 533.33 / 1066.67 = 0.5.
  center->x = (float)((l - pos.y) / BLOCK_SIZE);
  center->y = (float)((t - pos.x) / BLOCK_SIZE);
  // The check guards the table index below. The radius is a fraction of the block too: at zoom 3
  // it is 4 x 33.33 / 1066.67 = 0.125.
  YPARAMCHECK(s_state.outdoorZoom < NUM_ZOOMS,
              "s_currentZoom < (sizeof(s_chunksPerSizeAtZoom) / sizeof(s_chunksPerSizeAtZoom[0]))");
  *radius = (float)((s_chunksPerSizeAtZoom[s_state.outdoorZoom] / 2) * (double)CHUNK_SIZE / BLOCK_SIZE);
  return true;
}

double RowLength(float a, float b, float c) { return NQuillan::CMath::sqrt((double)a * a + (double)b * b + (double)c * c); }

// Runs only when the map object changes. It fills the caller's orientation, the shared inverse
// transform and the name from which the indoor picture names are built.
void SetMapObjTransform(CMapEntity* entity, C44Matrix* orientation) {
  C44Matrix placement, inverse;
  s_world->mapObjTransforms(entity, &placement, &inverse);
  *orientation          = placement;
  s_state.worldToMapObj = inverse;
  C44Matrix& m  = *orientation;
  double     s2 = (double)m.a0 * m.a0 + (double)m.a1 * m.a1 + (double)m.a2 * m.a2;
  // Only the first row is tested. If its squared length is close enough to 1, the matrix is taken
  // as unscaled and the rows are left alone.
  if (std::fabs(s2 - 1.0) >= 1.0 / (1 << 22)) {
    // Measured before the loop, because the loop rewrites the first row.
    double first  = RowLength(m.a0, m.a1, m.a2);
    float* rows[3] = {&m.a0, &m.b0, &m.c0};
    for (float* row : rows) {
      double length = RowLength(row[0], row[1], row[2]);
      // Each row ends with length 1 / first: with a scale of 2 throughout, f is 0.5 / 2 = 0.25 and
      // a row of length 2 becomes 0.5. A row of zero length keeps f = 1, which avoids a division
      // by zero.
      double f      = length > 0.0 && first > 0.0 ? (1.0 / first) / length : 1.0;
      for (int i = 0; i < 3; ++i)
        row[i] = (float)(row[i] * f);
    }
  }
  // The position is dropped so that the orientation only turns and scales. The inverse stored
  // above keeps its own.
  m.d0 = m.d1 = m.d2 = 0.0f;
  m.Rotate(QUARTER_TURN, C3Vector(0.0f, 0.0f, 1.0f), true);
  const char* file = nullptr;
  s_world->mapObjFileName(entity, &file);
  file = file ? file : "";
  static const char kWorld[] = "World\\";
  // Prefix and extension are both cut off: "World\A\b.ext" is stored as "A\b". A name without the
  // prefix is kept whole and only draws a warning.
  if (!YStrCmpI(file, kWorld, sizeof kWorld - 1))
    file += sizeof kWorld - 1;
  else
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_WORLD, "Minimap: map object name without \"World\\\": \"%s\"", file);
  YStrCopy(s_state.mapObjName, file, sizeof s_state.mapObjName);
  if (char* dot = strrchr(s_state.mapObjName, '.'))
    *dot = 0;
}

void LoadIndoorQuad(int32_t firstGroup, MinimapQuadData& quad, const CWorld::MinimapQuad& cell, float playerHeight) {
  quad.flags |= MINIMAPQUAD_LOADED;
  char name[MINIMAP_LINE_CHARS], path[MINIMAP_LINE_CHARS];
  MinimapIndoorTextureName(s_state.mapObjName, cell.groupIndex, cell.cellX, cell.cellY, name, sizeof name);
  MinimapTranslateTextureName(name, path, sizeof path);
  // The old texture is closed even if no new path was found, so a quad never shows the picture of
  // an earlier cell.
  ReleaseQuadTexture(quad);
  if (path[0])
    quad.texture = MinimapLoadTexture(path);
  else
    quad.flags &= ~MINIMAPQUAD_LOADED;
  quad.gridX  = cell.cellX;
  quad.gridY  = cell.cellY;
  quad.bounds = cell.box;
  quad.group  = cell.groupIndex;
  // Quads of the first listed group lie at height 0, the others at the middle of their box
  // relative to the player. A box from 4 to 8 with the player at 3 gives 6 - 3 = 3. The caller has
  // already brought the player's height into map object space.
  quad.height = cell.groupIndex == firstGroup ? 0.0f : (cell.box.min.z + cell.box.max.z) * 0.5f - playerHeight;
}

bool RebuildIndoor(CMapEntity* entity, const C3Vector& pos, MinimapQuadData* quads, MinimapIndoorState* state) {
  float s         = s_indoorCellSize[s_state.indoorZoom];
  state->cellSize = s;
  double  inv     = 1.0 / s;
  // Floor rather than a plain cast keeps negative positions in the right cell: with size 60, x =
  // -10 gives cell -1, which spans -60 to 0.
  int32_t i = (int32_t)std::floor(pos.x * inv), j = (int32_t)std::floor(pos.y * inv);
  CAaBox& box = s_state.cellBounds;
  // The box is half a cell high with its top at the player's height: size 60 and z = 20 give -10
  // to 20.
  box.min     = C3Vector(i * s, j * s, pos.z - s * 0.5f);
  box.max     = C3Vector(box.min.x + s, box.min.y + s, box.min.z + s * 0.5f);
  s_state.cellCenter = C3Vector((box.min.x + box.max.x) * 0.5f, (box.min.y + box.max.y) * 0.5f,
                                (box.min.z + box.max.z) * 0.5f);
  // The state gets its centre in map object space, while s_state keeps it in world space.
  state->cellCenter   = s_state.cellCenter * s_state.worldToMapObj;
  C3Vector player     = pos * s_state.worldToMapObj;
  state->playerOffset = C3Vector(player.x - state->cellCenter.x, player.y - state->cellCenter.y,
                                 player.z - state->cellCenter.z);
  // One cell is added on each side, so the query spans three cells in x and y and finds the
  // neighbours as well.
  CAaBox query(C3Vector(box.min.x - s, box.min.y - s, box.min.z - s),
               C3Vector(box.max.x + s, box.max.y + s, box.max.z + s));
  static CWorld::MinimapQuad s_cells[MAX_QUADDATA];   // main thread only
  CWorldMinimapQuadList      list = {MAX_QUADDATA, 0, s_cells};
  s_world->mapObjGroupInfo(entity, query, &list);
  // The reported count is limited to the array's size, since both s_cells and quads are indexed
  // with it.
  uint32_t count = list.count < MAX_QUADDATA ? list.count : MAX_QUADDATA;
  // The group of the first cell serves as the reference level. With a count of 0 the loop does not
  // run and s_cells[0] is not read.
  for (uint32_t k = 0; k < count; ++k)
    LoadIndoorQuad(s_cells[0].groupIndex, quads[k], s_cells[k], player.z);
  // Quads left over from a longer list only lose their flag. Their textures stay until the quad is
  // filled again.
  for (uint32_t k = count; k < MAX_QUADDATA; ++k)
    quads[k].flags &= ~MINIMAPQUAD_LOADED;
  s_state.flags &= ~DIRTY_BIT;
  return true;
}

void EnterOrStayIndoors(CMapEntity* entity, const C3Vector& pos, int32_t mapId, uint32_t mapObj, uint32_t def,
                        uint32_t group, MinimapIndoorState* state) {
  state->inside = 1;
  // The transform and the name are fetched only when the map object changes, not on each step
  // inside it.
  if ((int64_t)mapObj != s_state.lastMapObj || (int64_t)def != s_state.lastMapObjDef) {
    SetMapObjTransform(entity, &state->orientation);
    state->worldToMapObj  = s_state.worldToMapObj;
    state->dirty          = 1;
    s_state.lastMapObj    = mapObj;
    s_state.lastMapObjDef = def;
  }
  if ((int32_t)group != s_state.lastGroup) {
    state->dirty      = 1;
    s_state.lastGroup = (int32_t)group;
  }
  // These bounds come from the last rebuild. Standing exactly on an edge counts as having left the
  // cell, and height is not tested.
  const CAaBox& b = s_state.cellBounds;
  if (pos.x <= b.min.x || pos.y <= b.min.y || pos.x >= b.max.x || pos.y >= b.max.y)
    state->dirty = 1;
  if (!s_state.indoor) {
    // Crossing the threshold switches to the indoor zoom level, so a full update is needed and the
    // scripts are told of a zoom change.
    s_state.flags |= DIRTY_BIT;
    s_state.indoor = true;
    SignalZoomChanged();
  }
  // UpdateOutdoor stores these for the outdoor case. Indoors it is not called, so they are stored
  // here for the next update's comparison.
  s_state.lastPos[0] = pos.x, s_state.lastPos[1] = pos.y, s_state.lastPos[2] = pos.z;
  s_state.lastMapId  = mapId;
}

}  // namespace

MinimapArea MinimapWorldToArea(double worldX, double worldY) {
  double x = (GRID_CORNER - worldY) * AREA_SCALE, y = (GRID_CORNER - worldX) * AREA_SCALE;
  // The cast cuts toward zero, so -0.3 would become 0 and look as if it were on the grid. Taking
  // off 1 first gives -1.3 and then -1.
  if (x < 0.0)
    x -= 1.0;
  if (y < 0.0)
    y -= 1.0;
  // Far outside the grid the index only needs to stay outside 0..63.
  x = x < -1e6 ? -1e6 : x > 1e6 ? 1e6 : x;
  y = y < -1e6 ? -1e6 : y > 1e6 ? 1e6 : y;
  return {(int32_t)x, (int32_t)y};
}

// Gives the corner with the highest world x and y: area {31, 31} gives 533.33 for both. Height is
// always 0.
C3Vector MinimapAreaToWorld(MinimapArea area) {
  return C3Vector((float)(GRID_CORNER - area.y * AREA_SIZE), (float)(GRID_CORNER - area.x * AREA_SIZE), 0.0f);
}

// Runs the whole view for one step. True means that there is something new to show, and the result
// is in center and radius outdoors or in state indoors. The caller has to pass the same quads and
// state each time, as both carry data from one call to the next.
bool MinimapUpdate(CMapEntity* entity, int32_t mapId, const C3Vector& pos, C2Vector* center, float* radius,
                   MinimapQuadData* quads, MinimapIndoorState* state) {
  YPARAMCHECK(quads, "quads");
  YPARAMCHECK(state, "state");
  state->dirty = (state->force || (s_state.flags & DIRTY_BIT)) ? 1 : 0;
  // Height is left out, so a purely vertical move does not count as a change here.
  bool same    = pos.x == s_state.lastPos[0] && pos.y == s_state.lastPos[1] && mapId == s_state.lastMapId;
  if (same && !(s_state.flags & DIRTY_BIT))
    return false;
  // When only the dirty bit brings us here, the world is not asked again and state->inside still
  // holds the earlier answer.
  if (!same) {
    uint32_t mapObj = 0, def = 0, group = 0;
    if (!s_world->mapObjIds(entity, &mapObj, &def, &group)) {
      if (s_state.indoor) {
        s_state.flags |= DIRTY_BIT;
        s_state.indoor = false;
        SignalZoomChanged();
      }
      state->inside         = 0;
      // With the ids reset, walking back into the same map object fetches its transform again.
      s_state.lastGroup     = -1;
      s_state.lastMapObj    = -1;
      s_state.lastMapObjDef = -1;
    } else {
      EnterOrStayIndoors(entity, pos, mapId, mapObj, def, group, state);
    }
  }
  if (!state->inside)
    return UpdateOutdoor(pos, mapId, center, radius, quads);
  return RebuildIndoor(entity, pos, quads, state);
}

uint32_t MinimapTextureLoadCount() { return s_state.textureLoads; }
void     MinimapSetWorldQueries(const MINIMAPWORLDQUERIES* queries) { s_world = queries ? queries : &kWorldQueries; }

// ---- points of interest ------------------------------------------------------------------------------
namespace {

// A point within this share of the view radius counts as on the map. Points farther out become
// candidates for arrows.
constexpr float    NEAR_FRACTION    = 0.8f;
constexpr double   DISTANT_RANGE    = 694.44446f;
constexpr uint32_t NUM_DISTANT      = 3;
constexpr int32_t  QUEST_POI_ICON   = 5;
constexpr uint32_t POI_ON_MINIMAP   = 0x1;
constexpr uint32_t POI_ICON_WHEN_NEAR = 0x2;
constexpr size_t   QUEST_NAME_CHARS = 64;

struct DISTANTSLOT {
  int32_t index = -1;
  float   angle = -1.0f;
};

struct POISTATE {
  std::vector<const AreaPOIRec*> points;   // the continent's, then the quest point last
  // Both lists run parallel to points. "shown" marks a point drawn with an icon, "nearby" one that
  // is close but has none; either keeps the point from getting an arrow.
  std::vector<int32_t>           shown;
  std::vector<int32_t>           nearby;
  std::vector<const AreaPOIRec*> icons;
  bool                           iconsChanged   = false;
  DISTANTSLOT                    distant[NUM_DISTANT];
  uint32_t                       numDistant     = 0;   // s_numDistantPOI
  bool                           distantChanged = false;
  AreaPOIRec                     quest          = {};
  char                           questName[QUEST_NAME_CHARS] = {};
};

POISTATE s_poi;

// Coordinates of 0, 0 stand for "not set", which is how the quest point starts out. A point with
// only one of them at zero still counts.
bool HasPosition(const AreaPOIRec* p) {
  const double eps = 1.0 / (1 << 22);
  return !(std::fabs(p->m_Pos[0]) < eps && std::fabs(p->m_Pos[1]) < eps);
}

// Lower priority values win; then the nearer point.
struct CANDIDATE {
  int32_t priority;
  double  distance;
  int32_t index;
};

// A point of priority 1 at 600 yards beats one of priority 2 at 50. Full equals are not worse, so
// the one found first keeps its slot.
bool Worse(const CANDIDATE& a, const CANDIDATE& b) {
  return a.priority > b.priority || (a.priority == b.priority && a.distance > b.distance);
}

void ResetQuestPoint() {
  AreaPOIRec& q = s_poi.quest;
  q.m_Pos[0] = q.m_Pos[1] = q.m_Pos[2] = 0.0f;
  q.m_Icon     = QUEST_POI_ICON;
  q.m_Column1  = 1;
  q.m_Flags    = 0;
  // The mask keeps the index inside the name array. The record points at the questName buffer, so
  // a later copy into that buffer renames the point.
  q.m_Name.m_text[g_localeIndex & (DB_NUM_LOCALES - 1)] = s_poi.questName;
}

void BuildPointList(int32_t mapId) {
  auto selected = [mapId](const AreaPOIRec* r) { return r->m_ContinentID == mapId && (r->m_Flags & POI_ON_MINIMAP); };
  s_poi.points.clear();
  for (int32_t i = g_areaPOIDB.GetNumRecords() - 1; i >= 0; --i)
    if (const AreaPOIRec* r = g_areaPOIDB.GetRecordByIndex(i); selected(r))
      s_poi.points.push_back(r);
  ResetQuestPoint();
  s_poi.points.push_back(&s_poi.quest);
  // Sized together with points, since SetFlags and PickArrows use one index for all three lists.
  s_poi.shown.assign(s_poi.points.size(), 0);
  s_poi.nearby.assign(s_poi.points.size(), 0);
  // Index -1 matches no real point, so the next pick that finds an arrow registers as a change.
  for (DISTANTSLOT& slot : s_poi.distant)
    slot = DISTANTSLOT();
}

// The change mark is only ever set here. It stays until MinimapGetPOIs reads it, so several
// updates in between add up to one report.
void SetFlags(size_t i, int32_t shown, int32_t nearby) {
  if (s_poi.shown[i] != shown || s_poi.nearby[i] != nearby)
    s_poi.iconsChanged = true;
  s_poi.shown[i]  = shown;
  s_poi.nearby[i] = nearby;
}

double PlanarDistance(const AreaPOIRec* p) {
  double dx = (double)p->m_Pos[0] - s_state.lastPos[0], dy = (double)p->m_Pos[1] - s_state.lastPos[1];
  return std::sqrt(dx * dx + dy * dy);
}

// Keeps the best three points outside the view but within range. While slots are free each
// candidate is taken; after that a newcomer must beat the worst one. With priorities 1, 1 and 2
// held, a new point of priority 1 replaces the 2.
void PickArrows() {
  CANDIDATE slots[NUM_DISTANT];
  uint32_t  used = 0, worst = 0;
  for (size_t i = 0; i < s_poi.points.size(); ++i) {
    const AreaPOIRec* p = s_poi.points[i];
    if (!HasPosition(p) || s_poi.shown[i] || s_poi.nearby[i])
      continue;
    double d = PlanarDistance(p);
    // Written so that a distance that is not a number fails as well and the point is skipped.
    if (!(d <= DISTANT_RANGE))
      continue;
    CANDIDATE c = {p->m_Column1, d, (int32_t)i};
    if (used < NUM_DISTANT)
      slots[used++] = c;
    else if (Worse(slots[worst], c))
      slots[worst] = c;
    else
      continue;
    // The worst slot matters only once all three are taken, so the search for it is left out until
    // then.
    if (used < NUM_DISTANT)
      continue;
    worst = 0;
    for (uint32_t k = 1; k < NUM_DISTANT; ++k)
      if (Worse(slots[k], slots[worst]))
        worst = k;
  }
  // Compared with the old slots before they are overwritten below. Only the choice of points
  // counts as a change; new angles alone do not.
  bool changed = used != s_poi.numDistant;
  for (uint32_t k = 0; k < used && !changed; ++k)
    changed = slots[k].index != s_poi.distant[k].index;
  if (changed) {
    s_poi.numDistant     = used;
    s_poi.distantChanged = true;
  }
  C3Vector from(s_state.lastPos[0], s_state.lastPos[1], s_state.lastPos[2]);
  for (uint32_t k = 0; k < used; ++k) {
    const AreaPOIRec* p     = s_poi.points[(size_t)slots[k].index];
    s_poi.distant[k].index = slots[k].index;
    // The point gets the player's own height, so that only the horizontal direction counts.
    s_poi.distant[k].angle = MovementGetFacing(from, C3Vector(p->m_Pos[0], p->m_Pos[1], s_state.lastPos[2]));
  }
}

}  // namespace

void MinimapUpdatePOIs() {
  s_poi.icons.clear();
  for (size_t i = 0; i < s_poi.points.size(); ++i) {
    const AreaPOIRec* p = s_poi.points[i];
    if (!HasPosition(p)) {
      SetFlags(i, 0, 0);
      continue;
    }
    YPARAMCHECK(s_state.outdoorZoom < NUM_ZOOMS, "s_currentZoom < NUM_ZOOMS");
    // Always the outdoor radius, indoors too. At zoom 3 it is 8 x 0.5 x 33.33 = 133.33 yards, and
    // points within 0.8 of that, 106.67 yards, count as near.
    double r = s_chunksPerSizeAtZoom[s_state.outdoorZoom] * 0.5 * CHUNK_SIZE;
    YPARAMCHECK(r > 0.0, "minimapVisRadius > 0.0f");
    // NaN fails the test and counts as outside.
    if (!(PlanarDistance(p) / r <= NEAR_FRACTION)) {
      SetFlags(i, 0, 0);
    } else if (p->m_Flags & POI_ICON_WHEN_NEAR) {
      s_poi.icons.push_back(p);
      SetFlags(i, 1, 0);
    } else {
      SetFlags(i, 0, 1);
    }
  }
  // Has to come last, as it reads the flags that the loop has just set.
  PickArrows();
}

// Reading clears the mark, so a change is reported to one reader only. The reference is to the
// live list, which the next update of the points rewrites.
const std::vector<const AreaPOIRec*>& MinimapGetPOIs(bool* changed) {
  YPARAMCHECK(changed, "changed");
  *changed           = s_poi.iconsChanged;
  s_poi.iconsChanged = false;
  return s_poi.icons;
}

int MinimapBuildDistantPOIs(std::vector<POIDIRECTIONDATA>* arrows) {
  YPARAMCHECK(arrows, "directionData");
  // With the same points chosen only the angles are refreshed and the result is 0. This needs the
  // very list that the last full rebuild filled, hence the size check.
  if (!s_poi.distantChanged) {
    YPARAMCHECK(s_poi.numDistant == arrows->size(), "s_numDistantPOI == directionData.Count()");
    for (uint32_t k = 0; k < s_poi.numDistant; ++k)
      (*arrows)[k].angle = s_poi.distant[k].angle;
    return 0;
  }
  arrows->resize(s_poi.numDistant);
  s_poi.distantChanged = false;
  for (uint32_t k = 0; k < s_poi.numDistant; ++k) {
    const AreaPOIRec* p    = s_poi.points[(size_t)s_poi.distant[k].index];
    const char*       name = p->m_Name.Get();
    YStrCopy((*arrows)[k].name, name ? name : "", sizeof (*arrows)[k].name);
    (*arrows)[k].angle = s_poi.distant[k].angle;
  }
  return 1;
}

// Passing 0, 0 hides the point, since it then counts as having no position. The points are worked
// out again at once, without waiting for the player to move.
void MinimapSetQuestPoint(int32_t priority, const char* name, float x, float y) {
  s_poi.quest.m_Pos[0]  = x;
  s_poi.quest.m_Pos[1]  = y;
  s_poi.quest.m_Column1 = priority;
  YStrCopy(s_poi.questName, name ? name : "", sizeof s_poi.questName);
  MinimapUpdatePOIs();
}

// ---- blips ----------------------------------------------------------------------------------------------
namespace {

uint64_t FieldGUID(const CGUnit_C* unit, uint32_t field) {
  const uint32_t* w = unit->m_unit ? unit->m_unit->words : nullptr;
  // The field must be 6 or higher, as a lower one would wrap around to a huge index.
  uint32_t        i = field - 6;   // the unit block follows the object's six words
  // The lower half comes first: words 5 and 1 give 0x100000005. A unit without field data gives 0,
  // meaning no guid.
  return w ? (uint64_t)w[i] | (uint64_t)w[i + 1] << 32 : 0;
}

// A member position from the server counts only when it is finite and on the grid.
bool KnownPosition(float x, float y) {
  return std::isfinite(x) && std::isfinite(y) && std::fabs(x) <= GRID_CORNER + 0.01 &&
         std::fabs(y) <= GRID_CORNER + 0.01;
}

}  // namespace

// Slots 0 to 3 are the party members and slot 4 is the charmed unit, or the summoned one if
// nothing is charmed. Without a player object the blips keep their earlier contents.
void MinimapUpdateBlips(MinimapPartyInfo blips[MINIMAP_NUM_BLIPS]) {
  YPARAMCHECK(blips, "blips");
  uint64_t    playerGuid = ClntObjMgrGetActivePlayer();
  CGObject_C* object     = playerGuid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, playerGuid) : nullptr;
  if (!object || !object->IsA(TYPE_PLAYER))
    return;
  CGPlayer_C* player = static_cast<CGPlayer_C*>(object);
  C3Vector    from(s_state.lastPos[0], s_state.lastPos[1], s_state.lastPos[2]);
  for (uint32_t i = 0; i < MINIMAP_NUM_BLIPS; ++i) {
    MinimapPartyInfo& blip = blips[i];
    uint64_t          guid = 0;
    if (i < 4) {
      guid = CGGameUI::GetPartyMemberGUID((int32_t)i);
    } else {
      guid = FieldGUID(player, UNIT_FIELD_CHARM);
      if (!guid)
        guid = FieldGUID(player, UNIT_FIELD_SUMMON);
    }
    CGObject_C* target = guid ? ClntObjMgrObjectPtr(__FILE__, __LINE__, guid) : nullptr;
    C3Vector    at;
    bool        known = false;
    // An object known to the client gives its own position. Otherwise a party member's position
    // comes from the party data, and only if the member is on the player's map.
    if (target) {
      target->GetPosition(&at);
      known = KnownPosition(at.x, at.y);
    } else if (i < 4 && guid) {
      const CGPartyMemberInfo* member = CGPartyFrame::GetPartyMemberInfo(guid);
      if (member && member->mapId == player->GetMapID() && KnownPosition(member->x, member->y)) {
        at    = C3Vector(member->x, member->y, member->z);
        known = true;
      }
    }
    if (!known || (i == 4 && !target)) {
      // Only the two flags are cleared. The other fields keep old values, so they mean something
      // only while a flag is set.
      blip.onMap = blip.distant = 0;
      continue;
    }
    blip.guid = guid;
    if (i == 4) {
      const char* name = target->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(target)->GetName() : nullptr;
      YStrCopy(blip.name, name ? name : "", sizeof blip.name);
    } else {
      // The name comes from the cache by guid, which also works for members without an object
      // here. If it is not cached, the blip's name is empty.
      const NameCache* cached = g_nameCache.GetRecord(guid, nullptr, nullptr, nullptr);
      YStrCopy(blip.name, cached ? cached->m_name : "", sizeof blip.name);
    }
    // Unlike the points of interest, blips use the radius of the current view, so indoors the cell
    // size counts.
    double r  = MinimapGetViewRadius();
    YPARAMCHECK(r > 0.0, "minimapVisRadius > 0.0f");
    double dx = (double)from.x - at.x, dy = (double)from.y - at.y;
    // Near blips get a position and far ones an angle. Exactly one of the two flags is set, and it
    // tells which value is current.
    if (std::sqrt(dx * dx + dy * dy) / r <= NEAR_FRACTION) {
      blip.onMap = 1, blip.distant = 0;
      blip.x = at.x, blip.y = at.y;
    } else {
      blip.onMap = 0, blip.distant = 1;
      blip.angle = MovementGetFacing(from, at);
    }
  }
}

// ---- life --------------------------------------------------------------------------------------------
int MinimapInitialize(int32_t mapId) {
  BuildPointList(mapId);
  s_state.outdoorZoom = ZoomFromVariable("minimapZoom");
  s_state.indoorZoom  = ZoomFromVariable("minimapInsideZoom");
  // Sent after both levels are set, so that scripts asking for the zoom get the new values.
  FrameScript_SignalEvent(EVENT_MINIMAP_UPDATE_ZOOM);
  MinimapLoadTextureIndex();
  return 1;
}

void MinimapShutdown() {
  // No real position equals this, so the first update after a restart cannot pass for unchanged.
  for (float& p : s_state.lastPos)
    p = FLT_MAX;
  s_state.lastMapId      = -1;
  s_state.lastUpperLeft  = {-1, -1};
  s_state.lastLowerRight = {-1, -1};
  s_state.lastMapObj     = 0;
  s_state.lastMapObjDef  = 0;
  s_state.lastGroup      = -1;
  s_state.flags    &= ~DIRTY_BIT;
  Index().Clear();
}

// ---- zoom ------------------------------------------------------------------------------------------
void MinimapSetZoom(uint32_t level) {
  if (level >= NUM_ZOOMS)
    level = NUM_ZOOMS - 1;
  // Only the level of the current surroundings changes; the other keeps its own value and its own
  // variable.
  uint32_t& zoom = s_state.indoor ? s_state.indoorZoom : s_state.outdoorZoom;
  if (zoom == level)
    return;
  zoom           = level;
  s_state.flags |= DIRTY_BIT;
  CVar* var      = CVarLookup(s_state.indoor ? "minimapInsideZoom" : "minimapZoom");
  // Without the variable the new level still applies, but it is not stored.
  if (!var)
    return;
  char text[16];
  YStrPrintf(text, sizeof text, "%d", (int)level);
  var->Set(text, true, false, false);
}

uint32_t MinimapGetZoom() { return s_state.indoor ? s_state.indoorZoom : s_state.outdoorZoom; }
uint32_t MinimapGetZoomLevels() { return NUM_ZOOMS; }

float MinimapGetViewRadius() {
  if (s_state.indoor)
    return s_indoorCellSize[s_state.indoorZoom];
  return (float)(s_chunksPerSizeAtZoom[s_state.outdoorZoom] * 0.5 * CHUNK_SIZE);
}

float MinimapGetViewRadiusChecked() {
  YPARAMCHECK(s_state.outdoorZoom < NUM_ZOOMS, "s_currentZoom < NUM_ZOOMS");
  return MinimapGetViewRadius();
}

int32_t MinimapGetMapId() { return s_state.lastMapId; }
// Area names are built from this id, and updates compare against it to notice a map change, so
// setting it affects both.
void    MinimapSetMapId(int32_t mapId) { s_state.lastMapId = mapId; }
bool    MinimapIsIndoors() { return s_state.indoor; }
bool    MinimapIsDirty() { return (s_state.flags & DIRTY_BIT) != 0; }
