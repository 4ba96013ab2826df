// GxDevice: the device's flat interface as far as the window layer needs it: creating the device
// with its main window, the window's procedure, and the window handle.
#pragma once

#include "Os/Input.h"
#include "gx/CGxFormat.h"

struct OsWindow;

// ---- types -----------------------------------------------------------------------------------
class CGxDevice {
public:
  OsWindow*         m_window;
  OSWINDOWPROC      m_windowProc;   // the window callback; null: default processing
  CGxFormat         m_format;
};

// ---- interface -------------------------------------------------------------------------------
// Creates the device and its window (the format's size, 1024 x 768 when 0); null on failure.
CGxDevice* GxDevCreate             (EGxApi api, OSWINDOWPROC windowProc, const CGxFormat* format);
void       GxDevDestroy            ();
OsWindow*  GxDevWindowHandle       ();
intptr_t   GxDevWindowProc         (OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);
