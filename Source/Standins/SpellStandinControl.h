// The spell stand-in's answers, for tests (Magic/Spell_C.h declares the owner's functions).
#pragma once

#include "Magic/Spell_C.h"

#include <cstdint>
#include <vector>

// What a cast answers (0 unless a test says otherwise: nothing can be cast before spells exist)
// and the item of the spell in progress.
extern int      g_spellStandinCastResult;
extern uint64_t g_spellStandinItemGUID;
void     SpellStandinSetKnownSpells(const std::vector<int32_t>& spells);
void     SpellStandinSetPoints  (int32_t spellId, int32_t points);
void     SpellStandinSetRange   (int32_t spellId, float maxRange);
void     SpellStandinReset      ();
