/*
 * Checks how a system message turns into a script event. A test hook copies the event id, the
 * format and its arguments into one shared record, which the tests read after a message has gone
 * through the callback directly or through the message service. The fixture empties the record and
 * installs the hook before a test, then removes it afterwards.
 */
#include "Ui/GameUISysMessage.h"

#include "Services/SysMessage.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace {

struct Signal {
  uint32_t    eventId = 0;
  std::string format;
  std::string text;
  double      rgb[3] = {};
  int         count  = 0;
};
Signal s_signal;

void Hook(uint32_t eventId, const char* format, ...) {
  va_list args;
  va_start(args, format);
  s_signal.eventId = eventId;
  s_signal.format  = format;
  // The arguments come off in the order of "%s%f%f%f". The colours are read as doubles because a
  // float passed through an ellipsis is promoted.
  s_signal.text    = va_arg(args, const char*);
  for (double& c : s_signal.rgb)
    c = va_arg(args, double);
  ++s_signal.count;
  va_end(args);
}

class GameUISysMessage : public testing::Test {
protected:
  void SetUp() override {
    s_signal = Signal();
    GameUISetScriptEventHook(Hook);
  }
  void TearDown() override { GameUISetScriptEventHook(nullptr); }
};

}  // namespace

TEST_F(GameUISysMessage, BarsAreDoubled) {
  GameUISysMessageCallback("a|b", 0);
  EXPECT_EQ(s_signal.eventId, 214u);
  EXPECT_EQ(s_signal.format, "%s%f%f%f");
  EXPECT_EQ(s_signal.text, "a||b");
}

TEST_F(GameUISysMessage, TextIsCutAt510) {
  GameUISysMessageCallback(std::string(600, 'q').c_str(), 0);
  EXPECT_EQ(s_signal.text, std::string(510, 'q'));
  // A bar at the limit is left out rather than split from its double.
  GameUISysMessageCallback((std::string(509, 'q') + "|z").c_str(), 0);
  // Doubling the bar would need 511 characters, one over the limit, so the text ends after 509.
  EXPECT_EQ(s_signal.text, std::string(509, 'q'));
}

TEST_F(GameUISysMessage, ColourOfEachSeverity) {
  for (int32_t severity = 0; severity < SYSMSG_NUMTYPES; ++severity) {
    float r, g, b;
    SysMessageGetColor(severity, &r, &g, &b);
    GameUISysMessageCallback("c", severity);
    EXPECT_EQ((float)s_signal.rgb[0], r);
    EXPECT_EQ((float)s_signal.rgb[1], g);
    EXPECT_EQ((float)s_signal.rgb[2], b);
  }
}

TEST_F(GameUISysMessage, InstalledAsTheDisplayCallback) {
  SysMessageInitialize();
  SysMessageSetCallback(GameUISysMessageCallback);
  SysMessagePrintf(SYSMSG_ERROR, SYSMSG_UI, "%s", "x|y");
  SysMessageSetCallback(nullptr);
  SysMessageDestroy();
  EXPECT_EQ(s_signal.count, 1);
  EXPECT_EQ(s_signal.text, "x||y");
  EXPECT_NEAR(s_signal.rgb[1], 127 / 255.0, 1e-6);
}
