/*
 * Checks the version and model blocks in both file forms, along with the comment lines at the head
 * of a text file. Binary tests build sections byte by byte, read them and compare the fields or
 * the bytes written back. Text tests feed in short sources and compare the return value, the
 * stored fields and the exact status text, since a read can report an error and still succeed, or
 * fail and still store a value. The writer tests start from a generated model and change it in
 * steps, so the order of their statements matters.
 */
#include "MDLFile/MDLModel.h"

#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "MDLFile/MDLFileInt.h"
#include "MDLFile/MDLTextWriter.h"

#include "MDLGen.h"
#include "MDLTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using NQuillan::C3Vector;

namespace {

struct ModelTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// Each number is exact in binary floating point, so the tests can compare with equality and expect
// short decimals such as 3.25 in the text.
const float s_lo[3] = {-1.5f, -2.0f, 0.0f};
const float s_hi[3] = {1.5f, 2.0f, 3.25f};

int ReadBinary(const MDLBytes& file, MDLDATA* data, CStatus* status) {
  return MDLFileReadBinary(file.Data(), (uint32_t)file.Size(), data, status);
}

// The text a model writes, without its two comment lines (they carry dates).
std::string TextBody(const MDLDATA& data) {
  CMDLTextBuffer out;
  CStatus        status;
  // EXPECT is needed here: the ASSERT forms return without a value and do not compile in a
  // function that returns a string.
  EXPECT_TRUE(MDLFileWriteTextTo(&data, out, &status)) << StatusText(status);
  std::string text = out.Data();
  // Each pass drops everything up to and including the first newline. If there is no newline, npos
  // + 1 wraps to 0 and nothing is erased.
  for (int i = 0; i < 2; ++i)
    text.erase(0, text.find('\n') + 1);
  return text;
}

}  // namespace

// A MODL payload must be exactly 373 bytes: 374 and 372 are refused. A VERS payload must be
// exactly 4, so 8 and 1 are refused. A longer section is thus not taken as a newer form with extra
// fields.
TEST_F(ModelTest, BinarySectionSizesAreExact) {
  struct CASE {
    MDLBytes    file;
    int         ok;
    const char* status;
  } cases[] = {
    {MDLBytes().Magic().Section("MODL", MDLBytes::Model("m", "", 1, s_lo, s_hi, 0, 0).U8(0)), 0,
     "2|Invalid MODL section detected in model.\n"},
    {MDLBytes().Magic().Section("MODL", MDLBytes().Zeros(372)), 0, "2|Invalid MODL section detected in model.\n"},
    {MDLBytes().Magic().Section("MODL", MDLBytes::Model("m", "", 1, s_lo, s_hi, 0, 0)), 1, ""},
    {MDLBytes().Magic().Section("VERS", MDLBytes().U32(1300).U32(0)), 0, "2|Invalid VERX section detected in model.\n"},
    {MDLBytes().Magic().Section("VERS", MDLBytes().U8(1)), 0, "2|Invalid VERX section detected in model.\n"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(ReadBinary(cases[i].file, &data, &status), cases[i].ok) << i;
    EXPECT_EQ(StatusText(status), cases[i].status) << i;
  }
}

TEST_F(ModelTest, BinaryFieldsAndNames) {
  // 79 characters are the most that the 80-byte name field can hold together with its NUL.
  std::string name79(79, 'n'), anim(259, 'a');
  MDLBytes    file;
  file.Magic().Section("VERS", MDLBytes().U32(1400));
  file.Section("MODL", MDLBytes::Model(name79.c_str(), anim.c_str(), 3.5f, s_lo, s_hi, 5, 1000000));
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(ReadBinary(file, &data, &status)) << StatusText(status);
  EXPECT_EQ(data.version, 1400u) << "the binary reader takes a newer version";
  EXPECT_EQ(std::string(data.model.name), name79);
  EXPECT_EQ(std::string(data.model.animationFile), anim);
  EXPECT_EQ(data.model.bounds.radius, 3.5f);
  EXPECT_EQ(data.model.bounds.extentMin, C3Vector(-1.5f, -2.0f, 0.0f));
  EXPECT_EQ(data.model.bounds.extentMax, C3Vector(1.5f, 2.0f, 3.25f));
  EXPECT_EQ(data.model.flags, 5);
  // The 150 is the value a new MDLDATA starts with, left untouched by the read.
  EXPECT_EQ(data.model.blendTime, 150u) << "not in the binary form";
  EXPECT_EQ(data.objects.Allocated(), 0u) << "a node count is capped by what the file can hold";

  // Written back: the same bytes, but always the newest version.
  CMDLBuffer out;
  ASSERT_TRUE(MDLFileWriteBinaryTo(&data, out, &status));
  // Three things differ from the input: the version drops from 1400 to 1300, the last count goes
  // from 1000000 to 0, and the blend time has no place in the bytes. The rest must match byte for
  // byte.
  MDLBytes expected;
  expected.Magic().Section("VERS", MDLBytes().U32(1300));
  expected.Section("MODL", MDLBytes::Model(name79.c_str(), anim.c_str(), 3.5f, s_lo, s_hi, 5, 0));
  // The sizes must agree before the memcmp, which would otherwise read past the end of a shorter
  // output.
  ASSERT_EQ(out.WritePos(), expected.Size());
  EXPECT_EQ(memcmp(out.Data(), expected.Data(), expected.Size()), 0);

  // An 80-byte name without its NUL reads as its first 79 characters.
  MDLBytes full;
  // 80 letters replace the name, and the remaining 293 bytes come from an ordinary record, so the
  // payload keeps its exact 373 bytes. The temporaries behind both pointers live until the end of
  // the full statement, long enough for Raw to copy from them.
  full.Magic().Section("MODL", MDLBytes().Raw(std::string(80, 'x').c_str(), 80).Raw(
                                   MDLBytes::Model("", "", 0, s_lo, s_hi, 0, 0).Data() + 80, 293));
  MDLDATA cut;
  ASSERT_TRUE(ReadBinary(full, &cut, &status));
  EXPECT_EQ(std::string(cut.model.name), std::string(79, 'x'));
}

// The number is stored before it is judged, so a refused file still shows its version. -1 becomes
// 4294967295 as an unsigned value and counts as too new. An empty block leaves 0 and reports an
// error but succeeds, whereas a duplicate fails the read and keeps the second value, 900.
TEST_F(ModelTest, TextVersion) {
  struct CASE {
    const char* text;
    int         ok;
    uint32_t    version;
    const char* status;
  } cases[] = {
    {"Version { FormatVersion 800, }", 1, 800, ""},
    {"Version { FormatVersion 1400, }", 0, 1400,
     "3|Error: File version (1400) is newer than newest version (1300) supported by app\n"},
    {"Version { FormatVersion -1, }", 0, 0xFFFFFFFFu,
     "3|Error: File version (4294967295) is newer than newest version (1300) supported by app\n"},
    {"Version { }", 1, 0, "3|Error: Expected \"FormatVersion\"\n"},
    {"Version { FormatVersion 800,\nFormatVersion 900, }", 0, 900, "3|Error (line 2): Found duplicate \"FormatVersion\"\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_EQ(MDLFileReadText(c.text, &data, &status), c.ok) << c.text;
    EXPECT_EQ(data.version, c.version) << c.text;
    EXPECT_EQ(StatusText(status), c.status) << c.text;
  }
}

TEST_F(ModelTest, TextModelItems) {
  // NumMeshes ends up in the bone count. The closing comment is there for its length, as the
  // capacity hints are limited by the size of the text.
  const char* text =
      "Model \"Hero\" {\n"
      "\tNumGeosets 1,\n"
      "\tNumGeosets 4,\n"
      "\tNumMeshes 2,\n"
      "\tNumLights 1,\n"
      "\tMinimumExtent { -1, -2, -3.5 },\n"
      "\tMaximumExtent { 1, 2, 3 },\n"
      "\tBoundsRadius 4,\n"
      "\tBlendTime 300,\n"
      "\tAnimationFile \"Hero\\\\HeroAnim.mdx\",\n"
      "\tAlwaysAnimate,\n"
      "}\n"
      "/* the rest of the file, which the hints are checked against */";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLFileReadText(text, &data, &status)) << StatusText(status);
  EXPECT_TRUE(status.IsEmpty()) << "NumGeosets may repeat";
  const MDLMODELSECTION& m = data.model;
  EXPECT_STREQ(m.name, "Hero");
  // The later of the two NumGeosets lines wins.
  EXPECT_EQ(m.numGeosets, 4);
  EXPECT_EQ(m.numBones, 2);
  EXPECT_EQ(m.bounds.extentMin, C3Vector(-1, -2, -3.5f));
  EXPECT_EQ(m.bounds.radius, 4.0f);
  EXPECT_EQ(m.blendTime, 300u);
  // Both backslashes of the source text are kept: the text reader does not treat them as an
  // escape.
  EXPECT_STREQ(m.animationFile, "Hero\\\\HeroAnim.mdx");
  EXPECT_EQ(m.flags, MDLMODEL_ALWAYSANIMATE);
  // The counts are capacity hints; a file without a version also keeps pivots per node.
  EXPECT_GE(data.geosets.Allocated(), 4u);
  EXPECT_GE(data.bones.Allocated(), 2u);
  // Two bones and one light are three nodes, so the shared node list needs room for three.
  EXPECT_GE(data.objects.Allocated(), 3u);
  EXPECT_GE(data.pivots.Allocated(), 3u);

  MDLDATA newer;
  ASSERT_TRUE(MDLFileReadText("Version { FormatVersion 800, } Model \"m\" { NumBones 3, }", &newer, &status));
  // From a text that states version 800, the three bones reserve no pivots.
  EXPECT_EQ(newer.pivots.Allocated(), 0u);

  // Hints the text cannot hold, and negative ones, reserve nothing they cannot back.
  MDLDATA huge;
  // 2000000000 still fits a signed 32-bit integer, so it reaches the reader as a valid number. The
  // text is only about 50 characters long, which keeps the reserve under 64.
  ASSERT_TRUE(MDLFileReadText("Model \"m\" { NumBones 2000000000, NumLights -5, }", &huge, &status));
  EXPECT_LT(huge.bones.Allocated(), 64u);
  EXPECT_EQ(huge.lights.Allocated(), 0u);
}

TEST_F(ModelTest, TextModelErrors) {
  struct CASE {
    const char* body;
    int         ok;
    const char* status;
  } cases[] = {
    {"NumBones 1,\n\tNumBones 2,", 0, "3|Error (line 3): Found duplicate \"NumBones\"\n"},
    {"Sphere,", 0, "3|Error (line 2): Unexpected token \"Sphere\"\n3|Error (line 2): Unexpected token \",\"\n"},
    {"GroundTrack { Yaw, Jump },", 0, "3|Error (line 2): Unexpected token \"Jump\"\n"},
    {"GroundTrack { Roll, Roll },", 0, "3|Error (line 2): Found duplicate \"Roll\"\n"},
    {"BoundsRadius \"r\",", 0, "3|Error (line 2): Expected \"Literal Float\", but found \"Literal String\"\n"},
  };
  for (const CASE& c : cases) {
    std::string text = std::string("Model \"m\" {\n\t") + c.body + "\n}\n";
    MDLDATA     data;
    CStatus     status;
    EXPECT_EQ(MDLFileReadText(text.c_str(), &data, &status), c.ok) << c.body;
    EXPECT_EQ(StatusText(status), c.status) << c.body;
    // Applies to the duplicate case alone: the read fails, but the value has already been
    // overwritten.
    if (!strncmp(c.body, "NumBones", 8)) {
      EXPECT_EQ(data.model.numBones, 2) << "the second value applies";
    }
  }
}

// The mode is the highest axis named, in whatever order: Yaw is 0, Pitch 1 and Roll 2. It is not a
// union of bits, so Pitch with Roll gives 2 and not 3. The mode shares the flags field with
// AlwaysAnimate, which has to survive beside it.
TEST_F(ModelTest, GroundTrackModes) {
  struct CASE {
    const char* axes;
    uint8_t     mode;
  } cases[] = {
    {"Yaw, Pitch", 1}, {"Roll", 2}, {"Yaw", 0}, {"Pitch, Yaw, Roll", 2}, {"Pitch", 1},
  };
  for (const CASE& c : cases) {
    std::string text = std::string("Model \"m\" { AlwaysAnimate, GroundTrack { ") + c.axes + " }, }";
    MDLDATA     data;
    CStatus     status;
    ASSERT_TRUE(MDLFileReadText(text.c_str(), &data, &status)) << c.axes << StatusText(status);
    EXPECT_EQ(data.model.flags, MDLMODEL_ALWAYSANIMATE | c.mode) << c.axes;
  }
}

TEST_F(ModelTest, TextWriter) {
  MDLDATA empty;
  EXPECT_EQ(TextBody(empty), "Version {\n\tFormatVersion 1300,\n}\n") << "an empty model has no Model block";

  MDLDATA header;
  ASSERT_TRUE(MDLGenBuild("header", &header));
  // Both values are set before the first comparison to show that they are held back while the
  // model has no sequences.
  header.model.blendTime = 300;
  header.model.flags     = MDLMODEL_ALWAYSANIMATE | MDLMODEL_GROUNDTRACK_ROLL;
  const char* expected =
      "Version {\n\tFormatVersion 1300,\n}\n"
      "Model \"Header\" {\n"
      "\tMinimumExtent { -1.5, -2, 0 },\n"
      "\tMaximumExtent { 1.5, 2, 3.25 },\n"
      "\tBoundsRadius 3.5,\n"
      "\tAnimationFile \"Creature\\Header\\HeaderAnim.mdx\",\n"
      "}\n";
  EXPECT_EQ(TextBody(header), expected) << "without sequences neither flags nor blend time are written";

  // One sequence is enough for the flags to be written. The counts in the text come from the sizes
  // of the arrays, so filling geosets and bones is what brings out NumGeosets 2 and NumBones 3.
  header.sequences.New();
  header.geosets.SetCount(2);
  header.bones.SetCount(3);
  header.textures.New();   // a model with bones has a texture
  std::string body = TextBody(header);
  EXPECT_NE(body.find("\tNumGeosets 2,\n\tNumBones 3,\n\tMinimumExtent"), std::string::npos) << body;
  // The writer names each axis up to the mode, so Roll comes out as all three; reading that list
  // back gives Roll again.
  EXPECT_NE(body.find("\tGroundTrack { Pitch, Yaw, Roll },\n\tAlwaysAnimate,\n}\n"), std::string::npos) << body;
  // Mode 0 is still written, as Yaw, while the AlwaysAnimate line disappears.
  header.model.flags = 0;
  EXPECT_NE(TextBody(header).find("\tGroundTrack { Yaw },\n}\n"), std::string::npos);

  // A model that only names its animation file keeps that name.
  MDLDATA animOnly;
  YStrCopy(animOnly.model.animationFile, "a.mdx", sizeof animOnly.model.animationFile);
  EXPECT_NE(TextBody(animOnly).find("Model \"\" {\n\tAnimationFile \"a.mdx\",\n}\n"), std::string::npos);
}

TEST_F(ModelTest, TextHeaderComment) {
  MDLDATA        data;
  CMDLTextBuffer out;
  MDLFileWriteTextHeader(&data, out);
  std::string text = out.Data();
  // rfind with position 0 can match at the very start only, so this is a prefix test. The version
  // and date that follow vary and are not compared.
  EXPECT_EQ(text.rfind("// MDLFile version\t", 0), 0u);
  EXPECT_NE(text.find("\n// Exported on "), std::string::npos);
  EXPECT_EQ(text.find(" by "), std::string::npos);
  EXPECT_EQ(text.find("SCENE_FILENAME"), std::string::npos);

  // The name and the source file each add their own piece to the header; with both empty, as
  // above, neither piece appears.
  YStrCopy(data.header.exporterName, "Artist", sizeof data.header.exporterName);
  YStrCopy(data.header.sourceFilename, "Units\\Hero.mdx", sizeof data.header.sourceFilename);
  CMDLTextBuffer named;
  MDLFileWriteTextHeader(&data, named);
  text = named.Data();
  EXPECT_NE(text.find(" by Artist\n// SCENE_FILENAME \"Units\\Hero.mdx\"\n"), std::string::npos) << text;
}

TEST_F(ModelTest, TextRoundTrip) {
  MDLDATA header;
  ASSERT_TRUE(MDLGenBuild("header", &header));
  // Without a sequence the writer would leave out the ground track, and the flags compared at the
  // end would be lost.
  header.sequences.New();
  header.model.flags = MDLMODEL_GROUNDTRACK_PITCH;
  CMDLTextBuffer out;
  CStatus        status;
  ASSERT_TRUE(MDLFileWriteTextTo(&header, out, &status));
  MDLDATA back;
  ASSERT_TRUE(MDLFileReadText(out.Data(), &back, &status)) << StatusText(status);
  EXPECT_EQ(back.version, 1300u);
  EXPECT_STREQ(back.model.name, header.model.name);
  EXPECT_STREQ(back.model.animationFile, header.model.animationFile);
  EXPECT_EQ(back.model.bounds.extentMax, header.model.bounds.extentMax);
  EXPECT_EQ(back.model.bounds.radius, header.model.bounds.radius);
  EXPECT_EQ(back.model.flags, MDLMODEL_GROUNDTRACK_PITCH);
}
