// Sheathing: the reasons' deferred change and what Animate does with it, the ranged weapon's
// visibility, the weapon mode message and the equipment display's slots.
#include "UnitFixture.h"

#include "Object/ObjectClient/UnitInt.h"
#include "ObjectMgrClient/ObjMgrServices.h"

using namespace unittest;

namespace {

std::vector<std::vector<uint8_t>> s_sent;
void CaptureSend(CDataStore* msg) {
  const void* data = nullptr;
  uint32_t    size = 0, alloc = 0;
  msg->GetBufferParams(&data, &size, &alloc);
  const uint8_t* b = static_cast<const uint8_t*>(data);
  s_sent.emplace_back(b, b + size);
}
void NoHandler(uint32_t, MESSAGE_HANDLER, void*) {}
void NoClear(uint32_t) {}
const OBJMGRSERVICES s_capture = {CaptureSend, NoHandler, NoClear};

constexpr uint32_t PENDING = 0x1, SHEATHE = 0x2, SOUND = 0x4;

class Unit_CAttachTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    s_sent.clear();
    ClntObjMgrSetServices(&s_capture);
    // A creature holding a main-hand weapon (virtual slot 0), nothing in the off hand.
    m_unit = CreateUnit(UNIT_A, 1, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY, 500}});
    ASSERT_NE(m_unit, nullptr);
    Load(m_unit);
    m_unit->ProcessDeferredSheathe();
    s_journal.clear();
  }
  void TearDown() override {
    ClntObjMgrSetServices(nullptr);
    UnitTest::TearDown();
  }
  CGUnit_C* m_unit = nullptr;
};

TEST_F(Unit_CAttachTest, OnlyTheMaskTurningEmptyOrNotIsDeferred) {
  struct {
    uint32_t reason;
    int      on, forced;
    uint32_t mask, deferred;
  } const rows[] = {
      {1, 1, 0, 0x2, PENDING | SHEATHE},           // the first reason sheathes
      {1, 1, 0, 0x2, 0},                           // the same reason again: no second change
      {3, 1, 0, 0xA, 0},                           // another reason while sheathed
      {1, 0, 0, 0x8, 0},
      {3, 0, 0, 0x0, PENDING},                     // the last one goes: drawn
      {0, 1, 0, 0x1, PENDING | SHEATHE | SOUND},   // sheath state's own reason, not forced: with sound
      {0, 0, 1, 0x0, PENDING},                     // forced: silent
      {9, 1, 0, 0x0, 0},                           // no such reason
  };
  for (const auto& r : rows) {
    m_unit->m_deferredSheatheFlags = 0;
    m_unit->SetSheatheReason(r.reason, r.on, r.forced);
    EXPECT_EQ(m_unit->m_sheatheReasons, r.mask) << r.reason << " " << r.on;
    EXPECT_EQ(m_unit->m_deferredSheatheFlags, r.deferred) << r.reason << " " << r.on;
  }
}

TEST_F(Unit_CAttachTest, AnimateMovesTheHeldWeaponAndReleasesTheEmptyHand) {
  // A one-handed weapon (inventory type 13) of sheath kind 3 in the main hand.
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_INFO, 13u << 24}, {6 + UF_VIRTUAL_ITEM_INFO + 1, 3}});
  EXPECT_TRUE(m_unit->IsWeaponReady(0));
  EXPECT_FALSE(m_unit->IsWeaponReady(1)) << "nothing in the off hand";
  m_unit->SetSheatheReason(1, 1, 0);
  EXPECT_TRUE(m_unit->IsWeaponReady(0)) << "deferred";
  m_unit->Animate(0.0f, 0.0f);
  EXPECT_FALSE(m_unit->IsWeaponReady(0));
  EXPECT_EQ(m_unit->m_deferredSheatheFlags, 0u);
  m_unit->SetSheatheReason(1, 0, 0);
  m_unit->Animate(0.0f, 0.0f);
  EXPECT_TRUE(m_unit->IsWeaponReady(0)) << "drawn again";
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY, 0}});
  EXPECT_FALSE(m_unit->IsWeaponReady(0)) << "the emptied slot lets its record go";
}

TEST_F(Unit_CAttachTest, TheSheathStateSetsItsReasons) {
  struct { uint32_t state, mask; } const rows[] = {{1, 0x1}, {2, 0x20}, {0, 0}, {3, 0}};
  for (const auto& r : rows) {
    m_unit->m_unit->words[UF_BYTES_1] = r.state << 24;
    m_unit->SetSheatheReasonsFromState(1);
    EXPECT_EQ(m_unit->m_sheatheReasons, r.mask) << r.state;
  }
}

TEST_F(Unit_CAttachTest, TheWeaponModeMessageAndItsLimit) {
  m_unit->SetWeaponMode(2);
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(s_sent[0], (std::vector<uint8_t>{0xD1, 0x01, 0, 0, 2, 0, 0, 0}));
  m_unit->SetWeaponMode(3);
  EXPECT_EQ(s_sent.size(), 1u) << "mode 3 is refused";
}

TEST_F(Unit_CAttachTest, TheEquipmentDisplayShowsSlotsUpTo22AndTheRangedOneWhenDrawn) {
  struct { uint32_t slot; int always; uint32_t sheathState; int shown; } const rows[] = {
      {0, 0, 0, 1}, {15, 0, 0, 1}, {17, 0, 0, 0}, {17, 0, 2, 1}, {17, 1, 0, 1}, {22, 0, 0, 1}, {23, 1, 2, 0},
  };
  for (const auto& r : rows) {
    m_unit->m_unit->words[UF_BYTES_1] = r.sheathState << 24;
    EXPECT_EQ(m_unit->IsInventorySlotShown(r.slot, r.always), r.shown) << r.slot << " " << r.always;
  }
}

}  // namespace

namespace {

// Virtual item fields: the display id of a slot and its 8 info bytes (class, subclass, material,
// inventory type; sheath kind).
Fields VirtualItem(uint32_t slot, uint32_t display, uint32_t inventoryType, uint32_t sheathKind) {
  return {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY + slot, display},
          {6 + UF_VIRTUAL_ITEM_INFO + slot * 2, inventoryType << 24},
          {6 + UF_VIRTUAL_ITEM_INFO + slot * 2 + 1, sheathKind}};
}

// A biped with the hand and sheath link points, and item models it can carry.
class Unit_CAttachModelTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    MDLGENDESC biped;
    for (uint32_t a : BipedAnims())
      biped.sequences.push_back(g_objectAnimNames[a]);
    biped.replaceables = {11, 12, 13};
    for (uint32_t id : {0u, 1u, 2u, 26u, 27u, 28u, 30u, 31u, 32u, 33u})
      biped.attachments.push_back({id, ""});
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Biped\\Biped.mdx", biped));
    MDLGENDESC item;
    item.sequences = {"Stand"};
    for (const char* name : {"Sword.mdx", "Axe.mdx", "Bow.mdx"})
      ASSERT_TRUE(ModelFileWrite(m_dir.Path(), std::string("Item\\ObjectComponents\\Weapon\\") + name, item));
    DbcWriter items = Writer("ItemDisplayInfo.dbc");
    items.AddRow().Int("ID", 500).String("ModelName", 0, "Sword.mdx");
    items.AddRow().Int("ID", 501).String("ModelName", 0, "Axe.mdx");
    items.AddRow().Int("ID", 502).String("ModelName", 0, "Bow.mdx");
    PutTable("ItemDisplayInfo.dbc", &g_itemDisplayInfoDB, items);
  }
  CGUnit_C* Armed(const Fields& items) {
    CGUnit_C* unit = CreateUnit(UNIT_A, 1, items);
    if (unit) {
      Load(unit);
      unit->ProcessDeferredSheathe();
    }
    return unit;
  }
  static std::vector<uint32_t> Links(CGUnit_C* unit) {
    std::vector<uint32_t> links;
    for (const ModelChild& c : ModelChildren(unit->CharModel()))
      links.push_back(c.linkPoint);
    std::sort(links.begin(), links.end());
    return links;
  }
};

Fields Join(Fields a, const Fields& b) {
  a.insert(b.begin(), b.end());
  return a;
}

}  // namespace

TEST_F(Unit_CAttachModelTest, AWeaponHangsInHandOrAtItsSheathKindsLinkPoint) {
  struct {
    uint32_t              sheathKind;
    std::vector<uint32_t> sheathed;
  } const rows[] = {{3, {32}}, {1, {26}}, {2, {31}}, {4, {28}}, {0, {}}, {5, {}}};
  for (const auto& r : rows) {
    CGUnit_C* unit = Armed(VirtualItem(0, 500, 13, r.sheathKind));
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Links(unit), std::vector<uint32_t>{ATTACH_HANDRIGHT}) << r.sheathKind;
    EXPECT_TRUE(unit->IsWeaponReady(0));
    unit->SetSheatheReason(1, 1, 0);
    unit->Animate(0.0f, 0.0f);
    EXPECT_EQ(Links(unit), r.sheathed) << "sheath kind " << r.sheathKind;
    EXPECT_FALSE(unit->IsWeaponReady(0));
    unit->SetSheatheReason(1, 0, 0);
    unit->Animate(0.0f, 0.0f);
    EXPECT_EQ(Links(unit), std::vector<uint32_t>{ATTACH_HANDRIGHT}) << "drawn again";
    Destroy(UNIT_A);
  }
}

TEST_F(Unit_CAttachModelTest, TheOffHandSwapsBackToItsPreviousRecord) {
  CGUnit_C* unit = Armed(VirtualItem(1, 500, 13, 3));
  ASSERT_NE(unit, nullptr);
  HMODEL first = unit->GetAttachmentModel(3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Links(unit), std::vector<uint32_t>{2});
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY + 1, 501}});
  ModelFilesLoadAll();
  HMODEL second = unit->GetAttachmentModel(3);
  EXPECT_NE(second, first);
  EXPECT_EQ(ModelChildrenAt(unit->CharModel(), 2).size(), 1u) << "the previous one is off the model";
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY + 1, 500}});
  EXPECT_EQ(unit->GetAttachmentModel(3), first) << "no model made for the swap back";
  ASSERT_EQ(ModelChildrenAt(unit->CharModel(), 2).size(), 1u);
  EXPECT_EQ(ModelChildrenAt(unit->CharModel(), 2)[0].child, first);
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY + 1, 0}});
  unit->Animate(0.0f, 0.0f);
  EXPECT_TRUE(Links(unit).empty()) << "an emptied hand lets its item go";
  EXPECT_EQ(unit->GetAttachmentModel(3), nullptr);
}

TEST_F(Unit_CAttachModelTest, TheRangedWeaponShowsOnlyInSheathStateTwo) {
  CGUnit_C* unit = Armed(Join(VirtualItem(0, 500, 13, 3), VirtualItem(2, 502, 15, 1)));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr) << "hidden in sheath state 0";
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 2u << 24}});
  unit->Animate(0.0f, 0.0f);
  EXPECT_NE(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr);
  EXPECT_NE(unit->m_sheatheReasons & (1u << 5), 0u);
  EXPECT_FALSE(unit->IsWeaponReady(0)) << "the hand weapon sheathed";
  EXPECT_EQ(ModelChildrenAt(unit->CharModel(), 32).size(), 1u);
  unit->SetSheatheReason(1, 1, 0);
  EXPECT_NE(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr) << "another reason keeps it out";
}

TEST_F(Unit_CAttachModelTest, TheMainHandFlagHidesTheMainHandWeapon) {
  CGUnit_C* unit = Armed(VirtualItem(0, 500, 13, 3));
  ASSERT_NE(unit, nullptr);
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0x200000}});
  EXPECT_TRUE(Links(unit).empty());
  EXPECT_FALSE(unit->IsWeaponReady(0));
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0}});
  EXPECT_EQ(Links(unit), std::vector<uint32_t>{ATTACH_HANDRIGHT});
  // A display change lets the records go and attaches them to the new model.
  SetFields(UNIT_A, {{UNIT_FIELD_DISPLAYID, 2}});
  Load(unit);
  EXPECT_EQ(Links(unit), std::vector<uint32_t>{ATTACH_HANDRIGHT});
}
