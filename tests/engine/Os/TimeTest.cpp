/*
 * Checks the Os time functions in two ways: conversions between Unix seconds, file times and
 * system times run against fixed values, and the clocks run against fake or real sources. The
 * TimeSources fixture installs FakeMonotonic and FakeTime, so a test moves time by writing g_nowNs
 * and g_timeValue and sees the reads in g_timeCalls. These globals are shared, and SetUp resets
 * them before each test of the fixture. ScopedTz switches the time zone for one scope, because the
 * local forms depend on process-wide state. The tests on real clocks sleep, so their bounds are
 * wide.
 */
#include "Os/Time.h"

#include "TestSupport.h"

#include "YReg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

uint64_t  g_nowNs;
int       g_timeCalls;
time_t    g_timeValue;

uint64_t FakeMonotonic() { return g_nowNs; }
time_t   FakeTime(time_t* result) {
  ++g_timeCalls;
  if (result)
    *result = g_timeValue;
  return g_timeValue;
}

// Joins the two halves into one 64-bit count of 100 ns units. The high word is widened before the
// shift, since shifting a 32-bit value by 32 is undefined.
uint64_t Value(const OsFileTime& ft) { return ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime; }

class ScopedTz {
public:
  explicit ScopedTz(const char* tz) {
    const char* old = getenv("TZ");
    // Remembers whether TZ existed at all, so that the destructor can tell an unset variable from
    // one set to an empty string.
    m_had = old != nullptr;
    // The text is copied because the pointer from getenv may go stale once setenv changes the
    // variable.
    if (old)
      m_old = old;
    setenv("TZ", tz, 1);
    // The C library keeps its own parsed copy of the zone; tzset makes it read TZ again. The
    // destructor needs the same call after restoring.
    tzset();
  }
  ~ScopedTz() {
    if (m_had)
      setenv("TZ", m_old.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
private:
  bool        m_had;
  std::string m_old;
};

class TimeSources : public testing::Test {
protected:
  void SetUp() override {
    g_nowNs = 0;
    g_timeCalls = 0;
    g_timeValue = 1078495629;
    OsTimeSetMonotonicSource(FakeMonotonic);
    OsTimeSetTimeSource(FakeTime);
  }
  // RealClocksAdvance and the other tests outside the fixture expect real time, so the fakes must
  // not outlive the test that installed them.
  void TearDown() override {
    OsTimeSetMonotonicSource(nullptr);
    OsTimeSetTimeSource(nullptr);
  }
};

constexpr uint64_t s_msNs = 1000000;

}  // namespace

// ---- conversions -----------------------------------------------------------------------------

TEST(Time, FileTimeArithmetic) {
  OsFileTime ft;
  // File times count from 1601, which is 11644473600 seconds before 1970. Times 10000000 units a
  // second, that gives the expected 116444736000000000.
  OsUnixTimeToFileTime(0, &ft);
  EXPECT_EQ(Value(ft), 116444736000000000ull);
  OsUnixTimeToFileTime(0xFFFFFFFF, &ft);   // unsigned seconds reach 2106
  EXPECT_EQ(Value(ft), (0xFFFFFFFFull + 11644473600ull) * 10000000ull);

  // The low word comes first in the initialiser. One second adds 10000000 units: 0xFFFFFFFF +
  // 10000000 overflows 32 bits, leaving 9999999 in the low word and carrying 5 to 6 in the high
  // word.
  OsFileTime carry = {0xFFFFFFFF, 5};
  OsTimeAddSeconds(&carry, 1);
  EXPECT_EQ(carry.dwHighDateTime, 6u);
  EXPECT_EQ(carry.dwLowDateTime, 9999999u);

  // Here a has the larger low word but the smaller high word (2 against 3), so a comparison that
  // began with the low words would give the wrong sign.
  OsFileTime a = {1, 2}, b = {0, 3};
  EXPECT_EQ(OsTimeCompareFileTimes(&a, &b), -1);
  EXPECT_EQ(OsTimeCompareFileTimes(&b, &a), 1);
  EXPECT_EQ(OsTimeCompareFileTimes(&a, &a), 0);
}

TEST(Time, SystemTimeComparisonIgnoresDayOfWeek) {
  OsSystemTime a = {2004, 3, 5, 5, 14, 7, 9, 500};
  OsSystemTime b = a;
  b.wDayOfWeek = 1;
  EXPECT_EQ(OsTimeCompareSystemTimes(&a, &b), 0);
  // Field numbers count 16-bit members from wYear. Number 2, the day of the week, is left out
  // because the comparison ignores it.
  struct { int field; int delta; } rows[] = {{0, 1}, {1, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}};
  for (auto row : rows) {
    OsSystemTime c = a;
    uint16_t* fields = &c.wYear;
    fields[row.field] = (uint16_t)(fields[row.field] + row.delta);
    EXPECT_LT(OsTimeCompareSystemTimes(&a, &c), 0) << row.field;
    EXPECT_GT(OsTimeCompareSystemTimes(&c, &a), 0) << row.field;
  }
  OsSystemTime later = a, earlierYear = a;
  later.wMonth = 12;
  earlierYear.wYear = 2003;
  EXPECT_GT(OsTimeCompareSystemTimes(&later, &earlierYear), 0);   // the year decides first
}

TEST(Time, SystemAndFileTimesRoundTrip) {
  // The day of the week is given as 0 although the date is a Friday. The conversion must succeed
  // without it, and the way back must fill in 5.
  OsSystemTime st = {2004, 3, 0, 5, 14, 7, 9, 123};
  OsFileTime   ft;
  ASSERT_TRUE(OsSystemTimeToFileTime(&st, &ft));
  // The 123 milliseconds become 1230000 units of 100 ns.
  EXPECT_EQ(Value(ft), (1078495629ull + 11644473600ull) * 10000000ull + 1230000);
  OsSystemTime back;
  ASSERT_TRUE(OsTimeFileTimeToSystemTime(&ft, &back));
  EXPECT_EQ(OsTimeCompareSystemTimes(&st, &back), 0);
  EXPECT_EQ(back.wDayOfWeek, 5);   // a Friday

  OsFileTime zero = {0, 0};
  ASSERT_TRUE(OsTimeFileTimeToSystemTime(&zero, &back));
  EXPECT_EQ(back.wYear, 1601);
  EXPECT_EQ(back.wDayOfWeek, 1);

  // One row for each limit: 29 February in a common year, month 13, hour 24, millisecond 1000, and
  // a year before the 1601 epoch.
  OsSystemTime bad[] = {{2003, 2, 0, 29, 0, 0, 0, 0}, {2004, 13, 0, 1, 0, 0, 0, 0},
                        {2004, 1, 0, 1, 24, 0, 0, 0}, {2004, 1, 0, 1, 0, 0, 0, 1000},
                        {1600, 1, 0, 1, 0, 0, 0, 0}};
  for (const OsSystemTime& b : bad)
    EXPECT_FALSE(OsSystemTimeToFileTime(&b, &ft)) << b.wYear << "-" << b.wMonth << "-" << b.wDay;
  OsSystemTime leap = {2004, 2, 0, 29, 0, 0, 0, 0};
  EXPECT_TRUE(OsSystemTimeToFileTime(&leap, &ft));
  // A count with its top bit set is negative when read as a signed 64-bit value, and the
  // conversion refuses it.
  OsFileTime huge = {0, 0x80000000};
  EXPECT_FALSE(OsTimeFileTimeToSystemTime(&huge, &back));
}

TEST(Time, LocalFormsFollowTheZone) {
  {
    ScopedTz tz("UTC");
    char buffer[32];
    OsFormatTime(buffer, sizeof(buffer), "%m%d%y_%H%M%S", 1078495629);   // 5 March 2004 14:07:09
    EXPECT_STREQ(buffer, "030504_140709");
    OsSystemTime st;
    ASSERT_TRUE(OsUnixTimeToLocalSystemTime(0, &st));
    EXPECT_EQ(st.wYear, 1970);
    EXPECT_EQ(st.wDayOfWeek, 4);
  }
  {
    // EST5 means five hours behind UTC with no daylight saving, so 14:07:09 UTC reads as hour 9
    // and the two file times differ by exactly five hours of units.
    ScopedTz tz("EST5");
    OsFileTime utc, local;
    OsUnixTimeToFileTime(1078495629, &utc);
    ASSERT_TRUE(OsTimeFileTimeToLocal(&utc, &local));
    EXPECT_EQ(Value(utc) - Value(local), 5ull * 3600 * 10000000);
    OsSystemTime st;
    ASSERT_TRUE(OsUnixTimeToLocalSystemTime(1078495629, &st));
    EXPECT_EQ(st.wHour, 9);
  }
  char stamp[32], small[5], ctext[64];
  // These calls use the current time, so only the shape can be checked: six date digits, an
  // underscore and six time digits make 13 characters.
  OsGetTimeStampString(stamp, sizeof(stamp));
  EXPECT_EQ(strlen(stamp), 13u);
  EXPECT_EQ(stamp[6], '_');
  OsGetTimeStampString(small, sizeof(small));   // does not fit: empty, never cut or unterminated
  EXPECT_STREQ(small, "");
  OsGetCTimeString(ctext, sizeof(ctext));
  // The C library's ctime text is 24 characters plus a newline; the newline must have been
  // removed.
  EXPECT_EQ(strlen(ctext), 24u);
  EXPECT_EQ(strchr(ctext, '\n'), nullptr);
}

TEST(Time, AbsentOutputsAreFatalAndNamed) {
  OsFileTime ft = {};
  OsSystemTime st = {};
  // Each death test runs its call in a child process and looks for the parameter's name in the
  // error output, so renaming a parameter can break a row here.
  EXPECT_DEATH(OsGetFileTime(nullptr), "filetime");
  EXPECT_DEATH(OsTimeCompareFileTimes(&ft, nullptr), "filetime2");
  EXPECT_DEATH(OsUnixTimeToFileTime(0, nullptr), "fileTime");
  EXPECT_DEATH(OsTimeFileTimeToLocal(&ft, nullptr), "localFileTime");
  EXPECT_DEATH(OsTimeFileTimeToSystemTime(&ft, nullptr), "sysTime");
  EXPECT_DEATH(OsSystemTimeToFileTime(nullptr, &ft), "sysTime");
  EXPECT_DEATH(OsUnixTimeToLocalSystemTime(0, nullptr), "localSysTime");
  (void)st;
}

// ---- clocks ----------------------------------------------------------------------------------

TEST_F(TimeSources, UnixTimeIsCachedForHalfASecond) {
  g_nowNs = 5000 * s_msNs;
  EXPECT_EQ(OsGetUnixTime(), 1078495629u);
  EXPECT_EQ(g_timeCalls, 1);
  g_nowNs += 100 * s_msNs;
  g_timeValue += 1;
  EXPECT_EQ(OsGetUnixTime(), 1078495629u);   // 100 ms later: the cached value
  EXPECT_EQ(g_timeCalls, 1);
  g_nowNs += 500 * s_msNs;                   // 600 ms after the read
  EXPECT_EQ(OsGetUnixTime(), 1078495630u);
  EXPECT_EQ(g_timeCalls, 2);
}

TEST_F(TimeSources, MillisecondClockStaysExactLongAfterBoot) {
  // 30 days are 2592000000 ms, still below 2 to the 32nd. A 32-bit float can only step by 256 at
  // that size, so a clock computed through float would fail the one-millisecond steps below.
  g_nowNs = 30ull * 24 * 3600 * 1000 * s_msNs + 400000;   // 30 days after boot
  uint32_t previous = OsGetAsyncTimeMs();
  for (int i = 0; i < 50; ++i) {
    g_nowNs += s_msNs;
    uint32_t now = OsGetAsyncTimeMs();
    EXPECT_EQ(now - previous, 1u);
    previous = now;
  }
  EXPECT_EQ(OsGetTickCount(), OsGetAsyncTimeMs());
  g_nowNs = 123456 * s_msNs;
  EXPECT_FLOAT_EQ(OsGetTickSeconds(), 123.456f);
  // 4294967296 + 7 milliseconds keeps only its low 32 bits, which leaves 7. Callers should
  // therefore compare times by unsigned subtraction.
  g_nowNs = (1ull << 32) * s_msNs + 7 * s_msNs;   // wraps at 32 bits
  EXPECT_EQ(OsGetAsyncTimeMs(), 7u);
}

TEST(Time, RealClocksAdvance) {
  uint32_t a = OsGetAsyncTimeMs();
  EXPECT_GT(a, 0u);   // time since boot, not since the process started
  usleep(20000);
  uint32_t b = OsGetAsyncTimeMs();
  EXPECT_GE(b - a, 19u);
  EXPECT_LT(b - a, 2000u);
  EXPECT_NEAR((double)OsGetUnixTime(), (double)time(nullptr), 1.0);
  time_t stored = 0;
  // EXPECT_EQ takes its arguments by reference, so stored is compared after the call has written
  // it.
  EXPECT_EQ(OsGetTime(&stored), stored);
}

TEST(Time, ProcessorTickRate) {
  uint64_t rate = OsGetProcessorTicksPerSecond();
  ASSERT_GT(rate, 10000000u);
  EXPECT_EQ(OsGetProcessorTicksPerSecond(), rate);
  EXPECT_NEAR(OsGetSecondsPerProcessorTick() * (double)rate, 1.0, 1e-6);
  uint64_t t0 = OsGetProcessorTicks();
  usleep(100000);
  double seconds = (double)(OsGetProcessorTicks() - t0) * OsGetSecondsPerProcessorTick();
  // The sleep is 100 ms. The lower bound allows for a small error in the rate, the upper one for a
  // busy machine that wakes the thread late.
  EXPECT_GT(seconds, 0.09);
  EXPECT_LT(seconds, 1.0);
}

TEST(Time, CalibrationRunsAndStops) {
  OsTimeCalibrationStart();
  EXPECT_TRUE(OsTimeCalibrationRunning());
  OsTimeCalibrationStart();   // a second start while one runs does nothing
  usleep(200000);
  EXPECT_GT(OsGetProcessorTicksPerSecond(), 10000000u);
  OsTimeCalibrationStop();
  // Stopping may take effect after the call returns, so the test polls for at most 200 times 10
  // ms, two seconds.
  for (int i = 0; i < 200 && OsTimeCalibrationRunning(); ++i)
    usleep(10000);
  EXPECT_FALSE(OsTimeCalibrationRunning());
  OsTimeCalibrationStop();    // nothing to stop

  // The refined rate is left in the settings store for the next start, 8 bytes little-endian.
  uint8_t bytes[8];
  size_t  read = 0;
  ASSERT_TRUE(YRegLoadData("Internal", "CpuTicksPerSecond", 0, nullptr, bytes, sizeof(bytes), &read));
  ASSERT_EQ(read, sizeof(bytes));
  uint64_t stored = 0;
  // Starts from the last byte because the lowest byte is stored first; this gives the same number
  // on any host byte order.
  for (int i = 7; i >= 0; --i)
    stored = (stored << 8) | bytes[i];
  EXPECT_EQ(stored, OsGetProcessorTicksPerSecond());
}
