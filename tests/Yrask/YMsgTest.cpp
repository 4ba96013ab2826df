#include "YMsg.h"

#include "YErr.h"
#include "YEvt.h"
#include "YThread.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uintptr_t WND_A = 0xA1;
constexpr uintptr_t WND_B = 0xB2;

// What the handlers saw, in call order.
struct Seen {
  char      tag;
  uintptr_t window;
  uint32_t  message;
  uintptr_t wparam;
  uint32_t  notifyCode;
};
std::vector<Seen> g_seen;

void Note(YMSGDATA* d, char tag) {
  g_seen.push_back({tag, d->window, d->message, d->wparam, d->notifyCode});
}

void KeyA(YMSGDATA* d)      { Note(d, 'a'); }
void KeyNoWindow(YMSGDATA* d) { Note(d, '0'); }
void AnyMsg(YMSGDATA* d)    { Note(d, 'm'); }
void Command(YMSGDATA* d)   { Note(d, 'c'); }
void SysCommand(YMSGDATA* d) { Note(d, 's'); }
void KeyUp(YMSGDATA* d)     { Note(d, 'u'); }
void Answering(YMSGDATA* d) {
  Note(d, 'r');
  d->handled = 1;
  d->result  = 42;
}
void Breaking(YMSGDATA* d) {
  Note(d, 'b');
  YMsgBreakHandlerChain(d);
}

std::string Tags() {
  std::string s;
  for (const Seen& e : g_seen)
    s += e.tag;
  return s;
}

class YMsgRegistry : public testing::Test {
protected:
  void SetUp() override { g_seen.clear(); }
  void TearDown() override {
    YMsgDestroy();
    YMsgSetWindowHooks(nullptr);
  }
  static std::string Send(uintptr_t window, uint32_t message, uintptr_t wparam = 0) {
    g_seen.clear();
    YMsgDispatch(window, message, wparam, 0, nullptr, nullptr);
    return Tags();
  }
};

TEST_F(YMsgRegistry, KeyHandlersSeeTheirWindowAndTheMainWindow) {
  EXPECT_EQ(1, YMsgRegisterKeyDownHandler(WND_A, 'W', KeyA));
  EXPECT_EQ(1, YMsgRegisterKeyDownHandler(0, 'W', KeyNoWindow));
  EXPECT_EQ("a", Send(WND_A, YMSG_KEYDOWN, 'W'));   // A is not the main window yet
  EXPECT_EQ("", Send(WND_B, YMSG_KEYDOWN, 'W'));
  EXPECT_EQ("", Send(WND_A, YMSG_KEYDOWN, 'X'));
  EXPECT_EQ("", Send(WND_A, YMSG_KEYUP, 'W'));

  YMsgSetMainWindow(WND_A);
  EXPECT_EQ(WND_A, YMsgGetMainWindow());
  EXPECT_EQ("a0", Send(WND_A, YMSG_KEYDOWN, 'W'));
  ASSERT_EQ(2u, g_seen.size());
  EXPECT_EQ(WND_A, g_seen[1].window);   // the record names the real window
  EXPECT_EQ("", Send(WND_B, YMSG_KEYDOWN, 'W'));
  YMsgSetMainWindow(WND_B);
  EXPECT_EQ("0", Send(WND_B, YMSG_KEYDOWN, 'W'));
}

TEST_F(YMsgRegistry, EachTypeTakesItsId) {
  YMsgRegisterMessageHandler(WND_A, YMSG_COMMAND, AnyMsg);
  YMsgRegisterCommandHandler(WND_A, 0x0123, Command);
  YMsgRegisterSysCommandHandler(WND_A, 0xF060, SysCommand);
  YMsgRegisterKeyUpHandler(WND_A, 'Q', KeyUp);
  // Command id from the low 16 bits, the notification code from the high 16 bits.
  EXPECT_EQ("mc", Send(WND_A, YMSG_COMMAND, 0x00050123));
  EXPECT_EQ(5u, g_seen[0].notifyCode);
  EXPECT_EQ(5u, g_seen[1].notifyCode);
  EXPECT_EQ("", Send(WND_A, YMSG_COMMAND + 1, 0x0123));
  EXPECT_EQ("s", Send(WND_A, YMSG_SYSCOMMAND, 0xF060));
  EXPECT_EQ(0u, g_seen[0].notifyCode);
  EXPECT_EQ("", Send(WND_A, YMSG_SYSCOMMAND, 0xF061));
  EXPECT_EQ("u", Send(WND_A, YMSG_KEYUP, 'Q'));
  EXPECT_EQ("", Send(WND_A, YMSG_KEYDOWN, 'Q'));
}

TEST_F(YMsgRegistry, AnswerBreakAndWindowProc) {
  YMsgRegisterMessageHandler(WND_A, 0x0400, Answering);
  int      handled = 0;
  intptr_t result  = 0;
  EXPECT_EQ(1, YMsgDispatch(WND_A, 0x0400, 0, 0, &handled, &result));
  EXPECT_EQ(1, handled);
  EXPECT_EQ(42, result);
  EXPECT_EQ(0, YMsgDispatch(WND_A, 0x0401, 0, 0, &handled, &result) - 1);
  EXPECT_EQ(0, handled);
  EXPECT_EQ(0, result);

  YMSGWNDPROC proc = YMsgGetWindowProc(0);
  ASSERT_EQ(&YMsgWindowProc, proc);
  EXPECT_EQ(42, proc(WND_A, 0x0400, 0, 0));
  EXPECT_EQ(0, proc(WND_A, 0x0401, 0, 0));

  YMsgRegisterMessageHandler(WND_A, 0x0400, Breaking);   // newer: runs first and stops the older
  EXPECT_EQ("b", Send(WND_A, 0x0400));
  EXPECT_EQ(0, proc(WND_A, 0x0400, 0, 0));
  EXPECT_EQ(1, YMsgUnregisterMessageHandler(WND_A, 0x0400, Breaking));
  EXPECT_EQ("r", Send(WND_A, 0x0400));
}

TEST_F(YMsgRegistry, FinalDestroyForgetsTheWindow) {
  YMsgRegisterKeyDownHandler(WND_A, 'W', KeyA);
  YMsgRegisterMessageHandler(WND_A, YMSG_NCDESTROY, AnyMsg);
  YMsgRegisterKeyDownHandler(0, 'W', KeyNoWindow);
  YMsgSetMainWindow(WND_A);
  YMSGRECT rect = {1, 2, 3, 4};
  YMsgSetClientRect(&rect);
  EXPECT_EQ("m", Send(WND_A, YMSG_NCDESTROY));   // the handlers still see the message itself
  EXPECT_EQ(0u, YMsgGetMainWindow());
  YMSGRECT got = {9, 9, 9, 9};
  EXPECT_EQ(0, YMsgGetClientRect(&got));
  EXPECT_EQ(0, got.left | got.top | got.right | got.bottom);
  EXPECT_EQ("", Send(WND_A, YMSG_KEYDOWN, 'W'));
  // Registering again starts from an empty set; handlers without a window stay.
  YMsgRegisterKeyDownHandler(WND_A, 'W', KeyUp);
  YMsgSetMainWindow(WND_A);
  EXPECT_EQ("u0", Send(WND_A, YMSG_KEYDOWN, 'W'));
}

TEST_F(YMsgRegistry, PushAndPopCoverAllTypes) {
  YMsgRegisterKeyDownHandler(WND_A, 'W', KeyA);
  YMsgRegisterCommandHandler(WND_A, 7, Command);
  YMsgPushHandlers(WND_A);
  YMsgRegisterKeyDownHandler(WND_A, 'W', Breaking);
  YMsgUnregisterCommandHandler(WND_A, 7, nullptr);
  YMsgRegisterKeyUpHandler(WND_A, 'W', KeyUp);
  EXPECT_EQ("b", Send(WND_A, YMSG_KEYDOWN, 'W'));
  EXPECT_EQ("", Send(WND_A, YMSG_COMMAND, 7));
  EXPECT_EQ("u", Send(WND_A, YMSG_KEYUP, 'W'));
  YMsgPopHandlers(WND_A);
  EXPECT_EQ("a", Send(WND_A, YMSG_KEYDOWN, 'W'));
  EXPECT_EQ("c", Send(WND_A, YMSG_COMMAND, 7));
  EXPECT_EQ("", Send(WND_A, YMSG_KEYUP, 'W'));   // it had nothing saved: the pair is gone
}

TEST_F(YMsgRegistry, DestroyForgetsEveryWindow) {
  YMsgRegisterKeyDownHandler(WND_A, 'W', KeyA);
  YMsgRegisterKeyDownHandler(WND_B, 'W', KeyA);
  YMsgRegisterKeyDownHandler(0, 'W', KeyNoWindow);
  YMsgSetMainWindow(WND_A);
  YMsgDestroy();
  EXPECT_EQ(0u, YMsgGetMainWindow());
  EXPECT_EQ("", Send(WND_A, YMSG_KEYDOWN, 'W'));
  EXPECT_EQ("", Send(WND_B, YMSG_KEYDOWN, 'W'));
  EXPECT_EQ("", Send(0, YMSG_KEYDOWN, 'W'));
}

// ---- client rectangle and dialog owner -------------------------------------------------------
int g_visible;
int IsVisible(uintptr_t window) { return g_visible && window == WND_A; }
int ClientRect(uintptr_t, YMSGRECT* r) {
  *r = {0, 0, 800, 600};
  return 1;
}

TEST_F(YMsgRegistry, ClientRectOverrideBeforeTheWindow) {
  YMSGRECT got;
  EXPECT_EQ(0, YMsgGetClientRect(&got));
  YMSGWINDOWHOOKS hooks = {IsVisible, ClientRect};
  YMsgSetWindowHooks(&hooks);
  EXPECT_EQ(0, YMsgGetClientRect(&got));   // no main window
  YMsgSetMainWindow(WND_A);
  EXPECT_EQ(1, YMsgGetClientRect(&got));
  EXPECT_EQ(800, got.right);
  EXPECT_EQ(600, got.bottom);
  YMSGRECT over = {0, 0, 0, 5};   // one nonzero value is an override
  YMsgSetClientRect(&over);
  EXPECT_EQ(1, YMsgGetClientRect(&got));
  EXPECT_EQ(5, got.bottom);
  EXPECT_EQ(0, got.right);
  over = {};
  YMsgSetClientRect(&over);
  EXPECT_EQ(1, YMsgGetClientRect(&got));
  EXPECT_EQ(800, got.right);
}

uintptr_t g_owner;
int       g_dialogs;
YERRANSWER OwnerDialog(const YERRDIALOG* d) {
  ++g_dialogs;
  g_owner = d->owner;
  return YERR_ANSWER_OK;   // keep running
}
int NoDebugger() { return 0; }

TEST_F(YMsgRegistry, DialogOwnerIsTheVisibleMainWindow) {
  TempDir dir;
  YErrSetProgramDirOverride(dir.Path().c_str());
  YErrSetNoLogs(1);
  YErrSetDialogHook(OwnerDialog);
  YErrSetDebuggerProbe(NoDebugger);
  struct Row {
    bool      hooks;
    uintptr_t main;
    int       visible;
    uintptr_t owner;
  } rows[] = {
    {false, 0, 1, 0},       // no main window: no owner
    {true, 0, 1, 0},
    {false, WND_A, 1, 0},   // nobody says it is shown
    {true, WND_A, 0, 0},    // hidden
    {true, WND_A, 1, WND_A},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "main " << row.main << " visible " << row.visible);
    YMSGWINDOWHOOKS hooks = {IsVisible, nullptr};
    YMsgSetWindowHooks(row.hooks ? &hooks : nullptr);
    YMsgSetMainWindow(row.main);
    g_visible = row.visible;
    g_dialogs = 0;
    g_owner   = 0xDEAD;
    EXPECT_EQ(row.owner, YMsgGetDialogOwner());
    EXPECT_EQ(1, YErrReportError(0x85100001, "owner.cpp", 1, "owner", 1, 3));
    EXPECT_EQ(1, g_dialogs);
    EXPECT_EQ(row.owner, g_owner);
  }
  YErrSetDialogHook(nullptr);
  YErrSetDebuggerProbe(nullptr);
  YErrSetNoLogs(0);
  YErrSetProgramDirOverride(nullptr);
}

// ---- queue and pump --------------------------------------------------------------------------
std::atomic<int> g_idleCalls;
int              g_idleLimit;
int Idle(int count) {
  EXPECT_EQ(g_idleCalls.load(), count);
  ++g_idleCalls;
  return count + 1 < g_idleLimit;
}

TEST_F(YMsgRegistry, PumpDispatchesUntilQuit) {
  YMsgRegisterMessageHandler(WND_A, 0x0400, AnyMsg);
  YMsgRegisterKeyDownHandler(WND_B, 'K', KeyA);
  YMsgPost(0, WND_A, 0x0400, 1, 0);
  YMsgPost(0, 0, 0x0400, 2, 0);   // no window: not dispatched
  YMsgPost(0, WND_B, YMSG_KEYDOWN, 'K', 0);
  YMsgPost(0, 0, YMSG_QUIT, 17, 0);
  YMsgPost(0, WND_A, 0x0400, 3, 0);   // after the quit: left for the next pump
  EXPECT_EQ(17, YMsgPump(nullptr, nullptr));
  EXPECT_EQ("ma", Tags());
  g_seen.clear();
  YMsgPost(0, 0, YMSG_QUIT, 0, 0);
  EXPECT_EQ(0, YMsgPump(nullptr, nullptr));
  ASSERT_EQ("m", Tags());
  EXPECT_EQ(3u, g_seen[0].wparam);
}

TEST_F(YMsgRegistry, IdleRunsOnlyWhileNothingIsQueued) {
  g_idleCalls = 0;
  g_idleLimit = 1000;
  YMsgPost(0, 0, YMSG_QUIT, 5, 0);
  EXPECT_EQ(5, YMsgPump(Idle, nullptr));
  EXPECT_EQ(0, g_idleCalls.load());

  // Three idle calls (0, 1, 2), the third returns 0: the pump waits for the posted quit.
  g_idleCalls   = 0;
  g_idleLimit   = 3;
  uint32_t self = YThreadGetCurrentId();
  std::atomic<bool> posted{false};
  std::thread poster([&] {
    while (g_idleCalls.load() < 3)
      std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    posted = true;
    YMsgPost(self, 0, YMSG_QUIT, 9, 0);
  });
  EXPECT_EQ(9, YMsgPump(Idle, nullptr));
  poster.join();
  EXPECT_TRUE(posted.load());
  EXPECT_EQ(3, g_idleCalls.load());
}

TEST_F(YMsgRegistry, QueuesArePerThread) {
  uint32_t pumpId = 0;
  std::atomic<bool> ready{false};
  std::atomic<int>  seenOnPump{0};
  int               exitCode = -1;
  std::thread pump([&] {
    pumpId = YThreadGetCurrentId();
    ready  = true;
    exitCode = YMsgPump(nullptr, nullptr);
    seenOnPump = (int)g_seen.size();
  });
  while (!ready.load())
    std::this_thread::yield();
  YMsgRegisterMessageHandler(WND_A, 0x0400, AnyMsg);
  YMsgPost(0, WND_A, 0x0400, 0, 0);   // own queue: the pump thread never sees it
  YMsgPost(pumpId, WND_A, 0x0400, 0, 0);
  YMsgPost(pumpId, 0, YMSG_QUIT, 4, 0);
  pump.join();
  EXPECT_EQ(4, exitCode);
  EXPECT_EQ(1, seenOnPump.load());
  YMsgPost(0, 0, YMSG_QUIT, 6, 0);
  EXPECT_EQ(6, YMsgPump(nullptr, nullptr));
  EXPECT_EQ(2u, g_seen.size());
}

TEST(YMsgDeathTest, BadArgumentsAreParameterErrors) {
  YErrSetNoLogs(1);   // the reports need no log files
  EXPECT_DEATH(YMsgRegisterKeyDownHandler(WND_A, 'W', nullptr), "handler");
  EXPECT_DEATH(YMsgGetWindowProc(1), "!id");
  EXPECT_DEATH(YMsgSetClientRect(nullptr), "rect");
  EXPECT_DEATH(YMsgGetClientRect(nullptr), "rect");
  YErrSetNoLogs(0);
}

}  // namespace
