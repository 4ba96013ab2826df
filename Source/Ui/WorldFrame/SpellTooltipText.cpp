// The spell text builders: effects, auras, item enchantments and targets as sentences from the
// localised key texts.
#include "Ui/SpellTooltipText.h"
#include "Ui/WorldFrame/TooltipSpellInt.h"

#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "FrameScript/FrameScript.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Magic/MagicClient/SpellVisuals.h"
#include "YStr.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

namespace {

// ---- constants -------------------------------------------------------------------------------
constexpr size_t   KEY_CHARS   = 128;
constexpr size_t   TEXT_CHARS  = 512;
constexpr size_t   NAME_CHARS  = 256;
// The longest amount is two negative ten-digit numbers and the dash, 23 characters, so it fits
// with its terminator.
constexpr size_t   AMOUNT_CHARS = 32;

constexpr uint32_t ATTR_ADD_DAMAGE       = 0x402;   // SpellRec::m_Attributes: school damage added to the weapon's...
constexpr uint32_t ATTR_ADD_DAMAGE_NOT   = 0x4;     // ...unless this is set too
constexpr uint32_t SLEEP_MECHANIC_BITS   = 0x3;     // SpellRec field 16: the aura 12 puts to sleep
constexpr uint32_t PROC_FLAGS_SCHOOL     = 0x200 | 0x800;
constexpr uint32_t TARGET_FLAG_DEAD      = 0x400;
constexpr int32_t  POWER_RAGE            = 1;
constexpr uint32_t EFFECT_AREA_AURA      = 35;
constexpr int32_t  TARGET_NONE           = 16;      // description index: no kind named one
// About 2.4e-7; a maximum range no further from zero than this counts as no range.
constexpr float    ZERO_RANGE            = 1.0f / (1 << 22);

constexpr char BAD_SPELL_EFFECT[]   = "ERROR: Bad spell effect!  Tell Dask";
constexpr char PROC_NOT_FOUND[]     = "Proc flag not found in global strings. Tell Pellam.";
constexpr char INVALID_CREATURE[]   = "<invalid creature type>";

// The keys of the effect types; null: the effect has no text.
constexpr const char* EFFECT_KEYS[SPELLTEXT_EFFECT_TYPES] = {
    nullptr,                                  // 0
    "SPELL_EFFECT_INSTAKILL",                 // 1
    "SPELL_EFFECT_SCHOOL_DAMAGE",             // 2
    "SPELL_EFFECT_DUMMY",                     // 3
    "SPELL_EFFECT_PORTAL_TELEPORT",           // 4
    "SPELL_EFFECT_TELEPORT_UNITS",            // 5
    nullptr, nullptr,                         // 6, 7
    "SPELL_EFFECT_MANA_DRAIN",                // 8
    "SPELL_EFFECT_HEALTH_LEECH",              // 9
    "SPELL_EFFECT_HEAL",                      // 10
    "SPELL_EFFECT_BIND",                      // 11
    "SPELL_EFFECT_PORTAL",                    // 12
    "SPELL_EFFECT_RITUAL_BASE",               // 13
    "SPELL_EFFECT_RITUAL_SPECIALIZE",         // 14
    "SPELL_EFFECT_RITUAL_ACTIVATE_PORTAL",    // 15
    nullptr,                                  // 16
    "SPELL_EFFECT_WEAPON_DAMAGE_NOSCHOOL",    // 17
    "SPELL_EFFECT_RESURRECT",                 // 18
    "SPELL_EFFECT_ADD_EXTRA_ATTACKS",         // 19
    "SPELL_EFFECT_DODGE",                     // 20
    "SPELL_EFFECT_EVADE",                     // 21
    "SPELL_EFFECT_PARRY",                     // 22
    "SPELL_EFFECT_BLOCK",                     // 23
    "SPELL_EFFECT_CREATE_ITEM",               // 24
    nullptr, nullptr, nullptr,                // 25-27
    "SPELL_EFFECT_SUMMON",                    // 28
    "SPELL_EFFECT_LEAP",                      // 29
    "SPELL_EFFECT_ENERGIZE",                  // 30
    "SPELL_EFFECT_WEAPON_PERCENT_DAMAGE",     // 31
    "SPELL_EFFECT_TRIGGER_MISSILE",           // 32
    "SPELL_EFFECT_OPEN_LOCK",                 // 33
    "SPELL_EFFECT_SUMMON_MOUNT",              // 34
    nullptr, nullptr, nullptr,                // 35-37
    "SPELL_EFFECT_DISPEL",                    // 38
    "SPELL_EFFECT_LANGUAGE",                  // 39
    nullptr,                                  // 40
    "SPELL_EFFECT_SUMMON_WILD",               // 41
    "SPELL_EFFECT_SUMMON_GUARDIAN",           // 42
    nullptr, nullptr, nullptr, nullptr,       // 43-46
    "SPELL_EFFECT_TRADE_SKILL",               // 47
    "SPELL_EFFECT_STEALTH",                   // 48
    "SPELL_EFFECT_DETECT",                    // 49
    "SPELL_EFFECT_SUMMON_OBJECT",             // 50
    "SPELL_EFFECT_FORCE_CRITICAL_HIT",        // 51
    nullptr,                                  // 52
    "SPELL_EFFECT_ENCHANT_ITEM",              // 53
    "SPELL_EFFECT_ENCHANT_ITEM_TEMPORARY",    // 54
    "SPELL_EFFECT_TAMECREATURE",              // 55
    "SPELL_EFFECT_SUMMON_PET",                // 56
    nullptr,                                  // 57
    "SPELL_EFFECT_WEAPON_DAMAGE",             // 58
    nullptr, nullptr, nullptr, nullptr,       // 59-62
    "SPELL_EFFECT_THREAT",                    // 63
};

// Indexed by the spell's power type. Aura 85 uses "HEALTH" for a type outside these four, negative
// ones included.
constexpr const char* POWER_NAMES[] = {"MANA", "RAGE", "FOCUS", "ENERGY"};

// Auras whose misc value names the school they act on; the others act on the spell's school.
bool AuraMiscIsSchool(int32_t aura) {
  switch (aura) {
    // Aura 13 with misc value 2 on a spell of school 4 is therefore described with school 2, and a
    // negative misc value stands for the magical schools.
    case 13: case 14: case 15: case 22: case 39: case 40: case 69: case 79: case 81: case 87:
      return true;
    default:
      return false;
  }
}

// ---- texts -----------------------------------------------------------------------------------
// A key's text in the variant of the verbosity, and its "_NEG" text ("" when none).
struct KEYTEXTS {
  // Holds the variant's key when the lookup finds nothing, so a text that is absent shows up on
  // screen as its key.
  char text[TEXT_CHARS];
  char neg[TEXT_CHARS];
};

// False when the interface has no text for the variant (the text is then the variant's key).
bool VariantTexts(const char* key, int verbosity, KEYTEXTS* out) {
  char variant[KEY_CHARS];
  // "SPELL_EFFECT_HEAL" becomes "SPELL_EFFECT_HEAL_GEN" or "SPELL_EFFECT_HEAL_VERBOSE"; any other
  // verbosity reads the key unchanged. The suffix goes on last, after parts such as "_NOSCHOOL" or
  // "_SINGLE" that callers have already added.
  if (verbosity == SPELLTEXT_GENERIC)
    YStrPrintf(variant, sizeof variant, "%s_GEN", key);
  else if (verbosity == SPELLTEXT_VERBOSE)
    YStrPrintf(variant, sizeof variant, "%s_VERBOSE", key);
  else
    YStrCopy(variant, key, sizeof variant);
  SpellTooltipGlobalText(variant, out->text, sizeof out->text);
  const bool found = out->text[0] != '\0';
  if (!found)
    YStrCopy(out->text, variant, sizeof out->text);
  char neg[KEY_CHARS];
  // The negative form hangs on the variant, as in "SPELL_EFFECT_HEAL_GEN_NEG". It gets no
  // fallback: an empty neg tells SpellTooltipDescribeAura to keep the ordinary text and the minus
  // sign.
  YStrPrintf(neg, sizeof neg, "%s_NEG", variant);
  SpellTooltipGlobalText(neg, out->neg, sizeof out->neg);
  return found;
}

// Points turned round stay in range: the table's points may be any 32-bit value.
int32_t Clamp32(int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); }

// Equal ends give one number: 5 and 5 print "5", 5 and 9 print "5-9". The ends are not sorted
// here, so a caller that negates points has to swap them as well.
void AmountText(char* out, size_t size, int32_t min, int32_t max) {
  if (min == max)
    YStrPrintf(out, size, "%d", min);
  else
    YStrPrintf(out, size, "%d-%d", min, max);
}

// The name of school n ("SPELL_SCHOOL%d_NAME"); a negative school is the magical schools.
void SchoolName(int32_t school, char* out, size_t size) {
  char key[KEY_CHARS];
  if (school < 0)
    YStrCopy(key, "SPELL_SCHOOLMAGICAL", sizeof key);
  else
    YStrPrintf(key, sizeof key, "SPELL_SCHOOL%d_NAME", school);
  SpellTooltipTextOrKey(key, out, size);
}

// A developer's text naming the value a record was missing for.
int Invalid(char* out, size_t size, const char* text, int32_t value) {
  // The text is used as a format and must take exactly one integer. The result is 1 so that a
  // builder can return this call directly: the text is final. Builders return 0 only when a
  // creature, item or game object name came back null.
  YStrPrintf(out, size, text, value);
  return 1;
}

// Turns a null string into "", so the result can go straight into a format or a copy.
const char* LocName(const DBLOCSTRING& name) {
  const char* text = name.Get();
  return text ? text : "";
}

const char* SpellName(const SpellRec* spell) { return LocName(spell->m_Name); }

// Named rows of the tables that carry their type in a column; null when none.
const SpellEffectNamesRec* EffectNameRow(int32_t effect) {
  for (int32_t r = 0, n = g_spellEffectNamesDB.GetNumRecords(); r < n; ++r) {
    const SpellEffectNamesRec* row = g_spellEffectNamesDB.GetRecordByIndex(r);
    if (row->m_EffectID == effect)
      return row;
  }
  return nullptr;
}

const SpellAuraNamesRec* AuraNameRow(int32_t aura) {
  // Runs from the last row down, so if two rows carry the same m_EnumID the later one is taken,
  // whereas EffectNameRow takes the earlier.
  for (int32_t r = g_spellAuraNamesDB.GetNumRecords() - 1; r >= 0; --r) {
    const SpellAuraNamesRec* row = g_spellAuraNamesDB.GetRecordByIndex(r);
    if (row->m_EnumID == aura)
      return row;
  }
  return nullptr;
}

// ---- effects ---------------------------------------------------------------------------------
struct EFFECTARGS {
  char*           out;
  size_t          size;
  const SpellRec* spell;
  uint32_t        effect;
  // Set for every verbosity except the generic one. It decides whether the amount is passed, so it
  // has to agree with the variant of the text that was looked up.
  int             verbose;
  int             verbosity;
  // Points into the buffer of SpellTooltipDescribeEffect and is good only during that call.
  const char*     amount;
};

// The summoned creature of effects 28, 34, 41, 42 and 56 (misc value = creature entry).
int DescribeSummon(const EFFECTARGS& a, const char* key, int32_t type, int32_t min, int32_t max) {
  const int32_t creature = a.spell->m_EffectMiscValue[a.effect];
  KEYTEXTS      t;
  // A pet summon without a creature entry has its own sentence, which takes no arguments and needs
  // no name lookup.
  if (type == 56 && creature == 0) {
    VariantTexts("SPELL_EFFECT_SUMMON_PET_TAMED", a.verbosity, &t);
    SpellTooltipFormat(a.out, a.size, t.text, "");
    return 1;
  }
  // A null name leaves a blank in the sentence and makes the result 0, which sets it apart from a
  // finished text.
  const char* cached   = SpellTooltipCreatureName(a.spell->m_ID, creature);
  char        name[NAME_CHARS];
  YStrCopy(name, cached ? cached : "", sizeof name);
  // Effects 41 and 42 have separate wording for exactly one creature. Points 1 to 1 read the
  // "_SINGLE" key with the name alone; points 1 to 3 read the plain key and, when verbose, pass
  // "1-3" before the name. The other summon effects use the plain key and never pass an amount.
  const bool plural = (type == 41 || type == 42) && !(min == 1 && max == 1);
  char single[KEY_CHARS];
  YStrPrintf(single, sizeof single, "%s_SINGLE", key);
  VariantTexts((type == 41 || type == 42) && !plural ? single : key, a.verbosity, &t);
  if (plural && a.verbose)
    SpellTooltipFormat(a.out, a.size, t.text, "ss", a.amount, name);
  else
    SpellTooltipFormat(a.out, a.size, t.text, "s", name);
  return cached ? 1 : 0;
}

int DescribeSchoolDamage(const EFFECTARGS& a, const char* key, int verbosity) {
  const int32_t  school   = a.spell->m_School;
  const bool     noSchool = school == 0;
  const uint32_t attr     = a.spell->m_Attributes;
  char           base[KEY_CHARS];
  // One bit of ATTR_ADD_DAMAGE is enough: attributes 0x2 choose the "_ADD" text, while 0x6 does
  // not because 0x4 cancels it. The school part comes first, so school 0 with 0x2 gives
  // "SPELL_EFFECT_SCHOOL_DAMAGE_NOSCHOOL_ADD".
  if ((attr & ATTR_ADD_DAMAGE) && !(attr & ATTR_ADD_DAMAGE_NOT))
    YStrPrintf(base, sizeof base, "%s%s_ADD", key, noSchool ? "_NOSCHOOL" : "");
  else if (noSchool)
    YStrPrintf(base, sizeof base, "%s_NOSCHOOL", key);
  else
    YStrCopy(base, key, sizeof base);
  KEYTEXTS t;
  VariantTexts(base, verbosity, &t);
  char name[NAME_CHARS];
  SchoolName(school, name, sizeof name);
  // The "_NOSCHOOL" texts take no school name, so the argument list has to shrink together with
  // the key chosen above.
  if (noSchool) {
    if (a.verbose)
      SpellTooltipFormat(a.out, a.size, t.text, "s", a.amount);
    else
      SpellTooltipFormat(a.out, a.size, t.text, "");
  } else if (a.verbose) {
    SpellTooltipFormat(a.out, a.size, t.text, "ss", a.amount, name);
  } else {
    SpellTooltipFormat(a.out, a.size, t.text, "s", name);
  }
  return 1;
}

// A text that takes the amount when verbose and a name.
void FormatNamed(const EFFECTARGS& a, const char* text, const char* name) {
  if (a.verbose)
    SpellTooltipFormat(a.out, a.size, text, "ss", a.amount, name);
  else
    SpellTooltipFormat(a.out, a.size, text, "s", name);
}

// ---- auras -----------------------------------------------------------------------------------
struct AURAARGS {
  char*           out;
  size_t          size;
  const SpellRec* spell;
  uint32_t        effect;
  int32_t         aura;
  int32_t         misc;
  int             verbose;
  // True only when the school is 0 and the interface has the "_NOSCHOOL" text. That text has no
  // place for a school name, so none may be passed.
  bool            schoolless;
  // This pointer and the two below refer to buffers of SpellTooltipDescribeAura, which outlive the
  // FormatAura call that reads them.
  const char*     text;      // the key's text (or its "_NOSCHOOL" one for a schoolless aura)
  const char*     amount;
  const char*     school;
  double          period;    // seconds
};

// The text alone, or with the amount first when verbose.
void FormatAmount(const AURAARGS& a) {
  if (a.verbose)
    SpellTooltipFormat(a.out, a.size, a.text, "s", a.amount);
  else
    SpellTooltipFormat(a.out, a.size, a.text, "");
}

// amount (verbose), school (unless schoolless), then one more argument of kind k.
void FormatAmountSchool(const AURAARGS& a, char k, const char* s, double f) {
  // Room for three kinds and the terminator, which the zero fill supplies. A verbose aura with a
  // school and a period gives "ssf"; a generic schoolless one without an extra argument gives "".
  char kinds[4] = {};
  int  n        = 0;
  if (a.verbose)
    kinds[n++] = 's';
  if (!a.schoolless)
    kinds[n++] = 's';
  if (k)
    kinds[n++] = k;
  // Filled by the same two tests in the same order as kinds, so that letter and argument stay
  // paired. A new argument has to be added to both.
  const char* args[2] = {};
  int         m       = 0;
  if (a.verbose)
    args[m++] = a.amount;
  if (!a.schoolless)
    args[m++] = a.school;
  // Every combination of the string arguments, then the extra one.
  if (k == 'f') {
    // A variadic call needs its arguments written out, hence one call for each count of strings.
    // The extra value comes last and must have the type its letter names.
    if (m == 2)      SpellTooltipFormat(a.out, a.size, a.text, kinds, args[0], args[1], f);
    else if (m == 1) SpellTooltipFormat(a.out, a.size, a.text, kinds, args[0], f);
    else             SpellTooltipFormat(a.out, a.size, a.text, kinds, f);
  } else if (k == 's') {
    if (m == 2)      SpellTooltipFormat(a.out, a.size, a.text, kinds, args[0], args[1], s);
    else if (m == 1) SpellTooltipFormat(a.out, a.size, a.text, kinds, args[0], s);
    else             SpellTooltipFormat(a.out, a.size, a.text, kinds, s);
  } else {
    if (m == 2)      SpellTooltipFormat(a.out, a.size, a.text, kinds, args[0], args[1]);
    else if (m == 1) SpellTooltipFormat(a.out, a.size, a.text, kinds, args[0]);
    else             SpellTooltipFormat(a.out, a.size, a.text, kinds);
  }
}

// The proc text of the spell's proc flags, formatted with the school when the flags ask; false
// when the interface has none.
bool ProcText(const AURAARGS& a, char* out, size_t size) {
  char key[KEY_CHARS];
  // The whole flag word is part of the key in decimal: flags 0x200 read "PROC_EVENT512_DESC". A
  // combination of flags therefore needs a text of its own and is not put together from single
  // ones.
  YStrPrintf(key, sizeof key, "PROC_EVENT%u_DESC", a.spell->m_ProcFlags);
  char text[TEXT_CHARS];
  SpellTooltipGlobalText(key, text, sizeof text);
  // The message is written to the output as well, and both callers ignore the result, so it
  // appears inside the aura's sentence.
  if (!text[0]) {
    YStrCopy(out, PROC_NOT_FOUND, size);
    return false;
  }
  // Either of the two bits makes the text take the school name. Other texts are copied without
  // formatting, as they have no argument to fill in.
  if (a.spell->m_ProcFlags & PROC_FLAGS_SCHOOL)
    SpellTooltipFormat(out, size, text, "s", a.school);
  else
    YStrCopy(out, text, size);
  return true;
}

// A record's name, or the developer's text for the value.
void FormatRecordName(const AURAARGS& a, const char* name, const char* invalid, bool amountFirst) {
  // Only a null name counts as a missing record; an empty one is formatted as it is. The invalid
  // text may be null where the name cannot be, as for the stats in FormatAura.
  if (!name) {
    Invalid(a.out, a.size, invalid, a.misc);
    return;
  }
  if (amountFirst && a.verbose)
    SpellTooltipFormat(a.out, a.size, a.text, "ss", a.amount, name);
  else
    SpellTooltipFormat(a.out, a.size, a.text, "s", name);
}

// Keeps two cases apart: null when there is no row, "" when the row has no name. Callers show the
// developer's text for the first only.
template <class T>
const char* RecordName(const QorClientDB<T>& db, int32_t id) {
  const T* row = db.GetRecord(id);
  return row ? LocName(row->m_Name) : nullptr;
}

// Picks the arguments that the text of each aura takes; the kinds passed must match what the
// interface text expects. The result is 0 only for aura 56 with a null creature name. Auras 22 and
// 85 do not arrive here, because SpellTooltipDescribeAura finishes them itself.
int FormatAura(const AURAARGS& a) {
  switch (a.aura) {
    case 3:
      FormatAmountSchool(a, 'f', nullptr, a.period);
      return 1;
    case 4:
      // Aura 4 has no sentence, and the empty text counts as complete.
      a.out[0] = '\0';
      return 1;
    case 5: case 7: case 9: case 11: case 12: case 25: case 26: case 27:
    case 60: case 61: case 62: case 63: case 64: case 65: case 66: case 67: case 68:
    case 76: case 78: case 82: case 84:
      SpellTooltipFormat(a.out, a.size, a.text, "");
      return 1;
    case 8: case 24: case 53:
      if (a.verbose) {
        SpellTooltipFormat(a.out, a.size, a.text, "sf", a.amount, a.period);
      } else if (a.aura == 24 && a.spell->m_PowerType == POWER_RAGE) {
        char rage[TEXT_CHARS];
        SpellTooltipTextOrKey("SPELL_AURA_PERIODIC_RAGE_GEN", rage, sizeof rage);
        SpellTooltipFormat(a.out, a.size, rage, "f", a.period);
      } else {
        SpellTooltipFormat(a.out, a.size, a.text, "f", a.period);
      }
      return 1;
    case 13: case 14: case 15: case 69: case 79: case 81: case 87:
    case 39: case 40:
      // These two take the school but no amount, even when verbose; the rest of the group takes
      // both.
      if (a.aura == 39 || a.aura == 40) {
        if (a.schoolless)
          SpellTooltipFormat(a.out, a.size, a.text, "");
        else
          SpellTooltipFormat(a.out, a.size, a.text, "s", a.school);
        return 1;
      }
      FormatAmountSchool(a, 0, nullptr, 0.0);
      return 1;
    case 20: case 21:
      YStrCopy(a.out, BAD_SPELL_EFFECT, a.size);
      return 1;
    case 23: {
      const SpellRec* trigger = g_spellDB.GetRecord(a.spell->m_EffectTriggerSpell[a.effect]);
      if (!trigger)
        return Invalid(a.out, a.size, "Invalid trigger spell (%d)!  Tell Dask", a.spell->m_EffectTriggerSpell[a.effect]);
      SpellTooltipFormat(a.out, a.size, a.text, "sf", SpellName(trigger), a.period);
      return 1;
    }
    case 29: case 80: {
      char key[KEY_CHARS], stat[NAME_CHARS];
      // A negative misc value means all stats; misc value 2 reads "SPELL_STAT2_NAME".
      if (a.misc < 0)
        YStrCopy(key, "SPELL_STATALL", sizeof key);
      else
        YStrPrintf(key, sizeof key, "SPELL_STAT%d_NAME", a.misc);
      // Falls back to the key, so stat is never null and the call below can do without an invalid
      // text.
      SpellTooltipTextOrKey(key, stat, sizeof stat);
      FormatRecordName(a, stat, nullptr, true);
      return 1;
    }
    case 30:
      FormatRecordName(a, RecordName(g_skillLineDB, a.misc), "Invalid skill line (%d)!  Tell Dask", true);
      return 1;
    case 36:
      FormatRecordName(a, RecordName(g_spellShapeshiftFormDB, a.misc), "Invalid shapeshift form (%d)!  Tell Dask", false);
      return 1;
    case 37: {
      const SpellEffectNamesRec* row = EffectNameRow(a.misc);
      FormatRecordName(a, row ? LocName(row->m_Name) : nullptr, "Invalid spell effect (%d)!  Tell Dask", false);
      return 1;
    }
    case 38: {
      const SpellAuraNamesRec* row = AuraNameRow(a.misc);
      FormatRecordName(a, row ? LocName(row->m_Name) : nullptr, "Invalid spell aura (%d)!  Tell Dask", false);
      return 1;
    }
    case 41:
      FormatRecordName(a, RecordName(g_spellDispelTypeDB, a.misc), "Invalid dispel type (%d)!  Tell Dask", false);
      return 1;
    case 42: {
      const SpellRec* trigger = g_spellDB.GetRecord(a.spell->m_EffectTriggerSpell[a.effect]);
      if (!trigger)
        return Invalid(a.out, a.size, "Invalid trigger spell (%d)!  Tell Dask", a.spell->m_EffectTriggerSpell[a.effect]);
      char proc[TEXT_CHARS];
      // When the flags have no text, proc holds the developer's message and the sentence is still
      // built around it.
      ProcText(a, proc, sizeof proc);
      SpellTooltipFormat(a.out, a.size, a.text, "ss", SpellName(trigger), proc);
      return 1;
    }
    case 43: {
      char proc[TEXT_CHARS];
      ProcText(a, proc, sizeof proc);
      FormatAmountSchool(a, 's', proc, 0.0);
      return 1;
    }
    case 44:
      FormatRecordName(a, RecordName(g_creatureTypeDB, a.misc), "Invalid creature type (%d)!  Tell Dask", false);
      return 1;
    case 59:
      FormatRecordName(a, RecordName(g_creatureTypeDB, a.misc), "Invalid creature type (%d)!  Tell Dask", true);
      return 1;
    case 45:
      FormatRecordName(a, RecordName(g_lockTypeDB, a.misc), "Invalid resource type (%d)!  Tell Dask", false);
      return 1;
    case 56: {
      const char* name = SpellTooltipCreatureName(a.spell->m_ID, a.misc);
      SpellTooltipFormat(a.out, a.size, a.text, "s", name ? name : "");
      return name ? 1 : 0;
    }
    case 70: case 71: case 72: case 73: case 74: case 77: case 83: case 86:
      YStrCopy(a.out, SPELLTEXT_MISSING_INFO, a.size);
      return 1;
    case 75:
      FormatRecordName(a, RecordName(g_languagesDB, a.misc), "Invalid language ID (%d)!  Tell Dask", false);
      return 1;
    default:
      // An aura without a case is assumed to have a text that takes the amount when verbose and
      // nothing otherwise.
      FormatAmount(a);
      return 1;
  }
}

// A tooltip is rebuilt every second while it shows a time: each text that does not take its
// arguments is reported once (the last few remembered by hash).
bool FirstWarning(const char* format) {
  constexpr uint32_t REMEMBERED = 32;
  static uint32_t    s_warned[REMEMBERED];
  static uint32_t    s_next;
  // Setting the lowest bit keeps a real hash from being 0, the value the static array starts with.
  // Two texts with the same hash count as one, and the second is then not reported.
  const uint32_t     hash = YStrHashBytes(format, YStrLen(format), 0x5EED) | 1;   // 0 marks a free slot
  for (uint32_t h : s_warned)
    if (h == hash)
      return false;
  // The slots are used as a ring: the 33rd different text overwrites the first, which may then be
  // reported again.
  s_warned[s_next++ % REMEMBERED] = hash;
  return true;
}

}  // namespace

// ---- texts shared with the spell tooltip ---------------------------------------------------------
void SpellTooltipGlobalText(const char* key, char* buffer, size_t size) {
  if (!size)
    return;
  // A null text becomes "", so in this code an empty buffer means that the interface has no text;
  // a text that exists but is empty is treated the same way.
  const char* text = FrameScript_GetText(key, -1, 0);
  YStrCopy(buffer, text ? text : "", size);
}

void SpellTooltipTextOrKey(const char* key, char* buffer, size_t size) {
  SpellTooltipGlobalText(key, buffer, size);
  // The size is tested first because with size 0 nothing was written and buffer[0] must not be
  // read.
  if (size && !buffer[0])
    YStrCopy(buffer, key, size);
}

// The format comes from the interface texts at run time, so kinds states what is really passed:
// one letter per argument, 's' for a string, 'f' for a double, 'd' for an int. The compiler cannot
// check this, so letters and arguments have to be changed together.
bool SpellTooltipFormat(char* out, size_t size, const char* format, const char* kinds, ...) {
  va_list args;
  va_start(args, kinds);
  const bool ok = YStrVPrintfChecked(out, size, format, kinds, args);
  va_end(args);
  // The warning goes out once per remembered format, and the text in it is cut to 80 characters.
  if (!ok && FirstWarning(format))
    ConsolePrint("Tooltip text \"%.80s\" does not take its arguments (%s); shown as it stands", format, kinds);
  return ok;
}

// ---- builders --------------------------------------------------------------------------------------
int SpellTooltipDescribeEffect(char* out, size_t size, const SpellRec* spell, uint32_t effect, uint32_t level,
                               int32_t pet, int verbosity) {
  if (!out || !size)
    return 1;
  out[0] = '\0';
  if (!spell || effect >= SPELL_NUM_EFFECTS)
    return 1;
  // An aura in the slot takes precedence over the effect type, which is then not looked at.
  if (spell->m_EffectAura[effect])
    return SpellTooltipDescribeAura(out, size, spell, effect, level, pet, verbosity);
  const int32_t type = spell->m_Effect[effect];
  // The unsigned comparison also catches negative types, which would otherwise index before the
  // start of EFFECT_KEYS.
  if ((uint32_t)type >= SPELLTEXT_EFFECT_TYPES) {
    YStrCopy(out, SPELLTEXT_MISSING_INFO, size);
    return 1;
  }
  const char* key = EFFECT_KEYS[type];
  // A type without a key leaves the output empty and still counts as complete.
  if (!key)
    return 1;
  int32_t min = 0, max = 0;
  Spell_C_GetEffectPoints(spell, effect, &min, &max, level, pet);
  // The points of these two are stored relative to a base: 1 point of effect 19 shows as 2, and 50
  // points of effect 31 as 150. The sum is done in 64 bits and clamped, so points near the top of
  // the range stop at INT32_MAX and do not wrap.
  if (type == 19)
    min = Clamp32((int64_t)min + 1), max = Clamp32((int64_t)max + 1);
  else if (type == 31)
    min = Clamp32((int64_t)min + 100), max = Clamp32((int64_t)max + 100);
  char amount[AMOUNT_CHARS];
  AmountText(amount, sizeof amount, min, max);
  // Filled by position, so the order must follow the fields of EFFECTARGS.
  const EFFECTARGS a = {out, size, spell, effect, verbosity != SPELLTEXT_GENERIC, verbosity, amount};
  KEYTEXTS         t;
  VariantTexts(key, verbosity, &t);
  const int32_t misc = spell->m_EffectMiscValue[effect];
  switch (type) {
    case 1: case 3: case 4: case 5: case 11: case 12: case 13: case 14: case 15:
    case 20: case 21: case 22: case 23: case 29: case 51: case 53: case 54:
      SpellTooltipFormat(out, size, t.text, "");
      return 1;
    case 2:
      return DescribeSchoolDamage(a, key, verbosity);
    case 8: case 9: case 10: case 18: case 19: case 30: case 31: case 48: case 49: case 55:
      if (a.verbose)
        SpellTooltipFormat(out, size, t.text, "s", amount);
      else
        SpellTooltipFormat(out, size, t.text, "");
      return 1;
    case 17: case 58:
      // Plain weapon damage has no amount to add.
      if (a.verbose)
        SpellTooltipFormat(out, size, t.text, "s", min == 0 && max == 0 ? "" : amount);
      else
        SpellTooltipFormat(out, size, t.text, "");
      return 1;
    case 24: {
      const char* name = SpellTooltipItemName(spell->m_ID, spell->m_EffectItemType[effect]);
      SpellTooltipFormat(out, size, t.text, "s", name ? name : "");
      return name ? 1 : 0;
    }
    case 28: case 34: case 41: case 42: case 56:
      return DescribeSummon(a, key, type, min, max);
    case 32: {
      const SpellRec* trigger = g_spellDB.GetRecord(spell->m_EffectTriggerSpell[effect]);
      if (!trigger)
        return Invalid(out, size, "Invalid trigger spell (%d)!  Tell Dask", spell->m_EffectTriggerSpell[effect]);
      SpellTooltipFormat(out, size, t.text, "s", SpellName(trigger));
      return 1;
    }
    case 33: {
      const LockTypeRec* lock = g_lockTypeDB.GetRecord(misc);
      if (!lock)
        return Invalid(out, size, "Invalid lock type (%d)!  Tell Dask", misc);
      // Both strings come from the lock row: its name first, then its effect text.
      SpellTooltipFormat(out, size, t.text, "ss", LocName(lock->m_Name), LocName(lock->m_EffectText));
      return 1;
    }
    case 38: {
      const char* name = RecordName(g_spellDispelTypeDB, misc);
      if (!name)
        return Invalid(out, size, "Invalid dispel type (%d)!  Tell Dask", misc);
      FormatNamed(a, t.text, name);
      return 1;
    }
    case 39: {
      const char* name = RecordName(g_languagesDB, misc);
      if (!name)
        return Invalid(out, size, "Invalid language ID (%d)!  Tell Dask", misc);
      FormatNamed(a, t.text, name);
      return 1;
    }
    case 47:
      // A trade skill is described by the spell's own name.
      SpellTooltipFormat(out, size, t.text, "s", SpellName(spell));
      return 1;
    case 50: {
      const char* name = SpellTooltipGameObjectName(spell->m_ID, misc);
      SpellTooltipFormat(out, size, t.text, "s", name ? name : "");
      return name ? 1 : 0;
    }
    default:
      YStrCopy(out, SPELLTEXT_MISSING_INFO, size);
      return 1;
  }
}

// Called by SpellTooltipDescribeEffect for slots with an aura, but it checks its arguments again
// so that it can be called directly. It settles key, school, points and sign first, and only then
// prints the amount and hands over to FormatAura, since each of these steps may change the numbers
// or the text.
int SpellTooltipDescribeAura(char* out, size_t size, const SpellRec* spell, uint32_t effect, uint32_t level,
                             int32_t pet, int verbosity) {
  if (!out || !size)
    return 1;
  out[0] = '\0';
  if (!spell || effect >= SPELL_NUM_EFFECTS)
    return 1;
  const int32_t aura = spell->m_EffectAura[effect];
  if (aura < SPELLTEXT_AURA_FIRST || aura > SPELLTEXT_AURA_LAST) {
    YStrCopy(out, SPELLTEXT_MISSING_INFO, size);
    return 1;
  }
  const int32_t misc = spell->m_EffectMiscValue[effect];
  const char*   key  = SpellAuraEffectEnumName(aura);
  // Aura 12 shares its number between two sentences; either of the two bits in field 16 selects
  // the sleep one.
  if (aura == 12 && ((uint32_t)spell->m_Column16 & SLEEP_MECHANIC_BITS))
    key = "SPELL_AURA_MOD_SLEEP";
  const int32_t school = AuraMiscIsSchool(aura) ? misc : spell->m_School;
  char          schoolName[NAME_CHARS];
  SchoolName(school, schoolName, sizeof schoolName);

  int32_t min = 0, max = 0;
  Spell_C_GetEffectPoints(spell, effect, &min, &max, level, pet);
  if (aura == 33) {
    // Aura 33 is shown as what is left of 100: points 30 to 40 become 60 to 70. Subtracting
    // reverses the order, so the new minimum comes from the old maximum.
    const int32_t lo = Clamp32(100 - (int64_t)max), hi = Clamp32(100 - (int64_t)min);
    min = lo, max = hi;
  } else if (aura == 9) {
    // Aura 9 is shown with its sign turned: points -20 to -10 become 10 to 20, with the ends
    // swapped to stay in order. Going through 64 bits lets INT32_MIN be negated and clamped.
    const int32_t lo = Clamp32(-(int64_t)max), hi = Clamp32(-(int64_t)min);
    min = lo, max = hi;
  }
  char keyNoSchool[KEY_CHARS];
  YStrPrintf(keyNoSchool, sizeof keyNoSchool, "%s_NOSCHOOL", key);
  KEYTEXTS plain, noSchool;
  VariantTexts(key, verbosity, &plain);
  // School 0 reads the "_NOSCHOOL" texts without a school; where the interface has none, the
  // plain text with the school's name rather than a key.
  const bool schoolless = school == 0 && VariantTexts(keyNoSchool, verbosity, &noSchool);
  // noSchool is filled only when the school is 0, as the test above stops early otherwise, so it
  // may be used only when schoolless is set.
  KEYTEXTS*  texts      = schoolless ? &noSchool : &plain;

  const bool verbose = verbosity != SPELLTEXT_GENERIC;
  // Aura 22 with misc value 0 changes armor and not a school's resistance. This comes after the
  // schoolless choice and replaces it, whichever text was picked.
  if (aura == 22 && misc == 0) {
    VariantTexts("SPELL_AURA_MOD_ARMOR", verbosity, &plain);
    texts      = &plain;
  }
  const char* text = texts->text;
  // The "_NEG" text says the direction in words, so the amount loses its sign: -15 to -10 shows as
  // "10-15". It needs the whole range below zero; -5 to 5 keeps the ordinary text and its minus
  // sign.
  if (max < 0 && texts->neg[0]) {
    text = texts->neg;
    const int32_t lo = Clamp32(-(int64_t)max), hi = Clamp32(-(int64_t)min);
    min = lo, max = hi;
  }
  char amount[AMOUNT_CHARS];
  AmountText(amount, sizeof amount, min, max);
  if (aura == 22 && misc == 0) {
    if (verbose)
      SpellTooltipFormat(out, size, text, "s", amount);
    else
      SpellTooltipFormat(out, size, text, "");
    return 1;
  }
  // Filled by position in the order of AURAARGS. The period is stored in milliseconds: 3000
  // becomes 3 seconds.
  AURAARGS a = {out, size, spell, effect, aura, misc, verbose, schoolless, text, amount, schoolName,
                spell->m_EffectAuraPeriod[effect] * 0.001};
  if (aura == 22) {
    FormatAmountSchool(a, 0, nullptr, 0.0);
    return 1;
  }
  if (aura == 85) {
    const int32_t power = spell->m_PowerType;
    char          joined[KEY_CHARS];
    // The power type picks the key: type 3 appends "_ENERGY", type 4 or a negative one "_HEALTH",
    // and VariantTexts then adds the verbosity suffix. The text looked up earlier is dropped, and
    // no amount is passed in any verbosity.
    YStrPrintf(joined, sizeof joined, "%s_%s", key,
               power >= 0 && power < 4 ? POWER_NAMES[power] : "HEALTH");
    KEYTEXTS powerTexts;
    VariantTexts(joined, verbosity, &powerTexts);
    SpellTooltipFormat(out, size, powerTexts.text, "");
    return 1;
  }
  return FormatAura(a);
}

// Describes one of the three effect slots of an enchantment. Effect type 0 is an unused slot and
// gives an empty text. The meaning of the slot's argument depends on the type: a spell for types 1
// and 3, a school for 2 and 4.
int SpellTooltipDescribeEnchantment(char* out, size_t size, const SpellItemEnchantmentRec* enchantment, uint32_t slot,
                                    int verbosity) {
  if (!out || !size)
    return 1;
  out[0] = '\0';
  if (!enchantment || slot >= 3)
    return 1;
  const int32_t type = enchantment->m_Effect[slot];
  const int32_t arg  = enchantment->m_EffectArg[slot];
  if (type == 0)
    return 1;
  const bool verbose = verbosity != SPELLTEXT_GENERIC;
  char       amount[AMOUNT_CHARS];
  AmountText(amount, sizeof amount, enchantment->m_EffectAmountMin[slot], enchantment->m_EffectAmountMax[slot]);
  char school[NAME_CHARS];
  // Worked out before the type is known and used by types 2 and 4 only; for the others the
  // argument is not a school and the name is ignored.
  SchoolName(arg, school, sizeof school);
  KEYTEXTS t;
  switch (type) {
    case 1: case 3: {
      const SpellRec* spell = g_spellDB.GetRecord(arg);
      if (!spell)
        return Invalid(out, size, "Invalid enchantment spell (%d)!  Tell Dask", arg);
      VariantTexts(type == 1 ? "ITEM_ENCHANTMENT_PROC" : "ITEM_ENCHANTMENT_BUFF_EQUIPPED", verbosity, &t);
      SpellTooltipFormat(out, size, t.text, "s", SpellName(spell));
      return 1;
    }
    case 2:
      if (arg) {
        VariantTexts("ITEM_ENCHANTMENT_DAMAGE", verbosity, &t);
        if (verbose)
          SpellTooltipFormat(out, size, t.text, "ss", amount, school);
        else
          SpellTooltipFormat(out, size, t.text, "s", school);
        return 1;
      }
      // School 0 has a text without a school name. It leaves the switch for the shared formatting
      // at the end, which passes only the amount.
      VariantTexts("ITEM_ENCHANTMENT_DAMAGE_NOSCHOOL", verbosity, &t);
      break;
    case 4:
      if (arg) {
        VariantTexts("ITEM_ENCHANTMENT_ADD_RESISTANCE", verbosity, &t);
        // The resistance text takes the school before the amount, the reverse of the damage text
        // above.
        if (verbose)
          SpellTooltipFormat(out, size, t.text, "ss", school, amount);
        else
          SpellTooltipFormat(out, size, t.text, "s", school);
        return 1;
      }
      VariantTexts("ITEM_ENCHANTMENT_ADD_ARMOR", verbosity, &t);
      break;
    default:
      YStrCopy(out, SPELLTEXT_MISSING_INFO, size);
      return 1;
  }
  // Reached only by the damage and armor texts that have no school.
  if (verbose)
    SpellTooltipFormat(out, size, t.text, "s", amount);
  else
    SpellTooltipFormat(out, size, t.text, "");
  return 1;
}

// Works in three stages: it finds the index b of a target description, turns it into words, by
// creature type if the spell is limited to some, and puts these into a chain, area or plain
// template. An empty output means that no target is worth naming. The result is 1 on every path.
int SpellTooltipDescribeTargets(char* out, size_t size, const SpellRec* spell, uint32_t effect) {
  if (!out || !size)
    return 1;
  out[0] = '\0';
  if (!spell || effect >= SPELL_NUM_EFFECTS)
    return 1;
  const SpellRadiusRec* radiusRow = g_spellRadiusDB.GetRecord(spell->m_EffectRadiusIndex[effect]);
  const float           radius    = radiusRow ? radiusRow->m_Radius : 0.0f;
  // The index depends on whether the effect has a radius; a missing radius row counts as 0.
  const int32_t         area      = radius != 0.0f ? 14 : 11;
  int32_t               b         = TARGET_NONE;
  bool                  centre = false, cone = false;
  // Target A is read before B, so when both name a kind, B's is kept, while centre and cone stay
  // set once either asks for them. A = 24 with B = 16 gives b = 13 with centre and cone; A = 6
  // with B = 0 keeps b = 3.
  for (int32_t kind : {spell->m_ImplicitTargetA[effect], spell->m_ImplicitTargetB[effect]}) {
    switch (kind) {
      case 1:  b = 0, centre = true; break;
      case 2: case 6: b = 3; break;
      case 3: case 21: b = 2; break;
      case 4: case 35: b = 4; break;
      case 5:  b = 8; break;
      case 7:  b = 12, centre = true; break;
      case 8:  b = 12; break;
      case 13: b = 9; break;
      case 14: b = 10; break;
      case 15: b = 13, centre = true; break;
      case 16: b = 13; break;
      case 20: b = area, centre = true; break;
      // Sets the centre only and leaves the kind to the other target or to the flags below.
      case 22: centre = true; break;
      case 23: case 26: b = 7; break;
      case 24: b = 13, centre = true, cone = true; break;
      case 25: b = 1; break;
      case 27: b = 15; break;
      default: break;
    }
  }
  // An area aura overrides whatever kind the two targets named.
  if ((uint32_t)spell->m_Effect[effect] == EFFECT_AREA_AURA)
    b = area;
  const uint32_t flags = spell->m_AttributesExB;
  if (b == TARGET_NONE) {
    // Used only when no target named a kind. The first match in this order wins, not the lowest
    // bit: flags 0x180 give 3, since 0x80 is tested before 0x100, and 0x88 give 4. With none of
    // these bits the text stays empty.
    if (flags & 0x1)               b = 0;
    else if (flags & 0x2)          b = 1;
    else if (flags & 0x8)          b = 4;
    else if (flags & 0x10)         b = 5;
    else if (flags & (0x20 | 0x40)) b = 6;
    else if (flags & 0x80)         b = 3;
    else if (flags & 0x100)        b = 2;
    else if (flags & 0x800)        b = 7;
    else                           return 1;
  }
  if (b == 0) {
    // Indexes below 2 read range row 1. Kind 0 without a range row, or with a range of practically
    // zero, gets no target text.
    const int32_t       index = spell->m_RangeIndex < 2 ? 1 : spell->m_RangeIndex;
    const SpellRangeRec* range = g_spellRangeDB.GetRecord(index);
    if (!range || std::fabs(range->m_RangeMax) <= ZERO_RANGE)
      return 1;
  }
  const char* dead = (flags & TARGET_FLAG_DEAD) ? "_DEAD" : "";
  char        key[KEY_CHARS], target[TEXT_CHARS];
  const uint32_t mask = spell->m_TargetCreatureType;
  if (!mask) {
    // The dead marker sits before the number: kind 3 reads "SPELL_TARGET_TYPE3_DESC" or
    // "SPELL_TARGET_TYPE_DEAD3_DESC".
    YStrPrintf(key, sizeof key, "SPELL_TARGET_TYPE%s%d_DESC", dead, b);
    SpellTooltipGlobalText(key, target, sizeof target);
    if (!target[0])
      YStrCopy(target, "ERROR", sizeof target);
  } else {
    char names[TEXT_CHARS] = "";
    bool missing           = false;
    for (uint32_t bit = 0; bit < 32; ++bit) {
      if (!(mask & (1u << bit)))
        continue;
      // Bit n stands for creature type n + 1: mask 0x5 lists types 1 and 3, separated by a comma.
      // Bits without a row are skipped.
      const CreatureTypeRec* row = g_creatureTypeDB.GetRecord((int32_t)bit + 1);
      if (!row)
        continue;
      const char* name = LocName(row->m_Name);
      // A row that exists without a name turns the whole target into "ERROR" below, even if other
      // names were found.
      if (!name[0])
        missing = true;
      if (names[0])
        YStrAppend(names, ", ", sizeof names);
      YStrAppend(names, name, sizeof names);
    }
    // Reached with no names when none of the mask's bits has a row.
    if (!names[0] && !missing)
      YStrCopy(names, INVALID_CREATURE, sizeof names);
    YStrPrintf(key, sizeof key, "SPELL_TARGET_CREATURE_TYPE%s%d_DESC", dead, b);
    char text[TEXT_CHARS];
    SpellTooltipGlobalText(key, text, sizeof text);
    if (missing || !text[0])
      YStrCopy(target, "ERROR", sizeof target);
    else
      SpellTooltipFormat(target, sizeof target, text, "s", names);
  }
  char templ[TEXT_CHARS];
  // A chain count takes precedence over the radius, so a chaining effect does not mention its
  // area, centre or cone.
  if (spell->m_EffectChainTargets[effect] > 0) {
    SpellTooltipTextOrKey("SPELL_TARGET_CHAIN_TEMPLATE", templ, sizeof templ);
    SpellTooltipFormat(out, size, templ, "sd", target, spell->m_EffectChainTargets[effect]);
  } else if (radius != 0.0f) {
    char centreText[NAME_CHARS];
    SpellTooltipTextOrKey(centre ? "SPELL_TARGET_CENTER_CASTER" : "SPELL_TARGET_CENTER_LOC", centreText,
                          sizeof centreText);
    // The cone matters only here, as the templates without a radius have no such form.
    SpellTooltipTextOrKey(cone ? "SPELL_TARGET_CONE_TEMPLATE" : "SPELL_TARGET_MULTIPLE_TEMPLATE", templ, sizeof templ);
    SpellTooltipFormat(out, size, templ, "sfs", target, (double)radius, centreText);
  } else {
    SpellTooltipTextOrKey("SPELL_TARGET_TEMPLATE", templ, sizeof templ);
    SpellTooltipFormat(out, size, templ, "s", target);
  }
  return 1;
}
