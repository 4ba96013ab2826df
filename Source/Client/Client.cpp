#include "Client/Client.h"

#include "Os/OSSystem.h"
#include "Os/OsGui.h"
#include "YErr.h"
#include "YLib.h"
#include "YMem.h"
#include "YMsg.h"
#include "YReg.h"

#include <cstdio>

namespace {

// The message module's windows are the platform layer's window records.
int WindowIsVisible(uintptr_t window) { return OsGuiIsWindowVisible(reinterpret_cast<OsWindow*>(window)); }

// The client area from its own origin: 0, 0, width, height.
int WindowClientRect(uintptr_t window, YMSGRECT* rect) {
  OsGuiRect screen;
  if (!OsGuiGetWindowRect(reinterpret_cast<OsWindow*>(window), 1, &screen))
    return 0;
  *rect = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
  return 1;
}

int AnyWindowActive() { return OsGuiGetWindow(OSGUI_WINDOW_ACTIVE) != nullptr; }

// Title line of every error log.
void SetLogTitle() {
  char title[128];
  snprintf(title, sizeof title, "Qorvandel: Assertions Enabled Build (build %d)", CLIENT_BUILD);
  YErrSetLogTitle(title);
}

// Error logs go to the external reporter unless "SendErrorLogs" says otherwise; a missing value
// is created switched on.
void SetupErrorReports() {
  SetLogTitle();
  YErrSetLogTextCallback(ClientErrorLogText);
  uint32_t send = 1;
  if (!YRegLoadValue("Qor\\Client", "SendErrorLogs", 0, &send)) {
    send = 1;
    YRegSaveValue("Qor\\Client", "SendErrorLogs", 0, send);
  }
  if (send)
    YErrRegisterHandler(ClientErrorReportLauncher);
}

}  // namespace

void ClientInstallPlatformHooks() {
  static const YMSGWINDOWHOOKS s_windowHooks = {WindowIsVisible, WindowClientRect};
  YErrSetHotKeyHook(OsGuiIsLogHotKeyDown);
  YMsgSetWindowHooks(&s_windowHooks);
  OsSetActiveWindowProc(AnyWindowActive);
}

int ClientMain(int, char**) {
  YLibInitialize();
  YErrInstallExceptionFilter();
  ClientInstallPlatformHooks();
  SetupErrorReports();
  // The client shell is not built yet: start and stop the library.
  YMemSetDebugFlags(0, YMEM_DEBUG_FILL);
  YLibDestroy();
  return 0;
}
