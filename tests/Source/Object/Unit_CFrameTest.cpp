// Units' names and their per-frame work: the name rules and text tables, the frame update's
// stale check and blood drops on the test clock (seeded), the target pulse, the fading mount's
// alpha, the breath switch and the cull test.
#include "UnitFixture.h"
#include "QueuedMoveEvents.h"

#include <algorithm>

#include "Console/ConsoleVar.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/CGInputControl.h"
#include "Object/Movement/Movement.h"
#include "Ui/CGGameUI.h"
#include "Standins/NamePlateStandin.h"
#include "Source/WorldFrameScope.h"

using namespace unittest;

namespace {

class Unit_CFrameTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    UNITHOOKS hooks     = UnitHooks();
    hooks.NpcInitialize = nullptr;
    hooks.NpcShutdown   = nullptr;
    UnitSetHooks(&hooks);
    CGUnit_C::Initialize();
  }
  void TearDown() override {
    CGGameUI::Target(0);
    CGUnit_C::Shutdown();
    UnitTest::TearDown();
  }
};

// ---- names ---------------------------------------------------------------------------------------
TEST_F(Unit_CFrameTest, ACreatureWithoutItsRecordIsAnUnknownBeing) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  EXPECT_STREQ(unit->GetName(), "Unknown Being");
  EXPECT_EQ(unit->GetSubName(), nullptr);
  char text[64];
  EXPECT_EQ(unit->BuildNameText(0x1 | 0x4, text, sizeof text), 1) << "no sub-name: one part";
  EXPECT_STREQ(text, "Unknown Being");
  EXPECT_EQ(unit->BuildNameText(0x1, text, 5), 1);
  EXPECT_STREQ(text, "Unkn") << "bounded by the buffer";
}

TEST_F(Unit_CFrameTest, NameShownByModeAndTarget) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  struct {
    uint32_t mode, flags;
    bool     target, shown;
  } const rows[] = {
      {0, 0, true, false},  {1, 0, false, false}, {1, 0, true, true},        {2, 0, false, false},
      {2, 0, true, true},   {3, 0, false, true},  {3, 0x8000, false, false}, {3, 0x10000, true, true},
      {4, 0, true, false},
  };
  for (const auto& r : rows) {
    unit->m_unit->words[UF_FLAGS] = r.flags;
    CGGameUI::Target(r.target ? UNIT_A : 0);
    EXPECT_EQ(unit->IsNameShown(r.mode) != 0, r.shown) << r.mode << " " << r.flags << " " << r.target;
  }
}

TEST_F(Unit_CFrameTest, MissKindsOfVictimStatesAndReasons) {
  const int32_t victim[] = {-1, 7, 8, 5, 0, 1, 2, 3, 6, 4, -1};
  const int32_t reason[] = {-1, 7, 8, 5, 0, 1, 2, 3, 5, 4, -1};
  for (uint32_t i = 0; i < 11; ++i) {
    EXPECT_EQ(CGUnit_C::MissKindOfVictimState(i), victim[i]) << i;
    EXPECT_EQ(CGUnit_C::MissKindOfReason(i), reason[i]) << i;
  }
}

// ---- per frame -------------------------------------------------------------------------------------
TEST_F(Unit_CFrameTest, AUnitNoLongerAnimatedFinishesWhatItHadToShow) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->Animate(0, 0);
  unit->FrameUpdate(0);
  EXPECT_EQ(JournalCount("CGUnit_C::FinishCurrentRound"), 0u) << "animated this period";
  unit->FrameUpdate(0);
  EXPECT_EQ(JournalCount("CGUnit_C::FinishCurrentRound"), 1u) << "drawn before, not now";
  EXPECT_EQ(JournalCount("UnitEffectRemoveAll"), 1u);
  unit->FrameUpdate(0);
  EXPECT_EQ(JournalCount("CGUnit_C::FinishCurrentRound"), 1u) << "once";
}

TEST_F(Unit_CFrameTest, BadlyWoundedUnitsWithBloodDropItEveryTwoToFiveSeconds) {
  struct {
    uint32_t health;
    bool     bleeds;
  } const rows[] = {{19, true}, {30, false}};
  uint64_t guid = UNIT_A;
  for (const auto& r : rows) {
    CGUnit_C::SeedFrameRandom(7);
    CGUnit_C* unit = CreateUnit(guid++, 10, {}, r.health);
    ASSERT_NE(unit, nullptr);
    s_journal.clear();
    const uint32_t        t    = 100000;
    size_t                seen = 0;
    uint32_t              last = 0;
    std::vector<uint32_t> gaps;
    for (uint32_t ms = 0; ms < 30000; ms += 50) {
      unit->DropBlood(t + ms);
      size_t n = JournalCount("UnitBloodSplatLay");
      if (n > seen) {
        if (seen)
          gaps.push_back(t + ms - last);
        last = t + ms, seen = n;
      }
    }
    if (!r.bleeds) {
      EXPECT_FALSE(unit->m_displayFlags & UNITDISP_BLEEDING);
      continue;
    }
    EXPECT_TRUE(unit->m_displayFlags & UNITDISP_BLEEDING);
    ASSERT_GE(gaps.size(), 4u);
    for (uint32_t g : gaps) {
      EXPECT_GE(g, 2000u);
      EXPECT_LT(g, 5050u);
    }
  }
}

TEST_F(Unit_CFrameTest, ThePulseGoesUpToHalfGreenAndBackInASecond) {
  uint32_t t0 = 50000;
  CGUnit_C::PulseGreen(t0);   // turns here
  uint8_t lowest = 255, highest = 0;
  uint8_t at0 = CGUnit_C::PulseGreen(t0), at500 = CGUnit_C::PulseGreen(t0 + 499);
  for (uint32_t ms = 0; ms < 1000; ms += 10) {
    uint8_t g = CGUnit_C::PulseGreen(t0 + ms);
    lowest = std::min(lowest, g), highest = std::max(highest, g);
  }
  EXPECT_LE(lowest, 1);
  EXPECT_GE(highest, 127);
  EXPECT_LE(highest, 128);
  EXPECT_NE(at0, at500) << "one half of the beat runs from one end to the other";
}

TEST_F(Unit_CFrameTest, FadingMountAlphaOverOneSecond) {
  struct {
    uint32_t ms;
    int      out;
    uint8_t  alpha;
  } const rows[] = {{0, 1, 255}, {500, 1, 128}, {1000, 1, 0}, {1001, 1, 0},
                    {0, 0, 0},   {500, 0, 128}, {1000, 0, 255}, {1001, 0, 255}};
  for (const auto& r : rows)
    EXPECT_EQ(CGUnit_C::FadingMountAlpha(r.ms, r.out), r.alpha) << r.ms << " " << r.out;
}

TEST_F(Unit_CFrameTest, WithoutShowBreathNoBreathAndTheTimersWaitTenSeconds) {
  CVar* breath = CVarLookup("ShowBreath");
  ASSERT_NE(breath, nullptr);
  breath->Set("0", true, false, false);
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->UpdateBreath(1000);
  EXPECT_EQ(unit->m_breathTimer, 11000);
  EXPECT_EQ(JournalCount("UnitEffectPlaySlot"), 0u);
  unit->UpdateBreath(5000);
  EXPECT_EQ(unit->m_breathTimer, 11000) << "not due";
  breath->Set("1", true, false, false);
}

TEST_F(Unit_CFrameTest, ALevelUpPlaysAtTheCullTestAndAnUnreadyModelIsNotInView) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  unit->m_animFlags |= UNITANIM_LEVELUP_PENDING;
  unit->m_displayFlags &= ~UNITDISP_READY;
  EXPECT_EQ(unit->UpdateVisibility(1), 0);
  EXPECT_EQ(JournalCount("UnitEffectPlaySlot(1, 0)"), 1u);
  EXPECT_FALSE(unit->m_animFlags & UNITANIM_LEVELUP_PENDING);
  unit->m_displayFlags |= UNITDISP_READY;
  EXPECT_EQ(unit->UpdateVisibility(1), 1);
}

}  // namespace

// ---- name plates ------------------------------------------------------------------------------------
namespace {

class Unit_CNamePlateTest : public Unit_CFrameTest {
protected:
  // The screen point of a world position: x scaled into the interface around its centre; y
  // moves the point away (w = 1 + y / 10), so y = -10 and below lie behind the camera.
  void SetUp() override {
    Unit_CFrameTest::SetUp();
    m_frame.m_camera->m_position = NQuillan::C3Vector(0.0f);
    m_frame.m_viewProj = NQuillan::C44Matrix();
    m_frame.m_viewProj.a0 = 0.025f;
    m_frame.m_viewProj.b1 = 0.0f;
    m_frame.m_viewProj.c2 = 0.0f;
    m_frame.m_viewProj.b3 = 0.1f;
    m_frame.m_viewProj.d3 = 1.0f;
    CGUnit_C::EnableNameplates(1);
    CreatePlayer(PLAYER);
    m_frame.m_camera->SetTarget(ClntObjMgrGetObjectPtr(PLAYER));
  }
  void TearDown() override {
    m_frame.m_camera->SetTarget(nullptr);
    CGUnit_C::EnableNameplates(0);
    Unit_CFrameTest::TearDown();
  }
  std::vector<uint64_t> Plates() {
    uint64_t guids[16];
    uint32_t n = CGUnit_C::GetNamePlates(guids, 16);
    return std::vector<uint64_t>(guids, guids + std::min(n, 16u));
  }
  WorldFrameScope m_scope;
  CGWorldFrame&   m_frame = *m_scope.m_frame;
};

TEST_F(Unit_CNamePlateTest, PlatesWithinTwentyUnitsOfTheFollowedObject) {
  CGUnit_C* near = CreateUnit(UNIT_A, 1);
  CGUnit_C* far  = CreateUnit(UNIT_B, 1);
  near->m_movement.OnTeleport(NQuillan::C3Vector(20, 0, 0), 0.0f);
  far->m_movement.OnTeleport(NQuillan::C3Vector(25, 0, 0), 0.0f);
  near->UpdateFade(&m_frame);
  far->UpdateFade(&m_frame);
  EXPECT_EQ(Plates(), std::vector<uint64_t>{UNIT_A});
}

TEST_F(Unit_CNamePlateTest, SortedByDistanceFromTheCentreTheLaterOfEqualKeysFirst) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  CGUnit_C* b = CreateUnit(UNIT_B, 1);
  CGUnit_C* c = CreateUnit(UNIT_A + 2, 1);
  a->m_movement.OnTeleport(NQuillan::C3Vector(5, 0, 0), 0.0f);
  b->m_movement.OnTeleport(NQuillan::C3Vector(-5, 0, 0), 0.0f);   // the same distance
  c->m_movement.OnTeleport(NQuillan::C3Vector(1, 0, 0), 0.0f);
  a->UpdateNamePlate(&m_frame);
  b->UpdateNamePlate(&m_frame);
  EXPECT_EQ(Plates(), (std::vector<uint64_t>{UNIT_B, UNIT_A})) << "equal keys: the later first";
  c->UpdateNamePlate(&m_frame);
  EXPECT_EQ(Plates()[0], UNIT_A + 2);
  CGUnit_C::SortNamePlates(&m_frame);
  CGUnit_C::LayoutNamePlates(&m_frame);
  EXPECT_EQ(JournalCount("CGNamePlateFrame::Anchor"), 3u);
}

TEST_F(Unit_CNamePlateTest, OffAndOnReusesThePooledFrames) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  CGUnit_C* b = CreateUnit(UNIT_B, 1);
  a->UpdateNamePlate(&m_frame);
  b->UpdateNamePlate(&m_frame);
  uint32_t made = g_namePlateStandinCreated;
  CGUnit_C::EnableNameplates(0);
  EXPECT_TRUE(Plates().empty());
  EXPECT_EQ(CGUnit_C::GetPooledNamePlates(), 2u);
  CGUnit_C::EnableNameplates(1);
  a->UpdateNamePlate(&m_frame);
  b->UpdateNamePlate(&m_frame);
  EXPECT_EQ(Plates().size(), 2u);
  EXPECT_EQ(g_namePlateStandinCreated, made) << "no new frame";
}

TEST_F(Unit_CNamePlateTest, AUnitDestroyedOrCulledLeavesNoPlateAndOneBehindTheCameraStaysPut) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  a->m_movement.OnTeleport(NQuillan::C3Vector(5, 0, 0), 0.0f);
  a->UpdateNamePlate(&m_frame);
  a->m_movement.OnTeleport(NQuillan::C3Vector(5, -10, 0), 0.0f);   // behind the camera
  a->UpdateNamePlate(&m_frame);
  CGUnit_C::LayoutNamePlates(&m_frame);
  EXPECT_EQ(JournalCount("CGNamePlateFrame::Anchor(0.450, 0.300)"), 1u) << "the last point it had";
  a->UpdateVisibility(0);
  EXPECT_TRUE(Plates().empty()) << "out of view";
  a->UpdateNamePlate(&m_frame);
  ClntObjMgrDestroyObject(UNIT_A);   // destroyed without being disabled first
  EXPECT_TRUE(Plates().empty());
  CGUnit_C::LayoutNamePlates(&m_frame);
}

}  // namespace

// ---- field watchers ----------------------------------------------------------------------------------
namespace {

TEST_F(Unit_CFrameTest, ADeathWithAHoldOutstandingShowsNothingUntilReleased) {
  CGUnit_C* held = CreateUnit(UNIT_A, 1);
  CreateUnit(UNIT_B, 1);
  held->m_deathHoldCount = 1;
  s_journal.clear();
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 0}});
  SetFields(UNIT_B, {{UNIT_FIELD_HEALTH, 0}});
  EXPECT_EQ(JournalCount("CGUnit_C::OnDeath"), 1u) << "only the unit without a hold";
  EXPECT_EQ(JournalCount("CombatLogUnitDies"), 2u) << "both died";
  EXPECT_NE(held->m_deadTick, 0u) << "its health reached zero all the same";
}

TEST_F(Unit_CFrameTest, NoMaximumHealthIsNeverBadlyWounded) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 10, {{UNIT_FIELD_MAXHEALTH, 0}}, 50);
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 1}});
  EXPECT_FALSE(unit->m_displayFlags & UNITDISP_BLEEDING);
  SetFields(UNIT_A, {{UNIT_FIELD_MAXHEALTH, 100}, {UNIT_FIELD_HEALTH, 10}});
  EXPECT_TRUE(unit->m_displayFlags & UNITDISP_BLEEDING);
}

// The movement starts the held keys queued on the mover.
size_t MoveStarts() {
  std::vector<uint32_t> types = QueuedMoveEvents();
  return (size_t)std::count(types.begin(), types.end(), 0u);
}

TEST_F(Unit_CFrameTest, TheActivePlayersControlFlagsTellTheInterface) {
  MovementInitialize("", 1);
  CGInputControl::Create();
  CreatePlayer(PLAYER);
  ClntObjMgrSetActivePlayer(PLAYER);
  CGUnit_C::SetActiveMover(PLAYER);
  CGGameUI::SetPlayerControl(1);
  CGInputControl* control = CGInputControl::GetActive();
  control->SetControl(CONTROL_FORWARD, true, 1000, false);
  EXPECT_EQ(MoveStarts(), 1u) << "the key starts the move";
  // Each change of control applies the held keys again.
  SetFields(PLAYER, {{UNIT_FIELD_FLAGS, 0x4}});
  EXPECT_EQ(CGGameUI::GetPlayerControl(), 0);
  EXPECT_FALSE(control->GetFlags() & CONTROL_MOVESTARTED) << "no control: no move";
  SetFields(PLAYER, {{UNIT_FIELD_FLAGS, 0x1000000}});
  EXPECT_EQ(CGGameUI::GetPlayerControl(), 1);
  EXPECT_EQ(MoveStarts(), 2u) << "control back: the held key moves again";
  CGInputControl::Destroy();
  CGUnit_C::SetActiveMover(0);
  ClntObjMgrSetActivePlayer(0);
  MovementDestroy();
}

}  // namespace
