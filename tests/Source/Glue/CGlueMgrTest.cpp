// The glue manager over scripted client services: the operation states and the events the glue
// scripts hear, the status dialog's button, entering the world, lost connections, the login
// queue's estimate and the locale from the profile.
#include "Source/Glue/GlueTestSupport.h"

#include "DB/QorClientDB.h"
#include "Console/ConsoleVar.h"
#include "Net/NetClient/NetClient.h"
#include "Source/Net/NetTestSupport.h"
#include "TestPeer.h"
#include "TestPeerLogin.h"

#include <chrono>
#include <thread>

#include <climits>

using namespace glue_test;

namespace {

class CGlueMgrTest : public GlueFixture {};

enum START { LOGIN, CHARACTERS, REALMS, CREATE, DELETE };

void Start(START start) {
  static const uint8_t request[57] = {};
  switch (start) {
  case LOGIN:      CGlueMgr::DefaultServerLogin(); break;
  case CHARACTERS: CGlueMgr::GetCharacterList(); break;
  case REALMS:     CGlueMgr::GetRealmList(); break;
  case CREATE:     CGlueMgr::CreateCharacter(request); break;
  case DELETE:     CGlueMgr::DeleteCharacter(7); break;
  }
}

struct OperationCase {
  const char* name;
  START       start;
  const char* startEvents;
  int32_t     op, code;
  int         ok;
  const char* events;     // after the idle that sees the operation done
  uint32_t    state;
  const char* call;       // the service call the idle made, or null
};

const OperationCase s_operations[] = {
  {"connected, then log in", LOGIN, "OPEN_STATUS_DIALOG(CANCEL,);", COP_CONNECT, RESPONSE_CONNECTED, 1,
   "UPDATE_STATUS_DIALOG(t,);", GLUE_CONNECTING, "Login(player,)"},
  {"login success", LOGIN, "OPEN_STATUS_DIALOG(CANCEL,);", COP_AUTHENTICATE, AUTH_OK, 1,
   "UPDATE_STATUS_DIALOG(t,);CLOSE_STATUS_DIALOG(,);UPDATE_SELECTED_CHARACTER(1,);SET_GLUE_SCREEN(charselect,);",
   GLUE_IDLE, nullptr},
  {"out of the queue", LOGIN, "OPEN_STATUS_DIALOG(CANCEL,);", COP_WAIT_QUEUE, AUTH_OK, 1,
   "UPDATE_STATUS_DIALOG(t,);CLOSE_STATUS_DIALOG(,);UPDATE_SELECTED_CHARACTER(1,);SET_GLUE_SCREEN(charselect,);",
   GLUE_IDLE, nullptr},
  {"login failure", LOGIN, "OPEN_STATUS_DIALOG(CANCEL,);", COP_AUTHENTICATE, AUTH_FAILED, 0,
   "UPDATE_STATUS_DIALOG(t,);OPEN_STATUS_DIALOG(OKAY,t);SET_GLUE_SCREEN(login,);", GLUE_IDLE, nullptr},
  {"list success", CHARACTERS, "OPEN_STATUS_DIALOG(CANCEL,Characters...);", COP_GET_CHARACTERS,
   CHAR_LIST_RETRIEVED, 1, "UPDATE_STATUS_DIALOG(t,);CLOSE_STATUS_DIALOG(,);UPDATE_SELECTED_CHARACTER(1,);"
   "CHARACTER_LIST_UPDATE(,);", GLUE_IDLE, nullptr},
  {"list failure", CHARACTERS, "OPEN_STATUS_DIALOG(CANCEL,Characters...);", COP_GET_CHARACTERS, CHAR_LIST_FAILED,
   0, "UPDATE_STATUS_DIALOG(t,);OPEN_STATUS_DIALOG(OKAY,t);", GLUE_IDLE, nullptr},
  {"realms success", REALMS, "OPEN_STATUS_DIALOG(CANCEL,Realms...);", COP_GET_REALMS, REALM_LIST_SUCCESS, 1,
   "UPDATE_STATUS_DIALOG(t,);CLOSE_STATUS_DIALOG(,);OPEN_REALM_LIST(,);", GLUE_IDLE, nullptr},
  {"realms failure", REALMS, "OPEN_STATUS_DIALOG(CANCEL,Realms...);", COP_GET_REALMS, REALM_LIST_FAILED, 0,
   "UPDATE_STATUS_DIALOG(t,);OPEN_STATUS_DIALOG(OKAY,t);", GLUE_IDLE, nullptr},
  {"create success", CREATE, "OPEN_STATUS_DIALOG(CANCEL,);", COP_CREATE_CHARACTER, CHAR_CREATE_SUCCESS, 1,
   "UPDATE_STATUS_DIALOG(t,);CLOSE_STATUS_DIALOG(,);SELECT_LAST_CHARACTER(,);SET_GLUE_SCREEN(charselect,);",
   GLUE_IDLE, nullptr},
  {"create failure", CREATE, "OPEN_STATUS_DIALOG(CANCEL,);", COP_CREATE_CHARACTER, CHAR_CREATE_NAME_IN_USE, 0,
   "UPDATE_STATUS_DIALOG(t,);OPEN_STATUS_DIALOG(OKAY,t);", GLUE_IDLE, nullptr},
  {"delete success refetches", DELETE, "OPEN_STATUS_DIALOG(CANCEL,);", COP_DELETE_CHARACTER, CHAR_DELETE_SUCCESS,
   1, "UPDATE_STATUS_DIALOG(t,);UPDATE_SELECTED_CHARACTER(1,);OPEN_STATUS_DIALOG(CANCEL,Characters...);",
   GLUE_GET_CHARACTERS, "GetCharacters"},
  {"delete failure refetches", DELETE, "OPEN_STATUS_DIALOG(CANCEL,);", COP_DELETE_CHARACTER, CHAR_DELETE_FAILED,
   0, "UPDATE_STATUS_DIALOG(t,);UPDATE_SELECTED_CHARACTER(1,);OPEN_STATUS_DIALOG(CANCEL,Characters...);",
   GLUE_GET_CHARACTERS, "GetCharacters"},
};

TEST_F(CGlueMgrTest, OperationsReportThroughTheEvents) {
  for (const OperationCase& c : s_operations) {
    SCOPED_TRACE(c.name);
    CGlueMgr::SetState(GLUE_IDLE);
    s_stub.calls.clear();
    Events();
    Start(c.start);
    EXPECT_EQ(Events(), c.startEvents);
    // Still running: the dialog follows the status text and nothing else happens.
    s_stub.Run(c.op, 0, "");
    uint32_t running = CGlueMgr::GetState();
    Idle();
    EXPECT_EQ(Events(), "UPDATE_STATUS_DIALOG(,);");
    EXPECT_EQ(CGlueMgr::GetState(), running);
    s_stub.calls.clear();
    s_stub.Finish(c.op, c.code, c.ok, "t");
    Idle();
    EXPECT_EQ(Events(), c.events);
    EXPECT_EQ(CGlueMgr::GetState(), c.state);
    if (c.call) {
      EXPECT_EQ(s_stub.Count(c.call), 1u);
    }
  }
}

TEST_F(CGlueMgrTest, LoginRemembersTheAccount) {
  YRegSaveString(GLUE_REG_KEY, "LastAccount", 0, "someone");
  YRegSaveValue(GLUE_REG_KEY, "LastCharacter", 0, 4);
  CGlueMgr::DefaultServerLogin();
  s_stub.Finish(COP_AUTHENTICATE, AUTH_OK, 1);
  Idle();
  char     name[64] = "";
  uint32_t last     = 9;
  EXPECT_TRUE(YRegLoadString(GLUE_REG_KEY, "AccountName", 0, name, sizeof name));
  EXPECT_STREQ(name, "player");
  EXPECT_TRUE(YRegLoadValue(GLUE_REG_KEY, "LastCharacter", 0, &last));
  EXPECT_EQ(last, 0u) << "another account's last character is forgotten";
  // The same account, in another letter case, keeps it.
  YRegSaveString(GLUE_REG_KEY, "LastAccount", 0, "PLAYER");
  YRegSaveValue(GLUE_REG_KEY, "LastCharacter", 0, 4);
  CGlueMgr::DefaultServerLogin();
  Idle();
  EXPECT_TRUE(YRegLoadValue(GLUE_REG_KEY, "LastCharacter", 0, &last));
  EXPECT_EQ(last, 4u);
}

TEST_F(CGlueMgrTest, AnUnexpectedOperationEndsTheProgram) {
  struct Case {
    START       start;
    int32_t     op;
    const char* text;
  };
  const Case cases[] = {
    {LOGIN, COP_GET_REALMS, "op == COP_AUTHENTICATE \\|\\| op == COP_WAIT_QUEUE"},
    {CHARACTERS, COP_GET_REALMS, "op == COP_GET_CHARACTERS"},
    {REALMS, COP_GET_CHARACTERS, "op == COP_GET_REALMS"},
    {CREATE, COP_GET_CHARACTERS, "op == COP_CREATE_CHARACTER"},
  };
  for (const Case& c : cases) {
    CGlueMgr::SetState(GLUE_IDLE);
    Start(c.start);
    s_stub.Finish(c.op, 0, 1);
    EXPECT_DEATH(Idle(), c.text);
  }
}

TEST_F(CGlueMgrTest, RequestsThatWaitOrDoNothing) {
  // A login while another operation runs does nothing.
  CGlueMgr::SetState(GLUE_GET_REALMS);
  Events();
  CGlueMgr::DefaultServerLogin();
  EXPECT_EQ(s_stub.Count("Connect"), 0u);
  EXPECT_EQ(Events(), "");
  // The dialog button during a realm-list fetch does nothing.
  CGlueMgr::StatusDialogClick();
  EXPECT_EQ(s_stub.Count("Cancel"), 0u);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_GET_REALMS);
  // A reload waits for the end of the operation, then shows the remembered screen again.
  CGlueMgr::SetCurrentScreen("realmlist");
  CGlueMgr::RequestReload();
  s_stub.Run(COP_GET_REALMS);
  Idle();
  EXPECT_EQ(Events(), "UPDATE_STATUS_DIALOG(,);");
  CGlueMgr::SetState(GLUE_IDLE);
  Idle();
  EXPECT_EQ(Events(), "SET_GLUE_SCREEN(realmlist,);");
  Idle();
  EXPECT_EQ(Events(), "") << "one reload per request";
  // No character selected, or not connected: entering the world does nothing.
  s_stub.connected = 1;
  CGlueMgr::EnterWorld();
  s_stub.characters = {Character(5, "Ann")};
  s_stub.connected  = 0;
  CharSelectUpdateList();
  CGlueMgr::EnterWorld();
  EXPECT_EQ(s_stub.Count("LoadingScreenEnable"), 0u);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE);
  // A character GUID of 0 is not deleted.
  CGlueMgr::DeleteCharacter(0);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE);
}

TEST_F(CGlueMgrTest, TheDialogButtonByState) {
  struct Case {
    uint32_t    state;
    uint32_t    after;
    const char* call;
    const char* events;
  };
  const Case cases[] = {
    {GLUE_IDLE, GLUE_IDLE, "ClearPendingCallback", ""},
    {GLUE_CONNECTING, GLUE_IDLE, "Cancel", ""},
    {GLUE_GET_CHARACTERS, GLUE_IDLE, "Cancel", "SET_GLUE_SCREEN(login,);"},
    {GLUE_CREATE_CHARACTER, GLUE_IDLE, "Cancel", ""},
    {GLUE_DELETE_CHARACTER, GLUE_IDLE, "Cancel", ""},
    {GLUE_ENTER_WORLD, GLUE_IDLE, "Cancel", ""},
    {GLUE_WORLD_MESSAGE, GLUE_GET_CHARACTERS, "GetCharacters", "OPEN_STATUS_DIALOG(CANCEL,Characters...);"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    s_stub.calls.clear();
    Events();
    CGlueMgr::SetState(c.state);
    CGlueMgr::StatusDialogClick();
    EXPECT_EQ(CGlueMgr::GetState(), c.after);
    EXPECT_EQ(s_stub.Count(c.call), 1u);
    EXPECT_EQ(Events(), c.events);
  }
  // Back from the world with a message: the dialog opens on every idle, and the list is not
  // fetched meanwhile.
  CGlueMgr::SetState(GLUE_WORLD_MESSAGE);
  s_stub.Finish(COP_LOGIN_CHARACTER, CHAR_LOGIN_NO_WORLD, 0, "down");
  Idle();
  Idle();
  EXPECT_EQ(Events(), "OPEN_STATUS_DIALOG(OKAY,down);OPEN_STATUS_DIALOG(OKAY,down);");
  s_stub.calls.clear();
  CGlueMgr::GetCharacterList();
  EXPECT_EQ(s_stub.Count("GetCharacters"), 0u);
}

TEST_F(CGlueMgrTest, EnteringTheWorld) {
  s_stub.characters = {Character(5, "Ann"), Character(6, "Bob")};
  s_stub.connected  = 1;
  s_stub.address    = "127.0.0.1:9090";
  CharSelectUpdateList();
  CharSelectSelect(1);
  CGlueMgr::EnterWorld();
  EXPECT_EQ(s_stub.Count("LoadingScreenEnable"), 1u);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_ENTER_WORLD);
  uint32_t last = 0;
  char     realm[64] = "";
  EXPECT_TRUE(YRegLoadValue(GLUE_REG_KEY, "LastCharacter", 0, &last));
  EXPECT_EQ(last, 1u);
  EXPECT_TRUE(YRegLoadString(GLUE_REG_KEY, "LastRealm", 0, realm, sizeof realm));
  EXPECT_STREQ(realm, "127.0.0.1:9090");
  // Waits for the loading screen, then takes the interface down before the world starts.
  s_stub.loading = false;
  Idle();
  EXPECT_FALSE(CGlueMgr::IsSuspended());
  s_stub.loading = true;
  s_stub.busy    = true;
  Idle();
  EXPECT_TRUE(CGlueMgr::IsSuspended());
  EXPECT_EQ(s_stub.Count("EnterWorld(1,10)"), 1u);
  // The character logs in only once the world's files are read.
  Idle();
  EXPECT_EQ(s_stub.Count("LoginCharacter(6)"), 0u);
  s_stub.busy = false;
  Idle();
  EXPECT_EQ(s_stub.Count("LoginCharacter(6)"), 1u);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE);
  EXPECT_EQ(s_stub.Count("EnterWorld(1,10)"), 1u);
  // Leaving the world builds the interface again.
  CGlueMgr::EnterGlue();
  EXPECT_FALSE(CGlueMgr::IsSuspended());
}

TEST_F(CGlueMgrTest, LostConnections) {
  REALM_INFO realm{};
  snprintf(realm.name, sizeof realm.name, "%s", "Other");
  // A wanted realm change: the dialog opens only once the old connection has closed.
  s_stub.connected = 1;
  Events();
  CGlueMgr::ChangeRealm(&realm);
  EXPECT_EQ(s_stub.Count("DisconnectFromServer"), 1u);
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(CGlueMgr::HandleDisconnect(nullptr), 1);
  EXPECT_EQ(Events(), "OPEN_STATUS_DIALOG(CANCEL,);");
  EXPECT_EQ(s_stub.Count("Connect"), 1u);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_CONNECTING);
  EXPECT_EQ(s_stub.Count("LeaveWorld(010)"), 0u);

  struct Case {
    uint32_t    state;
    int         done, ok;
    bool        current;
    const char* events;
  };
  const Case cases[] = {
    {GLUE_CONNECTING, 1, 0, true, "OPEN_STATUS_DIALOG(OKAY,lost);"},
    {GLUE_CONNECTING, 0, 0, true, "DISCONNECTED_FROM_SERVER(,);"},
    {GLUE_CONNECTING, 1, 1, true, "DISCONNECTED_FROM_SERVER(,);"},
    {GLUE_GET_CHARACTERS, 1, 0, true, "DISCONNECTED_FROM_SERVER(,);"},
    {GLUE_IDLE, 1, 0, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    s_stub.calls.clear();
    s_stub.current = c.current;
    s_stub.operation = COP_CONNECT, s_stub.status = RESPONSE_FAILED_TO_CONNECT;
    s_stub.done = c.done, s_stub.result = c.ok, s_stub.text = "lost";
    CGlueMgr::SetState(c.state);
    EXPECT_EQ(CGlueMgr::HandleDisconnect(nullptr), 1);
    EXPECT_EQ(Events(), c.events);
    EXPECT_EQ(s_stub.Count("LeaveWorld(010)"), c.current ? 1u : 0u);
    EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE);
  }
  // A lost connection while in the world brings the interface back.
  s_stub.current = true;
  CGlueMgr::Suspend();
  CGlueMgr::HandleDisconnect(nullptr);
  EXPECT_FALSE(CGlueMgr::IsSuspended());
  EXPECT_EQ(Events(), "DISCONNECTED_FROM_SERVER(,);");
}

TEST_F(CGlueMgrTest, QueueEstimate) {
  CGlueMgr::UpdateQueuePosition(100);
  s_clock = 11000;
  CGlueMgr::UpdateQueuePosition(90);
  EXPECT_EQ(CGlueMgr::GetQueueEstimate(), 0) << "two samples give no estimate";
  char text[512];
  CGlueMgr::BuildQueueText("Position 90", AUTH_WAIT_QUEUE, 11000, text, sizeof text);
  EXPECT_STREQ(text, "Position 90") << "no estimate: the status text alone";
  // 100, 90, 80 over 20 s: (21000 - 1000) / (80 - 100) = -1000 ms a place, 80 places left.
  s_clock = 21000;
  CGlueMgr::UpdateQueuePosition(80);
  EXPECT_EQ(CGlueMgr::GetQueueEstimate(), 80000);
  CGlueMgr::BuildQueueText("Position 80", AUTH_WAIT_QUEUE, 21000, text, sizeof text);
  EXPECT_STREQ(text, "Position 80\nAbout 1 min");
  CGlueMgr::BuildQueueText("Position 80", AUTH_WAIT_QUEUE, 61000, text, sizeof text);
  EXPECT_STREQ(text, "Position 80\nUnder a minute");
  CGlueMgr::BuildQueueText("Position 80", AUTH_WAIT_QUEUE, 200000, text, sizeof text);
  EXPECT_STREQ(text, "Position 80\nUnder a minute") << "past the estimate";
  CGlueMgr::BuildQueueText("Connecting", CSTATUS_CONNECTING, 21000, text, sizeof text);
  EXPECT_STREQ(text, "Connecting") << "only the queue status gets a time line";
  // The same position again keeps the samples and refreshes the newest time: the oldest is still
  // (100, 1000 ms), so (25000 - 1000) / -20 = -1200 ms a place (a shifted history would give -1400).
  s_clock = 25000;
  CGlueMgr::UpdateQueuePosition(80);
  EXPECT_EQ(CGlueMgr::GetQueueTime(), 25000u);
  EXPECT_EQ(CGlueMgr::GetQueueEstimate(), 96000);
  // The dialog shows it while the login waits in the queue.
  CGlueMgr::DefaultServerLogin();
  Events();
  s_stub.Run(COP_WAIT_QUEUE, AUTH_WAIT_QUEUE, "Position 80");
  Idle();
  EXPECT_EQ(Events(), "UPDATE_STATUS_DIALOG(Position 80\nAbout 1 min,);");
  // A script format that does not take one integer is shown as it stands.
  FrameScript_ExecuteString("QUEUE_TIME_LEFT = 'About %s min'", "test");
  CGlueMgr::BuildQueueText("P", AUTH_WAIT_QUEUE, 21000, text, sizeof text);
  EXPECT_STREQ(text, "P\nAbout %s min");
  // Connecting afresh forgets it all.
  CGlueMgr::ClearQueueEstimate();
  EXPECT_EQ(CGlueMgr::GetQueueEstimate(), 0);
  EXPECT_EQ(CGlueMgr::GetQueueTime(), 0u);
}

TEST_F(CGlueMgrTest, QueueEstimateStaysInRange) {
  struct Case {
    int32_t  positions[3];
    uint32_t times[3];
    int32_t  estimate;
  };
  const Case cases[] = {
    // Two billion milliseconds a place for two billion places: clamped, never wrapped.
    {{INT32_MAX, INT32_MAX - 1, INT32_MAX - 2}, {1000, 2000, 4000001000u}, INT32_MAX},
    // A negative position is taken as 0: no places left.
    {{50, 40, -5}, {1000, 2000, 3000}, 0},
    // Moving back in the queue gives no estimate.
    {{10, 20, 30}, {1000, 2000, 3000}, 0},
  };
  for (const Case& c : cases) {
    CGlueMgr::ClearQueueEstimate();
    for (int i = 0; i < 3; ++i) {
      s_clock = c.times[i];
      CGlueMgr::UpdateQueuePosition(c.positions[i]);
    }
    EXPECT_EQ(CGlueMgr::GetQueueEstimate(), c.estimate) << c.positions[0];
  }
}

TEST_F(CGlueMgrTest, LocaleFromTheProfile) {
  struct Case {
    const char* profile;
    int32_t     locale, region;
  };
  const Case cases[] = {
    {"[Qor Config]\nLanguage=fr\nCountry=FR\nRegion=2\n", 6, 2},
    {"[Qor Config]\nLanguage=DE\nCountry=dexx\n", 7, 0},   // four characters kept, case ignored
    {"[Qor Config]\nLanguage=xx\nCountry=YY\n", 0, 0},
    {"[Qor Config]\nLanguage=ko\n", 0, 0},
    {nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile ? c.profile : "no file");
    if (c.profile)
      Write("Qor.ini", c.profile);
    else
      Remove("Qor.ini");
    CGlueMgr::LoadLocale();
    EXPECT_EQ(CGlueMgr::GetLocaleIndex(), c.locale);
    EXPECT_EQ(g_localeIndex, c.locale);
    EXPECT_EQ(CGlueMgr::GetRegion(), c.region);
  }
  g_localeIndex = 0;
}

// ---- against the loopback server ----------------------------------------------------------------------
std::vector<std::string> s_standinCalls;

// The real client services and test peer; the loading screen and the world entry are the test's.
class CGlueMgrLoopback : public GlueFixture {
protected:
  void SetUp() override {
    GlueFixture::SetUp();
    OsTimeSetMonotonicSource(nullptr);   // the network threads keep real time
    Write("Interface\\GlueXML\\GlueStrings.lua", "OKAY = 'Okay' CANCEL = 'Cancel' AUTH_WAIT_QUEUE = 'In queue: %d' "
          "AUTH_OK = 'Welcome' QUEUE_TIME_LEFT_SECONDS = 'Under a minute' CHAR_LIST_RETRIEVING = 'Characters...' REALM_LIST_IN_PROGRESS = 'Realms...'");
    CGlueMgr::Suspend();
    CGlueMgr::Resume();
    ConsoleCommandInitialize();
    CVarInitialize("Config.qtf");
    CVarRegister("realmName", "", 0, "friends AND family", nullptr, 0, false, nullptr);
    s_services = CGlueMgr::Services();
    CGlueMgr::SetServices(nullptr);
    s_services = CGlueMgr::Services();
    s_services.LoadingScreenEnable   = [] { s_stub.loading = true; };
    s_services.LoadingScreenIsActive = [] { return s_stub.loading; };
    s_services.EnterWorld            = [](int32_t map, const NQuillan::C3Vector& p) {
      s_standinCalls.push_back("ClientEnterWorld(" + std::to_string(map) + "," + std::to_string((int)p.x) + ")");
    };
    CGlueMgr::SetServices(&s_services);
    CGlueMgr::SetNetworkHooks(1);   // the services' calls of the glue, as its start-up installs them
    s_standinCalls.clear();

    m_account.name      = "player";
    m_account.sessionId = 0x01020304;
    m_account.key.assign(testpeer::KEY_BYTES, 0x5A);
    m_login.AddAccount(m_account);
    m_address = ProcessLoopback();
    uint16_t    game  = m_peer.Listen(testpeer::Service::Game, 0, m_address.c_str());
    std::string reply = m_address + ":" + std::to_string(game);
    m_peer.SetRedirectReply(testpeer::Bytes(reply.begin(), reply.end()));
    m_redirect = m_address + ":" + std::to_string(m_peer.Listen(testpeer::Service::Redirect, 0, m_address.c_str()));
    m_peer.SetBlob(testpeer::RealmList({{"Elsewhere", "127.253.253.253:1", 0}, {"Friends and Family", m_redirect, 7}}));
    m_peer.Listen(testpeer::Service::Blob, NETCLIENT_REALMLIST_PORT, m_address.c_str());
    testpeer::Bytes record = testpeer::SessionRecord(m_account);
    ClientServices::Initialize(record.data());
    if (!CVarLookup("realmList"))
      CVarRegister("realmList", "", 0, CLIENTSERVICES_REALMLIST_DEFAULT, nullptr, 0, false, nullptr);
    CVarLookup("realmList")->Set(m_address.c_str(), true, false, false);
  }
  void TearDown() override {
    ClientServices::Destroy();
    m_peer.Stop();
    CGlueMgr::SetNetworkHooks(0);
    ClientServices::ClearAccountName();
    CVarDestroy();
    ConsoleCommandDestroy();
    GlueFixture::TearDown();
  }
  // Runs the main thread's poll and the glue's idle until done() or the time is up.
  bool Pump(const std::function<bool()>& done, int timeoutMs = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end)
        return false;
      ClientServices::PollNetwork();
      Idle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  static bool Idle0() { return CGlueMgr::GetState() == GLUE_IDLE; }

  static inline CGLUESERVICES s_services;
  testpeer::Peer         m_peer;
  testpeer::LoginService m_login{m_peer};
  testpeer::Account      m_account;
  std::string            m_address, m_redirect;
};

TEST_F(CGlueMgrLoopback, LoginRealmsCharactersAndTheWorld) {
  // Three places in the queue, then in.
  m_login.SetAuthScript({testpeer::Writer().U8(27).U32(3).Get(), testpeer::Writer().U8(27).U32(2).Get(),
                         testpeer::Writer().U8(27).U32(1).Get(), {12}}, 200);
  testpeer::Character ann, bob;
  ann.guid = 0x100, ann.name = "Ann", ann.map = 1, ann.x = 42;
  bob.guid = 0x101, bob.name = "Bob";
  m_login.SetCharacters({ann, bob});
  Events();
  CGlueMgr::DefaultServerLogin();
  ASSERT_TRUE(Pump([] { return Idle0(); }));
  std::string events = Events();
  EXPECT_EQ(m_login.ProofsAccepted(), 1u) << "the server checked the proof";
  EXPECT_GT(CGlueMgr::GetQueueEstimate(), 0);
  // By the third place the queue has an estimate, and the dialog a time line.
  for (const char* part : {"UPDATE_STATUS_DIALOG(In queue: 3,);", "UPDATE_STATUS_DIALOG(In queue: 1\nUnder a minute,);",
                           "CLOSE_STATUS_DIALOG(,);UPDATE_SELECTED_CHARACTER(1,);SET_GLUE_SCREEN(charselect,);"})
    EXPECT_NE(events.find(part), std::string::npos) << part << " in " << events;
  // The realm list; the realm connected to is the one named in another letter case.
  CGlueMgr::GetRealmList();
  ASSERT_TRUE(Pump([] { return Idle0(); }));
  EXPECT_NE(Events().find("CLOSE_STATUS_DIALOG(,);OPEN_REALM_LIST(,);"), std::string::npos);
  EXPECT_EQ(Eval("GetNumRealms()"), "2");
  EXPECT_EQ(Eval("GetRealmInfo(2)"), "Friends and Family,7,1");
  EXPECT_EQ(Eval("GetRealmInfo(1)"), "Elsewhere,0,nil");
  EXPECT_EQ(Run("ChangeRealm(2)"), "") << "the realm connected to: nothing happens";
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_IDLE);
  // The character list.
  CGlueMgr::GetCharacterList();
  ASSERT_TRUE(Pump([] { return Idle0(); }));
  EXPECT_NE(Events().find("CHARACTER_LIST_UPDATE(,);"), std::string::npos);
  EXPECT_EQ(Eval("GetNumCharacters()"), "2");
  EXPECT_EQ(Eval("GetCharacterInfo(2)"), "Bob,,,1,nil,");
  // Entering the world: the world starts at the character's place before the server hears of it.
  CharSelectSelect(0);
  CGlueMgr::EnterWorld();
  ASSERT_TRUE(Pump([] { return Idle0(); }));
  EXPECT_EQ(s_standinCalls, (std::vector<std::string>{"ClientEnterWorld(1,42)"}));
  testpeer::Message login;
  ASSERT_TRUE(m_peer.WaitFor(61, 3000, &login));
  EXPECT_EQ(testpeer::Reader(login.body).U64(), 0x100u);
}

}  // namespace
