// Owner: Source/Magic/Spell_C.cpp
#include "Magic/Spell_C.h"
#include "Standins/SpellStandinControl.h"
#include "Standins/Standins.h"

#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGObject_C.h"

#include <cinttypes>
#include <map>

namespace {
// Holds the answers tests have set, in one struct so that SpellStandinReset can drop them by
// assigning a fresh one. points and range are keyed by spell id; known keeps the order it was
// given in.
struct SPELLSTATE {
  std::vector<int32_t>       known;
  std::map<int32_t, int32_t> points;
  std::map<int32_t, float>   range;
};
SPELLSTATE& State() {
  static SPELLSTATE s_state;
  return s_state;
}
}  // namespace

int      g_spellStandinCastResult = 0;
uint64_t g_spellStandinItemGUID   = 0;

// Neither the known spells nor the range is checked, so an id no test has mentioned gets the same
// answer as a known one.
int Spell_C_CastSpell(uint32_t spellId, CGItem_C* item) {
  StandinsRecord("Spell_C_CastSpell(%u, 0x%016" PRIX64 ")", spellId, item ? item->GetGUID() : 0);
  return g_spellStandinCastResult;
}

void Spell_C_CancelSpell(int notify, int sendCancel, uint32_t reason) {
  StandinsRecord("Spell_C_CancelSpell(%d, %d, %u)", notify, sendCancel, reason);
}

uint64_t Spell_C_GetSpellItemGUID() { return g_spellStandinItemGUID; }
// No spell ever waits for a target.
uint32_t Spell_C_GetTargetingSpell() { return 0; }

void Spell_C_TargetObject(CGObject_C* object) {
  StandinsRecord("Spell_C_TargetObject(0x%016" PRIX64 ")", object ? object->GetGUID() : 0);
}

// Both outputs get the same number, so minimum and maximum are equal, and the effect index is
// ignored. With 40 points set for a spell, effects 0, 1 and 2 all answer 40 to 40. Either output
// may be null.
void Spell_C_GetEffectPoints(const SpellRec* spell, uint32_t, int32_t* minPoints, int32_t* maxPoints) {
  // A null spell becomes end(), so the one test below covers both "no spell" and "no points set";
  // each gives 0.
  auto it = spell ? State().points.find(spell->m_ID) : State().points.end();
  int32_t p = it != State().points.end() ? it->second : 0;
  if (minPoints)
    *minPoints = p;
  if (maxPoints)
    *maxPoints = p;
}

// Only the maximum can be set by a test; the minimum is 0 for every spell. An id without a range
// gets 0 for both.
void Spell_C_GetRange(int32_t spellId, float* minRange, float* maxRange) {
  auto it = State().range.find(spellId);
  if (minRange)
    *minRange = 0.0f;
  if (maxRange)
    *maxRange = it != State().range.end() ? it->second : 0.0f;
}

uint32_t Spell_C_GetNumKnownSpells() { return (uint32_t)State().known.size(); }
// An index past the end gives 0 instead of reading outside the vector: with three known spells,
// index 3 answers 0.
int32_t  Spell_C_GetKnownSpell(uint32_t index) { return index < State().known.size() ? State().known[index] : 0; }

void SpellStandinSetKnownSpells(const std::vector<int32_t>& spells) { State().known = spells; }
void SpellStandinSetPoints(int32_t spellId, int32_t points) { State().points[spellId] = points; }
void SpellStandinSetRange(int32_t spellId, float maxRange) { State().range[spellId] = maxRange; }
// Puts the maps, the known spells and both globals back to their starting values, so answers set
// by one test do not reach the next. The journal is not touched.
void SpellStandinReset() {
  State()                  = SPELLSTATE{};
  g_spellStandinCastResult = 0;
  g_spellStandinItemGUID   = 0;
}

// Has to agree with Spell_C_GetTargetingSpell, which also answers 0. Neither of the two leaves a
// journal line.
int  Spell_C_IsTargeting() { return 0; }
int  Spell_C_TargetLocation(const NQuillan::C3Vector&) {
  StandinsRecord("Spell_C_TargetLocation");
  return 0;
}
void Spell_C_CancelTargeting() { StandinsRecord("Spell_C_CancelTargeting"); }
void Spell_C_Initialize() { StandinsRecord("Spell_C_Initialize"); }
void Spell_C_Shutdown() { StandinsRecord("Spell_C_Shutdown"); }
uint64_t Spell_C_GetPendingTarget() {
  StandinsRecord("Spell_C_GetPendingTarget");
  return 0;
}
