// OsGui: window helpers over SDL.
#include "Os/OsGui.h"

#include "Os/Linux/OsSdlInt.h"
#include "Os/OsGuiDialog.h"
#include "Os/OsSdlEvents.h"
#include "YErr.h"

#include <SDL.h>
#include <cstdio>

namespace {

// The main window, borrowed and not owned; OsGuiDestroyWindow clears it when that window goes.
OsWindow*           s_GxDevWindow;
OSGUIMESSAGEBOXHOOK s_messageBoxHook;
// Filled on first use by OsGuiLoadCursor and emptied by OsGuiReleaseCursors.
SDL_Cursor*         s_cursors[OSGUI_NUM_CURSORS];

// The key under which an SDL window carries the pointer to its OsWindow.
const char          WINDOW_DATA[] = "OsWindow";

bool Video() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// Shutting down SDL video destroys its windows, which leaves window->sdl dangling; the Video test
// keeps such a pointer from being used.
bool HasSdl(OsWindow* window) { return window && window->sdl && Video(); }

// Reduces buttons to the answers callers get: 0 for OK or Yes, 1 for No, 2 for Cancel, a closed
// box or an unknown value.
int AnswerOf(int button) {
  switch (button) {
    case OSGUI_BUTTON_OK:
    case OSGUI_BUTTON_YES: return 0;
    case OSGUI_BUTTON_NO:  return 1;
    default:               return 2;
  }
}

// Returns the button's id, or -1 when SDL could not show the box, which makes OsGuiMessageBox fall
// back to stderr.
int ShowSdlBox(OsWindow* owner, int kind, const char* text, const char* caption) {
  static const SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, OSGUI_BUTTON_OK, "OK"}};
  static const SDL_MessageBoxButtonData okCancel[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OSGUI_BUTTON_OK, "OK"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, OSGUI_BUTTON_CANCEL, "Cancel"}};
  static const SDL_MessageBoxButtonData yesNo[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OSGUI_BUTTON_YES, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, OSGUI_BUTTON_NO, "No"}};
  static const SDL_MessageBoxButtonData yesNoCancel[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, OSGUI_BUTTON_YES, "Yes"},
      {0, OSGUI_BUTTON_NO, "No"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, OSGUI_BUTTON_CANCEL, "Cancel"}};
  SDL_MessageBoxData box = {};
  box.flags = SDL_MESSAGEBOX_INFORMATION;
  box.window = owner ? owner->sdl : nullptr;
  box.title = caption;
  box.message = text;
  switch (kind) {
    case OSGUI_MB_OKCANCEL:    box.buttons = okCancel;    box.numbuttons = 2; break;
    case OSGUI_MB_YESNO:       box.buttons = yesNo;       box.numbuttons = 2; break;
    case OSGUI_MB_YESNOCANCEL: box.buttons = yesNoCancel; box.numbuttons = 3; break;
    default:                   box.buttons = ok;          box.numbuttons = 1; break;
  }
  int button = OSGUI_BUTTON_CLOSED;
  if (SDL_ShowMessageBox(&box, &button) != 0)
    return -1;
  return button;
}

// A 32x32 emblem drawn in code: a gold ring on dark blue, transparent corners.
SDL_Surface* BuiltInIcon() {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s)
    return nullptr;
  uint32_t* px = (uint32_t*)s->pixels;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Doubled coordinates put the centre between pixels 15 and 16 without fractions: x runs from
      // -31 to 31 in steps of 2. Corner (0,0) gives 1922, above 961, and is transparent; (1,15)
      // gives 842 and is gold; (15,15) gives 2 and is blue.
      int dx = 2 * x - 31, dy = 2 * y - 31, r2 = dx * dx + dy * dy;
      uint32_t c = r2 > 31 * 31 ? 0x00000000u : (r2 > 20 * 20 ? 0xFFD4A017u : 0xFF1A2A5Au);
      // The pitch is in bytes and may exceed the visible row, so the row step comes from it and
      // not from the width.
      px[y * (s->pitch / 4) + x] = c;
    }
  return s;
}

}  // namespace

// ---- windows ---------------------------------------------------------------------------------
OsWindow* OsGuiCreateWindow(const char* title, int32_t width, int32_t height, int resizable,
                            OSWINDOWPROC proc, uint32_t flags) {
  if (!Video())
    return nullptr;
  uint32_t sdlFlags = SDL_WINDOW_ALLOW_HIGHDPI | (resizable ? SDL_WINDOW_RESIZABLE : 0) |
                      (flags & OSGUI_WF_OPENGL ? SDL_WINDOW_OPENGL : 0) | (flags & OSGUI_WF_HIDDEN ? SDL_WINDOW_HIDDEN : 0);
  SDL_Window* sdl = SDL_CreateWindow(title ? title : "", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                     width, height, sdlFlags);
  if (!sdl) {
    YDebugPrintf("OsGuiCreateWindow: %s\n", SDL_GetError());
    return nullptr;
  }
  OsWindow* window = new OsWindow{sdl, proc, {0, 0, 0, 0}, 0};
  // The link back from SDL's window, which OsGuiWindowFromSdl reads to find the OsWindow.
  SDL_SetWindowData(sdl, WINDOW_DATA, window);
  return window;
}

void OsGuiDestroyWindow(OsWindow* window) {
  if (!window)
    return;
  // Cleared before the delete so that OsGuiPeekMainWindow and OsGuiGetWorkArea do not meet a freed
  // window.
  if (s_GxDevWindow == window)
    s_GxDevWindow = nullptr;
  if (window->sdl && Video())
    SDL_DestroyWindow(window->sdl);
  delete window;
}

void* OsGuiGetNativeWindow(OsWindow* window) { return window ? window->sdl : nullptr; }

// Calls the window procedure directly and returns its result; nothing is queued, unlike
// OsGuiPostCommand.
intptr_t OsGuiSendMessage(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  if (!window || !window->proc)
    return 0;
  return window->proc(window, msg, wparam, lparam);
}

OsWindow* OsGuiPeekMainWindow() { return s_GxDevWindow; }

// Gives null for an SDL window that does not carry this layer's data.
OsWindow* OsGuiWindowFromSdl(SDL_Window* window) {
  return window ? (OsWindow*)SDL_GetWindowData(window, WINDOW_DATA) : nullptr;
}

void OsGuiSetGxDevWindow(OsWindow* window) { s_GxDevWindow = window; }

OsWindow* OsGuiGetWindow(int selector) {
  switch (selector) {
    case OSGUI_WINDOW_MAIN:
      YASSERT(s_GxDevWindow);
      return s_GxDevWindow;
    case OSGUI_WINDOW_ACTIVE:
    case OSGUI_WINDOW_FOREGROUND:
      // One application window has the keyboard: active and foreground are the same here.
      return Video() ? OsGuiWindowFromSdl(SDL_GetKeyboardFocus()) : nullptr;
    default:
      return nullptr;
  }
}

// ---- message boxes and keys ------------------------------------------------------------------
int OsGuiMessageBox(OsWindow* owner, int kind, const char* text, const char* caption) {
  text = text ? text : "";
  caption = caption ? caption : "";
  // An installed hook answers in place of the box, so neither a display nor SDL is needed.
  if (s_messageBoxHook)
    return AnswerOf(s_messageBoxHook(kind, text, caption));
  if (OsSdlHasDisplay()) {
    int button = ShowSdlBox(owner, kind, text, caption);
    if (button >= 0)
      return AnswerOf(button);
  }
  // Without a box the text goes to stderr and the answer is 2, the same as Cancel, so nothing is
  // confirmed unseen.
  fprintf(stderr, "%s%s%s\n", caption, *caption ? ": " : "", text);
  return 2;
}

void OsGuiSetMessageBoxHook(OSGUIMESSAGEBOXHOOK hook) { s_messageBoxHook = hook; }

int OsGuiIsModifierKeyDown(int inKey) {
  // Indexed by inKey, so the order must match the modifier key constants. Each mask covers the
  // left and the right key.
  static const SDL_Keymod mods[OSGUI_NUM_MOD_KEYS] = {KMOD_CTRL, KMOD_SHIFT, KMOD_ALT};
  if (!(inKey >= 0 && inKey < OSGUI_NUM_MOD_KEYS)) {
    YASSERT(inKey >= 0 && inKey < OSGUI_NUM_MOD_KEYS);
    return 0;
  }
  return (SDL_GetModState() & mods[inKey]) != 0;
}

// ---- text, icon, placement ---------------------------------------------------------------------
void OsGuiSetWindowText(OsWindow* window, const char* text) {
  if (HasSdl(window))
    SDL_SetWindowTitle(window->sdl, text ? text : "");
}

int OsGuiSetWindowIcon(OsWindow* window, const char*) {
  if (!HasSdl(window))
    return 0;
  SDL_Surface* icon = BuiltInIcon();
  if (!icon)
    return 0;
  SDL_SetWindowIcon(window->sdl, icon);
  // SDL keeps its own copy of the icon, so the surface can be freed here.
  SDL_FreeSurface(icon);
  return 1;
}

int OsGuiGetWindowRect(OsWindow* window, int client, OsGuiRect* rect) {
  if (!HasSdl(window) || !rect)
    return 0;
  int x = 0, y = 0, w = 0, h = 0;
  SDL_GetWindowPosition(window->sdl, &x, &y);
  SDL_GetWindowSize(window->sdl, &w, &h);
  // SDL's position and size describe the client area; the borders, left at zero for a client
  // request, widen it to the frame. Rectangles are ordered top, left, bottom, right: position
  // (100,50), size 800x600 and borders of 30 on top and 4 elsewhere give {20, 96, 654, 904}.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!client)
    SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right);
  *rect = {y - top, x - left, y + h + bottom, x + w + right};
  return 1;
}

int OsGuiSetWindowRect(OsWindow* window, const OsGuiRect* rect) {
  if (!HasSdl(window) || !rect)
    return 0;
  int top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right);
  // Takes the frame rectangle apart again: {20, 96, 654, 904} with the same borders gives 800x600
  // at (100,50). A rectangle with no room left inside the borders is refused before the window is
  // touched.
  int w = rect->right - rect->left - left - right, h = rect->bottom - rect->top - top - bottom;
  if (w <= 0 || h <= 0)
    return 0;
  SDL_SetWindowPosition(window->sdl, rect->left + left, rect->top + top);
  SDL_SetWindowSize(window->sdl, w, h);
  return 1;
}

int OsGuiIsMaximized(OsWindow* window) {
  return HasSdl(window) && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MAXIMIZED) != 0;
}

int OsGuiIsMinimized(OsWindow* window) {
  return HasSdl(window) && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_MINIMIZED) != 0;
}

// The restored rectangle is this layer's record while the window is maximised or minimised.
int OsGuiGetNormalRect(OsWindow* window, OsGuiRect* rect) {
  if (!HasSdl(window) || !rect)
    return 0;
  if ((OsGuiIsMaximized(window) || OsGuiIsMinimized(window)) && window->normalKnown) {
    *rect = window->normal;
    return 1;
  }
  if (!OsGuiGetWindowRect(window, 0, rect))
    return 0;
  // The current rectangle becomes the record only in the normal state. A maximised window without
  // a record returns its present rectangle but does not store it as normal.
  if (!OsGuiIsMaximized(window) && !OsGuiIsMinimized(window)) {
    window->normal = *rect;
    window->normalKnown = 1;
  }
  return 1;
}

int OsGuiSetNormalRect(OsWindow* window, const OsGuiRect* rect) {
  if (!HasSdl(window) || !rect)
    return 0;
  window->normal = *rect;
  window->normalKnown = 1;
  // Moving the window now would disturb its maximised or minimised state; the record is kept and
  // Restore applies it later.
  if (OsGuiIsMaximized(window) || OsGuiIsMinimized(window))
    return 1;
  return OsGuiSetWindowRect(window, rect);
}

namespace {

// Must run before the state changes, because afterwards the window's rectangle is no longer the
// normal one.
void RememberNormal(OsWindow* window) {
  OsGuiRect rect;
  if (!OsGuiIsMaximized(window) && !OsGuiIsMinimized(window) && OsGuiGetWindowRect(window, 0, &rect)) {
    window->normal = rect;
    window->normalKnown = 1;
  }
}

void Restore(OsWindow* window) {
  SDL_RestoreWindow(window->sdl);
  // Puts back the recorded rectangle, which may have been replaced by OsGuiSetNormalRect while the
  // window was maximised.
  if (window->normalKnown)
    OsGuiSetWindowRect(window, &window->normal);
}

void ShowState(OsWindow* window, int flag, void (*apply)(SDL_Window*)) {
  if (!HasSdl(window))
    return;
  bool visible = (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_SHOWN) != 0;
  // Leaving a state does not bring a hidden window onto the screen; only a set flag shows it.
  if (!visible && !flag)
    return;
  if (flag) {
    RememberNormal(window);
    // The state is requested before a hidden window is shown, so that it need not appear in its
    // normal size first.
    apply(window->sdl);
    if (!visible)
      SDL_ShowWindow(window->sdl);
    return;
  }
  Restore(window);
}

}  // namespace

void OsGuiShowMaximized(OsWindow* window, int flag) { ShowState(window, flag, SDL_MaximizeWindow); }
void OsGuiShowMinimized(OsWindow* window, int flag) { ShowState(window, flag, SDL_MinimizeWindow); }

int OsGuiIsMouseOver(OsWindow* window, int client) {
  if (!HasSdl(window) || SDL_GetMouseFocus() != window->sdl)
    return 0;
  if (!client)
    return 1;
  int x = 0, y = 0, w = 0, h = 0;
  // These coordinates are relative to the window with mouse focus, which the check above has
  // established to be this one.
  SDL_GetMouseState(&x, &y);
  SDL_GetWindowSize(window->sdl, &w, &h);
  return x >= 0 && y >= 0 && x < w && y < h;
}

int OsGuiIsWindowVisible(OsWindow* window) {
  if (!HasSdl(window))
    return 0;
  uint32_t flags = SDL_GetWindowFlags(window->sdl);
  return (flags & SDL_WINDOW_SHOWN) && !(flags & SDL_WINDOW_HIDDEN);
}

int OsGuiGetWorkArea(OsGuiRect* rect) {
  if (!Video() || !rect)
    return 0;
  int display = 0;
  // Uses the display that holds the main window, or display 0 if there is no such window or SDL
  // returns a negative index.
  if (s_GxDevWindow && s_GxDevWindow->sdl)
    display = SDL_GetWindowDisplayIndex(s_GxDevWindow->sdl);
  SDL_Rect r;
  if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &r) != 0)
    return 0;
  *rect = {r.y, r.x, r.y + r.h, r.x + r.w};
  return 1;
}

// SDL has no system sounds; the beep is silent here.
void OsGuiBeep() {}

// ---- colours, cursors, commands --------------------------------------------------------------
uint32_t OsGuiGetSystemColor(int which) {
  switch (which) {
    case 0:  return 0xFFF0F0F0;   // button face
    case 1:  return 0xFFFFFFFF;   // window
    default: return 0;
  }
}

OsCursor* OsGuiLoadCursor(int inCursor) {
  YPARAMCHECK(inCursor >= 0 && inCursor < OSGUI_NUM_CURSORS, "inCursor >= 0 && inCursor < OSGUI_NUM_CURSORS");
  // Indexed by inCursor, so the order must match the cursor constants.
  static const SDL_SystemCursor ids[OSGUI_NUM_CURSORS] = {SDL_SYSTEM_CURSOR_ARROW, SDL_SYSTEM_CURSOR_WAIT,
                                                           SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS};
  // A failed creation leaves the slot null, and the next call tries again. The cache owns the
  // cursor, so callers do not free it.
  if (!s_cursors[inCursor] && Video())
    s_cursors[inCursor] = SDL_CreateSystemCursor(ids[inCursor]);
  return (OsCursor*)s_cursors[inCursor];
}

void OsGuiReleaseCursors() {
  for (SDL_Cursor*& cursor : s_cursors) {
    if (cursor)
      SDL_FreeCursor(cursor);
    // Emptying the slot lets a later OsGuiLoadCursor create the cursor afresh; pointers handed out
    // earlier are no longer valid.
    cursor = nullptr;
  }
}

void OsGuiSetCursor(int inCursor) {
  OsCursor* cursor = OsGuiLoadCursor(inCursor);
  if (cursor)
    SDL_SetCursor((SDL_Cursor*)cursor);
}

int OsGuiShowCursor(int flag) {
  if (!Video())
    return 0;
  return SDL_ShowCursor(flag ? SDL_ENABLE : SDL_DISABLE);
}

// Gives desktop coordinates, not window ones, and (0,0) without video. Either output may be null.
void OsGuiGetCursorPos(int32_t* x, int32_t* y) {
  int gx = 0, gy = 0;
  if (Video())
    SDL_GetGlobalMouseState(&gx, &gy);
  if (x)
    *x = gx;
  if (y)
    *y = gy;
}

// A menu command reaches callback slot 0 through the main window's chained procedure.
void OsGuiPostCommand(uint32_t menuId, uint32_t item) {
  // Packs the menu into bits 8 to 15 and the item into the low byte, dropping higher bits: menu 2,
  // item 5 gives 0x0205.
  uintptr_t id = ((menuId & 0xFF) << 8) + (item & 0xFF);
  OsSdlPostMessage({OS_WM_COMMAND, id, 0});
}
