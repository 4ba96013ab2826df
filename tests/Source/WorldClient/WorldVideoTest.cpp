/*
 * Drives the world's graphics settings from the console side and checks what reaches the
 * renderer's state. The fixture fakes a device with chosen capabilities, opens Config.qtf and
 * registers the variables. The cases then run console lines and compare three things: the printed
 * message, the variable's stored string, and the fields of CWorld and g_worldScene behind it.
 * Within a case, state carries over from one line to the next, so the order of the lines matters.
 */
#include "WorldClient/WorldVideo.h"

#include "WorldClient/World.h"
#include "WorldClient/WorldScene.h"
#include "WorldFixture.h"

#include <gtest/gtest.h>

namespace {

class WorldVideoTest : public ConsoleTest {
protected:
  // The capabilities are set before registration. The table of refusals below depends on them: a
  // maximum anisotropy of 4 refuses "anisotropic 8", and a pixel shader target of -1 refuses
  // "specular 1" and "pixelShaders 1".
  WorldVideoTest() {
    CGxCaps caps          = GxCaps();
    caps.m_maxTexAnisotropy  = 4;
    caps.m_pixelShaderTarget = -1;
    device->SetCaps(caps);
    CVarInitialize("Config.qtf");
    WorldVideoRegisterVariables();
    out.Clear();
  }
  // The lookup is dereferenced unchecked, so the name must already be registered.
  std::string Value(const char* name) { return CVarLookup(name)->m_stringValue; }

  // As a member it is built after ConsoleTest but before the constructor's body, which needs it
  // for SetCaps.
  WorldDeviceScope device;
};

}  // namespace

TEST_F(WorldVideoTest, RegistersTheVariablesInOrder) {
  const char* names[] = {"lod", "fullAlpha", "doodadAnim", "mapShadows", "lightMaps", "lodDist", "SmallCull",
                         "DistCull", "MaxLights", "shadowLevel", "alphaLevel", "texLodBias", "trilinear",
                         "detailDensity", "farclip", "nearclip", "fov", "specular", "pixelShaders",
                         "particleDensity", "unitDrawDist", "waterLOD", "baseMip", "anisotropic", "textureLodDist"};
  // Walks on from "lod" by CVarNext, so a variable registered in between shifts every later name
  // and fails here. The ASSERT stops the walk before a null is dereferenced. What follows the last
  // name is not checked.
  CVar* v = CVarLookup(names[0]);
  for (const char* name : names) {
    ASSERT_NE(v, nullptr) << name;
    EXPECT_STREQ(v->m_name, name);
    EXPECT_EQ(v->m_category, (uint32_t)CATEGORY_GRAPHICS);
    EXPECT_TRUE(v->m_flags & CVAR_SAVED);
    v = CVarNext(v);
  }
  EXPECT_EQ(CWorld::farClip, 350.0f);
  EXPECT_EQ(g_worldScene.unitDrawDist, 150.0f);
  EXPECT_EQ(CWorld::texLodBias, 0.5f);
}

TEST_F(WorldVideoTest, ValuesAreCheckedWithTheirMessages) {
  struct Row {
    const char* line;
    const char* message;   // null: none expected
    const char* variable;
    const char* value;     // the value afterwards
  } rows[] = {
      {"farclip 176.9", "FarClip must be in range 177.0 - 777.0.", "farclip", "350"},
      {"farclip 777.1", "FarClip must be in range 177.0 - 777.0.", "farclip", "350"},
      {"farclip 177", nullptr, "farclip", "177"},
      {"farclip 777", nullptr, "farclip", "777"},
      {"lodDist 300", "Lod distance must be in range 50.0f - 250.0f.", "lodDist", "100.0"},
      {"textureLodDist 50", "Texure Lod distance must be in range 80.0f - 777.0f.", "textureLodDist", "777.0"},
      {"shadowLevel -1", "Shadow mip level must be in range 0 - 1.", "shadowLevel", "1"},
      {"shadowLevel 2", "Shadow mip level must be in range 0 - 1.", "shadowLevel", "1"},
      {"shadowLevel 0", "Shadow mip level changed upon restart.", "shadowLevel", "0"},
      {"anisotropic 8", "max anisotropy is 4, not set", "anisotropic", "1"},
      {"anisotropic 17", "Anisotropy must be between 1 and 16 inclusive", "anisotropic", "1"},
      {"anisotropic 4", "anisotropic enabled, set upon game restart", "anisotropic", "4"},
      {"DistCull 900", "DistCull must be in range 1.0 - 888.888916.", "DistCull", "500"},
      {"DistCull 888", nullptr, "DistCull", "888"},
      {"specular 1", "Specular unsupported on current API/HW.", "specular", "0"},
      {"pixelShaders 1", "Pixel shaders unsupported on current API/HW.", "pixelShaders", "0"},
      {"MaxLights 9", "MaxLights must be in range 1 - 8.", "MaxLights", "4"},
      {"unitDrawDist 10", "Value must be between 20 and 150.", "unitDrawDist", "150.0"},
      {"detailDensity 0", "Detail Doodad Density must be in range 1 - 128.", "detailDensity", "16"},
      {"SmallCull 3", "SmallCull must be in range 0.001 - 2.0.", "SmallCull", "0.04"},
      {"baseMip 2", "BaseMip must be 0 or 1", "baseMip", "0"},
      {"lightMaps 0", nullptr, "lightMaps", "1"},
  };
  for (const Row& r : rows) {
    out.Clear();
    Run(r.line);
    // The text streamed after an expectation is evaluated only if it fails, so lines[0] is not
    // read when the list is empty.
    if (r.message)
      EXPECT_TRUE(out.Has(r.message)) << r.line;
    else
      EXPECT_TRUE(out.lines.empty()) << r.line << ": " << out.lines[0].text;
    EXPECT_EQ(Value(r.variable), r.value) << r.line;
  }
  EXPECT_EQ(CWorld::farClip, 777.0f);
  EXPECT_EQ(CWorld::chunkRadius, 24);
  EXPECT_EQ(CWorld::lodDistance, 100.0f);   // the refused value did not reach the world
  EXPECT_EQ(g_worldScene.distCull, 888.0f);
  // The accepted level 4 appears here as its power of two: 1 << 2 = 4.
  EXPECT_EQ(CWorld::anisotropyShift, 2u);
  EXPECT_TRUE(CWorld::renderFlags & WRF_ANISOTROPIC);
}

TEST_F(WorldVideoTest, SwitchesSetRenderFlags) {
  // The flag is inverted: 0 sets WRF_NOFULLALPHA and 1 clears it. Repeating the current value
  // prints nothing, hence the Clear before the second run.
  Run("fullAlpha 0");
  EXPECT_TRUE(CWorld::renderFlags & WRF_NOFULLALPHA);
  out.Clear();
  Run("fullAlpha 0");
  EXPECT_TRUE(out.lines.empty());
  Run("fullAlpha 1");
  EXPECT_TRUE(out.Has("Full alpha on doodads enabled."));
  EXPECT_FALSE(CWorld::renderFlags & WRF_NOFULLALPHA);
  Run("lod 0");
  EXPECT_TRUE(out.Has("Terrain LOD disabled."));
  EXPECT_FALSE(CWorld::renderFlags & WRF_LOD);
  Run("trilinear 1");
  EXPECT_TRUE(CWorld::renderFlags & WRF_TRILINEAR);
  Run("mapShadows 0");
  EXPECT_FALSE(CWorld::renderFlags & WRF_SHADOWS);

  // Registration saw a target of -1. Raising it afterwards is enough for "specular 1" to be
  // accepted, so the capability is consulted when the value is set.
  CGxCaps caps             = GxCaps();
  caps.m_pixelShaderTarget = 1;
  device->SetCaps(caps);
  out.Clear();
  Run("specular 1");
  EXPECT_TRUE(out.Has("Specular enabled"));
  EXPECT_TRUE(CWorld::renderFlags & WRF_SPECULAR);
  Run("specular 0");
  EXPECT_FALSE(CWorld::renderFlags & WRF_SPECULAR);
}

TEST_F(WorldVideoTest, ValuesSurviveConfigQtf) {
  Run("farclip 500");
  Run("unitDrawDist 40");
  Run("anisotropic 2");
  // Stands in for a restart: variables and commands are torn down, then built again from
  // Config.qtf. Had the file not kept the values, farclip would be back at 350 and unitDrawDist at
  // 150.0.
  CVarDestroy();
  ConsoleCommandDestroy();
  ConsoleCommandInitialize();
  CVarInitialize("Config.qtf");
  WorldVideoRegisterVariables();
  EXPECT_EQ(Value("farclip"), "500");
  EXPECT_EQ(Value("unitDrawDist"), "40");
  EXPECT_EQ(Value("anisotropic"), "2");
  EXPECT_EQ(CWorld::farClip, 500.0f);
  EXPECT_EQ(g_worldScene.unitDrawDist, 40.0f);
  EXPECT_EQ(CWorld::anisotropy, 2u);
}
