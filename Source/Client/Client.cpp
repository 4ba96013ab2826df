#include "Client/Client.h"

#include "Base/Base.h"
#include "Client/ClientContext.h"
#include "Client/ClientJournal.h"
#include "Client/ClientOptions.h"
#include "Client/ClientSession.h"
#include "Client/ClientWorld.h"
#include "Client/LoadingScreen.h"
#include "Console/ConsoleCommand.h"
#include "Console/ConsoleDevice.h"
#include "Console/ConsoleVar.h"
#include "Direct3D9/D3d9Script.h"
#include "Event/EvtApi.h"
#include "Glue/CGlueMgr.h"
#include "Os/OSSystem.h"
#include "Os/OsFile.h"
#include "Os/OsGui.h"
#include "Os/OsIME.h"
#include "Os/OsLibrary.h"
#include "Os/OsSdlEvents.h"
#include "Os/Path.h"
#include "Os/Time.h"
#include "Quillan/CRandom.h"
#include "QorServices/ClientServices.h"
#include "DB/DBClient/DBCaches.h"
#include "WorldClient/WorldVideo.h"
#include "YCmd.h"
#include "YErr.h"
#include "YFile2.h"
#include "YLib.h"
#include "YMem.h"
#include "YMsg.h"
#include "YOption.h"
#include "YReg.h"
#include "YStr.h"
#include "gx/CGxDeviceD3d/CGxDeviceD3d.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// ---- tables ------------------------------------------------------------------------------------------
const char* const s_archivePaths[CLIENT_ARCHIVES] = {
  "Data\\model.DPK", "Data\\texture.DPK", "Data\\sound.DPK", "Data\\misc.DPK",
  "Data\\interface.DPK", "Data\\fonts.DPK", "Data\\speech.DPK", "Data\\dbc.DPK",
};

ANYARCHIVE* s_archives[CLIENT_ARCHIVES];

constexpr char s_launchText[]    = "This program must be launched by the updater";
constexpr char s_launchCaption[] = "Launch error";

// What ends a run that ClientInitialize refuses: a launch error unless the command line was wrong.
int s_refusedStatus = CLIENT_EXIT_LAUNCH;

// ---- window hooks of the platform layer ------------------------------------------------------------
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

// ---- hooks of the lower modules ----------------------------------------------------------------------
bool ConsoleSwitchIsSet(CONSOLESWITCH which) {
  switch (which) {
    case CONSOLESWITCH_HWDETECT: return OptionIsSet(CLIENTOPT_HWDETECT);
    case CONSOLESWITCH_NOFIXLAG: return OptionIsSet(CLIENTOPT_NOFIXLAG);
    case CONSOLESWITCH_WINDOWED: return OptionIsSet(CLIENTOPT_WINDOWED);
  }
  return false;
}

// The device start-up runs before the world has started anything, so the client installs the
// world's variables for it.
const CONSOLEDEVICEHOOKS       s_consoleHooks  = {ConsoleSwitchIsSet, WorldVideoRegisterVariables};
const CGLUESHELL               s_glueShell     = {LoadingScreenEnable, LoadingScreenIsActive, ClientEnterWorld,
                                                  ClientLeaveWorld};
const CLIENTSERVICESSHELLHOOKS s_servicesShell = {ClientLeaveWorld, ClientQuit};

// ---- WinMain's steps ----------------------------------------------------------------------------------
// The external reporter gets the error logs unless "SendErrorLogs" says otherwise; a missing
// value is created switched on.
uint32_t ReadSendErrorLogs() {
  uint32_t send = 1;
  if (!CLIENT_STEP(YRegLoadValue(CLIENT_REGKEY, "SendErrorLogs", 0, &send))) {
    send = 1;
    CLIENT_STEP(YRegSaveValue(CLIENT_REGKEY, "SendErrorLogs", 0, send));
  }
  return send;
}

void SetLogTitle() {
  char title[128];
  YStrPrintf(title, sizeof(title), "Qorvandel: Assertions Enabled Build (build %d)", CLIENT_BUILD);
  CLIENT_STEP(YErrSetLogTitle(title));
}

// The text always reaches stderr; a dialog shows it too where there is a display.
void LaunchError() {
  fprintf(stderr, "%s: %s\n", s_launchCaption, s_launchText);
  if (OsSdlHasDisplay())
    CLIENT_STEP(OsGuiMessageBox(nullptr, OSGUI_MB_OK, s_launchText, s_launchCaption));
}

// A switch that no table takes, on stderr, where whoever typed it looks.
void UsageError() {
  fprintf(stderr, "qorvandel: %s\nqorvandel -help lists the switches.\n", OptionParseError());
  s_refusedStatus = CLIENT_EXIT_USAGE;
}

// The base directory is the current one after ClientSetDataPaths: a relative one would then
// name a folder inside itself.
void MakeAbsolute(char* path, size_t size) {
  if (path[0] == '/')
    return;
  char here[OS_MAX_PATH];
  if (!OsGetCurrentDirectory(sizeof(here), here))
    return;
  char joined[OS_MAX_PATH];
  YStrPrintf(joined, sizeof(joined), "%s/%s", here, path);
  YStrCopy(path, joined, size);
}

void ReadSession() {
  CLIENT_STEP(ClientSessionReadShared(ClientSessionShmName()));
}

}  // namespace

// ---- options, paths and archives ----------------------------------------------------------------------
bool ClientRegisterOptions() {
  CLIENT_STEP(YCmdRegisterArgList(ClientOptionTable(), CLIENTOPTIONS));
  return CLIENT_STEP(OptionRegisterEngine());
}

void ClientSetDataPaths() {
  CLIENT_STEP(YFileDisableArchiveDiskCheck());
  CLIENT_STEP(YFileSetOpenFlags(3));
  char base[OS_MAX_PATH];
  YStrCopy(base, OptionGetString(ENGINEOPT_DATADIR), sizeof(base));
  if (!base[0])
    CLIENT_STEP(OsGetExecutableDirectory(base, sizeof(base)));
  MakeAbsolute(base, sizeof(base));
  CLIENT_STEP(YFileSetBasePath(base));
  CLIENT_STEP(YFileSetDataPath("Data\\"));
  if (!CLIENT_STEP(OsSetCurrentDirectory(base)))
    fprintf(stderr, "qorvandel: cannot enter the data folder %s: %s\n", base, strerror(errno));
}

void ClientOpenArchives() {
  for (uint32_t slot = 0; slot < CLIENT_ARCHIVES; ++slot) {
    s_archives[slot] = nullptr;
    if (!CLIENT_STEP(YFileOpenAnyArchive(s_archivePaths[slot], 0, 0, &s_archives[slot])))
      s_archives[slot] = nullptr;
  }
}

void ClientInstallPlatformHooks() {
  static const YMSGWINDOWHOOKS s_windowHooks = {WindowIsVisible, WindowClientRect};
  YErrSetHotKeyHook(OsGuiIsLogHotKeyDown);
  YMsgSetWindowHooks(&s_windowHooks);
  OsSetActiveWindowProc(AnyWindowActive);
}

// The software Direct3D library records and validates but draws nothing but its clears, so the
// device start-up finds "d3d9.dll" only when QOR_D3D9_SOFTWARE=1 asks for it; otherwise a
// Direct3D attempt fails to load the library and the start-up goes on with OpenGL.
void ClientRegisterPlatformLibraries() {
  const char* value = getenv("QOR_D3D9_SOFTWARE");
  if (value && strcmp(value, "1") == 0) {
    D3d9ScriptUseDisplay();
    OsLibraryRegister(GX_D3D_LIBRARY, D3d9LibraryLookup);
  }
}

void ClientSetModuleHooks(int install) {
  ConsoleDeviceSetHooks(install ? &s_consoleHooks : nullptr);
  CGlueMgr::SetShell(install ? &s_glueShell : nullptr);
  ClientServicesSetShellHooks(install ? &s_servicesShell : nullptr);
}

// ---- start-up and shutdown -------------------------------------------------------------------------------
bool ClientInitialize() {
  ClientSetModuleHooks(1);
  if (!ClientRegisterOptions()) {
    UsageError();
    return false;
  }
  ReadSession();
  ClientSetDataPaths();
  if (ClientSessionGet().m_sessionId == 0)
    CLIENT_STEP(ClientSessionReadFile(SESSION_FILE));
  if (!ClientSessionValid() || !OptionIsSet(CLIENTOPT_UPTODATE)) {
    LaunchError();
    ClientSessionWipe();
    return false;
  }
  CLIENT_STEP(ClientServices::SetAccountName(ClientSessionGet().m_accountName));
  uint32_t positional = 1;
  CLIENT_STEP(YOptionSet(YOPTION_POSITIONALPRINTF, &positional, sizeof(positional)));
  ClientOpenArchives();
  CLIENT_STEP(ConsoleCommandInitialize());
  CLIENT_STEP(CVarInitialize("Config.qtf"));
  ClientRegisterPlatformLibraries();
  CLIENT_STEP(ConsoleDeviceInitialize(CLIENT_TITLE));
  CLIENT_STEP(ClientInstallPlatformHooks());
  CLIENT_STEP(BaseInitialize());
  CLIENT_STEP(EventInitialize(1, 0));
  CLIENT_STEP(OsIMEInitialize());
  CLIENT_STEP(NQuillan::g_random.Seed(OsGetTickCount()));
  HEVENTCONTEXT context = CLIENT_STEP(EventCreateContextEx(1, ClientOnInitialize, ClientOnDestroy, CLIENT_MAIN_IDLE_MS, 0));
  ClientSetMainContext(context);
  return true;
}

void ClientShutdown() {
  CLIENT_STEP(YMemSetDebugFlags(0, YMEM_DEBUG_FILL));
  CLIENT_STEP(OsIMEDestroy());
  CLIENT_STEP(EventDestroy());
  ClientSetMainContext(0);
  CLIENT_STEP(BaseDestroy());
  CLIENT_STEP(ConsoleDeviceDestroy());
  CLIENT_STEP(CVarDestroy());
  CLIENT_STEP(ConsoleCommandDestroy());
  // Static destructors run after the library is gone: the caches save here.
  CLIENT_STEP(DBCacheSaveAll());
  for (ANYARCHIVE*& archive : s_archives) {
    if (archive)
      CLIENT_STEP(YFileCloseAnyArchive(archive));
    archive = nullptr;
  }
  ClientSessionWipe();
  ClientSetModuleHooks(0);
}

int ClientMain(int argc, char** argv) {
  if (ClientWantsHelp(argc, argv)) {
    ClientPrintSwitches(stdout);
    return CLIENT_EXIT_OK;
  }
  CLIENT_STEP(YLibInitialize());
  CLIENT_STEP(YErrInstallExceptionFilter());
  uint32_t send = ReadSendErrorLogs();
  SetLogTitle();
  CLIENT_STEP(YErrSetLogTextCallback(ClientErrorLogText));
  if (send)
    CLIENT_STEP(YErrRegisterHandler(ClientErrorReportLauncher));
  s_refusedStatus = CLIENT_EXIT_LAUNCH;
  int status      = CLIENT_EXIT_LAUNCH;
  if (ClientInitialize()) {
    CLIENT_STEP(EventDoMessageLoop());
    ClientShutdown();
    status = CLIENT_EXIT_OK;
  } else {
    status = s_refusedStatus;
  }
  CLIENT_STEP(YLibDestroy());
  return status;
}
