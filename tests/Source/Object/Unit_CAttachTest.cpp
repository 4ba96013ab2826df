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
  m_unit->SetSheatheReason(1, 1, 0);
  EXPECT_EQ(JournalCount("CGUnit_C::SetAttachmentSheathed"), 0u) << "deferred";
  m_unit->Animate(0.0f, 0.0f);
  EXPECT_EQ(JournalCount("CGUnit_C::SetAttachmentSheathed(15, 1)"), 1u);
  EXPECT_EQ(JournalCount("CGUnit_C::ReleaseAttachment(16"), 1u) << "nothing in the off hand";
  EXPECT_EQ(m_unit->m_deferredSheatheFlags, 0u);
  m_unit->Animate(0.0f, 0.0f);
  EXPECT_EQ(JournalCount("CGUnit_C::SetAttachmentSheathed"), 1u) << "once";
  m_unit->SetSheatheReason(1, 0, 0);
  m_unit->Animate(0.0f, 0.0f);
  EXPECT_EQ(JournalCount("CGUnit_C::SetAttachmentSheathed(15, 0)"), 1u) << "drawn again";
}

TEST_F(Unit_CAttachTest, SheathedReasonsHideTheRangedWeaponUnlessItIsDrawn) {
  m_unit->SetSheatheReason(1, 1, 0);
  EXPECT_EQ(JournalCount("CGUnit_C::SetAttachmentHidden(4, 1)"), 1u);
  m_unit->SetSheatheReason(1, 0, 0);
  s_journal.clear();
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 2u << 24}});   // sheath state 2: the ranged weapon out
  s_journal.clear();
  m_unit->SetSheatheReason(5, 1, 1);
  EXPECT_EQ(JournalCount("CGUnit_C::SetAttachmentHidden(4, 1)"), 0u) << "stays visible";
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
