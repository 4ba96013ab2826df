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

// ---- c80: the combat messages' records (UnitCombat_C.cpp) ------------------------------------------
constexpr uint32_t UNITCOMBAT_MAX_ENTRIES = 5;        // entries an attack round keeps; more are read and dropped

// One damage entry of a round (read for the combat log).
struct UNITCOMBATENTRY {
  uint32_t school;
  float    amount;
  uint32_t damage;
  uint32_t absorbed;
};

// The chances and rolls of a round's debug block (hit flag 0x2000).
struct UNITCOMBATDEBUG {
  uint32_t head;
  float    chances[4];
  float    rolls[6];
  uint32_t middle;
  uint32_t pairs[5][2];
  float    values[9];
  uint32_t tail;
};

// The whole attack round of messages 317 and 28, as it was sent.
struct UNITCOMBATRECORD {
  UNITCOMBATROUND  round;
  uint32_t         sentEntries;                       // the count on the wire, 0..255
  uint32_t         entryCount;                        // kept: at most UNITCOMBAT_MAX_ENTRIES
  UNITCOMBATENTRY  entries[UNITCOMBAT_MAX_ENTRIES];
  uint32_t         logA, logB;
  float            offHand[2];                        // hit flag 0x200
  UNITCOMBATDEBUG  debug;                             // hit flag 0x2000
};

// The other records of the combat log (29, 30, 449, 455, 456, 486, 488, 493): the fields in
// stream order, GUIDs apart; what each means is the combat log's.
struct UNITCOMBATLOG {
  uint32_t         msgId;
  uint32_t         flags;
  uint64_t         attacker, victim;
  uint32_t         values[10];
  uint32_t         valueCount;
  float            floats[11];
  uint32_t         floatCount;
};

// ---- c80: the module -----------------------------------------------------------------------------------
// The combat messages' handlers; started and stopped with the unit system.
void                    UnitCombatInitialize();
void                    UnitCombatShutdown();
// A refused record: "COMBATMSGERROR|<id>|<field>" in the log, once per id and field.
uint32_t                UnitCombatRefusals();

// ---- the combat log's entry points of the combat messages (UnitCombatLog_C.cpp) ------------------------
// Its commands and settings, with the combat messages.
void                    CombatLogInitialize();
void                    CombatLogShutdown();
void                    CombatLogAttackResult(const UNITCOMBATRECORD* record);   // 28, 317
void                    CombatLogSpellLog(const UNITCOMBATLOG* record);          // 29
void                    CombatLogEnvironmental(const UNITCOMBATLOG* record);     // 493
void                    CombatLogPartyKill(const UNITCOMBATLOG* record);         // 486
void                    CombatLogEnchantment(const UNITCOMBATLOG* record);       // 456
// The melee presentation's tables (the attack kits) at the unit system's start and end; the seed
// and an injected draw (null: the module's generator) for tests.
void UnitCombatPresentInitialize();
void UnitCombatPresentShutdown();
void UnitCombatPresentSeed(uint32_t seed, uint32_t (*roll)(uint32_t sides));
