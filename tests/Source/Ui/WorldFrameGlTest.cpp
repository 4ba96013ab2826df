// Test needs a display
// The world frame's paint on the OpenGL device under a private X server (tools/with-display), read
// back: the world drawn from the game camera shows the ground below the horizon, a second paint
// gives the same picture (the viewport and depth split are set every paint), and the screen fade
// at half its time over white reads about half grey.
#include "Source/WorldClient/WorldGlFixture.h"

#include "Gxu/Gxu.h"
#include "MapGen.h"
#include "Os/Time.h"
#include "Source/WorldFrameScope.h"
#include "Ui/CGWorldFrame.h"
#include "Ui/ScreenFade.h"
#include "WorldClient/World.h"
#include "gx/GxApi.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CImVector;

namespace {

constexpr uint32_t W = 640, H = 480;
constexpr uint32_t kAreaRow = 32, kAreaColumn = 32;
constexpr uint32_t kArea    = kAreaRow * 64 + kAreaColumn;

uint64_t s_nowNs = 5000000000ull;
uint64_t Clock() { return s_nowNs; }

MapGenBytes CheckerPxp() {
  return tex_test::Pxp(tex_test::PxpArgb8888(16, 16, true, [](uint32_t, uint32_t x, uint32_t y) {
    return ((x / 4 + y / 4) & 1) ? 0xFF30A030u : 0xFF806040u;
  }));
}

class WorldFrameGlTest : public WorldGlTest {
protected:
  void SetUp() override {
    OsTimeSetMonotonicSource(Clock);
    StartWorld(W, H);
  }
  void TearDown() override {
    ScreenFadeEnd();
    m_world.reset();
    if (m_device && CWorld::IsMapLoaded())
      CWorld::UnloadMap();
    StopWorld();
    OsTimeSetMonotonicSource(nullptr);
  }
  void Put(const std::string& rel, const MapGenBytes& bytes) {
    std::filesystem::path path = base.Path(rel);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }
  // Flat chunks of a checkered layer around the world's origin (the corner of area 32, 32).
  void LoadGround() {
    MapGenArea a;
    a.textures = {"Tileset\\Checker.pxp"};
    for (uint32_t r = 0; r < 4; ++r)
      for (uint32_t c = 0; c < 4; ++c) {
        MapGenChunk chunk = MapGenFlatChunk(r, c, 0.0f);
        chunk.layers.push_back(MapGenLayer{});
        a.chunks[r * 16 + c] = chunk;
      }
    Put("Tileset/Checker.pxp", CheckerPxp());
    MapGenTable t;
    t.areas[kArea] = a;
    Put("World/Maps/G/G.qdt", MapGenWriteTable(t).bytes);
    YFileRescanBaseDir();
    CWorld::renderFlags = WRF_CHUNKS;
    CWorld::SetFarClip(300.0f);
    CWorld::LoadMap("G", Eye());
    ASSERT_TRUE(CWorld::IsMapLoaded());
  }
  // Above the middle of the chunks, looking along -x (into the area) and a little down.
  static C3Vector Eye() { return C3Vector(-20.0f, -60.0f, 6.0f); }
  std::vector<CImVector> Paint() {
    GxSceneSetClearColor(CImVector(0xFF000000u));
    GxSceneClear(3);
    CGWorldFrame::RenderWorldCallback(m_world->m_frame);
    s_nowNs += 16000000ull;
    return ReadFrame();
  }
  static uint32_t Colours(const std::vector<CImVector>& shot, uint32_t fromRow, uint32_t toRow) {
    std::set<uint32_t> seen;
    for (uint32_t y = fromRow; y < toRow; ++y)
      for (uint32_t x = 0; x < W; x += 3)
        seen.insert(shot[(size_t)y * W + x].Packed() & 0xFFFFFF);
    return (uint32_t)seen.size();
  }

  std::unique_ptr<WorldFrameScope> m_world;
};

TEST_F(WorldFrameGlTest, TheWorldShowsTheGroundAndTwoPaintsAgree) {
  if (!m_device)
    GTEST_SKIP() << "no display";
  LoadGround();
  m_world = std::make_unique<WorldFrameScope>(true);
  CGCamera* camera   = m_world->Camera();
  camera->m_position = Eye();
  camera->SetOrientation(3.1415927f, 0.35f, 0.0f);
  std::vector<CImVector> first;
  for (int i = 0; i < 3; ++i)   // the first frames stream the chunks in
    first = Paint();
  std::vector<CImVector> second = Paint();
  ASSERT_EQ(first.size(), (size_t)W * H);
  EXPECT_GT(Colours(first, H * 3 / 4, H), 4u) << "the ground's checker below the horizon";
  EXPECT_GT(Colours(first, 0, H), 4u) << "not one flat colour";
  size_t differing = 0;
  for (size_t i = 0; i < first.size(); ++i)
    differing += first[i] != second[i];
  EXPECT_LT(differing, first.size() / 100) << "the same picture twice";
}

TEST_F(WorldFrameGlTest, HalfAFadeOverWhiteIsHalfGrey) {
  if (!m_device)
    GTEST_SKIP() << "no display";
  GxSceneSetClearColor(CImVector(0xFFFFFFFFu));
  GxSceneClear(3);
  C44Matrix ortho, identity;
  GxuXformCreateOrtho(&ortho, 0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
  GxXformSetProjection(ortho);
  GxXformSetView(identity);
  GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  ScreenFadeStart(nullptr, nullptr, 1.0f);
  ScreenFadePaintNow();               // the first frame takes the start
  GxSceneClear(3);
  s_nowNs += 500000000ull;            // half of the second
  ScreenFadePaintNow();
  EXPECT_NEAR(ScreenFadeAlpha(), 127u, 1u);
  std::vector<CImVector> shot = ReadFrame();
  ASSERT_EQ(shot.size(), (size_t)W * H);
  CImVector middle = shot[(size_t)(H / 2) * W + W / 2];
  EXPECT_NEAR(middle.r, 128, 8);
  EXPECT_NEAR(middle.g, 128, 8);
  EXPECT_NEAR(middle.b, 128, 8);
}

}  // namespace
