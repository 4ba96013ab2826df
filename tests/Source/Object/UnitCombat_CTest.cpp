// Combat messages and combat mode: the handlers' answers and what each record reaches, the bodies
// a hostile server may send (each refused, the next valid one applied), and the combat-mode check
// and attack-break timer on the test clock with the messages the client sends.
#include "PlayerFixture.h"

#include "Object/ObjectClient/UnitCombat.h"
#include "FrameScript/FrameScript.h"
#include "Ui/CGGameUI.h"
#include "Ui/GameScript.h"
#include "world/CombatMsgBuilder.h"

#include <cmath>

using namespace unittest;
namespace cb = testpeer::combat;

namespace {

constexpr uint32_t UF_COMBATREACH_WORD = 6 + 143;
constexpr uint32_t UF_WEAPONREACH_WORD = 6 + 144;
constexpr double   DEG                 = 3.14159265358979323846 / 180.0;

class UnitCombat_CTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    WriteFriendAndFoeTemplates();
    UnitCombatInitialize();
    CGGameUI::SetPlayerControl(1);
  }
  void TearDown() override {
    CGGameUI::SetPlayerControl(0);
    CGGameUI::ClearTarget(false);
    UnitCombatShutdown();
    PlayerTest::TearDown();
  }

  // The active player (faction 1) and a hostile creature (faction 2), reaches 1.5 each.
  CGPlayer_C* Fighters() {
    CGPlayer_C* player = Active({{UNIT_FIELD_FACTIONTEMPLATE, 1}, {UF_COMBATREACH_WORD, Bits(1.5f)},
                                 {UF_WEAPONREACH_WORD, Bits(1.5f)}});
    CreateUnit(UNIT_A, 1, {{UNIT_FIELD_FACTIONTEMPLATE, 2}, {UF_COMBATREACH_WORD, Bits(1.5f)},
                           {UF_WEAPONREACH_WORD, Bits(1.5f)}});
    Load(player);
    return player;
  }
  static CGUnit_C* Unit(uint64_t guid) { return static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(guid)); }
  static void      Place(uint64_t guid, float x, float y) { Unit(guid)->m_movement.m_position = NQuillan::C3Vector(x, y, 0.0f); }
  static size_t    SentCount(uint32_t id) {
    size_t n = 0;
    for (const SENTMSG& s : s_sentMessages)
      n += s.id == id;
    return n;
  }
  static size_t CombatRefusals(uint32_t id) { return Messages("COMBATMSGERROR|" + std::to_string(id) + "|"); }
  static cb::Round ValidRound(uint64_t attacker = UNIT_A, uint64_t victim = PLAYER) {
    cb::Round r;
    r.attacker = attacker, r.victim = victim, r.totalDamage = 7, r.spell = 33;
    r.entries = {{0, 7.0f, 7, 0}};
    return r;
  }
  // The combat log's hit lines (their key has no text here: the warning names it).
  static size_t HitLines() { return JournalCount("CGChatFrame::AddChatMessage(28, \"Warning, string COMBATHIT"); }
};

// ---- combat messages --------------------------------------------------------------------------------
TEST_F(UnitCombat_CTest, HandlersAnswerAsTheNetworkLayerExpects) {
  Fighters();
  struct ROW {
    uint32_t        id;
    testpeer::Bytes body;
    int             answer;
  };
  const ROW rows[] = {
      {310, cb::AttackState(UNIT_B, PLAYER), 0},   // unknown attacker
      {310, cb::AttackState(UNIT_A, PLAYER), 1},
      {311, cb::AttackStop(UNIT_B, PLAYER, 0), 1},
      {311, cb::AttackStop(UNIT_A, PLAYER, 1), 1},
      {312, cb::AttackState(UNIT_A, PLAYER), 0},
      {313, cb::AttackState(UNIT_A, PLAYER), 0},
      {314, cb::AttackState(UNIT_A, PLAYER), 0},
      {315, cb::AttackState(UNIT_A, PLAYER), 0},
      {316, cb::AttackState(UNIT_B, PLAYER), 0},
      {317, cb::AttackRound(ValidRound()), 0},
      {28, cb::AttackRound(ValidRound()), 1},
      {486, cb::PartyKill(PLAYER, UNIT_A), 1},
      {319, cb::DamageText(UNIT_A, 5, 1, 0, 0, PLAYER), 1},
      {320, cb::WoundText(PLAYER, 2, 5, 0), 1},
  };
  Place(UNIT_A, 0.0f, 3.0f);
  for (const ROW& r : rows)
    EXPECT_EQ(Deliver(r.id, r.body), r.answer) << r.id;
  EXPECT_EQ(UnitCombatRefusals(), 0u);
  EXPECT_NEAR(Unit(UNIT_A)->m_movement.m_facing, 3.0 * 3.14159265 / 2.0, 1e-4)
      << "311 with face set turns the attacker to its victim, in [0, 2pi)";
}

TEST_F(UnitCombat_CTest, AnAttackRoundReachesItsAttackerAndKeepsFiveEntries) {
  Fighters();
  cb::Round round = ValidRound();
  round.hitFlags  = 0x2 | 0x200 | 0x2000;
  round.entries.clear();
  for (uint32_t i = 0; i < 255; ++i)
    round.entries.push_back({i, (float)i, i * 2, 0});
  round.debugFill = 0xDEAD;
  s_journal.clear();
  EXPECT_EQ(Deliver(317, cb::AttackRound(round)), 0);
  EXPECT_EQ(HitLines(), 0u) << "a round with debug details makes no chat line";
  UNITCOMBATRECORD last;
  ASSERT_TRUE(Unit(UNIT_A)->GetLastAttackRound(&last));
  EXPECT_EQ(last.sentEntries, 255u);
  EXPECT_EQ(last.entryCount, 5u);
  EXPECT_EQ(last.entries[4].damage, 8u);
  EXPECT_EQ(last.round.spell, 33u) << "the fields after the entries are read in place";
  EXPECT_EQ(last.debug.tail, 0xDEADu);

  // An unknown attacker: nothing at all, not even the log.
  s_journal.clear();
  EXPECT_EQ(Deliver(317, cb::AttackRound(ValidRound(UNIT_B))), 0);
  EXPECT_EQ(JournalCount("CGUnit_C::OnHitResult"), 0u);
  EXPECT_EQ(HitLines(), 0u);
  // 28 goes to the log only.
  EXPECT_EQ(Deliver(28, cb::AttackRound(ValidRound())), 1);
  EXPECT_EQ(JournalCount("CGUnit_C::OnHitResult"), 0u);
  EXPECT_EQ(HitLines(), 1u);
}

TEST_F(UnitCombat_CTest, LogRecordsTextsAndExperience) {
  Fighters();
  s_journal.clear();
  // Flag 0x200: four fields, and no victim needed.
  EXPECT_EQ(Deliver(29, cb::SpellDamage(0x200, UNIT_A, 0, 9, 0, 0, 0, 0, 0)), 1);
  EXPECT_EQ(Deliver(29, cb::SpellDamage(0x20, UNIT_A, PLAYER, 9, 40, 40.0f, 2, 40, 0)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::OnSpellDamageLog(0x0000000100000001, 40, 2, 0x20)"), 1u);
  s_journal.clear();   // the spell log above told the interface of its own wound
  EXPECT_EQ(Deliver(320, cb::WoundText(PLAYER, 2, 0, 0)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::OnUnitWound"), 0u) << "an amount of 0 signals nothing";
  EXPECT_EQ(Deliver(320, cb::WoundText(PLAYER, 2, 12, 0x8)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::OnUnitWound(0x0000000100000001, 12, 2, 0x8)"), 1u);
  EXPECT_EQ(Deliver(488, cb::UnitValues(PLAYER, 1, 30)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::OnDamageLog(0x0000000100000001, 30)"), 1u);
  for (uint32_t id : {30u, 455u, 456u, 493u}) {
    testpeer::Bytes body = id == 30    ? cb::SpellDebug(0x8, UNIT_A, PLAYER, 1, 2)
                           : id == 455 ? cb::MeleeDebug(UNIT_A, PLAYER)
                           : id == 456 ? cb::Enchantment(0x1, UNIT_A, 0, 1, 2)
                                       : cb::UnitValues(UNIT_A, 1, 2);
    EXPECT_EQ(Deliver(id, body), 1) << id;
  }
  // 449: the active player's share waits on the unit; another player's does not count.
  CreatePlayer(OTHER, {}, 0);
  EXPECT_EQ(Deliver(449, cb::KillExperience(UNIT_A, 2, {{OTHER, 10}, {PLAYER, 25}})), 1);
  EXPECT_EQ(Unit(UNIT_A)->m_pendingExperience, 25u);
  EXPECT_EQ(UnitCombatRefusals(), 0u);
}

// Each hostile body is refused and changes nothing; a valid one after it applies.
TEST_F(UnitCombat_CTest, HostileBodiesAreRefusedAndTheNextOneApplies) {
  Fighters();
  cb::Round zeroAttacker = ValidRound(0), zeroVictim = ValidRound(UNIT_A, 0);
  const testpeer::Bytes fullRound = cb::AttackRound(ValidRound());
  struct ROW {
    const char*     name;
    uint32_t        id;
    testpeer::Bytes body;
    const char*     field;
  };
  std::vector<ROW> rows = {
      {"round without attacker", 317, cb::AttackRound(zeroAttacker), "attacker"},
      {"round without victim", 317, cb::AttackRound(zeroVictim), "victim"},
      {"start without victim", 310, cb::AttackState(UNIT_A, 0), "victim"},
      {"spell damage without victim", 29, cb::SpellDamage(0, UNIT_A, 0, 9, 1, 1, 0, 1, 0), "victim"},
      {"experience count past the body", 449, cb::KillExperience(UNIT_A, 1000, {{PLAYER, 5}}), "count"},
  };
  for (size_t cut = 0; cut < fullRound.size(); ++cut)
    rows.push_back({"cut round", 317, testpeer::Bytes(fullRound.begin(), fullRound.begin() + cut), nullptr});
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.name);
    const uint32_t before = UnitCombatRefusals();
    Unit(UNIT_A)->m_roundFlags = 0;
    s_journal.clear();
    Deliver(r.id, r.body);
    EXPECT_EQ(UnitCombatRefusals(), before + 1);
    EXPECT_EQ(HitLines(), 0u);
    EXPECT_EQ(Unit(UNIT_A)->m_attackTarget, 0u);
    if (r.field)
      EXPECT_EQ(Messages("COMBATMSGERROR|" + std::to_string(r.id) + "|" + r.field), 1u);
    Deliver(317, fullRound);
    EXPECT_EQ(HitLines(), 1u) << "the next valid round applies";
  }
  EXPECT_EQ(CombatRefusals(317) < rows.size(), true) << "one line per id and field";

  // Victim states 9 and 255 are read and kept for the log.
  for (uint32_t state : {9u, 255u}) {
    cb::Round r   = ValidRound();
    r.victimState = state;
    Deliver(317, cb::AttackRound(r));
    UNITCOMBATRECORD last;
    ASSERT_TRUE(Unit(UNIT_A)->GetLastAttackRound(&last));
    EXPECT_EQ(last.round.victimState, state);
  }
  // 449 entries that name a unit or nothing known: a unit is skipped, the first unknown ends it.
  CreateUnit(UNIT_B, 1);
  Deliver(449, cb::KillExperience(UNIT_A, 3, {{UNIT_B, 5}, {PLAYER, 6}, {0x77, 7}}));
  EXPECT_EQ(Unit(UNIT_A)->m_pendingExperience, 6u);
}

// ---- combat mode -------------------------------------------------------------------------------------
TEST_F(UnitCombat_CTest, AttackTargetChecksTheTargetAndToggles) {
  CGPlayer_C* player = Fighters();
  s_journal.clear();
  CGGameUI::ClearTarget(false);
  Place(UNIT_A, 1000.0f, 0.0f);
  EXPECT_FALSE(player->AttackTarget());
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NO_ATTACK_TARGET)"), 1u) << "no enemy near";

  // A friendly target gives way to the nearest enemy.
  CreateUnit(UNIT_B, 1, {{UNIT_FIELD_FACTIONTEMPLATE, 1}});
  Place(UNIT_B, 2.0f, 0.0f);
  Place(UNIT_A, 5.0f, 0.0f);
  CGGameUI::Target(UNIT_B);
  EXPECT_TRUE(player->AttackTarget());
  EXPECT_EQ(CGGameUI::GetTargetGUID(), UNIT_A);
  EXPECT_FALSE(player->AttackTarget());
  EXPECT_FALSE(player->IsInCombatMode());

  CGGameUI::Target(UNIT_A);
  Place(UNIT_A, 30.5f, 0.0f);
  EXPECT_FALSE(player->AttackTarget());
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_OUT_OF_RANGE)"), 1u);
  Place(UNIT_A, 30.0f, 0.0f);
  EXPECT_TRUE(player->AttackTarget());
  EXPECT_TRUE(player->IsInCombatMode());
  EXPECT_NE(CGPlayer_C::CombatModeTimer(), 0u);

  // Leaving sends 309 only while an attack runs or is requested.
  s_sentMessages.clear();
  EXPECT_FALSE(player->AttackTarget());
  EXPECT_FALSE(player->IsInCombatMode());
  EXPECT_EQ(CGPlayer_C::CombatModeTimer(), 0u);
  EXPECT_EQ(SentCount(309), 0u);
  player->RequestMeleeStart(UNIT_A);
  EXPECT_TRUE(player->AttackTarget());
  EXPECT_FALSE(player->AttackTarget());
  EXPECT_EQ(SentCount(309), 1u);

  // A dead player or a pacified one does not enter.
  SetFields(PLAYER, {{UNIT_FIELD_FLAGS, 0x20000}});
  EXPECT_FALSE(player->AttackTarget());
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_ATTACK_PACIFIED)"), 1u);
}

TEST_F(UnitCombat_CTest, TheCheckSwingsInReachAndStopsBeyondIt) {
  CGPlayer_C* player = Fighters();
  const float reach  = 6.0f + 4.0f / 3.0f;
  CGGameUI::Target(UNIT_A);
  Place(UNIT_A, reach - 0.01f, 0.0f);
  player->SetFacingLocal(0.0f);
  s_sentMessages.clear();
  s_journal.clear();
  EXPECT_TRUE(player->AttackTarget());
  AdvanceTimers(1);
  ASSERT_EQ(SentCount(308), 1u) << "in reach: the swing is asked for";
  uint64_t victim = 0;
  EXPECT_TRUE(cb::ReadAttackSwing(s_sentMessages.back().body, &victim));
  EXPECT_EQ(victim, UNIT_A);
  Deliver(310, cb::AttackState(PLAYER, UNIT_A));
  EXPECT_EQ(player->m_attackTarget, UNIT_A);
  EXPECT_TRUE(player->m_flags & PLAYERFLAG_ATTACKING);

  // Beyond reach: 196 once, and 309 while the attack is on.
  Place(UNIT_A, reach + 0.5f, 0.0f);
  s_sentMessages.clear();
  AdvanceTimers(500);
  AdvanceTimers(500);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_BADATTACKPOS)"), 1u);
  EXPECT_EQ(SentCount(309), 2u);
  Deliver(311, cb::AttackStop(PLAYER, UNIT_A, 0));
  EXPECT_EQ(player->m_attackTarget, 0u);
  // Back in reach: the swing starts by itself.
  Place(UNIT_A, 2.0f, 0.0f);
  s_sentMessages.clear();
  AdvanceTimers(500);
  EXPECT_EQ(SentCount(308), 1u);
}

TEST_F(UnitCombat_CTest, TheFacingWindowIsSeventyDegreesEitherSide) {
  CGPlayer_C* player = Fighters();
  CGGameUI::Target(UNIT_A);
  struct ROW {
    double degrees;   // the target's direction from the player, against its facing of 0
    float  distance;
    bool   swings;
  };
  const ROW rows[] = {
      {70.0, 3.0f, true},     {-70.0, 3.0f, true},  {70.01, 3.0f, false}, {-70.01, 3.0f, false},
      {180.0, 3.0f, false},   {180.0, 0.3f, true},  // closer than a third of a yard: never refused
      {0.0, 3.0f, true},
  };
  for (const ROW& r : rows) {
    SCOPED_TRACE(r.degrees);
    CGPlayer_C::SetCombatMode(0);
    Deliver(311, cb::AttackStop(PLAYER, UNIT_A, 0));
    Place(UNIT_A, r.distance * (float)std::cos(r.degrees * DEG), r.distance * (float)std::sin(r.degrees * DEG));
    player->SetFacingLocal(0.0f);
    s_sentMessages.clear();
    s_journal.clear();
    CGPlayer_C::SetCombatMode(1);
    AdvanceTimers(1);
    EXPECT_EQ(SentCount(308), r.swings ? 1u : 0u);
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_BADATTACKFACING)"), r.swings ? 0u : 1u);
    AdvanceTimers(500);
    EXPECT_LE(JournalCount("CGGameUI::DisplayError(ERR_BADATTACKFACING)"), 1u) << "once while combat mode stays";
  }
  // A facing that is not a number is bad facing and does not hang.
  Place(UNIT_A, 3.0f, 0.0f);
  CGPlayer_C::SetCombatMode(0);
  Deliver(311, cb::AttackStop(PLAYER, UNIT_A, 0));
  player->m_movement.m_facing = NAN;
  s_sentMessages.clear();
  CGPlayer_C::SetCombatMode(1);
  AdvanceTimers(1);
  EXPECT_EQ(SentCount(308), 0u);
}

TEST_F(UnitCombat_CTest, TheAttackBreaksWhenTheVictimRunsOffAfterTheFirstSwing) {
  CGPlayer_C* player = Fighters();
  Place(UNIT_A, 2.0f, 0.0f);
  Deliver(310, cb::AttackState(PLAYER, UNIT_A));
  ASSERT_NE(CGPlayer_C::AttackBreakTimer(), 0u);
  Place(UNIT_A, 10.0f, 0.0f);
  s_sentMessages.clear();
  AdvanceTimers(500);
  EXPECT_EQ(SentCount(309), 0u) << "no swing yet: the attack holds";
  Deliver(317, cb::AttackRound(ValidRound(PLAYER, UNIT_A)));   // the first swing
  EXPECT_TRUE(player->m_flags & PLAYERFLAG_SWUNG);
  AdvanceTimers(500);
  EXPECT_EQ(SentCount(309), 1u);
  EXPECT_TRUE(cb::ReadAttackStop(s_sentMessages.back().body));

  // A game-master switch while the timer is armed: it stops quietly.
  Deliver(310, cb::AttackState(PLAYER, UNIT_A));
  ASSERT_NE(CGPlayer_C::AttackBreakTimer(), 0u);
  CreatePlayer(OTHER, {}, 0);
  ClntObjMgrSetActivePlayer(OTHER);
  s_sentMessages.clear();
  AdvanceTimers(500);
  EXPECT_EQ(CGPlayer_C::AttackBreakTimer(), 0u);
  EXPECT_EQ(SentCount(309), 0u);
  ClntObjMgrSetActivePlayer(PLAYER);
}

}  // namespace

namespace {

// The weapon toggle asks the server for a weapon mode (465); moving leaves it alone in combat mode.
TEST_F(UnitCombat_CTest, TheWeaponToggleAsksForAMode) {
  CGPlayer_C* player = Fighters();
  CGGameUI::Target(UNIT_A);
  Place(UNIT_A, 2.0f, 0.0f);
  CGPlayer_C::SetCombatMode(1);
  s_sentMessages.clear();
  player->SheatheOnMove();
  EXPECT_EQ(SentCount(465), 0u) << "nothing in combat mode";
  CGPlayer_C::SetCombatMode(0);
  Set(PLAYER, {{UNIT_FIELD_BYTES_1, 0}});
  player->SheatheOnMove();
  ASSERT_EQ(SentCount(465), 1u);
  EXPECT_EQ(s_sentMessages.back().body, (std::vector<uint8_t>{1, 0, 0, 0}));
  Set(PLAYER, {{UNIT_FIELD_BYTES_1, 1u << 24}});
  s_sentMessages.clear();
  player->ToggleSheath(1);
  ASSERT_EQ(SentCount(465), 1u);
  EXPECT_EQ(s_sentMessages.back().body, (std::vector<uint8_t>{0, 0, 0, 0}));

  // Entering combat mode while a sheathe is still pending brings the weapons out and stays on.
  Set(PLAYER, {{UNIT_FIELD_BYTES_1, 0}});
  player->ToggleSheath(1);
  ASSERT_EQ(player->m_weaponMode, 1);
  s_sentMessages.clear();
  CGPlayer_C::SetCombatMode(1);
  ASSERT_EQ(SentCount(465), 1u);
  EXPECT_EQ(s_sentMessages.back().body, (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_TRUE(player->IsInCombatMode());
  CGPlayer_C::SetCombatMode(0);
}

// The script functions reach the active player's toggles.
TEST_F(UnitCombat_CTest, TheScriptFunctionsToggleCombatModeAndTheWeapons) {
  CGPlayer_C* player = Fighters();
  CGGameUI::Target(UNIT_A);
  Place(UNIT_A, 2.0f, 0.0f);
  ASSERT_EQ(FrameScript_Initialize(), 1);
  GameScriptRegisterFunctions();
  ASSERT_EQ(FrameScript_ExecuteString("AttackTarget()", "test"), 1);
  EXPECT_TRUE(player->IsInCombatMode());
  ASSERT_EQ(FrameScript_ExecuteString("AttackTarget()", "test"), 1);
  EXPECT_FALSE(player->IsInCombatMode());
  Set(PLAYER, {{UNIT_FIELD_BYTES_1, 0}});
  s_sentMessages.clear();
  ASSERT_EQ(FrameScript_ExecuteString("ToggleSheath()", "test"), 1);
  EXPECT_EQ(SentCount(465), 1u);
  GameScriptUnregisterFunctions();
  FrameScript_Destroy();
}

}  // namespace
