// SpellFailure: what the player sees and hears when a cast is refused, by the client's own checks
// or by the server: the localised text of the reason's failure key with an item, ammunition,
// shapeshift form or focus name inserted where the reason has one, the game error of the right
// kind, the school's fail sound, a combat-log line, and the end of the current cast or the
// SPELLCAST_FAILED / SPELLCAST_INTERRUPTED event. Main thread only.
#pragma once

#include <cstdint>

struct ItemSubClassRec;
struct SpellRec;

// ---- constants -------------------------------------------------------------------------------
// Failure reasons are 8-bit codes 0..86; the ones the casting code names itself.
enum : uint32_t {
  SPELL_FAILED_BAD_IMPLICIT_TARGETS  = 5,
  SPELL_FAILED_BAD_TARGETS           = 6,
  SPELL_FAILED_CASTER_DEAD           = 10,
  SPELL_FAILED_DONT_REPORT           = 11,
  SPELL_FAILED_EQUIPPED_ITEM         = 12,
  SPELL_FAILED_EQUIPPED_ITEM_CLASS   = 13,
  SPELL_FAILED_ERROR                 = 14,
  SPELL_FAILED_INTERRUPTED           = 17,
  SPELL_FAILED_INTERRUPTED_COMBAT    = 18,
  SPELL_FAILED_ITEM_NOT_READY        = 21,
  SPELL_FAILED_NEED_AMMO             = 27,
  SPELL_FAILED_NEED_AMMO_POUCH       = 28,
  SPELL_FAILED_NEED_EXOTIC_AMMO      = 29,
  SPELL_FAILED_NOT_READY             = 37,
  SPELL_FAILED_NO_POWER              = 44,
  SPELL_FAILED_ONLY_SHAPESHIFT       = 51,
  SPELL_FAILED_OUT_OF_RANGE          = 54,
  SPELL_FAILED_REAGENTS              = 56,
  SPELL_FAILED_REQUIRES_SPELL_FOCUS  = 57,
  SPELL_FAILED_SPELL_IN_PROGRESS     = 59,
  SPELL_FAILED_TARGETS_DEAD          = 63,
  SPELL_FAILED_TOTEMS                = 75,
  SPELL_FAILED_NO_COMBO_POINTS       = 82,
  SPELL_FAILED_NUM_REASONS           = 87,
};

// ---- interface -------------------------------------------------------------------------------
// The reason's key, "SPELL_FAILED_UNKNOWN" for a code outside 0..86.
const char*            Spell_C_GetFailureKey     (uint32_t reason);
// The out-of-power error by the spell's power type (260..263 for 0..3, 264 for -2); any other
// type keeps error 39.
uint32_t               Spell_C_GetPowerError     (const SpellRec* spell);
// Reports the failure of spell; a1 and a2 are the reason's arguments (-1 when it has none).
void                   Spell_C_ReportFailure     (int32_t spell, uint32_t reason, int32_t a1, int32_t a2);
// The first row in table order of the class whose subclass bit is in mask, or null.
const ItemSubClassRec* Spell_C_FindItemSubClass  (int32_t itemClass, uint32_t subClassMask);
// The item cache's answer for a reagent or totem report whose item was not known yet; param
// carries the reason.
void                   Spell_C_ReportFailureItemCallback(uint32_t itemId, const uint64_t* guid, void* param,
                                                         bool found);
