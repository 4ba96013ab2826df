// The test peer's account file and session writer: what the client reads as its session record
// and what the peer checks the proof against come from one fresh random key.
#include "Client/ClientSession.h"
#include "TestPeerLogin.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <arpa/inet.h>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A client of the test's own making on the peer's game port: frames out, frames in.
class RawClient {
public:
  explicit RawClient(uint16_t port) : m_fd(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in to{};
    to.sin_family      = AF_INET;
    to.sin_port        = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{2, 0};
    setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    m_ok = connect(m_fd, (sockaddr*)&to, sizeof to) == 0;
  }
  ~RawClient() { close(m_fd); }
  bool Ok() const { return m_ok; }
  void Send(uint32_t id, const testpeer::Bytes& body) {
    testpeer::Bytes frame = testpeer::Frame(id, body);
    (void)!send(m_fd, frame.data(), frame.size(), MSG_NOSIGNAL);
  }
  // The body of the next message of that id (others are skipped); false after 2 s.
  bool Next(uint32_t id, testpeer::Bytes* body) {
    for (;;) {
      testpeer::Bytes message;
      while (m_in.Next(&message))
        if (message.size() >= 4 && testpeer::Reader(message).U32() == id) {
          body->assign(message.begin() + 4, message.end());
          return true;
        }
      uint8_t buffer[4096];
      ssize_t n = recv(m_fd, buffer, sizeof buffer, 0);
      if (n <= 0)
        return false;
      m_in.Feed(buffer, (size_t)n);
    }
  }
  // The result byte of the peer's answer to an authentication reply with this proof.
  int Authenticate(const testpeer::Bytes& proof) {
    Send(testpeer::AUTH_SESSION,
         testpeer::Writer().U32(testpeer::BUILD).U32(5).Str("player").U32(99).Raw(proof).Get());
    testpeer::Bytes answer;
    return Next(testpeer::AUTH_RESPONSE, &answer) && !answer.empty() ? answer[0] : -1;
  }

private:
  int                m_fd;
  bool               m_ok = false;
  testpeer::Deframer m_in;
};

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
    std::string command = std::string(TestToolPath()) + " --bind " + address + " " + row.args + " </dev/null >" +
                          dir.File("out") + " 2>" + dir.File("err");
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << row.args;
    EXPECT_EQ(WEXITSTATUS(status), row.status) << row.args;
    std::string text = ReadFile(dir.File(row.status ? "err" : "out"));
    EXPECT_NE(text.find(row.output), std::string::npos) << row.args << ": " << text;
  }
}

TEST(TestPeerLogin, AChallengeTakesALimitedNumberOfTries) {
  testpeer::Peer         peer;
  testpeer::LoginService login(peer);
  testpeer::Bytes        key(testpeer::KEY_BYTES, 0x5A);
  login.AddAccount({"player", 5, key});
  uint16_t port = peer.Listen(testpeer::Service::Game);
  ASSERT_NE(port, 0);
  RawClient guesser(port);
  ASSERT_TRUE(guesser.Ok());
  testpeer::Bytes challenge;
  ASSERT_TRUE(guesser.Next(testpeer::AUTH_CHALLENGE, &challenge));
  testpeer::Bytes good = testpeer::Proof("player", 99, 5, testpeer::Reader(challenge).U32(), key);
  testpeer::Bytes bad  = good;
  bad[19] ^= 1;
  for (uint32_t i = 0; i < testpeer::PROOF_TRIES; ++i)
    EXPECT_EQ(guesser.Authenticate(bad), testpeer::RESULT_AUTH_FAILED);
  EXPECT_EQ(guesser.Authenticate(good), testpeer::RESULT_AUTH_FAILED) << "past its tries the proof is not checked";
  EXPECT_EQ(login.ProofsAccepted(), 0u);
  EXPECT_EQ(login.ProofsRejected(), testpeer::PROOF_TRIES + 1);
  // A new session is a new challenge with tries of its own.
  RawClient client(port);
  ASSERT_TRUE(client.Next(testpeer::AUTH_CHALLENGE, &challenge));
  good = testpeer::Proof("player", 99, 5, testpeer::Reader(challenge).U32(), key);
  EXPECT_EQ(client.Authenticate(good), testpeer::RESULT_AUTH_OK);
  EXPECT_EQ(login.ProofsAccepted(), 1u);
  peer.Stop();
}

}  // namespace
