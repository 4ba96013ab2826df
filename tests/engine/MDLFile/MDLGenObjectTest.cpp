/*
 * Tests how a scene node (name, object id, parent, flags and three key tracks) is stored in binary
 * records and text blocks, and how object ids are given out and checked. Binary cases build bytes
 * with MDLBytes, read them through ReadNode and compare the messages; text cases write a node and
 * feed the text back to a reader. The id tests follow a fixed order: registering a node puts an
 * entry for it in data.objects, and a successful MDLFileCheckObjectIds then turns the entries into
 * node pointers. The table is indexed by id, so a test that changes ids later rebuilds it.
 */
#include "MDLFile/MDLGenObject.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextWriter.h"
#include "MDLFile/TSet.h"

#include "MDLGen.h"
#include "MDLTestSupport.h"

#include <gtest/gtest.h>

using NQuillan::C3Vector;
using NQuillan::C4Quaternion;

namespace {

struct GenObjectTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// Reads a node record from bytes; the status gets the messages.
int ReadNode(const MDLBytes& bytes, MDLGENOBJECT* node, CStatus* status, uint32_t* used) {
  CMDLBuffer in(bytes.Data(), (uint32_t)bytes.Size());
  return MDLFileReadGenObject(in, node, status, used);
}

// Each key takes 16 bytes: a time (0, 10, 20 and so on) and the vector 1, 2, 3. There are no
// tangents, which fits the interpolation type 0 used in the tracks below.
MDLBytes VectorKeys(uint32_t count) {
  MDLBytes keys;
  for (uint32_t i = 0; i < count; ++i)
    keys.U32(i * 10).F32(1.0f).F32(2.0f).F32(3.0f);
  return keys;
}

}  // namespace

TEST_F(GenObjectTest, BinaryRecordRoundTrip) {
  MDLGENOBJECT node(MDLOBJ_TYPE_BONE);
  CMDLBuffer   out;
  MDLFileWriteGenObject(&node, out);
  // Tracks without keys write nothing, not even a header, so an empty node is just the 96-byte
  // fixed part, leading size word included.
  EXPECT_EQ(out.WritePos(), 96u) << "a node without keys";
  EXPECT_EQ(MDLFileGenObjectSize(&node), 96u);

  YStrCopy(node.name, "Bone_Root", sizeof node.name);
  node.objectId = 4;
  node.parent   = 2;
  node.flags   |= MDLOBJ_BILLBOARDED;
  node.translation.interpolationType = MDLINTERP_LINEAR;
  node.translation.keys.New()->value = C3Vector(1, 2, 3);
  MDLKEYFRAME<C4Quaternion>* r = node.rotation.keys.New();
  r->time = 5;
  // 0.6 and 0.8 make a unit quaternion (0.36 + 0.64 = 1). Rotation values are packed into 8 bytes
  // in the file, so x is compared with a tolerance after reading.
  r->value.Set(0.6f, 0.0f, 0.0f, 0.8f);
  CMDLBuffer written;
  MDLFileWriteGenObject(&node, written);
  // Each track has a 16-byte header. The linear translation key is 4 bytes of time and 12 of
  // vector. The rotation track keeps its default interpolation type, and its key takes 28 bytes:
  // the time and three packed quaternions of 8. The total is 172.
  EXPECT_EQ(written.WritePos(), 96u + 16 + 16 + 16 + 28);
  EXPECT_EQ(MDLFileGenObjectSize(&node), written.WritePos());

  CMDLBuffer   in(written.Data(), written.WritePos());
  MDLGENOBJECT back;
  CStatus      status;
  // The reader adds to used instead of setting it, so a caller can keep one running offset over
  // many records: 10 + 172 = 182 here.
  uint32_t     used = 10;
  ASSERT_TRUE(MDLFileReadGenObject(in, &back, &status, &used));
  EXPECT_EQ(used, 10 + written.WritePos());
  EXPECT_STREQ(back.name, "Bone_Root");
  EXPECT_EQ(back.objectId, 4u);
  EXPECT_EQ(back.parent, 2);
  EXPECT_EQ(back.flags, MDLOBJ_TYPE_BONE | MDLOBJ_BILLBOARDED);
  ASSERT_EQ(back.translation.Count(), 1u);
  EXPECT_EQ(back.translation.keys[0].value, C3Vector(1, 2, 3));
  ASSERT_EQ(back.rotation.Count(), 1u);
  EXPECT_NEAR(back.rotation.keys[0].value.x, 0.6f, 1e-6f);
  EXPECT_EQ(back.scaling.Count(), 0u);
}

TEST_F(GenObjectTest, BinaryRecordFailures) {
  // Two whole tracks, one with a 16-byte vector key and one with a 12-byte packed rotation key.
  // Placed on both sides of the unknown chunk, they show that reading picks up again after it.
  MDLBytes tr = MDLBytes::Track("KGTR", 1, 0, -1, VectorKeys(1));
  MDLBytes rt = MDLBytes::Track("KGRT", 1, 0, -1, MDLBytes().U32(0).U64(0));
  MDLBytes unknown;
  unknown.Tag("KXYZ").U32(8).U32(0xDEADBEEF);   // its size counts the size word
  // The unknown chunk past the node claims 12 bytes after its tag where 8 are left, the rotation
  // track announces two keys but holds one, and the scaling header stops after its count. A wrong
  // node size (95 is under the minimum, 97 is one more than the 96 bytes given) fails without a
  // message, so the return value is all a caller gets.
  struct CASE {
    const char* name;
    MDLBytes    bytes;
    int         ok;
    const char* status;
  } cases[] = {
    {"unknown chunk between tracks", MDLBytes::Node("n", 0, -1, 0, MDLBytes(tr).Raw(unknown).Raw(rt)), 1, ""},
    {"translation count 0", MDLBytes::Node("n", 0, -1, 0, MDLBytes::Track("KGTR", 0, 0, -1, MDLBytes())), 0,
     "2|Could not read trans keys in gen object.\n"},
    {"rotation keys cut", MDLBytes::Node("n", 0, -1, 0, MDLBytes::Track("KGRT", 2, 0, -1, MDLBytes().U32(0).U64(0))), 0,
     "2|Could not read rot keys in gen object.\n"},
    {"scaling header cut", MDLBytes::Node("n", 0, -1, 0, MDLBytes().Tag("KGSC").U32(1)), 0,
     "2|Could not read scale keys in gen object.\n"},
    {"unknown chunk past the node", MDLBytes::Node("n", 0, -1, 0, MDLBytes().Tag("KXYZ").U32(12).U32(0)), 0,
     "3|Error: Section Genobject keys overran remaining buffer.\n"},
    {"part of a tag", MDLBytes::Node("n", 0, -1, 0, MDLBytes().U8(1).U8(2)), 0,
     "3|Error: Section Genobject keys overran remaining buffer.\n"},
    {"node size below 96", MDLBytes().U32(95).Zeros(92), 0, ""},
    {"node size past the input", MDLBytes().U32(97).Zeros(92), 0, ""},
  };
  for (const CASE& c : cases) {
    MDLGENOBJECT node;
    CStatus      status;
    uint32_t     used = 0;
    EXPECT_EQ(ReadNode(c.bytes, &node, &status, &used), c.ok) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
    if (c.ok) {
      // The skipped chunk has to be counted too, or the next record would be read from the wrong
      // offset.
      EXPECT_EQ(used, c.bytes.Size()) << c.name;
      EXPECT_EQ(node.translation.Count(), 1u) << c.name;
      EXPECT_EQ(node.rotation.Count(), 1u) << c.name;
    }
  }
}

TEST_F(GenObjectTest, TextItemsRoundTrip) {
  MDLDATA data;
  // Both nodes exist before references to them are taken, since growing the list afterwards could
  // move them.
  data.helpers.SetCount(2);
  MDLGENOBJECT& parent = data.helpers[0];
  MDLGENOBJECT& node   = data.helpers[1];
  YStrCopy(parent.name, "Root", sizeof parent.name);
  YStrCopy(node.name, "Child", sizeof node.name);
  node.objectId = 1;
  node.parent   = 0;
  // Assigned, not ORed, so the node holds just these four flags, and the comparison at the end
  // shows that the reader adds none of its own.
  node.flags    = MDLOBJ_BILLBOARDED_LOCKY | MDLOBJ_PROJECT | MDLOBJ_DONTINHERIT_ROTATION |
                  MDLOBJ_DONTINHERIT_TRANSLATION;
  node.scaling.interpolationType = MDLINTERP_DONTINTERP;
  node.scaling.keys.New()->value = C3Vector(2, 2, 2);
  // The parent's name in the output is looked up in the object table, so the table gets its two
  // slots and is filled by object id before the node is written.
  data.objects.SetCount(2);
  MDLFileRebuildObjectTable(&data);

  CMDLTextBuffer out;
  // The header call opens the block and the tracks call writes the closing brace, so they belong
  // together in this order. The 1 asks for the ObjectId line; the attachment test below passes 0
  // and gets none.
  MDLFileWriteTextGenObjectHeader(&data, &node, MDLTOK_HELPER, 1, out);
  MDLFileWriteTextGenObjectTracks(&node, out);
  // The two inherit flags share one DontInherit item. The key's time is 0 because only its value
  // was set.
  EXPECT_STREQ(out.Data(),
               "Helper \"Child\" {\n"
               "\tObjectId 1,\n"
               "\tParent 0,\t// \"Root\"\n"
               "\tBillboardedLockY,\n"
               "\tProject,\n"
               "\tDontInherit { Translation, Rotation },\n"
               "\tScaling 1 {\n"
               "\t\tDontInterp,\n"
               "\t\t0: { 2, 2, 2 },\n"
               "\t}\n"
               "}\n");

  // The output goes back in unchanged, so the reader also has to skip the // comment that holds
  // the parent's name.
  TextReaderFixture f(out.Data());
  CMDLTextReader&   r = f.m_reader;
  ASSERT_EQ(r.NextToken(), MDLTOK_HELPER);
  MDLGENOBJECT back;
  MDLFileReadTextGenObjectName(r, &back);
  r.Expect('{');
  TSet set;
  // The set learns which words a node may hold. Mark has to accept every token below, because each
  // item stands once in the block.
  MDLFileRegisterTextGenObject(set, 0);
  const char* text;
  // Stops at the closing brace or at token 0, so text that ends early cannot keep the loop
  // running.
  for (int32_t token = r.NextToken(&text); token && token != '}'; token = r.NextToken(&text)) {
    EXPECT_TRUE(set.Mark(token));
    EXPECT_TRUE(MDLFileReadTextGenObject(r, token, &back, nullptr, &f.m_status)) << text;
  }
  EXPECT_TRUE(f.m_status.IsEmpty()) << StatusText(f.m_status);
  EXPECT_STREQ(back.name, "Child");
  EXPECT_EQ(back.objectId, 1u);
  EXPECT_EQ(back.parent, 0);
  EXPECT_EQ(back.flags, node.flags);
  ASSERT_EQ(back.scaling.Count(), 1u);
  EXPECT_EQ(back.scaling.interpolationType, MDLINTERP_DONTINTERP);
}

TEST_F(GenObjectTest, TextItemErrorsAndPivots) {
  // consumed says whether the token belonged to the node, not whether its value was good. A bad
  // ObjectId returns 1 and reports an error; 0 leaves the token to the caller without a message.
  struct CASE {
    const char* text;
    int         consumed;
    const char* first;
  } cases[] = {
    {"DontInherit { Rotation, Rotation },", 1, "3|Error (line 1): Found duplicate \"Rotation\"\n"},
    {"DontInherit { Rotation, Pitch },", 1, "3|Error (line 1): Unexpected token \"Pitch\"\n"},
    {"ObjectId -1,", 1, "3|Error (line 1): ObjectId -1 out of range\n"},
    {"ObjectId 1048576,", 1, "3|Error (line 1): ObjectId 1048576 out of range\n"},
    {"Position { 1, 2, 3 },", 0, ""},   // no pivot place offered
    {"GeosetId 3,", 0, ""},
  };
  for (const CASE& c : cases) {
    TextReaderFixture f(c.text);
    MDLGENOBJECT      node;
    int32_t           token = f.m_reader.NextToken();
    EXPECT_EQ(MDLFileReadTextGenObject(f.m_reader, token, &node, nullptr, &f.m_status), c.consumed) << c.text;
    std::vector<std::string> lines = StatusLines(f.m_status);
    EXPECT_EQ(lines.empty() ? "" : lines[0], c.first) << c.text;
  }
  // The same item as in the table above is consumed once the caller passes a place for the pivot.
  TextReaderFixture f("Position { 1, 2.5, 3 },");
  MDLGENOBJECT      node;
  C3Vector          pivot;
  ASSERT_TRUE(MDLFileReadTextGenObject(f.m_reader, f.m_reader.NextToken(), &node, &pivot, &f.m_status));
  EXPECT_EQ(pivot, C3Vector(1, 2.5f, 3));
}

TEST_F(GenObjectTest, ParentOutsideTheTableIsWrittenWithoutName) {
  MDLDATA      data;
  MDLGENOBJECT node;
  YStrCopy(node.name, "Hand", sizeof node.name);
  node.parent = 7;   // held by an animation file
  CMDLTextBuffer out;
  // The object table is empty, so id 7 has no entry: the number is still written and the name in
  // the comment stays empty. Without the tracks call the block is left open.
  MDLFileWriteTextGenObjectHeader(&data, &node, MDLTOK_ATTACHMENT, 0, out);
  EXPECT_STREQ(out.Data(), "Attachment \"Hand\" {\n\tParent 7,\t// \"\"\n");
}

TEST_F(GenObjectTest, TextRegistrationAndTheObjectIdCheck) {
  // Helper blocks with ObjectId 0 and 2 leave a gap at 1.
  MDLDATA data;
  CStatus status;
  TextReaderFixture f("");
  for (uint32_t id : {0u, 2u}) {
    TSet set;
    MDLFileRegisterTextGenObject(set, 0);
    // The mark is what says that the block named its own id. The value in the node does not count
    // without it.
    set.Mark(MDLTOK_OBJECTID);
    MDLGENOBJECT* node = data.helpers.New();
    node->objectId     = id;
    ASSERT_TRUE(MDLFileRegisterTextObject(f.m_reader, set, &data, node, data.helpers.Count() - 1, MDLKIND_HELPER));
  }
  // Id 2 stretches the table to three entries and leaves null in slot 1. Until a check succeeds,
  // an entry encodes a kind and a list index, not a pointer, so MDLObjectEntryKind can still
  // decode it after the failure below.
  EXPECT_EQ(data.objects.Count(), 3u);
  EXPECT_EQ(data.objects[1], nullptr);
  EXPECT_FALSE(MDLFileCheckObjectIds(&data, &status));
  EXPECT_EQ(StatusText(status), "3|Found gaps in sequence of object ID's. Unable to fix up object pointers.\n");
  EXPECT_EQ(MDLObjectEntryKind(data.objects[2]), MDLKIND_HELPER) << "a failed check changes nothing";

  // A block without ObjectId takes the next free id; a second claim of an id is refused.
  TSet none;
  MDLFileRegisterTextGenObject(none, 0);
  MDLGENOBJECT* third = data.helpers.New();
  ASSERT_TRUE(MDLFileRegisterTextObject(f.m_reader, none, &data, third, 2, MDLKIND_HELPER));
  // The next free id is the end of the table, not the gap at 1.
  EXPECT_EQ(third->objectId, 3u);
  TSet claimed;
  MDLFileRegisterTextGenObject(claimed, 0);
  claimed.Mark(MDLTOK_OBJECTID);
  MDLGENOBJECT* fourth = data.helpers.New();
  fourth->objectId     = 2;
  // The call still returns true. The clash with the second helper is reported through the reader,
  // and the node moves to id 4 so that it has a slot of its own.
  ASSERT_TRUE(MDLFileRegisterTextObject(f.m_reader, claimed, &data, fourth, 3, MDLKIND_HELPER));
  EXPECT_EQ(fourth->objectId, 4u);
  EXPECT_TRUE(f.m_reader.Failed());
  EXPECT_EQ(StatusText(f.m_status), "3|Error (line 1): ObjectId 2 used twice\n");
}

// Far ObjectIds, up to the last one allowed, each grow the table at once: grown a step at a time
// (32 entries a copy) the table of a few such blocks took minutes.
TEST_F(GenObjectTest, FarObjectIdsGrowTheTableAtOnce) {
  MDLDATA data;
  TextReaderFixture f("");
  // 5 and 900000 fall inside a table that an earlier id has already stretched; the other three
  // make it longer.
  const uint32_t ids[] = {300000u, 5u, 700001u, (uint32_t)MDLOBJ_TEXT_ID_LIMIT - 1, 900000u};
  for (uint32_t id : ids) {
    TSet set;
    MDLFileRegisterTextGenObject(set, 0);
    set.Mark(MDLTOK_OBJECTID);
    MDLGENOBJECT* node = data.helpers.New();
    node->objectId     = id;
    ASSERT_TRUE(MDLFileRegisterTextObject(f.m_reader, set, &data, node, data.helpers.Count() - 1, MDLKIND_HELPER));
    EXPECT_EQ(node->objectId, id);
  }
  ASSERT_EQ(data.objects.Count(), (uint32_t)MDLOBJ_TEXT_ID_LIMIT);
  // An entry gives back the node's index in data.helpers, which equals its place in ids because
  // the nodes were added in that order.
  for (uint32_t i = 0; i < (uint32_t)std::size(ids); ++i)
    EXPECT_EQ(MDLObjectEntryIndex(data.objects[ids[i]]), i) << ids[i];
  EXPECT_EQ(data.objects[6], nullptr);
  EXPECT_FALSE(f.m_reader.Failed());
}

TEST_F(GenObjectTest, BinaryIdsFollowTheReadOrder) {
  // Sections in file order, records in section order: lights read first get the first ids.
  MDLDATA data;
  CStatus status;
  for (uint32_t i = 0; i < 2; ++i)
    ASSERT_TRUE(MDLFileRegisterObject(&data, data.lights.New(), i, MDLKIND_LIGHT, &status));
  ASSERT_TRUE(MDLFileRegisterObject(&data, data.bones.New(), 0, MDLKIND_BONE, &status));
  EXPECT_EQ(data.lights[0].objectId, 0u);
  EXPECT_EQ(data.lights[1].objectId, 1u);
  EXPECT_EQ(data.bones[0].objectId, 2u);
  ASSERT_TRUE(MDLFileCheckObjectIds(&data, &status));
  // The entries are pointers now, so they can be compared with node addresses. A lookup past the
  // end of the table gives null.
  EXPECT_EQ(data.objects[2], &data.bones[0]);
  EXPECT_EQ(MDLFileObjectById(&data, 1), &data.lights[1]);
  EXPECT_EQ(MDLFileObjectById(&data, 3), nullptr);

  // Bones come first in the written files: these ids would change there.
  const MDLGENOBJECT* node = nullptr;
  uint32_t            rank = 0;
  // bones[0] would be written first, at rank 0, but holds id 2. The two outputs name the first
  // node out of step and the rank it has in the written order; both may be null, as the later call
  // shows.
  EXPECT_FALSE(MDLFileObjectIdsInWriteOrder(&data, &node, &rank));
  EXPECT_EQ(node, &data.bones[0]);
  EXPECT_EQ(rank, 0u);
  EXPECT_TRUE(MDLFileWriteObjectIds(&data, MDLKIND_LIGHT)) << "other kinds are present";
  data.bones[0].objectId  = 0;
  data.lights[0].objectId = 1;
  data.lights[1].objectId = 2;
  EXPECT_TRUE(MDLFileObjectIdsInWriteOrder(&data, nullptr, nullptr));
  // The ids were changed behind the table's back, so its slots still follow the old ids until this
  // call.
  MDLFileRebuildObjectTable(&data);
  EXPECT_EQ(data.objects[0], &data.bones[0]);
  EXPECT_EQ(data.objects[2], &data.lights[1]);

  // One kind only: ids are written only when they differ from their rank.
  MDLDATA lights;
  for (uint32_t i = 0; i < 2; ++i)
    ASSERT_TRUE(MDLFileRegisterObject(&lights, lights.lights.New(), i, MDLKIND_LIGHT, &status));
  EXPECT_FALSE(MDLFileWriteObjectIds(&lights, MDLKIND_LIGHT));
  // The lights now hold ids 1 and 0 at ranks 0 and 1, so a reader that numbered them in order
  // would get them wrong.
  std::swap(lights.lights[0].objectId, lights.lights[1].objectId);
  EXPECT_TRUE(MDLFileWriteObjectIds(&lights, MDLKIND_LIGHT));
}
