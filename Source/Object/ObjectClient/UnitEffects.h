// Effects of animation events: not built yet. The declarations are the owner's;
// Standins/UnitEffectsStandin.cpp records each call.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

void UnitEffectsInitialize ();
void UnitEffectsShutdown   ();
// The world frame's step after the footprints: missiles moved and drawn, effects that loaded.
void UnitEffectsUpdate     (const NQuillan::C3Vector& cameraPosition);
// Empties the effects' pooled lists and stops their purge timer ("PurgeTimerHandler").
void UnitEffectsFreeNodePools();
// The unit's one-shot effect slot (mount: on its mount model); every effect node of the unit goes.
void UnitEffectPlaySlot    (uint64_t guid, uint32_t slot, int mount);
void UnitEffectRemoveAll   (uint64_t guid);
struct SpellVisualEffectNameRec;
class CGObject_C;
// A one-shot effect model at the object's attach point (below 12); owner the spell of an effect
// that lasts as long as a cast, 0 for impacts.
void UnitEffectAttach      (const SpellVisualEffectNameRec* row, CGObject_C* object, uint32_t attachPoint,
                            uint32_t owner, int removeAtEnd, int alternate);
// Plays a named sound at a world position; nothing for an empty name.
void PlayEffectSound       (const char* soundName, const NQuillan::C3Vector& position);
// Applies the camera shakes of the SpellEffectCameraShakes row whose decimal id is the text.
void PlayEffectCameraShakes(const char* argument, const NQuillan::C3Vector& position);

// A missile's launch: what the caster's release hands over (motion 1 runs along the ground; hit 0
// shows the miss reason on arrival).
struct UNITMISSILELAUNCH {
  CGObject_C*        caster         = nullptr;
  uint32_t           spell          = 0;
  uint64_t           target         = 0;
  NQuillan::C3Vector launchPosition = NQuillan::C3Vector(0.0f);
  NQuillan::C3Vector destination    = NQuillan::C3Vector(0.0f);
  float              speed          = 0.0f;
  uint32_t           itemDisplay    = 0;
  uint32_t           inventoryType  = 0;
  int32_t            effect         = 0;   // SpellVisualEffectName of the missile model
  int32_t            impactKit      = 0;
  uint32_t           motion         = 0;
  uint8_t            hit            = 1;
  uint32_t           missReason     = 0;
  int32_t            sound          = 0;
};
// Launches the missile; elapsedMs of its flight time have already gone by.
void UnitEffectAddMissile  (const UNITMISSILELAUNCH& launch, uint32_t elapsedMs);
// The effect id of a well-known unit effect slot (0..42; 0 the dead-unit effect).
int32_t UnitEffectGetSlotEffectId(uint32_t slot);
