// YMsg: window-message handlers registered per window and per message on the event handler
// registry, a window procedure that dispatches through it, a message pump with an idle callback,
// and the main window, which owns the error dialog.
//
// - Windows are opaque nonzero ids; 0 stands for the main window when registering.
// - Messages travel over the library's own per-thread queues (YMsgPost): the platform layer and
//   the tests post, YMsgPump takes them. Message numbers are the system's usual ones.
#pragma once

#include <cstdint>

// ---- messages the module knows ---------------------------------------------------------------
constexpr uint32_t YMSG_QUIT       = 0x0012;   // ends YMsgPump with its first parameter
constexpr uint32_t YMSG_NCDESTROY  = 0x0082;   // a window's final message: its handlers go
constexpr uint32_t YMSG_KEYDOWN    = 0x0100;
constexpr uint32_t YMSG_KEYUP      = 0x0101;
constexpr uint32_t YMSG_COMMAND    = 0x0111;
constexpr uint32_t YMSG_SYSCOMMAND = 0x0112;

// ---- event types on the registry (the window is the subject) ---------------------------------
constexpr uint32_t YMSG_TYPE_MESSAGE    = 0x594D5347;   // 'YMSG': every message, by number
constexpr uint32_t YMSG_TYPE_COMMAND    = 0x594D5348;   // 'YMSH': commands, by command id
constexpr uint32_t YMSG_TYPE_SYSCOMMAND = 0x594D5349;   // 'YMSI': system commands, by parameter
constexpr uint32_t YMSG_TYPE_KEYDOWN    = 0x594D534A;   // 'YMSJ': key down, by virtual key
constexpr uint32_t YMSG_TYPE_KEYUP      = 0x594D534B;   // 'YMSK': key up, by virtual key

// ---- types -----------------------------------------------------------------------------------
// What a handler receives; it sets handled and result to answer the message.
struct YMSGDATA {
  uintptr_t window;
  uint32_t  message;
  uintptr_t wparam;
  intptr_t  lparam;
  uint32_t  notifyCode;   // high 16 bits of wparam for commands, else 0
  int       handled;
  intptr_t  result;
};

struct YMSGRECT {
  int32_t left;
  int32_t top;
  int32_t right;
  int32_t bottom;
};

typedef void     (*YMSGHANDLER)(YMSGDATA* data);
typedef intptr_t (*YMSGWNDPROC)(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
// Called with 0, 1, 2, ... while no message waits; 0 stops the calls until the next message.
typedef int      (*YMSGIDLEFUNC)(int count);

// What the platform layer knows about its windows. Every member may be null.
struct YMSGWINDOWHOOKS {
  int (*isVisible)    (uintptr_t window);
  int (*getClientRect)(uintptr_t window, YMSGRECT* rect);   // nonzero when rect was filled
};

// ---- handlers --------------------------------------------------------------------------------
// window 0: the main window's messages. A null handler is a parameter error. Return 1.
int       YMsgRegisterMessageHandler     (uintptr_t window, uint32_t message, YMSGHANDLER handler);
int       YMsgRegisterCommandHandler     (uintptr_t window, uint32_t command, YMSGHANDLER handler);
int       YMsgRegisterSysCommandHandler  (uintptr_t window, uint32_t command, YMSGHANDLER handler);
int       YMsgRegisterKeyDownHandler     (uintptr_t window, uint32_t key, YMSGHANDLER handler);
int       YMsgRegisterKeyUpHandler       (uintptr_t window, uint32_t key, YMSGHANDLER handler);
// A null handler removes every handler of the id; nonzero when one was removed.
int       YMsgUnregisterMessageHandler   (uintptr_t window, uint32_t message, YMSGHANDLER handler);
int       YMsgUnregisterCommandHandler   (uintptr_t window, uint32_t command, YMSGHANDLER handler);
int       YMsgUnregisterSysCommandHandler(uintptr_t window, uint32_t command, YMSGHANDLER handler);
int       YMsgUnregisterKeyDownHandler   (uintptr_t window, uint32_t key, YMSGHANDLER handler);
int       YMsgUnregisterKeyUpHandler     (uintptr_t window, uint32_t key, YMSGHANDLER handler);
// Save and restore the window's handler sets of all five types.
void      YMsgPushHandlers               (uintptr_t window);
void      YMsgPopHandlers                (uintptr_t window);
// No older handler sees this message. Returns 1.
int       YMsgBreakHandlerChain          (YMSGDATA* data);

// ---- dispatch --------------------------------------------------------------------------------
// Runs the handlers of the message; handled and result may be null. Returns 1.
int       YMsgDispatch       (uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                              int* handled, intptr_t* result);
// The result of a handled message, otherwise the default answer (0).
intptr_t  YMsgWindowProc     (uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam);
YMSGWNDPROC YMsgGetWindowProc(uint32_t flags);   // flags must be 0 ("!id")

// ---- queue and pump --------------------------------------------------------------------------
// Queues a message for the thread (0: the calling thread); its queue is made on the first post
// and lives until YMsgDestroy. Returns 1.
int       YMsgPost           (uint32_t threadId, uintptr_t window, uint32_t message,
                              uintptr_t wparam, intptr_t lparam);
// Runs the calling thread's message loop until the quit message; returns its first parameter.
// Messages without a window are not dispatched.
int       YMsgPump           (YMSGIDLEFUNC idle, void* unused);

// ---- windows ---------------------------------------------------------------------------------
void      YMsgSetMainWindow  (uintptr_t window);
uintptr_t YMsgGetMainWindow  ();
void      YMsgSetClientRect  (const YMSGRECT* rect);   // all zero: no override
// The override when any value is nonzero, else the main window's client rectangle; 0 when
// neither is known (rect zeroed).
int       YMsgGetClientRect  (YMSGRECT* rect);
void      YMsgSetWindowHooks (const YMSGWINDOWHOOKS* hooks);   // null removes them
// Owner of the error dialog: the main window while the platform says it is visible, else 0.
// Takes no lock, so a report raised anywhere can ask.
uintptr_t YMsgGetDialogOwner ();
// Forgets the window: its handlers, and the main window and rectangle override if it is the one.
void      YMsgUnregisterWindow(uintptr_t window);

// ---- module life -----------------------------------------------------------------------------
void      YMsgDestroy        ();   // by YLibDestroy: forgets every window, empties the queues
