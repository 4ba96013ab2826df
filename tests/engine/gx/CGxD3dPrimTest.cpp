// Direct3D buffers and drawing: vertex lists built in pieces with halving, the immediate lists,
// the shared index buffer's wrap, no-overwrite and discard locks, batch ranges, and the immediate
// path's interleave, material colour and skinning.
#include "GxD3dTestSupport.h"

#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// Fills positions 0, 1, 2, ... and indices i % vertices, and counts its calls.
struct Filler {
  int fills = 0;
  // Serves as the fill callback of the buffers in these tests, with m_fillArg pointing back to the
  // Filler that Buffer() passed in. The count goes up on every call, even when neither action is
  // set, so it measures refills and not bytes written.
  static void Fill(CGxBufLockRecord* lock, CGxBuf* buf) {
    static_cast<Filler*>(buf->m_fillArg)->fills += 1;
    // Vertices and indices are asked for separately, because one half can go stale while the other
    // stays valid. Writing a half that was not requested would go through a pointer this call did
    // not offer. Positions are stepped by the given stride, since the other members of the format
    // lie between them.
    if (lock->m_vertexAction)
      for (uint32_t i = 0; i < buf->m_numVertices; ++i)
        *reinterpret_cast<C3Vector*>(static_cast<uint8_t*>(lock->m_vertexPtrs[GxVM_Position]) +
                                     (size_t)i * lock->m_vertexStrides[GxVM_Position]) = C3Vector((float)i, 0, 0);
    // The remainder keeps indices inside the buffer: with 300 vertices, index 299 is followed by
    // 0. A buffer with indices therefore needs at least one vertex, or this divides by zero.
    if (lock->m_indexAction)
      for (uint32_t i = 0; i < buf->m_numIndices; ++i)
        lock->m_indexPtr[i] = (uint16_t)(i % buf->m_numVertices);
  }
};

class GxD3dPrimTest : public GxD3dTest {
protected:
  void SetUp() override {
    GxD3dTest::SetUp();
    ASSERT_NE(Create(GxD3dWindowed()), nullptr);
  }
  // Buffers go before the base class tears down its part. The loop takes references because
  // GxBufDestroy wants the address of the pointer.
  void TearDown() override {
    for (CGxBuf*& buf : m_bufs)
      GxBufDestroy(&buf);
    GxD3dTest::TearDown();
  }
  // Remembers the buffer so that TearDown can destroy it; tests must not destroy it themselves.
  // All buffers share m_filler, so its count is the total for the test.
  CGxBuf* Buffer(uint32_t freq, uint32_t format, uint32_t vertices, uint32_t indices) {
    m_bufs.push_back(GxBufCreate(freq, format, vertices, indices, Filler::Fill, &m_filler));
    return m_bufs.back();
  }
  // One full use of a buffer with a single batch. A buffer whose contents were marked New gets its
  // space and its fill callback somewhere within these three calls, which is why tests read
  // positions and statuses after Draw and not before.
  void Draw(CGxBuf* buf, const CGxBatch& batch) {
    GxBufLock(buf);
    GxBufRenderBatches(&batch, 1);
    GxBufUnlock();
  }
  // Gives the vertex capacity of each piece in list order. A missing list and a list without
  // buffers both give an empty result, so the tests cannot tell them apart here.
  std::vector<uint32_t> ListCounts(uint32_t freq, uint32_t format) {
    std::vector<uint32_t> counts;
    if (CGxVertexBufferList_D3d* list = Dev().m_vertexLists[freq][format])
      for (uint32_t i = 0; i < list->m_buffers.Count(); ++i)
        counts.push_back(list->m_buffers[i]->Count());
    return counts;
  }
  CGxBufD3d* D3dBuf(CGxBuf* buf) { return static_cast<CGxBufD3d*>(buf); }

  Filler               m_filler;
  std::vector<CGxBuf*> m_bufs;
};

// A pool of 98304 vertices is split into 65536 and the remaining 32768, the largest piece being
// what 16-bit indices can reach. The small pool gets no buffers of its own, so the draw that
// follows has to fall back on the immediate resources.
TEST_F(GxD3dPrimTest, VertexListsAreBuiltInPiecesOfAtMost65536) {
  GxBufSetPoolSize(GxBWF_Dynamic1, GxVBF_PNT, 98304, 0);
  EXPECT_EQ(ListCounts(GxBWF_Dynamic1, GxVBF_PNT), (std::vector<uint32_t>{65536, 32768}));
  EXPECT_EQ(Dev().m_vertexLists[GxBWF_Dynamic1][GxVBF_PNT]->m_totalCount, 98304u);
  GxBufSetPoolSize(GxBWF_Dynamic2, GxVBF_PNT, 200, 0);
  EXPECT_EQ(ListCounts(GxBWF_Dynamic2, GxVBF_PNT), std::vector<uint32_t>{}) << "256 vertices or fewer: none";
  CGxBuf* small = Buffer(GxBWF_Dynamic2, GxVBF_PNT, 100, 30);
  Draw(small, CGxBatch{GxPrim_Triangles, 30, 0, 0, 99});
  EXPECT_EQ(D3dBuf(small)->m_vbl, Dev().m_immVertexLists[GxVBF_PNT]) << "drawn from the immediate list";
  EXPECT_EQ(D3dBuf(small)->m_ib, Dev().m_immIndexBuffer) << "and the shared index buffer";
  ASSERT_EQ(Journal().draws.size(), 1u);
  EXPECT_EQ(Journal().draws[0].result, D3D_OK) << Journal().draws[0].error;
  D3d9ObjectInfo info;
  ASSERT_TRUE(D3d9GetObjectInfo(Journal().draws[0].vertexBuffer, &info));
  EXPECT_EQ(info.usage, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY);
  // The vertex format bits are position 0x002, normal 0x010 and one texture coordinate set 0x100.
  EXPECT_EQ(info.fvf, 0x112u);
}

TEST_F(GxD3dPrimTest, ADriverLimitHalvesTheBuffers) {
  // The limit is in bytes, and a PNT vertex takes 32: 12 for the position, 12 for the normal and 8
  // for the coordinates. A piece of 65536 vertices is over the limit and its half, 32768, fits, so
  // 98304 vertices need three pieces.
  D3d9GetScript().vertexBufferLimit = 40000 * 32;
  GxBufSetPoolSize(GxBWF_Dynamic1, GxVBF_PNT, 98304, 0);
  EXPECT_EQ(ListCounts(GxBWF_Dynamic1, GxVBF_PNT), (std::vector<uint32_t>{32768, 32768, 32768}));
  // Room for 200 vertices: halving goes down from 65536 past 512 without a fit and then gives up.
  // The empty result also shows that setting the size again replaces the three pieces made before.
  D3d9GetScript().vertexBufferLimit = 200 * 32;
  GxBufSetPoolSize(GxBWF_Dynamic1, GxVBF_PNT, 98304, 0);
  EXPECT_EQ(ListCounts(GxBWF_Dynamic1, GxVBF_PNT), std::vector<uint32_t>{}) << "none above 256 can be made";
}

TEST_F(GxD3dPrimTest, TheSharedIndexBufferWrapMarksEveryUserForRefill) {
  CGxBuf* a = Buffer(GxBWF_Dynamic1, GxVBF_PC, 300, 20000);
  CGxBuf* b = Buffer(GxBWF_Dynamic1, GxVBF_PC, 300, 20000);
  CGxBuf* c = Buffer(GxBWF_Dynamic1, GxVBF_PC, 300, 20000);
  // Both ends of the vertex range are -1, which stands for no range, so the whole buffer is
  // covered.
  CGxBatch batch = {GxPrim_Triangles, 3, 0, (uint32_t)-1, (uint32_t)-1};
  Draw(a, batch);
  Draw(b, batch);
  EXPECT_EQ(a->m_indexPos, 0);
  EXPECT_EQ(b->m_indexPos, 20000);
  EXPECT_EQ(a->m_indexStatus + b->m_indexStatus, 0u);
  Draw(c, batch);   // 40000 + 20000 > 49152: from 0 again
  EXPECT_EQ(c->m_indexPos, 0);
  // The third buffer overwrites indices 0 to 19999, which were a's. The indices of b at 20000 to
  // 39999 are still untouched, yet b is marked too, because later allocations will run over them
  // without looking at their owner.
  EXPECT_EQ(a->m_indexStatus, (uint32_t)GxBufStatus_New);
  EXPECT_EQ(b->m_indexStatus, (uint32_t)GxBufStatus_New);
  EXPECT_EQ(a->m_vertexStatus, (uint32_t)GxBufStatus_Valid) << "the vertices stay";
  int fills = m_filler.fills;
  Draw(a, batch);
  EXPECT_EQ(m_filler.fills, fills + 1);
  // The refill lands behind c, which took 0 to 19999 after the wrap. It needs one callback, as
  // only the index half was stale.
  EXPECT_EQ(a->m_indexPos, 20000);
}

TEST_F(GxD3dPrimTest, NewSpaceIsTakenWithNoOverwriteUntilTheBufferIsFull) {
  GxBufSetPoolSize(GxBWF_Dynamic1, GxVBF_PC, 1000, 3000);
  CGxBuf* a = Buffer(GxBWF_Dynamic1, GxVBF_PC, 600, 3);
  CGxBuf* b = Buffer(GxBWF_Dynamic1, GxVBF_PC, 600, 3);
  CGxBatch batch = {GxPrim_Triangles, 3, 0, 0, 2};
  // Drops the locks made while the pool was set up, so that the list below holds those of the two
  // draws.
  Journal().Clear();
  Draw(a, batch);
  Draw(b, batch);   // 600 + 600 > 1000: the buffer is passed over and comes back discarded
  std::vector<DWORD> flags;
  for (const D3d9LockRecord& lock : Journal().locks)
    if (lock.type == D3DRTYPE_VERTEXBUFFER)
      flags.push_back(lock.flags);
  // 0x1000 is D3DLOCK_NOOVERWRITE, 0x2000 is D3DLOCK_DISCARD and 0x800, in both, is
  // D3DLOCK_NOSYSLOCK. The first buffer takes fresh space behind what the device may still be
  // reading; the second starts over at 0 in discarded memory, which is why the first loses its
  // vertices.
  EXPECT_EQ(flags, (std::vector<DWORD>{0x1800, 0x2800}));
  EXPECT_EQ(b->m_vertexPos, 0);
  EXPECT_EQ(a->m_vertexStatus, (uint32_t)GxBufStatus_New) << "its space was given back";
}

// The batch maximum is the last index used: 10 .. 40 are 31 vertices.
TEST_F(GxD3dPrimTest, ABatchCoversItsInclusiveVertexRange) {
  GxBufSetPoolSize(GxBWF_Dynamic1, GxVBF_PC, 1000, 3000);
  CGxBuf* buf = Buffer(GxBWF_Dynamic1, GxVBF_PC, 50, 3);
  // A local struct is used because its static function converts to a plain callback pointer.
  // Filler::Fill runs first to write the positions, then the three indices are replaced so that
  // they span exactly 10 to 40.
  struct Fill {
    static void Indices(CGxBufLockRecord* lock, CGxBuf* b) {
      Filler::Fill(lock, b);
      if (lock->m_indexAction) {
        lock->m_indexPtr[0] = 10;
        lock->m_indexPtr[1] = 25;
        lock->m_indexPtr[2] = 40;
      }
    }
  };
  // Has to be replaced before the first Draw, which is when the buffer is filled. The fill
  // argument stays the Filler that Filler::Fill expects.
  buf->m_fillCallback = Fill::Indices;
  Journal().Clear();
  Draw(buf, CGxBatch{GxPrim_Triangles, 3, 0, 10, 40});
  Draw(buf, CGxBatch{GxPrim_Triangles, 3, 0, (uint32_t)-1, (uint32_t)-1});
  ASSERT_EQ(Journal().draws.size(), 2u);
  const D3d9DrawRecord& d = Journal().draws[0];
  EXPECT_EQ(d.result, D3D_OK) << d.error;
  EXPECT_EQ(d.minIndex, 10u);
  // 40 - 10 + 1 = 31. Both minIndex and the indices count from baseVertex, so a buffer can move
  // within the shared vertex buffer without its indices being rewritten.
  EXPECT_EQ(d.numVertices, 31u);
  EXPECT_EQ(d.baseVertex, buf->m_vertexPos);
  EXPECT_EQ(d.startIndex, (uint32_t)buf->m_indexPos);
  EXPECT_EQ(Journal().draws[1].numVertices, 50u) << "no range: the whole buffer";
  EXPECT_EQ(Journal().draws[1].result, D3D_OK);
}

class GxD3dImmediateTest : public GxD3dPrimTest {
protected:
  // The bytes of the vertices the last immediate draw read.
  std::vector<uint8_t> DrawnVertices(uint32_t count, uint32_t format) {
    const D3d9DrawRecord& d = Journal().draws.back();
    IDirect3DVertexBuffer9* vb = static_cast<IDirect3DVertexBuffer9*>(const_cast<void*>(d.vertexBuffer));
    uint32_t size = GxVertexSize(format);
    void* p = nullptr;
    // Offsets and sizes are in bytes, so the base vertex is scaled by the vertex size. This lock
    // is journalled like the device's own, which tests that count locks must allow for. The bytes
    // are copied out before Unlock, after which the pointer may no longer be used.
    EXPECT_EQ(vb->Lock(d.baseVertex * size, count * size, &p, D3DLOCK_READONLY), D3D_OK);
    std::vector<uint8_t> out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + (size_t)count * size);
    vb->Unlock();
    return out;
  }
  // Draws one triangle through the immediate path. Null normals or bones are passed with stride 0
  // and count as absent, which decides the vertex format picked for the draw.
  void DrawTriangle(const C3Vector* pos, const C3Vector* normal, const void* bones) {
    static const uint16_t indices[3] = {0, 1, 2};
    GxPrimLockVertexPtrs(3, pos, 12, normal, normal ? 12 : 0, nullptr, 0, bones, bones ? 1 : 0, nullptr, 0, nullptr, 0);
    GxPrimLockIndexPtr(GxPrim_Triangles, 3, indices);
    GxPrimDrawElements();
    GxPrimUnlockIndexPtr();
    GxPrimUnlockVertexPtrs();
  }
};

TEST_F(GxD3dImmediateTest, UnlitVerticesWithoutColoursTakeTheMaterialColour) {
  const C3Vector pos[3] = {C3Vector(0, 0, 0), C3Vector(1, 0, 0), C3Vector(0, 1, 0)};
  const C3Vector normal[3] = {C3Vector(0, 0, 1), C3Vector(0, 0, 1), C3Vector(0, 0, 1)};
  GxRsSet(GxRs_Lighting, 0);
  GxRsSet(GxRs_MatDiffuse, CImVector(0xFFFF0000));
  Journal().Clear();
  DrawTriangle(pos, normal, nullptr);
  ASSERT_EQ(Journal().draws.size(), 1u);
  EXPECT_EQ(Journal().draws[0].result, D3D_OK) << Journal().draws[0].error;
  // 0x52 is position 0x02, normal 0x10 and diffuse colour 0x40. The caller gave no colours, so the
  // device had to add the member itself.
  EXPECT_EQ(Journal().draws[0].fvf, 0x52u) << "drawn as the colour variant of the format";
  std::vector<uint8_t> bytes = DrawnVertices(3, GxVBF_PNC);
  for (uint32_t i = 0; i < 3; ++i) {
    uint32_t color;
    // A PNC vertex has 28 bytes with the colour after the position and normal, at byte 24; for the
    // third vertex that is byte 80.
    memcpy(&color, &bytes[i * 28 + 24], 4);
    EXPECT_EQ(color, 0xFFFF0000u) << i;
  }
  GxRsSet(GxRs_Lighting, 1);
  DrawTriangle(pos, normal, nullptr);
  EXPECT_EQ(Journal().draws.back().fvf, 0x12u) << "lit vertices keep their format";
}

TEST_F(GxD3dImmediateTest, SkinnedVerticesTakeTheirBoneAndIndicesPastTheCountTheLast) {
  const C3Vector pos[3] = {C3Vector(1, 0, 0), C3Vector(1, 0, 0), C3Vector(1, 0, 0)};
  const C3Vector normal[3] = {C3Vector(0, 1, 0), C3Vector(0, 1, 0), C3Vector(0, 1, 0)};
  // Two matrices are set, so index 7 is out of range and has to fall back on matrix 1. The
  // expected x values are 1 + 10, 1 + 20 and again 1 + 20.
  const uint8_t bones[3] = {0, 1, 7};
  C34Matrix matrices[2];
  matrices[0].d0 = 10.0f;
  matrices[1].d0 = 20.0f;
  GxXformSetBones(2, matrices);
  GxVertexShaderSelect(1);
  Journal().Clear();
  DrawTriangle(pos, normal, bones);
  std::vector<uint8_t> bytes = DrawnVertices(3, GxVBF_PN);
  float x[3];
  for (uint32_t i = 0; i < 3; ++i)
    memcpy(&x[i], &bytes[i * 24], 4);
  EXPECT_EQ(x[0], 11.0f);
  EXPECT_EQ(x[1], 21.0f);
  EXPECT_EQ(x[2], 21.0f);
  GxVertexShaderSelect(0);
}

TEST_F(GxD3dImmediateTest, TheTwoVertexInterleaveMatchesTheMemberByMemberLayout) {
  // An odd count makes the pairwise path handle two pairs and then a single vertex, which is where
  // an overrun or a missed vertex would show.
  const uint32_t count = 5;
  C3Vector pos[count], normal[count];
  C2Vector tex[count];
  for (uint32_t i = 0; i < count; ++i) {
    pos[i]    = C3Vector(i, i + 0.5f, -1.0f * i);
    normal[i] = C3Vector(0.25f * i, 1, 2);
    tex[i]    = C2Vector(i / 8.0f, 1 - i / 8.0f);
  }
  // The extra element is a guard: filled with 0xCD, it must come out unchanged after five vertices
  // are written.
  alignas(8) CGxVertexPNT out[count + 1];
  memset(static_cast<void*>(out), 0xCD, sizeof out);
  CGxDeviceD3d::InterleavePNT(count, pos, normal, tex, out);
  for (uint32_t i = 0; i < count; ++i) {
    // Compares bits and not values. The first position has z = -0.0, so even a lost sign would be
    // noticed.
    EXPECT_EQ(memcmp(&out[i].p, &pos[i], 12), 0) << i;
    EXPECT_EQ(memcmp(&out[i].n, &normal[i], 12), 0) << i;
    EXPECT_EQ(memcmp(&out[i].tc, &tex[i], 8), 0) << i;
  }
  uint8_t untouched[sizeof(CGxVertexPNT)];
  memset(untouched, 0xCD, sizeof untouched);
  EXPECT_EQ(memcmp(&out[count], untouched, sizeof untouched), 0) << "nothing past the last vertex";
  // The device takes the same path for PNT pointers with their natural strides.
  static const uint16_t indices[3] = {0, 1, 2};
  Journal().Clear();
  GxPrimLockVertexPtrs(3, pos, 12, normal, 12, nullptr, 0, nullptr, 0, tex, 8, nullptr, 0);
  GxPrimLockIndexPtr(GxPrim_Triangles, 3, indices);
  GxPrimDrawElements();
  GxPrimDrawElements();   // the second draw reuses what the first prepared
  GxPrimUnlockIndexPtr();
  GxPrimUnlockVertexPtrs();
  std::vector<uint8_t> bytes = DrawnVertices(3, GxVBF_PNT);
  EXPECT_EQ(memcmp(bytes.data(), out, 3 * sizeof(CGxVertexPNT)), 0);
  EXPECT_EQ(Journal().draws.size(), 2u);
  // Equal base vertices mean the second draw took no new space. The lock count below confirms that
  // it wrote nothing either.
  EXPECT_EQ(Journal().draws[0].baseVertex, Journal().draws[1].baseVertex);
  uint32_t vertexLocks = 0;
  for (const D3d9LockRecord& lock : Journal().locks)
    vertexLocks += lock.type == D3DRTYPE_VERTEXBUFFER;
  EXPECT_EQ(vertexLocks, 2u) << "one write, one read back by the test";
}

}  // namespace
