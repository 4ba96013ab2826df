// Shared internals of the software Direct3D 9 library: the objects behind the interfaces and
// their reference bookkeeping.
//
// Every object counts two kinds of references: those its callers hold (m_ref, what AddRef and
// Release report) and the device's bindings (m_bind: a texture set on a stage, a buffer set as a
// stream, a surface set as render target). An object is "alive" for Reset and the leak report
// while callers hold it, and is freed once neither kind is left. Surfaces of a texture level and
// the device's implicit surfaces (back buffer, depth buffer) belong to their container: their
// references are counted on their own and, for texture levels, also keep the texture.
#pragma once

#include "Direct3D9/D3d9Script.h"

#include <set>
#include <vector>

class CD3d9Device;
class CD3d9Texture;

// The resource type that marks a pixel shader among a device's objects.
constexpr D3DRESOURCETYPE D3D9_RTYPE_PIXELSHADER = (D3DRESOURCETYPE)100;

// ---- reference bookkeeping ---------------------------------------------------------------------
class CD3d9Object {
public:
  explicit          CD3d9Object(CD3d9Device* device, D3DRESOURCETYPE type, D3DPOOL pool);
  virtual           ~CD3d9Object();
                    CD3d9Object(const CD3d9Object&) = delete;
  CD3d9Object&      operator=(const CD3d9Object&) = delete;

  uint32_t          AddCallerRef();
  uint32_t          ReleaseCallerRef();
  void              Bind()              { ++m_bind; }
  void              Unbind();
  // The device is going: callers' references stay valid, the object no longer reaches it.
  void              Detach()            { m_device = nullptr; }
  virtual void      Describe(std::string* out) const = 0;
  virtual void      Info(D3d9ObjectInfo* info) const = 0;
  virtual const void* Interface() const = 0;   // the pointer callers hold

  CD3d9Device*      m_device;
  D3DRESOURCETYPE   m_type;
  D3DPOOL           m_pool;
  uint32_t          m_ref  = 1;
  uint32_t          m_bind = 0;
  uint32_t          m_locks = 0;

private:
  void              FreeIfUnused();
};

// ---- surfaces ----------------------------------------------------------------------------------
// Memory of one level: a texture level, the back buffer or the depth buffer.
class CD3d9Surface final : public IDirect3DSurface9 {
public:
                    CD3d9Surface(CD3d9Device* device, CD3d9Texture* container, UINT width, UINT height,
                                 D3DFORMAT format, DWORD usage, D3DPOOL pool, bool lockable);

  uint32_t          AddRef() override;
  uint32_t          Release() override;
  HRESULT           GetDesc(D3DSURFACE_DESC* desc) override;
  HRESULT           LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT           UnlockRect() override;

  void              Bind();
  void              Unbind();
  bool              HeldByCallers() const { return m_ref != 0; }
  // The texel block or pixel row layout: pitch in bytes of a row (of 4-texel blocks for DXT).
  INT               Pitch() const       { return m_pitch; }
  uint8_t*          Bits()              { return m_bits.data(); }
  void              Fill(const RECT& rect, uint32_t word);   // word in the surface's own format
  void              Info(D3d9ObjectInfo* info) const;

  CD3d9Device*      m_device;
  CD3d9Texture*     m_container;        // null for the device's own surfaces
  UINT              m_width;
  UINT              m_height;
  D3DFORMAT         m_format;
  DWORD             m_usage;
  D3DPOOL           m_pool;
  bool              m_lockable;
  bool              m_locked = false;
  uint32_t          m_ref    = 0;       // callers' references (texture levels: on top of the texture's)
  uint32_t          m_bind   = 0;
  uint32_t          m_locks  = 0;
  INT               m_pitch;
  std::vector<uint8_t> m_bits;
};

// ---- textures ----------------------------------------------------------------------------------
class CD3d9Texture final : public IDirect3DTexture9, public CD3d9Object {
public:
                    CD3d9Texture(CD3d9Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                                 D3DFORMAT format, D3DPOOL pool);
                    ~CD3d9Texture() override;

  uint32_t          AddRef() override  { return AddCallerRef(); }
  uint32_t          Release() override { return ReleaseCallerRef(); }
  DWORD             GetLevelCount() override;
  HRESULT           GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
  HRESULT           GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
  HRESULT           LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
  HRESULT           UnlockRect(UINT level) override;
  void              Describe(std::string* out) const override;
  void              Info(D3d9ObjectInfo* info) const override;
  const void*       Interface() const override { return static_cast<const IDirect3DTexture9*>(this); }

  UINT              m_width;
  UINT              m_height;
  DWORD             m_usage;
  D3DFORMAT         m_format;
  std::vector<CD3d9Surface*> m_levels;
};

// ---- buffers -----------------------------------------------------------------------------------
class CD3d9Buffer : public CD3d9Object {
public:
                    CD3d9Buffer(CD3d9Device* device, D3DRESOURCETYPE type, UINT length, DWORD usage, D3DPOOL pool);

  HRESULT           LockBytes(UINT offset, UINT size, void** data, DWORD flags);
  HRESULT           UnlockBytes();
  void              Describe(std::string* out) const override;

  UINT              m_length;
  DWORD             m_usage;
  bool              m_locked = false;
  std::vector<uint8_t> m_bytes;
};

class CD3d9VertexBuffer final : public IDirect3DVertexBuffer9, public CD3d9Buffer {
public:
                    CD3d9VertexBuffer(CD3d9Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);

  uint32_t          AddRef() override  { return AddCallerRef(); }
  uint32_t          Release() override { return ReleaseCallerRef(); }
  HRESULT           Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT           Unlock() override  { return UnlockBytes(); }
  HRESULT           GetDesc(D3DVERTEXBUFFER_DESC* desc) override;
  void              Info(D3d9ObjectInfo* info) const override;
  const void*       Interface() const override { return static_cast<const IDirect3DVertexBuffer9*>(this); }

  DWORD             m_fvf;
};

class CD3d9IndexBuffer final : public IDirect3DIndexBuffer9, public CD3d9Buffer {
public:
                    CD3d9IndexBuffer(CD3d9Device* device, UINT length, DWORD usage, D3DPOOL pool);

  uint32_t          AddRef() override  { return AddCallerRef(); }
  uint32_t          Release() override { return ReleaseCallerRef(); }
  HRESULT           Lock(UINT offset, UINT size, void** data, DWORD flags) override;
  HRESULT           Unlock() override  { return UnlockBytes(); }
  HRESULT           GetDesc(D3DINDEXBUFFER_DESC* desc) override;
  void              Info(D3d9ObjectInfo* info) const override;
  const void*       Interface() const override { return static_cast<const IDirect3DIndexBuffer9*>(this); }
};

// ---- shaders -----------------------------------------------------------------------------------
class CD3d9PixelShader final : public IDirect3DPixelShader9, public CD3d9Object {
public:
                    CD3d9PixelShader(CD3d9Device* device, const DWORD* tokens, uint32_t count);

  uint32_t          AddRef() override  { return AddCallerRef(); }
  uint32_t          Release() override { return ReleaseCallerRef(); }
  void              Describe(std::string* out) const override;
  void              Info(D3d9ObjectInfo* info) const override;
  const void*       Interface() const override { return static_cast<const IDirect3DPixelShader9*>(this); }

  std::vector<DWORD> m_tokens;
};

// ---- the device --------------------------------------------------------------------------------
class CD3d9Device;

class CD3d9 final : public IDirect3D9 {
public:
                    CD3d9();
                    ~CD3d9();

  uint32_t          AddRef() override;
  uint32_t          Release() override;
  UINT              GetAdapterCount() override { return 1; }
  HRESULT           GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
  UINT              GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
  HRESULT           EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override;
  HRESULT           GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
  HRESULT           CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
  HRESULT           GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
  HRESULT           CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) override;

  void              DeviceGone(CD3d9Device* device) { m_devices.erase(device); }

private:
  uint32_t          m_ref = 1;
  std::set<CD3d9Device*> m_devices;
};

// ---- shared helpers ----------------------------------------------------------------------------
// Counts a call, and keeps its record while the journal records.
void     D3d9Count        (D3d9Call call);
void     D3d9Log          (D3d9Call call, uint32_t a, uint32_t b, uint32_t value, const void* object = nullptr,
                           const float* data = nullptr, uint32_t floats = 0);
void     D3d9RecordLock   (D3DRESOURCETYPE type, const void* object, UINT offset, UINT size, const RECT* rect,
                           DWORD flags, HRESULT result);
void     D3d9AddLeak      (const std::string& text);
// Whether the script supports the format as that resource type with every usage given.
bool     D3d9FormatSupported(D3DFORMAT format, D3DRESOURCETYPE type, DWORD usage);
// Converts an 0xAARRGGBB colour to a pixel word of the format.
uint32_t D3d9PackColor    (D3DFORMAT format, D3DCOLOR color);
uint32_t D3d9PackDepth    (D3DFORMAT format, float z, DWORD stencil);
// Devices of this library, for the state queries.
CD3d9Device* D3d9FindDevice(IDirect3DDevice9* device);

class CD3d9Device final : public IDirect3DDevice9 {
public:
                    CD3d9Device(CD3d9* d3d, DWORD behaviorFlags);
                    ~CD3d9Device();
  // Takes the present parameters (filling in sizes and format) and makes the implicit surfaces.
  HRESULT           Init(D3DPRESENT_PARAMETERS* params);

  uint32_t          AddRef() override;
  uint32_t          Release() override;
  HRESULT           TestCooperativeLevel() override;
  HRESULT           Reset(D3DPRESENT_PARAMETERS* params) override;
  HRESULT           Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) override;
  HRESULT           GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) override;
  void              SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) override;
  HRESULT           BeginScene() override;
  HRESULT           EndScene() override;
  HRESULT           Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) override;
  HRESULT           CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                  IDirect3DTexture9** texture, void* sharedHandle) override;
  HRESULT           CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, IDirect3DVertexBuffer9** buffer,
                                       void* sharedHandle) override;
  HRESULT           CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      IDirect3DIndexBuffer9** buffer, void* sharedHandle) override;
  HRESULT           CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
  HRESULT           SetRenderTarget(DWORD index, IDirect3DSurface9* surface) override;
  HRESULT           GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;
  HRESULT           GetDepthStencilSurface(IDirect3DSurface9** surface) override;
  HRESULT           SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT           SetViewport(const D3DVIEWPORT9* viewport) override;
  HRESULT           GetViewport(D3DVIEWPORT9* viewport) override;
  HRESULT           SetMaterial(const D3DMATERIAL9* material) override;
  HRESULT           SetLight(DWORD index, const D3DLIGHT9* light) override;
  HRESULT           LightEnable(DWORD index, BOOL enable) override;
  HRESULT           SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT           SetTexture(DWORD stage, IDirect3DTexture9* texture) override;
  HRESULT           SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
  HRESULT           SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
  HRESULT           ValidateDevice(DWORD* passes) override;
  HRESULT           DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primCount) override;
  HRESULT           SetFVF(DWORD fvf) override;
  HRESULT           SetVertexShader(IDirect3DVertexShader9* shader) override;
  HRESULT           SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) override;
  HRESULT           SetIndices(IDirect3DIndexBuffer9* buffer) override;
  HRESULT           SetPixelShader(IDirect3DPixelShader9* shader) override;
  HRESULT           SetPixelShaderConstantF(UINT startRegister, const float* data, UINT count) override;

  void              Adopt(CD3d9Object* object)  { m_objects.insert(object); }
  void              Forget(CD3d9Object* object) { m_objects.erase(object); }
  // The library object is going: the device stays usable but is no longer listed there.
  void              DetachLibrary()             { m_d3d = nullptr; }
  uint32_t          LiveObjects(bool anyPool, D3DPOOL pool) const;
  // The object of this device that callers know by the pointer, or null.
  const CD3d9Object* FindObject(const void* object) const;
  const CD3d9Surface* FindSurface(const void* surface) const;
  const D3d9DeviceState& State() const          { return m_state; }

private:
  HRESULT           MakeSurfaces(const D3DPRESENT_PARAMETERS& params);
  void              FreeSurfaces();
  void              SetStateDefaults();
  void              UnbindAll();
  std::string       CheckDraw(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                              UINT startIndex, UINT primCount) const;
  void              CopyToWindow(HWND window);

  CD3d9*            m_d3d;
  uint32_t          m_ref = 1;
  D3d9DeviceState   m_state;
  std::set<CD3d9Object*> m_objects;
  CD3d9Surface*     m_backBuffer   = nullptr;
  CD3d9Surface*     m_depth        = nullptr;
  CD3d9Surface*     m_renderTarget = nullptr;     // bound
  CD3d9Texture*     m_textures[D3D_MAXSTAGES] = {};
  CD3d9VertexBuffer* m_stream      = nullptr;
  CD3d9IndexBuffer* m_indices      = nullptr;
  CD3d9PixelShader* m_pixelShader  = nullptr;
};
