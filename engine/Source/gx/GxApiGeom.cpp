// GxApi: vertex formats, buffers, primitives and textures of the flat interface.
#include "gx/GxApi.h"

#include "gx/GxInt.h"
#include "YErr.h"

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

bool IsDxt(uint32_t format) {
  return format >= GxTex_Dxt1 && format <= GxTex_Dxt5;
}

// The creation checks, in their order. A target or data format of -1 is not checked (GxTexCreate).
void CheckTexCreate(int32_t target, uint32_t width, uint32_t height, uint32_t format, int32_t dataFormat,
                    CGxTexFlags flags, GXTEXCALLBACK userFunc) {
  const CGxCaps& caps = GxCaps();
  if (target >= 0)
    GX_FATAL_CHECK((uint32_t)target < GxTexTargets_Last, "target <= GxTexTargets_Last");
  GX_FATAL_CHECK(width <= Gx_MaxTexWidth, "width <= Gx_MaxTexWidth");
  GX_FATAL_CHECK(height <= Gx_MaxTexHeight, "height <= Gx_MaxTexHeight");
  GX_FATAL_CHECK((width & (width - 1)) == 0, "(width & (width - 1)) == 0");
  GX_FATAL_CHECK((height & (height - 1)) == 0, "(height & (height - 1)) == 0");
  GX_FATAL_CHECK(float(width) >= Gx_MinTexAspect * float(height), "float(width) >= Gx_MinTexAspect * float(height)");
  GX_FATAL_CHECK(float(width) <= Gx_MaxTexAspect * float(height), "float(width) <= Gx_MaxTexAspect * float(height)");
  GX_FATAL_CHECK(format < GxTexFormats_Last, "format < GxTexFormats_Last");
  GX_FATAL_CHECK(IsDxt(format) ? caps.m_texFmtDxt : 1,
                 "(format >= GxTex_Dxt1 && format <= GxTex_Dxt5) ? GxCaps().m_texFmtDxt : 1");
  GX_FATAL_CHECK(flags.m_generateMipMaps ? (caps.m_generateMipMaps && !IsDxt(format)) : 1,
                 "(flags.m_generateMipMaps) ? (GxCaps().m_generateMipMaps && !(format >= GxTex_Dxt1 && format <= "
                 "GxTex_Dxt5)) : 1");
  GX_FATAL_CHECK(flags.m_filter == GxTex_Anisotropic ? caps.m_texFilterAnisotropic : 1,
                 "(flags.m_filter == GxTex_Anisotropic) ? GxCaps().m_texFilterAnisotropic : 1");
  if (dataFormat >= 0)
    GX_FATAL_CHECK((uint32_t)dataFormat < GxTexFormats_Last, "dataFormat < GxTexFormats_Last");
  GX_FATAL_CHECK(userFunc != nullptr, "userFunc != 0");
  GX_FATAL_CHECK(width >= Gx_MinTexWidth, "width >= Gx_MinTexWidth");
  GX_FATAL_CHECK(height >= Gx_MinTexHeight, "height >= Gx_MinTexHeight");
}

}  // namespace

// ---- vertex formats --------------------------------------------------------------------------
uint32_t GxVertexSize(uint32_t format) {
  GX_FATAL_CHECK(format < GxVertexBufferFormats_Last, "format < GxVertexBufferFormats_Last");
  return GxVertexFormatSize(format);
}

int32_t GxVertexMemberOffset(uint32_t format, uint32_t member) {
  GX_ASSERT(format < GxVertexBufferFormats_Last, "format < GxVertexBufferFormats_Last");
  GX_ASSERT(member < GxVertexMembers_Last, "member < GxVertexMembers_Last");
  return GxVertexFormatOffset(format, member);
}

// ---- buffers ---------------------------------------------------------------------------------
CGxBuf* GxBufCreate(uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
                    GXBUFFILLCALLBACK fillCallback, void* fillArg) {
  GX_ASSERT(writeFreq < GxBufWriteFreqs_Last, "writeFreq < GxBufWriteFreqs_Last");
  GX_ASSERT(format < GxVertexBufferFormats_Last, "format < GxVertexBufferFormats_Last");
  GX_ASSERT(numVertices > 0, "numVertices > 0");
  GX_ASSERT(numVertices < Gx_MaxVertices, "numVertices < Gx_MaxVertices");
  GX_ASSERT(numIndices > 0, "numIndices > 0");
  GX_ASSERT(numIndices < Gx_MaxIndices, "numIndices < Gx_MaxIndices");
  CGxActivity timed;
  return g_theGxDevicePtr->BufCreate(writeFreq, format, numVertices, numIndices, fillCallback, fillArg);
}

void GxBufLock(CGxBuf* buf) {
  CGxActivity timed;
  g_theGxDevicePtr->BufLock(buf);
}

void GxBufUnlock() {
  CGxActivity timed;
  g_theGxDevicePtr->BufUnlock();
}

void GxBufRenderBatches(const CGxBatch* batches, uint32_t count) {
  CGxActivity timed;
  g_theGxDevicePtr->BufRender(batches, count);
}

void GxBufRender(const CGxBatch& batch) {
  GxBufRenderBatches(&batch, 1);
}

void GxBufDestroy(CGxBuf** buf) {
  g_theGxDevicePtr->BufDestroy(buf);
}

int GxBufSetPoolSize(uint32_t writeFreq, uint32_t format, uint32_t vertexSize, uint32_t indexSize) {
  return g_theGxDevicePtr->BufSetPoolSize(writeFreq, format, vertexSize, indexSize);
}

CGxBuf* GxBufShared(uint32_t format) {
  if (!GX_ASSERT(format < GxVertexBufferFormats_Last, "format < GxVertexBufferFormats_Last"))
    return nullptr;
  return g_theGxDevicePtr->m_sharedBufs[format];
}

// ---- primitives ------------------------------------------------------------------------------
void GxPrimLockVertexPtrs(uint32_t vertexCount, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                          uint32_t normalStride, const CImVector* color, uint32_t colorStride, const void* bone,
                          uint32_t boneStride, const C2Vector* tex0, uint32_t tex0Stride, const C2Vector* tex1,
                          uint32_t tex1Stride) {
  GX_FATAL_CHECK(vertexCount > 0, "vertexCount > 0");
  GX_FATAL_CHECK(vertexCount <= Gx_MaxVertices, "vertexCount <= Gx_MaxVertices");
  GX_FATAL_CHECK(pos && posStride, "pos && posStride");
  CGxActivity timed;
  g_theGxDevicePtr->PrimLockAndProcessVertexPtrs(vertexCount, pos, posStride, normal, normal ? normalStride : 0,
                                                 color, color ? colorStride : 0, bone, bone ? boneStride : 0,
                                                 tex0, tex0 ? tex0Stride : 0, tex1, tex1 ? tex1Stride : 0);
}

void GxPrimLockIndexPtr(uint32_t primType, uint32_t indexCount, const uint16_t* indices) {
  GX_FATAL_CHECK(primType < GxPrims_Last, "primType < GxPrims_Last");
  GX_FATAL_CHECK(indexCount > 0, "indexCount > 0");
  GX_FATAL_CHECK(indexCount <= Gx_MaxIndices, "indexCount <= Gx_MaxIndices");
  GX_FATAL_CHECK(indices != nullptr, "indices != 0");
  CGxActivity timed;
  g_theGxDevicePtr->PrimLockIndexPtr(primType, indexCount, indices);
}

void GxPrimDrawElements() {
  CGxActivity timed;
  g_theGxDevicePtr->PrimDrawElements();
}

void GxPrimUnlockIndexPtr() {
  CGxActivity timed;
  g_theGxDevicePtr->PrimUnlockIndexPtr();
}

void GxPrimIndexDraw(uint32_t primType, uint32_t indexCount, const uint16_t* indices) {
  GxPrimLockIndexPtr(primType, indexCount, indices);
  GxPrimDrawElements();
  GxPrimUnlockIndexPtr();
}

void GxPrimUnlockVertexPtrs() {
  CGxActivity timed;
  g_theGxDevicePtr->PrimUnlockVertexPtrs();
}

void GxPrimBegin(uint32_t primType)                  { g_theGxDevicePtr->PrimBegin(primType); }
void GxPrimEnd()                                     { g_theGxDevicePtr->PrimEnd(); }
void GxPrimVertex(const C3Vector& v)                 { g_theGxDevicePtr->PrimVertex(v); }
void GxPrimTexCoord(uint32_t stage, const C2Vector& tc) { g_theGxDevicePtr->PrimTexCoord(stage, tc); }
void GxPrimNormal(const C3Vector& n)                 { g_theGxDevicePtr->PrimNormal(n); }
void GxPrimColor(CImVector c)                        { g_theGxDevicePtr->PrimColor(c); }
void GxPrimPointSize(float size)                     { g_theGxDevicePtr->PrimPointSize(size); }
void GxPrimLineWidth(float width)                    { g_theGxDevicePtr->PrimLineWidth(width); }

// ---- textures --------------------------------------------------------------------------------
int GxTexCreate(uint32_t width, uint32_t height, EGxTexFormat format, CGxTexFlags flags, void* userArg,
                GXTEXCALLBACK userFunc, CGxTex** texId) {
  CheckTexCreate(-1, width, height, format, -1, flags, userFunc);
  *texId = nullptr;
  return g_theGxDevicePtr->TexCreate(width, height, format, flags, userArg, userFunc, texId);
}

int GxTexCreate(const CGxTexParms& parms, CGxTex** texId) {
  return GxTexCreate(parms.width, parms.height, parms.format, parms.flags, parms.userArg, parms.userFunc, texId);
}

int GxTexCreateEx(EGxTexTarget target, uint32_t width, uint32_t height, uint32_t createFlags, EGxTexFormat format,
                  EGxTexFormat dataFormat, CGxTexFlags flags, void* userArg, GXTEXCALLBACK userFunc, CGxTex** texId) {
  CheckTexCreate((int32_t)target, width, height, format, (int32_t)dataFormat, flags, userFunc);
  *texId = nullptr;
  return g_theGxDevicePtr->TexCreateEx(target, width, height, createFlags, format, dataFormat, flags, userArg,
                                       userFunc, texId);
}

int GxTexCreateEx(const CGxTexParmsEx& parms, CGxTex** texId) {
  return GxTexCreateEx(parms.target, parms.width, parms.height, parms.createFlags, parms.format, parms.dataFormat,
                       parms.flags, parms.userArg, parms.userFunc, texId);
}

void GxTexUpdate(CGxTex* texId, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY, int uploadNow) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  CiRect rect(minY, minX, maxY, maxX);
  GxTexUpdate(texId, &rect, uploadNow);
}

void GxTexUpdate(CGxTex* texId, const CiRect* rect, int uploadNow) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  g_theGxDevicePtr->TexMarkDirty(texId, rect ? *rect : CiRect(), uploadNow);
}

int GxTexNeedsUpdate(CGxTex* texId) {
  if (!GX_ASSERT(texId != nullptr, "texId != 0"))
    return 0;
  return texId->m_needsUpdate;
}

void GxTexSetUserFunc(CGxTex* texId, GXTEXCALLBACK userFunc, void* userArg) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  g_theGxDevicePtr->TexSetUserFunc(texId, userFunc, userArg);
}

void GxTexSetFlags(CGxTex* texId, CGxTexFlags flags) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  g_theGxDevicePtr->TexSetFlags(texId, flags);
}

void GxTexGetFlags(CGxTex* texId, CGxTexFlags* flags) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  *flags = texId->m_flags;
}

void GxTexSetDataFormat(CGxTex* texId, EGxTexFormat dataFormat) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  GX_FATAL_CHECK((uint32_t)dataFormat < GxTexFormats_Last, "dataFormat < GxTexFormats_Last");
  g_theGxDevicePtr->TexSetDataFormat(texId, dataFormat);
}

void GxTexDestroy(CGxTex* texId) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  g_theGxDevicePtr->TexDestroy(texId);
}

void GxTexParms(CGxTex* texId, CGxTexParms* parms) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  *parms = {texId->m_width, texId->m_height, texId->m_format, texId->m_flags, texId->m_userArg, texId->m_userFunc};
}

void GxTexParmsEx(CGxTex* texId, CGxTexParmsEx* parms) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  *parms = {texId->m_target, texId->m_width, texId->m_height, texId->m_createFlags, texId->m_format,
            texId->m_dataFormat, texId->m_flags, texId->m_userArg, texId->m_userFunc};
}

void GxTexSize(CGxTex* texId, uint32_t* width, uint32_t* height) {
  GX_FATAL_CHECK(texId != nullptr, "texId != 0");
  *width  = texId->m_width;
  *height = texId->m_height;
}

// The texture formats and the pixel-conversion formats share one numbering.
uint32_t GxTexFormatToBlitFormat(uint32_t texFormat) {
  GX_ASSERT(texFormat < GxTexFormats_Last, "texFormat < GxTexFormats_Last");
  return texFormat;
}

uint32_t GxBlitFormatToTexFormat(uint32_t blitFormat) {
  GX_ASSERT(blitFormat < GxTexFormats_Last, "blitFormat < BlitFormats_Last");
  return blitFormat;
}
