// Emotes: the refusals of a checked play, the quest giver's timed list on the test clock, and the
// console's forced animations.
#include "UnitFixture.h"

#include "../ConsoleCapture.h"
#include "Model/Model.h"

namespace unittest {
namespace {

// Emotes 10 and 11 wave (type 0), 12 is of type 1, 13 cannot be played on a unit (flag 0x2).
class Unit_CEmoteTest : public UnitTest {
protected:
  // Each emote row names the one animation record, so the rows differ in kind and flags alone and
  // a refusal comes from the row's own fields or the unit's state.
  void SetUp() override {
    UnitTest::SetUp();
    DbcWriter anims = Writer("EmoteAnims.dbc");
    anims.AddRow().Int("ID", 1).Int("AnimID", 67);
    PutTable("EmoteAnims.dbc", &g_emoteAnimsDB, anims);
    DbcWriter emotes = Writer("Emotes.dbc");
    emotes.AddRow().Int("ID", 10).Int("EmoteAnimID", 1);
    emotes.AddRow().Int("ID", 11).Int("EmoteAnimID", 1);
    emotes.AddRow().Int("ID", 12).Int("EmoteAnimID", 1).Int("EmoteKind", 1);
    emotes.AddRow().Int("ID", 13).Int("EmoteAnimID", 1).Int("Flags", 0x2);
    // Emote 14 is as plain as 10 and 11; it gives the queue a third emote that can be told from
    // the other two by its id.
    emotes.AddRow().Int("ID", 14).Int("EmoteAnimID", 1);
    PutTable("Emotes.dbc", &g_emotesDB, emotes);
  }
  // Restarting the base animation gives the torso a state other than the emote's, which the checks
  // before the first emote rely on.
  CGUnit_C* Loaded() {
    CGUnit_C* unit = CreateUnit(UNIT_A, 1);
    EXPECT_NE(unit, nullptr);
    Load(unit);
    unit->PlayBaseAnim(UNITPLAY_RESTART);
    return unit;
  }
  // The emote's torso state ends as its animation's end would end it.
  static void EndEmote(CGUnit_C* unit) { unit->UpdateTorsoFromKits(0); }
};

TEST_F(Unit_CEmoteTest, ACheckedPlayRefusesMissingRecordsSleepersFlaggedEmotesAndSwimmers) {
  CGUnit_C* unit = Loaded();
  EXPECT_EQ(unit->PlayEmoteById(99), 0) << "no record";
  EXPECT_EQ(unit->PlayEmoteById(13), 0) << "flag 0x2";
  // Each state is set alone and put back before the next, so the same emote 10 playing at the end
  // shows that the state caused the refusals, not the record.
  unit->m_unit->words[UF_BYTES_1] = 3;
  EXPECT_EQ(unit->PlayEmoteById(10), 0) << "asleep";
  unit->m_unit->words[UF_BYTES_1] = 0;
  unit->m_movement.m_moveFlags = MOVEFLAG_SWIMMING;
  EXPECT_EQ(unit->PlayEmoteById(10), 0) << "swimming";
  unit->m_movement.m_moveFlags = 0;
  EXPECT_NE(unit->PlayEmoteById(10), 0);
  EXPECT_EQ(unit->GetCurrentTorsoAnimState(), ANIM_STATE_EMOTE);
}

TEST_F(Unit_CEmoteTest, AQueueOfThreePlaysEachItsDelayAfterThePreviousEmoteEnds) {
  CGUnit_C* unit = Loaded();
  // Each node is a delay in milliseconds and an emote id. The last two go when the queue is set,
  // which leaves 10, 11 and 14 with 1000, 2000 and 3000 ms.
  const QUESTGIVEREMOTENODE nodes[] = {{1000, 10}, {2000, 11}, {3000, 14}, {500, 0}, {500, 12}};
  unit->SetEmoteQueue(nodes, 5);
  ASSERT_EQ(unit->m_emoteQueue.Count(), 3u) << "emote 0 and type 1 are dropped";
  // 999 ms and then 1 ms stand on both sides of the first delay of 1000, so the emote must start
  // on the exact millisecond.
  AdvanceMs(999);
  unit->UpdateEmoteQueue();
  EXPECT_NE(unit->GetCurrentTorsoAnimState(), ANIM_STATE_EMOTE);
  AdvanceMs(1);
  unit->UpdateEmoteQueue();
  EXPECT_EQ(unit->GetCurrentTorsoAnimState(), ANIM_STATE_EMOTE);
  EXPECT_EQ(unit->m_currentEmote, 10);
  AdvanceMs(5000);   // due or not, the next one waits while the emote shows
  unit->UpdateEmoteQueue();
  EXPECT_EQ(unit->m_currentEmote, 10);
  EndEmote(unit);
  // The 5000 ms spent while emote 10 was showing do not count towards the 2000 of the next: the
  // wait begins at EndEmote, so 1999 ms later it is still too early.
  AdvanceMs(1999);
  unit->UpdateEmoteQueue();
  EXPECT_NE(unit->GetCurrentTorsoAnimState(), ANIM_STATE_EMOTE);
  AdvanceMs(1);
  unit->UpdateEmoteQueue();
  EXPECT_EQ(unit->m_currentEmote, 11);
  EndEmote(unit);
  AdvanceMs(2999);
  unit->UpdateEmoteQueue();
  // m_currentEmote keeps the id of the last emote after it has ended, so 11 here means that 14 has
  // not begun.
  EXPECT_EQ(unit->m_currentEmote, 11);
  AdvanceMs(1);
  unit->UpdateEmoteQueue();
  EXPECT_EQ(unit->m_currentEmote, 14);
  EXPECT_EQ(unit->m_emoteQueue.Count(), 0u);
}

TEST_F(Unit_CEmoteTest, ForcedAnimationsTakeExactNamesAndVariationsTheModelHas) {
  CGUnit_C* unit = Loaded();
  ConsoleCapture console;
  const struct {
    const char* text;
    bool        forced;
  } rows[] = {
      {"Stand", false},          // letter case counts
      {"woundcrit 1", false},    // the model has one variation
      {"", false},
      {"walkies", false},
      {"stand 1 x", false},
      {"woundcrit", true},
      {"death", true},
  };
  for (const auto& r : rows) {
    // Clearing before each row keeps the flag of an accepted name from being read as the result of
    // the next. Nothing clears after the last row, so "death" is still playing when the loop ends,
    // as the sequence check below needs.
    unit->ClearForcedAnim();
    unit->PlayForcedAnim(r.text);
    EXPECT_EQ((unit->m_animFlags & UNITANIM_FORCED) != 0, r.forced) << r.text;
  }
  EXPECT_EQ(console.Count("Error, unknown forceanim command, string is stand 1 x"), 1u);
  EXPECT_EQ(ModelGetCurrentSequence(unit->CharModel()), ANIM_DEATH);
  // Called by hand in place of the death animation running out.
  unit->OnDeathFinished();
  EXPECT_EQ(unit->m_animFlags & UNITANIM_FORCED, 0u) << "a forced death goes back to the base state";
  EXPECT_NE(ModelGetCurrentSequence(unit->CharModel()), ANIM_DEATH);
  unit->PlayForcedAnim("woundcrit");
  // This name raises a second flag beside UNITANIM_FORCED, and ClearForcedAnim has to take off
  // both.
  EXPECT_NE(unit->m_animFlags & UNITANIM_FORCED_CRITICAL, 0u);
  unit->ClearForcedAnim();
  EXPECT_EQ(unit->m_animFlags & (UNITANIM_FORCED | UNITANIM_FORCED_CRITICAL), 0u);
}

}  // namespace
}  // namespace unittest
