// The loot window inside the shipped interface: coins and items by script slot, the coin icons and
// lines, gaps left by taken items, bind-on-pickup confirmation, records still being fetched
// holding LOOT_OPENED back, a second loot closing the first, and the functions' usage errors.
#include "Source/Ui/support/GameUiWorld.h"

#include "DbcWrite.h"
#include "Source/DB/CacheAnswers.h"
#include "Ui/CGLootFrame.h"

using namespace gameui_test;

namespace {

constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t CORPSE = 0xF130000100000010ull;
constexpr uint64_t CHEST  = 0xF110000100000011ull;
constexpr uint32_t SWORD = 100, RING = 101, SHIELD = 102, BOUND = 103;

// One loot slot as the PlayerLootSlot hook hands it out; an item of 0 marks the slot as empty.
struct LOOTSLOT {
  uint32_t item, display, count;
};
// Indexed by the server's slot, which counts from 0, while the script functions count from 1 and
// skip empty slots. It sits at file level because the hooks are lambdas without captures and
// cannot reach the fixture.
LOOTSLOT                 s_list[LOOT_ENTRIES];
// Requests that reached the hooks, in call order, until Asked() empties the list.
std::vector<std::string> s_asked;

class LootFrameTest : public GameUiWorld {
protected:
  void SetUp() override {
    GameUiWorld::SetUp();
    memset(s_list, 0, sizeof s_list);
    s_asked.clear();
    LOOTFRAMEHOOKS h{};
    // The outputs are written even for an empty slot; the return value alone tells the frame
    // whether there is an entry.
    h.PlayerLootSlot = [](uint32_t slot, uint32_t* item, uint32_t* display, uint32_t* count) {
      *item    = s_list[slot].item;
      *display = s_list[slot].display;
      *count   = s_list[slot].count;
      return *item != 0;
    };
    h.LootMoney         = [] { s_asked.push_back("money"); };
    h.AutostoreLootItem = [](uint32_t slot) { s_asked.push_back("item " + std::to_string(slot)); };
    h.RenderPortrait    = [](CSimpleTexture*, CGObject_C* unit) { s_asked.push_back("portrait " + std::to_string(Fake(unit)->guid)); };
    CGLootFrame::SetHooks(&h);
    Table(g_stringLookupsDB, "StringLookups.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 3).String("String", "Interface\\Icons"); });
    // Display 7 leads to INV_Sword_04, while the first test expects the question mark icon for
    // display 8.
    Table(g_itemDisplayInfoDB, "ItemDisplayInfo.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 7).String("InventoryIcon", "INV_Sword_04");
      w.AddRow().Int("ID", 8).String("InventoryIcon", "");
    });
    // The quality given here comes back as the last value of GetLootSlotInfo, 2 for the sword and
    // 3 for the ring. The relic alone has a bonding, which is what makes LootSlot ask for
    // confirmation.
    Record(SWORD, "Sword", 2, 13);
    Record(RING, "Ring", 3, 11);
    Record(SHIELD, "Shield", 1, 14);
    Record(BOUND, "Relic", 4, 12, 1);
    AddPlayer(PLAYER);
    Add(CORPSE).dead = 1;
    Add(CHEST, 0x21);   // a game object
    CGGameUI::Initialize();
    ASSERT_TRUE(CGGameUI::IsLoaded());
    Events();    // The shipped scripts' errors fail the test.
    Sent();      // what entering the world sends (the quest log's clock request)
    // Replaces the handler once loading is done, so a script error during a test body fails that
    // test at once. lua_tostring returns null for a value that is neither string nor number, hence
    // the question mark.
    FrameScript_RegisterFunction("_ERRORMESSAGE", [](lua_State* L) {
      ADD_FAILURE() << "script error: " << (lua_tostring(L, 1) ? lua_tostring(L, 1) : "?");
      return 0;
    });
  }
  void TearDown() override {
    // Closes a loot the test left open while the hooks and the world are still in place.
    CGLootFrame::Close();
    CGLootFrame::SetHooks(nullptr);
    cachetest::Items().Reset();
    GameUiWorld::TearDown();
  }

  // Puts an answer into the fake item cache. After Hold(true) the answer reaches the loot only at
  // Deliver(), so the same helper serves both immediate and late records.
  static void Record(uint32_t entry, const char* name, int32_t quality, int32_t inventoryType, int32_t bonding = 0) {
    ItemStats_C r = {};
    r.m_names.Set(0, name);
    r.m_quality       = quality;
    r.m_inventoryType = inventoryType;
    r.m_bonding       = bonding;
    cachetest::Items().Set((int32_t)entry, r);
  }
  // The loot events since the last call.
  std::string LootEvents() {
    // Events() empties the whole log, so events of other kinds are lost here too; a test that
    // needs them must read Events() itself.
    std::string all = Events(), out;
    for (size_t at = 0, end; at < all.size(); at = end + 1) {
      end = all.find(';', at);
      // The last event may lack its semicolon. Its end is then the end of the text, and the next
      // start lies past it, which stops the loop.
      if (end == std::string::npos)
        end = all.size();
      // compare gives 0 for a match, hence the negation.
      if (!all.compare(at, 5, "LOOT_"))
        out += all.substr(at, end - at) + ";";
    }
    return out;
  }
  // Empties the log as it reads it, so each expectation covers just the requests made since the
  // one before.
  std::string Asked() {
    std::string out;
    for (const std::string& a : s_asked)
      out += a + ";";
    s_asked.clear();
    return out;
  }
};

TEST_F(LootFrameTest, CoinsAndItemsBySlotAndTheCoinsTaken) {
  s_list[0] = {SWORD, 7, 1};
  s_list[2] = {RING, 8, 3};   // copied to the next entry, keeping its server slot
  // The 35 copper take script slot 1, which moves the items up: server slot 0 becomes script slot
  // 2 and server slot 2 becomes script slot 3.
  CGGameUI::BeginLoot(CORPSE, 35, 1);
  EXPECT_EQ(LootEvents(), "LOOT_OPENED();");
  EXPECT_EQ(CGGameUI::GetLootGUID(), CORPSE);
  EXPECT_EQ(Eval("GetNumLootItems()"), "3");
  EXPECT_EQ(Eval("GetLootSlotInfo(1)"), "Interface\\Icons\\INV_Misc_Coin_06,35 Copper,0,0");
  EXPECT_EQ(Eval("GetLootSlotInfo(2)"), "Interface\\Icons\\INV_Sword_04,Sword,1,2");
  EXPECT_EQ(Eval("GetLootSlotInfo(3)"), "Interface\\Icons\\INV_Misc_QuestionMark,Ring,3,3");
  EXPECT_EQ(Eval("LootSlotIsCoin(1), LootSlotIsItem(1), LootSlotIsItem(2), LootSlotIsCoin(2)"), "1,nil,1,nil");
  EXPECT_EQ(Eval("GetLootSlotLink(1)"), "nil");
  EXPECT_EQ(Eval("GetLootSlotLink(3)"), "|Hitem:101|h[Ring]|h");
  EXPECT_EQ(CGLootFrame::GetSlotItem(1), 0u);
  EXPECT_EQ(CGLootFrame::GetSlotItem(3), RING);
  EXPECT_EQ(Eval("LootFrame:IsShown(), LootButton2Text:GetText()"), "1,Sword");
  EXPECT_EQ(Asked(), "portrait " + std::to_string(CORPSE) + ";");

  EXPECT_EQ(Eval("LootSlot(1)"), "1");
  EXPECT_EQ(Asked(), "money;");
  // The coin slot is cleared by the click itself, without waiting for OnMoneyTaken.
  EXPECT_EQ(LootEvents(), "LOOT_SLOT_CLEARED(1);");
  // The count is the highest slot still filled, not the number of entries left, so scripts looping
  // up to it still reach the ring in slot 3.
  EXPECT_EQ(Eval("GetNumLootItems()"), "3");
  // A taken coin slot reports quality 0, unlike a taken item slot, which reports -1.
  EXPECT_EQ(Eval("GetLootSlotInfo(1)"), "nil,nil,0,0");
  EXPECT_EQ(Eval("LootSlotIsCoin(1), GetLootSlotLink(2)"), "nil,|Hitem:100|h[Sword]|h");
  CGLootFrame::OnMoneyTaken();   // the server's notice after the coins went: nothing more
  EXPECT_EQ(LootEvents(), "");

  // Script slot 3 is translated back to server slot 2 for the request. ClearSlot takes the
  // server's number as well, and the event then names the script slot again.
  EXPECT_EQ(Eval("LootSlot(3)"), "1");
  EXPECT_EQ(Asked(), "item 2;");
  CGLootFrame::ClearSlot(2);
  EXPECT_EQ(LootEvents(), "LOOT_SLOT_CLEARED(3);");
  EXPECT_EQ(Eval("GetNumLootItems()"), "2");
}

TEST_F(LootFrameTest, WithoutCoinsItemsStartAtSlotOneAndTakenItemsLeaveGaps) {
  s_list[1] = {SWORD, 7, 1};
  s_list[4] = {RING, 7, 1};
  s_list[9] = {SHIELD, 7, 1};
  // With no money there is no coin entry, so server slots 1, 4 and 9 become script slots 1, 2 and
  // 3.
  CGGameUI::BeginLoot(CHEST, 0, 3);
  EXPECT_EQ(Eval("GetNumLootItems(), LootSlotIsCoin(1), LootSlotIsItem(1), IsFishingLoot()"), "3,nil,1,1");
  EXPECT_EQ(Eval("GetLootSlotLink(1)"), "|Hitem:100|h[Sword]|h");
  EXPECT_EQ(Asked(), "") << "a game object has no portrait";
  EXPECT_EQ(Eval("LootFramePortrait:IsVisible()"), "nil");
  // Drops LOOT_OPENED so that the next check sees just the clearing.
  LootEvents();
  CGLootFrame::ClearSlot(4);
  EXPECT_EQ(LootEvents(), "LOOT_SLOT_CLEARED(2);");
  // A gap in the middle keeps its place: slot 3 is still filled, so the count stays 3 and slot 2
  // answers with empty values.
  EXPECT_EQ(Eval("GetNumLootItems(), LootSlotIsItem(2), GetLootSlotInfo(2)"), "3,nil,nil,nil,0,-1");
  CGLootFrame::ClearSlot(9);
  // With slot 3 gone, the earlier gap at slot 2 is trailing too, and the count falls from 3
  // straight to 1.
  EXPECT_EQ(Eval("GetNumLootItems()"), "1");
  CGLootFrame::ClearSlot(5);   // no entry has that slot
  EXPECT_EQ(LootEvents(), "LOOT_SLOT_CLEARED(3);");
  CGLootFrame::ClearSlot(1);   // the last one: the loot closes and is released
  EXPECT_EQ(LootEvents(), "LOOT_SLOT_CLEARED(1);LOOT_CLOSED();");
  EXPECT_EQ(CGGameUI::GetLootGUID(), 0u);
  EXPECT_EQ(Sent(), "338,");
  EXPECT_EQ(Eval("LootFrame:IsShown(), GetNumLootItems(), IsFishingLoot()"), "nil,0,nil");
}

TEST_F(LootFrameTest, ASlotTakenAfterTheObjectWentClosesTheLoot) {
  s_list[0] = {SWORD, 7, 1};
  s_list[1] = {RING, 7, 1};
  CGGameUI::BeginLoot(CORPSE, 20, 1);
  LootEvents();
  Sent();
  // The corpse leaves the world while its loot is still open.
  s_world.objects.erase(CORPSE);
  CGLootFrame::ClearSlot(0);
  // The loot closes although the coins and the ring are still in it; with the object present, it
  // would stay open until the last entry went.
  EXPECT_EQ(LootEvents(), "LOOT_SLOT_CLEARED(2);LOOT_CLOSED();");
  EXPECT_EQ(Sent(), "338,304(0),") << "released, and the looted target cleared";
  CGLootFrame::OnMoneyTaken();   // after the close: nothing
  EXPECT_EQ(LootEvents(), "");
}

TEST_F(LootFrameTest, CoinIconsAndLinesByAmount) {
  // 100 copper make a silver and 100 silver a gold, so 999 reads 9 silver 99 copper and 10005
  // reads 1 gold 5 copper. A part that is zero gets no line, but the line break after the gold
  // stays, as 100000 shows.
  struct ROW {
    uint32_t    money;
    const char* icon;
    const char* text;
  } rows[] = {
      {9, "INV_Misc_Coin_05", "9 Copper"},
      {99, "INV_Misc_Coin_06", "99 Copper"},
      {999, "INV_Misc_Coin_03", "9 Silver\n99 Copper"},
      {9999, "INV_Misc_Coin_04", "99 Silver\n99 Copper"},
      {10005, "INV_Misc_Coin_01", "1 Gold\n5 Copper"},   // no silver line
      {100000, "INV_Misc_Coin_02", "10 Gold\n"},
  };
  for (const ROW& r : rows) {
    // Each round begins while the previous loot is still open, so the new amount has to replace
    // the old one.
    CGGameUI::BeginLoot(CORPSE, r.money, 1);
    EXPECT_EQ(Eval("GetLootSlotInfo(1)"), std::string("Interface\\Icons\\") + r.icon + "," + r.text + ",0,0") << r.money;
  }
}

TEST_F(LootFrameTest, BindOnPickupWaitsForForce) {
  s_list[6] = {BOUND, 7, 1};
  CGGameUI::BeginLoot(CORPSE, 0, 1);
  LootEvents();
  Asked();
  // Without force, a binding item raises the confirmation event and sends no request.
  Eval("LootSlot(1)");
  EXPECT_EQ(LootEvents(), "LOOT_BIND_CONFIRM(1);");
  EXPECT_EQ(Asked(), "");
  EXPECT_EQ(Eval("LootBindConfirmFrame:IsShown()"), "1");
  // A force of 0 counts as no force, although the argument is present.
  Eval("LootSlot(1, 0)");
  EXPECT_EQ(Asked(), "");
  Eval("LootBindConfirm_OnAccept()");   // the shipped dialog's accept takes it with force 1
  EXPECT_EQ(Asked(), "item 6;");
}

TEST_F(LootFrameTest, OpenedOnlyWhenEveryRecordIsThere) {
  // Drops the records SetUp stored, so the loot has to wait for the ones below.
  cachetest::Items().Reset();
  cachetest::Items().Hold(true);
  Record(SWORD, "Sword", 2, 13);
  Record(RING, "Ring", 3, 11);
  s_list[0] = {SWORD, 7, 1};
  s_list[1] = {RING, 7, 1};
  s_list[2] = {SWORD, 7, 2};   // one record for two entries
  CGGameUI::BeginLoot(CORPSE, 0, 1);
  EXPECT_EQ(LootEvents(), "");
  EXPECT_TRUE(CGLootFrame::GetEntry(0).pending && CGLootFrame::GetEntry(2).pending);
  // Icon and count come from the slot data and are known at once; name and quality need the
  // record, hence nil and -1. LootSlot returns 1 even when it takes nothing.
  EXPECT_EQ(Eval("LootSlot(1), GetLootSlotInfo(1)"), "1,Interface\\Icons\\INV_Sword_04,nil,1,-1");
  EXPECT_EQ(Asked(), "") << "a slot whose record is on its way is not taken";
  cachetest::Items().Deliver();
  // One event for the whole loot, not one for each record that arrives.
  EXPECT_EQ(LootEvents(), "LOOT_OPENED();");
  EXPECT_EQ(Eval("GetLootSlotInfo(3)"), "Interface\\Icons\\INV_Sword_04,Sword,2,2");
}

TEST_F(LootFrameTest, ClearingTheLastPendingEntryOpensAndClosingWithdrawsTheRest) {
  cachetest::Items().Reset();
  cachetest::Items().Hold(true);
  // The shield gets no answer here, so its entry would stay pending after Deliver() if it were not
  // cleared.
  Record(SWORD, "Sword", 2, 13);
  s_list[0] = {SWORD, 7, 1};
  s_list[1] = {SHIELD, 7, 1};
  CGGameUI::BeginLoot(CORPSE, 0, 1);
  CGLootFrame::ClearSlot(1);   // the shield, still awaited: withdrawn
  EXPECT_EQ(LootEvents(), "LOOT_SLOT_CLEARED(2);");
  cachetest::Items().Deliver();
  // The sword was the last entry awaited, so its arrival opens the window.
  EXPECT_EQ(LootEvents(), "LOOT_OPENED();");

  s_list[0] = {SHIELD, 7, 1};
  // Empties the slot that still holds the shield from the first loot, leaving one entry.
  s_list[1] = {};
  CGGameUI::BeginLoot(CHEST, 0, 1);   // a second loot closes the first once
  EXPECT_EQ(LootEvents(), "LOOT_CLOSED();");
  CGGameUI::CloseLoot(1, 0);
  // Closing is announced even though this loot never got as far as LOOT_OPENED.
  EXPECT_EQ(LootEvents(), "LOOT_CLOSED();");
  Record(SHIELD, "Shield", 1, 14);
  cachetest::Items().Deliver();
  EXPECT_EQ(LootEvents(), "") << "a record arriving after the close opens nothing";
}

TEST_F(LootFrameTest, UsageErrorsAndSlotsOutsideTheWindow) {
  s_list[0] = {SWORD, 7, 1};
  CGGameUI::BeginLoot(CORPSE, 50, 1);
  // A missing or non-numeric argument raises an error, while a number outside the window gives the
  // empty values. LootSlot(40) still returns 1.
  struct ROW {
    const char* call;
    const char* result;
  } rows[] = {
      {"GetLootSlotInfo()", "error: [string \"test\"]:1: Usage: GetLootSlotInfo(slot)"},
      {"GetLootSlotLink('a')", "error: [string \"test\"]:1: Usage: GetLootSlotLink(slot)"},
      {"LootSlotIsItem()", "error: [string \"test\"]:1: Usage: LootSlotIsItem(slot)"},
      {"LootSlotIsCoin()", "error: [string \"test\"]:1: Usage: LootSlotIsCoin(slot)"},
      {"LootSlot()", "error: [string \"test\"]:1: Usage: LootSlot(slot [, force])"},
      {"SetLootPortrait()", "error: [string \"test\"]:1: Attempt to find 'this' in non-table object (used '.' instead of ':' ?)"},
      {"GetLootSlotInfo(0)", "nil,nil,0,-1"},
      {"GetLootSlotInfo(18)", "nil,nil,0,-1"},
      {"GetLootSlotInfo(-4)", "nil,nil,0,-1"},
      {"LootSlotIsItem(99), GetLootSlotLink(99)", "nil,nil"},
      {"LootSlot(40)", "1"},
  };
  for (const ROW& r : rows)
    EXPECT_EQ(Eval(r.call), r.result) << r.call;
  // The portrait from opening is the sole request, so LootSlot(40) asked for nothing.
  EXPECT_EQ(Asked(), "portrait " + std::to_string(CORPSE) + ";");
  Events();
  Eval("CloseLoot(1)");
  // Reads the full log, since LootEvents() would filter this event out.
  EXPECT_EQ(Events().find("UI_ERROR_MESSAGE(Loot no ui.)") != std::string::npos, true);
  EXPECT_EQ(CGGameUI::GetLootGUID(), 0u);
  // The loot is already closed; without the argument no error is shown.
  Eval("CloseLoot()");
  EXPECT_EQ(Events().find("UI_ERROR_MESSAGE"), std::string::npos);
}

}  // namespace
