// Test needs a display
// Terrain and liquids drawn by the world (CWorld::Prepare, Update, Render) on the OpenGL device
// under a private X server (tools/with-display), read back from the frame: layer textures fixed to
// the world across chunk borders and camera turns, alpha and shadow maps where the map puts them,
// liquids at the level the world's liquid query reports, and ground without cracks. The maps are
// written by the tests; lighting and fog are off, so a pixel shows its texels, and the hidden sky
// clears the background to black.
#include "WorldGlFixture.h"

#include "Console/ConsoleCommand.h"
#include "Gxu/Gxu.h"
#include "MapGen.h"
#include "Services/AsyncFileRead.h"
#include "WorldClient/MapWater.h"
#include "WorldClient/World.h"
#include "gx/GxApi.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Vector;
using NQuillan::CImVector;

namespace {

constexpr uint32_t W = 800, H = 600;
constexpr uint32_t kAreaRow = 20, kAreaColumn = 30;
constexpr uint32_t kArea    = kAreaRow * 64 + kAreaColumn;

// The world coordinate of a grid line n squares from the map's corner (x from rows, y from columns).
float Grid(double n) { return (float)(17066.666015625 - n * (150.0 / 36.0)); }
// The first grid line of chunk (row or column) c of the test area along an axis.
double ChunkLine(uint32_t areaIndex, uint32_t c) { return (areaIndex * 16 + c) * 8.0; }

MapGenBytes SolidPxp(uint32_t argb) {
  return tex_test::Pxp(tex_test::PxpArgb8888(8, 8, true, [argb](uint32_t, uint32_t, uint32_t) { return argb; }));
}

// 16 x 16 texels whose red is 256 u and green 256 v at the texel centres (blue keeps them off
// black); linear filtering then reads (u, v) back anywhere between the centres.
MapGenBytes UvPxp() {
  return tex_test::Pxp(tex_test::PxpArgb8888(16, 16, true, [](uint32_t level, uint32_t x, uint32_t y) {
    return level ? 0xFF808080u : 0xFF000080u | (16 * x + 8) << 16 | (16 * y + 8) << 8;
  }));
}

// A chunk of the test area whose heights come from global grid lines (row, column), so that
// neighbours agree on their border.
MapGenChunk ChunkOf(uint32_t r, uint32_t c, const std::function<float(double, double)>& height) {
  MapGenChunk chunk = MapGenFlatChunk(r, c, 0.0f);
  double      r0 = ChunkLine(kAreaRow, r), c0 = ChunkLine(kAreaColumn, c);
  uint32_t    v  = 0;
  for (uint32_t i = 0; i < 9; ++i)
    for (uint32_t j = 0; j < 9; ++j)
      chunk.heights[v++] = height(r0 + i, c0 + j);
  for (uint32_t i = 0; i < 8; ++i)
    for (uint32_t j = 0; j < 8; ++j)
      chunk.heights[v++] = height(r0 + i + 0.5, c0 + j + 0.5);
  return chunk;
}

// A flat chunk at a height with one layer of the area's first texture.
MapGenChunk LayeredFlat(uint32_t r, uint32_t c, float height) {
  MapGenChunk chunk = MapGenFlatChunk(r, c, height);
  chunk.layers.push_back(MapGenLayer{});
  return chunk;
}

class WorldSceneGlTest : public WorldGlTest {
protected:
  void SetUp() override { StartWorld(W, H); }
  void TearDown() override {
    if (m_device && CWorld::IsMapLoaded())
      CWorld::UnloadMap();
    StopWorld();
  }

  void Put(const std::string& rel, const MapGenBytes& bytes) {
    std::filesystem::path path = base.Path(rel);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
  }
  // The area as map "G", loaded around a point, with the given render flags.
  void Load(const MapGenArea& area, const C3Vector& at, uint32_t renderFlags) {
    MapGenTable t;
    t.areas[kArea] = area;
    Put("World/Maps/G/G.qdt", MapGenWriteTable(t).bytes);
    YFileRescanBaseDir();
    CWorld::renderFlags = renderFlags;
    CWorld::SetFarClip(300.0f);
    CWorld::LoadMap("G", at);
    ASSERT_TRUE(CWorld::IsMapLoaded());
    ConsoleCommandExecute("SkyShow 0", 1);   // the load starts the map's sky
  }

  // One steady world frame from eye toward target (the first frame streams); the pixels, row 0
  // at the top.
  std::vector<CImVector> Shoot(const C3Vector& eye, const C3Vector& target) {
    m_eye = eye;
    C3Vector origin(0.0f), dir = target - eye, up(0.0f, 0.0f, 1.0f);
    GxuXformCreateLookAt(&origin, &dir, &up, &m_view);
    GxuXformCreateProjection(&m_projection, 1.0f, (float)W / (float)H, 0.2f, 500.0f);
    GxXformSetView(m_view);
    GxXformSetProjection(m_projection);
    GxXformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
    for (int frame = 0; frame < 2; ++frame) {
      CWorld::Prepare(eye, target);
      CWorld::Update();
      CWorld::fogEnd = 1e6f;   // every chunk textured
      GxRsSet(GxRs_Lighting, 0);
      GxRsSet(GxRs_Fog, 0);
      GxRsSet(GxRs_DepthTest, 1);
      CWorld::Render();
    }
    return ReadFrame();
  }
  // Where a world point lands in the last shot (x right, y down); false behind the eye.
  bool Project(const C3Vector& world, float* x, float* y) const {
    C3Vector rel  = world - m_eye;
    C4Vector clip = C4Vector(rel.x, rel.y, rel.z, 1.0f) * m_view * m_projection;
    if (clip.w <= 0.0f)
      return false;
    *x = (clip.x / clip.w + 1.0f) * 0.5f * W;
    *y = (1.0f - clip.y / clip.w) * 0.5f * H;
    return true;
  }
  // The pixel under a world point, and whether the point is on the screen at least 2 px in.
  bool PixelAt(const std::vector<CImVector>& shot, const C3Vector& world, CImVector* out) const {
    float x, y;
    if (shot.size() != W * H || !Project(world, &x, &y) || x < 2 || y < 2 || x > W - 3 || y > H - 3)
      return false;
    *out = shot[(size_t)y * W + (size_t)x];
    return true;
  }

  C3Vector  m_eye;
  C44Matrix m_view, m_projection;
};

}  // namespace

// A layer whose texels encode (u, v) on four flat chunks around their common corner: read back
// on both sides of both borders from three directions, each point shows the coordinates of its
// place in the world, one repeat per square.
TEST_F(WorldSceneGlTest, LayerTexturesStayWithTheWorldAcrossBordersAndTurns) {
  MapGenArea a;
  a.textures = {"Tileset\\UV.pxp"};
  for (uint32_t r = 7; r < 9; ++r)
    for (uint32_t c = 7; c < 9; ++c)
      a.chunks[r * 16 + c] = LayeredFlat(r, c, 0.0f);
  Put("Tileset/UV.pxp", UvPxp());
  const double   cr = ChunkLine(kAreaRow, 8), cc = ChunkLine(kAreaColumn, 8);
  const C3Vector corner(Grid(cr), Grid(cc), 0.0f);
  Load(a, corner + C3Vector(0, 0, 30), WRF_CHUNKS);
  for (float yaw : {0.0f, 1.0f, 2.5f}) {
    std::vector<CImVector> shot = Shoot(corner + C3Vector(3 * std::cos(yaw), 3 * std::sin(yaw), 30.0f), corner);
    for (double dr : {-1.2, -0.3, 0.3, 1.2})
      for (double dc : {-1.3, -0.6, 0.35, 1.2}) {
        CImVector c;
        ASSERT_TRUE(PixelAt(shot, C3Vector(Grid(cr + dr), Grid(cc + dc), 0.0f), &c)) << dr << " " << dc << " yaw " << yaw;
        double u = dc - std::floor(dc), v = dr - std::floor(dr);
        EXPECT_NEAR(c.r / 256.0, u, 0.02) << "u at squares " << dr << ", " << dc << ", yaw " << yaw;
        EXPECT_NEAR(c.g / 256.0, v, 0.02) << "v at squares " << dr << ", " << dc << ", yaw " << yaw;
      }
  }
}

// A black layer over white, blended by a radial alpha map around the corner of four chunks, and
// a half-disc shadow there: the ground's brightness follows the map point by point in every
// chunk, and the shadow darkens its half of the disc only.
TEST_F(WorldSceneGlTest, AlphaAndShadowMapsLandWhereTheMapSays) {
  const double cr = ChunkLine(kAreaRow, 8), cc = ChunkLine(kAreaColumn, 8);
  // Alpha 0 .. 15 falling over 10 squares from the corner; shadow within 6 squares where the
  // column is below the corner's.
  auto alpha    = [=](double sr, double sc) { return (int)std::lrint(15.0 * std::max(0.0, 1.0 - std::hypot(sr - cr, sc - cc) / 10.0)); };
  auto shadowed = [=](double sr, double sc) { return std::hypot(sr - cr, sc - cc) < 6.0 && sc < cc; };
  MapGenArea a;
  a.textures = {"Tileset\\White.pxp", "Tileset\\Black.pxp"};
  for (uint32_t r = 7; r < 9; ++r)
    for (uint32_t c = 7; c < 9; ++c) {
      MapGenChunk chunk = LayeredFlat(r, c, 0.0f);
      MapGenLayer dirt;
      dirt.texture = 1, dirt.flags = 0x100;
      dirt.alpha.resize(2048);
      chunk.shadow.resize(512);
      for (uint32_t k = 0; k < 4096; ++k) {   // texel (row, column): 8 a square
        double sr = ChunkLine(kAreaRow, r) + (k / 64) / 8.0, sc = ChunkLine(kAreaColumn, c) + (k % 64) / 8.0;
        dirt.alpha[k / 2] |= (uint8_t)(alpha(sr, sc) << ((k & 1) * 4));
        if (shadowed(sr, sc))
          chunk.shadow[k / 8] |= (uint8_t)(1u << (k % 8));
      }
      chunk.layers.push_back(dirt);
      a.chunks[r * 16 + c] = chunk;
    }
  Put("Tileset/White.pxp", SolidPxp(0xFFFFFFFFu));
  Put("Tileset/Black.pxp", SolidPxp(0xFF000000u));
  const C3Vector corner(Grid(cr), Grid(cc), 0.0f);
  Load(a, corner + C3Vector(0, 0, 20), WRF_CHUNKS | WRF_SHADOWS);
  // Points in every chunk, off the shadow's edges by a square or more.
  const double offsets[][2] = {{-5, -4.5}, {-4, 3}, {-2, -1.5}, {-1, 4}, {1, -1}, {2.5, 5}, {4, -2.5}, {6, 1}, {-5, -1.5}};
  for (bool shadows : {false, true}) {
    CWorld::renderFlags = WRF_CHUNKS | (shadows ? (uint32_t)WRF_SHADOWS : 0u);
    std::vector<CImVector> shot = Shoot(corner + C3Vector(1, 0, 120), corner);
    CImVector shade(CWorld::shadowColor);
    for (const auto& o : offsets) {
      double    sr = cr + o[0], sc = cc + o[1];
      CImVector got;
      ASSERT_TRUE(PixelAt(shot, C3Vector(Grid(sr), Grid(sc), 0.0f), &got)) << o[0] << " " << o[1];
      double want = 255.0 * (1.0 - 16.0 * alpha(sr, sc) / 255.0);
      if (shadows && shadowed(sr, sc))
        want += (shade.r - want) * shade.a / 255.0;
      EXPECT_NEAR(got.r, want, 24.0) << "squares " << o[0] << ", " << o[1] << (shadows ? " with shadows" : "");
    }
  }
}

// Half of each chunk's tiles carry a liquid over flat ground: water and magma at 12 over ground at
// 10, the ocean over ground at -5. The edge of the drawn surface lies on screen where the edge at
// the world's reported level projects.
TEST_F(WorldSceneGlTest, LiquidsAreDrawnAtTheLevelTheWorldReports) {
  struct Case {
    const char* what;
    uint32_t    column, type;
    float       ground, level;
    const char* frames;
  } const cases[] = {
      {"water", 4, 4, 10.0f, 12.0f, "XTextures\\river\\lake_a"},
      {"ocean", 8, 1, -5.0f, 0.0f, "XTextures\\ocean\\ocean_h"},
      {"magma", 12, 6, 10.0f, 12.0f, "XTextures\\lava\\lava"},
  };
  MapGenArea a;
  a.textures = {"Tileset\\Red.pxp"};
  Put("Tileset/Red.pxp", SolidPxp(0xFFFF0000u));
  for (const Case& k : cases) {
    for (uint32_t c = k.column - 1; c <= k.column + 1; ++c)
      for (uint32_t r = 7; r <= 9; ++r)
        a.chunks[r * 16 + c] = LayeredFlat(r, c, k.ground);
    // Tile rows 0 .. 3 (the chunk's first half along -x) of slot = family.
    MapGenBytes liquid = MapGenLiquid(k.ground, k.level, (uint8_t)k.type);
    for (uint32_t t = 32; t < 64; ++t)
      liquid[8 + 81 * 8 + t] = 15;
    a.chunks[8 * 16 + k.column].liquids[k.type & 3] = liquid;
    std::string base = k.frames;
    for (char& ch : base)
      ch = ch == '\\' ? '/' : ch;
    for (uint32_t f = 1; f <= 30; ++f)
      Put(base + "." + std::to_string(f) + ".pxp", SolidPxp(0xFF0000FFu));
  }
  const double cr = ChunkLine(kAreaRow, 8);
  Load(a, C3Vector(Grid(cr), Grid(ChunkLine(kAreaColumn, 8)), 20.0f), WRF_CHUNKS | WRF_WATER);
  for (const Case& k : cases) {
    for (uint32_t i = 0; i < 50 && !MapWaterLiquidReady(k.type); ++i) {
      AsyncFileReadWaitAll();
      MapWaterGetLiquidTexture(k.type);
    }
    ASSERT_TRUE(MapWaterLiquidReady(k.type)) << k.what;
    const float y = Grid(ChunkLine(kAreaColumn, k.column) + 4.0);
    float       level = 0.0f;
    ASSERT_EQ(CWorld::QueryLiquid(C3Vector(Grid(cr + 1.0), y, k.ground + 0.1f), &level, nullptr), k.type & 3) << k.what;
    EXPECT_EQ(level, k.level) << k.what;
    // From the liquid's side, down across its edge (tile row 4's first line).
    std::vector<CImVector> shot = Shoot(C3Vector(Grid(cr - 4.0), y, k.level + 25.0f), C3Vector(Grid(cr + 6.0), y, k.level));
    ASSERT_EQ(shot.size(), (size_t)W * H);
    float ex, ey;
    ASSERT_TRUE(Project(C3Vector(Grid(cr + 4.0), y, level), &ex, &ey)) << k.what;
    ASSERT_GT(ey, 20.0f) << k.what;
    ASSERT_LT(ey, H - 20.0f) << k.what;
    // Scanning up the middle column: liquid (blue) below the edge, ground (red) above it.
    auto blue = [&](uint32_t row) { return shot[row * W + W / 2].b > 200; };
    uint32_t edge = H - 1;
    while (edge > 0 && blue(edge))
      --edge;
    EXPECT_NEAR((float)edge, ey, 2.0f) << k.what << ": the surface's edge";
    EXPECT_GT(shot[(edge - 3) * W + W / 2].r, 200) << k.what << ": ground beyond the edge";
  }
}

// Rolling ground over the area seen from several directions, with levels of detail: no pixel of
// the black background shows between ground pixels on both sides.
TEST_F(WorldSceneGlTest, TheGroundHasNoCracks) {
  MapGenArea a;
  a.textures = {"Tileset\\UV.pxp"};
  auto hills = [](double r, double c) { return (float)(6.0 * std::sin(r * 0.21) + 4.0 * std::cos(c * 0.17 + r * 0.05)); };
  for (uint32_t r = 0; r < 16; ++r)
    for (uint32_t c = 0; c < 16; ++c) {
      MapGenChunk chunk = ChunkOf(r, c, hills);
      chunk.layers.push_back(MapGenLayer{});
      a.chunks[r * 16 + c] = chunk;
    }
  Put("Tileset/UV.pxp", UvPxp());
  const C3Vector centre(Grid(ChunkLine(kAreaRow, 8)), Grid(ChunkLine(kAreaColumn, 8)), 0.0f);
  Load(a, centre + C3Vector(0, 0, 20), WRF_CHUNKS | WRF_LOD);
  uint32_t total = 0;
  for (float yaw : {0.0f, 0.7f, 2.0f, 3.6f, 5.1f}) {
    std::vector<CImVector> shot = Shoot(centre + C3Vector(60 * std::cos(yaw), 60 * std::sin(yaw), 25.0f), centre);
    ASSERT_EQ(shot.size(), (size_t)W * H);
    auto     ground = [&](uint32_t x, uint32_t y) { return (shot[y * W + x].Packed() & 0x00FFFFFFu) != 0; };
    uint32_t cracks = 0;
    for (uint32_t y = 1; y + 1 < H; ++y)
      for (uint32_t x = 1; x + 1 < W; ++x)
        if (!ground(x, y) && ((ground(x - 1, y) && ground(x + 1, y)) || (ground(x, y - 1) && ground(x, y + 1))))
          ++cracks;
    EXPECT_EQ(cracks, 0u) << "yaw " << yaw;
    total += cracks;
  }
  RecordProperty("cracks", (int)total);
}
