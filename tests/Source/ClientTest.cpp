// The client's start-up and shutdown: the order of a whole run and of a launch error (the client
// program on the test back end, tests/helpers/client_run), and the platform hooks it installs.
#include "Client/Client.h"
#include "Client/ClientJournal.h"
#include "Client/ClientSession.h"
#include "DbcWrite.h"
#include "Glue/CGlueMgr.h"
#include "Source/Net/NetTestSupport.h"
#include "TestPeer.h"
#include "TestPeerLogin.h"
#include "TestSupport.h"

#include "Os/OSSystem.h"
#include "Os/OsGui.h"
#include "Os/OsLibrary.h"
#include "Os/OsSdlEvents.h"
#include "YErr.h"
#include "YMsg.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <csignal>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <thread>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Puts the hooks back as a test program starts: none.
class HookReset {
public:
  // Running this in a destructor clears the hooks even when a failed ASSERT returns early. Locals
  // are destroyed in reverse order, so a HookReset declared first in a test clears them last,
  // after the window is gone.
  ~HookReset() {
    YErrSetHotKeyHook(nullptr);
    YMsgSetWindowHooks(nullptr);
    YMsgSetMainWindow(0);
    OsSetActiveWindowProc(nullptr);
  }
};

// SDL video on the given driver with one shown window of 320 x 200.
class SdlWindow {
public:
  // SDL reads SDL_VIDEODRIVER when its video starts, so the variable has to be set before
  // OsSdlInitialize. If that fails, m_window stays null, which the tests check before they use the
  // window.
  explicit SdlWindow(const char* driver) {
    setenv("SDL_VIDEODRIVER", driver, 1);
    if (OsSdlInitialize())
      m_window = OsGuiCreateWindow("Qorvandel", 320, 200, 0, nullptr);
  }
  ~SdlWindow() {
    OsGuiDestroyWindow(m_window);
    OsSdlShutdown();
  }
  OsWindow* Get() const { return m_window; }
  SDL_Window* Sdl() const { return static_cast<SDL_Window*>(OsGuiGetNativeWindow(m_window)); }

private:
  OsWindow* m_window = nullptr;
};

// An X server of the test's own (Xvfb), with a connection that presses keys through XTEST.
class PrivateX {
public:
  // Each failure on the way returns early and leaves m_display null, so Ready() answers false and
  // the test is skipped instead of failing on a machine without Xvfb or the XTEST library.
  PrivateX() {
    m_fakeKey = LoadFakeKey();
    int fds[2];
    if (!m_fakeKey || access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0)
      return;
    // The child keeps the write end of the pipe open across execl and names it to Xvfb as the
    // -displayfd descriptor. The server picks a free display itself and reports its number there.
    m_server = fork();
    if (m_server == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
            "640x480x24", (char*)nullptr);
      // _exit ends the child without running the test program's exit handlers or flushing the
      // stdio buffers it copied at the fork.
      _exit(127);
    }
    // The parent must drop its own write end before it reads. Otherwise a server that dies without
    // writing would never give end of file, and the read would block for good.
    close(fds[1]);
    char number[16] = {};
    ssize_t n = m_server > 0 ? read(fds[0], number, sizeof number - 1) : -1;   // written once ready
    close(fds[0]);
    if (n <= 0)
      return;
    // Xvfb ends the number with a newline, so "99\n" becomes ":99". DISPLAY is set for the whole
    // process, which is how a later SDL window on the x11 driver reaches this same server.
    number[strcspn(number, "\n")] = 0;
    setenv("DISPLAY", (std::string(":") + number).c_str(), 1);
    m_display = XOpenDisplay(nullptr);
  }
  // The connection is closed while the server still runs, because Xlib ends the whole program when
  // it finds its server gone. The waitpid then collects the child so that no zombie stays behind.
  ~PrivateX() {
    if (m_display)
      XCloseDisplay(m_display);
    if (m_server > 0) {
      kill(m_server, SIGTERM);
      waitpid(m_server, nullptr, 0);
    }
  }
  bool Ready() const { return m_display != nullptr; }

  // XTEST presses keycodes, not symbols, so the symbol is first looked up in the server's current
  // keyboard mapping. The last argument asks for no delay.
  void Key(KeySym sym, bool down) {
    m_fakeKey(m_display, XKeysymToKeycode(m_display, sym), down, 0);
    XSync(m_display, False);   // the server has the new key state before anyone asks
  }

private:
  typedef int (*FAKEKEY)(Display*, unsigned int keycode, int press, unsigned long delay);
  // The library is looked up at run time, so the test program needs no link to it; null stands for
  // a missing library or function. The handle stays open because the returned pointer is called
  // later.
  static FAKEKEY LoadFakeKey() {
    void* lib = dlopen("libXtst.so.6", RTLD_NOW);
    return lib ? reinterpret_cast<FAKEKEY>(dlsym(lib, "XTestFakeKeyEvent")) : nullptr;
  }

  FAKEKEY  m_fakeKey = nullptr;
  // Stays -1 when no fork was made. The destructor signals only a positive id, since kill with -1
  // would go to every process this user may signal.
  pid_t    m_server  = -1;
  Display* m_display = nullptr;
};

int g_spawned;
// Takes the place of the browser start, so no test opens a real one. It returns the running count,
// which is nonzero from the first call on; the tests set g_spawned to 0 before they count.
int CountSpawn(const char*) { return ++g_spawned; }

}  // namespace

TEST(Client, StartUpInstallsThePlatformHooks) {
  HookReset reset;
  SdlWindow window("dummy");
  ASSERT_NE(window.Get(), nullptr);
  YMsgSetMainWindow(reinterpret_cast<uintptr_t>(window.Get()));
  EXPECT_EQ(YMsgGetDialogOwner(), 0u);   // nothing tells the library that the window is shown
  // These two are preconditions: if an earlier test had left its hooks behind, the checks after
  // the install would pass without proving anything.
  ASSERT_EQ(YErrGetHotKeyHook(), nullptr);
  ASSERT_EQ(OsGetActiveWindowProc(), nullptr);

  ClientInstallPlatformHooks();
  EXPECT_EQ(YErrGetHotKeyHook(), &OsGuiIsLogHotKeyDown);
  ASSERT_NE(OsGetActiveWindowProc(), nullptr);
  EXPECT_EQ(YMsgGetDialogOwner(), reinterpret_cast<uintptr_t>(window.Get()));
  YMSGRECT rect;
  ASSERT_TRUE(YMsgGetClientRect(&rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 320);
  EXPECT_EQ(rect.bottom, 200);

  SDL_HideWindow(window.Sdl());
  EXPECT_EQ(YMsgGetDialogOwner(), 0u);   // a hidden window owns no dialog
  // The dummy driver gives no window the keyboard: no active window, no browser.
  OsSetUrlSpawnProc(CountSpawn);
  g_spawned = 0;
  EXPECT_FALSE(OsOpenUrl("http://example.com/"));
  EXPECT_EQ(g_spawned, 0);
  OsSetUrlSpawnProc(nullptr);
}

// The glue's world exit reaches the client only while the client's hooks are installed.
TEST(Client, TheModuleHooksLeadIntoTheClient) {
  // The three calls carry different arguments, so the journal shows not just that one got through
  // but which: the middle one, made while the hooks were on. The lambda captures nothing, as it
  // must become a plain function pointer, and gets the vector through param. The journal is
  // switched off before the vector goes out of scope.
  std::vector<std::string> steps;
  ClientSetJournal([](const char* step, void* param) { static_cast<std::vector<std::string>*>(param)->push_back(step); },
                   &steps);
  CGlueMgr::Services().LeaveWorld(0, 1, 0);
  ClientSetModuleHooks(1);
  CGlueMgr::Services().LeaveWorld(1, 1, 0);
  ClientSetModuleHooks(0);
  CGlueMgr::Services().LeaveWorld(0, 0, 1);
  ClientSetJournal(nullptr, nullptr);
  EXPECT_EQ(steps, std::vector<std::string>{"ClientLeaveWorld(1, 1, 0)"});
}

TEST(Client, TheSoftwareDirect3dLibraryIsRegisteredOnlyWhenAskedFor) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Just the exact text "1" counts; an empty value, "0" and "yes" do not. The accepted value comes
  // last, so the refused ones are tried before this test has had the library registered.
  for (const char* value : {"", "0", "yes", "1"}) {
    setenv("QOR_D3D9_SOFTWARE", value, 1);
    ClientRegisterPlatformLibraries();
    OsLibrary* library = OsLoadLibrary("d3d9.dll");
    EXPECT_EQ(library != nullptr, strcmp(value, "1") == 0) << "'" << value << "'";
    // Both sides become bool. Without a library the left side stops at the null pointer and gives
    // false, equal to the right; with one, the entry point must be found too.
    EXPECT_EQ(library && OsGetProcAddress(library, "Direct3DCreate9"), library != nullptr);
    if (library)
      OsFreeLibrary(library);
  }
  unsetenv("QOR_D3D9_SOFTWARE");
  OsLibraryRegister("d3d9.dll", nullptr);
}

// On an X server: the hot key reads the server's key state, and a focused window is active.
TEST(Client, PlatformHooksAnswerFromTheWindowSystem) {
  HookReset reset;
  // The server is declared before the window, so the window and SDL are taken down first, while
  // there is still a server to talk to.
  PrivateX  x;
  if (!x.Ready())
    GTEST_SKIP() << "no Xvfb or XTEST library";
  ClientInstallPlatformHooks();
  YERRHOTKEYHOOK hotKey = YErrGetHotKeyHook();
  ASSERT_NE(hotKey, nullptr);
  EXPECT_FALSE(hotKey());
  // The chord mixes left and right modifier keys, and it is complete only with Page Down, which X
  // calls XK_Next. The keys go down one at a time, and each partial state must answer false.
  const KeySym chord[] = {XK_Control_L, XK_Alt_R, XK_Shift_L};
  for (KeySym sym : chord) {
    x.Key(sym, true);
    EXPECT_FALSE(hotKey()) << "only part of the chord is held";
  }
  x.Key(XK_Next, true);
  EXPECT_TRUE(hotKey());
  // Control, Shift and Page Down are still held here, so the answer turns false through the
  // missing Alt alone.
  x.Key(XK_Alt_R, false);
  EXPECT_FALSE(hotKey());
  // The keys are let go before the window is made, so it does not take the focus with a modifier
  // still down.
  x.Key(XK_Next, false);
  for (KeySym sym : chord)
    x.Key(sym, false);

  SdlWindow window("x11");
  ASSERT_NE(window.Get(), nullptr) << SDL_GetError();
  // No window manager runs on this server, so the focus has to be asked for. It arrives as an
  // event, which is why the queue is pumped on each turn. The loop gives up after 300 turns of 10
  // ms, about three seconds.
  for (int i = 0; i < 300 && SDL_GetKeyboardFocus() != window.Sdl(); ++i) {
    SDL_SetWindowInputFocus(window.Sdl());
    OsSdlFlushMessages();
    SDL_Delay(10);
  }
  ASSERT_EQ(SDL_GetKeyboardFocus(), window.Sdl());
  OsSetUrlSpawnProc(CountSpawn);
  g_spawned = 0;
  EXPECT_TRUE(OsOpenUrl("http://example.com/"));
  EXPECT_EQ(g_spawned, 1);
  OsSetUrlSpawnProc(nullptr);
}

// ---- whole runs -----------------------------------------------------------------------------------
namespace {

// Appends the value low byte first, whatever the machine's own byte order: 0x12345678 goes out as
// 78 56 34 12.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s += (char)(v >> (8 * i) & 0xFF);
}

// A data directory as the updater leaves it: a session file, the game tables, the stock face (a
// DejaVu face under its name) and an autoexec.qtf that quits.
class ClientData {
public:
  ClientData() {
    std::filesystem::create_directories(m_dir.File("QTF"));
    std::filesystem::create_directories(m_dir.File("Fonts"));
    std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", m_dir.File("Fonts/FRIZQT__.TTF"));
    // The game tables' start-up set; the hardware table below replaces its empty one.
    std::string error;
    EXPECT_TRUE(DbcWriteSampleSet(m_dir.Path(), &error)) << error;
    std::string table = "QDBC";
    // Four header words follow the magic. The 76 is 19 x 4, the size of the nineteen 32-bit values
    // the next loop writes, so the two must be changed together. The whole file is 4 + 16 + 76 =
    // 96 bytes.
    for (uint32_t v : {1u, 19u, 76u, 0u})
      Put32(table, v);
    for (int f = 0; f < 19; ++f)
      Put32(table, f >= 17 ? 0xFFFFFFFEu : 0);
    Write("DBFilesClient/VideoHardware.dbc", table);
    // This is what ends a run by itself. A test that overwrites the script with an empty one must
    // bring its own way to quit.
    Write("QTF/autoexec.qtf", "quit\n");
  }
  // Opening the stream cuts an existing file to nothing, so a later call replaces an earlier one.
  // The stream is a temporary and closes at the end of the statement, so the bytes are written
  // before a child is started.
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(m_dir.File(name), std::ios::binary) << bytes;
  }
  void WriteSession(const char* account) const {
    // The record is zeroed first, so every field but the account name is zero in the file. The
    // struct is written byte for byte, and the file is then readable and writable by its owner
    // alone.
    CLIENTSESSION s = {};
    snprintf(s.m_accountName, sizeof s.m_accountName, "%s", account);
    Write("qor.ses", std::string(reinterpret_cast<const char*>(&s), sizeof s));
    chmod(m_dir.File("qor.ses").c_str(), 0600);
  }
  const std::string& Path() const { return m_dir.Path(); }
  std::string        File(const std::string& name) const { return m_dir.File(name); }

private:
  TempDir m_dir;
};

struct RunResult {
  // The exit code of the child, or 128 plus the signal number when a signal ended it; a
  // segmentation fault, signal 11, gives 139. It is -1 until a run has been made.
  int                      status = -1;
  std::vector<std::string> steps;     // the call names, arguments dropped
  std::vector<std::string> standins;
  std::string              errors;
  std::string              output;    // stdout
};

// env: extra variables of the child; input: the child's stdin (a file of the data directory);
// cwd: the child's current directory (default: this one).
RunResult RunClient(const ClientData& data, const std::vector<std::string>& args, const std::string& shm = "",
                    const std::vector<std::pair<std::string, std::string>>& env = {}, const std::string& input = "",
                    const std::string& cwd = "") {
  std::string journal = data.File("journal.txt");
  std::string errors  = data.File("stderr.txt");
  std::string output  = data.File("stdout.txt");
  std::string helper  = TestHelperPath("client_run");
  pid_t       child   = fork();
  if (child == 0) {
    setenv("QOR_CLIENT_JOURNAL", journal.c_str(), 1);
    setenv("QOR_CLIENT_SHM", shm.empty() ? "QorDataUnused" : shm.c_str(), 1);
    // The display variables go away so that the child cannot reach a desktop or a server an
    // earlier test put in DISPLAY. The caller's variables are applied after these lines, so a test
    // can switch the two console variables back on.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QOR_CONSOLE_STDIN");
    unsetenv("QOR_CONSOLE_TEE");
    for (const auto& [name, value] : env)
      setenv(name.c_str(), value.c_str(), 1);
    int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, 1);
    // 126 and the 127 below follow the shell's codes for a command that could not be run. They
    // tell a test that the helper itself never started.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0)
      _exit(126);
    if (!input.empty()) {
      int in = open(data.File(input).c_str(), O_RDONLY);
      dup2(in, 0);
    }
    // execv takes pointers to non-const characters but does not change the strings, so the casts
    // are harmless. The list must end with the null pointer pushed after the arguments.
    std::vector<char*> argv = {const_cast<char*>(helper.c_str())};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(helper.c_str(), argv.data());
    _exit(127);
  }
  RunResult result;
  int       status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::istringstream lines(ReadFile(journal));
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("step ", 0) == 0)
      result.steps.push_back(line.substr(5, line.find('(') - 5));
    else if (line.rfind("standin ", 0) == 0)
      result.standins.push_back(line.substr(8));
  }
  result.errors = ReadFile(errors);
  result.output = ReadFile(output);
  return result;
}

// The whole list is compared, repeats and order included, so a step added to the client must be
// added here at its place. A function stands before the steps it runs inside: the start-up and
// shutdown of the game both come after EventDoMessageLoop because the loop calls them.
const std::vector<std::string> s_goldenRun = {
  // WinMain
  "YLibInitialize", "YErrInstallExceptionFilter", "YRegLoadValue", "YRegSaveValue", "YErrSetLogTitle",
  "YErrSetLogTextCallback", "YErrRegisterHandler",
  // ClientInitialize
  "YCmdRegisterArgList", "OptionRegisterEngine", "ClientSessionReadShared", "YFileDisableArchiveDiskCheck",
  "YFileSetOpenFlags", "YFileSetBasePath", "YFileSetDataPath", "OsSetCurrentDirectory", "ClientSessionReadFile",
  "ClientServices::SetAccountName", "YOptionSet", "YFileOpenAnyArchive", "YFileOpenAnyArchive",
  "YFileOpenAnyArchive", "YFileOpenAnyArchive", "YFileOpenAnyArchive", "YFileOpenAnyArchive",
  "YFileOpenAnyArchive", "YFileOpenAnyArchive", "ConsoleCommandInitialize", "CVarInitialize",
  "ConsoleDeviceInitialize", "ClientInstallPlatformHooks", "BaseInitialize", "EventInitialize", "OsIMEInitialize",
  "NQuillan::g_random.Seed", "EventCreateContextEx", "EventDoMessageLoop",
  // ClientOnInitialize
  "ScrnInitialize", "ConsoleScreenInitialize", "ClientRegisterErrorFileLog", "AsyncFileReadInitialize",
  "TextureInitialize", "ModelInitialize", "ClientStartCacheTimer", "ClientInitializeGame",
  // ClientInitializeGame
  "ObjectAllocInitialize", "SysMessageInitialize", "ClientDBInitialize", "ComponentCoreInitialize",
  "ClientRegisterCommands", "SoundInterfaceInitialize", "FrameScript_Initialize", "FrameXML_RegisterFrameTypes",
  "CGGameUI::RegisterFrameTypes", "CGlueMgr::InitEventNames", "CGScriptEvents::InitEventNames",
  "CharCustomizationInitialize", "ClientServices::Initialize", "ZoneDebugInitialize", "DBCacheLoadAll",
  "DBCacheRegisterHandlers", "CWorld::Initialize", "GxuLightInitialize", "GxuLightSetBucketSize",
  "CGlueMgr::Initialize", "CGlueMgr::SetScreen", "CGInputControl::Create", "CGCamera::RegisterCVars",
  "SpellVisualsInitAnimNames", "ValidateNameInitialize", "EventRegister",
  // the last step of ClientOnInitialize runs "quit"
  "ConsoleCommandExecute",
  // ClientOnDestroy
  "ClientLeaveWorld", "ClientDestroyGame",
  // ClientDestroyGame
  "ValidateNameShutdown", "SpellVisualsShutdown", "CGInputControl::Destroy", "CGlueMgr::Destroy",
  "DBCacheUnregisterHandlers", "ZoneDebugShutdown", "CharCustomizationDestroy", "FrameXML_Destroy",
  "FrameScript_Destroy", "SoundInterfaceShutdown", "ClientUnregisterCommands", "ComponentCoreDestroy",
  "ClientDBDestroy", "SysMessageDestroy", "ObjectAllocDestroy",
  // the rest of ClientOnDestroy
  "ClientServices::Destroy", "ClientStopCacheTimer", "ModelDestroy", "CWorld::Shutdown", "TextureShutdown",
  "AsyncFileReadDestroy", "GxuLightShutdown", "ConsoleScreenDestroy", "ScrnDestroy",
  // ClientShutdown
  "YMemSetDebugFlags", "OsIMEDestroy", "EventDestroy", "BaseDestroy", "ConsoleDeviceDestroy", "CVarDestroy",
  "ConsoleCommandDestroy", "DBCacheSaveAll",
  // WinMain
  "YLibDestroy",
};

// Every start of the run and the stop that must follow it.
const std::pair<const char*, const char*> s_startsAndStops[] = {
  {"YLibInitialize", "YLibDestroy"}, {"ConsoleCommandInitialize", "ConsoleCommandDestroy"},
  {"CVarInitialize", "CVarDestroy"}, {"ConsoleDeviceInitialize", "ConsoleDeviceDestroy"},
  {"BaseInitialize", "BaseDestroy"}, {"EventInitialize", "EventDestroy"}, {"OsIMEInitialize", "OsIMEDestroy"},
  {"ScrnInitialize", "ScrnDestroy"}, {"ConsoleScreenInitialize", "ConsoleScreenDestroy"},
  {"AsyncFileReadInitialize", "AsyncFileReadDestroy"}, {"TextureInitialize", "TextureShutdown"},
  {"ModelInitialize", "ModelDestroy"}, {"ClientStartCacheTimer", "ClientStopCacheTimer"},
  {"ClientInitializeGame", "ClientDestroyGame"}, {"ObjectAllocInitialize", "ObjectAllocDestroy"},
  {"SysMessageInitialize", "SysMessageDestroy"}, {"ClientDBInitialize", "ClientDBDestroy"},
  {"ComponentCoreInitialize", "ComponentCoreDestroy"}, {"ClientRegisterCommands", "ClientUnregisterCommands"},
  {"SoundInterfaceInitialize", "SoundInterfaceShutdown"}, {"FrameScript_Initialize", "FrameScript_Destroy"},
  {"FrameXML_RegisterFrameTypes", "FrameXML_Destroy"},
  {"CharCustomizationInitialize", "CharCustomizationDestroy"},
  {"ClientServices::Initialize", "ClientServices::Destroy"}, {"ZoneDebugInitialize", "ZoneDebugShutdown"},
  {"DBCacheRegisterHandlers", "DBCacheUnregisterHandlers"}, {"DBCacheLoadAll", "DBCacheSaveAll"},
  {"CWorld::Initialize", "CWorld::Shutdown"}, {"GxuLightInitialize", "GxuLightShutdown"},
  {"CGlueMgr::Initialize", "CGlueMgr::Destroy"}, {"CGInputControl::Create", "CGInputControl::Destroy"},
  {"SpellVisualsInitAnimNames", "SpellVisualsShutdown"}, {"ValidateNameInitialize", "ValidateNameShutdown"},
};

// Gives the position of the first match, or the size of the list when the name is missing. Callers
// therefore test for presence with "less than size" and for absence with "equal to size".
size_t IndexOf(const std::vector<std::string>& steps, const char* name) {
  for (size_t i = 0; i < steps.size(); ++i)
    if (steps[i] == name)
      return i;
  return steps.size();
}

}  // namespace

TEST(ClientRun, StartsAndShutsDownInOrder) {
  ClientData data;
  data.WriteSession("player");
  RunResult run = RunClient(data, {"-uptodate", "-datadir", data.Path()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.steps, s_goldenRun);
  // The exact list above would accept a forgotten stop if it were updated without one. This loop
  // fails then and names the pair: a missing stop gets the index size().
  for (const auto& [start, stop] : s_startsAndStops) {
    size_t s = IndexOf(run.steps, start), e = IndexOf(run.steps, stop);
    EXPECT_LT(s, run.steps.size()) << start;
    EXPECT_LT(e, run.steps.size()) << stop;
    EXPECT_LT(s, e) << start << " before " << stop;
  }
  // Config.qtf was written at shutdown, with the device start-up's choices.
  std::string config = ReadFile(data.File("QTF/Config.qtf"));
  EXPECT_NE(config.find("SET gxApi \"direct3d\"\n"), std::string::npos) << config;
  EXPECT_NE(config.find("SET hwDetect \"0\"\n"), std::string::npos) << config;
  EXPECT_NE(config.find("SET farclip \""), std::string::npos) << "the device start-up registers the world's variables";
  // The persistent query caches were written at exit, under the data folder (the working one).
  for (const char* file : {"creaturecache.qdb", "gameobjectcache.qdb", "itemcache.qdb", "npccache.qdb",
                           "questcache.qdb", "pagetextcache.qdb"})
    EXPECT_EQ(ReadFile(data.File(std::string("QDB/") + file)).size(), 24u) << file;
  EXPECT_EQ(ReadFile(data.File("QDB/namecache.qdb")), "");
}

TEST(ClientRun, ALaunchErrorStopsBeforeTheConsoleAndFails) {
  ClientData data;
  OsSharedMemory shm;
  // The process id keeps two test programs running at once from sharing one record.
  std::string    name = "QorDataRun" + std::to_string(getpid());
  ASSERT_EQ(shm.Open(name.c_str(), 256, OS_SHMEM_CREATE), 0);
  CLIENTSESSION record = {};
  snprintf(record.m_accountName, sizeof record.m_accountName, "%s", "player");
  record.m_sessionId = 3;
  memcpy(shm.m_view, &record, sizeof record);

  RunResult run = RunClient(data, {"-datadir", data.Path()}, name);   // no -uptodate
  EXPECT_EQ(run.status, CLIENT_EXIT_LAUNCH);
  EXPECT_NE(run.errors.find("Launch error: This program must be launched by the updater"), std::string::npos)
      << run.errors;
  std::vector<std::string> expected = {
    "YLibInitialize", "YErrInstallExceptionFilter", "YRegLoadValue", "YRegSaveValue", "YErrSetLogTitle",
    "YErrSetLogTextCallback", "YErrRegisterHandler", "YCmdRegisterArgList", "OptionRegisterEngine",
    "ClientSessionReadShared", "YFileDisableArchiveDiskCheck", "YFileSetOpenFlags", "YFileSetBasePath",
    "YFileSetDataPath", "OsSetCurrentDirectory", "YLibDestroy"};
  EXPECT_EQ(run.steps, expected) << "no console, no device, no context";
  EXPECT_TRUE(run.standins.empty());
  // The child worked on the same mapping, so its changes show here without another open. The
  // record bytes are zero while the acknowledge byte is 1, so that byte lies outside the record.
  const uint8_t* bytes = static_cast<const uint8_t*>(shm.m_view);
  for (size_t i = 0; i < SESSION_RECORD_BYTES; ++i)
    ASSERT_EQ(bytes[i], 0) << "the record was consumed, byte " << i;
  EXPECT_EQ(bytes[SESSION_ACK_OFFSET], 1);

  // No record at all: the same stop.
  run = RunClient(data, {"-uptodate", "-datadir", data.Path()});
  EXPECT_EQ(run.status, CLIENT_EXIT_LAUNCH);
  EXPECT_EQ(run.steps.back(), "YLibDestroy");
  EXPECT_EQ(IndexOf(run.steps, "ConsoleCommandInitialize"), run.steps.size());
}

// What the command line alone decides: the switch list, an unknown switch, and a data folder
// named from the current folder (which the client then leaves for the data folder).
TEST(ClientRun, TheCommandLine) {
  ClientData data;
  data.WriteSession("player");
  std::filesystem::path dir = data.Path();
  struct Row {
    std::vector<std::string> args;
    std::string              cwd;
    int                      status;
    // An empty text is found in any string, so a row that expects nothing in particular leaves
    // this column empty. The same goes for the errors column.
    const char*              output;   // in stdout
    const char*              errors;   // in stderr
    bool                     ran;      // reached the main loop
  } rows[] = {
    {{"-help"}, "", CLIENT_EXIT_OK, "  -datadir DIR ", "", false},
    {{"--help", "-uptodate"}, "", CLIENT_EXIT_OK, "-nowarnings", "", false},
    {{"-windowd", "-uptodate", "-datadir", dir}, "", CLIENT_EXIT_USAGE, "",
     "qorvandel: Invalid argument: windowd\nqorvandel -help lists the switches.\n", false},
    {{"-uptodate", "-datadir", dir.filename()}, dir.parent_path(), CLIENT_EXIT_OK, "", "", true},
    {{"-uptodate", "-datadir", dir / "missing"}, "", CLIENT_EXIT_LAUNCH, "", "cannot enter the data folder", false},
  };
  for (const Row& row : rows) {
    RunResult run = RunClient(data, row.args, "", {}, "", row.cwd);
    std::string line = testing::PrintToString(row.args);
    EXPECT_EQ(run.status, row.status) << line << run.errors;
    EXPECT_NE(run.output.find(row.output), std::string::npos) << line << run.output;
    EXPECT_NE(run.errors.find(row.errors), std::string::npos) << line << run.errors;
    EXPECT_EQ(IndexOf(run.steps, "EventDoMessageLoop") < run.steps.size(), row.ran) << line;
  }
}

TEST(ClientRun, StdinCommandsAndTheConsoleTee) {
  ClientData data;
  data.WriteSession("player");
  // With the script emptied, the quit can come only from the second line of the stdin file.
  data.Write("QTF/autoexec.qtf", "");
  data.Write("stdin.txt", "ver\nquit\n");
  RunResult run = RunClient(data, {"-uptodate", "-datadir", data.Path()}, "",
                            {{"QOR_CONSOLE_STDIN", "1"}, {"QOR_CONSOLE_TEE", "1"}}, "stdin.txt");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("Qor [Release Assertions Enabled] Build 3368 (Dec 11 2003)\n"), std::string::npos)
      << run.errors;
  EXPECT_EQ(run.steps.back(), "YLibDestroy") << "quit typed on stdin ended the run";
}

// The glue screens of data/Interface against the loopback server: the login screen logs in, the
// character-selection screen is shown with the server's character, and a probe frame reads it
// back (through a script error that names what it found) before it quits.
TEST(ClientRun, TheGlueScreensReachCharacterSelection) {
  testpeer::Peer         peer;
  std::mutex             logLock;
  std::string            log;
  // The peer may log while the test is waiting on the same string, so both sides take the lock.
  peer.SetLog([&](const std::string& line) {
    std::lock_guard<std::mutex> guard(logLock);
    log += line + "\n";
  });
  testpeer::LoginService login(peer);
  // The one account feeds both sides: the service that checks the login and the session file the
  // client reads. Name, session id and key agree for that reason.
  testpeer::Account      account;
  account.name      = "player";
  account.sessionId = 77;
  account.key.assign(testpeer::KEY_BYTES, 0x3C);
  login.AddAccount(account);
  testpeer::Character tester;
  tester.guid = 0x100, tester.name = "Tester";
  login.SetCharacters({tester});
  std::string address = ProcessLoopback();
  // The listeners are opened from the last hop to the first, because each reply must name the port
  // of the next: the realm list points to the redirect service, and that one to the game service.
  // Port 0 leaves the choice of a free port to the system.
  uint16_t    game    = peer.Listen(testpeer::Service::Game, 0, address.c_str());
  std::string reply   = address + ":" + std::to_string(game);
  peer.SetRedirectReply(testpeer::Bytes(reply.begin(), reply.end()));
  uint16_t redirect = peer.Listen(testpeer::Service::Redirect, 0, address.c_str());
  peer.SetBlob(testpeer::RealmList({{"Friends and Family", address + ":" + std::to_string(redirect), 0}}));
  // This port is fixed because the realmList setting written below carries an address without a
  // port.
  ASSERT_NE(peer.Listen(testpeer::Service::Blob, 9100, address.c_str()), 0);

  ClientData data;
  testpeer::Bytes record = testpeer::SessionRecord(account);
  data.Write("qor.ses", std::string(record.begin(), record.end()));
  chmod(data.File("qor.ses").c_str(), 0600);
  data.Write("QTF/autoexec.qtf", "");
  data.Write("QTF/realmlist.qtf", "SET realmList \"" + address + "\"\n");
  std::filesystem::path interface = std::filesystem::path(TestDataDir()) / "Interface";
  std::filesystem::copy(interface, data.File("Interface"), std::filesystem::copy_options::recursive);
  // The probe is added to the copy in the data folder, so the shipped interface stays as it is.
  std::ofstream(data.File("Interface/GlueXML/GlueXML.toc"), std::ios::app) << "\nInterface\\GlueXML\\Probe.xml\n";
  // The probe logs in once, when the login screen is set; its flag stops a second try. A character
  // list or an OKAY dialog then ends the run. QuitGame is called before the function that does not
  // exist, because the script error stops the handler there and the client would otherwise keep
  // running.
  data.Write("Interface/GlueXML/Probe.xml",
             "<Ui><Frame name=\"Probe\"><Scripts><OnLoad>this:RegisterEvent('SET_GLUE_SCREEN') "
             "this:RegisterEvent('CHARACTER_LIST_UPDATE') this:RegisterEvent('OPEN_STATUS_DIALOG')</OnLoad><OnEvent>"
             "if event == 'SET_GLUE_SCREEN' and arg1 == 'login' and not ProbeLoggedIn then "
             "  ProbeLoggedIn = 1 DefaultServerLogin('typed', 'secret') "
             "elseif event == 'OPEN_STATUS_DIALOG' and arg1 == 'OKAY' then "
             "  QuitGame() ProbeLoginFailed() "
             "elseif event == 'CHARACTER_LIST_UPDATE' then "
             "  QuitGame() if CharacterSelect:IsShown() and GetCharacterInfo(1) == 'Tester' and GetNumCharacters() == 1 "
             "    and PlaySound then ProbeShownTester1Sound() else ProbeWrongScreen() end "
             "end</OnEvent></Scripts></Frame></Ui>");
  // The probe reports by calling a function that does not exist: the script error, which the
  // console copies to stderr, names it.
  RunResult run = RunClient(data, {"-uptodate", "-datadir", data.Path()}, "", {{"QOR_CONSOLE_TEE", "1"}});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("ProbeShownTester1Sound"), std::string::npos) << run.errors;
  EXPECT_EQ(login.ProofsAccepted(), 1u);
  // The peer's session log follows the login as it went, to the client's end of the session.
  EXPECT_TRUE(WaitUntil([&] {
    std::lock_guard<std::mutex> guard(logLock);
    return log.find(": closed by the client\n") != std::string::npos;
  }));
  // Once the peer is stopped nothing more is logged, and the loop below reads the string without
  // the lock.
  peer.Stop();
  for (const char* line : {": realm list connection from ", ": redirect connection from ", ": game connection from ",
                           ": login of account \"player\" accepted\n",
                           ": character list sent: 1 character (Tester)\n", ": closed by the client\n"})
    EXPECT_NE(log.find(line), std::string::npos) << line << " in\n" << log;
}

// The program's stand-in journal: one line for the first call of each stand-in function, whatever
// its arguments.
TEST(ClientStandinLog, OneLinePerStandinReached) {
  // The rows depend on their order, as the function remembers what it has reported. The name ends
  // at a bracket or a space: Enter(2) counts as Enter(1) again, and the bare View as the one with
  // a note.
  struct Case {
    const char* call;
    const char* line;
  } cases[] = {
      {"LogTest::Enter(1)", "Not built yet, a stand-in took: LogTest::Enter(1)"},
      {"LogTest::Enter(2)", ""},
      {"LogTest::Leave", "Not built yet, a stand-in took: LogTest::Leave"},
      {"LogTest::Leave(3)", ""},
      {"LogTest::View (the world view)", "Not built yet, a stand-in took: LogTest::View (the world view)"},
      {"LogTest::View", ""},
      {"", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ClientStandinLine(c.call), c.line) << c.call;
  // Stand-ins are reached on any thread: still one line for each.
  std::atomic<int> lines{0};
  // Four threads make 400 calls over the same ten names. Each name must give its line to exactly
  // one call, whichever thread comes first, so ten lines are left.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&lines] {
      for (int i = 0; i < 100; ++i)
        lines += !ClientStandinLine(("LogTest::Threaded" + std::to_string(i % 10)).c_str()).empty();
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(lines.load(), 10);
}
