/*
 * Turns the console's display-mode variables and hardware detection into a CGxFormat and a running
 * graphics device. Callbacks check a variable's text and, gxApi apart, write it into the current
 * slot of s_formats, which therefore holds the requested mode. ConsoleDeviceInitialize fills the
 * slots, registers the variables, then lets TryApi ask for lesser and lesser formats until
 * s_procs.create succeeds. CmdGxRestart later applies the current slot to the live device and
 * turns to the other three slots on failure. ConsoleDeviceSetProcs and ConsoleDeviceSetHooks must
 * be called before ConsoleDeviceInitialize to affect its choices.
 */
#include "Console/ConsoleDevice.h"

#include "Base/Base.h"
#include "Console/ConsoleClient.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleVar.h"
#include "Console/Hardware.h"
#include "Os/OsGui.h"
#include "Os/OsSdlEvents.h"
#include "YErr.h"
#include "YMsg.h"
#include "YStr.h"
#include "gx/GxApi.h"
#include "gx/GxLog.h"

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

// ---- tables --------------------------------------------------------------------------------------
const uint32_t s_FormatTobpp[4]         = {16, 32, 32, 32};
// Indexed by colour format. Each string must be one that ColorBitsChanged accepts, or
// SetVariablesFromFormat could not write the format back to the variable.
const char* const s_colorBitsNames[4]   = {"16", "24", "24", "30"};
// Indexed by the distance from GxCF_Ds160, so index 0 is the 16-bit depth.
const char* const s_depthBitsNames[4]   = {"16", "24", "24", "32"};
const uint32_t s_resolutions[CONSOLE_RESOLUTIONS][2] = {
  {640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1280, 1024}, {1600, 1200},
};
// The rates gxRefresh accepts. Whether the monitor lists such a rate is settled later, in
// ConsoleDeviceValidateRefresh.
const uint32_t s_refreshRates[CONSOLE_REFRESH_RATES] = {60, 70, 72, 75, 85, 90, 100, 120, 160, 180, 200};

// ---- state -----------------------------------------------------------------------------------------
CGxFormat s_formats[4];
uint32_t  s_api;
TYGrowableArray<CGxMonitorMode> s_monitorModes;

CVar* s_gxColorBits;
CVar* s_gxDepthBits;
CVar* s_gxResolution;
CVar* s_gxRefresh;
CVar* s_gxApi;
CVar* s_gxVSync;
CVar* s_gxWindow;
CVar* s_hwDetect;

const CONSOLEDEVICEPROCS s_defaultProcs = {GxDevCreate, GxDevEnumMonitorModes, GxDevDesktopMode};
CONSOLEDEVICEPROCS       s_procs        = s_defaultProcs;

// These two let s_hooks be called without a null test while no client table is installed.
bool NoSwitch(CONSOLESWITCH) { return false; }
void NoVideoVariables()      {}
const CONSOLEDEVICEHOOKS  s_noHooks = {NoSwitch, NoVideoVariables};
const CONSOLEDEVICEHOOKS* s_hooks   = &s_noHooks;

// The requested format. Callbacks write it as soon as a variable is set, so until the next
// gxRestart it can differ from what the device shows; the last-good slot keeps the format that
// last worked.
CGxFormat& Current() { return s_formats[CONSOLE_FORMAT_CURRENT]; }

void Pending() { ConsoleWrite("set pending gxRestart", CONSOLE_COLOR_DEFAULT); }

// ---- display-mode variables ----------------------------------------------------------------------------
bool ColorBitsChanged(CVar*, const char*, const char* value, void*) {
  switch (YStrToInt(value)) {
    case 16: Current().m_colorFormat = GxCF_Rgb565; break;
    case 24: Current().m_colorFormat = GxCF_ArgbX888; break;
    case 30: Current().m_colorFormat = GxCF_Argb2101010; break;
    default:
      ConsoleWrite("Color bits must be 16, 24, or 30", CONSOLE_COLOR_DEFAULT);
      return false;
  }
  Pending();
  return true;
}

bool DepthBitsChanged(CVar*, const char*, const char* value, void*) {
  switch (YStrToInt(value)) {
    case 16: Current().m_depthFormat = GxCF_Ds160; break;
    case 24: Current().m_depthFormat = GxCF_Ds24X; break;
    case 32: Current().m_depthFormat = GxCF_Ds320; break;
    default:
      ConsoleWrite("Depth bits must be 16, 24, or 32", CONSOLE_COLOR_DEFAULT);
      return false;
  }
  Pending();
  return true;
}

bool ResolutionChanged(CVar*, const char*, const char* value, void*) {
  int  width = 0, height = 0;
  char separator;
  // Any single character may separate the numbers, so "800x600" and "800*600" both give 800 and
  // 600. A missing part yields fewer than three conversions and ends at the message; a negative
  // number, cast to unsigned, matches no table entry.
  if (sscanf(value, "%d%c%d", &width, &separator, &height) == 3) {
    for (const auto& size : s_resolutions) {
      if ((uint32_t)width == size[0] && (uint32_t)height == size[1]) {
        Current().m_size[0] = size[0];
        Current().m_size[1] = size[1];
        Pending();
        return true;
      }
    }
  }
  char text[256] = "invalid resolution, must be one of ";
  for (uint32_t i = 0; i < CONSOLE_RESOLUTIONS; ++i) {
    // Room for the longest entry: comma and blank, two ten-digit numbers, the "x" and the
    // terminator make 24.
    char size[24];
    YStrPrintf(size, sizeof(size), i ? ", %ux%u" : "%ux%u", s_resolutions[i][0], s_resolutions[i][1]);
    YStrAppend(text, size, sizeof(text));
  }
  ConsoleWrite(text, CONSOLE_COLOR_DEFAULT);
  return false;
}

bool RefreshChanged(CVar*, const char*, const char* value, void*) {
  int32_t rate = YStrToInt(value);
  for (uint32_t allowed : s_refreshRates) {
    // A negative rate becomes a huge unsigned number here and matches nothing.
    if ((uint32_t)rate == allowed) {
      Current().m_refreshRate = allowed;
      Pending();
      return true;
    }
  }
  char text[256] = "unsupported refresh rate, must be one of ";
  for (uint32_t i = 0; i < CONSOLE_REFRESH_RATES; ++i) {
    char number[16];
    YStrPrintf(number, sizeof(number), i ? ", %u" : "%u", s_refreshRates[i]);
    YStrAppend(text, number, sizeof(text));
  }
  ConsoleWrite(text, CONSOLE_COLOR_DEFAULT);
  return false;
}

// Takes effect at the next start.
bool ApiChanged(CVar*, const char*, const char* value, void*) {
  // Case is ignored, so the registered default "direct3d" passes. Current() is not touched:
  // ConsoleDeviceInitialize reads the API from the variable itself.
  if (!YStrCmpI(value, "OpenGL", YSTR_NOBOUND) || !YStrCmpI(value, "Direct3D", YSTR_NOBOUND))
    return true;
  ConsoleWrite("unsupported api, must be one of 'OpenGL', 'Direct3D'", CONSOLE_COLOR_DEFAULT);
  return false;
}

bool VSyncChanged(CVar*, const char*, const char* value, void*) {
  // Any nonzero number means on, and no value is refused.
  Current().m_vsync = YStrToInt(value) != 0;
  Pending();
  return true;
}

bool WindowChanged(CVar*, const char*, const char* value, void*) {
  Current().m_window = YStrToInt(value) != 0;
  Pending();
  return true;
}

// CVarRegister runs each display callback with the value set earlier or, failing that, the default
// given here, so this call also fills Current(). With nothing set earlier that is 16-bit colour
// and depth, 640x480 at 75, vsync on, full screen.
void RegisterVariables() {
  // With CVAR_LATCHED, CVar::Set puts a new value aside until Update is called, so a variable goes
  // on showing the old mode until ApplyLatched runs.
  constexpr uint32_t latched = CVAR_SAVED | CVAR_LATCHED;
  s_gxColorBits  = CVarRegister("gxColorBits", "color bits", latched, "16", ColorBitsChanged, CATEGORY_GRAPHICS, false, nullptr);
  s_gxDepthBits  = CVarRegister("gxDepthBits", "depth bits", latched, "16", DepthBitsChanged, CATEGORY_GRAPHICS, false, nullptr);
  s_gxResolution = CVarRegister("gxResolution", "resolution", latched, "640x480", ResolutionChanged, CATEGORY_GRAPHICS, false, nullptr);
  s_gxRefresh    = CVarRegister("gxRefresh", "refresh rate", latched, "75", RefreshChanged, CATEGORY_GRAPHICS, false, nullptr);
  s_gxApi        = CVarRegister("gxApi", "graphics api", latched, "direct3d", ApiChanged, CATEGORY_GRAPHICS, false, nullptr);
  s_gxVSync      = CVarRegister("gxVSync", "vsync on or off", latched, "1", VSyncChanged, CATEGORY_GRAPHICS, false, nullptr);
  s_gxWindow     = CVarRegister("gxWindow", "toggle fullscreen/window", latched, "0", WindowChanged, CATEGORY_GRAPHICS, false, nullptr);
  s_hwDetect     = CVarRegister("hwDetect", "do hardware detection", CVAR_SAVED, "1", nullptr, CATEGORY_GRAPHICS, false, nullptr);
}

// The latched values, in their fixed order.
void ApplyLatched() {
  for (CVar* cvar : {s_gxColorBits, s_gxDepthBits, s_gxResolution, s_gxRefresh, s_gxApi, s_gxVSync, s_gxWindow})
    cvar->Update();
}

// The format is taken by value because each Set runs a callback that writes Current(), which may
// be the very format passed in. The Sets only latch their texts; ApplyLatched at the end makes
// them visible.
void SetVariablesFromFormat(CGxFormat format) {
  char text[32];
  s_gxColorBits->Set(s_colorBitsNames[format.m_colorFormat & 3], true, false, false);
  // Depth formats do not start at index 0, hence the subtraction; the mask keeps the index inside
  // the four names.
  s_gxDepthBits->Set(s_depthBitsNames[(format.m_depthFormat - GxCF_Ds160) & 3], true, false, false);
  YStrPrintf(text, sizeof(text), "%dx%d", (int)format.m_size[0], (int)format.m_size[1]);
  s_gxResolution->Set(text, true, false, false);
  YStrPrintf(text, sizeof(text), "%d", (int)format.m_refreshRate);
  s_gxRefresh->Set(text, true, false, false);
  YStrPrintf(text, sizeof(text), "%d", (int)format.m_vsync);
  s_gxVSync->Set(text, true, false, false);
  YStrPrintf(text, sizeof(text), "%d", (int)format.m_window);
  s_gxWindow->Set(text, true, false, false);
  ApplyLatched();
}

// Zero rates must be replaced, because ConsoleDeviceValidateRefresh reads a lowest rate of 0 as
// "no mode matched".
void EnumerateMonitorModes() {
  s_monitorModes.SetCount(0);
  s_procs.enumMonitorModes(s_monitorModes);
  for (uint32_t i = 0; i < s_monitorModes.Count(); ++i)
    if (!s_monitorModes[i].m_refreshRate)
      s_monitorModes[i].m_refreshRate = CONSOLE_DEFAULT_REFRESH;   // the desktop's "default" rate
}

// If the desktop mode cannot be read, the default slot keeps the 800x600 format it was given at
// start-up. Otherwise a 1920x1080 desktop at 32 bits with rate 0 gives 1920x1080, GxCF_ArgbX888
// and 60, while the depth format stays as it was.
void SetDefaultFromDesktop() {
  CGxMonitorMode mode = {};
  if (!s_procs.desktopMode(&mode))
    return;
  CGxFormat& format      = s_formats[CONSOLE_FORMAT_DEFAULT];
  format.m_size[0]       = mode.m_width;
  format.m_size[1]       = mode.m_height;
  format.m_colorFormat   = mode.m_bpp > 16 ? GxCF_ArgbX888 : GxCF_Rgb565;
  format.m_refreshRate   = mode.m_refreshRate ? mode.m_refreshRate : CONSOLE_DEFAULT_REFRESH;
}

// Raises a work format to the hardware default's minimums.
void Clamp(CGxFormat* work) {
  const CGxFormat& hw = HardwareDefaultFormat();
  // Both sides must be below the minimum: 640x480 becomes 800x600, but 800x480 is left alone.
  if (work->m_size[0] < 800 && work->m_size[1] < 600 && hw.m_size[0] >= 800 && hw.m_size[1] >= 600) {
    work->m_size[0] = 800;
    work->m_size[1] = 600;
  }
  // These comparisons rely on the format enums running from lesser to greater, as
  // ConsoleDeviceStepDown does.
  if (work->m_depthFormat < GxCF_Ds24X && hw.m_depthFormat > GxCF_Ds160)
    work->m_depthFormat = GxCF_Ds24X;
  if (work->m_colorFormat == GxCF_Rgb565 && hw.m_colorFormat > GxCF_Rgb565)
    work->m_colorFormat = GxCF_ArgbX888;
}

// Every format of one API, lesser and lesser, then the default format the same way.
CGxDevice* TryApi(uint32_t api) {
  CGxFormat work = Current();
  Clamp(&work);
  bool triedDefault = false;
  for (;;) {
    // Needed on every pass: a step down can change the bits per pixel, and with them the rates the
    // monitor lists.
    ConsoleDeviceValidateRefresh(&work);
    if (CGxDevice* device = s_procs.create(api, OsWindowProc, &work)) {
      Current() = s_formats[CONSOLE_FORMAT_LASTGOOD] = work;
      SetVariablesFromFormat(work);
      return device;
    }
    if (ConsoleDeviceStepDown(&work))
      continue;
    if (triedDefault)
      return nullptr;
    // Stepping down never changes the size, so this switch is the one place where another
    // resolution is tried.
    work         = s_formats[CONSOLE_FORMAT_DEFAULT];
    triedDefault = true;
  }
}

// gxRestart passes setTitle false to keep the window's title. With setTitle true, a null title
// gives an empty one.
void GiveWindowToPlatform(const char* title, bool setTitle) {
  OsWindow* window = GxDevWindowHandle();
  OsGuiSetGxDevWindow(window);
  YMsgSetMainWindow(reinterpret_cast<uintptr_t>(window));
  if (setTitle)
    OsGuiSetWindowText(window, title ? title : "");
}

// ---- gxRestart -----------------------------------------------------------------------------------------
bool TrySetFormat(const CGxFormat& format) {
  // GxDevSetFormat takes a pointer it could write through, so it gets a copy and the slots keep
  // their contents.
  CGxFormat work = format;
  return GxDevSetFormat(&work) != 0;
}

int CmdGxRestart(const char*, const char*) {
  ConsoleDeviceValidateRefresh(&Current());
  if (TrySetFormat(Current())) {
    s_formats[CONSOLE_FORMAT_LASTGOOD] = Current();
    // Only now do the variables take on their latched values. On the failure path
    // SetVariablesFromFormat first replaces the pending display values with those of the mode that
    // was really set.
    ApplyLatched();
    GiveWindowToPlatform(nullptr, false);
    return 1;
  }
  ConsoleWrite("unable to set requested display mode", CONSOLE_COLOR_DEFAULT);
  // Tried in this order until the device takes one. The last entry has no message because the
  // fatal error below reports its failure.
  struct { CONSOLEFORMAT which; const char* failure; } const fallbacks[] = {
    {CONSOLE_FORMAT_LASTGOOD, "unable to set last good mode"},
    {CONSOLE_FORMAT_DEFAULT, "unable to set default format"},
    {CONSOLE_FORMAT_FALLBACK, nullptr},
  };
  bool set = false;
  for (const auto& f : fallbacks) {
    if (TrySetFormat(s_formats[f.which])) {
      Current() = s_formats[f.which];
      // A default or fallback format that worked becomes the last good one, so the next failed
      // gxRestart returns to it first.
      if (f.which != CONSOLE_FORMAT_LASTGOOD)
        s_formats[CONSOLE_FORMAT_LASTGOOD] = Current();
      set = true;
      break;
    }
    if (f.failure)
      ConsoleWrite(f.failure, CONSOLE_COLOR_DEFAULT);
  }
  if (!set)
    YErrFatal("unable to set fallback mode");
  SetVariablesFromFormat(Current());
  GiveWindowToPlatform(nullptr, false);
  return 1;
}

// The display's part in a start-up that found no device: "" when the display opens. SDL is
// tried once more here, after every device attempt has let it go; without an X server it falls
// back to its offscreen driver, which has no display.
void DisplayProblem(char* text, size_t size) {
  text[0]             = 0;
  const char* x11     = getenv("DISPLAY");
  const char* wayland = getenv("WAYLAND_DISPLAY");
  if ((!x11 || !*x11) && (!wayland || !*wayland)) {
    YStrCopy(text, "\nNo X display was found: DISPLAY is not set (run the client in an X session or under xvfb-run).",
             size);
    return;
  }
  if (OsSdlInitialize()) {
    // The answer is taken before the shutdown, which follows in either case since SDL was started
    // only to probe.
    int opened = OsSdlHasDisplay();
    OsSdlShutdown();
    if (opened)
      return;
  }
  YStrPrintf(text, size, "\nNo X display was found: DISPLAY=\"%s\" cannot be opened.", x11 ? x11 : "");
}

}  // namespace

// ---- interface -------------------------------------------------------------------------------------------
void ConsoleDeviceInitialize(const char* title) {
  // The slots must be filled before RegisterVariables, whose callbacks write into the current one;
  // a later reset would lose the saved settings.
  s_formats[CONSOLE_FORMAT_CURRENT]  = CGxFormat();
  s_formats[CONSOLE_FORMAT_LASTGOOD] = CGxFormat();
  s_formats[CONSOLE_FORMAT_DEFAULT]  = g_gxFormat800x600;
  s_formats[CONSOLE_FORMAT_FALLBACK] = g_gxFormat640x480;
  GxLogOpen();
  RegisterVariables();
  ConsoleCommandRegister("gxRestart", CmdGxRestart, CATEGORY_GRAPHICS, nullptr);

  HardwareInfo info;
  int          hardwareChanged = 0;
  DetectHardware(&info, &hardwareChanged);
  // hwDetect works once: it is set to 0 here, so a later start takes the hardware defaults only
  // for the switch, changed hardware or a hwDetect that was set again.
  bool detect = s_hooks->switchIsSet(CONSOLESWITCH_HWDETECT) || s_hwDetect->m_intValue != 0;
  if (detect)
    s_hwDetect->Set("0", true, false, false);

  // The mode list must exist before a refresh rate is checked, since against an empty list each
  // format would end up at 60.
  EnumerateMonitorModes();
  ConsoleDeviceValidateRefresh(&s_formats[CONSOLE_FORMAT_FALLBACK]);
  SetDefaultFromDesktop();
  GxLogPrintf("ConsoleDeviceInitialize(): hwDetect = %d, hwChanged = %d", detect ? 1 : 0, hardwareChanged);
  if (detect || hardwareChanged) {
    HardwareComputeDefaults();
    Current() = HardwareDefaultFormat();
    SetVariablesFromFormat(Current());
  }

  // Any text but "OpenGl", compared without case, selects Direct3D. The engine options overrule
  // the variable, and if both are given Direct3D wins because it is tested last.
  uint32_t api = YStrCmpI(s_gxApi->m_stringValue, "OpenGl", YSTR_NOBOUND) ? GxApi_D3d9 : GxApi_OpenGl;
  if (OptionIsSet(ENGINEOPT_OPENGL))
    api = GxApi_OpenGl;
  if (OptionIsSet(ENGINEOPT_D3D))
    api = GxApi_D3d9;
  // Set after the hardware defaults may have replaced Current(), which would wipe these fields.
  // The default slot gets the window flag too, because TryApi may move on to that slot.
  Current().m_hwTnL  = !OptionIsSet(ENGINEOPT_SWTNL);
  Current().m_fixLag = !s_hooks->switchIsSet(CONSOLESWITCH_NOFIXLAG);
  Current().m_window = s_hooks->switchIsSet(CONSOLESWITCH_WINDOWED);
  s_formats[CONSOLE_FORMAT_DEFAULT].m_window = Current().m_window;

  // "api ^ 1" names the other API only as long as the two constants differ in just the lowest bit.
  // s_api is written once a device exists.
  CGxDevice* device = TryApi(api);
  if (device)
    s_api = api;
  else if ((device = TryApi(api ^ 1)) != nullptr)
    s_api = api ^ 1;
  if (!device) {
    GxLogPrintf("ConsoleDeviceInitialize(): no output device available!");
    char display[256];
    DisplayProblem(display, sizeof display);
    YErrFatal("No output device available!%s", display);
  }
  if (GxCaps().m_numTmus < 2) {
    GxDevDestroy(device);
    GxLogPrintf("ConsoleDeviceInitialize(): output device does not have dual TMUs!");
    YErrFatal("Output device does not have dual TMUs!");
  }
  const VideoHardwareRec* record = HardwareGetInfo().m_videoHW;
  // The record has one override for each API, so the choice follows s_api, the API that worked,
  // and not the one asked for first.
  int32_t override = s_api == GxApi_OpenGl ? record->m_oglOverride : record->m_d3dOverride;
  if (override != VIDEOHARDWARE_NOOVERRIDE)
    GxDevOverride(GxOverride_PixelShader, (uint32_t)override);
  GiveWindowToPlatform(title, true);
  // Comes before HardwareApplyDefaults, so the client's video variables are already registered
  // when the defaults are applied.
  s_hooks->registerVideoVariables();
  if (detect || hardwareChanged)
    HardwareApplyDefaults();
}

// The device goes first, then the window handles kept by the platform code, and the log closes
// after that.
void ConsoleDeviceDestroy() {
  GxDevDestroy(g_theGxDevicePtr);
  OsGuiSetGxDevWindow(nullptr);
  YMsgSetMainWindow(0);
  GxLogClose();
  HardwareDestroy();
  s_monitorModes.Clear();
  // The variables live until the registry is destroyed; the next start registers them again.
  s_gxColorBits = s_gxDepthBits = s_gxResolution = s_gxRefresh = nullptr;
  s_gxApi = s_gxVSync = s_gxWindow = s_hwDetect = nullptr;
}

uint32_t ConsoleDeviceApi() { return s_api; }

// The reference is to the live slot, which callbacks and gxRestart go on changing; copy it to keep
// a snapshot.
const CGxFormat& ConsoleDeviceFormat(CONSOLEFORMAT which) { return s_formats[which]; }

// Lowers depth first, then colour with the depth back at GxCF_Ds320; the lowest colour is paired
// with GxCF_Ds160 only. From one colour above GxCF_Rgb565 and one depth above GxCF_Ds160, the
// calls give the same colour with GxCF_Ds160, then GxCF_Rgb565 with GxCF_Ds160, then false.
bool ConsoleDeviceStepDown(CGxFormat* format) {
  if (format->m_colorFormat == GxCF_Rgb565)
    return false;
  if (format->m_depthFormat == GxCF_Ds160) {
    --format->m_colorFormat;
    format->m_depthFormat = format->m_colorFormat == GxCF_Rgb565 ? GxCF_Ds160 : GxCF_Ds320;
  } else {
    --format->m_depthFormat;
  }
  return true;
}

// Only modes with the same size and bits per pixel count. If those offer 60 and 85, a request for
// 85 is kept and one for 75 becomes 60. A colour format outside the table is reported and the
// format left unchanged.
void ConsoleDeviceValidateRefresh(CGxFormat* format) {
  if (format->m_colorFormat >= sizeof(s_FormatTobpp) / sizeof(s_FormatTobpp[0])) {
    YErrReportError(YERR_ASSERTION, __FILE__, __LINE__,
                    "fmt.colorFormat < (sizeof(s_FormatTobpp) / sizeof(s_FormatTobpp[0]))", 0, 1);
    return;
  }
  uint32_t bpp    = s_FormatTobpp[format->m_colorFormat];
  uint32_t lowest = 0;
  for (uint32_t i = 0; i < s_monitorModes.Count(); ++i) {
    const CGxMonitorMode& m = s_monitorModes[i];
    if (m.m_width != format->m_size[0] || m.m_height != format->m_size[1] || m.m_bpp != bpp)
      continue;
    if (m.m_refreshRate == format->m_refreshRate)
      return;
    if (!lowest || m.m_refreshRate < lowest)
      lowest = m.m_refreshRate;
  }
  if (!lowest) {
    GxLogPrintf("ValidateFormatMonitor(): unable to find monitor refresh");
    lowest = CONSOLE_DEFAULT_REFRESH;
  }
  GxLogPrintf("ValidateFormatMonitor(): invalid refresh rate %d, set to %d", (int)format->m_refreshRate, (int)lowest);
  format->m_refreshRate = lowest;
}

// The table is copied, so the caller's own need not stay alive, unlike the one given to
// ConsoleDeviceSetHooks.
void ConsoleDeviceSetProcs(const CONSOLEDEVICEPROCS* procs) {
  s_procs = procs ? *procs : s_defaultProcs;
}

void ConsoleDeviceSetHooks(const CONSOLEDEVICEHOOKS* hooks) { s_hooks = hooks ? hooks : &s_noHooks; }
