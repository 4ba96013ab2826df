// The software device: present parameters and implicit surfaces, resets, frames and clears,
// resource creation, states, and the validation of draws.
#include "Direct3D9/D3d9Int.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A length of exactly 268435456 bytes is still accepted; the buffer creators refuse only what is
// greater.
constexpr UINT     D3D9_MAX_BUFFER_BYTES = 256u << 20;   // a larger buffer is out of video memory
// Ends the token walk in CreatePixelShader: a stream whose end token does not turn up below index
// 262144 is refused.
constexpr uint32_t D3D9_MAX_SHADER_TOKENS = 1u << 18;
constexpr UINT     D3D9_LIGHTS            = 8;
// Counted in registers of four floats, not in single floats.
constexpr UINT     D3D9_PS_CONSTANTS      = 256;

// Live devices, entered by the constructor and taken out by the destructor. The set owns nothing.
// Being a function-local static, it exists from the first call on, whatever the order in which
// other statics are built.
std::set<CD3d9Device*>& Devices() {
  static std::set<CD3d9Device*> s_devices;
  return s_devices;
}

D3DMATRIX Identity() {
  D3DMATRIX m = {};
  for (int i = 0; i < 4; ++i)
    m.m[i][i] = 1.0f;
  return m;
}

// Levels down to 1x1, counted on the longer side: 256x64 halves 256 eight times and gives 9. A
// zero size gives 1, so CreateTexture can call this before it has refused empty sizes.
UINT MipChainLength(UINT width, UINT height) {
  UINT longer = width > height ? width : height, levels = 1;
  while (longer > 1) {
    longer >>= 1;
    ++levels;
  }
  return levels;
}

// The display format a full-screen back buffer format runs on.
D3DFORMAT DisplayFormat(D3DFORMAT backBuffer) {
  // Formats with alpha run on their twin without it; the rest, A2R10G10B10 included, stand for
  // themselves and so need a display mode of that very format.
  switch (backBuffer) {
    case D3DFMT_A8R8G8B8: return D3DFMT_X8R8G8B8;
    case D3DFMT_A1R5G5B5: return D3DFMT_X1R5G5B5;
    default:              return backBuffer;
  }
}

bool IsBackBufferFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5: case D3DFMT_A2R10G10B10:
      return true;
    default:
      return false;
  }
}

// SDL_PIXELFORMAT_UNKNOWN tells CopyToWindow to leave the window alone.
uint32_t SdlFormat(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R5G6B5:      return SDL_PIXELFORMAT_RGB565;
    case D3DFMT_X1R5G5B5:    return SDL_PIXELFORMAT_RGB555;
    case D3DFMT_A1R5G5B5:    return SDL_PIXELFORMAT_ARGB1555;
    case D3DFMT_X8R8G8B8:    return SDL_PIXELFORMAT_RGB888;
    case D3DFMT_A8R8G8B8:    return SDL_PIXELFORMAT_ARGB8888;
    case D3DFMT_A2R10G10B10: return SDL_PIXELFORMAT_ARGB2101010;
    default:                 return SDL_PIXELFORMAT_UNKNOWN;
  }
}

// Indices a draw of primCount primitives reads.
UINT IndexCount(D3DPRIMITIVETYPE type, UINT primCount) {
  // Four triangles read 12 indices as a list but 6 as a strip or fan, since each one after the
  // first adds a single index. A type not listed here falls through to 0, which CheckDraw reports
  // as a bad primitive.
  switch (type) {
    case D3DPT_POINTLIST:     return primCount;
    case D3DPT_LINELIST:      return primCount * 2;
    case D3DPT_LINESTRIP:     return primCount + 1;
    case D3DPT_TRIANGLELIST:  return primCount * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:   return primCount + 2;
  }
  return 0;
}

// Numbers the transforms for SetTransform: 0 to 2 are world, view and projection, 3 and up are the
// texture stages in order, and -1 is a state that is not kept. SetTransform subtracts the 3 again,
// so both must change together.
int TransformSlot(D3DTRANSFORMSTATETYPE state) {
  if (state == D3DTS_WORLD)
    return 0;
  if (state == D3DTS_VIEW)
    return 1;
  if (state == D3DTS_PROJECTION)
    return 2;
  if (state >= D3DTS_TEXTURE0 && state < D3DTS_TEXTURE0 + D3D_MAXSTAGES)
    return 3 + (int)(state - D3DTS_TEXTURE0);
  return -1;
}

// Puts an object, or null, into a binding slot. The new object is bound before the old one is
// unbound, so setting the object that is already there does not leave it unbound in between. The
// slot is also updated before Unbind runs, so it no longer names the old object by then.
template <class T>
void Rebind(T*& slot, T* object) {
  if (object)
    object->Bind();
  T* old = slot;
  slot = object;
  if (old)
    old->Unbind();
}

}  // namespace

// ---- life ----------------------------------------------------------------------------------------
CD3d9Device::CD3d9Device(CD3d9* d3d, DWORD behaviorFlags) : m_d3d(d3d) {
  // The state is cleared as raw bytes here and in Init, so it must stay plain data: a member with
  // a constructor, such as a string or vector, would be corrupted.
  memset(&m_state, 0, sizeof m_state);
  // Stored now because Init reads the flags back from the state when it rebuilds it.
  m_state.behaviorFlags = behaviorFlags;
  Devices().insert(this);
}

// Whatever callers still hold is reported, detached and left to them.
CD3d9Device::~CD3d9Device() {
  // Bindings go first, so the report below describes the objects as they stand without them. This
  // leaves the back buffer bound as render target, which FreeSurfaces undoes further down.
  UnbindAll();
  // The loop walks a copy, so a change to m_objects while an object is being detached cannot
  // invalidate the iteration.
  std::vector<CD3d9Object*> held(m_objects.begin(), m_objects.end());
  for (CD3d9Object* object : held) {
    std::string what;
    object->Describe(&what);
    char text[96];
    snprintf(text, sizeof text, " still held (%u references) when its device is released", object->m_ref);
    D3d9AddLeak("Direct3D9: " + what + text);
    object->Detach();
  }
  m_objects.clear();
  FreeSurfaces();
  if (m_d3d)
    m_d3d->DeviceGone(this);
  Devices().erase(this);
}

// Checks and completes the parameters, makes the implicit surfaces and resets all state; Reset
// runs it again on a live device. The work is done on a copy, so the caller's structure is written
// only on success, and then holds the values really used, such as a back buffer count of 1 where 0
// was passed.
HRESULT CD3d9Device::Init(D3DPRESENT_PARAMETERS* params) {
  if (!params)
    return D3DERR_INVALIDCALL;
  D3DPRESENT_PARAMETERS p = *params;
  const D3d9Script& script = D3d9GetScript();
  if (p.BackBufferCount > 1 || p.MultiSampleType != D3DMULTISAMPLE_NONE)
    return D3DERR_INVALIDCALL;
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY)
    return D3DERR_INVALIDCALL;
  p.BackBufferCount = 1;
  if (p.Windowed) {
    // A windowed device presents into the desktop: its format, no refresh rate of its own.
    if (p.FullScreen_RefreshRateInHz != 0)
      return D3DERR_INVALIDCALL;
    if (p.BackBufferFormat == D3DFMT_UNKNOWN)
      p.BackBufferFormat = script.desktop.Format;
    // Both sides are reduced to display formats, so an A8R8G8B8 back buffer is accepted on an
    // X8R8G8B8 desktop while R5G6B5 is refused there.
    if (DisplayFormat(p.BackBufferFormat) != DisplayFormat(script.desktop.Format))
      return D3DERR_INVALIDCALL;
    // Width and height are filled in separately, from the window first and the script's size
    // second: 0x600 asked for with an 800x500 window becomes 800x600.
    if (!p.BackBufferWidth || !p.BackBufferHeight) {
      int w = 0, h = 0;
      if (p.hDeviceWindow)
        SDL_GetWindowSize(p.hDeviceWindow, &w, &h);
      p.BackBufferWidth  = p.BackBufferWidth ? p.BackBufferWidth : w > 0 ? (UINT)w : script.windowWidth;
      p.BackBufferHeight = p.BackBufferHeight ? p.BackBufferHeight : h > 0 ? (UINT)h : script.windowHeight;
    }
  } else {
    // Full screen fills nothing in: size and display format must match a listed mode exactly. Only
    // the refresh rate may be left at 0, which matches any.
    bool found = false;
    for (const D3DDISPLAYMODE& mode : script.modes)
      found |= mode.Width == p.BackBufferWidth && mode.Height == p.BackBufferHeight &&
               mode.Format == DisplayFormat(p.BackBufferFormat) &&
               (p.FullScreen_RefreshRateInHz == 0 || mode.RefreshRate == p.FullScreen_RefreshRateInHz);
    if (!found)
      return D3DERR_INVALIDCALL;
  }
  // Comes after the defaults are filled in, so a format or size taken from the desktop or window
  // passes the same test as one the caller gave.
  if (!IsBackBufferFormat(p.BackBufferFormat) || p.BackBufferWidth > 16384 || p.BackBufferHeight > 16384)
    return D3DERR_INVALIDCALL;
  if (p.EnableAutoDepthStencil &&
      !D3d9FormatSupported(p.AutoDepthStencilFormat, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL))
    return D3DERR_INVALIDCALL;
  // The surfaces must exist before SetStateDefaults, which copies the render target bound here
  // into the state. On failure the old state is not yet cleared.
  HRESULT hr = MakeSurfaces(p);
  if (D3dFailed(hr))
    return hr;
  *params = p;
  // The behavior flags are the one value carried over the clear. Scene and lost flags, lights and
  // shader constants all go back to zero, and the parameters are stored before SetStateDefaults
  // because it reads the depth setting and the back buffer size from them.
  DWORD behavior = m_state.behaviorFlags;
  memset(&m_state, 0, sizeof m_state);
  m_state.behaviorFlags = behavior;
  m_state.params        = p;
  SetStateDefaults();
  return D3D_OK;
}

// Overwrites m_backBuffer without freeing it, so on a reset FreeSurfaces has to run first. It also
// relies on FreeSurfaces for a null m_depth: without an automatic depth buffer the pointer is not
// touched here.
HRESULT CD3d9Device::MakeSurfaces(const D3DPRESENT_PARAMETERS& p) {
  bool lockable = (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0;
  m_backBuffer = new CD3d9Surface(this, nullptr, p.BackBufferWidth, p.BackBufferHeight, p.BackBufferFormat,
                                  D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, lockable);
  if (p.EnableAutoDepthStencil)
    m_depth = new CD3d9Surface(this, nullptr, p.BackBufferWidth, p.BackBufferHeight, p.AutoDepthStencilFormat,
                               D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, false);
  Rebind(m_renderTarget, m_backBuffer);
  return D3D_OK;
}

// The implicit surfaces go with the device unless a caller still holds one.
void CD3d9Device::FreeSurfaces() {
  // The target may be the back buffer itself, so the slot is emptied before that surface can be
  // deleted.
  Rebind(m_renderTarget, (CD3d9Surface*)nullptr);
  for (CD3d9Surface** slot : {&m_backBuffer, &m_depth}) {
    CD3d9Surface* surface = *slot;
    *slot = nullptr;
    if (!surface)
      continue;
    if (surface->m_ref) {
      D3d9AddLeak(surface == m_backBuffer ? "Direct3D9: the back buffer is still held when its device goes"
                                          : "Direct3D9: an implicit surface is still held when its device goes");
      // The surface outlives this call in the caller's hands, so it must not keep a pointer to a
      // device that may be gone before it.
      surface->m_device = nullptr;
      continue;
    }
    delete surface;
  }
}

// Writes just the defaults that differ from zero and leaves the rest to the memset in Init. It
// needs m_state.params and m_renderTarget to be set already.
void CD3d9Device::SetStateDefaults() {
  DWORD* rs = m_state.renderStates;
  // Depth testing starts enabled exactly when the device was given an automatic depth buffer.
  rs[D3DRS_ZENABLE]               = m_state.params.EnableAutoDepthStencil ? 1 : 0;
  rs[D3DRS_FILLMODE]              = D3DFILL_SOLID;
  rs[D3DRS_ZWRITEENABLE]          = 1;
  rs[D3DRS_SRCBLEND]              = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND]             = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE]              = D3DCULL_CCW;
  rs[D3DRS_ZFUNC]                 = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC]             = D3DCMP_ALWAYS;
  rs[D3DRS_LIGHTING]              = 1;
  // States that hold a float keep its bit pattern in the DWORD, not a converted integer.
  rs[D3DRS_FOGEND]                = 0x3F800000;   // 1.0f
  rs[D3DRS_FOGDENSITY]            = 0x3F800000;
  rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
  rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
  for (UINT s = 0; s < D3D_MAXSTAGES; ++s) {
    DWORD* samp = m_state.samplerStates[s];
    samp[D3DSAMP_ADDRESSU]      = D3DTADDRESS_WRAP;
    samp[D3DSAMP_ADDRESSV]      = D3DTADDRESS_WRAP;
    samp[D3DSAMP_MAGFILTER]     = D3DTEXF_POINT;
    samp[D3DSAMP_MINFILTER]     = D3DTEXF_POINT;
    samp[D3DSAMP_MIPFILTER]     = D3DTEXF_NONE;
    samp[D3DSAMP_MAXANISOTROPY] = 1;
    DWORD* tss = m_state.stageStates[s];
    // Stage 0 alone starts switched on; the others are disabled until the caller sets their
    // operations.
    tss[D3DTSS_COLOROP]       = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    tss[D3DTSS_ALPHAOP]       = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    // Each stage reads the texture coordinate set of its own number, so the zero left by the
    // memset would be right for stage 0 only.
    tss[D3DTSS_TEXCOORDINDEX] = s;
    m_state.texture[s]        = Identity();
  }
  m_state.world      = Identity();
  m_state.view       = Identity();
  m_state.projection = Identity();
  // Multiplying by 257 stretches 0..255 over the full 16 bits: 0 stays 0, 128 becomes 32896 and
  // 255 becomes 65535, a linear ramp.
  for (UINT i = 0; i < 256; ++i)
    m_state.gammaRamp.red[i] = m_state.gammaRamp.green[i] = m_state.gammaRamp.blue[i] = (WORD)(i * 257);
  m_state.viewport     = {0, 0, m_state.params.BackBufferWidth, m_state.params.BackBufferHeight, 0.0f, 1.0f};
  m_state.renderTarget = m_renderTarget;
}

// Each binding exists twice, as the bound object in a member and as a plain pointer in m_state
// that state queries read, so both are cleared together. The render target goes back to the back
// buffer rather than to null.
void CD3d9Device::UnbindAll() {
  for (UINT s = 0; s < D3D_MAXSTAGES; ++s) {
    Rebind(m_textures[s], (CD3d9Texture*)nullptr);
    m_state.textures[s] = nullptr;
  }
  Rebind(m_stream, (CD3d9VertexBuffer*)nullptr);
  Rebind(m_indices, (CD3d9IndexBuffer*)nullptr);
  Rebind(m_pixelShader, (CD3d9PixelShader*)nullptr);
  m_state.streamSource = nullptr;
  m_state.indices      = nullptr;
  m_state.pixelShader  = nullptr;
  Rebind(m_renderTarget, m_backBuffer);
  m_state.renderTarget = m_renderTarget;
}

uint32_t CD3d9Device::AddRef() {
  return ++m_ref;
}

// The last reference deletes the device, so nothing here may touch a member after the delete. A
// count already at zero returns 0 and deletes nothing.
uint32_t CD3d9Device::Release() {
  if (!m_ref)
    return 0;
  if (--m_ref)
    return m_ref;
  delete this;
  return 0;
}

// Counts what callers still hold: an object with m_ref at zero is left out even if it is still
// listed. The implicit surfaces are added separately and count as default pool. With anyPool set,
// the pool argument is ignored.
uint32_t CD3d9Device::LiveObjects(bool anyPool, D3DPOOL pool) const {
  uint32_t count = 0;
  for (const CD3d9Object* object : m_objects)
    count += object->m_ref && (anyPool || object->m_pool == pool);
  for (const CD3d9Surface* surface : {m_backBuffer, m_depth})
    count += surface && surface->m_ref && (anyPool || pool == D3DPOOL_DEFAULT);
  return count;
}

// ---- lost devices and resets -------------------------------------------------------------------
HRESULT CD3d9Device::TestCooperativeLevel() {
  D3d9Count(D3d9Call_TestCooperativeLevel);
  // Each call uses up one scripted result, and an empty queue means D3D_OK. With D3DERR_DEVICELOST
  // and D3DERR_DEVICENOTRESET queued, two calls return those and mark the device lost; the third
  // returns D3D_OK and clears the mark.
  std::deque<HRESULT>& levels = D3d9GetScript().cooperativeLevels;
  HRESULT hr = D3D_OK;
  if (!levels.empty()) {
    hr = levels.front();
    levels.pop_front();
  }
  m_state.lost = hr != D3D_OK;
  return hr;
}

// Refused, as drivers refuse it, while any default-pool object or implicit surface is held.
HRESULT CD3d9Device::Reset(D3DPRESENT_PARAMETERS* params) {
  D3d9Count(D3d9Call_Reset);
  // Both refusals come before anything is torn down, so a refused reset leaves bindings, surfaces
  // and state as they were. Managed objects do not stand in the way.
  if (!params || LiveObjects(false, D3DPOOL_DEFAULT))
    return D3DERR_INVALIDCALL;
  if (D3dFailed(D3d9GetScript().resetResult))
    return D3d9GetScript().resetResult;
  // Order matters: bindings are dropped, then the implicit surfaces freed, then Init makes new
  // ones over the emptied pointers.
  UnbindAll();
  FreeSurfaces();
  HRESULT hr = Init(params);
  // The old surfaces are already gone here, so until a later Reset succeeds there is no back
  // buffer or render target, and Present, GetBackBuffer and Clear refuse.
  if (D3dFailed(hr)) {
    m_state.lost = true;
    return hr;
  }
  return D3D_OK;
}

// ---- frames ------------------------------------------------------------------------------------
HRESULT CD3d9Device::Present(const RECT* source, const RECT* dest, HWND window, const void* dirtyRegion) {
  (void)source, (void)dest, (void)dirtyRegion;
  D3d9Count(D3d9Call_Present);
  // A frame cannot be shown in the middle of a scene; EndScene has to come first.
  if (m_state.inScene || !m_backBuffer)
    return D3DERR_INVALIDCALL;
  // Counted before the lost state is looked at, so a present on a lost device still adds one and
  // still copies the picture; only the result differs.
  D3d9GetJournal().presents += 1;
  CopyToWindow(window ? window : m_state.params.hDeviceWindow);
  return m_state.lost ? D3DERR_DEVICELOST : D3D_OK;
}

// The back buffer, scaled into the window's surface, so the frames can be watched.
void CD3d9Device::CopyToWindow(HWND window) {
  // Showing the picture is optional: without a window, SDL video or a matching SDL format the copy
  // is skipped, and Present's result does not depend on it.
  if (!window || !SDL_WasInit(SDL_INIT_VIDEO))
    return;
  SDL_Surface* target = SDL_GetWindowSurface(window);
  uint32_t     format = SdlFormat(m_backBuffer->m_format);
  if (!target || format == SDL_PIXELFORMAT_UNKNOWN)
    return;
  // The SDL surface borrows the back buffer's memory instead of copying it, so SDL_FreeSurface
  // below releases the wrapper and not the pixels.
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(m_backBuffer->Bits(), (int)m_backBuffer->m_width,
                                                           (int)m_backBuffer->m_height, 32, m_backBuffer->Pitch(),
                                                           format);
  if (!source)
    return;
  // SDL blends surfaces that have an alpha channel by default; a back buffer with alpha 0 would
  // then leave the window unchanged.
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  // Counts only frames that were both scaled and shown, so this number can lag behind the
  // journal's presents.
  if (SDL_BlitScaled(source, nullptr, target, nullptr) == 0 && SDL_UpdateWindowSurface(window) == 0)
    D3d9GetJournal().windowPresents += 1;
  SDL_FreeSurface(source);
}

HRESULT CD3d9Device::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type, IDirect3DSurface9** surface) {
  D3d9Count(D3d9Call_GetBackBuffer);
  if (!surface)
    return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (swapChain != 0 || index != 0 || type != D3DBACKBUFFER_TYPE_MONO || !m_backBuffer)
    return D3DERR_INVALIDCALL;
  // The caller gets a reference of its own and must release it; while it is held, LiveObjects
  // counts the surface and Reset is refused.
  m_backBuffer->AddRef();
  *surface = m_backBuffer;
  return D3D_OK;
}

void CD3d9Device::SetGammaRamp(UINT swapChain, DWORD flags, const D3DGAMMARAMP* ramp) {
  D3d9Log(D3d9Call_SetGammaRamp, swapChain, flags, 0);
  // There is no result to return, so a wrong swap chain or null ramp is logged and otherwise
  // ignored.
  if (swapChain == 0 && ramp)
    m_state.gammaRamp = *ramp;
}

HRESULT CD3d9Device::BeginScene() {
  D3d9Count(D3d9Call_BeginScene);
  if (m_state.inScene)
    return D3DERR_INVALIDCALL;
  m_state.inScene = true;
  return D3D_OK;
}

HRESULT CD3d9Device::EndScene() {
  D3d9Count(D3d9Call_EndScene);
  if (!m_state.inScene)
    return D3DERR_INVALIDCALL;
  m_state.inScene = false;
  return D3D_OK;
}

// Clears the viewport, or the given rectangles inside it, of the render target and depth buffer.
HRESULT CD3d9Device::Clear(DWORD count, const RECT* rects, DWORD flags, D3DCOLOR color, float z, DWORD stencil) {
  D3d9Log(D3d9Call_Clear, count, flags, color, nullptr, &z, 1);
  // All arguments are checked before the first fill, so a refused clear leaves the target and the
  // depth buffer untouched.
  if ((count && !rects) || !m_renderTarget || !(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)))
    return D3DERR_INVALIDCALL;
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depth)
    return D3DERR_INVALIDCALL;
  const D3DVIEWPORT9& vp = m_state.viewport;
  // The viewport gives a corner and a size, while the rectangles give edges, so it is converted
  // before the two are intersected.
  RECT view = {(LONG)vp.X, (LONG)vp.Y, (LONG)(vp.X + vp.Width), (LONG)(vp.Y + vp.Height)};
  std::vector<RECT> areas;
  if (!count)
    areas.push_back(view);
  for (DWORD i = 0; i < count; ++i)
    areas.push_back(rects[i]);
  for (RECT r : areas) {
    // Cuts the rectangle to the viewport: with a 640x480 viewport at the origin, left 600, top
    // -10, right 700, bottom 50 becomes 600, 0, 640, 50.
    r.left   = r.left > view.left ? r.left : view.left;
    r.top    = r.top > view.top ? r.top : view.top;
    r.right  = r.right < view.right ? r.right : view.right;
    r.bottom = r.bottom < view.bottom ? r.bottom : view.bottom;
    if (flags & D3DCLEAR_TARGET) {
      // Target and depth buffer are cut to their own sizes separately, because SetRenderTarget can
      // bind a target of another size without changing the depth buffer.
      RECT t = {r.left, r.top, std::min(r.right, (LONG)m_renderTarget->m_width),
                std::min(r.bottom, (LONG)m_renderTarget->m_height)};
      // A rectangle wholly outside comes out of the cutting with its edges crossed, such as left
      // 700 and right 640, and must not reach Fill.
      if (t.left < t.right && t.top < t.bottom)
        m_renderTarget->Fill(t, D3d9PackColor(m_renderTarget->m_format, color));
    }
    if (flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) {
      RECT d = {r.left, r.top, std::min(r.right, (LONG)m_depth->m_width), std::min(r.bottom, (LONG)m_depth->m_height)};
      if (d.left < d.right && d.top < d.bottom)
        m_depth->Fill(d, D3d9PackDepth(m_depth->m_format, z, stencil));
    }
  }
  return D3D_OK;
}

// ---- resources ---------------------------------------------------------------------------------
HRESULT CD3d9Device::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                   IDirect3DTexture9** texture, void* sharedHandle) {
  D3d9Log(D3d9Call_CreateTexture, width, height, format, nullptr);
  if (!texture || sharedHandle)
    return D3DERR_INVALIDCALL;
  *texture = nullptr;
  D3d9Script& script = D3d9GetScript();
  UINT chain = MipChainLength(width, height);
  bool autoGen = (usage & D3DUSAGE_AUTOGENMIPMAP) != 0;
  if (!width || !height || width > script.caps.MaxTextureWidth || height > script.caps.MaxTextureHeight)
    return D3DERR_INVALIDCALL;
  // Zero levels passes and asks for the whole chain. A texture with automatic mipmaps may name one
  // level at most, and usage bits other than these two are refused.
  if (levels > chain || (autoGen && levels > 1) || (usage & ~(D3DUSAGE_RENDERTARGET | D3DUSAGE_AUTOGENMIPMAP)))
    return D3DERR_INVALIDCALL;
  if ((usage & D3DUSAGE_RENDERTARGET) && pool != D3DPOOL_DEFAULT)
    return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED)
    return D3DERR_INVALIDCALL;
  if (!D3d9FormatSupported(format, D3DRTYPE_TEXTURE, usage))
    return D3DERR_INVALIDCALL;
  // Scripted failures by format: a positive number fails that many creations and counts down, a
  // negative one fails every time, zero fails none. With 2, two calls fail and the third succeeds.
  // The test comes after validation, so a call with bad arguments does not use up a failure.
  auto fault = script.textureFailures.find(format);
  if (fault != script.textureFailures.end() && fault->second != 0) {
    if (fault->second > 0)
      fault->second -= 1;
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  // Levels 0 on a 256x256 texture makes 9; with automatic mipmaps a single level is made whatever
  // was asked.
  UINT made = autoGen ? 1 : levels ? levels : chain;
  *texture = new CD3d9Texture(this, width, height, made, usage, format, pool);
  return D3D_OK;
}

HRESULT CD3d9Device::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                        IDirect3DVertexBuffer9** buffer, void* sharedHandle) {
  D3d9Log(D3d9Call_CreateVertexBuffer, length, usage, fvf);
  if (!buffer || sharedHandle)
    return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  DWORD known = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING;
  // An fvf of 0 means no fixed vertex format. Any other must have a known size, and the buffer
  // must hold at least one such vertex.
  if (!length || (usage & ~known) || (fvf && (!D3d9FvfSize(fvf) || length < D3d9FvfSize(fvf))))
    return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED)
    return D3DERR_INVALIDCALL;
  // A scripted limit of 0 means none is set; the fixed maximum applies either way.
  UINT limit = D3d9GetScript().vertexBufferLimit;
  if ((limit && length > limit) || length > D3D9_MAX_BUFFER_BYTES)
    return D3DERR_OUTOFVIDEOMEMORY;
  *buffer = new CD3d9VertexBuffer(this, length, usage, fvf, pool);
  return D3D_OK;
}

HRESULT CD3d9Device::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                       IDirect3DIndexBuffer9** buffer, void* sharedHandle) {
  D3d9Log(D3d9Call_CreateIndexBuffer, length, usage, format);
  if (!buffer || sharedHandle)
    return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  DWORD known = D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING;
  // The buffer must hold at least one index. Only 16-bit indices are accepted, and CheckDraw
  // relies on that when it reads the bytes as uint16_t.
  if (length < 2 || (usage & ~known) || format != D3DFMT_INDEX16)
    return D3DERR_INVALIDCALL;
  if (pool != D3DPOOL_DEFAULT && pool != D3DPOOL_MANAGED)
    return D3DERR_INVALIDCALL;
  UINT limit = D3d9GetScript().indexBufferLimit;
  if ((limit && length > limit) || length > D3D9_MAX_BUFFER_BYTES)
    return D3DERR_OUTOFVIDEOMEMORY;
  *buffer = new CD3d9IndexBuffer(this, length, usage, pool);
  return D3D_OK;
}

// The token stream must start with a pixel-shader version the adapter supports and end with the
// end token; comment tokens are skipped by their length.
HRESULT CD3d9Device::CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) {
  D3d9Count(D3d9Call_CreatePixelShader);
  if (!shader || !function)
    return D3DERR_INVALIDCALL;
  *shader = nullptr;
  DWORD version = function[0];
  // A pixel shader's version token has 0xFFFF in its high word and major and minor version in its
  // low one. 0xFFFF0104 therefore passes on an adapter that reports 2.0, since 0x0104 is below
  // 0x0200.
  if ((version & 0xFFFF0000u) != 0xFFFF0000u ||
      (version & 0xFFFF) > (D3d9GetScript().caps.PixelShaderVersion & 0xFFFF))
    return D3DERR_INVALIDCALL;
  uint32_t i = 1;
  // A comment token has 0xFFFE in its low word and its length in the high one: 0x0005FFFE moves on
  // by 6, itself and five more. Without the skip, comment data equal to the end token would cut
  // the shader short. Other tokens are stepped over one at a time.
  while (i < D3D9_MAX_SHADER_TOKENS && function[i] != 0x0000FFFFu)
    i += (function[i] & 0xFFFF) == 0xFFFE ? 1 + (function[i] >> 16) : 1;
  // Otherwise i is the index of the end token, so the shader is made with i + 1 tokens, the end
  // token included.
  if (i >= D3D9_MAX_SHADER_TOKENS)
    return D3DERR_INVALIDCALL;
  *shader = new CD3d9PixelShader(this, function, i + 1);
  return D3D_OK;
}

// ---- render targets ----------------------------------------------------------------------------
// Setting a target also sets the viewport to the whole of it.
HRESULT CD3d9Device::SetRenderTarget(DWORD index, IDirect3DSurface9* surface) {
  D3d9Log(D3d9Call_SetRenderTarget, index, 0, 0, surface);
  CD3d9Surface* target = static_cast<CD3d9Surface*>(surface);
  // A null surface is refused, so the one render target can be replaced here but not removed.
  if (index != 0 || !target || !(target->m_usage & D3DUSAGE_RENDERTARGET))
    return D3DERR_INVALIDCALL;
  Rebind(m_renderTarget, target);
  m_state.renderTarget = m_renderTarget;
  m_state.viewport     = {0, 0, target->m_width, target->m_height, 0.0f, 1.0f};
  return D3D_OK;
}

HRESULT CD3d9Device::GetRenderTarget(DWORD index, IDirect3DSurface9** surface) {
  D3d9Count(D3d9Call_GetRenderTarget);
  if (!surface)
    return D3DERR_INVALIDCALL;
  *surface = nullptr;
  if (index != 0 || !m_renderTarget)
    return D3DERR_INVALIDCALL;
  // The reference handed out belongs to the caller, as with GetBackBuffer, and holds off a Reset
  // when the surface is the back buffer.
  m_renderTarget->AddRef();
  *surface = m_renderTarget;
  return D3D_OK;
}

HRESULT CD3d9Device::GetDepthStencilSurface(IDirect3DSurface9** surface) {
  D3d9Count(D3d9Call_GetDepthStencilSurface);
  if (!surface)
    return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // A missing depth buffer has its own result, so a caller can tell it from a bad argument.
  if (!m_depth)
    return D3DERR_NOTAVAILABLE;
  m_depth->AddRef();
  *surface = m_depth;
  return D3D_OK;
}

// ---- states ------------------------------------------------------------------------------------
HRESULT CD3d9Device::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  D3d9Log(D3d9Call_SetTransform, state, 0, 0, nullptr, matrix ? &matrix->m[0][0] : nullptr, 16);
  int slot = TransformSlot(state);
  if (slot < 0 || !matrix)
    return D3DERR_INVALIDCALL;
  // Undoes the numbering of TransformSlot: slot 5, for example, is the matrix of texture stage 2.
  D3DMATRIX* target = slot == 0 ? &m_state.world : slot == 1 ? &m_state.view : slot == 2 ? &m_state.projection
                                                                                        : &m_state.texture[slot - 3];
  *target = *matrix;
  return D3D_OK;
}

// A viewport must lie inside the render target, with depths from 0 to 1.
HRESULT CD3d9Device::SetViewport(const D3DVIEWPORT9* viewport) {
  if (!viewport) {
    D3d9Count(D3d9Call_SetViewport);
    return D3DERR_INVALIDCALL;
  }
  float z[2] = {viewport->MinZ, viewport->MaxZ};
  D3d9Log(D3d9Call_SetViewport, viewport->X, viewport->Y, viewport->Width, nullptr, z, 2);
  // Without a target both sizes are 0, so only an empty viewport at the origin passes.
  UINT w = m_renderTarget ? m_renderTarget->m_width : 0, h = m_renderTarget ? m_renderTarget->m_height : 0;
  // Written with subtractions because X + Width could wrap in 32 bits; testing X first keeps w - X
  // from wrapping. On a width of 640, X 600 with Width 100 fails, as 100 is more than the 40 left.
  bool inside = viewport->X <= w && viewport->Width <= w - viewport->X && viewport->Y <= h &&
                viewport->Height <= h - viewport->Y;
  // The comparisons are stated positively and then negated, so a NaN depth fails them and is
  // refused.
  if (!inside || !(viewport->MinZ >= 0.0f && viewport->MinZ <= viewport->MaxZ && viewport->MaxZ <= 1.0f))
    return D3DERR_INVALIDCALL;
  m_state.viewport = *viewport;
  return D3D_OK;
}

HRESULT CD3d9Device::GetViewport(D3DVIEWPORT9* viewport) {
  if (!viewport)
    return D3DERR_INVALIDCALL;
  *viewport = m_state.viewport;
  return D3D_OK;
}

HRESULT CD3d9Device::SetMaterial(const D3DMATERIAL9* material) {
  // The material is logged as 17 floats: four colors of four and the power.
  D3d9Log(D3d9Call_SetMaterial, 0, 0, 0, nullptr, reinterpret_cast<const float*>(material), material ? 17 : 0);
  if (!material)
    return D3DERR_INVALIDCALL;
  m_state.material = *material;
  return D3D_OK;
}

HRESULT CD3d9Device::SetLight(DWORD index, const D3DLIGHT9* light) {
  // The light is logged as 26 four-byte values: the type, three colors, position, direction and
  // seven single floats. The first is the integer type seen as a float's bits.
  D3d9Log(D3d9Call_SetLight, index, 0, 0, nullptr, reinterpret_cast<const float*>(light), light ? 26 : 0);
  if (index >= D3D9_LIGHTS || !light)
    return D3DERR_INVALIDCALL;
  // Type 0 cannot be stored through this call, which lets LightEnable take it as the mark of a
  // light never set. The negated range test refuses NaN as well as negative ranges.
  if (light->Type < D3DLIGHT_POINT || light->Type > D3DLIGHT_DIRECTIONAL || !(light->Range >= 0.0f))
    return D3DERR_INVALIDCALL;
  m_state.lights[index] = *light;
  return D3D_OK;
}

// Enabling a light never set gives it the default white directional light.
HRESULT CD3d9Device::LightEnable(DWORD index, BOOL enable) {
  D3d9Log(D3d9Call_LightEnable, index, 0, (uint32_t)enable);
  if (index >= D3D9_LIGHTS)
    return D3DERR_INVALIDCALL;
  D3DLIGHT9& light = m_state.lights[index];
  // This also happens when enable is false, so after any valid call the light has a type.
  if (light.Type == 0) {
    light = {};
    light.Type      = D3DLIGHT_DIRECTIONAL;
    light.Diffuse   = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = {0.0f, 0.0f, 1.0f};
  }
  m_state.lightEnabled[index] = enable ? 1 : 0;
  return D3D_OK;
}

HRESULT CD3d9Device::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  D3d9Log(D3d9Call_SetRenderState, state, 0, value);
  // Only the state number is checked, because it indexes the array; the value is stored as given.
  if (state >= D3DRS_COUNT)
    return D3DERR_INVALIDCALL;
  m_state.renderStates[state] = value;
  return D3D_OK;
}

HRESULT CD3d9Device::SetTexture(DWORD stage, IDirect3DTexture9* texture) {
  D3d9Log(D3d9Call_SetTexture, stage, 0, 0, texture);
  if (stage >= D3D_MAXSTAGES)
    return D3DERR_INVALIDCALL;
  // Null is accepted and empties the stage. The member keeps the binding while m_state holds the
  // plain pointer for readers, so both lines belong together.
  Rebind(m_textures[stage], static_cast<CD3d9Texture*>(texture));
  m_state.textures[stage] = texture;
  return D3D_OK;
}

HRESULT CD3d9Device::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
  D3d9Log(D3d9Call_SetTextureStageState, stage, type, value);
  if (stage >= D3D_MAXSTAGES || type >= D3DTSS_COUNT)
    return D3DERR_INVALIDCALL;
  m_state.stageStates[stage][type] = value;
  return D3D_OK;
}

HRESULT CD3d9Device::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
  D3d9Log(D3d9Call_SetSamplerState, sampler, type, value);
  if (sampler >= D3D_MAXSTAGES || type >= D3DSAMP_COUNT)
    return D3DERR_INVALIDCALL;
  m_state.samplerStates[sampler][type] = value;
  return D3D_OK;
}

HRESULT CD3d9Device::ValidateDevice(DWORD* passes) {
  D3d9Count(D3d9Call_ValidateDevice);
  if (!passes)
    return D3DERR_INVALIDCALL;
  *passes = D3d9GetScript().validatePasses;
  // The pass count has been written by now, even when the scripted result is a failure.
  return D3d9GetScript().validateResult;
}

// ---- drawing -----------------------------------------------------------------------------------
// Why a draw cannot be made, or empty when it can: the vertex range must lie in the stream, the
// indices inside the range and the index buffer, the stride must be the vertex format's size.
std::string CD3d9Device::CheckDraw(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex, UINT numVertices,
                                   UINT startIndex, UINT primCount) const {
  // The tests run in an order that later ones depend on: the buffers are known to exist before
  // they are read, and the index range is known to fit before the loop walks it. The first reason
  // found is returned.
  UINT indexCount = IndexCount(type, primCount);
  if (!m_state.inScene)
    return "outside BeginScene and EndScene";
  if (!indexCount || primCount > D3d9GetScript().caps.MaxPrimitiveCount)
    return "bad primitive type or count";
  if (!m_state.fvf || m_state.streamStride != D3d9FvfSize(m_state.fvf))
    return "the stream's stride is not the vertex format's size";
  if (!m_stream || !m_indices)
    return "no vertex stream or no indices";
  if (m_stream->m_locked || m_indices->m_locked)
    return "a buffer is locked";
  // Zero is tested first, so the subtraction cannot wrap.
  if (numVertices == 0 || numVertices - 1 > D3d9GetScript().caps.MaxVertexIndex)
    return "bad vertex count";
  // Done in 64 bits because the base may be negative and the products large. Base -4, minimum 10,
  // 20 vertices, stride 32 and offset 0 give first 6 and end 26 * 32 = 832, so the buffer must
  // hold at least 832 bytes.
  int64_t first = (int64_t)baseVertexIndex + minVertexIndex;
  int64_t end   = m_state.streamOffset + (first + numVertices) * (int64_t)m_state.streamStride;
  if (first < 0 || end > (int64_t)m_stream->m_length)
    return "the vertex range lies outside the vertex buffer";
  // Each index is two bytes: start 30 with 12 indices needs 84 bytes. The sum is widened first so
  // it cannot wrap.
  if (((uint64_t)startIndex + indexCount) * 2 > m_indices->m_length)
    return "the indices lie outside the index buffer";
  const uint16_t* indices = reinterpret_cast<const uint16_t*>(m_indices->m_bytes.data()) + startIndex;
  // Indices are compared as stored, before the base is added, because minVertexIndex is given
  // without it too. The first comparison keeps the unsigned subtraction in the second from
  // wrapping.
  for (UINT i = 0; i < indexCount; ++i)
    if (indices[i] < minVertexIndex || indices[i] - minVertexIndex >= numVertices) {
      char text[120];
      snprintf(text, sizeof text, "index %u at %u lies outside the vertex range %u .. %u", indices[i], startIndex + i,
               minVertexIndex, minVertexIndex + numVertices - 1);
      return text;
    }
  return std::string();
}

HRESULT CD3d9Device::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                          UINT numVertices, UINT startIndex, UINT primCount) {
  D3d9Count(D3d9Call_DrawIndexedPrimitive);
  // Nothing is drawn: the call is validated against the current bindings and the verdict is its
  // result.
  std::string error = CheckDraw(type, baseVertexIndex, minVertexIndex, numVertices, startIndex, primCount);
  HRESULT     hr    = error.empty() ? D3D_OK : D3DERR_INVALIDCALL;
  D3d9Journal& journal = D3d9GetJournal();
  // A failed draw is recorded even when recording is off, so its reason can be read from the
  // journal later.
  if (journal.recording || D3dFailed(hr)) {
    D3d9DrawRecord r;
    r.type         = type;
    r.baseVertex   = baseVertexIndex;
    r.minIndex     = minVertexIndex;
    r.numVertices  = numVertices;
    r.startIndex   = startIndex;
    r.primCount    = primCount;
    r.fvf          = m_state.fvf;
    r.vertexBuffer = m_state.streamSource;
    r.indexBuffer  = m_state.indices;
    r.result       = hr;
    r.error        = error;
    journal.draws.push_back(r);
  }
  return hr;
}

HRESULT CD3d9Device::SetFVF(DWORD fvf) {
  D3d9Log(D3d9Call_SetFVF, 0, 0, fvf);
  // Zero is accepted and clears the format, after which CheckDraw refuses draws until another is
  // set.
  if (fvf && !D3d9FvfSize(fvf))
    return D3DERR_INVALIDCALL;
  m_state.fvf = fvf;
  return D3D_OK;
}

// No vertex shaders are made here; only the fixed pipeline (null) can be selected.
HRESULT CD3d9Device::SetVertexShader(IDirect3DVertexShader9* shader) {
  D3d9Log(D3d9Call_SetVertexShader, 0, 0, 0, shader);
  return shader ? D3DERR_INVALIDCALL : D3D_OK;
}

HRESULT CD3d9Device::SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset, UINT stride) {
  D3d9Log(D3d9Call_SetStreamSource, stream, offset, stride, buffer);
  if (stream != 0)
    return D3DERR_INVALIDCALL;
  // Offset and stride are stored unchecked, since the format they must fit may be set later;
  // CheckDraw compares them at the draw. A null buffer empties the stream.
  Rebind(m_stream, static_cast<CD3d9VertexBuffer*>(buffer));
  m_state.streamSource = buffer;
  m_state.streamOffset = offset;
  m_state.streamStride = stride;
  return D3D_OK;
}

HRESULT CD3d9Device::SetIndices(IDirect3DIndexBuffer9* buffer) {
  D3d9Log(D3d9Call_SetIndices, 0, 0, 0, buffer);
  Rebind(m_indices, static_cast<CD3d9IndexBuffer*>(buffer));
  m_state.indices = buffer;
  return D3D_OK;
}

HRESULT CD3d9Device::SetPixelShader(IDirect3DPixelShader9* shader) {
  D3d9Log(D3d9Call_SetPixelShader, 0, 0, 0, shader);
  Rebind(m_pixelShader, static_cast<CD3d9PixelShader*>(shader));
  m_state.pixelShader = shader;
  return D3D_OK;
}

HRESULT CD3d9Device::SetPixelShaderConstantF(UINT startRegister, const float* data, UINT count) {
  D3d9Log(D3d9Call_SetPixelShaderConstantF, startRegister, count, 0, nullptr, data, data ? count * 4 : 0);
  // The subtraction avoids a wrap in startRegister + count: from register 250, six registers fit
  // and seven are refused.
  if (!data || startRegister > D3D9_PS_CONSTANTS || count > D3D9_PS_CONSTANTS - startRegister)
    return D3DERR_INVALIDCALL;
  memcpy(m_state.psConstants[startRegister], data, sizeof(float) * 4 * count);
  return D3D_OK;
}

// ---- queries of the script header ------------------------------------------------------------
CD3d9Device* D3d9FindDevice(IDirect3DDevice9* device) {
  // Compares addresses and does not read through the given pointer, so null or a device already
  // destroyed gives null here, and the queries below then answer null or 0.
  for (CD3d9Device* d : Devices())
    if (static_cast<IDirect3DDevice9*>(d) == device)
      return d;
  return nullptr;
}

const D3d9DeviceState* D3d9GetDeviceState(IDirect3DDevice9* device) {
  CD3d9Device* d = D3d9FindDevice(device);
  return d ? &d->State() : nullptr;
}

uint32_t D3d9LiveObjects(IDirect3DDevice9* device) {
  CD3d9Device* d = D3d9FindDevice(device);
  // The pool passed here has no effect, because anyPool is set.
  return d ? d->LiveObjects(true, D3DPOOL_DEFAULT) : 0;
}

uint32_t D3d9LiveObjectsInPool(IDirect3DDevice9* device, D3DPOOL pool) {
  CD3d9Device* d = D3d9FindDevice(device);
  return d ? d->LiveObjects(false, pool) : 0;
}

// Callers hold interface pointers, so the match is made on what Interface() returns and not on the
// address of the CD3d9Object.
const CD3d9Object* CD3d9Device::FindObject(const void* object) const {
  for (const CD3d9Object* o : m_objects)
    if (o->Interface() == object)
      return o;
  return nullptr;
}

// Searches the implicit surfaces and then every level of every texture. The casts compare
// addresses as the interface type, the form in which callers were given the surface.
const CD3d9Surface* CD3d9Device::FindSurface(const void* surface) const {
  // Either slot can be null; without the test for s, a query for null would match an empty one.
  for (const CD3d9Surface* s : {m_backBuffer, m_depth})
    if (s && static_cast<const IDirect3DSurface9*>(s) == surface)
      return s;
  for (const CD3d9Object* o : m_objects) {
    // The type is what makes the downcast to CD3d9Texture below valid.
    if (o->m_type != D3DRTYPE_TEXTURE)
      continue;
    for (const CD3d9Surface* level : static_cast<const CD3d9Texture*>(o)->m_levels)
      if (static_cast<const IDirect3DSurface9*>(level) == surface)
        return level;
  }
  return nullptr;
}

int D3d9GetObjectInfo(const void* object, D3d9ObjectInfo* info) {
  // All live devices are searched, so the caller need not know which one made the object. On a
  // result of 0 this function has not filled info.
  for (const CD3d9Device* d : Devices()) {
    if (const CD3d9Object* o = d->FindObject(object)) {
      o->Info(info);
      return 1;
    }
    if (const CD3d9Surface* s = d->FindSurface(object)) {
      s->Info(info);
      return 1;
    }
  }
  return 0;
}

const DWORD* D3d9GetShaderTokens(IDirect3DPixelShader9* shader, uint32_t* count) {
  for (const CD3d9Device* d : Devices()) {
    const CD3d9Object* o = d->FindObject(shader);
    // FindObject matches any kind of object, so the type is checked before the downcast.
    if (!o || o->m_type != D3D9_RTYPE_PIXELSHADER)
      continue;
    const CD3d9PixelShader* ps = static_cast<const CD3d9PixelShader*>(o);
    *count = (uint32_t)ps->m_tokens.size();
    // Points into the shader's own token storage, so it is good only while the shader lives; copy
    // the tokens to keep them longer.
    return ps->m_tokens.data();
  }
  *count = 0;
  return nullptr;
}
