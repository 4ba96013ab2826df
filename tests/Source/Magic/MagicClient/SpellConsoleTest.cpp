// The spell console commands run through the console, with the messages they send byte for byte,
// and the targeting script functions called from Lua.
#include "Ui/CGPetInfo.h"
#include "SpellCastFixture.h"

#include "../../ConsoleCapture.h"
#include "Console/ConsoleCommand.h"
#include "Magic/MagicClient/SpellConsole.h"

#include "world/SpellTargets.h"

using namespace spellcast;

namespace {

constexpr int32_t FIREBALL  = 133;   // instant, no targets wanted
constexpr int32_t FROSTBOLT = 116;
constexpr int32_t BOLT_2    = 117;   // a second row of the same name: never found by name
constexpr int32_t AT_UNIT   = 300;   // wants a unit, 0..30 yards
constexpr int32_t UNIT_TEXT = 301;   // wants a unit and a text

// Expected bytes are the message number followed by each word in the order given, so Msg(41, {133,
// 2}) is U32(41), U32(133), U32(2) joined. An empty list would give the bare number.
Bytes Msg(uint32_t id, std::initializer_list<uint32_t> words) {
  Bytes out = U32(id);
  for (uint32_t w : words)
    out = Cat({out, U32(w)});
  return out;
}

// Each test starts with its own small spell and skill tables and the commands registered, then
// drives them through Run and compares what was sent and printed.
class SpellConsoleTest : public SpellCastTest {
protected:
  void SetUp() override {
    SpellCastTest::SetUp();
    // Returns a function that fills one spell row. It keeps only the pointer to the name, which is
    // enough because the callers pass string literals. The wants bits go into AttributesExB:
    // 0x0002 asks for a unit and 0x2000 for a text, so 0x2002 asks for both.
    auto named = [](const char* name, int64_t wants = 0) {
      return [name, wants](DbcRow& r) { r.String("Name", 0, name).Int("AttributesExB", wants).Int("RangeIndex", RANGE_30); };
    };
    Spells({{FIREBALL, named("Fireball")},
            {FROSTBOLT, named("Frostbolt")},
            {BOLT_2, named("FROSTBOLT")},
            {AT_UNIT, named("Touch", 0x0002)},
            {UNIT_TEXT, named("Whisper", 0x2002)}});
    // Row order matters here, since setskill takes the first row whose name begins with the typed
    // text, ignoring case. "her" fits both Herbalism and Herbs of old and gives 182, while "HERBS"
    // fits only the second and gives 186.
    DbcWriter skills = Writer("SkillLine.dbc");
    skills.AddRow().Int("ID", 0).String("Name", 0, "Mining Zero");   // found first, but id 0
    skills.AddRow().Int("ID", 182).String("Name", 0, "Herbalism");
    skills.AddRow().Int("ID", 186).String("Name", 0, "Herbs of old");
    skills.AddRow().Int("ID", 164).String("Name", 0, "Blacksmithing");
    PutTable("SkillLine.dbc", &g_skillLineDB, skills);
    Spell_C_RegisterConsoleCommands();
    // Drops what the set-up itself journaled, so that a test counts only its own events.
    s_journal.clear();
  }
  void TearDown() override {
    Spell_C_UnregisterConsoleCommands();
    SpellCastTest::TearDown();
  }
  // Clears the sent messages and the console first, so the checks after it see the result of this
  // one line. The journal is left alone: a test that counts events has to clear s_journal itself.
  void Run(const char* line) {
    s_sent.clear();
    console.Clear();
    ConsoleCommandExecute(line, 0);
  }

  ConsoleCapture console;
};

TEST_F(SpellConsoleTest, TheCommandsAreRegisteredWithTheirHelpAndCategories) {
  struct Row {
    const char* name;
    uint32_t    category;
    const char* help;
  };
  const Row rows[] = {
      {"cast", CATEGORY_GAME, "Cast spell <spellname"},
      {"learn", CATEGORY_DEBUG, "Learn a spell (or -1 for all spells)"},
      {"cooldown", CATEGORY_DEBUG, "Toggle cooldowns"},
      {"cooldownPet", CATEGORY_DEBUG, "Toggle cooldowns for your pet"},
      {"useskill", CATEGORY_DEBUG, "Simulate usage of a spell without actually casting, to test skill rank-ups"},
      {"setskill", CATEGORY_DEBUG, "Set skill to a specific level"},
      {"cancelaura", CATEGORY_GAME, "Cancel an aura given the aura's index (not spell ID)"},
      {"spellstring", CATEGORY_GAME, "specify a spell string. Eventually there will be an editbox."},
  };
  for (const Row& row : rows) {
    // The lookup must succeed before the fields are read, hence the ASSERT that ends the test on
    // null.
    CONSOLECOMMAND* c = ConsoleCommandFind(row.name);
    ASSERT_NE(c, nullptr) << row.name;
    EXPECT_EQ(c->m_category, row.category) << row.name;
    EXPECT_STREQ(c->m_helpText, row.help) << row.name;
    // Calls the handler directly with empty arguments. The answer is 1 even for commands that can
    // do nothing without an argument, such as setskill.
    EXPECT_EQ(c->m_handler(row.name, ""), 1) << row.name << " answers handled";
  }
  Spell_C_UnregisterConsoleCommands();
  for (const Row& row : rows)
    EXPECT_EQ(ConsoleCommandFind(row.name), nullptr) << row.name;
  // Registered again because TearDown unregisters the commands once more.
  Spell_C_RegisterConsoleCommands();
}

TEST_F(SpellConsoleTest, CommandsSendTheirMessages) {
  // cooldownPet takes its GUID from here: the same message 40 carries the player's GUID for
  // cooldown and UNIT_B for the pet.
  CGPetInfo::SetPet(0, UNIT_B);
  struct Row {
    const char* line;
    Bytes       sent;       // empty: nothing
    const char* printed;    // null: nothing
  };
  // Arguments may travel in another order than typed: "setskill 150 her" has the level first, but
  // message 457 carries the skill 182 and then 150. Numbers go out as unsigned words, so
  // cancelaura -2 is sent as 4294967294, and text that is no number, as in "cancelaura x", becomes
  // 0.
  const Row rows[] = {
      {"learn 12345", Msg(16, {12345}), nullptr},
      {"learn all", {}, "meh."},
      {"learn ALL", {}, "meh."},
      {"learn frostbolt", Msg(16, {FROSTBOLT}), nullptr},
      {"learn -1", {}, "Unknown Spell '-1'"},
      {"learn 0", {}, nullptr},
      {"learn", {}, "Unknown Spell ''"},
      {"cooldown", Cat({U32(40), U32(Lo(PLAYER)), U32(Hi(PLAYER))}), nullptr},
      {"cooldownPet", Cat({U32(40), U32(Lo(UNIT_B)), U32(Hi(UNIT_B))}), nullptr},
      {"useskill Fireball 5", Msg(41, {FIREBALL, 5}), nullptr},
      {"useskill 133 2", Msg(41, {133, 2}), nullptr},
      {"useskill 133", Msg(41, {133, 0}), nullptr},
      {"useskill Fireballx", Msg(41, {FIREBALL, 0}), nullptr},
      {"useskill Fireball", {}, "Unknown spell Fireball"},   // the name loses its last letter
      {"useskill", {}, "Unknown spell "},
      {"useskill F", {}, "Unknown spell F"},
      {"setskill 150 her", Msg(457, {182, 150}), nullptr},
      {"setskill 150 HERBS", Msg(457, {186, 150}), nullptr},
      {"setskill 7 Black", Msg(457, {164, 7}), nullptr},
      {"setskill 150 Mining", {}, SPELL_SETSKILL_USAGE},   // the first row so named has id 0
      {"setskill 150 Cooking", {}, SPELL_SETSKILL_USAGE},
      {"setskill 150", {}, SPELL_SETSKILL_USAGE},
      {"setskill Herbalism", {}, SPELL_SETSKILL_USAGE},
      {"cancelaura 3", Msg(297, {3}), nullptr},
      {"cancelaura -2", Msg(297, {(uint32_t)-2}), nullptr},
      {"cancelaura x", Msg(297, {0}), nullptr},
  };
  for (const Row& row : rows) {
    Run(row.line);
    if (row.sent.empty()) {
      EXPECT_TRUE(s_sent.empty()) << row.line;
    } else {
      // Exactly one message is required, so a command that sent its message twice would fail here
      // too.
      ASSERT_EQ(s_sent.size(), 1u) << row.line;
      EXPECT_EQ(Sent(0), row.sent) << row.line;
    }
    // A null entry demands a silent console. Lines()[0] in that failure text is evaluated only
    // when the check has failed, and then at least one line exists.
    if (row.printed)
      EXPECT_EQ(console.Count(row.printed), 1u) << row.line;
    else
      EXPECT_TRUE(console.Lines().empty()) << row.line << ": " << console.Lines()[0].text;
  }
  // The pet is set through a static call, so it is put back here and does not carry over to the
  // next test.
  CGPetInfo::SetPet(0, 0);
}

TEST_F(SpellConsoleTest, CastByNameAndCastNone) {
  Run("cast fireball");
  ASSERT_EQ(s_sent.size(), 1u);
  EXPECT_EQ(Sent(0), CastMessage(FIREBALL));

  // The cast just sent would otherwise still be in progress when the next command runs.
  Spell_C_ResetCastingState();
  Run("cast Nothing");
  EXPECT_TRUE(s_sent.empty());
  EXPECT_EQ(console.Count("Unknown Spell 'Nothing'"), 1u);

  // "none" leaves targeting and reports the failure of the player's cast.
  CGGameUI::ClearTarget(false);
  Run("cast Touch");
  ASSERT_EQ(Spell_C_GetTargetingSpell(), AT_UNIT);
  // Entering targeting may journal events of its own; clearing here ties the single 317 below to
  // "cast NONE".
  s_journal.clear();
  Run("cast NONE");
  EXPECT_FALSE(Spell_C_IsTargeting());
  EXPECT_EQ(Events(317), 1u) << "SPELLCAST_FAILED";
  EXPECT_TRUE(s_sent.empty());
  // While idle it sends nothing either.
  Run("cast none");
  EXPECT_TRUE(s_sent.empty());
}

TEST_F(SpellConsoleTest, SpellStringFillsTheTextTargetAndKeepsWaitingForTheUnit) {
  ASSERT_NE(Unit(UNIT_A, FACTION_FRIENDLY), nullptr);
  CGGameUI::ClearTarget(false);
  Run("cast Whisper");
  // Both needs are open at the start: 0x2000 for the text and 0x0002 for the unit. The cast is
  // sent only when neither is left.
  ASSERT_EQ(Spell_C_GetTargetingFlags() & 0x2002, 0x2002);

  Run("spellstring hello there");
  EXPECT_TRUE(s_sent.empty()) << "the unit is still wanted";
  EXPECT_EQ(Spell_C_GetTargetingFlags() & 0x2000, 0) << "the text is filled";
  EXPECT_TRUE(Spell_C_IsTargeting());
  EXPECT_STREQ(Spell_C_GetSpellString(), "") << "the text went to the cast";

  // The unit was the last thing wanted, so offering it sends the cast at once.
  ASSERT_TRUE(Spell_C_TargetObject(ClntObjMgrGetObjectPtr(UNIT_A)));
  ASSERT_EQ(s_sent.size(), 1u);
  Bytes                       sent = Sent(0);
  testpeer::Reader            in(sent);
  testpeer::spell::TargetPart part;
  EXPECT_EQ(in.U32(), testpeer::spell::CAST_SPELL);
  EXPECT_EQ(in.U32(), (uint32_t)UNIT_TEXT);
  ASSERT_TRUE(testpeer::spell::ReadTargetPart(in, &part));
  EXPECT_TRUE(in.AtEnd());
  // The pending flags had already lost 0x2000, yet the message carries 0x2002: its flags tell
  // which targets were filled, not which are still missing.
  EXPECT_EQ(part.flags, 0x2002);
  EXPECT_EQ(part.unit, UNIT_A);
  EXPECT_EQ(part.Text(), "hello there");

  // Outside targeting the text waits for the next spell; an empty text changes nothing.
  Spell_C_ResetCastingState();
  Run("spellstring later");
  Run("spellstring");
  EXPECT_STREQ(Spell_C_GetSpellString(), "later");
  // The command ignores an empty text, so the stored one is cleared through the setter, to keep it
  // out of a later test's cast.
  Spell_C_SetSpellString("");
}

TEST_F(SpellConsoleTest, ScriptFunctions) {
  Spell_C_RegisterScriptFunctions();
  // The handler puts the script error into the global "failed", which is where Eval reads it from.
  FrameScript_ExecuteString("_ERRORMESSAGE = function(message) failed = message end", "handler");
  // The value of the call as text ("nil", a number), or "error: " and the script error.
  auto Eval = [](const char* expression) {
    // Both globals are cleared first, or a result or error left by an earlier call could be taken
    // for this one's.
    FrameScript_ClearGlobal("failed");
    FrameScript_ClearGlobal("result");
    const char* text  = nullptr;
    int         value = 0;
    // Runs "result = <expression>" and reads the global back. A call that returns nothing assigns
    // nil, so it cannot be told from one that returns nil.
    if (!FrameScript_ExecuteString((std::string("result = ") + expression).c_str(), "test"))
      return std::string("error: ") + (FrameScript_GetGlobalString("failed", &text) && text ? text : "");
    if (FrameScript_GetGlobalInt("result", &value))
      return std::to_string(value);
    return std::string("nil");
  };
  EXPECT_EQ(Eval("SpellIsTargeting()"), "nil");
  EXPECT_EQ(Eval("SpellStopTargeting()"), "nil");
  EXPECT_EQ(Eval("SpellCanTargetUnit('target')"), "nil") << "no target";
  EXPECT_NE(Eval("SpellCanTargetUnit(5)").find("Usage: SpellCanTargetUnit(\"unit\")"), std::string::npos);
  EXPECT_NE(Eval("SpellTargetUnit()").find("Usage: SpellTargetUnit(\"unit\")"), std::string::npos);

  CGGameUI::ClearTarget(false);
  // With no target selected, a spell that wants a unit goes into targeting instead of being sent,
  // which is the state the next calls need.
  ASSERT_TRUE(Spell_C_CastSpell(AT_UNIT, nullptr));
  EXPECT_EQ(Eval("SpellIsTargeting()"), "1");
  EXPECT_EQ(Eval("SpellCanTargetUnit('player')"), "1");
  EXPECT_EQ(Eval("SpellCanTargetUnit('target')"), "nil");
  EXPECT_EQ(Eval("SpellTargetUnit('target')"), "nil") << "nothing offered";
  EXPECT_TRUE(s_sent.empty());
  // SpellTargetUnit gives "nil" whether or not the unit was taken; only the sent message shows the
  // difference from the 'target' call above.
  EXPECT_EQ(Eval("SpellTargetUnit('player')"), "nil");
  ASSERT_EQ(s_sent.size(), 1u) << "the player was offered and the cast sent";
  EXPECT_FALSE(Spell_C_IsTargeting());

  Spell_C_ResetCastingState();
  ASSERT_TRUE(Spell_C_CastSpell(AT_UNIT, nullptr));
  // Answers 1 because there was targeting to stop; the same call while idle gave nil above.
  EXPECT_EQ(Eval("SpellStopTargeting()"), "1");
  EXPECT_FALSE(Spell_C_IsTargeting());
  Spell_C_UnregisterScriptFunctions();
  // Once unregistered, the name is an undefined global, and calling it is a Lua error that Eval
  // returns with its "error: " prefix.
  EXPECT_NE(Eval("SpellIsTargeting()").find("error"), std::string::npos);
}

}  // namespace
