// One-shot effects on units and in the world, their death holds and purge timer, and missiles.
#include "UnitFixture.h"

#include "Console/ConsoleVar.h"
#include "MapGen.h"
#include "Object/Movement/Movement.h"
#include "WorldClient/Map.h"
#include "WorldClient/MapLoad.h"
#include "WorldClient/World.h"
#include "Object/ObjectClient/UnitEffects.h"

#include <cmath>
#include <limits>

using namespace unittest;
using NQuillan::C3Vector;

namespace {

// Writes a small set of models and effect rows into a temporary data tree, plays effects on
// created units and checks the nodes, attachments, death holds, timers and missiles that result.
// Three calls move the state along: ModelFilesLoadAll finishes model reads, Update runs the pass
// that takes holds and moves missiles, and AdvanceTimers fires the purge timer. The clock moves
// only when a test advances it, so expected times can be compared exactly. The
// showEffectsStandalone switch is changed by some tests and put back in TearDown.
class UnitEffectsTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    // The biped carries link points 15 and 19 (no 34); effects with and without "$DTH".
    MDLGENDESC biped;
    // The base fixture already wrote a biped without link points. This one replaces it before a
    // unit loads it and keeps the same animations.
    biped.sequences.clear();
    for (uint32_t a : BipedAnims())
      biped.sequences.push_back(g_objectAnimNames[a]);
    biped.attachments = {{15, ""}, {19, ""}};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Biped\\Biped.mdx", biped));
    MDLGENDESC held;
    held.bones = {"$DTH"};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Held.mdx", held));
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Spells\\Plain.mdx", MDLGENDESC()));
    YFileRescanBaseDir();

    DbcWriter names = Writer("SpellVisualEffectName.dbc");
    // id, file, slot, attach point, flags
    auto row = [&](int32_t id, const char* file, int32_t slot, int32_t point, int32_t flags) {
      names.AddRow().Int("ID", id).String("FileName", file).Int("Column2", slot).Int("Column3", point)
          .Int("Flags", flags);
    };
    row(1, "Spells\\Held.mdx", 5, 6, 0);     // chest: falls back to 15
    row(2, "Spells\\Held.mdx", 5, 1, 0);     // head: no link point 20; the later row of slot 5
    // Attach point 4 maps to link point -1, which makes the effect a standalone one instead of a
    // node on the unit.
    row(3, "Spells\\Plain.mdx", 9, 4, 0);    // standalone
    row(4, "Spells\\Plain.mdx", -1, 0, 0);   // base, no "$DTH"
    row(5, "", 10, 0, 0);                    // the substitute box
    row(6, "Spells\\Held.mdx", 11, 0, 1);    // never holds
    PutTable("SpellVisualEffectName.dbc", &g_spellVisualEffectNameDB, names);
    DbcWriter kits = Writer("SpellVisualKit.dbc");
    kits.AddRow().Int("ID", 7);
    PutTable("SpellVisualKit.dbc", &g_spellVisualKitDB, kits);
    // Runs after the tables are loaded, because slot lookups are answered from their rows: slot 5
    // gives id 2 and slot 9 gives id 3.
    UnitEffectsInitialize();
    m_show = CVarLookup("showEffectsStandalone");
    ASSERT_NE(m_show, nullptr);
  }
  // Gives back the kept model handles and the effect nodes while the model system and the units
  // still exist; the base TearDown destroys both.
  void TearDown() override {
    for (HMODEL& model : m_cached)
      HandleClose(model);
    UnitEffectRemoveAll(UNIT_A);
    UnitEffectRemoveAll(UNIT_B);
    UnitEffectsFreeNodePools();
    // A test may end with the switch at 0, and the next one expects effects to show.
    m_show->Set("1", true, false, false);
    UnitTest::TearDown();
  }
  // Display 1 is the biped. Load finishes its model, so the link points can be looked up as soon
  // as this returns.
  CGUnit_C* Unit(uint64_t guid) {
    CGUnit_C* unit = CreateUnit(guid, 1);
    EXPECT_NE(unit, nullptr);
    Load(unit);
    return unit;
  }
  // Loads the file's model and keeps it, as a precache leaves it in the cache.
  void Cache(const char* file) {
    // The handle is held until TearDown, so the model stays loaded between two plays of the same
    // effect.
    m_cached.push_back(UnitEffectCreateModel(file, nullptr, nullptr));
    ASSERT_TRUE(ModelFilesLoadAll());
  }
  // Hides the base fixture's Update(builder) within this class. CreateUnit and Destroy belong to
  // the base class and are not affected by it.
  void Update() { UnitEffectsUpdate(C3Vector(0.0f), C3Vector(1.0f, 0.0f, 0.0f)); }
  static const SpellVisualEffectNameRec* Row(int32_t id) { return g_spellVisualEffectNameDB.GetRecord(id); }
  static uint32_t Attached(CGUnit_C* unit, uint32_t link) {
    uint32_t count = 0;
    ModelGetNumAttachedModels(unit->m_model, link, &count);
    return count;
  }
  // The launch and destination are 10 units apart, so speed 20 gives a flight of 10 / 20 * 1000 =
  // 500 ms. Target 0 flies to the fixed destination, and effect 4 is the plain base model.
  UNITMISSILELAUNCH Missile(uint64_t target, float speed) {
    UNITMISSILELAUNCH launch;
    launch.target      = target;
    launch.launch      = C3Vector(10.0f, 0.0f, 0.0f);
    launch.destination = C3Vector(20.0f, 0.0f, 0.0f);
    launch.speed       = speed;
    launch.effect      = 4;
    return launch;
  }

  CVar*               m_show = nullptr;
  std::vector<HMODEL> m_cached;
};

TEST_F(UnitEffectsTest, SlotsAndAttachPoints) {
  EXPECT_EQ(UnitEffectGetSlotEffectId(5), 2u) << "the later row of a slot wins";
  EXPECT_EQ(UnitEffectGetSlotEffectId(9), 3u);
  EXPECT_EQ(UnitEffectGetSlotEffectId(0), 0u);
  EXPECT_EQ(UnitEffectGetAttachLinkPoint(4), -1);
  EXPECT_EQ(UnitEffectGetAttachLinkPoint(6), 34);

  CGUnit_C* unit = Unit(UNIT_A);
  UnitEffectAttach(Row(1), unit, 6, 0, 1, 0);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 1u);
  EXPECT_EQ(Attached(unit, 15), 1u) << "the chest falls back to link point 15";
  // Slot 5 resolves to row 2, whose head point needs link point 20. The biped lacks it, so the
  // count stays at the chest node alone.
  UnitEffectPlaySlot(5, nullptr, UNIT_A, 0.0f, 1.0f, 0);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 1u) << "the head has no link point and no fallback";
  UnitEffectAttach(Row(5), unit, 0, 0, 1, 0);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 2u) << "an empty name shows the substitute box";
  EXPECT_EQ(Attached(unit, 19), 1u);
  // Neither a zero unit id nor slot 43, which no row names, adds a node.
  UnitEffectPlaySlot(5, nullptr, 0, 0.0f, 1.0f, 0);
  UnitEffectPlaySlot(43, nullptr, UNIT_A, 0.0f, 1.0f, 0);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 2u);
  UnitEffectRemoveAll(UNIT_A);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 0u);
  EXPECT_EQ(Attached(unit, 15) + Attached(unit, 19), 0u) << "the nodes detached";
}

TEST_F(UnitEffectsTest, StandaloneOnlyWhenCachedAndPurgedAtExpiry) {
  CGUnit_C* unit = Unit(UNIT_A);
  (void)unit;
  // Slot 9 plays row 3. Its model has not been read yet, so this play is dropped rather than shown
  // later.
  UnitEffectPlaySlot(9, nullptr, UNIT_A, 0.5f, 2.5f, 0);
  EXPECT_EQ(UnitEffectStandaloneCount(), 0u) << "a model not yet loaded is never shown";
  Cache("Spells\\Plain.mdx");
  UnitEffectPlaySlot(9, nullptr, UNIT_A, 0.5f, 2.5f, 0);   // attach point 4 takes any scale
  ASSERT_EQ(UnitEffectStandaloneCount(), 1u);
  uint32_t due = 0;
  EXPECT_NE(UnitEffectPurgeTimer(&due), 0u);
  // Kept apart because later calls overwrite due.
  const uint32_t first = due;
  EXPECT_EQ(first, OsGetTickCount() + 1000);

  // With the first purge due at 1000 ms, the second effect starts at 600 and is due at 1600. The
  // timer stays at 1000, fires there for the first effect, and is then set to 1600, which is first
  // + 600.
  AdvanceTimers(600);
  UnitEffectPlayStandalone(Row(3), C3Vector(1.0f, 2.0f, 3.0f), nullptr, 0, 0.0f, 1.0f);
  EXPECT_EQ(UnitEffectStandaloneCount(), 2u);
  UnitEffectPurgeTimer(&due);
  EXPECT_EQ(due, first) << "a later purge leaves the earlier timer";

  AdvanceTimers(400);
  EXPECT_EQ(UnitEffectStandaloneCount(), 1u);
  EXPECT_NE(UnitEffectPurgeTimer(&due), 0u);
  EXPECT_EQ(due, first + 600) << "armed again for the one left";
  AdvanceTimers(600);
  EXPECT_EQ(UnitEffectStandaloneCount(), 0u);
  // With no effect left the timer is not armed again, so its handle is 0.
  EXPECT_EQ(UnitEffectPurgeTimer(nullptr), 0u);

  // The model is still cached and the list is empty, so a count of 0 can only come from the
  // switch.
  m_show->Set("0", true, false, false);
  UnitEffectPlayStandalone(Row(3), C3Vector(0.0f), nullptr, 0, 0.0f, 1.0f);
  EXPECT_EQ(UnitEffectStandaloneCount(), 0u) << "switched off";
}

TEST_F(UnitEffectsTest, DeathHoldTakenOnceOnLoadAndReleasedOnce) {
  CGUnit_C* unit = Unit(UNIT_A);
  UnitEffectAttach(Row(1), unit, 6, 0, 1, 0);   // "$DTH"
  UnitEffectAttach(Row(4), unit, 0, 0, 1, 0);   // no "$DTH"
  UnitEffectAttach(Row(6), unit, 0, 0, 1, 0);   // never holds
  EXPECT_EQ(unit->m_deathHoldCount, 0u) << "not before the model loaded";
  // Loading alone takes no hold; the Update after it does. Of the three nodes only row 1 both has
  // the "$DTH" bone and lacks the flag, so the count is 1.
  ASSERT_TRUE(ModelFilesLoadAll());
  Update();
  EXPECT_EQ(unit->m_deathHoldCount, 1u);
  // A second pass over the same loaded node must not count it again, or the single release on
  // removal would leave a hold behind.
  Update();
  EXPECT_EQ(unit->m_deathHoldCount, 1u) << "once";
  UnitEffectRemoveAll(UNIT_A);
  EXPECT_EQ(unit->m_deathHoldCount, 0u) << "released when the node is destroyed";

  // A node destroyed before its model loaded took no hold and gives none back.
  unit->AddDeathHold(UNIT_B, "test", __FILE__, __LINE__);
  UnitEffectAttach(Row(1), unit, 6, 0, 1, 0);
  UnitEffectRemoveAll(UNIT_A);
  // The hold taken for UNIT_B is the baseline. A release too many by the removed node would bring
  // the count to 0.
  EXPECT_EQ(unit->m_deathHoldCount, 1u);
  unit->ReleaseDeathHold(UNIT_B, "test", __FILE__, __LINE__);
}

TEST_F(UnitEffectsTest, RemoveOwnedSparesRemoveAtEnd) {
  CGUnit_C* unit = Unit(UNIT_A);
  UnitEffectAttach(Row(4), unit, 0, 77, 0, 0);
  UnitEffectAttach(Row(4), unit, 0, 77, 1, 0);
  UnitEffectAttach(Row(4), unit, 0, 78, 0, 0);
  // Of the two nodes owned by 77, only the one attached with remove-at-end 0 goes. The one with 1
  // and the node of owner 78 make up the 2 that stay.
  unit->RemoveOneShotEffects(77);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 2u) << "the remove-at-end node and the other owner's stay";
  UnitEffectRemoveOwned(unit, 78);
  EXPECT_EQ(UnitEffectNodeCount(UNIT_A), 1u);
}

TEST_F(UnitEffectsTest, FlightTime) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Elapsed time is subtracted only while it is below the whole flight: 100 of 500 ms leaves 400,
  // but 500 or 600 gives the full 500 again. A speed that is not above zero, NaN included, gives
  // 0, and an enormous time is capped at 2147483647.
  struct Case {
    float    distance, speed;
    uint32_t elapsed, expected;
  } cases[] = {
      {10, 20, 0, 500},  {10, 20, 600, 500}, {10, 20, 100, 400}, {10, 20, 500, 500}, {10, 0, 0, 0},
      {10, -1, 0, 0},    {10, nan, 0, 0},    {0, 20, 0, 0},      {3e9f, 1e-3f, 0, 2147483647u},
      {0.0015f, 1, 0, 1},  // 1.5 - 0.5 = 1
      {0.0025f, 1, 0, 2},  // 2.5 - 0.5 = 2
  };
  for (const Case& c : cases)
    EXPECT_EQ(UnitEffectFlightTime(c.distance, c.speed, c.elapsed), c.expected)
        << c.distance << " at " << c.speed << " after " << c.elapsed;
}

TEST_F(UnitEffectsTest, MissileHoldsItsTargetAndShowsTheMiss) {
  Unit(UNIT_A);
  CGUnit_C* target = Unit(UNIT_B);
  target->m_flags |= OBJECT_INVIEW;   // on screen: its reactions queue as wound nodes
  // The victim state the last queued reaction carries, -1 for none; the queue is emptied.
  auto queuedState = [&](uint32_t* value = nullptr) {
    int64_t state = -1;
    for (ANIMQUEUENODE* n = target->m_animQueue; n; n = n->next)
      if (n->type == ANIMQUEUE_WOUND) {
        // No break here, so a later wound node overwrites an earlier one.
        state = n->woundState;
        if (value)
          *value = n->woundValue;
      }
    // The loop ends only because resolving the head takes it off the queue. Emptying it keeps one
    // case's reaction out of the next.
    while (target->m_animQueue)
      target->ResolveQueuedAnim(target->m_animQueue, 1);
    return state;
  };
  // The logged id is UNIT_B. Reason 7 is reported as 9, while 5 and 2 pass through unchanged.
  // Reason 2 is logged but queues no reaction, and 0 and 12 do neither.
  struct Case {
    uint32_t    reason;
    const char* log;     // null: nothing written
    int64_t     state;   // -1: none
  } cases[] = {
      {7, "CGGameUI::OnSpellMiss(0xF130000300000002, 9)", 2},   // no off hand: deflected
      {5, "CGGameUI::OnSpellMiss(0xF130000300000002, 5)", 2},
      {2, "CGGameUI::OnSpellMiss(0xF130000300000002, 2)", -1},
      {0, nullptr, -1},
      {12, nullptr, -1},
  };
  for (const Case& c : cases) {
    UNITMISSILELAUNCH launch = Missile(UNIT_B, 20.0f);
    launch.caster            = ClntObjMgrGetObjectPtr(UNIT_A);
    launch.hit               = 0;
    launch.missReason        = c.reason;
    UnitEffectAddMissile(launch, 0);
    ASSERT_EQ(UnitEffectMissileCount(), 1u);
    // The hold is taken at launch, before any Update, and given back on arrival.
    EXPECT_EQ(target->m_deathHoldCount, 1u);
    // Cleared after the launch, so the counts below cover the flight and arrival only.
    s_journal.clear();
    // The arrival falls between the two updates, which run 250 and 550 ms after the launch.
    AdvanceMs(250);
    Update();
    EXPECT_EQ(UnitEffectMissileCount(), 1u) << "in flight";
    AdvanceMs(300);
    Update();
    EXPECT_EQ(UnitEffectMissileCount(), 0u) << c.reason;
    EXPECT_EQ(target->m_deathHoldCount, 0u);
    if (c.log)
      EXPECT_EQ(JournalCount(c.log), 1u) << c.reason;
    // The bare name counts miss lines whatever their arguments, so a second line with another
    // reason would show.
    EXPECT_EQ(JournalCount("CGGameUI::OnSpellMiss"), c.log ? 1u : 0u) << c.reason;
    EXPECT_EQ(queuedState(), c.state) << c.reason;
  }
  // A hit wounds for 1000 ms.
  UnitEffectAddMissile(Missile(UNIT_B, 0.0f), 0);
  s_journal.clear();
  Update();
  EXPECT_EQ(UnitEffectMissileCount(), 0u) << "speed 0 arrives on the next update";
  uint32_t ms = 0;
  EXPECT_EQ(queuedState(&ms), 1) << "a wound";
  EXPECT_EQ(ms, 1000u);
}

TEST_F(UnitEffectsTest, MissilePausedWhileSwitchedOffAndVanishedTarget) {
  Unit(UNIT_B);
  UNITMISSILELAUNCH launch = Missile(0, 20.0f);
  launch.motion            = 1;
  UnitEffectAddMissile(launch, 0);
  ASSERT_EQ(UnitEffectMissileCount(), 1u);
  // Starts at a value that is neither the requested 1 nor the expected 0, so the call must have
  // written it.
  uint32_t motion = 9;
  UnitEffectMissilePosition(UnitEffectMissileAt(0), nullptr, &motion);
  EXPECT_EQ(motion, 0u) << "no ground within +5/-25: straight";

  m_show->Set("0", true, false, false);
  AdvanceMs(250);
  Update();
  C3Vector at;
  UnitEffectMissilePosition(UnitEffectMissileAt(0), &at, nullptr);
  EXPECT_FLOAT_EQ(at.x, 10.0f) << "not moved while switched off";
  // 1250 ms have now passed, well beyond the 500 ms flight, yet the missile stays because updates
  // do not move it while switched off.
  AdvanceMs(1000);
  Update();
  EXPECT_EQ(UnitEffectMissileCount(), 1u);
  m_show->Set("1", true, false, false);
  Update();
  EXPECT_EQ(UnitEffectMissileCount(), 0u) << "past its flight time: arrives at once";

  UnitEffectAddMissile(Missile(UNIT_B, 20.0f), 0);
  ASSERT_EQ(UnitEffectMissileCount(), 1u);
  // The target goes while the missile is in the air. The missile still finishes its flight, but no
  // victim state is set at the end.
  Destroy(UNIT_B);
  s_journal.clear();
  AdvanceMs(250);
  Update();
  EXPECT_EQ(UnitEffectMissileCount(), 1u) << "flies on to the last destination";
  AdvanceMs(300);
  Update();
  EXPECT_EQ(UnitEffectMissileCount(), 0u);
  EXPECT_EQ(JournalCount("CGUnit_C::SetVictimState"), 0u) << "no outcome";

  EXPECT_EQ(UnitEffectMissileCount(), 0u);
  // UNIT_A was not created in this test. An id that finds no object is refused, unlike target 0,
  // which flies to the destination.
  UnitEffectAddMissile(Missile(UNIT_A, 20.0f), 0);
  EXPECT_EQ(UnitEffectMissileCount(), 0u) << "an unknown target launches nothing";
}

// Over the sample map's hill: a straight line from ground + 0.5 to ground + 0.5 that cuts into the
// hill is lifted to 0.3 above the ground under it.
TEST_F(UnitEffectsTest, AStraightMissileStaysAboveRisingGround) {
  std::string error;
  ASSERT_TRUE(MapGenWriteSample(m_dir.Path(), &error)) << error;
  YFileRescanBaseDir();
  m_device->m_caps.m_maxTextureSize = 256;
  CWorld::renderFlags = 0;
  CMap::Initialize();
  // Ground heights are needed as soon as LoadMap and the wait for reads return. The flag is global
  // and is reset at the end.
  g_mapLoadSynchronous = 1;
  CWorld::SetFarClip(1000.0f);
  CWorld::LoadMap("Testmap", C3Vector(0.0f, 0.0f, 10.0f));
  AsyncFileReadWaitAll();
  auto ground = [](float x, float y) { return CWorld::GetHeight(x, y); };
  // The first line along x whose straight height passes more than a unit under the ground.
  C3Vector a, b;
  bool     found = false;
  // Lines are 60 units long and x stops at 340, so their far ends stay within 400. Once found is
  // set both loops stop before a and b are written again.
  for (float y = -400.0f; y <= 400.0f && !found; y += 20.0f)
    for (float x = -400.0f; x <= 340.0f && !found; x += 20.0f) {
      a = C3Vector(x, y, ground(x, y) + 0.5f);
      b = C3Vector(x + 60.0f, y, ground(x + 60.0f, y) + 0.5f);
      for (int i = 1; i < 60 && !found; ++i) {
        float f = (float)i / 60.0f;
        found   = ground(a.x + 60.0f * f, y) - (a.z + (b.z - a.z) * f) > 1.0f;
      }
    }
  ASSERT_TRUE(found) << "the sample map has a hill";
  UNITMISSILELAUNCH launch;
  launch.launch      = a;
  launch.destination = b;
  launch.speed       = 60.0f;   // a second
  launch.effect      = 4;
  UnitEffectAddMissile(launch, 0);
  ASSERT_EQ(UnitEffectMissileCount(), 1u);
  float lowest = 1e9f, lifted = 0.0f;
  // Steps the missile directly instead of through Update, so each position can be read. A false
  // return ends the loop before the node is used again.
  while (UnitEffectMissileCount()) {
    AdvanceMs(20);
    C3Vector at;
    MISSILENODE* missile = UnitEffectMissileAt(0);
    if (!MoveMissile(missile))
      break;
    UnitEffectMissilePosition(missile, &at, nullptr);
    // The line runs along x and is 60 long, so x alone gives the fraction of the way and with it
    // the height of the straight line there.
    const float f = (at.x - a.x) / 60.0f;
    lowest        = std::min(lowest, at.z - ground(at.x, at.y));
    lifted        = std::max(lifted, at.z - (a.z + (b.z - a.z) * f));
  }
  EXPECT_GE(lowest, 0.3f - 1e-3f);
  // The line lies more than 1 under the ground somewhere, so with the 0.3 clearance the lift there
  // is over 1.3. Steps of about 1.2 units can pass over that point, hence the lower bound of 0.5.
  EXPECT_GT(lifted, 0.5f) << "the ground lifted it off its line";
  // The map and the load flag are process-wide, so they are undone here before the next test.
  MapUnload();
  CMap::bActive = false;
  CMap::Shutdown();
  g_mapLoadSynchronous = 0;
  ModelCacheClear();
}

TEST_F(UnitEffectsTest, KeptAimMatchesAFreshOneWhileTheTargetMoves) {
  CGUnit_C* target = Unit(UNIT_B);
  // At speed 1 the flight takes seconds, so the missile is still flying after the six steps of 100
  // ms.
  UnitEffectAddMissile(Missile(UNIT_B, 1.0f), 0);
  ASSERT_EQ(UnitEffectMissileCount(), 1u);
  // Repeated positions let a kept aim be used again, changed ones must replace it, and the return
  // to the origin shows that an old aim does not come back wrongly.
  const C3Vector moves[] = {{0, 0, 0}, {0, 0, 0}, {3, 4, 1}, {3, 4, 1}, {-2, 7, 0}, {0, 0, 0}};
  for (const C3Vector& at : moves) {
    target->m_movement.m_position = at;
    AdvanceMs(100);
    Update();
    C3Vector start, destination;
    float    facing = 0, pitch = 0;
    UnitEffectMissileAim(UnitEffectMissileAt(0), &start, &destination, &facing, &pitch);
    const C3Vector d = destination - start;
    EXPECT_EQ(destination.x, at.x) << "homes in";
    // Compared exactly, without a tolerance: a kept aim must equal the fresh calculation bit for
    // bit.
    EXPECT_EQ(facing, MovementGetFacing(start, destination));
    EXPECT_EQ(pitch, -std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z)));
  }
}

}  // namespace
