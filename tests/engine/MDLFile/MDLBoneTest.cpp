/*
 * Checks bones in the binary BONE section and in text blocks, reading and writing. Binary tests
 * build sections from fixed-size records and compare what is written with the expected bytes; text
 * tests look at the stored ids, the status and the written body. The two geoset ids depend on each
 * other when read from text, and object ids are given out in reading order. Models built by hand
 * need their object table sized and rebuilt before they are written.
 */
#include "MDLFile/MDLBone.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

using NQuillan::C3Vector;

namespace {

struct BoneTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// A node of 96 bytes and the two ids make 104 bytes for each bone.
MDLBytes Bone(const char* name, int32_t geosetId, int32_t geosetAnimId) {
  return MDLBytes::Node(name, 0, -1, MDLOBJ_TYPE_BONE).I32(geosetId).I32(geosetAnimId);
}

// One Bone block read from a 1300 file: its status and the bone.
struct TEXTBONE {
  int            ok;
  std::string    status;
  MDLBONESECTION bone;
};

TEXTBONE ReadBone(const std::string& items) {
  MDLDATA  data;
  CStatus  status;
  TEXTBONE result;
  result.ok     = MDLTestReadText("Bone \"b\" {\n" + items + "}\n", &data, &status, 1300);
  result.status = StatusText(status);
  // Copied even when the read failed, so that a test can see which ids were stored before the
  // error. Without a bone the default one is returned.
  if (data.bones.Count())
    result.bone = data.bones[0];
  return result;
}

}  // namespace

TEST_F(BoneTest, BinarySection) {
  MDLBytes three = MDLBytes().Raw(Bone("a", 0, 1)).Raw(Bone("b", -1, -1)).Raw(Bone("c", 2, 3));
  MDLDATA  data;
  CStatus  status;
  // The count word says 2 while three records follow; the reader goes on to the end of the
  // section.
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("BONE", MDLBytes().U32(2).Raw(three))), &data, &status))
      << StatusText(status);
  ASSERT_EQ(data.bones.Count(), 3u) << "the count word only sizes the reservation";
  EXPECT_EQ(data.bones[1].geosetId, -1);
  EXPECT_EQ(data.bones[2].geosetAnimId, 3);
  // The records all carry object id 0, yet the third bone is found under 2: ids are given out anew
  // on reading.
  EXPECT_EQ(data.objects[2], &data.bones[2]);
  data.textures.New();
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "BONE", &section));
  std::vector<uint8_t> expected = MDLBytes().U32(3).Raw(three).Vector();
  // Past the count word, bone i starts at 4 + i * 104, and its object id lies 84 bytes into the
  // node.
  for (uint32_t i = 0; i < 3; ++i)
    expected[4 + i * 104 + 84] = (uint8_t)i;   // object ids follow the order
  EXPECT_EQ(section, expected) << "the true count is written";

  MDLDATA huge;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("BONE", MDLBytes().U32(0xFFFFFFFF).Raw(Bone("a", 0, 0)))),
                                &huge, &status));
  EXPECT_LE(huge.bones.Allocated(), 1u) << "a count word reserves no more than the section holds";

  // In the first case 103 of the second bone's 104 bytes are there. In the other the record has
  // its full 104 bytes, so the length passes and the node's own size of 95, one too small, makes
  // it fail.
  struct CASE {
    const char* name;
    MDLBytes    data;
    const char* status;
  } cases[] = {
    {"last bone a byte over", MDLBytes().U32(2).Raw(Bone("a", 0, 0)).Raw(Bone("b", 0, 0).Vector().data(), 103),
     "3|Error: Section Bone overran remaining buffer.\n"},
    {"a node that fails", MDLBytes().U32(1).Raw(MDLBytes().U32(95).Zeros(92)).Zeros(8),
     "2|Error reading gen object portion of bone.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA d;
    CStatus s;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("BONE", c.data)), &d, &s)) << c.name;
    EXPECT_EQ(StatusText(s), c.status) << c.name;
  }
}

TEST_F(BoneTest, TextIds) {
  // Without GeosetAnimId the anim id takes the value of GeosetId, whether 3 or the -1 of Multiple;
  // an explicit None keeps it at -1. A missing GeosetId is logged but the read succeeds, while a
  // duplicate fails it after the second value has been stored.
  struct CASE {
    const char* items;
    int         ok;
    int32_t     geosetId, geosetAnimId;
    const char* status;
  } cases[] = {
    {"\tGeosetId Multiple,\n", 1, -1, -1, ""},
    {"\tGeosetId 3,\n", 1, 3, 3, ""},
    {"\tGeosetAnimId None,\n\tGeosetId 2,\n", 1, 2, -1, ""},
    {"\tObjectId 0,\n", 1, 0, 0, "3|Error: Expected \"GeosetId\"\n"},
    {"\tGeosetId 1,\n\tGeosetId 2,\n", 0, 2, 2, "3|Error (line 4): Found duplicate \"GeosetId\"\n"},
    {"\tGeosetId None,\n", 0, 0, 0, "3|Error (line 3): Expected \"Literal Long\", but found \"None\"\n"},
    {"\tGeosetId 1,\n\tPosition { 1, 2, 3 },\n", 0, 1, 1, "3|Error (line 4): Unexpected token \"Position\"\n"},
  };
  for (const CASE& c : cases) {
    TEXTBONE b = ReadBone(c.items);
    EXPECT_EQ(b.ok, c.ok) << c.items;
    EXPECT_EQ(b.bone.geosetId, c.geosetId) << c.items;
    EXPECT_EQ(b.bone.geosetAnimId, c.geosetAnimId) << c.items;
    // Compares only the beginning, as one error can bring further entries after it.
    EXPECT_EQ(b.status.substr(0, strlen(c.status)), c.status) << c.items;
  }
}

TEST_F(BoneTest, TextWriterAndOlderPivots) {
  MDLDATA data;
  data.textures.New();
  MDLBONESECTION* root = data.bones.New();
  YStrCopy(root->name, "Root", sizeof root->name);
  // -1 is written as Multiple for the geoset and as None for the geoset anim.
  root->geosetId     = -1;
  root->geosetAnimId = -1;
  MDLBONESECTION* tip = data.bones.New();
  YStrCopy(tip->name, "Tip", sizeof tip->name);
  tip->objectId = 1;
  tip->parent   = 0;
  tip->geosetId = 4;
  data.objects.SetCount(2);
  MDLFileRebuildObjectTable(&data);
  std::string body = MDLTestTextBody(data);
  // With bones alone in the model no ObjectId is written; the parent's name follows its id as a
  // comment.
  EXPECT_NE(body.find("Bone \"Root\" {\n\tGeosetId Multiple,\n\tGeosetAnimId None,\n}\n"
                      "Bone \"Tip\" {\n\tParent 0,\t// \"Root\"\n\tGeosetId 4,\n\tGeosetAnimId 0,\n}\n"),
            std::string::npos)
      << body;
  // Once a helper joins the bones, their ids are written out. The table is resized and rebuilt
  // again to take in id 2.
  data.helpers.New()->objectId = 2;
  data.objects.SetCount(3);
  MDLFileRebuildObjectTable(&data);
  body = MDLTestTextBody(data);
  EXPECT_NE(body.find("Bone \"Root\" {\n\tObjectId 0,\n"), std::string::npos) << "another kind of node: ids";
  EXPECT_NE(body.find("Bone \"Tip\" {\n\tObjectId 1,\n"), std::string::npos);

  // Below version 500 each bone carries its pivot.
  const char* text = "Bone \"a\" { GeosetId 0, Position { 1, 2, 3 }, }\nBone \"b\" { GeosetId 0, }\n";
  // The same text must read at 400 and fail at 800, where Position is no item of a bone. Bone b
  // has no Position and still gets a pivot, so at 400 there are two.
  for (uint32_t version : {400u, 800u}) {
    MDLDATA read;
    CStatus status;
    ASSERT_EQ(MDLTestReadText(text, &read, &status, version), version < 500 ? 1 : 0) << StatusText(status);
    EXPECT_EQ(read.pivots.Count(), version < 500 ? 2u : 0u) << version;
    if (version < 500) {
      EXPECT_EQ(read.pivots[0], C3Vector(1, 2, 3));
    }
  }
}
