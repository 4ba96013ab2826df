// Spell visuals: not built yet. The declarations are the owner's;
// Standins/SpellVisualsStandin.cpp records each call.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

void SpellVisualsInitAnimNames();
void SpellVisualsShutdown();
// The world frame's per-frame update, after the world time is set, and its render.
void SpellVisualsUpdate(float elapsed);
void SpellVisualsRender();

// ---- the area visuals of dynamic objects ----------------------------------------------------------
struct SpellVisualKitRec;
struct CSpellVisual;

// The area model of a spell visual kit at a position; released with SpellVisualRelease.
CSpellVisual* SpellVisualCreateAreaModel(const NQuillan::C3Vector& position, uint32_t spellId,
                                         const SpellVisualKitRec* kit);
void          SpellVisualRelease        (CSpellVisual* visual);
