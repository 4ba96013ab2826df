// SoundHooks: what game sound asks of the modules above it (the object manager, the units, the
// world, the pre-game screens and the game clock). The client installs them at start-up, before
// SoundInterfaceInitialize; a hook that is not installed answers "none" (no object, no player,
// no liquid, outdoors, daytime, the pre-game screens down). Main thread only.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CGObject_C;
class CMapEntity;
struct ItemGroupSoundsRec;

// ---- hooks -----------------------------------------------------------------------------------
struct SOUNDHOOKS {
  // objects
  CGObject_C*               (*ObjectPtr)         (uint64_t guid);        // null when not in view
  uint64_t                  (*ActivePlayer)      ();                     // 0 without one
  uint64_t                  (*ObjectGUID)        (CGObject_C* object);
  uint32_t                  (*ObjectTypeMask)    (CGObject_C* object);
  void                      (*ObjectPosition)    (CGObject_C* object, NQuillan::C3Vector* position);
  CMapEntity*               (*ObjectEntity)      (CGObject_C* object);   // its world entity or null
  uint32_t                  (*UnitBytes0)        (CGObject_C* unit);     // the unit word at byte 112
  const ItemGroupSoundsRec* (*ItemGroupSounds)   (CGObject_C* item);     // the item's cached row
  void                      (*UnitPlayLoopSound) (CGObject_C* unit, uint32_t entry);
  void                      (*PlayerPlayVocal)   (CGObject_C* player, uint32_t category);
  // world
  uint32_t                  (*WorldGetAreaId)    (float x, float y);
  uint32_t                  (*WorldCameraLiquid) ();                     // 15: none
  bool                      (*WorldIsEntityInMapObj)(CMapEntity* entity);
  bool                      (*WorldMapObjFileName)(CMapEntity* entity, const char** name);
  const char*               (*WorldCameraGroupName)();                   // "" outdoors
  bool                      (*WorldQueryLiquidSounds)(CMapEntity* entity, uint32_t slots[9], float radius,
                                                  float* offsets);
  // pre-game screens
  int                       (*GlueIsInitialized) ();
  int                       (*GlueIsSuspended)   ();
  // game clock: minutes since midnight, -1 while unknown
  int32_t                   (*GameMinuteOfDay)   ();
};

// ---- interface -------------------------------------------------------------------------------
// Null members keep their defaults; null restores every default.
void              SoundSetHooks(const SOUNDHOOKS* hooks);

// Written by SoundSetHooks alone; read inline.
extern SOUNDHOOKS g_soundHooks;
inline const SOUNDHOOKS& SoundHooks() { return g_soundHooks; }
