// The combat log: combat events as lines of the chat frame (and of the player's log file), built
// from the interface's global strings by key. The key and its arguments follow how the attacker
// and the victim relate to the active player (their affiliation); the ranges decide whether a
// line is shown at all. A debug mode, switched by the server, writes the roll details of every
// record and a summary of the fight's tallies to "PlayerCombatLog.txt". Main thread only.
//
// The entry points the units, spells and the combat messages call sit with their callers'
// headers (UnitCombat.h, Unit_C.h, CGPlayer_C.h); this header holds the rest.
#pragma once

#include "Object/ObjectClient/UnitCombat.h"

#include <cstddef>
#include <cstdint>

class CGObject_C;
class CGUnit_C;

// ---- affiliations and chat types -------------------------------------------------------------------
enum AFFILIATION : uint32_t {
  AFFILIATION_SELF    = 0,   // the active player
  AFFILIATION_PET     = 1,   // its charm, else its summon
  AFFILIATION_PARTY   = 2,
  AFFILIATION_OTHER   = 3,
  AFFILIATION_CHARMER = 4,   // its charmer, else its summoner
  AFFILIATION_NUMAFFILIATIONS = 5
};
constexpr uint32_t AFFILIATION_ALL = (1u << AFFILIATION_NUMAFFILIATIONS) - 1;

constexpr uint32_t CHAT_MSG_COMBAT_LOG_ENEMY     = 25;
constexpr uint32_t CHAT_MSG_COMBAT_LOG_SELF      = 26;
constexpr uint32_t CHAT_MSG_COMBAT_LOG_PARTY     = 27;
constexpr uint32_t CHAT_MSG_COMBAT_LOG_ERROR     = 28;
constexpr uint32_t CHAT_MSG_COMBAT_LOG_MISC_INFO = 29;

constexpr size_t   COMBATLOG_LINE_CHARS    = 512;
constexpr size_t   COMBATLOG_KEY_CHARS     = 64;
constexpr uint32_t COMBATLOG_MAX_ENCHANTS  = 64;    // pending enchantment lines; the oldest goes first
constexpr const char* COMBATLOG_USER_FILE  = "Logs.Client\\PlayerCombatLog.txt";
constexpr const char* COMBATLOG_DEBUG_FILE = "PlayerCombatLog.txt";

// ---- key tables ----------------------------------------------------------------------------------------
enum COMBATLOGFAMILY : uint32_t {
  CLF_COMBATHIT, CLF_COMBATHITABSORB, CLF_COMBATHITCRIT, CLF_MISSED,
  CLF_VSDODGE, CLF_VSPARRY, CLF_VSBLOCK, CLF_VSEVADE, CLF_VSIMMUNE, CLF_VSDEFLECT,
  CLF_SPELLLOG, CLF_SPELLLOGABSORB, CLF_SPELLLOGCRIT,
  CLF_SPELLMISS, CLF_SPELLRESIST, CLF_SPELLIMMUNE, CLF_SPELLEVADED, CLF_SPELLDODGED, CLF_SPELLPARRIED,
  CLF_SPELLBLOCKED, CLF_SPELLDEFLECTED,
  CLF_HEALED, CLF_DISPELLED,
  CLF_NUMFAMILIES
};

// The key of the family's cell [attacker][victim] into key, and its argument pattern: 0 no
// names, 1 the attacker, 2 the victim, 3 both. -1 (key empty) for a cell without a key.
int      CombatLogKey         (uint32_t family, uint32_t attacker, uint32_t victim, char* key, size_t size);

// ---- range filters ---------------------------------------------------------------------------------------
struct COMBATLOGPAIR {
  uint32_t    attackerAff;
  uint32_t    victimAff;
  CGObject_C* attacker;
  CGObject_C* victim;
  CGUnit_C*   attackerUnit;   // null when the object is not a unit
  CGUnit_C*   victimUnit;
};
// The active player, as CombatLogSetPlayer (CGPlayer_C.h) was last given it; 0 without one.
uint64_t CombatLogOwner       ();
uint32_t CombatLogAffiliation (uint64_t guid);
// Whether a line between the two is shown; out is filled as far as the objects exist.
bool     CombatLogInRange     (uint64_t attacker, uint64_t victim, bool strict, COMBATLOGPAIR* out);
bool     CombatLogUnitInRange (uint64_t guid, bool strict, bool deathRange, uint32_t mask, uint32_t* affiliation,
                               CGObject_C** object);

// ---- output ------------------------------------------------------------------------------------------------
// A finished line to the chat frame and, when open, the user's log file.
void     CombatLogPrint       (uint32_t chatType, const char* text);
void     CombatLogMissingString(const char* key);
void     CombatLogSetFileWrite(int on);
int      CombatLogFileWriteOn ();

// ---- event lines -------------------------------------------------------------------------------------------
void     CombatLogSpellCastStart(uint32_t spell, uint64_t caster);
void     CombatLogXPGain      (uint64_t victim, uint32_t amount);
void     CombatLogReputation  (int32_t faction, int32_t change);
void     CombatLogFatigueBreath(uint32_t kind, uint64_t guid, uint32_t amount);
// Message 30's proc and attack rolls and 455's aura resist rolls (debug mode only).
void     CombatLogSpellDebug  (const UNITCOMBATLOG* record);
void     CombatLogAuraResist  (const UNITCOMBATLOG* record);
// Enchantment lines waiting for their item's name.
uint32_t CombatLogPendingEnchantments();

// ---- debug mode --------------------------------------------------------------------------------------------
void     CombatLogDebugSetMode(int on);
int      CombatLogDebugMode   ();
void     CombatLogDebugWrite  (const char* text);
