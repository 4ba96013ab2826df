/*
 * Precomputes which skill-line ability row applies to a spell for a given race and class, so that
 * lookup by pair is two array reads instead of a filtered scan. Building walks the race/class
 * pairs, gives each accepted pair an array of spell slots, and fills it with the rows whose skill
 * line and ability both admit the pair. The table pointer and the row length are shared by build
 * and lookup and must change together. Initialization has to come after the game tables are
 * loaded, and shutdown before the next initialization.
 */
#include "Magic/MagicClient/SpellTable.h"

#include "DB/DBClient/ClientDB.h"
#include "Services/SysMessage.h"
#include "YErr.h"
#include "YMem.h"
#include "stpl.h"

#include <new>

namespace {

// One race/class pair: the ability row of each spell, indexed by spell id, as its position in
// the ability table + 1 (0: none). Four bytes a slot, as on the 32-bit original: a cell of every
// spell id stays half the size that pointers would make it, and lookups miss the cache less.
typedef TYFixedArray<uint32_t>      SKILLLINECELL;
typedef TYFixedArray<SKILLLINECELL> SKILLLINETABLE;

// CharBaseInfo names races and classes by a byte, so no pair lies past 255 in either.
constexpr int32_t SPELLTABLE_MAX_ID = 255;

SKILLLINETABLE* s_skillLineTable = nullptr;
// Cells lie race by race: with a largest class id of 11 the row length is 12, and race 2, class 3
// is cell 2 * 12 + 3 = 27.
uint32_t        s_numClassIds    = 0;   // the cell array's row length: largest class id + 1

int32_t ClampedMaxId(int32_t maxId) {
  return maxId > SPELLTABLE_MAX_ID ? SPELLTABLE_MAX_ID : maxId;
}

bool Allowed(uint32_t race, uint32_t classId, int32_t raceMask, int32_t classMask, int32_t invertRace,
             int32_t invertClass) {
  return SpellTableRaceClassAllowed(race, classId, (uint32_t)raceMask, (uint32_t)classMask, invertRace, invertClass);
}

void SpellTableAddAbility(SKILLLINECELL* cell, uint32_t race, uint32_t classId, int32_t row) {
  const SkillLineAbilityRec* ability = g_skillLineAbilityDB.GetRecordByIndex(row);
  const SkillLineRec* line = g_skillLineDB.GetRecord(ability->m_SkillLine);
  // An ability without its skill line is passed over, leaving the slot as an earlier row set it.
  if (!line)
    return;
  if (!Allowed(race, classId, line->m_RaceMask, line->m_ClassMask, line->m_ExcludeRace, line->m_ExcludeClass))
    return;
  if (!Allowed(race, classId, ability->m_RaceMask, ability->m_ClassMask, ability->m_ExcludeRace,
               ability->m_ExcludeClass))
    return;
  (*cell)[(uint32_t)ability->m_Spell] = (uint32_t)row + 1;
}

// Abilities whose spell lies outside the slot arrays are left out, one warning for them all.
void WarnSkippedAbilities(int32_t maxSpellId) {
  uint32_t skipped = 0;
  for (int32_t i = 0; i < g_skillLineAbilityDB.GetNumRecords(); ++i) {
    int32_t spell = g_skillLineAbilityDB.GetRecordByIndex(i)->m_Spell;
    if (spell < 0 || spell > maxSpellId)
      ++skipped;
  }
  if (skipped)
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL,
                     "SpellTable: %u skill-line abilities name a spell outside 0..%d", skipped, maxSpellId);
}

// Rows are visited in ascending order, so a later passing row overwrites an earlier one. A pair
// met twice is cleared and refilled with the same result.
void SpellTableBuildPair(uint32_t race, uint32_t classId, int32_t maxSpellId) {
  SKILLLINECELL& cell = (*s_skillLineTable)[race * s_numClassIds + classId];
  cell.SetCount((uint32_t)(maxSpellId + 1));
  for (uint32_t i = 0; i < cell.Count(); ++i)
    cell.Data()[i] = 0;
  for (int32_t i = 0; i < g_skillLineAbilityDB.GetNumRecords(); ++i) {
    int32_t spell = g_skillLineAbilityDB.GetRecordByIndex(i)->m_Spell;
    if (spell >= 0 && spell <= maxSpellId)
      SpellTableAddAbility(&cell, race, classId, i);
  }
}

void SpellTableBuild() {
  int32_t maxRace  = ClampedMaxId(g_chrRacesDB.GetMaxID());
  int32_t maxClass = ClampedMaxId(g_chrClassesDB.GetMaxID());
  int32_t maxSpell = g_spellDB.GetMaxID();
  s_numClassIds    = (uint32_t)(maxClass + 1);
  // A negative maximum in either table yields no cells, which also keeps a negative count out of
  // the unsigned product.
  s_skillLineTable->SetCount(maxRace < 0 || maxClass < 0 ? 0 : (uint32_t)(maxRace + 1) * s_numClassIds);
  if (!s_skillLineTable->Count())
    return;
  uint32_t badClasses = 0;
  for (int32_t i = 0; i < g_charBaseInfoDB.GetNumRecords(); ++i) {
    const CharBaseInfoRec* pair = g_charBaseInfoDB.GetRecordByIndex(i);
    if ((int32_t)pair->m_RaceID > maxRace || !g_chrRacesDB.GetRecord(pair->m_RaceID))
      continue;
    if ((int32_t)pair->m_ClassID > maxClass) {
      ++badClasses;
      continue;
    }
    // Without spell ids the cell stays empty; this test follows the class check so that bad
    // classes are still counted.
    if (maxSpell < 0)
      continue;
    SpellTableBuildPair(pair->m_RaceID, pair->m_ClassID, maxSpell);
  }
  if (badClasses)
    SysMessagePrintf(SYSMSG_WARNING, SYSMSG_GENERAL,
                     "SpellTable: %u CharBaseInfo rows name a class above %d", badClasses, maxClass);
  WarnSkippedAbilities(maxSpell);
}

}  // namespace

bool SpellTableRaceClassAllowed(uint32_t race, uint32_t classId, uint32_t raceMask, uint32_t classMask,
                                int32_t invertRace, int32_t invertClass) {
  // Inverting 0x1 gives 0xFFFFFFFE, which refuses race 1 and admits race 2. The zero test below
  // sees the mask after inversion.
  if (invertRace)
    raceMask = ~raceMask;
  if (invertClass)
    classMask = ~classMask;
  if (raceMask && !(raceMask & (1u << ((race - 1) & 31))))
    return false;
  if (classMask && !(classMask & (1u << ((classId - 1) & 31))))
    return false;
  return true;
}

void SpellTableInitialize() {
  if (!YASSERTTEXT(!s_skillLineTable, "!s_skillLineTable"))
    return;
  void* mem        = YMemAlloc(sizeof(SKILLLINETABLE), __FILE__, __LINE__, 0);
  // The pointer must be set before the build, which reaches the table through it.
  s_skillLineTable = new (mem) SKILLLINETABLE();
  SpellTableBuild();
}

void SpellTableShutdown() {
  if (!s_skillLineTable)
    return;
  s_skillLineTable->~SKILLLINETABLE();   // each cell frees its slots
  YMemFree(s_skillLineTable, __FILE__, __LINE__, 0);
  s_skillLineTable = nullptr;
  s_numClassIds    = 0;
}

const SkillLineAbilityRec* SpellTableFindAbility(uint32_t race, uint32_t classId, int32_t spellId) {
  // The class needs its own bound: with a row length of 12, race 1, class 12 would otherwise land
  // on cell 24, which belongs to race 2, class 0.
  if (!s_skillLineTable || classId >= s_numClassIds)
    return nullptr;
  // Widening to 64 bits keeps a huge race id from wrapping round to a valid index.
  uint64_t index = (uint64_t)race * s_numClassIds + classId;
  if (index >= s_skillLineTable->Count())
    return nullptr;
  const SKILLLINECELL& cell = s_skillLineTable->Data()[index];
  // A negative spell id becomes a large unsigned value and fails the bound, as does any id in a
  // cell that was never filled.
  uint32_t slot = (uint32_t)spellId < cell.Count() ? cell.Data()[spellId] : 0;
  return slot ? g_skillLineAbilityDB.GetRecordByIndex((int32_t)slot - 1) : nullptr;
}

// Race and class play no part here; the table is tested only for existence, and the rows come
// straight from the database.
const SkillLineAbilityRec* SpellTableFindSkillLineAbility(int32_t skillLine, int32_t spellId) {
  if (!s_skillLineTable)
    return nullptr;
  for (int32_t i = 0; i < g_skillLineAbilityDB.GetNumRecords(); ++i) {
    const SkillLineAbilityRec* ability = g_skillLineAbilityDB.GetRecordByIndex(i);
    if (ability->m_SkillLine == skillLine && ability->m_Spell == spellId)
      return ability;
  }
  return nullptr;
}
