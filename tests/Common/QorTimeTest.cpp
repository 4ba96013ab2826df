// The packed date-time: packing, unpacking of peer values, comparisons and windows, text, and
// the day numbers of dates.
#include "Common/QorTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Exercises a date-time that packs into 32 bits, in which any field may be unset. Fields are
// counted from 0 (day of the month and month included), years from 2000, and -1 stands for unset;
// the weekday, date and flags default to unset or 0 here. Tables of rows send such values through
// packing, unpacking and text, then through comparisons and windows. The last test moves dates
// through day numbers under several time zones, changing the process's TZ and restoring it at the
// end.
QorTime Make(int32_t minute, int32_t hour, int32_t weekday = -1, int32_t monthday = -1, int32_t month = -1,
             int32_t year = -1, int32_t flags = 0) {
  QorTime t;
  t.minute = minute, t.hour = hour, t.weekday = weekday, t.monthday = monthday, t.month = month, t.year = year;
  t.flags = flags;
  return t;
}

std::string Text(const QorTime& t, uint32_t size = 128) {
  char buffer[128];
  QorTime::Format(t, buffer, size);
  return buffer;
}

std::string TextPacked(uint32_t packed) {
  char buffer[128];
  QorTime::FormatPacked(packed, buffer, sizeof buffer);
  return buffer;
}

// Compares the flags too, which Matches leaves out, so a round trip that loses them is noticed.
bool Same(const QorTime& a, const QorTime& b) {
  return a.minute == b.minute && a.hour == b.hour && a.weekday == b.weekday && a.monthday == b.monthday &&
         a.month == b.month && a.year == b.year && a.flags == b.flags;
}

}  // namespace

TEST(QorTime, PackingAndText) {
  // From bit 0 up the fields take 6, 5, 3, 6, 4, 5 and 2 bits: minute 5, hour 13 << 6, weekday 6
  // << 11, monthday 24 << 14, month 11 << 20 and year 4 << 24 add up to 0x04B63345. An unset field
  // is all ones.
  const QorTime christmas = Make(5, 13, 6, 24, 11, 4);
  struct Row {
    const char* what;
    QorTime     time;
    uint32_t    packed;
    const char* text;
  } rows[] = {
      {"a whole date", christmas, 0x04B63345u, "12/25/2004 (Sat) 13:05"},
      {"nothing set", QorTime(), 0x1FFFFFFFu, "A/A/A (Any) A:A"},
      {"every field 0", Make(0, 0, 0, 0, 0, 0), 0u, "Not Set"},
      {"daily 05:30", Make(30, 5), 0x1FFFF95Eu, "A/A/A (Any) 5:30"},
      {"a leading zero minute", Make(7, 0, 0), 0x1FFFC007u, "A/A/A (Sun) 0:07"},
      {"flags 2", Make(-1, -1, -1, -1, -1, -1, 2), 0x5FFFFFFFu, "A/A/A (Any) A:A"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(QorTime::Encode(r.time), r.packed);
    EXPECT_EQ(Text(r.time), r.text);
    EXPECT_EQ(TextPacked(r.packed), r.text);
    QorTime back;
    QorTime::Decode(r.packed, &back);
    EXPECT_TRUE(Same(back, r.time));
  }
  // Size 11 holds ten characters and the terminator; size 1 holds the terminator alone.
  EXPECT_EQ(Text(christmas, 11), "12/25/2004");   // cut to the buffer
  EXPECT_EQ(Text(christmas, 1), "");
}

TEST(QorTime, UnpackingNeverYieldsAValueEncodeRefuses) {
  // A field can hold more than its valid range: hour 27 fits in five bits but decodes to -1, and
  // packing that again writes 31, all ones. Hence repacked differs from packed in most rows, and
  // bit 31 is dropped.
  struct Row {
    const char* what;
    uint32_t    packed;
    QorTime     expect;
    uint32_t    repacked;
  } rows[] = {
      // Year 31 passes the check but is all ones: the format cannot hold 2031.
      {"year 31", QorTime::Encode(5, 13, 6, 24, 11, 31, 0), Make(5, 13, 6, 24, 11, -1), 0x1FB63345u},
      {"flags 3", 0x7FFFFFFFu, Make(-1, -1, -1, -1, -1, -1, -1), 0x7FFFFFFFu},
      {"bit 31", 0x84B63345u, Make(5, 13, 6, 24, 11, 4), 0x04B63345u},
      {"hour 27", 0x04B636C5u, Make(5, -1, 6, 24, 11, 4), 0x04B637C5u},
      {"minute 61", 0x04B6337Du, Make(-1, 13, 6, 24, 11, 4), 0x04B6337Fu},
      {"monthday 40", 0x04BA3345u, Make(5, 13, 6, -1, 11, 4), 0x04BFF345u},
      {"month 13", 0x04D63345u, Make(5, 13, 6, 24, -1, 4), 0x04F63345u},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    QorTime t;
    QorTime::Decode(r.packed, &t);
    EXPECT_TRUE(Same(t, r.expect)) << t.minute << " " << t.hour << " " << t.monthday << " " << t.month << " "
                                   << t.year << " " << t.flags;
    EXPECT_EQ(QorTime::Encode(t), r.repacked);
  }
  // Absent outputs are skipped.
  int32_t hour = 99, year = 99;
  QorTime::DecodeFields(0x04B63345u, nullptr, &hour, nullptr, nullptr, nullptr, &year, nullptr);
  EXPECT_EQ(hour, 13);
  EXPECT_EQ(year, 4);
}

// Each row breaks one field and keeps the others valid, so the assertion named is the one that
// fires. The texts are regular expressions, hence the escaped bars and parentheses.
TEST(QorTimeDeathTest, EncodeChecksEveryField) {
  struct Row {
    QorTime     time;
    const char* text;
  } rows[] = {
      {Make(60, 0), "minute == -1 \\|\\| \\(minute >= 0 && minute < 60\\)"},
      {Make(0, 24), "hour == -1 \\|\\| \\(hour >= 0 && hour < 24\\)"},
      {Make(0, 0, 7), "weekday == -1 \\|\\| \\(weekday >= 0 && weekday < 7\\)"},
      {Make(0, 0, 0, 32), "monthday == -1 \\|\\| \\(monthday >= 0 && monthday < 32\\)"},
      {Make(0, 0, 0, 0, 12), "month == -1 \\|\\| \\(month >= 0 && month < 12\\)"},
      {Make(0, 0, 0, 0, 0, 32), "year == -1 \\|\\| year >= 0 && year <= \\(\\(1<<5\\)-1\\)"},
      {Make(0, 0, 0, 0, 0, 0, 4), "flags >= 0 && flags <= \\(\\(1<<2\\)-1\\)"},
  };
  for (const Row& r : rows)
    EXPECT_DEATH(QorTime::Encode(r.time), r.text);
}

TEST(QorTime, ComparisonsAndWindows) {
  const QorTime midnight = Make(0, 0), five = Make(0, 5), christmas = Make(5, 13, 6, 24, 11, 4);
  EXPECT_FALSE(midnight.Matches(five));   // hour 0 is set like any other
  // Fields unset in five are not compared, so any date matches as long as the time is 5:00.
  EXPECT_TRUE(five.Matches(Make(0, 5, 3, 1, 1, 1)));
  EXPECT_TRUE(five.Matches(Make(0, 5, -1, -1, -1, -1, 3)));   // flags not compared
  EXPECT_TRUE(five.IsBefore(christmas));   // only the hour is set in both
  EXPECT_TRUE(christmas.IsAfter(five));
  EXPECT_FALSE(five.IsBefore(five));
  EXPECT_FALSE(five.IsAfter(five));
  EXPECT_TRUE(five.IsBeforeOrEqual(five));
  // The year decides before the hour.
  EXPECT_TRUE(Make(0, 23, -1, 0, 0, 3).IsBefore(Make(0, 1, -1, 0, 0, 4)));

  // The units' day-time window, built from packed values as they build it.
  QorTime dayStart, dayEnd;
  QorTime::Decode(QorTime::Encode(30, 5, -1, -1, -1, -1, 0), &dayStart);
  QorTime::Decode(QorTime::Encode(0, 20, -1, -1, -1, -1, 0), &dayEnd);
  // The start belongs to the window and the end does not. A start later than its end wraps: 22:00
  // to 4:00 takes in 23:00 and 3:00 but not 4:00.
  struct Row {
    QorTime start, end, time;
    bool    in;
  } rows[] = {
      {Make(0, 6), Make(0, 0), Make(0, 12), true},     // wraps past midnight
      {Make(0, 6), Make(0, 0), Make(30, 0), false},
      {Make(0, 22), Make(0, 4), Make(0, 23), true},
      {Make(0, 22), Make(0, 4), Make(0, 3), true},
      {Make(0, 22), Make(0, 4), Make(0, 4), false},
      {dayStart, dayEnd, Make(0, 5), false},
      {dayStart, dayEnd, Make(30, 5), true},
      {dayStart, dayEnd, Make(59, 19), true},
      {dayStart, dayEnd, Make(0, 20), false},           // the end itself is outside
      {Make(-1, -1, 1), Make(-1, -1, 3), Make(0, 12, 2), true},   // weekly: Monday to Wednesday
      {Make(-1, -1, 1), Make(-1, -1, 3), Make(0, 12, 3), false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(r.time.IsInRange(r.start, r.end), r.in) << Text(r.start) << " .. " << Text(r.end) << " at "
                                                         << Text(r.time);
}

TEST(QorTime, MinutesOfTheDay) {
  QorTime t = Make(-1, 7);
  EXPECT_EQ(t.GetMinutesOfDay(), 0);
  t = Make(15, -1);
  EXPECT_EQ(t.GetMinutesOfDay(), 0);
  t.SetMinutesOfDay(1439);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.GetMinutesOfDay(), 1439);
}

// The day numbers are calendar days: the same in every zone.
TEST(QorTime, DaysRoundTripInEveryZone) {
  EXPECT_EQ(Make(0, 0, -1, 0, 0, 0).GetDays(), 10957);
  EXPECT_EQ(Make(0, 0, -1, 24, 11, 4).GetDays(), 12777);
  EXPECT_EQ(Make(0, 0, -1, -1, 0, 0).GetDays(), 0);
  const char* saved = getenv("TZ");
  // Copied, because setenv may invalidate the string getenv returned; afterwards saved only tells
  // whether TZ was set at all.
  std::string old   = saved ? saved : "";
  for (const char* zone : {"UTC", "Etc/GMT-12", "Etc/GMT+12", "Europe/Berlin"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    tzset();
    int32_t failures = 0;
    // Day 10957 is 1 January 2000 and 22279 is 31 December 2030, the last year the packed form can
    // hold: 31 * 365 + 8 leap days = 11323 days.
    for (int32_t d = 10957; d < 22280; ++d) {
      QorTime t = Make(30, 12);
      t.SetDays(d);
      // The weekday of the civil date, from the C library's own calendar.
      struct tm c = {};
      // struct tm counts years from 1900 and days from 1, hence + 100 and + 1. Noon keeps a
      // daylight saving shift of an hour from moving the date.
      c.tm_year = t.year + 100, c.tm_mon = t.month, c.tm_mday = t.monthday + 1, c.tm_hour = 12;
      mktime(&c);
      // mktime normalises its argument, so an impossible date such as 30 February would come back
      // with another day or month and count as a failure. Hour and minute must survive SetDays.
      failures += t.GetDays() != d || t.weekday != c.tm_wday || t.hour != 12 || t.minute != 30 ||
                  t.monthday != c.tm_mday - 1 || t.month != c.tm_mon;
    }
    EXPECT_EQ(failures, 0);
  }
  if (saved)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  // Outside 2000..2030 the date is unset.
  QorTime t = Make(0, 0, 1, 1, 1, 1);
  t.SetDays(10956);
  EXPECT_EQ(t.year, -1);
  EXPECT_EQ(t.weekday, -1);
  t.SetDays(22280);
  EXPECT_EQ(t.month, -1);
}
