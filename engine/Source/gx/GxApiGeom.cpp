// GxApi: vertex formats, buffers, primitives and textures of the flat interface.
#include "gx/GxApi.h"

#include "gx/GxInt.h"
#include "YErr.h"

using NQuillan::C2Vector;
using NQuillan::C3Vector;
using NQuillan::CImVector;
using NQuillan::CiRect;

namespace {

// Checks arguments and hands the flat gx calls on to the device behind g_theGxDevicePtr, which has
// to exist by then. Both ways of creating a texture meet in CheckTexCreate, clear the caller's
// handle and then ask the device; the texture getters read the texture's fields directly. Indexed
// drawing runs in a fixed order: lock the vertex pointers, lock the indices, draw, unlock the
// indices, unlock the vertices. GxPrimIndexDraw covers the three middle steps.
bool IsDxt(uint32_t format) {
  return format >= GxTex_Dxt1 && format <= GxTex_Dxt5;
}

// The creation checks, in their order. A target or data format of -1 is not checked (GxTexCreate).
void CheckTexCreate(int32_t target, uint32_t width, uint32_t height, uint32_t format, int32_t dataFormat,
                    CGxTexFlags flags, GXTEXCALLBACK userFunc) {
  const CGxCaps& caps = GxCaps();
  // The sign is tested before the cast, since -1 turned unsigned would be a huge value and fail
  // the range check.
  if (target >= 0)
    YPARAMCHECK((uint32_t)target < GxTexTargets_Last, "target <= GxTexTargets_Last");
  YPARAMCHECK(width <= Gx_MaxTexWidth, "width <= Gx_MaxTexWidth");
  YPARAMCHECK(height <= Gx_MaxTexHeight, "height <= Gx_MaxTexHeight");
  // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64 and
  // fails. Zero passes this test as well.
  YPARAMCHECK((width & (width - 1)) == 0, "(width & (width - 1)) == 0");
  YPARAMCHECK((height & (height - 1)) == 0, "(height & (height - 1)) == 0");
  // The aspect is width over height, written as a product so that a height of 0 causes no division
  // by zero.
  YPARAMCHECK(float(width) >= Gx_MinTexAspect * float(height),
              "float(width) >= Gx_MinTexAspect * float(height)");
  YPARAMCHECK(float(width) <= Gx_MaxTexAspect * float(height),
              "float(width) <= Gx_MaxTexAspect * float(height)");
  YPARAMCHECK(format < GxTexFormats_Last, "format < GxTexFormats_Last");
  // Compressed formats depend on a device capability; the others pass here whatever the device
  // offers. IsDxt tests a range, so the DXT values must stay contiguous in the enum.
  YPARAMCHECK(IsDxt(format) ? caps.m_texFmtDxt : 1,
              "(format >= GxTex_Dxt1 && format <= GxTex_Dxt5) ? GxCaps().m_texFmtDxt : 1");
  // Asking for generated mipmaps needs the capability and an uncompressed format; without the flag
  // neither matters.
  YPARAMCHECK(flags.m_generateMipMaps ? (caps.m_generateMipMaps && !IsDxt(format)) : 1,
              "(flags.m_generateMipMaps) ? (GxCaps().m_generateMipMaps && !(format >= GxTex_Dxt1 && format <= "
              "GxTex_Dxt5)) : 1");
  YPARAMCHECK(flags.m_filter == GxTex_Anisotropic ? caps.m_texFilterAnisotropic : 1,
              "(flags.m_filter == GxTex_Anisotropic) ? GxCaps().m_texFilterAnisotropic : 1");
  if (dataFormat >= 0)
    YPARAMCHECK((uint32_t)dataFormat < GxTexFormats_Last, "dataFormat < GxTexFormats_Last");
  YPARAMCHECK(userFunc != nullptr, "userFunc != 0");
  YPARAMCHECK(width >= Gx_MinTexWidth, "width >= Gx_MinTexWidth");
  YPARAMCHECK(height >= Gx_MinTexHeight, "height >= Gx_MinTexHeight");
}

}  // namespace

// ---- vertex formats --------------------------------------------------------------------------
uint32_t GxVertexSize(uint32_t format) {
  YPARAMCHECK(format < GxVertexBufferFormats_Last, "format < GxVertexBufferFormats_Last");
  return GxVertexFormatSize(format);
}

int32_t GxVertexMemberOffset(uint32_t format, uint32_t member) {
  YASSERTTEXT(format < GxVertexBufferFormats_Last, "format < GxVertexBufferFormats_Last");
  YASSERTTEXT(member < GxVertexMembers_Last, "member < GxVertexMembers_Last");
  return GxVertexFormatOffset(format, member);
}

// ---- buffers ---------------------------------------------------------------------------------
CGxBuf* GxBufCreate(uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
                    GXBUFFILLCALLBACK fillCallback, void* fillArg) {
  YASSERTTEXT(writeFreq < GxBufWriteFreqs_Last, "writeFreq < GxBufWriteFreqs_Last");
  YASSERTTEXT(format < GxVertexBufferFormats_Last, "format < GxVertexBufferFormats_Last");
  YASSERTTEXT(numVertices > 0, "numVertices > 0");
  // Both counts must stay below their maximum here, whereas GxPrimLockVertexPtrs and
  // GxPrimLockIndexPtr also accept the maximum itself.
  YASSERTTEXT(numVertices < Gx_MaxVertices, "numVertices < Gx_MaxVertices");
  YASSERTTEXT(numIndices > 0, "numIndices > 0");
  YASSERTTEXT(numIndices < Gx_MaxIndices, "numIndices < Gx_MaxIndices");
  // Has to be a named local declared ahead of the device call: it then lives until the function
  // returns and spans the call, where an unnamed temporary would be gone before it.
  CGxActivity timed;
  return g_theGxDevicePtr->BufCreate(writeFreq, format, numVertices, numIndices, fillCallback, fillArg);
}

void GxBufLock(CGxBuf* buf) {
  CGxActivity timed;
  g_theGxDevicePtr->BufLock(buf);
}

// Takes no buffer, so the device itself must know which one GxBufLock locked.
void GxBufUnlock() {
  CGxActivity timed;
  g_theGxDevicePtr->BufUnlock();
}

void GxBufRenderBatches(const CGxBatch* batches, uint32_t count) {
  CGxActivity timed;
  g_theGxDevicePtr->BufRender(batches, count);
}

// Treats the batch as an array of one. The activity object comes from GxBufRenderBatches, so none
// is made here.
void GxBufRender(const CGxBatch& batch) {
  GxBufRenderBatches(&batch, 1);
}

// Passes the address of the caller's pointer, which lets the device change that pointer too.
void GxBufDestroy(CGxBuf** buf) {
  g_theGxDevicePtr->BufDestroy(buf);
}

int GxBufSetPoolSize(uint32_t writeFreq, uint32_t format, uint32_t vertexSize, uint32_t indexSize) {
  return g_theGxDevicePtr->BufSetPoolSize(writeFreq, format, vertexSize, indexSize);
}

CGxBuf* GxBufShared(uint32_t format) {
  // The check's result guards the array index: a format out of range yields null and m_sharedBufs
  // is not read.
  if (!YASSERTTEXT(format < GxVertexBufferFormats_Last, "format < GxVertexBufferFormats_Last"))
    return nullptr;
  // Returns the pointer the device keeps in its array; no buffer is created for the caller.
  return g_theGxDevicePtr->m_sharedBufs[format];
}

// ---- primitives ------------------------------------------------------------------------------
void GxPrimLockVertexPtrs(uint32_t vertexCount, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                          uint32_t normalStride, const CImVector* color, uint32_t colorStride, const void* bone,
                          uint32_t boneStride, const C2Vector* tex0, uint32_t tex0Stride, const C2Vector* tex1,
                          uint32_t tex1Stride) {
  YPARAMCHECK(vertexCount > 0, "vertexCount > 0");
  YPARAMCHECK(vertexCount <= Gx_MaxVertices, "vertexCount <= Gx_MaxVertices");
  // Positions are the one mandatory stream, and they need a non-zero stride.
  YPARAMCHECK(pos && posStride, "pos && posStride");
  CGxActivity timed;
  // An absent stream gets stride 0 whatever the caller passed: a null color with colorStride 4
  // arrives as null and 0. Strides of present streams go through unchanged.
  g_theGxDevicePtr->PrimLockAndProcessVertexPtrs(vertexCount, pos, posStride, normal, normal ? normalStride : 0,
                                                 color, color ? colorStride : 0, bone, bone ? boneStride : 0,
                                                 tex0, tex0 ? tex0Stride : 0, tex1, tex1 ? tex1Stride : 0);
}

void GxPrimLockIndexPtr(uint32_t primType, uint32_t indexCount, const uint16_t* indices) {
  YPARAMCHECK(primType < GxPrims_Last, "primType < GxPrims_Last");
  YPARAMCHECK(indexCount > 0, "indexCount > 0");
  YPARAMCHECK(indexCount <= Gx_MaxIndices, "indexCount <= Gx_MaxIndices");
  YPARAMCHECK(indices != nullptr, "indices != 0");
  CGxActivity timed;
  // Hands over the raw pointer; nothing is copied on this side.
  g_theGxDevicePtr->PrimLockIndexPtr(primType, indexCount, indices);
}

// Has no parameters, so what it draws must come from the earlier lock calls.
void GxPrimDrawElements() {
  CGxActivity timed;
  g_theGxDevicePtr->PrimDrawElements();
}

void GxPrimUnlockIndexPtr() {
  CGxActivity timed;
  g_theGxDevicePtr->PrimUnlockIndexPtr();
}

// Expects the vertex pointers to be locked already and leaves them locked, so several index lists
// can be drawn between one GxPrimLockVertexPtrs and its GxPrimUnlockVertexPtrs.
void GxPrimIndexDraw(uint32_t primType, uint32_t indexCount, const uint16_t* indices) {
  GxPrimLockIndexPtr(primType, indexCount, indices);
  GxPrimDrawElements();
  GxPrimUnlockIndexPtr();
}

void GxPrimUnlockVertexPtrs() {
  CGxActivity timed;
  g_theGxDevicePtr->PrimUnlockVertexPtrs();
}

// The calls from here to GxPrimLineWidth go straight to the device, with no argument check and no
// CGxActivity.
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
  // The handle is already null here, so if the device fails without writing it, the caller is not
  // left with an old pointer.
  return g_theGxDevicePtr->TexCreate(width, height, format, flags, userArg, userFunc, texId);
}

int GxTexCreate(const CGxTexParms& parms, CGxTex** texId) {
  // Unpacks into the other overload, so the same checks apply.
  return GxTexCreate(parms.width, parms.height, parms.format, parms.flags, parms.userArg, parms.userFunc, texId);
}

int GxTexCreateEx(EGxTexTarget target, uint32_t width, uint32_t height, uint32_t createFlags, EGxTexFormat format,
                  EGxTexFormat dataFormat, CGxTexFlags flags, void* userArg, GXTEXCALLBACK userFunc, CGxTex** texId) {
  // Target and data format go in as signed values because the checks use the sign to tell whether
  // one was given.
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
  YPARAMCHECK(texId != nullptr, "texId != 0");
  // CiRect takes y before x: minX 0, minY 16, maxX 64, maxY 32 becomes CiRect(16, 0, 32, 64). The
  // local rectangle is enough, as the overload below dereferences the pointer itself.
  CiRect rect(minY, minX, maxY, maxX);
  GxTexUpdate(texId, &rect, uploadNow);
}

void GxTexUpdate(CGxTex* texId, const CiRect* rect, int uploadNow) {
  YPARAMCHECK(texId != nullptr, "texId != 0");
  // A null rect turns into a default CiRect, so the device receives a rectangle in both cases.
  g_theGxDevicePtr->TexMarkDirty(texId, rect ? *rect : CiRect(), uploadNow);
}

int GxTexNeedsUpdate(CGxTex* texId) {
  // A null texture reports 0, the same answer as a texture that needs no update.
  if (!YASSERTTEXT(texId != nullptr, "texId != 0"))
    return 0;
  return texId->m_needsUpdate;
}

// The callback precedes its argument here, while the creation calls take userArg first.
void GxTexSetUserFunc(CGxTex* texId, GXTEXCALLBACK userFunc, void* userArg) {
  YPARAMCHECK(texId != nullptr, "texId != 0");
  g_theGxDevicePtr->TexSetUserFunc(texId, userFunc, userArg);
}

void GxTexSetFlags(CGxTex* texId, CGxTexFlags flags) {
  YPARAMCHECK(texId != nullptr, "texId != 0");
  // Setting goes through the device, unlike GxTexGetFlags, which copies the field.
  g_theGxDevicePtr->TexSetFlags(texId, flags);
}

void GxTexGetFlags(CGxTex* texId, CGxTexFlags* flags) {
  YPARAMCHECK(texId != nullptr, "texId != 0");
  *flags = texId->m_flags;
}

void GxTexSetDataFormat(CGxTex* texId, EGxTexFormat dataFormat) {
  YPARAMCHECK(texId != nullptr, "texId != 0");
  // Unlike at creation, -1 does not mean "not given" here: cast to unsigned it becomes 4294967295
  // and fails the check.
  YPARAMCHECK((uint32_t)dataFormat < GxTexFormats_Last, "dataFormat < GxTexFormats_Last");
  g_theGxDevicePtr->TexSetDataFormat(texId, dataFormat);
}

// Takes the pointer by value, so the caller's own copy keeps its old value and must not be used
// afterwards. GxBufDestroy differs in taking the pointer's address.
void GxTexDestroy(CGxTex* texId) {
  YPARAMCHECK(texId != nullptr, "texId != 0");
  g_theGxDevicePtr->TexDestroy(texId);
}

// The values are matched by position, so their order must follow the fields of CGxTexParms.
// Target, create flags and data format are left out; GxTexParmsEx reports those.
void GxTexParms(CGxTex* texId, CGxTexParms* parms) {
  YPARAMCHECK(texId != nullptr, "texId != 0");
  *parms = {texId->m_width, texId->m_height, texId->m_format, texId->m_flags, texId->m_userArg, texId->m_userFunc};
}

void GxTexParmsEx(CGxTex* texId, CGxTexParmsEx* parms) {
  YPARAMCHECK(texId != nullptr, "texId != 0");
  *parms = {texId->m_target, texId->m_width, texId->m_height, texId->m_createFlags, texId->m_format,
            texId->m_dataFormat, texId->m_flags, texId->m_userArg, texId->m_userFunc};
}

void GxTexSize(CGxTex* texId, uint32_t* width, uint32_t* height) {
  YPARAMCHECK(texId != nullptr, "texId != 0");
  *width  = texId->m_width;
  *height = texId->m_height;
}

// The texture formats and the pixel-conversion formats share one numbering.
uint32_t GxTexFormatToBlitFormat(uint32_t texFormat) {
  YASSERTTEXT(texFormat < GxTexFormats_Last, "texFormat < GxTexFormats_Last");
  return texFormat;
}

uint32_t GxBlitFormatToTexFormat(uint32_t blitFormat) {
  // Bounded by the number of texture formats because the result has to be one of them.
  YASSERTTEXT(blitFormat < GxTexFormats_Last, "blitFormat < BlitFormats_Last");
  return blitFormat;
}
