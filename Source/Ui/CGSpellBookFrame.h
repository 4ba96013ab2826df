// The spell book: not built yet. The declarations are the owner's;
// Standins/CharacterWindowsStandin.cpp records each call.
#pragma once

#include <cstdint>

namespace CGSpellBookFrame {
// The highlight of the spell being cast; the book's cooldowns (SPELL_UPDATE_COOLDOWN).
void UpdateCurrentSpell();
void SignalCooldownUpdate();
// Marks the spell known and places it in the book (slot hint, announce); forgets it.
void AddSpell(int32_t spell, int32_t slotHint, int32_t announce);
void RemoveSpell(int32_t spell);
// Before the initial spells are added; a superseded spell in place; the pet's list; SPELLS_CHANGED.
void Reset();
void ReplaceSpell(int32_t oldSpell, int32_t newSpell);
void ClearPetSpells();
void AddPetSpell(int32_t spell);
void SignalSpellsChanged();
}  // namespace CGSpellBookFrame
