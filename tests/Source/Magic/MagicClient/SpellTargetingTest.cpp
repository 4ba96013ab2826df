// Targeting: which targets a pending cast wants, how units, items, game objects, points, trade
// slots and texts fill them, and the cast sent the moment nothing is wanted.
#include "SpellCastFixture.h"

#include "world/SpellTargets.h"

#include <cmath>
#include <cstring>

using namespace spellcast;

namespace {

// The "wants" values are what SetUp writes to AttributesExB. Bits such as 0x0002 and 0x0010 come
// back as the flags of the cast message, low byte first.
constexpr int32_t ANY_UNIT    = 300;   // wants 0x0002, 0..30 yards
constexpr int32_t DEAD_UNIT   = 301;   // wants 0x0402
constexpr int32_t BOTH_SIDES  = 302;   // wants 0x0180
constexpr int32_t ITEM_OR_GO  = 303;   // implicit target 26
constexpr int32_t POINTS      = 304;   // wants 0x0060
constexpr int32_t AN_ITEM     = 305;   // wants 0x0010
constexpr int32_t A_TEXT      = 306;   // wants 0x2000
constexpr int32_t PICK        = 307;   // implicit target 16, wants 0x0002
constexpr int32_t NOT_SELF    = 308;   // wants 0x0002, attribute-ex 0x80000
constexpr int32_t A_GAMEOBJ   = 309;   // implicit target 23
constexpr int32_t TURNING     = 310;   // a rotatable ground cursor (effect 81)
constexpr int32_t BEASTS      = 311;   // wants 0x0002 of creature type 1 only; radii 1 and 2

constexpr uint64_t ITEM = 0x4000000000000101ull;
constexpr uint64_t GO   = 0xF110000100000010ull;

Bytes Guid(uint64_t guid) { return Cat({U32(Lo(guid)), U32(Hi(guid))}); }
// Copies the floats' bits in host byte order, so the expected bytes match the message only where
// the host stores floats the way the message does.
Bytes Float3(float x, float y, float z) {
  Bytes out(12);
  memcpy(&out[0], &x, 4);
  memcpy(&out[4], &y, 4);
  memcpy(&out[8], &z, 4);
  return out;
}

class SpellTargetingTest : public SpellCastTest {
protected:
  void SetUp() override {
    SpellCastTest::SetUp();
    // The inner lambda runs after this one has returned, so it must hold flags by value; a
    // reference to the parameter would dangle.
    auto wants = [](int64_t flags) { return [flags](DbcRow& r) { r.Int("AttributesExB", flags).Int("RangeIndex", RANGE_30); }; };
    Spells({{ANY_UNIT, wants(0x0002)},
            {DEAD_UNIT, wants(0x0402)},
            {BOTH_SIDES, wants(0x0180)},
            {ITEM_OR_GO, [](DbcRow& r) { r.Int("ImplicitTargetA", 0, 26); }},
            {POINTS, wants(0x0060)},
            {AN_ITEM, wants(0x0010)},
            {A_TEXT, wants(0x2000)},
            {PICK, [](DbcRow& r) { r.Int("AttributesExB", 0x0002).Int("ImplicitTargetA", 0, 16); }},
            {NOT_SELF, [](DbcRow& r) { r.Int("AttributesExB", 0x0002).Int("AttributesEx", 0x80000); }},
            {A_GAMEOBJ, [](DbcRow& r) { r.Int("ImplicitTargetA", 0, 23); }},
            {BEASTS, [](DbcRow& r) {
               // The three effect slots point at radius rows 1, 2 and 3, which only the radius
               // test writes.
               r.Int("AttributesExB", 0x0002).Int("TargetCreatureType", 1).Int("EffectRadiusIndex", 0, 1);
               r.Int("EffectRadiusIndex", 1, 2).Int("EffectRadiusIndex", 2, 3);
             }},
            {TURNING, [](DbcRow& r) { r.Int("AttributesExB", 0x0040).Int("Effect", 1, 81).Int("EffectMiscValue", 1, 999); }}});
    Text("SPELL_FAILED_OUT_OF_RANGE", "Out of range");
  }
  // Casts the spell with no current target: it waits.
  void Wait(int32_t spell) {
    // A current target could be taken by the cast at once, so it is dropped first. s_sent must be
    // empty on entry. A failed ASSERT leaves only this helper, and the calling test goes on.
    CGGameUI::ClearTarget(false);
    ASSERT_TRUE(Spell_C_CastSpell(spell, nullptr)) << spell;
    ASSERT_EQ(Spell_C_GetTargetingSpell(), spell);
    ASSERT_TRUE(s_sent.empty()) << spell;
  }
  // Resets first and clears after, so whatever the reset sends or journals is dropped too. Without
  // it the next Wait would fail on the old message, and Sent(0) would still be the previous cast.
  void Again() {
    Spell_C_ResetCastingState();
    s_sent.clear();
    s_journal.clear();
  }
};

TEST_F(SpellTargetingTest, UnitsFollowTheDeadAliveRuleAndTheRuleOrder) {
  const uint64_t ALIVE = UNIT_A, DEAD = UNIT_B;
  ASSERT_NE(Unit(ALIVE, FACTION_HOSTILE), nullptr);
  // The last argument is the health; 0 makes this the dead unit.
  ASSERT_NE(Unit(DEAD, FACTION_HOSTILE, 0), nullptr);
  CGObject_C* alive = ClntObjMgrGetObjectPtr(ALIVE);
  CGObject_C* dead  = ClntObjMgrGetObjectPtr(DEAD);

  Wait(ANY_UNIT);
  // A refusal leaves the cast waiting, which is why the next call can still fill it without
  // casting again.
  EXPECT_FALSE(Spell_C_TargetObject(dead)) << "a dead unit is not wanted";
  EXPECT_TRUE(Spell_C_TargetObject(alive));
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Sent(0), CastMessage(ANY_UNIT, Cat({{0x02, 0x00}, Guid(ALIVE)})));

  Again();
  Wait(DEAD_UNIT);
  EXPECT_FALSE(Spell_C_TargetObject(alive)) << "a living unit is refused when a dead one is wanted";
  EXPECT_TRUE(Spell_C_TargetObject(dead));
  // The spell wants 0x0402 but the message carries 0x0002 alone: the 0x0400 bit only selects dead
  // units and is not sent.
  EXPECT_EQ(Sent(0), CastMessage(DEAD_UNIT, Cat({{0x02, 0x00}, Guid(DEAD)})));

  // A unit both assistable and attackable (no faction row) fills the friendly wish first.
  Again();
  const uint64_t NEUTRAL = 0xF130000300000005ull;
  ASSERT_NE(Unit(NEUTRAL, 99), nullptr);
  CGGameUI::Target(NEUTRAL);
  // Drops whatever selecting the target sent, so the check below sees messages of the cast alone.
  s_sent.clear();
  EXPECT_TRUE(Spell_C_CastSpell(BOTH_SIDES, nullptr)) << "the current target is taken and more is wanted";
  // Of the two wishes in 0x0180 one is filled by the current target and leaves the set; the cast
  // goes out only when the set is empty.
  EXPECT_EQ(Spell_C_GetTargetingFlags(), TARGET_FLAG_UNIT_ENEMY);
  EXPECT_TRUE(s_sent.empty()) << "still waiting for the enemy";
}

TEST_F(SpellTargetingTest, ARangeFailureRestoresBothFlagSetsAndSelfMayBeBarred) {
  const uint64_t FAR = UNIT_A;
  // At x = 40 the unit is past the spell's 30 yards but passes the other rules, so only the range
  // check can refuse it.
  ASSERT_NE(Unit(FAR, FACTION_HOSTILE, 100, C3Vector(40, 0, 0)), nullptr);
  Wait(ANY_UNIT);
  EXPECT_FALSE(Spell_C_TargetObject(ClntObjMgrGetObjectPtr(FAR)));
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_OUT_OF_RANGE)"), 1u);
  // The wish is back, and the collected flags and guid are back to 0. Anything left behind would
  // go out with the next unit that is accepted.
  EXPECT_EQ(Spell_C_GetTargetingFlags(), TARGET_FLAG_UNIT);
  EXPECT_EQ(Spell_C_GetPendingCast()->m_targetFlags, 0u);
  EXPECT_EQ(Spell_C_GetPendingCast()->m_unitTargetGUID, 0u);
  EXPECT_TRUE(s_sent.empty()) << "no cancel of a cast never sent";
  EXPECT_EQ(Spell_C_GetTargetingSpell(), ANY_UNIT) << "the cast still waits for a target";
  EXPECT_EQ(Spell_C_GetCurrentSpell(), ANY_UNIT);

  Again();
  // Differs from ANY_UNIT by the attribute-ex bit 0x80000, and both the attempt and the query must
  // honour it.
  Wait(NOT_SELF);
  EXPECT_FALSE(Spell_C_TargetObject(player));
  EXPECT_FALSE(Spell_C_CanTargetObject(PLAYER, 0));
}

TEST_F(SpellTargetingTest, ItemsAndGameObjectsFillTheirTargetAndTheItemOrObjectWish) {
  ASSERT_NE(Create(ITEM, ID_ITEM, {{OBJECT_FIELD_ENTRY, 900}}), nullptr);
  ASSERT_NE(Create(GO, ID_GAMEOBJECT, {{OBJECT_FIELD_ENTRY, 10}}), nullptr);
  // This spell has no flags in AttributesExB; the wish comes from the implicit target alone. One
  // item settles both alternatives, so the cast leaves at once with only the item flag 0x0010.
  Wait(ITEM_OR_GO);
  EXPECT_TRUE(Spell_C_CanTargetItems());
  EXPECT_TRUE(Spell_C_TargetObject(ClntObjMgrGetObjectPtr(ITEM)));
  EXPECT_EQ(Sent(0), CastMessage(ITEM_OR_GO, Cat({{0x10, 0x00}, Guid(ITEM)})));

  Again();
  Wait(A_GAMEOBJ);
  EXPECT_TRUE(Spell_C_NeedsGameObject());
  EXPECT_FALSE(Spell_C_TargetObject(ClntObjMgrGetObjectPtr(ITEM))) << "an item is not a game object";
  EXPECT_TRUE(Spell_C_TargetObject(ClntObjMgrGetObjectPtr(GO)));
  // The flag word is 0x0800, written low byte first.
  EXPECT_EQ(Sent(0), CastMessage(A_GAMEOBJ, Cat({{0x00, 0x08}, Guid(GO)})));
}

TEST_F(SpellTargetingTest, PointsFillTheSourceThenTheDestination) {
  Wait(POINTS);
  EXPECT_TRUE(Spell_C_NeedsLocation());
  EXPECT_TRUE(Spell_C_IsLocationInRange(C3Vector(10, 0, 0), 1));
  EXPECT_FALSE(Spell_C_IsLocationInRange(C3Vector(31, 0, 0), 1));
  // Returns true because the point was accepted, though the destination is still open and nothing
  // is sent yet.
  EXPECT_TRUE(Spell_C_TargetLocation(C3Vector(1, 2, 3)));
  EXPECT_TRUE(s_sent.empty());
  EXPECT_TRUE(Spell_C_TargetLocation(C3Vector(4, 5, 6)));
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Sent(0), CastMessage(POINTS, Cat({{0x60, 0x00}, Float3(1, 2, 3), Float3(4, 5, 6)})));
  // As the server reads it.
  Bytes                          sent = Sent(0);
  // Decodes the same bytes with the test peer's reader, so the layout is checked by parsing as
  // well as by comparison. AtEnd then proves there are no surplus bytes.
  testpeer::Reader               in(sent);
  testpeer::spell::TargetPart    part;
  EXPECT_EQ(in.U32(), testpeer::spell::CAST_SPELL);
  EXPECT_EQ(in.U32(), (uint32_t)POINTS);
  ASSERT_TRUE(testpeer::spell::ReadTargetPart(in, &part));
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(part.flags, testpeer::spell::TF_SOURCE | testpeer::spell::TF_DEST);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(part.source, (std::array<float, 3>{1, 2, 3}));
  EXPECT_EQ(part.dest, (std::array<float, 3>{4, 5, 6}));
  EXPECT_FALSE(Spell_C_TargetLocation(C3Vector(7, 8, 9))) << "not targeting any more";
}

TEST_F(SpellTargetingTest, ATradeSlotOfferedByThePartnerIsTaken) {
  TRADEWINDOWHOOKS partner = {};
  // Reports success for every slot but gives an entry to slot 3 alone. An entry of 0 is what makes
  // slot 2 count as not offered.
  partner.TradePartnerSlot  = [](uint32_t slot, TRADEPARTNERSLOT* out) {
    *out = TRADEPARTNERSLOT{};
    out->entry = slot == 3 ? 5u : 0u;
    return 1;
  };
  TradeWindowSetHooks(&partner);
  CGTradeFrame::Update();
  Wait(AN_ITEM);
  EXPECT_EQ(Spell_C_TargetTradeSlot(2), 0) << "not offered";
  EXPECT_EQ(Spell_C_TargetTradeSlot(8), 0);
  EXPECT_EQ(Spell_C_TargetTradeSlot(-1), 0);
  EXPECT_EQ(Spell_C_TargetTradeSlot(3), 1);
  // The spell wanted 0x0010, yet the flag sent is 0x1000, and the slot number 3 fills the eight
  // bytes where an item's guid would stand.
  EXPECT_EQ(Sent(0), CastMessage(AN_ITEM, {0x00, 0x10, 0x03, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(SpellTargetingTest, AStoredTextFillsTheTextTargetAtOnce) {
  Spell_C_SetSpellString("abc");
  EXPECT_TRUE(Spell_C_CastSpell(A_TEXT, nullptr));
  // The text travels as a fixed block of 128 bytes padded with zeros, with no length in front.
  Bytes text(128, 0);
  text[0] = 'a', text[1] = 'b', text[2] = 'c';
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Sent(0), CastMessage(A_TEXT, Cat({{0x00, 0x20}, text})));
  EXPECT_STREQ(Spell_C_GetSpellString(), "") << "the text is used up";
}

TEST_F(SpellTargetingTest, PickSpellsIgnoreTheCurrentTargetAndLocationSpellsAcceptAnyLivingUnit) {
  ASSERT_NE(Unit(UNIT_A, FACTION_HOSTILE), nullptr);
  CGGameUI::Target(UNIT_A);
  s_sent.clear();
  // True means the cast was started, not sent: it now waits for a unit although a hostile one is
  // selected.
  EXPECT_TRUE(Spell_C_CastSpell(PICK, nullptr));
  EXPECT_TRUE(s_sent.empty()) << "implicit type 16 never takes the current target";
  EXPECT_EQ(Spell_C_GetTargetingSpell(), PICK);

  Again();
  CGGameUI::ClearTarget(false);
  Wait(POINTS);
  // The two calls differ for a spell that wants points: the query accepts a living unit, but
  // handing over the unit fills neither point and is refused.
  EXPECT_TRUE(Spell_C_CanTargetObject(UNIT_A, 1));
  EXPECT_FALSE(Spell_C_TargetObject(ClntObjMgrGetObjectPtr(UNIT_A)));
}

TEST_F(SpellTargetingTest, ACreatureTypeMaskAndTheTargetingRadius) {
  DbcWriter radii = Writer("SpellRadius.dbc");
  radii.AddRow().Int("ID", 1).Float("Radius", 5.0f).Float("RadiusPerLevel", 0.5f);   // 5 + 10 x 0.5
  radii.AddRow().Int("ID", 2).Float("Radius", 8.0f);
  radii.AddRow().Int("ID", 3).Float("Radius", 40.0f);                              // the third: not read
  PutTable("SpellRadius.dbc", &g_spellRadiusDB, radii);
  ASSERT_NE(Unit(UNIT_A, FACTION_HOSTILE), nullptr);
  Wait(BEASTS);
  // Slot 0 gives 10 at level 10, slot 1 gives 8 and slot 2 would give 40, so the result is neither
  // the sum nor influenced by the third slot.
  EXPECT_FLOAT_EQ(Spell_C_GetTargetingRadius(), 10.0f);
  EXPECT_FALSE(Spell_C_CanTargetObject(UNIT_A, 0)) << "a unit without a creature type never matches a mask";
}

TEST_F(SpellTargetingTest, TheRotatableCursorTurnsInQuarterTurnsAndALateAnswerMakesNoModel) {
  // Holds the record's answer back until Deliver, so the test decides that it arrives after the
  // cancel.
  cachetest::GameObjects().Hold(true);
  Wait(TURNING);
  EXPECT_TRUE(Spell_C_IsSpellWorldModelRotatable());
  EXPECT_EQ(Spell_C_GetSpellWorldModel(), nullptr) << "the record is asked for";
  float start = Spell_C_GetSpellWorldModelFacing();
  for (int i = 0; i < 4; ++i)
    Spell_C_RotateSpellWorldModel();
  // Four quarter turns add up to a full circle. Getting the start value back shows that the facing
  // wraps instead of growing by two pi.
  EXPECT_NEAR(Spell_C_GetSpellWorldModelFacing(), start, 1e-5f);

  // The answer comes after the cast was cancelled: no model.
  Spell_C_CancelTargeting();
  // A record with a display id, stored under the entry 999 that the spell's effect names. The
  // model stays null because the cast is gone, not because the answer is empty.
  GameObjectStats_C stats{};
  stats.m_displayId = 1;
  cachetest::GameObjects().Set(999, stats);
  cachetest::GameObjects().Deliver();
  EXPECT_EQ(Spell_C_GetSpellWorldModel(), nullptr);
}

}  // namespace
