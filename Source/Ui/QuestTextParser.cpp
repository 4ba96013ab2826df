/*
 * Expands dollar tokens with the same loop for quest and spell texts: text up to the next "$" is
 * copied, then a token function writes the value and returns where reading resumes. Returning the
 * token's own position means it was not expanded, and the loop puts the "$" back. Quest tokens
 * draw on a SPEAKER, spell tokens on a SPELLSCAN, which also carries a number from one token to a
 * later plural choice. Both write through OUT, which drops what does not fit.
 */
#include "Ui/QuestTextParser.h"

#include "Console/ConsoleClient.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Ui/GameUIHooks.h"
#include "YStr.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t TYPEMASK_PLAYER_BIT   = 0x10;
constexpr int32_t  DEFAULT_PERIOD_MS     = 5000;
constexpr uint32_t PROC_FLAG_FIXED_TICK  = 0x8;
constexpr uint32_t RACE_NAME_CHARS       = 32;

QUESTTEXTHOOKS s_hooks;

// The output: appends stop at the buffer's size, which always holds a terminator.
struct OUT {
  char*  buffer;
  size_t size;
  size_t used = 0;
  void   Put(const char* text, size_t length) {
    // With size 8 the last character lands at index 6 and the terminator at 7. Size must be at
    // least 1, which both entry points check first.
    for (size_t i = 0; i < length && used + 1 < size; ++i)
      buffer[used++] = text[i];
    buffer[used] = 0;
  }
  void   Put(const char* text) { Put(text, strlen(text)); }
  void   PutInt(long long value) {
    // The longest 64-bit value takes 20 characters with its sign, plus the terminator.
    char digits[24];
    YStrPrintf(digits, sizeof digits, "%lld", value);
    Put(digits);
  }
};

// A choice "first:second;" read from p: the chosen text (trailing spaces removed) and the position
// after the ';'. False, with p unchanged, when ':' or ';' is missing.
bool ReadChoice(const char*& p, bool second, std::string* chosen) {
  const char* colon = strchr(p, ':');
  const char* semi  = colon ? strchr(colon + 1, ';') : nullptr;
  if (!semi)
    return false;
  const char* begin = p;
  const char* end   = colon;
  // From "sir : madam ;" the first text is "sir" and the second "madam". The ';' stops the space
  // loop at the latest, so begin never passes end.
  if (second) {
    begin = colon + 1;
    while (*begin == ' ')
      ++begin;
    end = semi;
  }
  while (end > begin && end[-1] == ' ')
    --end;
  chosen->assign(begin, (size_t)(end - begin));
  p = semi + 1;
  return true;
}

// ---- quest texts ---------------------------------------------------------------------------------
struct SPEAKER {
  CGObject_C*      unit   = nullptr;
  bool             player = false;
  const NameCache* name   = nullptr;
};

// Byte 1 of 0x00010203 is 0x02. Without the hook the answer is 0, which as a gender picks the
// first choice.
uint32_t UnitByte(CGObject_C* unit, int byte) {
  return s_hooks.UnitBytes0 ? (s_hooks.UnitBytes0(unit) >> (8 * byte)) & 0xFF : 0;
}

void PutLower(OUT& out, const char* text, bool lower) {
  char copy[RACE_NAME_CHARS];
  YStrCopy(copy, text, sizeof copy);
  // The cast matters for bytes above 127: tolower is undefined for a negative char.
  for (char* c = copy; lower && *c; ++c)
    *c = (char)tolower((unsigned char)*c);
  out.Put(copy);
}

const char* RaceName(uint32_t race) {
  const ChrRacesRec* row = g_chrRacesDB.GetRecord((int32_t)race);
  return row && row->m_Name.Get() ? row->m_Name.Get() : "";
}

const char* ClassName(uint32_t cls) {
  const ChrClassesRec* row = g_chrClassesDB.GetRecord((int32_t)cls);
  return row && row->m_Name.Get() ? row->m_Name.Get() : "";
}

// Declared ahead because QuestToken and ExpandQuest call each other for gender choices.
bool ExpandQuest(OUT& out, const char* text, const SPEAKER& who, uint32_t depth);

// The token at p (its letter); returns the position after it, or p itself when unknown.
const char* QuestToken(OUT& out, const char* p, const SPEAKER& who, uint32_t depth, bool* ok) {
  // With nobody to speak to even $B is refused, so the tokens stay as written and the result is 0.
  if (!who.unit && !who.name)
    return *ok = false, p;
  switch (*p) {
    case 'B': case 'b':
      out.Put("\n");
      return p + 1;
    case 'N': case 'n': {
      const char* name = who.unit ? (s_hooks.UnitName ? s_hooks.UnitName(who.unit) : nullptr) : who.name->m_name;
      out.Put(name ? name : "");
      return p + 1;
    }
    case 'R': case 'r':
      // A unit that is not a player has its name put here instead of a race, in its own letter
      // case.
      if (who.unit && !who.player) {
        const char* name = s_hooks.UnitName ? s_hooks.UnitName(who.unit) : nullptr;
        out.Put(name ? name : "");
      } else {
        PutLower(out, RaceName(who.unit ? UnitByte(who.unit, 0) : who.name->m_race), *p == 'r');
      }
      return p + 1;
    case 'C': case 'c':
      PutLower(out, ClassName(who.unit ? UnitByte(who.unit, 1) : who.name->m_value5), *p == 'c');
      return p + 1;
    case 'G': case 'g': {
      const char* q = p + 1;
      while (*q == ' ')
        ++q;
      if (!*q)
        return q;
      uint32_t    gender = who.unit ? UnitByte(who.unit, 2) : who.name->m_gender;
      std::string chosen;
      // For "$Gsir:$N;" and gender 1 the chosen text is "$N", which the nested call turns into the
      // name. Without ':' or ';' just "$G" and its spaces vanish and reading goes on at q.
      if (!ReadChoice(q, gender != 0, &chosen))
        return q;
      // Only the chosen text is expanded again, so that names put in are never expanded twice.
      if (depth < QUESTTEXT_MAX_DEPTH)
        *ok = ExpandQuest(out, chosen.c_str(), who, depth + 1) && *ok;
      else
        out.Put(chosen.c_str());
      return q;
    }
    default:
      return *ok = false, p;
  }
}

bool ExpandQuest(OUT& out, const char* text, const SPEAKER& who, uint32_t depth) {
  bool ok = true;
  for (const char* dollar; (dollar = strchr(text, '$'));) {
    out.Put(text, (size_t)(dollar - text));
    const char* token = dollar + 1;
    const char* next  = QuestToken(out, token, who, depth, &ok);
    // For "$Q" the "$" is put back here, and the "Q" is copied as plain text because reading
    // resumes at the letter.
    if (next == token)
      out.Put("$");
    text = next;
  }
  out.Put(text);
  return ok;
}

// ---- spell descriptions --------------------------------------------------------------------------
struct SPELLSCAN {
  const SpellRec* spell;
  int             pet;
  uint32_t        level;
  // Set by the point tokens and $X, read by $L; 0 until one of them has run.
  int64_t         lastNumber = 0;
};

std::string Text(const char* key) {
  const char* text = FrameScript_GetText(key, -1, 0);
  return text ? text : "";
}

void PutFormatted(OUT& out, const char* key, const char* kinds, int a, int b) {
  char        text[256];
  // The format comes from the interface's texts, so it is checked against kinds before it takes
  // the numbers. Callers with kinds "d" pass 0 for b.
  std::string format = Text(key);
  if (!YStrPrintfChecked(text, sizeof text, format.c_str(), kinds, a, b))
    ConsolePrint("Spell text: \"%s\" does not take its numbers; shown as it stands", key);
  out.Put(text);
}

// The duration at the caster level, capped at the maximum; false without a record.
bool Duration(const SPELLSCAN& s, int64_t* duration) {
  const SpellDurationRec* row = g_spellDurationDB.GetRecord(s.spell->m_DurationIndex);
  if (!row)
    return false;
  // Widened to 64 bits before multiplying. A base of 10000 with 500 per level gives 20000 at level
  // 20, or 15000 if that is the maximum.
  int64_t d = (int64_t)row->m_Duration + (int64_t)row->m_DurationPerLevel * s.level;
  *duration = d > row->m_MaxDuration ? row->m_MaxDuration : d;
  return true;
}

void PutPoints(OUT& out, SPELLSCAN& s, char letter, uint32_t effect) {
  int32_t min32 = 0, max32 = 0;
  if (s_hooks.EffectPoints)
    s_hooks.EffectPoints(s.spell, effect, &min32, &max32, s.level, s.pet);
  int64_t minimum = min32, maximum = max32;
  if (letter == 'O' || letter == 'o') {
    int64_t period = s.spell->m_EffectAuraPeriod[effect];
    // Also keeps the division below from dividing by zero.
    if (period == 0)
      period = DEFAULT_PERIOD_MS;
    int64_t duration = 0;
    bool    timed    = Duration(s, &duration);
    // Without a duration record neither branch runs, and $O shows the points of a single tick.
    if (period < 0 || (timed && duration <= 0)) {
      minimum = maximum = 0;
    } else if (timed) {
      // Multiplying first keeps partial ticks: 10000 ms at 10 points every 3000 ms gives 33, where
      // whole ticks would give 30.
      minimum = duration * minimum / period;
      maximum = duration * maximum / period;
    }
  }
  int64_t low = llabs(minimum), high = llabs(maximum);
  s.lastNumber = letter == 'M' ? high : low;
  if (letter == 'm')
    out.PutInt(low);
  else if (letter == 'M')
    out.PutInt(high);
  else if (low == high)
    out.PutInt(low);
  else
    PutFormatted(out, "SPELL_POINTS_SPREAD_TEMPLATE", "dd", (int)low, (int)high);
}

const char* SpellToken(OUT& out, const char* p, SPELLSCAN& s, bool* ok) {
  char        letter = *p;
  const char* next   = p + 1;
  uint32_t    effect = 0;
  // "$S2" reads effect index 1. Digits 4 to 9 are swallowed but leave the index at 0, so it stays
  // within the three effects.
  if (*next >= '1' && *next <= '9') {
    if (*next <= '3')
      effect = (uint32_t)(*next - '1');
    ++next;
  }
  const SpellRec* spell = s.spell;
  switch (letter) {
    case 'A': case 'a': {
      const SpellRadiusRec* row = g_spellRadiusDB.GetRecord(spell->m_EffectRadiusIndex[effect]);
      out.PutInt(row ? (int)row->m_Radius : 0);
      return next;
    }
    case 'C': case 'c':
      out.PutInt(s_hooks.PowerCost ? s_hooks.PowerCost(spell->m_ID, s.pet) : 0);
      return next;
    case 'D': case 'd': {
      int64_t duration = 0;
      // A spell without a duration record shows nothing here, yet the token counts as known.
      if (!Duration(s, &duration))
        return next;
      // Whole units, rounded down: 59999 shows 59 seconds and 90000 shows 1 minute.
      if (duration <= 0)
        out.Put(Text("SPELL_DURATION_UNTIL_CANCELLED").c_str());
      else if (duration > 59999)
        PutFormatted(out, "SPELL_DURATION_MIN", "d", (int)(duration / 60000), 0);
      else
        PutFormatted(out, "SPELL_DURATION_SEC", "d", (int)(duration / 1000), 0);
      return next;
    }
    case 'M': case 'm': case 'S': case 's': case 'O': case 'o':
      PutPoints(out, s, letter, effect);
      return next;
    case 'P': case 'p':
      out.PutInt(s_hooks.PowerCostPerSecond ? s_hooks.PowerCostPerSecond(spell->m_ID, s.pet) : 0);
      return next;
    case 'R': case 'r': {
      const SpellRangeRec* row = g_spellRangeDB.GetRecord(spell->m_RangeIndex < 2 ? 1 : spell->m_RangeIndex);
      if (row && row->m_DisplayName.Get())
        out.Put(row->m_DisplayName.Get());
      return next;
    }
    case 'T': case 't': {
      // Milliseconds to whole seconds: 2500 shows 2, and the flag makes it 5 whatever the effect's
      // period.
      int64_t period = (spell->m_ProcFlags & PROC_FLAG_FIXED_TICK) ? DEFAULT_PERIOD_MS : spell->m_EffectAuraPeriod[effect];
      out.PutInt(period / 1000);
      return next;
    }
    case 'X': case 'x':
      s.lastNumber = spell->m_EffectChainTargets[effect];
      out.PutInt(s.lastNumber);
      return next;
    case 'G': case 'g': {
      // The choice follows the active player's gender even for a pet's spell. Without a player the
      // token stays as written.
      CGObject_C* player = GameUIHooks().ObjectPtr(GameUIHooks().ActivePlayer());
      if (!player)
        return *ok = false, p;
      const char* q = p + 1;
      while (*q == ' ')
        ++q;
      std::string chosen;
      if (ReadChoice(q, UnitByte(player, 2) != 0, &chosen))
        out.Put(chosen.c_str());
      return q;
    }
    case 'L': case 'l': {
      // Starts after the letter, not at next, so a choice that begins with a digit keeps it. After
      // an $X of 3, the plural index of 3 decides between "target" and "targets".
      const char* q = p + 1;
      std::string chosen;
      int         plural = FrameScript_GetPluralIndex((int)s.lastNumber);
      if (ReadChoice(q, plural != 0, &chosen))
        out.Put(chosen.c_str());
      return q;
    }
    default:
      return *ok = false, p;
  }
}

}  // namespace

void QuestTextParserSetHooks(const QUESTTEXTHOOKS* hooks) { s_hooks = hooks ? *hooks : QUESTTEXTHOOKS{}; }

int QuestTextParserExpand(const char* text, char* buffer, size_t size, uint64_t guid, int) {
  if (!text || !buffer || !size)
    return 0;
  OUT     out{buffer, size};
  SPEAKER who;
  buffer[0] = 0;
  // An object in view wins over the name cache. If both give null, ExpandQuest still runs and
  // leaves the tokens in place.
  who.unit  = guid ? GameUIHooks().ObjectPtr(guid) : nullptr;
  if (who.unit)
    who.player = (GameUIHooks().ObjectTypeMask(who.unit) & TYPEMASK_PLAYER_BIT) != 0;
  else if (guid)
    who.name = g_nameCache.GetRecord(guid, nullptr, nullptr, nullptr);
  return ExpandQuest(out, text, who, 0) ? 1 : 0;
}

int QuestTextParserExpandSpell(const SpellRec* spell, char* buffer, size_t size, int isPet) {
  if (!spell || !buffer || !size)
    return 0;
  OUT       out{buffer, size};
  // The caster level is read once, so durations and points in one description agree.
  SPELLSCAN s{spell, isPet, s_hooks.CasterLevel ? s_hooks.CasterLevel(spell->m_ID, isPet) : 0};
  buffer[0]        = 0;
  const char* text = spell->m_Description.Get() ? spell->m_Description.Get() : "";
  bool        ok   = true;
  for (const char* dollar; (dollar = strchr(text, '$'));) {
    out.Put(text, (size_t)(dollar - text));
    const char* token = dollar + 1;
    const char* next  = SpellToken(out, token, s, &ok);
    if (next == token)
      out.Put("$");
    text = next;
  }
  out.Put(text);
  return ok ? 1 : 0;
}
