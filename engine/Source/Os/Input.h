// Input: the main window's message handler, which turns window messages into fixed-size input
// records, the 16-slot ring that holds them, and OsInputGet, which hands them to the event system
// one at a time and pumps the window system when the ring is empty. Also the mouse mode, cursor
// placement and the client rectangle (window coordinates, the units of the mouse), and the
// code-page translation of single-byte characters.
#pragma once

#include <cstdint>

struct OsWindow;

// ---- the message form ------------------------------------------------------------------------
// One window message. Coordinates packed into lparam are signed 16-bit halves (x low, y high).
struct OsWindowMessage {
  uint32_t          msg;
  uintptr_t         wparam;
  intptr_t          lparam;
};

typedef intptr_t (*OSWINDOWPROC)(OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);

// Messages the input handler acts on.
constexpr uint32_t OS_WM_SIZE               = 0x0005;   // lparam: width | height << 16
constexpr uint32_t OS_WM_ACTIVATE           = 0x0006;   // wparam low word: 0 deactivated
constexpr uint32_t OS_WM_CLOSE              = 0x0010;
constexpr uint32_t OS_WM_QUIT               = 0x0012;
constexpr uint32_t OS_WM_ACTIVATEAPP        = 0x001C;   // wparam: application active
constexpr uint32_t OS_WM_INPUTLANGCHANGE    = 0x0051;
constexpr uint32_t OS_WM_DISPLAYCHANGE      = 0x007E;
constexpr uint32_t OS_WM_KEYDOWN            = 0x0100;   // wparam: virtual key; lparam low word: repeat
constexpr uint32_t OS_WM_KEYUP              = 0x0101;
constexpr uint32_t OS_WM_CHAR               = 0x0102;   // wparam: Unicode code point
constexpr uint32_t OS_WM_SYSKEYDOWN         = 0x0104;   // key messages while Alt is held
constexpr uint32_t OS_WM_SYSKEYUP           = 0x0105;
constexpr uint32_t OS_WM_IME_STARTCOMPOSITION = 0x010D;
constexpr uint32_t OS_WM_IME_ENDCOMPOSITION = 0x010E;
constexpr uint32_t OS_WM_IME_COMPOSITION    = 0x010F;   // lparam: OS_GCS_* bits
constexpr uint32_t OS_WM_SYSCOMMAND         = 0x0112;   // wparam: OS_SC_*
constexpr uint32_t OS_WM_MOUSEMOVE          = 0x0200;   // lparam: position; in mouse mode 1 the relative motion
constexpr uint32_t OS_WM_LBUTTONDOWN        = 0x0201;
constexpr uint32_t OS_WM_LBUTTONUP          = 0x0202;
constexpr uint32_t OS_WM_RBUTTONDOWN        = 0x0204;
constexpr uint32_t OS_WM_RBUTTONUP          = 0x0205;
constexpr uint32_t OS_WM_MBUTTONDOWN        = 0x0207;
constexpr uint32_t OS_WM_MBUTTONUP          = 0x0208;
constexpr uint32_t OS_WM_MOUSEWHEEL         = 0x020A;   // wparam high word: signed delta; lparam: client position
constexpr uint32_t OS_WM_XBUTTONDOWN        = 0x020B;   // wparam high word: 1 or 2
constexpr uint32_t OS_WM_XBUTTONUP          = 0x020C;
constexpr uint32_t OS_WM_CAPTURECHANGED     = 0x0215;
constexpr uint32_t OS_WM_IME_SETCONTEXT     = 0x0281;
constexpr uint32_t OS_WM_IME_NOTIFY         = 0x0282;   // wparam: OS_IMN_*; lparam: candidate-list mask
constexpr uint32_t OS_WM_IME_CONTROL        = 0x0283;
constexpr uint32_t OS_WM_IME_COMPOSITIONFULL = 0x0284;
constexpr uint32_t OS_WM_IME_SELECT         = 0x0285;

// Messages the graphics device's window procedure answers itself, and the dialog layer's.
constexpr uint32_t OS_WM_CREATE             = 0x0001;
constexpr uint32_t OS_WM_DESTROY            = 0x0002;
constexpr uint32_t OS_WM_SETFOCUS           = 0x0007;
constexpr uint32_t OS_WM_KILLFOCUS          = 0x0008;
constexpr uint32_t OS_WM_PAINT              = 0x000F;
constexpr uint32_t OS_WM_ERASEBKGND         = 0x0014;
constexpr uint32_t OS_WM_COMMAND            = 0x0111;   // wparam: command id | source << 16 (1 accelerator)
constexpr uint32_t OS_WM_ENTERIDLE          = 0x0121;

// System commands (OS_WM_SYSCOMMAND).
constexpr uintptr_t OS_SC_CLOSE             = 0xF060;
constexpr uintptr_t OS_SC_KEYMENU           = 0xF100;
constexpr uintptr_t OS_SC_SCREENSAVE        = 0xF140;
constexpr uintptr_t OS_SC_MONITORPOWER      = 0xF170;

// Composition flags (OS_WM_IME_COMPOSITION) and input-method notifications (OS_WM_IME_NOTIFY).
constexpr intptr_t  OS_GCS_COMPSTR          = 0x0008;
constexpr intptr_t  OS_GCS_CURSORPOS        = 0x0080;
constexpr intptr_t  OS_GCS_RESULTSTR        = 0x0800;
constexpr uintptr_t OS_IMN_CHANGECANDIDATE  = 3;
constexpr uintptr_t OS_IMN_CLOSECANDIDATE   = 4;
constexpr uintptr_t OS_IMN_OPENCANDIDATE    = 5;
constexpr uintptr_t OS_IMN_SETCONVERSIONMODE = 6;
constexpr uintptr_t OS_IMN_SETOPENSTATUS    = 8;

// Virtual keys: the key identity of the key messages.
constexpr uint32_t OS_VK_BACK = 0x08,  OS_VK_TAB = 0x09,    OS_VK_CLEAR = 0x0C,  OS_VK_RETURN = 0x0D;
constexpr uint32_t OS_VK_SHIFT = 0x10, OS_VK_CONTROL = 0x11, OS_VK_MENU = 0x12,  OS_VK_PAUSE = 0x13;
constexpr uint32_t OS_VK_CAPITAL = 0x14, OS_VK_ESCAPE = 0x1B, OS_VK_SPACE = 0x20;
constexpr uint32_t OS_VK_PRIOR = 0x21, OS_VK_NEXT = 0x22,   OS_VK_END = 0x23,    OS_VK_HOME = 0x24;
constexpr uint32_t OS_VK_LEFT = 0x25,  OS_VK_UP = 0x26,     OS_VK_RIGHT = 0x27,  OS_VK_DOWN = 0x28;
constexpr uint32_t OS_VK_SNAPSHOT = 0x2C, OS_VK_INSERT = 0x2D, OS_VK_DELETE = 0x2E;
constexpr uint32_t OS_VK_LWIN = 0x5B,  OS_VK_RWIN = 0x5C,   OS_VK_APPS = 0x5D;
constexpr uint32_t OS_VK_NUMPAD0 = 0x60, OS_VK_MULTIPLY = 0x6A, OS_VK_ADD = 0x6B, OS_VK_SEPARATOR = 0x6C;
constexpr uint32_t OS_VK_SUBTRACT = 0x6D, OS_VK_DECIMAL = 0x6E, OS_VK_DIVIDE = 0x6F;
constexpr uint32_t OS_VK_F1 = 0x70,    OS_VK_F4 = 0x73,     OS_VK_F12 = 0x7B,    OS_VK_F13 = 0x7C, OS_VK_F24 = 0x87;
constexpr uint32_t OS_VK_NUMLOCK = 0x90, OS_VK_SCROLL = 0x91;
constexpr uint32_t OS_VK_OEM_1 = 0xBA, OS_VK_OEM_PLUS = 0xBB, OS_VK_OEM_COMMA = 0xBC, OS_VK_OEM_MINUS = 0xBD;
constexpr uint32_t OS_VK_OEM_PERIOD = 0xBE, OS_VK_OEM_2 = 0xBF, OS_VK_OEM_3 = 0xC0;
constexpr uint32_t OS_VK_OEM_4 = 0xDB, OS_VK_OEM_5 = 0xDC,  OS_VK_OEM_6 = 0xDD,  OS_VK_OEM_7 = 0xDE;

// ---- records -----------------------------------------------------------------------------------
// Record kinds: a, b, c as noted; d is the message time (OsGetTickCount clock).
enum OSINPUT {
  OS_INPUT_CAPTURE_CHANGED  = 0,    // 0, client x, client y
  OS_INPUT_CHAR             = 1,    // code point, repeat count
  OS_INPUT_STRING           = 2,    // never produced here
  OS_INPUT_IME              = 3,    // sub-kind, 0, value
  OS_INPUT_SIZE             = 4,    // width, height
  OS_INPUT_CLOSE            = 5,
  OS_INPUT_FOCUS            = 6,    // 1 activated, 0 deactivated
  OS_INPUT_KEY_DOWN         = 7,    // key code, repeat count
  OS_INPUT_KEY_UP           = 8,
  OS_INPUT_MOUSE_DOWN       = 9,    // button bit, client x, client y
  OS_INPUT_MOUSE_MOVE       = 10,   // 0, client x, client y
  OS_INPUT_MOUSE_WHEEL      = 11,   // delta (120 a notch), client x, client y
  OS_INPUT_MOUSE_MOVE_RELATIVE = 12,// 0, dx, dy
  OS_INPUT_MOUSE_UP         = 13,   // button bit, client x, client y
  OS_INPUT_QUIT             = 14,   // returned by OsInputGet, never queued
};

// Sub-kinds of OS_INPUT_IME.
enum OSINPUTIME {
  OS_IME_CONTEXT            = 0,
  OS_IME_START              = 1,
  OS_IME_COMPOSITION        = 2,    // value: 1 cursor moved, 2 string changed, 4 result ready
  OS_IME_CANDIDATE_OPEN     = 3,
  OS_IME_CANDIDATE_CHANGE   = 4,
  OS_IME_CANDIDATE_CLOSE    = 5,
  OS_IME_END                = 6,
};

// Key codes: 0 Shift, 1 Ctrl, 2 Alt, 32 space, digits and letters as ASCII, 256..281 backquote,
// keypad and punctuation, 512..530 editing, navigation and lock keys, 768..779 F1..F12.
constexpr int32_t  OS_KEY_SHIFT = 0, OS_KEY_CTRL = 1, OS_KEY_ALT = 2, OS_KEY_SPACE = 32;
constexpr int32_t  OS_KEY_NUMPAD0 = 257, OS_KEY_ENTER = 513, OS_KEY_END = 523, OS_KEY_PRINTSCREEN = 530;
constexpr int32_t  OS_KEY_F1 = 768, OS_KEY_F4 = 771;

// Mouse button bits.
constexpr int32_t  OS_MOUSE_LEFT = 1, OS_MOUSE_MIDDLE = 2, OS_MOUSE_RIGHT = 4, OS_MOUSE_X1 = 8, OS_MOUSE_X2 = 16;

constexpr uint32_t OS_MOUSE_MODES = 2;   // 0 absolute, 1 relative

struct OsInputRect {
  int32_t           left;
  int32_t           top;
  int32_t           right;
  int32_t           bottom;
};

// ---- the input queue ---------------------------------------------------------------------------
// True when a record (or the quit kind 14) was delivered; never blocks.
int       OsInputGet                (int32_t* kind, int32_t* a, int32_t* b, int32_t* c, int32_t* d);
intptr_t  OsWindowProc              (OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);
// The system's default processing: Alt+F4 becomes a close command; everything else returns 0.
intptr_t  OsDefWindowProc           (OsWindow* window, uint32_t msg, uintptr_t wparam, intptr_t lparam);
void      OsInputSetWindowProc      (OSWINDOWPROC windowproc);
void      OsInputPostResize         (int32_t width, int32_t height);
void      OsInputSetDisplayChangeResize(int flag);

// ---- mouse and window ------------------------------------------------------------------------
void      OsInputSetMouseMode       (uint32_t mode);
uint32_t  OsInputGetMouseMode       ();
void      OsInputGetMousePos        (int32_t* x, int32_t* y);
void      OsInputSetMousePos        (int32_t x, int32_t y);
int       OsInputGetClientRect      (OsInputRect* rect);
uint32_t  OsInputSaveNumLock        ();     // 1 when NumLock is on
void      OsInputRestoreNumLock     ();     // no synthetic key presses here

// ---- key map and characters ------------------------------------------------------------------
int       OsInputMapKey             (uint32_t virtualKey, int32_t* keyCode);   // false: no code
int       OsInputMapMouseButton     (uint32_t msg, uintptr_t wparam, int32_t* button);
// A single-byte character of a code page (1250, 1251, 1252, 1254, 874) as a code point; other
// code pages and bytes below 0x80 pass unchanged.
uint32_t  OsInputTranslateChar      (uint32_t codePage, uint32_t ch);
