// The clipboard under SDL's dummy video driver, and without video.
#include "Os/OsClipboard.h"
#include "YErr.h"

#include <SDL.h>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string g_debugText;
void CaptureDebug(const char* text) { g_debugText = text; }

class OsClipboardTest : public ::testing::Test {
protected:
  // The driver name must be in the environment before video starts, since SDL reads it at that
  // point.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void TearDown() override {
    YDebugSetOutputHook(nullptr);
    // One test shuts video down itself; the check avoids a second, unmatched quit.
    if (SDL_WasInit(SDL_INIT_VIDEO))
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

TEST_F(OsClipboardTest, TextRoundTrips) {
  // Covers multi-byte text, a long text, and the empty string, which must come back as an empty
  // string and not as null.
  for (const std::string& text : {std::string("\xC3\xBC\xE2\x82\xAC"), std::string(), std::string("plain"),
                                  std::string(20000, 'q')}) {
    ASSERT_EQ(OsClipboardSetString(text.c_str()), 1);
    char* got = OsClipboardGetString();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::string(got), text);
    OsClipboardFreeString(got);
  }
  OsClipboardFreeString(nullptr);
}

TEST_F(OsClipboardTest, GetStringIntoCutsAtWholeCharactersAndTerminates) {
  ASSERT_EQ(OsClipboardSetString("\xC3\xBC\xE2\x82\xAC"), 1);   // 2 + 3 bytes
  // The terminator counts towards the size. Size 5 leaves 4 bytes for text: the first character
  // takes 2, and the second needs 3, so it is left out whole. Size 2 leaves 1 byte, too few even
  // for the first.
  struct Row {
    size_t      size;
    const char* expected;
  } rows[] = {{1, ""}, {2, ""}, {3, "\xC3\xBC"}, {5, "\xC3\xBC"}, {6, "\xC3\xBC\xE2\x82\xAC"}, {64, "\xC3\xBC\xE2\x82\xAC"}};
  for (const Row& row : rows) {
    char buffer[80];
    memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(OsClipboardGetStringInto(buffer, row.size), 1);
    EXPECT_STREQ(buffer, row.expected) << row.size;
    EXPECT_EQ(buffer[row.size], 'X') << row.size;   // nothing written past the size
  }
  char untouched = 'X';
  // With size 0 there is no room for a terminator either, so the call fails and writes nothing.
  EXPECT_EQ(OsClipboardGetStringInto(&untouched, 0), 0);
  EXPECT_EQ(untouched, 'X');
}

TEST_F(OsClipboardTest, WithoutVideoEveryCallFailsOnTheDebugOutput) {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  YDebugSetOutputHook(CaptureDebug);
  EXPECT_EQ(OsClipboardSetString("text"), 0);
  EXPECT_EQ(g_debugText.rfind("OsClipboard: SDL_SetClipboardText failed: ", 0), 0u) << g_debugText;
  g_debugText.clear();
  EXPECT_EQ(OsClipboardGetString(), nullptr);
  EXPECT_EQ(g_debugText.rfind("OsClipboard: SDL_GetClipboardText failed: ", 0), 0u) << g_debugText;
  // Leaves out the first letter so that either capitalisation matches.
  EXPECT_NE(g_debugText.find("ideo"), std::string::npos) << g_debugText;   // SDL's own text
  // Old content shows that a failed read still empties the buffer.
  char buffer[8] = "old";
  EXPECT_EQ(OsClipboardGetStringInto(buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

}  // namespace
