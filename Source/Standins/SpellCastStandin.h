// Casting spells: not built yet. The declarations are the owner's; SpellCastStandin.cpp records
// each call.
#pragma once

#include <cstdint>

class CGItem_C;

// Starts casting the spell, for the item when one is given; nonzero when the cast started.
int      Spell_C_CastSpell  (uint32_t spellId, CGItem_C* item);
// (flag, 0, reason): cancels spell targeting or the spell being cast.
void     Spell_C_CancelSpell(int flag, int unused, uint32_t reason);
// The GUID of the item that started the spell in progress, 0 when none.
uint64_t Spell_C_GetSpellItemGUID();

// ---- the stand-in's state, for tests -----------------------------------------------------------
extern uint64_t g_spellStandinItemGUID;
extern int      g_spellStandinCastResult;   // 1 unless a test says otherwise
