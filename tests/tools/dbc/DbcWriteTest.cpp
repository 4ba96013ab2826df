// The table writer: layout lines, the string block, the rows text with its errors, dumps that
// write back to the same bytes, raw damage, and the qor-dbc tool run as a program.
#include "DbcWrite.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Builds tables through DbcWriter, from code or from rows text, and compares the resulting bytes,
// cells and error texts with figures worked out by hand. Dumps close the circle: a file turned
// into text, parsed and built again has to give the same bytes. The last part runs the tool as a
// separate process and checks its exit status and both output streams. File words are read low
// byte first, whatever the host's byte order.
uint32_t Word(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24; }

TEST(DbcLayouts, LinesAreCheckedAgainstTheirFigures) {
  struct ROW {
    const char* line;
    const char* error;   // null: parses
  };
  // In the first line ID is one column, L makes nine and the four b fields one each: 14 columns.
  // The bytes are 4 + 9 * 4 + 4 * 1 = 44. A line whose own figures differ from this sum is
  // refused.
  const ROW rows[] = {
    {"A.dbc 14 44 ID:i Name:L b:b c:b c2:b d:b", nullptr},
    {"A.dbc 3 12 ID:i Kit:f*2", nullptr},
    {"A.dbc 3 12 ID:i Kit:f*3", "A.dbc: the fields make 4 columns of 16 bytes, the line says 3 of 12"},
    {"A.dbc 2 8 ID:i Name:x", "A.dbc: bad field Name:x"},
    {"A.dbc 2 8 ID:i Name:s*0", "A.dbc: bad field Name:s*0"},
    {"A.dbc 2 8 ID:i :s", "A.dbc: bad field :s"},
    {"A.dbc two 8 ID:i", "expected FILE COLUMNS ROWBYTES: A.dbc two 8 ID:i"},
  };
  for (const ROW& row : rows) {
    DbcLayout   layout;
    std::string error;
    EXPECT_EQ(DbcParseLayout(row.line, &layout, &error), row.error == nullptr) << row.line;
    if (row.error) {
      EXPECT_EQ(error, row.error);
    }
  }
  DbcLayout   layout;
  std::string error;
  ASSERT_TRUE(DbcParseLayout("A.dbc 14 44 ID:i Name:L b:b c:b c2:b d:b", &layout, &error));
  // Names match without regard to case. ID is column 0 and Name covers 1 to 9, so index 8 is
  // column 9, the numeric one after eight texts, and index 9 is out of range.
  EXPECT_EQ(layout.Column("name", 8), 9);
  EXPECT_EQ(layout.Column("Name", 9), -1);
  EXPECT_EQ(layout.columnKinds[9], DBCK_UINT);
  // Ten four-byte columns come before column 10, so it starts at 40; the byte columns then lie one
  // byte apart, without padding.
  EXPECT_EQ(layout.columnOffsets[10], 40u);
  EXPECT_EQ(layout.columnOffsets[13], 43u);
  EXPECT_EQ(layout.ColumnName(3), "Name[2]");
  EXPECT_NE(DbcFindLayout("spell"), nullptr);
  EXPECT_NE(DbcFindLayout("DBFilesClient\\SPELL.DBC"), nullptr);
  EXPECT_EQ(DbcFindLayout("Nothing.dbc"), nullptr);
}

TEST(DbcWriter, EachTextIsStoredOnceAfterTheEmptyOne) {
  DbcWriter w(*DbcFindLayout("LanguageWords.dbc"));
  w.AddRow().Int("ID", 1).String("Word", "ab");
  w.AddRow().Int("ID", 2).String("Word", "");
  w.AddRow().Int("ID", 3).String("Word", "ab");
  // A number put in a text column is stored as it stands, even though 77 lies past the end of the
  // four-byte string block.
  w.AddRow().Int("ID", 4).Int("Word", 0, 77);   // a raw offset
  Bytes file = w.Build();
  ASSERT_EQ(file.size(), 20u + 4 * 12 + 4);
  EXPECT_EQ(Word(file, 0), 0x43424451u);
  EXPECT_EQ(Word(file, 4), 4u);
  EXPECT_EQ(Word(file, 16), 4u);
  // Rows start after the 20-byte header and take 12 bytes each, with Word at byte 8 of the row.
  // Offset 1 is "ab", since offset 0 holds the empty text; rows 1 and 3 share it.
  EXPECT_EQ(Word(file, 20 + 8), 1u);
  EXPECT_EQ(Word(file, 32 + 8), 0u);
  EXPECT_EQ(Word(file, 44 + 8), 1u);
  EXPECT_EQ(Word(file, 56 + 8), 77u);
  EXPECT_EQ(std::string(file.end() - 4, file.end()), std::string("\0ab\0", 4));
}

TEST(DbcWriter, RawOptionsDamageTheFile) {
  DbcWriter w(*DbcFindLayout("LanguageWords.dbc"));
  w.AddRow().String("Word", "xyz");
  // These change only what the header claims: the row itself is still written with 12 bytes.
  w.Raw().magic       = 1;
  w.Raw().recordCount = 9;
  w.Raw().columnCount = 8;
  w.Raw().rowSize     = 7;
  w.Raw().noFinalNul  = true;
  w.Raw().append      = {0xEE, 0xFF};
  w.Raw().cut         = 1;
  Bytes file = w.Build();
  EXPECT_EQ(Word(file, 0), 1u);
  EXPECT_EQ(Word(file, 4), 9u);
  EXPECT_EQ(Word(file, 8), 8u);
  EXPECT_EQ(Word(file, 12), 7u);
  EXPECT_EQ(Word(file, 16), 4u);   // "\0xyz", the last NUL left out
  // Header, row, the four bytes of the block without its last NUL, then one byte: two are appended
  // and the cut takes the last one away again.
  EXPECT_EQ(file.size(), 20u + 12 + 4 + 1);
  EXPECT_EQ(file.back(), 0xEE);
}

TEST(DbcRows, TextFormsAndErrors) {
  DbcWriter   w(*DbcFindLayout("CharBaseInfo.dbc"));
  std::string error;
  // The comment and the blank line make no rows. #2 names a column by its index, and -2 is kept as
  // its 32-bit two's complement.
  ASSERT_TRUE(DbcParseRows("# comment\n\nRaceID=3 ClassID=0xff ProficiencyID=-2\n  #2=7\n", &w, &error)) << error;
  ASSERT_EQ(w.NumRows(), 2u);
  EXPECT_EQ(w.Row(0).Cell(0).bits, 3u);
  EXPECT_EQ(w.Row(0).Cell(1).bits, 255u);
  EXPECT_EQ(w.Row(0).Cell(2).bits, 0xFFFFFFFEu);
  EXPECT_EQ(w.Row(1).Cell(2).bits, 7u);

  DbcWriter s(*DbcFindLayout("SpellRadius.dbc"));
  ASSERT_TRUE(DbcParseRows("ID=1 Radius=2.5 RadiusPerLevel=-1e-3\n", &s, &error)) << error;
  float radius;
  // A cell keeps the float's bit pattern, so it is copied into a float, not converted.
  memcpy(&radius, &s.Row(0).Cell(1).bits, 4);
  EXPECT_EQ(radius, 2.5f);

  DbcWriter m(*DbcFindLayout("Map.dbc"));
  // Directory takes quoted text, or @9 for a raw offset; a bare number there is refused, as the
  // bad rows below show. MapName[8] is the numeric column after the eight texts, so it does take a
  // bare 5.
  ASSERT_TRUE(DbcParseRows("ID=1 Directory=\"a \\\"b\\\" \\\\c\" MapName[3]=\"x\" MapName[8]=5 Column3=1\nID=2 Directory=@9\n", &m, &error))
      << error;
  EXPECT_EQ(m.Row(0).Cell(1).text, "a \"b\" \\c");
  EXPECT_EQ(m.Row(0).Cell(7).text, "x");
  EXPECT_EQ(m.Row(0).Cell(12).bits, 5u);
  EXPECT_FALSE(m.Row(1).Cell(1).isText);
  EXPECT_EQ(m.Row(1).Cell(1).bits, 9u);

  struct ROW {
    const char* table;
    const char* text;
    const char* error;
  };
  const ROW bad[] = {
    {"Map.dbc", "ID=1\nNope=2", "line 2: unknown column Nope"},
    {"Map.dbc", "ID=x", "line 1: bad value x for ID"},
    {"Map.dbc", "Directory=3", "line 1: bad value 3 for Directory"},
    {"Map.dbc", "ID=\"text\"", "line 1: ID is not a string column"},
    {"Map.dbc", "Directory=\"open", "line 1: unterminated text for Directory"},
    {"Map.dbc", "MapName[9]=1", "line 1: unknown column MapName[9]"},
    {"Map.dbc", "#13=1", "line 1: unknown column #13"},
    {"Map.dbc", "ID=4294967296", "line 1: bad value 4294967296 for ID"},
    {"Map.dbc", "ID 5", "line 1: expected FIELD=VALUE at \"ID\""},
    {"CharBaseInfo.dbc", "RaceID=256", "line 1: bad value 256 for RaceID"},
  };
  for (const ROW& row : bad) {
    DbcWriter t(*DbcFindLayout(row.table));
    EXPECT_FALSE(DbcParseRows(row.text, &t, &error)) << row.text;
    EXPECT_EQ(error, row.error);
  }
}

TEST(DbcRows, DumpsOfTheSampleSetWriteBackToTheSameBytes) {
  std::map<std::string, Bytes> files;
  std::string                  error;
  ASSERT_TRUE(DbcSampleSet(&files, &error)) << error;
  EXPECT_EQ(files.size(), 108u);
  // A table with every kind of column, floats and bytes among them, joins the set.
  DbcWriter v(*DbcFindLayout("SpellVisual.dbc"));
  v.AddRow().Int("ID", 3).Int("Kit", 4, -1).Byte("Column17", 0, 200).Int("Column20", 9);
  files["DBFilesClient\\SpellVisual.dbc"] = v.Build();
  DbcWriter r(*DbcFindLayout("SpellRange.dbc"));
  // 0.1f and 1e30f come back to the same bits only if the dump prints enough digits, and the
  // newline, tab and quotes only if it escapes them.
  r.AddRow().Int("ID", 1).Float("RangeMax", 0.1f).Float("RangeMin", 1e30f).String("DisplayName", 7, "Fern\n\t\"x\"");
  files["DBFilesClient\\SpellRange.dbc"] = r.Build();
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const DbcLayout* layout = DbcFindLayout(name);
    std::string      text;
    ASSERT_TRUE(DbcDumpRows(bytes, layout, &text, &error)) << error;
    DbcWriter back(*layout);
    ASSERT_TRUE(DbcParseRows(text, &back, &error)) << error << "\n" << text;
    EXPECT_EQ(back.Build(), bytes) << text;
  }
}

TEST(DbcRows, DumpsWithoutALayoutAndOfBrokenFiles) {
  DbcWriter w(*DbcFindLayout("Material.dbc"));
  w.AddRow().Int("ID", 5).Int("FoleySoundID", -4);
  Bytes       file = w.Build();
  std::string text, error;
  ASSERT_TRUE(DbcDumpRows(file, nullptr, &text, &error));
  // Without a layout the columns go by index. #1 is zero and is left out of the dump, so parsing
  // has to take an unnamed column as zero.
  EXPECT_EQ(text, "# table: 1 records, 3 columns, 12-byte rows, string block of 1 bytes\n#0=5 #2=-4\n");
  // A layout that does not fit is no failure: the dump succeeds and says so in its text.
  ASSERT_TRUE(DbcDumpRows(file, DbcFindLayout("Map.dbc"), &text, &error));
  EXPECT_NE(text.find("does not match the layout Map.dbc"), std::string::npos);
  file.pop_back();
  EXPECT_FALSE(DbcDumpRows(file, nullptr, &text, &error));
  // 20 bytes of header, 12 of row and 1 of string block make 33; one was taken off.
  EXPECT_EQ(error, "the file is cut short: 32 bytes, the header asks for 33");
  EXPECT_FALSE(DbcDumpRows(Bytes{'Q', 'D', 'B', 'C'}, nullptr, &text, &error));
}

// ---- the tool ----------------------------------------------------------------------------------
struct RUN {
  // The tool's exit code, or -1 when the command did not exit normally.
  int         status;
  std::string out;
  std::string err;
};

// Single quotes keep spaces in paths together, so no argument may itself contain a single quote.
// Each call overwrites the same two files, which are read before it returns.
RUN RunTool(const TempDir& dir, const std::vector<std::string>& args) {
  std::string cmd = std::string("'") + TestToolPath() + "'";
  for (const std::string& a : args)
    cmd += " '" + a + "'";
  cmd += " >'" + dir.File("stdout") + "' 2>'" + dir.File("stderr") + "'";
  int rc = system(cmd.c_str());
  return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, ReadFile(dir.File("stdout")), ReadFile(dir.File("stderr"))};
}

TEST(QorDbcTool, SampleWriteAndDump) {
  TempDir dir;
  RUN     r = RunTool(dir, {"sample", dir.File("set")});
  ASSERT_EQ(r.status, 0) << r.err;
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.File("set/DBFilesClient")))
    n += entry.path().extension() == ".dbc";
  EXPECT_EQ(n, 108u);

  FILE* rows = fopen(dir.File("rows.txt").c_str(), "w");
  fputs("ID=7 Name=\"Common\"\n", rows);
  // Closing flushes the text to disk before the tool opens it.
  fclose(rows);
  r = RunTool(dir, {"write", "Languages", dir.File("rows.txt"), "-o", dir.File("Languages.dbc")});
  ASSERT_EQ(r.status, 0) << r.err;
  r = RunTool(dir, {"dump", dir.File("Languages.dbc")});
  EXPECT_EQ(r.status, 0);
  // Name without an index means Name[0]. The string block is the empty text's NUL plus "Common"
  // and its NUL: 1 + 7 = 8 bytes.
  EXPECT_EQ(r.out, "# Languages.dbc: 1 records, 10 columns, 40-byte rows, string block of 8 bytes\nID=7 Name[0]=\"Common\"\n");

  r = RunTool(dir, {"write", "Nothing", dir.File("rows.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "qor-dbc: no layout Nothing\n");
  r = RunTool(dir, {"dump", dir.File("rows.txt")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("not a table file"), std::string::npos);
  // Status 2 is for a command the tool does not know; a known command that fails ends with 1.
  EXPECT_EQ(RunTool(dir, {"frobnicate"}).status, 2);
}

}  // namespace
