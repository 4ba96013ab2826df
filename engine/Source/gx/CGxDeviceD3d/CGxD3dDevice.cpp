// CGxDeviceD3d: the window and its procedure, creating, resetting and releasing the Direct3D
// device, lost-device recovery, gamma, frames, clears, read-back and render targets.
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

#include "gx/GxApi.h"
#include "gx/GxInt.h"
#include "gx/GxLog.h"
#include "Os/OsGui.h"
#include "Os/OsSdlEvents.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

using NQuillan::CImVector;
using NQuillan::CiRect;
using NQuillan::CRect;

// The window procedure is a plain function without an object, and it finds the device through this
// pointer. The constructor sets it and the destructor clears it.
CGxDeviceD3d* CGxDeviceD3d::m_thisDevice;

// Indexed by the format numbers in CGxFormat, so the order must follow that enumeration.
// ISetPresentParms falls back to entry 0, D3DFMT_R5G6B5, for an unknown colour format and to entry
// 4, D3DFMT_D16, for an unknown depth format.
const D3DFORMAT g_gxFormatToD3dFormat[GxColorFormats_Last] = {
    D3DFMT_R5G6B5, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, D3DFMT_A2R10G10B10,
    D3DFMT_D16,    D3DFMT_D24X8,    D3DFMT_D24S8,    D3DFMT_D32};

namespace {

// These are the device's own numbers and differ from the system's: GxD3dWindowProc turns a wparam
// of 4 into kind 2.
constexpr uint32_t SIZE_KIND_MINIMIZED = 1;   // window event 0 kinds
constexpr uint32_t SIZE_KIND_MAXHIDE   = 2;
constexpr uintptr_t OS_SIZE_MINIMIZED  = 1;   // OS_WM_SIZE wparam
constexpr uintptr_t OS_SIZE_MAXHIDE    = 4;

constexpr const char* s_createDeviceFailures[][2] = {
    {"D3DERR_OUTOFVIDEOMEMORY", "Direct3D does not have enough display memory to perform the operation"},
    {"D3DERR_DRIVERINTERNALERROR", "Driver internal error"},
    {"D3DERR_NOTAVAILABLE", "This device does not support the queried technique"},
    {"D3DERR_INVALIDCALL", "Invalid call"}};

// Returns null for any other code, and ICreateD3dDevice then logs no reason. The indices must
// match the rows of the table above.
const char* CreateDeviceFailure(HRESULT hr) {
  switch (hr) {
    case D3DERR_OUTOFVIDEOMEMORY:    return s_createDeviceFailures[0][1];
    case D3DERR_DRIVERINTERNALERROR: return s_createDeviceFailures[1][1];
    case D3DERR_NOTAVAILABLE:        return s_createDeviceFailures[2][1];
    case D3DERR_INVALIDCALL:         return s_createDeviceFailures[3][1];
    default:                         return nullptr;
  }
}

HWND NativeWindow(OsWindow* window) {
  return window ? static_cast<HWND>(OsGuiGetNativeWindow(window)) : nullptr;
}

// The rectangle of a size: CRect fields 0, 0, height, width.
CRect SizeRect(intptr_t lparam) {
  // The low word is the width and the high word the height: 0x02580320 gives 800 wide and 600
  // high, returned as CRect(0, 0, 600, 800).
  uint32_t width = (uint32_t)lparam & 0xFFFF, height = ((uint32_t)lparam >> 16) & 0xFFFF;
  return CRect(0.0f, 0.0f, (float)height, (float)width);
}

// Takes the pointer by reference and clears it, so a second call on the same pointer does nothing.
template <class T>
void ReleaseInterface(T*& object) {
  if (object)
    object->Release();
  object = nullptr;
}

}  // namespace

// ---- window procedure --------------------------------------------------------------------------
intptr_t GxD3dWindowProc(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  // Null before a device is constructed and after it is destroyed; messages that arrive then go to
  // the default procedure.
  CGxDeviceD3d* device = CGxDeviceD3d::m_thisDevice;
  switch (msg) {
    // These messages are answered here and do not reach the application's callback, unlike size
    // and display changes, which are passed on after the device has handled them.
    case OS_WM_CREATE:
    case OS_WM_ERASEBKGND:
    case OS_WM_PAINT:
      return 0;
    case OS_WM_SIZE:
      if (device) {
        CRect rect = SizeRect(lparam);
        // The window is also asked directly, so a size message that arrives while it is minimised
        // does not mark it visible again.
        uint32_t kind = wparam == OS_SIZE_MINIMIZED || OsGuiIsMinimized(window) ? SIZE_KIND_MINIMIZED
                        : wparam == OS_SIZE_MAXHIDE                            ? SIZE_KIND_MAXHIDE
                                                                               : 0;
        device->DeviceWindowEvent(0, &rect, kind);
      }
      break;
    case OS_WM_DISPLAYCHANGE:
      if (device) {
        CRect rect = SizeRect(lparam);
        device->DeviceWindowEvent(1, &rect, 0);
      }
      break;
    case OS_WM_SYSCOMMAND:
      // The system uses the low four bits of a system command itself, so they are masked off
      // before comparing. Returning 0 here keeps the screen saver and the monitor's power saving
      // from starting.
      if ((wparam & 0xFFF0) == OS_SC_SCREENSAVE || (wparam & 0xFFF0) == OS_SC_MONITORPOWER)
        return 0;
      break;
    default:
      break;
  }
  OSWINDOWPROC callback = device ? device->m_windowProc : nullptr;
  if (callback)
    return callback(window, msg, wparam, lparam);
  return OsDefWindowProc(window, msg, wparam, lparam);
}

// ---- construction --------------------------------------------------------------------------------
CGxDeviceD3d::CGxDeviceD3d() {
  // The window procedure can serve only one device, so a second one must not be constructed while
  // the first lives.
  YASSERTTEXT(m_thisDevice == nullptr, "m_thisDevice == 0");
  m_thisDevice = this;
  m_api        = GxApi_D3d9;
  for (uint32_t& state : m_deviceStates)
    state = GX_D3D_STATE_UNKNOWN;
  ILightCacheForget();
}

CGxDeviceD3d::~CGxDeviceD3d() {
  if (m_thisDevice == this)
    m_thisDevice = nullptr;
}

// ---- device life -----------------------------------------------------------------------------
// Not supported on a caller's window: only the library and the capabilities are read.
int CGxDeviceD3d::DeviceCreate(OsWindow* window, const CGxFormat* format) {
  CGxDevice::DeviceCreate(window, format);
  m_hwnd = window;
  YASSERTTEXT(0, "!\"FIX ME\"");
  if (!ILoadD3dLib(&m_d3dLib, &m_d3d))
    return 0;
  return m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &m_d3dCaps) == D3D_OK;
}

int CGxDeviceD3d::DeviceCreate(OSWINDOWPROC windowProc, const CGxFormat* format) {
  m_ownhwnd = 1;
  if (!OsSdlInitialize())
    return 0;
  // Records that SDL was started, so that DeviceDestroy shuts it down once. Failures from here on
  // go through DeviceDestroy, while the return above has nothing to undo.
  m_windowClass = 1;
  if (!ILoadD3dLib(&m_d3dLib, &m_d3d) ||
      m_d3d->GetDeviceCaps(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, &m_d3dCaps) != D3D_OK) {
    DeviceDestroy();
    return 0;
  }
  // Read once and kept over later calls. ISetPresentParms uses its format for a window when the
  // current display mode cannot be read.
  if (!m_desktopModeRead && m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &m_desktopDisplayMode) == D3D_OK)
    m_desktopModeRead = 1;
  CGxFormat windowed(1, GX_D3D_DEFAULT_WIDTH, GX_D3D_DEFAULT_HEIGHT, GxCF_ArgbX888, GxCF_Ds24X, 0, 0, 1, 0);
  if (!CGxDevice::DeviceCreate(windowProc, format ? format : &windowed)) {
    DeviceDestroy();
    return 0;
  }
  return 1;
}

void CGxDeviceD3d::DeviceDestroy() {
  // The order matters: the Direct3D device goes before the library that made it and before the
  // window it presents to, and SDL is shut down last because the window depends on it.
  CGxDevice::DeviceDestroy();
  IReleaseD3dDevice();
  IUnloadD3dLib(&m_d3dLib, &m_d3d);
  IDestroyWindow();
  if (m_windowClass) {
    OsSdlShutdown();
    m_windowClass = 0;
  }
}

int CGxDeviceD3d::DeviceSetFormat(const CGxFormat* format) {
  YASSERTTEXT(m_ownhwnd, "m_ownhwnd");
  // A null format means the current one, so the call then rebuilds the window and the device with
  // unchanged settings.
  const CGxFormat& use = format ? *format : m_format;
  GxLog("CGxDeviceD3d::DeviceSetFormat():");
  IFormatDump(use);
  CGxFormat copy = use;   // the format may be the device's own, which the release leaves alone
  IReleaseD3dDevice();
  IDestroyWindow();
  // The window comes first because creating the device needs its handle. If either step fails both
  // are released, and the base class is not given the new format.
  if (!ICreateWindow(copy) || !ICreateD3dDevice(copy)) {
    GxLog("CGxDeviceD3d::DeviceSetFormat(): unable to set format!");
    IReleaseD3dDevice();
    IDestroyWindow();
    return 0;
  }
  CGxDevice::DeviceSetFormat(&copy);
  m_context = 1;
  return 1;
}

// ---- window ------------------------------------------------------------------------------------
int CGxDeviceD3d::ICreateWindow(const CGxFormat& format) {
  // A width or height of 0 takes the default size, each on its own.
  int32_t width  = format.m_size[0] ? (int32_t)format.m_size[0] : (int32_t)GX_D3D_DEFAULT_WIDTH;
  int32_t height = format.m_size[1] ? (int32_t)format.m_size[1] : (int32_t)GX_D3D_DEFAULT_HEIGHT;
  m_hwnd = OsGuiCreateWindow(GX_D3D_WINDOW_TITLE, width, height, format.m_window, GxD3dWindowProc);
  if (!m_hwnd)
    return 0;
  // The desktop's ramp is read with the first window only, as later windows could find a ramp the
  // program has set. The flag is set even if SDL cannot read the ramp, so there is no second try.
  if (!m_desktopRampSaved) {
    CGxGammaRamp ramp;
    if (SDL_GetWindowGammaRamp(NativeWindow(m_hwnd), ramp[0], ramp[1], ramp[2]) == 0)
      memcpy(m_desktopGammaRamp, ramp, sizeof ramp);
    m_desktopRampSaved = 1;
  }
  SetWindowRect(CRect(0.0f, 0.0f, (float)height, (float)width));
  OsGuiSetWindowIcon(m_hwnd, "OrrindelIcon.ico");
  OsGuiSendMessage(m_hwnd, OS_WM_CREATE, 0, 0);
  m_windowVisible = 1;
  return 1;
}

void CGxDeviceD3d::IDestroyWindow() {
  // A window supplied by the caller is left alone. For an own window the destroy message is sent
  // first, while the handle is still valid for the callback.
  if (!m_hwnd || !m_ownhwnd)
    return;
  OsGuiSendMessage(m_hwnd, OS_WM_DESTROY, 0, 0);
  OsGuiDestroyWindow(m_hwnd);
  m_hwnd = nullptr;
}

int CGxDeviceD3d::DeviceWindowRect(CRect* rect) {
  *rect = WindowRect();
  return 1;
}

int CGxDeviceD3d::DeviceWindowScreenRect(CRect* rect) {
  if (!IsWindowed()) {
    *rect = WindowRect();
    return 1;
  }
  OsGuiRect screen;
  // On failure the rectangle is left untouched. On success the fields go into CRect in the order
  // top, left, bottom, right.
  if (!m_hwnd || !OsGuiGetWindowRect(m_hwnd, 1, &screen))
    return 0;
  *rect = CRect((float)screen.top, (float)screen.left, (float)screen.bottom, (float)screen.right);
  return 1;
}

// 0: a new size (kind 1 minimised, 2 hidden by another window's maximising); 1: a display change.
int CGxDeviceD3d::DeviceWindowEvent(uint32_t event, const CRect* rect, uintptr_t word) {
  switch (event) {
    case 0:
      // A hidden window only clears the flags. No reset is marked here, since showing the window
      // again sends a new size and marks one then.
      if (word == SIZE_KIND_MINIMIZED || word == SIZE_KIND_MAXHIDE) {
        m_windowVisible = 0;
        m_context       = 0;
        return 1;
      }
      m_windowVisible = 1;
      // The reset is only marked here. DeviceWindowVisible carries it out later, outside the
      // handling of the window message.
      m_resetNeeded   = 1;
      if (rect)
        SetWindowRect(*rect);
      return 1;
    case 1:
      // A display change is ignored while the window is hidden, because the size event that shows
      // it again asks for a reset anyway.
      if (m_windowVisible) {
        m_resetNeeded = 1;
        if (rect)
          SetWindowRect(*rect);
      }
      return 1;
    default:
      return 0;
  }
}

// ---- the Direct3D device -----------------------------------------------------------------------
void CGxDeviceD3d::ISetPresentParms(D3DPRESENT_PARAMETERS* params, const CGxFormat& format) {
  // In a window the back buffer's width and height stay 0, which makes Direct3D use the size of
  // the window's client area.
  memset(params, 0, sizeof *params);
  if (format.m_window) {
    params->Windowed = 1;
    D3DDISPLAYMODE mode;
    // A windowed back buffer takes the format of the current desktop mode; the colour format in
    // the CGxFormat counts only for full screen.
    if (m_d3d && m_d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode) == D3D_OK) {
      params->BackBufferFormat = mode.Format;
    } else {
      YASSERTTEXT(0, "0");
      params->BackBufferFormat = m_desktopDisplayMode.Format;
    }
  } else {
    params->BackBufferWidth            = format.m_size[0];
    params->BackBufferHeight           = format.m_size[1];
    params->BackBufferFormat           = g_gxFormatToD3dFormat[format.m_colorFormat < GxColorFormats_Last ? format.m_colorFormat : 0];
    params->BackBufferCount            = 1;
    params->FullScreen_RefreshRateInHz = format.m_refreshRate;
  }
  params->hDeviceWindow          = NativeWindow(m_hwnd);
  // With this swap effect the back buffer's contents are undefined after Present, so ScenePresent
  // captures a frame before presenting it.
  params->SwapEffect             = D3DSWAPEFFECT_DISCARD;
  params->EnableAutoDepthStencil = 1;
  params->AutoDepthStencilFormat = g_gxFormatToD3dFormat[format.m_depthFormat < GxColorFormats_Last ? format.m_depthFormat : 4];
  // ScenePresent and DeviceReadColor lock the back buffer, and Direct3D refuses that without this
  // flag.
  params->Flags                  = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  params->PresentationInterval   = format.m_vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
}

int CGxDeviceD3d::ICreateD3dDevice(const CGxFormat& format) {
  if (!m_d3d)
    return 0;
  // Hardware vertex processing needs both the request in the format and the adapter's capability.
  // The buffer creation in ICreateVertexBuffer and ICreateIndexBuffer follows this flag, so it is
  // set before the pools are made.
  m_hwVertexProcessing = format.m_hwTnL && (m_d3dCaps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  D3DPRESENT_PARAMETERS params;
  ISetPresentParms(&params, format);
  // Without the preserve flag Direct3D may switch the processor's floating-point unit to single
  // precision, which would affect double calculations in the whole thread.
  DWORD behavior = (m_hwVertexProcessing ? D3DCREATE_HARDWARE_VERTEXPROCESSING : D3DCREATE_SOFTWARE_VERTEXPROCESSING) |
                   D3DCREATE_FPU_PRESERVE;
  HRESULT hr = m_d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, NativeWindow(m_hwnd), behavior, &params,
                                   &m_d3dDevice);
  if (hr != D3D_OK) {
    m_d3dDevice = nullptr;
    if (const char* text = CreateDeviceFailure(hr))
      GxLog("CGxDeviceD3d::ICreateD3dDevice(): D3D CreateDevice failure: %s", text);
    return 0;
  }
  // ICapsFill checks texture formats against this adapter format, so it has to be stored first.
  m_devAdapterFormat = params.BackBufferFormat;
  m_devDepthFormat   = params.AutoDepthStencilFormat;
  // Without the immediate pools nothing can be drawn, so the new device is given up if they cannot
  // be made.
  if (!ICreatePools()) {
    IReleaseD3dDevice();
    return 0;
  }
  ICapsFill();
  ICapsDump(m_caps);
  IStateInit();
  // A new device starts without the program's ramp, so the stored one is sent again.
  IApplyGammaRamp();
  return 1;
}

void CGxDeviceD3d::IReleaseD3dDevice() {
  if (!m_d3dDevice)
    return;
  // The resources belong to the device and are released while it still exists. An open scene is
  // closed before the last reference goes.
  IReleaseD3dResources(1);
  if (m_inScene)
    m_d3dDevice->EndScene();
  m_inScene = 0;
  ReleaseInterface(m_d3dDevice);
}

// Before a reset (all 0) the managed textures and the pixel shaders stay.
void CGxDeviceD3d::IReleaseD3dResources(int all) {
  ILightCacheForget();
  ITexReleaseAll(all);
  // Only the Direct3D objects are released. The CGxPixelShader entries stay in the list with a
  // null pointer.
  if (all)
    for (CGxPixelShader* shader = m_pixelShaders.Head(); shader; shader = m_pixelShaders.Next(shader))
      if (IDirect3DPixelShader9* ps = static_cast<IDirect3DPixelShader9*>(shader->m_apiSpecific)) {
        ps->Release();
        shader->m_apiSpecific = nullptr;
      }
  // The buffers must let go of their pools before IDestroyPools deletes them, or they would keep
  // pointers to freed memory.
  for (CGxBuf* buf = m_bufList.Head(); buf; buf = m_bufList.Next(buf))
    static_cast<CGxBufD3d*>(buf)->DropPools();
  IDestroyPools();
  IDsReset();
  // Direct3D refuses a reset while references to render-target surfaces or default-pool resources
  // are held, so these go even when all is 0.
  for (IDirect3DSurface9*& surface : m_rtSurfaces)
    ReleaseInterface(surface);
  ReleaseInterface(m_defColorSurface);
  ReleaseInterface(m_defDepthSurface);
}

void CGxDeviceD3d::IApplyGammaRamp() {
  // Direct3D applies a gamma ramp only in full screen, and only where the adapter reports the
  // capability.
  if (!m_d3dDevice || !(m_d3dCaps.Caps2 & D3DCAPS2_FULLSCREENGAMMA) || IsWindowed())
    return;
  D3DGAMMARAMP ramp;
  static_assert(sizeof ramp == sizeof(CGxGammaRamp), "three ramps of 256 words");
  memcpy(&ramp, m_gammaRamp, sizeof ramp);
  m_d3dDevice->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

void CGxDeviceD3d::DeviceSetGammaRamp(const CGxGammaRamp ramp) {
  CGxDevice::DeviceSetGammaRamp(ramp);
  IApplyGammaRamp();
}

void CGxDeviceD3d::DeviceSetGamma(float gamma) {
  CGxDevice::DeviceSetGamma(gamma);
  IApplyGammaRamp();
}

void CGxDeviceD3d::DeviceSetTexLodShift(uint32_t shift) {
  CGxDevice::DeviceSetTexLodShift(shift);
  // Textures made with the old shift are of the wrong size now, so all of them are released, the
  // managed ones too.
  ITexReleaseAll(1);
}

void CGxDeviceD3d::DeviceSetTex32Bit(uint32_t flag) {
  CGxDevice::DeviceSetTex32Bit(flag);
  ITexReleaseAll(1);
}

int CGxDeviceD3d::DeviceOverride(uint32_t override, uint32_t value) {
  int result = CGxDevice::DeviceOverride(override, value);
  if (override == GxOverride_PixelShader) {
    // A value above the last target leaves the capability as it was, and the base class's result
    // is still returned.
    if (!YASSERTTEXT(value <= CGxPixelShader::Target_ps_2_0,
                     "value >= CGxPixelShader::Target_ps_1_1 && value <= CGxPixelShader::Target_ps_2_0"))
      return result;
    m_caps.m_pixelShaderTarget = (int32_t)value;
  }
  return result;
}

// ---- visibility and lost devices ---------------------------------------------------------------
int CGxDeviceD3d::DeviceWindowVisible() {
  if (!m_d3dDevice)
    return 0;
  if (IsWindowed()) {
    // In a window the visible flag is the answer until a size or display change has marked a
    // reset; then the outcome of IReset is.
    if (!m_resetNeeded)
      return m_windowVisible;
    if (!m_windowVisible)
      GxLog("%s %d: m_windowVisible\n", __FILE__, 44);
  } else {
    // In full screen the device itself is asked. D3D_OK means it can draw, D3DERR_DEVICENOTRESET
    // that it can be reset now, and any other result, such as a device that is still lost, gives 0
    // so the caller can ask again later.
    HRESULT hr = m_d3dDevice->TestCooperativeLevel();
    if (hr != D3DERR_DEVICENOTRESET)
      return hr == D3D_OK;
  }
  return IReset();
}

// A reset that fails leaves the context flag and the reset-needed mark as they were.
int CGxDeviceD3d::IReset() {
  // Reset fails while default-pool resources are alive or a scene is open, so both are dealt with
  // first. Managed textures and pixel shaders survive it and are kept.
  IReleaseD3dResources(0);
  if (m_inScene)
    m_d3dDevice->EndScene();
  m_inScene = 0;
  D3DPRESENT_PARAMETERS params;
  // Built anew each time because the desktop format may have changed since the device was created.
  ISetPresentParms(&params, m_format);
  if (m_d3dDevice->Reset(&params) != D3D_OK)
    return 0;
  m_devAdapterFormat = params.BackBufferFormat;
  // A reset puts the device's render states back to their defaults, so they have to be set up
  // again before anything is drawn.
  IStateInit();
  if (!ICreatePools())
    return 0;
  // Cleared only after the pools exist too, so that a windowed device whose pools failed tries the
  // reset again.
  m_resetNeeded = 0;
  m_context     = 1;
  return 1;
}

// ---- frames ------------------------------------------------------------------------------------
void CGxDeviceD3d::IBeginFrame(uint32_t clearMask) {
  // Direct3D clears only inside the viewport. It is opened to the whole target for the clear, with
  // the depth range in elements 4 and 5 kept, and then put back.
  if (MasterEnable(GxMasterEnable_FullClear)) {
    float saved[6];
    memcpy(saved, m_viewport, sizeof saved);
    XformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, saved[4], saved[5]);
    SceneClear(clearMask);
    XformSetViewport(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
  }
  // The flag is set only when the scene really began, so EndScene is not called without a matching
  // BeginScene.
  if (m_d3dDevice->BeginScene() == D3D_OK)
    m_inScene = 1;
}

void CGxDeviceD3d::ScenePresent(uint32_t flags) {
  uint32_t capture = m_captureRequested;
  CGxDevice::ScenePresent(flags);
  if (!m_d3dDevice)
    return;
  if (m_inScene)
    m_d3dDevice->EndScene();
  m_inScene = 0;
  if (m_format.m_fixLag) {
    // Locking the whole back buffer waits until the frame is rendered.
    IDirect3DSurface9* surface = nullptr;
    if (m_d3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) == D3D_OK) {
      D3DSURFACE_DESC desc;
      D3DLOCKED_RECT  locked;
      surface->GetDesc(&desc);
      if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK) == D3D_OK)
        surface->UnlockRect();
      // GetBackBuffer adds a reference, which must be given back or a later Reset would fail.
      surface->Release();
    }
  }
  if (capture)
    ICaptureFrame();
  m_d3dDevice->Present(nullptr, nullptr, nullptr, nullptr);
  // The next frame starts straight away with the flags as its clear mask, so drawing between two
  // presents falls inside a scene.
  IBeginFrame(flags);
}

// Without the clear-colour master enable the background cycles through colours, so that parts of
// the frame nothing draws into stand out.
void CGxDeviceD3d::SceneClear(uint32_t mask) {
  CGxDevice::SceneClear(mask);
  if (!m_d3dDevice)
    return;
  D3DCOLOR color = m_clearColor.Packed();
  if (!MasterEnable(GxMasterEnable_ClearColor)) {
    // The sines run from -1 to 1 and are scaled to 0 to 255. At counter 64, t is half of pi and
    // the three sines are -1, 1 and -1, which gives pure green. The counter wraps at 256, where t
    // reaches two pi, so the cycle has no jump.
    double t = m_clearCounter * 3.14159265358979323846 / 128.0;
    uint32_t r = (uint32_t)((std::sin(3.0 * t) + 1.0) * 127.5);
    uint32_t g = (uint32_t)((std::sin(5.0 * t) + 1.0) * 127.5);
    uint32_t b = (uint32_t)((std::sin(7.0 * t) + 1.0) * 127.5);
    color = 0xFF000000u | r << 16 | g << 8 | b;
    m_clearCounter = (m_clearCounter + 1) & 0xFF;
  }
  // Bit 0 of the mask clears the colour and bit 1 the depth; with neither set Direct3D is not
  // called.
  DWORD flags = (mask & 1 ? D3DCLEAR_TARGET : 0) | (mask & 2 ? D3DCLEAR_ZBUFFER : 0);
  if (flags)
    m_d3dDevice->Clear(0, nullptr, flags, color, 1.0f, 0);
}

// ---- read-back ---------------------------------------------------------------------------------
// The rectangle gives the size; rows are read from the surface's top-left corner, and only as far
// as the surface reaches (entries beyond it stay 0).
int CGxDeviceD3d::DeviceReadColor(const CiRect& rect, TYGrowableArray<CImVector>& pixels) {
  int32_t width = rect.maxX - rect.minX, height = rect.maxY - rect.minY;
  // A reversed rectangle counts as empty. The array is sized and zeroed before anything can fail,
  // so the caller gets zeros along with a result of 0.
  width  = width > 0 ? width : 0;
  height = height > 0 ? height : 0;
  pixels.SetCount((uint32_t)(width * height));
  memset(static_cast<void*>(pixels.Data()), 0, sizeof(CImVector) * pixels.Count());
  IDirect3DSurface9* surface = nullptr;
  if (!m_d3dDevice || !pixels.Count() ||
      m_d3dDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &surface) != D3D_OK)
    return 0;
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT  locked;
  surface->GetDesc(&desc);
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY | D3DLOCK_NOSYSLOCK) != D3D_OK) {
    surface->Release();
    return 0;
  }
  int32_t rows = height < (int32_t)desc.Height ? height : (int32_t)desc.Height;
  int32_t cols = width < (int32_t)desc.Width ? width : (int32_t)desc.Width;
  for (int32_t y = 0; y < rows; ++y) {
    // The driver may pad each surface row, so rows are found by the pitch. The output rows keep
    // the requested width, even where the surface is narrower.
    const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + (size_t)y * (size_t)locked.Pitch;
    CImVector* out = pixels.Data() + (size_t)y * (size_t)width;
    for (int32_t x = 0; x < cols; ++x) {
      // A pixel in a format without a case below comes out as opaque white.
      uint32_t word = 0xFFFFFFFFu;
      switch (desc.Format) {
        case D3DFMT_R5G6B5: {
          uint16_t p;
          memcpy(&p, row + 2 * x, 2);
          // Each channel moves to the top of its byte and the low bits stay 0, so a white 0xFFFF
          // reads back as 0xFFF8FCF8.
          word = 0xFF000000u | ((p >> 11) & 0x1Fu) << 19 | ((p >> 5) & 0x3Fu) << 10 | (p & 0x1Fu) << 3;
          break;
        }
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: {
          uint16_t p;
          memcpy(&p, row + 2 * x, 2);
          // Green has five bits here and moves by 11, so 0x7FFF reads back as 0xFFF8F8F8. The
          // alpha bit is dropped and the result is opaque.
          word = 0xFF000000u | ((p >> 10) & 0x1Fu) << 19 | ((p >> 5) & 0x1Fu) << 11 | (p & 0x1Fu) << 3;
          break;
        }
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
          memcpy(&word, row + 4 * x, 4);
          break;
        default:
          break;
      }
      out[x].Set(word);
    }
  }
  surface->UnlockRect();
  surface->Release();
  return 1;
}

int CGxDeviceD3d::DeviceReadDepth(const CiRect& rect, TYGrowableArray<float>& values) {
  int32_t width = rect.maxX - rect.minX, height = rect.maxY - rect.minY;
  values.SetCount((uint32_t)((width > 0 ? width : 0) * (height > 0 ? height : 0)));
  YASSERTTEXT(0, "!\"CGxDeviceD3d::DeviceReadDepth() not coded\"");
  if (values.Count())
    memset(values.Data(), 0, sizeof(float) * values.Count());
  return 0;
}

// ---- render targets ----------------------------------------------------------------------------
void CGxDeviceD3d::DeviceSetRenderTarget(uint32_t index, CGxTex* texture, uintptr_t word) {
  if (!YASSERTTEXT(index < GX_RENDERTARGETS, "index < GX_RENDERTARGETS"))
    return;
  // Nothing is done when the target stays the same, which saves a state change and a new surface
  // reference.
  if (m_renderTargets[index].m_texture == texture && m_renderTargets[index].m_word == word)
    return;
  CGxDevice::DeviceSetRenderTarget(index, texture, word);
  // The slot holds its own reference to the old target's surface, which is given back before the
  // new one is fetched.
  ReleaseInterface(m_rtSurfaces[index]);
  if (!m_d3dDevice)
    return;
  if (texture) {
    IDirect3DTexture9* tex = static_cast<IDirect3DTexture9*>(texture->m_apiSpecificData);
    // Cube faces are not made by this device; a cube target renders into its first level.
    if (YASSERTTEXT(tex, "gxTex->m_apiSpecificData"))
      tex->GetSurfaceLevel(0, &m_rtSurfaces[index]);
  }
  // Takes the slot's own surface, then the default colour surface, and then the first surface any
  // slot holds. If there is none the device keeps its target.
  IDirect3DSurface9* target = m_rtSurfaces[index] ? m_rtSurfaces[index] : m_defColorSurface;
  if (!target)
    for (IDirect3DSurface9* other : m_rtSurfaces)
      target = target ? target : other;
  if (target)
    m_d3dDevice->SetRenderTarget(0, target);
  // Direct3D sets the viewport to the whole surface when the target changes, so the stored one has
  // to be sent again.
  XformSetViewport(m_viewport[0], m_viewport[1], m_viewport[2], m_viewport[3], m_viewport[4], m_viewport[5]);
}
