// The game clock on the test clock: ticking at its speed, minute steps and their callbacks,
// setting at once and smoothly, the local offsets and the day fraction.
#include "Game/GameTime.h"
#include "Os/Time.h"
#include "YMem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

uint64_t s_nowNs;
uint64_t TestClock() { return s_nowNs; }

QorTime At(int32_t hour, int32_t minute) {
  QorTime t;
  t.hour   = hour;
  t.minute = minute;
  return t;
}

// Every step's minute of the day, from a callback registered at every minute.
struct Recorder {
  std::vector<int32_t>           minutes;
  std::vector<HGAMETIMECALLBACK> handles;
  static void OnMinute(CGameTime* clock, void* param) {
    static_cast<Recorder*>(param)->minutes.push_back(clock->GetTime().GetMinutesOfDay());
  }
  void Listen(CGameTime& clock) {
    for (int32_t m = 0; m < 1440; ++m)
      handles.push_back(clock.RegisterCallback(At(m / 60, m % 60), OnMinute, this));
  }
  ~Recorder() {
    for (HGAMETIMECALLBACK h : handles)
      HandleClose(h);
  }
};

class GameTimeTest : public ::testing::Test {
protected:
  GameTimeTest() {
    s_nowNs = 1000000000ull * 3600;
    OsTimeSetMonotonicSource(TestClock);
  }
  ~GameTimeTest() override { OsTimeSetMonotonicSource(nullptr); }
  static void Advance(uint32_t ms) { s_nowNs += (uint64_t)ms * 1000000ull; }
  // Ticks of at most a second until seconds of game time have passed.
  static void Run(CGameTime& clock, float seconds) {
    for (; seconds > 0.0f; seconds -= 1.0f)
      clock.Tick(std::fmin(seconds, 1.0f));
  }
};

}  // namespace

TEST_F(GameTimeTest, TicksStepAtTheSpeed) {
  CGameTime clock;
  EXPECT_FLOAT_EQ(clock.GetSpeed(), 0.016666668f);
  clock.Tick(59.9f);
  EXPECT_EQ(clock.GetMinuteCount(), 0u);
  clock.Tick(0.2f);
  EXPECT_EQ(clock.GetMinuteCount(), 1u);
  // A new clock's first step counts the unset time as midnight; the date stays unset.
  EXPECT_EQ(clock.GetTime().hour, 0);
  EXPECT_EQ(clock.GetTime().minute, 1);
  EXPECT_EQ(clock.GetTime().year, -1);
  EXPECT_EQ(clock.GetTime().weekday, -1);

  struct Row {
    float set, returned, stored;
  } speeds[] = {{0.0f, 0.016666668f, 0.016666668f}, {1000.0f, 0.016666668f, 60.0f}, {2.5f, 60.0f, 2.5f},
                {std::numeric_limits<float>::quiet_NaN(), 2.5f, 2.5f}, {-1.0f, 2.5f, 0.016666668f},
                {std::numeric_limits<float>::infinity(), 0.016666668f, 60.0f}};
  for (const Row& r : speeds) {
    EXPECT_FLOAT_EQ(clock.SetSpeed(r.set), r.returned) << r.set;
    EXPECT_FLOAT_EQ(clock.GetSpeed(), r.stored) << r.set;
  }

  // Half a second at 60 is 30 minutes in one call, each step with its callbacks.
  Recorder rec;
  rec.Listen(clock);
  clock.Tick(0.5f);
  ASSERT_EQ(rec.minutes.size(), 30u);
  for (int32_t i = 0; i < 30; ++i)
    EXPECT_EQ(rec.minutes[i], 2 + i);
  EXPECT_EQ(clock.GetMinuteCount(), 31u);
}

TEST_F(GameTimeTest, SettingAtOnceRunsThatMinutesCallbacksOnce) {
  CGameTime clock;
  int       noon = 0;
  QorTime   date = At(12, 0);
  date.monthday = 24, date.month = 11, date.year = 4, date.weekday = 6;
  HGAMETIMECALLBACK h = clock.RegisterCallback(At(12, 0), [](CGameTime*, void* p) { ++*static_cast<int*>(p); }, &noon);
  ASSERT_NE(h, nullptr);
  clock.SetTime(date);
  EXPECT_EQ(noon, 1);
  EXPECT_EQ(clock.GetTime().GetMinutesOfDay(), 720);
  EXPECT_EQ(clock.GetTime().monthday, 24);
  // Releasing the handle unregisters the callback.
  HandleClose(h);
  clock.SetTime(date);
  EXPECT_EQ(noon, 1);

  // 23:59 to 00:00 keeps the date.
  QorTime late = date;
  late.hour = 23, late.minute = 59;
  clock.SetTime(late);
  clock.SetSpeed(60.0f);
  clock.Tick(1.0f / 60.0f + 0.0001f);
  EXPECT_EQ(clock.GetTime().GetMinutesOfDay(), 0);
  EXPECT_EQ(clock.GetTime().monthday, 24);
  EXPECT_EQ(clock.GetTime().weekday, 6);

  // A minute offset of -30 at 00:10 gives 23:40 of the same date.
  QorTime early = date;
  early.hour = 0, early.minute = 10;
  clock.SetOffsets(-30, 0, false);
  clock.SetTime(early);
  EXPECT_EQ(clock.GetTime().hour, 23);
  EXPECT_EQ(clock.GetTime().minute, 40);
  EXPECT_EQ(clock.GetTime().monthday, 24);
  // A day offset applies to the date, weekday included.
  clock.SetOffsets(0, 1, true);
  EXPECT_EQ(clock.GetTime().GetMinutesOfDay(), 10);
  EXPECT_EQ(clock.GetTime().monthday, 25);
  EXPECT_EQ(clock.GetTime().weekday, 0);
  clock.SetOffsets(0, 0, true);
  EXPECT_EQ(clock.GetTime().monthday, 24);

  // Unset hour or minute registers nothing.
  EXPECT_EQ(clock.RegisterCallback(At(-1, 5), Recorder::OnMinute, nullptr), nullptr);
  EXPECT_EQ(clock.RegisterCallback(At(5, -1), Recorder::OnMinute, nullptr), nullptr);
}

TEST_F(GameTimeTest, SmoothSettingStepsForwardOrHolds) {
  struct Row {
    const char* what;
    int32_t     from, to;
    bool        force;
    int32_t     steps, held;
  } rows[] = {
      {"back ten minutes", 600, 590, false, 0, 10},
      {"across midnight, unforced", 1430, 10, false, 0, 1420},
      {"across midnight, forced", 1430, 10, true, 20, 0},
      {"forward across the day", 10, 1430, false, 1420, 0},
      {"the same minute", 600, 600, false, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CGameTime clock;
    clock.SetTime(At(r.from / 60, r.from % 60));
    Recorder rec;
    rec.Listen(clock);
    clock.SetTimeSmooth(At(r.to / 60, r.to % 60), r.force);
    EXPECT_EQ((int32_t)rec.minutes.size(), r.steps);
    EXPECT_EQ((int32_t)clock.GetHeldMinutes(), r.held);
    EXPECT_EQ(clock.GetTime().GetMinutesOfDay(), r.held ? r.from : r.to);
    if (r.steps) {
      EXPECT_EQ(rec.minutes.back(), r.to);
    }
  }

  // The hold swallows ten game minutes; the eleventh steps to 10:01.
  CGameTime clock;
  clock.SetTime(At(10, 0));
  clock.SetTimeSmooth(At(9, 50), false);
  Run(clock, 600.0f);
  EXPECT_EQ(clock.GetTime().GetMinutesOfDay(), 600);
  Run(clock, 60.5f);
  EXPECT_EQ(clock.GetTime().GetMinutesOfDay(), 601);

  // A second correction during a hold sets the hold anew instead of adding to it.
  CGameTime again;
  again.SetTime(At(10, 0));
  again.SetTimeSmooth(At(9, 50), false);
  Run(again, 300.5f);   // five minutes swallowed
  EXPECT_EQ(again.GetHeldMinutes(), 5u);
  again.SetTimeSmooth(At(9, 55), false);
  EXPECT_EQ(again.GetHeldMinutes(), 5u);
  Run(again, 360.0f);
  EXPECT_EQ(again.GetTime().GetMinutesOfDay(), 601);
}

TEST_F(GameTimeTest, DayFractionStaysWithinTheDay) {
  CGameTime clock;
  clock.SetTime(At(12, 0));
  EXPECT_FLOAT_EQ(clock.GetDayFraction(), 0.5f);
  clock.SetSpeed(60.0f);
  Advance(1000);   // a real second: 60 game minutes
  EXPECT_NEAR(clock.GetDayFraction(), 780.0f / 1440.0f, 1e-6f);
  Advance(24 * 1000);   // a whole game day later: the same fraction
  EXPECT_NEAR(clock.GetDayFraction(), 780.0f / 1440.0f, 1e-5f);
  // A step tick ahead of now counts as no time.
  s_nowNs -= 60ull * 1000000000ull;
  EXPECT_FLOAT_EQ(clock.GetDayFraction(), 0.5f);
  clock.SetSpeed(std::numeric_limits<float>::quiet_NaN());
  float f = clock.GetDayFraction();
  EXPECT_GE(f, 0.0f);
  EXPECT_LT(f, 1.0f);
  // A long stall does not loop for ever: only the last day's steps are taken.
  clock.Tick(1e9f);
  EXPECT_LE(clock.GetMinuteCount(), 2u + 1440u + 1u);
}

TEST_F(GameTimeTest, ClearingLeavesTheHandlesToTheirOwners) {
  CGameTime clock;
  Recorder  rec;
  rec.Listen(clock);
  clock.ClearCallbacks();
  clock.SetTime(At(1, 0));
  EXPECT_TRUE(rec.minutes.empty());
  // The handles close later without touching the clock (the recorder's destructor).
}

TEST_F(GameTimeTest, ANewClockAllocatesNothing) {
  alignas(CGameTime) unsigned char storage[sizeof(CGameTime)];
  uint64_t before = 0, after = 0, frees = 0;
  YMemGetCallCounts(&before, &frees);
  CGameTime* clock = new (storage) CGameTime;
  YMemGetCallCounts(&after, &frees);
  EXPECT_EQ(after, before);
  std::destroy_at(clock);
}

namespace {
time_t s_unixTime;
time_t FixedTime(time_t* out) {
  if (out)
    *out = s_unixTime;
  return s_unixTime;
}
}  // namespace

TEST_F(GameTimeTest, LocalTimeFollowsTheZone) {
  s_unixTime = 1103979900;   // 25 December 2004, 13:05 UTC
  OsTimeSetTimeSource(FixedTime);
  const char* saved = getenv("TZ");
  std::string old   = saved ? saved : "";
  struct Row {
    const char* zone;
    int32_t     minutes, weekday, monthday;
  } rows[] = {{"UTC", 785, 6, 24}, {"Etc/GMT-12", 65, 0, 25}, {"Etc/GMT+12", 65, 6, 24}, {"Europe/Berlin", 845, 6, 24}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.zone);
    setenv("TZ", r.zone, 1);
    tzset();
    CGameTime clock;
    clock.SetToLocalTime(true);
    EXPECT_EQ(clock.GetTime().GetMinutesOfDay(), r.minutes);
    EXPECT_EQ(clock.GetTime().weekday, r.weekday);
    EXPECT_EQ(clock.GetTime().monthday, r.monthday);
    EXPECT_EQ(clock.GetTime().month, 11);
    EXPECT_EQ(clock.GetTime().year, 4);
    // Not immediate: a clock ahead of the computer holds instead of going back.
    clock.SetTime(At((r.minutes + 30) / 60 % 24, (r.minutes + 30) % 60));
    clock.SetToLocalTime(false);
    EXPECT_EQ(clock.GetHeldMinutes(), 30u);
  }
  if (saved)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  OsTimeSetTimeSource(nullptr);
}

TEST(GameTimeDeathTest, ANullCallbackIsFatal) {
  CGameTime clock;
  EXPECT_DEATH(clock.RegisterCallback(At(1, 0), nullptr, nullptr), "callback");
}
