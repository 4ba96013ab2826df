// CGxDevice: the abstract graphics device. It keeps everything that does not depend on the
// graphics API: render states with their stack and hardware copy, matrix stacks and viewport,
// lights, the immediate-mode arrays, the texture list and its accounting, buffer bookkeeping,
// the shader tables, capabilities and display format, gamma ramps, the frame capture and the
// per-frame performance counters. The back ends derive from it, define the pure operations and
// extend most others, usually calling the base version first.
#pragma once

#include "Os/Input.h"
#include "Quillan/C2Vector.h"
#include "Quillan/C34Matrix.h"
#include "Quillan/C3Vector.h"
#include "Quillan/C44Matrix.h"
#include "Quillan/CImVector.h"
#include "Quillan/CRect.h"
#include "Quillan/CiRect.h"
#include "gx/CGxBuf.h"
#include "gx/CGxCaps.h"
#include "gx/CGxFormat.h"
#include "gx/CGxLight.h"
#include "gx/CGxMatrixStack.h"
#include "gx/CGxShader.h"
#include "gx/CGxTex.h"
#include "gx/GxRenderState.h"
#include "stpl.h"

#include <cstdint>
#include <type_traits>

struct OsWindow;

// ---- constants -------------------------------------------------------------------------------
enum EGxPerfCounter {
  GxPerf_Fps            = 0,
  GxPerf_Frame          = 1,
  GxPerf_Vertices       = 2,
  GxPerf_Primitives     = 3,
  GxPerf_Batches        = 4,
  GxPerf_Textures       = 5,
  GxPerf_TextureBytes   = 6,
  GxPerf_TexUploads     = 7,
  GxPerf_TexUploadBytes = 8,
  GxPerf_TexUsed        = 9,
  GxPerf_TexUsedBytes   = 10,
  GxPerf_VertexBytes    = 11,
  GxPerf_IndexBytes     = 12,
  GxPerfCounters_Last   = 13
};

enum EGxVertexShader { GxVertexShaders_Last = 2 };

enum EGxOverride { GxOverride_PixelShader = 0, GxOverrides_Last = 1 };

constexpr uint32_t GX_API_NONE           = 2;
constexpr uint32_t GX_FRAMERATE_RING     = 8;      // frames averaged by the frame rate
constexpr uint64_t GX_FRAMERATE_MINTICKS = 1024;   // a ring summing to no more reads 99
constexpr uint32_t GX_FRAMERATE_FAST     = 99;
constexpr uint32_t GX_POOL_PERLOCK_SIZE  = 16384;  // pool sizes of write frequency 3
constexpr uint32_t GX_RENDERTARGETS      = 2;

// Immediate-mode attribute flags.
constexpr uint32_t GX_PRIMFLAG_POSITION  = 0x01;
constexpr uint32_t GX_PRIMFLAG_TEX0      = 0x02;   // stages 0 to 3: bits 1 to 4
constexpr uint32_t GX_PRIMFLAG_NORMAL    = 0x20;
constexpr uint32_t GX_PRIMFLAG_COLOR     = 0x40;
constexpr uint32_t GX_PRIM_TEXSTAGES     = 4;

// ---- types -----------------------------------------------------------------------------------
typedef uint16_t CGxGammaRamp[3][256];   // red, green, blue

// The frame rate's clock: processor ticks now. Tests replace it (CGxDevice::SetTickSource).
typedef uint64_t (*GXTICKSOURCE)();

// A growable array whose append keeps the rare growth out of line, for the render-state paths
// that run several times per draw.
template <class T>
class CGxRsArray : public TYGrowableArray<T> {
public:
  T*                Push()              { if (this->m_count >= this->m_alloc) Grow(); return &this->m_data[this->m_count++]; }
  // Room for n more, so that n pushes need no check (PushReserved).
  void              ReserveMore(uint32_t n) { if (this->m_count + n > this->m_alloc) this->Reserve(n, 1); }
  T*                PushReserved()      { return &this->m_data[this->m_count++]; }
  // Writes through a local cursor after ReserveMore keep the count out of memory until SetEnd.
  T*                End()               { return this->m_data + this->m_count; }
  void              SetEnd(T* end)      { this->m_count = (uintptr_t)(end - this->m_data); }
  void              Shrink(uint32_t n)  { if (n < this->m_count) this->m_count = n; }   // plain elements only

private:
  __attribute__((noinline)) void Grow() { this->Reserve(1, 1); }
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
};

struct CGxRenderTarget {
  CGxTex*           m_texture;
  uintptr_t         m_word;           // stored, not read by the base
  uintptr_t         m_reserved;
};

class CGxDevice {
public:
  // ---- virtual operations, in slot order -----------------------------------------------------
  virtual void      ITexUpload           (CGxTex* texId);
  virtual void      IRsSendToHw          (EGxRenderState which) = 0;
  virtual void      IShaderConstantsFlush(CGxShaderParamList* list, int force) = 0;
  virtual           ~CGxDevice           ();
  virtual int       DeviceCreate         (OsWindow* window, const CGxFormat* format);
  virtual int       DeviceCreate         (OSWINDOWPROC windowProc, const CGxFormat* format);
  virtual void      DeviceDestroy        ();
  virtual int       DeviceSetFormat      (const CGxFormat* format);
  virtual void      DeviceSetTexLodShift (uint32_t shift);
  virtual void      DeviceSetGammaRamp   (const CGxGammaRamp ramp);
  virtual void      DeviceSetGamma       (float gamma);
  virtual void      DeviceSetTex32Bit    (uint32_t flag);
  virtual OsWindow* DeviceWindowHandle   () = 0;
  virtual void      DeviceRequestCapture ();
  virtual void      DeviceGetCapture     (uint32_t* width, uint32_t* height, const NQuillan::CImVector** pixels);
  virtual int       DeviceReadColor      (const NQuillan::CiRect& rect, TYGrowableArray<NQuillan::CImVector>& pixels) = 0;
  virtual int       DeviceReadDepth      (const NQuillan::CiRect& rect, TYGrowableArray<float>& values) = 0;
  virtual int       DeviceWindowEvent    (uint32_t event, const NQuillan::CRect* rect, uintptr_t word) = 0;
  virtual void      DeviceSetRenderTarget(uint32_t index, CGxTex* texture, uintptr_t word);
  virtual int       DeviceOverride       (uint32_t override, uint32_t value);
  virtual int       DeviceWindowRect     (NQuillan::CRect* rect) = 0;
  virtual int       DeviceWindowScreenRect(NQuillan::CRect* rect) = 0;
  virtual int       DeviceWindowVisible  () = 0;
  virtual void      SceneSetClearColor   (NQuillan::CImVector color);
  virtual void      ScenePresent         (uint32_t flags);
  virtual void      SceneClear           (uint32_t mask);
  virtual void      XformSetViewport     (float minX, float maxX, float minY, float maxY, float minZ, float maxZ);
  virtual void      XformSetProjection   (const NQuillan::C44Matrix& matrix);
  virtual void      XformSetView         (const NQuillan::C44Matrix& matrix);
  virtual void      XformSetBones        (uint32_t numBones, const NQuillan::C34Matrix* matrices);
  virtual void      VertexShaderSelect   (uint32_t shader);
  virtual void      PrimLockAndProcessVertexPtrs(uint32_t count, const NQuillan::C3Vector* pos, uint32_t posStride,
                                         const NQuillan::C3Vector* normal, uint32_t normalStride,
                                         const NQuillan::CImVector* color, uint32_t colorStride,
                                         const void* bone, uint32_t boneStride,
                                         const NQuillan::C2Vector* tex0, uint32_t tex0Stride,
                                         const NQuillan::C2Vector* tex1, uint32_t tex1Stride);
  virtual void      PrimLockIndexPtr     (uint32_t primType, uint32_t count, const uint16_t* indices);
  virtual void      PrimDrawElements     ();
  virtual void      PrimUnlockIndexPtr   ();
  virtual void      PrimUnlockVertexPtrs ();
  virtual void      PrimBegin            (uint32_t primType);
  virtual void      PrimEnd              ();
  virtual void      PrimVertex           (const NQuillan::C3Vector& v);
  virtual void      PrimTexCoord         (uint32_t stage, const NQuillan::C2Vector& tc);
  virtual void      PrimNormal           (const NQuillan::C3Vector& n);
  virtual void      PrimColor            (NQuillan::CImVector c);
  virtual void      PrimPointSize        (float size);
  virtual void      PrimLineWidth        (float width);
  virtual void      LightSet             (uint32_t index, const CGxLight* light, const NQuillan::C3Vector* origin);
  virtual void      LightEnable          (uint32_t index, uint32_t enable);
  virtual int       MasterEnableSet      (uint32_t masterEnable, uint32_t enable);
  virtual CGxBuf*   BufCreate            (uint32_t writeFreq, uint32_t format, uint32_t numVertices,
                                          uint32_t numIndices, GXBUFFILLCALLBACK fillCallback, void* fillArg);
  virtual void      BufLock              (CGxBuf* buf);
  virtual void      BufRender            (const CGxBatch* batches, uint32_t count);
  virtual void      BufUnlock            ();
  virtual void      BufDestroy           (CGxBuf** buf);
  virtual int       BufSetPoolSize       (uint32_t writeFreq, uint32_t format, uint32_t vertexSize, uint32_t indexSize);
  virtual int       TexCreateEx          (EGxTexTarget target, uint32_t width, uint32_t height, uint32_t createFlags,
                                          EGxTexFormat format, EGxTexFormat dataFormat, CGxTexFlags flags,
                                          void* userArg, GXTEXCALLBACK userFunc, CGxTex** texId);
  virtual int       TexCreate            (uint32_t width, uint32_t height, EGxTexFormat format, CGxTexFlags flags,
                                          void* userArg, GXTEXCALLBACK userFunc, CGxTex** texId);
  virtual void      TexDestroy           (CGxTex* texId);
  virtual void      PixelShaderCreate    (CGxPixelShader** shader, const char* filename);
  virtual void      PixelShaderRelease   (CGxPixelShader** shader);
  virtual void      VertexShaderCreate   (CGxVertexShader** shader, const char* filename);
  virtual void      VertexShaderRelease  (CGxVertexShader** shader);

  // ---- construction ----------------------------------------------------------------------------
                    CGxDevice            ();
                    CGxDevice            (const CGxDevice&) = delete;
  CGxDevice&        operator=            (const CGxDevice&) = delete;

  // ---- window, render rectangle, capture -------------------------------------------------------
  void              SetWindowRect        (const NQuillan::CRect& rect);   // also the render rectangle
  void              SetRenderRect        (const NQuillan::CRect& rect);
  const NQuillan::CRect& WindowRect      () const { return m_windowRect; }
  const NQuillan::CRect& RenderRect      () const { return m_renderRect; }
  int               IsWindowed           () const { return m_format.m_window; }
  void              ICaptureFrame        ();
  void              ReleaseCapture       ();
  void              IClampToRenderRect   (NQuillan::CiRect* rect) const;
  uint32_t          PerfCounterGet       (uint32_t counter) const;
  void              ICapsDump            (const CGxCaps& caps) const;
  void              IFormatDump          (const CGxFormat& format) const;

  // ---- render states ---------------------------------------------------------------------------
  // The setters compare an ordinary state's value inline and store a change out of line; pointer
  // states, the blend mode (which also sets the alpha reference) and bad numbers go out of line.
  void              RsSet                (EGxRenderState which, int32_t value);
  void              RsSet                (EGxRenderState which, float value);
  void              RsSet                (EGxRenderState which, NQuillan::CImVector value);
  void              RsSet                (EGxRenderState which, float v0, float v1, float v2);
  void              RsSet                (EGxRenderState which, void* value);
  void              RsGet                (EGxRenderState which, int32_t& value) const;
  void              RsGet                (EGxRenderState which, float& value) const;
  void              RsGet                (EGxRenderState which, NQuillan::CImVector& value) const;
  void              RsGet                (EGxRenderState which, void*& value) const;
  void              RsGet                (EGxRenderState which, float& v0, float& v1, float& v2) const;
  void              RsPush               ();
  void              RsPop                ();
  void              RsSetDefaults        ();
  uint32_t          RsStackOffset        () const { return mStackOffsets.Count(); }
  void              IRsSync              (int force);
  void              IRsForceSend         (EGxRenderState which);
  uint32_t          MasterEnable         (uint32_t masterEnable) const;
  // For the back ends: sets *flag to the bit of the application word without mask1's bits, and
  // says whether that differs from the same bit of the hardware word without mask2's bits.
  static int        MasterEnableChanged  (uint32_t appWord, uint32_t hwWord, uint32_t mask1, uint32_t mask2,
                                          uint32_t bit, uint32_t* flag);

  // ---- transforms ------------------------------------------------------------------------------
  const NQuillan::C34Matrix* Bones       () const { return m_bones; }
  uint32_t          NumBones             () const { return m_numBones; }

  // ---- textures --------------------------------------------------------------------------------
  void              TexMarkDirty         (CGxTex* texId, const NQuillan::CiRect& rect, int uploadNow);
  void              TexSetUserFunc       (CGxTex* texId, GXTEXCALLBACK userFunc, void* userArg);
  void              TexSetFlags          (CGxTex* texId, CGxTexFlags flags);
  void              TexSetDataFormat     (CGxTex* texId, EGxTexFormat dataFormat);
  void              ITexMarkAsUsed       (CGxTex* texId);
  // Estimated bytes; a width or height of -1 takes the texture's own.
  uint32_t          TexMemorySize        (const CGxTex* texId, int32_t width = -1, int32_t height = -1) const;

  // ---- vertex formats --------------------------------------------------------------------------
  static int        VertexFormatHasColor (uint32_t format);
  static uint32_t   VertexFormatAddColor (uint32_t format);

  // ---- shaders ---------------------------------------------------------------------------------
  void              ShaderConstantsFlush (CGxShader* shader, int force);

  // ---- adapter queries without a device (GxDisplay) -------------------------------------------
  static int        DeviceAdapterID      (uint16_t* vendorId, uint16_t* deviceId, uint32_t* driverHi, uint32_t* driverLo);
  static int        DeviceAdapterInfer   (uint16_t* adapterClass);

  // ---- frame rate clock --------------------------------------------------------------------------
  // Replaces the frame rate's tick source and rate (null: the processor's counter and its
  // measured rate) and forgets the frames measured so far.
  static void       SetTickSource        (GXTICKSOURCE ticks, uint64_t ticksPerSecond);

  // ---- members, in declaration order -------------------------------------------------------------
  CGxRsArray<CGxPushedRenderState>     m_pushedStates;
  CGxRsArray<uint32_t>                 mStackOffsets;
  CGxRsArray<EGxRenderState>           m_dirtyStates;
  uint32_t          m_perfCounters[GxPerfCounters_Last]     = {};   // last frame
  uint32_t          m_perfCountersCur[GxPerfCounters_Last]  = {};   // this frame
  uint32_t          m_primType           = GxPrims_Last;
  uint32_t          m_indexCount         = 0;
  uint32_t          m_indexLocked        = 0;
  uint32_t          m_vertexLocked       = 0;
  uint32_t          m_inBeginEnd         = 0;
  NQuillan::C3Vector  m_primVertex;
  NQuillan::C2Vector  m_primTexCoord[GX_PRIM_TEXSTAGES];
  NQuillan::C3Vector  m_primNormal;
  NQuillan::CImVector m_primColor;
  TYGrowableArray<NQuillan::C3Vector>  m_primVertexArray;
  TYGrowableArray<NQuillan::C2Vector>  m_primTexCoordArray[GX_PRIM_TEXSTAGES];
  TYGrowableArray<NQuillan::C3Vector>  m_primNormalArray;
  TYGrowableArray<NQuillan::CImVector> m_primColorArray;
  TYGrowableArray<uint16_t>            m_primIndexArray;
  uint32_t          m_primMask           = 0;
  NQuillan::CRect   m_windowRect;         // t minY, l minX, b maxY, r maxX, in pixels
  NQuillan::CRect   m_renderRect;
  uint32_t          m_context            = 0;    // set by the back ends once their context exists
  uint32_t          m_api                = GX_API_NONE;
  uint32_t          m_cpuFeatures        = 0;
  CGxFormat         m_format;
  CGxCaps           m_caps;
  uint32_t          m_texLodShift        = 0;
  uint32_t          m_tex32Bit           = 0;
  NQuillan::CImVector m_clearColor       = NQuillan::CImVector(0xFF000000u);
  CGxGammaRamp      m_gammaRamp;
  CGxGammaRamp      m_desktopGammaRamp;
  OSWINDOWPROC      m_windowProc         = nullptr;
  float             m_viewport[6]        = {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f};   // minX maxX minY maxY minZ maxZ
  NQuillan::C44Matrix m_projection;
  const NQuillan::C34Matrix* m_bones     = nullptr;
  uint32_t          m_numBones           = 0;
  CGxMatrixStack    m_xforms[GxXforms_Last];
  CGxMatrixStack    m_texGen[GX_PRIM_TEXSTAGES];
  uint32_t          m_vertexShader       = 0;
  uint32_t          m_vertexBufferFormat = GxVertexBufferFormats_Last;
  TYHashObjectChunk<CGxPixelShader, HASHKEY_STRI>  m_pixelShaders;
  TYHashObjectChunk<CGxVertexShader, HASHKEY_STRI> m_vertexShaders;
  CGxLightBlock     m_appLights;
  CGxLightBlock     m_hwLights;
  TYList<CGxBuf, &CGxBuf::m_link> m_bufList;
  CGxBuf*           m_bufLocked          = nullptr;
  uint32_t          m_poolVertexSize[GxBufWriteFreqs_Last][GxVertexBufferFormats_Last];
  uint32_t          m_poolIndexSize[GxBufWriteFreqs_Last][GxVertexBufferFormats_Last];
  CGxBuf*           m_sharedBufs[GxVertexBufferFormats_Last] = {};
  TYGrowableArray<CGxAppRenderState>   m_appRenderStates;
  TYGrowableArray<CGxStateBom>         m_hwRenderStates;
  TYGrowableArray<CGxTex*>             m_textures;
  CGxRenderTarget   m_renderTargets[GX_RENDERTARGETS] = {};
  uint32_t          m_captureRequested   = 0;
  uint32_t          m_captureWidth       = 0;
  uint32_t          m_captureHeight      = 0;
  TYGrowableArray<NQuillan::CImVector> m_capturePixels;

private:
  bool              IRsValid             (EGxRenderState which) const;
  void              IRsSetInt            (EGxRenderState which, int32_t value);   // behind the inline setters
  void              IRsSetFloat          (EGxRenderState which, float value);
  void              IRsSetColor          (EGxRenderState which, NQuillan::CImVector value);
  void              IRsStore             (EGxRenderState which, CGxAppRenderState& rs, CGxStateWords value);
  void              IRsSetDefaultValues  ();
  uint32_t          IFrameRate           ();
  void              IShaderCreate        (CGxShader* shader, const char* kind, const char* filename, uint32_t magic,
                                          uint32_t numTargets, int32_t target);
  void              IShaderTablesDestroy ();
};

// ---- inline fast paths ---------------------------------------------------------------------------
// Lists the state as dirty, journals its value once per push level, then writes the new value
// whole (so nothing is read back through a wider load than was stored).
inline void CGxDevice::IRsStore(EGxRenderState which, CGxAppRenderState& rs, CGxStateWords value) {
  if (!rs.m_dirty) {
    *m_dirtyStates.Push() = which;
    rs.m_dirty = 1;
  }
  uint32_t depth = mStackOffsets.Count();
  if (rs.m_stackDepth != depth) {
    CGxPushedRenderState* pushed = m_pushedStates.Push();
    pushed->m_which      = which;
    pushed->m_stackDepth = rs.m_stackDepth;
    pushed->m_value      = rs.m_value;
    rs.m_stackDepth      = depth;
  }
  rs.m_value.m_v = value;
}

// An ordinary state (valid, not a pointer state, not the blend mode): its value is compared here
// and stored out of line; everything else goes to the full setters.
inline bool GxRsIsPlain(EGxRenderState which) {
  return (uint32_t)which < GxRenderStates_Last && which != GxRs_BlendingMode && g_gxRsType[which] != GxRsType_Ptr;
}

inline void CGxDevice::RsSet(EGxRenderState which, int32_t value) {
  if (!GxRsIsPlain(which))
    return IRsSetInt(which, value);
  uint32_t word = (uint32_t)value;
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  if (rs.m_value.m_u[0] != word)
    IRsStore(which, rs, CGxStateWords{word, word, word, 0});
}

inline void CGxDevice::RsSet(EGxRenderState which, float value) {
  if (!GxRsIsPlain(which))
    return IRsSetFloat(which, value);
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  if (rs.m_value.m_f[0] != value) {
    uint32_t word;
    __builtin_memcpy(&word, &value, sizeof word);
    IRsStore(which, rs, CGxStateWords{word, word, word, 0});
  }
}

inline void CGxDevice::RsSet(EGxRenderState which, NQuillan::CImVector value) {
  if (!GxRsIsPlain(which))
    return IRsSetColor(which, value);
  uint32_t word = value.Packed();
  CGxAppRenderState& rs = m_appRenderStates.Data()[which];
  if (rs.m_value.m_u[0] != word)
    IRsStore(which, rs, CGxStateWords{word, word, word, 0});
}
