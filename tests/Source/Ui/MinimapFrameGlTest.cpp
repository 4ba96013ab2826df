// Test needs a display
// The minimap frame drawn from its layer's render callback on the OpenGL device, with the active
// player in the object manager: the pet's blip shows where the projection puts it inside the
// frame's rectangle, and nothing else is drawn where the module found no tiles.
#include "../Object/PlayerFixture.h"

#include "engine/gx/GxGlTestSupport.h"

#include "Console/ConsoleVar.h"
#include "Frame/CRenderBatch.h"
#include "Frame/CSimpleTop.h"
#include "FrameScript/FrameScript.h"
#include "FrameScript/FrameScript_Object.h"
#include "Game/GameClient/Minimap.h"
#include "Services/Texture.h"
#include "Ui/CGMinimapFrame.h"
#include "tools/texwrite/TexWrite.h"

#include <filesystem>
#include <vector>

using namespace unittest;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t W = 640, H = 480;
constexpr uint32_t GREEN = 0xFF00FF00u;

const MINIMAPWORLDQUERIES kOutdoors = {
    [](CMapEntity*, uint32_t*, uint32_t*, uint32_t*) { return false; },
    [](CMapEntity*, NQuillan::C44Matrix*, NQuillan::C44Matrix*) { return false; },
    [](CMapEntity*, const char**) { return false; },
    [](CMapEntity*, const NQuillan::CAaBox&, CWorldMinimapQuadList*) { return false; },
};

class MinimapFrameGlTest : public PlayerTest {
protected:
  void SetUp() override {
    PlayerTest::SetUp();
    GxDevTestInstall(nullptr);   // the fixture's recording device steps aside for the window's
    GxTestCreateGlDevice(&m_gl, W, H);
    if (!m_gl) {
      GxDevTestInstall(m_device.Get());
      return;
    }
    auto solid = [](uint32_t argb) {
      return tex_test::Tga(tex_test::TgaTrueColor(64, 64, 32, [argb](uint32_t) { return argb; }));
    };
    std::filesystem::create_directories(m_dir.File("Textures"));
    std::filesystem::create_directories(m_dir.File("Interface/Minimap"));
    tex_test::WriteFile(m_dir.File("Textures/MinimapMask.tga"), solid(0xFFFFFFFFu));
    tex_test::WriteFile(m_dir.File("Interface/Minimap/ObjectIcons.tga"), solid(GREEN));
    tex_test::WriteFile(m_dir.File("Interface/Minimap/POIIcons.tga"), solid(0xFFFF0000u));
    YFileRescanBaseDir();
    CVarRegister("minimapZoom", nullptr, 0, "0", nullptr, 0, false, nullptr);
    CVarRegister("minimapInsideZoom", nullptr, 0, "0", nullptr, 0, false, nullptr);
    static std::vector<const char*> s_events(EVENT_MINIMAP_UPDATE_ZOOM + 1, "EVENT");
    FrameScript_SetScriptEvents(s_events.data(), (uint32_t)s_events.size());
    MinimapSetWorldQueries(&kOutdoors);
  }
  void TearDown() override {
    if (m_gl) {
      CGMinimapFrame::Shutdown();
      MinimapSetWorldQueries(nullptr);
      FrameScript_ClearScriptEvents();
      // Everything holding a texture of the window's device goes before the device: the units'
      // models, their pending reads and the model cache.
      ModelFilesLoadAll();
      ClntObjMgrShutdown();
      ModelFilesLoadAll();
      ModelCacheClear();
      TextureFlushAll();
      TextureGxCacheFlush();
      GxDevDestroy(m_gl);
      GxDevTestInstall(m_device.Get());
    }
    PlayerTest::TearDown();
  }
  // The pixel x across, y up from the bottom.
  CImVector Pixel(int32_t x, int32_t y) {
    TYGrowableArray<CImVector> pixels;
    const int32_t row = (int32_t)H - 1 - y;
    EXPECT_EQ(GxDevReadColor(CiRect(row, x, row + 1, x + 1), pixels), 1);
    return pixels.Count() ? pixels[0] : CImVector(0u);
  }
  CGxDevice* m_gl = nullptr;
};

TEST_F(MinimapFrameGlTest, ThePetsBlipIsDrawnWhereTheProjectionPutsIt) {
  if (!m_gl)
    return;
  CGPlayer_C* player = Active();
  ASSERT_NE(player, nullptr);
  player->m_movement.m_position = NQuillan::C3Vector(0.0f, 0.0f, 0.0f);
  CGMinimapFrame::Initialize(0);   // the zoom of "minimapZoom", 0
  const float R = MinimapGetViewRadius();
  testpeer::MoveRecord move;
  move.pos[0] = 0.5f * R;   // north of the player: up on the map
  CreateUnit(UNIT_A, 1, {{UNIT_FIELD_SUMMONEDBY, Lo(PLAYER)}, {UNIT_FIELD_SUMMONEDBY + 1, Hi(PLAYER)}}, 100, move);

  CSimpleTop*     top   = new CSimpleTop;
  CGMinimapFrame* frame = static_cast<CGMinimapFrame*>(CGMinimapFrame::Create(nullptr));
  frame->SetWidth(0.108f);
  frame->SetHeight(0.108f);
  frame->SetPoint(FRAMEPOINT_BOTTOMLEFT, top, FRAMEPOINT_BOTTOMLEFT, 0.2f, 0.1f, true);
  CLayoutFrame::ResizePendingAll();

  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxSceneSetClearColor(CImVector(0xFF000000u));
  GxSceneClear(3);
  CRenderBatch batch;
  frame->RenderDrawLayer(&batch, DRAWLAYER_ARTWORK);
  batch.Draw();

  // The blip's centre: frame corner plus (g, g + 0.5 g), g = 0.054, in a 0.8 x 0.6 screen.
  const int32_t x = (int32_t)((0.2f + 0.054f) / 0.8f * W), y = (int32_t)((0.1f + 0.081f) / 0.6f * H);
  EXPECT_EQ(Pixel(x, y).Packed() & 0xFFFFFF, GREEN & 0xFFFFFF);
  EXPECT_EQ(Pixel(x, y - 8).Packed() & 0xFFFFFF, 0u) << "the player's own place has no blip";
  EXPECT_EQ(Pixel(x + 8, y).Packed() & 0xFFFFFF, 0u);
  ASSERT_EQ(CGMinimapFrame::GetBlips(MINIMAPBLIP_PETS).size(), 1u);
  delete frame;
  delete top;
}

}  // namespace
