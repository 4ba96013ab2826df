// Looting over the test peer's connection: the server's loot response reaches the player's
// handler and opens the loot window, and taking the money goes back to the peer as 337.
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Source/WorldFixture.h"
#include "world/PlayerMsgBuilder.h"

namespace {

constexpr uint64_t CORPSE = 0xF130000100000051ull;
namespace pm = testpeer::player;

class PlayerLootLoopbackTest : public WorldTest {};

}  // namespace

TEST_F(PlayerLootLoopbackTest, TheLootResponseOpensTheWindowAndTakingTheMoneyReachesThePeer) {
  Enter();
  CreatePlayer(1.0f, 2.0f, 3.0f, 0.0f);
  testpeer::ObjUpdateBuilder create;
  create.Create(CORPSE, 3, testpeer::ObjUpdateBuilder::CreateFields(CORPSE, 3));
  m_peer.Send(testpeer::UPDATE_OBJECT, create.Body());
  ASSERT_TRUE(Pump([] { return ClntObjMgrGetObjectPtr(CORPSE) != nullptr; }));

  m_peer.Send(pm::LOOT_RESPONSE, pm::LootResponse(CORPSE, 2, 125, {{0, 2589, 3, 7}}));
  ASSERT_TRUE(Pump([] { return CountStandins("CGGameUI::BeginLoot(0xF130000100000051, 125, 2)") == 1; }));
  CGPlayer_C* player = CGPlayer_C::GetActivePtr();
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->m_lootGUID, CORPSE);
  EXPECT_EQ(CGPlayer_C::GetLootSlotField(0, 0), 2589u);

  m_peer.ClearLog();
  player->LootMoney();
  testpeer::Message sent;
  ASSERT_TRUE(m_peer.WaitFor(pm::LOOT_MONEY, 5000, &sent));
  EXPECT_TRUE(sent.body.empty());
}
