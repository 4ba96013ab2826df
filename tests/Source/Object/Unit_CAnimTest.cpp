// Animation states of units: the base state from the mover, torso priorities, the model's
// fallbacks, the finish callbacks, the anim queue and the stand state.
#include "UnitFixture.h"

#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitInt.h"
#include "ObjectMgrClient/ObjMgrServices.h"

#include <cmath>

using namespace unittest;

namespace {

// Tests how a unit picks, plays and ends its animations. Most tests load a unit, write its
// movement, fields or flags directly, call one animation method, and compare the unit's state with
// the sequence its model is playing. A unit holds a base state for the whole body and a torso
// state laid over it, and many cases are about which of the two gives way. Outgoing messages are
// caught in this vector instead of being sent. The look-at tests at the end reuse the same fixture
// with a model that has spine and head bones.
std::vector<std::vector<uint8_t>> s_sent;
// Copies the bytes out, because the buffer belongs to the message and the tests read it after the
// send has returned.
void CaptureSend(CDataStore* msg) {
  const void* data = nullptr;
  uint32_t    size = 0, alloc = 0;
  msg->GetBufferParams(&data, &size, &alloc);
  const uint8_t* b = static_cast<const uint8_t*>(data);
  s_sent.emplace_back(b, b + size);
}
// Does nothing, like NoClear below; they fill the other two slots of the service table so that a
// call through either has a function to reach.
void NoHandler(uint32_t, MESSAGE_HANDLER, void*) {}
void NoClear(uint32_t) {}
const OBJMGRSERVICES s_capture = {CaptureSend, NoHandler, NoClear};

class Unit_CAnimTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    s_sent.clear();
    // The table is a file-scope constant, so the pointer stays valid until TearDown takes it out
    // again.
    ClntObjMgrSetServices(&s_capture);
  }
  void TearDown() override {
    ClntObjMgrSetServices(nullptr);
    UnitTest::TearDown();
  }
  // A loaded unit of the display (9: a model with every animation, in id order).
  CGUnit_C* Loaded(uint32_t display, uint32_t health = 100) {
    // The order matters: the model has to be loaded before a base animation can be played on it.
    // With health 0 the same steps leave the unit in the dead state.
    CGUnit_C* unit = CreateUnit(UNIT_A, display, {}, health);
    // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns a
    // value.
    EXPECT_NE(unit, nullptr);
    Load(unit);
    unit->PlayBaseAnim(UNITPLAY_RESTART);
    return unit;
  }
  // Asks the model rather than the unit, so a test can tell an animation that is really running
  // from one the unit merely has on record.
  static uint32_t Playing(CGUnit_C* unit) { return ModelGetCurrentSequence(unit->CharModel()); }
};

// Each row describes a mover and the state it must give. Walking turns into running above twice
// the walk speed: with 2.5 the limit is 5.0, so 5.0 still walks and 5.1 runs. The dead state needs
// the dead flag or stand state 7; health 0 by itself does not give it.
TEST_F(Unit_CAnimTest, TheBaseStateFollowsTheMover) {
  enum { DEAD = 1 };
  struct ROW {
    uint32_t moveFlags;
    float    speed;       // the walk speed is 2.5
    uint32_t health;
    uint32_t extra;       // DEAD: shown dead
    uint64_t target;
    uint32_t bytes1;      // stand state in byte 0, sheath state in byte 3
    int32_t  state;
  } const rows[] = {
    {MOVEFLAG_FORWARD | MOVEFLAG_STRAFE_LEFT, 7.0f, 100, 0, 0, 0, ANIM_STATE_STRAFE_RUN_LEFT},
    {MOVEFLAG_FORWARD | MOVEFLAG_STRAFE_LEFT, 5.0f, 100, 0, 0, 0, ANIM_STATE_STRAFE_WALK_LEFT},
    {MOVEFLAG_FORWARD | MOVEFLAG_STRAFE_RIGHT, 7.0f, 100, 0, 0, 0, ANIM_STATE_STRAFE_RUN_RIGHT},
    {MOVEFLAG_FORWARD, 5.0f, 100, 0, 0, 0, ANIM_STATE_WALK},
    {MOVEFLAG_FORWARD, 5.1f, 100, 0, 0, 0, ANIM_STATE_RUN},
    {MOVEFLAG_FORWARD, 0.0f, 100, 0, 0, 0, ANIM_STATE_IDLE},
    {MOVEFLAG_FALLING | MOVEFLAG_FALLING_FAR, 7.0f, 100, 0, 0, 0, ANIM_STATE_FALLING},
    {MOVEFLAG_FALLING | MOVEFLAG_FORWARD, 7.0f, 100, 0, 0, 0, ANIM_STATE_RUN},   // in the air, not jumping
    {MOVEFLAG_SWIMMING, 0.0f, 100, 0, 0, 0, ANIM_STATE_SWIM_IDLE},
    {MOVEFLAG_SWIMMING | MOVEFLAG_FORWARD, 4.7f, 100, 0, 0, 0, ANIM_STATE_SWIM},
    {MOVEFLAG_SWIMMING | MOVEFLAG_FORWARD | MOVEFLAG_STRAFE_LEFT, 4.7f, 100, 0, 0, 0, ANIM_STATE_SWIM_STRAFE_LEFT},
    {MOVEFLAG_SWIMMING | MOVEFLAG_STRAFE_RIGHT, 4.7f, 100, 0, 0, 0, ANIM_STATE_SWIM_STRAFE_RIGHT},
    {MOVEFLAG_SWIMMING | MOVEFLAG_BACKWARD | MOVEFLAG_STRAFE_LEFT, 4.7f, 100, 0, 0, 0, ANIM_STATE_SWIM_BACKWARDS},
    {MOVEFLAG_BACKWARD, 2.5f, 100, 0, 0, 0, ANIM_STATE_WALK_BACKWARDS},
    {MOVEFLAG_BACKWARD | MOVEFLAG_STRAFE_LEFT, 2.5f, 100, 0, 0, 0, ANIM_STATE_DIAG_BACKWARDS_LEFT},
    {MOVEFLAG_BACKWARD | MOVEFLAG_STRAFE_RIGHT, 2.5f, 100, 0, 0, 0, ANIM_STATE_DIAG_BACKWARDS_RIGHT},
    {MOVEFLAG_FORWARD, 7.0f, 0, DEAD, 0, 0, ANIM_STATE_DEAD},
    {MOVEFLAG_FORWARD, 7.0f, 0, 0, 0, 0, ANIM_STATE_RUN},   // health 0, not yet shown dead
    {0, 0.0f, 100, 0, 0x55, 0, ANIM_STATE_ATTACK_READY},
    {0, 0.0f, 100, 0, 0, 1, ANIM_STATE_SITTING},
    {0, 0.0f, 100, 0, 0, 2, ANIM_STATE_IDLE},
    {0, 0.0f, 100, 0, 0, 3, ANIM_STATE_SLEEPING},
    {0, 0.0f, 100, 0, 0, 4, ANIM_STATE_SITCHAIRLOW},
    {0, 0.0f, 100, 0, 0, 5, ANIM_STATE_SITCHAIRMEDIUM},
    {0, 0.0f, 100, 0, 0, 6, ANIM_STATE_SITCHAIRHIGH},
    {0, 0.0f, 100, 0, 0, 7, ANIM_STATE_DEAD},
    {0, 0.0f, 100, 0, 0, 8, ANIM_STATE_KNEELING},
    {0, 0.0f, 100, 0, 0, 9, ANIM_STATE_IDLE},            // stand 9 from the wire counts as 0
    {0, 0.0f, 100, 0, 0, 3u << 24 | 1, ANIM_STATE_SITTING},   // sheath 3 counts as 0
  };
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  for (const ROW& r : rows) {
    // One unit serves for all rows, so every input of a row is written again, and nothing carries
    // over from the row before.
    unit->m_movement.m_moveFlags    = r.moveFlags;
    unit->m_movement.m_currentSpeed = r.speed;
    unit->m_movement.m_walkSpeed    = 2.5f;
    unit->m_unit->words[UF_HEALTH]  = r.health;
    unit->m_unit->words[UF_BYTES_1] = r.bytes1;
    // Changes the dead bit alone; the other flags, such as those that record which animations the
    // model has, must survive.
    unit->m_animFlags = (r.extra & DEAD) ? unit->m_animFlags | UNITANIM_DEAD : unit->m_animFlags & ~UNITANIM_DEAD;
    unit->m_attackTarget = r.target;
    EXPECT_EQ(unit->ChooseBaseAnimState(), r.state)
        << s_animStates[r.state].name << " flags 0x" << std::hex << r.moveFlags << " bytes1 0x" << r.bytes1;
  }
  unit->m_unit->words[UF_HEALTH] = 100;
  unit->m_attackTarget           = 0;
  // A jump's vertical speed makes it a jump; falling far beats it.
  unit->m_movement.m_moveFlags     = MOVEFLAG_FALLING | MOVEFLAG_FORWARD;
  // The same flags gave the running state in the table, so the vertical speed is what tells a jump
  // from other time in the air. The last row's stand state 1 is still set, which shows that a jump
  // also wins over sitting.
  unit->m_movement.m_verticalSpeed = -7.9f;
  EXPECT_EQ(unit->ChooseBaseAnimState(), ANIM_STATE_JUMPING);
  unit->m_movement.m_moveFlags |= MOVEFLAG_FALLING_FAR;
  EXPECT_EQ(unit->ChooseBaseAnimState(), ANIM_STATE_FALLING);
  unit->m_movement.m_verticalSpeed = 0.0f;
}

// A new state is accepted when its priority plus its bonus reaches the priority of the current
// one; equal is enough, as 70 + 10 against 80 shows. Forcing skips that comparison but not the
// rule against repeating a state, so a forced stun over a stun is still refused.
TEST_F(Unit_CAnimTest, TorsoStatesInterruptByPriorityPlusBonus) {
  struct ROW {
    int32_t current, next;
    bool    forced, accepted;
  } const rows[] = {
    {ANIM_STATE_ATTACK_HIT, ANIM_STATE_STUN, false, false},        // 60 + 11 < 80
    {ANIM_STATE_ATTACK_HIT, ANIM_STATE_STUN, true, true},
    {ANIM_STATE_ATTACK_HIT, ANIM_STATE_ATTACK_MISS, false, true},  // 70 + 10 = 80
    {ANIM_STATE_STUN, ANIM_STATE_STUN, false, false},              // the same state without 0x20
    {ANIM_STATE_STUN, ANIM_STATE_STUN, true, false},
    {ANIM_STATE_WOUND, ANIM_STATE_WOUND, false, true},             // 0x20: it restarts
    {ANIM_STATE_NONE, ANIM_STATE_EMOTE, false, true},
  };
  CGUnit_C* unit = Loaded(9);
  for (const ROW& r : rows) {
    unit->SetTorsoAnimState(ANIM_STATE_NONE);
    // A row that starts from no torso state skips this step; the test relies on ANIM_STATE_NONE
    // being 0. The state is forced in so that the setup itself can't fail on priority.
    if (r.current)
      ASSERT_EQ(unit->RequestTorsoState(r.current, 0, TORSO_FORCED), 1) << s_animStates[r.current].name;
    EXPECT_EQ(unit->RequestTorsoState(r.next, 0, r.forced ? TORSO_FORCED : 0), r.accepted ? 1 : 0)
        << s_animStates[r.current].name << " -> " << s_animStates[r.next].name;
    // A refused request must leave the current state as it was, not clear it.
    EXPECT_EQ(unit->GetCurrentTorsoAnimState(), r.accepted ? r.next : r.current);
  }
}

TEST_F(Unit_CAnimTest, ClearingTheTorsoGivesTheUpperBodyBackToTheBaseAnimation) {
  CGUnit_C* unit = Loaded(9);
  ASSERT_EQ(unit->RequestTorsoState(ANIM_STATE_STUN, 0, TORSO_FORCED), 1);
  EXPECT_EQ(Playing(unit), ANIM_STUN);
  // Asking for no state works without force, even though the stun was forced in.
  EXPECT_EQ(unit->RequestTorsoState(ANIM_STATE_NONE, 0, 0), 1);
  EXPECT_EQ(unit->GetCurrentTorsoAnimState(), ANIM_STATE_NONE);
  // Without a torso state the torso animation reads as Stand, not as an invalid id.
  EXPECT_EQ(unit->GetCurrentTorsoAnim(), (uint32_t)ANIM_STAND);
  EXPECT_EQ(Playing(unit), ANIM_STAND) << "the base state is unchanged, yet its animation plays again";
}

TEST_F(Unit_CAnimTest, AnAttackCutShortByABaseStateIsNoted) {
  struct ROW {
    int32_t torso, base;
    bool    noted;
  } const rows[] = {
    {ANIM_STATE_ATTACK_HIT, ANIM_STATE_DEAD, true},       // 0x8: ends every torso state
    {ANIM_STATE_ATTACKOFF_MISS, ANIM_STATE_JUMPING, true}, // priority 90 over 70
    {ANIM_STATE_WOUND, ANIM_STATE_DEAD, false},           // not an attack
    {ANIM_STATE_ATTACK_HIT, ANIM_STATE_RUN, false},       // 5 under 80: the attack stays
  };
  CGUnit_C* unit = Loaded(9);
  for (const ROW& r : rows) {
    // Health comes back before the idle state is set, because a unit with no health accepts only
    // the dead state and the previous row may have left it at 0.
    unit->m_unit->words[UF_HEALTH] = 100;
    unit->SetTorsoAnimState(ANIM_STATE_NONE);
    unit->SetBaseAnim(ANIM_STATE_IDLE, UNITPLAY_RESTART);
    ASSERT_EQ(unit->RequestTorsoState(r.torso, 0, TORSO_FORCED), 1) << s_animStates[r.torso].name;
    // Health has to match the base state under test: 0 for the dead state, above 0 for the others.
    unit->m_unit->words[UF_HEALTH] = r.base == ANIM_STATE_DEAD ? 0 : 100;
    // Emptied as the last step of the setup, so that the count covers only the base state change
    // on the next line.
    s_messages.clear();
    unit->SetBaseAnim(r.base, UNITPLAY_RESTART);
    EXPECT_EQ(Messages("Warning, "), r.noted ? 1u : 0u) << s_animStates[r.torso].name << " by " << s_animStates[r.base].name;
    if (r.noted)
      EXPECT_NE(s_messages.back().find("attack state " + std::to_string(r.torso) + " preempted by state " +
                                       std::to_string(r.base) + "!"), std::string::npos) << s_messages.back();
  }
  unit->m_unit->words[UF_HEALTH] = 100;
}

// The animation is found in two steps: the emote's record names an emote-animation record, and
// that one names the animation. Emote 10 leads to record 1 and animation 67; emote 13 leads to
// record 9, which does not exist. A failed step does not refuse the emote: the torso still enters
// the emote state, with Stand as its animation.
TEST_F(Unit_CAnimTest, EmotesPlayTheAnimationOfTheirRecord) {
  DbcWriter anims = Writer("EmoteAnims.dbc");
  anims.AddRow().Int("ID", 1).Int("AnimID", 67);
  anims.AddRow().Int("ID", 2).Int("AnimID", -1);
  anims.AddRow().Int("ID", 3).Int("AnimID", 200);
  PutTable("EmoteAnims.dbc", &g_emoteAnimsDB, anims);
  DbcWriter emotes = Writer("Emotes.dbc");
  emotes.AddRow().Int("ID", 10).Int("EmoteAnimID", 1);
  emotes.AddRow().Int("ID", 11).Int("EmoteAnimID", 2);
  emotes.AddRow().Int("ID", 12).Int("EmoteAnimID", 3);
  emotes.AddRow().Int("ID", 13).Int("EmoteAnimID", 9);
  PutTable("Emotes.dbc", &g_emotesDB, emotes);
  struct ROW {
    int32_t  emote;
    uint32_t animation;
  } const rows[] = {
    {10, 67},            // EmoteWave
    {11, ANIM_STAND},    // an animation id of -1
    {12, ANIM_STAND},    // past the animations
    {13, ANIM_STAND},    // no emote-animation record
    {99, ANIM_STAND},    // no emote record
    {-1, ANIM_STAND},
  };
  CGUnit_C* unit = Loaded(9);
  for (const ROW& r : rows) {
    // Frees the torso, so the outcome of a row does not depend on the emote state left by the one
    // before.
    unit->SetTorsoAnimState(ANIM_STATE_NONE);
    EXPECT_EQ(unit->PlayEmote(r.emote, 0), 1) << r.emote;
    EXPECT_EQ(unit->GetCurrentTorsoAnimState(), ANIM_STATE_EMOTE);
    EXPECT_EQ(unit->GetCurrentTorsoAnim(), r.animation) << r.emote;
    EXPECT_EQ(Playing(unit), r.animation) << r.emote;
  }
}

// The lookup goes from spell to visual to kit to animation. Spell 20 uses visual 1, whose state
// kit plays 51; spell 21 uses visual 2, whose channel kit plays 124; spell 22 uses visual 3, whose
// state kit has animation -1 and so gives nothing to play.
TEST_F(Unit_CAnimTest, TheTorsoFollowsAnAurasStateKitThenTheChannelThenNothing) {
  DbcWriter spells = Writer("Spell.dbc");
  spells.AddRow().Int("ID", 20).Int("SpellVisualID", 1);
  spells.AddRow().Int("ID", 21).Int("SpellVisualID", 2);
  spells.AddRow().Int("ID", 22).Int("SpellVisualID", 3);
  PutTable("Spell.dbc", &g_spellDB, spells);
  DbcWriter visuals = Writer("SpellVisual.dbc");
  visuals.AddRow().Int("ID", 1).Int("Kit", SPELLVISUAL_KIT_STATE, 1);
  visuals.AddRow().Int("ID", 2).Int("Kit", SPELLVISUAL_KIT_CHANNEL, 2);
  visuals.AddRow().Int("ID", 3).Int("Kit", SPELLVISUAL_KIT_STATE, 3);
  PutTable("SpellVisual.dbc", &g_spellVisualDB, visuals);
  DbcWriter kits = Writer("SpellVisualKit.dbc");
  kits.AddRow().Int("ID", 1).Int("AnimID", 51);
  kits.AddRow().Int("ID", 2).Int("AnimID", 124);
  kits.AddRow().Int("ID", 3).Int("AnimID", -1);
  PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
  CGUnit_C* unit = Loaded(9);
  // Slot 3 has an aura whose kit animates and slot 4 one whose kit does not, while the channel
  // spell is there throughout as the second choice.
  unit->m_unit->words[UF_AURA + 3]      = 20;
  unit->m_unit->words[UF_AURA + 4]      = 22;
  unit->m_unit->words[UF_CHANNEL_SPELL] = 21;
  struct ROW {
    int32_t  auraSlot;
    int32_t  torso;
    uint32_t animation;
  } const rows[] = {
    {3, ANIM_STATE_SPELLAURA, 51},
    {4, ANIM_STATE_CHANNELSPELL, 124},   // that aura's state kit does not animate
    {-1, ANIM_STATE_CHANNELSPELL, 124},
    {56, ANIM_STATE_CHANNELSPELL, 124},  // past the aura slots
  };
  for (const ROW& r : rows) {
    // Names the aura slot whose state kit is tried first. -1 and 56 name no slot, and the update
    // must go on to the channel without reading a field for them.
    unit->m_channelKitAuraSlot = r.auraSlot;
    unit->UpdateTorsoFromKits(64);
    EXPECT_EQ(unit->GetCurrentTorsoAnimState(), r.torso) << r.auraSlot;
    EXPECT_EQ(Playing(unit), r.animation) << r.auraSlot;
  }
  // The slot is still 56 from the last row, so with the channel gone too there is no source left
  // and the torso is released.
  unit->m_unit->words[UF_CHANNEL_SPELL] = 0;
  unit->UpdateTorsoFromKits(64);
  EXPECT_EQ(unit->GetCurrentTorsoAnimState(), ANIM_STATE_NONE);
}

TEST_F(Unit_CAnimTest, AQuestGiversNextEmoteWaitsFromTheEndOfTheEmoteShown) {
  CGUnit_C* unit = Loaded(9);
  // The queue is taken from its end: the last element is the next emote. A delay starts as a
  // length of time and becomes a point in time once the emote on show is over.
  unit->m_emoteQueue.SetCount(2);
  unit->m_emoteQueue[0] = {3000, 7};
  unit->m_emoteQueue[1] = {2000, 8};   // the next
  unit->UpdateTorsoFromKits(64);
  EXPECT_EQ(unit->m_emoteQueue[1].delay, 2000u) << "no emote shown: the next keeps its delay";
  ASSERT_EQ(unit->PlayEmote(8, 0), 1);
  AdvanceMs(700);
  // The test clock moves only through AdvanceMs, so this is also the time the update sees. If it
  // reads 10700, the next entry becomes due at 12700.
  uint32_t now = OsGetAsyncTimeMs();
  unit->UpdateTorsoFromKits(64);
  EXPECT_EQ(unit->GetCurrentTorsoAnimState(), ANIM_STATE_NONE);
  EXPECT_EQ(unit->m_emoteQueue[1].delay, now + 2000u);
  EXPECT_EQ(unit->m_emoteQueue[0].delay, 3000u) << "only the next entry is ever due";
}

// The player's own rules come first (its loot state) and last (the active player's combat mode).
TEST_F(Unit_CAnimTest, PlayersAskTheirOwnRulesAndCreaturesDoNot) {
  // The creature is the counterexample: with the looting flag set it still stands idle, because
  // the loot rule belongs to the player.
  CGUnit_C* creature = CreateUnit(UNIT_A, 1);
  creature->m_unit->words[UF_FLAGS] |= UNIT_FLAG_LOOTING;
  EXPECT_EQ(creature->ChooseBaseAnimState(), ANIM_STATE_IDLE);
  creature->m_unit->words[UF_FLAGS] &= ~UNIT_FLAG_LOOTING;
  CGUnit_C* player = CreatePlayer(PLAYER);
  ASSERT_NE(player, nullptr);
  // The cast is needed because CreatePlayer hands back the base type, while the loot GUID and the
  // combat flag are members of the player class.
  static_cast<CGPlayer_C*>(player)->m_pendingLootGUID = UNIT_A;
  EXPECT_EQ(player->ChooseBaseAnimState(), ANIM_STATE_LOOTBEGIN) << "a loot answer is awaited";
  static_cast<CGPlayer_C*>(player)->m_pendingLootGUID = 0;
  EXPECT_EQ(player->ChooseBaseAnimState(), ANIM_STATE_IDLE);
  static_cast<CGPlayer_C*>(player)->m_flags |= PLAYERFLAG_COMBATMODE;
  EXPECT_EQ(player->ChooseBaseAnimState(), ANIM_STATE_ATTACK_READY) << "the active player in combat mode, standing still";
  // Combat mode is still on here; stand state 1 alone is enough to keep the ready state away.
  player->m_unit->words[UF_BYTES_1] = 1;
  EXPECT_NE(player->ChooseBaseAnimState(), ANIM_STATE_ATTACK_READY) << "sitting";
  static_cast<CGPlayer_C*>(player)->m_flags &= ~PLAYERFLAG_COMBATMODE;
}

TEST_F(Unit_CAnimTest, BaseStatesThatHoldTheBodyRefuseTorsoStates) {
  CGUnit_C* unit = Loaded(9);
  unit->SetTorsoAnimState(ANIM_STATE_NONE);
  // Looting (0x8 with 0x80) lets a torso state in; the dead state (0x8 alone) only a forced one.
  unit->SetBaseAnim(ANIM_STATE_LOOTBEGIN, UNITPLAY_RESTART);
  EXPECT_EQ(unit->RequestTorsoState(ANIM_STATE_EMOTE, 0, 0), 1);
  unit->SetTorsoAnimState(ANIM_STATE_NONE);
  // Both fields are written directly to keep two rules apart. With the dead state but the Run
  // animation, only the state's own flag can refuse, and a forced request gets past that one.
  unit->m_baseState = ANIM_STATE_DEAD;
  unit->m_baseAnim  = ANIM_RUN;
  EXPECT_EQ(unit->RequestTorsoState(ANIM_STATE_EMOTE, 0, 0), 0);
  EXPECT_EQ(unit->RequestTorsoState(ANIM_STATE_EMOTE, 0, TORSO_FORCED), 1);
  unit->SetTorsoAnimState(ANIM_STATE_NONE);
  // Base animation Dead (flag 0x4): no torso state at all.
  unit->m_baseAnim = ANIM_DEAD;
  EXPECT_EQ(unit->RequestTorsoState(ANIM_STATE_EMOTE, 0, TORSO_FORCED), 0);
}

TEST_F(Unit_CAnimTest, ADeadUnitWithoutDeathHoldsPlaysOnlyTheDeadState) {
  // Health 0 from the start, so the first base animation played by Loaded already puts the unit
  // into the dead state.
  CGUnit_C* unit = Loaded(9, 0);
  ASSERT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_DEAD);
  unit->SetBaseAnim(ANIM_STATE_RUN, UNITPLAY_RESTART);
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_DEAD);
  // A single hold is enough to let another base state in, although health is still 0.
  unit->m_deathHoldCount = 1;
  unit->SetBaseAnim(ANIM_STATE_RUN, UNITPLAY_RESTART);
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_RUN);
}

// State and animation are kept apart: when the model lacks a sequence, the unit keeps the state
// its mover asks for and plays another animation in its place. The flags checked first record what
// the model has.
TEST_F(Unit_CAnimTest, TheModelsFallbacks) {
  CGUnit_C* unit = Loaded(1);   // no Walkbackwards, SwimLeft or Drown
  EXPECT_FALSE(unit->m_animFlags & UNITANIM_HAS_WALKBACK);
  EXPECT_TRUE(unit->m_animFlags & UNITANIM_HAS_SWIMRIGHT);
  unit->m_movement.m_moveFlags    = MOVEFLAG_BACKWARD;
  unit->m_movement.m_currentSpeed = 2.5f;
  unit->PlayBaseAnim(0);
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_WALK_BACKWARDS);
  EXPECT_EQ(unit->m_baseAnim, (uint32_t)ANIM_WALK) << "Walk, played backwards from its end";
  // The sign of the factor carries the direction of play, so a negative one runs Walk backwards.
  // That is why the sequence has to start at its end and not at time 0.
  EXPECT_TRUE(std::signbit(unit->MoveSpeedFactor(ANIM_STATE_WALK_BACKWARDS, ANIM_WALK)));
  EXPECT_GT(ModelGetAnimationTime(unit->CharModel(), ANIM_WALK), 0) << "from its end";
  unit->m_movement.m_moveFlags = MOVEFLAG_SWIMMING | MOVEFLAG_STRAFE_LEFT;
  unit->PlayBaseAnim(0);
  EXPECT_EQ(unit->m_baseAnim, (uint32_t)ANIM_SWIMIDLE) << "no SwimLeft";
  unit->m_movement.m_moveFlags = MOVEFLAG_SWIMMING | MOVEFLAG_STRAFE_RIGHT;
  unit->PlayBaseAnim(0);
  EXPECT_EQ(unit->m_baseAnim, (uint32_t)ANIM_SWIMRIGHT);

  // The ready state without a ready sequence plays the stand animation and reports it once.
  ReportCapture reports;
  unit->m_movement.m_moveFlags = 0;
  unit->m_attackTarget         = 0x55;
  unit->m_readySequence        = -1;   // none chosen
  unit->PlayBaseAnim(0);
  // Plays the ready state a second time with a restart; the count below must still be 1.
  unit->SetBaseAnim(ANIM_STATE_ATTACK_READY, UNITPLAY_RESTART);
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_ATTACK_READY);
  EXPECT_EQ(unit->m_baseAnim, (uint32_t)ANIM_STAND);
  EXPECT_EQ(reports.Reports().size(), 1u);
  unit->m_attackTarget = 0;
}

TEST_F(Unit_CAnimTest, KitAnimationsFallBackAndSayWhy) {
  // With nothing but Stand in the model, each substitute is missing too, so the request ends in 0.
  CGUnit_C* stand = Loaded(4);   // Stand only
  int32_t   out   = -1;
  EXPECT_EQ(stand->SetKitAnimation(ANIM_SPELLCASTDIRECTED, 0, 0, 0, &out), 0);
  // The message gives the animation that was missing and then the one tried in its place, here 53
  // and 32.
  EXPECT_EQ(Messages("COMBATANIMFALLBACK|Unknown Being|53|32"), 1u);
  EXPECT_EQ(stand->SetKitAnimation(ANIM_SPECIAL2H, 0, 0, 0, &out), 0) << "unarmed: SpecialUnarmed, then AttackUnarmed";
  // The message has 118 and not the two-handed animation that was asked for: an unarmed unit's
  // request is changed first, and the search for a substitute starts from the result.
  EXPECT_EQ(Messages("COMBATANIMFALLBACK|Unknown Being|118|16"), 1u);
  EXPECT_EQ(stand->SetKitAnimation(-1, 0, 0, 0, &out), 0);
  EXPECT_EQ(stand->SetKitAnimation(135, 0, 0, 0, &out), 0);
  // Loaded creates its unit as UNIT_A, so the first one must be gone before the second is made.
  Destroy(UNIT_A);
  CGUnit_C* biped = Loaded(1);
  // A successful call changes the one-handed request to the unarmed one, writes the animation it
  // settled on to the out parameter, and keeps the kit number 7 as pending.
  EXPECT_EQ(biped->SetKitAnimation(ANIM_SPECIAL1H, 7, 8, 9, &out), 1);
  EXPECT_EQ(out, (int32_t)ANIM_SPECIALUNARMED);
  EXPECT_EQ(biped->m_pendingKit, 7);
}

TEST_F(Unit_CAnimTest, FinishCallbacksReplayTheBaseStateAndChainTheJump) {
  CGUnit_C* unit = Loaded(9);
  // Stands for a base animation that was forced on the unit. The finish callback must drop the
  // flag, after which the state is chosen afresh: the unit has no seated stand state, so the
  // sitting set by hand gives way to idle.
  unit->m_animFlags |= UNITANIM_FORCED;
  unit->SetBaseAnim(ANIM_STATE_SITTING, UNITPLAY_RESTART);
  unit->OnAnimationFinished(ANIM_STAND);
  EXPECT_FALSE(unit->m_animFlags & UNITANIM_FORCED);
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_IDLE) << "the chosen state again";
  // The start of a jump is one sequence and the jump itself another; the end of the first has to
  // start the second.
  unit->OnAnimationFinished(ANIM_JUMPSTART);
  EXPECT_EQ(Playing(unit), (uint32_t)ANIM_JUMP);
  // The records registered with the model call back into the unit by its GUID.
  ANIMENDDATA* record = unit->m_callbackList[ANIM_LOOT];
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->unit, UNIT_A);
  EXPECT_EQ(record->animID, (uint32_t)ANIM_LOOT);
}

TEST_F(Unit_CAnimTest, TheDeathAnimationEndsInTheDeadPose) {
  CGUnit_C* unit = Loaded(9, 0);
  // Moves the clock on, so that the tick stored below is that of the end of the animation and not
  // that of the unit's creation.
  AdvanceMs(50);
  unit->OnAnimationFinished(ANIM_DEATH);
  EXPECT_EQ(unit->m_deadTick, OsGetAsyncTimeMs());
  EXPECT_EQ(Playing(unit), (uint32_t)ANIM_DEAD);
  ReportCapture reports;
  // Health is still 0, which is reported, yet the unit is restored all the same and loses its dead
  // flag.
  unit->RestoreUnit();
  EXPECT_EQ(reports.Reports().size(), 1u) << "RestoreUnit() with no health";
  EXPECT_FALSE(unit->m_animFlags & UNITANIM_DEAD);
}

TEST_F(Unit_CAnimTest, TheAnimQueueCollapsesRepeatsAndGetsUpFromSitting) {
  CGUnit_C* unit = Loaded(9);
  EXPECT_EQ(unit->QueueAnim(ANIMQUEUE_NONE), 0);
  EXPECT_EQ(unit->QueueAnim(ANIMQUEUE_SITDOWN), 1);
  // The repeat is accepted as well; it is folded into the first when Animate works through the
  // queue, not when it is added.
  EXPECT_EQ(unit->QueueAnim(ANIMQUEUE_SITDOWN), 1);
  // The base state has not changed yet, so it is the queued sit-down that makes the unit count as
  // immobile.
  EXPECT_TRUE(unit->IsImmobileAnimState());
  unit->Animate(0, 0);
  EXPECT_EQ(unit->AnimQueueLength(), 0u) << "two sit-downs are one";
  EXPECT_EQ(unit->GetCurrentBaseAnimState(), ANIM_STATE_SITDOWN);
  unit->SetBaseAnim(ANIM_STATE_SITTING, UNITPLAY_RESTART);
  EXPECT_TRUE(unit->IsSeatedAnimState());
  // The stand state goes from 1, sitting, to 0, standing. The unit does not jump to idle but
  // queues the getting-up animation first.
  unit->OnStandStateFieldChanged(1, 0);
  ASSERT_EQ(unit->AnimQueueLength(), 1u);
  EXPECT_EQ(unit->m_animQueue->type, (uint32_t)ANIMQUEUE_SITUP);
  unit->m_animFlags |= UNITANIM_DEAD;
  EXPECT_EQ(unit->QueueAnim(ANIMQUEUE_SITDOWN), 0) << "a dead unit queues nothing";
}

TEST_F(Unit_CAnimTest, StandStateRequestsAreSentOnlyWhenTheyCanBeTaken) {
  CGUnit_C* unit = Loaded(9);
  EXPECT_EQ(unit->SetStandState(1), 1);
  ASSERT_EQ(s_sent.size(), 1u);
  // Two 32-bit words, low byte first: 244 and then the requested stand state 1.
  const std::vector<uint8_t> bytes = {244, 0, 0, 0, 1, 0, 0, 0};
  EXPECT_EQ(s_sent[0], bytes);
  // States 4 to 6 are the chair states, which a unit can show but may not ask for; 9 and 200 are
  // past the last stand state, 8.
  for (uint32_t refused : {4u, 5u, 6u, 9u, 200u})
    EXPECT_EQ(unit->SetStandState(refused), 0) << refused;
  // A request does not change the unit's own field, so the test writes it. The unchanged check
  // compares against this field, not against the last request sent.
  unit->m_unit->words[UF_BYTES_1] = 3;
  EXPECT_EQ(unit->SetStandState(3), 0) << "unchanged";
  // Each obstacle is taken away before the next is set up, so every refusal below has a single
  // cause. The queued transition comes last because it is left in place.
  unit->m_unit->words[UF_BYTES_1] = 0;
  unit->m_castingSpell = 5;
  EXPECT_EQ(unit->SetStandState(1), 0) << "casting";
  unit->m_castingSpell = 0;
  unit->m_unit->words[UF_FLAGS] = UNIT_FLAG_MOUNTED;
  EXPECT_EQ(unit->SetStandState(1), 0) << "mounted";
  unit->m_unit->words[UF_FLAGS] = 0;
  unit->QueueAnim(ANIMQUEUE_SITDOWN);
  EXPECT_EQ(unit->SetStandState(1), 0) << "a transition is queued";
  // Still the one message from the first request: a refusal sends nothing.
  EXPECT_EQ(s_sent.size(), 1u);
}

TEST_F(Unit_CAnimTest, ADestroyedUnitsFinishCallbackDoesNothing) {
  CGUnit_C*    unit   = Loaded(9);
  // The extra handle keeps the model alive past its unit, which is the case under test; it is
  // closed again at the end.
  HMODEL       model  = HandleDuplicate(unit->m_model);
  Destroy(UNIT_A);
  // The model outlives the unit; its callbacks were removed before the records were freed.
  ModelSetAnimation(model, ANIM_STAND, 0);
  // Five steps of 1000 ms take the sequence past its end, where a callback left behind would reach
  // a record that has been freed.
  for (int i = 0; i < 5; ++i)
    ModelAdvanceAnimation(model, 1000);
  HandleClose(model);
  // The unit's memory block must be back in the pool even though the model lived on.
  EXPECT_EQ(CGUnit_C::PoolBlocksUsed(), 0u);
}

// The speed is the sequence length over the wanted duration: 1000 / 500 = 2 and 1000 / 2000 = 0.5.
// With the speed-up-only flag a result below 1 is raised to 1, and a duration of 0 gives 1 instead
// of a division by zero.
TEST_F(Unit_CAnimTest, SpeedFollowsTheWantedDuration) {
  CGUnit_C* unit = Loaded(9);
  // Sequences last 1000 ms.
  EXPECT_FLOAT_EQ(unit->TimedSpeed(ANIM_STAND, 500, 0), 2.0f);
  EXPECT_FLOAT_EQ(unit->TimedSpeed(ANIM_STAND, 2000, 0), 0.5f);
  EXPECT_FLOAT_EQ(unit->TimedSpeed(ANIM_STAND, 2000, TORSO_SPEED_UP_ONLY), 1.0f);
  EXPECT_FLOAT_EQ(unit->TimedSpeed(ANIM_STAND, 500, TORSO_SPEED_UP_ONLY), 2.0f);
  EXPECT_FLOAT_EQ(unit->TimedSpeed(ANIM_STAND, 500, TORSO_NO_SPEED), 1.0f);
  EXPECT_FLOAT_EQ(unit->TimedSpeed(ANIM_STAND, 0, 0), 1.0f);
  // A model scale of 0 counts as 1, reported once.
  ReportCapture reports;
  unit->m_modelScale             = 0.0f;
  unit->m_movement.m_moveFlags   = MOVEFLAG_FORWARD;
  unit->MoveSpeedFactor(ANIM_STATE_RUN, ANIM_RUN);
  // The second call meets the same scale of 0 and must not add a report.
  unit->MoveSpeedFactor(ANIM_STATE_RUN, ANIM_RUN);
  EXPECT_EQ(reports.Reports().size(), 1u);
  unit->m_movement.m_moveFlags = 0;
}

// The head's look-at and the strafe twist, on a biped with the spine and head bones.
class Unit_CLookAtTest : public Unit_CAnimTest {
protected:
  static constexpr uint32_t BONE_HEAD = 6;
  static constexpr uint32_t LOOKING   = 0x1000;   // the unit's look-at flag
  // Writes the biped model anew with the bones added. This has to come before a unit is created,
  // since the model is read when the unit loads it.
  void SetUp() override {
    Unit_CAnimTest::SetUp();
    // Bones 4, 5 and 6 of the units' table.
    WriteModel("Creature\\Biped\\Biped.mdx", BipedAnims(), false, {"SpineLow", "Waist", "Head"});
  }
  static void Target(CGUnit_C* unit, uint64_t guid) {
    // The 64-bit GUID fills two fields, low half first; a GUID of 0 clears the target.
    unit->m_unit->words[UF_TARGET]     = (uint32_t)guid;
    unit->m_unit->words[UF_TARGET + 1] = (uint32_t)(guid >> 32);
  }
};

// The head is turned in two separate ways: towards a point when the unit has a target, and in a
// direction when it strafes without one. Both are read back from the model, next to the unit's own
// look-at flag.
TEST_F(Unit_CLookAtTest, ALookOrATwistIsLaidAgainOrLetGoAndNothingElseIsTouched) {
  CGUnit_C*            unit = CreateUnit(UNIT_A, 1);
  testpeer::MoveRecord ahead;
  // Five units along x, where the first unit can see it without turning round.
  ahead.pos[0]    = 5.0f;
  CGUnit_C* other = CreateUnit(UNIT_B, 1, {}, 100, ahead);
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(other, nullptr);
  Load(unit);
  Load(other);
  unit->UpdateWorldTransform();   // the heads' places
  other->UpdateWorldTransform();
  HMODEL model = unit->CharModel();
  // Without the bone, the later checks that nothing is laid on it would pass for the wrong reason.
  ASSERT_TRUE(ModelHasBone(model, BONE_HEAD));
  auto looking = [&] { return (unit->m_animFlags & LOOKING) != 0; };

  // A target ahead: the head looks at it, and lets go once the unit has no target.
  Target(unit, UNIT_B);
  unit->UpdateLookAt();
  EXPECT_TRUE(looking());
  EXPECT_TRUE(ModelHasBoneLookAtPoint(model, BONE_HEAD));
  Target(unit, 0);
  unit->UpdateLookAt();
  EXPECT_FALSE(looking());
  EXPECT_FALSE(ModelHasBoneLookAtPoint(model, BONE_HEAD));

  // Strafing without a target: the twist is laid again on the head.
  unit->m_movement.m_moveFlags    = MOVEFLAG_FORWARD | MOVEFLAG_STRAFE_LEFT;
  unit->m_movement.m_currentSpeed = 7.0f;
  // Entering the strafe state lays the twist by itself, before the look-at update has run.
  unit->SetBaseAnim(ANIM_STATE_STRAFE_RUN_LEFT, 0);
  ASSERT_TRUE(ModelHasBoneLookAtDirection(model, BONE_HEAD));
  // Removed by hand, so that only the update on the next line can put it back.
  ModelClearBoneLookAtDirection(model, BONE_HEAD);
  unit->UpdateLookAt();
  EXPECT_TRUE(ModelHasBoneLookAtDirection(model, BONE_HEAD));

  // Neither looking nor strafing: nothing is laid.
  unit->m_movement.m_moveFlags = 0;
  unit->SetBaseAnim(ANIM_STATE_STOP, 0);
  EXPECT_FALSE(ModelHasBoneLookAtDirection(model, BONE_HEAD)) << "the strafe twist ends with the strafe";
  // The twist is already gone; this makes sure that an update with neither target nor strafe does
  // not lay anything new.
  unit->UpdateLookAt();
  EXPECT_FALSE(looking());
  EXPECT_FALSE(ModelHasBoneLookAtPoint(model, BONE_HEAD));
  EXPECT_FALSE(ModelHasBoneLookAtDirection(model, BONE_HEAD));
}

}  // namespace
