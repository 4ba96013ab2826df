// Effects of animation events: not built yet. The declarations are the owner's;
// Standins/UnitEffectsStandin.cpp records each call.
#pragma once

#include "Quillan/C3Vector.h"

// Plays a named sound at a world position; nothing for an empty name.
void PlayEffectSound       (const char* soundName, const NQuillan::C3Vector& position);
// Applies the camera shakes of the SpellEffectCameraShakes row whose decimal id is the text.
void PlayEffectCameraShakes(const char* argument, const NQuillan::C3Vector& position);
