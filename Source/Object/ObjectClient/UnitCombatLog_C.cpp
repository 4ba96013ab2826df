// The combat log: its owner, affiliations and range filters, the key tables, the output to the
// chat frame and the user's log file, and the lines of the melee results and spell logs. Every
// key text comes from the interface's strings and goes through the checked formatter with the
// kinds its line gives; a record the log cannot use makes no line.
#include "Object/ObjectClient/UnitCombatLog.h"
#include "Object/ObjectClient/UnitCombatLogInt.h"

#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGGameUI.h"
#include "YLog.h"
#include "YStr.h"

#include <cstdarg>
#include <cstring>

namespace {

// Decides which combat events the player sees and prints them. CombatLogSetPlayer stores the
// owner's guid; affiliations, ranges and therefore all filtering are worked out relative to that
// unit, and without it nothing is logged. A record passes through CombatLogInRange, then
// CombatLogKeyRef gives the string key and the argument pattern for its family and the two
// affiliations, and CombatLogPrintKey formats and prints. The key table is built on first use and
// kept. CombatLogInitialize registers the console variables that set the ranges, and
// CombatLogShutdown closes the log file and clears those pointers.
constexpr double   RANGE_FAR     = 100000.0;
constexpr uint32_t SPELLLOG_HEALED    = 0x2;
constexpr uint32_t SPELLLOG_DEBUG     = 0x20;
constexpr uint32_t SPELLLOG_CRITICAL  = 0x40;
constexpr uint32_t SPELLLOG_ENERGIZED = 0x80;
constexpr uint32_t SPELLLOG_PERIODIC  = 0x100;
constexpr uint32_t SPELLLOG_TERSE     = 0x200;
constexpr uint32_t SPELLLOG_DISPEL    = 0x400;

constexpr uint32_t HIT_OFFHAND_FAILED = 0x8000;
constexpr uint32_t HIT_NO_LOG         = 0x4000;

// Zero while no file is open. The handle doubles as the on/off state of file writing, so no
// separate flag has to be kept in step.
HYLOG    s_userLog;
uint64_t s_owner;
CVar*    s_partyRange;
CVar*    s_range;
CVar*    s_deathRange;
CVar*    s_periodic;

// ---- key tables ------------------------------------------------------------------------------------------
enum FAMILYKIND : uint8_t { KIND_PLAIN, KIND_PET, KIND_PARRIED, KIND_FULL };
struct FAMILY {
  const char* stem;
  FAMILYKIND  kind;
  bool        spellMiss;
};
// Indexed by the CLF_ value, so the rows must stay in the order of that enumeration. The kind
// selects the suffix rules in Suffix, and the last column marks families whose lines also name a
// spell.
constexpr FAMILY s_families[CLF_NUMFAMILIES] = {
    {"COMBATHIT", KIND_PLAIN, false},      {"COMBATHITABSORB", KIND_PLAIN, false},
    {"COMBATHITCRIT", KIND_PLAIN, false},  {"MISSED", KIND_PET, false},
    {"VSDODGE", KIND_PLAIN, false},        {"VSPARRY", KIND_PLAIN, false},
    {"VSBLOCK", KIND_PLAIN, false},        {"VSEVADE", KIND_PLAIN, false},
    {"VSIMMUNE", KIND_PLAIN, false},       {"VSDEFLECT", KIND_PLAIN, false},
    {"SPELLLOG", KIND_PLAIN, false},       {"SPELLLOGABSORB", KIND_PLAIN, false},
    {"SPELLLOGCRIT", KIND_PLAIN, false},   {"SPELLMISS", KIND_PET, true},
    {"SPELLRESIST", KIND_PET, true},       {"SPELLIMMUNE", KIND_PET, true},
    {"SPELLEVADED", KIND_PET, true},       {"SPELLDODGED", KIND_PET, true},
    {"SPELLPARRIED", KIND_PARRIED, true},  {"SPELLBLOCKED", KIND_PLAIN, true},
    {"SPELLDEFLECTED", KIND_PLAIN, true},  {"HEALED", KIND_FULL, false},
    {"DISPELLED", KIND_FULL, false},
};

// Gives the ending of the string key for a pair of affiliations, or null when the pair has no
// line, such as the player acting on the own pet.
const char* Suffix(const FAMILY& f, uint32_t family, uint32_t a, uint32_t v) {
  // Full families have a text for every pair and only ask whether each side is the player; pet and
  // party count as other.
  if (f.kind == KIND_FULL)
    return a == 0 && v == 0 ? "SELFSELF" : a == 0 ? "SELFOTHER" : v == 0 ? "OTHERSELF" : "OTHEROTHER";
  switch (a) {
  case AFFILIATION_SELF:
    return v == AFFILIATION_OTHER ? "SELFOTHER" : nullptr;
  case AFFILIATION_PET:
    if (v != AFFILIATION_OTHER)
      return nullptr;
    // Just the plain families lack a text of their own for the pet as attacker and borrow the
    // general one.
    return f.kind == KIND_PLAIN ? "OTHEROTHER" : "PETOTHER";
  case AFFILIATION_PARTY:
    return v == AFFILIATION_OTHER ? "OTHEROTHER" : nullptr;
  default:   // other
    if (v == AFFILIATION_SELF)
      return f.kind == KIND_PARRIED ? "OTHEROTHER" : "OTHERSELF";
    if (v == AFFILIATION_PET)
      return f.kind == KIND_PET ? "OTHERPET" : "OTHEROTHER";
    if (v == AFFILIATION_PARTY)
      return family == CLF_MISSED ? "OTHERPARTY" : "OTHEROTHER";
    return "OTHEROTHER";
  }
}

}  // namespace

namespace {

// Every cell's key and pattern, built once: the lines look them up on every record.
struct KEYCELL {
  char key[COMBATLOG_KEY_CHARS];
  int  pattern;
};
// The dimensions rely on AFFILIATION_CHARMER being the highest affiliation: the four below it have
// cells, the charmer has none.
KEYCELL s_cells[CLF_NUMFAMILIES][AFFILIATION_CHARMER][AFFILIATION_CHARMER];
bool    s_cellsBuilt;

// Writes the key and returns how its arguments are ordered: 1 leaves out the victim, 2 leaves out
// the attacker, 3 names both, -1 means no line. The OTHEROTHER test must come first, since the
// parried key for a stranger against the player would otherwise return 1 and lose a name.
int BuildCell(uint32_t family, uint32_t a, uint32_t v, char* key, size_t size) {
  key[0]               = 0;
  const FAMILY& f      = s_families[family];
  const char*   suffix = Suffix(f, family, a, v);
  if (!suffix)
    return -1;
  YStrPrintf(key, size, "%s%s", f.stem, suffix);
  // Every use of an OTHEROTHER key gets the same arguments.
  if (!strcmp(suffix, "OTHEROTHER"))
    return 3;
  if (a == AFFILIATION_SELF && v == AFFILIATION_OTHER)
    return 2;
  if (a == AFFILIATION_OTHER && v == AFFILIATION_SELF)
    return 1;
  // A spell miss against the pet names only the caster and the spell, whereas a melee miss against
  // the pet falls through to 3 and names both.
  if (f.spellMiss && a == AFFILIATION_OTHER && v == AFFILIATION_PET)
    return 1;
  return 3;
}

void BuildCells() {
  for (uint32_t f = 0; f < CLF_NUMFAMILIES; ++f)
    for (uint32_t a = 0; a < AFFILIATION_CHARMER; ++a)
      for (uint32_t v = 0; v < AFFILIATION_CHARMER; ++v) {
        KEYCELL& cell = s_cells[f][a][v];
        cell.pattern  = BuildCell(f, a, v, cell.key, sizeof cell.key);
      }
  s_cellsBuilt = true;
}

}  // namespace

int CombatLogKeyRef(uint32_t family, uint32_t a, uint32_t v, const char** key) {
  *key = "";
  // The charmer (4) has no cells: its events are never logged.
  if (family >= CLF_NUMFAMILIES || a >= AFFILIATION_CHARMER || v >= AFFILIATION_CHARMER)
    return -1;
  // The table is filled on the first lookup. Returned key pointers lead into this static table and
  // stay valid afterwards.
  if (!s_cellsBuilt)
    BuildCells();
  const KEYCELL& cell = s_cells[family][a][v];
  *key                = cell.key;
  return cell.pattern;
}

// The copying form, for callers that want the key in their own buffer; a pair without a line
// leaves an empty string.
int CombatLogKey(uint32_t family, uint32_t a, uint32_t v, char* key, size_t size) {
  const char* found   = nullptr;
  const int   pattern = CombatLogKeyRef(family, a, v, &found);
  YStrCopy(key, found, size);
  return pattern;
}

// ---- owner and affiliations ---------------------------------------------------------------------------
void CombatLogSetPlayer(CGPlayer_C* player) { s_owner = player ? player->GetGUID() : 0; }

uint64_t CombatLogOwner() { return s_owner; }

namespace {

CGUnit_C* OwnerUnit() {
  // The unit is looked up anew each time and not kept, so a player object that has gone away gives
  // null here and not a stale pointer.
  CGObject_C* object = s_owner ? ClntObjMgrGetObjectPtr(s_owner) : nullptr;
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// Guids lie in the unit's fields as two 32-bit words, low word first. Words 0x2 and 0x1 give
// 0x0000000100000002. The widening cast has to precede the shift by 32.
uint64_t Word64(const CGUnit_C* unit, uint32_t field) {
  return (uint64_t)unit->m_unit->words[field + 1] << 32 | unit->m_unit->words[field];
}

// Expects a guid other than zero, which CombatLogAffiliation ensures before it asks.
bool IsPartyMember(uint64_t guid) {
  for (int32_t slot = 0; slot < 4; ++slot)
    if (CGGameUI::GetPartyMemberGUID(slot) == guid)
      return true;
  return false;
}

// The fallback serves while the variables are not registered, so the fallbacks in Range should
// stay equal to the defaults in CombatLogInitialize.
double CVarValue(CVar* cvar, double fallback) { return cvar ? (double)cvar->m_floatValue : fallback; }

double Range(uint32_t affiliation, bool strict, bool death) {
  // Gives how far away a unit may be and still be logged. A death uses one range for everyone.
  // Otherwise party members and strangers have their own setting, and the player, pet and charmer
  // get a distance that is in practice unlimited.
  if (death)
    return CVarValue(s_deathRange, 60.0);
  switch (affiliation) {
  case AFFILIATION_PARTY:
    return CVarValue(s_partyRange, 0.0);
  case AFFILIATION_OTHER:
    // Strict sets a stranger's range to zero. As distances must be below the range, a stranger can
    // then never qualify.
    return strict ? 0.0 : CVarValue(s_range, 40.0);
  default:
    return RANGE_FAR;
  }
}

// Left squared to save the root; callers compare it with the squared range.
double SquaredDistance(CGObject_C* from, CGObject_C* to) {
  NQuillan::C3Vector a, b;
  from->GetPosition(&a);
  to->GetPosition(&b);
  const double dx = (double)a.x - b.x, dy = (double)a.y - b.y, dz = (double)a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

CGUnit_C* AsUnit(CGObject_C* object) {
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

}  // namespace

uint32_t CombatLogAffiliation(uint64_t guid) {
  CGUnit_C* player = OwnerUnit();
  // Rejecting guid 0 here matters for the comparisons below, where an unused charm or summon field
  // is also 0 and would match.
  if (!guid || !player)
    return AFFILIATION_OTHER;
  if (guid == s_owner)
    return AFFILIATION_SELF;
  // A charmed unit takes the place of the summoned one: while the charm field is set, the summon
  // is not recognized as the pet and is treated like any other unit.
  const uint64_t charm = Word64(player, UF_CHARM);
  if (guid == (charm ? charm : Word64(player, UF_SUMMON)))
    return AFFILIATION_PET;
  // The same precedence the other way round, for whoever controls the player: the charmer if there
  // is one, else the summoner.
  const uint64_t charmer = Word64(player, UF_CHARMEDBY);
  if (guid == (charmer ? charmer : Word64(player, UF_SUMMONEDBY)))
    return AFFILIATION_CHARMER;
  // Tested last, so a party member who is charmed by the player, or charming the player, counts as
  // pet or charmer.
  return IsPartyMember(guid) ? AFFILIATION_PARTY : AFFILIATION_OTHER;
}

bool CombatLogInRange(uint64_t attacker, uint64_t victim, bool strict, COMBATLOGPAIR* out) {
  COMBATLOGPAIR pair = {};
  pair.attackerAff   = CombatLogAffiliation(attacker);
  pair.victimAff     = CombatLogAffiliation(victim);
  pair.attacker      = attacker ? ClntObjMgrGetObjectPtr(attacker) : nullptr;
  pair.victim        = victim ? ClntObjMgrGetObjectPtr(victim) : nullptr;
  pair.attackerUnit  = AsUnit(pair.attacker);
  pair.victimUnit    = AsUnit(pair.victim);
  // Filled before any test, so the caller gets the affiliations and objects even when the answer
  // is false. Either object may be null then.
  if (out)
    *out = pair;
  CGUnit_C* player = OwnerUnit();
  if (!player || !pair.attacker || !pair.victim)
    return false;
  const double dA = SquaredDistance(player, pair.attacker), dV = SquaredDistance(player, pair.victim);
  const double rA = Range(pair.attackerAff, strict, false), rV = Range(pair.victimAff, strict, false);
  // A party member beyond party range vetoes the pair, even if the other side is close. With the
  // default of 0 that is any member not on the player's exact position.
  if (pair.attackerAff == AFFILIATION_PARTY && dA > rA * rA)
    return false;
  if (pair.victimAff == AFFILIATION_PARTY && dV > rV * rV)
    return false;
  // One side in range is enough. With a range of 40, strangers at 30 and 50 pass because 900 is
  // below 1600. If the player is one of the two, the other may be at any distance, the party rule
  // aside.
  return dA < rA * rA || dV < rV * rV;
}

bool CombatLogUnitInRange(uint64_t guid, bool strict, bool deathRange, uint32_t mask, uint32_t* affiliation,
                          CGObject_C** object) {
  const uint32_t aff = CombatLogAffiliation(guid);
  CGObject_C*    obj = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  // Both results are written before the tests and hold even when the function returns false;
  // either pointer may be null if the caller does not need it.
  if (affiliation)
    *affiliation = aff;
  if (object)
    *object = obj;
  CGUnit_C* player = OwnerUnit();
  // The mask holds one bit per affiliation, so affiliation 2 needs bit 0x4.
  if (!(mask & (1u << aff)) || !obj || !player)
    return false;
  const double r = Range(aff, strict, deathRange);
  return SquaredDistance(player, obj) < r * r;
}

// ---- output ------------------------------------------------------------------------------------------------
void CombatLogPrint(uint32_t chatType, const char* text) {
  // The text goes to the chat frame, and also to the user's file while that is open. It is written
  // there through "%s", so a percent sign in a finished line is not read as a format.
  CGChatFrame::AddChatMessage(text, chatType, nullptr, 0, nullptr, nullptr, nullptr);
  if (s_userLog)
    YLogWrite(s_userLog, "%s", text);
}

// The warning's wording is fixed here and not looked up, so a missing string cannot lead to a
// further lookup that fails as well.
void CombatLogMissingString(const char* key) {
  char line[COMBATLOG_LINE_CHARS];
  YStrPrintf(line, sizeof line, "Warning, string %s not found in stringfile.", key);
  CombatLogPrint(CHAT_MSG_COMBAT_LOG_ERROR, line);
}

const char* CombatLogText(const char* key) {
  // Before the script context exists, or after it is gone, every key counts as missing.
  const char* text = FrameScript_HasContext() ? FrameScript_GetText(key, -1, 0) : nullptr;
  return text && *text ? text : nullptr;
}

bool CombatLogVFormat(char* out, size_t size, const char* key, const char* kinds, va_list args) {
  const char* text = CombatLogText(key);
  if (!text) {
    CombatLogMissingString(key);
    return false;
  }
  // The text takes the leading arguments, as many as it has conversions; the rest stay unused.
  size_t conversions = 0;
  // Counts the conversions of the text and skips "%%", which prints a percent sign and takes no
  // argument.
  for (const char* c = text; *c; ++c)
    if (*c == '%') {
      if (c[1] == '%')
        ++c;
      else
        ++conversions;
    }
  char taken[16];
  // The kinds are cut to the length the text needs: "sdd" with a text of two conversions becomes
  // "sd", and the absorbed amount is ignored. A text that wants more than the caller offers is not
  // formatted at all.
  if (conversions < sizeof taken && conversions <= strlen(kinds)) {
    YStrCopy(taken, kinds, conversions + 1);
    va_list copy;
    // Formatting works on a copy, which leaves the caller's argument list as it was for its own
    // va_end.
    va_copy(copy, args);
    const bool ok = YStrVPrintfChecked(out, size, text, taken, copy);
    va_end(copy);
    if (ok)
      return true;
  }
  // The text does not fit the arguments, so it is shown raw with a warning. The result is still
  // true, because the buffer holds a line to print.
  YStrCopy(out, text, size);
  CombatLogMissingString(key);
  return true;
}

bool CombatLogFormat(char* out, size_t size, const char* key, const char* kinds, ...) {
  va_list args;
  va_start(args, kinds);
  bool ok = CombatLogVFormat(out, size, key, kinds, args);
  va_end(args);
  return ok;
}

bool CombatLogPrintKey(uint32_t chatType, size_t size, const char* key, const char* kinds, ...) {
  char    line[COMBATLOG_LINE_CHARS];
  va_list args;
  va_start(args, kinds);
  // The requested size is a limit on the line and is itself limited by the local buffer.
  bool ok = CombatLogVFormat(line, size < sizeof line ? size : sizeof line, key, kinds, args);
  va_end(args);
  if (ok)
    CombatLogPrint(chatType, line);
  return ok;
}

// The player and strangers have their own chat types; pet, party and charmer share the party type.
uint32_t CombatLogChatType(uint32_t affiliation) {
  switch (affiliation) {
  case AFFILIATION_SELF:
    return CHAT_MSG_COMBAT_LOG_SELF;
  case AFFILIATION_OTHER:
    return CHAT_MSG_COMBAT_LOG_ENEMY;
  default:
    return CHAT_MSG_COMBAT_LOG_PARTY;
  }
}

// Never null, so the result can always be passed as a string argument.
const char* CombatLogName(CGUnit_C* unit) {
  const char* name = unit ? unit->GetName() : nullptr;
  return name ? name : "";
}

const SpellRec* CombatLogSpell(uint32_t spell) { return spell ? g_spellDB.GetRecord((int32_t)spell) : nullptr; }

const char* CombatLogSpellName(const SpellRec* row) {
  const char* name = row ? row->m_Name.Get() : nullptr;
  return name ? name : "";
}

// A missing row counts as hidden, which lets callers use the row freely once this has returned
// false.
bool CombatLogSpellHidden(const SpellRec* row) { return !row || (row->m_Attributes & SPELLATTR_LOG_HIDDEN); }

bool CombatLogSpellHasEffect(const SpellRec* row, std::initializer_list<int32_t> effects) {
  // True as soon as one of the row's effects is in the wanted list. The row must not be null.
  for (int32_t e : row->m_Effect)
    for (int32_t wanted : effects)
      if (e == wanted)
        return true;
  return false;
}

void CombatLogSetFileWrite(int on) {
  if (on) {
    // The file is opened before the notice is printed, so the notice becomes part of it. Switching
    // on twice keeps the open file and repeats the notice.
    if (!s_userLog)
      YLogCreate(COMBATLOG_USER_FILE, 0, &s_userLog);
    if (const char* text = CombatLogText("COMBATLOGENABLED"))
      CombatLogPrint(CHAT_MSG_COMBAT_LOG_MISC_INFO, text);
    else
      CombatLogMissingString("COMBATLOGENABLED");
    return;
  }
  // Here the order is reversed: the notice is printed while the file is still open and ends up in
  // it, and the file is closed afterwards.
  if (const char* text = CombatLogText("COMBATLOGDISABLED"))
    CombatLogPrint(CHAT_MSG_COMBAT_LOG_MISC_INFO, text);
  else
    CombatLogMissingString("COMBATLOGDISABLED");
  if (s_userLog)
    YLogClose(s_userLog);
  s_userLog = 0;
}

int CombatLogFileWriteOn() { return s_userLog != 0; }

namespace {

int ToggleCombatLogFileWrite(lua_State*) {
  CombatLogSetFileWrite(!s_userLog);
  return 0;
}

// ---- melee results --------------------------------------------------------------------------------------
struct AMOUNTS {
  uint32_t damage;
  uint32_t absorbed;
};

// Amounts are printed as signed numbers, so larger values are capped: 0xC0000000 becomes
// 2147483647 and not a negative number.
uint32_t Clamp32(uint64_t value) { return value > 0x7FFFFFFF ? 0x7FFFFFFF : (uint32_t)value; }

AMOUNTS SumEntries(const UNITCOMBATRECORD* record) {
  // Summed in 64 bits so that several large entries cannot wrap before the cap is applied. The
  // loop stops at UNITCOMBAT_MAX_ENTRIES even when the record states a higher count.
  uint64_t damage = 0, absorbed = 0;
  for (uint32_t i = 0; i < record->entryCount && i < UNITCOMBAT_MAX_ENTRIES; ++i) {
    damage += record->entries[i].damage;
    absorbed += record->entries[i].absorbed;
  }
  return {Clamp32(damage), Clamp32(absorbed)};
}

void PrintMissed(const UNITCOMBATRECORD* record, const COMBATLOGPAIR& p) {
  const uint32_t flags = record->round.hitFlags;
  // An off-hand miss is silent only if both off-hand flags are set; a record without a swing is
  // silent in any case.
  if (((flags & HITINFO_OFFHAND) && (flags & HIT_OFFHAND_FAILED)) || (flags & HITINFO_NO_SWING))
    return;
  const char* key = nullptr;
  const int   pattern = CombatLogKeyRef(CLF_MISSED, p.attackerAff, p.victimAff, &key);
  const char *a = CombatLogName(p.attackerUnit), *v = CombatLogName(p.victimUnit);
  const uint32_t chat = CombatLogChatType(p.attackerAff);
  switch (pattern) {
  case 0:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "");
    break;
  case 1:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "s", a);
    break;
  case 2:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "s", v);
    break;
  case 3:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "ss", a, v);
    break;
  default:
    break;
  }
}

void PrintHit(const UNITCOMBATRECORD* record, const COMBATLOGPAIR& p) {
  const AMOUNTS amounts = SumEntries(record);
  // A blow whose damage adds up to zero makes no line, whatever amount was absorbed.
  if (!amounts.damage)
    return;
  // Absorption outranks the critical flag: a critical hit for 50 with 10 absorbed is told by the
  // COMBATHITABSORB text.
  const uint32_t family = amounts.absorbed                              ? CLF_COMBATHITABSORB
                          : (record->round.hitFlags & HITINFO_CRITICAL) ? CLF_COMBATHITCRIT
                                                                        : CLF_COMBATHIT;
  const char* key = nullptr;
  const int   pattern = CombatLogKeyRef(family, p.attackerAff, p.victimAff, &key);
  const char *a = CombatLogName(p.attackerUnit), *v = CombatLogName(p.victimUnit);
  // Both amounts are passed for every family. Texts without the absorbed amount have one
  // conversion fewer and leave it unused.
  const int   d = (int)amounts.damage, ab = (int)amounts.absorbed;
  const uint32_t chat = CombatLogChatType(p.attackerAff);
  switch (pattern) {
  case 0:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "dd", d, ab);
    break;
  case 1:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "sdd", a, d, ab);
    break;
  case 2:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "sdd", v, d, ab);
    break;
  case 3:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "ssdd", a, v, d, ab);
    break;
  default:
    break;
  }
}

void PrintReaction(const UNITCOMBATRECORD* record, const COMBATLOGPAIR& p) {
  // Indexed by the victim's state. A state marked -1 has no line of its own here, so the table
  // must keep the order of the VICTIMSTATE values.
  static constexpr int32_t s_family[NUM_VICTIMSTATES] = {-1, -1, CLF_VSDODGE, CLF_VSPARRY, -1,
                                                          CLF_VSBLOCK, CLF_VSEVADE, CLF_VSIMMUNE, CLF_VSDEFLECT};
  const uint32_t state = record->round.victimState;
  // The bound is tested before the table is read, since the state comes straight from the record.
  if (state >= NUM_VICTIMSTATES || s_family[state] < 0 || (record->round.hitFlags & HITINFO_NO_SWING))
    return;
  const char* key = nullptr;
  const int   pattern = CombatLogKeyRef((uint32_t)s_family[state], p.attackerAff, p.victimAff, &key);
  const char *a = CombatLogName(p.attackerUnit), *v = CombatLogName(p.victimUnit);
  const uint32_t chat = CombatLogChatType(p.attackerAff);
  if (pattern == 1)
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "s", a);
  else if (pattern == 2)
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "s", v);
  else if (pattern >= 0)
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "ss", a, v);
}

// ---- spell logs ------------------------------------------------------------------------------------------
void PrintTerse(const UNITCOMBATLOG* record, const SpellRec* row) {
  // The short form names only caster and spell, so it needs no victim and tests the caster's range
  // alone.
  uint32_t    aff    = 0;
  CGObject_C* caster = nullptr;
  if (!CombatLogUnitInRange(record->attacker, false, false, AFFILIATION_ALL, &aff, &caster))
    return;
  const char* spell = CombatLogSpellName(row);
  if (aff == AFFILIATION_SELF)
    CombatLogPrintKey(CombatLogChatType(aff), COMBATLOG_LINE_CHARS, "SPELLTERSE_SELF", "s", spell);
  else
    CombatLogPrintKey(CombatLogChatType(aff), COMBATLOG_LINE_CHARS, "SPELLTERSE_OTHER", "ss",
                      CombatLogName(AsUnit(caster)), spell);
  // A record that carries the debug flag as well also writes a fixed line to the console and the
  // debug log, whether or not the chat text existed.
  if (!(record->flags & SPELLLOG_DEBUG))
    return;
  char line[COMBATLOG_LINE_CHARS];
  YStrPrintf(line, sizeof line, "%s) %s casts %s", spell, CombatLogName(AsUnit(caster)), spell);
  ConsoleWrite(line, 0);
  CombatLogDebugWrite(line);
}

// (caster, spell, target) without the names that are the active player, then the amount.
void PrintBySelf(const char* key, const COMBATLOGPAIR& p, const char* spell, bool withAmount, int amount) {
  // Used for dispels and heals, whose keys exist for every pair below the charmer. The names
  // follow from the two self tests here, so the pattern from CombatLogKeyRef is not needed.
  const bool     casterSelf = p.attackerAff == AFFILIATION_SELF, targetSelf = p.victimAff == AFFILIATION_SELF;
  const char *   c = CombatLogName(p.attackerUnit), *t = CombatLogName(p.victimUnit);
  const uint32_t chat = CombatLogChatType(p.attackerAff);
  // The amount is passed even when it is not wanted. The kinds then lack the "d", so the formatter
  // never takes it.
  if (!casterSelf && !targetSelf)
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, withAmount ? "sssd" : "sss", c, spell, t, amount);
  else if (!casterSelf)
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, withAmount ? "ssd" : "ss", c, spell, amount);
  else if (!targetSelf)
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, withAmount ? "ssd" : "ss", spell, t, amount);
  else
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, withAmount ? "sd" : "s", spell, amount);
}

void PrintSpellDamage(const UNITCOMBATLOG* record, const COMBATLOGPAIR& p, const char* spell) {
  const int      damage = (int)Clamp32(record->values[SPELLLOGV_DAMAGE]);
  const int      absorb = (int)Clamp32(record->values[SPELLLOGV_ABSORBED]);
  // As with melee hits, absorption outranks the critical flag, but here a damage of zero still
  // makes a line.
  const uint32_t family = absorb ? CLF_SPELLLOGABSORB : (record->flags & SPELLLOG_CRITICAL) ? CLF_SPELLLOGCRIT : CLF_SPELLLOG;
  const char*    key     = nullptr;
  const int      pattern = CombatLogKeyRef(family, p.attackerAff, p.victimAff, &key);
  const char *   a = CombatLogName(p.attackerUnit), *v = CombatLogName(p.victimUnit);
  const uint32_t chat = CombatLogChatType(p.attackerAff);
  switch (pattern) {
  case 0:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "sdd", spell, damage, absorb);
    break;
  case 1:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "ssdd", a, spell, damage, absorb);
    break;
  case 2:
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "ssdd", spell, v, damage, absorb);
    break;
  case 3:
    // The absorbed amount rides last so that an ABSORB text never reads past the arguments.
    CombatLogPrintKey(chat, COMBATLOG_LINE_CHARS, key, "sssdd", a, spell, v, damage, absorb);
    break;
  default:
    break;
  }
}

}  // namespace

void CombatLogAttackResult(const UNITCOMBATRECORD* record) {
  if (!record || !s_owner)
    return;
  const UNITCOMBATROUND& round = record->round;
  // Both sides must be known, and a blow a unit deals to itself is not reported.
  if (!round.attacker || !round.victim || round.attacker == round.victim)
    return;
  // The debug mode gets the record before the no-log flags and the range are looked at, so it can
  // also report rounds that make no chat line.
  CombatLogDebugMelee(record);
  if (round.hitFlags & (HIT_NO_LOG | HITINFO_DEBUG))
    return;
  COMBATLOGPAIR p;
  if (!CombatLogInRange(round.attacker, round.victim, false, &p) || !p.attackerUnit || !p.victimUnit)
    return;
  // The miss flag is tested before the victim's state, so a missed swing is told as a miss
  // whatever state the record holds.
  if (round.hitFlags & HITINFO_MISS)
    PrintMissed(record, p);
  else if (round.victimState == VICTIMSTATE_WOUND) {
    if (!(record->logA && record->logB))   // a special spell with its text tells the hit itself
      PrintHit(record, p);
  } else
    PrintReaction(record, p);
}

void CombatLogSpellLog(const UNITCOMBATLOG* record) {
  if (!record || !s_owner || !record->attacker)
    return;
  const SpellRec* row = CombatLogSpell(record->values[SPELLLOGV_SPELL]);
  // Has to come before the victim test, because a terse record is printed without a victim.
  if (record->flags & SPELLLOG_TERSE) {
    if (!CombatLogSpellHidden(row))
      PrintTerse(record, row);
    return;
  }
  if (!record->victim)
    return;
  COMBATLOGPAIR p;
  if (!CombatLogInRange(record->attacker, record->victim, false, &p) || !p.attackerUnit || !p.victimUnit)
    return;
  // Debug records go to the debug mode alone and leave before the periodic and hidden filters, so
  // those do not apply to them.
  if (record->flags & SPELLLOG_DEBUG) {
    CombatLogDebugSpell(record, p);
    return;
  }
  // Periodic ticks are off by default, as the variable starts at 0. While it is not registered,
  // they are shown.
  if ((record->flags & SPELLLOG_PERIODIC) && s_periodic && !s_periodic->m_intValue)
    return;
  if (CombatLogSpellHidden(row))
    return;
  const char* spell = CombatLogSpellName(row);
  // Of the flags that change the wording, dispel wins: a record marked both dispelled and healed
  // gives the dispel line only.
  if (record->flags & SPELLLOG_DISPEL) {
    const char* key = nullptr;
    CombatLogKeyRef(CLF_DISPELLED, p.attackerAff, p.victimAff, &key);
    // The key is empty when one side is the charmer, and an empty key would end in a
    // missing-string warning.
    if (*key)
      PrintBySelf(key, p, spell, false, 0);
    return;
  }
  // Healing and energy gains share one text family and carry their amount in the value slot that
  // otherwise holds damage.
  if (record->flags & (SPELLLOG_HEALED | SPELLLOG_ENERGIZED)) {
    const char* key = nullptr;
    CombatLogKeyRef(CLF_HEALED, p.attackerAff, p.victimAff, &key);
    if (*key)
      PrintBySelf(key, p, spell, true, (int)Clamp32(record->values[SPELLLOGV_DAMAGE]));
    return;
  }
  PrintSpellDamage(record, p, spell);
}

// ---- start and end ---------------------------------------------------------------------------------------
void CombatLogInitialize() {
  ConsoleCommandRegister("playercombatlogdebug", CombatLogDebugCommand, CATEGORY_GAME, "Enables logging of combat");
  // The script function can be registered only once a script context exists, so that has to be set
  // up before this runs.
  if (FrameScript_HasContext())
    FrameScript_RegisterFunction("ToggleCombatLogFileWrite", ToggleCombatLogFileWrite);
  s_partyRange = CVarRegister("CombatLogPartyRange", "", 0, "0", nullptr, CATEGORY_DEFAULT, false, nullptr);
  s_range      = CVarRegister("CombatLogRange", "", 0, "40", nullptr, CATEGORY_DEFAULT, false, nullptr);
  s_deathRange = CVarRegister("CombatDeathLogRange", "", 0, "60", nullptr, CATEGORY_DEFAULT, false, nullptr);
  s_periodic   = CVarRegister("CombatLogPeriodicSpells", "", 0, "0", nullptr, CATEGORY_DEFAULT, false, nullptr);
}

void CombatLogShutdown() {
  ConsoleCommandUnregister("playercombatlogdebug");
  if (FrameScript_HasContext())
    FrameScript_UnregisterFunction("ToggleCombatLogFileWrite");
  // Must run while the module is still in order: it ends the debug mode, and the next call
  // discards enchantments still waiting for an item name.
  CombatLogDebugReset();
  CombatLogFreeEnchantments();
  // Leaving the world ends the user's file quietly; the next toggle opens it again.
  if (s_userLog)
    YLogClose(s_userLog);
  s_userLog = 0;
  // From here on Range uses its fallbacks until CombatLogInitialize registers the variables again.
  s_partyRange = s_range = s_deathRange = s_periodic = nullptr;
}
