// The combat log's lines of single events: casts and their start, spell misses and failures,
// auras, deaths, party kills, experience, reputation, environmental damage and item enchantments;
// and the unit's two combat-log slots (its exhaustion and breath damage, its pending experience).
#include "Object/ObjectClient/UnitCombatLogInt.h"

#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Unit_C.h"

#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Services/SysMessage.h"
#include "YStr.h"

#include <cstring>
#include <vector>

namespace {

// Turns single combat events into chat lines. An event function gives up when no owner is set,
// looks up affiliations and range through the core's helpers, picks a string key by whether the
// active player is the source, the target or neither, and passes that key, a kinds string and the
// names to a formatter. Some lines are echoed to the debug mode as well, and the cast-start line
// goes only there. Enchantments take a longer path: when the item's record is not cached, the
// event waits in s_enchantments until EnchantmentItemArrived prints or drops it.
constexpr size_t   LINE_SHORT             = 128;
constexpr size_t   LINE_MEDIUM            = 256;
constexpr uint32_t ENCHANTLOG_REMOVED     = 0x1;
constexpr uint32_t COMBATLOG_WARNING_CATEGORY = 16;
constexpr uint32_t AURA_FIRST_HARMFUL     = 32;
constexpr uint32_t AURA_LAST_HARMFUL      = 39;

// The type test has to come before the cast, because a guid can resolve to an object that is not a
// unit. Null and non-units both give null, so callers need one check.
CGUnit_C* AsUnit(CGObject_C* object) {
  return object && object->IsA(TYPE_UNIT) ? static_cast<CGUnit_C*>(object) : nullptr;
}

// This and the three row tests below read the row without a null check. Their callers run
// CombatLogSpellHidden first, which also turns away a missing row.
bool IsAbility(const SpellRec* row) { return row->m_Attributes & SPELLATTR_ABILITY; }
bool AppliesAura(const SpellRec* row) {
  return CombatLogSpellHasEffect(row, {SPELLEFFECT_APPLY_AURA, SPELLEFFECT_APPLY_AREA_AURA});
}
bool Teaches(const SpellRec* row) { return CombatLogSpellHasEffect(row, {SPELLEFFECT_LEARN_SPELL}); }
bool DoesDamage(const SpellRec* row) { return CombatLogSpellHasEffect(row, {2, 17, 31, 58, 62}); }

// A finished line that also goes to the console and the debug log while the debug mode is on.
void PrintEchoed(uint32_t chatType, size_t size, const char* key, const char* kinds, ...) {
  // The size goes to the formatter unclamped, unlike in CombatLogPrintKey, so a caller must not
  // pass more than COMBATLOG_LINE_CHARS.
  char    line[COMBATLOG_LINE_CHARS];
  va_list args;
  va_start(args, kinds);
  bool ok = CombatLogVFormat(line, size, key, kinds, args);
  va_end(args);
  // False means the key has no text. The formatter has already printed its warning by then, so
  // there is nothing left to show or echo.
  if (!ok)
    return;
  CombatLogPrint(chatType, line);
  CombatLogDebugEcho(line);
}

// Party kills and reputation name a missing key in a notice of their own.
bool KeyOrNotice(const char* key) {
  // Testing the text before formatting keeps the core's general missing-string warning from
  // appearing on top of this notice.
  if (CombatLogText(key))
    return true;
  char line[COMBATLOG_LINE_CHARS];
  YStrPrintf(line, sizeof line, "Error, cannot find string <%s>", key);
  CombatLogPrint(CHAT_MSG_COMBAT_LOG_MISC_INFO, line);
  return false;
}

void PrintTeach(const SpellRec* row, uint64_t caster, uint64_t target) {
  COMBATLOGPAIR p;
  // Teaching needs a unit at both ends, while CombatLogInRange alone would also accept another
  // kind of object.
  if (!CombatLogInRange(caster, target, false, &p) || !p.attackerUnit || !p.victimUnit)
    return;
  const char* spell = CombatLogSpellName(row);
  const char *c = CombatLogName(p.attackerUnit), *t = CombatLogName(p.victimUnit);
  const bool  casterSelf = p.attackerAff == AFFILIATION_SELF, targetSelf = p.victimAff == AFFILIATION_SELF;
  const uint32_t chat = CHAT_MSG_COMBAT_LOG_MISC_INFO;
  // Each key leaves out the name of whichever side is the active player, so the kinds shrink with
  // it: two strangers give caster, target, spell; teaching oneself gives the spell alone.
  if (!casterSelf && !targetSelf)
    CombatLogPrintKey(chat, LINE_MEDIUM, "SPELLTEACHOTHEROTHER", "sss", c, t, spell);
  else if (!casterSelf)
    CombatLogPrintKey(chat, LINE_MEDIUM, "SPELLTEACHOTHERSELF", "ss", c, spell);
  else if (!targetSelf)
    CombatLogPrintKey(chat, LINE_MEDIUM, "SPELLTEACHSELFOTHER", "ss", t, spell);
  else
    CombatLogPrintKey(chat, LINE_MEDIUM, "SPELLTEACHSELFSELF", "s", spell);
}

// The name of a spell go's target: the unit's, else its item record's (only when cached).
const char* TargetName(CGObject_C* target) {
  // The target must not be null. CombatLogSpellGo calls this after CombatLogInRange has returned
  // true, which requires both objects to exist.
  if (CGUnit_C* unit = AsUnit(target))
    return CombatLogName(unit);
  const ItemStats_C* stats = g_itemStatsCache.GetRecord((int32_t)target->m_obj->entry, nullptr, nullptr, nullptr);
  const char*        name  = stats ? stats->GetName() : nullptr;
  return name && *name ? name : nullptr;
}

// Maps a miss reason to the key family of its line. Reasons 3 and 8 share the immune family, and
// an unlisted reason such as 1 or 12 falls back to the plain miss. Reason 0 never gets here, as
// CombatLogSpellMiss returns on it.
uint32_t SpellMissFamily(uint32_t reason) {
  switch (reason) {
  case 2:
    return CLF_SPELLRESIST;
  case 3:
  case 8:
    return CLF_SPELLIMMUNE;
  case 4:
    return CLF_SPELLEVADED;
  case 5:
    return CLF_SPELLDODGED;
  case 6:
    return CLF_SPELLPARRIED;
  case 7:
    return CLF_SPELLBLOCKED;
  case 9:
    return CLF_SPELLDEFLECTED;
  default:
    return CLF_SPELLMISS;
  }
}

// ---- enchantments waiting for their item's name ------------------------------------------------------------
struct ENCHANTMENTLOGDESC {
  // A printed or dropped entry is only marked free and stays in the vector for reuse, so the other
  // fields mean something only while this is true.
  bool          inUse;
  uint64_t      order;   // arrival, to find the oldest
  UNITCOMBATLOG log;
};
std::vector<ENCHANTMENTLOGDESC> s_enchantments;
// Grows by one with each queued event and is never reset, so the smallest order belongs to the
// event that has waited longest, wherever its slot lies.
uint64_t                        s_enchantOrder;

void PrintEnchantment(const UNITCOMBATLOG* log, const char* item);

// Tells whether some waiting entry already covers this item, in which case its request has been
// made and a second one is not needed.
bool PendingFor(int32_t item) {
  for (const ENCHANTMENTLOGDESC& d : s_enchantments)
    if (d.inUse && (int32_t)d.log.values[1] == item)
      return true;
  return false;
}

// Called by the item cache when a requested record is answered. One answer settles every entry
// waiting for that item; when nothing was found or the name is empty, those entries are released
// without a line.
void EnchantmentItemArrived(uint32_t key, const uint64_t*, void*, bool found) {
  const ItemStats_C* stats = found ? g_itemStatsCache.GetRecord((int32_t)key, nullptr, nullptr, nullptr) : nullptr;
  const char*        name  = stats ? stats->GetName() : nullptr;
  // Walks by index, not by iterator: printing may queue another enchantment, and growing the
  // vector would invalidate iterators. Entries appended meanwhile lie beyond the starting size and
  // are not visited.
  for (size_t i = s_enchantments.size(); i-- > 0;) {
    ENCHANTMENTLOGDESC& d = s_enchantments[i];
    if (!d.inUse || d.log.values[1] != key)
      continue;
    // The slot is released before printing, so an enchantment queued from within the print can
    // take it. That is also why the record is copied first.
    d.inUse = false;
    if (name && *name) {
      const UNITCOMBATLOG copy = d.log;   // a line may reach code that queues again
      PrintEnchantment(&copy, name);
    }
  }
}

void QueueEnchantment(const UNITCOMBATLOG* log) {
  const int32_t item     = (int32_t)log->values[1];
  // Must be read before the new entry is stored, otherwise the entry would find itself and the
  // item would never be requested.
  const bool    asked    = PendingFor(item);
  ENCHANTMENTLOGDESC* slot = nullptr;
  for (ENCHANTMENTLOGDESC& d : s_enchantments)
    if (!d.inUse) {
      slot = &d;
      break;
    }
  if (!slot && s_enchantments.size() < COMBATLOG_MAX_ENCHANTS)
    slot = &s_enchantments.emplace_back();
  // All COMBATLOG_MAX_ENCHANTS slots are waiting, so the entry with the lowest order is
  // overwritten. With orders 7, 5 and 9 the second one goes.
  if (!slot) {
    slot = &s_enchantments[0];
    for (ENCHANTMENTLOGDESC& d : s_enchantments)
      if (d.order < slot->order)
        slot = &d;
    SysMessagePrintf(SYSMSG_WARNING, COMBATLOG_WARNING_CATEGORY,
                     "Combat log: too many enchantments wait for their items; the oldest is dropped");
  }
  // The entry is complete before the request below goes out, so the callback finds it however soon
  // it runs.
  slot->inUse = true;
  slot->order = ++s_enchantOrder;
  slot->log   = *log;
  if (!asked) {
    // The cache is given the address of a local copy, because the record is const.
    uint64_t guid = log->attacker;
    g_itemStatsCache.GetRecord(item, &guid, EnchantmentItemArrived, nullptr);
  }
}

// An enchantment line names a missing key in the line itself, with the line's chat type.
void PrintEnchantKey(uint32_t chatType, const char* key, const char* kinds, const char* a, const char* b,
                     const char* c = nullptr, const char* d = nullptr) {
  // Checked here so that the warning keeps the line's own chat type; CombatLogMissingString would
  // send it as an error line.
  if (!CombatLogText(key)) {
    char line[LINE_MEDIUM];
    YStrPrintf(line, sizeof line, "Warning, string %s not found in stringfile.", key);
    CombatLogPrint(chatType, line);
    return;
  }
  // All four strings are passed each time. The formatter takes no more arguments than kinds has
  // letters, so with "ss" the null c and d are never read.
  CombatLogPrintKey(chatType, LINE_MEDIUM, key, kinds, a, b, c, d);
}

// Prints one enchantment line once the item's name is known. The first value is the enchantment's
// id, the second the item's. Range and affiliation are tested now, not on arrival, so a line that
// waited is dropped if a unit has since gone or moved out of range.
void PrintEnchantment(const UNITCOMBATLOG* log, const char* item) {
  const SpellItemEnchantmentRec* row = g_spellItemEnchantmentDB.GetRecord((int32_t)log->values[0]);
  const char* name = row && row->m_Name.Get() && *row->m_Name.Get() ? row->m_Name.Get() : "Unknown Enchantment";
  if (log->flags & ENCHANTLOG_REMOVED) {
    uint32_t    aff    = 0;
    CGObject_C* caster = nullptr;
    // A removal concerns one unit only, so the victim is not looked at. The strict range is zero
    // for strangers, which limits these lines to the player and units tied to the player.
    if (!log->attacker || !CombatLogUnitInRange(log->attacker, true, false, AFFILIATION_ALL, &aff, &caster))
      return;
    if (aff == AFFILIATION_SELF)
      PrintEnchantKey(CombatLogChatType(aff), "ITEMENCHANTMENTREMOVESELF", "ss", name, item);
    else
      PrintEnchantKey(CombatLogChatType(aff), "ITEMENCHANTMENTREMOVEOTHER", "sss", name,
                      CombatLogName(AsUnit(caster)), item);
    return;
  }
  COMBATLOGPAIR p;
  // With the strict flag a stranger never brings the pair into range by itself; the other side has
  // to be the player or someone close to the player.
  if (!CombatLogInRange(log->attacker, log->victim, true, &p) || !p.attackerUnit || !p.victimUnit)
    return;
  const bool     casterSelf = p.attackerAff == AFFILIATION_SELF, targetSelf = p.victimAff == AFFILIATION_SELF;
  const char *   c = CombatLogName(p.attackerUnit), *t = CombatLogName(p.victimUnit);
  const uint32_t chat = CombatLogChatType(p.attackerAff);
  if (casterSelf && targetSelf)
    PrintEnchantKey(chat, "ITEMENCHANTMENTADDSELFSELF", "ss", name, item);
  else if (casterSelf)
    PrintEnchantKey(chat, "ITEMENCHANTMENTADDSELFOTHER", "sss", name, t, item);
  else if (targetSelf)
    PrintEnchantKey(chat, "ITEMENCHANTMENTADDOTHERSELF", "sss", c, name, item);
  else
    PrintEnchantKey(chat, "ITEMENCHANTMENTADDOTHEROTHER", "ssss", c, name, t, item);
}

}  // namespace

// ---- spells ------------------------------------------------------------------------------------------------
void CombatLogSpellGo(uint32_t spell, uint64_t caster, uint64_t target) {
  const SpellRec* row = CombatLogSpell(spell);
  // The hidden test must stand before the effect test, which reads the row: a missing row counts
  // as hidden and ends the check there.
  if (!CombatLogOwner() || CombatLogSpellHidden(row) || CombatLogSpellHasEffect(row, {33, 59}))
    return;
  // Teaching spells have their own lines and skip the filters below, so one that targets the
  // active player is still shown.
  if (Teaches(row)) {
    PrintTeach(row, caster, target);
    return;
  }
  COMBATLOGPAIR p;
  // The victim may be something other than a unit here, such as an item. Casts on the active
  // player give no line from this function.
  if (!CombatLogInRange(caster, target, false, &p) || !p.attackerUnit || p.victimAff == AFFILIATION_SELF)
    return;
  const bool casterSelf = p.attackerAff == AFFILIATION_SELF;
  // The player's own cast is shown only if it applies an aura and has none of the DoesDamage
  // effects. A row with effects 6 and 2 prints nothing here, a row with effect 6 alone does.
  if (casterSelf && (caster == target || DoesDamage(row) || !AppliesAura(row)))
    return;
  const char* targetName = TargetName(p.victim);
  if (!targetName)
    return;
  const bool     targetted = caster != target;
  const bool     ability   = IsAbility(row);
  const char*    name      = CombatLogSpellName(row);
  const uint32_t chat      = CombatLogChatType(p.attackerAff);
  const char*    key;
  if (casterSelf) {
    key = ability ? (targetted ? "SPELLPERFORMGOSELFTARGETTED" : "SPELLPERFORMGOSELF")
                  : (targetted ? "SPELLCASTGOSELFTARGETTED" : "SPELLCASTGOSELF");
    PrintEchoed(chat, LINE_MEDIUM, key, "ss", name, targetName);
    return;
  }
  // For other casters an ability picks a PERFORM key and anything else a CAST key. A unit casting
  // on itself gets the untargeted key but still passes its own name as the third argument.
  key = ability ? (targetted ? "SPELLPERFORMGOTARGETTED" : "SPELLPERFORMGO")
                : (targetted ? "SPELLCASTGOOTHERTARGETTED" : "SPELLCASTGOOTHER");
  PrintEchoed(chat, LINE_MEDIUM, key, "sss", CombatLogName(p.attackerUnit), name, targetName);
}

void CombatLogSpellCastStart(uint32_t spell, uint64_t caster) {
  uint32_t    aff    = 0;
  CGObject_C* object = nullptr;
  // Without the debug mode this does nothing, as the line is never sent to the chat frame. The
  // mode is tested first, which spares the lookups.
  if (!CombatLogDebugMode() || !CombatLogOwner() ||
      !CombatLogUnitInRange(caster, false, false, AFFILIATION_ALL, &aff, &object) || !AsUnit(object))
    return;
  const SpellRec* row = CombatLogSpell(spell);
  if (CombatLogSpellHidden(row) || Teaches(row))
    return;
  if (aff == AFFILIATION_SELF && !AppliesAura(row))
    return;
  char        line[LINE_MEDIUM];
  const char* name = CombatLogSpellName(row);
  bool        ok;
  if (aff == AFFILIATION_SELF)
    ok = CombatLogFormat(line, sizeof line, IsAbility(row) ? "SPELLPERFORMSELFSTART" : "SPELLCASTSELFSTART", "s", name);
  else
    ok = CombatLogFormat(line, sizeof line, IsAbility(row) ? "SPELLPERFORMOTHERSTART" : "SPELLCASTOTHERSTART", "ss",
                         CombatLogName(AsUnit(object)), name);
  if (ok)
    CombatLogDebugEcho(line);
}

void CombatLogSpellMiss(uint32_t reason, uint32_t spell, uint64_t caster, uint64_t target) {
  // Reason 0 stands for no miss and makes no line.
  if (!reason || !CombatLogOwner())
    return;
  COMBATLOGPAIR p;
  if (!CombatLogInRange(caster, target, false, &p) || !p.attackerUnit || !p.victimUnit)
    return;
  const SpellRec* row = CombatLogSpell(spell);
  if (CombatLogSpellHidden(row))
    return;
  const char*    key     = nullptr;
  // The pattern tells which names the text expects: 1 caster and spell, 2 spell and target, 3 all
  // three. Reason 2 from a party member on a stranger gives SPELLRESISTOTHEROTHER with pattern 3.
  // A pair without a key gives -1 and falls to the default.
  const int      pattern = CombatLogKeyRef(SpellMissFamily(reason), p.attackerAff, p.victimAff, &key);
  const char*    name    = CombatLogSpellName(row);
  const char *   c = CombatLogName(p.attackerUnit), *t = CombatLogName(p.victimUnit);
  const uint32_t chat = CombatLogChatType(p.attackerAff);
  switch (pattern) {
  case 0:
    CombatLogPrintKey(chat, LINE_SHORT, key, "");
    break;
  case 1:
    CombatLogPrintKey(chat, LINE_SHORT, key, "ss", c, name);
    break;
  case 2:
    CombatLogPrintKey(chat, LINE_SHORT, key, "ss", name, t);
    break;
  case 3:
    CombatLogPrintKey(chat, LINE_SHORT, key, "sss", c, name, t);
    break;
  default:
    break;
  }
}

void CombatLogSpellFailed(CGUnit_C* unit, uint32_t spell, const char* text) {
  if (!unit || !spell || !CombatLogOwner())
    return;
  uint32_t aff = 0;
  if (!CombatLogUnitInRange(unit->GetGUID(), false, false, AFFILIATION_ALL, &aff, nullptr))
    return;
  const SpellRec* row = CombatLogSpell(spell);
  if (CombatLogSpellHidden(row))
    return;
  // The reason is always passed as a string argument, so a null text becomes an empty one before
  // formatting.
  const char* reason = text ? text : "";
  const char* name   = CombatLogSpellName(row);
  if (aff == AFFILIATION_SELF)
    PrintEchoed(CHAT_MSG_COMBAT_LOG_ERROR, LINE_MEDIUM, IsAbility(row) ? "SPELLFAILPERFORMSELF" : "SPELLFAILCASTSELF",
                "ss", name, reason);
  else
    PrintEchoed(CHAT_MSG_COMBAT_LOG_ERROR, LINE_MEDIUM, IsAbility(row) ? "SPELLFAILPERFORMOTHER" : "SPELLFAILCASTOTHER",
                "sss", CombatLogName(unit), name, reason);
}

void CombatLogAura(CGUnit_C* unit, uint32_t spell, int added, uint32_t slot) {
  uint32_t aff = 0;
  if (!unit || !CombatLogOwner() || !CombatLogUnitInRange(unit->GetGUID(), false, false, AFFILIATION_ALL, &aff, nullptr))
    return;
  const SpellRec* row = CombatLogSpell(spell);
  // Either bit of 0xC0 silences aura lines. A row with just 0x40 still shows its casts, since
  // CombatLogSpellHidden tests 0x80 alone.
  if (!row || (row->m_Attributes & SPELLATTR_NO_AURA_LOG))
    return;
  const bool     self = aff == AFFILIATION_SELF;
  const char*    name = CombatLogSpellName(row);
  const uint32_t chat = CombatLogChatType(aff);
  if (!added) {
    // The argument order differs by key: a removal on another unit names the spell first, an
    // addition names the unit first.
    if (self)
      PrintEchoed(chat, LINE_SHORT, "AURAREMOVEDSELF", "s", name);
    else
      PrintEchoed(chat, LINE_SHORT, "AURAREMOVEDOTHER", "ss", name, CombatLogName(unit));
    return;
  }
  // Only the slot decides, not the spell, and both bounds count: 32 and 39 are harmful, 31 and 40
  // helpful.
  const bool harmful = slot >= AURA_FIRST_HARMFUL && slot <= AURA_LAST_HARMFUL;
  if (self)
    PrintEchoed(chat, LINE_SHORT, harmful ? "AURAADDEDSELFHARMFUL" : "AURAADDEDSELFHELPFUL", "s", name);
  else
    PrintEchoed(chat, LINE_SHORT, harmful ? "AURAADDEDOTHERHARMFUL" : "AURAADDEDOTHERHELPFUL", "ss",
                CombatLogName(unit), name);
}

// ---- deaths, kills, experience and reputation --------------------------------------------------------------
void CombatLogUnitDies(uint64_t guid) {
  uint32_t    aff    = 0;
  CGObject_C* object = nullptr;
  // The death flag applies the death range to every affiliation, in place of the usual ranges.
  if (!CombatLogOwner() || !CombatLogUnitInRange(guid, false, true, AFFILIATION_ALL, &aff, &object))
    return;
  CGUnit_C* unit = AsUnit(object);
  if (!unit || (unit->m_displayFlags & UNITDISP_PENDING_XP))
    return;   // its death shows as the experience line
  if (aff == AFFILIATION_SELF) {
    // This text takes no arguments and is copied as it is, without passing through the formatter.
    if (const char* text = CombatLogText("UNITDIESSELF")) {
      char line[COMBATLOG_LINE_CHARS];
      YStrCopy(line, text, sizeof line);
      CombatLogPrint(CombatLogChatType(aff), line);
    } else
      CombatLogMissingString("UNITDIESSELF");
    return;
  }
  CombatLogPrintKey(CombatLogChatType(aff), COMBATLOG_LINE_CHARS, "UNITDIESOTHER", "s", CombatLogName(unit));
}

void CombatLogPartyKill(const UNITCOMBATLOG* record) {
  if (!record || !CombatLogOwner() || record->attacker == CombatLogOwner())
    return;
  uint32_t aff = 0;
  // Only party members' kills are shown. Party range defaults to 0, and no distance is below that,
  // so these lines appear once CombatLogPartyRange is raised.
  if (!CombatLogUnitInRange(record->attacker, true, false, AFFILIATION_ALL, &aff, nullptr) || aff != AFFILIATION_PARTY)
    return;
  if (!KeyOrNotice("PARTYKILLOTHER"))
    return;
  CGUnit_C* killer = AsUnit(ClntObjMgrGetObjectPtr(record->attacker));
  CGUnit_C* victim = record->victim ? AsUnit(ClntObjMgrGetObjectPtr(record->victim)) : nullptr;
  // The victim's name comes first. If its object is already gone there is no line, as there would
  // be no name to give.
  if (victim)
    CombatLogPrintKey(CHAT_MSG_COMBAT_LOG_PARTY, COMBATLOG_LINE_CHARS, "PARTYKILLOTHER", "ss", CombatLogName(victim),
                      CombatLogName(killer));
}

void CombatLogXPGain(uint64_t victim, uint32_t amount) {
  CGUnit_C* unit = victim ? AsUnit(ClntObjMgrGetObjectPtr(victim)) : nullptr;
  if (!unit || !CombatLogOwner())
    return;
  // The amount is unsigned but the text takes a signed number, so it is capped at 2147483647 and
  // cannot turn negative.
  CombatLogPrintKey(CHAT_MSG_COMBAT_LOG_SELF, COMBATLOG_LINE_CHARS, "COMBATLOG_XPGAIN_FIRSTPERSON", "sd",
                    CombatLogName(unit), (int)(amount > 0x7FFFFFFF ? 0x7FFFFFFF : amount));
}

void CombatLogReputation(int32_t faction, int32_t change) {
  // A change of 0 skips the lookup and leaves the row null, so it ends on the same return as an
  // unknown faction.
  const FactionRec* row = change ? g_factionDB.GetRecord(faction) : nullptr;
  if (!row || !CombatLogOwner())
    return;
  const char* key = change < 0 ? "FACTION_STANDING_DECREASED" : "FACTION_STANDING_INCREASED";
  if (!KeyOrNotice(key))
    return;
  const char*   name      = row->m_Name.Get() ? row->m_Name.Get() : "";
  // Widening before negating matters for the lowest value: -2147483648 has no positive 32-bit
  // counterpart, so it becomes 2147483648 in 64 bits and is then capped to 2147483647.
  const int64_t magnitude = change < 0 ? -(int64_t)change : change;
  CombatLogPrintKey(CHAT_MSG_COMBAT_LOG_SELF, COMBATLOG_LINE_CHARS, key, "sd", name,
                    (int)(magnitude > 0x7FFFFFFF ? 0x7FFFFFFF : magnitude));
}

// ---- environmental damage ----------------------------------------------------------------------------------
void CombatLogEnvironmental(const UNITCOMBATLOG* record) {
  if (!record || !record->victim || !record->values[1] || !CombatLogOwner())
    return;
  uint32_t    aff    = 0;
  CGObject_C* object = nullptr;
  // Strict range leaves out strangers, so this reports damage to the player and units tied to the
  // player.
  if (!CombatLogUnitInRange(record->victim, true, false, AFFILIATION_ALL, &aff, &object) || !AsUnit(object))
    return;
  const ResistancesRec* school = ClientDBGetDamageClassRec((int32_t)record->values[0]);
  if (!school)
    return;
  const bool self = aff == AFFILIATION_SELF;
  char       key[COMBATLOG_KEY_CHARS];
  // The key is built from the school's id: id 3 on the active player asks for
  // VSENVIRONMENTALDAMAGE_3_SELF. A school without such a string ends in the missing-string
  // warning.
  YStrPrintf(key, sizeof key, "VSENVIRONMENTALDAMAGE_%d_%s", school->m_ID, self ? "SELF" : "OTHER");
  const int amount = (int)(record->values[1] > 0x7FFFFFFF ? 0x7FFFFFFF : record->values[1]);
  if (self)
    CombatLogPrintKey(CombatLogChatType(aff), COMBATLOG_LINE_CHARS, key, "d", amount);
  else
    CombatLogPrintKey(CombatLogChatType(aff), COMBATLOG_LINE_CHARS, key, "sd", CombatLogName(AsUnit(object)), amount);
}

void CombatLogFatigueBreath(uint32_t kind, uint64_t guid, uint32_t amount) {
  // Kind 0 is exhaustion and kind 1 is breath; kind 2 is accepted here but has no text, and higher
  // values are refused.
  if (kind > 2 || !amount || !guid || !CombatLogOwner())
    return;
  uint32_t    aff    = 0;
  CGObject_C* object = nullptr;
  if (!CombatLogUnitInRange(guid, true, false, AFFILIATION_ALL, &aff, &object) || !AsUnit(object))
    return;
  if (kind == 2 || aff == AFFILIATION_OTHER)
    return;   // no key for these cells
  const int amountValue = (int)(amount > 0x7FFFFFFF ? 0x7FFFFFFF : amount);
  if (aff == AFFILIATION_SELF)
    CombatLogPrintKey(CombatLogChatType(aff), COMBATLOG_LINE_CHARS, kind ? "VSENVBREATHSELF" : "VSENVEXHAUSTIONSELF",
                      "d", amountValue);
  else
    CombatLogPrintKey(CombatLogChatType(aff), COMBATLOG_LINE_CHARS, kind ? "VSENVBREATHOTHER" : "VSENVEXHAUSTIONOTHER",
                      "sd", CombatLogName(AsUnit(object)), amountValue);
}

// ---- enchantments ----------------------------------------------------------------------------------------
void CombatLogEnchantment(const UNITCOMBATLOG* record) {
  if (!record || !CombatLogOwner())
    return;
  if ((record->flags & ENCHANTLOG_REMOVED) && !record->attacker)
    return;
  uint64_t           guid  = record->attacker;
  // A first lookup without a callback, which only asks whether the record is at hand. The request
  // that waits for an answer is made in QueueEnchantment.
  const ItemStats_C* stats = g_itemStatsCache.GetRecord((int32_t)record->values[1], &guid, nullptr, nullptr);
  const char*        name  = stats ? stats->GetName() : nullptr;
  // Only a missing record is worth waiting for. A record that is there but has no name would not
  // improve, so it ends without a line.
  if (!stats) {
    QueueEnchantment(record);
    return;
  }
  if (name && *name)
    PrintEnchantment(record, name);
}

// Counts the entries in use, because the vector also holds released slots and its size would be
// too high.
uint32_t CombatLogPendingEnchantments() {
  uint32_t n = 0;
  for (const ENCHANTMENTLOGDESC& d : s_enchantments)
    n += d.inUse;
  return n;
}

// Drops waiting events without printing them. An item answer that comes later finds no matching
// entry and does nothing.
void CombatLogFreeEnchantments() {
  s_enchantments.clear();
  s_enchantments.shrink_to_fit();
}

// ---- the unit's slots ----------------------------------------------------------------------------------------
void CGUnit_C::OnCombatLog(uint32_t kind, uint32_t amount) { CombatLogFatigueBreath(kind, GetGUID(), amount); }

