// The action bar inside the shipped interface: empty and out-of-range slots, items used up and
// restocked, drops (own slot, passive spell), a superseded rank, the usable checks in their
// order as one table, the attack texture, and using a slot.
#include "Source/Ui/support/SpellButtonWorld.h"

using namespace spellbutton_test;

namespace {

// Drives the action bar from two sides and compares what comes out. Slots are filled through
// CGActionBarFrame with zero-based indexes, then queried and used through script calls whose slots
// start at 1, so InitSlot(0) is slot 1 to a script. The player's state is set directly in
// s_player, and the results are read as text from Messages(), GameEvents() and Calls(). Reading
// one of these logs also empties it, so a bare call discards what the setup produced and each
// expectation covers only the steps since the last read.
constexpr int32_t FIREBALL = 10, RANK2 = 12, TOGGLE = 13, ATTACK = 21, PASSIVE = 60, COMBO = 80, FORMED = 81,
                  FORMSPELLS = 82, SWIM = 83, PEACE = 84, CASTER_STATE = 85, FAR_STATE = 86, TARGET_STATE = 87,
                  BLOCKED = 88, MANA = 89, HEALTH = 90;
constexpr uint32_t POTION = 500, ROCK = 501;

// A slot holds a spell as a positive number and an item as its negated entry: Item(500) is
// 0xFFFFFE0C, which reads as -500 when signed.
uint32_t Item(uint32_t entry) { return (uint32_t)-(int32_t)entry; }

class ActionBarTest : public SpellButtonWorld {
protected:
  void SetUp() override {
    SpellButtonWorld::SetUp();
    // Each spell sets just the column that one check or display rule reads, so a failing
    // expectation points at a single rule. FIREBALL and RANK2 share a name and stand for two ranks
    // of one spell.
    Spells({{FIREBALL, [](DbcRow& r) { r.String("Name", 0, "Fireball"); }},
            {RANK2, [](DbcRow& r) { r.String("Name", 0, "Fireball"); }},
            {TOGGLE, [](DbcRow& r) { r.Int("ActiveIconID", 2); }},
            {ATTACK, [](DbcRow& r) { r.Int("Effect", 0, 78); }},
            {PASSIVE, [](DbcRow& r) { r.Int("Attributes", 0x40); }},
            {COMBO, [](DbcRow& r) { r.Int("AttributesEx", 0x500000); }},
            {FORMED, [](DbcRow& r) { r.Int("ShapeshiftMask", 0x1); }},
            {FORMSPELLS, [](DbcRow& r) { r.Int("Attributes", 0x10000); }},
            {SWIM, [](DbcRow& r) { r.Int("Attributes", 0x20000); }},
            {PEACE, [](DbcRow& r) { r.Int("Attributes", 0x10000000); }},
            {CASTER_STATE, [](DbcRow& r) { r.Int("CasterAuraState", 2); }},
            {FAR_STATE, [](DbcRow& r) { r.Int("CasterAuraState", 40); }},
            {TARGET_STATE, [](DbcRow& r) { r.Int("TargetAuraState", 3).Int("ImplicitTargetA", 0, 6); }},
            {BLOCKED, [](DbcRow& r) { r.Int("Attributes", 0x2000000); }},
            {MANA, [](DbcRow& r) { r.Int("PowerType", 0); }},
            {HEALTH, [](DbcRow& r) { r.Int("PowerType", -2); }}});
    // The fourth value is the spell the item casts on use. POTION has FIREBALL there and ROCK has
    // 0, which is why the bar accepts one and refuses the other. The third value is the one passed
    // again when the item is put on the cursor.
    s_player.items[POTION] = {POTION, 2, 77, (uint32_t)FIREBALL, "INV_Potion"};
    s_player.items[ROCK]   = {ROCK, 1, 78, 0, "INV_Rock"};
    Enter();
  }
};

TEST_F(ActionBarTest, EmptyAndOutOfRangeSlotsAnswerAsEmpty) {
  // Slot 1 is valid but empty, 0 and 121 lie just outside the range 1 to 120, and -3 is negative.
  // An empty slot counts as usable, so "1,nil" does not show that anything is there.
  for (const char* slot : {"1", "0", "121", "-3"}) {
    std::string s = slot;
    EXPECT_EQ(Run("IsUsableAction(" + s + ")"), "1,nil") << slot;
    EXPECT_EQ(Run("GetActionCooldown(" + s + ")"), "0,0,0") << slot;
    EXPECT_EQ(Run("GetActionTexture(" + s + ")"), "nil") << slot;
    EXPECT_EQ(Run("HasAction(" + s + ")"), "nil") << slot;
    EXPECT_EQ(Run("GetActionCount(" + s + ")"), "0") << slot;
    EXPECT_EQ(Run("IsCurrentAction(" + s + ")"), "nil") << slot;
  }
  EXPECT_EQ(Run("HasAction()"), "error: Usage: HasAction(slot)");
  EXPECT_EQ(Run("UseAction('x')"), "error: Usage: UseAction(slot, [checkCursor])");
  // Out-of-range slots are ignored without an error: nothing is sent and nothing is cast.
  Run("UseAction(121)");
  Run("PickupAction(0)");
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(Calls(), "");
}

TEST_F(ActionBarTest, ItemButtonsFollowTheItemsCount) {
  CGActionBarFrame::InitSlot(0, Item(POTION));
  CGActionBarFrame::InitSlot(5, Item(POTION));
  CGActionBarFrame::InitSlot(6, Item(999));       // not held: stored as empty
  CGActionBarFrame::InitSlot(120, FIREBALL);      // past the bar: ignored
  // Each entry is the message number, the zero-based slot and the signed value. The item that is
  // not held still sends a message, with 0, while slot 120 sends none.
  EXPECT_EQ(Messages(), "283 0 -500,283 5 -500,283 6 0,");
  EXPECT_EQ(GameEvents(), "ACTIONBAR_SLOT_CHANGED(1);ACTIONBAR_SLOT_CHANGED(6);ACTIONBAR_SLOT_CHANGED(7);");
  EXPECT_EQ(Run("GetActionCount(1)"), "2");
  EXPECT_EQ(Run("GetActionTexture(6)"), "Interface\\Icons\\INV_Potion");
  // Item cooldowns are keyed by the same negated entry that the slot stores.
  s_player.cooling.insert(-(int32_t)POTION);
  EXPECT_EQ(Run("GetActionCooldown(1)"), "4,3,1");
  EXPECT_EQ(Run("IsUsableAction(1)"), "nil,nil");

  CGActionBarFrame::UpdateSpellButtons(POTION);   // a stack change: announced again
  EXPECT_EQ(Messages(), "283 0 -500,283 5 -500,");
  // The item record stays with a count of 0, so it is the count, not a missing record, that
  // empties both slots.
  s_player.items[POTION].count = 0;
  CGActionBarFrame::UpdateSpellButtons(POTION);   // the last one used up
  EXPECT_EQ(Messages(), "283 0 0,283 5 0,");
  // Four events, because GameEvents() was not read after the stack change: the first pair comes
  // from that call, the second from the emptying.
  EXPECT_EQ(GameEvents(), "ACTIONBAR_SLOT_CHANGED(1);ACTIONBAR_SLOT_CHANGED(6);ACTIONBAR_SLOT_CHANGED(1);ACTIONBAR_SLOT_CHANGED(6);");
  EXPECT_EQ(Run("HasAction(1)"), "nil");
  // Slots 0, 5 and 6 now hold 0, yet an entry of 0 must not be taken as a match for them.
  CGActionBarFrame::UpdateSpellButtons(0);
  EXPECT_EQ(Messages(), "");
}

TEST_F(ActionBarTest, DropsOntoTheBar) {
  CGActionBarFrame::InitSlot(2, FIREBALL);
  Messages();
  CGGameUI::PickupSpell(FIREBALL, false);
  Run("PlaceAction(3)");                           // its own slot: only the cursor empties
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);

  CGGameUI::PickupSpell(PASSIVE, false);
  Events();
  Run("PlaceAction(4)");
  EXPECT_EQ(Messages(), "");
  EXPECT_NE(Events().find("UI_ERROR_MESSAGE(Passive ability.)"), std::string::npos);
  // The refused spell stays on the cursor, so the player can still drop it elsewhere.
  EXPECT_EQ(CGGameUI::GetCursorSpell(), PASSIVE);

  // A spell dropped on a filled slot lifts the old one onto the cursor.
  CGGameUI::PickupSpell(RANK2, false);
  // With a spell on the cursor, UseAction places it instead of casting. The swap sends one message
  // with the new value, without clearing the slot first.
  Run("UseAction(3)");
  EXPECT_EQ(Messages(), "283 2 12,");
  EXPECT_EQ(CGGameUI::GetCursorSpell(), FIREBALL);
  // An item without a use-spell is refused; one with a use-spell is stored by entry.
  CGGameUI::PickupCursorObject(ROCK, 78, 0, CURSOR_ACTIONBAR_ITEM);
  Run("PlaceAction(8)");
  EXPECT_EQ(Messages(), "");
  CGGameUI::PickupCursorObject(POTION, 77, 0, CURSOR_ACTIONBAR_ITEM);
  Run("PlaceAction(8)");
  EXPECT_EQ(Messages(), "283 7 -500,");
  // Picking up the slot sends 0 for it and moves the item back to the cursor.
  Run("PickupAction(8)");
  EXPECT_EQ(Messages(), "283 7 0,");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_ACTIONBAR_ITEM);
}

TEST_F(ActionBarTest, ASupersededRankIsReplacedInEverySlot) {
  CGActionBarFrame::InitSlot(1, FIREBALL);
  CGActionBarFrame::InitSlot(4, FIREBALL);
  Messages();
  CGActionBarFrame::ReplaceSpell(FIREBALL, RANK2);
  // Unlike a drop, a replacement sends two messages per slot, first the clearing 0 and then the
  // new rank.
  EXPECT_EQ(Messages(), "283 1 0,283 1 12,283 4 0,283 4 12,");
  CGActionBarFrame::RemoveSpell(RANK2);
  EXPECT_EQ(Messages(), "283 1 0,283 4 0,");
}

TEST_F(ActionBarTest, UsableChecksInTheirOrder) {
  // Indexes into s_player.words, through which the rows set up the player's state.
  enum : uint32_t { FLAGS = 48, AURA = 50, AURAFLAGS = 106, AURASTATE = 113, BYTES_1 = 166, BYTES_2 = 176,
                    HEALTHW = 16, POWER1 = 17 };
  // The result pair is usable, then short of power: 10 mana against a cost of 50 gives "nil,1",
  // while exactly 50 is enough. Forms and aura states count from 1 and test bit n - 1, so form 1
  // matches mask 0x1 and target state 3 needs 0x4. Form 33 and state 40 would need bits 32 and 39,
  // beyond a 32-bit mask, and must fail rather than wrap round to a low bit.
  struct ROW {
    const char*           name;
    int32_t               value;
    std::function<void()> setup;
    const char*           result;
  } rows[] = {
      {"no player", FIREBALL, [] { s_world.player = 0; }, "nil,nil"},
      {"attack", ATTACK, [] {}, "1,nil"},
      {"attack while unable", ATTACK, [] { s_player.words[FLAGS] = 0x20000; }, "nil,nil"},
      {"item", -(int32_t)POTION, [] {}, "1,nil"},
      {"item cooling", -(int32_t)POTION, [] { s_player.cooling.insert(-(int32_t)POTION); }, "nil,nil"},
      {"toggled aura wins over reagents", TOGGLE, [] {
         // Reagents are missing as well, so "1,nil" shows that the active aura is checked first.
         s_player.lacking.insert(TOGGLE);
         s_player.words[AURA + 9]      = TOGGLE;
         // Aura flags are packed eight auras to a word, four bits each: aura 9 is in word 9 / 8 =
         // 1 at bit (9 % 8) * 4 = 4.
         s_player.words[AURAFLAGS + 1] = 1u << 4;
       }, "1,nil"},
      {"no record", 9999, [] {}, "nil,nil"},
      {"reagents", FIREBALL, [] { s_player.lacking.insert(FIREBALL); }, "nil,nil"},
      {"combo points none", COMBO, [] {}, "nil,nil"},
      {"combo points", COMBO, [] { s_player.words[BYTES_2] = 1; }, "1,nil"},
      {"form 0 against a mask", FORMED, [] {}, "nil,nil"},
      {"form 1", FORMED, [] { s_player.words[BYTES_1] = 1 << 16; }, "1,nil"},
      {"form 33 tests no bit", FORMED, [] { s_player.words[BYTES_1] = 33 << 16; }, "nil,nil"},
      {"form without spells", FORMSPELLS, [] { s_player.words[BYTES_1] = 3 << 16; }, "nil,nil"},
      {"form with spells", FORMSPELLS, [] { s_player.words[BYTES_1] = 1 << 16; }, "1,nil"},
      {"needs flag 0x8000", SWIM, [] {}, "nil,nil"},
      {"has flag 0x8000", SWIM, [] { s_player.words[FLAGS] = 0x8000; }, "1,nil"},
      {"in combat", PEACE, [] { s_player.words[FLAGS] = 0x80000; }, "nil,nil"},
      {"caster state clear", CASTER_STATE, [] {}, "nil,nil"},
      {"caster state set", CASTER_STATE, [] { s_player.words[AURASTATE] = 0x2; }, "1,nil"},
      {"caster state 40", FAR_STATE, [] { s_player.words[AURASTATE] = 0xFFFFFFFF; }, "nil,nil"},
      {"target state, no target", TARGET_STATE, [] {}, "nil,nil"},
      {"target state set", TARGET_STATE, [] {
         s_world.objects[TARGET].guid = TARGET;
         CGGameUI::Target(TARGET);
         s_player.targetAuraState = 0x4;
       }, "1,nil"},
      {"cooldown blocks", BLOCKED, [] { s_player.cooling.insert(BLOCKED); }, "nil,nil"},
      {"cooldown without the attribute", FIREBALL, [] { s_player.cooling.insert(FIREBALL); }, "1,nil"},
      {"not enough mana", MANA, [] { s_player.costs[MANA] = 50; s_player.words[POWER1] = 10; }, "nil,1"},
      {"enough mana", MANA, [] { s_player.costs[MANA] = 50; s_player.words[POWER1] = 50; }, "1,nil"},
      {"health", HEALTH, [] { s_player.costs[HEALTH] = 5; s_player.words[HEALTHW] = 100; }, "1,nil"},
      {"not enough health", HEALTH, [] { s_player.costs[HEALTH] = 500; s_player.words[HEALTHW] = 100; }, "nil,1"},
  };
  for (const ROW& r : rows) {
    // Every row starts from a fresh player, so no state leaks from the row before. The potion and
    // the player must be back before InitSlot, which stores an item that is not held as empty, and
    // an empty slot would answer "1,nil". The row's setup comes last, so "no player" removes the
    // player only after the slot is filled.
    s_player = Player{};
    s_player.items[POTION] = {POTION, 2, 77, (uint32_t)FIREBALL, "INV_Potion"};
    s_world.player         = PLAYER;
    CGGameUI::ClearTarget(false);
    CGActionBarFrame::InitSlot(9, (uint32_t)r.value);
    r.setup();
    EXPECT_EQ(Run("IsUsableAction(10)"), r.result) << r.name;
  }
  s_world.player = PLAYER;
}

TEST_F(ActionBarTest, AttackTextureAndCurrentActions) {
  CGActionBarFrame::InitSlot(0, ATTACK);
  CGActionBarFrame::InitSlot(1, Item(POTION));
  CGActionBarFrame::InitSlot(2, TOGGLE);
  // Without a main-hand weapon the attack shows the fallback texture; with one it shows the
  // weapon's icon.
  EXPECT_EQ(Run("GetActionTexture(1)"), "Interface\\Buttons\\Spell-Reset");
  s_player.mainHand = &s_player.items[ROCK];
  EXPECT_EQ(Run("GetActionTexture(1)"), "Interface\\Icons\\INV_Rock");
  // This flag in word 48 brings the fallback back even though the weapon is still set.
  s_player.words[48] = 0x200000;
  EXPECT_EQ(Run("GetActionTexture(1)"), "Interface\\Buttons\\Spell-Reset");
  EXPECT_EQ(Run("IsAttackAction(1)"), "1");
  EXPECT_EQ(Run("IsAttackAction(2)"), "nil");
  EXPECT_EQ(Run("IsCurrentAction(1)"), "nil");
  s_player.stateFlags = 0x400;
  EXPECT_EQ(Run("IsCurrentAction(1)"), "1");
  // The toggle shows its active icon while its aura is on.
  EXPECT_EQ(Run("GetActionTexture(3)"), "Interface\\Icons\\Spell_Fire");
  // Aura 0 uses the first aura word and the lowest bits of the first flags word. Both are set
  // here, the spell and its flag.
  s_player.words[50] = TOGGLE;
  s_player.words[106] = 1;
  EXPECT_EQ(Run("GetActionTexture(3)"), "Interface\\Icons\\Spell_Fire_On");
}

TEST_F(ActionBarTest, UsingASlot) {
  CGActionBarFrame::InitSlot(0, Item(POTION));
  CGActionBarFrame::InitSlot(1, FIREBALL);
  Run("UseAction(1)");
  Run("UseAction(2)");
  // While FIREBALL is waiting for a target, using its slot again cancels the targeting instead of
  // casting a second time.
  s_player.targeting = FIREBALL;
  Run("UseAction(2)");
  Run("PrecacheSpellArt(1)");
  Run("PrecacheSpellArt('x')");
  // Five script calls leave four entries, since the precache with a non-numeric argument adds
  // none.
  EXPECT_EQ(Calls(), "use 500;cast 10;canceltargeting;precache 10;");
  Events();
  EXPECT_EQ(Run("ChangeActionBarPage()"), "");
  EXPECT_EQ(GameEvents(), "ACTIONBAR_PAGE_CHANGED();");
  // Form 1 sits in the third byte of word 166. The bar offset it yields is 2, so the offset is not
  // simply the form number.
  s_player.words[166] = 1 << 16;
  CGActionBarFrame::UpdateBonusBar();
  EXPECT_EQ(Run("GetBonusBarOffset()"), "2");
  EXPECT_EQ(GameEvents(), "UPDATE_BONUS_ACTIONBAR();");
}

}  // namespace

namespace {

// The shipped bar: twelve buttons over page 1, the arrows turning pages, the first button
// showing what slot 1 holds and using it on a click.
TEST_F(ActionBarTest, TheShippedBarShowsAndUsesItsPage) {
  CGActionBarFrame::InitSlot(0, Item(POTION));
  // Index 12 is script slot 13, the first button of page 2.
  CGActionBarFrame::InitSlot(12, FIREBALL);
  EXPECT_EQ(Run("ActionButton12:GetID()"), "12");
  EXPECT_EQ(Run("GetActionCount(1)"), "2");
  EXPECT_EQ(Run("ActionButton1Count:GetText()"), "2");
  EXPECT_EQ(Run("ActionButton_GetSlot(ActionButton1)"), "1");
  EXPECT_EQ(Run("ActionBar_PageUp()"), "");
  EXPECT_EQ(Run("ActionBarPageNumber:GetText()"), "2");
  EXPECT_EQ(Run("ActionButton_GetSlot(ActionButton1)"), "13");
  // Drops earlier calls, so the log below holds only what the click causes.
  Calls();
  EXPECT_EQ(Run("ActionButton1:Click()"), "");
  // Slot 1 still holds the potion, so a cast of 10 rather than a use of 500 proves that the click
  // followed the page.
  EXPECT_EQ(Calls(), "cast 10;");
  EXPECT_EQ(Run("ActionBar_PageDown()"), "");
  // The first step returns to page 1 and the second wraps round to page 6.
  EXPECT_EQ(Run("ActionBar_PageDown()"), "");
  EXPECT_EQ(Run("ActionBarPageNumber:GetText()"), "6");
}

}  // namespace
