// The friend, ignore and who lists against the test peer's friend services: the who request a
// filter makes (decoded by the peer), the lists and their names through the name-cache stand-in,
// sorting, the chat and interface paths of who results, messages a hostile peer can shape, the
// account look-ups of the console, and a name-cache answer that arrives after the lists are gone.
#include "QorServices/FriendList.h"

#include "DB/DBClient/ClientDB.h"
#include "ServicesFixture.h"
#include "Source/DB/DBTestFiles.h"
#include "DB/DBClient/DBCaches.h"
#include "world/queries/Queries.h"
#include "TestPeerFriends.h"

using testpeer::Player;

namespace {

// The guid the friend service treats as the logged-in character. The players the tests create have
// guids from 1 to 99, so none of them collides with it.
constexpr uint64_t SELF = 0x100;

// Appends the name of each event it hears to the script global "lists", as in
// "FRIENDLIST_UPDATE;", so a test can check which list events fired, in what order and how often.
class ListListener : public FrameScript_Object {
public:
  ListListener() {
    // The "or ''" matters because ClearLists removes the global, and joining nil to a string is an
    // error in Lua.
    SetOnEventHandler("lists = (lists or '') .. event .. ';'");
    for (const char* e : {"FRIENDLIST_UPDATE", "IGNORELIST_UPDATE", "WHO_LIST_UPDATE"})
      RegisterScriptEvent(e);
  }
  const FrameScript_Class* GetScriptClass() override { return FrameScript_GetSimpleClass(FRAMESCRIPT_FRAME); }
};

// Race 2 and zone 40 are fixed to match rows in WriteTables, which is why the expected texts say
// Orc and Glade, or Forest 1 where the parent area is shown.
Player MakePlayer(uint64_t guid, const std::string& name, uint32_t level, uint32_t cls = 1, bool online = true) {
  Player p;
  p.guid   = guid;
  p.name   = name;
  p.level  = level;
  p.cls    = cls;
  p.race   = 2;
  p.zone   = 40;
  p.online = online;
  return p;
}

class FriendListTest : public ServicesTest {
protected:
  // Runs after the ServicesTest constructor, which has already set up the script host and the
  // event names that ListListener registers for. It does not connect, so a test can still prepare
  // the peer before calling Start.
  FriendListTest() {
    WriteTables();
    for (auto [key, text] : std::vector<std::pair<const char*, const char*>>{
           {"UNKNOWN", "Unknown"},       {"WHO_TAG_NAME", "n-"},   {"WHO_TAG_GUILD", "g-"},
           {"WHO_TAG_ZONE", "z-"},       {"WHO_TAG_RACE", "r-"},   {"WHO_TAG_CLASS", "c-"},
           {"WHO_LIST_FORMAT", "%s: Level %d %s %s - %s"},
           {"WHO_LIST_GUILD_FORMAT", "%s: Level %d %s %s <%s> - %s"},
           {"WHO_NUM_RESULTS", "%d players total"}})
      FrameScript_SetGlobalString(key, text);
    // S lets a test print a value that may be nil: S(nil) gives "nil", while a number such as 3
    // becomes "3".
    FrameScript_ExecuteString("function GetText(token) return getglobal(token) end "
                              "function S(v) if v == nil then return 'nil' end return v .. '' end", "helpers");
    // The name cache is a global that outlives the fixture. A name left by an earlier test would
    // keep an entry from being pending, so it is cleared here and again in the destructor.
    g_nameCache.Clear();
    m_listener = new ListListener;
    FriendList::RegisterScriptFunctions();
    m_friends.SetCharacter(SELF);
  }

  // Runs before the base destructor, so the lists and the listener go while the connection and the
  // script host still exist. Destroy withdraws the lists' name callbacks before the cache is
  // cleared.
  ~FriendListTest() override {
    FriendList::Destroy();
    FriendList::UnregisterScriptFunctions();
    DBCacheUnregisterHandlers();
    delete m_listener;
    g_nameCache.Clear();
    g_chrRacesDB.Unload();
    g_chrClassesDB.Unload();
    g_areaTableDB.Unload();
  }

  // Races 1 Human, 2 Orc; classes 1 Warrior, 4 Rogue, 9 Warlock; areas 1..12 "Forest N" at the
  // top, the sub-area 40 "Glade" under area 1, and 50 "Town".
  void WriteTables() {
    DbcWriter races = TableWriter("ChrRaces.dbc");
    for (auto [id, name] : std::vector<std::pair<int, const char*>>{{1, "Human"}, {2, "Orc"}})
      races.AddRow().Int("ID", id).String("Name", name);
    m_tables.Put("ChrRaces.dbc", races.Build());
    DbcWriter classes = TableWriter("ChrClasses.dbc");
    for (auto [id, name] : std::vector<std::pair<int, const char*>>{{1, "Warrior"}, {4, "Rogue"}, {9, "Warlock"}})
      classes.AddRow().Int("ID", id).String("Name", name);
    m_tables.Put("ChrClasses.dbc", classes.Build());
    DbcWriter areas = TableWriter("AreaTable.dbc");
    // Twelve areas share the word Forest, two more than the ten zones that the "z-forest" filter
    // is expected to send.
    for (int id = 1; id <= 12; ++id)
      areas.AddRow().Int("ID", id).Int("AreaNumber", id * 100).String("AreaName", "Forest " + std::to_string(id));
    // The parent is given by its AreaNumber and not its ID: 100 is the number of area 1, so Glade
    // lies in "Forest 1".
    areas.AddRow().Int("ID", 40).Int("AreaNumber", 4000).Int("ParentAreaNumber", 100).String("AreaName", "Glade");
    areas.AddRow().Int("ID", 50).Int("AreaNumber", 5000).String("AreaName", "Town");
    m_tables.Put("AreaTable.dbc", areas.Build());
    // The tables are read from the files just put in m_tables, so loading has to come last.
    g_chrRacesDB.Load();
    g_chrClassesDB.Load();
    g_areaTableDB.Load();
  }

  // Called by the test itself, after it has chosen the players, the stored friends and whether
  // names are held.
  void Start() {
    ConnectAndLogin();
    DBCacheRegisterHandlers();
    FriendList::Initialize();
  }

  // Works before Start as well, since SetName hands the answer straight to the cache's handler and
  // needs no connection.
  void SetPlayers(const std::vector<Player>& players) {
    m_friends.SetPlayers(players);
    for (const Player& p : players)
      SetName(p.guid, p.name);
  }

  // The server knows the name. Unless answers are held the client has it already: the peer's
  // answer goes through the client's own handler.
  void SetName(uint64_t guid, const std::string& name) {
    m_queries.SetName(guid, name);
    if (m_held)
      return;
    Bytes      body = testpeer::NameAnswer(guid, name);
    CDataStore msg;
    msg.PutData(body.data(), (uint32_t)body.size());
    msg.Finalize();
    EXPECT_EQ(DBCacheHandleMessage(nullptr, testpeer::NAME_ANSWER, 0, &msg), 1);
  }
  // Every name query waits for Deliver.
  void HoldNames() {
    // Call this before SetPlayers. Otherwise SetName has already filled the client's cache, and no
    // entry would wait for its name.
    m_held = true;
    m_queries.SetMode(testpeer::QueryService::Mode::Held);
  }
  // Answers every name query the client has sent so far (found or not) and waits until the
  // client has handled the answers.
  void Deliver() {
    // The number makes each mark unique, so the wait for a count of exactly one cannot be met by a
    // line from an earlier call.
    std::string mark = "sync " + std::to_string(++m_marks);
    m_friends.SetWhoIsReply(mark);
    ConsoleCommandExecute("whois someone", 0);   // behind the queries on the way to the peer
    ASSERT_TRUE(Pump([&] { return ConsoleCount(mark) == 1; }));
    // The mark on the console proves the peer has read the queries sent ahead of the look-up, so
    // Release finds them all. The answers then travel ahead of the look-up that ServerSends waits
    // for.
    m_queries.Release();
    ServerSends(testpeer::WHOIS, testpeer::Writer().Str("after " + mark).Get());
  }
  // Callbacks waiting in the name cache.
  static size_t Waiting() {
    // Counts callbacks and not cache entries, so two requests for the same guid count as two.
    size_t n = 0;
    for (auto* entry = g_nameCache.Head(); entry; entry = g_nameCache.Next(entry))
      for (auto* cb = entry->m_callbacks.Head(); cb; cb = entry->m_callbacks.Next(cb))
        ++n;
    return n;
  }

  // Sends a message as the server and waits until the client has handled it: a look-up answer
  // sent behind it reaches the console after it.
  void ServerSends(uint32_t id, const Bytes& body) {
    // Relies on messages being handled in the order they were sent. On return the client has
    // handled the body, but replies to anything it sent in turn may still be on their way.
    std::string mark = "mark " + std::to_string(++m_marks);
    m_peer.Send(id, body);
    m_peer.Send(testpeer::WHOIS, testpeer::Writer().Str(mark).Get());
    ASSERT_TRUE(Pump([&] { return ConsoleCount(mark) == 1; }));
  }

  // Searches everything recorded since the last ClearLists, so an event that fired before this
  // call satisfies it at once.
  bool WaitForList(const char* event) {
    return Pump([&] { return Lists().find(event) != std::string::npos; });
  }
  static std::string Lists() {
    const char* text = nullptr;
    return FrameScript_GetGlobalString("lists", &text) && text ? text : "";
  }
  static void ClearLists() { FrameScript_ClearGlobal("lists"); }

  // Matches whole lines, including a trailing newline where the client prints one. ConsoleContains
  // is the looser search for part of a line.
  size_t ConsoleCount(const std::string& text) const {
    return (size_t)std::count_if(m_console.lines.begin(), m_console.lines.end(),
                                 [&](const ConsoleLine& l) { return l.text == text; });
  }
  bool ConsoleContains(const std::string& part) const {
    return std::any_of(m_console.lines.begin(), m_console.lines.end(),
                       [&](const ConsoleLine& l) { return l.text.find(part) != std::string::npos; });
  }

  // Runs script text and returns the global "out".
  static std::string Script(const std::string& text) {
    // Without this, a script that never sets "out" would return the result of the previous one.
    FrameScript_ClearGlobal("out");
    EXPECT_EQ(FrameScript_ExecuteString(text.c_str(), "test"), 1) << text;
    const char* out = nullptr;
    return FrameScript_GetGlobalString("out", &out) && out ? out : "";
  }
  // GetFriendInfo returns several values, but Lua keeps only the first one inside a concatenation,
  // so the result lists names alone, as in "Bob;Carol;".
  static std::string FriendNames() {
    return Script("out = '' for i = 1, GetNumFriends() do out = out .. GetFriendInfo(i) .. ';' end");
  }

  testpeer::WhoRequest SentWho(const char* filter) {
    // The log may still hold the request of an earlier filter, and WaitFor could return that one
    // instead.
    m_peer.ClearLog();
    FriendList::SendWho(filter);
    testpeer::Message m;
    testpeer::WhoRequest request;
    EXPECT_TRUE(m_peer.WaitFor(testpeer::WHO_REQ, 2000, &m)) << filter;
    EXPECT_TRUE(testpeer::DecodeWho(m.body, &request)) << filter;
    return request;
  }

  DBFilesDir              m_tables;
  testpeer::FriendService m_friends{m_peer};
  testpeer::QueryService  m_queries{m_peer};
  // Set by HoldNames; tells SetName to inform only the peer, so that the client has to ask.
  bool                    m_held = false;
  ListListener*           m_listener = nullptr;
  // Shared by Deliver and ServerSends, so their marks never repeat within a test.
  int                     m_marks    = 0;
};

// ---- who requests ------------------------------------------------------------------------------

TEST_F(FriendListTest, WhoFilterMakesTheRequest) {
  Start();
  struct Row {
    std::string              filter;
    uint32_t                 minLevel, maxLevel;
    std::string              name;
    uint32_t                 classMask;
    std::vector<uint32_t>    zones;
    std::vector<std::string> words;
  };
  // Every bit set means the filter does not restrict the race or class.
  const uint32_t ALL = 0xFFFFFFFF;
  // A mask has bit 1 << ID for each match: "c-war" fits Warrior (1) and Warlock (9), giving 0x202.
  // An open level range is filled with 0 or 100, a single number sets both ends, and a fifth loose
  // word is dropped. Tags and class names match in either case.
  const std::vector<Row> rows = {
    {"n-\"Bob Smith\" 10-20 c-war", 10, 20, "Bob Smith", (1u << 1) | (1u << 9), {}, {}},
    {"one two three four five", 0, 100, "", ALL, {}, {"one", "two", "three", "four"}},
    {"-30", 0, 30, "", ALL, {}, {}},
    {"25-", 25, 100, "", ALL, {}, {}},
    {"7", 7, 7, "", ALL, {}, {}},
    {"z-forest", 0, 100, "", ALL, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {}},
    {"z-glade", 0, 100, "", ALL, {0}, {}},
    {"  'quoted word'  N-ann", 0, 100, "ann", ALL, {}, {"quoted word"}},
    {"c-ROGUE c-warrior", 0, 100, "", (1u << 4) | (1u << 1), {}, {}},
    {"", 0, 100, "", ALL, {}, {}},
  };
  for (const Row& row : rows) {
    testpeer::WhoRequest r = SentWho(row.filter.c_str());
    EXPECT_EQ(r.minLevel, row.minLevel) << row.filter;
    EXPECT_EQ(r.maxLevel, row.maxLevel) << row.filter;
    EXPECT_EQ(r.name, row.name) << row.filter;
    // No row uses the guild or race tag, so these two fields must keep their defaults throughout.
    EXPECT_EQ(r.guild, "") << row.filter;
    EXPECT_EQ(r.raceMask, ALL) << row.filter;
    EXPECT_EQ(r.classMask, row.classMask) << row.filter;
    EXPECT_EQ(r.zones, row.zones) << row.filter;
    EXPECT_EQ(r.words, row.words) << row.filter;
  }
}

TEST_F(FriendListTest, LongWhoFilterIsCutSafely) {
  Start();
  std::string filter(200, 'x');
  testpeer::WhoRequest r = SentWho(filter.c_str());
  ASSERT_EQ(r.words.size(), 1u);
  // The 200 letters are cut to 127. The space appended after them ends the word and is not part of
  // it.
  EXPECT_EQ(r.words[0], std::string(127, 'x'));
  // An open quote runs to the end: the word keeps the appended space.
  r = SentWho(("g-" + std::string(198, 'y')).c_str());
  // Here the field's own limit applies: of the letters left after the tag, only 48 fit in the
  // guild name.
  EXPECT_EQ(r.guild, std::string(48, 'y'));
  r = SentWho(("'" + std::string(199, 'q')).c_str());
  ASSERT_EQ(r.words.size(), 1u);
  // The cut leaves the quote and 126 letters, 127 characters in all. With no closing quote the
  // appended space belongs to the word too, which makes 128.
  EXPECT_EQ(r.words[0], "'" + std::string(126, 'q') + " ");
}

// ---- friends and ignores -------------------------------------------------------------------------

TEST_F(FriendListTest, StatusForAListedFriendUpdatesItsEntry) {
  Player alice = MakePlayer(1, "Alice", 10);
  SetPlayers({alice});
  // Stored on the peer only. The client learns of it when the "friends" command asks for the list.
  m_friends.SetFriends(SELF, {1});
  Start();
  ConsoleCommandExecute("friends", 0);
  ASSERT_TRUE(WaitForList("FRIENDLIST_UPDATE"));
  EXPECT_EQ(FriendNames(), "Alice;");
  alice.level = 11;
  // Area 40 is shown as "Forest 1", and the online flag 1 follows it in the script output, hence
  // the "Forest 11" at the end of the expected text.
  alice.zone  = 40;
  ServerSends(testpeer::FRIEND_STATUS, testpeer::FriendStatusBody(testpeer::FRIEND_ADDED_ONLINE, alice));
  // The guid was already listed, so the status changes the level in place and adds no second
  // entry.
  EXPECT_EQ(FriendList::Get()->NumFriends(), 1u);
  // The sub-area shows its parent's name.
  EXPECT_EQ(Script("local n, l, c, a, o = GetFriendInfo(1) out = n .. l .. c .. a .. o"), "Alice11WarriorForest 11");
  EXPECT_EQ(CountCalls("CGGameUI::DisplayError(ERR_FRIEND_ADDED_S, \"Alice\")"), 1u);
  ServerSends(testpeer::FRIEND_STATUS, testpeer::FriendStatusBody(testpeer::FRIEND_OFFLINE, alice));
  // The online value is nil for an offline friend, so it has to pass through S before it can be
  // joined.
  EXPECT_EQ(Script("local n, l, c, a, o = GetFriendInfo(1) out = S(o)"), "nil");
  EXPECT_EQ(CountCalls("CGGameUI::DisplayError(ERR_FRIEND_OFFLINE_S, \"Alice\")"), 1u);
}

TEST_F(FriendListTest, UnnamedFriendSortsAfterNamedOnes) {
  // Only Bob and Carol get names in the client's cache; guid 9 is left out on purpose.
  SetPlayers({MakePlayer(2, "Bob", 5), MakePlayer(3, "Carol", 5)});
  Start();
  // Zed's name has not arrived when Carol's status re-sorts the list.
  ServerSends(testpeer::FRIEND_LIST, testpeer::FriendListBody({MakePlayer(9, "Zed", 5), MakePlayer(2, "Bob", 5)}));
  EXPECT_EQ(FriendList::Get()->PendingFriends(), 1);
  // The update event is held back while a name in the list is still missing.
  EXPECT_EQ(Lists(), "");
  ServerSends(testpeer::FRIEND_STATUS,
              testpeer::FriendStatusBody(testpeer::FRIEND_ADDED_ONLINE, MakePlayer(3, "Carol", 5)));
  EXPECT_EQ(FriendNames(), "Bob;Carol;Unknown;");
  // The displayed name comes from the name cache and not from the name given to MakePlayer, so
  // guid 9 appears as Abe and moves from the end of the list to the front.
  SetName(9, "Abe");
  Deliver();
  EXPECT_EQ(FriendList::Get()->PendingFriends(), 0);
  EXPECT_EQ(FriendNames(), "Abe;Bob;Carol;");
  // Offline friends come after online ones.
  ServerSends(testpeer::FRIEND_STATUS, testpeer::FriendStatusBody(testpeer::FRIEND_OFFLINE, MakePlayer(9, "Abe", 5)));
  EXPECT_EQ(FriendNames(), "Bob;Carol;Abe;");
}

TEST_F(FriendListTest, PendingNameShowsTheErrorOnceItArrives) {
  HoldNames();
  SetPlayers({MakePlayer(4, "Dave", 20)});
  Start();
  ConsoleCommandExecute("addfriend Dave", 0);
  // The server has accepted the friend, but the client knows only the guid. The message needs a
  // name, so it has to wait.
  ASSERT_TRUE(Pump([] { return FriendList::Get()->PendingFriends() == 1; }));
  EXPECT_EQ(CountCalls("CGGameUI::DisplayError(ERR_FRIEND_ADDED_S, \"Dave\")"), 0u);
  ClearLists();
  // Deliver covers the queries sent before it, so a second round takes in those sent while the
  // first ran. The message must still appear only once.
  Deliver();
  Deliver();
  EXPECT_EQ(CountCalls("CGGameUI::DisplayError(ERR_FRIEND_ADDED_S, \"Dave\")"), 1u);
  EXPECT_EQ(FriendNames(), "Dave;");
  EXPECT_EQ(Lists(), "FRIENDLIST_UPDATE;");
  EXPECT_EQ(m_friends.Friends(SELF), std::vector<uint64_t>{4});
}

TEST_F(FriendListTest, StatusResultsShowTheirErrors) {
  SetPlayers({MakePlayer(5, "Eve", 1)});
  Start();
  struct Row {
    const char* script;
    const char* call;
  };
  // The order matters because each row builds on the list left by the one before: Eve is added,
  // refused as a duplicate, removed, not found, then added again by the toggle. The duplicate
  // message repeats the name as typed, "eve".
  const Row rows[] = {
    {"AddFriend('Nobody')", "CGGameUI::DisplayError(ERR_FRIEND_NOT_FOUND)"},
    {"AddIgnore('Nobody')", "CGGameUI::DisplayError(ERR_IGNORE_NOT_FOUND)"},
    {"AddIgnore('Eve')", "CGGameUI::DisplayError(ERR_IGNORE_ADDED_S, \"Eve\")"},
    {"AddIgnore('eve')", "CGGameUI::DisplayError(ERR_IGNORE_ALREADY_S, \"eve\")"},
    {"DelIgnore('Eve')", "CGGameUI::DisplayError(ERR_IGNORE_REMOVED_S, \"Eve\")"},
    {"DelIgnore('Eve')", "CGGameUI::DisplayError(ERR_IGNORE_NOT_FOUND)"},
    {"AddOrDelIgnore('Eve')", "CGGameUI::DisplayError(ERR_IGNORE_ADDED_S, \"Eve\")"},
    {"RemoveFriend('Eve')", "CGGameUI::DisplayError(ERR_FRIEND_NOT_FOUND)"},
  };
  for (const Row& row : rows) {
    // Some messages are expected twice, such as ERR_IGNORE_NOT_FOUND, so a row passes only when
    // the count grows.
    size_t before = CountCalls(row.call);
    Script(row.script);
    EXPECT_TRUE(Pump([&] { return CountCalls(row.call) > before; })) << row.script;
  }
  EXPECT_TRUE(FriendList::IsIgnored(5));
  // With one name ignored, index 2 is past the end and yields the UNKNOWN text instead of nil.
  EXPECT_EQ(Script("out = GetIgnoreName(1) .. GetNumIgnores() .. GetIgnoreName(2)"), "Eve1Unknown");
  // The DelIgnore rows above have already sent this message, so the wait is for one more than the
  // present count.
  size_t sent = m_peer.Count(testpeer::DEL_IGNORE);
  Script("AddOrDelIgnore('EVE')");
  EXPECT_TRUE(m_peer.WaitForCount(testpeer::DEL_IGNORE, sent + 1, 2000));
  ASSERT_TRUE(Pump([] { return !FriendList::IsIgnored(5); }));
}

TEST_F(FriendListTest, UnresolvableIgnoredNameIsRemovedOnTheServer) {
  Start();
  // The peer has no name for this guid, so the look-up fails and the client itself asks the server
  // to drop the entry.
  ServerSends(testpeer::IGNORE_LIST, testpeer::IgnoreListBody({0x77}));
  EXPECT_EQ(FriendList::Get()->PendingIgnores(), 1);
  Deliver();
  testpeer::Message m;
  ASSERT_TRUE(m_peer.WaitFor(testpeer::DEL_IGNORE, 2000, &m));
  EXPECT_EQ(testpeer::Reader(m.body).U64(), 0x77u);
  EXPECT_EQ(Lists(), "IGNORELIST_UPDATE;");
  // The player did not ask for this removal, so it must not show an error.
  EXPECT_EQ(CountCalls("CGGameUI::DisplayError(ERR_FRIEND_ERROR)"), 0u);
}

TEST_F(FriendListTest, FullFriendListStoresNothingMore) {
  std::vector<Player> fifty;
  // The names run from P101 to P150, all equally long, so their alphabetical order is also their
  // numeric order.
  for (uint64_t g = 1; g <= 50; ++g)
    fifty.push_back(MakePlayer(g, "P" + std::to_string(100 + g), 3));
  SetPlayers(fifty);
  Start();
  ServerSends(testpeer::FRIEND_LIST, testpeer::FriendListBody(fifty));
  EXPECT_EQ(FriendList::Get()->NumFriends(), 50u);
  // The name is known beforehand, so Late is missing because the list is full and not because a
  // name is pending.
  SetName(99, "Late");
  ServerSends(testpeer::FRIEND_STATUS,
              testpeer::FriendStatusBody(testpeer::FRIEND_ADDED_ONLINE, MakePlayer(99, "Late", 3)));
  EXPECT_EQ(FriendList::Get()->NumFriends(), 50u);
  EXPECT_EQ(FriendNames().find("Late"), std::string::npos);
  // An index past the end still returns a usable name and level, so scripts can join them without
  // checking for nil.
  EXPECT_EQ(Script("local n, l = GetFriendInfo(51) out = n .. l .. S(GetSelectedFriend())"), "Unknown10");
  Script("SetSelectedFriend(3)");
  EXPECT_EQ(Script("out = S(GetSelectedFriend())"), "3");
}

// ---- who results ---------------------------------------------------------------------------------

TEST_F(FriendListTest, SortWhoOrdersAndToggles) {
  Player a = MakePlayer(1, "Cid", 30), b = MakePlayer(2, "amy", 10), c = MakePlayer(3, "Bo", 20);
  a.guild = "Knights";
  SetPlayers({a, b, c});
  Start();
  // Sends the results to the interface list, which fires WHO_LIST_UPDATE, instead of to the chat.
  Script("SetWhoToUI('true')");
  Script("SendWho('')");
  ASSERT_TRUE(WaitForList("WHO_LIST_UPDATE"));
  const std::string levels = "out = '' for i = 1, GetNumWhoResults() do local n, g, l = GetWhoInfo(i) out = out .. l .. ';' end";
  const std::string names  = "out = '' for i = 1, GetNumWhoResults() do out = out .. GetWhoInfo(i) .. ';' end";
  Script("SortWho('level')");
  EXPECT_EQ(Script(levels), "10;20;30;");
  // Sorting again by the key already in front reverses its direction.
  Script("SortWho('level')");
  EXPECT_EQ(Script(levels), "30;20;10;");
  // An unknown type falls back to sorting by name. Case is ignored: by byte value "amy" would come
  // after "Cid".
  Script("SortWho('anything')");
  EXPECT_EQ(Script(names), "amy;Bo;Cid;");
  EXPECT_EQ(FriendList::WhoSortOrder()[0].key, (uint32_t)WHOSORT_NAME);
  // The former first key moves to second place and keeps its descending direction.
  EXPECT_EQ(FriendList::WhoSortOrder()[1].key, (uint32_t)WHOSORT_LEVEL);
  EXPECT_EQ(FriendList::WhoSortOrder()[1].descending, 1u);
  // Who results show the sub-area's own name, Glade, where the friend list shows the parent area.
  EXPECT_EQ(Script("local n, g, l, r, c, z, grp = GetWhoInfo(3) out = n .. g .. l .. r .. c .. z .. grp"),
            "CidKnights30OrcWarriorGladeno");
  EXPECT_EQ(Script("local n, g, l, r = GetWhoInfo(4) out = S(n) .. S(g) .. l .. S(r)"),
            "nilnil0nil");
}

TEST_F(FriendListTest, FewWhoResultsGoToTheChat) {
  Player a = MakePlayer(1, "Cid", 30), b = MakePlayer(2, "Amy", 10), c = MakePlayer(3, "Bo", 20);
  a.guild = "Knights";
  SetPlayers({a, b, c});
  Start();
  Script("SetWhoToUI(0)");
  Script("SendWho('')");
  // Only this total line is waited for; the player lines checked below must be there by the same
  // poll.
  ASSERT_TRUE(Pump([] { return CountCalls("CGChatFrame::AddChatMessage(9, \"3 players total\")") == 1; }));
  // Cid has a guild and gets the guild format; the other two use the plain one.
  EXPECT_EQ(CountCalls("CGChatFrame::AddChatMessage(9, \"Cid: Level 30 Orc Warrior <Knights> - Glade\")"), 1u);
  EXPECT_EQ(CountCalls("CGChatFrame::AddChatMessage(9, \"Amy: Level 10 Orc Warrior - Glade\")"), 1u);
  EXPECT_EQ(CountCalls("CGChatFrame::AddChatMessage(9, \"Bo: Level 20 Orc Warrior - Glade\")"), 1u);
  EXPECT_EQ(Lists(), "");
  // Results shown in the chat are still stored, so scripts can read them.
  EXPECT_EQ(Script("local n, t = GetNumWhoResults() out = n .. '/' .. t"), "3/3");
}

// ---- what a hostile peer can send ----------------------------------------------------------------

TEST_F(FriendListTest, CountsBeyondTheListsOrTheMessage) {
  Start();
  std::vector<uint64_t> guids;
  // One guid more than the 25 the ignore list holds, so the last must be left out.
  for (uint64_t g = 1; g <= 26; ++g) {
    guids.push_back(g);
    SetName(g, "I" + std::to_string(g));
  }
  ServerSends(testpeer::IGNORE_LIST, testpeer::IgnoreListBody(guids));
  EXPECT_EQ(FriendList::Get()->NumIgnores(), 25u);
  EXPECT_FALSE(FriendList::IsIgnored(26));
  // The message really contains all 26 guids, so no over read may be reported.
  EXPECT_FALSE(ConsoleContains("Message ID 107"));

  Bytes body = testpeer::FriendListBody({MakePlayer(1, "I1", 2), MakePlayer(2, "I2", 2), MakePlayer(3, "I3", 2)});
  // The first byte is the friend count. It now claims 255 entries while the body holds three;
  // those three are kept and the over read is reported.
  body[0]    = 255;
  ServerSends(testpeer::FRIEND_LIST, body);
  EXPECT_EQ(FriendList::Get()->NumFriends(), 3u);
  EXPECT_TRUE(ConsoleContains("Message ID 103 over read"));

  ClearLists();
  Bytes who = testpeer::WhoBody({MakePlayer(1, "A", 1), MakePlayer(2, "B", 1)}, 2);
  // The first four bytes are the number of results. With a count this large the whole message is
  // dropped, including the two players it does contain.
  who[0] = who[1] = who[2] = who[3] = 0xFF;
  ServerSends(testpeer::WHO, who);
  EXPECT_EQ(Lists(), "");
  EXPECT_EQ(CountCalls("CGChatFrame::AddChatMessage(9, \"A: Level 1 Orc Warrior - Glade\")"), 0u);

  // A name of 48 letters is too long for a who result, so nothing is stored and the message counts
  // as over read.
  Player longName = MakePlayer(1, std::string(48, 'L'), 1);
  ServerSends(testpeer::WHO, testpeer::WhoBody({longName}, 1));
  EXPECT_EQ(FriendList::NumWhoResults(), 0u);
  EXPECT_TRUE(ConsoleContains("Message ID 99 over read"));

  m_console.Clear();
  Bytes rwhois = testpeer::RWhoIsBody(1, {{"acct", 0, {"One", "Two"}}});
  // Four bytes of result code and the five of "acct" with its terminator come first, so the count
  // occupies bytes 9 to 12.
  rwhois[4 + 5] = rwhois[4 + 6] = rwhois[4 + 7] = rwhois[4 + 8] = 0xFF;   // the character count
  ServerSends(testpeer::RWHOIS, rwhois);
  EXPECT_EQ(ConsoleCount("Account: acct\n"), 1u);
  EXPECT_EQ(ConsoleCount("  Two\n"), 1u);
  EXPECT_TRUE(ConsoleContains("Message ID 495 over read"));
}

// ---- console look-ups ------------------------------------------------------------------------------

TEST_F(FriendListTest, AccountLookUpsPrintToTheConsole) {
  Start();
  m_friends.SetWhoIsReply("Alice: account alice");
  ConsoleCommandExecute("whois Alice", 0);
  ASSERT_TRUE(Pump([&] { return ConsoleCount("Alice: account alice") == 1; }));
  struct Row {
    Bytes                                           body;
    std::vector<std::pair<std::string, uint32_t>>   lines;
  };
  // Each expected line pairs a text with its console colour class. In the last reply only "Two" is
  // printed in class 4.
  const Row rows[] = {
    {testpeer::RWhoIsBody(-1, {}), {{"RWhoIs failed\n", 3}}},
    {testpeer::RWhoIsBody(0, {}), {{"Not found\n", 4}}},
    {testpeer::RWhoIsBody(1, {{"acct", 1, {"One", "Two"}}}), {{"Account: acct\n", 0}, {"  One\n", 0}, {"  Two\n", 4}}},
  };
  for (const Row& row : rows) {
    m_console.Clear();
    m_friends.SetRWhoIsReply(row.body);
    ConsoleCommandExecute("rwhois acct", 0);
    // Waits for at least the expected number, so that an extra line fails the exact comparison
    // below instead of running into the timeout.
    ASSERT_TRUE(Pump([&] { return m_console.lines.size() >= row.lines.size(); }));
    std::vector<ConsoleLine> lines = m_console.lines;
    ASSERT_EQ(lines.size(), row.lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].text, row.lines[i].first);
      EXPECT_EQ(lines[i].colorClass, row.lines[i].second);
    }
  }
}

TEST_F(FriendListTest, ScriptFunctionsCheckTheirArguments) {
  Start();
  // Pairs of a function name and the usage text it must report when called without arguments,
  // which is why the loop steps by two.
  const char* const usages[] = {"GetFriendInfo", "Usage: GetFriendInfo(index)", "RemoveFriend",
                                "Usage: RemoveFriend([\"name\"] or [index])", "SortWho", "Usgae: SortWho(\"type\")",
                                "GetWhoInfo", "Usage: GetWhoInfo(index)", "AddIgnore", "Usage: AddIgnore(\"name\")"};
  // Script errors are passed to this function, which keeps the message where the test can read it.
  FrameScript_ExecuteString("_ERRORMESSAGE = function(message) failed = message end", "handler");
  for (size_t i = 0; i < std::size(usages); i += 2) {
    FrameScript_ClearGlobal("failed");
    EXPECT_EQ(FrameScript_ExecuteString((std::string(usages[i]) + "()").c_str(), "test"), 0);
    const char* text = nullptr;
    ASSERT_TRUE(FrameScript_GetGlobalString("failed", &text) && text) << usages[i];
    EXPECT_NE(std::string(text).find(usages[i + 1]), std::string::npos) << text;
  }
}

// ---- life --------------------------------------------------------------------------------------------

TEST_F(FriendListTest, NameAnswersAfterDestroyTouchNothing) {
  HoldNames();
  SetPlayers({MakePlayer(1, "Ann", 3), MakePlayer(2, "Ben", 3)});
  Start();
  ServerSends(testpeer::FRIEND_LIST, testpeer::FriendListBody({MakePlayer(1, "Ann", 3), MakePlayer(2, "Ben", 3)}));
  ServerSends(testpeer::FRIEND_STATUS, testpeer::FriendStatusBody(testpeer::FRIEND_OFFLINE, MakePlayer(1, "Ann", 3)));
  // Two callbacks come from the list, and the third from Ann's offline message, which needs her
  // name as well.
  EXPECT_EQ(Waiting(), 3u);
  FriendList::Destroy();
  EXPECT_EQ(Waiting(), 0u);
  ConsoleCommandExecute("friends", 0);
  // Gives a request time to reach the peer, so that the count of zero below means something.
  PumpFor(50);
  EXPECT_EQ(m_peer.Count(testpeer::FRIEND_LIST_REQ), 0u);

  // The answers to the withdrawn requests arrive for a newer list and change nothing.
  FriendList::Initialize();
  ClearLists();
  Deliver();
  EXPECT_EQ(FriendList::Get()->NumFriends(), 0u);
  EXPECT_EQ(Lists(), "");
  EXPECT_EQ(CountCalls("CGGameUI::DisplayError(ERR_FRIEND_OFFLINE_S, \"Ann\")"), 0u);
  // Only the callbacks were withdrawn. The queries were still answered, and the cache keeps the
  // names for later users.
  EXPECT_NE(g_nameCache.GetRecord(1, nullptr, nullptr, nullptr), nullptr) << "the cache still takes them";
}

}  // namespace
