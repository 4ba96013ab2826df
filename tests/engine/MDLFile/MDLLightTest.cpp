/*
 * Checks light records in binary and text form. Record and Lite build LITE sections with or
 * without the ambient constants, and the tests read them under a version that fits. They compare
 * the fields, the defaults and the status texts, then write the data again. The main concerns are
 * the colour order, the ambient fields that depend on the version, and that a light read from text
 * survives a trip through binary unchanged.
 */
#include "MDLFile/MDLLight.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct LightTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// One light record: node, the 28 bytes of constants (colour 1, 0.5, 0 as stored), the ambient
// constants when asked, then the chunks.
MDLBytes Record(bool ambient, const MDLBytes& chunks = MDLBytes()) {
  MDLBytes node = MDLBytes::Node("l", 0, -1, MDLOBJ_TYPE_LIGHT);
  MDLBytes fixed;
  // In order: the type, the attenuation start and end, three colour components and the intensity,
  // seven words or 28 bytes.
  fixed.U32(MDLLIGHT_DIRECTIONAL).F32(10).F32(20).F32(1).F32(0.5f).F32(0).F32(2);
  if (ambient)
    fixed.F32(0.25f).F32(0.5f).F32(0.75f).F32(3);
  MDLBytes b;
  // The size word counts itself, the node, the constants and the chunks, so it has to be worked
  // out after all of them are built.
  return b.U32((uint32_t)(4 + node.Size() + fixed.Size() + chunks.Size())).Raw(node).Raw(fixed).Raw(chunks);
}

MDLBytes Lite(const MDLBytes& records) {
  return MDLBytes().Section("LITE", MDLBytes().U32(1).Raw(records));
}

}  // namespace

TEST_F(LightTest, AmbientConstantsFromVersion700) {
  for (uint32_t version : {600u, 1300u}) {
    MDLDATA data;
    CStatus status;
    ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Lite(Record(version >= 700)), version), &data, &status))
        << version << StatusText(status);
    ASSERT_EQ(data.lights.Count(), 1u);
    const MDLLIGHTSECTION& l = data.lights[0];
    EXPECT_EQ(l.type, MDLLIGHT_DIRECTIONAL);
    EXPECT_EQ(l.attenuationEnd, 20.0f);
    // Stored red, green, blue.
    EXPECT_EQ(l.color, NQuillan::C3Color(0.0f, 0.5f, 1.0f)) << version;
    EXPECT_EQ(l.intensity, 2.0f);
    // An older record has no ambient constants, so the fields must hold their defaults. Reading 16
    // more bytes there would run into whatever follows the record.
    if (version < 700) {
      EXPECT_EQ(l.ambColor, NQuillan::C3Color(1, 1, 1));
      EXPECT_EQ(l.ambIntensity, 0.0f);
    } else {
      EXPECT_EQ(l.ambColor, NQuillan::C3Color(0.75f, 0.5f, 0.25f));
      EXPECT_EQ(l.ambIntensity, 3.0f);
    }
  }
  EXPECT_EQ(Record(true).Size(), Record(false).Size() + 16);
  // The text lists the colour in the record's order; the writer always has the ambient fields.
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Lite(Record(false)), 600), &data, &status));
  EXPECT_NE(MDLTestTextBody(data).find("\tstatic Color { 0, 0.5, 1 },\n"), std::string::npos);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "LITE", &section));
  // The data came from version 600, yet the section written holds the count word and a record with
  // the 16 ambient bytes.
  EXPECT_EQ(section.size(), 4 + Record(true).Size());
}

TEST_F(LightTest, BrokenRecords) {
  // A track that states zero keys is refused rather than taken as absent.
  MDLBytes zeroKeys = MDLBytes::Track("KLAC", 0, 1, -1, MDLBytes());
  // States 50 keys, but only four bytes follow the track header.
  MDLBytes visPast  = MDLBytes().Tag("KVIS").U32(50).U32(0).I32(-1).U32(0);
  // The size word of the last case, 4 + 96 + 20 = 120, agrees with its bytes, but 20 bytes cannot
  // hold the 28 of the constants. The case before it states 4000 bytes where about 100 follow.
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"colour track without keys", Lite(Record(true, zeroKeys)),
     "2|Error reading light color keys.\n2|Error reading light section.\n"},
    {"visibility past the end", Lite(Record(true, visPast)),
     "2|Error reading light intensity keys.\n2|Error reading light section.\n"},
    {"section of a count word cut short", MDLBytes().Section("LITE", MDLBytes().U8(1).U8(0)),
     "3|Error: Section Light overran remaining buffer.\n"},
    {"record size past the section", MDLBytes().Section("LITE", MDLBytes().U32(1).U32(4000).Zeros(100)),
     "3|Error: Section Light overran remaining buffer.\n2|Error reading light section.\n"},
    {"record without its constants", MDLBytes().Section("LITE", MDLBytes().U32(1).U32(4 + 96 + 20).Raw(
                                                                    MDLBytes::Node("l", 0, -1, 0x100)).Zeros(20)),
     "3|Error: Section Lights overran remaining buffer.\n2|Error reading light section.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &data, &status)) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
  }
}

// The same ambient block is read under two versions. At 600 its Color and Intensity go to the
// ambient fields and the light's own stay at (1, 1, 1) and 0; at 1300 it is the other way round.
TEST_F(LightTest, TextBlocks) {
  const std::string ambient = "Light \"a\" {\n\tAmbient,\n\tstatic AttenuationStart 1,\n\tstatic AttenuationEnd 2,\n"
                              "\tstatic Intensity 0.5,\n\tstatic Color { 0.25, 0.5, 0.75 },\n}\n";
  struct CASE {
    const char*       name;
    std::string       text;
    uint32_t          version;
    NQuillan::C3Color color, ambColor;
    float             intensity, ambIntensity;
    int               ok;
    const char*       status;
  } cases[] = {
    {"old ambient light fills the ambient fields", ambient, 600, {1, 1, 1}, {0.25f, 0.5f, 0.75f}, 0, 0.5f, 1, ""},
    {"new ambient light fills its own fields", ambient, 1300, {0.25f, 0.5f, 0.75f}, {1, 1, 1}, 0.5f, 0, 1, ""},
    {"missing Intensity keeps 0",
     "Light \"b\" {\n\tstatic AttenuationStart 1,\n\tstatic AttenuationEnd 2,\n\tstatic Color { 0, 0, 1 },\n}\n",
     1300, {0, 0, 1}, {1, 1, 1}, 0, 0, 1, "3|Error: Expected \"Intensity\"\n"},
    {"static before Visibility",
     "Light \"c\" {\n\tstatic AttenuationStart 1,\n\tstatic AttenuationEnd 2,\n\tstatic Intensity 1,\n"
     "\tstatic Color { 1, 1, 1 },\n\tstatic Visibility 1 {\n\t\tLinear,\n\t\t0: 1,\n\t}\n}\n",
     1300, {1, 1, 1}, {1, 1, 1}, 1, 0, 0, "3|Error (line 7): Unexpected token \"Visibility\"\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    // The result and the status are separate: a missing Intensity adds a message, but the read
    // still succeeds and the field keeps 0.
    EXPECT_EQ(MDLTestReadText(c.text, &data, &status, c.version), c.ok) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
    // The light stays in the list even when its block fails, with the values read before the
    // error, so the checks below hold for the failing case too.
    ASSERT_EQ(data.lights.Count(), 1u) << c.name;
    const MDLLIGHTSECTION& l = data.lights[0];
    EXPECT_EQ(l.color, c.color) << c.name;
    EXPECT_EQ(l.ambColor, c.ambColor) << c.name;
    EXPECT_EQ(l.intensity, c.intensity) << c.name;
    EXPECT_EQ(l.ambIntensity, c.ambIntensity) << c.name;
  }
}

// The light has one animated and several static fields, so the trip covers both a track chunk and
// the constants of the record.
TEST_F(LightTest, TextWithoutVersionThroughBinaryReadsBackEqual) {
  const char* text = "Light \"old\" {\n\tPosition { 1, 2, 3 },\n\tOmnidirectional,\n\tAttenuationStart 1 {\n"
                     "\t\tLinear,\n\t\t0: 5,\n\t}\n\tstatic AttenuationEnd 9,\n\tstatic Intensity 0.75,\n"
                     "\tstatic Color { 0.5, 0.25, 1 },\n}\n";
  MDLDATA first;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &first, &status)) << StatusText(status);
  // The light's Position is kept in the pivot list, not in the light, so one light must give one
  // pivot.
  ASSERT_EQ(first.pivots.Count(), 1u);
  std::vector<uint8_t> binary = MDLTestBinary(first);
  ASSERT_FALSE(binary.empty());
  MDLDATA back;
  ASSERT_TRUE(MDLFileReadBinary(binary.data(), (uint32_t)binary.size(), &back, &status)) << StatusText(status);
  // The text named no version; the binary writer states 1300, and the ambient constants must be
  // read accordingly.
  EXPECT_EQ(back.version, 1300u);
  ASSERT_EQ(back.pivots.Count(), 1u);
  EXPECT_EQ(back.pivots[0], NQuillan::C3Vector(1, 2, 3));
  // Writing the data that was read back must give the same bytes, which would also show a loss in
  // fields not compared here one by one.
  EXPECT_EQ(MDLTestBinary(back), binary);
  EXPECT_EQ(MDLTestTextBody(back), MDLTestTextBody(first));
  EXPECT_EQ(back.lights[0].attenuationStartTrack.Count(), 1u);
  // Text and binary order the colour differently, so three distinct components show that the
  // writer and the reader each turn it round once.
  EXPECT_EQ(back.lights[0].color, NQuillan::C3Color(0.5f, 0.25f, 1));
}
