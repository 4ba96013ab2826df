// WorldHooks: the calls the world makes into modules above it. The client services send the
// area list's zone message (ClientServices::Send) and install that hook when they start; the zone
// debug map answers the chunks' debug colouring (ZoneDebugSameZone) and installs its hook with
// the map. Until a hook is installed a message is not sent and every point lies in the player's
// zone, as without a connection or a player. Main thread only, like the callers.
#pragma once

class CDataStore;

// ---- hooks -----------------------------------------------------------------------------------
typedef void (*WORLDSENDPROC)    (CDataStore* msg);
typedef bool (*WORLDSAMEZONEPROC)(float x, float y);

struct WORLDHOOKS {
  WORLDSENDPROC     ClientServicesSend;
  WORLDSAMEZONEPROC ZoneDebugSameZone;
};

// ---- interface -------------------------------------------------------------------------------
// Null removes a hook.
void              WorldSetClientServicesSend(WORLDSENDPROC proc);
void              WorldSetZoneDebugSameZone (WORLDSAMEZONEPROC proc);

// Written by the setters alone; read inline, so a hooked call costs one indirect call.
extern WORLDHOOKS g_worldHooks;

// The installed hooks; a hook that is not installed does nothing (send) or answers true.
inline const WORLDHOOKS& WorldHooks() { return g_worldHooks; }
