// The loot and money messages through the player's installed handlers: one golden row per id and
// case (the peer's body, then the calls and sends it leads to), the hostile bodies (one report,
// nothing changed, the next message applies), the money lines from the localised coin names, the
// loot reach, the money request and the looting state of the base animation.
#include "UnitFixture.h"

#include "FrameScript/FrameScript.h"
#include "Game/Loot.h"
#include "Object/NameCache.h"
#include "Object/ObjectClient/CGPlayer_C.h"
#include "Object/ObjectClient/UnitInt.h"
#include "ObjectMgrClient/ObjMgrServices.h"
#include "Ui/CGLootFrame.h"
#include "world/PlayerMsgBuilder.h"

#include <cinttypes>
#include <cstring>

using namespace unittest;
namespace pm = testpeer::player;

namespace {

// No test creates an object or caches a name under this GUID, so it stands for something the
// client has not seen.
constexpr uint64_t UNKNOWN_GUID = 0xF1300003000000FFull;
constexpr uint64_t ITEM_GUID    = 0x4000000000000200ull;
// Indices from the object's first word: 6 + 143 = 149 for the combat reach, and 150 for the weapon
// reach below.
constexpr uint32_t UF_COMBATREACH_W = 6 + 143;
constexpr uint32_t UF_WEAPONREACH_W = 6 + 144;

// ---- what the player sends, and the handlers it installs -------------------------------------------------
std::vector<std::string> s_sent;   // "337" or "338 <guid>"
// Turns a sent message into one line of text. A well-formed release becomes "338 0x" with sixteen
// hex digits; other messages give their id, plus the number of bytes behind it if there are any.
// An expected line of just "337" therefore also proves that the message has no fields.
void RecordSend(CDataStore* msg) {
  const void* data;
  uint32_t    size, alloc;
  msg->GetBufferParams(&data, &size, &alloc);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  // The id stays 0 if the message is shorter than its four id bytes, so such a send would still
  // show up as a line.
  uint32_t       id    = 0;
  if (size >= 4)
    memcpy(&id, bytes, 4);
  std::string line = std::to_string(id);
  uint64_t    guid = 0;
  if (id == pm::LOOT_RELEASE && pm::ReadLootRelease(testpeer::Bytes(bytes + 4, bytes + size), &guid)) {
    char text[32];
    snprintf(text, sizeof text, " 0x%016" PRIX64, guid);
    line += text;
  } else if (size > 4) {
    line += " +" + std::to_string(size - 4) + " bytes";
  }
  s_sent.push_back(line);
}
// Filled while PlayerInitialize runs and emptied again through the third service. It outlives a
// single test, so SetUp clears it.
std::map<uint32_t, MESSAGE_HANDLER> s_handlers;
constexpr OBJMGRSERVICES s_services = {
  RecordSend, [](uint32_t id, MESSAGE_HANDLER h, void*) { s_handlers[id] = h; },
  [](uint32_t id) { s_handlers.erase(id); }};

// The calls a loot message leads to, in order.
std::vector<std::string> LootCalls() {
  // No prefix is the beginning of another, so the loops below take a journal line at most once.
  // Calls outside this list do not make a row fail.
  static const char* const prefixes[] = {"CGGameUI::BeginLoot", "CGGameUI::CloseLoot", "CGGameUI::DisplayError",
                                         "CGLootFrame::", "CGChatFrame::AddChatMessage"};
  std::vector<std::string> out;
  for (const std::string& line : s_journal)
    for (const char* p : prefixes)
      if (line.rfind(p, 0) == 0)
        out.push_back(line);
  // Sends are kept apart from the journal and added at the end, so the result does not tell
  // whether a send came before or after a call.
  for (const std::string& sent : s_sent)
    out.push_back("send " + sent);
  return out;
}

class PlayerLootTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    FrameScript_Initialize();
    // The money lines are put together from these strings, so the exact texts expected below
    // depend on them: the coin names first, then the three formats for looted money, the player's
    // own share and another player's split.
    for (auto [key, text] : std::vector<std::pair<const char*, const char*>>{
           {"COPPER", "Copper"}, {"SILVER", "Silver"}, {"GOLD", "Gold"}, {"LOOT_MONEY_SPLIT", "You loot %s"},
           {"SPLIT_MONEY_SPLIT_SELF", "Your share: %s"}, {"SPLIT_MONEY_SPLIT", "%s split %s of %s"}})
      FrameScript_SetGlobalString(key, text);
    LootInitialize();
    g_nameCache.Clear();
    ClntObjMgrSetServices(&s_services);
    // Emptying the two recordings has to come before PlayerInitialize, since that call registers
    // the handlers through the services set just above.
    s_sent.clear();
    s_handlers.clear();
    PlayerInitialize();
  }
  void TearDown() override {
    // The player module goes first, while the services, the name cache, the loot module and the
    // script strings it works with are still there.
    PlayerShutdown();
    ClntObjMgrSetServices(nullptr);
    g_nameCache.Clear();
    LootShutdown();
    FrameScript_Destroy();
    UnitTest::TearDown();
  }

  // The message as the dispatcher hands it over; the read position is checked against the end.
  int Deliver(uint32_t id, const testpeer::Bytes& body, bool* atEnd = nullptr) {
    // A missing handler is a test failure, and the early return keeps the end iterator from being
    // dereferenced.
    auto it = s_handlers.find(id);
    EXPECT_NE(it, s_handlers.end()) << "no handler for " << id;
    if (it == s_handlers.end())
      return -1;
    // The store holds the body without its id, so the handler starts reading at the first field.
    CDataStore msg;
    msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    int result = it->second(nullptr, id, 1000, &msg);
    // The position is reported and not checked here, which lets a caller that does not care about
    // it leave the argument out.
    if (atEnd)
      *atEnd = msg.Tell() == msg.Size();
    return result;
  }
  static CGPlayer_C* Active() {
    // The player must also become the active one, because the loot handlers work on the active
    // player; the check below makes sure of that.
    CGUnit_C* unit = CreatePlayer(PLAYER, {{UNIT_FIELD_BYTES_0, 1}});
    EXPECT_EQ(CGPlayer_C::GetActive(), PLAYER);
    return static_cast<CGPlayer_C*>(unit);
  }
  static void Name(uint64_t guid, const char* name) {
    NameCache record;
    record.m_guid = guid;
    snprintf(record.m_name, sizeof record.m_name, "%s", name);
    g_nameCache.StoreRecord(record, guid);
  }
  // The order of the fields differs from that of a message entry: {0, 100, 2, 30} is slot, item,
  // count, display, while the table answers item 100 in field 0, display 30 in field 1 and count 2
  // in field 2.
  static void ExpectSlot(uint32_t slot, uint32_t item, uint32_t display, uint32_t count) {
    EXPECT_EQ(CGPlayer_C::GetLootSlotField(slot, 0), item) << slot;
    EXPECT_EQ(CGPlayer_C::GetLootSlotField(slot, 1), display) << slot;
    EXPECT_EQ(CGPlayer_C::GetLootSlotField(slot, 2), count) << slot;
  }
};

// ---- golden rows ---------------------------------------------------------------------------------------------
struct LOOTROW {
  const char*              name;
  uint64_t                 pending, loot;   // the player's GUIDs before the message
  uint32_t                 id;
  testpeer::Bytes          body;
  // Compared as a whole list, so an empty one states that the message leads to none of the calls
  // LootCalls picks out and to no send.
  std::vector<std::string> calls;
  uint64_t                 pendingAfter, lootAfter;
};

TEST_F(PlayerLootTest, EachMessageLeadsToItsCallsAndSends) {
  // UNIT_A in the form the journal prints, sixteen upper-case hex digits.
  const std::string A = "0xF130000300000001";
  // Type 1 opens only if it answers the pending request, while types 2 and 3 also open with none
  // pending; a pending request for another object gets the loot released. Reasons 4, 5, 6, 8 and 9
  // have their own error and 7 shows the general one. An unknown object is the case that leaves
  // the request pending. Money splits into 10000 and 100: 10203 is 1 Gold, 2 Silver, 3 Copper, and
  // 150 is 1 Silver, 50 Copper, with empty coins left out.
  const LOOTROW rows[] = {
    {"unasked loot of type 1 is released at once", 0, 0, pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 5, {}),
     {"send 338 " + A}, 0, 0},
    {"type 2 needs no request", 0, 0, pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 2, 5, {}),
     {"CGGameUI::BeginLoot(" + A + ", 5, 2)", "CGLootFrame::Open(" + A + ", 5, 2)"}, 0, UNIT_A},
    {"type 3 needs no request", 0, 0, pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 3, 0, {}),
     {"CGGameUI::BeginLoot(" + A + ", 0, 3)", "CGLootFrame::Open(" + A + ", 0, 3)"}, 0, UNIT_A},
    {"the answer asked for opens; the request stays", UNIT_A, 0, pm::LOOT_RESPONSE,
     pm::LootResponse(UNIT_A, 1, 7, {{0, 100, 2, 30}}), {"CGGameUI::BeginLoot(" + A + ", 7, 1)", "CGLootFrame::Open(" + A + ", 7, 1)"}, UNIT_A, UNIT_A},
    {"an answer for another object is released", UNIT_B, 0, pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 2, 5, {}),
     {"send 338 " + A}, 0, 0},
    {"an unasked refusal only forgets", 0, 0, pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 4), {}, 0, 0},
    {"a refusal for another object forgets the request", UNIT_B, 0, pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 4), {}, 0, 0},
    {"an unknown object", UNKNOWN_GUID, 0, pm::LOOT_RESPONSE, pm::LootResponse(UNKNOWN_GUID, 1, 5, {}),
     {"CGGameUI::DisplayError(ERR_LOOT_DIDNT_KILL)"}, UNKNOWN_GUID, 0},
    {"too far", UNIT_A, 0, pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 4), {"CGGameUI::DisplayError(ERR_LOOT_TOO_FAR)"}, 0, 0},
    {"bad facing", UNIT_A, 0, pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 5),
     {"CGGameUI::DisplayError(ERR_LOOT_BAD_FACING)"}, 0, 0},
    {"locked", UNIT_A, 0, pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 6), {"CGGameUI::DisplayError(ERR_LOOT_LOCKED)"}, 0, 0},
    {"not standing", UNIT_A, 0, pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 8),
     {"CGGameUI::DisplayError(ERR_LOOT_NOTSTANDING)"}, 0, 0},
    {"stunned", UNIT_A, 0, pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 9), {"CGGameUI::DisplayError(ERR_LOOT_STUNNED)"}, 0, 0},
    {"any other refusal", UNIT_A, 0, pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 7),
     {"CGGameUI::DisplayError(ERR_LOOT_DIDNT_KILL)"}, 0, 0},
    {"the release of the open loot closes it", UNIT_A, UNIT_A, pm::LOOT_RELEASE_RESPONSE, pm::LootReleased(UNIT_A, 1),
     {"CGGameUI::CloseLoot(0, 0)"}, 0, 0},   // closing forgets the pending request too
    {"a release byte of 0", 0, UNIT_A, pm::LOOT_RELEASE_RESPONSE, pm::LootReleased(UNIT_A, 0), {}, 0, UNIT_A},
    {"the release of another object", 0, UNIT_A, pm::LOOT_RELEASE_RESPONSE, pm::LootReleased(UNIT_B, 1), {}, 0, UNIT_A},
    {"a slot taken", 0, UNIT_A, pm::LOOT_REMOVED, pm::LootRemoved(3), {"CGLootFrame::ClearSlot(3)"}, 0, UNIT_A},
    {"bytes behind a body are passed over", 0, UNIT_A, pm::LOOT_REMOVED, {3, 0xEE, 0xEE}, {"CGLootFrame::ClearSlot(3)"}, 0,
     UNIT_A},
    {"a slot past the table", 0, UNIT_A, pm::LOOT_REMOVED, pm::LootRemoved(16), {}, 0, UNIT_A},
    {"a slot with no loot object known", 0, 0, pm::LOOT_REMOVED, pm::LootRemoved(3), {}, 0, 0},
    {"a slot of a loot object gone", 0, UNKNOWN_GUID, pm::LOOT_REMOVED, pm::LootRemoved(3), {}, 0, UNKNOWN_GUID},
    {"money in three coins, largest first", 0, 0, pm::LOOT_MONEY_NOTIFY, pm::LootMoneyNotify(10203),
     {"CGChatFrame::AddChatMessage(9, \"You loot 1 Gold, 2 Silver, 3 Copper\")"}, 0, 0},
    {"gold alone", 0, 0, pm::LOOT_MONEY_NOTIFY, pm::LootMoneyNotify(10000),
     {"CGChatFrame::AddChatMessage(9, \"You loot 1 Gold\")"}, 0, 0},
    {"silver first", 0, 0, pm::LOOT_MONEY_NOTIFY, pm::LootMoneyNotify(150),
     {"CGChatFrame::AddChatMessage(9, \"You loot 1 Silver, 50 Copper\")"}, 0, 0},
    {"no money", 0, 0, pm::LOOT_MONEY_NOTIFY, pm::LootMoneyNotify(0), {}, 0, 0},
    {"an item notice is read and dropped", 0, 0, pm::LOOT_ITEM_NOTIFY, pm::LootItemNotify(UNIT_A, 1, 2, 3, "Sword"), {}, 0, 0},
    {"the money was taken", 0, UNIT_A, pm::LOOT_CLEAR_MONEY, {}, {"CGLootFrame::OnMoneyTaken"}, 0, UNIT_A},
    {"my share", 0, 0, pm::LOOT_MONEY_SPLIT, pm::LootMoneySplit(PLAYER, 5, 10),
     {"CGChatFrame::AddChatMessage(9, \"Your share: 5 Copper\")"}, 0, 0},
    {"another's split", 0, 0, pm::LOOT_MONEY_SPLIT, pm::LootMoneySplit(OTHER, 5, 10),
     {"CGChatFrame::AddChatMessage(9, \"Bob split 5 Copper of 10 Copper\")"}, 0, 0},
    {"a splitter whose name is not cached", 0, 0, pm::LOOT_MONEY_SPLIT, pm::LootMoneySplit(UNKNOWN_GUID, 5, 10), {}, 0, 0},
    {"a share of 0", 0, 0, pm::LOOT_MONEY_SPLIT, pm::LootMoneySplit(OTHER, 0, 10), {}, 0, 0},
    {"a total of 0", 0, 0, pm::LOOT_MONEY_SPLIT, pm::LootMoneySplit(OTHER, 5, 0), {}, 0, 0},
  };
  CGPlayer_C* player = Active();
  ASSERT_NE(player, nullptr);
  ASSERT_NE(CreateUnit(UNIT_A, 1), nullptr);
  Name(PLAYER, "Me");
  // The cached name lets the split row print Bob at once; UNKNOWN_GUID has no name, and its row
  // shows nothing.
  Name(OTHER, "Bob");
  for (const LOOTROW& row : rows) {
    // Both GUIDs are written directly, so a row does not depend on what the one before it left
    // behind.
    player->m_pendingLootGUID = row.pending;
    player->m_lootGUID        = row.loot;
    CGLootFrame::Close();   // each row starts without a loot window
    // Cleared after Close, so that anything closing the window journals is not counted among the
    // row's calls.
    s_journal.clear();
    s_sent.clear();
    s_messages.clear();
    bool atEnd = false;
    // The answer is 1 for any well-formed body, including those the player has no use for.
    EXPECT_EQ(Deliver(row.id, row.body, &atEnd), 1) << row.name;
    EXPECT_TRUE(atEnd) << row.name;
    EXPECT_EQ(LootCalls(), row.calls) << row.name;
    EXPECT_EQ(player->m_pendingLootGUID, row.pendingAfter) << row.name;
    EXPECT_EQ(player->m_lootGUID, row.lootAfter) << row.name;
    EXPECT_EQ(Messages("PLAYERMSGERROR"), 0u) << row.name;
  }
}

TEST_F(PlayerLootTest, TheResponseFillsTheSlotTableAndTheSlotMessageEmptiesOne) {
  CGPlayer_C* player = Active();
  ASSERT_NE(CreateUnit(UNIT_A, 1), nullptr);
  // Without this request the type 1 response would be released and the table not filled.
  player->m_pendingLootGUID = UNIT_A;
  // Every entry is read; slots past the table are dropped.
  ASSERT_EQ(Deliver(pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 0,
                                                        {{0, 100, 2, 30}, {15, 101, 1, 31}, {16, 102, 1, 32},
                                                         {255, 103, 1, 33}, {4, 104, 20, 34}})),
            1);
  // The table has 16 slots, so entries for 0, 15 and 4 are kept and those for 16 and 255 dropped.
  // Slot 4 comes last in the body, which shows that a dropped entry does not end the reading.
  ExpectSlot(0, 100, 30, 2);
  ExpectSlot(15, 101, 31, 1);
  ExpectSlot(4, 104, 34, 20);
  ExpectSlot(1, 0, 0, 0);
  // Taking slot 4 clears all three of its fields and leaves its neighbours alone.
  ASSERT_EQ(Deliver(pm::LOOT_REMOVED, pm::LootRemoved(4)), 1);
  ExpectSlot(4, 0, 0, 0);
  ExpectSlot(0, 100, 30, 2);
  // A new window starts from an empty table.
  player->m_pendingLootGUID = UNIT_A;
  ASSERT_EQ(Deliver(pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 0, {{1, 200, 1, 40}})), 1);
  // Slot 0 held item 100 from the first response; it is empty now although the new body does not
  // mention it.
  ExpectSlot(0, 0, 0, 0);
  ExpectSlot(1, 200, 40, 1);
  // 17 entries: all read, the one past the table dropped.
  std::vector<pm::LootEntry> seventeen;
  for (uint8_t slot = 0; slot < 17; ++slot)
    seventeen.push_back({slot, 300u + slot, 1, 50u + slot});
  bool atEnd = false;
  // The request is not set again: opening leaves it pending, so a second answer for the same
  // object is still accepted.
  ASSERT_EQ(Deliver(pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 0, seventeen), &atEnd), 1);
  EXPECT_TRUE(atEnd);
  for (uint32_t slot = 0; slot < MAX_LOOT_ITEMS; ++slot)
    ExpectSlot(slot, 300 + slot, 50 + slot, 1);
}

// ---- hostile bodies --------------------------------------------------------------------------------------
// A refused body: one report, read to its end, answer 0, and nothing of the player's or the
// table's changed; the valid body after it applies.
TEST_F(PlayerLootTest, ABadBodyIsReportedOnceChangesNothingAndTheNextOneApplies) {
  CGPlayer_C* player = Active();
  ASSERT_NE(CreateUnit(UNIT_A, 1), nullptr);
  // With the name cached, the whole split body would show a line, so silence after a cut one comes
  // from the refusal and not from a missing name.
  Name(OTHER, "Bob");
  struct BODY {
    uint32_t        id;
    testpeer::Bytes body;
  };
  // Bodies that are whole, used below as the source of the cuts. The money-taken message is not
  // among them because its body is empty and has nothing to cut.
  const BODY valid[] = {
    {pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 7, {{2, 100, 2, 30}, {3, 101, 1, 31}})},
    {pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 4)},
    {pm::LOOT_RELEASE_RESPONSE, pm::LootReleased(UNIT_A, 1)},
    {pm::LOOT_REMOVED, pm::LootRemoved(2)},
    {pm::LOOT_MONEY_NOTIFY, pm::LootMoneyNotify(10203)},
    {pm::LOOT_ITEM_NOTIFY, pm::LootItemNotify(UNIT_A, 1, 2, 3, std::string(64, 'x'))},
    {pm::LOOT_MONEY_SPLIT, pm::LootMoneySplit(OTHER, 5, 10)},
  };
  // The inner loop stops short of the full length, so a body of 8 bytes gives 8 bad ones, from
  // empty up to 7 bytes.
  std::vector<BODY> bad;
  for (const BODY& v : valid)   // a cut at every byte
    for (size_t n = 0; n < v.body.size(); ++n)
      bad.push_back({v.id, testpeer::Bytes(v.body.begin(), v.body.begin() + (long)n)});
  // The last argument replaces the entry count: 255 here and 2 in the next body, while a single
  // entry follows.
  bad.push_back({pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 7, {{2, 100, 2, 30}}, 255)});
  bad.push_back({pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 7, {{2, 100, 2, 30}}, 2)});
  testpeer::Bytes unterminated = pm::LootItemNotify(UNIT_A, 1, 2, 3, "Sword");
  // Drops the final zero, so the name runs to the end of the body without a terminator.
  unterminated.pop_back();
  bad.push_back({pm::LOOT_ITEM_NOTIFY, unterminated});
  // One character more than the 64 of the name in the valid list.
  bad.push_back({pm::LOOT_ITEM_NOTIFY, pm::LootItemNotify(UNIT_A, 1, 2, 3, std::string(65, 'x'))});

  for (const BODY& b : bad) {
    // Both GUIDs are set because a valid release clears both and a valid refusal clears the
    // pending one; a handler acting on a bad body would be seen here.
    player->m_pendingLootGUID = UNIT_A;
    player->m_lootGUID        = UNIT_A;
    s_journal.clear();
    s_sent.clear();
    s_messages.clear();
    bool atEnd = false;
    // 0 marks a refused body, against 1 for an accepted one, and the body still has to be
    // consumed.
    EXPECT_EQ(Deliver(b.id, b.body, &atEnd), 0) << b.id << " of " << b.body.size() << " bytes";
    EXPECT_TRUE(atEnd);
    EXPECT_EQ(Messages("PLAYERMSGERROR|" + std::to_string(b.id) + "|"), 1u) << b.id << " of " << b.body.size();
    EXPECT_EQ(LootCalls(), std::vector<std::string>{}) << b.id << " of " << b.body.size();
    EXPECT_EQ(player->m_pendingLootGUID, UNIT_A);
    EXPECT_EQ(player->m_lootGUID, UNIT_A);
  }
  // The table is untouched by a refused response, and the next valid message applies.
  player->m_pendingLootGUID = UNIT_A;
  // Back to a request with no open loot, the state in which a type 1 response is accepted.
  player->m_lootGUID        = 0;
  ASSERT_EQ(Deliver(pm::LOOT_RESPONSE, valid[0].body), 1);
  ExpectSlot(2, 100, 30, 2);
  // The first entry is complete and names slot 2, and only the count of 255 is wrong. Slot 2 must
  // keep item 100, so no entry may be stored before the whole body has been checked.
  ASSERT_EQ(Deliver(pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 7, {{2, 999, 9, 99}}, 255)), 0);
  ExpectSlot(2, 100, 30, 2);
  s_journal.clear();
  EXPECT_EQ(Deliver(pm::LOOT_MONEY_NOTIFY, pm::LootMoneyNotify(1)), 1);
  EXPECT_EQ(LootCalls(), std::vector<std::string>{"CGChatFrame::AddChatMessage(9, \"You loot 1 Copper\")"});
}

// Without an active player the body is passed over and nothing happens.
TEST_F(PlayerLootTest, NoActivePlayerPassesTheBodyOver) {
  bool atEnd = false;
  // The answer is 1 and not 0: a missing player is no fault of the body, so nothing is refused.
  EXPECT_EQ(Deliver(pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 5, {}), &atEnd), 1);
  EXPECT_TRUE(atEnd);
  EXPECT_EQ(Deliver(pm::LOOT_MONEY_NOTIFY, pm::LootMoneyNotify(5), &atEnd), 1);
  EXPECT_TRUE(s_sent.empty());
  EXPECT_EQ(LootCalls(), std::vector<std::string>{});
}

// A format from the strings that does not take the coin text is shown as it stands, with a warning.
TEST_F(PlayerLootTest, AMoneyFormatThatDoesNotMatchIsShownRaw) {
  Active();
  // One coin text is passed, but the format asks for two strings and a %n. It has to be shown
  // unexpanded, since filling it in would read arguments that are not there.
  FrameScript_SetGlobalString("LOOT_MONEY_SPLIT", "%s %s %n");
  s_journal.clear();
  ASSERT_EQ(Deliver(pm::LOOT_MONEY_NOTIFY, pm::LootMoneyNotify(3)), 1);
  EXPECT_EQ(LootCalls(), std::vector<std::string>{"CGChatFrame::AddChatMessage(9, \"%s %s %n\")"});
  // The warning names the key of the string, not its text.
  EXPECT_EQ(Messages("PLAYERBADFORMAT|LOOT_MONEY_SPLIT"), 1u);
  // Long coin names are cut to their 32-character field and the coin text at 64.
  FrameScript_SetGlobalString("LOOT_MONEY_SPLIT", "%s");
  FrameScript_SetGlobalString("GOLD", std::string(40, 'g').c_str());
  FrameScript_SetGlobalString("SILVER", std::string(40, 's').c_str());
  s_journal.clear();
  ASSERT_EQ(Deliver(pm::LOOT_MONEY_NOTIFY, pm::LootMoneyNotify(10203)), 1);
  // A 32-character field keeps 31 letters and the terminator. "1 " and 31 letters make 33, ", 2 "
  // brings it to 37, and 26 more letters reach 63, which with the terminator fills the 64. The
  // copper part no longer fits.
  std::string coins = "1 " + std::string(31, 'g') + ", 2 " + std::string(26, 's');
  EXPECT_EQ(LootCalls(), std::vector<std::string>{"CGChatFrame::AddChatMessage(9, \"" + coins + "\")"});
}

// ---- the player's side ------------------------------------------------------------------------------------
TEST_F(PlayerLootTest, TheMoneyRequestGoesOnlyWhileALootWindowIsOpen) {
  CGPlayer_C* player = Active();
  player->LootMoney();
  EXPECT_TRUE(s_sent.empty());
  // A loot GUID that is not zero is what counts as an open window for this request.
  player->m_lootGUID = UNIT_A;
  player->LootMoney();
  EXPECT_EQ(s_sent, std::vector<std::string>{"337"}) << "no fields";
}

// Reach = (both units' weapon and combat reach + 4/3) x 1.05 x 0.9: 5.04 with every reach 1.
TEST_F(PlayerLootTest, ACorpseIsLootableWithinReachFromAStandingLivingPlayer) {
  CGPlayer_C* player = Active();
  SetFields(PLAYER, {{UF_COMBATREACH_W, Bits(1.0f)}, {UF_WEAPONREACH_W, Bits(1.0f)}});
  testpeer::MoveRecord near, far;
  // 5.03 and 5.05 lie 0.01 to either side of the 5.04 limit, so a small change to any part of the
  // formula turns one of the two answers around.
  near.pos[0] = 5.03f;
  far.pos[0]  = 5.05f;
  CGUnit_C* inReach = CreateUnit(UNIT_A, 1, {{UF_COMBATREACH_W, Bits(1.0f)}, {UF_WEAPONREACH_W, Bits(1.0f)}}, 0, near);
  CGUnit_C* beyond  = CreateUnit(UNIT_B, 1, {{UF_COMBATREACH_W, Bits(1.0f)}, {UF_WEAPONREACH_W, Bits(1.0f)}}, 0, far);
  ASSERT_NE(inReach, nullptr);
  ASSERT_NE(beyond, nullptr);
  player->m_movement.m_moveFlags = 0;   // standing: there is no ground under the test world
  EXPECT_TRUE(player->CanLoot(inReach));
  EXPECT_FALSE(player->CanLoot(beyond));

  struct CASE {
    const char*           name;
    std::function<void()> set, reset;
  };
  // Each case breaks one condition for a corpse that is otherwise in reach, and undoes it again.
  const CASE cases[] = {
    {"its loot is open", [&] { player->m_lootGUID = UNIT_A; }, [&] { player->m_lootGUID = 0; }},
    {"another answer is awaited", [&] { player->m_pendingLootGUID = UNIT_B; }, [&] { player->m_pendingLootGUID = 0; }},
    {"the player is dead", [&] { player->m_unit->words[UF_HEALTH] = 0; }, [&] { player->m_unit->words[UF_HEALTH] = 100; }},
    {"the player is in the air", [&] { player->m_movement.m_moveFlags |= MOVEFLAG_FALLING; },
     [&] { player->m_movement.m_moveFlags &= ~MOVEFLAG_FALLING; }},
    {"the player may not loot", [&] { player->m_unit->words[UF_FLAGS] |= 0x40000; },
     [&] { player->m_unit->words[UF_FLAGS] &= ~0x40000u; }},
  };
  for (const CASE& c : cases) {
    c.set();
    EXPECT_FALSE(player->CanLoot(inReach)) << c.name;
    c.reset();
    // Checking after the reset shows that the refusal came from this condition alone and that the
    // next case starts from a lootable corpse.
    EXPECT_TRUE(player->CanLoot(inReach)) << c.name;
  }
}

// Pending, open, released, closed: the base state follows (44 on the request, 45 on the close)
// and the player faces the loot while it is open.
TEST_F(PlayerLootTest, TheLootStatesDriveTheBaseAnimation) {
  CGPlayer_C* player = Active();
  Load(player);
  ASSERT_NE(CreateUnit(UNIT_A, 1), nullptr);
  // The second argument asks for the animation; the calls with 0 further down leave the base state
  // alone.
  player->SetPendingLoot(UNIT_A, 1);
  EXPECT_EQ(player->m_pendingLootGUID, UNIT_A);
  EXPECT_EQ(player->GetCurrentBaseAnimState(), ANIM_STATE_LOOTBEGIN);
  EXPECT_EQ(player->GetLootAnimState(), ANIM_STATE_LOOTBEGIN);
  ASSERT_EQ(Deliver(pm::LOOT_RESPONSE, pm::LootResponse(UNIT_A, 1, 0, {})), 1);
  EXPECT_EQ(player->GetFacingTargetGUID(), UNIT_A);
  // This call would otherwise be free to put the player back into an idle state.
  player->ResetIdleAnim();
  EXPECT_EQ(player->GetCurrentBaseAnimState(), ANIM_STATE_LOOTBEGIN) << "held while the loot is open";

  player->m_flags |= PLAYERFLAG_LOOT_RELEASED;   // what the interface's release sets
  // The flag alone ends the looting state: the loot GUID is still set, because the server has not
  // confirmed the release yet.
  EXPECT_EQ(player->GetLootAnimState(), ANIM_STATE_NONE);
  // The confirmation closes the loot, which clears the flag and the facing target and moves the
  // base state on to its end.
  ASSERT_EQ(Deliver(pm::LOOT_RELEASE_RESPONSE, pm::LootReleased(UNIT_A, 1)), 1);
  EXPECT_EQ(player->GetCurrentBaseAnimState(), ANIM_STATE_LOOTEND);
  EXPECT_EQ(player->m_flags & PLAYERFLAG_LOOT_RELEASED, 0u);
  EXPECT_EQ(player->GetFacingTargetGUID(), 0u);

  // A refusal of a request forgets it and leaves the looting state.
  player->SetPendingLoot(UNIT_A, 1);
  ASSERT_EQ(Deliver(pm::LOOT_RESPONSE, pm::LootRefused(UNIT_A, 4)), 1);
  EXPECT_EQ(player->m_pendingLootGUID, 0u);
  EXPECT_NE(player->GetCurrentBaseAnimState(), ANIM_STATE_LOOTBEGIN);
  EXPECT_EQ(player->GetLootAnimState(), ANIM_STATE_NONE);

  // No animation asked for, or a spell being prepared: the state stays.
  player->SetBaseAnim(ANIM_STATE_IDLE, 0);
  player->SetPendingLoot(UNIT_A, 0);
  EXPECT_EQ(player->GetCurrentBaseAnimState(), ANIM_STATE_IDLE);
  // While the torso is in this state the request is still made with the animation asked for, but
  // the base state is not touched.
  player->m_torsoState = ANIM_STATE_SPELLPRECAST;
  player->SetPendingLoot(UNIT_A, 1);
  EXPECT_EQ(player->GetCurrentBaseAnimState(), ANIM_STATE_IDLE);
  player->m_torsoState = ANIM_STATE_NONE;
}

TEST_F(PlayerLootTest, TheLootStateOfTheActivePlayerAndOfOthers) {
  CGPlayer_C* player = Active();
  EXPECT_EQ(player->GetLootAnimState(), ANIM_STATE_NONE) << "nothing looted";
  // The choice depends on whether the GUID leads to an item object; one that leads to nothing is
  // treated like a corpse.
  player->m_lootGUID = UNKNOWN_GUID;
  EXPECT_EQ(player->GetLootAnimState(), ANIM_STATE_LOOTBEGIN) << "an object not known is no item";
  ASSERT_NE(Create(ITEM_GUID, ID_ITEM), nullptr);
  player->m_lootGUID = ITEM_GUID;
  EXPECT_EQ(player->GetLootAnimState(), ANIM_STATE_NONE) << "an item opens without the animation";
  player->m_lootGUID = UNKNOWN_GUID;
  // A torso or base state that outranks looting wins.
  int32_t higher = ANIM_STATE_NONE;
  // Looks through the state table for one above the looting priority instead of naming it, so the
  // test follows the table. The last match is kept.
  for (int32_t s = 0; s < (int32_t)NUM_ANIMSTATES; ++s)
    if (State(s).priority > State(ANIM_STATE_LOOTBEGIN).priority)
      higher = s;
  // If no state outranked looting, higher would still be the empty state and the two checks below
  // would prove nothing.
  ASSERT_NE(higher, ANIM_STATE_NONE);
  player->m_torsoState = higher;
  EXPECT_EQ(player->GetLootAnimState(), ANIM_STATE_NONE);
  player->m_torsoState = ANIM_STATE_NONE;
  player->m_baseState  = higher;
  EXPECT_EQ(player->GetLootAnimState(), ANIM_STATE_NONE);
  // Restored, with the loot GUID cleared, before the part about the other player.
  player->m_baseState = ANIM_STATE_IDLE;
  player->m_lootGUID  = 0;

  // Another player loots while its flags say so and it stands still.
  CGPlayer_C* other = static_cast<CGPlayer_C*>(CreatePlayer(OTHER, {}, 0));
  ASSERT_NE(other, nullptr);
  // The last argument of 0 creates a player that is not the active one, and for that one the state
  // comes from its flags instead of the loot GUIDs.
  ASSERT_FALSE(other->IsActive());
  EXPECT_EQ(other->GetLootAnimState(), ANIM_STATE_NONE);
  other->m_unit->words[UF_FLAGS] |= UNIT_FLAG_LOOTING;
  EXPECT_EQ(other->GetLootAnimState(), ANIM_STATE_LOOTBEGIN);
  // The looting flag is still set here, so movement by itself is enough to end the state.
  other->m_movement.m_moveFlags |= MOVEFLAG_FORWARD;
  EXPECT_EQ(other->GetLootAnimState(), ANIM_STATE_NONE) << "moving";
  other->m_movement.m_moveFlags &= ~MOVEFLAG_FORWARD;
  other->m_flags |= PLAYERFLAG_LOOT_RELEASED;
  EXPECT_EQ(other->GetLootAnimState(), ANIM_STATE_NONE) << "released";
  Destroy(ITEM_GUID);
}

}  // namespace
