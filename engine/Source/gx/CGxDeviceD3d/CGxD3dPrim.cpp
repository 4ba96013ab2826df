// CGxDeviceD3d: buffers and drawing. Vertex lists of pooled dynamic vertex buffers per write
// frequency and format, index buffers, the immediate lists and the shared index buffer; attaching
// buffers to pools, locking their space, filling and drawing them; the immediate path that
// interleaves caller vertex pointers into the immediate lists.
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

#include "gx/GxApi.h"
#include "gx/GxInt.h"
#include "gx/GxLog.h"
#include "Os/OsCpu.h"

#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CImVector;

// Indexed by vertex format, so the order must follow the GxVBF values. Each code must also
// describe the layout that GxVertexFormatSize and GxVertexFormatOffset give, since the vertices
// are written by those.
const DWORD g_gxVertexFormatToFvf[GxVertexBufferFormats_Last] = {0x12, 0x52, 0x112, 0x152, 0x212,
                                                                  0x252, 0x142, 0x42, 0x202};

namespace {

const C3Vector  s_defaultNormal(0.0f, 1.0f, 0.0f);
const CImVector s_defaultColor(0xFFFFFFFFu);
const C2Vector  s_defaultTexCoord(0.0f, 0.0f);

// The stride is in bytes: stride 12 and i = 3 read at byte 36. A stride of 0 returns the base for
// every i, which lets a single default value serve all vertices.
template <class T>
const T* At(const T* base, uint32_t stride, uint32_t i) {
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(base) + (size_t)stride * i);
}

uint32_t Min(uint32_t a, uint32_t b) { return a < b ? a : b; }

// Multiplies the point as a row vector and adds the d row as the translation.
C3Vector Transform(const C34Matrix& m, const C3Vector& p) {
  return C3Vector(p.x * m.a0 + p.y * m.b0 + p.z * m.c0 + m.d0, p.x * m.a1 + p.y * m.b1 + p.z * m.c1 + m.d1,
                  p.x * m.a2 + p.y * m.b2 + p.z * m.c2 + m.d2);
}

// The same product without the d row, because a direction must not be moved. The result is not
// normalised.
C3Vector Rotate(const C34Matrix& m, const C3Vector& n) {
  return C3Vector(n.x * m.a0 + n.y * m.b0 + n.z * m.c0, n.x * m.a1 + n.y * m.b1 + n.z * m.c1,
                  n.x * m.a2 + n.y * m.b2 + n.z * m.c2);
}

}  // namespace

// ---- pooled vertex buffers -----------------------------------------------------------------------
CGxVertexBuffer_D3d::CGxVertexBuffer_D3d(IDirect3DVertexBuffer9* buffer, uint32_t format, uint32_t count)
    : CGxPool(count), m_d3dBuffer(buffer), m_format(format) {}

// The object owns the reference it was constructed with.
CGxVertexBuffer_D3d::~CGxVertexBuffer_D3d() {
  if (m_d3dBuffer)
    m_d3dBuffer->Release();
}

// Positions and amounts count vertices. A negative position appends, and any other rewrites that
// exact place and leaves the counters alone. With m_counters[1] at 300 and an amount of 200, an
// append locks vertices 300 to 499 and leaves the counters at 300 and 500.
int CGxVertexBuffer_D3d::Lock(void** ptr, uint32_t amount, int32_t pos) {
  *ptr = nullptr;
  if (!YASSERTTEXT(amount <= m_size, "numVertices <= m_count"))
    return 0;
  DWORD    flags = D3DLOCK_NOSYSLOCK;
  uint32_t at    = (uint32_t)pos;
  if (pos < 0) {
    if (m_resetMark) {
      m_resetMark = 0;
      at     = 0;
      // Discarding makes the driver hand out fresh memory, so earlier draws can go on reading the
      // old contents while writing starts at 0.
      flags |= D3DLOCK_DISCARD;
    } else {
      if (!YASSERTTEXT(m_counters[1] + amount <= m_size, "m_next + numVertices <= m_count"))
        return 0;
      at     = m_counters[1];
      // Promises Direct3D that vertices already in use are not touched, so it need not wait for
      // earlier draws. This holds because an append begins behind everything written since the
      // last discard.
      flags |= D3DLOCK_NOOVERWRITE;
    }
    m_counters[0] = at;
    m_counters[1] = at + amount;
  }
  uint32_t size = GxVertexFormatSize(m_format);
  if (m_d3dBuffer->Lock(at * size, amount * size, ptr, flags) != D3D_OK) {
    YASSERTTEXT(0, "0");
    *ptr = nullptr;
    return 0;
  }
  return 1;
}

void CGxVertexBuffer_D3d::Unlock() {
  m_d3dBuffer->Unlock();
}

// The list owns its buffers and deletes them, so no CGxBufD3d may still point to one.
CGxVertexBufferList_D3d::~CGxVertexBufferList_D3d() {
  for (uint32_t i = 0; i < m_buffers.Count(); ++i)
    delete m_buffers[i];
  m_buffers.Clear();
}

// Every buffer passed over is given back to the driver at its next use (the discard mark), and
// the buffers that kept their vertices there must refill.
CGxVertexBuffer_D3d* CGxVertexBufferList_D3d::FindSpace(uint32_t count, void** ptr) {
  uint32_t n = m_buffers.Count();
  *ptr = nullptr;
  if (!n)
    return nullptr;
  // Two rounds: a buffer passed over in the first has its discard mark in the second.
  for (uint32_t visit = 0; visit < 2 * n; ++visit) {
    CGxVertexBuffer_D3d* vb = m_buffers[m_current];
    // Space is either left behind the last vertices or comes from a discard of the whole buffer.
    // With 1000 vertices and 900 used, a request for 200 does not fit; once the discard mark is
    // set it does. The buffer returned is locked, and the caller must unlock it.
    if (vb->Count() >= vb->Next() + count || (vb->m_resetMark && vb->Count() >= count))
      return vb->Lock(ptr, count, -1) ? vb : nullptr;
    vb->SetResetMark();
    vb->MarkForRefill(GxBufStatus_New, GxBufStatus_Valid);
    // m_current stays on the buffer that had space, so later requests go on filling it until it is
    // full.
    m_current = (m_current + 1) % n;
  }
  return nullptr;
}

// ---- pooled index buffers ------------------------------------------------------------------------
CGxIndexBuffer_D3d::CGxIndexBuffer_D3d(IDirect3DIndexBuffer9* buffer, uint32_t count)
    : CGxPool(count), m_d3dBuffer(buffer) {}

CGxIndexBuffer_D3d::~CGxIndexBuffer_D3d() {
  // Takes the remaining buffers off the list before the list itself goes.
  m_users.UnlinkAll();
  if (m_d3dBuffer)
    m_d3dBuffer->Release();
}

void CGxIndexBuffer_D3d::MarkUsersForRefill(uint32_t vertexStatus, uint32_t indexStatus) {
  for (CGxBuf* buf = m_users.Head(); buf; buf = m_users.Next(buf))
    buf->SetDirty(vertexStatus, indexStatus);
}

int CGxIndexBuffer_D3d::Lock(void** ptr, uint32_t amount, int32_t pos) {
  *ptr = nullptr;
  if (!YASSERTTEXT(amount <= m_size, "numIndices <= m_count"))
    return 0;
  uint32_t at = (uint32_t)pos;
  if (pos < 0) {
    // At the end the buffer starts again from 0 and overwrites older indices, so every user is
    // marked to write its indices again. With a size of 1000 and 900 used, 200 more restart at 0
    // and leave the counters at 0 and 200. The buffer being locked can be among those marked;
    // BufLock sets its status after the fill.
    if (m_counters[1] + amount > m_size) {
      m_counters[1] = 0;
      MarkUsersForRefill(GxBufStatus_Valid, GxBufStatus_New);
    }
    at            = m_counters[1];
    m_counters[0] = at;
    m_counters[1] = at + amount;
  }
  // Sizes are in bytes, two for each index.
  if (m_d3dBuffer->Lock(at * 2, amount * 2, ptr, 0) != D3D_OK) {
    YASSERTTEXT(0, "0");
    *ptr = nullptr;
    return 0;
  }
  return 1;
}

void CGxIndexBuffer_D3d::Unlock() {
  m_d3dBuffer->Unlock();
}

// ---- CGxBufD3d -----------------------------------------------------------------------------------
CGxBufD3d::CGxBufD3d(uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
                     GXBUFFILLCALLBACK fillCallback, void* fillArg)
    : CGxBuf(writeFreq, format, numVertices, numIndices, fillCallback, fillArg) {}

CGxBufD3d::~CGxBufD3d() {
  // DropPools must have run first, since a buffer still linked to a pool would leave that pool
  // with a pointer to freed memory.
  YASSERTTEXT(m_vb == nullptr, "m_vb == 0");
  YASSERTTEXT(m_ib == nullptr, "m_ib == 0");
}

bool CGxBufD3d::VBLValid() const {
  // All vertices of a buffer must lie in one vertex buffer, so the largest one in the list
  // decides, not the list's total.
  return m_vbl && m_vbl->m_maxCount >= m_numVertices;
}

bool CGxBufD3d::IBValid() const {
  return m_ib && m_ib->Count() >= m_numIndices;
}

void CGxBufD3d::DropPools() {
  // Unlinking needs the pool pointers and so comes before they are cleared. With both states set
  // to new, the next BufLock attaches pools again and has the contents written from the start.
  if (m_vb)
    m_vb->Unlink(this);
  if (m_ib)
    m_ib->UnlinkUser(this);
  m_vbl          = nullptr;
  m_vb           = nullptr;
  m_ib           = nullptr;
  m_vertexStatus = GxBufStatus_New;
  m_indexStatus  = GxBufStatus_New;
}

// ---- making the pools ------------------------------------------------------------------------------
// Halves the size until the driver gives a buffer or the minimum is reached.
CGxVertexBuffer_D3d* CGxDeviceD3d::ICreateVertexBuffer(uint32_t format, uint32_t numVertices) {
  YASSERTTEXT(numVertices > MinD3dBufVertices, "numVertices > MinD3dBufVertices");
  // Direct3D wants software-processing buffers on a device without hardware vertex processing. The
  // dynamic flag is what permits the discard and no-overwrite locks.
  DWORD usage = m_hwVertexProcessing ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING;
  uint32_t count = numVertices;
  IDirect3DVertexBuffer9* vb = nullptr;
  // If 65536 vertices are refused, 32768 are tried, then 16384 and so on. The object is given the
  // count that worked, which can be less than what was asked for; null means that no size did.
  while (count > MinD3dBufVertices && !vb)
    if (m_d3dDevice->CreateVertexBuffer(GxVertexFormatSize(format) * count, usage, g_gxVertexFormatToFvf[format],
                                        D3DPOOL_DEFAULT, &vb, nullptr) != D3D_OK) {
      vb = nullptr;
      count /= 2;
    }
  return vb ? new CGxVertexBuffer_D3d(vb, format, count) : nullptr;
}

CGxIndexBuffer_D3d* CGxDeviceD3d::ICreateIndexBuffer(uint32_t numIndices) {
  YASSERTTEXT(numIndices > MinD3dBufIndices, "numIndices > MinD3dBufIndices");
  DWORD usage = m_hwVertexProcessing ? D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY : D3DUSAGE_DYNAMIC | D3DUSAGE_SOFTWAREPROCESSING;
  // Halves the size on failure in the same way as the vertex buffers.
  uint32_t count = numIndices;
  IDirect3DIndexBuffer9* ib = nullptr;
  while (count > MinD3dBufIndices && !ib)
    if (m_d3dDevice->CreateIndexBuffer(2 * count, usage, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &ib, nullptr) != D3D_OK) {
      ib = nullptr;
      count /= 2;
    }
  return ib ? new CGxIndexBuffer_D3d(ib, count) : nullptr;
}

// Pieces of at most 65536 vertices until 256 or fewer remain, which are not allocated.
void CGxDeviceD3d::IBuildVertexList(uint32_t format, uint32_t numVertices, CGxVertexBufferList_D3d** list) {
  // A list that already has buffers is left as it is, so the call can be repeated without
  // allocating twice.
  if (!numVertices || (*list && (*list)->m_buffers.Count()))
    return;
  if (!*list)
    *list = new CGxVertexBufferList_D3d;
  CGxVertexBufferList_D3d* l = *list;
  uint32_t remaining = numVertices;
  while (remaining > MinD3dBufVertices) {
    // 150000 vertices become buffers of 65536, 65536 and 18928. If the driver gave a smaller
    // buffer, the rest is asked for in the next round, and after a failure the buffers made so far
    // are kept.
    CGxVertexBuffer_D3d* vb = ICreateVertexBuffer(format, Min(remaining, MaxD3dBufVertices));
    if (!vb)
      break;
    *l->m_buffers.New() = vb;
    remaining -= Min(vb->Count(), remaining);
    l->m_totalCount += vb->Count();
    // VBLValid compares a buffer's vertex count with this maximum.
    l->m_maxCount = vb->Count() > l->m_maxCount ? vb->Count() : l->m_maxCount;
  }
}

void CGxDeviceD3d::IBuildPools(uint32_t format, uint32_t numVertices, CGxVertexBufferList_D3d** list,
                               uint32_t numIndices, CGxIndexBuffer_D3d** indexBuffer) {
  IBuildVertexList(format, numVertices, list);
  // The immediate lists of all formats pass the same index buffer pointer, so only the first call
  // makes one.
  if (!*indexBuffer && numIndices)
    *indexBuffer = ICreateIndexBuffer(numIndices);
}

int CGxDeviceD3d::ICreatePools() {
  for (uint32_t format = 0; format < GxVertexBufferFormats_Last; ++format) {
    IBuildPools(format, Gx_MaxVertices, &m_immVertexLists[format], Gx_MaxIndices, &m_immIndexBuffer);
    // The list object can exist without any buffers, so the count is checked as well as the
    // pointer. The immediate pools are what IBufAttach falls back on, and so their absence is a
    // failure.
    if (!m_immVertexLists[format] || !m_immVertexLists[format]->m_buffers.Count() || !m_immIndexBuffer)
      return 0;
    // Rebuilds the dynamic pools from the remembered sizes. A failure here is not reported,
    // because buffers can use the immediate pools instead.
    for (uint32_t freq = GxBWF_Dynamic1; freq <= GxBWF_Dynamic2; ++freq)
      BufSetPoolSize(freq, format, m_poolVertexSize[freq][format], m_poolIndexSize[freq][format]);
  }
  return 1;
}

void CGxDeviceD3d::IDestroyPools() {
  // Buffers attached to these pools must have dropped them already, as IReleaseD3dResources sees
  // to.
  for (uint32_t freq = 0; freq < GxBufWriteFreqs_Last; ++freq)
    for (uint32_t format = 0; format < GxVertexBufferFormats_Last; ++format) {
      delete m_vertexLists[freq][format];
      m_vertexLists[freq][format] = nullptr;
      delete m_indexBuffers[freq][format];
      m_indexBuffers[freq][format] = nullptr;
    }
  for (CGxVertexBufferList_D3d*& list : m_immVertexLists) {
    delete list;
    list = nullptr;
  }
  delete m_immIndexBuffer;
  m_immIndexBuffer  = nullptr;
  // Points into one of the lists deleted above and owns nothing, so it is only cleared.
  m_immVertexBuffer = nullptr;
}

// ---- buffers -----------------------------------------------------------------------------------
CGxBuf* CGxDeviceD3d::BufCreate(uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
                                GXBUFFILLCALLBACK fillCallback, void* fillArg) {
  CGxDevice::BufCreate(writeFreq, format, numVertices, numIndices, fillCallback, fillArg);
  // No pool space is taken yet; the first BufLock does that. The link in m_bufList is how a reset
  // or a new pool size finds the buffer.
  CGxBufD3d* buf = new CGxBufD3d(writeFreq, format, numVertices, numIndices, fillCallback, fillArg);
  m_bufList.Link(buf, STPL_LINK_AFTER, nullptr);
  return buf;
}

// Buffers of write frequencies 1 and 2 take their own pools when those hold them; anything else
// (and frequency 3) draws from the immediate list and the shared index buffer.
void CGxDeviceD3d::IBufAttach(CGxBufD3d* buf) {
  // A buffer that still has fitting pools keeps them, along with its positions and contents.
  if (buf->m_vb && buf->m_ib && buf->VBLValid() && buf->IBValid())
    return;
  if (!YASSERTTEXT(buf->m_writeFreq != GxBWF_Static, "0"))
    return;
  uint32_t freq = buf->m_writeFreq, format = buf->m_vbFormat;
  CGxIndexBuffer_D3d* ib = buf->m_ib;
  if (freq == GxBWF_Dynamic1 || freq == GxBWF_Dynamic2) {
    if (!buf->VBLValid())
      buf->m_vbl = m_vertexLists[freq][format];
    if (!ib)
      ib = m_indexBuffers[freq][format];
  }
  // Reached when the own list is missing or its largest buffer is too small, as well as for
  // frequency 3.
  if (!buf->VBLValid())
    buf->m_vbl = m_immVertexLists[format];
  if (!ib || ib->Count() < buf->m_numIndices)
    ib = m_immIndexBuffer;
  // The old index position means nothing in another buffer, so changing it moves the link and asks
  // for the indices to be written anew.
  if (ib != buf->m_ib) {
    if (buf->m_ib)
      buf->m_ib->UnlinkUser(buf);
    buf->m_ib = ib;
    if (ib)
      ib->LinkUser(buf);
    buf->m_indexStatus = GxBufStatus_New;
  }
  YASSERTTEXT(buf->VBLValid(), "buf->VBLValid()");
  YASSERTTEXT(buf->IBValid(), "buf->IBValid()");
}

void* CGxDeviceD3d::ILockVB(CGxBufD3d* buf) {
  void* ptr = nullptr;
  if (!buf->m_numVertices)
    return nullptr;
  // A refill writes to the place the buffer already has, so its position and link stay.
  if (buf->m_vertexStatus == GxBufStatus_Refill && buf->m_vb) {
    buf->m_vb->Lock(&ptr, buf->m_numVertices, buf->m_vertexPos);
    return ptr;
  }
  if (buf->m_vertexStatus != GxBufStatus_New && buf->m_vertexStatus != GxBufStatus_Refill) {
    YASSERTTEXT(0, "!(\"CGxBufD3d::LockVB(): invalid m_vertexStatus value\")");
    return nullptr;
  }
  // Unlinked before the search, so that FindSpace does not mark this buffer when it passes over
  // its old place.
  if (buf->m_vb)
    buf->m_vb->Unlink(buf);
  buf->m_vb = buf->m_vbl ? buf->m_vbl->FindSpace(buf->m_numVertices, &ptr) : nullptr;
  if (!buf->m_vb)
    return nullptr;
  buf->m_vb->Link(buf);
  // The start of the new space becomes the base vertex that BufRender adds to the indices.
  buf->m_vertexPos = (int32_t)buf->m_vb->Start();
  return ptr;
}

void* CGxDeviceD3d::ILockIB(CGxBufD3d* buf) {
  void* ptr = nullptr;
  if (!buf->m_numIndices || !buf->m_ib)
    return nullptr;
  switch (buf->m_indexStatus) {
    // New contents are appended and get a new position, while a refill below rewrites the old one.
    // If the lock fails, the pointer stays null and the position unchanged.
    case GxBufStatus_New:
      if (buf->m_ib->Lock(&ptr, buf->m_numIndices, -1))
        buf->m_indexPos = (int32_t)buf->m_ib->Start();
      return ptr;
    case GxBufStatus_Refill:
      buf->m_ib->Lock(&ptr, buf->m_numIndices, buf->m_indexPos);
      return ptr;
    default:
      YASSERTTEXT(0, "!(\"CGxBufD3d::LockIB(): invalid m_indexStatus value\")");
      return nullptr;
  }
}

void CGxDeviceD3d::BufLock(CGxBuf* buffer) {
  CGxDevice::BufLock(buffer);
  CGxBufD3d* buf = static_cast<CGxBufD3d*>(buffer);
  if (!m_d3dDevice)
    return;
  IBufAttach(buf);
  uint32_t format = buf->m_vbFormat, size = GxVertexFormatSize(format);
  CGxBufLockRecord lock = {};
  // A status of 0 means that the contents are still good, so the buffer is bound again without a
  // lock or a call to the fill function.
  void* vertices = buf->m_vertexStatus ? ILockVB(buf) : nullptr;
  void* indices  = buf->m_indexStatus ? ILockIB(buf) : nullptr;
  if (vertices) {
    lock.m_vertexAction = GxBufAction_Write;
    for (uint32_t member = 0; member < GxVertexMembers_Last; ++member) {
      // A member the format lacks gets a null pointer. The others point into the first vertex and
      // share the stride of a whole vertex, as the members are interleaved.
      int32_t offset = GxVertexMemberOffset(format, member);
      lock.m_vertexPtrs[member]    = offset >= 0 ? static_cast<uint8_t*>(vertices) + offset : nullptr;
      lock.m_vertexStrides[member] = size;
    }
  }
  if (indices) {
    lock.m_indexAction = GxBufAction_Write;
    lock.m_indexPtr    = static_cast<uint16_t*>(indices);
    lock.m_indexSize   = 2;
  }
  // One call fills both parts; a pointer that is null in the record needs no writing.
  if (lock.m_vertexAction || lock.m_indexAction) {
    if (buf->m_fillCallback)
      buf->m_fillCallback(&lock, buf);
    if (vertices)
      m_perfCountersCur[GxPerf_VertexBytes] += size * buf->m_numVertices;
    if (indices)
      m_perfCountersCur[GxPerf_IndexBytes] += 2 * buf->m_numIndices;
  }
  // Direct3D must not draw from a locked buffer, so both are unlocked before they are bound. A
  // buffer of frequency GxBWF_PerLock keeps its status and is therefore filled again at every
  // lock.
  if (vertices) {
    buf->m_vb->Unlock();
    if (buf->m_writeFreq != GxBWF_PerLock)
      buf->m_vertexStatus = GxBufStatus_Valid;
  }
  if (indices) {
    buf->m_ib->Unlock();
    if (buf->m_writeFreq != GxBWF_PerLock)
      buf->m_indexStatus = GxBufStatus_Valid;
  }
  HRESULT res = m_d3dDevice->SetVertexShader(nullptr);
  YASSERTTEXT(res == D3D_OK, "res == ((HRESULT)0x00000000L)");
  res = m_d3dDevice->SetFVF(g_gxVertexFormatToFvf[format]);
  YASSERTTEXT(res == D3D_OK, "res == ((HRESULT)0x00000000L)");
  // The stream offset stays 0 although many buffers share this vertex buffer, because BufRender
  // passes the position as the base vertex.
  res = m_d3dDevice->SetStreamSource(0, buf->m_vb ? buf->m_vb->m_d3dBuffer : nullptr, 0, size);
  YASSERTTEXT(res == D3D_OK, "res == ((HRESULT)0x00000000L)");
  res = m_d3dDevice->SetIndices(buf->m_ib ? buf->m_ib->m_d3dBuffer : nullptr);
  YASSERTTEXT(res == D3D_OK, "res == ((HRESULT)0x00000000L)");
}

// The batch maximum is the last vertex index used, so a batch covers maximum - minimum + 1
// vertices (as the OpenGL back end hands it to glDrawRangeElements as the inclusive end).
void CGxDeviceD3d::BufRender(const CGxBatch* batches, uint32_t count) {
  CGxDevice::BufRender(batches, count);
  CGxBufD3d* buf = static_cast<CGxBufD3d*>(m_bufLocked);
  // Without pools there is nothing to draw from, though the base class has counted the batches by
  // then.
  if (!m_d3dDevice || !buf || !buf->m_vb || !buf->m_ib)
    return;
  IFlush();
  for (uint32_t i = 0; i < count; ++i) {
    const CGxBatch& batch = batches[i];
    uint32_t prims = GxPrimCount(batch.m_primType, batch.m_count);
    if (!batch.m_count || !prims || batch.m_primType >= GxPrims_Last)
      continue;
    // An index that is negative when read as signed means that no limit was given. With 100
    // vertices and a minimum of 20, a missing maximum covers 80 vertices, and a maximum of 59
    // covers 40.
    uint32_t minIndex    = (int32_t)batch.m_minIndex < 0 ? 0 : batch.m_minIndex;
    uint32_t numVertices = (int32_t)batch.m_maxIndex < 0
                               ? (buf->m_numVertices > minIndex ? buf->m_numVertices - minIndex : 0)
                               : batch.m_maxIndex - minIndex + 1;
    // Direct3D's primitive types start at 1, hence the added 1. The batch start counts from the
    // buffer's own first index, so m_indexPos is added.
    m_d3dDevice->DrawIndexedPrimitive((D3DPRIMITIVETYPE)(batch.m_primType + 1), buf->m_vertexPos, minIndex,
                                      numVertices, batch.m_start + (uint32_t)buf->m_indexPos, prims);
  }
}

void CGxDeviceD3d::BufUnlock() {
  CGxDevice::BufUnlock();
}

void CGxDeviceD3d::BufDestroy(CGxBuf** buffer) {
  CGxDevice::BufDestroy(buffer);
  CGxBufD3d* buf = static_cast<CGxBufD3d*>(*buffer);
  if (!buf)
    return;
  // The pools are dropped first because the destructor asserts that they are gone. If the buffer
  // is still locked, m_bufLocked is cleared so that it does not point to freed memory.
  buf->DropPools();
  m_bufList.Unlink(buf);
  if (m_bufLocked == buf)
    m_bufLocked = nullptr;
  delete buf;
  *buffer = nullptr;
}

int CGxDeviceD3d::BufSetPoolSize(uint32_t writeFreq, uint32_t format, uint32_t vertexSize, uint32_t indexSize) {
  int result = CGxDevice::BufSetPoolSize(writeFreq, format, vertexSize, indexSize);
  if ((writeFreq != GxBWF_Dynamic1 && writeFreq != GxBWF_Dynamic2) || format >= GxVertexBufferFormats_Last)
    return result;
  // Matching buffers let go before the pools are deleted. Those that had used the immediate pools
  // are dropped too, and so can move to the new ones at their next lock.
  for (CGxBuf* buf = m_bufList.Head(); buf; buf = m_bufList.Next(buf))
    if (buf->m_writeFreq == writeFreq && buf->m_vbFormat == format)
      static_cast<CGxBufD3d*>(buf)->DropPools();
  delete m_vertexLists[writeFreq][format];
  m_vertexLists[writeFreq][format] = nullptr;
  delete m_indexBuffers[writeFreq][format];
  m_indexBuffers[writeFreq][format] = nullptr;
  // Without a device the sizes are only remembered, and ICreatePools builds the pools later. The
  // result tells whether the sizes were accepted, not whether the driver gave the memory.
  if (m_d3dDevice)
    IBuildPools(format, vertexSize, &m_vertexLists[writeFreq][format], indexSize, &m_indexBuffers[writeFreq][format]);
  return result;
}

// ---- the immediate path --------------------------------------------------------------------------
void CGxDeviceD3d::PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride,
                                                const C3Vector* normal, uint32_t normalStride, const CImVector* color,
                                                uint32_t colorStride, const void* bone, uint32_t boneStride,
                                                const C2Vector* tex0, uint32_t tex0Stride, const C2Vector* tex1,
                                                uint32_t tex1Stride) {
  CGxDevice::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                          boneStride, tex0, tex0Stride, tex1, tex1Stride);
  // Only the pointers are kept, so the caller's arrays must stay valid until the draw. The cleared
  // flag at the end makes the first draw interleave them, and later draws under the same lock use
  // the result again.
  m_immCount        = count;
  m_immPos          = pos;
  m_immPosStride    = posStride;
  m_immNormal       = normal;
  m_immNormalStride = normalStride;
  m_immColor        = color;
  m_immColorStride  = colorStride;
  m_immBone         = static_cast<const uint8_t*>(bone);
  m_immBoneStride   = boneStride;
  m_immTex0         = tex0;
  m_immTex0Stride   = tex0Stride;
  m_immTex1         = tex1;
  m_immTex1Stride   = tex1Stride;
  m_immVerticesPrepared = 0;
}

void CGxDeviceD3d::PrimLockIndexPtr(uint32_t primType, uint32_t count, const uint16_t* indices) {
  CGxDevice::PrimLockIndexPtr(primType, count, indices);
  m_immPrimType      = primType;
  m_immIndexCount    = count;
  m_immIndices       = indices;
  // A new set of indices under the same vertex lock copies the indices alone; the prepared
  // vertices stay in use.
  m_immIndicesCopied = 0;
}

void CGxDeviceD3d::PrimDrawElements() {
  CGxDevice::PrimDrawElements();
  if (!m_d3dDevice)
    return;
  IFlush();
  if (!m_immVerticesPrepared)
    IPrepareVertices();
  if (!m_immIndicesCopied)
    ICopyIndices();
  uint32_t prims = GxPrimCount(m_immPrimType, m_immIndexCount);
  // Both helpers set their flag only on success, so a draw whose vertices or indices found no
  // space is left out.
  if (!m_immVerticesPrepared || !m_immIndicesCopied || !prims || m_immPrimType >= GxPrims_Last)
    return;
  // The indices still count from 0 of the caller's arrays; Direct3D adds m_immVertexStart to each
  // of them.
  m_d3dDevice->DrawIndexedPrimitive((D3DPRIMITIVETYPE)(m_immPrimType + 1), (INT)m_immVertexStart, 0, m_immCount,
                                    m_immIndexStart, prims);
}

void CGxDeviceD3d::PrimUnlockIndexPtr() {
  CGxDevice::PrimUnlockIndexPtr();
}

void CGxDeviceD3d::PrimUnlockVertexPtrs() {
  CGxDevice::PrimUnlockVertexPtrs();
}

// Two vertices a step in 8-byte moves, the odd last one alone. A vertex is four 8-byte words:
// x y, z nx, ny nz, u v.
void CGxDeviceD3d::InterleavePNT(uint32_t count, const C3Vector* pos, const C3Vector* normal, const C2Vector* tex0,
                                 void* dst) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(pos);
  const uint8_t* n = reinterpret_cast<const uint8_t*>(normal);
  const uint8_t* t = reinterpret_cast<const uint8_t*>(tex0);
  uint8_t*       d = static_cast<uint8_t*>(dst);
  // Copying through memcpy allows sources at any address, which a direct 8-byte read would not.
  auto load64 = [](const uint8_t* a) { uint64_t v; memcpy(&v, a, 8); return v; };
  auto load32 = [](const uint8_t* a) { uint32_t v; memcpy(&v, a, 4); return (uint64_t)v; };
  auto store  = [](uint8_t* a, uint64_t v) { memcpy(a, &v, 8); };
  // Five vertices make two steps and leave one over for the block after the loop.
  uint32_t pairs = count / 2;
  for (uint32_t i = 0; i < pairs; ++i, p += 24, n += 24, t += 16, d += 64) {
    store(d + 0, load64(p));
    // Puts z in the low half and nx in the high half, which in little-endian memory places z
    // first.
    store(d + 8, load32(p + 8) | load32(n) << 32);
    store(d + 16, load64(n + 4));
    store(d + 24, load64(t));
    store(d + 32, load64(p + 12));
    // Joins z of the second position, 20 bytes into the pair, with nx of the second normal at byte
    // 12.
    store(d + 40, load32(p + 20) | load32(n + 12) << 32);
    store(d + 48, load64(n + 16));
    store(d + 56, load64(t + 8));
  }
  // The loop has already moved the pointers past the pairs, so they stand at the last vertex.
  if (count & 1) {
    memcpy(d, p, 12);
    memcpy(d + 12, n, 12);
    memcpy(d + 24, t, 8);
  }
}

// Missing members read one default value; with lighting off and a material colour other than
// white, vertices without colours take the material colour.
void CGxDeviceD3d::IPrepareVertices() {
  uint32_t format = m_vertexBufferFormat;
  // Leaves m_immVerticesPrepared at 0, and PrimDrawElements then draws nothing.
  if (!m_immPos || !m_immCount || format >= GxVertexBufferFormats_Last)
    return;
  const C3Vector*  normal = m_immNormal ? m_immNormal : &s_defaultNormal;
  const CImVector* color  = m_immColor ? m_immColor : &s_defaultColor;
  const C2Vector*  tex0   = m_immTex0 ? m_immTex0 : &s_defaultTexCoord;
  const C2Vector*  tex1   = m_immTex1 ? m_immTex1 : &s_defaultTexCoord;
  // A default is a single value and not an array, so its stride must be 0 for every vertex to read
  // it.
  uint32_t normalStride = m_immNormal ? m_immNormalStride : 0;
  uint32_t colorStride  = m_immColor ? m_immColorStride : 0;
  uint32_t tex0Stride   = m_immTex0 ? m_immTex0Stride : 0;
  uint32_t tex1Stride   = m_immTex1 ? m_immTex1Stride : 0;
  uint32_t diffuse = m_appRenderStates[GxRs_MatDiffuse].m_value.m_u[0];
  // With lighting off Direct3D ignores the material, so its colour has to travel in the vertices:
  // GxVBF_PNT becomes GxVBF_PNCT with the same colour in each. The stored m_vertexBufferFormat is
  // not changed.
  if (m_appRenderStates[GxRs_Lighting].m_value.m_i[0] == 0 && diffuse != 0xFFFFFFFFu && !VertexFormatHasColor(format)) {
    m_immMaterialColor.Set(diffuse);
    color       = &m_immMaterialColor;
    colorStride = 0;
    format      = VertexFormatAddColor(format);
  }
  CGxVertexBufferList_D3d* list = m_immVertexLists[format];
  void* dst = nullptr;
  // The list is taken by the final format, after a colour may have been added. The space comes
  // back locked.
  CGxVertexBuffer_D3d* vb = list ? list->FindSpace(m_immCount, &dst) : nullptr;
  if (!vb)
    return;
  uint32_t size = GxVertexFormatSize(format);
  bool mmx = (m_cpuFeatures & OSCPU_FEATURE_MMX) != 0;
  // The fast copy reads tightly packed arrays, so each stride must be exactly the member's size. A
  // missing normal or texture coordinate has stride 0 here and goes the general way.
  if (mmx && m_vertexShader == 0 && format == GxVBF_PNT && m_immPosStride == 12 && normalStride == 12 &&
      tex0Stride == 8) {
    YASSERTTEXT((((uintptr_t)dst) & 7) == 0, "(((int)dstBuf) & 7) == 0");
    InterleavePNT(m_immCount, m_immPos, normal, tex0, dst);
  } else if (m_vertexShader <= 1) {
    int32_t offNormal = GxVertexFormatOffset(format, GxVM_Normal);
    int32_t offColor  = GxVertexFormatOffset(format, GxVM_Color);
    int32_t offTex0   = GxVertexFormatOffset(format, GxVM_Tex0);
    int32_t offTex1   = GxVertexFormatOffset(format, GxVM_Tex1);
    // Bones apply only when vertex shader 1 is set and both bone indices and matrices are present;
    // otherwise the positions are copied unchanged.
    const C34Matrix* bones = m_vertexShader == 1 && m_immBone && m_bones && m_numBones ? m_bones : nullptr;
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (uint32_t i = 0; i < m_immCount; ++i, d += size) {
      C3Vector p = *At(m_immPos, m_immPosStride, i);
      C3Vector n = *At(normal, normalStride, i);
      if (bones) {
        // A bone index past the bones given takes the last one.
        uint32_t bone = m_immBone[(size_t)m_immBoneStride * i];
        const C34Matrix& m = bones[bone < m_numBones ? bone : m_numBones - 1];
        p = Transform(m, p);
        n = Rotate(m, n);
      }
      memcpy(d, &p, 12);
      // A negative offset means that the format lacks the member. The position needs no such
      // check, as it is written at offset 0 in every format.
      if (offNormal >= 0)
        memcpy(d + offNormal, &n, 12);
      if (offColor >= 0)
        memcpy(d + offColor, At(color, colorStride, i), 4);
      if (offTex0 >= 0)
        memcpy(d + offTex0, At(tex0, tex0Stride, i), 8);
      if (offTex1 >= 0)
        memcpy(d + offTex1, At(tex1, tex1Stride, i), 8);
    }
  } else {
    YASSERTTEXT(0, "0");
  }
  // Unlocked before it is bound, since Direct3D must not draw from a locked buffer.
  vb->Unlock();
  m_d3dDevice->SetFVF(g_gxVertexFormatToFvf[format]);
  m_d3dDevice->SetStreamSource(0, vb->m_d3dBuffer, 0, size);
  m_immVertexBuffer     = vb;
  // FindSpace has just appended here, so the start is that of these vertices.
  m_immVertexStart      = vb->Start();
  m_immVertexFormat     = format;
  m_immVerticesPrepared = 1;
}

void CGxDeviceD3d::ICopyIndices() {
  void* dst = nullptr;
  // The indices are appended to the shared buffer. If that has to start again from 0, the
  // CGxBufD3d objects using it are marked to write theirs again.
  if (!m_immIndexBuffer || !m_immIndices || !m_immIndexCount || !m_immIndexBuffer->Lock(&dst, m_immIndexCount, -1))
    return;
  memcpy(dst, m_immIndices, 2 * (size_t)m_immIndexCount);
  m_immIndexBuffer->Unlock();
  m_d3dDevice->SetIndices(m_immIndexBuffer->m_d3dBuffer);
  m_immIndexStart    = m_immIndexBuffer->Start();
  // Set last, so that a failed lock leaves it at 0 and the draw is skipped.
  m_immIndicesCopied = 1;
}
