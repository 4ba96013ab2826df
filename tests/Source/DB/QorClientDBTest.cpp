// The table loader: lookups over generated files (holes, duplicates, row numbers, strings,
// negative keys), every fatal message, hostile files, and the record reader on its own.
#include "DB/QorClientDB.h"

#include "Console/ConsoleOutput.h"
#include "DB/DBClient/ClientDB.h"
#include "DBTestFiles.h"
#include "YErr.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Map.dbc rows: (key, map type) pairs, the type telling the rows apart.
Bytes MapFile(const std::vector<std::pair<int64_t, int>>& rows, const std::function<void(DbcWriter&)>& damage = {}) {
  // The type also names the directory, so type 15 goes with Dir15 and one number checks an integer
  // and a string of the same row.
  DbcWriter w = TableWriter("Map.dbc");
  for (auto [key, type] : rows)
    w.AddRow().Int("ID", key).Int("MapType", type).String("Directory", "Dir" + std::to_string(type));
  // Damage comes before Build because it changes the writer's rows or raw settings, not finished
  // bytes. An empty function leaves the file whole.
  if (damage)
    damage(w);
  return w.Build();
}

Bytes Text(const char* text) { return Bytes(text, text + strlen(text)); }

// The console lines printed while it lives, each with its colour class.
class ConsoleLines {
public:
  // The tap holds a plain pointer to this object until the destructor removes it. The destructor
  // sets no tap instead of an earlier one, so two of these must not overlap.
  ConsoleLines()  { ConsoleOutputSetTap(Tap, this); }
  ~ConsoleLines() { ConsoleOutputSetTap(nullptr, nullptr); }
  std::vector<std::pair<std::string, uint32_t>> m_lines;

private:
  static void Tap(const char* text, uint32_t colorClass, void* param) {
    static_cast<ConsoleLines*>(param)->m_lines.emplace_back(text, colorClass);
  }
};

// Console lines also go to stderr, where the death tests read them.
class QorClientDBFiles : public testing::Test {
protected:
  void SetUp() override {
    YErrSetNoLogs(1);
    ConsoleOutputSetTee(1);
  }
  void TearDown() override {
    ConsoleOutputSetTee(0);
    YErrSetNoLogs(0);
  }

  DBFilesDir m_files;
};

// ---- files that load, or leave the table empty -------------------------------------------------
struct ACCEPTED {
  const char*                      name;
  Bytes                            file;
  // Counts the loaded rows, including those the index leaves out. Zero also means that IsLoaded
  // must give 0.
  int32_t                          numRecords;
  // This is -1 when no row was loaded, but 0 when rows were loaded and none has a key for the
  // index.
  int32_t                          maxID;
  std::vector<std::pair<int, int>> present;    // key -> map type found under it
  std::vector<int>                 absent;     // keys with no record
  std::vector<int>                 rowTypes;   // map type of each row, in file order
};

TEST_F(QorClientDBFiles, LookupsOverGeneratedFiles) {
  // GetRecord goes by key and GetRecordByIndex by place in the file. With keys 3 and 3,
  // GetRecord(3) gives type 2 from the later row, while index 0 still gives type 1. Key -5 is not
  // found by GetRecord, yet its row stays at index 0. A wrong or cut-off magic leaves the table
  // empty without ending the process.
  const ACCEPTED rows[] = {
    {"no records", MapFile({}), 0, -1, {}, {0, -1, 1}, {}},
    {"another magic", MapFile({{1, 1}, {2, 2}}, [](DbcWriter& w) { w.Raw().magic = 0x43424458; }), 0, -1, {}, {0, 1, 2}, {}},
    {"only a magic", Text("QDBC"), 0, -1, {}, {0}, {}},
    {"three bytes", Text("QDB"), 0, -1, {}, {0}, {}},
    {"keys 0, 5, 9", MapFile({{0, 10}, {5, 15}, {9, 19}}), 3, 9, {{0, 10}, {5, 15}, {9, 19}},
     {1, 2, 3, 4, 6, 7, 8, 10, -1, INT32_MIN, INT32_MAX}, {10, 15, 19}},
    {"duplicate key: the later row", MapFile({{3, 1}, {3, 2}}), 2, 3, {{3, 2}}, {0, 1, 2, 4}, {1, 2}},
    {"a negative key stays out of the index", MapFile({{-5, 1}, {2, 2}}), 2, 2, {{2, 2}}, {-5, 0, 1}, {1, 2}},
    {"only negative keys", MapFile({{-1, 1}}), 1, 0, {}, {0, -1}, {1}},
    {"the largest key allowed", MapFile({{DB_MAX_KEY, 7}}), 1, DB_MAX_KEY, {{DB_MAX_KEY, 7}}, {0, DB_MAX_KEY + 1}, {7}},
    {"bytes after the string block", MapFile({{4, 4}}, [](DbcWriter& w) { w.Raw().append = {1, 2, 3}; }), 1, 4,
     {{4, 4}}, {}, {4}},
  };
  for (const ACCEPTED& row : rows) {
    SCOPED_TRACE(row.name);
    m_files.Put("Map.dbc", row.file);
    QorClientDB<MapRec> table;
    table.Load();
    EXPECT_EQ(table.GetNumRecords(), row.numRecords);
    EXPECT_EQ(table.GetMaxID(), row.maxID);
    EXPECT_EQ(table.IsLoaded(), row.numRecords ? 1 : 0);
    for (auto [key, type] : row.present) {
      ASSERT_NE(table.GetRecord(key), nullptr) << key;
      EXPECT_EQ(table.GetRecord(key)->m_MapType, type);
      EXPECT_STREQ(table.GetRecord(key)->m_Directory, ("Dir" + std::to_string(type)).c_str());
    }
    // These keys include gaps, the key just past maxID and both ends of the int range, so a lookup
    // has to check its bounds on both sides.
    for (int key : row.absent)
      EXPECT_EQ(table.GetRecord(key), nullptr) << key;
    for (size_t r = 0; r < row.rowTypes.size(); ++r)
      EXPECT_EQ(table.GetRecordByIndex((int32_t)r)->m_MapType, row.rowTypes[r]);
    EXPECT_EQ(table.GetRecordByIndex(row.numRecords), nullptr);
    EXPECT_EQ(table.GetRecordByIndex(-1), nullptr);
  }
}

TEST_F(QorClientDBFiles, NegativeKeysAreReportedOncePerTable) {
  m_files.Put("Map.dbc", MapFile({{-5, 1}, {-6, 2}, {1, 3}}));
  QorClientDB<MapRec> table;
  ConsoleLines        console;
  table.Load();
  ASSERT_EQ(console.m_lines.size(), 1u);
  EXPECT_EQ(console.m_lines[0].first, "DBFilesClient\\Map.dbc: 2 records with a negative key left out of the index");
  EXPECT_EQ(console.m_lines[0].second, (uint32_t)CONSOLE_COLOR_WARNING);
  // Loading the same table again from a file without negative keys must print nothing new; key 0
  // does not count as negative.
  m_files.Put("Map.dbc", MapFile({{0, 1}}));
  table.Load();
  EXPECT_EQ(console.m_lines.size(), 1u);
}

// The key is the row number and ClassID is plain data. A ClassID of -3 therefore still gets an
// entry, under 2, and GetRecord(7) finds nothing although row 0 has ClassID 7.
TEST_F(QorClientDBFiles, RowNumberedTablesAreKeyedByRow) {
  DbcWriter w = TableWriter("ItemClass.dbc");
  w.AddRow().Int("ClassID", 7).String("ClassName", "Seven");
  w.AddRow().Int("ClassID", 2).String("ClassName", "Two");
  w.AddRow().Int("ClassID", -3);
  m_files.Put("ItemClass.dbc", w.Build());
  QorClientDB<ItemClassRec> table;
  table.Load();
  EXPECT_EQ(table.GetMaxID(), 2);
  ASSERT_NE(table.GetRecord(0), nullptr);
  EXPECT_EQ(table.GetRecord(0)->m_ClassID, 7);
  EXPECT_EQ(table.GetRecord(1)->m_ClassID, 2);
  EXPECT_EQ(table.GetRecord(2)->m_ClassID, -3);
  EXPECT_EQ(table.GetRecord(7), nullptr);
  for (int32_t r = 0; r < 3; ++r)
    EXPECT_EQ(table.GetRecordByIndex(r)->m_RowIndex, r);
}

TEST_F(QorClientDBFiles, StringsPointIntoTheBlock) {
  DbcWriter w = TableWriter("Map.dbc");
  // MapName has text slots 0 to 7, and index 8 is its flags word. Slots that are not written, such
  // as 7, read back as empty text.
  w.AddRow().Int("ID", 1).String("Directory", "Azeroth").String("MapName", 0, "Eastern").String("MapName", 3, "Est").Int("MapName", 8, 0x1234);
  w.AddRow().Int("ID", 2).Int("Directory", 0, 0);   // offset 0: the block's first text
  m_files.Put("Map.dbc", w.Build());
  QorClientDB<MapRec> table;
  table.Load();
  // The string block lies directly behind the last record in memory, so the address after the
  // records is its start. It opens with a NUL, which makes offset 0 the empty text and puts
  // Azeroth at offset 1. The next two checks compare addresses, not letters, so strings copied
  // elsewhere would fail them.
  const char* block = reinterpret_cast<const char*>(table.GetRecordByIndex(0) + table.GetNumRecords());
  EXPECT_EQ(table.GetRecord(2)->m_Directory, block);
  EXPECT_EQ(table.GetRecord(1)->m_Directory, block + 1);
  EXPECT_STREQ(table.GetRecord(1)->m_Directory, "Azeroth");
  const DBLOCSTRING& name = table.GetRecord(1)->m_MapName;
  EXPECT_STREQ(name[0], "Eastern");
  EXPECT_STREQ(name[3], "Est");
  EXPECT_STREQ(name[7], "");
  EXPECT_EQ(name.m_flags, 0x1234u);
  // Get reads g_localeIndex at each call, so the same record answers differently once it changes.
  // The index is a global and has to go back to 0 for later tests.
  g_localeIndex = 3;
  EXPECT_STREQ(name.Get(), "Est");
  g_localeIndex = 0;
  EXPECT_STREQ(name.Get(), "Eastern");
}

// ---- files that end the process ------------------------------------------------------------
struct REJECTED {
  const char*           name;
  const char*           file;     // under DBFilesClient; null: none is written
  Bytes                 bytes;
  std::function<void()> load;
  // This is a regular expression, so one backslash of a path is written as four: C++ turns them
  // into two, and the expression reads those as one. Literal parentheses are escaped too.
  const char*           message;
};

template <class T> void Load() {
  QorClientDB<T> table;
  table.Load();
}

// Keys run from 1. The cut shortens the file from its end, and ten bytes reach past the string
// block into the last row.
Bytes SpellFile(uint32_t rows, uint32_t cut) {
  DbcWriter w = TableWriter("Spell.dbc");
  for (uint32_t r = 0; r < rows; ++r)
    w.AddRow().Int("ID", r + 1).String("Name", "Spell");
  w.Raw().cut = cut;
  return w.Build();
}

TEST_F(QorClientDBFiles, RejectedFilesEndWithTheirMessage) {
  const char* strings = "DBFilesClient\\\\Map.dbc: Cannot read string table";
  // MapFile's one row gives a block of NUL, Dir1 and NUL, six bytes, so 5 is the last offset
  // inside it and 6 is already refused. The 10-byte file ends halfway through the column count,
  // and a partial field counts as 0. An unreadable row only prints its "Error reading" line; the
  // process then ends on the string table message, so those cases expect both.
  const REJECTED rows[] = {
    {"missing file", nullptr, {}, Load<MapRec>, "Unable to open DBFilesClient\\\\Map.dbc"},
    {"wrong column count", "Map.dbc", MapFile({{1, 1}}, [](DbcWriter& w) { w.Raw().columnCount = 12; }), Load<MapRec>,
     "DBFilesClient\\\\Map.dbc has wrong number of columns \\(found 12, expected 13\\)"},
    {"wrong row size", "Map.dbc", MapFile({{1, 1}}, [](DbcWriter& w) { w.Raw().rowSize = 48; }), Load<MapRec>,
     "DBFilesClient\\\\Map.dbc has wrong row size \\(found 48, expected 52\\)"},
    {"a 10-byte file", "Map.dbc", Bytes{'Q', 'D', 'B', 'C', 5, 0, 0, 0, 13, 0}, Load<MapRec>,
     "has wrong number of columns \\(found 0, expected 13\\)"},
    {"short string block", "Map.dbc", MapFile({{1, 1}}, [](DbcWriter& w) { w.Raw().cut = 2; }), Load<MapRec>, strings},
    {"offset past the block", "Map.dbc", MapFile({{1, 1}}, [](DbcWriter& w) { w.Row(0).Int("Directory", 0, 1000); }),
     Load<MapRec>, strings},
    {"offset at the block's end", "Map.dbc", MapFile({{1, 1}}, [](DbcWriter& w) { w.Row(0).Int("Directory", 0, 6); }),
     Load<MapRec>, strings},
    {"block without a final NUL", "Map.dbc", MapFile({{1, 1}}, [](DbcWriter& w) { w.Raw().noFinalNul = true; }),
     Load<MapRec>, strings},
    {"string columns and an empty block", "Map.dbc", MapFile({{1, 1}}, [](DbcWriter& w) { w.Raw().stringBlockSize = 0; }),
     Load<MapRec>, strings},
    {"rows beyond the file", "Map.dbc", MapFile({{1, 1}}, [](DbcWriter& w) { w.Raw().recordCount = 1000000; }),
     Load<MapRec>, "Error reading MapRec\n.*DBFilesClient\\\\Map.dbc: Cannot read string table"},
    {"a count of 2^32 - 1", "Map.dbc", MapFile({{1, 1}}, [](DbcWriter& w) { w.Raw().recordCount = 0xFFFFFFFF; }),
     Load<MapRec>, "Error reading MapRec\n.*Cannot read string table"},
    {"a short last row", "Spell.dbc", SpellFile(2, 10), Load<SpellRec>,
     "Error reading SpellRec\n.*DBFilesClient\\\\Spell.dbc: Cannot read string table"},
    {"a key of INT32_MAX", "Map.dbc", MapFile({{1, 1}, {INT32_MAX, 2}}), Load<MapRec>,
     "DBFilesClient\\\\Map.dbc has a record key out of range \\(found 2147483647, largest allowed 16777215\\)"},
    {"a key past the largest", "Map.dbc", MapFile({{DB_MAX_KEY + 1, 1}}), Load<MapRec>, "out of range \\(found 16777216"},
  };
  for (const REJECTED& row : rows) {
    SCOPED_TRACE(row.name);
    m_files.Remove("Map.dbc");
    if (row.file)
      m_files.Put(row.file, row.bytes);
    // The load runs in a child process, so its end does not stop the loop and nothing it loads is
    // kept here.
    EXPECT_DEATH(row.load(), row.message);
    if (row.file)
      m_files.Remove(row.file);
  }
}

// ---- the record reader on its own ------------------------------------------------------------
TEST(QorClientDBRead, WithoutAStringBlockEveryStringIsEmpty) {
  DbcWriter w = TableWriter("Map.dbc");
  w.AddRow().Int("ID", 9).String("Directory", "Kalimdor").String("MapName", 5, "x").Int("MapType", 3);
  Bytes    file = w.Build();
  DBCURSOR in   = {file.data() + DB_HEADER_BYTES, 52, 0};
  MapRec   rec;
  // The pattern makes a field that Read does not set show up as garbage instead of a lucky zero.
  memset(&rec, 0xAB, sizeof rec);
  // The row holds real string offsets, but with a null block Read must not follow them; each
  // string gets the shared empty text instead.
  ASSERT_TRUE(rec.Read(&in, nullptr, 0));
  EXPECT_EQ(rec.m_ID, 9);
  EXPECT_EQ(rec.m_MapType, 3);
  EXPECT_EQ(rec.m_Directory, ClientDBEmptyString());
  for (const char* text : rec.m_MapName.m_text)
    EXPECT_EQ(text, ClientDBEmptyString());
  EXPECT_EQ(in.pos, 52u);
}

TEST(QorClientDBRead, AShortRowFailsWithEveryStringEmpty) {
  // Only 40 of a row's 52 bytes are there. The one-byte block passed below makes offset 0 valid,
  // so the failure comes from the row's length and not from its strings.
  uint8_t  row[40] = {7};
  DBCURSOR in      = {row, sizeof row, 0};
  MapRec   rec;
  memset(&rec, 0xAB, sizeof rec);
  ConsoleLines console;
  EXPECT_FALSE(rec.Read(&in, "", 1));
  ASSERT_EQ(console.m_lines.size(), 1u);
  EXPECT_EQ(console.m_lines[0].first, "Error reading MapRec");
  EXPECT_EQ(console.m_lines[0].second, (uint32_t)CONSOLE_COLOR_DEFAULT);
  EXPECT_EQ(rec.m_Directory, ClientDBEmptyString());
  EXPECT_EQ(rec.m_MapName[7], ClientDBEmptyString());
  // A failed read leaves the cursor at the end, so a caller that goes on finds no bytes left.
  EXPECT_EQ(in.pos, in.size);
}

}  // namespace
