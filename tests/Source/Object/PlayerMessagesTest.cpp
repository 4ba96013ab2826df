// The player's own notices: a golden table of bodies and what each one shows, the flows that wait
// for the active player, a name or an item, the area triggers on the test clock, and the bodies
// a hostile server may send (each refused once, changing nothing, the next one applied).
#include "Ui/CGPetInfo.h"
#include "SentMessages.h"
#include "UnitFixture.h"

#include "../ConsoleCapture.h"

#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Object/NameCache.h"
#include "Object/ObjectClient/CGItem_C.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/Player_CInt.h"
#include "Object/ObjectClient/UnitSpellHooks.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Source/DB/CacheAnswers.h"
#include "WorldClient/AreaList.h"
#include "world/PlayerMsgBuilder.h"

#include <cmath>
#include <cstring>
#include <functional>

using namespace unittest;
namespace pm = testpeer::player;

namespace {

// Read by the hook at each call, so a test can play through the time before the world is in by
// setting it to 0.
int                      s_loggedIn;
// The restored cooldowns as text, since no real spell module stands behind the hook in these
// tests.
std::vector<std::string> s_cooldowns;

// Filled by position: seven hooks stay null and the eighth answers with s_loggedIn.
const PLAYERCLIENTHOOKS s_playerHooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                         [] { return s_loggedIn; }};

// The GUID after this one serves as a second item, and ROLLER + 1 as a second roller.
constexpr uint64_t ITEM   = 0x4000000000000200ull;
constexpr uint64_t ROLLER = 0x0000000100000033ull;

// Writes the values as 32-bit fields one behind the other, in the order given.
testpeer::Bytes U32s(std::initializer_list<uint32_t> values) {
  testpeer::Writer w;
  for (uint32_t v : values)
    w.U32(v);
  return w.Get();
}
testpeer::Bytes Guid(uint64_t guid) { return testpeer::Writer().U64(guid).Get(); }
// Joins parts of different widths: Cat({3}, U32s({5000})) is one byte followed by a four-byte
// field.
testpeer::Bytes Cat(testpeer::Bytes a, const testpeer::Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Takes bytes off the end; fewer must not exceed the size, or the unsigned subtraction wraps
// round.
testpeer::Bytes Cut(testpeer::Bytes bytes, size_t fewer) {
  bytes.resize(bytes.size() - fewer);
  return bytes;
}

class PlayerMessagesTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    // The notices look up spells, areas and triggers by id, so the tables have to be in place
    // before a message is delivered.
    WriteNoticeTables();
    FrameScript_Initialize();
    FrameScript_SetGlobalString("RANDOM_ROLL_RESULT", "%s rolls %d (%d-%d)");
    FrameScript_SetGlobalString("DEATHBIND_SUCCESSFUL", "Your home is set.");
    FrameScript_SetGlobalString("BREATH_LABEL", "Breath");
    FrameScript_SetGlobalString("BIND_ZONE_DISPLAY", "Bound at %s.");
    g_nameCache.Clear();
    cachetest::Items().Reset();
    ClntObjMgrSetServices(&RecordingServices());
    PlayerSetClientHooks(&s_playerHooks);
    UNITSPELLHOOKS hooks  = {};
    // Writes one cooldown as spell/item/category/left/category left/held, then the list it belongs
    // to. "10/0/4/1500/3000/1 list 0" is spell 10 without an item, category 4, 1500 and 3000 left,
    // held.
    hooks.RestoreCooldown = [](int32_t spell, int32_t item, int32_t category, int32_t left, int32_t categoryLeft,
                               int32_t held, uint32_t list) {
      s_cooldowns.push_back(std::to_string(spell) + "/" + std::to_string(item) + "/" + std::to_string(category) + "/" +
                            std::to_string(left) + "/" + std::to_string(categoryLeft) + "/" + std::to_string(held) +
                            " list " + std::to_string(list));
    };
    UnitSetSpellHooks(&hooks);
    s_sentMessages.clear();
    s_installedHandlers.clear();
    s_cooldowns.clear();
    // Set to 1 so that a cinematic starts at once; the test of the waiting one sets it to 0.
    s_loggedIn = 1;
    // Map 0 is the continent of triggers 1 and 2 in the table below, so trigger 3 must not be
    // reported.
    ClntObjMgrSetMapID(0);
    PlayerInitialize();
  }
  void TearDown() override {
    PlayerShutdown();
    // Drops the item timers and the stored player and pet spells, which would otherwise reach the
    // next test.
    PlayerLeaveWorld();
    UnitSetSpellHooks(nullptr);
    PlayerSetClientHooks(nullptr);
    ClntObjMgrSetServices(nullptr);
    g_nameCache.Clear();
    cachetest::Items().Reset();
    FrameScript_Destroy();
    UnitTest::TearDown();
  }

  void WriteNoticeTables() {
    DbcWriter spells = Writer("Spell.dbc");
    spells.AddRow().Int("ID", 5).String("Name", 0, "Water Breathing");
    PutTable("Spell.dbc", &g_spellDB, spells);
    DbcWriter areas = Writer("AreaTable.dbc");
    // The area is found by its number and not by its id: the bind point message carries 3 << 16,
    // while the zone message carries 12.
    areas.AddRow().Int("ID", 12).Int("AreaNumber", 3 << 16).String("AreaName", 0, "Elwynn");
    PutTable("AreaTable.dbc", &g_areaTableDB, areas);
    DbcWriter triggers = Writer("AreaTrigger.dbc");
    // Triggers 1 and 2 overlap along x, covering -10 to 10 and -5 to 15. Trigger 3 is larger and
    // contains them both, but lies on another continent.
    triggers.AddRow().Int("ID", 1).Int("ContinentID", 0).Float("Pos", 0, 0.0f).Float("Radius", 10.0f);
    triggers.AddRow().Int("ID", 2).Int("ContinentID", 0).Float("Pos", 0, 5.0f).Float("Radius", 10.0f);
    triggers.AddRow().Int("ID", 3).Int("ContinentID", 1).Float("Pos", 0, 0.0f).Float("Radius", 100.0f);
    PutTable("AreaTrigger.dbc", &g_areaTriggerDB, triggers);
  }

  // The race goes into the unit's bytes word and decides the points shown on a level gain; a
  // health of 0 gives a dead player.
  static CGPlayer_C* ActivePlayer(uint32_t race = 1, uint32_t health = 100) {
    CGUnit_C* unit = CreatePlayer(PLAYER, {{UNIT_FIELD_BYTES_0, race}, {UNIT_FIELD_HEALTH, health}});
    return unit ? static_cast<CGPlayer_C*>(unit) : nullptr;
  }
  static void Name(uint64_t guid, const char* name) {
    NameCache record;
    record.m_guid = guid;
    YStrCopy(record.m_name, name, sizeof record.m_name);
    // Storing a record also wakes whatever waits for this name, so a call to this helper can
    // itself put lines into the journal.
    g_nameCache.StoreRecord(record, guid);
  }

  // The handler's answer; the body must be read to its end whatever it held.
  static int Deliver(uint32_t id, const testpeer::Bytes& body) {
    MESSAGE_HANDLER handler = InstalledHandler(id);
    EXPECT_NE(handler, nullptr) << id;
    if (!handler)
      return -1;
    CDataStore msg;
    // The id is written in front and read back before the handler is called, so the handler starts
    // at the body while the position and size compared below both count the id.
    msg.PutData(&id, 4);
    if (!body.empty())
      msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    uint32_t read;
    msg.Get(read);
    int result = handler(nullptr, id, 0, &msg);
    EXPECT_EQ(msg.Tell(), msg.Size()) << "message " << id << " read to its end";
    return result;
  }
  static size_t Refusals(uint32_t id) { return Messages("PLAYERMSGERROR|" + std::to_string(id) + "|"); }
  static size_t Lines(const std::vector<std::string>& lines, const std::string& text) {
    // Counts lines equal to the whole text, so a longer line that merely contains it does not
    // count.
    return (size_t)std::count(lines.begin(), lines.end(), text);
  }
};

// ---- the golden table --------------------------------------------------------------------------------
TEST_F(PlayerMessagesTest, EachNoticeShowsExactlyWhatItsBodySays) {
  struct ROW {
    const char*              name;
    uint32_t                 id;
    testpeer::Bytes          body;
    std::vector<std::string> shown;     // journal or console lines, each exactly once
    std::vector<std::string> notShown;  // prefixes that must not appear
  };
  // In the force flags row, 0x3 sets bits 0 and 1 for the player and 0x20000 sets bit 17 for the
  // victim, so bit 0 shows on and then off, and bit 17 off and then on. The decimal target in the
  // bank row is UNIT_A, 0xF130000300000001. A timer value of 0xFFFFFFFF is printed as -1, because
  // the script receives it as signed. The last level argument is 2 at 10, 15 and 20 but 1 at 12.
  const ROW rows[] = {
    {"force flags", 27, U32s({0x3, 0x20000}),
     {"Self force flags:", "[0] ALWAYSBLOCK: on", "[0] ALWAYSBLOCK: off", "[1] ALWAYSPARRY: on",
      "Victim force flags:", "[17] DEBUGCOMBAT_NEVERBLOCKMELEE: on", "[17] DEBUGCOMBAT_NEVERBLOCKMELEE: off"}, {}},
    {"god mode", 35, {1}, {"Godmode enabled"}, {"Godmode disabled"}},
    {"cinematic in the world", 237, U32s({7}), {"CGGameUI::StartCinematic(7)"}, {}},
    {"inventory: nothing failed", 261, pm::InventoryChangeFailure(0, 0, ITEM, 0, 0), {}, {"CGGameUI::"}},
    {"inventory: the level", 261, pm::InventoryChangeFailure(1, 20, ITEM, 0, 3),
     {"CGGameUI::DisplayError(ERR_CANT_EQUIP_LEVEL_I)", "CGGameUI::UnlockItem(0x4000000000000200)"}, {}},
    {"inventory: wrong bag type without a slot", 261, pm::InventoryChangeFailure(15, 0, ITEM, ITEM + 1, 255),
     {"CGGameUI::DisplayError(ERR_WRONG_BAG_TYPE)", "CGGameUI::UnlockItem(0x4000000000000201)"}, {}},
    {"bag open", 262, Guid(ITEM), {"CGContainerFrame::OpenBag(0x4000000000000200)"}, {}},
    {"inspected by nobody known", 264, Guid(UNIT_B), {}, {"CGGameUI::DisplayError"}},
    {"inspected by a player", 264, Guid(OTHER), {"CGGameUI::DisplayError(ERR_INSPECT_S, \"Inspector\")"}, {}},
    {"proficiency", 282, Cat({2}, U32s({0x8})), {"Proficiency in item class 2 set to 00000008", "CGPaperDollInfoFrame::UpdateSkills"}, {}},
    {"aura time", 298, Cat({3}, U32s({5000})), {"CGBuffFrame::SetExpiry(3, 5000)"}, {}},
    {"combat mode off", 321, {}, {}, {}},
    {"healed", 323, U32s({50}), {"CGGameUI::OnHeal(0x0000000100000001, 50)"}, {}},
    {"another healed", 324, Cat(Guid(UNIT_A), U32s({9})), {"CGGameUI::OnHeal(0xF130000300000001, 9)"}, {}},
    {"bind point", 330, U32s({0, 3 << 16}), {"CGChatFrame::AddChatMessage(9, \"Bound at Elwynn.\")"}, {}},
    {"bind point in no known area", 330, U32s({0, 4 << 16}), {}, {"CGChatFrame::"}},
    {"bound", 331, Guid(UNIT_A), {"CGChatFrame::AddChatMessage(9, \"Your home is set.\")"}, {}},
    {"item pushed", 345, pm::ItemPushResult(PLAYER, 1, 1, 255, 4000),
     {"CGGameUI::OnItemPushResult(255, 4000, 0x0000000100000001, 1, 1)"}, {}},
    {"bad pet name", 363, {}, {"CGGameUI::DisplayError(ERR_INVALID_PETNAME)"}, {}},
    {"already bound", 424, {}, {"CGGameUI::DisplayError(ERR_DEATHBINDALREADYBOUND)"}, {}},
    {"bank", 426, Guid(UNIT_A), {"CGGameUI::Target(17379390974907645953)", "CGBankFrame::Open(0xF130000300000001)"}, {}},
    {"bank slot 0", 428, U32s({0}), {"CGGameUI::DisplayError(ERR_BANKSLOT_FAILED_TOO_MANY)"}, {}},
    {"bank slot 1", 428, U32s({1}), {"CGGameUI::DisplayError(ERR_BANKSLOT_INSUFFICIENT_FUNDS)"}, {}},
    {"bank slot 2", 428, U32s({2}), {"CGGameUI::DisplayError(ERR_BANKSLOT_NOTBANKER)"}, {}},
    {"bank slot 3", 428, U32s({3}), {}, {"CGGameUI::DisplayError"}},
    {"fish not hooked", 441, {}, {"CGGameUI::DisplayError(ERR_FISH_NOT_HOOKED)"}, {}},
    {"fish escaped", 442, {}, {"CGGameUI::DisplayError(ERR_FISH_ESCAPED)"}, {}},
    {"level 10", 453, U32s({10, 3, 4}), {"PLAYER_LEVEL_UP(10, 3, 4, 15, 2)"}, {}},
    {"level 15", 453, U32s({15, 3, 4}), {"PLAYER_LEVEL_UP(15, 3, 4, 15, 2)"}, {}},
    {"level 12", 453, U32s({12, 3, 4}), {"PLAYER_LEVEL_UP(12, 3, 4, 15, 1)"}, {}},
    {"level 20", 453, U32s({20, 0, 0}), {"PLAYER_LEVEL_UP(20, 0, 0, 20, 2)"}, {}},
    {"ping from one outside the party", 454, pm::MinimapPing(UNIT_A, 1.5f, -2.0f), {}, {"MINIMAP_PING"}},
    {"timer with its spell", 458, pm::MirrorTimerStart(1, 30000, 60000, 0xFFFFFFFF, 0, 5),
     {"MIRROR_TIMER_START(\"BREATH\", 30000, 60000, -1, 0, \"Water Breathing\")"}, {}},
    {"timer with an unknown spell", 458, pm::MirrorTimerStart(1, 1, 2, 3, 1, 999),
     {"MIRROR_TIMER_START(\"BREATH\", 1, 2, 3, 1, \"Breath\")"}, {}},
    {"timer of an unknown type", 458, pm::MirrorTimerStart(7, 1, 2, 3, 0, 0),
     {"MIRROR_TIMER_START(\"UNKNOWN\", 1, 2, 3, 0, \"\")"}, {}},
    {"timer paused", 459, Cat(U32s({0}), {1}), {"MIRROR_TIMER_PAUSE(\"EXHAUSTION\", 1)"}, {}},
    {"timer stopped", 460, U32s({2}), {"MIRROR_TIMER_STOP(\"FEIGNDEATH\")"}, {}},
    {"zone explored", 489, U32s({12, 50}),
     {"CGGameUI::DisplayError(ERR_ZONE_EXPLORED)", "CGGameUI::DisplayError(ERR_ZONE_EXPLORED_XP)"}, {}},
    {"zone explored without experience", 489, U32s({12, 0}), {}, {"CGGameUI::DisplayError"}},
    {"unknown zone explored", 489, U32s({13, 50}), {}, {"CGGameUI::DisplayError"}},
    {"roll of a known roller", 492, pm::RandomRoll(1, 100, 42, ROLLER),
     {"CGChatFrame::AddChatMessage(9, \"Alice rolls 42 (1-100)\")"}, {}},
  };
  ActivePlayer();
  Name(ROLLER, "Alice");
  Name(OTHER, "Inspector");
  // The inspection row needs this player to exist and to have a name; UNIT_B has neither, and its
  // row shows nothing.
  ASSERT_NE(CreatePlayer(OTHER, {}, 0), nullptr);
  // The bind point rows look the area up by number, which needs the list built from the area
  // table.
  AreaListInitialize();
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    s_journal.clear();
    s_messages.clear();
    // Force flags and god mode print to the console instead of the journal. A fresh capture for
    // each row keeps one row's lines out of the next.
    ConsoleCapture console;
    // Leaving combat mode shows no text, so the flag is set beforehand and its removal is checked
    // after the delivery.
    if (row.id == 321)
      CGPlayer_C::GetActivePtr()->m_flags |= PLAYERFLAG_COMBATMODE;
    EXPECT_EQ(Deliver(row.id, row.body), 1);
    if (row.id == 321)
      EXPECT_FALSE(CGPlayer_C::GetActivePtr()->IsInCombatMode());
    // Both outputs are put into one list, so a row does not have to say where its lines appear.
    std::vector<std::string> lines = s_journal;
    for (const auto& line : console.Lines())
      lines.push_back(line.text);
    for (const std::string& text : row.shown)
      EXPECT_EQ(Lines(lines, text), 1u) << text;
    for (const std::string& prefix : row.notShown)
      for (const std::string& line : lines)
        EXPECT_NE(line.rfind(prefix, 0), 0u) << line;
    // A row expecting no lines would also pass if its body were refused; this rules that out.
    EXPECT_EQ(Refusals(row.id), 0u);
  }
  AreaListShutdown();
  // What the rows leave behind: the mask from the proficiency row, and the binder from the row
  // with id 331.
  EXPECT_EQ(CGPlayer_C::GetItemProficiency(2), 0x8u);
  EXPECT_EQ(PlayerState().binder, UNIT_A);
}

TEST_F(PlayerMessagesTest, ARaceOtherThanTheFirstGainsNoSecondPointAtAMultipleOfFive) {
  // The same levels 10 and 15 end in 2 for race 1 in the table above and in 1 here.
  ActivePlayer(2);
  s_journal.clear();
  Deliver(453, U32s({10, 3, 4}));
  Deliver(453, U32s({15, 3, 4}));
  EXPECT_EQ(JournalCount("PLAYER_LEVEL_UP(10, 3, 4, 15, 1)"), 1u);
  EXPECT_EQ(JournalCount("PLAYER_LEVEL_UP(15, 3, 4, 15, 1)"), 1u);
}

TEST_F(PlayerMessagesTest, ACinematicBeforeTheWorldIsInWaitsForThePostInitTimer) {
  s_loggedIn = 0;
  s_journal.clear();
  Deliver(237, U32s({9}));
  EXPECT_EQ(JournalCount("CGGameUI::StartCinematic"), 0u);
  ActivePlayer();
  // s_loggedIn is still 0 at this point: the kept cinematic is started by the timer and not by the
  // hook's answer changing.
  AdvanceTimers(PLAYER_POSTINIT_MS);
  EXPECT_EQ(JournalCount("CGGameUI::StartCinematic(9)"), 1u) << "in place of the loading screen's end";
}

// ---- spells before and after the active player --------------------------------------------------------
TEST_F(PlayerMessagesTest, InitialSpellsWaitForThePlayerAndASecondListReplacesTheFirst) {
  DbcWriter spells = Writer("Spell.dbc");
  // Ids 10 to 20 exist in the table, so a spell missing later was dropped by the messages and not
  // for want of a row.
  for (int32_t id = 10; id <= 20; ++id)
    spells.AddRow().Int("ID", id);
  PutTable("Spell.dbc", &g_spellDB, spells);
  // The cooldown is restored at once although there is no player yet. Its last value is split: the
  // top bit becomes the held flag of 1, and the remaining 3000 is the time.
  Deliver(285, pm::InitialSpells({{10, 3}, {20, 7}}, {{10, 0, 4, 1500, 0x80000000u | 3000}}));
  EXPECT_EQ(s_cooldowns, (std::vector<std::string>{"10/0/4/1500/3000/1 list 0"})) << "bit 31 holds the cooldown";
  // Replaces the whole waiting list, so 10 and 20 are gone. With the three messages below it
  // becomes 11, 14, 13, 15 in that order, and that is how the spell book receives it.
  Deliver(285, pm::InitialSpells({{11, 1}, {12, 2}}, {}));
  Deliver(286, testpeer::Writer().U16(13).U16(5).Get());
  Deliver(287, testpeer::Writer().U16(12).U16(14).Get());   // 12 becomes 14 in place
  Deliver(287, testpeer::Writer().U16(99).U16(15).Get());   // unknown: 15 is appended
  EXPECT_EQ(JournalCount("CGSpellBookFrame::AddSpell"), 0u) << "no player to learn them yet";
  s_journal.clear();
  CGPlayer_C* player = ActivePlayer();
  // The spell book's and action bar's calls, in order.
  auto bookCalls = [] {
    // Other journal lines are left out, so the exact comparison covers just the spell book and the
    // action bar.
    std::vector<std::string> calls;
    for (const std::string& line : s_journal)
      if (line.rfind("CGSpellBookFrame::", 0) == 0 || line.rfind("CGActionBarFrame::", 0) == 0)
        calls.push_back(line);
    return calls;
  };
  EXPECT_EQ(bookCalls(), (std::vector<std::string>{"CGSpellBookFrame::Reset", "CGSpellBookFrame::AddSpell(11, 1, 0)",
                                                   "CGSpellBookFrame::AddSpell(14, 2, 0)",
                                                   "CGSpellBookFrame::AddSpell(13, 5, 0)",
                                                   "CGSpellBookFrame::AddSpell(15, 0, 0)"}));
  for (int32_t spell : {11, 13, 14, 15})
    EXPECT_TRUE(player->KnowsSpell(spell)) << spell;
  for (int32_t spell : {10, 12, 20})
    EXPECT_FALSE(player->KnowsSpell(spell)) << spell << ": replaced by the second list";
  s_journal.clear();
  // With the player present a learned spell goes straight to the book, and its last argument is 1
  // where the spells of the first list had 0.
  Deliver(286, testpeer::Writer().U16(16).U16(0).Get());
  Deliver(287, testpeer::Writer().U16(16).U16(17).Get());
  // The action bar and the book swap 16 for 17 before 16 is removed. Removing it first would leave
  // no entry to replace.
  EXPECT_EQ(bookCalls(), (std::vector<std::string>{"CGSpellBookFrame::AddSpell(16, 0, 1)",
                                                   "CGActionBarFrame::ReplaceSpell(16, 17)",
                                                   "CGSpellBookFrame::ReplaceSpell(16, 17)",
                                                   "CGSpellBookFrame::RemoveSpell(16)",
                                                   "CGActionBarFrame::RemoveSpell(16)"}));
  EXPECT_FALSE(player->KnowsSpell(16));
  EXPECT_TRUE(player->KnowsSpell(17)) << "learned in place, without announcing it";
}

TEST_F(PlayerMessagesTest, StoredButtonsArePlacedAtPostInitWithoutSpellsThePlayerDoesNotKnow) {
  // The message carries the full set of buttons, so those not in use are sent as 0.
  std::vector<uint32_t> buttons(PLAYER_NUM_BUTTONS, 0);
  buttons[0] = 10;            // a spell the player does not know
  buttons[1] = 0x80000005u;   // not a spell
  testpeer::Writer w;
  for (uint32_t b : buttons)
    w.U32(b);
  // Delivered before there is a player, so the buttons have to be kept until one is created.
  Deliver(284, w.Get());
  s_journal.clear();
  ActivePlayer();
  // A single slot is filled: spell 10 is left out as unknown and the zero buttons as empty.
  // 0x80000005 is 2147483653 in decimal.
  EXPECT_EQ(JournalCount("CGActionBarFrame::InitSlot"), 1u);
  EXPECT_EQ(JournalCount("CGActionBarFrame::InitSlot(1, 2147483653)"), 1u);
}

TEST_F(PlayerMessagesTest, ThePetsSpellsAreWhatItsUnitKnowsUntilThePetGoes) {
  ActivePlayer();
  CGUnit_C* pet = CreateUnit(UNIT_A, 1);
  ASSERT_NE(pet, nullptr);
  pm::PetSpells spells;
  spells.pet        = UNIT_A;
  spells.value      = 60000;
  spells.mode       = 0x0101;
  spells.actions[9] = 0x7000002;
  spells.spells     = {7, 8};
  // A pet's cooldown has no item field, and the hook gets 0 for it. The text ends in "list 1",
  // where the player's own cooldowns have "list 0".
  spells.cooldowns  = {{7, 2, 500, 0x80000000u | 900}};
  s_journal.clear();
  EXPECT_EQ(Deliver(364, pm::PetSpellList(spells)), 1);
  EXPECT_TRUE(pet->IsSpellKnown(7));
  EXPECT_TRUE(pet->IsSpellKnown(8));
  EXPECT_FALSE(pet->IsSpellKnown(9));
  EXPECT_EQ(s_cooldowns, (std::vector<std::string>{"7/0/2/500/900/1 list 1"}));
  // Only action 9 was given a value, so an action written to the wrong place would show here.
  for (uint32_t slot = 0; slot < 9; ++slot)
    EXPECT_EQ(CGPetInfo::GetAction(slot), 0u) << slot;
  EXPECT_EQ(CGPetInfo::GetAction(9), 0x7000002u);
  EXPECT_EQ(CGPetInfo::GetModeAndOrders(), 0x0101u);
  EXPECT_EQ(JournalCount("CGSpellBookFrame::AddPetSpell("), 2u);
  EXPECT_EQ(CGPetInfo::GetPetGUID(), UNIT_A);
  // One signal covers the whole message although two spells were added.
  EXPECT_EQ(JournalCount("CGSpellBookFrame::SignalSpellsChanged"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::UpdateTrainerServices"), 1u);

  s_journal.clear();
  // A list with no pet in it is how the server says that the pet is gone.
  EXPECT_EQ(Deliver(364, pm::PetSpellList({})), 1);
  EXPECT_FALSE(pet->IsSpellKnown(7)) << "the pet went";
  EXPECT_EQ(JournalCount("CGSpellBookFrame::ClearPetSpells"), 1u);
  EXPECT_EQ(CGPetInfo::GetPetGUID(), 0u);
  EXPECT_EQ(JournalCount("CGSpellBookFrame::SignalSpellsChanged"), 1u);
}

// ---- names that come later --------------------------------------------------------------------------------
TEST_F(PlayerMessagesTest, AResurrectionOfferWaitsForTheOfferersName) {
  ActivePlayer(1, 0);   // dead
  s_journal.clear();
  Deliver(334, Guid(ROLLER));
  Deliver(334, Guid(ROLLER));   // asked again before the name came
  EXPECT_EQ(JournalCount("CGGameUI::OnResurrectRequest"), 0u);
  // The arrival of the name sets off the offer. Two requests came from the same player, but a
  // single one is shown.
  Name(ROLLER, "Healer");
  EXPECT_EQ(JournalCount("CGGameUI::OnResurrectRequest(\"Healer\")"), 1u) << "once";

  Deliver(334, Guid(ROLLER + 1));
  // The answer that there is no such name ends the wait, and the stored offerer is cleared with
  // it.
  g_nameCache.RecordNotFound(ROLLER + 1);
  EXPECT_EQ(PlayerState().resurrectOfferer, 0u) << "no name: no offer to answer";
}

TEST_F(PlayerMessagesTest, RollsOfAnUnknownRollerAreShownInOrderWhenTheNameArrives) {
  ActivePlayer();
  Deliver(492, pm::RandomRoll(1, 100, 42, ROLLER));
  Deliver(492, pm::RandomRoll(1, 6, 3, ROLLER));
  Deliver(492, pm::RandomRoll(1, 6, 2, ROLLER + 1));
  s_journal.clear();
  Name(ROLLER, "Bob");
  // Both of Bob's rolls appear in the order they came in, while the roll of ROLLER + 1 goes on
  // waiting for its own name.
  EXPECT_EQ(s_journal, (std::vector<std::string>{"CGChatFrame::AddChatMessage(9, \"Bob rolls 42 (1-100)\")",
                                                 "CGChatFrame::AddChatMessage(9, \"Bob rolls 3 (1-6)\")"}));
  s_journal.clear();
  g_nameCache.RecordNotFound(ROLLER + 1);
  // The roll was dropped when the name was reported as not found, so a name that turns up later
  // does not bring it back.
  Name(ROLLER + 1, "Late");
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage"), 0u) << "a roller without a name shows nothing";
}

TEST_F(PlayerMessagesTest, ARollTextFromDataThatDoesNotMatchItsArgumentsIsShownAsItStands) {
  ActivePlayer();
  Name(ROLLER, "Eve");
  // The line supplies one name and three numbers, which do not fit four strings and a %n, so the
  // text must not be expanded.
  FrameScript_SetGlobalString("RANDOM_ROLL_RESULT", "%s %s %s %s %n");
  s_messages.clear();
  Deliver(492, pm::RandomRoll(1, 100, 42, ROLLER));
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(9, \"%s %s %s %s %n\")"), 1u);
  EXPECT_EQ(Messages("PLAYERTEXTFORMAT|RANDOM_ROLL_RESULT"), 1u);
}

// ---- item timers --------------------------------------------------------------------------------------------
TEST_F(PlayerMessagesTest, TimersOfAnItemNotYetSeenApplyOnceWhenItArrivesAcrossATickWrap) {
  ActivePlayer();
  s_clockNs = (0xFFFFFFFFull - 500) * 1000000ull;   // the tick count wraps in 500 ms
  Deliver(475, pm::ItemDuration(ITEM, 60));
  Deliver(476, pm::EnchantmentTime(ITEM, 2, 30));
  // The item does not exist yet, so its timers are held in the store under its GUID.
  ASSERT_NE(PlayerGetItemExpiration(ITEM), nullptr);
  ItemStats_C record = {};
  // The item's entry is 300, so its record has to be in the cache when the item is created.
  cachetest::Items().Set(300, record);
  ObjUpdateBuilder b;
  b.Create(ITEM, ID_ITEM,
           ObjUpdateBuilder::CreateFields(ITEM, ID_ITEM, {{OBJECT_FIELD_ENTRY, 300}, {ITEM_FIELD_OWNER, (uint32_t)PLAYER},
                                                           {ITEM_FIELD_OWNER + 1, (uint32_t)(PLAYER >> 32)}}),
           0);
  ASSERT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
  CGItem_C* item = static_cast<CGItem_C*>(ClntObjMgrGetObjectPtr(ITEM));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(PlayerGetItemExpiration(ITEM), nullptr) << "applied once";
  AdvanceMs(1000);   // past the wrap
  // The messages give seconds and the item answers in milliseconds: 60 s less the 1000 ms gone by
  // is 59000, and the enchantment's 30 s leaves 29000. A plain comparison of ticks would go wrong
  // here, as the end lies past the wrap.
  EXPECT_EQ(item->GetDurationTimeLeft(), 59000u);
  EXPECT_EQ(item->GetEnchantmentTimeLeft(2), 29000u);
  EXPECT_EQ(item->GetEnchantmentTimeLeft(0), 0u);
  // A duration of 0 takes the timer away, and nothing is put into the store because the item
  // exists.
  Deliver(475, pm::ItemDuration(ITEM, 0));   // the item is known now: straight to it
  EXPECT_EQ(item->GetDurationTimeLeft(), 0u);
  EXPECT_EQ(PlayerGetItemExpiration(ITEM), nullptr);
}

TEST_F(PlayerMessagesTest, TheItemTimerStoreKeepsTheNewestRecords) {
  // The bound is inclusive, so one record more than the store holds is sent and the last one
  // pushes out the first.
  for (uint64_t n = 0; n <= PLAYER_MAX_ITEM_EXPIRATIONS; ++n)
    Deliver(475, pm::ItemDuration(ITEM + n, 5));
  EXPECT_EQ(PlayerGetItemExpiration(ITEM), nullptr) << "the oldest went";
  EXPECT_NE(PlayerGetItemExpiration(ITEM + 1), nullptr);
  EXPECT_NE(PlayerGetItemExpiration(ITEM + PLAYER_MAX_ITEM_EXPIRATIONS), nullptr);
  EXPECT_EQ(Messages("ITEMEXPIRATIONFULL|"), 1u);
  PlayerLeaveWorld();
  EXPECT_EQ(PlayerGetItemExpiration(ITEM + 1), nullptr) << "freed on leaving the world";
}

// ---- area triggers -----------------------------------------------------------------------------------------------
TEST_F(PlayerMessagesTest, AnAreaTriggerIsReportedOnceOnEntryAndAgainOnlyAfterLeavingItByATenth) {
  CGPlayer_C* player = ActivePlayer();
  ASSERT_NE(player, nullptr);
  // Moves the player, lets 100 ms of timers run, and returns the triggers reported in that step
  // alone. The sent messages are cleared first, so earlier reports are not counted again.
  auto at = [&](float x) {
    player->m_movement.m_position = NQuillan::C3Vector(x, 0.0f, 0.0f);
    s_sentMessages.clear();
    AdvanceTimers(100);
    std::vector<uint32_t> triggers;
    for (const SENTMSG& sent : s_sentMessages) {
      uint32_t trigger = 0;
      if (sent.id == 180 && pm::ReadAreaTrigger(sent.body, &trigger))
        triggers.push_back(trigger);
    }
    return triggers;
  };
  // x = 0 is inside both 1 and 2, and just one of them is reported per check.
  EXPECT_EQ(at(0.0f), std::vector<uint32_t>{1}) << "the first row of the table wins";
  EXPECT_EQ(at(0.0f), std::vector<uint32_t>{});
  // Trigger 1 is left at 10 x 1.1 = 11, not at its radius of 10. The margin keeps a player
  // standing on the edge from setting it off again and again.
  EXPECT_EQ(at(10.5f), std::vector<uint32_t>{}) << "out of the radius, not yet 10 % beyond";
  // 11.5 is past 11, so trigger 1 is left; the distance to trigger 2 is 6.5, within its radius of
  // 10.
  EXPECT_EQ(at(11.5f), std::vector<uint32_t>{2}) << "left trigger 1, stands in trigger 2";
  // Trigger 3 would contain this point with its radius of 100, but it is on continent 1.
  EXPECT_EQ(at(40.0f), std::vector<uint32_t>{});
  EXPECT_EQ(at(0.0f), std::vector<uint32_t>{1});
  player->m_movement.m_position = NQuillan::C3Vector(NAN, 0.0f, 0.0f);
  EXPECT_EQ(at(NAN), std::vector<uint32_t>{}) << "a position that is not finite is skipped";

  PlayerShutdown();
  EXPECT_EQ(PlayerState().areaTriggerTimer, 0u);
  // Moving far away and back to x = 0 gave a report earlier; now that the timer is stopped,
  // neither step does.
  EXPECT_EQ(at(40.0f), std::vector<uint32_t>{});
  EXPECT_EQ(at(0.0f), std::vector<uint32_t>{}) << "the timer is gone";
  // Started again so that the shutdown in TearDown has a running module to stop.
  PlayerInitialize();
}

// ---- hostile bodies -----------------------------------------------------------------------------------------------
TEST_F(PlayerMessagesTest, AHostileBodyIsRefusedOnceChangesNothingAndTheNextOneApplies) {
  struct ROW {
    const char*     name;
    uint32_t        id;
    testpeer::Bytes bad, good;
  };
  // Most pairs sit on either side of a limit: faction index 63 is taken and 64 refused, aura slot
  // 55 and 56, item class 15 and 16, enchantment slot 4 and 5. The faction list has to have
  // exactly 64 entries, so 63 and 65 are both refused.
  const ROW rows[] = {
    {"factions 0", 277, pm::InitialFactions(0, 1, 0), pm::InitialFactions(64, 1, 5)},
    {"factions 63", 277, pm::InitialFactions(63, 1, 0), pm::InitialFactions(64, 1, 5)},
    {"factions 65", 277, pm::InitialFactions(65, 1, 0), pm::InitialFactions(64, 1, 5)},
    {"factions 64 cut", 277, Cut(pm::InitialFactions(64, 1, 0), 1), pm::InitialFactions(64, 1, 5)},
    {"faction index 64", 278, U32s({64}), U32s({63})},
    {"standing index", 279, U32s({0xFFFFFFFF, 5}), U32s({1, 5})},
    {"aura slot 56", 298, Cat({56}, U32s({1})), Cat({55}, U32s({1}))},
    {"item class 16", 282, Cat({16}, U32s({1})), Cat({15}, U32s({1}))},
    {"enchantment slot 5", 476, pm::EnchantmentTime(ITEM, 5, 1), pm::EnchantmentTime(ITEM, 4, 1)},
    {"enchantment slot 2^32 - 1", 476, pm::EnchantmentTime(ITEM, 0xFFFFFFFF, 1), pm::EnchantmentTime(ITEM, 0, 1)},
    {"ping NaN", 454, pm::MinimapPing(UNIT_A, NAN, 1.0f), pm::MinimapPing(UNIT_A, 1.0f, 1.0f)},
    {"ping infinite", 454, pm::MinimapPing(UNIT_A, 1.0f, INFINITY), pm::MinimapPing(UNIT_A, 1.0f, 1.0f)},
    {"spell count past the bytes", 285, testpeer::Writer().U8(0).U16(0xFFFF).U16(1).U16(2).Get(),
     pm::InitialSpells({{1, 1}}, {})},
    {"cooldown count past the bytes", 285, testpeer::Writer().U8(0).U16(0).U16(0xFFFF).Get(), pm::InitialSpells({}, {})},
    {"pet spell count past the bytes", 364, Cat(Cat(Guid(UNIT_A), U32s({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), {255, 1}),
     pm::PetSpellList({})},
  };
  ActivePlayer();
  for (const ROW& row : rows) {
    SCOPED_TRACE(row.name);
    // The good body of an enchantment row leaves a timer for ITEM in the store. Without this call
    // the next row would find it and fail its check for an empty store.
    PlayerLeaveWorld();   // no item timers, initial spells or pet spells
    s_messages.clear();
    s_journal.clear();
    s_cooldowns.clear();
    EXPECT_EQ(Deliver(row.id, row.bad), 0);
    EXPECT_EQ(Refusals(row.id), 1u);
    EXPECT_EQ(s_journal, std::vector<std::string>{}) << "nothing shown";
    EXPECT_EQ(s_cooldowns, std::vector<std::string>{});
    // The enchantment rows use ITEM, so a refused slot that had still been stored would be found
    // here.
    EXPECT_EQ(PlayerGetItemExpiration(ITEM), nullptr);
    EXPECT_EQ(CGPlayer_C::GetItemProficiency(16), 0u);
    EXPECT_EQ(Deliver(row.id, row.good), 1) << "the next one applies";
    // Still one report: the good body after the refusal adds none.
    EXPECT_EQ(Refusals(row.id), 1u);
  }
  // The mask from the good body of the item class row is kept through the later PlayerLeaveWorld
  // calls.
  EXPECT_EQ(CGPlayer_C::GetItemProficiency(15), 1u);
}

// Every cut of a whole body at a field boundary or inside one is refused once and read to the end.
TEST_F(PlayerMessagesTest, EveryCutBodyIsRefused) {
  // Ids whose body is empty, such as 321 and 363, are missing because there is nothing to cut. Id
  // 261 is listed twice, once with code 1 and a level and once with code 3 and none.
  const std::pair<uint32_t, testpeer::Bytes> bodies[] = {
    {27, U32s({1, 2})},
    {35, {1}},
    {237, U32s({1})},
    {246, Cat(U32s({1}), Guid(UNIT_A))},
    {261, pm::InventoryChangeFailure(1, 20, ITEM, ITEM, 3)},
    {261, pm::InventoryChangeFailure(3, 0, ITEM, ITEM, 3)},
    {262, Guid(ITEM)},
    {264, Guid(UNIT_A)},
    {277, pm::InitialFactions(64, 1, 1)},
    {278, U32s({1})},
    {279, U32s({1, 2})},
    {282, Cat({1}, U32s({1}))},
    {284, testpeer::Bytes(PLAYER_NUM_BUTTONS * 4, 0)},
    {285, pm::InitialSpells({{1, 1}, {2, 2}}, {{1, 2, 3, 4, 5}})},
    {286, testpeer::Writer().U16(1).U16(1).Get()},
    {287, testpeer::Writer().U16(1).U16(2).Get()},
    {298, Cat({1}, U32s({1}))},
    {323, U32s({1})},
    {324, Cat(Guid(UNIT_A), U32s({1}))},
    {330, U32s({0, 1})},
    {331, Guid(UNIT_A)},
    {334, Guid(UNIT_A)},
    {345, pm::ItemPushResult(PLAYER, 1, 1, 1, 1)},
    {364, [] {
       // A small function builds this body because the pet, its spells and its cooldowns are set
       // one by one; with both lists filled, the cuts also fall inside their entries.
       pm::PetSpells p;
       p.pet = UNIT_A;
       p.spells = {1, 2};
       p.cooldowns = {{1, 2, 3, 4}};
       return pm::PetSpellList(p);
     }()},
    {426, Guid(UNIT_A)},
    {428, U32s({1})},
    {453, U32s({1, 2, 3})},
    {454, pm::MinimapPing(UNIT_A, 1, 2)},
    {458, pm::MirrorTimerStart(1, 1, 1, 1, 1, 1)},
    {459, Cat(U32s({1}), {1})},
    {460, U32s({1})},
    {475, pm::ItemDuration(ITEM, 1)},
    {476, pm::EnchantmentTime(ITEM, 1, 1)},
    {489, U32s({12, 1})},
    {492, pm::RandomRoll(1, 2, 3, ROLLER)},
  };
  ActivePlayer();
  for (const auto& [id, body] : bodies)
    for (size_t cut = 0; cut < body.size(); ++cut) {
      SCOPED_TRACE(std::to_string(id) + " cut at " + std::to_string(cut));
      s_messages.clear();
      s_journal.clear();
      // The first cut is 0, an empty body, and the last leaves out a single byte.
      EXPECT_EQ(Deliver(id, testpeer::Bytes(body.begin(), body.begin() + (ptrdiff_t)cut)), 0);
      EXPECT_EQ(Refusals(id), 1u);
      // State is not reset between cuts, so this also shows that earlier refused bodies left
      // nothing behind that a later one would display.
      EXPECT_EQ(s_journal, std::vector<std::string>{});
    }
}

}  // namespace
