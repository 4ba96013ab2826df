// Spell values: a spell's numbers as they apply to the active player (or the pet) now: caster
// level, power costs, cast time, effect points, range and how a power value is shown. Pure
// reads of the spell's rows and the caster's fields; nothing is sent or stored.
#pragma once

#include <cstdint>

struct SpellRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SPELL_NUM_EFFECTS            = 3;
constexpr uint32_t SPELL_ATTR_ON_NEXT_SWING     = 0x0404;   // SpellRec field 4
constexpr int32_t  SPELL_RANGE_FLAG_MELEE       = 0x1;      // SpellRange field 3
constexpr float    SPELL_ON_NEXT_SWING_RANGE    = 100.0f;
constexpr float    SPELL_MELEE_RANGE_BONUS      = 1.3333334f;   // 4/3 yards
constexpr int32_t  SPELL_POWER_HEALTH           = -2;
constexpr int32_t  SPELL_EFFECT_APPLY_AURA      = 6;
constexpr int32_t  SPELL_EFFECT_APPLY_AREA_AURA = 35;

// ---- values ----------------------------------------------------------------------------------
// The caster's skill for the spell / 5: the active player, or with `pet` its charmed unit
// (else its summon). 0 without a caster.
uint32_t Spell_C_GetCasterLevel       (int32_t spellId, int32_t pet);
// Base + per level x caster level, or a percentage of the player's base mana; -1 without a row.
int32_t  Spell_C_GetPowerCost         (int32_t spellId, int32_t pet);
int32_t  Spell_C_GetPowerCostPerSecond(int32_t spellId, int32_t pet);
// Base + per level x caster level, never below the row's minimum; 0 without a row.
int32_t  Spell_C_GetCastTime          (int32_t spellId, int32_t pet);
// The points of effect 0..2 at `level` (0: the caster level); both 0 without a row or for
// another effect index.
void     Spell_C_GetEffectPoints      (const SpellRec* spell, uint32_t effect, int32_t* minPoints,
                                       int32_t* maxPoints, uint32_t level, int32_t pet);
// Yards; both 0 without a row or range row.
void     Spell_C_GetSpellRange        (int32_t spellId, float* minRange, float* maxRange);
// The divisor of a power value as shown: 10 for rage (1), else 1.
uint32_t Spell_C_GetPowerDisplayScale (int32_t powerType);
// Whether one of the three effects applies an aura (6) or an area aura (35).
bool     SpellHasAuraEffect           (const SpellRec* spell);
