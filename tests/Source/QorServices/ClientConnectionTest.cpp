// The game connection's messages against the test peer: authentication and the login queue,
// characters, logout, and what a faulty peer sends.
#include "Source/QorServices/ServicesFixture.h"
#include "Glue/CGlueMgr.h"

#include "Quillan/CRandom.h"

#include <algorithm>
#include <functional>

namespace {

class ClientConnectionTest : public ServicesTest {
protected:
  // The connection comes up; the login waits for the peer's answers.
  void ConnectOnly() {
    ClientServices::Connect();
    // A failed ASSERT leaves only this helper, not the test that called it, so a test can run on
    // after a connection that never came up.
    ASSERT_TRUE(WaitFinished());
    ASSERT_EQ(Status(), RESPONSE_CONNECTED);
  }
  uint32_t Session() { return m_peer.CurrentSession(); }
};

// ---- authentication ---------------------------------------------------------------------------------
// The peer checks the proof with its own SHA-1; every byte of 478 is checked here against the
// seeds and the key.
TEST_F(ClientConnectionTest, AuthSessionBytes) {
  // The empty name is tried as well, because the account is part of both the message body and the
  // proof. The account and the session record are set up anew for each name, so that client and
  // peer agree on it.
  for (const char* account : {"player", ""}) {
    m_account.name = account;
    m_login.AddAccount(m_account);
    Bytes record = testpeer::SessionRecord(m_account);
    ClientServices::Initialize(record.data());
    m_login.SetServerSeed(0xCAFEF00D);
    // The client's generator and a local one start from the same seed, so the local one's first
    // number is the client seed that the login will send. Another draw from g_random before the
    // login would shift the sequence and break the comparison.
    NQuillan::g_random.Seed(99);
    NQuillan::CRandom expect(99);
    uint32_t clientSeed = expect.Next();
    // Without this the second round could find the first round's AUTH_SESSION in the log and
    // compare the wrong body.
    m_peer.ClearLog();
    ConnectOnly();
    ClientServices::Login(account, "unused");
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Status(), AUTH_OK);
    testpeer::Message m;
    ASSERT_TRUE(m_peer.WaitFor(testpeer::AUTH_SESSION, 0, &m));
    // The expected body is two numbers, the account, the client seed and then the proof.
    // 0x01020304 stands both here and in the proof, so the two places have to change together.
    Bytes golden = testpeer::Writer().U32(3368).U32(0x01020304).Str(account).U32(clientSeed).Get();
    Bytes proof  = testpeer::Proof(account, clientSeed, 0x01020304, 0xCAFEF00D, TestKey());
    golden.insert(golden.end(), proof.begin(), proof.end());
    EXPECT_EQ(m.body, golden) << "account \"" << account << "\"";
    EXPECT_EQ(m_login.ProofsRejected(), 0u);
    Disconnect();
  }
  // The count runs on over both rounds, one accepted proof for each account name.
  EXPECT_EQ(m_login.ProofsAccepted(), 2u);
}

TEST_F(ClientConnectionTest, WrongKeyIsRejectedByThePeer) {
  testpeer::Account other = m_account;
  // One flipped bit in the client's copy of the key is enough to change the proof. The name and
  // the peer's account stay as they were, so the proof alone causes the refusal.
  other.key[0] ^= 1;
  Bytes record = testpeer::SessionRecord(other);
  ClientServices::Initialize(record.data());
  ConnectOnly();
  ClientServices::Login("player", "x");
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Status(), AUTH_FAILED);
  EXPECT_EQ(m_login.ProofsRejected(), 1u);
}

TEST_F(ClientConnectionTest, AuthResults) {
  struct Row {
    uint8_t     result;
    int32_t     ok;
  };
  // The peer's result byte becomes the status unchanged, and of these values only 12 also sets the
  // result to 1. The value 200 has no response name, so its text is the number in brackets.
  const Row rows[] = {{12, 1}, {13, 0}, {14, 0}, {21, 0}, {22, 0}, {200, 0}};
  for (const Row& r : rows) {
    // The script holds a single answer, and the disconnect at the end of the round lets the next
    // row connect and log in from the start.
    m_login.SetAuthScript({{r.result}});
    ConnectOnly();
    ClientServices::Login("player", "x");
    ASSERT_TRUE(WaitFinished()) << (int)r.result;
    int32_t op, status, result;
    char    text[CLIENTSERVICES_STATUS_CHARS];
    ClientServices::GetStatus(text, &op, &status, &result);
    EXPECT_EQ(status, r.result);
    EXPECT_EQ(result, r.ok) << (int)r.result;
    EXPECT_EQ(op, COP_AUTHENTICATE);
    if (r.result == 200) {
      EXPECT_STREQ(text, "(200)");
    }
    Disconnect();
  }
}

TEST_F(ClientConnectionTest, LoginQueue) {
  FrameScript_SetGlobalString("AUTH_WAIT_QUEUE", "Position in queue: %u");
  // Three answers to one login: queued at 9, queued at 4, then 12 for success. A queue answer is
  // the byte 27 followed by the position as 32 bits.
  m_login.SetAuthScript({testpeer::Writer().U8(27).U32(9).Get(), testpeer::Writer().U8(27).U32(4).Get(), {12}}, 300);
  ConnectOnly();
  ClientServices::Login("player", "x");
  for (uint32_t position : {9u, 4u}) {
    ASSERT_TRUE(Pump([&] { return ClientServices::GetQueuePosition() == position; })) << position;
    char    text[CLIENTSERVICES_STATUS_CHARS];
    int32_t op, status, result;
    // GetStatus returns 0 because the login is still unfinished, yet it fills in the text, which
    // it does for a queue position. The operation has meanwhile changed from COP_AUTHENTICATE to
    // COP_WAIT_QUEUE.
    EXPECT_EQ(ClientServices::GetStatus(text, &op, &status, &result), 0);
    EXPECT_EQ(op, COP_WAIT_QUEUE);
    EXPECT_EQ(status, AUTH_WAIT_QUEUE);
    EXPECT_EQ(text, "Position in queue: " + std::to_string(position));
    EXPECT_EQ(CGlueMgr::GetQueuePosition(), (int32_t)position) << "the glue hears of each position";
  }
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Status(), AUTH_OK);
  EXPECT_EQ(g_clientConnection->m_result, 1);
}

// ---- characters ------------------------------------------------------------------------------------------
testpeer::Character MakeCharacter(uint64_t guid, const std::string& name) {
  testpeer::Character c;
  c.guid = guid;
  c.name = name;
  c.race = 2;
  c.cls  = 3;
  c.sex  = 1;
  for (int i = 0; i < 5; ++i)
    c.appearance[i] = (uint8_t)(10 + i);
  c.level = 60;
  c.zone  = 1519;
  c.map   = 1;
  // These values have an exact binary form, so the test can compare the floats for equality after
  // the trip through the message.
  c.x = 1.5f, c.y = -2.25f, c.z = 100.0f;
  c.guild = 77;
  c.pet[0] = 5, c.pet[1] = 6, c.pet[2] = 7;
  for (int s = 0; s < 20; ++s) {
    c.itemDisplay[s] = 1000u + (uint32_t)s;
    c.itemType[s]    = (uint8_t)s;
  }
  return c;
}

std::vector<CHARACTER_INFO> Characters() {
  std::vector<CHARACTER_INFO> out;
  // The lambda captures nothing, so it can be passed as a plain function pointer, and the vector
  // reaches it through the user pointer. Entries are copied, which keeps them usable after the
  // list is replaced.
  ClientServices::EnumCharacters(
    [](const CHARACTER_INFO* c, void* p) { static_cast<std::vector<CHARACTER_INFO>*>(p)->push_back(*c); }, &out);
  return out;
}

TEST_F(ClientConnectionTest, CharacterLists) {
  ConnectAndLogin();
  // An empty list is a success too. The client keeps its connection over the three rounds, so each
  // list has to replace the one before: appending would give 4 entries instead of 3 in the last
  // round.
  for (size_t count : {0u, 1u, 3u}) {
    std::vector<testpeer::Character> list;
    // The guid lies above 32 bits, so a read that cut it to its lower half would lose the leading
    // 1.
    for (size_t i = 0; i < count; ++i)
      list.push_back(MakeCharacter(0x1000000000000ull + i, "Char" + std::to_string(i)));
    m_login.SetCharacters(list);
    ClientServices::GetCharacters();
    EXPECT_EQ(Status(), CHAR_LIST_RETRIEVING);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Status(), CHAR_LIST_RETRIEVED) << count;
    std::vector<CHARACTER_INFO> got = Characters();
    ASSERT_EQ(got.size(), count);
    for (size_t i = 0; i < count; ++i) {
      const CHARACTER_INFO& c = got[i];
      EXPECT_EQ(c.guid, 0x1000000000000ull + i);
      EXPECT_EQ(std::string(c.name), "Char" + std::to_string(i));
      EXPECT_EQ(c.race, 2);
      EXPECT_EQ(c.classId, 3);
      EXPECT_EQ(c.sex, 1);
      EXPECT_EQ(c.appearance[0], 10);
      EXPECT_EQ(c.appearance[4], 14);
      EXPECT_EQ(c.level, 60);
      EXPECT_EQ(c.zone, 1519u);
      EXPECT_EQ(c.map, 1u);
      EXPECT_EQ(c.position[0], 1.5f);
      EXPECT_EQ(c.position[1], -2.25f);
      EXPECT_EQ(c.position[2], 100.0f);
      EXPECT_EQ(c.guild, 77u);
      EXPECT_EQ(c.pet[2], 7u);
      EXPECT_EQ(c.itemDisplayId[19], 1019u);
      EXPECT_EQ(c.itemInventoryType[19], 19u);
    }
  }
}

TEST_F(ClientConnectionTest, BrokenCharacterLists) {
  ConnectAndLogin();
  // The other bodies are variations on this valid one or on the name length. The limit lies
  // between 47 and 48 characters, and both sides of it are tried.
  Bytes one       = testpeer::CharEnumBody({MakeCharacter(1, "Good")});
  Bytes short1    = Bytes(one.begin(), one.end() - 1);
  Bytes longName  = testpeer::CharEnumBody({MakeCharacter(1, std::string(48, 'n'))});
  Bytes name47    = testpeer::CharEnumBody({MakeCharacter(1, std::string(47, 'n'))});
  Bytes count255  = one;
  // The first byte of the body is the number of characters, so the message now promises 255
  // entries and carries one.
  count255[0]     = 255;
  Bytes extra     = one;
  extra.push_back(0);
  struct Row {
    const char* what;
    Bytes       body;
    int32_t     status;
    size_t      count;
  };
  const Row rows[] = {
    {"one byte short", short1, CHAR_LIST_FAILED, 0},
    {"48-character name", longName, CHAR_LIST_FAILED, 0},
    {"47-character name", name47, CHAR_LIST_RETRIEVED, 1},
    {"count 255 with one entry", count255, CHAR_LIST_FAILED, 0},
    {"one byte extra", extra, CHAR_LIST_FAILED, 0},
    {"no body", {}, CHAR_LIST_FAILED, 0},
  };
  for (const Row& r : rows) {
    // The operation is started by hand rather than through GetCharacters, so no request goes out
    // and the peer does not add its own list to the body under test.
    g_clientConnection->StartOperation(COP_GET_CHARACTERS, CHAR_LIST_RETRIEVING);
    m_peer.Send(testpeer::CHAR_ENUM, r.body);
    ASSERT_TRUE(WaitFinished()) << r.what;
    EXPECT_EQ(Status(), r.status) << r.what;
    // A failure must also empty the list: the 47-character row leaves one character behind, and
    // the row after it expects 0.
    EXPECT_EQ(ClientServices::GetNumCharacters(), r.count) << r.what;
  }
}

TEST_F(ClientConnectionTest, CreateDeleteAndLoginFailures) {
  ConnectAndLogin();
  char request[CHARACTER_NAME_CHARS + 9] = {};
  strcpy(request, "Newbie");
  // The nine bytes after the name get the values 1 to 9, which shows where each is read: the race
  // comes from the first, and appearance[4], expected to be 8, from the eighth.
  for (int i = 0; i < 9; ++i)
    request[CHARACTER_NAME_CHARS + i] = (char)(i + 1);
  struct Row {
    int32_t result;
    int32_t ok;
  };
  // The same request is sent twice. The first stores the character, and the second therefore fails
  // because the name is taken.
  for (const Row& r : {Row{CHAR_CREATE_SUCCESS, 1}, Row{CHAR_CREATE_NAME_IN_USE, 0}}) {
    ClientServices::CreateCharacter(request);
    EXPECT_EQ(Status(), CHAR_CREATE_IN_PROGRESS);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Status(), r.result);
    EXPECT_EQ(g_clientConnection->m_result, r.ok);
  }
  std::vector<testpeer::Character> store = m_login.Characters();
  ASSERT_EQ(store.size(), 1u);
  EXPECT_EQ(store[0].name, "Newbie");
  EXPECT_EQ(store[0].race, 1);
  EXPECT_EQ(store[0].appearance[4], 8);
  // The second delete names a guid that the first has already removed, so it must fail. The guid
  // comes from the peer's store, as the client did not choose it.
  for (const Row& r : {Row{CHAR_DELETE_SUCCESS, 1}, Row{CHAR_DELETE_FAILED, 0}}) {
    ClientServices::DeleteCharacter(store[0].guid);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Status(), r.result);
    EXPECT_EQ(g_clientConnection->m_result, r.ok);
  }
  const int32_t statuses[] = {CHAR_LOGIN_NO_WORLD, CHAR_LOGIN_DUPLICATE_CHARACTER, CHAR_LOGIN_NO_INSTANCES,
                              CHAR_LOGIN_DISABLED, CHAR_LOGIN_FAILED};
  // The peer's reason is a number from 1 to 5 and picks the status at reason - 1, so reason 2 is
  // CHAR_LOGIN_DUPLICATE_CHARACTER. The order of the array is therefore part of the test.
  for (uint8_t reason = 1; reason <= 5; ++reason) {
    // Cleared in each round, so that the count below covers one failure and not the sum of those
    // so far.
    StandinCalls().clear();
    m_login.SetLoginFailure(reason);
    ClientServices::LoginCharacter(0x99);
    EXPECT_TRUE(g_clientConnection->m_charLoginSent);
    ASSERT_TRUE(WaitFinished());
    EXPECT_EQ(Status(), statuses[reason - 1]) << (int)reason;
    EXPECT_FALSE(g_clientConnection->m_charLoginSent);
    // A refused login leaves the world with 1 as the last argument, whereas an ended session or a
    // completed logout passes 0.
    EXPECT_EQ(CountCalls("ClientLeaveWorld(1, 1, 1)"), 1u);
  }
  EXPECT_EQ(ClientServices::ValidateCharacterName("Bob"), CHAR_NAME_SUCCESS);
  EXPECT_EQ(ClientServices::ValidateCharacterName("B"), CHAR_NAME_TOO_SHORT);
  EXPECT_EQ(ClientServices::ValidateCharacterName("Bob2"), CHAR_NAME_INVALID_CHARACTER);
}

TEST_F(ClientConnectionTest, CharacterLoginThroughTheWorldHook) {
  m_login.SetCharacters({MakeCharacter(0x55, "Hero")});
  // Atomic, because the hook may run on another thread than the one that pumps and reads the
  // value.
  std::atomic<uint64_t> loggedIn{0};
  m_login.OnCharacterLogin([&](testpeer::Peer&, uint32_t, uint64_t guid) { loggedIn = guid; });
  ConnectAndLogin();
  ClientServices::LoginCharacter(0x55);
  ASSERT_TRUE(Pump([&] { return loggedIn.load() == 0x55; }));
  // The peer having seen the login is not enough to finish the operation. It completes with
  // SetCharacterLoggedIn, which sets CHAR_LOGIN_SUCCESS.
  EXPECT_FALSE(Finished());
  ClientServices::SetCharacterLoggedIn(1);
  EXPECT_EQ(Status(), CHAR_LOGIN_SUCCESS);
  EXPECT_TRUE(ClientServices::IsCharacterLoggedIn());
  ClientServices::EndCharacterSession();
  EXPECT_FALSE(ClientServices::IsCharacterLoggedIn());
  EXPECT_FALSE(g_clientConnection->m_charLoginSent);
  EXPECT_EQ(CountCalls("ClientLeaveWorld(1, 1, 0)"), 1u);
}

// ---- logout ---------------------------------------------------------------------------------------------
TEST_F(ClientConnectionTest, NormalLogout) {
  ConnectAndLogin();
  ClientServices::SetCharacterLoggedIn(1);
  m_login.SetLogout(true, 200);
  ClientServices::Logout(0);
  EXPECT_TRUE(ClientServices::GetLogoutPending());
  // Events() is compared as a whole, so this also requires that no other event came before
  // PLAYER_CAMPING. The character is still in the world at this stage and leaves it when the
  // logout completes.
  ASSERT_TRUE(Pump([] { return EventListener::Events() == "PLAYER_CAMPING;"; }));
  ASSERT_TRUE(Pump([] { return !ClientServices::IsCharacterLoggedIn(); }));
  EXPECT_FALSE(ClientServices::GetLogoutPending());
  EXPECT_EQ(CountCalls("ClientLeaveWorld(1, 1, 0)"), 1u);
}

TEST_F(ClientConnectionTest, SecondLogoutAndCancel) {
  ConnectAndLogin();
  ClientServices::SetCharacterLoggedIn(1);
  // The long delay keeps the logout from completing during the test, so the pending state lasts
  // until something in the test ends it.
  m_login.SetLogout(true, 60000);
  ClientServices::Logout(0);
  ASSERT_TRUE(m_peer.WaitFor(testpeer::LOGOUT_REQUEST, 2000));
  ClientServices::Logout(0);
  ClientServices::Quit();
  // Pumps for a while before counting, to give an unwanted second request time to reach the peer.
  PumpFor(100);
  EXPECT_EQ(m_peer.Count(testpeer::LOGOUT_REQUEST), 1u) << "a second normal logout sends nothing";
  ClientServices::CancelLogout();
  ASSERT_TRUE(Pump([] { return !ClientServices::GetLogoutPending(); }));
  EXPECT_TRUE(ClientServices::IsCharacterLoggedIn()) << "the cancelled logout never completes";
  ClientServices::Logout(0);
  // The log was not cleared, so the two requests are the first one and the one sent after the
  // cancel. That the second goes out shows that cancelling really ended the pending state.
  ASSERT_TRUE(m_peer.WaitForCount(testpeer::LOGOUT_REQUEST, 2, 2000));
  // The console command asks for an immediate logout, which goes out even while one is pending.
  ConsoleCommandExecute("logout", 0);
  ASSERT_TRUE(m_peer.WaitFor(testpeer::LOGOUT_IMMEDIATE, 2000));
  ASSERT_TRUE(Pump([] { return !ClientServices::IsCharacterLoggedIn(); }));
  m_peer.ClearLog();
  ConsoleCommandExecute("logout", 0);
  PumpFor(100);
  EXPECT_EQ(m_peer.Count(testpeer::LOGOUT_IMMEDIATE), 0u) << "no character in the world";
}

// The console's "logout" says why it cannot log out, until a character is in the world.
TEST_F(ClientConnectionTest, TheLogoutCommandSaysWhyItRefuses) {
  m_login.SetCharacters({MakeCharacter(0x55, "Hero")});
  // The hook does nothing, so the peer accepts the login without answering it. The character thus
  // stays on its way into the world until the last step declares it logged in.
  m_login.OnCharacterLogin([](testpeer::Peer&, uint32_t, uint64_t) {});
  struct Step {
    std::function<void()> before;
    const char*           line;
    uint32_t              color;
  } steps[] = {
      {[] {}, "Cannot log out: not connected to a server", CONSOLE_COLOR_ERROR},
      {[this] { ConnectAndLogin(); }, "Cannot log out: no character is in the world", CONSOLE_COLOR_ERROR},
      {[] { ClientServices::LoginCharacter(0x55); }, "Cannot log out yet: the character is still entering the world",
       CONSOLE_COLOR_ERROR},
      {[] { ClientServices::SetCharacterLoggedIn(1); }, "Logging out...", CONSOLE_COLOR_DEFAULT},
  };
  // The steps build on each other and must keep their order: no connection, connected, login sent,
  // character in the world. Only the last one lets the logout go out, and the count at the end
  // confirms that.
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    step.before();
    m_console.Clear();
    ConsoleCommandExecute("logout", 0);
    const ConsoleLine* line = m_console.Find(step.line);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->colorClass, step.color);
  }
  ASSERT_TRUE(m_peer.WaitFor(testpeer::LOGOUT_IMMEDIATE, 2000)) << "only the last one goes out";
  EXPECT_EQ(m_peer.Count(testpeer::LOGOUT_IMMEDIATE), 1u);
}

TEST_F(ClientConnectionTest, QuitAndRefusedLogout) {
  ConnectAndLogin();
  ClientServices::SetCharacterLoggedIn(1);
  m_login.SetLogout(false, 0);
  ClientServices::Logout(0);
  ASSERT_TRUE(Pump([] { return EventListener::Events() == "PLAYER_LOGOUT_FAILED;"; }));
  EXPECT_FALSE(ClientServices::GetLogoutPending());
  EXPECT_TRUE(ClientServices::IsCharacterLoggedIn());
  // The events are compared as one string, so the refusal has to be cleared before the quit is
  // checked.
  EventListener::Clear();
  m_login.SetLogout(true, 50);
  // A quit uses the same logout request but raises PLAYER_QUITING where a plain logout raises
  // PLAYER_CAMPING.
  ClientServices::Quit();
  ASSERT_TRUE(Pump([] { return EventListener::Events() == "PLAYER_QUITING;"; }));
  ASSERT_TRUE(Pump([] { return !ClientServices::IsCharacterLoggedIn(); }));
  EXPECT_EQ(CountCalls("ClientLeaveWorld(1, 1, 0)"), 1u);
  EXPECT_FALSE(g_clientConnection->m_quitAfterLogout) << "taken by the quit after leaving the world";
}

// ---- faults of the peer -----------------------------------------------------------------------------------
// Nothing the peer sends asserts: each handler acts on what it read, the dispatcher reports the
// rest, and an unreadable result never becomes a status.
TEST_F(ClientConnectionTest, PeerShapedFaults) {
  ConnectAndLogin();
  struct Row {
    const char* what;
    uint32_t    id;
    Bytes       body;
    int32_t     operation;
    int32_t     status;      // after the message; -1: not checked
    bool        inWorld;     // a character session before the message
    const char* line;        // the dispatcher's report, or null
  };
  // "Under read" means that the handler left bytes over, "over read" that it wanted more than
  // there were. Leftover bytes do not undo the result: 65 with {2, 0} still gives the status for
  // reason 2. A missing result byte ends a running operation with its failure status.
  const Row rows[] = {
    {"65 extra byte", 65, {2, 0}, COP_LOGIN_CHARACTER, CHAR_LOGIN_DUPLICATE_CHARACTER, false, "Message ID 65 under read"},
    {"65 no body", 65, {}, COP_LOGIN_CHARACTER, CHAR_LOGIN_FAILED, false, "Message ID 65 over read"},
    {"76 extra byte", 76, {1, 0}, COP_NONE, -1, true, "Message ID 76 under read"},
    {"76 no body", 76, {}, COP_NONE, -1, true, "Message ID 76 over read"},
    {"77 extra byte", 77, {0}, COP_NONE, -1, true, "Message ID 77 under read"},
    {"79 extra byte", 79, {0}, COP_NONE, -1, false, "Message ID 79 under read"},
    {"58 no body", 58, {}, COP_CREATE_CHARACTER, CHAR_CREATE_ERROR, false, "Message ID 58 over read"},
    {"58 extra bytes", 58, {40, 1, 2}, COP_CREATE_CHARACTER, CHAR_CREATE_SUCCESS, false, nullptr},
    {"60 no body", 60, {}, COP_DELETE_CHARACTER, CHAR_DELETE_FAILED, false, "Message ID 60 over read"},
    {"479 no body", 479, {}, COP_AUTHENTICATE, RESPONSE_FAILURE, false, "Message ID 479 over read"},
    {"477 no body", 477, {}, COP_NONE, -1, false, "Message ID 477 over read"},
  };
  for (const Row& r : rows) {
    m_console.Clear();
    EventListener::Clear();
    // Set directly, so a row can have a character session without a login that would bring
    // messages of its own.
    g_clientConnection->m_inWorld = r.inWorld;
    // The starting status differs from the one each row expects, so a handler that set nothing
    // would be noticed.
    if (r.operation != COP_NONE)
      g_clientConnection->StartOperation(r.operation, RESPONSE_SUCCESS);
    m_peer.Send(r.id, r.body);
    // A row with a report waits for it in the console, since the message may belong to no
    // operation. The row without one can only wait for its operation to finish.
    if (r.line)
      ASSERT_TRUE(Pump([&] { return m_console.Has(r.line); })) << r.what;
    else
      ASSERT_TRUE(WaitFinished()) << r.what;
    if (r.status >= 0) {
      EXPECT_TRUE(Finished()) << r.what;
      EXPECT_EQ(Status(), r.status) << r.what;
    }
  }
  // 76 without a body counts as refused.
  g_clientConnection->m_inWorld = 1;
  EventListener::Clear();
  m_peer.Send(76, {});
  ASSERT_TRUE(Pump([] { return EventListener::Events() == "PLAYER_LOGOUT_FAILED;"; }));
  // A 76 outside a character session raises nothing.
  g_clientConnection->m_inWorld = 0;
  EventListener::Clear();
  m_console.Clear();
  m_peer.Send(76, {1});
  m_peer.Send(79, {});
  PumpFor(100);
  EXPECT_EQ(EventListener::Events(), "");
  // A queue answer without its position keeps waiting at the old one.
  g_clientConnection->StartOperation(COP_AUTHENTICATE, CSTATUS_AUTHENTICATING);
  // Position 6 is given first, so that the shortened answer below has an old value to keep. That
  // answer is the byte 27 alone, and neither the operation nor the position may change.
  m_peer.Send(479, testpeer::Writer().U8(27).U32(6).Get());
  ASSERT_TRUE(Pump([] { return ClientServices::GetQueuePosition() == 6; }));
  m_console.Clear();
  m_peer.Send(479, {27});
  ASSERT_TRUE(Pump([&] { return m_console.Has("Message ID 479 over read"); }));
  EXPECT_FALSE(Finished());
  EXPECT_EQ(Status(), AUTH_WAIT_QUEUE);
  EXPECT_EQ(g_clientConnection->m_operation, COP_WAIT_QUEUE);
  EXPECT_EQ(ClientServices::GetQueuePosition(), 6u);
}

// ---- the key -----------------------------------------------------------------------------------------------
std::string HexOf(const Bytes& b) {
  std::string s;
  char        d[3];
  for (uint8_t c : b) {
    // Two digits for each byte, with the zero padding that keeps them aligned, and the terminator
    // fill the three characters of d.
    snprintf(d, sizeof d, "%02x", c);
    s += d;
  }
  return s;
}

TEST_F(ClientConnectionTest, SessionKeyLeavesNoTrace) {
  ConnectAndLogin();
  ClientServices::SetAccountName("player");
  ClientServices::SetCharacterLoggedIn(1);
  // The report is sent while the session is live, since it is one of the places searched for the
  // key below.
  ASSERT_TRUE(ClientServices::SendSystemReport(0, "report", nullptr));
  ASSERT_TRUE(Pump([&] { return !m_login.Reports().empty(); }));
  Disconnect();
  // Shutting down and starting again comes before the search, so that console lines written on the
  // way are searched as well.
  ClientServices::Destroy();
  ClientServices::Initialize(nullptr);
  Bytes       key = TestKey();
  std::string raw(key.begin(), key.end());
  std::string hex = HexOf(key);
  for (const ConsoleLine& line : m_console.lines) {
    // Only the first 8 bytes are looked for, which are 16 hex digits, so a shortened copy of the
    // key counts as a trace too.
    EXPECT_EQ(line.text.find(raw.substr(0, 8)), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(hex.substr(0, 16)), std::string::npos) << line.text;
  }
  for (const testpeer::Report& r : m_login.Reports())
    for (const std::string& text : {r.text, r.extra}) {
      EXPECT_EQ(text.find(raw.substr(0, 8)), std::string::npos);
      EXPECT_EQ(text.find(hex.substr(0, 16)), std::string::npos);
    }
  for (const testpeer::Message& m : m_peer.Log())
    EXPECT_EQ(std::search(m.body.begin(), m.body.end(), key.begin(), key.begin() + 8), m.body.end()) << m.id;
}

}  // namespace
