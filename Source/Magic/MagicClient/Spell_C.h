// Spell_C: casting a spell by the active player. A cast is checked locally (the player, the cast
// in progress, death, reagents, equipment, range), prepared as a CSpellCastTargets record, given
// its targets (SpellTargeting.h) and sent as message 289 (or 171 from an item); the server's
// answers come back through the spell messages. The module also keeps the spell being cast for
// the action bar and spell book, cancels casts and auras. Main thread only.
#pragma once

#include <cstdint>

class CGItem_C;
class CGObject_C;
class CGUnit_C;
struct CSpellCastTargets;
struct SpellRec;

// ---- constants -------------------------------------------------------------------------------
// Messages to the server.
constexpr uint32_t CMSG_USE_ITEM             = 171;
constexpr uint32_t CMSG_CAST_SPELL           = 289;
constexpr uint32_t CMSG_CANCEL_CAST          = 290;
constexpr uint32_t CMSG_CANCEL_AURA          = 297;
constexpr uint32_t CMSG_CANCEL_CHANNELLING   = 302;

// SpellRec field 4.
constexpr uint32_t SPELL_ATTR_RANGED             = 0x2;
constexpr uint32_t SPELL_ATTR_ABILITY            = 0x10;
constexpr uint32_t SPELL_ATTR_PASSIVE            = 0x40;
constexpr uint32_t SPELL_ATTR_LEAVES_COMBAT      = 0x100000;
constexpr uint32_t SPELL_ATTR_CASTABLE_WHILE_DEAD = 0x800000;
// SpellRec field 5.
constexpr uint32_t SPELL_ATTR_EX_FARSIGHT_AURA   = 0x4;
constexpr uint32_t SPELL_ATTR_EX_STARTS_ATTACK   = 0x200;
constexpr uint32_t SPELL_ATTR_EX_FARSIGHT        = 0x2000;
constexpr uint32_t SPELL_ATTR_EX_NOT_SELF        = 0x80000;
constexpr uint32_t SPELL_ATTR_EX_COMBO_POINTS    = 0x500000;

// ---- casting ---------------------------------------------------------------------------------
// True when the cast was sent or targeting began; false when refused (after its report).
bool               Spell_C_CastSpell           (int32_t spell, CGItem_C* item);
// Sends the record as message 289, or 171 from its item; an item that cannot be found writes
// one console line and sends nothing.
void               Spell_C_SendCast            (CSpellCastTargets* record);
// Leaves targeting or cancels the spell being cast; notify 0 signals SPELLCAST_STOP, else a
// failure or interruption of the reason. sendCancel sends 290 for a cast without an item.
void               Spell_C_CancelSpell         (int notify, int sendCancel, uint32_t reason);
// A non-zero spell becomes current (the old pair becomes the prior one); 0 restores the prior.
void               Spell_C_SetCurrentSpell     (int32_t spell, CGItem_C* item);
void               Spell_C_CancelAutoRepeat    ();
void               Spell_C_CancelAura          (int32_t spell);
// Entering and leaving the world: no targeting, no current or prior spell, a reset record.
void               Spell_C_ResetCastingState   ();

// ---- the cast in progress --------------------------------------------------------------------
int32_t            Spell_C_GetCurrentSpell     ();
uint64_t           Spell_C_GetCurrentSpellItem ();
bool               Spell_C_IsCasting           ();
CSpellCastTargets* Spell_C_GetPendingCast      ();
uint64_t           Spell_C_GetPendingUnitTarget();

// ---- local checks: true when the cast may go on; with report set a failure is reported ---------
bool               Spell_C_CheckReagents          (CGUnit_C* caster, const SpellRec* spell, int report);
bool               Spell_C_CheckEquippedItem      (CGUnit_C* caster, const SpellRec* spell, int checkAmmo, int report);
bool               Spell_C_CheckImplicitTargetRange(CGUnit_C* caster, const SpellRec* spell);
bool               Spell_C_CheckTargetRange       (CGUnit_C* caster, CGObject_C* target, int32_t spell);
// Whether the projectile's flag 0x8 equals the spell's attribute bit 0x8.
bool               Spell_C_IsMatchingAmmo         (CGItem_C* projectile, const SpellRec* spell);

// ---- the units' way in -----------------------------------------------------------------------
// Fills the units' spell hooks (Object/ObjectClient/SpellHooks.h) with this module's calls.
void               SpellInstallHooks           ();
