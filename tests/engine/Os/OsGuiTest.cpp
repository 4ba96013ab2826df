// Window helpers on SDL's dummy video driver.
#include "OsWindowFixture.h"

#include "Os/OsGuiDialog.h"

#include <string>

namespace {

using OsGuiTest = OsWindowTest;

// A hook is a plain function pointer and carries no state of its own, so a test passes the answer
// in, and reads the arguments back, through these variables.
int s_hookAnswer;
int s_hookKind;
std::string s_hookText, s_hookCaption;

// Both strings are assigned to std::string, so neither may be null; the box has to replace a null
// caption before it calls the hook.
int Hook(int kind, const char* text, const char* caption) {
  s_hookKind = kind;
  s_hookText = text;
  s_hookCaption = caption;
  return s_hookAnswer;
}

TEST(OsGuiWindows, SelectorsAndRegistration) {
  EXPECT_EQ(OsGuiGetWindow(5), nullptr);
  EXPECT_EQ(OsGuiGetWindow(-1), nullptr);
  // This is TEST, not TEST_F, so no fixture has made a device window and selector 0 has nothing to
  // return.
  EXPECT_DEATH(OsGuiGetWindow(0), "s_GxDevWindow");
}

TEST_F(OsGuiTest, MainWindowIsTheDeviceWindow) {
  EXPECT_EQ(OsGuiGetWindow(0), m_window);
  EXPECT_NE(OsGuiGetNativeWindow(OsGuiGetWindow(0)), nullptr);
  OsGuiRect rect;
  ASSERT_TRUE(OsGuiGetWindowRect(m_window, 1, &rect));
  EXPECT_EQ(rect.bottom - rect.top, 768);
  EXPECT_EQ(rect.right - rect.left, 1024);
  OsInputRect client;
  ASSERT_TRUE(OsInputGetClientRect(&client));
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  OsGuiSetWindowText(m_window, "Qorvandel test");
  EXPECT_STREQ(SDL_GetWindowTitle((SDL_Window*)OsGuiGetNativeWindow(m_window)), "Qorvandel test");
  EXPECT_TRUE(OsGuiSetWindowIcon(m_window, "IDI_ICON1"));
}

TEST_F(OsGuiTest, NormalRectangleIsKeptWhileMaximised) {
  // The fields run top, left, bottom, right: 410 - 10 gives the height 400 and 620 - 20 the width
  // 600.
  OsGuiRect normal = {10, 20, 410, 620};
  ASSERT_TRUE(OsGuiSetNormalRect(m_window, &normal));
  OsGuiRect got;
  ASSERT_TRUE(OsGuiGetNormalRect(m_window, &got));
  EXPECT_EQ(got.bottom - got.top, 400);
  EXPECT_EQ(got.right - got.left, 600);
}

TEST(OsGuiMessageBoxes, HookedAnswersMapToZeroOneTwo) {
  OsGuiSetMessageBoxHook(Hook);
  struct Row { int kind, button, expect; };
  // Yes and OK give 0, No gives 1, and Cancel or a box closed without a button gives 2.
  const Row rows[] = {{OSGUI_MB_YESNOCANCEL, OSGUI_BUTTON_CANCEL, 2}, {OSGUI_MB_YESNO, OSGUI_BUTTON_NO, 1},
                      {OSGUI_MB_YESNO, OSGUI_BUTTON_YES, 0},         {OSGUI_MB_OK, OSGUI_BUTTON_OK, 0},
                      {OSGUI_MB_OKCANCEL, OSGUI_BUTTON_CLOSED, 2}};
  for (const Row& r : rows) {
    s_hookAnswer = r.button;
    EXPECT_EQ(OsGuiMessageBox(nullptr, r.kind, "text", nullptr), r.expect);
    EXPECT_EQ(s_hookKind, r.kind);
    EXPECT_EQ(s_hookCaption, "");
  }
  // The hook outlives the test. Left in place, it would answer the next test's box, and nothing
  // would reach stderr.
  OsGuiSetMessageBoxHook(nullptr);
}

TEST(OsGuiMessageBoxes, HeadlessBoxWritesTheTextAndAnswersTwo) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  testing::internal::CaptureStderr();
  // Nobody can press a button here, so the answer is the one Cancel gives, 2, and not the 0 that
  // would mean Yes.
  int answer = OsGuiMessageBox(nullptr, OSGUI_MB_YESNO, "Disk is full", "Qorvandel");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, 2);
  EXPECT_NE(err.find("Disk is full"), std::string::npos);
  EXPECT_NE(err.find("Qorvandel"), std::string::npos);
}

TEST_F(OsGuiTest, ModifierKeys) {
  SDL_SetModState(KMOD_RSHIFT);
  EXPECT_FALSE(OsGuiIsModifierKeyDown(0));
  EXPECT_TRUE(OsGuiIsModifierKeyDown(1));
  EXPECT_FALSE(OsGuiIsModifierKeyDown(2));
  // One modifier from the left and one from the right: either side of the keyboard counts.
  SDL_SetModState((SDL_Keymod)(KMOD_LCTRL | KMOD_RALT));
  EXPECT_TRUE(OsGuiIsModifierKeyDown(0));
  EXPECT_TRUE(OsGuiIsModifierKeyDown(2));
  EXPECT_DEATH(OsGuiIsModifierKeyDown(3), "inKey >= 0 && inKey < OSGUI_NUM_MOD_KEYS");
}

TEST_F(OsGuiTest, ColoursAndCursors) {
  EXPECT_EQ(OsGuiGetSystemColor(0), 0xFFF0F0F0u);
  EXPECT_EQ(OsGuiGetSystemColor(1), 0xFFFFFFFFu);
  EXPECT_EQ(OsGuiGetSystemColor(2), 0u);
  for (int i = 0; i < OSGUI_NUM_CURSORS; ++i)
    OsGuiSetCursor(i);
  EXPECT_DEATH(OsGuiLoadCursor(4), "inCursor >= 0 && inCursor < OSGUI_NUM_CURSORS");
  // x starts at -1 so that the check below fails if the call leaves it unwritten. Either pointer
  // may be null.
  int32_t x = -1, y = -1;
  OsGuiGetCursorPos(&x, nullptr);
  OsGuiGetCursorPos(nullptr, &y);
  EXPECT_GE(x, 0);
}

uint32_t s_menu, s_item, s_calls;

TEST_F(OsGuiTest, PostedCommandReachesSlotZeroOnlyWhileTheToolkitIsUp) {
  s_calls = 0;
  OsGuiSetCallback(0, [](uint32_t menu, uint32_t item, OsWindow*) { s_menu = menu; s_item = item; ++s_calls; }, nullptr);
  // Posted before OsGuiInitialize, this command is dropped, not queued: the count at the end is 2,
  // not 3.
  OsGuiPostCommand(3, 7);
  Drain();
  EXPECT_EQ(s_calls, 0u);

  OsGuiInitialize();
  OsGuiPostCommand(3, 7);
  OsGuiPostCommand(0, 1);
  Drain();
  OsGuiShutdown();
  // The callback is removed before the assertions, because a failed ASSERT leaves the test at
  // once.
  OsGuiSetCallback(0, nullptr, nullptr);
  ASSERT_EQ(s_calls, 2u);
  EXPECT_EQ(s_menu, 0u);
  EXPECT_EQ(s_item, 1u);
}

}  // namespace
