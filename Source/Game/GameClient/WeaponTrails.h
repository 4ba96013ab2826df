// Weapon trails: not built yet. The declarations are the owner's;
// Standins/WorldEffectsStandin.cpp records each call.
#pragma once

void WeaponTrailsInitialize();
void WeaponTrailsShutdown();
