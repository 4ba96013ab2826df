/*
 * Checks that geoset animations, which give a geoset a constant or keyed alpha and colour, survive
 * binary GEOA sections and text blocks, and that spoiled input is refused with the expected
 * messages. Record builds one binary record, Geoa puts a count and a section around it, and the
 * tests send the result through the whole-file readers. Text may leave out the geoset id and a
 * default alpha, while the binary record has a fixed field for each.
 */
#include "MDLFile/MDLGeosetAnim.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

using NQuillan::C3Color;

namespace {

struct GeosetAnimTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// The fixed part is 28 bytes: size word, geoset id, alpha, three colour floats and flags.
// sizeSlack makes the size word disagree with the bytes that really follow.
MDLBytes Record(uint32_t geosetId, const MDLBytes& chunks, int32_t sizeSlack = 0) {
  MDLBytes b;
  b.U32((uint32_t)(28 + chunks.Size() + sizeSlack)).U32(geosetId).F32(0.5f).F32(1.0f).F32(0.5f).F32(0.25f).U32(1);
  return b.Raw(chunks);
}

MDLBytes Geoa(uint32_t count, const MDLBytes& records) {
  return MDLBytes().Section("GEOA", MDLBytes().U32(count).Raw(records));
}

}  // namespace

TEST_F(GeosetAnimTest, BinaryRecords) {
  MDLDATA               data;
  MDLGEOSETANIMSECTION* anim = data.geosetAnims.New();
  anim->alpha.interpolationType = MDLINTERP_DONTINTERP;
  anim->alpha.keys.SetCount(3);
  anim->staticColor = C3Color(0.25f, 0.5f, 1.0f);
  // 28 fixed bytes, a 16-byte track header and three alpha keys of 8 bytes each (time and value).
  EXPECT_EQ(MDLFileGeosetAnimSize(*anim), 68u);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "GEOA", &section));
  ASSERT_EQ(section.size(), 4u + 68);
  // After the record count and the fixed size and id, the first 1.0 is the default alpha and the
  // second starts the colour. The colour floats stand in the reverse order of the C3Color
  // arguments; colour keys are not reversed, as the track below shows.
  MDLBytes fixed = MDLBytes().U32(1).U32(68).U32(0).F32(1.0f).F32(1.0f).F32(0.5f).F32(0.25f).U32(0);
  EXPECT_TRUE(std::equal(fixed.Vector().begin(), fixed.Vector().end(), section.begin()))
      << "the constant colour is stored red first";

  // An empty alpha chunk still holds its header; the colour keys keep the record's order.
  MDLBytes colour = MDLBytes::Track("KGAC", 1, 1, 2, MDLBytes().U32(5).F32(0.1f).F32(0.2f).F32(0.3f));
  // The unknown chunk's size of 4 covers only the size word itself, so it has no payload and KGAC
  // follows at once.
  MDLBytes chunks = MDLBytes::Track("KGAO", 0, 0, -1, MDLBytes()).Raw(MDLBytes().Tag("KXYZ").U32(4)).Raw(colour);
  MDLDATA  back;
  back.geosetAnims.New()->geosetId = 9;   // read sections append
  CStatus status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Geoa(1, Record(3, chunks))), &back, &status)) << StatusText(status);
  ASSERT_EQ(back.geosetAnims.Count(), 2u);
  EXPECT_EQ(back.geosetAnims[0].geosetId, 9u);
  const MDLGEOSETANIMSECTION& read = back.geosetAnims[1];
  EXPECT_EQ(read.geosetId, 3u);
  EXPECT_EQ(read.staticAlpha, 0.5f);
  EXPECT_EQ(read.staticColor, C3Color(0.25f, 0.5f, 1.0f));
  EXPECT_EQ(read.flags, MDLGEOSETANIM_COLOR);
  EXPECT_EQ(read.alpha.Count(), 0u);
  ASSERT_EQ(read.color.Count(), 1u);
  EXPECT_EQ(read.color.globalSeqId, 2);
  EXPECT_EQ(read.color.keys[0].value, C3Color(0.1f, 0.2f, 0.3f));

  const char* keysOver = "3|Error: Section GeosetAnim keys overran remaining buffer.\n"
                         "2|Error reading Geoset anim section.\n";
  // The first case announces two keys and holds one, the third gives a size of 24 where 28 is the
  // minimum, and the last claims 32 bytes where 28 are left. That last one fails against the
  // section, not inside the record, and gets a single message.
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"keys past the record", Geoa(1, Record(0, MDLBytes::Track("KGAO", 2, 0, -1, MDLBytes().U32(0).F32(1)))),
     keysOver},
    {"a header cut", Geoa(1, Record(0, MDLBytes().Tag("KGAC").U32(0))), keysOver},
    {"record below its fixed part", Geoa(1, MDLBytes().U32(24).Zeros(20)), keysOver},
    {"record past the section", Geoa(1, Record(0, MDLBytes(), 4)),
     "3|Error: Section GeosetAnim overran remaining buffer.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA d;
    CStatus s;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &d, &s)) << c.name;
    EXPECT_EQ(StatusText(s), c.status) << c.name;
  }
}

TEST_F(GeosetAnimTest, TextBlocks) {
  // Opacity is read as another word for Alpha and comes back as Alpha when written.
  const char* text = "GeosetAnim { GeosetId 4, }\n"
                     "GeosetAnim { static Opacity 0.999, static Color { 0.25, 0.5, 1 }, }\n"
                     "GeosetAnim { Alpha 1 { Linear, 0: 0.5, } Color 1 { DontInterp, 7: { 1, 0, 0 }, } }\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status)) << StatusText(status);
  ASSERT_EQ(data.geosetAnims.Count(), 3u);
  EXPECT_EQ(data.geosetAnims[0].geosetId, 4u);
  EXPECT_EQ(data.geosetAnims[1].geosetId, 1u) << "without GeosetId, the animation's own index";
  EXPECT_EQ(data.geosetAnims[2].geosetId, 2u);
  EXPECT_EQ(data.geosetAnims[1].flags, MDLGEOSETANIM_COLOR) << "a static colour sets the flag";
  data.geosetAnims[0].staticColor = C3Color(0, 0, 0);   // not written without the flag
  // The first block gets no alpha line, because its alpha is still the default 1.
  EXPECT_EQ(MDLTestTextBody(data),
            "Version {\n\tFormatVersion 1300,\n}\n"
            "GeosetAnim {\n\tGeosetId 4,\n}\n"
            "GeosetAnim {\n\tstatic Alpha 0.999,\n\tstatic Color { 0.25, 0.5, 1 },\n\tGeosetId 1,\n}\n"
            "GeosetAnim {\n"
            "\tAlpha 1 {\n\t\tLinear,\n\t\t0: 0.5,\n\t}\n"
            "\tColor 1 {\n\t\tDontInterp,\n\t\t7: { 1, 0, 0 },\n\t}\n"
            "\tGeosetId 2,\n"
            "}\n");

  // Alpha and Opacity count as one item, so using both is a duplicate, reported under the word
  // that was written second.
  struct BAD {
    const char* text;
    const char* first;
  } bad[] = {
    {"GeosetAnim { static Alpha 0.5, Opacity { Linear, 0: 1, } }", "3|Error (line 1): Found duplicate \"Opacity\"\n"},
    {"GeosetAnim { static GeosetId 1, }", "3|Error (line 1): Unexpected token \"GeosetId\"\n"},
    {"GeosetAnim { Visibility 1, }", "3|Error (line 1): Unexpected token \"Visibility\"\n"},
  };
  for (const BAD& b : bad) {
    MDLDATA d;
    CStatus s;
    EXPECT_FALSE(MDLTestReadText(b.text, &d, &s)) << b.text;
    EXPECT_EQ(StatusLines(s)[0], b.first) << b.text;
  }
}
