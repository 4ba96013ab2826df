// The character windows over real objects: the container ids and their slot watches, the bank's
// numbering and slot purchase, the paper doll's slots, drops, inventory events and skill sheet,
// called from Lua as the interface calls them.
#include "tests/Source/Object/PlayerFixture.h"
#include "Source/Ui/support/RecordedSends.h"
#include "Source/Ui/support/ScriptEval.h"

#include "FrameScript/FrameScript.h"
#include "Object/ObjectClient/CGBag.h"
#include "Ui/CGBankFrame.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGGameUI.h"
#include "Ui/CGPaperDollInfoFrame.h"
#include "Ui/GameUIHooks.h"

#include <string>

using namespace unittest;

namespace {

// The offset from ITEM_BASE matches the inventory slot for PACKED (23), BAG (19) and BANKBAG (63),
// the numbers Packed() passes as slots. The 50 of BAGGED and the 70 of NEWBAG are no slots, just
// free GUIDs.
constexpr uint64_t PACKED  = ITEM_BASE + 23;   // the first backpack slot
constexpr uint64_t BAG     = ITEM_BASE + 19;   // the first worn bag, entry 119
constexpr uint64_t BAGGED  = ITEM_BASE + 50;   // in slot 3 of that bag
constexpr uint64_t BANKBAG = ITEM_BASE + 63;   // the first bank bag
constexpr uint64_t NEWBAG  = ITEM_BASE + 70;
constexpr uint32_t UNIT_FIELD_COINAGE = 6 + 49;
// The tests use bits 16 to 23 of this field, which hold the count of bank bag slots bought.
constexpr uint32_t PLAYER_BYTES_2     = PLAYER_FIELD_INV_SLOT_1 + 342;
// Start of the skill entries, three fields apiece: id in the low half and a second number in the
// high half, then value and maximum packed the same way. The third field stays unset here.
constexpr uint32_t PLAYER_SKILL_INFO  = PLAYER_FIELD_INV_SLOT_1 + 150;

// Each test builds its objects first, usually with Packed(), and then calls OnEnterWorld where it
// needs the container slots watched, because the watches go on the bags the player holds.
class CharacterWindowsTest : public PlayerTest {
protected:
  // The script engine starts before the windows register their Lua functions with it, and the
  // recording of sends starts last.
  void SetUp() override {
    PlayerTest::SetUp();
    FrameScript_Initialize();
    CGContainerFrame::RegisterScriptFunctions();
    CGBankFrame::RegisterScriptFunctions();
    CGPaperDollInfoFrame::RegisterScriptFunctions();
    CGPaperDollInfoFrame::Initialize();
    CGGameUI::SetPlayerControl(1);
    m_sends.Start();
  }
  // The windows leave the world while the script engine and the player still exist, since leaving
  // signals events such as the closing of each held bag. Only then are the engine and the base
  // fixture's objects taken down.
  void TearDown() override {
    m_sends.Stop();
    CGGameUI::ClearCursor(false);
    CGContainerFrame::OnLeaveWorld();
    CGBankFrame::OnLeaveWorld();
    CGPaperDollInfoFrame::OnLeaveWorld();
    FrameScript_Destroy();
    PlayerTest::TearDown();
  }

  RecordedSends m_sends;

  // Several results come back joined by commas, nil as "nil", no result as an empty string and a
  // script error with "error: " in front. It is static so that Check can take it as a plain
  // function pointer.
  static std::string Eval(const std::string& expression) { return ScriptEval(expression, true); }
  // Owner and container are separate: the item in the worn bag is owned by PLAYER but contained in
  // BAG. Each 64-bit GUID fills two 32-bit fields, low half first.
  static Fields ItemOf(uint64_t owner, uint64_t container, uint32_t entry) {
    return {{OBJECT_FIELD_ENTRY, entry}, {ITEM_FIELD_OWNER, Lo(owner)}, {ITEM_FIELD_OWNER + 1, Hi(owner)},
            {ITEM_FIELD_CONTAINED, Lo(container)}, {ITEM_FIELD_CONTAINED + 1, Hi(container)}};
  }
  // Slots count from 0 here and take two fields each, so slot 19 writes offsets 38 and 39. Lua's
  // inventory ids are one higher: 20 for the same slot.
  static Fields InvSlot(uint32_t slot, uint64_t guid) {
    return {{PLAYER_FIELD_INV_SLOT_1 + 2 * slot, Lo(guid)}, {PLAYER_FIELD_INV_SLOT_1 + 2 * slot + 1, Hi(guid)}};
  }
  // Also counted from 0: Lua's slot 3 is slot 2 here, at offsets 4 and 5. A GUID of 0 empties the
  // slot.
  static Fields BagSlot(uint32_t slot, uint64_t guid) {
    return {{CONTAINER_FIELD_SLOT_1 + 2 * slot, Lo(guid)}, {CONTAINER_FIELD_SLOT_1 + 2 * slot + 1, Hi(guid)}};
  }
  // Only creates the container. The player doesn't hold it in a slot until the caller writes its
  // GUID with InvSlot.
  static void AddBag(uint64_t guid, uint32_t slots, uint32_t entry) {
    Fields f = ItemOf(PLAYER, PLAYER, entry);
    f[CONTAINER_FIELD_NUM_SLOTS] = slots;
    Create(guid, ID_CONTAINER, f);
  }
  // The player with a backpack item, a worn bag of 4 slots whose slot 3 holds an item, and a
  // bank bag of 6 slots.
  CGPlayer_C* Packed() {
    // The bagged item joins the same update as the player, so one Update call must apply them all.
    ObjUpdateBuilder b = Dressed(PLAYER, {{23, PACKED}, {19, BAG}}, 69, 1);
    b.Create(BAGGED, ID_ITEM, ObjUpdateBuilder::CreateFields(BAGGED, ID_ITEM, ItemOf(PLAYER, BAG, 150)), 0);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    Fields bag = BagSlot(2, BAGGED);
    bag[CONTAINER_FIELD_NUM_SLOTS] = 4;
    SetFields(BAG, bag);
    // The stack of 5 is the count that GetContainerItemInfo reports and the limit that
    // SplitContainerItem is tested against.
    SetFields(BAGGED, {{ITEM_FIELD_STACK_COUNT, 5}});
    AddBag(BANKBAG, 6, 163);
    SetFields(PLAYER, InvSlot(63, BANKBAG));
    return Player(PLAYER);
  }
  // Counts everything recorded since the list was last cleared, so an unchanged count after a
  // second call means that call sent nothing.
  static size_t Sent(uint32_t id) {
    size_t n = 0;
    for (const SENTMSG& m : s_sentMessages)
      n += m.id == id;
    return n;
  }
};

struct Row {
  const char* call;
  const char* result;
};
// Rows run in order against the same state, and a failure prints the Lua call that caused it.
void Check(std::initializer_list<Row> rows, std::string (*eval)(const std::string&)) {
  for (const Row& r : rows)
    EXPECT_EQ(eval(r.call), r.result) << r.call;
}

// ---- containers ------------------------------------------------------------------------------------
TEST_F(CharacterWindowsTest, ContainerSlotsAndContents) {
  // No player exists yet, so this is the backpack's fixed size and not one read from an object.
  EXPECT_EQ(Eval("GetContainerNumSlots(0)"), "16") << "before the player's fields arrive";
  // GetBagName(0) takes the backpack's name from this Lua global, so it has to be set before the
  // table below runs.
  FrameScript_ExecuteString("BACKPACK_TOOLTIP = 'Backpack'", "test");
  Packed();
  CGContainerFrame::OnEnterWorld();
  // Container 0 is the backpack, 1 the bag in slot 19 and 5 the one in slot 63. An id without a
  // bag (2) or past the bank bags (11) gives 0 slots and no error. In bag 1, the empty slot 1 and
  // slot 5, past its 4 slots, both give nothing.
  Check({{"GetContainerNumSlots(1)", "4"},
         {"GetContainerNumSlots(5)", "6"},
         {"GetContainerNumSlots(2)", "0"},
         {"GetContainerNumSlots(11)", "0"},
         {"GetContainerNumSlots('x')", "error: Usage: GetContainerNumSlots(index)"},
         {"GetContainerItemInfo(1, 3)", "INV_Misc_QuestionMark,5,nil,-1"},
         {"GetContainerItemInfo(1, 1)", ""},
         {"GetContainerItemInfo(1, 5)", ""},
         {"GetContainerItemInfo(1)", "error: Usage: GetContainerItemInfo(index, slot)"},
         {"GetContainerItemCooldown(1, 1)", "0,0,0"},
         {"GetContainerItemLink(1, 3)", ""},
         {"GetBagName(0)", "Backpack"},
         {"GetBagName(3)", "nil"}},
        Eval);
  EXPECT_EQ(CGContainerFrame::GetContainerId(BAG), 1);
  EXPECT_EQ(CGContainerFrame::GetContainerId(BANKBAG), 5);
  // The player's own GUID stands for the backpack.
  EXPECT_EQ(CGContainerFrame::GetContainerId(PLAYER), 0);
  SetFields(BAG, {{CONTAINER_FIELD_NUM_SLOTS, 200}});
  EXPECT_EQ(Eval("GetContainerNumSlots(1)"), "20") << "no more than the slot GUIDs a container holds";
}

TEST_F(CharacterWindowsTest, MovesBetweenBagsUpdateEachBagOnceAndUnlockTheItem) {
  Packed();
  CGContainerFrame::OnEnterWorld();
  // Locked as an item is while a move is pending; the third result of GetContainerItemInfo below
  // must be nil again after the move.
  CGGameUI::LockItem(BAGGED);
  s_journal.clear();
  // The move arrives as two updates, the old slot emptied and then the new one filled, so
  // containers 1 and 5 each signal once.
  SetFields(BAG, BagSlot(2, 0));
  SetFields(BANKBAG, BagSlot(0, BAGGED));
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(305, 1)"), 1u);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(305, 5)"), 1u);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(206)"), 2u) << "each BAG_UPDATE follows the usable signal";
  EXPECT_EQ(Eval("GetContainerItemInfo(5, 1)"), "INV_Misc_QuestionMark,5,nil,-1") << "unlocked where it landed";

  // A worn bag swapped: the old one closes, the new one's slots are watched instead.
  AddBag(NEWBAG, 8, 170);
  s_journal.clear();
  // The new bag was created first, so its GUID already leads to an object when slot 19 changes to
  // it.
  SetFields(PLAYER, InvSlot(19, NEWBAG));
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(306, 1)"), 1u);
  EXPECT_EQ(CGContainerFrame::GetBagGUID(1), NEWBAG);
  s_journal.clear();
  SetFields(BAG, BagSlot(0, PACKED));
  // The text stops before the container id, so a signal for any container would be counted.
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(305"), 0u) << "the old bag is no longer watched";
  SetFields(NEWBAG, BagSlot(0, PACKED));
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(305, 1)"), 1u);

  // Bags are opened by GUID but the event carries the container id: 1 for the new bag, 0 for the
  // player.
  CGContainerFrame::OpenBag(NEWBAG);
  CGContainerFrame::OpenBag(PLAYER);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(304, 1)"), 1u);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(304, 0)"), 1u);
  s_journal.clear();
  CGContainerFrame::OnLeaveWorld();
  // The new bag and the bank bag; the swapped-out bag already closed and isn't counted again.
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(306"), 2u) << "both held bags close";
}

TEST_F(CharacterWindowsTest, ContainerItemsPickedUpUsedAndNotFromTheBank) {
  Packed();
  // Puts a real item in the bank bag's first slot, so that UseContainerItem is refused because of
  // the bank and not because the slot is empty.
  SetFields(BANKBAG, BagSlot(0, PACKED));
  CGContainerFrame::OnEnterWorld();
  s_sentMessages.clear();
  EXPECT_EQ(Eval("UseContainerItem(5, 1)"), "");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_TRUE(s_sentMessages.empty()) << "bank bags are not used from here";

  EXPECT_EQ(Eval("PickupContainerItem(1, 3)"), "");
  uint64_t item = 0, container = 0;
  uint32_t slot = 0;
  // The cursor keeps the bag's GUID, not its container id, and the slot counted from 0: Lua's 3
  // becomes 2.
  CGGameUI::GetCursorItemInfo(&item, &container, &slot);
  EXPECT_EQ(item, BAGGED);
  EXPECT_EQ(container, BAG);
  EXPECT_EQ(slot, 2u);
  EXPECT_EQ(Eval("PickupContainerItem(1, 3)"), "");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY) << "dropped back on its own slot";
  EXPECT_TRUE(s_sentMessages.empty());
  EXPECT_EQ(Eval("SplitContainerItem(1, 3, 6)"), "");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY) << "more than the stack";
  EXPECT_EQ(Eval("SplitContainerItem(1, 3, 2)"), "");
  EXPECT_EQ(CGGameUI::GetCursorItemCount(), 2u);
}

// ---- bank --------------------------------------------------------------------------------------------
TEST_F(CharacterWindowsTest, BankNumberingSlotPriceAndPurchase) {
  DbcWriter prices = Writer("BankBagSlotPrices.dbc");
  // With no slots bought yet, the next one is the first, so the row with ID 1 sets the price.
  prices.AddRow().Int("ID", 1).Int("Price", 1000);
  PutTable("BankBagSlotPrices.dbc", &g_bankBagSlotPricesDB, prices);
  Packed();
  // One short of the price of 1000; below, exactly 1000 is enough.
  SetFields(PLAYER, {{UNIT_FIELD_COINAGE, 999}});
  // Inventory ids are the slot plus one: 19 gives 20 and 63 gives 64. The second argument of
  // BankButtonIDToInvSlotID selects the bag slots, so (5, 1) agrees with container 5. A missing
  // argument gives nothing there but a usage error in PutItemInBankBag.
  Check({{"BankButtonIDToInvSlotID(1)", "40"},
         {"BankButtonIDToInvSlotID(5, 1)", "64"},
         {"BankButtonIDToInvSlotID()", ""},
         {"ContainerIDToInventoryID(1)", "20"},
         {"ContainerIDToInventoryID(5)", "64"},
         {"GetBankSlotCost()", "1000"},
         {"GetNumBankSlots()", "0,nil"},
         {"PutItemInBankBag()", "error: Usage: Script_PutItemInBankBag(unit, slot)"}},
        Eval);
  s_journal.clear();
  EXPECT_EQ(Eval("PurchaseSlot()"), "");
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_BANKSLOT_INSUFFICIENT_FUNDS)"), 1u);
  EXPECT_EQ(Sent(BANK_MSG_BUY_BANK_SLOT), 0u);
  SetFields(PLAYER, {{UNIT_FIELD_COINAGE, 1000}});
  EXPECT_EQ(Eval("PurchaseSlot()"), "");
  EXPECT_EQ(Sent(BANK_MSG_BUY_BANK_SLOT), 1u);

  // The server's byte past six counts as all six.
  SetFields(PLAYER, {{PLAYER_BYTES_2, 9u << 16}});
  // The byte is 9 but the count stops at 6, and the second result tells that no slot is left to
  // buy.
  EXPECT_EQ(Eval("GetNumBankSlots()"), "6,1");
  s_journal.clear();
  EXPECT_EQ(Eval("PurchaseSlot()"), "");
  // Still the one message from the purchase above: with all slots bought, the call only signals
  // event 329.
  EXPECT_EQ(Sent(BANK_MSG_BUY_BANK_SLOT), 1u);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(329)"), 1u);
}

TEST_F(CharacterWindowsTest, BankOpensOnTheBankerAndClosesWithTheInteraction) {
  Packed();
  CreateUnit(UNIT_A, 1, {});
  s_journal.clear();
  CGBankFrame::Open(UNIT_A);
  EXPECT_EQ(CGGameUI::GetInteractNPC(), UNIT_A);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(327)"), 1u);
  // Closing from Lua must clear both the interaction and the banker, which Open set together.
  EXPECT_EQ(Eval("CloseBankFrame()"), "");
  EXPECT_EQ(CGGameUI::GetInteractNPC(), 0u);
  EXPECT_EQ(CGBankFrame::GetBankerGUID(), 0u);
}

// ---- paper doll ---------------------------------------------------------------------------------------
TEST_F(CharacterWindowsTest, InventorySlotsCountsAndTheirErrors) {
  ItemStats_C quiver = Record(0, 1);
  quiver.m_class     = 11;   // quiver
  SetRecords({{19, quiver}});
  Packed();
  // Empties the quiver, so the count for id 20 is 0 although the bag itself is worn.
  SetFields(BAG, BagSlot(2, 0));
  // Id 24 is the first backpack slot (23 plus one) and is already refused, as is 70 further on.
  Check({{"GetInventoryItemCount('player', 1)", "1"},
         {"GetInventoryItemCount('player', 20)", "0"},
         {"GetInventoryItemCount('player', 24)", "error: Invalid inventory slot in GetInventoryItemCount"},
         {"GetInventoryItemCount('player', 70)", "error: Invalid inventory slot in GetInventoryItemCount"},
         {"GetInventoryItemCount('player')", "error: Usage: GetInventoryItemCount(unit, slot)"},
         {"GetInventoryItemTexture('player', 1)", ""},
         {"GetInventoryItemCooldown('player', 1)", "0,0,0"},
         {"IsInventoryItemLocked(20)", "nil"},
         {"PutItemInBag(19)", "error: Invalid bag slot in PutItemInBag"}},
        Eval);
}

TEST_F(CharacterWindowsTest, InventoryChangesSignalByWhereTheItemLies) {
  Packed();
  SetFields(BANKBAG, BagSlot(0, NEWBAG));
  // In this test NEWBAG is a plain item lying in the bank bag, not a container.
  Create(NEWBAG, ID_ITEM, ItemOf(PLAYER, BANKBAG, 171));
  struct {
    uint64_t    item;
    const char* event;
  } rows[] = {
      {BAGGED, "CGScriptEvents::SignalEvent(183, player)"},   // in a worn bag
      {BAG, "CGScriptEvents::SignalEvent(183, player)"},
      {NEWBAG, "CGScriptEvents::SignalEvent(326, player)"},   // in a bank bag
      {PACKED, nullptr},                                       // the backpack
  };
  for (const auto& r : rows) {
    s_journal.clear();
    CGPaperDollInfoFrame::OnInventoryItemChanged(r.item);
    // Both events are checked for every row, so a signal of the wrong kind fails too. A null event
    // expects neither, and the test for null keeps strstr from reading it.
    EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(183"), r.event && strstr(r.event, "183") ? 1u : 0u) << r.item;
    EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(326"), r.event && strstr(r.event, "326") ? 1u : 0u) << r.item;
  }
}

TEST_F(CharacterWindowsTest, ABagDroppedOnItsOwnSlotOnlyClearsTheCursor) {
  Packed();
  s_sentMessages.clear();
  // Id 20 is slot 19, the worn bag, so the drop that follows has nothing to move and sends
  // nothing.
  EXPECT_EQ(Eval("PickupBagFromSlot(20)"), "");
  EXPECT_EQ(CGGameUI::GetCursorItem(), BAG);
  EXPECT_EQ(Eval("PutItemInBag(20)"), "1");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_TRUE(s_sentMessages.empty());
}

TEST_F(CharacterWindowsTest, SkillSheetOrderHeadersAndProficiencies) {
  DbcWriter lines = Writer("SkillLine.dbc");
  // id, field 5, category (6), field 7, name
  struct {
    int32_t     id, f5, category, f7;
    const char* name;
  } rows[] = {{10, 2, 0, 1, "Swords"}, {11, 1, 0, 1, "Axes"},  {12, 1, 0, 50, "Maces"}, {20, 0, 1, 1, "Fire"},
              {30, 0, 3, 1, "Cooking"}, {31, 0, 4, 1, "Fishing"}, {40, 5, 0, 1, "Hidden"}};
  // Column7 sorts before Column5: Maces (50, 1) comes after Swords (1, 2). Axes (1, 1) leads
  // Swords. "Hidden", with 5 in Column5, is listed nowhere, which leaves three class lines.
  for (const auto& r : rows)
    lines.AddRow().Int("ID", r.id).Int("Column5", r.f5).Int("Column6", r.category).Int("Column7", r.f7).String("Name", 0, r.name);
  PutTable("SkillLine.dbc", &g_skillLineDB, lines);
  DbcWriter subClasses = Writer("ItemSubClass.dbc");
  subClasses.AddRow().Int("classID", 2).Int("subClassID", 0).String("displayName", 0, "One-Handed Axes");
  // Guns would need bit 3 of the mask (8); the mask of 1 sets only bit 0, so this row must stay
  // out of the proficiencies.
  subClasses.AddRow().Int("classID", 2).Int("subClassID", 3).String("displayName", 0, "Guns");
  PutTable("ItemSubClass.dbc", &g_itemSubClassDB, subClasses);
  Fields skills;
  uint32_t at = 0;
  // Deliberately not in the expected order: Fishing comes first here but is listed after Cooking,
  // so the sheet can't just keep the order of the fields.
  for (uint32_t id : {31u, 10u, 20u, 12u, 11u, 30u, 40u}) {
    skills[PLAYER_SKILL_INFO + 3 * at]     = id | 7u << 16;
    // Value 25 in the low half and maximum 300 in the high half; GetSkillByIndex returns the
    // maximum first, as "300,25".
    skills[PLAYER_SKILL_INFO + 3 * at + 1] = 25u | 300u << 16;
    ++at;
  }
  skills[UNIT_FIELD_LEVEL] = 10;
  Active(skills, 69);
  EXPECT_EQ(Deliver(282, {2, 1, 0, 0, 0}), 1);   // class 2, mask 1: proficient in one-handed axes

  // Categories 3 and 4 both count as secondary, giving the 2 in the totals. An index past the end
  // and an unknown type raise the same error.
  Check({{"GetSkillLineInfo()", "3,1,0,2,1"},
         {"GetSkillByIndex('class', 1)", "Axes,1,7,300,25"},
         {"GetSkillByIndex('class', 2)", "Swords,1,7,300,25"},
         {"GetSkillByIndex('class', 3)", "Maces,50,7,300,25"},
         {"GetSkillByIndex('PROFICIENCY', 1)", "One-Handed Axes,0,0,0,0"},
         {"GetSkillByIndex('SPE' .. 'C', 1)", "Fire,1,7,300,25"},   // the specialisation lines
         {"GetSkillByIndex('secondary', 1)", "Cooking,1,7,300,25"},
         {"GetSkillByIndex('secondary', 2)", "Fishing,1,7,300,25"},
         {"GetSkillByIndex('class', 93)", "error: Invalid skill index in GetSkillByIndex(\"skillType\", index)"},
         {"GetSkillByIndex('magic', 1)", "error: Invalid skill index in GetSkillByIndex(\"skillType\", index)"}},
        Eval);
}

}  // namespace
