// CGxDeviceOpenGl: the OpenGL back end of the device (api 0). It owns an SDL window with an
// OpenGL context, keeps a cache of the OpenGL state it last set so that only changes are sent,
// translates render states, lights, matrices and shaders, uploads textures from their texel
// callbacks, draws buffers and vertex pointers, and renders into render-target textures through
// a framebuffer object. All OpenGL calls are made on the main thread with the context current.
#pragma once

#include "gx/CGxDevice.h"

#include <cstdint>

// ---- constants -------------------------------------------------------------------------------
inline constexpr char GX_OGL_WINDOW_TITLE[] = "A game in progress";
constexpr uint32_t GX_OGL_MAX_TMUS       = 4;
constexpr uint32_t GX_OGL_MAX_TEXSIZE    = 512;
constexpr uint32_t GX_OGL_RT_SIZE        = 512;    // the render-target framebuffer, both sides
constexpr uint32_t GX_OGL_MAX_ERRORS     = 256;    // errors polled at most per GetError
constexpr uint32_t GX_OGL_NO_UNIT        = 0xFFFFFFFF;
constexpr uint32_t GX_OGL_DEFAULT_WIDTH  = 1024;   // the window of a create without a format
constexpr uint32_t GX_OGL_DEFAULT_HEIGHT = 768;

// ---- the requested pixel format -----------------------------------------------------------------
struct CGxOglPixelFormat {
  uint32_t          m_color;              // red + green + blue
  uint32_t          m_red;
  uint32_t          m_green;
  uint32_t          m_blue;
  uint32_t          m_alpha;
  uint32_t          m_depth;
  uint32_t          m_stencil;
};

// What a format asks for; unknown colour formats ask for Rgb565 and unknown depth formats Ds160.
CGxOglPixelFormat GxOglRequestedPixelFormat(uint32_t colorFormat, uint32_t depthFormat);
// Whether the window system's format serves the request: depth and stencil at least as asked
// (stencil not checked for Ds24X), and in full screen the colour bits exactly (alpha not checked
// for ArgbX888).
int         GxOglPixelFormatMatches  (const CGxOglPixelFormat& asked, const CGxOglPixelFormat& got,
                                      const CGxFormat& format);

class CGxDeviceOpenGl : public CGxDevice {
public:
  // The OpenGL state cache.
  enum EDeviceState {
    Ds_DepthMask = 0, Ds_ActiveTexture = 1,
    Ds_TexTarget0 = 2, Ds_TexGenS0 = 6, Ds_TexGenT0 = 10, Ds_TexGenR0 = 14, Ds_TexGenQ0 = 18,
    Ds_TexEnvMode0 = 22, Ds_NormalArray = 26, Ds_ColorArray = 27, Ds_TextureArray0 = 28,
    Ds_VertexArrayRange = 32, Ds_PolygonOffsetFill = 33, Ds_PolygonOffset = 34, Ds_Blend = 35,
    Ds_AlphaTest = 36, Ds_RegisterCombiners = 37, Ds_PerStageConstants = 38, Ds_TextureShader = 39,
    Ds_FragmentProgram = 40, Ds_MatrixMode = 41, Ds_BlendFunc = 42,
    DeviceStates_Last = 43
  };
  // Where the colour comes from when no colour array is bound (and the array itself).
  enum EColorSource { Cs_None = -1, Cs_Material = 0, Cs_Constant = 1, Cs_Array = 2 };

                    CGxDeviceOpenGl      ();
                    ~CGxDeviceOpenGl     () override;

  // ---- operations of the device ------------------------------------------------------------------
  void              ITexUpload           (CGxTex* texId) override;
  void              IRsSendToHw          (EGxRenderState which) override;
  void              IShaderConstantsFlush(CGxShaderParamList* list, int force) override;
  int               DeviceCreate         (OsWindow* window, const CGxFormat* format) override;
  int               DeviceCreate         (OSWINDOWPROC windowProc, const CGxFormat* format) override;
  void              DeviceDestroy        () override;
  int               DeviceSetFormat      (const CGxFormat* format) override;
  void              DeviceSetTexLodShift (uint32_t shift) override;
  void              DeviceSetGammaRamp   (const CGxGammaRamp ramp) override;
  void              DeviceSetGamma       (float gamma) override;
  void              DeviceSetTex32Bit    (uint32_t flag) override;
  OsWindow*         DeviceWindowHandle   () override { return m_window; }
  int               DeviceReadColor      (const NQuillan::CiRect& rect, TYGrowableArray<NQuillan::CImVector>& pixels) override;
  int               DeviceReadDepth      (const NQuillan::CiRect& rect, TYGrowableArray<float>& values) override;
  int               DeviceWindowEvent    (uint32_t event, const NQuillan::CRect* rect, uintptr_t word) override;
  void              DeviceSetRenderTarget(uint32_t index, CGxTex* texture, uintptr_t word) override;
  int               DeviceOverride       (uint32_t override, uint32_t value) override;
  int               DeviceWindowRect     (NQuillan::CRect* rect) override;
  int               DeviceWindowScreenRect(NQuillan::CRect* rect) override;
  int               DeviceWindowVisible  () override;
  void              ScenePresent         (uint32_t flags) override;
  void              SceneClear           (uint32_t mask) override;
  void              XformSetViewport     (float minX, float maxX, float minY, float maxY, float minZ, float maxZ) override;
  void              XformSetProjection   (const NQuillan::C44Matrix& matrix) override;
  void              XformSetView         (const NQuillan::C44Matrix& matrix) override;
  void              PrimLockAndProcessVertexPtrs(uint32_t count, const NQuillan::C3Vector* pos, uint32_t posStride,
                                         const NQuillan::C3Vector* normal, uint32_t normalStride,
                                         const NQuillan::CImVector* color, uint32_t colorStride,
                                         const void* bone, uint32_t boneStride,
                                         const NQuillan::C2Vector* tex0, uint32_t tex0Stride,
                                         const NQuillan::C2Vector* tex1, uint32_t tex1Stride) override;
  void              PrimLockIndexPtr     (uint32_t primType, uint32_t count, const uint16_t* indices) override;
  void              PrimDrawElements     () override;
  void              PrimUnlockIndexPtr   () override;
  void              PrimUnlockVertexPtrs () override;
  void              PrimPointSize        (float size) override;
  void              PrimLineWidth        (float width) override;
  CGxBuf*           BufCreate            (uint32_t writeFreq, uint32_t format, uint32_t numVertices,
                                          uint32_t numIndices, GXBUFFILLCALLBACK fillCallback, void* fillArg) override;
  void              BufLock              (CGxBuf* buf) override;
  void              BufRender            (const CGxBatch* batches, uint32_t count) override;
  void              BufUnlock            () override;
  void              BufDestroy           (CGxBuf** buf) override;
  int               BufSetPoolSize       (uint32_t writeFreq, uint32_t format, uint32_t vertexSize, uint32_t indexSize) override;
  void              TexDestroy           (CGxTex* texId) override;
  void              PixelShaderCreate    (CGxPixelShader** shader, const char* filename) override;
  void              PixelShaderRelease   (CGxPixelShader** shader) override;

  // ---- for callers inside the back end and its tests ----------------------------------------------
  // Polls and logs the OpenGL errors (at most GX_OGL_MAX_ERRORS); returns how many it found.
  uint32_t          GetError             ();
  int               HasContext           () const { return m_glContext != nullptr; }
  // The OpenGL name of a texture, 0 when it has none.
  static uint32_t   TexName              (const CGxTex* texId);
  uint32_t          DsGet                (uint32_t which) const;
  // Skins positions and normals by the first bone index of each vertex (vertex program 1).
  void              SkinVertices         (uint32_t count, const NQuillan::C3Vector* pos, uint32_t posStride,
                                          const NQuillan::C3Vector* normal, uint32_t normalStride,
                                          const uint8_t* bone, uint32_t boneStride,
                                          NQuillan::C3Vector* outPos, NQuillan::C3Vector* outNormal) const;
  // Copies colours into RGBA order (the red and blue bytes swapped).
  static void       SwapColors           (uint32_t count, const NQuillan::CImVector* color, uint32_t stride, uint32_t* out);

private:
  // ---- window and context (Linux/CGxOglDeviceLinux.cpp) ------------------------------------------
  int               ICreateWindow        (const CGxFormat& format);
  void              IDestroyWindow       ();
  int               IDisplayOn           (const CGxFormat& format);
  void              IDisplayOff          ();
  int               ICreateContext       ();
  void              IDestroyContext      ();
  void              ISetDeviceGammaRamp  (const CGxGammaRamp ramp);
  void              ISwapBuffers         ();
  int               ISetSwapInterval     (int interval);
  void              ISaveDesktopGammaRamp();
  int               IFindDisplayMode     (CGxFormat* format);

  // ---- capabilities, initial state, render target (CGxDeviceOpenGl.cpp) --------------------------
  void              IContextReady        ();
  void              IContextLost         ();
  void              ICapsFill            ();
  void              IRenderTargetCreate  ();
  void              IRenderTargetRelease ();
  void              IRenderTargetCopy    (CGxTex* texId);
  void              IReadPixels          (const NQuillan::CiRect& rect, uint32_t glFormat, uint32_t glType,
                                          uint32_t bytesPerValue, void* out);

  // ---- state (CGxOglState.cpp) -------------------------------------------------------------------
  void              IStateInit           ();
  void              DsReset              ();
  void              DsSet                (uint32_t which, uint32_t value, int force = 0);
  void              DsSendToHw           (uint32_t which, uint32_t oldValue, uint32_t newValue);
  void              DsSetUnit            (uint32_t which, uint32_t unit, uint32_t value);
  void              IColorSet            (int32_t source, const float* value);
  void              IColorSelect         (int32_t source);
  void              IFlush               ();
  void              ILightsFlush         (int force);
  void              ILightSend           (uint32_t index, const CGxLight& light, int force);
  void              ILoadModelView       ();
  void              ILoadView            ();
  void              ITexMatricesFlush    ();
  void              ITexBoundUpload      ();
  void              IRsSendTexture       (uint32_t unit, CGxTex* texId);
  void              IRsSendTexGen        (uint32_t unit, int32_t value);
  void              ITexGenFromView      (uint32_t unit);
  void              IRsSendPixelShader   (CGxPixelShader* shader);
  void              ICreateProgram       (CGxPixelShader* shader);
  void              IReleaseProgram      (CGxPixelShader* shader);
  void              IShaderProgramsCreate();
  void              IShaderProgramsRelease();
  void              IRsSendMasterEnabled (uint32_t glCap, EGxRenderState which, uint32_t masterEnable);
  void              IProjectionLoad      ();
  void              IViewportLoad        ();

  // ---- textures and drawing (CGxOglTexture.cpp, CGxOglPrim.cpp) ---------------------------------
  void              IOglTexUpload        (CGxTex* texId, uint32_t unit);
  void              IOglTexBind          (CGxTex* texId, uint32_t unit);
  void              ITexSetParameters    (CGxTex* texId);
  void              ITexUploadLevel      (CGxTex* texId, uint32_t level, uint32_t glLevel, uint32_t width,
                                          uint32_t height, uint32_t pitch, const void* texels);
  void              ITexReleaseAll       ();
  int               IConvertDxtTo565     (CGxTex* texId, uint32_t width, uint32_t height, uint32_t* pitch,
                                          const void** texels);
  void              IArraysSet           (const NQuillan::C3Vector* pos, uint32_t posStride,
                                          const NQuillan::C3Vector* normal, uint32_t normalStride,
                                          const void* color, uint32_t colorStride,
                                          const NQuillan::C2Vector* tex0, uint32_t tex0Stride,
                                          const NQuillan::C2Vector* tex1, uint32_t tex1Stride);
  void              IArraysLock          (uint32_t count);
  void              IArraysUnlock        ();

  // ---- members, in order of use --------------------------------------------------------------------
  uint32_t          m_ownhwnd            = 0;
  OsWindow*         m_window             = nullptr;
  int               m_windowSystem       = 0;        // SDL's video started by this device
  void*             m_glContext          = nullptr;  // SDL_GLContext
  int               m_desktopRampSaved   = 0;
  // The framebuffer object that stands in for the pixel buffer of render targets.
  uint32_t          m_rtFramebuffer      = 0;
  uint32_t          m_rtColor            = 0;
  uint32_t          m_rtDepth            = 0;
  CGxTex*           m_rtTexture          = nullptr;  // the target being rendered into
  uint32_t          m_deviceStates[DeviceStates_Last];
  int32_t           m_colorSource        = Cs_None;
  int               m_colorSourceChanged = 1;
  float             m_colorValue[2][4]   = {};       // Cs_Material, Cs_Constant
  int               m_colorDirty[2]      = {1, 1};
  uint32_t          m_hwMasterEnables    = GX_MASTERENABLES_ALL;
  uint32_t          m_lockedVertices     = 0;        // arrays locked with compiled vertex arrays
  // Scratch of the immediate path: skinned positions and normals, colours in RGBA order.
  TYGrowableArray<NQuillan::C3Vector> m_scratchPos;
  TYGrowableArray<NQuillan::C3Vector> m_scratchNormal;
  TYGrowableArray<uint32_t>           m_scratchColor;
  TYGrowableArray<uint8_t>            m_scratchTexels;
  const uint16_t*   m_primIndices        = nullptr;
};

// The device's window procedure: window messages become device window events.
intptr_t GxDevWindowProc(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);
