// The player's own answers to unit slots: the cast time with the ranged weapon's delay, the name
// rules as a table, the active player's death and a party member's, sitting and standing.
#include "PlayerFixture.h"

#include "Console/ConsoleVar.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "Object/NameCache.h"
#include "tests/Source/Ui/PartyTestSlots.h"
#include "Ui/CGGameUI.h"
#include "Ui/WorldFrameHooks.h"

using namespace unittest;

namespace {

constexpr uint64_t OTHER   = 0x0000000100000021ull;
constexpr uint64_t RANGED  = ITEM_BASE + 17;
constexpr uint32_t UNIT_FLAG_RELEASE = 0x100000;

// Both spells use the same cast time row (base 1500, minimum 1000) and differ only in the
// attribute bit 0x2, so a difference between their results comes from the ranged rule alone.
class PlayerOverridesTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    DbcWriter spells = Writer("Spell.dbc");
    spells.AddRow().Int("ID", 20).Int("CastingTimeIndex", 1);                        // plain
    spells.AddRow().Int("ID", 21).Int("Attributes", 0x2).Int("CastingTimeIndex", 1); // ranged
    PutTable("Spell.dbc", &g_spellDB, spells);
    DbcWriter times = Writer("SpellCastTimes.dbc");
    times.AddRow().Int("ID", 1).Int("Base", 1500).Int("Minimum", 1000);
    PutTable("SpellCastTimes.dbc", &g_spellCastTimesDB, times);
    g_nameCache.Clear();
    s_journal.clear();
  }
  // The own-name setting and the name cache outlive a test, so both are put back before the base
  // fixture goes; a "1" left behind would change what later tests see.
  void TearDown() override {
    if (CVar* own = CVarLookup("UnitNameRenderOwn"))
      own->Set("0", true, false, false);
    g_nameCache.Clear();
    PlayerTest::TearDown();
  }
  // Counts the recorded messages with this id; each comparison adds 0 or 1.
  static size_t Sent(uint32_t id) {
    size_t n = 0;
    for (const SENTMSG& m : s_sentMessages)
      n += m.id == id;
    return n;
  }
};

TEST_F(PlayerOverridesTest, RangedCastTimeAddsTheCachedWeaponDelayAndStaysInRange) {
  ASSERT_EQ(Update(Dressed(PLAYER, {{INVSLOT_RANGED, RANGED}}, 39, 1, {{UNIT_MOD_CAST_SPEED, 10}})), 1)
      << ClntObjMgrLastUpdateError();
  CGPlayer_C* player = Player(PLAYER);
  ASSERT_NE(player, nullptr);
  const SpellRec* plain  = g_spellDB.GetRecord(20);
  const SpellRec* ranged = g_spellDB.GetRecord(21);
  // The modifier of 10 works as a percentage: 1500 + 10% = 1650. The player wears a ranged item
  // here, but its record is not cached yet.
  EXPECT_EQ(player->GetSpellCastTime(ranged), 1650) << "no record of the bow cached: no delay, and no unit 0x7FFFFFFF";
  ItemStats_C bow = Record(15, 1);
  bow.m_delay     = 2800;
  SetRecords({{INVSLOT_RANGED, bow}});
  EXPECT_EQ(player->GetSpellCastTime(ranged), 1650 + 2800);
  EXPECT_EQ(player->GetSpellCastTime(plain), 1650) << "only a ranged spell takes the delay";

  // 1500 scaled by this percentage is about 3 * 10^10, far past 32 bits, so the result has to be
  // limited before it is narrowed to an integer.
  Set(PLAYER, {{UNIT_MOD_CAST_SPEED, 2000000000}});
  EXPECT_EQ(player->GetSpellCastTime(plain), 0x7FFFFFFE) << "clamped, not wrapped";
  // Minus 100 percent takes the whole 1500 away. The result is 0, so the row's minimum of 1000
  // does not hold it up, and the ranged spell is left with the bare 2800 of the weapon.
  Set(PLAYER, {{UNIT_MOD_CAST_SPEED, (uint32_t)-100}});
  EXPECT_EQ(player->GetSpellCastTime(plain), 0) << "below 1";
  EXPECT_EQ(player->GetSpellCastTime(ranged), 2800) << "the delay after the modifier";
  EXPECT_EQ(player->GetSpellCastTime(nullptr), 0);
}

TEST_F(PlayerOverridesTest, NameShownByKindTargetFlagsAndTheOwnNameSetting) {
  // One situation for IsNameShown: whose name it is, the setting, whether that player is the
  // target, its unit flags and the kind asked for.
  struct Row {
    bool     active, renderOwn, target;
    uint32_t flags, kind;
    int      shown;
  };
  // For the active player the setting comes on top of the kind: kind 3 without it stays hidden
  // even as the target, and kind 1 with it still needs the target.
  const Row rows[] = {
    {false, false, false, 0, 1, 0},       {false, false, true, 0, 1, 1},       // kind 1: the target only
    {false, false, false, 0, 2, 1},       {false, false, false, 0, 3, 1},      // kinds 2 and 3 always
    {false, false, true, 0, 4, 0},        {false, false, true, 0, 0, 0},       // other kinds never
    {false, false, false, 0x8000, 3, 0},  {false, false, true, 0x10000, 3, 1}, // faded: only as the target
    {true, false, true, 0, 3, 0},         {true, true, false, 0, 3, 1},        // the own name needs the setting
    {true, true, false, 0, 1, 0},
  };
  Active();
  CreatePlayer(OTHER, {}, 0);
  CVar* own = CVarLookup("UnitNameRenderOwn");
  ASSERT_NE(own, nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "active " << r.active << " own " << r.renderOwn << " target " << r.target
                                    << " flags 0x" << std::hex << r.flags << " kind " << r.kind);
    uint64_t guid = r.active ? PLAYER : OTHER;
    Set(guid, {{UNIT_FIELD_FLAGS, r.flags}});
    own->Set(r.renderOwn ? "1" : "0", true, false, false);
    // The target carries over from one row to the next, so it is dropped first and set again only
    // where the row asks for it.
    CGGameUI::ClearTarget(false);
    if (r.target)
      CGGameUI::Target(guid);
    // Checks the precondition by itself, so that a target that was not taken is not mistaken for a
    // wrong name rule.
    ASSERT_EQ(CGGameUI::GetTargetGUID() == guid, r.target);
    EXPECT_EQ(Player(guid)->IsNameShown(r.kind) != 0, r.shown != 0);
  }
}

TEST_F(PlayerOverridesTest, ActivePlayerDeathClearsTheWorldAroundItAndReleasesUnderTheFlag) {
  CGPlayer_C* player = Active();
  ASSERT_NE(player, nullptr);
  // Creating the player may leave entries of its own; from here on only the effects of the death
  // are counted.
  s_journal.clear();
  s_sentMessages.clear();
  // The release flag arrives in the same update as the zero health, and it must already count when
  // the death is handled.
  Set(PLAYER, {{UNIT_FIELD_FLAGS, UNIT_FLAG_RELEASE}, {UNIT_FIELD_HEALTH, 0}});
  EXPECT_EQ(JournalCount("CGGameUI::Target(0)"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::CloseLoot(1, 0)"), 1u);
  EXPECT_EQ(Sent(333), 1u) << "the spirit is released";
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_PLAYER_DIED_S"), 0u);
}

TEST_F(PlayerOverridesTest, APartyMemberWhoDiesIsNamedAndAStrangerIsNot) {
  Active();
  CreatePlayer(OTHER, {}, 0);
  // With the name cached, the missing error below can only come from the player not being in the
  // party.
  CacheName(OTHER, "Anna");
  s_journal.clear();
  s_sentMessages.clear();
  Set(OTHER, {{UNIT_FIELD_HEALTH, 0}});
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_PLAYER_DIED_S"), 0u) << "not in the party";
  EXPECT_EQ(JournalCount("CGGameUI::CloseLoot"), 0u) << "only the active player's death closes the loot";

  // Brings the player back above zero, so that the next update is a fresh drop to 0 and counts as
  // a death again.
  Set(OTHER, {{UNIT_FIELD_HEALTH, 10}});
  PartyTestSlots({OTHER});
  Set(OTHER, {{UNIT_FIELD_HEALTH, 0}});
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_PLAYER_DIED_S, \"Anna\")"), 1u);
  EXPECT_EQ(Sent(333), 0u);
}

TEST_F(PlayerOverridesTest, SittingSignalsClosesTheLootWhileLootingAndLeavesCombatMode) {
  CGPlayer_C* player = Active();
  ASSERT_NE(player, nullptr);
  player->m_flags |= PLAYERFLAG_COMBATMODE;   // the ready stance needs models the fixture lacks
  ASSERT_TRUE(player->IsInCombatMode());
  s_journal.clear();
  // Byte 0 of this field is the stand state, 1 for sitting. The looting flag comes in the same
  // update, which is what makes sitting down close the loot.
  Set(PLAYER, {{UNIT_FIELD_FLAGS, UNIT_FLAG_LOOTING}, {UNIT_FIELD_BYTES_1, 1}});
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(260)"), 1u) << "PLAYER_SIT";
  EXPECT_EQ(JournalCount("CGGameUI::CloseLoot(1, 0)"), 1u);
  EXPECT_FALSE(player->IsInCombatMode());

  s_journal.clear();
  // Standing up also drops the looting flag, so the second sitting below differs from the first
  // only in that flag.
  Set(PLAYER, {{UNIT_FIELD_FLAGS, 0}, {UNIT_FIELD_BYTES_1, 0}});
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(259)"), 1u) << "PLAYER_STAND";
  s_journal.clear();
  Set(PLAYER, {{UNIT_FIELD_BYTES_1, 1}});
  EXPECT_EQ(JournalCount("CGGameUI::CloseLoot"), 0u) << "not looting";
}

// Lives outside the test because the hook is a lambda without captures and can reach only
// variables of static lifetime.
int s_movementUpdates;

// The movement controls are applied again only when the active player's base state becomes or
// stops being immobile.
TEST_F(PlayerOverridesTest, MovementControlsFollowTheImmobileBaseStateOfTheActivePlayer) {
  CGPlayer_C* player = Active();
  CreatePlayer(OTHER, {}, 0);
  ASSERT_NE(player, nullptr);
  WORLDFRAMEHOOKS hooks = {};
  hooks.InputUpdateMovement = [] { ++s_movementUpdates; };
  WorldFrameSetHooks(&hooks);
  // The steps run in order and each count depends on the state before it: idle to sitting is a
  // change (1), sitting to sleeping stays immobile (0), sleeping to running is a change again (1).
  // The last step shows that another player sitting down does not touch the controls.
  const struct {
    uint64_t guid;
    int32_t  state;
    int      updates;
  } steps[] = {
    {PLAYER, ANIM_STATE_IDLE, 0}, {PLAYER, ANIM_STATE_SITDOWN, 1}, {PLAYER, ANIM_STATE_SITDOWN, 0},
    {PLAYER, ANIM_STATE_SLEEPDOWN, 0}, {PLAYER, ANIM_STATE_RUN, 1}, {PLAYER, ANIM_STATE_WALK, 0},
    {OTHER, ANIM_STATE_SITDOWN, 0},
  };
  for (const auto& s : steps) {
    s_movementUpdates = 0;
    Player(s.guid)->SetBaseAnimState(s.state);
    EXPECT_EQ(s_movementUpdates, s.updates) << std::hex << s.guid << std::dec << " to " << s.state;
    // The state is stored in each case, also where the controls were left alone.
    EXPECT_EQ(Player(s.guid)->GetCurrentBaseAnimState(), s.state);
  }
  // The hooks are a local of this test, so they are taken off before it ends.
  WorldFrameSetHooks(nullptr);
}

}  // namespace
