// ConsoleDevice: the graphics device's start-up. The display-mode variables, the command-line
// switches and hardware detection choose the API and the display format; lesser formats and the
// other API are tried in turn until a device is created. "gxRestart" applies a changed format to
// the running device, falling back to the last good, the default and the fallback format.
#pragma once

#include "gx/CGxFormat.h"
#include "Os/Input.h"
#include "stpl.h"

#include <cstdint>

class CGxDevice;

// ---- constants -------------------------------------------------------------------------------------
constexpr uint32_t CONSOLE_REFRESH_RATES     = 11;
constexpr uint32_t CONSOLE_RESOLUTIONS       = 7;
constexpr uint32_t CONSOLE_DEFAULT_REFRESH   = 60;

// ---- types -------------------------------------------------------------------------------------------
// What the start-up asks of the device layer: by default GxDevCreate (whose Direct3D attempts
// fail with the library-load message unless the client registered the software Direct3D
// library), GxDevEnumMonitorModes and GxDevDesktopMode; tests script their own.
struct CONSOLEDEVICEPROCS {
  CGxDevice*      (*create)(uint32_t api, OSWINDOWPROC windowProc, const CGxFormat* format);
  int             (*enumMonitorModes)(TYGrowableArray<CGxMonitorMode>& modes);
  int             (*desktopMode)(CGxMonitorMode* mode);
};

// What the start-up asks of the client above it: whether one of the client's switches that it
// reads was given, and the world's video variables, registered once the device is up. The
// client installs the table at start-up (ConsoleDeviceSetHooks); until then no client switch
// is given and no world variable is registered.
enum CONSOLESWITCH { CONSOLESWITCH_HWDETECT, CONSOLESWITCH_NOFIXLAG, CONSOLESWITCH_WINDOWED };
struct CONSOLEDEVICEHOOKS {
  bool            (*switchIsSet)(CONSOLESWITCH which);   // OptionIsSet of the client's switch
  void            (*registerVideoVariables)();           // WorldVideoRegisterVariables
};

// The four formats the start-up keeps.
enum CONSOLEFORMAT { CONSOLE_FORMAT_CURRENT, CONSOLE_FORMAT_LASTGOOD, CONSOLE_FORMAT_DEFAULT, CONSOLE_FORMAT_FALLBACK };

// ---- interface -----------------------------------------------------------------------------------------
// Creates the device or ends the program with a fatal error.
void             ConsoleDeviceInitialize (const char* title);
// Destroys the device and closes the device log.
void             ConsoleDeviceDestroy    ();
// The API the device was created for.
uint32_t         ConsoleDeviceApi        ();
const CGxFormat& ConsoleDeviceFormat     (CONSOLEFORMAT which);

// ---- pieces of the start-up, for tests ---------------------------------------------------------------
// Steps a work format down: false when no lesser one exists.
bool             ConsoleDeviceStepDown   (CGxFormat* format);
// Keeps a refresh rate the display lists for the size and depth, else the lowest listed, else 60.
void             ConsoleDeviceValidateRefresh(CGxFormat* format);
// Null restores the defaults.
void             ConsoleDeviceSetProcs   (const CONSOLEDEVICEPROCS* procs);
// Null removes the client's table; the table must outlive its use.
void             ConsoleDeviceSetHooks   (const CONSOLEDEVICEHOOKS* hooks);
