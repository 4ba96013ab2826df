/*
 * Keeps each entry of g_worldHooks callable: the table starts with harmless defaults, and a setter
 * given null puts the default back, so callers need no null check.
 */
#include "WorldClient/WorldHooks.h"

namespace {

void NoSend(CDataStore*) {}
bool SameZone(float, float) { return true; }
CSimpleCamera* NoCamera() { return nullptr; }

}  // namespace

WORLDHOOKS g_worldHooks = {NoSend, SameZone, NoCamera};

void WorldSetClientServicesSend(WORLDSENDPROC proc) {
  g_worldHooks.ClientServicesSend = proc ? proc : NoSend;
}

void WorldSetZoneDebugSameZone(WORLDSAMEZONEPROC proc) {
  g_worldHooks.ZoneDebugSameZone = proc ? proc : SameZone;
}

void WorldSetActiveCamera(WORLDCAMERAPROC proc) {
  g_worldHooks.ActiveCamera = proc ? proc : NoCamera;
}
