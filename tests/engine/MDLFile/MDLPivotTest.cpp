/*
 * Checks pivot points in both file forms: a bare run of float triples in binary, a counted list in
 * text. The binary section has no count, so its size alone decides how many points there are.
 */
#include "MDLFile/MDLPivot.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

using NQuillan::C3Vector;

namespace {

struct PivotTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// The floats count up from 0, so each value shows its place: 24 bytes give (0, 1, 2) and (3, 4,
// 5), while 20 bytes stop inside the second point.
MDLBytes Points(uint32_t bytes) {
  MDLBytes b;
  for (uint32_t i = 0; i < bytes / 4; ++i)
    b.F32((float)i);
  return b;
}

}  // namespace

TEST_F(PivotTest, BinarySection) {
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("PIVT", Points(24))), &data, &status));
  ASSERT_EQ(data.pivots.Count(), 2u);
  EXPECT_EQ(data.pivots[1], C3Vector(3, 4, 5));

  MDLDATA cut;
  EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("PIVT", Points(20))), &cut, &status));
  EXPECT_EQ(StatusText(status), "3|Error: Section Pivot overran remaining buffer.\n");

  // A model that takes its animation from a file still writes its pivots, in both forms.
  YStrCopy(data.model.animationFile, "a.mdx", sizeof data.model.animationFile);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "PIVT", &section));
  EXPECT_EQ(section, Points(24).Vector());
  EXPECT_NE(MDLTestTextBody(data).find("PivotPoints 2 {\n\t{ 0, 1, 2 },\n\t{ 3, 4, 5 },\n}\n"), std::string::npos);
}

TEST_F(PivotTest, TextAppendsToNodePivots) {
  const char* text = "Helper \"h\" { Position { 1, 2, 3 }, }\n"
                     "PivotPoints 3 {\n\t{ 4, 5, 6 },\n\t{ 7, 8, 9.5 },\n}\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status, 400)) << StatusText(status);
  EXPECT_EQ(StatusText(status), "1|Warning (line 6): Expected 3 \"pivot points\", but found 2\n");
  ASSERT_EQ(data.pivots.Count(), 3u);
  EXPECT_EQ(data.pivots[0], C3Vector(1, 2, 3)) << "the helper's own pivot";
  EXPECT_EQ(data.pivots[2], C3Vector(7, 8, 9.5f));

  // A point with two components, then one without its trailing comma: both fail the read, whereas
  // the wrong count above only warns.
  for (const char* bad : {"PivotPoints { { 1, 2 }, }", "PivotPoints { { 1, 2, 3 } }"}) {
    MDLDATA d;
    CStatus s;
    EXPECT_FALSE(MDLTestReadText(bad, &d, &s)) << bad;
  }
}
