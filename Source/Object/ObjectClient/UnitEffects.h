// Effects of animation events: not built yet. The declarations are the owner's;
// Standins/UnitEffectsStandin.cpp records each call.
#pragma once

#include "Quillan/C3Vector.h"

void UnitEffectsInitialize ();
void UnitEffectsShutdown   ();
// The world frame's step after the footprints: missiles moved and drawn, effects that loaded.
void UnitEffectsUpdate     (const NQuillan::C3Vector& cameraPosition);
// Empties the effects' pooled lists and stops their purge timer ("PurgeTimerHandler").
void UnitEffectsFreeNodePools();
// The unit's one-shot effect slot (mount: on its mount model); every effect node of the unit goes.
void UnitEffectPlaySlot    (uint64_t guid, uint32_t slot, int mount);
void UnitEffectRemoveAll   (uint64_t guid);
// Plays a named sound at a world position; nothing for an empty name.
void PlayEffectSound       (const char* soundName, const NQuillan::C3Vector& position);
// Applies the camera shakes of the SpellEffectCameraShakes row whose decimal id is the text.
void PlayEffectCameraShakes(const char* argument, const NQuillan::C3Vector& position);
