/*
 * Feeds hand-built zone map and NPC check messages to their handlers and reads the outcome back
 * through the zone queries, the return values and the reported messages. ZoneDebugTest works on an
 * object manager, since ZoneDebugSameZone compares a point with the active player's position and
 * the NPC check looks up a mirrored object. Reports reach the tests through a callback that fills
 * the static s_messages, which is cleared before each test and again wherever a test counts
 * afresh. The last fixture checks that start-up installs the zone test in the world's hooks and
 * that shut-down removes it.
 */
#include "../ObjectMgrClient/ObjMgrFixture.h"
#include "../QorServices/ServicesFixture.h"

#include "Game/GameClient/ZoneDebug.h"
#include "WorldClient/WorldHooks.h"

#include <algorithm>

using namespace objtest;
using ZoneRun = testpeer::ObjUpdateBuilder::ZoneRun;

namespace {

constexpr uint64_t PLAYER = 0x07;
constexpr uint64_t UNIT   = 0xF130000200000009ull;

class ZoneDebugTest : public ObjMgrTest {
protected:
  void SetUp() override {
    ObjMgrTest::SetUp();
    // The callback is a lambda without captures, so it can reach the message list only because
    // that is static.
    SysMessageSetCallback([](const char* text, int32_t) { s_messages.push_back(text); });
    s_messages.clear();
  }
  void TearDown() override {
    // Taken out before the base fixture shuts down, so messages from its teardown are not
    // recorded.
    SysMessageSetCallback(nullptr);
    ObjMgrTest::TearDown();
  }
  // Plays the network's part: packs the body, finalizes the store for reading and passes it to the
  // handler, whose result is returned.
  static int Message(const testpeer::Bytes& body, int (*handler)(void*, uint32_t, uint32_t, CDataStore*),
                     bool* wholeRead = nullptr) {
    CDataStore msg;
    if (!body.empty())
      msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    int result = handler(nullptr, 0, 0, &msg);
    if (wholeRead)
      *wholeRead = msg.IsRead();
    return result;
  }
  static void PlayerAt(float x, float y) {
    testpeer::MoveRecord move;
    move.pos[0] = x;
    move.pos[1] = y;
    ObjUpdateBuilder b;
    b.Create(PLAYER, ID_PLAYER, ObjUpdateBuilder::CreateFields(PLAYER, ID_PLAYER), 1, move);
    ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  }
  // Reports whose text begins with the prefix (the manager adds its own messages too).
  static size_t Reports(const std::string& prefix) {
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return (size_t)std::count_if(s_messages.begin(), s_messages.end(),
                                 [&](const std::string& m) { return m.rfind(prefix, 0) == 0; });
  }
  static inline std::vector<std::string> s_messages;
};

TEST_F(ZoneDebugTest, OneRunIsOneZoneEverywhere) {
  PlayerAt(5000, -3000);
  // The map has 256 x 256 cells, so a single run of 65536 fills it.
  EXPECT_EQ(Message(ObjUpdateBuilder::ZoneIdMap({{5, 65536}}), ZoneDebugHandleMessage), 1);
  EXPECT_EQ(ZoneDebugZoneAt(0, 0), 5u);
  EXPECT_EQ(ZoneDebugZoneAt(255, 255), 5u);
  for (float c : {-17066.0f, -10.0f, 0.0f, 9000.0f, 17066.0f})
    EXPECT_TRUE(ZoneDebugSameZone(c, -c)) << c;
  // 17066 still lies on the map and 17100 does not; a point outside is never in the player's zone,
  // even when one zone covers everything.
  EXPECT_FALSE(ZoneDebugSameZone(17100.0f, 0.0f)) << "outside the map";
  EXPECT_FALSE(ZoneDebugSameZone(0.0f, -20000.0f));
  EXPECT_EQ(Reports("ZONEIDMAP"), 0u);
}

TEST_F(ZoneDebugTest, TwoHalvesSplitAtCell128) {
  PlayerAt(10, 0);
  // 32768 cells are 128 full rows of 256, so the zone changes between first indices 127 and 128.
  // That index follows x, and x = 0 is the border between the two.
  ASSERT_EQ(Message(ObjUpdateBuilder::ZoneIdMap({{1, 32768}, {2, 32768}}), ZoneDebugHandleMessage), 1);
  EXPECT_EQ(ZoneDebugZoneAt(127, 0), 1u);
  EXPECT_EQ(ZoneDebugZoneAt(128, 0), 2u);
  EXPECT_TRUE(ZoneDebugSameZone(100, 0)) << "x = 10 and 100 share cell 128";
  EXPECT_FALSE(ZoneDebugSameZone(-10, 0)) << "x = -10 is cell 127";
}

TEST_F(ZoneDebugTest, WithoutAPlayerEveryPointIsTheSameZone) {
  EXPECT_TRUE(ZoneDebugSameZone(-10, 0));
  // 30000 lies far off the map, yet the answer is true: having no active player outweighs the
  // range rule.
  EXPECT_TRUE(ZoneDebugSameZone(30000, 0));
  Create(UNIT, ID_UNIT);
  EXPECT_TRUE(ZoneDebugSameZone(30000, 0)) << "not the active player";
}

TEST_F(ZoneDebugTest, BadStreamsKeepTheOldMapAndReport) {
  ASSERT_EQ(Message(ObjUpdateBuilder::ZoneIdMap({{7, 65536}}), ZoneDebugHandleMessage), 1);
  const std::vector<std::vector<ZoneRun>> bad = {
    {{1, 65537}},                      // past the end
    {{1, 40000}, {2, 40000}},          // the second run past the end
    {{1, 0xFFFFFFFF}},                 // a count that would wrap
    {{1, 32768}},                      // short
    {},                                // empty body
  };
  for (const std::vector<ZoneRun>& runs : bad) {
    s_messages.clear();
    // A rejected stream still counts as handled, so the result stays 1 and only the report tells
    // it apart.
    EXPECT_EQ(Message(ObjUpdateBuilder::ZoneIdMap(runs), ZoneDebugHandleMessage), 1);
    EXPECT_EQ(Reports("ZONEIDMAPINVALID|"), 1u) << runs.size() << " runs";
    // Several of these streams begin with a run that fits, so zone 7 at cell (0, 0) shows that
    // nothing is applied before the whole stream has been checked.
    EXPECT_EQ(ZoneDebugZoneAt(0, 0), 7u);
    EXPECT_EQ(ZoneDebugZoneAt(255, 255), 7u);
  }
  // A run cut in its count.
  testpeer::Bytes cut = ObjUpdateBuilder::ZoneIdMap({{3, 65536}});
  cut.resize(3);
  s_messages.clear();
  EXPECT_EQ(Message(cut, ZoneDebugHandleMessage), 1);
  EXPECT_EQ(Reports("ZONEIDMAPINVALID|"), 1u);
  EXPECT_EQ(ZoneDebugZoneAt(9, 9), 7u);
}

TEST_F(ZoneDebugTest, NpcCheckAnswersByWhatTheGuidNames) {
  // A zero guid is answered with 1 and no report, while a guid without a mirrored object gives 0.
  EXPECT_EQ(Message(ObjUpdateBuilder::CurrentNpc(0), NpcHandleMessage), 1);
  EXPECT_EQ(Message(ObjUpdateBuilder::CurrentNpc(UNIT), NpcHandleMessage), 0) << "not mirrored";
  EXPECT_EQ(Reports("UNITNOTNPC"), 0u);
  Create(UNIT, ID_UNIT, {{OBJECT_FIELD_ENTRY, 33}});
  EXPECT_EQ(Message(ObjUpdateBuilder::CurrentNpc(UNIT), NpcHandleMessage), 1);
  EXPECT_EQ(Reports("UNITNOTNPC|33|0xF130000200000009"), 1u);
  s_messages.clear();
  // Only this field changes, and the same unit then passes without a report.
  ASSERT_EQ(Update(ObjUpdateBuilder().Values(UNIT, {{CGObjectData_Fields + 166, 0x0100}})), 1);
  EXPECT_EQ(Message(ObjUpdateBuilder::CurrentNpc(UNIT), NpcHandleMessage), 1);
  EXPECT_EQ(Reports("UNITNOTNPC"), 0u) << "an NPC";
  PlayerAt(0, 0);
  EXPECT_EQ(Message(ObjUpdateBuilder::CurrentNpc(PLAYER), NpcHandleMessage), 1) << "players are units";
}

// The game start-up hands the world the zone test of the chunks' debug colouring, and the
// shut-down takes it back.
class ZoneDebugStartTest : public ServicesTest {};

TEST_F(ZoneDebugStartTest, TheWorldAsksTheMapOnlyWhileItIsUp) {
  EXPECT_NE(WorldHooks().ZoneDebugSameZone, &ZoneDebugSameZone);
  ZoneDebugInitialize();
  EXPECT_EQ(WorldHooks().ZoneDebugSameZone, &ZoneDebugSameZone);
  ZoneDebugShutdown();
  EXPECT_NE(WorldHooks().ZoneDebugSameZone, &ZoneDebugSameZone);
  // After shut-down the hook can still be called; it holds a default that accepts every point.
  EXPECT_TRUE(WorldHooks().ZoneDebugSameZone(30000.0f, 0.0f)) << "without the map every point is in the zone";
}

}  // namespace
