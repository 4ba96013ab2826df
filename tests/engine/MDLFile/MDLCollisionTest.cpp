/*
 * Checks how a collision mesh is read and written, both as the binary CLID section and as the text
 * Collision block. The binary cases build the section bytes by hand with Clid, wrap them in a file
 * image and compare the resulting record and status text with fixed values. Valid data then goes
 * back through the writers, because the rule that an index stays below the vertex count holds on
 * the way out as well as on the way in. The fixture runs MDLFileInitialize before each test.
 */
#include "MDLFile/MDLCollision.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct CollisionTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// Vertices and normals share this layout: tag, count, then triples of floats. The first component
// is the entry's index, so entry 2 is (2, 0.5, -1) and a read that is off by one entry shows up.
MDLBytes Vectors(const char* tag, uint32_t count) {
  MDLBytes b;
  b.Tag(tag).U32(count);
  for (uint32_t i = 0; i < count; ++i)
    b.F32((float)i).F32(0.5f).F32(-1);
  return b;
}

// The blocks follow each other without padding, and the TRI count is in single 16-bit indices, not
// triangles. Nothing is validated here, so the broken cases can use it too.
MDLBytes Clid(uint32_t vertices, std::initializer_list<uint16_t> indices, uint32_t normals) {
  MDLBytes b = Vectors("VRTX", vertices);
  b.Tag("TRI ").U32((uint32_t)indices.size());
  for (uint16_t i : indices)
    b.Raw(&i, 2);
  return b.Raw(Vectors("NRMS", normals));
}

}  // namespace

TEST_F(CollisionTest, BinaryMesh) {
  MDLBytes mesh = Clid(3, {0, 1, 2}, 1);
  // 8 + 3 * 12 for the vertices, 8 + 3 * 2 for the indices and 8 + 12 for the normal.
  ASSERT_EQ(mesh.Size(), 78u);
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("CLID", mesh)), &data, &status)) << StatusText(status);
  ASSERT_EQ(data.collision.vertices.Count(), 3u);
  EXPECT_EQ(data.collision.vertices[2], NQuillan::C3Vector(2, 0.5f, -1));
  ASSERT_EQ(data.collision.triIndices.Count(), 3u);
  EXPECT_EQ(data.collision.triIndices[2], 2u);
  ASSERT_EQ(data.collision.facetNormals.Count(), 1u);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "CLID", &section));
  EXPECT_EQ(section, mesh.Vector());

  // A later triple replaces the first.
  MDLDATA twice;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("CLID", MDLBytes(Clid(4, {0, 1, 3}, 1)).Raw(mesh))),
                                &twice, &status));
  // The count is 3, not 4 + 3: the second triple is not appended to the first.
  EXPECT_EQ(twice.collision.vertices.Count(), 3u);

  // A mesh that would not read back is refused by both writers.
  data.collision.triIndices[2] = 3;
  CStatus refused;
  EXPECT_TRUE(MDLTestBinary(data, &refused).empty());
  EXPECT_EQ(StatusText(refused), "3|Error: The collision mesh cannot be written: a triangle index is beyond the "
                                 "vertices\n");
  EXPECT_EQ(MDLTestTextBody(data), "");

  // Without vertices nothing is written, whatever else the mesh holds.
  MDLDATA empty;
  *empty.collision.triIndices.New() = 0;
  EXPECT_FALSE(MDLTestSection(MDLTestBinary(empty), "CLID"));
  EXPECT_EQ(MDLTestTextBody(empty).find("Collision"), std::string::npos);
}

// After a complete mesh, 8 more bytes are taken as the header of another triple, so a wrong tag
// there gives the vertex message. A remainder of 4 bytes is too short for a header and gives the
// overrun message. The count cases claim far more than is present: 0x10000000 vertices would take
// 0xC0000000 bytes, and 24 follow.
TEST_F(CollisionTest, BrokenMeshes) {
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"wrong vertex tag", MDLBytes(Clid(1, {}, 0)).Raw(MDLBytes().Tag("VRTY").U32(0)),
     "2|Invalid vertex section in Geoset.\n"},
    {"vertex count past the section", MDLBytes().Tag("VRTX").U32(0x10000000).Zeros(24),
     "2|Invalid vertex section in Geoset.\n"},
    {"wrong index tag", MDLBytes(Vectors("VRTX", 1)).Tag("TRIX").U32(0), "2|Invalid triangle index section.\n"},
    {"index count past the section", MDLBytes(Vectors("VRTX", 1)).Tag("TRI ").U32(0x7FFFFFFF).Zeros(12),
     "2|Invalid triangle index section.\n"},
    {"index beyond the vertices", Clid(3, {0, 1, 3}, 1), "2|Invalid triangle index section.\n"},
    {"part of a triangle", Clid(3, {0, 1}, 0), "2|Invalid triangle index section.\n"},
    {"more normals than triangles", Clid(3, {0, 1, 2}, 2), "2|Invalid triangle index section.\n"},
    {"wrong normal tag", MDLBytes(Vectors("VRTX", 1)).Tag("TRI ").U32(0).Raw(Vectors("NRMX", 0)),
     "2|Invalid facet normal section in Geoset.\n"},
    {"a few bytes after the mesh", MDLBytes(Clid(3, {0, 1, 2}, 1)).U32(0),
     "3|Error: Section Collision overran remaining buffer.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(MDLBytes().Section("CLID", c.section)), &data, &status)) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
  }
}

TEST_F(CollisionTest, TextBlock) {
  const char* text = "Collision {\n\tVertices 3 {\n\t\t{ 0, 0, 0 },\n\t\t{ 1, 0, 0 },\n\t\t{ 0, 1, 0 },\n\t}\n"
                     "\tTriangles 2 {\n\t\t{ 0, 1, 2 },\n\t}\n\tNormals 1 {\n\t\t{ 0, 0, 1 },\n\t}\n}\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status)) << StatusText(status);
  EXPECT_EQ(StatusText(status), "1|Warning (line 9): Expected 2 \"collision triangle indices\", but found 1\n");
  EXPECT_EQ(data.collision.triIndices.Count(), 3u);
  std::string body = MDLTestTextBody(data);
  EXPECT_NE(body.find("Collision {\n\tVertices 3 {\n"), std::string::npos) << body;
  EXPECT_NE(body.find("\tTriangles 1 {\n\t\t{ 0, 1, 2 },\n\t}\n\tNormals 1 {\n"), std::string::npos) << body;

  // Indices keep 16 bits and are then checked against the vertices.
  std::string big = "Collision {\n\tVertices 4465 {\n";
  for (int i = 0; i < 4465; ++i)
    big += "\t\t{ 0, 0, 0 },\n";
  big += "\t}\n\tTriangles 1 {\n\t\t{ 70000, 1, 2 },\n\t}\n\tNormals 0 {\n\t}\n}\n";
  MDLDATA wrapped;
  ASSERT_TRUE(MDLTestReadText(big, &wrapped, &status)) << StatusText(status);
  // 70000 - 65536 = 4464, which is the last valid index among 4465 vertices.
  EXPECT_EQ(wrapped.collision.triIndices[0], 4464u);
  big.replace(big.find("Vertices 4465"), 13, "Vertices 4464");
  // One vertex line is 15 characters with its tabs and newline. Dropping it together with the
  // changed count keeps the block consistent, so index 4464 is the only thing wrong.
  big.erase(big.find("\t\t{ 0, 0, 0 },\n"), 15);
  MDLDATA outside;
  CStatus outsideStatus;
  EXPECT_FALSE(MDLTestReadText(big, &outside, &outsideStatus));
  EXPECT_NE(StatusText(outsideStatus).find("a triangle index is beyond the vertices"), std::string::npos)
      << StatusText(outsideStatus);

  MDLDATA missing;
  CStatus missingStatus;
  // The read still returns true here, although two severity 3 messages are recorded.
  EXPECT_TRUE(MDLTestReadText("Collision {\n\tVertices 0 {\n\t}\n}\n", &missing, &missingStatus));
  EXPECT_EQ(StatusText(missingStatus), "3|Error: Expected \"Triangles\"\n3|Error: Expected \"Normals\"\n");
}
