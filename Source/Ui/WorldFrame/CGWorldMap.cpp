/*
 * Drives the world map window: which view is shown (world, one continent or one zone), which
 * landmarks lie on it, and what the pointer or a click lands on. Initialize builds the continent
 * list from the client tables and one grid file per continent, and every later lookup indexes that
 * list. The shown view is a pair of indices shared by the whole code; SetMapZoom changes it,
 * rebuilds the landmarks and then signals scripts to redraw. WorldToMap and MapToWorld convert
 * between world coordinates and fractions of the shown view, so their results depend on the
 * current selection. The Script_ functions expose all this to Lua with indices that start at 1,
 * while the C++ side counts from 0.
 */
#include "Ui/CGWorldMap.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/ClientDB.h"
#include "Event/EvtApi.h"
#include "FrameScript/FrameScript.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Os/Time.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGScriptEvents.h"
#include "Ui/GameUIHooks.h"
#include "Ui/PartyFrame.h"
#include "Ui/ScriptArgs.h"
#include "YErr.h"
#include "Services/SysMessage.h"
#include "YFile2.h"
#include "YStr.h"
#include "stpl.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t EVENT_WORLD_MAP_UPDATE = 349;
constexpr uint32_t EVENT_CLOSE_WORLD_MAP  = 356;
constexpr uint32_t MSG_WORLD_TELEPORT     = 8;
constexpr uint32_t KEY_CTRL               = 1;
// Both bits must be set for a point of interest to be listed. The world view also asks for 0x10,
// so flags of 0xC show on a continent but not on the world.
constexpr uint32_t POI_SHOWN              = 0x4 | 0x8;
constexpr uint32_t POI_WORLD_VIEW         = 0x10;
constexpr uint32_t SAFELOC_TEXTURE        = 6;
constexpr float    LANDMARK_EPSILON       = 2.3841858e-07f;
// 32 tiles of 533.33 units: tile numbers count from one corner of the map, and world coordinate 0
// lies at tile 32.
constexpr float    WORLD_CENTRE           = 17066.666f;
constexpr float    TILE_UNITS             = 33.333332f * 16;
constexpr float    TILE_WORLD             = 533.3333f;
constexpr float    WORLD_WIDTH_TILES      = 62.625f;
constexpr float    WORLD_HEIGHT_TILES     = 41.75f;
constexpr float    INV_WORLD_WIDTH        = 0.015968064f;   // 1 / 62.625
constexpr float    INV_WORLD_HEIGHT       = 0.023952097f;   // 1 / 41.75
// The world view spans 62.625 by 41.75 tiles centred on tile 32, so its left edge is at tile 32 -
// 31.3125 = 0.6875 and its top edge at 32 - 20.875 = 11.125. Adding these negative offsets turns a
// tile number into a distance from that edge.
constexpr float    WORLD_X_OFFSET         = -0.6875f;
constexpr float    WORLD_Y_OFFSET         = -11.125f;
constexpr float    WORLD_Y_SCALE          = 2.994012e-05f;    // 1 / 33400
constexpr float    WORLD_X_SCALE          = 4.4910183e-05f;   // 1 / 22266.67
constexpr int32_t  MAP_WIDTH_PIXELS       = 1002;

// One continent that can be opened, built once by Initialize. A position in zones is the zone
// index used by SetMapZoom and, plus one, by scripts, so the order must stay put while the list
// lives.
struct WorldMapContinentInfo {
  uint32_t              mapId   = 0;
  uint32_t              areaRow = 0;
  std::vector<uint32_t> zones;
  // Each cell holds the WorldMapArea row id of a zone, or 0 where no zone key matched; the file's
  // raw area keys are replaced while loading.
  std::vector<uint32_t> grid;   // WORLDMAP_GRID x WORLDMAP_GRID, row-major
  // World-view rectangle as fractions of the view's width and height; it stays all zero if the map
  // has no continent row.
  float                 top = 0, left = 0, bottom = 0, right = 0;
};

std::vector<WorldMapContinentInfo>   s_continents;
TYGrowableArray<WorldMapLandmarkInfo> s_landmarks;
// Selection: -1 for the continent means the world view, -1 for the zone means the whole continent.
// A zone is set only together with a valid continent, and ShownArea indexes both without checking
// again.
int32_t                              s_continent = -1;
int32_t                              s_zone      = -1;

// Map id is an ordinary column of this table, so the row is found by a linear search; the first
// match wins and null means the map has no place on the world view.
const WorldMapContinentRec* ContinentRec(uint32_t mapId) {
  for (int32_t i = 0; i < g_worldMapContinentDB.GetNumRecords(); ++i) {
    const WorldMapContinentRec* row = g_worldMapContinentDB.GetRecordByIndex(i);
    if ((uint32_t)row->m_MapID == mapId)
      return row;
  }
  return nullptr;
}

// The area row of the shown view: the zone's, else the continent's; null on the world view.
const WorldMapAreaRec* ShownArea() {
  if (s_continent < 0)
    return nullptr;
  const WorldMapContinentInfo& c = s_continents[s_continent];
  return g_worldMapAreaDB.GetRecord((int32_t)(s_zone >= 0 ? c.zones[s_zone] : c.areaRow));
}

// Tile numbers with both ends included, so a span is right - left + 1 tiles: 30 to 33 covers four.
struct BOUNDS {
  int32_t left, right, top, bottom;
};
BOUNDS Bounds(const WorldMapAreaRec* row) { return {row->m_Bounds[0], row->m_Bounds[1], row->m_Bounds[2], row->m_Bounds[3]}; }

// The first continent whose world-view rectangle holds the point; -1 for none.
int32_t ContinentAt(float x, float y) {
  for (size_t i = 0; i < s_continents.size(); ++i) {
    const WorldMapContinentInfo& c = s_continents[i];
    if (c.left <= x && x <= c.right && c.top <= y && y <= c.bottom)
      return (int32_t)i;
  }
  return -1;
}

// WorldToMap reports a point outside the shown view as exactly 0,0, and such points are dropped
// here. The selection must already be set, because the conversion depends on it.
void AddLandmark(uint32_t rowId, float worldX, float worldY, uint32_t mapId, uint32_t kind) {
  float x = 0, y = 0;
  CGWorldMap::WorldToMap(worldX, worldY, mapId, &x, &y);
  if (std::fabs(x) >= LANDMARK_EPSILON || std::fabs(y) >= LANDMARK_EPSILON)
    *s_landmarks.New() = WorldMapLandmarkInfo{rowId, x, y, kind};
}

// Zone views list the safe locations; the world and continent views list flagged points of
// interest. Rows are not filtered by map here, as the conversion in AddLandmark rejects those that
// belong elsewhere.
void BuildLandmarks() {
  s_landmarks.SetCount(0);
  if (s_zone < 0) {
    uint32_t need = POI_SHOWN | (s_continent < 0 ? POI_WORLD_VIEW : 0);
    for (int32_t i = 0; i < g_areaPOIDB.GetNumRecords(); ++i) {
      const AreaPOIRec* poi = g_areaPOIDB.GetRecordByIndex(i);
      if (((uint32_t)poi->m_Flags & need) == need)
        AddLandmark((uint32_t)poi->m_ID, poi->m_Pos[0], poi->m_Pos[1], (uint32_t)poi->m_ContinentID, 0);
    }
  } else {
    for (int32_t i = 0; i < g_worldSafeLocsDB.GetNumRecords(); ++i) {
      const WorldSafeLocsRec* loc = g_worldSafeLocsDB.GetRecordByIndex(i);
      AddLandmark((uint32_t)loc->m_ID, loc->m_X, loc->m_Y, (uint32_t)loc->m_MapID, 1);
    }
  }
}

// The safe location's height is stored in its fourth column.
float SafeLocZ(const WorldSafeLocsRec* loc) {
  float z;
  memcpy(&z, &loc->m_Column4, sizeof z);
  return z;
}

// The next power of two at or above n (n > 0).
uint32_t PowerOfTwoAtOrAbove(uint32_t n) {
  uint32_t p = 1;
  while (p < n)
    p <<= 1;
  return p;
}

// A height with its lowest 8 bits rounded up to a power of two (668 -> 768, 512 -> 512).
uint32_t TextureHeight(uint32_t h) {
  uint32_t low = h & 0xFF;
  return low ? (h & ~0xFFu) + PowerOfTwoAtOrAbove(low) : h;
}

// ---- script functions ------------------------------------------------------------------------------
int Script_GetMapContinents(lua_State* L) {
  for (const WorldMapContinentInfo& c : s_continents) {
    const MapRec* map = g_mapDB.GetRecord((int32_t)c.mapId);
    if (map)
      lua_pushstring(L, map->m_MapName.Get());
    else
      lua_pushnil(L);
  }
  return (int)s_continents.size();
}

// A bad continent index returns no values at all. Within a valid one, a nil holds the place of a
// zone without a name row, keeping positions in step with SetMapZoom.
int Script_GetMapZones(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetMapZones(continentIndex)");
  uint32_t continent;
  if (!ScriptArgIndex(L, 1, (uint32_t)s_continents.size(), &continent))
    return 0;
  const std::vector<uint32_t>& zones = s_continents[continent].zones;
  for (uint32_t id : zones) {
    const WorldMapAreaRec* zone = g_worldMapAreaDB.GetRecord((int32_t)id);
    const AreaTableRec*    area = zone ? g_areaTableDB.GetRecord(zone->m_AreaID) : nullptr;
    if (area)
      lua_pushstring(L, area->m_AreaName.Get());
    else
      lua_pushnil(L);
  }
  return (int)zones.size();
}

int Script_SetMapZoom(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: SetMapZoom(continentIndex [,zoneIndex])");
  // A missing zone argument becomes -1, the whole continent. A script's 0 also ends up as -1, so
  // SetMapZoom(0) selects the world view.
  int32_t zone = lua_isnumber(L, 2) ? ScriptArgInt(L, 2) - 1 : -1;
  CGWorldMap::SetMapZoom(ScriptArgInt(L, 1) - 1, zone);
  return 0;
}

int Script_SetMapToCurrentZone(lua_State*) {
  CGWorldMap::SetMapToCurrentZone();
  return 0;
}

int Script_GetMapInfo(lua_State* L) {
  const WorldMapAreaRec* area = ShownArea();
  if (!area) {
    lua_pushnil(L);
    lua_pushnumber(L, 0);
    lua_pushnumber(L, 0);
    return 3;
  }
  BOUNDS  b = Bounds(area);
  // Widened to 64 bits before subtracting, so extreme bounds cannot overflow. The height keeps the
  // tile proportions at a width of 1002: 3 by 2 tiles give 1002 * 2 / 3 = 668, which TextureHeight
  // then pads to 768.
  int64_t w = (int64_t)b.right - b.left + 1, h = (int64_t)b.bottom - b.top + 1;
  // A degenerate row has no height.
  uint32_t height = w > 0 && h > 0 ? (uint32_t)(MAP_WIDTH_PIXELS * h / w) : 0;
  lua_pushstring(L, area->m_AreaName ? area->m_AreaName : "");
  lua_pushnumber(L, height);
  lua_pushnumber(L, TextureHeight(height));
  return 3;
}

int Script_GetCurrentMapContinent(lua_State* L) {
  // The world view's -1 reads as 0 in scripts.
  lua_pushnumber(L, s_continent + 1);
  return 1;
}

int Script_GetCurrentMapZone(lua_State* L) {
  lua_pushnumber(L, s_zone + 1);
  return 1;
}

int Script_ProcessMapClick(lua_State* L) {
  if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
    FrameScript_Error("Usage: ProcessMapClick(x, y)");
  CGWorldMap::ProcessMapClick((float)lua_tonumber(L, 1), (float)lua_tonumber(L, 2));
  return 0;
}

// The shared answer for nothing under the pointer: two nils in place of the names and zeros for
// the numbers.
int PushNoHighlight(lua_State* L) {
  lua_pushnil(L);
  lua_pushnil(L);
  for (int i = 0; i < 5; ++i)
    lua_pushnumber(L, 0);
  return 7;
}

// On a hit it pushes the display name, the area name used for art, the used fraction of the
// texture in each direction, then width, height, left and top as fractions of the shown view. The
// world view highlights continents, a continent view highlights zones, and a zone view highlights
// nothing.
int Script_UpdateMapHighlight(lua_State* L) {
  if (!lua_isnumber(L, 1) || !lua_isnumber(L, 2))
    FrameScript_Error("Usage: UpdateMapHighlight(x, y)");
  float x = (float)lua_tonumber(L, 1), y = (float)lua_tonumber(L, 2);
  if (s_continent < 0) {
    int32_t index = ContinentAt(x, y);
    if (index < 0)
      return PushNoHighlight(L);
    const WorldMapContinentInfo& c    = s_continents[index];
    const WorldMapAreaRec*       area = g_worldMapAreaDB.GetRecord((int32_t)c.areaRow);
    const WorldMapContinentRec*  rec  = ContinentRec(c.mapId);
    if (!area || !rec)
      return PushNoHighlight(L);
    float w = (float)((int64_t)rec->m_BoundsX[1] - rec->m_BoundsX[0] + 1);
    float h = (float)((int64_t)rec->m_BoundsY[1] - rec->m_BoundsY[0] + 1);
    if (w <= 0 || h <= 0)
      return PushNoHighlight(L);
    const MapRec* map = g_mapDB.GetRecord((int32_t)c.mapId);
    if (map)
      lua_pushstring(L, map->m_MapName.Get());
    else
      lua_pushnil(L);
    lua_pushstring(L, area->m_AreaName ? area->m_AreaName : "");
    // The longer side fills its texture direction and the shorter one takes its share: 20 by 10
    // tiles give 1.0 and 0.5.
    lua_pushnumber(L, h < w ? 1.0f : w / h);
    lua_pushnumber(L, h < w ? h / w : 1.0f);
    lua_pushnumber(L, w * INV_WORLD_WIDTH);
    lua_pushnumber(L, h * INV_WORLD_HEIGHT);
    // Same left and top as the hit rectangle computed in Initialize; change both together, or the
    // highlight will drift from the area that triggers it.
    lua_pushnumber(L, ((float)rec->m_BoundsX[0] + rec->m_Offset[0] + WORLD_X_OFFSET) * INV_WORLD_WIDTH);
    lua_pushnumber(L, ((float)rec->m_BoundsY[0] + rec->m_Offset[1] + WORLD_Y_OFFSET) * INV_WORLD_HEIGHT);
    return 8;
  }
  if (s_zone >= 0)
    return PushNoHighlight(L);
  // The grid cell under the point is itself the row id of the zone's area.
  const WorldMapAreaRec* zone = g_worldMapAreaDB.GetRecord((int32_t)CGWorldMap::GetZoneAtPoint(x, y));
  const WorldMapAreaRec* own  = g_worldMapAreaDB.GetRecord((int32_t)s_continents[s_continent].areaRow);
  if (!zone || !own)
    return PushNoHighlight(L);
  BOUNDS  z = Bounds(zone), c = Bounds(own);
  int64_t w = (int64_t)z.right - z.left + 1, h = (int64_t)z.bottom - z.top + 1;
  int64_t cw = (int64_t)c.right - c.left + 1, ch = (int64_t)c.bottom - c.top + 1;
  if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0)
    return PushNoHighlight(L);
  // p is the height that goes with a width of 128, and P the padded texture height it is measured
  // against. For 4 by 3 tiles, p = 128 * 3 / 4 = 96 and P = 128, so the fraction pushed below is
  // 0.75.
  int64_t p = 128 * h / w, l = p % 256, P = p;
  if (l) {
    P = PowerOfTwoAtOrAbove((uint32_t)l);
    if (p > 256)
      P += 256 * (p / 256 + 1);
  }
  const AreaTableRec* area = g_areaTableDB.GetRecord(zone->m_AreaID);
  if (area)
    lua_pushstring(L, area->m_AreaName.Get());
  else
    lua_pushnil(L);
  lua_pushstring(L, zone->m_AreaName ? zone->m_AreaName : "");
  lua_pushnumber(L, 1);
  // p is 0 when the zone is more than 128 times wider than high, and the test avoids dividing by
  // zero then.
  lua_pushnumber(L, P ? (double)p / (double)P : 0.0);
  lua_pushnumber(L, (float)w / (float)cw);
  lua_pushnumber(L, (float)h / (float)ch);
  // Zone and continent bounds count the same tiles, so the difference is the zone's offset inside
  // the continent: left 30 in a continent that starts at 20 and is 40 wide gives 0.25.
  lua_pushnumber(L, (float)(z.left - c.left) / (float)cw);
  lua_pushnumber(L, (float)(z.top - c.top) / (float)ch);
  return 8;
}

void PushPosition(lua_State* L, float x, float y) {
  lua_pushnumber(L, x);
  lua_pushnumber(L, y);
}

// Units known to the object manager give their live position; others fall back to the position
// kept for party members. An unknown unit, or one outside the shown view, yields 0,0.
int Script_GetPlayerMapPosition(lua_State* L) {
  if (!lua_isstring(L, 1))
    FrameScript_Error("Usage: GetPlayerMapPosition(\"player\")");
  uint64_t    guid   = CGScriptEvents::GetUnitGUID(lua_tostring(L, 1));
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  float       x = 0, y = 0;
  if (CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr) {
    NQuillan::C3Vector position;
    object->GetPosition(&position);
    // The object's position is paired with the active player's map id; with no active player the
    // map is unknown and the result stays 0,0.
    if (player)
      CGWorldMap::WorldToMap(position.x, position.y, player->GetMapID(), &x, &y);
  } else if (const CGPartyMemberInfo* member = guid ? CGPartyFrame::GetPartyMemberInfo(guid) : nullptr) {
    CGWorldMap::WorldToMap(member->x, member->y, member->mapId, &x, &y);
  }
  PushPosition(L, x, y);
  return 2;
}

// The player code keeps no bind position yet: the bind point is never on the map.
int Script_GetBoundMapPosition(lua_State* L) {
  PushPosition(L, 0, 0);
  return 2;
}

int Script_GetNumMapLandmarks(lua_State* L) {
  lua_pushnumber(L, s_landmarks.Count());
  return 1;
}

int Script_GetMapLandmarkInfo(lua_State* L) {
  if (!lua_isnumber(L, 1))
    FrameScript_Error("Usage: GetMapLandmarkInfo(index)");
  uint32_t                    index;
  // Kind 0 means rowId refers to the points of interest, any other kind to the safe locations,
  // matching what BuildLandmarks stores.
  const WorldMapLandmarkInfo* mark = ScriptArgIndex(L, 1, s_landmarks.Count(), &index) ? &s_landmarks[index] : nullptr;
  const char*                 name = nullptr;
  uint32_t                    texture = 0;
  bool                        found   = false;
  if (mark && mark->kind == 0) {
    if (const AreaPOIRec* poi = g_areaPOIDB.GetRecord((int32_t)mark->rowId)) {
      name    = poi->m_Name.Get();
      texture = (uint32_t)poi->m_Icon;
      found   = true;
    }
  } else if (mark) {
    if (const WorldSafeLocsRec* loc = g_worldSafeLocsDB.GetRecord((int32_t)mark->rowId)) {
      name    = loc->m_AreaName.Get();
      texture = SAFELOC_TEXTURE;
      found   = true;
    }
  }
  // A bad index leaves mark null and found false, so this return also guards the use of mark
  // below.
  if (!found) {
    lua_pushnil(L);
    for (int i = 0; i < 3; ++i)
      lua_pushnumber(L, 0);
    return 4;
  }
  lua_pushstring(L, name ? name : "");
  lua_pushnumber(L, texture);
  PushPosition(L, mark->x, mark->y);
  return 4;
}

struct FUNCTIONROW {
  const char*   name;
  lua_CFunction function;
};
// Derives the script name and the handler from one word: ROW(GetMapInfo) gives "GetMapInfo" and
// Script_GetMapInfo.
#define ROW(name) {#name, Script_##name}
// WORLDMAP_FUNCTIONS must equal the number of rows. A larger value would leave null entries at the
// end, which the registration loops would pass on.
const FUNCTIONROW s_functions[WORLDMAP_FUNCTIONS] = {
    ROW(GetMapContinents),      ROW(GetMapZones),          ROW(SetMapZoom),
    ROW(SetMapToCurrentZone),   ROW(GetMapInfo),           ROW(GetCurrentMapContinent),
    ROW(GetCurrentMapZone),     ROW(ProcessMapClick),      ROW(UpdateMapHighlight),
    ROW(GetPlayerMapPosition),  ROW(GetBoundMapPosition),  ROW(GetNumMapLandmarks),
    ROW(GetMapLandmarkInfo),
};
#undef ROW

}  // namespace

// ---- interface ---------------------------------------------------------------------------------------
bool CGWorldMap::ReadZoneFile(const void* data, uint32_t size, WorldMapZoneFile* out) {
  if (!data || size != WORLDMAP_FILE_BYTES)
    return false;
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  for (uint32_t row = 0; row < WORLDMAP_GRID; ++row)
    for (uint32_t column = 0; column < WORLDMAP_GRID; ++column) {
      const uint8_t* b = bytes + 4 * (row * WORLDMAP_GRID + column);
      out->cells[row][column] = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    }
  return true;
}

// Rebuilds everything from the tables, so these must be loaded first. A continent whose grid file
// is missing or has the wrong size is skipped, which means a continent index is a position in this
// list and not a table row.
void CGWorldMap::Initialize() {
  // Clearing first lets a repeated call start afresh instead of adding each continent twice.
  Shutdown();
  // One heap buffer serves every continent in turn. The loop below leaves an iteration only with
  // continue, so the delete after it is always reached.
  WorldMapZoneFile* file = new WorldMapZoneFile;
  for (int32_t i = 0; i < g_worldMapAreaDB.GetNumRecords(); ++i) {
    const WorldMapAreaRec* row = g_worldMapAreaDB.GetRecordByIndex(i);
    // A row with area 0 stands for a whole continent; the rows of the same map with an area are
    // its zones.
    if (row->m_AreaID != 0)
      continue;
    WorldMapContinentInfo c;
    c.mapId   = (uint32_t)row->m_MapID;
    c.areaRow = (uint32_t)row->m_ID;
    // The zones, and the area key each one answers to (the first row of a key wins).
    std::vector<std::pair<uint32_t, uint32_t>> keys;
    for (int32_t j = 0; j < g_worldMapAreaDB.GetNumRecords(); ++j) {
      const WorldMapAreaRec* zone = g_worldMapAreaDB.GetRecordByIndex(j);
      if (zone->m_AreaID == 0 || zone->m_MapID != row->m_MapID)
        continue;
      c.zones.push_back((uint32_t)zone->m_ID);
      const AreaTableRec* area = g_areaTableDB.GetRecord(zone->m_AreaID);
      // A zone whose area row is missing or names another map stays selectable by index but gets
      // no key, so no keyed grid cell leads to it.
      if (area && area->m_ContinentID == row->m_MapID)
        keys.emplace_back((uint32_t)area->m_AreaNumber, (uint32_t)zone->m_ID);
    }
    if (const WorldMapContinentRec* rec = ContinentRec(c.mapId)) {
      // Example with no row offset and tiles 20 to 40: left is (20 - 0.6875) / 62.625 = 0.308 and
      // right is (40 - 0.6875 + 1) / 62.625 = 0.644. The added 1 takes in the whole last tile.
      float ox = rec->m_Offset[0] + WORLD_X_OFFSET, oy = rec->m_Offset[1] + WORLD_Y_OFFSET;
      c.left   = ((float)rec->m_BoundsX[0] + ox) * INV_WORLD_WIDTH;
      c.right  = ((float)rec->m_BoundsX[1] + ox + 1) * INV_WORLD_WIDTH;
      c.top    = ((float)rec->m_BoundsY[0] + oy) * INV_WORLD_HEIGHT;
      c.bottom = ((float)rec->m_BoundsY[1] + oy + 1) * INV_WORLD_HEIGHT;
    }
    char path[260];
    YStrPrintf(path, sizeof path, "Interface\\WorldMap\\%s.zmp", row->m_AreaName ? row->m_AreaName : "");
    void*    data = nullptr;
    uint32_t size = 0;
    if (!YFileLoadFile(path, &data, &size, 1, nullptr) || !data)
      continue;
    bool ok = ReadZoneFile(data, size, file);
    // Released before the result is tested, so the buffer is freed on both outcomes; the cells
    // have been copied by then.
    YFileUnloadFile(data);
    if (!ok) {
      SysMessagePrintf(SYSMSG_WARNING, SYSMSG_UI, "World map: %s holds %u bytes, not %u; its continent is left out", path,
                       size, WORLDMAP_FILE_BYTES);
      continue;
    }
    c.grid.resize(WORLDMAP_GRID * WORLDMAP_GRID);
    // Remembers the last key looked up, so a run of equal cells costs one search. Starting at 0 is
    // sound because a zero key never reaches the comparison.
    uint32_t lastKey = 0, lastId = 0;
    for (uint32_t r = 0; r < WORLDMAP_GRID; ++r)
      for (uint32_t col = 0; col < WORLDMAP_GRID; ++col) {
        // A cell with any of its upper 16 bits set carries an area key, which is swapped for the
        // zone's row id, or 0 if no zone has that key. A cell with those bits clear is kept as it
        // is.
        uint32_t cell = file->cells[r][col], key = cell & 0xFFFF0000u;
        if (key) {
          if (key != lastKey) {
            lastKey = key;
            lastId  = 0;
            for (const auto& [k, id] : keys)
              if (k == key) {
                lastId = id;
                break;
              }
          }
          cell = lastId;
        }
        c.grid[r * WORLDMAP_GRID + col] = cell;
      }
    s_continents.push_back(std::move(c));
  }
  delete file;
  s_landmarks.Reserve(16, 0);
}

void CGWorldMap::Shutdown() {
  s_continents.clear();
  s_continents.shrink_to_fit();
  s_landmarks.Clear();
  // The selection has to go with the list, since ShownArea and others index s_continents with it
  // unchecked.
  s_continent = -1;
  s_zone      = -1;
}

void CGWorldMap::RegisterScriptFunctions() {
  for (const FUNCTIONROW& row : s_functions)
    FrameScript_RegisterFunction(row.name, row.function);
}

void CGWorldMap::UnregisterScriptFunctions() {
  for (const FUNCTIONROW& row : s_functions)
    FrameScript_UnregisterFunction(row.name);
}

// Every change of view goes through here. An unknown continent falls back to the world view and an
// unknown zone to the whole continent, so the stored pair is always valid.
void CGWorldMap::SetMapZoom(int32_t continent, int32_t zone) {
  if (continent >= 0 && (size_t)continent < s_continents.size()) {
    s_continent = continent;
    s_zone      = zone >= 0 && (size_t)zone < s_continents[continent].zones.size() ? zone : -1;
  } else {
    s_continent = -1;
    s_zone      = -1;
  }
  // Runs after the selection is stored, because landmark positions are computed for the shown
  // view, and before the event, so that handlers read the new list.
  BuildLandmarks();
  CGScriptEvents::SignalEvent(EVENT_WORLD_MAP_UPDATE);
}

// Falls back step by step: the player's zone if the continent lists it, else the continent, else
// the world view when there is no player or the map is not listed.
void CGWorldMap::SetMapToCurrentZone() {
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  if (!player)
    return SetMapZoom(-1, -1);
  uint32_t mapId = player->GetMapID();
  for (size_t i = 0; i < s_continents.size(); ++i) {
    if (s_continents[i].mapId != mapId)
      continue;
    const std::vector<uint32_t>& zones = s_continents[i].zones;
    uint32_t                     area  = CGGameUI::GetAreaId();
    for (size_t z = 0; z < zones.size(); ++z) {
      const WorldMapAreaRec* row = g_worldMapAreaDB.GetRecord((int32_t)zones[z]);
      if (row && (uint32_t)row->m_AreaID == area)
        return SetMapZoom((int32_t)i, (int32_t)z);
    }
    return SetMapZoom((int32_t)i, -1);
  }
  SetMapZoom(-1, -1);
}

// World Y runs along the map's x and world X along its y, both reversed, so larger world values
// lie further left and up. A result of 0,0 means not shown: no continent row, another continent
// selected, or a point outside the view.
void CGWorldMap::WorldToMap(float worldX, float worldY, uint32_t mapId, float* mapX, float* mapY) {
  *mapX = *mapY = 0;
  const WorldMapContinentRec* rec = ContinentRec(mapId);
  if (!rec)
    return;
  // The world view is not clamped to 0..1. With no offset, world Y 3340 gives x = 0.5 - 3340 /
  // 33400 = 0.4.
  if (s_continent < 0) {
    *mapX = (rec->m_Offset[0] * INV_WORLD_WIDTH + 0.5f) - worldY * WORLD_Y_SCALE;
    *mapY = (rec->m_Offset[1] * INV_WORLD_HEIGHT + 0.5f) - worldX * WORLD_X_SCALE;
    return;
  }
  if (s_continents[s_continent].mapId != mapId)
    return;
  const WorldMapAreaRec* area = ShownArea();
  if (!area)
    return;
  BOUNDS b = Bounds(area);
  // a and bb are the world Y of the right and left edges, c and d the world X of the bottom and
  // top edges. For tiles 30 to 33, bb = 1066.67 and a = -1066.67, so world Y 533.33 gives x = 1 -
  // 1600 / 2133.33 = 0.25, one tile in from the left.
  float  a = WORLD_CENTRE - (float)(b.right + 1) * TILE_UNITS, bb = WORLD_CENTRE - (float)b.left * TILE_UNITS;
  float  c = WORLD_CENTRE - (float)(b.bottom + 1) * TILE_UNITS, d = WORLD_CENTRE - (float)b.top * TILE_UNITS;
  // A degenerate row (right < left, or no span) shows nothing.
  if (!(bb - a > 0) || !(d - c > 0))
    return;
  float x = 1 - (worldY - a) / (bb - a), y = 1 - (worldX - c) / (d - c);
  if (x < 0 || x > 1 || y < 0 || y > 1)
    return;
  *mapX = x;
  *mapY = y;
}

// The inverse of WorldToMap for the shown view. It returns false with the outputs unwritten when
// the world view has no continent at the point or the area row is missing.
bool CGWorldMap::MapToWorld(float mapX, float mapY, float* worldX, float* worldY, uint32_t* mapId) {
  if (s_continent < 0) {
    int32_t index = ContinentAt(mapX, mapY);
    const WorldMapContinentRec* rec = index >= 0 ? ContinentRec(s_continents[index].mapId) : nullptr;
    if (!rec)
      return false;
    *worldX = (rec->m_Offset[1] - (mapY - 0.5f) * WORLD_HEIGHT_TILES) * TILE_WORLD;
    *worldY = (rec->m_Offset[0] - (mapX - 0.5f) * WORLD_WIDTH_TILES) * TILE_WORLD;
    *mapId  = (uint32_t)rec->m_MapID;
    return true;
  }
  const WorldMapAreaRec* area = ShownArea();
  if (!area)
    return false;
  // The fraction becomes a tile number, then a distance from tile 32: tiles 30 to 33 at 0.25 give
  // tile 31, which is one tile or 533.33 units. Fractions outside 0..1 are not rejected and run
  // past the edges.
  BOUNDS b = Bounds(area);
  *worldX = (32 - ((float)(b.bottom - b.top + 1) * mapY + (float)b.top)) * TILE_WORLD;
  *worldY = (32 - ((float)(b.right - b.left + 1) * mapX + (float)b.left)) * TILE_WORLD;
  *mapId  = s_continents[s_continent].mapId;
  return true;
}

// Answers only on a continent view; elsewhere, and where no zone lies, the result is 0. Otherwise
// it is a WorldMapArea row id, not an index into zones.
uint32_t CGWorldMap::GetZoneAtPoint(float mapX, float mapY) {
  if (s_continent < 0 || s_zone >= 0)
    return 0;
  const WorldMapContinentInfo& c   = s_continents[s_continent];
  const WorldMapAreaRec*       own = g_worldMapAreaDB.GetRecord((int32_t)c.areaRow);
  if (!own || c.grid.empty())
    return 0;
  BOUNDS b = Bounds(own);
  // NaN is replaced explicitly because fmax and fmin would return the other operand, quietly
  // turning it into an edge.
  float  x = std::isnan(mapX) ? 0 : std::fmin(std::fmax(mapX, 0.0f), 1.0f);
  float  y = std::isnan(mapY) ? 0 : std::fmin(std::fmax(mapY, 0.0f), 1.0f);
  // The grid has two cells per tile. With tiles 30 to 33, x = 0.5 gives column 2 * (30 + 2) = 64,
  // while x = 1 gives 68 and is pulled back to 67, the last cell of tile 33.
  double column = std::trunc(2.0 * ((double)b.left + x * ((double)b.right - b.left + 1)));
  double row    = std::trunc(2.0 * ((double)b.top + y * ((double)b.bottom - b.top + 1)));
  // The right and bottom edges fall one past the continent's last cell; the grid bounds the rest.
  column = std::fmin(column, 2.0 * b.right + 1);
  row    = std::fmin(row, 2.0 * b.bottom + 1);
  // Table bounds may lie outside the grid, so this last clamp keeps the array index in range and
  // makes the casts to unsigned valid.
  column = std::fmin(std::fmax(column, 0.0), WORLDMAP_GRID - 1);
  row    = std::fmin(std::fmax(row, 0.0), WORLDMAP_GRID - 1);
  return c.grid[(uint32_t)row * WORLDMAP_GRID + (uint32_t)column];
}

// A plain click goes one level deeper: world to continent, continent to zone. With the control key
// held, or on a zone view, it instead asks the server to move the player to the safe location
// nearest the point and closes the map.
void CGWorldMap::ProcessMapClick(float mapX, float mapY) {
  if (EventIsKeyDown(KEY_CTRL) || s_zone >= 0) {
    float    worldX, worldY;
    uint32_t mapId;
    if (!MapToWorld(mapX, mapY, &worldX, &worldY, &mapId))
      return;
    const WorldSafeLocsRec* nearest = nullptr;
    float                   best    = 0;
    for (int32_t i = 0; i < g_worldSafeLocsDB.GetNumRecords(); ++i) {
      const WorldSafeLocsRec* loc = g_worldSafeLocsDB.GetRecordByIndex(i);
      if ((uint32_t)loc->m_MapID != mapId)
        continue;
      // Squared distance is enough for comparing, and height is ignored. On a tie the earlier row
      // stays.
      float dx = loc->m_X - worldX, dy = loc->m_Y - worldY, d = dx * dx + dy * dy;
      if (!nearest || d < best) {
        nearest = loc;
        best    = d;
      }
    }
    if (!nearest)
      return;
    CDataStore msg;
    // The order of the fields and the widths set by the casts form the message layout: type, time,
    // map as one byte, x, y, z and a zero word. Finalize must follow the last Put and precede
    // Send.
    msg.Put(MSG_WORLD_TELEPORT).Put((uint32_t)OsGetAsyncTimeMs()).Put((uint8_t)nearest->m_MapID);
    msg.Put(nearest->m_X).Put(nearest->m_Y).Put(SafeLocZ(nearest)).Put((uint32_t)0);
    msg.Finalize();
    GameUIHooks().Send(&msg);
    CGScriptEvents::SignalEvent(EVENT_CLOSE_WORLD_MAP);
    return;
  }
  if (s_continent < 0) {
    int32_t index = ContinentAt(mapX, mapY);
    if (index >= 0)
      SetMapZoom(index, -1);
    return;
  }
  uint32_t zone = GetZoneAtPoint(mapX, mapY);
  if (!zone)
    return;
  // SetMapZoom takes an index, so the row id is looked up in the list; an id not listed there
  // leaves the view unchanged.
  const std::vector<uint32_t>& zones = s_continents[s_continent].zones;
  for (size_t z = 0; z < zones.size(); ++z)
    if (zones[z] == zone)
      return SetMapZoom(s_continent, (int32_t)z);
}

uint32_t CGWorldMap::GetNumContinents() { return (uint32_t)s_continents.size(); }
// Here and in the getters below, an index out of range yields 0 instead of reading past the list.
uint32_t CGWorldMap::GetContinentMapId(uint32_t c) { return c < s_continents.size() ? s_continents[c].mapId : 0; }
uint32_t CGWorldMap::GetNumZones(uint32_t c) { return c < s_continents.size() ? (uint32_t)s_continents[c].zones.size() : 0; }
uint32_t CGWorldMap::GetZoneId(uint32_t c, uint32_t z) {
  return c < s_continents.size() && z < s_continents[c].zones.size() ? s_continents[c].zones[z] : 0;
}
uint32_t CGWorldMap::GetGridCell(uint32_t c, uint32_t row, uint32_t column) {
  if (c >= s_continents.size() || row >= WORLDMAP_GRID || column >= WORLDMAP_GRID || s_continents[c].grid.empty())
    return 0;
  return s_continents[c].grid[row * WORLDMAP_GRID + column];
}
int32_t  CGWorldMap::GetCurrentContinent() { return s_continent; }
int32_t  CGWorldMap::GetCurrentZone() { return s_zone; }
uint32_t CGWorldMap::GetNumLandmarks() { return s_landmarks.Count(); }
// The pointer refers into the landmark array, which is refilled on each change of view, so it
// should not be kept across SetMapZoom or Shutdown.
const WorldMapLandmarkInfo* CGWorldMap::GetLandmark(uint32_t index) {
  return index < s_landmarks.Count() ? &s_landmarks[index] : nullptr;
}
