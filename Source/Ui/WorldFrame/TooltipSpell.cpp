// The game tooltip's spell and buff texts, and the query replies that rebuild a spell whose
// reagents, totems, created items, creatures or game objects were not cached.
#include "Ui/CGTooltip.h"
#include "Ui/SpellTooltipText.h"
#include "Ui/WorldFrame/TooltipSpellInt.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "Magic/MagicClient/SpellTable.h"
#include "Magic/MagicClient/SpellValues.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Ui/QuestTextParser.h"
#include "YStr.h"

#include <algorithm>

using NQuillan::CImVector;

// The spell of the last SetSpell call that found a record. OnSpellTextReply compares its pseudo
// GUID with the one a reply carries, so a reply asked for an earlier spell cannot rebuild this
// one.
uint32_t CGTooltip::s_spellId;
// Names the current build still waits for. ItemList counts it up for a missing record,
// OnSpellTextReply counts it down, and SpellTooltipCancelQueries puts it back to 0 before a new
// build.
int32_t  CGTooltip::s_spellPending;

namespace {

// ---- constants -------------------------------------------------------------------------------
constexpr size_t   LINE_CHARS        = 256;
constexpr size_t   LIST_CHARS        = 512;
constexpr size_t   DESCRIPTION_CHARS = 1024;

constexpr uint32_t NUM_REAGENTS      = 8;
constexpr uint32_t NUM_TOTEMS        = 2;
constexpr uint32_t NUM_SUBCLASS_BITS = 32;
constexpr uint32_t NUM_FORM_BITS     = 32;

constexpr uint32_t ATTR_RANGED          = 0x2;       // m_Attributes
constexpr uint32_t ATTR_PASSIVE         = 0x40;
constexpr uint32_t ATTREX_USE_ALL_POWER = 0x2;       // m_AttributesEx
constexpr uint32_t TARGETS_ITEM         = 0x10;      // m_AttributesExB: no equipment line
constexpr int32_t  SKILL_KIND_HIDDEN    = 4;         // SkillLine field 6

constexpr int32_t  EFFECT_DODGE         = 20;
constexpr int32_t  EFFECT_PARRY         = 22;
constexpr int32_t  EFFECT_BLOCK         = 23;
constexpr int32_t  EFFECT_TRADE_SKILL   = 47;
constexpr int32_t  EFFECT_NO_CAST_LINE  = 78;

constexpr int32_t  RECAST_SHOWN_ABOVE_MS = 4000;
constexpr int32_t  MINUTE_MS            = 60000;

// Both arrays are indexed by m_PowerType, so their order matters; the code tests for 0 to 3 first
// and uses a health key for anything else.
constexpr const char* COST_KEYS[]    = {"MANA_COST", "RAGE_COST", "FOCUS_COST", "ENERGY_COST"};
constexpr const char* USE_ALL_KEYS[] = {"SPELL_USE_ALL_MANA", "SPELL_USE_ALL_RAGE", "SPELL_USE_ALL_FOCUS",
                                        "SPELL_USE_ALL_ENERGY"};

// The spell rebuilt when the last awaited reply is in, and whether it was the pet's.
int32_t s_spellPet;

// ---- the awaited replies ---------------------------------------------------------------------
enum QUERYCACHE : uint8_t { QUERY_ITEM, QUERY_CREATURE, QUERY_GAMEOBJECT };

struct QUERY {
  QUERYCACHE cache;
  int32_t    key;
};

// Enough for a spell's reagents, totems and three effects; a reply past it still arrives, it
// only cannot be withdrawn.
constexpr uint32_t MAX_QUERIES = 32;
QUERY              s_queries[MAX_QUERIES];
uint32_t           s_numQueries;

void Remember(QUERYCACHE cache, int32_t key) {
  for (uint32_t i = 0; i < s_numQueries; ++i)
    if (s_queries[i].cache == cache && s_queries[i].key == key)
      return;
  if (s_numQueries < MAX_QUERIES)
    s_queries[s_numQueries++] = {cache, key};
}

// A reply for a spell text: only the spell the tooltip shows counts, and the last awaited one
// rebuilds it. Failures change nothing (asking again would only ask again).
void OnSpellTextReply(uint32_t, const uint64_t* guid, void*, bool found) {
  if (!found || !guid || *guid != CGTooltip::SpellPseudoGUID((int32_t)CGTooltip::s_spellId))
    return;
  // The count drops by one per matching reply and the rebuild waits for zero: with 3 names awaited
  // the first two replies stop here and the third goes on. A count already at 0 is left alone, so
  // it cannot go negative.
  if (CGTooltip::s_spellPending <= 0 || --CGTooltip::s_spellPending > 0)
    return;
  // Rebuilding with isAction 0 fits, because an action build skips the reagent and totem lists and
  // returns before the description. The pet flag comes back from s_spellPet since cost and cast
  // time are asked for with it.
  if (CGTooltip* tooltip = CGTooltip::GetTooltip())
    tooltip->SetSpell(CGTooltip::s_spellId, 0, 0, s_spellPet);
}

// The player's race and class (bytes 0 and 1 of BYTES_0); 0 without a player.
void RaceAndClass(const CGPlayer_C* player, uint32_t* race, uint32_t* classId) {
  const uint32_t bytes = player ? player->UnitWord(UF_BYTES_0) : 0;
  *race                = bytes & 0xFF;
  *classId             = bytes >> 8 & 0xFF;
}

const char* LocName(const DBLOCSTRING& name) {
  const char* text = name.Get();
  return text ? text : "";
}

void AppendName(char* list, size_t size, const char* name) {
  if (list[0])
    YStrAppend(list, ", ", size);
  YStrAppend(list, name, size);
}

// The cached names of the items (with a count of 2 or more after them), joined; each missing
// record is asked for and counted as awaited.
void ItemList(const SpellRec* spell, const int32_t* items, const int32_t* counts, uint32_t n, char* list,
              size_t size) {
  list[0] = '\0';
  for (uint32_t i = 0; i < n; ++i) {
    // An unused slot is skipped rather than ending the loop, so a used slot after a gap is still
    // listed.
    if (items[i] <= 0)
      continue;
    const char* name = SpellTooltipItemName(spell->m_ID, items[i]);
    if (!name) {
      // The loop goes on after a missing name, so one build asks for all the records its list
      // lacks instead of one per rebuild. SetSpell later sees the count and drops the incomplete
      // lines.
      ++CGTooltip::s_spellPending;
      continue;
    }
    char entry[LINE_CHARS];
    // Totems pass no counts. A reagent "Rune" with a count of 3 is listed as "Rune (3)", with a
    // count of 1 as plain "Rune".
    if (counts && counts[i] >= 2)
      YStrPrintf(entry, sizeof entry, "%s (%d)", name, counts[i]);
    else
      YStrCopy(entry, name, sizeof entry);
    AppendName(list, size, entry);
  }
}

// The key's text formatted with one item list.
void ListLine(CGTooltip* tooltip, const char* key, const char* list, const CImVector& color, int wrap) {
  if (!list[0])
    return;
  char text[LINE_CHARS], line[LIST_CHARS];
  SpellTooltipTextOrKey(key, text, sizeof text);
  SpellTooltipFormat(line, sizeof line, text, "s", list);
  tooltip->AddLine(line, color, wrap);
}

// The names of the item subclasses the spell needs, and whether the player wears one.
bool EquipmentList(const SpellRec* spell, CGPlayer_C* player, char* list, size_t size) {
  list[0]           = '\0';
  bool      wearing = false;
  const int32_t itemClass = spell->m_EquippedItemClass;
  for (int32_t r = 0, n = g_itemSubClassDB.GetNumRecords(); r < n; ++r) {
    const ItemSubClassRec* row = g_itemSubClassDB.GetRecordByIndex(r);
    const uint32_t         sub = (uint32_t)row->m_subClassID;
    // A negative subclass turns into a large unsigned number and fails the range test, which must
    // come before the shift because shifting a 32-bit value by 32 or more is undefined. A mask of
    // 0x5 picks subclasses 0 and 2.
    if (row->m_classID != itemClass || sub >= NUM_SUBCLASS_BITS || !(spell->m_EquippedItemSubClassMask & 1u << sub))
      continue;
    AppendName(list, size, LocName(row->m_displayName));
    if (player && player->HasEquippedItemOfClass((uint32_t)itemClass, sub))
      wearing = true;
  }
  return wearing;
}

// The names of the forms of the mask (bit n: form n + 1), and whether the player's form is one.
bool FormList(const SpellRec* spell, const CGPlayer_C* player, char* list, size_t size) {
  list[0]            = '\0';
  const uint32_t form = player ? player->UnitWord(UF_BYTES_1) >> 16 & 0xFF : 0;
  for (uint32_t bit = 0; bit < NUM_FORM_BITS; ++bit) {
    if (!(spell->m_ShapeshiftMask & 1u << bit))
      continue;
    if (const SpellShapeshiftFormRec* row = g_spellShapeshiftFormDB.GetRecord((int32_t)bit + 1))
      AppendName(list, size, LocName(row->m_Name));
  }
  // Form 0 has to be ruled out before the shift by form - 1. A mask of 0x11 allows forms 1 and 5,
  // form 5 testing bit 4.
  return form >= 1 && form <= NUM_FORM_BITS && (spell->m_ShapeshiftMask & 1u << (form - 1));
}

// The skill line's name, unless the line is hidden or the spell's name starts with it.
void SkillLineText(const SpellRec* spell, const SkillLineRec* skill, char* out, size_t size) {
  out[0] = '\0';
  if (!skill || skill->m_Column6 == SKILL_KIND_HIDDEN)
    return;
  const char* name = LocName(skill->m_Name);
  const char* spellName = LocName(spell->m_Name);
  // The length bounds the comparison to the skill's name, which makes it a prefix test: a spell
  // "Mining" under the skill "Mining" gets no line, as it would repeat the title.
  if (!name[0] || !YStrCmp(spellName, name, YStrLen(name)))
    return;
  char text[LINE_CHARS];
  SpellTooltipTextOrKey("SPELL_SKILL_LINE", text, sizeof text);
  SpellTooltipFormat(out, size, text, "s", name);
}

void CostText(const SpellRec* spell, int32_t isPet, char* out, size_t size) {
  out[0]                = '\0';
  const int32_t power   = spell->m_PowerType;
  // A scale of at least 1 keeps the divisions below from dividing by zero. With a scale of 10 a
  // raw cost of 150 shows as 15, while a raw cost below 10 becomes 0 and shows nothing.
  const int32_t scale   = std::max<int32_t>((int32_t)Spell_C_GetPowerDisplayScale(power), 1);
  const int32_t cost    = Spell_C_GetPowerCost(spell->m_ID, isPet) / scale;
  const int32_t perTime = Spell_C_GetPowerCostPerSecond(spell->m_ID, isPet) / scale;
  const char*   key     = power >= 0 && power < 4 ? COST_KEYS[power] : "HEALTH_COST";
  char          text[LINE_CHARS];
  // A cost per second takes precedence and carries the flat cost along in the same text, even when
  // that is 0. Its key is built from the base key, MANA_COST becoming MANA_COST_PER_TIME.
  if (perTime > 0) {
    char timed[64];
    YStrPrintf(timed, sizeof timed, "%s_PER_TIME", key);
    SpellTooltipTextOrKey(timed, text, sizeof text);
    SpellTooltipFormat(out, size, text, "dd", cost, perTime);
  } else if (cost >= 1) {
    SpellTooltipTextOrKey(key, text, sizeof text);
    SpellTooltipFormat(out, size, text, "d", cost);
  }
}

// A key's text with one number of kind k ('d' or 'f').
void NumberText(const char* key, char k, double value, char* out, size_t size) {
  char text[LINE_CHARS];
  SpellTooltipTextOrKey(key, text, sizeof text);
  // The argument's C type must match the kind, since it travels through variable arguments: a
  // double for f, an int for d. The cast drops any fraction.
  if (k == 'f')
    SpellTooltipFormat(out, size, text, "f", value);
  else
    SpellTooltipFormat(out, size, text, "d", (int)value);
}

void CastTimeText(const SpellRec* spell, int32_t isPet, char* out, size_t size) {
  const int32_t  t    = Spell_C_GetCastTime(spell->m_ID, isPet);
  const uint32_t attr = spell->m_Attributes;
  // The ranged test comes first, so a ranged spell keeps its own text even past a minute.
  // Otherwise 1500 ms gives 1.5 seconds and 90000 ms gives 1.5 minutes.
  if (t > 0) {
    if (attr & ATTR_RANGED)
      NumberText("SPELL_CAST_TIME_RANGED", 'f', t * 0.001, out, size);
    else if (t >= MINUTE_MS)
      NumberText("SPELL_CAST_TIME_MIN", 'f', t / 60000.0, out, size);
    else
      NumberText("SPELL_CAST_TIME_SEC", 'f', t / 1000.0, out, size);
    return;
  }
  const char* key = (attr & SPELL_ATTR_ON_NEXT_SWING) ? "SPELL_ON_NEXT_SWING"
                  : (attr & ATTR_RANGED)              ? "SPELL_ON_NEXT_RANGED"
                                                      : "SPELL_CAST_TIME_INSTANT";
  SpellTooltipTextOrKey(key, out, size);
}

void RecastText(int32_t cooldown, char* out, size_t size) {
  out[0] = '\0';
  // A cooldown of 4000 ms or less leaves the text empty. Above that whole units are shown, rounded
  // down: 5500 ms gives 5 seconds and 90000 ms gives 1 minute.
  if (cooldown <= RECAST_SHOWN_ABOVE_MS)
    return;
  if (cooldown >= MINUTE_MS)
    NumberText("SPELL_RECAST_TIME_MIN", 'd', cooldown / MINUTE_MS, out, size);
  else
    NumberText("SPELL_RECAST_TIME_SEC", 'd', cooldown / 1000, out, size);
}

// Whole yards of a table's range; a value no int holds (or not a number) is held at the limits.
int Yards(float yards) {
  // The negated test also catches a NaN, which fails both comparisons and then gives 0. The check
  // must precede the cast, because converting a float outside int's range is undefined.
  if (!(yards >= -1e9f && yards <= 1e9f))
    return yards > 0.0f ? 1000000000 : 0;
  return (int)yards;
}

void RangeText(const SpellRec* spell, char* out, size_t size) {
  out[0]                     = '\0';
  const SpellRangeRec* range = g_spellRangeDB.GetRecord(spell->m_RangeIndex < 2 ? 1 : spell->m_RangeIndex);
  if (!range || !(range->m_RangeMax > 0.0f))
    return;
  char yards[32];
  // A zero minimum gives a single number, such as 30; a minimum of 8 with a maximum of 35 gives
  // 8-35.
  if (range->m_RangeMin == 0.0f)
    YStrPrintf(yards, sizeof yards, "%d", Yards(range->m_RangeMax));
  else
    YStrPrintf(yards, sizeof yards, "%d-%d", Yards(range->m_RangeMin), Yards(range->m_RangeMax));
  char text[LINE_CHARS];
  SpellTooltipTextOrKey("SPELL_RANGE", text, sizeof text);
  SpellTooltipFormat(out, size, text, "s", yards);
}

}  // namespace

// ---- names from the query caches ---------------------------------------------------------------
const char* SpellTooltipItemName(int32_t spellId, int32_t item) {
  // The pseudo GUID ties the request to the spell, and OnSpellTextReply checks it. A null result
  // counts nothing here: adding to s_spellPending is left to the caller, as ItemList does.
  const uint64_t guid   = CGTooltip::SpellPseudoGUID(spellId);
  ItemStats_C*   record = g_itemStatsCache.GetRecord(item, &guid, OnSpellTextReply, nullptr);
  if (!record)
    Remember(QUERY_ITEM, item);
  return record ? record->GetName() : nullptr;
}

const char* SpellTooltipCreatureName(int32_t spellId, int32_t creature) {
  const uint64_t   guid   = CGTooltip::SpellPseudoGUID(spellId);
  CreatureStats_C* record = g_creatureCache.GetRecord(creature, &guid, OnSpellTextReply, nullptr);
  if (!record)
    Remember(QUERY_CREATURE, creature);
  return record ? record->GetName() : nullptr;
}

const char* SpellTooltipGameObjectName(int32_t spellId, int32_t gameObject) {
  const uint64_t     guid   = CGTooltip::SpellPseudoGUID(spellId);
  GameObjectStats_C* record = g_gameObjectCache.GetRecord(gameObject, &guid, OnSpellTextReply, nullptr);
  if (!record)
    Remember(QUERY_GAMEOBJECT, gameObject);
  return record ? record->GetName() : nullptr;
}

void SpellTooltipCancelQueries() {
  for (uint32_t i = 0; i < s_numQueries; ++i) {
    const QUERY& q = s_queries[i];
    if (q.cache == QUERY_ITEM)
      g_itemStatsCache.CancelCallback(q.key, OnSpellTextReply, nullptr);
    else if (q.cache == QUERY_CREATURE)
      g_creatureCache.CancelCallback(q.key, OnSpellTextReply, nullptr);
    else
      g_gameObjectCache.CancelCallback(q.key, OnSpellTextReply, nullptr);
  }
  // Table and count are reset together: clearing the table alone would leave a build waiting for
  // replies that have been withdrawn.
  s_numQueries               = 0;
  CGTooltip::s_spellPending  = 0;
}

// ---- builders --------------------------------------------------------------------------------------
int CGTooltip::SetSpell(uint32_t spellId, int isAction, uint32_t cooldownLeftMs, int isPet) {
  // An id of 0 or without a record returns before anything is touched, so the tooltip's lines and
  // the replies awaited for the previous spell stay as they were.
  const SpellRec* spell = spellId ? g_spellDB.GetRecord((int32_t)spellId) : nullptr;
  if (!spell)
    return 0;
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  uint32_t    race, classId;
  RaceAndClass(player, &race, &classId);
  const SkillLineAbilityRec* ability = SpellTableFindAbility(race, classId, spell->m_ID);
  const SkillLineRec*        skill   = ability ? g_skillLineDB.GetRecord(ability->m_SkillLine) : nullptr;
  // This must come before the lists are built, because it zeroes the count that they then add to.
  SpellTooltipCancelQueries();
  s_spellId  = spellId;
  s_spellPet = isPet;
  ClearLines();

  const char* rank = LocName(spell->m_NameSubtext);
  AddDoubleLine(LocName(spell->m_Name), isAction ? rank : nullptr, isAction ? s_whiteColor : s_defaultColor,
                s_greyColor, 0);
  char left[LINE_CHARS], right[LINE_CHARS];
  if (!isAction) {
    SkillLineText(spell, skill, left, sizeof left);
    CostText(spell, isPet, right, sizeof right);
    if (left[0])
      AddDoubleLine(left, right, s_whiteColor, s_whiteColor, 0);
    else
      AddLine(right, s_whiteColor, 0);
  }

  // The longer of the spell's own and its category's recovery time serves both the recast text and
  // the test for the remaining time below.
  const int32_t  cooldown = std::max(spell->m_RecoveryTime, spell->m_CategoryRecoveryTime);
  const int32_t  first    = spell->m_Effect[0];
  const uint32_t attr     = spell->m_Attributes;
  // A trade skill counts as passive even without the attribute, so it gets no cast, recast or
  // range line.
  const bool     passive  = first == EFFECT_TRADE_SKILL || (attr & ATTR_PASSIVE);
  if (!isAction && !passive) {
    if (first != EFFECT_NO_CAST_LINE) {
      CastTimeText(spell, isPet, left, sizeof left);
      RecastText(cooldown, right, sizeof right);
      AddDoubleLine(left, right, s_whiteColor, s_whiteColor, 0);
    }
    if (!(attr & SPELL_ATTR_ON_NEXT_SWING)) {
      RangeText(spell, left, sizeof left);
      AddLine(left, s_whiteColor, 0);
    }
  }

  char list[LIST_CHARS];
  if (!isAction) {
    ItemList(spell, spell->m_Reagent, spell->m_ReagentCount, NUM_REAGENTS, list, sizeof list);
    ListLine(this, "SPELL_REAGENTS", list, s_whiteColor, 0);
    ItemList(spell, spell->m_Totem, nullptr, NUM_TOTEMS, list, sizeof list);
    ListLine(this, "SPELL_TOTEMS", list, s_whiteColor, 0);
  }

  if (!(spell->m_AttributesExB & TARGETS_ITEM) && spell->m_EquippedItemClass >= 0 && spell->m_EquippedItemSubClassMask) {
    const bool wearing = EquipmentList(spell, player, list, sizeof list);
    // The equipment and form requirements follow one pattern: an unmet one gives a red line in
    // either kind of build, a met one gives a white line for a spell and nothing for an action.
    if (!wearing)
      ListLine(this, isAction ? "SPELL_EQUIPPED_ITEM_NOSPACE" : "SPELL_EQUIPPED_ITEM", list, s_redColor, 1);
    else if (!isAction)
      ListLine(this, "SPELL_EQUIPPED_ITEM", list, s_whiteColor, 1);
  }
  if (spell->m_ShapeshiftMask) {
    const bool allowed = FormList(spell, player, list, sizeof list);
    if (!allowed)
      ListLine(this, isAction ? "SPELL_REQUIRED_FORM_NOSPACE" : "SPELL_REQUIRED_FORM", list, s_redColor, 0);
    else if (!isAction)
      ListLine(this, "SPELL_REQUIRED_FORM", list, s_whiteColor, 0);
  }

  int timed = 0;
  // The remaining time is shown for spells whose whole cooldown lasts a minute or more. Both units
  // round up, so 90000 ms left reads 2 minutes and 59001 ms reads 60 seconds; the 64-bit copy
  // keeps the added amount from wrapping.
  if (cooldownLeftMs && cooldown >= MINUTE_MS) {
    const uint64_t leftMs = cooldownLeftMs;
    if (leftMs >= (uint64_t)MINUTE_MS)
      NumberText("ITEM_COOLDOWN_TIME", 'd', (double)((leftMs + MINUTE_MS - 1) / MINUTE_MS), left, sizeof left);
    else
      NumberText("ITEM_COOLDOWN_TIME_SEC", 'd', (double)((leftMs + 999) / 1000), left, sizeof left);
    AddLine(left, s_whiteColor, 0);
    timed = 1;
  }
  // An action's tooltip ends here, before the description. It has skipped the item lists too, so
  // it has no names to wait for.
  if (isAction) {
    ShowBuilt();
    return timed;
  }

  if (passive && player && (first == EFFECT_DODGE || first == EFFECT_PARRY || first == EFFECT_BLOCK)) {
    const double chance = first == EFFECT_DODGE ? player->GetDodgeChance()
                        : first == EFFECT_PARRY ? player->GetParryChance()
                                                : player->GetBlockChance();
    NumberText(first == EFFECT_DODGE ? "CHANCE_TO_DODGE" : first == EFFECT_PARRY ? "CHANCE_TO_PARRY" : "CHANCE_TO_BLOCK",
               'f', chance, left, sizeof left);
    AddLine(left, s_whiteColor, 0);
    timed = 1;
  }
  if (spell->m_AttributesEx & ATTREX_USE_ALL_POWER) {
    const int32_t power = spell->m_PowerType;
    SpellTooltipTextOrKey(power >= 0 && power < 4 ? USE_ALL_KEYS[power] : "SPELL_USE_ALL_HEALTH", left, sizeof left);
    AddLine(left, s_defaultColor, 0);
  }
  char description[DESCRIPTION_CHARS];
  description[0] = '\0';
  QuestTextParserExpandSpell(spell, description, sizeof description, isPet);
  AddLine(description, s_defaultColor, 1);

  // Checked after the last text is built, so that whatever the steps above have counted is seen.
  // With names outstanding the half-built lines are dropped, and OnSpellTextReply builds the text
  // anew.
  if (s_spellPending > 0)
    ClearLines();
  ShowBuilt();
  return timed;
}

int CGTooltip::SetBuff(uint32_t spellId, uint32_t auraFlags) {
  const SpellRec* spell = spellId ? g_spellDB.GetRecord((int32_t)spellId) : nullptr;
  if (!spell)
    return 0;
  ClearLines();
  AddLine(LocName(spell->m_Name), s_defaultColor, 0);
  for (uint32_t i = 0; i < SPELL_NUM_EFFECTS; ++i) {
    if (!spell->m_Effect[i])
      continue;
    char text[LINE_CHARS];
    SpellTooltipDescribeAura(text, sizeof text, spell, i, 0, 0, SPELLTEXT_GENERIC);
    // The flag bits run backwards: effect 0 looks at bit 3, effect 1 at bit 2 and effect 2 at bit
    // 1. With flags 0x8 effect 0 is white and the others are grey.
    AddLine(text, (auraFlags & 1u << (3 - i)) ? s_whiteColor : s_greyColor, 1);
  }
  ShowBuilt();
  return 0;
}
