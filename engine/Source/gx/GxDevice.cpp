// GxDevice: the device's window and its procedure.
#include "gx/GxDevice.h"

#include "Os/OsGui.h"
#include "Os/OsSdlEvents.h"
#include "YErr.h"

namespace {

// Keeps the single device and its window. GxDevCreate starts SDL, publishes the device and opens
// the window; GxDevDestroy reverses that. The window procedure finds the user's callback through
// this pointer.
CGxDevice* g_theGxDevicePtr;

}  // namespace

CGxDevice* GxDevCreate(EGxApi api, OSWINDOWPROC windowProc, const CGxFormat* format) {
  YASSERT(api < GxApis_Last);
  // An existing device is tested first, so a refused second call does not start SDL again.
  if (g_theGxDevicePtr || !OsSdlInitialize())
    return nullptr;
  CGxDevice* device = new CGxDevice{nullptr, windowProc, format ? *format : CGxFormat()};
  int32_t width = device->m_format.m_size[0] ? (int32_t)device->m_format.m_size[0] : 1024;
  int32_t height = device->m_format.m_size[1] ? (int32_t)device->m_format.m_size[1] : 768;
  // Published before the window is made, so messages sent during creation already reach the
  // callback.
  g_theGxDevicePtr = device;
  device->m_window = OsGuiCreateWindow("Qorvandel", width, height, device->m_format.m_window, GxDevWindowProc);
  if (!device->m_window) {
    // Undoes the steps so far, so a later call can try again.
    g_theGxDevicePtr = nullptr;
    delete device;
    OsSdlShutdown();
    return nullptr;
  }
  OsGuiSendMessage(device->m_window, OS_WM_CREATE, 0, 0);
  return device;
}

void GxDevDestroy() {
  CGxDevice* device = g_theGxDevicePtr;
  if (!device)
    return;
  OsGuiSendMessage(device->m_window, OS_WM_DESTROY, 0, 0);
  OsGuiDestroyWindow(device->m_window);
  // Cleared after the window is destroyed, so messages sent meanwhile still find the device.
  g_theGxDevicePtr = nullptr;
  delete device;
  OsSdlShutdown();
}

OsWindow* GxDevWindowHandle() {
  return g_theGxDevicePtr ? g_theGxDevicePtr->m_window : nullptr;
}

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
      if ((wparam & 0xFFF0) == OS_SC_SCREENSAVE || (wparam & 0xFFF0) == OS_SC_MONITORPOWER)
        return 0;
      break;
    default:
      break;
  }
  OSWINDOWPROC callback = g_theGxDevicePtr ? g_theGxDevicePtr->m_windowProc : nullptr;
  if (callback)
    return callback(window, msg, wparam, lparam);
  return OsDefWindowProc(window, msg, wparam, lparam);
}
