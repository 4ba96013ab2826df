// QorTime: the calendar time of the game world, every field of which may be unset (-1), so one
// value names every day at 05:30, every Sunday or one minute of one date. Packed into 32 bits for
// the wire and for timed data:
//   bits 0-5 minute, 6-10 hour, 11-13 weekday, 14-19 monthday, 20-23 month, 24-28 year,
//   29-30 flags, 31 zero.
// An unset field packs as all ones in its bits. The packed value 0 means "no time" in data.
#pragma once

#include <cstdint>

class QorTime {
public:
  int32_t         minute;     // 0..59
  int32_t         hour;       // 0..23
  int32_t         weekday;    // 0 Sunday .. 6 Saturday
  int32_t         monthday;   // day of the month - 1
  int32_t         month;      // month - 1
  int32_t         year;       // year - 2000; 31 packs as unset (the format's limit)
  int32_t         flags;      // two bits carried with the value

                  QorTime();

  // ---- packed form ------------------------------------------------------------------------------
  // Each field -1 or in its range (an assertion otherwise); flags -1 packs as 3, so that a decoded
  // value packs back to the same bits.
  static uint32_t Encode      (int32_t minute, int32_t hour, int32_t weekday, int32_t monthday, int32_t month,
                               int32_t year, int32_t flags);
  static uint32_t Encode      (const QorTime& time);
  // All ones, or a value the field's range does not hold (hour 24..30 and the like), unpacks as
  // -1; bit 31 is ignored. Null outputs are skipped.
  static void     DecodeFields(uint32_t packed, int32_t* minute, int32_t* hour, int32_t* weekday,
                               int32_t* monthday, int32_t* month, int32_t* year, int32_t* flags);
  static void     Decode      (uint32_t packed, QorTime* time);

  // ---- minutes and days ---------------------------------------------------------------------------
  int32_t         GetMinutesOfDay() const;          // 0 when hour or minute is unset
  void            SetMinutesOfDay(int32_t minutes);
  // Calendar days from 1 January 1970 to the date (no zone, no daylight saving); 0 when year,
  // month or monthday is unset.
  int32_t         GetDays        () const;
  // The date (weekday included) of day number days; outside the years 2000..2030 the date
  // becomes unset. hour and minute are kept.
  void            SetDays        (int32_t days);

  // ---- comparisons: only fields set in both take part ---------------------------------------------
  // Year, month, monthday, weekday, hour, minute: the first that differs decides.
  bool            IsBefore       (const QorTime& other) const;
  bool            IsAfter        (const QorTime& other) const;
  bool            Matches        (const QorTime& other) const;   // flags not compared
  bool            IsBeforeOrEqual(const QorTime& other) const;
  bool            IsAfterOrEqual (const QorTime& other) const;
  // In start .. end, end excluded; a window whose start is after its end wraps (22:00 .. 04:00).
  bool            IsInRange      (const QorTime& start, const QorTime& end) const;

  // ---- text ---------------------------------------------------------------------------------------
  // "month/day/year (weekday) hour:minute", unset parts "A" ("Any" for the weekday), or "Not
  // Set" for the packed value 0; cut to size.
  static void     Format         (const QorTime& time, char* buffer, uint32_t size);
  static void     FormatPacked   (uint32_t packed, char* buffer, uint32_t size);

private:
  // -1: the first set field that differs is smaller here, 1: larger, 0: none differs.
  int32_t         Compare        (const QorTime& other) const;
};
