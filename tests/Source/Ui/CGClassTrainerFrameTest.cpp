// The trainer window on the shipped interface: lists built from services, the header sort, the
// filters, collapse and selection, the availability rules against a fake player and pet, the
// script functions' errors, and the row sort on generated lists with missing records.
#include "Source/Ui/support/GameUiWorld.h"
#include "Source/DB/CacheAnswers.h"

#include "DbcWrite.h"
#include "DB/DBClient/ClientDB.h"
#include "DB/DBClient/DBCaches.h"
#include "Ui/CGClassTrainerFrame.h"
#include "Ui/ServiceList.h"

#include <map>
#include <random>
#include <set>

namespace {

using namespace gameui_test;

// The three ids are nonzero and distinct because the hooks tell units apart by comparing them, and
// 0 stands for no unit.
constexpr uint64_t PLAYER = 0x0000000100000001ull;
constexpr uint64_t NPC    = 0xF130000300000002ull;
constexpr uint64_t PET    = 0xF140000400000003ull;

// Spells
constexpr uint32_t FIREBALL = 101, FLAMESTRIKE = 102, MISSILES = 201, TEACH_BITE = 300, BITE = 301,
                   COOKING_STEP = 400, COOKING_STEP_1 = 401, TALENT_R1 = 500, TALENT_R2 = 502, LEARN_R1 = 510,
                   LEARN_R2 = 512, NO_RECORD = 999;
constexpr int32_t  SKILL_FIRE = 10, SKILL_ARCANE = 20, SKILL_BEAST = 30, SKILL_COOKING = 185;

// The state behind the hooks. The hooks read it at call time, so a test can change a field after a
// list is open and then call UpdateServiceList to have the rows follow the new state.
struct FakePlayer {
  uint32_t                   level = 10;
  uint64_t                   pet   = 0;
  uint32_t                   petLevel = 0;
  std::set<int32_t>          known, petKnown, higher;
  // Room for 64 skill entries of six 16-bit words. SetSkill does the indexing, so an entry number
  // must stay below 64.
  uint16_t                   skills[64 * 6] = {};
  // A spell missing from this map answers 0, which has no SkillLine row. On a class trainer that
  // leaves the service without a header, and it is dropped.
  std::map<int32_t, int32_t> skillLineOf;   // spell -> skill line
};
// Kept at namespace scope so that the captureless hook lambdas can reach it. It outlives a test,
// so SetUp has to reset it.
FakePlayer s_fake;

// Builds a fresh, value-initialized hook set on each call. Tests take a copy, override the hooks
// they watch and install the result, so an override does not leak into the next set built here.
LISTWINDOWHOOKS FakeHooks() {
  LISTWINDOWHOOKS h = {};
  h.Player          = [] { return PLAYER; };
  // The test for a nonzero guid matters once a pet is dismissed. With pet back at 0 and petLevel
  // still 20, guid 0 would otherwise match the pet and answer level 20.
  h.UnitLevel       = [](uint64_t guid) { return guid == PLAYER ? s_fake.level : guid && guid == s_fake.pet ? s_fake.petLevel : 0u; };
  // Race 1 and class 8 are Human and Mage in the tables ItemStatLinesTest loads, and the race and
  // class lines of an item are judged against them.
  h.PlayerRaceClass = [](uint32_t* race, uint32_t* cls) { *race = 1, *cls = 8; };
  h.PlayerPet       = [](int) { return s_fake.pet; };
  h.PlayerSkillInfo = []() -> const uint16_t* { return s_fake.skills; };
  h.UnitHasSpell    = [](uint64_t unit, int32_t spell) {
    return unit == PLAYER ? s_fake.known.count(spell) > 0 : unit == s_fake.pet && s_fake.petKnown.count(spell) > 0;
  };
  h.UnitKnowsHigherRank = [](uint64_t unit, int32_t spell) { return unit == PLAYER && s_fake.higher.count(spell) > 0; };
  // Ignores the unit, so player and pet spells share one map. An unmapped spell answers 0 instead
  // of failing.
  h.UnitAbilitySkillLine = [](uint64_t, int32_t spell) {
    auto it = s_fake.skillLineOf.find(spell);
    return it == s_fake.skillLineOf.end() ? 0 : it->second;
  };
  // Minimum and maximum are both the base points plus one, so a row with EffectBasePoints 1 has 2
  // points and one with 3 has 4. The cooking steps rely on these numbers.
  h.EffectPoints = [](const SpellRec* spell, uint32_t effect, int32_t* minPoints, int32_t* maxPoints, uint32_t, int32_t) {
    *minPoints = *maxPoints = spell->m_EffectBasePoints[effect] + 1;
  };
  return h;
}

// Writes four of the six words and leaves words 3 and 5 as they are. Entry 3, for example, starts
// at word 18, so the step lands in word 22.
void SetSkill(uint32_t entry, uint16_t skill, uint16_t value, uint16_t maximum, uint16_t step) {
  uint16_t* w = s_fake.skills + entry * 6;
  w[0] = skill, w[1] = value, w[2] = maximum, w[4] = step;
}

// Builds a service with no requirements beyond an optional level. The tests show state 0 as
// available, 1 as unavailable and 2 as used; requirement fields left at zero ask for nothing.
TRAINERSERVICE Service(uint32_t spell, uint8_t state = 0, uint8_t level = 0) {
  TRAINERSERVICE s = {};
  s.spellId        = spell;
  s.state          = state;
  s.levelReq       = level;
  return s;
}

// Fixture for the trainer tests: it fills the tables, installs the fake hooks and loads the
// interface, then gives tests short ways to open a trainer and read its rows through the script
// functions.
class ClassTrainerTest : public GameUiWorld {
protected:
  // The hooks, tables and player are in place before CGGameUI::Initialize runs, so the interface
  // loads against finished data. Derived fixtures call this first and then replace the tables and
  // hooks they need.
  void SetUp() override {
    GameUiWorld::SetUp();
    s_fake                = FakePlayer{};
    // For teaching spells it is the taught spell that is mapped. BITE, LEARN_R1 and LEARN_R2 are
    // here while TEACH_BITE and the TALENT spells are not, yet those services get their headers
    // through the spell they trigger.
    s_fake.skillLineOf    = {{FIREBALL, SKILL_FIRE}, {FLAMESTRIKE, SKILL_FIRE}, {MISSILES, SKILL_ARCANE},
                             {BITE, SKILL_BEAST}, {LEARN_R1, SKILL_FIRE}, {LEARN_R2, SKILL_FIRE}};
    LISTWINDOWHOOKS hooks = FakeHooks();
    ListWindowSetHooks(&hooks);
    Table(g_skillLineDB, "SkillLine.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", SKILL_FIRE).String("Name", 0, "Fire");
      w.AddRow().Int("ID", SKILL_ARCANE).String("Name", 0, "Arcane");
      w.AddRow().Int("ID", SKILL_BEAST).String("Name", 0, "Beast Training");
      w.AddRow().Int("ID", SKILL_COOKING).String("Name", 0, "Cooking");
    });
    Table(g_spellDB, "Spell.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", FIREBALL).String("Name", 0, "Fireball").String("NameSubtext", 0, "Rank 1");
      w.AddRow().Int("ID", FLAMESTRIKE).String("Name", 0, "Flamestrike");
      w.AddRow().Int("ID", MISSILES).String("Name", 0, "Arcane Missiles");
      // Both spells are called Bite, so a row's name does not tell them apart. The header and the
      // known state come from BITE, the triggered spell.
      w.AddRow().Int("ID", TEACH_BITE).String("Name", 0, "Bite").Int("Effect", 0, 57).Int("EffectTriggerSpell", 0, BITE);
      w.AddRow().Int("ID", BITE).String("Name", 0, "Bite");
      // Steps: 1 -> points 2 (skill up to 10), 400 -> points 4 (up to 20)
      w.AddRow().Int("ID", COOKING_STEP_1).String("Name", 0, "Apprentice Cook").Int("Effect", 0, 44)
          .Int("EffectMiscValue", 0, SKILL_COOKING).Int("EffectBasePoints", 0, 1);
      w.AddRow().Int("ID", COOKING_STEP).String("Name", 0, "Journeyman Cook").Int("Effect", 0, 44)
          .Int("EffectMiscValue", 0, SKILL_COOKING).Int("EffectBasePoints", 0, 3);
      // Both talent ranks and the spells they teach share one name, so the tests tell the rows
      // apart by header, state and requirement.
      w.AddRow().Int("ID", TALENT_R1).String("Name", 0, "Ignite").Int("Effect", 0, 36).Int("EffectTriggerSpell", 0, LEARN_R1);
      w.AddRow().Int("ID", TALENT_R2).String("Name", 0, "Ignite").Int("Effect", 0, 36).Int("EffectTriggerSpell", 0, LEARN_R2);
      w.AddRow().Int("ID", LEARN_R1).String("Name", 0, "Ignite");
      w.AddRow().Int("ID", LEARN_R2).String("Name", 0, "Ignite");
    });
    AddPlayer(PLAYER);
    CGGameUI::Initialize();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against an
    // interface that did not load.
    ASSERT_TRUE(CGGameUI::IsLoaded());
    // Reading the events also empties the log. Without this call the first Events() of a test
    // would include those raised while loading.
    Events();
  }
  // The trainer is closed while the hooks and the game world still exist. Removing the hooks or
  // the world first would make the close run without them.
  void TearDown() override {
    CGClassTrainerFrame::SetTrainer(0, 0);
    ListWindowSetHooks(nullptr);
    GameUiWorld::TearDown();
  }

  // The type has to be set before the list, because it decides which headers are built and which
  // filters are on at first. An empty vector passes a count of 0, and its data pointer may then be
  // null.
  void Open(uint32_t type, const std::vector<TRAINERSERVICE>& services) {
    CGClassTrainerFrame::SetTrainer(type, NPC);
    CGClassTrainerFrame::SetServiceList(services.data(), (uint32_t)services.size(), "Greetings");
  }
  // The visible rows as "name:type" (a '-' after a collapsed header), ';' after each.
  std::string Rows() {
    // Wrapped in a function that is called at once, so the loop can be passed to Eval as a single
    // expression. Service rows report themselves as expanded too, which is why '-' appears on
    // collapsed headers alone.
    return Eval("(function() local s = '' for i = 1, GetNumTrainerServices() do "
                "local n, r, t, e = GetTrainerServiceInfo(i) s = s .. (n or 'nil') .. ':' .. t .. (e and '' or '-') .. ';' "
                "end return s end)()");
  }
  // Evaluates a call and shortens a script error to its message, so tests can compare the text
  // alone. A call that succeeds without results gives an empty string, and other output passes
  // through unchanged.
  std::string Run(const std::string& expression) {
    std::string       out   = Eval(expression);
    // Lua puts the chunk name and line before an error message. The prefix matches one-line
    // expressions only; an error raised on a later line would keep its prefix.
    const std::string where = "error: [string \"test\"]:1: ";
    return out.compare(0, where.size(), where) ? out : "error: " + out.substr(where.size());
  }
};

// ---- building the list -------------------------------------------------------------------------
TEST_F(ClassTrainerTest, ListsGroupUnderSortedHeadersAndShowTheWindow) {
  // The services come in an order that is wrong on purpose. Fire must turn levels 10 and 4 around,
  // Arcane must move ahead of Fire, and NO_RECORD has no skill line. The unavailable row shows
  // because a class trainer's filters hide only used services at first.
  Open(0, {Service(FLAMESTRIKE, 0, 10), Service(MISSILES, 1, 5), Service(NO_RECORD), Service(FIREBALL, 0, 4)});
  EXPECT_EQ(Events(), "TRAINER_SHOW();");
  EXPECT_EQ(Rows(), "Arcane:header;Arcane Missiles:unavailable;Fire:header;Fireball:available;Flamestrike:available;")
      << "a spell without a header is dropped; headers by name, then level";
  EXPECT_EQ(CGClassTrainerFrame::GetNumSkillLines(), 2u);
  // A new list selects row 1, which is a header here. An empty list answers 0 instead.
  EXPECT_EQ(Eval("GetTrainerSelectionIndex(), GetTrainerGreetingText()"), "1,Greetings");
  EXPECT_EQ(Eval("GetTrainerSkillLines()"), "Arcane,Fire");
  EXPECT_EQ(Eval("TrainerFrame:IsShown()"), "1") << "the interface's trainer frame opens on the list";
  EXPECT_EQ(Eval("IsTalentTrainer(), IsTradeskillTrainer()"), "nil,nil");
  // A trainer guid of 0 closes the window: it raises TRAINER_CLOSED and empties the list.
  CGClassTrainerFrame::SetTrainer(0, 0);
  EXPECT_EQ(Events(), "TRAINER_CLOSED();");
  EXPECT_EQ(Eval("TrainerFrame:IsShown(), GetNumTrainerServices(), IsTalentTrainer()"), "nil,0,1");
}

// The interface's trainer frame: rows list the services, a header click collapses its group, a
// service click selects it and the train button buys it.
TEST_F(ClassTrainerTest, TheTrainerFrameListsCollapsesAndBuys) {
  std::vector<std::string> bought;
  // The hook lambda cannot capture the local vector, so it goes through this static pointer. The
  // pointer outlives the vector and is therefore set anew each time the test runs.
  static std::vector<std::string>* s_bought;
  s_bought              = &bought;
  LISTWINDOWHOOKS hooks = FakeHooks();
  hooks.BuyTrainerService = [](uint64_t, int32_t spell) { s_bought->push_back(std::to_string(spell)); };
  ListWindowSetHooks(&hooks);
  Open(0, {Service(FLAMESTRIKE, 0, 10), Service(MISSILES, 0, 5)});
  // Four rows are shown: Arcane, its service, Fire and its service. The fifth row button must be
  // hidden, not left with old text.
  EXPECT_EQ(Eval("TrainerRow1:GetText(), TrainerRow2:GetText(), TrainerRow4:GetText(), TrainerRow5:IsShown()"),
            "- Arcane,   Arcane Missiles,   Flamestrike,nil");
  // Collapsing Arcane removes one shown row, so Flamestrike moves from row 4 to row 3. The next
  // click has to use the new position.
  EXPECT_EQ(Run("TrainerRow1:Click()"), "");
  EXPECT_EQ(Eval("TrainerRow1:GetText(), TrainerRow2:GetText(), TrainerRow3:GetText(), TrainerRow4:IsShown()"),
            "+ Arcane,- Fire,   Flamestrike,nil");
  EXPECT_EQ(Run("TrainerRow3:Click()"), "");
  EXPECT_EQ(Eval("GetTrainerSelectionIndex()"), "3");
  // The button buys the selected row by its spell id, so the hook must see 102 and not the row
  // index 3.
  EXPECT_EQ(Run("TrainerBuyButton:Click()"), "");
  EXPECT_EQ(bought, std::vector<std::string>{std::to_string(FLAMESTRIKE)});
  // Closing the frame must close the trainer as well, which is why the service count has to fall
  // to 0.
  EXPECT_EQ(Run("TrainerCloseButton:Click()"), "");
  EXPECT_EQ(Eval("TrainerFrame:IsShown(), GetNumTrainerServices()"), "nil,0");
}

TEST_F(ClassTrainerTest, EmptyListsAndTheKnownTalentsHeader) {
  // An empty list still raises TRAINER_SHOW and has no rows at all on a class trainer. A talent
  // trainer keeps its known-talents header row even then, but does not count it as shown.
  Open(0, {});
  EXPECT_EQ(Events(), "TRAINER_SHOW();");
  EXPECT_EQ(CGClassTrainerFrame::GetNumRows(), 0u);
  EXPECT_EQ(Eval("GetNumTrainerServices(), GetTrainerSelectionIndex()"), "0,0");

  Open(1, {});
  EXPECT_EQ(CGClassTrainerFrame::GetNumRows(), 1u) << "the known-talents header row";
  EXPECT_EQ(Eval("GetNumTrainerServices(), IsTalentTrainer()"), "0,1") << "hidden: nothing under it is shown";

  // A used talent goes under the known talents and is shown; a superseded rank never is.
  s_fake.higher = {LEARN_R1}, s_fake.known = {LEARN_R2};
  // Opening keeps the states that were sent: rank 1 arrives as 0 and rank 2 as 2. The fake
  // player's known and higher sets have no effect until the update below.
  Open(1, {Service(TALENT_R1), Service(TALENT_R2, 2)});
  EXPECT_EQ(Rows(), "Known Talents:header;Ignite:used;Fire:header;Ignite:available;");
  // Works the states out again from the hooks. LEARN_R1 is in the higher set, so rank 1 gets state
  // 3 and disappears, and the Fire header goes with it.
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Rows(), "Known Talents:header;Ignite:used;") << "state 3 is never shown";
  // Turning on the filters does not bring state 3 back, so a superseded rank cannot be listed by
  // any filter setting.
  EXPECT_EQ(Run("SetTrainerServiceTypeFilter('all')"), "");
  EXPECT_EQ(Rows(), "Known Talents:header;Ignite:used;");
}

TEST_F(ClassTrainerTest, TradeSkillTrainersHaveStepAndRecipeHeaders) {
  // The same NO_RECORD service that a class trainer drops stays here, because these headers
  // separate steps from recipes and do not need a skill line. Its name reads nil.
  Open(2, {Service(FIREBALL), Service(COOKING_STEP), Service(NO_RECORD)});
  EXPECT_EQ(Rows(), "Skill Levels:header;Journeyman Cook:available;Recipes:header;Fireball:available;nil:available;")
      << "a service without a record sorts after those with one";
  EXPECT_EQ(Eval("IsTradeskillTrainer(), IsTrainerServiceSkillStep(2), IsTrainerServiceSkillStep(4)"), "1,1,nil");
}

// ---- script functions --------------------------------------------------------------------------
TEST_F(ClassTrainerTest, FiltersCollapseAndSelection) {
  // Fireball is sent as used, so it is hidden at first, but the Fire header stays because
  // Flamestrike is still shown under it.
  Open(0, {Service(FLAMESTRIKE, 0, 10), Service(MISSILES, 0, 5), Service(FIREBALL, 2, 4)});
  EXPECT_EQ(Events(), "TRAINER_SHOW();");
  EXPECT_EQ(Rows(), "Arcane:header;Arcane Missiles:available;Fire:header;Flamestrike:available;");
  // An index of 0 or past the end gives empty values and no script error. Only a missing or wrong
  // argument type raises the usage text.
  EXPECT_EQ(Eval("GetTrainerServiceInfo(0)"), "nil,nil,nil,1");
  EXPECT_EQ(Eval("GetTrainerServiceInfo(99)"), "nil,nil,nil,1");

  // The filter name is matched without regard to case. The five rows counted below are two headers
  // and three services, the used Fireball included.
  EXPECT_EQ(Run("SetTrainerServiceTypeFilter('ALL')"), "");
  EXPECT_EQ(Events(), "TRAINER_UPDATE();");
  EXPECT_EQ(Eval("GetTrainerServiceTypeFilter('used'), GetNumTrainerServices()"), "1,5");
  // The third argument makes the choice exclusive: it turns available on and the other types off,
  // so Unavailable reads nil afterwards.
  EXPECT_EQ(Run("SetTrainerServiceTypeFilter('available', 1, 1)"), "");
  EXPECT_EQ(Rows(), "Arcane:header;Arcane Missiles:available;Fire:header;Flamestrike:available;");
  EXPECT_EQ(Eval("GetTrainerServiceTypeFilter('Unavailable')"), "nil");
  // With no type left on, the count is 0 and not 2, because a header with nothing to show under it
  // is hidden too.
  EXPECT_EQ(Run("SetTrainerServiceTypeFilter('available', 0)"), "");
  EXPECT_EQ(Eval("GetNumTrainerServices()"), "0");
  EXPECT_EQ(Run("SetTrainerServiceTypeFilter('all')"), "");

  // This index counts skill lines in header order, so 2 means Fire. The collapse and expand calls
  // below take a row index instead, where 2 is Arcane Missiles and Fire is 3.
  EXPECT_EQ(Run("SetTrainerSkillLineFilter(2, 1, 1)"), "");
  EXPECT_EQ(Rows(), "Fire:header;Fireball:used;Flamestrike:available;");
  // Index 0 asks whether every skill line is on, so it reads nil while Arcane is filtered out.
  EXPECT_EQ(Eval("GetTrainerSkillLineFilter(0), GetTrainerSkillLineFilter(2), GetTrainerSkillLineFilter(1)"), "nil,1,nil");
  // Index 0 turns all skill lines on and needs no on/off argument, whereas any real skill line
  // without one is an error.
  EXPECT_EQ(Run("SetTrainerSkillLineFilter(0)"), "");
  EXPECT_EQ(Eval("GetTrainerSkillLineFilter(0)"), "1");

  EXPECT_EQ(Run("CollapseTrainerSkillLine(2)"), "error: Bad skill line in CollapseTrainerSkillLine");
  EXPECT_EQ(Run("CollapseTrainerSkillLine(1)"), "");
  EXPECT_EQ(Rows(), "Arcane:header-;Fire:header;Fireball:used;Flamestrike:available;");
  // Row 0 stands for all headers, both for expanding and for collapsing.
  EXPECT_EQ(Run("ExpandTrainerSkillLine(0)"), "");
  EXPECT_EQ(Run("CollapseTrainerSkillLine(0)"), "");
  EXPECT_EQ(Rows(), "Arcane:header-;Fire:header-;") << "collapse 0 leaves only header rows";
  // A negative index acts like 0 and expands every group. The steps below depend on it: row 3 must
  // be the Fire header again and row 5 Flamestrike.
  EXPECT_EQ(Run("ExpandTrainerSkillLine(-3)"), "");

  // Selection is kept by spell: a header row selects spell -1, found again at the first header.
  EXPECT_EQ(Run("SelectTrainerService(3)"), "");
  EXPECT_EQ(Eval("GetTrainerSelectionIndex()"), "1");
  EXPECT_EQ(Run("SelectTrainerService(5)"), "");
  EXPECT_EQ(Eval("GetTrainerSelectionIndex()"), "5");
  // Three rows stay shown: Arcane, Arcane Missiles and Fire. Fireball and Flamestrike follow as
  // hidden rows 4 and 5, so the selection index can be larger than the shown count.
  EXPECT_EQ(Run("CollapseTrainerSkillLine(3)"), "");
  EXPECT_EQ(Eval("GetTrainerSelectionIndex()"), "5") << "a hidden row keeps its place after the shown ones";
  EXPECT_EQ(Run("SelectTrainerService(0)"), "");
  EXPECT_EQ(Eval("GetTrainerSelectionIndex()"), "0");
}

TEST_F(ClassTrainerTest, ScriptErrorsUseTheirOwnTexts) {
  Open(0, {Service(FIREBALL)});
  const std::pair<const char*, const char*> cases[] = {
      {"GetTrainerServiceInfo()", "Usage: GetTrainerServiceInfo(index)"},
      {"GetTrainerServiceCost('x')", "Usage: GetTrainerServiceCost(index)"},
      {"GetTrainerServiceNumAbilityReq()", "Usage: GetTrainerServiceAbilityReq(index)"},
      {"GetTrainerServiceAbilityReq(1)", "Usage: GetTrainerServiceAbilityReq(index)"},
      {"BuyTrainerService()", "Usage: BuyTrainerService(index)"},
      {"SetTrainerServiceTypeFilter()", "Usage: SetTrainerServiceTypeFilter(\"type\" [, on\\off, exclusive])"},
      {"SetTrainerServiceTypeFilter('used')", "Missing on//off parameter in SetTrainerServiceTypeFilter"},
      {"SetTrainerServiceTypeFilter('learned', 1)", "Bad service type in SetTrainerServiceTypeFilter"},
      {"GetTrainerServiceTypeFilter()", "Usage: GetTrainerServiceTypeFilter(\"type\")"},
      {"GetTrainerServiceTypeFilter('all')", "Bad service type in GetTrainerServiceTypeFilter"},
      {"SetTrainerSkillLineFilter()", "Usage: SetTrainerSkillLineFilter(index [, on\\off, exclusive])"},
      {"SetTrainerSkillLineFilter(1)", "Missing on//off parameter in SetTrainerSkillLineFilter"},
      {"SetTrainerSkillLineFilter(2, 1)", "Bad skill line in SetTrainerSkillLineFilter"},
      {"GetTrainerSkillLineFilter(2)", "Bad skill line in GetTrainerSkillLineFilter"},
      {"ExpandTrainerSkillLine(9)", "Bad skill line in ExpandTrainerSkillLine"},
  };
  for (const auto& [call, error] : cases)
    EXPECT_EQ(Run(call), std::string("error: ") + error) << call;
  // These getters answer a row that does not exist with neutral values. The last 1 says that a
  // skill requirement which is not there counts as met.
  EXPECT_EQ(Eval("GetTrainerServiceCost(7), GetTrainerServiceLevelReq(0), GetTrainerServiceSkillReq(9)"), "0,0,nil,0,1");
  EXPECT_EQ(Eval("GetTrainerServiceIcon(0), GetTrainerServiceDescription(0), IsTrainerServiceLearnSpell(0)"), "nil,nil,nil,nil");
  EXPECT_EQ(Eval("GetTrainerServiceSpellStats(0)"), "nil,nil,nil,nil,nil");
}

// ---- availability ------------------------------------------------------------------------------
TEST_F(ClassTrainerTest, PetServicesAndSkillStepsFollowThePlayer) {
  // Both services arrive as available. The update then compares Fireball's level 12 with the
  // player's 10 and makes it unavailable, and the second event comes from that update.
  Open(0, {Service(TEACH_BITE, 0, 20), Service(FIREBALL, 0, 12)});
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Events(), "TRAINER_SHOW();TRAINER_UPDATE();");
  // The pet service has no header without a pet; the player is below Fireball's level.
  EXPECT_EQ(Rows(), "Fire:header;Fireball:unavailable;");

  s_fake.pet = PET, s_fake.petLevel = 15;
  Open(0, {Service(TEACH_BITE, 0, 20)});
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Rows(), "Beast Training:header;Bite:unavailable;") << "the pet is below the level";
  // Level 20 now meets the requirement of 20 exactly, so equal levels are enough.
  s_fake.petLevel = 20, s_fake.level = 20;
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Rows(), "Beast Training:header;Bite:available;");
  // The pet must know the taught spell, BITE; knowing is not checked through TEACH_BITE.
  s_fake.petKnown = {BITE};
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Eval("GetTrainerServiceInfo(2)"), "Bite,,used,1");
  s_fake.pet = 0;
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Eval("GetTrainerServiceInfo(2)"), "Bite,,used,1") << "a used row stays used on a class trainer";

  // A step is used once the player's step reaches its points; a service needing the step waits
  // for the skill maximum of five times the step's points.
  TRAINERSERVICE needs = Service(FIREBALL);
  // Rank 5 is met by the skill value 5 used below, so availability depends on the step alone.
  // COOKING_STEP_1 has 2 points and asks for a skill maximum of 2 * 5 = 10.
  needs.skillReq = SKILL_COOKING, needs.skillRankReq = 5, needs.stepReq = COOKING_STEP_1;
  Open(2, {Service(COOKING_STEP), needs});
  // A maximum of 9 is one short of the 10 Fireball needs, and step 3 is one short of
  // COOKING_STEP's 4 points. Both rows are therefore tested just below their limits.
  SetSkill(3, SKILL_COOKING, 5, 9, 3);
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Rows(), "Skill Levels:header;Journeyman Cook:available;Recipes:header;Fireball:unavailable;");
  EXPECT_EQ(Eval("GetTrainerServiceStepReq(4)"), "Apprentice Cook,nil");
  EXPECT_EQ(Eval("GetTrainerServiceSkillReq(4)"), "Cooking,5,1");
  // Both limits are now reached exactly: maximum 10 frees the recipe and step 4 marks the step as
  // used. With the step group hidden, the recipe moves from row 4 to row 2.
  SetSkill(3, SKILL_COOKING, 5, 10, 4);
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Rows(), "Recipes:header;Fireball:available;") << "used rows and their header are hidden by default";
  EXPECT_EQ(Eval("GetTrainerServiceStepReq(2)"), "Apprentice Cook,1");
}

TEST_F(ClassTrainerTest, AbilityRequirementsAndSupersededTalents) {
  TRAINERSERVICE second = Service(TALENT_R2);
  // The requirement sits in the second slot with the first left empty. The count is then 1, but
  // the script has to ask for index 2, so the index names a slot and not the nth requirement.
  second.abilityReq[1]  = LEARN_R1;
  Open(1, {second});
  EXPECT_EQ(Eval("GetTrainerServiceNumAbilityReq(2), GetTrainerServiceAbilityReq(2, 2)"), "1,Ignite,nil");
  EXPECT_EQ(Eval("GetTrainerServiceAbilityReq(2, 4)"), "nil,1");
  // The unmet requirement makes the row unavailable. A talent trainer hides that type at first,
  // the reverse of a class trainer, which shows unavailable and hides used services.
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Rows(), "") << "the requirement is missing: the known-talents header stays hidden";
  EXPECT_EQ(Run("SetTrainerServiceTypeFilter('unavailable', 1)"), "");
  EXPECT_EQ(Rows(), "Fire:header;Ignite:unavailable;");
  s_fake.known = {LEARN_R1};
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Rows(), "Fire:header;Ignite:available;");
  EXPECT_EQ(Eval("GetTrainerServiceAbilityReq(2, 2)"), "Ignite,1");
  // LEARN_R1 is no longer known, so the requirement is missing again, yet the row is used. Knowing
  // the taught spell is decided before the requirements.
  s_fake.known = {LEARN_R2};
  CGClassTrainerFrame::UpdateServiceList();
  EXPECT_EQ(Rows(), "Known Talents:header;Ignite:used;") << "known: it moves under the known talents";
}

// ---- sorting -----------------------------------------------------------------------------------
// Generated lists with spells missing at random: every pass leaves the visible rows first, in
// the order of the trainer's type, with the recordless rows last in their group.
TEST_F(ClassTrainerTest, GeneratedListsSortInTheTypesOrder) {
  // The fixed seed makes a failing list come back on the next run. The generator is not restarted
  // between types, so each type sorts a different list.
  std::mt19937 random(7);
  const uint32_t spells[] = {FIREBALL, FLAMESTRIKE, MISSILES, TALENT_R1, TALENT_R2, COOKING_STEP, NO_RECORD, 777};
  // Gives a spell without a record a header, so that such rows can occur in skill-line groups too.
  // 777 has neither a record nor a skill line.
  s_fake.skillLineOf[NO_RECORD] = SKILL_FIRE;
  for (uint32_t type : {0u, 1u, 2u}) {
    SCOPED_TRACE(type);
    std::vector<TRAINERSERVICE> services;
    // With 500 services drawn from eight spells there are many duplicates, which makes ties common
    // in every sort key.
    for (int i = 0; i < 500; ++i) {
      TRAINERSERVICE s = Service(spells[random() % 8], (uint8_t)(random() % 3), (uint8_t)(random() % 60));
      s.skillRankReq   = random() % 300;
      services.push_back(s);
    }
    Open(type, services);
    uint32_t rows = CGClassTrainerFrame::GetNumRows(), visible = CGClassTrainerFrame::GetNumVisible();
    // Without a visible row the checks below would be skipped and the test would pass without
    // proving anything.
    ASSERT_GT(visible, 0u);
    // Written as i + 1 < rows because rows - 1 would wrap around for an empty list.
    for (uint32_t i = 0; i + 1 < rows; ++i) {
      const TrainerServiceInfo* a = CGClassTrainerFrame::GetRow(i);
      const TrainerServiceInfo* b = CGClassTrainerFrame::GetRow(i + 1);
      // Compares the flags of neighbours: once a hidden row appears, no visible one may follow.
      // The order among hidden rows is not checked.
      ASSERT_GE(a->visible, b->visible) << i;
      if (!b->visible)
        continue;
      // Header rows carry spell -1, so the sign is checked before the lookup. A null result then
      // means either a header or a spell without a record.
      const SpellRec* sa = a->spellId > 0 ? g_spellDB.GetRecord(a->spellId) : nullptr;
      const SpellRec* sb = b->spellId > 0 ? g_spellDB.GetRecord(b->spellId) : nullptr;
      // A trade skill trainer groups by headerId, the other two types by sortHeader.
      bool sameGroup = type == 2 ? a->headerId == b->headerId : a->sortHeader == b->sortHeader;
      if (!sameGroup) {
        ASSERT_EQ(b->spellId, -1) << "a group starts with its header, row " << i + 1;
        continue;
      }
      ASSERT_NE(b->spellId, -1) << i + 1;
      // Nothing more is required after a header, or when the second row has no record, since such
      // rows may end the group.
      if (a->spellId == -1 || !sb)
        continue;
      // The keys depend on the type. Class trainers sort by level, then skill rank, then name;
      // talent trainers by state, then name; trade skill trainers by skill rank, then name. Each
      // check leaves the pair once an earlier key has decided it.
      if (type == 1 && a->state != b->state) {
        ASSERT_LT(a->state, b->state);
        continue;
      }
      // The second row has a record at this point, so a first row without one would be out of
      // order. For talent trainers this holds within one state, as pairs with different states
      // have already left.
      ASSERT_NE(sa, nullptr) << "a row without a record comes after those with one, row " << i;
      if (type == 0 && a->levelReq != b->levelReq) {
        ASSERT_LT(a->levelReq, b->levelReq);
        continue;
      }
      if (type != 1 && a->skillRankReq != b->skillRankReq) {
        ASSERT_LT(a->skillRankReq, b->skillRankReq);
        continue;
      }
      // Equal names are allowed because the same spell can be listed many times.
      ASSERT_LE(strcmp(sa->m_Name.Get(), sb->m_Name.Get()), 0);
    }
  }
}

// ---- item stat lines ---------------------------------------------------------------------------
class ItemStatLinesTest : public ClassTrainerTest {
protected:
  void SetUp() override {
    ClassTrainerTest::SetUp();
    // Swords (7) are not known, their alternative (8) is: the slot turns red, the kind does not.
    LISTWINDOWHOOKS hooks = FakeHooks();
    // Answers a bit mask indexed by subclass. Only bit 8 is set for item class 2, so subclass 7
    // itself is missing from the mask.
    hooks.ItemProficiency = [](uint32_t itemClass) { return itemClass == 2 ? 1u << 8 : 0u; };
    // A fixed 10, below the rank of 50 that one case asks for, so its requirement line turns red.
    hooks.SkillValue      = [](uint32_t) { return 10; };
    ListWindowSetHooks(&hooks);
    // Goblin is marked as not playable, so a mask of 0x3, Human and Orc, already covers every
    // playable race and must give no race line.
    Table(g_chrRacesDB, "ChrRaces.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).String("Name", 0, "Human");
      w.AddRow().Int("ID", 2).String("Name", 0, "Orc");
      w.AddRow().Int("ID", 3).Int("Flags", 1).String("Name", 0, "Goblin");   // not playable
    });
    // In the allowed masks, ID n is bit n - 1. So 0x9 means IDs 1 and 4, Warrior and Rogue, and
    // 0x80 means ID 8, Mage.
    Table(g_chrClassesDB, "ChrClasses.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).String("Name", 0, "Warrior");
      w.AddRow().Int("ID", 4).String("Name", 0, "Rogue");
      w.AddRow().Int("ID", 8).String("Name", 0, "Mage");
    });
    Table(g_itemSubClassDB, "ItemSubClass.dbc", [](DbcWriter& w) {
      w.AddRow().Int("classID", 4).Int("subClassID", 1).Int("proficiencySubClass", -1).String("displayName", 0, "Cloth");
      w.AddRow().Int("classID", 2).Int("subClassID", 7).Int("proficiencySubClass", 8).String("displayName", 0, "Sword");
    });
  }
  // The item cache is shared between tests, so it is emptied here; otherwise a later test could
  // find item 4000 already cached.
  void TearDown() override {
    cachetest::Items().Reset();
    ClassTrainerTest::TearDown();
  }
  // The base item for the cases. The stat slots are set to -1 to mark them empty, and the zero
  // race and class masks mean no restriction, so a case adds only the lines it is about.
  static ItemStats_C Cloth() {
    ItemStats_C r = {};
    r.m_class = 4, r.m_subClass = 1, r.m_inventoryType = 16;   // a cloak
    for (int32_t& type : r.m_statType)
      type = -1;
    return r;
  }
  // The lines joined by "|".
  std::string Lines(const ItemStats_C* item) {
    // Calls the pushing function directly on the interface's Lua state, so this helper has to
    // leave the stack as it found it.
    lua_State* L   = FrameScript_GetContext();
    int        top = lua_gettop(L);
    int        n   = ServiceListPushItemStats(L, item);
    // The returned count must match the number of values really pushed, because Lua takes that
    // many results from the top of the stack.
    EXPECT_EQ(lua_gettop(L), top + n);
    std::string out;
    for (int i = top + 1; i <= top + n; ++i)
      out += (i > top + 1 ? "|" : "") + std::string(lua_tostring(L, i));
    lua_settop(L, top);
    return out;
  }
};

TEST_F(ItemStatLinesTest, LinesFollowTheItemAndThePlayer) {
  // Each case edits a fresh cloak and lists the lines in their expected order. Limits are compared
  // with the fake player: Human, Mage, level 10. A lone Orc mask gives "Orc  Only" with two spaces
  // because the class name between them is empty.
  struct CASE {
    const char*                       name;
    std::function<void(ItemStats_C&)> edit;
    std::string                       lines;
  } cases[] = {
      {"plain cloak", [](ItemStats_C&) {}, "Common|Back|Cloth"},
      {"resist all", [](ItemStats_C& r) { for (int32_t& v : r.m_resistances) v = 7; },
       "Common|Back|Cloth|+7 to All Resistances"},
      {"one resistance", [](ItemStats_C& r) { r.m_resistances[0] = 7; }, "Common|Back|Cloth|+7 Holy Resistance"},
      {"negative stat", [](ItemStats_C& r) { r.m_statType[2] = 4, r.m_statAmount[2] = -3; r.m_statType[3] = 2, r.m_statAmount[3] = 5; },
       "Common|Back|Cloth|-3 Strength"},
      {"every race, two classes", [](ItemStats_C& r) { r.m_allowedRaces = 0x3, r.m_allowedClasses = 0x9; },
       "Common|Back|Cloth|Classes: Warrior, Rogue|r"},
      {"one race and class", [](ItemStats_C& r) { r.m_allowedRaces = 0x1, r.m_allowedClasses = 0x80; },
       "Common|Back|Cloth|Human Mage Only"},
      {"another race", [](ItemStats_C& r) { r.m_allowedRaces = 0x2; }, "Common|Back|Cloth|Orc  Only|r"},
      {"level 1", [](ItemStats_C& r) { r.m_requiredLevel = 1, r.m_itemLevel = 5; }, "Common|Back|Cloth|Item Level 5"},
      {"level 12", [](ItemStats_C& r) { r.m_requiredLevel = 12, r.m_itemLevel = 15; },
       "Common|Back|Cloth|Item Level 15|Requires Level 12|r"},
      {"skill without a record", [](ItemStats_C& r) { r.m_requiredSkill = 77, r.m_requiredSkillRank = 50; },
       "Common|Back|Cloth|Requires Unknown (50)|r"},
      {"bound, unique, quest", [](ItemStats_C& r) { r.m_bonding = 1, r.m_uniqueCount = 2, r.m_startQuest = 9; },
       "Common|Binds when picked up|Unique (2)|This Item Begins a Quest|Back|Cloth"},
      {"weapon", [](ItemStats_C& r) {
         // Subclass 7 is missing from the proficiency mask but its alternative 8 is there, so the
         // slot line is red and "Sword" is not. The delay of 2600 shows as speed 26.
         r.m_class = 2, r.m_subClass = 7, r.m_inventoryType = 13, r.m_quality = 2;
         r.m_damageMin[0] = 3, r.m_damageMax[0] = 9, r.m_damageSchool[0] = 2, r.m_delay = 2600;
       }, "Uncommon|One-Hand|r|Sword|3 - 9 Fire Damage|Speed 26"},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    ItemStats_C item = Cloth();
    item.m_quality   = 1;
    c.edit(item);
    std::string lines = Lines(&item), marked;
    // Red lines are marked "|r" after their text here.
    for (size_t at = 0; at < lines.size();) {
      // The colour code is 10 characters long. For a red "One-Hand" the text starts at at + 10 and
      // runs to the closing mark, which is then skipped by its two characters. A plain "|" between
      // lines is copied as it is.
      if (!lines.compare(at, 10, "|cffff2020")) {
        size_t end = lines.find("|r", at + 10);
        marked += lines.substr(at + 10, end - at - 10) + "|r";
        at = end + 2;
      } else {
        marked += lines[at++];
      }
    }
    EXPECT_EQ(marked, c.lines);
  }
  // A null item must push nothing, since the list asks for stats before the item's record has
  // arrived.
  EXPECT_EQ(Lines(nullptr), "") << "no record yet";
}

// A recipe's created item answers once the cache holds it, and its arrival updates the list.
TEST_F(ItemStatLinesTest, RecipesShowTheirItemOnceCached) {
  // The chain is service 600, which triggers 601, which creates item 4000. The stats shown for the
  // row belong to that item.
  Table(g_spellDB, "Spell.dbc", [](DbcWriter& w) {
    w.AddRow().Int("ID", 600).String("Name", 0, "Tailoring: Cloak").Int("Effect", 0, 36).Int("EffectTriggerSpell", 0, 601);
    w.AddRow().Int("ID", 601).String("Name", 0, "Cloak").Int("Attributes", 0x20).Int("Effect", 0, 24).Int("EffectItemType", 0, 4000);
  });
  // Holds back the cache's answers until Deliver, so the test can look at the list while the item
  // is still on its way.
  cachetest::Items().Hold(true);
  Open(2, {Service(600)});
  // Empties the log of the opening event, so the check after the delivery sees only what the
  // item's arrival raised.
  Events();
  EXPECT_EQ(Eval("GetTrainerServiceItemStats(2)"), "");
  ItemStats_C cloak = Cloth();
  cloak.m_quality   = 3;
  cachetest::Items().Set(4000, cloak);
  cachetest::Items().Deliver();
  // The update comes from the arrival alone, as the test does not call UpdateServiceList.
  EXPECT_EQ(Events(), "TRAINER_UPDATE();");
  EXPECT_EQ(Eval("GetTrainerServiceItemStats(2)"), "Rare,Back,Cloth");
  EXPECT_EQ(Eval("GetTrainerServiceItemStats(1)"), "") << "a header row has no item";
}

// ---- the service's texts -----------------------------------------------------------------------
std::vector<std::string> s_calls;
// The FindAbility hook returns a pointer to this record, so it must outlive the hook call.
SkillLineAbilityRec      s_frostAbility;

class TrainerTextsTest : public ItemStatLinesTest {
protected:
  // Starts from FakeHooks again, so the proficiency and skill value hooks of ItemStatLinesTest are
  // not part of this set.
  void SetUp() override {
    ItemStatLinesTest::SetUp();
    s_calls.clear();
    s_frostAbility             = {};
    s_frostAbility.m_SkillLine = SKILL_FIRE;
    LISTWINDOWHOOKS hooks      = FakeHooks();
    // Only 701 has an ability record. The row that teaches 702 therefore has no skill line text,
    // although it still stands under the Fire header.
    hooks.FindAbility          = [](uint32_t, uint32_t, int32_t spell) -> const SkillLineAbilityRec* {
      return spell == 701 ? &s_frostAbility : nullptr;
    };
    hooks.PowerCost          = [](int32_t, int32_t) { return 50; };
    // The number in front tells list requests from purchases in s_calls, so a test can check both
    // the kind and the order of the calls.
    hooks.RequestTrainerList = [](uint64_t guid) { s_calls.push_back("418 " + std::to_string(guid)); };
    hooks.BuyTrainerService  = [](uint64_t guid, int32_t spell) {
      s_calls.push_back("420 " + std::to_string(guid) + " " + std::to_string(spell));
    };
    // Gives the bare icon name. The folder in front of it comes from the StringLookups row loaded
    // below.
    hooks.ItemInventoryIcon = [](uint32_t display) { return display == 33 ? "INV_Cloak" : ""; };
    // The text carries the effect's index, and the aura hook uses another word, so the expected
    // strings show which effect was described and by which hook.
    hooks.DescribeEffect    = [](char* out, size_t size, const SpellRec*, uint32_t e, uint32_t, int32_t, int) {
      snprintf(out, size, "effect%u", e);
      return 1;
    };
    hooks.DescribeAura = [](char* out, size_t size, const SpellRec*, uint32_t e, uint32_t, int32_t, int) {
      snprintf(out, size, "aura%u", e);
      return 1;
    };
    // Gives the second effect of 702 a target of its own, so the test can see that effects with
    // different targets are listed separately.
    hooks.DescribeTargets = [](char* out, size_t size, const SpellRec* spell, uint32_t e) {
      snprintf(out, size, "%s", spell->m_ID == 702 && e == 1 ? "an enemy" : "self");
      return 1;
    };
    ListWindowSetHooks(&hooks);
    Table(g_spellDB, "Spell.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 700).String("Name", 0, "Frost Armor").Int("Effect", 0, 36).Int("EffectTriggerSpell", 0, 701)
          .Int("SpellIconID", 1).String("Description", 0, "Teaches Frost Armor.");
      w.AddRow().Int("ID", 701).String("Name", 0, "Frost Armor").Int("RangeIndex", 2).Int("CastingTimeIndex", 3)
          .Int("RecoveryTime", 90000).Int("DurationIndex", 4).Int("Effect", 0, 6).Int("EffectAura", 0, 22)
          .Int("Effect", 1, 2).String("Description", 0, "Armors you.");
      w.AddRow().Int("ID", 703).String("Name", 0, "Frost Bolt").Int("Effect", 0, 36).Int("EffectTriggerSpell", 0, 702);
      w.AddRow().Int("ID", 702).String("Name", 0, "Frost Bolt").Int("Attributes", 0x40).Int("Effect", 0, 2)
          .Int("Effect", 1, 2).Int("Effect", 2, 6).Int("EffectAura", 2, 3);
      // These rows are written again because this table takes the place of the one loaded by the
      // base fixture.
      w.AddRow().Int("ID", TEACH_BITE).String("Name", 0, "Bite").Int("Effect", 0, 57).Int("EffectTriggerSpell", 0, BITE);
      w.AddRow().Int("ID", BITE).String("Name", 0, "Bite");
      w.AddRow().Int("ID", 600).String("Name", 0, "Tailoring: Cloak").Int("Effect", 0, 36).Int("EffectTriggerSpell", 0, 601);
      w.AddRow().Int("ID", 601).String("Name", 0, "Cloak").Int("Attributes", 0x20).Int("Effect", 0, 24).Int("EffectItemType", 0, 4000);
      w.AddRow().Int("ID", COOKING_STEP_1).String("Name", 0, "Apprentice Cook").Int("Effect", 0, 44)
          .Int("EffectMiscValue", 0, SKILL_COOKING).Int("EffectBasePoints", 0, 1);
      w.AddRow().Int("ID", COOKING_STEP).String("Name", 0, "Journeyman Cook").Int("Effect", 0, 44)
          .Int("EffectMiscValue", 0, SKILL_COOKING).Int("EffectBasePoints", 0, 3);
    });
    Table(g_spellIconDB, "SpellIcon.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 1).String("TextureFilename", "Interface\\Icons\\Frost"); });
    // The range of 35.5 shows as 35 yd, without its fraction. Bite sets no range index and still
    // reads as Self, the row with ID 1.
    Table(g_spellRangeDB, "SpellRange.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1).String("DisplayName", 0, "Self");
      w.AddRow().Int("ID", 2).Float("RangeMax", 35.5f).String("DisplayName", 0, "Long Range");
    });
    // Row 1 has no base time and reads as an instant cast, which is also what Bite shows without
    // an index. The 1500 ms of row 3 show as 1 sec, cut down and not rounded; the 90000 ms
    // cooldown likewise shows as 1 min.
    Table(g_spellCastTimesDB, "SpellCastTimes.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 1);
      w.AddRow().Int("ID", 3).Int("Base", 1500);
    });
    // 1800000 ms are the 30 minutes in the heading of the lasting effect.
    Table(g_spellDurationDB, "SpellDuration.dbc", [](DbcWriter& w) {
      w.AddRow().Int("ID", 4).Int("Duration", 1800000).Int("MaxDuration", 1800000);
    });
    Table(g_stringLookupsDB, "StringLookups.dbc", [](DbcWriter& w) { w.AddRow().Int("ID", 3).String("String", "Interface\\Icons"); });
    s_fake.skillLineOf[701] = SKILL_FIRE;
    s_fake.skillLineOf[702] = SKILL_FIRE;
    s_fake.skillLineOf[601] = SKILL_FIRE;
  }
};

TEST_F(TrainerTextsTest, TheServicesSpellsAnswerTheTextFunctions) {
  // Without a pet the Bite service would get no header, and the row numbers used below would all
  // shift.
  s_fake.pet = PET, s_fake.petLevel = 10;
  s_fake.skillLineOf[BITE] = SKILL_BEAST;
  Open(0, {Service(700), Service(703), Service(TEACH_BITE), Service(600)});
  // Rows: Beast header, Bite, Fire header, Frost Armor, Frost Bolt, Tailoring: Cloak.
  ASSERT_EQ(Rows(), "Beast Training:header;Bite:available;Fire:header;Frost Armor:available;Frost Bolt:available;"
                    "Tailoring: Cloak:available;");
  // Row 4 lists its instant effect 1 before its aura, effect 0, so instant effects come first
  // whatever their index. Row 6 counts as a trade skill and not as a learned spell, because of
  // what 601 is.
  const std::pair<const char*, const char*> cases[] = {
      {"GetTrainerServiceIcon(4)", "Interface\\Icons\\Frost"},
      {"GetTrainerServiceIcon(5)", "nil"},
      {"GetTrainerServiceSkillLine(4)", "Fire"},
      {"GetTrainerServiceSkillLine(5)", "nil"},
      {"GetTrainerServiceDescription(4)", "Teaches Frost Armor."},
      {"GetTrainerServiceDescription(5)", "nil"},
      {"IsTrainerServiceLearnSpell(4)", "1,nil"},
      {"IsTrainerServiceLearnSpell(2)", "1,1"},
      {"IsTrainerServiceLearnSpell(6)", "nil,nil"},
      {"IsTrainerServiceTradeSkill(6)", "1"},
      {"IsTrainerServiceTradeSkill(4)", "nil"},
      {"GetTrainerServiceSpellStats(4)", "nil,50 Mana,Long Range (35 yd),1 sec cast,1 min cooldown"},
      {"GetTrainerServiceSpellStats(2)", "nil,50 Mana,Self (0 yd),Instant cast,No cooldown"},
      {"GetTrainerServiceEffects(4)", "Instant effect:,effect1,self,Lasting effect (30 min):,aura0,self"},
      // Passive, two instant effects on different targets, one aura.
      {"GetTrainerServiceEffects(5)", "effect0,self,effect1,an enemy,Passive effect:,aura2,self"},
      {"GetTrainerServiceEffects(1)", ""},
      {"GetTrainerServiceAbilityReq(2, 1)", "nil,1"},
  };
  for (const auto& [call, result] : cases)
    EXPECT_EQ(Eval(call), result) << call;

  // The purchase must carry the service's own spell, 700, and not the taught 701. Index 0 is
  // ignored without an error, which is why only two calls are recorded in the end.
  EXPECT_EQ(Run("BuyTrainerService(4)"), "");
  EXPECT_EQ(Run("BuyTrainerService(0)"), "");
  // OpenTrainer asks with the player's guid, not with the guid of the trainer that is open.
  EXPECT_EQ(Run("OpenTrainer()"), "");
  ASSERT_EQ(s_calls.size(), 2u);
  EXPECT_EQ(s_calls[0], "420 " + std::to_string(NPC) + " 700");
  EXPECT_EQ(s_calls[1], "418 " + std::to_string(PLAYER));
}

TEST_F(TrainerTextsTest, TradeSkillIconsStepsAndUsedTalents) {
  ItemStats_C cloak  = Cloth();
  cloak.m_displayId  = 33;
  cloak.m_description.Set("A warm cloak.");
  // Stored before the trainer is opened and with no hold on the cache, so the item is there when
  // the icon and description are read.
  cachetest::Items().Set(4000, cloak);
  TRAINERSERVICE step = Service(COOKING_STEP);
  step.stepReq        = COOKING_STEP_1;
  Open(2, {Service(600), step});
  ASSERT_EQ(Rows(), "Skill Levels:header;Journeyman Cook:available;Recipes:header;Tailoring: Cloak:available;");
  EXPECT_EQ(Eval("GetTrainerServiceIcon(4)"), "Interface\\Icons\\INV_Cloak");
  EXPECT_EQ(Eval("GetTrainerServiceDescription(4)"), "A warm cloak.") << "the created item's description";
  // The increase is the difference between two steps: 4 points give a maximum of 20, the required
  // step's 2 points give 10, and 20 - 10 is 10.
  EXPECT_EQ(Eval("GetTrainerServiceStepIncrease(2)"), "Increases your maximum Cooking skill by 10");
  EXPECT_EQ(Eval("GetTrainerServiceStepIncrease(4)"), "nil");

  // On a talent trainer a used row describes what it taught.
  s_fake.known = {701};
  // Sent as used, so the text comes from 701. The same service in state 0 shows 700's own "Teaches
  // Frost Armor." instead.
  Open(1, {Service(700, 2)});
  EXPECT_EQ(Eval("GetTrainerServiceDescription(2)"), "Armors you.");
}

// A data-supplied text formats when its conversions take the arguments and otherwise shows as it
// stands, for the list windows and the tooltip alike.
TEST(ServiceListFormatTest, AMismatchedTextShowsAsItStands) {
  struct CASE {
    const char* format;
    const char* expected;
  };
  // The arguments are a string and a number, named by "sd". The conversions must match them in
  // kind, order and count, so even "%s only" stays unformatted. An unformatted text also keeps its
  // "%%" as two characters.
  const CASE cases[] = {
      {"%s needs %d", "Leather needs 5"},
      {"%d needs %s", "%d needs %s"},
      {"%s only", "%s only"},
      {"100%% %s %d %d", "100%% %s %d %d"},
  };
  for (const CASE& c : cases) {
    char listed[64], tip[64];
    ServiceListFormat(listed, sizeof listed, c.format, "sd", "Leather", 5);
    EXPECT_STREQ(listed, c.expected) << c.format;
    // ServiceListFormatV takes a va_list, which only a variadic function can make, so this lambda
    // stands in for the tooltip's own caller. The format is its last named parameter, as va_start
    // requires.
    auto viaOwner = [&](const char* format, ...) {
      va_list args;
      va_start(args, format);
      ServiceListFormatV("Tooltip", tip, sizeof tip, format, "sd", args);
      va_end(args);
    };
    viaOwner(c.format, "Leather", 5);
    EXPECT_STREQ(tip, c.expected) << c.format;
  }
}

}  // namespace
