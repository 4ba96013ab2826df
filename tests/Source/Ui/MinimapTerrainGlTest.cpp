// Test needs a display
// The minimap's outdoor tiles on the OpenGL device under a private X server: four quads of a tile
// of one colour under the circular mask fill the frame's square; the centre shows the tile, the
// corners outside the circle stay the background.
#include "engine/gx/GxGlTestSupport.h"

#include "FrameScript/FrameScript_Object.h"
#include "Game/GameClient/Minimap.h"
#include "Gxu/Gxu.h"
#include "Services/Texture.h"
#include "Ui/CGMinimapFrame.h"
#include "WorldClient/DayNight.h"
#include "tools/texwrite/TexWrite.h"

#include <filesystem>
#include <vector>

using NQuillan::C2Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

constexpr uint32_t TILE = 0xFF40C020u;   // opaque, red 0x40, green 0xC0, blue 0x20

// The fixture writes the two images the minimap draws with into the test's directory before any
// test body runs. Without a device SetUp stops early, so each test repeats the HasDevice check
// before it touches the minimap, and TearDown undoes only what a device made possible.
class MinimapTerrainGlTest : public GxGlDeviceTest {
protected:
  void SetUp() override {
    GxGlDeviceTest::SetUp();
    if (!HasDevice())
      return;
    std::filesystem::create_directories(m_dir.File("Textures"));
    // White with the alpha of a disc filling the image.
    tex_test::WriteFile(m_dir.File("Textures/MinimapMask.tga"), tex_test::Tga(tex_test::TgaTrueColor(64, 64, 32, [](uint32_t i) {
                          // The index runs row by row, and the half moves the sample to the
                          // pixel's middle. Pixel 0 lies at (-31.5, -31.5), whose squares add up
                          // to 1984.5, more than 1024, so it is transparent. Pixel 32 of row 32
                          // lies at (0.5, 0.5) and is opaque.
                          const float x = (float)(i % 64) + 0.5f - 32.0f, y = (float)(i / 64) + 0.5f - 32.0f;
                          return x * x + y * y <= 32.0f * 32.0f ? 0xFFFFFFFFu : 0x00FFFFFFu;
                        })));
    tex_test::WriteFile(m_dir.File("Tile.tga"),
                        tex_test::Tga(tex_test::TgaTrueColor(64, 64, 32, [](uint32_t) { return TILE; })));
    UseDataDir();
    // The zoom event the minimap module fires as it starts.
    static std::vector<const char*> s_events(EVENT_MINIMAP_UPDATE_ZOOM + 1, "EVENT");
    // The table runs up to and including EVENT_MINIMAP_UPDATE_ZOOM so that its index is valid. It
    // is static because the pointer is handed over here and used after SetUp has returned.
    FrameScript_SetScriptEvents(s_events.data(), (uint32_t)s_events.size());
  }
  void TearDown() override {
    if (HasDevice()) {
      // The minimap goes first, while the device and the script events it was started with are
      // still there; the base class's TearDown has to come last.
      CGMinimapFrame::Shutdown();
      TextureFlushAll();       // the device's textures go with it, the parked ones too
      TextureGxCacheFlush();
      FrameScript_ClearScriptEvents();
    }
    GxGlDeviceTest::TearDown();
  }
  CImVector Pixel(int32_t x, int32_t y) {
    TYGrowableArray<CImVector> pixels;
    // CiRect takes top, left, bottom, right, so y comes before x, and the far edges are exclusive:
    // this is one pixel. A failed read gives zero instead of indexing an empty array.
    EXPECT_EQ(GxDevReadColor(CiRect(y, x, y + 1, x + 1), pixels), 1);
    return pixels.Count() ? pixels[0] : CImVector(0u);
  }
};

TEST_F(MinimapTerrainGlTest, TilesShowInsideTheMaskAndTheCornersStayClear) {
  if (!HasDevice())
    return;
  CGMinimapFrame::Initialize(0);
  ASSERT_TRUE(CGMinimapFrame::IsInitialized());
  for (uint32_t i = 0; i < 4; ++i) {
    CStatus status;
    CGMinimapFrame::GetQuads()[i].texture = TextureCreate("Tile.tga", &status, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), 0);
  }
  // With both light colours white the tile must come out unchanged, so the pixels can be compared
  // with TILE exactly.
  DayNightGetInfo()->ambient = CImVector(0xFFFFFFFFu);
  DayNightGetInfo()->diffuse = CImVector(0xFFFFFFFFu);
  CGMinimapFrame::GetIndoorState()->inside = 0;
  // The view covers 0.25 to 0.75 of the block on both axes and so overlaps all four quadrants;
  // with a smaller overlap some of the four quads would not be drawn.
  CGMinimapFrame::ClipQuads(C2Vector(0.5f, 0.5f), 0.25f, 1.0f);

  // The frame's square, 0.108 across, over the whole window.
  C44Matrix projection;
  GxuXformCreateOrtho(&projection, 0.0f, 0.108f, 0.0f, 0.108f, -1.0f, 1.0f);
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxXformSetProjection(projection);
  GxXformSetView(C44Matrix());
  // The corner checks expect zero in the low 24 bits, which is this black with its alpha masked
  // off.
  GxSceneSetClearColor(CImVector(0xFF000000u));
  GxSceneClear(3);
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Culling, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
  // Alpha blending is what lets the mask cut: where its alpha is zero the cleared background has
  // to stay.
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  CGMinimapFrame::DrawTerrain();
  GxRsPop();

  const uint32_t w = W, h = H;
  EXPECT_EQ(Pixel(w / 2, h / 2).Packed() & 0xFFFFFF, TILE & 0xFFFFFF) << "the tile, untinted by a white light";
  // An eighth of the window off the centre each way is about 0.18 of its width away, well inside
  // the circle's 0.5.
  EXPECT_EQ(Pixel(w / 2 - w / 8, h / 2 + h / 8).Packed() & 0xFFFFFF, TILE & 0xFFFFFF) << "another quadrant";
  // The first element fixes the type as a pair of uint32_t, which the bare braces after it take
  // on.
  for (auto [x, y] : {std::pair{2u, 2u}, {w - 3, 2u}, {2u, h - 3}, {w - 3, h - 3}})
    EXPECT_EQ(Pixel((int32_t)x, (int32_t)y).Packed() & 0xFFFFFF, 0u) << "corner " << x << "," << y;
}

TEST_F(MinimapTerrainGlTest, IndoorsTheFloorPlanIsDrawnIntoTheTargetAndShownUnderTheMask) {
  if (!HasDevice())
    return;
  CGMinimapFrame::Initialize(0);
  MinimapIndoorState* state = CGMinimapFrame::GetIndoorState();
  ASSERT_NE(state->renderTarget, nullptr);
  state->inside   = 1;
  state->dirty    = 1;
  state->cellSize = 10.0f;
  // One floor-plan piece over the whole 3w x 3w target.
  MinimapQuadData& piece = CGMinimapFrame::GetQuads()[0];
  // With a cell size of 10 the target is 3 * 10 = 30 across, so a piece from -15 to 15 fills it
  // exactly.
  piece.bounds.min       = NQuillan::C3Vector(-15.0f, -15.0f, 0.0f);
  piece.bounds.max       = NQuillan::C3Vector(15.0f, 15.0f, 0.0f);
  // Without this flag the piece is left out of the indoor sort and nothing is drawn.
  piece.flags            = MINIMAPQUAD_LOADED;
  CStatus status;
  piece.texture = TextureCreate("Tile.tga", &status, CGxTexFlags(GxTex_Linear, 0, 0, 0, 0, 0, 0), 0);

  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxSceneSetClearColor(CImVector(0xFF000000u));
  GxSceneClear(3);
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Culling, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  GxRsSet(GxRs_Fog, (int32_t)0);
  GxRsSet(GxRs_BlendingMode, (int32_t)GxBlend_Alpha);
  CGMinimapFrame::DrawTerrain();
  GxRsPop();

  EXPECT_EQ(state->incomplete, 0) << "the piece's picture was loaded";
  const uint32_t w = W, h = H;
  EXPECT_EQ(Pixel(w / 2, h / 2).Packed() & 0xFFFFFF, TILE & 0xFFFFFF) << "the floor plan around the player";
  for (auto [x, y] : {std::pair{2u, 2u}, {w - 3, h - 3}})
    EXPECT_EQ(Pixel((int32_t)x, (int32_t)y).Packed() & 0xFFFFFF, 0u) << "corner " << x << "," << y;
}

TEST_F(MinimapTerrainGlTest, IconsPast15AreNotDrawn) {
  if (!HasDevice())
    return;
  std::filesystem::create_directories(m_dir.File("Interface/Minimap"));
  tex_test::WriteFile(m_dir.File("Interface/Minimap/POIIcons.tga"),
                      tex_test::Tga(tex_test::TgaTrueColor(128, 128, 32, [](uint32_t) { return TILE; })));
  // The icon sheet is written after SetUp called UseDataDir, so the directory is scanned again to
  // make the new file known.
  YFileRescanBaseDir();
  CGMinimapFrame::Initialize(0);
  // On a square 0.108 across, 0.027 is a quarter, 0.081 three quarters and 0.054 the middle, which
  // are the pixels read below. The sheet is one colour throughout, so the check does not depend on
  // which part of it an icon uses.
  CGMinimapFrame::GetPOIs() = {POIINFO{15, {}, C2Vector(0.027f, 0.054f), "drawn"},
                               POIINFO{16, {}, C2Vector(0.081f, 0.054f), "not drawn"}};
  C44Matrix projection;
  GxuXformCreateOrtho(&projection, 0.0f, 0.108f, 0.0f, 0.108f, -1.0f, 1.0f);
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  GxXformSetProjection(projection);
  GxXformSetView(C44Matrix());
  GxSceneSetClearColor(CImVector(0xFF000000u));
  GxSceneClear(3);
  GxRsPush();
  GxRsSet(GxRs_Lighting, (int32_t)0);
  GxRsSet(GxRs_Culling, (int32_t)0);
  GxRsSet(GxRs_DepthTest, (int32_t)0);
  CGMinimapFrame::DrawPOIIcons();
  GxRsPop();
  EXPECT_EQ(Pixel(W / 4, H / 2).Packed() & 0xFFFFFF, TILE & 0xFFFFFF);
  EXPECT_EQ(Pixel(3 * W / 4, H / 2).Packed() & 0xFFFFFF, 0u);
  CGMinimapFrame::GetPOIs().clear();
}

}  // namespace
