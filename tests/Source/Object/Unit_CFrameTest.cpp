// Units' names and their per-frame work: the name rules and text tables, the frame update's
// stale check and blood drops on the test clock (seeded), the target pulse, the fading mount's
// alpha, the breath switch and the cull test.
#include "UnitFixture.h"
#include "FootprintTrace.h"
#include "../WorldClient/ShadowTrace.h"
#include "QueuedMoveEvents.h"
#include "Object/ObjectClient/UnitInt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>

#include "Console/ConsoleVar.h"
#include "DB/DBClient/DBCaches.h"
#include "Object/GuildStats.h"
#include "Object/ObjectClient/CGPlayer_C.h"

#include <cstdio>
#include "Ui/CGWorldFrame.h"
#include "Ui/CGInputControl.h"
#include "Object/Movement/Movement.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGNamePlateFrame.h"
#include "Source/WorldFrameScope.h"

using namespace unittest;

namespace {

class Unit_CFrameTest : public UnitTest {
protected:
  // The hooks are a copy of the current ones with the two NPC entries emptied, and they are
  // installed before the unit class starts.
  void SetUp() override {
    UnitTest::SetUp();
    UNITHOOKS hooks     = UnitHooks();
    hooks.NpcInitialize = nullptr;
    hooks.NpcShutdown   = nullptr;
    UnitSetHooks(&hooks);
    CGUnit_C::Initialize();
  }
  // Undoes SetUp from the inside out: the target is dropped while the unit class is still up, and
  // the base fixture goes last.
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
  // The flags ask for parts of the text and the result counts the parts written. 0x1 is the name
  // and 0x4 the sub-name, which is null here and so adds nothing.
  EXPECT_EQ(unit->BuildNameText(0x1 | 0x4, text, sizeof text), 1) << "no sub-name: one part";
  EXPECT_STREQ(text, "Unknown Being");
  // A size of 5 leaves room for four characters and the terminator.
  EXPECT_EQ(unit->BuildNameText(0x1, text, 5), 1);
  EXPECT_STREQ(text, "Unkn") << "bounded by the buffer";
}

TEST_F(Unit_CFrameTest, APlayersGuildIsItsSecondPartOnceTheCacheHasIt) {
  // Field index 329. Its value 7 is the guild id under which the record is stored further down.
  constexpr uint32_t PLAYER_GUILDID = 184 + 145;
  CGUnit_C* player = CreatePlayer(PLAYER, {{PLAYER_GUILDID, 7}});
  char      text[64];
  // The guild part is asked for with 0x2 before the cache holds a record, so it is left out and
  // the name stands alone.
  EXPECT_EQ(player->BuildNameText(0x1 | 0x2, text, sizeof text), 1) << "asked for, not at hand";
  GuildStats_C guild;
  guild.m_guildId = 7;
  snprintf(guild.m_name, sizeof guild.m_name, "%s", "Knights");
  g_guildInfoCache.StoreRecord(guild, 7);
  EXPECT_EQ(player->BuildNameText(0x1 | 0x2, text, sizeof text), 2);
  EXPECT_STREQ(text, "Unknown Being\n<Knights>");
  // 0x8 asks for a further part that this player does not have. It must not be counted, nor leave
  // a stray line break behind the guild.
  EXPECT_EQ(player->BuildNameText(0x2 | 0x8, text, sizeof text), 1) << "no controller line: no part";
  EXPECT_STREQ(text, "<Knights>");
  // The cache is global, so the record would otherwise still be there for later tests.
  g_guildInfoCache.Clear();
}

TEST_F(Unit_CFrameTest, NameShownByModeAndTarget) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  // Modes 0 and 4 hide the name even of the target, 1 and 2 show it for the target alone, and 3
  // shows it without a target unless flag 0x8000 is set. Flag 0x10000 does not hide a target in
  // mode 3.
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
  // Both lists are indexed by the input value, and -1 means that it has no miss kind. They differ
  // at index 8 alone: 6 for a victim state, 5 for a reason. Index 10 checks a value past the last
  // one that maps.
  const int32_t victim[] = {-1, 7, 8, 5, 0, 1, 2, 3, 6, 4, -1};
  const int32_t reason[] = {-1, 7, 8, 5, 0, 1, 2, 3, 5, 4, -1};
  for (uint32_t i = 0; i < 11; ++i) {
    EXPECT_EQ(CGUnit_C::MissKindOfVictimState(i), victim[i]) << i;
    EXPECT_EQ(CGUnit_C::MissKindOfReason(i), reason[i]) << i;
  }
}

// ---- per frame -------------------------------------------------------------------------------------
TEST_F(Unit_CFrameTest, AUnitNoLongerAnimatedFinishesWhatItHadToShow) {
  WriteEffects();
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  Load(unit);
  UnitEffectAttach(g_spellVisualEffectNameDB.GetRecord(3), unit, 0, 0, 1, 0);
  ASSERT_EQ(UnitEffectNodeCount(UNIT_A), 1u);
  UNITCOMBATROUND waiting = {HITINFO_NO_SWING, UNIT_A, 0, 0, 0, 0, 0};
  unit->OnHitResult(&waiting);
  // Animate marks the unit as animated. The first FrameUpdate uses that mark up and keeps the
  // waiting round; the second finds no new mark and finishes the round and the effects.
  unit->Animate(0, 0);
  unit->FrameUpdate(0);
  EXPECT_NE(unit->m_currentDamageInfo, nullptr) << "animated this period";
  unit->FrameUpdate(0);
  EXPECT_EQ(unit->m_currentDamageInfo, nullptr) << "drawn before, not now";
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 0u) << "its effects went";
  // A round that arrives while the unit is already stale stays: the finishing belongs to the
  // change from animated to not animated, and does not repeat on each idle frame.
  unit->OnHitResult(&waiting);
  unit->FrameUpdate(0);
  EXPECT_NE(unit->m_currentDamageInfo, nullptr) << "once";
  // The frame update has left this round waiting, so it is finished by hand before the test ends.
  unit->FinishCurrentRound();
}

TEST_F(Unit_CFrameTest, BadlyWoundedUnitsWithBloodDropItEveryTwoToFiveSeconds) {
  FootprintTraceScope trace;
  // Both units are made with 10, the kind that has a blood record, so health alone tells them
  // apart. The limit for badly wounded lies between 19 and 30.
  struct {
    uint32_t health;
    bool     bleeds;
  } const rows[] = {{19, true}, {30, false}};
  uint64_t guid = UNIT_A;
  for (const auto& r : rows) {
    // The same seed for each row makes the random delays repeat from run to run.
    CGUnit_C::SeedFrameRandom(7);
    CGUnit_C* unit = CreateUnit(guid++, 10, {}, r.health);
    ASSERT_NE(unit, nullptr);
    // Emptied so that the journal's count starts at zero, as `seen` does.
    s_journal.clear();
    const uint32_t        t    = 100000;
    size_t                seen = 0;
    uint32_t              last = 0;
    std::vector<uint32_t> gaps;
    // Half a minute in steps of 50 ms. A drop due between two steps is noticed at the later one,
    // so a gap can look up to one step longer than the delay drawn; hence the upper bound of 5050
    // below instead of 5000.
    for (uint32_t ms = 0; ms < 30000; ms += 50) {
      unit->DropBlood(t + ms);
      size_t n = JournalCount("UnitBloodSplatLay");
      if (n > seen) {
        // The first drop has none before it to measure from, so it sets `last` and gives no gap.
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
    // Keeps the loop below from passing on an empty list. Four gaps of at most 5050 ms take about
    // 20 of the 30 seconds.
    ASSERT_GE(gaps.size(), 4u);
    for (uint32_t g : gaps) {
      EXPECT_GE(g, 2000u);
      EXPECT_LT(g, 5050u);
    }
  }
}

TEST_F(Unit_CFrameTest, ThePulseGoesUpToHalfGreenAndBackInASecond) {
  uint32_t t0 = 50000;
  // This call makes the beat turn at t0, so the times that follow are measured from a known turn
  // whatever state the pulse was in.
  CGUnit_C::PulseGreen(t0);   // turns here
  uint8_t lowest = 255, highest = 0;
  // 499 is the last millisecond of the first half beat, so the two samples lie at opposite ends of
  // the range.
  uint8_t at0 = CGUnit_C::PulseGreen(t0), at500 = CGUnit_C::PulseGreen(t0 + 499);
  for (uint32_t ms = 0; ms < 1000; ms += 10) {
    uint8_t g = CGUnit_C::PulseGreen(t0 + ms);
    lowest = std::min(lowest, g), highest = std::max(highest, g);
  }
  // The sampling runs in steps of 10 ms and the value is a whole number, so the ends are allowed
  // to be one off. Half of 255 is 127.5, hence 127 to 128 for the top.
  EXPECT_LE(lowest, 1);
  EXPECT_GE(highest, 127);
  EXPECT_LE(highest, 128);
  EXPECT_NE(at0, at500) << "one half of the beat runs from one end to the other";
}

TEST_F(Unit_CFrameTest, FadingMountAlphaOverOneSecond) {
  // An `out` of 1 fades from 255 to 0 and 0 runs the other way. Halfway is 127.5, rounded up to
  // 128 in both directions. 1001 ms checks that the value stays at its end after the second is
  // over and does not wrap.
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
  WriteEffects();
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  // With the switch off the timer is still moved on: 1000 + 10000 = 11000. The call at 5000 is
  // before that time and must leave it alone; a restart would have given 15000.
  unit->UpdateBreath(1000);
  EXPECT_EQ(unit->m_breathTimer, 11000);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 0u);
  unit->UpdateBreath(5000);
  EXPECT_EQ(unit->m_breathTimer, 11000) << "not due";
  // The variable outlives the test, so it is turned on again for those that follow.
  breath->Set("1", true, false, false);
}

TEST_F(Unit_CFrameTest, ALevelUpPlaysAtTheCullTestAndAnUnreadyModelIsNotInView) {
  WriteEffects();
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  Load(unit);
  unit->m_animFlags |= UNITANIM_LEVELUP_PENDING;
  // Not ready makes the cull test answer 0 even though it is passed 1. The pending level-up is
  // played and its flag cleared all the same, so it does not wait for the model.
  unit->m_displayFlags &= ~UNITDISP_READY;
  EXPECT_EQ(unit->UpdateVisibility(1), 0);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 1u) << "the level-up effect";
  EXPECT_FALSE(unit->m_animFlags & UNITANIM_LEVELUP_PENDING);
  unit->m_displayFlags |= UNITDISP_READY;
  EXPECT_EQ(unit->UpdateVisibility(1), 1);
}

// The journal's lines of one stand-in, in order.
std::vector<std::string> Calls(const std::string& prefix) {
  // Matches at the start of the line only. Leaving out the parenthesis takes a call whatever its
  // arguments are; adding arguments to the prefix narrows the match.
  std::vector<std::string> out;
  for (const std::string& line : s_journal)
    if (line.compare(0, prefix.size(), prefix) == 0)
      out.push_back(line);
  return out;
}

TEST_F(Unit_CFrameTest, BloodSplatsLandHalfASecondLaterAndOnlyWithABloodRecord) {
  FootprintTraceScope trace;
  WorldFrameScope scope;
  CGUnit_C*       bleeding = CreateUnit(UNIT_A, 10);   // blood level 2 names blood record 5
  CGUnit_C*       dry      = CreateUnit(UNIT_B, 1);    // blood level 1 names none
  // Both units get the same two splats, so the blood record is what makes the difference in the
  // counts below.
  for (CGUnit_C* unit : {bleeding, dry}) {
    unit->AddBloodSplat(0);
    unit->AddBloodSplat(1);
  }
  s_journal.clear();
  // The test clock has not moved since the splats were added, so neither is due and both stay
  // queued.
  bleeding->UpdateFade(scope.m_frame);
  EXPECT_EQ(JournalCount("UnitBloodSplatLay"), 0u) << "not due yet";
  EXPECT_EQ(bleeding->PendingBloodSplats(), 2u);
  // Half a second is the whole delay, and both splats of a unit were added at the same tick, so
  // one update lays the two together.
  AdvanceMs(500);
  bleeding->UpdateFade(scope.m_frame);
  dry->UpdateFade(scope.m_frame);
  EXPECT_EQ(JournalCount("UnitBloodSplatLay(5, 2)"), 2u) << "the blood record and the model's size class";
  // The line above counted the calls with these arguments; this one counts them with any
  // arguments. Both being 2 means that the dry unit laid nothing.
  EXPECT_EQ(JournalCount("UnitBloodSplatLay"), 2u) << "none without a blood record";
  // The dry unit's nodes are used up when they fall due even though they lay no splat; otherwise
  // they would stay queued for good.
  EXPECT_EQ(bleeding->PendingBloodSplats() + dry->PendingBloodSplats(), 0u) << "every node went back";
  bleeding->AddBloodSplat(0);
  bleeding->Disable(0);
  EXPECT_EQ(bleeding->PendingBloodSplats(), 0u) << "a disabled unit drops what was pending";
  // The node pools belong to the class and not to one unit, so they are freed once neither unit
  // has a pending node.
  CGUnit_C::FreeNodePools();
}

TEST_F(Unit_CFrameTest, ABowHeldAsksForTheAmmunitionOnceAndTheCastsEndTakesItOff) {
  WorldFrameScope scope;
  CGUnit_C*       unit = CreateUnit(UNIT_A, 1);
  // The torso is put into the bow hold by hand, so no spell has to be cast.
  unit->m_torsoState   = ANIM_STATE_SPELLPRECAST;
  unit->m_torsoAnim    = ANIM_HOLDBOW;
  unit->AfterTransform(scope.m_frame);
  EXPECT_FALSE(unit->m_displayFlags & UNITDISP_ATTACH_AMMO) << "only with the ranged weapon out";
  // 2 in the top byte of this field means that the ranged weapon is out. The same call that did
  // nothing above now raises both flags.
  unit->m_unit->words[UF_BYTES_1] = 2u << 24;
  unit->AfterTransform(scope.m_frame);
  EXPECT_TRUE(unit->m_displayFlags & UNITDISP_BOW_DRAWN);
  EXPECT_TRUE(unit->m_displayFlags & UNITDISP_ATTACH_AMMO);
  // AfterTransform raises the request and UpdateFade carries it out. Comparing under a mask of
  // both flags checks that the request is gone and the attached mark is set.
  unit->UpdateFade(scope.m_frame);
  EXPECT_EQ(unit->m_displayFlags & (UNITDISP_ATTACH_AMMO | UNITDISP_AMMO_ATTACHED), UNITDISP_AMMO_ATTACHED);
  // The unit still holds the bow in the same state, and that alone must not raise the request a
  // second time.
  unit->AfterTransform(scope.m_frame);
  EXPECT_FALSE(unit->m_displayFlags & UNITDISP_ATTACH_AMMO) << "once per shot";
  unit->OnCastEnded(0);
  EXPECT_FALSE(unit->m_displayFlags & UNITDISP_AMMO_ATTACHED);
  EXPECT_EQ(CGUnit_C::PendingBowStringIndices(), 0u) << "no bow model: no string";
}

TEST_F(Unit_CFrameTest, TheSelectionCircleSpansTheModelUnderTheUnitAtHalfAlpha) {
  WorldFrameScope  scope;
  ShadowTraceScope trace(s_journal);
  CGUnit_C*       unit = CreateUnit(UNIT_A, 1);
  Load(unit);
  // Three different coordinates, so that a mix-up of axes would show in the box.
  unit->m_movement.OnTeleport(NQuillan::C3Vector(10, 20, 30), 0.0f);
  unit->m_obj->scaleX = 2.0f;
  NQuillan::CAaBox bounds;
  ASSERT_TRUE(ModelGetBoundingBox(unit->m_model, &bounds));
  // Half of the larger horizontal side, times the scale of 2. A model 1 by 3 would give 0.5 * 3 *
  // 2 = 3, a box from 7 to 13 in x around the unit at 10, and from 24 to 36 in height around 30.
  float c = 0.5f * std::max(bounds.max.x - bounds.min.x, bounds.max.y - bounds.min.y) * 2.0f;
  s_journal.clear();
  unit->RenderSelectionCircle();
  std::vector<std::string> calls = Calls("ShadowProjectTexture");
  ASSERT_EQ(calls.size(), 1u);
  float    box[6];
  int      matrix = 0;
  unsigned color  = 0;
  // The traced call is read back as text: the lower corner, the upper corner, the matrix argument
  // and the colour in hexadecimal. Eight values read means that the line had the expected shape.
  ASSERT_EQ(sscanf(calls[0].c_str(), "ShadowProjectTexture(%g, %g, %g, %g, %g, %g, %d, 0x%X", &box[0], &box[1],
                   &box[2], &box[3], &box[4], &box[5], &matrix, &color),
            8);
  EXPECT_NEAR(box[0], 10 - c, 1e-3f);
  EXPECT_NEAR(box[4], 20 + c, 1e-3f);
  EXPECT_NEAR(box[2], 30 - 2 * c, 1e-3f);
  EXPECT_NEAR(box[5], 30 + 2 * c, 1e-3f);
  // The top byte of the colour is its alpha. Half of 255 is 127.5, which is cut to 127, or 0x7F.
  EXPECT_EQ(color >> 24, 0x7Fu) << "alpha factor 0.5";
}

TEST_F(Unit_CFrameTest, TheDebugPathMarksTheUnitAndEachKeptPoint) {
  ShadowTraceScope trace(s_journal);
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  *unit->m_pathPoints.New() = NQuillan::C3Vector(1, 2, 3);
  *unit->m_pathPoints.New() = NQuillan::C3Vector(4, 5, 6);
  unit->m_pathSplinePoints  = 2;
  s_journal.clear();
  unit->DrawDebugPath();
  std::vector<std::string> calls = Calls("ShadowProjectTexture");
  // One mark for the unit and one for each of the two points, in that order.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_NE(calls[0].find("0xFF00FF00"), std::string::npos) << "the unit in green";
  // A point's box reaches half a unit to each side and one unit up and down: (1, 2, 3) gives (0.5,
  // 1.5, 2) to (1.5, 2.5, 4). The last argument is opaque red.
  EXPECT_NE(calls[1].find("ShadowProjectTexture(0.5, 1.5, 2, 1.5, 2.5, 4, 0, 0xFFFF0000"), std::string::npos)
      << calls[1];
  EXPECT_NE(calls[2].find("0xFFFF0000"), std::string::npos);
}

TEST_F(Unit_CFrameTest, BreathPuffsOfTheEventPlayInAColdAreaOnTheUnitOrItsMount) {
  DbcWriter areas = Writer("AreaTable.dbc");
  // The unit is looked up in area 0 here, and bit 1 of that record's flags is what makes the area
  // cold.
  areas.AddRow().Int("ID", 0).Int("Flags", 1);
  PutTable("AreaTable.dbc", &g_areaTableDB, areas);
  WriteEffects();
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  Load(unit);
  // The puff is asked for by the event's name, as the model's animation would send it.
  unit->OnModelAnimEvent("$BTH", NQuillan::C3Vector(0.0f));
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 1u) << "on the unit";
  // The argument 1 asks for the puff on the mount. The count staying at 1 shows that it did not
  // fall back to the unit's own model.
  unit->PlayBreathEffect(1);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 1u) << "a unit without a mount has no mount model to show it on";
}

}  // namespace

// ---- name plates ------------------------------------------------------------------------------------
namespace {

class Unit_CNamePlateTest : public Unit_CFrameTest {
protected:
  // Gives null for a missing plate, for a plate without a centre point and for a point that is not
  // relative to another frame, so one null check covers the three.
  static const CFramePointRelative* CentreAnchor(CGNamePlateFrame* plate) {
    return plate ? dynamic_cast<const CFramePointRelative*>(plate->GetPoint(FRAMEPOINT_CENTER)) : nullptr;
  }
  // The screen point of a world position: x scaled into the interface around its centre; y
  // moves the point away (w = 1 + y / 10), so y = -10 and below lie behind the camera.
  void SetUp() override {
    Unit_CFrameTest::SetUp();
    m_frame.m_camera->m_position = NQuillan::C3Vector(0.0f);
    m_frame.m_viewProj = NQuillan::C44Matrix();
    // With y = 0 the divisor is 1, so x = 5 gives 5 * 0.025 = 0.125, which is 0.05 from the centre
    // at 0.4 and lands at 0.45. The height entries are zeroed, so y on the screen stays 0.3
    // wherever the unit stands.
    m_frame.m_viewProj.a0 = 0.025f;
    m_frame.m_viewProj.b1 = 0.0f;
    m_frame.m_viewProj.c2 = 0.0f;
    // These two entries build w = 1 + y / 10, which reaches zero at y = -10.
    m_frame.m_viewProj.b3 = 0.1f;
    m_frame.m_viewProj.d3 = 1.0f;
    CGUnit_C::EnableNameplates(1);
    CreatePlayer(PLAYER);
    // The camera follows the player, and the distance limit for plates is measured from the
    // followed object.
    m_frame.m_camera->SetTarget(ClntObjMgrGetObjectPtr(PLAYER));
  }
  // The camera lets go of the player before the base fixture takes the objects down, so it does
  // not keep a pointer to one that is gone.
  void TearDown() override {
    m_frame.m_camera->SetTarget(nullptr);
    CGUnit_C::EnableNameplates(0);
    Unit_CFrameTest::TearDown();
  }
  std::vector<uint64_t> Plates() {
    uint64_t guids[16];
    // The count returned is clamped before it is used as a length, because the array holds 16
    // guids. Tests that compare whole lists therefore have to stay within 16 plates.
    uint32_t n = CGUnit_C::GetNamePlates(guids, 16);
    return std::vector<uint64_t>(guids, guids + std::min(n, 16u));
  }
  WorldFrameScope m_scope;
  // Bound from m_scope, so it has to be declared after it: members are initialised in the order of
  // their declaration.
  CGWorldFrame&   m_frame = *m_scope.m_frame;
};

TEST_F(Unit_CNamePlateTest, PlatesWithinTwentyUnitsOfTheFollowedObject) {
  CGUnit_C* near = CreateUnit(UNIT_A, 1);
  CGUnit_C* far  = CreateUnit(UNIT_B, 1);
  // Exactly 20 away still counts as within the limit; 25 lies outside.
  near->m_movement.OnTeleport(NQuillan::C3Vector(20, 0, 0), 0.0f);
  far->m_movement.OnTeleport(NQuillan::C3Vector(25, 0, 0), 0.0f);
  // The plate comes from the per-frame fade update here, which is where the distance is tested.
  near->UpdateFade(&m_frame);
  far->UpdateFade(&m_frame);
  EXPECT_EQ(Plates(), std::vector<uint64_t>{UNIT_A});
}

TEST_F(Unit_CNamePlateTest, SortedByDistanceFromTheCentreTheLaterOfEqualKeysFirst) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  CGUnit_C* b = CreateUnit(UNIT_B, 1);
  CGUnit_C* c = CreateUnit(UNIT_A + 2, 1);
  // 5 and -5 land at 0.45 and 0.35 on the screen, both 0.05 from the centre. The key is a squared
  // distance, so the side is lost and the two tie.
  a->m_movement.OnTeleport(NQuillan::C3Vector(5, 0, 0), 0.0f);
  b->m_movement.OnTeleport(NQuillan::C3Vector(-5, 0, 0), 0.0f);   // the same distance
  c->m_movement.OnTeleport(NQuillan::C3Vector(1, 0, 0), 0.0f);
  a->UpdateNamePlate(&m_frame);
  b->UpdateNamePlate(&m_frame);
  EXPECT_EQ(Plates(), (std::vector<uint64_t>{UNIT_B, UNIT_A})) << "equal keys: the later first";
  c->UpdateNamePlate(&m_frame);
  EXPECT_EQ(Plates()[0], UNIT_A + 2);
  ++CGWorldFrame::s_paintCount;   // a new paint: the sort projects every plate again
  CGUnit_C::SortNamePlates(&m_frame);
  EXPECT_EQ(Plates(), (std::vector<uint64_t>{UNIT_A + 2, UNIT_B, UNIT_A})) << "the sort keeps the insertions' order";
  CGUnit_C::LayoutNamePlates(&m_frame);
  for (uint64_t guid : {UNIT_A, UNIT_B, UNIT_A + 2}) {
    CGNamePlateFrame* plate = CGUnit_C::GetNamePlateFrame(guid);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->GetUnitGUID(), guid);
    EXPECT_NE(CentreAnchor(plate), nullptr) << "anchored on the world frame";
  }
}

// Across paints, with plates moved between them by their own updates, the sort gives what
// inserting every record in the order it was made gives (before the first key at least its
// own), ties included.
TEST_F(Unit_CNamePlateTest, EachPaintsSortMatchesInsertingTheRecordsInTheirOrder) {
  // Stays below the 16 guids that Plates() can return, so the comparison covers the full list.
  constexpr uint32_t COUNT = 14;
  // A fixed seed, so a failing paint can be reproduced.
  std::mt19937       random(74);
  std::vector<CGUnit_C*> units;
  auto Place = [&](CGUnit_C* unit) {   // few distinct distances, so keys repeat
    // x takes whole values from -4 to 4 and y from 0 to 2. Mirrored x values give the same key,
    // and units may share a place.
    float x = (float)(random() % 5) * (random() % 2 ? 1.0f : -1.0f), y = (float)(random() % 3);
    unit->m_movement.OnTeleport(NQuillan::C3Vector(x, y, 0), 0.0f);
  };
  for (uint32_t i = 0; i < COUNT; ++i) {
    units.push_back(CreateUnit(UNIT_A + 0x100 + i, 1));
    Place(units.back());
    units.back()->UpdateNamePlate(&m_frame);
  }
  // Works the key out again from outside: the point above the unit's head is projected, and its
  // squared distance from the screen's centre (0.4, 0.3) is taken in double and then cut to float.
  // The steps have to agree with the plates' own to the last bit, since ties are decided by
  // equality.
  auto Key = [](CGUnit_C* unit) {
    NQuillan::C3Vector at;
    NQuillan::C2Vector screen;
    unit->GetPosition(&at);
    at.z += unit->GetScale() * unit->m_movement.m_collisionHeight;
    CGWorldFrame::GetScreenCoordinates(at, &screen);
    return (float)(((double)screen.x - 0.4) * ((double)screen.x - 0.4) +
                   ((double)screen.y - 0.3) * ((double)screen.y - 0.3));
  };
  for (int paint = 0; paint < 12; ++paint) {
    // About a third of the units move in each paint and about half of those update their own
    // plate. The rest leave an outdated key in the list, which the sort has to find by projecting
    // again.
    for (uint32_t i = 0; i < COUNT; ++i)
      if (random() % 3 == 0) {
        Place(units[i]);
        if (random() % 2)
          units[i]->UpdateNamePlate(&m_frame);   // moved in the list before the sort
      }
    ++CGWorldFrame::s_paintCount;
    CGUnit_C::SortNamePlates(&m_frame);
    std::vector<std::pair<float, uint64_t>> expected;
    for (CGUnit_C* unit : units) {
      float key = Key(unit);
      // Finds the first key that is not smaller and inserts before it, so of two equal keys the
      // later record comes first. Keys 1 and 2 with another 2 added become 1, new 2, old 2.
      auto  at  = std::find_if(expected.begin(), expected.end(), [&](const auto& e) { return e.first >= key; });
      expected.insert(at, {key, unit->GetGUID()});
    }
    std::vector<uint64_t> guids;
    for (const auto& e : expected)
      guids.push_back(e.second);
    ASSERT_EQ(Plates(), guids) << "paint " << paint;
  }
}

// An update puts its plate in place at once, the head's included; a plate updated away and moved
// back before the paint's sort is put back where the keys say.
TEST_F(Unit_CNamePlateTest, AnUpdateMovesItsPlateAtOnceAndTheSortUndoesAMoveTakenBack) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  CGUnit_C* b = CreateUnit(UNIT_B, 1);
  CGUnit_C* c = CreateUnit(UNIT_A + 2, 1);
  auto Put = [](CGUnit_C* unit, float x) { unit->m_movement.OnTeleport(NQuillan::C3Vector(x, 0, 0), 0.0f); };
  Put(a, 1), Put(b, 2), Put(c, 3);
  for (CGUnit_C* unit : {a, b, c})
    unit->UpdateNamePlate(&m_frame);
  ++CGWorldFrame::s_paintCount;
  CGUnit_C::SortNamePlates(&m_frame);
  ASSERT_EQ(Plates(), (std::vector<uint64_t>{UNIT_A, UNIT_B, UNIT_A + 2}));
  // The key is unchanged, so taking the plate out and putting it back must not shift it.
  a->UpdateNamePlate(&m_frame);   // where it stands
  EXPECT_EQ(Plates(), (std::vector<uint64_t>{UNIT_A, UNIT_B, UNIT_A + 2}));
  Put(a, 4);
  // No sort runs between this update and the check, so the new order comes from the update alone.
  a->UpdateNamePlate(&m_frame);
  EXPECT_EQ(Plates(), (std::vector<uint64_t>{UNIT_B, UNIT_A + 2, UNIT_A})) << "the head moved to the end";
  ++CGWorldFrame::s_paintCount;
  CGUnit_C::SortNamePlates(&m_frame);
  Put(b, 5);
  // The list now holds the keys of distances 3, 4 and 5, with UNIT_B last.
  b->UpdateNamePlate(&m_frame);
  EXPECT_EQ(Plates(), (std::vector<uint64_t>{UNIT_A + 2, UNIT_A, UNIT_B}));
  Put(b, 2);   // back, seen by the sort alone
  ++CGWorldFrame::s_paintCount;
  // UNIT_B's stored place still says distance 5. The sort projects it again at 2 and moves it from
  // the end to the front, past two plates that did not change.
  CGUnit_C::SortNamePlates(&m_frame);
  EXPECT_EQ(Plates(), (std::vector<uint64_t>{UNIT_B, UNIT_A + 2, UNIT_A}));
}

// Between paints plates move by projection alone, move or stay put under their own updates, and
// go and come back (moving records' indices); each paint's list is every plate by key.
TEST_F(Unit_CNamePlateTest, EachPaintsOrderFollowsMovesUpdatesRemovalsAndReturns) {
  constexpr uint32_t     COUNT = 12;
  std::mt19937           random(91);
  std::vector<CGUnit_C*> units;
  std::vector<uint32_t>  slot(COUNT);   // distinct places to the right of the centre: distinct keys
  std::vector<bool>      plated(COUNT, true);
  // Slot 0 stands at x = 1 and slot 11 at x = 12, all to the right of the centre, so the key grows
  // with the slot and the expected order can be read from the slots.
  auto Put = [&](uint32_t i) {
    units[i]->m_movement.OnTeleport(NQuillan::C3Vector(1.0f + (float)slot[i], 0, 0), 0.0f);
  };
  for (uint32_t i = 0; i < COUNT; ++i) {
    // 5 and 12 share no factor, so the slots run 0, 5, 10, 3, 8 and so on without a repeat. The
    // later swaps keep them distinct.
    slot[i] = (i * 5) % COUNT;
    units.push_back(CreateUnit(UNIT_A + 0x200 + i, 1));
    Put(i);
    units[i]->UpdateNamePlate(&m_frame);
  }
  for (int paint = 0; paint < 40; ++paint) {
    // Paints 0, 5, 10 and so on make no change, which checks that a new paint by itself leaves the
    // order alone.
    uint32_t ops = paint % 5 == 0 ? 0 : random() % 4 + 1;   // some paints change nothing
    for (uint32_t op = 0; op < ops; ++op) {
      uint32_t i = random() % COUNT, j = random() % COUNT;
      switch (random() % 4) {
        case 0:   // two swap places; only the sort sees it
          // i and j may be the same unit; the swap then changes nothing, which is a valid step
          // too.
          std::swap(slot[i], slot[j]);
          Put(i), Put(j);
          break;
        case 1:   // swapped, and the first updates its plate
          std::swap(slot[i], slot[j]);
          Put(i), Put(j);
          // The test is needed because an update gives a plate to a unit that has none, as case 3
          // uses it, and `plated` would then be wrong. The other unit of the swap is left with an
          // outdated key.
          if (plated[i])
            units[i]->UpdateNamePlate(&m_frame);
          break;
        case 2:   // an update where it stands
          if (plated[i])
            units[i]->UpdateNamePlate(&m_frame);
          break;
        case 3:   // goes, or comes back
          // The flag picks the call, so it is turned over afterwards.
          plated[i] ? units[i]->RemoveNamePlate() : units[i]->UpdateNamePlate(&m_frame);
          plated[i] = !plated[i];
          break;
      }
    }
    ++CGWorldFrame::s_paintCount;
    CGUnit_C::SortNamePlates(&m_frame);
    CGUnit_C::LayoutNamePlates(&m_frame);
    std::vector<std::pair<uint32_t, uint64_t>> bySlot;
    for (uint32_t i = 0; i < COUNT; ++i)
      if (plated[i])
        bySlot.push_back({slot[i], units[i]->GetGUID()});
    // Pairs compare by slot first, and since no two slots are equal the guid never decides.
    std::sort(bySlot.begin(), bySlot.end());
    std::vector<uint64_t> guids;
    for (const auto& e : bySlot)
      guids.push_back(e.second);
    ASSERT_EQ(Plates(), guids) << "paint " << paint;
    // Looks from the other side as well: a unit whose plate was removed must have no frame, and
    // one that came back must have one again.
    for (uint32_t i = 0; i < COUNT; ++i)
      ASSERT_EQ(CGUnit_C::GetNamePlateFrame(units[i]->GetGUID()) != nullptr, (bool)plated[i]) << "paint " << paint;
  }
}

TEST_F(Unit_CNamePlateTest, OffAndOnReusesThePooledFrames) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  CGUnit_C* b = CreateUnit(UNIT_B, 1);
  a->UpdateNamePlate(&m_frame);
  b->UpdateNamePlate(&m_frame);
  // Kept as sets because the pool may hand the frames out in another order: UNIT_A may well get
  // the frame that UNIT_B had.
  std::set<CGNamePlateFrame*> made = {CGUnit_C::GetNamePlateFrame(UNIT_A), CGUnit_C::GetNamePlateFrame(UNIT_B)};
  CGUnit_C::EnableNameplates(0);
  EXPECT_TRUE(Plates().empty());
  // Switching off empties the list but keeps the frames, so both are waiting in the pool.
  EXPECT_EQ(CGUnit_C::GetPooledNamePlates(), 2u);
  CGUnit_C::EnableNameplates(1);
  a->UpdateNamePlate(&m_frame);
  b->UpdateNamePlate(&m_frame);
  EXPECT_EQ(Plates().size(), 2u);
  EXPECT_EQ(CGUnit_C::GetPooledNamePlates(), 0u);
  std::set<CGNamePlateFrame*> again = {CGUnit_C::GetNamePlateFrame(UNIT_A), CGUnit_C::GetNamePlateFrame(UNIT_B)};
  EXPECT_EQ(again, made) << "no new frame";
  // Whichever of the two frames it was given, the frame must now name UNIT_A and not the unit it
  // served before.
  EXPECT_EQ(CGUnit_C::GetNamePlateFrame(UNIT_A)->GetUnitGUID(), UNIT_A) << "rebound";
}

// The order keys sorted from any start give the comparison sort's order: key ascending, the
// later record first among equal keys, -0 equal to +0.
TEST(NamePlateOrder, KeySortMatchesTheComparisonSortFromAnyStart) {
  std::mt19937 random(7);
  const float  inf  = std::numeric_limits<float>::infinity();
  // Drawing from eight values makes ties common. They include both zeros, 0.25 twice, infinity and
  // a number very close to zero.
  const float  few[] = {0.0f, -0.0f, 0.01f, 0.02f, 0.25f, 0.25f, inf, 1e-30f};
  struct ENTRY {
    float    key;
    uint32_t index;
  };
  // Start orders: as made, sorted, reversed, sorted with a few neighbours swapped, one far
  // element, shuffled.
  enum START { MADE, SORTED, REVERSED, NEARLY, ONE_FAR, SHUFFLED };
  for (uint32_t count : {0u, 1u, 2u, 3u, 17u, 256u, 1000u})
    for (bool ties : {false, true})
      for (START start : {MADE, SORTED, REVERSED, NEARLY, ONE_FAR, SHUFFLED}) {
        std::vector<ENTRY> entries;
        for (uint32_t i = 0; i < count; ++i)
          entries.push_back({ties ? few[random() % 8] : (float)(random() % 100000) / 1000.0f, i});
        // The reference order. Comparing as floats makes -0 and +0 equal, so the larger index
        // decides between them, as it does for other ties.
        auto Before = [](const ENTRY& a, const ENTRY& b) {
          return a.key < b.key || (a.key == b.key && a.index > b.index);
        };
        std::vector<ENTRY> expected = entries;
        std::sort(expected.begin(), expected.end(), Before);
        if (start == SORTED || start == NEARLY || start == ONE_FAR)
          entries = expected;
        if (start == REVERSED)
          entries.assign(expected.rbegin(), expected.rend());
        // Swaps places 0 and 1, 7 and 8, and so on. Writing the bound as i + 1 < count keeps a
        // count of 0 from wrapping around, as count - 1 would.
        if (start == NEARLY)
          for (uint32_t i = 0; i + 1 < count; i += 7)
            std::swap(entries[i], entries[i + 1]);
        // Moves the smallest entry to the end, so one element has to travel the whole length. The
        // count is tested because begin() + 1 is not valid on an empty vector.
        if (start == ONE_FAR && count > 1)
          std::rotate(entries.begin(), entries.begin() + 1, entries.end());
        if (start == SHUFFLED)
          std::shuffle(entries.begin(), entries.end(), random);
        std::vector<uint64_t> keys;
        for (const ENTRY& e : entries)
          keys.push_back(NamePlateOrderKey(e.key, e.index));
        // Kept to check the return value, which must say whether any key changed its place. An
        // input already in order has to give false.
        std::vector<uint64_t> before = keys;
        bool                  moved  = SortNamePlateKeys(keys.data(), (uint32_t)keys.size());
        std::vector<uint32_t> got, want;
        // The low 32 bits of an order key hold the index with its bits inverted, so a later record
        // has the smaller number and sorts first: index 0 gives 0xFFFFFFFF, index 1 gives
        // 0xFFFFFFFE. Inverting again gives the index back.
        for (uint64_t key : keys)
          got.push_back(~(uint32_t)key);
        for (const ENTRY& e : expected)
          want.push_back(e.index);
        ASSERT_EQ(got, want) << count << " keys, ties " << ties << ", start " << start;
        EXPECT_EQ(moved, keys != before) << count << " keys, ties " << ties << ", start " << start;
      }
}

TEST(NamePlateOrder, NaNKeysGoLastAndTheSortStaysTotal) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The numbers come first as 0, 0.5 and infinity, at indices 4, 1 and 3. The NaNs follow as ties,
  // the later first: 5, 2, 0. Index 2 standing between the others shows that the sign of a NaN
  // does not count.
  const float keys[] = {nan, 0.5f, -nan, std::numeric_limits<float>::infinity(), 0.0f, nan};
  std::vector<uint64_t> order;
  for (uint32_t i = 0; i < 6; ++i)
    order.push_back(NamePlateOrderKey(keys[i], i));
  SortNamePlateKeys(order.data(), (uint32_t)order.size());
  std::vector<uint32_t> got;
  for (uint64_t key : order)
    got.push_back(~(uint32_t)key);
  EXPECT_EQ(got, (std::vector<uint32_t>{4, 1, 3, 5, 2, 0}));
}

TEST_F(Unit_CNamePlateTest, AUnitDestroyedOrCulledLeavesNoPlateAndOneBehindTheCameraStaysPut) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  a->m_movement.OnTeleport(NQuillan::C3Vector(5, 0, 0), 0.0f);
  a->UpdateNamePlate(&m_frame);
  // At y = -10 the divisor w is zero, so there is no screen point to move the plate to and it
  // keeps the one from x = 5.
  a->m_movement.OnTeleport(NQuillan::C3Vector(5, -10, 0), 0.0f);   // behind the camera
  a->UpdateNamePlate(&m_frame);
  CGUnit_C::LayoutNamePlates(&m_frame);
  const CFramePointRelative* at = CentreAnchor(CGUnit_C::GetNamePlateFrame(UNIT_A));
  ASSERT_NE(at, nullptr);
  // 0.4 plus 5 * 0.025 * 0.4 gives 0.45.
  EXPECT_NEAR(at->m_offsetX, 0.45f, 1e-4) << "the last point it had";
  EXPECT_NEAR(at->m_offsetY, 0.30f, 1e-4);
  a->UpdateVisibility(0);
  EXPECT_TRUE(Plates().empty()) << "out of view";
  // The plate is made again so that the destruction has one to remove.
  a->UpdateNamePlate(&m_frame);
  ClntObjMgrDestroyObject(UNIT_A);   // destroyed without being disabled first
  EXPECT_TRUE(Plates().empty());
  // Walks the list once more after the destruction, where a record left behind would lead to the
  // unit that is gone.
  CGUnit_C::LayoutNamePlates(&m_frame);
}

// Moving a plate already anchored keeps its one dependent node on the world frame and gives the
// rectangle a plate anchored afresh there has; a plate with other anchors is anchored afresh.
TEST_F(Unit_CNamePlateTest, MovingAPlateGivesTheRectOfAFreshAnchorAndOneDependentNode) {
  CGUnit_C* a = CreateUnit(UNIT_A, 1);
  CGUnit_C* b = CreateUnit(UNIT_B, 1);
  a->UpdateNamePlate(&m_frame);
  b->UpdateNamePlate(&m_frame);
  CGNamePlateFrame* moved = CGUnit_C::GetNamePlateFrame(UNIT_A);
  CGNamePlateFrame* fresh = CGUnit_C::GetNamePlateFrame(UNIT_B);
  ASSERT_TRUE(moved && fresh);
  // Both plates need the same size, since the edges compared below follow from the centre point
  // and the size.
  fresh->SetWidth(moved->GetWidth());
  fresh->SetHeight(moved->GetHeight());
  // Counts how often the world frame lists the plate among the frames that depend on it. Moving an
  // anchor without removing the old node would make the count grow with each step.
  auto nodesOf = [&](CGNamePlateFrame* plate) {
    const auto& deps = m_frame.GetDependents();
    return std::count_if(deps.begin(), deps.end(), [&](const auto& n) { return n.frame == plate; });
  };
  const float at[][2] = {{0.1f, 0.2f}, {0.31f, 0.27f}, {-0.05f, 0.7f}, {0.4f, 0.3f}};
  // The first round moves a plate whose centre is its one anchor. The second adds a top-left point
  // before each move, and Anchor has to drop that point.
  for (int other = 0; other < 2; ++other)
    for (const auto& p : at) {
      if (other)
        moved->SetPoint(FRAMEPOINT_TOPLEFT, &m_frame, FRAMEPOINT_TOPLEFT, 0.01f, 0.0f, false);
      moved->Anchor(&m_frame, p[0], p[1]);
      // The reference is built the long way: its points are cleared and the centre is set again
      // with the same offsets.
      fresh->ClearAllPoints(false);
      fresh->SetPoint(FRAMEPOINT_CENTER, &m_frame, FRAMEPOINT_BOTTOMLEFT, p[0], p[1], true);
      // Compared for exact equality, not within a tolerance: the moved plate has to go through the
      // same arithmetic as the fresh one.
      EXPECT_EQ(moved->GetLeft(), fresh->GetLeft());
      EXPECT_EQ(moved->GetRight(), fresh->GetRight());
      EXPECT_EQ(moved->GetTop(), fresh->GetTop());
      EXPECT_EQ(moved->GetBottom(), fresh->GetBottom());
      EXPECT_EQ(moved->GetPoint(FRAMEPOINT_TOPLEFT), nullptr);
      EXPECT_EQ(nodesOf(moved), 1);
    }
}

}  // namespace

// ---- field watchers ----------------------------------------------------------------------------------
namespace {

TEST_F(Unit_CFrameTest, ADeathWithAHoldOutstandingShowsNothingUntilReleased) {
  CGUnit_C* held = CreateUnit(UNIT_A, 1);
  CGUnit_C* free = CreateUnit(UNIT_B, 1);
  // The hold is set directly. Both units then get the same health change, so the hold is the sole
  // difference between them.
  held->m_deathHoldCount = 1;
  s_journal.clear();
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 0}});
  SetFields(UNIT_B, {{UNIT_FIELD_HEALTH, 0}});
  EXPECT_FALSE(held->m_animFlags & UNITANIM_DEAD) << "only the unit without a hold";
  EXPECT_TRUE(free->m_animFlags & UNITANIM_DEAD);
  // The tick of the death is recorded at once, and what waits for the release is the dead state
  // that is shown.
  EXPECT_NE(held->m_deadTick, 0u) << "its health reached zero all the same";
}

TEST_F(Unit_CFrameTest, NoMaximumHealthIsNeverBadlyWounded) {
  // The unit is of the kind with a blood record, so the missing maximum alone keeps it from
  // bleeding. A share of a maximum of zero has no meaning and counts as not wounded.
  CGUnit_C* unit = CreateUnit(UNIT_A, 10, {{UNIT_FIELD_MAXHEALTH, 0}}, 50);
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 1}});
  EXPECT_FALSE(unit->m_displayFlags & UNITDISP_BLEEDING);
  // The same unit at 10 of 100 does bleed, which shows that the first result came from the
  // maximum.
  SetFields(UNIT_A, {{UNIT_FIELD_MAXHEALTH, 100}, {UNIT_FIELD_HEALTH, 10}});
  EXPECT_TRUE(unit->m_displayFlags & UNITDISP_BLEEDING);
}

TEST_F(Unit_CFrameTest, TheWatchedFieldsReachTheirOwners) {
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  s_journal.clear();
  // -1 serves as a marker here: any sequence the watcher writes will differ from it.
  unit->m_readySequence = -1;
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0x200000}});
  EXPECT_NE(unit->m_readySequence, -1) << "the ready animation follows the main hand";
  // A faded unit shows at a third of its alpha; its name is built again.
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0x8000}});
  // 255 / 3 = 85.
  EXPECT_EQ(unit->m_maxAlpha, 85);
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0}});
  EXPECT_EQ(unit->m_maxAlpha, 255);
  unit->Disable(0);
  // The same write as above now has no effect, because Disable took the watchers off.
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0x8000}});
  EXPECT_EQ(unit->m_maxAlpha, 255) << "a disabled unit watches nothing";
}

TEST_F(Unit_CFrameTest, CombatTextOfTheLocalPlayerGoesToItsOwnPresentationWhenItHoldsItBack) {
  DbcWriter spells = Writer("Spell.dbc");
  // Spell 100 carries the attribute that lets the player hold its text back; 101 is the same
  // without it.
  spells.AddRow().Int("ID", 100).Int("Attributes", 0x4);
  spells.AddRow().Int("ID", 101);
  PutTable("Spell.dbc", &g_spellDB, spells);
  CGPlayer_C* player = static_cast<CGPlayer_C*>(CreatePlayer(PLAYER));
  ClntObjMgrSetActivePlayer(PLAYER);
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  // Text is held when the local player is the attacker and either the spell has the attribute or a
  // swing (flag 0x4) lands while the player has an attack target. The 0x4 in `flags` and the 0x4
  // of the spell's attributes are separate bits in separate fields.
  struct {
    uint64_t attacker;
    uint32_t flags, spell;
    uint64_t attacking;
    bool     held;
  } const rows[] = {
      {PLAYER, 0, 100, 0, true},        // the spell's attributes
      {PLAYER, 0x4, 0, UNIT_A, true},   // a swing while the player attacks
      {PLAYER, 0x4, 0, 0, false},       // a swing without an attack target
      {PLAYER, 0, 101, 0, false},
      {OTHER, 0, 100, 0, false},        // not the local player's: nothing at all
  };
  for (const auto& r : rows) {
    player->m_attackTarget = r.attacking;
    // The held texts add up from row to row, so each row is judged by the difference.
    uint32_t before = player->DeferredCombatCount();
    unit->AddCombatText(12, 0, r.flags, r.attacker, r.spell);
    EXPECT_EQ(player->DeferredCombatCount() - before, r.held ? 1u : 0u) << r.flags << " " << r.spell;
  }
  // Empties the held texts while the player and the unit they concern still exist.
  player->FlushDeferredCombat();
  EXPECT_EQ(player->DeferredCombatCount(), 0u);
  player->m_attackTarget = 0;
  ClntObjMgrSetActivePlayer(0);
}

TEST_F(Unit_CFrameTest, StartingWithAnEmptyUnitTableEndsTheProgram) {
  // In this style the child process runs the test again from its beginning, instead of going on
  // from a fork in the middle.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The class is shut down first so that Initialize in the child runs as it would at a start. The
  // table is unloaded in the child alone and stays loaded in this process.
  CGUnit_C::Shutdown();
  EXPECT_DEATH(
      {
        g_creatureSoundDataDB.Unload();
        CGUnit_C::Initialize();
      },
      "Error, NO creature sound records found");
  // Started again because TearDown shuts the class down once more.
  CGUnit_C::Initialize();
}

// The movement starts the held keys queued on the mover.
size_t MoveStarts() {
  // Type 0 is the start of a move. The count covers the queued events so far, so a restarted move
  // raises it from 1 to 2.
  std::vector<uint32_t> types = QueuedMoveEvents();
  return (size_t)std::count(types.begin(), types.end(), 0u);
}

TEST_F(Unit_CFrameTest, TheActivePlayersControlFlagsTellTheInterface) {
  MovementInitialize("", 1);
  CGInputControl::Create();
  CreatePlayer(PLAYER);
  ClntObjMgrSetActivePlayer(PLAYER);
  CGUnit_C::SetActiveMover(PLAYER);
  // Control starts as granted, so the first change of the flags below is a real loss of it.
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
  // The key was never released or pressed again, so the second start can come only from control
  // returning.
  EXPECT_EQ(MoveStarts(), 2u) << "control back: the held key moves again";
  // Taken down from the top: the input control goes first, then the mover and the active player it
  // worked on, and the movement last.
  CGInputControl::Destroy();
  CGUnit_C::SetActiveMover(0);
  ClntObjMgrSetActivePlayer(0);
  MovementDestroy();
}

}  // namespace

// The plate's bar follows the unit's mirrored fields through the object manager's watchers, and
// a plate rebound to another unit stops following the first.
TEST_F(Unit_CNamePlateTest, ThePlatesBarFollowsTheUnitsHealthFields) {
  // 80 is the unit's health; the maximum of 100 comes from the fixture.
  CGUnit_C* a = CreateUnit(UNIT_A, 1, {}, 80);
  a->UpdateNamePlate(&m_frame);
  CGNamePlateFrame* plate = CGUnit_C::GetNamePlateFrame(UNIT_A);
  ASSERT_NE(plate, nullptr);
  // This pointer stays good after the plate is pooled, because UNIT_B is given the same frame, as
  // the assertion further down makes sure.
  CGHealthBar* bar = plate->m_healthBar;
  EXPECT_EQ(bar->m_value, 80.0f);
  EXPECT_EQ(bar->m_maxValue, 100.0f);
  // No further plate update is called, so the new values can reach the bar only through the field
  // watchers.
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 30}, {UNIT_FIELD_MAXHEALTH, 120}});
  EXPECT_EQ(bar->m_value, 30.0f);
  EXPECT_EQ(bar->m_maxValue, 120.0f);
  EXPECT_FALSE(bar->IsAutoColor()) << "the attitude colour holds";
  a->RemoveNamePlate();   // back to the pool; the next unit gets the same frame
  CreateUnit(UNIT_B, 1, {}, 55)->UpdateNamePlate(&m_frame);
  ASSERT_EQ(CGUnit_C::GetNamePlateFrame(UNIT_B), plate);
  // The bar now belongs to UNIT_B at 55. If the old watcher were still there, this write would put
  // 10 into it.
  SetFields(UNIT_A, {{UNIT_FIELD_HEALTH, 10}});
  EXPECT_EQ(bar->m_value, 55.0f) << "the first unit is no longer watched";
  SetFields(UNIT_B, {{UNIT_FIELD_HEALTH, 44}});
  EXPECT_EQ(bar->m_value, 44.0f);
}

TEST_F(Unit_CNamePlateTest, ClickingAPlateActsOnItsUnit) {
  CreateUnit(UNIT_A, 1)->UpdateNamePlate(&m_frame);
  CGNamePlateFrame* plate = CGUnit_C::GetNamePlateFrame(UNIT_A);
  ASSERT_NE(plate, nullptr);
  // Done before the left click, while there is no target yet, so a button wrongly taken for the
  // left one would show.
  plate->Click(2);   // the middle button does nothing
  EXPECT_EQ(CGGameUI::GetTargetGUID(), 0u);
  plate->Click(1);
  EXPECT_EQ(CGGameUI::GetTargetGUID(), UNIT_A) << "the left button targets it";
  // The target is global state of the interface, so it is cleared before the next test.
  CGGameUI::ClearTarget(false);
}
