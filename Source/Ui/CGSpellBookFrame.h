// The spell book: not built yet. The declarations are the owner's;
// Standins/CharacterWindowsStandin.cpp records each call.
#pragma once

namespace CGSpellBookFrame {
// The highlight of the spell being cast; the book's cooldowns (SPELL_UPDATE_COOLDOWN).
void UpdateCurrentSpell();
void SignalCooldownUpdate();
}  // namespace CGSpellBookFrame
