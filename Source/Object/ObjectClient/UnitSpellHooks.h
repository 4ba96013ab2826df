// UnitSpellHooks: the spell module's cooldowns, power costs, failure display and ability table as
// a unit's own spell checks reach them. The spell module sits above the units, so it installs
// these at start-up (SpellInstallHooks). Until then no cooldown runs, every cost is 0, failures
// are not shown and no spell has an ability. Main thread only.
#pragma once

#include <cstdint>

struct SkillLineAbilityRec;

// ---- hooks -----------------------------------------------------------------------------------
struct UNITSPELLHOOKS {
  // list 0 the player's, 1 the pet's.
  bool     (*IsSpellCoolingDown)(int32_t spell, uint32_t list);
  bool     (*IsItemCoolingDown) (int32_t itemEntry);
  int32_t  (*GetPowerCost)      (int32_t spell, int32_t pet);
  // Shows the failure of the spell (a code of the failure table).
  void     (*ReportFailure)     (int32_t spell, uint32_t reason);
  const SkillLineAbilityRec* (*FindAbility)           (uint32_t race, uint32_t classId, int32_t spell);
  const SkillLineAbilityRec* (*FindAbilityInSkillLine)(int32_t skillLine, int32_t spell);
  // A cooldown the server says is running (ms left of the full and the category cooldown).
  void     (*RestoreCooldown)   (int32_t spell, int32_t item, int32_t category, int32_t remaining,
                                 int32_t remainingCategory, int32_t held, uint32_t list);
};

// ---- interface -------------------------------------------------------------------------------
// Null members keep their defaults; null restores every default.
void                   UnitSetSpellHooks(const UNITSPELLHOOKS* hooks);

extern UNITSPELLHOOKS  g_unitSpellHooks;
inline const UNITSPELLHOOKS& UnitSpellHooks() { return g_unitSpellHooks; }
