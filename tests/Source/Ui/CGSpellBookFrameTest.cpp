// The spell book inside the shipped interface: learning as one table of calls with the messages,
// events and learned texts each gives; a full list, a replaced rank, the script functions with
// their errors, dragging and dropping between slots, and casting from the spell and pet lists.
#include "Source/Ui/support/SpellButtonWorld.h"

#include "Ui/CGChatFrame.h"

using namespace spellbutton_test;

namespace {

// The ids come back inside the expected texts: message "288 11 1," names FROST and call "cast 52;"
// names AQUA, so renumbering a spell here breaks those strings.
constexpr int32_t FIREBALL = 10, FROST = 11, RANK2 = 12, TOGGLE = 13, STRIKE = 20, ATTACK = 21, HIDDEN = 30,
                  RECIPE = 31, TRADE = 32, LANG_BAD = 40, LANG = 41, BEAR = 50, CAT = 51, AQUA = 52, PASSIVE = 60,
                  DUEL = 70, STUCK = 71;

class SpellBookTest : public SpellButtonWorld {
protected:
  void SetUp() override {
    SpellButtonWorld::SetUp();
    // The columns decide what learning a spell does. As the tests show, Attributes 0x10 sends a
    // spell to the ability list, 0x20 and 0x80 leave it without a slot, and 0x40 makes it passive.
    // Effect 39 ties a language id to the spell. Aura 36 makes a form, numbered by the misc value
    // at the same effect index, so CAT carries both at index 2.
    Spells({{FIREBALL, [](DbcRow& r) { r.String("Name", 0, "Fireball").String("NameSubtext", 0, "Rank 1"); }},
            {FROST, [](DbcRow& r) { r.String("Name", 0, "Frostbolt"); }},
            {RANK2, [](DbcRow& r) { r.String("Name", 0, "Fireball").String("NameSubtext", 0, "Rank 2"); }},
            {TOGGLE, [](DbcRow& r) { r.Int("ActiveIconID", 2).String("Name", 0, "Stance"); }},
            {STRIKE, [](DbcRow& r) { r.Int("Attributes", 0x10).String("Name", 0, "Strike"); }},
            {ATTACK, [](DbcRow& r) { r.Int("Attributes", 0x10).Int("Effect", 0, 78).String("Name", 0, "Attack"); }},
            {HIDDEN, [](DbcRow& r) { r.Int("Attributes", 0x80).Int("EffectAura", 1, 36).Int("EffectMiscValue", 1, 1); }},
            {RECIPE, [](DbcRow& r) { r.Int("Attributes", 0x20).String("Name", 0, "Stew"); }},
            {TRADE, [](DbcRow& r) { r.Int("Column3", 1).String("Name", 0, "Tailoring"); }},
            {LANG_BAD, [](DbcRow& r) { r.Int("Effect", 0, 39).Int("EffectMiscValue", 0, 99); }},
            {LANG, [](DbcRow& r) { r.Int("Effect", 0, 39).Int("EffectMiscValue", 0, 7); }},
            {BEAR, [](DbcRow& r) { r.Int("EffectAura", 0, 36).Int("EffectMiscValue", 0, 1).Int("Column104", 2).String("Name", 0, "Bear"); }},
            {CAT, [](DbcRow& r) { r.Int("EffectAura", 2, 36).Int("EffectMiscValue", 2, 3).Int("Column104", 1).String("Name", 0, "cat"); }},
            {AQUA, [](DbcRow& r) { r.Int("EffectAura", 0, 36).Int("EffectMiscValue", 0, 4).Int("Column104", 1).String("Name", 0, "Aquatic"); }},
            {PASSIVE, [](DbcRow& r) { r.Int("Attributes", 0x40).String("Name", 0, "Toughness"); }},
            {DUEL, [](DbcRow& r) { r.Int("Effect", 0, 83); }},
            {STUCK, [](DbcRow& r) { r.Int("Effect", 0, 84); }}});
    Enter();
  }
};

// ---- learning ----------------------------------------------------------------------------------------
TEST_F(SpellBookTest, LearningPlacesEachSpellAsItsKindAndHintSay) {
  // A positive hint n asks for spell slot n - 1, and 0 means no wish. A message reads as id, spell
  // and place; places count from 1 and are negative for the ability list. The rows share one book,
  // so their order matters: FIREBALL takes place 3, FROST wants it too and falls back to place 1,
  // then PASSIVE gets 2 and TOGGLE 4.
  struct ROW {
    int32_t     spell, hint, announce;
    const char* messages;
    const char* events;   // the learned texts come as system chat lines
  } rows[] = {
      {FIREBALL, 3, 0, "", ""},                                      // a free hinted slot: the server knows it
      {FROST, 3, 1, "288 11 1,", "CHAT_MSG_SYSTEM(You have learned a new spell: Frostbolt.);SPELLS_CHANGED();"},
      {STRIKE, 0, 0, "288 20 -2,", ""},                              // ability slot 0 is kept for the attack
      {ATTACK, 0, 0, "288 21 -1,", ""},
      {HIDDEN, 0, 1, "", "UPDATE_SHAPESHIFT_FORMS();"},              // known, in the forms, no slot, no text
      {RECIPE, 0, 1, "", "CHAT_MSG_SYSTEM(Learn recipe: Stew);"},
      {TRADE, 0, 1, "", "CHAT_MSG_SYSTEM(You have learned a new spell: Tailoring.);"},
      {PASSIVE, 1025, 0, "288 60 2,", ""},                           // hints past 1..1024 count as none
      {TOGGLE, -1025, 0, "288 13 4,", ""},
      {RANK2, -32768, 0, "288 12 5,", ""},
      {LANG_BAD, 0, 0, "288 40 6,", "SYSMSG(SPELLBOOKBADLANGUAGE||40||99);"},   // ignored with a warning
      {LANG, 0, 0, "288 41 7,", "LANGUAGE_LIST_CHANGED();"},
      {DUEL, 0, 0, "288 70 8,", ""},
      {STUCK, 0, 0, "288 71 9,", ""},
      {9999, 0, 1, "", ""},                                          // no record
      {-5, 0, 1, "", ""},
  };
  // Messages() and Events() empty their logs when read, so a row is compared with its own output
  // alone.
  for (const ROW& r : rows) {
    CGSpellBookFrame::AddSpell(r.spell, r.hint, r.announce);
    EXPECT_EQ(Messages(), r.messages) << r.spell;
    EXPECT_EQ(Events(), r.events) << r.spell;
  }
  EXPECT_EQ(CGSpellBookFrame::GetSlot(2, SPELLBOOK_SPELL), FIREBALL);
  EXPECT_EQ(CGSpellBookFrame::GetSlot(0, SPELLBOOK_SPELL), FROST);
  EXPECT_EQ(CGSpellBookFrame::GetSlot(0, SPELLBOOK_ABILITY), ATTACK);
  for (int32_t spell : {HIDDEN, RECIPE, TRADE, FIREBALL})
    EXPECT_TRUE(CGSpellBookFrame::IsSpellKnown(spell)) << spell;
  EXPECT_FALSE(CGSpellBookFrame::IsSpellKnown(9999));
  EXPECT_EQ(CGChatFrame::GetLanguageSpell(7), LANG);
  EXPECT_EQ(CGSpellBookFrame::GetDuelSpell(), DUEL);
  EXPECT_EQ(CGSpellBookFrame::GetStuckSpell(), STUCK);
  // HIDDEN is the one form learned here. Its aura sits at effect index 1, so the search for a form
  // cannot stop at the first effect.
  EXPECT_EQ(CGSpellBookFrame::GetNumShapeshiftForms(), 1u);

  CGSpellBookFrame::RemoveSpell(LANG);
  EXPECT_EQ(Events(), "SPELLS_CHANGED();");
  EXPECT_EQ(CGChatFrame::GetLanguageSpell(7), 0);
  EXPECT_FALSE(CGSpellBookFrame::IsSpellKnown(LANG));
  EXPECT_EQ(Messages(), "");
}

// CAT is learned twice, and the second time adds no form and no event, which is why four calls
// give three events. Column104 orders the list: AQUA and CAT have 1 and BEAR has 2, and the tie is
// settled by name, Aquatic before cat.
TEST_F(SpellBookTest, FormsSortByOrderThenNameAndStayAfterRemoval) {
  for (int32_t spell : {BEAR, CAT, AQUA, CAT})
    CGSpellBookFrame::AddSpell(spell, 0, 0);
  EXPECT_EQ(Events(), "UPDATE_SHAPESHIFT_FORMS();UPDATE_SHAPESHIFT_FORMS();UPDATE_SHAPESHIFT_FORMS();");
  EXPECT_EQ(Run("GetNumShapeshiftForms()"), "3");
  EXPECT_EQ(Run("GetShapeshiftFormInfo(1)"), "Interface\\Icons\\Spell_Fire,Aquatic,nil");
  EXPECT_EQ(Run("GetShapeshiftFormInfo(2)"), "Interface\\Icons\\Spell_Fire,cat,nil");
  // The third byte of this word is the current form. 1 << 16 sets it to 1, the misc value of
  // BEAR's aura, so BEAR's entry reports itself active.
  s_player.words[166] = 1 << 16;   // in form 1
  EXPECT_EQ(Run("GetShapeshiftFormInfo(3)"), "Interface\\Icons\\Spell_Fire,Bear,1");
  EXPECT_EQ(Run("GetShapeshiftFormInfo(4)"), "nil,nil,nil");
  EXPECT_EQ(Run("GetShapeshiftFormInfo(0)"), "error: Usage: GetShapeshiftFormInfo(index)");
  EXPECT_EQ(Run("GetShapeshiftFormCooldown(9)"), "0,0,1");
  // Form 1's record keeps its form: casting it again does nothing; another form casts.
  EXPECT_EQ(Run("CastShapeshiftForm(3)"), "");
  EXPECT_EQ(Calls(), "");
  // The argument is a place in the sorted list, not a form number: place 1 is AQUA, spell 52,
  // whose form number is 4.
  EXPECT_EQ(Run("CastShapeshiftForm(1)"), "");
  EXPECT_EQ(Calls(), "cast 52;");
  CGSpellBookFrame::RemoveSpell(BEAR);
  EXPECT_EQ(CGSpellBookFrame::GetNumShapeshiftForms(), 3u);
}

TEST_F(SpellBookTest, AFullListDropsTheSpellSilently) {
  // One spell fills the whole list, since learning it again with a free hinted slot places another
  // copy. A hint that is met sends no message, so the log stays empty.
  for (int32_t s = 0; s < MAXIMUM_LEARNED_SPELLS; ++s)
    CGSpellBookFrame::AddSpell(FIREBALL, s + 1, 0);
  EXPECT_EQ(Messages(), "");
  // With no free slot there is no place to report, so the slot message and SPELLS_CHANGED are both
  // missing. The chat line and the known mark do not depend on a slot and still come.
  CGSpellBookFrame::AddSpell(FROST, 0, 1);
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(Events(), "CHAT_MSG_SYSTEM(You have learned a new spell: Frostbolt.);");
  EXPECT_TRUE(CGSpellBookFrame::IsSpellKnown(FROST));
  EXPECT_EQ(Run("PlayerHasSpells()"), "1");
}

TEST_F(SpellBookTest, ANewRankTakesTheOldSlot) {
  CGSpellBookFrame::AddSpell(FROST, 1, 0);
  CGSpellBookFrame::AddSpell(FIREBALL, 5, 0);
  // Places 2 to 4 are free here, so a plain learning would have reported "288 12 2,". The 5 shows
  // that the new rank went into the slot of the old one, which is forgotten in the same step.
  CGSpellBookFrame::ReplaceSpell(FIREBALL, RANK2);
  EXPECT_EQ(Messages(), "288 12 5,");
  EXPECT_EQ(CGSpellBookFrame::GetSlot(4, SPELLBOOK_SPELL), RANK2);
  EXPECT_FALSE(CGSpellBookFrame::IsSpellKnown(FIREBALL));
  EXPECT_EQ(Run("GetSpellName(5, 'spell')"), "Fireball,Rank 2");
}

// ---- script functions --------------------------------------------------------------------------------
TEST_F(SpellBookTest, ScriptFunctionsReadSlotsByBookType) {
  CGSpellBookFrame::AddSpell(FIREBALL, 1, 0);
  CGSpellBookFrame::AddSpell(ATTACK, -1, 0);
  CGSpellBookFrame::AddSpell(PASSIVE, 2, 0);
  // Three outcomes are kept apart: a filled slot gives its data, an empty slot inside the range
  // gives nil, and a slot outside 1 to 1024 or an unknown book name raises an error. Book names
  // match without regard to letter case. ATTACK shows a picture of its own here, not the icon
  // FIREBALL has.
  const std::pair<const char*, const char*> rows[] = {
      {"GetSpellName(1, 'SPELL')", "Fireball,Rank 1"},
      {"GetSpellName(3, 'spell')", "nil,nil"},
      {"GetSpellName(0, 'spell')", "error: Invalid spell slot in GetSpellName"},
      {"GetSpellName(1, 'foo')", "error: Invalid spell slot in GetSpellName"},
      {"GetSpellName(1025, 'spell')", "error: Invalid spell slot in GetSpellName"},
      {"GetSpellTexture('1', 1)", "error: Invalid spell slot in GetSpellTexture"},
      {"GetSpellTexture(1, 'spell')", "Interface\\Icons\\Spell_Fire"},
      {"GetSpellTexture(1, 'Ability')", "Interface\\Buttons\\Spell-Reset"},
      {"GetSpellTexture(2, 'ability')", "nil"},
      {"GetSpellCooldown(1, 'spell')", "0,0,1"},
      {"IsSpellPassive(2, 'spell')", "1"},
      {"IsSpellPassive(1, 'spell')", "nil"},
      {"IsCurrentCast(1, 'spell')", "nil"},
      {"PlayerHasSpells()", "1"},
      {"HasPetSpells()", "nil,nil"},
  };
  for (auto [call, result] : rows)
    EXPECT_EQ(Run(call), result) << call;
  s_player.cooling.insert(FIREBALL);
  EXPECT_EQ(Run("GetSpellCooldown(1, 'spell')"), "2,1.5,1");
  s_player.casting = FIREBALL;
  CGSpellBookFrame::UpdateCurrentSpell();
  EXPECT_EQ(Events(), "CURRENT_SPELL_CAST_CHANGED();");
  EXPECT_EQ(Run("IsCurrentCast(1, 'spell')"), "1");
  CGSpellBookFrame::AddPetSpell(0x10000 + FIREBALL);   // past the pet action's 16 bits
  EXPECT_EQ(Run("HasPetSpells()"), "nil,nil");
  CGSpellBookFrame::AddPetSpell(FROST);
  EXPECT_EQ(Run("HasPetSpells()"), "1,nil");   // the class byte names no ChrClasses row
  CGSpellBookFrame::ClearPetSpells();
  EXPECT_EQ(Run("HasPetSpells()"), "nil,nil");
}

// ---- drag, drop, cast --------------------------------------------------------------------------------
TEST_F(SpellBookTest, DropsSwapWithinTheirListOnly) {
  CGSpellBookFrame::AddSpell(FIREBALL, 1, 0);
  CGSpellBookFrame::AddSpell(FROST, 2, 0);
  CGSpellBookFrame::AddSpell(STRIKE, -2, 0);

  // PickupSpell() works both ways: with an empty cursor it takes the slot's spell, and with a
  // spell on the cursor it drops that spell there.
  Run("PickupSpell(1, 'spell')");
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_SPELL);
  Run("PickupSpell(1, 'spell')");   // onto its own slot
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_EQ(Messages(), "");

  CGGameUI::PickupSpell(STRIKE, false);
  Run("PickupSpell(1, 'spell')");   // an ability is refused by the spell list
  EXPECT_EQ(CGGameUI::GetCursorState(), CURSOR_EMPTY);
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(CGSpellBookFrame::GetSlot(0, SPELLBOOK_SPELL), FIREBALL);

  CGGameUI::PickupSpell(FROST, false);
  Events();
  Run("CastSpell(1, 'spell')");     // a click with a spell on the cursor drops it
  // The two spells trade places and the server hears of both: FIREBALL (10) is now at place 2 and
  // FROST (11) at place 1.
  EXPECT_EQ(Messages(), "288 10 2,288 11 1,");
  EXPECT_EQ(Events(), "ACTIONBAR_HIDEGRID();CURSOR_UPDATE();SPELLS_CHANGED();SPELLS_CHANGED();");
  EXPECT_EQ(CGSpellBookFrame::GetSlot(0, SPELLBOOK_SPELL), FROST);
  EXPECT_EQ(CGSpellBookFrame::GetSlot(1, SPELLBOOK_SPELL), FIREBALL);
  EXPECT_EQ(Calls(), "");
}

TEST_F(SpellBookTest, CastsCancelsAndSendsThePetAction) {
  CGSpellBookFrame::AddSpell(FIREBALL, 1, 0);
  CGSpellBookFrame::AddSpell(TOGGLE, 2, 0);
  CGSpellBookFrame::AddPetSpell(FROST);
  Run("CastSpell(1, 'spell')");
  EXPECT_EQ(Calls(), "cast 10;");
  s_player.targeting = FIREBALL;
  Run("CastSpell(1, 'spell')");
  EXPECT_EQ(Calls(), "canceltargeting;");
  // The toggle's aura in slot 3 with its flag bit: casting it again cancels the aura.
  s_player.words[50 + 3] = TOGGLE;
  // Bit 12 is the first of the fourth group of four bits, the group of aura slot 3 (3 * 4 = 12).
  s_player.words[106]    = 1u << 12;
  Run("CastSpell(2, 'spell')");
  EXPECT_EQ(Calls(), "cancelaura 13;");
  Messages();
  Run("CastSpell(1, 'pet')");
  ASSERT_EQ(s_world.sent.size(), 1u);
  const std::vector<uint8_t>& m = s_world.sent[0];
  ASSERT_EQ(m.size(), 24u);
  uint32_t id, action;
  // The id is at byte 0 and the action at byte 12; memcpy() reads them without needing an aligned
  // pointer.
  memcpy(&id, m.data(), 4);
  memcpy(&action, m.data() + 12, 4);
  EXPECT_EQ(id, 360u);
  // The low 16 bits hold the spell, so FROST gives 0x0100000B. A pet spell above 16 bits would
  // spill into the upper part, which fits its refusal when it is added.
  EXPECT_EQ(action, 0x01000000u | FROST);
  Messages();
  CGGameUI::SetPlayerControl(0);
  Run("CastSpell(1, 'spell')");
  EXPECT_EQ(Calls(), "");
}

}  // namespace

namespace {

// The shipped book: hidden until toggled, then its first page of the spell list, a click casting
// the slot's spell, the next list, and the page arrows.
TEST_F(SpellBookTest, TheShippedBookShowsItsPages) {
  CGSpellBookFrame::AddSpell(FIREBALL, 1, 0);
  CGSpellBookFrame::AddSpell(STRIKE, -2, 0);
  EXPECT_EQ(Run("SpellBookFrame:IsVisible()"), "nil");
  EXPECT_EQ(Run("ToggleSpellBook()"), "");
  EXPECT_EQ(Run("SpellBookFrame:IsVisible()"), "1");
  EXPECT_EQ(Run("SpellButton1SpellName:GetText()"), "Fireball");
  EXPECT_EQ(Run("SpellButton1SubSpellName:GetText()"), "Rank 1");
  EXPECT_EQ(Run("SpellButton1:Click()"), "");
  EXPECT_EQ(Calls(), "cast 10;");
  EXPECT_EQ(Run("SpellBook_NextType()"), "");
  EXPECT_EQ(Run("SpellButton2SpellName:GetText()"), "Strike");
  EXPECT_EQ(Run("SpellBook_NextPage()"), "");
  EXPECT_EQ(Run("SpellBookPageText:GetText()"), "2");
  EXPECT_EQ(Run("SpellButton2SpellName:GetText()"), "nil");
  // SpellBook_NextType() returns nothing, so the "or" hands back the index variable after the call
  // has changed it.
  EXPECT_EQ(Run("SpellBook_NextType() or SPELLBOOK_TYPE_INDEX"), "1");   // no pet spells: back to spells
}

}  // namespace
