// CGxDeviceOpenGl: buffers and the immediate vertex pointers, handed to OpenGL as client arrays,
// and the draws. Buffers have no device storage: their fill callbacks supply the arrays at every
// lock.
#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"

#include "gx/CGxDeviceOpenGL/CGxOglInt.h"
#include "gx/CGxDeviceOpenGL/GlExtSupport.h"
#include "gx/GxInt.h"
#include "gx/GxLog.h"
#include "Os/OsCpu.h"

#include <cstring>

using NQuillan::C2Vector;
using NQuillan::C34Matrix;
using NQuillan::C3Vector;
using NQuillan::CImVector;

namespace {

// Indexed by the device's primitive type; BufRender and PrimDrawElements both check the type
// against GxPrims_Last before they read it.
constexpr GLenum s_glPrims[GxPrims_Last] = {GL_POINTS, GL_LINES, GL_LINE_STRIP, GL_TRIANGLES, GL_TRIANGLE_STRIP,
                                            GL_TRIANGLE_FAN};

// Colour array, texture coordinates 0 and 1, by vertex format.
struct CFormatArrays {
  // An array the format leaves out is dropped on the immediate path even when the caller passes a
  // pointer for it. BufLock does not use these flags and goes by the pointers the fill callback
  // supplies.
  bool color, tex0, tex1;
};
constexpr CFormatArrays s_formatArrays[GxVertexBufferFormats_Last] = {
    {false, false, false}, {true, false, false}, {false, true, false}, {true, true, false}, {false, true, true},
    {true, true, true},    {true, true, false},  {true, false, false}, {false, true, true}};

// Stands in where the caller gives no normal; SkinVertices needs a real address, as it reads a
// normal for every vertex.
const C3Vector  s_defaultNormal(0.0f, 1.0f, 0.0f);
const C2Vector  s_defaultTexCoord(0.0f, 0.0f);

uint32_t SwapRedBlue(uint32_t c) {
  // Green and alpha stay in place while the outer two colour bytes trade places: 0x11223344 keeps
  // 0x11003300, gains 0x22 and 0x440000, and becomes 0x11443322.
  return (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
}

typedef uint8_t  CBytes32 __attribute__((vector_size(32)));
typedef uint32_t CWords8  __attribute__((vector_size(32)));

// Both return how many colours they swapped (a multiple of 8).
__attribute__((target("avx2"))) uint32_t SwapPackedAvx2(const uint8_t* in, uint32_t* out, uint32_t count) {
// Each entry names the source byte for that place, so 2, 1, 0, 3 swaps the first and third byte of
// a colour. No index crosses from one 16-byte half to the other, which suits AVX2, whose byte
// shuffle works within each half.
#define QOR_SWAP_ORDER 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, \
                       18, 17, 16, 19, 22, 21, 20, 23, 26, 25, 24, 27, 30, 29, 28, 31
#if defined(__clang__)
#define QOR_SWAP(c) __builtin_shufflevector(c, c, QOR_SWAP_ORDER)
#else
  const CBytes32 order = {QOR_SWAP_ORDER};
#define QOR_SWAP(c) __builtin_shuffle(c, order)
#endif
  uint32_t i = 0;
  // Stops before a partial block, so nothing past the count is read or written. With 19 colours it
  // runs at 0 and 8 and returns 16, leaving three to the caller.
  for (; i + 8 <= count; i += 8) {
    CBytes32 c;
    // Copied through memcpy because the caller's colours need not be aligned to 32 bytes. The
    // offset is widened first so that four times a large index does not wrap in 32 bits.
    memcpy(&c, in + 4 * (size_t)i, sizeof c);
    CBytes32 swapped = QOR_SWAP(c);
    memcpy(out + i, &swapped, sizeof swapped);
  }
#undef QOR_SWAP
#undef QOR_SWAP_ORDER
  return i;
}

uint32_t SwapPacked(const uint8_t* in, uint32_t* out, uint32_t count) {
  uint32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    CWords8 c;
    memcpy(&c, in + 4 * (size_t)i, sizeof c);
    // The same masks and shifts as SwapRedBlue, on eight colours at once. The three ways of
    // swapping have to agree, since one call to SwapColors can use two of them.
    CWords8 swapped = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
    memcpy(out + i, &swapped, sizeof swapped);
  }
  return i;
}

template <class T>
const T* At(const T* base, uint32_t stride, uint32_t i) {
  // The stride is in bytes, not elements. A stride of 0 returns the base for every index, which is
  // how one normal serves a whole mesh in SkinVertices.
  return reinterpret_cast<const T*>(reinterpret_cast<const uint8_t*>(base) + (size_t)stride * i);
}

// The device's buffer: no storage of its own, the index array the fill callback supplied.
class CGxBufOgl : public CGxBuf {
public:
  // The write frequency is fixed at per lock, whatever BufCreate was asked for, because the arrays
  // come from the callback anew at each lock.
  CGxBufOgl(uint32_t format, uint32_t numVertices, uint32_t numIndices, GXBUFFILLCALLBACK fillCallback, void* fillArg)
      : CGxBuf(GxBWF_PerLock, format, numVertices, numIndices, fillCallback, fillArg) {}

  void*             m_vertexStorage = nullptr;
  void*             m_indexStorage  = nullptr;
  // Borrowed from the fill callback, not copied: the indices have to stay valid until the last
  // BufRender under the same lock.
  const uint16_t*   m_indexPtr      = nullptr;   // null: nothing to draw
};

}  // namespace

// ---- arrays ------------------------------------------------------------------------------------
// A normal or texture coordinate of stride 0 is one value for every vertex; colours are RGBA.
void CGxDeviceOpenGl::IArraysSet(const C3Vector* pos, uint32_t posStride, const C3Vector* normal, uint32_t normalStride,
                                 const void* color, uint32_t colorStride, const C2Vector* tex0, uint32_t tex0Stride,
                                 const C2Vector* tex1, uint32_t tex1Stride) {
  // OpenGL keeps the pointers of client arrays and reads the memory later, so the arrays given
  // here must outlive the draws that use them.
  glVertexPointer(3, GL_FLOAT, (GLsizei)posStride, pos);
  // OpenGL takes a stride of 0 to mean tightly packed, not constant. A single normal therefore
  // goes in as the current normal with the array turned off; passing it as an array would read
  // past it.
  if (normal && normalStride) {
    glNormalPointer(GL_FLOAT, (GLsizei)normalStride, normal);
    DsSet(Ds_NormalArray, 1);
  } else {
    DsSet(Ds_NormalArray, 0);
    glNormal3fv(&(normal ? normal : &s_defaultNormal)->x);
  }
  if (color) {
    glColorPointer(4, GL_UNSIGNED_BYTE, (GLsizei)colorStride, color);
    DsSet(Ds_ColorArray, 1);
    IColorSelect(Cs_Array);
  } else {
    // No colour source is chosen here: the caller must follow with IColorSelect for the material
    // or the constant colour, as BufLock and PrimLockAndProcessVertexPtrs do.
    DsSet(Ds_ColorArray, 0);
  }
  const C2Vector* coords[2]  = {tex0, tex1};
  uint32_t        strides[2] = {tex0Stride, tex1Stride};
  // Goes through every unit the device has, not just the two with coordinates, so that no unit
  // keeps an array enabled from an earlier draw.
  for (uint32_t unit = 0; unit < m_caps.m_numTmus; ++unit) {
    const C2Vector* tc = unit < 2 ? coords[unit] : nullptr;
    // Selected first because glTexCoordPointer applies to the current unit.
    DsSet(Ds_ActiveTexture, unit);
    if (tc && strides[unit]) {
      glTexCoordPointer(2, GL_FLOAT, (GLsizei)strides[unit], tc);
      DsSet(Ds_TextureArray0 + unit, 1);
      continue;
    }
    DsSet(Ds_TextureArray0 + unit, 0);
    const C2Vector* constant = tc ? tc : &s_defaultTexCoord;
    // glTexCoord2f sets unit 0 whichever unit is active, so the others need the multitexture call,
    // which names its unit.
    if (unit == 0 || !GlExtHas(GlExt_Multitexture))
      glTexCoord2f(constant->x, constant->y);
    else
      g_glExt.glMultiTexCoord2fARB(GL_TEXTURE0_ARB + unit, constant->x, constant->y);
  }
}

void CGxDeviceOpenGl::IArraysLock(uint32_t count) {
  if (!GlExtHas(GlExt_CompiledVertexArray) || !count)
    return;
  // The extension does not allow a lock inside a lock, so one still held is released first.
  IArraysUnlock();
  g_glExt.glLockArraysEXT(0, (GLsizei)count);
  m_lockedVertices = count;
}

void CGxDeviceOpenGl::IArraysUnlock() {
  if (!m_lockedVertices)
    return;
  // Without a context there is nothing to unlock, but the count is still cleared so that no later
  // call tries to release a lock that went with it.
  if (m_glContext && g_glExt.glUnlockArraysEXT)
    g_glExt.glUnlockArraysEXT();
  m_lockedVertices = 0;
}

// ---- buffers -----------------------------------------------------------------------------------
CGxBuf* CGxDeviceOpenGl::BufCreate(uint32_t writeFreq, uint32_t format, uint32_t numVertices, uint32_t numIndices,
                                   GXBUFFILLCALLBACK fillCallback, void* fillArg) {
  CGxDevice::BufCreate(writeFreq, format, numVertices, numIndices, fillCallback, fillArg);
  // The caller holds the buffer until it passes it to BufDestroy; the list only links it.
  CGxBufOgl* buf = new CGxBufOgl(format, numVertices, numIndices, fillCallback, fillArg);
  m_bufList.Link(buf, STPL_LINK_BEFORE, nullptr);
  return buf;
}

void CGxDeviceOpenGl::BufDestroy(CGxBuf** buf) {
  CGxDevice::BufDestroy(buf);
  if (!*buf)
    return;
  // Otherwise BufRender would go on to read the deleted buffer.
  if (m_bufLocked == *buf)
    m_bufLocked = nullptr;
  delete static_cast<CGxBufOgl*>(*buf);   // its links leave every list
  *buf = nullptr;
}

int CGxDeviceOpenGl::BufSetPoolSize(uint32_t writeFreq, uint32_t format, uint32_t vertexSize, uint32_t indexSize) {
  return CGxDevice::BufSetPoolSize(writeFreq, format, vertexSize, indexSize);
}

// The fill callback runs at every lock and supplies its own arrays.
void CGxDeviceOpenGl::BufLock(CGxBuf* buf) {
  CGxDevice::BufLock(buf);
  CGxBufOgl* ogl = static_cast<CGxBufOgl*>(buf);
  // Cleared before the callback runs, so that a lock that fails cannot draw with the indices of an
  // earlier one.
  ogl->m_indexPtr = nullptr;
  CGxBufLockRecord lock;
  memset(&lock, 0, sizeof lock);
  lock.m_vertexAction = buf->m_vertexStatus ? GxBufAction_Supply : GxBufAction_None;
  lock.m_indexAction  = buf->m_indexStatus ? GxBufAction_Supply : GxBufAction_None;
  uint32_t size = GxVertexFormatSize(buf->m_vbFormat);
  // Preset to the size of a whole vertex, which fits interleaved data. A callback that supplies
  // separate arrays has to overwrite the strides.
  for (uint32_t& stride : lock.m_vertexStrides)
    stride = size;
  // Two bytes an index, matching the GL_UNSIGNED_SHORT of the draws.
  lock.m_indexSize = lock.m_indexAction ? 2 : 0;
  if (buf->m_fillCallback && (lock.m_vertexAction || lock.m_indexAction))
    buf->m_fillCallback(&lock, buf);
  // Returning here leaves the index pointer null, which makes BufRender draw nothing for this
  // lock.
  if (!lock.m_vertexPtrs[GxVM_Position] || !lock.m_indexPtr) {
    GxLog("CGxDeviceOpenGl::BufLock(): the fill callback gave no %s; the buffer is not drawn",
          lock.m_vertexPtrs[GxVM_Position] ? "indices" : "positions");
    return;
  }
  ogl->m_indexPtr = lock.m_indexPtr;
  if (!m_glContext)
    return;
  // The callback's colours go to OpenGL as they are, without the swap of the immediate path, so
  // they must already be in RGBA order.
  IArraysSet(static_cast<const C3Vector*>(lock.m_vertexPtrs[GxVM_Position]), lock.m_vertexStrides[GxVM_Position],
             static_cast<const C3Vector*>(lock.m_vertexPtrs[GxVM_Normal]), lock.m_vertexStrides[GxVM_Normal],
             lock.m_vertexPtrs[GxVM_Color], lock.m_vertexStrides[GxVM_Color],
             static_cast<const C2Vector*>(lock.m_vertexPtrs[GxVM_Tex0]), lock.m_vertexStrides[GxVM_Tex0],
             static_cast<const C2Vector*>(lock.m_vertexPtrs[GxVM_Tex1]), lock.m_vertexStrides[GxVM_Tex1]);
  if (!lock.m_vertexPtrs[GxVM_Color])
    IColorSelect(Cs_Material);
  // Covers the vertex count given at creation, so each array the callback supplies has to hold
  // that many entries.
  IArraysLock(buf->m_numVertices);
}

// A batch that reaches past the buffer's indices or vertices is skipped.
void CGxDeviceOpenGl::BufRender(const CGxBatch* batches, uint32_t count) {
  CGxDevice::BufRender(batches, count);
  CGxBufOgl* buf = static_cast<CGxBufOgl*>(m_bufLocked);
  if (!buf || !buf->m_indexPtr || !m_glContext)
    return;
  // Sends pending state once, before the loop, so all batches of a call draw with the same state.
  IFlush();
  for (uint32_t i = 0; i < count; ++i) {
    const CGxBatch& batch = batches[i];
    if (!batch.m_count)
      continue;
    // The sum is made in 64 bits: a start of 0xFFFFFFFF with a count of 2 would wrap to 1 in 32
    // bits and pass. A maximum index with its top bit set counts as not given and is not checked.
    bool inside = batch.m_primType < GxPrims_Last && (uint64_t)batch.m_start + batch.m_count <= buf->m_numIndices &&
                  ((int32_t)batch.m_maxIndex < 0 || batch.m_maxIndex < buf->m_numVertices);
    if (!inside) {
      GxLog("CGxDeviceOpenGl::BufRender(): batch %u (type %u, first %u, count %u, max %d) outside the buffer "
            "(%u indices, %u vertices); skipped", i, batch.m_primType, batch.m_start, batch.m_count,
            (int)batch.m_maxIndex, buf->m_numIndices, buf->m_numVertices);
      continue;
    }
    // The start counts indices, so a start of 6 begins 12 bytes in.
    const uint16_t* indices = buf->m_indexPtr + batch.m_start;
    if (GlExtHas(GlExt_DrawRangeElements)) {
      // An unset minimum becomes 0, a lower bound that holds for any index.
      GLuint minIndex = (int32_t)batch.m_minIndex < 0 ? 0 : batch.m_minIndex;
      GLuint maxIndex = (int32_t)batch.m_maxIndex < 0 ? buf->m_numVertices : batch.m_maxIndex;
      g_glExt.glDrawRangeElementsEXT(s_glPrims[batch.m_primType], minIndex, maxIndex, (GLsizei)batch.m_count,
                                     GL_UNSIGNED_SHORT, indices);
    } else {
      glDrawElements(s_glPrims[batch.m_primType], (GLsizei)batch.m_count, GL_UNSIGNED_SHORT, indices);
    }
  }
}

void CGxDeviceOpenGl::BufUnlock() {
  CGxDevice::BufUnlock();
  IArraysUnlock();
}

// ---- immediate pointers ----------------------------------------------------------------------
// Packed colours go 32 bytes at a time through one byte shuffle where the processor has AVX2,
// else through vector masks and shifts.
void CGxDeviceOpenGl::SwapColors(uint32_t count, const CImVector* color, uint32_t stride, uint32_t* out) {
  uint32_t i = 0;
  if (stride == sizeof(CImVector)) {
    const uint8_t* in = reinterpret_cast<const uint8_t*>(color);
    // Whatever the block loops leave, at most seven colours, falls to the loop below. With any
    // other stride the index stays 0 and that loop does them all.
    i = OsCpuHasAvx2() ? SwapPackedAvx2(in, out, count) : SwapPacked(in, out, count);
  }
  for (; i < count; ++i) {
    uint32_t c;
    memcpy(&c, At(color, stride, i), sizeof c);
    out[i] = SwapRedBlue(c);
  }
}

// A bone index at or past the bone count takes the identity, so bad model data reads nothing
// beyond the bones.
void CGxDeviceOpenGl::SkinVertices(uint32_t count, const C3Vector* pos, uint32_t posStride, const C3Vector* normal,
                                   uint32_t normalStride, const uint8_t* bone, uint32_t boneStride, C3Vector* outPos,
                                   C3Vector* outNormal) const {
  const C34Matrix* bones    = m_bones;
  // Without bones the count is 0, so every index is out of range and the vertices are copied
  // unchanged.
  uint32_t         numBones = bones ? m_numBones : 0;
  for (uint32_t i = 0; i < count; ++i) {
    const C3Vector& p = *At(pos, posStride, i);
    const C3Vector& n = *At(normal, normalStride, i);
    // Only the first index of each vertex is read. A missing bone array yields the bone count
    // itself, which takes the copying branch below.
    uint32_t index = bone ? bone[(size_t)boneStride * i] : numBones;
    if (index >= numBones) {
      outPos[i]    = p;
      outNormal[i] = n;
      continue;
    }
    const C34Matrix& m = bones[index];
    // Vectors are rows: x scales row a, y row b, z row c, and d is the translation. With no
    // rotation and d at (0, 0, 2), the position (1, 0, 0) becomes (1, 0, 2).
    outPos[i]    = C3Vector(p.x * m.a0 + p.y * m.b0 + p.z * m.c0 + m.d0, p.x * m.a1 + p.y * m.b1 + p.z * m.c1 + m.d1,
                            p.x * m.a2 + p.y * m.b2 + p.z * m.c2 + m.d2);
    // A normal is a direction, so d is left out. The result is not normalised, and a bone that
    // scales also changes its length.
    outNormal[i] = C3Vector(n.x * m.a0 + n.y * m.b0 + n.z * m.c0, n.x * m.a1 + n.y * m.b1 + n.z * m.c1,
                            n.x * m.a2 + n.y * m.b2 + n.z * m.c2);
  }
}

void CGxDeviceOpenGl::PrimLockAndProcessVertexPtrs(uint32_t count, const C3Vector* pos, uint32_t posStride,
                                                   const C3Vector* normal, uint32_t normalStride,
                                                   const CImVector* color, uint32_t colorStride, const void* bone,
                                                   uint32_t boneStride, const C2Vector* tex0, uint32_t tex0Stride,
                                                   const C2Vector* tex1, uint32_t tex1Stride) {
  CGxDevice::PrimLockAndProcessVertexPtrs(count, pos, posStride, normal, normalStride, color, colorStride, bone,
                                          boneStride, tex0, tex0Stride, tex1, tex1Stride);
  if (!m_glContext || !pos || !count)
    return;
  if (!normal) {
    normal       = &s_defaultNormal;
    normalStride = 0;
  }
  // The scratch arrays grow but do not shrink here, and they are sized together, so the count of
  // one speaks for all three.
  if (m_scratchPos.Count() < count) {
    m_scratchPos.SetCount(count);
    m_scratchNormal.SetCount(count);
    m_scratchColor.SetCount(count);
  }
  if (m_vertexShader == 1) {
    SkinVertices(count, pos, posStride, normal, normalStride, static_cast<const uint8_t*>(bone), boneStride,
                 m_scratchPos.Data(), m_scratchNormal.Data());
    pos          = m_scratchPos.Data();
    posStride    = sizeof(C3Vector);
    normal       = m_scratchNormal.Data();
    // A constant normal has become a full array by now, as each vertex's bone may turn it
    // differently.
    normalStride = sizeof(C3Vector);
  } else if (!YASSERTTEXT(m_vertexShader == 0, "0")) {
    return;
  }
  if (!YASSERTTEXT(m_vertexBufferFormat < GxVertexBufferFormats_Last, "m_vertexBufferFormat"))
    return;
  const CFormatArrays& arrays = s_formatArrays[m_vertexBufferFormat];
  const uint32_t* rgba = nullptr;
  // A colour stride of 0 means one colour for all vertices; it skips the array and is set as a
  // constant below.
  if (arrays.color && color && colorStride) {
    SwapColors(count, color, colorStride, m_scratchColor.Data());
    rgba = m_scratchColor.Data();
  }
  IArraysSet(pos, posStride, normal, normalStride, rgba, sizeof(uint32_t), arrays.tex0 ? tex0 : nullptr, tex0Stride,
             arrays.tex1 ? tex1 : nullptr, tex1Stride);
  if (!rgba && arrays.color && color) {
    // The components are read by name, so no byte swap is needed; a byte of 51 becomes 0.2.
    float value[4] = {color->r / 255.0f, color->g / 255.0f, color->b / 255.0f, color->a / 255.0f};
    IColorSet(Cs_Constant, value);
    IColorSelect(Cs_Constant);
  } else if (!rgba) {
    IColorSelect(Cs_Material);
  }
  // Locked last, once all pointers are set. The arrays, scratch included, must not change until
  // PrimUnlockVertexPtrs.
  IArraysLock(count);
}

void CGxDeviceOpenGl::PrimLockIndexPtr(uint32_t primType, uint32_t count, const uint16_t* indices) {
  CGxDevice::PrimLockIndexPtr(primType, count, indices);
  // Only the pointer is kept, so the caller's indices must stay valid until PrimUnlockIndexPtr.
  m_primIndices = indices;
}

void CGxDeviceOpenGl::PrimDrawElements() {
  CGxDevice::PrimDrawElements();
  // Drawing needs both locks, vertices and indices; the type is checked here because it indexes
  // the primitive table.
  if (!m_glContext || !m_primIndices || m_primType >= GxPrims_Last || !m_vertexLocked)
    return;
  IFlush();
  glDrawElements(s_glPrims[m_primType], (GLsizei)m_indexCount, GL_UNSIGNED_SHORT, m_primIndices);
  // With a single buffer no swap follows to push the commands out, so they are flushed after each
  // draw.
  if (!MasterEnable(GxMasterEnable_DoubleBuffer))
    glFlush();
}

void CGxDeviceOpenGl::PrimUnlockIndexPtr() {
  CGxDevice::PrimUnlockIndexPtr();
  // The caller may free its indices after this, and a later draw without a new lock returns early.
  m_primIndices = nullptr;
}

void CGxDeviceOpenGl::PrimUnlockVertexPtrs() {
  CGxDevice::PrimUnlockVertexPtrs();
  IArraysUnlock();
}

void CGxDeviceOpenGl::PrimPointSize(float size) {
  CGxDevice::PrimPointSize(size);
  if (m_glContext)
    glPointSize(size);
}

void CGxDeviceOpenGl::PrimLineWidth(float width) {
  CGxDevice::PrimLineWidth(width);
  if (m_glContext)
    glLineWidth(width);
}
