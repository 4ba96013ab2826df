// Trade against the test peer: the requests the client sends and what the server's status and
// offer messages do to the client's copy.
#include "../QorServices/ServicesFixture.h"

#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Game/GameClient/Trade.h"
#include "DB/DBClient/DBCaches.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/TradeWindowHooks.h"
#include "world/ObjUpdateBuilder.h"

using testpeer::ObjUpdateBuilder;

namespace {

constexpr uint64_t PARTNER = 0x0000000000000042ull;
constexpr uint32_t MARK    = 496;   // a message of the test's own that prints "mark"

// What reached the trade window: the inventory results it looked up and its refreshes.
std::vector<std::string> s_window;

// Stands in for the client's hooks. The target still comes from the real trade code, while lookups
// of results and partner slots are recorded and answered with empty values.
void InstallWindowHooks() {
  TRADEWINDOWHOOKS h     = {};
  h.TradeTarget          = TradeGetTarget;
  h.InventoryResultError = [](uint32_t result) {
    s_window.push_back("result " + std::to_string(result));
    return 0u;
  };
  // The window asks for one slot at a time, so only slot 0 is recorded and one refresh counts as
  // one "update".
  h.TradePartnerSlot = [](uint32_t slot, TRADEPARTNERSLOT* out) {
    if (slot == 0)
      s_window.push_back("update");
    *out = TRADEPARTNERSLOT{};
    return 1;
  };
  TradeWindowSetHooks(&h);
  s_window.clear();
}

size_t WindowSaw(const std::string& what) { return (size_t)std::count(s_window.begin(), s_window.end(), what); }

// Runs when the client handles MARK. The printed line is what the tests wait for, and the empty
// body is not read.
int PrintMark(void*, uint32_t, uint32_t, CDataStore*) {
  ConsoleWrite("mark", CONSOLE_COLOR_DEFAULT);
  return 1;
}

// Tests call Start themselves, then drive the client from two sides: server messages through the
// peer, and console commands or direct trade calls. Results are read from the trade state, the
// peer's log, the console and s_window.
class TradeTest : public ServicesTest {
protected:
  TradeTest() {
    for (auto [key, text] : std::vector<std::pair<const char*, const char*>>{
           {"PLAYER_BUSY", "busy"}, {"TRADE_INITIATED", "Trading with %s"}, {"TRADE_CANCELLED", "cancelled"},
           {"TRADE_ITEMS_MODIFIED", "modified"}, {"ERR_IGNORING_YOU_S", "%s ignores you"},
           {"TRADE_STATUS_UNKNOWN", "unknown"}})
      FrameScript_SetGlobalString(key, text);
    g_nameCache.Clear();
  }
  // The trade frame, hooks, trade state and name cache are not members of the fixture and would
  // outlast it, so they are dealt with here before the base class is destroyed.
  ~TradeTest() override {
    CGTradeFrame::OnEnterWorld();
    TradeWindowSetHooks(nullptr);
    Trade_C_Shutdown();
    g_nameCache.Clear();
  }
  // Login comes first because the handlers need a connection. The logs are cleared last, so counts
  // and waits in the tests start from zero without the traffic of the login.
  void Start() {
    ConnectAndLogin();
    Trade_C_Initialize();
    InstallWindowHooks();
    ClientServices::SetMessageHandler(MARK, PrintMark, nullptr);
    m_peer.ClearLog();
    m_console.Clear();
  }
  // Sends as the server and waits until the client has handled it (a ping behind it is answered
  // after it).
  void ServerSends(uint32_t id, const Bytes& body) {
    // Messages are handled in order, so once "mark" is printed the first message is done, even if
    // it printed nothing. The console must hold no earlier mark, or the wait would end at once.
    // Clearing it afterwards also removes whatever the message printed, so tests that check the
    // console send by hand instead.
    m_peer.Send(id, body);
    m_peer.Send(MARK, {});
    ASSERT_TRUE(Pump([&] { return ConsoleLines("mark") == 1; }));
    m_console.Clear();
  }
  // Counts lines whose whole text matches, so "busy" inside a longer line is not counted.
  size_t ConsoleLines(const std::string& text) const {
    return (size_t)std::count_if(m_console.lines.begin(), m_console.lines.end(),
                                 [&](const ConsoleLine& l) { return l.text == text; });
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const ConsoleLine& l : m_console.lines)
      out.push_back(l.text);
    return out;
  }
  // The body of the one message id the peer got, waiting for it.
  Bytes Received(uint32_t id) {
    // A timeout is reported without ending the test. The body returned is then empty, and the
    // caller's comparison fails as well.
    testpeer::Message m;
    EXPECT_TRUE(m_peer.WaitFor(id, 2000, &m)) << id;
    return m.body;
  }
  static Bytes U32(uint32_t v) { return testpeer::Writer().U32(v).Get(); }
  static void Run(const char* command) { ConsoleCommandExecute(command, 1); }
};

TEST_F(TradeTest, TradeGoldWithoutAnAmountOffersNothing) {
  Start();
  Run("tradegold");
  EXPECT_EQ(Received(CMSG_SET_TRADE_GOLD), U32(0));
  Run("tradegold 250");
  ASSERT_TRUE(m_peer.WaitForCount(CMSG_SET_TRADE_GOLD, 2, 2000));
  // The last log entry can be of any message id, so this holds only while the client sends nothing
  // else after the gold request.
  EXPECT_EQ(m_peer.Log().back().body, U32(250));
}

TEST_F(TradeTest, MoneyRequestsFollowTheOffer) {
  Start();
  // The arguments begin with the side, 0 for the player's own, then the state number and the
  // money.
  ServerSends(SMSG_TRADE_STATUS_EXTENDED, ObjUpdateBuilder::TradeStatusExtended(0, 3, 100, 0, 0, {}));
  EXPECT_EQ(TradeGetMoney(), 100u);
  TradeSendRemoveMoney(101);   // more than offered: nothing
  TradeSendAddMoney(0);        // nothing
  TradeSendRemoveMoney(40);
  EXPECT_EQ(Received(CMSG_SET_TRADE_GOLD), U32(60));
  // The request carries a total, not a difference, and sending doesn't change the client's copy.
  // The server hasn't confirmed the 60, so this adds to the 100 still on record and asks for 105.
  TradeSendAddMoney(5);
  ASSERT_TRUE(m_peer.WaitForCount(CMSG_SET_TRADE_GOLD, 2, 2000));
  // Gives a stray third request time to arrive before the count is checked.
  PumpFor(50);
  EXPECT_EQ(m_peer.Count(CMSG_SET_TRADE_GOLD), 2u);
  EXPECT_EQ(m_peer.Log().back().body, U32(105));
}

TEST_F(TradeTest, StatusTableDrivesTheStateAndTheConsole) {
  Start();
  // Not trading: "busy" is not printed, but the partner is cleared.
  ServerSends(SMSG_TRADE_STATUS, ObjUpdateBuilder::TradeStatus(1, PARTNER));
  EXPECT_EQ(TradeGetTarget(), PARTNER);
  // Sent by hand with its own mark, as ServerSends would clear the console before the check for
  // "busy".
  m_peer.Send(SMSG_TRADE_STATUS, ObjUpdateBuilder::TradeStatus(0));
  m_peer.Send(MARK, {});
  ASSERT_TRUE(Pump([&] { return ConsoleLines("mark") == 1; }));
  EXPECT_EQ(ConsoleLines("busy"), 0u);
  EXPECT_EQ(TradeGetTarget(), 0u);
  EXPECT_FALSE(TradeIsActive());
  m_console.Clear();

  // Initiated with a partner the client does not mirror: "???"; the offers start at 1.
  ServerSends(SMSG_TRADE_STATUS, ObjUpdateBuilder::TradeStatus(1, PARTNER));
  TradeInitiate(1, PARTNER);
  EXPECT_TRUE(TradeIsPendingSelf());
  m_peer.Send(SMSG_TRADE_STATUS, ObjUpdateBuilder::TradeStatus(2));
  // No mark is needed here because the message prints a line of its own to wait for.
  ASSERT_TRUE(Pump([&] { return ConsoleLines("Trading with ???") == 1; }));
  EXPECT_EQ(TradeGetStateNumber(0), 1u);
  EXPECT_EQ(TradeGetStateNumber(1), 1u);
  EXPECT_EQ(CGTradeFrame::GetPartnerGUID(), PARTNER) << "the window opened on the partner";
  m_console.Clear();

  // Failed: the inventory result goes to the window, which closes; the trade ends.
  ServerSends(SMSG_TRADE_STATUS, ObjUpdateBuilder::TradeStatus(12, 0, 7, 1, 9));
  // The 7 in the status body is the inventory result, passed to the window's hook unchanged.
  EXPECT_EQ(WindowSaw("result 7"), 1u);
  EXPECT_EQ(CGTradeFrame::GetPartnerGUID(), 0u);
  EXPECT_FALSE(TradeIsActive());
  EXPECT_EQ(TradeGetTarget(), 0u);

  // Unknown statuses print the unknown text and end nothing; 15 without a partner prints nothing.
  ServerSends(SMSG_TRADE_STATUS, ObjUpdateBuilder::TradeStatus(1, PARTNER));
  m_peer.Send(SMSG_TRADE_STATUS, ObjUpdateBuilder::TradeStatus(11));
  ASSERT_TRUE(Pump([&] { return ConsoleLines("unknown") == 1; }));
  EXPECT_EQ(TradeGetTarget(), PARTNER);
  m_console.Clear();
  ServerSends(SMSG_TRADE_STATUS, ObjUpdateBuilder::TradeStatus(15));
  // Unlike status 11 just before, 15 does clear the partner.
  EXPECT_EQ(TradeGetTarget(), 0u);
}

TEST_F(TradeTest, AnOfferWithoutItemsStillRefreshesWithEightEmptySlots) {
  Start();
  ServerSends(SMSG_TRADE_STATUS_EXTENDED,
              ObjUpdateBuilder::TradeStatusExtended(1, 2, 50, 3, 4, {{2, 100, 200, 5, 0, 0x99}}));
  ASSERT_EQ(TradeGetSlot(1, 2)->entry, 100u);
  m_peer.Send(SMSG_TRADE_STATUS_EXTENDED, ObjUpdateBuilder::TradeStatusExtended(1, 3, 0, 0, 0, {}));
  ASSERT_TRUE(Pump([&] { return ConsoleLines("modified") == 1; }));
  // An offer replaces the whole side instead of merging into it: the item 100 in slot 2 has to
  // vanish though the new message never names that slot.
  for (uint32_t slot = 0; slot < NUM_TRADE_SLOTS; ++slot)
    EXPECT_EQ(TradeGetSlot(1, slot)->entry, 0u) << slot;
  EXPECT_EQ(TradeGetStateNumber(1), 3u);
  EXPECT_EQ(WindowSaw("update"), 2u);
  int32_t value = 0, slot = 0;
  // The first offer carried the pair 3 and 4 for this side, and the zeros of the second remove it.
  EXPECT_FALSE(TradeGetItemSlot(1, &value, &slot));
}

TEST_F(TradeTest, MalformedOffersAreDroppedAndChangeNothing) {
  Start();
  ServerSends(SMSG_TRADE_STATUS_EXTENDED,
              ObjUpdateBuilder::TradeStatusExtended(0, 4, 70, 1, 6, {{0, 11, 12, 1, 0, 0x5}, {9, 1, 1, 1, 1, 1}}));
  ASSERT_EQ(TradeGetSlot(0, 0)->entry, 11u) << "the slot-9 record is read and dropped";
  int32_t value = 0, slot = 0;
  ASSERT_TRUE(TradeGetItemSlot(0, &value, &slot));
  EXPECT_EQ(slot, 6);
  Bytes trailing = ObjUpdateBuilder::TradeStatusExtended(0, 8, 1, 0, 0, {{1, 2, 3, 4, 5, 6}});
  trailing.push_back(0xAB);
  // One body names side 2 where only 0 and 1 exist, the other has a byte left over. Both carry
  // state 8 and money 1, and the second also puts entry 2 in slot 1, so a partly applied message
  // would show in the checks below.
  for (const Bytes& body : {ObjUpdateBuilder::TradeStatusExtended(2, 8, 1, 0, 0, {}), trailing}) {
    m_peer.Send(SMSG_TRADE_STATUS_EXTENDED, body);
    ASSERT_TRUE(Pump([&] {
      // Matches the start of the line only, as the rest of the text is of no interest. The console
      // is cleared in each round so that the second body has to produce its own line.
      return std::any_of(m_console.lines.begin(), m_console.lines.end(),
                         [](const ConsoleLine& l) { return l.text.rfind("Message ID 276", 0) == 0; });
    }));
    m_console.Clear();
    EXPECT_EQ(TradeGetStateNumber(0), 4u);
    EXPECT_EQ(TradeGetMoney(), 70u);
    EXPECT_EQ(TradeGetSlot(0, 0)->entry, 11u);
    EXPECT_EQ(TradeGetSlot(0, 1)->entry, 0u);
  }
}

TEST_F(TradeTest, ShowTradeListsBothSides) {
  Start();
  ServerSends(SMSG_TRADE_STATUS_EXTENDED, ObjUpdateBuilder::TradeStatusExtended(1, 1, 0, 0, 0, {{7, 31, 32, 1, 0, 1}}));
  Run("showtrade");
  std::vector<std::string> lines = Texts();
  ASSERT_EQ(lines.size(), 18u);
  EXPECT_EQ(lines[0], "You are offering:");
  EXPECT_EQ(lines[1], "0: item=0, display=0");
  EXPECT_EQ(lines[9], "He is offering:");
  EXPECT_EQ(lines[17], "7: item=31, display=32");
}

}  // namespace
