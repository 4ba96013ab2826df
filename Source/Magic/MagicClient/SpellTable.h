// The skill-line ability table: for each race/class pair that CharBaseInfo names, the
// SkillLineAbility row of every spell, indexed by spell id. Built on entering the world,
// freed on leaving it; lookups before or after answer null.
#pragma once

#include <cstdint>

struct SkillLineAbilityRec;

// ---- life ------------------------------------------------------------------------------------
// Asserts "!s_skillLineTable", then builds the table from the loaded game tables.
void                 SpellTableInitialize();
// Frees every cell and the table; nothing without a table.
void                 SpellTableShutdown  ();

// ---- lookups ---------------------------------------------------------------------------------
// The ability row of the spell for the pair (the last passing row of the table wins); null
// without a table, for a pair no CharBaseInfo row names, or an id outside the arrays.
const SkillLineAbilityRec* SpellTableFindAbility         (uint32_t race, uint32_t classId, int32_t spellId);
// The first ability row in table order with both ids (a scan of every row); null without a table.
const SkillLineAbilityRec* SpellTableFindSkillLineAbility(int32_t skillLine, int32_t spellId);

// ---- the race/class filter -------------------------------------------------------------------
// A mask of 0 admits everything; an inversion flag complements the mask first; race (class) n
// tests bit (n - 1) mod 32.
bool                 SpellTableRaceClassAllowed(uint32_t race, uint32_t classId, uint32_t raceMask,
                                                uint32_t classMask, int32_t invertRace, int32_t invertClass);
