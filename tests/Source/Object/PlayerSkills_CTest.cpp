// The active player's skills from its skill fields, the weapon and defense skills, the level
// value of spells (the weapon-bound average and the cap), languages, and the lists the learned
// and removed spells are sorted into, with the known-spell bits in id order.
#include "UnitFixture.h"

#include "Source/DB/CacheAnswers.h"

#include "Object/ItemStats.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitSpellHooks.h"

#include <map>

using namespace unittest;

namespace {

// PF_ offsets count from the player's own block, so PW must be added to them; the PLAYER_FIELD_
// constants are used as they stand.
constexpr uint32_t PW          = CGObjectData_Fields + CGUnitData_Fields;   // the player's first word
constexpr uint64_t MAIN_HAND   = 0x4000000000000300ull;
constexpr uint64_t OFF_HAND    = 0x4000000000000301ull;
constexpr uint32_t SWORD       = 7;
constexpr uint32_t SWORD_SPELL = 20, DEFENSE_SPELL = 21;
constexpr uint32_t LINE_SPELLS = 6, LINE_SWORD = 7, LINE_DEFENSE = 8, LINE_TRADE = 9;

// The hooks hand out pointers into this map. Its nodes stay put as rows are added, so such a
// pointer holds until SetUp clears the map.
std::map<int32_t, SkillLineAbilityRec> s_abilities;   // by spell
const SkillLineAbilityRec* Ability(int32_t spell) {
  auto it = s_abilities.find(spell);
  return it == s_abilities.end() ? nullptr : &it->second;
}

class PlayerSkillsTest : public UnitTest {
protected:
  // The hooks and tables must be in place before PlayerEnterWorld, which builds the weapon skill
  // table from them. TearDown undoes the steps in the opposite order.
  void SetUp() override {
    UnitTest::SetUp();
    s_abilities.clear();
    UNITSPELLHOOKS hooks         = {};
    // The first two arguments are ignored, so a spell has the same ability row whatever the caller
    // passes for them.
    hooks.FindAbility            = [](uint32_t, uint32_t, int32_t spell) { return Ability(spell); };
    hooks.FindAbilityInSkillLine = [](int32_t line, int32_t spell) {
      const SkillLineAbilityRec* a = Ability(spell);
      return a && a->m_SkillLine == line ? a : nullptr;
    };
    UnitSetSpellHooks(&hooks);
    cachetest::Items().Reset();
    WriteTables();
    PlayerEnterWorld();   // the weapon skill table
  }
  void TearDown() override {
    PlayerLeaveWorld();
    UnitSetSpellHooks(nullptr);
    cachetest::Items().Reset();
    UnitTest::TearDown();
  }

  // Assigning replaces an existing row, which lets a test move a spell to another line after
  // login.
  static void AbilityOf(int32_t spell, int32_t line) {
    SkillLineAbilityRec a = {};
    a.m_Spell             = spell;
    a.m_SkillLine         = line;
    s_abilities[spell]    = a;
  }

  void WriteTables() {
    DbcWriter subclasses = Writer("ItemSubClass.dbc");
    // Subclasses 0 to 7 of item class 2, the class given to the sword in Armed(). SWORD is the
    // last row, hence the inclusive bound.
    for (int32_t sub = 0; sub <= (int32_t)SWORD; ++sub)
      subclasses.AddRow().Int("classID", 2).Int("subClassID", sub);
    PutTable("ItemSubClass.dbc", &g_itemSubClassDB, subclasses);
    // The sword spell's mask is 1 << 7 = 0x80, which matches subclass 7 alone and so ties spell 20
    // to the sword.
    DbcWriter spells = Writer("Spell.dbc");
    // The sword's skill spell (itself bound to the weapon) and the defense spell.
    spells.AddRow().Int("ID", SWORD_SPELL).Int("Attributes", 0x40 | 0x4).Int("EquippedItemClass", 2)
        .Int("EquippedItemSubClassMask", 1 << SWORD);
    spells.AddRow().Int("ID", DEFENSE_SPELL).Int("Attributes", 0x40).Int("Effect", 0, 26);
    spells.AddRow().Int("ID", 10).Int("Attributes", 0x4).Int("Column21", 20);   // melee, max level 20
    spells.AddRow().Int("ID", 11).Int("Attributes", 0x400);                     // melee, no cap
    spells.AddRow().Int("ID", 12);                                               // no weapon
    spells.AddRow().Int("ID", 13).Int("Attributes", 0x2);                       // ranged
    spells.AddRow().Int("ID", 14);                                               // no ability
    spells.AddRow().Int("ID", 15).Int("Column21", 30);
    spells.AddRow().Int("ID", 30).Int("Column3", 2);                             // craft window 2
    spells.AddRow().Int("ID", 31).Int("Column3", 2);
    spells.AddRow().Int("ID", 32).Int("Attributes", 0x20);                      // a recipe of line 9
    spells.AddRow().Int("ID", 33).Int("Attributes", 0x20);                      // a recipe of no line
    spells.AddRow().Int("ID", 34).Int("Effect", 0, 47).Int("EffectMiscValue", 0, 2);   // opens window 2
    spells.AddRow().Int("ID", 35).Int("Effect", 0, 47).Int("EffectMiscValue", 0, 4);   // no such window
    spells.AddRow().Int("ID", 36).Int("Column3", 4);                                   // no such list
    // The highest id in the table, so 131 is just out of range. The gap after 36 also makes the
    // enumeration cross a long run of unknown ids.
    spells.AddRow().Int("ID", 130);
    PutTable("Spell.dbc", &g_spellDB, spells);
    DbcWriter lines = Writer("SkillLine.dbc");
    for (int32_t line : {LINE_SPELLS, LINE_SWORD, LINE_DEFENSE, LINE_TRADE})
      lines.AddRow().Int("ID", line);
    PutTable("SkillLine.dbc", &g_skillLineDB, lines);
    DbcWriter races = Writer("ChrRaces.dbc");
    races.AddRow().Int("ID", 1).Int("BaseLanguage", 7);
    PutTable("ChrRaces.dbc", &g_chrRacesDB, races);
    // Spell 14 is left out on purpose: it has a Spell.dbc row but no ability, which is the case
    // that gives level value 0.
    for (int32_t spell : {10, 11, 12, 13, 15})
      AbilityOf(spell, LINE_SPELLS);
    AbilityOf(SWORD_SPELL, LINE_SWORD);
    AbilityOf(DEFENSE_SPELL, LINE_DEFENSE);
    AbilityOf(32, LINE_TRADE);
    AbilityOf(33, 99);
  }

  // Skill entry words: line | value << 16, then (unread) | bonus << 16.
  static void Skill(Fields& f, uint32_t entry, uint32_t line, uint16_t value, int16_t bonus) {
    f[PW + PF_SKILL_INFO_1_1 + entry * 3]     = line | (uint32_t)value << 16;
    f[PW + PF_SKILL_INFO_1_1 + entry * 3 + 1] = (uint32_t)(uint16_t)bonus << 16;
  }

  // The active player with a sword in the main hand and a shield in the off hand.
  static CGPlayer_C* Armed() {
    ItemStats_C sword = {}, shield = {};
    sword.m_class     = 2;
    sword.m_subClass  = (int32_t)SWORD;
    shield.m_class    = 4;
    // The stats are cached under the same numbers the items carry in OBJECT_FIELD_ENTRY, so class
    // and subclass can be found from the equipped item.
    cachetest::Items().Set(115, sword);
    cachetest::Items().Set(116, shield);
    Fields f = {{UNIT_FIELD_BYTES_0, 1}, {PLAYER_FIELD_NUM_INV_SLOTS, 39}};
    // A slot holds a 64-bit GUID as two words, low word first: slot 15 starts at offset 30 with
    // 0x300, followed by 0x40000000.
    f[PLAYER_FIELD_INV_SLOT_1 + 15 * 2] = (uint32_t)MAIN_HAND, f[PLAYER_FIELD_INV_SLOT_1 + 15 * 2 + 1] = MAIN_HAND >> 32;
    f[PLAYER_FIELD_INV_SLOT_1 + 16 * 2] = (uint32_t)OFF_HAND, f[PLAYER_FIELD_INV_SLOT_1 + 16 * 2 + 1] = OFF_HAND >> 32;
    Skill(f, 0, 5, 5, -10);
    Skill(f, 1, LINE_SPELLS, 200, 0);
    Skill(f, 3, LINE_SWORD, 80, 20);
    Skill(f, 63, LINE_DEFENSE, 50, 3);
    ObjUpdateBuilder b;
    // Both items are queued ahead of the player whose slots name them, and their owner and
    // container fields point back to that player.
    for (auto [guid, entry] : {std::pair{MAIN_HAND, 115u}, std::pair{OFF_HAND, 116u}})
      b.Create(guid, ID_ITEM,
               ObjUpdateBuilder::CreateFields(guid, ID_ITEM, {{OBJECT_FIELD_ENTRY, entry}, {ITEM_FIELD_OWNER, (uint32_t)PLAYER},
                                                             {ITEM_FIELD_CONTAINED, (uint32_t)PLAYER}}),
               0);
    Fields all = ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER, f);
    // emplace leaves a field alone if it is already set, so these are defaults that do not
    // override what CreateFields returned.
    all.emplace(UNIT_FIELD_DISPLAYID, 1);
    all.emplace(UNIT_FIELD_HEALTH, 100);
    all.emplace(UNIT_FIELD_MAXHEALTH, 100);
    b.Create(PLAYER, ID_PLAYER, all, 1);
    // ASSERT macros need a void function, so failures here are recorded with EXPECT and callers
    // check the returned pointer themselves.
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    EXPECT_EQ(CGPlayer_C::GetActive(), PLAYER);
    return static_cast<CGPlayer_C*>(ClntObjMgrGetObjectPtr(PLAYER));
  }
  void DestroyArmed() {
    ClntObjMgrDestroyObject(PLAYER);
    Destroy(MAIN_HAND);
    Destroy(OFF_HAND);
  }
  // A null list comes back as an empty vector, so a test that must tell a missing list from an
  // empty one compares the pointer itself.
  static std::vector<uint32_t> Ids(const TYGrowableArray<uint32_t>* list) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; list && i < list->Count(); ++i)
      out.push_back((*list)[i]);
    return out;
  }
};

TEST_F(PlayerSkillsTest, SkillsComeFromTheSkillFieldsAndNeverGoBelowZero) {
  CGPlayer_C* player = Armed();
  ASSERT_NE(player, nullptr);
  // The result is the entry's position in the skill fields, not a line id; 0 is a valid position,
  // so a missing line gives -1.
  EXPECT_EQ(player->FindSkillIndex(LINE_SPELLS), 1);
  EXPECT_EQ(player->FindSkillIndex(LINE_DEFENSE), 63);
  EXPECT_EQ(player->FindSkillIndex(99), -1);
  uint32_t value = 0;
  int32_t  bonus = 0;
  // GetSkillInfo reports the value and the signed bonus apart and unclamped; GetSkillValue is the
  // one that adds them and stops at zero.
  ASSERT_TRUE(player->GetSkillInfo(5, &value, &bonus));
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(bonus, -10);
  EXPECT_FALSE(player->GetSkillInfo(99, &value, &bonus));
  EXPECT_EQ(player->GetSkillValue(5), 0u) << "5 - 10";
  EXPECT_EQ(player->GetSkillValue(LINE_SWORD), 100u);
  EXPECT_EQ(player->GetSkillValue(99), 0u);

  // Weapons and defense through their skill spells.
  EXPECT_EQ(player->GetWeaponSpell(0), SWORD_SPELL);
  EXPECT_EQ(player->GetWeaponSpell(1), 0u) << "a shield is no weapon";
  EXPECT_EQ(player->GetWeaponSpell(2), 0u);
  ASSERT_TRUE(player->GetWeaponSkill(0, &value, &bonus));
  EXPECT_EQ(value, 80u);
  EXPECT_EQ(bonus, 20);
  EXPECT_FALSE(player->GetWeaponSkill(1, &value, &bonus));
  ASSERT_TRUE(player->GetDefenseSkill(&value, &bonus));
  EXPECT_EQ(value, 50u);
  EXPECT_EQ(bonus, 3);
  // The spell itself is still found, but its ability now names a line with no skill entry, so the
  // last step of the lookup fails.
  AbilityOf(DEFENSE_SPELL, 99);
  EXPECT_FALSE(player->GetDefenseSkill(&value, &bonus)) << "a line the player lacks";

  EXPECT_EQ(player->GetDefaultLanguage(), 7);
  EXPECT_FALSE(player->KnowsLanguage(3, &value)) << "no language spell is listed";
  DestroyArmed();
}

// Skill 200 on the spell's line, 100 on the sword's.
TEST_F(PlayerSkillsTest, TheLevelValueAveragesWeaponBoundSpellsAndIsCappedByTheMaximumLevel) {
  CGPlayer_C* player = Armed();
  ASSERT_NE(player, nullptr);
  const struct {
    int32_t spell;
    int32_t value;
    const char* why;
  } rows[] = {
    {10, 100, "(200 + 100) / 2 = 150, capped at 20 x 5"},
    {11, 150, "the average alone"},
    {12, 200, "no weapon"},
    {13, 0, "ranged, with no ranged weapon"},
    {14, 0, "no ability"},
    {15, 150, "capped at 30 x 5"},
    {SWORD_SPELL, 100, "a weapon skill spell bound to its own weapon ends after one step"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(player->GetSpellLevelValue(g_spellDB.GetRecord(row.spell)), row.value) << row.spell << ": " << row.why;
  EXPECT_EQ(player->GetSpellLevelValue(nullptr), 0);
  DestroyArmed();
}

TEST_F(PlayerSkillsTest, LearnedSpellsGoToTheirListsOnce) {
  CGPlayer_C* player = static_cast<CGPlayer_C*>(CreatePlayer(PLAYER));
  ASSERT_NE(player, nullptr);
  // Counts below add up from here until the journal is cleared again, so later expectations
  // include the earlier calls.
  s_journal.clear();
  player->OnSpellLearned(30, 4, 1, 1);
  EXPECT_EQ(JournalCount("CGSpellBookFrame::AddSpell(30, 4, 1)"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::UpdateTrainerServices"), 1u);
  player->OnSpellLearned(30, 0, 0, 0);
  player->OnSpellLearned(31, 0, 0, 0);
  EXPECT_EQ(Ids(player->GetCraftList(2)), (std::vector<uint32_t>{30, 31})) << "a craft spell once";
  // Three calls for two listed spells: the list is refreshed even when the learned spell was
  // already in it.
  EXPECT_EQ(JournalCount("CGCraftInfo::UpdateCraftList"), 3u);
  EXPECT_EQ(JournalCount("CGSpellBookFrame::AddSpell"), 1u) << "only with the update";

  // Spell 32 is filed under the line its ability names. This path has no duplicate check, so
  // learning it twice leaves two entries.
  player->OnSpellLearned(32, 0, 0, 0);
  player->OnSpellLearned(32, 0, 0, 0);
  EXPECT_EQ(Ids(player->GetTradeSkillLine(LINE_TRADE)), (std::vector<uint32_t>{32, 32})) << "a recipe each time";
  EXPECT_EQ(JournalCount("CGTradeSkillFrame::UpdateTradeSkillList(0)"), 2u);
  player->OnSpellLearned(33, 0, 0, 0);
  EXPECT_EQ(player->GetTradeSkillLine(99), nullptr) << "no such skill line";

  // A window-opening spell is kept as a single id per window, taken from the effect's misc value,
  // and not in the craft list of that window.
  player->OnSpellLearned(34, 0, 0, 0);
  EXPECT_EQ(player->GetCraftSpell(2), 34u);
  s_messages.clear();
  player->OnSpellLearned(35, 0, 0, 0);
  player->OnSpellLearned(36, 0, 0, 0);
  EXPECT_EQ(Messages("PLAYERBADCRAFTSLOT|35|4"), 1u);
  EXPECT_EQ(Messages("PLAYERBADCRAFTTYPE|36|4"), 1u);
  // Index 4 is included to show that the rejected spells 35 and 36 left nothing behind, and that
  // window 2 still has its spell.
  for (uint32_t t = 0; t < 5; ++t)
    EXPECT_EQ(player->GetCraftSpell(t), t == 2 ? 34u : 0u) << t;
  EXPECT_EQ(player->GetCraftList(0), nullptr);
  EXPECT_EQ(player->GetCraftList(4), nullptr);
  s_journal.clear();
  // One past the highest id and one below zero. The last argument is 1, which for a valid id would
  // add the spell to the book, so the zero count below shows that the range check comes first.
  player->OnSpellLearned(131, 0, 0, 1);
  player->OnSpellRemoved(-1);
  EXPECT_EQ(Messages("NOSPELLIDFOUND|131"), 1u);
  EXPECT_EQ(Messages("NOSPELLIDFOUND|-1"), 1u);
  EXPECT_EQ(JournalCount("CGSpellBookFrame::"), 0u) << "out of range: nothing";

  // Removing: the craft list closes up; recipes and window spells stay; the book and the bars
  // forget the spell.
  player->OnSpellRemoved(30);
  player->OnSpellRemoved(32);
  player->OnSpellRemoved(34);
  // Spell 30 was at the front, so 31 moves down to index 0 and no hole is left.
  EXPECT_EQ(Ids(player->GetCraftList(2)), (std::vector<uint32_t>{31}));
  EXPECT_EQ(Ids(player->GetTradeSkillLine(LINE_TRADE)), (std::vector<uint32_t>{32, 32}));
  EXPECT_EQ(player->GetCraftSpell(2), 34u);
  for (int32_t spell : {30, 32, 34}) {
    EXPECT_EQ(JournalCount("CGSpellBookFrame::RemoveSpell(" + std::to_string(spell) + ")"), 1u);
    EXPECT_EQ(JournalCount("CGActionBarFrame::RemoveSpell(" + std::to_string(spell) + ")"), 1u);
  }
  ClntObjMgrDestroyObject(PLAYER);
}

TEST_F(PlayerSkillsTest, KnownSpellsAreEnumeratedInIdOrderAndForgottenWhenRemoved) {
  CGPlayer_C* player = static_cast<CGPlayer_C*>(CreatePlayer(PLAYER));
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->EnumKnownSpells(0), 0) << "nothing known";
  // Learned out of order, so the sorted result below cannot come from the order of learning.
  for (int32_t spell : {130, 12, 15, 14})
    player->OnSpellLearned(spell, 0, 0, 0);
  // Unlike 131 in the test above, 99 lies inside the table's id range but has no row, so a range
  // check alone would not reject it.
  player->OnSpellLearned(99, 0, 0, 0);   // no row: not known
  std::vector<int32_t> known;
  // Zero both starts the walk and ends it; passing back the last id yields the next higher known
  // one.
  for (int32_t id = player->EnumKnownSpells(0); id; id = player->EnumKnownSpells(id))
    known.push_back(id);
  EXPECT_EQ(known, (std::vector<int32_t>{12, 14, 15, 130}));
  EXPECT_TRUE(player->IsSpellKnown(130));
  EXPECT_FALSE(player->IsSpellKnown(99));
  player->OnSpellRemoved(14);
  EXPECT_FALSE(player->IsSpellKnown(14));
  // With 14 removed, the walk from 12 goes straight on to 15.
  EXPECT_EQ(player->EnumKnownSpells(12), 15);
  EXPECT_EQ(player->EnumKnownSpells(130), 0);
  // A negative start acts like zero and gives the lowest known id.
  EXPECT_EQ(player->EnumKnownSpells(-5), 12);
  ClntObjMgrDestroyObject(PLAYER);
}

}  // namespace
