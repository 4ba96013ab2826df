// Clocks over CLOCK_MONOTONIC (time since boot) and the time-stamp counter; calendar forms as
// plain arithmetic over gmtime_r/timegm/localtime_r.
#include "Os/Time.h"

#include "YErr.h"
#include "YInterlocked.h"
#include "YLock.h"
#include "YMem.h"
#include "YReg.h"
#include "YStr.h"
#include "YThread.h"

#include <x86intrin.h>

#include <atomic>
#include <cstring>
#include <dlfcn.h>
#include <new>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace {

// ---- constants -------------------------------------------------------------------------------
constexpr uint64_t s_fileTimeUnitsPerSecond = 10000000;
// The 369 years from 1601 to 1970 hold 134774 days, 89 of them leap days, and 134774 * 86400 gives
// this count.
constexpr uint64_t s_secondsFrom1601To1970  = 11644473600ull;
constexpr uint32_t s_unixCacheMs            = 500;
constexpr uint32_t s_measureMs              = 50;
constexpr uint32_t s_calibrationFirstWaitMs = 50;
constexpr uint32_t s_calibrationMaxWaitMs   = 1000;
constexpr uint32_t s_calibrationLimitMs     = 30000;
constexpr uint64_t s_nsPerSecond            = 1000000000;

// ---- state -----------------------------------------------------------------------------------
std::atomic<uint64_t>        s_ticksPerSecond{0};
std::atomic<float>           s_secondsPerTick{0.0f};
// Both halves share one 64-bit word so that a single atomic read yields a tick and the seconds
// that belong to it. Seconds of 0 mean the cache is empty.
volatile uint64_t            s_unixCache = 0;      // low: tick ms when read; high: seconds
std::atomic<OSMONOTONICPROC> s_monotonicSource{nullptr};
std::atomic<OSTIMEPROC>      s_timeSource{nullptr};

// Working state of one calibration run. Start allocates it; once the thread is running, only the
// thread destroys it, after taking the pointer back out of s_calibrator.
struct OsTimeCalibrator {
  uint64_t  perfEstimate;      // ticks per second against the monotonic clock
  uint64_t  tickEstimate;      // ticks per second against the millisecond clock
  YHANDLE   thread;
  YEvent    stop{1, 0};
  uint32_t  waitMs;
  uint32_t  perfPresent;
};

// Whoever exchanges the pointer out of this slot holds the calibrator until it puts it back or
// frees it. Null therefore means that no run exists or that someone is holding it just now.
std::atomic<OsTimeCalibrator*> s_calibrator{nullptr};

struct CALIBRATIONSAMPLE {
  uint64_t  ticks;
  uint32_t  tickCount;
  uint64_t  counterNs;
};

// ---- clock reads -----------------------------------------------------------------------------
uint64_t ReadClock(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return (uint64_t)ts.tv_sec * s_nsPerSecond + (uint64_t)ts.tv_nsec;
}

// An installed source replaces the clock for the millisecond functions. The rate measurements call
// ReadClock directly and so stay on the real clock.
inline uint64_t MonotonicNs() {
  OSMONOTONICPROC source = s_monotonicSource.load(std::memory_order_relaxed);
  return source ? source() : ReadClock(CLOCK_MONOTONIC);
}

// The seconds cache expires on CLOCK_MONOTONIC_COARSE (the same base as the millisecond clock, at
// the kernel tick's resolution, ample for 500 ms), read through the vDSO's own entry: the C
// library's clock_gettime wrapper costs as much again as the read itself, while time() goes to
// the vDSO directly.
typedef int (*CLOCKREADPROC)(clockid_t clock, timespec* ts);
std::atomic<CLOCKREADPROC> s_coarseRead{nullptr};

// RTLD_NOLOAD only finds the vDSO if it is already mapped and loads nothing. Threads that race
// here work out the same entry, so a plain relaxed store is enough.
CLOCKREADPROC FindCoarseRead() {
  void*         vdso  = dlopen("linux-vdso.so.1", RTLD_LAZY | RTLD_NOLOAD);
  void*         entry = vdso ? dlsym(vdso, "__vdso_clock_gettime") : nullptr;
  CLOCKREADPROC read  = entry ? reinterpret_cast<CLOCKREADPROC>(entry) : clock_gettime;
  timespec      ts;
  // Tries the entry once before publishing it, since CoarseTickMs does not check the result of its
  // reads. An entry that fails the trial gives way to the C library's function.
  if (read != clock_gettime && read(CLOCK_MONOTONIC_COARSE, &ts) != 0)
    read = clock_gettime;
  s_coarseRead.store(read, std::memory_order_relaxed);
  return read;
}

// Milliseconds since boot, wrapping at 32 bits like the millisecond clock.
inline uint32_t CoarseTickMs() {
  OSMONOTONICPROC source = s_monotonicSource.load(std::memory_order_relaxed);
  if (source)
    return (uint32_t)(source() / 1000000);
  CLOCKREADPROC read = s_coarseRead.load(std::memory_order_relaxed);
  if (!read)
    read = FindCoarseRead();
  timespec ts;
  read(CLOCK_MONOTONIC_COARSE, &ts);
  // The seconds are cut to 32 bits before the multiplication, which still gives the right result
  // modulo 2^32: 4294967 s and 296 ms make 4294967296, which wraps to 0.
  return (uint32_t)ts.tv_sec * 1000u + (uint32_t)ts.tv_nsec / 1000000u;
}

inline time_t CallTime(time_t* result) {
  OSTIMEPROC source = s_timeSource.load(std::memory_order_relaxed);
  return source ? source(result) : time(result);
}

// ---- file-time arithmetic --------------------------------------------------------------------
inline uint64_t FileTimeValue(const OsFileTime* ft) {
  return ((uint64_t)ft->dwHighDateTime << 32) | ft->dwLowDateTime;
}

inline void SetFileTime(OsFileTime* ft, uint64_t value) {
  ft->dwLowDateTime  = (uint32_t)value;
  ft->dwHighDateTime = (uint32_t)(value >> 32);
}

// Seconds since 1970 (may be negative) and the sub-second remainder of a file time.
void SplitFileTime(uint64_t value, int64_t* seconds, uint32_t* units) {
  *seconds = (int64_t)(value / s_fileTimeUnitsPerSecond) - (int64_t)s_secondsFrom1601To1970;
  *units   = (uint32_t)(value % s_fileTimeUnitsPerSecond);
}

// tm counts years from 1900 and months from 0, so tm_year 124 and tm_mon 0 become 2024 and 1.
void TmToSystemTime(const tm& t, uint32_t milliseconds, OsSystemTime* st) {
  st->wYear         = (uint16_t)(t.tm_year + 1900);
  st->wMonth        = (uint16_t)(t.tm_mon + 1);
  st->wDayOfWeek    = (uint16_t)t.tm_wday;
  st->wDay          = (uint16_t)t.tm_mday;
  st->wHour         = (uint16_t)t.tm_hour;
  st->wMinute       = (uint16_t)t.tm_min;
  st->wSecond       = (uint16_t)t.tm_sec;
  st->wMilliseconds = (uint16_t)milliseconds;
}

// Seconds and milliseconds come from one clock read. Two reads could straddle a second boundary
// and pair the old second with the new milliseconds.
void NowToSystemTime(OsSystemTime* st, bool local) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm t;
  if (local)
    localtime_r(&ts.tv_sec, &t);
  else
    gmtime_r(&ts.tv_sec, &t);
  TmToSystemTime(t, (uint32_t)(ts.tv_nsec / 1000000), st);
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not.
bool IsLeapYear(uint32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool IsValidSystemTime(const OsSystemTime* st) {
  static const uint8_t s_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Year 1601 is where file time starts, so the converted value cannot be negative. 30827 is the
  // last full year whose file time stays below bit 63, the limit OsTimeFileTimeToSystemTime
  // accepts.
  if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12)
    return false;
  uint32_t days = s_days[st->wMonth - 1] + (st->wMonth == 2 && IsLeapYear(st->wYear) ? 1 : 0);
  // wDayOfWeek is not checked, and OsSystemTimeToFileTime does not use it either.
  return st->wDay >= 1 && st->wDay <= days && st->wHour < 24 && st->wMinute < 60 &&
         st->wSecond < 60 && st->wMilliseconds < 1000;
}

// ---- counter-rate setting --------------------------------------------------------------------
// The calibrated rate lives in the settings store as 8 little-endian bytes under "Internal";
// a missing or mis-sized value reads as 0 (measure afresh).
constexpr char s_ticksKey[]   = "Internal";
constexpr char s_ticksValue[] = "CpuTicksPerSecond";

uint64_t LoadTicksSetting() {
  uint8_t bytes[8];
  size_t  read = 0;
  if (!YRegLoadData(s_ticksKey, s_ticksValue, 0, nullptr, bytes, sizeof(bytes), &read) || read != sizeof(bytes))
    return 0;
  uint64_t value = 0;
  // Index 7 holds the most significant byte, so the loop runs downwards and shifts each byte in
  // from the right.
  for (int i = 7; i >= 0; --i)
    value = (value << 8) | bytes[i];
  return value;
}

void SaveTicksSetting(uint64_t value) {
  uint8_t bytes[8];
  // Writes the lowest byte first whatever the machine's byte order: 3000000000 (0xB2D05E00) is
  // stored as 00 5E D0 B2 followed by four zero bytes.
  for (uint8_t& b : bytes) {
    b = static_cast<uint8_t>(value);
    value >>= 8;
  }
  YRegSaveData(s_ticksKey, s_ticksValue, 0, bytes, sizeof(bytes));
}

// ---- calibration thread ----------------------------------------------------------------------
void TakeSample(CALIBRATIONSAMPLE* sample) {
  sample->ticks     = __rdtsc();
  sample->tickCount = OsGetTickCount();
  // This reading bypasses an installed monotonic source, while tickCount above goes through it.
  sample->counterNs = ReadClock(CLOCK_MONOTONIC);
}

// Scales the ticks to one second: 150000000 ticks in 50000000 ns give 20 * 150000000 = 3000000000.
// Returns 0, meaning no estimate, when the clock has not moved.
uint64_t PerfEstimate(const CALIBRATIONSAMPLE& first, const CALIBRATIONSAMPLE& now) {
  uint64_t counterDiff = now.counterNs - first.counterNs;
  if (!counterDiff)
    return 0;
  return (uint64_t)((double)s_nsPerSecond / (double)counterDiff * (double)(now.ticks - first.ticks));
}

uint64_t TickEstimate(const CALIBRATIONSAMPLE& first, const CALIBRATIONSAMPLE& now) {
  // The unsigned subtraction survives a wrap of the millisecond clock; the signed cast then
  // exposes a clock that stepped backwards, which counts as no estimate.
  int64_t tickDiff = (int32_t)(now.tickCount - first.tickCount);
  if (tickDiff <= 0)
    return 0;
  // Multiplies before dividing to keep precision: 150000000 ticks in 50 ms give 150000000 * 1000 /
  // 50 = 3000000000.
  return (uint64_t)((int64_t)(now.ticks - first.ticks) * 1000 / tickDiff);
}

// Measures from one fixed first sample, so the span grows with each round and the error of a
// single clock read weighs less and less. Each round publishes its estimate at once. The loop ends
// on a stop request or at the time limit, and both ways lead through the same cleanup.
uint32_t CalibrationProc(void* param) {
  OsTimeCalibrator* calibrator = static_cast<OsTimeCalibrator*>(param);
  calibrator->perfPresent = 1;
  CALIBRATIONSAMPLE first, now;
  TakeSample(&first);
  for (;;) {
    // The wait serves as both the pause between samples and the check for a stop, so a stop
    // request cuts the pause short.
    if (calibrator->stop.Wait(calibrator->waitMs) == YWAIT_OBJECT_0)
      break;
    TakeSample(&now);
    // The sample that reaches the limit only ends the loop; the rate published in the round before
    // it stands.
    if (now.tickCount - first.tickCount >= s_calibrationLimitMs)
      break;
    if (calibrator->perfPresent)
      calibrator->perfEstimate = PerfEstimate(first, now);
    calibrator->tickEstimate = TickEstimate(first, now);
    // The nanosecond clock's estimate is preferred, with the millisecond one as fallback. If both
    // are 0, the previous rate is kept.
    if (calibrator->perfPresent && calibrator->perfEstimate)
      s_ticksPerSecond.exchange(calibrator->perfEstimate);
    else if (calibrator->tickEstimate)
      s_ticksPerSecond.exchange(calibrator->tickEstimate);
    // Waits grow by half each round: 50, 75, 112, 168, 252, 378, 567, 850, then 1000 from there
    // on.
    calibrator->waitMs = calibrator->waitMs * 3 / 2;
    if (calibrator->waitMs > s_calibrationMaxWaitMs)
      calibrator->waitMs = s_calibrationMaxWaitMs;
  }
  // A stop request holds the pointer for a moment; the thread frees the calibrator only once it
  // has the pointer back.
  OsTimeCalibrator* owned;
  while ((owned = s_calibrator.exchange(nullptr)) == nullptr)
    usleep(1000);
  YHandleClose(owned->thread);
  // The object was built with placement new in YMemAlloc memory, so it needs an explicit
  // destructor call and then YMEMFREE. The local calibrator pointer dangles from here on; the save
  // below reads only the global rate.
  owned->~OsTimeCalibrator();
  YMEMFREE(owned);
  SaveTicksSetting(s_ticksPerSecond.load());
  return 0;
}

}  // namespace

// ---- counters and clocks ---------------------------------------------------------------------

uint64_t OsGetProcessorTicks() { return __rdtsc(); }

// Returns the published rate, or measures one by blocking the caller for about 50 ms. A result of
// 0 means the clock did not advance; it is not cached, so the next call tries again.
uint64_t OsGetProcessorTicksPerSecond() {
  uint64_t cached = s_ticksPerSecond.load(std::memory_order_relaxed);
  if (cached)
    return cached;
  uint64_t ticks0 = __rdtsc();
  uint64_t ns0    = ReadClock(CLOCK_MONOTONIC);
  // The sleep may overrun without harm, because the rate is computed from the time that really
  // elapsed.
  usleep(s_measureMs * 1000);
  uint64_t ns1    = ReadClock(CLOCK_MONOTONIC);
  uint64_t ticks1 = __rdtsc();
  uint64_t elapsed = ns1 - ns0;
  if (!elapsed)
    return 0;
  // The product needs 128 bits: above about 18.4 billion ticks, some 6 s at 3 GHz, it would
  // overflow 64 bits if the thread were held up that long.
  uint64_t rate = (uint64_t)((unsigned __int128)(ticks1 - ticks0) * s_nsPerSecond / elapsed);
  s_ticksPerSecond.store(rate);
  return rate;
}

// At 3000000000 ticks per second this gives about 3.33e-10. A rate of 0 returns 0 without being
// cached, so a later call can still succeed.
float OsGetSecondsPerProcessorTick() {
  float cached = s_secondsPerTick.load(std::memory_order_relaxed);
  if (cached != 0.0f)
    return cached;
  uint64_t rate = OsGetProcessorTicksPerSecond();
  if (!rate)
    return 0.0f;
  float value = (float)(1.0 / (double)rate);
  s_secondsPerTick.store(value);
  return value;
}

uint32_t OsGetAsyncTimeMs() { return (uint32_t)(MonotonicNs() / 1000000); }

// Wraps to 0 after about 49.7 days, so compare two readings by their unsigned difference, not by
// size.
uint32_t OsGetTickCount() { return (uint32_t)(MonotonicNs() / 1000000); }

float OsGetTickSeconds() { return (float)((double)OsGetTickCount() * 0.001); }

time_t OsGetTime(time_t* result) { return CallTime(result); }

uint32_t OsGetUnixTime() {
  uint32_t tick   = CoarseTickMs();
  uint64_t cache  = YInterlockedRead64(&s_unixCache);
  uint32_t cachedSeconds = (uint32_t)(cache >> 32);
  // With a cache filled at tick 1000, tick 1499 still uses it and tick 1500 refreshes. The signed
  // comparison also accepts a tick slightly older than the cached one, which occurs when another
  // thread refreshes between the two reads above.
  if (cachedSeconds && (int32_t)(tick - (uint32_t)cache) < (int32_t)s_unixCacheMs)
    return cachedSeconds;
  uint32_t seconds = (uint32_t)CallTime(nullptr);
  uint64_t fresh   = ((uint64_t)seconds << 32) | tick;
  // Stores only if the cache is still the one read above. If another thread refreshed it first,
  // that thread's seconds are returned, so racing callers agree.
  uint64_t seen    = YInterlockedCompareExchange64(&s_unixCache, fresh, cache);
  return seen == cache ? seconds : (uint32_t)(seen >> 32);
}

// ---- strings ---------------------------------------------------------------------------------

void OsGetCTimeString(char* buffer, size_t size) {
  YPARAMCHECK(buffer, "buffer");
  char   text[64];
  time_t now = time(nullptr);
  if (!ctime_r(&now, text))
    text[0] = 0;
  // ctime_r ends its text with a newline, which is cut off here.
  if (char* newline = strchr(text, '\n'))
    *newline = 0;
  YStrCopy(buffer, text, size);
}

// Month, day and two-digit year come first, then the local time: 5 March 2024, 14:07:09 gives
// 030524_140709.
void OsGetTimeStampString(char* buffer, size_t size) {
  OsFormatTime(buffer, size, "%m%d%y_%H%M%S", time(nullptr));
}

void OsFormatTime(char* buffer, size_t size, const char* format, time_t seconds) {
  YPARAMCHECK(buffer, "buffer");
  YPARAMCHECK(format, "format");
  if (!size)
    return;
  tm t;
  // strftime returns 0 when the text does not fit and leaves the buffer's contents unspecified, so
  // the buffer is emptied.
  if (!localtime_r(&seconds, &t) || !strftime(buffer, size, format, &t))
    buffer[0] = 0;
}

// ---- Windows time forms ----------------------------------------------------------------------

void OsGetFileTime(OsFileTime* filetime) {
  YPARAMCHECK(filetime, "filetime");
  uint64_t ns = ReadClock(CLOCK_REALTIME);
  // File time counts units of 100 ns from 1601, hence the division by 100 and the added offset.
  SetFileTime(filetime, (ns / 100) + s_secondsFrom1601To1970 * s_fileTimeUnitsPerSecond);
}

int OsTimeCompareFileTimes(const OsFileTime* filetime1, const OsFileTime* filetime2) {
  YPARAMCHECK(filetime1, "filetime1");
  YPARAMCHECK(filetime2, "filetime2");
  uint64_t a = FileTimeValue(filetime1), b = FileTimeValue(filetime2);
  return a < b ? -1 : a > b ? 1 : 0;
}

void OsTimeAddSeconds(OsFileTime* filetime, uint32_t seconds) {
  YPARAMCHECK(filetime, "filetime");
  // The cast widens before multiplying; in 32 bits the product would already overflow at 430
  // seconds.
  SetFileTime(filetime, FileTimeValue(filetime) + (uint64_t)seconds * s_fileTimeUnitsPerSecond);
}

void OsGetSystemTime(OsSystemTime* sysTime) {
  YPARAMCHECK(sysTime, "sysTime");
  NowToSystemTime(sysTime, false);
}

void OsGetLocalTime(OsSystemTime* sysTime) {
  YPARAMCHECK(sysTime, "sysTime");
  NowToSystemTime(sysTime, true);
}

int OsTimeCompareSystemTimes(const OsSystemTime* sysTime1, const OsSystemTime* sysTime2) {
  YPARAMCHECK(sysTime1, "sysTime1");
  YPARAMCHECK(sysTime2, "sysTime2");
  // Fields are listed from most to least significant, so the first difference decides. The weekday
  // is left out because it follows from the date.
  const uint16_t a[] = {sysTime1->wYear, sysTime1->wMonth, sysTime1->wDay, sysTime1->wHour,
                        sysTime1->wMinute, sysTime1->wSecond, sysTime1->wMilliseconds};
  const uint16_t b[] = {sysTime2->wYear, sysTime2->wMonth, sysTime2->wDay, sysTime2->wHour,
                        sysTime2->wMinute, sysTime2->wSecond, sysTime2->wMilliseconds};
  for (size_t i = 0; i < sizeof(a) / sizeof(a[0]); ++i)
    if (a[i] != b[i])
      return (int)a[i] - (int)b[i];
  return 0;
}

void OsUnixTimeToFileTime(uint32_t seconds, OsFileTime* fileTime) {
  YPARAMCHECK(fileTime, "fileTime");
  SetFileTime(fileTime, ((uint64_t)seconds + s_secondsFrom1601To1970) * s_fileTimeUnitsPerSecond);
}

int OsTimeFileTimeToLocal(const OsFileTime* fileTime, OsFileTime* localFileTime) {
  YPARAMCHECK(fileTime, "fileTime");
  YPARAMCHECK(localFileTime, "localFileTime");
  int64_t  seconds;
  uint32_t units;
  uint64_t value = FileTimeValue(fileTime);
  SplitFileTime(value, &seconds, &units);
  time_t t = (time_t)seconds;
  tm     local;
  if (!localtime_r(&t, &local))
    return 0;
  // tm_gmtoff is the offset east of UTC at that very moment, daylight saving included. One hour
  // adds 36000000000 units, and the sub-second part passes through unchanged.
  int64_t shifted = (int64_t)value + (int64_t)local.tm_gmtoff * (int64_t)s_fileTimeUnitsPerSecond;
  // Near the start of 1601, a zone west of UTC would shift the time below zero, which a file time
  // cannot hold.
  if (shifted < 0)
    return 0;
  SetFileTime(localFileTime, (uint64_t)shifted);
  return 1;
}

int OsTimeFileTimeToSystemTime(const OsFileTime* fileTime, OsSystemTime* sysTime) {
  YPARAMCHECK(fileTime, "fileTime");
  YPARAMCHECK(sysTime, "sysTime");
  uint64_t value = FileTimeValue(fileTime);
  if (value >> 63)
    return 0;
  int64_t  seconds;
  uint32_t units;
  SplitFileTime(value, &seconds, &units);
  time_t t = (time_t)seconds;
  tm     utc;
  if (!gmtime_r(&t, &utc))
    return 0;
  // 10000 units make one millisecond and the rest is dropped: 1234567 units give 123 ms.
  TmToSystemTime(utc, units / 10000, sysTime);
  return 1;
}

int OsSystemTimeToFileTime(const OsSystemTime* sysTime, OsFileTime* fileTime) {
  YPARAMCHECK(sysTime, "sysTime");
  YPARAMCHECK(fileTime, "fileTime");
  if (!IsValidSystemTime(sysTime))
    return YErrSetLastError(YERR_INVALID_PARAMETER);
  tm t = {};
  t.tm_year = sysTime->wYear - 1900;
  t.tm_mon  = sysTime->wMonth - 1;
  t.tm_mday = sysTime->wDay;
  t.tm_hour = sysTime->wHour;
  t.tm_min  = sysTime->wMinute;
  t.tm_sec  = sysTime->wSecond;
  // timegm reads the fields as UTC, whatever the local zone. For 1 January 1601 it returns the
  // negative of the offset, so the sum is 0.
  int64_t seconds = (int64_t)timegm(&t) + (int64_t)s_secondsFrom1601To1970;
  SetFileTime(fileTime, (uint64_t)seconds * s_fileTimeUnitsPerSecond +
                        (uint64_t)sysTime->wMilliseconds * 10000);
  return 1;
}

int OsUnixTimeToLocalSystemTime(uint32_t seconds, OsSystemTime* localSysTime) {
  YPARAMCHECK(localSysTime, "localSysTime");
  OsFileTime utc, local;
  OsUnixTimeToFileTime(seconds, &utc);
  // The first step shifts the value into local time, so the second can split it as if it were UTC.
  // If either fails, the result is 0 and localSysTime is not written.
  return OsTimeFileTimeToLocal(&utc, &local) && OsTimeFileTimeToSystemTime(&local, localSysTime);
}

// ---- calibration -----------------------------------------------------------------------------

void OsTimeCalibrationStart() {
  void* memory = YMemAlloc(sizeof(OsTimeCalibrator), __FILE__, __LINE__, YMEM_ZEROFILL);
  OsTimeCalibrator* calibrator = new (memory) OsTimeCalibrator();
  calibrator->waitMs = s_calibrationFirstWaitMs;
  OsTimeCalibrator* expected = nullptr;
  // Only one caller can replace null with its calibrator. The loser discards its own, which no
  // other thread has seen.
  if (!s_calibrator.compare_exchange_strong(expected, calibrator)) {
    calibrator->~OsTimeCalibrator();   // one calibration at a time
    YMEMFREE(memory);
    return;
  }
  // Started suspended so that the handle is in place before the thread can collect it.
  uint32_t id = 0;
  calibrator->thread = YThreadCreate(0, CalibrationProc, calibrator, YTHREAD_CREATE_SUSPENDED, &id, "OsTime");
  if (!calibrator->thread) {
    s_calibrator.exchange(nullptr);
    calibrator->~OsTimeCalibrator();
    YMEMFREE(memory);
    return;
  }
  YThreadResume(calibrator->thread);
  // The saved rate serves until the thread publishes its first estimate. With no saved rate this
  // stores 0, and OsGetProcessorTicksPerSecond measures for itself.
  s_ticksPerSecond.store(LoadTicksSetting());
  sched_yield();
}

// Only asks the thread to stop and does not wait for it to finish; without a calibrator in the
// slot it does nothing.
void OsTimeCalibrationStop() {
  OsTimeCalibrator* calibrator = s_calibrator.exchange(nullptr);
  if (!calibrator)
    return;
  // While this function holds the pointer, the thread cannot free the calibrator, so the event
  // stays valid during Set. Putting the pointer back lets the thread's collecting loop finish.
  calibrator->stop.Set();
  s_calibrator.exchange(calibrator);
}

int OsTimeCalibrationRunning() { return s_calibrator.load() != nullptr; }

// ---- sources ---------------------------------------------------------------------------------

void OsTimeSetMonotonicSource(OSMONOTONICPROC source) { s_monotonicSource.store(source); }

void OsTimeSetTimeSource(OSTIMEPROC source) {
  s_timeSource.store(source);
  // Empties the cache so that the next OsGetUnixTime asks the new source instead of returning
  // seconds from the old one.
  YInterlockedExchange64(&s_unixCache, 0);
}
