// "Testmap": four areas around the world origin (rows and columns 31 and 32), a hill in the
// north-west area with a shadowed eastern slope and a second ground layer on it, a lake, an
// ocean shore below z = 0 in the south, a small magma pool, one hole, a tree standing on a chunk
// border and the one-room building placed by an area; and beside the map files what the world
// draws them with: layer textures, the liquids' animated frames, the tree's model, the
// building's textures, the day-and-night light file and the sun's and moons' sprites.
#include "MapGen.h"

#include "Base/Status.h"
#include "Images/ImageFuncs.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "YStr.h"
#include "tools/lit-writer/LitWrite.h"
#include "tools/mdlgen/MDLGen.h"
#include "tools/qmo-writer/QmoWrite.h"
#include "tools/texwrite/TexWrite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

constexpr float kCenter = 17066.666f;
constexpr float kChunk  = 33.333332f;
constexpr float kArea   = 533.3333f;
constexpr float kCell   = 4.1666665f;

const char* const kGrass    = "Tileset\\Testmap\\Grass.pxp";
const char* const kDirt     = "Tileset\\Testmap\\Dirt.pxp";
const char* const kTree     = "World\\Doodads\\Testmap\\Tree.mdl";
const char* const kTreeSkin = "World\\Doodads\\Testmap\\Tree.pxp";
const char* const kBuilding = "World\\MapObjects\\Testmap\\Building.qmo";
const char* const kWall     = "World\\MapObjects\\Testmap\\Wall.pxp";
const char* const kFloor    = "World\\MapObjects\\Testmap\\Floor.pxp";

struct Feature {
  float x, y, radius;
};
const Feature kHill  = {266.0f, 266.0f, 120.0f};    // area (31, 31)
const Feature kLake  = {266.0f, -266.0f, 60.0f};    // area (31, 32)
const Feature kMagma = {-150.0f, -150.0f, 15.0f};   // area (32, 32)
constexpr float kShoreX   = -300.0f;                // the ground falls below 0 south of this
constexpr float kLakeLevel  = 2.0f;
constexpr float kMagmaLevel = 3.0f;

float Dist(const Feature& f, float x, float y) { return std::hypot(x - f.x, y - f.y); }

float Height(float x, float y) {
  float h = 5.0f;
  float d = Dist(kHill, x, y);
  h += 40.0f * std::exp(-d * d / (2.0f * 60.0f * 60.0f));
  if (x < kShoreX)
    h += (x - kShoreX) * 0.05f;
  h -= 8.0f * std::max(0.0f, 1.0f - Dist(kLake, x, y) / kLake.radius);
  h -= 4.0f * std::max(0.0f, 1.0f - Dist(kMagma, x, y) / kMagma.radius);
  return h;
}

// The file triple (a, b, c) of the normal (-c, -a, b) / 127.
void Normal(float x, float y, int8_t* out) {
  const float e  = 0.5f;
  float       dx = (Height(x + e, y) - Height(x - e, y)) / (2 * e);
  float       dy = (Height(x, y + e) - Height(x, y - e)) / (2 * e);
  float       nx = -dx, ny = -dy, nz = 1.0f, len = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= len, ny /= len, nz /= len;
  out[0] = (int8_t)std::lrint(-ny * 127.0f);
  out[1] = (int8_t)std::lrint(nz * 127.0f);
  out[2] = (int8_t)std::lrint(-nx * 127.0f);
}

bool Near(const Feature& f, float x0, float y0, float margin) {
  float cx = x0 - kChunk / 2, cy = y0 - kChunk / 2;
  return Dist(f, cx, cy) < f.radius + margin;
}

MapGenChunk Chunk(uint32_t areaRow, uint32_t areaCol, uint32_t row, uint32_t col) {
  MapGenChunk c;
  c.indexX = col;
  c.indexY = row;
  c.areaId = 1;
  uint32_t gr = areaRow * 16 + row, gc = areaCol * 16 + col;
  float    x0 = kCenter - gr * kChunk, y0 = kCenter - gc * kChunk;
  // Vertex positions from their line of the whole map's grid, so that two chunks compute a
  // shared border vertex from the same point and give it the same height.
  auto line = [](uint32_t chunkLine, double within) {
    return (float)(kCenter - (chunkLine * 8.0 + within) * kCell);
  };
  uint32_t v = 0;
  for (uint32_t i = 0; i < 9; ++i)
    for (uint32_t j = 0; j < 9; ++j, ++v) {
      float x = line(gr, i), y = line(gc, j);
      c.heights[v] = Height(x, y);
      Normal(x, y, &c.normals[v * 3]);
    }
  for (uint32_t i = 0; i < 8; ++i)
    for (uint32_t j = 0; j < 8; ++j, ++v) {
      float x = line(gr, i + 0.5), y = line(gc, j + 0.5);
      c.heights[v] = Height(x, y);
      Normal(x, y, &c.normals[v * 3]);
    }
  MapGenLayer base;
  base.texture = 0;
  c.layers.push_back(base);
  if (Near(kHill, x0, y0, 0.0f)) {
    // Dirt on the hill, strongest at the top, with its ground clutter.
    MapGenLayer dirt;
    dirt.texture  = 1;
    dirt.flags    = 0x100;
    dirt.effectId = 1;
    dirt.alpha.resize(2048);
    for (uint32_t k = 0; k < 4096; ++k) {
      float   x = x0 - (k / 64) * (kChunk / 64), y = y0 - (k % 64) * (kChunk / 64);
      int32_t a = (int32_t)std::lrint(15.0f * std::max(0.0f, 1.0f - Dist(kHill, x, y) / kHill.radius));
      dirt.alpha[k / 2] |= (uint8_t)(std::min(a, 15) << ((k & 1) * 4));
    }
    c.layers.push_back(dirt);
    // A cell whose dirt covers more than half of it is the dirt's: its clutter grows there.
    for (uint32_t i = 0; i < 8; ++i)
      for (uint32_t j = 0; j < 8; ++j) {
        uint32_t sum = 0;
        for (uint32_t k = 0; k < 64; ++k) {
          uint32_t t = (i * 8 + k / 8) * 64 + j * 8 + k % 8;
          sum += dirt.alpha[t / 2] >> ((t & 1) * 4) & 0xF;
        }
        if (sum * 2 > 64 * 15)
          c.dominant[i] |= (uint16_t)(1u << (2 * j));
      }
    // The slope facing -y lies in the hill's shadow.
    if (y0 - kChunk / 2 < kHill.y) {
      c.shadow.resize(512);
      for (uint32_t k = 0; k < 4096; ++k) {
        float x = x0 - (k / 64) * (kChunk / 64), y = y0 - (k % 64) * (kChunk / 64);
        if (Dist(kHill, x, y) < kHill.radius && y < kHill.y)
          c.shadow[k / 8] |= (uint8_t)(1u << (k % 8));
      }
    }
  }
  float lo = *std::min_element(c.heights.begin(), c.heights.end());
  float hi = *std::max_element(c.heights.begin(), c.heights.end());
  // Tile types as the liquid passes draw them: water 4, ocean 1, magma 6 (families 0, 1, 2).
  if (Near(kLake, x0, y0, 0.0f) && lo < kLakeLevel)
    c.liquids[0] = MapGenLiquid(lo, kLakeLevel, 4);
  if (lo < 0.0f)
    c.liquids[1] = MapGenLiquid(lo, 0.0f, 1);
  if (Near(kMagma, x0, y0, 0.0f) && lo < kMagmaLevel)
    c.liquids[2] = MapGenLiquid(lo, kMagmaLevel, 6);
  (void)hi;
  return c;
}

}  // namespace

MapGenTable MapGenSampleTable() {
  MapGenTable t;
  t.doodadNames = {kTree};
  t.mapObjNames = {kBuilding};
  QmoFile building = QmoTexturedBuilding(kWall, kFloor);
  for (uint32_t ar = 31; ar <= 32; ++ar)
    for (uint32_t ac = 31; ac <= 32; ++ac) {
      MapGenArea& a = t.areas[ar * 64 + ac];
      a.textures    = {kGrass, kDirt};
      for (uint32_t r = 0; r < 16; ++r)
        for (uint32_t c = 0; c < 16; ++c)
          a.chunks[r * 16 + c] = Chunk(ar, ac, r, c);
    }
  // One hole: the first 2 x 2 cells of a chunk beside the hill.
  t.areas[31 * 64 + 31].chunks[4 * 16 + 12].holes = 0x0001;
  // The tree on the border between chunks (8, 7) and (8, 8) of area (31, 31): both refer to it.
  MapGenArea& hillArea = t.areas[31 * 64 + 31];
  float       borderY  = kCenter - (31 * 16 + 8) * kChunk;
  float       treeX    = kCenter - (31 * 16 + 8) * kChunk - kChunk / 2;
  hillArea.doodads.push_back(MapGenDoodadAt(0, 1, treeX, borderY, Height(treeX, borderY)));
  hillArea.chunks[8 * 16 + 7].doodadRefs.push_back(0);
  hillArea.chunks[8 * 16 + 8].doodadRefs.push_back(0);
  // The building in area (32, 31), in chunk (4, 4), its angles all 0: the placement turns it half
  // round about z, so its door (local y = -10) faces world +y. Its slab is square about its
  // origin, so the extents below are those of the turned box too.
  MapGenArea&  houseArea = t.areas[32 * 64 + 31];
  float        hx = kCenter - (32 * 16 + 4) * kChunk - kChunk / 2, hy = kCenter - (31 * 16 + 4) * kChunk - kChunk / 2;
  MapGenMapObj house;
  house.nameIndex = 0;
  house.uniqueId  = 2;
  house.pos[0]    = kCenter - hy;
  house.pos[1]    = Height(hx, hy);
  house.pos[2]    = kCenter - hx;
  // Extents in file order: world x = ox - f2 .. ox - e2, y = oy - f0 .. oy - e0, z = e1 .. f1.
  NQuillan::C3Vector bmin = building.groups[0].bboxMin, bmax = building.groups[0].bboxMax;
  house.lo[0] = kCenter - (hy + bmax.y), house.hi[0] = kCenter - (hy + bmin.y);
  house.lo[1] = house.pos[1] + bmin.z, house.hi[1] = house.pos[1] + bmax.z;
  house.lo[2] = kCenter - (hx + bmax.x), house.hi[2] = kCenter - (hx + bmin.x);
  houseArea.mapObjs.push_back(house);
  houseArea.chunks[4 * 16 + 4].mapObjRefs.push_back(0);
  return t;
}

MapGenLowDetail MapGenSampleLowDetail() {
  MapGenLowDetail low;
  for (uint32_t ar = 30; ar <= 33; ++ar)
    for (uint32_t ac = 30; ac <= 33; ++ac) {
      std::array<int16_t, 545>& h = low.areas[ar * 64 + ac];
      float x0 = kCenter - ar * kArea, y0 = kCenter - ac * kArea;
      uint32_t v = 0;
      for (uint32_t i = 0; i < 17; ++i)
        for (uint32_t j = 0; j < 17; ++j)
          h[v++] = (int16_t)std::lrint(Height(x0 - i * kChunk, y0 - j * kChunk));
      for (uint32_t i = 0; i < 16; ++i)
        for (uint32_t j = 0; j < 16; ++j)
          h[v++] = (int16_t)std::lrint(Height(x0 - (i + 0.5f) * kChunk, y0 - (j + 0.5f) * kChunk));
    }
  return low;
}

// ---- textures ------------------------------------------------------------------------------------
namespace {

constexpr uint32_t kLiquidFrames = 30;

// A direct 32-bit texture of side x side texels with every mip level: level 0 from
// pixel(x, y) as 0xAARRGGBB, each further level the box average of the one above, so that the
// ground far away takes the texture's mean colour instead of a pattern of its own.
template <class F>
MapGenBytes BoxFilteredPxp(uint32_t side, F pixel) {
  auto top = [&](uint32_t level, uint32_t x, uint32_t y) { return level ? 0u : pixel(x, y); };
  tex_test::PxpLayout layout = tex_test::PxpArgb8888(side, side, true, top);
  for (size_t l = 1; l < layout.levels.size(); ++l) {
    uint32_t above = tex_test::Side(side, (uint32_t)l - 1), here = tex_test::Side(side, (uint32_t)l);
    BoxDownsample(layout.levels[l].data(), here, here, layout.levels[l - 1].data(), above, above);
  }
  return tex_test::Pxp(layout);
}

float Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
  h          = (h ^ (h >> 13)) * 1274126177u;
  return (float)((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

// Value noise in 0 .. 1 over a lattice of cells x cells squares that repeats every side texels.
float Noise(uint32_t x, uint32_t y, uint32_t side, uint32_t cells, uint32_t seed) {
  float    fx = (float)x * (float)cells / (float)side, fy = (float)y * (float)cells / (float)side;
  uint32_t ix = (uint32_t)fx, iy = (uint32_t)fy;
  float    tx = fx - (float)ix, ty = fy - (float)iy;
  tx = tx * tx * (3 - 2 * tx), ty = ty * ty * (3 - 2 * ty);
  auto at = [&](uint32_t i, uint32_t j) { return Hash(i % cells, j % cells, seed); };
  float top = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx;
  float bottom = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx;
  return top + (bottom - top) * ty;
}

uint32_t Argb(float r, float g, float b) {
  auto channel = [](float v) { return (uint32_t)std::lrint(std::clamp(v, 0.0f, 255.0f)); };
  return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A ground layer: the colour (r, g, b) shaded by two octaves of noise.
MapGenBytes GroundTexture(float r, float g, float b, uint32_t seed) {
  return BoxFilteredPxp(64, [=](uint32_t x, uint32_t y) {
    float n = 0.75f + 0.35f * Noise(x, y, 64, 4, seed) + 0.25f * Noise(x, y, 64, 16, seed + 1) - 0.2f;
    return Argb(r * n, g * n, b * n);
  });
}

// Frame k of a liquid. Water and ocean are added to their depth gradient, so they carry only
// faint moving highlights; magma is drawn as it stands.
MapGenBytes LiquidFrame(uint32_t family, uint32_t k) {
  float t = (float)k / kLiquidFrames;
  return BoxFilteredPxp(32, [=](uint32_t x, uint32_t y) {
    float u = (float)x / 32, v = (float)y / 32, tau = 6.2831853f;
    float w = 0.5f + 0.25f * std::sin(tau * (2 * u + t)) +
              0.25f * std::sin(tau * (3 * v - t + 0.25f * std::sin(tau * u)));
    if (family == 2) {
      float hot = std::clamp(0.6f * w + 0.4f * Noise(x, y, 32, 4, 7), 0.0f, 1.0f);
      return Argb(140 + 115 * hot, 30 + 150 * hot * hot, 10 + 30 * hot * hot * hot);
    }
    float a = family == 1 ? 1.3f : 1.0f;
    return Argb(14 * a * w, 28 * a * w, 44 * a * w);
  });
}

// The tree's texture: bark on the left half, leaves on the right.
MapGenBytes TreeTexture() {
  return BoxFilteredPxp(64, [](uint32_t x, uint32_t y) {
    if (x < 32) {
      float n = 0.6f + 0.4f * Noise(x, y, 64, 16, 11) + 0.2f * ((x % 8) < 2 ? -1.0f : 0.0f);
      return Argb(100 * n, 70 * n, 45 * n);
    }
    float n = 0.55f + 0.45f * Noise(x, y, 64, 16, 12) + 0.2f * Noise(x, y, 64, 4, 13);
    return Argb(45 * n, 120 * n, 40 * n);
  });
}

// Stone courses on the walls, boards on the floor.
MapGenBytes WallTexture() {
  return BoxFilteredPxp(64, [](uint32_t x, uint32_t y) {
    uint32_t course = y / 16, bx = (x + (course & 1) * 16) % 32;
    bool     mortar = y % 16 < 2 || bx < 2;
    float    n      = 0.8f + 0.3f * Noise(x, y, 64, 8, 21);
    return mortar ? Argb(150, 145, 135) : Argb(170 * n, 160 * n, 140 * n);
  });
}

MapGenBytes FloorTexture() {
  return BoxFilteredPxp(64, [](uint32_t x, uint32_t y) {
    float n = 0.75f + 0.25f * Noise(x, y, 64, 16, 31) + 0.1f * Noise(x / 16, y, 4, 2, 32);
    return x % 16 == 0 ? Argb(60, 40, 25) : Argb(150 * n, 105 * n, 65 * n);
  });
}

// The sky's sprites: a disc of (r, g, b) on a clear ground, its alpha falling off over the outer
// `soft` of its radius; `spots` darkens a few patches (the moon's seas).
MapGenBytes Disc(float r, float g, float b, float soft, bool spots) {
  return BoxFilteredPxp(64, [=](uint32_t x, uint32_t y) {
    float dx = ((float)x + 0.5f - 32) / 32, dy = ((float)y + 0.5f - 32) / 32;
    float d  = std::sqrt(dx * dx + dy * dy);
    float a = std::clamp((1.0f - d) / soft, 0.0f, 1.0f);
    float n = spots ? 0.75f + 0.25f * Noise(x, y, 64, 4, 41) : 1.0f;
    return (uint32_t)std::lrint(a * 255) << 24 | (Argb(r * n, g * n, b * n) & 0xFFFFFFu);
  });
}

// The tree of mdlgen under its texture, written as text.
bool WriteTree(const std::string& path) {
  MDLDATA data;
  if (!MDLGenBuild("tree", &data))
    return false;
  YStrCopy(data.textures[0].image, kTreeSkin, MDLTEXTURE_PATH_CHARS);
  CStatus status;
  return MDLFileWrite(path.c_str(), &data, &status) != 0;
}

}  // namespace

bool MapGenWriteSample(const std::string& dir, std::string* error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path        root  = fs::path(dir);
  fs::path        maps  = root / "World" / "Maps" / "Testmap";
  fs::path        tiles = root / "Tileset" / "Testmap";
  fs::path        house = root / "World" / "MapObjects" / "Testmap";
  fs::path        trees = root / "World" / "Doodads" / "Testmap";
  fs::path        river = root / "XTextures" / "river", ocean = root / "XTextures" / "ocean";
  fs::path        lava  = root / "XTextures" / "lava", sky = root / "Textures";
  for (const fs::path& p : {maps, tiles, house, trees, river, ocean, lava, sky})
    fs::create_directories(p, ec);
  struct Out {
    fs::path    path;
    MapGenBytes bytes;
  };
  std::vector<Out> outs = {
      {maps / "Testmap.qdt", MapGenWriteTable(MapGenSampleTable()).bytes},
      {maps / "Testmap.qdl", MapGenWriteLowDetail(MapGenSampleLowDetail()).bytes},
      {maps / "lights.lit", LitWrite(LitSample())},
      {tiles / "Grass.pxp", GroundTexture(70, 140, 55, 1)},
      {tiles / "Dirt.pxp", GroundTexture(140, 110, 72, 3)},
      {house / "Building.qmo", QmoWrite(QmoTexturedBuilding(kWall, kFloor)).bytes},
      {house / "Wall.pxp", WallTexture()},
      {house / "Floor.pxp", FloorTexture()},
      {trees / "Tree.pxp", TreeTexture()},
      {sky / "sunCenter.pxp", Disc(255, 250, 230, 0.15f, false)},
      {sky / "sunGlare.pxp", Disc(255, 240, 200, 1.0f, false)},
      {sky / "moon.pxp", Disc(220, 225, 235, 0.1f, true)},
      {sky / "moon02.pxp", Disc(235, 200, 180, 0.1f, true)},
      {sky / "moonGlare.pxp", Disc(180, 190, 220, 1.0f, false)},
  };
  // The animated frames of the lake (tile type 4), the ocean (1) and the magma pool (6).
  for (uint32_t k = 1; k <= kLiquidFrames; ++k) {
    std::string n = "." + std::to_string(k) + ".pxp";
    outs.push_back({river / ("lake_a" + n), LiquidFrame(0, k - 1)});
    outs.push_back({ocean / ("ocean_h" + n), LiquidFrame(1, k - 1)});
    outs.push_back({lava / ("lava" + n), LiquidFrame(2, k - 1)});
  }
  for (const Out& out : outs)
    if (!MapGenWriteFile(out.path.string(), out.bytes)) {
      if (error)
        *error = "cannot write " + out.path.string();
      return false;
    }
  if (!WriteTree((trees / "Tree.mdl").string())) {
    if (error)
      *error = "cannot write " + (trees / "Tree.mdl").string();
    return false;
  }
  return true;
}
