// CGxDeviceOpenGl: device life, formats and gamma, window events, presenting, clearing and
// reading back, render targets, capabilities and error polling.
#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"

#include "gx/CGxDeviceOpenGL/CGxOglInt.h"
#include "gx/CGxDeviceOpenGL/GlExtSupport.h"
#include "gx/GxApi.h"
#include "gx/GxInt.h"
#include "gx/GxLog.h"
#include "Os/OsGui.h"
#include "Os/OsSdlEvents.h"

#include <GL/glu.h>

#include <cstring>

using NQuillan::C44Matrix;
using NQuillan::CImVector;
using NQuillan::CiRect;
using NQuillan::CRect;

// Raised while the device itself tears down or builds its window and context. DeviceWindowEvent
// tests it so that focus messages caused by that work do not start a second teardown or rebuild.
int              g_oglFormatChanging;
// The window procedure receives no device argument, so it finds the device here. The constructor
// sets it and the destructor clears it.
CGxDeviceOpenGl* g_oglDevice;

namespace {

// Pixel formats by colour format 0 to 3 and depth format 4 to 7.
constexpr CGxOglPixelFormat s_colorFormats[4] = {
    {16, 5, 6, 5, 0, 0, 0}, {24, 8, 8, 8, 0, 0, 0}, {24, 8, 8, 8, 8, 0, 0}, {30, 10, 10, 10, 2, 0, 0}};
// Read together with s_stencilBits at the same index: entry 2 is 24 bits of depth with 8 of
// stencil, entry 1 the same depth with none.
constexpr uint32_t s_depthBits[4]   = {16, 24, 24, 32};
constexpr uint32_t s_stencilBits[4] = {0, 0, 8, 0};

// The window rectangle in device form (t, l, b, r) for a size.
CRect SizeRect(uint32_t width, uint32_t height) {
  return CRect(0.0f, 0.0f, (float)height, (float)width);
}

// Turns the read rows top for bottom, so the first row is the top one.
template <class T>
void FlipRows(T* data, uint32_t width, uint32_t height) {
  TYGrowableArray<T> row;
  row.SetCount(width);
  // Swaps pairs from the outside in; with 5 rows it swaps 0 with 4 and 1 with 3, and row 2 stays.
  // The height must be at least 1, because height - 1 is unsigned; the read methods turn away
  // empty rectangles first.
  for (uint32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
    T* a = data + (size_t)top * width;
    T* b = data + (size_t)bottom * width;
    memcpy(row.Data(), a, width * sizeof(T));
    memcpy(a, b, width * sizeof(T));
    memcpy(b, row.Data(), width * sizeof(T));
  }
}

}  // namespace

// ---- pixel formats -------------------------------------------------------------------------------
CGxOglPixelFormat GxOglRequestedPixelFormat(uint32_t colorFormat, uint32_t depthFormat) {
  // A colour format past the table falls back to GxCF_Rgb565, and a depth format outside its range
  // to the first entry, 16 bits without stencil.
  CGxOglPixelFormat request = s_colorFormats[colorFormat <= GxCF_Argb2101010 ? colorFormat : (uint32_t)GxCF_Rgb565];
  uint32_t depth = depthFormat >= GxCF_Ds160 && depthFormat <= GxCF_Ds320 ? depthFormat - GxCF_Ds160 : 0;
  request.m_depth   = s_depthBits[depth];
  request.m_stencil = s_stencilBits[depth];
  return request;
}

// Depth and stencil are minimums, colour is exact. Asked for 24 bits of depth and 8 of stencil, a
// format with 32 and 8 passes and one with 16 and 8 fails.
int GxOglPixelFormatMatches(const CGxOglPixelFormat& asked, const CGxOglPixelFormat& got, const CGxFormat& format) {
  if (got.m_depth < asked.m_depth)
    return 0;
  if (format.m_depthFormat != GxCF_Ds24X && got.m_stencil < asked.m_stencil)
    return 0;
  // A windowed format is accepted whatever its colour bits; only a full-screen one has to match
  // them.
  if (format.m_window)
    return 1;
  // GxCF_ArgbX888 does not care about alpha, so a format that offers alpha bits still matches it.
  if (format.m_colorFormat != GxCF_ArgbX888 && got.m_alpha != asked.m_alpha)
    return 0;
  return got.m_red == asked.m_red && got.m_green == asked.m_green && got.m_blue == asked.m_blue;
}

// ---- construction ------------------------------------------------------------------------------
CGxDeviceOpenGl::CGxDeviceOpenGl() {
  m_api             = GxApi_OpenGl;
  m_primType        = GxPrims_Last;
  m_caps.m_colorRgba = 1;
  // Window messages can reach the device through this pointer from now on, before any context
  // exists, so the handlers test m_glContext.
  g_oglDevice       = this;
  DsReset();
}

CGxDeviceOpenGl::~CGxDeviceOpenGl() {
  // The loop ends only because BufDestroy takes the buffer off m_bufList; a change there that left
  // it linked would spin forever.
  while (CGxBuf* buf = m_bufList.Head())
    BufDestroy(&buf);
  m_scratchPos.Clear();
  m_scratchNormal.Clear();
  m_scratchColor.Clear();
  m_scratchTexels.Clear();
  // Cleared only if it still points here, so destroying an older device does not unhook a newer
  // one.
  if (g_oglDevice == this)
    g_oglDevice = nullptr;
}

// ---- device life -----------------------------------------------------------------------------
int CGxDeviceOpenGl::DeviceCreate(OsWindow* window, const CGxFormat* format) {
  // This form adopts a window made by the caller. m_ownhwnd stays 0, so DeviceDestroy leaves that
  // window standing and DeviceSetFormat refuses to run.
  g_oglFormatChanging = 1;
  m_ownhwnd = 0;
  m_window  = window;
  if (format)
    m_format = *format;
  ISaveDesktopGammaRamp();
  if (!window || !ICreateContext()) {
    // Lowered before DeviceDestroy, which raises and lowers the flag itself.
    g_oglFormatChanging = 0;
    DeviceDestroy();
    return 0;
  }
  g_oglFormatChanging = 0;
  return CGxDevice::DeviceCreate(window, format);
}

int CGxDeviceOpenGl::DeviceCreate(OSWINDOWPROC windowProc, const CGxFormat* format) {
  // Set before anything else because DeviceSetFormat asserts on it. A failure at either step goes
  // through DeviceDestroy, which copes with a half-made device.
  m_ownhwnd = 1;
  m_windowSystem = OsSdlInitialize();
  if (m_windowSystem && CGxDevice::DeviceCreate(windowProc, format))
    return 1;
  DeviceDestroy();
  return 0;
}

void CGxDeviceOpenGl::DeviceDestroy() {
  CGxDevice::DeviceDestroy();
  // The context goes first, then the display mode, then the window, since the context depends on
  // the window it was made for.
  g_oglFormatChanging = 1;
  IDestroyContext();
  IDisplayOff();
  if (m_ownhwnd)
    IDestroyWindow();
  m_window = nullptr;
  if (m_windowSystem)
    OsSdlShutdown();
  // Zeroed so that a second DeviceDestroy does not shut SDL down twice; the shutdown pairs with a
  // successful OsSdlInitialize.
  m_windowSystem = 0;
  g_oglFormatChanging = 0;
}

int CGxDeviceOpenGl::DeviceSetFormat(const CGxFormat* format) {
  if (!YASSERTTEXT(m_ownhwnd, "m_ownhwnd"))
    return 0;
  // A null format means to apply the current one again; if no size was ever set, the default size
  // and formats are used.
  CGxFormat wanted = format ? *format : m_format;
  if (!format && !wanted.m_size[0])
    wanted = CGxFormat(1, GX_OGL_DEFAULT_WIDTH, GX_OGL_DEFAULT_HEIGHT, GxCF_ArgbX888, GxCF_Ds24X, 0, 0, 1, 0);
  GxLog("CGxDeviceOpenGl::DeviceSetFormat():");
  IFormatDump(wanted);
  // The old window and context are gone before the new format is tried. On failure m_format gets
  // its earlier value back, but nothing is rebuilt here, so the caller has to set a format again.
  g_oglFormatChanging = 1;
  IDestroyContext();
  IDisplayOff();
  IDestroyWindow();
  CGxFormat previous = m_format;
  // The chain stops at the first step that fails. IFindDisplayMode gets the address of wanted, so
  // the later steps use the format as it leaves it.
  int ok = IFindDisplayMode(&wanted) && ICreateWindow(wanted) && IDisplayOn(wanted);
  if (ok) {
    m_format = wanted;   // the context reads the format's vertical sync
    ok = ICreateContext();
  }
  g_oglFormatChanging = 0;
  if (!ok) {
    m_format = previous;
    return 0;
  }
  // The display has been switched off and on, so the stored ramp is sent again; DeviceSetGammaRamp
  // skips the hardware for a windowed format.
  DeviceSetGammaRamp(m_gammaRamp);
  return CGxDevice::DeviceSetFormat(&wanted);
}

void CGxDeviceOpenGl::DeviceSetTexLodShift(uint32_t shift) {
  CGxDevice::DeviceSetTexLodShift(shift);
  // Textures already uploaded were built with the old shift. Releasing them makes them upload
  // again under the new one.
  ITexReleaseAll();
}

void CGxDeviceOpenGl::DeviceSetTex32Bit(uint32_t flag) {
  CGxDevice::DeviceSetTex32Bit(flag);
  // The texel depth is chosen at upload, and IRenderTargetCopy reads m_tex32Bit as well, so
  // existing textures have to be made again.
  ITexReleaseAll();
}

void CGxDeviceOpenGl::DeviceSetGammaRamp(const CGxGammaRamp ramp) {
  CGxDevice::DeviceSetGammaRamp(ramp);
  // A gamma ramp acts on the whole display, so a windowed device keeps the value but leaves the
  // desktop alone.
  if (!m_format.m_window)
    ISetDeviceGammaRamp(m_gammaRamp);
}

void CGxDeviceOpenGl::DeviceSetGamma(float gamma) {
  CGxDevice::DeviceSetGamma(gamma);
  if (!m_format.m_window)
    ISetDeviceGammaRamp(m_gammaRamp);
}

int CGxDeviceOpenGl::DeviceOverride(uint32_t override, uint32_t value) {
  CGxDevice::DeviceOverride(override, value);
  if (override == GxOverride_PixelShader) {
    // A target outside the range is refused with 0 and the capability keeps its value.
    if (!YASSERTTEXT(value >= CGxPixelShader::Target_nvrc && value <= CGxPixelShader::Target_arbfp1,
                     "value >= CGxPixelShader::Target_nvrc && value <= CGxPixelShader::Target_arbfp1"))
      return 0;
    m_caps.m_pixelShaderTarget = (int32_t)value;
  }
  return 1;
}

// ---- window ------------------------------------------------------------------------------------
int CGxDeviceOpenGl::DeviceWindowEvent(uint32_t event, const CRect* rect, uintptr_t word) {
  (void)word;
  // GxDevWindowProc sends 0 for a new size, 2 for a destroyed window, 3 for focus gained and 4 for
  // focus lost. Other numbers are ignored, and the result is 1 in every case.
  switch (event) {
    case 0:
      if (rect)
        SetWindowRect(*rect);
      // While a texture is the target, drawing keeps to the texture's size, so the window's new
      // size must not become the render rectangle.
      if (m_rtTexture)
        SetRenderRect(CRect(0.0f, 0.0f, (float)m_rtTexture->m_height, (float)m_rtTexture->m_width));
      if (m_glContext)
        IViewportLoad();
      break;
    case 2:
      IDestroyContext();
      IDisplayOff();
      break;
    case 3:
      // Only a full-screen device that lost its context in case 4 has something to rebuild. During
      // DeviceSetFormat the flag holds this off, as the context is made there.
      if (g_oglFormatChanging || m_format.m_window || m_glContext)
        break;
      if (IDisplayOn(m_format) && ICreateContext())
        DeviceSetGammaRamp(m_gammaRamp);
      break;
    case 4:
      // A full-screen device gives up its context and display mode when it loses focus, and case 3
      // brings them back. A windowed one keeps both.
      if (g_oglFormatChanging || m_format.m_window)
        break;
      IDestroyContext();
      IDisplayOff();
      break;
    default:
      break;
  }
  return 1;
}

int CGxDeviceOpenGl::DeviceWindowRect(CRect* rect) {
  *rect = WindowRect();
  return 1;
}

int CGxDeviceOpenGl::DeviceWindowVisible() {
  const CRect& rect = WindowRect();
  // The rectangle starts at 0, 0, so b times r is its area. A 1 by 1 window gives 1.0 and counts
  // as not visible.
  return rect.b * rect.r > 1.0f && !OsGuiIsMinimized(m_window);
}

// A window without area (minimised) has no screen rectangle.
int CGxDeviceOpenGl::DeviceWindowScreenRect(CRect* rect) {
  const CRect& window = WindowRect();
  OsGuiRect screen;
  // The system supplies only the position; the size comes from the device's own rectangle. A
  // window at left 100, top 50 and sized 800 by 600 gives t 50, l 100, b 650, r 900.
  if (!(window.b * window.r > 1.0f) || !OsGuiGetWindowRect(m_window, 1, &screen)) {
    *rect = CRect(0.0f, 0.0f, 0.0f, 0.0f);
    return 0;
  }
  *rect = CRect((float)screen.top, (float)screen.left, (float)screen.top + window.b, (float)screen.left + window.r);
  return 1;
}

// Messages that return 0 here never reach the application's callback. Those that break, such as a
// new size, go on to it after the device has reacted, or to the default procedure if there is no
// callback.
intptr_t GxDevWindowProc(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  CGxDeviceOpenGl* device = g_oglDevice;
  switch (msg) {
    case OS_WM_CREATE:
    case OS_WM_ERASEBKGND:
    case OS_WM_PAINT:
      return 0;
    case OS_WM_DESTROY:
      if (device)
        device->DeviceWindowEvent(2, nullptr, 0);
      return 0;
    case OS_WM_SIZE:
      if (device) {
        // The width is in the low 16 bits and the height in the high 16: 0x02580320 is 800 by 600.
        uint32_t width = (uint32_t)lparam & 0xFFFF, height = ((uint32_t)lparam >> 16) & 0xFFFF;
        CRect rect = SizeRect(width, height);
        device->DeviceWindowEvent(0, &rect, 0);
      }
      break;
    case OS_WM_SETFOCUS:
      if (device)
        device->DeviceWindowEvent(3, nullptr, 0);
      return 0;
    case OS_WM_KILLFOCUS:
      if (device)
        device->DeviceWindowEvent(4, nullptr, 0);
      return 0;
    case OS_WM_SYSCOMMAND:
      // The low four bits of the command are used by the system and must be masked off before
      // comparing. Returning 0 keeps the screen saver and monitor power-down from starting.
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

// ---- presenting and clearing ---------------------------------------------------------------------
// The capture is read before the swap: the back buffer is undefined after it.
void CGxDeviceOpenGl::ScenePresent(uint32_t flags) {
  // Taken before the base class call, so the request survives even if that call resets it.
  uint32_t capture = m_captureRequested;
  CGxDevice::ScenePresent(flags);
  if (!m_glContext)
    return;
  if (capture)
    ICaptureFrame();
  // Without double buffering there is nothing to swap, so glFinish waits until the drawing is
  // done.
  if (MasterEnable(GxMasterEnable_DoubleBuffer))
    ISwapBuffers();
  else
    glFinish();
  GetError();
  // The clear for the next frame runs with the viewport opened to the full 0 to 1 range; the six
  // saved values then restore the caller's viewport.
  float saved[6];
  memcpy(saved, m_viewport, sizeof saved);
  XformSetViewport(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f);
  SceneClear(flags);
  XformSetViewport(saved[0], saved[1], saved[2], saved[3], saved[4], saved[5]);
}

void CGxDeviceOpenGl::SceneClear(uint32_t mask) {
  CGxDevice::SceneClear(mask);
  if (!m_glContext)
    return;
  CImVector color = MasterEnable(GxMasterEnable_ClearColor) ? m_clearColor : CImVector(0xFFFF0000u);
  // glClear obeys the depth mask, so with depth writes off the depth buffer would keep its old
  // values. The mask is forced on and put back at the end.
  uint32_t depthMask = DsGet(Ds_DepthMask);
  DsSet(Ds_DepthMask, 1);
  glClearColor(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a / 255.0f);
  // Bit 1 clears colour and bit 2 depth, so 3 clears both; with neither set glClear is skipped.
  GLbitfield bits = (mask & 1 ? GL_COLOR_BUFFER_BIT : 0) | (mask & 2 ? GL_DEPTH_BUFFER_BIT : 0);
  if (bits)
    glClear(bits);
  DsSet(Ds_DepthMask, depthMask);
}

// ---- reading back ------------------------------------------------------------------------------
// Rows of the rectangle (y from the top of the window), top row first.
void CGxDeviceOpenGl::IReadPixels(const CiRect& rect, uint32_t glFormat, uint32_t glType, uint32_t bytesPerValue,
                                  void* out) {
  uint32_t width = (uint32_t)rect.Width(), height = (uint32_t)rect.Height();
  // A render target is drawn upside down (its projection is flipped), so its rows are already
  // top row first from the bottom of the framebuffer.
  bool     target = m_rtTexture && m_rtFramebuffer && !m_caps.m_rttOrientation;
  // OpenGL counts rows from the bottom. In a window 600 high, a rectangle with minY 100 and maxY
  // 150 starts at row 450.
  int32_t  y      = target ? rect.minY : (int32_t)WindowRect().b - rect.maxY;
  bool     invert = !target && GlExtHas(GlExt_PackInvert);
  // Rows are packed without padding, as the callers size their arrays to exactly width times
  // height.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (invert)
    glPixelStorei(GL_PACK_INVERT_MESA, GL_TRUE);
  glReadPixels(rect.minX, y, (GLsizei)width, (GLsizei)height, glFormat, glType, out);
  // The pack setting outlives the call, so it is switched off for later reads. Without the
  // extension the rows are turned in memory; floats move as raw 32-bit values, which does not
  // alter them.
  if (invert)
    glPixelStorei(GL_PACK_INVERT_MESA, GL_FALSE);
  else if (!target && bytesPerValue == 4)
    FlipRows(static_cast<uint32_t*>(out), width, height);
}

int CGxDeviceOpenGl::DeviceReadColor(const CiRect& rect, TYGrowableArray<CImVector>& pixels) {
  if (rect.IsEmpty() || !m_glContext)
    return 0;
  uint32_t count = (uint32_t)rect.Width() * (uint32_t)rect.Height();
  // Only elements added by SetCount are cleared here; older ones keep their contents until the
  // read overwrites them. On an early return the array is untouched.
  uint32_t had   = pixels.Count();
  pixels.SetCount(count);
  for (uint32_t i = had; i < count; ++i)
    pixels.Data()[i].Set(0u);
  IReadPixels(rect, GL_BGRA, GL_UNSIGNED_BYTE, 4, pixels.Data());
  return 1;
}

int CGxDeviceOpenGl::DeviceReadDepth(const CiRect& rect, TYGrowableArray<float>& values) {
  if (rect.IsEmpty() || !m_glContext)
    return 0;
  uint32_t count = (uint32_t)rect.Width() * (uint32_t)rect.Height();
  uint32_t had   = values.Count();
  values.SetCount(count);
  if (count > had)
    memset(values.Data() + had, 0, (count - had) * sizeof(float));
  // Depth arrives as floats from 0 to 1, through the same row handling as colour.
  IReadPixels(rect, GL_DEPTH_COMPONENT, GL_FLOAT, 4, values.Data());
  return 1;
}

// ---- render targets ----------------------------------------------------------------------------
void CGxDeviceOpenGl::IRenderTargetCreate() {
  // Without the extension m_rtFramebuffer stays 0, and targets are drawn in the window's own
  // buffer and copied out from there.
  if (!GlExtHas(GlExt_FramebufferObject))
    return;
  g_glExt.glGenFramebuffers(1, &m_rtFramebuffer);
  g_glExt.glGenRenderbuffers(1, &m_rtColor);
  g_glExt.glGenRenderbuffers(1, &m_rtDepth);
  g_glExt.glBindRenderbuffer(GL_RENDERBUFFER, m_rtColor);
  g_glExt.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GX_OGL_RT_SIZE, GX_OGL_RT_SIZE);
  // A driver may store other sizes than the ones asked for, so the real bits are queried and
  // decide which formats are reported below.
  GLint red = 0, green = 0, blue = 0;
  g_glExt.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_RED_SIZE, &red);
  g_glExt.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_GREEN_SIZE, &green);
  g_glExt.glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_BLUE_SIZE, &blue);
  g_glExt.glBindRenderbuffer(GL_RENDERBUFFER, m_rtDepth);
  g_glExt.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, GX_OGL_RT_SIZE, GX_OGL_RT_SIZE);
  g_glExt.glBindRenderbuffer(GL_RENDERBUFFER, 0);
  g_glExt.glBindFramebuffer(GL_FRAMEBUFFER, m_rtFramebuffer);
  g_glExt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_rtColor);
  g_glExt.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_rtDepth);
  GLenum status = g_glExt.glCheckFramebufferStatus(GL_FRAMEBUFFER);
  g_glExt.glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // An incomplete framebuffer is dropped entirely, which leaves the same state as a missing
  // extension.
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    GxLog("CGxDeviceOpenGl: render-target framebuffer incomplete (0x%x)", (unsigned)status);
    IRenderTargetRelease();
    return;
  }
  m_caps.m_rttFormatArgb8888 = red == 8 && green == 8 && blue == 8;
  m_caps.m_rttFormatRgb565   = red == 5 && green == 6 && blue == 5;
}

void CGxDeviceOpenGl::IRenderTargetRelease() {
  // Needs the context still current, because it deletes GL objects. Zeroing the names lets it be
  // called again without effect.
  if (m_rtFramebuffer)
    g_glExt.glDeleteFramebuffers(1, &m_rtFramebuffer);
  if (m_rtColor)
    g_glExt.glDeleteRenderbuffers(1, &m_rtColor);
  if (m_rtDepth)
    g_glExt.glDeleteRenderbuffers(1, &m_rtDepth);
  m_rtFramebuffer = m_rtColor = m_rtDepth = 0;
  m_caps.m_rttFormatArgb8888 = 0;
  m_caps.m_rttFormatRgb565   = 0;
}

// The pixels rendered for a target go into its texture, on unit 0.
void CGxDeviceOpenGl::IRenderTargetCopy(CGxTex* texId) {
  DsSet(Ds_ActiveTexture, 0);
  // This binds behind the back of the render states, so GxRs_Texture0 is forced out again at the
  // end; otherwise the next draw could sample the wrong texture.
  IOglTexBind(texId, 0);
  const CGxOglTexFormat& format = g_oglTexFormats[texId->m_format < GxTexFormats_Last ? texId->m_format : 0];
  GLenum internalFormat = m_tex32Bit || !format.internalFormat ? GL_RGBA8 : format.internalFormat;
  // The first copy allocates the texture's storage; later ones only overwrite it. Both read from
  // the framebuffer bound at the time.
  if (texId->m_needsCreation)
    glCopyTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 0, 0, (GLsizei)texId->m_width, (GLsizei)texId->m_height, 0);
  else
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, (GLsizei)texId->m_width, (GLsizei)texId->m_height);
  texId->m_needsCreation = 0;
  IRsForceSend(GxRs_Texture0);
}

void CGxDeviceOpenGl::DeviceSetRenderTarget(uint32_t index, CGxTex* texture, uintptr_t word) {
  // Setting the same target again does nothing, which also avoids a needless copy.
  if (index < GX_RENDERTARGETS && m_renderTargets[index].m_texture == texture && m_renderTargets[index].m_word == word)
    return;
  // Read before the base class call, which replaces the entry.
  CGxTex* previous = index < GX_RENDERTARGETS ? m_renderTargets[index].m_texture : nullptr;
  CGxDevice::DeviceSetRenderTarget(index, texture, word);
  if (index >= GX_RENDERTARGETS || !m_glContext)
    return;
  // Has to come before the framebuffer is switched below, or the copy would read from the wrong
  // one.
  if (previous && m_rtTexture == previous)
    IRenderTargetCopy(previous);
  m_rtTexture = texture;
  if (m_rtFramebuffer)
    g_glExt.glBindFramebuffer(GL_FRAMEBUFFER, texture ? m_rtFramebuffer : 0);
  // The flipped projection of a target turns the winding of every triangle.
  glFrontFace(texture && !m_caps.m_rttOrientation ? GL_CW : GL_CCW);
  // Both depend on m_rtTexture, so they are loaded again once it has changed.
  IViewportLoad();
  IProjectionLoad();
}

// ---- context life ------------------------------------------------------------------------------
// After the context is made current and probed: capabilities, the render-target framebuffer, the
// initial state and every render state, and a cleared window.
void CGxDeviceOpenGl::IContextReady() {
  const GLubyte* renderer = glGetString(GL_RENDERER);
  const GLubyte* version  = glGetString(GL_VERSION);
  GxLog("CGxDeviceOpenGl: %s, OpenGL %s", renderer ? reinterpret_cast<const char*>(renderer) : "?",
        version ? reinterpret_cast<const char*>(version) : "?");
  ICapsFill();
  IRenderTargetCreate();
  // Logged only now, as IRenderTargetCreate fills in the render-target formats.
  ICapsDump(m_caps);
  IStateInit();
  IShaderProgramsCreate();
  m_rtTexture = nullptr;
  // Targets set before the context was lost are still in m_renderTargets, so drawing returns to
  // them; if several are set, the last one wins.
  for (const CGxRenderTarget& target : m_renderTargets)
    if (target.m_texture && m_rtFramebuffer)
      m_rtTexture = target.m_texture;
  if (m_rtTexture)
    g_glExt.glBindFramebuffer(GL_FRAMEBUFFER, m_rtFramebuffer);
  glFrontFace(m_rtTexture && !m_caps.m_rttOrientation ? GL_CW : GL_CCW);
  IRsSync(1);
  const CRect& window = WindowRect();
  // glClear is limited by the scissor box, so it is opened to the window's size first.
  // IViewportLoad then restores the real viewport.
  glViewport(0, 0, (GLsizei)window.r, (GLsizei)window.b);
  glScissor(0, 0, (GLsizei)window.r, (GLsizei)window.b);
  DsSet(Ds_DepthMask, 1);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The clear needed depth writes on; now the mask goes back to what the render state and the
  // master switch together ask for.
  DsSet(Ds_DepthMask, m_appRenderStates[GxRs_DepthWrite].m_value.m_i[0] && MasterEnable(GxMasterEnable_DepthWrite));
  IViewportLoad();
  IProjectionLoad();
  m_context = 1;
  GetError();
}

// Before the context goes: every object made in it is forgotten, and textures upload again.
void CGxDeviceOpenGl::IContextLost() {
  // Runs while the context is still current, since the releases make GL calls. m_renderTargets is
  // left alone so that IContextReady can pick the target up again.
  IArraysUnlock();
  IRenderTargetRelease();
  m_rtTexture = nullptr;
  ITexReleaseAll();
  IShaderProgramsRelease();
  m_context = 0;
  DsReset();
}

// ---- capabilities ------------------------------------------------------------------------------
void CGxDeviceOpenGl::ICapsFill() {
  m_caps.m_numTmus        = (uint32_t)g_glExt.m_maxTextureUnits < GX_OGL_MAX_TMUS ? (uint32_t)g_glExt.m_maxTextureUnits
                                                                                  : GX_OGL_MAX_TMUS;
  m_caps.m_texelCenter    = 1;
  m_caps.m_word2          = 1;
  m_caps.m_maxTextureSize = GX_OGL_MAX_TEXSIZE;
  m_caps.m_colorRgba      = 1;
  m_caps.m_texFmtDxt      = GlExtHas(GlExt_TextureCompressionS3tc);
  m_caps.m_generateMipMaps = GlExtHas(GlExt_GenerateMipmap);
  // Zero means targets are drawn upside down. IReadPixels and the glFrontFace calls test this
  // field, so they must change together with the projection.
  m_caps.m_rttOrientation = 0;
  // The first extension found decides, so a card with both ARB fragment programs and register
  // combiners reports Target_arbfp1.
  if (GlExtHas(GlExt_FragmentProgram))
    m_caps.m_pixelShaderTarget = CGxPixelShader::Target_arbfp1;
  else if (GlExtHas(GlExt_AtiFragmentShader))
    m_caps.m_pixelShaderTarget = 9;
  else if (GlExtHas(GlExt_RegisterCombiners2))
    m_caps.m_pixelShaderTarget = GlExtHas(GlExt_TextureShader3)   ? 8
                                 : GlExtHas(GlExt_TextureShader2) ? 7
                                 : GlExtHas(GlExt_TextureShader)  ? 6
                                                                  : -1;
  else if (GlExtHas(GlExt_RegisterCombiners))
    m_caps.m_pixelShaderTarget = CGxPixelShader::Target_nvrc;
  else
    m_caps.m_pixelShaderTarget = -1;
  m_caps.m_vertexShaderTarget = -1;
  m_caps.m_texFilterTrilinear = 1;
  m_caps.m_texFilterAnisotropic = 0;
  m_caps.m_maxTexAnisotropy = 1;
  // A limit of 16 reports 16 with the filter on; a limit of 1 leaves the filter off.
  if (GlExtHas(GlExt_TextureFilterAnisotropic)) {
    m_caps.m_maxTexAnisotropy     = (uint32_t)g_glExt.m_maxAnisotropy;
    m_caps.m_texFilterAnisotropic = g_glExt.m_maxAnisotropy > 1.0f;
  }
}

// ---- errors --------------------------------------------------------------------------------------
uint32_t CGxDeviceOpenGl::GetError() {
  if (!m_glContext)
    return 0;
  uint32_t found = 0;
  // OpenGL can hold several errors and hands out one per call, so the loop drains them. The cap
  // stops it if the driver keeps reporting errors; the result is the number logged.
  for (; found < GX_OGL_MAX_ERRORS; ++found) {
    GLenum error = glGetError();
    if (error == GL_NO_ERROR)
      break;
    const GLubyte* text = gluErrorString(error);
    GxLog("CGxDeviceOpenGl::GetError(): %s", text ? reinterpret_cast<const char*>(text) : "unknown error");
  }
  return found;
}

// The device GxDevCreate makes for api 0.
CGxDevice* GxDevNewOpenGl() {
  // The caller owns the object. No window or context exists until DeviceCreate is called, but
  // g_oglDevice already points to it.
  return new CGxDeviceOpenGl;
}
