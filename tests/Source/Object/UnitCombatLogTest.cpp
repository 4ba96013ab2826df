// The combat log: the key tables and their argument orders through the real line builders, the
// range filters by affiliation, the event lines, the user's log file and the debug mode's lines
// and summary. Every key text the tests set echoes its arguments, so the order is checked too.
#include "PlayerFixture.h"

#include "Console/ConsoleVar.h"
#include "Object/CreatureStats.h"
#include "Object/NameCache.h"
#include "Object/ObjectClient/UnitCombatLog.h"
#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Os/Time.h"
#include "tests/Source/Ui/PartyTestSlots.h"
#include "world/CombatMsgBuilder.h"
#include "YLog.h"

#include <cstring>
#include <fstream>
#include <sstream>

using namespace unittest;
namespace cb = testpeer::combat;

namespace {

constexpr uint64_t UNIT_C = 0xF130000300000003ull;   // the party member
constexpr uint64_t UNIT_D = 0xF130000300000004ull;   // a second enemy
constexpr uint64_t ITEM_X = 0x4000000000000900ull;

// What sets these spells apart is the Effect and Attributes columns WriteLogTables gives each row,
// not the number here. A new id needs a row there as well.
enum : uint32_t { FIREBALL = 100, SHIELD = 101, STRIKE = 102, TEACH = 103, HIDDEN = 104, BLINK = 105 };

// Fixture for tests that drive the combat log and read its result back as text. SetUp readies the
// script strings, the log directory, the tables and the creature names. A test then calls World to
// create the units, Text to set the key texts it expects, and OneLine, Lines or FileText to see
// what came out.
class UnitCombatLogTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The scripts come up first because Text stores its strings through them. The ASSERT ends
    // SetUp on failure, and the test body then does not run.
    ASSERT_EQ(FrameScript_Initialize(), 1);
    // Sends the log files into the directory that FileText reads from.
    YLogSetDirectory(m_dir.Path().c_str());
    UnitCombatInitialize();
    WriteLogTables();
    // The party slots are cleared before and after each test, since World fills them with UNIT_C
    // and a slot left over would change the affiliations of the next test.
    PartyTestClear();
    Name(501, "wolf");   // lower case: the debug lines capitalise it
    Name(502, "Pet");
    Name(503, "Ally");
    Name(504, "Bear");
  }
  void TearDown() override {
    // A test that stops on a failed ASSERT between the two toggles leaves file writing on. It is
    // switched off here while the combat log, the scripts and the log directory are still set up.
    if (CombatLogFileWriteOn())
      CombatLogSetFileWrite(0);
    UnitCombatShutdown();
    PartyTestClear();
    FrameScript_Destroy();
    YLogSetDirectory("");
    PlayerTest::TearDown();
  }

  // Fills the four tables with the least the tests need. Among the spells, Attributes 0x10 turns
  // STRIKE's cast line into the "perform" text, 0x80 keeps HIDDEN out of the log, and effect 36
  // makes TEACH print the teaching line. Absent rows matter too: school 7, faction 71 and
  // enchantment 55 are used by tests that expect silence or an "unknown" name, so adding those ids
  // would break them.
  void WriteLogTables() {
    DbcWriter spells = Writer("Spell.dbc");
    spells.AddRow().Int("ID", FIREBALL).Int("Effect", 0, 2).String("Name", 0, "Fireball");
    spells.AddRow().Int("ID", SHIELD).Int("Effect", 0, 6).String("Name", 0, "Shield");
    spells.AddRow().Int("ID", STRIKE).Int("Attributes", 0x10).Int("Effect", 0, 2).String("Name", 0, "Strike");
    spells.AddRow().Int("ID", TEACH).Int("Effect", 0, 36).String("Name", 0, "Lesson");
    spells.AddRow().Int("ID", HIDDEN).Int("Attributes", 0x80).Int("Effect", 0, 6).String("Name", 0, "Secret");
    spells.AddRow().Int("ID", BLINK).Int("Effect", 0, 5).String("Name", 0, "Blink");
    PutTable("Spell.dbc", &g_spellDB, spells);
    DbcWriter schools = Writer("Resistances.dbc");
    schools.AddRow().Int("ID", 0).String("Name", 0, "Physical");
    schools.AddRow().Int("ID", 2).String("Name", 0, "Fire");
    PutTable("Resistances.dbc", &g_resistancesDB, schools);
    DbcWriter factions = Writer("Faction.dbc");
    factions.AddRow().Int("ID", 1).Int("reputationIndex", -1);
    factions.AddRow().Int("ID", 20).Int("reputationIndex", -1);
    factions.AddRow().Int("ID", 70).Int("reputationIndex", 3).String("Name", 0, "Guild of Smiths");
    PutTable("Faction.dbc", &g_factionDB, factions);
    DbcWriter enchants = Writer("SpellItemEnchantment.dbc");
    enchants.AddRow().Int("ID", 9).String("Name", 0, "Sharp");
    PutTable("SpellItemEnchantment.dbc", &g_spellItemEnchantmentDB, enchants);
  }
  // Stores a creature record holding just a name under the entry id. World puts the same id in
  // OBJECT_FIELD_ENTRY of a unit, which is how the log gets from unit 501 to "wolf".
  static void Name(int32_t entry, const char* name) {
    CreatureStats_C stats;
    stats.m_names.Set(0, name);
    g_creatureCache.StoreRecord(stats, entry);
  }
  // Sets the text a line builder finds under the key. A key without a text still produces a chat
  // line with a warning or an error, so a "<0 lines>" result means the event itself was dropped
  // and not that its text was forgotten.
  static void Text(const char* key, const char* text) { FrameScript_SetGlobalString(key, text); }

  // The active player at the origin, named "Hero"; the pet, the party member and two enemies.
  CGPlayer_C* World(float enemyDistance = 3.0f) {
    // A guid takes two 32-bit fields, the low half first. Naming UNIT_B as the summon is what
    // makes CombatLogAffiliation report it as the pet.
    CGPlayer_C* player = Active({{6 + UF_SUMMON, Lo(UNIT_B)}, {6 + UF_SUMMON + 1, Hi(UNIT_B)}});
    // The player's name comes from the name cache, keyed by guid, while the other units get theirs
    // from the creature cache by entry.
    NameCache   name;
    name.m_guid = PLAYER;
    strcpy(name.m_name, "Hero");
    g_nameCache.StoreRecord(name, PLAYER);
    CreateUnit(UNIT_A, 1, {{OBJECT_FIELD_ENTRY, 501}});
    CreateUnit(UNIT_B, 1, {{OBJECT_FIELD_ENTRY, 502}});
    CreateUnit(UNIT_C, 1, {{OBJECT_FIELD_ENTRY, 503}});
    CreateUnit(UNIT_D, 1, {{OBJECT_FIELD_ENTRY, 504}});
    PartyTestSlots({UNIT_C});
    Place(PLAYER, 0, 0);
    Place(UNIT_A, 0, enemyDistance);
    Place(UNIT_B, 1, 0);
    // The party member stands exactly on the player because its default range is very short:
    // RangeByAffiliation shows that at distance 1 its events are already dropped.
    Place(UNIT_C, 0, 0);
    Place(UNIT_D, 0, 4);
    // Forgets whatever creating and placing the units recorded, so that the first OneLine of a
    // test counts just the lines of the test's own calls.
    s_journal.clear();
    return player;
  }
  // Finds a unit by guid without checking the result, so it is meant for units World has already
  // created.
  static CGUnit_C* Unit(uint64_t guid) { return static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(guid)); }
  // Writes the position straight into the movement data, with no movement message. All units share
  // z 0, and with the player at the origin a unit placed at (0, y) is at distance y.
  static void Place(uint64_t guid, float x, float y) { Unit(guid)->m_movement.m_position = NQuillan::C3Vector(x, y, 0.0f); }

  // The chat lines since the journal was cleared, as "type:text".
  static std::vector<std::string> Lines() {
    std::vector<std::string> out;
    const std::string        head = "CGChatFrame::AddChatMessage(";
    for (const std::string& call : s_journal) {
      // compare gives 0 when the entry starts with the head, so any other recorded call is skipped
      // here.
      if (call.compare(0, head.size(), head))
        continue;
      // Takes the first comma, space and quote after the type, so the same characters inside the
      // text do not cut it short. The text starts 3 characters after the comma, and the closing
      // quote and bracket are left off. For a 38-character entry with type 25 and text abc, the
      // comma is at 30, the text starts at 33 and its length is 38 - 30 - 5 = 3, giving "25:abc".
      size_t comma = call.find(", \"");
      out.push_back(call.substr(head.size(), comma - head.size()) + ":" +
                    call.substr(comma + 3, call.size() - comma - 5));
    }
    return out;
  }
  // Returns the single chat line and empties the whole journal, so the next call sees just what
  // happened after this one. With no line or several it returns the count, such as "<0 lines>",
  // which tests compare against to prove silence and which reads well in a failure message.
  static std::string OneLine() {
    std::vector<std::string> lines = Lines();
    s_journal.clear();
    return lines.size() == 1 ? lines[0] : "<" + std::to_string(lines.size()) + " lines>";
  }

  // Builds an attack record with one damage entry. The damage goes into the round total and into
  // the entry, both as float and as integer, so the places agree. The absorbed part is stored
  // beside the damage and not taken off it: damage 9 with 4 absorbed prints as 9 and 4. Fields not
  // set here stay zero.
  static UNITCOMBATRECORD Round(uint64_t attacker, uint64_t victim, uint32_t flags, uint32_t state, uint32_t damage,
                                uint32_t absorbed = 0) {
    UNITCOMBATRECORD r = {};
    r.round.attacker = attacker, r.round.victim = victim, r.round.hitFlags = flags, r.round.victimState = state;
    r.round.totalDamage = damage;
    r.entryCount = r.sentEntries = 1;
    r.entries[0] = {0, (float)damage, damage, absorbed};
    return r;
  }
  // Builds a spell record whose flags pick the kind of line. SHIELD with 0x2 gives a heal and with
  // 0x400 a dispel, FIREBALL with 0x100 counts as periodic, and 0x200 gives the terse line. The
  // amount goes into values 1 and 3, value 2 stays zero, and the absorbed amount is last.
  static UNITCOMBATLOG SpellLog(uint64_t caster, uint64_t target, uint32_t flags, uint32_t spell, uint32_t damage,
                                uint32_t absorbed = 0) {
    UNITCOMBATLOG r = {};
    r.msgId = 29, r.flags = flags, r.attacker = caster, r.victim = target;
    r.values[0] = spell, r.values[1] = damage, r.values[3] = damage, r.values[4] = absorbed;
    r.valueCount = 5;
    return r;
  }
  // Opens the file in binary so the carriage returns the summary checks look for come through
  // unchanged. A file that cannot be opened yields an empty text, which then fails the caller's
  // search.
  std::string FileText(const char* name) {
    std::ifstream     in(m_dir.File(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

// ---- key tables ----------------------------------------------------------------------------------------------
TEST_F(UnitCombatLogTest, KeyTableCellsAndPatterns) {
  // The affiliations are 0 for the player, 1 the pet, 2 the party and 3 others. The pattern says
  // which names a line takes: 1 the attacker's, 2 the victim's, 3 both, and -1 means there is no
  // line. The HEALED cells give 3 even where the player is on one side, although the heal lines
  // checked in the next test leave the player's name out.
  struct ROW {
    uint32_t    family, attacker, victim;
    const char* key;
    int         pattern;
  } rows[] = {
      {CLF_COMBATHIT, 0, 3, "COMBATHITSELFOTHER", 2},
      {CLF_COMBATHIT, 3, 0, "COMBATHITOTHERSELF", 1},
      {CLF_COMBATHIT, 1, 3, "COMBATHITOTHEROTHER", 3},
      {CLF_COMBATHIT, 3, 1, "COMBATHITOTHEROTHER", 3},
      {CLF_COMBATHIT, 2, 3, "COMBATHITOTHEROTHER", 3},
      {CLF_COMBATHIT, 0, 0, "", -1},
      {CLF_COMBATHIT, 0, 1, "", -1},
      {CLF_COMBATHIT, 1, 0, "", -1},
      {CLF_COMBATHIT, 2, 2, "", -1},
      {CLF_MISSED, 1, 3, "MISSEDPETOTHER", 3},
      {CLF_MISSED, 3, 1, "MISSEDOTHERPET", 3},
      {CLF_MISSED, 3, 2, "MISSEDOTHERPARTY", 3},
      {CLF_MISSED, 3, 3, "MISSEDOTHEROTHER", 3},
      {CLF_SPELLMISS, 3, 1, "SPELLMISSOTHERPET", 1},
      {CLF_SPELLMISS, 3, 2, "SPELLMISSOTHEROTHER", 3},
      {CLF_SPELLDODGED, 3, 1, "SPELLDODGEDOTHERPET", 1},
      {CLF_SPELLBLOCKED, 3, 1, "SPELLBLOCKEDOTHEROTHER", 3},
      {CLF_SPELLBLOCKED, 1, 3, "SPELLBLOCKEDOTHEROTHER", 3},
      {CLF_SPELLPARRIED, 3, 0, "SPELLPARRIEDOTHEROTHER", 3},
      {CLF_SPELLPARRIED, 1, 3, "SPELLPARRIEDPETOTHER", 3},
      {CLF_SPELLPARRIED, 3, 1, "SPELLPARRIEDOTHEROTHER", 3},
      {CLF_SPELLIMMUNE, 0, 3, "SPELLIMMUNESELFOTHER", 2},
      {CLF_VSPARRY, 3, 1, "VSPARRYOTHEROTHER", 3},
      {CLF_SPELLLOGABSORB, 0, 3, "SPELLLOGABSORBSELFOTHER", 2},
      {CLF_HEALED, 0, 0, "HEALEDSELFSELF", 3},
      {CLF_HEALED, 0, 2, "HEALEDSELFOTHER", 3},
      {CLF_HEALED, 1, 0, "HEALEDOTHERSELF", 3},
      {CLF_HEALED, 2, 1, "HEALEDOTHEROTHER", 3},
      {CLF_DISPELLED, 3, 0, "DISPELLEDOTHERSELF", 1},
  };
  for (const ROW& r : rows) {
    char key[COMBATLOG_KEY_CHARS];
    // A cell without a line must return -1 and also leave an empty string in the buffer, as the
    // next check compares it.
    EXPECT_EQ(CombatLogKey(r.family, r.attacker, r.victim, key, sizeof key), r.pattern) << r.key;
    EXPECT_STREQ(key, r.key) << r.family << " " << r.attacker << "," << r.victim;
  }
  // Every family: the charmer's rows and columns are empty, and an OTHEROTHER key takes both names.
  for (uint32_t f = 0; f < CLF_NUMFAMILIES; ++f)
    for (uint32_t a = 0; a < AFFILIATION_NUMAFFILIATIONS; ++a)
      for (uint32_t v = 0; v < AFFILIATION_NUMAFFILIATIONS; ++v) {
        // The buffer is not initialised, and the search for OTHEROTHER below reads it even after a
        // -1. This relies on CombatLogKey writing a terminated string for empty cells too.
        char key[COMBATLOG_KEY_CHARS];
        int  pattern = CombatLogKey(f, a, v, key, sizeof key);
        if (a == AFFILIATION_CHARMER || v == AFFILIATION_CHARMER) {
          EXPECT_EQ(pattern, -1) << f;
        }
        if (strstr(key, "OTHEROTHER")) {
          EXPECT_EQ(pattern, 3) << key;
        }
      }
}

// The cells run through the real builders; each text echoes its arguments.
TEST_F(UnitCombatLogTest, KeyCellsFormatTheirArgumentsInOrder) {
  World();
  Text("SPELLPARRIEDOTHEROTHER", "PARRIED[%s|%s|%s]");
  Text("SPELLDODGEDOTHERPET", "DODGEDPET[%s|%s]");
  Text("SPELLBLOCKEDOTHEROTHER", "BLOCKED[%s|%s|%s]");
  Text("SPELLIMMUNESELFOTHER", "IMMUNE[%s|%s]");
  Text("MISSEDOTHERSELF", "MISSED[%s]");
  Text("COMBATHITSELFOTHER", "HIT[%s|%d|%d]");
  Text("COMBATHITABSORBOTHEROTHER", "HITABSORB[%s|%s|%d|%d]");
  Text("VSDODGEOTHERSELF", "DODGE[%s]");
  Text("HEALEDSELFSELF", "H0[%s|%d]");
  Text("HEALEDSELFOTHER", "H1[%s|%s|%d]");
  Text("HEALEDOTHERSELF", "H2[%s|%s|%d]");
  Text("HEALEDOTHEROTHER", "H3[%s|%s|%s|%d]");
  Text("SPELLLOGABSORBOTHEROTHER", "LOGABSORB[%s|%s|%s|%d|%d]");

  // The first argument is the miss reason: 5 dodge, 6 parry, 7 block, 8 immune. Parry has no
  // separate key for the player as victim, so this cell falls back to the OTHEROTHER text with
  // pattern 3 and the line names Hero. In this test the type before the colon follows the
  // attacker: 26 for the player, 25 for the other units.
  CombatLogSpellMiss(6, FIREBALL, UNIT_A, PLAYER);
  EXPECT_EQ(OneLine(), "25:PARRIED[wolf|Fireball|Hero]");
  // Dodge has a key for the pet, with pattern 1, so the pet is not named. Block, checked next, has
  // none and uses the OTHEROTHER text, which does name it.
  CombatLogSpellMiss(5, FIREBALL, UNIT_A, UNIT_B);
  EXPECT_EQ(OneLine(), "25:DODGEDPET[wolf|Fireball]");
  CombatLogSpellMiss(7, FIREBALL, UNIT_A, UNIT_B);
  EXPECT_EQ(OneLine(), "25:BLOCKED[wolf|Fireball|Pet]");
  CombatLogSpellMiss(8, FIREBALL, PLAYER, UNIT_A);
  EXPECT_EQ(OneLine(), "26:IMMUNE[Fireball|wolf]") << "reason 8 is immune";
  CombatLogSpellMiss(0, FIREBALL, PLAYER, UNIT_A);
  EXPECT_EQ(OneLine(), "<0 lines>") << "reason 0 makes nothing";

  UNITCOMBATRECORD miss = Round(UNIT_A, PLAYER, HITINFO_MISS, 0, 0);
  CombatLogAttackResult(&miss);
  EXPECT_EQ(OneLine(), "25:MISSED[wolf]");
  UNITCOMBATRECORD hit = Round(PLAYER, UNIT_A, 0x2, 1, 12);
  CombatLogAttackResult(&hit);
  EXPECT_EQ(OneLine(), "26:HIT[wolf|12|0]");
  UNITCOMBATRECORD absorbedCrit = Round(UNIT_D, UNIT_A, 0x2 | HITINFO_CRITICAL, 1, 9, 4);
  CombatLogAttackResult(&absorbedCrit);
  EXPECT_EQ(OneLine(), "25:HITABSORB[Bear|wolf|9|4]") << "absorbed wins over critical";
  UNITCOMBATRECORD zero = Round(PLAYER, UNIT_A, 0x2, 1, 0);
  CombatLogAttackResult(&zero);
  EXPECT_EQ(OneLine(), "<0 lines>") << "a hit for 0";
  // A dodge also carries damage 0 and still gets its line, so the rule that silences a plain hit
  // for 0 must not be applied to it.
  UNITCOMBATRECORD dodge = Round(UNIT_A, PLAYER, 0x2, VICTIMSTATE_DODGE, 0);
  CombatLogAttackResult(&dodge);
  EXPECT_EQ(OneLine(), "25:DODGE[wolf]");

  struct HEAL {
    uint64_t    caster, target;
    const char* line;
  } heals[] = {
      {PLAYER, PLAYER, "26:H0[Shield|15]"},
      {PLAYER, UNIT_A, "26:H1[Shield|wolf|15]"},
      {UNIT_A, PLAYER, "25:H2[wolf|Shield|15]"},
      {UNIT_A, UNIT_D, "25:H3[wolf|Shield|Bear|15]"},
  };
  // The four pairs cover each side being the player or not. The player's name is left out of the
  // arguments, so the first line has just the spell and the amount, and the last has caster,
  // spell, target and amount.
  for (const HEAL& h : heals) {
    UNITCOMBATLOG log = SpellLog(h.caster, h.target, 0x2, SHIELD, 15);
    CombatLogSpellLog(&log);
    EXPECT_EQ(OneLine(), h.line);
  }
  // Pattern 3 of a spell log passes the absorbed amount last: a five-conversion text is whole.
  UNITCOMBATLOG absorbed = SpellLog(UNIT_A, UNIT_D, 0, FIREBALL, 30, 6);
  // A non-zero absorbed amount selects the SPELLLOGABSORB key; SpellLines logs the same kind of
  // spell with 0 absorbed and gets SPELLLOGOTHEROTHER. The damage is shown in full, 30 and not 24.
  CombatLogSpellLog(&absorbed);
  EXPECT_EQ(OneLine(), "25:LOGABSORB[wolf|Fireball|Bear|30|6]");
}

TEST_F(UnitCombatLogTest, MissingAndMismatchedTextsWarn) {
  World();
  // No text is set for this key yet, so the hit shows up as a warning of type 28 in place of its
  // own line.
  UNITCOMBATRECORD hit = Round(PLAYER, UNIT_A, 0x2, 1, 12);
  CombatLogAttackResult(&hit);
  EXPECT_EQ(OneLine(), "28:Warning, string COMBATHITSELFOTHER not found in stringfile.");
  // A text that wants more than the line gives is shown as it stands, with the warning.
  Text("COMBATHITSELFOTHER", "%s hits for %d %d %d %s");
  CombatLogAttackResult(&hit);
  // Two lines are expected here, so Lines is used in place of OneLine. It leaves the journal as it
  // is, hence the explicit clear before the next case.
  std::vector<std::string> lines = Lines();
  // Guards the two index reads below: with another count the test stops here.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "28:Warning, string COMBATHITSELFOTHER not found in stringfile.");
  EXPECT_EQ(lines[1], "26:%s hits for %d %d %d %s");
  // Fewer conversions than arguments: the leading ones are taken.
  s_journal.clear();
  Text("COMBATHITSELFOTHER", "You hit %s.");
  CombatLogAttackResult(&hit);
  EXPECT_EQ(OneLine(), "26:You hit wolf.");
}

// ---- ranges --------------------------------------------------------------------------------------------------
TEST_F(UnitCombatLogTest, RangeByAffiliation) {
  World();
  // The rows show three rules. Between enemies it is enough that one side is near, so 39 and 100
  // is logged while 41 and 41 is not. With a party member involved its own shorter range decides,
  // and an enemy standing at 3 does not help. When the player takes part distance does not matter,
  // even 5000. The strict form drops events between enemies however near they are.
  struct ROW {
    const char* what;
    uint64_t    attacker, victim;
    float       aY, vY;   // distances placed on the y axis (the pet stays at x 1)
    bool        strict, logged;
  } rows[] = {
      {"enemy on enemy, one at 39", UNIT_A, UNIT_D, 39, 100, false, true},
      {"enemy on enemy, both at 41", UNIT_A, UNIT_D, 41, 41, false, false},
      {"strict drops enemies", UNIT_A, UNIT_D, 3, 4, true, false},
      {"party member at 0", UNIT_C, UNIT_A, 0, 3, false, true},
      {"party member at 1", UNIT_C, UNIT_A, 1, 3, false, false},
      {"enemy on a party member at 1", UNIT_A, UNIT_C, 3, 1, false, false},
      {"the player far away still logs", PLAYER, UNIT_A, 0, 5000, false, true},
  };
  for (const ROW& r : rows) {
    // The player is never moved, because the distances are measured from it. The other units keep
    // their new places from row to row, so each row sets both ends it uses.
    if (r.attacker != PLAYER)
      Place(r.attacker, 0, r.aY);
    if (r.victim != PLAYER)
      Place(r.victim, 0, r.vY);
    COMBATLOGPAIR p;
    EXPECT_EQ(CombatLogInRange(r.attacker, r.victim, r.strict, &p), r.logged) << r.what;
  }
  EXPECT_EQ(CombatLogAffiliation(UNIT_C), (uint32_t)AFFILIATION_PARTY);
  EXPECT_EQ(CombatLogAffiliation(UNIT_B), (uint32_t)AFFILIATION_PET) << "the summon without a charm";
  // The summon field still holds UNIT_B here. A filled charm field takes precedence, so UNIT_D
  // becomes the pet and UNIT_B drops to an ordinary other unit until the charm is cleared.
  Set(PLAYER, {{6 + UF_CHARM, Lo(UNIT_D)}, {6 + UF_CHARM + 1, Hi(UNIT_D)}});
  EXPECT_EQ(CombatLogAffiliation(UNIT_D), (uint32_t)AFFILIATION_PET) << "the charm wins";
  EXPECT_EQ(CombatLogAffiliation(UNIT_B), (uint32_t)AFFILIATION_OTHER);
  // Clears the charm and names UNIT_A as the one who charmed the player. The affiliation follows
  // the fields as they stand at each call, so no reset of the log is needed.
  Set(PLAYER, {{6 + UF_CHARM, 0}, {6 + UF_CHARM + 1, 0}, {6 + UF_CHARMEDBY, Lo(UNIT_A)}, {6 + UF_CHARMEDBY + 1, Hi(UNIT_A)}});
  EXPECT_EQ(CombatLogAffiliation(UNIT_A), (uint32_t)AFFILIATION_CHARMER);
  Text("COMBATHITOTHERSELF", "HIT[%s|%d|%d]");
  // Text and distance are both arranged so that the hit would print for an ordinary enemy. That
  // leaves the charmer rule as the reason for the silence checked below.
  Place(UNIT_A, 0, 1);
  UNITCOMBATRECORD charmer = Round(UNIT_A, PLAYER, 0x2, 1, 12);
  CombatLogAttackResult(&charmer);
  EXPECT_EQ(OneLine(), "<0 lines>") << "the charmer's events are never logged";
  // Without an owner nothing is logged.
  CombatLogSetPlayer(nullptr);
  EXPECT_FALSE(CombatLogInRange(UNIT_A, PLAYER, false, nullptr));
}

// ---- event lines ---------------------------------------------------------------------------------------------
TEST_F(UnitCombatLogTest, SpellLines) {
  World();
  Text("SPELLCASTGOOTHERTARGETTED", "GO[%s|%s|%s]");
  Text("SPELLCASTGOSELFTARGETTED", "SELFGO[%s|%s]");
  Text("SPELLPERFORMGOTARGETTED", "PERFORM[%s|%s|%s]");
  Text("SPELLTERSE_SELF", "TERSE[%s]");
  Text("SPELLTERSE_OTHER", "TERSE[%s|%s]");
  Text("SPELLLOGOTHEROTHER", "LOG[%s|%s|%s|%d]");
  Text("SPELLTEACHOTHERSELF", "TEACH[%s|%s]");
  Text("SPELLFAILCASTSELF", "FAIL[%s|%s]");
  Text("DISPELLEDOTHEROTHER", "D3[%s|%s|%s]");
  Text("DISPELLEDOTHERSELF", "D2[%s|%s]");
  Text("DISPELLEDSELFOTHER", "D1[%s|%s]");
  Text("AURAADDEDOTHERHARMFUL", "HARM[%s|%s]");
  Text("AURAADDEDSELFHELPFUL", "HELP[%s]");
  Text("AURAREMOVEDOTHER", "GONE[%s|%s]");

  // Arguments are spell, caster, target. The text for the player's casts is set above, so the
  // silence comes from the spell: FIREBALL has damage effect 2, while SHIELD with aura effect 6
  // prints on the same target.
  CombatLogSpellGo(FIREBALL, PLAYER, UNIT_A);
  EXPECT_EQ(OneLine(), "<0 lines>") << "the player's own damage spell";
  CombatLogSpellGo(SHIELD, PLAYER, UNIT_A);
  EXPECT_EQ(OneLine(), "26:SELFGO[Shield|wolf]") << "its aura spell on another unit";
  CombatLogSpellGo(SHIELD, UNIT_A, PLAYER);
  EXPECT_EQ(OneLine(), "<0 lines>") << "a spell cast on the player";
  CombatLogSpellGo(FIREBALL, UNIT_A, UNIT_D);
  EXPECT_EQ(OneLine(), "25:GO[wolf|Fireball|Bear]");
  // The same pair of units as the FIREBALL cast above. Attribute 0x10 alone changes the key from
  // the "cast" text to the "perform" text.
  CombatLogSpellGo(STRIKE, UNIT_A, UNIT_D);
  EXPECT_EQ(OneLine(), "25:PERFORM[wolf|Strike|Bear]");
  CombatLogSpellGo(HIDDEN, UNIT_A, UNIT_D);
  EXPECT_EQ(OneLine(), "<0 lines>");
  // A spell cast on the player normally gives no line, as SHIELD showed, but a teaching spell
  // does, and with type 29 instead of the caster's 25.
  CombatLogSpellGo(TEACH, UNIT_A, PLAYER);
  EXPECT_EQ(OneLine(), "29:TEACH[wolf|Lesson]");

  UNITCOMBATLOG terse = SpellLog(PLAYER, 0, 0x200, BLINK, 0);
  CombatLogSpellLog(&terse);
  EXPECT_EQ(OneLine(), "26:TERSE[Blink]");
  // Reuses the record with the pet as caster: the SELF text takes the spell alone, the OTHER text
  // takes the caster's name first.
  terse.attacker = UNIT_B;
  CombatLogSpellLog(&terse);
  EXPECT_EQ(OneLine(), "27:TERSE[Pet|Blink]");

  UNITCOMBATLOG periodic = SpellLog(UNIT_A, UNIT_D, 0x100, FIREBALL, 8);
  CombatLogSpellLog(&periodic);
  EXPECT_EQ(OneLine(), "<0 lines>") << "periodic effects are silent under 0";
  // The same record is logged again after the setting changes, which shows that the setting is
  // read for each event.
  CVarLookup("CombatLogPeriodicSpells")->Set("1", true, false, false);
  CombatLogSpellLog(&periodic);
  EXPECT_EQ(OneLine(), "25:LOG[wolf|Fireball|Bear|8]");

  struct DISPEL {
    uint64_t    caster, target;
    const char* line;
  } dispels[] = {
      {UNIT_A, UNIT_D, "25:D3[wolf|Shield|Bear]"},
      {UNIT_A, PLAYER, "25:D2[wolf|Shield]"},
      {PLAYER, UNIT_A, "26:D1[Shield|wolf]"},
  };
  for (const DISPEL& d : dispels) {
    UNITCOMBATLOG log = SpellLog(d.caster, d.target, 0x400, SHIELD, 0);
    CombatLogSpellLog(&log);
    EXPECT_EQ(OneLine(), d.line);
  }

  CombatLogSpellFailed(Unit(PLAYER), FIREBALL, "Out of range");
  EXPECT_EQ(OneLine(), "28:FAIL[Fireball|Out of range]");
  // A null reason is accepted and printed as an empty argument; the line itself is still made.
  CombatLogSpellFailed(Unit(PLAYER), FIREBALL, nullptr);
  EXPECT_EQ(OneLine(), "28:FAIL[Fireball|]");

  // The last argument is the aura slot and the one before it tells whether the aura was added.
  // Slot 33 lies in the harmful range, while 40 in the next check is the first slot past it and
  // counts as helpful. The added text takes the unit before the spell; the removed text takes the
  // spell first.
  CombatLogAura(Unit(UNIT_A), SHIELD, 1, 33);
  EXPECT_EQ(OneLine(), "25:HARM[wolf|Shield]") << "slots 32 to 39 are harmful";
  CombatLogAura(Unit(PLAYER), SHIELD, 1, 40);
  EXPECT_EQ(OneLine(), "26:HELP[Shield]");
  CombatLogAura(Unit(UNIT_A), SHIELD, 0, 40);
  EXPECT_EQ(OneLine(), "25:GONE[Shield|wolf]");
  CombatLogAura(Unit(UNIT_A), HIDDEN, 1, 2);
  EXPECT_EQ(OneLine(), "<0 lines>");
  // The unit's aura field reaches the log.
  SetFields(UNIT_A, {{6 + UF_AURA + 34, SHIELD}});
  EXPECT_EQ(OneLine(), "25:HARM[wolf|Shield]");
}

TEST_F(UnitCombatLogTest, DeathsExperienceKillsAndReputation) {
  World();
  Text("UNITDIESOTHER", "DIES[%s]");
  Text("UNITDIESSELF", "You die.");
  Text("COMBATLOG_XPGAIN_FIRSTPERSON", "XP[%s|%d]");
  Text("PARTYKILLOTHER", "KILL[%s|%s]");
  Text("FACTION_STANDING_INCREASED", "UP[%s|%d]");

  SetFields(UNIT_D, {{UNIT_FIELD_HEALTH, 0}});
  EXPECT_EQ(OneLine(), "25:DIES[Bear]") << "the unit's death reaches the log";
  CombatLogUnitDies(PLAYER);
  EXPECT_EQ(OneLine(), "26:You die.");

  // 449 marks the unit: its death shows as the experience line only.
  EXPECT_EQ(Deliver(449, cb::KillExperience(UNIT_A, 1, {{PLAYER, 25}})), 1);
  // The message alone prints nothing while the unit lives; its 25 points wait for the death.
  EXPECT_EQ(OneLine(), "<0 lines>");
  // Both calls together must give one line. The death text is set above, so without the waiting
  // experience this would read "25:DIES[wolf]".
  Unit(UNIT_A)->OnDeath();
  CombatLogUnitDies(UNIT_A);
  EXPECT_EQ(OneLine(), "26:XP[wolf|25]");
  // Already dead: reported at once.
  EXPECT_EQ(Deliver(449, cb::KillExperience(UNIT_A, 1, {{PLAYER, 7}})), 1);
  EXPECT_EQ(OneLine(), "26:XP[wolf|7]");
  // The amount is spent together with its line, so none is left for a later death to report.
  EXPECT_EQ(Unit(UNIT_A)->m_pendingExperience, 0u);

  CVarLookup("CombatLogPartyRange")->Set("10", true, false, false);
  EXPECT_EQ(Deliver(486, cb::PartyKill(UNIT_C, UNIT_D)), 1);
  // The text takes the victim first and the killer second, the reverse of the order in the
  // message.
  EXPECT_EQ(OneLine(), "27:KILL[Bear|Ally]");
  EXPECT_EQ(Deliver(486, cb::PartyKill(UNIT_A, UNIT_D)), 1);
  EXPECT_EQ(OneLine(), "<0 lines>") << "only party members' kills";

  CombatLogReputation(70, 250);
  EXPECT_EQ(OneLine(), "26:UP[Guild of Smiths|250]");
  // A negative change selects the DECREASED key, which has no text here. Reputation reports that
  // with its own error line of type 29, not the type 28 warning of the attack lines.
  CombatLogReputation(70, -3);
  EXPECT_EQ(OneLine(), "29:Error, cannot find string <FACTION_STANDING_DECREASED>");
  CombatLogReputation(70, 0);
  CombatLogReputation(71, 5);
  EXPECT_EQ(OneLine(), "<0 lines>") << "no change, no row";
}

TEST_F(UnitCombatLogTest, EnvironmentBreathAndEnchantmentsFromTheirMessages) {
  World();
  Text("VSENVIRONMENTALDAMAGE_2_SELF", "BURN[%d]");
  Text("VSENVIRONMENTALDAMAGE_2_OTHER", "BURN[%s|%d]");
  Text("VSENVBREATHSELF", "BREATH[%d]");
  Text("VSENVEXHAUSTIONOTHER", "TIRED[%s|%d]");
  Text("ITEMENCHANTMENTADDOTHERSELF", "ENCH[%s|%s|%s]");
  Text("ITEMENCHANTMENTREMOVESELF", "UNENCH[%s|%s]");

  // The school number becomes part of the key: 2 gives VSENVIRONMENTALDAMAGE_2_SELF. It must also
  // have a row in the Resistances table, so school 7 below ends without even a missing-text
  // warning.
  EXPECT_EQ(Deliver(493, cb::UnitValues(PLAYER, 2, 40)), 1);
  EXPECT_EQ(OneLine(), "26:BURN[40]");
  EXPECT_EQ(Deliver(493, cb::UnitValues(UNIT_B, 2, 41)), 1);
  EXPECT_EQ(OneLine(), "27:BURN[Pet|41]");
  EXPECT_EQ(Deliver(493, cb::UnitValues(UNIT_A, 2, 40)), 1);
  EXPECT_EQ(OneLine(), "<0 lines>") << "an enemy is outside the strict range";
  EXPECT_EQ(Deliver(493, cb::UnitValues(PLAYER, 7, 40)), 1);
  EXPECT_EQ(OneLine(), "<0 lines>") << "no school row";

  EXPECT_EQ(Deliver(488, cb::UnitValues(PLAYER, 1, 12)), 1);
  // Checks the first chat line and lets others follow it for the player. Lines does not empty the
  // journal, so it is cleared by hand.
  EXPECT_EQ(Lines().front(), "26:BREATH[12]");
  s_journal.clear();
  EXPECT_EQ(Deliver(488, cb::UnitValues(UNIT_B, 0, 3)), 1);
  EXPECT_EQ(OneLine(), "27:TIRED[Pet|3]");
  EXPECT_EQ(Deliver(488, cb::UnitValues(UNIT_B, 2, 3)), 1);
  EXPECT_EQ(OneLine(), "<0 lines>") << "kind 2 has no key";

  // An enchantment on an item whose record is not here waits for it and prints once.
  cachetest::Items().Hold(true);
  // The first value 0 means an enchantment added by the first unit to an item of the second; 0x1
  // in the next message means one that was removed, and there the first unit is the owner.
  EXPECT_EQ(Deliver(456, cb::Enchantment(0, UNIT_A, PLAYER, 9, 77)), 1);
  EXPECT_EQ(Deliver(456, cb::Enchantment(0x1, PLAYER, 0, 9, 77)), 1);
  EXPECT_EQ(OneLine(), "<0 lines>");
  EXPECT_EQ(CombatLogPendingEnchantments(), 2u);
  ItemStats_C blade;
  blade.m_names.Set(0, "Blade");
  cachetest::Items().Set(77, blade);
  cachetest::Items().Deliver();
  std::vector<std::string> lines = Lines();
  // The two lines come out in reverse order of arrival: the removal was queued second and prints
  // first.
  EXPECT_EQ(lines, (std::vector<std::string>{"26:UNENCH[Sharp|Blade]", "25:ENCH[wolf|Sharp|Blade]"}))
      << "the last slot first";
  EXPECT_EQ(CombatLogPendingEnchantments(), 0u);
  s_journal.clear();
  EXPECT_EQ(Deliver(456, cb::Enchantment(0x1, PLAYER, 0, 55, 77)), 1);
  EXPECT_EQ(OneLine(), "26:UNENCH[Unknown Enchantment|Blade]") << "cached now; a missing row is unknown";

  // The list is bounded: the oldest slot makes room.
  cachetest::Items().Reset();
  cachetest::Items().Hold(true);
  // Each message names a different item, 1000 upwards, and none is answered, so nothing leaves the
  // list by being printed. Three more than it can hold must still leave the count at the maximum.
  for (uint32_t i = 0; i < COMBATLOG_MAX_ENCHANTS + 3; ++i)
    Deliver(456, cb::Enchantment(0, UNIT_A, PLAYER, 9, 1000 + i));
  EXPECT_EQ(CombatLogPendingEnchantments(), COMBATLOG_MAX_ENCHANTS);
}

// ---- files -----------------------------------------------------------------------------------------------------
TEST_F(UnitCombatLogTest, FileWriteHoldsTheLinesBetweenTheToggles) {
  World();
  Text("COMBATLOGENABLED", "Combat log on.");
  Text("COMBATLOGDISABLED", "Combat log off.");
  Text("UNITDIESOTHER", "%s dies.");
  // This death comes before the first toggle and another follows the second. Both reach the chat
  // but must stay out of the file.
  CombatLogUnitDies(UNIT_D);
  ASSERT_EQ(FrameScript_ExecuteString("ToggleCombatLogFileWrite()", "test"), 1);
  CombatLogUnitDies(UNIT_A);
  CombatLogUnitDies(UNIT_D);
  ASSERT_EQ(FrameScript_ExecuteString("ToggleCombatLogFileWrite()", "test"), 1);
  CombatLogUnitDies(UNIT_D);
  // The chat shows six lines, the file should hold the middle four. Since both notices belong to
  // the file, writing has to start before the first is printed and stop after the second.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"25:Bear dies.", "29:Combat log on.", "25:wolf dies.", "25:Bear dies.",
                                               "29:Combat log off.", "25:Bear dies."}));
  const std::string file = FileText("Logs.Client/PlayerCombatLog.txt");
  std::vector<std::string> kept;
  // A text that is not found is replaced by "missing", so the comparison below shows at once which
  // one it was.
  for (const char* want : {"Combat log on.", "wolf dies.", "Bear dies.", "Combat log off."})
    kept.push_back(file.find(want) == std::string::npos ? "missing" : want);
  EXPECT_EQ(kept, (std::vector<std::string>{"Combat log on.", "wolf dies.", "Bear dies.", "Combat log off."}));
  // Searching cannot tell the deaths of Bear apart, as they read the same inside and outside the
  // toggles. The count does: two notices and two deaths make 4, and a stray line would make it 5.
  size_t lines = 0;
  for (char c : file)
    lines += c == '\n';
  EXPECT_EQ(lines, 4u) << "the notices and the lines between them\n" << file;
  EXPECT_LT(file.find("Combat log on."), file.find("wolf dies.")) << file;
  EXPECT_FALSE(CombatLogFileWriteOn());
}

TEST_F(UnitCombatLogTest, DebugModeWithoutEventsWritesASummary) {
  World();
  // The argument is reduced to on or off before it is sent: 5 goes out as 1, and no argument as 0.
  Run("playercombatlogdebug 5");
  Run("playercombatlogdebug");
  ASSERT_EQ(s_sentMessages.size(), 2u);
  EXPECT_EQ(s_sentMessages[0].id, 23u);
  EXPECT_EQ(s_sentMessages[0].body, Bytes<uint32_t>({1}));
  EXPECT_EQ(s_sentMessages[1].body, Bytes<uint32_t>({0}));
  EXPECT_FALSE(CombatLogDebugMode()) << "the command changes nothing here";
  // The mode is set directly, since the command above just sends its message and leaves the local
  // mode alone.
  CombatLogDebugSetMode(1);
  // These 500 ms pass without a combat record and do not count as fight time: the summary gives
  // 0.001 seconds, not 0.5.
  AdvanceMs(500);
  CombatLogDebugSetMode(0);
  const std::string file = FileText("PlayerCombatLog.txt");
  EXPECT_NE(file.find("Combat Summary:\r\n===============\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("Elapsed time: 0.001 seconds\r\n"), std::string::npos) << file;
  EXPECT_NE(file.find("Tallies for Your Charmer:\r\n"), std::string::npos);
}

TEST_F(UnitCombatLogTest, DebugFightGoldenSummary) {
  World();
  Text("YOU", "you");
  CombatLogDebugSetMode(1);
  // One row for each attack. The armour column goes into the debug part of the record and is
  // damage taken off on top of the damage column, so 30 and 5 make 35 gross.
  struct REC {
    uint64_t attacker, victim;
    uint32_t flags, state, damage, armour;
  } recs[] = {
      {PLAYER, UNIT_A, 0x2000 | 0x8, 1, 30, 5},          // a critical hit
      {PLAYER, UNIT_A, 0x2000 | 0x1, 0, 0, 0},           // a miss
      {UNIT_A, PLAYER, 0x2000 | 0x40000 | 0x40, 8, 0, 0},   // deflected, converted: a parry
      {UNIT_A, PLAYER, 0x2000 | 0x80, 8, 5, 1},          // deflected: a block
      {UNIT_A, UNIT_D, 0x2000, 1, 50, 9},                // between enemies: printed, not counted
      {UNIT_A, PLAYER, 0x2000 | 0x20, 4, 0, 0},          // an interrupt: counted, not printed
  };
  // Read just before the first record, which is sent without a delay, so it matches the Start Time
  // in the summary.
  const uint32_t start = OsGetTickCount();
  for (size_t i = 0; i < sizeof recs / sizeof recs[0]; ++i) {
    if (i)
      AdvanceMs(800);
    UNITCOMBATRECORD r = Round(recs[i].attacker, recs[i].victim, recs[i].flags, recs[i].state, recs[i].damage);
    // The number the printed line shows in brackets. It starts at 1, and the interrupt as the
    // sixth record is missed in the file by looking for "(6)".
    r.debug.head       = (uint32_t)i + 1;
    r.debug.middle     = recs[i].armour;
    CombatLogAttackResult(&r);
  }
  EXPECT_EQ(OneLine(), "<0 lines>") << "debug records make no chat line";
  // Time after the last record moves End Time but not the elapsed time. Six records 800 ms apart
  // span 5 * 800 = 4000 ms, which is the 4 seconds expected below and the divisor of the
  // per-second figures.
  AdvanceMs(1000);
  const uint32_t end = OsGetTickCount();
  CombatLogDebugSetMode(0);
  const std::string file = FileText("PlayerCombatLog.txt");

  for (const char* line : {"(1)You Hit (0%/0%) wolf for 30 points of Physical damage", "(2)You (0%/0%) Missed wolf",
                           "(3)The attack of Wolf on You (0%/0%,) is parried (0%/0%) by You",
                           "(4)The attack of Wolf on you (0%/0%,) is blocked (0%/0%)",
                           "(5)Wolf Hit (0%/0%) Bear for 50 points"})
    EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
  EXPECT_EQ(file.find("(6)"), std::string::npos) << "an interrupt prints nothing";

  // The hit and defence block of a group that took no part in the fight. The golden text is
  // compared byte for byte, so the spacing, the carriage returns and the order Parry, Dodge, Block
  // all count.
  auto zeros = [](const char* name) {
    std::string n = name, s;
    s += "--------------------\r\n";
    s += n + " Attempts/Hits/Misses on victim: 0/0/0\r\n" + n + " percentage hits: 0\r\n";
    s += "0/0 crits/attempts, 0.000000% crit rate\r\n";
    for (const char* kind : {"Parry", "Dodge", "Block"})
      s += n + " " + kind + " Attempts/Success/Failure: 0/0/0\r\n" + n + " Percentage " + kind + " successes: 0%\r\n";
    return s;
  };
  // The spell block with nothing in it. It serves all five groups, because the fight contains no
  // spell.
  auto spells = [](const char* name) {
    std::string n = name;
    return "Spell Info:\r\n" + n + ": 0/0 crits/attempts (suffered 0), 0.000000% crit rate\r\n" + n +
           ": Received 0 HP of healing\r\n" + n + ": 0/0/0 points of reflected/normal/total damage received\r\n" + n +
           ": Provided 0 HP of healing\r\n" + n + ": 0/0/0 points of reflected/normal/total damage given\r\n" + n +
           ": Total spell damage reduced by self/victim: 0/0\r\n" + n + ": percent damage reduced: 0\r\n";
  };
  auto noDamage = [](const char* name) {
    return std::string("Tallies for ") + name + ":\r\n" +
           "  Total damage reduced by the armor of victim: 0 (0 per second)\r\n" +
           "  Gross damage suffered by victim: 0 (0 per second)\r\n" +
           "  Net damage suffered by victim: 0 (0 per second)\r\n" + "  Percent damage reduction: 0\r\n";
  };
  // One unbroken text, so the order of the blocks is checked as well. The armour rate goes to the
  // nearest half while the other two are cut after one decimal: 1.25 shows as 1.5 for your armour
  // but as 1.2 for the enemy's net damage. The percentages are cut too: 5 of 35 is 14.28 and
  // prints 14, 1 of 6 is 16.67 and prints 16.
  std::string golden = "Combat Summary:\r\n===============\r\nStart Time: " + std::to_string(start) +
                       "\r\nEnd Time  : " + std::to_string(end) + "\r\nElapsed time: 4 seconds\r\n";
  // You: 30 net + 5 armour over 4 s: 1.25 rounds up to 1.5, 8.75 to 8.7, 7.5 stays.
  golden += "Tallies for You:\r\n  Total damage reduced by the armor of victim: 5 (1.5 per second)\r\n"
            "  Gross damage suffered by victim: 35 (8.7 per second)\r\n"
            "  Net damage suffered by victim: 30 (7.5 per second)\r\n  Percent damage reduction: 14\r\n";
  golden += noDamage("Your Pet") + noDamage("Party Members");
  // Enemy: 5 net + 1 armour: 0.25 is half of 0.5 and rounds up to 0.5.
  golden += "Tallies for Enemy:\r\n  Total damage reduced by the armor of victim: 1 (0.5 per second)\r\n"
            "  Gross damage suffered by victim: 6 (1.5 per second)\r\n"
            "  Net damage suffered by victim: 5 (1.2 per second)\r\n  Percent damage reduction: 16\r\n";
  golden += noDamage("Your Charmer");
  // Your two attempts are the critical hit and the miss. The crit rate is taken over attempts, 1
  // of 2, and not over hits, which would give 100%. The parry and the block are your successes
  // against records 3 and 4.
  golden += "--------------------\r\nYou Attempts/Hits/Misses on victim: 2/1/1\r\nYou percentage hits: 50\r\n"
            "1/2 crits/attempts, 50.000000% crit rate\r\n"
            "You Parry Attempts/Success/Failure: 1/1/0\r\nYou Percentage Parry successes: 100%\r\n"
            "You Dodge Attempts/Success/Failure: 1/0/1\r\nYou Percentage Dodge successes: 0%\r\n"
            "You Block Attempts/Success/Failure: 1/1/0\r\nYou Percentage Block successes: 100%\r\n";
  // The groups come in the same order as in the tallies above: You, Your Pet, Party Members,
  // Enemy, Your Charmer.
  golden += spells("You") + zeros("Your Pet") + spells("Your Pet") + zeros("Party Members") + spells("Party Members");
  // The three attempts are records 3, 4 and 6; parried, blocked or interrupted, they all count as
  // hits because none is a miss. Record 5, enemy against enemy, is left out here and in the
  // tallies, where its 50 damage and 9 armour would stand out against the 5 and 1.
  golden += "--------------------\r\nEnemy Attempts/Hits/Misses on victim: 3/3/0\r\nEnemy percentage hits: 100\r\n"
            "0/3 crits/attempts, 0.000000% crit rate\r\n"
            "Enemy Parry Attempts/Success/Failure: 0/0/0\r\nEnemy Percentage Parry successes: 0%\r\n"
            "Enemy Dodge Attempts/Success/Failure: 0/0/0\r\nEnemy Percentage Dodge successes: 0%\r\n"
            "Enemy Block Attempts/Success/Failure: 0/0/0\r\nEnemy Percentage Block successes: 0%\r\n";
  golden += spells("Enemy") + zeros("Your Charmer") + spells("Your Charmer") + "===============\r\n";
  EXPECT_NE(file.find(golden), std::string::npos) << file;
}

}  // namespace
