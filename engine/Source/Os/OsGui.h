// OsGui: window helpers. The registry of the main window, message boxes, the modifier-key query,
// window text, icon and placement, cursors and system colours. Windows are records of this layer
// around an SDL window, each with its window procedure. Rectangles are top, left, bottom, right.
#pragma once

#include "Os/Input.h"

#include <cstdint>

struct OsWindow;
struct OsCursor;

// ---- constants -------------------------------------------------------------------------------
enum OSGUIMESSAGEBOX { OSGUI_MB_OK = 0, OSGUI_MB_OKCANCEL = 1, OSGUI_MB_YESNO = 2, OSGUI_MB_YESNOCANCEL = 3 };
// The button a message box was closed with (what a hook answers).
enum OSGUIBUTTON { OSGUI_BUTTON_CLOSED = 0, OSGUI_BUTTON_OK, OSGUI_BUTTON_CANCEL, OSGUI_BUTTON_YES, OSGUI_BUTTON_NO };

constexpr int      OSGUI_NUM_MOD_KEYS   = 3;   // 0 Ctrl, 1 Shift, 2 Alt
constexpr int      OSGUI_NUM_CURSORS    = 4;   // 0 arrow, 1 wait, 2 west-east, 3 north-south
constexpr int      OSGUI_WINDOW_MAIN    = 0;
constexpr int      OSGUI_WINDOW_ACTIVE  = 1;
constexpr int      OSGUI_WINDOW_FOREGROUND = 2;

// Creation flags of OsGuiCreateWindow.
constexpr uint32_t OSGUI_WF_OPENGL      = 0x1;   // the window can take an OpenGL context
constexpr uint32_t OSGUI_WF_HIDDEN      = 0x2;   // not shown until its owner shows it

struct OsGuiRect {
  int32_t           top;
  int32_t           left;
  int32_t           bottom;
  int32_t           right;
};

// Answers a message box instead of showing it (tests); returns an OSGUIBUTTON.
typedef int (*OSGUIMESSAGEBOXHOOK)(int kind, const char* text, const char* caption);

// ---- windows ---------------------------------------------------------------------------------
// A new window of the given client size; null when the window system refuses. For OpenGL, the
// context's attributes must be set (SDL_GL_SetAttribute) before the window is made.
OsWindow* OsGuiCreateWindow        (const char* title, int32_t width, int32_t height, int resizable,
                                    OSWINDOWPROC proc, uint32_t flags = 0);
void      OsGuiDestroyWindow       (OsWindow* window);
void*     OsGuiGetNativeWindow     (OsWindow* window);         // the SDL_Window
// Runs the window's procedure at once; 0 for a null window.
intptr_t  OsGuiSendMessage         (OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);

void      OsGuiSetGxDevWindow      (OsWindow* window);
OsWindow* OsGuiPeekMainWindow      ();                         // the device window or null, unasserted
OsWindow* OsGuiGetWindow           (int selector);             // 0 main (asserted), 1 active, 2 foreground

// ---- message boxes and keys ------------------------------------------------------------------
// 0 OK or Yes, 1 No, 2 anything else. Without a display the text goes to stderr and 2 is taken.
int       OsGuiMessageBox          (OsWindow* owner, int kind, const char* text, const char* caption);
void      OsGuiSetMessageBoxHook   (OSGUIMESSAGEBOXHOOK hook);  // null restores the real box
int       OsGuiIsModifierKeyDown   (int inKey);
// Nonzero while Ctrl, Alt and Shift are held and Page Down is down. Asks the window system at
// once rather than the event queue, so it answers while the main loop is frozen (the freeze
// watchdog's hot key); 0 without an X display. Any thread.
int       OsGuiIsLogHotKeyDown     ();

// ---- text, icon, placement ---------------------------------------------------------------------
void      OsGuiSetWindowText       (OsWindow* window, const char* text);
int       OsGuiSetWindowIcon       (OsWindow* window, const char* name);   // the built-in image
int       OsGuiGetWindowRect       (OsWindow* window, int client, OsGuiRect* rect);   // screen
int       OsGuiSetWindowRect       (OsWindow* window, const OsGuiRect* rect);
void      OsGuiShowMaximized       (OsWindow* window, int flag);
void      OsGuiShowMinimized       (OsWindow* window, int flag);
int       OsGuiIsMaximized         (OsWindow* window);
int       OsGuiIsMinimized         (OsWindow* window);
int       OsGuiGetNormalRect       (OsWindow* window, OsGuiRect* rect);
int       OsGuiSetNormalRect       (OsWindow* window, const OsGuiRect* rect);
int       OsGuiIsMouseOver         (OsWindow* window, int client);
int       OsGuiIsWindowVisible     (OsWindow* window);          // shown (minimised counts)
int       OsGuiGetWorkArea         (OsGuiRect* rect);
void      OsGuiBeep                ();

// ---- colours, cursors, commands --------------------------------------------------------------
uint32_t  OsGuiGetSystemColor      (int which);                 // 0xFFRRGGBB
OsCursor* OsGuiLoadCursor          (int inCursor);
void      OsGuiSetCursor           (int inCursor);
int       OsGuiShowCursor          (int flag);
void      OsGuiGetCursorPos        (int32_t* x, int32_t* y);    // screen
void      OsGuiPostCommand         (uint32_t menuId, uint32_t item);
