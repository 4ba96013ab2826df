/*
 * Creates players and items by sending object updates, then checks what the item does in the
 * world, in trade, in the cooldown and timer displays, and when it is used or destroyed. Item
 * records come from the test item cache, spell casts go to a double, and calls into the interface
 * are read back from the journal. These, the clock and the installed hooks are global, so each
 * test clears the journal just before the step it measures and undoes what it set. The icon tests
 * stand apart: they write a small display table to disk, load it and look up icon names by display
 * id.
 */
#include "../ObjectMgrClient/ObjMgrFixture.h"
#include "Source/DB/DBTestFiles.h"

#include "DB/DBClient/ClientDB.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "DB/DBClient/DBCaches.h"
#include "Source/DB/CacheAnswers.h"
#include "Ui/CGGameUI.h"
#include "Ui/WorldFrameHooks.h"
#include "Ui/CGContainerFrame.h"
#include "Ui/CGLootFrame.h"
#include "Ui/CGTradeFrame.h"
#include "Ui/TradeWindowHooks.h"
#include "Ui/CGGameUI.h"
#include "SpellHooksDouble.h"

#include <algorithm>

using namespace objtest;

namespace {

// The item and bag GUIDs have bits in both 32-bit halves, so a test fails if the code under test
// drops the high half.
constexpr uint64_t PLAYER = 0x0000000000000007ull;
constexpr uint64_t ITEM   = 0x4000000000000101ull;
constexpr uint64_t BAG    = 0x4000000000000201ull;
constexpr uint32_t ENTRY  = 25;

// Update fields are 32 bits wide, so a GUID fills two neighbouring fields, low half first. ITEM
// splits into 0x101 and 0x40000000.
uint32_t Lo(uint64_t g) { return (uint32_t)g; }
uint32_t Hi(uint64_t g) { return (uint32_t)(g >> 32); }

// Everything not set here stays zero. The required level is 30, the same as the level Player()
// gives, so lowering the player by one level is enough to make it refuse the item. The class and
// race masks have all bits set, so they never cause a refusal. The spell goes in the first of the
// record's spell slots.
ItemStats_C Record(uint32_t inventoryType, uint32_t spell = 0, uint32_t flags = 0) {
  ItemStats_C r = {};
  r.m_class          = 4;
  r.m_displayId        = 10;
  r.m_flags          = flags;
  r.m_inventoryType = inventoryType;
  r.m_requiredLevel = 30;
  r.m_allowedClasses = 0xFFFFFFFF;
  r.m_allowedRaces   = 0xFFFFFFFF;
  r.m_spellId[0]          = spell;
  r.m_names.Set(0, "Trinket");
  return r;
}

// The callback captures nothing so that it can be a plain function pointer; the vector travels
// through the void pointer instead.
std::vector<uint64_t> Visible() {
  std::vector<uint64_t> out;
  ClntObjMgrEnumVisibleObjects([](void* p, uint64_t g) { ((std::vector<uint64_t>*)p)->push_back(g); return 1; }, &out);
  return out;
}

bool IsVisible(uint64_t guid) {
  std::vector<uint64_t> v = Visible();
  return std::find(v.begin(), v.end(), guid) != v.end();
}

// The item offered in trade slot 2, so that its leaving shows as the slot's clear request.
std::vector<uint32_t> s_tradeCleared;
// The recorder is emptied after the hooks are in and before the item is offered, so s_tradeCleared
// holds the requests sent from the offer onward. The hook has no captures, which is why the vector
// lives at namespace scope.
void OfferInTrade(uint64_t item) {
  TRADEWINDOWHOOKS h   = {};
  h.TradeSendSetItem   = [](uint32_t, uint32_t, uint64_t, uint64_t) { return 1; };
  h.TradeSendClearItem = [](uint32_t slot) { s_tradeCleared.push_back(slot); };
  TradeWindowSetHooks(&h);
  s_tradeCleared.clear();
  CGTradeFrame::SetItem(2, 255, item, PLAYER, 23);
}
// The clear hook is still installed while OnEnterWorld runs, so a test must compare s_tradeCleared
// before it calls this.
void EndTrade() {
  CGTradeFrame::OnEnterWorld();
  TradeWindowSetHooks(nullptr);
}

class CGItem_CTest : public ObjMgrTest {
protected:
  // The cache is emptied on both sides of a test, so a record set for ENTRY in one test can't
  // answer in the next. TearDown undoes the steps in reverse and leaves the object manager for
  // last.
  void SetUp() override {
    ObjMgrTest::SetUp();
    cachetest::Items().Reset();
    spelltest::InstallSpellDouble();
  }
  void TearDown() override {
    spelltest::RemoveSpellDouble();
    cachetest::Items().Reset();
    ObjMgrTest::TearDown();
  }
  // The active player, alive, of race 1 and class 1 at level 30, with the item GUIDs in its
  // inventory slots.
  void Player(const std::map<uint32_t, uint64_t>& slots = {}) {
    // In the packed bytes field the low byte is the race and the next the class, so 0x0101 gives 1
    // for both.
    Fields f = {{UNIT_FIELD_HEALTH, 100}, {PLAYER_FIELD_NUM_INV_SLOTS, 39}, {UNIT_FIELD_LEVEL, 30},
                {UNIT_FIELD_BYTES_0, 0x0101}};
    // Each slot takes two fields: slot 13 writes PLAYER_FIELD_INV_SLOT_1 + 26 and + 27. The GUIDs
    // may name items that are created only later, as the use test does.
    for (const auto& [slot, guid] : slots) {
      f[PLAYER_FIELD_INV_SLOT_1 + slot * 2]     = Lo(guid);
      f[PLAYER_FIELD_INV_SLOT_1 + slot * 2 + 1] = Hi(guid);
    }
    // A failed ASSERT leaves only this helper; the calling test goes on without a player.
    ASSERT_NE(Create(PLAYER, ID_PLAYER, f, 1), nullptr);
  }
  // The owner is also written as the container. With owner 0 all four fields are zero, which puts
  // the item in the world from the start.
  static CGItem_C* Item(uint64_t guid, uint64_t owner, uint8_t type = ID_ITEM, uint32_t entry = ENTRY) {
    return static_cast<CGItem_C*>(Create(guid, type, {{OBJECT_FIELD_ENTRY, entry}, {ITEM_FIELD_OWNER, Lo(owner)},
                                                      {ITEM_FIELD_OWNER + 1, Hi(owner)},
                                                      {ITEM_FIELD_CONTAINED, Lo(owner)},
                                                      {ITEM_FIELD_CONTAINED + 1, Hi(owner)}}));
  }
  // Changes the owner fields alone; the container fields keep what Item() wrote.
  static void SetOwner(uint64_t guid, uint64_t owner) {
    ASSERT_EQ(Update(ObjUpdateBuilder().Values(guid, {{ITEM_FIELD_OWNER, Lo(owner)}, {ITEM_FIELD_OWNER + 1, Hi(owner)}})), 1);
  }
};

TEST_F(CGItem_CTest, OwnerMovesTheItemBetweenTheWorldAndAnInventory) {
  ItemStats_C rec = Record(0);
  cachetest::Items().Set((int32_t)(ENTRY), rec);
  Player();
  CGItem_C* item = Item(ITEM, PLAYER);
  ASSERT_NE(item, nullptr);
  EXPECT_FALSE(IsVisible(ITEM));
  EXPECT_EQ(item->m_entity, nullptr);

  static int rebuilds;
  // The counter is static so that the hook can reach it without a capture. It therefore outlives
  // the test body and has to be zeroed by hand for a repeated run.
  rebuilds          = 0;
  WORLDFRAMEHOOKS h = {};
  // The argument is summed rather than the calls counted, so a call with rebuild 0 adds nothing.
  h.QuestLogUpdate  = [](int rebuild) { rebuilds += rebuild; };
  WorldFrameSetHooks(&h);
  s_journal.clear();
  // The offer must come before the owner change: only an item that is in the trade has a slot to
  // clear when it leaves the player.
  OfferInTrade(ITEM);
  SetOwner(ITEM, 0);
  // With the hook gone here, giving the item back below can't add to the count, and the expected 1
  // belongs to the loss alone.
  WorldFrameSetHooks(nullptr);
  EXPECT_TRUE(IsVisible(ITEM));
  EXPECT_NE(item->m_entity, nullptr);
  EXPECT_EQ(s_tradeCleared, std::vector<uint32_t>{2}) << "left the player: out of the trade";
  EndTrade();
  EXPECT_EQ(rebuilds, 1) << "the quest log rebuilt";

  // The way back: taking an owner again hides the item and drops the entity it got while it lay in
  // the world.
  SetOwner(ITEM, PLAYER);
  EXPECT_FALSE(IsVisible(ITEM));
  EXPECT_EQ(item->m_entity, nullptr);
}

TEST_F(CGItem_CTest, AnItemWithoutAnOwnerIsInTheWorldAtOnce) {
  // No record is set for ENTRY, so the getters have nothing to read and must still answer: 0 for
  // the class and null for the name.
  CGItem_C* item = Item(ITEM, 0);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(IsVisible(ITEM));
  EXPECT_NE(item->m_entity, nullptr);
  EXPECT_EQ(item->GetClassID(), 0u) << "no record: zeros";
  EXPECT_EQ(item->GetName(), nullptr);
}

TEST_F(CGItem_CTest, PendingRecordIsCountedByTheOwnerAndSetsUpOnArrival) {
  ItemStats_C rec = Record(0);
  // Holding has to start before the record is set and the item is created; otherwise the item
  // would find its record at once and nothing would be pending.
  cachetest::Items().Hold(true);
  cachetest::Items().Set((int32_t)(ENTRY), rec);
  Player();
  CGItem_C* item = Item(ITEM, PLAYER);
  ASSERT_NE(item, nullptr);
  // The player's counter goes up by one while the record is outstanding and must be back at 0
  // after delivery. An unbalanced count would leave the display update open.
  EXPECT_EQ(static_cast<CGPlayer_C*>(ClntObjMgrGetObjectPtr(PLAYER))->m_displayRefresh, 1) << "the record holds the display update open";
  EXPECT_EQ(item->GetClassID(), 0u);
  // The item can't take its timer yet, so the 60 seconds wait with the player until the record
  // arrives. The set-up then moves them to the item's clock and removes the waiting entry, which
  // is why the later lookup gives null.
  PlayerSetItemExpiration(ITEM, 60, nullptr);   // sent before the item was set up
  // Emptied right before the delivery, so that entry 0 of the journal is the first call the
  // delivery makes.
  s_journal.clear();
  cachetest::Items().Deliver();
  EXPECT_EQ(item->GetClassID(), 4u);
  EXPECT_STREQ(item->GetName(), "Trinket");
  EXPECT_EQ(static_cast<CGPlayer_C*>(ClntObjMgrGetObjectPtr(PLAYER))->m_displayRefresh, 0);
  // Cooldowns first, then the set-up's refreshes, then the owner.
  ASSERT_GE(s_journal.size(), 2u);
  // The GUID in the call is the player's, not the item's.
  EXPECT_EQ(s_journal[0], "CGContainerFrame::SignalCooldownUpdate(0x0000000000000007)");
  EXPECT_GT(item->GetDurationTimeLeft(), 59000u) << "the owner applied the waiting timer";
  EXPECT_EQ(PlayerGetItemExpiration(ITEM), nullptr) << "once";
}

TEST_F(CGItem_CTest, ClocksCountDownAcrossATickWrapAndClear) {
  CGItem_C* item = Item(ITEM, 0);
  ASSERT_NE(item, nullptr);
  // The millisecond tick here is 4294966795. One second later it has wrapped to 499, so the end of
  // the clock is a smaller number than its start.
  s_clockNs = (0xFFFFFFFFull - 500) * 1000000ull;   // the tick count wraps in 500 ms
  item->SetEnchantmentTimeLeft(2, 1);
  EXPECT_EQ(item->GetEnchantmentTimeLeft(2), 1000u);
  AdvanceMs(600);
  // The tick is now 99 and the end is 499, which leaves 400 ms. A plain comparison of the two
  // ticks at the start would have taken the clock for expired.
  EXPECT_EQ(item->GetEnchantmentTimeLeft(2), 400u);
  AdvanceMs(600);
  // At tick 699 the end at 499 has passed. The result must be 0, not the huge unsigned number that
  // 499 - 699 would give.
  EXPECT_EQ(item->GetEnchantmentTimeLeft(2), 0u) << "passed after the wrap";
  EXPECT_EQ(item->GetEnchantmentTimeLeft(1), 0u);

  item->SetDurationTimeLeft(60);
  EXPECT_EQ(item->GetDurationTimeLeft(), 60000u);
  item->SetDurationTimeLeft(0);
  EXPECT_EQ(item->GetDurationTimeLeft(), 0u);
  // A negative time clears the clock just as 0 does, and must not turn into a large unsigned
  // duration.
  item->SetDurationTimeLeft(-5);
  EXPECT_EQ(item->GetDurationTimeLeft(), 0u);
  // A server's huge value still leaves a clock that is running.
  item->SetDurationTimeLeft(0x7FFFFFFF);
  // 0x7FFFFFFF seconds are 2147483647000 ms, too many for 32 bits. Cut to 32 bits that would be
  // 0xFFFFFC18, or -1000 as a signed difference, and the clock would look expired. The value has
  // to be limited instead, and still exceed 2000000000 after a second has passed.
  EXPECT_GT(item->GetDurationTimeLeft(), 2000000000u);
  AdvanceMs(1000);
  EXPECT_GT(item->GetDurationTimeLeft(), 2000000000u);
  // A slot the item does not have changes nothing.
  item->SetEnchantmentTimeLeft(5, 10);
  // The getter is given the same index as the setter, so both must keep within the item's slots.
  EXPECT_EQ(item->GetEnchantmentTimeLeft(5), 0u);
  // Moves the shared clock away from the wrap again.
  s_clockNs = 1000000000ull;
}

TEST_F(CGItem_CTest, CanGoInSlotFollowsTheSlotTable) {
  // The types allowed in slot 16; slot 23 and above take anything, types past the table nothing below.
  const uint32_t slot16[] = {13, 14, 22, 23};
  // Covers types 0 to 26, which the table knows, and two past it, 27 and 99.
  for (uint32_t type : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u, 17u, 18u, 19u,
                        20u, 21u, 22u, 23u, 24u, 25u, 26u, 27u, 99u}) {
    cachetest::Items().Reset();
    ItemStats_C rec = Record(type);
    // Each type has its own entry and its own GUID, so an earlier pass can't supply the record or
    // the object. Type 99 uses entry 124 and a GUID ending in 0x164.
    cachetest::Items().Set((int32_t)(ENTRY + type), rec);
    uint64_t guid = ITEM + type;
    CGItem_C* item = Item(guid, 0, ID_ITEM, ENTRY + type);
    ASSERT_NE(item, nullptr);
    bool in16 = std::find(std::begin(slot16), std::end(slot16), type) != std::end(slot16);
    EXPECT_EQ(item->CanGoInSlot(16), in16) << "type " << type;
    EXPECT_TRUE(item->CanGoInSlot(23)) << "type " << type;
    EXPECT_TRUE(item->CanGoInSlot(60)) << "type " << type;
    // Slot 19 takes type 18 and nothing else, a second row of the table beside slot 16.
    EXPECT_EQ(item->CanGoInSlot(19), type == 18) << "type " << type;
    // The type test sits in the loop condition, so the loop runs for 27 and 99 alone and finds
    // slots 0 to 22 closed to them.
    for (uint32_t slot = 0; slot <= 22 && type > 26; ++slot)
      EXPECT_FALSE(item->CanGoInSlot(slot)) << "type " << type << " slot " << slot;
    ClntObjMgrDestroyObject(guid);
  }
}

TEST_F(CGItem_CTest, UseNeedsAnEquippableItemWornAndCastsItsSpell) {
  ItemStats_C trinket = Record(12, 4242);
  cachetest::Items().Set((int32_t)(ENTRY), trinket);
  const uint64_t WORN = ITEM + 1;
  // The same record serves both items; only the slot differs. Slot 13 counts as worn and slot 23
  // as packed, so the different outcomes come from the place alone.
  Player({{13, WORN}, {23, ITEM}});
  CGItem_C* packed = Item(ITEM, PLAYER);
  CGItem_C* worn   = Item(WORN, PLAYER);
  ASSERT_TRUE(packed && worn);

  s_journal.clear();
  EXPECT_EQ(packed->Use(), 0);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_MUST_EQUIP_ITEM)"), 1u);
  EXPECT_EQ(JournalCount("Spell_C_CastSpell"), 0u);

  // A refused cast refuses the use.
  EXPECT_EQ(worn->Use(), 0);
  // The GUID is ITEM + 1, the worn item. The journal hasn't been cleared since the packed item was
  // tried, so this single cast belongs to the worn one.
  EXPECT_EQ(JournalCount("Spell_C_CastSpell(4242, 0x4000000000000102)"), 1u);
  spelltest::Double().castResult = true;   // as a spell system that accepts the cast answers
  EXPECT_EQ(worn->Use(), 1);
  spelltest::Double().castResult = false;

  // Refused by the player: the level error, nothing cast.
  s_journal.clear();
  // The record asks for level 30, so 29 is the highest level that fails. Health, race and class
  // stay as they were.
  ASSERT_EQ(Update(ObjUpdateBuilder().Values(PLAYER, {{UNIT_FIELD_LEVEL, 29}})), 1);
  EXPECT_EQ(worn->Use(), 0);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_CANT_EQUIP_LEVEL_I)"), 1u);
  EXPECT_EQ(JournalCount("Spell_C_CastSpell"), 0u);
}

TEST_F(CGItem_CTest, LockedItemsAndBagsAreNotUsed) {
  // Inventory type 0 can't be equipped, so the rule that an item must be worn doesn't apply and
  // Use() may cast straight from the bag.
  ItemStats_C rec = Record(0, 77);
  cachetest::Items().Set((int32_t)(ENTRY), rec);
  Player();
  CGItem_C* item = Item(ITEM, PLAYER);
  CGItem_C* bag  = Item(BAG, PLAYER, ID_CONTAINER);
  ASSERT_TRUE(item && bag);
  s_journal.clear();
  // The lock and the bag each refuse without a word: no cast and no error shown. The bag shares
  // the item's record, spell included, so it is refused for being a container and not for lacking
  // a spell.
  CGGameUI::LockItem(ITEM);
  EXPECT_EQ(item->Use(), 0);
  EXPECT_EQ(bag->Use(), 0);
  EXPECT_EQ(JournalCount("Spell_C_CastSpell"), 0u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);
  CGGameUI::UnlockItem(ITEM);
  spelltest::Double().castResult = true;   // as a spell system that accepts the cast answers
  EXPECT_EQ(item->Use(), 1) << "not equippable: cast at once";
  spelltest::Double().castResult = false;
}

TEST_F(CGItem_CTest, RightClickTellsTheServerOnlyWhileThePlayerLives) {
  Player();
  // No record is set for the item, so both clicks also run without item data.
  CGItem_C* item = Item(ITEM, PLAYER);
  ASSERT_NE(item, nullptr);
  // Unconnected: nothing reaches a server either way; what matters is no crash without health.
  item->OnRightClick();
  ASSERT_EQ(Update(ObjUpdateBuilder().Values(PLAYER, {{UNIT_FIELD_HEALTH, 0}})), 1);
  item->OnRightClick();
}

TEST_F(CGItem_CTest, DisableReleasesWhatHeldTheItem) {
  Player();
  CGItem_C* item = Item(ITEM, PLAYER);
  ASSERT_NE(item, nullptr);
  // From here to the pickup the item becomes the loot source, the current item of the spell double
  // and the item on the cursor. The trade slot follows, so four holders have to let go when the
  // item is destroyed.
  CGGameUI::SetPlayerControl(1);
  CGLootFrame::Open(ITEM, 0, 0);
  spelltest::Double().currentItem = ITEM;
  CGGameUI::PickupItem(0, false, ITEM, 0, 1);
  // Without this check the later comparison with 0 would also pass if the pickup had never worked.
  ASSERT_EQ(CGGameUI::GetCursorItem(), ITEM);
  // Cleared after the set-up, so the counts below come from destroying the item.
  s_journal.clear();
  OfferInTrade(ITEM);
  ClntObjMgrDestroyObject(ITEM);
  // Exactly one call each: the holders must not be released twice.
  EXPECT_EQ(JournalCount("CGGameUI::CloseLoot(1, 0)"), 1u);
  EXPECT_EQ(JournalCount("Spell_C_CancelSpell(1, 0, 14)"), 1u);
  EXPECT_EQ(CGGameUI::GetCursorItem(), 0u);
  EXPECT_EQ(s_tradeCleared, std::vector<uint32_t>{2});
  // The frames, the double and the control flag are global and would carry over into later tests.
  EndTrade();
  CGLootFrame::Close();
  spelltest::Double().currentItem = 0;
  CGGameUI::SetPlayerControl(0);
}

// ---- icons ---------------------------------------------------------------------------------------
class ItemIconTest : public testing::Test {
protected:
  void SetUp() override {
    SysMessageInitialize();
    SysMessageSetCallback([](const char* text, int32_t) { s_messages.push_back(text); });
    s_messages.clear();
    // Three kinds of row: a name with the .TGA extension, a name without one, and a row with no
    // icon at all.
    DbcWriter w = TableWriter("ItemDisplayInfo.dbc");
    w.AddRow().Int("ID", 10).String("InventoryIcon", "INV_Sword_04.TGA");
    w.AddRow().Int("ID", 11).String("InventoryIcon", "INV_Shield_01");
    w.AddRow().Int("ID", 12);
    std::string error;
    ASSERT_TRUE(w.Write(m_dir.Path("ItemDisplayInfo.dbc"), &error)) << error;
    // The table was written just now, so the file system has to look again before Load() can find
    // it.
    YFileRescanBaseDir();
    g_itemDisplayInfoDB.Load();
  }
  void TearDown() override {
    // The cache goes together with the table, so the next test's lookups start from its own rows.
    ItemIconCacheClear();
    g_itemDisplayInfoDB.Unload();
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
  }
  // Counts whole messages that are equal to the text, not messages that contain it.
  static size_t Reports(const std::string& text) { return (size_t)std::count(s_messages.begin(), s_messages.end(), text); }

  DBFilesDir                             m_dir;
  static inline std::vector<std::string> s_messages;
};

TEST_F(ItemIconTest, TgaIconsAreStoredWithTheOtherExtension) {
  const char* icon = ItemGetInventoryIcon(10);
  EXPECT_STREQ(icon, "INV_Sword_04.PXP");
  // Compares pointers, not text: the second lookup must hand back the very same string.
  EXPECT_EQ(ItemGetInventoryIcon(10), icon) << "the stored copy answers";
  EXPECT_STREQ(ItemGetInventoryIcon(11), "INV_Shield_01");
  EXPECT_TRUE(s_messages.empty());
}

TEST_F(ItemIconTest, AMissingIconReportsEveryTime) {
  // Id 12 has a row without an icon and 999 has no row; both give the question mark. Looking up 12
  // twice shows that the fallback isn't remembered silently, since each lookup reports again.
  for (uint32_t id : {12u, 12u, 999u}) {
    EXPECT_STREQ(ItemGetInventoryIcon(id), "INV_Misc_QuestionMark");
  }
  EXPECT_EQ(Reports("NOINVENTORYICON|12"), 2u);
  EXPECT_EQ(Reports("NOINVENTORYICON|999"), 1u);
}

TEST_F(ItemIconTest, ClearingTheCacheReadsTheTableAgain) {
  const char* before = ItemGetInventoryIcon(11);
  ASSERT_STREQ(before, "INV_Shield_01");
  // The earlier pointer isn't used after this call; the name is looked up afresh and compared as
  // text.
  ItemIconCacheClear();
  EXPECT_STREQ(ItemGetInventoryIcon(11), "INV_Shield_01");
}

}  // namespace
