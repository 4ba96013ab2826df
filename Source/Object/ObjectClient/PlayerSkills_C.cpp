// The player's skills (the skill fields), the weapon and defense skills, the level value that
// spell rules use, known languages, the known-spell bits and the trade-skill and craft lists the
// learned spells are sorted into.
#include "Object/ObjectClient/Player_CInt.h"

#include "DB/DBClient/ClientDB.h"
#include "Ui/CGActionBarFrame.h"
#include "Ui/CGChatFrame.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGSpellBookFrame.h"
#include "Ui/CGTradeSkillFrame.h"

#include <cstring>

namespace {

// Reads skill entries straight from the player's field words and derives from them the numbers
// that spell, weapon, defense and language queries return. The weapon spell found from a held item
// feeds both the weapon skill query and the level value. Learning a spell sets its bit in
// m_knownSpells and then files it in at most one place: a recipe list by skill line, a craft list
// by m_Column3, or a single slot per cast-interface type. The later queries read only those
// stores, so their answers depend on the learn and remove calls made before.
constexpr uint32_t ITEM_CLASS_WEAPON        = 2;
constexpr uint32_t SPELL_ATTR_RANGED_WEAPON = 0x2;
// Tested as a mask, so one of the three bits is enough; the ranged bit is among them, which lets
// LevelValue pick the ranged case inside the weapon-bound one.
constexpr uint32_t SPELL_ATTR_WEAPON_BOUND  = 0x2 | 0x4 | 0x400;
constexpr uint32_t SPELL_ATTR_TRADESKILL    = 0x20;
constexpr int32_t  SPELL_EFFECT_CRAFT_SPELL = 47;
constexpr uint32_t SKILL_ENTRY_WORDS        = 3;
constexpr uint32_t VIRTUAL_SLOT_RANGED      = 2;

// A skill entry: +0 skill line (uint16), +2 value (uint16), +6 bonus (int16).
const uint8_t* SkillEntry(const CGPlayer_C* player, uint32_t index) {
  // The index is not checked here; callers pass one below PLAYER_SKILL_ENTRIES. Entry 2 starts 6
  // words after the first.
  return reinterpret_cast<const uint8_t*>(&player->m_plyr->words[PF_SKILL_INFO_1_1 + index * SKILL_ENTRY_WORDS]);
}
uint16_t SkillLineOf(const uint8_t* entry) {
  uint16_t v;
  memcpy(&v, entry, 2);
  return v;
}

// A spell id past the table: one warning, and the spell is left alone.
bool InSpellRange(int32_t spell) {
  // Both ends pass, and an id in range may still have no record, so callers test GetRecord as
  // well.
  if (spell >= 0 && spell <= g_spellDB.GetMaxID())
    return true;
  PlayerWarn("NOSPELLIDFOUND|%d", spell);
  return false;
}

// A cast-interface type of a craft list (1..3); data naming another type is skipped.
bool IsCraftListType(const SpellRec* spell) {
  // Zero and negative types are refused silently; only a type too large warns. A true result means
  // m_Column3 can index m_castUILists.
  if (spell->m_Column3 < (int32_t)NUM_SPELL_CAST_UI_TYPES)
    return spell->m_Column3 > 0;
  PlayerWarn("PLAYERBADCRAFTTYPE|%d|%d", spell->m_ID, spell->m_Column3);
  return false;
}

// Null info means an empty hand and gives the unarmed spell, while an item that is no weapon gives
// 0, which callers take as no spell.
uint32_t WeaponSpellOf(const uint8_t* info) {
  if (!info)
    return PlayerWeaponProficiencySpell((uint32_t)ClientDBGetUnarmedWeaponSubclass());
  return info[0] == ITEM_CLASS_WEAPON ? PlayerWeaponProficiencySpell(info[1]) : 0;
}

}  // namespace

// ---- skills ------------------------------------------------------------------------------------------
int32_t CGPlayer_C::FindSkillIndex(uint32_t skillLine) const {
  for (uint32_t i = 0; i < PLAYER_SKILL_ENTRIES; ++i)
    if (SkillLineOf(SkillEntry(this, i)) == skillLine)
      return (int32_t)i;
  return -1;
}

// On false the outputs are left untouched, so callers set them to 0 first.
bool CGPlayer_C::GetSkillInfo(uint32_t skillLine, uint32_t* value, int32_t* bonus) const {
  int32_t index = FindSkillIndex(skillLine);
  if (index < 0)
    return false;
  const uint8_t* entry = SkillEntry(this, (uint32_t)index);
  uint16_t       v;
  int16_t        b;
  memcpy(&v, entry + 2, 2);
  // Read as signed so that a penalty survives: the bytes of 0xFFFB give -5, not 65531.
  memcpy(&b, entry + 6, 2);
  *value = v;
  *bonus = b;
  return true;
}

uint32_t CGPlayer_C::GetSkillValue(uint32_t skillLine) const {
  uint32_t value = 0;
  int32_t  bonus = 0;
  if (!GetSkillInfo(skillLine, &value, &bonus))
    return 0;
  // Added as signed numbers: value 5 with bonus -10 gives -5, which is returned as 0 instead of
  // wrapping to a huge unsigned value.
  int32_t sum = (int32_t)value + bonus;
  return sum > 0 ? (uint32_t)sum : 0;
}

uint32_t CGPlayer_C::GetWeaponSpell(uint32_t hand) {
  if (hand > 1)
    return 0;
  return WeaponSpellOf(GetVirtualItemInfo(hand));
}

namespace {

// The skill value of the spell's skill line, capped by the spell's maximum level x 5. With
// weaponRule a weapon-bound spell averages it with the weapon's skill spell, which is taken
// without that rule again, so weapon-bound data cannot recurse.
int64_t LevelValue(CGPlayer_C* player, const SpellRec* spell, bool weaponRule) {
  // A null spell yields 0, which the nested call below needs when the weapon has no spell record.
  const SkillLineAbilityRec* ability = spell ? player->FindSkillLineAbility(spell->m_ID) : nullptr;
  if (!ability)
    return 0;
  int64_t value = player->GetSkillValue((uint32_t)ability->m_SkillLine);
  if (weaponRule && (spell->m_Attributes & SPELL_ATTR_WEAPON_BOUND)) {
    uint32_t weapon = 0;
    if (spell->m_Attributes & SPELL_ATTR_RANGED_WEAPON) {
      const uint8_t* info = player->GetVirtualItemInfo(VIRTUAL_SLOT_RANGED);
      // A ranged spell with nothing in the ranged slot ends at 0 here; passing the null on would
      // count as unarmed.
      if (!info)
        return 0;
      weapon = WeaponSpellOf(info);
    } else {
      weapon = player->GetWeaponSpell(0);
    }
    // Halves round down: 150 and 101 give 125. A weapon part of 0 still counts, so 150 alone drops
    // to 75.
    value = (value + LevelValue(player, g_spellDB.GetRecord((int32_t)weapon), false)) / 2;
  }
  // The cap comes after the averaging: with m_Column21 at 10 the limit is 50, so 125 becomes 50.
  // Zero or less means no cap.
  if (spell->m_Column21 > 0 && value > (int64_t)spell->m_Column21 * 5)
    value = (int64_t)spell->m_Column21 * 5;
  return value > 0 ? value : 0;
}

}  // namespace

// The narrowing loses nothing, since a 16-bit value plus a 16-bit bonus stays below 100000.
int32_t CGPlayer_C::GetSpellLevelValue(const SpellRec* spell) { return (int32_t)LevelValue(this, spell, true); }

int CGPlayer_C::GetDefenseSkill(uint32_t* value, int32_t* bonus) {
  *value = 0, *bonus = 0;
  int32_t                    spell   = (int32_t)PlayerDefenseProficiencySpell();
  const SkillLineAbilityRec* ability = spell ? FindSkillLineAbility(spell) : nullptr;
  // GetSkillInfo runs last, so the outputs keep their zeros when an earlier test fails.
  return ability && ability->m_Spell == spell && GetSkillInfo((uint32_t)ability->m_SkillLine, value, bonus);
}

int CGPlayer_C::GetWeaponSkill(uint32_t hand, uint32_t* value, int32_t* bonus) {
  *value = 0, *bonus = 0;
  // A hand above 1 or a held item that is no weapon gives spell 0, and the result is false with
  // both outputs 0.
  int32_t                    spell   = (int32_t)GetWeaponSpell(hand);
  const SkillLineAbilityRec* ability = spell ? FindSkillLineAbility(spell) : nullptr;
  return ability && ability->m_Spell == spell && GetSkillInfo((uint32_t)ability->m_SkillLine, value, bonus);
}

// ---- languages ---------------------------------------------------------------------------------------
bool CGPlayer_C::KnowsLanguage(uint32_t language, uint32_t* value) {
  *value = 0;
  if (!IsActive())
    return false;
  int32_t                    spell   = CGChatFrame::GetLanguageSpell(language);
  const SkillLineAbilityRec* ability = spell ? FindSkillLineAbility(spell) : nullptr;
  // The entry is looked for separately because GetSkillValue returns 0 both for a missing skill
  // and for one that stands at 0.
  if (!ability || FindSkillIndex((uint32_t)ability->m_SkillLine) < 0 || !g_skillLineDB.GetRecord(ability->m_SkillLine))
    return false;
  *value = GetSkillValue((uint32_t)ability->m_SkillLine);
  return true;
}

int32_t CGPlayer_C::GetDefaultLanguage() {
  const ChrRacesRec* race = g_chrRacesDB.GetRecord((int32_t)(UnitWord(UF_BYTES_0) & 0xFF));
  return race ? race->m_BaseLanguage : 0;
}

// ---- learned and removed spells ----------------------------------------------------------------------
void CGPlayer_C::OnSpellLearned(int32_t spellId, int32_t a, int32_t b, int update) {
  if (!InSpellRange(spellId))
    return;
  if (update) {
    CGSpellBookFrame::AddSpell(spellId, a, b);
    CGGameUI::UpdateTrainerServices();
  }
  const SpellRec* spell = g_spellDB.GetRecord(spellId);
  if (!spell)
    return;
  // Sized by the table's highest id, not by this spell, so one resize serves all later ids: a
  // highest id of 1000 needs 16 words. Bits already set are kept.
  uint32_t words = (uint32_t)g_spellDB.GetMaxID() / 64 + 1;
  if (m_knownSpells.size() < words)
    m_knownSpells.resize(words);
  // Spell 133 is bit 5 of word 2. The 64-bit one is needed because the shift reaches 63.
  m_knownSpells[(uint32_t)spellId / 64] |= 1ull << (spellId % 64);

  // This case returns before the craft tests, so a trade-skill spell never enters a craft list,
  // whatever its m_Column3.
  if (spell->m_Attributes & SPELL_ATTR_TRADESKILL) {
    const SkillLineAbilityRec* ability = FindSkillLineAbility(spellId);
    if (!ability || !g_skillLineDB.GetRecord(ability->m_SkillLine))
      return;
    uint32_t       line   = (uint32_t)ability->m_SkillLine;
    PLAYERRECIPES* record = m_recipeLists.Find(line, HASHKEY_DWORD(line));
    if (!record) {
      record            = m_recipeLists.New(line, HASHKEY_DWORD(line));
      record->skillLine = line;
    }
    *record->spells.New() = (uint32_t)spellId;
    CGTradeSkillFrame::UpdateTradeSkillList();
    return;
  }
  if (spell->m_Column3 != 0) {
    if (!IsCraftListType(spell))
      return;
    TYGrowableArray<uint32_t>& list  = m_castUILists[spell->m_Column3];
    bool                       known = false;
    // Learning a spell again must not list it twice, since removal takes out one entry only.
    for (uint32_t i = 0; i < list.Count() && !known; ++i)
      known = list[i] == (uint32_t)spellId;
    if (!known)
      *list.New() = (uint32_t)spellId;
    CGCraftInfo::UpdateCraftList();
    return;
  }
  // Reached only when m_Column3 is 0. The spell opens a craft type instead of belonging to one,
  // and slot 0 is accepted here; a later spell for the same slot replaces the earlier.
  if (spell->m_Effect[0] == SPELL_EFFECT_CRAFT_SPELL) {
    int32_t slot = spell->m_EffectMiscValue[0];
    if (slot < 0 || slot >= (int32_t)NUM_SPELL_CAST_UI_TYPES) {
      PlayerWarn("PLAYERBADCRAFTSLOT|%d|%d", spellId, slot);
      return;
    }
    m_castUISpells[slot] = (uint32_t)spellId;
  }
}

void CGPlayer_C::OnSpellRemoved(int32_t spellId) {
  if (!InSpellRange(spellId))
    return;
  // The words are sized by the first learned spell, so a removal before that finds none to clear.
  if ((uint32_t)spellId / 64 < m_knownSpells.size())
    m_knownSpells[(uint32_t)spellId / 64] &= ~(1ull << (spellId % 64));
  const SpellRec* spell = g_spellDB.GetRecord(spellId);
  if (spell && spell->m_Column3 != 0 && IsCraftListType(spell)) {
    TYGrowableArray<uint32_t>& list = m_castUILists[spell->m_Column3];
    for (uint32_t i = 0; i < list.Count(); ++i) {
      if (list[i] != (uint32_t)spellId)
        continue;
      // Closes the gap and keeps the order: taking 20 out of 10, 20, 30 leaves 10, 30 and a count
      // of 2.
      for (uint32_t j = i + 1; j < list.Count(); ++j)
        list[j - 1] = list[j];
      list.SetCount(list.Count() - 1);
      break;
    }
    CGCraftInfo::UpdateCraftList();
  }
  CGSpellBookFrame::RemoveSpell(spellId);
  CGActionBarFrame::RemoveSpell(spellId);
}

// Points into the live record, so the list grows as recipes are learned; null until the line has
// its first one.
const TYGrowableArray<uint32_t>* CGPlayer_C::GetTradeSkillLine(uint32_t skillLine) {
  PLAYERRECIPES* record = m_recipeLists.Find(skillLine, HASHKEY_DWORD(skillLine));
  return record ? &record->spells : nullptr;
}

const TYGrowableArray<uint32_t>* CGPlayer_C::GetCraftList(uint32_t castUIType) {
  return castUIType > 0 && castUIType < NUM_SPELL_CAST_UI_TYPES ? &m_castUILists[castUIType] : nullptr;
}

uint32_t CGPlayer_C::GetCraftSpell(uint32_t castUIType) const {
  return castUIType < NUM_SPELL_CAST_UI_TYPES ? m_castUISpells[castUIType] : 0;
}

// ---- known spells ----------------------------------------------------------------------------------------
bool CGPlayer_C::KnowsSpell(int32_t spell) const {
  // The size test must come before the word is read. Id 0 is never known, which leaves 0 free as
  // the end mark of EnumKnownSpells.
  return spell > 0 && (uint32_t)spell / 64 < m_knownSpells.size() && (m_knownSpells[(uint32_t)spell / 64] >> (spell % 64) & 1);
}

// Pass a negative number or 0 to start, then each returned id, until 0 comes back. Ids come in
// rising order.
int32_t CGPlayer_C::EnumKnownSpells(int32_t after) const {
  uint32_t next = after < 0 ? 0 : (uint32_t)after + 1;
  for (uint32_t word = next / 64; word < m_knownSpells.size(); ++word) {
    uint64_t bits = m_knownSpells[word];
    // Only the first word is masked: after spell 132 the search starts at 133, so bits 0 to 4 of
    // word 2 are dropped.
    if (word == next / 64)
      bits &= ~0ull << (next % 64);
    // The test is required, as counting trailing zeros of 0 is undefined.
    if (bits)
      return (int32_t)(word * 64 + (uint32_t)__builtin_ctzll(bits));
  }
  return 0;
}
