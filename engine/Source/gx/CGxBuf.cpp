// CGxBuf: vertex layouts, primitive counting, buffers and pools.
#include "gx/CGxBuf.h"

#include "YErr.h"

#include <cstddef>

namespace {

// Computes vertex layouts and primitive counts from constant tables, and keeps the size and status
// bookkeeping of buffers and the pools that link them. The tables are indexed directly by the enum
// values in CGxBuf.h, so their rows must stay in enum order. A buffer starts with both parts New
// and no position; SetSize returns both parts to New, while SetDirty downgrades only parts that
// are Valid. A pool passes a status change to its linked buffers through MarkForRefill.
constexpr uint32_t s_vertexSize[GxVertexBufferFormats_Last] = {
    sizeof(CGxVertexPN),     sizeof(CGxVertexPNC),     sizeof(CGxVertexPNT),
    sizeof(CGxVertexPNCT),   sizeof(CGxVertexPNT0T1),  sizeof(CGxVertexPNCT0T1),
    sizeof(CGxVertexPCT),    sizeof(CGxVertexPC),      sizeof(CGxVertexPT0T1)};

// Position, normal, colour, texture coordinates 0 and 1, members 5 and 6.
constexpr int32_t s_vertexOffset[GxVertexBufferFormats_Last][GxVertexMembers_Last] = {
    {0, offsetof(CGxVertexPN, n), -1, -1, -1, -1, -1},
    {0, offsetof(CGxVertexPNC, n), offsetof(CGxVertexPNC, c), -1, -1, -1, -1},
    {0, offsetof(CGxVertexPNT, n), -1, offsetof(CGxVertexPNT, tc), -1, -1, -1},
    {0, offsetof(CGxVertexPNCT, n), offsetof(CGxVertexPNCT, c), offsetof(CGxVertexPNCT, tc), -1, -1, -1},
    {0, offsetof(CGxVertexPNT0T1, n), -1, offsetof(CGxVertexPNT0T1, tc0), offsetof(CGxVertexPNT0T1, tc1), -1, -1},
    {0, offsetof(CGxVertexPNCT0T1, n), offsetof(CGxVertexPNCT0T1, c), offsetof(CGxVertexPNCT0T1, tc0),
     offsetof(CGxVertexPNCT0T1, tc1), -1, -1},
    {0, -1, offsetof(CGxVertexPCT, c), offsetof(CGxVertexPCT, tc), -1, -1, -1},
    {0, -1, offsetof(CGxVertexPC, c), -1, -1, -1, -1},
    {0, -1, -1, offsetof(CGxVertexPT0T1, tc0), offsetof(CGxVertexPT0T1, tc1), -1, -1}};

// A primitive count is the index count divided by the divisor, less the subtrahend, both picked by
// EGxPrim value.
constexpr uint32_t s_primDivisor[GxPrims_Last]    = {1, 2, 1, 3, 1, 1};
constexpr uint32_t s_primSubtrahend[GxPrims_Last] = {0, 0, 1, 0, 2, 2};

}  // namespace

uint32_t GxVertexFormatSize(uint32_t format) {
  return format < GxVertexBufferFormats_Last ? s_vertexSize[format] : 0;
}

int32_t GxVertexFormatOffset(uint32_t format, uint32_t member) {
  if (format >= GxVertexBufferFormats_Last || member >= GxVertexMembers_Last)
    return -1;
  // A member the format lacks is stored as -1, the same answer as for a bad number. Callers must
  // test for -1, not 0, because 0 is the valid offset of the position.
  return s_vertexOffset[format][member];
}

uint32_t GxPrimCount(uint32_t primType, uint32_t indexCount) {
  if (primType >= GxPrims_Last)
    return 0;
  // A strip or fan of fewer indices than one primitive draws nothing (and must not wrap).
  uint32_t n = indexCount / s_primDivisor[primType];
  // A strip of 5 indices gives 5 / 1 - 2 = 3 triangles, and a strip of 1 gives 0. For a triangle
  // list, 7 indices give 7 / 3 = 2, the leftover index being dropped.
  return n < s_primSubtrahend[primType] ? 0 : n - s_primSubtrahend[primType];
}

// ---- CGxBuf --------------------------------------------------------------------------------------
CGxBuf::CGxBuf(uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
               GXBUFFILLCALLBACK fillCallback, void* fillArg)
    : m_writeFreq(writeFreq), m_vbFormat(format), m_numVertices(numVertices), m_numIndices(numIndices),
      m_fillCallback(fillCallback), m_fillArg(fillArg), m_vertexPos(-1), m_indexPos(-1),
      m_vertexStatus(GxBufStatus_New), m_indexStatus(GxBufStatus_New) {}

void CGxBuf::SetSize(uint32_t numVertices, uint32_t numIndices) {
  YASSERT(m_writeFreq != GxBWF_Static);
  YASSERT(numVertices <= Gx_MaxVertices);
  YASSERT(numIndices <= Gx_MaxIndices);
  // Repeats the asserted condition, so a static buffer keeps its counts and statuses if execution
  // continues past the assert.
  if (m_writeFreq == GxBWF_Static)
    return;
  m_numVertices  = numVertices;
  m_numIndices   = numIndices;
  // Both parts become New even when the counts are unchanged; m_vertexPos and m_indexPos keep
  // their old values.
  m_vertexStatus = GxBufStatus_New;
  m_indexStatus  = GxBufStatus_New;
}

void CGxBuf::SetDirty(uint32_t vertexStatus, uint32_t indexStatus) {
  YASSERT(m_writeFreq != GxBWF_Static);
  if (m_writeFreq == GxBWF_Static)
    return;
  // Each part is tested on its own. A New part stays New when Refill is passed, so the request for
  // new space is not lost.
  if (m_vertexStatus == GxBufStatus_Valid)
    m_vertexStatus = vertexStatus;
  if (m_indexStatus == GxBufStatus_Valid)
    m_indexStatus = indexStatus;
}

// ---- CGxPool ------------------------------------------------------------------------------------
CGxPool::CGxPool(uint32_t size) : m_size(size), m_counters{0, 0}, m_resetMark(0) {}

CGxPool::~CGxPool() {
  m_bufList.UnlinkAll();
}

void CGxPool::Link(CGxBuf* buf) {
  m_bufList.Link(buf, STPL_LINK_AFTER, nullptr);
}

void CGxPool::Unlink(CGxBuf* buf) {
  m_bufList.Unlink(buf);
}

// Linked buffers must not be static, since SetDirty asserts on those. SetDirty leaves the links
// alone, so the walk can go on from the same buffer.
void CGxPool::MarkForRefill(uint32_t vertexStatus, uint32_t indexStatus) {
  for (CGxBuf* buf = m_bufList.Head(); buf; buf = m_bufList.Next(buf))
    buf->SetDirty(vertexStatus, indexStatus);
}
