// The combat log's internals shared by its three files: the core (UnitCombatLog_C.cpp), the event
// lines (UnitCombatLogEvents_C.cpp) and the debug mode (UnitCombatLogDebug_C.cpp).
#pragma once

#include "Object/ObjectClient/UnitCombatLog.h"

#include <cstdarg>
#include <cstdint>
#include <initializer_list>

struct SpellRec;

// ---- the spell row's attributes (column 4) ------------------------------------------------------------
constexpr uint32_t SPELLATTR_ABILITY     = 0x10;   // "PERFORM" keys
constexpr uint32_t SPELLATTR_NO_AURA_LOG = 0xC0;
constexpr uint32_t SPELLATTR_LOG_HIDDEN  = 0x80;

constexpr int32_t SPELLEFFECT_APPLY_AURA      = 6;
constexpr int32_t SPELLEFFECT_APPLY_AREA_AURA = 35;
constexpr int32_t SPELLEFFECT_LEARN_SPELL     = 36;

// ---- the spell log record's values (message 29) -------------------------------------------------------
enum SPELLLOGVALUE : uint32_t {
  SPELLLOGV_SPELL, SPELLLOGV_TOTAL, SPELLLOGV_SCHOOL, SPELLLOGV_DAMAGE, SPELLLOGV_ABSORBED,
  SPELLLOGV_MIN, SPELLLOGV_MAX, SPELLLOGV_AURA, SPELLLOGV_RESISTED,
};
// Its floats: the entry's amount, then the debug block's base, scaled, net, bonus, mod taken and
// mod done, the two rolls and the reduction.
enum SPELLLOGFLOAT : uint32_t {
  SPELLLOGF_AMOUNT, SPELLLOGF_BASE, SPELLLOGF_SCALED, SPELLLOGF_NET, SPELLLOGF_BONUS, SPELLLOGF_MODTAKEN,
  SPELLLOGF_MODDONE, SPELLLOGF_ROLL, SPELLLOGF_CHANCE, SPELLLOGF_REDUCTION,
};

// ---- core ----------------------------------------------------------------------------------------------
// CombatLogKey's cell without a copy: key points into the built table ("" without a key).
int             CombatLogKeyRef      (uint32_t family, uint32_t attacker, uint32_t victim, const char** key);
// The key's text, null when it is missing or empty (no warning).
const char*     CombatLogText        (const char* key);
// Formats the key's text with the leading arguments it takes; false (after the missing-string
// warning) when the key has no text. A text whose conversions match no leading run of kinds is
// copied unformatted, with the warning.
bool            CombatLogVFormat     (char* out, size_t size, const char* key, const char* kinds, va_list args);
bool            CombatLogFormat      (char* out, size_t size, const char* key, const char* kinds, ...);
bool            CombatLogPrintKey    (uint32_t chatType, size_t size, const char* key, const char* kinds, ...);
uint32_t        CombatLogChatType    (uint32_t affiliation);
const char*     CombatLogName        (CGUnit_C* unit);   // "" without a unit or name
const SpellRec* CombatLogSpell       (uint32_t spell);
const char*     CombatLogSpellName   (const SpellRec* row);
bool            CombatLogSpellHidden (const SpellRec* row);   // true for a missing row too
bool            CombatLogSpellHasEffect(const SpellRec* row, std::initializer_list<int32_t> effects);

// ---- debug mode -------------------------------------------------------------------------------------------
int             CombatLogDebugCommand(const char* command, const char* arguments);
void            CombatLogDebugMelee  (const UNITCOMBATRECORD* record);
void            CombatLogDebugSpell  (const UNITCOMBATLOG* record, const COMBATLOGPAIR& pair);
// The text to the console and the debug log while the mode is on.
void            CombatLogDebugEcho   (const char* text);
void            CombatLogDebugReset  ();   // mode off, no summary, log closed

// ---- event lines -------------------------------------------------------------------------------------------
void            CombatLogFreeEnchantments();
