/*
 * Checks texture animations in both file forms: the size and bytes of a written TXAN record, the
 * reading of hand-built binary chunks, and a text block that is read and written again. The
 * helpers build sections from raw bytes, so a case can state a count or size that its data does
 * not match. Failing cases compare the status text too, which tells apart the places where reading
 * stopped.
 */
#include "MDLFile/MDLTextureAnim.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

using NQuillan::C3Vector;

namespace {

struct TextureAnimTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

MDLBytes VectorKeys(uint32_t n) {
  MDLBytes keys;
  // A key takes 16 bytes, a time and three floats, and the times run 0, 10, 20 so that they
  // ascend.
  for (uint32_t i = 0; i < n; ++i)
    keys.U32(10 * i).F32(1).F32(2).F32(3);
  return keys;
}

// A TXAN section of one record holding the chunks.
MDLBytes Txan(const MDLBytes& chunks, int32_t sizeSlack = 0) {
  // The leading 1 is the record count. The record's size word counts itself, hence the 4, and a
  // positive sizeSlack makes the record claim more bytes than the section holds.
  return MDLBytes().Section("TXAN", MDLBytes().U32(1).U32((uint32_t)(4 + chunks.Size() + sizeSlack)).Raw(chunks));
}

}  // namespace

TEST_F(TextureAnimTest, LinearTranslationRecordIs52Bytes) {
  MDLDATA            data;
  MDLTEXANIMSECTION* anim = data.textureAnims.New();
  anim->translation.interpolationType = MDLINTERP_LINEAR;
  anim->translation.keys.SetCount(2);
  anim->translation.keys[1].time  = 100;
  anim->translation.keys[1].value = C3Vector(1, 0, 0);
  // 4 bytes of size word, 16 of track header (tag, key count, interpolation, global sequence) and
  // 2 keys of 16 bytes give 52. The empty rotation and scaling tracks add nothing.
  EXPECT_EQ(MDLFileTextureAnimSize(*anim), 52u);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "TXAN", &section));
  ASSERT_EQ(section.size(), 4u + 52);
  // The section starts with the four-byte record count, so byte 4 is the low byte of the size
  // word.
  EXPECT_EQ(section[4], 52) << "the record's size word";
}

TEST_F(TextureAnimTest, BinaryChunks) {
  // The arguments after the tag are the key count, interpolation type and global sequence id,
  // followed by the key bytes. The count is independent of those bytes, which lets a case below
  // promise two keys and deliver one.
  MDLBytes tr = MDLBytes::Track("KTAT", 2, 1, -1, VectorKeys(2));
  MDLBytes sc = MDLBytes::Track("KTAS", 1, 0, 3, VectorKeys(1));
  MDLBytes rt = MDLBytes::Track("KTAR", 1, 0, -1, MDLBytes().U32(0).U64(0));
  // The size of an unknown chunk covers its size word and payload but not its tag: 4 + 4 = 8 here.
  // The last case states 12 with the same 8 bytes present and so runs past its record.
  MDLBytes unknown = MDLBytes().Tag("KXYZ").U32(8).U32(7);
  const char* overran = "3|Error: Section TexAnim overran remaining buffer.\n";
  struct CASE {
    const char* name;
    MDLBytes    section;
    int         ok;
    const char* status;
  } cases[] = {
    {"any order, an unknown chunk between", Txan(MDLBytes(sc).Raw(unknown).Raw(rt).Raw(tr)), 1, ""},
    {"translation without keys", Txan(MDLBytes::Track("KTAT", 0, 1, -1, MDLBytes())), 0,
     "2|Error reading transkeys of texanim.\n"},
    {"rotation keys cut", Txan(MDLBytes::Track("KTAR", 2, 0, -1, MDLBytes().U32(0).U64(0))), 0,
     "2|Error reading rotkeys of texanim.\n"},
    {"scaling header cut", Txan(MDLBytes().Tag("KTAS").U32(1).U32(0)), 0, "2|Error reading scalekeys of texanim.\n"},
    {"record past the section", Txan(MDLBytes(tr), 4), 0, overran},
    {"unknown chunk past the record", Txan(MDLBytes().Tag("KXYZ").U32(12).U32(0)), 0, overran},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(MDLTestReadBinary(MDLTestFile(c.section), &data, &status), c.ok) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
    // A refused file is checked by its status alone, since its data may be partly filled.
    if (!c.ok)
      continue;
    ASSERT_EQ(data.textureAnims.Count(), 1u);
    const MDLTEXANIMSECTION& anim = data.textureAnims[0];
    EXPECT_EQ(anim.translation.Count(), 2u);
    EXPECT_EQ(anim.translation.interpolationType, MDLINTERP_LINEAR);
    EXPECT_EQ(anim.rotation.Count(), 1u);
    // The id 3 was given to the scaling track alone, so finding it here shows that the chunks were
    // matched by tag and not by position.
    EXPECT_EQ(anim.scaling.globalSeqId, 3);
  }
}

TEST_F(TextureAnimTest, TextBlocks) {
  // The block gives Scaling before Translation, leaves out one key count and announces two
  // animations where there is one. Reading accepts all three, and the wrong count costs a warning
  // at the closing line.
  const char* text = "TextureAnims 2 {\n"
                     "\tTVertexAnim {\n"
                     "\t\tScaling 1 { DontInterp, 0: { 2, 2, 2 }, }\n"
                     "\t\tTranslation { Linear, GlobalSeqId 1, 0: { 0, 0, 0 }, 50: { 0, 1, 0 }, }\n"
                     "\t}\n"
                     "}\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status)) << StatusText(status);
  EXPECT_EQ(StatusText(status), "1|Warning (line 6): Expected 2 \"texture animations\", but found 1\n");
  ASSERT_EQ(data.textureAnims.Count(), 1u);
  EXPECT_EQ(data.textureAnims[0].translation.globalSeqId, 1);
  // The writer uses its own order, Translation before Scaling, and fills in the real counts, so
  // the output differs from the input although the data is the same.
  EXPECT_EQ(MDLTestTextBody(data),
            "Version {\n\tFormatVersion 1300,\n}\n"
            "TextureAnims 1 {\n"
            "\tTVertexAnim {\n"
            "\t\tTranslation 2 {\n"
            "\t\t\tLinear,\n"
            "\t\t\tGlobalSeqId 1,\n"
            "\t\t\t0: { 0, 0, 0 },\n"
            "\t\t\t50: { 0, 1, 0 },\n"
            "\t\t}\n"
            "\t\tScaling 1 {\n"
            "\t\t\tDontInterp,\n"
            "\t\t\t0: { 2, 2, 2 },\n"
            "\t\t}\n"
            "\t}\n"
            "}\n");
  struct BAD {
    const char* text;
    const char* first;
  } bad[] = {
    {"TextureAnims { TVertexAnim { Scaling { Linear, 0: { 1, 1, 1 }, } Scaling { Linear, 0: { 1, 1, 1 }, } } }",
     "3|Error (line 1): Found duplicate \"Scaling\"\n"},
    {"TextureAnims { TVertexAnim { Alpha { 0: 1, } } }", "3|Error (line 1): Unexpected token \"Alpha\"\n"},
  };
  for (const BAD& b : bad) {
    MDLDATA d;
    CStatus s;
    EXPECT_FALSE(MDLTestReadText(b.text, &d, &s)) << b.text;
    // Just the first status line is compared, because a failed parse may report more after it.
    EXPECT_EQ(StatusLines(s)[0], b.first) << b.text;
  }
}
