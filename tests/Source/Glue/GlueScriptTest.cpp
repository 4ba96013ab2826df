// The glue script functions as the scripts see them: results, usage errors, realms, the account
// name, disconnecting and the browser.
#include "Source/Glue/GlueTestSupport.h"

#include "Console/ConsoleVar.h"
#include "Os/OSSystem.h"

using namespace glue_test;

namespace {

// Calls the glue functions as script text and checks two things for each: the text that comes back
// through Eval and the service calls noted in s_stub. The fixture offers two realms, with the
// client on the first. The stub never changes its own connection flag or reports a loss, so the
// tests set the flag and call HandleDisconnect themselves. Browser requests end in s_urls instead
// of opening anything.
std::vector<std::string> s_urls;
int RecordUrl(const char* url) {
  s_urls.push_back(url);
  return 1;
}
// Any nonzero result stands for an open window.
int AWindow() { return 1; }

// Adds console variables and the realms Home and Away to the base fixture.
class GlueScriptTest : public GlueFixture {
protected:
  void SetUp() override {
    GlueFixture::SetUp();
    CVarInitialize("Config.qtf");
    CVarRegister("realmName", "", 0, "", nullptr, 0, false, nullptr);
    REALM_INFO a{}, b{};
    snprintf(a.name, sizeof a.name, "%s", "Home");
    snprintf(a.address, sizeof a.address, "%s", "127.0.0.1:9090");
    a.value = 3;
    snprintf(b.name, sizeof b.name, "%s", "Away");
    snprintf(b.address, sizeof b.address, "%s", "127.0.0.2:9090");
    s_stub.realms  = {a, b};
    s_stub.address = "127.0.0.1:9090";
    // The name differs from the listed "Home" in case on purpose: GetServerName returns it as set,
    // while GetRealmInfo(1) must still mark that realm as the current one.
    ClientServices::SetRealmName("home");
    s_urls.clear();
  }
  // The two hooks are process-wide function pointers, so they are put back before another test can
  // run into them.
  void TearDown() override {
    OsSetUrlSpawnProc(nullptr);
    OsSetActiveWindowProc(nullptr);
    CVarDestroy();
    GlueFixture::TearDown();
  }
};

TEST_F(GlueScriptTest, ResultsAndUsage) {
  struct Case {
    const char* call;
    const char* results;   // or "error: " and the text's start
  };
  // Bad arguments fall into three groups. A wrong type raises the usage text, ChangeRealm raises
  // its own error for an index outside the list, and GetRealmInfo answers nil,0,nil, also for
  // not-a-number (0/0) and for 1e300, which fits no integer type.
  const Case cases[] = {
    {"GetBuildInfo()", "Alpha,Assertions,5.3,3368,Dec 11 2003"},
    {"GetNumRealms()", "2"},
    {"GetRealmInfo(1)", "Home,3,1"},
    {"GetRealmInfo(2)", "Away,0,nil"},
    {"GetRealmInfo(0)", "nil,0,nil"},
    {"GetRealmInfo(3)", "nil,0,nil"},
    {"GetRealmInfo(0/0)", "nil,0,nil"},
    {"GetRealmInfo(1e300)", "nil,0,nil"},
    {"GetServerName()", "home"},
    {"GetLastAccountName()", ""},
    {"IsConnectedToServer()", "nil"},
    {"SetCurrentScreen()", "error: Usage: SetCurrentScreen(\"screen\")"},
    {"PlayGlueMusic()", "error: Usage: PlayGlueMusic(\"filename\")"},
    {"LaunchURL()", "error: Usage: LaunchURL(\"URL\")"},
    {"DefaultServerLogin('a')", "error: Usage: DefaultServerLogin(\"accountName\", \"password\")"},
    {"DefaultServerLogin(nil, 'b')", "error: Usage: DefaultServerLogin(\"accountName\", \"password\")"},
    {"GetRealmInfo('x')", "error: Usage: GetRealmInfo(index)"},
    {"ChangeRealm()", "error: Usage: ChangeRealm(index)"},
    {"ChangeRealm(3)", "error: Bad realm index in ChangeRealm"},
    {"ChangeRealm(0)", "error: Bad realm index in ChangeRealm"},
  };
  for (const Case& c : cases) {
    std::string got = Eval(c.call);
    if (!strncmp(c.results, "error: ", 7))
      EXPECT_NE(got.find(c.results + 7), std::string::npos) << c.call << " gave " << got;
    else
      EXPECT_EQ(got, c.results) << c.call;
  }
  EXPECT_TRUE(s_stub.calls.empty()) << "no checked-out call reached the services";
}

TEST_F(GlueScriptTest, RealmsAndConnections) {
  // The realm already connected to, by a case-differing address: nothing happens.
  s_stub.address   = "127.0.0.1:9090";
  // Connected with the first realm's address, so ChangeRealm(1) asks for what is already there.
  s_stub.connected = 1;
  Events();
  EXPECT_EQ(Eval("ChangeRealm(1)"), "");
  EXPECT_TRUE(s_stub.calls.empty());
  EXPECT_EQ(Events(), "");
  // Another realm while connected: the realm name changes and the old connection is closed.
  EXPECT_EQ(Eval("ChangeRealm(2)"), "");
  EXPECT_EQ(s_stub.Count("DisconnectFromServer"), 1u);
  EXPECT_EQ(Eval("GetServerName()"), "Away");
  // The stub's address is still that of the first realm, so the mark for the current realm follows
  // the realm name and not the connection.
  EXPECT_EQ(Eval("GetRealmInfo(2)"), "Away,0,1");
  // Delivers the loss that the recorded disconnect would have led to. Because the realm change
  // asked for it, it leads to a new connection and not to an error.
  CGlueMgr::HandleDisconnect(nullptr);
  EXPECT_EQ(s_stub.Count("Connect"), 1u) << "the wanted loss reconnects";
  // Ends the connection attempt just started, so that the next part begins from idle.
  CGlueMgr::SetState(GLUE_IDLE);
  // While disconnected it connects at once.
  s_stub.connected = 0;
  s_stub.address   = "";
  s_stub.calls.clear();
  EXPECT_EQ(Eval("ChangeRealm(1)"), "");
  EXPECT_EQ(s_stub.Count("Connect"), 1u);
  EXPECT_EQ(CGlueMgr::GetState(), (uint32_t)GLUE_CONNECTING);
  CGlueMgr::SetState(GLUE_IDLE);
  // Disconnecting while not connected leaves the request flag clear: the next loss is unwanted.
  s_stub.calls.clear();
  EXPECT_EQ(Eval("DisconnectFromServer()"), "");
  EXPECT_TRUE(s_stub.calls.empty());
  // Empties the event record before the unwanted loss, whose single event is compared exactly.
  Events();
  CGlueMgr::HandleDisconnect(nullptr);
  EXPECT_EQ(Events(), "DISCONNECTED_FROM_SERVER(,);");
  // Connected: the loss that follows is wanted and raises nothing.
  s_stub.connected = 1;
  EXPECT_EQ(Eval("DisconnectFromServer()"), "");
  EXPECT_EQ(s_stub.Count("DisconnectFromServer"), 1u);
  CGlueMgr::HandleDisconnect(nullptr);
  EXPECT_EQ(Events(), "");
  // Still connected as far as the stub goes, since its disconnect only notes the call.
  EXPECT_EQ(Eval("IsConnectedToServer()"), "1");
}

// Both typed arguments must be strings, yet neither is used: the name comes from the services'
// account and the password sent is empty. Each Finish sets an answer that the manager picks up in
// the Idle after it, so the pairs must keep this order.
TEST_F(GlueScriptTest, LoginUsesTheLauncherAccount) {
  EXPECT_EQ(Eval("DefaultServerLogin('typed', 'secret')"), "");
  EXPECT_STREQ(CGlueMgr::GetAccountName(), "player");
  EXPECT_EQ(s_stub.Count("Connect"), 1u);
  s_stub.Finish(COP_CONNECT, RESPONSE_CONNECTED, 1);
  Idle();
  EXPECT_EQ(s_stub.Count("Login(player,)"), 1u) << "the password typed is not passed on";
  s_stub.Finish(COP_AUTHENTICATE, AUTH_OK, 1);
  Idle();
  EXPECT_EQ(Eval("GetLastAccountName()"), "player");
}

TEST_F(GlueScriptTest, OnlyWebAddressesOpen) {
  OsSetUrlSpawnProc(RecordUrl);
  // Without a window nothing opens.
  EXPECT_EQ(Eval("LaunchURL('https://example.org/a')"), "");
  EXPECT_TRUE(s_urls.empty());
  // The window is present before the refused addresses are tried, so their refusal cannot be put
  // down to a missing window.
  OsSetActiveWindowProc(AWindow);
  EXPECT_EQ(Eval("LaunchURL('file:///etc/passwd')"), "");
  EXPECT_EQ(Eval("LaunchURL('javascript:alert(1)')"), "");
  EXPECT_TRUE(s_urls.empty());
  EXPECT_TRUE(component_test::Caught("URL refused: file:///etc/passwd"));
  EXPECT_EQ(Eval("LaunchURL('https://example.org/a%20b')"), "");
  EXPECT_EQ(Eval("LaunchAccountCreate()"), "");
  // The first address shows %20 turned into a space, the second comes from ACCOUNT_CREATE_URL in
  // the fixture's glue strings.
  EXPECT_EQ(s_urls, (std::vector<std::string>{"https://example.org/a b", "https://example.org/new"}));
}

TEST_F(GlueScriptTest, FunctionsLeaveWithTheInterface) {
  // One expression list gives four results in a single Eval. The script context itself outlives
  // Suspend, which is why the same text can be run in between.
  const char* names = "GetNumRealms == nil, EnterWorld == nil, GetCharacterInfo == nil, CreateCharacter == nil";
  EXPECT_EQ(Eval(names), "false,false,false,false");
  CGlueMgr::Suspend();
  EXPECT_EQ(Eval(names), "true,true,true,true");
  CGlueMgr::Resume();
  EXPECT_EQ(Eval(names), "false,false,false,false");
}

}  // namespace
