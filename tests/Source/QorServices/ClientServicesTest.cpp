// The client services' free functions: start-up, status texts, the realm list and connecting
// through it, and the system report, against the test peer.
#include "Source/QorServices/ServicesFixture.h"
#include "Glue/CGlueMgr.h"

#include "ObjectAlloc/ObjectAlloc.h"
#include "ObjectMgrClient/ObjMgrClient.h"
#include "ObjectMgrClient/UpdateFields.h"
#include "Os/OsCpu.h"
#include "Object/ObjectClient/Unit_C.h"
#include "world/ObjUpdateBuilder.h"

#include "YReg.h"

#include <sstream>

namespace {

// The object manager bound to the client connection, as entering the world sets it up; it stays
// current, as it does in the world.
struct WorldObjects {
  // The shared state comes first, then the manager, which has to be current and tied to the
  // connection in both directions before ClntObjMgrInitialize. The connection must already exist,
  // so a test declares this after the client services have started.
  WorldObjects() {
    ObjectAllocInitialize();
    ClntObjMgrInitializeShared();
    mgr = ClntObjMgrCreate(0, 0);
    ClntObjMgrSetCurrent(mgr);
    g_clientConnection->SetObjMgr(mgr);
    ClntObjMgrSetConnection(g_clientConnection);
    ClntObjMgrSetCurrent(mgr);
    ClntObjMgrInitialize();
  }
  // Undoes the constructor from the inside out: the manager is shut down while current, destroyed,
  // and only then is the shared state released. The connection outlives this object, so its
  // pointer to the manager is cleared.
  ~WorldObjects() {
    ClntObjMgrSetCurrent(mgr);
    ClntObjMgrShutdown();
    ClntObjMgrDestroy(mgr);
    ClntObjMgrDestroyShared();
    g_clientConnection->SetObjMgr(nullptr);
    CGUnit_C::SetActiveMover(0);
  }
  // Owned here: created in the constructor and destroyed in the destructor. The connection only
  // borrows it.
  ClntObjMgr* mgr;
};

class ClientServicesTest : public ServicesTest {};

// ---- start-up -----------------------------------------------------------------------------------
TEST_F(ClientServicesTest, InitializeMakesTheConnectionCurrentWithItsCommandAndVariable) {
  EXPECT_EQ(ClientServices::GetCurrentConnection(), g_clientConnection);
  EXPECT_TRUE(g_clientConnection->m_initialized);
  EXPECT_TRUE(g_clientConnection->m_finished);
  EXPECT_EQ(g_clientConnection->m_operation, COP_INITIALIZE);
  EXPECT_EQ(Status(), RESPONSE_SUCCESS);
  EXPECT_NE(ConsoleCommandFind("logout"), nullptr);
  CVar* realmList = CVarLookup("realmList");
  ASSERT_NE(realmList, nullptr);
  EXPECT_EQ(realmList->m_category, CATEGORY_NET);
  EXPECT_STREQ(g_clientConnection->m_session.account, "player");
  // A second start keeps the one connection and its variable.
  ClientConnection* first = g_clientConnection;
  // Without a record the existing connection is kept but its session is reset, which is why the
  // account turns from "player" into an empty string.
  ClientServices::Initialize(nullptr);
  EXPECT_EQ(g_clientConnection, first);
  EXPECT_STREQ(g_clientConnection->m_session.account, "");
  ClientServices::Destroy();
  EXPECT_EQ(ClientServices::GetCurrentConnection(), nullptr);
  EXPECT_EQ(ConsoleCommandFind("logout"), nullptr);
  ClientServices::Initialize(nullptr);
}

// An account of 64 bytes without a terminator is cut at 63.
TEST_F(ClientServicesTest, AccountWithoutTerminatorIsCut) {
  std::vector<uint8_t> record(SESSIONRECORD_BYTES, 0);
  // Fills the account field to its last byte, so nothing inside it ends the string. The reader has
  // to keep the last place for the terminator.
  memset(record.data(), 'x', SESSIONRECORD_ACCOUNT);
  ClientServices::Initialize(record.data());
  EXPECT_EQ(strlen(g_clientConnection->m_session.account), SESSIONRECORD_ACCOUNT - 1);
  // SetAccountName has a limit of its own, CLIENTSERVICES_ACCOUNT_CHARS, and cuts the same run of
  // characters there. Clearing the name afterwards gives a null pointer and not an empty string.
  ClientServices::SetAccountName((const char*)record.data());
  EXPECT_EQ(strlen(ClientServices::GetAccountName()), CLIENTSERVICES_ACCOUNT_CHARS);
  ClientServices::ClearAccountName();
  EXPECT_EQ(ClientServices::GetAccountName(), nullptr);
}

// ---- status ---------------------------------------------------------------------------------------
TEST_F(ClientServicesTest, StatusTextsAndResponseNames) {
  FrameScript_SetGlobalString("AUTH_FAILED", "Login failed");
  FrameScript_SetGlobalString("AUTH_WAIT_QUEUE", "Position in queue: %d");
  struct Row {
    int32_t     status;
    bool        finished;
    uint32_t    queue;
    const char* text;
    int         returned;
  };
  const Row rows[] = {
    {AUTH_FAILED, true, 0, "Login failed", 1},
    {AUTH_FAILED, false, 0, "", 0},                            // unfinished: no text
    {AUTH_WAIT_QUEUE, false, 17, "Position in queue: 17", 0},  // except the queue
    {AUTH_REJECT, true, 0, "(14)", 1},                         // a key without text
    {200, true, 0, "(200)", 1},                                // outside the table
    {-3, true, 0, "(-3)", 1},
  };
  for (const Row& r : rows) {
    // The state is written straight into the connection, so each combination can be tried without
    // a server, even those that no operation would produce.
    g_clientConnection->m_status        = r.status;
    g_clientConnection->m_finished      = r.finished;
    g_clientConnection->m_queuePosition = r.queue;
    g_clientConnection->m_operation     = COP_AUTHENTICATE;
    g_clientConnection->m_result        = 0;
    // The text and the result start with other values, to show that GetStatus overwrites them. An
    // unfinished operation must yield an empty text and not leave the old one standing.
    char    text[CLIENTSERVICES_STATUS_CHARS] = "junk";
    int32_t op = 0, status = 0, result = 7;
    EXPECT_EQ(ClientServices::GetStatus(text, &op, &status, &result), r.returned) << r.status;
    EXPECT_STREQ(text, r.text) << r.status;
    EXPECT_EQ(op, COP_AUTHENTICATE);
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(result, 0);
  }
  // A queue text that asks for anything but one integer shows as it stands.
  FrameScript_SetGlobalString("AUTH_WAIT_QUEUE", "Queue %s %n");
  g_clientConnection->m_status = AUTH_WAIT_QUEUE;
  char text[CLIENTSERVICES_STATUS_CHARS];
  // The three number outputs are optional, and a null pointer skips them.
  ClientServices::GetStatus(text, nullptr, nullptr, nullptr);
  EXPECT_STREQ(text, "Queue %s %n");

  // The numbers 0 and 66 lie on either side of the names checked here and give an empty string, so
  // callers get no null pointer for them.
  EXPECT_STREQ(ClientServices::GetResponseName(0), "");
  EXPECT_STREQ(ClientServices::GetResponseName(1), "RESPONSE_FAILURE");
  EXPECT_STREQ(ClientServices::GetResponseName(27), "AUTH_WAIT_QUEUE");
  EXPECT_STREQ(ClientServices::GetResponseName(65), "CHAR_NAME_SUCCESS");
  EXPECT_STREQ(ClientServices::GetResponseName(66), "");
}

TEST_F(ClientServicesTest, OperationsWithoutTheServerFinishAtOnce) {
  const std::function<void()> calls[] = {
    [] { ClientServices::Login("player", "x"); },
    [] { ClientServices::GetCharacters(); },
    [] { ClientServices::DeleteCharacter(5); },
    [] { ClientServices::LoginCharacter(5); },
    [] {
      char request[57] = "Name";
      ClientServices::CreateCharacter(request);
    },
  };
  // Nothing is pumped between the call and the checks, so each operation has to finish inside the
  // call itself. The session count then shows that the peer was never contacted.
  for (const auto& call : calls) {
    call();
    EXPECT_TRUE(Finished());
    EXPECT_EQ(Status(), RESPONSE_FAILED_TO_CONNECT);
  }
  EXPECT_EQ(m_peer.SessionCount(), 0u);
}

TEST_F(ClientServicesTest, CancelAndTheCompletionCallback) {
  // Static, because the callback is a lambda without captures and could not reach a local
  // variable. It is reset for the case that the test runs more than once in one process.
  static int runs;
  runs = 0;
  g_clientConnection->StartOperation(COP_GET_CHARACTERS, CHAR_LIST_RETRIEVING);
  g_clientConnection->SetCompletionCallback([](ClientConnection*) { ++runs; });
  // Cancelling completes the operation, and that runs the callback once.
  ClientServices::Cancel();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(Status(), RESPONSE_CANCELLED);
  EXPECT_TRUE(Finished());
  g_clientConnection->SetCompletionCallback([](ClientConnection*) { ++runs; });
  // ClearPendingCallback runs the waiting callback and then forgets it. The second call finds
  // none, so the count goes from 1 to 2 and not to 3.
  ClientServices::ClearPendingCallback();
  ClientServices::ClearPendingCallback();
  EXPECT_EQ(runs, 2);
  // Starting an operation drops a callback left behind.
  g_clientConnection->SetCompletionCallback([](ClientConnection*) { ++runs; });
  ClientServices::GetCharacters();
  EXPECT_EQ(runs, 2);
}

TEST_F(ClientServicesTest, LoginWhileAnOperationRunsIsFatal) {
  // In this style the child process runs the test binary again instead of going on from a fork,
  // which suits a process that has other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  g_clientConnection->StartOperation(COP_GET_CHARACTERS, CHAR_LIST_RETRIEVING);
  EXPECT_DEATH(ClientServices::Login("player", "x"), "m_finished");
  // Ends the running operation, so the next login gets past the m_finished assertion and stops at
  // the missing password.
  g_clientConnection->CompleteOperation(RESPONSE_CANCELLED);
  EXPECT_DEATH(ClientServices::Login("player", nullptr), "password");
}

// ---- the realm list ----------------------------------------------------------------------------------
struct RealmSeen {
  std::string name, address;
  uint32_t    value;
  uint8_t     index;
};

std::vector<RealmSeen> Realms() {
  std::vector<RealmSeen> seen;
  ClientServices::EnumRealms(
    [](const REALM_INFO* r, void* p) {
      static_cast<std::vector<RealmSeen>*>(p)->push_back({r->name, r->address, r->value, r->index});
    },
    &seen);
  return seen;
}

TEST_F(ClientServicesTest, RealmListReplies) {
  // The second value has all 32 bits set, to show that it comes through without being cut or
  // treated as an error.
  Bytes two = testpeer::RealmList({{"Alpha", "10.0.0.1:9090", 1}, {"Beta", "10.0.0.2", 0xFFFFFFFF}});
  Bytes trailing = two;
  trailing.push_back(0);
  Bytes truncated(two.begin(), two.end() - 1);
  Bytes longName = testpeer::RealmList({{std::string(255, 'n'), "a", 0}});
  Bytes tooLongName = testpeer::RealmList({{std::string(256, 'n'), "a", 0}});
  // Larger than the cap by 1000 bytes, so the client has to give up on the reply by its size.
  Bytes flood(NETCLIENT_REALMLIST_CAP + 1000, 1);
  struct Row {
    const char* what;
    Bytes       reply;
    int32_t     status;
    size_t      realms;
  };
  // The reply has to be used up exactly: one byte too many is refused just like one too few. A
  // count of 0 is a valid empty list, while a reply without even the count byte is not. The name
  // limit is tried at 255 and 256 characters.
  const Row rows[] = {
    {"exact", two, REALM_LIST_SUCCESS, 2},
    {"trailing byte", trailing, REALM_LIST_INVALID, 0},
    {"truncated", truncated, REALM_LIST_INVALID, 0},
    {"empty", {}, REALM_LIST_INVALID, 0},
    {"count 0", {0}, REALM_LIST_SUCCESS, 0},
    {"count 255, one realm", [&] { Bytes b = two; b[0] = 255; return b; }(), REALM_LIST_INVALID, 0},
    {"255-character name", longName, REALM_LIST_SUCCESS, 1},
    {"256-character name", tooLongName, REALM_LIST_INVALID, 0},
    {"over 74461 bytes", flood, REALM_LIST_INVALID, 0},
  };
  for (const Row& r : rows) {
    m_peer.SetBlob(r.reply);
    ClientServices::GetRealmList();
    EXPECT_EQ(Status(), REALM_LIST_IN_PROGRESS);
    EXPECT_EQ(g_clientConnection->m_operation, COP_GET_REALMS);
    ASSERT_TRUE(WaitFinished()) << r.what;
    EXPECT_EQ(Status(), r.status) << r.what;
    // A refused reply leaves no realms, not even those from a good reply in an earlier row.
    EXPECT_EQ(ClientServices::GetNumRealms(), r.realms) << r.what;
  }
  // The last row above left the list empty, so the good reply is fetched again before its contents
  // are checked.
  m_peer.SetBlob(two);
  ClientServices::GetRealmList();
  ASSERT_TRUE(WaitFinished());
  std::vector<RealmSeen> seen = Realms();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, "Alpha");
  EXPECT_EQ(seen[0].address, "10.0.0.1:9090");
  EXPECT_EQ(seen[0].value, 1u);
  EXPECT_EQ(seen[1].index, 1);
  EXPECT_EQ(seen[1].value, 0xFFFFFFFFu);
  EXPECT_STREQ(ClientServices::GetRealmInfo(1)->name, "Beta");
  // Two realms have the indexes 0 and 1, so 2 is the first that yields a null pointer.
  EXPECT_EQ(ClientServices::GetRealmInfo(2), nullptr);
}

TEST_F(ClientServicesTest, RealmListRefusedOrCancelled) {
  // A loopback address at which no realm list server is expected. Failing to reach the server
  // gives REALM_LIST_FAILED, while REALM_LIST_INVALID is kept for replies that cannot be read.
  CVarLookup("realmList")->Set("127.253.253.253", true, false, false);
  ClientServices::GetRealmList();
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Status(), REALM_LIST_FAILED);
  // A reply that arrives after a cancel, or for a fetch since replaced, is dropped.
  CVarLookup("realmList")->Set(m_address.c_str(), true, false, false);
  ClientServices::GetRealmList();
  ClientServices::Cancel();
  // The pause gives the reply time to arrive after the cancel. If it were still accepted, the
  // status would no longer be RESPONSE_CANCELLED.
  PumpFor(300);
  EXPECT_EQ(Status(), RESPONSE_CANCELLED);
  EXPECT_EQ(ClientServices::GetNumRealms(), 0u);
  m_peer.SetBlob(testpeer::RealmList({{"Old", "a", 0}}));
  ClientServices::GetRealmList();
  // The serial tells fetches apart. The second fetch starts while the first is still running and
  // gets another number, by which a late reply to the first can be recognised.
  uint32_t serial = g_clientConnection->RealmFetchSerial();
  m_peer.SetBlob(testpeer::RealmList({{"New", "b", 0}}));
  ClientServices::GetRealmList();
  ASSERT_NE(serial, g_clientConnection->RealmFetchSerial());
  ASSERT_TRUE(WaitFinished());
  // Pumps on after the success, so that a late "Old" would have the chance to replace "New" before
  // the check.
  PumpFor(200);
  ASSERT_EQ(ClientServices::GetNumRealms(), 1u);
  EXPECT_STREQ(ClientServices::GetRealmInfo(0)->name, "New");
}

TEST_F(ClientServicesTest, ConnectSelectsTheRealmIgnoringCase) {
  // The wanted realm comes second and in other letter case than the configured name. The first
  // entry points to an address that does not answer, so picking by position would fail to connect.
  SetRealms({{"Other", "127.253.253.253:1", 0}, {"FRIENDS and family", m_address + ":" + std::to_string(m_redirectPort), 7}});
  // Gives the glue a queue sample, since a queue time of 0 after connecting proves something only
  // if it was not 0 before.
  CGlueMgr::UpdateQueuePosition(3);
  ASSERT_NE(CGlueMgr::GetQueueTime(), 0u);
  ClientServices::Connect();
  EXPECT_EQ(g_clientConnection->m_operation, COP_CONNECT);
  EXPECT_EQ(Status(), CSTATUS_CONNECTING);
  EXPECT_EQ(CGlueMgr::GetQueueTime(), 0u) << "connecting forgets the queue samples";
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Status(), RESPONSE_CONNECTED);
  EXPECT_TRUE(ClientServices::IsConnected());
  EXPECT_EQ(ClientServices::GetRealmAddress(), m_address + ":" + std::to_string(m_redirectPort));
  ASSERT_TRUE(m_peer.WaitForSession(1, 2000));
  // Already connected: finished at once.
  ClientServices::Connect();
  EXPECT_TRUE(Finished());
  EXPECT_EQ(Status(), RESPONSE_CONNECTED);
  // Disconnecting keeps the status and tells the glue.
  CGlueMgr::SetState(GLUE_CONNECTING);
  EXPECT_EQ(ClientServices::DisconnectFromServer(), 1);
  // The second call has nothing left to disconnect and says so by returning 0.
  EXPECT_EQ(ClientServices::DisconnectFromServer(), 0);
  ASSERT_TRUE(Pump([] { return CGlueMgr::GetState() == GLUE_IDLE; }));
  EXPECT_EQ(Status(), RESPONSE_CONNECTED);
  EXPECT_FALSE(ClientServices::IsConnected());
}

TEST_F(ClientServicesTest, ConnectFailures) {
  struct Row {
    const char*               what;
    std::vector<testpeer::Realm> realms;
    int32_t                   status;
  };
  // The last row adds 65536 to the port. If the redirect port were 40000, the text would say
  // 105536, and cutting that to 16 bits would give 40000 again and connect. The range therefore
  // has to be checked before the number is narrowed.
  const Row rows[] = {
    {"unknown realm", {{"Elsewhere", "x", 0}}, REALM_LIST_REALM_NOT_FOUND},
    {"no redirect server", {{"Friends and Family", "127.253.253.253:1", 0}}, RESPONSE_FAILED_TO_CONNECT},
    // Wrapped, the port would be the redirect server's.
    {"port out of range", {{"Friends and Family", m_address + ":" + std::to_string(m_redirectPort + 65536u), 0}},
     RESPONSE_FAILED_TO_CONNECT},
  };
  for (const Row& r : rows) {
    SetRealms(r.realms);
    ClientServices::Connect();
    ASSERT_TRUE(WaitFinished()) << r.what;
    EXPECT_EQ(Status(), r.status) << r.what;
    EXPECT_FALSE(ClientServices::IsConnected());
  }
  ClientServices::SetRealmName("Elsewhere");
  EXPECT_STREQ(ClientServices::GetRealmName(), "Elsewhere");
}

// Servers that accept and never answer: each operation ends with its failure status once the
// connect time-out has passed.
TEST_F(ClientServicesTest, ServersThatNeverAnswerEndTheOperationWithItsFailure) {
  // Shortens the connect time-out to 300, so that both waits below end quickly. It has to be
  // stored before the operations that depend on it start.
  YRegSaveValue(OSNET_SETTING_KEY, NETCLIENT_SETTING_CONNECTTIMEOUT, 0, 300);
  testpeer::Peer   deaf;
  testpeer::Faults silent;
  silent.silent = true;
  deaf.SetFaults(silent);
  deaf.SetRedirectReply(Bytes{'x', ':', '1'});
  // Port 0 lets the system choose a free port, and the chosen one is needed for the realm entry
  // below.
  uint16_t deafRedirect = deaf.Listen(testpeer::Service::Redirect, 0, m_address.c_str());
  ASSERT_NE(deafRedirect, 0);

  m_peer.SetFaults(silent);
  ClientServices::GetRealmList();
  // Half of the time-out: the operation must still be running here, which shows that it ends by
  // the time-out and not by an immediate refusal.
  PumpFor(150);
  EXPECT_FALSE(Finished()) << "still waiting for the realm list";
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Status(), REALM_LIST_FAILED);

  // The main peer answers again, because the realm list has to arrive before the client can be led
  // to the silent redirect server.
  m_peer.SetFaults({});
  SetRealms({{"Friends and Family", m_address + ":" + std::to_string(deafRedirect), 7}});
  ClientServices::Connect();
  ASSERT_TRUE(WaitFinished());
  EXPECT_EQ(Status(), RESPONSE_FAILED_TO_CONNECT);
  EXPECT_FALSE(ClientServices::IsConnected());
  YRegDeleteValue(OSNET_SETTING_KEY, NETCLIENT_SETTING_CONNECTTIMEOUT, 0);
  deaf.Stop();
}

// ---- the system report ------------------------------------------------------------------------------
void FixedMachine(CLIENTREPORTMACHINE* m) {
  strcpy(m->userName, "tester");
  strcpy(m->computerName, std::string(100, 'c').c_str());   // longer than a line
  m->processors     = 4;
  m->vendor         = OSCPU_VENDOR_AMD;
  m->ticksPerSecond = 2400000000ull;
  m->memoryBytes    = 512u << 20;
  strcpy(m->osText, "Linux 6.1");
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // Blank lines inside the text are kept as empty strings, while a newline at the very end adds no
  // further entry.
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

TEST_F(ClientServicesTest, SystemReportLinesAndMessage) {
  ClientServicesSetMachineProc(FixedMachine);
  ClientServices::SetAccountName("player");
  // Without a connection the report is refused at once, so this check has to stand before the
  // login.
  EXPECT_FALSE(ClientServices::SendSystemReport(0, nullptr, nullptr));
  ConnectAndLogin();
  // The server creates the active player (compressed) and moves it.
  WorldObjects world;
  ClntObjMgrSetMapID(1);
  constexpr uint64_t PLAYER = 0x42;
  testpeer::ObjUpdateBuilder create;
  // UNIT_FIELD_BYTES_0 packs several bytes: 99 in the lowest is the race, the next is 0 for the
  // class, and 1 << 16 puts 1 in the third, which the report shows as Female. Both race 99 and
  // class 0 come out as Unknown.
  create.Create(PLAYER, 4,
                testpeer::ObjUpdateBuilder::CreateFields(PLAYER, 4, {{UNIT_FIELD_LEVEL, 12},
                                                                     {UNIT_FIELD_BYTES_0, 99 | 1 << 16},   // race 99 is
                                                                     {UNIT_FIELD_AURA + 3, 133}}),   // not in the table
                1);
  m_peer.Send(testpeer::COMPRESSED_UPDATE_OBJECT, create.Compressed());
  testpeer::MoveRecord move;
  move.pos[0] = 1.5f;
  testpeer::ObjUpdateBuilder moved;
  moved.Movement(PLAYER, move);
  m_peer.Send(testpeer::UPDATE_OBJECT, moved.Body());
  // Returns 0 until the object exists, so the pump below can poll it from the start. Reaching 1.5
  // shows that the creation and the movement have both been handled.
  auto position = [] {
    CGObject_C* o = ClntObjMgrGetObjectPtr(PLAYER);
    return o ? static_cast<CGUnit_C*>(o)->m_movement.m_position.x : 0.0f;
  };
  ASSERT_TRUE(Pump([&] { return position() == 1.5f; }));
  ASSERT_EQ(ClntObjMgrGetActivePlayer(), PLAYER);
  strcpy(static_cast<CGUnit_C*>(ClntObjMgrGetObjectPtr(PLAYER))->m_name, "Tester");   // from the name cache
  ClientServices::SetCharacterLoggedIn(1);
  std::string user = "It broke " + std::string(100, 'x');
  ASSERT_TRUE(ClientServices::SendSystemReport(1, user.c_str(), "extra"));
  ASSERT_TRUE(Pump([&] { return !m_login.Reports().empty(); }));
  testpeer::Report report = m_login.Reports()[0];
  EXPECT_TRUE(report.wellFormed);
  EXPECT_EQ(report.kind, 1u);
  EXPECT_EQ(report.extra, "extra");
  std::string realm = "Realm:\tFriends and Family (" + m_address + ":" + std::to_string(m_redirectPort) + ")";
  // Each line stops at 64 characters, counting its label and tab: "It broke " has 9, which leaves
  // 55 of the x, and "Computer:" with its tab has 10, which leaves 54 of the c. The version and
  // realm lines are cut in the same way.
  const std::vector<std::string> expected = {
    "It broke " + std::string(55, 'x'),
    "",
    "",
    "Username:\ttester",
    "Computer:\t" + std::string(54, 'c'),
    "Processors:\t4",
    "Processor vendor:\tAMD",
    "Processor speed:\t  2.40GHz",
    "Memory:\t512MB",
    "OS:\t\tLinux 6.1",
    "Version:\tQor [Release Assertions Enabled] Build 3368 (Dec 11 200",
    realm.substr(0, 64),
    "Account:\tplayer",
    "Character:\tTester (level 12 Unknown Female Unknown)",
    "Map:\t\t1",
    "Position:\t1.500000 0.000000 0.000000, 0.000000",
    "Auras:",
    "\tUNKNOWN(133)",
  };
  EXPECT_EQ(Lines(report.text), expected);
  for (const std::string& line : Lines(report.text))
    EXPECT_LE(line.size(), CLIENTSERVICES_REPORT_LINE);
  // The machine function is set for the whole process and not for this test alone, so it is taken
  // out again for the tests that follow.
  ClientServicesSetMachineProc(nullptr);
  ClientServices::SendScreenshotNotice();
  ASSERT_TRUE(Pump([&] { return m_login.Screenshots() == 1; }));
}

// The platform's own facts fill the machine lines.
TEST_F(ClientServicesTest, SystemReportFromThePlatform) {
  char text[CLIENTSERVICES_REPORT_CHARS];
  ClientServicesBuildReport("x", text, sizeof text);
  std::string report = text;
  EXPECT_NE(report.find("\nProcessors:\t"), std::string::npos);
  EXPECT_NE(report.find("\nOS:\t\t"), std::string::npos);
  EXPECT_EQ(report.find("Realm:"), std::string::npos) << "no account known";
  // With room for 100 characters the report fills 99 and the terminator takes the last. The user's
  // line is still cut at 64, so the first newline stands at index 64.
  ClientServicesBuildReport(std::string(5000, 'y').c_str(), text, 100);
  EXPECT_EQ(strlen(text), 99u);
  EXPECT_EQ(report.size() > 0 ? std::string(text).find('\n') : 0u, 64u) << "the user's line is cut";
}

}  // namespace
