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
// The slot's effect on the unit (attach point 4: standalone at position, or at the unit).
void UnitEffectPlaySlot    (uint32_t slot, const NQuillan::C3Vector* position, uint64_t guid, float facing,
                            float scale, int useAlternateModel);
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
