// CGxDevice: vertex pointers and their format, index locks and draws, buffers, and the
// immediate mode that collects vertices and draws them through the pointer path.
#include "gx/CGxDevice.h"

#include "gx/GxInt.h"
#include "gx/GxLog.h"
#include "Os/OSSystem.h"

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// Index by normal, colour, tex 0, tex 1 present (bit 3 .. bit 0); -1: no format.
constexpr int32_t s_formatByMembers[16] = {
    -1,            -1,          -1,             GxVBF_PT0T1,     // no normal, no colour
    GxVBF_PC,      -1,          GxVBF_PCT,      -1,              // colour
    GxVBF_PN,      -1,          GxVBF_PNT,      GxVBF_PNT0T1,    // normal
    GxVBF_PNC,     -1,          GxVBF_PNCT,     GxVBF_PNCT0T1};  // normal and colour

// Writes the text to the debugger output and to the log. It is passed as a "%s" argument, so a
// percent sign in it is printed as it stands. The two unlock methods call this and then carry on.
void LockMismatch(const char* text) {
  OsOutputDebugString("%s", text);
  GxLog("%s", text);
}

}  // namespace

// ---- vertex pointers and index locks -----------------------------------------------------------
void CGxDevice::PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride,
                                             const C3Vector* normal, uint32_t normalStride, const CImVector* color,
                                             uint32_t colorStride, const void* bone, uint32_t boneStride,
                                             const C2Vector* tex0, uint32_t tex0Stride, const C2Vector* tex1,
                                             uint32_t tex1Stride) {
  (void)pos, (void)posStride, (void)normalStride, (void)colorStride, (void)bone, (void)boneStride;
  (void)tex0Stride, (void)tex1Stride;
  // One flag stands for the lock, so locks do not nest: a second lock raises the assertion, and a
  // single unlock still clears the flag.
  if (m_vertexLocked)
    YASSERTTEXT(0, "!\"CGxDevice::PrimLockAndProcessVertexPtrs(): lock mismatch!\"");
  else
    m_vertexLocked = 1;
  m_perfCountersCur[GxPerf_Vertices] += count;
  // Builds the index into s_formatByMembers. A normal with the first texture coordinates gives 8 |
  // 2 = 10, which is GxVBF_PNT; a colour with both texture sets gives 7, which has no format and
  // leaves m_vertexBufferFormat as it was.
  uint32_t members = (normal ? 8 : 0) | (color ? 4 : 0) | (tex0 ? 2 : 0) | (tex1 ? 1 : 0);
  int32_t  format  = s_formatByMembers[members];
  if (format < 0)
    YASSERTTEXT(0, "!\"CGxDevice::PrimLockAndProcessVertexPtrs(): unhandled vertex format\"");
  else
    m_vertexBufferFormat = (uint32_t)format;
  // Before any format was selected there is no vertex size to count.
  m_perfCountersCur[GxPerf_VertexBytes] += count * GxVertexFormatSize(m_vertexBufferFormat);
}

// Keeps only the type and the count, which PrimDrawElements needs for its counters. Indices are 16
// bits wide, so 300 of them count as 600 bytes.
void CGxDevice::PrimLockIndexPtr(uint32_t primType, uint32_t count, const uint16_t* indices) {
  (void)indices;
  if (m_indexLocked)
    YASSERTTEXT(0, "!\"CGxDevice::PrimLockIndexPtr(): lock mismatch\"");
  else
    m_indexLocked = 1;
  m_primType   = primType;
  m_indexCount = count;
  m_perfCountersCur[GxPerf_IndexBytes] += count * 2;
}

// Counts from the values PrimLockIndexPtr left, so that call has to come first. A second draw
// under the same lock is counted again.
void CGxDevice::PrimDrawElements() {
  m_perfCountersCur[GxPerf_Primitives] += GxPrimCount(m_primType, m_indexCount);
  m_perfCountersCur[GxPerf_Batches] += 1;
}

void CGxDevice::PrimUnlockIndexPtr() {
  if (!m_indexLocked)
    LockMismatch("CGxDevice::PrimUnlockIndexPtr(): lock mismatch!\n");
  m_indexLocked = 0;
}

void CGxDevice::PrimUnlockVertexPtrs() {
  if (!m_vertexLocked)
    LockMismatch("CGxDevice::PrimUnlockVertexPtrs(): lock mismatch!\n");
  m_vertexLocked = 0;
}

// ---- buffers ---------------------------------------------------------------------------------
CGxBuf* CGxDevice::BufCreate(uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
                             GXBUFFILLCALLBACK fillCallback, void* fillArg) {
  (void)writeFreq, (void)format, (void)numIndices, (void)fillCallback, (void)fillArg;
  // Indices are 16 bits wide, which limits the vertices a buffer can address. The base class makes
  // no buffer; CGxDeviceD3d calls it for this check and ignores the null result.
  YASSERTTEXT(numVertices <= 0xFFFF, "numVertices <= 0xFFFF");
  return nullptr;
}

void CGxDevice::BufLock(CGxBuf* buf) {
  // One buffer is locked at a time, because BufRender takes its buffer from m_bufLocked and not
  // from an argument.
  YASSERTTEXT(m_bufLocked == nullptr, "m_bufLocked == 0");
  m_bufLocked = buf;
  m_perfCountersCur[GxPerf_Vertices] += buf->m_numVertices;
  m_vertexBufferFormat = buf->m_vbFormat;
}

void CGxDevice::BufRender(const CGxBatch* batches, uint32_t count) {
  if (!YASSERTTEXT(m_bufLocked, "m_bufLocked"))
    return;
  // BufLock copied the buffer's format. A PrimLockAndProcessVertexPtrs in between can change the
  // current format, and the check then fails.
  YASSERTTEXT(m_bufLocked->m_vbFormat == m_vertexBufferFormat,
              "m_bufLocked->m_vbFormat == m_vertexBufferFormat");
  for (uint32_t i = 0; i < count; ++i)
    m_perfCountersCur[GxPerf_Primitives] += GxPrimCount(batches[i].m_primType, batches[i].m_count);
  m_perfCountersCur[GxPerf_Batches] += count;
}

void CGxDevice::BufUnlock() {
  YASSERTTEXT(m_bufLocked, "m_bufLocked");
  m_bufLocked = nullptr;
}

void CGxDevice::BufDestroy(CGxBuf** buf) {
  (void)buf;
}

int CGxDevice::BufSetPoolSize(uint32_t writeFreq, uint32_t format, uint32_t vertexSize, uint32_t indexSize) {
  // The sizes count vertices and indices, not bytes. They are stored so that
  // CGxDeviceD3d::ICreatePools can build the pools again after a reset. Any other frequency or
  // format stores nothing and returns 0.
  if ((writeFreq != GxBWF_Dynamic1 && writeFreq != GxBWF_Dynamic2) || format >= GxVertexBufferFormats_Last)
    return 0;
  m_poolVertexSize[writeFreq][format] = vertexSize;
  m_poolIndexSize[writeFreq][format]  = indexSize;
  return 1;
}

int CGxDevice::VertexFormatHasColor(uint32_t format) {
  switch (format) {
    case GxVBF_PN: case GxVBF_PNT: case GxVBF_PNT0T1: case GxVBF_PT0T1:
      return 0;
    case GxVBF_PNC: case GxVBF_PNCT: case GxVBF_PNCT0T1: case GxVBF_PCT: case GxVBF_PC:
      return 1;
  }
  YASSERTTEXT(0, "0");
  return 0;
}

uint32_t CGxDevice::VertexFormatAddColor(uint32_t format) {
  // The result keeps the members of the given format and adds a colour, so GxVBF_PN becomes
  // GxVBF_PNC. A format without a case comes back unchanged after the assertion.
  switch (format) {
    case GxVBF_PN:     return GxVBF_PNC;
    case GxVBF_PNT:    return GxVBF_PNCT;
    case GxVBF_PNT0T1: return GxVBF_PNCT0T1;
    case GxVBF_PCT:
    case GxVBF_PC:     return format;
  }
  YASSERTTEXT(0, "0");
  return format;
}

// ---- immediate mode --------------------------------------------------------------------------
void CGxDevice::PrimBegin(uint32_t primType) {
  // PrimEnd takes both locks itself, so neither may be held while vertices are collected.
  YASSERTTEXT(m_indexLocked == 0 && m_vertexLocked == 0, "m_indexLocked == 0 && m_vertexLocked == 0");
  YASSERTTEXT(m_inBeginEnd == 0, "m_inBeginEnd == 0");
  m_primType   = primType;
  m_inBeginEnd = 1;
  // Only the collected vertices are dropped. The current normal, colour, texture coordinates and
  // m_primMask stay, so the restart inside PrimVertex goes on with the same attributes.
  m_primIndexArray.SetCount(0);
  m_primVertexArray.SetCount(0);
  for (TYGrowableArray<C2Vector>& array : m_primTexCoordArray)
    array.SetCount(0);
  m_primNormalArray.SetCount(0);
  m_primColorArray.SetCount(0);
}

void CGxDevice::PrimTexCoord(uint32_t stage, const C2Vector& tc) {
  if (stage >= GX_PRIM_TEXSTAGES)
    return;
  m_primTexCoord[stage] = tc;
  m_primMask |= GX_PRIMFLAG_TEX0 << stage;
}

void CGxDevice::PrimNormal(const C3Vector& n) {
  m_primNormal = n;
  m_primMask |= GX_PRIMFLAG_NORMAL;
}

void CGxDevice::PrimColor(CImVector c) {
  m_primColor = c;
  m_primMask |= GX_PRIMFLAG_COLOR;
}

void CGxDevice::PrimVertex(const C3Vector& v) {
  m_primVertex = v;
  m_primMask |= GX_PRIMFLAG_POSITION;
  *m_primIndexArray.New() = (uint16_t)m_primVertexArray.Count();
  *m_primVertexArray.New() = v;
  // Every array grows by one element per vertex, whether or not the attribute was set. They stay
  // equally long, and PrimEnd can pass any of them with the one vertex count.
  for (uint32_t stage = 0; stage < GX_PRIM_TEXSTAGES; ++stage)
    *m_primTexCoordArray[stage].New() = m_primTexCoord[stage];
  *m_primNormalArray.New() = m_primNormal;
  *m_primColorArray.New()  = m_primColor;
  // ICreatePools asks for immediate vertex lists of Gx_MaxVertices vertices, so a batch that
  // reaches this size is drawn at once and collecting starts again with index 0.
  if (m_primVertexArray.Count() >= Gx_MaxVertices) {
    uint32_t primType = m_primType;
    PrimEnd();
    PrimBegin(primType);
  }
}

void CGxDevice::PrimEnd() {
  YASSERTTEXT(m_inBeginEnd == 1, "m_inBeginEnd == 1");
  m_inBeginEnd = 0;
  uint32_t count = m_primVertexArray.Count();
  if (!count)
    return;
  // An attribute that was not set is passed as null, which keeps it out of the chosen format:
  // positions with only a colour give table index 4, GxVBF_PC.
  bool normals = m_primMask & GX_PRIMFLAG_NORMAL, colors = m_primMask & GX_PRIMFLAG_COLOR;
  bool tex0 = m_primMask & GX_PRIMFLAG_TEX0, tex1 = m_primMask & (GX_PRIMFLAG_TEX0 << 1);
  PrimLockAndProcessVertexPtrs(count, m_primVertexArray.Data(), sizeof(C3Vector),
                               normals ? m_primNormalArray.Data() : nullptr, normals ? sizeof(C3Vector) : 0,
                               colors ? m_primColorArray.Data() : nullptr, colors ? sizeof(CImVector) : 0,
                               nullptr, 0,
                               tex0 ? m_primTexCoordArray[0].Data() : nullptr, tex0 ? sizeof(C2Vector) : 0,
                               tex1 ? m_primTexCoordArray[1].Data() : nullptr, tex1 ? sizeof(C2Vector) : 0);
  // CGxDeviceD3d keeps only the pointers when locking and reads the arrays in PrimDrawElements, so
  // they must not change before the draw.
  PrimLockIndexPtr(m_primType, m_primIndexArray.Count(), m_primIndexArray.Data());
  PrimDrawElements();
  PrimUnlockIndexPtr();
  PrimUnlockVertexPtrs();
}

void CGxDevice::PrimPointSize(float size) {
  (void)size;
}

void CGxDevice::PrimLineWidth(float width) {
  (void)width;
}
