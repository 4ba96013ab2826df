/*
 * Checks sequences and global sequences, which sit in the SEQS and GLBS sections of a binary file
 * and in counted blocks of a text file. Hand-built sections test the size rules, and a model
 * filled in memory pins the byte layout. Text models show which older forms are accepted, which
 * defaults are filled in and which values the writer omits. They also separate input that is only
 * reported from input that fails the read.
 */
#include "MDLFile/MDLSequences.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct SequencesTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// One record is 140 bytes: 80 for the name and 60 for the other fields, of which the 24 zeros are
// the extent's two corners. The size checks below rest on this length.
MDLBytes SequenceRecord(const char* name, uint32_t start, uint32_t end) {
  MDLBytes b;
  b.Text(name, 80).U32(start).U32(end).F32(0).U32(0).F32(0).Zeros(24).F32(0).U32(0).U32(0).U32(150);
  return b;
}

}  // namespace

// A SEQS section must be exactly its count word plus 140 bytes a record: 4 + 2 x 140 = 284 fits a
// count of 2, while 3 would need 424. GLBS has no count, so its size must divide by 4: 8 bytes are
// two durations, 6 are refused.
TEST_F(SequencesTest, BinarySizesAndRefusals) {
  MDLBytes two = MDLBytes().Raw(SequenceRecord("a", 0, 10)).Raw(SequenceRecord("b", 20, 30));
  const char* seqx = "2|Invalid SEQX section detected in model -- nonintegral number of sequences.\n";
  const char* glbx = "2|Invalid GLBX section detected in model -- nonintegral number of global sequences.\n";
  struct CASE {
    const char* name;
    MDLBytes    section;
    int         ok;
    const char* status;
    uint32_t    sequences, globals;
  } cases[] = {
    {"284 bytes, count 2", MDLBytes().Section("SEQS", MDLBytes().U32(2).Raw(two)), 1, "", 2, 0},
    {"284 bytes, count 3", MDLBytes().Section("SEQS", MDLBytes().U32(3).Raw(two)), 0, seqx, 0, 0},
    // 140 x (2^30 + 1) wraps to 140 in 32 bits.
    {"count that wraps", MDLBytes().Section("SEQS", MDLBytes().U32(0x40000001).Raw(SequenceRecord("a", 0, 1))), 0,
     seqx, 0, 0},
    {"a count without records", MDLBytes().Section("SEQS", MDLBytes().U8(1).U8(0)), 0, seqx, 0, 0},
    {"second section replaces", MDLBytes().Section("SEQS", MDLBytes().U32(2).Raw(two))
                                    .Section("SEQS", MDLBytes().U32(1).Raw(SequenceRecord("c", 5, 6))), 1, "", 1, 0},
    {"two durations", MDLBytes().Section("GLBS", MDLBytes().U32(100).U32(200)), 1, "", 0, 2},
    {"a duration and a half", MDLBytes().Section("GLBS", MDLBytes().U32(100).U8(1).U8(2)), 0, glbx, 0, 0},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(MDLTestReadBinary(MDLTestFile(c.section), &data, &status), c.ok) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
    // After a refused read the counts are not looked at, so the zeros in those rows are only
    // fillers.
    if (!c.ok)
      continue;
    EXPECT_EQ(data.sequences.Count(), c.sequences) << c.name;
    EXPECT_EQ(data.globalSequences.Count(), c.globals) << c.name;
  }
}

TEST_F(SequencesTest, RecordLayout) {
  MDLDATA              data;
  MDLSEQUENCESSECTION* seq = data.sequences.New();
  YStrCopy(seq->name, "Walk", sizeof seq->name);
  seq->start            = 100;
  seq->end              = 900;
  seq->moveSpeed        = 2.5f;
  seq->flags            = MDLSEQUENCE_NONLOOPING;
  seq->extent.radius    = 4.0f;
  seq->extent.extentMin = NQuillan::C3Vector(-1, -2, -3);
  seq->extent.extentMax = NQuillan::C3Vector(1, 2, 3);
  seq->frequency        = 0.5f;
  seq->replayMin        = 1;
  seq->replayMax        = 2;
  seq->blendTime        = 300;
  data.globalSequences.New()->duration = 1234;
  std::vector<uint8_t> file = MDLTestBinary(data), seqs, glbs;
  ASSERT_TRUE(MDLTestSection(file, "SEQS", &seqs));
  ASSERT_TRUE(MDLTestSection(file, "GLBS", &glbs));
  // The extent's radius comes before its minimum and maximum corners. SEQS starts with a count
  // word, 144 bytes in all here, while GLBS is the bare durations.
  MDLBytes expected;
  expected.U32(1).Text("Walk", 80).U32(100).U32(900).F32(2.5f).U32(1).F32(4).F32(-1).F32(-2).F32(-3);
  expected.F32(1).F32(2).F32(3).F32(0.5f).U32(1).U32(2).U32(300);
  EXPECT_EQ(seqs, expected.Vector());
  EXPECT_EQ(glbs, MDLBytes().U32(1234).Vector());
}

// At version 800 the model's BlendTime of 200 fills in for a sequence that gives none; at 900 and
// 1300 such a sequence gets 150 instead. Walk gives 0 itself and keeps it, so zero must not be
// taken to mean missing.
TEST_F(SequencesTest, BlendTimeOfOlderFiles) {
  const char* text = "Model \"m\" { BlendTime 200, }\n"
                     "Sequences 2 {\n"
                     "\tAnim \"Stand\" { Interval { 0, 1000 }, }\n"
                     "\tAnim \"Walk\" { Interval { 1000, 2000 }, BlendTime 0, }\n"
                     "}\n";
  struct CASE {
    uint32_t version;
    uint32_t blendTime;
  } cases[] = {{800, 200}, {900, 150}, {1300, 150}};
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    ASSERT_TRUE(MDLTestReadText(text, &data, &status, c.version)) << StatusText(status);
    ASSERT_EQ(data.sequences.Count(), 2u);
    EXPECT_EQ(data.sequences[0].blendTime, c.blendTime) << c.version;
    EXPECT_EQ(data.sequences[1].blendTime, 0u) << "a sequence's own blend time stays";
  }
}

TEST_F(SequencesTest, TextFormsAndWhatIsNotWritten) {
  // With the x added below, the name has one character more than is kept, so the x must be cut
  // off.
  std::string name79(79, 'n');
  std::string text = "Sequences 3 {\n"
                     "\tAnim \"" + name79 + "x\" {\n"
                     "\t\tInterval { 10, 20 },\n"
                     "\t\tReplay { 0, 5 },\n"
                     "\t\tGeoset { MinimumExtent { 1, 1, 1 }, BoundsRadius 9, }\n"
                     "\t\tMoveSpeed 0.0000001,\n"
                     "\t}\n"
                     "\tAnim \"NoInterval\" { NonLooping, }\n"
                     "}\n"
                     "GlobalSequences 1 { Interval { 100, 1100 }, Interval { 5, 7 }, }\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status, 1300)) << StatusText(status);
  EXPECT_EQ(StatusText(status),
            "3|Error: Expected \"Interval\"\n"
            "1|Warning (line 10): Expected 3 \"sequences\", but found 2\n"
            "1|Warning (line 11): Expected 1 \"global sequences\", but found 2\n");
  ASSERT_EQ(data.sequences.Count(), 2u);
  const MDLSEQUENCESSECTION& first = data.sequences[0];
  EXPECT_EQ(first.name, name79) << "79 characters kept";
  EXPECT_EQ(first.replayMin, 0u);
  EXPECT_EQ(first.replayMax, 5u);
  EXPECT_EQ(first.extent.radius, 0.0f) << "the old per-geoset extent is dropped";
  ASSERT_EQ(data.globalSequences.Count(), 2u);
  // The Interval form turns into a duration, end less start: 1100 - 100 = 1000 and 7 - 5 = 2. The
  // writer gives it back as Duration.
  EXPECT_EQ(data.globalSequences[0].duration, 1000u);
  EXPECT_EQ(data.globalSequences[1].duration, 2u);

  std::string body = MDLTestTextBody(data);
  // Leaving a value out can lose it: the replayMax of 5 read above does not survive a text round
  // trip. The speed of 0.0000001 is dropped because 2^-22 is about 0.00000024.
  EXPECT_EQ(body.find("Replay"), std::string::npos) << "a replay of 0 and 5 is not written";
  EXPECT_EQ(body.find("MoveSpeed"), std::string::npos) << "below 2^-22";
  EXPECT_NE(body.find("GlobalSequences 2 {\n\tDuration 1000,\n\tDuration 2,\n}\n"), std::string::npos) << body;
  // The input gave this sequence neither an interval nor a blend time, but both are written, as
  // zeros and as the default 150.
  EXPECT_NE(body.find("\tAnim \"NoInterval\" {\n\t\tInterval { 0, 0 },\n\t\tNonLooping,\n\t\tBlendTime 150,\n\t}\n"),
            std::string::npos)
      << body;
}

TEST_F(SequencesTest, TextErrorsFailTheSection) {
  // In turn: a repeated item, an unknown item, a missing comma between numbers and one missing
  // after a duration. Unlike the missing Interval above, each fails the read. Only the severity is
  // compared, not the wording.
  const char* cases[] = {
    "Sequences { Anim \"a\" { Interval { 0, 1 }, Interval { 0, 2 }, } }",
    "Sequences { Anim \"a\" { Interval { 0, 1 }, Speed 3, } }",
    "Sequences { Anim \"a\" { Interval { 0 1 }, } }",
    "GlobalSequences { Duration 5 }",
  };
  for (const char* text : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_FALSE(MDLTestReadText(text, &data, &status)) << text;
    EXPECT_EQ(status.GetMaxSeverity(), 3) << text;
  }
}
