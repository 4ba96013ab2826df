// The vendor and trade windows inside the shipped interface, with a fake player, items and trade
// object answered through the trade-window hooks: the goods and their records, buying and
// selling, the cursor's merchant item, the trade statuses as one table, the trade contents'
// events, offering and swapping items, the refusals and the money.
#include "Source/Ui/support/GameUiWorld.h"

#include "DbcWrite.h"
#include "Source/DB/CacheAnswers.h"
#include "Ui/CGCursor.h"
#include "Ui/CGMerchantFrame.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/TradeWindowHooks.h"

using namespace gameui_test;

namespace {

constexpr uint64_t PLAYER  = 0x0000000100000001ull;
constexpr uint64_t VENDOR  = 0xF130000300000010ull;
// No object with this guid is added to the world here. It serves as a vendor that is not the open
// one, and OTHER + 5 as a trade target that is out of view.
constexpr uint64_t OTHER   = 0xF130000300000011ull;
constexpr uint64_t PARTNER = 0x0000000100000020ull;
constexpr uint64_t BAG     = 0x4000000000000030ull;
constexpr uint64_t ITEM_A  = 0x4000000000000041ull;
constexpr uint64_t ITEM_B  = 0x4000000000000042ull;
// SetUp caches records for SWORD and RING but not for BREAD, so a test can watch a record being
// asked for and arriving later.
constexpr uint32_t SWORD = 700, BREAD = 701, RING = 702;

// What the item hooks answer for one item guid. The field order matters because the tests fill it
// with braces: entry, count, bound, filled.
struct FakeItem {
  uint32_t entry = 0, count = 1;
  int      bound = 0, filled = 0;
};

// All state behind the fake hooks: tests write the answers into it before a call and read the
// logged requests and errors afterwards. It sits at namespace scope because the hook lambdas
// capture nothing.
struct TradeFake {
  uint32_t                     coinage = 0;
  std::map<uint64_t, FakeItem> items;
  uint64_t                     target = 0;
  int                          active = 0, pendingSelf = 0, ignored = 0, refuseSet = 0;
  // Indexed by side in both arrays: 0 is the player's own offer, 1 the partner's.
  uint32_t                     money[2]  = {};
  // Zero-based slot numbers. -1 means no slot is marked, and a number past the eight slots is
  // treated the same way by the window.
  int32_t                      marked[2] = {-1, -1};
  TRADEPARTNERSLOT             partner[8] = {};
  std::vector<std::string>     calls;    // requests, in order
  std::vector<std::string>     errors;   // the game errors shown
  int32_t                      cursorType = -1;
};
TradeFake s_fake;

void Did(const std::string& c) { s_fake.calls.push_back(c); }
// The map's operator[] creates a default item for a guid it does not know, so such an item answers
// with entry 0 and a count of 1.
FakeItem& ItemOf(CGObject_C* o) { return s_fake.items[Fake(o)->guid]; }

// Builds the hook table over s_fake. The request hooks only log and never alter the fake trade, so
// a test that needs the offer to change must write the new state itself.
TRADEWINDOWHOOKS FakeTradeHooks() {
  TRADEWINDOWHOOKS h     = {};
  h.PlayerCoinage        = [] { return s_fake.coinage; };
  // The limit of 10 makes Sword, with no required level, usable and Ring, which needs 40,
  // unusable.
  h.CanUseItem           = [](const ItemStats_C* r) { return r->m_requiredLevel <= 10 ? 1 : 0; };
  // The guids are logged as 1 or 0 for a match, so "sell 1 1 1" reads as the expected vendor,
  // ITEM_A and a count of 1.
  h.SellItem             = [](uint64_t v, uint64_t i, uint32_t n) { Did("sell " + std::to_string(v == VENDOR) + " " + std::to_string(i == ITEM_A) + " " + std::to_string(n)); };
  h.BuyItem              = [](uint64_t v, uint32_t e, uint32_t n) { Did("buy " + std::to_string(v == VENDOR) + " " + std::to_string(e) + " " + std::to_string(n)); };
  h.BagIndex             = [](uint64_t c) { return c == BAG ? 19u : 255u; };
  h.ItemEntry            = [](CGObject_C* o) { return ItemOf(o).entry; };
  h.ItemStackCount       = [](CGObject_C* o) { return ItemOf(o).count; };
  h.ItemIsBound          = [](CGObject_C* o) { return ItemOf(o).bound; };
  h.ItemIsFilledBag      = [](CGObject_C* o) { return ItemOf(o).filled; };
  h.ItemInventoryIcon    = [](CGObject_C*) { return "INV_Item"; };
  h.TradeTarget          = [] { return s_fake.target; };
  h.TradeIsActive        = [] { return s_fake.active; };
  h.TradeIsPendingSelf   = [] { return s_fake.pendingSelf; };
  h.TradeMoney           = [](uint32_t side) { return s_fake.money[side]; };
  h.TradeMarkedSlot      = [](uint32_t side) { return s_fake.marked[side]; };
  // Copies the slot out and returns 1. From slot 8 on it clears the output and returns 0, so the
  // caller never sees stale contents.
  h.TradePartnerSlot     = [](uint32_t slot, TRADEPARTNERSLOT* out) {
    *out = slot < 8 ? s_fake.partner[slot] : TRADEPARTNERSLOT{};
    return slot < 8 ? 1 : 0;
  };
  h.TradeSendBegin       = [] { Did("266"); };
  h.TradeSendBusy        = [] { Did("267"); };
  h.TradeSendIgnore      = [] { Did("268"); };
  h.TradeSendAccept      = [] { Did("269"); };
  h.TradeSendUnaccept    = [] { Did("270"); };
  // The trade slot is logged before the bag slot: "272 1 3 A" is trade slot 1, bag slot 3, ITEM_A.
  // A refusal returns 0 before logging, so a refused offer leaves no trace in Calls().
  h.TradeSendSetItem     = [](uint32_t bagSlot, uint32_t tradeSlot, uint64_t item, uint64_t) {
    if (s_fake.refuseSet)
      return 0;
    Did("272 " + std::to_string(tradeSlot) + " " + std::to_string(bagSlot) + (item == ITEM_A ? " A" : " B"));
    return 1;
  };
  h.TradeSendClearItem   = [](uint32_t slot) { Did("273 " + std::to_string(slot)); };
  // Adding and removing money share one number in the log and are told apart only by the sign, as
  // in "274 +40" and "274 -30".
  h.TradeSendAddMoney    = [](uint32_t n) { Did("274 +" + std::to_string(n)); };
  h.TradeSendRemoveMoney = [](uint32_t n) { Did("274 -" + std::to_string(n)); };
  h.IsIgnored            = [](uint64_t) { return s_fake.ignored; };
  // Only result 7 has an error of its own here. The status table relies on it: status 12 with
  // result 7 ends in ERR_TRADE_BAG.
  h.InventoryResultError = [](uint32_t result) { return result == 7 ? 38u : 0u; };
  h.SpellTargetTradeSlot = [](int32_t slot) { Did("spell " + std::to_string(slot)); return 1; };
  return h;
}

// Makes a minimal item record. The defaults are what the Sword expectations rest on, and m_value19
// is the 20 that GetMerchantItemMaxStack answers for goods sold singly.
ItemStats_C Record(const char* name, int32_t quality = 2, int32_t inventoryType = 13) {
  ItemStats_C r = {};
  r.m_names.Set(0, name);
  r.m_quality       = quality;
  r.m_inventoryType = inventoryType;
  r.m_value19       = 20;
  return r;
}

class TradeWindowsTest : public GameUiWorld {
protected:
  // Hooks, lookup table, item records and world objects are all in place before
  // CGGameUI::Initialize loads the interface, since the windows may ask for them from then on.
  void SetUp() override {
    GameUiWorld::SetUp();
    // The fake outlives each test, so it is replaced as a whole to keep requests and answers from
    // leaking into the next one.
    s_fake = TradeFake{};
    cachetest::Items().Reset();
    TRADEWINDOWHOOKS hooks = FakeTradeHooks();
    TradeWindowSetHooks(&hooks);
    GAMEUIHOOKS ui       = {};
    ui.SpellIsTargeting  = [] { return 0; };
    ui.ItemInventoryIcon = [](uint32_t d) { return d == 9 ? "INV_Sword" : "INV_Other"; };
    ui.ObjectName        = [](CGObject_C* o) { return Fake(o)->name.c_str(); };
    ui.UnitHealth        = [](CGObject_C* o, int32_t* h, int32_t* m) { *h = Fake(o)->dead ? 0 : 100; *m = 100; };
    GameUISetHooks(&ui);
    WORLDFRAMEHOOKS cursor     = {};
    // The assignment both records the cursor type for the test and gives the hook its return
    // value.
    cursor.CursorSetCursorType = [](int32_t type) { return s_fake.cursorType = type; };
    WorldFrameSetHooks(&cursor);
    GameUISetCallTap([](const char* call) {
      size_t length = strlen(call);
      // The prefix is 23 characters long and the closing parenthesis one more, hence length - 24:
      // "CGGameUI::DisplayError(ERR_TRADE_BAG)" has 37 characters and leaves the 13 of
      // ERR_TRADE_BAG. Calls without any argument text are ignored.
      if (!strncmp(call, "CGGameUI::DisplayError(", 23) && length > 24)
        s_fake.errors.push_back(std::string(call + 23, length - 24));
    });
    // Supplies the folder that the icon names are joined to, giving results such as
    // Interface\Icons\INV_Sword.
    Table(g_stringLookupsDB, "StringLookups.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 3).String("String", "Interface\\Icons"); });
    cachetest::Items().Set(SWORD, Record("Sword"));
    // Ring differs from Sword where the tests need it: level 40 puts it past the CanUseItem limit,
    // and bonding 4, a quest item, turns the bound refusal into ERR_TRADE_QUEST_ITEM.
    cachetest::Items().Set(RING, [] { ItemStats_C r = Record("Ring", 4, 0); r.m_requiredLevel = 40; r.m_bonding = 4; return r; }());
    AddPlayer(PLAYER);
    Add(VENDOR);
    // The name shows up in the errors that mention the partner, such as ERR_PLAYER_BUSY_S, "Ana".
    Add(PARTNER, 0x19).name = "Ana";
    for (uint64_t item : {ITEM_A, ITEM_B, BAG})
      Add(item, 0x03);
    s_fake.items[ITEM_A] = {SWORD, 3};
    s_fake.items[ITEM_B] = {BREAD, 1};
    s_fake.items[BAG]    = {RING, 1};
    CGGameUI::Initialize();
    ASSERT_TRUE(CGGameUI::IsLoaded());
    CGGameUI::SetPlayerControl(1);
    // Discards what loading raised, so the first event a test reads is one it caused.
    Events();
  }
  // The windows keep their state in static members, so both are closed while the hooks and the
  // world still exist. Only then are the hooks removed and the base torn down.
  void TearDown() override {
    CGMerchantFrame::Close();
    CGTradeFrame::OnEnterWorld();
    GameUISetCallTap(nullptr);
    TradeWindowSetHooks(nullptr);
    cachetest::Items().Reset();
    GameUiWorld::TearDown();
  }

  // Joins the logged requests with a semicolon after each and empties the log, so every call
  // returns only what was sent since the one before.
  std::string Calls() {
    std::string out;
    for (const std::string& c : s_fake.calls)
      out += c + ";";
    s_fake.calls.clear();
    return out;
  }
  // Drains the error log in the same way as Calls().
  std::string Errors() {
    std::string out;
    for (const std::string& e : s_fake.errors)
      out += e + ";";
    s_fake.errors.clear();
    return out;
  }
  // Events() without the system messages and cursor updates.
  std::string WindowEvents() {
    std::string all = Events(), out;
    // Walks the list one event at a time. Each piece ends at a semicolon, or at the end of the
    // text if the last one has none.
    for (size_t at = 0, end; at < all.size(); at = end + 1) {
      end = all.find(';', at);
      if (end == std::string::npos)
        end = all.size();
      // compare() gives 0 on a match, so a piece is kept only if it differs from every prefix.
      // Most prefixes include the opening parenthesis to match one exact event, while CHAT_MSG_
      // stands for the whole family.
      if (all.compare(at, 7, "SYSMSG(") && all.compare(at, 14, "CURSOR_UPDATE(") && all.compare(at, 17, "UI_ERROR_MESSAGE(") &&
          all.compare(at, 16, "UI_INFO_MESSAGE(") && all.compare(at, 9, "CHAT_MSG_"))
        out += all.substr(at, end - at) + ";";
    }
    return out;
  }
  // Eval with an error's position left out.
  std::string Run(const std::string& expression) {
    std::string       out   = Eval(expression);
    // The position is cut only when the text starts with it: error: [string "test"]:1: Usage: X
    // becomes "error: Usage: X", and ordinary results pass through unchanged.
    const std::string where = "error: [string \"test\"]:1: ";
    return out.compare(0, where.size(), where) ? out : "error: " + out.substr(where.size());
  }
  // Puts the item on the cursor as if taken from slot 3 of the container. That 3 comes back as the
  // bag slot in requests such as "272 1 3 A".
  void HoldItem(uint64_t item, uint64_t container = BAG) { CGGameUI::PickupItem(3, false, item, container, 1); }

  void OpenVendor(std::vector<MERCHANTGOODS> goods, uint64_t vendor = VENDOR) {
    CGMerchantFrame::Open(goods.data(), (uint32_t)goods.size(), vendor);
  }
  // Brings the window up through status 2, as a real trade would, then empties all three logs so
  // that the caller sees only its own effects. The target and the active flag must be set first,
  // because the status handler asks the hooks for them.
  void OpenTrade() {
    s_fake.target = PARTNER;
    s_fake.active = 1;
    CGTradeFrame::OnStatus(2, 0, 0);
    Events();
    Calls();
    Errors();
  }
};

// The fields read slot, item, display, available, price, one value left at 0, and the count per
// purchase. The vendor's slot number is separate from the list position: slot 4 is index 0 here
// and item 1 in Lua.
const MERCHANTGOODS SWORDS = {4, SWORD, 9, 5, 100, 0, 1};
// Available is -1 and passes through to Lua unchanged. Bread is sold in fives, and display 8 gives
// INV_Other because only 9 is the sword icon.
const MERCHANTGOODS BREADS = {6, BREAD, 8, -1, 20, 0, 5};

// ---- the vendor window -------------------------------------------------------------------------------
TEST_F(TradeWindowsTest, TheVendorsGoodsAnswerAndAMissingRecordUpdatesWhenItArrives) {
  EXPECT_EQ(ReadFile("FrameXML.log"), "") << "both windows load with the interface";
  EXPECT_TRUE(IsFunction("TradeFrame_OnEvent"));
  OpenVendor({SWORDS, BREADS});
  EXPECT_EQ(WindowEvents(), "MERCHANT_SHOW();");
  EXPECT_EQ(CGGameUI::GetInteractNPC(), VENDOR);
  EXPECT_TRUE(Eval("MerchantFrame:IsVisible()") == "1" || Eval("MerchantFrame:IsVisible()") == "true");
  EXPECT_EQ(Eval("GetMerchantNumItems()"), "2");
  EXPECT_EQ(Eval("GetMerchantItemInfo(1)"), "Sword,Interface\\Icons\\INV_Sword,100,1,5,1");
  EXPECT_EQ(Eval("GetMerchantItemLink(1)"), "|Hitem:700|h[Sword]|h");
  EXPECT_EQ(Eval("GetMerchantItemMaxStack(1)"), "20") << "sold one at a time: the record's stack size";
  EXPECT_EQ(Eval("GetMerchantItemMaxStack(2)"), "1");
  Events();

  // With answers held, asking for Bread leaves its record pending. The price, icon and counts come
  // from the vendor's list and are answered at once, and only the name is nil.
  cachetest::Items().Hold(true);
  EXPECT_EQ(Eval("GetMerchantItemInfo(2)"), "nil,Interface\\Icons\\INV_Other,20,5,-1,1");
  EXPECT_EQ(Eval("GetMerchantItemLink(2)"), "");
  // Storing the record is not yet its arrival: the window stays quiet until Deliver() hands over
  // the held answer.
  cachetest::Items().Set(BREAD, Record("Bread"));
  EXPECT_EQ(WindowEvents(), "");
  cachetest::Items().Deliver();
  EXPECT_EQ(WindowEvents(), "MERCHANT_UPDATE();") << "the last pending record arrived";
  EXPECT_EQ(Eval("(GetMerchantItemInfo(2))"), "Bread");

  // A position outside the list answers with fixed defaults and raises no error. Only an argument
  // that is not a number gives the usage text.
  EXPECT_EQ(Eval("GetMerchantItemInfo(3)"), "nil,nil,0,1,0,1");
  EXPECT_EQ(Eval("GetMerchantItemMaxStack(0)"), "1");
  EXPECT_EQ(Run("GetMerchantItemInfo()"), "error: Usage: GetMerchantItemInfo(index)");
  EXPECT_EQ(Run("ShowMerchantSellCursor('x')"), "error: Usage: ShowMerchantSellCursor(index)");
}

TEST_F(TradeWindowsTest, BuyingAsksForOneToTwoHundredFiftyFive) {
  OpenVendor({SWORDS});
  const struct {
    const char* call;
    const char* sent;
  } cases[] = {{"BuyMerchantItem(1)", "buy 1 700 1;"},       {"BuyMerchantItem(1, 0)", "buy 1 700 1;"},
               {"BuyMerchantItem(1, -4)", "buy 1 700 1;"},   {"BuyMerchantItem(1, 7)", "buy 1 700 7;"},
               {"BuyMerchantItem(1, 300)", "buy 1 700 255;"}, {"BuyMerchantItem(2)", ""}};
  // The count is clamped, not refused: 0 and -4 become 1, 300 becomes 255, and a missing count
  // means 1. Index 2 is past the single item on sale, so nothing is sent.
  for (const auto& c : cases) {
    EXPECT_EQ(Eval(c.call), "") << c.call;
    EXPECT_EQ(Calls(), c.sent) << c.call;
  }
  EXPECT_EQ(Run("BuyMerchantItem()"), "error: Usage: BuyMerchantItem(index)");
}

TEST_F(TradeWindowsTest, OnlyTheOpenVendorsListedSlotTakesANewCount) {
  OpenVendor({SWORDS, BREADS});
  Events();
  CGMerchantFrame::UpdateAvailable(4, 2, OTHER);
  CGMerchantFrame::UpdateAvailable(5, 2, VENDOR);
  EXPECT_EQ(WindowEvents(), "") << "another vendor, and a slot not in the list";
  EXPECT_EQ(CGMerchantFrame::GetGoods(0)->available, 5);
  CGMerchantFrame::UpdateAvailable(4, 2, VENDOR);
  EXPECT_EQ(WindowEvents(), "MERCHANT_UPDATE();");
  // Wrapping the call in a table picks out one result, here the fifth, which is the number
  // available.
  EXPECT_EQ(Eval("({GetMerchantItemInfo(1)})[5]"), "2");
}

TEST_F(TradeWindowsTest, TheCursorsMerchantItemLeavesWithTheVendor) {
  OpenVendor({SWORDS, BREADS});
  EXPECT_EQ(Eval("PickupMerchantItem(2)"), "");
  ASSERT_EQ(CGGameUI::GetCursorState(), CURSOR_MERCHANT_ITEM);
  uint32_t value = 0, index = 0;
  CGGameUI::GetCursorObjectInfo(&value, &index);
  EXPECT_EQ(value, BREAD);
  // The cursor keeps the zero-based list position, so Lua's item 2 is stored as 1.
  EXPECT_EQ(index, 1u);
  EXPECT_EQ(Eval("PickupMerchantItem(2)"), "");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY) << "the same goods again: put back";
  // Goods are picked up again so that closing the vendor has something to clear from the cursor.
  Eval("PickupMerchantItem(1)");
  Events();
  EXPECT_EQ(Eval("CloseMerchant()"), "");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_EQ(WindowEvents(), "MERCHANT_CLOSED();");
  EXPECT_EQ(CGGameUI::GetInteractNPC(), 0u);
  EXPECT_FALSE(CGMerchantFrame::IsOpen());
}

TEST_F(TradeWindowsTest, AnItemOnTheCursorIsSoldAndStaysLocked) {
  OpenVendor({SWORDS});
  HoldItem(ITEM_A);
  // The lock is set by hand because the test is about who releases it: selling clears the cursor
  // but must leave the lock as it was.
  CGGameUI::LockItem(ITEM_A);
  EXPECT_EQ(Eval("PickupMerchantItem(1)"), "");
  EXPECT_EQ(Calls(), "sell 1 1 1;");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_EQ(s_world.objects[ITEM_A].locked, 1);
}

TEST_F(TradeWindowsTest, TheSellCursorShowsWhetherTheCoinsCoverThePrice) {
  OpenVendor({SWORDS});
  // 99 and 100 lie on either side of the sword's price of 100, which shows that having exactly the
  // price is enough.
  s_fake.coinage = 99;
  Eval("ShowMerchantSellCursor(1)");
  EXPECT_EQ(s_fake.cursorType, CURSOR_UNABLEBUY);
  s_fake.coinage = 100;
  Eval("ShowMerchantSellCursor(1)");
  EXPECT_EQ(s_fake.cursorType, CURSOR_BUY);
  // Reset to a value no cursor type uses here, so that finding -1 afterwards proves the hook was
  // not called.
  s_fake.cursorType = -1;
  Eval("ShowMerchantSellCursor(2)");
  EXPECT_EQ(s_fake.cursorType, -1) << "outside the list";
}

TEST_F(TradeWindowsTest, AVendorListPastOneHundredTwentyEightIsCut) {
  std::vector<MERCHANTGOODS> many(200, SWORDS);
  // Marks the last entry that fits, index 127, so the test sees that the front of the list is kept
  // and not merely that the count is right.
  many[127].itemId = RING;
  OpenVendor(many);
  EXPECT_EQ(Eval("GetMerchantNumItems()"), "128");
  EXPECT_EQ(CGMerchantFrame::GetGoods(127)->itemId, RING);
}

// ---- the trade window: statuses --------------------------------------------------------------------------
TEST_F(TradeWindowsTest, TradeStatusesAsOneTable) {
  // Each row is one status sent to a freshly opened trade. Result and flag vary only for status
  // 12, where the flag tells whose side failed: result 4 gives ERR_TRADE_TARGET_BAG_FULL with flag
  // 0 and ERR_TRADE_BAG_FULL with flag 1.
  const struct {
    uint32_t    status, result, flag;
    // With 0, statuses 0 and 15 show no error, and status 1 is answered with a request to begin.
    // With 1, status 1 does nothing.
    int         active;       // the trade object's state before the status
    const char* events;
    const char* errors;
    const char* calls;
    bool        open;         // the window afterwards
  } rows[] = {
      {0, 0, 0, 1, "", "ERR_PLAYER_BUSY_S, \"Ana\";", "", true},
      {0, 0, 0, 0, "", "", "", true},
      {1, 0, 0, 0, "", "", "266;", true},
      {1, 0, 0, 1, "", "", "", true},
      {2, 0, 0, 1, "TRADE_SHOW();", "", "", true},
      {3, 0, 0, 1, "TRADE_REQUEST_CANCEL();TRADE_CLOSED();", "ERR_TRADE_CANCELLED;", "", false},
      {4, 0, 0, 1, "TRADE_ACCEPT_UPDATE(0);", "", "", true},
      {5, 0, 0, 1, "", "ERR_PLAYER_BUSY_S, \"Ana\";", "", true},
      {6, 0, 0, 1, "", "ERR_GENERIC_NO_TARGET;", "", true},
      {7, 0, 0, 1, "", "", "", true},
      {8, 0, 0, 1, "TRADE_CLOSED();", "ERR_TRADE_COMPLETE;", "", false},
      {9, 0, 0, 1, "", "", "", true},
      {10, 0, 0, 1, "", "ERR_TRADE_TOO_FAR;", "", true},
      {11, 0, 0, 1, "", "ERR_PLAYER_WRONG_FACTION;", "", true},
      {12, 4, 0, 1, "TRADE_CLOSED();", "ERR_TRADE_TARGET_BAG_FULL;", "", false},
      {12, 4, 1, 1, "TRADE_CLOSED();", "ERR_TRADE_BAG_FULL;", "", false},
      {12, 16, 0, 1, "TRADE_CLOSED();", "ERR_TRADE_TARGET_MAX_COUNT_EXCEEDED;", "", false},
      {12, 16, 1, 1, "TRADE_CLOSED();", "ERR_TRADE_MAX_COUNT_EXCEEDED;", "", false},
      {12, 7, 0, 1, "TRADE_CLOSED();", "ERR_TRADE_BAG;", "", false},
      {13, 0, 0, 1, "", "", "", true},
      {14, 0, 0, 1, "", "", "", true},
      {15, 0, 0, 1, "", "ERR_IGNORING_YOU_S, \"Ana\";", "", true},
      {15, 0, 0, 0, "", "", "", true},
      {16, 0, 0, 1, "", "", "", true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.status) + " " + std::to_string(r.result) + " " + std::to_string(r.flag) + " active " +
                 std::to_string(r.active));
    OpenTrade();
    // Set after OpenTrade(), which always turns the trade active and would overwrite the row's
    // value.
    s_fake.active = r.active;
    CGTradeFrame::OnStatus(r.status, r.result, r.flag);
    EXPECT_EQ(WindowEvents(), r.events);
    EXPECT_EQ(Errors(), r.errors);
    std::string calls = Calls();
    // Closing sends the cancel; the table gives what comes besides.
    std::string cancel = r.open ? "" : "tradecancel";
    EXPECT_EQ(calls, r.calls);
    EXPECT_EQ(CGTradeFrame::GetPartnerGUID(), r.open ? PARTNER : 0u);
    // The cancel goes through the world's call log and not through the trade hooks, so it is
    // looked up there as the last entry.
    if (!r.open) {
      EXPECT_EQ(s_world.calls.empty() ? "" : s_world.calls.back(), cancel);
    }
    // Closes the window before the next row. The world's log is emptied too, or an earlier row's
    // cancel could satisfy a later one.
    CGTradeFrame::Open(0);
    s_world.calls.clear();
  }
}

TEST_F(TradeWindowsTest, ARequestIsAnsweredByTheRequestersState) {
  Add(PARTNER, 0x19).name = "Ana";
  const struct {
    int         ignored, dead, inView;
    const char* sent;
  } cases[] = {{0, 0, 1, "266;"}, {0, 1, 1, "267;"}, {1, 0, 1, "268;"}, {1, 0, 0, "268;"}, {0, 0, 0, ""}};
  for (const auto& c : cases) {
    s_fake.target  = c.inView ? PARTNER : OTHER + 5;
    s_fake.ignored = c.ignored;
    s_world.objects[PARTNER].dead = c.dead;
    CGTradeFrame::OnStatus(1, 0, 0);
    EXPECT_EQ(Calls(), c.sent) << c.ignored << c.dead << c.inView;
  }
}

TEST_F(TradeWindowsTest, AcceptMarksSendOnlyOnAChange) {
  OpenTrade();
  EXPECT_EQ(Eval("AcceptTrade()"), "");
  EXPECT_EQ(Eval("AcceptTrade()"), "");
  EXPECT_EQ(Calls(), "269;");
  EXPECT_EQ(WindowEvents(), "TRADE_ACCEPT_UPDATE(1);");
  // The event carries the player's own mark, so the partner's accept repeats the 1. Status 7 then
  // drops the marks and raises two events with 0, while in the status table, with nothing marked,
  // it raises none.
  CGTradeFrame::OnStatus(4, 0, 0);
  CGTradeFrame::OnStatus(7, 0, 0);
  EXPECT_EQ(Calls(), "270;") << "the state changed: the player's mark is taken back";
  EXPECT_EQ(WindowEvents(), "TRADE_ACCEPT_UPDATE(1);TRADE_ACCEPT_UPDATE(0);TRADE_ACCEPT_UPDATE(0);");
}

TEST_F(TradeWindowsTest, ClosingAfterACompletedTradeStillCancels) {
  OpenTrade();
  CGTradeFrame::OnStatus(8, 0, 0);
  // Forgets the cancel sent by the status itself, so the one found next must come from
  // CloseTrade().
  s_world.calls.clear();
  EXPECT_EQ(Eval("CloseTrade()"), "");
  EXPECT_EQ(s_world.calls, std::vector<std::string>{"tradecancel"});
  EXPECT_EQ(WindowEvents(), "TRADE_CLOSED();PLAYER_TRADE_MONEY();") << "closed once, by the status";
}

// ---- the trade window: contents ----------------------------------------------------------------------------
TEST_F(TradeWindowsTest, ContentsSignalWhatChanged) {
  OpenTrade();
  s_fake.partner[2] = {SWORD, 9, 2, 0};
  s_fake.marked[1]  = 2;
  s_fake.money[1]   = 500;
  CGTradeFrame::Update();
  // Slot 2 is reported twice as Lua's 3, once for its new item and once for becoming the marked
  // slot. The money comes last.
  EXPECT_EQ(WindowEvents(), "TRADE_TARGET_ITEM_CHANGED(3);TRADE_TARGET_ITEM_CHANGED(3);TRADE_MONEY_CHANGED();");
  EXPECT_EQ(Eval("GetTradeTargetItemInfo(3)"), "Sword,Interface\\Icons\\INV_Sword,2,1,2,1");
  EXPECT_EQ(Eval("GetTradeTargetItemLink(3)"), "|Hitem:700|h[Sword]|h");
  EXPECT_EQ(Eval("GetTargetTradeMoney()"), "500");
  EXPECT_TRUE(CGTradeFrame::IsPartnerSlotOffered(2));
  EXPECT_FALSE(CGTradeFrame::IsPartnerSlotOffered(3));

  CGTradeFrame::Update();
  EXPECT_EQ(WindowEvents(), "") << "nothing changed";
  s_fake.marked[1] = 9;   // past the slots: none
  s_fake.money[0]  = 70;
  CGTradeFrame::Update();
  // Losing the mark is reported as slot 0: no slot is -1, and the event adds one. The player's
  // side changing raises the money events for the player instead of the target.
  EXPECT_EQ(WindowEvents(), "TRADE_TARGET_ITEM_CHANGED(0);PLAYER_TRADE_MONEY();UNIT_MONEY(player);");
  EXPECT_EQ(Eval("({GetTradeTargetItemInfo(3)})[4]"), "nil");

  // A record still being fetched answers as empty until it arrives.
  cachetest::Items().Hold(true);
  s_fake.partner[4] = {BREAD, 8, 1, 0};
  CGTradeFrame::Update();
  Events();
  EXPECT_EQ(Eval("GetTradeTargetItemInfo(5)"), "nil,nil,0,nil,0,nil");
  cachetest::Items().Set(BREAD, Record("Bread", 1, 0));
  cachetest::Items().Deliver();
  EXPECT_EQ(WindowEvents(), "TRADE_UPDATE();");
  // The fifth result is -1 for this record of quality 1 and inventory type 0, whereas Sword, with
  // 2 and 13, gave its quality of 2.
  EXPECT_EQ(Eval("GetTradeTargetItemInfo(5)"), "Bread,Interface\\Icons\\INV_Other,1,nil,-1,1");
  EXPECT_EQ(Eval("GetTradeTargetItemInfo(9)"), "nil,nil,0,nil,0,nil");
  EXPECT_EQ(Run("GetTradeTargetItemInfo()"), "error: Usage: GetTradeTargetItemInfo(index)");
}

TEST_F(TradeWindowsTest, AnItemDroppedOnAFilledSlotSwapsWithIt) {
  OpenTrade();
  HoldItem(ITEM_A);
  EXPECT_EQ(Eval("ClickTradeButton(2)"), "");
  EXPECT_EQ(Calls(), "272 1 3 A;");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_EQ(Eval("GetTradePlayerItemInfo(2)"), "Sword,Interface\\Icons\\INV_Item,3,nil,2,1");
  EXPECT_EQ(Eval("GetTradePlayerItemLink(2)"), "|Hitem:700|h[Sword]|h");

  HoldItem(ITEM_B);
  // Drops the events of the first offer and of picking up ITEM_B, so that the swap is shown to
  // raise a single change.
  Events();
  EXPECT_EQ(Eval("ClickTradeButton(2)"), "");
  EXPECT_EQ(Calls(), "272 1 3 B;");
  EXPECT_EQ(CGGameUI::GetCursorItem(), ITEM_A) << "the old item back on the cursor";
  EXPECT_EQ(WindowEvents(), "TRADE_PLAYER_ITEM_CHANGED(2);");

  // An empty cursor on the filled slot takes the item out.
  CGGameUI::ClearCursor();
  EXPECT_EQ(Eval("ClickTradeButton(2)"), "");
  EXPECT_EQ(Calls(), "273 1;");
  EXPECT_EQ(CGGameUI::GetCursorItem(), ITEM_B);
  EXPECT_EQ(Eval("GetTradePlayerItemInfo(2)"), "nil,nil,0,nil,0,nil");

  // A refused offer leaves the cursor and the slot alone.
  s_fake.refuseSet = 1;
  EXPECT_EQ(Eval("ClickTradeButton(1)"), "");
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(CGGameUI::GetCursorItem(), ITEM_B);
}

TEST_F(TradeWindowsTest, BoundItemsQuestItemsAndFilledBagsAreRefused) {
  OpenTrade();
  const struct {
    uint32_t    entry;
    int         bound, filled;
    const char* error;
  } cases[] = {{SWORD, 1, 0, "ERR_TRADE_BOUND_ITEM;"}, {RING, 1, 0, "ERR_TRADE_QUEST_ITEM;"}, {RING, 0, 1, "ERR_TRADE_BAG;"}};
  for (const auto& c : cases) {
    // The first two cases differ only in the item's record: both are bound, but Ring's bonding
    // selects the quest item error. The third is unbound, so the filled bag is what gets it
    // refused.
    s_fake.items[ITEM_A] = {c.entry, 1, c.bound, c.filled};
    HoldItem(ITEM_A);
    EXPECT_EQ(Eval("ClickTradeButton(1)"), "");
    EXPECT_EQ(Errors(), c.error);
    EXPECT_EQ(Calls(), "");
    EXPECT_EQ(CGGameUI::GetCursorItem(), ITEM_A) << "kept on the cursor";
    CGGameUI::ClearCursor();
  }
}

TEST_F(TradeWindowsTest, AnItemOnTheCursorGoesIntoTheFirstSlotWhenThePlayerStartedTheTrade) {
  HoldItem(ITEM_A);
  CGGameUI::LockItem(ITEM_A);
  // This flag is what makes status 2 offer the cursor's item by itself, into trade slot 0 and
  // without a click.
  s_fake.pendingSelf = 1;
  s_fake.target      = PARTNER;
  CGTradeFrame::OnStatus(2, 0, 0);
  EXPECT_EQ(Calls(), "272 0 3 A;");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_EQ(s_world.objects[ITEM_A].locked, 1) << "left locked in the trade";

  // The item's stack changed: offered again; it left: the slot is cleared; the trade ends:
  // unlocked.
  CGTradeFrame::OnItemChanged(ITEM_A);
  EXPECT_EQ(Calls(), "272 0 3 A;");
  CGTradeFrame::OnStatus(3, 0, 0);
  EXPECT_EQ(s_world.objects[ITEM_A].locked, 0);
  OpenTrade();
  // Picked up only after the trade is open. pendingSelf is still 1, so an item held earlier would
  // have gone into the first slot at once.
  HoldItem(ITEM_B);
  Eval("ClickTradeButton(4)");
  Calls();
  CGTradeFrame::OnItemRemoved(ITEM_B);
  EXPECT_EQ(Calls(), "273 3;");
  CGTradeFrame::OnItemRemoved(ITEM_B);
  EXPECT_EQ(Calls(), "") << "no longer in a slot";
}

TEST_F(TradeWindowsTest, MoneyMovesBetweenTheCursorAndTheOffer) {
  OpenTrade();
  // This amount stays at 50 throughout, as the hooks only log the requests. It is the limit for
  // PickupTradeMoney: 60 is refused and 30 is taken.
  s_fake.money[0] = 50;
  CGGameUI::PickupMoney(40);
  EXPECT_EQ(Eval("AddTradeMoney()"), "");
  EXPECT_EQ(Calls(), "274 +40;");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  CGGameUI::PickupMoney(5);
  // Money on the cursor turns a click on an item slot into a money offer, and the slot number
  // plays no part.
  EXPECT_EQ(Eval("ClickTradeButton(3)"), "");
  EXPECT_EQ(Calls(), "274 +5;");
  EXPECT_EQ(Eval("PickupTradeMoney(60)"), "");
  EXPECT_EQ(Eval("PickupTradeMoney(0)"), "");
  EXPECT_EQ(Calls(), "") << "more than offered, and nothing";
  EXPECT_EQ(Eval("PickupTradeMoney(30)"), "");
  EXPECT_EQ(Calls(), "274 -30;");
  EXPECT_EQ(CGGameUI::GetCursorMoney(), 30u);
  EXPECT_EQ(Eval("GetPlayerTradeMoney()"), "50");
  EXPECT_EQ(Run("PickupTradeMoney()"), "error: Usage: PickupTradeMoney(amount)");
  CGGameUI::ClearCursor();
  // The fake still holds 50, so the 0 that follows comes from the window having no partner and not
  // from the hook.
  CGTradeFrame::Open(0);
  EXPECT_EQ(Eval("GetPlayerTradeMoney()"), "0") << "no partner";
}

TEST_F(TradeWindowsTest, APartnersSlotTakesTheWaitingSpell) {
  OpenTrade();
  GAMEUIHOOKS ui      = {};
  // A spell waiting for its target turns the click into a cast on the slot, with Lua's 6 passed on
  // as slot 5.
  ui.SpellIsTargeting = [] { return 1; };
  GameUISetHooks(&ui);
  EXPECT_EQ(Eval("ClickTargetTradeButton(6)"), "");
  EXPECT_EQ(Calls(), "spell 5;");
  EXPECT_EQ(Run("ClickTargetTradeButton()"), "error: Usage: ClickTargetTradeButton(index)");
}

}  // namespace
