/*
 * Checks how CGBag counts and finds items in a player's inventory and in the bags it holds. Slots
 * hold GUIDs, and the objects behind them come from the object manager, so creating, forgetting or
 * destroying an object changes what a search sees. From the inventory a search goes into a bag,
 * but not into a bag inside that bag. Inventory() builds the common setup, and the item cache is
 * reset around each test so no answer carries over.
 */
#include "../ObjectMgrClient/ObjMgrFixture.h"

#include "Object/ObjectClient/CGBag.h"
#include "Object/ObjectClient/CGContainer_C.h"
#include "Source/DB/CacheAnswers.h"
#include "Ui/CGGameUI.h"

using namespace objtest;

namespace {

constexpr uint64_t PLAYER = 0x07;
constexpr uint64_t UNIT   = 0xF130000200000009ull;
constexpr uint64_t POSER  = 0xF13000020000000Aull;   // a unit whose type field from the wire says item
constexpr uint64_t EQUIP  = 0x4000000000000001ull;   // entry 6, equipment slot 0
constexpr uint64_t PACKED = 0x4000000000000002ull;   // entry 5 x3, backpack slot 23
constexpr uint64_t BAG1   = 0x4000000000000003ull;   // bag slot 19: BAG1 holds INNER and BAG2
constexpr uint64_t INNER  = 0x4000000000000004ull;   // entry 5 x4
constexpr uint64_t BAG2   = 0x4000000000000005ull;   // inside BAG1: holds DEEP
constexpr uint64_t DEEP   = 0x4000000000000006ull;   // entry 5 x7, two bags deep
constexpr uint64_t BANKED = 0x4000000000000007ull;   // entry 5 x100, bank slot 40
constexpr uint64_t HOLDER = 0x4000000000000008ull;   // holds POSER

// A GUID takes two 32-bit fields, low half first, so slot i starts at firstSlot + 2 * i. The count
// is written as given and need not match the number of GUIDs, which lets tests claim more or fewer
// slots than they fill.
Fields Slots(uint32_t countField, uint32_t firstSlot, uint32_t count, const std::vector<uint64_t>& guids) {
  Fields f = {{countField, count}};
  for (size_t i = 0; i < guids.size(); ++i) {
    f[firstSlot + (uint32_t)i * 2]     = (uint32_t)guids[i];
    f[firstSlot + (uint32_t)i * 2 + 1] = (uint32_t)(guids[i] >> 32);
  }
  return f;
}

class CGBagTest : public ObjMgrTest {
protected:
  void SetUp() override {
    ObjMgrTest::SetUp();
    cachetest::Items().Reset();
  }
  void TearDown() override {
    cachetest::Items().Reset();
    ObjMgrTest::TearDown();
  }
  static void Item(uint64_t guid, uint32_t entry, uint32_t stack) {
    // The owner field gets only the low half of the GUID, which is enough because PLAYER fits in
    // 32 bits. A failed assertion here ends this helper, not the test that called it.
    ASSERT_NE(Create(guid, ID_ITEM, {{OBJECT_FIELD_ENTRY, entry}, {ITEM_FIELD_STACK_COUNT, stack},
                                     {ITEM_FIELD_OWNER, (uint32_t)PLAYER}}), nullptr);
  }
  // A bag is an item itself, with entry 9 and a stack of 1, so a count over all entries includes
  // it beside its contents.
  static CGContainer_C* Bag(uint64_t guid, uint32_t count, const std::vector<uint64_t>& slots) {
    Fields f = Slots(CONTAINER_FIELD_NUM_SLOTS, CONTAINER_FIELD_SLOT_1, count, slots);
    f[OBJECT_FIELD_ENTRY]     = 9;
    f[ITEM_FIELD_STACK_COUNT] = 1;
    f[ITEM_FIELD_OWNER]       = (uint32_t)PLAYER;
    return static_cast<CGContainer_C*>(Create(guid, ID_CONTAINER, f));
  }
  // The fixture player: equipment, backpack, a bag holding a bag, and the bank.
  CGBag* Inventory() {
    std::vector<uint64_t> inv(41, 0);
    inv[0] = EQUIP, inv[19] = BAG1, inv[23] = PACKED, inv[40] = BANKED;
    // The player claims 63 slots, enough to include bank slot 40, and names its items before they
    // exist; they are created in the lines below.
    Create(PLAYER, ID_PLAYER, Slots(PLAYER_FIELD_NUM_INV_SLOTS, PLAYER_FIELD_INV_SLOT_1, 63, inv), 1);
    Item(EQUIP, 6, 1);
    Item(PACKED, 5, 3);
    Item(INNER, 5, 4);
    Item(DEEP, 5, 7);
    Item(BANKED, 5, 100);
    Bag(BAG2, 2, {DEEP});
    Bag(BAG1, 2, {INNER, BAG2});
    return ClntObjMgrGetObjectPtr(PLAYER)->GetBag();
  }
};

TEST_F(CGBagTest, CountItemsSearchesBagsInTheInventoryUnlessTold) {
  CGBag* bag = Inventory();
  ASSERT_NE(bag, nullptr);
  // Equipment, bag slots and backpack by default; the bag BAG1 and its items, not BAG2's.
  EXPECT_EQ(bag->CountItems(-1, 0), 1u + 1u + 3u + 4u + 1u);
  // Without the nested search INNER's 4 and BAG2's 1 drop out, which takes the total from 10 to 5.
  EXPECT_EQ(bag->CountItems(-1, BAG_SKIP_NESTED), 1u + 1u + 3u);
  EXPECT_EQ(bag->CountItems(5, 0), 3u + 4u);
  EXPECT_EQ(bag->CountItems(5, BAG_RANGE_BANK), 107u) << "the bank alone adds to the default ranges";
  // Naming any range besides the bank switches the default ranges off: 100 from the bank and 3
  // from the backpack remain, and INNER's 4 is left out because the bag slots were not asked for.
  EXPECT_EQ(bag->CountItems(5, BAG_RANGE_BANK | BAG_RANGE_PACK), 103u);
}

// Walks keep what they looked up between calls: every change of the object table or of a slot
// shows in the next walk.
TEST_F(CGBagTest, RepeatedWalksFollowTheObjectTableAndTheSlots) {
  CGBag* bag = Inventory();
  auto Values = [](uint64_t guid, const Fields& fields) {
    ObjUpdateBuilder b;
    b.Values(guid, fields);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  };
  EXPECT_EQ(bag->CountItems(5, 0), 3u + 4u);
  ClntObjMgrForgetObject(0, INNER);
  EXPECT_EQ(bag->CountItems(5, 0), 3u) << "out of range";
  // The slot kept its GUID while the object was gone, so bringing the object back is enough to
  // have it counted again.
  ClntObjMgrReactivate(INNER);
  EXPECT_EQ(bag->CountItems(5, 0), 3u + 4u) << "back";
  Values(INNER, {{ITEM_FIELD_STACK_COUNT, 6}});
  EXPECT_EQ(bag->CountItems(5, 0), 3u + 6u) << "a new stack count";
  ClntObjMgrDestroyObject(PACKED);
  EXPECT_EQ(bag->CountItems(5, 0), 6u) << "destroyed";
  Item(PACKED, 5, 9);
  EXPECT_EQ(bag->CountItems(5, 0), 9u + 6u) << "made again";
  // Moving the first slot by 23 * 2 fields makes the one-entry list write slot 23 alone. BANKED is
  // then in slots 23 and 40, but the default ranges see only slot 23, so its 100 counts once.
  Values(PLAYER, Slots(PLAYER_FIELD_NUM_INV_SLOTS, PLAYER_FIELD_INV_SLOT_1 + 23 * 2, 63, {BANKED}));
  EXPECT_EQ(bag->CountItems(5, 0), 100u + 6u) << "another item in the slot";
  EXPECT_EQ(bag->FindItemByEntry(5, nullptr, nullptr, BAG_RANGE_PACK), ClntObjMgrGetObjectPtr(BANKED));
}

// The inventory's slot count cuts the slots counted, at and past the ends of the ranges and of
// 64 slots; slots past the bank are never counted.
TEST_F(CGBagTest, CountItemsFollowsTheInventorySlotCount) {
  CGBag* bag = Inventory();
  ASSERT_NE(bag, nullptr);
  constexpr uint64_t LAST_BANK = 0x4000000000000010ull, PAST_BANK = 0x4000000000000011ull,
                     PAST_64 = 0x4000000000000012ull;
  Item(LAST_BANK, 5, 1000);   // slot 62
  Item(PAST_BANK, 5, 10000);  // slot 63
  Item(PAST_64, 5, 20000);    // slot 64
  std::vector<uint64_t> inv(PLAYER_INVENTORY_SLOTS, 0);
  inv[0] = EQUIP, inv[19] = BAG1, inv[23] = PACKED, inv[40] = BANKED;
  inv[62] = LAST_BANK, inv[63] = PAST_BANK, inv[64] = PAST_64;
  // A slot is counted once the slot count exceeds its index. At 20 slots BAG1 in slot 19 brings
  // INNER's 4, at 24 PACKED in slot 23 adds 3, at 41 BANKED in slot 40 adds 100 and at 63
  // LAST_BANK adds 1000, giving 1107. Larger counts add nothing.
  struct Row {
    uint32_t slots, all, bank;   // count of entry 5 by default, and with the bank
  } rows[] = {
      {0, 0, 0},          {1, 0, 0},          {19, 0, 0},         {20, 4, 4},
      {23, 4, 4},         {24, 7, 7},         {40, 7, 7},         {41, 7, 107},
      {62, 7, 107},       {63, 7, 1107},      {64, 7, 1107},      {65, 7, 1107},
      {PLAYER_INVENTORY_SLOTS, 7, 1107},
  };
  for (const Row& r : rows) {
    ObjUpdateBuilder b;
    b.Values(PLAYER, Slots(PLAYER_FIELD_NUM_INV_SLOTS, PLAYER_FIELD_INV_SLOT_1, r.slots, inv));
    ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    EXPECT_EQ(bag->CountItems(5, 0), r.all) << r.slots << " slots";
    EXPECT_EQ(bag->CountItems(5, BAG_RANGE_BANK | BAG_RANGE_EQUIPMENT | BAG_RANGE_BAGS | BAG_RANGE_PACK), r.bank)
        << r.slots << " slots";
  }
}

TEST_F(CGBagTest, RangesSelectInventorySlots) {
  CGBag* bag = Inventory();
  // The GUID and slot returned name the direct holder: INNER is slot 0 of BAG1, not slot 19 of the
  // player. A row with item 0 expects nothing to be found.
  struct Row {
    uint32_t entry, range;
    uint64_t item, bagGUID;
    uint32_t slot;
  } rows[] = {
    {6, BAG_RANGE_EQUIPMENT, EQUIP, PLAYER, 0},
    {6, BAG_RANGE_PACK, 0, 0, 0},
    {5, BAG_RANGE_PACK, PACKED, PLAYER, 23},
    {5, BAG_RANGE_BAGS, INNER, BAG1, 0},
    {5, BAG_RANGE_BAGS | BAG_SKIP_NESTED, 0, 0, 0},
    {9, BAG_RANGE_BAGS, BAG1, PLAYER, 19},
    {5, BAG_RANGE_BANK | BAG_RANGE_EQUIPMENT, BANKED, PLAYER, 40},
  };
  for (const Row& r : rows) {
    // Starting from 99 shows that both outputs are written in every case; a search without a
    // result sets them to 0.
    uint64_t bagGUID = 99;
    uint32_t slot    = 99;
    CGItem_C* found  = bag->FindItemByEntry(r.entry, &bagGUID, &slot, r.range);
    EXPECT_EQ(found ? found->GetGUID() : 0, r.item) << r.entry << " in " << r.range;
    EXPECT_EQ(bagGUID, r.bagGUID) << r.entry << " in " << r.range;
    EXPECT_EQ(slot, r.slot) << r.entry << " in " << r.range;
  }
}

TEST_F(CGBagTest, SlotCountsAreClampedToTheBlock) {
  std::vector<uint64_t> guids;
  for (uint32_t i = 0; i < CONTAINER_SLOTS; ++i) {
    guids.push_back(0x4000000000000100ull + i);
    Item(guids.back(), 5, 1);
  }
  // The bag claims 40 slots, but only CONTAINER_SLOTS of them are filled and may be counted.
  CGContainer_C* big = Bag(BAG1, 40, guids);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->GetBag()->SlotCount(), CONTAINER_SLOTS);
  EXPECT_EQ(big->GetBag()->CountItems(5, 0), CONTAINER_SLOTS);
  // The first index past the end gives GUID 0.
  EXPECT_EQ(big->GetBag()->SlotGUID(CONTAINER_SLOTS), 0u);

  Create(PLAYER, ID_PLAYER, Slots(PLAYER_FIELD_NUM_INV_SLOTS, PLAYER_FIELD_INV_SLOT_1, 5000, {}), 1);
  EXPECT_EQ(ClntObjMgrGetObjectPtr(PLAYER)->GetBag()->SlotCount(), PLAYER_INVENTORY_SLOTS);
}

TEST_F(CGBagTest, BagsHoldingEachOtherAndUnitsInSlotsAreSafe) {
  std::vector<uint64_t> inv(21, 0);
  inv[20] = BAG1;
  Create(PLAYER, ID_PLAYER, Slots(PLAYER_FIELD_NUM_INV_SLOTS, PLAYER_FIELD_INV_SLOT_1, 23, inv), 1);
  Create(UNIT, ID_UNIT);
  Item(INNER, 5, 4);
  Bag(BAG1, 3, {BAG2, UNIT, INNER});
  Bag(BAG2, 1, {BAG1});
  CGBag* bag = ClntObjMgrGetObjectPtr(PLAYER)->GetBag();
  // BAG1 counts 1, and inside it BAG2 counts 1 and INNER 4. The search does not enter BAG2, so it
  // never comes round to BAG1 again.
  EXPECT_EQ(bag->CountItems(-1, 0), 1u + 1u + 4u);
  // Starting in BAG2 the search enters BAG1 and meets BAG2 there as an ordinary item, which gives
  // the same 6.
  EXPECT_EQ(static_cast<CGContainer_C*>(ClntObjMgrGetObjectPtr(BAG2))->GetBag()->CountItems(-1, 0), 1u + 1u + 4u)
      << "from the other bag: one level down, and the unit skipped";
  EXPECT_EQ(bag->FindItemByClass(0, 0), ClntObjMgrGetObjectPtr(BAG1)) << "no record: class 0";

  // The kind of a slot's object is the one it was created as, whatever its type field says.
  Create(POSER, ID_UNIT, {{OBJECT_FIELD_TYPE, TYPEMASK_ITEM}, {ITEM_FIELD_STACK_COUNT, 50}});
  // If the type field were believed, POSER's stack count would make the total 50 instead of 0.
  CGContainer_C* holder = Bag(HOLDER, 1, {POSER});
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->GetBag()->CountItems(-1, 0), 0u);
  EXPECT_EQ(holder->GetBag()->FindItemByClass(0, 0), nullptr);
}

TEST_F(CGBagTest, AContainerBackInRangeBringsItsItemsBack) {
  Item(INNER, 5, 4);
  Bag(BAG1, 1, {INNER});
  ClntObjMgrForgetObject(0, INNER);
  ClntObjMgrForgetObject(0, BAG1);
  // Both objects are gone from lookup here, and only the container is reactivated, so INNER can
  // return only by way of its slot.
  ASSERT_EQ(ClntObjMgrGetObjectPtr(INNER), nullptr);
  ClntObjMgrReactivate(BAG1);
  EXPECT_NE(ClntObjMgrGetObjectPtr(INNER), nullptr);
}

TEST_F(CGBagTest, InventoryResultsMapToGameErrors) {
  // Each pair is an inventory result and the error expected for it. Several results may share an
  // error, as 11, 12 and 17 do with 10, and values far outside the list, such as 1000 and
  // 0xFFFFFFFF, give 6.
  const uint32_t table[][2] = {
    {0, 297}, {1, 1},   {2, 2},   {3, 5},   {4, 6},    {5, 8},    {6, 9},    {7, 4},    {8, 10},   {9, 3},
    {10, 3},  {11, 10}, {12, 10}, {13, 140}, {14, 11}, {15, 11},  {16, 12},  {17, 10},  {18, 14},  {19, 13},
    {20, 15}, {21, 16}, {22, 17}, {23, 34}, {24, 112}, {25, 18},  {26, 19},  {27, 6},   {28, 20},  {29, 21},
    {30, 7},  {31, 22}, {32, 23}, {33, 24}, {34, 25},  {35, 26},  {36, 113}, {37, 114}, {38, 6},   {39, 250},
    {40, 251}, {41, 254}, {42, 255}, {43, 256}, {44, 257}, {45, 258}, {46, 259}, {47, 265}, {48, 0}, {49, 30},
    {50, 6},  {51, 17}, {52, 14}, {53, 6},  {54, 30},  {55, 6},   {1000, 6}, {0xFFFFFFFF, 6},
  };
  for (const auto& row : table)
    EXPECT_EQ(InventoryResultToGameError(row[0]), row[1]) << "result " << row[0];
}

// The interface unlocks through the object manager's bag views: the inventory and the items of
// its bags, not what a bag inside a bag holds.
TEST_F(CGBagTest, UnlockingAllItemsClearsTheInventoryAndItsBags) {
  Inventory();
  // UnlockAllItems is given no player, so the setup has to have made PLAYER the active one.
  ASSERT_EQ(ClntObjMgrGetActivePlayer(), PLAYER);
  const uint64_t items[] = {EQUIP, PACKED, BAG1, INNER, BAG2, DEEP, BANKED};
  for (uint64_t guid : items)
    static_cast<CGItem_C*>(ClntObjMgrGetObjectPtr(guid))->m_itemFlags |= ITEM_LOCKED;
  // Unlike a count with the default ranges, this reaches the bank too, so BANKED is unlocked. BAG2
  // is unlocked as an item of BAG1, while DEEP inside it keeps its lock.
  CGGameUI::UnlockAllItems();
  for (uint64_t guid : items)
    EXPECT_EQ(static_cast<CGItem_C*>(ClntObjMgrGetObjectPtr(guid))->m_itemFlags & ITEM_LOCKED, guid == DEEP ? ITEM_LOCKED : 0u)
        << std::hex << guid;
}

}  // namespace
