// EvtApi: the event system. Work runs in event contexts: a context owns one handler list per
// event id, a message queue, timers and keyboard and mouse state. The scheduler runs each
// context's turn on one of its threads; a turn dispatches INITIALIZE (first turn only), due
// timers, window input (interactive contexts), POLL, queued messages, IDLE and PAINT
// (interactive contexts). Operations without a handle act on the calling thread's current
// context and do nothing (returning 0) when there is none or the handle is unknown.
#pragma once

#include <cstddef>
#include <cstdint>

namespace NQuillan { class CRect; }

// ---- event ids -------------------------------------------------------------------------------
enum EVENTID : uint32_t {
  EVENT_ID_CHAR                = 1,
  EVENT_ID_FOCUS               = 2,
  EVENT_ID_CLOSE               = 3,
  EVENT_ID_DESTROY             = 4,
  EVENT_ID_IDLE                = 5,
  EVENT_ID_POLL                = 6,
  EVENT_ID_INITIALIZE          = 7,
  EVENT_ID_KEYDOWN             = 8,
  EVENT_ID_KEYUP               = 9,
  EVENT_ID_KEYREPEAT           = 10,
  EVENT_ID_MOUSEDOWN           = 11,
  EVENT_ID_MOUSEMOVE           = 12,
  EVENT_ID_MOUSEMOVE_RELATIVE  = 13,
  EVENT_ID_MOUSEUP             = 14,
  EVENT_ID_MOUSEMODE_CHANGED   = 15,
  EVENT_ID_MOUSEWHEEL          = 16,
  EVENT_ID_PAINT               = 17,
  EVENT_ID_NET_FIRST           = 18,   // 18 to 21: posted by the network subsystems
  EVENT_ID_NET_LAST            = 21,
  EVENT_ID_IME                 = 27,
  EVENT_ID_SIZE                = 28,
  EVENTIDS                     = 29
};

// ---- constants -------------------------------------------------------------------------------
constexpr uint32_t EVENT_MODIFIER_SHIFT   = 1;
constexpr uint32_t EVENT_MODIFIER_CTRL    = 2;
constexpr uint32_t EVENT_MODIFIER_ALT     = 4;

constexpr uint32_t EVENT_MOUSE_LEFT       = 1;
constexpr uint32_t EVENT_MOUSE_MIDDLE     = 2;
constexpr uint32_t EVENT_MOUSE_RIGHT      = 4;
constexpr uint32_t EVENT_MOUSE_X1         = 8;
constexpr uint32_t EVENT_MOUSE_X2         = 16;

constexpr uint32_t MOUSE_MODE_NORMAL      = 0;
constexpr uint32_t MOUSE_MODE_RELATIVE    = 1;
constexpr uint32_t MOUSE_MODES            = 2;

constexpr uint32_t EVENT_MOUSEFLAG_RELEASEALL = 1;   // release synthesised by a capture loss
constexpr uint32_t EVENT_MOUSEFLAG_RELATIVE   = 2;   // mouse mode 1

constexpr uint32_t EVENT_CONTEXT_DEBUG_CALLRECORD = 1;   // keep a crash-report call record
constexpr uint32_t EVENT_CONTEXT_DEBUG_WATCHDOG   = 2;   // run the freeze watchdog

constexpr uint32_t EVENT_CLOSEQUERY_CLOSE = 5;   // the window's close request
constexpr uint32_t EVENT_CLOSEQUERY_QUIT  = 14;  // the quit message

// Input record kinds handed over by the window layer.
enum EVTINPUTKIND : uint32_t {
  EVT_INPUT_CAPTURELOST   = 0,
  EVT_INPUT_CHAR          = 1,
  EVT_INPUT_CHARS         = 2,
  EVT_INPUT_IME           = 3,
  EVT_INPUT_SIZE          = 4,
  EVT_INPUT_CLOSE         = 5,
  EVT_INPUT_FOCUS         = 6,
  EVT_INPUT_KEYDOWN       = 7,
  EVT_INPUT_KEYUP         = 8,
  EVT_INPUT_MOUSEDOWN     = 9,
  EVT_INPUT_MOUSEMOVE     = 10,
  EVT_INPUT_MOUSEWHEEL    = 11,
  EVT_INPUT_MOUSERELATIVE = 12,
  EVT_INPUT_MOUSEUP       = 13,
  EVT_INPUT_QUIT          = 14,
  EVT_INPUT_KINDS         = 15
};

// ---- payload records (valid only for the duration of the handler call) ------------------------
struct EvtCharData {
  uint32_t ch;            // one UTF-16 code unit
  uint32_t modifiers;
  uint32_t repeat;
};

struct EvtFocusData {
  uint32_t active;
};

struct EvtIdleData {
  float    seconds;       // since the previous idle; for timers the timer's interval
  uint32_t now;           // tick at which the idle or the timer pass began
};

struct EvtKeyData {
  uint32_t key;
  uint32_t modifiers;     // as they are after this event
  uint32_t repeat;
  uint32_t time;
};

struct EvtMouseData {
  uint32_t mode;
  uint32_t button;        // the button that changed, 0 for moves and the wheel
  uint32_t buttons;       // all buttons held after this event
  uint32_t modifiers;
  uint32_t flags;         // EVENT_MOUSEFLAG_*
  float    x;             // 0 left .. 1 right; the motion in pixels for relative moves
  float    y;             // 0 bottom .. 1 top
  int32_t  wheelDelta;    // EVENT_ID_MOUSEWHEEL only
  uint32_t time;
};

struct EvtImeData {
  uint32_t kind;
  uint32_t value1;
  uint32_t value2;
  uint32_t codePage;
};

struct EvtSizeData {
  uint32_t width;
  uint32_t height;
};

// ---- types -----------------------------------------------------------------------------------
typedef uint32_t HEVENTCONTEXT;          // nonzero; 0 stands for the current context

// Nonzero lets a dispatch go on to the next handler, 0 ends it.
typedef int  (*EvtHandlerFunc)       (const void* data, void* param);
typedef void (*EvtTimerFunc)         (const EvtIdleData* data, void* param);
typedef void (*EvtGuidTimerFunc)     (const EvtIdleData* data, void* param, uint64_t guid);
typedef void (*EvtScannerCallback)   (uint32_t id, const void* data, void* param);
// 0 vetoes the close or quit request of the given kind (EVENT_CLOSEQUERY_*).
typedef int  (*EvtCloseQueryCallback)(void* param, uint32_t kind);

// ---- start and stop --------------------------------------------------------------------------
void          EventInitialize            (uint32_t threadCount, int netPump);
void          EventDestroy               ();
int           EventDoMessageLoop         ();
void          EventRequestShutdown       ();
// Charges activities on the processor's tick counter, the clock EventInitialize installs: for a
// program that runs the client's code without starting the event system (the benchmarks).
void          EventInstallActivityClock  ();

// A loop driven by its caller, one pass per step, on the thread of EventInitialize.
void          EvtSchedLoopBegin          ();
void          EvtSchedLoopStep           ();
void          EvtSchedLoopEnd            ();

// ---- contexts --------------------------------------------------------------------------------
HEVENTCONTEXT EventCreateContextEx       (int interactive, EvtHandlerFunc initializeHandler,
                                          EvtHandlerFunc destroyHandler, uint32_t idleTime,
                                          uint32_t debugFlags);
HEVENTCONTEXT EventCreateContext         (int interactive, EvtHandlerFunc initializeHandler,
                                          EvtHandlerFunc destroyHandler);
int           EventIsContextInteractive  ();
HEVENTCONTEXT EventGetCurrentContext     ();
void          EventSetIdleTime           (uint32_t idleTime, HEVENTCONTEXT context);
uint32_t      EventGetIdleTime           (HEVENTCONTEXT context);
void          EventCloseContext          (HEVENTCONTEXT context);
void          EventCloseCurrentContext   ();
void          EventSetCloseQueryCallback (EvtCloseQueryCallback callback, void* param);

// ---- handlers --------------------------------------------------------------------------------
constexpr uint32_t EVENT_UNREGISTER_ID      = 1;
constexpr uint32_t EVENT_UNREGISTER_HANDLER = 2;
constexpr uint32_t EVENT_UNREGISTER_PARAM   = 4;

void          EventRegisterEx            (uint32_t id, EvtHandlerFunc handler, void* param, float priority);
void          EventRegister              (uint32_t id, EvtHandlerFunc handler);
void          EventUnregisterEx          (uint32_t id, EvtHandlerFunc handler, void* param, uint32_t flags);
void          EventUnregister            (uint32_t id, EvtHandlerFunc handler);

// ---- messages --------------------------------------------------------------------------------
int           EventPostMessage           (HEVENTCONTEXT context, uint32_t id, const void* data, size_t bytes);
int           EventScanMessages          (EvtScannerCallback scanner, void* param);
int           EvtIsMessagePending        (HEVENTCONTEXT context);
int           EvtProcessOneMessage       (HEVENTCONTEXT context);

// ---- keyboard and mouse ----------------------------------------------------------------------
int           EventIsKeyDown             (uint32_t key);
int           EventIsMouseButtonDown     (uint32_t mask);
void          EventSetMouseMode          (uint32_t mode, uint32_t buttonMask);
void          EventGetMousePosition      (float* x, float* y);
void          EventSetMousePosition      (float x, float y);
void          EventSetMouseClipRect      (const NQuillan::CRect* rect);
int           EventPumpInput             (HEVENTCONTEXT context);

// ---- timers ----------------------------------------------------------------------------------
uint32_t      EventSetTimer              (uint32_t delayMs, EvtTimerFunc callback, void* param);
uint32_t      EventSetGuidTimer          (uint32_t delayMs, EvtGuidTimerFunc callback, uint32_t guidLow,
                                          uint32_t guidHigh, void* param);
uint32_t      EventSetTimerSeconds       (EvtTimerFunc callback, void* param, float seconds);
uint32_t      EventSetGuidTimerSeconds   (EvtGuidTimerFunc callback, void* param, float seconds,
                                          uint32_t guidLow, uint32_t guidHigh);
uint32_t      EventSetTimerAt            (uint32_t dueTick, EvtTimerFunc callback, void* param);
uint32_t      EventSetGuidTimerAt        (uint32_t dueTick, EvtGuidTimerFunc callback, uint32_t guidLow,
                                          uint32_t guidHigh, void* param);
// callback is the plain or the GUID callback the timer was set with; name is for the error.
void          EventKillTimer             (uint32_t timerId, const void* callback, const char* name);
float         EventGetTimerRemaining     (uint32_t timerId);

// ---- platform seams --------------------------------------------------------------------------
// Where the event system takes the time and how it sleeps. Tests install a fake clock. With
// sleep set, a scheduler thread that is not woken calls sleep(ms) instead of waiting on its wake
// event (ms 0xFFFFFFFF: no limit) and then counts the wait as run out. Null restores the
// system's clock (CLOCK_MONOTONIC milliseconds) and the real wait.
struct EVTTIMESOURCE {
  uint32_t (*getTickCount)();
  void     (*sleep)(uint32_t ms);
};
void          EvtSetTimeSource           (const EVTTIMESOURCE* source);
uint32_t      EvtGetTickCount            ();

// The window layer's input services. Null restores the default, the platform layer's window
// input (OsInputGet and its cursor and client-rectangle calls); tests install fakes.
struct EVTCLIENTRECT {
  int32_t left, top, right, bottom;
};
struct EVTINPUTSOURCE {
  // 1 and the next record, 0 when none is pending.
  int      (*inputGet)(uint32_t* kind, uint32_t* a, uint32_t* b, uint32_t* c, uint32_t* d);
  void     (*getCursorPos)(int32_t* x, int32_t* y);          // client pixels
  void     (*setCursorPos)(int32_t x, int32_t y);
  void     (*getClientRect)(EVTCLIENTRECT* rect);
  void     (*setRelativeMode)(int relative);
  int      (*getNumLock)();
  uint32_t (*getAnsiCodePage)();
};
void          EvtSetInputSource          (const EVTINPUTSOURCE* source);
