// The world frame while a spell waits for a target: what the pick lets through, the cursor over
// terrain and objects, and the ground cursor drawn at the point. Also what the cursor holds.
#include "../Magic/MagicClient/SpellCastFixture.h"
#include "Source/WorldFrameScope.h"
#include "../WorldClient/ShadowTrace.h"

#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Model/Model.h"
#include "Services/Texture.h"
#include "Ui/CGCamera.h"
#include "Ui/CGWorldFrame.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace spellcast;

namespace {

constexpr int32_t ANY_UNIT   = 400;   // wants 0x0002, 0..30 yards
constexpr int32_t NOT_SELF   = 401;   // wants 0x0002, attribute-ex 0x80000
constexpr int32_t DEAD_UNIT  = 402;   // wants 0x0402
constexpr int32_t BOTH_SIDES = 403;   // wants 0x0180
constexpr int32_t POINTS     = 405;   // wants 0x0040, radius row 1
constexpr int32_t WIDE       = 406;   // wants 0x0040, radius row 2 (beyond the cap)
constexpr int32_t A_GAMEOBJ  = 407;   // implicit target 23
constexpr int32_t AN_ITEM    = 408;   // wants 0x0010
constexpr int32_t A_TEXT     = 409;   // wants 0x2000
constexpr int32_t NOWHERE    = 410;   // wants 0x0004, which nothing fills

constexpr uint64_t NEUTRAL = 0xF130000300000005ull;
constexpr uint64_t FAR_FOE = 0xF130000300000006ull;

constexpr uint32_t UNITS_ALIVE = HIT_TEST_UNITS | HIT_TEST_PLAYERS | HIT_TEST_ALIVE;

std::vector<std::string> Calls(const std::string& prefix) {
  std::vector<std::string> out;
  for (const std::string& line : s_journal)
    if (line.compare(0, prefix.size(), prefix) == 0)
      out.push_back(line);
  return out;
}

class WorldFrameTargetingTest : public SpellCastTest {
protected:
  void SetUp() override {
    SpellCastTest::SetUp();
    ConsoleCommandInitialize();
    CVarInitialize("Config.qtf");
    CGCamera::RegisterCVars();
    auto wants = [](int64_t flags, int32_t radius = 0) {
      return [flags, radius](DbcRow& r) {
        r.Int("AttributesExB", flags).Int("RangeIndex", RANGE_30).Int("EffectRadiusIndex", 0, radius);
      };
    };
    Spells({{ANY_UNIT, wants(0x0002)},
            {NOT_SELF, [](DbcRow& r) { r.Int("AttributesExB", 0x0002).Int("AttributesEx", 0x80000).Int("RangeIndex", RANGE_30); }},
            {DEAD_UNIT, wants(0x0402)},
            {BOTH_SIDES, wants(0x0180)},
            {POINTS, wants(0x0040, 1)},
            {WIDE, wants(0x0040, 2)},
            {A_GAMEOBJ, [](DbcRow& r) { r.Int("ImplicitTargetA", 0, 23); }},
            {AN_ITEM, wants(0x0010)},
            {A_TEXT, wants(0x2000)},
            {NOWHERE, wants(0x0004)}});
    DbcWriter radii = Writer("SpellRadius.dbc");
    radii.AddRow().Int("ID", 1).Float("Radius", 4.0f);
    radii.AddRow().Int("ID", 2).Float("Radius", 25.0f);
    PutTable("SpellRadius.dbc", &g_spellRadiusDB, radii);
    m_world = std::make_unique<WorldFrameScope>(false);
    Frame()->m_camera->m_position = C3Vector(0.0f);
  }
  void TearDown() override {
    Frame()->ReleaseRecords();
    for (auto& [o, own] : m_dressed) {
      HandleClose(o->m_model);
      o->m_model = own;
    }
    m_world.reset();
    CVarDestroy();
    ConsoleCommandDestroy();
    SpellCastTest::TearDown();
  }
  CGWorldFrame* Frame() const { return m_world->m_frame; }
  void Wait(int32_t spell) {
    Spell_C_ResetCastingState();
    CGGameUI::ClearTarget(false);
    ASSERT_TRUE(Spell_C_CastSpell(spell, nullptr)) << spell;
    ASSERT_EQ(Spell_C_GetTargetingSpell(), spell);
  }
  // A spell that wants an enemy waits only after it took a friend: the current target, a unit
  // both assistable and attackable, fills the friendly wish and the hostile one is left.
  void WaitForEnemy() {
    Spell_C_ResetCastingState();
    if (!ClntObjMgrGetObjectPtr(NEUTRAL))
      ASSERT_TRUE(Unit(NEUTRAL, 99, 100, C3Vector(0.0f, 5.0f, 0.0f)));
    CGGameUI::Target(NEUTRAL);
    ASSERT_TRUE(Spell_C_CastSpell(BOTH_SIDES, nullptr));
    ASSERT_EQ(Spell_C_GetTargetingFlags(), TARGET_FLAG_UNIT_ENEMY);
  }
  // A unit (or the player) with a unit box at x along the pick ray, drawn this frame.
  CGObject_C* Place(CGObject_C* o, float x) {
    static_cast<CGUnit_C*>(o)->GetMovement()->m_position = C3Vector(x, 0.0f, -0.5f);
    // A unit box in place of the unit's own model, which loads in the background.
    bool dressed = false;
    for (auto& entry : m_dressed)
      dressed = dressed || entry.first == o;
    if (!dressed) {
      m_dressed.emplace_back(o, o->m_model);
      o->m_model = ModelCreateBoxModel(NQuillan::CAaBox(C3Vector(-0.5f), C3Vector(0.5f)), nullptr, 0);
    }
    NQuillan::C34Matrix world;
    o->GetWorldMatrix(&world);
    ModelSetWorldTransform(o->m_model, world, 1.0f, C3Vector(0.0f), C3Vector(0.0f));
    Frame()->AddModelRecord(o, o->m_model);
    return o;
  }
  uint64_t PickWithTheSpellsFilter() {
    CGWorldFramePick pick{0, C3Vector(0.0f), INFINITY};
    uint32_t         filter = Frame()->GetHitFilter();
    uint32_t         answer = Frame()->HitTestSegment(C3Vector(0.0f), C3Vector(100.0f, 0.0f, 0.0f), filter, &pick);
    Frame()->ReleaseRecords();
    return answer == 2 ? pick.guid : 0;
  }

  std::unique_ptr<WorldFrameScope> m_world;
  std::vector<std::pair<CGObject_C*, HMODEL>> m_dressed;   // and the model it had
};

TEST_F(WorldFrameTargetingTest, TheHitFilterIsWhatTheWaitingSpellWants) {
  EXPECT_EQ(Frame()->GetHitFilter(), HIT_TEST_GAMEOBJECTS | HIT_TEST_UNITS | HIT_TEST_PLAYERS) << "no spell";
  struct ROW {
    int32_t  spell;
    uint32_t filter;
  } rows[] = {
      {ANY_UNIT, UNITS_ALIVE | HIT_TEST_ACTIVEPLAYER},
      {NOT_SELF, UNITS_ALIVE},
      // The dead wish also counts as each of the three sides.
      {DEAD_UNIT, HIT_TEST_UNITS | HIT_TEST_PLAYERS | HIT_TEST_ACTIVEPLAYER | HIT_TEST_HELPPVP | HIT_TEST_ASSIST |
                      HIT_TEST_ATTACK | HIT_TEST_DEAD},
      {POINTS, HIT_TEST_TERRAIN},
      {A_GAMEOBJ, HIT_TEST_GAMEOBJECTS},
      {AN_ITEM, HIT_TEST_NOTHING},
      {A_TEXT, HIT_TEST_NOTHING},
      {NOWHERE, HIT_TEST_NOTHING},
  };
  for (const ROW& r : rows) {
    Wait(r.spell);
    EXPECT_EQ(Frame()->GetHitFilter(), r.filter) << r.spell;
  }
  WaitForEnemy();
  EXPECT_EQ(Frame()->GetHitFilter(), UNITS_ALIVE | HIT_TEST_ATTACK);
}

// One ray through the player at 5, a friendly unit at 10 and a hostile one at 20.
TEST_F(WorldFrameTargetingTest, ThePickTakesOnlyWhatTheSpellAccepts) {
  CGUnit_C* friendly = Unit(UNIT_A, FACTION_FRIENDLY);
  CGUnit_C* hostile  = Unit(UNIT_B, FACTION_HOSTILE);
  ASSERT_TRUE(friendly && hostile);
  struct ROW {
    int32_t     spell;
    uint64_t    picked;
    const char* why;
  } rows[] = {{ANY_UNIT, PLAYER, "the player may be the target"},
              {NOT_SELF, UNIT_A, "never the caster"},
              {BOTH_SIDES, UNIT_B, "the friend in front is passed by"},
              {DEAD_UNIT, 0, "nobody is dead"},
              {POINTS, 0, "a point spell picks no unit"}};
  for (const ROW& r : rows) {
    if (r.spell == BOTH_SIDES)
      WaitForEnemy();
    else
      Wait(r.spell);
    Place(player, 5.0f);
    Place(friendly, 10.0f);
    Place(hostile, 20.0f);
    EXPECT_EQ(PickWithTheSpellsFilter(), r.picked) << r.why;
  }
}

TEST_F(WorldFrameTargetingTest, TheTerrainCursorShowsRangeAndTheCappedRadius) {
  struct ROW {
    int32_t  spell;
    float    x;
    int32_t  state;
    float    radius;
    int32_t  cursor;
  } rows[] = {{POINTS, 10.0f, GROUNDCURSOR_VALID, 4.0f, CURSOR_CAST},
              {WIDE, 10.0f, GROUNDCURSOR_VALID, 20.0f, CURSOR_CAST},
              {POINTS, 30.0f, GROUNDCURSOR_VALID, 4.0f, CURSOR_CAST},
              {POINTS, 30.5f, GROUNDCURSOR_INVALID, 0.0f, CURSOR_UNABLECAST}};
  for (const ROW& r : rows) {
    Wait(r.spell);
    CGWorldFrame::s_groundCursorState = GROUNDCURSOR_NONE;
    CGWorldFramePick pick{0, C3Vector(r.x, 0.0f, 0.0f), r.x};
    Frame()->UpdateTerrainCursor(pick);
    EXPECT_EQ(CGWorldFrame::s_groundCursorState, r.state) << r.spell << " at " << r.x;
    EXPECT_FLOAT_EQ(CGWorldFrame::s_groundCursorRadius, r.radius) << r.spell << " at " << r.x;
    EXPECT_EQ(CGCursor::GetCursorType(), r.cursor) << r.spell << " at " << r.x;
    EXPECT_FLOAT_EQ(CGWorldFrame::s_groundCursorPoint.x, r.x);
  }
  // A unit spell over the ground: no ground cursor, and the reset leaves a waiting spell's cursor.
  Wait(ANY_UNIT);
  CGWorldFrame::s_groundCursorState = GROUNDCURSOR_NONE;
  Frame()->UpdateTerrainCursor(CGWorldFramePick{0, C3Vector(10.0f, 0.0f, 0.0f), 10.0f});
  EXPECT_EQ(CGWorldFrame::s_groundCursorState, GROUNDCURSOR_NONE);
  EXPECT_EQ(CGCursor::GetCursorType(), CURSOR_UNABLECAST);
  // Leaving the frame takes the ground cursor away.
  Wait(POINTS);
  Frame()->UpdateTerrainCursor(CGWorldFramePick{0, C3Vector(10.0f, 0.0f, 0.0f), 10.0f});
  Frame()->OnLeave();
  EXPECT_EQ(CGWorldFrame::s_groundCursorState, GROUNDCURSOR_NONE);
}

TEST_F(WorldFrameTargetingTest, TheObjectCursorSaysWhetherTheSpellTakesIt) {
  ASSERT_TRUE(Unit(UNIT_A, FACTION_FRIENDLY, 100, C3Vector(10, 0, 0)));
  ASSERT_TRUE(Unit(UNIT_B, FACTION_HOSTILE, 100, C3Vector(10, 0, 0)));
  ASSERT_TRUE(Unit(FAR_FOE, FACTION_HOSTILE, 100, C3Vector(40, 0, 0)));
  WaitForEnemy();
  struct ROW {
    uint64_t guid;
    int32_t  cursor;
  } rows[] = {{UNIT_B, CURSOR_CAST}, {UNIT_A, CURSOR_UNABLECAST}, {FAR_FOE, CURSOR_UNABLECAST}};
  for (const ROW& r : rows) {
    Frame()->UpdateObjectCursor(CGWorldFramePick{r.guid, C3Vector(0.0f), 1.0f}, 0.4f, 0.3f);
    EXPECT_EQ(CGCursor::GetCursorType(), r.cursor) << std::hex << r.guid;
    EXPECT_EQ(Frame()->m_cursorObject, r.guid) << "the game UI hears of it either way";
  }
}

// The decal lies on the ground at the point; a radius of 0 gets the smallest one.
TEST_F(WorldFrameTargetingTest, TheGroundCursorIsProjectedAtThePoint) {
  CTexture* kept[2] = {CGWorldFrame::s_spellShadowTexture[0], CGWorldFrame::s_spellShadowTexture[1]};
  for (CTexture*& t : CGWorldFrame::s_spellShadowTexture)
    t = TextureCreateSolid(NQuillan::CImVector(0xFFFFFFFFu), nullptr);
  struct ROW {
    int32_t state;
    float   radius, half;
  } rows[] = {{GROUNDCURSOR_VALID, 4.0f, 4.0f}, {GROUNDCURSOR_INVALID, 0.0f, GROUNDCURSOR_DEFAULT_RADIUS}};
  ShadowTraceScope trace(s_journal);
  for (const ROW& r : rows) {
    CGWorldFrame::s_groundCursorState  = r.state;
    CGWorldFrame::s_groundCursorPoint  = C3Vector(10.0f, 20.0f, 7.0f);
    CGWorldFrame::s_groundCursorRadius = r.radius;
    s_journal.clear();
    Frame()->RenderGroundCursor();
    std::vector<std::string> calls = Calls("ShadowProjectTexture");
    ASSERT_EQ(calls.size(), 1u) << r.state;
    float    box[6];
    int      matrix = 1;
    unsigned color  = 0;
    ASSERT_EQ(sscanf(calls[0].c_str(), "ShadowProjectTexture(%g, %g, %g, %g, %g, %g, %d, 0x%X", &box[0], &box[1],
                     &box[2], &box[3], &box[4], &box[5], &matrix, &color),
              8);
    // No map: the ground stands at 0.
    EXPECT_NEAR(box[0], 10.0f - r.half, 1e-4f);
    EXPECT_NEAR(box[4], 20.0f + r.half, 1e-4f);
    EXPECT_NEAR(box[2], -2.0f, 1e-4f);
    EXPECT_NEAR(box[5], 2.0f, 1e-4f);
    EXPECT_EQ(matrix, 0) << "no texture matrix";
    EXPECT_EQ(color, 0xFFFFFFFFu);
  }
  // A non-finite point draws nothing.
  CGWorldFrame::s_groundCursorPoint = C3Vector(NAN, 0.0f, 0.0f);
  s_journal.clear();
  Frame()->RenderGroundCursor();
  EXPECT_TRUE(Calls("ShadowProjectTexture").empty());
  for (int i = 0; i < 2; ++i) {
    HandleClose(CGWorldFrame::s_spellShadowTexture[i]);
    CGWorldFrame::s_spellShadowTexture[i] = kept[i];
  }
  CGWorldFrame::s_groundCursorState = GROUNDCURSOR_NONE;
}

// An item's icon by display id: a row shows it on the quad, no row or id 0 drops it; the game
// interface drops an item through ClearIcon, after which money may be taken again.
TEST_F(WorldFrameTargetingTest, AnItemOnTheCursorUntilItIsDropped) {
  DbcWriter items = Writer("ItemDisplayInfo.dbc");
  items.AddRow().Int("ID", 7).String("InventoryIcon", "INV_Sword_04");
  PutTable("ItemDisplayInfo.dbc", &g_itemDisplayInfoDB, items);
  CGCursor::SetItemById(7);
  EXPECT_EQ(CGCursor::GetGrabState(), CURSORGRAB_ITEM);
  EXPECT_NE(CGCursor::GetGrabModel(), nullptr) << "the quad is made on first use";
  EXPECT_EQ(CGCursor::SetMoneyIcon(50), 0) << "refused while the item is held";
  CGCursor::ClearIcon();
  EXPECT_EQ(CGCursor::GetGrabState(), CURSORGRAB_NONE);
  EXPECT_EQ(CGCursor::SetMoneyIcon(50), 1);
  CGCursor::ClearMoney();
  for (uint32_t id : {0u, 8u}) {
    CGCursor::SetItemById(7);
    CGCursor::SetItemById(id);
    EXPECT_EQ(CGCursor::GetGrabState(), CURSORGRAB_NONE) << id;
  }
}

}  // namespace
