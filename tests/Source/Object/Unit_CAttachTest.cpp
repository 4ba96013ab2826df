// Sheathing: the reasons' deferred change and what Animate does with it, the ranged weapon's
// visibility, the weapon mode message and the equipment display's slots.
#include "UnitFixture.h"

#include "Anim/AnimData.h"
#include "Anim/AnimQuery.h"
#include "Model/ModelPrivate.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Object/ObjectClient/UnitInt.h"
#include "ObjectMgrClient/ObjMgrServices.h"

#include <set>

using namespace unittest;

namespace {

// Holds one byte vector per message sent, in sending order. SetUp empties it, so a test counts
// just its own messages.
std::vector<std::vector<uint8_t>> s_sent;
// Copies the bytes out of the message, so the checks do not depend on how long the CDataStore
// lives after the send.
void CaptureSend(CDataStore* msg) {
  const void* data = nullptr;
  uint32_t    size = 0, alloc = 0;
  msg->GetBufferParams(&data, &size, &alloc);
  const uint8_t* b = static_cast<const uint8_t*>(data);
  s_sent.emplace_back(b, b + size);
}
// The two handler entries of the services table do nothing here, because these tests look at
// outgoing messages and never dispatch an incoming one.
void NoHandler(uint32_t, MESSAGE_HANDLER, void*) {}
void NoClear(uint32_t) {}
const OBJMGRSERVICES s_capture = {CaptureSend, NoHandler, NoClear};

// Bits expected in m_deferredSheatheFlags. PENDING marks that a change waits, SHEATHE gives its
// direction (clear means draw) and SOUND asks for the sound with it.
constexpr uint32_t PENDING = 0x1, SHEATHE = 0x2, SOUND = 0x4;

class Unit_CAttachTest : public UnitTest {
protected:
  // The capturing services go in before the unit exists, so whatever its creation sends lands in
  // s_sent and not in the null services that TearDown leaves.
  void SetUp() override {
    UnitTest::SetUp();
    s_sent.clear();
    ClntObjMgrSetServices(&s_capture);
    // A creature holding a main-hand weapon (virtual slot 0), nothing in the off hand.
    m_unit = CreateUnit(UNIT_A, 1, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY, 500}});
    ASSERT_NE(m_unit, nullptr);
    Load(m_unit);
    // Settles the change left over from creation and loading. Otherwise a test's first Animate
    // could apply that one together with its own.
    m_unit->ProcessDeferredSheathe();
    s_journal.clear();
  }
  void TearDown() override {
    ClntObjMgrSetServices(nullptr);
    UnitTest::TearDown();
  }
  CGUnit_C* m_unit = nullptr;
};

// The rows run in order on one unit, and each expected mask builds on the row before. Reason n is
// bit n: reason 1 gives 0x2, adding reason 3 gives 0xA, and dropping reason 1 leaves 0x8. A change
// is deferred just when the mask goes from zero to nonzero or back, so swapping rows changes the
// results.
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
    // Cleared for each row so that the flags show that row's change alone. The reasons mask is
    // kept on purpose, since the next row starts from it.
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
  // SetSheatheReason records the change and leaves the weapon where it is. The move happens in the
  // next Animate, which also clears the deferred flags.
  m_unit->SetSheatheReason(1, 1, 0);
  EXPECT_TRUE(m_unit->IsWeaponReady(0)) << "deferred";
  m_unit->Animate(0.0f, 0.0f);
  EXPECT_FALSE(m_unit->IsWeaponReady(0));
  EXPECT_EQ(m_unit->m_deferredSheatheFlags, 0u);
  m_unit->SetSheatheReason(1, 0, 0);
  m_unit->Animate(0.0f, 0.0f);
  EXPECT_TRUE(m_unit->IsWeaponReady(0)) << "drawn again";
  // Emptying the display field takes effect within the field update itself, with no Animate
  // between it and the check.
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY, 0}});
  EXPECT_FALSE(m_unit->IsWeaponReady(0)) << "the emptied slot lets its record go";
}

// State 1 maps to reason 0 (mask 0x1) and state 2 to reason 5 (mask 0x20), while 0 and the
// out-of-range 3 set neither. Since state 2 follows state 1 on the same unit, a mask of 0x20
// rather than 0x21 also proves that the old reason is dropped.
TEST_F(Unit_CAttachTest, TheSheathStateSetsItsReasons) {
  struct { uint32_t state, mask; } const rows[] = {{1, 0x1}, {2, 0x20}, {0, 0}, {3, 0}};
  for (const auto& r : rows) {
    // The sheath state is the top byte of this word. It is written straight into the words, and
    // the call on the next line works out the reasons from it.
    m_unit->m_unit->words[UF_BYTES_1] = r.state << 24;
    m_unit->SetSheatheReasonsFromState(1);
    EXPECT_EQ(m_unit->m_sheatheReasons, r.mask) << r.state;
  }
}

TEST_F(Unit_CAttachTest, TheWeaponModeMessageAndItsLimit) {
  m_unit->SetWeaponMode(2);
  ASSERT_EQ(s_sent.size(), 1u);
  // Two little-endian 32-bit values: the message number 0x1D1 as D1 01 00 00, then the mode 2.
  EXPECT_EQ(s_sent[0], (std::vector<uint8_t>{0xD1, 0x01, 0, 0, 2, 0, 0, 0}));
  m_unit->SetWeaponMode(3);
  // The count is still that of the first message, so a refused mode sends nothing at all.
  EXPECT_EQ(s_sent.size(), 1u) << "mode 3 is refused";
}

TEST_F(Unit_CAttachTest, TheEquipmentDisplayShowsSlotsUpTo22AndTheRangedOneWhenDrawn) {
  // Slot 17 is the one that depends on the state: it shows in sheath state 2, or in any tested
  // state when always is set. Slot 23 lies past the limit, and neither always nor state 2 brings
  // it back.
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
  // A slot has one display word but two info words, hence slot * 2 for the info: slot 2 uses
  // display word 2 and info words 4 and 5. The inventory type sits in the top byte of the first
  // info word, so type 13 is stored as 0x0D000000.
  return {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY + slot, display},
          {6 + UF_VIRTUAL_ITEM_INFO + slot * 2, inventoryType << 24},
          {6 + UF_VIRTUAL_ITEM_INFO + slot * 2 + 1, sheathKind}};
}

// A biped with the hand and sheath link points, and item models it can carry.
class Unit_CAttachModelTest : public UnitTest {
protected:
  // Writes the model files and the item table before a test creates its unit, because the unit
  // looks up its display ids and loads its models from them.
  void SetUp() override {
    UnitTest::SetUp();
    MDLGENDESC biped;
    for (uint32_t a : BipedAnims())
      biped.sequences.push_back(g_objectAnimNames[a]);
    biped.replaceables = {11, 12, 13};
    // Link points the tests name by number: 2 is the left hand, and 26 to 33 include the places
    // where sheathed weapons hang. 19 carries the effect in the paper doll test.
    for (uint32_t id : {0u, 1u, 2u, 19u, 26u, 27u, 28u, 30u, 31u, 32u, 33u})
      biped.attachments.push_back({id, ""});
    biped.bones = {"ShoulderL", "ShoulderR", "SpineLow"};   // bones 2, 3 and 4 of the units' table
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Biped\\Biped.mdx", biped));
    MDLGENDESC item;
    item.sequences = {"Stand"};
    for (const char* name : {"Sword.mdx", "Axe.mdx", "Knife.mdx"})
      ASSERT_TRUE(ModelFileWrite(m_dir.Path(), std::string("Item\\ObjectComponents\\Weapon\\") + name, item));
    // The item models' animation names: 2 draws a bow, 3 lets go.
    item.sequences = {"Stand", "InFlight", "BowPull", "BowRelease"};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Item\\ObjectComponents\\Weapon\\Bow.mdx", item));
    // The display ids used throughout the tests below: 500 is the sword, 501 the axe, 502 the bow
    // and 503 the knife that stands in for a thrown weapon.
    DbcWriter items = Writer("ItemDisplayInfo.dbc");
    items.AddRow().Int("ID", 500).String("ModelName", 0, "Sword.mdx");
    items.AddRow().Int("ID", 501).String("ModelName", 0, "Axe.mdx");
    items.AddRow().Int("ID", 502).String("ModelName", 0, "Bow.mdx");
    items.AddRow().Int("ID", 503).String("ModelName", 0, "Knife.mdx");
    PutTable("ItemDisplayInfo.dbc", &g_itemDisplayInfoDB, items);
  }
  void TearDown() override {
    // Takes out the hooks that the reload test installs, so that they do not reach the next test.
    SpellSetHooks(nullptr);
    UnitTest::TearDown();
  }
  // Creates UNIT_A with the given fields and settles the change deferred by its creation, so the
  // weapons are in place when it returns. The result is null if creation fails, which callers must
  // check. A test that arms a second unit destroys the first one beforehand, since both use the
  // same id.
  CGUnit_C* Armed(const Fields& items) {
    CGUnit_C* unit = CreateUnit(UNIT_A, 1, items);
    if (unit) {
      Load(unit);
      unit->ProcessDeferredSheathe();
    }
    return unit;
  }
  static std::vector<uint32_t> Links(CGUnit_C* unit) { return LinksOf(unit->CharModel()); }
  // Gives the link point of each direct child. Sorting makes the comparison independent of the
  // order of attaching, and two children at one point appear twice.
  static std::vector<uint32_t> LinksOf(HMODEL model) {
    std::vector<uint32_t> links;
    for (const ModelChild& c : ModelChildren(model))
      links.push_back(c.linkPoint);
    std::sort(links.begin(), links.end());
    return links;
  }
  // The sequence a bone of the units' bone table plays, or the whole model's (bone -1).
  static std::string Playing(HMODEL model, int32_t bone = -1) {
    CModelData* data = model ? ModelDataOf(ModelObject(model)) : nullptr;
    HANIM       anim = data ? data->m_anim : nullptr;
    if (!anim)
      return "";
    uint32_t seq = 0;
    if (bone < 0) {
      AnimGetCurrentSequence(anim, &seq);
    } else {
      if ((uint32_t)bone >= anim->shared->objectOrder.Count())
        return "";
      // A bone index is not an object id. objectOrder translates it first, and the id then picks
      // the status entry, which may be null.
      const uint32_t id = anim->shared->objectOrder.Data()[bone];
      if (id >= anim->status.Count() || !anim->status.Data()[id])
        return "";
      seq = anim->status.Data()[id]->seq;
    }
    return seq < anim->shared->seq.Count() ? anim->shared->seq.Data()[seq].name : "";
  }
  // Runs the unit's model on until its arm animations have ended.
  static void FinishArms(CGUnit_C* unit) {
    ModelAdvanceAnimation(unit->CharModel(), 1100);
    unit->Animate(0.0f, 0.0f);
  }
};

constexpr uint32_t LOAD_BOW = 105;

Fields Join(Fields a, const Fields& b) {
  // The callers join different item slots, or a slot and the state word, so no key comes up twice.
  // The first argument is a copy, and the caller's own fields stay as they were.
  a.insert(b.begin(), b.end());
  return a;
}

}  // namespace

// Uses reason 1 and not the sheath state, so no arm animation comes first and a single Animate
// moves the weapon. Kinds 0 and 5 have no link point: a weapon of those kinds leaves the model
// while sheathed and returns to the hand when drawn.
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
    // Frees the id so that the next row can create its unit with the same one.
    Destroy(UNIT_A);
  }
}

TEST_F(Unit_CAttachModelTest, TheOffHandSwapsBackToItsPreviousRecord) {
  CGUnit_C* unit = Armed(VirtualItem(1, 500, 13, 3));
  ASSERT_NE(unit, nullptr);
  // Attachment slot 3 is the off hand, whereas the 2 in the link checks is the point on the model
  // where that hand's item hangs.
  HMODEL first = unit->GetAttachmentModel(3);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Links(unit), std::vector<uint32_t>{2});
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY + 1, 501}});
  // The axe's model file is loaded here, so that the new record is complete before the handles are
  // compared.
  ModelFilesLoadAll();
  HMODEL second = unit->GetAttachmentModel(3);
  EXPECT_NE(second, first);
  EXPECT_EQ(ModelChildrenAt(unit->CharModel(), 2).size(), 1u) << "the previous one is off the model";
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY + 1, 500}});
  // Getting the very same handle back proves that the earlier record was kept through the swap and
  // not built again from the table.
  EXPECT_EQ(unit->GetAttachmentModel(3), first) << "no model made for the swap back";
  ASSERT_EQ(ModelChildrenAt(unit->CharModel(), 2).size(), 1u);
  EXPECT_EQ(ModelChildrenAt(unit->CharModel(), 2)[0].child, first);
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY + 1, 0}});
  unit->Animate(0.0f, 0.0f);
  EXPECT_TRUE(Links(unit).empty()) << "an emptied hand lets its item go";
  EXPECT_EQ(unit->GetAttachmentModel(3), nullptr);
}

// The sword in the main hand is what delays the bow. Its arm has to finish before the sword goes
// to point 32 and the bow appears.
TEST_F(Unit_CAttachModelTest, TheRangedWeaponShowsOnlyInSheathStateTwo) {
  CGUnit_C* unit = Armed(Join(VirtualItem(0, 500, 13, 3), VirtualItem(2, 502, 15, 1)));
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr) << "hidden in sheath state 0";
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 2u << 24}});
  unit->Animate(0.0f, 0.0f);
  EXPECT_EQ(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr) << "the arms move first";
  FinishArms(unit);
  EXPECT_NE(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr);
  EXPECT_NE(unit->m_sheatheReasons & (1u << 5), 0u);
  EXPECT_FALSE(unit->IsWeaponReady(0)) << "the hand weapon sheathed";
  EXPECT_EQ(ModelChildrenAt(unit->CharModel(), 32).size(), 1u);
  // The mask goes from 0x20 to 0x22 and was not empty before, so no new change is deferred and the
  // bow stays out.
  unit->SetSheatheReason(1, 1, 0);
  EXPECT_NE(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr) << "another reason keeps it out";
}

TEST_F(Unit_CAttachModelTest, TheMainHandFlagHidesTheMainHandWeapon) {
  CGUnit_C* unit = Armed(VirtualItem(0, 500, 13, 3));
  ASSERT_NE(unit, nullptr);
  // The flag acts at once in both directions: the weapon leaves and returns during the field
  // update, without a call to Animate.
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

// The full course of a state change: the field update starts the arm, the weapon stays in the hand
// meanwhile, and it moves once the arm has finished. Each row then draws the weapon again with the
// same animation.
TEST_F(Unit_CAttachModelTest, TheSheathStateMovesTheArmsBeforeTheWeapons) {
  // Hand, sheath kind, the arm's bone (3 the main hand's, 2 the off hand's), the animation and
  // where the weapon hangs sheathed.
  struct {
    uint32_t    hand, sheathKind, bone;
    const char* anim;
    // 99 marks a kind without a link point, here kind 7. It is turned into an empty list below, as
    // no child is then expected.
    uint32_t    sheathed;
  } const rows[] = {{0, 3, 3, "HipSheath", 32}, {0, 7, 3, "HipSheath", 99}, {0, 1, 3, "Sheath", 26},
                    {1, 3, 2, "HipSheath", 33}, {1, 2, 2, "Sheath", 30}};
  for (const auto& r : rows) {
    CGUnit_C* unit = Armed(VirtualItem(r.hand, 500, 13, r.sheathKind));
    ASSERT_NE(unit, nullptr);
    const uint32_t inHand = r.hand ? 2 : ATTACH_HANDRIGHT;
    SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 1u << 24}});
    unit->Animate(0.0f, 0.0f);
    EXPECT_EQ(Playing(unit->CharModel(), (int32_t)r.bone), r.anim) << r.hand << " " << r.sheathKind;
    EXPECT_EQ(Links(unit), std::vector<uint32_t>{inHand}) << "still in hand while the arm moves";
    FinishArms(unit);
    // -1 means that no sheathing animation is under way for this hand.
    EXPECT_EQ(unit->GetSheatheAnim(r.hand), -1);
    EXPECT_EQ(Playing(unit->CharModel(), (int32_t)r.bone), Playing(unit->CharModel(), BONE_SPINELOW))
        << "the arm follows the spine again";
    const std::vector<uint32_t> sheathed = r.sheathed == 99 ? std::vector<uint32_t>{} : std::vector<uint32_t>{r.sheathed};
    EXPECT_EQ(Links(unit), sheathed) << r.hand << " " << r.sheathKind;
    // Drawing again: the arm's event settles at once.
    SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 0}});
    EXPECT_EQ(Playing(unit->CharModel(), (int32_t)r.bone), r.anim);
    // Stands in for FinishArms: the event that the animation sends from the hand's side settles
    // the change before the sequence has run out, and the next Animate moves the weapon.
    unit->OnModelAnimEvent(r.hand ? "$SHL" : "$SHR", NQuillan::C3Vector(0.0f));
    unit->Animate(0.0f, 0.0f);
    EXPECT_EQ(Links(unit), std::vector<uint32_t>{inHand});
    Destroy(UNIT_A);
  }
}

TEST_F(Unit_CAttachModelTest, UnarmedOrSittingUnitsTakeTheSheathStateWithoutArmAnimations) {
  // Only a ranged weapon: nothing in the hands moves, the bow comes out at once.
  CGUnit_C* unit = Armed(VirtualItem(2, 502, 15, 1));
  ASSERT_NE(unit, nullptr);
  // Both checks below come before any Animate. With empty hands there is no arm to wait for, so
  // the field update brings the bow out itself.
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 2u << 24}});
  EXPECT_EQ(unit->GetSheatheAnim(0), -1);
  EXPECT_NE(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr);
  Destroy(UNIT_A);
  // A sitting unit's arms stay still: its stand state holds the weapons.
  unit = Armed(Join(VirtualItem(0, 500, 13, 3), {{UNIT_FIELD_BYTES_1, 1}}));
  ASSERT_NE(unit, nullptr);
  // The shift binds before the or, which gives 0x01000001: the low byte keeps the unit sitting
  // while the top byte asks for sheath state 1.
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 1 | 1u << 24}});
  EXPECT_EQ(unit->GetSheatheAnim(0), -1);
  // Reason 0 belongs to sheath state 1. It stays unset here although the field holds that state.
  EXPECT_EQ(unit->m_sheatheReasons & 0x1, 0u);
}

TEST_F(Unit_CAttachModelTest, ANewModelWhileTheArmsMoveSettlesTheChange) {
  CGUnit_C* unit = Armed(VirtualItem(0, 500, 13, 3));
  ASSERT_NE(unit, nullptr);
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 1u << 24}});
  // The arm has just started and the weapon has not moved yet. This is the moment at which the
  // display changes below.
  ASSERT_EQ(unit->GetSheatheAnim(0), (int32_t)90);
  SetFields(UNIT_A, {{UNIT_FIELD_DISPLAYID, 2}});
  Load(unit);
  // The arm animation belonged to the old model, so waiting for its end would never settle the
  // change. Loading the new model drops it and leaves the move to the next Animate.
  EXPECT_EQ(unit->GetSheatheAnim(0), -1);
  unit->Animate(0.0f, 0.0f);
  EXPECT_EQ(Links(unit), std::vector<uint32_t>{32}) << "sheathed on the new model";
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 0}});
  EXPECT_EQ(unit->GetSheatheAnim(0), (int32_t)90) << "the next change moves the arms again";
}

TEST_F(Unit_CAttachModelTest, TheRangedWeaponDrawsAndLetsGoInSheathStateTwo) {
  // With state 2 already set at creation, the ranged weapon is out from the start and no arms need
  // finishing.
  const Fields drawn = {{UNIT_FIELD_BYTES_1, 2u << 24}};
  CGUnit_C* unit = Armed(Join(VirtualItem(2, 502, 15, 1), drawn));
  ASSERT_NE(unit, nullptr);
  HMODEL bow = unit->GetRangedWeaponModel();
  ASSERT_NE(bow, nullptr);
  EXPECT_EQ(ModelChildrenAt(unit->CharModel(), 2).size(), 1u) << "a bow hangs at the left hand";
  // The argument is the time the pull should take in milliseconds, and the speed is the sequence's
  // length divided by it: 1000 / 500 = 2. With 0 the pull runs at its normal speed.
  unit->StartRangedWeaponAnim(500);
  EXPECT_EQ(Playing(bow), "BowPull");
  EXPECT_FLOAT_EQ(ModelGetSpeed(bow), 2.0f) << "a 1000 ms pull in 500 ms";
  unit->StartRangedWeaponAnim(0);
  EXPECT_FLOAT_EQ(ModelGetSpeed(bow), 1.0f);
  unit->OnRangedShotFinished();
  EXPECT_EQ(Playing(bow), "BowRelease");
  EXPECT_NE(unit->m_displayFlags & UNITDISP_RANGED_AT_REST, 0u);
  // Starting the pull again does not by itself allow another finish. The second
  // OnRangedShotFinished therefore leaves BowPull playing instead of going on to BowRelease.
  unit->StartRangedWeaponAnim(0);
  unit->OnRangedShotFinished();
  EXPECT_EQ(Playing(bow), "BowPull") << "the finish runs once until the next pull event";
  unit->ResetRangedWeaponAnim();
  EXPECT_EQ(Playing(bow), "Stand");
  // Outside sheath state 2 the weapon only rests.
  unit->m_unit->words[UF_BYTES_1] = 0;
  // The state was changed directly in the words, so the bow's handle is still good, and the call
  // must leave it at Stand.
  unit->StartRangedWeaponAnim(500);
  EXPECT_EQ(Playing(bow), "Stand");
  Destroy(UNIT_A);
  // A gun hangs at the right hand; a thrown weapon has no animations of its own.
  unit = Armed(Join(VirtualItem(2, 502, 26, 1), drawn));
  // The same bow model serves as a gun through inventory type 26. The type decides the hand: 15
  // hangs at the left, 26 at the right.
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetRangedWeaponModel(), unit->GetAttachmentModel(ATTACHSLOT_RANGED));
  EXPECT_EQ(ModelChildrenAt(unit->CharModel(), ATTACH_HANDRIGHT).size(), 1u);
  Destroy(UNIT_A);
  unit = Armed(Join(VirtualItem(2, 503, 25, 1), drawn));
  ASSERT_NE(unit, nullptr);
  EXPECT_NE(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr);
  // A thrown weapon (type 25) does have an attachment, but it is not offered as a model to
  // animate, so callers must expect null here even when the weapon is visible.
  EXPECT_EQ(unit->GetRangedWeaponModel(), nullptr);
}

TEST_F(Unit_CAttachModelTest, AReloadGoesOnToItsHoldAndDrawsTheBow) {
  CGUnit_C* unit = Armed(Join(VirtualItem(2, 502, 15, 1), {{UNIT_FIELD_BYTES_1, 2u << 24}}));
  ASSERT_NE(unit, nullptr);
  HMODEL bow = unit->GetRangedWeaponModel();
  ASSERT_NE(bow, nullptr);
  // The cast animation is set before the torso state is requested, because the precast state plays
  // it. An ASSERT inside the lambda ends just the lambda, not the whole test.
  auto loadBow = [&] {
    unit->SetCastAnimation(LOAD_BOW);
    ASSERT_EQ(unit->RequestTorsoState(ANIM_STATE_SPELLPRECAST, 0, TORSO_FORCED), 1);
    ASSERT_EQ(unit->GetCurrentTorsoAnim(), LOAD_BOW);
  };
  loadBow();
  unit->OnReloadFinished();
  EXPECT_EQ(unit->GetCurrentTorsoAnim(), LOAD_BOW) << "no follow-on without the spell visuals";
  SPELLHOOKS hooks           = {};
  // Maps the load animation to its hold and answers -1 for everything else. That -1 is why a
  // second OnReloadFinished during the hold changes nothing.
  hooks.GetPrecastTransition = [](int32_t anim) { return anim == (int32_t)LOAD_BOW ? (int32_t)ANIM_HOLDBOW : -1; };
  SpellSetHooks(&hooks);
  unit->OnReloadFinished();
  EXPECT_EQ(unit->GetCurrentTorsoAnim(), ANIM_HOLDBOW);
  EXPECT_EQ(Playing(bow), "BowPull") << "drawn";
  unit->OnReloadFinished();
  EXPECT_EQ(unit->GetCurrentTorsoAnim(), ANIM_HOLDBOW) << "a hold has no follow-on";
  unit->RequestTorsoState(ANIM_STATE_NONE, 0, TORSO_FORCED);
  loadBow();
  // The hook is still installed and the cast animation is still LOAD_BOW, so the torso state is
  // the one thing left that can stop the follow-on.
  unit->SetTorsoAnimState(ANIM_STATE_NONE);
  unit->OnReloadFinished();
  EXPECT_EQ(unit->m_castAnim, (int32_t)LOAD_BOW) << "only while the torso holds the precast";
}

TEST_F(Unit_CAttachModelTest, AThrownWeaponLeavesAtItsReleaseAndComesBack) {
  CGUnit_C* unit = Armed(Join(VirtualItem(2, 503, 25, 1), {{UNIT_FIELD_BYTES_1, 2u << 24}}));
  ASSERT_NE(unit, nullptr);
  ASSERT_NE(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr);
  unit->SetCastAnimation(ANIM_ATTACKTHROWN);
  ASSERT_EQ(unit->RequestTorsoState(ANIM_STATE_SPELLPRECAST, 0, TORSO_FORCED), 1);
  // The release takes the weapon off the model and sets UNITDISP_THROWN_AWAY. OnThrownShotFinished
  // undoes both.
  unit->OnShotReleased();
  EXPECT_EQ(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr);
  EXPECT_NE(unit->m_displayFlags & UNITDISP_THROWN_AWAY, 0u);
  unit->OnThrownShotFinished();
  EXPECT_NE(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr);
  EXPECT_EQ(unit->m_displayFlags & UNITDISP_THROWN_AWAY, 0u);
  // Away when the sheath state turns: it stays off the model until drawn again.
  unit->HideThrownWeapon();
  unit->m_unit->words[UF_BYTES_1] = 0;
  // The sheath state is 0 by now, so the weapon may not be put back on the model even though it is
  // no longer away.
  unit->ShowThrownWeapon(0);
  EXPECT_EQ(unit->GetAttachmentModel(ATTACHSLOT_RANGED), nullptr);
}

namespace {

// The weapon trails as the units reach them: a token per trail, the live ones and the swings.
struct TRAILRECORD {
  std::set<uintptr_t>   live;
  // Starts at 1 so that a token cast to a pointer is never null, which is what TrailCreate returns
  // for a missing model. Tokens count up and are not reused.
  uintptr_t             next = 1;
  std::vector<uint32_t> swings;   // colour of each swing
};
// Kept outside the test because the hooks are lambdas without captures and can reach no local
// variable.
TRAILRECORD s_trails;

}  // namespace

TEST_F(Unit_CAttachModelTest, WeaponTrailsFollowTheDrawnHandWeapons) {
  s_trails         = TRAILRECORD{};
  // Starts from the hooks already in place, so everything but the three trail entries keeps
  // working as before.
  UNITHOOKS hooks  = UnitHooks();
  hooks.TrailCreate = [](HMODEL model) -> void* {
    if (!model)
      return nullptr;
    s_trails.live.insert(s_trails.next);
    return reinterpret_cast<void*>(s_trails.next++);
  };
  // Exactly one token must be erased, so a trail destroyed twice or one never created fails the
  // test here.
  hooks.TrailDestroy    = [](void* trail) { EXPECT_EQ(s_trails.live.erase(reinterpret_cast<uintptr_t>(trail)), 1u); };
  hooks.TrailStartSwing = [](void* trail, const NQuillan::CImVector& color, int32_t, uint32_t) {
    EXPECT_EQ(s_trails.live.count(reinterpret_cast<uintptr_t>(trail)), 1u);
    s_trails.swings.push_back(color.Packed());
  };
  UnitSetHooks(&hooks);
  // Types 13, 17, 21 and 22 get a trail in the main hand, while 14 and 15 get none even though the
  // sword model is the same.
  struct { uint32_t inventoryType; size_t trails; } const rows[] = {{13, 1}, {17, 1}, {21, 1}, {22, 1}, {14, 0}, {15, 0}};
  for (const auto& r : rows) {
    CGUnit_C* unit = Armed(VirtualItem(0, 500, r.inventoryType, 3));
    ASSERT_NE(unit, nullptr);
    // Trails are made in this call, so the test repeats it after each change that should leave a
    // drawn weapon with one.
    unit->UpdateAttachmentsReady();
    EXPECT_EQ(s_trails.live.size(), r.trails) << "inventory type " << r.inventoryType;
    Destroy(UNIT_A);
    EXPECT_TRUE(s_trails.live.empty()) << "the trails go with the unit";
  }
  CGUnit_C* unit = Armed(VirtualItem(0, 500, 13, 3));
  ASSERT_NE(unit, nullptr);
  unit->UpdateAttachmentsReady();
  unit->StartWeaponTrailSwings(0xFF00FF00u, -30, 200);
  EXPECT_EQ(s_trails.swings, std::vector<uint32_t>{0xFF00FF00u});
  unit->SetSheatheReason(1, 1, 0);
  unit->Animate(0.0f, 0.0f);
  EXPECT_TRUE(s_trails.live.empty()) << "a sheathed weapon draws no trail";
  unit->SetSheatheReason(1, 0, 0);
  unit->Animate(0.0f, 0.0f);
  unit->UpdateAttachmentsReady();
  EXPECT_EQ(s_trails.live.size(), 1u) << "drawn again";
  // As tokens are not reused, a different one after the swap proves that a new trail was made. The
  // count alone would be 1 in either case.
  const uintptr_t before = *s_trails.live.begin();
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY, 501}});
  ModelFilesLoadAll();
  unit->UpdateAttachmentsReady();
  ASSERT_EQ(s_trails.live.size(), 1u);
  EXPECT_NE(*s_trails.live.begin(), before) << "the new weapon has a trail of its own";
  SetFields(UNIT_A, {{6 + UF_VIRTUAL_ITEM_SLOT_DISPLAY, 0}});
  unit->Animate(0.0f, 0.0f);
  EXPECT_TRUE(s_trails.live.empty());
}

TEST_F(Unit_CAttachModelTest, ThePaperDollCarriesCopiesOfTheGearButNotTheRangedWeapon) {
  CGUnit_C* unit = Armed(Join(Join(VirtualItem(0, 500, 13, 3), VirtualItem(2, 502, 15, 1)), {{UNIT_FIELD_BYTES_1, 2u << 24}}));
  ASSERT_NE(unit, nullptr);
  // An effect hangs on the unit; the doll is shown without it.
  HMODEL effect = ModelCopy(unit->GetAttachmentModel(ATTACHSLOT_MAINHAND), 0);
  ASSERT_EQ(ModelAttach(unit->CharModel(), 19, effect, 1.0f), 1);
  HandleClose(effect);
  unit->m_alpha = 100;
  // Fades the unit so that the later check for 255 proves the doll and its gear do not take over
  // the unit's alpha.
  ModelSetAlpha(unit->CharModel(), 100, 1);
  // With 0 the call returns the unit's one shared doll, with 1 a separate copy. Each call hands
  // out a reference of its own, so each result is closed once.
  HMODEL doll = unit->GetPaperDollModel(0);
  ASSERT_NE(doll, nullptr);
  ModelFilesLoadAll();
  EXPECT_NE(doll, unit->CharModel());
  EXPECT_EQ(LinksOf(doll), std::vector<uint32_t>{32}) << "the sheathed sword; no bow, no effect";
  ASSERT_EQ(ModelChildrenAt(doll, 32).size(), 1u);
  EXPECT_NE(ModelChildrenAt(doll, 32)[0].child, unit->GetAttachmentModel(ATTACHSLOT_MAINHAND)) << "a copy";
  EXPECT_EQ(ModelGetAlpha(doll), 255);
  EXPECT_EQ(ModelGetAlpha(ModelChildrenAt(doll, 32)[0].child), 255);
  HMODEL again = unit->GetPaperDollModel(0);
  EXPECT_EQ(again, doll) << "a new reference to the same doll";
  HMODEL copy = unit->GetPaperDollModel(1);
  EXPECT_NE(copy, doll);
  HandleClose(copy);
  HandleClose(again);
  // The doll follows the gear: drawn, hidden.
  SetFields(UNIT_A, {{UNIT_FIELD_BYTES_1, 0}});
  // The doll is not fetched again for the checks that follow. The handle from before must show the
  // sword drawn, hidden and back, as the unit passes its gear changes on to the doll.
  FinishArms(unit);
  EXPECT_EQ(LinksOf(doll), std::vector<uint32_t>{ATTACH_HANDRIGHT});
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0x200000}});
  EXPECT_TRUE(LinksOf(doll).empty());
  SetFields(UNIT_A, {{UNIT_FIELD_FLAGS, 0}});
  EXPECT_EQ(LinksOf(doll), std::vector<uint32_t>{ATTACH_HANDRIGHT});
  // A new display lets the doll go; the next one is made anew.
  SetFields(UNIT_A, {{UNIT_FIELD_DISPLAYID, 2}});
  Load(unit);
  // The unit has let go of its doll, but the test's own reference is still open and has to be
  // closed separately.
  EXPECT_EQ(unit->m_paperDollModel, nullptr);
  HandleClose(doll);
  doll = unit->GetPaperDollModel(0);
  ModelFilesLoadAll();
  EXPECT_EQ(LinksOf(doll), std::vector<uint32_t>{ATTACH_HANDRIGHT});
  HandleClose(doll);
}

TEST_F(Unit_CAttachModelTest, ADollOfAModelWithoutStandIsReported) {
  MDLGENDESC walker;
  walker.sequences = {"Walk"};
  // The model file has to exist before the unit that uses it is created. Its one sequence is Walk,
  // so there is no Stand for the doll to play.
  ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Stand\\Stand.mdx", walker));
  CGUnit_C* unit = CreateUnit(UNIT_A, 4);
  ASSERT_NE(unit, nullptr);
  Load(unit);
  // Cleared after loading, so that the count below covers nothing but the call that makes the
  // doll.
  s_messages.clear();
  HMODEL doll = unit->GetPaperDollModel(0);
  // The missing sequence is reported once but is not fatal: the caller still gets a doll and has
  // to close it.
  ASSERT_NE(doll, nullptr);
  EXPECT_EQ(Messages("UNITNOSTAND|"), 1u);
  HandleClose(doll);
}
