// The ten caches: their answer handlers against well-formed and hostile answers, their files
// (written by the test peer's fixture writer, in a working directory of the test's own), and the
// whole road through a connection to the test peer.
#include "../QorServices/ServicesFixture.h"

#include "Base/CDataStore.h"
#include "DB/DBClient/DBCaches.h"
#include "Os/OsFile.h"
#include "TestSupport.h"
#include "world/queries/Queries.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <dirent.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using testpeer::Bytes;

// Filled by Recorder and read by index in the tests. The fixtures empty it on construction, and a
// test that runs several steps clears it between them, so s_calls[0] is the call of the current
// step.
std::vector<std::pair<uint32_t, bool>> s_calls;   // (key, found)

void Recorder(uint32_t key, const uint64_t*, void*, bool found) { s_calls.push_back({key, found}); }

void NoSend(CDataStore*) {}
void NoSet(uint32_t, DBCACHEMSGHANDLER, void*) {}
void NoClear(uint32_t) {}
constexpr DBCACHESERVICES s_quiet = {NoSend, NoSet, NoClear};

// Runs one answer body through the cache dispatcher without a connection and passes back its
// result. In the tests below 1 means the body was well formed, even if it stored nothing, and 0
// means it was malformed. Finalize ends the writing and must come before the handler reads.
int Handle(uint32_t id, const Bytes& body) {
  CDataStore msg;
  msg.PutData(body.data(), (uint32_t)body.size());
  msg.Finalize();
  return DBCacheHandleMessage(nullptr, id, 0, &msg);
}

// Fills the first of the four names and leaves the other fields at the record's defaults, so tests
// can tell records apart by name alone.
testpeer::CreatureRecord Creature(const std::string& name) {
  testpeer::CreatureRecord r;
  r.names = {name, "", "", ""};
  return r;
}

testpeer::ItemRecord Item(const std::string& name) {
  testpeer::ItemRecord r;
  r.names = {name, "", "", ""};
  return r;
}

// The ten caches are globals that outlive a test. Without this a record or pending key from one
// test would be counted in the next.
void ClearAll() {
  g_creatureCache.Clear(), g_gameObjectCache.Clear(), g_itemStatsCache.Clear(), g_npcTextCache.Clear();
  g_nameCache.Clear(), g_guildInfoCache.Clear(), g_questCache.Clear(), g_pageTextCache.Clear();
  g_petNameCache.Clear(), g_petitionCache.Clear();
}

// Takes its own copy and drops the last byte, which leaves a body that is right up to its very
// end. The body must not be empty, since pop_back on an empty vector is undefined.
Bytes Short(Bytes b) {
  b.pop_back();
  return b;
}

// ---- answers ------------------------------------------------------------------------------------------
class DBCachesTest : public ::testing::Test {
protected:
  DBCachesTest() {
    s_calls.clear();
    DBCacheSetServices(&s_quiet);
    ClearAll();
  }
  // The caches are emptied while the quiet services are still installed, and the table is taken
  // away afterwards.
  ~DBCachesTest() override {
    ClearAll();
    DBCacheSetServices(nullptr);
  }
};

// Each row first makes key 7 pending in the cache that the message id belongs to, then delivers a
// bad body. The handler must return 0, call Recorder once with found false, and leave the ten
// caches empty.
TEST_F(DBCachesTest, HostileAnswersStoreNothingAndResolveThePendingKey) {
  testpeer::QuestRecord quest;
  // The first head field is the quest's id, so this answer is for key 7 like the other rows.
  quest.head[0] = 7;
  quest.title   = "Q";
  testpeer::PetitionRecord petition;
  petition.id = 7;
  // Key 7 followed by 300 letters and no zero byte, so a reader looking for the terminator meets
  // the end of the message first.
  Bytes noNul = testpeer::Writer().U32(7).Get();
  noNul.insert(noNul.end(), 300, 'x');   // a name that runs to the end
  // There are two kinds of bad body here. The short ones lack their last byte; the too-long ones
  // are complete, but carry a name of 256 (item), 48 (name) or 24 (guild) characters, which the
  // handler must refuse rather than cut.
  struct Row {
    const char* what;
    uint32_t    id;
    Bytes       body;
  } rows[] = {
      {"creature short", 97, Short(testpeer::Found(7, testpeer::CreatureBytes(Creature("Wolf"))))},
      {"creature name without NUL", 97, noNul},
      {"game object short", 95, Short(testpeer::Found(7, testpeer::GameObjectBytes({})))},
      {"item short", 88, Short(testpeer::Found(7, testpeer::ItemBytes(Item("Axe"))))},
      {"item name too long", 88, testpeer::Found(7, testpeer::ItemBytes(Item(std::string(256, 'a'))))},
      {"NPC text short", 377, Short(testpeer::Found(7, testpeer::NpcTextBytes("hi", 1)))},
      {"page short", 91, Short(testpeer::Found(7, testpeer::PageTextBytes("p", 1)))},
      {"name short", 81, Short(testpeer::NameAnswer(7, "Ann"))},
      {"name too long", 81, testpeer::NameAnswer(7, std::string(48, 'n'))},
      {"guild short", 85, Short(testpeer::GuildBytes(7, "G", {1, 1, 1, 1, 1}))},
      {"guild name too long", 85, testpeer::GuildBytes(7, std::string(24, 'g'), {1, 1, 1, 1, 1})},
      {"quest short", 93, Short(testpeer::QuestBytes(quest))},
      {"pet name short", 83, Short(testpeer::PetNameBytes(7, "Rex", 1))},
      {"petition short", 440, Short(testpeer::PetitionBytes(petition))},
  };
  // Passed as the asker's GUID together with a callback, which is how a test makes a key pending.
  // Plain lookups pass null for both.
  uint64_t guid = 1;
  for (const Row& row : rows) {
    s_calls.clear();
    // There is no default case. A new row whose id is not listed here would leave no key pending,
    // and the size check below would then stop the test.
    switch (row.id) {
      case 97:  g_creatureCache.GetRecord(7, &guid, Recorder, nullptr); break;
      case 95:  g_gameObjectCache.GetRecord(7, &guid, Recorder, nullptr); break;
      case 88:  g_itemStatsCache.GetRecord(7, &guid, Recorder, nullptr); break;
      case 377: g_npcTextCache.GetRecord(7, &guid, Recorder, nullptr); break;
      case 91:  g_pageTextCache.GetRecord(7, &guid, Recorder, nullptr); break;
      case 81:  g_nameCache.GetRecord(7, &guid, Recorder, nullptr); break;
      case 85:  g_guildInfoCache.GetRecord(7, &guid, Recorder, nullptr); break;
      case 93:  g_questCache.GetRecord(7, &guid, Recorder, nullptr); break;
      case 83:  g_petNameCache.GetRecord(7, &guid, Recorder, nullptr); break;
      case 440: g_petitionCache.GetRecord(7, &guid, Recorder, nullptr); break;
    }
    EXPECT_EQ(Handle(row.id, row.body), 0) << row.what;
    // This must be a fatal check, because the next line reads s_calls[0].
    ASSERT_EQ(s_calls.size(), 1u) << row.what << ": the pending key is resolved";
    EXPECT_FALSE(s_calls[0].second) << row.what;
    // The sum covers the ten caches, so a record put into the wrong cache is caught too. The
    // caches are not cleared between rows, so a record stored by one row also fails the rows after
    // it.
    EXPECT_EQ(g_creatureCache.EntryCount() + g_gameObjectCache.EntryCount() + g_itemStatsCache.EntryCount() +
                  g_npcTextCache.EntryCount() + g_pageTextCache.EntryCount() + g_nameCache.EntryCount() +
                  g_guildInfoCache.EntryCount() + g_questCache.EntryCount() + g_petNameCache.EntryCount() +
                  g_petitionCache.EntryCount(),
              0u)
        << row.what << ": nothing stored";
  }
}

// A bad answer must not damage what is already there. The short "New" for key 3 returns 0 and the
// lookup still gives "Old".
TEST_F(DBCachesTest, AMalformedAnswerKeepsAValidRecordAndEarlierCountedAnswers) {
  ASSERT_EQ(Handle(88, testpeer::Found(3, testpeer::ItemBytes(Item("Old")))), 1);
  EXPECT_EQ(Handle(88, Short(testpeer::Found(3, testpeer::ItemBytes(Item("New"))))), 0);
  ASSERT_NE(g_itemStatsCache.GetRecord(3, nullptr, nullptr, nullptr), nullptr);
  EXPECT_STREQ(g_itemStatsCache.GetRecord(3, nullptr, nullptr, nullptr)->GetName(), "Old");
  // The count says 255 but two answers follow. The handler stores 1 and 2 as it reads them and
  // fails when the third is missing, so the result is 0 although both records stay.
  Bytes two = testpeer::Counted({testpeer::Found(1, testpeer::ItemBytes(Item("One"))),
                                 testpeer::Found(2, testpeer::ItemBytes(Item("Two")))}, 255);
  EXPECT_EQ(Handle(89, two), 0) << "255 answers announced, two given";
  EXPECT_NE(g_itemStatsCache.GetRecord(1, nullptr, nullptr, nullptr), nullptr);
  EXPECT_NE(g_itemStatsCache.GetRecord(2, nullptr, nullptr, nullptr), nullptr);
}

// These answers are well formed, so the handlers return 1, yet they must neither store a record
// nor touch a pending key.
TEST_F(DBCachesTest, KeyZeroAndPetitionIdsThatNameNothingChangeNothing) {
  uint64_t guid = 1;
  EXPECT_EQ(Handle(97, testpeer::Found(0, testpeer::CreatureBytes(Creature("Ghost")))), 1);
  EXPECT_EQ(Handle(81, testpeer::NameAnswer(0, "Nobody")), 1);
  EXPECT_EQ(g_creatureCache.EntryCount() + g_nameCache.EntryCount(), 0u);
  g_petitionCache.GetRecord(5, &guid, Recorder, nullptr);
  // A petition answer with a negative id means that the positive id was not found. Zero names no
  // petition, and INT32_MIN has no positive counterpart in 32 bits, so negating it would overflow.
  // Neither may resolve the pending key 5.
  for (int32_t id : {0, INT32_MIN}) {
    testpeer::PetitionRecord p;
    p.id = id;
    EXPECT_EQ(Handle(440, testpeer::PetitionBytes(p)), 1) << id;
  }
  EXPECT_TRUE(s_calls.empty());
  // Entry finds a pending entry as well, whereas GetRecord gives null until a record has arrived.
  // This shows that key 5 is still waiting.
  EXPECT_NE(g_petitionCache.Entry(5), nullptr);
  testpeer::PetitionRecord missing;
  // Negated, -5 gives 5, the pending key, so its callback now runs with found false.
  missing.id = -5;
  EXPECT_EQ(Handle(440, testpeer::PetitionBytes(missing)), 1);
  ASSERT_EQ(s_calls.size(), 1u);
  EXPECT_EQ(s_calls[0], std::make_pair(5u, false));
}

// Four caches get an answer of full length whose name or title is empty. The message is accepted
// with 1, but the callback must say not found. The quest's title is left at its default for this.
TEST_F(DBCachesTest, OwnHandlersTellNotFoundByAnEmptyText) {
  uint64_t guid = 1;
  g_nameCache.GetRecord(0x11, &guid, Recorder, nullptr);
  g_guildInfoCache.GetRecord(0x12, &guid, Recorder, nullptr);
  g_petNameCache.GetRecord(0x13, &guid, Recorder, nullptr);
  testpeer::QuestRecord q;
  q.head[0] = 0x14;
  g_questCache.GetRecord(0x14, &guid, Recorder, nullptr);
  EXPECT_EQ(Handle(81, testpeer::NameAnswer(0x11, "")), 1);
  EXPECT_EQ(Handle(85, testpeer::GuildBytes(0x12, "", {1, 1, 1, 1, 1})), 1);
  EXPECT_EQ(Handle(83, testpeer::PetNameBytes(0x13, "", 0)), 1);
  EXPECT_EQ(Handle(93, testpeer::QuestBytes(q)), 1);
  ASSERT_EQ(s_calls.size(), 4u);
  for (auto [key, found] : s_calls)
    EXPECT_FALSE(found) << key;
  // A name of a GUID whose top bits are 1001 is stored but never saved.
  uint64_t ghost = 0x9000000100000002ull;
  // The three trailing values differ so that a mix-up shows: m_gender must be 1, the middle one.
  EXPECT_EQ(Handle(81, testpeer::NameAnswer(ghost, "Ghost", 2, 1, 3)), 1);
  ASSERT_NE(g_nameCache.Entry(ghost), nullptr);
  EXPECT_EQ(g_nameCache.Entry(ghost)->m_noSave, 1);
  EXPECT_EQ(g_nameCache.Entry(ghost)->m_record.m_gender, 1u);
  // This GUID differs from the ghost's in the top bit alone (first hex digit 1 instead of 9). The
  // cache must therefore compare the full 64 bits, and m_noSave must stay 0 here.
  EXPECT_EQ(Handle(81, testpeer::NameAnswer(0x1000000100000002ull, "Kept")), 1);
  EXPECT_EQ(g_nameCache.Entry(0x1000000100000002ull)->m_noSave, 0);
}

// ---- files -----------------------------------------------------------------------------------------------
class DBCacheFilesTest : public DBCachesTest {
protected:
  // The caches use paths relative to the working directory, so the test moves into its temporary
  // directory and makes QDB there. The old directory is noted first because the destructor has to
  // return to it.
  DBCacheFilesTest() {
    char cwd[4096];
    EXPECT_NE(getcwd(cwd, sizeof cwd), nullptr);
    m_cwd = cwd;
    EXPECT_EQ(chdir(m_dir.Path().c_str()), 0);
    mkdir("QDB", 0755);
  }
  // Turns off a write failure that a test may have left armed, since that setting would reach
  // later tests. The directory is left here because m_dir is destroyed after this body has run.
  ~DBCacheFilesTest() override {
    DBCacheFileFailWrite(0);
    EXPECT_EQ(chdir(m_cwd.c_str()), 0);
  }
  static Bytes File(const std::string& name) {
    std::string s = ReadFile("QDB/" + name);
    return Bytes(s.begin(), s.end());
  }
  // The assertion returns from Put alone. The calling test is marked as failed but goes on.
  static void Put(const std::string& name, const Bytes& bytes) { ASSERT_TRUE(testpeer::WriteBytes("QDB/" + name, bytes)); }
  // The keys of a file's entries, in order (4-byte keys).
  static std::vector<uint32_t> Keys(const Bytes& file) {
    std::vector<uint32_t> keys;
    // Entries begin after the 16-byte header.
    testpeer::Reader      r(file, 16);
    for (;;) {
      // An entry is a 4-byte key, a 4-byte size and then that many bytes. Key 0 is the end marker.
      // The Ok check also ends the loop when the file stops without a marker, so a cut file cannot
      // keep it running.
      uint32_t key = r.U32(), size = r.U32();
      if (!r.Ok() || !key)
        break;
      keys.push_back(key);
      for (uint32_t i = 0; i < size; ++i)
        r.U8();
    }
    return keys;
  }

  TempDir       m_dir;
  std::string   m_cwd;
  // A cache of the test's own, separate from g_creatureCache. Nothing is read from disk until a
  // test calls Load.
  CREATURECACHE m_creatures{DBCacheTag("QMOB"), "creaturecache.qdb", 96, true, true};
};

TEST_F(DBCacheFilesTest, NoFileStartsEmptyAndAnEmptyCacheWritesHeaderAndEndMarker) {
  m_creatures.Load();
  EXPECT_EQ(m_creatures.EntryCount(), 0u);
  ASSERT_TRUE(m_creatures.Save());
  Bytes want = {0x42, 0x4F, 0x4D, 0x51, 0x28, 0x0D, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
  // The header's 16 bytes are followed by 8 zero bytes, a key of 0 and a size of 0, which mark the
  // end: 16 + 8 = 24.
  want.resize(24, 0);
  EXPECT_EQ(File("creaturecache.qdb"), want);
  EXPECT_FALSE(OsCheckFile("QDB/creaturecache.qdb.tmp"));
}

// The first row matches the cache in its four header fields and loads its entry. Each later row
// changes one field, so every field is shown to be checked on its own.
TEST_F(DBCacheFilesTest, AFileOfAnotherBuildSizeOrVersionLoadsNothingAndIsReplaced) {
  std::vector<testpeer::QdbEntry> entries = {{5, testpeer::CreatureBytes(Creature("Wolf"))}};
  struct Row {
    const char* tag;
    uint32_t    build, size, version;
    bool        loads;
  } rows[] = {{"QMOB", 3368, 32, 1, true},  {"QMOB", 3367, 32, 1, false}, {"QMOB", 3368, 33, 1, false},
              {"QMOB", 3368, 32, 2, false}, {"QGOB", 3368, 32, 1, false}};
  for (const Row& row : rows) {
    // Needed because the first row leaves a record behind, which would otherwise be counted in the
    // rows that must load nothing.
    m_creatures.Clear();
    Put("creaturecache.qdb", testpeer::QdbFile(row.tag, row.build, row.size, row.version, entries));
    m_creatures.Load();
    EXPECT_EQ(m_creatures.EntryCount(), row.loads ? 1u : 0u) << row.tag << " " << row.build << " " << row.size;
  }
  // The last row loaded nothing, so the cache is empty and the save puts a file without entries
  // over the one with the wrong tag.
  ASSERT_TRUE(m_creatures.Save());
  EXPECT_EQ(File("creaturecache.qdb"), testpeer::QdbFile("QMOB", 3368, 32, 1, {})) << "replaced at exit";
}

// Loading is all or nothing: damage in a later entry also discards the sound entries before it, so
// the count is 0 and not 1. Key 0 is no damage but the end of the file, so in the first row
// entries 1 and 2 stay and 3 is not reached.
TEST_F(DBCacheFilesTest, DamagedFilesLoadNothingAndKeyZeroEndsTheLoad) {
  Bytes                           wolf = testpeer::CreatureBytes(Creature("Wolf"));
  std::vector<testpeer::QdbEntry> five;
  for (uint32_t key = 1; key <= 5; ++key)
    five.push_back({key, wolf});
  // Built without an end marker, so that taking off 3 bytes cuts into the fifth record and not
  // into the marker.
  Bytes cut = testpeer::QdbFile("QMOB", 3368, 32, 1, five, false, false);
  cut.resize(cut.size() - 3);
  // One byte more than the record uses. The entry's size covers it, so reading the record ends one
  // byte before the entry does.
  Bytes padded = wolf;
  padded.push_back(0);
  struct Row {
    const char* what;
    Bytes       file;
    uint32_t    entries;
  } rows[] = {
      {"key 0 with a size", testpeer::QdbFile("QMOB", 3368, 32, 1, {{1, wolf}, {2, wolf}, {0, wolf}, {3, wolf}}), 2},
      {"cut in its fifth entry", cut, 0},
      {"an entry of 2049 bytes", testpeer::QdbFile("QMOB", 3368, 32, 1, {{1, wolf}, {2, Bytes(2049, 1)}}), 0},
      {"a record short of its size", testpeer::QdbFile("QMOB", 3368, 32, 1, {{1, wolf}, {2, padded}}), 0},
      {"a record longer than its size", testpeer::QdbFile("QMOB", 3368, 32, 1, {{1, wolf}, {2, wolf, 5}}), 0},
      {"a short header", Bytes(10, 0x51), 0},
  };
  // The row with 2049 bytes is one past the 2048 limit for a record. The row with the extra 5
  // states a size of 5 for a longer record, so reading it runs past the entry's end.
  for (const Row& row : rows) {
    m_creatures.Clear();
    Put("creaturecache.qdb", row.file);
    m_creatures.Load();
    EXPECT_EQ(m_creatures.EntryCount(), row.entries) << row.what;
  }
}

// Keys 3, 1 and 2 are stored in that order and must be saved in that order, not sorted. Key 4 is
// pending and has no record, and key 5 is marked as not to be saved, so both are absent.
TEST_F(DBCacheFilesTest, SavedEntriesAreTheValidOnesInCreationOrder) {
  uint64_t guid = 1;
  for (int32_t key : {3, 1, 2})
    m_creatures.StoreRecord(CreatureStats_C(), key);
  m_creatures.GetRecord(4, &guid, Recorder, nullptr);   // pending
  m_creatures.StoreRecord(CreatureStats_C(), 5);
  m_creatures.SetNoSave(5);
  ASSERT_TRUE(m_creatures.Save());
  EXPECT_EQ(Keys(File("creaturecache.qdb")), (std::vector<uint32_t>{3, 1, 2}));

  QUESTCACHE quests(DBCacheTag("QQST"), "questcache.qdb", 92, false, true);
  QuestCache small, large;
  // The two texts take 2000 bytes, and the record's other fields bring it over 2048. Such an entry
  // would make the whole file fail to load, so the save has to skip it and still succeed with key
  // 9.
  memset(large.m_textA, 'a', 1000);
  memset(large.m_textB, 'b', 1000);
  quests.StoreRecord(large, 8);
  quests.StoreRecord(small, 9);
  ASSERT_TRUE(quests.Save());
  EXPECT_EQ(Keys(File("questcache.qdb")), std::vector<uint32_t>{9}) << "a record over 2048 bytes is left out";
  quests.Clear();
  quests.Load();
  EXPECT_EQ(quests.EntryCount(), 1u);
}

// Record 2 is added after the first save, so a failed save that still replaced the file would show
// as a change in its bytes.
TEST_F(DBCacheFilesTest, AFailedSaveKeepsThePreviousFile) {
  m_creatures.StoreRecord(CreatureStats_C(), 1);
  ASSERT_TRUE(m_creatures.Save());
  Bytes before = File("creaturecache.qdb");
  m_creatures.StoreRecord(CreatureStats_C(), 2);
  // Makes the first, second, third and fourth write fail in turn, so the save breaks off at
  // different points. The result must be the same at each: false, the old file untouched and no
  // temporary file left.
  for (uint32_t nth : {1u, 2u, 3u, 4u}) {
    DBCacheFileFailWrite(nth);
    EXPECT_FALSE(m_creatures.Save()) << nth;
    EXPECT_EQ(File("creaturecache.qdb"), before) << nth;
    EXPECT_FALSE(OsCheckFile("QDB/creaturecache.qdb.tmp")) << nth;
  }
  // A temporary file that cannot be made (a directory in its place).
  ASSERT_EQ(mkdir("QDB/creaturecache.qdb.tmp", 0755), 0);
  EXPECT_FALSE(m_creatures.Save());
  EXPECT_EQ(File("creaturecache.qdb"), before);
  rmdir("QDB/creaturecache.qdb.tmp");
  // The last armed failure is not reset by hand, so this also shows that a failure is used up once
  // it has struck.
  ASSERT_TRUE(m_creatures.Save());
  EXPECT_EQ(Keys(File("creaturecache.qdb")), (std::vector<uint32_t>{1, 2}));
}

// A file that already holds the saved bytes stays in place (same inode); any other file, one
// that differs past the first 64 KiB buffer included, is replaced by the saved bytes.
TEST_F(DBCacheFilesTest, ASaveReplacesOnlyAFileThatDiffers) {
  // Enough records to make the file longer than two 64 KiB buffers, which the size check below
  // confirms. A comparison that stopped after the first buffer would miss the late change.
  for (int32_t key = 1; key <= 6000; ++key)
    m_creatures.StoreRecord(CreatureStats_C(), key);
  ASSERT_TRUE(m_creatures.Save());
  const Bytes saved = File("creaturecache.qdb");
  ASSERT_GT(saved.size(), 2u * 64 * 1024);
  // Gives 0 when the file is missing. Two files that exist at the same time on one file system
  // cannot share an inode number, so a new file moved over the old one shows a different number.
  auto inode = [] {
    struct stat st = {};
    return stat("QDB/creaturecache.qdb", &st) == 0 ? st.st_ino : 0;
  };
  Bytes longer = saved, shorter = saved, late = saved, early = saved;
  longer.push_back(0);
  shorter.pop_back();
  // The last 8 bytes are the end marker, so the byte at size - 9 is the last byte of the last
  // record.
  late[saved.size() - 9] ^= 1;
  // Byte 20 follows the 16-byte header and the 4-byte key, so this changes the first entry's size
  // field.
  early[20] ^= 1;
  struct Row {
    const char* what;
    Bytes       before;
    bool        kept;
  } rows[] = {{"the same bytes", saved, true},      {"one byte more", longer, false},
              {"one byte less", shorter, false},   {"a byte changed in the last buffer", late, false},
              {"a byte changed in the first", early, false}, {"an empty file", {}, false}};
  for (const Row& row : rows) {
    Put("creaturecache.qdb", row.before);
    // Read after Put, because Put itself may change which inode the name leads to.
    ino_t was = inode();
    ASSERT_TRUE(m_creatures.Save()) << row.what;
    EXPECT_EQ(File("creaturecache.qdb"), saved) << row.what;
    EXPECT_EQ(inode() == was, row.kept) << row.what;
    EXPECT_FALSE(OsCheckFile("QDB/creaturecache.qdb.tmp")) << row.what;
  }
  ASSERT_EQ(unlink("QDB/creaturecache.qdb"), 0);
  ASSERT_TRUE(m_creatures.Save());
  EXPECT_EQ(File("creaturecache.qdb"), saved) << "no file in place";
}

// The GUID has 7 in its high half and 9 in its low half. A 4-byte key would keep just the 9, so
// the file must hold 8-byte keys, which the final true asks of the fixture writer.
TEST_F(DBCacheFilesTest, APersistentNameCacheUsesWideKeys) {
  NAMECACHE names(DBCacheTag("QNAM"), "namecache.qdb", 80, false, true);
  NameCache ann;
  ann.m_guid = 0x0000000700000009ull;
  strcpy(ann.m_name, "Ann");
  names.StoreRecord(ann, ann.m_guid);
  ASSERT_TRUE(names.Save());
  Bytes record = testpeer::NameBytes(ann.m_guid, "Ann", 0, 0, 0, 0);
  EXPECT_EQ(File("namecache.qdb"), testpeer::QdbFile("QNAM", 3368, 72, 4, {{ann.m_guid, record}}, true));
  names.Clear();
  names.Load();
  ASSERT_NE(names.GetRecord(ann.m_guid, nullptr, nullptr, nullptr), nullptr);
  EXPECT_STREQ(names.GetRecord(ann.m_guid, nullptr, nullptr, nullptr)->m_name, "Ann");
}

TEST_F(DBCacheFilesTest, AFixtureItemFileLoadsItsRecords) {
  testpeer::ItemRecord axe = Item("Axe");
  // The first slot comes back as m_class, which the check for 2 below relies on.
  axe.slots[0]             = 2;
  axe.description          = "Old";
  Put("itemcache.qdb", testpeer::QdbFile("QIDB", 3368, 416, 5,
                                         {{11, testpeer::ItemBytes(axe)}, {12, testpeer::ItemBytes(Item("Cap"))}}));
  ITEMCACHE items(DBCacheTag("QIDB"), "itemcache.qdb", 86, true, true);
  items.Load();
  ASSERT_EQ(items.EntryCount(), 2u);
  ItemStats_C* record = items.GetRecord(11, nullptr, nullptr, nullptr);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->m_class, 2);
  EXPECT_STREQ(record->GetDescription(), "Old");
  EXPECT_STREQ(items.GetRecord(12, nullptr, nullptr, nullptr)->GetName(), "Cap");
}

// A key met again (in the file, or already in the cache) fills its one entry with the later
// record; a key sharing only its low bits with another is an entry of its own.
TEST_F(DBCacheFilesTest, AKeyMetAgainRefillsItsEntry) {
  // Key 7 is in the cache before the load, so the file's "Filed" must refill that entry and not
  // add a second one.
  m_creatures.StoreRecord(CreatureStats_C(), 7);
  Put("creaturecache.qdb", testpeer::QdbFile("QMOB", 3368, 32, 1,
                                             {{1, testpeer::CreatureBytes(Creature("First"))},
                                              {1 + 65536, testpeer::CreatureBytes(Creature("Apart"))},
                                              {7, testpeer::CreatureBytes(Creature("Filed"))},
                                              {1, testpeer::CreatureBytes(Creature("Again"))}}));
  m_creatures.Load();
  // Four entries are read but there are three keys: 1 comes twice, and 7 was already there. 65537
  // has the same low 16 bits as 1 and still counts apart.
  ASSERT_EQ(m_creatures.EntryCount(), 3u);
  const struct {
    int32_t     key;
    const char* name;
  } rows[] = {{1, "Again"}, {1 + 65536, "Apart"}, {7, "Filed"}};
  for (const auto& row : rows) {
    const CreatureStats_C* record = m_creatures.GetRecord(row.key, nullptr, nullptr, nullptr);
    ASSERT_NE(record, nullptr) << row.key;
    EXPECT_STREQ(record->GetName(), row.name) << row.key;
  }
}

// Entries run across the loader's 64 KB reads and their texts are short and long: each record
// comes back whole, as the file has it.
TEST_F(DBCacheFilesTest, AFileLongerThanTheLoadersBufferLoadsEveryRecordWhole) {
  std::vector<testpeer::QdbEntry> entries;
  std::vector<Bytes>              written;   // each record as it is written back
  for (uint32_t key = 1; key <= 400; ++key) {
    testpeer::ItemRecord item;
    // Values do not repeat across records, since i stays below 1000: key 2 has 2000 to 2103 and
    // key 3 starts at 3000. Bytes taken from a neighbouring record would show.
    for (uint32_t i = 0; i < 104; ++i)
      item.slots[i] = key * 1000 + i;
    // Every seventh key gets 200 letters and the others 0 to 39, so entries meet the buffer's end
    // at varying places. The longest is key 399: 8 characters plus 200 is 208, or 209 with the
    // "!", which stays under the 256 that an item name may not reach.
    std::string name = "Item " + std::to_string(key) + std::string(key % 7 == 0 ? 200 : key % 40, 'n');
    item.names       = {name, key % 3 ? name : "Items", name + "!", key % 5 ? name : ""};
    item.description = std::string(key % 128, 'd');
    entries.push_back({key, testpeer::ItemBytes(item)});
    // An empty fourth name comes back as a copy of the third. Key 5 goes in with an empty one and
    // comes out with "Item 5nnnnn!", so the expected bytes differ from the file's there.
    item.names[3] = item.names[3].empty() ? item.names[2] : item.names[3];
    written.push_back(testpeer::ItemBytes(item));
  }
  Put("itemcache.qdb", testpeer::QdbFile("QIDB", 3368, 416, 5, entries));
  ASSERT_GT(File("itemcache.qdb").size(), 2u * 65536);
  ITEMCACHE items(DBCacheTag("QIDB"), "itemcache.qdb", 86, true, true);
  items.Load();
  ASSERT_EQ(items.EntryCount(), entries.size());
  for (uint32_t key = 1; key <= entries.size(); ++key) {
    const ItemStats_C* record = items.GetRecord((int32_t)key, nullptr, nullptr, nullptr);
    ASSERT_NE(record, nullptr) << key;
    // The pointer taken below leads into this store's buffer, so the bytes are copied and compared
    // while the store is still in scope.
    CDataStore store;
    record->Write(&store);
    const void* data = nullptr;
    store.GetBufferParams(&data, nullptr, nullptr);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    EXPECT_EQ(Bytes(bytes, bytes + store.Size()), written[key - 1]) << key;
  }
}

// ---- the road through the connection ----------------------------------------------------------------------
constexpr uint32_t MARK = 496;   // a message of the test's own
// Counts up for the whole run and is not reset, so users compare it with a value they read
// earlier.
int                s_marks = 0;
int                CountMark(void*, uint32_t, uint32_t, CDataStore*) { return ++s_marks, 1; }

class DBCachesPeerTest : public ServicesTest {
protected:
  // m_cwd is set by its member initializer, before this body changes the directory. The quiet
  // services are not installed here, so queries go through the connection.
  DBCachesPeerTest() {
    s_calls.clear();
    ClearAll();
    EXPECT_EQ(chdir(m_dir.Path().c_str()), 0);
  }
  // The handlers are removed before the base class takes the connection down. A test may have
  // removed them already, so a second removal has to be harmless.
  ~DBCachesPeerTest() override {
    DBCacheUnregisterHandlers();
    ClearAll();
    EXPECT_EQ(chdir(m_cwd.c_str()), 0);
  }
  // The message handlers are set once the login is done. MARK is registered separately from the
  // cache handlers, so ServerSends still works after those have been removed.
  void Start() {
    ConnectAndLogin();
    DBCacheRegisterHandlers();
    ClientServices::SetMessageHandler(MARK, CountMark, nullptr);
  }
  // Sends as the server and waits until the client has handled it.
  void ServerSends(uint32_t id, const Bytes& body) {
    // Messages are handled in the order they were sent, so once the mark has been counted the body
    // before it has been handled too. The old count must be read before sending, or a quick answer
    // could be missed.
    int marks = s_marks;
    m_peer.Send(id, body);
    m_peer.Send(MARK, {});
    ASSERT_TRUE(Pump([&] { return s_marks > marks; }));
  }
  static std::string Cwd() {
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) ? cwd : "";
  }

  std::string             m_cwd = Cwd();
  TempDir                 m_dir;
  // Refers to the base class's peer, which is already constructed when this member is.
  testpeer::QueryService  m_queries{m_peer};
};

TEST_F(DBCachesPeerTest, QueriesAndAnswersThroughTheConnection) {
  Start();
  uint64_t unit = 0xF130000500000042ull;
  m_queries.SetAnswer(96, 5, 97, testpeer::Found(5, testpeer::CreatureBytes(Creature("Wolf"))));
  // Null is right here: the record is not in the cache yet, and the call sends the query and
  // leaves the callback waiting.
  EXPECT_EQ(g_creatureCache.GetRecord(5, &unit, Recorder, nullptr), nullptr);
  // No answer is set for guild 9, so the first recorded call can be relied on to be the
  // creature's.
  EXPECT_EQ(g_guildInfoCache.GetRecord(9, &unit, Recorder, nullptr), nullptr);
  ASSERT_TRUE(Pump([] { return !s_calls.empty(); }));
  EXPECT_EQ(s_calls[0], std::make_pair(5u, true));
  EXPECT_STREQ(g_creatureCache.GetRecord(5, nullptr, nullptr, nullptr)->GetName(), "Wolf");
  // The creature's answer can arrive before the peer has read the guild query behind it.
  ASSERT_TRUE(Pump([&] { return m_queries.Queries().size() >= 2; }));
  std::vector<testpeer::Query> queries = m_queries.Queries();
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].id, 96u);
  EXPECT_EQ(queries[0].guid, unit) << "the creature query carries the unit's GUID";
  EXPECT_EQ(queries[1].id, 84u);
  EXPECT_FALSE(queries[1].asker) << "the guild query carries only the id";
  EXPECT_EQ(m_queries.BadQueries(), 0u);

  // Here the count matches the two answers, unlike the 255 in the malformed test, and both items
  // are stored.
  ServerSends(89, testpeer::Counted({testpeer::Found(1, testpeer::ItemBytes(Item("One"))),
                                     testpeer::Found(2, testpeer::ItemBytes(Item("Two")))}));
  EXPECT_EQ(g_itemStatsCache.EntryCount(), 2u);

  // The same GUID serves as the key and as the asker.
  uint64_t nobody = 0x31;
  m_queries.SetName(nobody, "");
  s_calls.clear();
  g_nameCache.GetRecord(nobody, &nobody, Recorder, nullptr);
  ASSERT_TRUE(Pump([] { return !s_calls.empty(); }));
  EXPECT_FALSE(s_calls[0].second) << "an empty name is not found";

  testpeer::PetitionRecord missing;
  missing.id = -5;
  // The query asks for 5 and the answer carries -5, so this takes the not-found path over the real
  // connection.
  m_queries.SetAnswer(439, 5, 440, testpeer::PetitionBytes(missing));
  s_calls.clear();
  g_petitionCache.GetRecord(5, &unit, Recorder, nullptr);
  ASSERT_TRUE(Pump([] { return !s_calls.empty(); }));
  EXPECT_EQ(s_calls[0], std::make_pair(5u, false));

  // Once the game has shut down the answers are dropped.
  DBCacheUnregisterHandlers();
  // The mark is still handled, so waiting for it proves that the creature answer has arrived and
  // been dropped, not that it is merely late.
  ServerSends(97, testpeer::Found(77, testpeer::CreatureBytes(Creature("Late"))));
  EXPECT_EQ(g_creatureCache.GetRecord(77, nullptr, nullptr, nullptr), nullptr);
}

// Saves one record to be kept and one ghost name, looks at the files on disk, then loads them
// again to show that the wolf comes back.
TEST_F(DBCachesPeerTest, SavingAtExitWritesTheSixPersistentFiles) {
  Start();
  uint64_t ghost = 0x9000000000000001ull;
  ServerSends(81, testpeer::NameAnswer(ghost, "Ghost"));
  ServerSends(97, testpeer::Found(5, testpeer::CreatureBytes(Creature("Wolf"))));
  EXPECT_TRUE(DBCacheSaveAll());
  // Saving also empties the caches, so the lookup after DBCacheLoadAll must be answered from the
  // files.
  EXPECT_EQ(g_creatureCache.EntryCount() + g_nameCache.EntryCount(), 0u) << "cleared";
  std::set<std::string> files;
  // This fixture does not make QDB itself. If the directory is missing the set stays empty and the
  // comparison below fails.
  if (DIR* dir = opendir("QDB")) {
    while (dirent* e = readdir(dir))
      if (e->d_name[0] != '.')
        files.insert(e->d_name);
    closedir(dir);
  }
  // Just one of these caches held a record, so empty caches get a file too. The comparison is
  // exact: a name cache file or a leftover temporary file would fail it.
  EXPECT_EQ(files, (std::set<std::string>{"creaturecache.qdb", "gameobjectcache.qdb", "itemcache.qdb",
                                          "npccache.qdb", "questcache.qdb", "pagetextcache.qdb"}));
  DBCacheLoadAll();
  EXPECT_STREQ(g_creatureCache.GetRecord(5, nullptr, nullptr, nullptr)->GetName(), "Wolf");
}

}  // namespace
