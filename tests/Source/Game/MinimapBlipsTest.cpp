// The minimap's party and pet blips, with the active player in the world.
#include "Game/GameClient/Minimap.h"

#include "Source/DB/CacheAnswers.h"
#include "Source/WorldFixture.h"
#include "tests/Source/Ui/PartyTestSlots.h"
#include "world/queries/Queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Places party members around the active player and checks which of them become map blips, which
// become edge arrows and which stay hidden. The table below answers false to the world queries,
// which keeps the player outdoors. The test first runs MinimapUpdate for the player's position,
// then fills party slots through Member, and last calls MinimapUpdateBlips. The party slots and
// the name cache are global, so the fixture clears both before and after a test.
const MINIMAPWORLDQUERIES kOutdoors = {
    [](CMapEntity*, uint32_t*, uint32_t*, uint32_t*) { return false; },
    [](CMapEntity*, NQuillan::C44Matrix*, NQuillan::C44Matrix*) { return false; },
    [](CMapEntity*, const char**) { return false; },
    [](CMapEntity*, const NQuillan::CAaBox&, CWorldMinimapQuadList*) { return false; },
};

class MinimapBlipsTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    g_nameCache.Clear();
    MinimapSetWorldQueries(&kOutdoors);
    PartyTestClear();
  }
  void TearDown() override {
    MinimapSetWorldQueries(nullptr);
    PartyTestClear();
    g_nameCache.Clear();
    WorldTest::TearDown();
  }
  void Member(uint32_t slot, uint64_t guid, uint32_t map, float x, float y) {
    CGPartyMemberInfo& m = *PartyTestPlace(slot, guid);
    m.mapId = map, m.x = x, m.y = y;
  }
};

TEST_F(MinimapBlipsTest, PartyMembersByContinentAndRange) {
  Enter(0);
  CreatePlayer(10.0f, 20.0f, 3.0f, 0.0f);
  std::vector<MinimapQuadData> quads(MAX_QUADDATA);
  MinimapIndoorState           state = {};
  NQuillan::C2Vector           center;
  float                        radius = 0;
  MinimapUpdate(nullptr, 0, NQuillan::C3Vector(10.0f, 20.0f, 3.0f), &center, &radius, quads.data(), &state);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The player stands at (10, 20), so this member is 20 units away and slot 3 is 500. Both results
  // hold at either end of the zoom range: 20 is under 0.8 x 66.67 and 500 is over 0.8 x 233.33.
  Member(0, 0x100, 0, 30.0f, 20.0f);    // near
  Member(1, 0x101, 1, 30.0f, 20.0f);    // another continent
  Member(2, 0x102, 0, nan, 20.0f);      // a position that is no position
  Member(3, 0x103, 0, 10.0f, 520.0f);   // beyond 0.8 of the radius
  EXPECT_EQ(cachetest::Handle(SMSG_NAME_QUERY_RESPONSE, testpeer::NameAnswer(0x100, "Ann")), 1);
  MinimapPartyInfo blips[MINIMAP_NUM_BLIPS] = {};
  // Stale values go in first, so a field that the update leaves alone can be told from one it
  // writes.
  for (MinimapPartyInfo& b : blips)
    strcpy(b.name, "Old"), b.onMap = b.distant = 1;
  MinimapUpdateBlips(blips);

  EXPECT_EQ(blips[0].guid, 0x100u);
  EXPECT_STREQ(blips[0].name, "Ann");
  EXPECT_EQ(blips[0].onMap, 1);
  EXPECT_EQ(blips[0].distant, 0);
  EXPECT_EQ(blips[0].x, 30.0f);
  // Slot 4 never got a member, so an empty slot must be hidden like the two rejected ones.
  for (uint32_t i : {1u, 2u, 4u}) {
    EXPECT_EQ(blips[i].onMap, 0) << i;
    EXPECT_EQ(blips[i].distant, 0) << i;
    EXPECT_STREQ(blips[i].name, "Old") << i << ": a hidden blip keeps its name";
  }
  EXPECT_EQ(blips[3].onMap, 0);
  EXPECT_EQ(blips[3].distant, 1);
  // The offset is (10 - 10, 520 - 20) = (0, 500), and its direction is pi / 2.
  EXPECT_FLOAT_EQ(blips[3].angle, (float)M_PI_2) << "its arrow faces it, due north of the player";
  EXPECT_STREQ(blips[3].name, "") << "an uncached name is empty and not asked for";
  EXPECT_EQ(g_nameCache.Entry(0x103), nullptr) << "no query is pending for it";
}

}  // namespace
