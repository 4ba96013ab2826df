// Test needs a display
// A button drawn on the OpenGL device under a private X server (tools/with-display): its normal
// texture shows, read back from the frame, and its pushed texture while the mouse holds it.
#include "FrameTestSupport.h"

#include "engine/gx/GxGlTestSupport.h"

#include "Frame/CSimpleButton.h"
#include "Services/AsyncFileRead.h"
#include "Services/Texture.h"
#include "gx/GxApi.h"
#include "tools/texwrite/TexWrite.h"

using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t W = 640, H = 480;

class CSimpleButtonGlTest : public FrameFixture {
protected:
  void SetUp() override {
    FrameFixture::SetUp();
    m_testDevice = GxDevTestInstall(nullptr);
    GxTestCreateGlDevice(&m_gl, W, H);
    if (!m_gl)
      return;
    std::filesystem::create_directories(m_dir.File("Interface/Test"));
    // Pixels are B, G, R, A: opaque red and opaque blue, 8 x 8.
    tex_test::WriteFile(m_dir.File("Interface/Test/Red.tga"),
                        tex_test::Tga(tex_test::TgaTrueColor(8, 8, 32, [](uint32_t) { return 0xFFFF0000u; })));
    tex_test::WriteFile(m_dir.File("Interface/Test/Blue.tga"),
                        tex_test::Tga(tex_test::TgaTrueColor(8, 8, 32, [](uint32_t) { return 0xFF0000FFu; })));
    YFileRescanBaseDir();
    AsyncFileReadInitialize();
    TextureInitialize();
  }
  void TearDown() override {
    delete m_top;
    m_top = nullptr;
    if (m_gl) {
      TextureShutdown();
      AsyncFileReadDestroy();
      GxDevDestroy(m_gl);
    }
    GxDevTestInstall(m_testDevice);
    FrameFixture::TearDown();
  }
  // The colour at the screen's centre after a paint.
  CImVector Centre() {
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    GxSceneSetClearColor(CImVector(0xFF000000u));
    GxSceneClear(3);
    m_top->OnLayerRender();
    TYGrowableArray<CImVector> pixels;
    EXPECT_EQ(GxDevReadColor(CiRect(0, 0, (int32_t)H, (int32_t)W), pixels), 1);
    return pixels.Count() == W * H ? pixels[(H / 2) * W + W / 2] : CImVector();
  }
  CGxDevice* m_testDevice = nullptr;
  CGxDevice* m_gl         = nullptr;
};

}  // namespace

TEST_F(CSimpleButtonGlTest, TheNormalTextureShowsAndThePushedOneWhileHeld) {
  ASSERT_EQ(LoadXML("<Button name=\"B\"><Size><AbsDimension x=\"200\" y=\"100\"/></Size><Anchors><Anchor "
                    "point=\"CENTER\"/></Anchors><NormalTexture file=\"Interface\\Test\\Red.tga\"/>"
                    "<PushedTexture file=\"Interface\\Test\\Blue.tga\"/></Button>"),
            1);
  Update();
  CImVector normal = Centre();
  EXPECT_GT(normal.r, 200);
  EXPECT_LT(normal.b, 40);
  m_top->OnMouseMove(MouseAt(0.4f, 0.3f));
  m_top->OnMouseDown(MouseAt(0.4f, 0.3f, EVENT_MOUSE_LEFT, EVENT_MOUSE_LEFT));
  ASSERT_EQ(static_cast<CSimpleButton*>(Frame("B"))->GetButtonState(), BUTTONSTATE_PUSHED);
  CImVector pushed = Centre();
  EXPECT_GT(pushed.b, 200);
  EXPECT_LT(pushed.r, 40);
}
