/*
 * Holds the table of function pointers through which spell book and action bar code reaches
 * player, item and spell state. The table starts as a copy of a constant set of neutral answers,
 * so its members can be called before anything is installed. Installing puts that set back first
 * and then copies over the members that are not null. Callers fetch the table by reference and
 * call through it, as the cooldown push does when it hands times to a script.
 */
#include "Ui/SpellButtonHooks.h"

#include <lua5.1/lua.hpp>

namespace {

const SPELLBUTTONHOOKS s_defaults = {
    []() -> CGObject_C* { return nullptr; },
    [](CGObject_C*) -> const uint32_t* { return nullptr; },
    [] { return 0u; },
    [](uint64_t, uint32_t, uint32_t* value) { return *value = 0, false; },
    [](uint32_t) { return 0u; },
    [](uint32_t) -> CGObject_C* { return nullptr; },
    []() -> CGObject_C* { return nullptr; },
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*) { return 0u; },
    [](CGObject_C*) { return 0; },
    [](CGObject_C*) -> const char* { return nullptr; },
    [](CGObject_C*) {},
    [](int32_t) {},
    [](int32_t) {},
    [] { return 0; },
    [] { return 0; },
    [] {},
    [] { return (uint64_t)0; },
    [](int32_t, uint32_t, int32_t* duration, uint32_t* start, int32_t* enable) {
      // The comma expression writes all three outputs before it yields false, so the caller never
      // reads unset values.
      return *duration = 0, *start = 0, *enable = 1, false;
    },
    [](uint32_t, int32_t* duration, uint32_t* start, int32_t* enable) {
      return *duration = 0, *start = 0, *enable = 1, false;
    },
    [](int32_t) { return 0; },
    [](CGObject_C*, int32_t) { return false; },
    [](int32_t) { return 0; },
    [](int32_t) {},
};

SPELLBUTTONHOOKS s_hooks = s_defaults;

template <typename T>
void Take(T& slot, T given) {
  // A null member leaves the slot alone; after the reset in SpellButtonSetHooks that is the
  // default, so no slot ends up null.
  if (given)
    slot = given;
}

}  // namespace

void SpellButtonSetHooks(const SPELLBUTTONHOOKS* hooks) {
  // Calls do not add up: a hook given earlier but null in this call falls back to its default.
  s_hooks = s_defaults;
  if (!hooks)
    return;
  // Members are copied by name, so one added to the struct needs its own line here or it stays at
  // its default.
  Take(s_hooks.Player, hooks->Player);
  Take(s_hooks.PlayerUnitFields, hooks->PlayerUnitFields);
  Take(s_hooks.PlayerStateFlags, hooks->PlayerStateFlags);
  Take(s_hooks.UnitWord, hooks->UnitWord);
  Take(s_hooks.CountItems, hooks->CountItems);
  Take(s_hooks.FindItem, hooks->FindItem);
  Take(s_hooks.MainHandItem, hooks->MainHandItem);
  Take(s_hooks.ItemEntry, hooks->ItemEntry);
  Take(s_hooks.ItemDisplayId, hooks->ItemDisplayId);
  Take(s_hooks.ItemUseSpell, hooks->ItemUseSpell);
  Take(s_hooks.ItemInventoryIcon, hooks->ItemInventoryIcon);
  Take(s_hooks.ItemUse, hooks->ItemUse);
  Take(s_hooks.CastSpell, hooks->CastSpell);
  Take(s_hooks.CancelAura, hooks->CancelAura);
  Take(s_hooks.CastingSpell, hooks->CastingSpell);
  Take(s_hooks.TargetingSpell, hooks->TargetingSpell);
  Take(s_hooks.CancelTargeting, hooks->CancelTargeting);
  Take(s_hooks.CastingItem, hooks->CastingItem);
  Take(s_hooks.SpellCooldown, hooks->SpellCooldown);
  Take(s_hooks.ItemCooldown, hooks->ItemCooldown);
  Take(s_hooks.PowerCost, hooks->PowerCost);
  Take(s_hooks.HasSpellRequirements, hooks->HasSpellRequirements);
  Take(s_hooks.SpellSkillLine, hooks->SpellSkillLine);
  Take(s_hooks.PrecacheSpellVisual, hooks->PrecacheSpellVisual);
}

const SPELLBUTTONHOOKS& SpellButtonHooks() { return s_hooks; }

int SpellButtonPushCooldown(lua_State* L, int32_t spell, uint32_t list) {
  int32_t  duration = 0, enable = 1;
  uint32_t start    = 0;
  if (!SpellButtonHooks().SpellCooldown(spell, list, &duration, &start, &enable)) {
    // On false the outputs are reset, because a hook may have written some of them before
    // answering.
    duration = 0;
    start    = 0;
    enable   = 1;
  }
  // Milliseconds become seconds, so 1500 is pushed as 1.5.
  lua_pushnumber(L, start * 0.001);
  lua_pushnumber(L, duration * 0.001);
  lua_pushnumber(L, enable ? 1 : 0);
  return 3;
}
