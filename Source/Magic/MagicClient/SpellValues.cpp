#include "Magic/MagicClient/SpellValues.h"

#include "DB/DBClient/ClientDB.h"
#include "Magic/MagicClient/MagicClientInt.h"

#include <cmath>

namespace {

// Spell and game data values meet in 32-bit arithmetic that wraps: done unsigned, read signed.
int32_t Add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
int32_t Mul32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }

// Truncation towards zero through a 64-bit integer, whose low word is the answer; a value
// outside the 64-bit range (or not a number) gives that conversion's indefinite value, low word 0.
int32_t Trunc32(double x) {
  if (!(std::fabs(x) < 9223372036854775808.0))
    return 0;
  return (int32_t)(uint32_t)(uint64_t)(int64_t)x;
}

// The unit whose level the spell's numbers use: the active player, or its pet.
CGUnit_C* SpellCaster(int32_t pet) {
  CGPlayer_C* player = SpellActivePlayer();
  if (!player || !pet)
    return player;
  uint64_t guid = player->UnitGUID(UF_CHARM);
  if (!guid)
    guid = player->UnitGUID(UF_SUMMON);
  return SpellFindUnit(guid);
}

double UnitReach(const CGUnit_C* unit) {
  return (double)SpellUnitFloat(unit, SPELL_UF_WEAPONREACH) + (double)SpellUnitFloat(unit, SPELL_UF_COMBATREACH);
}

}  // namespace

uint32_t Spell_C_GetCasterLevel(int32_t spellId, int32_t pet) {
  CGUnit_C* caster = SpellCaster(pet);
  if (!caster)
    return 0;
  int32_t skill = caster->GetSpellLevelValue(g_spellDB.GetRecord(spellId));
  return skill > 0 ? (uint32_t)skill / 5 : 0;
}

int32_t Spell_C_GetPowerCost(int32_t spellId, int32_t pet) {
  const SpellRec* spell = g_spellDB.GetRecord(spellId);
  if (!spell)
    return -1;
  if (spell->m_ManaCostPercentage && !pet) {
    if (CGPlayer_C* player = SpellActivePlayer()) {
      // 0.01 as the single-precision constant it was: just below 0.01, so 10 % of 100 is 9.
      double cost = (double)spell->m_ManaCostPercentage * (double)0.01f *
                    (double)(int32_t)player->PlayerWord(SPELL_PF_BASE_MANA);
      return Trunc32(cost);
    }
  }
  // Most rows cost no more per level: the caster's level is looked up only when it counts.
  if (!spell->m_ManaCostPerLevel)
    return spell->m_ManaCost;
  return Add32(spell->m_ManaCost, Mul32(spell->m_ManaCostPerLevel, (int32_t)Spell_C_GetCasterLevel(spellId, pet)));
}

int32_t Spell_C_GetPowerCostPerSecond(int32_t spellId, int32_t pet) {
  const SpellRec* spell = g_spellDB.GetRecord(spellId);
  if (!spell)
    return -1;
  return Add32(spell->m_ManaPerSecond,
               Mul32(spell->m_ManaPerSecondPerLevel, (int32_t)Spell_C_GetCasterLevel(spellId, pet)));
}

int32_t Spell_C_GetCastTime(int32_t spellId, int32_t pet) {
  const SpellRec* spell = g_spellDB.GetRecord(spellId);
  if (!spell)
    return 0;
  const SpellCastTimesRec* times = g_spellCastTimesDB.GetRecord(spell->m_CastingTimeIndex);
  if (!times)
    return 0;
  int32_t t = Add32(times->m_Base, Mul32(times->m_PerLevel, (int32_t)Spell_C_GetCasterLevel(spellId, pet)));
  return t > times->m_Minimum ? t : times->m_Minimum;
}

void Spell_C_GetEffectPoints(const SpellRec* spell, uint32_t effect, int32_t* minPoints, int32_t* maxPoints,
                             uint32_t level, int32_t pet) {
  if (minPoints)
    *minPoints = 0;
  if (maxPoints)
    *maxPoints = 0;
  if (!spell || effect >= SPELL_NUM_EFFECTS)
    return;
  int32_t l = (int32_t)(level ? level : Spell_C_GetCasterLevel(spell->m_ID, pet));
  if (spell->m_SpellLevel > 0)
    l = Add32(l, (int32_t)(0u - (uint32_t)spell->m_SpellLevel));
  if (l < 0)
    l = 0;
  double  x = (double)l * (double)spell->m_EffectRealPointsPerLevel[effect];
  int32_t a = Trunc32(x);
  // Rounded to single precision first, then half up.
  double  f = (double)(float)x;
  double  lo = std::floor(f);
  int32_t b = Trunc32(f - lo < 0.5 ? lo : std::ceil(f));
  int32_t sides = spell->m_EffectDieSides[effect];
  int32_t dice  = spell->m_EffectBaseDice[effect];
  int32_t perL  = spell->m_EffectDicePerLevel[effect];
  int32_t base  = spell->m_EffectBasePoints[effect];
  if (minPoints)
    *minPoints = Add32(Add32(Add32(dice, Mul32(perL, l)), a), base);
  if (maxPoints)
    *maxPoints = Add32(Add32(Add32(Mul32(sides, dice), Mul32(Mul32(sides, l), perL)), b), base);
}

namespace {

// (minimum, maximum) of the spell in yards; (0, 0) without its rows.
void SpellRange(int32_t spellId, float* lo, float* hi) {
  *lo = *hi = 0.0f;
  const SpellRec*      spell = g_spellDB.GetRecord(spellId);
  const SpellRangeRec* range = spell ? g_spellRangeDB.GetRecord(spell->m_RangeIndex) : nullptr;
  if (!range)
    return;
  if (spell->m_Attributes & SPELL_ATTR_ON_NEXT_SWING) {
    *hi = SPELL_ON_NEXT_SWING_RANGE;
    return;
  }
  if (!(range->m_Flags & SPELL_RANGE_FLAG_MELEE)) {
    *lo = range->m_RangeMin;
    *hi = range->m_RangeMax;
    return;
  }
  CGPlayer_C* player = SpellActivePlayer();
  if (!player)
    return;
  // Without a melee victim the row's maximum stands in for the victim's reach.
  const CGUnit_C* victim = SpellFindUnit(player->m_attackTarget);
  double theirs = victim ? UnitReach(victim) : (double)range->m_RangeMax;
  *hi = (float)(UnitReach(player) + theirs + (double)SPELL_MELEE_RANGE_BONUS);
}

}  // namespace

void Spell_C_GetSpellRange(int32_t spellId, float* minRange, float* maxRange) {
  float lo, hi;
  SpellRange(spellId, &lo, &hi);
  if (minRange)
    *minRange = lo;
  if (maxRange)
    *maxRange = hi;
}

uint32_t Spell_C_GetPowerDisplayScale(int32_t powerType) {
  // Rage is kept in tenths; health (-2), mana, focus, energy and anything else show as they are.
  return powerType == 1 ? 10 : 1;
}

bool SpellHasAuraEffect(const SpellRec* spell) {
  if (!spell)
    return false;
  for (uint32_t i = 0; i < SPELL_NUM_EFFECTS; ++i)
    if (spell->m_Effect[i] == SPELL_EFFECT_APPLY_AURA || spell->m_Effect[i] == SPELL_EFFECT_APPLY_AREA_AURA)
      return true;
  return false;
}
