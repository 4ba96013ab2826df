// Failure reports: the reason's key and text, the game error of its kind, the names put in, the
// "_PET" texts, the item cache's late answer, and the end of the cast or its script event.
#include "SpellCastFixture.h"

using namespace spellcast;

namespace {

constexpr int32_t PLAIN    = 200;
constexpr int32_t POTION   = 201;   // cooldown category 9
constexpr int32_t ABILITY  = 202;   // attribute 0x10, category 0
constexpr int32_t PET      = 203;   // first effect 57
constexpr int32_t FORMS    = 204;   // shapeshift bits 0 and 2
constexpr int32_t UNNAMED  = 205;   // shapeshift bit 1: a form without a name
constexpr int32_t RAGE     = 206;   // power type 1
constexpr int32_t GEM      = 77;    // a reagent item

class SpellFailureTest : public SpellCastTest {
protected:
  void SetUp() override {
    SpellCastTest::SetUp();
    // Each row sets only the one column its case depends on. PLAIN sets none and serves as the
    // spell without any special kind.
    Spells({{PLAIN, {}},
            {POTION, [](DbcRow& r) { r.Int("Column2", 9); }},
            {ABILITY, [](DbcRow& r) { r.Int("Attributes", 0x10); }},
            {PET, [](DbcRow& r) { r.Int("Effect", 0, 57); }},
            {FORMS, [](DbcRow& r) { r.Int("ShapeshiftMask", 0x5); }},
            {UNNAMED, [](DbcRow& r) { r.Int("ShapeshiftMask", 0x2); }},
            {RAGE, [](DbcRow& r) { r.Int("PowerType", 1); }}});
    // A form's ID is its mask bit plus one: mask 0x5 has bits 0 and 2, which name forms 1 and 3
    // and give "First, Third". Mask 0x2 leads to form 2, which has no name, so nothing can be
    // shown.
    DbcWriter forms = Writer("SpellShapeshiftForm.dbc");
    forms.AddRow().Int("ID", 1).String("Name", 0, "First");
    forms.AddRow().Int("ID", 2);
    forms.AddRow().Int("ID", 3).String("Name", 0, "Third");
    PutTable("SpellShapeshiftForm.dbc", &g_spellShapeshiftFormDB, forms);
    // The same subclass number 2 appears under two classes on purpose. Reason 27 looks in class 11
    // and finds Ammo Pouch, reason 29 looks in class 6 and finds Arrows.
    DbcWriter subClasses = Writer("ItemSubClass.dbc");
    subClasses.AddRow().Int("classID", 2).Int("subClassID", 7).String("displayName", 0, "Swords");
    subClasses.AddRow().Int("classID", 11).Int("subClassID", 2).String("displayName", 0, "Ammo Pouch");
    subClasses.AddRow().Int("classID", 6).Int("subClassID", 2).String("displayName", 0, "Arrows");
    PutTable("ItemSubClass.dbc", &g_itemSubClassDB, subClasses);
    DbcWriter focus = Writer("SpellFocusObject.dbc");
    focus.AddRow().Int("ID", 5).String("Name", 0, "Anvil");
    PutTable("SpellFocusObject.dbc", &g_spellFocusObjectDB, focus);

    // This text exists so that a report that should stay silent would be noticed if it were shown.
    Text("SPELL_FAILED_DONT_REPORT", "Never shown");
    Text("SPELL_FAILED_UNKNOWN", "Unknown reason");
    Text("SPELL_FAILED_NOT_READY", "Not yet recovered");
    Text("SPELL_FAILED_NO_PET", "You have no pet");
    Text("SPELL_FAILED_BAD_TARGETS", "Invalid target");
    // Only this reason gets a "_PET" text. SPELL_FAILED_NO_PET has none, so the pet spell has to
    // fall back to the plain one.
    Text("SPELL_FAILED_BAD_TARGETS_PET", "Your pet has no target");
    Text("SPELL_FAILED_ONLY_SHAPESHIFT", "Must be in %s");
    Text("SPELL_FAILED_EQUIPPED_ITEM_CLASS", "Requires %s");
    Text("SPELL_FAILED_NEED_AMMO", "Needs %s");
    Text("SPELL_FAILED_NEED_EXOTIC_AMMO", "Needs exotic %s");
    Text("SPELL_FAILED_REQUIRES_SPELL_FOCUS", "Requires %s");
    Text("SPELL_FAILED_REAGENTS", "Missing reagent: %s");
    Text("SPELL_FAILED_INTERRUPTED", "Interrupted");
    // The first %s comes out empty in these tests and the second is the failure text, hence lines
    // such as "FAIL::Invalid target".
    Text("SPELLFAILCASTSELF", "FAIL:%s:%s");   // the combat log's line of the failure
    s_journal.clear();
  }
};

TEST_F(SpellFailureTest, EachReasonShowsItsErrorAndText) {
  // What a1 and a2 mean depends on the reason. For 13 they are an item class and a mask of
  // subclasses: 2 with 1 << 7 finds subclass 7, Swords, while 1 << 8 matches no row and leaves the
  // %s in the text. For 57, a1 is the focus row's ID. Cases without arguments pass -1.
  struct Case {
    int32_t     spell;
    uint32_t    reason;
    int32_t     a1, a2;
    const char* shown;   // the one journal line expected; null: no error shown
  } cases[] = {
      {PLAIN, 11, -1, -1, nullptr},
      {PLAIN, 87, -1, -1, "CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"Unknown reason\")"},
      {PLAIN, 255, -1, -1, "CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"Unknown reason\")"},
      {POTION, 37, -1, -1, "CGGameUI::DisplayError(ERR_POTION_COOLDOWN)"},
      {ABILITY, 37, -1, -1, "CGGameUI::DisplayError(ERR_ABILITY_COOLDOWN)"},
      {PLAIN, 37, -1, -1, "CGGameUI::DisplayError(ERR_SPELL_COOLDOWN)"},
      {PLAIN, 6, -1, -1, "CGChatFrame::AddChatMessage(28, \"FAIL::Invalid target\")"},
      // A pet spell: its "_PET" text, or the plain one when that is empty.
      {PET, 6, -1, -1, "CGChatFrame::AddChatMessage(28, \"FAIL::Your pet has no target\")"},
      {PET, 43, -1, -1, "CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"You have no pet\")"},
      {RAGE, 44, -1, -1, "CGGameUI::DisplayError(ERR_OUT_OF_RAGE)"},
      {FORMS, 51, -1, -1, "CGGameUI::DisplayError(ERR_SPELL_FAILED_SHAPESHIFT_FORM_S, \"Must be in First, Third\")"},
      {UNNAMED, 51, -1, -1, nullptr},
      {4444, 51, -1, -1, nullptr},   // no row: nothing
      {PLAIN, 13, 2, 1 << 7, "CGGameUI::DisplayError(ERR_SPELL_FAILED_EQUIPPED_ITEM_CLASS_S, \"Requires Swords\")"},
      {PLAIN, 13, 2, 1 << 8, "CGGameUI::DisplayError(ERR_SPELL_FAILED_EQUIPPED_ITEM_CLASS_S, \"Requires %s\")"},
      {PLAIN, 27, 2, -1, "CGGameUI::DisplayError(ERR_NOAMMO_S, \"Needs Ammo Pouch\")"},
      {PLAIN, 27, 40, -1, "CGGameUI::DisplayError(ERR_NOAMMO_S, \"Needs %s\")"},   // no bit 40
      {PLAIN, 29, 2, -1, "CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"Needs exotic Arrows\")"},
      {PLAIN, 57, 5, -1, "CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"Requires Anvil\")"},
      {PLAIN, 57, 6, -1, "CGGameUI::DisplayError(ERR_SPELL_FAILED_S, \"Requires %s\")"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so that the first entry and the counts belong to this report alone.
    s_journal.clear();
    Spell_C_ReportFailure(c.spell, c.reason, c.a1, c.a2);
    std::string what = std::to_string(c.spell) + "/" + std::to_string(c.reason);
    ASSERT_FALSE(s_journal.empty()) << what;
    // The event comes first even for reports that show no error, including spell 4444, which has
    // no row.
    EXPECT_EQ(s_journal[0], "CGScriptEvents::SignalEvent(370)") << "UPDATE_SHAPESHIFT_FORMS first: " << what;
    // A null case only rules out DisplayError; other journal lines may still appear, as the event
    // above does.
    if (c.shown)
      EXPECT_EQ(JournalCount(c.shown), 1u) << what;
    else
      EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u) << what;
  }
  // The two sides of the limit: 86 still has a key of its own, and from 87 on the unknown key is
  // used, as the cases 87 and 255 in the table show.
  EXPECT_STREQ(Spell_C_GetFailureKey(86), "SPELL_FAILED_NOT_FISHABLE");
  EXPECT_STREQ(Spell_C_GetFailureKey(87), "SPELL_FAILED_UNKNOWN");
}

TEST_F(SpellFailureTest, AReagentNotCachedIsShownWhenTheCacheAnswers) {
  ItemStats_C gem{};
  gem.m_names.Set(0, "Gem");
  // Held back, the cache does not answer, so the report has no item name yet and must show nothing
  // for now.
  cachetest::Items().Hold(true);
  Spell_C_ReportFailure(PLAIN, SPELL_FAILED_REAGENTS, GEM, -1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(28"), 0u);
  cachetest::Items().Set(GEM, gem);
  // Set only stores the item; delivering the held answers is what lets the waiting report finish
  // and show its error.
  cachetest::Items().Deliver();
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_FAILED_REAGENTS)"), 1u);
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(28"), 0u) << "the late answer writes no combat-log line";

  // Known at once: the name goes into the line.
  s_journal.clear();
  // The item is now cached, so the same call shows the error and writes the combat-log line before
  // it returns.
  Spell_C_ReportFailure(PLAIN, SPELL_FAILED_REAGENTS, GEM, -1);
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(28, \"FAIL::Missing reagent: Gem\")"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_FAILED_REAGENTS)"), 1u);
}

TEST_F(SpellFailureTest, ATextThatDoesNotTakeOneNameIsShownAsItStands) {
  // The second conversion has no argument to go with it, and %n would make a printf-style call
  // write to memory. The text is therefore shown unformatted and one message about it is logged,
  // although subclass 7 would have given the name Swords.
  Text("SPELL_FAILED_EQUIPPED_ITEM_CLASS", "%s %n");
  Spell_C_ReportFailure(PLAIN, SPELL_FAILED_EQUIPPED_ITEM_CLASS, 2, 1 << 7);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_SPELL_FAILED_EQUIPPED_ITEM_CLASS_S, \"%s %n\")"), 1u);
  EXPECT_EQ(Messages("spell failure text"), 1u);
}

TEST_F(SpellFailureTest, TheCurrentSpellIsCancelledAnotherSpellSignalsOnlyWhenNoneIsCast) {
  // Nothing cast: the failure's own event.
  Spell_C_ReportFailure(POTION, SPELL_FAILED_NOT_READY, -1, -1);
  EXPECT_EQ(Events(317), 1u) << "SPELLCAST_FAILED";
  s_journal.clear();
  Spell_C_ReportFailure(POTION, SPELL_FAILED_INTERRUPTED, -1, -1);
  EXPECT_EQ(Events(318), 1u) << "SPELLCAST_INTERRUPTED";

  // While PLAIN is cast: another spell's failure signals nothing ...
  ASSERT_TRUE(Spell_C_CastSpell(PLAIN, nullptr));
  // Removes the cast's own message, so that anything sent from here on comes from the failure
  // reports.
  s_sent.clear();
  s_journal.clear();
  Spell_C_ReportFailure(POTION, SPELL_FAILED_NOT_READY, -1, -1);
  EXPECT_EQ(Events(317) + Events(318), 0u);
  EXPECT_TRUE(s_sent.empty());
  // ... and its own failure cancels it with 290 and the interruption event.
  Spell_C_ReportFailure(PLAIN, SPELL_FAILED_INTERRUPTED, -1, -1);
  // Only a failure of the current spell sends the cancel, and it names that spell. Afterwards the
  // current spell is 0, so a further failure would count as one with nothing cast.
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Sent(0), Cat({U32(CMSG_CANCEL_CAST), U32(PLAIN)}));
  EXPECT_EQ(Events(318), 1u);
  EXPECT_EQ(Spell_C_GetCurrentSpell(), 0);
}

}  // namespace
