// The window-message registry: handlers live on the event registry under five types with the
// window as subject; this module keeps the list of windows that have handlers, the main window
// and the client-rectangle override, and runs the pump over the per-thread queues.
#include "YMsg.h"

#include "YErr.h"
#include "YEvt.h"
#include "YLock.h"
#include "YMsgInt.h"
#include "stpl.h"

#include <atomic>

namespace {

// ---- data ------------------------------------------------------------------------------------
struct WNDREC {
  // The link sits inside the record, so the list needs no separate node; records are made by
  // NewNode and removed by DeleteNode.
  TYLink<WNDREC> m_link;
  uintptr_t      window;
};

typedef TYList<WNDREC, &WNDREC::m_link> WNDLIST;
typedef TYLockGuard<YLazyCritSect>      LOCK;

// Push, pop and unregistering all loop over this table. A new handler type must be added here too,
// or its handlers would outlive their window.
const uint32_t s_types[] = {YMSG_TYPE_MESSAGE, YMSG_TYPE_COMMAND, YMSG_TYPE_SYSCOMMAND,
                            YMSG_TYPE_KEYDOWN, YMSG_TYPE_KEYUP};

YLazyCritSect s_lock;           // window list and rectangle override
WNDLIST*      s_windows;        // created on first use
YMSGRECT      s_clientRect;     // all zero: no override

// Read without the lock by the error reporter.
std::atomic<uintptr_t> s_mainWindow;
// Both hooks are loaded into a local before they are tested and called, so a concurrent
// YMsgSetWindowHooks(nullptr) cannot clear one between the test and the call.
std::atomic<int (*)(uintptr_t)>            s_isVisible;
std::atomic<int (*)(uintptr_t, YMSGRECT*)> s_getClientRect;

// The registry calls a handler with the data pointer of the dispatch, which here is always a
// YMSGDATA; the two pointer types are passed alike.
YEVTHANDLER EvtHandler(YMSGHANDLER handler) {
  // The step through void (*)() keeps GCC's -Wcast-function-type warning quiet, since it treats
  // that type as a match for every function type.
  return reinterpret_cast<YEVTHANDLER>(reinterpret_cast<void (*)()>(handler));
}

// ---- windows ---------------------------------------------------------------------------------
// Under the lock.
WNDREC* FindWindow(uintptr_t window) {
  if (!s_windows)
    return nullptr;
  for (WNDREC* rec = s_windows->Head(); rec; rec = s_windows->Next(rec))
    if (rec->window == window)
      return rec;
  return nullptr;
}

// Call under the lock. The search first keeps one record per window, which YMsgUnregisterWindow
// relies on because it deletes a single record. Window 0 gets a record as well, so YMsgDestroy
// also reaches the handlers registered without a window.
void AddWindow(uintptr_t window) {
  if (FindWindow(window))
    return;
  if (!s_windows)
    s_windows = new WNDLIST;
  s_windows->NewNode(STPL_LINK_BEFORE)->window = window;
}

bool IsZero(const YMSGRECT& r) { return !r.left && !r.top && !r.right && !r.bottom; }

// ---- registration ----------------------------------------------------------------------------
int Register(uint32_t type, uintptr_t window, uint32_t id, YMSGHANDLER handler) {
  YPARAMCHECK(handler, "handler");
  // The lock spans both steps, so YMsgUnregisterWindow or YMsgDestroy cannot run between recording
  // the window and registering its handler.
  LOCK lock(s_lock);
  AddWindow(window);
  return YEvtRegisterHandler(type, window, id, 0, EvtHandler(handler));
}

int Unregister(uint32_t type, uintptr_t window, uint32_t id, YMSGHANDLER handler) {
  LOCK lock(s_lock);
  AddWindow(window);
  // A null handler reaches the registry as null, leaving its meaning to YEvtUnregisterHandler.
  return YEvtUnregisterHandler(type, window, id, handler ? EvtHandler(handler) : nullptr);
}

// ---- dispatch --------------------------------------------------------------------------------
void DispatchTo(uintptr_t subject, YMSGDATA* data) {
  // Handlers of the raw message run before those of the specific key or command. Both passes share
  // one YMSGDATA, so what the first sets in handled and result is still there for the second.
  YEvtDispatch(YMSG_TYPE_MESSAGE, subject, data->message, data);
  uint32_t wparam = (uint32_t)data->wparam;
  switch (data->message) {
    case YMSG_KEYDOWN:    YEvtDispatch(YMSG_TYPE_KEYDOWN, subject, wparam, data);          break;
    case YMSG_KEYUP:      YEvtDispatch(YMSG_TYPE_KEYUP, subject, wparam, data);            break;
    // The command id is the low 16 bits of wparam; the high 16 are the notify code. A wparam of
    // 0x00010064 reaches the handlers of command 0x64 with notifyCode 1.
    case YMSG_COMMAND:    YEvtDispatch(YMSG_TYPE_COMMAND, subject, wparam & 0xFFFF, data); break;
    case YMSG_SYSCOMMAND: YEvtDispatch(YMSG_TYPE_SYSCOMMAND, subject, wparam, data);       break;
    default:                                                                               break;
  }
}

}  // namespace

// ---- handlers --------------------------------------------------------------------------------
int YMsgRegisterMessageHandler(uintptr_t window, uint32_t message, YMSGHANDLER handler) {
  return Register(YMSG_TYPE_MESSAGE, window, message, handler);
}
int YMsgRegisterCommandHandler(uintptr_t window, uint32_t command, YMSGHANDLER handler) {
  return Register(YMSG_TYPE_COMMAND, window, command, handler);
}
int YMsgRegisterSysCommandHandler(uintptr_t window, uint32_t command, YMSGHANDLER handler) {
  return Register(YMSG_TYPE_SYSCOMMAND, window, command, handler);
}
int YMsgRegisterKeyDownHandler(uintptr_t window, uint32_t key, YMSGHANDLER handler) {
  return Register(YMSG_TYPE_KEYDOWN, window, key, handler);
}
int YMsgRegisterKeyUpHandler(uintptr_t window, uint32_t key, YMSGHANDLER handler) {
  return Register(YMSG_TYPE_KEYUP, window, key, handler);
}

int YMsgUnregisterMessageHandler(uintptr_t window, uint32_t message, YMSGHANDLER handler) {
  return Unregister(YMSG_TYPE_MESSAGE, window, message, handler);
}
int YMsgUnregisterCommandHandler(uintptr_t window, uint32_t command, YMSGHANDLER handler) {
  return Unregister(YMSG_TYPE_COMMAND, window, command, handler);
}
int YMsgUnregisterSysCommandHandler(uintptr_t window, uint32_t command, YMSGHANDLER handler) {
  return Unregister(YMSG_TYPE_SYSCOMMAND, window, command, handler);
}
int YMsgUnregisterKeyDownHandler(uintptr_t window, uint32_t key, YMSGHANDLER handler) {
  return Unregister(YMSG_TYPE_KEYDOWN, window, key, handler);
}
int YMsgUnregisterKeyUpHandler(uintptr_t window, uint32_t key, YMSGHANDLER handler) {
  return Unregister(YMSG_TYPE_KEYUP, window, key, handler);
}

// The five types are pushed together and must be popped together, so each push needs one matching
// YMsgPopHandlers for the same window.
void YMsgPushHandlers(uintptr_t window) {
  for (uint32_t type : s_types)
    YEvtPushHandlers(type, window);
}

void YMsgPopHandlers(uintptr_t window) {
  for (uint32_t type : s_types)
    YEvtPopHandlers(type, window);
}

int YMsgBreakHandlerChain(YMSGDATA* data) { return YEvtBreakHandlerChain(data); }

// ---- dispatch --------------------------------------------------------------------------------
int YMsgDispatch(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam,
                 int* handled, intptr_t* result) {
  // Zeroed, so with no handler touching them handled and result come out as 0. No lock of this
  // module is held during the dispatch, which leaves handlers free to register or unregister.
  YMSGDATA data   = {};
  data.window     = window;
  data.message    = message;
  data.wparam     = wparam;
  data.lparam     = lparam;
  data.notifyCode = message == YMSG_COMMAND ? (uint32_t)((wparam >> 16) & 0xFFFF) : 0;
  DispatchTo(window, &data);
  // Read after the window's own handlers have run, so a main window set by one of them already
  // counts here. The nonzero test below keeps a message for window 0 from being dispatched twice
  // while no main window is set.
  uintptr_t main = s_mainWindow.load();
  // Handlers registered without a window see the main window's messages.
  if (window && window == main)
    DispatchTo(0, &data);
  // Comes after both passes, so the handlers still see YMSG_NCDESTROY before they are removed.
  if (window && message == YMSG_NCDESTROY)
    YMsgUnregisterWindow(window);
  if (handled)
    *handled = data.handled;
  if (result)
    *result = data.result;
  // Reports that the dispatch took place, not that a handler accepted the message; that is what
  // handled is for.
  return 1;
}

intptr_t YMsgWindowProc(uintptr_t window, uint32_t message, uintptr_t wparam, intptr_t lparam) {
  int      handled = 0;
  intptr_t result  = 0;
  YMsgDispatch(window, message, wparam, lparam, &handled, &result);
  // There is no system window procedure behind the queue: an unhandled message answers 0.
  return handled ? result : 0;
}

YMSGWNDPROC YMsgGetWindowProc(uint32_t flags) {
  // No flags are defined: anything but 0 fails the check.
  YPARAMCHECK(!flags, "!id");
  return YMsgWindowProc;
}

// ---- queue and pump --------------------------------------------------------------------------
int YMsgPost(uint32_t threadId, uintptr_t window, uint32_t message, uintptr_t wparam,
             intptr_t lparam) {
  YMsgQueuePost(threadId, {window, message, wparam, lparam});
  return 1;
}

// Runs until YMSG_QUIT arrives for the calling thread and returns that message's wparam as the
// exit code. Messages with window 0 are taken from the queue and dropped, apart from the quit
// message.
int YMsgPump(YMSGIDLEFUNC idle, void*) {
  for (;;) {
    // Idle work runs only while the queue is empty and the callback asks for more. The count
    // restarts at 0 for every message: a callback answering 1, 1, 0 is called with 0, 1 and 2,
    // then the thread blocks in YMsgQueueGet. Without a callback it blocks at once.
    for (int count = 0; idle && !YMsgQueuePeek() && idle(count); ++count) {
    }
    YMSGQUEUED msg;
    YMsgQueueGet(&msg);
    if (msg.message == YMSG_QUIT)
      return (int)msg.wparam;
    // Character messages come from the platform layer itself: there is nothing to translate.
    if (msg.window)
      YMsgWindowProc(msg.window, msg.message, msg.wparam, msg.lparam);
  }
}

// ---- windows ---------------------------------------------------------------------------------
void YMsgSetMainWindow(uintptr_t window) { s_mainWindow = window; }

uintptr_t YMsgGetMainWindow() { return s_mainWindow.load(); }

// An all-zero rectangle removes the override, because that is how YMsgGetClientRect recognises
// that none is set.
void YMsgSetClientRect(const YMSGRECT* rect) {
  YPARAMCHECK(rect, "rect");
  LOCK lock(s_lock);
  s_clientRect = *rect;
}

int YMsgGetClientRect(YMSGRECT* rect) {
  YPARAMCHECK(rect, "rect");
  {
    // The inner scope releases the lock before the platform hook is called, so the hook may call
    // back into this module without holding up other threads.
    LOCK lock(s_lock);
    if (!IsZero(s_clientRect)) {
      *rect = s_clientRect;
      return 1;
    }
  }
  *rect                = {};
  // The hook starts from a zeroed rectangle, and it is zeroed again on failure in case the hook
  // wrote part of it. A result of 0 therefore always comes with an empty rectangle.
  uintptr_t main       = s_mainWindow.load();
  auto      clientRect = s_getClientRect.load();
  if (!main || !clientRect || !clientRect(main, rect)) {
    *rect = {};
    return 0;
  }
  return 1;
}

// Null removes both hooks. The two stores are separate, so another thread may briefly see one new
// hook beside one old one.
void YMsgSetWindowHooks(const YMSGWINDOWHOOKS* hooks) {
  s_isVisible     = hooks ? hooks->isVisible : nullptr;
  s_getClientRect = hooks ? hooks->getClientRect : nullptr;
}

// Gives 0, meaning no owner, unless a main window is set, a visibility hook is installed and the
// hook calls the window visible.
uintptr_t YMsgGetDialogOwner() {
  uintptr_t main      = s_mainWindow.load();
  auto      isVisible = s_isVisible.load();
  return main && isVisible && isVisible(main) ? main : 0;
}

void YMsgUnregisterWindow(uintptr_t window) {
  LOCK lock(s_lock);
  // The exchange overwrites its expected value on failure, so it works on a copy and window stays
  // intact for the loop below. It clears the main window, and with it the override, only if this
  // is the main window; the nonzero test stops window 0 from matching an unset one.
  uintptr_t main = window;
  if (window && s_mainWindow.compare_exchange_strong(main, 0))
    s_clientRect = {};
  for (uint32_t type : s_types)
    YEvtUnregisterAll(type, window);
  // A window that never had handlers has no record, which is fine.
  if (WNDREC* rec = FindWindow(window))
    s_windows->DeleteNode(rec);
}

// ---- module life -----------------------------------------------------------------------------
void YMsgDestroy() {
  {
    LOCK lock(s_lock);
    s_mainWindow = 0;
    s_clientRect = {};
    if (s_windows) {
      // Handlers are removed through the window records, so the list must be cleared only after
      // this loop.
      for (WNDREC* rec = s_windows->Head(); rec; rec = s_windows->Next(rec))
        for (uint32_t type : s_types)
          YEvtUnregisterAll(type, rec->window);
      s_windows->Clear();
      delete s_windows;
      // Null again, so a later registration can create a fresh list.
      s_windows = nullptr;
    }
  }
  // Runs outside the lock and frees the queues of all threads, so every pump must have ended by
  // now.
  YMsgQueueDestroy();
}
