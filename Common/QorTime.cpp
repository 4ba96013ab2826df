/*
 * Packs a calendar value of seven optional fields into 32 bits and back, converts its date to day
 * numbers, orders two such values and prints them. The kFields table drives both directions of
 * packing, so they agree on bit positions. Day numbers go through DaysFromCivil and CivilFromDays,
 * which undo each other. The comparisons rest on Compare, which passes over a field unset on
 * either side, so a partial value acts as a pattern.
 */
#include "Common/QorTime.h"

#include "YErr.h"
#include "YStr.h"

namespace {

// Reports with the text of the condition as the callers know it; the condition checked may be
// wider (flags -1) than the text says.
#define QORTIME_CHECK(cond, text) \
  ((cond) ? (void)0 : (void)YErrReportError(YERR_ASSERTION, __FILE__, __LINE__, text, 0, 1))

struct FIELD {
  uint32_t shift;
  uint32_t bits;
  int32_t  limit;   // values at or above this unpack as unset
};
// minute, hour, weekday, monthday, month, year, flags
constexpr FIELD kFields[7] = {{0, 6, 60}, {6, 5, 24}, {11, 3, 7}, {14, 6, 32}, {20, 4, 12}, {24, 5, 31}, {29, 2, 3}};

uint32_t Pack(int32_t value, const FIELD& f) {
  uint32_t mask = (1u << f.bits) - 1;
  return (value < 0 ? mask : (uint32_t)value & mask) << f.shift;
}

// For year and flags the limit is the all-ones pattern itself; for the other fields it also turns
// away values that fit the bits but not the range, such as hour 27.
int32_t Unpack(uint32_t packed, const FIELD& f) {
  int32_t v = (int32_t)((packed >> f.shift) & ((1u << f.bits) - 1));
  return v >= f.limit ? -1 : v;
}

bool    Set(int32_t v) { return v != -1; }
int32_t Sign(int32_t a, int32_t b) { return a < b ? -1 : a > b ? 1 : 0; }

// Days from 1 January 1970 of a proleptic Gregorian date (month 1..12; day may run past the
// month's end, which carries into the next).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, so a leap day is the last day of its year and needs no special
  // case. January and February belong to the year before.
  y -= m <= 2;
  // Division truncates towards zero, so negative years are shifted to get the floor: year -1 gives
  // -400 / 400 = -1, and yoe stays within 0..399.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  // Days before the month in a year that starts in March: March gives 2 / 5 = 0, January (153 * 10
  // + 2) / 5 = 306.
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 Gregorian years have 146097 days, and 719468 days lie between 1 March of year 0 and 1
  // January 1970.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t* y, int32_t* m, int32_t* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp  = (5 * doy + 2) / 153;
  *d          = (int32_t)(doy - (153 * mp + 2) / 5 + 1);
  *m          = (int32_t)(mp < 10 ? mp + 3 : mp - 9);
  *y          = (int32_t)(yoe + era * 400 + (*m <= 2));
}

constexpr int32_t kFirstDay = 10957;   // 1 January 2000
constexpr int32_t kEndDay   = 22280;   // 1 January 2031

}  // namespace

QorTime::QorTime() : minute(-1), hour(-1), weekday(-1), monthday(-1), month(-1), year(-1), flags(0) {}

// ---- packed form --------------------------------------------------------------------------------
uint32_t QorTime::Encode(int32_t minute, int32_t hour, int32_t weekday, int32_t monthday, int32_t month,
                         int32_t year, int32_t flags) {
  QORTIME_CHECK(minute == -1 || (minute >= 0 && minute < 60), "minute == -1 || (minute >= 0 && minute < 60)");
  QORTIME_CHECK(hour == -1 || (hour >= 0 && hour < 24), "hour == -1 || (hour >= 0 && hour < 24)");
  QORTIME_CHECK(weekday == -1 || (weekday >= 0 && weekday < 7), "weekday == -1 || (weekday >= 0 && weekday < 7)");
  QORTIME_CHECK(monthday == -1 || (monthday >= 0 && monthday < 32),
                "monthday == -1 || (monthday >= 0 && monthday < 32)");
  QORTIME_CHECK(month == -1 || (month >= 0 && month < 12), "month == -1 || (month >= 0 && month < 12)");
  QORTIME_CHECK(year == -1 || (year >= 0 && year <= ((1 << 5) - 1)), "year == -1 || year >= 0 && year <= ((1<<5)-1)");
  QORTIME_CHECK(flags == -1 || (flags >= 0 && flags <= ((1 << 2) - 1)), "flags >= 0 && flags <= ((1<<2)-1)");
  const int32_t v[7] = {minute, hour, weekday, monthday, month, year, flags};
  uint32_t      out  = 0;
  for (uint32_t i = 0; i < 7; ++i)
    out |= Pack(v[i], kFields[i]);
  return out;
}

uint32_t QorTime::Encode(const QorTime& t) {
  return Encode(t.minute, t.hour, t.weekday, t.monthday, t.month, t.year, t.flags);
}

void QorTime::DecodeFields(uint32_t packed, int32_t* minute, int32_t* hour, int32_t* weekday, int32_t* monthday,
                           int32_t* month, int32_t* year, int32_t* flags) {
  int32_t* out[7] = {minute, hour, weekday, monthday, month, year, flags};
  for (uint32_t i = 0; i < 7; ++i)
    if (out[i])
      *out[i] = Unpack(packed, kFields[i]);
}

void QorTime::Decode(uint32_t packed, QorTime* t) {
  DecodeFields(packed, &t->minute, &t->hour, &t->weekday, &t->monthday, &t->month, &t->year, &t->flags);
}

// ---- minutes and days ---------------------------------------------------------------------------
int32_t QorTime::GetMinutesOfDay() const { return Set(hour) && Set(minute) ? hour * 60 + minute : 0; }

void QorTime::SetMinutesOfDay(int32_t minutes) {
  hour   = minutes / 60;
  minute = minutes % 60;
}

int32_t QorTime::GetDays() const {
  if (!Set(year) || !Set(month) || !Set(monthday))
    return 0;
  // Stored months and days start at 0 and years at 2000, so fields 0, 0, 0 mean 1 January 2000 and
  // give 10957.
  return (int32_t)DaysFromCivil(2000 + (int64_t)year, (int64_t)month + 1, (int64_t)monthday + 1);
}

void QorTime::SetDays(int32_t days) {
  if (days < kFirstDay || days >= kEndDay) {
    year = month = monthday = weekday = -1;
    return;
  }
  int32_t y, m, d;
  CivilFromDays(days, &y, &m, &d);
  year     = y - 2000;
  month    = m - 1;
  monthday = d - 1;
  // Day 10957 gives 10961 % 7 = 6, a Saturday. The range check above keeps the remainder from
  // being negative.
  weekday  = (days + 4) % 7;   // 1 January 1970 was a Thursday
}

// ---- comparisons --------------------------------------------------------------------------------
int32_t QorTime::Compare(const QorTime& o) const {
  const int32_t a[6] = {year, month, monthday, weekday, hour, minute};
  const int32_t b[6] = {o.year, o.month, o.monthday, o.weekday, o.hour, o.minute};
  // A result of 0 means no conflict, not equality: a value with just an hour matches one with just
  // a month. Two values that match a third may differ from each other, so mixed values cannot be
  // sorted by this.
  for (uint32_t i = 0; i < 6; ++i)
    if (Set(a[i]) && Set(b[i]) && a[i] != b[i])
      return Sign(a[i], b[i]);
  return 0;
}

bool QorTime::IsBefore(const QorTime& o) const { return this != &o && Compare(o) < 0; }
bool QorTime::IsAfter(const QorTime& o) const { return this != &o && Compare(o) > 0; }
bool QorTime::Matches(const QorTime& o) const { return Compare(o) == 0; }
bool QorTime::IsBeforeOrEqual(const QorTime& o) const { return Matches(o) || IsBefore(o); }
bool QorTime::IsAfterOrEqual(const QorTime& o) const { return Matches(o) || IsAfter(o); }

bool QorTime::IsInRange(const QorTime& start, const QorTime& end) const {
  // For a window of 22:00 to 04:00 the start is later, so 23:00 passes the start test, 03:00 the
  // end test and 12:00 neither. A start equal to the end in every field takes the first branch and
  // holds nothing.
  if (start.IsBeforeOrEqual(end))
    return IsAfterOrEqual(start) && IsBefore(end);
  return IsAfterOrEqual(start) || IsBefore(end);
}

// ---- text ---------------------------------------------------------------------------------------
void QorTime::Format(const QorTime& t, char* buffer, uint32_t size) {
  static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  if (!buffer || !size)
    return;
  // Zero needs every field at 0, flags included. A fresh QorTime is not zero: its unset fields
  // pack as ones, and it prints as A/A/A (Any) A:A.
  if (Encode(t) == 0) {
    YStrCopy(buffer, "Not Set", size);
    return;
  }
  char part[6][8];
  auto number = [](char* out, int32_t v, int32_t base, const char* format) {
    if (Set(v))
      YStrPrintf(out, 8, format, v + base);
    else
      YStrCopy(out, "A", 8);
  };
  // The base turns stored numbers into printed ones: month 0 prints as 1, year 6 as 2006.
  number(part[0], t.month, 1, "%i");
  number(part[1], t.monthday, 1, "%i");
  number(part[2], t.year, 2000, "%i");
  YStrCopy(part[3], t.weekday >= 0 && t.weekday < 7 ? kDays[t.weekday] : "Any", 8);
  number(part[4], t.hour, 0, "%i");
  number(part[5], t.minute, 0, "%2.2i");
  YStrPrintf(buffer, size, "%s/%s/%s (%s) %s:%s", part[0], part[1], part[2], part[3], part[4], part[5]);
}

void QorTime::FormatPacked(uint32_t packed, char* buffer, uint32_t size) {
  QorTime t;
  Decode(packed, &t);
  Format(t, buffer, size);
}
