/*
 * Checks how particle emitters are read and written by passing small models through both file
 * forms. Text cases feed a literal block and compare the parsed fields, the status and what is
 * written back. Binary cases build a PREM section by hand, wrap it as a model file and expect
 * either the fields or an exact chain of messages.
 */
#include "MDLFile/MDLParticleEmitter.h"

#include "MDLTestSupport.h"

#include <gtest/gtest.h>

namespace {

struct ParticleEmitterTest : testing::Test {
  void SetUp() override { MDLFileInitialize(); }
};

const char* const s_values = "\tstatic EmissionRate 5,\n\tstatic Gravity 1,\n\tstatic Longitude 2,\n"
                             "\tstatic Latitude 3,\n";

// The record's size word counts itself: 288 is that word (4), four floats (16), the 260-byte path
// and two more floats (8). Tracks come after this fixed part and are added to the same size.
MDLBytes Prem(const MDLBytes& tracks) {
  MDLBytes node = MDLBytes::Node("p", 0, -1, MDLOBJ_TYPE_PARTICLEEMITTER);
  MDLBytes b;
  b.U32((uint32_t)(node.Size() + 288 + tracks.Size())).Raw(node).F32(1).F32(2).F32(3).F32(4);
  b.Text("Puff.mdx", 260).F32(5).F32(6).Raw(tracks);
  return MDLBytes().Section("PREM", MDLBytes().U32(1).Raw(b));
}

}  // namespace

TEST_F(ParticleEmitterTest, ModelParticlesByDefault) {
  std::string text = std::string("ParticleEmitter \"p\" {\n") + s_values +
                     "\tParticle {\n\t\tstatic LifeSpan 2,\n\t\tInitVelocity 1 {\n\t\t\tLinear,\n\t\t\t0: 7,\n"
                     "\t\t}\n\t}\n}\n";
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadText(text, &data, &status)) << StatusText(status);
  EXPECT_EQ(StatusText(status), "") << "a Particle block without Path is silent";
  const MDLPARTICLEEMITTER& e = data.particleEmitters[0];
  // The block does not say EmitterUsesMDL, so the flag is unset here. The writer spells the
  // default out, and the flag therefore appears once its text is read back.
  EXPECT_EQ(e.flags, MDLOBJ_TYPE_PARTICLEEMITTER);
  EXPECT_EQ(e.particle.lifeSpan, 2.0f);
  EXPECT_EQ(e.particle.initVelocityTrack.Count(), 1u);
  std::string body = MDLTestTextBody(data);
  EXPECT_NE(body.find("\tEmitterUsesMDL,\n"), std::string::npos) << body;
  EXPECT_EQ(body.find("Path"), std::string::npos) << body;
  MDLDATA back;
  ASSERT_TRUE(MDLFileReadText(body.c_str(), &back, &status)) << StatusText(status);
  EXPECT_EQ(back.particleEmitters[0].flags, MDLOBJ_TYPE_PARTICLEEMITTER | MDLPE_USES_MDL);
  std::vector<uint8_t> section;
  ASSERT_TRUE(MDLTestSection(MDLTestBinary(back), "PREM", &section));
  // Count word 4, node 96, fixed part 288 with its size word, track header 16 and one key of 8
  // (time and value) make 412 bytes.
  EXPECT_EQ(section.size(), 4 + 96 + 288 + 16 + 8u);
}

TEST_F(ParticleEmitterTest, MissingParticle) {
  MDLDATA data;
  CStatus status;
  // The message has severity 3, yet the read succeeds and the particle fields stay zero.
  EXPECT_TRUE(MDLTestReadText(std::string("ParticleEmitter \"p\" {\n") + s_values + "}\n", &data, &status));
  EXPECT_EQ(StatusText(status), "3|Error: Expected \"Particle\"\n");
  EXPECT_EQ(data.particleEmitters[0].particle.lifeSpan, 0.0f);
  EXPECT_EQ(data.particleEmitters[0].particle.initVelocity, 0.0f);
}

TEST_F(ParticleEmitterTest, BinaryRecords) {
  MDLDATA data;
  CStatus status;
  ASSERT_TRUE(MDLTestReadBinary(MDLTestFile(Prem(MDLBytes())), &data, &status)) << StatusText(status);
  const MDLPARTICLEEMITTER& e = data.particleEmitters[0];
  EXPECT_EQ(e.latitude, 4.0f);
  EXPECT_STREQ(e.particle.path, "Puff.mdx");
  EXPECT_EQ(e.particle.initVelocity, 6.0f);

  // Messages run from the innermost reader outwards. The last row claims a record of 5000 bytes
  // where only 304 follow the count word.
  struct CASE {
    const char* name;
    MDLBytes    section;
    const char* status;
  } cases[] = {
    {"life span track without keys", Prem(MDLBytes::Track("KPEL", 0, 1, -1, MDLBytes())),
     "2|Error reading particle life portion of particle emitter.\n2|Error reading particle emitter.\n"},
    {"shorter than its count word", MDLBytes().Section("PREM", MDLBytes().U8(0).U8(0)),
     "3|Error: Section ParticleEmitter Section overran remaining buffer.\n"},
    {"record past the section", MDLBytes().Section("PREM", MDLBytes().U32(1).U32(5000).Zeros(300)),
     "3|Error: Section ParticleEmitter Section overran remaining buffer.\n"},
  };
  for (const CASE& c : cases) {
    MDLDATA broken;
    CStatus brokenStatus;
    EXPECT_FALSE(MDLTestReadBinary(MDLTestFile(c.section), &broken, &brokenStatus)) << c.name;
    EXPECT_EQ(StatusText(brokenStatus), c.status) << c.name;
  }
}
