// Casting a spell: the local checks, the messages sent byte for byte, the current spell, the
// cancels and the item path.
#include "SpellCastFixture.h"
#include "Magic/MagicClient/MagicClientInt.h"

#include "../../ConsoleCapture.h"
#include "Console/ConsoleCommand.h"
#include "Object/ObjectClient/SpellHooks.h"
#include "Ui/CGCraftInfo.h"
#include "Ui/CGCursor.h"

using namespace spellcast;

namespace {

// SetUp writes rows for 100 to 107 only. The tests reuse some of these ids with other columns by
// calling Spells again, as the cancel-aura test does for PLAIN, SWING and GROUND, so read an id's
// meaning together with the rows its test writes.
constexpr int32_t PLAIN       = 100;   // applies an aura: the player's own cast start is logged
constexpr int32_t SWING       = 101;   // on next swing
constexpr int32_t GROUND      = 102;   // wants a destination point
constexpr int32_t MELEE       = 103;   // effect 78
constexpr int32_t WHILE_DEAD  = 104;
constexpr int32_t AT_ENEMY    = 105;   // implicit target 6, 0..30 yards
constexpr int32_t GLOBAL_CD   = 106;   // start-recovery 1500 ms in category 0
constexpr int32_t OTHER_SPELL = 107;

// 108 to 112 get no row in SetUp; the reagents test writes them itself before casting them.
constexpr int32_t REAGENTS    = 108;   // totem 60, two of reagent 61
constexpr int32_t RANGED      = 109;   // attribute 0x2: a ranged weapon in slot 17
constexpr int32_t COMBO       = 110;   // attribute-ex 0x100000: combo points
constexpr int32_t SWORD       = 111;   // an equipped item of class 2, subclass 7
constexpr int32_t CRAFT       = 112;   // effect 47 with misc value 5

constexpr uint64_t ITEM  = 0x4000000000000101ull;
constexpr uint64_t BAG   = 0x4000000000000201ull;
// The item path test also uses ENTRY + 1, whose stats name another spell, and ENTRY + 2, which it
// leaves without stats.
constexpr int32_t  ENTRY = 900;

// Adds a small spell table and failure texts to the shared casting fixture, plus helpers that
// build items. An item is found from two sides: its own owner and container fields, written by
// ItemFields, and the slot that holds its guid, written by PlayerSlot or by a container's slot
// fields. A test that wants the item to be sent must set both sides.
class Spell_CTest : public SpellCastTest {
protected:
  void SetUp() override {
    SpellCastTest::SetUp();
    // Each lambda sets only the columns that steer its case. OTHER_SPELL has no lambda content, so
    // it serves as a spell with no special demands.
    Spells({{PLAIN, [](DbcRow& r) { r.Int("Effect", 0, 6).String("Name", 0, "Plain"); }},
            {SWING, [](DbcRow& r) { r.Int("Attributes", 0x400); }},
            {GROUND, [](DbcRow& r) { r.Int("AttributesExB", TARGET_FLAG_DEST_LOCATION); }},
            {MELEE, [](DbcRow& r) { r.Int("Effect", 0, 78); }},
            {WHILE_DEAD, [](DbcRow& r) { r.Int("Attributes", 0x800000); }},
            {AT_ENEMY, [](DbcRow& r) { r.Int("ImplicitTargetA", 0, 6).Int("RangeIndex", RANGE_30); }},
            {GLOBAL_CD, [](DbcRow& r) { r.Int("Column134", 1500); }},
            {OTHER_SPELL, {}}});
    // The journal quotes these texts as the second argument of DisplayError, so changing a wording
    // here means changing the expected strings in the tests.
    Text("SPELL_FAILED_SPELL_IN_PROGRESS", "Another action is in progress");
    Text("SPELL_FAILED_CASTER_DEAD", "You are dead");
    Text("SPELL_FAILED_OUT_OF_RANGE", "Out of range");
    // Cleared last, so that nothing journaled during the set-up enters a test's counts.
    s_journal.clear();
  }
  // Guids are 64 bits wide and fields 32, so owner and container each take two neighbouring
  // fields, low word first. Owner and container are separate arguments because the item path test
  // needs them to disagree. The item's own guid is not stored here; it goes to Create.
  static Fields ItemFields(uint64_t guid, uint64_t container, uint64_t owner, int32_t entry = ENTRY) {
    (void)guid;
    return {{OBJECT_FIELD_ENTRY, (uint32_t)entry},    {ITEM_FIELD_OWNER, Lo(owner)},
            {ITEM_FIELD_OWNER + 1, Hi(owner)},         {ITEM_FIELD_CONTAINED, Lo(container)},
            {ITEM_FIELD_CONTAINED + 1, Hi(container)}};
  }
  // A slot spans two fields: slot 23 has its low word at offset 46 and its high word at 47. This
  // changes the player's side only; the item's container field is not touched.
  static void PlayerSlot(uint32_t slot, uint64_t guid) {
    SetFields(PLAYER, {{PLAYER_FIELD_INV_SLOT_1 + 2 * slot, Lo(guid)}, {PLAYER_FIELD_INV_SLOT_1 + 2 * slot + 1, Hi(guid)}});
  }
  // The spell goes into index 1, and that index is the third byte the tests expect in
  // CMSG_USE_ITEM. Moving it here would change those bytes.
  static void UseStats(int32_t entry, int32_t spell, uint32_t flags = 0) {
    ItemStats_C stats{};
    stats.m_flags = flags;
    stats.m_names.Set(0, "Wand");
    stats.m_spellId[1] = spell;   // the second item spell, used on use
    cachetest::Items().Set(entry, stats);
  }
  // The cast is unchecked, so the guid must belong to an object created as an item.
  static CGItem_C* Item(uint64_t guid) { return static_cast<CGItem_C*>(ClntObjMgrGetObjectPtr(guid)); }
};

// Follows one cast through its life: sent, current, refused when repeated, blocking another spell,
// then cancelled. The steps share state, so each relies on PLAIN still being current from the
// first call.
TEST_F(Spell_CTest, APlainCastIsSentAndBecomesCurrentAndACancelSends290) {
  // Opened before the cast so that the start line falls within the log being counted.
  CombatLogDebug log(m_dir.Path());
  EXPECT_TRUE(Spell_C_CastSpell(PLAIN, nullptr));
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Sent(0), CastMessage(PLAIN));
  EXPECT_EQ(Spell_C_GetCurrentSpell(), PLAIN);
  EXPECT_EQ(log.Count("START:Plain"), 1u) << "the precast began, its start logged once";
  EXPECT_EQ(log.Starts(), 1u);

  // The same spell again: refused without a message or a report.
  s_journal.clear();
  EXPECT_FALSE(Spell_C_CastSpell(PLAIN, nullptr));
  EXPECT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);

  // A second spell while one is cast is in progress.
  EXPECT_FALSE(Spell_C_CastSpell(OTHER_SPELL, nullptr));
  // The repeated cast of the same spell reported nothing, so this single count belongs to
  // OTHER_SPELL alone.
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"Another action is in progress\")"), 1u);

  // The cast timer is started by hand with a long duration, so that it is still running when the
  // cancel comes and IsCasting can be seen to turn false.
  SpellActivePlayer()->StartCastTimer(PLAIN, 1000000, 0);
  Spell_C_CancelSpell(0, 1, SPELL_FAILED_ERROR);
  ASSERT_EQ(s_sent.size(), 2u);
  EXPECT_EQ(Sent(1), Cat({U32(CMSG_CANCEL_CAST), U32(PLAIN)}));
  EXPECT_FALSE(SpellActivePlayer()->IsCasting()) << "the precast stopped";
  EXPECT_EQ(Events(316), 1u) << "SPELLCAST_STOP";
  EXPECT_EQ(Spell_C_GetCurrentSpell(), 0);
  // The pending record must be emptied along with the current spell id; a caster guid left in it
  // would outlive the cast.
  EXPECT_EQ(Spell_C_GetPendingCast()->m_casterGUID, 0u);
}

TEST_F(Spell_CTest, TargetingRefusesASecondCastAndItsCancelSendsNothing) {
  // A destination point is still missing, so the call returns true without sending: the cast waits
  // for the point and the cursor changes to show it.
  EXPECT_TRUE(Spell_C_CastSpell(GROUND, nullptr));
  EXPECT_TRUE(s_sent.empty());
  EXPECT_EQ(Spell_C_GetTargetingSpell(), GROUND);
  EXPECT_EQ(CGCursor::GetDefaultCursorType(), CURSOR_CAST);

  EXPECT_FALSE(Spell_C_CastSpell(PLAIN, nullptr));
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"Another action is in progress\")"), 1u);
  EXPECT_EQ(Spell_C_GetTargetingSpell(), GROUND) << "the waiting cast stays";

  // With 1 as the first argument the cancel ends in event 317, where the plain cast's test passes
  // 0 and gets 316.
  Spell_C_CancelSpell(1, 1, SPELL_FAILED_ERROR);
  EXPECT_TRUE(s_sent.empty()) << "no 290 while only targeting";
  EXPECT_FALSE(Spell_C_IsTargeting());
  EXPECT_EQ(CGCursor::GetDefaultCursorType(), CURSOR_POINT);
  EXPECT_EQ(Events(317), 1u) << "SPELLCAST_FAILED";
}

TEST_F(Spell_CTest, LeavingTheWorldEndsAWaitingCastAndEmptiesTheCooldowns) {
  SpellHooks().Initialize();   // as the units' set-up calls it
  // Checked first, so that the null result after the shutdown proves the command was removed and
  // not merely absent throughout.
  ASSERT_NE(ConsoleCommandFind("cast"), nullptr);
  EXPECT_TRUE(Spell_C_CastSpell(GLOBAL_CD, nullptr));
  // Without this the next cast would be refused because a spell is in progress, and the refusal
  // would say nothing about the cooldown.
  Spell_C_SetCurrentSpell(0, nullptr);   // as the server's result ends it
  EXPECT_FALSE(Spell_C_CastSpell(GROUND, nullptr)) << "the global cooldown runs";
  // GLOBAL_CD starts 1500 ms of recovery, so 1600 ms is past its end and the same cast of GROUND
  // now goes through.
  AdvanceMs(1600);
  EXPECT_TRUE(Spell_C_CastSpell(GROUND, nullptr));
  ASSERT_TRUE(Spell_C_IsTargeting());
  SpellHooks().Shutdown();   // as the units' shutdown calls it
  EXPECT_FALSE(Spell_C_IsTargeting());
  EXPECT_EQ(Spell_C_GetCurrentSpell(), 0);
  EXPECT_EQ(s_spellHistory[SPELLHISTORY_PLAYER].ActiveCount(), 0u);
  EXPECT_EQ(ConsoleCommandFind("cast"), nullptr) << "the spell commands go with the world";
}

TEST_F(Spell_CTest, AnOnNextSwingSpellInProgressAllowsAnotherCast) {
  // Set directly, not cast, so the one message counted below is PLAIN's own.
  Spell_C_SetCurrentSpell(SWING, nullptr);
  EXPECT_TRUE(Spell_C_CastSpell(PLAIN, nullptr));
  EXPECT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Spell_C_GetCurrentSpell(), PLAIN);

  // The auto-repeat cancel sends 290 for the prior on-next-swing spell and forgets it.
  s_sent.clear();
  Spell_C_CancelAutoRepeat();
  ASSERT_EQ(s_sent.size(), 1u);
  // The message names SWING although PLAIN is the current spell by now: the earlier on-next-swing
  // spell is remembered separately when another cast takes its place.
  EXPECT_EQ(Sent(0), Cat({U32(CMSG_CANCEL_CAST), U32(SWING)}));
}

TEST_F(Spell_CTest, RefusalsBeforeAnyMessage) {
  // The melee effect starts the attack instead.
  CGGameUI::SetPlayerControl(1);
  // False means that no spell was cast, not that nothing happened: the attack was tried and
  // reported its missing target.
  EXPECT_FALSE(Spell_C_CastSpell(MELEE, nullptr));
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NO_ATTACK_TARGET)"), 1u) << "attacks, with no target near";
  CGGameUI::SetPlayerControl(0);
  s_journal.clear();
  // Unknown and negative ids answer silently.
  EXPECT_FALSE(Spell_C_CastSpell(99999, nullptr));
  EXPECT_FALSE(Spell_C_CastSpell(-5, nullptr));
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);
  // A dead player casts only the spells castable while dead.
  SetFields(PLAYER, {{UNIT_FIELD_HEALTH, 0}});
  EXPECT_FALSE(Spell_C_CastSpell(PLAIN, nullptr));
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"You are dead\")"), 1u);
  EXPECT_TRUE(s_sent.empty());
  // Health is still 0 here. Attribute 0x800000 in the row is what lets this spell pass where PLAIN
  // was refused a moment ago.
  EXPECT_TRUE(Spell_C_CastSpell(WHILE_DEAD, nullptr));
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Sent(0), CastMessage(WHILE_DEAD));
}

TEST_F(Spell_CTest, AnEnemySpellTakesAHostileTargetAndRefusesAFriendlyOrNone) {
  const uint64_t FOE = UNIT_A, FRIEND = UNIT_B;
  ASSERT_NE(Unit(FOE, FACTION_HOSTILE), nullptr);
  ASSERT_NE(Unit(FRIEND, FACTION_FRIENDLY), nullptr);

  CGGameUI::Target(FOE);
  // Cleared after the target is chosen, so that Sent(0) is the cast's message whatever choosing a
  // target sends.
  s_sent.clear();
  EXPECT_TRUE(Spell_C_CastSpell(AT_ENEMY, nullptr));
  ASSERT_EQ(s_sent.size(), 1u);
  // The target part is a two-byte mask, 0x0002 with its low byte first, followed by the target's
  // guid as low and high word. A cast without a target carries the mask 0x0000, as the item
  // messages show.
  EXPECT_EQ(Sent(0), CastMessage(AT_ENEMY, Cat({{0x02, 0x00}, U32(Lo(FOE)), U32(Hi(FOE))})));
  // The target dies while the spell is cast: the units cancel it (1, 1, 63).
  s_sent.clear();
  s_journal.clear();
  SpellActivePlayer()->StartCastTimer(AT_ENEMY, 1000000, 0);
  // No cancel is called here: the change of health to 0 alone must lead to the cancel message, the
  // stopped timer and event 317.
  SetFields(FOE, {{UNIT_FIELD_HEALTH, 0}});
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Sent(0), Cat({U32(CMSG_CANCEL_CAST), U32(AT_ENEMY)}));
  EXPECT_FALSE(SpellActivePlayer()->IsCasting()) << "the precast stopped";
  EXPECT_EQ(Events(317), 1u);
  Spell_C_ResetCastingState();
  SetFields(FOE, {{UNIT_FIELD_HEALTH, 100}});

  struct Case {
    uint64_t    target;
    const char* error;
  } cases[] = {{FRIEND, "CGGameUI::DisplayError(ERR_INVALID_ATTACK_TARGET)"},
               {0, "CGGameUI::DisplayError(ERR_GENERIC_NO_TARGET)"}};
  // Both cases must fail completely: one error, one failed event, no message, and neither a
  // targeting cursor nor a current spell left behind to block the next round.
  for (const Case& c : cases) {
    CGGameUI::Target(c.target);
    if (!c.target)
      CGGameUI::ClearTarget(false);
    s_sent.clear();
    s_journal.clear();
    EXPECT_FALSE(Spell_C_CastSpell(AT_ENEMY, nullptr)) << c.error;
    EXPECT_EQ(JournalCount(c.error), 1u) << c.error;
    EXPECT_TRUE(s_sent.empty()) << "no cast and no cancel for " << c.error;
    EXPECT_FALSE(Spell_C_IsTargeting());
    EXPECT_EQ(Spell_C_GetCurrentSpell(), 0);
    EXPECT_EQ(Events(317), 1u) << "SPELLCAST_FAILED";
  }

  // Out of range: reported, nothing sent.
  Spell_C_ResetCastingState();
  const uint64_t FAR = 0xF130000300000009ull;
  // Placed at x = 40, beyond the spell's limit of 30 yards. The unit is hostile and alive, so
  // distance is the reason left for the refusal.
  ASSERT_NE(Unit(FAR, FACTION_HOSTILE, 100, C3Vector(40, 0, 0)), nullptr);
  CGGameUI::Target(FAR);
  s_sent.clear();
  s_journal.clear();
  EXPECT_FALSE(Spell_C_CastSpell(AT_ENEMY, nullptr));
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_OUT_OF_RANGE)"), 1u);
  EXPECT_TRUE(s_sent.empty());
}

TEST_F(Spell_CTest, AStartRecoveryEntryPutsCategoryZeroOnCooldown) {
  EXPECT_TRUE(Spell_C_CastSpell(GLOBAL_CD, nullptr));
  int32_t  duration = 0, enable = 0;
  uint32_t start    = 0;
  // Asks about OTHER_SPELL, which was never cast. Its row leaves the category at 0, the same as
  // GLOBAL_CD's, so it must show the shared 1500 ms.
  EXPECT_TRUE(Spell_C_GetSpellCooldown(OTHER_SPELL, 0, &duration, &start, &enable));
  EXPECT_EQ(duration, 1500);
  EXPECT_EQ(enable, 1);
  EXPECT_EQ(JournalCount("CGActionBarFrame::SignalCooldownUpdate"), 1u);
  // Exactly the duration, not a millisecond more: a cooldown whose whole time has elapsed already
  // counts as over.
  AdvanceMs(1500);
  EXPECT_FALSE(Spell_C_GetSpellCooldown(OTHER_SPELL, 0, &duration, &start, &enable));
}

TEST_F(Spell_CTest, AnItemCastNamesItsBagSlotAndSpellIndex) {
  UseStats(ENTRY, PLAIN);
  // In the backpack (the player's own slots): bag 255, the inventory slot.
  ASSERT_NE(Create(ITEM, ID_ITEM, ItemFields(ITEM, PLAYER, PLAYER)), nullptr);
  PlayerSlot(23, ITEM);
  EXPECT_TRUE(Spell_C_CastSpell(PLAIN, Item(ITEM)));
  ASSERT_EQ(s_sent.size(), 1u);
  // After the opcode come bag 255, slot 23 and spell index 1, then an empty two-byte target mask.
  EXPECT_EQ(Sent(0), Cat({U32(CMSG_USE_ITEM), {255, 23, 1}, {0x00, 0x00}}));
  EXPECT_EQ(Spell_C_GetCurrentSpell(), 0) << "an item whose flags lack 0x40 does not become current";

  // With flag 0x40 in its field and its record it does, and its cancel sends no 290.
  cachetest::Items().Reset();
  // The flag is written to the cached record here and to the item's own field on the next line;
  // the test sets both before it expects the item cast to become current.
  UseStats(ENTRY, PLAIN, 0x40);
  SetFields(ITEM, {{ITEM_FIELD_FLAGS, 0x40}});
  s_sent.clear();
  EXPECT_TRUE(Spell_C_CastSpell(PLAIN, Item(ITEM)));
  EXPECT_EQ(Spell_C_GetCurrentSpell(), PLAIN);
  EXPECT_EQ(Spell_C_GetCurrentSpellItem(), ITEM);
  Spell_C_CancelSpell(0, 1, SPELL_FAILED_ERROR);
  EXPECT_EQ(s_sent.size(), 1u) << "the cast only";

  // The second slot of the bag in inventory slot 19: bag 19, slot 1.
  const uint64_t PACKED = ITEM + 1;
  ASSERT_NE(Create(PACKED, ID_ITEM, ItemFields(PACKED, BAG, PLAYER)), nullptr);
  // Container slots also take two fields each, so the slot with index 1 starts at
  // CONTAINER_FIELD_SLOT_1 + 2. Slots count from 0, hence the 1 in the expected message.
  ASSERT_NE(Create(BAG, ID_CONTAINER, {{CONTAINER_FIELD_NUM_SLOTS, 4}, {CONTAINER_FIELD_SLOT_1 + 2, Lo(PACKED)},
                                       {CONTAINER_FIELD_SLOT_1 + 3, Hi(PACKED)}}),
            nullptr);
  PlayerSlot(19, BAG);
  Spell_C_ResetCastingState();
  s_sent.clear();
  EXPECT_TRUE(Spell_C_CastSpell(PLAIN, Item(PACKED)));
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Sent(0), Cat({U32(CMSG_USE_ITEM), {19, 1, 1}, {0x00, 0x00}}));
}

// Each case breaks one link on the way from the item guid to the message, and what comes before
// that link must be sound, or an earlier line would be written instead.
TEST_F(Spell_CTest, EachMissingPieceOfTheItemPathWritesItsConsoleLine) {
  UseStats(ENTRY, PLAIN);
  UseStats(ENTRY + 1, OTHER_SPELL);
  const uint64_t GONE = 0x40000000000009FFull, BANK_BAG = 0x4000000000000301ull;
  ASSERT_NE(Create(BANK_BAG, ID_CONTAINER, {{CONTAINER_FIELD_NUM_SLOTS, 4}, {CONTAINER_FIELD_SLOT_1, Lo(ITEM + 5)},
                                            {CONTAINER_FIELD_SLOT_1 + 1, Hi(ITEM + 5)}}),
            nullptr);
  PlayerSlot(50, BANK_BAG);   // a bank bag slot
  // These slots let ITEM + 4, + 6 and + 7 be found in the player's inventory and fail later, on
  // owner, stats and spell. ITEM + 2 is left out of the slots on purpose, since its case is the
  // failed search.
  PlayerSlot(24, ITEM + 4);
  PlayerSlot(25, ITEM + 6);
  PlayerSlot(26, ITEM + 7);
  struct Case {
    uint64_t    item;
    Fields      fields;
    const char* line;
  } cases[] = {
      {GONE, {}, "Casting item not found"},
      {ITEM + 1, ItemFields(ITEM + 1, GONE, PLAYER), "Casting item's container not found"},
      {ITEM + 2, ItemFields(ITEM + 2, PLAYER, PLAYER), "Casting item not found in container"},
      {ITEM + 4, ItemFields(ITEM + 4, PLAYER, GONE), "Active player not found"},
      {ITEM + 5, ItemFields(ITEM + 5, BANK_BAG, PLAYER), "Object not in container belonging to active player"},
      {ITEM + 6, ItemFields(ITEM + 6, PLAYER, PLAYER, ENTRY + 2), "Casting item doesn't have stats"},
      {ITEM + 7, ItemFields(ITEM + 7, PLAYER, PLAYER, ENTRY + 1), "Casting item doesn't have spell used"},
  };
  for (const Case& c : cases) {
    // GONE has no fields and is not created, so its lookup fails at the first step.
    if (!c.fields.empty())
      ASSERT_NE(Create(c.item, ID_ITEM, c.fields), nullptr) << c.line;
    // The record is filled by hand and given straight to Spell_C_SendCast, so the checks in
    // Spell_C_CastSpell cannot refuse the item first.
    CSpellCastTargets record;
    record.m_spellID        = PLAIN;
    record.m_casterGUID     = PLAYER;
    record.m_castObjectGUID = c.item;
    // A new capture for each case, opened after the item is created, so the one line expected
    // comes from the send.
    ConsoleCapture console;
    s_sent.clear();
    Spell_C_SendCast(&record);
    EXPECT_TRUE(s_sent.empty()) << c.line;
    auto lines = console.Lines();
    ASSERT_EQ(lines.size(), 1u) << c.line;
    EXPECT_EQ(lines[0].text, c.line);
    EXPECT_EQ(lines[0].color, 0u);
  }
}

TEST_F(Spell_CTest, ReagentsEquipmentAndComboPointsAreCheckedBeforeTheCast) {
  Spells({{REAGENTS, [](DbcRow& r) { r.Int("Totem", 0, 60).Int("Reagent", 0, 61).Int("ReagentCount", 0, 2); }},
          {RANGED, [](DbcRow& r) { r.Int("Attributes", 0x2).Int("EquippedItemClass", -1); }},
          {COMBO, [](DbcRow& r) { r.Int("AttributesEx", 0x100000); }},
          {SWORD, [](DbcRow& r) { r.Int("EquippedItemClass", 2).Int("EquippedItemSubClassMask", 1 << 7); }},
          {CRAFT, [](DbcRow& r) { r.Int("Effect", 0, 47).Int("EffectMiscValue", 0, 5); }}});
  // The %s takes the item's name from the cache: entry 60 gives "Requires Earth Totem". That text
  // then fills the second %s of SPELLFAILCASTSELF, while the first comes out empty, giving
  // "FAIL::Requires Earth Totem".
  Text("SPELL_FAILED_TOTEMS", "Requires %s");
  Text("SPELL_FAILED_REAGENTS", "Missing %s");
  Text("SPELLFAILCASTSELF", "FAIL:%s:%s");   // the combat log's line of the failure
  for (auto [entry, name] : {std::pair{60, "Earth Totem"}, std::pair{61, "Ash"}}) {
    ItemStats_C stats{};
    stats.m_names.Set(0, name);
    cachetest::Items().Set(entry, stats);
  }
  struct Case {
    int32_t     spell;
    const char* shown;
  } refused[] = {{REAGENTS, "CGChatFrame::AddChatMessage(28, \"FAIL::Requires Earth Totem\")"},
                 {RANGED, "CGGameUI::DisplayError(ERR_SPELL_FAILED_EQUIPPED_ITEM)"},
                 {COMBO, "CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"\")"},
                 {SWORD, "CGGameUI::DisplayError(ERR_SPELL_FAILED_EQUIPPED_ITEM_CLASS_S, \"\")"}};
  for (const Case& c : refused) {
    s_journal.clear();
    EXPECT_FALSE(Spell_C_CastSpell(c.spell, nullptr)) << c.spell;
    EXPECT_EQ(JournalCount(c.shown), 1u) << c.spell;
  }
  EXPECT_TRUE(s_sent.empty());

  // The totem and one reagent of two: the reagent is short.
  const uint64_t TOTEM = ITEM + 10, REAGENT = ITEM + 11;
  ASSERT_NE(Create(TOTEM, ID_ITEM, ItemFields(TOTEM, PLAYER, PLAYER, 60)), nullptr);
  ASSERT_NE(Create(REAGENT, ID_ITEM, ItemFields(REAGENT, PLAYER, PLAYER, 61)), nullptr);
  PlayerSlot(23, TOTEM);
  PlayerSlot(24, REAGENT);
  s_journal.clear();
  EXPECT_FALSE(Spell_C_CastSpell(REAGENTS, nullptr));
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(28, \"FAIL::Missing Ash\")"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_FAILED_REAGENTS)"), 1u);
  // The stack count is the one thing changed between the refusal and the success: two in the stack
  // meet the two the spell asks for.
  SetFields(REAGENT, {{ITEM_FIELD_STACK_COUNT, 2}});
  EXPECT_TRUE(Spell_C_CastSpell(REAGENTS, nullptr));
  EXPECT_EQ(Sent(0), CastMessage(REAGENTS));
  // A successful cast stays current, so without the reset the next spell would be refused as
  // already in progress. The same holds between RANGED and COMBO.
  Spell_C_ResetCastingState();

  // A bow in slot 17 and combo points let the cast go.
  PlayerSlot(17, ITEM + 12);
  SetFields(PLAYER, {{6 + 176, 3}});   // UNIT_FIELD_BYTES_2: three combo points
  s_sent.clear();
  EXPECT_TRUE(Spell_C_CastSpell(RANGED, nullptr));
  Spell_C_ResetCastingState();
  EXPECT_TRUE(Spell_C_CastSpell(COMBO, nullptr));
  EXPECT_EQ(s_sent.size(), 2u);

  // A craft spell opens its window and closes it the second time; nothing is sent.
  s_sent.clear();
  s_journal.clear();
  // Returns false even though the window opens, because no cast is made. The 5 is the effect's
  // misc value.
  EXPECT_FALSE(Spell_C_CastSpell(CRAFT, nullptr));
  EXPECT_EQ(CGCraftInfo::GetOpenCraft(), 5);
  EXPECT_FALSE(Spell_C_CastSpell(CRAFT, nullptr));
  EXPECT_EQ(CGCraftInfo::GetOpenCraft(), 0);
  // Both casts call Open(5). The second finds 5 already open and closes it, which explains two
  // opens against one close.
  EXPECT_EQ(JournalCount("CGCraftInfo::Open(5)"), 2u);
  EXPECT_EQ(JournalCount("CGCraftInfo::Close"), 1u);
  // Closed by the script, the window opens again on the next cast.
  EXPECT_FALSE(Spell_C_CastSpell(CRAFT, nullptr));
  // Closing must also forget the open craft; otherwise the next cast would be taken as the second
  // one and leave the window shut.
  CGCraftInfo::Close();
  EXPECT_FALSE(Spell_C_CastSpell(CRAFT, nullptr));
  EXPECT_EQ(CGCraftInfo::GetOpenCraft(), 5);
  CGCraftInfo::Close();
  EXPECT_TRUE(s_sent.empty());
}

// A spell needing nothing passes at once; one needing a tool or reagent in any column, the last
// ones included, is checked against the bags.
TEST_F(Spell_CTest, EveryTotemAndReagentColumnIsChecked) {
  // LAST_TOTEM uses totem column 1 and LAST_REAGENT reagent column 7, so a loop that stops one
  // short would let them pass with empty bags. MIDDLE_REAGENT asks for three in column 3 and stays
  // refused with two, which shows that the amount is compared as well.
  constexpr int32_t NOTHING = 200, LAST_TOTEM = 201, LAST_REAGENT = 202, MIDDLE_REAGENT = 203;
  Spells({{NOTHING, {}},
          {LAST_TOTEM, [](DbcRow& r) { r.Int("Totem", 1, 60); }},
          {LAST_REAGENT, [](DbcRow& r) { r.Int("Reagent", 7, 61).Int("ReagentCount", 7, 2); }},
          {MIDDLE_REAGENT, [](DbcRow& r) { r.Int("Reagent", 3, 61).Int("ReagentCount", 3, 3); }}});
  auto* player = static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(PLAYER));
  ASSERT_NE(player, nullptr);
  struct Case {
    int32_t spell;
    bool    bare, stocked;   // without items; with the totem and two of the reagent
  } cases[] = {{NOTHING, true, true}, {LAST_TOTEM, false, true}, {LAST_REAGENT, false, true},
               {MIDDLE_REAGENT, false, false}};
  // The first round runs with empty bags, so it must come before the items are created and put
  // into slots.
  for (const Case& c : cases)
    EXPECT_EQ(Spell_C_CheckReagents(player, g_spellDB.GetRecord(c.spell), 0), c.bare) << c.spell;
  const uint64_t TOTEM = ITEM + 10, REAGENT = ITEM + 11;
  ASSERT_NE(Create(TOTEM, ID_ITEM, ItemFields(TOTEM, PLAYER, PLAYER, 60)), nullptr);
  ASSERT_NE(Create(REAGENT, ID_ITEM, ItemFields(REAGENT, PLAYER, PLAYER, 61)), nullptr);
  SetFields(REAGENT, {{ITEM_FIELD_STACK_COUNT, 2}});
  PlayerSlot(23, TOTEM);
  PlayerSlot(24, REAGENT);
  for (const Case& c : cases)
    EXPECT_EQ(Spell_C_CheckReagents(player, g_spellDB.GetRecord(c.spell), 0), c.stocked) << c.spell;
}

TEST_F(Spell_CTest, CancelAuraSendsIt297UnlessAFarsightAuraStaysLocal) {
  Spells({{PLAIN, {}},
          {SWING, [](DbcRow& r) { r.Int("AttributesEx", 0x2000); }},
          {GROUND, [](DbcRow& r) { r.Int("AttributesEx", 0x2004); }}});
  // Four calls give three messages. Attribute 0x2000 alone keeps SWING's cancel local, while
  // 0x2004 on GROUND adds bit 0x4 and is sent again, so Sent(1) is GROUND and not SWING.
  Spell_C_CancelAura(PLAIN);
  Spell_C_CancelAura(SWING);
  Spell_C_CancelAura(GROUND);
  Spell_C_CancelAura(4321);   // no row: still asked of the server
  ASSERT_EQ(s_sent.size(), 3u);
  EXPECT_EQ(Sent(0), Cat({U32(CMSG_CANCEL_AURA), U32(PLAIN)}));
  EXPECT_EQ(Sent(1), Cat({U32(CMSG_CANCEL_AURA), U32(GROUND)}));
  EXPECT_EQ(Sent(2), Cat({U32(CMSG_CANCEL_AURA), U32(4321)}));
}

}  // namespace
