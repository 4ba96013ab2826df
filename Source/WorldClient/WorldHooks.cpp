#include "WorldClient/WorldHooks.h"

namespace {

void NoSend(CDataStore*) {}
bool SameZone(float, float) { return true; }

}  // namespace

WORLDHOOKS g_worldHooks = {NoSend, SameZone};

void WorldSetClientServicesSend(WORLDSENDPROC proc) {
  g_worldHooks.ClientServicesSend = proc ? proc : NoSend;
}

void WorldSetZoneDebugSameZone(WORLDSAMEZONEPROC proc) {
  g_worldHooks.ZoneDebugSameZone = proc ? proc : SameZone;
}
