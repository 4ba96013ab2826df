// SpellTargeting: the targets a pending cast still wants and how they are filled: from the
// player's current target, a clicked unit, item or game object, a point on the ground, the trade
// window or a text; the cast is sent the moment nothing is wanted any more. Also the ground-target
// cursor model of area spells and the queries the world frame and cursor ask. The state is the
// casting state of Spell_C.h. Main thread only.
#pragma once

#include "Quillan/C3Vector.h"

#include <cstdint>

class CGObject_C;
class CMapBaseObj;
struct SpellRec;

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t SPELL_STRING_CHARS      = 128;
constexpr uint32_t SPELL_TRADE_SLOTS       = 8;
constexpr uint32_t SPELL_CURSOR_GUID_HIGH  = 0xB0000000;   // cache requests of the cursor and reports

// ---- targeting -------------------------------------------------------------------------------
// True when the cast was sent or the current target taken; false when the player must pick.
bool        Spell_C_ChooseTargets        (const SpellRec* spell);
bool        Spell_C_TargetObject         (CGObject_C* object);
int         Spell_C_TargetLocation       (const NQuillan::C3Vector& point);
// 1 when the partner's offered slot 0..7 was taken.
int         Spell_C_TargetTradeSlot      (int32_t slot);
int         Spell_C_IsTargeting          ();
// The pending spell while targeting, else 0.
int32_t     Spell_C_GetTargetingSpell    ();
void        Spell_C_CancelTargeting      ();
// The text that a spell wanting a text target takes (console "spellstring"); at most 127
// characters are kept.
void        Spell_C_SetSpellString       (const char* text);
const char* Spell_C_GetSpellString       ();
// Wanted bits the targeting operations cannot fill stay (for tests and the spell messages).
uint16_t    Spell_C_GetTargetingFlags    ();

// ---- queries ---------------------------------------------------------------------------------
bool        Spell_C_CanTargetObject      (uint64_t guid, int checkRange);
bool        Spell_C_IsLocationInRange    (const NQuillan::C3Vector& point, int checkRange);
float       Spell_C_GetTargetingRadius   ();
bool        Spell_C_NeedsUnit            ();
bool        Spell_C_CanTargetSelf        ();
bool        Spell_C_NeedsHelpableOrDeadUnit();
bool        Spell_C_NeedsFriendlyOrDeadUnit();
bool        Spell_C_NeedsEnemyOrDeadUnit ();
bool        Spell_C_NeedsDeadUnit        ();
bool        Spell_C_CanTargetItems       ();
bool        Spell_C_NeedsLocation        ();
bool        Spell_C_WaitingForStringInput();
bool        Spell_C_NeedsGameObject      ();
bool        Spell_C_CanTargetGameObject  (CGObject_C* object);

// ---- ground-target cursor --------------------------------------------------------------------
// The model for the spell's first effect of type 50, 76 or 81, asked for from the game-object
// cache; nothing for other spells.
void        Spell_C_PrepareSpellWorldModel(const SpellRec* spell);
void        Spell_C_DestroySpellWorldModel();
CMapBaseObj* Spell_C_GetSpellWorldModel  ();
float       Spell_C_GetSpellWorldModelFacing();
bool        Spell_C_IsSpellWorldModelRotatable();
// A quarter turn, wrapping at a full one.
void        Spell_C_RotateSpellWorldModel();
