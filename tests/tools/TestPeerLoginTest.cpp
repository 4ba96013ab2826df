// The test peer's account file and session writer: what the client reads as its session record
// and what the peer checks the proof against come from one fresh random key.
#include "Client/ClientSession.h"
#include "TestPeerLogin.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sys/stat.h>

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

}  // namespace
