// GxDevWindow: the device GxDevCreate makes for api 0 until the OpenGL back end exists: the main
// window with its procedure, and no rendering. Every draw is accounted by the base and dropped.
#include "gx/GxApi.h"

#include "Os/OsGui.h"
#include "Os/OsSdlEvents.h"

namespace {

// Implements a device that owns or adopts a window and answers questions about it, while its
// render hooks do nothing. Creating its own window starts SDL, makes the window and then runs the
// base creation; DeviceDestroy undoes this, base first. Messages the window procedure does not
// settle go to the device's callback, or to OsDefWindowProc if there is none.
constexpr int32_t DEFAULT_WIDTH  = 1024;
constexpr int32_t DEFAULT_HEIGHT = 768;

intptr_t GxDevWindowProc(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case OS_WM_CREATE:
    case OS_WM_DESTROY:
    case OS_WM_SETFOCUS:
    case OS_WM_KILLFOCUS:
      return 0;
    case OS_WM_ERASEBKGND:
      return 1;
    case OS_WM_PAINT:
      return 0;   // nothing to validate: SDL asks again only on the next exposure
    case OS_WM_SYSCOMMAND:
      // The low four bits are masked off before comparing, since the system may use them: 0xF142
      // compares as 0xF140. Returning 0 keeps both requests from the callback and the default
      // handling.
      if ((wparam & 0xFFF0) == OS_SC_SCREENSAVE || (wparam & 0xFFF0) == OS_SC_MONITORPOWER)
        return 0;
      break;
    default:
      break;
  }
  // The device pointer may still be null when a message arrives, hence the test.
  OSWINDOWPROC callback = g_theGxDevicePtr ? g_theGxDevicePtr->m_windowProc : nullptr;
  if (callback)
    return callback(window, msg, wparam, lparam);
  return OsDefWindowProc(window, msg, wparam, lparam);
}

class CGxDeviceWindow : public CGxDevice {
public:
  void      IRsSendToHw(EGxRenderState) override {}
  void      IShaderConstantsFlush(CGxShaderParamList*, int) override {}
  OsWindow* DeviceWindowHandle() override { return m_window; }
  int       DeviceReadColor(const NQuillan::CiRect&, TYGrowableArray<NQuillan::CImVector>&) override { return 0; }
  int       DeviceReadDepth(const NQuillan::CiRect&, TYGrowableArray<float>&) override { return 0; }
  int       DeviceWindowEvent(uint32_t, const NQuillan::CRect*, uintptr_t) override { return 0; }
  int       DeviceWindowRect(NQuillan::CRect* rect) override { *rect = WindowRect(); return 1; }
  int       DeviceWindowScreenRect(NQuillan::CRect* rect) override;
  // A zero in either factor makes the product 0, so the window counts as not visible.
  int       DeviceWindowVisible() override { return WindowRect().b * WindowRect().r > 1.0f; }

  // Without a format the window is 1024 x 768 and resizable.
  int       DeviceCreate(OSWINDOWPROC windowProc, const CGxFormat* format) override;
  int       DeviceCreate(OsWindow* window, const CGxFormat* format) override;
  void      DeviceDestroy() override;

private:
  OsWindow* m_window  = nullptr;
  // Set once DeviceCreate has made the window itself; it stays false for an adopted one, which
  // DeviceDestroy then leaves alone.
  bool      m_ownWindow = false;
};

int CGxDeviceWindow::DeviceCreate(OSWINDOWPROC windowProc, const CGxFormat* format) {
  if (!OsSdlInitialize())
    return 0;
  CGxFormat windowed;
  windowed.m_window = 1;
  const CGxFormat& use = format ? *format : windowed;
  // Each dimension falls back separately: a size of 800 by 0 gives 800 by 768.
  int32_t width  = use.m_size[0] ? (int32_t)use.m_size[0] : DEFAULT_WIDTH;
  int32_t height = use.m_size[1] ? (int32_t)use.m_size[1] : DEFAULT_HEIGHT;
  m_windowProc = windowProc;   // the window procedure forwards to it from the first message on
  m_window = OsGuiCreateWindow("Qorvandel", width, height, use.m_window, GxDevWindowProc);
  if (!m_window) {
    // Balances the OsSdlInitialize above on the failure path.
    OsSdlShutdown();
    return 0;
  }
  m_ownWindow = true;
  // Height goes before width: the default size gives (0, 0, 768, 1024).
  SetWindowRect(NQuillan::CRect(0.0f, 0.0f, (float)height, (float)width));
  OsGuiSendMessage(m_window, OS_WM_CREATE, 0, 0);
  // Passes the format in use, so the base gets a valid pointer even if the caller gave null.
  return CGxDevice::DeviceCreate(windowProc, &use);
}

// Adopts the caller's window without starting SDL or sending OS_WM_CREATE.
int CGxDeviceWindow::DeviceCreate(OsWindow* window, const CGxFormat* format) {
  m_window = window;
  return CGxDevice::DeviceCreate(window, format);
}

void CGxDeviceWindow::DeviceDestroy() {
  // The base is torn down while the window still exists.
  CGxDevice::DeviceDestroy();
  if (!m_ownWindow)
    return;
  OsGuiSendMessage(m_window, OS_WM_DESTROY, 0, 0);
  OsGuiDestroyWindow(m_window);
  m_window    = nullptr;
  m_ownWindow = false;
  OsSdlShutdown();
}

int CGxDeviceWindow::DeviceWindowScreenRect(NQuillan::CRect* rect) {
  OsGuiRect screen;
  // Without a window, or if the query fails, the caller's rectangle stays untouched.
  if (!m_window || !OsGuiGetWindowRect(m_window, 1, &screen))
    return 0;
  *rect = NQuillan::CRect((float)screen.top, (float)screen.left, (float)screen.bottom, (float)screen.right);
  return 1;
}

}  // namespace

// The caller receives a plain new object and has to delete it.
CGxDevice* GxDevNewOpenGl() {
  return new CGxDeviceWindow;
}
