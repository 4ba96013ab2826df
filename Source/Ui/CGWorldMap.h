// CGWorldMap: the geometry of the world map window. It knows the continents (the WorldMapArea rows
// of area 0) with their rectangles on the world view, each continent's zones and the 128 x 128
// grid of its zone file, the shown view (world, continent or zone), the landmarks of that view,
// and the conversions between world positions and fractions of the shown map. The interface
// scripts draw the textures. Static state, built at interface start and freed at shutdown.
#pragma once

#include <cstdint>

constexpr uint32_t WORLDMAP_GRID       = 128;                        // zone file cells per side
constexpr uint32_t WORLDMAP_FILE_BYTES = WORLDMAP_GRID * WORLDMAP_GRID * 4;
constexpr uint32_t WORLDMAP_FUNCTIONS  = 13;

// What a zone file holds once its cells are read: 0 when the file is not one.
struct WorldMapZoneFile {
  uint32_t cells[WORLDMAP_GRID][WORLDMAP_GRID];   // row = y from the top, column = x
};

struct WorldMapLandmarkInfo {
  uint32_t rowId;   // AreaPOI or WorldSafeLocs row
  float    x;
  float    y;
  uint32_t kind;    // 0 point of interest, 1 safe location
};
static_assert(sizeof(WorldMapLandmarkInfo) == 16);

namespace CGWorldMap {
void        Initialize();
void        Shutdown();
void        RegisterScriptFunctions();
void        UnregisterScriptFunctions();

// Reads a zone file's bytes: false unless there are exactly WORLDMAP_FILE_BYTES of them.
bool        ReadZoneFile(const void* data, uint32_t size, WorldMapZoneFile* out);

// Continent -1 (or any index past the list) is the world view; a zone past the continent's list
// is its continent view. Rebuilds the landmarks and signals WORLD_MAP_UPDATE.
void        SetMapZoom(int32_t continent, int32_t zone);
void        SetMapToCurrentZone();
// (0, 0) when the position is not on the shown map.
void        WorldToMap(float worldX, float worldY, uint32_t mapId, float* mapX, float* mapY);
bool        MapToWorld(float mapX, float mapY, float* worldX, float* worldY, uint32_t* mapId);
// The WorldMapArea id under a point of the shown continent view; 0 on other views or none.
uint32_t    GetZoneAtPoint(float mapX, float mapY);
void        ProcessMapClick(float mapX, float mapY);

uint32_t    GetNumContinents();
uint32_t    GetContinentMapId(uint32_t continent);
uint32_t    GetNumZones(uint32_t continent);
uint32_t    GetZoneId(uint32_t continent, uint32_t zone);   // its WorldMapArea id
uint32_t    GetGridCell(uint32_t continent, uint32_t row, uint32_t column);
int32_t     GetCurrentContinent();   // -1 on the world view
int32_t     GetCurrentZone();        // -1 when no zone is shown
uint32_t    GetNumLandmarks();
const WorldMapLandmarkInfo* GetLandmark(uint32_t index);
}  // namespace CGWorldMap
