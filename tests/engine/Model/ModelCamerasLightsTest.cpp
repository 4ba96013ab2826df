// Cameras and lights of a model file: the binary image and the parsed model of one file give the
// same objects, and damaged record walks keep what was built and never read past the section.
#include "Model/ModelSections.h"

#include "../MDLFile/MDLTestSupport.h"
#include "Gxu/GxuLight.h"
#include "MDLFile/MDLCamera.h"
#include "MDLFile/MDLLight.h"
#include "ModelTestSupport.h"
#include "Services/Camera.h"
#include "Services/DataMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using NQuillan::C3Vector;

namespace {

// One light as written to the file, together with what the built light must show for it.
struct LIGHTROW {
  int32_t  type;
  float    color[3];
  float    intensity;
  float    amb[3];
  float    ambIntensity;
  uint32_t dir[3];   // expected bytes r, g, b
  uint32_t ambBytes[3];
  bool     positional;
};

const LIGHTROW kLights[] = {
    {MDLLIGHT_OMNIDIRECTIONAL, {1.0f, 0.5f, 0.0f}, 2.0f, {0.25f, 0.5f, 0.75f}, 3.0f, {255, 127, 0}, {63, 127, 191}, true},
    {MDLLIGHT_DIRECTIONAL, {0.0f, 1.0f, 0.2f}, 0.5f, {1, 1, 1}, 1.0f, {0, 255, 51}, {255, 255, 255}, false},
    {MDLLIGHT_AMBIENT, {1.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()}, 1.0f, {0, 0, 0}, 0.0f,
     {255, 0, 0}, {0, 0, 0}, false},
};

// Builds one record: its byte count, the node, then eleven words (44 bytes) of constants. The
// count includes its own four bytes, so a 96-byte node gives 4 + 96 + 44 = 144. The values 10 and
// 20 are not checked by these tests.
MDLBytes LightRecord(const LIGHTROW& row, uint32_t id) {
  MDLBytes node = MDLBytes::Node("l", id, -1, MDLOBJ_TYPE_LIGHT);
  MDLBytes fixed;
  fixed.I32(row.type).F32(10).F32(20).F32(row.color[0]).F32(row.color[1]).F32(row.color[2]).F32(row.intensity);
  fixed.F32(row.amb[0]).F32(row.amb[1]).F32(row.amb[2]).F32(row.ambIntensity);
  return MDLBytes().U32((uint32_t)(4 + node.Size() + fixed.Size())).Raw(node).Raw(fixed);
}

// Derives the fields from base so that two cameras differ: base 5 gives position (5, 6, 7), field
// of view 0.75, far clip 500, near clip 0.5 and target (-5, 0, 1). The field order must match the
// reader's, and the name fills a fixed width.
MDLBytes CameraRecord(float base) {
  MDLBytes b;
  b.U32(MDLCAMERA_FIXED_SIZE).Text("cam", MDLCAMERA_NAME_CHARS);
  b.F32(base).F32(base + 1).F32(base + 2).F32(0.75f).F32(base * 100).F32(base / 10);
  return b.F32(-base).F32(0).F32(1);
}

// Holds one file in two forms, the raw image and the parsed data, and one instance to fill from
// each, so a test can compare the results of both routes.
class ModelCamerasLights : public ::testing::Test {
protected:
  void SetUp() override {
    MDLFileInitialize();
    GxuLightRestoreDefaults();
    GxuLightInitialize();
  }
  // Lights are destroyed one by one before the light service shuts down. The arrays are then
  // emptied because the two instances are destroyed only after TearDown, and must not still hold
  // handles by then. Null entries are skipped, since a load that stops early leaves some.
  void TearDown() override {
    for (CModelComplex* instance : {&m_loaded, &m_parsed})
      for (uint32_t i = 0; i < instance->m_lights.Count(); ++i)
        if (instance->m_lights[i])
          GxuLightDestroy(instance->m_lights[i]);
    m_loaded.m_lights.Clear();
    m_parsed.m_lights.Clear();
    GxuLightShutdown();
  }

  // The file of the sections; image is what a binary load sees, data what a parse gives.
  void Build(const MDLBytes& sections) {
    m_file = MDLTestFile(sections);
    CStatus status;
    ASSERT_TRUE(MDLTestReadBinary(m_file, &m_data, &status)) << StatusText(status);
  }
  // The section loaders take the image without the file's first four bytes, so the pointer moves
  // on by four and Length shrinks by the same amount.
  const void* Image() const { return m_file.Data() + 4; }
  uint32_t    Length() const { return (uint32_t)m_file.Size() - 4; }

  // Declared first and so destroyed last: the device outlives the instances below.
  CGxTestDeviceScope m_device;
  MDLBytes           m_file;
  MDLDATA            m_data;
  CModelComplex      m_loaded;
  CModelComplex      m_parsed;
};

// Compares a built light with its row; form names the route in the failure text. A null light ends
// the check before the lock, which needs a real one.
void ExpectLight(HGXULIGHT light, const LIGHTROW& row, const char* form) {
  ASSERT_TRUE(light) << form;
  CGxLight* data = GxuLightLock(light);
  EXPECT_EQ(data->IsPositional(), row.positional) << form << " type " << row.type;
  // A light read from a model starts switched off, whatever its type.
  EXPECT_FALSE(data->IsEnabled()) << form;
  EXPECT_EQ(data->m_dirColor.r, row.dir[0]) << form << " type " << row.type;
  EXPECT_EQ(data->m_dirColor.g, row.dir[1]) << form << " type " << row.type;
  EXPECT_EQ(data->m_dirColor.b, row.dir[2]) << form << " type " << row.type;
  EXPECT_EQ(data->m_ambColor.r, row.ambBytes[0]) << form;
  EXPECT_EQ(data->m_ambColor.g, row.ambBytes[1]) << form;
  EXPECT_EQ(data->m_ambColor.b, row.ambBytes[2]) << form;
  EXPECT_FLOAT_EQ(data->m_dirIntensity, row.intensity) << form;
  EXPECT_FLOAT_EQ(data->m_ambIntensity, row.ambIntensity) << form;
  GxuLightUnlock(light);
}

}  // namespace

TEST_F(ModelCamerasLights, LightsFromBothFormsMatch) {
  MDLBytes records;
  for (uint32_t i = 0; i < 3; ++i)
    records.Raw(LightRecord(kLights[i], i));
  // The section body is a record count followed by the records back to back. Each record carries
  // its own size, which is how the walk finds the next.
  Build(MDLBytes().Section("LITE", MDLBytes().U32(3).Raw(records)));
  CStatus status;
  ModelLoadLights(Image(), Length(), &m_loaded, &status);
  EXPECT_TRUE(status.IsEmpty()) << StatusText(status);
  EXPECT_EQ(ModelCreateLights(&m_data, &m_parsed), 1);
  ASSERT_EQ(m_loaded.m_lights.Count(), 3u);
  ASSERT_EQ(m_parsed.m_lights.Count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    ExpectLight(m_loaded.m_lights[i], kLights[i], "binary");
    ExpectLight(m_parsed.m_lights[i], kLights[i], "parsed");
  }
}

TEST_F(ModelCamerasLights, CamerasFromBothFormsMatch) {
  Build(MDLBytes().Section("CAMS", MDLBytes().U32(2).Raw(CameraRecord(1)).Raw(CameraRecord(5))));
  CStatus status;
  ModelLoadCameras(Image(), Length(), &m_loaded.m_cameras, &status);
  EXPECT_TRUE(status.IsEmpty()) << StatusText(status);
  EXPECT_EQ(ModelCreateCameras(&m_data, &m_parsed.m_cameras), 1);
  for (CModelComplex* instance : {&m_loaded, &m_parsed}) {
    ASSERT_EQ(instance->m_cameras.Count(), 2u);
    for (uint32_t i = 0; i < 2; ++i) {
      // Must repeat the bases given to CameraRecord above, in the same order: 1 for the first
      // camera, 5 for the second.
      float base = i ? 5.0f : 1.0f;
      HCAMERA camera = instance->m_cameras[i];
      ASSERT_TRUE(camera);
      C3Vector position, target;
      DataMgrGetVector(camera, CAMERA_POSITION, &position);
      DataMgrGetVector(camera, CAMERA_TARGET, &target);
      EXPECT_EQ(position, C3Vector(base, base + 1, base + 2));
      EXPECT_EQ(target, C3Vector(-base, 0, 1));
      EXPECT_FLOAT_EQ(DataMgrGetFloat(camera, CAMERA_FOV), 0.75f);
      EXPECT_FLOAT_EQ(DataMgrGetFloat(camera, CAMERA_FARCLIP), base * 100);
      EXPECT_FLOAT_EQ(DataMgrGetFloat(camera, CAMERA_NEARCLIP), base / 10);
      // The record has no roll field, so the camera must come out with zero.
      EXPECT_FLOAT_EQ(DataMgrGetFloat(camera, CAMERA_ROLL), 0.0f);
    }
  }
}

TEST_F(ModelCamerasLights, NoSectionsBuildNothing) {
  Build(MDLBytes());
  CStatus status;
  ModelLoadCameras(Image(), Length(), &m_loaded.m_cameras, &status);
  ModelLoadLights(Image(), Length(), &m_loaded, &status);
  ModelCreateCameras(&m_data, &m_parsed.m_cameras);
  ModelCreateLights(&m_data, &m_parsed);
  // An absent section is a normal file and not an error: nothing is reported and the arrays stay
  // empty.
  EXPECT_TRUE(status.IsEmpty());
  EXPECT_EQ(m_loaded.m_cameras.Count() + m_loaded.m_lights.Count(), 0u);
  EXPECT_EQ(m_parsed.m_cameras.Count() + m_parsed.m_lights.Count(), 0u);
}

// Damaged sections, read in place only (the parser refuses them): the walk reports, stops, and
// keeps the objects it built before the fault.
TEST_F(ModelCamerasLights, DamagedWalksKeepWhatWasBuilt) {
  MDLBytes light0 = LightRecord(kLights[0], 0);
  MDLBytes cam    = CameraRecord(1);
  // Says 40 bytes and has 40, too few for a camera. Its case pads the section to 120 bytes, so the
  // count is accepted and the array sized before the record itself is refused.
  MDLBytes shortCamera;
  shortCamera.U32(40).Zeros(36);
  // 108 bytes: the node is whole, but only 8 of the 44 bytes of constants follow it.
  MDLBytes shortLight;
  shortLight.U32(4 + 96 + 8).Raw(MDLBytes::Node("l", 1, -1, MDLOBJ_TYPE_LIGHT)).Zeros(8);
  // The record is 144 bytes as it claims, but the node inside gives its own size as 5000.
  MDLBytes badNode;
  badNode.U32(4 + 96 + 44).U32(5000).Zeros(92 + 44);
  // Slots and built differ because the array is sized from the count before the walk starts. A
  // fault in record 1 of 2 leaves two slots with only the first filled, while a count that cannot
  // fit the section is refused before sizing and leaves none.
  struct CASE {
    const char* name;
    MDLBytes    section;
    uint32_t    slots;   // array entries sized
    uint32_t    built;   // objects at the front
    const char* message;
  } cases[] = {
      {"light record past the section", MDLBytes().Section("LITE", MDLBytes().U32(2).Raw(light0).U32(4000).Zeros(140)),
       2, 1, "LITE: record 1 does not fit the section\n"},
      {"bytes after the last light", MDLBytes().Section("LITE", MDLBytes().U32(1).Raw(light0).Zeros(3)), 1, 1,
       "LITE: 3 bytes left after the last record\n"},
      {"light without its constants", MDLBytes().Section("LITE", MDLBytes().U32(2).Raw(light0).Raw(shortLight).Zeros(4)), 2, 1,
       "LITE: light 1 is too short\n"},
      {"node size past the record", MDLBytes().Section("LITE", MDLBytes().U32(1).Raw(badNode)), 1, 0,
       "LITE: light 0 is too short\n"},
      {"light count past the section", MDLBytes().Section("LITE", MDLBytes().U32(0x7FFFFFFF).Raw(light0)), 0, 0,
       "LITE: a count of 2147483647 records does not fit the section\n"},
      {"camera record past the section", MDLBytes().Section("CAMS", MDLBytes().U32(2).Raw(cam).U32(121).Zeros(116)),
       2, 1, "CAMS: record 1 does not fit the section\n"},
      {"camera too short", MDLBytes().Section("CAMS", MDLBytes().U32(1).Raw(shortCamera).Zeros(80)), 1, 0,
       "CAMS: camera 0 is too short\n"},
      {"record byte count below its own word", MDLBytes().Section("CAMS", MDLBytes().U32(1).U32(0).Zeros(116)), 1, 0,
       "CAMS: record 0 does not fit the section\n"},
      {"camera count past the section", MDLBytes().Section("CAMS", MDLBytes().U32(3).Raw(cam)), 0, 0,
       "CAMS: a count of 3 records does not fit the section\n"},
  };
  for (const CASE& c : cases) {
    m_file = MDLTestFile(c.section);
    CModelComplex instance;
    CStatus       status;
    // Both loaders run on each case. A case has only one kind of section, so the other loader adds
    // neither entries nor messages, and the sum of both counts is the size of the one array in
    // play.
    ModelLoadLights(Image(), Length(), &instance, &status);
    ModelLoadCameras(Image(), Length(), &instance.m_cameras, &status);
    TYFixedArray<HGXULIGHT>& lights = instance.m_lights;
    uint32_t slots = lights.Count() + instance.m_cameras.Count();
    EXPECT_EQ(slots, c.slots) << c.name;
    for (uint32_t i = 0; i < slots; ++i) {
      bool present = lights.Count() ? lights[i] != nullptr : instance.m_cameras[i] != nullptr;
      EXPECT_EQ(present, i < c.built) << c.name << " entry " << i;
    }
    // Comparing the whole text also proves that a fault is reported once, with no follow-up
    // messages.
    EXPECT_EQ(StatusText(status), std::string("2|") + c.message) << c.name;
    // TearDown only visits the fixture's two instances, so the lights of this local one have to be
    // destroyed here.
    for (uint32_t i = 0; i < lights.Count(); ++i)
      if (lights[i])
        GxuLightDestroy(lights[i]);
    lights.Clear();
  }
}

TEST(ModelChannelByte, TruncatesAndClamps) {
  struct CASE {
    float   value;
    uint8_t byte;
  } cases[] = {{0.0f, 0}, {0.5f, 127}, {1.0f, 255}, {1.5f, 255}, {-0.5f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 255}};
  for (const CASE& c : cases)
    EXPECT_EQ(ModelChannelByte(c.value), c.byte) << c.value;
}
