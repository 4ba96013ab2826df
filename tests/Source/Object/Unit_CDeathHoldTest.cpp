// Impacts queued by a caster hold their victims' deaths until they play; the hold log and its dump.
#include "UnitFixture.h"
#include "SpellHooksDouble.h"

#include "Object/ObjectClient/UnitInt.h"
#include "Object/ObjectClient/CGPlayer_C.h"

using namespace unittest;

namespace {

// Follows the guids of UNIT_A and UNIT_B, which end in 1 and 2, so a second caster can exist
// beside the first caster and the victim without a clash.
constexpr uint64_t UNIT_C = 0xF130000300000003ull;

// The tests share one pattern: a caster queues an impact, the victim's health goes to 0 through a
// field update, and the death may show only once the victim's hold count is back at 0.
class Unit_CDeathHoldTest : public UnitTest {
protected:
  // The kit is asserted here because QueueImpact makes nothing from a null kit. Without the check
  // a broken table would show up as puzzling hold counts in the tests instead of stopping them in
  // the setup.
  void SetUp() override {
    UnitTest::SetUp();
    WriteEffects();
    DbcWriter names = Writer("SpellVisualEffectName.dbc");
    names.AddRow().Int("ID", 11).String("FileName", "Spells\\Head.mdx");
    names.AddRow().Int("ID", 12).String("FileName", "Spells\\Chest.mdx");
    PutTable("SpellVisualEffectName.dbc", &g_spellVisualEffectNameDB, names);
    DbcWriter kits = Writer("SpellVisualKit.dbc");
    // Kit 7: an impact with an animation, head and chest effects and camera shakes 3.
    kits.AddRow().Int("ID", 7).Int("AnimID", ANIM_STANDWOUND).Int("Effect", 0, 11).Int("Effect", 1, 12)
        .Int("Column18", 3);
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    m_kit = g_spellVisualKitDB.GetRecord(7);
    ASSERT_NE(m_kit, nullptr);
  }
  CGUnit_C* Unit(uint64_t guid) {
    CGUnit_C* unit = CreateUnit(guid, 1);
    EXPECT_NE(unit, nullptr);
    Load(unit);
    return unit;
  }
  const SpellVisualKitRec* m_kit = nullptr;
};

TEST_F(Unit_CDeathHoldTest, AQueuedImpactKeepsTheOldHealthUntilItPlays) {
  spelltest::RecordSpellVisualKits();
  CGUnit_C* caster = Unit(UNIT_A);
  CGUnit_C* victim = Unit(UNIT_B);
  // The last argument decides the path: 0 leaves the impact waiting in the caster's queue, 1 plays
  // it at once. The hold is counted on the victim, while the queue entry belongs to the caster.
  caster->QueueImpact(100, victim, m_kit, 0);
  EXPECT_EQ(victim->m_deathHoldCount, 1u);
  EXPECT_EQ(caster->QueuedImpactCount(), 1u);
  // Emptied here so that the camera shake counted below can only come from the impact being
  // played.
  s_journal.clear();
  SetFields(UNIT_B, {{UNIT_FIELD_HEALTH, 0}});
  EXPECT_FALSE(victim->m_animFlags & UNITANIM_DEAD) << "held";
  EXPECT_EQ(victim->m_lastHealth, 100) << "the old health stays shown";

  // Playing empties the queue and gives the hold back. With the count at 0 the withheld update
  // takes effect, so the shown health goes from 100 to 0 and the dead flag appears.
  caster->PlayQueuedImpacts();
  EXPECT_EQ(caster->QueuedImpactCount(), 0u);
  EXPECT_EQ(victim->m_deathHoldCount, 0u);
  EXPECT_EQ(victim->m_lastHealth, 0);
  EXPECT_TRUE(victim->m_animFlags & UNITANIM_DEAD);
  // The kit played on the victim: head and chest effects (the base has none), shakes, animation.
  EXPECT_EQ(UnitEffectNodeCount(UNIT_B), 2u) << "head and chest";
  EXPECT_EQ(JournalCount("SpellVisualsPlayCameraShakes(3)"), 1u);
  EXPECT_EQ(victim->m_impactAnim, (int32_t)ANIM_STANDWOUND);
}

TEST_F(Unit_CDeathHoldTest, AnImpactOfNowPlaysAtOnceWithoutAHold) {
  CGUnit_C* caster = Unit(UNIT_A);
  CGUnit_C* victim = Unit(UNIT_B);
  s_journal.clear();
  caster->QueueImpact(100, victim, m_kit, 1);
  EXPECT_EQ(victim->m_deathHoldCount, 0u);
  EXPECT_EQ(caster->QueuedImpactCount(), 0u);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_B), 2u);
  // The 0 would normally queue these two, so the empty queue is due to the missing victim or kit
  // and not to immediate play.
  caster->QueueImpact(100, nullptr, m_kit, 0);
  caster->QueueImpact(100, victim, nullptr, 0);
  EXPECT_EQ(caster->QueuedImpactCount(), 0u) << "no victim or no kit makes nothing";
}

// Holds are counted, not flagged: two casters bring the count to 2, the first play leaves 1 and
// still hides the death, and the second brings it to 0 and shows it.
TEST_F(Unit_CDeathHoldTest, TwoHoldsNeedBothReleases) {
  CGUnit_C* first  = Unit(UNIT_A);
  CGUnit_C* victim = Unit(UNIT_B);
  CGUnit_C* second = Unit(UNIT_C);
  first->QueueImpact(100, victim, m_kit, 0);
  second->QueueImpact(101, victim, m_kit, 0);
  EXPECT_EQ(victim->m_deathHoldCount, 2u);
  s_journal.clear();
  SetFields(UNIT_B, {{UNIT_FIELD_HEALTH, 0}});
  first->PlayQueuedImpacts();
  EXPECT_EQ(victim->m_deathHoldCount, 1u);
  EXPECT_FALSE(victim->m_animFlags & UNITANIM_DEAD) << "one hold is left";
  second->PlayQueuedImpacts();
  EXPECT_TRUE(victim->m_animFlags & UNITANIM_DEAD);
}

TEST_F(Unit_CDeathHoldTest, DestroyingTheCasterReleasesItsVictim) {
  Unit(UNIT_A)->QueueImpact(100, Unit(UNIT_B), m_kit, 0);
  s_journal.clear();
  SetFields(UNIT_B, {{UNIT_FIELD_HEALTH, 0}});
  // The impact never plays, yet its hold must be given back when the caster goes. Otherwise the
  // victim would stay at its old health for good.
  Destroy(UNIT_A);
  CGUnit_C* victim = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(UNIT_B));
  ASSERT_NE(victim, nullptr);
  EXPECT_EQ(victim->m_deathHoldCount, 0u);
  EXPECT_TRUE(victim->m_animFlags & UNITANIM_DEAD);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_B), 0u) << "destroyed impacts do not play";
}

// Caster and victim are one object here, so dropping the queue during destruction concerns a hold
// on the very unit that is going away, with its health already at 0.
TEST_F(Unit_CDeathHoldTest, AUnitDestroyedWithAnImpactOnItselfShowsNoDeath) {
  CGUnit_C* unit = Unit(UNIT_A);
  unit->QueueImpact(100, unit, m_kit, 0);
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 0}});
  EXPECT_FALSE(unit->m_animFlags & UNITANIM_DEAD) << "its own impact holds the death";
  Destroy(UNIT_A);
  EXPECT_EQ(ClntObjMgrGetObjectPtr(UNIT_A), nullptr);
}

// The reverse order of destruction: the queue outlives its victim, so playing has to cope with a
// unit that no longer exists and still remove the entry.
TEST_F(Unit_CDeathHoldTest, ADestroyedVictimLeavesTheCasterIntact) {
  CGUnit_C* caster = Unit(UNIT_A);
  caster->QueueImpact(100, Unit(UNIT_B), m_kit, 0);
  Destroy(UNIT_B);
  s_journal.clear();
  caster->PlayQueuedImpacts();
  EXPECT_EQ(caster->QueuedImpactCount(), 0u);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_B), 0u) << "the unknown victim plays nothing";
}

TEST_F(Unit_CDeathHoldTest, TheDumpWithoutHolds) {
  CGUnit_C*   unit = Unit(UNIT_A);
  std::string text;
  unit->DumpDeathHolds(0, &text);
  const std::string end = "No outstanding death holds.\r\n";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  // Searching backwards from position 0 can only match at the very start, so this checks the
  // heading, while the comparison above checks the ending.
  EXPECT_EQ(text.rfind("======================================\r\nDeath Holds for unit ", 0), 0u);
}

TEST_F(Unit_CDeathHoldTest, TheDumpWithHoldsListsTheLogQueueAndImpacts) {
  CGUnit_C* caster = Unit(UNIT_A);
  CGUnit_C* victim = Unit(UNIT_B);
  caster->QueueImpact(100, victim, m_kit, 0);
  // A note gets a log line of its own after the line of the queued impact, hence index 1 in the
  // expected tail, with the guid 0x42 padded to 16 digits.
  victim->NoteDeathHold(0x42, "a note", "here.cpp", 7);
  std::string victimText, casterText;
  victim->DumpDeathHolds(0, &victimText);
  // The search text stops at the bracket because a source position follows it, and that may change
  // without the dump being wrong.
  const size_t log = victimText.find("[DDADD 0xF130000300000001 (0)]: IMPACTEFFECTDESC::Set (");
  ASSERT_NE(log, std::string::npos) << victimText;
  const std::string tail =
      "[DDGEN 0x0000000000000042 (1)]: a note (here.cpp:7)\r\n"
      "No anims queued\r\n"
      "No impact effects are queued:\r\n";
  ASSERT_GE(victimText.size(), tail.size());
  EXPECT_EQ(victimText.substr(victimText.size() - tail.size()), tail);
  EXPECT_NE(victimText.find("\r\nCurrent Torso Anim State: "), std::string::npos);
  EXPECT_NE(victimText.find("\r\nCurrent Base Anim: "), std::string::npos);
  EXPECT_NE(victimText.find("\r\nUnit at "), std::string::npos);

  // The caster holds none itself: its queued impact shows only where holds are outstanding.
  caster->AddDeathHold(UNIT_B, "test", "t.cpp", 1);
  caster->DumpDeathHolds(0, &casterText);
  EXPECT_NE(casterText.find("The following impact effects are queued:\r\nvictim "), std::string::npos) << casterText;
  EXPECT_NE(casterText.find("(F130000300000002) : spellvisual 7\n\r\n"), std::string::npos) << casterText;
  // The hold placed by hand is released first, then the queue is played, which gives back the hold
  // on the victim.
  caster->ReleaseDeathHold(UNIT_B, "test", "t.cpp", 2);
  caster->PlayQueuedImpacts();
}

TEST_F(Unit_CDeathHoldTest, TheLogKeepsItsLastLinesWithOneTruncationNote) {
  CGUnit_C* unit = Unit(UNIT_A);
  for (int i = 0; i < 10000; ++i)
    unit->AddDeathHold(UNIT_B, "many", "m.cpp", i);
  EXPECT_EQ(unit->m_deathHoldCount, 10000u);
  // These are 256 kept entries plus the truncation note. The newest entry is 9999, so the oldest
  // kept is 9999 - 255 = 9744, and 9743 is the first that must be gone.
  EXPECT_EQ(unit->DeathHoldLogLines(), 257u);
  std::string text;
  unit->DumpDeathHolds(0, &text);
  size_t notes = 0;
  for (size_t at = text.find("log truncated"); at != std::string::npos; at = text.find("log truncated", at + 1))
    ++notes;
  EXPECT_EQ(notes, 1u);
  EXPECT_NE(text.find("(m.cpp:9999)"), std::string::npos) << "the newest line is kept";
  EXPECT_EQ(text.find("(m.cpp:9743)"), std::string::npos) << "older lines went";
  for (int i = 0; i < 10000; ++i)
    unit->ReleaseDeathHold(UNIT_B, "many", "m.cpp", i);
  EXPECT_EQ(unit->m_deathHoldCount, 0u);
  EXPECT_EQ(unit->DeathHoldLogLines(), 0u) << "the last release empties the log";
}

TEST_F(Unit_CDeathHoldTest, AReleaseWithoutHoldsChangesNothing) {
  CGUnit_C* unit = Unit(UNIT_A);
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 0}});
  s_journal.clear();
  // The count is already 0 and has to stay there instead of dropping below it. The unit died with
  // no hold, so its death was shown by the field update and the stray release has nothing to bring
  // out.
  unit->ReleaseDeathHold(UNIT_B, "stray", "s.cpp", 1);
  EXPECT_EQ(unit->m_deathHoldCount, 0u);
  EXPECT_TRUE(unit->m_animFlags & UNITANIM_DEAD) << "the death showed once, with the health";
}

}  // namespace
