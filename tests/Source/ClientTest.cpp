// The client's start-up: the platform hooks it installs, and what they answer on a window system.
#include "Client/Client.h"

#include "Os/OSSystem.h"
#include "Os/OsGui.h"
#include "Os/OsSdlEvents.h"
#include "YErr.h"
#include "YMsg.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Puts the hooks back as a test program starts: none.
class HookReset {
public:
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
  PrivateX() {
    m_fakeKey = LoadFakeKey();
    int fds[2];
    if (!m_fakeKey || access("/usr/bin/Xvfb", X_OK) != 0 || pipe(fds) != 0)
      return;
    m_server = fork();
    if (m_server == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
            "640x480x24", (char*)nullptr);
      _exit(127);
    }
    close(fds[1]);
    char number[16] = {};
    ssize_t n = m_server > 0 ? read(fds[0], number, sizeof number - 1) : -1;   // written once ready
    close(fds[0]);
    if (n <= 0)
      return;
    number[strcspn(number, "\n")] = 0;
    setenv("DISPLAY", (std::string(":") + number).c_str(), 1);
    m_display = XOpenDisplay(nullptr);
  }
  ~PrivateX() {
    if (m_display)
      XCloseDisplay(m_display);
    if (m_server > 0) {
      kill(m_server, SIGTERM);
      waitpid(m_server, nullptr, 0);
    }
  }
  bool Ready() const { return m_display != nullptr; }

  void Key(KeySym sym, bool down) {
    m_fakeKey(m_display, XKeysymToKeycode(m_display, sym), down, 0);
    XSync(m_display, False);   // the server has the new key state before anyone asks
  }

private:
  typedef int (*FAKEKEY)(Display*, unsigned int keycode, int press, unsigned long delay);
  static FAKEKEY LoadFakeKey() {
    void* lib = dlopen("libXtst.so.6", RTLD_NOW);
    return lib ? reinterpret_cast<FAKEKEY>(dlsym(lib, "XTestFakeKeyEvent")) : nullptr;
  }

  FAKEKEY  m_fakeKey = nullptr;
  pid_t    m_server  = -1;
  Display* m_display = nullptr;
};

int g_spawned;
int CountSpawn(const char*) { return ++g_spawned; }

}  // namespace

TEST(Client, StartUpInstallsThePlatformHooks) {
  HookReset reset;
  SdlWindow window("dummy");
  ASSERT_NE(window.Get(), nullptr);
  YMsgSetMainWindow(reinterpret_cast<uintptr_t>(window.Get()));
  EXPECT_EQ(YMsgGetDialogOwner(), 0u);   // nothing tells the library that the window is shown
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

// On an X server: the hot key reads the server's key state, and a focused window is active.
TEST(Client, PlatformHooksAnswerFromTheWindowSystem) {
  HookReset reset;
  PrivateX  x;
  if (!x.Ready())
    GTEST_SKIP() << "no Xvfb or XTEST library";
  ClientInstallPlatformHooks();
  YERRHOTKEYHOOK hotKey = YErrGetHotKeyHook();
  ASSERT_NE(hotKey, nullptr);
  EXPECT_FALSE(hotKey());
  const KeySym chord[] = {XK_Control_L, XK_Alt_R, XK_Shift_L};
  for (KeySym sym : chord) {
    x.Key(sym, true);
    EXPECT_FALSE(hotKey()) << "only part of the chord is held";
  }
  x.Key(XK_Next, true);
  EXPECT_TRUE(hotKey());
  x.Key(XK_Alt_R, false);
  EXPECT_FALSE(hotKey());
  x.Key(XK_Next, false);
  for (KeySym sym : chord)
    x.Key(sym, false);

  SdlWindow window("x11");
  ASSERT_NE(window.Get(), nullptr) << SDL_GetError();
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
