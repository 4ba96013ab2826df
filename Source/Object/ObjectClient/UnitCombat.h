// The combat messages' round record and the constants shared by their reader (UnitCombat_C.cpp)
// and the melee presentation (UnitCombatPresent_C.cpp).
#pragma once

#include <cstdint>

// ---- victim states (the UNIT_COMBAT event's tokens) -------------------------------------------------
constexpr uint32_t NUM_VICTIMSTATES = 9;
enum VICTIMSTATE : uint32_t {
  VICTIMSTATE_MISS, VICTIMSTATE_WOUND, VICTIMSTATE_DODGE, VICTIMSTATE_PARRY, VICTIMSTATE_INTERRUPT,
  VICTIMSTATE_BLOCK, VICTIMSTATE_EVADE, VICTIMSTATE_IMMUNE, VICTIMSTATE_DEFLECT,
};

// ---- hit flags of a round ------------------------------------------------------------------------------
constexpr uint32_t HITINFO_MISS              = 0x1;
constexpr uint32_t HITINFO_AFFECTS_VICTIM    = 0x2;       // the victim's reaction and sounds play
constexpr uint32_t HITINFO_MOD4              = 0x4;
constexpr uint32_t HITINFO_CRITICAL          = 0x8;
constexpr uint32_t HITINFO_OFFHAND           = 0x200;
constexpr uint32_t HITINFO_IMPACT_VARIANT    = 0x400;
constexpr uint32_t HITINFO_NO_SWING          = 0x1000;    // waits for the attacker's current swing
constexpr uint32_t HITINFO_DEBUG             = 0x2000;
constexpr uint32_t HITINFO_ABSORBED          = 0x10000;
constexpr uint32_t HITINFO_NO_MISS_TEXT      = 0x20000;
constexpr uint32_t HITINFO_CONVERTED_DEFLECT = 0x40000;

// One attack round (message 317). The reader may keep more after `spell`; the presentation reads
// these seven.
struct UNITCOMBATROUND {
  uint32_t hitFlags;
  uint64_t attacker;
  uint64_t victim;
  uint32_t totalDamage;
  uint32_t victimState;     // as sent: 9 or more is kept for the log and never shown
  uint32_t reaction;        // the value of the reaction's torso request
  uint32_t spell;           // its impact visual plays on the victim; 0 for none
};

// The melee presentation's tables (the attack kits) at the unit system's start and end; the seed
// and an injected draw (null: the module's generator) for tests.
void UnitCombatPresentInitialize();
void UnitCombatPresentShutdown();
void UnitCombatPresentSeed(uint32_t seed, uint32_t (*roll)(uint32_t sides));
