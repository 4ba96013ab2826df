// Guild charters: the purchase through the petition record's wire form, the charter item's use,
// the turn-in search with its petition records arriving later or never, the registrar's offers,
// the petition shown for signing and the sign and turn-in results.
#include "PlayerFixture.h"

#include "../ConsoleCapture.h"
#include "Object/Petition.h"
#include "Ui/CGGuildRegistrarFrame.h"
#include "Ui/CGPetitionInfo.h"
#include "Ui/CGTabardFrame.h"
#include "FrameScript/FrameScript.h"
#include "Object/ObjectClient/Player_CInt.h"
#include "world/PlayerMsgBuilder.h"
#include "world/queries/Queries.h"

using namespace unittest;
namespace peer = testpeer::player;

namespace {

constexpr uint64_t REGISTRAR = UNIT_A;
constexpr uint64_t CHARTER   = ITEM_BASE + 23;   // first backpack slot, entry 123
constexpr uint64_t PETITION_ITEM = ITEM_BASE + 24;   // second backpack slot, entry 124
constexpr uint64_t BAG       = ITEM_BASE + 19;   // entry 119
constexpr uint64_t BAGGED    = ITEM_BASE + 60;   // in slot 1 of that bag, entry 160

// Petitions reach the tests in two steps: Carrying gives the player items that name a petition id,
// and Answer or NotFound later settles that id in the petition cache. Turn-ins wait on that cache,
// so it is emptied before and after each test; a record left over would make a search finish at
// once.
class PlayerPetitionTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    g_petitionCache.Clear();
  }
  void TearDown() override {
    g_petitionCache.Clear();
    PlayerTest::TearDown();
  }
  // Charter records for the item entries, and the active player with the items: each GUID in
  // `packed` at backpack slot 23 on, entry = slot + 100; an item's petition in its first
  // enchantment value, marked by its own flag 0x2000.
  CGPlayer_C* Carrying(const std::map<uint32_t, uint64_t>& slots, const std::map<uint64_t, uint32_t>& petitions) {
    // One record serves the item entries used here; of its fields only the charter flag is set.
    ItemStats_C charter{};
    charter.m_flags = ITEM_FLAG_CHARTER;
    // The entry follows from the slot, so slot 23 needs a record for entry 123.
    for (const auto& [slot, guid] : slots)
      cachetest::Items().Set((int32_t)(slot + 100), charter);
    // The item inside the bag has no slot of its own on the player, so its entry is added by hand.
    cachetest::Items().Set(160, charter);
    ObjUpdateBuilder b = Dressed(PLAYER, slots, 39, 1);
    EXPECT_EQ(Update(b), 1) << ClntObjMgrLastUpdateError();
    // A petition listed for a GUID without an object is passed over. The flag and the petition id
    // go onto the item itself, since the cached record is shared by the items of one entry.
    for (const auto& [guid, petition] : petitions)
      if (ClntObjMgrGetObjectPtr(guid))
        Set(guid, {{ITEM_FIELD_FLAGS, ITEM_FLAG_CHARTER}, {ITEM_FIELD_ENCHANTMENT, petition}});
    return Player(PLAYER);
  }
  // Feeds a petition record to the cache the way a server answer would, so that searches waiting
  // for this id go on. Value 0 of the record holds the petition's flags, among them the one that
  // marks a guild charter.
  static void Answer(int32_t id, int32_t value0) {
    testpeer::PetitionRecord record;
    record.id        = id;
    record.values[0] = value0;
    CDataStore msg;
    testpeer::Bytes body = testpeer::PetitionBytes(record);
    msg.PutData(body.data(), (uint32_t)body.size());
    // The store has to be finalized before the handler can read from it.
    msg.Finalize();
    EXPECT_EQ(DBCacheHandleMessage(nullptr, testpeer::PETITION_ANSWER, 0, &msg), 1);
  }
  // The negative answer to a petition query. The builder gives both the message id and the body,
  // and the cache handler must accept it like a normal answer.
  static void NotFound(int32_t id) {
    auto [answer, body] = testpeer::NotFoundAnswer(testpeer::PETITION_QUERY, (uint64_t)id);
    CDataStore msg;
    msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    EXPECT_EQ(DBCacheHandleMessage(nullptr, answer, 0, &msg), 1);
  }
  // The item GUIDs of the turn-in messages sent so far, in the order of sending. It reads the
  // whole list, so a test has to clear the sent messages to count from a given point.
  static std::vector<uint64_t> TurnedIn() {
    std::vector<uint64_t> out;
    for (const SENTMSG& s : s_sentMessages) {
      uint64_t guid = 0;
      if (s.id == peer::TURN_IN_PETITION && peer::ReadActionGuid(s.body, &guid))
        out.push_back(guid);
    }
    return out;
  }
};

// ---- the purchase and the charter item ----------------------------------------------------------------
TEST_F(PlayerPetitionTest, ABoughtCharterReachesThePeerInThePetitionRecordsForm) {
  CGPlayer_C* player = Carrying({}, {});
  ASSERT_NE(player, nullptr);
  CGPetition request;
  request.m_id      = 0;
  request.m_creator = PLAYER;
  snprintf(request.m_title, sizeof request.m_title, "%s", "The Iron Guard");
  snprintf(request.m_body, sizeof request.m_body, "%s", "We stand.");
  // The values are 1, 4, 7 and so on, no two alike, so one that is shifted or repeated shows.
  // Index 7 gives 7 * 3 + 1 = 22, the number checked below.
  for (uint32_t i = 0; i < PETITION_VALUES; ++i)
    request.m_values[i] = (int32_t)(i * 3 + 1);
  // 0xBEEF has the top bit of its 16 bits set and would turn negative if it were read as signed;
  // the -5 beside it must keep its sign.
  request.m_value13   = 0xBEEF;
  request.m_value14   = -5;
  request.m_value15   = 9;
  // Says how many of the texts go out; only these two are filled.
  request.m_textCount = 2;
  snprintf(request.m_texts[0], PETITION_TEXT_CHARS, "%s", "one");
  snprintf(request.m_texts[1], PETITION_TEXT_CHARS, "%s", "two");
  request.m_value18 = 0xC0FFEE;
  s_sentMessages.clear();
  player->BuyGuildCharter(REGISTRAR, request);
  // Asserted before element 0 is read.
  ASSERT_EQ(s_sentMessages.size(), 1u);
  EXPECT_EQ(s_sentMessages[0].id, peer::PETITION_BUY);
  uint64_t                 registrar = 0;
  testpeer::PetitionRecord read;
  ASSERT_TRUE(peer::ReadBuyCharter(s_sentMessages[0].body, &registrar, &read));
  EXPECT_EQ(registrar, REGISTRAR);
  EXPECT_EQ(read.creator, PLAYER);
  EXPECT_EQ(read.title, "The Iron Guard");
  EXPECT_EQ(read.body, "We stand.");
  EXPECT_EQ(read.values[7], 22);
  EXPECT_EQ(read.value13, 0xBEEF) << "the 16-bit field";
  EXPECT_EQ(read.value14, -5);
  EXPECT_EQ(read.value15, 9);
  EXPECT_EQ(read.texts, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(read.value18, 0xC0FFEEu);

  // And back: the peer's record is what the client's reader takes.
  read.textCount = -2;
  // The text count is -2 in these bytes, and the reader still has to take both texts and find the
  // last field behind them.
  testpeer::Bytes bytes = testpeer::PetitionBytes(read);
  CDataStore msg;
  msg.PutData(bytes.data(), (uint32_t)bytes.size());
  msg.Finalize();
  CGPetition back;
  ASSERT_TRUE(back.Read(&msg));
  EXPECT_EQ(back.m_value13, 0xBEEF);
  EXPECT_STREQ(back.m_texts[1], "two");
  EXPECT_EQ(back.m_value18, 0xC0FFEEu);
  // The reader stopped exactly at the end, so it agrees with the writer on the width of the
  // fields; a leftover byte would mean that one was read too short.
  EXPECT_EQ(msg.Tell(), msg.Size());

  s_sentMessages.clear();
  // GUID 0 means no item, and nothing is asked for it.
  player->UseCharterItem(0);
  EXPECT_TRUE(s_sentMessages.empty());
  // The player carries nothing here, so the request goes out by GUID alone, without an item object
  // behind it.
  player->UseCharterItem(CHARTER);
  ASSERT_EQ(s_sentMessages.size(), 1u);
  uint64_t shown = 0;
  EXPECT_EQ(s_sentMessages[0].id, peer::PETITION_SHOW_SIGNERS_QUERY);
  EXPECT_TRUE(peer::ReadActionGuid(s_sentMessages[0].body, &shown));
  EXPECT_EQ(shown, CHARTER);
}

// ---- the turn-in --------------------------------------------------------------------------------------
TEST_F(PlayerPetitionTest, AnUncachedPetitionSendsTheTurnInWhenItArrivesOnce) {
  // The charter names petition 41, whose record is not cached yet.
  CGPlayer_C* player = Carrying({{23, CHARTER}}, {{CHARTER, 41}});
  ASSERT_NE(player, nullptr);
  s_sentMessages.clear();
  s_journal.clear();
  player->TurnInGuildCharter();
  player->TurnInGuildCharter();   // asked twice before the answer
  // While the record is on its way there is neither a turn-in nor an error: waiting must not look
  // like having no charter.
  EXPECT_TRUE(TurnedIn().empty());
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);
  Answer(41, PETITION_FLAG_CHARTER);
  // Both requests were waiting for the same record, and its arrival may send only one message.
  EXPECT_EQ(TurnedIn(), (std::vector<uint64_t>{CHARTER})) << "once";
  player->TurnInGuildCharter();
  // The list still holds the message from before: one from the answer and one sent directly make
  // 2.
  EXPECT_EQ(TurnedIn().size(), 2u) << "cached now: at once";
}

TEST_F(PlayerPetitionTest, APetitionThatCannotBeHadEndsTheSearchWithoutALoop) {
  CGPlayer_C* player = Carrying({{23, CHARTER}}, {{CHARTER, 42}});
  ASSERT_NE(player, nullptr);
  s_sentMessages.clear();
  s_journal.clear();
  player->TurnInGuildCharter();
  // The search must take this as a final answer. If it asked for the record again, it would never
  // end; and since a petition was found, the error for a missing charter does not appear either.
  NotFound(42);
  EXPECT_TRUE(TurnedIn().empty());
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), 0u);
}

TEST_F(PlayerPetitionTest, TheSearchSkipsPetitionsAndTakesTheBackpackBeforeTheBags) {
  // In the bag row both items are charters, and the one in backpack slot 24 wins although the bag
  // sits in the lower slot 19. The row without the petition flag has an item whose record says
  // charter, which is not enough: the item's own flag is needed.
  const struct {
    const char*                  name;
    std::map<uint32_t, uint64_t> slots;
    std::map<uint64_t, uint32_t> petitions;     // item -> petition id
    std::map<int32_t, int32_t>   records;       // petition id -> value 0
    std::vector<uint64_t>        turnedIn;
  } rows[] = {
      {"no charter item", {}, {}, {}, {}},
      {"a plain petition is skipped", {{23, PETITION_ITEM}}, {{PETITION_ITEM, 5}}, {{5, 0}}, {}},
      {"the charter after a petition", {{23, PETITION_ITEM}, {24, CHARTER}}, {{PETITION_ITEM, 5}, {CHARTER, 6}},
       {{5, 0}, {6, 1}}, {CHARTER}},
      {"an item without its petition flag", {{23, CHARTER}}, {}, {}, {}},
      {"the backpack before the bag", {{19, BAG}, {24, CHARTER}}, {{CHARTER, 6}, {BAGGED, 7}}, {{6, 1}, {7, 1}},
       {CHARTER}},
      {"a charter in a bag", {{19, BAG}}, {{BAGGED, 7}}, {{7, 1}}, {BAGGED}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_petitionCache.Clear();
    // The records are cached before the search starts, so it finishes within the call and the
    // result can be checked right after it.
    for (const auto& [id, value0] : row.records)
      Answer(id, value0);
    // The petitions are left out here because the item in the bag does not exist yet; they are set
    // further down, once the objects are there.
    CGPlayer_C* player = Carrying(row.slots, {});
    ASSERT_NE(player, nullptr);
    if (row.slots.count(19)) {
      // A GUID fills two neighbouring 32-bit fields, low half first. Owner and container are both
      // given, so the item belongs to the player and lies in the bag.
      Fields bagged = {{OBJECT_FIELD_ENTRY, 160}, {ITEM_FIELD_OWNER, Lo(PLAYER)}, {ITEM_FIELD_OWNER + 1, Hi(PLAYER)},
                       {ITEM_FIELD_CONTAINED, Lo(BAG)}, {ITEM_FIELD_CONTAINED + 1, Hi(BAG)}};
      ASSERT_EQ(Update(ObjUpdateBuilder().Create(BAGGED, ID_ITEM, ObjUpdateBuilder::CreateFields(BAGGED, ID_ITEM, bagged), 0)), 1);
      // Each bag slot takes two fields, so slot 1, counted from 0, starts at + 2. The bag also
      // needs its number of slots, as a slot beyond it would not count.
      Set(BAG, {{CONTAINER_FIELD_NUM_SLOTS, 4}, {CONTAINER_FIELD_SLOT_1 + 2, Lo(BAGGED)}, {CONTAINER_FIELD_SLOT_1 + 3, Hi(BAGGED)}});
    }
    for (const auto& [guid, petition] : row.petitions)
      Set(guid, {{ITEM_FIELD_FLAGS, ITEM_FLAG_CHARTER}, {ITEM_FIELD_ENCHANTMENT, petition}});
    s_sentMessages.clear();
    s_journal.clear();
    player->TurnInGuildCharter();
    EXPECT_EQ(TurnedIn(), row.turnedIn);
    // The error appears exactly in the rows that turn nothing in.
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NO_GUILD_CHARTER)"), row.turnedIn.empty() ? 1u : 0u);
    // The next row creates the same GUIDs again, so the player and the items of this row have to
    // go first.
    ClntObjMgrDestroyObject(PLAYER);
    // Not each row created these four items, hence the test for an object before it is destroyed.
    for (uint64_t guid : {CHARTER, PETITION_ITEM, BAG, BAGGED})
      if (ClntObjMgrGetObjectPtr(guid))
        Destroy(guid);
  }
}

// ---- the messages ---------------------------------------------------------------------------------------
TEST_F(PlayerPetitionTest, TheRegistrarOpensOnlyWithBothFlagsAndItsFirstOfferAllowingIt) {
  ASSERT_NE(Carrying({}, {}), nullptr);
  // The flags lie in the second byte of this field. 0xC0 sets 0x80 and 0x40 together, while UNIT_B
  // gets 0x80 alone and must not open the window.
  ASSERT_NE(CreateUnit(REGISTRAR, 1, {{UNIT_FIELD_BYTES_1, 0xC0u << 8}}), nullptr);
  ASSERT_NE(CreateUnit(UNIT_B, 1, {{UNIT_FIELD_BYTES_1, 0x80u << 8}}), nullptr);
  // An offer has five values, and bit 0x1 of the last one allows the purchase.
  const peer::RegistrarOffer allowing = {100, 2, 3, 4, 0x1}, closed = {100, 2, 3, 4, 0x2};
  // Only the first offer allows it; the ten behind it are closed, so the window opens on the
  // strength of the first.
  std::vector<peer::RegistrarOffer> eleven(11, closed);
  eleven[0] = allowing;
  const struct {
    const char*     name;
    testpeer::Bytes body;
    bool            opens;
  } rows[] = {
      {"one offer", peer::PetitionShowList(REGISTRAR, {allowing}), true},
      {"eleven offers: ten kept", peer::PetitionShowList(REGISTRAR, eleven), true},
      {"the first offer closed", peer::PetitionShowList(REGISTRAR, {closed, allowing}), false},
      {"no offers", peer::PetitionShowList(REGISTRAR, {}), false},
      {"without flag 0x40", peer::PetitionShowList(UNIT_B, {allowing}), false},
      {"an unknown registrar", peer::PetitionShowList(0x1234, {allowing}), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Entering the world closes the window, so a registrar left from the row before cannot pass
    // for this row's.
    CGGuildRegistrarFrame::OnEnterWorld();
    s_journal.clear();
    s_messages.clear();
    // A registrar that does not open is no bad message: such rows are accepted like the others and
    // only leave the window shut.
    EXPECT_EQ(Deliver(peer::PETITION_SHOWLIST, row.body), 1);
    EXPECT_EQ(Refusals(peer::PETITION_SHOWLIST), 0u);
    EXPECT_EQ(CGGuildRegistrarFrame::GetRegistrarGUID(), row.opens ? REGISTRAR : 0u);
    if (row.opens) {
      // The window keeps the five values of the first offer unchanged, also when eleven were sent.
      const uint32_t* entry = CGGuildRegistrarFrame::GetCharterEntry();
      EXPECT_EQ(std::vector<uint32_t>(entry, entry + 5), std::vector<uint32_t>(allowing.begin(), allowing.end()));
    }
  }
  // Offers the body cannot hold are refused before anything is kept.
  CGGuildRegistrarFrame::OnEnterWorld();
  s_journal.clear();
  s_messages.clear();
  // The last argument claims two offers while the body holds one. The registrar and the first
  // offer are valid and would open the window, so a GUID of 0 shows that nothing was applied
  // before the refusal.
  EXPECT_EQ(Deliver(peer::PETITION_SHOWLIST, peer::PetitionShowList(REGISTRAR, {allowing}, 2)), 0);
  EXPECT_EQ(Refusals(peer::PETITION_SHOWLIST), 1u);
  EXPECT_EQ(CGGuildRegistrarFrame::GetRegistrarGUID(), 0u);
}

TEST_F(PlayerPetitionTest, APetitionFromAnIgnoredPlayerOpensNothingAndBadSignerListsAreRefused) {
  ASSERT_NE(Carrying({}, {}), nullptr);
  // Each signer is a GUID with one number after it.
  const std::vector<peer::PetitionSigner> signers = {{OTHER, 7}, {0x0000000100000009ull, 8}};
  s_journal.clear();
  EXPECT_EQ(Deliver(peer::PETITION_SHOW_SIGNERS, peer::PetitionSigners(CHARTER, OTHER, 41, signers)), 1);
  EXPECT_EQ(CGPetitionInfo::GetPetitionGUID(), CHARTER);
  EXPECT_EQ(CGPetitionInfo::GetNumSigners(), 2u);

  // Closes the petition just shown, so that a GUID of 0 below means that the next message opened
  // nothing.
  CGPetitionInfo::SetPetition(0, 0);
  s_ignored = OTHER;
  s_journal.clear();
  // The ignored owner's message is handled and answered with 1; ignoring works on what is shown
  // and not on whether the body is valid.
  EXPECT_EQ(Deliver(peer::PETITION_SHOW_SIGNERS, peer::PetitionSigners(CHARTER, OTHER, 41, signers)), 1);
  EXPECT_EQ(CGPetitionInfo::GetPetitionGUID(), 0u) << "ignored";

  // The owner here is not the ignored player, who would keep the petition closed anyway and hide a
  // missing check.
  testpeer::Bytes lastCut = peer::PetitionSigners(CHARTER, 0x77, 41, signers);
  lastCut.pop_back();
  // The last body ends after 20 bytes, the length of two GUIDs and the petition id, just where the
  // count of signers would follow.
  const struct {
    const char*     name;
    testpeer::Bytes body;
  } hostile[] = {
      {"255 signers in a short body", peer::PetitionSigners(CHARTER, 0x77, 41, signers, 255)},
      {"cut in the last signer", lastCut},
      {"cut before the count", testpeer::Bytes(20, 0)},
  };
  for (const auto& row : hostile) {
    SCOPED_TRACE(row.name);
    s_journal.clear();
    s_messages.clear();
    EXPECT_EQ(Deliver(peer::PETITION_SHOW_SIGNERS, row.body), 0);
    EXPECT_EQ(Refusals(peer::PETITION_SHOW_SIGNERS), 1u);
    EXPECT_TRUE(s_journal.empty());
  }
  s_journal.clear();
  // An empty list of signers is valid: the petition opens with none.
  EXPECT_EQ(Deliver(peer::PETITION_SHOW_SIGNERS, peer::PetitionSigners(CHARTER, 0x77, 41, {})), 1);
  EXPECT_EQ(CGPetitionInfo::GetPetitionGUID(), CHARTER) << "the next one applies";
  EXPECT_EQ(CGPetitionInfo::GetNumSigners(), 0u);
  CGPetitionInfo::SetPetition(0, 0);
}

TEST_F(PlayerPetitionTest, SignAndTurnInResultsShowTheirErrorOrThePetitionError) {
  ASSERT_NE(Carrying({}, {}), nullptr);
  // The same number can mean different things in the two messages: result 1 has its own error for
  // signing but ends in the general console line for a turn-in, as do results without a meaning,
  // such as 0xFFFFFFFF.
  const struct {
    uint32_t                 id;
    uint32_t                 result;
    std::vector<std::string> journal;
    bool                     petitionError;
  } rows[] = {
      {435, 0, {"CGGameUI::DisplayError(ERR_PETITION_SIGNED)", "CGScriptEvents::SignalEvent(374)"}, false},
      {435, 1, {"CGGameUI::DisplayError(ERR_PETITION_ALREADY_SIGNED)"}, false},
      {435, 2, {"CGGameUI::DisplayError(ERR_PETITION_IN_GUILD)"}, false},
      {435, 3, {"CGGameUI::DisplayError(ERR_PETITION_CREATOR)"}, false},
      {435, 4, {}, true},
      {438, 0, {"CGScriptEvents::SignalEvent(362)"}, false},
      {438, 1, {}, true},
      {438, 2, {"CGGameUI::DisplayError(ERR_PETITION_IN_GUILD)"}, false},
      {438, 4, {"CGGameUI::DisplayError(ERR_PETITION_NOT_ENOUGH_SIGNATURES)"}, false},
      {438, 0xFFFFFFFF, {}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.id) + " result " + std::to_string(row.result));
    // Made anew for each row, so its count covers the console lines of that row alone.
    ConsoleCapture console;
    s_journal.clear();
    EXPECT_EQ(Deliver(row.id, peer::ActionResult(row.result)), 1);
    // Compares the whole journal, so an extra entry or a different order fails too: for a
    // successful signing the error text comes before the event.
    EXPECT_EQ(s_journal, row.journal);
    EXPECT_EQ(console.Count("Petition error"), row.petitionError ? 1u : 0u);
  }
  for (uint32_t id : {435u, 438u}) {
    s_messages.clear();
    // Three bytes are one short of the 32-bit result.
    EXPECT_EQ(Deliver(id, testpeer::Bytes(3, 0)), 0);
    EXPECT_EQ(Refusals(id), 1u);
  }
}

}  // namespace

namespace {

// Every cut of a petition message's body is refused once and opens or shows nothing; the whole
// body applies right after.
TEST_F(PlayerPetitionTest, ACutBodyIsRefusedOnceAndChangesNothing) {
  ASSERT_NE(Carrying({}, {}), nullptr);
  ASSERT_NE(CreateUnit(REGISTRAR, 1, {{UNIT_FIELD_BYTES_1, 0xC0u << 8}}), nullptr);
  // The effect is a journal entry expected from the whole body. It is left empty for the signers,
  // where the number of signers is checked instead.
  const struct {
    uint32_t        id;
    testpeer::Bytes body;
    std::string     effect;
  } rows[] = {
      {peer::PETITION_SHOWLIST, peer::PetitionShowList(REGISTRAR, {{1, 2, 3, 4, 1}, {5, 6, 7, 8, 9}}),
       "CGScriptEvents::SignalEvent(361)"},
      {peer::PETITION_SHOW_SIGNERS, peer::PetitionSigners(CHARTER, OTHER, 41, {{OTHER, 1}, {0x99, 2}}),
       ""},
      {peer::PETITION_SIGN_RESULTS, peer::ActionResult(1), "CGGameUI::DisplayError(ERR_PETITION_ALREADY_SIGNED)"},
      {peer::TURN_IN_PETITION_RESULTS, peer::ActionResult(4), "CGGameUI::DisplayError(ERR_PETITION_NOT_ENOUGH_SIGNATURES)"},
  };
  for (const auto& row : rows) {
    // Closes a petition left from earlier, so that the two signers counted below come from this
    // row's body.
    CGPetitionInfo::SetPetition(0, 0);
    for (size_t cut = 0; cut < row.body.size(); ++cut) {
      SCOPED_TRACE("message " + std::to_string(row.id) + " cut at " + std::to_string(cut));
      s_journal.clear();
      // Refusals are counted from these messages, so clearing them lets each cut expect exactly 1.
      s_messages.clear();
      EXPECT_EQ(Deliver(row.id, testpeer::Bytes(row.body.begin(), row.body.begin() + (ptrdiff_t)cut)), 0);
      EXPECT_EQ(Refusals(row.id), 1u);
      EXPECT_TRUE(s_journal.empty());
    }
    s_journal.clear();
    // Sent directly after the last refused cut, so the refusals may not have left a half-read
    // state behind.
    EXPECT_EQ(Deliver(row.id, row.body), 1);
    if (row.effect.empty())   // the signers are shown
      EXPECT_EQ(CGPetitionInfo::GetNumSigners(), 2u);
    else
      EXPECT_EQ(JournalCount(row.effect), 1u) << row.id;
  }
}

}  // namespace

namespace {

// ---- the registrar's and the tabard window's script functions -------------------------------------------
class GuildRegistrarScriptTest : public PlayerPetitionTest {
protected:
  // The script context has to exist before the functions are registered in it. Both windows are
  // then closed, so that no test starts with an NPC from the one before.
  void SetUp() override {
    PlayerPetitionTest::SetUp();
    ASSERT_EQ(FrameScript_Initialize(), 1);
    CGGuildRegistrarFrame::RegisterScriptFunctions();
    CGGuildRegistrarFrame::OnEnterWorld();
    CGTabardFrame::OnEnterWorld();
  }
  // The windows are closed while the script functions are still registered, and these are removed
  // before the context they live in is destroyed.
  void TearDown() override {
    CGGuildRegistrarFrame::OnEnterWorld();
    CGTabardFrame::OnEnterWorld();
    CGGuildRegistrarFrame::UnregisterScriptFunctions();
    FrameScript_Destroy();
    PlayerPetitionTest::TearDown();
  }
  // Runs one script expression and gives its results as text joined with commas, "" for none, or
  // "error: " and the message. The results must be nil, numbers or strings, since lua_tostring has
  // no text for other types.
  static std::string Eval(const std::string& expression) {
    lua_State*  L    = FrameScript_GetContext();
    // The stack height before the call: whatever lies above it afterwards is a result, and both
    // ways out return to it.
    int         top  = lua_gettop(L);
    std::string code = "return " + expression;
    // The call runs only if the code could be compiled; after either failure the error message is
    // on top of the stack.
    if (luaL_loadbuffer(L, code.c_str(), code.size(), "t") || lua_pcall(L, 0, LUA_MULTRET, 0)) {
      std::string error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_settop(L, top);
      // The script library puts the chunk and line before the message, ending in a colon and a
      // space. Cutting there leaves only the text, such as "Usage: BuyGuildCharter(guildName)".
      return "error: " + error.substr(error.find(": ") + 2);
    }
    std::string out;
    for (int i = top + 1; i <= lua_gettop(L); ++i)
      out += std::string(i > top + 1 ? "," : "") + (lua_isnil(L, i) ? "nil" : lua_tostring(L, i));
    lua_settop(L, top);
    return out;
  }
  // Opens the window directly, without a message. The cost is the fourth value of the offer and 7
  // is its first, which comes back at the end of the purchase message.
  void Open(uint32_t cost) {
    const uint32_t entry[GUILD_REGISTRAR_OFFER_VALUES] = {7, 2, 3, cost, 1};
    CGGuildRegistrarFrame::Open(REGISTRAR, entry);
  }
};

TEST_F(GuildRegistrarScriptTest, BuyingACharter) {
  ASSERT_NE(Carrying({}, {}), nullptr);
  // With the window closed there is no offer and the cost reads 0.
  EXPECT_EQ(Eval("GetGuildCharterCost()"), "0");
  Open(500);
  EXPECT_EQ(CGGuildRegistrarFrame::GetRegistrarGUID(), REGISTRAR);
  EXPECT_EQ(Eval("GetGuildCharterCost()"), "500");
  // The answer tells only whether the name was acceptable: nil for a bad name, 1 for a good one
  // even when the guild or the money stops the purchase. At a cost of 500, 499 is just too little.
  const struct {
    const char* name;
    const char* call;
    uint32_t    guild, money;
    const char* result;
    const char* error;   // the game error shown; "" for none
  } rows[] = {
      {"no name", "BuyGuildCharter('')", 0, 900, "nil", "ERR_GUILD_ENTER_NAME"},
      {"one letter", "BuyGuildCharter('A')", 0, 900, "nil", "ERR_GUILD_NAME_TOO_SHORT"},
      {"in a guild", "BuyGuildCharter('Iron Guard')", 4, 900, "1", "ERR_ALREADY_IN_GUILD"},
      {"too poor", "BuyGuildCharter('Iron Guard')", 0, 499, "1", "ERR_NOT_ENOUGH_MONEY"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    // Sets guild and money for each row, so that only one condition fails at a time.
    Set(PLAYER, {{PW + PF_GUILDID, r.guild}, {UNIT_FIELD_COINAGE, r.money}});
    s_journal.clear();
    s_sentMessages.clear();
    EXPECT_EQ(Eval(r.call), r.result);
    EXPECT_EQ(JournalCount(std::string("CGGameUI::DisplayError(") + r.error), 1u);
    EXPECT_TRUE(s_sentMessages.empty());
  }
  EXPECT_EQ(Eval("BuyGuildCharter()"), "error: Usage: BuyGuildCharter(guildName)");

  // The purchase: the petition record's form with the name and the charter entry's index.
  Set(PLAYER, {{PW + PF_GUILDID, 0}, {UNIT_FIELD_COINAGE, 500}});
  // The money now equals the cost exactly, which is enough.
  s_sentMessages.clear();
  EXPECT_EQ(Eval("BuyGuildCharter('Iron Guard')"), "1");
  ASSERT_EQ(s_sentMessages.size(), 1u);
  EXPECT_EQ(s_sentMessages[0].id, peer::PETITION_BUY);
  // The expected body is built field by field and not with the petition writer: registrar, id 0,
  // no creator, the name, an empty body text, eight zero values, the 16-bit field, three zero
  // numbers and last the 7 from the offer.
  testpeer::Writer golden;
  golden.U64(REGISTRAR).U32(0).U64(0).Str("Iron Guard").Str("");
  for (int i = 0; i < 8; ++i)
    golden.U32(0);
  golden.U16(0).U32(0).U32(0).U32(0).U32(7);
  EXPECT_EQ(s_sentMessages[0].body, golden.Get());

  // Closed: a valid name still answers 1 and sends nothing.
  EXPECT_EQ(Eval("CloseGuildRegistrar()"), "");
  EXPECT_EQ(CGGuildRegistrarFrame::GetRegistrarGUID(), 0u);
  s_sentMessages.clear();
  EXPECT_EQ(Eval("BuyGuildCharter('Iron Guard')"), "1");
  EXPECT_TRUE(s_sentMessages.empty());
}

TEST_F(GuildRegistrarScriptTest, TabardRequestAndClosing) {
  ASSERT_NE(Carrying({}, {}), nullptr);
  Open(500);
  s_journal.clear();
  s_sentMessages.clear();
  // One call does two things: it asks the NPC for the tabard window with message 483 and closes
  // the registrar, which signals event 362.
  EXPECT_EQ(Eval("GetTabardInfo()"), "");
  ASSERT_EQ(s_sentMessages.size(), 1u);
  EXPECT_EQ(s_sentMessages[0].id, 483u);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(362)"), 1u);
  EXPECT_EQ(CGGuildRegistrarFrame::GetRegistrarGUID(), 0u);

  // The tabard window open for that NPC: nothing is asked, the registrar still closes.
  PlayerState().tabardNPC = REGISTRAR;
  // Both the player's state and the window name the registrar now, so asking for the window again
  // is not needed.
  CGTabardFrame::Open(REGISTRAR);
  Open(500);
  s_journal.clear();
  s_sentMessages.clear();
  EXPECT_EQ(Eval("GetTabardInfo()"), "");
  EXPECT_TRUE(s_sentMessages.empty());
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(362)"), 1u);
  EXPECT_EQ(CGGuildRegistrarFrame::GetRegistrarGUID(), 0u);

  CGTabardFrame::Open(REGISTRAR);
  EXPECT_EQ(Eval("GetTabardCreationCost()"), "100000");
  s_journal.clear();
  // A list in Lua cuts a call that is not last to one value, and a function without results gives
  // nil there; the last call adds nothing, hence a single "nil". The first function closes the
  // window silently, so the second finds nothing to close and no event 358 comes.
  EXPECT_EQ(Eval("TabardFrameClosed(), CloseTabardCreation()"), "nil");
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(358)"), 0u);
  CGTabardFrame::Open(REGISTRAR);
  s_journal.clear();
  // The first call closes the window and signals; the second finds it closed already, so the event
  // comes once and not twice.
  EXPECT_EQ(Eval("CloseTabardCreation(), CloseTabardCreation()"), "nil");
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(358)"), 1u);
  EXPECT_EQ(CGTabardFrame::GetNPC(), 0u);
}

}  // namespace
