/*
 * Checks the layer between scanner and parsers: reading literals, optional counts and expected
 * tokens, and turning mismatches into messages. Most tests put a scanner and a reader over one
 * short text and share a status between them, so messages from both land in the same list. The
 * order of calls matters, as each read moves on through that text. The last test goes through the
 * whole text reader and checks what may stand at the top level.
 */
#include "MDLFile/MDLTextReader.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLModel.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ReaderTest : testing::Test {
  // gtest makes a new fixture for each test, so MDLFileInitialize runs many times in one process
  // and has to bear being repeated.
  void SetUp() override { MDLFileInitialize(); }
};

}  // namespace

TEST_F(ReaderTest, LiteralsAndTheirErrors) {
  TextReaderFixture f("2 2.5 \"s\" 7 x \"str\" y");
  CMDLTextReader&   r = f.m_reader;
  EXPECT_EQ(r.ReadFloat(), 2.0f) << "an integer converts";
  EXPECT_EQ(r.ReadFloat(), 2.5f);
  EXPECT_STREQ(r.ReadString(), "s");
  EXPECT_EQ(r.ReadLong(), 7);
  EXPECT_FALSE(r.Failed());
  // A failed read returns zero or null but still takes the wrong token. If it did not, x would
  // turn up in all three messages.
  EXPECT_EQ(r.ReadLong(), 0);
  EXPECT_EQ(r.ReadFloat(), 0.0f);
  EXPECT_EQ(r.ReadString(), nullptr);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(StatusText(f.m_status),
            "3|Error (line 1): Expected \"Literal Long\", but found \"x\"\n"
            "3|Error (line 1): Expected \"Literal Float\", but found \"Literal String\"\n"
            "3|Error (line 1): Expected \"Literal String\", but found \"y\"\n");
}

TEST_F(ReaderTest, CountsAndSkips) {
  TextReaderFixture f("3 { x { 4 , ,");
  CMDLTextReader&   r = f.m_reader;
  int32_t           token;
  const char*       text;
  MDLTOKENVALUE     value;
  // ReadCount reads one token further than the count and hands it back, so the caller already
  // holds the "{" and must not read it again.
  EXPECT_EQ(r.ReadCount(&token, &text, &value), 3);
  EXPECT_EQ(token, '{');
  // The result -1 means that no count was given, which differs from a count of 0 and is not an
  // error. The token found instead is handed back so that it is not lost.
  EXPECT_EQ(r.ReadCount(&token, &text, &value), -1);
  EXPECT_EQ(token, MDLTOK_UNKNOWN);
  EXPECT_STREQ(text, "x");
  EXPECT_EQ(r.SkipIf('{', &token, &text), 1);
  EXPECT_EQ(token, MDLTOK_LONG);
  EXPECT_EQ(r.TakeCount(token, 4, &token, &text), 4);
  EXPECT_EQ(token, ',');
  // The first comma is already in the caller's hand, so this call reads the second, finds no match
  // and passes it on.
  EXPECT_EQ(r.SkipIf('}', &token, &text), 0);
  EXPECT_EQ(token, ',');
  EXPECT_FALSE(r.Failed());
}

TEST_F(ReaderTest, EndOfInputIsReportedOnceThenEveryExpectMismatches) {
  TextReaderFixture f("{\n");
  CMDLTextReader&   r = f.m_reader;
  r.Expect('{');
  r.Expect('}');
  // Running out of input sets both flags. The end is reported once, and later mismatches show an
  // empty text as the token found.
  EXPECT_EQ(r.Flags(), MDLREADER_ERROR | MDLREADER_END);
  r.Expect(',');
  EXPECT_EQ(r.NextToken(), MDLTOK_EOF);
  EXPECT_EQ(StatusText(f.m_status),
            "3|Error (line 2): Unexpected end of file\n"
            "3|Error (line 2): Expected \"}\", but found \"\"\n"
            "3|Error (line 2): Expected \",\", but found \"\"\n");
}

TEST_F(ReaderTest, ScannerOverflowEndsTheInputSilently) {
  TextReaderFixture f(std::string(300, 'a') + " b");
  // The scanner's error token reaches the caller as the end of input. The scanner has already
  // written its message, so the reader adds none.
  EXPECT_EQ(f.m_reader.NextToken(), MDLTOK_EOF);
  EXPECT_EQ(f.m_reader.Flags(), MDLREADER_ERROR | MDLREADER_END);
  EXPECT_EQ(StatusText(f.m_status), "3|Error (line 1): Token buffer overflow\n");
}

TEST_F(ReaderTest, ReportingOperations) {
  TextReaderFixture f("\n\nx");
  CMDLTextReader&   r = f.m_reader;
  r.NextToken();
  r.WarnCount(3, "vertices", 2);
  EXPECT_FALSE(r.Failed()) << "a warning fails nothing";
  r.ErrorDuplicate("NumBones");
  r.ErrorExpected(MDLTOK_GEOSETID);
  r.ErrorUnexpected("Foo");
  EXPECT_TRUE(r.Failed());
  MDLReport(&f.m_status, MDL_NOLINE, MDLMSG_COUNTS_MATCH, 2, "vertices", 3, "normals");
  MDLReport(&f.m_status, MDL_NOLINE, MDLMSG_OVERRAN, "Bone");
  MDLReport(&f.m_status, 9, MDLMSG_CREATE, "Bone");
  // The warning was raised first but is expected last, after the errors, which keep the order of
  // their calls.
  EXPECT_EQ(StatusText(f.m_status),
            "3|Error (line 3): Found duplicate \"NumBones\"\n"
            "3|Error (line 3): Expected \"GeosetId\"\n"
            "3|Error (line 3): Unexpected token \"Foo\"\n"
            "3|Error: found 2 \"vertices\", but 3 \"normals\", counts must match\n"
            "3|Error: Section Bone overran remaining buffer.\n"
            "3|Error (line 9): Could not create new Bone section (out of memory?)\n"
            "1|Warning (line 3): Expected 3 \"vertices\", but found 2\n");
}

TEST_F(ReaderTest, TopLevel) {
  struct CASE {
    const char* text;
    int         ok;
    const char* status;
  } cases[] = {
    {"", 1, ""},
    {"// nothing but a comment\n", 1, ""},
    {"Version { FormatVersion 800, } Version { FormatVersion 900, }", 1, ""},
    {"\nMesh { }", 0, "3|Error (line 2): Unexpected token \"Mesh\"\n"},
    {"Sphere", 0, "3|Error (line 1): Unexpected token \"Sphere\"\n"},
    {"5", 0, "3|Error (line 1): Unexpected token \"5\"\n"},
    // The missing "," takes the "}", so the block then meets the end of the file.
    {"Version { FormatVersion 800 }", 0,
     "3|Error (line 1): Expected \",\", but found \"}\"\n"
     "3|Error (line 1): Unexpected end of file\n"
     "3|Error (line 1): Expected \"}\", but found \"\"\n"},
  };
  // The texts are read without a version line in front, so the line numbers are those of the
  // table's own text. Empty input and a repeated Version block both pass without a message.
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(MDLFileReadText(c.text, &data, &status), c.ok) << c.text;
    EXPECT_EQ(StatusText(status), c.status) << c.text;
  }
}
