// Owner: Source/Object/ObjectClient/PlayerMessages_C.cpp
// The active player's known spells, as the spell-list message leaves them.
#include "Standins/KnownSpellsStandin.h"
#include "Standins/Standins.h"

namespace {
std::vector<int32_t>& Known() {
  static std::vector<int32_t> s_known;
  return s_known;
}
}  // namespace

void KnownSpellsStandinSet(const std::vector<int32_t>& spells) { Known() = spells; }
void KnownSpellsStandinReset() { Known().clear(); }

uint32_t Spell_C_GetNumKnownSpells() { return (uint32_t)Known().size(); }
int32_t  Spell_C_GetKnownSpell(uint32_t index) { return index < Known().size() ? Known()[index] : 0; }
