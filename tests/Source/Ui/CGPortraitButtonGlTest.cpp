// Test needs a display
// A portrait drawn on the OpenGL device under a private X server (tools/with-display): a unit
// whose portrait camera looks at a coloured box hung on its model gets a portrait with the box's
// colour at the centre and the generated mask's alpha, and the window being painted keeps its
// pixels.
#include "../Object/UnitFixture.h"
#include "engine/gx/GxGlTestSupport.h"

#include "Console/ConsoleCommand.h"
#include "Frame/CSimpleTexture.h"
#include "Frame/CSimpleTop.h"
#include "Frame/SimpleFrameRegistry.h"
#include "FrameScript/FrameScript.h"
#include "ModelFiles.h"
#include "Services/Texture.h"
#include "Ui/CGPortraitButton.h"
#include "tools/texwrite/TexWrite.h"

#include <cstdlib>
#include <filesystem>

using namespace unittest;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t W = 320, H = 240;
constexpr uint32_t BOX = 0xFF20C040u;

class PortraitGlTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    GxDevTestInstall(nullptr);   // the fixture's recording device steps aside for the window's
    GxTestCreateGlDevice(&m_gl, W, H);
    if (!m_gl) {
      GxDevTestInstall(m_device.Get());
      return;
    }
    TextureInitialize();
    FrameScript_Initialize();
    m_top    = new CSimpleTop;
    m_frame  = new CSimpleFrame(nullptr);
    m_region = new CSimpleTexture(m_frame, 2, true);
    // The portrait camera looks along -x at the link point the box hangs from.
    MDLGENDESC biped;
    biped.sequences.clear();
    for (uint32_t a : BipedAnims())
      biped.sequences.push_back(g_objectAnimNames[a]);
    biped.replaceables = {11, 12, 13};
    biped.attachments  = {{0, ""}};
    MDLGENCAMERA camera;
    camera.position[0] = 12.0f;   // beyond the near clip (8)
    camera.name        = "Portrait";
    biped.cameras      = {camera};
    ASSERT_TRUE(ModelFileWrite(m_dir.Path(), "Creature\\Biped\\Biped.mdx", biped));
    // The mask: opaque but for the top-left quarter.
    std::filesystem::create_directories(m_dir.File("Interface/CharacterFrame"));
    tex_test::WriteFile(m_dir.File("Interface/CharacterFrame/TempPortraitAlphaMaskSmall.pxp"),
                        tex_test::Pxp(tex_test::PxpArgb8888(64, 64, false, [](uint32_t, uint32_t x, uint32_t y) {
                          return x < 32 && y < 32 ? 0xFF000000u : 0xFF0000FFu;
                        })));
    YFileRescanBaseDir();
    // Plain white light, so the box shows its own colour.
    ConsoleCommandInitialize();
    CGPortraitButton::RegisterCommands();
    for (const char* line : {"PLightAmbColor 0 1 1 1", "PLightAmbIntens 0 1", "PLightDirIntens 0 0", "PLightEnable 1 0",
                             "PLightOmni 0 0"})
      ConsoleCommandExecute(line, 0);
  }
  void TearDown() override {
    if (m_gl) {
      // Everything holding a texture of the window's device goes before the device.
      Destroy(UNIT_A);
      ModelFilesLoadAll();
      ModelCacheClear();
      CGPortraitButton::FlushPortraits();
      delete m_top;
      SimpleFrameRegistry_Destroy();
      FrameScript_Destroy();
      TextureShutdown();
      ConsoleCommandDestroy();
      GxDevDestroy(m_gl);
      GxDevTestInstall(m_device.Get());
    }
    UnitTest::TearDown();
  }
  const uint32_t* Texels() {
    CGxTex* gxTex = m_region->m_texture ? TextureGetGxTex(m_region->m_texture, 0, nullptr) : nullptr;
    if (!gxTex || !gxTex->m_userFunc || !gxTex->m_userArg)
      return nullptr;
    uint32_t    stride = 0;
    const void* texels = nullptr;
    gxTex->m_userFunc(GxTex_Latch, 64, 64, 0, 0, gxTex->m_userArg, &stride, &texels);
    return stride == 64 * 4 ? static_cast<const uint32_t*>(texels) : nullptr;
  }
  CGxDevice*      m_gl     = nullptr;
  CSimpleTop*     m_top    = nullptr;
  CSimpleFrame*   m_frame  = nullptr;
  CSimpleTexture* m_region = nullptr;
};

bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs((int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

TEST_F(PortraitGlTest, ABoxPortraitHasTheBoxColourAndTheMasksAlphaAndTheWindowKeepsItsPixels) {
  if (!m_gl)
    return;
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  ASSERT_NE(unit, nullptr);
  Load(unit);
  CStatus  status;
  HTEXTURE solid = TextureCreateSolid(CImVector(BOX), &status);
  HMODEL   box   = ModelCreateBoxModel(NQuillan::CAaBox(NQuillan::C3Vector(-2.0f), NQuillan::C3Vector(2.0f)), solid, 0);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(ModelAttach(unit->m_model, 0, box, 1.0f));
  HandleClose(box);

  // The window being painted: blue.
  GxSceneSetClearColor(CImVector(0xFF0000FFu));
  GxSceneClear(3);
  CGPortraitButton::RenderUnitPortrait(m_region, unit);
  const uint32_t* texels = Texels();
  ASSERT_NE(texels, nullptr);
  EXPECT_TRUE(Near(texels[32 * 64 + 32], BOX, 8)) << std::hex << texels[32 * 64 + 32];
  EXPECT_EQ(texels[32 * 64 + 32] >> 24, 0xFFu);
  EXPECT_EQ(texels[5 * 64 + 5] >> 24, 0u) << "the mask's transparent quarter";
  TYGrowableArray<CImVector> window;
  ASSERT_EQ(GxDevReadColor(CiRect(0, 0, 64, 64), window), 1);
  EXPECT_EQ(window[10 * 64 + 10].Packed(), 0xFF0000FFu) << "the window's corner is not drawn over";
  HandleClose(solid);
}

}  // namespace
