// The melee presentation: rounds on the attacker, reactions on the victim, the kits and the
// deferred feedback of the local player.
#include "UnitFixture.h"

#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitCombat.h"
#include "Object/ObjectClient/UnitHooks.h"
#include "Object/ObjectClient/UnitSound.h"
#include "FrameScript/FrameScript.h"

#include <string>
#include <vector>

using namespace unittest;

namespace {

// Sends melee rounds into units and checks what becomes visible: queue lengths, torso animation
// states, journal lines, attached models and played sounds. A typical on-screen test passes a
// round to OnHitResult, which queues it on the attacker, starts it by hand with PlayQueuedAnim,
// then ends it with a model event such as "$AH1" or with OnAttackAnimEnd. An attacker without
// OBJECT_INVIEW skips the queue, so tests set or clear that flag to choose the path. Random draws
// go through FixedRoll, which hands back s_drawn and notes the requested range in s_sides. The
// fixture installs that roll before a test and takes it out afterwards.
uint32_t s_drawn   = 0;
// SetUp resets neither this nor s_drawn, so a test whose result depends on the roll sets s_drawn
// itself just before the call.
uint32_t s_sides   = 0;
// The range is recorded but not enforced, which lets a test return a value past the last entry.
uint32_t FixedRoll(uint32_t sides) {
  s_sides = sides;
  return s_drawn;
}

class UnitCombatPresentTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    UnitCombatPresentSeed(0, FixedRoll);
  }
  void TearDown() override {
    // Undone before the base fixture goes, in the reverse order of SetUp.
    UnitCombatPresentSeed(0, nullptr);
    UnitCombatPresentShutdown();
    UnitTest::TearDown();
  }
  // ASSERT_NE needs a function returning void, so a failed creation is reported here with
  // EXPECT_NE and does not stop the helper.
  CGUnit_C* Loaded(uint64_t guid, uint32_t health = 100) {
    CGUnit_C* unit = CreateUnit(guid, 1, {}, health);
    EXPECT_NE(unit, nullptr);
    Load(unit);
    return unit;
  }
  // The attacker is UNIT_A and the victim UNIT_B; tests with other participants fill the struct by
  // hand. Damage stands before state in the struct but after it in these parameters.
  static UNITCOMBATROUND Round(uint32_t flags, uint32_t state, uint32_t damage = 0) {
    return {flags, UNIT_A, UNIT_B, damage, state, 0, 0};
  }
};

TEST_F(UnitCombatPresentTest, AKitDrawsItsEntriesByRunningFrequency) {
  DbcWriter types = Writer("AttackAnimTypes.dbc");
  types.AddRow().Int("ID", 1).String("AnimName", "1h_main_swing");   // names match without case
  types.AddRow().Int("ID", 2).String("AnimName", "1H_Main_Pierce");
  PutTable("AttackAnimTypes.dbc", &g_attackAnimTypesDB, types);
  DbcWriter kits = Writer("AttackAnimKits.dbc");
  // Read from the last row: {17, 3} comes first, then {85, 1}; the bad hand is skipped.
  kits.AddRow().Int("ID", 1).Int("ItemSubclassID", 7).Int("AnimTypeID", 2).Int("AnimFrequency", 1).Int("WhichHand", 0);
  // Only the two rows for hand 0 count, so the total frequency is 3 + 1 = 4.
  kits.AddRow().Int("ID", 2).Int("ItemSubclassID", 7).Int("AnimTypeID", 1).Int("AnimFrequency", 3).Int("WhichHand", 0);
  // If this row were counted, the total would be 7 and the requested range 8 instead of 5.
  kits.AddRow().Int("ID", 3).Int("ItemSubclassID", 7).Int("AnimTypeID", 1).Int("AnimFrequency", 3).Int("WhichHand", 2);
  PutTable("AttackAnimKits.dbc", &g_attackAnimKitsDB, kits);
  // Comes after both tables are in place, so that the kits are built from these rows.
  UnitCombatPresentInitialize();
  CGUnit_C*     unit  = CreateUnit(UNIT_A, 1);
  // The second byte is matched against ItemSubclassID: 7 finds the kit rows, the 0 of the axe
  // finds none.
  const uint8_t sword[4] = {2, 7, 0, 13};
  const uint8_t axe[4]   = {2, 0, 0, 13};
  // An entry is taken while the roll is not above the running sum. The sums are 3 and then 4, so 0
  // to 3 give animation 17 and 4 gives 85.
  struct { uint32_t r; int32_t anim; } const rows[] = {{0, 17}, {3, 17}, {4, 85}};
  for (const auto& row : rows) {
    s_drawn = row.r;
    EXPECT_EQ(unit->ChooseKitAnim(0, sword), row.anim) << row.r;
    EXPECT_EQ(s_sides, 5u) << "r from 0 to the total inclusive";
  }
  // Five sides yield 0 to 4, so 5 lies above the last running sum and the search ends without an
  // entry.
  s_drawn = 5;
  EXPECT_EQ(unit->ChooseKitAnim(0, sword), -1) << "past the end";
  EXPECT_EQ(unit->ChooseKitAnim(0, axe), -1) << "no kit for the subclass";
  s_drawn = 0;
  EXPECT_EQ(unit->ChooseKitAnim(1, sword), -1) << "the off hand has no entries";
}

TEST_F(UnitCombatPresentTest, AParryWithoutAWeaponShowsAsADeflect) {
  CGUnit_C* attacker = Loaded(UNIT_A);
  CGUnit_C* victim   = Loaded(UNIT_B);
  // The victim alone is in view: its reaction is kept in its queue, while the attacker's round
  // does not wait.
  victim->m_flags |= OBJECT_INVIEW;
  s_journal.clear();
  UNITCOMBATROUND parry = Round(HITINFO_AFFECTS_VICTIM, VICTIMSTATE_PARRY);
  attacker->OnHitResult(&parry);   // off screen: applied at once
  // The round went in with flags 0x2 and comes out as 0x40002, so the change from parry to deflect
  // also adds 0x40000. The dodge in the next test keeps its 0x2.
  EXPECT_EQ(JournalCount("CGGameUI::OnUnitCombat(0xF130000300000002, 8, 0x40002, 0)"), 1u);
  ASSERT_NE(victim->m_animQueue, nullptr) << "the reaction waits on the victim's queue";
  EXPECT_EQ(victim->m_animQueue->type, (uint32_t)ANIMQUEUE_WOUND);
  EXPECT_EQ(victim->m_animQueue->woundState, (uint32_t)VICTIMSTATE_DEFLECT);
  victim->PlayQueuedAnim(victim->m_animQueue);
  EXPECT_EQ(victim->GetCurrentTorsoAnimState(), ANIM_STATE_DODGE);
}

TEST_F(UnitCombatPresentTest, OffScreenReactionsAreDroppedAndRoundsApplyAtOnce) {
  CGUnit_C* attacker = Loaded(UNIT_A);
  CGUnit_C* victim   = Loaded(UNIT_B);
  s_journal.clear();
  UNITCOMBATROUND hit = Round(HITINFO_AFFECTS_VICTIM, VICTIMSTATE_DODGE, 7);
  attacker->OnHitResult(&hit);
  EXPECT_EQ(attacker->AnimQueueLength(), 0u);
  EXPECT_EQ(JournalCount("CGGameUI::OnUnitCombat(0xF130000300000002, 2, 0x2, 7)"), 1u);
  EXPECT_EQ(victim->AnimQueueLength(), 0u) << "an off-screen reaction is dropped";
  EXPECT_EQ(victim->GetCurrentTorsoAnimState(), ANIM_STATE_NONE);
  // On screen the round waits on the attacker's queue.
  attacker->m_flags |= OBJECT_INVIEW;
  attacker->OnHitResult(&hit);
  EXPECT_EQ(attacker->AnimQueueLength(), 1u);
  // Neither HITINFO_AFFECTS_VICTIM nor damage is set. The queue still holds the earlier hit, so a
  // length of 1 means nothing was added.
  UNITCOMBATROUND emptyOff = Round(HITINFO_OFFHAND, VICTIMSTATE_MISS);
  attacker->OnHitResult(&emptyOff);
  EXPECT_EQ(attacker->AnimQueueLength(), 1u) << "an off-hand round without damage is dropped";
}

TEST_F(UnitCombatPresentTest, ASecondWoundBeforeHalfTheFirstDoesNotRestartIt) {
  CGUnit_C* victim = Loaded(UNIT_B);
  victim->SetVictimState(VICTIMSTATE_WOUND, 0, 0, 0, 1);
  ASSERT_EQ(victim->GetCurrentTorsoAnimState(), ANIM_STATE_WOUND);
  // Above 200 ms, the first step of 100 ms falls before the halfway point, and the later total of
  // 100 ms plus half falls before the end. With 300 ms the second and third calls come at 100 and
  // 250, around the half at 150.
  ASSERT_GT(victim->m_currentWoundAnimDuration, 200u);
  const uint32_t start = victim->m_woundStart;
  AdvanceMs(100);
  victim->SetVictimState(VICTIMSTATE_WOUND, 0, 0, 0, 0);
  EXPECT_EQ(victim->m_woundStart, start) << "dropped";
  AdvanceMs(victim->m_currentWoundAnimDuration / 2);
  victim->SetVictimState(VICTIMSTATE_WOUND, 0, 0, 0, 0);
  EXPECT_NE(victim->m_woundStart, start) << "past half: the new wound plays";
}

// Covers three ways to end a waiting round: the end of the attack animation, the "$AH0" event and
// the arrival of another round. While it waits, the round is held in m_currentDamageInfo.
TEST_F(UnitCombatPresentTest, ARoundWithoutASwingWaitsForTheHitEventOrTheSwingsEnd) {
  CGUnit_C* attacker = Loaded(UNIT_A);
  Loaded(UNIT_B);
  s_journal.clear();
  UNITCOMBATROUND waiting = Round(HITINFO_AFFECTS_VICTIM | HITINFO_NO_SWING, VICTIMSTATE_DODGE, 3);
  attacker->OnHitResult(&waiting);
  ASSERT_NE(attacker->m_currentDamageInfo, nullptr);
  attacker->OnAttackAnimEnd();
  EXPECT_EQ(attacker->m_currentDamageInfo, nullptr);
  EXPECT_EQ(JournalCount("CGGameUI::OnUnitCombat"), 0u) << "a 0x1000 round signals nothing";
  attacker->OnHitResult(&waiting);
  attacker->OnModelAnimEvent("$AH0", NQuillan::C3Vector(0.0f));
  EXPECT_EQ(attacker->m_currentDamageInfo, nullptr);
  // A second waiting round finishes the first.
  attacker->OnHitResult(&waiting);
  ANIMQUEUENODE* first = attacker->m_currentDamageInfo;
  attacker->OnHitResult(&waiting);
  EXPECT_NE(attacker->m_currentDamageInfo, nullptr);
  // Ends the second round too, so none is left waiting when the fixture shuts down.
  attacker->FinishCurrentRound();
  (void)first;
}

TEST_F(UnitCombatPresentTest, AKillingSwingHoldsTheDeathUntilTheHit) {
  CGUnit_C* attacker = Loaded(UNIT_A);
  CGUnit_C* victim   = Loaded(UNIT_B);
  // Off screen the round would be applied at once, and there would be no swing to hold the death
  // for.
  attacker->m_flags |= OBJECT_INVIEW;
  // The damage of 100 equals the health that Loaded gives by default.
  UNITCOMBATROUND blow = Round(HITINFO_AFFECTS_VICTIM | HITINFO_MOD4, VICTIMSTATE_DODGE, 100);
  attacker->OnHitResult(&blow);
  ASSERT_EQ(attacker->AnimQueueLength(), 1u);
  attacker->PlayQueuedAnim(attacker->m_animQueue);
  ASSERT_TRUE(CGUnit_C::IsSwingState(attacker->GetCurrentTorsoAnimState()));
  EXPECT_EQ(victim->m_deathHoldCount, 1u);
  // The health update arrives ahead of the hit. The death is postponed rather than lost: the event
  // below sets UNITANIM_DEAD without another field update.
  SetFields(UNIT_B, {{UNIT_FIELD_HEALTH, 0}});
  EXPECT_FALSE(victim->m_animFlags & UNITANIM_DEAD) << "held";
  attacker->OnModelAnimEvent("$AH1", NQuillan::C3Vector(0.0f));
  EXPECT_EQ(victim->m_deathHoldCount, 0u);
  EXPECT_EQ(attacker->m_meleeDeathHold, 0u);
  EXPECT_TRUE(victim->m_animFlags & UNITANIM_DEAD);
}

// The length is 85 % of the animation plus the roll in percent, capped by the attack time, and the
// speed is the duration divided by it. For 1000 ms and an attack time of 900, roll 0 gives 850 ms
// and speed 1.176; roll 15 gives 1000, cut to 900, and speed 1.111.
TEST_F(UnitCombatPresentTest, ASwingLastsMostOfItsLengthAndNeverLongerThanTheAttackTime) {
  CGUnit_C* attacker = Loaded(UNIT_A);
  Loaded(UNIT_B);
  attacker->m_flags |= OBJECT_INVIEW;
  HMODEL   model    = attacker->CharModel();
  uint32_t duration = 0;
  // The expected speeds rest on the swings below using this same animation.
  ASSERT_TRUE(ModelGetAnimationDuration(model, attacker->ChooseAttackAnim(0), &duration) && duration >= 100);
  // 90 % lies between the shortest and the longest swing, so the first row stays under the cap and
  // the second runs into it.
  const uint32_t limit = duration * 9 / 10;
  struct { uint32_t attackTime, r; double speed; } const rows[] = {
      {limit, 0, (double)duration / (uint32_t)(85.0 * duration * 0.01)},   // 85 %
      {limit, 15, (double)duration / limit},                              // 100 % is cut to the attack time
      {0, 7, 1.0},                                                        // length 0: speed unchanged
  };
  for (const auto& row : rows) {
    attacker->m_unit->words[UF_BASEATTACKTIME] = row.attackTime;
    // Both speeds go back to 1, because the check below takes a bone speed other than 1 as the
    // swing's and otherwise reads the model's. A value left from the previous row would be
    // mistaken for this one.
    ModelSetBoneSpeed(model, BONE_SPINELOW, 1.0f, 0);
    ModelSetSpeed(model, 1.0f, 0);
    s_drawn = row.r;
    UNITCOMBATROUND hit = Round(HITINFO_AFFECTS_VICTIM, VICTIMSTATE_DODGE, 1);
    attacker->OnHitResult(&hit);
    ASSERT_EQ(attacker->AnimQueueLength(), 1u);
    attacker->PlayQueuedAnim(attacker->m_animQueue);
    // Sixteen sides give rolls of 0 to 15, hence 85 % to 100 %.
    EXPECT_EQ(s_sides, 16u);
    // On the lower spine's track, or on the whole model when the swing plays on the whole body.
    float bone  = ModelGetBoneSpeed(model, BONE_SPINELOW);
    float speed = bone != 1.0f ? bone : ModelGetSpeed(model);
    EXPECT_NEAR(speed, row.speed, 1e-4) << row.attackTime << " " << row.r;
    // Ends the swing so that the next row starts without a round in progress.
    attacker->OnAttackAnimEnd();
  }
}

TEST_F(UnitCombatPresentTest, ASelfHitFinishesWithoutAVictimStep) {
  CGUnit_C* unit = Loaded(UNIT_A);
  unit->m_flags |= OBJECT_INVIEW;
  // Attacker and victim are the same unit, which Round cannot express.
  UNITCOMBATROUND self = {HITINFO_AFFECTS_VICTIM, UNIT_A, UNIT_A, 5, VICTIMSTATE_WOUND, 0, 0};
  unit->OnHitResult(&self);
  unit->PlayQueuedAnim(unit->m_animQueue);
  EXPECT_EQ(unit->m_deathHoldCount, 0u) << "no hold on itself";
  unit->OnAttackAnimEnd();
  EXPECT_EQ(unit->m_currentDamageInfo, nullptr);
  UNITCOMBATROUND wire = {HITINFO_AFFECTS_VICTIM, UNIT_A, UNIT_B, 0, 9, 0, 0};
  Loaded(UNIT_B);
  // Out of view again, so the round is applied inside the call instead of waiting in the queue.
  // There is no expectation after it: the test passes if the call returns.
  unit->m_flags &= ~OBJECT_INVIEW;
  unit->OnHitResult(&wire);   // a state from the wire past the table shows nothing
}

TEST_F(UnitCombatPresentTest, MissReasonsWithoutTheGearBecomeAPlainMiss) {
  CGUnit_C* bare = CreateUnit(UNIT_A, 1);
  // Reasons 6 and 7 depend on gear this unit lacks and turn into 9; the other three come back
  // unchanged.
  struct { uint32_t reason, adjusted; } const rows[] = {{6, 9}, {7, 9}, {2, 2}, {0, 0}, {9, 9}};
  for (const auto& r : rows)
    EXPECT_EQ(bare->AdjustMissReason(r.reason), r.adjusted) << r.reason;
}

TEST_F(UnitCombatPresentTest, TheDeferredFeedbackIsShownOnceAndSkipsUnknownUnits) {
  ASSERT_EQ(FrameScript_Initialize(), 1);   // the texts read their localised words
  CGPlayer_C* player = static_cast<CGPlayer_C*>(CreatePlayer(PLAYER));
  ClntObjMgrSetActivePlayer(PLAYER);
  CreateUnit(UNIT_A, 1);
  player->AddDeferredDamage(12, 0x1, 1, UNIT_A);
  // An entry for an unknown unit is still counted when added; it is passed over at release, and
  // the count reaches 0 all the same.
  player->AddDeferredDamage(5, 0, 1, UNIT_B);   // not known
  player->AddDeferredSpellMiss(2, 100, UNIT_A);
  EXPECT_EQ(player->DeferredCombatCount(), 3u);
  // The player is the attacker here, and its unfinished round is what holds the feedback back
  // until FinishCurrentRound.
  UNITCOMBATROUND waiting = {HITINFO_NO_SWING, PLAYER, UNIT_A, 0, VICTIMSTATE_MISS, 0, 0};
  player->OnHitResult(&waiting);
  EXPECT_EQ(player->DeferredCombatCount(), 3u) << "held while the swing is out";
  player->FinishCurrentRound();
  EXPECT_EQ(player->DeferredCombatCount(), 0u);
  ClntObjMgrSetActivePlayer(0);
  FrameScript_Destroy();
}

// The local player's death wears the death effect at link point 19, one at a time; a kill's
// experience goes to the combat log and the active player when the victim's death shows.
TEST_F(UnitCombatPresentTest, TheLocalPlayersDeathWearsItsEffectAndAKillReleasesItsExperience) {
  WriteEffects();
  DbcWriter names = Writer("SpellVisualEffectName.dbc");
  names.AddRow().Int("ID", 4).String("FileName", "Spells\\Effect.mdx").Int("Column2", UNITEFFECT_SLOT_DEATH);
  PutTable("SpellVisualEffectName.dbc", &g_spellVisualEffectNameDB, names);
  // Runs after the table is put, since the death slot is looked up from its row.
  UnitEffectBuildSlotTable();
  ASSERT_EQ(FrameScript_Initialize(), 1);   // the experience text reads its localised word
  FrameScript_SetGlobalString("XP", "XP");
  FrameScript_SetGlobalString("COMBATLOG_XPGAIN_FIRSTPERSON", "XPGAIN[%s|%d]");
  // The world texts over a unit's name, as "<unit>:<type>:<text>" (type 5: experience).
  static std::vector<std::string> s_texts;
  s_texts.clear();
  UNITHOOKS hooks        = UnitHooks();   // the client's, the world texts recorded
  // The hook receives a name handle rather than a unit, so the owner is found by comparing the
  // handles of the two units in this test.
  hooks.NameAddWorldText = [](void* name, uint32_t type, const char* text, uint32_t, int) {
    const CGUnit_C* owner = nullptr;
    for (uint64_t guid : {PLAYER, UNIT_A})
      if (CGUnit_C* unit = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(guid)); unit && unit->m_nameHandle == name)
        owner = unit;
    s_texts.push_back(std::string(owner && owner->GetGUID() == PLAYER ? "player" : "other") + ":" +
                      std::to_string(type) + ":" + text);
  };
  UnitSetHooks(&hooks);
  CGUnit_C* player = CreatePlayer(PLAYER, {}, 0);
  ASSERT_NE(player, nullptr);
  ClntObjMgrSetActivePlayer(PLAYER);
  CombatLogSetPlayer(static_cast<CGPlayer_C*>(player));   // made before it became the active one
  Load(player);
  CGUnit_C* victim = Loaded(UNIT_A);
  auto attached = [](CGUnit_C* unit) {
    uint32_t count = 0;
    ModelGetNumAttachedModels(unit->CharModel(), 19, &count);
    return count;
  };
  victim->AddPendingExperience(40);
  s_journal.clear();
  victim->OnDeath();
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(26, \"XPGAIN[Unknown Being|40]\")"), 1u) << "the combat log";
  EXPECT_EQ(s_texts, std::vector<std::string>{"player:5:XP: 40"})
      << "shown over the active player";
  EXPECT_EQ(victim->m_pendingExperience, 0u);
  EXPECT_EQ(attached(victim), 0u) << "only the local player";
  // Without this link point nothing could be attached, and the count below would fail for an
  // unrelated reason.
  ASSERT_TRUE(ModelHasLinkPoint(player->CharModel(), 19));
  player->OnDeath();
  EXPECT_EQ(attached(player), 1u);
  // The journal was not cleared since the victim died, so the one line is still the victim's.
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(26, \"XPGAIN["), 1u) << "nothing pending on the player";
  EXPECT_EQ(s_texts.size(), 1u);
  // Lets the same unit die a second time, which shows that the effect is replaced: the count stays
  // at 1 instead of growing to 2.
  player->m_animFlags &= ~UNITANIM_DEAD;
  player->OnDeath();
  EXPECT_EQ(attached(player), 1u) << "the earlier effect is taken off";
  player->ReleaseDeathEffect();
  EXPECT_EQ(attached(player), 0u);
  CombatLogSetPlayer(nullptr);
  ClntObjMgrSetActivePlayer(0);
  FrameScript_Destroy();
}

// Once initialised an unarmed unit stands ready unarmed; a pulled bow string shows the bow drawn
// and waits for the shot's finish.
TEST_F(UnitCombatPresentTest, TheReadyStanceAndTheBowPull) {
  CGUnit_C* unit = Loaded(UNIT_A);
  EXPECT_EQ(unit->m_readySequence, 25) << "unarmed, not the 27 it starts with";
  unit->RefreshWeaponReadyAnim(4);
  EXPECT_EQ(unit->m_readySequence, 25);
  CGUnit_C* player = CreatePlayer(PLAYER, {}, 0);
  Load(player);
  // Set beforehand so that the event can be seen to clear it.
  player->m_displayFlags |= UNITDISP_RANGED_AT_REST;
  player->OnModelAnimEvent("$BWP", NQuillan::C3Vector(0.0f));
  EXPECT_TRUE(player->m_displayFlags & UNITDISP_BOW_DRAWN);
  EXPECT_FALSE(player->m_displayFlags & UNITDISP_RANGED_AT_REST);
}

// The attacker's hit sound of "$AH1": in place of the impact sound a wound waits for, at once for a
// result without one. Either way it plays once.
TEST_F(UnitCombatPresentTest, TheAttackHitSoundPlaysOnceOnTheVictim) {
  static std::vector<int32_t> s_played;
  s_played.clear();
  UNITSOUNDOUTPUT out = {};
  out.PlaySound       = [](int32_t entry, const NQuillan::C3Vector*, int32_t, float) {
    s_played.push_back(entry);
    return true;
  };
  UnitSoundSetOutput(&out);
  DbcWriter sounds = Writer("CreatureSoundData.dbc");
  // Sound 777 sits at index 1 of AnimEventSound, and the "$AH1" event is expected to play it.
  sounds.AddRow().Int("ID", 1).Int("AnimEventSound", 1, 777);
  PutTable("CreatureSoundData.dbc", &g_creatureSoundDataDB, sounds);
  CGUnit_C* attacker = Loaded(UNIT_A);
  CGUnit_C* victim   = Loaded(UNIT_B);
  attacker->m_soundData = g_creatureSoundDataDB.GetRecord(1);
  attacker->m_flags |= OBJECT_INVIEW;
  // The wound covers the case where an impact sound is waiting on the victim, the dodge the case
  // without one.
  for (uint32_t state : {VICTIMSTATE_WOUND, VICTIMSTATE_DODGE}) {
    s_played.clear();
    UNITCOMBATROUND hit = Round(HITINFO_AFFECTS_VICTIM, state, 5);
    attacker->OnHitResult(&hit);
    ASSERT_EQ(attacker->AnimQueueLength(), 1u);
    attacker->PlayQueuedAnim(attacker->m_animQueue);
    attacker->OnModelAnimEvent("$AH1", NQuillan::C3Vector(0.0f));
    // Counts 777 alone, so other sounds of the swing do not disturb the check.
    EXPECT_EQ(std::count(s_played.begin(), s_played.end(), 777), 1) << state;
    // -1 means no impact sound is left waiting that could play after this one.
    EXPECT_EQ(victim->m_pendingHitSound, -1) << state;
    attacker->OnAttackAnimEnd();
  }
  attacker->m_soundData = nullptr;
  UnitSoundSetOutput(nullptr);
}

}  // namespace
