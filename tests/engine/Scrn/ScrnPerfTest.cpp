// The performance overlay: samples from the activities, the held and decaying peaks, averages
// after a reset, the eleven lines, display and send modes.
#include "Scrn/ScrnPerf.h"

#include "Base/Activity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Stands still unless SetUp, Run or a test changes it, so every measured time is exact.
uint64_t s_ticks;
uint64_t FakeTicks() { return s_ticks; }
double   FakeRate() { return 0.001; }   // one tick per millisecond

// The activity module and the overlay keep state between calls, so each test first installs the
// fake clock and then resets both.
class ScrnPerfTest : public ::testing::Test {
protected:
  void SetUp() override {
    s_ticks = 1000;
    ActivitySetTickSource(FakeTicks, FakeRate);
    ActivityReset();
    ScrnPerfOverlayReset();
  }
  void TearDown() override {
    ScrnPerfOverlayReset();
    ActivitySetTickSource(nullptr, nullptr);
  }
  // A sample with one category's value, the others 0.
  static void Frame(uint32_t category, float value) {
    float sample[SCRN_PERF_CATEGORIES] = {};
    sample[category] = value;
    ScrnPerfUpdate(sample);
  }
  // Runs an activity for the given milliseconds.
  static void Run(uint32_t activity, uint64_t ms) {
    // The clock moves between push and pop, which charges exactly ms to the activity and counts
    // one call.
    ActivityPush(activity);
    s_ticks += ms;
    ActivityPop(activity);
  }
};

TEST_F(ScrnPerfTest, APeakIsHeldFor64FramesThenDecays) {
  Frame(9, 10.0f);
  EXPECT_EQ(ScrnPerfCategory(9).peak, 10.0f);
  EXPECT_EQ(ScrnPerfCategory(9).hold, 64u);
  struct Row {
    uint32_t frame;   // frames after the one that set the peak
    double   peak;
  } rows[] = {{1, 10.0}, {63, 10.0}, {64, 10.0}, {65, 9.0}, {66, 8.1}, {69, 10.0 * std::pow(0.9, 5)}};
  // Runs on from row to row, so the rows must be in ascending order.
  uint32_t frame = 0;
  for (const Row& row : rows) {
    for (; frame < row.frame; ++frame)
      Frame(9, 0.0f);
    EXPECT_NEAR(ScrnPerfCategory(9).peak, row.peak, 1e-5) << "frame " << row.frame;
  }
  EXPECT_EQ(ScrnPerfCategory(9).hold, 0u);
  Frame(9, 3.0f);   // below the decayed peak: decays towards the value
  // After five decays the peak is 5.9049, so this frame gives 0.1 * 3 + 0.9 * 5.9049 = 5.61441,
  // which the 7.0 below exceeds.
  EXPECT_NEAR(ScrnPerfCategory(9).peak, 0.3 + 0.9 * 10.0 * std::pow(0.9, 5), 1e-5);
  Frame(9, 7.0f);   // above it: a new peak, held again
  EXPECT_EQ(ScrnPerfCategory(9).peak, 7.0f);
  EXPECT_EQ(ScrnPerfCategory(9).hold, 64u);
}

TEST_F(ScrnPerfTest, AResetClearsTheHistoryButKeepsThePeaks) {
  for (int i = 0; i < 8; ++i)
    Frame(1, 8.0f);
  EXPECT_EQ(ScrnPerfCategory(1).average, 8.0f);
  ScrnPerfResetValues();
  EXPECT_EQ(ScrnPerfCategory(1).average, 0.0f);
  EXPECT_EQ(ScrnPerfCategory(1).peak, 8.0f);
  for (int i = 1; i <= 8; ++i) {
    Frame(1, 8.0f);
    EXPECT_EQ(ScrnPerfCategory(1).average, (float)i) << "cleared entries count as 0";
  }
}

TEST_F(ScrnPerfTest, SamplesSumTheCategoriesActivitiesAndRestartTheStatistics) {
  Run(3, 2);
  Run(5, 3);
  Run(9, 4);
  Run(15, 6);
  Run(18, 1);
  float sample[SCRN_PERF_CATEGORIES];
  ScrnPerfTakeSample(sample);
  EXPECT_FLOAT_EQ(sample[0], 9.0f) << "Events: activities 3, 5, 6, 7 and 9";
  EXPECT_FLOAT_EQ(sample[9], 6.0f) << "Render: 15";
  EXPECT_FLOAT_EQ(sample[14], 1.0f) << "Perf Display: 18";
  EXPECT_EQ(ActivityGetCallsPerFrame(15), 0.0f);
  ScrnPerfCycleValues();   // percentage CPU
  Run(15, 6);
  // Time outside any activity still counts as elapsed: 6 of 20 ms is 30 percent.
  s_ticks += 14;
  ScrnPerfTakeSample(sample);
  EXPECT_FLOAT_EQ(sample[9], 30.0f);
  ScrnPerfCycleValues();   // calls per frame
  Run(15, 1);
  Run(15, 1);
  ScrnPerfTakeSample(sample);
  EXPECT_FLOAT_EQ(sample[9], 2.0f);
  ScrnPerfCycleValues();
  EXPECT_EQ(ScrnPerfGetDisplayMode(), 0u);
  EXPECT_STREQ(ScrnPerfCategoryName(19), "Other");
}

// The call count of activity 15 is the probe: 0 after a paint means that a sample was taken and
// the statistics restarted, 1 means that they still run.
TEST_F(ScrnPerfTest, WithTheOverlayOffEveryPaintStillSamples) {
  ASSERT_EQ(ScrnPerfGetDisplay(), 0);
  Run(15, 5);
  ScrnPerfPaint(nullptr, nullptr);
  EXPECT_EQ(ActivityGetCallsPerFrame(15), 0.0f) << "send mode 0 samples every frame";
  ScrnPerfSetSendMode(1);
  Run(15, 5);
  ScrnPerfPaint(nullptr, nullptr);
  EXPECT_EQ(ActivityGetCallsPerFrame(15), 1.0f) << "send mode 1 waits for ScrnPerfSendSample";
  ScrnPerfSendSample();
  EXPECT_EQ(ActivityGetCallsPerFrame(15), 0.0f);
  // The mode is 1 before this call, so an out-of-range value is not ignored but ends as 0.
  ScrnPerfSetSendMode(7);
  EXPECT_EQ(ScrnPerfGetSendMode(), 0u);
}

void CustomLine(char* buffer, uint32_t size, void* param) {
  snprintf(buffer, size, "custom %s", static_cast<const char*>(param));
}

TEST_F(ScrnPerfTest, TheElevenLines) {
  CScrnPerfFrame frame = {};
  // The values all differ, so a mixed-up slot shows in the text. Byte counts are divided by 2^20:
  // 3u << 18 prints as 0.750MB.
  const uint32_t counters[13] = {60, 1, 1200, 400, 17, 42, 3u << 20, 2, 1u << 19, 9, 3u << 18, 4096, 512};
  memcpy(frame.counters, counters, sizeof counters);
  frame.api           = 1;
  frame.heapBytes     = 25u << 20;
  frame.heapCommitted = 40u << 20;
  // The percentage is cut, not rounded: 3.7 prints as 3%.
  frame.soundCpu      = 3.7f;
  float sample[SCRN_PERF_CATEGORIES];
  for (uint32_t c = 0; c < SCRN_PERF_CATEGORIES; ++c)
    sample[c] = (float)c;
  // Eight updates fill the history, so each average equals its value; the total is 0 + 1 + ... +
  // 19 = 190.
  for (int i = 0; i < 8; ++i)
    ScrnPerfUpdate(sample);
  std::string tag = "line";
  // The pointer is handed back at each formatting, so tag must live until the custom line is
  // cleared below.
  ScrnPerfSetCustomLine(CustomLine, &tag[0]);
  char lines[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS];
  ScrnPerfFormatLines(frame, lines);
  const char* expected[SCRN_PERF_LINES] = {
      " 60 FPS,  25.0/ 40.0MB mem,  Displaying: ms per frame",
      "17 batches,  1200 verts,   400 prims, Direct3D",
      "  4096 VB,    512 IB",
      "tex: 42, 3.00MB   ren:  9, 0.750MB   upd:  2, 0.5000MB",
      "   1.0 idle @   1,    0.0 evnt @   0,   13.0 snd  @  13,    2.0 pnt  @   2",
      "  11.0 fmgr @  11,   12.0 wrld @  12,    8.0 lght @   8,    6.0 modl @   6",
      "   7.0 part @   7,    9.0 rndr @   9,   10.0 omgr @  10",
      "   3.0 anim @   3,    4.0 aevt @   4,    5.0 aseq @   5",
      "  15.0 p0   @  15,   16.0 p1   @  16,   17.0 p2   @  17,   18.0 p3   @  18",
      "  14.0 perf @  14,   19.0 othr @  19,  190.0 totl @ 190,   miles 3%",
      "custom line"};
  for (uint32_t n = 0; n < SCRN_PERF_LINES; ++n)
    EXPECT_STREQ(lines[n], expected[n]) << "line " << n + 1;
  EXPECT_STREQ(ScrnPerfApiName(0), "OpenGL");
  EXPECT_STREQ(ScrnPerfApiName(2), "<unknown 3D API>");
  ScrnPerfSetCustomLine(nullptr, nullptr);
  // The buffer still holds the earlier text, so an empty last line shows that it was rewritten.
  ScrnPerfFormatLines(frame, lines);
  EXPECT_STREQ(lines[10], "");
}

TEST_F(ScrnPerfTest, APaintWithTheOverlayOnFormatsTheFrame) {
  ScrnPerfSetDisplay(1);
  Run(15, 5);
  char lines[SCRN_PERF_LINES][SCRN_PERF_LINE_CHARS];
  RECTF visible = {0.0f, 0.0f, 1.0f, 1.0f};
  ScrnPerfPaint(&visible, lines);
  // One 5 ms sample among eight entries averages 0.625, printed as 0.6; the peak is the full 5.
  EXPECT_NE(std::string(lines[6]).find("0.6 rndr @   5"), std::string::npos) << lines[6];
  EXPECT_NE(std::string(lines[1]).find("<unknown 3D API>"), std::string::npos) << "no device";
  EXPECT_EQ(ActivityGetDepth(), 0u);
  // Activity 18 ends after the sample was taken, so its call is left for the next one.
  EXPECT_EQ(ActivityGetCallsPerFrame(18), 1.0f) << "the overlay charges its own formatting";
}

}  // namespace
