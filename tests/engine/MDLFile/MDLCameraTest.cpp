/*
 * Checks cameras in the binary CAMS section and in text blocks, and how the converter treats a
 * camera with a missing field. Valid input is read into MDLDATA, checked field by field and
 * written again to compare bytes or text. Broken input must fail with the whole expected status,
 * including the entries that follow from the first error. An error entry does not always mean a
 * failed read, and the strict mode of the converter is tested on just that difference.
 */
#include "MDLFile/MDLCamera.h"

#include "MDLConv.h"
#include "MDLTestSupport.h"
#include "YStr.h"

#include <gtest/gtest.h>

namespace {

struct CameraTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

// The size counts its own word 4, the name 80 and nine floats 36, which is 120, and then the
// tracks. sizeSlack falsifies only the size word. Among the floats the far clip comes before the
// near clip.
MDLBytes Camera(const MDLBytes& chunks = MDLBytes(), int32_t sizeSlack = 0) {
  MDLBytes b;
  b.U32((uint32_t)(120 + chunks.Size() + sizeSlack)).Text("Portrait", 80);
  b.F32(1).F32(2).F32(3).F32(0.75f).F32(500).F32(4).F32(0).F32(0).F32(40);
  return b.Raw(chunks);
}

MDLBytes Cams(const MDLBytes& cameras) {
  return MDLBytes().Section("CAMS", MDLBytes().U32(1).Raw(cameras));
}

}  // namespace

TEST_F(CameraTest, BinaryCameras) {
  // Bezier roll keys: time, roll, in-tangent, out-tangent.
  MDLBytes roll = MDLBytes::Track("KCRL", 1, MDLINTERP_BEZIER, -1, MDLBytes().U32(0).F32(0.25f).F32(0).F32(0.5f));
  MDLDATA  data;
  CStatus  status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Cams(Camera(roll))), &data, &status)) << StatusText(status);
  ASSERT_EQ(data.cameras.Count(), 1u);
  const MDLCAMERASECTION& c = data.cameras[0];
  EXPECT_STREQ(c.name, "Portrait");
  EXPECT_EQ(c.position, NQuillan::C3Vector(1, 2, 3));
  EXPECT_EQ(c.farClip, 500.0f);
  EXPECT_EQ(c.nearClip, 4.0f);
  EXPECT_EQ(c.targetPosition, NQuillan::C3Vector(0, 0, 40));
  ASSERT_EQ(c.roll.Count(), 1u);
  EXPECT_EQ(c.roll.keys[0].outTan, 0.5f);
  // The track header takes 16 bytes: tag, key count, interpolation type and global sequence. A
  // Bezier roll key takes another 16: time, value and two tangents.
  EXPECT_EQ(MDLFileTrackSize(c.roll), 16u + 16u);
  // A camera without keys counts only its fixed fields; empty tracks add nothing.
  MDLCAMERASECTION bare;
  EXPECT_EQ(MDLFileCameraSize(bare), 120u);
  // Written even when the model takes its animation from a file.
  YStrCopy(data.model.animationFile, "Anim.mdx", sizeof data.model.animationFile);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(data), "CAMS", &section));
  std::vector<uint8_t> expected = Cams(Camera(roll)).Vector();
  // Removes the section's tag and size, so that both sides start at the count word.
  expected.erase(expected.begin(), expected.begin() + 8);
  EXPECT_EQ(section, expected);
}

TEST_F(CameraTest, BrokenSections) {
  // The header is complete but announces no keys, which the reader treats as an error and not as
  // an empty track.
  MDLBytes noKeys = MDLBytes::Track("KCTR", 0, 1, -1, MDLBytes());
  // The cut target track ends after two header words. The camera with 64 bytes of slack claims
  // more than the section has. The last one says 60 and has 60 bytes, so it fits the section but
  // not the 120 bytes of its own fields. Where a camera itself fails to read, a second entry for
  // the section follows the first.
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"shorter than its count word", MDLBytes().Section("CAMS", MDLBytes().U8(1).U8(0).U8(0)),
     "3|Error: Section Camera overran remaining buffer.\n"},
    {"eye track without keys", Cams(Camera(noKeys)),
     "2|Error reading translation keys in camera section.\n2|Failure reading camera section.\n"},
    {"target track cut short", Cams(Camera(MDLBytes().Tag("KTTR").U32(1).U32(1))),
     "2|Error reading target translation keys in camera section.\n2|Failure reading camera section.\n"},
    {"camera past the section", Cams(Camera(MDLBytes(), 64)), "3|Error: Section Camera overran remaining buffer.\n"},
    {"camera smaller than its fields", MDLBytes().Section("CAMS", MDLBytes().U32(1).U32(60).Zeros(56)),
     "3|Error: Section Camera overran remaining buffer.\n2|Failure reading camera section.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA data;
    CStatus status;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &data, &status)) << c.name;
    EXPECT_EQ(StatusText(status), c.status) << c.name;
  }
}

TEST_F(CameraTest, TextBlocks) {
  // Rotation fills the roll track of the camera. Position and Translation inside Target go to the
  // target fields, apart from the camera's own Position.
  const char* text = "Camera \"c\" {\n\tPosition { 1, 2, 3 },\n\tRotation 1 {\n\t\tLinear,\n\t\t0: 0.5,\n\t}\n"
                     "\tFarClip 300,\n\tTarget {\n\t\tPosition { 0, 0, 9 },\n\t\tTranslation 1 {\n\t\t\tLinear,\n"
                     "\t\t\t0: { 1, 1, 1 },\n\t\t}\n\t}\n}\n";
  MDLDATA data;
  CStatus status;
  // A missing FieldOfView is an error entry, yet the block reads.
  ASSERT_TRUE(MDLTestReadText(text, &data, &status)) << StatusText(status);
  EXPECT_EQ(StatusText(status), "3|Error: Expected \"FieldOfView\"\n");
  ASSERT_EQ(data.cameras.Count(), 1u);
  const MDLCAMERASECTION& c = data.cameras[0];
  // The text gives no NearClip, so this is the default; the writer puts it out like a value that
  // was read.
  EXPECT_EQ(c.nearClip, 8.0f);
  EXPECT_EQ(c.farClip, 300.0f);
  EXPECT_EQ(c.targetPosition, NQuillan::C3Vector(0, 0, 9));
  EXPECT_EQ(c.targetTranslation.Count(), 1u);
  EXPECT_EQ(c.roll.Count(), 1u);
  std::string body = MDLTestTextBody(data);
  EXPECT_NE(body.find("\tNearClip 8,\n\tTarget {\n\t\tPosition { 0, 0, 9 },\n\t\tTranslation 1 {\n"),
            std::string::npos)
      << body;

  struct BAD {
    const char* text;
    const char* status;
  } bad[] = {
    {"Camera \"c\" {\n\tFieldOfView 1,\n\tFarClip 2,\n\tFarClip 3,\n}\n",
     "3|Error (line 4): Found duplicate \"FarClip\"\n"},
    {"Camera \"c\" {\n\tFieldOfView 1,\n\tFarClip 2,\n\tTarget { Roll 1, }\n}\n",
     // A "," must follow the unexpected token: the value after it is reported too.
     "3|Error (line 4): Unexpected token \"Roll\"\n3|Error (line 4): Expected \",\", but found \"Literal Long\"\n"
     "3|Error (line 4): Unexpected token \",\"\n3|Error (line 4): Expected \",\", but found \"}\"\n"
     "3|Error (line 6): Unexpected end of file\n3|Error (line 6): Expected \"}\", but found \"\"\n"},
  };
  for (const BAD& b : bad) {
    MDLDATA other;
    CStatus otherStatus;
    EXPECT_FALSE(MDLTestReadText(b.text, &other, &otherStatus)) << b.text;
    // The whole status is compared, so the follow-up entries and their order count as well.
    EXPECT_EQ(StatusText(otherStatus), b.status) << b.text;
  }
}

TEST_F(CameraTest, StrictConversionRefusesAMissingFieldOfView) {
  TempDir     dir;
  std::string in = dir.File("c.mdl");
  // The block reads but logs an error entry for FieldOfView, so the two runs below can differ only
  // by -strict.
  WriteBytes(in, std::string("Camera \"c\" {\n\tFarClip 2,\n}\n"));
  std::vector<std::string> args = {"mdlconv", "-strict", "-check", in};
  std::vector<char*>       argv;
  // The pointers lead into the strings of args, which therefore has to stay unchanged while argv
  // is in use.
  for (std::string& a : args)
    argv.push_back(a.data());
  testing::internal::CaptureStderr();
  int strict = MDLConvMain((int)argv.size(), argv.data());
  // Takes out -strict and leaves the program name, -check and the same input file for the second
  // run.
  argv.erase(argv.begin() + 1);
  int plain = MDLConvMain((int)argv.size(), argv.data());
  // Ends the capture before the checks, so the output of both runs can be shown with a failure.
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(strict, 1) << err;
  EXPECT_EQ(plain, 0) << err;
}
