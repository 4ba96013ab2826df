// Party and guild: the party list against the remembered member slots (joins, leaves, leader, loot
// method), the member state record and its unit events, the result and event tables, the guild
// chat lines, the actions byte for byte, and the bodies a hostile server may send (each refused
// once, changing nothing, the next valid one applied).
#include "PlayerFixture.h"

#include "../ConsoleCapture.h"

#include "DB/DBClient/DBCaches.h"
#include "FrameScript/FrameScript.h"
#include "Object/NameCache.h"
#include "Object/ObjectClient/Player_CInt.h"
#include "Ui/CGTabardFrame.h"
#include "tests/Source/Ui/PartyTestSlots.h"
#include "world/PartyMsgBuilder.h"

#include <cmath>
#include <limits>
#include <set>

using namespace unittest;
namespace party = testpeer::party;

namespace {

constexpr uint64_t MEMBER_A = 0x0000000100000011ull;
constexpr uint64_t MEMBER_B = 0x0000000100000012ull;
constexpr uint64_t MEMBER_C = 0x0000000100000013ull;

// The tests hand a message body to Deliver, which gives 1 for a handled message and 0 for a
// refused one, and then read the effects as text from the journal. The member slots, the name
// cache and the script context are shared state, so SetUp and TearDown reset them around each
// test.
class PlayerPartyTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The script context has to exist before the global strings below can be set in it.
    FrameScript_Initialize();
    // Texts that echo their arguments, so the order of the arguments shows.
    for (auto [key, text] : std::vector<std::pair<const char*, const char*>>{
           {"GUILD_NAME_TEMPLATE", "name<%s>"},
           {"GUILD_INFO_TEMPLATE", "info<%d %d %d %d %d>"},
           {"GUILD_MEMBER_TEMPLATE", "member<%s|%s>"},
           {"GUILD_ROSTER_TEMPLATE", "roster<%d %d>"},
           {"GUILD_RANK0_DESC", "Master"},
           {"GUILD_RANK1_DESC", "Officer"},
           {"GUILD_RANK2_DESC", "Veteran"},
           {"GUILD_RANK3_DESC", "Member"},
           {"GUILD_RANK4_DESC", "Initiate"}})
      FrameScript_SetGlobalString(key, text);
    g_nameCache.Clear();
    ResetJournal();
  }
  // The script context goes after the party and name data and before the base fixture, the reverse
  // of the order in SetUp.
  void TearDown() override {
    g_nameCache.Clear();
    PartyTestClear();
    FrameScript_Destroy();
    PlayerTest::TearDown();
  }
  // The member slots as set up; their events are not counted.
  static void Slots(std::initializer_list<uint64_t> guids) {
    PartyTestSlots(guids);
    ResetJournal();
  }
  static void ResetJournal() { s_journal.clear(); }
  // Writes a GUID the way the journal prints it in party calls: 0x and sixteen upper-case digits,
  // such as 0x0000000100000011. That is 18 characters and the terminator, which fits the 24 bytes.
  static std::string Hex(uint64_t g) {
    char text[24];
    snprintf(text, sizeof text, "0x%016llX", (unsigned long long)g);
    return text;
  }
};

// ---- the party list ---------------------------------------------------------------------------------------
struct ListCase {
  const char*                   what;
  std::vector<uint64_t>         before;    // the member slots before the list
  std::vector<party::ListEntry> list;
  size_t                        joined;    // error 61
  std::vector<std::string>      left;      // error 57 by name
  uint64_t                      leader;
};

TEST_F(PlayerPartyTest, PartyListJoinsLeavesAndLeaderAgainstTheRememberedSlots) {
  // The first entry of the list is the leader in each case. From an empty party, joins are shown
  // only when the player leads: Hero first gives two joins, Anna first gives none. In an existing
  // party only a member who had no slot counts, so Bert is the one join of the third case.
  const ListCase cases[] = {
    {"the player founds a party: both new members join", {}, {{"Hero", PLAYER}, {"Anna", MEMBER_A}, {"Bert", MEMBER_B}}, 2, {}, PLAYER},
    {"joining from no party shows no join", {}, {{"Anna", MEMBER_A}, {"Hero", PLAYER}, {"Bert", MEMBER_B}}, 0, {}, MEMBER_A},
    {"in a party only the newcomer joins", {MEMBER_A}, {{"Anna", MEMBER_A}, {"Hero", PLAYER}, {"Bert", MEMBER_B}}, 1, {}, MEMBER_A},
    {"a cached leaver shows 57, an uncached one nothing", {MEMBER_A, MEMBER_B, MEMBER_C},
     {{"Hero", PLAYER}, {"Anna", MEMBER_A}}, 0, {"Bert"}, PLAYER},
  };
  Active();
  CacheName(MEMBER_B, "Bert");   // MEMBER_C's name is not cached
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The slots are static and still hold the party of the case before.
    PartyTestClear();
    for (uint64_t g : c.before)
      CGPartyFrame::AddMember(g, 1);
    // Filling the slots may be recorded too, so the journal is emptied after it and the counts
    // below belong to the message alone.
    ResetJournal();
    // The message clears the party as well as comparing it, so the old slots have to be remembered
    // before they are emptied; otherwise the last case could not tell that Bert left.
    EXPECT_EQ(Deliver(125, party::GroupList(c.list, 2, MEMBER_A)), 1);
    EXPECT_EQ(JournalCount("CGGameUI::ClearParty"), 1u);
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_JOINED_GROUP_S"), c.joined);
    // The total is checked beside the names: two members are gone in the last case, but only
    // Bert's name is cached, so one error is expected and not two.
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_LEFT_GROUP_S"), c.left.size());
    for (const std::string& name : c.left)
      EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_LEFT_GROUP_S, \"" + name + "\")"), 1u);
    // The first count proves the right leader, the second that no other leader was set on the way.
    EXPECT_EQ(JournalCount("CGGameUI::SetPartyLeader(" + Hex(c.leader) + ")"), 1u);
    EXPECT_EQ(JournalCount("CGGameUI::SetPartyLeader"), 1u);
    // The list names the player too, who takes no member slot: three entries make two members.
    EXPECT_EQ(JournalCount("CGGameUI::AddPartyMember"), c.list.size() - 1) << "every entry but the player";
    EXPECT_EQ(JournalCount("CGGameUI::AddPartyMember(0, "), 1u) << "first free slot first";
    EXPECT_EQ(CGPartyFrame::GetNumPartyMembers(), c.list.size() - 1);
    EXPECT_EQ(CGPartyFrame::GetLeader(), c.leader);
    EXPECT_EQ(JournalCount("CGGameUI::SetLootMethod(2, " + Hex(MEMBER_A) + ")"), 1u);
  }
}

TEST_F(PlayerPartyTest, PartyListOfSixAddsFourAndAnEmptyListSetsNoLootMethod) {
  Active();
  std::vector<party::ListEntry> six = {{"Hero", PLAYER}};
  // Five members besides the player, with GUIDs ending 0x21 to 0x25 and online flags 0, 1, 0, 1,
  // 0. The first four fill slots 0 to 3 and the last finds none.
  for (uint64_t i = 0; i < 5; ++i)
    six.push_back({"M" + std::to_string(i), MEMBER_A + 0x10 + i, (uint8_t)(i & 1)});
  EXPECT_EQ(Deliver(125, party::GroupList(six, 1, 0)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::AddPartyMember"), 4u) << "four member slots";
  EXPECT_EQ(JournalCount("CGGameUI::AddPartyMember(3, "), 1u);
  // The lookup gives null for a GUID without a slot, so it is asserted before the pointer is used.
  ASSERT_NE(CGPartyFrame::GetPartyMemberInfo(MEMBER_A + 0x11), nullptr);
  EXPECT_EQ(CGPartyFrame::GetPartyMemberInfo(MEMBER_A + 0x11)->online, 1u) << "its online flag";
  EXPECT_EQ(CGPartyFrame::GetPartyMemberInfo(MEMBER_A + 0x10)->online, 0u);
  EXPECT_EQ(CGPartyFrame::GetPartyMemberInfo(MEMBER_A + 0x14), nullptr) << "the fifth member has no slot";
  // A party larger than the slots is a valid message: the surplus member is left out and the body
  // is still read to its end.
  EXPECT_EQ(Refusals(125), 0u);

  ResetJournal();
  EXPECT_EQ(Deliver(125, party::GroupList({})), 1);
  EXPECT_EQ(JournalCount("CGGameUI::ClearParty"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::SetLootMethod"), 0u) << "no loot fields follow an empty list";
}

// ---- the member state -------------------------------------------------------------------------------------
TEST_F(PlayerPartyTest, MemberStateFillsTheRecordAndSignalsTheUnitEvents) {
  Active();
  // The record belongs to a member slot, so the member has to be there before its state arrives.
  Slots({MEMBER_A});
  party::MemberStats s;
  s.guid = MEMBER_A, s.health = 10, s.maxHealth = 20, s.powerType = 1, s.power = 30, s.maxPower = 40;
  s.level = 7, s.mapId = 1, s.value = 99, s.classId = 3, s.x = 1.5f, s.y = -2.5f, s.z = 8.0f;
  EXPECT_EQ(Deliver(126, party::MemberStats126(s)), 1);
  const CGPartyMemberInfo& info = *CGPartyFrame::GetPartyMemberInfo(MEMBER_A);
  // Reads the record as plain 32-bit words, which ties the test to the layout of
  // CGPartyMemberInfo: health, maximum, power type, power, maximum, class, level, map, value.
  // Moving a field there breaks this check even if the named members are still filled correctly.
  const uint32_t* w = reinterpret_cast<const uint32_t*>(&info);
  const uint32_t expected[9] = {10, 20, 1, 30, 40, 3, 7, 1, 99};
  for (uint32_t i = 0; i < 9; ++i)
    EXPECT_EQ(w[i], expected[i]) << "word " << i;
  // The position follows the nine integers as words 9 to 11.
  EXPECT_EQ(info.x, 1.5f);
  EXPECT_EQ(info.y, -2.5f);
  EXPECT_EQ(info.z, 8.0f) << "word 11";
  // Unit events print the GUID in decimal, unlike the party calls that use Hex.
  const std::string unit = "CGScriptEvents::SignalUnitEvent(" + std::to_string(MEMBER_A) + ", ";
  // Which power events are signalled depends on the power type: type 1 gives 18 and 23.
  for (uint32_t event : {16u, 21u, 18u, 23u})   // health, max health, rage, max rage
    EXPECT_EQ(JournalCount(unit + std::to_string(event) + ")"), 1u) << event;
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(209)"), 1u) << "the maximum power changed";

  ResetJournal();
  // Only the current power moves, from 30 to 31; the maximum stays at 40, so the event for a
  // changed maximum must not come again.
  s.power = 31;
  EXPECT_EQ(Deliver(126, party::MemberStats126(s)), 1);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(209)"), 0u) << "same maximum power";

  ResetJournal();
  // This member has no slot. The message is still well formed and answered with 1, but there is no
  // record to fill and no unit to signal.
  s.guid = MEMBER_B;
  EXPECT_EQ(Deliver(126, party::MemberStats126(s)), 1);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalUnitEvent"), 0u) << "no member";
}

// ---- results and events -----------------------------------------------------------------------------------
struct ResultCase {
  uint32_t    id, operation, result;
  const char* shown;   // null: nothing
};

// Messages 127 and 147 share one body: operation, name, result. With result 0 the operation
// chooses the text, and a failure may depend on both: guild result 8 reads differently for
// operation 2 than for operation 1.
TEST_F(PlayerPartyTest, ResultsNamesAndEventsShowTheirErrors) {
  const ResultCase cases[] = {
    {127, 0, 0, "ERR_INVITE_PLAYER_S, \"Zed\""}, {127, 1, 0, nullptr}, {127, 2, 0, "ERR_LEFT_GROUP_YOU"},
    {127, 0, 1, "ERR_BAD_PLAYER_NAME_S, \"Zed\""}, {127, 0, 3, "ERR_GROUP_FULL"}, {127, 0, 7, "ERR_PLAYER_WRONG_FACTION"},
    {127, 0, 8, "ERR_IGNORING_YOU_S, \"Zed\""}, {127, 0, 9, nullptr},
    {147, 0, 0, "ERR_GUILD_CREATE_S, \"Zed\""}, {147, 12, 0, "ERR_GUILD_FOUNDER_S, \"Zed\""}, {147, 3, 0, nullptr},
    {147, 2, 8, "ERR_GUILD_LEADER_LEAVE"}, {147, 1, 8, "ERR_GUILD_PERMISSIONS"}, {147, 0, 11, "ERR_GUILD_PLAYER_NOT_FOUND_S, \"Zed\""},
    {147, 0, 12, "ERR_GUILD_NOT_ALLIED"}, {147, 0, 13, nullptr},
  };
  Active();
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.id) + " op " + std::to_string(c.operation) + " result " + std::to_string(c.result));
    ResetJournal();
    EXPECT_EQ(Deliver(c.id, party::CommandResult(c.operation, "Zed", c.result)), 1);
    // Checked as a total first, so that an extra error beside the expected one also fails.
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), c.shown ? 1u : 0u);
    if (c.shown) {
      // The closing parenthesis makes the match cover the arguments, so an error that should carry
      // no name fails if it has one.
      EXPECT_EQ(JournalCount(std::string("CGGameUI::DisplayError(") + c.shown + ")"), 1u);
    }
    // Only the player's own successful leaving, operation 2 with result 0 of message 127, empties
    // the party.
    EXPECT_EQ(JournalCount("CGGameUI::ClearParty"), c.id == 127 && c.operation == 2 && c.result == 0 ? 1u : 0u);
  }
  // The emblem result is a single 32-bit number; 7 has no text and shows nothing, but it is still
  // accepted.
  for (auto [result, shown] : std::vector<std::pair<uint32_t, const char*>>{
         {0, "ERR_GUILDEMBLEM_SUCCESS"}, {6, "ERR_GUILDEMBLEM_INVALIDVENDOR"}, {7, nullptr}}) {
    ResetJournal();
    EXPECT_EQ(Deliver(482, testpeer::Writer().U32(result).Get()), 1);
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), shown ? 1u : 0u) << result;
    if (shown) {
      EXPECT_EQ(JournalCount(std::string("CGGameUI::DisplayError(") + shown + ")"), 1u);
    }
  }
}

TEST_F(PlayerPartyTest, NewLeaderIsTheActivePlayerInAnyLetterCase) {
  CacheName(PLAYER, "Hero");
  Active();
  EXPECT_EQ(Deliver(121, testpeer::Writer().Str("hERO").Get()), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NEW_LEADER_YOU)"), 1u);
  // "Heroic" starts with the player's own name, so the comparison has to cover the whole name and
  // not just the length of "Hero".
  EXPECT_EQ(Deliver(121, testpeer::Writer().Str("Heroic").Get()), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_NEW_LEADER_S, \"Heroic\")"), 1u);
}

TEST_F(PlayerPartyTest, GuildEventsTakeZeroToTwoStrings) {
  // The count is the byte written into the message and the texts are the strings that follow it.
  struct Row {
    uint8_t                  event, count;
    std::vector<std::string> texts;
    const char*              shown;
  };
  // Event 0 expects the bare error name although two strings come with it, while the message of
  // the day expects its text in the journal line. An event number without a meaning of its own,
  // such as 200, ends in the internal error.
  const Row rows[] = {
    {2, 1, {""}, nullptr},                           // an empty message of the day
    {2, 1, {"Raid at nine"}, "ERR_GUILD_MOTD_S, \"Raid at nine\""},
    {0, 2, {"Anna", "Officer"}, "ERR_GUILD_PROMOTE_SS"},
    {3, 0, {}, "ERR_GUILD_JOIN_S"},
    {8, 1, {"x"}, "ERR_GUILD_DISBANDED"},
    {200, 0, {}, "ERR_GUILD_INTERNAL"},
    {4, 3, {"Anna", "b", "c"}, "ERR_GUILD_LEAVE_S"},    // three strings: none passed on
  };
  Active();
  for (const Row& r : rows) {
    SCOPED_TRACE((int)r.event);
    ResetJournal();
    EXPECT_EQ(Deliver(146, party::GuildEvent(r.event, r.count, r.texts)), 1);
    EXPECT_EQ(JournalCount("CGGameUI::DisplayError"), r.shown ? 1u : 0u);
    if (r.shown)
      EXPECT_EQ(JournalCount(std::string("CGGameUI::DisplayError(") + r.shown + ")"), 1u);
  }
  // Three strings are more than an event uses, but they are really in the body, so the message
  // counts as valid.
  EXPECT_EQ(Refusals(146), 0u);
}

TEST_F(PlayerPartyTest, InvitationsAndGuildLinesKeepTheirArgumentOrder) {
  Active();
  // Has to exist before the messages arrive, because the cancellation below is reported on the
  // console.
  ConsoleCapture console;
  EXPECT_EQ(Deliver(111, testpeer::Writer().Str("Anna").Get()), 1);
  EXPECT_EQ(JournalCount("CGGameUI::OnPartyInviteRequest(\"Anna\")"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_INVITED_TO_GROUP_S, \"Anna\")"), 1u);
  EXPECT_EQ(Deliver(113, testpeer::Writer().Str("Anna").Get()), 1);
  EXPECT_EQ(console.Count("Anna cancels the group invitation."), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::OnPartyInviteCancel"), 1u);
  EXPECT_EQ(Deliver(131, testpeer::Writer().Str("Anna").Str("Wolves").Get()), 1);
  EXPECT_EQ(JournalCount("CGGameUI::OnGuildInviteRequest(\"Anna\", \"Wolves\")"), 1u);
  // This message has no body: its arrival alone ends the party, and the leader becomes GUID 0.
  EXPECT_EQ(Deliver(124, {}), 1);
  EXPECT_EQ(JournalCount("CGGameUI::SetPartyLeader(0x0000000000000000)"), 1u);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_GROUP_DISBANDED)"), 1u);

  ResetJournal();
  // Five different numbers, so that two swapped arguments of the info line would show.
  EXPECT_EQ(Deliver(136, party::GuildInfo("Wolves", {1, 2, 3, 4, 5})), 1);
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(9, \"name<Wolves>\")"), 1u);
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(9, \"info<2 1 3 4 5>\")"), 1u) << "g2 first";

  ResetJournal();
  // Ranks 0 to 4 have texts from SetUp. Cid's rank 5 has none and gives an empty name after the
  // bar, and the line is still printed.
  EXPECT_EQ(Deliver(138, party::GuildRoster("Wolves", 3, 17, {{"Anna", 0}, {"Bert", 4}, {"Cid", 5}})), 1);
  const std::vector<std::string> lines = {"name<Wolves>", "member<Anna|Master>", "member<Bert|Initiate>",
                                          "member<Cid|>", "roster<3 17>"};
  // The total and the single counts together prove that exactly these five lines came; their order
  // is not checked.
  EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage"), lines.size());
  for (const std::string& l : lines)
    EXPECT_EQ(JournalCount("CGChatFrame::AddChatMessage(9, \"" + l + "\")"), 1u) << l;

  ResetJournal();
  // The tabard window, its event and the player's state each keep or announce the NPC, and they
  // have to agree.
  EXPECT_EQ(Deliver(483, testpeer::Writer().U64(UNIT_A).Get()), 1);
  EXPECT_EQ(CGTabardFrame::GetNPC(), UNIT_A);
  EXPECT_EQ(JournalCount("CGScriptEvents::SignalEvent(357)"), 1u);
  EXPECT_EQ(PlayerState().tabardNPC, UNIT_A);
}

// ---- actions ------------------------------------------------------------------------------------------------
TEST_F(PlayerPartyTest, ActionsSendTheirMessages) {
  // The three members are known in different ways: MEMBER_A is an object with a cached name,
  // MEMBER_B only a cached name, and MEMBER_C neither.
  CacheName(MEMBER_B, "Bert");
  Active();
  CreatePlayer(MEMBER_A, {}, 0);
  CacheName(MEMBER_A, "Anna");
  s_sentMessages.clear();
  CGPlayer_C::InviteToParty(MEMBER_A);
  CGPlayer_C::InviteToParty(MEMBER_C);          // unknown: nothing
  // A member whose name is known is removed by name with message 117; without a name the GUID goes
  // out in message 118 instead.
  CGPlayer_C::UninviteFromParty(MEMBER_A);
  CGPlayer_C::UninviteFromParty(MEMBER_C);      // by GUID
  CGPlayer_C::PromoteToPartyLeader(MEMBER_B);   // from the name cache
  CGPlayer_C::PromoteToPartyLeader(MEMBER_C);   // nobody knows it: nothing
  CGPlayer_C::SetLootMethod(2, MEMBER_A);
  Run("accept");
  // The typed name is sent as it stands; no object or cached name for Cid is needed.
  Run("invite Cid");
  // Seven messages for nine calls: the invitation and the promotion of MEMBER_C have no name to
  // send and leave no entry, and the size check below proves it.
  const std::vector<std::pair<uint32_t, testpeer::Bytes>> expected = {
    {110, testpeer::Writer().Str("Anna").Get()},
    {117, testpeer::Writer().Str("Anna").Get()},
    {118, testpeer::Writer().U64(MEMBER_C).Get()},
    {120, testpeer::Writer().Str("Bert").Get()},
    {122, testpeer::Writer().U32(2).U64(MEMBER_A).Get()},
    {114, {}},
    {110, testpeer::Writer().Str("Cid").Get()},
  };
  // Stops the test on a wrong count, since the loop below indexes both lists with the same number.
  ASSERT_EQ(s_sentMessages.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(s_sentMessages[i].id, expected[i].first) << i;
    EXPECT_EQ(s_sentMessages[i].body, expected[i].second) << i;
  }
}

// ---- hostile bodies ---------------------------------------------------------------------------------------
struct Hostile {
  const char*     what;
  uint32_t        id;
  testpeer::Bytes body;
};

TEST_F(PlayerPartyTest, HostileBodiesAreRefusedOnceAndTheNextOneApplies) {
  Active();
  // MEMBER_A takes slot 0, whose position is read again after the loop.
  Slots({MEMBER_A});
  party::MemberStats stats;
  stats.guid = MEMBER_A, stats.maxPower = 5;
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  // Copies the valid state and changes only the position, so a refusal can only come from the
  // coordinates.
  auto statsAt = [&](float x, float y, float z) {
    party::MemberStats s = stats;
    s.x = x, s.y = y, s.z = z;
    return party::MemberStats126(s);
  };
  // The ids are real ones and only the bodies are wrong: counts larger than the bytes behind them,
  // coordinates that are not finite, and a string without a terminator.
  const Hostile rows[] = {
    {"a list claiming 2^32 - 1 entries", 125, party::GroupListCount(0xFFFFFFFFu, {{"Anna", MEMBER_A}}, 0, 0)},
    {"a list claiming more entries than it holds", 125, party::GroupListCount(3, {{"Anna", MEMBER_A}}, 0, 0)},
    {"a position at infinity", 126, statsAt(inf, 0.0f, 0.0f)},
    {"a position not a number", 126, statsAt(0.0f, 0.0f, nan)},
    {"an event claiming 255 strings", 146, party::GuildEvent(0, 255, {"a", "b"})},
    {"a roster claiming more members than it holds", 138, party::GuildRoster("Wolves", 1000, 0, {{"Anna", 1}})},
    {"an inviter without its end", 111, testpeer::Bytes{'A', 'n', 'n', 'a'}},
  };
  for (const Hostile& h : rows) {
    SCOPED_TRACE(h.what);
    ResetJournal();
    // Refusals add up over the test and the journal reset does not touch them. Two rows share
    // message 125 and two share 126, so each row compares with its own starting count.
    size_t before = Refusals(h.id);
    EXPECT_EQ(Deliver(h.id, h.body), 0);
    EXPECT_EQ(Refusals(h.id), before + 1);
    // The bare prefix matches any recorded call of the game UI, so nothing at all may have reached
    // it.
    EXPECT_EQ(JournalCount("CGGameUI::"), 0u) << "nothing changed";
    EXPECT_EQ(JournalCount("CGScriptEvents::"), 0u);
  }
  EXPECT_EQ(CGPartyFrame::GetPartyMemberInfo(CGPartyFrame::GetMemberGUID(0))->x, 0.0f) << "the refused positions were not stored";
  // A refused message leaves nothing behind that stops the next one with the same id.
  EXPECT_EQ(Deliver(126, statsAt(1.0f, 2.0f, 3.0f)), 1);
  EXPECT_EQ(CGPartyFrame::GetPartyMemberInfo(CGPartyFrame::GetMemberGUID(0))->x, 1.0f) << "the next valid state applies";

  // Strings past their buffers are cut, not refused; 255 real strings are read past.
  ResetJournal();
  // The same count of 255 was refused above because the strings were missing. Here all 255 are in
  // the body, each 300 letters long, so the message is read to its end and applied.
  std::vector<std::string> many(255, std::string(300, 'm'));
  EXPECT_EQ(Deliver(146, party::GuildEvent(1, 255, many)), 1);
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_GUILD_DEMOTE_SS)"), 1u);
  EXPECT_EQ(Deliver(116, testpeer::Writer().Str(std::string(100, 'n')).Get()), 1);
  // 100 letters come in and 47 are shown, which is a 48-byte buffer less its terminator.
  EXPECT_EQ(JournalCount("CGGameUI::DisplayError(ERR_DECLINE_GROUP_S, \"" + std::string(47, 'n') + "\")"), 1u);
}

// Every message of the file cut at every byte is refused, and nothing it held applies.
TEST_F(PlayerPartyTest, EveryBodyCutShortIsRefused) {
  Active();
  Slots({MEMBER_A});
  party::MemberStats stats;
  stats.guid = MEMBER_A;
  // One valid body for each message, so that each cut below turns a good message into a bad one
  // and nothing else is wrong with it.
  const Hostile full[] = {
    {"invite", 111, testpeer::Writer().Str("Anna").Get()},
    {"cancel", 113, testpeer::Writer().Str("Anna").Get()},
    {"decline", 116, testpeer::Writer().Str("Anna").Get()},
    {"leader", 121, testpeer::Writer().Str("Anna").Get()},
    {"list", 125, party::GroupList({{"Hero", PLAYER}, {"Anna", MEMBER_A}}, 1, MEMBER_A)},
    {"state", 126, party::MemberStats126(stats)},
    {"party result", 127, party::CommandResult(0, "Anna", 1)},
    {"guild invite", 131, testpeer::Writer().Str("Anna").Str("Wolves").Get()},
    {"guild decline", 134, testpeer::Writer().Str("Anna").Get()},
    {"guild info", 136, party::GuildInfo("Wolves", {1, 2, 3, 4, 5})},
    {"roster", 138, party::GuildRoster("Wolves", 1, 2, {{"Anna", 1}})},
    {"guild event", 146, party::GuildEvent(0, 2, {"Anna", "Bert"})},
    {"guild result", 147, party::CommandResult(0, "Wolves", 1)},
    {"emblem", 482, testpeer::Writer().U32(1).Get()},
    {"tabard", 483, testpeer::Writer().U64(UNIT_A).Get()},
  };
  for (const Hostile& h : full) {
    SCOPED_TRACE(h.what);
    // Runs from the empty body, cut 0, to the body that lacks only its last byte.
    for (size_t cut = 0; cut < h.body.size(); ++cut) {
      ResetJournal();
      testpeer::Bytes body(h.body.begin(), h.body.begin() + (ptrdiff_t)cut);
      EXPECT_EQ(Deliver(h.id, body), 0) << "cut at " << cut;
      EXPECT_EQ(JournalCount("CGGameUI::"), 0u) << "cut at " << cut;
      EXPECT_EQ(JournalCount("CGTabardFrame::"), 0u) << "cut at " << cut;
    }
    ResetJournal();
    // The uncut body is accepted, which shows that the refusals above came from the missing bytes.
    EXPECT_EQ(Deliver(h.id, h.body), 1) << "whole";
  }
}

// ---- start-up and shut-down ------------------------------------------------------------------------------
TEST_F(PlayerPartyTest, StartUpInstallsEveryPlayerHandlerAndShutDownRemovesThem) {
  // Entries with a null handler are left out, so the set holds the ids that really have one after
  // start-up.
  std::set<uint32_t> installed;
  for (const auto& [id, handler] : s_installedHandlers)
    if (handler)
      installed.insert(id);
  for (uint32_t id : {111u, 113u, 116u, 119u, 121u, 124u, 125u, 126u, 127u, 131u, 134u, 136u, 138u, 146u, 147u, 482u, 483u})
    EXPECT_TRUE(installed.count(id)) << id;
  // An exact total: adding or removing a player message means changing this number too.
  EXPECT_EQ(installed.size(), 98u + 3u) << "the player's rows and the game master's 470, 473, 474";
  PlayerShutdown();
  for (uint32_t id : installed)
    EXPECT_EQ(InstalledHandler(id), nullptr) << id;
  // These ids are checked by name as well, whether or not the set collected above contains them.
  for (uint32_t id : {223u, 225u, 227u, 229u})
    EXPECT_EQ(InstalledHandler(id), nullptr) << id;
  // The test took the handlers away in the middle of the fixture's life, so they are installed
  // again before TearDown runs.
  PlayerInitialize();
}

}  // namespace
