// Footprints and blood splats over a ground of small square chunks the test lays into the world's
// batch list, drawn on a device that runs the fill callbacks and records each batch; and the
// footstep effects of a unit over water and magma.
#include "FootprintTrace.h"
#include "UnitFixture.h"

#include "Console/ConsoleVar.h"
#include "Object/Movement/Movement.h"
#include "Object/ObjectClient/UnitFootprints.h"
#include "Object/ObjectClient/UnitFootprintsInt.h"
#include "Os/Time.h"
#include "WorldClient/World.h"
#include "engine/gx/GxTestSupport.h"
#include "tools/texwrite/TexWrite.h"

#include <cmath>
#include <cstring>
#include <map>
#include <set>

using namespace unittest;
using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;

namespace {

// Feeds the footprint code a flat ground of chunks held in s_chunks and reads back what it keeps
// and draws. Laying a decal reaches QueryChunks through s_testWorld, which offers a batch for each
// chunk the decal's box touches, and UnitFootprintsDecals then shows the pieces kept. Render draws
// them on RecordingDevice, where BufFilled saves the filled buffer and BufRender joins it to its
// batch and render states. The world's answers come from file-level variables and ages from the
// test clock, so a test moves the camera, the liquid or the time by plain assignment.
constexpr int32_t FOOTPRINT = 2;     // FootprintTextures row
constexpr int32_t BLOOD     = 5;     // UnitBlood row
constexpr float   SIDE      = 8.0f;  // chunk side: 3 x 3 vertices, 8 triangles

// One chunk of the test ground: its origin, vertices in chunk space and all its triangles.
struct Chunk {
  C3Vector              origin;
  C44Matrix             matrix;
  std::vector<C3Vector> vertices;
  std::vector<uint16_t> indices;
};
// Batches and decals refer to these elements by address, so the vector must not grow or be
// replaced while laid decals are still to be drawn.
std::vector<Chunk> s_chunks;
C3Vector           s_camera;
bool               s_inLiquid;
float              s_level;
uint32_t           s_liquid;

void AddChunk(float x, float y) {
  Chunk c;
  c.origin    = C3Vector(x, y, 0.0f);
  // Sets the translation of the matrix. The vertices stay relative to the chunk's corner, so both
  // chunks have the same vertex values.
  c.matrix.d0 = x, c.matrix.d1 = y;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      c.vertices.push_back(C3Vector(i * SIDE / 2, j * SIDE / 2, 0.0f));
  for (uint16_t j = 0; j < 2; ++j)
    for (uint16_t i = 0; i < 2; ++i) {
      // The lower corner of a cell in rows of three vertices, so a + 3 is the vertex one row up.
      // Each of the four cells gives two triangles, which makes 24 indices in all.
      uint16_t a = (uint16_t)(j * 3 + i);
      for (uint16_t v :
           {a, (uint16_t)(a + 1), (uint16_t)(a + 3), (uint16_t)(a + 1), (uint16_t)(a + 4), (uint16_t)(a + 3)})
        c.indices.push_back(v);
    }
  s_chunks.push_back(c);
}

// Lends the chunk's arrays to the world's batch without copying them, so c must be an element of
// s_chunks and not a temporary.
void AddBatch(const Chunk& c) {
  CWorldBatch* b    = CWorld::AddBatch();
  b->matrix         = &c.matrix;
  b->vertices       = c.vertices.data();
  b->vertexIndices  = c.indices.data();
  b->nVertexIndices = (uint16_t)c.indices.size();
  // The range of vertices the triangles really use, which can be narrower than the array when a
  // test replaces the indices.
  b->minVertex      = *std::min_element(c.indices.begin(), c.indices.end());
  b->maxVertex      = *std::max_element(c.indices.begin(), c.indices.end());
  // Comes back as the owner of a decal, which is how a test tells the chunks apart.
  b->placement      = &c;
}

// Stands in for the world's ground query. The overlap test is inclusive and looks at x and y only,
// so a box that touches the shared border gets both chunks.
bool QueryChunks(const CAaBox& box, uint32_t flags) {
  EXPECT_EQ(flags, 0x122u);
  bool any = false;
  for (const Chunk& c : s_chunks)
    if (box.max.x >= c.origin.x && box.min.x <= c.origin.x + SIDE && box.max.y >= c.origin.y &&
        box.min.y <= c.origin.y + SIDE) {
      AddBatch(c);
      any = true;
    }
  return any;
}

// The lambdas capture nothing, so they convert to plain function pointers and read their answers
// from the variables above. The comma expressions fill the outputs first and then return the
// result; the liquid's level and kind are written even when the answer is no.
const FOOTPRINTWORLD s_testWorld = {
    QueryChunks,
    [](C3Vector* p) { return *p = s_camera, true; },
    [](CMapEntity*, float* level, uint32_t* kind) { return *level = s_level, *kind = s_liquid, s_inLiquid; },
};

// A test back end whose buffer locks run the fill callback (the callback supplies the memory) and
// whose draws keep the batch, the vertices and indices and the states they were drawn with.
struct Draw {
  CGxBatch              batch;
  uint32_t              format;
  // The 44 bytes hold the position at 0, the normal at 12, the colour at 24 and two pairs of
  // texture coordinates at 28 and 36.
  std::vector<uint8_t>  vertices;  // numVertices x 44 bytes
  std::vector<uint16_t> indices;
  int32_t               blend, depthWrite, culling;
  float                 polygonOffset;
};

class RecordingDevice : public CGxDeviceFillTest {
public:
  void BufFilled(CGxBuf* buf, const CGxBufLockRecord& lock) override {
    // Starts a new record for each fill. The draw that follows adds to it, so the pairing relies
    // on a fill coming before its draw.
    m_pending        = Draw{};
    m_pending.format = buf->m_vbFormat;
    auto* v          = (const uint8_t*)lock.m_vertexPtrs[GxVM_Position];
    EXPECT_EQ(lock.m_vertexStrides[GxVM_Position], 44u);
    // Copied out at once, so the record does not depend on the callback's memory after the fill.
    m_pending.vertices.assign(v, v + (size_t)buf->m_numVertices * 44);
    m_pending.indices.assign(lock.m_indexPtr, lock.m_indexPtr + buf->m_numIndices);
  }
  void BufRender(const CGxBatch* batches, uint32_t count) override {
    CGxDeviceTest::BufRender(batches, count);
    ASSERT_EQ(count, 1u);
    m_pending.batch = batches[0];
    // The states are read during the draw, since later code may set them to something else.
    GxRsGet(GxRs_BlendingMode, &m_pending.blend);
    GxRsGet(GxRs_DepthWrite, &m_pending.depthWrite);
    GxRsGet(GxRs_Culling, &m_pending.culling);
    GxRsGet(GxRs_PolygonOffset, &m_pending.polygonOffset);
    m_draws.push_back(m_pending);
  }

  std::vector<Draw> m_draws;

private:
  Draw m_pending;
};

class UnitFootprintsTest : public UnitTest {
protected:
  void SetUp() override {
    UnitTest::SetUp();
    // The base SetUp runs with its own test device. The recorder takes its place before the
    // footprint textures are created, and the old device is kept for TearDown.
    m_previous = GxDevTestInstall(&Recorder());
    Recorder().m_draws.clear();
    WriteTexture("Foot.tga");
    // One splat texture for each of the five columns of the blood row.
    for (int c = 0; c < 5; ++c)
      WriteTexture("Blood" + std::to_string(c) + ".tga");
    DbcWriter prints = Writer("FootprintTextures.dbc");
    prints.AddRow().Int("ID", 1).String("Texture", "");
    prints.AddRow().Int("ID", FOOTPRINT).String("Texture", "Foot.tga");
    PutTable("FootprintTextures.dbc", &g_footprintTexturesDB, prints);
    DbcWriter blood = Writer("UnitBlood.dbc");
    auto&     row   = blood.AddRow().Int("ID", BLOOD);
    for (int c = 0; c < 5; ++c)
      row.String("SplatTexture", c, ("Blood" + std::to_string(c) + ".tga").c_str());
    PutTable("UnitBlood.dbc", &g_unitBloodDB, blood);
    // Row 0 takes footprints (dust 7 running, 8 walking); row 1 does not and plays 9 running only.
    DbcWriter terrain = Writer("TerrainType.dbc");
    // These rows carry no id. A terrain is addressed by its position in the table, here 0 or 1.
    terrain.AddRow().Int("FootstepSprayRun", 7).Int("FootstepSprayWalk", 8).Int("Flags", 1);
    terrain.AddRow().Int("FootstepSprayRun", 9).Int("FootstepSprayWalk", -1).Int("Flags", 0);
    PutTable("TerrainType.dbc", &g_terrainTypeDB, terrain);

    s_chunks.clear();
    AddChunk(0.0f, 0.0f);
    AddChunk(SIDE, 0.0f);
    s_camera   = C3Vector(0.0f);
    s_inLiquid = false;
    UnitFootprintsSetWorld(&s_testWorld);
    UnitFootprintsInitialize();
    ModelFilesLoadAll();  // the textures' reads
  }
  void TearDown() override {
    UnitFootprintsShutdown();
    UnitFootprintsSetWorld(nullptr);
    GxDevTestInstall(m_previous);
    UnitTest::TearDown();
  }

  void WriteTexture(const std::string& name) {
    ASSERT_TRUE(tex_test::WriteFile(m_dir.File(name), tex_test::Tga(tex_test::TgaTrueColor(
                                                          4, 4, 32, [](uint32_t) { return 0xFFFFFFFFu; }))));
  }

  void Render() {
    // Drops the draws of earlier frames, so m_draws describes the latest Render alone.
    m_recorder.m_draws.clear();
    UnitFootprintsRender(s_camera);
  }
  // Column -1 selects footprints; blood uses columns 0 to 4.
  static std::vector<FOOTPRINTDECALVIEW> Footprints() { return UnitFootprintsDecals(-1, FOOTPRINT); }
  // Every blood decal, whichever column it went to.
  static std::vector<FOOTPRINTDECALVIEW> Splats() {
    std::vector<FOOTPRINTDECALVIEW> all;
    for (int32_t c = 0; c < 5; ++c)
      for (const FOOTPRINTDECALVIEW& d : UnitFootprintsDecals(c, BLOOD))
        all.push_back(d);
    return all;
  }
  // Lays a square, unturned, unmirrored print on terrain row 0, which takes footprints.
  static void Lay(float x, float y) {
    UnitFootprintLay(FOOTPRINT, 0.5f, 0.5f, C3Vector(x, y, 0.0f), 0.0f, 0, 0);
  }

  // One for the program: the texture cache keeps device textures of the textures it has seen.
  static RecordingDevice& Recorder() {
    // Created once and never deleted. The device is installed only while DeviceCreate runs, then
    // the previous one is put back, so asking for the recorder does not change the current device.
    static RecordingDevice* s_device = [] {
      auto*      d        = new RecordingDevice;
      CGxDevice* previous = GxDevTestInstall(d);
      d->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
      GxDevTestInstall(previous);
      return d;
    }();
    return *s_device;
  }

  RecordingDevice& m_recorder = Recorder();
  CGxDevice*       m_previous = nullptr;
};

TEST_F(UnitFootprintsTest, TimedDecalsFadeInHoldAndFadeOutByAge) {
  const uint32_t base = OsGetTickCount();
  UnitBloodSplatLay(BLOOD, 2, C3Vector(2.0f, 2.0f, 0.0f));
  ASSERT_EQ(Splats().size(), 1u);
  // Alpha climbs to 128 over 50 ms, holds until 7050 and falls to 0 over the next 5000. Age 49
  // gives 128 * 49 / 50 = 125, and 9550 is halfway down, so 64. At 12049 the alpha is already 0
  // but the decal is still kept.
  struct {
    uint32_t age;
    int      alpha;
  } const rows[] = {
      {0, 0}, {49, 125}, {50, 128}, {7049, 128}, {9550, 64}, {12049, 0},
  };
  for (const auto& r : rows) {
    s_clockNs = (uint64_t)(base + r.age) * 1000000ull;
    Render();
    ASSERT_EQ(Splats().size(), 1u) << r.age;
    EXPECT_EQ(Splats()[0].alpha, r.alpha) << r.age;
  }
  // Goes back to a full alpha first. The draw at 12050 then neither recalculates nor removes the
  // decal, so 128 is still there; one millisecond later it is gone.
  s_clockNs = (uint64_t)(base + 7049) * 1000000ull;
  Render();
  s_clockNs = (uint64_t)(base + 12050) * 1000000ull;
  Render();
  ASSERT_EQ(Splats().size(), 1u);
  EXPECT_EQ(Splats()[0].alpha, 128) << "at exactly 12050 ms the alpha keeps its last value";
  s_clockNs = (uint64_t)(base + 12051) * 1000000ull;
  Render();
  EXPECT_TRUE(Splats().empty());
}

TEST_F(UnitFootprintsTest, AgesAcrossTheTickWrapStayRight) {
  // 256 ms before the 32-bit tick count wraps. After 1000 ms it reads 744, and the age must still
  // come out as 1000, inside the hold.
  s_clockNs = 0xFFFFFF00ull * 1000000ull;
  UnitBloodSplatLay(BLOOD, 0, C3Vector(2.0f, 2.0f, 0.0f));
  AdvanceMs(1000);  // the tick count wraps
  ASSERT_LT(OsGetTickCount(), 0x1000u);
  Render();
  ASSERT_EQ(Splats().size(), 1u);
  EXPECT_EQ(Splats()[0].alpha, 128);
  // The age is now 13000 ms, past the 12050 limit.
  AdvanceMs(12000);
  Render();
  EXPECT_TRUE(Splats().empty());
}

TEST_F(UnitFootprintsTest, FootprintsPushTheOldestOutAndFadeByRank) {
  // Spreads the prints over x 1 to 5.9 and y 1 to 3, inside the first chunk, so each print makes
  // one decal and 512 prints fill the list exactly.
  for (int i = 0; i < 512; ++i)
    Lay(1.0f + (i % 50) * 0.1f, 1.0f + (i / 50) * 0.2f);
  Render();
  std::vector<FOOTPRINTDECALVIEW> kept = Footprints();
  ASSERT_EQ(kept.size(), 512u);
  EXPECT_EQ(kept.back().alpha, 128) << "the newest";
  // Index 256 has 255 newer prints. On a straight fade over 512 ranks that is 128 * 257 / 512, or
  // 64, while the oldest gets 128 / 512, which truncates to 0.
  EXPECT_EQ(kept[512 - 256].alpha, 64) << "the 256th newest";
  EXPECT_EQ(kept.front().alpha, 0) << "the oldest";
  // Saved because kept is replaced below. When the oldest print is pushed out, this one must move
  // to the front.
  C3Vector second = kept[1].centre;
  Lay(3.0f, 3.0f);
  kept = Footprints();
  ASSERT_EQ(kept.size(), 512u);
  EXPECT_EQ(kept.front().centre.x, second.x) << "the oldest went";
  EXPECT_EQ(kept.back().centre.x, 3.0f);
}

TEST_F(UnitFootprintsTest, SplatsAreRefusedOnceTheirTextureHeldSixtyFour) {
  for (int i = 0; i < 400; ++i)
    UnitBloodSplatLay(BLOOD, (uint32_t)i % 5, C3Vector(1.0f + (i % 20) * 0.2f, 1.0f + (i / 20) * 0.2f, 0.0f));
  // The refusal goes by counts taken when drawing. Without this Render the second loop would not
  // yet see that the textures are full.
  Render();  // the counts kept at the last draw
  size_t before[5];
  for (int32_t c = 0; c < 5; ++c) {
    before[c] = UnitFootprintsDecals(c, BLOOD).size();
    ASSERT_GE(before[c], 64u) << "column " << c;
  }
  for (int i = 0; i < 20; ++i)
    UnitBloodSplatLay(BLOOD, 1, C3Vector(2.0f, 2.0f, 0.0f));
  // Every column is checked although column 1 was asked for, since a splat can go to another
  // column.
  for (int32_t c = 0; c < 5; ++c)
    EXPECT_EQ(UnitFootprintsDecals(c, BLOOD).size(), before[c]) << "column " << c;
}

TEST_F(UnitFootprintsTest, OnlyDecalsWithinAHundredUnitsOfTheCamera) {
  s_camera = C3Vector(-98.0f, 2.0f, 0.0f);
  // Exactly 100 away is already refused; 99.9 is accepted below.
  Lay(2.0f, 2.0f);  // 100 away
  EXPECT_TRUE(Footprints().empty());
  s_camera = C3Vector(-97.9f, 2.0f, 0.0f);
  Lay(2.0f, 2.0f);
  ASSERT_EQ(Footprints().size(), 1u);
  Render();
  EXPECT_EQ(Footprints().size(), 1u);
  // The range is tested again on drawing: at 100.1 the kept print is removed, not merely skipped.
  s_camera = C3Vector(-98.1f, 2.0f, 0.0f);
  Render();
  EXPECT_TRUE(Footprints().empty()) << "beyond the range after the camera moved";
  EXPECT_TRUE(m_recorder.m_draws.empty());
}

TEST_F(UnitFootprintsTest, DecalsCutOneChunkBatchEach) {
  Lay(SIDE - 0.1f, 2.0f);  // across the border of the two chunks
  std::vector<FOOTPRINTDECALVIEW> kept = Footprints();
  ASSERT_EQ(kept.size(), 2u);
  // The print is kept as two separate pieces, one for each chunk, and each piece takes its chunk's
  // whole batch of 9 vertices and 24 indices.
  EXPECT_NE(kept[0].owner, kept[1].owner);
  EXPECT_EQ(kept[0].owner, &s_chunks[1]) << "batches are taken from the last to the first";
  for (const FOOTPRINTDECALVIEW& d : kept) {
    EXPECT_EQ(d.vertices, 9u);
    EXPECT_EQ(d.indices, 24u);
  }

  // The used vertices are numbered in ascending order, the indices keep the batch's order.
  Chunk sparse       = s_chunks[1];
  // The indices use vertices 0, 2, 5 and 8, which are renumbered 0, 1, 2 and 3. The list 8, 2, 5,
  // 5, 2, 0 therefore becomes 3, 1, 2, 2, 1, 0.
  sparse.indices     = {8, 2, 5, 5, 2, 0};
  sparse.matrix.d2   = 0.25f;
  s_chunks           = {sparse};
  // Restarting drops the decals laid on the former chunks, so only the print on the sparse chunk
  // is drawn.
  UnitFootprintsShutdown();
  UnitFootprintsInitialize();
  ModelFilesLoadAll();
  Lay(SIDE + 2.0f, 2.0f);
  Render();
  ASSERT_EQ(m_recorder.m_draws.size(), 1u);
  EXPECT_EQ(m_recorder.m_draws[0].indices, (std::vector<uint16_t>{3, 1, 2, 2, 1, 0}));
  const std::vector<uint8_t>& v = m_recorder.m_draws[0].vertices;
  ASSERT_EQ(v.size(), 4u * 44);
  for (int k = 0; k < 4; ++k) {
    float p[3];
    std::memcpy(p, v.data() + k * 44, sizeof p);
    // Undoes the renumbering to find the source vertex. Positions are compared in chunk space,
    // because the batch's matrix is not applied to them.
    const C3Vector& want = sparse.vertices[(size_t)(k == 0 ? 0 : k == 1 ? 2 : k == 2 ? 5 : 8)];
    EXPECT_EQ(p[0], want.x) << k;
    EXPECT_EQ(p[1], want.y) << k;
    // Both coordinate sets are the point through the batch's matrix and the projection; stage 1
    // reads the falloff texture's middle row.
    float tex[4];
    std::memcpy(tex, v.data() + k * 44 + 28, sizeof tex);
    for (float t : tex)
      EXPECT_TRUE(std::isfinite(t)) << k;
    EXPECT_FLOAT_EQ(tex[3], 0.5f) << k;
  }
}

TEST_F(UnitFootprintsTest, DrawsOneBatchPerChunkWithFortyFourByteVertices) {
  Lay(2.0f, 2.0f);
  Lay(3.0f, 3.0f);
  Lay(SIDE + 2.0f, 2.0f);
  UnitBloodSplatLay(BLOOD, 1, C3Vector(2.5f, 2.5f, 0.0f));
  Render();
  // Decals on the same chunk with the same texture share a draw, so the four decals need three.
  ASSERT_EQ(m_recorder.m_draws.size(), 3u) << "footprints on two chunks, the splat on one";
  const Draw& first = m_recorder.m_draws[0];
  EXPECT_EQ(first.format, (uint32_t)GxVBF_PNCT0T1);
  EXPECT_EQ(first.batch.m_primType, 3u);
  EXPECT_EQ(first.batch.m_start, 0u);
  EXPECT_EQ(first.batch.m_minIndex, 0xFFFFFFFFu);
  EXPECT_EQ(first.batch.m_maxIndex, 0xFFFFFFFFu);
  EXPECT_EQ(first.blend, 2);
  EXPECT_EQ(first.depthWrite, 0);
  EXPECT_EQ(first.culling, 0);
  EXPECT_EQ(first.polygonOffset, 0.0625f);
  size_t footprintsOnChunk0 = 0;
  for (const Draw& d : m_recorder.m_draws) {
    EXPECT_EQ(d.batch.m_count, d.indices.size());
    // Two decals of nine vertices each. Only the pair of footprints on the first chunk reaches 18;
    // the other two draws hold nine.
    if (d.vertices.size() == 18 * 44)
      ++footprintsOnChunk0;
    // The second decal's indices follow the first's vertices.
    for (uint16_t i : d.indices)
      EXPECT_LT(i, d.vertices.size() / 44);
    // Normal (0, 0, 1) and the colour white at the alpha of the fade.
    float n[3];
    std::memcpy(n, d.vertices.data() + 12, sizeof n);
    EXPECT_EQ(n[2], 1.0f);
    EXPECT_EQ(d.vertices[24], 255);  // blue
  }
  EXPECT_EQ(footprintsOnChunk0, 1u);
  // Each decal has 24 indices, so entry 24 is the first of the second decal: its own 0 plus the
  // nine vertices before it.
  EXPECT_EQ(m_recorder.m_draws[0].indices[24], 9u) << "offset by the first decal's nine vertices";
}

TEST_F(UnitFootprintsTest, ABatchTakesNoDecalPastTheSharedBufferLimit) {
  // One chunk of 10002 vertices whose triangles use them all: the second decal would pass the
  // shared buffer's 16384 vertices and waits.
  Chunk big;
  big.origin = C3Vector(0.0f);
  for (uint32_t i = 0; i < 10002; ++i)
    big.vertices.push_back(C3Vector((float)(i % 100) * 0.08f, (float)(i / 100) * 0.08f, 0.0f));
  // 10002 is a multiple of three, so the last triangle ends on vertex 10001 and every vertex is
  // used.
  for (uint32_t i = 0; i + 2 < 10002; i += 3)
    for (uint32_t k = 0; k < 3; ++k)
      big.indices.push_back((uint16_t)(i + k));
  // Replaced before anything is laid, so no decal refers to the former chunks.
  s_chunks = {big};
  Lay(2.0f, 2.0f);
  Lay(2.0f, 2.0f);
  ASSERT_EQ(Footprints().size(), 2u);
  Render();
  // Two decals would need 20004 vertices. Only the first is drawn, and the second stays in the
  // list instead of being dropped.
  ASSERT_EQ(m_recorder.m_draws.size(), 1u);
  EXPECT_EQ(m_recorder.m_draws[0].vertices.size(), 10002u * 44);
  EXPECT_EQ(Footprints().size(), 2u) << "kept for a later frame";
}

TEST_F(UnitFootprintsTest, DecalMatrixMirrorsAndStretchesAlongTheLongerSide) {
  struct {
    float    w, l;
    bool     mirror;
    C3Vector x, y;
  } const rows[] = {
      {0.5f, 0.5f, false, {1, 0, 0}, {0, 1, 0}},
      {0.5f, 1.0f, false, {1, 0, 0}, {0, 2, 0}},
      {1.0f, 0.5f, false, {2, 0, 0}, {0, 1, 0}},
      {0.5f, 0.5f, true, {-1, 0, 0}, {0, 1, 0}},
  };
  for (const auto& r : rows) {
    C44Matrix m = UnitFootprintsDecalMatrix(r.w, r.l, 0.0f, r.mirror);
    C3Vector  x = C3Vector(1, 0, 0) * m, y = C3Vector(0, 1, 0) * m;
    EXPECT_NEAR(x.x, r.x.x, 1e-6f) << r.w << " " << r.l;
    EXPECT_NEAR(y.y, r.y.y, 1e-6f) << r.w << " " << r.l;
    EXPECT_NEAR(x.y, 0.0f, 1e-6f);
  }
  C44Matrix turned = UnitFootprintsDecalMatrix(0.5f, 0.5f, NQuillan::CMath::s_pi / 2, false);
  C3Vector  x      = C3Vector(1, 0, 0) * turned;
  // Only the size is checked, so the direction of the turn is left open.
  EXPECT_NEAR(std::fabs(x.y), 1.0f, 1e-6f) << "a quarter turn";
}

TEST_F(UnitFootprintsTest, TerrainAndSettingsDecideWhatIsLaid) {
  // The one print that is laid. The three calls after it are each refused, so the count stays 1.
  Lay(2.0f, 2.0f);
  UnitFootprintLay(FOOTPRINT, 0.5f, 0.5f, C3Vector(2, 2, 0), 0.0f, 0, 1);  // takes no footprints
  UnitFootprintLay(FOOTPRINT, 0.5f, 0.5f, C3Vector(2, 2, 0), 0.0f, 0, 7);  // no such terrain row
  UnitFootprintLay(1, 0.5f, 0.5f, C3Vector(2, 2, 0), 0.0f, 0, 0);          // a row without a texture
  EXPECT_EQ(Footprints().size(), 1u);
  {
    ReportCapture reports(0);
    UnitFootprintLay(99, 0.5f, 0.5f, C3Vector(2, 2, 0), 0.0f, 0, 0);
    UnitBloodSplatLay(77, 0, C3Vector(2, 2, 0));
    EXPECT_EQ(reports.Count(YERR_INDEX), 2u) << "outside the arrays";
  }
  {
    // The assertion returns here instead of stopping the program, so the call also has to leave
    // without laying a splat. The value passed is the first one outside the range.
    AssertionsReturn asserts;
    UnitBloodSplatLay(BLOOD, NUM_MONSTERSIZECLASSES, C3Vector(2, 2, 0));
    EXPECT_EQ(asserts.Texts(), std::vector<std::string>{"unitSize < NUM_MONSTERSIZECLASSES"});
  }
  EXPECT_TRUE(Splats().empty());
  CVarLookup("showfootprints")->Set("0", true, false, false);
  Lay(2.0f, 2.0f);
  UnitBloodSplatLay(BLOOD, 0, C3Vector(2, 2, 0));
  Render();
  // Switching off stops laying and drawing but does not remove the print already kept.
  EXPECT_EQ(Footprints().size(), 1u);
  EXPECT_TRUE(Splats().empty());
  EXPECT_TRUE(m_recorder.m_draws.empty()) << "nothing drawn while switched off";
  // Put back by hand, as the fixture's TearDown does not touch this setting.
  CVarLookup("showfootprints")->Set("1", true, false, false);
}

TEST_F(UnitFootprintsTest, FootstepsSplashInShallowLiquidButNotInMagma) {
  FootprintTraceScope trace;   // the slots the steps play
  CGUnit_C* unit = CreateUnit(UNIT_A, 1);
  ASSERT_NE(unit, nullptr);
  CMovement& mover        = *unit->GetMovement();
  // Half of this height, 1.0, is the depth at which splashing stops: 0.5 splashes and exactly 1.0
  // does not.
  mover.m_collisionHeight = 2.0f;
  C3Vector at;
  unit->GetPosition(&at);
  struct {
    bool                     inLiquid;
    uint32_t                 kind;
    float                    depth;
    float                    speed;
    std::vector<std::string> slots;
  } const rows[] = {
      {false, 0, 0.0f, 7.0f, {"UnitEffectPlaySlot(7, 0)"}},                              // dry, running
      {false, 0, 0.0f, 2.5f, {"UnitEffectPlaySlot(8, 0)"}},                              // dry, walking
      {true, 0, 0.5f, 7.0f, {"UnitEffectPlaySlot(35, 0)", "UnitEffectPlaySlot(7, 0)"}},  // water, running
      {true, 1, 0.5f, 2.5f, {"UnitEffectPlaySlot(36, 0)", "UnitEffectPlaySlot(8, 0)"}},  // ocean, walking
      {true, 2, 0.5f, 7.0f, {"UnitEffectPlaySlot(7, 0)"}},                               // magma
      {true, 0, 1.0f, 7.0f, {"UnitEffectPlaySlot(7, 0)"}},  // half the height deep
  };
  for (const auto& r : rows) {
    s_inLiquid           = r.inLiquid;
    s_liquid             = r.kind;
    s_level              = at.z + r.depth;
    // The walking speed stays at 2.5. A current speed equal to it plays the walking effect, and 7
    // plays the running one.
    mover.m_walkSpeed    = 2.5f;
    mover.m_currentSpeed = r.speed;
    mover.m_runSpeed     = r.speed;
    s_journal.clear();
    UnitFootstepEffects(unit, at, 0, 1.0f);
    std::vector<std::string> slots;
    // Other calls can write to the journal too, so only the slot lines are collected. Their order
    // counts: the splash comes before the terrain's own effect.
    for (const std::string& line : s_journal)
      if (line.rfind("UnitEffectPlaySlot", 0) == 0)
        slots.push_back(line);
    EXPECT_EQ(slots, r.slots) << r.kind << " " << r.depth << " " << r.speed;
  }
  // A terrain that takes no footprints still plays its effect; -1 plays none.
  s_inLiquid = false;
  s_journal.clear();
  mover.m_currentSpeed = mover.m_runSpeed = 7.0f;
  // Row 1 has no footprint flag, so nothing is laid, yet the running step below plays its effect
  // 9. The walking step finds -1 and plays nothing.
  UnitFootprintLay(FOOTPRINT, 0.5f, 0.5f, at, 0.0f, 0, 1);
  UnitFootstepEffects(unit, at, 1, 1.0f);
  mover.m_currentSpeed = 2.5f;
  UnitFootstepEffects(unit, at, 1, 1.0f);
  EXPECT_TRUE(Footprints().empty());
  EXPECT_EQ(JournalCount("UnitEffectPlaySlot(9, 0)"), 1u);
  // Counts slot lines with any arguments, which shows that the walking step added none.
  EXPECT_EQ(JournalCount("UnitEffectPlaySlot"), 1u);
}

}  // namespace
