/*
 * Checks hit test shapes as a binary HTST section and as text blocks. Shape and Htst assemble
 * sections from a node, a type byte and a varying number of floats. The tests read these into an
 * MDLDATA and compare the fields, then write the data again and compare with the input. Broken
 * sections and a box with too few vertices must fail with an exact status text.
 */
#include "MDLFile/MDLHitTest.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct HitTestTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// One shape: its size word (correct unless told), node, type byte and the floats given.
MDLBytes Shape(uint8_t type, std::initializer_list<float> data, uint32_t id = 0) {
  // The node carries only the shape type flag and no parent, so the shapes in a section differ in
  // object id, type and floats.
  MDLBytes node = MDLBytes::Node("s", id, -1, MDLOBJ_TYPE_HITTESTSHAPE);
  MDLBytes b;
  // The size word counts itself, the node, the type byte and the floats: a sphere with four floats
  // gives 4 + node + 1 + 16.
  b.U32((uint32_t)(4 + node.Size() + 1 + 4 * data.size())).Raw(node).U8(type);
  for (float f : data)
    b.F32(f);
  return b;
}

MDLBytes Htst(uint32_t count, const MDLBytes& shapes) {
  return MDLBytes().Section("HTST", MDLBytes().U32(count).Raw(shapes));
}

}  // namespace

TEST_F(HitTestTest, BinaryShapes) {
  // The count word says one; the list grows past it and the typeless shape read first survives.
  MDLBytes shapes = Shape(7, {});
  // The sphere takes id 1 and the planes ids 2 to 21, so with the typeless shape at id 0 the
  // section holds 22 shapes and each id equals its index.
  shapes.Raw(Shape(MDLSHAPE_SPHERE, {1, 2, 3, 4}, 1));
  for (uint32_t i = 0; i < 20; ++i)
    shapes.Raw(Shape(MDLSHAPE_PLANE, {(float)i, 2}, 2 + i));
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Htst(1, shapes)), &data, &status)) << StatusText(status);
  ASSERT_EQ(data.hitTestShapes.Count(), 22u);
  EXPECT_EQ(data.hitTestShapes[0].shapeType, 7);
  EXPECT_STREQ(data.hitTestShapes[0].name, "s");
  // A type with no data of its own must leave the floats at zero rather than take bytes from the
  // shape behind it.
  for (float f : data.hitTestShapes[0].shapeData)
    EXPECT_EQ(f, 0.0f);
  EXPECT_EQ(data.hitTestShapes[1].shapeData[3], 4.0f);
  // Index 21 is the plane made with i = 19, so its first float is 19 and its id 2 + 19 = 21.
  EXPECT_EQ(data.hitTestShapes[21].shapeData[0], 19.0f);
  EXPECT_EQ(data.hitTestShapes[21].objectId, 21u);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "HTST", &section));
  std::vector<uint8_t> expected = Htst(22, shapes).Vector();
  // Drops the eight bytes in front of the count word, since MDLTestSection hands back only the
  // section's contents. The count written is 22, not the 1 that was read.
  expected.erase(expected.begin(), expected.begin() + 8);
  EXPECT_EQ(section, expected);
  // The typeless shape has no lines of its own in text.
  std::string body = MDLTestTextBody(data);
  EXPECT_NE(body.find("HitTestShape \"s\" {\n}\nHitTestShape \"s\" {\n\tSphere,\n"), std::string::npos) << body.substr(0, 300);
}

TEST_F(HitTestTest, BrokenSections) {
  MDLBytes cut = Shape(MDLSHAPE_BOX, {1, 2, 3, 4, 5, 6});
  std::vector<uint8_t> bytes = cut.Vector();
  // Three bytes less leaves one byte of the sixth float, while the size word in front still states
  // the full length.
  bytes.resize(bytes.size() - 3);
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"shorter than its count word", MDLBytes().Section("HTST", MDLBytes().U8(2)),
     "3|Error: Section Hit test overran remaining buffer.\n"},
    {"shape cut inside its data", Htst(1, MDLBytes().Raw(bytes.data(), bytes.size())),
     "3|Error: Section Hit test overran remaining buffer.\n"},
    {"shape cut before its type", Htst(1, MDLBytes().U32(0).Raw(MDLBytes::Node("s", 0, -1, 0x1000))),
     "3|Error: Section Hit test overran remaining buffer.\n"},
    {"node track without keys",
     Htst(1, MDLBytes().U32(0).Raw(MDLBytes::Node("s", 0, -1, 0x1000, MDLBytes::Track("KGTR", 0, 1, -1, MDLBytes())))
                 .U8(9)),
     "2|Could not read trans keys in gen object.\n2|Error reading gen object portion of hit test shape.\n"},
  };
  // The last case has a size word of 0 and still reports its track, so the node is read before
  // such a size could end the shape.
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &data, &status)) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
  }
}

// The shape data depends on the type. The cylinder keeps its first vertex, then the height 8 - 3 =
// 5 and the radius 0.5; the writer has to rebuild the second vertex from the height, 3 + 5 = 8.
TEST_F(HitTestTest, TextShapes) {
  struct CASE {
    const char* name;
    const char* block;
    int32_t     type;
    float       data[6];
    const char* written;   // the shape's lines as written back
  } cases[] = {
    {"cylinder", "HitTestShape \"c\" {\n\tCylinder,\n\tVertices 2 {\n\t\t{ 1, 2, 3 },\n\t\t{ 1, 2, 8 },\n\t}\n"
                 "\tBoundsRadius 0.5,\n}\n",
     MDLSHAPE_CYLINDER, {1, 2, 3, 5, 0.5f, 0},
     "\tCylinder,\n\tVertices 2 {\n\t\t{ 1, 2, 3 },\n\t\t{ 1, 2, 8 },\n\t}\n\tBoundsRadius 0.5,\n"},
    {"plane ignores its vertices", "CollisionShape \"p\" {\n\tPlane,\n\tLength 4,\n\tWidth 2.5,\n"
                                   "\tVertices 1 {\n\t\t{ 9, 9, 9 },\n\t}\n}\n",
     MDLSHAPE_PLANE, {4, 2.5f, 0, 0, 0, 0}, "\tPlane,\n\tLength 4,\n\tWidth 2.5,\n"},
    {"box", "HitTestShape \"b\" {\n\tBox,\n\tVertices 2 {\n\t\t{ -1, -1, 0 },\n\t\t{ 1, 1, 2 },\n\t}\n}\n",
     MDLSHAPE_BOX, {-1, -1, 0, 1, 1, 2},
     "\tBox,\n\tVertices 2 {\n\t\t{ -1, -1, 0 },\n\t\t{ 1, 1, 2 },\n\t}\n"},
    {"sphere", "HitTestShape \"s\" {\n\tSphere,\n\tVertices 1 {\n\t\t{ 0, 0, 1 },\n\t}\n\tBoundsRadius 1.5,\n}\n",
     MDLSHAPE_SPHERE, {0, 0, 1, 1.5f, 0, 0}, "\tSphere,\n\tVertices 1 {\n\t\t{ 0, 0, 1 },\n\t}\n\tBoundsRadius 1.5,\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    ASSERT_TRUE(MDLTestReadText(c.block, &data, &status)) << c.name << StatusText(status);
    ASSERT_EQ(data.hitTestShapes.Count(), 1u);
    const MDLHITTESTSHAPE& shape = data.hitTestShapes[0];
    EXPECT_EQ(shape.shapeType, c.type) << c.name;
    // All six floats are compared, so those a type does not use must stay 0.
    for (int i = 0; i < 6; ++i)
      EXPECT_EQ(shape.shapeData[i], c.data[i]) << c.name << " " << i;
    std::string body = MDLTestTextBody(data);
    // The opening and closing braces are part of the search, so an extra line in the block, such
    // as the plane's ignored vertices, would make it fail.
    EXPECT_NE(body.find(std::string(" {\n") + c.written + "}\n"), std::string::npos) << c.name << body;
    // The plane was read under the keyword CollisionShape; the writer uses HitTestShape for it as
    // well.
    EXPECT_NE(body.find("HitTestShape \""), std::string::npos) << c.name;
  }
  MDLDATA data;
  CStatus status;
  EXPECT_FALSE(MDLTestReadText("HitTestShape \"b\" {\n\tBox,\n\tVertices 1 {\n\t\t{ 0, 0, 0 },\n\t}\n}\n", &data,
                               &status));
  EXPECT_EQ(StatusText(status), "3|Error (line 6): Too few vertices for hit test shape \"b\"\n");
}
