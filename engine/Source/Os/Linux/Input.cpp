// Input: the main window's message handler, the record ring and OsInputGet.
#include "Os/Input.h"

#include "Os/Linux/OsSdlInt.h"
#include "Os/OsGuiDialog.h"
#include "Os/OsSdlEvents.h"
#include "YErr.h"

#include <SDL.h>

namespace {

#include "InputCodePages.inc"

// One slot stays empty so that equal indices can mean an empty ring; at most 15 records wait at
// once.
constexpr uint32_t RING_SLOTS = 16;

struct INPUTRECORD {
  int32_t kind, a, b, c, d;
};

INPUTRECORD  s_ring[RING_SLOTS];
// Slot of the oldest record. The ring is empty when this equals s_writeIndex, the slot the next
// push fills.
uint32_t     s_readIndex;
uint32_t     s_writeIndex;

uint32_t     s_mouseMode;
// OS_MOUSE_* bits of the buttons now down. The change from zero to nonzero takes the mouse capture
// and the change back gives it up.
uint32_t     s_heldButtons;
// Set only around the handler's own release of the capture, so that OnCaptureChanged can tell it
// from a capture lost to something else.
int          s_releasing;
// Last absolute cursor position. Relative motion does not change it, so it is where the cursor
// goes back to when mouse mode 1 ends.
int32_t      s_lastX, s_lastY;
OsWindow*    s_lastWindow;
// Newest size not yet delivered, width in the low half and height in the high half; 0 means none.
// It is held outside the ring, so overflow cannot drop it and a later size replaces an earlier
// one.
uint32_t     s_pendingSize;
// Cached client rectangle. A zero right or bottom edge means not known yet.
OsInputRect  s_clientRect;
int          s_appActive = 1;
int          s_displayChangeResize = 1;
uint32_t     s_savedNumLock;
// Replaces OsDefWindowProc for messages passed on to default processing; null selects
// OsDefWindowProc.
OSWINDOWPROC s_windowProc;
uint32_t     s_captures, s_releases;

// Key code of each virtual key; -1 none.
struct KEYMAP {
  // Signed, because key code 0 is Shift and the missing-code mark has to be a negative number.
  int16_t code[256];
  KEYMAP() {
    // This fill comes first; the assignments below overwrite only the keys that have a code.
    for (int16_t& c : code)
      c = -1;
    code[OS_VK_SHIFT] = 0;
    code[OS_VK_CONTROL] = 1;
    code[OS_VK_MENU] = 2;
    code[OS_VK_SPACE] = 32;
    // Virtual keys of digits and letters equal their ASCII values, so the code is the index
    // itself.
    for (int i = '0'; i <= '9'; ++i)
      code[i] = (int16_t)i;
    for (int i = 'A'; i <= 'Z'; ++i)
      code[i] = (int16_t)i;
    code[OS_VK_OEM_3] = 256;
    // The keypad digits take 257..266, and the operators below go on from 267.
    for (int i = 0; i < 10; ++i)
      code[OS_VK_NUMPAD0 + i] = (int16_t)(257 + i);
    code[OS_VK_ADD] = 267;
    code[OS_VK_SUBTRACT] = 268;
    code[OS_VK_MULTIPLY] = 269;
    code[OS_VK_DIVIDE] = 270;
    code[OS_VK_DECIMAL] = 271;
    // The order of this list sets the codes: OS_VK_OEM_PLUS becomes 272 and OS_VK_OEM_PERIOD 281.
    // Moving an entry changes the codes that callers receive.
    const uint32_t punct[] = {OS_VK_OEM_PLUS, OS_VK_OEM_MINUS, OS_VK_OEM_4, OS_VK_OEM_6, OS_VK_OEM_2,
                              OS_VK_OEM_5, OS_VK_OEM_1, OS_VK_OEM_7, OS_VK_OEM_COMMA, OS_VK_OEM_PERIOD};
    for (int i = 0; i < 10; ++i)
      code[punct[i]] = (int16_t)(272 + i);
    // Order matters here too. OS_VK_RETURN at index 1 gives 513 (OS_KEY_ENTER), OS_VK_END at index
    // 11 gives 523 (OS_KEY_END) and OS_VK_SNAPSHOT at index 18 gives 530 (OS_KEY_PRINTSCREEN). The
    // loop bound must match the number of entries.
    const uint32_t edit[] = {OS_VK_ESCAPE, OS_VK_RETURN, OS_VK_BACK, OS_VK_TAB, OS_VK_LEFT, OS_VK_UP,
                             OS_VK_RIGHT, OS_VK_DOWN, OS_VK_INSERT, OS_VK_DELETE, OS_VK_HOME, OS_VK_END,
                             OS_VK_PRIOR, OS_VK_NEXT, OS_VK_CAPITAL, OS_VK_NUMLOCK, OS_VK_SCROLL,
                             OS_VK_PAUSE, OS_VK_SNAPSHOT};
    for (int i = 0; i < 19; ++i)
      code[edit[i]] = (int16_t)(512 + i);
    // 656 is 768 - 0x70, so F1 (112) becomes 768 and F12 (123) becomes 779. F13 and above keep -1.
    for (uint32_t vk = OS_VK_F1; vk <= OS_VK_F12; ++vk)
      code[vk] = (int16_t)(vk + 656);
  }
};

const KEYMAP s_keyMap;

// An installed procedure takes over completely: OsDefWindowProc, and with it the Alt+F4 close,
// then runs only if that procedure calls it.
intptr_t DefaultProcessing(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  if (s_windowProc)
    return s_windowProc(window, msg, wparam, lparam);
  return OsDefWindowProc(window, msg, wparam, lparam);
}

void RememberPosition(OsWindow* window, int32_t x, int32_t y) {
  s_lastX = x;
  s_lastY = y;
  s_lastWindow = window;
}

// The cursor in the coordinates of the window it is over (window units).
void ReadCursor(int32_t* x, int32_t* y) {
  int cx = 0, cy = 0;
  SDL_GetMouseState(&cx, &cy);
  *x = cx;
  *y = cy;
}

// The counters advance even when SDL video is not running, so OsInputGetCaptureCounts reports the
// capture logic without a real window.
void Capture(int on) {
  if (on)
    ++s_captures;
  else
    ++s_releases;
  if (SDL_WasInit(SDL_INIT_VIDEO))
    SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE);
}

// Keys without a code go to default processing and leave no record. The low word of lparam becomes
// the repeat count.
intptr_t OnKey(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  int32_t code;
  if (!OsInputMapKey((uint32_t)wparam, &code))
    return DefaultProcessing(window, msg, wparam, lparam);
  bool down = msg == OS_WM_KEYDOWN || msg == OS_WM_SYSKEYDOWN;
  OsInputPush(down ? OS_INPUT_KEY_DOWN : OS_INPUT_KEY_UP, code, (int32_t)((uint32_t)lparam & 0xFFFF), 0, 0);
  // The key record is already queued when F4 with modifier 2 (the Alt key code) also goes to
  // default processing, so a close command raised there comes after the key in the ring.
  if (code == OS_KEY_F4 && OsGuiIsModifierKeyDown(2))
    DefaultProcessing(window, msg, wparam, lparam);
  return 0;
}

intptr_t OnChar(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  // Control characters such as Tab (9) and Return (13) make no character record; those keys are
  // reported through their key messages.
  if (wparam < 32)
    return DefaultProcessing(window, msg, wparam, lparam);
  OsInputPush(OS_INPUT_CHAR, (int32_t)wparam, (int16_t)((uint32_t)lparam & 0xFFFF), 0, 0);
  return 0;
}

intptr_t OnMouseMove(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  int32_t x = OsLParamLo(lparam), y = OsLParamHi(lparam);
  // lparam holds a position in mode 0 and a motion in mode 1, so only mode 0 may store it as the
  // last position.
  switch (s_mouseMode) {
    case 0:
      OsInputPush(OS_INPUT_MOUSE_MOVE, 0, x, y, 0);
      RememberPosition(window, x, y);
      break;
    case 1:
      // SDL's relative mode holds the cursor; lparam is the motion since the last message.
      if (x || y)
        OsInputPush(OS_INPUT_MOUSE_MOVE_RELATIVE, 0, x, y, 0);
      break;
    default:
      STPL_INVALIDCASE("s_mouseMode", s_mouseMode);
  }
  return DefaultProcessing(window, msg, wparam, lparam);
}

intptr_t OnButton(uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  int32_t button = 0;
  OsInputMapMouseButton(msg, wparam, &button);
  bool up = msg == OS_WM_LBUTTONUP || msg == OS_WM_RBUTTONUP || msg == OS_WM_MBUTTONUP ||
            msg == OS_WM_XBUTTONUP;
  int32_t x = OsLParamLo(lparam), y = OsLParamHi(lparam);
  if (!up) {
    // Capture is taken on the first button only. With left then right pressed the mask goes 0, 1,
    // 5, and the capture is held until both are up.
    if (!s_heldButtons)
      Capture(1);
    s_heldButtons |= (uint32_t)button;
    OsInputPush(OS_INPUT_MOUSE_DOWN, button, x, y, 0);
  } else {
    s_heldButtons &= ~(uint32_t)button;
    if (!s_heldButtons) {
      // The flag has to surround the call: a capture-changed message handled during the release
      // would otherwise queue a false OS_INPUT_CAPTURE_CHANGED record.
      s_releasing = 1;
      Capture(0);
      s_releasing = 0;
    }
    OsInputPush(OS_INPUT_MOUSE_UP, button, x, y, 0);
  }
  // The X button messages answer 1 when handled, the other buttons 0, as Win32 defines them.
  return (msg == OS_WM_XBUTTONDOWN || msg == OS_WM_XBUTTONUP) ? 1 : 0;
}

intptr_t OnCaptureChanged(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  if (s_releasing)
    return DefaultProcessing(window, msg, wparam, lparam);
  // The capture was lost from outside, so button-up messages may never come. Clearing the mask
  // lets the next press capture again.
  s_heldButtons = 0;
  int32_t x, y;
  ReadCursor(&x, &y);
  OsInputPush(OS_INPUT_CAPTURE_CHANGED, 0, x, y, 0);
  return 0;
}

intptr_t OnImeNotify(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (wparam) {
    case OS_IMN_CHANGECANDIDATE:
      OsInputPush(OS_INPUT_IME, OS_IME_CANDIDATE_CHANGE, 0, (int32_t)lparam, 0);
      break;
    case OS_IMN_CLOSECANDIDATE:
      OsInputPush(OS_INPUT_IME, OS_IME_CANDIDATE_CLOSE, 0, 0, 0);
      break;
    case OS_IMN_OPENCANDIDATE:
      OsInputPush(OS_INPUT_IME, OS_IME_CANDIDATE_OPEN, 0, (int32_t)lparam, 0);
      break;
    case OS_IMN_SETCONVERSIONMODE:
    case OS_IMN_SETOPENSTATUS:
      OsInputPush(OS_INPUT_IME, OS_IME_CONTEXT, 0, 0, 0);
      break;
    default:
      break;
  }
  return DefaultProcessing(window, msg, wparam, lparam);
}

// Turns OS_GCS_* bits into the value of an OS_IME_COMPOSITION record. An lparam of 0x0808, string
// changed and result ready, gives 2 | 4 = 6.
int32_t CompositionFlags(intptr_t lparam) {
  int32_t flags = 0;
  if (lparam & OS_GCS_CURSORPOS)
    flags |= 1;
  if (lparam & OS_GCS_COMPSTR)
    flags |= 2;
  if (lparam & OS_GCS_RESULTSTR)
    flags |= 4;
  return flags;
}

intptr_t OnSysCommand(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  // The low four bits of a system command are reserved for the system in Win32, so they are masked
  // off before comparing: 0xF063 still counts as OS_SC_CLOSE.
  if ((wparam & 0xFFF0) == OS_SC_CLOSE) {
    OsInputPush(OS_INPUT_CLOSE, 0, 0, 0, 0);
    return 0;
  }
  if (s_windowProc)
    return s_windowProc(window, msg, wparam, lparam);
  if ((wparam & 0xFFF0) == OS_SC_KEYMENU)
    return 0;
  return OsDefWindowProc(window, msg, wparam, lparam);
}

int DeliverSize(int32_t* kind, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  int32_t width = OsLParamLo((intptr_t)s_pendingSize), height = OsLParamHi((intptr_t)s_pendingSize);
  // Cleared on delivery, so one pending size is reported once.
  s_pendingSize = 0;
  *kind = OS_INPUT_SIZE;
  *a = width;
  *b = height;
  *c = 0;
  *d = 0;
  // The cached rectangle changes here, at delivery, so OsInputGetClientRect agrees with the last
  // size the caller was told about.
  s_clientRect = {0, 0, width, height};
  return 1;
}

void PendSize(intptr_t lparam) {
  s_pendingSize = (uint32_t)lparam;
}

}  // namespace

// ---- ring ------------------------------------------------------------------------------------
void OsInputPush(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t d) {
  // The write always succeeds. When the ring is full the oldest record is dropped: with read at 0
  // and write at 15, the push fills slot 15, write wraps to 0 and read moves to 1.
  s_ring[s_writeIndex] = {kind, a, b, c, d};
  s_writeIndex = (s_writeIndex + 1) % RING_SLOTS;
  if (s_writeIndex == s_readIndex)
    s_readIndex = (s_readIndex + 1) % RING_SLOTS;
}

// Returns 0 and leaves the outputs untouched when the ring is empty. Otherwise every output is
// written, so none of the pointers may be null.
int OsInputPop(int32_t* kind, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  if (s_readIndex == s_writeIndex)
    return 0;
  const INPUTRECORD& r = s_ring[s_readIndex];
  *kind = r.kind;
  *a = r.a;
  *b = r.b;
  *c = r.c;
  *d = r.d;
  s_readIndex = (s_readIndex + 1) % RING_SLOTS;
  return 1;
}

// Overwrites the time of all waiting records, because the handlers push 0 for d.
void OsInputStampTime(int32_t d) {
  for (uint32_t i = s_readIndex; i != s_writeIndex; i = (i + 1) % RING_SLOTS)
    s_ring[i].d = d;
}

uint32_t OsInputHeldButtons() { return s_heldButtons; }
int      OsInputIsAppActive() { return s_appActive; }

// Puts the state back to its starting values without calling SDL: the real capture and relative
// mode are not changed here.
void OsInputReset() {
  s_readIndex = s_writeIndex = 0;
  s_mouseMode = 0;
  s_heldButtons = 0;
  s_releasing = 0;
  s_lastX = s_lastY = 0;
  s_lastWindow = nullptr;
  s_pendingSize = 0;
  s_clientRect = {0, 0, 0, 0};
  s_appActive = 1;
  s_displayChangeResize = 1;
  s_windowProc = nullptr;
  s_captures = s_releases = 0;
}

void OsInputGetCaptureCounts(uint32_t* captures, uint32_t* releases) {
  *captures = s_captures;
  *releases = s_releases;
}

// ---- OsInputGet --------------------------------------------------------------------------------
int OsInputGet(int32_t* kind, int32_t* a, int32_t* b, int32_t* c, int32_t* d) {
  *kind = -1;
  // A pending size goes before any queued record, so the caller learns the new size before it sees
  // input that may depend on it.
  if (s_pendingSize)
    return DeliverSize(kind, a, b, c, d);
  if (OsInputPop(kind, a, b, c, d))
    return 1;

  OsWindowMessage message;
  uint32_t        time = 0;
  // Pumps messages until one leaves a record or a size; many messages produce neither.
  for (;;) {
    if (!OsSdlGetMessage(&message, &time)) {
      // With no message left, an inactive application sleeps for the configured time, if that
      // setting is on, before reporting nothing.
      if (!s_appActive && OsGetSleepWhenInactive())
        OsSleep(OsGetInactiveSleepMs());
      return 0;
    }
    // Quit bypasses the ring and sets only the kind; a to d are not written.
    if (message.msg == OS_WM_QUIT) {
      *kind = OS_INPUT_QUIT;
      return 1;
    }
    // A true answer ends the pump and the message is not sent to the main window.
    if (OsGuiPreTranslateMessage(&message))
      break;
    OsWindow* window = OsGuiPeekMainWindow();
    if (window)
      OsGuiSendMessage(window, message.msg, message.wparam, message.lparam);
    if (s_readIndex != s_writeIndex || s_pendingSize)
      break;
  }
  // The ring was empty when the pump began, so the time of the last message read applies to the
  // records just produced.
  OsInputStampTime((int32_t)time);
  // A size that arrived in this pump goes ahead of the records it produced.
  if (s_pendingSize)
    return DeliverSize(kind, a, b, c, d);
  OsInputPop(kind, a, b, c, d);
  return 1;
}

// ---- the window procedure --------------------------------------------------------------------------
intptr_t OsWindowProc(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam) {
  switch (msg) {
    case OS_WM_SIZE:
      // Only the size is stored; OsInputGet turns it into a record. 800 by 600 arrives as
      // 0x02580320.
      PendSize(lparam);
      return DefaultProcessing(window, msg, wparam, lparam);
    case OS_WM_DISPLAYCHANGE:
      // The display-change message packs its width and height as OS_WM_SIZE does, so it can stand
      // for a resize when the flag is on.
      if (s_displayChangeResize)
        PendSize(lparam);
      return DefaultProcessing(window, msg, wparam, lparam);
    case OS_WM_ACTIVATE:
      // Buttons released while another window is active may send no up message here, so none are
      // kept as held across a change of activation.
      s_heldButtons = 0;
      OsInputPush(OS_INPUT_FOCUS, (wparam & 0xFFFF) ? 1 : 0, 0, 0, 0);
      return DefaultProcessing(window, msg, wparam, lparam);
    case OS_WM_ACTIVATEAPP:
      s_appActive = wparam ? 1 : 0;
      return DefaultProcessing(window, msg, wparam, lparam);
    case OS_WM_INPUTLANGCHANGE:
      OsInputPush(OS_INPUT_IME, OS_IME_CONTEXT, 0, 0, 0);
      return 1;
    case OS_WM_KEYDOWN:
    case OS_WM_SYSKEYDOWN:
    case OS_WM_KEYUP:
    case OS_WM_SYSKEYUP:
      return OnKey(window, msg, wparam, lparam);
    case OS_WM_CHAR:
      return OnChar(window, msg, wparam, lparam);
    case OS_WM_IME_STARTCOMPOSITION:
      OsInputPush(OS_INPUT_IME, OS_IME_START, 0, 0, 0);
      return 1;
    case OS_WM_IME_ENDCOMPOSITION:
      OsInputPush(OS_INPUT_IME, OS_IME_END, 0, 0, 0);
      return 1;
    case OS_WM_IME_COMPOSITION:
      OsInputPush(OS_INPUT_IME, OS_IME_COMPOSITION, 0, CompositionFlags(lparam), 0);
      return 1;
    case OS_WM_SYSCOMMAND:
      return OnSysCommand(window, msg, wparam, lparam);
    case OS_WM_CLOSE:
      OsInputPush(OS_INPUT_CLOSE, 0, 0, 0, 0);
      return 0;
    case OS_WM_IME_CONTROL:
    case OS_WM_IME_COMPOSITIONFULL:
    case OS_WM_IME_SELECT:
      return 0;
    case OS_WM_MOUSEMOVE:
      return OnMouseMove(window, msg, wparam, lparam);
    case OS_WM_LBUTTONDOWN: case OS_WM_LBUTTONUP:
    case OS_WM_RBUTTONDOWN: case OS_WM_RBUTTONUP:
    case OS_WM_MBUTTONDOWN: case OS_WM_MBUTTONUP:
    case OS_WM_XBUTTONDOWN: case OS_WM_XBUTTONUP:
      return OnButton(msg, wparam, lparam);
    case OS_WM_MOUSEWHEEL:
      // The cast through int16_t keeps the sign of the delta: a high word of 0xFF88 becomes -120,
      // one notch back.
      OsInputPush(OS_INPUT_MOUSE_WHEEL, (int16_t)((wparam >> 16) & 0xFFFF), OsLParamLo(lparam),
                  OsLParamHi(lparam), 0);
      return 0;
    case OS_WM_CAPTURECHANGED:
      return OnCaptureChanged(window, msg, wparam, lparam);
    case OS_WM_IME_SETCONTEXT:
      OsInputPush(OS_INPUT_IME, OS_IME_CONTEXT, 0, 0, 0);
      // lparam goes on as 0. In the Win32 message its bits choose which input-method windows are
      // shown, so default processing is asked to show none.
      return DefaultProcessing(window, msg, wparam, 0);
    case OS_WM_IME_NOTIFY:
      return OnImeNotify(window, msg, wparam, lparam);
    default:
      return DefaultProcessing(window, msg, wparam, lparam);
  }
}

intptr_t OsDefWindowProc(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t) {
  // Only the key-down form acts; the key-up that OnKey also forwards falls through, so releasing
  // F4 does not ask for a second close.
  if (msg == OS_WM_SYSKEYDOWN && wparam == OS_VK_F4) {
    OsGuiSendMessage(window, OS_WM_SYSCOMMAND, OS_SC_CLOSE, 0);
    return 0;
  }
  return 0;
}

void OsInputSetWindowProc(OSWINDOWPROC windowproc) {
  // One procedure at a time: the current one has to be cleared with null before another is set.
  YASSERT(!(windowproc && s_windowProc));
  s_windowProc = windowproc;
}

// Takes the same path as a size message: the next OsInputGet delivers it first, and it replaces a
// size still waiting. Width and height must fit signed 16-bit halves.
void OsInputPostResize(int32_t width, int32_t height) {
  s_pendingSize = (uint32_t)OsMakeLParam(width, height);
}

void OsInputSetDisplayChangeResize(int flag) {
  s_displayChangeResize = flag;
}

// ---- mouse and window ------------------------------------------------------------------------
void OsInputSetMouseMode(uint32_t mode) {
  YPARAMCHECK(mode < OS_MOUSE_MODES, "mode < OS_MOUSE_MODES");
  if (mode == s_mouseMode)
    return;
  // The mode is stored even without SDL video, since OnMouseMove reads it to interpret lparam.
  s_mouseMode = mode;
  bool video = SDL_WasInit(SDL_INIT_VIDEO) != 0;
  if (mode == 1) {
    if (video)
      SDL_SetRelativeMouseMode(SDL_TRUE);
    return;
  }
  if (!video)
    return;
  // Relative mode ends before the warp, which then puts the cursor back at the last absolute
  // position in the window that position belongs to.
  SDL_SetRelativeMouseMode(SDL_FALSE);
  if (s_lastWindow && s_lastWindow->sdl)
    SDL_WarpMouseInWindow(s_lastWindow->sdl, s_lastX, s_lastY);
}

uint32_t OsInputGetMouseMode() { return s_mouseMode; }

void OsInputGetMousePos(int32_t* x, int32_t* y) {
  // A device without a window (the recording devices) has the pointer at its last place.
  OsWindow* window = OsGuiPeekMainWindow();
  int gx = 0, gy = 0, wx = 0, wy = 0;
  if (!window) {
    if (x)
      *x = s_lastX;
    if (y)
      *y = s_lastY;
    return;
  }
  if (window->sdl && SDL_WasInit(SDL_INIT_VIDEO)) {
    // The global position less the window's origin gives window coordinates, also when the cursor
    // is outside the window: 500 - 300 = 200. This call also refreshes the remembered position.
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window->sdl, &wx, &wy);
  }
  RememberPosition(window, gx - wx, gy - wy);
  if (x)
    *x = s_lastX;
  if (y)
    *y = s_lastY;
}

void OsInputSetMousePos(int32_t x, int32_t y) {
  OsWindow* window = OsGuiPeekMainWindow();
  if (!window) {
    // Without a window the position is only remembered, and OsInputGetMousePos returns it.
    s_lastX = x;
    s_lastY = y;
    return;
  }
  RememberPosition(window, x, y);
  if (window->sdl && SDL_WasInit(SDL_INIT_VIDEO))
    SDL_WarpMouseInWindow(window->sdl, x, y);
}

int OsInputGetClientRect(OsInputRect* rect) {
  YPARAMCHECK(rect, "rect");
  // Both edges must be nonzero for the cache to count; otherwise the size is asked from SDL, and 0
  // is returned when there is no window to ask.
  if (s_clientRect.right && s_clientRect.bottom) {
    *rect = s_clientRect;
    return 1;
  }
  OsWindow* window = OsGuiPeekMainWindow();
  if (!window || !window->sdl)
    return 0;
  int w = 0, h = 0;
  SDL_GetWindowSize(window->sdl, &w, &h);
  s_clientRect = {0, 0, w, h};
  *rect = s_clientRect;
  return 1;
}

uint32_t OsInputSaveNumLock() {
  s_savedNumLock = (SDL_GetModState() & KMOD_NUM) ? 1 : 0;
  return s_savedNumLock;
}

void OsInputRestoreNumLock() {}

// ---- key map and characters ------------------------------------------------------------------
int OsInputMapKey(uint32_t virtualKey, int32_t* keyCode) {
  // The range check must come first, as the table has 256 entries. *keyCode is written only on
  // success.
  if (virtualKey > 255 || s_keyMap.code[virtualKey] < 0)
    return 0;
  *keyCode = s_keyMap.code[virtualKey];
  return 1;
}

int OsInputMapMouseButton(uint32_t msg, uintptr_t wparam, int32_t* button) {
  switch (msg) {
    case OS_WM_LBUTTONDOWN: case OS_WM_LBUTTONUP: *button = OS_MOUSE_LEFT;   return 1;
    case OS_WM_MBUTTONDOWN: case OS_WM_MBUTTONUP: *button = OS_MOUSE_MIDDLE; return 1;
    case OS_WM_RBUTTONDOWN: case OS_WM_RBUTTONUP: *button = OS_MOUSE_RIGHT;  return 1;
    case OS_WM_XBUTTONDOWN: case OS_WM_XBUTTONUP:
      *button = ((wparam >> 16) & 0xFFFF) == 1 ? OS_MOUSE_X1 : OS_MOUSE_X2;
      return 1;
    default:
      return 0;
  }
}

uint32_t OsInputTranslateChar(uint32_t codePage, uint32_t ch) {
  // Only 0x80..0xFF differ between code pages, so the tables are indexed from 0x80 and this test
  // keeps the index in 0..127.
  if (ch < 0x80 || ch > 0xFF)
    return ch;
  switch (codePage) {
    case 1250: return kCodePage1250[ch - 0x80];
    case 1251: return kCodePage1251[ch - 0x80];
    case 1254: return kCodePage1254[ch - 0x80];
    case 874:  return kCodePage874[ch - 0x80];
    // Code page 1252 equals Unicode from 0xA0 up, so only 0x80..0x9F need the table: 0xE9 is
    // returned as it is.
    case 1252: return ch < 0xA0 ? kCodePage1252[ch - 0x80] : ch;
    default:   return ch;
  }
}
