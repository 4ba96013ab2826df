// The library object, its entry point, the script and the journal, and the format helpers.
#include "Direct3D9/D3d9Int.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {

// Shared by every library object in the process. Reach it through Script(), which fills it on
// first use; read directly, it may still lack its defaults.
D3d9Script  s_script;
D3d9Journal s_journal;
bool        s_scriptReady;
uint32_t    s_liveLibraries;

// Indexed by D3d9Call, so the names must stay in the order of the enumerators. A name left out at
// the end would be a null pointer, which D3d9CallName would hand on.
const char* const s_callNames[D3d9Calls_Last] = {
    "CreateDevice", "TestCooperativeLevel", "Reset", "Present", "GetBackBuffer", "SetGammaRamp", "BeginScene",
    "EndScene", "Clear", "CreateTexture", "CreateVertexBuffer", "CreateIndexBuffer", "CreatePixelShader",
    "SetRenderTarget", "GetRenderTarget", "GetDepthStencilSurface", "SetTransform", "SetViewport", "SetMaterial",
    "SetLight", "LightEnable", "SetRenderState", "SetTexture", "SetTextureStageState", "SetSamplerState",
    "ValidateDevice", "DrawIndexedPrimitive", "SetFVF", "SetVertexShader", "SetStreamSource", "SetIndices",
    "SetPixelShader", "SetPixelShaderConstantF", "LockRect", "LockBuffer"};

// Starts from a fresh D3d9Script, so results and failures set earlier go back to their member
// defaults before the values below are filled in.
void DefaultScript(D3d9Script* s) {
  *s = D3d9Script{};
  D3DCAPS9& c = s->caps;
  c.DeviceType              = D3DDEVTYPE_HAL;
  c.Caps2                   = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANAUTOGENMIPMAP;
  // CreateDevice reads this bit: without it, a request for hardware vertex processing is refused.
  c.DevCaps                 = D3DDEVCAPS_HWTRANSFORMANDLIGHT;
  c.RasterCaps              = D3DPRASTERCAPS_FOGTABLE | D3DPRASTERCAPS_WFOG | D3DPRASTERCAPS_MIPMAPLODBIAS |
                              D3DPRASTERCAPS_DEPTHBIAS;
  c.TextureFilterCaps       = D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MINFANISOTROPIC;
  c.TextureOpCaps           = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
                              D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_ADD;
  c.MaxTextureWidth         = 2048;
  c.MaxTextureHeight        = 2048;
  c.MaxAnisotropy           = 8;
  c.MaxSimultaneousTextures = 4;
  c.MaxVertexIndex          = 0xFFFFF;
  c.MaxPrimitiveCount       = 0xFFFFF;
  c.PixelShaderVersion      = D3DPsVersion(1, 4);
  c.VertexShaderVersion     = D3DVsVersion(1, 1);
  s->desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
  D3DADAPTER_IDENTIFIER9& id = s->identifier;
  snprintf(id.Driver, sizeof id.Driver, "%s", "d3d9sw");
  snprintf(id.Description, sizeof id.Description, "%s", "Software Direct3D 9 device");
  snprintf(id.DeviceName, sizeof id.DeviceName, "%s", "\\\\.\\DISPLAY1");
  id.DriverVersion = (int64_t)0x0006000E000A0001ll;
  id.VendorId      = 0x5153;
  id.DeviceId      = 0x0009;
  const DWORD tex = 0, rt = D3DUSAGE_RENDERTARGET, gen = D3DUSAGE_AUTOGENMIPMAP;
  // The third column is the set of usages a format accepts, which D3d9FormatSupported tests as a
  // mask. A1R5G5B5, for example, takes automatic mip maps but not use as a render target; the DXT
  // formats take plain textures only.
  s->formats = {
      {D3DFMT_A8R8G8B8, D3DRTYPE_TEXTURE, tex | rt | gen}, {D3DFMT_X8R8G8B8, D3DRTYPE_TEXTURE, tex | rt | gen},
      {D3DFMT_R5G6B5, D3DRTYPE_TEXTURE, tex | rt | gen},   {D3DFMT_A1R5G5B5, D3DRTYPE_TEXTURE, tex | gen},
      {D3DFMT_A4R4G4B4, D3DRTYPE_TEXTURE, tex | gen},      {D3DFMT_DXT1, D3DRTYPE_TEXTURE, tex},
      {D3DFMT_DXT3, D3DRTYPE_TEXTURE, tex},                {D3DFMT_DXT5, D3DRTYPE_TEXTURE, tex},
      {D3DFMT_D16, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL},   {D3DFMT_D24X8, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL},
      {D3DFMT_D24S8, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL}, {D3DFMT_D32, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL}};
  // Gives eight modes, four sizes for each of two formats. EnumAdapterModes counts its index
  // within one format, so the order of sizes here is the order callers see.
  for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
    for (UINT i = 0; i < 4; ++i) {
      static const UINT sizes[4][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}};
      s->modes.push_back({sizes[i][0], sizes[i][1], 60, format});
    }
  s->windowWidth    = 640;
  s->windowHeight   = 480;
  s->validatePasses = 1;
}

// Builds the defaults once and leaves later edits alone. The journal starts recording at the same
// moment, so code that needs either must pass through here first.
D3d9Script& Script() {
  if (!s_scriptReady) {
    DefaultScript(&s_script);
    s_journal.recording = true;
    s_scriptReady = true;
  }
  return s_script;
}

}  // namespace

// ---- the library -------------------------------------------------------------------------------
IDirect3D9* Direct3DCreate9(uint32_t sdkVersion) {
  // A caller built against another SDK version gets null, as does any caller while the script's
  // createFails is set.
  if (sdkVersion != D3D_SDK_VERSION || Script().createFails)
    return nullptr;
  return new CD3d9;
}

void* D3d9LibraryLookup(const char* procName) {
  // Stands in for looking up an exported function: one name is known, compared with case, and
  // noEntryPoint makes even that one missing.
  if (!procName || Script().noEntryPoint || strcmp(procName, "Direct3DCreate9") != 0)
    return nullptr;
  return reinterpret_cast<void*>(&Direct3DCreate9);
}

// ---- script and journal ------------------------------------------------------------------------
D3d9Script& D3d9GetScript() {
  return Script();
}

void D3d9ScriptReset() {
  // Script and journal are overwritten in place, so references got earlier from D3d9GetScript and
  // D3d9GetJournal stay valid but see the new contents.
  DefaultScript(&s_script);
  s_scriptReady = true;
  s_journal.recording = true;
  s_journal.Clear();
}

int D3d9ScriptUseDisplay() {
  // Remembers whether video was already running, so that the quit at the end undoes just the start
  // made here and leaves the application's own display alone.
  bool started = !SDL_WasInit(SDL_INIT_VIDEO);
  if (started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return 0;
  SDL_DisplayMode desktop;
  int count = SDL_GetNumDisplayModes(0);
  // The script is changed only when both queries succeed; otherwise the mode list and desktop it
  // had are kept and 0 is returned.
  int ok = count > 0 && SDL_GetDesktopDisplayMode(0, &desktop) == 0;
  // Adapters always name a rate; SDL's 0 (unknown) is taken as 60 Hz.
  auto rate = [](int hz) { return hz > 0 ? (UINT)hz : 60u; };
  if (ok) {
    D3d9Script& script = Script();
    script.desktop = {(UINT)desktop.w, (UINT)desktop.h, rate(desktop.refresh_rate), D3DFMT_X8R8G8B8};
    script.modes.clear();
    // Each display mode is listed under both formats, whatever pixel format SDL reports, because
    // callers enumerate by format. Ten SDL modes make twenty entries, less those whose query
    // fails.
    for (D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_X8R8G8B8})
      for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0)
          script.modes.push_back({(UINT)mode.w, (UINT)mode.h, rate(mode.refresh_rate), format});
      }
  }
  if (started)
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return ok;
}

void D3d9Journal::Clear() {
  // Clears counts and records but leaves the recording switch as it is.
  memset(calls, 0, sizeof calls);
  records.clear();
  locks.clear();
  draws.clear();
  presents       = 0;
  windowPresents = 0;
  leaks          = 0;
  leakReport.clear();
}

// Returns copies in call order. Calls that were merely counted, or made while recording was off,
// do not appear.
std::vector<D3d9Record> D3d9Journal::Of(D3d9Call call) const {
  std::vector<D3d9Record> out;
  for (const D3d9Record& r : records)
    if (r.call == call)
      out.push_back(r);
  return out;
}

D3d9Journal& D3d9GetJournal() {
  // Called for its side effect: the first use turns recording on, which must happen before the
  // caller looks at the journal.
  Script();
  return s_journal;
}

const char* D3d9CallName(D3d9Call call) {
  return call < D3d9Calls_Last ? s_callNames[call] : "?";
}

// For calls without a record: the count rises but nothing is added to records, even while
// recording.
void D3d9Count(D3d9Call call) {
  s_journal.calls[call] += 1;
}

void D3d9Log(D3d9Call call, uint32_t a, uint32_t b, uint32_t value, const void* object, const float* data,
                uint32_t floats) {
  // Counted before the recording test, so totals stay right when recording is off.
  s_journal.calls[call] += 1;
  if (!s_journal.recording)
    return;
  D3d9Record r = {};
  r.call   = call;
  r.a      = a;
  r.b      = b;
  r.value  = value;
  r.object = object;
  // A record holds 26 floats at most. Longer data is cut, and shorter data leaves zeros from the
  // initialisation above.
  if (data)
    memcpy(r.data, data, sizeof(float) * (floats < 26 ? floats : 26));
  s_journal.records.push_back(r);
}

void D3d9RecordLock(D3DRESOURCETYPE type, const void* object, UINT offset, UINT size, const RECT* rect, DWORD flags,
                    HRESULT result) {
  // Surface locks count as LockRect, and every other resource type as LockBuffer.
  s_journal.calls[type == D3DRTYPE_SURFACE ? D3d9Call_LockRect : D3d9Call_LockBuffer] += 1;
  if (!s_journal.recording)
    return;
  D3d9LockRecord r = {};
  r.type   = type;
  r.object = object;
  r.offset = offset;
  r.size   = size;
  // Without a rectangle the record keeps all zeros, so it looks the same as a lock of an empty
  // rectangle at the origin.
  if (rect)
    r.rect = *rect;
  r.flags  = flags;
  r.result = result;
  s_journal.locks.push_back(r);
}

void D3d9AddLeak(const std::string& text) {
  // Kept in the journal until Clear and also printed at once, so a leak shows even if nobody reads
  // the report.
  s_journal.leaks += 1;
  s_journal.leakReport += text;
  s_journal.leakReport += '\n';
  fprintf(stderr, "%s\n", text.c_str());
}

// ---- formats -----------------------------------------------------------------------------------
bool D3d9FormatIsDxt(D3DFORMAT format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT3 || format == D3DFMT_DXT5;
}

// Bytes per pixel, but bytes per 4x4 block for the DXT formats: a 256x256 DXT1 level is 64 * 64 *
// 8 = 32768 bytes. Callers must therefore tell the two apart with D3d9FormatIsDxt. 0 means an
// unknown format.
uint32_t D3d9FormatBytes(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_A8R8G8B8: case D3DFMT_X8R8G8B8: case D3DFMT_A2R10G10B10:
    case D3DFMT_D32: case D3DFMT_D24S8: case D3DFMT_D24X8:
      return 4;
    case D3DFMT_R5G6B5: case D3DFMT_X1R5G5B5: case D3DFMT_A1R5G5B5: case D3DFMT_A4R4G4B4:
    case D3DFMT_D16: case D3DFMT_INDEX16:
      return 2;
    case D3DFMT_DXT1:
      return 8;
    case D3DFMT_DXT3: case D3DFMT_DXT5:
      return 16;
    default:
      return 0;
  }
}

uint32_t D3d9FvfSize(DWORD fvf) {
  // Just these parts can be sized. Another bit, such as a transformed position or a texture
  // coordinate that is not two floats, gives 0 instead of a wrong stride.
  const DWORD known = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEXCOUNT_MASK;
  if ((fvf & ~known) || !(fvf & D3DFVF_XYZ))
    return 0;
  uint32_t texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  if (texCount > 8)
    return 0;
  // Position and normal are three floats, colours four bytes, each texture coordinate two floats.
  // Position, normal, diffuse and one coordinate make 12 + 12 + 4 + 8 = 36.
  return 12 + (fvf & D3DFVF_NORMAL ? 12 : 0) + (fvf & D3DFVF_DIFFUSE ? 4 : 0) + (fvf & D3DFVF_SPECULAR ? 4 : 0) +
         texCount * 8;
}

bool D3d9FormatSupported(D3DFORMAT format, D3DRESOURCETYPE type, DWORD usage) {
  for (const D3d9FormatSupport& f : Script().formats)
    if (f.format == format && f.type == type)
      return (usage & ~f.usages) == 0;
  return false;
}

// Keeps the top bits of each channel: 0xFFFF8000 in R5G6B5 is 31 << 11 | 32 << 5 = 0xFC00. Formats
// with an unused X part get ones there, so they read as opaque. Ten-bit channels repeat their top
// two bits at the bottom, so 255 becomes 1023 and not 1020.
uint32_t D3d9PackColor(D3DFORMAT format, D3DCOLOR color) {
  uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
  switch (format) {
    case D3DFMT_R5G6B5:      return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    case D3DFMT_X1R5G5B5:    return 0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case D3DFMT_A1R5G5B5:    return (a >= 0x80 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
    case D3DFMT_A4R4G4B4:    return (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4);
    case D3DFMT_X8R8G8B8:    return 0xFF000000u | (color & 0xFFFFFF);
    case D3DFMT_A8R8G8B8:    return color;
    case D3DFMT_A2R10G10B10: return (a >> 6) << 30 | (r << 2 | r >> 6) << 20 | (g << 2 | g >> 6) << 10 | (b << 2 | b >> 6);
    default:                 return 0;
  }
}

uint32_t D3d9PackDepth(D3DFORMAT format, float z, DWORD stencil) {
  // Worked out in double because a float cannot hold 4294967295: it would round up to 2^32 and no
  // longer fit the D32 result at depth 1.
  double d = z < 0.0f ? 0.0 : z > 1.0f ? 1.0 : (double)z;
  switch (format) {
    case D3DFMT_D16:   return (uint32_t)(d * 65535.0 + 0.5);
    // Depth takes the upper 24 bits and leaves the low byte for stencil: 0.5 gives 0x800000,
    // stored as 0x80000000.
    case D3DFMT_D24X8: return (uint32_t)(d * 16777215.0 + 0.5) << 8;
    case D3DFMT_D24S8: return (uint32_t)(d * 16777215.0 + 0.5) << 8 | (stencil & 0xFF);
    case D3DFMT_D32:   return (uint32_t)(d * 4294967295.0 + 0.5);
    default:           return 0;
  }
}

// ---- the library object ------------------------------------------------------------------------
CD3d9::CD3d9() {
  Script();
  ++s_liveLibraries;
}

CD3d9::~CD3d9() {
  --s_liveLibraries;
}

uint32_t D3d9LiveLibraries() {
  return s_liveLibraries;
}

uint32_t CD3d9::AddRef() {
  return ++m_ref;
}

// The last release with devices still alive reports them; they stay usable until released.
uint32_t CD3d9::Release() {
  // A call with no reference left returns 0 instead of wrapping the count round.
  if (!m_ref)
    return 0;
  if (--m_ref)
    return m_ref;
  for (CD3d9Device* device : m_devices) {
    D3d9AddLeak("Direct3D9: a device is still held when its Direct3D object is released");
    // The device was given a pointer to this object when it was made, so it must be detached
    // before the delete below.
    device->DetachLibrary();
  }
  delete this;
  return 0;
}

HRESULT CD3d9::GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) {
  (void)flags;
  if (adapter != 0 || !identifier)
    return D3DERR_INVALIDCALL;
  // A scripted failure is returned before the output is written, so the caller's struct keeps its
  // old contents.
  if (D3dFailed(Script().identifierResult))
    return Script().identifierResult;
  *identifier = Script().identifier;
  return D3D_OK;
}

UINT CD3d9::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
  if (adapter != 0)
    return 0;
  UINT count = 0;
  for (const D3DDISPLAYMODE& mode : Script().modes)
    count += mode.Format == format;
  return count;
}

HRESULT CD3d9::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* out) {
  if (adapter != 0 || !out)
    return D3DERR_INVALIDCALL;
  // The script can make one index of a format fail. GetAdapterModeCount still counts that mode, so
  // a caller sees an enumeration that breaks off below the promised count.
  auto failure = Script().modeFailures.find(format);
  if (failure != Script().modeFailures.end() && failure->second == index)
    return D3DERR_INVALIDCALL;
  for (const D3DDISPLAYMODE& mode : Script().modes) {
    if (mode.Format != format)
      continue;
    // The index goes down only on modes of the wanted format. Index 2 with the default modes
    // passes 320x240 and 640x480 and returns 800x600.
    if (index-- == 0) {
      *out = mode;
      return D3D_OK;
    }
  }
  return D3DERR_INVALIDCALL;
}

HRESULT CD3d9::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
  if (adapter != 0 || !mode)
    return D3DERR_INVALIDCALL;
  if (D3dFailed(Script().desktopResult))
    return Script().desktopResult;
  *mode = Script().desktop;
  return D3D_OK;
}

HRESULT CD3d9::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                 D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) {
  (void)adapterFormat;
  if (adapter != 0 || type != D3DDEVTYPE_HAL)
    return D3DERR_INVALIDCALL;
  return D3d9FormatSupported(checkFormat, resourceType, usage) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT CD3d9::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
  if (adapter != 0 || type != D3DDEVTYPE_HAL || !caps)
    return D3DERR_INVALIDCALL;
  if (D3dFailed(Script().capsResult))
    return Script().capsResult;
  *caps = Script().caps;
  // These two echo the request, whatever the script holds.
  caps->DeviceType     = type;
  caps->AdapterOrdinal = adapter;
  return D3D_OK;
}

HRESULT CD3d9::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                            D3DPRESENT_PARAMETERS* params, IDirect3DDevice9** device) {
  (void)focusWindow;
  // Counted ahead of the argument checks, so refused attempts show up in the journal too.
  D3d9Count(D3d9Call_CreateDevice);
  if (!device || !params)
    return D3DERR_INVALIDCALL;
  *device = nullptr;
  // From here on, every failure leaves *device null.
  if (adapter != 0 || type != D3DDEVTYPE_HAL)
    return D3DERR_INVALIDCALL;
  // Exactly one of the two flags must be set. Both together fail, and so does neither, which
  // covers mixed processing asked for by its own flag.
  DWORD processing = behaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING);
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  if (processing == D3DCREATE_HARDWARE_VERTEXPROCESSING && !(Script().caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT))
    return D3DERR_INVALIDCALL;
  if (D3dFailed(Script().createDeviceResult))
    return Script().createDeviceResult;
  CD3d9Device* made = new CD3d9Device(this, behaviorFlags);
  HRESULT hr = made->Init(params);
  if (D3dFailed(hr)) {
    made->Release();
    return hr;
  }
  // Added only once Init has succeeded, so Release does not report a device the caller never
  // received.
  m_devices.insert(made);
  *device = made;
  return D3D_OK;
}
