// Projected textures over batches the test lays into the world's batch list, drawn on a device
// that runs the fill callbacks and keeps each draw; the falloff texels, the texture matrices and
// the "shadowLOD" command.
#include "WorldClient/Shadow.h"

#include "Console/ConsoleOutput.h"
#include "Model/Model.h"
#include "WorldClient/DayNight.h"
#include "YMem.h"
#include "WorldClient/World.h"
#include "ShadowTrace.h"
#include "engine/gx/GxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using NQuillan::C3Vector;
using NQuillan::C44Matrix;
using NQuillan::CAaBox;
using NQuillan::CImVector;

namespace {

// One batch of the test ground: vertices, triangles and the batch's range fields as laid.
struct Ground {
  C44Matrix             matrix;
  std::vector<C3Vector> vertices;
  std::vector<uint16_t> indices;
  // The lowest and highest vertex the batch claims to use, both inclusive. They are kept apart
  // from the indices so that a test can make the two disagree.
  uint16_t              minVertex;
  uint16_t              maxVertex;
};
// The world batches point straight into these vectors, so the list must stay unchanged while a
// projection runs; the tests fill it beforehand.
std::vector<Ground> s_ground;
C3Vector            s_camera;

// Stands in for the world's collision query and ignores the box: every laid batch is reported,
// whatever the projection covers. An empty list returns false, the case of nothing found.
bool Query(const CAaBox&, uint32_t flags) {
  EXPECT_EQ(flags, SHADOW_QUERY_FLAGS);
  for (const Ground& g : s_ground) {
    CWorldBatch* b    = CWorld::AddBatch();
    b->matrix         = &g.matrix;
    b->vertices       = g.vertices.data();
    b->vertexIndices  = g.indices.data();
    b->nVertexIndices = (uint16_t)g.indices.size();
    b->minVertex      = g.minVertex;
    b->maxVertex      = g.maxVertex;
  }
  return !s_ground.empty();
}

// The lambda captures nothing and so converts to a plain function pointer. It reads s_camera at
// each call, which lets a test move the camera by assigning it.
const SHADOWWORLD s_testWorld = {Query, [](C3Vector* p) { *p = s_camera; }};

struct Draw {
  uint32_t              format;
  uint32_t              stride;
  // Kept as raw bytes because the layout depends on the lighting state: 16 bytes a vertex with a
  // colour, 24 with a normal.
  std::vector<uint8_t>  vertices;
  std::vector<uint16_t> indices;
  CGxBatch              batch;
  C44Matrix             world, tex0, tex1;
  int32_t               texGen0, texTransform1;
  float                 polygonOffset;
  void*                 texture1;
};

// Keeps a draw in two steps: BufFilled copies the geometry into m_pending, then BufRender adds the
// batch and the states and appends the whole. This relies on each fill being followed by its own
// render before the next fill.
class RecordingDevice : public CGxDeviceFillTest {
public:
  void BufLock(CGxBuf* buf) override {
    // Counted even with recording off, so that a test which keeps no draws can still tell that
    // batches were filled.
    ++m_locks;
    CGxDeviceFillTest::BufLock(buf);
  }
  void BufFilled(CGxBuf* buf, const CGxBufLockRecord& lock) override {
    if (!m_record)
      return;
    m_pending        = Draw{};
    m_pending.format = buf->m_vbFormat;
    // The vertices are interleaved with the position first, so the position's pointer and stride
    // cover the whole vertex, and copying count x stride bytes brings the colour or normal along.
    m_pending.stride = lock.m_vertexStrides[GxVM_Position];
    auto* v          = (const uint8_t*)lock.m_vertexPtrs[GxVM_Position];
    m_pending.vertices.assign(v, v + (size_t)buf->m_numVertices * m_pending.stride);
    m_pending.indices.assign(lock.m_indexPtr, lock.m_indexPtr + buf->m_numIndices);
  }
  void BufRender(const CGxBatch* batches, uint32_t count) override {
    CGxDeviceTest::BufRender(batches, count);
    if (!m_record)
      return;
    // One batch a render, otherwise batches[0] would not describe the whole draw.
    ASSERT_EQ(count, 1u);
    m_pending.batch = batches[0];
    // Transforms and states have to be read here, during the draw, because the projection pops
    // them before it returns.
    GxXformGet(GxXform_World, m_pending.world);
    GxXformGet(GxXform_Tex0, m_pending.tex0);
    GxXformGet(GxXform_Tex1, m_pending.tex1);
    GxRsGet(GxRs_TexGen0, &m_pending.texGen0);
    GxRsGet(GxRs_TexTransform1, &m_pending.texTransform1);
    GxRsGet(GxRs_PolygonOffset, &m_pending.polygonOffset);
    GxRsGet(GxRs_Texture1, &m_pending.texture1);
    m_draws.push_back(m_pending);
  }

  std::vector<Draw> m_draws;
  bool              m_record = true;   // off: fill only, keeping nothing
  uint32_t          m_locks  = 0;

private:
  Draw m_pending;
};

RecordingDevice& Recorder() {
  // Made at the first call and kept for the whole run. Creation needs the device to be the
  // installed one, so the previous device is put back right after and the call leaves the current
  // device as it was.
  static RecordingDevice* s_device = [] {
    auto*      d        = new RecordingDevice;
    CGxDevice* previous = GxDevTestInstall(d);
    d->DeviceCreate((OSWINDOWPROC) nullptr, nullptr);
    GxDevTestInstall(previous);
    return d;
  }();
  return *s_device;
}

// A 3 x 3 grid of vertices with the triangles of its lower-left quad, at vertex offset `lowest`.
Ground Quad(float x, float y, uint16_t lowest) {
  Ground g;
  g.matrix.d0 = x;
  g.matrix.d1 = y;
  // Vertices below `lowest` are filler that no index uses. The height grows by 0.25 a vertex, so
  // no two are equal and a copy that starts at the wrong vertex shows up. With lowest 4, vertices
  // 4 to 7 are the corners (0,0), (1,0), (0,1) and (1,1) at heights 1 to 1.75.
  for (int i = 0; i < lowest + 4; ++i)
    g.vertices.push_back(C3Vector((float)(i % 2), (float)(i / 2 % 2), 0.25f * (float)i));
  g.indices   = {lowest, (uint16_t)(lowest + 1), (uint16_t)(lowest + 2), (uint16_t)(lowest + 1),
                 (uint16_t)(lowest + 3), (uint16_t)(lowest + 2)};
  g.minVertex = lowest;
  g.maxVertex = (uint16_t)(lowest + 3);
  return g;
}

class ShadowTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_previous = GxDevTestInstall(&Recorder());
    // The device is shared by all tests, so the draws, the recording switch and the caps that an
    // earlier one changed are reset here.
    Recorder().m_draws.clear();
    Recorder().m_record = true;
    Recorder().SetCaps(CGxCaps{});
    s_ground.clear();
    s_camera = C3Vector(0.0f);
    ShadowSetWorld(&s_testWorld);
    ShadowInitialize();
  }
  void TearDown() override {
    // Shutdown runs while the recorder is still installed, so that what ShadowInitialize made is
    // released on the same device.
    ShadowShutdown();
    ShadowSetWorld(nullptr);
    GxDevTestInstall(m_previous);
  }

  CGxDevice* m_previous = nullptr;
};

TEST_F(ShadowTest, FalloffTexelsRampOverTheFirstAndLastSixthOfEveryRow) {
  uint32_t    stride = 0;
  const void* texels = nullptr;
  ShadowFalloffTexels(GxTex_Lock, 64, 8, 0, 0, nullptr, &stride, &texels);
  ShadowFalloffTexels(GxTex_Latch, 64, 8, 0, 0, nullptr, &stride, &texels);
  ASSERT_NE(texels, nullptr);
  EXPECT_EQ(stride, 256u);
  auto*    t = static_cast<const uint32_t*>(texels);
  // Alpha is 255 x distance to the nearer edge / 10.5, truncated and capped, where 10.5 is a sixth
  // of the 63 steps across. Column 1 gives 24.3, column 10 gives 242.9 and column 11 passes 255;
  // column 53 is 10 from the right edge and mirrors column 10.
  struct { uint32_t column, alpha; } const rows[] = {{0, 0}, {1, 24}, {10, 242}, {11, 255}, {30, 255},
                                                     {52, 255}, {53, 242}, {62, 24}, {63, 0}};
  for (const auto& r : rows)
    EXPECT_EQ(t[r.column], r.alpha << 24 | 0xFFFFFFu) << r.column;
  // The rows are alike, so the falloff depends on the first texture coordinate only.
  for (uint32_t row = 1; row < 8; ++row)
    EXPECT_EQ(std::memcmp(t, t + row * 64, 256), 0) << row;
}

TEST_F(ShadowTest, TextureMatricesMapTheBoxFootprintAndHeight) {
  CAaBox    box(C3Vector(10.0f, 20.0f, 4.0f), C3Vector(12.0f, 24.0f, 10.0f));
  C44Matrix a, b;
  // The last argument picks the space of the points: 1 takes world positions, 0 positions relative
  // to the camera.
  ShadowTextureMatrices(&a, &b, box, nullptr, 0.5f, 1);
  // Stage 0: the corners land on the unit square, turned a quarter; stage 1: the relative height.
  struct { C3Vector p; float s, t, h; } const rows[] = {
      {C3Vector(11.0f, 22.0f, 7.0f), 0.5f, 0.5f, 0.5f},
      {C3Vector(10.0f, 20.0f, 4.0f), 0.0f, 1.0f, 0.0f},
      {C3Vector(12.0f, 24.0f, 10.0f), 1.0f, 0.0f, 1.0f},
  };
  for (const auto& r : rows) {
    C3Vector s0 = r.p * a, s1 = r.p * b;
    EXPECT_NEAR(s0.x, r.s, 1e-5f);
    EXPECT_NEAR(s0.y, r.t, 1e-5f);
    EXPECT_NEAR(s1.x, r.h, 1e-5f);
    EXPECT_NEAR(s1.y, 0.5f, 1e-6f);
  }
  // Relative to the camera: the same points less the camera's position.
  s_camera = C3Vector(100.0f, 50.0f, 3.0f);
  C44Matrix ra, rb;
  ShadowTextureMatrices(&ra, &rb, box, nullptr, 0.5f, 0);
  // The low corner becomes (-90, -30, 1) and must still land on t 1 and height 0, as it did in
  // world space.
  C3Vector rel = C3Vector(10.0f, 20.0f, 4.0f) - s_camera;
  EXPECT_NEAR((rel * ra).y, 1.0f, 1e-4f);
  EXPECT_NEAR((rel * rb).x, 0.0f, 1e-4f);
  // A box thinner than 0.001 in x or y leaves both as the caller set them.
  C44Matrix ia, ib;
  ShadowTextureMatrices(&ia, &ib, CAaBox(C3Vector(0.0f), C3Vector(0.0005f, 1.0f, 1.0f)), nullptr, 0.5f, 1);
  EXPECT_EQ(ia, C44Matrix());
  EXPECT_EQ(ib, C44Matrix());
}

TEST_F(ShadowTest, ProjectionDrawsEachSoundBatchRebasedAndSkipsTheRest) {
  Ground bad    = Quad(5.0f, 0.0f, 0);
  bad.indices[2] = 9;                                   // outside [lowest, highest]
  Ground none   = Quad(6.0f, 0.0f, 0);
  none.minVertex = 0xFFFF;                              // no vertices
  // The two unusable batches sit between the good ones, so a skip that ended the loop would lose
  // the last draw.
  s_ground      = {Quad(1.0f, 2.0f, 4), none, bad, Quad(3.0f, 4.0f, 0)};
  s_camera      = C3Vector(1.0f, 1.0f, 1.0f);
  Recorder().SetCaps([] { CGxCaps c; c.m_colorRgba = 1; return c; }());
  GxRsPush();
  // With lighting off the colour goes into each vertex, which is the layout checked below.
  GxRsSet(GxRs_Lighting, 0);
  uint32_t  rs = GxRsStackOffset();
  C44Matrix marker;
  // A marker on top of each stack shows an unbalanced pop: one push left over or one pop too many
  // would leave some other matrix there.
  marker.d0 = 42.0f;
  for (uint32_t xf : {GxXform_Tex0, GxXform_Tex1, GxXform_World})
    GxXformPush(xf, marker);
  ShadowProjectTexture(CAaBox(C3Vector(0.0f), C3Vector(8.0f, 8.0f, 2.0f)), nullptr, CImVector(0x80112233u), 0.5f);
  EXPECT_EQ(GxRsStackOffset(), rs) << "states pushed and popped";
  for (uint32_t xf : {GxXform_Tex0, GxXform_Tex1, GxXform_World}) {
    C44Matrix after;
    GxXformGet(xf, after);
    EXPECT_EQ(after, marker) << "transform " << xf << " popped back";
    GxXformPop(xf);
  }
  GxRsPop();
  const std::vector<Draw>& d = Recorder().m_draws;
  ASSERT_EQ(d.size(), 2u) << "the batch without vertices and the one reading outside draw nothing";
  for (const Draw& draw : d) {
    EXPECT_EQ(draw.format, (uint32_t)GxVBF_PC);
    EXPECT_EQ(draw.stride, 16u);
    EXPECT_EQ(draw.batch.m_primType, (uint32_t)GxPrim_Triangles);
    // The first batch holds 4, 5, 6, 5, 7, 6 and the second starts at 0; less their lowest vertex
    // both come out the same.
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
    EXPECT_EQ(draw.texGen0, 2);
    EXPECT_EQ(draw.texTransform1, 1);
    EXPECT_FLOAT_EQ(draw.polygonOffset, 0.0625f);
    EXPECT_EQ(draw.texture1, (void*)ShadowGetFalloffTexture());
    // The colour follows the 12 bytes of the position.
    CImVector c;
    std::memcpy(&c, draw.vertices.data() + 12, 4);
    EXPECT_EQ(c.Packed(), 0x80332211u) << "red and blue swapped for this device";
  }
  // The first batch's vertices start at its lowest index; each batch its own transform.
  C3Vector first;
  std::memcpy(&first, d[0].vertices.data(), sizeof first);
  EXPECT_EQ(first, s_ground[0].vertices[4]);
  // Each world transform is the batch's own less the camera: (1, 2, 0) - (1, 1, 1) gives (0, 1,
  // -1) and (3, 4, 0) gives (2, 3, -1).
  EXPECT_FLOAT_EQ(d[0].world.d0, 0.0f);   // batch at x 1, camera at x 1
  EXPECT_FLOAT_EQ(d[1].world.d0, 2.0f);
  EXPECT_FLOAT_EQ(d[1].world.d2, -1.0f);
}

// A batch long enough for the wide paths of the fill and of the index check, with a tail: each
// vertex is its position and the colour, each index rebased, and one stray index anywhere (below
// the lowest vertex or above the highest) skips the batch.
TEST_F(ShadowTest, LongBatchesFillEveryVertexAndIndexAndAnyStrayIndexSkipsThem) {
  auto longBatch = [] {
    Ground g;
    // 48 vertices for a range of 37: three below it and eight above it must not be copied.
    for (int i = 0; i < 48; ++i)
      g.vertices.push_back(C3Vector(0.5f * (float)i, -(float)i, 1.0f / (float)(i + 1)));
    g.minVertex = 3;
    g.maxVertex = 39;   // 37 vertices
    // 11 and 37 share no factor, so the first 37 indices visit each vertex once, both ends of the
    // range included. 45 and 37 are not multiples of 4 or 8, which leaves a tail after the wide
    // steps.
    for (int k = 0; k < 45; ++k)
      g.indices.push_back((uint16_t)(3 + (k * 11) % 37));
    return g;
  };
  GxRsPush();
  GxRsSet(GxRs_Lighting, 0);
  const CAaBox box(C3Vector(0.0f), C3Vector(8.0f, 8.0f, 2.0f));
  s_ground = {longBatch()};
  ShadowProjectTexture(box, nullptr, CImVector(0x80112233u), 0.5f);
  ASSERT_EQ(Recorder().m_draws.size(), 1u);
  const Draw& d = Recorder().m_draws[0];
  ASSERT_EQ(d.vertices.size(), 37u * 16u);
  for (uint32_t j = 0; j < 37; ++j) {
    C3Vector p;
    uint32_t c;
    std::memcpy(&p, d.vertices.data() + 16 * j, sizeof p);
    std::memcpy(&c, d.vertices.data() + 16 * j + 12, sizeof c);
    EXPECT_EQ(p, s_ground[0].vertices[3 + j]) << "vertex " << j;
    EXPECT_EQ(c, 0x80112233u) << "vertex " << j;
  }
  ASSERT_EQ(d.indices.size(), 45u);
  // Rebased by the lowest vertex, 3, so the smallest index drawn is 0 and the largest 36.
  for (uint32_t k = 0; k < 45; ++k)
    EXPECT_EQ(d.indices[k], s_ground[0].indices[k] - 3) << "index " << k;
  // The places cover both ends, the edges of groups of eight (7 and 8, 39 and 40) and the tail.
  // The strays are one below the range, one above it, and the largest 16-bit value, which a signed
  // comparison would take for -1.
  for (uint32_t at : {0u, 7u, 8u, 20u, 39u, 40u, 44u})
    for (uint16_t stray : {(uint16_t)2, (uint16_t)40, (uint16_t)0xFFFF}) {
      Recorder().m_draws.clear();
      // Laid afresh each time, so that exactly one index is out of range.
      s_ground                 = {longBatch()};
      s_ground[0].indices[at] = stray;
      ShadowProjectTexture(box, nullptr, CImVector(0x80112233u), 0.5f);
      EXPECT_TRUE(Recorder().m_draws.empty()) << "index " << at << " = " << stray;
    }
  GxRsPop();
}

TEST_F(ShadowTest, ALitProjectionTakesTheColourAsMaterialAndUpNormals) {
  s_ground = {Quad(0.0f, 0.0f, 0)};
  GxRsPush();
  // Lighting on switches the vertex layout from colour to normal: 12 bytes of position and 12 of
  // normal, with the colour moved to the diffuse material.
  GxRsSet(GxRs_Lighting, 1);
  ShadowProjectTexture(CAaBox(C3Vector(0.0f), C3Vector(4.0f, 4.0f, 2.0f)), nullptr, CImVector(0xFF102030u), 0.5f);
  CImVector material;
  // Read before this test's own pop, which would restore the outer material and hide one left
  // behind by the projection.
  GxRsGet(GxRs_MatDiffuse, &material);
  GxRsPop();
  ASSERT_EQ(Recorder().m_draws.size(), 1u);
  const Draw& d = Recorder().m_draws[0];
  EXPECT_EQ(d.format, (uint32_t)GxVBF_PN);
  EXPECT_EQ(d.stride, 24u);
  C3Vector n;
  std::memcpy(&n, d.vertices.data() + 12, sizeof n);
  EXPECT_EQ(n, C3Vector(0.0f, 0.0f, 1.0f));
  EXPECT_NE(material.Packed(), 0xFF102030u) << "the material state is popped with the projection's";
}

TEST_F(ShadowTest, NothingFoundDrawsNothing) {
  // SetUp emptied the ground, so the query returns false.
  ShadowProjectTexture(CAaBox(C3Vector(0.0f), C3Vector(1.0f)), nullptr, CImVector(0xFFFFFFFFu), 0.5f);
  EXPECT_TRUE(Recorder().m_draws.empty());
}

TEST_F(ShadowTest, ShadowLodTakesZeroOrOneAndRefusesTheRest) {
  std::vector<std::string> lines;
  ConsoleOutputSetTap([](const char* text, uint32_t, void* p) { static_cast<std::vector<std::string>*>(p)->push_back(text); },
                      &lines);
  // The rows build on each other: the refused arguments come first and must leave the LOD at its
  // starting value 1, then 0 and 1 are taken in turn.
  struct { const char* argument; int handled; const char* line; int32_t lod; } const rows[] = {
      {"2", 0, "Shadow LOD must be in the range (0, 1)", 1},
      {"-1", 0, "Shadow LOD must be in the range (0, 1)", 1},
      {"", 0, "Shadow LOD must be in the range (0, 1)", 1},
      {"0", 1, "Shadow LOD set", 0},
      {"1", 1, "Shadow LOD set", 1},
  };
  for (const auto& r : rows) {
    lines.clear();
    EXPECT_EQ(ShadowSetLOD("shadowLOD", r.argument), r.handled) << r.argument;
    ASSERT_EQ(lines.size(), 1u) << r.argument;
    EXPECT_EQ(lines[0], r.line);
    EXPECT_EQ(ShadowGetLOD(), r.lod) << r.argument;
  }
  // The tap holds a pointer to the local list, so it has to be removed before the test ends.
  ConsoleOutputSetTap(nullptr, nullptr);
  // Blob shadows stop at 0; other projections keep drawing.
  s_ground = {Quad(0.0f, 0.0f, 0)};
  ShadowSetLOD("shadowLOD", "0");
  // The handle is no model at all, merely a non-null address. The call works only because LOD 0
  // returns before the model is touched.
  ShadowRenderModel((HMODEL)&s_ground, C44Matrix());
  EXPECT_TRUE(Recorder().m_draws.empty());
  ShadowProjectTexture(CAaBox(C3Vector(0.0f), C3Vector(4.0f, 4.0f, 2.0f)), nullptr, CImVector(0xFFFFFFFFu), 0.5f);
  EXPECT_EQ(Recorder().m_draws.size(), 1u);
  // The LOD is module state, so it is put back to 1 for the tests that expect blobs.
  ShadowSetLOD("shadowLOD", "1");
}

// A custom model whose extents are the box (-1, -2, 0) .. (1, 2, 3).
HMODEL BoxModel() {
  // Static, so the arrays outlive this call whether or not the model keeps pointers to them.
  static C3Vector            positions[8];
  static C3Vector            normals[8];
  static NQuillan::C2Vector  uvs[8];
  static uint16_t            indices[6] = {0, 1, 2, 4, 5, 6};
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: 0 is (-1, -2, 0), 5 is (1, -2, 3) and 7 is (1, 2, 3).
    positions[i] = C3Vector(i & 1 ? 1.0f : -1.0f, i & 2 ? 2.0f : -2.0f, i & 4 ? 3.0f : 0.0f);
    normals[i]   = C3Vector(0.0f, 0.0f, 1.0f);
  }
  return ModelCreateCustom(nullptr, 8, positions, normals, uvs, 3, indices, 6, nullptr, 0, 0, CImVector(0xFFFFFFFFu),
                           0);
}

TEST_F(ShadowTest, AModelsBlobFollowsItsScaleAndHeightAndTheDaysShadowColour) {
  HMODEL model = BoxModel();
  ASSERT_NE(model, nullptr);
  CAaBox extents;
  ASSERT_TRUE(ModelGetExtents(model, &extents));
  ASSERT_EQ(extents.max, C3Vector(1.0f, 2.0f, 3.0f));
  DayNightGetInfo()->shadowColor = CImVector(0x80C86432u);
  s_ground = {Quad(0.0f, 0.0f, 0)};
  s_camera = C3Vector(100.0f, 200.0f, 10.0f);
  std::vector<std::string> lines;
  ShadowTraceScope         trace(lines);
  // (scale, box the projection gets): x and y around the world position, z from 5/3 of the half
  // height below it to one half height above; the extents are scaled, their half height too.
  struct { float scale; float box[6]; } const rows[] = {
      {1.0f, {99.0f, 198.0f, 10.0f - 2.5f, 101.0f, 202.0f, 11.5f}},
      {2.0f, {98.0f, 196.0f, 10.0f - 5.0f, 102.0f, 204.0f, 13.0f}},
  };
  for (const auto& r : rows) {
    lines.clear();
    // The translation stays zero, which puts the model at the camera and centres the box on (100,
    // 200) in world space.
    C44Matrix world;   // at the camera, relative to it
    world.a0 = world.b1 = world.c2 = r.scale;
    ShadowRenderModel(model, world);
    // Each traced call adds one line: first the model's, then that of the projection it makes,
    // which is the one parsed below.
    ASSERT_EQ(lines.size(), 2u) << r.scale;
    float    box[6];
    int      matrix = 0;
    unsigned color  = 0;
    ASSERT_EQ(sscanf(lines[1].c_str(), "ShadowProjectTexture(%g, %g, %g, %g, %g, %g, %d, 0x%X", &box[0], &box[1],
                     &box[2], &box[3], &box[4], &box[5], &matrix, &color),
              8);
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(box[i], r.box[i], 1e-3f) << r.scale << " " << i;
    EXPECT_EQ(matrix, 1);
    // 0x80 x 1.5 is 0xC0. The channels 200, 100 and 50 become 130, 65 and 32.5, the last truncated
    // to 0x20.
    EXPECT_EQ(color, 0xC0824120u) << "alpha x 1.5, colour x 0.65";
  }
  // A zero scale or a flat footprint casts nothing.
  lines.clear();
  ShadowRenderModel(model, C44Matrix(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1));
  C44Matrix flat;
  // The 2 x 4 footprint shrinks to 0.0002 x 0.0004, too thin for the texture matrices, while the
  // height keeps its full scale.
  flat.b1 = 0.0001f;
  flat.a0 = 0.0001f;
  ShadowRenderModel(model, flat);
  EXPECT_EQ(lines.size(), 2u) << "only the two entries, no projection";
  HandleClose(model);
}

TEST_F(ShadowTest, AProjectionAllocatesNothingOnceWarm) {
  s_ground = {Quad(1.0f, 2.0f, 4), Quad(3.0f, 4.0f, 0)};
  // Recording is off because the recorder's own copies would allocate during the measured calls.
  Recorder().m_record = false;
  CAaBox box(C3Vector(0.0f), C3Vector(8.0f, 8.0f, 2.0f));
  // The first projection runs before the counters are read, so buffers that grow once and are then
  // reused do not count.
  ShadowProjectTexture(box, nullptr, CImVector(0xFFFFFFFFu), 0.5f);
  uint64_t allocs = 0, frees = 0, allocs2 = 0, frees2 = 0;
  uint32_t locks  = Recorder().m_locks;
  YMemGetCallCounts(&allocs, &frees);
  for (int i = 0; i < 10; ++i)
    ShadowProjectTexture(box, nullptr, CImVector(0xFFFFFFFFu), 0.5f);
  YMemGetCallCounts(&allocs2, &frees2);
  // Ten projections of two batches each: this proves that the calls really drew, since a
  // projection that returned early would allocate nothing either.
  EXPECT_EQ(Recorder().m_locks - locks, 20u);
  EXPECT_EQ(allocs2 - allocs, 0u);
}

}  // namespace
