// The combat log's debug mode: while the server marks the active player, every record with the
// server's roll details is written as a line to the console and "PlayerCombatLog.txt", and the
// fight is counted per affiliation; switching off writes the summary of those tallies.
#include "Object/ObjectClient/UnitCombatLogInt.h"

#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/Unit_C.h"

#include "Base/CDataStore.h"
#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Os/Time.h"
#include "YLog.h"
#include "YStr.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t DEBUGFLAG_STARTED = 0x1;
constexpr uint32_t DEBUGFLAG_ON      = 0x2;
constexpr uint32_t CMSG_COMBATLOG_DEBUG = 23;
// Characters without the terminator; name buffers are declared one larger.
constexpr size_t   NAME_CHARS        = 48;
constexpr size_t   MELEE_LINE_CHARS  = 256;
// Spare room added each time the summary text has to grow.
constexpr size_t   SUMMARY_STEP      = 256;
// Aura types from this value up get no aura text in the spell line.
constexpr uint32_t AURA_NAMED_TYPES  = 89;

// Melee hit flags the debug lines read.
constexpr uint32_t HIT_DODGE_CHANCE  = 0x20;
constexpr uint32_t HIT_PARRY_CHANCE  = 0x40;
constexpr uint32_t HIT_BLOCK_CHANCE  = 0x80;
constexpr uint32_t HIT_STUN_COOLDOWN = 0x100;
constexpr uint32_t HIT_STUN_HIT      = 0x800;
// Decides whether a wound line has a stun part; the two stun flags above only add words inside it.
constexpr uint32_t HIT_STUN          = 0x10;
// Makes the wound line print 0 points; the tally still adds the round's total damage.
constexpr uint32_t HIT_NO_DAMAGE     = 0x4000;
// Replaces the whole miss line with the short offhand one.
constexpr uint32_t HIT_OFFHAND_FAIL  = 0x8000;

// Spell log flags of the debug line.
constexpr uint32_t SPELLDBG_CRIT_TRY = 0x1;
constexpr uint32_t SPELLDBG_HEALED   = 0x2;
constexpr uint32_t SPELLDBG_AURA     = 0x4;
constexpr uint32_t SPELLDBG_REFLECT  = 0x8;
constexpr uint32_t SPELLDBG_ROLLS    = 0x10;
constexpr uint32_t SPELLDBG_CRIT     = 0x40;
constexpr uint32_t SPELLDBG_ENERGIZE = 0x80;
constexpr uint32_t SPELLDBG_DISPEL   = 0x400;

// Message 30 and 455 flags.
constexpr uint32_t ROLLLOG_DETAILS   = 0x8;
constexpr uint32_t ROLLLOG_PROC      = 0x10;
constexpr uint32_t RESISTLOG_DAMAGE  = 0x1;
constexpr uint32_t RESISTLOG_RESISTS = 0x2;

// One affiliation's counts. A melee round puts damage, attempts, misses, hits and crits on the
// attacker's row, and victim states and defence chances on the victim's. The struct is cleared
// with memset, so it must stay plain data: a member with a constructor, such as a string, would
// break that.
struct TALLY {
  int64_t netDamage, armorReduced, attempts, misses, hits, crits;
  int64_t states[NUM_VICTIMSTATES];
  int64_t parryChances, dodgeChances, blockChances;
  int64_t spellCritAttempts, spellCrits, critsSuffered;
  int64_t healProvided, healReceived, reflectGiven, reflectReceived, normalGiven, normalReceived;
  double  reducedByVictim, reducedBySelf;
};

// Indexed by AFFILIATION, so the order must follow that enum; AFFILIATION_OTHER is shown as
// "Enemy".
constexpr const char* s_tallyNames[AFFILIATION_NUMAFFILIATIONS] = {"You", "Your Pet", "Party Members", "Enemy",
                                                                    "Your Charmer"};

// ON follows the mode; STARTED is set by the first melee record after the switch, which restarts
// the clock and the tallies.
uint32_t s_flags;
// 0 while no log is open. The mode can be on with this at 0, and lines then reach the console
// alone.
HYLOG    s_debugLog;
// Millisecond ticks. Melee records move s_lastTime; spell records leave it as it is.
uint32_t s_startTime, s_lastTime;
TALLY    s_tallies[AFFILIATION_NUMAFFILIATIONS];

uint32_t Now() { return OsGetTickCount(); }
// The sums are 64-bit but the formats use %d, so values are clamped rather than wrapped:
// 3000000000 prints as 2147483647.
int      Print32(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int)v; }

void ResetTallies() { memset(s_tallies, 0, sizeof s_tallies); }

// The console write has no test of the mode, so callers check DEBUGFLAG_ON first.
void DebugLine(const char* text) {
  ConsoleWrite(text, 0);
  CombatLogDebugWrite(text);
}

// The active player is "YOU", a unit its name (at most 48 characters), anything else "NONAME".
void DebugName(uint64_t guid, char* out, bool capitalise) {
  CGObject_C* object = guid ? ClntObjMgrGetObjectPtr(guid) : nullptr;
  const char* name   = "NONAME";
  // The test for a non-zero GUID matters because CombatLogOwner is 0 without a player; an absent
  // GUID would otherwise be named "YOU".
  if (guid && guid == CombatLogOwner()) {
    const char* you = CombatLogText("YOU");
    name            = you ? you : "YOU";
  } else if (object && object->IsA(TYPE_UNIT))
    name = CombatLogName(static_cast<CGUnit_C*>(object));
  YStrCopy(out, name, NAME_CHARS + 1);
  // The cast to unsigned char is needed because islower and toupper are undefined for negative
  // values, which bytes of a non-ASCII name can be.
  if (capitalise && islower((unsigned char)out[0]))
    out[0] = (char)toupper((unsigned char)out[0]);
}

// Gives an empty string, never null, for an unknown school, so the result can go straight to a %s.
const char* SchoolName(uint32_t school) {
  const ResistancesRec* row  = ClientDBGetDamageClassRec((int32_t)school);
  const char*           name = row ? row->m_Name.Get() : nullptr;
  return name ? name : "";
}

// ---- melee ------------------------------------------------------------------------------------------------
void TallyMelee(const UNITCOMBATRECORD* record, uint32_t state, uint32_t aAff, uint32_t vAff) {
  const uint32_t flags = record->round.hitFlags;
  TALLY&         a     = s_tallies[aAff];
  TALLY&         v     = s_tallies[vAff];
  // Net damage and the armor's share are kept apart and added again in TallyLines: a round of 80
  // damage with 20 in debug.middle gives a gross of 100 and a reduction of 20 percent.
  a.netDamage += record->round.totalDamage;
  a.armorReduced += record->debug.middle;
  a.attempts += 1;
  // The miss flag decides here, not the victim state, so a parried or dodged round without that
  // flag counts as a hit. Each attempt is thus either a miss or a hit.
  if (flags & HITINFO_MISS)
    a.misses += 1;
  else
    a.hits += 1;
  if (flags & HITINFO_CRITICAL)
    a.crits += 1;
  // A state of 9 or more can come from the wire and would index past the array.
  if (state < NUM_VICTIMSTATES)
    v.states[state] += 1;
  // Chances are counted from the flags and successes from the states; DefenceLines sets the two
  // against each other.
  v.parryChances += (flags & HIT_PARRY_CHANCE) != 0;
  v.dodgeChances += (flags & HIT_DODGE_CHANCE) != 0;
  v.blockChances += (flags & HIT_BLOCK_CHANCE) != 0;
}

// Writes the round's text into line, which must hold MELEE_LINE_CHARS, and leaves it empty for a
// state that has no text. Slot 0 of chances and rolls belongs to the attack itself, 1 to the crit,
// 2 to the stun and 3 to the block, parry or dodge.
void MeleeLine(const UNITCOMBATRECORD* record, uint32_t state, char* line) {
  const UNITCOMBATDEBUG& d     = record->debug;
  const uint32_t         flags = record->round.hitFlags;
  const bool             both  = state == VICTIMSTATE_PARRY || state == VICTIMSTATE_DODGE || state == VICTIMSTATE_EVADE ||
                      state == VICTIMSTATE_IMMUNE;
  char a[NAME_CHARS + 1], v[NAME_CHARS + 1];
  DebugName(record->round.attacker, a, true);
  DebugName(record->round.victim, v, both);
  const int seq = (int)d.head;
  // The caller prints nothing when the line is still empty, so this must be set before the switch.
  line[0]       = 0;
  switch (state) {
  case VICTIMSTATE_WOUND: {
    // The optional parts start empty, so each can always be passed to the final format and adds
    // nothing when its flag is clear.
    char crit[64] = "", stun[64] = "", offhand[64] = "";
    if (flags & HITINFO_CRITICAL)
      YStrPrintf(crit, sizeof crit, " (CRIT: %g%%/%g%%)", d.chances[1], d.rolls[1]);
    if (flags & HIT_STUN)
      YStrPrintf(stun, sizeof stun, " (STUN: %g%%/%g%%%s%s)", d.chances[2], d.rolls[2],
                 (flags & HIT_STUN_HIT) ? " HIT" : "", (flags & HIT_STUN_COOLDOWN) ? " CLDN" : "");
    if (flags & HITINFO_OFFHAND)
      YStrPrintf(offhand, sizeof offhand, " (OFFHAND: %g%%/%g%%", record->offHand[0], record->offHand[1]);
    const int damage = (flags & HIT_NO_DAMAGE) ? 0 : (int)record->round.totalDamage;
    // The school comes from the first kept damage entry; a round without entries prints an empty
    // school name instead of reading an unset entry.
    YStrPrintf(line, MELEE_LINE_CHARS,
               "(%d)%s Hit (%g%%/%g%%) %s for %d points of %s damage(-/+/mDone/mTaken/actual/scaler) "
               "%d/%d/%g/%g/%d/%g ( %g/%g - %g(max:%g)) )%s%s%s",
               seq, a, d.chances[0], d.rolls[0], v, damage, record->entryCount ? SchoolName(record->entries[0].school) : "",
               (int)d.pairs[0][0], (int)d.pairs[0][1], d.values[0], d.values[1], (int)d.pairs[1][0], d.values[2],
               d.values[3], d.values[4], d.values[5], d.values[6], crit, stun, offhand);
    break;
  }
  case VICTIMSTATE_MISS:
    if (flags & HIT_OFFHAND_FAIL) {
      YStrPrintf(line, MELEE_LINE_CHARS, "(%d) offhand failed (%g%%/%g%%)", seq, d.chances[0], d.rolls[0]);
      break;
    }
    {
      char offhand[64] = "";
      if (flags & HITINFO_OFFHAND)
        YStrPrintf(offhand, sizeof offhand, " OFFHAND: (%g%%/%g%%)", record->offHand[0], record->offHand[1]);
      YStrPrintf(line, MELEE_LINE_CHARS, "(%d)%s (%g%%/%g%%) Missed %s%s", seq, a, d.chances[0], d.rolls[0], v, offhand);
    }
    break;
  case VICTIMSTATE_BLOCK:
    YStrPrintf(line, MELEE_LINE_CHARS, "(%d)The attack of %s on %s (%g%%/%g%%,) is blocked (%g%%/%g%%)", seq, a, v,
               d.chances[0], d.rolls[0], d.chances[3], d.rolls[3]);
    break;
  case VICTIMSTATE_PARRY:
    YStrPrintf(line, MELEE_LINE_CHARS, "(%d)The attack of %s on %s (%g%%/%g%%,) is parried (%g%%/%g%%) by %s", seq, a,
               v, d.chances[0], d.rolls[0], d.chances[3], d.rolls[3], v);
    break;
  case VICTIMSTATE_DODGE:
    YStrPrintf(line, MELEE_LINE_CHARS, "(%d)The attack of %s on %s (%g%%/%g%%,) is dodged (%g%%/%g%%) by %s", seq, a,
               v, d.chances[0], d.rolls[0], d.chances[3], d.rolls[3], v);
    break;
  case VICTIMSTATE_IMMUNE:
    YStrPrintf(line, MELEE_LINE_CHARS, "(%d)The attack of %s on %s (%g%%/%g%%,) failed, victim is immune", seq, a, v,
               d.chances[0], d.rolls[0]);
    break;
  case VICTIMSTATE_EVADE:
    YStrPrintf(line, MELEE_LINE_CHARS, "(%d)The attack of %s on %s (%g%%/%g%%,) is evaded by %s", seq, a, v,
               d.chances[0], d.rolls[0], v);
    break;
  // A state of 9 or more ends here too. Deflections have already been turned into a parry or a
  // block by CombatLogDebugMelee.
  default:   // interrupts and deflections make no line
    break;
  }
}

// ---- the summary ------------------------------------------------------------------------------------------
// value / seconds to the nearest multiple of step, halves away from zero.
double Rate(int64_t value, double seconds, double step) {
  // seconds must not be zero; Summary makes sure of that. For value 7, 4 seconds and step 0.5 the
  // rate is 1.75, or 3.5 steps, which goes up to 4 steps and gives 2.
  const double rate = (double)value / seconds;
  // A hair over a half so that halves the binary fraction puts just below still go up.
  const double n    = std::floor(std::fabs(rate) / step + 0.5 + 1e-9);
  // The rounding works on the absolute value, so the sign is put back here.
  return std::copysign(n * step, rate);
}
// Whole percent, cut towards zero: 25 of 200 gives 12, where Ratio gives 12.5. Both return 0 for
// an empty whole instead of dividing by it.
int64_t Percent(int64_t part, int64_t whole) { return whole ? part * 100 / whole : 0; }
double  Ratio(double part, double whole) { return whole != 0.0 ? part / whole * 100.0 : 0.0; }

// The attribute lets the compiler check the arguments against the format, which is parameter 2
// with its values from parameter 3.
void Add(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends one formatted piece to the summary and echoes it to the console at once, so the finished
// text needs to go to the log file alone. A piece is limited to the 512-byte buffer.
void Add(std::string& out, const char* format, ...) {
  char    line[512];
  va_list args;
  va_start(args, format);
  YStrVPrintf(line, sizeof line, format, args);
  va_end(args);
  // Grows by the step plus the piece so that short lines don't reallocate each time: with capacity
  // 256, size 200 and a 100-character line, 301 is needed and 612 is reserved.
  if (out.capacity() < out.size() + strlen(line) + 1)
    out.reserve(out.capacity() + SUMMARY_STEP + strlen(line));
  out += line;
  ConsoleWrite(line, 0);
}

void TallyLines(std::string& out, double seconds, const char* name, const TALLY& t) {
  // Damage before armor: what got through plus what the armor took. It is also the whole for the
  // percentage below.
  const int64_t gross = t.netDamage + t.armorReduced;
  Add(out, "Tallies for %s:\r\n", name);
  Add(out, "  Total damage reduced by the armor of victim: %d (%g per second)\r\n", Print32(t.armorReduced),
      Rate(t.armorReduced, seconds, 0.5));
  // Both damage rates are rounded to steps of 0.3, the armor rate above to 0.5: 10 points over 4
  // seconds is 2.5 and prints as 2.4.
  Add(out, "  Gross damage suffered by victim: %d (%g per second)\r\n", Print32(gross), Rate(gross, seconds, 0.3));
  Add(out, "  Net damage suffered by victim: %d (%g per second)\r\n", Print32(t.netDamage),
      Rate(t.netDamage, seconds, 0.3));
  Add(out, "  Percent damage reduction: %d\r\n", Print32(Percent(t.armorReduced, gross)));
}

// chances is how often the defence could have happened and successes how often it did; the
// failures are the difference.
void DefenceLines(std::string& out, const char* name, const char* kind, int64_t chances, int64_t successes) {
  Add(out, "%s %s Attempts/Success/Failure: %d/%d/%d\r\n", name, kind, Print32(chances), Print32(successes),
      Print32(chances - successes));
  Add(out, "%s Percentage %s successes: %g%%\r\n", name, kind, Ratio((double)successes, (double)chances));
}

void HitLines(std::string& out, const char* name, const TALLY& t) {
  // Healing and energizing have their own columns and are in neither total; these are reflected
  // plus normal spell points.
  const int64_t received = t.reflectReceived + t.normalReceived, given = t.reflectGiven + t.normalGiven;
  Add(out, "--------------------\r\n");
  Add(out, "%s Attempts/Hits/Misses on victim: %d/%d/%d\r\n", name, Print32(t.attempts), Print32(t.hits),
      Print32(t.misses));
  Add(out, "%s percentage hits: %d\r\n", name, Print32(Percent(t.hits, t.attempts)));
  Add(out, "%d/%d crits/attempts, %02f%% crit rate\r\n", Print32(t.crits), Print32(t.attempts),
      Ratio((double)t.crits, (double)t.attempts));
  // The defence counts are this affiliation's own as a victim, while the attempts, hits and crits
  // above are its own as an attacker.
  DefenceLines(out, name, "Parry", t.parryChances, t.states[VICTIMSTATE_PARRY]);
  DefenceLines(out, name, "Dodge", t.dodgeChances, t.states[VICTIMSTATE_DODGE]);
  DefenceLines(out, name, "Block", t.blockChances, t.states[VICTIMSTATE_BLOCK]);
  Add(out, "Spell Info:\r\n");
  Add(out, "%s: %d/%d crits/attempts (suffered %d), %02f%% crit rate\r\n", name, Print32(t.spellCrits),
      Print32(t.spellCritAttempts), Print32(t.critsSuffered), Ratio((double)t.spellCrits, (double)t.spellCritAttempts));
  Add(out, "%s: Received %d HP of healing\r\n", name, Print32(t.healReceived));
  Add(out, "%s: %d/%d/%d points of reflected/normal/total damage received\r\n", name, Print32(t.reflectReceived),
      Print32(t.normalReceived), Print32(received));
  Add(out, "%s: Provided %d HP of healing\r\n", name, Print32(t.healProvided));
  Add(out, "%s: %d/%d/%d points of reflected/normal/total damage given\r\n", name, Print32(t.reflectGiven),
      Print32(t.normalGiven), Print32(given));
  Add(out, "%s: Total spell damage reduced by self/victim: %g/%g\r\n", name, t.reducedBySelf, t.reducedByVictim);
  Add(out, "%s: percent damage reduced: %g\r\n", name, Ratio(t.reducedBySelf, (double)received));
}

// Builds the whole report from the tallies and the clock without changing either, printing it to
// the console as it goes.
std::string Summary() {
  std::string    out;
  const uint32_t now     = Now();
  // With one record or none both times are equal, and 1 ms stands in so that the rates never
  // divide by zero. The unsigned subtraction also holds when the tick counter wraps: from
  // 0xFFFFFF00 to 0x100 is 512 ms.
  const uint32_t elapsed = s_lastTime != s_startTime ? s_lastTime - s_startTime : 1;
  const double   seconds = elapsed * 0.001;
  out.reserve(SUMMARY_STEP);
  Add(out, "Combat Summary:\r\n");
  Add(out, "===============\r\n");
  Add(out, "Start Time: %d\r\n", (int)s_startTime);
  // This is the moment the summary is made, while the elapsed time stops at the last melee record.
  // Idle time before the mode is switched off therefore doesn't lower the rates.
  Add(out, "End Time  : %d\r\n", (int)now);
  Add(out, "Elapsed time: %g seconds\r\n", seconds);
  for (uint32_t i = 0; i < AFFILIATION_NUMAFFILIATIONS; ++i)
    TallyLines(out, seconds, s_tallyNames[i], s_tallies[i]);
  for (uint32_t i = 0; i < AFFILIATION_NUMAFFILIATIONS; ++i)
    HitLines(out, s_tallyNames[i], s_tallies[i]);
  Add(out, "===============\r\n");
  return out;
}

}  // namespace

// ---- the mode ----------------------------------------------------------------------------------------------
int CombatLogDebugCommand(const char*, const char* arguments) {
  // No argument, an empty one or one that reads as 0 asks for off; another number, such as 5, is
  // sent as 1. The command just sends the request and leaves the local mode alone;
  // CombatLogDebugSetMode is what turns it on.
  const uint32_t on = arguments && *arguments && YStrToInt(arguments) != 0 ? 1 : 0;
  CDataStore     msg;
  msg.Put(CMSG_COMBATLOG_DEBUG);
  msg.Put(on);
  msg.Finalize();
  ClntObjMgrServices().Send(&msg);
  return 1;
}

// Switching on while already on starts afresh: the log is closed and created again and the tallies
// are cleared, with no summary of the earlier fight.
void CombatLogDebugSetMode(int on) {
  if (on) {
    if (s_debugLog)
      YLogClose(s_debugLog);
    // Cleared before the create call, so a create that sets no handle leaves 0 and not the closed
    // one; the write then skips the file.
    s_debugLog = 0;
    YLogCreate(COMBATLOG_DEBUG_FILE, 0, &s_debugLog);
    ResetTallies();
    // Makes the next melee record count as the fight's first, so waiting time before it isn't part
    // of the elapsed time.
    s_flags &= ~DEBUGFLAG_STARTED;
    s_startTime = s_lastTime = Now();
    s_flags |= DEBUGFLAG_ON;
    return;
  }
  // A second switch-off does nothing, so the summary is written once.
  if (!(s_flags & DEBUGFLAG_ON))
    return;
  // The summary has to be written before the log is closed and ON is cleared, because
  // CombatLogDebugWrite drops text without both. It goes to the file alone, since Add has already
  // shown it on the console.
  const std::string summary = Summary();
  CombatLogDebugWrite(summary.c_str());
  if (s_debugLog)
    YLogClose(s_debugLog);
  s_debugLog = 0;
  s_flags &= ~DEBUGFLAG_ON;
}

int CombatLogDebugMode() { return (s_flags & DEBUGFLAG_ON) != 0; }

void CombatLogDebugWrite(const char* text) {
  // The text is passed through "%s" because the lines are full of percent signs, which would be
  // read as format codes if the text were the format itself.
  if (text && *text && (s_flags & DEBUGFLAG_ON) && s_debugLog)
    YLogWrite(s_debugLog, "%s", text);
}

// Lets a line from outside this module join the debug output; it is dropped while the mode is off.
void CombatLogDebugEcho(const char* text) {
  if (s_flags & DEBUGFLAG_ON)
    DebugLine(text);
}

// Drops the state without a summary, unlike switching the mode off. It may be called with no log
// open.
void CombatLogDebugReset() {
  if (s_debugLog)
    YLogClose(s_debugLog);
  s_debugLog = 0;
  s_flags    = 0;
  ResetTallies();
}

// ---- the records -----------------------------------------------------------------------------------------
void CombatLogDebugMelee(const UNITCOMBATRECORD* record) {
  const uint32_t flags = record->round.hitFlags;
  // Without the debug hit flag the round carries no roll details, and everything below reads them.
  // Rounds that wait for the current swing make neither a line nor a tally.
  if (!(s_flags & DEBUGFLAG_ON) || !(flags & HITINFO_DEBUG) || (flags & HITINFO_NO_SWING))
    return;
  // The first record restarts the clock and clears whatever spells have added since the switch, so
  // tallies and elapsed time begin at the same point.
  if (!(s_flags & DEBUGFLAG_STARTED)) {
    s_flags |= DEBUGFLAG_STARTED;
    s_startTime = s_lastTime = Now();
    ResetTallies();
  }
  uint32_t state = record->round.victimState;
  // A deflection is shown and counted as a parry or a block, depending on the flag, so the state
  // passed on is never VICTIMSTATE_DEFLECT.
  if (state == VICTIMSTATE_DEFLECT)
    state = (flags & HITINFO_CONVERTED_DEFLECT) ? VICTIMSTATE_PARRY : VICTIMSTATE_BLOCK;
  char line[MELEE_LINE_CHARS];
  MeleeLine(record, state, line);
  if (*line)
    DebugLine(line);
  // Moved on for every record that gets this far, even one whose state has no text or whose two
  // sides are both strangers.
  s_lastTime          = Now();
  const uint32_t aAff = CombatLogAffiliation(record->round.attacker);
  const uint32_t vAff = CombatLogAffiliation(record->round.victim);
  // A fight between two strangers is printed but stays out of the tallies.
  if (aAff == AFFILIATION_OTHER && vAff == AFFILIATION_OTHER)
    return;
  TallyMelee(record, state, aAff, vAff);
}

// Prints one spell record and adds it to the tallies. The caller has already worked out the
// affiliations in pair; the names come from the GUIDs in the record.
void CombatLogDebugSpell(const UNITCOMBATLOG* record, const COMBATLOGPAIR& pair) {
  if (!(s_flags & DEBUGFLAG_ON))
    return;
  const uint32_t  flags = record->flags;
  const SpellRec* row   = CombatLogSpell(record->values[SPELLLOGV_SPELL]);
  const float*    f     = record->floats;
  char            caster[NAME_CHARS + 1], target[NAME_CHARS + 1];
  DebugName(record->attacker, caster, false);
  DebugName(record->victim, target, false);
  // The first matching flag wins, so a record with both the healed and the energize flag reads
  // "healed".
  const char* verb = (flags & SPELLDBG_HEALED)     ? "healed"
                     : (flags & SPELLDBG_ENERGIZE) ? "energized"
                     : (flags & SPELLDBG_REFLECT)  ? "reflected damage to"
                     : (flags & SPELLDBG_DISPEL)   ? "cast spell on"
                                                   : "hit";
  char rolls[64] = "", type[64] = "(UNKNOWNTYPE)", crit[64] = "", aura[96] = "";
  if (flags & SPELLDBG_ROLLS)
    YStrPrintf(rolls, sizeof rolls, "(%g%%/%g%%)", f[SPELLLOGF_ROLL], f[SPELLLOGF_CHANCE]);
  // Heals, energizes and dispels keep the "(UNKNOWNTYPE)" set above; the others show their school.
  if (!(flags & (SPELLDBG_HEALED | SPELLDBG_ENERGIZE | SPELLDBG_DISPEL)))
    YStrPrintf(type, sizeof type, "(%s)", SchoolName(record->values[SPELLLOGV_SCHOOL]));
  // A crit shows the same roll and chance fields as the plain roll part, so with both flags set
  // the pair appears twice.
  if (flags & SPELLDBG_CRIT)
    YStrPrintf(crit, sizeof crit, " (CRIT: %g%%/%g%%)", f[SPELLLOGF_ROLL], f[SPELLLOGF_CHANCE]);
  const uint32_t auraType = record->values[SPELLLOGV_AURA];
  // The bound is checked before the hook is asked, and the hook may still return null for a type
  // it doesn't know, which prints as an empty name.
  if ((flags & SPELLDBG_AURA) && auraType < AURA_NAMED_TYPES) {
    const char* name = SpellHooks().AuraEffectName((int32_t)auraType);
    YStrPrintf(aura, sizeof aura, " (AURA: %s)", name ? name : "");
  }
  const uint32_t points = record->values[SPELLLOGV_DAMAGE];
  char           line[COMBATLOG_LINE_CHARS];
  YStrPrintf(line, sizeof line,
             "(%s) %s %s %s %s for %d points (type/min/max/base/scaled/net/bonus/modTaken/modDone) "
             "(%s/%d/%d/%g/%g/%g/%g) (DR: %g/%g(coeff=%g))%s%s",
             CombatLogSpellName(row), target, verb, rolls, caster, Print32(points), type,
             (int)record->values[SPELLLOGV_MIN], (int)record->values[SPELLLOGV_MAX], f[SPELLLOGF_BASE],
             f[SPELLLOGF_SCALED], f[SPELLLOGF_NET], f[SPELLLOGF_BONUS], f[SPELLLOGF_MODTAKEN], f[SPELLLOGF_MODDONE],
             f[SPELLLOGF_REDUCTION], crit, aura);
  // The upper bounds protect the array below. A record that fails this test is still printed at
  // the end.
  if (!(pair.attackerAff == AFFILIATION_OTHER && pair.victimAff == AFFILIATION_OTHER) &&
      pair.attackerAff < AFFILIATION_NUMAFFILIATIONS && pair.victimAff < AFFILIATION_NUMAFFILIATIONS) {
    // Both references can be the same row. A heal of 50 the player casts on itself adds 50 to
    // healing provided and 50 to healing received on the "You" row.
    TALLY& c = s_tallies[pair.attackerAff];
    TALLY& t = s_tallies[pair.victimAff];
    // The caster's crits count only when a crit was tried, which keeps crits from exceeding
    // attempts. The target's suffered crits below don't depend on that flag.
    if (flags & SPELLDBG_CRIT_TRY) {
      c.spellCritAttempts += 1;
      c.spellCrits += (flags & SPELLDBG_CRIT) != 0;
    }
    t.critsSuffered += (flags & SPELLDBG_CRIT) != 0;
    // Same order as the verb: energizing shares the healing columns, and a heal that is also
    // flagged as reflected counts as healing. A dispel falls through to normal damage.
    if (flags & (SPELLDBG_HEALED | SPELLDBG_ENERGIZE)) {
      c.healProvided += points;
      t.healReceived += points;
    } else if (flags & SPELLDBG_REFLECT) {
      c.reflectGiven += points;
      t.reflectReceived += points;
    } else {
      c.normalGiven += points;
      t.normalReceived += points;
    }
    // The one reduction is booked on both sides: as reduced by the victim for the caster, as
    // reduced by self for the target.
    c.reducedByVictim += f[SPELLLOGF_REDUCTION];
    t.reducedBySelf += f[SPELLLOGF_REDUCTION];
  }
  DebugLine(line);
}

void CombatLogSpellDebug(const UNITCOMBATLOG* record) {
  if (!record || !(s_flags & DEBUGFLAG_ON) || !(record->flags & ROLLLOG_DETAILS))
    return;
  const SpellRec* row   = CombatLogSpell(record->values[0]);
  const char*     spell = row ? CombatLogSpellName(row) : "Unknown Spell";
  char            line[COMBATLOG_LINE_CHARS];
  // A failed proc needs just the spell and the two rolls, so it is printed before the reason and
  // the units are looked at.
  if (record->flags & ROLLLOG_PROC) {
    YStrPrintf(line, sizeof line, "(%s) Proc failed with roll %g%%/%g%% (required/needed)", spell, record->floats[0],
               record->floats[1]);
    DebugLine(line);
    return;
  }
  struct REASON {
    const char* word;
    const char* suffix;
    bool        rolls;
  };
  // Indexed by the record's reason. Row 0 is a placeholder with null words, and its index is
  // refused below before they could reach a %s; a new reason needs both a row here and a wider
  // check.
  static constexpr REASON s_reasons[10] = {
      {nullptr, nullptr, false},         {"missed", " (physical)", true}, {"missed", " (resist)", true},
      {"immune", " (immune)", false},    {"evaded", " (evade)", true},    {"dodged", "", true},
      {"parried", "", true},             {"blocked", "", true},           {"immune", " (temp)", false},
      {"deflected", "", false},
  };
  const uint32_t reason = record->values[1];
  if (reason < 1 || reason > 9)
    return;
  COMBATLOGPAIR p;
  // The result is ignored on purpose of the lookup: the call is made to fill the two units, and
  // the line depends on both being present, not on the range.
  CombatLogInRange(record->attacker, record->victim, false, &p);
  if (!p.attackerUnit || !p.victimUnit)
    return;
  char a[NAME_CHARS + 1], v[NAME_CHARS + 1], rolls[64] = "";
  DebugName(record->attacker, a, false);
  DebugName(record->victim, v, false);
  if (s_reasons[reason].rolls)
    YStrPrintf(rolls, sizeof rolls, " (%g%%/%g%%)", record->floats[0], record->floats[1]);
  // The rolls go between the word and its suffix: reason 2 with 12 and 30 ends in "was missed
  // (12%/30%) (resist)", reason 3 in "was immune (immune)".
  YStrPrintf(line, sizeof line, "(%s) The attack of %s on %s was %s%s%s", spell, a, v, s_reasons[reason].word, rolls,
             s_reasons[reason].suffix);
  DebugLine(line);
}

void CombatLogAuraResist(const UNITCOMBATLOG* record) {
  if (!record || !(s_flags & DEBUGFLAG_ON))
    return;
  COMBATLOGPAIR p;
  // Here the range answer counts, and the strict form is asked for: out of range means no line,
  // unlike in CombatLogSpellDebug.
  if (!CombatLogInRange(record->attacker, record->victim, true, &p))
    return;
  const SpellRec* row = CombatLogSpell(record->values[0]);
  // Spells that the combat log hides stay hidden in debug mode as well.
  if (CombatLogSpellHidden(row))
    return;
  char caster[NAME_CHARS + 1], target[NAME_CHARS + 1], line[COMBATLOG_LINE_CHARS];
  DebugName(record->attacker, caster, false);
  DebugName(record->victim, target, false);
  // This message carries its flags in the third value; record->flags is not read here. Without the
  // damage bit the roll is labelled "HEARTBEAT".
  const uint32_t flags = record->values[2];
  YStrPrintf(line, sizeof line, "%s (castlevel %d) %s the \"%s\" aura of %s (%s) (%g%%/%g%%)", target,
             (int)record->values[1], (flags & RESISTLOG_RESISTS) ? "resists" : "fails to resist",
             CombatLogSpellName(row), caster, (flags & RESISTLOG_DAMAGE) ? "DAMAGE" : "HEARTBEAT", record->floats[0],
             record->floats[1]);
  DebugLine(line);
}
