// CGxDeviceOpenGl on Linux: the window and its OpenGL context through SDL, display-mode changes,
// gamma ramps and swapping. SDL fixes a window's visual when it makes the window, so the pixel
// format is asked for before the window exists and checked once the context does.
#include "gx/CGxDeviceOpenGL/CGxDeviceOpenGl.h"

#include "gx/CGxDeviceOpenGL/CGxOglInt.h"
#include "gx/CGxDeviceOpenGL/GlExtSupport.h"
#include "gx/GxDisplay.h"
#include "gx/GxInt.h"
#include "gx/GxLog.h"
#include "Os/OsGui.h"

#include <SDL.h>

#include <cstring>
#include <malloc.h>

namespace {

SDL_Window* Native(OsWindow* window) {
  return static_cast<SDL_Window*>(OsGuiGetNativeWindow(window));
}

int Attribute(SDL_GLattr attribute) {
  int value = 0;
  return SDL_GL_GetAttribute(attribute, &value) == 0 ? value : 0;
}

CGxOglPixelFormat ContextPixelFormat() {
  CGxOglPixelFormat got = {};
  got.m_red     = (uint32_t)Attribute(SDL_GL_RED_SIZE);
  got.m_green   = (uint32_t)Attribute(SDL_GL_GREEN_SIZE);
  got.m_blue    = (uint32_t)Attribute(SDL_GL_BLUE_SIZE);
  got.m_alpha   = (uint32_t)Attribute(SDL_GL_ALPHA_SIZE);
  got.m_depth   = (uint32_t)Attribute(SDL_GL_DEPTH_SIZE);
  got.m_stencil = (uint32_t)Attribute(SDL_GL_STENCIL_SIZE);
  got.m_color   = got.m_red + got.m_green + got.m_blue;
  return got;
}

// A software rasterizer bins every frame into blocks of the C heap and frees them when the frame
// is drawn. With the C library's default trim threshold each of those frees hands the top of the
// heap back to the system and the next frame takes it again page by page, which costs about as
// much as the drawing. The heap keeps up to this many free bytes at its top instead.
constexpr int KEPT_HEAP_TOP = 32 << 20;

void KeepHeapTopForFrames() {
  static const bool kept = mallopt(M_TRIM_THRESHOLD, KEPT_HEAP_TOP) == 1;
  (void)kept;
}

}  // namespace

// ---- window ------------------------------------------------------------------------------------
int CGxDeviceOpenGl::IFindDisplayMode(CGxFormat* format) {
  if (format->m_window) {
    format->m_modeIndex = 0;
    return 1;
  }
  uint32_t index = 0;
  if (!GxDisplayFindMode(*format, &index, nullptr)) {
    GxLog("CGxDeviceOpenGl: no display mode of %d x %d @ %d", (int)format->m_size[0], (int)format->m_size[1],
          (int)format->m_refreshRate);
    return 0;
  }
  format->m_modeIndex = index;
  return 1;
}

int CGxDeviceOpenGl::ICreateWindow(const CGxFormat& format) {
  CGxOglPixelFormat asked = GxOglRequestedPixelFormat(format.m_colorFormat, format.m_depthFormat);
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, (int)asked.m_red);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, (int)asked.m_green);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, (int)asked.m_blue);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, (int)asked.m_alpha);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, (int)asked.m_depth);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, (int)asked.m_stencil);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  m_window = OsGuiCreateWindow(GX_OGL_WINDOW_TITLE, (int32_t)format.m_size[0], (int32_t)format.m_size[1],
                               format.m_window, GxDevWindowProc, OSGUI_WF_OPENGL | OSGUI_WF_HIDDEN);
  if (!m_window) {
    GxLog("ChoosePixelFormat failed, color = %d, alpha = %d, depth = %d\n", (int)asked.m_color, (int)asked.m_alpha,
          (int)asked.m_depth);
    GxLog("\t%s", SDL_GetError());
    return 0;
  }
  SetWindowRect(NQuillan::CRect(0.0f, 0.0f, (float)format.m_size[1], (float)format.m_size[0]));
  ISaveDesktopGammaRamp();
  OsGuiSetWindowIcon(m_window, "OrrindelIcon.ico");
  SDL_DisableScreenSaver();
  return 1;
}

void CGxDeviceOpenGl::IDestroyWindow() {
  if (!m_window)
    return;
  OsGuiSendMessage(m_window, OS_WM_DESTROY, 0, 0);
  OsGuiDestroyWindow(m_window);
  m_window = nullptr;
  SDL_EnableScreenSaver();
}

// A display change the window system refuses is logged; the window is still shown.
int CGxDeviceOpenGl::IDisplayOn(const CGxFormat& format) {
  if (!m_window)
    return 0;
  SDL_Window* sdl = Native(m_window);
  if (!format.m_window) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, (int)format.m_modeIndex, &mode) != 0)
      SDL_GetDesktopDisplayMode(0, &mode);
    mode.w = (int)format.m_size[0];
    mode.h = (int)format.m_size[1];
    SDL_SetWindowPosition(sdl, 0, 0);
    if (SDL_SetWindowDisplayMode(sdl, &mode) != 0 || SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) != 0)
      GxLog("CGxDeviceOpenGl: display change refused: %s", SDL_GetError());
  }
  SDL_ShowWindow(sdl);
  if (!format.m_window)
    SDL_RaiseWindow(sdl);
  return 1;
}

void CGxDeviceOpenGl::IDisplayOff() {
  if (!m_window || m_format.m_window)
    return;
  SDL_Window* sdl = Native(m_window);
  SDL_SetWindowFullscreen(sdl, 0);
  SDL_MinimizeWindow(sdl);
}

// ---- gamma -------------------------------------------------------------------------------------
void CGxDeviceOpenGl::ISaveDesktopGammaRamp() {
  if (m_desktopRampSaved || !m_window)
    return;
  CGxGammaRamp ramp;
  if (SDL_GetWindowGammaRamp(Native(m_window), ramp[0], ramp[1], ramp[2]) == 0)
    memcpy(m_desktopGammaRamp, ramp, sizeof ramp);
  m_desktopRampSaved = 1;
}

void CGxDeviceOpenGl::ISetDeviceGammaRamp(const CGxGammaRamp ramp) {
  if (m_window)
    SDL_SetWindowGammaRamp(Native(m_window), ramp[0], ramp[1], ramp[2]);
}

// ---- context -----------------------------------------------------------------------------------
int CGxDeviceOpenGl::ISetSwapInterval(int interval) {
  return SDL_GL_SetSwapInterval(interval) == 0;
}

void CGxDeviceOpenGl::ISwapBuffers() {
  SDL_GL_SwapWindow(Native(m_window));
}

int CGxDeviceOpenGl::ICreateContext() {
  YASSERTTEXT(m_glContext == nullptr, "m_hdc == 0 && m_hglrc == 0");
  if (!m_window || m_glContext)
    return 0;
  SDL_Window* sdl = Native(m_window);
  CGxOglPixelFormat asked = GxOglRequestedPixelFormat(m_format.m_colorFormat, m_format.m_depthFormat);
  SDL_GLContext context = SDL_GL_CreateContext(sdl);
  if (!context) {
    GxLog("SetPixelFormat failed, color = %d, alpha = %d, depth = %d, fmt = %d\n", (int)asked.m_color,
          (int)asked.m_alpha, (int)asked.m_depth, (int)SDL_GetWindowPixelFormat(sdl));
    GxLog("\t%s", SDL_GetError());
    return 0;
  }
  CGxOglPixelFormat got = ContextPixelFormat();
  if (!GxOglPixelFormatMatches(asked, got, m_format)) {
    GxLog("SetupPixelFormat(): pfd does not match requested");
    SDL_GL_MakeCurrent(sdl, nullptr);
    SDL_GL_DeleteContext(context);
    return 0;
  }
  if (got.m_depth != asked.m_depth || got.m_stencil != asked.m_stencil)
    GxLog("SetupPixelFormat(): depth %d, stencil %d given for depth %d, stencil %d", (int)got.m_depth,
          (int)got.m_stencil, (int)asked.m_depth, (int)asked.m_stencil);
  m_glContext = context;
  KeepHeapTopForFrames();
  GlExtForget();
  int swapControl = ISetSwapInterval(m_format.m_vsync ? 1 : 0);
  if (!GlExtProbe(swapControl)) {
    const GLubyte* version = glGetString(GL_VERSION);
    GxLog("CGxDeviceOpenGl: OpenGL %s is older than 1.2", version ? reinterpret_cast<const char*>(version) : "?");
    IDestroyContext();
    return 0;
  }
  IContextReady();
  return 1;
}

void CGxDeviceOpenGl::IDestroyContext() {
  if (!m_glContext)
    return;
  IContextLost();
  if (m_window) {
    SDL_GL_MakeCurrent(Native(m_window), nullptr);
    if (!m_format.m_window)
      ISetDeviceGammaRamp(m_desktopGammaRamp);
  }
  SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_glContext));
  m_glContext = nullptr;
  GlExtForget();
}
