// UnitHooks: the client timer service and the NPC messages as the units reach them. The client
// sits above the object classes, so it installs its calls (ClientSetGuidTimer, ClientKillTimer,
// NpcInitialize, NpcShutdown) at start-up. Until then a unit timer is not armed (id 0), a kill
// does nothing, the NPC messages are not started and no weapon has a trail. Main thread only.
#pragma once

#include "Event/EvtApi.h"
#include "Model/Model.h"
#include "Quillan/CImVector.h"
#include "Quillan/C3Vector.h"

#include <cstdint>

// ---- hooks -----------------------------------------------------------------------------------
struct UNITHOOKS {
  // One-shot timer that calls the handler with the GUID; 0 when none was armed.
  uint32_t (*SetGuidTimer)(uint32_t milliseconds, EvtGuidTimerFunc handler, uint64_t guid, void* param);
  void     (*KillTimer)   (uint32_t timerId, const void* handler, const char* timerName);
  // The NPC messages' handlers, started and stopped with the unit system.
  void     (*NpcInitialize)();
  void     (*NpcShutdown) ();
  // The name module's floating name of a unit and its world texts (null: none is made).
  void*    (*NameCreate)        (uint64_t guid);
  void     (*NameRelease)       (void* name);
  void     (*NameUpdateColor)   (void* name);
  void     (*NameUpdateText)    (void* name);
  // ownColor: the type's own colour instead of color.
  void     (*NameAddWorldText)  (void* name, uint32_t type, const char* text, uint32_t color, int ownColor);
  void     (*NameSetPivot)      (void* name, const NQuillan::C3Vector& pivot);
  void     (*NameUpdateWorldText)(void* name);   // by the time since its last advance
  // The name module's current render mode (IsNameShown's argument).
  uint32_t (*NameGetRenderMode) ();
  // The weapon trails' trail of an attached weapon model (null: none), its end, and a swing of a
  // colour for duration ms with an alpha step per draw.
  void*    (*TrailCreate)       (HMODEL model);
  void     (*TrailDestroy)      (void* trail);
  void     (*TrailStartSwing)   (void* trail, const NQuillan::CImVector& color, int32_t fadeRate, uint32_t duration);
};

// ---- interface -------------------------------------------------------------------------------
// Null members keep their defaults; null restores every default.
void               UnitSetHooks(const UNITHOOKS* hooks);

// Written by UnitSetHooks alone; read inline.
extern UNITHOOKS   g_unitHooks;
inline const UNITHOOKS& UnitHooks() { return g_unitHooks; }
