/*
 * Checks that time is charged to the innermost open activity and that misuse of the activity stack
 * ends the program. A hand-driven tick counter replaces the real clock, so every interval is
 * exact. The activity state is global, so the fixture resets it before each test.
 */
#include "Base/Activity.h"

#include <gtest/gtest.h>

namespace {

uint64_t g_ticks;
uint64_t FakeTicks() { return g_ticks; }
double   FakeRate() { return 0.001; }   // one tick per millisecond

class Activity : public testing::Test {
protected:
  // The source is replaced before the reset, so that the measuring window starts at fake tick
  // 1000.
  void SetUp() override {
    g_ticks = 1000;
    ActivitySetTickSource(FakeTicks, FakeRate);
    ActivityReset();
  }
  void TearDown() override { ActivitySetTickSource(nullptr, nullptr); }
};

}  // namespace

// Activity 5 gets 20 + 40 = 60 and not the 30 spent in 6; with the 10 outside both, the window is
// 100 ticks.
TEST_F(Activity, NestedActivityIsChargedOnlyItsInnerInterval) {
  g_ticks += 10;   // charged to ACTIVITY_OTHER
  ActivityPush(5);
  g_ticks += 20;
  ActivityPush(6);
  g_ticks += 30;
  ActivityPop(6);
  g_ticks += 40;
  ActivityPop(5);
  EXPECT_FLOAT_EQ(ActivityGetMsPerFrame(6), 30.0f);
  EXPECT_FLOAT_EQ(ActivityGetMsPerFrame(5), 60.0f);
  EXPECT_FLOAT_EQ(ActivityGetMsPerFrame(ACTIVITY_OTHER), 10.0f);
  EXPECT_FLOAT_EQ(ActivityGetCallsPerFrame(5), 1.0f);
  EXPECT_FLOAT_EQ(ActivityGetCallsPerFrame(6), 1.0f);
  EXPECT_FLOAT_EQ(ActivityGetPercentCpu(6), 30.0f);   // window of 100 ticks since the reset
  g_ticks += 100;
  EXPECT_FLOAT_EQ(ActivityGetPercentCpu(6), 30.0f);   // the window was fixed by the first query
  ActivityReset();
  EXPECT_EQ(ActivityGetCallsPerFrame(5), 0.0f);
  EXPECT_EQ(ActivityGetMsPerFrame(6), 0.0f);
  EXPECT_EQ(ActivityGetDepth(), 0u);
}

TEST_F(Activity, MisuseIsFatalWithTheExpression) {
  EXPECT_DEATH(ActivityPop(4), "activity == \\*s_activityStack.Top\\(\\)");
  EXPECT_DEATH({
    ActivityPush(5);
    ActivityPop(6);
  }, "activity == \\*s_activityStack.Top\\(\\)");
  EXPECT_DEATH(ActivityPush(ACTIVITY_OTHER), "activity != ACTIVITY_OTHER");
  EXPECT_DEATH(ActivityPush(ACTIVITIES), "activity < ACTIVITIES");
  EXPECT_DEATH({
    for (uint32_t i = 0; i <= MAX_STACK_DEPTH; ++i)
      ActivityPush(1);
  }, "s_activityStack.Count\\(\\) <= MAX_STACK_DEPTH");
  // Death tests run their statement in a child process, so the pushes above left this stack
  // untouched.
  for (uint32_t i = 0; i < MAX_STACK_DEPTH; ++i)
    ActivityPush(1);
  EXPECT_EQ(ActivityGetDepth(), MAX_STACK_DEPTH);
  for (uint32_t i = 0; i < MAX_STACK_DEPTH; ++i)
    ActivityPop(1);
}
