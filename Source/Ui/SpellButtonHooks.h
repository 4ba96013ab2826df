// SpellButtonHooks: what the spell book and the action bar ask of the player, its items and the
// spell caster above the interface. The client installs the answers at start-up
// (ClientInstallSpellButtonHooks); a hook that is not installed answers "none": no player, no
// item, no cooldown, nothing cast. Main thread only.
#pragma once

#include <cstdint>

class CGObject_C;
struct lua_State;

struct SPELLBUTTONHOOKS {
  // the active player (null without one); its unit section's 178 words, valid until the objects
  // change
  CGObject_C* (*Player)           ();
  const uint32_t* (*PlayerUnitFields)(CGObject_C* player);
  uint32_t    (*PlayerStateFlags) ();                       // the player object's flags (0x400 auto attack)
  // a word of another unit's unit section; false when the object is no unit in view
  bool        (*UnitWord)         (uint64_t guid, uint32_t word, uint32_t* value);
  // the player's items: the stack total of an entry, its first item, the item on the main hand
  uint32_t    (*CountItems)       (uint32_t entry);
  CGObject_C* (*FindItem)         (uint32_t entry);
  CGObject_C* (*MainHandItem)     ();                       // null with 15 inventory slots or fewer
  uint32_t    (*ItemEntry)        (CGObject_C* item);
  uint32_t    (*ItemDisplayId)    (CGObject_C* item);
  int32_t     (*ItemUseSpell)     (CGObject_C* item);       // the first use-spell, 0 without one
  const char* (*ItemInventoryIcon)(CGObject_C* item);
  void        (*ItemUse)          (CGObject_C* item);
  // the spell caster
  void        (*CastSpell)        (int32_t spell);
  void        (*CancelAura)       (int32_t spell);
  int32_t     (*CastingSpell)     ();
  int32_t     (*TargetingSpell)   ();
  void        (*CancelTargeting)  ();
  uint64_t    (*CastingItem)      ();                       // the item GUID the cast comes from
  // list 0 the player's history, 1 the pet's; true while a cooldown applies (ms)
  bool        (*SpellCooldown)    (int32_t spell, uint32_t list, int32_t* duration, uint32_t* start, int32_t* enable);
  bool        (*ItemCooldown)     (uint32_t entry, int32_t* duration, uint32_t* start, int32_t* enable);
  int32_t     (*PowerCost)        (int32_t spell);
  // the reagent, tool and equipped-item checks without messages
  bool        (*HasSpellRequirements)(CGObject_C* player, int32_t spell);
  // the skill line of the spell's ability for the player's race and class, 0 without one
  int32_t     (*SpellSkillLine)   (int32_t spell);
  void        (*PrecacheSpellVisual)(int32_t spell);
};

// The non-null members replace the installed ones; null restores every default.
void                    SpellButtonSetHooks(const SPELLBUTTONHOOKS* hooks);
const SPELLBUTTONHOOKS& SpellButtonHooks();

// The cooldown of a spell in a cooldown list (0 the player's, 1 the pet's) for the scripts: start,
// duration (seconds) and enable (1 or 0); 0, 0, 1 without one. Returns the 3 values pushed.
int SpellButtonPushCooldown(lua_State* L, int32_t spell, uint32_t list);

// The player's unit words; null without a player.
inline const uint32_t* SpellButtonPlayerFields() {
  CGObject_C* player = SpellButtonHooks().Player();
  return player ? SpellButtonHooks().PlayerUnitFields(player) : nullptr;
}
// The shapeshift form in those words (third byte of UNIT_FIELD_BYTES_1); 0 without them.
inline uint32_t SpellButtonPlayerForm(const uint32_t* fields) {
  constexpr uint32_t UW_BYTES_1 = 166;
  return fields ? (fields[UW_BYTES_1] >> 16) & 0xFF : 0;
}
