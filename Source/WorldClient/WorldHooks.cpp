#include "WorldClient/WorldHooks.h"

namespace {

void NoSend(CDataStore*) {}
bool SameZone(float, float) { return true; }

WORLDHOOKS s_hooks = {NoSend, SameZone};

}  // namespace

void WorldSetClientServicesSend(WORLDSENDPROC proc) { s_hooks.ClientServicesSend = proc ? proc : NoSend; }

void WorldSetZoneDebugSameZone(WORLDSAMEZONEPROC proc) { s_hooks.ZoneDebugSameZone = proc ? proc : SameZone; }

const WORLDHOOKS& WorldHooks() { return s_hooks; }
