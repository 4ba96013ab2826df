// Chat channels: slot numbers and their reuse, the script functions' messages and usage texts,
// notices with and without names known, mode changes, member lists printed in short lines, and
// the notices and lists a hostile server can shape. Bodies come from the test peer's builders.
#include "Source/Ui/support/GameUiWorld.h"

#include "DB/DBClient/DBCaches.h"
#include "Ui/CGChatFrame.h"
#include "Ui/ChatChannels.h"
#include "world/UiMessages.h"

using namespace gameui_test;
namespace ui = testpeer::ui;

namespace {

// Drives the channel code from both ends, with server messages built as raw bytes and Lua calls
// run as script, and compares the chat lines and the client messages that come out. Deliver wraps
// a body in a message and hands it to a chat frame handler; the lines the handler adds come back
// through Tap into this vector, which Lines joins and empties. Name fills the name cache, which
// also completes notices and lists that were waiting for that player. Messages sent by the script
// functions are read back through SentStrings. Lines and SentStrings both drain what they read, so
// a check sees just what happened since the previous drain.
std::vector<std::string> s_lines;

void Tap(const char* call) {
  static const char PREFIX[] = "ChatChannelLine";
  // sizeof counts the terminating zero, so 15 of the 16 bytes are compared and the same 15 are
  // skipped. What is kept starts at the opening bracket, for example (16, "", "", "", "").
  if (!strncmp(call, PREFIX, sizeof PREFIX - 1))
    s_lines.push_back(call + sizeof PREFIX - 1);
}

class ChatChannelsTest : public GameUiWorld {
protected:
  void SetUp() override {
    GameUiWorld::SetUp();
    g_nameCache.Clear();
    s_lines.clear();
    GameUISetCallTap(Tap);
    // The base fixture's script state has to exist before this loop, which makes the channel
    // functions callable by name from Eval. TearDown takes the same table's names out again before
    // the base is torn down.
    for (const CHATSCRIPTROW& row : g_chatChannelFunctions)
      FrameScript_RegisterFunction(row.name, row.function);
  }
  void TearDown() override {
    for (const CHATSCRIPTROW& row : g_chatChannelFunctions)
      FrameScript_UnregisterFunction(row.name);
    ChatChannelsShutdown();
    g_nameCache.Clear();
    GameUISetCallTap(nullptr);
    GameUiWorld::TearDown();
  }

  // Runs a handler as if the body had just arrived and returns the handler's own result. The
  // message lives on this stack frame, so it is gone once the handler returns.
  static int Deliver(int (*handler)(CDataStore*), const testpeer::Bytes& body) {
    CDataStore msg;
    // An empty body writes nothing but still reaches the handler; the "empty notice" row depends
    // on that.
    if (!body.empty())
      msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    return handler(&msg);
  }
  static int Notice(const testpeer::Bytes& body) { return Deliver(CGChatFrame::OnChannelNotice, body); }
  static int List(const testpeer::Bytes& body) { return Deliver(CGChatFrame::OnChannelList, body); }
  static void Join(const std::string& channel) { Notice(ui::ChannelNotice(ui::NOTICE_YOU_JOINED, channel)); }
  static void Leave(const std::string& channel) { Notice(ui::ChannelNotice(ui::NOTICE_YOU_LEFT, channel)); }

  // Storing the record has a side effect the tests rely on: a notice or list that waited for this
  // guid as its last missing name prints during this call.
  static void Name(uint64_t guid, const std::string& name) {
    NameCache record;
    record.m_guid = guid;
    YStrCopy(record.m_name, name.c_str(), sizeof record.m_name);
    g_nameCache.StoreRecord(record, guid);
  }
  // The channel lines added since the last call, one per row: (type, "text", "sender", "channel",
  // "second").
  static std::string Lines() {
    std::string out;
    for (const std::string& l : s_lines)
      out += l + "\n";
    s_lines.clear();
    return out;
  }
  // Eval without the chunk's position in front of an error.
  std::string Run(const std::string& expression) {
    // Turns an error such as 'error: [string "x"]:1: Usage: ...' into 'error: Usage: ...' by
    // dropping everything up to the five characters "]:1: ". The prefix test keeps an ordinary
    // result that happens to contain those characters unchanged.
    std::string result = Eval(expression);
    size_t      at     = result.find("]:1: ");
    return result.rfind("error: ", 0) == 0 && at != std::string::npos ? "error: " + result.substr(at + 5) : result;
  }
  // The messages sent since the last call: "id:string,string;".
  static std::string SentStrings() {
    std::string out;
    for (const std::vector<uint8_t>& m : s_world.sent) {
      uint32_t id = 0;
      // The first four bytes are the message id, so a recorded message must be at least that long.
      // The rest is read as zero-terminated strings.
      memcpy(&id, m.data(), 4);
      out += std::to_string(id) + ":";
      // A zero byte becomes a comma unless it is the last byte. "General", 0, "x", 0 gives
      // "General,x", while a join without a password ends in an empty string and so reads
      // "Guild,".
      for (size_t i = 4; i < m.size(); ++i)
        out += m[i] ? std::string(1, (char)m[i]) : (i + 1 < m.size() ? "," : "");
      out += ";";
    }
    s_world.sent.clear();
    return out;
  }
};

TEST_F(ChatChannelsTest, NumbersKeepTheirSlotAndTheLowestFreeOneIsReused) {
  EXPECT_EQ(Eval("ListChannels()"), "");
  EXPECT_EQ(Lines(), "(16, \"\", \"\", \"\", \"\")\n") << "one empty list line with nothing joined";
  for (const char* c : {"A", "B", "C"})
    Join(c);
  EXPECT_EQ(Lines(), "(17, \"YOU_JOINED\", \"\", \"A\", \"\")\n(17, \"YOU_JOINED\", \"\", \"B\", \"\")\n"
                     "(17, \"YOU_JOINED\", \"\", \"C\", \"\")\n");
  EXPECT_EQ(Eval("GetChannelName(2)"), "2,B");
  // The lower-case name must still find "B". Leaving empties slot 2 without moving C down from 3,
  // which is why D can take number 2 afterwards.
  Leave("b");
  EXPECT_EQ(Eval("GetChannelName(2)"), "0,nil");
  Join("D");
  Join("a");   // already joined: keeps number 1
  Lines();
  // The second result depends on how the channel was asked for. By number it is the name (2,B
  // earlier), by a joined name it is nil, and by an unknown name it is that name again with number
  // 0.
  EXPECT_EQ(Eval("GetChannelName('D')"), "2,nil");
  EXPECT_EQ(Eval("GetChannelName('B')"), "0,B");
  EXPECT_EQ(Eval("GetChannelName(9)"), "0,nil");
  // 0/0 is not a number in Lua. It passes as a numeric argument, so it has to end as "no such
  // slot" and not as an arbitrary index.
  EXPECT_EQ(Eval("GetChannelName(0/0)"), "0,nil");
  EXPECT_EQ(Run("GetChannelName()"), "error: Usage: GetChannelName([channelIndex] or [channelName])");
  // Still three slots after four different channels were joined, because D filled the gap and "a"
  // matched the existing A.
  EXPECT_EQ(ChatChannelSlotCount(), 3u);
  Eval("ListChannels()");
  EXPECT_EQ(Lines(), "(16, \"[1. A] [2. D] [3. C] \", \"\", \"\", \"\")\n");
}

TEST_F(ChatChannelsTest, ScriptFunctionsSendTheirMessageOrRaiseTheirUsage) {
  Join("General");
  Join("Trade");
  struct Row {
    const char* call;
    const char* sent;   // or the error after "error: "
  } rows[] = {
      {"JoinChannelByName('Guild')", "151:Guild,;"},
      {"JoinChannelByName('2', 'pw')", "151:2,pw;"},   // the name is used unchanged
      {"JoinChannelByName()", "error: Usage: JoinChannelByName(\"name\")"},
      {"LeaveChannelByName('2')", "152:Trade;"},
      {"LeaveChannelByName(1)", "152:General;"},
      {"LeaveChannelByName('5')", ""},
      {"LeaveChannelByName('Elsewhere')", "152:Elsewhere;"},
      {"LeaveChannelByName()", "error: Usage: LeaveChannelByName(\"channel\")"},
      {"ListChannelByName('1')", "154:General;"},
      {"DisplayChannelOwner('2')", "158:Trade;"},
      {"ChannelToggleAnnouncements('1')", "167:General;"},
      {"ChannelModerate({})", "error: Usage: ChannelModerate(\"channel\")"},
      {"ChannelModerate('1')", "168:General;"},
      {"SetChannelPassword('1', 'x')", "156:General,x;"},
      {"SetChannelPassword('1')", "error: Usage: SetChannelPassword(\"name\", \"password\")"},
      {"SetChannelOwner('1', 'Ann')", "157:General,Ann;"},
      {"ChannelModerator('1', 'Ann')", "159:General,Ann;"},
      {"ChannelUnmoderator('1', 'Ann')", "160:General,Ann;"},
      {"ChannelMute('1', 'Ann')", "161:General,Ann;"},
      {"ChannelUnmute('1', 'Ann')", "162:General,Ann;"},
      {"ChannelInvite('Other', 'Ann')", "163:Other,Ann;"},
      {"ChannelKick('2', 'Ann')", "164:Trade,Ann;"},
      {"ChannelBan('1', 'Ann')", "165:General,Ann;"},
      {"ChannelUnban('1', 'Ann')", "166:General,Ann;"},
      {"ChannelUnban('7', 'Ann')", ""},
      {"ChannelKick('1')", "error: Usage: ChannelKick(\"channel\", \"name\")"},
      {"ChannelBan(nil, 'Ann')", "error: Usage: ChannelBan(\"channel\", \"name\")"},
  };
  // Slots change through server notices, not through the requests sent here. '2' still means Trade
  // in rows after LeaveChannelByName('2') has been sent, and '5' stays unknown although two joins
  // were requested.
  for (const Row& r : rows) {
    std::string result = Run(r.call);
    std::string sent   = SentStrings();
    // A usage error must also leave nothing sent. For the other rows only the messages are
    // compared, so an unused slot number such as '5' or '7' shows up as an empty string.
    if (!strncmp(r.sent, "error: ", 7)) {
      EXPECT_EQ(result, r.sent) << r.call;
      EXPECT_EQ(sent, "") << r.call;
    } else
      EXPECT_EQ(sent, r.sent) << r.call;
  }
}

TEST_F(ChatChannelsTest, NoticesNameTheirPlayersOnceTheNamesArrive) {
  Join("General");
  Lines();
  Name(1, "Ann");
  Notice(ui::ChannelNoticeGUID(ui::NOTICE_JOINED, "General", 1));
  Notice(ui::ChannelNoticeGUID(ui::NOTICE_JOINED, "Elsewhere", 1));   // not joined: ignored
  EXPECT_EQ(Lines(), "(14, \"\", \"Ann\", \"General\", \"\")\n");

  // A kick waits for both names; an unknown player's notice is dropped.
  Notice(ui::ChannelNotice(ui::NOTICE_PLAYER_KICKED, "General", testpeer::Writer().U64(2).U64(3).Get()));
  // Player 4 has no name yet, so this notice waits beside the kick. It ends at RecordNotFound(4)
  // below without ever printing a line.
  Notice(ui::ChannelNoticeGUID(ui::NOTICE_LEFT, "General", 4));
  EXPECT_EQ(Lines(), "");
  Name(3, "Cid");
  EXPECT_EQ(Lines(), "") << "the first name is still missing";
  g_nameCache.RecordNotFound(4);
  // The kick carried guids 2 and 3 in that order, so Bob lands in the sender column and Cid in the
  // last one, although Cid's name came first.
  Name(2, "Bob");
  EXPECT_EQ(Lines(), "(18, \"PLAYER_KICKED\", \"Bob\", \"General\", \"Cid\")\n");

  // Name fields, the optional text of a join, an unknown notice.
  Notice(ui::ChannelNotice(ui::NOTICE_PLAYER_NOT_FOUND, "General", testpeer::Writer().Str("Zed").Get()));
  Notice(ui::ChannelNotice(ui::NOTICE_YOU_JOINED, "Trade", testpeer::Writer().Str("Welcome").Get()));
  Notice(ui::ChannelNotice(200, "General"));
  // A join with text gives two lines, one with the text in the sender column and one with the text
  // in the type column. Notice 200 is not known and falls back to a line of type 9 that carries
  // just the channel.
  EXPECT_EQ(Lines(), "(18, \"PLAYER_NOT_FOUND\", \"Zed\", \"General\", \"\")\n"
                     "(17, \"YOU_JOINED\", \"Welcome\", \"Trade\", \"\")\n"
                     "(17, \"Welcome\", \"\", \"Trade\", \"\")\n"
                     "(9, \"\", \"\", \"General\", \"\")\n");
  EXPECT_EQ(ChatChannelNumber("trade"), 2u);
}

TEST_F(ChatChannelsTest, ModeChangesShowEachBitThatChanged) {
  Join("General");
  Lines();
  Name(5, "Eve");
  // The last two arguments are the old and the new flags. 2 and 4 differ in both bits, so the lost
  // bit gives UNSET_MODERATOR and the gained one SET_VOICE.
  Notice(ui::ChannelModeChange("General", 5, 2, 4));
  EXPECT_EQ(Lines(), "(18, \"UNSET_MODERATOR\", \"Eve\", \"General\", \"\")\n"
                     "(18, \"SET_VOICE\", \"Eve\", \"General\", \"\")\n");
  // Equal old and new flags differ in no bit, so no line may appear even though Eve's name is
  // known.
  Notice(ui::ChannelModeChange("General", 5, 1, 1));
  Notice(ui::ChannelModeChange("General", 6, 0, 6));   // name unknown: asked, not shown
  // Unlike a join notice, a mode change for an unnamed player is not kept: the name arriving now
  // must not bring the line back.
  Name(6, "Fay");
  EXPECT_EQ(Lines(), "");
}

TEST_F(ChatChannelsTest, MemberListsPrintInShortLinesWhenEveryNameIsKnown) {
  Join("General");
  Lines();
  std::vector<ui::ChannelMember> members;
  std::string                    expected;
  // Each entry takes 48 or 49 characters with its marker and comma, about 1950 in total, so the
  // list cannot fit in lines shorter than 256 and has to be split.
  for (uint64_t g = 1; g <= 40; ++g) {
    members.push_back({g, (uint8_t)(g == 1 ? 1 : g == 2 ? 2 : g == 3 ? 4 : 0)});
    std::string name = "M" + std::to_string(g) + std::string(44, 'x');
    Name(g, name);
    // The marker follows the member flags: 1 gives '*', 2 gives '@', 4 gives a space. A member
    // without flags shows '#' here, where the list's own flags are 2, but a space in the lists
    // further down, where they are 0.
    expected += (g == 1 ? "*" : g == 2 ? "@" : g == 3 ? " " : "#") + name + (g < 40 ? "," : "");
  }
  // The channel is spelled in lower case on purpose; the lines must show "General" as it was
  // joined.
  List(ui::ChannelList("general", 2, members));
  std::string joined;
  uint32_t    lines = 0;
  for (const std::string& l : s_lines) {
    ASSERT_EQ(l.rfind("(16, \"", 0), 0u) << l;
    // The text starts after the six characters (16, " that were asserted just above and ends at
    // the first quote, comma, quote. Joining the pieces back together proves that a line break
    // neither drops nor adds a character.
    std::string text = l.substr(6, l.find("\", \"") - 6);
    EXPECT_LT(text.size(), 256u);
    EXPECT_NE(l.find("\"General\""), std::string::npos);
    joined += text;
    ++lines;
  }
  EXPECT_GT(lines, 1u);
  EXPECT_EQ(joined, expected) << "every member in order, none missing";
  s_lines.clear();

  // The same answer twice before a name arrives prints once.
  List(ui::ChannelList("General", 0, {{41, 0}, {1, 1}}));
  List(ui::ChannelList("General", 0, {{41, 0}, {1, 1}}));
  EXPECT_EQ(Lines(), "");
  // Member 41 was the only name missing. Its arrival prints one line, not two, although the same
  // list was received twice.
  Name(41, "Late");
  EXPECT_EQ(Lines(), "(16, \" Late,*M1" + std::string(44, 'x') + "\", \"\", \"General\", \"\")\n");

  // A member the server cannot name is left out; the list of a channel not joined is skipped.
  List(ui::ChannelList("General", 0, {{42, 0}, {2, 0}}));
  // An answer of "not found" settles the name just as a record would: the list stops waiting and
  // prints with M2 alone.
  g_nameCache.RecordNotFound(42);
  EXPECT_EQ(Lines(), "(16, \" M2" + std::string(44, 'x') + "\", \"\", \"General\", \"\")\n");
  List(ui::ChannelList("Elsewhere", 0, {{1, 0}}));
  EXPECT_EQ(Lines(), "");
}

TEST_F(ChatChannelsTest, HostileNoticesAndListsAreRefusedWhole) {
  Join("General");
  Lines();
  // With the channel joined and player 1 named, a handler that acted on a partly read body could
  // print at once, and the empty Lines() check would catch it.
  Name(1, "Ann");
  // 200 characters and the terminator, so the string is well formed and is refused for its length
  // alone.
  testpeer::Bytes longName(200, 'n');
  longName.push_back(0);
  struct Row {
    const char*     what;
    bool            notice;
    testpeer::Bytes body;
  } rows[] = {
      {"empty notice", true, {}},
      {"truncated GUID", true, ui::ChannelNotice(ui::NOTICE_JOINED, "General", {1, 0, 0})},
      {"second GUID missing", true, ui::ChannelNotice(ui::NOTICE_PLAYER_KICKED, "General", testpeer::Writer().U64(1).Get())},
      {"mode flags missing", true, ui::ChannelNotice(ui::NOTICE_MODE_CHANGE, "General", testpeer::Writer().U64(1).U8(0).Get())},
      {"unterminated channel", true, {2, 'G', 'e', 'n'}},
      {"channel past 128 bytes", true, testpeer::Writer().U8(2).Raw(longName).Get()},
      {"unterminated player name", true, ui::ChannelNotice(ui::NOTICE_PLAYER_NOT_FOUND, "General", {'Z', 'e'})},
      {"count 2^32 - 1", false, ui::ChannelList("General", 0, {{1, 0}}, 0xFFFFFFFFu)},
      {"count one past the bytes", false, ui::ChannelList("General", 0, {{1, 0}, {1, 0}}, 3)},
      {"member cut short", false, [] { auto b = ui::ChannelList("General", 0, {{1, 0}}); b.pop_back(); return b; }()},
      {"list head cut short", false, {'G', 0, 0, 1, 0}},
  };
  for (const Row& r : rows) {
    // The handlers return 1 for a refused body too, so the return value does not tell refusal from
    // success; the missing line does.
    EXPECT_EQ(r.notice ? Notice(r.body) : List(r.body), 1) << r.what;
    EXPECT_EQ(Lines(), "") << r.what;
  }
  EXPECT_EQ(ChatChannelSlotCount(), 1u);
  EXPECT_EQ(Eval("GetChannelName(1)"), "1,General");
}

TEST_F(ChatChannelsTest, NoticesWaitingForNamesStayAtTheirCap) {
  Join("General");
  Lines();
  // Ten thousand joins of unnamed players are far more than the queue keeps. When the names arrive
  // in the same order, only the newest CHATCHANNEL_MAX_PENDING notices are left to print.
  for (uint64_t g = 1000; g < 11000; ++g)
    Notice(ui::ChannelNoticeGUID(ui::NOTICE_JOINED, "General", g));
  for (uint64_t g = 1000; g < 11000; ++g)
    Name(g, "P" + std::to_string(g));
  ASSERT_EQ(s_lines.size(), CHATCHANNEL_MAX_PENDING);
  // The oldest notices are the ones dropped, so the first survivor is player 11000 minus the cap
  // and the last is 10999.
  EXPECT_EQ(s_lines.front(), "(14, \"\", \"P" + std::to_string(11000 - CHATCHANNEL_MAX_PENDING) + "\", \"General\", \"\")");
  EXPECT_EQ(s_lines.back(), "(14, \"\", \"P10999\", \"General\", \"\")");
}

}  // namespace
