// Ground clutter: kinds from the table, both model forms with the fallback and the checks of the
// binary sections, merging into two texture slots, the 16-bit bound, the recycled buffers and the
// drawing with its fade.
#include "WorldFixture.h"

#include "DB/DBClient/ClientDB.h"
#include "DbcWrite.h"
#include "MDLFile/MDLData.h"
#include "MDLFile/MDLFile.h"
#include "Quillan/C44Matrix.h"
#include "Services/AsyncFileRead.h"
#include "Services/SysMessage.h"
#include "Services/Texture.h"
#include "TestSupport.h"
#include "WorldClient/DetailDoodad.h"
#include "WorldClient/MapBaseObj.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/World.h"
#include "YFile2.h"
#include "gx/CGxTex.h"
#include "tools/mdlgen/MDLGen.h"
#include "tools/texwrite/TexWrite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::C4Plane;
using NQuillan::CImVector;

namespace {

// Values are the tags stored in Column1 of GroundEffectDoodad.dbc. GAP gets no row, which leaves a
// hole inside the tag range; MISSING gets a row whose model file is not written, and BROKEN one
// whose file is damaged on purpose.
enum Kind : uint32_t { GRASS = 0, PEBBLE = 1, MISSING = 2, FLOWER = 3, GAP = 4, BUSH = 5, BROKEN = 6 };

// Shared by the tests in this program, so SetUp clears it before the callback starts filling it
// again.
std::vector<std::string> s_messages;
void OnMessage(const char* text, int32_t) { s_messages.push_back(text); }

}  // namespace

class DetailDoodadTest : public testing::Test {
protected:
  // The order matters: models, textures and tables are written first, then the base path is set
  // and rescanned so they can be found, then the services start, then the tables load, and the
  // clutter system comes last because it builds its kinds from those tables.
  void SetUp() override {
    s_messages.clear();
    std::filesystem::create_directories(m_dir.File("DBFilesClient"));
    std::filesystem::create_directories(m_dir.File("World/NoDXT/Detail"));
    std::filesystem::create_directories(m_dir.File("Textures"));
    for (const char* t : {"Grass", "Flower", "Bush"})
      tex_test::WriteFile(m_dir.File(std::string("Textures/") + t + ".tga"),
                          tex_test::Tga(tex_test::TgaTrueColor(8, 8, 32, [](uint32_t) { return 0xFF00FF00u; })));
    Model("grass.mdx", "Textures\\Grass.tga");
    // Written under .mdl although the table says pebble.mdx, so loading it exercises the fallback
    // from one form to the other. It shares Grass.tga with the grass so that two different kinds
    // can merge into one texture slot.
    Model("pebble.mdl", "Textures\\Grass.tga");
    Model("flower.mdx", "Textures\\Flower.tga");
    Model("bush.mdx", "Textures\\Bush.tga");
    BrokenModel("broken.mdx");
    const DbcLayout* layout = DbcFindLayout("GroundEffectDoodad.dbc");
    ASSERT_TRUE(layout);
    DbcWriter rows(*layout);
    const std::pair<uint32_t, const char*> kinds[] = {{GRASS, "grass.mdx"},   {PEBBLE, "pebble.mdx"},
                                                      {MISSING, "missing.mdx"}, {FLOWER, "flower.mdx"},
                                                      {BUSH, "bush.mdx"},       {BROKEN, "broken.mdx"}};
    // IDs start at 100 so that they differ from the tags; code that indexed kinds by row ID
    // instead of Column1 would fail the tests.
    for (const auto& [tag, name] : kinds)
      rows.AddRow().Int("ID", 100 + tag).Int("Column1", tag).String("ModelName", name);
    ASSERT_TRUE(rows.Write(m_dir.File("DBFilesClient/GroundEffectDoodad.dbc")));
    // Effect 1: grass in every slot, density 0 (eight a square); effect 2: one pebble and three
    // empty slots, density 4.
    DbcWriter effects(*DbcFindLayout("GroundEffectTexture.dbc"));
    effects.AddRow().Int("ID", 1).Int("Density", 0).Int("Doodad", 0, GRASS).Int("Doodad", 1, GRASS)
        .Int("Doodad", 2, GRASS).Int("Doodad", 3, GRASS);
    effects.AddRow().Int("ID", 2).Int("Density", 4).Int("Doodad", 0, PEBBLE).Int("Doodad", 1, -1)
        .Int("Doodad", 2, -1).Int("Doodad", 3, -1);
    ASSERT_TRUE(effects.Write(m_dir.File("DBFilesClient/GroundEffectTexture.dbc")));
    YFileSetBasePath(m_dir.Path().c_str());
    YFileRescanBaseDir();
    SysMessageInitialize();
    SysMessageSetCallback(OnMessage);
    AsyncFileReadInitialize();
    TextureInitialize();
    MDLFileInitialize();
    g_groundEffectDoodadDB.Load();
    g_groundEffectTextureDB.Load();
    // These CWorld members are static and outlive a test, so they are set here rather than
    // inherited from whichever test ran before. The value 128 is read back as the alpha reference
    // in the drawing test.
    CWorld::renderFlags          = 0;
    CWorld::detailDoodadAlphaRef = 128;
    m_device->m_runFills         = true;
    CGxCaps caps;
    caps.m_maxTextureSize = 512;
    m_device->SetCaps(caps);
    DetailDoodadInitialize();
    m_inst = DetailDoodadCreateInst();
  }
  // Undoes SetUp roughly backwards: the instance goes back before the clutter system that handed
  // it out is destroyed, and the tables and file services go after their users.
  void TearDown() override {
    DetailDoodadFreeInst(m_inst);
    DetailDoodadDestroy();
    g_groundEffectDoodadDB.Unload();
    g_groundEffectTextureDB.Unload();
    MDLFileDestroy();
    TextureShutdown();
    AsyncFileReadDestroy();
    SysMessageSetCallback(nullptr);
    SysMessageDestroy();
    YFileDestroy();
  }
  // Builds the generated cube, 24 vertices and 36 indices, and swaps in the given texture path.
  // The vertex and index counts expected in the tests below are multiples of these two numbers.
  void Model(const char* name, const char* texture) {
    MDLDATA data;
    ASSERT_TRUE(MDLGenBuild("cube", &data));
    std::strncpy(data.textures[0].image, texture, MDLTEXTURE_PATH_CHARS - 1);
    CStatus status;
    ASSERT_TRUE(MDLFileWrite(m_dir.File(std::string("World/NoDXT/Detail/") + name).c_str(), &data, &status));
  }
  // A cube whose first index points past its 24 vertices.
  void BrokenModel(const char* name) {
    Model(name, "Textures\\Grass.tga");
    std::string path  = m_dir.File(std::string("World/NoDXT/Detail/") + name);
    std::string bytes = ReadFile(path);
    size_t at = bytes.find("PVTX");
    ASSERT_NE(at, std::string::npos);
    // The tag takes four bytes and the count after it four more, so offset 8 is the low byte of
    // the first 16-bit index. Writing 0x40 makes that index at least 64, beyond the last valid
    // vertex, 23.
    bytes[at + 8] = (char)0x40;
    tex_test::WriteFile(path, tex_test::Bytes(bytes.begin(), bytes.end()));
  }
  // Counts the messages that contain the text anywhere, so a test can name just the file and
  // ignore the rest of the wording.
  size_t Messages(const std::string& text) const {
    return (size_t)std::count_if(s_messages.begin(), s_messages.end(),
                                 [&](const std::string& m) { return m.find(text) != std::string::npos; });
  }
  // The default plane stands for level ground; the merge test relies on its normal having z = 1.
  static C4Plane Up() { return C4Plane(); }

  TempDir            m_dir;
  WorldDeviceScope   m_device;
  CDetailDoodadInst* m_inst = nullptr;
};

TEST_F(DetailDoodadTest, KindsAreIndexedByTheirTag) {
  // The count is the highest tag plus one, 6 + 1 = 7, although the table has six rows. The hole at
  // GAP and the first tag past the end both give null, and adding either one leaves the instance
  // empty.
  EXPECT_EQ(DetailDoodadKindCount(), 7u);
  EXPECT_EQ(DetailDoodadKind(GAP), nullptr);
  EXPECT_EQ(DetailDoodadKind(7), nullptr);
  EXPECT_STREQ(DetailDoodadKind(PEBBLE)->modelPath, "pebble.mdx");
  m_inst->AddDoodad(GAP, C3Vector(0.0f), false, Up());
  m_inst->AddDoodad(99, C3Vector(0.0f), false, Up());
  EXPECT_EQ(m_inst->geom[0], nullptr);
}

TEST_F(DetailDoodadTest, CopiesMergeIntoOneSlotPerTexture) {
  C4Plane tilted;
  // A unit normal, since 0.36 + 0.64 = 1, and different from the level plane so the two copies can
  // be told apart by their normals.
  tilted.normal = C3Vector(0.6f, 0.0f, 0.8f);
  m_inst->AddDoodad(GRASS, C3Vector(1, 2, 3), false, tilted);
  m_inst->AddDoodad(PEBBLE, C3Vector(-1, 0, 0), true, Up());   // the text form, the same texture
  ASSERT_TRUE(m_inst->geom[0]);
  EXPECT_EQ(m_inst->geom[1], nullptr);
  const CDetailDoodadGeom& g    = *m_inst->geom[0];
  const CDetailDoodadGeom& cube = *DetailDoodadKind(GRASS)->geom;
  ASSERT_EQ(g.positions.Count(), 48u);
  ASSERT_EQ(g.indices.Count(), 72u);
  // The copy is moved by its position but not turned by the slope: vertex 5 shifts by exactly 1 in
  // x and 3 in z although the plane is tilted.
  EXPECT_EQ(g.positions[5].x, cube.positions[5].x + 1.0f);
  EXPECT_EQ(g.positions[5].z, cube.positions[5].z + 3.0f);
  // Vertex normals come from the ground plane, not from the cube's faces. Vertex 7 belongs to the
  // first copy and carries the tilt; vertex 30 belongs to the second, which starts at 24.
  EXPECT_EQ(g.normals[7].x, 0.6f);
  EXPECT_EQ(g.normals[30].z, 1.0f);
  EXPECT_EQ(g.colors[0], CImVector(0xFF, 255, 255, 255));
  // The second copy was added with the shadow flag, which darkens its vertex colour from 255 to
  // 192 and leaves alpha full.
  EXPECT_EQ(g.colors[24], CImVector(0xFF, 192, 192, 192));
  // The first copy takes indices 0 to 35, so 36 is the first index of the second copy. It must be
  // raised by the 24 vertices already in the slot, or it would draw the first cube again.
  EXPECT_EQ(g.indices[36], cube.indices[0] + 24);
  EXPECT_EQ(DetailDoodadKind(PEBBLE)->texture, DetailDoodadKind(GRASS)->texture);
  EXPECT_TRUE(s_messages.empty());
}

TEST_F(DetailDoodadTest, AThirdTextureIsDroppedSilently) {
  m_inst->AddDoodad(GRASS, C3Vector(0.0f), false, Up());
  m_inst->AddDoodad(FLOWER, C3Vector(0.0f), false, Up());
  m_inst->AddDoodad(BUSH, C3Vector(0.0f), false, Up());
  // Grass holds slot 0 and flower slot 1, so the bush finds no place. A flower added afterwards
  // must still merge into slot 1, giving 2 x 24 = 48 vertices.
  m_inst->AddDoodad(FLOWER, C3Vector(0.0f), false, Up());
  EXPECT_EQ(m_inst->geom[0]->positions.Count(), 24u);
  EXPECT_EQ(m_inst->geom[1]->positions.Count(), 48u);
  EXPECT_EQ(m_inst->geom[1]->texture, DetailDoodadKind(FLOWER)->texture);
  EXPECT_TRUE(s_messages.empty());
}

TEST_F(DetailDoodadTest, MissingAndBrokenModelsAreReportedOnceAndDrawNothing) {
  for (int i = 0; i < 3; ++i) {
    m_inst->AddDoodad(MISSING, C3Vector(0.0f), false, Up());
    m_inst->AddDoodad(BROKEN, C3Vector(0.0f), false, Up());
  }
  // The message names the .mdl although the table says .mdx. Three attempts give one message
  // because the kind is marked loaded even when loading fails, so later adds do not try again.
  EXPECT_EQ(Messages("No such file: World\\NoDXT\\Detail\\missing.mdl"), 1u);
  EXPECT_EQ(Messages("broken.mdx"), 1u);
  EXPECT_TRUE(DetailDoodadKind(MISSING)->loaded);
  EXPECT_EQ(DetailDoodadKind(BROKEN)->geom, nullptr);
  EXPECT_EQ(m_inst->geom[0], nullptr);
}

TEST_F(DetailDoodadTest, ASlotStopsShortOf65536Vertices) {
  // 2800 cubes would need 67200 vertices. The slot takes 65535 / 24 = 2730 whole cubes, 65520
  // vertices, and drops the other 70 rather than cutting one in half.
  for (uint32_t i = 0; i < 2800; ++i)
    m_inst->AddDoodad(GRASS, C3Vector((float)i, 0, 0), false, Up());
  EXPECT_EQ(m_inst->geom[0]->positions.Count(), 65535u / 24 * 24);
  EXPECT_EQ(m_inst->geom[0]->positions.Allocated() % 512, 0u);   // grown in steps of 512
  EXPECT_LT(m_inst->geom[0]->positions.Allocated(), 65535u + 512u);
  EXPECT_LE(m_inst->geom[0]->indices[m_inst->geom[0]->indices.Count() - 1], 65535u);
}

TEST_F(DetailDoodadTest, FadeRunsFrom66To99UnitsOfViewDepth) {
  C44Matrix fade;
  DetailDoodadFadeMatrix(&fade);
  struct Row {
    // The expected u is (depth - 66) / 33, so 82.5 gives 0.5 and 50 gives -16/33. The x and y of
    // the test point, 3 and -2, must have no influence.
    float depth, u;
  } rows[] = {{66.0f, 0.0f}, {99.0f, 1.0f}, {82.5f, 0.5f}, {50.0f, -16.0f / 33.0f}};
  for (const Row& r : rows) {
    C3Vector t = C3Vector(3.0f, -2.0f, r.depth) * fade;
    EXPECT_NEAR(t.x, r.u, 1e-5f) << r.depth;
  }
  // The ramp: white, alpha 4 (63 - column); clamped, 0.5 d draws at 252 and past 0.99 d at 0.
  CGxTex*         ramp = DetailDoodadAlphaRamp();
  uint32_t        stride = 0;
  const void*     texels = nullptr;
  ASSERT_TRUE(ramp);
  // Calls the texture's fill callback directly to get at its texels. The stride is 64 texels of 4
  // bytes, 256. Column 0 has alpha 4 x 63 = 0xFC, column 1 has 4 x 62 = 0xF8, and the latter is
  // read from row 7 to show that the ramp does not change downwards.
  ramp->m_userFunc(GxTex_Latch, 64, 8, 0, 0, ramp->m_userArg, &stride, &texels);
  const auto* t = (const uint32_t*)texels;
  EXPECT_EQ(stride, 256u);
  EXPECT_EQ(t[0], 0xFCFFFFFFu);
  EXPECT_EQ(t[63], 0x00FFFFFFu);
  EXPECT_EQ(t[7 * 64 + 1], 0xF8FFFFFFu);
}

TEST_F(DetailDoodadTest, DrawsOneBatchPerSlotAndRecyclesItsBuffers) {
  m_inst->AddDoodad(GRASS, C3Vector(1, 1, 0), true, Up());
  m_inst->AddDoodad(FLOWER, C3Vector(2, 2, 0), false, Up());
  m_inst->AddDoodad(FLOWER, C3Vector(3, 3, 0), false, Up());
  // Textures load asynchronously; waiting for both keeps the batch count from depending on how
  // fast they arrive.
  for (uint32_t k : {GRASS, FLOWER})
    AsyncTextureWait(DetailDoodadKind(k)->texture);
  m_inst->Render();
  ASSERT_EQ(m_device->drawn.size(), 2u);
  // Slot 1 holds the two flowers, hence 2 x 36 = 72 indices and 48 vertices in a single batch.
  // Slot 0 is the shadowed grass, checked by its colour further down.
  const DrawRecord& d = m_device->drawn[1];
  EXPECT_TRUE(d.buffer);
  EXPECT_EQ(d.count, 72u);
  EXPECT_EQ(d.positions.size(), 48u);
  EXPECT_EQ(d.positions[24].x, m_inst->geom[1]->positions[24].x);
  EXPECT_EQ(d.texture1, (void*)DetailDoodadAlphaRamp());
  EXPECT_EQ(d.blend, (int32_t)GxBlend_Alpha);
  EXPECT_EQ(d.culling, 0);
  EXPECT_EQ(d.depthWrite, 1);
  EXPECT_EQ(m_device->drawn[0].colors[0], CImVector(0xFF, 192, 192, 192));
  int32_t alphaRef = 0;
  GxRsGet(GxRs_AlphaRef, &alphaRef);
  EXPECT_EQ(alphaRef, 128);
  C44Matrix after;
  GxXformGet(GxXform_Tex1, after);
  EXPECT_EQ(after.d2, 0.0f);   // the fade matrix was popped

  uint32_t created = 0, destroyed = 0;
  DetailDoodadBufferCounts(&created, &destroyed);
  EXPECT_EQ(created, 2u);
  // Released buffers serve the next instance; nothing new is made.
  m_inst->ReleaseBuffers();
  CDetailDoodadInst* other = DetailDoodadCreateInst();
  other->AddDoodad(GRASS, C3Vector(0.0f), false, Up());
  other->Render();
  DetailDoodadBufferCounts(&created, &destroyed);
  EXPECT_EQ(created, 2u);
  DetailDoodadFreeInst(other);
  // m_inst is still in use, so the instance just freed is the one to be handed out again. That
  // call takes it off the free list, which is why it is freed a second time below.
  EXPECT_EQ(DetailDoodadCreateInst(), other);   // from the free list
  DetailDoodadFreeInst(other);
}

// ---- placement on a chunk ---------------------------------------------------------------------------------
class DetailPlacementTest : public DetailDoodadTest {
protected:
  void SetUp() override {
    DetailDoodadTest::SetUp();
    m_chunk = MapMemAllocChunk();
    for (uint32_t i = 0; i < 2; ++i) {
      // Layer 0 gets effect 1 and layer 1 effect 2, matching the IDs written to
      // GroundEffectTexture.dbc. The layers are members of the fixture; the chunk just points at
      // them.
      m_layers[i].effectId  = (uint16_t)(i + 1);
      m_layers[i].tex       = nullptr;
      m_layers[i].gxTexture = nullptr;
      m_chunk->layers[i]    = &m_layers[i];
    }
    m_chunk->nLayers  = 2;
    m_chunk->holeMask = 0;
    std::memset(m_chunk->dominantLayers, 0, sizeof m_chunk->dominantLayers);
    std::memset(m_chunk->noClutter, 0, sizeof m_chunk->noClutter);
    std::memset(m_chunk->shadowBits, 0, sizeof m_chunk->shadowBits);
    // The plane is z - 2 = 0, so a doodad placed on it must come out at height 2.
    for (C4Plane& p : m_chunk->planes)
      p = C4Plane(C3Vector(0, 0, 1), -2.0f);   // flat ground at z = 2
    m_chunk->rnd.Seed(7);
    CWorld::detailDoodadDensity = 8;
  }
  void TearDown() override {
    // The clutter instance goes back while the clutter system still exists. The layer pointers are
    // then cleared before the chunk is freed, because they refer to fixture members that the chunk
    // does not own.
    Release();
    m_chunk->nLayers   = 0;
    m_chunk->layers[0] = m_chunk->layers[1] = nullptr;
    MapMemFreeChunk(m_chunk);
    DetailDoodadTest::TearDown();
  }
  void Release() {
    DetailDoodadFreeInst(static_cast<CDetailDoodadInst*>(m_chunk->detailDoodadInst));
    m_chunk->detailDoodadInst = nullptr;
  }
  // Runs the placement and returns slot 0, still owned by the chunk's instance. Null means either
  // no instance or an empty one, so a test that cares must look at detailDoodadInst too.
  const CDetailDoodadGeom* Placed() {
    m_chunk->CreateDetailDoodads();
    auto* inst = static_cast<CDetailDoodadInst*>(m_chunk->detailDoodadInst);
    return inst ? inst->geom[0] : nullptr;
  }
  CMapChunk*  m_chunk = nullptr;
  CChunkLayer m_layers[2];
};

TEST_F(DetailPlacementTest, OneSquareGetsEightWhenTheDensityIsZero) {
  // One square is drawn here. The effect's density of 0 stands for eight doodads, hence 8 x 24
  // vertices.
  CWorld::detailDoodadDensity = 1;
  const CDetailDoodadGeom* g = Placed();
  ASSERT_TRUE(g);
  ASSERT_EQ(g->positions.Count(), 8u * 24u);
  // All in one square, on the ground, offsets inside 0 .. 25/6.
  const CDetailDoodadGeom& cube = *DetailDoodadKind(GRASS)->geom;
  // Subtracting the cube's own first vertex leaves the placement point. Chunk squares run towards
  // negative x, so the sign is flipped before dividing by the square size, 25/6.
  float row = std::floor(-(g->positions[0].x - cube.positions[0].x) / 4.1666665f);
  for (uint32_t d = 0; d < 8; ++d) {
    C3Vector at = g->positions[d * 24] - cube.positions[0];
    EXPECT_EQ(std::floor(-at.x / 4.1666665f), row);
    EXPECT_FLOAT_EQ(at.z, 2.0f);
  }
  EXPECT_EQ(g->colors[0], CImVector(0xFF, 255, 255, 255));
}

TEST_F(DetailPlacementTest, MaskedSquaresAndMissingLayersPlaceNothing) {
  struct Row {
    const char* what;
    void (*change)(CMapChunk*);
  } rows[] = {
    {"every square masked", [](CMapChunk* c) { std::memset(c->noClutter, 0xFF, sizeof c->noClutter); }},
    {"every square a hole", [](CMapChunk* c) { c->holeMask = 0xFFFF; }},
    {"dominant layer 3 of 2", [](CMapChunk* c) { std::memset(c->dominantLayers, 0xFF, sizeof c->dominantLayers); }},
    {"unknown effect", [](CMapChunk* c) { c->layers[0]->effectId = 77; }},
    {"no effect", [](CMapChunk* c) { c->layers[0]->effectId = 0xFFFF; }},
  };
  // The framework has already run SetUp for this test, so that state is torn down before the loop
  // builds its own. The SetUp after the loop gives the framework's final TearDown something to
  // release.
  TearDown();   // each row starts afresh
  for (const Row& r : rows) {
    SetUp();
    r.change(m_chunk);
    EXPECT_EQ(Placed(), nullptr) << r.what;
    EXPECT_NE(m_chunk->detailDoodadInst, nullptr) << r.what;   // an empty instance
    TearDown();
  }
  SetUp();
}

TEST_F(DetailPlacementTest, ShadowAndTheEmptySlotsOfAnEffect) {
  // Layer 1 everywhere: one pebble in four slots, four draws a square.
  std::memset(m_chunk->dominantLayers, 0x55, sizeof m_chunk->dominantLayers);
  for (uint32_t& bits : m_chunk->shadowBits)
    bits = 0xFFFFFFFFu;
  CWorld::detailDoodadDensity = 4;
  const CDetailDoodadGeom* g = Placed();
  ASSERT_TRUE(g);
  // Square i uses slots (i + k) mod 4 for k = 0..3: exactly one pebble each.
  EXPECT_EQ(g->positions.Count(), 4u * 24u);
  for (uint32_t i = 0; i < g->colors.Count(); ++i)
    ASSERT_EQ(g->colors[i], CImVector(0xFF, 192, 192, 192));
}

TEST_F(DetailPlacementTest, APlacementAfterAReleaseContinuesTheGenerator) {
  std::vector<C3Vector> first;
  const CDetailDoodadGeom* g = Placed();
  ASSERT_TRUE(g);
  // The positions are copied because Release frees the instance that g points into.
  for (uint32_t i = 0; i < g->positions.Count(); ++i)
    first.push_back(g->positions[i]);
  Release();
  g = Placed();
  ASSERT_TRUE(g);
  // A different count already settles it and also keeps the loop from reading past the end of
  // first. Heights are not compared, since the ground is flat.
  bool differs = g->positions.Count() != first.size();
  for (uint32_t i = 0; !differs && i < g->positions.Count(); ++i)
    differs = g->positions[i].x != first[i].x || g->positions[i].y != first[i].y;
  EXPECT_TRUE(differs);
}

TEST_F(DetailPlacementTest, DebugPlacementPutsOneAtEverySquareCentre) {
  DetailDoodadSetDebug(true);
  const CDetailDoodadGeom* g = Placed();
  // Switched off before the assertions, because a failing ASSERT returns at once and would leave
  // debug placement on for later tests.
  DetailDoodadSetDebug(false);
  ASSERT_TRUE(g);
  // The chunk has 8 x 8 squares and debug mode fills them all, whatever the density of 8 set in
  // SetUp. Squares follow row by row, so doodad 9 is 1 x 8 + 1, and its centre lies one and a half
  // squares from the corner, at -6.25.
  ASSERT_EQ(g->positions.Count(), 64u * 24u);
  const CDetailDoodadGeom& cube = *DetailDoodadKind(GRASS)->geom;
  C3Vector at = g->positions[9 * 24] - cube.positions[0];   // square (1, 1)
  EXPECT_NEAR(at.x, -(4.1666665f + 2.0833333f), 1e-5f);
  EXPECT_NEAR(at.y, -(4.1666665f + 2.0833333f), 1e-5f);
}
