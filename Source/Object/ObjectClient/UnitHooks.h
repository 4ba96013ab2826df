// UnitHooks: the client timer service as the units reach it. The client sits above the object
// classes, so it installs its timer calls (ClientSetGuidTimer, ClientKillTimer) at start-up.
// Until then a unit timer is not armed (id 0) and a kill does nothing. Main thread only.
#pragma once

#include "Event/EvtApi.h"

#include <cstdint>

// ---- hooks -----------------------------------------------------------------------------------
struct UNITHOOKS {
  // One-shot timer that calls the handler with the GUID; 0 when none was armed.
  uint32_t (*SetGuidTimer)(uint32_t milliseconds, EvtGuidTimerFunc handler, uint64_t guid, void* param);
  void     (*KillTimer)   (uint32_t timerId, const void* handler, const char* timerName);
};

// ---- interface -------------------------------------------------------------------------------
// Null members keep their defaults; null restores every default.
void               UnitSetHooks(const UNITHOOKS* hooks);

// Written by UnitSetHooks alone; read inline.
extern UNITHOOKS   g_unitHooks;
inline const UNITHOOKS& UnitHooks() { return g_unitHooks; }
