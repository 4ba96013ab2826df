// Unit names over heads: not built yet. The declarations are the owner's;
// Standins/WorldEffectsStandin.cpp records each call.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

typedef struct PLAYERNAME* HPLAYERNAME;

void        PlayerNameInitialize();
void        PlayerNameShutdown();
// A unit's floating name; null when none is made.
HPLAYERNAME PlayerNameCreate(uint64_t guid);
void        PlayerNameRelease(HPLAYERNAME name);
void        PlayerNameUpdateColor(HPLAYERNAME name);
void        PlayerNameUpdateText(HPLAYERNAME name);
// A floating world text of the type (0 damage, 1 absorb, 2 critical, 4 miss, 5 experience) in the
// colour, or in the type's own colour.
void        PlayerNameAddWorldText(HPLAYERNAME name, uint32_t type, const char* text, uint32_t color, int ownColor);
void        PlayerNameSetPivot(HPLAYERNAME name, const NQuillan::C3Vector& pivot);
void        PlayerNameUpdateWorldText(HPLAYERNAME name, float elapsedSeconds);
// The world frame's frame: a new frame begins, the names not drawn in it are hidden, all are drawn.
void        PlayerNameNextFrame();
// The render mode the names are drawn in (the units' IsNameShown reads it).
uint32_t    PlayerNameGetRenderMode();
void        PlayerNameHideUndrawn();
void        PlayerNameRenderAll();
// The players' names over heads shown (the name plates' switch turns them off).
void        PlayerNameSetEnabled(int enabled);
