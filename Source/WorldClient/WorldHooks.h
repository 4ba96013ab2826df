// WorldHooks: the calls the world makes into modules above it. The client services send the
// area list's zone message (ClientServices::Send) and install that hook when they start; the zone
// debug map answers the chunks' debug colouring (ZoneDebugSameZone) and installs its hook with
// the map; the world frame answers its active camera (CGWorldFrame::GetActiveCamera) and
// installs that hook at start-up. Until a hook is installed a message is not sent, every point
// lies in the player's zone and there is no camera, as without a connection, a player or a world
// frame. Main thread only, like the callers.
#pragma once

class CDataStore;
class CSimpleCamera;

// ---- hooks -----------------------------------------------------------------------------------
typedef void           (*WORLDSENDPROC)    (CDataStore* msg);
typedef bool           (*WORLDSAMEZONEPROC)(float x, float y);
typedef CSimpleCamera* (*WORLDCAMERAPROC)  ();   // null while there is no world frame

struct WORLDHOOKS {
  WORLDSENDPROC     ClientServicesSend;
  WORLDSAMEZONEPROC ZoneDebugSameZone;
  WORLDCAMERAPROC   ActiveCamera;
};

// ---- interface -------------------------------------------------------------------------------
// Null removes a hook.
void              WorldSetClientServicesSend(WORLDSENDPROC proc);
void              WorldSetZoneDebugSameZone (WORLDSAMEZONEPROC proc);
void              WorldSetActiveCamera      (WORLDCAMERAPROC proc);

// Written by the setters alone; read inline, so a hooked call costs one indirect call.
extern WORLDHOOKS g_worldHooks;

// The installed hooks; a hook that is not installed does nothing (send) or answers true (same
// zone) or null (camera).
inline const WORLDHOOKS& WorldHooks() { return g_worldHooks; }
