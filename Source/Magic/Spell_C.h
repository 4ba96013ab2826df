// Spells of the active player: not built yet. The declarations are the owner's;
// Standins/SpellStandin.cpp records each call and refuses a cast.
#pragma once

#include <cstdint>

class CGItem_C;
class CGObject_C;
struct SpellRec;

// Starts casting spellId, started by item (null: by the player); nonzero when the cast was sent
// or targeting began, 0 when it was refused.
int      Spell_C_CastSpell      (uint32_t spellId, CGItem_C* item);
// Leaves targeting or cancels the spell being cast: notify 0 signals a stop, else a failure with
// the reason; sendCancel tells the server.
void     Spell_C_CancelSpell    (int notify, int sendCancel, uint32_t reason);
// The GUID of the item that started the spell in progress, 0 when none.
uint64_t Spell_C_GetSpellItemGUID();
// Aims the pending spell at the object.
void     Spell_C_TargetObject   (CGObject_C* object);
// Points of effect `effect` (0..2) of the spell at the caster's level.
void     Spell_C_GetEffectPoints(const SpellRec* spell, uint32_t effect, int32_t* minPoints, int32_t* maxPoints);
void     Spell_C_GetRange       (int32_t spellId, float* minRange, float* maxRange);
// The active player's known spells, in order.
uint32_t Spell_C_GetNumKnownSpells();
int32_t  Spell_C_GetKnownSpell  (uint32_t index);
