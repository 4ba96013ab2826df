/*
 * Keeps a 256 by 256 grid of zone ids and tells the world code whether a point shares the active
 * player's zone. The message handler replaces the grid as a whole, and the zone test reads the
 * same static grid. Until a map arrives every cell is 0, so a point inside the map counts as the
 * player's zone.
 */
#include "Game/GameClient/ZoneDebug.h"

#include "Base/CDataStore.h"
#include "Object/ObjectClient/CGObject_C.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "QorServices/ClientServices.h"
#include "Services/SysMessage.h"
#include "WorldClient/WorldHooks.h"

#include <cmath>
#include <cstring>

namespace {

// Indexed [x][y], so the runs fill y fastest: the first 256 bytes are x cell 0.
uint8_t s_zoneIDMap[ZONEMAP_CELLS][ZONEMAP_CELLS];

constexpr uint32_t MAP_BYTES = ZONEMAP_CELLS * ZONEMAP_CELLS;

// Must pass before the cell conversions, as casting a NaN or an out-of-range float to an integer
// is undefined.
bool Inside(float c) { return std::isfinite(c) && std::fabs(c) <= ZONEMAP_EXTENT; }

// The query point: integer arithmetic on the truncated coordinate.
uint32_t PointCell(float c) { return (uint32_t)(((int32_t)c * 36 + 614400) / 4800); }

// The player: the same in floating point.
uint32_t PlayerCell(float c) { return (uint32_t)((c * 36.0f + 614400.0f) * 0.00020833334f); }

}  // namespace

void ZoneDebugInitialize() {
  memset(s_zoneIDMap, 0, sizeof s_zoneIDMap);
  ClientServices::SetMessageHandler(SMSG_ZONE_MAP, ZoneDebugHandleMessage, nullptr);
  WorldSetZoneDebugSameZone(ZoneDebugSameZone);
}

void ZoneDebugShutdown() {
  WorldSetZoneDebugSameZone(nullptr);
  ClientServices::ClearMessageHandler(SMSG_ZONE_MAP);
}

uint8_t ZoneDebugZoneAt(uint32_t xCell, uint32_t yCell) {
  return xCell < ZONEMAP_CELLS && yCell < ZONEMAP_CELLS ? s_zoneIDMap[xCell][yCell] : 0;
}

bool ZoneDebugSameZone(float x, float y) {
  uint64_t    guid   = ClntObjMgrGetActivePlayer();
  CGObject_C* player = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  if (!player)
    return true;
  NQuillan::C3Vector at;
  player->GetPosition(&at);
  if (!Inside(x) || !Inside(y) || !Inside(at.x) || !Inside(at.y))
    return false;
  uint32_t px = PlayerCell(at.x), py = PlayerCell(at.y);
  // A cell is 4800 / 36, about 133.3 units wide: x = 100 gives (3600 + 614400) / 4800 = cell 128.
  uint32_t qx = PointCell(x), qy = PointCell(y);
  if (px >= ZONEMAP_CELLS || py >= ZONEMAP_CELLS || qx >= ZONEMAP_CELLS || qy >= ZONEMAP_CELLS)
    return false;
  return s_zoneIDMap[qx][qy] == s_zoneIDMap[px][py];
}

// Decoded into a scratch map; installed only when the runs fill it exactly.
int ZoneDebugHandleMessage(void*, uint32_t, uint32_t, CDataStore* msg) {
  static uint8_t scratch[MAP_BYTES];
  uint32_t       next = 0;
  bool           ok   = !msg->IsRead();
  while (ok && !msg->IsRead()) {
    uint8_t  zone  = 0;
    uint32_t count = 0;
    msg->Get(zone).Get(count);
    // Compared with the room left, since next + count could wrap. With next at 65000, a run of 600
    // exceeds the 536 bytes left.
    if (!msg->IsValid() || count > MAP_BYTES - next) {
      ok = false;
      break;
    }
    memset(scratch + next, zone, count);
    next += count;
  }
  if (!ok || next != MAP_BYTES) {
    SysMessagePrintf(SYSMSG_ERROR, SYSMSG_OBJECTS, "ZONEIDMAPINVALID|%u", next);
    return 1;
  }
  memcpy(s_zoneIDMap, scratch, MAP_BYTES);
  return 1;
}
