/*
 * Checks particle emitter records through the binary reader and writer and the text reader and
 * writer. Record builds a complete binary record whose fields mostly hold their own position, so
 * that a field read from the wrong offset shows up as a wrong number. The text tests wrap a few
 * items in a block that already has a set of required ones. The last test sends a generated
 * emitter from text to data and back to text and expects the same block.
 */
#include "MDLFile/MDLParticleEmitter2.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ParticleEmitter2Test : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// One record of type 3 with the spline points given, segment colours stored as 1, 0, 0; the
// block-size word as given (the reader must not need it).
MDLBytes Record(uint32_t points, uint32_t blockWord, const MDLBytes& tracks = MDLBytes(), uint32_t splineCount = ~0u) {
  // splineCount is the count written into the record, and ~0u means the true number of points.
  // Another value makes the count disagree with the points that follow.
  MDLBytes node = MDLBytes::Node("e", 0, -1, MDLOBJ_TYPE_PARTICLEEMITTER);
  MDLBytes block;
  block.U32(MDLPE2_TYPE_SPLINE);
  // Ten floats holding 0 to 9; the reader test picks out 1, 5 and 9 from among them.
  for (int i = 0; i < 10; ++i)
    block.F32((float)i);
  block.U32(2).U32(3).U32(MDLPE2_TAIL).F32(1.5f).F32(0.25f);
  for (int s = 0; s < 3; ++s)
    block.F32(1).F32(0).F32(0);
  // Three single bytes leave the fields after them off 4-byte alignment, and make the block length
  // odd: 791 bytes without points.
  block.U8(10).U8(20).U8(30).F32(1).F32(2).F32(3);
  for (int i = 0; i < 12; ++i)
    block.U32((uint32_t)i);
  block.U32(MDLPE2_FILTER_ALPHAKEY).U32(1).I32(-2).U32(0).Text("Geo.mdx", 260).Text("", 260);
  // Floats in steps of a half: the one at index 16 holds 8 and the last, at index 20, holds 10.
  for (int i = 0; i < 21; ++i)
    block.F32(0.5f * (float)i);
  block.U32(splineCount == ~0u ? points : splineCount);
  for (uint32_t p = 0; p < points; ++p)
    block.F32((float)p).F32(1).F32(2);
  // This word comes after the points, so it is read correctly only if exactly 12 bytes per point
  // were consumed.
  block.U32(1);
  MDLBytes b;
  // The record size counts its own 4 bytes, the node, the block word, the block and the tracks.
  b.U32((uint32_t)(4 + node.Size() + 4 + block.Size() + tracks.Size())).Raw(node).U32(blockWord).Raw(block);
  return b.Raw(tracks);
}

MDLBytes Pre2(const MDLBytes& records) {
  return MDLBytes().Section("PRE2", MDLBytes().U32(1).Raw(records));
}

const char* const s_required = "\tstatic EmissionRate 1,\n\tstatic Latitude 0.5,\n\tTextureID 0,\n\tRows 1,\n"
                               "\tColumns 1,\n";

std::string Block(const std::string& items) {
  return std::string("ParticleEmitter2 \"e\" {\n") + s_required + items + "}\n";
}

}  // namespace

TEST_F(ParticleEmitter2Test, BinaryRecord) {
  MDLDATA data;
  CStatus status;
  // The block word 12345 is wrong on purpose, and the record must still read.
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Pre2(Record(2, 12345))), &data, &status)) << StatusText(status);
  ASSERT_EQ(data.particleEmitters2.Count(), 1u);
  const MDLPARTICLEEMITTER2& e = data.particleEmitters2[0];
  EXPECT_EQ(e.emitterType, MDLPE2_TYPE_SPLINE);
  EXPECT_EQ(e.variation, 1.0f);
  EXPECT_EQ(e.zSource, 5.0f);
  EXPECT_EQ(e.width, 9.0f);
  EXPECT_EQ(e.headOrTail, MDLPE2_TAIL);
  // The file holds 1, 0, 0, and the 1 arrives as the last argument of C3Color, so the order of the
  // components is turned round on reading.
  EXPECT_EQ(e.segmentColor[0], NQuillan::C3Color(0, 0, 1)) << "red";
  EXPECT_EQ(e.segmentAlpha[2], 30);
  EXPECT_EQ(e.tailDecayUVAnim[2], 11u);
  EXPECT_EQ(e.priorityPlane, -2);
  EXPECT_STREQ(e.geometryMdl, "Geo.mdx");
  EXPECT_EQ(e.followParams[3], 10.0f);
  EXPECT_EQ(e.windValue, 8.0f);
  ASSERT_EQ(e.splinePoints.Count(), 2u);
  EXPECT_EQ(e.splinePoints[1], NQuillan::C3Vector(1, 1, 2));
  EXPECT_EQ(e.squirt, 1u);
  // Written back with the block word the spline gives.
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "PRE2", &section));
  // Two points give 791 + 2 * 12 = 815 for the block word, which the writer works out afresh
  // instead of repeating 12345.
  std::vector<uint8_t> expected = Pre2(Record(2, 815)).Vector();
  // Drops the section's tag and size word, as MDLTestSection yields the payload without them.
  expected.erase(expected.begin(), expected.begin() + 8);
  EXPECT_EQ(section, expected);
  std::string body = MDLTestTextBody(data);
  EXPECT_NE(body.find("\t\tColor { 0, 0, 1 },\n"), std::string::npos) << body;
  EXPECT_NE(body.find("Spline {\n\tBezier\n\tVertices 2 {\n"), std::string::npos) << body;
}

TEST_F(ParticleEmitter2Test, BrokenRecords) {
  // A speed track with no keys is an error in this record, unlike an empty alpha track in a
  // material layer. The life span track claims nine keys and ends after its header. The spline
  // count of 0x10000000 would need about 3 GB of points. Where two messages appear, the inner part
  // reports first and the record follows.
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"track without keys", Pre2(Record(0, 791, MDLBytes::Track("KP2S", 0, 1, -1, MDLBytes()))),
     "2|Error reading speed portion of ParticleEmitter2.\n2|Error reading ParticleEmitter2.\n"},
    {"life span track cut", Pre2(Record(0, 791, MDLBytes().Tag("KLIF").U32(9).U32(0).I32(-1))),
     "2|Error reading life span portion of ParticleEmitter2.\n2|Error reading ParticleEmitter2.\n"},
    {"spline count beyond the record", Pre2(Record(1, 803, MDLBytes(), 0x10000000)),
     "3|Error: Section ParticleEmitters2 overran remaining buffer.\n2|Error reading ParticleEmitter2.\n"},
    {"shorter than its count word", MDLBytes().Section("PRE2", MDLBytes().U8(0)),
     "3|Error: Section ParticleEmitter2 Section overran remaining buffer.\n"},
    {"record past the section", MDLBytes().Section("PRE2", MDLBytes().U32(1).U32(0x7FFFFFFF).Zeros(100)),
     "3|Error: Section ParticleEmitter2 Section overran remaining buffer.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &data, &status)) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
  }
}

TEST_F(ParticleEmitter2Test, TextItems) {
  MDLDATA data;
  CStatus status;
  // Time is left out, which is reported but does not fail the read; the field keeps its 0.5.
  ASSERT_TRUE(MDLTestReadText(Block("\tType 2,\n\tstatic Speed 3,\n\tSpline {\n\t\tBezier\n\t\tVertices 1 {\n"
                                    "\t\t\t{ 1, 2, 3 },\n\t\t}\n\t}\n"),
                              &data, &status));
  EXPECT_EQ(StatusText(status), "3|Error: Expected \"Time\"\n");
  const MDLPARTICLEEMITTER2& e = data.particleEmitters2[0];
  EXPECT_EQ(e.speed, 3.0f);
  EXPECT_EQ(e.speedTrack.Count(), 0u);
  EXPECT_EQ(e.time, 0.5f);
  EXPECT_EQ(e.splinePoints.Count(), 1u);
  // A sphere emitter keeps its points in binary only.
  EXPECT_EQ(MDLTestTextBody(data).find("Spline"), std::string::npos);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "PRE2", &section));
  // The count word, the record size, a 96-byte node, the block word, 791 block bytes and one point
  // of 12.
  EXPECT_EQ(section.size(), 4 + 4 + 96 + 4 + 791 + 12u);

  MDLDATA bad;
  CStatus badStatus;
  // Time is given here so that its absence adds no message. The one bad item yields three, since
  // the reader goes on and trips over the word, the number and the comma in turn.
  EXPECT_FALSE(MDLTestReadText(Block("\tTime 0.5,\n\tstatic Visibility 1,\n"), &bad, &badStatus));
  EXPECT_EQ(StatusText(badStatus), "3|Error (line 8): Unexpected token \"Visibility\"\n"
                                   "3|Error (line 8): Expected \",\", but found \"Literal Long\"\n"
                                   "3|Error (line 8): Unexpected token \",\"\n");
}

TEST_F(ParticleEmitter2Test, EveryKeywordInOneBlock) {
  MDLDATA model;
  ASSERT_TRUE(MDLGenBuild("effects", &model));
  // Every flag, value, list and name at once.
  model.particleEmitters2[0].flags |= 0x3FFF8000u;
  std::string body = MDLTestTextBody(model);
  size_t      start = body.find("ParticleEmitter2 \"Trail\" {");
  ASSERT_NE(start, std::string::npos);
  // The Spline block closes at the start of a line too: the block ends where the next begins.
  std::string block = body.substr(start, body.find("ParticleEmitter2 \"Dust\"") - start);
  // Alone in a file it has no other nodes to number against.
  for (const char* line : {"\tObjectId ", "\tParent "}) {
    // The leading tab is part of the search, and the erase runs from it through the newline, so
    // the whole line goes.
    size_t at = block.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    block.erase(at, block.find('\n', at) + 1 - at);
  }
  MDLDATA     data;
  CStatus     status;
  ASSERT_TRUE(MDLTestReadText(block, &data, &status)) << StatusText(status) << block;
  EXPECT_EQ(StatusText(status), "");
  EXPECT_EQ(data.particleEmitters2[0].flags, model.particleEmitters2[0].flags);
  std::string again = MDLTestTextBody(data);
  // The second text must equal the first exactly, so a keyword that is written but not read back,
  // or read into the wrong field, shows as a difference.
  EXPECT_EQ(again.substr(again.find("ParticleEmitter2")), block);
}
