// Owner: Source/Magic/Spell_C.cpp
#include "Standins/SpellCastStandin.h"
#include "Standins/Standins.h"

#include "Object/ObjectClient/CGItem_C.h"

#include <cinttypes>

uint64_t g_spellStandinItemGUID;
int      g_spellStandinCastResult = 1;

// Item GUIDs are journalled as 16 hex digits, all zero for no item. The spell id has no influence
// on the answer, which is whatever g_spellStandinCastResult holds at that moment.
int Spell_C_CastSpell(uint32_t spellId, CGItem_C* item) {
  StandinsRecord("Spell_C_CastSpell(%u, 0x%016" PRIX64 ")", spellId, item ? item->GetGUID() : 0);
  return g_spellStandinCastResult;
}

void Spell_C_CancelSpell(int flag, int unused, uint32_t reason) {
  StandinsRecord("Spell_C_CancelSpell(%d, %d, %u)", flag, unused, reason);
}

uint64_t Spell_C_GetSpellItemGUID() { return g_spellStandinItemGUID; }
