// AreaList: the areas of AreaTable.dbc indexed by (map id, zone, subzone), their names, and the
// player's current area: each frame the zone texts, music, ambience and sound environment follow
// the area outdoors or the map-object group indoors, and the server hears of each new outdoor
// area (message 485). Built on entering the world, torn down on leaving it. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstddef>
#include <cstdint>

class CMapEntity;
struct AreaTableRec;

constexpr uint32_t AREALIST_MAX_SLOTS    = 8192;
constexpr uint32_t MSG_ZONEUPDATE        = 485;
constexpr uint32_t AREALIST_PREFS_MS     = 2000;

// Values an entry takes from its record, or from its nearest parent that has them (the first five).
enum : uint32_t {
  AREAV_AMBIENCE1, AREAV_AMBIENCE2, AREAV_ZONEMUSIC, AREAV_PREF1, AREAV_PREF2, AREAV_INTROSOUND, AREAV_INTROPRIORITY,
  AREAV_COUNT
};

struct AREAHASHOBJECT {
  uint32_t              hashValue;       // the zone
  int32_t               mapId;
  int32_t               zone;
  int32_t               subzone;
  const AreaTableRec*   rec;
  int32_t               values[AREAV_COUNT];
  const AREAHASHOBJECT* parent;          // (map id, zone, 0) for a subzone
};

void                  AreaListInitialize  ();
void                  AreaListShutdown    ();
const AREAHASHOBJECT* AreaListFind        (int32_t mapId, int32_t zone, int32_t subzone);
// The localized name, with ", " and the zone's name for a subzone when withZone; at most size - 1
// bytes and always terminated. False without a buffer, an entry or its record.
bool                  AreaListGetAreaName (int32_t mapId, int32_t zone, int32_t subzone, char* buffer, size_t size,
                                           bool withZone);
void                  AreaListUpdate      (const NQuillan::C3Vector& position, int32_t mapId, CMapEntity* entity);
bool                  AreaListTestAreaFlag(CMapEntity* entity, int32_t mapId, const NQuillan::C3Vector& position);
// The area ids of the last update's outdoor area: its zone and subzone (a zone alone gives
// subzone 0, an unknown area 0 and 0).
void                  AreaListCurrentIds  (uint32_t* zoneId, uint32_t* subZoneId);
// The slots the index was grown to (tests).
uint32_t              AreaListSlotCount   ();
