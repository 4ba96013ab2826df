/*
 * Checks how model attachments are read and written in the binary and the text format. The helpers
 * build either an MDLDATA by hand or the bytes of an ATCH section; the tests pass these through
 * the reader, write the result again and compare it with the expected bytes or text. Broken input
 * must make the read fail, and for binary records with an exact status text. The byte that names
 * the bone above an attachment is computed from the object table, so that table has to be rebuilt
 * after nodes are added by hand.
 */
#include "MDLFile/MDLAttachment.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct AttachmentTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// A bone (geoset anim id 7), a helper under it and an attachment under the helper; ids in the
// written order.
void BuildChain(MDLDATA* data) {
  // Resulting ids: bone 0, helper 1, attachment 2. The parent fields refer to these ids, so the
  // attachment reaches the bone in two steps.
  data->textures.New();
  MDLBONESECTION* bone = data->bones.New();
  bone->geosetAnimId   = 7;
  data->helpers.New()->parent = 0;
  data->attachments.New()->parent = 1;
  data->helpers[0].objectId       = 1;
  data->attachments[0].objectId   = 2;
  // Ids 0 to 2 index the table, so it gets three slots before the rebuild.
  data->objects.SetCount(3);
  MDLFileRebuildObjectTable(data);
}

// The size word counts itself, the node, 265 fixed bytes (id 4, ancestor byte 1, path 260) and the
// tracks. sizeSlack changes only that word, not the bytes that follow, so a record can claim too
// much or too little.
MDLBytes Record(const MDLBytes& tracks, int32_t sizeSlack = 0) {
  MDLBytes node = MDLBytes::Node("a", 0, -1, MDLOBJ_TYPE_ATTACHMENT);
  MDLBytes b;
  b.U32((uint32_t)(4 + node.Size() + 265 + tracks.Size() + sizeSlack)).Raw(node).U32(5).U8(0xAB);
  return b.Text("Sword.mdx", 260).Raw(tracks);
}

MDLBytes Atch(const MDLBytes& records) {
  return MDLBytes().Section("ATCH", MDLBytes().U32(1).U32(5).Raw(records));
}

}  // namespace

// The byte holds the geoset anim id of the bone found by walking up the parents, here 7 through
// the helper, and 0xFF when no single one applies. In the cycle case the helper points back at
// attachment 2, whose parent is helper 1, so the walk has to end by itself.
TEST_F(AttachmentTest, AncestorByte) {
  struct CASE {
    const char* name;
    void        (*change)(MDLDATA*);
    uint8_t     byte;
  } cases[] = {
    {"bone above the helper", [](MDLDATA*) {}, 7},
    {"bone of several geosets", [](MDLDATA* d) { d->bones[0].geosetId = MDLBONE_MULTIPLE; }, 0xFF},
    {"no bone above", [](MDLDATA* d) { d->helpers[0].parent = -1; }, 0xFF},
    {"a cycle", [](MDLDATA* d) { d->helpers[0].parent = 2; }, 0xFF},
    {"a parent outside the table", [](MDLDATA* d) { d->helpers[0].parent = 40; }, 0xFF},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    BuildChain(&data);
    c.change(&data);
    EXPECT_EQ(MDLFileAttachmentAncestor(&data, &data.attachments[0]), c.byte) << c.name;
    std::vector<uint8_t> section;
    ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "ATCH", &section)) << c.name;
    // Count and second word 8, record size 4, node 96 and attachment id 4 put the byte at offset
    // 112.
    EXPECT_EQ(section[8 + 4 + 96 + 4], c.byte) << c.name;
  }
}

TEST_F(AttachmentTest, BinaryRecords) {
  MDLBytes vis     = MDLBytes::Track("KVIS", 2, 0, -1, MDLBytes().U32(0).F32(1).U32(100).F32(0));
  // The size 8 counts its own word and the four bytes after it. Standing before KVIS, this track
  // must be skipped by exactly that much or the visibility keys would not be found.
  MDLBytes unknown = MDLBytes().Tag("KXYZ").U32(8).U32(0);
  MDLDATA  data;
  CStatus  status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Atch(Record(MDLBytes(unknown).Raw(vis)))), &data, &status))
      << StatusText(status);
  ASSERT_EQ(data.attachments.Count(), 1u);
  const MDLATTACHMENTSECTION& a = data.attachments[0];
  EXPECT_EQ(a.attachmentId, 5u);
  EXPECT_STREQ(a.path, "Sword.mdx");
  ASSERT_EQ(a.visibility.Count(), 2u);
  EXPECT_EQ(a.visibility.interpolationType, MDLINTERP_DONTINTERP);
  data.textures.New();
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "ATCH", &section));
  std::vector<uint8_t> expected = Atch(Record(vis)).Vector();
  // Drops the tag and size of the section, which MDLTestSection does not return. The unknown track
  // is absent from the expected bytes too: it is not written back.
  expected.erase(expected.begin(), expected.begin() + 8);
  expected[8 + 4 + 96 + 4] = 0xFF;   // no bone above it
  EXPECT_EQ(section, expected) << "the record is node + 269 + the track";

  const char* keys = "2|Error reading visibility keys in attachment.\n";
  // With slack 4 the record reaches past its section. With -200 it claims 165 bytes, fewer than
  // the 365 that its fixed fields take.
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"visibility without keys", Atch(Record(MDLBytes::Track("KVIS", 0, 0, -1, MDLBytes()))), keys},
    {"visibility keys cut", Atch(Record(MDLBytes::Track("KVIS", 3, 0, -1, MDLBytes().U32(0).F32(1)))), keys},
    {"visibility header cut", Atch(Record(MDLBytes().Tag("KVIS").U32(1))), keys},
    {"unknown track past the record", Atch(Record(MDLBytes().Tag("KXYZ").U32(12))),
     "3|Error: Section Attachment visKeys overran remaining buffer.\n"},
    {"record past the section", Atch(Record(MDLBytes(), 4)), "3|Error: Section Attachment overran remaining buffer.\n"},
    {"record without its path", Atch(Record(MDLBytes(), -200)),
     "3|Error: Section Attachment overran remaining buffer.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA d;
    CStatus s;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &d, &s)) << c.name;
    EXPECT_EQ(StatusText(s), c.status) << c.name;
  }
}

TEST_F(AttachmentTest, TextBlocks) {
  std::string text;
  // Four blocks come first so that the fifth has index 4. They share id 9, which the reader
  // accepts.
  for (int i = 0; i < 4; ++i)
    text += "Attachment \"a" + std::to_string(i) + "\" { AttachmentID 9, }\n";
  text += "Attachment \"fifth\" {\n"
          "\tPath \"" + std::string(253, 'p') + "\",\n"
          "\tVisibility 1 {\n\t\t0: 1,\n\t\t\tInTan 0,\n\t\t\tOutTan 1,\n\t}\n"
          "}\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status, 1300)) << StatusText(status);
  ASSERT_EQ(data.attachments.Count(), 5u);
  const MDLATTACHMENTSECTION& fifth = data.attachments[4];
  EXPECT_EQ(fifth.attachmentId, 4u) << "without AttachmentID, the index";
  EXPECT_EQ(std::string(fifth.path), std::string(253, 'p')) << "the longest string token";
  EXPECT_EQ(fifth.visibility.interpolationType, MDLINTERP_HERMITE) << "no keyword: Hermite, with tangents";
  EXPECT_EQ(fifth.visibility.keys[0].outTan, 1.0f);
  std::string body = MDLTestTextBody(data);
  size_t      at   = body.find("Attachment \"fifth\"");
  ASSERT_NE(at, std::string::npos);
  // The search starts at the fifth block, since the earlier ones do contain AttachmentID: their 9
  // differs from their index.
  EXPECT_EQ(body.find("AttachmentID", at), std::string::npos) << "an id equal to the index is not written";
  EXPECT_NE(body.find("Attachment \"a3\" {\n\tAttachmentID 9,\n}\n"), std::string::npos) << body;

  // A repeated item and an item that attachments do not have must both fail the read.
  for (const char* bad : {"Attachment \"a\" { Path \"x\", Path \"y\", }", "Attachment \"a\" { GeosetId 1, }"}) {
    MDLDATA d;
    CStatus s;
    EXPECT_FALSE(MDLTestReadText(bad, &d, &s, 1300)) << bad;
  }
}
