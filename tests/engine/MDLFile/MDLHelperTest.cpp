/*
 * Reads helpers in binary and text form, writes them back and compares the result with the input.
 * The binary test builds HELP sections by hand and checks the status text of those that must fail.
 * The text test reads whole blocks and compares the written body exactly. The fixture calls
 * MDLFileInitialize ahead of each test.
 */
#include "MDLFile/MDLHelper.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct HelperTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

}  // namespace

// The first case has a count word of 0 followed by two nodes, and both must be read: the reader
// goes by the section's length, not by the count.
TEST_F(HelperTest, BinarySection) {
  MDLBytes tr = MDLBytes::Track("KGTR", 1, 0, -1, MDLBytes().U32(0).F32(1).F32(2).F32(3));
  struct CASE {
    const char* name;
    MDLBytes    data;
    int         ok;
    const char* status;
  } cases[] = {
    {"two helpers, a count of 0", MDLBytes().U32(0).Raw(MDLBytes::Node("a", 0, -1, 0)).Raw(MDLBytes::Node("b", 1, 0, 8, tr)),
     1, ""},
    {"the last node past the section", MDLBytes().U32(1).Raw(MDLBytes::Node("a", 0, -1, 0)).U32(200).Zeros(90), 0,
     "3|Error: Section Helper overran remaining buffer.\n"},
    {"a node that fails", MDLBytes().U32(1).Raw(MDLBytes::Node("a", 0, -1, 0, MDLBytes::Track("KGTR", 0, 0, -1, MDLBytes()))),
     0, "2|Could not read trans keys in gen object.\n2|Error reading gen object portion of helper.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("HELP", c.data)), &data, &status), c.ok) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
    if (!c.ok)
      continue;
    ASSERT_EQ(data.helpers.Count(), 2u);
    // Node "b" has object id 1, so slot 1 of the object table must point at the element inside the
    // helpers array, not at a copy.
    EXPECT_EQ(data.objects[1], &data.helpers[1]);
    EXPECT_EQ(data.helpers[1].flags, MDLOBJ_BILLBOARDED);
    std::vector<uint8_t> section;
    ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "HELP", &section));
    MDLBytes expected = MDLBytes().U32(2).Raw(MDLBytes::Node("a", 0, -1, 0)).Raw(MDLBytes::Node("b", 1, 0, 8, tr));
    EXPECT_EQ(section, expected.Vector()) << "the true count is written";
  }
}

TEST_F(HelperTest, TextBlocks) {
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText("Helper \"Root\" { }\nHelper \"Tip\" { Parent 0, Billboarded, }\n", &data, &status))
      << StatusText(status);
  std::string body = MDLTestTextBody(data);
  EXPECT_EQ(body.substr(body.find("Helper \"Root\"")),
            "Helper \"Root\" {\n}\nHelper \"Tip\" {\n\tParent 0,\t// \"Root\"\n\tBillboarded,\n}\n"
            "PivotPoints 2 {\n\t{ 0, 0, 0 },\n\t{ 0, 0, 0 },\n}\n")
      << "helpers only: no ObjectId lines; a file without Version gives each helper a pivot";

  // GeosetId is not a helper token, so the block is refused although its syntax is sound.
  MDLDATA bad;
  EXPECT_FALSE(MDLTestReadText("Helper \"h\" { GeosetId 3, }", &bad, &status, 1300));
  EXPECT_NE(StatusText(status).find("Unexpected token \"GeosetId\""), std::string::npos);
}
