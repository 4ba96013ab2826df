// CGxDeviceD3d: the Direct3D 9 back end of the device (api 1). It loads the Direct3D library at
// run time, owns an SDL window without OpenGL, creates and resets the Direct3D device, keeps the
// vertices and indices of buffers in pooled dynamic Direct3D buffers, uploads textures through
// the pixel blitter, and turns render states, lights and transforms into Direct3D calls through a
// cache of the states it last set. One Direct3D device exists at a time (m_thisDevice).
//
// Source files: CGxD3dDevice (device, window, frames, read-back, render targets), CGxD3dCaps,
// CGxD3dTexture, CGxD3dPrim (buffers and drawing), CGxD3dState and CGxD3dXform; the library
// loader is CGxDeviceD3d.cpp.
#pragma once

#include "Direct3D9/d3d9.h"
#include "gx/CGxDevice.h"

#include <cstdint>

struct OsLibrary;

// ---- constants -------------------------------------------------------------------------------
inline constexpr char GX_D3D_LIBRARY[]      = "d3d9.dll";
inline constexpr char GX_D3D_CREATEPROC[]   = "Direct3DCreate9";
inline constexpr char GX_D3D_WINDOW_TITLE[] = "A game in progress";
inline constexpr char GX_D3D_WINDOW_CLASS[] = "GxWindowClassD3d";
constexpr uint32_t GX_D3D_MAX_TMUS          = 4;
constexpr uint32_t GX_D3D_MAX_TEXSIZE       = 512;
constexpr uint32_t GX_D3D_DEFAULT_WIDTH     = 1024;   // the window of a create without a format
constexpr uint32_t GX_D3D_DEFAULT_HEIGHT    = 768;
constexpr uint32_t MinD3dBufVertices        = 256;
constexpr uint32_t MinD3dBufIndices         = 768;
constexpr uint32_t MaxD3dBufVertices        = 0x10000;
constexpr uint32_t GX_D3D_LIGHTS            = 8;
constexpr uint32_t GX_D3D_VALIDATE_MASK     = 0xFFF;  // one draw in 4096 checks the pipeline
constexpr uint32_t GX_D3D_STATE_UNKNOWN     = 0xFFFFFFFF;

// Direct3D formats of the colour and depth format numbers, and of the texture formats.
extern const D3DFORMAT g_gxFormatToD3dFormat[GxColorFormats_Last];
extern const D3DFORMAT s_GxTexFmtToD3dFmt[GxTexFormats_Last];
// Flexible vertex format code of each vertex format.
extern const DWORD     g_gxVertexFormatToFvf[GxVertexBufferFormats_Last];

// ---- pooled Direct3D buffers ---------------------------------------------------------------------
// A dynamic Direct3D vertex buffer that buffers of one write frequency and format share. Space is
// handed out front to back with no-overwrite locks and given back whole with a discard lock.
class CGxVertexBuffer_D3d : public CGxPool {
public:
                    CGxVertexBuffer_D3d  (IDirect3DVertexBuffer9* buffer, uint32_t format, uint32_t count);
                    ~CGxVertexBuffer_D3d () override;   // releases the buffer, unlinks every user
  // amount: vertices; pos -1: new space after the last (or, after the discard mark, from 0).
  int               Lock                 (void** ptr, uint32_t amount, int32_t pos) override;
  void              Unlock               () override;

  uint32_t          Count                () const { return m_size; }
  uint32_t          Start                () const { return m_counters[0]; }   // of the last new space
  uint32_t          Next                 () const { return m_counters[1]; }   // first free vertex

  IDirect3DVertexBuffer9* m_d3dBuffer;
  uint32_t          m_format;
};

// A list of vertex buffers of one write frequency and format, searched from the current one on.
class CGxVertexBufferList_D3d {
public:
                    ~CGxVertexBufferList_D3d();
  // Space for count vertices, locked; every buffer passed over gets the discard mark and its
  // users a vertex refill. Null when no buffer can hold the count.
  CGxVertexBuffer_D3d* FindSpace         (uint32_t count, void** ptr);

  uint32_t          m_maxCount           = 0;   // the largest m_count of its buffers
  uint32_t          m_totalCount         = 0;
  uint32_t          m_current            = 0;
  TYGrowableArray<CGxVertexBuffer_D3d*> m_buffers;
};

// A dynamic Direct3D index buffer, handed out front to back; wrapping marks every user for an
// index refill. Its users are linked through CGxBuf::m_apiLink.
class CGxIndexBuffer_D3d : public CGxPool {
public:
                    CGxIndexBuffer_D3d   (IDirect3DIndexBuffer9* buffer, uint32_t count);
                    ~CGxIndexBuffer_D3d  () override;
  int               Lock                 (void** ptr, uint32_t amount, int32_t pos) override;
  void              Unlock               () override;
  void              LinkUser             (CGxBuf* buf)   { m_users.Link(buf, STPL_LINK_AFTER, nullptr); }
  void              UnlinkUser           (CGxBuf* buf)   { m_users.Unlink(buf); }
  void              MarkUsersForRefill   (uint32_t vertexStatus, uint32_t indexStatus);

  uint32_t          Count                () const { return m_size; }
  uint32_t          Start                () const { return m_counters[0]; }
  uint32_t          Next                 () const { return m_counters[1]; }

  IDirect3DIndexBuffer9* m_d3dBuffer;
  TYList<CGxBuf, &CGxBuf::m_apiLink> m_users;
};

class CGxBufD3d : public CGxBuf {
public:
                    CGxBufD3d            (uint32_t writeFreq, uint32_t format, uint32_t numVertices,
                                          uint32_t numIndices, GXBUFFILLCALLBACK fillCallback, void* fillArg);
                    ~CGxBufD3d           ();
  bool              VBLValid             () const;
  bool              IBValid              () const;
  // Drops the list and both pool buffers; both parts must then get new space.
  void              DropPools            ();

  CGxVertexBufferList_D3d* m_vbl         = nullptr;
  CGxVertexBuffer_D3d*     m_vb          = nullptr;
  CGxIndexBuffer_D3d*      m_ib          = nullptr;
};

// ---- the device --------------------------------------------------------------------------------
class CGxDeviceD3d : public CGxDevice {
public:
  // The Direct3D state cache: render, sampler and stage states by entry.
  enum EDeviceState {
    Ds_SrcBlend = 0, Ds_DestBlend = 1, Ds_MagFilter0 = 2, Ds_MinFilter0 = 6, Ds_MipFilter0 = 10,
    Ds_AddressU0 = 14, Ds_AddressV0 = 18, Ds_TexTransformFlags0 = 22, Ds_MaxAnisotropy0 = 26,
    Ds_DiffuseMaterialSource = 30, Ds_AmbientMaterialSource = 31, Ds_AlphaBlendEnable = 32,
    Ds_AlphaTestEnable = 33,
    DeviceStates_Last = 34
  };

                    CGxDeviceD3d         ();
                    ~CGxDeviceD3d        () override;

  static CGxDeviceD3d* m_thisDevice;

  // ---- library ---------------------------------------------------------------------------------
  // Loads the library and creates its IDirect3D9 object: 1, or 0 with a log line and nothing
  // held. IUnloadD3dLib releases both and clears them.
  static int        ILoadD3dLib          (OsLibrary** library, IDirect3D9** d3d);
  static void       IUnloadD3dLib        (OsLibrary** library, IDirect3D9** d3d);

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
  OsWindow*         DeviceWindowHandle   () override { return m_hwnd; }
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

  // ---- for the back end's own files and its tests -------------------------------------------------
  IDirect3DDevice9* D3dDevice            () const { return m_d3dDevice; }
  // The process-wide texture format map back at the identity (tests).
  static void       ITexFormatMapReset   ();
  static uint32_t   ITexFormatMap        (uint32_t format);
  // The pipeline check runs when the draw counter's next value has no bits of
  // GX_D3D_VALIDATE_MASK: one draw in 4096, evenly spread (tests set the counter to force it).
  void              SetValidateCounter   (uint32_t value) { m_validateCounter = value; }
  // Interleaves vertices into memory (the immediate path's copy); dst must be 8-byte aligned for
  // the two-vertex path of PNT vertices.
  static void       InterleavePNT        (uint32_t count, const NQuillan::C3Vector* pos, const NQuillan::C3Vector* normal,
                                          const NQuillan::C2Vector* tex0, void* dst);
  // The checksum the light cache keeps of a light record.
  static uint32_t   ILightChecksum       (const D3DLIGHT9& light);
  // The flush's first step: the eight lights as records, sent through the light cache.
  void              ILightsFlush         ();
  // The light cache's pass over eight records: each sent only when it changed; returns how many
  // lights needed a call. ILightCacheFill makes the cache hold the records as if sent (tests).
  uint32_t          ILightCachePass      (const D3DLIGHT9 lights[GX_D3D_LIGHTS], const BOOL enables[GX_D3D_LIGHTS]);
  void              ILightCacheFill      (const D3DLIGHT9 lights[GX_D3D_LIGHTS], const BOOL enables[GX_D3D_LIGHTS]);
  // The projection sent to Direct3D for a matrix, by the current master enables.
  NQuillan::C44Matrix IProjectionRemap   (const NQuillan::C44Matrix& matrix);

  // ---- members beyond the base, in order of use -------------------------------------------------
  OsWindow*         m_hwnd               = nullptr;
  uint32_t          m_ownhwnd            = 0;
  int               m_windowClass        = 0;        // the window system started for the class
  OsLibrary*        m_d3dLib             = nullptr;
  IDirect3D9*       m_d3d                = nullptr;
  D3DCAPS9          m_d3dCaps            = {};
  D3DDISPLAYMODE    m_desktopDisplayMode = {};
  int               m_desktopModeRead    = 0;
  int               m_desktopRampSaved   = 0;
  IDirect3DDevice9* m_d3dDevice          = nullptr;
  D3DFORMAT         m_devAdapterFormat   = D3DFMT_UNKNOWN;   // the back buffer's
  D3DFORMAT         m_devDepthFormat     = D3DFMT_UNKNOWN;
  int               m_hwVertexProcessing = 0;
  IDirect3DSurface9* m_defColorSurface   = nullptr;   // saved back buffer
  IDirect3DSurface9* m_defDepthSurface   = nullptr;
  IDirect3DSurface9* m_rtSurfaces[GX_RENDERTARGETS] = {};
  int               m_inScene            = 0;
  int               m_windowVisible      = 1;
  int               m_resetNeeded        = 0;
  int               m_texArgb8888Supported = 0;
  uint32_t          m_clearCounter       = 0;
  uint32_t          m_deviceStates[DeviceStates_Last];
  // The light cache, by light: the index last sent (-1 unknown), the record, its enable and its
  // checksum. The records lie side by side, so an unchanged set compares in one pass.
  int32_t           m_lightCacheIndex[GX_D3D_LIGHTS];
  D3DLIGHT9         m_lightCacheRecord[GX_D3D_LIGHTS];
  BOOL              m_lightCacheEnable[GX_D3D_LIGHTS];
  uint32_t          m_lightCacheChecksum[GX_D3D_LIGHTS];
  uint32_t          m_lightCacheKnown = 0;              // bit i: light i's index is known
  CGxLight          m_lightSource[GX_D3D_LIGHTS];    // what each record was last built from
  D3DLIGHT9         m_lightRecords[GX_D3D_LIGHTS] = {};
  uint32_t          m_lightBuilt[GX_D3D_LIGHTS] = {};
  uint32_t          m_stageEnabled[GX_D3D_MAX_TMUS] = {};
  uint32_t          m_hwMasterEnables    = GX_MASTERENABLES_ALL;
  int               m_lastWorldIdentity  = 0;
  int               m_projectionLogged   = 0;
  D3DMATERIAL9      m_material           = {};
  uint32_t          m_validateCounter    = 0;
  // Pools by write frequency (1 and 2) and format; the immediate lists and the shared indices.
  CGxVertexBufferList_D3d* m_vertexLists[GxBufWriteFreqs_Last][GxVertexBufferFormats_Last] = {};
  CGxIndexBuffer_D3d*      m_indexBuffers[GxBufWriteFreqs_Last][GxVertexBufferFormats_Last] = {};
  CGxVertexBufferList_D3d* m_immVertexLists[GxVertexBufferFormats_Last] = {};
  CGxIndexBuffer_D3d*      m_immIndexBuffer = nullptr;
  // The immediate path: what the vertex and index locks gave, and what was made of it.
  uint32_t          m_immCount           = 0;
  const NQuillan::C3Vector*  m_immPos    = nullptr;
  const NQuillan::C3Vector*  m_immNormal = nullptr;
  const NQuillan::CImVector* m_immColor  = nullptr;
  const uint8_t*    m_immBone            = nullptr;
  const NQuillan::C2Vector*  m_immTex0   = nullptr;
  const NQuillan::C2Vector*  m_immTex1   = nullptr;
  uint32_t          m_immPosStride       = 0;
  uint32_t          m_immNormalStride    = 0;
  uint32_t          m_immColorStride     = 0;
  uint32_t          m_immBoneStride      = 0;
  uint32_t          m_immTex0Stride      = 0;
  uint32_t          m_immTex1Stride      = 0;
  CGxVertexBuffer_D3d* m_immVertexBuffer = nullptr;
  uint32_t          m_immVertexStart     = 0;
  uint32_t          m_immVertexFormat    = GxVertexBufferFormats_Last;
  uint32_t          m_immPrimType        = GxPrims_Last;
  uint32_t          m_immIndexCount      = 0;
  const uint16_t*   m_immIndices         = nullptr;
  uint32_t          m_immIndexStart      = 0;
  int               m_immVerticesPrepared = 0;
  int               m_immIndicesCopied   = 0;
  NQuillan::CImVector m_immMaterialColor;

private:
  // ---- device and window (CGxD3dDevice.cpp) ------------------------------------------------------
  int               ICreateWindow        (const CGxFormat& format);
  void              IDestroyWindow       ();
  int               ICreateD3dDevice     (const CGxFormat& format);
  void              IReleaseD3dDevice    ();
  void              IReleaseD3dResources (int all);
  void              ISetPresentParms     (D3DPRESENT_PARAMETERS* params, const CGxFormat& format);
  void              IBeginFrame          (uint32_t clearMask);
  void              IApplyGammaRamp      ();
  int               IReset               ();

  // ---- capabilities (CGxD3dCaps.cpp) -------------------------------------------------------------
  void              ICapsFill            ();
  int               ICheckTextureFormat  (DWORD usage, D3DFORMAT format);

  // ---- textures (CGxD3dTexture.cpp) ----------------------------------------------------------------
  void              ITexCreate           (CGxTex* texId, uint32_t width, uint32_t height, uint32_t levels);
  void              ITexUploadLevels     (CGxTex* texId, uint32_t startLevel, uint32_t numLevels, uint32_t width,
                                          uint32_t height);
  void              ITexReleaseAll       (int all);

  // ---- buffers and drawing (CGxD3dPrim.cpp) -------------------------------------------------------
  CGxVertexBuffer_D3d* ICreateVertexBuffer(uint32_t format, uint32_t numVertices);
  CGxIndexBuffer_D3d*  ICreateIndexBuffer (uint32_t numIndices);
  void              IBuildVertexList     (uint32_t format, uint32_t numVertices, CGxVertexBufferList_D3d** list);
  void              IBuildPools          (uint32_t format, uint32_t numVertices, CGxVertexBufferList_D3d** list,
                                          uint32_t numIndices, CGxIndexBuffer_D3d** indexBuffer);
  int               ICreatePools         ();
  void              IDestroyPools        ();
  void              IBufAttach           (CGxBufD3d* buf);
  void*             ILockVB              (CGxBufD3d* buf);
  void*             ILockIB              (CGxBufD3d* buf);
  void              IPrepareVertices     ();
  void              ICopyIndices         ();

  // ---- states, lights and transforms (CGxD3dState.cpp, CGxD3dXform.cpp) --------------------------
  void              IStateInit           ();
  void              IDsReset             ();
  void              IDsSet               (uint32_t which, uint32_t value);
  void              IFlush               ();
  int               ILightSend           (uint32_t index, const D3DLIGHT9& light, BOOL enable);
  void              ILightsResend        ();
  void              ILightCacheForget    ();
  void              IRsSendTexture       (uint32_t stage, CGxTex* texId);
  void              IRsSendTexOps        (uint32_t stage, int32_t blend);
  void              IRsSendTexGen        (uint32_t stage, int32_t texGen);
  void              IRsSendPixelShader   (CGxPixelShader* shader);
  void              ICreatePixelShader   (CGxPixelShader* shader);
  void              IMaterialSend        ();
  void              IXformWorldFlush     ();
  void              IXformTexFlush       (uint32_t stage);
  void              IValidatePipeline    ();
};

// The device's window procedure: window messages become device window events.
intptr_t GxD3dWindowProc(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);
