// A vendor over the test peer's connection, through the client's own world entry and handlers: the
// player logs in with an item in its backpack, the vendor's list arrives and opens the merchant
// window, and the "buy" command and the window's own buy and sell reach the peer as 370 and 368
// for that vendor.
#include "Ui/CGMerchantFrame.h"
#include "Client/ClientContext.h"
#include "Console/ConsoleCommand.h"
#include "FrameScript/FrameScript.h"
#include "Ui/CGGameUI.h"
#include "Ui/TradeWindowHooks.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Source/WorldFixture.h"
#include "world/PlayerMsgBuilder.h"

namespace {

constexpr uint64_t VENDOR = 0xF130000100000040ull;
constexpr uint64_t ITEM   = 0x4000000000000077ull;

class PlayerVendorLoopbackTest : public WorldTest {};

}  // namespace

TEST_F(PlayerVendorLoopbackTest, AVendorListOpensTheWindowAndBuyingReachesThePeer) {
  Enter();
  testpeer::ObjUpdateBuilder login;
  login.Create(ITEM, 1,
               testpeer::ObjUpdateBuilder::CreateFields(
                   ITEM, 1,
                   {{OBJECT_FIELD_ENTRY, 25}, {ITEM_FIELD_OWNER, (uint32_t)PLAYER}, {ITEM_FIELD_CONTAINED, (uint32_t)PLAYER},
                    {ITEM_FIELD_STACK_COUNT, 1}}),
               0);
  login.Create(PLAYER, 4,
               testpeer::ObjUpdateBuilder::CreateFields(PLAYER, 4,
                                                        {{PLAYER_FIELD_NUM_INV_SLOTS, 39},
                                                         {PLAYER_FIELD_INV_SLOT_1 + 23 * 2, (uint32_t)ITEM},
                                                         {PLAYER_FIELD_INV_SLOT_1 + 23 * 2 + 1, (uint32_t)(ITEM >> 32)}}),
               1);
  m_peer.Send(testpeer::UPDATE_OBJECT, login.Body());
  ASSERT_TRUE(Pump([] {
    CGPlayer_C* player = CGPlayer_C::GetActivePtr();
    return player && player->SlotGUID(23) == ITEM && player->SlotItem(23);
  }));

  m_peer.Send(367, testpeer::player::VendorList(VENDOR, {{1, 1, 9, 5, 120, 0, 1}, {2, 8, 9, 0, 40, 0, 5}}));
  ASSERT_TRUE(Pump([] { return CGMerchantFrame::GetNumItems() == 2 && CGMerchantFrame::GetGoods(1)->itemId == 8; }));
  EXPECT_EQ(CGMerchantFrame::GetVendorGUID(), VENDOR);

  m_peer.ClearLog();
  ConsoleCommandExecute("buy 1", 0);
  testpeer::Message sent;
  ASSERT_TRUE(m_peer.WaitFor(370, 5000, &sent));
  testpeer::player::BuyRequest buy;
  ASSERT_TRUE(testpeer::player::ReadBuyItem(sent.body, &buy));
  EXPECT_EQ(buy.vendor, VENDOR);
  EXPECT_EQ(buy.item, 1u);
  EXPECT_EQ(buy.count, 1);
  EXPECT_EQ(buy.value, 1);

  // The window's own functions reach the peer through the client's hooks: a purchase capped at
  // 255, and the item on the cursor sold with its split count.
  ASSERT_TRUE(FrameScript_HasContext());
  ClientInstallTradeWindowHooks();
  m_peer.ClearLog();
  ASSERT_EQ(FrameScript_ExecuteString("BuyMerchantItem(2, 300)", "test"), 1);
  ASSERT_TRUE(m_peer.WaitFor(370, 5000, &sent));
  ASSERT_TRUE(testpeer::player::ReadBuyItem(sent.body, &buy));
  EXPECT_EQ(buy.item, 8u);
  EXPECT_EQ(buy.count, 255);
  CGGameUI::PickupItem(23, false, ITEM, PLAYER, 1);
  ASSERT_EQ(CGGameUI::GetCursorItem(), ITEM);
  ASSERT_EQ(FrameScript_ExecuteString("PickupMerchantItem()", "test"), 1);
  ASSERT_TRUE(m_peer.WaitFor(368, 5000, &sent));
  EXPECT_EQ(sent.body, testpeer::Writer().U64(VENDOR).U64(ITEM).U8(1).Get());
  EXPECT_EQ(CGGameUI::GetCursorItem(), 0u);
  CGMerchantFrame::Close();
  TradeWindowSetHooks(nullptr);
}
