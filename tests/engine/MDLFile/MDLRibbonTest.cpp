/*
 * Checks ribbon emitters in text and binary, above all the colour, whose components are stored in
 * reverse order in the file. Text cases add items to a common block and compare both the result
 * and the full status, because a message does not always mean a failed read. Binary cases assemble
 * records whose tracks or fixed block end too early and expect the messages of the inner and outer
 * readers.
 */
#include "MDLFile/MDLRibbon.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct RibbonTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

const char* const s_required = "\tstatic HeightAbove 1,\n\tstatic HeightBelow 2,\n\tEmissionRate 3,\n\tLifeSpan 4,\n"
                               "\tRows 1,\n\tColumns 1,\n\tstatic TextureSlot 0,\n\tMaterialID 0,\n";

std::string Block(const std::string& items) {
  return std::string("RibbonEmitter \"r\" {\n") + s_required + items + "}\n";
}

}  // namespace

TEST_F(RibbonTest, ConstantColourIsStoredReversed) {
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(Block("\tstatic Alpha 0.5,\n\tstatic Color { 0.1, 0.2, 0.3 },\n"), &data, &status))
      << StatusText(status);
  EXPECT_EQ(StatusText(status), "");
  const MDLRIBBONEMITTER& r = data.ribbonEmitters[0];
  EXPECT_EQ(r.color, NQuillan::C3Color(0.1f, 0.2f, 0.3f));
  std::vector<uint8_t> binary = MDLTestBinary(data);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(binary, "RIBB", &section));
  // Count word, record size, 96 bytes of node and 56 of fixed block make 160. A constant lives in
  // the fixed block, so any track would make the section longer.
  ASSERT_EQ(section.size(), 4 + 4 + 96 + 56u) << "no tracks";
  float stored[3];
  // The colour is at byte 120, after the count, the record size, the node and four words of the
  // fixed block. Copying the bytes out avoids reading floats through a byte pointer.
  memcpy(stored, &section[4 + 4 + 96 + 16], sizeof stored);
  EXPECT_EQ(stored[0], 0.3f);
  EXPECT_EQ(stored[1], 0.2f);
  EXPECT_EQ(stored[2], 0.1f);
  MDLDATA back;
  ASSERT_TRUE(MDLFileReadBinary(binary.data(), (uint32_t)binary.size(), &back, &status)) << StatusText(status);
  EXPECT_EQ(back.ribbonEmitters[0].color, r.color);
  EXPECT_EQ(back.ribbonEmitters[0].alpha, 0.5f);
  // Gravity 0 is left out of the text.
  std::string body = MDLTestTextBody(back);
  EXPECT_EQ(body.find("Gravity"), std::string::npos);
  EXPECT_NE(body.find("\tstatic Color { 0.1, 0.2, 0.3 },\n"), std::string::npos) << body;
}

TEST_F(RibbonTest, TextItems) {
  struct CASE {
    const char* name;
    std::string text;
    int         ok;
    const char* status;
  } cases[] = {
    {"constant and track of one value", Block("\tstatic Alpha 1,\n\tAlpha 1 {\n\t\tLinear,\n\t\t0: 1,\n\t}\n"
                                              "\tstatic Color { 1, 1, 1 },\n"),
     0, "3|Error (line 11): Found duplicate \"Alpha\"\n"},
    {"Gravity may repeat", Block("\tstatic Alpha 1,\n\tstatic Color { 1, 1, 1 },\n\tGravity 1,\n\tGravity 2,\n"), 1,
     ""},
    {"missing Color", Block("\tstatic Alpha 1,\n"), 1, "3|Error: Expected \"Color\"\n"},
    // A "," must follow: the value is reported as well.
    {"static before a plain item", Block("\tstatic Alpha 1,\n\tstatic Color { 1, 1, 1 },\n\tstatic Gravity 2,\n"), 0,
     "3|Error (line 12): Unexpected token \"Gravity\"\n3|Error (line 12): Expected \",\", but found \"Literal Long\"\n"
     "3|Error (line 12): Unexpected token \",\"\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(MDLTestReadText(c.text, &data, &status), c.ok) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
  }
}

TEST_F(RibbonTest, BrokenRecords) {
  MDLBytes node = MDLBytes::Node("r", 0, -1, MDLOBJ_TYPE_RIBBONEMITTER);
  // Both sizes include their own word: the record size adds 4 for itself, and the fixed block's 56
  // is one word plus 52 zero bytes.
  auto     record = [&](const MDLBytes& tracks) {
    MDLBytes b;
    b.U32((uint32_t)(4 + node.Size() + 56 + tracks.Size())).Raw(node).U32(56).Zeros(52).Raw(tracks);
    return MDLBytes().Section("RIBB", MDLBytes().U32(1).Raw(b));
  };
  // The texture slot track announces three keys but has only four bytes after its header. In the
  // last row the record size of 120 agrees with the section, so the outer check passes; the fixed
  // block then needs 56 bytes and finds 20.
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"colour track without keys", record(MDLBytes::Track("KRCO", 0, 1, -1, MDLBytes())),
     "2|Error reading color portion of RibbonEmitter.\n2|Error reading RibbonEmitter.\n"},
    {"texture slot track cut", record(MDLBytes().Tag("KRTX").U32(3).U32(0).I32(-1).U32(0)),
     "2|Error reading texture slot keys portion of RibbonEmitter.\n2|Error reading RibbonEmitter.\n"},
    {"shorter than its count word", MDLBytes().Section("RIBB", MDLBytes().U8(0)),
     "3|Error: Section RibbonEmitter Section overran remaining buffer.\n"},
    {"fixed block cut", MDLBytes().Section("RIBB", MDLBytes().U32(1).U32(4 + 96 + 20).Raw(node).Zeros(20)),
     "3|Error: Section RibbonEmitters overran remaining buffer.\n2|Error reading RibbonEmitter.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &data, &status)) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
  }
}
