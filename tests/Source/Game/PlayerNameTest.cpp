// Names over heads on real units: the display the unit makes once its model is ready, the render
// modes and the nameplate switch as a table, the part-flag variables and their rebuilds, the
// lift, the four world-text slots, hiding an undrawn display and resuming it, and the billboard.
#include "../Object/UnitFixture.h"
#include "NameFonts.h"

#include "Game/GameClient/PlayerName.h"
#include "Game/GameClient/WorldText.h"
#include "Ui/SmartScreenRects.h"

#include "Console/ConsoleVar.h"
#include "FrameScript/FrameScript.h"
#include "Gxu/GxuFont.h"
#include "Gxu/IGxuFont.h"
#include "Object/CreatureStats.h"
#include "Object/ObjectClient/UnitInt.h"
#include "Os/Time.h"
#include "world/queries/Queries.h"
#include "Standins/Standins.h"
#include "YMem.h"

#include <cmath>
#include <filesystem>

using namespace unittest;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

class PlayerNameTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    StartNameFonts(m_dir.Path());
    Set("UnitNameRenderMode", "3");
    for (const char* name : {"UnitNameUnitName", "UnitNameUnitGuild", "UnitNameUnitTitle", "UnitNameUnitSummonedBy"})
      Set(name, "1");
    PlayerNameSetEnabled(1);
    m_unit = CreateUnit(UNIT_A, 1);
    ASSERT_NE(m_unit, nullptr);
    Load(m_unit);
    m_display = static_cast<HPLAYERNAME>(m_unit->m_nameHandle);
    ASSERT_NE(m_display, nullptr) << "the unit made its display once its model was ready";
  }
  void TearDown() override {
    m_unit->m_creatureStats = nullptr;
    Destroy(UNIT_A);
    EXPECT_EQ(PlayerNameCount(), 0u) << "the unit's display went with it";
    EXPECT_EQ(WorldTextCount(), 0u) << "and its texts";
    WorldTextReleaseFonts();
    PlayerNameShutdown();
    FrameScript_Destroy();
    GxuFontShutdown();
    UnitTest::TearDown();
  }
  static void Set(const char* name, const char* value) {
    CVar* cv = CVarLookup(name);
    ASSERT_NE(cv, nullptr) << name;
    cv->Set(value, true, false, false);
  }
  // One draw of the unit's model at a head position (relative to the camera).
  void Draw(const C3Vector& at = C3Vector(0.0f, 0.0f, 0.0f)) {
    C34Matrix bone;
    bone.d0 = at.x, bone.d1 = at.y, bone.d2 = at.z;
    PlayerNameGeosetCallback(m_unit->m_model, bone, m_display);
  }
  // The batches drawn since the last call.
  uint32_t Batches() {
    m_device->ScenePresent(0);
    return m_device->PerfCounterGet(GxPerf_Batches);
  }
  // A creature record whose sub name gives the name text a second part.
  void GiveTitle() {
    testpeer::CreatureRecord r;
    r.names   = {"Boar", "", "", ""};
    r.subName = "Tame";
    testpeer::Bytes bytes = testpeer::CreatureBytes(r);
    CDataStore      s;
    s.PutData(bytes.data(), (uint32_t)bytes.size());
    s.Finalize();
    ASSERT_TRUE(m_stats.Read(&s));
    m_unit->m_creatureStats = &m_stats;
  }

  CGUnit_C*       m_unit    = nullptr;
  HPLAYERNAME     m_display = nullptr;
  CreatureStats_C m_stats;
};

TEST_F(PlayerNameTest, TheDisplayHangsOnTheHeadBoneWithTheDefaultsUntilDrawn) {
  EXPECT_NE(m_display->m_geosetId, -1);
  EXPECT_EQ(m_display->m_unitPtr, m_unit);
  EXPECT_EQ(m_display->m_color.Packed(), PLAYERNAME_DEFAULT_COLOR);
  EXPECT_EQ(m_display->m_flags, PLAYERNAME_FLAG_TEXT | PLAYERNAME_FLAG_COLOR);
  Draw(C3Vector(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(m_display->m_flags, PLAYERNAME_FLAG_SHOWN);
  EXPECT_NE(m_display->m_nameString, nullptr);
  EXPECT_FLOAT_EQ(m_display->m_lift, 0.2f) << "one part: the name";
  EXPECT_EQ(m_display->m_position, C3Vector(1.0f, 2.0f, 3.0f));
  EXPECT_NE(m_display->m_color.Packed(), PLAYERNAME_DEFAULT_COLOR) << "the unit's reaction colour";
  EXPECT_EQ(m_display->m_nameString->m_color, m_display->m_color);
  EXPECT_EQ(PlayerNameGetRenderMode(), 3u);
}

// The modes and the nameplate switch: whether the name draws, and what the shown flag keeps when
// the mode is out of range (4, -1) or the names are off.
TEST_F(PlayerNameTest, ModesAndTheNameplateSwitchDecideWhetherTheNameDraws) {
  struct Row {
    const char* mode;
    int         enabled;
    bool        shown;    // flag 8 after the draw
    bool        drawn;    // the name string was drawn
  };
  const Row rows[] = {
      {"3", 1, true, true},   {"4", 1, true, false},  {"-1", 1, true, false}, {"2", 1, false, false},
      {"4", 1, false, false}, {"3", 0, false, false}, {"3", 1, true, true},   {"0", 1, false, false},
      {"1", 1, false, false},
  };
  for (const Row& row : rows) {
    Batches();
    Set("UnitNameRenderMode", row.mode);
    PlayerNameSetEnabled(row.enabled);
    Draw();
    EXPECT_EQ((m_display->m_flags & PLAYERNAME_FLAG_SHOWN) != 0, row.shown) << row.mode << " " << row.enabled;
    EXPECT_EQ(Batches() != 0, row.drawn) << row.mode << " " << row.enabled;
  }
}

// Whose name shows: creatures only as the target below mode 3, other players from mode 2, the
// local player's own only with "UnitNameRenderOwn".
TEST_F(PlayerNameTest, PlayersShowFromModeTwoAndTheLocalPlayerOnlyWhenAsked) {
  CVarRegister("UnitNameRenderOwn", "", 0, "0", nullptr, 1, false, nullptr);
  CGUnit_C* self  = CreatePlayer(PLAYER);
  CGUnit_C* other = CreatePlayer(OTHER, {}, 0);
  ASSERT_NE(self, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(ClntObjMgrGetActivePlayer(), PLAYER);
  struct Row {
    CGUnit_C*   unit;
    uint32_t    mode;
    const char* own;
    int         shown;
  };
  const Row rows[] = {
      {m_unit, 1, "0", 0}, {m_unit, 2, "0", 0}, {m_unit, 3, "0", 1}, {other, 0, "0", 0}, {other, 1, "0", 0},
      {other, 2, "0", 1},  {other, 3, "0", 1},  {other, 4, "0", 0},  {self, 3, "0", 0},  {self, 3, "1", 1},
      {self, 1, "1", 0},
  };
  for (const Row& row : rows) {
    Set("UnitNameRenderOwn", row.own);
    EXPECT_EQ(row.unit->IsNameShown(row.mode), row.shown) << row.unit->GetGUID() << " mode " << row.mode;
  }
  Destroy(OTHER);
  Destroy(PLAYER);
}

TEST_F(PlayerNameTest, APartFlagChangeRebuildsEveryDisplayOnceAndTheLiftCountsTheParts) {
  GiveTitle();
  Draw();
  EXPECT_FLOAT_EQ(m_display->m_lift, 0.4f) << "name and title";
  EXPECT_EQ(m_display->m_flags & PLAYERNAME_FLAG_TEXT, 0u);

  Set("UnitNameUnitGuild", "0");
  EXPECT_EQ(PlayerNameGetPartFlags(1) & PLAYERNAME_PART_GUILD, 0u);
  EXPECT_NE(m_display->m_flags & PLAYERNAME_FLAG_TEXT, 0u) << "a rebuild";
  Draw();
  Set("UnitNameUnitGuild", "0");
  EXPECT_EQ(m_display->m_flags & PLAYERNAME_FLAG_TEXT, 0u) << "no change, no rebuild";
  EXPECT_EQ(PlayerNameGetPartFlags(0), 0xFFFFFFFFu) << "the player's own word is apart";

  Set("UnitNameUnitTitle", "0");
  Draw();
  EXPECT_FLOAT_EQ(m_display->m_lift, 0.2f);
  Set("UnitNameUnitName", "0");
  Draw();
  EXPECT_EQ(m_display->m_nameString, nullptr) << "an empty text has no string";
  EXPECT_FLOAT_EQ(m_display->m_lift, 0.0f);
}

// Four slots: a fifth text is dropped; a slot frees as soon as its text is done.
TEST_F(PlayerNameTest, FourWorldTextsAtMostAndADoneOneFreesItsSlot) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(PlayerNameAddWorldText(m_display, 0, "12", nullptr), nullptr) << i;
  EXPECT_EQ(PlayerNameAddWorldText(m_display, 0, "13", nullptr), nullptr) << "dropped";
  EXPECT_EQ(WorldTextCount(), 4u);
  EXPECT_EQ(PlayerNameAddWorldText(nullptr, 0, "12", nullptr), nullptr);

  Draw();   // lays the texts out
  AdvanceMs(801);
  Draw();
  EXPECT_EQ(WorldTextCount(), 0u) << "all done after 800 ms";
  EXPECT_NE(PlayerNameAddWorldText(m_display, 5, "XP", nullptr), nullptr);
}

// A display not drawn in a frame hides its texts; drawn again, they resume advanced by the pause.
TEST_F(PlayerNameTest, AnUndrawnDisplayHidesItsTextsAndResumesByThePause) {
  HWORLDTEXT t = PlayerNameAddWorldText(m_display, 5, "XP", nullptr);
  ASSERT_NE(t, nullptr);
  PlayerNameNextFrame();
  Draw();
  PlayerNameHideUndrawn();
  EXPECT_EQ(t->m_hidden, 0u);
  AdvanceMs(100);
  PlayerNameNextFrame();
  Draw();
  PlayerNameHideUndrawn();
  EXPECT_EQ(t->m_elapsed, 100u);

  PlayerNameNextFrame();   // not drawn
  PlayerNameHideUndrawn();
  EXPECT_NE(t->m_hidden, 0u);
  EXPECT_NE(m_display->m_flags & PLAYERNAME_FLAG_HIDDEN, 0u);
  Batches();
  PlayerNameRenderAll();
  EXPECT_EQ(Batches(), 0u) << "hidden texts draw nothing";
  AdvanceMs(400);
  PlayerNameNextFrame();
  Draw();
  EXPECT_EQ(t->m_hidden, 0u);
  EXPECT_EQ(t->m_elapsed, 500u) << "advanced by the whole pause";
}

// After the first frames have laid the name and the texts out, a frame allocates nothing.
TEST_F(PlayerNameTest, AFrameAfterTheLayoutAllocatesNothing) {
  for (uint32_t type : {0u, 1u, 4u, 5u})
    ASSERT_NE(PlayerNameAddWorldText(m_display, type, "321", nullptr), nullptr);
  auto frame = [&] {
    AdvanceMs(16);
    SmartScreenRectsReset();   // as the world frame does at the start of each frame
    PlayerNameNextFrame();
    Draw(C3Vector(0.0f, 0.0f, 1.0f));
    PlayerNameHideUndrawn();
    PlayerNameRenderAll();
  };
  for (int i = 0; i < 3; ++i)
    frame();
  // Stand-ins record their calls as strings: not while counting.
  StandinsSetJournal(nullptr, nullptr);
  uint64_t allocs = 0, frees = 0, allocsAfter = 0, freesAfter = 0;
  YMemGetCallCounts(&allocs, &frees);
  for (int i = 0; i < 20; ++i)
    frame();
  YMemGetCallCounts(&allocsAfter, &freesAfter);
  StandinsSetJournal(Journal, nullptr);
  EXPECT_EQ(allocsAfter - allocs, 0u);
  EXPECT_EQ(freesAfter - frees, 0u);
  EXPECT_EQ(WorldTextCount(), 4u);
}

// A new body (another display's model) drops the display; the unit makes a new one on the new
// model once it is ready, and the old model's geoset goes with the old display.
TEST_F(PlayerNameTest, ANewModelGetsANewDisplay) {
  m_unit->m_unit->words[UF_DISPLAYID] = 4;
  m_unit->RefreshDisplay();
  EXPECT_EQ(m_unit->m_nameHandle, nullptr);
  EXPECT_EQ(PlayerNameCount(), 0u);
  Load(m_unit);
  m_display = static_cast<HPLAYERNAME>(m_unit->m_nameHandle);
  ASSERT_NE(m_display, nullptr);
  EXPECT_EQ(m_display->m_model, m_unit->m_model);
  EXPECT_NE(m_display->m_geosetId, -1);
  PlayerNameSetPivot(m_display, C3Vector(0.0f, 0.0f, 2.0f));
  Draw();
  EXPECT_NE(m_display->m_flags & PLAYERNAME_FLAG_SHOWN, 0u);
}

// Without a geoset (a model not ready yet) nothing draws and the pivot is ignored.
TEST_F(PlayerNameTest, ADisplayWithoutAGeosetIsNeverDrawn) {
  CGUnit_C* unit = CreateUnit(UNIT_B, 4);
  ASSERT_NE(unit, nullptr);
  HPLAYERNAME early = PlayerNameCreate(unit);   // its model is still loading
  ASSERT_NE(early, nullptr);
  EXPECT_EQ(early->m_geosetId, -1);
  PlayerNameSetPivot(early, C3Vector(0.0f, 0.0f, 5.0f));
  EXPECT_NE(PlayerNameAddWorldText(early, 0, "1", nullptr), nullptr);
  PlayerNameRelease(early);
  Load(unit);
  Destroy(UNIT_B);
  PlayerNameSetPivot(nullptr, C3Vector(0.0f, 0.0f, 0.0f));
  PlayerNameUpdateText(nullptr);
}

// The billboard faces along the view; a camera looking straight down keeps the last valid first
// row instead of normalising a zero vector.
TEST_F(PlayerNameTest, TheBillboardStaysFiniteLookingStraightDown) {
  struct Row {
    C3Vector forward;
    C3Vector first;
  };
  const Row rows[] = {
      {C3Vector(1.0f, 0.0f, 0.0f), C3Vector(0.0f, -1.0f, 0.0f)},
      {C3Vector(0.0f, 0.0f, -1.0f), C3Vector(0.0f, -1.0f, 0.0f)},
      {C3Vector(1e-8f, 0.0f, -1.0f), C3Vector(0.0f, -1.0f, 0.0f)},
      {C3Vector(0.0f, 2.0f, 0.0f), C3Vector(1.0f, 0.0f, 0.0f)},
  };
  C3Vector last(1.0f, 0.0f, 0.0f);
  for (const Row& row : rows) {
    C44Matrix m;
    PlayerNameBillboard(row.forward, &last, &m);
    EXPECT_EQ(C3Vector(m.a0, m.a1, m.a2), row.first) << row.forward.x << " " << row.forward.z;
    float len = std::sqrt(row.forward.x * row.forward.x + row.forward.y * row.forward.y +
                          row.forward.z * row.forward.z);
    EXPECT_NEAR(m.c2, row.forward.z / len, 1e-6f);
    for (float v : {m.a0, m.a1, m.a2, m.b0, m.b1, m.b2, m.c0, m.c1, m.c2})
      EXPECT_TRUE(std::isfinite(v));
    // The second row is the first crossed with the third: unit length, at right angles.
    EXPECT_NEAR(m.b0 * m.b0 + m.b1 * m.b1 + m.b2 * m.b2, 1.0f, 1e-5f);
  }
  C3Vector fresh(1.0f, 0.0f, 0.0f);
  C44Matrix m;
  PlayerNameBillboard(C3Vector(0.0f, 0.0f, -1.0f), &fresh, &m);
  EXPECT_EQ(C3Vector(m.a0, m.a1, m.a2), C3Vector(1.0f, 0.0f, 0.0f)) << "the initial row";
}

}  // namespace
