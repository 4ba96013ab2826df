// The test peer's account file and session writer: what the client reads as its session record
// and what the peer checks the proof against come from one fresh random key.
#include "Client/ClientSession.h"
#include "TestPeerLogin.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

mode_t Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(TestPeerLogin, SessionWriterMakesMatchingPrivateFiles) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(testpeer::WriteSession(dir.Path(), "player", 77, &error)) << error;
  EXPECT_EQ(Mode(dir.File("accounts.txt")), 0600u);
  EXPECT_EQ(Mode(dir.File("qor.ses")), 0600u);
  std::vector<testpeer::Account> accounts;
  ASSERT_TRUE(testpeer::ReadAccounts(dir.File("accounts.txt"), &accounts, &error)) << error;
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].name, "player");
  EXPECT_EQ(accounts[0].sessionId, 77u);
  ASSERT_EQ(accounts[0].key.size(), testpeer::KEY_BYTES);
  EXPECT_NE(accounts[0].key, testpeer::Bytes(testpeer::KEY_BYTES, 0));
  // The client's own reader takes the record as the peer wrote it.
  ASSERT_TRUE(ClientSessionReadFile(dir.File("qor.ses").c_str()));
  const CLIENTSESSION& session = ClientSessionGet();
  EXPECT_STREQ(session.m_accountName, "player");
  EXPECT_EQ(session.m_sessionId, 77u);
  EXPECT_EQ(0, memcmp(session.m_sessionKey, accounts[0].key.data(), testpeer::KEY_BYTES));
  ClientSessionWipe();
  // A second session has another key.
  ASSERT_TRUE(testpeer::WriteSession(dir.Path(), "player", 77, &error));
  std::vector<testpeer::Account> again;
  ASSERT_TRUE(testpeer::ReadAccounts(dir.File("accounts.txt"), &again, &error));
  EXPECT_NE(again[0].key, accounts[0].key);
}

TEST(TestPeerLogin, BadInputIsRefused) {
  TempDir dir;
  std::string error;
  EXPECT_FALSE(testpeer::WriteSession(dir.Path(), "", 1, &error));
  EXPECT_FALSE(testpeer::WriteSession(dir.Path(), "two words", 1, &error));
  EXPECT_FALSE(testpeer::WriteSession(dir.Path(), std::string(64, 'a'), 1, &error));
  std::ofstream(dir.File("bad.txt")) << "player 1 abcd\n";
  std::vector<testpeer::Account> accounts;
  EXPECT_FALSE(testpeer::ReadAccounts(dir.File("bad.txt"), &accounts, &error));
  EXPECT_NE(error.find(":1:"), std::string::npos) << error;
}

// The program as ./run.sh starts it: a port that another listener holds ends it loudly, and a
// start that binds everything says "ready" and ends with its standard input.
TEST(TestPeerProgram, APortInUseEndsItWithTheReason) {
  TempDir          dir;
  testpeer::Peer   holder;
  const char*      address = "127.0.0.1";
  uint16_t         taken   = holder.Listen(testpeer::Service::Game, 0, address);
  ASSERT_NE(taken, 0);
  std::string      port = std::to_string(taken);
  struct Row {
    std::string args;
    int         status;
    std::string output;   // in stdout, or in stderr when the status is not 0
  } rows[] = {
    {"--game " + port, 1,
     "qor-testpeer: cannot listen for the game service on 127.0.0.1:" + port +
         ": Address already in use (is another qor-testpeer or ./run.sh running?)"},
    {"--redirect " + port, 1, "cannot listen for the redirect service on 127.0.0.1:" + port},
    {"--realm " + port, 1, "cannot listen for the realm list on 127.0.0.1:" + port},
    {"--realm 0", 0, "\nready\n"},
  };
  for (const Row& row : rows) {
    std::string command = std::string(QOR_TESTPEER_TOOL) + " --bind " + address + " " + row.args + " </dev/null >" +
                          dir.File("out") + " 2>" + dir.File("err");
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << row.args;
    EXPECT_EQ(WEXITSTATUS(status), row.status) << row.args;
    std::string text = ReadFile(dir.File(row.status ? "err" : "out"));
    EXPECT_NE(text.find(row.output), std::string::npos) << row.args << ": " << text;
  }
}

}  // namespace
