// A trade over the test peer's connection, through the client's own world entry, trade object and
// trade-window hooks: a living partner's request is answered with 266, the opened window shows the
// partner's offer, and accepting and closing reach the peer as 269 and 271.
#include "Client/ClientContext.h"
#include "FrameScript/FrameScript.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "Source/WorldFixture.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/TradeWindowHooks.h"
#include "Ui/GameUIHooks.h"
#include "Game/GameClient/Trade.h"
#include "world/ObjUpdateBuilder.h"

namespace {

using testpeer::ObjUpdateBuilder;

constexpr uint64_t PARTNER = 0x0000000000000051ull;

class TradeWindowLoopbackTest : public WorldTest {
protected:
  // The trade frame and its hooks are static and are handled before the base class takes the world
  // down.
  void TearDown() override {
    CGTradeFrame::OnEnterWorld();
    TradeWindowSetHooks(nullptr);
    WorldTest::TearDown();
  }
  // Evaluates a script expression by storing it in the global H_value and reading that back as an
  // integer. The global outlives the call, so after a script error the value read could be that of
  // an earlier expression, which is why the execution result is checked too.
  int ScriptNumber(const char* expression) {
    std::string code = std::string("H_value = ") + expression;
    EXPECT_EQ(FrameScript_ExecuteString(code.c_str(), "test"), 1) << expression;
    int value = -1;
    FrameScript_GetGlobalInt("H_value", &value);
    return value;
  }
};

}  // namespace

TEST_F(TradeWindowLoopbackTest, ALivingPartnersRequestIsAnsweredAndItsOfferShows) {
  Enter();
  CreatePlayer(1.0f, 2.0f, 3.0f, 0.0f);
  ClientInstallTradeWindowHooks();
  GAMEUIHOOKS cancel     = {};
  cancel.TradeSendCancel = TradeSendCancel;   // as the client installs it
  GameUISetHooks(&cancel);
  ObjUpdateBuilder partner;
  // The partner has to exist in the client with health above zero before its request arrives, so
  // the test waits for the object first.
  partner.Create(PARTNER, 4, ObjUpdateBuilder::CreateFields(PARTNER, 4, {{UNIT_FIELD_HEALTH, 50}}), 0);
  m_peer.Send(testpeer::UPDATE_OBJECT, partner.Body());
  ASSERT_TRUE(Pump([] { return ClntObjMgrGetObjectPtr(PARTNER) != nullptr; }));

  // Cleared so that the 266 found below can only be the answer to this request.
  m_peer.ClearLog();
  m_peer.Send(275, ObjUpdateBuilder::TradeStatus(1, PARTNER));
  testpeer::Message sent;
  ASSERT_TRUE(Pump([] { return TradeGetTarget() == PARTNER; }));
  ASSERT_TRUE(m_peer.WaitFor(266, 5000, &sent)) << "a living requester is answered with the begin request";

  m_peer.Send(275, ObjUpdateBuilder::TradeStatus(2));
  ASSERT_TRUE(Pump([] { return CGTradeFrame::GetPartnerGUID() == PARTNER; }));
  m_peer.Send(276, ObjUpdateBuilder::TradeStatusExtended(1, 2, 500, 0, 0, {{2, 100, 200, 5, 0, 0x99}}));
  // Slots count from 0 here and from 1 in scripts, so this slot 2 is item 3 in the script call
  // below. The offer gives a count of 5, yet the third value returned is 0 while the item's record
  // is outstanding.
  ASSERT_TRUE(Pump([] { return CGTradeFrame::IsPartnerSlotOffered(2); }));
  EXPECT_EQ(ScriptNumber("GetTargetTradeMoney()"), 500);
  EXPECT_EQ(ScriptNumber("({GetTradeTargetItemInfo(3)})[3]"), 0) << "the record is still asked for: empty";
  EXPECT_FALSE(CGTradeFrame::IsPartnerSlotOffered(3));

  m_peer.ClearLog();
  ASSERT_EQ(FrameScript_ExecuteString("AcceptTrade()", "test"), 1);
  // The block that lists the logged ids runs only if the wait fails, and shows what the peer got
  // instead.
  ASSERT_TRUE(m_peer.WaitFor(269, 5000, &sent)) << [&] {
    std::string ids;
    for (const testpeer::Message& m : m_peer.Log())
      ids += std::to_string(m.id) + ",";
    return ids;
  }();
  ASSERT_EQ(FrameScript_ExecuteString("CloseTrade()", "test"), 1);
  ASSERT_TRUE(m_peer.WaitFor(271, 5000, &sent));
  // Closing through the script sends the cancel and also clears the window's partner, without a
  // reply from the server.
  EXPECT_EQ(CGTradeFrame::GetPartnerGUID(), 0u);
}
