// Terrain chunks: the parse of generated records (normals, planes, box and sphere, liquids,
// layers, references), neighbours within and across areas, the reads through the 16 buffers,
// and corrupt records, each a malformed-map report.
#include "WorldClient/MapChunk.h"

#include "MapChunkFixture.h"
#include "WorldClient/MapDoodadDef.h"
#include "WorldClient/MapMem.h"
#include "WorldClient/MapTexture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

using NQuillan::C3Vector;
using MapChunkTest = MapChunkFileTest;

namespace {

// Heights run over 145 points, the 81 outer vertices first and the 64 inner ones after. The sine
// and the uneven i * i % 37 term (0 to 36, so up to 1.8) make neighbouring cells slope
// differently, so a plane built from the wrong vertices does not fit by luck as it would on flat
// ground.
MapGenChunk Hilly(uint32_t row, uint32_t column) {
  MapGenChunk c = MapGenFlatChunk(row, column, 0.0f);
  for (uint32_t i = 0; i < 145; ++i)
    c.heights[i] = 10.0f + 3.0f * std::sin(0.7f * (float)i) + 0.05f * (float)(i * i % 37);
  return c;
}

}  // namespace

// Each triple (a, b, c) has to come out as (-c, -a, b) / 127. The last row shows all three moves
// at once: (10, 90, -20) gives (20, -10, 90) / 127. The fourth row gives (1, 1, 0), whose length
// is above 1, so the loader is expected to scale and not to renormalise.
TEST_F(MapChunkTest, NormalsComeFromTheByteTriples) {
  struct Row {
    int8_t   a, b, c;
    C3Vector normal;
  } rows[] = {
      {0, 127, 0, C3Vector(0.0f, 0.0f, 1.0f)},       {127, 0, 0, C3Vector(0.0f, -1.0f, 0.0f)},
      {0, 0, 127, C3Vector(-1.0f, 0.0f, 0.0f)},      {-127, 0, -127, C3Vector(1.0f, 1.0f, 0.0f)},
      {10, 90, -20, C3Vector(20 / 127.0f, -10 / 127.0f, 90 / 127.0f)},
  };
  MapGenChunk c = MapGenFlatChunk(2, 3, 1.0f);
  // Row k goes to outer vertex (0, k) and inner vertex (1, k).
  for (uint32_t k = 0; k < std::size(rows); ++k)
    for (uint32_t src : {k, 81 + 8 + k}) {
      // The record keeps the two vertex kinds apart, so inner vertex (1, k) is number 81 + 8 + k,
      // with three bytes each. For k = 2 that is vertex 91, bytes 273 to 275.
      c.normals[src * 3 + 0] = rows[k].a;
      c.normals[src * 3 + 1] = rows[k].b;
      c.normals[src * 3 + 2] = rows[k].c;
    }
  OpenAreas(MapGenWriteTable(OneArea(c, 2 * 16 + 3)), {kArea});
  CMapChunk* chunk = LoadNow(kArea, 2, 3);
  ASSERT_TRUE(chunk->bLoaded);
  // In memory the rows are interleaved, 9 outer then 8 inner, 17 to a row. The same inner vertex
  // (1, k) is therefore read at 17 + 9 + k, so k = 2 moves from 91 in the record to 28 here.
  for (uint32_t k = 0; k < std::size(rows); ++k)
    for (uint32_t v : {k, 17 + 9 + k}) {
      EXPECT_FLOAT_EQ(chunk->normals[v].x, rows[k].normal.x) << k << " " << v;
      EXPECT_FLOAT_EQ(chunk->normals[v].y, rows[k].normal.y) << k << " " << v;
      EXPECT_FLOAT_EQ(chunk->normals[v].z, rows[k].normal.z) << k << " " << v;
    }
}

// The rolling ground lets one load check everything derived from the heights: origin, box, sphere,
// vertices and the 256 triangle planes. A flat chunk would give a box of no height and identical
// planes, and would hide mix-ups.
TEST_F(MapChunkTest, GeometryPlanesBoxAndSphere) {
  MapGenChunk c = Hilly(5, 9);
  OpenAreas(MapGenWriteTable(OneArea(c, 5 * 16 + 9)), {kArea});
  CMapChunk* chunk = LoadNow(kArea, 5, 9);
  ASSERT_EQ(CMap::areaTable[kArea]->chunkTable[5 * 16 + 9], chunk);
  // Global chunk (20 * 16 + 5, 30 * 16 + 9): x from the row, y from the column, computed in
  // double and rounded once (in float the product alone loses 4e-4 at this distance).
  EXPECT_FLOAT_EQ(chunk->origin.x, (float)(17066.666f - 325.0 * 33.333332f));
  // Column 489 gives 17066.666 - 16300, about 766.67. The 489.0 literal is a double, so the
  // product is formed in double and the cast is the single rounding to float.
  EXPECT_FLOAT_EQ(chunk->origin.y, (float)(17066.666f - 489.0 * 33.333332f));
  // The first height becomes the origin's z, and the vertices are stored relative to it. Code that
  // wants a world height has to add origin.z back, as the inner vertex check below does.
  EXPECT_FLOAT_EQ(chunk->origin.z, c.heights[0]);
  // The heights in the record are absolute, so their plain minimum and maximum are the box's z
  // range. The start values lie far outside the 7 to 15 that the generated heights cover.
  float lo = 1e9f, hi = -1e9f;
  for (float h : c.heights)
    lo = std::min(lo, h), hi = std::max(hi, h);
  EXPECT_FLOAT_EQ(chunk->bbox.min.z, lo);
  EXPECT_FLOAT_EQ(chunk->bbox.max.z, hi);
  // x and y fall as row and column grow, so the origin is the box's maximum corner and the far
  // side lies one chunk width, 33.333332, below it.
  EXPECT_FLOAT_EQ(chunk->bbox.max.x, chunk->origin.x);
  EXPECT_NEAR(chunk->bbox.min.x, chunk->origin.x - 33.333332f, 1e-3f);
  EXPECT_NEAR(chunk->bbox.min.y, chunk->origin.y - 33.333332f, 1e-3f);
  C3Vector centre = (chunk->bbox.min + chunk->bbox.max) * 0.5f;
  EXPECT_NEAR((chunk->sphereCenter - centre).Mag(), 0.0f, 1e-3f);
  // The sphere is the one around the whole box: its centre is the box's centre and its radius
  // reaches from there to a corner.
  EXPECT_NEAR(chunk->sphereRadius, (chunk->bbox.max - centre).Mag(), 1e-3f);
  // Inner vertex (3, 4) is the middle of its cell, at its height.
  const C3Vector& inner = chunk->vertices[3 * 17 + 9 + 4];
  // Row 3 plus half a cell is 3.5 cells of 4.1666665, about -14.58 in x. Column 4 plus half gives
  // -18.75 in y. Both are offsets from the origin, not world positions.
  EXPECT_NEAR(inner.x, -3.5f * 4.1666665f, 1e-3f);
  EXPECT_NEAR(inner.y, -4.5f * 4.1666665f, 1e-3f);
  EXPECT_NEAR(inner.z + chunk->origin.z, c.heights[81 + 3 * 8 + 4], 1e-4f);
  // Every plane holds its triangle and points up.
  for (uint32_t cell = 0; cell < 64; ++cell) {
    // b is the cell's first corner in the 17-wide layout and ctr the inner vertex in its middle.
    // Cell 10 is row 1, column 2, so b is 19 and ctr is 28.
    uint32_t b = (cell / 8) * 17 + cell % 8, ctr = b + 9;
    // Each cell is a fan of four triangles that share the centre, and each pair is the outer edge
    // of one. The order matters, because plane cell * 4 + t must belong to triangle t.
    uint32_t tris[4][2] = {{b, b + 17}, {b + 1, b}, {b + 17, b + 18}, {b + 18, b + 1}};
    for (uint32_t t = 0; t < 4; ++t) {
      const NQuillan::C4Plane& p = chunk->planes[cell * 4 + t];
      EXPECT_NEAR(p.normal.Mag(), 1.0f, 1e-5f);
      EXPECT_GT(p.normal.z, 0.0f);
      // Three points fix a plane, so testing all three corners shows that it is the right one. The
      // vertices are relative to the chunk's origin, and the planes have to be in that same space
      // for the distance to be zero.
      for (uint32_t v : {ctr, tris[t][0], tris[t][1]})
        EXPECT_NEAR(p.Distance(chunk->vertices[v]), 0.0f, 2e-3f) << cell << " " << t;
    }
  }
}

TEST_F(MapChunkTest, ABareChunkParsesLinksAndHasNoTextures) {
  MapGenChunk c = MapGenFlatChunk(0, 0, 2.0f);
  c.holes = 0x0021, c.areaId = 1234;
  c.flags = 0x2;   // kept as flag 0x100
  // The dominant entries are 16 bits wide in the record and are read back as bytes, low byte
  // first. Entry 3 therefore lands in bytes 6 and 7, as 0xEF and then 0xBE.
  c.dominant[3] = 0xBEEF, c.noClutter[7] = 0x81;
  OpenAreas(MapGenWriteTable(OneArea(c, 0)), {kArea});
  CMapChunk* chunk = LoadNow(kArea, 0, 0);
  ASSERT_TRUE(chunk->bLoaded);
  EXPECT_EQ(chunk->nLayers, 0u);
  EXPECT_EQ(chunk->shadowGxTexture, nullptr);
  EXPECT_EQ(chunk->shaderGxTexture, nullptr);
  EXPECT_EQ(chunk->shadowTexture, nullptr);
  for (CChunkLiquid* l : chunk->liquids)
    EXPECT_EQ(l, nullptr);
  EXPECT_EQ(chunk->holeMask, 0x0021);
  EXPECT_EQ(chunk->areaId, 1234u);
  // The comparison covers the whole word, so any further flag bit set by the load fails here too.
  EXPECT_EQ(chunk->flags, 0x100 | 0x001);
  EXPECT_EQ(chunk->dominantLayers[6], 0xEF);
  EXPECT_EQ(chunk->dominantLayers[7], 0xBE);
  EXPECT_EQ(chunk->noClutter[7], 0x81);
  EXPECT_EQ(chunk->lod, -1);
  EXPECT_EQ(chunk->cachedLod, -1);
  // The chunk's random sequence is seeded from its global position, row in the upper 16 bits and
  // column in the lower. Area row 20 and column 30 give 20 * 16 = 320 and 30 * 16 = 480. Equal
  // first numbers show that the seed was the same.
  NQuillan::CRandom seeded(320 * 65536 + 480);
  EXPECT_EQ(chunk->rnd.Next(), seeded.Next());
  for (uint32_t w : chunk->shadowBits)
    EXPECT_EQ(w, 0u);
}

TEST_F(MapChunkTest, LiquidSlotsFollowTheFlagBits) {
  MapGenChunk c = MapGenFlatChunk(1, 1, 0.0f);
  c.liquids[1] = MapGenLiquid(-1.5f, 2.5f, 0x01);
  // The block starts with 8 bytes, followed by 81 vertices of 8 bytes, then one byte for each
  // tile. Tile 5 is byte 8 + 648 + 5 = 661.
  c.liquids[1][8 + 81 * 8 + 5] = 0x0F;   // one tile without liquid
  OpenAreas(MapGenWriteTable(OneArea(c, 17)), {kArea});
  CMapChunk* chunk = LoadNow(kArea, 1, 1);
  ASSERT_TRUE(chunk->bLoaded);
  EXPECT_EQ(chunk->liquids[0], nullptr);
  ASSERT_NE(chunk->liquids[1], nullptr);
  EXPECT_EQ(chunk->liquids[2], nullptr);
  EXPECT_EQ(chunk->liquids[3], nullptr);
  CChunkLiquid* liquid = chunk->liquids[1];
  EXPECT_EQ(liquid->chunk, chunk);
  EXPECT_FLOAT_EQ(liquid->minLevel, -1.5f);
  EXPECT_FLOAT_EQ(liquid->maxLevel, 2.5f);
  // Vertex 80 is the last of the 81, so its height also shows that the vertex array was read to
  // its end.
  EXPECT_FLOAT_EQ(liquid->verts[80].height, 2.5f);
  EXPECT_EQ(liquid->tiles[4], 0x01);
  EXPECT_EQ(liquid->tiles[5], 0x0F);
  EXPECT_EQ(liquid->nFlows, 0u);
  // The same record again without the liquid frees it.
  MapGenChunk dry = MapGenFlatChunk(1, 1, 0.0f);
  MapGenTable t   = OneArea(dry, 17);
  MapGenFile  f   = MapGenWriteTable(t);
  std::string at  = "area." + std::to_string(kArea) + ".chunk.17";
  // The generator notes where each piece starts and ends, so the slice is exactly one chunk
  // record. It goes straight to Parse without a file read.
  MapGenBytes record(f.bytes.begin() + f.at.at(at), f.bytes.begin() + f.at.at(at + ".end"));
  // The chunk is marked as not loaded before its second parse, as it would be before a first one.
  chunk->bLoaded = 0;
  ASSERT_TRUE(chunk->Parse(record.data(), (uint32_t)record.size()));
  for (CChunkLiquid* l : chunk->liquids)
    EXPECT_EQ(l, nullptr);
  // Empty slots alone would also be seen if the liquid had just been dropped. The empty list shows
  // that it was freed.
  EXPECT_EQ(MapMemChunkLiquidList().Head(), nullptr);
}

TEST_F(MapChunkTest, SoundEmittersReachTheHandlers) {
  // The callbacks are lambdas without captures, as plain function pointers require, so they can
  // reach these vectors only because they are static. Static data outlives one run of the test,
  // hence the clearing.
  static std::vector<CMapSoundEmitter> s_created;
  static std::vector<uintptr_t>        s_freed;
  s_created.clear(), s_freed.clear();
  MapGenChunk c = MapGenFlatChunk(0, 1, 0.0f);
  MapGenBytes e(52);
  // Byte i holds i + 1, so each value read tells which offset it came from. The word at 0x1C is
  // made of 1D 1E 1F 20 and reads as 0x201F1E1D.
  for (uint32_t i = 0; i < 52; ++i)
    e[i] = (uint8_t)(i + 1);
  c.emitters = {e, e};
  OpenAreas(MapGenWriteTable(OneArea(c, 1)), {kArea});
  // Unregistered: nothing is read.
  CMapChunk* chunk = LoadNow(kArea, 0, 1);
  EXPECT_EQ(chunk->soundEmitterList.Head(), nullptr);
  FreeChunk(chunk);
  // The chunk has just been freed, so the fixture's list must not keep its pointer.
  m_chunks.clear();
  CWorld::SetSoundEmitterCallbacks(
      [](CMapSoundEmitter* em) {
        // The copy is taken before the handler overwrites first, so the checks below still see the
        // word from the record. The handle put in its place needs more than 32 bits, so storing it
        // in a narrower field would show when it is handed back.
        s_created.push_back(*em);
        em->first = (uintptr_t)0x1234567890ull;
      },
      [](uintptr_t first) { s_freed.push_back(first); });
  chunk = LoadNow(kArea, 0, 1);
  ASSERT_EQ(s_created.size(), 2u);
  const CMapSoundEmitter& r = s_created[0];
  EXPECT_EQ(r.first, 0x04030201u);
  EXPECT_EQ(r.values[6], 0x201F1E1Du);                // the 8th word
  EXPECT_EQ(r.values[7], 0x2221u);                    // 0x20
  EXPECT_EQ(r.values[10], 0x2A29u);                   // 0x28
  EXPECT_EQ(r.values[13], 0x302Fu);                   // 0x2E
  EXPECT_EQ(r.values[14], 0x27u);                     // the byte at 0x26
  EXPECT_EQ(r.values[15], 0x28u);
  EXPECT_EQ(r.values[17], 0x3433u);                   // 0x32
  FreeChunk(chunk);
  m_chunks.clear();
  // Both emitters come from the same bytes, so two entries mean that each was released once with
  // the handle its creation returned.
  EXPECT_EQ(s_freed, (std::vector<uintptr_t>{0x1234567890ull, 0x1234567890ull}));
}

TEST_F(MapChunkTest, AFifthLayerIsReportedAndNeverStored) {
  MapGenChunk c = MapGenFlatChunk(0, 2, 0.0f);
  // The effect ids 40 to 44 tell the layers apart, so the checks below can see that the first four
  // were kept, in order.
  for (uint32_t i = 0; i < 5; ++i)
    c.layers.push_back(MapGenLayer{0, 0, 40 + i, {}});
  OpenAreas(MapGenWriteTable(OneArea(c, 2)), {kArea});
  ContinuingReports reports;
  CMapChunk* chunk = LoadNow(kArea, 0, 2);
  // The count is a fatal check because the next line reads the first report.
  ASSERT_EQ(reports.Count(YERR_ASSERTION), 1u);
  EXPECT_EQ(reports.Reports()[0].text, "nLayers <= 4");
  EXPECT_EQ(chunk->nLayers, 4u);
  for (uint32_t i = 0; i < 4; ++i) {
    ASSERT_NE(chunk->layers[i], nullptr);
    EXPECT_EQ(chunk->layers[i]->effectId, 40 + i);
    EXPECT_EQ(chunk->layers[i]->texture, CMap::areaTable[kArea]->texIdTable[0]);
    EXPECT_EQ(chunk->layers[i]->gxTexture, nullptr);   // no alpha map
  }
}

TEST_F(MapChunkTest, AWrongColumnStopsTheProgram) {
  MapGenChunk c = MapGenFlatChunk(3, 4, 0.0f);
  // The chunk sits in the table at row 3, column 4, but its own header claims column 5. The loader
  // is expected to compare the two.
  c.indexX      = 5;
  OpenAreas(MapGenWriteTable(OneArea(c, 3 * 16 + 4)), {kArea});
  // In this style the child process runs the test program anew instead of going on from a bare
  // fork, which is unreliable when other threads are running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The expected text is a regular expression, so the parentheses of the cast are escaped.
  EXPECT_DEATH(LoadNow(kArea, 3, 4), "mChunk->indexX == \\(uint32\\)aIndex.x");
  GTEST_FLAG_SET(death_test_style, "fast");
}

TEST_F(MapChunkTest, NeighboursWithinAndAcrossAreasAndAtTheMapEdge) {
  MapGenTable t;
  t.doodadNames = {"World\\Tree.mdl"};
  t.mapObjNames = {"World\\House.qmo"};
  // Areas (0, 62) and (0, 63): the map's top edge and its last column.
  for (uint32_t a : {62u, 63u}) {
    t.areas[a].textures = {"Tileset\\A.pxp"};
    for (uint32_t c : {0u, 14u, 15u, 16u + 15u})
      t.areas[a].chunks[c] = MapGenFlatChunk(c / 16, c % 16, 0.0f);
  }
  OpenAreas(MapGenWriteTable(t), {62, 63});
  // The load order is part of the test. left goes in before right exists, so its link can be
  // filled only when right loads. A loading chunk must therefore set its neighbours' pointers as
  // well as its own.
  CMapChunk* left  = LoadNow(62, 0, 15);
  CMapChunk* right = LoadNow(63, 0, 0);
  CMapChunk* last  = LoadNow(63, 0, 15);
  CMapChunk* below = LoadNow(63, 1, 15);
  CMapChunk* prev  = LoadNow(63, 0, 14);
  EXPECT_EQ(left->neighbours[CMapChunk::Neighbour_ColumnOn], right);
  EXPECT_EQ(right->neighbours[CMapChunk::Neighbour_ColumnBack], left);
  // Area 63, column 15 is global column 63 * 16 + 15 = 1023, the last one, and row 0 has nothing
  // before it. Both lookups have to stop at the edge and not wrap to another row or area.
  EXPECT_EQ(last->neighbours[CMapChunk::Neighbour_ColumnOn], nullptr);
  EXPECT_EQ(last->neighbours[CMapChunk::Neighbour_RowBack], nullptr);
  EXPECT_EQ(last->neighbours[CMapChunk::Neighbour_RowOn], below);
  EXPECT_EQ(last->neighbours[CMapChunk::Neighbour_ColumnBack], prev);
  EXPECT_EQ(below->neighbours[CMapChunk::Neighbour_RowBack], last);
  EXPECT_EQ(prev->neighbours[CMapChunk::Neighbour_ColumnOn], last);
  // A freed chunk leaves no neighbour pointing at it.
  MapChunkReleaseContents(last);
  EXPECT_EQ(below->neighbours[CMapChunk::Neighbour_RowBack], nullptr);
  EXPECT_EQ(prev->neighbours[CMapChunk::Neighbour_ColumnOn], nullptr);
}

// A vertex on a border is built by both chunks; both must place it on the same bits, or the
// ground shows the sky through one-pixel cracks. Blocks of 2 x 2 chunks: within an area far from
// the centre, across four areas at the map's centre (where x and y change sign) and at a corner.
TEST_F(MapChunkTest, NeighboursPlaceTheirSharedBorderVerticesOnTheSameBits) {
  struct Block {
    uint32_t row, column;   // global chunk of the block's first corner
  } const blocks[] = {{20 * 16 + 5, 30 * 16 + 9}, {31 * 16 + 15, 31 * 16 + 15}, {63 * 16 + 14, 0}};
  for (const Block& b : blocks) {
    MapGenTable           t;
    std::vector<uint32_t> areas;
    for (uint32_t r = b.row; r < b.row + 2; ++r)
      for (uint32_t c = b.column; c < b.column + 2; ++c) {
        uint32_t area = (r / 16) * 64 + c / 16;
        // Indexing areas below creates the entry, so this test has to come first. It keeps an area
        // that holds several of the four chunks from being listed twice.
        if (!t.areas.count(area))
          areas.push_back(area);
        t.areas[area].textures = {"Tileset\\A.pxp"};
        t.areas[area].chunks[(r % 16) * 16 + c % 16] = MapGenFlatChunk(r % 16, c % 16, 7.3f);
      }
    // A fatal failure inside a helper ends just the helper. This wrapper ends the test too, before
    // chunks are loaded from areas that did not open.
    ASSERT_NO_FATAL_FAILURE(OpenAreas(MapGenWriteTable(t), areas));
    CMapChunk* chunks[2][2];
    for (uint32_t i = 0; i < 4; ++i) {
      uint32_t r = b.row + i / 2, c = b.column + i % 2;
      chunks[i / 2][i % 2] = LoadNow((r / 16) * 64 + c / 16, r % 16, c % 16);
    }
    // The sum is done in float on purpose: rounding in the origin and in the offset both count
    // towards the final position, and the two chunks have to agree after it.
    auto world = [](const CMapChunk* chunk, uint32_t v) { return chunk->origin + chunk->vertices[v]; };
    for (uint32_t k = 0; k < 2; ++k)
      for (uint32_t j = 0; j < 9; ++j) {
        // Last row of the upper chunk against the first of the one below; last column against
        // the first of the one beside.
        C3Vector up = world(chunks[0][k], 8 * 17 + j), down = world(chunks[1][k], j);
        C3Vector left = world(chunks[k][0], j * 17 + 8), right = world(chunks[k][1], j * 17);
        // Plain equality is used because EXPECT_FLOAT_EQ accepts values a few steps apart, which
        // is the very difference that opens a crack.
        EXPECT_TRUE(up.x == down.x && up.y == down.y && up.z == down.z) << b.row << " " << b.column << " row " << j;
        EXPECT_TRUE(left.x == right.x && left.y == right.y && left.z == right.z)
            << b.row << " " << b.column << " column " << j;
      }
    FreeAll();
  }
}

TEST_F(MapChunkTest, TheSeventeenthReadWaitsForABuffer) {
  MapGenTable t;
  t.doodadNames = {"World\\Tree.mdl"};
  t.mapObjNames = {"World\\House.qmo"};
  t.areas[kArea].textures = {"Tileset\\A.pxp"};
  for (uint32_t c = 0; c < 17; ++c)
    t.areas[kArea].chunks[c] = MapGenFlatChunk(c / 16, c % 16, (float)c);
  OpenAreas(MapGenWriteTable(t), {kArea});
  // While reads are held none can finish, so the first 16 requests keep their buffers and the last
  // one has to queue.
  s_hold = true;
  for (uint32_t c = 0; c < 17; ++c) {
    CMapChunk* chunk = NewChunk(kArea, c / 16, c % 16);
    chunk->Load(&CMap::areaTable[kArea]->chunkInfo[c]);
  }
  CAsyncObject* last = m_chunks[16]->asyncObject;
  ASSERT_NE(last, nullptr);
  // The request exists without a buffer, so a missing buffer means waiting and not failure.
  EXPECT_EQ(last->buffer, nullptr);
  EXPECT_EQ(CMap::areaTable[kArea]->chunkInfo[16].asyncObject, last);
  s_hold = false;
  bool first = false;
  // The loop leaves right after the poll that finished a first chunk, with no further poll in
  // between. The state checked next is exactly the one that poll left behind.
  for (int i = 0; i < 5000 && !first; ++i) {
    AsyncFileReadPoll(nullptr, nullptr);
    for (uint32_t c = 0; c < 16; ++c)
      first |= CMap::areaTable[kArea]->chunkTable[c] != nullptr;
    if (!first)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(first);
  EXPECT_EQ(last->buffer, nullptr);
  // The freed buffer is handed on by the following poll, not by the one that completed the read.
  AsyncFileReadPoll(nullptr, nullptr);
  EXPECT_NE(last->buffer, nullptr);
  for (int i = 0; i < 5000 && !CMap::areaTable[kArea]->chunkTable[16]; ++i) {
    AsyncFileReadPoll(nullptr, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (uint32_t c = 0; c < 17; ++c) {
    ASSERT_EQ(CMap::areaTable[kArea]->chunkTable[c], m_chunks[c]) << c;
    EXPECT_EQ(m_chunks[c]->asyncObject, nullptr);
    // Chunk c was generated at height c, so a buffer reused too early would show as another
    // chunk's height.
    EXPECT_FLOAT_EQ(m_chunks[c]->origin.z, (float)c);   // each its own bytes
  }
}

TEST_F(MapChunkTest, TwoChunksNamingOnePlacementShareItsDefinition) {
  MapGenTable t = OneArea(MapGenFlatChunk(0, 0, 0.0f), 0);
  t.areas[kArea].chunks[0].doodadRefs = {0};
  t.areas[kArea].chunks[1]            = MapGenFlatChunk(0, 1, 0.0f);
  t.areas[kArea].chunks[1].doodadRefs = {0};
  // Scale is stored in steps of 1/1024, so 2048 is the 2.0 expected below.
  t.areas[kArea].doodads[0].scale     = 2048;
  t.areas[kArea].doodads[0].rot[1]    = 90.0f;
  OpenAreas(MapGenWriteTable(t), {kArea});
  CMapChunk* a = LoadNow(kArea, 0, 0);
  CMapChunk* b = LoadNow(kArea, 0, 1);
  CMapDoodadDef* def = MapFindDoodadDef(7, 0);
  ASSERT_NE(def, nullptr);
  // The second chunk finds the definition by its id and adds a reference instead of making
  // another, so both link lists lead to the same object.
  EXPECT_EQ(def->refCount, 2u);
  EXPECT_EQ(a->doodadDefLinkList.Head()->owner, def);
  EXPECT_EQ(b->doodadDefLinkList.Head()->owner, def);
  EXPECT_EQ(def->flags & CMapDoodadDef::Flag_LitOutdoors, CMapDoodadDef::Flag_LitOutdoors);
  EXPECT_FLOAT_EQ(def->lightFactor, 1.0f);
  EXPECT_FLOAT_EQ(def->scale, 2.0f);
  EXPECT_STREQ(def->modelName, "World\\Tree.mdl");
  EXPECT_NEAR(def->position.x, 6500.0f, 1e-2f);
  EXPECT_NEAR(def->position.y, 300.0f, 1e-2f);
  EXPECT_FLOAT_EQ(def->position.z, 5.0f);
  // Rotated by 90 + 180 degrees about z and scaled by 2: x goes to -y, doubled.
  C3Vector p = C3Vector(1.0f, 0.0f, 0.0f) * def->mat;
  // A turn of 270 degrees takes (1, 0) to (0, -1), and the scale doubles it to (0, -2). The
  // position is subtracted to leave just the turn and the scale.
  EXPECT_NEAR(p.x - def->position.x, 0.0f, 1e-3f);
  EXPECT_NEAR(p.y - def->position.y, -2.0f, 1e-3f);
}

TEST_F(MapChunkTest, CorruptRecordsAreMalformedMapReports) {
  struct Row {
    const char* name;
    // describe changes the chunk before the file is written, so the file is consistent but refers
    // to something absent. damage patches bytes afterwards, for values the written layout
    // contradicts. Either may be null.
    void (*describe)(MapGenChunk&);
    void (*damage)(MapGenFile&, const std::string& chunk, const std::string& mcin);
    bool        async;
    // The length to which the read is cut, used by the row that loads asynchronously; 0 leaves the
    // read whole.
    uint32_t    cutTo;
  } rows[] = {
      {"a record under 1164 bytes", nullptr, [](MapGenFile& f, const std::string&, const std::string& m) {
         f.Set32(m + ".size", 1100);
       }, false, 0},
      {"nLayers 100", nullptr, [](MapGenFile& f, const std::string& c, const std::string&) { f.Set32(c + "nLayers", 100); },
       false, 0},
      {"an MCRF index past the placements", [](MapGenChunk& c) { c.doodadRefs = {1}; }, nullptr, false, 0},
      {"an MCRF map object index past the placements", [](MapGenChunk& c) { c.mapObjRefs = {0}; }, nullptr, false, 0},
      {"a name index past the names", [](MapGenChunk& c) { c.doodadRefs = {0}; },
       [](MapGenFile& f, const std::string&, const std::string&) {
         // The placement's name index: the first word of the 'MDDF' data.
         uint32_t at = f.at.at("area." + std::to_string(kArea) + ".MDDF.size") + 4;
         uint32_t v  = 9;
         std::memcpy(&f.bytes[at], &v, 4);
       }, false, 0},
      {"an alpha offset past its block",
       [](MapGenChunk& c) { c.layers.push_back(MapGenLayer{0, 0x100, 0, MapGenBytes(2048, 0x11)}); },
       [](MapGenFile& f, const std::string& c, const std::string&) {
         // Past the 8 bytes of tag and size, the third word of the first layer is its alpha
         // offset. Moving it from the start to 1 makes the 2048 bytes end one byte past their
         // block.
         uint32_t at = f.at.at(c + "MCLY.tag") + 8 + 8;
         uint32_t v  = 1;
         std::memcpy(&f.bytes[at], &v, 4);
       }, false, 0},
      {"shadow size 100 with flag bit 0", [](MapGenChunk& c) { c.shadow = MapGenBytes(512, 0); },
       [](MapGenFile& f, const std::string& c, const std::string&) { f.Set32(c + "shadowSize", 100); }, false, 0},
      {"a liquid block past the record", nullptr,
       [](MapGenFile& f, const std::string& c, const std::string&) { f.Set32(c + "flags", 0x3C); }, false, 0},
      {"emitters past the record", nullptr,
       [](MapGenFile& f, const std::string& c, const std::string&) { f.Set32(c + "nSoundEmitters", 300); }, false, 0},
      {"a texture index past the count", [](MapGenChunk& c) { c.layers.push_back(MapGenLayer{1, 0, 0, {}}); }, nullptr,
       false, 0},
      {"a short read", nullptr, nullptr, true, 600},
  };
  // Emitters are skipped while no handler is registered, so without these the row with 300
  // emitters would not reach its bounds check.
  CWorld::SetSoundEmitterCallbacks([](CMapSoundEmitter*) {}, [](uintptr_t) {});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    MapGenChunk c = MapGenFlatChunk(0, 0, 0.0f);
    if (row.describe)
      row.describe(c);
    MapGenFile  f     = MapGenWriteTable(OneArea(c, 0));
    std::string chunk = "area." + std::to_string(kArea) + ".chunk.0.";
    if (row.damage)
      row.damage(f, chunk, "area." + std::to_string(kArea) + ".MCIN.0");
    OpenAreas(f, {kArea});
    ContinuingReports reports;
    CMapChunk* ch = NewChunk(kArea, 0, 0);
    s_cutTo = row.cutTo;
    // The short read goes through the asynchronous path, the others through the synchronous one.
    // The switch goes back to 0 right after Load, before anything is polled.
    g_mapLoadSynchronous = row.async ? 0 : 1;
    ch->Load(&CMap::areaTable[kArea]->chunkInfo[0]);
    g_mapLoadSynchronous = 0;
    for (int i = 0; i < 5000 && ch->asyncObject; ++i) {
      AsyncFileReadPoll(nullptr, nullptr);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    s_cutTo = 0;
    ASSERT_EQ(reports.Count(YERR_ASSERTION), 1u);
    EXPECT_NE(reports.Reports()[0].text.find("Malformed map file"), std::string::npos) << reports.Reports()[0].text;
    EXPECT_NE(reports.Reports()[0].text.find("chunk 0"), std::string::npos) << reports.Reports()[0].text;
    EXPECT_EQ(CMap::areaTable[kArea]->chunkTable[0], nullptr);
    EXPECT_EQ(ch->bLoaded, 0u);
    EXPECT_EQ(ch->nLayers, 0u);
    // A record may fail after some of its references were resolved, so a refused chunk must leave
    // no definition behind, just as it must not enter the chunk table.
    EXPECT_EQ(MapDoodadDefList().Head(), nullptr);
  }
}
