// The player's actions: the handlers of the item-text, mount, taxi, killer and speech messages
// (golden rows, and every cut or bad body refused with the state untouched), the senders byte for
// byte as the test peer reads them, the pending item, the soulstone and the item and tracking
// checks.
#include "PlayerFixture.h"

#include "DB/DBClient/ClientDB.h"
#include "Common/GameObjectDefs/GameObjectDefs.h"
#include "Console/ConsoleVar.h"
#include "Model/Model.h"
#include "Object/GameObjectStats.h"
#include "Object/ObjectClient/CGGameObject_C.h"
#include "Object/ObjectClient/GameObjectBehaviors.h"
#include "Object/ObjectClient/Unit_C.h"
#include "Ui/CGCursor.h"
#include "Ui/CGItemTextFrame.h"
#include "Ui/CGTaxiMapFrame.h"
#include "../ConsoleCapture.h"
#include "world/PlayerMsgBuilder.h"

#include <cmath>

using namespace unittest;
namespace peer = testpeer::player;

namespace {

constexpr uint64_t NPC_A  = UNIT_A;
constexpr uint64_t NPC_B  = UNIT_B;
// For items in the player's own slots the offset from ITEM_BASE is the slot number and the entry
// is 100 more, so slot 23 holds entry 123. Tests that put a record into the item cache under 119,
// 123 or 150 rely on these numbers.
constexpr uint64_t PACKED = ITEM_BASE + 23;   // in the first backpack slot
constexpr uint64_t BAG    = ITEM_BASE + 19;   // the first bag, entry 119
constexpr uint64_t BAGGED = ITEM_BASE + 50;   // in slot 2 of that bag
constexpr uint64_t GO_A   = 0xF110000500000001ull;

struct Expected {
  std::vector<std::string> journal = {};   // lines that must be there, once each
  std::vector<std::string> console = {};
};

class PlayerActionsTest : public PlayerTest {
protected:
  // The base fixture comes first, since the table writers build on it. The tables hold just the
  // rows the tests name, so a test that adds an ID must add its row here or replace the table
  // itself.
  void SetUp() override {
    PlayerTest::SetUp();
    WriteFriendAndFoeTemplates();
    DbcWriter nodes = Writer("TaxiNodes.dbc");
    // Node 2 is left out on purpose: a golden row sends a mask with only that node and expects no
    // line for it.
    nodes.AddRow().Int("ID", 1).String("Name", 0, "Northshire");
    nodes.AddRow().Int("ID", 3).String("Name", 0, "Lakeshire");
    PutTable("TaxiNodes.dbc", &g_taxiNodesDB, nodes);
    DbcWriter subClasses = Writer("ItemSubClass.dbc");
    subClasses.AddRow().Int("classID", 6).Int("subClassID", 3).String("displayName", 0, "Bullet");
    PutTable("ItemSubClass.dbc", &g_itemSubClassDB, subClasses);
    DbcWriter emotes = Writer("Emotes.dbc");
    // Emotes 10 and 11 differ only in bit 0x4000, which is what makes an emote need a standing
    // player.
    emotes.AddRow().Int("ID", 10).Int("Flags", 0x4000);
    emotes.AddRow().Int("ID", 11).Int("Flags", 0);
    emotes.AddRow().Int("ID", 12).Int("Flags", 0x40);   // the talk gesture of vocal speech
    PutTable("Emotes.dbc", &g_emotesDB, emotes);
    // Spell 70 raises its caster (effect 18 on target 1), 71 heals (effect 10).
    DbcWriter spells = Writer("Spell.dbc");
    // The raising effect sits in the second effect column, so a search that looked at the first
    // one alone would miss it.
    spells.AddRow().Int("ID", 70).Int("Effect", 1, 18).Int("ImplicitTargetB", 1, 1);
    spells.AddRow().Int("ID", 71).Int("Effect", 0, 10).Int("ImplicitTargetA", 0, 1);
    PutTable("Spell.dbc", &g_spellDB, spells);
    DbcWriter locks = Writer("Lock.dbc");
    // Columns 0 and 2 are filled and column 1 stays empty, so a check that stops at the first gap
    // never reaches the lock type in column 2.
    locks.AddRow().Int("ID", 6).Int("Type", 0, 1).Int("Index", 0, 2).Int("Type", 2, 2).Int("Index", 2, 3);
    PutTable("Lock.dbc", &g_lockDB, locks);
    // The game object records are cleared both before and after each test, so a record set under
    // entry 10 in one test can't answer in another.
    cachetest::GameObjects().Reset();
  }
  void TearDown() override {
    cachetest::GameObjects().Reset();
    PlayerTest::TearDown();
  }

  // The active player of race 1, class 1, level 10, friendly to template 1, with a backpack item
  // (entry 123) and a bag (entry 119) whose slot 2 holds another (entry 150).
  CGPlayer_C* Packed(Fields more = {}) {
    // emplace keeps a value the caller already gave, so a test may choose its own faction template
    // or level. Race and class are assigned and can't be overridden this way.
    more.emplace(UNIT_FIELD_FACTIONTEMPLATE, 1);
    more.emplace(UNIT_FIELD_LEVEL, 10);
    more[UNIT_FIELD_BYTES_0] = 0x0101;
    ObjUpdateBuilder b = Dressed(PLAYER, {{23, PACKED}, {19, BAG}}, 39, 1, more);
    Fields bagged = {{OBJECT_FIELD_ENTRY, 150}, {ITEM_FIELD_OWNER, Lo(PLAYER)}, {ITEM_FIELD_OWNER + 1, Hi(PLAYER)},
                     {ITEM_FIELD_CONTAINED, Lo(BAG)}, {ITEM_FIELD_CONTAINED + 1, Hi(BAG)}};
    b.Create(BAGGED, ID_ITEM, ObjUpdateBuilder::CreateFields(BAGGED, ID_ITEM, bagged), 0);
    // An EXPECT and not an ASSERT, because the fatal form returns without a value and this method
    // has to return a pointer. Callers therefore check the result against null.
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    // A bag slot is a GUID in two 32-bit fields, so slot 2 starts at offset 4 and its high half is
    // at 5. The bag must exist before its fields can be set, which is why this follows the update.
    SetFields(BAG, {{CONTAINER_FIELD_NUM_SLOTS, 4}, {CONTAINER_FIELD_SLOT_1 + 4, Lo(BAGGED)},
                    {CONTAINER_FIELD_SLOT_1 + 5, Hi(BAGGED)}});
    return Player(PLAYER);
  }
  // The NPC flags go into the second byte of UNIT_FIELD_BYTES_1, hence the shift by 8. Faction 1
  // is friendly to the player made by Packed and 2 is hostile. The position is set straight in the
  // movement data once the unit exists.
  static CGUnit_C* Npc(uint64_t guid, uint32_t npcFlags, uint32_t faction = 1, NQuillan::C3Vector at = {}) {
    CGUnit_C* npc = CreateUnit(guid, 1, {{UNIT_FIELD_FACTIONTEMPLATE, faction}, {UNIT_FIELD_BYTES_1, npcFlags << 8}});
    if (npc)
      npc->GetMovement()->m_position = at;
    return npc;
  }
  // The cast isn't checked, so the GUID must be an item's.
  static CGItem_C* Item(uint64_t guid) { return static_cast<CGItem_C*>(ClntObjMgrGetObjectPtr(guid)); }

  // JournalCount also accepts the beginning of a line, as the tests that pass only
  // "CGGameUI::DisplayError" show, so this alone doesn't rule out further lines. The golden rows
  // check the journal's size as well for that reason.
  static void ExpectOnce(const Expected& e, const ConsoleCapture& console) {
    for (const std::string& line : e.journal)
      EXPECT_EQ(JournalCount(line), 1u) << line;
    for (const std::string& line : e.console)
      EXPECT_EQ(const_cast<ConsoleCapture&>(console).Count(line), 1u) << line;
  }
  // Picks the messages with one id in the order they were sent, so a test can ignore others sent
  // by the same action.
  static std::vector<SENTMSG> Sent(uint32_t id) {
    std::vector<SENTMSG> out;
    for (const SENTMSG& s : s_sentMessages)
      if (s.id == id)
        out.push_back(s);
    return out;
  }
};

// Prints a GUID the way the journal does, with sixteen upper-case digits. That takes 19 characters
// with the prefix and the NUL, so the buffer has room.
std::string Hex(uint64_t guid) {
  char text[24];
  snprintf(text, sizeof text, "0x%016llX", (unsigned long long)guid);
  return text;
}

// ---- golden rows ---------------------------------------------------------------------------------------
struct Row {
  const char*     name;
  uint32_t        id;
  testpeer::Bytes body;
  Expected        expected;
  size_t          journalLines;   // the journal holds exactly this many lines
};

TEST_F(PlayerActionsTest, EachMessageDoesExactlyWhatItsRowSays) {
  // Ordered by result code, starting at 1, since 0 is success: result 3 finds
  // ERR_TAXINOTENOUGHMONEY at index 2.
  const std::string taxiErrors[] = {
      "ERR_TAXIUNSPECIFIEDSERVERERROR", "ERR_TAXINOSUCHPATH", "ERR_TAXINOTENOUGHMONEY", "ERR_TAXITOOFARAWAY",
      "ERR_TAXINOVENDORNEARBY", "ERR_TAXINOTVISITED", "ERR_TAXIPLAYERBUSY", "ERR_TAXIPLAYERALREADYMOUNTED",
      "ERR_TAXIPLAYERSHAPESHIFTED", "ERR_TAXIPLAYERMOVING", "ERR_TAXISAMENODE"};
  // A node's bit in the taxi masks is its ID less one, so 0x5 names nodes 1 and 3. The delay of
  // 2500 in the translating 175 row is in milliseconds and reaches the script event as 2.5
  // seconds.
  std::vector<Row> rows = {
      {"353 result 0", 353, peer::ActionResult(0), {{"CGGameUI::DisplayError(ERR_MOUNT_INVALIDMOUNTEE)"}}, 1},
      {"353 result 9", 353, peer::ActionResult(9), {{"CGGameUI::DisplayError(ERR_MOUNT_FORCEDDISMOUNT)"}}, 1},
      {"353 result 10 shows nothing", 353, peer::ActionResult(10), {}, 0},
      {"353 result 11 shows nothing", 353, peer::ActionResult(11), {}, 0},
      {"354 result 0", 354, peer::ActionResult(0), {{"CGGameUI::DisplayError(ERR_DISMOUNT_NOPET)"}}, 1},
      {"354 result 2", 354, peer::ActionResult(2), {{"CGGameUI::DisplayError(ERR_DISMOUNT_NOTYOURPET)"}}, 1},
      {"354 result 3 shows nothing", 354, peer::ActionResult(3), {}, 0},
      {"416 result 12 shows nothing", 416, peer::ActionResult(12), {}, 0},
      {"174 of a known item", 174, peer::ReadItemOk(PACKED), {{"CGItemTextFrame::ShowPage(" + Hex(PACKED) + ", 1)"}}, 1},
      {"174 of an unknown item", 174, peer::ReadItemOk(ITEM_BASE + 99), {}, 0},
      {"175 result 0", 175, peer::ReadItemFailed(PACKED, 0), {{"CGItemTextFrame::ShowPage(" + Hex(PACKED) + ", 1)"}}, 1},
      {"175 result 1 translates", 175, peer::ReadItemFailed(PACKED, 1, 2500),
       {{"CGItemTextFrame::ShowPage(" + Hex(PACKED) + ", 0)", "CGScriptEvents::SignalEvent(274, 2.500000)"}}, 2},
      {"175 result 2 of another text", 175, peer::ReadItemFailed(PACKED, 2), {}, 0},
      {"411 window without paths", 411, peer::TaxiNodes(true, NPC_A, 1, 0, 5),
       {{"CGGameUI::DisplayError(ERR_TAXINOPATHS)"}}, 1},
      {"411 console without paths", 411, peer::TaxiNodes(false, 0, 0, 0, 5), {{}, {"No taxi nodes for you!"}}, 0},
      {"411 console with nodes 1 and 3", 411, peer::TaxiNodes(false, 0, 0, 0x5, 0x5),
       {{}, {"[01]: Northshire", "[03]: Lakeshire"}}, 0},
      {"411 console with a node the table lacks", 411, peer::TaxiNodes(false, 0, 0, 0x2, 0x2), {}, 0},
      {"411 window whose map cannot load", 411, peer::TaxiNodes(true, NPC_A, 2, 0x1, 0x1), {}, 0},
      {"417 a new path", 417, {}, {{"CGGameUI::DisplayError(ERR_NEWTAXIPATH)"}}, 1},
  };
  for (uint32_t result = 1; result <= 11; ++result)
    rows.push_back({"416 taxi error", 416, peer::ActionResult(result),
                    {{"CGGameUI::DisplayError(" + taxiErrors[result - 1] + ")"}}, 1});
  // One player serves all the rows, so what a message changes stays for the rows after it. Only
  // the journal, the reports and the console capture start afresh each time.
  ASSERT_NE(Packed(), nullptr);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " (" + std::to_string(rows.size()) + " rows)");
    ConsoleCapture console;
    s_journal.clear();
    s_messages.clear();
    EXPECT_EQ(Deliver(row.id, row.body), 1);
    ExpectOnce(row.expected, console);
    EXPECT_EQ(s_journal.size(), row.journalLines);
    // Node lines begin with "[01]" and the like, so "[0" catches any of nodes 1 to 9 in a row that
    // expects none. This covers the node that the table lacks, which must be passed over silently.
    if (row.expected.console.empty()) {
      EXPECT_FALSE(console.Contains("[0")) << "no node line";
    }
    // Showing nothing isn't the same as refusing: even the result codes without a text and the
    // unknown item must be handled without a report.
    EXPECT_EQ(Refusals(row.id), 0u);
  }
  // The flag was set by the 174 row and must still be there after every later row has run.
  EXPECT_TRUE(Item(PACKED)->m_itemFlags & ITEM_READ) << "174 marks the item read";
}

// The window opens once the taxi map of the current node is prepared, with both masks and its square.
TEST_F(PlayerActionsTest, TheTaxiWindowOpensOnThePreparedMap) {
  // Static because the hook is a plain function pointer: the lambda can't capture a local, but it
  // can use a static.
  static uint64_t s_masks[2];
  // A copy of the fixture's hooks with only the map loader replaced, so the other hooks go on
  // writing to the journal.
  PLAYERCLIENTHOOKS hooks = s_playerHooks;
  hooks.TaxiMapLoad = [](int32_t node, float rect[4], uint64_t reachable, uint64_t known) {
    s_masks[0] = reachable, s_masks[1] = known;
    // The square depends on the node, so node 2 gets 20, 21, 22 and 23. The row written below puts
    // that node at 21.5 and 20.5, inside that range.
    for (int i = 0; i < 4; ++i)
      rect[i] = (float)(node * 10 + i);
    return 1;
  };
  PlayerSetClientHooks(&hooks);
  DbcWriter nodes = Writer("TaxiNodes.dbc");
  nodes.AddRow().Int("ID", 2).Int("MapID", 0).Float("X", 21.5f).Float("Y", 20.5f).String("Name", 0, "Start");
  PutTable("TaxiNodes.dbc", &g_taxiNodesDB, nodes);
  ASSERT_NE(Packed(), nullptr);
  s_journal.clear();
  // The reachable mask comes before the known one. 0x6 stands for nodes 2 and 3 and 0xE for nodes
  // 2, 3 and 4, so masks passed in the wrong order would be seen in the hook.
  EXPECT_EQ(Deliver(411, peer::TaxiNodes(true, NPC_A, 2, 0x6, 0xE)), 1);
  EXPECT_EQ(CGTaxiMapFrame::GetFlightMaster(), NPC_A);
  EXPECT_EQ(CGTaxiMapFrame::GetStartNode(), 2u);
  EXPECT_EQ(s_masks[0], 0x6u);
  EXPECT_EQ(s_masks[1], 0xEu);
  EXPECT_EQ(Deliver(416, peer::ActionResult(0)), 1);
  EXPECT_EQ(CGTaxiMapFrame::GetFlightMaster(), 0u) << "416 result 0 closes the map";
  // The fixture's hooks go back in, so the replaced loader is used by this test alone.
  PlayerSetClientHooks(&s_playerHooks);
}

// Every handler of the file refuses every cut of its body with one report and no effect; the
// whole body applies right after.
TEST_F(PlayerActionsTest, ACutBodyIsRefusedOnceAndChangesNothing) {
  const struct {
    uint32_t        id;
    testpeer::Bytes body;
    // Only the start of the line is given, since the row checks that the message took effect and
    // not its exact wording. An empty text means that the message leaves no journal line to look
    // for. Message 417 isn't in the list, because a body without bytes can't be cut.
    std::string     effect;   // the journal line of the whole body
  } rows[] = {
      {174, peer::ReadItemOk(PACKED), "CGItemTextFrame::ShowPage"},
      {175, peer::ReadItemFailed(PACKED, 1, 1000), "CGItemTextFrame::ShowPage"},
      {328, peer::MarkedPosition(1.0f, 2.0f, 3.0f, 0), ""},
      {332, peer::KilledBy(NPC_A), "CGGameUI::DisplayError(ERR_KILLED_BY_S"},
      {353, peer::ActionResult(1), "CGGameUI::DisplayError(ERR_MOUNT_"},
      {354, peer::ActionResult(1), "CGGameUI::DisplayError(ERR_DISMOUNT_"},
      {411, peer::TaxiNodes(true, NPC_A, 1, 0, 0), "CGGameUI::DisplayError(ERR_TAXINOPATHS)"},
      {413, peer::TaxiStatus(NPC_A, 1), ""},
      {416, peer::ActionResult(3), "CGGameUI::DisplayError(ERR_TAXINOTENOUGHMONEY)"},
      {469, peer::VocalSpeech(PLAYER, 1), ""},
  };
  // With health 0 the player is dead, so message 332 shows its killer at once. A living player
  // would only store the GUID, and the row would have no line to find.
  ASSERT_NE(Packed({{UNIT_FIELD_HEALTH, 0}}), nullptr);
  ASSERT_NE(Npc(NPC_A, NPCFLAG_FLIGHTMASTER), nullptr);
  for (const auto& row : rows) {
    // The cuts run from an empty body to one that lacks just its last byte, so a missing check
    // after any single field is found.
    for (size_t cut = 0; cut < row.body.size(); ++cut) {
      SCOPED_TRACE("message " + std::to_string(row.id) + " cut at " + std::to_string(cut));
      s_journal.clear();
      s_messages.clear();
      testpeer::Bytes part(row.body.begin(), row.body.begin() + (ptrdiff_t)cut);
      EXPECT_EQ(Deliver(row.id, part), 0);
      EXPECT_EQ(Refusals(row.id), 1u);
      EXPECT_EQ(s_journal.size(), 0u) << (s_journal.empty() ? "" : s_journal[0]);
    }
    s_journal.clear();
    s_messages.clear();
    // Delivering the whole body right after the cuts shows that the failed attempts left nothing
    // behind that would block or double it.
    EXPECT_EQ(Deliver(row.id, row.body), 1) << row.id;
    EXPECT_EQ(Refusals(row.id), 0u);
    if (!row.effect.empty()) {
      EXPECT_EQ(JournalCount(row.effect), 1u) << row.id;
    }
  }
}

TEST_F(PlayerActionsTest, AMarkedPositionThatIsNotFiniteIsRefused) {
  ASSERT_NE(Packed(), nullptr);
  const float bad[] = {NAN, INFINITY, -INFINITY};
  for (float v : bad) {
    s_messages.clear();
    // Only the second coordinate is bad, so a check of the first one alone would let the position
    // through. The same body with a finite value is accepted below.
    EXPECT_EQ(Deliver(328, peer::MarkedPosition(1.0f, v, 3.0f, 0)), 0);
    EXPECT_EQ(Refusals(328), 1u);
  }
  s_messages.clear();
  EXPECT_EQ(Deliver(328, peer::MarkedPosition(1.0f, 2.0f, 3.0f, 0)), 1);
  EXPECT_EQ(Refusals(328), 0u);
}

// Without an active player the messages are read and do nothing.
TEST_F(PlayerActionsTest, WithoutAnActivePlayerTheBodiesAreDropped) {
  // Every message gets the same forty zero bytes, although their bodies differ in length and 417
  // has none. All return 1, so with no active player a body of the wrong length isn't refused.
  for (uint32_t id : {174u, 175u, 328u, 332u, 353u, 354u, 411u, 413u, 416u, 417u, 469u}) {
    s_journal.clear();
    EXPECT_EQ(Deliver(id, testpeer::Bytes(40, 0)), 1) << id;
    EXPECT_TRUE(s_journal.empty()) << id;
  }
}

// ---- the killer -----------------------------------------------------------------------------------------
TEST_F(PlayerActionsTest, TheKillerIsShownOnceThePlayerIsDeadWithoutAHold) {
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  CGUnit_C* killer = Npc(NPC_A, 0, 2);
  ASSERT_NE(killer, nullptr);
  // The expected line needs the unit's own name, so it can only be built once the killer exists.
  std::string shown = std::string("CGGameUI::DisplayError(ERR_KILLED_BY_S, \"") + killer->GetName() + "\")";

  // A killer reported while the player lives is stored and shown later, as death may reach the
  // client after this message.
  s_journal.clear();
  EXPECT_EQ(Deliver(332, peer::KilledBy(NPC_A)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u) << "alive: kept";
  EXPECT_EQ(player->m_killerGUID, NPC_A);

  Set(PLAYER, {{UNIT_FIELD_HEALTH, 0}});
  player->m_deathHoldCount = 1;
  s_journal.clear();
  EXPECT_EQ(Deliver(332, peer::KilledBy(NPC_A)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u) << "a death hold keeps it";
  player->m_deathHoldCount = 0;
  // The line comes from this second delivery. The journal wasn't cleared after the held one, so a
  // count of 1 covers both.
  EXPECT_EQ(Deliver(332, peer::KilledBy(NPC_A)), 1);
  EXPECT_EQ(JournalCount(shown), 1u);
  EXPECT_EQ(player->m_killerGUID, 0u) << "forgotten once shown";
  // Showing the name sets the stored GUID to 0, so a second call has nothing to show and the count
  // stays at 1.
  player->ShowKillerName();
  EXPECT_EQ(JournalCount(shown), 1u);
}

// ---- senders ----------------------------------------------------------------------------------------------
TEST_F(PlayerActionsTest, TheSendersWriteTheirFieldsInOrder) {
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  using W = testpeer::Writer;
  // Each body is built by hand from the expected field widths and order, apart from the client's
  // own writing. An item's place takes two bytes: 255 and the slot for the player's own slots, or
  // the bag's slot and the place inside it, so PACKED is 255, 23 and BAGGED is 19, 2.
  const struct {
    const char*                 name;
    std::function<void()>       call;
    uint32_t                    id;
    testpeer::Bytes             body;
  } rows[] = {
      {"query quest", [&] { player->QuestGiverQueryQuest(NPC_A, 77); }, 386, W().U64(NPC_A).U32(77).Get()},
      {"accept quest", [&] { player->QuestGiverAcceptQuest(NPC_A, 78); }, 389, W().U64(NPC_A).U32(78).Get()},
      {"select quest", [&] { player->QuestGiverSelectQuest(NPC_A, 79); }, 390, W().U64(NPC_A).U32(79).Get()},
      {"complete quest", [&] { player->QuestGiverCompleteQuest(NPC_A, 80); }, 392, W().U64(NPC_A).U32(80).Get()},
      {"choose reward", [&] { player->QuestGiverChooseReward(NPC_A, 81, 2); }, 394, W().U64(NPC_A).U32(81).U32(2).Get()},
      {"remove log entry", [&] { player->RemoveQuestLogEntry(5); }, 400, W().U8(5).Get()},
      {"swap log entries", [&] { player->SwapQuestLogEntries(3, 9); }, 399, W().U8(3).U8(9).Get()},
      {"buy trainer service", [&] { player->BuyTrainerService(NPC_B, 133); }, 420, W().U64(NPC_B).U32(133).Get()},
      {"quest-giver status", [&] { player->QueryQuestGiverStatus(NPC_A); }, 382, W().U64(NPC_A).Get()},
      {"taxi nodes", [&] { player->QueryTaxiNodes(NPC_A); }, 414, W().U64(NPC_A).Get()},
      {"activate taxi", [&] { player->ActivateTaxi(NPC_A, 2, 7); }, 415, W().U64(NPC_A).U32(2).U32(7).Get()},
      {"read a backpack item", [&] { player->ReadItem(Item(PACKED)); }, 173, W().U8(255).U8(23).Get()},
      {"open a bagged item", [&] { player->OpenItem(Item(BAGGED)); }, 172, W().U8(19).U8(2).Get()},
      {"unwrap a gift", [&] { player->UnwrapGift(Item(PACKED)); }, 172, W().U8(255).U8(23).Get()},
      {"emote state", [&] { player->SendEmoteState(0); }, 245, W().U32(0).Get()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    s_sentMessages.clear();
    row.call();
    // Exactly one message per call: the assertion also guards the two index accesses that follow.
    ASSERT_EQ(s_sentMessages.size(), 1u);
    EXPECT_EQ(s_sentMessages[0].id, row.id);
    EXPECT_EQ(s_sentMessages[0].body, row.body);
  }
  // The gift is unwrapped after the bagged item was opened, with the same message 172, yet the
  // awaited GUID is still the bagged item's. Unwrapping therefore must not set it.
  EXPECT_EQ(player->m_pendingLootGUID, BAGGED) << "an opened item's loot is awaited";

  // What the peer reads back.
  s_sentMessages.clear();
  // The two node numbers differ from each other and from those in the table above, so a swapped
  // pair or a stale message can't match.
  player->ActivateTaxi(NPC_B, 4, 9);
  uint64_t master = 0;
  uint32_t from = 0, to = 0;
  ASSERT_EQ(s_sentMessages.size(), 1u);
  EXPECT_TRUE(peer::ReadActivateTaxi(s_sentMessages[0].body, &master, &from, &to));
  EXPECT_EQ(master, NPC_B);
  EXPECT_EQ(from, 4u);
  EXPECT_EQ(to, 9u);
}

TEST_F(PlayerActionsTest, SendersWithoutTheirConditionSendNothing) {
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(Npc(NPC_A, NPCFLAG_FLIGHTMASTER, 2), nullptr);   // hostile
  ASSERT_NE(Npc(NPC_B, NPCFLAG_FLIGHTMASTER, 1), nullptr);
  // This item is made without an owner or a container, so it is a known object that has no slot to
  // send.
  ASSERT_EQ(Update(ObjUpdateBuilder().Create(ITEM_BASE + 70, ID_ITEM,
                                             ObjUpdateBuilder::CreateFields(ITEM_BASE + 70, ID_ITEM, {}), 0)),
            1);
  s_sentMessages.clear();
  player->QueryTaxiStatus(NPC_A);
  // No object has this GUID, so the status query must also cope with an NPC that isn't there.
  player->QueryTaxiStatus(0x1234);
  player->ReadItem(Item(ITEM_BASE + 70));   // lies nowhere in the inventory
  player->OpenItem(nullptr);
  // Categories run from 0 to 11, so 12 is the first one out of range.
  player->PlayVocal(12);
  player->DoEmote(nullptr, NPC_A);
  EXPECT_TRUE(s_sentMessages.empty());
  // The friendly flight master does get its query, which shows that the silence above came from
  // the conditions and not from sending being off.
  player->QueryTaxiStatus(NPC_B);
  ASSERT_EQ(s_sentMessages.size(), 1u);
  uint64_t asked = 0;
  EXPECT_EQ(s_sentMessages[0].id, 412u);
  EXPECT_TRUE(peer::ReadActionGuid(s_sentMessages[0].body, &asked));
  EXPECT_EQ(asked, NPC_B);
  Destroy(ITEM_BASE + 70);
}

// An emote whose row asks for a standing player is refused while it moves or flies.
TEST_F(PlayerActionsTest, AStandingEmoteIsRefusedWhileThePlayerMoves) {
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  // The ID of the text emote and the ID of the gesture it plays are different numbers. Emote 30
  // plays gesture 10, whose row asks for a standing player, and 31 plays 11, which doesn't. The
  // message must carry 30 or 31.
  EmotesTextRec standing{}, any{};
  standing.m_ID = 30, standing.m_EmoteID = 10;
  any.m_ID = 31, any.m_EmoteID = 11;
  // Flag 0x100 is set in a row that is still sent, so the check has to test particular movement
  // bits and not just for a value other than zero.
  const struct {
    uint32_t             moveFlags;
    const EmotesTextRec* emote;
    bool                 sent;
  } rows[] = {
      {0, &standing, true}, {0x1, &standing, false}, {0x20, &standing, false}, {0x4000, &standing, false},
      {0x100, &standing, true}, {0x1, &any, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.moveFlags) + " emote " + std::to_string(row.emote->m_ID));
    player->GetMovement()->m_moveFlags = row.moveFlags;
    s_sentMessages.clear();
    s_journal.clear();
    player->DoEmote(row.emote, NPC_A);
    EXPECT_EQ(s_sentMessages.size(), row.sent ? 1u : 0u);
    // A refused emote gives the player exactly one error, and one that is sent gives none.
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NOEMOTEWHILERUNNING)"), row.sent ? 0u : 1u);
    uint32_t emote  = 0;
    uint64_t target = 0;
    if (row.sent) {
      EXPECT_EQ(s_sentMessages[0].id, 247u);
      EXPECT_TRUE(peer::ReadTextEmote(s_sentMessages[0].body, &emote, &target));
      EXPECT_EQ(emote, (uint32_t)row.emote->m_ID);
      EXPECT_EQ(target, NPC_A);
    }
  }
  player->GetMovement()->m_moveFlags = 0;
}

// ---- the pending item -------------------------------------------------------------------------------------
TEST_F(PlayerActionsTest, APendingItemIsLockedAppliedOnceAndCleared) {
  // Setting and clearing a pending item changes the default cursor, so the cursor module has to be
  // up before the first call and is taken down at the end.
  CGCursor::Initialize();
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  s_sentMessages.clear();
  player->ApplyPendingItemToItem(Item(BAGGED));
  EXPECT_TRUE(s_sentMessages.empty()) << "nothing pending";

  s_journal.clear();
  // Making an item pending locks it in the interface and switches to the cast cursor. Applying it,
  // replacing it or cancelling it each has to undo the lock, or the item would stay unusable in
  // its slot.
  player->SetPendingItem(Item(PACKED));
  EXPECT_TRUE(CGPlayer_C::HasPendingItem());
  EXPECT_EQ(JournalCount("CGGameUI::LockItem(" + Hex(PACKED) + ")"), 1u);
  EXPECT_EQ(CGCursor::GetDefaultCursorType(), CURSOR_CAST);
  player->ApplyPendingItemToItem(Item(BAGGED));
  ASSERT_EQ(Sent(452).size(), 1u);
  peer::ItemLocation from, to;
  // The pending item's place comes first and the target's second: 255, 23 for the backpack item
  // and 19, 2 for the one in the bag.
  EXPECT_TRUE(peer::ReadApplyItem(Sent(452)[0].body, &from, &to));
  EXPECT_EQ(from, (peer::ItemLocation{255, 23}));
  EXPECT_EQ(to, (peer::ItemLocation{19, 2}));
  EXPECT_FALSE(CGPlayer_C::HasPendingItem());
  EXPECT_EQ(JournalCount("CGGameUI::UnlockItem(" + Hex(PACKED) + ")"), 1u);
  EXPECT_EQ(CGCursor::GetDefaultCursorType(), CURSOR_POINT);

  // A new pending item releases the old one; the interface's cancel clears it.
  player->SetPendingItem(Item(PACKED));
  // Cleared after the first item was set, so the one unlock counted below can come only from its
  // replacement.
  s_journal.clear();
  player->SetPendingItem(Item(BAGGED));
  EXPECT_EQ(JournalCount("CGGameUI::UnlockItem(" + Hex(PACKED) + ")"), 1u);
  EXPECT_EQ(CGPlayer_C::GetPendingItem(), BAGGED);
  // Cancelled through the hook that the interface calls, so this also checks that the hook is
  // connected to the player's code.
  GameUIHooks().PlayerCancelPendingItem();
  EXPECT_FALSE(CGPlayer_C::HasPendingItem());
  CGCursor::Destroy();
}

// ---- item checks -------------------------------------------------------------------------------------------
TEST_F(PlayerActionsTest, CanUseItemGivesTheFirstRuleThatRefuses) {
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  // Class 2 gets a mask with only subclass 0 in it. Class 4 gets none, and the rows show that a
  // class without a mask allows every subclass, while a set mask refuses the subclasses it leaves
  // out.
  PlayerSetItemProficiency(2, 0x1);   // weapons: subclass 0 only
  // Starts from a record that the player of level 10, race 1 and class 1 may use, then applies one
  // change. A refusal in a row is therefore caused by that change alone.
  auto record = [](auto change) {
    ItemStats_C r{};
    r.m_class          = 2;
    r.m_subClass       = 0;
    r.m_requiredLevel  = 10;
    r.m_allowedClasses = 0x1;
    r.m_allowedRaces   = 0x1;
    change(r);
    return r;
  };
  // Code 297 means that no rule refuses. The row with both a high level and no allowed class gives
  // 1, so level is tested before class. Subclass 40 has no bit in a 32-bit mask and must be
  // refused without shifting by 40, which C++ leaves undefined.
  const struct {
    const char* name;
    ItemStats_C record;
    uint32_t    code;
  } rows[] = {
      {"usable", record([](ItemStats_C&) {}), 297},
      {"level 11", record([](ItemStats_C& r) { r.m_requiredLevel = 11; }), 1},
      {"another class", record([](ItemStats_C& r) { r.m_allowedClasses = 0x2; }), 3},
      {"another race", record([](ItemStats_C& r) { r.m_allowedRaces = 0x6; }), 3},
      {"level before class", record([](ItemStats_C& r) { r.m_requiredLevel = 20, r.m_allowedClasses = 0; }), 1},
      {"no proficiency", record([](ItemStats_C& r) { r.m_subClass = 1; }), 4},
      {"a class without a mask", record([](ItemStats_C& r) { r.m_class = 4, r.m_subClass = 7; }), 297},
      {"subclass out of the mask's bits", record([](ItemStats_C& r) { r.m_subClass = 40; }), 4},
      {"a skill rank", record([](ItemStats_C& r) { r.m_requiredSkill = 43, r.m_requiredSkillRank = 1; }), 2},
  };
  for (const auto& row : rows) {
    // Reset for each row, so the check also proves that the code is written when the item is
    // usable.
    uint32_t code = 0;
    EXPECT_EQ(player->CanUseItem(&row.record, &code), row.code == 297) << row.name;
    EXPECT_EQ(code, row.code) << row.name;
  }
  uint32_t code = 0;
  // An item without a record can't be used, and it has a code of its own, 17.
  EXPECT_FALSE(player->CanUseItem(nullptr, &code));
  EXPECT_EQ(code, 17u);
}

TEST_F(PlayerActionsTest, ABagThatHoldsItemsGoesOnlyIntoBagSlots) {
  // The bag and the ring get their records under entries 119 and 123, the entries of the items
  // that Packed puts into slots 19 and 23.
  ItemStats_C bag = Record(18, 20);
  ItemStats_C ring = Record(11, 21);
  cachetest::Items().Set(119, bag);
  cachetest::Items().Set(123, ring);
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  // A filled bag fits the bag slots at 19, 22, 63 and 68 but not the ordinary slots 23 and 40. The
  // ring fits a ring slot and the backpack but not slot 0. A GUID without an object fits nowhere,
  // not even in a bag slot.
  const struct {
    uint64_t item;
    uint32_t slot;
    bool     fits;
  } rows[] = {
      {BAG, 19, true}, {BAG, 22, true}, {BAG, 63, true}, {BAG, 68, true}, {BAG, 23, false}, {BAG, 40, false},
      {PACKED, 10, true}, {PACKED, 0, false}, {PACKED, 30, true}, {0x1234, 19, false},
  };
  for (const auto& row : rows)
    EXPECT_EQ(player->CanItemGoInSlot(row.slot, row.item), row.fits) << Hex(row.item) << " slot " << row.slot;
  // Offsets 4 and 5 are the two halves of the GUID in bag slot 2. With both at 0 the bag counts as
  // empty, and the slot refused above takes it.
  SetFields(BAG, {{CONTAINER_FIELD_SLOT_1 + 4, 0}, {CONTAINER_FIELD_SLOT_1 + 5, 0}});
  EXPECT_TRUE(player->CanItemGoInSlot(23, BAG)) << "an empty bag goes anywhere a bag may";
}

TEST_F(PlayerActionsTest, AQuiverSlotShowsTheAmmunitionItWants) {
  ItemStats_C quiver = Record(18, 20);
  // Class 11, subclass 3 makes the bag in slot 19 a quiver. The fixture's ItemSubClass row for
  // "Bullet" has subclass 3 as well, though under class 6.
  quiver.m_class    = 11;
  quiver.m_subClass = 3;
  cachetest::Items().Set(119, quiver);
  cachetest::Items().Set(123, Record(11, 21));
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  s_journal.clear();
  EXPECT_TRUE(player->ShowWrongBagTypeError(19));
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_WRONG_BAG_TYPE_SUBCLASS)"), 1u);
  EXPECT_FALSE(player->ShowWrongBagTypeError(23)) << "not a quiver";
  EXPECT_FALSE(player->ShowWrongBagTypeError(255));
  EXPECT_FALSE(player->ShowWrongBagTypeError(30)) << "an empty slot";
  // Still 1 after the three calls that return false, so those slots give no message of their own.
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 1u);
}

TEST_F(PlayerActionsTest, TheSoulstoneIsFoundUsedAndAnnouncedForTheActivePlayerOnly) {
  ItemStats_C stone = Record(0, 21);
  // The heal stands before the raising spell, so the search has to go on past a spell that doesn't
  // fit. The trigger at the same index must be 0 as well: the copy with trigger 1 is no soulstone.
  stone.m_spellId[1]      = 71;   // a heal first
  stone.m_spellId[2]      = 70;
  stone.m_spellTrigger[2] = 0;
  ItemStats_C equipped = stone;
  equipped.m_spellTrigger[2] = 1;   // on equip: not a soulstone
  cachetest::Items().Set(150, stone);
  cachetest::Items().Set(123, equipped);
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  // The backpack item in slot 23 holds the look-alike and the bagged item the real stone, so the
  // search must pass over the first and look inside bags.
  EXPECT_EQ(player->FindSoulstone(), Item(BAGGED));
  s_journal.clear();
  // Three calls and one event: only the real stone is announced, and a missing record is ignored.
  player->CheckSoulstone(&stone);
  player->CheckSoulstone(&equipped);
  player->CheckSoulstone(nullptr);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(308)"), 1u);
  ASSERT_EQ(Update(Dressed(OTHER, {}, 39, 0)), 1);
  s_journal.clear();
  Player(OTHER)->CheckSoulstone(&stone);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(308)"), 0u) << "another player";
  Destroy(OTHER);
}

TEST_F(PlayerActionsTest, TrackingFollowsTheDynamicFlagTheCreatureTypeAndTheLockTypes) {
  // Both masks have bit 2 set. Bits count from 1 in types, so 0x4 selects creature type 3 and lock
  // type 3.
  CGPlayer_C* player = Packed({{PW + PF_TRACK_CREATURES, 0x4}, {PW + PF_TRACK_RESOURCES, 0x4}});
  ASSERT_NE(player, nullptr);
  CGUnit_C* unit = Npc(NPC_A, 0);
  ASSERT_NE(unit, nullptr);
  CreatureStats_C stats;
  // The unit is given a record that lives on this test's stack, so its own pointer is kept and put
  // back before the test ends.
  const CreatureStats_C* kept = unit->m_creatureStats;
  unit->m_creatureStats = &stats;
  // Type 0 has no bit of its own and 40 lies beyond the mask's 32 bits. Neither may count as
  // tracked, nor lead to a shift by -1 or 39.
  for (int32_t type : {0, 1, 3, 4, 40}) {
    stats.m_creatureType = type;
    EXPECT_EQ(player->IsTrackedCreature(unit), type == 3) << type;
  }
  stats.m_creatureType = 0;
  // The dynamic flag is enough by itself: type 0 matches no bit of the mask, yet the unit is now
  // tracked.
  SetFields(NPC_A, {{UNIT_DYNAMIC_FLAGS, 0x2}});
  EXPECT_TRUE(player->IsTrackedCreature(unit));
  unit->m_creatureStats = kept;

  // Lock 6: entry 0 an item key of index 2, entry 2 lock type 3.
  GameObjectStats_C chest{};
  chest.m_type    = GAMEOBJECT_TYPE_CHEST;
  // For a chest the first data value is its lock, here the one the fixture wrote with an item key
  // and a lock type.
  chest.m_data[0] = 6;
  cachetest::GameObjects().Set(10, chest);
  Fields fields = ObjUpdateBuilder::CreateFields(GO_A, ID_GAMEOBJECT, {});
  fields[OBJECT_FIELD_ENTRY] = 10;
  ASSERT_EQ(Update(ObjUpdateBuilder().Create(GO_A, ID_GAMEOBJECT, fields, 0)), 1) << ClntObjMgrLastUpdateError();
  CGGameObject_C* object = static_cast<CGGameObject_C*>(ClntObjMgrGetObjectPtr(GO_A));
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(player->IsTrackedResource(object));
  // 0x2 selects lock type 2. The lock does hold index 2, but in an entry of type 1, where it names
  // a key item, so a check that ignored the entry's type would wrongly accept it.
  Set(PLAYER, {{PW + PF_TRACK_RESOURCES, 0x2}});
  EXPECT_FALSE(player->IsTrackedResource(object)) << "index 2 is an item key's";
  EXPECT_FALSE(player->IsTrackedResource(nullptr));
  Destroy(GO_A);
}

// ---- NPCs in view ---------------------------------------------------------------------------------------
TEST_F(PlayerActionsTest, QuestGiversAndFlightMastersInViewAreAskedAgain) {
  CGPlayer_C* player = Packed();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(Npc(NPC_A, NPCFLAG_QUESTGIVER | NPCFLAG_FLIGHTMASTER), nullptr);
  ASSERT_NE(Npc(NPC_B, NPCFLAG_QUESTGIVER | NPCFLAG_FLIGHTMASTER, 2), nullptr);   // hostile
  // Another player carries the same bits where an NPC has its flags, so the query must look at the
  // kind of object as well.
  ASSERT_EQ(Update(Dressed(OTHER, {}, 39, 0, {{UNIT_FIELD_BYTES_1, NPCFLAG_QUESTGIVER << 8}})), 1);
  GameObjectStats_C sign{};
  cachetest::GameObjects().Set(10, sign);
  Fields fields = ObjUpdateBuilder::CreateFields(GO_A, ID_GAMEOBJECT, {{CGObjectData_Fields + GAMEOBJECT_FLAGS, 0x4}});
  fields[OBJECT_FIELD_ENTRY] = 10;
  ASSERT_EQ(Update(ObjUpdateBuilder().Create(GO_A, ID_GAMEOBJECT, fields, 0)), 1) << ClntObjMgrLastUpdateError();
  // The second object shares the flags and the entry of the first and differs only in its faction,
  // so that alone keeps it from being asked.
  Fields hostile = ObjUpdateBuilder::CreateFields(GO_A + 1, ID_GAMEOBJECT,
                                                  {{CGObjectData_Fields + GAMEOBJECT_FLAGS, 0x4},
                                                   {CGObjectData_Fields + GAMEOBJECT_FACTION, 2}});
  hostile[OBJECT_FIELD_ENTRY] = 10;
  ASSERT_EQ(Update(ObjUpdateBuilder().Create(GO_A + 1, ID_GAMEOBJECT, hostile, 0)), 1);

  // Cleared after all the objects are in view, so only what the call itself sends is counted.
  s_sentMessages.clear();
  player->QueryAllQuestGiverStatus();
  std::vector<uint64_t> asked;
  for (const SENTMSG& s : Sent(382)) {
    uint64_t guid = 0;
    EXPECT_TRUE(peer::ReadActionGuid(s.body, &guid));
    asked.push_back(guid);
  }
  // The order in which objects are visited isn't part of the rule, so the GUIDs are sorted before
  // they are compared.
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<uint64_t>{GO_A, NPC_A})) << "not the hostile NPC, the player or the hostile object";
  EXPECT_EQ(s_sentMessages.size(), 2u);

  s_sentMessages.clear();
  s_journal.clear();
  // A newly learned path changes what a flight master can offer, so the handler shows its message
  // and also asks the masters in view for their status again.
  EXPECT_EQ(Deliver(417, {}), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NEWTAXIPATH)"), 1u);
  ASSERT_EQ(s_sentMessages.size(), 1u) << "the friendly flight master only";
  EXPECT_EQ(s_sentMessages[0].id, 412u);
  Destroy(OTHER);
  Destroy(GO_A);
  Destroy(GO_A + 1);
}

}  // namespace

// ---- interact icons ---------------------------------------------------------------------------------------
// The unit module started with icon models 4 (taxi) and 5 (binder), so that an icon shows.
class PlayerActionIconTest : public PlayerActionsTest {
protected:
  // The models and their lookup rows must be in place before CGUnit_C::Initialize starts the unit
  // module with them. Icons 4 and 5 have their paths in rows 7 and 8, three above the icon's
  // number.
  void SetUp() override {
    PlayerActionsTest::SetUp();
    WriteModel("Spells\\TaxiIcon.mdx", {ANIM_STAND}, false);
    WriteModel("Spells\\BinderIcon.mdx", {ANIM_STAND}, false);
    DbcWriter lookups = Writer("StringLookups.dbc");
    lookups.AddRow().Int("ID", 7).String("String", "Spells\\TaxiIcon.mdx");
    lookups.AddRow().Int("ID", 8).String("String", "Spells\\BinderIcon.mdx");
    PutTable("StringLookups.dbc", &g_stringLookupsDB, lookups);
    // A copy of the current hooks without the two NPC ones, so starting and stopping the unit
    // module here doesn't run the NPC code.
    UNITHOOKS hooks     = UnitHooks();
    hooks.NpcInitialize = nullptr;
    hooks.NpcShutdown   = nullptr;
    UnitSetHooks(&hooks);
    CGUnit_C::Initialize();
  }
  void TearDown() override {
    // Stopped before the base fixture goes down, in the reverse order of SetUp.
    CGUnit_C::Shutdown();
    PlayerActionsTest::TearDown();
  }
  // Gives a short name for the icon that a unit shows and an empty text for none. A model other
  // than the two expected is returned under its own name, so a failed check prints what was there.
  static std::string IconOf(CGUnit_C* unit) {
    HMODELSHARED shared = nullptr;
    if (!unit->m_interactIcon || !ModelGetShared(unit->m_interactIcon, &shared))
      return "";
    const char* name = ModelSharedGetName(shared);
    std::string text = name ? name : "";
    return text.find("TaxiIcon") != std::string::npos ? "taxi" : text.find("BinderIcon") != std::string::npos ? "binder" : text;
  }
};

TEST_F(PlayerActionIconTest, TheTaxiStatusShowsOnFlightMastersOnly) {
  ASSERT_NE(Packed(), nullptr);
  CGUnit_C* master = Npc(NPC_A, NPCFLAG_FLIGHTMASTER);
  CGUnit_C* vendor = Npc(NPC_B, NPCFLAG_VENDOR);
  ASSERT_TRUE(master && vendor);
  Load(master);
  Load(vendor);
  EXPECT_EQ(Deliver(413, peer::TaxiStatus(NPC_A, 1)), 1);
  // The message for the vendor is read without complaint, but it may not give an icon to a unit
  // that isn't a flight master.
  EXPECT_EQ(Deliver(413, peer::TaxiStatus(NPC_B, 1)), 1);
  EXPECT_EQ(IconOf(master), "taxi");
  EXPECT_EQ(IconOf(vendor), "");
  // Status 0 must take away the icon that status 1 put there.
  EXPECT_EQ(Deliver(413, peer::TaxiStatus(NPC_A, 0)), 1);
  EXPECT_EQ(IconOf(master), "");
}

// A binder within 15 yards of the marked position on its map shows no icon; one farther off, or
// with the mark on another map, shows it; a hostile one shows none.
TEST_F(PlayerActionIconTest, TheMarkedPositionHidesTheIconOfTheBinderThere) {
  ASSERT_NE(Packed(), nullptr);
  // The two friendly binders differ only in y, 24.5 and 50, and the marks share their x, so each
  // distance is a plain difference. The hostile one stands where the far one does, so only its
  // faction can account for its missing icon.
  CGUnit_C* near    = Npc(NPC_A, NPCFLAG_BINDER, 1, NQuillan::C3Vector(100.0f, 24.5f, 0.0f));
  CGUnit_C* far     = Npc(NPC_B, NPCFLAG_BINDER, 1, NQuillan::C3Vector(100.0f, 50.0f, 0.0f));
  CGUnit_C* hostile = Npc(NPC_B + 1, NPCFLAG_BINDER, 2, NQuillan::C3Vector(100.0f, 50.0f, 0.0f));
  ASSERT_TRUE(near && far && hostile);
  for (CGUnit_C* unit : {near, far, hostile})
    Load(unit);
  ClntObjMgrSetMapID(0);
  // A mark at 25 is 0.5 yards from the near binder and 25 from the far one. At 39.5 the distances
  // are 15 and 10.5, and both icons are hidden because the limit itself counts as near. At 39.6
  // the near one is 15.1 away and shows again. The last row repeats the first on another map,
  // where distance doesn't matter.
  const struct {
    float       y;
    uint32_t    map;
    const char* near;
    const char* far;
  } rows[] = {
      {25.0f, 0, "", "binder"},
      {50.0f, 0, "binder", ""},
      {39.5f, 0, "", ""},   // exactly 15 yards from the near one
      {39.6f, 0, "binder", ""},
      {25.0f, 1, "binder", "binder"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.y) + " on map " + std::to_string(row.map));
    // The rows run on the same units, so each new mark must bring back the icon that the one
    // before it hid.
    EXPECT_EQ(Deliver(328, peer::MarkedPosition(100.0f, row.y, 0.0f, row.map)), 1);
    EXPECT_EQ(IconOf(near), row.near);
    EXPECT_EQ(IconOf(far), row.far);
    EXPECT_EQ(IconOf(hostile), "");
  }
}

// Vocal speech: with both sound switches on, a known speaker gestures for a category below 12.
TEST_F(PlayerActionIconTest, AVoiceLineMakesTheSpeakerGestureWhileSpeechIsOn) {
  ASSERT_NE(Packed(), nullptr);
  CGUnit_C* speaker = CreatePlayer(OTHER, {{UNIT_FIELD_FACTIONTEMPLATE, 1}}, 0);
  ASSERT_NE(speaker, nullptr);
  Load(speaker);
  // Both switches are registered here and their integer values are then set directly for each row,
  // so no console command is involved.
  CVar* master = CVarRegister("MasterSoundEffects", "", 0, "1", nullptr, 0, false, nullptr);
  CVar* speech = CVarRegister("EnableGroupSpeech", "", 0, "1", nullptr, 0, false, nullptr);
  ASSERT_TRUE(master && speech);
  // Category 11 is the last that gestures and 12 the first that doesn't. Each switch is turned off
  // once by itself, so both are needed, and the last row names a speaker that isn't a known
  // object.
  const struct {
    int32_t  master, speech;
    uint64_t speaker;
    uint32_t category;
    bool     gestures;
  } rows[] = {
      {1, 1, OTHER, 3, true}, {1, 1, OTHER, 11, true}, {1, 1, OTHER, 12, false}, {0, 1, OTHER, 3, false},
      {1, 0, OTHER, 3, false}, {1, 1, 0x1234, 3, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.master) + std::to_string(row.speech) + " category " + std::to_string(row.category));
    master->m_intValue      = row.master;
    speech->m_intValue      = row.speech;
    // Set to -1 before each message, so a gesture from an earlier row can't pass for a new one.
    speaker->m_currentEmote = -1;
    // The message counts as handled in every row: a switch that is off, a category too high or an
    // unknown speaker only leaves out the gesture.
    EXPECT_EQ(Deliver(469, peer::VocalSpeech(row.speaker, row.category)), 1);
    EXPECT_EQ(speaker->m_currentEmote, row.gestures ? 12 : -1);
  }
  Destroy(OTHER);
}
