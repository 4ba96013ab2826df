// The session record: the shared block against the file, partial files, the forced terminator,
// the acknowledgement and the blocks that are not used.
#include "Client/ClientSession.h"

#include "Os/OSSystem.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Zeroing first gives each byte of the record a known value, padding included. strncpy leaves no
// terminator when a name fills its field.
CLIENTSESSION Session(const char* name, uint32_t id, uint8_t keyByte) {
  CLIENTSESSION s;
  memset(&s, 0, sizeof s);
  strncpy(s.m_accountName, name, sizeof s.m_accountName);
  s.m_sessionId = id;
  memset(s.m_sessionKey, keyByte, sizeof s.m_sessionKey);
  return s;
}

// A shared block of the test's own, removed with the object.
class SharedBlock {
public:
  SharedBlock(size_t size, const CLIENTSESSION* record) {
    // The process id keeps test programs running at the same time off each other's block. Within
    // one process the name is the same each time, so only one block may exist at once.
    m_name = "QorDataTest" + std::to_string(getpid());
    EXPECT_EQ(m_shm.Open(m_name.c_str(), (uint32_t)size, OS_SHMEM_CREATE), 0);
    if (record && m_shm.m_view)
      memcpy(m_shm.m_view, record, std::min(size, sizeof *record));
  }
  const char* Name() const { return m_name.c_str(); }
  const uint8_t* Bytes() const { return static_cast<const uint8_t*>(m_shm.m_view); }

private:
  OsSharedMemory m_shm;
  std::string    m_name;
};

// By default only the owner can read the file, which keeps the warning about readable files out of
// the other tests.
void WriteFile(const std::string& path, const void* bytes, size_t size, mode_t mode = 0600) {
  std::ofstream(path, std::ios::binary).write(static_cast<const char*>(bytes), (std::streamsize)size);
  chmod(path.c_str(), mode);
}

// What ClientInitialize does with the two sources.
void Load(const char* shmName, const std::string& file) {
  // The order counts: the file is read only while the id is still 0, and it is read over whatever
  // the block has left in the record.
  ClientSessionReadShared(shmName);
  if (ClientSessionGet().m_sessionId == 0)
    ClientSessionReadFile(file.c_str());
}

class ClientSessionTest : public ::testing::Test {
protected:
  // The session record outlives a test, and leftovers would decide the next one.
  ~ClientSessionTest() override { ClientSessionWipe(); }
  TempDir     dir;
  // Built from dir, so it has to be declared after it.
  std::string file = dir.File("qor.ses");
};

TEST_F(ClientSessionTest, TheSharedBlockWinsUnlessItsIdIsZero) {
  CLIENTSESSION fromFile = Session("fileuser", 7, 0xF1);
  WriteFile(file, &fromFile, sizeof fromFile);
  struct Row {
    const char* name;
    uint32_t    shmId;
    const char* account;
    uint8_t     key;
  } const rows[] = {{"shm id set", 5, "shmuser", 0xA5}, {"shm id 0", 0, "fileuser", 0xF1}};
  for (const Row& row : rows) {
    // Names and key bytes differ between the two sources, so each check tells which one was used.
    // An id of 0 loses to the file, but the block is still consumed.
    CLIENTSESSION shared = Session("shmuser", row.shmId, 0xA5);
    SharedBlock   block(256, &shared);
    Load(block.Name(), file);
    EXPECT_STREQ(ClientSessionGet().m_accountName, row.account) << row.name;
    EXPECT_EQ(ClientSessionGet().m_sessionKey[39], row.key) << row.name;
    // The block is consumed: its record zeroed, the acknowledgement byte set.
    for (size_t i = 0; i < SESSION_RECORD_BYTES; ++i)
      ASSERT_EQ(block.Bytes()[i], 0) << row.name << " byte " << i;
    EXPECT_EQ(block.Bytes()[SESSION_ACK_OFFSET], 1) << row.name;
  }
}

TEST_F(ClientSessionTest, AShortFileOverwritesOnlyWhatItHolds) {
  // Id 0 makes Load go on to the file, while the block's key bytes are already in the record.
  CLIENTSESSION shared = Session("shmuser", 0, 0xA5);
  SharedBlock   block(SESSION_SHM_MINBYTES, &shared);
  char          part[50];
  memset(part, 0, sizeof part);
  strcpy(part, "short");
  WriteFile(file, part, sizeof part);
  Load(block.Name(), file);
  EXPECT_STREQ(ClientSessionGet().m_accountName, "short");
  EXPECT_EQ(ClientSessionGet().m_sessionKey[0], 0xA5) << "bytes past the file's 50 keep the block's";
  // Neither source gave an id other than 0, so a session counts as valid without one.
  EXPECT_TRUE(ClientSessionValid());
}

TEST_F(ClientSessionTest, AnAccountNameEndsWithinItsField) {
  CLIENTSESSION full = Session("", 9, 1);
  // Fills the field to its last byte with no terminator. Reading has to force one in, which leaves
  // 63 of the 64 letters, and the id must come through unharmed.
  memset(full.m_accountName, 'a', sizeof full.m_accountName);
  SharedBlock block(256, &full);
  Load(block.Name(), file);
  EXPECT_EQ(strlen(ClientSessionGet().m_accountName), 63u);
  EXPECT_EQ(ClientSessionGet().m_sessionId, 9u);
}

TEST_F(ClientSessionTest, BlocksTooSmallAreIgnoredAndNothingMeansNoSession) {
  CLIENTSESSION shared = Session("shmuser", 5, 0xA5);
  {
    // At 100 bytes the block is under the accepted size and holds just the start of the record. No
    // file exists yet either, so nothing can supply a session.
    SharedBlock small(100, &shared);
    Load(small.Name(), file);
    EXPECT_FALSE(ClientSessionValid());
    EXPECT_EQ(small.Bytes()[0], 's') << "a block that is not used is left alone";
  }
  Load("QorDataNobody", file);
  EXPECT_FALSE(ClientSessionValid()) << "no block and no file";
  // The key is filled in here, so the missing name alone makes the session invalid.
  CLIENTSESSION empty = Session("", 0, 3);
  WriteFile(file, &empty, sizeof empty);
  Load("QorDataNobody", file);
  EXPECT_FALSE(ClientSessionValid()) << "an empty account name";
}

TEST_F(ClientSessionTest, AReadableFileIsWarnedAboutAndStillUsed) {
  CLIENTSESSION record = Session("open", 1, 2);
  // Mode 0644 lets group and others read the file, which brings the warning but no refusal.
  WriteFile(file, &record, sizeof record, 0644);
  testing::internal::CaptureStderr();
  Load("QorDataNobody", file);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("can be read by other users"), std::string::npos);
  EXPECT_STREQ(ClientSessionGet().m_accountName, "open");
  ClientSessionWipe();
  // Looks at the record's raw bytes after the wipe, so leftovers in any field, the key included,
  // would be found.
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&ClientSessionGet());
  for (size_t i = 0; i < SESSION_RECORD_BYTES; ++i)
    ASSERT_EQ(bytes[i], 0);
}

}  // namespace
