// Spells of the active player: not built yet. The declarations are the owner's; SpellStandin.cpp
// answers what tests set and records casts.
#pragma once

#include <cstdint>
#include <vector>

class CGItem_C;
class CGObject_C;
struct SpellRec;

// Starts casting spellId, started by item (null: by the player).
int      Spell_C_CastSpell      (int32_t spellId, CGItem_C* item);
// Aims the pending spell at the object.
void     Spell_C_TargetObject   (CGObject_C* object);
// Points of effect `effect` (0..2) of the spell at the caster's level.
void     Spell_C_GetEffectPoints(const SpellRec* spell, uint32_t effect, int32_t* minPoints, int32_t* maxPoints);
void     Spell_C_GetRange       (int32_t spellId, float* minRange, float* maxRange);
// The active player's known spells, in order.
uint32_t Spell_C_GetNumKnownSpells();
int32_t  Spell_C_GetKnownSpell  (uint32_t index);

// ---- the stand-in's answers, for tests --------------------------------------------------------
void     SpellStandinSetKnownSpells(const std::vector<int32_t>& spells);
void     SpellStandinSetPoints  (int32_t spellId, int32_t points);
void     SpellStandinSetRange   (int32_t spellId, float maxRange);
void     SpellStandinReset      ();
