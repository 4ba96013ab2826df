// The casting state that casting (Spell_C.cpp) and targeting (SpellTargeting.cpp) share, and
// their small helpers. The spell module's own files only.
#pragma once

#include "Magic/MagicClient/MagicClientInt.h"
#include "Magic/MagicClient/SpellCastTargets.h"

#include <cstdint>

class CDataStore;
class CGObject_C;
class CGPlayer_C;
class CGUnit_C;
struct SpellRec;

extern CSpellCastTargets s_pendingCast;        // the cast being prepared or last sent
extern uint16_t          s_targetingFlags;     // the targets the pending cast still wants
extern uint8_t           s_castKeepsCurrent;   // no item, or an item whose record has flag 0x40
extern int32_t           s_currentSpell;
extern uint64_t          s_currentSpellItem;
extern int32_t           s_priorSpell;
extern uint64_t          s_priorSpellItem;

CGObject_C* SpellObject      (uint64_t guid);
CGUnit_C*   SpellUnit        (CGObject_C* object);
// The spell book's and action bar's highlight of the spell being cast.
void        SpellRefreshButtons();
// Whether the spell goes off with the next melee swing (field 4 & 0x0404).
bool        SpellIsOnNextSwing(const SpellRec* spell);
// Squared distance from the caster's world position to the object's position.
double      SpellDistanceSquared(CGUnit_C* caster, CGObject_C* target);
double      SpellDistanceSquared(CGUnit_C* caster, const NQuillan::C3Vector& point);
// Raises the game's script event (only while the interface holds the event table).
void        SpellSignalEvent (uint32_t event);
// Whether the target lies within the spell's range of the caster (unrounded squares).
bool        SpellIsInRange   (CGUnit_C* caster, CGObject_C* target, int32_t spell);
// Sends message id with one spell id.
void        SpellSendId      (uint32_t msgId, int32_t spell);
